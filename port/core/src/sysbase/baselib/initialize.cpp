// Library start-up: init parameters, frame buffers, the GX FIFO, heaps, the
// default light, the pools; the library heap and the memory re-initialisation;
// the per-pass GX set-up. Main thread only.

#include "game/sbl/class.h"
#include "game/sbl/lobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/robj.h"
#include "game/sbl/video.h"
#include "platform/base/align.h"
#include "platform/vi/vi.h"
#include "platform/os/os_memory.h"
#include "platform/vi/vi.h"

namespace {

// Carves the memory arena from its low end upwards: frame buffers first, then the GX FIFO, then
// the heaps, with the library heap taking what is left unless a range or limit was set. Parameters
// are collected in g_params and must be set before SBL_Init, which reads them. SBL_ResetMemory
// later rebuilds the library heap after making the other modules forget addresses inside it.
// SBL_SetupPass applies the pixel format and the cache invalidations requested since the last
// pass.
constexpr const char* kFile = "port/core/src/sysbase/baselib/initialize.cpp";

const GXRenderModeObj kDefaultRenderMode = {
    0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8}};

// Values used when no parameter call is made: a 256 KiB FIFO and a 512 KiB first heap. A
// heap_max_size of 0 means no limit. render_mode is a borrowed pointer, so the mode must stay
// valid until SBL_Init has used it.
struct InitParams {
    uint32_t fifo_size = 0x40000;
    uint32_t xfb_count = 2;
    int32_t heap_count = 4;
    uint32_t first_heap_size = 0x80000;
    const GXRenderModeObj* render_mode = &kDefaultRenderMode;
    uint32_t heap_max_size = 0;
    void* heap_start = nullptr;
    void* heap_end = nullptr;
};
InitParams g_params;
bool g_started = false;
bool g_late_notice_printed = false;

// Negative means no library heap exists yet, and SBL_ResetMemory then skips the destroy.
int32_t g_heap = -1;
void* g_heap_start = nullptr;
void* g_heap_end = nullptr;

GXFifoObj* g_fifo = nullptr;
uint32_t g_pixel_format = 0;
uint32_t g_depth_format = 0;
int32_t g_pass_type = 0;
uint32_t g_pending_invalidate = 0;

uintptr_t arena_low() { return reinterpret_cast<uintptr_t>(OSGetArenaLow()); }
uintptr_t arena_high() { return reinterpret_cast<uintptr_t>(OSGetArenaHigh()); }

void take_xfbs() {
    SBL_Video& video = SBL_VideoState();
    const GXRenderModeObj& mode = *g_params.render_mode;
    // Two bytes per pixel, with the width rounded up to 16 pixels: 640 by 480 takes 614400 bytes,
    // and a width of 650 counts as 656.
    const uint32_t bytes = 2u * mode.xfb_height * platform::align_up(uint32_t{mode.fb_width}, 16u);
    // Decided once, before the first buffer moves the arena, so the buffers all come from the same
    // source even if they use the arena up.
    const bool arena_empty =
        platform::align_up(arena_low(), kOSHeapAlignment) == platform::align_down(arena_high(), kOSHeapAlignment);
    uintptr_t next = platform::align_up(arena_low(), kOSHeapAlignment);
    // Each slot is written; those past xfb_count get a null buffer.
    for (int32_t i = 0; i < kSblXfbSlots; ++i) {
        void* buffer = nullptr;
        if (static_cast<uint32_t>(i) < g_params.xfb_count) {
            if (!arena_empty) {
                if (next + bytes > arena_high()) SBL_Panic(kFile, __LINE__, "No memory space remains for XFB.\n");
                buffer = reinterpret_cast<void*>(next);
                next += bytes;
                OSSetArenaLow(reinterpret_cast<void*>(next));
            } else {
                buffer = OSHeapAlloc(OSHeapGetCurrent(), bytes);
            }
        }
        video.xfb[i].buffer = buffer;
    }
}

