/*
 * Appends the parts of the state line that depend on cheats, the current scene and the mouse as "
 * key=value" text. The helpers read the game's state and pass the caller's buffer, size and cursor
 * on to autoplay_append, so the groups land in call order behind one shared cursor.
 * autoplay_scene_groups chooses the helpers by scene; the cheat and mouse groups have their own
 * entry points. Several groups appear only under a condition, so a reader of the line has to find
 * them by key and not by position.
 */
#include "port/src/menu/autoplay_groups.h"

#include "port/core/src/game/battle/battle_menus.h"
#include "port/core/src/game/battle/battle_phases.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/game/title/title_state.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/menu/autoplay.h"
#include "port/src/menu/card_jumps.h"
#include "port/src/menu/cheat_win.h"

namespace {

using ull = unsigned long long;

// Bytes of the event script shown from its current position. The initialiser in event_group holds
// one -1 for each, so the two change together.
constexpr int32_t kEventCommandBytes = 3;
constexpr uint8_t kTeamFlagsSecondBit = 1u << 1;
// One low bit for each slot of a side: three slots give 0x7.
constexpr uint32_t kSlotBits = (1u << kBattleSlots) - 1;
// Bits of the second number in " bact=": a value of 5 means attack and skill, without special.
constexpr int32_t kActionAttack = 1 << 0, kActionSpecial = 1 << 1, kActionSkill = 1 << 2;

// The output target the helpers share. "at" points to the caller's cursor, so an append through
// any copy of this struct moves the same position.
struct Line {
    char* out;
    size_t size;
    size_t* at;
};

// The message goes out twice: msg is the raw field, shown is filtered by choice. A message of 0x12
// with choice 0 prints msg12 and shown0.
void save_group(const Line& l) {
    const CardWork& w = save_get_card_work();
    // The shown message belongs to the yes/no question: none while no question is up.
    autoplay_append(l.out, l.size, l.at, " save=%d,%d,%d,%d,msg%x,choice%d,mode%d,card%d,shown%x", w.state, w.step,
                    w.pending, w.done, static_cast<uint32_t>(w.message), w.choice,
                    static_cast<int16_t>(w.operation), w.channel,
                    static_cast<uint32_t>(w.choice != 0 ? w.message : 0));
}

// The last three numbers of " hub=" come from the same script context that the map scene prints in
// " script=".
void hub_groups(const Line& l) {
    const HubState& h = hub_get_state();
    const ScriptCtx* script = map_get_script_ctx();
    autoplay_append(l.out, l.size, l.at, " hub=%d,%d,%d,%d,%d", h.host.state, static_cast<int32_t>(h.host.flags), script->mode,
                    script->pc, script->wait);
    autoplay_append(l.out, l.size, l.at, " hubopt=%d,%d,%d,%d,%d", h.options.row, snd_is_stereo(),
                    save_get_option_b(), snd_get_music_volume(), snd_get_se_volume());
}

// The command bytes stay -1.-1.-1 when the player has no position or there are no commands. Script
// bytes are unsigned and print as 0 to 255, so -1 cannot be mistaken for one.
void event_group(const Line& l) {
    const EventPlayer& e = evt_player();
    int32_t cmd[kEventCommandBytes] = {-1, -1, -1};
    const uint8_t* commands = evt_commands();
    if (e.pc != kEvtNoPc && commands)
        for (int32_t i = 0; i < kEventCommandBytes; ++i) cmd[i] = commands[e.pc + i];
    autoplay_append(l.out, l.size, l.at, " evt=%d,sel%d,wait%d,cmd%d.%d.%d", e.script, e.talk_window, e.timer,
                    cmd[0], cmd[1], cmd[2]);
}

void title_group(const Line& l) {
    const TitleState& t = title_state();
    autoplay_append(l.out, l.size, l.at, " title=%d,%d,%d,%d,%d", t.state, t.main_alpha, t.mode_alpha,
                    t.story_alpha, t.level_alpha);
}

void debug_group(const Line& l) {
    const GameState& g = game_state();
    autoplay_append(l.out, l.size, l.at, " dbg=%d,%d", g.scene_step, evt_is_running());
    // One number for each config word follows the two leading ones, so the group's length follows
    // the array. The cast prints a word of 0xFFFFFFFF as -1.
    for (uint32_t value : g.config) autoplay_append(l.out, l.size, l.at, ",%d", static_cast<int32_t>(value));
}

void card_menu_groups(const Line& l) {
    const TeamState& t = team_state();
    // The page the screen shows (its mode) leads; the record's second and fourth bytes
    // follow where the record keeps them.
    autoplay_append(l.out, l.size, l.at, " cardmenu=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", t.mode,
                    t.prev_mode, t.slot_cursor, t.team_cursor, t.list_col, t.list_row, t.list_top, t.item_cursor,
                    t.card_top, t.card_row, (t.flags & kTeamFlagsSecondBit) ? 1 : 0, t.sort_keys[0], t.page,
                    t.cam_pitch, t.cam_yaw);
    // List index under the cursor: list_row counts from the first row on screen, so list_top is
    // added before multiplying. If a row held 5 cards, top 4, row 2 and column 3 would give 6 * 5
    // + 3 = 33.
    const int32_t at = (t.list_top + t.list_row) * kTeamListColumns + t.list_col;
    const uint16_t* list = team_monster_list();
    // Index of the first entry whose id is kMonsterDiscCount or higher, -1 if there is none. The
    // loop ends at the first hit, and its two bounds keep the read within both the used count and
    // the array.
    int32_t first_large = -1;
    for (int32_t i = 0; i < t.list_count && i < kTeamListSize && first_large < 0; ++i)
        if (list[i] >= kMonsterDiscCount) first_large = i;
    // The middle number is -1 when the cursor stands past the last entry, as it can on a partly
    // filled last row.
    autoplay_append(l.out, l.size, l.at, " grid=%d,%d,%d", t.list_count,
                    at < t.list_count && at < kTeamListSize ? list[at] : -1, first_large);
    // The team cursor can stand on something other than a team. A formation is then not asked for
    // and " fmon=" is left out.
    const Formation* f = t.team_cursor < kTeams ? formation_get(t.side, t.team_cursor) : nullptr;
    if (f) autoplay_append(l.out, l.size, l.at, " fmon=%d,%d,%d", f->monster[0], f->monster[1], f->monster[2]);
    int typing = 0, number = -1;
    card_jumps_typing(&typing, &number);
    // The number is -1 while the prompt is open without a digit, which keeps it apart from a typed
    // 0.
    if (typing) autoplay_append(l.out, l.size, l.at, " jump=1,%d", number);
}

// The six battle monsters, the player's three first, as "key=" and one item each.
template <typename Item>
void battle_six(const Line& l, const char* key, Item item) {
    autoplay_append(l.out, l.size, l.at, " %s=", key);
    for (int32_t i = 0; i < kBattleMonsterSlots; ++i) {
        // The quotient is the side and the remainder the slot: with three slots, i = 4 is side 1,
        // slot 1.
        const BattleMonster* m = battle_monster(i / kBattleSlots, i % kBattleSlots);
        if (i) autoplay_append(l.out, l.size, l.at, ",");
        // An empty place prints "-" so that later items keep their positions. The item callbacks
        // read unit_mon without a test of their own and rely on this one.
        if (!m || !m->unit_mon) autoplay_append(l.out, l.size, l.at, "-");
        else item(*m);
    }
}

void acting_groups(const Line& l, const BattleState& b) {
    const uint32_t player = b.acting & kSlotBits;
    // Nothing is printed unless one of the player's slots is acting. The test must also come
    // before __builtin_ctz, whose result is undefined for 0.
    if (!player) return;
    // The lowest set bit wins: a mask of 6 gives slot 1.
    const int32_t slot = __builtin_ctz(player);
    const BattleMonster* m = battle_monster(0, slot);
    // Attack and special follow the command menu's items, while skill depends on the phase alone.
    const int32_t flags = (battle_menu_item_enabled(kMenuCommand, kItemAttack) ? kActionAttack : 0) |
                          (battle_menu_item_enabled(kMenuCommand, kItemSpecial) ? kActionSpecial : 0) |
                          (b.phase == kPhaseCards ? kActionSkill : 0);
    autoplay_append(l.out, l.size, l.at, " bact=%d,%d,%x,%x,%d,%d", slot, flags, b.cmd_side, b.mon, m->sa, m->sb);
    autoplay_append(l.out, l.size, l.at, " bsk=");
    for (int32_t card = 0; card < kBattleSlots; ++card) {
        if (card) autoplay_append(l.out, l.size, l.at, ",");
        // A slot without a monster or a card definition prints -1, so " bsk=" keeps one item for
        // each card slot.
        const SkillDef* def = m->unit_mon ? battle_card_def(*m, card) : nullptr;
        if (!def) {
            autoplay_append(l.out, l.size, l.at, "-1");
            continue;
        }
        const CardSlot& c = m->unit_mon->stats.card[card];
        // category_target packs two values: 0x23 prints 2 as the first number and 3 as the third.
        autoplay_append(l.out, l.size, l.at, "%d:%d:%d:%d:%d", def->category_target >> 4, def->effect,
                        def->category_target & 0xF, c.skill, c.uses);
    }
}

void battle_groups(const Line& l) {
    const BattleState& b = battle_state();
    autoplay_append(l.out, l.size, l.at, " bat=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", b.phase, b.confirm_phase,
                    b.cancel_phase, b.skill, b.effect_slot, static_cast<int32_t>(b.mon), b.pick,
                    static_cast<int32_t>(b.cmd_side), b.pos, b.info_row);
    autoplay_append(l.out, l.size, l.at, " barena=%d,%d", b.arena, save_ctx().terrain);
    // Both indices are checked before the table is read. Outside its range the distance prints as
    // 0.00.
    const float cam = b.cam_pos < kBattleCamPositions && b.cam_sub < kBattleCamCursors
                          ? b.cam_dist[b.cam_pos][b.cam_sub]
                          : 0.0f;
    autoplay_append(l.out, l.size, l.at, " bcam=%d,%d,%d,%d,%.2f", b.cam_pos, b.cam_sub, b.cam_b, b.cam_c, cam);
    int32_t anchors[4];
    mouse_hit_team_anchors(anchors);
    autoplay_append(l.out, l.size, l.at, " binfo=%d,%d,%d,%d", anchors[0], anchors[1], anchors[2], anchors[3]);
    // The next three groups share one order, so the nth item of bid, bhp and ben belongs to the
    // same monster. bid pairs the id with stats.hp, and bhp gives hp_now to set against it.
    battle_six(l, "bid", [&](const BattleMonster& m) {
        autoplay_append(l.out, l.size, l.at, "%d:%d", m.unit_mon->id, m.unit_mon->stats.hp);
    });
    battle_six(l, "bhp", [&](const BattleMonster& m) {
        autoplay_append(l.out, l.size, l.at, "%d", m.unit_mon->stats.hp_now);
    });
    battle_six(l, "ben", [&](const BattleMonster& m) { autoplay_append(l.out, l.size, l.at, "%d", m.energy); });
    acting_groups(l, b);
}

}  // namespace

