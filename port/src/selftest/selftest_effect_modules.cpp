// The battle effect modules and what they stand on: the module table, the
// texture handles, the work areas below 4 GB, the effect math, a run of every
// module on a fenced work area, and the camera-shake modules' camera.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "game/sbl/cobj.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_fx_host.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_textures.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/src/selftest/effect_fenced_run.h"
#include "port/src/selftest/effect_table_tallies.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

constexpr uint64_t kLowLimit = uint64_t{1} << 32;
constexpr uint32_t kAreaAlign = 32;
constexpr int32_t kRunTicks = 12;
// Also caps the frame loop of check_shake_made_on_hud, so a module that never reports that it
// finished cannot hang the test.
constexpr int32_t kShakeTicks = 400;
constexpr int32_t kFadeNumber = 310;
constexpr int32_t kNotInTableNumber = 0xFFFE;
constexpr uint32_t kHandleTop = 0xFFFFFFF;
// Lies above kHandleTop, the highest handle check_handles accepts, so it cannot equal a handle
// that passed that check.
constexpr uint32_t kNeverIssued = 0x7FFFFFF0;
constexpr int32_t kLoadedTextures[] = {5, 43};
// In units of 65536 to the full turn, so 2 is about 0.011 degrees; it absorbs the truncation in
// expected_angle and float rounding in the game's math.
constexpr int32_t kAimTolerance = 2;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kShakeModules[] = {"b014", "b047", "b053", "b070", "b097", "b111", "b148", "b165", "b166"};

struct AimCase {
    Vec from, to;
};
constexpr AimCase kAimCases[] = {
    {{0, 0, 0}, {0, 0, 100}},       {{0, 0, 0}, {0, -10, 100}}, {{5, 2, -3}, {-40, 30, -90}},
    {{0, 0, 0}, {3, -60, 4}},       {{1, 1, 1}, {1, 50, 1}},    {{-12, 8, 20}, {33, -5, -41}},
};
// Every case but the first has a height difference between its two points. Adding a case to
// kAimCases means updating this count if its y values differ.
constexpr int32_t kPitchedAimCases = 5;

// The camera that was current before the first prepare(); check_every_module makes it current
// again once its module runs are over.
SBL_CObj* g_remembered_camera = nullptr;

// False for null. The end address may equal the limit, because an area ending exactly at 4 GB
// still has its last byte at 0xFFFFFFFF.
bool low(const void* area, uint32_t bytes) {
    return area != nullptr && reinterpret_cast<uintptr_t>(area) + bytes <= kLowLimit;
}

// ---- the module table ----

int32_t table_count() { return static_cast<int32_t>(kEffectModuleRows); }

void check_table(SelftestReporter& r) {
    const EffectModuleDef* t = effect_module_table();
    const int32_t n = table_count();
    r.check(n > 0, "the module table is not empty");
    r.check(effect_module_find(kEffectKindSpecial, kFadeNumber) != nullptr, "z310 (the black fade, matched) is in the table");
    r.check(effect_module_find(kEffectKindBasic, kNotInTableNumber) == nullptr &&
                effect_module_find(kEffectKindOther, 0) == nullptr,
            "lookup of a module that is not in C finds nothing");
    const EffectTableTallies tally = effect_table_tallies(t, n, r);
    // This count only chooses the wording of the note below; no check depends on it.
    uint32_t own_code = 0;
    for (int32_t i = 0; i < n; ++i) own_code += effect_module_runs_own_code(&t[i]) ? 1 : 0;
    r.note("%d modules in C; largest work struct %s %u bytes of %u", n, tally.largest_name, tally.largest,
           kEffectWorkAreaBytes);
    if (own_code == static_cast<uint32_t>(n)) {
        r.note("%u modules run their own code; none runs the runner's test module", own_code);
    } else {
        r.note("%u modules run their own code; the others run the runner's test module", own_code);
    }
    r.check(tally.mismatched == 0, "every entry's name matches its (kind, id) and archive letter");
    r.check(tally.missing == 0, "every entry has prolog, epilog, entry and a work size");
    r.check(tally.duplicates == 0, "names, (kind, id) pairs and entry points are unique");
    r.check(tally.unknown == 0, "every module's work struct type is known (its size is checked)");
    r.check(tally.too_large == 0, "every module's work struct fits the 0x8000-byte slot on this host");
}

