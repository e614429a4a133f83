/*
 * Turns the counters in ArcVolleyPart into one tick's points, radii and alphas, queues them for
 * drawing, then moves the counters on for the next tick. Arcs, tips, impacts and sparks are built
 * in the aim frame and drawn through root_modelview, while the glow, the rays and the large ring
 * sit in world space and go through the view. The builds must run before draw_arcs, which
 * overwrites the arc points with their view-space places. The phase is raised from two sides: by
 * frame number in arc_volley_module_main, and by advance() on a landing and at the end.
 */
#include "port/core/src/game/fxkit/fx_arc_volley.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_fan.h"

namespace {

// Progress counters are scaled to this value. It is also a quarter turn for fx_sin16 and fx_cos16,
// which take 0x10000 to the circle, so a clamped progress serves directly as an angle.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// The finish has two halves: up to kFull the radii and widths shrink, from there to this value the
// alphas fall.
constexpr int32_t kFadeEnd = 0x8000;
constexpr int32_t kSparks = 32;
constexpr int32_t kRays = 64;
constexpr int32_t kLayers = 4;
constexpr int32_t kBlendAdd = 1;
// Sparks and rays are 5% longer on even ticks, while the discs take their own factor on odd ones,
// so the two pulse in turn.
constexpr float kEvenGrowth = 1.05f;
constexpr FxRgba kClear = {0, 0, 0, 0};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kTextures[3] = {49, 37, 2};

// One tick's results, held on the stack of arc_volley_update. Nothing is initialised beforehand,
// so a field may be read only after its build step. What must outlast the tick, such as a landing
// point, is kept in ArcVolleyPart.
struct ArcVolleyGeometry {
    float distance;
    Vec arcs[kArcs][kArcPoints];
    float arc_depths[kArcs][kArcPoints];
    DiscShape tips[kArcs];
    uint8_t tip_alpha[kArcs][2];  // centre, edge
    RingParams impact_params[kArcs];
    RingShape impacts[kArcs];
    Vec sparks[kArcs][kSparks];
    uint8_t spark_alpha[kArcs];
    DiscShape glow;
    Vec ray_centre;
    Vec rays[kRays];
    int32_t rays_shown;
    uint8_t ray_alpha;
    RingShape ring;
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t count) { return (count & 1) != 0; }
void rgb(uint8_t out[3], const uint8_t in[3]) { std::memcpy(out, in, 3); }

// Sets each arc's points from the head backwards. The bulge follows sin(2s), zero at both ends and
// widest half way, and the way to the goal follows 1 - cos(s), which starts slowly. At s = 0x2000
// with a bulge of 40, a point is 40 units out to the side and about 0.29 of the distance along,
// before drift.
void build_arcs(const ArcVolleyPart* p, ArcVolleyGeometry* g) {
    const float d = g->distance;
    for (int32_t k = 0; k < kArcs; ++k) {
        // The large factors scatter the arcs: side turns the bulge around the y axis, and three
        // more angles give the arc its own drift direction. Sines repeat every 0x10000, so the
        // products need no wrapping.
        const int64_t side = int64_t{37429} * k;
        const float drift_x = fx_sin16(9048 + int64_t{30819} * k);
        const float drift_y = fx_sin16(39011 + int64_t{26723} * k);
        const float drift_z = fx_sin16(39011 + int64_t{39030} * k);
        for (int32_t n = 0; n < kArcPoints; ++n) {
            // Point n trails the head by n * arc_spacing; at 512 the last of the 17 points is
            // 8192, half a flight, behind. The clamp holds points that have not left at the origin
            // and gathers those that have arrived at the arc's end.
            const int32_t s = clamp_full(p->arc_progress[k] - n * p->arc_spacing);
            const float bulge = p->arc_bulge * fx_sin16(int64_t{2} * s);
            // Drift grows in proportion to s and does not return to zero, so an arc ends up to
            // arc_drift off the goal on each axis.
            const float drift = p->arc_drift * static_cast<float>(s) / kFullF;
            g->arcs[k][n] = {bulge * fx_sin16(side) + drift * drift_x, d * (1.0f - fx_cos16(s)) + drift * drift_y,
                             bulge * fx_cos16(side) + drift * drift_z};
        }
    }
}

// Puts a disc on each arc's head, point 0, and widens it after the landing: with the defaults the
// inner radius goes from 3 to 9 and the outer from 6 to 18. On odd ticks it takes the tip_spin
// offset and the tip_flicker scale.
void build_tips(ArcVolleyPart* p, ArcVolleyGeometry* g) {
    const int64_t offset = odd(p->count) ? p->tip_spin : 0;
    const float scale = odd(p->count) ? p->tip_flicker : 1.0f;
    for (int32_t k = 0; k < kArcs; ++k) {
        const int32_t landing = p->arc_landing[k];
        p->tip_pos[k] = g->arcs[k][0];
        p->tip_radius_in[k] = p->tip_in_base + p->tip_in_grow * static_cast<float>(landing) / kFullF;
        p->tip_radius_out[k] = p->tip_out_base + p->tip_out_grow * static_cast<float>(landing) / kFullF;
        fx_disc_points(&g->tips[k], offset, p->tip_radius_in[k], p->tip_radius_out[k], scale);
        const int32_t left = kFull - landing;
        // The alpha holds for three quarters of the landing, then falls to zero over the last
        // 4096. The branches meet, since left is 4096 at 0x3000 and gives the full alpha; at
        // 0x3800 an alpha of 0xB0 is down to 88.
        g->tip_alpha[k][0] = landing <= 0x2FFF ? p->tip_centre_colour.a
                                               : static_cast<uint8_t>(p->tip_centre_colour.a * left / 4096);
        g->tip_alpha[k][1] = landing <= 0x2FFF ? p->tip_edge_colour.a
                                               : static_cast<uint8_t>(p->tip_edge_colour.a * left / 4096);
    }
}

void build_impacts(ArcVolleyPart* p, ArcVolleyGeometry* g) {
    for (int32_t k = 0; k < kArcs; ++k) {
        // kArcJustLanded is seen by a single build pass, because advance_arcs moves it on later in
        // the same tick. The point is therefore taken once per landing, and the ring stays there
        // when the arc sets out again.
        if (p->arc_state[k] != kArcJustLanded) continue;
        p->impact_pos[k] = g->arcs[k][0];
        p->impact_state[k] = kBurstRunning;
    }
    // All 16 rings get their parameters whatever their state, since arc_volley_update passes all
    // of them to the draw call. An idle ring has progress 0.
    for (int32_t k = 0; k < kArcs; ++k) {
        RingParams& r = g->impact_params[k];
        r = {};
        r.radius = p->impact_radius;
        r.width = p->impact_width;
        rgb(r.outer_rgb, p->impact_outer[k]);
        rgb(r.inner_rgb, p->impact_inner[k]);
        r.full_alpha = p->impact_alpha[k];
        r.spin = p->impact_spin;
        r.progress = p->impact_progress[k];
        fx_ring_points(r, p->count, p->impact_pos[k], &g->impacts[k]);
    }
}

// Opens a burst at each new landing point with the same one-pass latch as the impacts, then puts
// the ends of its 32 sparks on a sphere whose radius grows with the burst's progress.
void build_sparks(ArcVolleyPart* p, ArcVolleyGeometry* g) {
    for (int32_t k = 0; k < kArcs; ++k) {
        if (p->arc_state[k] != kArcJustLanded) continue;
        p->spark_pos[k] = g->arcs[k][0];
        p->spark_state[k] = kBurstRunning;
    }
    const float growth = odd(p->count) ? 1.0f : kEvenGrowth;
    for (int32_t k = 0; k < kArcs; ++k) {
        const int32_t progress = p->spark_progress[k] > 0 ? p->spark_progress[k] : 0;
        const float r = static_cast<float>(progress) * p->spark_radius[k] * growth / kFullF;
        for (int32_t j = 0; j < kSparks; ++j) {
            // n numbers the sparks across all arcs, so the bursts differ from each other. Its
            // products with two large factors are the elevation e and the bearing c of a unit
            // vector, which r scales. Both turn with count, the elevation four times as fast (768
            // against 192 a tick).
            const int64_t n = 7 + kSparks * k + j;
            const int64_t e = n * 25477 + int64_t{p->spark_spin} * p->count;
            const int64_t c = n * 37732 + int64_t{p->spark_spin / 4} * p->count;
            const Vec& o = p->spark_pos[k];
            g->sparks[k][j] = {o.x + fx_sin16(c) * fx_cos16(e) * r, o.y + fx_sin16(e) * r,
                               o.z + fx_cos16(c) * fx_cos16(e) * r};
        }
        // Full until 0x3000, then down to zero at 0x4000: at 0x3800 an alpha of 0x80 gives 64.
        g->spark_alpha[k] = p->spark_progress[k] < 0x3000
                                ? p->spark_alpha
                                : static_cast<uint8_t>((kFull - progress) * p->spark_alpha / 4096);
    }
}

// The radii come from advance(), so the disc shows what the previous tick left there, and nothing
// on the first one, when they are still zero.
void build_glow(ArcVolleyPart* p, ArcVolleyGeometry* g) {
    p->glow_centre = p->pos;
    const int64_t offset = odd(p->count) ? p->glow_spin : 0;
    const float scale = odd(p->count) ? p->glow_flicker : 1.0f;
    fx_disc_points(&g->glow, offset, p->glow_radius_in, p->glow_radius_out, scale);
}

// Spreads 64 ray ends around the actor's point by the same scattering as the sparks. With a
// ray_length of 30 and ray_grow at 0x2000 a ray is 15 units long on an odd tick and 15.75 on an
// even one. A negative ray_grow hides the fan.
void build_rays(const EffectWorkHeader* h, const ArcVolleyPart* p, ArcVolleyGeometry* g) {
    g->ray_centre = h->root_position;
    g->rays_shown = p->ray_grow >= 0 ? 1 : 0;
    const float growth = odd(p->count) ? 1.0f : kEvenGrowth;
    const float length = p->ray_length * growth * static_cast<float>(g->rays_shown ? p->ray_grow : 0) / kFullF;
    for (int32_t i = 0; i < kRays; ++i) {
        const int64_t e = int64_t{p->ray_spin} * p->count - 1885 + int64_t{25477} * i;
        const int64_t c = int64_t{p->ray_spin / 4} * p->count + 18364 + int64_t{37732} * i;
        const Vec& o = g->ray_centre;
        g->rays[i] = {o.x + -fx_cos16(c) * fx_sin16(e) * length, o.y + -fx_cos16(e) * length,
                      o.z + fx_sin16(c) * fx_sin16(e) * length};
    }
    g->ray_alpha = p->ray_alpha;
}

// Fades along the arc in sixteenths: point 1 keeps its alpha and point 16 has a sixteenth left.
// The head's factor is 17/16, so a full alpha must be 240 or less to fit the byte.
FxRgba faded(FxRgba c, int32_t p) {
    c.a = static_cast<uint8_t>(((17 - p) * c.a) >> 4);
    return c;
}

// Draws each arc as four strips of 16 segments: two run from the edge colour to the core colour,
// two from clear to the edge colour.
void draw_arcs(const EffectWorkHeader* h, const ArcVolleyPart* p, ArcVolleyGeometry* g) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t k = 0; k < kArcs; ++k) {
        for (int32_t n = 0; n < kArcPoints; ++n) {
            // The copy lets the transformed point go back into the element it was read from.
            const Vec local = g->arcs[k][n];
            point_view_transform(&local, h->root_modelview, &g->arcs[k][n], &g->arc_depths[k][n]);
        }
        // The layer is the outer loop so that last carries the end corners of one strip alone.
        for (int32_t layer = 0; layer < kLayers; ++layer) {
            Vec last[2] = {};
            for (int32_t j = 0; j + 1 < kArcPoints; ++j) {
                float pair[2] = {g->arc_depths[k][j], g->arc_depths[k][j + 1]};
                Vec quads[16];
                fx_glow_band_quads(quads, g->arcs[k][j], g->arcs[k][j + 1], pair, p->arc_half_width,
                                   p->arc_half_width, p->arc_glow_factor);
                Vec corners[4] = {quads[4 * layer], quads[4 * layer + 1], quads[4 * layer + 2], quads[4 * layer + 3]};
                // Segments are computed separately, so each takes over the end corners of the one
                // before, which closes the gaps at bends. Corner 3 continues as corner 0, and
                // corner 2 as corner 1.
                if (j > 0) corners[0] = last[0], corners[1] = last[1];
                last[0] = corners[3], last[1] = corners[2];
                for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
                if (layer < 2) {
                    q.v[0].colour = faded(p->arc_edge_colour, j);
                    q.v[1].colour = faded(p->arc_core_colour, j);
                    q.v[2].colour = faded(p->arc_core_colour, j + 1);
                    q.v[3].colour = faded(p->arc_edge_colour, j + 1);
                } else {
                    q.v[0].colour = q.v[3].colour = kClear;
                    q.v[1].colour = faded(p->arc_edge_colour, j);
                    q.v[2].colour = faded(p->arc_edge_colour, j + 1);
                }
                fx_host().prim_add(&q, fx_bucket(pair[0]));
            }
        }
    }
}

