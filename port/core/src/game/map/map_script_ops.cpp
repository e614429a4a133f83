// The map interpreter's opcodes. Each handler ends by advancing (pc + 1, the
// next step runs in the same frame), yielding (save flag 0x400) or jumping.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_script_ops.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/mission/script_ops.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// A day is 24 hours of 1800 ticks and an hour is 60 minutes of 30 ticks, so day, hour and minute
// differences can be added up into one signed count of ticks.
constexpr int32_t kTicksPerDay = 43200;
constexpr int32_t kTicksPerHour = 1800;
constexpr int32_t kTicksPerMinute = 30;
constexpr int32_t kPopupHoldFrames = 9;
constexpr int32_t kTowerReloadRange = 3600;
// The battle timer must equal this value exactly. At any other count an engagement command yields
// and is tried again on the next frame.
constexpr int32_t kEngageOutcomeFrame = 100;
// While the map is in engagement mode, opcodes 30 and 31 go through with the timer at 89 or below
// and yield from 90 up.
constexpr uint32_t kEngageReturnGuard = 89;
constexpr uint8_t kDayAny = 15;
constexpr int32_t kDvdCategoryLoads = 3;
constexpr int32_t kDvdCategoryModels = 0;
constexpr uint16_t kSoundMissionWon = 0x1037;
constexpr uint8_t kCardNone = 255;
constexpr uint16_t kMonsterNone = 0xFFFF;


// For commands whose operands are only the two targets: the first word is taken when the condition
// holds, the second when it does not. Tests with operands of their own call script_take with later
// words.
void branch(ScriptCtx& c, bool cond) { script_take(c, cond ? c.cmd->arg.w[0] : c.cmd->arg.w[1]); }

// Counts bytes from the start of the record, while arg.b counts from the start of the operands, so
// the two indexes are not interchangeable.
const uint8_t* bytes_of(const HubCmd* cmd) { return reinterpret_cast<const uint8_t*>(cmd); }

// Returns -1 when the slot has no formation. The scripts name a marshal by a byte, so -1 can never
// match one by accident.
int32_t marshal_of(int32_t side, int32_t slot) {
    const Formation* f = map_unit_formation(side, slot);
    return f != nullptr ? f->marshal : -1;
}

// Takes a percentage of each monster's full hp, not of what it has left, and never leaves it below
// 1. At 50 percent a monster with 200 hp loses 100: from 130 it drops to 30, from 80 it stops at
// 1.
void damage_unit(int32_t side, int32_t slot, uint8_t percent) {
    BattleUnit* u = unit_get(side, slot);
    if (u == nullptr) return;
    for (BattleUnitMonster& mon : u->monster) {
        if (mon.id == kMonsterNone) continue;
        const int32_t damage = int32_t(float(percent) / 100.0f * float(mon.stats.hp));
        mon.stats.hp_now = damage < mon.stats.hp_now ? uint16_t(mon.stats.hp_now - damage) : uint16_t(1);
    }
}

void camera_move(ScriptCtx& c, MapState& m, const Vec& to, uint8_t frames) {
    // The command runs again every frame with pc unmoved, and the waiting flag tells the first
    // run, which sets the move up, from the later ones, which step it.
    if (!script_waiting()) {
        script_set_waiting(true);
        m.camera_frames = frames;
        m.flags |= kMapScriptCamera;
        // The script takes the camera over: the pointer's follow flag and the focus index are
        // dropped, so neither is still set when the move ends.
        m.pointer_flags &= ~kPointerFollow;
        m.focus_index = 0;
    } else {
        hud_vec3_step(&m.camera_focus, &to, &m.camera_frames);
    }
    // This also catches a move of 0 frames, which ends in its first run with the focus unmoved.
    // The yield below comes in either case, so the next command waits for the next frame.
    if (m.camera_frames <= 0) {
        script_set_waiting(false);
        m.flags &= ~kMapScriptCamera;
        ++c.pc;
    }
    script_yield();
}

// The popup's hold: a few frames, then A may close it (the mode handler moves pc on).
void popup_hold(ScriptCtx& c) {
    // With a wait of 9, nine calls count it down to 0, and the tenth sets the closable flag.
    if (c.wait > 0) {
        --c.wait;
    } else {
        script_set_waiting(false);
        save_set_flags(save_get_flags() | kSavePopupClosable);
    }
    script_yield();
}