// ---- texture handles, work areas, effect math ----

void check_handles(SelftestReporter& r) {
    // Static storage keeps both addresses valid after this function returns, so a handle that
    // stays registered never names a dead stack slot.
    static uint32_t addresses[2];
    const void* p = &addresses[0];
    const void* q = &addresses[1];
    r.check(effect_texture_handle(nullptr) == 0 && effect_texture_from_handle(0) == nullptr,
            "texture handles: NULL is 0 and 0 is NULL");
    const EffectTexHandle hp = effect_texture_handle(p), hq = effect_texture_handle(q);
    r.check(hp != hq && hq != 0 && hp >= 1 && hp <= kHandleTop, "texture handles: distinct, nonzero, 32-bit numbers");
    r.check(effect_texture_handle(p) == hp && effect_texture_from_handle(hp) == p && effect_texture_from_handle(hq) == q,
            "texture handles: the same pointer keeps its handle and translates back");
    // hq was issued straight after hp, so this also demands that handle numbers are not
    // consecutive: if hq were hp + 1, the lookup would return q and the check would fail.
    r.check(effect_texture_from_handle(hp + 1) == nullptr && effect_texture_from_handle(kNeverIssued) == nullptr,
            "texture handles: a number that was never issued is NULL");
}

void check_work_areas(SelftestReporter& r) {
    bool all_low = true, laid_out = true;
    for (int32_t slot = 0; slot < kEffectWorkSlots; ++slot) {
        const auto* area = static_cast<const uint8_t*>(effect_work_slot_area(slot));
        // A slot that is null or too high is reported once, as not low, and skips the alignment
        // and spacing tests.
        if (!low(area, kEffectWorkAreaBytes)) {
            all_low = false;
            continue;
        }
        if (reinterpret_cast<uintptr_t>(area) % kAreaAlign != 0) laid_out = false;
        const auto* before = slot > 0 ? static_cast<const uint8_t*>(effect_work_slot_area(slot - 1)) : nullptr;
        // The spacing is compared only when the previous slot passed the range test too, which
        // also keeps a null pointer out of the addition.
        if (slot > 0 && low(before, kEffectWorkAreaBytes) && area != before + kEffectWorkAreaBytes) laid_out = false;
    }
    r.check(all_low, "work areas: all four slots are in the low 4 GB (the pointers a module keeps in its work area are 32 bits)");
    r.check(laid_out, "work areas: 32-byte aligned and 0x8000 bytes apart, as the console's arena + 0x148000 + slot * 0x8000");
}

// Angle of (x, y) with pi mapped to 32768, truncated toward zero: y = 1, x = 1 gives 8192, an
// eighth of a turn. When x is exactly 0 the caller's zero_answer is returned instead, whatever y
// is, since each caller expects its own fixed value there.
int32_t expected_angle(double y, double x, double zero_answer) {
    const double a = x == 0.0 ? zero_answer : std::atan2(y, x) * 32768.0 / kPi;
    return static_cast<int32_t>(a);
}