void draw_tips(const EffectWorkHeader* h, const ArcVolleyPart* p, const ArcVolleyGeometry& g) {
    for (int32_t k = 0; k < kArcs; ++k) {
        // A tip shows from its arc's launch until the landing counter is full, where its alpha
        // would be zero anyway.
        if (p->arc_progress[k] <= 0 || p->arc_landing[k] > 0x3FFF) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&p->tip_pos[k], h->root_modelview, &c, &depth);
        // Tips of arcs 1 and up are queued lower than their depth by the outer radius, 6 buckets
        // during the flight. Arc 0 keeps the bucket of its depth.
        const int32_t pull = k > 0 ? fx_trunc(p->tip_radius_out[k]) : 0;
        const FxRgba centre = {p->tip_centre_colour.r, p->tip_centre_colour.g, p->tip_centre_colour.b,
                               g.tip_alpha[k][0]};
        const FxRgba edge = {p->tip_edge_colour.r, p->tip_edge_colour.g, p->tip_edge_colour.b, g.tip_alpha[k][1]};
        fx_glow_disc_draw(c, fx_bucket(depth) - pull, centre, edge, kClear, g.tips[k]);
    }
}

void draw_sparks(const EffectWorkHeader* h, const ArcVolleyPart* p, const ArcVolleyGeometry& g) {
    for (int32_t k = 0; k < kArcs; ++k) {
        // Progress 0 means no burst is under way: it is the starting value, and advance_arcs puts
        // it back when a burst ends.
        if (p->spark_progress[k] < 1 || p->spark_progress[k] > kFull - 1) continue;
        const FxRayFan fan = {
            .centre = &p->spark_pos[k],
            .ends = g.sparks[k],
            .count = kSparks,
            .width_in = p->spark_width_in[k],
            .width_out = p->spark_width_out[k],
            .near_rgb = p->spark_near[k],
            .far_rgb = p->spark_far[k],
            .alpha = g.spark_alpha[k],
            .fixed_depth = nullptr,
        };
        fx_ray_fan_draw(h->root_modelview, p->ray_tex, fan);
    }
}

