/*
 * Carries out the commands shared by both interpreters, each called again every frame until it is
 * finished. A command that takes time starts its work while the waiting flag is clear, sets the
 * flag, and on later calls only checks whether the work has ended. It then clears the flag and
 * either moves pc itself or tells the caller to. Commands that finish at once leave the flag alone
 * and do not yield, so the next command can run in the same frame.
 */
#include "port/core/src/game/mission/script_ops.h"

#include <algorithm>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr uint32_t kFadeShown = 1u << 0;
constexpr uint32_t kFadeOut = 1u << 14;
constexpr uint32_t kFadeIn = 1u << 15;
constexpr int32_t kDvdCategoryLoads = 3;
constexpr int32_t kEventIdStory = 10000;
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr int32_t kTalkStylePlain = 1, kTalkStyleFramed = 5;
constexpr uint16_t kMonsterNone = 0xFFFF;
constexpr int32_t kMarshalSlotNone = 8;
constexpr int32_t kTeamNone = 10;
constexpr uint8_t kGiveMonster = 0, kGiveCard = 1;
constexpr int32_t kAssetMonsterPicture = 1, kAssetMarshalPicture = 5;

void talk(ScriptCtx& c) {
    const HubCmd& cmd = *c.cmd;
    const uint16_t msg = cmd.arg.w[0];
    if (!script_waiting()) {
        evt_talk(cmd.arg.b[2], int16_t(msg), cmd.arg.b[3] == 1 ? kTalkStylePlain : kTalkStyleFramed, cmd.arg.w[2], 1);
        script_set_waiting(true);
    }
    // With no message id the command waits until no talk window is busy; with one it waits for the
    // pending talk. The test also runs in the frame that opened the talk, so one that is not
    // pending lets the script go straight on.
    const bool busy = msg == kNoMessage ? evt_windows_busy(-1) != 0 : evt_talk_pending() != 0;
    if (busy) {
        script_yield();
        return;
    }
    script_set_waiting(false);
    ++c.pc;
}

void wait_frames(ScriptCtx& c) {
    const uint16_t n = c.cmd->arg.w[0];
    // A count of 0 waits for loading instead: pc moves once no request of the load category is
    // found. The waiting flag is not used on this path.
    if (n == 0) {
        if (dvd_request_find(kDvdCategoryLoads, 1) == nullptr) ++c.pc;
        script_yield();
        return;
    }
    if (!script_waiting()) {
        script_set_waiting(true);
        c.wait = n;
    }
    // The frame that finds the count at 0 also yields: with n = 2, two frames count down, the
    // third moves pc and the next command runs in the fourth.
    if (c.wait > 0) {
        --c.wait;
    } else {
        script_set_waiting(false);
        ++c.pc;
    }
    script_yield();
}

// Byte 2 of the command chooses a marshal (0) or a monster. Offsets here count from the command's
// first byte, as newmon_script_operand expects.
void take_away(ScriptCtx& c) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(c.cmd);
    if (b[2] == 0) {
        marshal_set_slot(0, b[3], kMarshalSlotNone);
        marshal_set_owned(0, b[3], 0);
    } else {
        const int32_t id = newmon_script_operand(b, 3, b[3]);
        // The monster is cleared from every team's formation as well as from its own record, so no
        // formation still names it once it is no longer owned.
        for (int32_t t = 0; t < kTeams; ++t) {
            Formation* f = formation_get(0, t);
            for (uint16_t& mon : f->monster)
                if (mon == id) mon = kMonsterNone;
        }
        monster_set_team(0, id, kTeamNone);
        monster_set_owned(0, id, 0);
    }
    ++c.pc;
}

}  // namespace

// A refused call leaves pc on this command and yields, so the script stays here.
void script_take(ScriptCtx& c, uint32_t target) {
    if (script_branch_none(target)) ++c.pc;
    else map_script_call(int32_t(target));
}

// c.cmd must be set, and for command 28 the variable index must already be below 16, since it is
// used directly.
bool script_run_common_op(int32_t op, ScriptCtx& c) {
    const HubCmd& cmd = *c.cmd;
    switch (op) {
        case 22: talk(c); return true;
        case 25: wait_frames(c); return true;
        case 28: c.vars[cmd.arg.b[0]] = cmd.arg.b[1]; ++c.pc; return true;
        case 36: take_away(c); return true;
        case 43:
            if (cmd.arg.b[2] != 0) asset_host_load(kAssetMonsterPicture, cmd.arg.w[0], monster_card_number(cmd.arg.w[0]));
            else asset_host_load(kAssetMarshalPicture, cmd.arg.w[0], cmd.arg.w[0]);
            ++c.pc;
            return true;
        case 64: snd_play(cmd.arg.w[0]); ++c.pc; return true;
        default: return false;
    }
}

// The first call only sets up the overlay and yields; later calls compare its fourth colour value
// with the end, 128 for direction 0 and 0 for any other. A fade over 32 frames gets a step of 128
// / 32 = 4.
void script_op_fade(ScriptCtx& c, HudFade& overlay, uint8_t level) {
    const uint8_t dir = c.cmd->arg.b[0];
    const uint8_t frames = c.cmd->arg.b[1];
    if (!script_waiting()) {
        std::fill(overlay.color, overlay.color + 3, level);
        overlay.step = frames != 0 ? uint8_t(kOverlayFull / frames) : 0;
        // The fade bits are set over the overlay's own: the HUD steps only an overlay
        // that shows, so a fade out that hid it would never arrive.
        const uint32_t fade = dir != 0 ? kFadeOut : kFadeIn | kFadeShown;
        overlay.flags = int32_t((uint32_t(overlay.flags) & ~(kFadeOut | kFadeIn)) | fade);
        // Without frames the overlay would never move: it stands at its end at once.
        if (frames == 0) overlay.color[3] = dir != 0 ? 0 : kOverlayFull;
        script_set_waiting(true);
        script_yield();
        return;
    }
    const bool done = dir == 0 ? overlay.color[3] == kOverlayFull : overlay.color[3] == 0;
    if (done) {
        script_set_waiting(false);
        ++c.pc;
    }
    // Yields even when the fade is done, so the next command starts a frame later.
    script_yield();
}

bool script_op_event(ScriptCtx& c) {
    if (!script_waiting()) {
        // The two words form one event id: 2 and 15 give 20015.
        evt_start_by_id(uint32_t(c.cmd->arg.w[0]) * kEventIdStory + c.cmd->arg.w[1]);
        script_set_waiting(true);
    }
    if (evt_is_running()) {
        script_yield();
        return false;
    }
    script_set_waiting(false);
    return true;
}

// Any kind other than a monster or a card gives a start unit. The monster's roster entry is filled
// from its definition before it is marked as owned.
bool script_op_give(ScriptCtx& c) {
    const HubCmd& cmd = *c.cmd;
    const uint16_t id = cmd.arg.w[0];
    const uint8_t kind = cmd.arg.b[2];
    if (kind == kGiveCard) {
        skill_card_add(id);
        return false;
    }
    if (kind != kGiveMonster) {
        start_unit_give(id);
        return false;
    }
    roster_init_from_def(cmd.arg.b[3], monster_def_get(id), monster_roster_get(0, id));
    monster_set_owned(0, id, 1);
    return cmd.arg.b[4] != 0;
}