void check_math(SelftestReporter& r) {
    // The last two inputs pin the edge cases: zero and negative values must come back unchanged,
    // so they are compared exactly while the real roots get a tolerance.
    const float got[5] = {fx_sqrtf(25.0f), fx_sqrtf(2.0f), fx_sqrtf(1e6f), fx_sqrtf(0.0f), fx_sqrtf(-4.0f)};
    const bool sqrt_ok = std::fabs(got[0] - 5.0) < 1e-4 && std::fabs(got[1] - 1.4142135623730951) < 1e-5 &&
                         std::fabs(got[2] - 1000.0) < 0.01 && got[3] == 0.0f && got[4] == -4.0f;
    if (!sqrt_ok)
        r.detail("fx_sqrtf(25) = %g, (2) = %.7g, (1e6) = %g, (0) = %g, (-4) = %g", got[0], got[1], got[2], got[3],
                 got[4]);
    r.check(sqrt_ok, "effect library: fx_sqrtf is the square root (it returned infinity while __frsqrte had no prototype)");
    bool all = true;
    int32_t pitched = 0;
    for (size_t i = 0; i < std::size(kAimCases); ++i) {
        const AimCase& c = kAimCases[i];
        int32_t rx = 0, ry = 0;
        fx_beam_aim(&c.from, &c.to, &rx, &ry);
        // Widening to double before subtracting keeps float rounding out of the expected values.
        const double dx = double{c.to.x} - c.from.x, dy = double{c.to.y} - c.from.y, dz = double{c.to.z} - c.from.z;
        const double h = std::sqrt(dx * dx + dz * dz);
        // Pitch is measured from straight up, so a level line is 16384 (0x4000). In the fourth
        // case h is 5 and dy is -60, which is nearly straight down and gives about 31900 of the
        // 32768 for exactly down.
        const int32_t want_x = expected_angle(h, dy, 16384.0);
        // With dz at 0 the sign of dx picks the side. The vertical fifth case has dx = 0 too and
        // expects 16384.
        const int32_t want_y = expected_angle(dx, dz, dx < 0 ? -16384.0 : 16384.0);
        if (std::abs(rx - want_x) > kAimTolerance || std::abs(ry - want_y) > kAimTolerance) {
            all = false;
            r.detail("aim case %zu: rx %d (expected %d), ry %d (expected %d)", i, rx, want_x, ry, want_y);
        }
        // Counts sloping lines whose pitch is not exactly level. All five must be counted, so a
        // result stuck at 0x4000 is caught here independently of the tolerance test.
        if (dy != 0.0 && rx != 0x4000) ++pitched;
    }
    r.check(all && pitched == kPitchedAimCases,
            "effect library: fx_beam_aim gives the pitch and heading of a line (a pitched line no longer comes out level)");
}

// ---- running modules ----

void prepare() {
    prim_layer_reset(game_arena_base());
    gxstate_tex_ref_reset();
    // Saved once only, before the next line replaces the current camera; a later call would
    // otherwise record the effect camera as the one to restore.
    if (g_remembered_camera == nullptr) g_remembered_camera = SBL_CObjGetCurrent();
    SBL_CObjSetCurrent(effect_camera_get(0));
    // Clears both masks so that no module starts with the values an earlier run left behind.
    effect_module_set_target_mask(0);
    effect_module_set_owner_mask(0);
}

// ---- the loader, with z310 (the black fade) through the runner ----

constexpr uint32_t kConsoleSlotAreas = 0x148000;  // where the console kept the slots' work areas
// 16 ticks of 8 give 128, which is kFadeHeld: the tick loop in check_loader ends exactly when the
// alpha reaches its held value.
constexpr int32_t kFadeTicks = 16;
constexpr uint8_t kFadeStep = 8, kFadeHeld = 0x80;

uint32_t g_on_end_count = 0;

// The value is the one handed to effect_module_start_cb, here 1, so the total grows by one per
// call and would also show a value that was passed on wrongly.
void count_on_end(uint64_t value) { g_on_end_count += static_cast<uint32_t>(value); }