void draw_glow(const EffectWorkHeader* h, const ArcVolleyPart* p, const ArcVolleyGeometry& g) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p->glow_centre, h->view, &c, &depth);
    fx_glow_disc_draw(c, fx_bucket(depth), p->glow_centre_colour, p->glow_edge_colour, kClear, g.glow);
}

void draw_rays(const EffectWorkHeader* h, const ArcVolleyPart* p, const ArcVolleyGeometry& g) {
    if (g.rays_shown == 0) return;
    const FxRayFan fan = {
        .centre = &g.ray_centre,
        .ends = g.rays,
        .count = kRays,
        .width_in = p->ray_width_in,
        .width_out = p->ray_width_out,
        .near_rgb = p->ray_near_colour,
        .far_rgb = p->ray_far_colour,
        .alpha = g.ray_alpha,
        .fixed_depth = nullptr,
    };
    fx_ray_fan_draw(h->view, p->ray_tex, fan);
}

void light(const EffectWorkHeader* h, ArcVolleyPart* p) {
    // The light stays on the actor's point in every phase.
    p->light_pos = h->actor_point;
    // The level is capped before each step. While charging it gains 0x400 a tick up to 0x1000, and
    // in the phases between charging and flying 0x800 a tick up to 0x1800. The flight sets 0x2000
    // and the first landing 0x4000 at once.
    int32_t& level = p->light_level;
    const int32_t phase = p->phase;
    if (phase <= kArcCharging) {
        if (level <= 0xFFF) level = (level < 0xC00 ? level : 0xC00) + 0x400;
    } else if (phase < kArcFlying) {
        if (level <= 0x17FF) level = (level < 0x1000 ? level : 0x1000) + 0x800;
    } else if (phase == kArcFlying) {
        level = 0x2000;
    } else if (phase < kArcFinishing) {
        level = kFull;
    } else if (level > 0) {
        // From 0x4000 the light takes 32 ticks to go out.
        level = level > 0x200 ? level - 0x200 : 0;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_colour, level, p->light_pos, kLight);
}

