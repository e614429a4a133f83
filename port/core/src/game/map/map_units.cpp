/*
 * Sets up the map's units and bases in the shared map state and keeps their model rows in step
 * with them. map_bases_init fills the bases from the mission script and the stage's table. It has
 * to come before map_units_init, which copies positions from the bases, ends their list at the
 * first one without a kind, and then places each side's units on the map or in a garrison. The
 * other functions serve the running map, such as entering and leaving a base, upkeep, and starting
 * an engagement.
 */
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

const float kMapUnitSpeed[kSpeedClasses] = {0.75f, 0.6f, 0.5f, 0.4f, 0.25f, 2.0f, 2.0f, 2.0f, 5.0f, 5.0f, 5.0f};

namespace {

// A full turn takes 31 steps, as 31 * 0.2026834 is 6.28319.
constexpr float kRingStepRadians = 0.2026834f;
constexpr uint32_t kRingColorPlayer = 0x10801020;  // R, G, B, A from the high byte
constexpr uint32_t kRingColorEnemy = 0x80101020;
constexpr uint32_t kRingColorNobody = 0x80601020;
constexpr float kRingLift = 0.5f;
constexpr int32_t kResetCameraFrames = 15;
constexpr uint8_t kBaseArena[] = {13, 7, 6, 11, 8, 9, 12, 14, 10};
constexpr uint8_t kBaseArenaOther = 14;
constexpr int32_t kShopChanceRange = 101;
constexpr uint16_t kMonsterNone = 0xFFFF;
constexpr int32_t kMarshalLast = 56;
constexpr uint8_t kTeamMaskUsable = 0x0E;
constexpr int32_t kTeamLast = 9;
constexpr int32_t kAnimIdle = 0;
constexpr int32_t kAnimWalk = 4;
constexpr int32_t kUnitRows = 20;

uint32_t ring_color_of(int32_t owner) {
    return owner == 0 ? kRingColorPlayer : owner == 1 ? kRingColorEnemy : kRingColorNobody;
}

void warn_monster(const char* why, int32_t id) {
    std::fprintf(stderr, "[map] monster %d: %s: refused\n", id, why);
}

}  // namespace

// The first entry whose id is flagged as having a roster leads the unit. The id is checked against
// the table's size before it serves as an index. With no such entry the answer is 0, even if that
// entry is empty, so callers must cope with an id that has no definition.
int32_t map_unit_lead_entry(const BattleUnit& u) {
    for (int32_t k = 0; k < 3; ++k) {
        const uint16_t id = u.monster[k].id;
        if (id < kMonsterFlagEntries && (monster_flags[id] & kMonsterHasRoster) != 0) return k;
    }
    return 0;
}

Formation* map_unit_formation(int32_t side, int32_t slot) {
    const BattleUnit* u = unit_get(side, slot);
    if (u == nullptr) return nullptr;
    return formation_get(side, u->side_team & 0x0F);
}

// Takes move class, speed class and radius from the monster; on false, nothing in u has been
// changed. move_speed holds two values, so 0x23 means speed class 2 and move class 3, and a
// size_class of 0x20 gives a radius of 20.
bool map_unit_refresh_class(MapUnit& u, const BattleUnitMonster& monster) {
    const MonsterDef* def = monster_def_get(monster.id);
    if (def == nullptr) return false;
    const uint8_t speed = monster.stats.move_speed >> 4;
    // Stats that were never worked out may name a class past the table: every step would read past it.
    if (speed >= kSpeedClasses) {
        warn_monster("a speed class past the speed table", monster.id);
        return false;
    }
    u.move_class = monster.stats.move_speed & 0x0F;
    u.speed_class = speed;
    u.radius = 10.0f * float(def->size_class >> 4);
    return true;
}

void map_unit_ring_init(MapUnit& u, int32_t side) {
    u.ring_color = ring_color_of(side);
    u.ring_radius = u.radius;
    for (int32_t i = 0; i < kRingPoints; ++i) {
        // Angles are 16-bit, with 32768 for half a turn, so point 1 lies at 2114. Adding 0x4000, a
        // quarter turn, makes the sine a cosine: point 0 is at x 0 and z equal to the radius.
        const int32_t angle = int32_t(float(i) * kRingStepRadians * 32768.0f / kPi);
        u.ring[i] = Vec{sin16(angle) * u.radius, 0.0f, sin16(angle + 0x4000) * u.radius};
    }
    u.ring_lift = kRingLift;
}