void* take_fifo() {
    const uint32_t size = g_params.fifo_size;
    // Here the arena counts as unset when its low end rounds to 0 and its high end is below 32;
    // the FIFO then comes from the current heap.
    const bool arena_unset = platform::align_up(arena_low(), kOSHeapAlignment) == 0 && arena_high() < 32;
    if (!arena_unset) {
        const uintptr_t start = platform::align_up(arena_low(), kOSHeapAlignment);
        if (start + size > arena_high()) SBL_Panic(kFile, __LINE__, "no space remains for gx fifo.\n");
        OSSetArenaLow(reinterpret_cast<void*>(start + size));
        return reinterpret_cast<void*>(start);
    }
    void* fifo = OSHeapAlloc(OSHeapGetCurrent(), size);
    if (fifo == nullptr) SBL_Panic(kFile, __LINE__, "cannot allocate memory for gx fifo.\n");
    return fifo;
}

void make_heaps() {
    // A count of 0 or less skips OSHeapInit and the first heap, and leaves just the library heap
    // to be created below.
    if (g_params.heap_count > 0) {
        void* after = OSHeapInit(OSGetArenaLow(), OSGetArenaHigh(), g_params.heap_count);
        // The heap system puts its own records at the start of the arena, so the low end moves
        // past them before a heap is placed.
        if (after != nullptr) OSSetArenaLow(after);
        const uintptr_t start = platform::align_up(arena_low(), kOSHeapAlignment);
        uintptr_t end = start + g_params.first_heap_size;
        // The first heap is cut short if the arena cannot hold its full size, then rounded down so
        // that its end is aligned.
        if (end > arena_high()) end = arena_high();
        end = platform::align_down(end, kOSHeapAlignment);
        OSHeapCreate(reinterpret_cast<void*>(start), reinterpret_cast<void*>(end));
        OSSetArenaLow(reinterpret_cast<void*>(end));
    }
    // Both ends are needed; with one of them null the range is ignored. A given range leaves the
    // arena bounds untouched.
    if (g_params.heap_start != nullptr && g_params.heap_end != nullptr) {
        g_heap_start = g_params.heap_start;
        g_heap_end = g_params.heap_end;
    } else {
        const uintptr_t start = platform::align_up(arena_low(), kOSHeapAlignment);
        uintptr_t end = arena_high();
        // The limit can only shrink the heap: with 8 MiB left and a limit of 6 MiB it gets 6 MiB,
        // and with 4 MiB left it gets those 4.
        if (g_params.heap_max_size > 0 && start + g_params.heap_max_size < end) end = start + g_params.heap_max_size;
        end = platform::align_down(end, kOSHeapAlignment);
        g_heap_start = reinterpret_cast<void*>(start);
        g_heap_end = reinterpret_cast<void*>(end);
        OSSetArenaLow(g_heap_end);
    }
    g_heap = OSHeapCreate(g_heap_start, g_heap_end);
    OSHeapSetCurrent(g_heap);
}

}  // namespace

// Stores one parameter and returns false for an unknown type or a refused value. After SBL_Init
// every call is refused, and the notice is printed just once.
bool SBL_SetInitParameter(int32_t type, uintptr_t value, uintptr_t value2) {
    if (g_started) {
        if (!g_late_notice_printed) {
            sbl_report("init parameter should be set before invoking SBL_Init().\n");
            g_late_notice_printed = true;
        }
        return false;
    }
    switch (type) {
        case SBL_INIT_FIFO_SIZE:
            if (value == 0) return false;
            g_params.fifo_size = static_cast<uint32_t>(value);
            return true;
        case SBL_INIT_XFB_COUNT:
            // The video record has three slots; a larger count could not be kept.
            if (value == 0 || value > kSblXfbSlots) return false;
            g_params.xfb_count = static_cast<uint32_t>(value);
            return true;
        case SBL_INIT_HEAP_COUNT:
            // Not range-checked: zero and negative counts are accepted and have a meaning in
            // make_heaps.
            g_params.heap_count = static_cast<int32_t>(value);
            return true;
        case SBL_INIT_FIRST_HEAP_SIZE:
            if (value == 0) return false;
            g_params.first_heap_size = static_cast<uint32_t>(value);
            return true;
        case SBL_INIT_RENDER_MODE:
            if (value == 0) return false;
            g_params.render_mode = reinterpret_cast<const GXRenderModeObj*>(value);
            return true;
        case SBL_INIT_HEAP_MAX_SIZE:
            if (static_cast<uint32_t>(value) >= OSGetMainMemorySize()) return false;
            g_params.heap_max_size = static_cast<uint32_t>(value);
            return true;
        case SBL_INIT_HEAP_RANGE:
            // The one parameter that uses value2. Passing null for either end goes back to taking
            // the heap from the arena.
            g_params.heap_start = reinterpret_cast<void*>(value);
            g_params.heap_end = reinterpret_cast<void*>(value2);
            return true;
        default:
            return false;
    }
}