// The arcs' flight, landings and what opens where they land; 1 when every
// arc, impact and burst is done.
bool advance_arcs(ArcVolleyPart* p, int32_t* phase) {
    // The head keeps counting after it lands until the tail is in too: 16 * 512 + 0x4000 = 24576.
    // kArcs stands in for the 16 gaps between the 17 points, so changing one constant without the
    // other shifts this end.
    const int32_t end = kArcs * p->arc_spacing + kFull;
    for (int32_t k = 0; k < kArcs; ++k) {
        int32_t& progress = p->arc_progress[k];
        // An arc that has not set out when the finish begins skips its flight. It is put at the
        // end and counts as landed, so it still passes through the states that lead to kArcDone.
        if (*phase >= kArcFinishing && progress < 0) {
            progress = end;
        } else {
            progress += p->arc_speed;
        }
        if (progress >= kFull) {
            // The state takes one step a tick: to just landed on arrival, to settling on the next
            // tick. On that second step both counters restart for the ring and the burst that the
            // build functions have just set running.
            if (p->arc_state[k] == kArcJustLanded) p->impact_progress[k] = 0, p->spark_progress[k] = 0;
            if (p->arc_state[k] == kArcFlight || p->arc_state[k] == kArcJustLanded) ++p->arc_state[k];
            // The first arc to land raises the phase. It goes through the pointer, so advance()
            // sets hit in the same tick.
            if (*phase == kArcFlying) *phase = kArcLanded;
            p->arc_landing[k] = p->arc_landing[k] + p->landing_speed > kFull ? kFull : p->arc_landing[k] + p->landing_speed;
        }
        // A landing takes 22 ticks at 768, while the tail needs at most 8 at 1024, so the landing
        // decides when an arc is over. Before the finish the arc flies again from 0, without its
        // first delay; during the finish it is parked as done.
        if (progress >= end && p->arc_landing[k] >= kFull) {
            if (*phase < kArcFinishing) {
                progress = 0, p->arc_state[k] = kArcFlight, p->arc_landing[k] = 0;
            } else {
                progress = end, p->arc_landing[k] = kFull, p->arc_state[k] = kArcDone;
            }
        }
    }
    // A ring or burst that runs out before the finish returns to idle and can open again at the
    // next landing.
    const int32_t after = *phase >= kArcFinishing ? kBurstDone : kBurstIdle;
    for (int32_t k = 0; k < kArcs; ++k) {
        if (p->impact_state[k] != kBurstRunning) continue;
        p->impact_progress[k] += p->impact_speed;
        if (p->impact_progress[k] >= kFull) p->impact_progress[k] = 0, p->impact_state[k] = after;
    }
    for (int32_t k = 0; k < kArcs; ++k) {
        if (p->spark_state[k] == kBurstRunning) {
            p->spark_progress[k] += p->spark_speed;
            if (p->spark_progress[k] > kFull - 1) p->spark_progress[k] = 0, p->spark_state[k] = after;
        }
        // A burst lasts 16 ticks and may be idle again while its arc is still settling, so idle
        // must count as done here or the volley could not end. The impact rings need no such step:
        // at the same speed of 768 they run out one tick after the landing. An arc that lands
        // later sets its burst running again.
        if (*phase >= kArcFinishing && p->spark_state[k] == kBurstIdle) p->spark_state[k] = kBurstDone;
    }
    for (int32_t k = 0; k < kArcs; ++k) {
        if (p->arc_state[k] != kArcDone || p->impact_state[k] != kBurstDone || p->spark_state[k] != kBurstDone)
            return false;
    }
    return true;
}