// Leaves pc on the command that opened the popup, so that command runs again and must go to
// popup_hold once the popup shows, instead of opening it anew.
void popup_open(ScriptCtx& c, MapState& m, uint8_t kind) {
    m.popup_flags |= kHudOpening;
    m.popup_kind = kind;
    script_set_waiting(true);
    c.wait = kPopupHoldFrames;
    script_yield();
}

bool popup_showing(const MapState& m) { return (m.popup_flags & kHudShown) != 0; }

// Engagement commands: in mode 9 they wait for the battle's outcome and branch on it.
bool engagement_outcome(ScriptCtx& c, MapState& m, uint16_t then_target, uint16_t else_target) {
    // False tells the caller that no engagement runs and that it should try to begin one. True
    // means this frame's work is done, by a yield or by a branch.
    if (m.mode != kMapModeEngage) return false;
    if (m.battle_timer != uint32_t(kEngageOutcomeFrame)) {
        script_yield();
        return true;
    }
    if (m.battle_outcome == 0) {
        // The flag goes up only when there is a block to run. It makes event_mode leave the map's
        // mode alone inside that block, and a return or the block's end clears it.
        if (!script_branch_none(then_target)) m.flags |= kMapWonBranch;
        script_take(c, then_target);
    } else {
        script_take(c, else_target);
    }
    return true;
}

// Writes the ground's height into the point's y and drops the terrain kind. Callers that need the
// kind call map_terrain_sample themselves.
void stand(Vec* p) { map_terrain_sample(p); }

// Engages the first of the player's units on the map that the named marshal leads. The yield
// leaves pc here, so the same command later reads the outcome through engagement_outcome. With no
// such unit the command is passed over.
void ambush(ScriptCtx& c, MapState& m) {
    const uint8_t marshal = c.cmd->arg.b[1], slot = c.cmd->arg.b[3];
    MapUnit* units = map_units();
    for (int32_t i = 0; i < m.unit_count[0]; ++i) {
        if ((units[i].flags & kUnitOnMap) == 0 || marshal_of(0, i) != marshal) continue;
        map_engage_begin(i, slot, kMapNone);
        MapUnit& foe = units[map_unit_index(1, slot)];
        // The script's placements use the same row numbers as the unit records, so one index
        // serves both. The foe goes back to its placement, while the battle's ground is taken from
        // the player's unit.
        const MissionPlacement& p = map_get_script()->placement[map_unit_index(1, slot)];
        foe.pos.x = p.x;
        foe.pos.z = p.z;
        stand(&foe.pos);
        m.engage_point = Vec{units[i].pos.x, 0.0f, units[i].pos.z};
        m.engage_terrain = uint8_t(map_terrain_sample(&m.engage_point));
        script_yield();
        return;
    }
    ++c.pc;
}

void engage_at_point(ScriptCtx& c, MapState& m) {
    const HubCmd& cmd = *c.cmd;
    // The coordinates are signed but stored in unsigned words, so the cast to int16_t must come
    // first: 0xFF38 means -200, not 65336.
    Vec p{float(int16_t(cmd.arg.w[0])), 0.0f, float(int16_t(cmd.arg.w[1]))};
    stand(&p);
    const float radius = cmd.arg.w[2];
    const uint8_t slot = cmd.arg.b[8], arena = cmd.arg.b[9];
    MapUnit* units = map_units();
    for (int32_t i = 0; i < m.unit_count[0]; ++i) {
        // The two circles need only touch: with a radius of 50 and a unit radius of 10, a unit 60
        // away still counts.
        if ((units[i].flags & kUnitOnMap) == 0 || vec_distance(&units[i].pos, &p) > radius + units[i].radius) continue;
        map_engage_begin(i, slot, kMapNone);
        units[map_unit_index(1, slot)].pos = p;
        m.engage_point = Vec{units[i].pos.x, 0.0f, units[i].pos.z};
        const int32_t terrain = map_terrain_sample(&m.engage_point);
        // An arena of kMapNone leaves the choice to the terrain under the player's unit; another
        // value overrides it.
        m.engage_terrain = uint8_t(arena != kMapNone ? arena : terrain);
        script_yield();
        return;
    }
    ++c.pc;
}

// The first unit in the garrison list defends, and the base's kind, not the terrain, picks the
// arena. An empty garrison means no engagement, and the script goes on.
void engage_at_base(ScriptCtx& c, MapState& m) {
    const uint8_t b = c.cmd->arg.b[0], slot = c.cmd->arg.b[2];
    const MapBase& base = *map_base_get(b);
    const uint8_t defender = base.garrison_count > 0 ? base.garrison[0] : kMapNone;
    if (defender == kMapNone) {
        ++c.pc;
        return;
    }
    map_engage_begin(defender, slot, b);
    m.engage_point = Vec{base.pos.x, 0.0f, base.pos.z};
    stand(&m.engage_point);
    m.engage_terrain = uint8_t(map_base_arena(base.kind));
    script_yield();
}

