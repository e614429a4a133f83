#pragma once
// Library start-up, the library heap, the frame buffers' state machine driven
// by the frame loop and the retrace callbacks, and the cached render-state
// setters through which all library and game drawing sets pixel state.
// Main thread only; the retrace handlers run inside the main thread's retrace wait.
#include <cstdint>

#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

// Init parameters (SBL_SetInitParameter types).
inline constexpr int32_t SBL_INIT_FIFO_SIZE = 0;
inline constexpr int32_t SBL_INIT_XFB_COUNT = 1;
inline constexpr int32_t SBL_INIT_HEAP_COUNT = 2;
inline constexpr int32_t SBL_INIT_FIRST_HEAP_SIZE = 3;
inline constexpr int32_t SBL_INIT_RENDER_MODE = 4;
inline constexpr int32_t SBL_INIT_HEAP_MAX_SIZE = 5;
inline constexpr int32_t SBL_INIT_HEAP_RANGE = 6;

bool SBL_SetInitParameter(int32_t type, uintptr_t value, uintptr_t value2 = 0);
void SBL_Init();
bool SBL_IsStarted();

int32_t SBL_GetCurrentHeap();
void SBL_SetCurrentHeap(int32_t heap);
void SBL_GetHeapRange(void** start, void** end);
int32_t SBL_ResetMemory(void* start, void* end);

// The built-in 640 x 480 render mode and the one in force.
const GXRenderModeObj& SBL_DefaultRenderMode();
const GXRenderModeObj& SBL_CurrentRenderMode();

enum SBL_VIXfbStatus : uint8_t {
    SBL_VI_XFB_NONE = 0,
    SBL_VI_XFB_FREE = 2,
    SBL_VI_XFB_DRAWING = 3,
    SBL_VI_XFB_WAITDONE = 4,
    SBL_VI_XFB_DRAWDONE = 5,
    SBL_VI_XFB_NEXT = 6,
    SBL_VI_XFB_DISPLAY = 7,
};

struct SBL_VideoSettings {
    GXRenderModeObj render_mode;
    uint32_t black;
    uint8_t vertical_filter;
    uint32_t gamma;
    GXColor clear_color;
    uint32_t clear_depth;
    uint8_t color_update;
    uint8_t alpha_update;
    uint8_t depth_test;
};

inline constexpr int32_t kSblXfbSlots = 3;
struct SBL_XfbSlot {
    void* buffer;
    SBL_VIXfbStatus status;
    SBL_VideoSettings settings;
    bool changed;
};
struct SBL_Video {
    SBL_VideoSettings current;
    bool changed;
    SBL_XfbSlot xfb[kSblXfbSlots];
    int32_t nb_xfb;
    uint32_t retraces_per_second;
    uint32_t retrace_count;
    uint32_t shown_count;
    uint32_t frames_last_second;
    void (*pre_retrace)(uint32_t);
    void (*post_retrace)(uint32_t);
    void (*draw_done)(int32_t);
    bool draw_done_pending;
    int32_t draw_done_index;
};
SBL_Video& SBL_VideoState();
// The video part of SBL_Init: settings from the render mode, slots, retrace handlers.
void SBL_VideoStart(const GXRenderModeObj& mode);

void SBL_SetEfbFormat(uint32_t pixel_format, uint32_t depth_format);
void SBL_VideoSetBlack(uint32_t value);
void SBL_VideoBeginPass(int32_t type);
void SBL_VideoFrameDrawn();
using SBL_RetraceCallback = void (*)(uint32_t);
using SBL_DrawDoneCallback = void (*)(int32_t);
SBL_RetraceCallback SBL_VideoSetPreRetraceCallback(SBL_RetraceCallback callback);
SBL_RetraceCallback SBL_VideoSetPostRetraceCallback(SBL_RetraceCallback callback);
SBL_DrawDoneCallback SBL_VideoSetDrawDoneCallback(SBL_DrawDoneCallback callback);
// The port's draw-done point, which sends the draw-done token and runs the
// library's handler when the token is done (null: the handler runs at once).
// The handler becomes the GX draw-done callback while a point is set.
void SBL_VideoSetDrawDonePoint(void (*point)());
void SBL_VideoWaitPending();
int32_t SBL_VideoLastDrawn();
// The handlers the VI layer runs around each retrace.
void SBL_VideoPreRetrace(uint32_t count);
void SBL_VideoPostRetrace(uint32_t count);

void SBL_SetupPass(int32_t type);
int32_t SBL_CurrentPassType();
void SBL_RequestInvalidate(uint32_t bits);

void SBL_StateSetColorUpdate(bool flag);
void SBL_StateSetAlphaUpdate(bool flag);
void SBL_StateSetDstAlpha(bool enable, uint8_t value);
void SBL_StateSetBlendMode(uint32_t type, uint32_t src, uint32_t dst, uint32_t op);
void SBL_StateSetZMode(uint32_t enable, uint32_t func, uint32_t update);
void SBL_StateSetZCompLoc(bool flag);
void SBL_StateSetAlphaCompare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1);
void SBL_StateSetDither(bool flag);
void SBL_StateSetLineWidth(uint8_t width, uint32_t offset);
void SBL_StateSetPointSize(uint8_t size, uint32_t offset);
void SBL_StateSetCullMode(uint32_t mode);
void SBL_StateInvalidate(uint32_t mask);
void SBL_StateSetPEDesc(uint32_t render_flags, const SBL_PEDesc* desc);
// Modules whose caches the invalidation table resets register them here.
enum SBL_InvalidateHook { kSblInvalidateShapeVtx, kSblInvalidateChannels, kSblInvalidateTevStages,
                          kSblInvalidateTexGens, kSblInvalidateHookCount };
void SBL_SetInvalidateHook(SBL_InvalidateHook which, void (*hook)());

inline constexpr uint32_t kSblPerfCounters = 32;
// The 32 event counters: the shape code counts in slot n the envelope matrices
// that blended n joints.
void SBL_PerfCount(uint32_t n);
uint32_t SBL_PerfCounter(uint32_t n);
// The matrix loads of the shapes that load their matrices at every draw and of
// the shadow's background, counted apart from the 32 event slots.
void SBL_PerfCountMtxLoad();
uint32_t SBL_PerfMtxLoads();
