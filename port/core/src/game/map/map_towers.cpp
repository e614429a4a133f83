// Bases at work: garrisons heal on the clock, defeated units return home after
// their countdown, and towers fire at enemy units in range with a short scene.
#include <algorithm>
#include <iterator>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

constexpr uint16_t kMonsterNone = 0xFFFF;
constexpr uint8_t kHealRuleSlow = 5;
constexpr uint8_t kHealSecondLate = 16;
constexpr uint8_t kFacilityHospital = 4;
constexpr uint8_t kFacilityWatchtower = 5;
constexpr int32_t kHospitalHeal = 2;
constexpr uint8_t kAbilityHealing = 3;
constexpr float kTowerRange = 250.0f;
constexpr float kWatchtowerRange = 500.0f;
constexpr int32_t kTowerCameraFrames = 20;
constexpr int16_t kTowerReloadFrames = 3600;
constexpr int32_t kTowerDamageDelay = 30;
constexpr float kTowerDamageShare = 0.7f;
constexpr int32_t kRespawnFrames = 9000;
constexpr uint32_t kSkyResync = kMapSkyResync;

// Decides from the clock whether a base heals in this call, with no memory of the last heal. A
// rule other than 5 heals at second 0 for either side. Beyond that, side 0 heals again at second
// 16 under rule 0, and under rule 5 only at second 0 of even minutes, while side 1 under rule 5
// heals at second 16 of each minute.
bool heals_now(int32_t side, uint8_t rule, uint8_t minute, uint8_t second) {
    if (rule != kHealRuleSlow && second == 0) return true;
    if (side == 0) return (rule == 0 && second == kHealSecondLate) || (rule == kHealRuleSlow && second == 0 && minute % 2 == 0);
    return rule == kHealRuleSlow && second == kHealSecondLate;
}

void heal(MapUnit& u, const MapBase& base) {
    BattleUnit* unit = u.unit;
    if (unit == nullptr) return;
    // One point, plus 2 for a hospital in either slot and 1 for the marshal's ability, so 6 at
    // most.
    int32_t amount = 1;
    if (base.facility[0] == kFacilityHospital) amount += kHospitalHeal;
    if (base.facility[1] == kFacilityHospital) amount += kHospitalHeal;
    if (unit->marshal_def != nullptr && unit->marshal_def->ability == kAbilityHealing) amount += 1;
    for (BattleUnitMonster& mon : unit->monster) {
        // A monster at 0 is passed over, so healing does not bring one back; respawn does that.
        if (mon.id == kMonsterNone || mon.stats.hp_now == 0) continue;
        mon.stats.hp_now = uint16_t(std::min<int32_t>(mon.stats.hp_now + amount, mon.stats.hp));
    }
}

// Tried again on each tick after the countdown, as the defeated flag stays set until the side's
// headquarters is found and belongs to it.
void respawn(MapState& m, int32_t side, int32_t slot, MapUnit& u) {
    const uint8_t home = side == 0 ? m.hq_player : m.hq_enemy;
    const MapBase* base = map_base_get(home);
    if (base == nullptr || base->owner != side) return;
    // map_unit_enter_base reads u.base, so it has to be set first.
    u.base = home;
    map_unit_enter_base(side, slot);
    if (u.unit != nullptr) {
        for (BattleUnitMonster& mon : u.unit->monster)
            if (mon.id != kMonsterNone) mon.stats.hp_now = uint16_t(mon.stats.hp / 2);
    }
    u.flags &= ~kUnitDefeated;
}

// Looks for a unit that a tower of base b can fire at and, if there is one, records the whole shot
// in the map state and pauses the map. The first unit in slot order within range is taken, not the
// nearest.
bool find_target(MapState& m, int32_t b) {
    MapBase& base = *map_base_get(b);
    for (int32_t slot = 0; slot < 2; ++slot) {
        const uint8_t kind = base.facility[slot];
        if (kind != kFacilityGroundTower && kind != kFacilityAirTower) continue;
        // The reload also runs down in a base nobody owns, since the owner is tested after it.
        if (base.tower_reload[slot] > 0) {
            --base.tower_reload[slot];
            continue;
        }
        if (base.owner > 1) continue;
        const int32_t side = 1 - base.owner;
        // The other facility slot decides: a watchtower there doubles the reach from 250 to 500.
        // The unit's own radius is added, so a unit of radius 20 can be hit from 270.
        const float range = base.facility[1 - slot] == kFacilityWatchtower ? kWatchtowerRange : kTowerRange;
        for (int32_t i = 0; i < m.unit_count[side]; ++i) {
            const MapUnit& u = *map_unit(side, i);
            if ((u.flags & kUnitOnMap) == 0 || (u.flags & kUnitDefeated) != 0) continue;
            if (u.move_class != kind - 1) continue;
            if (hud_distance3(&base.pos, &u.pos) > range + u.radius) continue;
            m.camera_frames = kTowerCameraFrames;
            m.tower_saved_focus = m.camera_focus;
            m.tower_step = 0;
            m.tower_base = uint8_t(b);
            m.tower_slot = uint8_t(slot);
            m.tower_event = uint8_t(kind - 1);
            m.tower_target_side = uint8_t(side);
            m.tower_target_slot = uint8_t(i);
            m.flags |= kMapPaused;
            if (base.owner == 1) m.events |= kMapFacilityEvent;
            return true;
        }
    }
    return false;
}

