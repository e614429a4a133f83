// The click decision of each tick: the hit test's answer for the current screen,
// held presses while the screen moves or the map pointer is being placed, and the
// buttons a press stands for, latched until the next press. Main thread only.
#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/game/title/title_state.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/input/mouse_play.h"

namespace {

constexpr int32_t kMapHoldTicks = 2;
// Limits one stretch of holding, tail included. If the screen stays busy, the next tick resets the
// counters and lets a waiting press through before holding can start again.
constexpr int32_t kBusyHoldTicks = 30;
constexpr int32_t kBusyTailTicks = 2;
constexpr uint8_t kTitlePushStartState = 4;
constexpr uint8_t kTitlePromptFlags = kTitleMovieTimed | kTitleMovieShown;

// What has to survive between ticks: the hold counters, the press counts already handled, and the
// meaning of the last press on each side. A pending flag marks a press whose meaning is still
// being read anew.
struct ClickState {
    int32_t map_hold = 0;
    int32_t busy_count = 0, busy_tail = 0;
    int32_t last_left = 0, last_right = 0;
    int32_t left_buttons = 0;
    int32_t left_nothing = 0;
    bool left_pending = false;
    int32_t right_buttons = 0;
    bool right_pending = false;
};

ClickState g_click;

bool map_free_cursor_or_debug() {
    if (game_current_scene() != kSceneMap || game_is_paused()) return false;
    return mouse_map_cursor_active() || map_get_state().mode == kMapModeDebug;
}

}  // namespace

void mouse_frame(int32_t n) {
    // Must come before the hit test, which searches the rows and markers this call moves into the
    // last frame's lists.
    mouse_hit_begin_frame(static_cast<uint32_t>(n));
    MousePointer p{};
    mouse_get_pointer(&p);
    MouseHitResult r{};
    mouse_hit_test(&p, &r);
    int32_t hold = 0;
    // Delays a press for at most two ticks in a row while the map pointer moves; on the third tick
    // the counter resets and the press is decided.
    if (p.on && p.inside && p.moved && mouse_map_cursor_active() && g_click.map_hold < kMapHoldTicks) {
        hold = 1;
        ++g_click.map_hold;
    } else {
        g_click.map_hold = 0;
    }
    if (r.busy && g_click.busy_count < kBusyHoldTicks) {
        hold = 1;
        ++g_click.busy_count;
        g_click.busy_tail = kBusyTailTicks;
    } else if (g_click.busy_count < kBusyHoldTicks && g_click.busy_tail > 0) {
        hold = 1;
        ++g_click.busy_count;
        --g_click.busy_tail;
    } else {
        g_click.busy_count = g_click.busy_tail = 0;
    }
    // A held press is read again on each tick, so the item under the pointer when the hold ends
    // decides its buttons, not the one at the moment of the press.
    if (p.left_presses != g_click.last_left || g_click.left_pending) {
        g_click.last_left = p.left_presses;
        g_click.left_buttons = r.buttons;
        // On a screen without a known layout this stays 0 and the press counts as A, as it does on
        // an item that has no buttons of its own.
        g_click.left_nothing = r.known && r.no_item && !r.buttons ? 1 : 0;
        g_click.left_pending = hold != 0;
        // Traced once the press is decided (a held press is traced on the tick it lands).
        if (!g_click.left_pending && trace_level(kTraceMouse) != 0) {
            std::printf("[mouse] frame %d: a click on %s (screen %.0f, %.0f) ", n,
                        r.known ? "a screen with a layout" : "a screen without one", p.game_x + 320.0f,
                        240.0f - p.game_y);
            if (r.buttons) std::printf("presses the buttons %04X\n", r.buttons);
            else std::printf("%s\n", g_click.left_nothing ? "is on no item: it presses nothing" : "is A");
        }
    }
    if (p.right_presses != g_click.last_right || g_click.right_pending) {
        g_click.last_right = p.right_presses;
        g_click.right_buttons = r.right_buttons;
        g_click.right_pending = hold != 0;
    }
    MousePadContext ctx{};
    ctx.hold = hold;
    ctx.wheel_zoom = map_free_cursor_or_debug() ? 1 : 0;
    const int32_t scene = game_current_scene();
    const TeamState& team = team_state();
    const bool preview = (scene == kSceneTeam || scene == kSceneChallenge) && team.mode >= kTeamFormation &&
                         team.mode <= kTeamCardList && team.readiness >= kTeamReady;
    // The condition groups as (wheel_zoom || preview), so either one turns dragging into rotation.
    ctx.drag_rotate = ctx.wheel_zoom || preview ? 1 : 0;
    if (scene == kSceneTitle) {
        const TitleState& t = title_state();
        ctx.left_adds_start = t.state < kTitlePushStartState || (t.flags & kTitlePromptFlags) ? 1 : 0;
    }
    ctx.left_buttons = g_click.left_buttons;
    ctx.left_nothing = g_click.left_nothing;
    ctx.right_buttons = g_click.right_buttons;
    if (scene == kSceneBattle) {
        const uint8_t phase = battle_state().phase;
        if (phase == kPhaseCommand || phase == kPhaseCards) ctx.wheel_stick = ctx.pan_x = ctx.pan_y = 1;
        else if (phase >= kPhaseTargetOwn && phase <= kPhaseTargetOtherPick) ctx.pan_x = 1;
    }
    mouse_update_pad(n, &ctx);
}

// Gives the next pointer movement its full two ticks of hold again.
void mouse_frame_reset_map_hold() { g_click.map_hold = 0; }

// Before the scene update: the title's menus follow a moving pointer.
void mouse_scene_update(int32_t n) { mouse_title_hover(static_cast<uint32_t>(n)); }