int map_unit_enter_base(int32_t side, int32_t slot) {
    MapUnit* u = map_unit(side, slot);
    MapBase* base = u != nullptr ? map_base_get(u->base) : nullptr;
    if (base == nullptr) return 0;
    // A full garrison does not keep the unit out; it just goes unlisted. The list is not searched
    // for the slot, so entering twice without map_base_garrison_remove in between would list it
    // twice.
    if (base->garrison_count < kMapSlots) base->garrison[base->garrison_count++] = uint8_t(slot);
    u->pos = u->target = base->pos;
    const int32_t row = map_unit_index(side, slot);
    model_anim_queue(row, kAnimWalk);
    u->flags &= ~kUnitOnMap;
    model_set_visible(row, 0);
    return 1;
}

void map_base_garrison_remove(int32_t b, int32_t slot) {
    MapBase* base = map_base_get(b);
    if (base == nullptr) return;
    const int32_t count = std::min<int32_t>(base->garrison_count, kMapSlots);
    for (int32_t j = 0; j < count; ++j) {
        if (base->garrison[j] != slot) continue;
        // Closes the gap and keeps the order: taking 7 out of 4, 7, 9 leaves 4, 9 and kMapNone,
        // with the count at 2.
        std::copy(base->garrison + j + 1, base->garrison + count, base->garrison + j);
        base->garrison[count - 1] = kMapNone;
        --base->garrison_count;
        return;
    }
}

int32_t map_base_arena(int32_t kind) {
    return kind >= 0 && kind < int32_t(sizeof kBaseArena) ? kBaseArena[kind] : kBaseArenaOther;
}

int32_t map_army_upkeep() {
    const MapState& m = map_get_state();
    int32_t power = 0;
    for (int32_t i = 0; i < m.unit_count[0]; ++i) {
        const BattleUnit* u = map_units()[i].unit;
        if (u == nullptr) continue;
        for (const BattleUnitMonster& mon : u->monster)
            if (mon.id != kMonsterNone) power += mon.stats.power;
    }
    // A tenth of the player's summed power, rounded down: 257 gives 25.
    return power / 10;
}

// Moves the aff values of the marshal and of each living monster toward each other, one monster
// after another, so later monsters meet a marshal already changed. With amount 1, a marshal at 100
// and monsters at 110, 90 and 102 end as 101 and 109, 91, 101. The result is 0 only for a side
// above 1, not when there was nothing to move.
int unit_affinity_converge(int32_t side, int32_t slot, int32_t amount) {
    if (side > 1) return 0;
    BattleUnit* u = unit_get(side, slot);
    if (u == nullptr || u->marshal == nullptr) return 1;
    for (BattleUnitMonster& mon : u->monster) {
        if (mon.id == kMonsterNone || mon.roster == nullptr || mon.stats.hp_now == 0) continue;
        for (int32_t k = 0; k < 3; ++k) {
            int32_t a = u->marshal->aff[k], b = mon.roster->aff[k];
            if (a < b) {
                a += amount;
                b -= amount;
            } else if (a > b) {
                a -= amount;
                b += amount;
            }
            // Clamped before the cast, which would otherwise wrap -1 to 255.
            u->marshal->aff[k] = uint8_t(std::clamp(a, 0, 255));
            mon.roster->aff[k] = uint8_t(std::clamp(b, 0, 255));
        }
    }
    return 1;
}

void map_reset_windows() {
    MapState& m = map_get_state();
    m.pointer_flags &= ~kPointerFollow;
    m.focus_index = 0;
    m.camera_frames = kResetCameraFrames;
    map_windows_init();
}

void map_engage_begin(int32_t unit, int32_t target, int32_t base) {
    MapState& m = map_get_state();
    m.hud_counter = 0;
    m.mode = kMapModeEngage;
    m.phase = 0;
    m.engage_unit = uint8_t(unit);
    m.engage_target = uint8_t(target);
    m.engage_base = uint8_t(base);
    m.guide_rebuild = 1;
    map_reset_windows();
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[map] engagement: player unit %d against enemy unit %d, base %d\n", unit, target, base);
}