// Puts the base models back to what the base records hold once the tower's event has stopped, and
// resets the pointer's scale along with them.
void restore_base_rows() {
    const Vec base_scale{2.0f, 2.0f, 2.0f}, pointer_scale{5.0f, 5.0f, 5.0f};
    for (int32_t b = 0; b < kMapBases; ++b) {
        const MapUnit& r = map_units()[kMapFirstBaseRecord + b];
        if ((r.flags & kUnitOnMap) == 0) continue;
        model_set_pos(kMapBaseRowFirst + b, &r.pos);
        model_set_rot(kMapBaseRowFirst + b, &r.rot);
        model_set_scale(kMapBaseRowFirst + b, &base_scale);
    }
    model_set_scale(kMapPointerRow, &pointer_scale);
}

void tower_damage(MapState& m) {
    MapUnit& target = *map_unit(m.tower_target_side, m.tower_target_slot);
    BattleUnit* u = unit_get(m.tower_target_side, m.tower_target_slot);
    if (u == nullptr) return;
    for (BattleUnitMonster& mon : u->monster) {
        if (mon.id == kMonsterNone) continue;
        // The loss is a share of full health, not of what is left: with hp 200 it is 140, so 150
        // drops to 10, and 140 or less to 0.
        const int32_t loss = int32_t(float(mon.stats.hp) * kTowerDamageShare);
        mon.stats.hp_now = loss >= mon.stats.hp_now ? 0 : uint16_t(mon.stats.hp_now - loss);
    }
    // Empty entries are part of this test, so they must hold hp_now 0 for the unit to fall.
    const bool fallen = std::all_of(std::begin(u->monster), std::end(u->monster),
                                    [](const BattleUnitMonster& mon) { return mon.stats.hp_now == 0; });
    if (!fallen) return;
    target.flags = (target.flags & ~(kUnitOnMap | kUnitMoving)) | kUnitDefeated;
    target.respawn = kRespawnFrames;
    model_set_visible(map_unit_index(m.tower_target_side, m.tower_target_slot), 0);
}

}  // namespace

int map_units_tick() {
    MapState& m = map_get_state();
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) {
            MapUnit& u = *map_unit(side, slot);
            // A defeated unit neither heals nor cools down; it only counts down its respawn time
            // and then tries to return.
            if (u.flags & kUnitDefeated) {
                if (u.respawn > 0) --u.respawn;
                else respawn(m, side, slot, u);
                continue;
            }
            if ((u.flags & kUnitOnMap) == 0) {
                const MapBase* base = map_base_get(u.base);
                if (base != nullptr && heals_now(side, base->heal_rule, m.clock[2], m.clock[3])) heal(u, *base);
            }
            if (u.cooldown != 0) --u.cooldown;
        }
    }
    return 1;
}

// Plays a shot as steps spread over many ticks: 0 swings the camera to the target and starts the
// event, 1 waits for its end, 2 holds for 30 ticks and applies the damage, 3 swings the camera
// back and lifts the pause. A shown notice holds the scene where it is.
void map_towers_update() {
    MapState& m = map_get_state();
    if ((m.flags & kMapPaused) == 0) {
        for (int32_t b = 0; b < m.unit_count[2]; ++b)
            if (find_target(m, b)) break;
    }
    // A shot found above pauses the map and takes its first camera step at once.
    if ((m.flags & kMapPaused) == 0 || (m.notice_flags & kHudShown)) return;
    // The camera swings while the units stand still: the bases follow the view.
    map_bases_show_in_view();
    const MapUnit& target = *map_unit(m.tower_target_side, m.tower_target_slot);
    switch (m.tower_step) {
        case 0:
            if (m.camera_frames > 0) {
                hud_vec3_step(&m.camera_focus, &target.pos, &m.camera_frames);
                map_camera_apply();
                return;
            }
            // The reload starts here but does not run during the scene, as find_target is not
            // called while the map is paused.
            map_base_get(m.tower_base)->tower_reload[m.tower_slot] = kTowerReloadFrames;
            evt_start(m.tower_event);
            m.flags |= kMapTowerShot;
            m.tower_step = 1;
            return;
        case 1:
            if (evt_is_running()) return;
            evt_stop();
            m.flags |= kSkyResync;
            restore_base_rows();
            m.tower_delay = kTowerDamageDelay;
            m.tower_step = 2;
            return;
        case 2:
            if (m.tower_delay > 0) {
                --m.tower_delay;
                return;
            }
            tower_damage(m);
            m.camera_frames = kTowerCameraFrames;
            m.tower_step = 3;
            return;
        case 3:
            if (m.camera_frames > 0) {
                hud_vec3_step(&m.camera_focus, &m.tower_saved_focus, &m.camera_frames);
                map_camera_apply();
                return;
            }
            m.tower_step = kTowerIdle;
            m.flags &= ~(kMapPaused | kMapTowerShot);
            return;
        default:
            return;
    }
}
