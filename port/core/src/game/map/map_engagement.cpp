// Mode 9: the run-up to a battle, the battle itself as a pushed scene, and the
// results on the map once it returns: defeats, captured bases, units pushed apart.
#include <algorithm>
#include <iterator>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// Stages of an engagement, as values of battle_timer. Results fall on frame 110, the first one
// past kPushEndFrame, so the pushes they set up take their first step in the same call. With the
// end at 120, push steps can cover frames 110 to 119, ten in all like kPushFrames.
constexpr uint32_t kSidesSetFrame = 5;
constexpr uint32_t kBattleFrame = 90;
constexpr uint32_t kResultsFrame = 110;
constexpr uint32_t kPushEndFrame = 109;
constexpr uint32_t kEndFrame = 120;
constexpr uint16_t kSoundBattleIntro = 0x9009;
constexpr int32_t kRespawnFrames = 9000;
constexpr int32_t kPushFrames = 10;
constexpr uint8_t kLoserCooldown = 150;
constexpr float kPushBlockScale = 1.2f;
constexpr int32_t kAnimWalk = 4;
constexpr uint32_t kSeparateByPush = 1;

// A missing unit counts as not fallen, so it does not lead to a defeat.
bool all_fallen(const BattleUnit* u) {
    if (u == nullptr) return false;
    return std::all_of(std::begin(u->monster), std::end(u->monster),
                       [](const BattleUnitMonster& m) { return m.stats.hp_now == 0; });
}

void defeat(MapState& m, int32_t side, int32_t slot) {
    MapUnit& u = *map_unit(side, slot);
    // A unit with a base number that is not on the map is garrisoned there. It leaves the garrison
    // first, because the count tested next must no longer include it; at 0 the base changes hands
    // and the winner moves in. The base number is cleared after this block because the block still
    // needs it.
    if (u.base < kMapBases && (u.flags & kUnitOnMap) == 0) {
        MapBase& base = *map_base_get(u.base);
        map_base_garrison_remove(u.base, slot);
        if (base.garrison_count == 0) {
            const int32_t winner = 1 - side;
            const int32_t winner_slot = side == 0 ? m.engage_target : m.engage_unit;
            base.owner = uint8_t(winner);
            map_units()[kMapFirstBaseRecord + u.base].ring_color = winner == 0 ? 0x10801020u : 0x80101020u;
            MapUnit* w = map_unit(winner, winner_slot);
            if (w != nullptr) {
                w->base = u.base;
                map_unit_enter_base(winner, winner_slot);
            }
            map_base_captured(winner, u.base);
        }
    }
    u.base = kMapNone;
    // Losing kUnitOnMap here also settles the separation: push_apart() runs after the defeats and
    // does not push a unit without that flag.
    u.flags = (u.flags & ~(kUnitOnMap | kUnitMoving)) | kUnitDefeated;
    u.respawn = kRespawnFrames;
    u.push_frames = 0;
    model_set_visible(map_unit_index(side, slot), 0);
}

// Sets up the push that push_step() then carries out. The winner of a fight in the open stays put
// without a cooldown. A loser on the map, and a winner on the map when a base was involved, is
// pushed and has to wait kLoserCooldown.
void push_apart(MapState& m, int32_t side) {
    const int32_t slot = side == 0 ? m.engage_unit : m.engage_target;
    MapUnit* u = map_unit(side, slot);
    MapUnit* other = map_unit(1 - side, side == 0 ? m.engage_target : m.engage_unit);
    if (u == nullptr || other == nullptr) return;
    MapPush& push = m.push[side];
    const bool won_in_open = m.battle_outcome == side && m.engage_base == kMapNone;
    if ((u->flags & kUnitOnMap) != 0 && !won_in_open) {
        // The goal mirrors the opponent through this unit, which doubles their distance: with this
        // unit at x 100 and the other at x 80, the goal is x 120, 40 away instead of 20.
        push.to = Vec{2.0f * u->pos.x - other->pos.x, 0.0f, 2.0f * u->pos.z - other->pos.z};
        map_terrain_sample(&push.to);
        push.frames = kPushFrames;
        u->cooldown = kLoserCooldown;
        u->flags &= ~kUnitAtBase;
        u->base = kMapNone;
    } else {
        push.frames = 0;
        u->cooldown = 0;
    }
}

