// The frame buffers' state machine. Frames are presented by the SDK layer's end
// of frame; the XFB slots only carry the states that pace the game's drawing.
// Main thread only: the retrace handlers run inside the main thread's retrace wait.
#include <initializer_list>

#include "game/sbl/class.h"
#include "game/sbl/video.h"
#include "platform/vi/vi.h"
#include "platform/gx/gx.h"

namespace {

// Moves frame buffer slots through a cycle of states: free, drawing, queued or next, displayed,
// and free again. SBL_VideoBeginPass claims a slot, SBL_VideoFrameDrawn hands it over, and the
// retrace handlers show it and release the one before. SBL_VideoStart must come first, with the
// slot buffers already set, since it counts them and installs the handlers. The waiting loops rely
// on VIRetraceWait running those handlers, which change the shared g_video.
constexpr const char* kFile = "port/core/src/sysbase/baselib/video.cpp";

SBL_Video g_video;
void (*g_draw_done_point)() = nullptr;

int32_t find_slot(SBL_VIXfbStatus status) {
    for (int32_t i = 0; i < kSblXfbSlots; ++i) {
        if (g_video.xfb[i].status == status) return i;
    }
    return -1;
}

void configure_vi(const GXRenderModeObj& mode) {
    VIConfigureRenderMode(reinterpret_cast<const VIRenderMode*>(&mode));
}

// The index is read and the flag cleared before the callback, so the callback already finds this
// draw finished.
void library_draw_done() {
    const int32_t index = g_video.draw_done_index;
    g_video.draw_done_pending = false;
    if (g_video.draw_done != nullptr) g_video.draw_done(index);
}

}  // namespace

static_assert(sizeof(GXRenderModeObj) == sizeof(VIRenderMode));

SBL_Video& SBL_VideoState() { return g_video; }

const GXRenderModeObj& SBL_CurrentRenderMode() { return g_video.current.render_mode; }

void SBL_VideoStart(const GXRenderModeObj& mode) {
    SBL_VideoSettings s{};
    s.render_mode = mode;
    s.black = 1;
    s.vertical_filter = 1;
    s.gamma = 0;
    s.clear_color = GXColor{0, 0, 0, 0};
    s.clear_depth = 0xFFFFFF;
    s.color_update = s.alpha_update = s.depth_test = 1;
    g_video.current = s;
    g_video.changed = false;
    g_video.nb_xfb = 0;
    for (SBL_XfbSlot& slot : g_video.xfb) {
        slot.settings = s;
        slot.changed = false;
        slot.status = slot.buffer != nullptr ? SBL_VI_XFB_FREE : SBL_VI_XFB_NONE;
        if (slot.buffer != nullptr) g_video.nb_xfb++;
    }
    VISetPreRetraceCallback(SBL_VideoPreRetrace);
    VISetPostRetraceCallback(SBL_VideoPostRetrace);
    // Callbacks are dropped here, so they have to be set after the start.
    g_video.pre_retrace = nullptr;
    g_video.post_retrace = nullptr;
    g_video.draw_done = nullptr;
    g_video.draw_done_pending = false;
    g_video.retraces_per_second = VIStubTvFormat() == 1 ? 50 : 60;
    g_video.retrace_count = g_video.shown_count = g_video.frames_last_second = 0;
    VIStubInit();
    configure_vi(mode);
    VIStubCommit();
    SBL_SetupPass(0);
}

void SBL_VideoSetBlack(uint32_t value) {
    g_video.current.black = value;
    g_video.changed = true;
}

// Further passes of a frame reuse the slot being drawn; the first takes a free one or waits for a
// retrace to release one. With fewer than two buffers nothing is paced and the states below are
// not set.
void SBL_VideoBeginPass(int32_t type) {
    if (g_video.nb_xfb < 2) return;
    int32_t idx = -1;
    for (;;) {
        idx = find_slot(SBL_VI_XFB_DRAWING);
        if (idx < 0) {
            idx = find_slot(SBL_VI_XFB_FREE);
            if (idx >= 0) g_video.xfb[idx].status = SBL_VI_XFB_DRAWING;
        }
        if (idx >= 0) break;
        VIRetraceWait();
    }
    const SBL_VideoSettings& s = g_video.current;
    SBL_StateSetColorUpdate(s.color_update);
    SBL_StateSetAlphaUpdate(s.alpha_update);
    SBL_StateSetZMode(s.depth_test, 3, 1);
    GXSetEfbClearValues(s.clear_color, s.clear_depth);
    if (type < 0 || type > 2) SBL_Panic(kFile, __LINE__, "unexpected type of render pass.\n");
    GXFlushPixelControl();
    while (g_video.draw_done_pending) VIRetraceWait();
    // There is one pending flag and one index, so the previous draw must have finished before they
    // are reused.
    g_video.draw_done_pending = true;
    g_video.draw_done_index = idx;
    if (g_draw_done_point != nullptr) g_draw_done_point();
    else library_draw_done();
}

