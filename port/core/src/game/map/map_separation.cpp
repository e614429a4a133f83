// After a battle the two units that fought are moved apart: each slides to a
// separation point over ten frames, units standing there are pushed aside in a
// chain, points that end inside a base are moved out, and losers cool down.
#include <cmath>

#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/model_objects.h"

namespace {

constexpr int32_t kPushFrames = 10;
constexpr uint8_t kLoserCooldown = 150;
// Matches the two sides of eight slots, so a chain through every unit still fits the stack.
constexpr int32_t kChainDepth = 16;

struct ChainEntry {
    uint8_t side, slot;
};

// The unit vector from a to b in x and z; zero when they share x and z.
void unit_vector(const Vec& a, const Vec& b, float* x, float* z) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    *x = len != 0.0f ? dx / len : 0.0f;
    *z = len != 0.0f ? dz / len : 0.0f;
}

// The flag keeps the unit from being picked again while this battle's pushes are worked out; the
// frame count is what later makes it slide.
void start_push(MapUnit& u, float x, float z) {
    u.push_to = Vec{x, 0.0f, z};
    map_terrain_sample(&u.push_to);
    u.flags |= kUnitPushed;
    u.push_frames = kPushFrames;
}

// Walks the chain depth first. The unit on top of the stack looks for an unpushed unit on the map
// whose present position overlaps its push point; that unit gets a push point of its own and
// becomes the new top. The start must already carry kUnitPushed and a push point, or it could find
// itself.
void chain_push(const MapState& m, ChainEntry start) {
    ChainEntry stack[kChainDepth];
    for (ChainEntry& e : stack) e = ChainEntry{kMapNone, kMapNone};
    stack[0] = start;
    int32_t n = 0;
    while (true) {
        const MapUnit& c = *map_unit(stack[n].side, stack[n].slot);
        MapUnit* found = nullptr;
        ChainEntry at{};
        for (int32_t side = 0; side < 2 && found == nullptr; ++side) {
            for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) {
                MapUnit& u = *map_unit(side, slot);
                if ((u.flags & kUnitOnMap) == 0 || (u.flags & kUnitPushed) != 0) continue;
                if (!hud_circles_overlap(&c.push_to, &u.pos, c.radius, u.radius)) continue;
                found = &u;
                at = ChainEntry{uint8_t(side), uint8_t(slot)};
                break;
            }
        }
        // Every unit is pushed at most once, so the chain cannot grow past the units.
        if (found != nullptr && n + 1 < kChainDepth) {
            float x, z;
            // The direction runs from the pusher's destination, not from where it stands now, and
            // the distance makes the circles just touch: with a push point at x 100, radius 10,
            // and a unit at x 105, radius 20, the unit goes to x 130.
            unit_vector(c.push_to, found->pos, &x, &z);
            const float d = c.radius + found->radius;
            found->push_to = Vec{c.push_to.x + x * d, found->push_to.y, c.push_to.z + z * d};
            found->flags |= kUnitPushed;
            found->push_frames = kPushFrames;
            stack[++n] = at;
            continue;
        }
        // Nothing more overlaps the top unit, so step back to its pusher, which searches again
        // from the first slot for further neighbours.
        if (n == 0) return;
        stack[n--] = ChainEntry{kMapNone, kMapNone};
    }
}

// Sums the shifts that would bring each overlapping push point to the base's rim, then adds the
// one total to every pushed unit, so their spacing stays as the chain set it. With radii 10 and 40
// and a point 30 from the base's centre along x, the shift is 50 - 30 = 20.
void base_correction(const MapState& m) {
    float wx = 0.0f, wz = 0.0f;
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) {
            const MapUnit& u = *map_unit(side, slot);
            if ((u.flags & kUnitOnMap) == 0 || (u.flags & kUnitPushed) == 0) continue;
            for (int32_t b = 0; b < m.unit_count[2]; ++b) {
                const MapBase& base = *map_base_get(b);
                const float br = float(base.radius) * 10.0f;
                if (!hud_circles_overlap(&u.push_to, &base.pos, u.radius, br)) continue;
                const float cx = u.push_to.x - base.pos.x, cz = u.push_to.z - base.pos.z;
                const float len = std::sqrt(cx * cx + cz * cz);
                const float r = u.radius + br;
                if (len != 0.0f) {
                    wx += r * cx / len - cx;
                    wz += r * cz / len - cz;
                }
                os_report("[%d][%d]-%d\n", side, slot, b);
                os_report("(%f,%f)\n\n", wz, wx);
            }
        }
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kMapSlots; ++slot) {
            MapUnit& u = *map_unit(side, slot);
            if ((u.flags & kUnitPushed) == 0) continue;
            u.push_to.x += wx;
            u.push_to.z += wz;
            // The height has to be sampled again because x and z have changed.
            map_terrain_sample(&u.push_to);
        }
    }
}

}  // namespace