void give(ScriptCtx& c, MapState& m) {
    // When there is a new monster to announce, the map pauses, and map_update runs no script while
    // paused. pc still advances below, so the monster is not given a second time once the pause
    // ends.
    if (script_op_give(c)) {
        m.flags |= kMapPaused;
        m.guide_rebuild = 1;
        m.notice_flags = kHudOpening;
        m.notice_kind = kNoticeNewMonster;
        m.notice_value = c.cmd->arg.w[0];
        script_yield();
    }
    ++c.pc;
}

void mission_end(ScriptCtx& c, MapState& m) {
    m.mode = kMapModeEnding;
    // A first byte of 0 ends the mission without a reward: map_update sees the over flag on its
    // next frame and leaves the map. The won path below sets only the won flag and shows a popup
    // first.
    if (c.cmd->arg.b[0] == 0) {
        m.flags |= kMapMissionOver;
        script_yield();
        return;
    }
    // Must stay ahead of the rewards. The command is run again on each frame the popup shows, and
    // without this test gold and cards would be added every time.
    if (popup_showing(m)) {
        popup_hold(c);
        return;
    }
    snd_play(kSoundMissionWon);
    if (!mission_without_fanfare(m.story, m.mission)) {
        snd_play(kSoundFanfareA);
        snd_play(kSoundFanfareB);
    }
    m.flags |= kMapMissionWon;
    const MissionScript& s = *map_get_script();
    // The script stores the reward in tens, and the army's upkeep comes off it. A stored 500 with
    // an upkeep of 1200 pays 3800; an upkeep above the reward pays 0 and takes no gold.
    const int32_t reward = std::max(0, int32_t(s.reward_gold) * 10 - map_army_upkeep());
    m.popup_gold = uint16_t(reward);
    m.gold += reward;
    for (int32_t k = 0; k < 3; ++k) {
        m.popup_cards[k] = s.reward_cards[k];
        // The popup's list receives the empty entries too, but only real cards are added to the
        // player's.
        if (s.reward_cards[k] != kCardNone) skill_card_add(s.reward_cards[k]);
    }
    popup_open(c, m, 1);
}

void event_mode(ScriptCtx& c, MapState& m) {
    if (c.cmd->arg.b[0] != 0) {
        m.hud_counter = 0;
        m.guide_rebuild = 1;
        m.phase = 0;
        map_reset_windows();
        // In the won branch of an engagement the mode stays as it is, here and in the other half,
        // so the engagement's own mode is not overwritten while its block runs.
        if ((m.flags & kMapWonBranch) == 0) m.mode = kMapModeScript;
        evt_start(-1);
    } else {
        // The mini-map comes back, fading in from nothing.
        map_minimap_init();
        map_minimap().alpha = 0;
        map_minimap().flags |= kWinShown;
        if ((m.flags & kMapWonBranch) == 0) {
            m.mode = kMapModeIdle;
            m.guide_rebuild = 1;
        }
        evt_stop();
    }
    ++c.pc;
}

uint16_t monster_id_at(const uint8_t* b, int32_t at) {
    // The one-byte "none" has to become the 16-bit one, since the code that uses these ids tests
    // for kMonsterNone. Other bytes go through newmon_script_operand, which also gets the position
    // it was read from.
    return b[at] == kMonsterByteNone ? kMonsterNone : static_cast<uint16_t>(newmon_script_operand(b, at, b[at]));
}

void load_pictures(const Formation& f) {
    asset_host_load(5, f.marshal, f.marshal);
    for (uint16_t id : f.monster)
        if (id != kMonsterNone) asset_host_load(1, id, monster_card_number(id));
}