void SBL_VideoSetDrawDonePoint(void (*point)()) {
    g_draw_done_point = point;
    GXSwapDrawDoneCallback(point != nullptr ? library_draw_done : nullptr);
}

void SBL_VideoFrameDrawn() {
    if (g_video.nb_xfb < 2) return;
    const int32_t idx = find_slot(SBL_VI_XFB_DRAWING);
    SBL_ASSERT(kFile, idx != -1);
    SBL_XfbSlot& slot = g_video.xfb[idx];
    slot.status = SBL_VI_XFB_WAITDONE;
    // The settings travel with the frame until it is shown; clearing the flag below ties a change
    // to this frame alone.
    slot.settings = g_video.current;
    slot.changed = g_video.changed;
    g_video.changed = false;
    // At most one slot is next. With three buffers, one displayed and one next, the third frame
    // queues as DRAWDONE.
    slot.status = find_slot(SBL_VI_XFB_NEXT) < 0 ? SBL_VI_XFB_NEXT : SBL_VI_XFB_DRAWDONE;
}

// Must run before the post handler, which moves the slot out of NEXT, or its settings would not be
// found. Retraces are all counted, frames only when a new one is due: 60 retraces with 30 frames
// give 30 in frames_last_second.
void SBL_VideoPreRetrace(uint32_t count) {
    const int32_t next = find_slot(SBL_VI_XFB_NEXT);
    if (next >= 0) {
        const SBL_XfbSlot& slot = g_video.xfb[next];
        if (slot.changed) configure_vi(slot.settings.render_mode);
        VIStubCommit();
        g_video.shown_count++;
    }
    if (++g_video.retrace_count >= g_video.retraces_per_second) {
        g_video.frames_last_second = g_video.shown_count;
        g_video.retrace_count = 0;
        g_video.shown_count = 0;
    }
    if (g_video.pre_retrace != nullptr) g_video.pre_retrace(count);
}

void SBL_VideoPostRetrace(uint32_t count) {
    const int32_t next = find_slot(SBL_VI_XFB_NEXT);
    if (next >= 0) {
        // The old slot is looked up before the new one becomes DISPLAY, as two slots in that state
        // could not be told apart. The queued one moves up last, when NEXT is vacant.
        const int32_t shown = find_slot(SBL_VI_XFB_DISPLAY);
        if (shown >= 0) g_video.xfb[shown].status = SBL_VI_XFB_FREE;
        g_video.xfb[next].status = SBL_VI_XFB_DISPLAY;
        const int32_t queued = find_slot(SBL_VI_XFB_DRAWDONE);
        if (queued >= 0) g_video.xfb[queued].status = SBL_VI_XFB_NEXT;
    }
    if (g_video.post_retrace != nullptr) g_video.post_retrace(count);
}

SBL_RetraceCallback SBL_VideoSetPreRetraceCallback(SBL_RetraceCallback callback) {
    SBL_RetraceCallback old = g_video.pre_retrace;
    g_video.pre_retrace = callback;
    return old;
}

SBL_RetraceCallback SBL_VideoSetPostRetraceCallback(SBL_RetraceCallback callback) {
    SBL_RetraceCallback old = g_video.post_retrace;
    g_video.post_retrace = callback;
    return old;
}

SBL_DrawDoneCallback SBL_VideoSetDrawDoneCallback(SBL_DrawDoneCallback callback) {
    SBL_DrawDoneCallback old = g_video.draw_done;
    g_video.draw_done = callback;
    return old;
}

// Ends once the drawn frames have reached the display; a slot still being drawn is not waited for.
void SBL_VideoWaitPending() {
    while (find_slot(SBL_VI_XFB_WAITDONE) >= 0 || find_slot(SBL_VI_XFB_DRAWDONE) >= 0 ||
           find_slot(SBL_VI_XFB_NEXT) >= 0)
        VIRetraceWait();
}

// Searches from the newest state to the oldest, and gives -1 when no slot has been drawn.
int32_t SBL_VideoLastDrawn() {
    for (SBL_VIXfbStatus s : {SBL_VI_XFB_WAITDONE, SBL_VI_XFB_DRAWDONE, SBL_VI_XFB_NEXT, SBL_VI_XFB_DISPLAY}) {
        const int32_t idx = find_slot(s);
        if (idx >= 0) return idx;
    }
    return -1;
}