// Runs after the drawing, so its changes show on the next tick. It works on a local phase, which
// advance_arcs may raise, and stores it at the end.
void advance(EffectWorkHeader* h, ArcVolleyPart* p) {
    int32_t phase = p->phase;
    if (phase == kArcCharging) {
        // The radii are taken before the step, so at 512 a tick the full size is reached on the
        // 33rd update of this phase.
        p->glow_radius_in = p->glow_full_in * static_cast<float>(p->glow_grow) / kFullF;
        p->glow_radius_out = p->glow_full_out * static_cast<float>(p->glow_grow) / kFullF;
        p->glow_grow = p->glow_grow + p->glow_grow_speed > kFull ? kFull : p->glow_grow + p->glow_grow_speed;
    }
    if (phase >= 1) {
        p->ray_grow += p->ray_grow_speed;
        // The test is strict: at 4096 a tick ray_grow reaches kFull on the fourth step, and
        // ray_grown is set on the fifth.
        if (p->ray_grow > kFull) p->ray_grow = kFull, p->ray_grown = 1;
    }
    if (phase >= kArcRays) {
        p->ring.progress = p->ring.progress + p->ring_speed > kFull ? kFull : p->ring.progress + p->ring_speed;
    }
    const bool done = phase >= kArcFlying && advance_arcs(p, &phase);
    if (phase >= kArcLanded && phase < kArcFinishing) h->hit = 1;
    if (phase == kArcFinishing) {
        // At fade 0x2000 radii and widths are at half size, and at 0x6000 an alpha of 0x80 is down
        // to 0x40. Each value is worked out from its stored full one, so the reduction does not
        // compound from tick to tick.
        const int32_t f = p->fade < kFull ? p->fade : kFull;
        const float left = static_cast<float>(kFull - f);
        p->glow_radius_in = p->glow_full_in * left / kFullF;
        p->glow_radius_out = p->glow_full_out * left / kFullF;
        p->ray_width_in = p->ray_full_width_in * left / kFullF;
        p->ray_width_out = p->ray_full_width_out * left / kFullF;
        if (p->fade >= kFull) {
            const int32_t g = kFadeEnd - p->fade;
            p->ray_alpha = static_cast<uint8_t>((p->ray_full_alpha * g) >> 14);
            p->glow_centre_colour.a = static_cast<uint8_t>((p->glow_centre_full * g) >> 14);
            p->glow_edge_colour.a = static_cast<uint8_t>((p->glow_edge_full * g) >> 14);
        }
    }
    // The fade can be over before the last arcs are. The effect then waits at kFadeEnd, and hit is
    // cleared once both have finished.
    if (p->fade >= kFadeEnd && done) {
        p->fade = kFadeEnd;
        phase = kArcEnded;
        h->hit = 0;
    }
    p->phase = phase;
}

}  // namespace