// Follows one slot through its life: load, start, sixteen fading ticks, one holding tick, one
// paused tick, end, unload. The steps build on each other, because the expected call counts and
// phases depend on the ticks already made.
void check_loader(SelftestReporter& r) {
    prepare();
    r.check(effect_module_load(kEffectKindSpecial, kFadeNumber, 1, 0) == 1, "loader: module z310 loads");
    // The counter is never reset, so the end check compares against this earlier value.
    const uint32_t ends_before = g_on_end_count;
    const int32_t slot =
        effect_module_start_cb(kEffectKindSpecial, kFadeNumber, 0, 0, 0, count_on_end, uint64_t{1});
    const bool started = slot >= 0 && slot < kEffectSlots;
    r.check(started, "loader: z310 starts in a slot (the fade does not finish by itself)");
    if (!started) return;
    const auto* w = static_cast<const uint8_t*>(effect_module_work_area(slot));
    // The console's address for the same slot: slot 2 would be at arena + 0x148000 + 0x10000 =
    // arena + 0x158000. Its first two bytes are sampled because the fade keeps its phase and alpha
    // in the first two bytes of its work area, so a write to the wrong area would show there.
    const uint8_t* console_area = game_arena_base() + kConsoleSlotAreas + static_cast<uint32_t>(slot) * kEffectWorkAreaBytes;
    const uint8_t console_before[2] = {console_area[0], console_area[1]};
    r.check(w != nullptr && reinterpret_cast<uintptr_t>(w) % kAreaAlign == 0 && low(w, kEffectWorkAreaBytes),
            "loader: the slot's work area is 32-byte aligned and below 4 GB");
    if (w == nullptr) return;
    r.check(w[0] == 0 && w[1] == 0, "loader: the create call cleared the fade state in the arena work area");
    r.check(effect_module_slot_status(slot) == kEffectStatusRunning, "loader: the slot is running");
    bool rising = true;
    for (int32_t tick = 1; tick <= kFadeTicks; ++tick) {
        effect_module_tick(kEffectAny, kEffectAny);
        // Tick 3 must show 24 and tick 16 must show 128, which still fits the byte. One wrong step
        // clears the flag even if the final alpha is right.
        if (w[1] != static_cast<uint8_t>(kFadeStep * tick)) rising = false;
    }
    r.check(rising && w[1] == kFadeHeld,
            "loader: the fade's alpha rises by 8 per tick up to 0x80 (the module writes the slot's arena area)");
    // Exactly 16 means that the create call made at the start is not counted.
    r.check(effect_module_get_calls(slot) == kFadeTicks, "loader: 16 entry calls counted");
    r.check(w[0] == 0 && effect_module_get_result(slot) == kEffectAnswerGoOn, "loader: still fading in (phase 0, result 0)");
    effect_module_tick(kEffectAny, kEffectAny);
    r.check(w[0] == 1 && w[1] == kFadeHeld, "loader: one tick later the fade holds (phase 1)");
    r.check(effect_module_get_result(slot) == kEffectAnswerHitFrame, "loader: the entry's result of that tick (1) is kept");
    r.check(effect_module_request_pause(slot, 1) == 1 &&
                effect_module_slot_status(slot) == (kEffectStatusRunning | kEffectStatusPauseRequest),
            "loader: a pause request is taken (running + pause bits)");
    effect_module_tick(kEffectAny, kEffectAny);
    // The two calls beyond the sixteen are the tick that reached the hold phase and the tick made
    // after the pause request.
    r.check(effect_module_get_calls(slot) == kFadeTicks + 2, "loader: the paused slot still gets its entry call (cmd -2)");
    r.check(console_area[0] == console_before[0] && console_area[1] == console_before[1],
            "loader: the console's arena area of the slot was not touched");
    // The left side ends the slot and must run first; the right side then reads the counter that
    // on_end has changed.
    r.check(effect_module_end(slot) == 1 && g_on_end_count == ends_before + 1,
            "loader: stopping the slot runs on_end once");
    r.check(effect_module_status(kEffectKindSpecial, kFadeNumber) == 0 &&
                effect_module_find_entry(kEffectKindSpecial, kFadeNumber, kEffectEntryIdle) != nullptr,
            "loader: no z310 slot is running and the module is idle");
    // Each call changes the module's state for the next one, so the order matters, and a refusal
    // stops the calls after it.
    r.check(effect_module_mark_linked(kEffectKindSpecial, kFadeNumber) == 1 &&
                effect_module_mark_idle(kEffectKindSpecial, kFadeNumber) == 1 &&
                effect_module_unload(kEffectKindSpecial, kFadeNumber) == 1,
            "loader: idle -> linked -> idle, and the module can be unloaded");
}

// Queues the effect assets, pumps the queue so that the reads can complete, then requires every
// listed texture. The caller releases the assets with asset_release.
bool textures_loaded() {
    asset_host_load(kAssetEffect, 0, 0);
    dvd_pump();
    for (int32_t index : kLoadedTextures)
        if (asset_get(kAssetEffect, 0, index) == nullptr) return false;
    return true;
}

struct CameraPose {
    Vec eye[2], interest[2];  // the 3D camera's and the HUD camera's
};

// A camera that does not exist keeps an all-zero pose, so comparing two snapshots reports it as
// unchanged.
CameraPose camera_pose() {
    CameraPose pose{};
    for (int32_t slot = 0; slot < 2; ++slot) {
        SBL_CObj* camera = effect_camera_get(slot);
        if (camera == nullptr) continue;
        SBL_CObjGetEyePosition(camera, &pose.eye[slot]);
        SBL_CObjGetInterest(camera, &pose.interest[slot]);
    }
    return pose;
}

