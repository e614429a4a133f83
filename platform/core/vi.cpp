/*
 * Keeps a private copy of the last render mode and answers size queries from it, or from the
 * defaults when none is set.
 */
#include "platform/core/vi.h"

#include <cstring>

#include "platform/core/window.h"

namespace {

VIRenderMode g_mode{};
bool g_mode_set = false;

}  // namespace

void VIStubInit() {}

void VIConfigureRenderMode(const VIRenderMode* mode) {
    // The old size must be read before g_mode changes; a mode that differs only in other fields
    // then requests no resize.
    uint32_t old_width = 0, old_height = 0;
    VIRenderSize(&old_width, &old_height);
    if (mode != nullptr) {
        std::memcpy(&g_mode, mode, sizeof(g_mode));
        g_mode_set = true;
    } else {
        g_mode_set = false;
    }
    uint32_t width = 0, height = 0;
    VIRenderSize(&width, &height);
    if (width != old_width || height != old_height) platform::window::request_resize();
}

uint32_t VIStubTvFormat() { return 0; }

void VIStubCommit() {}

void VIRenderSize(uint32_t* width, uint32_t* height) {
    *width = g_mode_set ? g_mode.fbWidth : kVIDefaultWidth;
    *height = g_mode_set ? g_mode.efbHeight : kVIDefaultHeight;
}