// Keeps the unit's whole circle inside the map's square, not just its centre.
void map_clamp_push(MapUnit& u) {
    const float limit = kMapEdge - u.radius;
    u.push_to.x = std::fmax(-limit, std::fmin(limit, u.push_to.x));
    u.push_to.z = std::fmax(-limit, std::fmin(limit, u.push_to.z));
}

// Sets push points and cooldowns only; map_units_push_step does the moving. Returns 0 on every
// path, and changes nothing when an engaged slot is out of range or the base has no owner of side
// 0 or 1.
int map_battle_separate() {
    MapState& m = map_get_state();
    MapUnit* p = map_unit(0, m.engage_unit);
    MapUnit* e = map_unit(1, m.engage_target);
    if (p == nullptr || e == nullptr) return 0;
    ChainEntry start{};
    if (m.engage_base != kMapNone) {
        const MapBase* base = map_base_get(m.engage_base);
        if (base == nullptr || base->owner > 1) return 0;
        // The attacker is the side that doesn't own the base, and it alone is sent back here.
        const int32_t side = base->owner == 0 ? 1 : 0;
        MapUnit& a = side == 1 ? *e : *p;
        const float br = float(base->radius) * 10.0f;
        float x, z;
        unit_vector(base->pos, a.pos, &x, &z);
        // Leaves a gap of one base radius between the circles: base 40 and unit 10 give 90 from
        // centre to centre.
        const float d = 2.0f * br + a.radius;
        a.push_to = Vec{base->pos.x + x * d, 0.0f, base->pos.z + z * d};
        map_clamp_push(a);
        start_push(a, a.push_to.x, a.push_to.z);
        a.cooldown = m.battle_outcome == side ? 0 : kLoserCooldown;
        start = ChainEntry{uint8_t(side), side == 1 ? m.engage_target : m.engage_unit};
        os_report("type %d\nb %x\np %f\ne %f\n", base->owner, m.engage_base, base->owner == 0 ? br : a.radius,
                  base->owner == 0 ? a.radius : br);
    } else {
        float x, z;
        unit_vector(p->pos, e->pos, &x, &z);
        const Vec p_at = p->pos, e_at = e->pos;
        // Each moves towards the other by twice the other's radius, so touching units trade
        // places: radius 10 at x 0 and radius 20 at x 30 end at 40 and 10, still 30 apart.
        start_push(*p, p_at.x + x * 2.0f * e->radius, p_at.z + z * 2.0f * e->radius);
        p->cooldown = m.battle_outcome == 0 ? 0 : kLoserCooldown;
        start_push(*e, e_at.x - x * 2.0f * p->radius, e_at.z - z * 2.0f * p->radius);
        e->cooldown = m.battle_outcome == 1 ? 0 : kLoserCooldown;
        // Equal radii skip the chain and the base correction; the slide still runs, as push_frames
        // stays set.
        if (p->radius == e->radius) {
            for (int32_t side = 0; side < 2; ++side)
                for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) map_unit(side, slot)->flags &= ~kUnitPushed;
            return 0;
        }
        start = p->radius > e->radius ? ChainEntry{0, m.engage_unit} : ChainEntry{1, m.engage_target};
    }
    chain_push(m, start);
    base_correction(m);
    // The mark serves this calculation only; left set, it would hide these units from the next
    // battle's chain search.
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) map_unit(side, slot)->flags &= ~kUnitPushed;
    return 0;
}

void map_units_push_step() {
    const MapState& m = map_get_state();
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) {
            MapUnit& u = *map_unit(side, slot);
            if (u.push_frames == 0) continue;
            const Vec old = u.pos;
            hud_vec3_step(&u.pos, &u.push_to, &u.push_frames);
            Vec ground = u.pos;
            const int32_t terrain = map_terrain_sample(&ground);
            // Impassable ground ends the slide at the last good position, dropping the remaining
            // frames.
            if (terrain == kTerrainImpassable) {
                u.pos = old;
                u.push_frames = 0;
                continue;
            }
            u.terrain = uint8_t(terrain);
            u.pos.y = ground.y + u.height;
            model_set_pos(map_unit_index(side, slot), &u.pos);
            u.flags |= kUnitReaim;
        }
    }
}