// Exact comparison on purpose: a shake has to put the saved values back, and undoing its offsets
// with rounding left over counts as a moved camera.
bool same(const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same_camera(const CameraPose& a, const CameraPose& b, int32_t slot) {
    return same(a.eye[slot], b.eye[slot]) && same(a.interest[slot], b.interest[slot]);
}

// The per-frame part of prepare(). It leaves the current camera and the masks alone, so it can run
// between frames of a module without disturbing what that module set up.
void reset_prims() {
    prim_layer_reset(game_arena_base());
    gxstate_tex_ref_reset();
}

const EffectModuleDef* module_named(const char* name) {
    const EffectModuleDef* t = effect_module_table();
    for (int32_t i = 0; i < table_count(); ++i)
        if (std::strcmp(t[i].name, name) == 0) return &t[i];
    return nullptr;
}

// A shake created while the HUD camera is selected remembers the HUD camera's pose
// and, once the 3D camera is selected again, puts that pose back on the 3D camera.
void check_shake_made_on_hud(SelftestReporter& r, const EffectModuleDef& d, uint8_t* area) {
    effect_fence_fill(area);
    reset_prims();
    effect_camera_select(0);
    // Taken before anything runs: it supplies the HUD pose to compare with and the 3D pose to put
    // back at the end.
    const CameraPose before = camera_pose();
    effect_camera_select(1);
    effect_module_set_target_mask(0);
    effect_module_set_owner_mask(0);
    d.prolog();
    // Command 0 is the create call and must run while the HUD camera is selected. The selection
    // changes only afterwards, so that the remaining frames act on the 3D camera.
    int32_t result = d.main(area, 0);
    effect_camera_select(0);
    for (int32_t t = 0; result != kEffectAnswerFinished && t < kShakeTicks; ++t) {
        reset_prims();
        result = d.main(area, kEffectCmdFrame);
    }
    d.epilog();
    const CameraPose after = camera_pose();
    // Only the eye's z is compared with the HUD camera. The second condition rules out a 3D camera
    // that was never touched and merely shares that z.
    r.check(after.eye[0].z == before.eye[1].z && !same_camera(before, after, 0),
            "camera: a shake module created with the HUD camera selected puts the HUD camera's pose on the 3D "
            "camera (the old gallery's mistake)");
    // This run displaces the 3D camera deliberately, so the pose saved at the top is written back
    // by hand.
    if (SBL_CObj* camera = effect_camera_get(0)) {
        SBL_CObjSetEyePosition(camera, &before.eye[0]);
        SBL_CObjSetInterest(camera, &before.interest[0]);
    }
}

void check_camera_shakes(SelftestReporter& r, uint8_t* area) {
    // The runs below change the selected camera, and the last line of this function selects this
    // one again.
    const int32_t selected = effect_camera_selected();
    int32_t run = 0, missing = 0, moved = 0, hud_changed = 0;
    for (const char* name : kShakeModules) {
        const EffectModuleDef* d = module_named(name);
        // A listed module that the table lacks is counted and skipped; the group fails only if
        // none of them could be run.
        if (d == nullptr) {
            ++missing;
            continue;
        }
        effect_fence_fill(area);
        reset_prims();
        effect_camera_select(0);
        // Snapshotted anew for each module, so a camera left moved by one module is not blamed on
        // the next.
        const CameraPose before = camera_pose();
        effect_module_set_target_mask(0);
        effect_module_set_owner_mask(0);
        effect_run_fenced(*d, area, kShakeTicks, reset_prims);
        const CameraPose after = camera_pose();
        ++run;
        if (!same_camera(before, after, 0)) {
            ++moved;
            r.detail("%s left the 3D camera moved (eye %.2f %.2f %.2f -> %.2f %.2f %.2f)", name, before.eye[0].x,
                     before.eye[0].y, before.eye[0].z, after.eye[0].x, after.eye[0].y, after.eye[0].z);
        }
        if (!same_camera(before, after, 1)) {
            ++hud_changed;
            r.detail("%s changed the HUD camera", name);
        }
    }
    r.note("camera: %d camera-shake modules run to their end with the 3D camera selected (%d of the list not in C)", run,
           missing);
    r.check(run > 0, "camera: the camera-shake modules are in the table");
    r.check(hud_changed == 0, "camera: no module changes the HUD camera");
    r.check(moved == 0, "camera: every module that shakes the camera puts the 3D camera's pose back");
    if (const EffectModuleDef* d = module_named("b111")) check_shake_made_on_hud(r, *d, area);
    effect_camera_select(selected);
}

void check_every_module(SelftestReporter& r) {
    auto* area = static_cast<uint8_t*>(effect_work_spare_area());
    // Nothing below can run without this area, because modules store 32-bit pointers into it; the
    // failure is recorded and the rest is skipped.
    if (!r.check(low(area, kEffectFencedBytes), "the private work area is in the low 4 GB")) return;
    r.check(textures_loaded(), "the battle effect textures are loaded for the test");
    fx_host_install(&effect_fx_host());
    const EffectModuleDef* t = effect_module_table();
    int32_t ran = 0, trailing = 0, highest = -1;
    const char* highest_name = "";
    bool guard_clean = true, handles_clean = true;
    for (int32_t i = 0; i < table_count(); ++i) {
        const EffectModuleDef& d = t[i];
        // The count of bad handles is compared with its value before the run, so an increase is
        // charged to this module alone.
        const uint32_t unissued = effect_texture_bad_handles();
        // Refilled before every module, since the marks read after the run must show this module's
        // writes and no earlier ones.
        effect_fence_fill(area);
        prepare();
        effect_run_fenced(d, area, kRunTicks, nullptr);
        platform_gx_fifo_clear();
        ++ran;
        if (effect_texture_bad_handles() != unissued) {
            handles_clean = false;
            r.detail("%s passed a texture handle that was never issued to the game (uninitialised texture field)", d.name);
        }
        const EffectFenceMarks marks = effect_fence_marks(area);
        // Offset 0 is already the first guard byte, so an untouched guard is reported as a
        // negative number.
        if (marks.past >= 0) {
            guard_clean = false;
            r.detail("%s wrote past the 0x8000-byte work area (guard byte +%d)", d.name, marks.past);
        }
        // Both assignments belong to the if through the comma. The strict comparison keeps the
        // first module's name when several reach the same byte.
        if (marks.highest > highest) highest = marks.highest, highest_name = d.name;
        if (effect_uses_trailing_area(marks, d.work_size)) ++trailing;
    }
    // Reuses the same work area, which is fine once the loop has read its marks, and must come
    // before the release because these runs need the loaded textures as well.
    check_camera_shakes(r, area);
    SBL_CObjSetCurrent(g_remembered_camera);
    asset_release(kAssetEffect, 0);
    // If no module touched a byte, highest is still -1 and is printed as 0.
    r.note("%d modules use a trailing sub-area beyond their typed work struct; the highest byte any module touched is "
           "0x%X (%s) of 0x8000",
           trailing, static_cast<uint32_t>(highest < 0 ? 0 : highest), highest_name);
    r.check(ran == table_count(), "every module in C was created, ticked 12 times and stopped without a crash");
    r.check(guard_clean, "no module wrote past its 0x8000-byte work area");
    // The highest allowed offset is 0x7FFF, the last byte of the 0x8000-byte area.
    r.check(highest < static_cast<int32_t>(kEffectWorkAreaBytes), "every module stays inside its work area");
    r.check(handles_clean, "no module passes a texture handle it never got (a field the create call left uninitialised)");
}

}  // namespace

// Returns the number of failed checks. The first four groups do not use the game's arena, so they
// still report when it is absent; the loader and module runs come after the arena test because
// prepare() hands the arena to the prim layer.
int selftest_effect_modules() {
    SelftestReporter r;
    check_table(r);
    check_handles(r);
    check_work_areas(r);
    check_math(r);
    // The modules draw into the game's prim arena: without it none can run.
    if (game_arena_base() == nullptr) {
        r.check(false, "the game's memory arena exists after game_init");
        return r.failures();
    }
    check_loader(r);
    check_every_module(r);
    return r.failures();
}