void autoplay_cheat2_group(char* out, size_t size, size_t* at) {
    CheatExtraCounters c{};
    cheats_extra_counters(&c);
    // The group is left out while cheats are off and these five counters are zero. One non-zero
    // counter among them keeps it in the line after cheats are switched off; gifts and
    // wins_started do not bring it out by themselves.
    if (!cheats_enabled() && !c.energy_losses_undone && !c.exp_gains_multiplied && !c.hits_scaled &&
        !c.clock_held_ticks && !c.clock_ran_on_ticks)
        return;
    // The ull casts make the counters match %llu whatever their own width. The last number is 1
    // when cheat_win_refusal() reports no refusal.
    autoplay_append(out, size, at, " cheat2=%d,%d,%d,%d,%d,%d,%llu,%llu,%llu,%llu,%llu,%llu,%llu,%d",
                    cheat_freeze_clock(), cheat_team_speed_value(), cheat_my_damage_multiplier(),
                    cheat_enemy_damage_percent(), cheat_infinite_energy(), cheat_exp_multiplier(),
                    ull(c.energy_losses_undone), ull(c.exp_gains_multiplied), ull(c.hits_scaled),
                    ull(c.clock_held_ticks), ull(c.clock_ran_on_ticks), ull(c.gifts), ull(c.wins_started),
                    cheat_win_refusal() ? 0 : 1);
}