bool push_blocked(const MapState& m, int32_t side, const MapUnit& u, const Vec& at) {
    for (int32_t i = 0; i < kMapRecords; ++i) {
        const MapUnit& o = map_units()[i];
        if (&o == &u || (o.flags & kUnitOnMap) == 0) continue;
        const bool own_side = i < kMapUnits && i / kMapSlots == side;
        const bool partner = i < kMapUnits && !own_side && m.engage_base == kMapNone &&
                             i % kMapSlots == (side == 0 ? m.engage_target : m.engage_unit);
        const bool engaged_base = i >= kMapUnits && i - kMapFirstBaseRecord == m.engage_base;
        // The opponent of an open fight and the engaged base do not block, since the push leads
        // away from them and an overlap at its start must not end it. Other records block with a
        // radius widened by a fifth, so 20 counts as 24.
        if (partner || engaged_base) continue;
        if (hud_circles_overlap(&at, &o.pos, u.radius, o.radius * kPushBlockScale)) return true;
    }
    return false;
}

void push_step(MapState& m, int32_t side) {
    const int32_t slot = side == 0 ? m.engage_unit : m.engage_target;
    MapUnit* u = map_unit(side, slot);
    MapPush& push = m.push[side];
    if (u == nullptr || push.frames <= 0) return;
    // The step is tried on copies. If it is blocked, the push ends and the unit stays where its
    // last good step put it.
    Vec at = u->pos;
    int32_t frames = push.frames;
    hud_vec3_step(&at, &push.to, &frames);
    Vec ground = at;
    const int32_t terrain = map_terrain_sample(&ground);
    const Vec saved = u->pos;
    // The edge test reads the unit's own record, so the trial position is stored there for the
    // call and the old one put back afterwards.
    u->pos = at;
    const bool edge = map_unit_clamp_edge(side, slot) != 0;
    u->pos = saved;
    if (push_blocked(m, side, *u, at) || terrain == kTerrainImpassable || edge) {
        push.frames = 0;
        return;
    }
    push.frames = frames;
    u->pos = Vec{at.x, ground.y + u->height, at.z};
    u->terrain = uint8_t(terrain);
    model_set_pos(map_unit_index(side, slot), &u->pos);
    u->flags |= kUnitReaim;
}

void results(MapState& m) {
    if (m.engage_unit < m.unit_count[0] && all_fallen(unit_get(0, m.engage_unit))) defeat(m, 0, m.engage_unit);
    if (m.engage_target < m.unit_count[1]) {
        if (all_fallen(unit_get(1, m.engage_target))) defeat(m, 1, m.engage_target);
    } else if (MapUnit* u = map_unit(1, m.engage_target)) {
        u->flags |= kUnitDefeated;
    }
    if (save_get_option_b() != int32_t(kSeparateByPush)) {
        map_battle_separate();
    } else {
        push_apart(m, 0);
        push_apart(m, 1);
    }
}

}  // namespace

int map_engagement_step() {
    MapState& m = map_get_state();
    if (m.mode != kMapModeEngage) return 0;
    const bool by_push = save_get_option_b() == int32_t(kSeparateByPush);
    if (m.battle_timer == kSidesSetFrame) {
        battle_side_set_unit(0, m.engage_unit);
        battle_side_set_unit(1, m.engage_target);
        battle_intro_prepare(0);  // the units' pictures are loaded with the map
        snd_play(kSoundBattleIntro);
    }
    if (m.battle_timer >= kSidesSetFrame) battle_intro_step();
    hud_vec3_step(&m.camera_focus, &m.engage_point, &m.camera_frames);
    if (m.battle_timer == kBattleFrame) m.flags |= kMapBattleStart;
    if (m.battle_timer == kResultsFrame) results(m);
    if (m.battle_timer > kPushEndFrame) {
        if (!by_push) {
            if (m.battle_timer < kEndFrame) map_units_push_step();
        } else {
            push_step(m, 0);
            push_step(m, 1);
        }
    }
    if ((m.flags & kMapWonBranch) == 0) ++m.battle_timer;
    const bool pushes_done = m.push[0].frames <= 0 && m.push[1].frames <= 0;
    // Separation by push can end early: if neither unit has push frames left after frame 110, the
    // timer stands at 111 and the mode ends there instead of at 120.
    const bool ended = m.battle_timer >= kEndFrame || (by_push && m.battle_timer > kPushEndFrame + 1 && pushes_done);
    if (!ended) return 0;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t slot = side == 0 ? m.engage_unit : m.engage_target;
        if (slot >= m.unit_count[side]) continue;
        MapUnit& u = *map_unit(side, slot);
        u.flags |= kUnitMoving;
        model_anim_play(map_unit_index(side, slot), kAnimWalk);
        model_anim_queue(map_unit_index(side, slot), kAnimWalk);
    }
    m.engage_unit = m.engage_target = m.engage_base = kMapNone;
    m.mode = kMapModeIdle;
    m.battle_timer = 0;
    return 1;
}
