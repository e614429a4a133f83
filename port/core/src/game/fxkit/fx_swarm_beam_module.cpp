/*
 * Runs one effect from the module's table of joints, colours and frames. A non-negative command
 * clears the record, takes the textures and binds the owner points; a negative one runs a tick.
 * Within a tick the points are refreshed, then part_update builds and draws the parts from the
 * stored state, and last the schedule may raise the phase. That phase is what the light and the
 * ramps go by, so what they do changes on the tick after a step. The parts' progress lives in the
 * record and is advanced after the draws.
 */
#include "port/core/src/game/fxkit/fx_swarm_beam_module.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_family_frame.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// Top of the 0 to 16384 fixed-point scale on which the ramps, the light's level and its travel are
// counted.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kHitting = 5;
constexpr int32_t kActorPoints = 3;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};

// State kept between ticks. The fields that part_init leaves alone, such as phase and count, rely
// on the clearing in start.
struct Record {
    uint32_t tex_a, tex_burst, tex_strands, tex_b;
    int32_t count;
    int32_t phase;
    FxSwarmPart outer;
    Vec owner_point2;
    FxSwarmPart inner;
    FxTwinRingsPart rings;
    FxDiscClusterPart discs;
    Mtx aim_mtx;
    Vec aim_from, aim_dir;
    float aim_length;
    FxRibbonBundlePart ribbons;
    FxBurstPart burst;
    FxShockRingPart shock;
    int32_t light_level, light_travel, light_slot, light_flags;
    uint8_t light_rgb[4];
    Vec light_pos;
};

struct Work {
    EffectWorkHeader header;
    Record record;
};
static_assert(sizeof(Work) <= 0x8000);

void swarm_init(FxSwarmPart* s, int32_t spacing, float radius, float width) {
    // The start is staggered: strand 0 begins at 0 and strand 4 at -1024, so later strands trail
    // the earlier ones.
    for (int32_t k = 0; k < kFxSwarmStrands; ++k) s->progress[k] = -256 * k, s->laps[k] = 0;
    s->speed = 1152, s->spacing = spacing;
    s->radius = radius, s->width = width;
    s->rgb[0] = s->rgb[1] = s->rgb[2] = 128;
    s->alpha_max = 96;
}

