// EFB copy, array and display-list hooks. Main thread only.
#include "port/core/src/game/draw/gx_hooks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/sbl/gx_trace.h"
#include "game/sbl/pobj.h"
#include "game/sbl/shadow.h"
#include "game/sbl/video.h"
#include "platform/base/env_switches.h"
#include "platform/gx/gx.h"
#include "platform/os/os_memory.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/gx3d_trace.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

constexpr uint32_t kArrayGuessBytes = 0x10000;
constexpr uint32_t kDroppedLinesShown = 6;
constexpr uint32_t kSitesRemembered = 16;
constexpr uint32_t kStackFrames = 4;
constexpr uint32_t kDescriptionChars = 96;
constexpr uint32_t kNoticesShown = 8;
constexpr uint32_t kDepthFormats[] = {17, 19, 22, 48, 57, 58, 60};

void begin_offscreen(uint32_t width, uint32_t height) {
    display_begin_offscreen(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

const GxHookDisplay kDisplayLayer = {display_offscreen_open, begin_offscreen, display_end_offscreen, hud_batch_flush,
                                     hud_trace_note};

// State carried between hook calls. drop links the two halves of one copy: gx_copy_dst_hook sets
// it, and gx_copy_tex_hook acts on it and clears it. The counters run until gx_hooks_reset.
struct HookState {
    const GxHookDisplay* display = &kDisplayLayer;
    bool drop = false;
    uint32_t dropped = 0;
    uint64_t sites[kSitesRemembered] = {};
    uint32_t site_count = 0;
    int skip_depth = -1;       // -1: not read yet
    int copy_offscreen = -1;
    int32_t msaa_override = 0;
    uint32_t array_calls = 0, array_missing = 0;
    uint32_t list_calls = 0, list_outside = 0;
};
HookState g_hooks;

// An unset or empty switch takes unset_value. Otherwise the first character alone decides: "0" and
// "01" are off, "1" and "yes" are on.
int read_switch(platform::EnvSwitch which, bool unset_value) {
    const char* value = platform::env_switch(which);
    if (value == nullptr || value[0] == '\0') return unset_value ? 1 : 0;
    return value[0] != '0' ? 1 : 0;
}

// The environment is read at the first call and the answer kept, so a later change is not noticed
// until gx_hooks_reset puts back -1.
bool skip_depth_copies() {
    if (g_hooks.skip_depth < 0) g_hooks.skip_depth = read_switch(platform::EnvSwitch::SkipDepthCopy, false);
    return g_hooks.skip_depth == 1;
}

bool copy_offscreen() {
    if (g_hooks.copy_offscreen < 0) g_hooks.copy_offscreen = read_switch(platform::EnvSwitch::CopyOffscreen, true);
    return g_hooks.copy_offscreen == 1;
}

bool is_depth_format(uint32_t format) {
    for (uint32_t f : kDepthFormats) {
        if (f == format) return true;
    }
    return false;
}

// A positive override wins over the port's service. With neither, the count is 1, which lets depth
// copies through unless the switch stops them.
int32_t sample_count() {
    if (g_hooks.msaa_override > 0) return g_hooks.msaa_override;
    return port_services().msaa_samples != nullptr ? port_services().msaa_samples() : 1;
}

void report_dropped_copy(void* dest) {
    uint64_t frames[kStackFrames] = {};
    const PortServices& port = port_services();
    const uint32_t count = port.capture_callers != nullptr ? port.capture_callers(frames, kStackFrames) : 0;
    // Two or more captured frames identify the site by the second one, a single frame by itself.
    // With none the site is 0, so all copies without a known caller count as one site.
    const uint64_t site = count == 0 ? 0 : frames[count == 1 ? 0 : 1];
    ++g_hooks.dropped;
    // Two separate limits apply: this short line appears for the first six drops whatever their
    // site, while the long one below is held back for a site already remembered.
    if (g_hooks.dropped <= kDroppedLinesShown) {
        std::printf("[gx] depth-format EFB copy #%u dropped at game frame %d\n", g_hooks.dropped,
                    static_cast<int>(game_state().frame_count));
    }
    for (uint32_t i = 0; i < g_hooks.site_count; ++i) {
        if (g_hooks.sites[i] == site) return;
    }
    if (g_hooks.site_count < kSitesRemembered) g_hooks.sites[g_hooks.site_count++] = site;
    char described[kStackFrames][kDescriptionChars + 1];
    for (uint32_t i = 0; i < kStackFrames; ++i) {
        if (i < count && port.describe_address != nullptr) {
            port.describe_address(frames[i], described[i], sizeof(described[i]));
        } else {
            // Fills the frames that were not captured or cannot be described, so that the line
            // below has four valid strings to print.
            std::snprintf(described[i], sizeof(described[i]), "?");
        }
    }
    std::printf("[gx] depth-format EFB copy skipped (MSAA %ux; Platform cannot copy depth from a multisampled "
                "target): dest %p, from %s <- %s <- %s <- %s\n",
                static_cast<unsigned>(sample_count()), dest, described[0], described[1], described[2],
                described[3]);
}

}  // namespace

// Keeps the pointer, not a copy, so the table must stay alive while it is installed. Null brings
// back the display layer's own table.
void gx_hooks_set_display(const GxHookDisplay* display) {
    g_hooks.display = display != nullptr ? display : &kDisplayLayer;
}

void gx_hooks_install() {
    // Both tables are static because the library is given their addresses, which have to stay
    // valid after this function returns.
    static const SBL_PObjGxHooks shapes = {gx_set_array_hook, gx_call_display_list_hook};
    static const SBL_ShadowCopyHooks copies = {gx_copy_src_hook, gx_copy_dst_hook, gx_copy_tex_hook,
                                               display_set_scissor};
    SBL_PObjSetGxHooks(&shapes);
    SBL_ShadowSetCopyHooks(&copies);
    SBL_VideoSetDrawDonePoint(port_services().framegen_draw_done);
}

// A depth format is dropped when the switch asks for it or the target has more than one sample.
// Colour formats pass in either case.
bool gx_copy_format_dropped(uint32_t format) {
    return is_depth_format(format) && (skip_depth_copies() || sample_count() > 1);
}

bool gx_copy_source_offscreen(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    // The edges are cut to 16 bits, so an origin just below zero wraps back: x 65532 with width 8
    // gives a right edge of 4. gx_copy_src_hook computes them the same way, and the two must
    // agree.
    const uint32_t right = static_cast<uint16_t>(x + width);
    const uint32_t bottom = static_cast<uint16_t>(y + height);
    return bottom > kFrameHeight || right > kFrameWidth;
}

// First of the three steps of a copy: source, destination, then the copy itself. A source reaching
// past the frame opens an offscreen target, unless one is open already. The format is not known
// yet, so this happens even for a copy that is later dropped.
void gx_copy_src_hook(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    const uint32_t right = static_cast<uint16_t>(x + width);
    const uint32_t bottom = static_cast<uint16_t>(y + height);
    const GxHookDisplay* d = g_hooks.display;
    if (copy_offscreen() && gx_copy_source_offscreen(x, y, width, height) && d != nullptr &&
        d->offscreen_open != nullptr && d->begin_offscreen != nullptr && !d->offscreen_open()) {
        // The target is sized by the far edges rather than the copy's width and height, so that
        // the source keeps its coordinates: x 600 with width 100 needs a target 700 wide.
        d->begin_offscreen(right, bottom);
    }
    if (gx3d_trace_active()) gx3d_trace("GXSetTexCopySrc %u %u %u %u", x, y, width, height);
    GXSetTexCopySrc(x, y, width, height);
}

void gx_copy_dst_hook(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap) {
    // Decided afresh for each destination. On a drop GX does not receive the destination, so the
    // copy that follows must not run either.
    g_hooks.drop = gx_copy_format_dropped(format);
    if (g_hooks.drop) return;
    if (gx3d_trace_active()) gx3d_trace("GXSetTexCopyDst %u %u fmt %d mip %d", width, height, format, mipmap);
    GXSetTexCopyDst(width, height, format, mipmap);
}

void gx_copy_tex_hook(void* dest, uint8_t clear) {
    if (!g_hooks.drop) {
        if (gx3d_trace_active()) gx3d_trace("GXCopyTex dest %p clear %d", dest, clear);
        GXCopyTex(dest, clear);
    } else {
        report_dropped_copy(dest);
        // Cleared once used, so one refused destination suppresses one copy.
        g_hooks.drop = false;
    }
    const GxHookDisplay* d = g_hooks.display;
    // Depends on clear alone, so a dropped copy closes the offscreen target as well. A copy
    // without clear leaves it open, and further copies can be taken from the same picture.
    if (clear && d != nullptr && d->end_offscreen != nullptr) d->end_offscreen();
}

uint32_t gx_copy_dropped_count() { return g_hooks.dropped; }
void gx_msaa_override_set(int32_t samples) { g_hooks.msaa_override = samples; }

// An upper bound for an array of unknown length: 64 KiB, cut at the arena's high end when the base
// lies below it, and at the end of main memory. A base 0x4000 bytes below the arena's high end
// gives 0x4000. Outside main memory, or without any, the result is 0, which the caller takes as no
// array.
uint32_t gx_array_guess_size(const void* base) {
    const auto* p = static_cast<const uint8_t*>(base);
    const uint8_t* memory = platform::os::main_memory();
    if (memory == nullptr || p < memory || p >= memory + OSGetMainMemorySize()) return 0;
    uint64_t size = kArrayGuessBytes;
    const auto* high = static_cast<const uint8_t*>(OSGetArenaHigh());
    // The order of the tests matters: the difference is taken as unsigned, so p must already be
    // known to lie below high.
    if (high != nullptr && p < high && static_cast<uint64_t>(high - p) < size) size = static_cast<uint64_t>(high - p);
    const uint64_t to_end = static_cast<uint64_t>(memory + OSGetMainMemorySize() - p);
    if (to_end < size) size = to_end;
    return static_cast<uint32_t>(size);
}

// Supplies the size that GXSetArray needs but the library's call lacks. The extent recorded for
// the archive data comes first, and the guess is used when that is 0.
void gx_set_array_hook(uint32_t attr, const void* base, uint8_t stride) {
    uint32_t size = archive_array_extent(base);
    ++g_hooks.array_calls;
    if (gx3d_trace_active()) {
        const auto* b = static_cast<const uint8_t*>(base);
        uint8_t first[16] = {};
        // Reads no further than the recorded extent, so a short array shows zeros for the rest and
        // an unknown one shows zeros throughout.
        for (uint32_t i = 0; i < 16 && i < size; ++i) first[i] = b[i];
        gx3d_trace("GXSetArray attr %d base %p stride %d extent %u hash %08x first bytes "
                   "%02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x",
                   attr, base, stride, size, sbl_fnv1a32(base, size), first[0], first[1], first[2], first[3],
                   first[4], first[5], first[6], first[7], first[8], first[9], first[10], first[11], first[12],
                   first[13], first[14], first[15]);
    }
    if (size == 0) {
        ++g_hooks.array_missing;
        // Outside main memory the bytes behind the base are the host's own, of no
        // known length: a guess would read past them, so no array is passed.
        size = gx_array_guess_size(base);
        // The notices stop after eight, while array_missing goes on counting for gx_array_stats.
        if (g_hooks.array_missing <= kNoticesShown) {
            if (size != 0)
                std::printf("[gx] GXSetArray(attr %d, %p, stride %d): no extent recorded, passing a 64 KiB guess\n",
                            static_cast<int>(attr), base, stride);
            else
                std::printf("[gx] GXSetArray(attr %d, %p, stride %d): no extent recorded and outside main memory, "
                            "passing no array\n",
                            static_cast<int>(attr), base, stride);
        }
    }
    GXSetArray(attr, size == 0 ? nullptr : base, size, stride, 0);
}

void gx_call_display_list_hook(const void* list, uint32_t size) {
    ++g_hooks.list_calls;
    const GxHookDisplay* d = g_hooks.display;
    // Flushed ahead of the list so that HUD drawing already batched keeps its place in the draw
    // order. This happens for a skipped list too.
    if (d != nullptr && d->hud_flush != nullptr) d->hud_flush();
    if (d != nullptr && d->hud_note != nullptr) d->hud_note("display list");
    if (gx3d_trace_active()) gx3d_trace("GXCallDisplayList %p %u bytes hash %08x", list, size, sbl_fnv1a32(list, size));
    // A list outside the loaded archives is counted and reported, yet still drawn.
    if (!archive_contains(list)) {
        ++g_hooks.list_outside;
        if (g_hooks.list_outside <= kNoticesShown) {
            std::printf("[gx] GXCallDisplayList(%p, %u bytes): not in the data of a loaded archive\n", list, size);
        }
    }
    // gx3d_dl_skip advances its counter, so it has to be called exactly once per list. Coming
    // last, it leaves skipped lists in the statistics and the trace.
    if (!gx3d_dl_skip()) GXCallDisplayList(list, size);
}

void gx_array_stats(uint32_t* calls, uint32_t* missing) {
    if (calls != nullptr) *calls = g_hooks.array_calls;
    if (missing != nullptr) *missing = g_hooks.array_missing;
}

void gx_display_list_stats(uint32_t* calls, uint32_t* outside) {
    if (calls != nullptr) *calls = g_hooks.list_calls;
    if (outside != nullptr) *outside = g_hooks.list_outside;
}

// The installed display table survives. Everything else starts over: counts and remembered sites
// go, the sample override returns to 0, and both cached switches will be read again.
void gx_hooks_reset() {
    const GxHookDisplay* display = g_hooks.display;
    g_hooks = HookState{};
    g_hooks.display = display;
}