void arc_volley_init(ArcVolleyPart* p, const ArcVolleyLook& look) {
    // Zero is the starting value of the phase, the arc and burst states and the counters not set
    // below, so this must come first.
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    p->spare_tex_a = handles[0], p->ray_tex = handles[1], p->spare_tex_b = handles[2];
    // Staggers the launches: arc 15 starts at -35520 and needs 35 steps of 1024 to rise above
    // zero.
    for (int32_t k = 0; k < kArcs; ++k) p->arc_progress[k] = -2368 * k;
    p->arc_speed = 1024, p->arc_spacing = 512;
    p->arc_half_width = 0.5f, p->arc_glow_factor = 5.0f, p->arc_drift = 10.0f, p->arc_bulge = 40.0f;
    p->arc_core_colour = look.arc_core_colour, p->arc_edge_colour = look.arc_edge_colour;
    p->tip_in_base = 3.0f, p->tip_out_base = 6.0f, p->tip_in_grow = 6.0f, p->tip_out_grow = 12.0f;
    p->tip_centre_colour = {look.tip_centre_rgb[0], look.tip_centre_rgb[1], look.tip_centre_rgb[2], 0xB0};
    p->tip_edge_colour = {look.tip_edge_rgb[0], look.tip_edge_rgb[1], look.tip_edge_rgb[2], 0x80};
    p->tip_spin = 2048, p->tip_flicker = 1.05f;
    p->landing_speed = 768;
    p->impact_radius = 40.0f, p->impact_width = 6.0f;
    for (int32_t k = 0; k < kArcs; ++k) {
        rgb(p->impact_outer[k], look.impact_outer);
        rgb(p->impact_inner[k], look.impact_inner);
        p->impact_alpha[k] = 0x80;
        p->spark_radius[k] = k == 0 ? 30.0f : 75.0f;
        p->spark_width_out[k] = k == 0 ? 1.0f : 2.5f;
        rgb(p->spark_near[k], look.spark_near);
        rgb(p->spark_far[k], look.spark_far);
    }
    p->impact_spin = 1024, p->impact_speed = 768;
    p->spark_speed = 1024, p->spark_spin = 768, p->spark_alpha = 0x80;
    p->glow_full_in = 5.0f, p->glow_full_out = 12.0f;
    p->glow_centre_colour = {look.glow_centre_rgb[0], look.glow_centre_rgb[1], look.glow_centre_rgb[2], 0x80};
    p->glow_edge_colour = {look.glow_edge_rgb[0], look.glow_edge_rgb[1], look.glow_edge_rgb[2], 0x80};
    // Must match the two alphas set above, or the glow would jump when the second half of the
    // finish starts to work from these.
    p->glow_centre_full = p->glow_edge_full = 0x80;
    p->glow_spin = 2048, p->glow_flicker = 1.05f;
    p->glow_grow_speed = 512;
    p->ray_grow_speed = 4096, p->ray_spin = 512;
    p->ray_full_width_in = p->ray_width_in = look.ray_width_in;
    p->ray_full_width_out = p->ray_width_out = look.ray_width_out;
    p->ray_length = 30.0f;
    rgb(p->ray_near_colour, look.ray_near_colour);
    rgb(p->ray_far_colour, look.ray_far_colour);
    p->ray_alpha = p->ray_full_alpha = look.ray_alpha;
    p->ring = {.radius = 50.0f, .width = 8.0f, .outer_rgb = {}, .inner_rgb = {}, .full_alpha = 0x80, .pad = 0,
               .spin = 1024, .progress = 0};
    rgb(p->ring.outer_rgb, look.ring_outer);
    rgb(p->ring.inner_rgb, look.ring_inner);
    p->ring_speed = 512;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    rgb(p->light_colour, look.light_colour);
}