void SBL_Init() {
    if (g_started) return;
    OSInit();
    // The order is fixed by the arena: buffers and FIFO must be taken before make_heaps, which may
    // claim the whole rest. GXInitialize needs the FIFO memory first.
    take_xfbs();
    void* fifo = take_fifo();
    g_fifo = GXInitialize(fifo, g_params.fifo_size);
    make_heaps();
    SBL_VideoStart(*g_params.render_mode);
    sbl_lobj_load_default_light();
    SBL_StateInvalidate(0xFFFFFFFFu);
    SBL_IdClear();
    VIRetraceWait();
    SBL_InitPools();
    // Set last, and from then on parameter changes are refused and a second SBL_Init returns at
    // once.
    g_started = true;
}

bool SBL_IsStarted() { return g_started; }

const GXRenderModeObj& SBL_DefaultRenderMode() { return kDefaultRenderMode; }

int32_t SBL_GetCurrentHeap() { return g_heap; }
void SBL_SetCurrentHeap(int32_t heap) { g_heap = heap; }

void SBL_GetHeapRange(void** start, void** end) {
    if (start != nullptr) *start = g_heap_start;
    if (end != nullptr) *end = g_heap_end;
}

// Starts the library heap afresh and returns its new handle. Whatever lived in the old heap is
// invalid afterwards, so pointers into it must be given up by the caller as well.
int32_t SBL_ResetMemory(void* start, void* end) {
    SBL_ClassForgetLibrary(kSblLibraryName);
    // The root class's forget empties the size-class table only when the root was
    // ever registered; blocks taken without any class must be forgotten as well.
    SBL_SizeClassForgetTable();
    SBL_InitPools();
    SBL_IdClear();
    SBL_ObjAllocForgetAll();
    // These two calls compare against the old heap range, so they must run before the bounds below
    // are replaced.
    SBL_RandDetachState(g_heap_start, g_heap_end);
    SBL_RObjForgetArgBuffer(g_heap_start, g_heap_end);
    // A null argument keeps that bound as it was.
    if (start != nullptr) g_heap_start = start;
    if (end != nullptr) g_heap_end = end;
    if (g_heap >= 0) OSHeapDestroy(g_heap);
    g_heap = OSHeapCreate(g_heap_start, g_heap_end);
    OSHeapSetCurrent(g_heap);
    return g_heap;
}

void SBL_SetEfbFormat(uint32_t pixel_format, uint32_t depth_format) {
    // Format 2 is the one SBL_SetupPass chooses itself for antialiased modes, so it is not
    // accepted as the ordinary format.
    if (pixel_format == 2) SBL_AssertFailed(kFile, __LINE__, "pix_fmt != GX_PF_RGB565_Z16");
    g_pixel_format = pixel_format;
    g_depth_format = depth_format;
}

void SBL_SetupPass(int32_t type) {
    g_pass_type = type;
    const GXRenderModeObj& mode = SBL_CurrentRenderMode();
    // The kept depth format is used with antialiasing alone; other modes pass 0.
    if (mode.aa) {
        GXSetPixelFmt(2, g_depth_format);
    } else {
        GXSetPixelFmt(g_pixel_format, 0);
    }
    // The last argument is 1 when the buffer has fewer lines than the display area, such as 240
    // against 480.
    GXSetInterlaceFieldMode(mode.field_rendering, mode.xfb_height < mode.vi_height ? 1 : 0);
    if (g_pending_invalidate & 1) GXInvalidateVertexCache();
    if (g_pending_invalidate & 2) GXInvalidateTexCache();
    // A request is served by one pass and then forgotten.
    g_pending_invalidate = 0;
}

int32_t SBL_CurrentPassType() { return g_pass_type; }

// Bits add up until the next SBL_SetupPass, so repeated requests for a cache cost one
// invalidation. Bit 1 is the vertex cache, bit 2 the texture cache.
void SBL_RequestInvalidate(uint32_t bits) { g_pending_invalidate |= bits; }
