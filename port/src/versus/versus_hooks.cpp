// The battle's versus hooks: what a versus battle asks the driver at fixed points
// of its frame (pads, the end of a battle, hidden menus, the turn time, a side
// handed to the computer, the result screens). Main thread only.
#include <cstdio>
#include <initializer_list>

#include "game/sbl/lobj.h"
#include "game/sbl/pobj.h"
#include "platform/gx/post_tex_mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_online.h"
#include "port/src/versus/versus_view.h"

namespace {

constexpr int32_t kPadMaskFirst = 1;
constexpr int32_t kPadMaskFirstTwo = 3;
constexpr int32_t kFramesPerSecond = 30;
constexpr int kMenuBackLogLines = 23;
constexpr uint8_t kPhaseCommandMenu = 5;
// Each side owns three bits of the acting mask, eight positions apart: 0x007 is side 0 and 0x700
// is side 1.
constexpr uint32_t kSideMaskBits = 0x7;
constexpr int kSideMaskShift = 8;

bool in_set(int phase, std::initializer_list<int> set) {
    for (int p : set)
        if (p == phase) return true;
    return false;
}

// Decimal 13 and hexadecimal 0x13 (19) are two different phases, and both belong to this set.
bool hide_phase(int p) { return in_set(p, {5, 6, 7, 8, 9, 13, 0x13, 0x14, 0x15, 0x16, 0x7D, 0x7E}); }
bool menu_back_phase(int p) { return in_set(p, {8, 0x13, 0x14, 0x15, 0x16, 0x7D, 0x7E}); }
// Phase 0x7D counts in the two sets above but not here, so entering it resets the turn clock in
// versus_track_turn_time.
bool command_menu_open_phase(int p) { return in_set(p, {5, 6, 7, 8, 0x13, 0x14, 0x15, 0x16, 0x7E}); }
// Phases a forfeit must not cut short.
bool unbroken_phase(int p) { return p >= 16 && p <= 18; }

bool valid_side(int32_t side) { return side == 0 || side == 1; }

// Indexes the player array without a check, so a caller must have established that side is 0 or 1.
bool computer(int side) {
    return versus_driver().session.player[side].controller == static_cast<uint8_t>(VersusController::Computer);
}

// Only a guest that plays neither locally nor in lockstep swaps the pads: there side 0 reads pad 1
// and side 1 reads pad 0. A side other than 0 counts as side 1. While the driver state is None,
// both sides get pad 0.
int32_t pad_of_side(int32_t side) {
    const VersusDriver& d = versus_driver();
    if (d.state == VersusState::None) return 0;
    const bool straight = d.local || !d.guest || versus_online().lockstep_active();
    const int32_t pad = side == 0 ? 0 : 1;
    return straight ? pad : pad ^ 1;
}

int32_t pads_mask() { return versus_driver().state != VersusState::None ? kPadMaskFirstTwo : kPadMaskFirst; }

// A forfeit or a called-off battle is looked at first and ends the battle once the phase is
// outside 16 to 18; while it waits, the stalemate cap is not tested. The cap has to be exceeded,
// not just reached: with 30, queue round 30 plays on and 31 ends the battle. A cap of 0 turns the
// test off.
int32_t end_now() {
    VersusDriver& d = versus_driver();
    if (!versus_in_round()) return 0;
    if (d.forfeit != 0 || d.called_off) return unbroken_phase(battle_state().phase) ? 0 : 1;
    const int cap = d.session.rules.stalemate_cap;
    if (cap == 0 || battle_state().queue_rounds <= cap) return 0;
    // The answer stays 1 on later calls; here the flag keeps the line from being printed on each
    // of them.
    if (!d.stalemate) {
        std::printf("[versus] round %d: the stalemate cap (%d queue rounds) ends the battle\n", d.round, cap);
        d.stalemate = true;
    }
    return 1;
}

int32_t hide_menu(int32_t side) {
    const VersusDriver& d = versus_driver();
    if (!versus_in_round() || !valid_side(side) || !d.session.player[side].hide_menu) return 0;
    const BattleState& b = battle_state();
    // The window alphas are tested besides the phase, so a menu window that is still visible stays
    // hidden after the phase has moved on.
    return hide_phase(b.phase) || b.window_alpha[kWindowMenu] != 0 || b.window_alpha[kWindowSubA] != 0 ? 1 : 0;
}

// Reads the clock that versus_track_turn_time keeps and never advances it. The side must be among
// the acting bits, so the other side's turn cannot time it out. With 60 seconds the answer turns
// to 1 at 1800 acting frames. The valid_side test has to precede both the controller lookup and
// the shift by side.
int32_t turn_time(int32_t side) {
    VersusDriver& d = versus_driver();
    const int seconds = d.session.rules.turn_time;
    if (!versus_in_round() || !valid_side(side) || seconds == 0 || computer(side)) return 0;
    if ((d.acting_mask & (kSideMaskBits << (kSideMaskShift * side))) == 0) return 0;
    if (d.acting_frames < seconds * kFramesPerSecond) return 0;
    if (!d.time_up_logged) {
        std::printf("[versus] round %d: side %d's turn time (%d s) is up: the monster waits\n", d.round, side,
                    seconds);
        d.time_up_logged = true;
    }
    return 1;
}

// A forfeit is stored as side + 1, which leaves 0 for none, so forfeit 2 hands over side 1; a
// called-off battle hands over both sides. The phase comes from the caller here, not from the
// battle state.
int32_t menu_back(int32_t side, int32_t phase) {
    VersusDriver& d = versus_driver();
    if (!versus_in_round() || !valid_side(side) || (d.forfeit != side + 1 && !d.called_off)) return 0;
    const int32_t answer = menu_back_phase(phase) ? 1 : 0;
    d.back_answers += answer;
    // Logs only when the phase differs from the last one logged, since the same phase can be asked
    // about many times. The answer does not depend on this.
    if (phase != d.back_phase && d.back_lines <= kMenuBackLogLines) {
        const char* note = answer ? ": the frame reads as B"
                           : phase == kPhaseCommandMenu ? ": the command menu, the computer takes the turn"
                                                        : "";
        std::printf("[versus] round %d: side %d (handed to the computer) in phase %02X%s\n", d.round, side, phase,
                    note);
        d.back_phase = phase;
        ++d.back_lines;
    }
    return answer;
}

int32_t skip_results() { return versus_in_round() && versus_online().session_active() ? 1 : 0; }

int32_t bottom_side() { return vsview_bottom_side(); }

// While the view is inactive this answers 0 and leaves out unwritten, so out holds nothing usable
// after that answer.
int pos_mtx(const float (*m)[4], uint32_t id, float (*out)[4]) {
    return vsview_active() ? vsview_pos_mtx_hook(m, out, static_cast<int>(id)) : 0;
}

// The base library's shapes, shadows and lights ask only while the drawn view differs.
int shape_pos_mtx(const Mtx m, Mtx out, uint32_t id) {
    return vsview_active() ? vsview_pos_mtx_hook(m, out, static_cast<int>(id)) : 0;
}

int shape_nrm_mtx(const Mtx m, Mtx out, uint32_t id) {
    return vsview_active() ? vsview_nrm_mtx_hook(m, out, static_cast<int>(id)) : 0;
}

int light_point(float* x, float* y, float* z) { return vsview_active() ? vsview_transform_point(x, y, z) : 0; }
int light_dir(float* x, float* y, float* z) { return vsview_active() ? vsview_transform_dir(x, y, z) : 0; }

}  // namespace