// Runs in two stages told apart by the waiting flag: the first builds the unit and starts its
// loads, the second yields until the loads are gone. The command takes two records, hence the pc +
// 2.
void enemy_unit(ScriptCtx& c) {
    const uint8_t* b = bytes_of(c.cmd);
    if (script_waiting()) {
        if (dvd_request_find(kDvdCategoryLoads, 1) != nullptr) {
            script_yield();
            return;
        }
        script_set_waiting(false);
        c.pc += 2;
        return;
    }
    const uint8_t slot = b[3], level = b[4], marshal = b[5];
    // Each monster takes five bytes: its level, its id and three cards. The groups are bytes 6 to
    // 10, 11 to 15 and 16 to 20, and the cards are read at the id's position plus 1 to 3.
    static constexpr int32_t kLevelAt[3] = {6, 11, 16}, kIdAt[3] = {7, 12, 17};
    uint16_t ids[3];
    for (int32_t k = 0; k < 3; ++k) ids[k] = monster_id_at(b, kIdAt[k]);
    const Formation* f = formation_set(1, slot, marshal, ids[0], ids[1], ids[2]);
    BattleUnit* u = unit_build_from_formation(1, slot, slot, 1);
    if (f != nullptr && u != nullptr) {
        MapUnit& r = map_units()[map_unit_index(1, slot)];
        // Clearing the flags also takes the unit off the map and lifts an earlier defeat. Opcode
        // 44 or 45 puts it on the map afterwards.
        r.flags = 0;
        r.unit = u;
        r.marshal = marshal;
        load_pictures(*f);
        if (ids[0] != kMonsterNone) model_load(map_unit_index(1, slot), monster_card_number(ids[0]));
        marshal_roster_init_from_def(level, marshal_def_get(marshal), marshal_roster_get(1, slot));
        for (int32_t k = 0; k < 3; ++k) {
            if (ids[k] == kMonsterNone) continue;
            RosterEntry* roster = monster_roster_get(1, ids[k]);
            if (!roster_init_from_def(b[kLevelAt[k]], monster_def_get(ids[k]), roster)) continue;
            for (int32_t n = 0; n < 3; ++n) {
                const uint8_t card = b[kIdAt[k] + 1 + n];
                const SkillDef* skill = skill_def_get(card);
                // The card's starting uses sit in the bits from 13 up, so 0x6000 gives 3. A card
                // without a skill definition starts with 0.
                roster->card[n] = CardSlot{card, uint8_t(skill != nullptr ? skill->refill_uses >> 13 : 0)};
            }
        }
    }
    // The first build ran before the levels and cards were written to the rosters; this one runs
    // over the same formation with them in place.
    unit_build_from_formation(1, slot, slot, 1);
    // There is no yield here: the step loop runs the command again in the same frame, and the
    // waiting branch above yields if a load is pending.
    script_set_waiting(true);
}

void player_unit(ScriptCtx& c) {
    const uint8_t side = c.cmd->arg.b[0], slot = c.cmd->arg.b[1], team = c.cmd->arg.b[2];
    if (script_waiting()) {
        if (dvd_request_find(kDvdCategoryLoads, 1) != nullptr || dvd_request_find(kDvdCategoryModels, 1) != nullptr) {
            script_yield();
            return;
        }
        script_set_waiting(false);
        ++c.pc;
        return;
    }
    if (side > 1) {
        script_refuse("a side other than 0 or 1");
        return;
    }
    start_unit_give(team);
    BattleUnit* u = unit_build_from_formation(side, slot, team, 1);
    const Formation* f = formation_get(side, team);
    if (f != nullptr && u != nullptr) {
        // The slot is used as the row directly, whatever the side. A unit of side 1 therefore
        // lands in one of the player's rows, which is why player_unit_stands compares the record
        // with the player's own.
        map_units()[slot].unit = u;
        load_pictures(*f);
        for (uint16_t id : f->monster) {
            // The map model is that of the first occupied place in the formation, so an empty
            // first place does not leave the unit without one.
            if (id == kMonsterNone) continue;
            model_load(slot, monster_card_number(id));
            break;
        }
    }
    script_set_waiting(true);
}