// The order of the tests is the order of the groups in the line. The scene is read once so that
// the tests agree with each other; the hub, for example, gives the save group, the hub groups and,
// while an event runs, " evt=".
void autoplay_scene_groups(char* out, size_t size, size_t* at) {
    const Line l{out, size, at};
    const int32_t scene = game_current_scene();
    if (scene == kSceneTitle || scene == kSceneHub) save_group(l);
    if (scene == kSceneHub) hub_groups(l);
    if ((scene == kSceneHub || scene == kSceneMap) && evt_is_running()) event_group(l);
    if (scene == kSceneTitle) title_group(l);
    if (scene == kSceneDebugMenu) debug_group(l);
    if (scene == kSceneTeam || scene == kSceneChallenge) card_menu_groups(l);
    if (scene == kSceneBattle) battle_groups(l);
    if (scene == kSceneMap) autoplay_map_groups(out, size, at);
}

void autoplay_mouse_groups(char* out, size_t size, size_t* at) {
    // The key is written even when no row follows, so an empty list reads as " prompts=" with
    // nothing behind it. " marks=" works the same way.
    autoplay_append(out, size, at, " prompts=");
    int32_t r[6];
    // The rows have no count: n rises until the call answers 0, and r is printed only after a call
    // that filled it.
    for (int32_t n = 0; mouse_hit_row_info(n, r); ++n)
        autoplay_append(out, size, at, "%s%d:%d:%d:%d:%d:%d", n ? "," : "", r[0], r[1], r[2], r[3], r[4], r[5]);
    autoplay_append(out, size, at, " marks=");
    int32_t m[5];
    for (int32_t n = 0; mouse_hit_marker_info(n, m); ++n)
        autoplay_append(out, size, at, "%s%d:%d:%d:%d:%d", n ? "," : "", m[0], m[1], m[2], m[3], m[4]);
}
