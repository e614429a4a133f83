/*
 * Keeps a beam of motes strung between two points of a monster. Each call spawns at most one mote
 * per group, then places all motes from the current joints plus a stored offset, so the beam moves
 * with them.
 */
#include "port/core/src/game/fxkit/fx_mote_beam.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr int32_t kGroupSize = kFxMoteBeamMotes / kFxMoteBeamGroups;
constexpr float kNinths = 9.0f;

// Centres a random draw on zero and scales it to hundredths: a draw of 40 with range 50 gives
// 0.15.
float spread(int32_t range) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f; }

void spawn(FxMote* m, Vec* offset, const FxMoteBeamLook& look, int32_t group) {
    std::memset(m, 0, sizeof(*m));
    m->delay = static_cast<uint8_t>((fx_rand() >> 4) & 3);
    m->flags = static_cast<uint8_t>(fx_rand() & 0x30);
    m->life = m->total = 16;
    m->texture = look.texture;
    m->colour = look.colour;
    if (look.random_blue) {
        m->colour.b = static_cast<uint8_t>(112 + ((fx_rand() >> 4) & 63));
        m->colour.a = static_cast<uint8_t>(64 | ((fx_rand() >> 4) & 63));
    }
    m->radius = 1.5f + 0.3f * static_cast<float>(group);
    m->growth = spread(50) + 0.015f;
    offset->x = spread(50);
    offset->y = spread(50);
    offset->z = spread(50);
    m->spin = spread(300);
}

// The point `share` ninths of the way from p0 to p1, in the look's arithmetic.
Vec along(const Vec& p0, const Vec& p1, float share, bool step_first) {
    // Dividing first rounds differently from multiplying first, so the two forms can differ in the
    // last bits.
    if (step_first) {
        const Vec d = {(p1.x - p0.x) / kNinths, (p1.y - p0.y) / kNinths, (p1.z - p0.z) / kNinths};
        return {share * d.x + p0.x, share * d.y + p0.y, share * d.z + p0.z};
    }
    return {p0.x + (p1.x - p0.x) * share / kNinths, p0.y + (p1.y - p0.y) * share / kNinths,
            p0.z + (p1.z - p0.z) * share / kNinths};
}

}  // namespace

Vec fx_mote_beam(FxMote* motes, Vec* offsets, MonsterMask owner, const FxMoteBeamLook& look, int32_t ninths) {
    // A joint that gives no position counts as the origin on this tick.
    Vec p0 = {0.0f, 0.0f, 0.0f}, p1 = {0.0f, 0.0f, 0.0f};
    fx_point_query(owner, 0, &p0);
    fx_point_query(owner, 1, &p1);
    for (int32_t g = 0; g < kFxMoteBeamGroups; ++g) {
        FxMote* m = fx_pool_take(&motes[g * kGroupSize], kGroupSize);
        // The slot's index in motes selects its offset, so both arrays must run in parallel with
        // 64 entries.
        if (m != nullptr) spawn(m, &offsets[m - motes], look, g);
    }
    for (int32_t k = 0; k < kFxMoteBeamMotes; ++k) {
        // Groups 0 to 7 sit at ninths 1 to 8, leaving both joints free; mote 17 is in group 2, at
        // three ninths.
        const Vec at = along(p0, p1, static_cast<float>(k / kGroupSize + 1), look.step_first);
        const Vec& o = offsets[k];
        motes[k].position = {at.x + o.x, at.y + o.y, at.z + o.z};
    }
    return along(p0, p1, static_cast<float>(ninths), look.step_first);
}