// Handles three moves: onto the map or to another point on it, from the map into a base, and into
// a base for a unit that is off the map. Only the last two use the base number, so it is checked
// only for them.
void unit_place(ScriptCtx& c) {
    const HubCmd& cmd = *c.cmd;
    const uint8_t side = cmd.arg.b[0], slot = cmd.arg.b[1], on_map = cmd.arg.b[2], b = cmd.arg.b[3];
    const uint8_t to_side = cmd.arg.b[8], to_slot = cmd.arg.b[9];
    if (on_map == 0 && b >= kMapBases) {
        script_refuse("a base past the eight");
        return;
    }
    const int32_t row = map_unit_index(side, slot);
    MapUnit& u = map_units()[row];
    if (const Formation* f = map_unit_formation(side, slot)) u.marshal = f->marshal;
    if (u.unit != nullptr) map_unit_refresh_class(u, u.unit->monster[0]);
    if (on_map != 0) {
        const bool was_on_map = (u.flags & kUnitOnMap) != 0;
        u.flags |= kUnitOnMap | kUnitReaim;
        u.pos = Vec{float(int16_t(cmd.arg.w[2])), 0.0f, float(int16_t(cmd.arg.w[3]))};
        // The sample sets y to the ground's height, so the unit's own height has to be added after
        // it, not before.
        u.terrain = uint8_t(map_terrain_sample(&u.pos));
        u.pos.y += u.height;
        // Copies where the other unit stands at this moment; the target point does not follow it
        // afterwards.
        u.target = map_units()[map_unit_index(to_side, to_slot)].pos;
        model_set_pos(row, &u.pos);
        model_set_visible(row, 1);
        // Only a unit new to the map is stopped, given animation 0 and taken out of its garrison.
        // One that was already there is just moved.
        if (!was_on_map) {
            u.flags &= ~kUnitMoving;
            model_anim_play(row, 0);
            if (u.base < kMapBases) map_base_garrison_remove(u.base, slot);
            u.base = kMapNone;
        }
    } else if ((u.flags & kUnitOnMap) != 0) {
        // map_unit_enter_base is told only the side and the slot, so the base has to be in the
        // record before the call.
        u.base = b;
        map_unit_enter_base(side, slot);
        u.flags &= ~kUnitMoving;
    } else {
        u.flags &= ~(kUnitOnMap | kUnitMoving);
        model_set_visible(row, 0);
        // The old garrison entry goes before u.base is overwritten, because the old number is
        // needed to find it. Placing a unit in the base it is already in therefore does not list
        // it twice.
        if (u.base < kMapBases) map_base_garrison_remove(u.base, slot);
        u.base = b;
        u.pos = map_base_get(b)->pos;
        MapBase& base = *map_base_get(b);
        if (base.garrison_count < kMapSlots) base.garrison[base.garrison_count++] = slot;
    }
    map_unit_ring_init(u, side);
    ++c.pc;
}

// Empties the whole record, including the unit pointer, so player_unit_stands no longer counts the
// row. The unit count stops at 0.
void unit_remove(ScriptCtx& c, MapState& m) {
    const uint8_t side = c.cmd->arg.b[0], slot = c.cmd->arg.b[1];
    MapUnit& u = map_units()[map_unit_index(side, slot)];
    u.flags = 0;
    u.unit = nullptr;
    u.marshal = u.target_kind = u.target_index = u.base = 0;
    u.pos = u.target = Vec{};
    model_set_visible(map_unit_index(side, slot), 0);
    if (m.unit_count[side] > 0) --m.unit_count[side];
    ++c.pc;
}

void unit_near(ScriptCtx& c) {
    const HubCmd& cmd = *c.cmd;
    Vec p{float(int16_t(cmd.arg.w[0])), 0.0f, float(int16_t(cmd.arg.w[1]))};
    stand(&p);
    const float radius = cmd.arg.w[2];
    const uint8_t side = cmd.arg.b[6], marshal = cmd.arg.b[7];
    const MapUnit* units = map_units();
    for (int32_t i = 0; i < kMapSlots; ++i) {
        const MapUnit& u = units[map_unit_index(side, i)];
        const int32_t own = marshal_of(side, i);
        // Skips units off the map and those without a formation. A marshal of kMapNone accepts any
        // leader.
        if ((u.flags & kUnitOnMap) == 0 || own < 0 || (marshal != kMapNone && own != marshal)) continue;
        if (vec_distance(&u.pos, &p) > radius + u.radius) continue;
        // A "then" is called and ends the test; a "then" of none steps past one
        // command for each unit in range, and the search goes on to "else".
        if (!script_branch_none(cmd.arg.w[4])) {
            map_script_call(cmd.arg.w[4]);
            return;
        }
        ++c.pc;
    }
    script_take(c, cmd.arg.w[5]);
}

void unit_has_monster(ScriptCtx& c, MapState& m) {
    const HubCmd& cmd = *c.cmd;
    const uint16_t marshal = cmd.arg.w[0], id = cmd.arg.w[1];
    for (int32_t i = 0; i < m.unit_count[0]; ++i) {
        const Formation* f = map_unit_formation(0, i);
        if (f == nullptr || f->marshal != marshal) continue;
        if (std::find(std::begin(f->monster), std::end(f->monster), id) == std::end(f->monster)) continue;
        // A "then" of none does not end the test: the remaining units are still looked at, and in
        // the end "else" is taken.
        if (script_branch_none(cmd.arg.w[2])) continue;
        // The "else" rule runs on top of the called "then": from the called
        // block's first command, it calls "else" or steps to the second command.
        if (map_script_call(cmd.arg.w[2]) >= 0) script_take(c, cmd.arg.w[3]);
        return;
    }
    script_take(c, cmd.arg.w[3]);
}