// Installs or removes the whole set together: each hook is set to its function or to null, so
// calling it again with the same value changes nothing. A hook added here needs its null branch
// too, or it would outlive the others.
void versus_install_hooks(int on) {
    BattleState& b = battle_state();
    b.battle_pad_port_hook = on ? pad_of_side : nullptr;
    b.battle_pad_mask_hook = on ? pads_mask : nullptr;
    b.battle_stalemate_hook = on ? end_now : nullptr;
    b.battle_marker_hide_hook = on ? hide_menu : nullptr;
    b.battle_turn_time_hook = on ? turn_time : nullptr;
    b.menu_back_hook = on ? menu_back : nullptr;
    b.battle_skip_results_hook = on ? skip_results : nullptr;
    b.battle_mirror_hook = on ? bottom_side : nullptr;
    b.battle_view_matrix_hook = on ? vsview_drawn_matrix : nullptr;
    gxstate_set_pos_mtx_hook(on ? pos_mtx : nullptr);
    // The game culls by the view that is drawn, so a model in the turned picture is not left out.
    model_set_drawn_view_hook(on ? vsview_model_view : nullptr);
    SBL_PObjSetViewHooks(on ? shape_pos_mtx : nullptr, on ? shape_nrm_mtx : nullptr);
    SBL_LObjSetViewHooks(on ? light_point : nullptr, on ? light_dir : nullptr);
    platform::gx::set_free_camera_inverse_view(on ? versus_free_camera_inv_view : nullptr);
}

// Meant to run once per frame, because each call with an unchanged acting mask counts as one
// frame. Leaving the battle scene or the command menu phases clears the clock and its log flags.
void versus_track_turn_time() {
    VersusDriver& d = versus_driver();
    const BattleState& b = battle_state();
    if (game_current_scene() != kSceneBattle || !command_menu_open_phase(b.phase)) {
        d.acting_mask = 0;
        d.acting_frames = 0;
        d.acting_logged = d.time_up_logged = false;
        return;
    }
    if (b.acting == d.acting_mask) {
        ++d.acting_frames;
        return;
    }
    // A new mask is taken up only in the command menu phase itself. Later phases with the same
    // mask continue the count through the branch above, so opening a submenu wins no extra time. A
    // mask first seen in another phase is held as 0, which turn_time treats as nobody acting.
    d.acting_mask = b.phase == kPhaseCommandMenu ? b.acting : 0;
    d.acting_frames = 0;
    d.acting_logged = d.time_up_logged = false;
    const int side = (d.acting_mask & (kSideMaskBits << kSideMaskShift)) != 0 ? 1 : 0;
    if (d.acting_mask != 0 && d.session.rules.turn_time != 0 && !computer(side)) {
        std::printf("[versus] frame %d: the command menu is open for acting mask %X: the turn time runs\n", d.pass,
                    d.acting_mask);
        d.acting_logged = true;
    }
}