void map_bases_init() {
    MapState& m = map_get_state();
    const MissionScript& s = *map_get_script();
    m.bases_player = 0;
    m.hq_player = m.hq_enemy = kMapNone;
    const StageBaseDef* row = stage_bases(m.stage);
    for (int32_t b = 0; b < kMapBases; ++b) {
        MapBase& base = *map_base_get(b);
        const MissionBase& src = s.bases[b];
        // Whatever an earlier map left is wiped first, so fields not filled below start from their
        // defaults.
        base = MapBase{};
        if (row != nullptr) {
            base.pos = Vec{2.0f * row[b].x, row[b].y, 2.0f * row[b].z};
            base.angle = row[b].angle;
            base.radius = row[b].radius;
            base.kind = row[b].kind;
        } else {
            // Without a stage row no base has a kind, and map_units_init then counts no bases at
            // all.
            base.kind = kStageBaseNone;
        }
        base.owner = src.owner;
        base.heal_rule = src.heal_rule;
        base.shop_flags = src.role & 0x0F;
        for (int32_t k = 0; k < 2; ++k) base.facility[k] = src.facility[k] == 255 ? 0 : src.facility[k];
        base.capture_gold = uint16_t(src.capture_gold * 10);
        base.capture_card = src.capture_card;
        base.shop_chance = src.shop_chance;
        const bool shop = base.facility[0] == kFacilityShop || base.facility[1] == kFacilityShop;
        // The remainder runs from 0 to 100, so a chance of 100 opens the shop in every case, and a
        // chance of 0 still does when 0 is drawn. With a shop facility no number is drawn, which
        // also leaves the random sequence where it was.
        if (shop || base.shop_chance >= SBL_Rand() % kShopChanceRange) base.shop_flags |= kShopOpen;
        for (int32_t k = 0; k < 3; ++k) {
            const SkillDef* skill = skill_def_get(src.shop[k]);
            base.shop[k] = MapBase::ShopEntry{src.shop[k], 255, uint16_t(skill != nullptr ? skill->stock_price / 2 : 0)};
        }
        std::fill(std::begin(base.garrison), std::end(base.garrison), kMapNone);
        if (base.owner == 0) m.bases_player |= 1u << b;
        // The role sits in the low four bits and is masked out here, as kShopOpen may have been
        // added to the same field.
        if ((base.shop_flags & 0x0F) == kBaseRoleHeadquarters) {
            if (base.owner == 0) m.hq_player = uint8_t(b);
            if (base.owner == 1) m.hq_enemy = uint8_t(b);
        }
    }
}

void map_models_place() {
    MapUnit* units = map_units();
    for (int32_t i = 0; i < kMapUnits; ++i) {
        MapUnit& u = units[i];
        if ((u.flags & kUnitOnMap) == 0) {
            model_set_visible(i, 0);
            continue;
        }
        u.rot.y = std::atan2(u.vel.x, u.vel.z);
        model_set_pos(i, &u.pos);
        model_set_rot(i, &u.rot);
        model_set_visible(i, 1);
    }
    // A base past the end of the list (or on a debug map) is not on the map and
    // keeps what the scenery gave its row.
    for (int32_t b = 0; b < kMapBases; ++b) {
        const MapUnit& r = units[kMapFirstBaseRecord + b];
        model_set_pos(kMapBaseRowFirst + b, &r.pos);
        model_set_rot(kMapBaseRowFirst + b, &r.rot);
        if (r.flags & kUnitOnMap) model_set_visible(kMapBaseRowFirst + b, 1);
    }
}