void copy_hp(ScriptCtx& c) {
    const uint8_t* b = bytes_of(c.cmd);
    const BattleUnit* from = unit_get(b[2], b[3]);
    BattleUnit* to = unit_get(b[4], b[5]);
    // The copied hp is capped at the receiving monster's own full hp: 180 copied to one with 150
    // gives 150. If either unit is missing, the command only steps on.
    if (from != nullptr && to != nullptr) {
        for (int32_t k = 0; k < 3; ++k)
            to->monster[k].stats.hp_now = std::min(from->monster[k].stats.hp_now, to->monster[k].stats.hp);
    }
    ++c.pc;
}

// Works on one total of ticks, so an hour or minute difference may be negative. Day 1, 02:00
// turned back by 5 hours is 43200 - 5400 = 37800 ticks, which is day 0, 21:00.
void clock_back(ScriptCtx& c, MapState& m) {
    const uint8_t* a = c.cmd->arg.b;
    // Turning back past day 0 would wrap the clock's bytes: it stops at 00:00.
    const int32_t t = std::max(0, (m.clock[0] - a[0]) * kTicksPerDay + (m.clock[1] - a[1]) * kTicksPerHour +
                                      (m.clock[2] - a[2]) * kTicksPerMinute);
    m.clock[0] = uint8_t(t / kTicksPerDay);
    m.clock[1] = uint8_t((t - m.clock[0] * kTicksPerDay) / kTicksPerHour);
    m.clock[2] = uint8_t((t % kTicksPerHour) / kTicksPerMinute);
    m.clock[3] = 0;
    // The time left is measured again from the new clock, and the limit and its start value are
    // both set to it, so the gauge counts from full.
    const int32_t left = (m.end_time[0] - m.clock[0]) * kTicksPerDay + (m.end_time[1] - m.clock[1]) * kTicksPerHour +
                         (m.end_time[2] - m.clock[2]) * kTicksPerMinute;
    // An end already passed would wrap the unsigned count to a full gauge: the
    // time is up, the gauge empty.
    m.time_limit = m.time_limit_start = uint32_t(std::max(0, left));
    ++c.pc;
}

void event(ScriptCtx& c, MapState& m) {
    // Nothing below runs until the shared event command reports true. The map then sets the base
    // models and the pointer's model back to its own positions and scales.
    if (!script_op_event(c)) return;
    m.flags |= kMapSkyResync;
    const MapUnit* units = map_units();
    const Vec base_scale{2.0f, 2.0f, 2.0f}, pointer_scale{5.0f, 5.0f, 5.0f};
    for (int32_t b = 0; b < kMapBases; ++b) {
        const MapUnit& r = units[kMapFirstBaseRecord + b];
        if ((r.flags & kUnitOnMap) == 0) continue;
        model_set_pos(kMapBaseRowFirst + b, &r.pos);
        model_set_rot(kMapBaseRowFirst + b, &r.rot);
        model_set_scale(kMapBaseRowFirst + b, &base_scale);
    }
    model_set_scale(kMapPointerRow, &pointer_scale);
    ++c.pc;
}

}  // namespace