// Returns what the texture call reports, zero making start refuse. The start values are filled in
// either way.
int part_init(Work* w, const FxSwarmBeamModule& m) {
    Record& r = w->record;
    uint32_t handles[4];
    const int all = fx_textures_take(handles, m.textures, 4);
    r.tex_a = handles[0], r.tex_burst = handles[1], r.tex_strands = handles[2], r.tex_b = handles[3];
    w->header.root_scale = {1.0f, 1.0f, 1.0f};
    swarm_init(&r.outer, 768, 60.0f, 0.6f);
    swarm_init(&r.inner, 848, 20.0f, 0.3f);
    const FxRgba core = m.disc_core, edge = m.disc_edge;
    r.rings.size[0] = 6.0f, r.rings.size[1] = 12.0f;
    r.rings.halo_factor = m.ring_halo_factor, r.rings.flicker_angle = 2048, r.rings.flicker_scale = 1.05f;
    r.rings.ramp[0] = r.rings.ramp[1] = 0, r.rings.ramp_speed = 4096;
    r.rings.core_rgba = core, r.rings.edge_rgba = edge;
    for (int32_t i = 0; i < kFxClusterDiscs; ++i) {
        r.discs.size[i] = m.disc_size;
        r.discs.progress[i] = -1024 * i;
        r.discs.laps[i] = 0;
    }
    r.discs.halo_factor = m.disc_halo_factor, r.discs.flicker_angle = 2048, r.discs.flicker_scale = 1.05f;
    r.discs.speed = 1280;
    r.discs.core_rgba = core, r.discs.edge_rgba = edge;
    for (int32_t s = 0; s < kFxRibbons; ++s) r.ribbons.progress[s] = -512 * s, r.ribbons.laps[s] = 0;
    r.ribbons.speed = 1104, r.ribbons.spacing = 1024;
    r.ribbons.radius = 32.0f, r.ribbons.width = 4.0f;
    r.ribbons.rgb[0] = r.ribbons.rgb[1] = r.ribbons.rgb[2] = 128;
    r.ribbons.alpha_max = 96;
    r.burst = {.ramp = 0, .ramp_speed = 4096, .fade = 0, .spin = 512, .base_width = 0.5f, .tip_width = 1.0f,
               .length = 30.0f, .core_rgb = {m.spike_rgb[0][0], m.spike_rgb[0][1], m.spike_rgb[0][2]},
               .tip_rgb = {m.spike_rgb[1][0], m.spike_rgb[1][1], m.spike_rgb[1][2]}, .alpha = 255, .unused0 = 0};
    r.shock = {.inner_size = 80.0f, .band_size = 8.0f, .outer_rgb = {m.shock_rgb[0][0], m.shock_rgb[0][1], m.shock_rgb[0][2]},
               .inner_rgb = {m.shock_rgb[1][0], m.shock_rgb[1][1], m.shock_rgb[1][2]},
               .alpha_max = 128, .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    r.light_level = 0, r.light_travel = 0;
    r.light_slot = kFxLightSlot, r.light_flags = 4;
    // The module gives three bytes; the fourth keeps the zero from start.
    std::memcpy(r.light_rgb, m.light_rgb, 3);
    return all;
}

// Limits only the top: 15000 raised by 4096 would be 19096 and becomes 16384.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }

// Places and dims the light for phase n. It runs before ramps in the same tick.
void light(Record& r, int32_t n, const Vec& from, const Vec& to) {
    if (n <= 2) {
        // A positive level is dropped before the addition, so the light holds a steady 256 here
        // instead of growing each tick.
        r.light_level = (r.light_level < 0 ? r.light_level : 0) + 256;
        r.light_pos = from;
    } else if (n == 3) {
        // Grows by 2048 a tick but settles at 8192, half of full: from 256 it goes 2304, 4352,
        // 6400, 8192 and stays there.
        r.light_level = (r.light_level < 0x1800 ? r.light_level : 0x1800) + 0x800;
        r.light_pos = from;
    } else if (n == 4) {
        // Moves at the ribbons' speed, so changing that speed changes the light too. At 1104 a
        // tick full travel takes 15 ticks; if the phase ends sooner, the light jumps to the
        // target.
        r.light_travel = raised(r.light_travel, r.ribbons.speed);
        const float share = static_cast<float>(r.light_travel > 0 ? r.light_travel : 0) / 16384.0f;
        // aim_dir is the whole offset to the target, not a unit vector, so a share of 1 lands on
        // the target.
        r.light_pos = {from.x + share * r.aim_dir.x, from.y + share * r.aim_dir.y, from.z + share * r.aim_dir.z};
        r.light_level = kFull;
    } else if (n <= kEffectPhaseFadeMiddle) {
        r.light_pos = to;
        r.light_level = kFull;
    } else {
        r.light_pos = to;
        // From full, the light is out after 16 ticks.
        if (r.light_level > 0) r.light_level = r.light_level < 1024 ? 0 : r.light_level - 1024;
    }
    fx_light_point(r.light_slot, static_cast<uint16_t>(r.light_flags), r.light_rgb, r.light_level, r.light_pos, kLight);
}

// Advances each part for the next tick, by the phase in which this one was drawn.
void ramps(EffectWorkHeader* h, Record& r, int32_t n) {
    if (n >= 1)
        fx_family_advance(r.inner.progress, r.inner.laps, kFxSwarmStrands, r.inner.speed, n < kEffectPhaseFadeMiddle);
    // Opens in four ticks, and from the middle fade phase closes in eight.
    if (n >= 2 && n <= kEffectPhaseFadeFirst) r.rings.ramp[0] = raised(r.rings.ramp[0], 4096);
    if (n >= kEffectPhaseFadeMiddle) r.rings.ramp[0] = lowered(r.rings.ramp[0], 2048);
    if (n >= 4)
        fx_family_advance(r.ribbons.progress, r.ribbons.laps, kFxRibbons, r.ribbons.speed, n <= kEffectPhaseFadeFirst);
    if (n >= kHitting) {
        // Main clears the hit again when the ended phase is reached.
        if (n <= kEffectPhaseFadeMiddle) h->hit = 1;
        fx_family_advance(r.outer.progress, r.outer.laps, kFxSwarmStrands, r.outer.speed,
                          r.phase < kEffectPhaseFadeLast);
    }
    if (n >= kHitting && n <= kEffectPhaseFadeMiddle) {
        r.rings.ramp[1] = raised(r.rings.ramp[1], 4096);
        fx_family_advance(r.discs.progress, r.discs.laps, kFxClusterDiscs, r.discs.speed, true);
    } else if (n == kEffectPhaseFadeLast) {
        r.rings.ramp[1] = lowered(r.rings.ramp[1], 2048);
        fx_family_advance(r.discs.progress, r.discs.laps, kFxClusterDiscs, r.discs.speed, false);
    }
    if (n >= 3 && n <= kEffectPhaseFadeFirst) r.burst.ramp = raised(r.burst.ramp, 4096);
    // The ramp is forced to full so that the fade starts from fully opened spikes, even if the
    // schedule cut their opening short.
    if (n >= kEffectPhaseFadeMiddle) r.burst.ramp = kFull, r.burst.fade = raised(r.burst.fade, 4096);
    // Reaches full after 32 ticks and is not lowered in the fade phases.
    if (n >= 3) r.shock.ramp = raised(r.shock.ramp, 512);
    // Counts updates, not frames: it stays at 0 until update_from is reached.
    ++r.count;
}

// Everything is built from the current state before the first draw, and ramps comes last because
// it changes that state.
void part_update(EffectWorkHeader* h, Record& r) {
    const Vec from = h->actor_point, to = h->target_point0;
    fx_family_aim(h, from, to);
    r.aim_from = from;
    vec_sub(&h->target_point0, &r.aim_from, &r.aim_dir);
    r.aim_length = vec_mag(&r.aim_dir);
    fx_family_aim(h, r.aim_from, h->target_point0);
    // The ribbons are drawn with this copy, so a later change to the header's matrix does not
    // reach them.
    MtxCopy34(h->root_modelview, r.aim_mtx);

    FxSwarmGeom outer, inner;
    FxDiscRows rings[2], discs[kFxClusterDiscs];
    uint8_t core_alpha[kFxClusterDiscs], edge_alpha[kFxClusterDiscs];
    FxRibbonGeom ribbons;
    FxBurstGeom burst;
    FxShockRingGeom shock;
    fx_swarm_build(r.outer, to, &outer);
    fx_swarm_inner_build(r.inner, r.owner_point2, &inner);
    fx_twin_rings_build(r.count, &r.rings, r.aim_from, to, rings);
    fx_discs_build(r.count, &r.discs, to, discs, core_alpha, edge_alpha);
    fx_ribbons_build(r.ribbons, r.aim_length, &ribbons);
    fx_burst_build(r.count, r.burst, r.aim_from, &burst);
    fx_shock_ring_build(r.count, r.shock, r.aim_from, &shock);

    fx_strands_draw(h, r.outer, r.tex_strands, outer);
    fx_strands_draw(h, r.inner, r.tex_strands, inner);
    fx_ribbons_draw(r.ribbons, r.aim_mtx, r.tex_strands, ribbons);
    fx_shock_ring_draw(h, r.shock, shock);
    fx_twin_rings_draw(h, r.rings, rings, FxHaloBias::exact);
    fx_discs_draw(h, r.discs, discs, core_alpha, edge_alpha);
    fx_burst_draw(h, r.burst, r.tex_burst, burst);

    light(r, r.phase, from, to);
    ramps(h, r, r.phase);
}

int32_t start(Work* w, const FxSwarmBeamModule& m) {
    // Clears the record but not the header before it.
    std::memset(&w->record, 0, sizeof w->record);
    if (!m.header_first && !part_init(w, m)) return kFxFinished;
    fx_frame_start(&w->header);
    fx_frame_bind(m.joints, kActorPoints);
    if (m.header_first && !part_init(w, m)) return kFxFinished;
    return kFxGoOn;
}

}  // namespace

int32_t fx_swarm_beam_main(void* work, int32_t command, const FxSwarmBeamModule& m) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    Record& r = w->record;
    // Read before the tick begins, so the update test and the schedule both use the frame as it
    // stood on entry.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (m.actor_between_hands) {
        // The middle of points 0 and 1 (a point not found counts as point 0).
        Vec p0 = h->actor_point, p1 = h->actor_point;
        fx_frame_owner_point(1, &p1);
        // Written back to the header because part_update takes the effect's starting point from
        // there.
        h->actor_point = {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
    }
    fx_frame_owner_point(2, &r.owner_point2);
    if (f >= m.update_from && r.phase <= kEffectPhaseFadeLast) part_update(h, r);
    for (const FxSwarmBeamModule::PhaseStep& step : m.phases) {
        // The phase only moves forward, and one tick may pass several steps: with steps {10, 1}
        // and {20, 2}, frame 25 takes phase 0 through 1 to 2. An all-zero entry changes nothing.
        if (f < step.from_frame || r.phase >= step.phase) continue;
        r.phase = step.phase;
        if (r.phase == kEffectPhaseEnded) h->hit = 0;
    }
    if (r.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