void arc_volley_update(EffectWorkHeader* h, ArcVolleyPart* p) {
    p->pos = h->actor_point;
    h->root_position = p->pos;
    const Vec goal = h->target_point0;
    ArcVolleyGeometry g;
    Vec direction;
    vec_sub(&goal, &h->root_position, &direction);
    g.distance = vec_mag(&direction);
    // The position and the angles must be in place before fx_transform, because the draw functions
    // use the matrices it leaves in the header.
    fx_beam_aim(&p->pos, &goal, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);

    build_arcs(p, &g);
    build_tips(p, &g);
    build_impacts(p, &g);
    build_sparks(p, &g);
    build_glow(p, &g);
    build_rays(h, p, &g);
    fx_ring_points(p->ring, p->count, p->pos, &g.ring);

    draw_arcs(h, p, &g);
    draw_tips(h, p, g);
    for (int32_t k = 0; k < kArcs; ++k) fx_ring_draw(h->root_modelview, g.impact_params[k], g.impacts[k]);
    draw_sparks(h, p, g);
    draw_glow(h, p, g);
    draw_rays(h, p, g);
    fx_ring_draw(h->view, p->ring, g.ring);

    // The light follows the phase that was just drawn, then advance() may change it. count goes up
    // last, since the flicker and the spins of the whole tick depend on one value.
    light(h, p);
    advance(h, p);
    ++p->count;
}

