/*
 * Keeps the render mode, the retrace count and the installed callbacks in plain globals without a
 * lock. Configuring a mode changes what VIRenderSize answers, and that answer, compared before and
 * after, decides whether the size callback runs. The stubs do nothing or answer 0.
 */
#include "platform/vi/vi.h"

#include <cstring>

namespace {

VIRenderMode g_mode{};
bool g_mode_set = false;
uint32_t g_retrace_count = 0;
VIRetraceCallback g_pre_retrace = nullptr;
VIRetraceCallback g_post_retrace = nullptr;
VIRetracePacer g_pacer = nullptr;
VIRenderSizeCallback g_render_size_changed = nullptr;

}  // namespace

void VIStubInit() {}

void VIConfigureRenderMode(const VIRenderMode* mode) {
    uint32_t old_width = 0, old_height = 0;
    // Read before g_mode is overwritten; a first mode of 640 x 480 equals the defaults, so it
    // calls nothing.
    VIRenderSize(&old_width, &old_height);
    if (mode != nullptr) {
        std::memcpy(&g_mode, mode, sizeof(g_mode));
        g_mode_set = true;
    } else {
        // Null brings the defaults back; g_mode keeps its old bytes, unread.
        g_mode_set = false;
    }
    uint32_t width = 0, height = 0;
    VIRenderSize(&width, &height);
    if ((width != old_width || height != old_height) && g_render_size_changed) g_render_size_changed();
}

uint32_t VIStubTvFormat() { return 0; }

void VIStubCommit() {}

void VIRenderSize(uint32_t* width, uint32_t* height) {
    *width = g_mode_set ? g_mode.fbWidth : kVIDefaultWidth;
    *height = g_mode_set ? g_mode.efbHeight : kVIDefaultHeight;
}

void VIRetraceWait() {
    if (g_pacer) g_pacer();
    ++g_retrace_count;
    if (g_pre_retrace) g_pre_retrace(g_retrace_count);
    // Reads the global again, so a count reset inside the pre-retrace callback reaches this one as
    // 0, and a callback swapped there takes effect at once.
    if (g_post_retrace) g_post_retrace(g_retrace_count);
}

uint32_t VIRetraceCount() { return g_retrace_count; }

void VIResetRetraceCount() { g_retrace_count = 0; }

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback) {
    VIRetraceCallback previous = g_pre_retrace;
    g_pre_retrace = callback;
    return previous;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
    VIRetraceCallback previous = g_post_retrace;
    g_post_retrace = callback;
    return previous;
}

VIRetracePacer VISetRetracePacer(VIRetracePacer pacer) {
    VIRetracePacer previous = g_pacer;
    g_pacer = pacer;
    return previous;
}

void VISetRenderSizeCallback(VIRenderSizeCallback callback) { g_render_size_changed = callback; }

void VIStubSet(uint32_t) {}
void VIStubCall() {}
uint32_t VIStubNextField() { return 0; }