// Runs one command and returns false only if the shared set in the default case does, upon which
// map_script_step holds the script. A refused command still returns true. Operand bytes and words
// overlap: w[k] is bytes 2k and 2k + 1, so a test that uses a[0] and a[1] has its targets in w[1]
// and w[2].
bool map_script_run_op(int32_t op, ScriptCtx& c, MapState& m) {
    const HubCmd& cmd = *c.cmd;
    const uint8_t* a = cmd.arg.b;
    MapUnit* units = map_units();
    switch (op) {
        case 12: event(c, m); return true;
        case 13: script_op_fade(c, m.overlay, 0); return true;
        case 14: script_op_fade(c, m.overlay, kOverlayFull); return true;
        case 15: case 16: case 17: ++c.pc; return true;
        // The upper bound is included: an operand of 3 gives 0 to 3. The + 1 also keeps an operand
        // of 0 from dividing by zero.
        case 18: c.vars[a[0]] = uint8_t(SBL_Rand() % (uint32_t(a[1]) + 1)); ++c.pc; return true;
        case 19: clock_back(c, m); return true;
        case 20: damage_unit(a[0], a[1], a[2]); ++c.pc; return true;
        case 21: {
            const MapBase& base = *map_base_get(a[0]);
            for (int32_t j = 0; j < std::min<int32_t>(base.garrison_count, kMapSlots); ++j)
                damage_unit(base.owner, base.garrison[j], a[1]);
            ++c.pc;
            return true;
        }
        case 23: camera_move(c, m, map_base_get(a[6])->pos, a[7]); return true;
        case 24: {
            const Vec to{float(int16_t(cmd.arg.w[0])), float(int16_t(cmd.arg.w[1])), float(int16_t(cmd.arg.w[2]))};
            camera_move(c, m, to, a[12]);
            return true;
        }
        case 26:
            if (!popup_showing(m)) popup_open(c, m, uint8_t(cmd.arg.w[0] & 0xFF));
            else popup_hold(c);
            return true;
        case 27:
            // A jump made from the start block is also recorded in the save flags; one from the
            // main loop is not.
            if (c.mode == kScriptModeStart) {
                save_set_flags(save_get_flags() | kSaveStartGoto);
                m.guide_rebuild = 1;
            }
            c.pc = script_index_of(cmd.arg.w[0]);
            return true;
        case 29: {
            MapBase& base = *map_base_get(a[0]);
            for (int32_t k = 0; k < 2; ++k) {
                // Facilities are stored one higher than the script's number, so that 0 can mean
                // none: operand 0 becomes 1, and an operand past the known kinds becomes 0.
                base.facility[k] = a[1 + k] < kFacilityKinds ? uint8_t(a[1 + k] + 1) : 0;
                // A new tower begins at a random point of its reload, from 0 to 3599 ticks, so
                // towers built together are not all in step.
                if (base.facility[k] == kFacilityGroundTower || base.facility[k] == kFacilityAirTower)
                    base.tower_reload[k] = int16_t(SBL_Rand() % kTowerReloadRange);
            }
            ++c.pc;
            return true;
        }
        case 30:
        case 31:
            m.flags &= ~kMapWonBranch;
            if (m.mode == kMapModeEngage && m.battle_timer > kEngageReturnGuard) {
                script_yield();
                return true;
            }
            if (op == 30) {
                map_script_call(-1);
            } else {
                // Drops every nested call at once and goes back to where the outermost one was
                // made, while opcode 30 leaves the return to map_script_call.
                c.sp = 0;
                if (script_offset_valid(c.stack[0])) c.pc = script_index_of(c.stack[0]);
                else script_refuse("a return to an offset outside the script");
            }
            return true;
        // Opcodes 32 to 34 each run in two parts: outside engagement mode they try to begin the
        // engagement, and in that mode they wait for its outcome and branch.
        case 32:
            if (!engagement_outcome(c, m, cmd.arg.w[2], cmd.arg.w[3])) ambush(c, m);
            return true;
        case 33:
            if (!engagement_outcome(c, m, cmd.arg.w[5], cmd.arg.w[6])) engage_at_point(c, m);
            return true;
        case 34:
            if (!engagement_outcome(c, m, cmd.arg.w[2], cmd.arg.w[3])) engage_at_base(c, m);
            return true;
        case 35: give(c, m); return true;
        case 39: mission_end(c, m); return true;
        case 40: event_mode(c, m); return true;
        case 41: enemy_unit(c); return true;
        case 42: player_unit(c); return true;
        case 44:
            units[map_unit_index(a[0], a[1])].flags |= kUnitOnMap;
            if (m.unit_count[a[0]] < kMapSlots) ++m.unit_count[a[0]];
            ++c.pc;
            return true;
        case 45: unit_place(c); return true;
        case 46: unit_remove(c, m); return true;
        case 47: {
            MapUnit& u = units[map_unit_index(1, a[0])];
            u.ai_kind = a[1];
            u.ai_state = a[2];
            u.ai_target = a[3];
            ++c.pc;
            return true;
        }
        // The tick is compared too, so this holds only for the first tick of midnight. Opcodes 49
        // and 57 leave the tick out and hold for the whole minute.
        case 48: branch(c, m.clock[1] == 0 && m.clock[2] == 0 && m.clock[3] == 0); return true;
        case 49:
            branch(c, m.clock[0] == m.end_time[0] && m.clock[1] == m.end_time[1] && m.clock[2] == m.end_time[2]);
            return true;
        case 50: script_take(c, map_base_get(a[0])->owner == a[1] ? cmd.arg.w[1] : cmd.arg.w[2]); return true;
        case 51: {
            const bool hit = m.mode == kMapModeEngage && m.engage_base == a[4];
            if (hit) m.flags |= kMapWonBranch;
            branch(c, hit);
            return true;
        }
        case 52: script_take(c, c.vars[a[0]] == a[1] ? cmd.arg.w[1] : cmd.arg.w[2]); return true;
        case 53: {
            // The engaged unit may be no valid slot, so it is checked before its marshal is looked
            // up; -1 then fails the test below.
            const int32_t marshal = m.engage_unit < kMapSlots ? marshal_of(0, m.engage_unit) : -1;
            const bool hit = m.mode == kMapModeEngage && marshal >= 0 && (a[1] == kMapNone || marshal == a[1]) &&
                             (a[3] == kMapNone || m.engage_target == a[3]);
            if (hit) m.flags |= kMapWonBranch;
            script_take(c, hit ? cmd.arg.w[2] : cmd.arg.w[3]);
            return true;
        }
        case 54: unit_near(c); return true;
        case 55: {
            const MapBase& base = *map_base_get(a[2]);
            const bool hit = base.owner == a[0] &&
                             std::find(std::begin(base.garrison), std::end(base.garrison), a[1]) != std::end(base.garrison);
            script_take(c, hit ? cmd.arg.w[2] : cmd.arg.w[3]);
            return true;
        }
        case 56: {
            int32_t count = 0;
            for (int32_t b = 0; b < std::min<int32_t>(m.unit_count[2], kMapBases); ++b)
                if (map_base_get(b)->owner == a[0]) ++count;
            // The number of bases the side owns must match exactly; owning more does not count as
            // a hit.
            script_take(c, count == a[1] ? cmd.arg.w[1] : cmd.arg.w[2]);
            return true;
        }
        case 57: {
            const bool hit = (a[0] == kDayAny || a[0] == m.clock[0]) && a[1] == m.clock[1] && a[2] == m.clock[2];
            script_take(c, hit ? cmd.arg.w[2] : cmd.arg.w[3]);
            return true;
        }
        case 58: script_take(c, marshal_is_owned(0, a[0]) ? cmd.arg.w[1] : cmd.arg.w[2]); return true;
        case 59: script_take(c, monster_is_owned(0, cmd.arg.w[0]) ? cmd.arg.w[1] : cmd.arg.w[2]); return true;
        case 60: {
            bool hit = false;
            // The second operand changes meaning with the side: for side 1 it is a unit slot,
            // otherwise the marshal whose defeat is looked for among the player's units.
            if (a[0] == 1) {
                if (a[1] >= kMapSlots) {
                    script_refuse("a unit slot past the eight");
                    return true;
                }
                hit = (units[map_unit_index(1, a[1])].flags & kUnitDefeated) != 0;
            } else {
                for (int32_t i = 0; i < m.unit_count[0] && !hit; ++i)
                    hit = marshal_of(0, i) == a[1] && (units[i].flags & kUnitDefeated) != 0;
            }
            script_take(c, hit ? cmd.arg.w[1] : cmd.arg.w[2]);
            return true;
        }
        case 61: unit_has_monster(c, m); return true;
        case 62: {
            const bool hit = (m.events & kMapFacilityEvent) != 0;
            // The event is used up by the test, so a second test without a new event takes "else".
            m.events &= ~kMapFacilityEvent;
            branch(c, hit);
            return true;
        }
        // The targets are in the opposite order to branch(): the first word is for a game not yet
        // cleared, the second for a cleared one.
        case 63: script_take(c, save_get_cleared() != 0 ? cmd.arg.w[1] : cmd.arg.w[0]); return true;
        case 65: copy_hp(c); return true;
        default: return script_run_common_op(op, c);
    }
}

// Mission numbers are looked up per story, so mission 9 is on the list in stories 0, 1 and 2, but
// mission 6 only in story 0. Any other story always gets the fanfare.
bool mission_without_fanfare(uint32_t story, uint32_t mission) {
    static constexpr uint8_t kStory0[] = {6, 9, 21}, kStory1[] = {2, 8, 9, 15, 20}, kStory2[] = {9};
    auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), mission) != std::end(list); };
    return (story == 0 && in(kStory0)) || (story == 1 && in(kStory1)) || (story == 2 && in(kStory2));
}