// A command of zero or more sets the effect up, and a negative one runs a tick.
int32_t arc_volley_module_main(void* work, int32_t command, const ArcVolleyModule& m) {
    auto* w = static_cast<ArcVolleyWork*>(work);
    EffectWorkHeader* h = &w->header;
    ArcVolleyPart* volley = &w->volley;
    GatherPart* gather = &w->gather;
    if (command >= 0) {
        arc_volley_init(volley, m.look);
        fx_gather_init(gather, m.gather);
        fx_frame_start(h);
        fx_frame_bind(&m.owner_joint, 1);
        return kFxGoOn;
    }
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);  // from the actor's point of the previous tick
    const int32_t f = h->frame;
    if (f <= m.actor_until) fx_frame_owner_point(0, &h->actor_point);
    if (f >= m.first_update) {
        // Updates come before the phase floors, so a phase raised by frame number is first drawn
        // on the next tick.
        if (gather->phase <= kEffectPhaseFadeLast) fx_gather_update(h, gather);
        if (volley->phase <= kArcFinishing) arc_volley_update(h, volley);
        if (f >= m.gather_finish_from) fx_phase_floor(&gather->phase, kEffectPhaseFadeLast);
        // These calls repeat on later ticks and rely on fx_phase_floor leaving a higher phase
        // alone; kArcLanded has to survive the flying floor. In ascending order the highest one
        // that applies wins.
        if (f >= m.rays_from) fx_phase_floor(&volley->phase, kArcRays);
        if (f >= m.flying_from) fx_phase_floor(&volley->phase, kArcFlying);
        if (f >= m.finish_from) fx_phase_floor(&volley->phase, kArcFinishing);
    }
    if (volley->phase == kArcEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (volley->phase == kArcFinishing) {
        // Starts on the tick that raises the phase, so the first finishing update already sees
        // 0x600. Eleven such steps lead to 0x4200 and 21 of 0x300 to the end, 32 ticks in all.
        volley->fade += volley->fade < kFull ? 0x600 : 0x300;
        if (volley->fade > kFadeEnd) volley->fade = kFadeEnd;
    }
    static constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::exactly, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
