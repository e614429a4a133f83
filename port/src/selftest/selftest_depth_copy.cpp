// Depth copies under MSAA: the copy hooks drop every copy into a depth-format
// texture while MSAA is on (Platform cannot copy depth from a multisampled
// target), count it, and draw a copy source that leaves the EFB offscreen.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "port/core/src/game/draw/gx_hooks.h"
#include "platform/base/env_switches.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

// Listed in the order of the names in the first check, from Z8 = 0x11 to Z16L = 0x3C.
constexpr uint32_t kDepthFormats[] = {0x11, 0x13, 0x16, 0x30, 0x39, 0x3A, 0x3C};
// 0x20, 0x22 and 0x2C lie between the depth formats 0x16 and 0x30, so one threshold could not tell
// the two lists apart.
constexpr uint32_t kColourFormats[] = {0, 3, 4, 5, 6, 0x20, 0x22, 0x2C};
constexpr uint32_t kZ16 = 0x13;
constexpr int32_t kMsaaOn = 4;
constexpr int32_t kMsaaOff = 1;

// True when each format gives the answer passed in dropped. With false it means that none is
// dropped, which is stricter than the negation of the call with true.
template <size_t N>
bool all_dropped(const uint32_t (&formats)[N], bool dropped) {
    for (uint32_t f : formats)
        if (gx_copy_format_dropped(f) != dropped) return false;
    return true;
}

}  // namespace

int selftest_depth_copy() {
    SelftestReporter report;
    gx_msaa_override_set(kMsaaOn);
    report.check(all_dropped(kDepthFormats, true),
                 "with MSAA on, a copy into any depth-format texture (Z8, Z16, Z24X8, "
                 "CTF Z4, Z8M, Z8L, Z16L) is dropped");
    report.check(all_dropped(kColourFormats, false), "and a copy into a colour texture is not");
    // Earlier copies may already have been counted, so only the difference is tested.
    const uint32_t before = gx_copy_dropped_count();
    // A 640x480 Z16 image takes 614400 bytes and this buffer has 32. The call is possible only
    // because the copy is dropped, so MSAA must still be on here.
    alignas(32) static uint8_t destination[32];
    // Size and format are set first, as the copy that follows uses them; the pair must count as
    // one drop.
    gx_copy_dst_hook(640, 480, kZ16, 0);
    gx_copy_tex_hook(destination, 0);
    report.check(gx_copy_dropped_count() == before + 1,
                 "port_GXSetTexCopyDst + port_GXCopyTex with a Z16 destination drop the copy and count it");
    gx_msaa_override_set(kMsaaOff);
    // The switch can change what happens to depth copies with MSAA off, so the check is left out
    // when it is on.
    if (!platform::env_switch_on(platform::EnvSwitch::SkipDepthCopy))
        report.check(all_dropped(kDepthFormats, false), "with MSAA off a depth copy goes to Platform as before");
    gx_msaa_override_set(0);
    // The arguments are left, top, width and height. Row 481 is one too many, and 600 + 64 = 664
    // passes column 640.
    report.check(
        gx_copy_source_offscreen(0, 0, 512, 512) && gx_copy_source_offscreen(0, 0, 256, 481) &&
            gx_copy_source_offscreen(600, 0, 64, 64),
        "a copy source below row 480 or right of column 640 (the shadow map's 0 0 512 512) is drawn offscreen");
    // The limits themselves are inside: 320 + 320 = 640 and 240 + 240 = 480.
    report.check(!gx_copy_source_offscreen(0, 0, 640, 480) && !gx_copy_source_offscreen(0, 0, 256, 256) &&
                     !gx_copy_source_offscreen(320, 240, 320, 240),
                 "and one inside it (screen captures, 256x256 shadow maps) is copied from the EFB as before");
    return report.failures();
}
