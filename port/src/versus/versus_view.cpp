/*
 * Changes how a versus battle is drawn on this screen: turned by half for the online guest, swung
 * by the free camera, or both, while the game's own view matrix stays as it was. vsview_frame runs
 * once a frame and decides in g_tick what applies; the matrix, point, direction and pad functions
 * read that decision until the next frame. They share one matrix W, built by turn_for and cached
 * in g_cache. g_battle gathers counts and screenshot progress for one battle, and is reported and
 * cleared when the battle ends.
 */
#include "port/src/versus/versus_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "game/sbl/cobj.h"
#include "platform/base/env_switches.h"
#include "platform/gx/gx.h"
#include "platform/input/pad_status.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/settings/settings.h"
#include "port/src/system/screenshot.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_free_camera.h"
#include "port/src/versus/versus_online.h"

namespace {

const char* const kOffOn[] = {"off", "on", nullptr};

// settings_register receives pointers to these rows, so the table has static storage and must not
// become a local.
const SettingDesc kVersusViewSettings[] = {
    {.key = "versus.bottom_side", .type = SettingType::Bool, .section = "Versus", .label = "Show my side at the bottom",
     .int_default = 1,
     .help = "online, as the guest: your own plates at the bottom of the battle screen, where the host sees its own "
             "(presentation only)"},
    {.key = "versus.mirror", .type = SettingType::Choice, .section = "Versus", .label = "Turn the arena for the guest",
     .int_default = 1, .choices = kOffOn,
     .help = "online, as the guest: the battle drawn from your own end of the arena, left and right swapped to match "
             "(presentation only; docs/online-versus.md)"},
    {.key = "versus.free_camera", .type = SettingType::Bool, .section = "Versus", .label = "Free camera",
     .int_default = 1,
     .help = "in a versus battle or a replay: hold Z (Tab) and move the C-stick (I J K L) to look around, L and R (Q "
             "and E) to zoom; the view eases back when Z is let go, a tap of Z resets it. Your own screen only. Z "
             "let go without moving the view reaches the game, so it still picks Special (docs/online-versus.md)"},
};

// How far the z axis may lean and still count as facing the viewer: for an axis of length 2, x and
// y must each stay below 0.002.
constexpr float kBillboardAxisShare = 0.001f;
// Matrix slots are numbered in steps of three, so 30 slots make 10 marks; slots 6 to 8 share mark
// 2.
constexpr int kMarkedSlots = 30;
constexpr int kSlotsPerMark = 3;
constexpr int kMarks = kMarkedSlots / kSlotsPerMark;
constexpr uint16_t kPadLeft = 1u << 0;
constexpr uint16_t kPadRight = 1u << 1;
constexpr int8_t kStickMin = -128;
constexpr int8_t kStickMax = 127;
constexpr uint8_t kPhaseResultsFirst = kPhasePopups;
constexpr uint8_t kPhaseResultsLast = kPhaseLeave;

// The decisions for one frame. They are set in a single place so that all draws and pad reads
// until the next frame agree.
struct Tick {
    bool turned = false;
    bool active = false;
    bool swap = false;
    bool bottom = false;
};

// State of one battle, replaced as a whole outside battles. The _run counters count ticks in a row
// and fall back to 0 when their condition breaks; the _shots counters cap the pictures. turned
// says whether this battle is turned at all, while Tick holds the answer for the current tick.
struct Battle {
    bool in_battle = false;
    int ticks = 0;
    int arena = 0;
    bool turned = false;
    // Set when the last position matrix of a slot group kept its own orientation; the normal hook
    // then leaves that group's normals alone.
    bool marks[kMarks] = {};
    uint64_t loads = 0, turned_loads = 0, billboards = 0, screen_space = 0;
    uint32_t swapped_ticks = 0, result_ticks = 0;
    uint32_t culling_ticks = 0, culled_inside = 0, drawn_outside = 0;
    int target_run = 0, target_shots = 0;
    bool culled_shot = false;
    int attack_shots = 0;
    int popup_run = 0, popup_shots = 0, last_popup_shot = -1;
    int moved_run = 0, moved_shots = 0;
    int back_ticks = -1, back_shots = 0;  // ticks since the orbit came back to rest, -1 while it has not moved
};

// The last W with the three things it was made from: the view, the turn and the free camera's
// generation.
struct Cache {
    bool valid = false;
    float view[3][4] = {};
    bool turned = false;
    uint32_t generation = 0;
    float w[3][4] = {};
};

enum class ViewTest { Off, Mirror, Alternate };
constexpr int kAlternateTicks = 10;
constexpr int kModelSlots = 40;
constexpr size_t kShotFolderMax = 399;
constexpr int kTargetRunTicks = 12;
constexpr int kTargetShotsMax = 2;
constexpr uint8_t kPhaseTargetFirst = 0x15, kPhaseTargetLast = 0x16;
constexpr uint8_t kPhaseAttack = 26;
constexpr int kAttackShotsMax = 8, kAttackTickDigit = 5;
constexpr int kPopupRunTicks = 8, kPopupShotsMax = 3, kPopupGapTicks = 200, kPopupAlternateDigitAbove = 2;
constexpr int kFreeMovedTicks = 40, kFreeMovedShotsMax = 4;
constexpr int kFreeBackTicks = 5, kFreeBackShotsMax = 2;
// The battle ticks of the intro, fight and later pictures.
constexpr int kStageShotTicks[3] = {25, 185, 405};
constexpr const char* kStageShotNames[3] = {"intro", "fight", "later"};

Tick g_tick;
Battle g_battle;
ViewTest g_test = ViewTest::Off;
bool g_test_read = false;
std::string g_shot_folder;
int g_shot_at = -1;
int g_shots = 0;

void read_test_switch() {
    // The switches are read once per run. Both vsview_frame and vsview_test_screenshot call this,
    // so whichever comes first does the reading.
    if (g_test_read) return;
    g_test_read = true;
    const char* text = platform::env_switch(platform::EnvSwitch::VsViewTest);
    if (text != nullptr) {
        if (std::strcmp(text, "mirror") == 0) g_test = ViewTest::Mirror;
        else if (std::strcmp(text, "alternate") == 0) g_test = ViewTest::Alternate;
    }
    if (const char* folder = platform::env_switch(platform::EnvSwitch::VsViewShots))
        if (folder[0] && std::strlen(folder) <= kShotFolderMax) g_shot_folder = folder;
    if (uint64_t at = 0; platform::env_switch_whole(platform::EnvSwitch::VsViewShotAt, at))
        g_shot_at = static_cast<int32_t>(at);
    if (g_test != ViewTest::Off || !g_shot_folder.empty())
        std::printf("[vsview] test hooks: %s%s%s\n",
                    g_test == ViewTest::Mirror      ? "the mirror forced"
                    : g_test == ViewTest::Alternate ? "the mirror every other 10 ticks"
                                                    : "",
                    g_shot_folder.empty() ? "" : ", screenshots in ", g_shot_folder.c_str());
}

// "turned", "plain", "turned_free" or "plain_free".
std::string view_word() {
    return std::string(g_tick.turned ? "turned" : "plain") + (vscam_moved() ? "_free" : "");
}

void screenshot(const std::string& name) {
    if (g_shot_folder.empty()) return;
    // The side goes into the file name, so a host and a guest writing to one folder do not
    // overwrite each other.
    const int side = versus_online().my_side();
    char number[16];
    // The counter runs through the whole process, not per battle, and also grows when a save
    // fails.
    std::snprintf(number, sizeof number, "%02d", ++g_shots);
    // Built whole: a name cut at a fixed size would land in another file.
    const std::string path = g_shot_folder + "/" + (side == 0 ? "host" : side == 1 ? "guest" : "local") + "_view_" +
                             number + "_" + name + ".png";
    const bool ok = screenshot_save_png(path.c_str()) != 0;
    std::printf("[vsview] screenshot %s: %s\n", path.c_str(), ok ? "ok" : "failed");
}

std::string arena_name(const char* what) {
    char text[32];
    std::snprintf(text, sizeof text, "arena%02d_%s", g_battle.arena, what);
    return text;
}
Cache g_cache;
float g_drawn[3][4];

bool online_guest() {
    const VersusDriver& d = versus_driver();
    return d.state != VersusState::None && !d.local && d.guest == 1;
}

bool is_identity(const VsMtx m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// A matrix whose z axis faces the viewer.
bool is_billboard(const VsMtx m) {
    // The identity would pass the test below, its z axis being (0, 0, 1), but it has to be turned
    // like an ordinary model matrix.
    if (is_identity(m)) return false;
    // The third column is the z axis. Comparing against its length makes the test independent of
    // scale, and cz > 0 refuses an axis that points away.
    const float cx = m[0][2], cy = m[1][2], cz = m[2][2];
    const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    return kBillboardAxisShare * length > std::fabs(cx) && kBillboardAxisShare * length > std::fabs(cy) && cz > 0;
}

// W for a viewing matrix of the battle's main camera, kept while the view stays.
const float (*turn_for(const float (*v)[4]))[4] {
    // The view is compared byte by byte; a change of view, turn or generation rebuilds W. Many
    // draws in a frame share one view, so most of them should find it ready.
    if (!g_cache.valid || g_cache.turned != g_tick.turned || g_cache.generation != vscam_generation() ||
        std::memcmp(g_cache.view, v, sizeof g_cache.view) != 0) {
        std::memcpy(g_cache.view, v, sizeof g_cache.view);
        g_cache.turned = g_tick.turned;
        g_cache.generation = vscam_generation();
        // W = O x T, the orbit made for the turned view.
        static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        VsMtx t, turned_view, orbit;
        if (g_tick.turned) vsview_half_turn(v, t);
        else std::memcpy(t, kIdentity, sizeof kIdentity);
        // The orbit has to be made for the view as it will be seen, so the turn is applied first.
        // Without a turn T is the identity and W is the orbit alone.
        vsview_concat(t, v, turned_view);
        vscam_orbit(turned_view, orbit);
        vsview_concat(orbit, t, g_cache.w);
        g_cache.valid = true;
    }
    return g_cache.w;
}

// W for the battle's main camera, when it is the current one.
const float (*view_turn())[4] {
    if (!g_tick.active) return nullptr;
    SBL_CObj* camera = effect_camera_get(0);
    // Draws under another camera, such as the HUD's, get no W and stay as they are.
    if (camera == nullptr || SBL_CObjGetCurrent() != camera) return nullptr;
    return turn_for(camera->view_mtx);
}

// The drawn view is D = W x V for the game's view V. The model layer culls by D
// (the versus hooks hand it D for V), so the picture loses no model; the check
// reports what a cull by the game's own view V would have left out of the
// picture, and what it would have drawn though outside it.
void culling_check() {
    SBL_CObj* camera = effect_camera_get(0);
    if (camera == nullptr) return;
    const VsMtx& v = camera->view_mtx;
    VsMtx d;
    vsview_concat(turn_for(v), v, d);
    ++g_battle.culling_ticks;
    for (int slot = 0; slot < kModelSlots; ++slot) {
        // The same bounds test runs with both views; the two answers differ only for models at the
        // edge of one picture.
        const bool in_game = model_project_bounds(slot, nullptr, v, 0) != 0;
        const bool in_drawn = model_project_bounds(slot, nullptr, d, 0) != 0;
        if (!in_game && in_drawn) {
            // The count goes up on each find, but only the first one of a battle is printed and
            // pictured.
            if (g_battle.culled_inside++ == 0) {
                std::printf("[vsview] culling: battle tick %d, model slot %d is inside the drawn view but culled by "
                            "the game's\n",
                            g_battle.ticks, slot);
                if (!g_battle.culled_shot) {
                    g_battle.culled_shot = true;
                    screenshot(arena_name("culled_t") + std::to_string(g_battle.ticks) + "_" + view_word());
                }
            }
        } else if (in_game && !in_drawn) {
            ++g_battle.drawn_outside;
        }
    }
}

// A pop-up over a monster shown for 8 ticks in a row, with 200 ticks between the pictures.
void popup_screenshot(int tick, int digit) {
    bool shown = false;
    for (const BattlePopup& p : battle_state().popups) shown = shown || p.kind != kPopupFree;
    g_battle.popup_run = shown ? g_battle.popup_run + 1 : 0;
    // Equality, not 'at least', gives one picture per unbroken run; a run that is refused at its
    // eighth tick is not tried again.
    if (g_battle.popup_run != kPopupRunTicks || g_battle.popup_shots >= kPopupShotsMax) return;
    if (g_battle.last_popup_shot >= 0 && tick - g_battle.last_popup_shot < kPopupGapTicks) return;
    // Just after the view flips, at digits 0 to 2, no picture is taken in the alternating test.
    if (g_test == ViewTest::Alternate && digit <= kPopupAlternateDigitAbove) return;
    ++g_battle.popup_shots;
    g_battle.last_popup_shot = tick;
    screenshot(arena_name("popup_") + view_word());
}

// The free camera swung with Z held for 40 ticks, and back at rest for 5.
void free_camera_screenshots() {
    const bool moved = vscam_moved() != 0;
    // Letting go of Z ends the run even while the view is still easing back.
    g_battle.moved_run = moved && vscam_z_held() ? g_battle.moved_run + 1 : 0;
    if (g_battle.moved_run == kFreeMovedTicks && g_battle.moved_shots < kFreeMovedShotsMax) {
        ++g_battle.moved_shots;
        screenshot(arena_name("free_moved_") + view_word());
    }
    // Held at 0 while the view is moved, then counted up at rest. It stays -1 until the first
    // move, so an untouched camera gives no 'back' picture.
    if (moved) g_battle.back_ticks = 0;
    else if (g_battle.back_ticks >= 0) ++g_battle.back_ticks;
    if (g_battle.back_ticks == kFreeBackTicks && g_battle.back_shots < kFreeBackShotsMax) {
        ++g_battle.back_shots;
        screenshot(arena_name("free_back_") + view_word());
    }
}

void battle_screenshots(uint8_t phase) {
    if (g_shot_folder.empty()) return;
    const int tick = g_battle.ticks;
    if (tick == g_shot_at) screenshot(arena_name("at_t") + std::to_string(tick) + "_" + view_word());
    for (int i = 0; i < 3; ++i) {
        // The alternating test takes each stage twice, 10 ticks apart, to get both views: tick 25
        // falls in a plain stretch (25 / 10 = 2, even) and tick 35 in a turned one. The same holds
        // for 185 and 195, and for 405 and 415.
        const bool alternate_extra = g_test == ViewTest::Alternate && tick == kStageShotTicks[i] + kAlternateTicks;
        if (tick != kStageShotTicks[i] && !alternate_extra) continue;
        // In the alternating test the extra picture is the turned one, so the name follows from
        // the tick alone.
        const bool turned = alternate_extra || (g_battle.turned && g_test != ViewTest::Alternate);
        screenshot(arena_name(kStageShotNames[i]) + (turned ? "_turned" : "_plain") + (vscam_moved() ? "_free" : ""));
    }
    g_battle.target_run = phase >= kPhaseTargetFirst && phase <= kPhaseTargetLast ? g_battle.target_run + 1 : 0;
    if (g_battle.target_run == kTargetRunTicks && g_battle.target_shots < kTargetShotsMax) {
        ++g_battle.target_shots;
        screenshot(arena_name("target_") + view_word());
    }
    const int digit = tick % kAlternateTicks;
    // Digit 5 is the middle of a ten-tick stretch, away from the flips at digit 0.
    if (g_test == ViewTest::Alternate && phase == kPhaseAttack && digit == kAttackTickDigit &&
        g_battle.attack_shots < kAttackShotsMax) {
        ++g_battle.attack_shots;
        screenshot(arena_name("attack_") + view_word());
    }
    popup_screenshot(tick, digit);
    free_camera_screenshots();
}

void report_battle_end() {
    if (g_battle.result_ticks > 0)
        std::printf("[vsview] the battle's result phases (0x81-0x83) lasted %d ticks\n",
                    static_cast<int>(g_battle.result_ticks));
    // The 3D counters are printed for turned battles only; the culling line below also covers a
    // plain battle whose free camera was moved.
    if (g_battle.turned)
        std::printf("[vsview] battle over: %llu model-view loads under the 3D camera, %llu turned, %llu billboards "
                    "moved, %llu screen-space left as they are; left and right swapped on %u ticks' pad reads\n",
                    static_cast<unsigned long long>(g_battle.loads),
                    static_cast<unsigned long long>(g_battle.turned_loads),
                    static_cast<unsigned long long>(g_battle.billboards),
                    static_cast<unsigned long long>(g_battle.screen_space), g_battle.swapped_ticks);
    if (g_battle.culling_ticks > 0)
        std::printf("[vsview] culling: on %u ticks drawn turned or moved, %u model-slot ticks culled by the game's "
                    "view though inside the drawn one, %u drawn though outside it\n",
                    g_battle.culling_ticks, g_battle.culled_inside, g_battle.drawn_outside);
}

}  // namespace

void versus_view_register_settings() {
    for (const auto& desc : kVersusViewSettings) settings_register(&desc);
}

int vsview_is_screen_space(const VsMtx m) {
    static const float kScreen[3][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    // A byte comparison, so a -0.0 where the table has 0 counts as a different matrix.
    return std::memcmp(m, kScreen, sizeof kScreen) == 0 ? 1 : 0;
}

int vsview_swap_phase(int phase) {
    // Phases outside this list keep left and right as pressed, even with a turned view.
    for (int p : {4, 5, 8, 0x13, 0x14, 0x15, 0x16})
        if (p == phase) return 1;
    return 0;
}

int vsview_swap_pad(PadStatus* pad) {
    const uint16_t lr = pad->buttons & (kPadLeft | kPadRight);
    // Taken before the pad is changed: 1 when there was a direction to swap, which the caller adds
    // to its tick count.
    const int counted = pad->stick_x != 0 || lr != 0 ? 1 : 0;
    // Each bit is set from the other one, so both held together stay both held.
    pad->buttons = static_cast<uint16_t>((pad->buttons & ~(kPadLeft | kPadRight)) | ((lr & kPadLeft) ? kPadRight : 0) |
                                         ((lr & kPadRight) ? kPadLeft : 0));
    // The negative of -128 does not fit into int8_t, so that end maps to 127.
    pad->stick_x = pad->stick_x == kStickMin ? kStickMax : static_cast<int8_t>(-pad->stick_x);
    return counted;
}

void vsview_half_turn(const VsMtx v, VsMtx out) {
    // The second column of V is the world's y axis seen from the camera, which is the axis to turn
    // around.
    float u[3] = {v[0][1], v[1][1], v[2][1]};
    const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // A view without a usable y axis falls back to the camera's own up, avoiding a division by
    // zero.
    if (length == 0.0f) {
        u[0] = 0, u[1] = 1, u[2] = 0;
    } else {
        for (float& x : u) x /= length;
    }
    const float p[3] = {v[0][3], v[1][3], v[2][3]};
    for (int r = 0; r < 3; ++r) {
        float rp = 0;
        for (int c = 0; c < 3; ++c) {
            // Half a turn around the unit axis u is 2uu^T - I; for u = (0, 1, 0) that is the
            // diagonal -1, 1, -1, which flips x and z.
            out[r][c] = 2 * u[r] * u[c] - (r == c ? 1.0f : 0.0f);
            rp += out[r][c] * p[c];
        }
        // p - Rp keeps the world's origin in place on screen. With u = (0, 1, 0) and p = (0, 0,
        // -10) the shift is (0, 0, -20): a point at z = -8, 2 in front of the origin, lands at
        // -12, 2 behind it.
        out[r][3] = p[r] - rp;
    }
}

void vsview_concat(const VsMtx a, const VsMtx b, VsMtx out) {
    // Built aside, so out may be the same matrix as a or b.
    float t[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            t[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            // The missing fourth row counts as 0 0 0 1, so a's shift enters the last column only.
            if (c == 3) t[r][c] += a[r][3];
        }
    }
    std::memcpy(out, t, sizeof t);
}

void vsview_frame() {
    read_test_switch();
    const bool in_battle = versus_active() && game_current_scene() == kSceneBattle;
    // Called outside battles as well, and before vscam_moved is asked below, so the free camera's
    // state belongs to this frame.
    vscam_frame(in_battle ? 1 : 0);
    if (!in_battle) {
        // The report reads the counters, so it has to come before they are cleared.
        if (g_battle.in_battle) report_battle_end();
        g_battle = Battle{};
        g_tick = Tick{};
        g_cache.valid = false;
        return;
    }
    const BattleState& b = battle_state();
    if (!g_battle.in_battle) {
        g_battle.in_battle = true;
        g_battle.arena = b.arena;
        // Settled on the battle's first tick: a change of versus.mirror during a battle takes
        // effect in the next one. versus.bottom_side is read anew on each tick.
        g_battle.turned = g_test != ViewTest::Off || (online_guest() && settings_get_int("versus.mirror") != 0);
        if (g_battle.turned)
            std::printf("[vsview] arena %d: the guest's view is turned (%s)\n", g_battle.arena,
                        g_test == ViewTest::Alternate ? "every other 10 ticks"
                        : g_test == ViewTest::Mirror  ? "forced by the test"
                                                      : "versus.mirror");
    }
    ++g_battle.ticks;
    if (b.phase >= kPhaseResultsFirst && b.phase <= kPhaseResultsLast) ++g_battle.result_ticks;
    if (g_test == ViewTest::Alternate) {
        // Ticks 1 to 9 are plain, 10 to 19 turned, 20 to 29 plain again.
        g_tick.turned = (g_battle.ticks / kAlternateTicks) % 2 == 1;
        g_tick.swap = false;
    } else {
        g_tick.turned = g_battle.turned;
        // The forced test views leave the pad alone; only a real guest's turn swaps left and
        // right.
        g_tick.swap = g_tick.turned && g_test == ViewTest::Off && vsview_swap_phase(b.phase);
    }
    g_tick.active = g_tick.turned || vscam_moved();
    g_tick.bottom = online_guest() && settings_get_int("versus.bottom_side") != 0;
    if (g_tick.active) culling_check();
    battle_screenshots(b.phase);
}

void vsview_test_screenshot(const char* name) {
    read_test_switch();
    screenshot(name);
}

int vsview_pos_mtx_hook(const VsMtx m, VsMtx out, int slot) {
    const float (*w)[4] = view_turn();
    // On 0 out is not written and m stands; on 1 out holds the matrix for the drawn view.
    if (w == nullptr) return 0;
    ++g_battle.loads;
    const int mark = slot >= 0 && slot < kMarkedSlots ? slot / kSlotsPerMark : -1;
    if (vsview_is_screen_space(m)) {
        ++g_battle.screen_space;
        if (mark >= 0) g_battle.marks[mark] = true;
        return 0;
    }
    if (is_billboard(m)) {
        std::memcpy(out, m, sizeof(float) * 12);
        // Only the position goes through W. The rotation stays, so the picture still faces the
        // viewer instead of being turned away.
        for (int r = 0; r < 3; ++r) out[r][3] = w[r][0] * m[0][3] + w[r][1] * m[1][3] + w[r][2] * m[2][3] + w[r][3];
        ++g_battle.billboards;
        if (mark >= 0) g_battle.marks[mark] = true;
        return 1;
    }
    vsview_concat(w, m, out);
    ++g_battle.turned_loads;
    // Must be cleared, or a model loaded into a slot last used by a billboard would keep unturned
    // normals.
    if (mark >= 0) g_battle.marks[mark] = false;
    return 1;
}

int vsview_nrm_mtx_hook(const VsMtx m, VsMtx out, int slot) {
    const float (*w)[4] = view_turn();
    // Relies on the position matrix of the same slot having gone through vsview_pos_mtx_hook
    // first, since that call sets or clears the mark.
    if (w == nullptr || slot < 0 || slot >= kMarkedSlots || g_battle.marks[slot / kSlotsPerMark]) return 0;
    float t[3][4];
    for (int r = 0; r < 3; ++r) {
        // Normals are directions, so only W's rotation is applied; the fourth column is passed on
        // unchanged.
        for (int c = 0; c < 3; ++c) t[r][c] = w[r][0] * m[0][c] + w[r][1] * m[1][c] + w[r][2] * m[2][c];
        t[r][3] = m[r][3];
    }
    std::memcpy(out, t, sizeof t);
    return 1;
}

int vsview_transform_point(float* x, float* y, float* z) {
    const float (*w)[4] = view_turn();
    if (w == nullptr) return 0;
    // Copied first, because *x is overwritten before the other two lines need it.
    const float p[3] = {*x, *y, *z};
    *x = w[0][0] * p[0] + w[0][1] * p[1] + w[0][2] * p[2] + w[0][3];
    *y = w[1][0] * p[0] + w[1][1] * p[1] + w[1][2] * p[2] + w[1][3];
    *z = w[2][0] * p[0] + w[2][1] * p[1] + w[2][2] * p[2] + w[2][3];
    return 1;
}

int vsview_transform_dir(float* x, float* y, float* z) {
    const float (*w)[4] = view_turn();
    if (w == nullptr) return 0;
    // As for a point, but without the last column: a direction has no position to shift.
    const float d[3] = {*x, *y, *z};
    *x = w[0][0] * d[0] + w[0][1] * d[1] + w[0][2] * d[2];
    *y = w[1][0] * d[0] + w[1][1] * d[1] + w[1][2] * d[2];
    *z = w[2][0] * d[0] + w[2][1] * d[1] + w[2][2] * d[2];
    return 1;
}

const float (*vsview_model_view(const float (*m)[4]))[4] {
    // One shared buffer: the result holds until the next call that turns a matrix, and callers
    // must not free it.
    static VsMtx cull;
    if (!g_tick.active || m == nullptr) return m;
    SBL_CObj* camera = effect_camera_get(0);
    // Compares addresses, not contents, so only the main camera's own matrix is replaced; a copy
    // with equal values comes back untouched.
    if (camera == nullptr || m != camera->view_mtx) return m;
    vsview_concat(turn_for(camera->view_mtx), m, cull);
    return cull;
}

// The battle hands its main camera's view here from any pass: its markers and
// pop-ups are placed in the HUD pass, under the HUD camera, over the monsters the
// 3D pass drew turned. So the turn is made for the matrix given, not for the
// camera that is current.
float (*vsview_drawn_matrix(float (*m)[4]))[4] {
    if (!g_tick.active || m == nullptr) return m;
    // Writes to the shared g_drawn, so a second call overwrites the first result.
    vsview_concat(turn_for(m), m, g_drawn);
    return g_drawn;
}

int versus_free_camera_inv_view(float out[3][4]) {
    const float (*w)[4] = view_turn();
    if (w == nullptr) return 0;
    VsMtx w_inverse;
    // Answers 0 without writing out when W has no inverse. Camera 0 can be used below without a
    // check, because view_turn has already found it.
    if (!MtxInvert34(w, w_inverse)) return 0;
    // The drawn view is W x V, so its inverse is V^-1 x W^-1.
    MtxConcat34(SBL_CObjGetInvViewingMtxPtr(effect_camera_get(0)), w_inverse, out);
    return 1;
}

void vsview_pad_filter(PadStatus* pad) {
    // The free camera comes first, so it works on the pad as it was really held, before left and
    // right are exchanged.
    vscam_pad_filter(pad);
    // A pad that reports an error is not swapped, and does not count as a swapped tick.
    if (!g_tick.swap || pad->error != 0) return;
    g_battle.swapped_ticks += static_cast<uint32_t>(vsview_swap_pad(pad));
}

int vsview_turned() { return g_tick.turned ? 1 : 0; }
int vsview_bottom_side() { return g_tick.bottom ? 1 : 0; }
int vsview_active() { return g_tick.active ? 1 : 0; }