namespace {

// place_unit relies on this test, since it uses the unit and its formation without looking for
// null.
bool unit_usable(int32_t side, int32_t slot) {
    const BattleUnit* u = unit_get(side, slot);
    const Formation* f = map_unit_formation(side, slot);
    if (u == nullptr || f == nullptr) return false;
    // The mask drops the lowest bit: team 9 becomes 8 and passes, team 10 stays 10 and is refused.
    return (u->side_team & kTeamMaskUsable) <= kTeamLast && f->marshal <= kMarshalLast;
}

void place_unit(int32_t side, int32_t slot, int32_t* not_deployed) {
    const int32_t row = map_unit_index(side, slot);
    MapUnit& u = map_units()[row];
    u.unit = unit_get(side, slot);
    u.marshal = map_unit_formation(side, slot)->marshal;
    if (side == 0) unit_affinity_converge(0, slot, 1);
    if (!map_unit_refresh_class(u, u.unit->monster[map_unit_lead_entry(*u.unit)])) {
        // The unit keeps class 0 (the slowest ground unit) rather than reading past the table.
        u.move_class = u.speed_class = 0;
    }
    const MissionPlacement& p = map_get_script()->placement[row];
    if (p.mode == kPlacementOnMap) {
        u.pos = u.target = Vec{float(p.x), 0.0f, float(p.z)};
        // The unit starts out heading for the origin: from x 300, z 400 the distance is 500, and a
        // speed of 0.5 gives a velocity of -0.3, -0.4. At the origin itself there is no direction,
        // so the velocity is set to zero instead of dividing by zero.
        const float d = std::sqrt(u.pos.x * u.pos.x + u.pos.z * u.pos.z);
        const float speed = kMapUnitSpeed[u.speed_class];
        u.vel = d != 0.0f ? Vec{-u.pos.x / d * speed, 0.0f, -u.pos.z / d * speed} : Vec{};
        u.rot.y = std::atan2(u.vel.x, u.vel.z);
        u.flags |= kUnitOnMap;
        model_set_pos(row, &u.pos);
        model_set_rot(row, &u.rot);
        model_set_visible(row, 1);
        if (side == 0) {
            u.flags &= ~kUnitMoving;
            model_anim_queue(row, kAnimIdle);
            u.terrain = uint8_t(map_terrain_sample(&u.pos));
        } else {
            u.flags |= kUnitMoving;
            model_anim_queue(row, kAnimWalk);
        }
    } else if (p.mode == kPlacementInBase && p.base < kMapBases) {
        MapBase& base = *map_base_get(p.base);
        u.pos = base.pos;
        u.target = Vec{base.pos.x + 2.0f, base.pos.y, base.pos.z + 2.0f};
        u.base = p.base;
        if (base.garrison_count < kMapSlots) base.garrison[base.garrison_count++] = uint8_t(slot);
        model_anim_queue(row, kAnimWalk);
        u.flags &= ~kUnitOnMap;
        model_set_visible(row, 0);
    } else {
        ++*not_deployed;
    }
}

}  // namespace

void map_units_init() {
    MapState& m = map_get_state();
    MapUnit* units = map_units();
    // Rows are hidden up front, because the loops below do not touch the models of slots that turn
    // out unusable or undeployed.
    for (int32_t row = 0; row < kUnitRows; ++row) model_set_visible(row, 0);
    for (int32_t i = 0; i < kMapRecords; ++i) {
        units[i].flags = 0;
        units[i].respawn = 0;
        units[i].unit = nullptr;
        units[i].base_record = nullptr;
        units[i].base = kMapNone;
        units[i].cooldown = 0;
    }
    m.unit_count[2] = kMapBases;
    for (int32_t b = 0; b < kMapBases; ++b) {
        MapUnit& r = units[kMapFirstBaseRecord + b];
        MapBase& base = *map_base_get(b);
        r.base_record = &base;
        r.pos = base.pos;
        r.radius = float(base.radius) * 10.0f;
        r.rot = Vec{0.0f, float(base.angle) * kPi / 180.0f, 0.0f};
        r.ring_color = ring_color_of(base.owner);
        if (base.kind == kStageBaseNone) {
            // The first base without a kind ends the list, so bases must be stored without gaps.
            m.unit_count[2] = uint8_t(b);
            break;
        }
        r.flags |= kUnitOnMap;
        model_set_pos(kMapBaseRowFirst + b, &r.pos);
        model_set_rot(kMapBaseRowFirst + b, &r.rot);
        model_set_visible(kMapBaseRowFirst + b, 1);
    }
    for (int32_t side = 0; side < 2; ++side) {
        int32_t count = kMapSlots, not_deployed = 0;
        for (int32_t slot = 0; slot < kMapSlots; ++slot) {
            if (!unit_usable(side, slot)) {
                count = slot;
                break;
            }
            MapUnit& u = units[map_unit_index(side, slot)];
            u.target_kind = u.target_index = u.sortie_kind = u.sortie_index = kMapNone;
            u.glow = u.trail_alpha = 0;
            u.height = 0.0f;
            // Cleared before place_unit, which sets both for a unit on the map.
            u.vel = u.rot = Vec{};
            place_unit(side, slot, &not_deployed);
        }
        // Other loops walk the slots from 0 up to this count. With 5 usable slots and 2 not
        // deployed it is 3, so the undeployed ones are expected to come last.
        m.unit_count[side] = uint8_t(count - not_deployed);
    }
}
