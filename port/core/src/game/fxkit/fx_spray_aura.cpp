/*
 * Runs an effect of three parts: a spray of streaks from the emitters to the target, a burst at
 * the arrival, and an aura of sparks and haze round the attacker. The first call sets the parts
 * up; each later one refreshes the emitter points, updates the parts, then applies the module's
 * frame limits to their phases. Counters from 0 to 0x4000 drive the particles, with negative
 * values as waiting time. A part places and draws from its counters before moving them on. The
 * spray's phase starts the burst, and the spray or the burst ends the effect.
 */
#include "port/core/src/game/fxkit/fx_spray_aura.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr float kFlightShare = 12288.0f;  // a streak reaches the goal at 0x3000
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kEndFrame = 251;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

// Positions differ per emitter, but size and alpha depend only on the streak, because all emitters
// share one counter per streak.
struct SprayScratch {
    Vec at[kSprayEmitters][kSprayStreaks];
    float size[kSprayStreaks];
    uint8_t alpha[kSprayStreaks];
};

struct AuraScratch {
    Vec spark_at[kAuraSparks];
    float spark_size[kAuraSparks];
    uint8_t spark_alpha[kAuraSparks];
    Vec haze_at[kAuraSparks];
    float haze_size[kAuraSparks];
    uint8_t haze_alpha[kAuraSparks];
};

// Both ends are left out, so a waiting particle and one parked at 0x4000 are not drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float fabs_(float v) { return v < 0.0f ? -v : v; }
int32_t at_most_full(int32_t v) { return v > kFull ? kFull : v; }

// The level climbs by 0x200 a tick, to 0x1000 while the spray waits (8 ticks from 0) and on to
// 0x4000 once it flies (24 more), then sinks to 0 while it fades. Capping before the addition
// keeps it from passing either limit.
void light(SprayPart* s, const EffectWorkHeader* h) {
    s->light_pos = h->actor_point;
    int32_t& level = s->light_level;
    if (s->phase <= 1) {
        if (level <= 0xFFF) level = (level < 0xE00 ? level : 0xE00) + 0x200;
    } else if (s->phase < kSprayFading) {
        if (level <= 0x3FFF) level = (level < 0x3E00 ? level : 0x3E00) + 0x200;
    } else if (level > 0) {
        level = level > 0x200 ? level - 0x200 : 0;
    }
    fx_light_point(s->light_slot, static_cast<uint16_t>(s->light_flags), s->light_color, level, s->light_pos, kLight);
}

void streaks_place(const EffectWorkHeader* h, SprayPart* s, bool jitter_across, SprayScratch* out) {
    const uint8_t a = s->streak_color.a;
    for (int32_t e = 0; e < s->emitter_count; ++e) {
        for (int32_t j = 0; j < kSprayStreaks; ++j) {
            int32_t v = s->streak_t[j];
            if (v <= 0) {
                // The start follows the emitter until the counter is positive and then stays
                // fixed, so a moving hand doesn't drag streaks already in flight. The target is
                // read afresh each tick, so those streaks still home in on it.
                s->streak_from[e][j] = s->emitters[e];
                v = 0;
            } else {
                v = at_most_full(v);
            }
            const float t = static_cast<float>(v);
            const Vec& from = s->streak_from[e][j];
            Vec d;
            vec_sub(&h->target_point0, &from, &d);
            const float spread = s->spread_grow * t / kFullF + s->spread_base;
            // Numbering on across the emitters gives every streak its own offset; without it,
            // streak j is offset alike from each emitter.
            const int64_t g = (jitter_across ? int64_t{kSprayStreaks} * e : 0) + j;
            const float ox = fx_sin16(22627 + 9048 * g) * spread;
            const float oy = fx_sin16(0x4000 + 9046 + 21336 * g) * spread;
            // Past the goal the streak flies on in the same direction, to 4/3 of the distance at
            // 0x4000. The `drop` term is 0 at both ends of the counter and greatest at 0x2000.
            out->at[e][j] = {from.x + d.x * t / kFlightShare + ox,
                             from.y + d.y * t / kFlightShare - fx_sin16(int64_t{2} * v) * s->drop + oy,
                             from.z + d.z * t / kFlightShare};
            out->size[j] = (fabs_(fx_sin16(int64_t{12904} * j) * s->size_var) + s->size_grow) * t / kFullF + s->size_base;
            // Fading starts at the goal: alpha is whole up to 0x3000, half at 0x3800 and 0 at
            // 0x4000.
            out->alpha[j] = v <= 0x2FFF ? a : static_cast<uint8_t>((a * (kFull - v)) >> 12);
        }
    }
}

void streaks_draw(const EffectWorkHeader* h, const SprayPart* s, const SprayScratch& in) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s->tex_streak), kBlendAdd);
    const int32_t w = s->tex_w != 0 ? s->tex_w : 1;
    const float tw = s->tex_w, th = s->tex_h;
    const float v0 = s->v_base / th, v1 = (s->v_base + s->v_span) / th;
    for (int32_t e = 0; e < s->emitter_count; ++e) {
        for (int32_t j = 0; j < kSprayStreaks; ++j) {
            if (!shown(s->streak_t[j])) continue;
            const int32_t frame_u = static_cast<int32_t>((int64_t{s->count} * s->u_step) % w);
            // Each streak shows the texture cell after its neighbour's, and all move on one cell a
            // tick. With a width of 256 and a step of 64, tick 5 scrolls by 64, and streak 3 shows
            // (64 + 192) % 256 = 0.
            const int16_t u0 = static_cast<int16_t>(s->u_base + (frame_u + s->u_step * j) % w);
            const float ua = u0 / tw, ub = (u0 + s->u_step) / tw;
            const float u[4] = {ua, ub, ub, ua}, v[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) q.corners[n].s = u[n], q.corners[n].t = v[n];
            const FxRgba colour = {s->streak_color.r, s->streak_color.g, s->streak_color.b, in.alpha[j]};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&in.at[e][j], h->view, &c, &depth);
            const int64_t turn = int64_t{52995} * j - int64_t{135055} * (j / 5) - 0x2000;
            fx_sprite_corners(&q, c, in.size[j], turn);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void spray_update(EffectWorkHeader* h, SprayPart* s, bool jitter_across) {
    SprayScratch scratch;
    streaks_place(h, s, jitter_across, &scratch);
    streaks_draw(h, s, scratch);
    light(s, h);
    // While the spray waits the counters stand still at 0 or below, so only the light shows.
    if (s->phase <= 1) {
        ++s->count;
        return;
    }
    bool hit = false;
    int32_t done = 0;
    for (int32_t j = 0; j < kSprayStreaks; ++j) {
        int32_t& v = s->streak_t[j];
        // True from 0x3000 to 0x3FFF. At the rate of 512 set in spray_init that window lasts 8
        // ticks, so a streak can't step over it.
        const bool arriving = (v & ~0xFFF) == 0x3000;
        if (arriving) {
            hit = true;
            if (s->phase <= kSprayFlying) s->phase = kSprayArrived;
        } else if (s->phase == kSprayFading && v < 0) {
            v = kFull;
            ++done;
            continue;
        }
        const float step = fx_sin16(int64_t{13669} * j) * static_cast<float>(s->streak_rate_var) +
                           static_cast<float>(s->streak_rate);
        const int32_t next = fx_trunc(step + static_cast<float>(v));
        if (next < kFull) {
            v = next;
        } else if (s->phase == kSprayFading) {
            v = kFull;
            ++done;
        } else {
            // The overshoot is kept so that the spacing between streaks survives the restart:
            // 0x3F00 + 0x200 becomes 0x100. The new flight starts from the emitter's present
            // place.
            v = next - kFull;
            for (int32_t e = 0; e < s->emitter_count; ++e) s->streak_from[e][j] = s->emitters[e];
        }
    }
    ++s->count;
    if (hit) h->hit = 1;
    // `done` is counted from zero every tick, so all streaks must stand at the end in the same
    // tick. Until then the hit mark, once set, stays.
    if (done == kSprayStreaks) {
        s->phase = kSprayEnded;
        h->hit = 0;
    }
}

void aura_place(AuraPart* a, AuraScratch* out) {
    // At least 1, because the sparks are dealt out to the emitters by i % n.
    const int32_t n = a->emitter_count > 0 ? a->emitter_count : 1;
    for (int32_t i = 0; i < kAuraSparks; ++i) {
        int32_t v = a->spark_t[i];
        if (v <= 0) {
            a->spark_from[i] = a->emitters[i % n];
            v = 0;
        } else {
            v = at_most_full(v);
        }
        const int64_t h = 22627 + int64_t{9048} * n * i, p = 9046 + int64_t{21336} * n * i;
        const int64_t w = 21539 + int64_t{22611} * n * i;
        const float k = fx_sin16(v) * a->spark_radius;
        const Vec& f = a->spark_from[i];
        // The sines and cosines form a unit direction, so the spark moves straight out to
        // spark_radius, fast at first and slowing as the sine nears 1.
        out->spark_at[i] = {f.x + k * (fx_sin16(h) * fx_sin16(p)), f.y + k * fx_cos16(h),
                            f.z + k * (fx_sin16(h) * fx_cos16(p))};
        out->spark_size[i] = fx_sin16(v) * (fx_sin16(w) * a->spark_size_var + a->spark_size_base);
        out->spark_alpha[i] = v < 0x2000 ? a->spark_color.a : static_cast<uint8_t>((a->spark_color.a * (kFull - v)) >> 13);
    }
    for (int32_t i = 0; i < kAuraSparks; ++i) {
        int32_t v = a->haze_t[i];
        if (v <= 0) {
            a->haze_from[i] = a->haze_origin;
            v = 0;
        } else {
            v = at_most_full(v);
        }
        // 39011 is 22627 + 0x4000, so taking 0x4000 off again below gives the sparks' formula for
        // a single emitter: haze i leaves in that same direction.
        const int64_t h = 39011 + int64_t{9048} * i, p = 9046 + int64_t{21336} * i, w = 21539 + int64_t{22611} * i;
        const float k = fx_sin16(v) * a->haze_radius;
        const Vec& f = a->haze_from[i];
        out->haze_at[i] = {f.x + k * (fx_sin16(h - 0x4000) * fx_sin16(p)), f.y + k * fx_sin16(h),
                           f.z + k * (fx_sin16(h - 0x4000) * fx_cos16(p))};
        out->haze_size[i] = fx_sin16(v) * (fx_sin16(w) * a->haze_size_var + a->haze_size_base);
        out->haze_alpha[i] = v < 0x2000 ? a->haze_color.a : static_cast<uint8_t>((a->haze_color.a * (kFull - v)) >> 13);
    }
}

void sparks_draw(const EffectWorkHeader* h, const AuraPart* a, const AuraScratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(a->tex_spark), kBlendAdd);
    const float ua = a->spark_u_base / a->spark_tex_w, ub = (a->spark_u_base + a->spark_u_span) / a->spark_tex_w;
    const float va = a->spark_v_base / a->spark_tex_h, vb = (a->spark_v_base + a->spark_v_span) / a->spark_tex_h;
    const float u[4] = {ua, ub, ub, ua}, v[4] = {va, va, vb, vb};
    for (int n = 0; n < 4; ++n) q.corners[n].s = u[n], q.corners[n].t = v[n];
    for (int32_t i = 0; i < kAuraSparks; ++i) {
        if (!shown(a->spark_t[i])) continue;
        const FxRgba colour = {a->spark_color.r, a->spark_color.g, a->spark_color.b, s.spark_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.spark_at[i], h->view, &c, &depth);
        const int64_t turn = int64_t{a->spark_spin} * a->count - 0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, s.spark_size[i], turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

void aura_update(EffectWorkHeader* h, AuraPart* a) {
    // Must come before the placing, which copies this origin into every haze sprite that is still
    // waiting.
    a->haze_origin = h->actor_point;
    AuraScratch s;
    aura_place(a, &s);
    sparks_draw(h, a, s);
    fx_spin_sprites_draw(h->view, {.positions = s.haze_at, .sizes = s.haze_size, .alphas = s.haze_alpha,
                                   .counters = a->haze_t, .count = kAuraSparks,
                                   .turn = fx_angle(int64_t{a->haze_spin} * a->count), .tex = a->tex_haze,
                                   .colour = a->haze_color, .size_bias = 0.0f});
    const int32_t n = a->emitter_count > 0 ? a->emitter_count : 1;
    if (a->phase < kEffectPhaseFadeLast) {
        for (int32_t i = 0; i < kAuraSparks; ++i) {
            a->spark_t[i] += a->spark_rate;
            // The particle starts over with its overshoot kept: 0x3F00 + 768 becomes 0x200. Its
            // origin is taken anew, so each round starts where the emitter is now.
            if (a->spark_t[i] >= kFull) a->spark_t[i] -= kFull, a->spark_from[i] = a->emitters[i % n];
            a->haze_t[i] += a->haze_rate;
            if (a->haze_t[i] > kFull) a->haze_t[i] -= kFull, a->haze_from[i] = a->haze_origin;
        }
    } else {
        int32_t done = 0;
        for (int32_t i = 0; i < kAuraSparks; ++i) {
            int32_t& t = a->spark_t[i];
            if (t < 0 || t + a->spark_rate >= kFull) {
                t = kFull;
                ++done;
            } else {
                t += a->spark_rate;
            }
        }
        for (int32_t i = 0; i < kAuraSparks; ++i) {
            int32_t& t = a->haze_t[i];
            // Waiting haze is parked without being counted. On the next tick the rate takes it
            // past 0x4000 and it counts then, so the aura ends a tick later than it would for
            // waiting sparks.
            if (t < 0) {
                t = kFull;
                continue;
            }
            t += a->haze_rate;
            if (t > kFull) {
                t = kFull;
                ++done;
            }
        }
        // Sparks and haze share the count, and parked ones are counted again each tick, so the
        // aura ends only when both sets are through.
        if (done == 2 * kAuraSparks) a->phase = kEffectPhaseEnded;
    }
    ++a->count;
}

void spray_init(SprayPart* s, const SprayAuraModule& m) {
    // The zeroing matters beyond tidiness: the light level, the tick count and every field not set
    // below start from 0.
    std::memset(s, 0, sizeof(*s));
    const int32_t textures[3] = {m.streak_texture, 18, 1};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    s->tex_streak = handles[0], s->tex_glow = handles[1], s->tex_ember = handles[2];
    s->emitter_count = m.emitter_count;
    // The starts are spread evenly over one full cycle of 0x4000, which makes the spray a steady
    // stream instead of a volley.
    for (int32_t j = 0; j < kSprayStreaks; ++j) s->streak_t[j] = -(j * kFull / kSprayStreaks);
    s->streak_rate = 512;
    s->spread_grow = m.spread_grow, s->spread_base = 0.2f;
    s->size_grow = m.size_grow, s->size_base = 3.0f, s->size_var = 2.0f;
    s->tex_w = m.tex_w, s->tex_h = m.tex_h, s->u_step = m.u_step, s->v_span = m.v_span;
    s->streak_color = m.streak_color;
    s->light_slot = kFxLightSlot, s->light_flags = 4;
    std::memcpy(s->light_color, m.spray_light, 3);
}

void aura_init(AuraPart* a, const SprayAuraModule& m) {
    std::memset(a, 0, sizeof(*a));
    const int32_t textures[2] = {18, 40};
    uint32_t handles[2];
    fx_textures_take(handles, textures, 2);
    a->tex_spark = handles[0], a->tex_haze = handles[1];
    a->emitter_count = m.emitter_count;
    // At a rate of 768 against a spacing of 64, up to twelve sparks and twelve haze sprites start
    // per tick.
    for (int32_t i = 0; i < kAuraSparks; ++i) a->spark_t[i] = a->haze_t[i] = -64 * i;
    a->spark_rate = 768, a->spark_spin = 16;
    a->spark_radius = 12.0f, a->spark_size_var = 4.0f, a->spark_size_base = 4.0f;
    a->spark_color = m.spark_color;
    a->spark_tex_w = a->spark_tex_h = 64.0f;
    a->spark_u_span = a->spark_v_span = 64;
    a->haze_rate = 768;
    a->haze_radius = 12.0f, a->haze_size_var = 2.0f, a->haze_size_base = 8.0f;
    a->haze_color = m.haze_color;
}

}  // namespace

// Draws any set of sprites given as parallel arrays, each with at least `count` entries; the
// counters serve only to tell which ones show.
void fx_spin_sprites_draw(const Mtx view, const FxSpinSprites& set) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(set.tex), kBlendAdd);
    for (int32_t i = 0; i < set.count; ++i) {
        if (!shown(set.counters[i])) continue;
        const FxRgba colour = {set.colour.r, set.colour.g, set.colour.b, set.alphas[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&set.positions[i], view, &c, &depth);
        const int64_t turn = int64_t{set.turn} - 0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, set.sizes[i], turn);
        // The bias sorts a sprite as if it lay closer by a share of its size: depth 100, size 8
        // and bias 0.5 give (100 - 4) * 4 = 384.
        fx_host().prim_add(&q, fx_trunc((depth - set.size_bias * set.sizes[i]) * 4.0f));
    }
}

int32_t spray_aura_module_main(void* work, int32_t command, const SprayAuraModule& m) {
    auto* w = static_cast<SprayAuraWork*>(work);
    EffectWorkHeader* h = &w->header;
    const int32_t emitters =
        m.emitter_count < 1 ? 1 : (m.emitter_count > kSprayEmitters ? kSprayEmitters : m.emitter_count);
    // A command of 0 or more sets the work up and draws nothing; negative ones are ticks and rely
    // on that setup.
    if (command >= 0) {
        spray_init(&w->spray, m);
        fx_burst_init(&w->burst, *m.burst_shape, m.burst);
        aura_init(&w->aura, m);
        fx_frame_start(h);
        const int32_t joints[kSprayEmitters] = {m.joint, m.more_joints[0], m.more_joints[1]};
        fx_frame_bind(joints, emitters);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    if (w->aura.phase <= kEffectPhaseFadeLast) {
        // The points must be fresh before the update, which copies them into particles that wait
        // or start over.
        for (int32_t e = 0; e < emitters; ++e) fx_frame_owner_point(e, &w->aura.emitters[e]);
        aura_update(h, &w->aura);
    }
    if (w->spray.phase <= kEffectPhaseFadeLast) {
        for (int32_t e = 0; e < emitters; ++e) fx_frame_owner_point(e, &w->spray.emitters[e]);
        spray_update(h, &w->spray, m.jitter_across_emitters);
    }
    // The spray has just been updated, so the burst begins in the very tick the first streak
    // arrives.
    if (w->spray.phase >= kSprayArrived && w->burst.phase <= kEffectPhaseFadeLast)
        fx_burst_update(h, &w->burst, *m.burst_shape);
    const int32_t f = h->frame;
    // These limits come after the updates, so a phase changed here is first acted on in the next
    // tick.
    if (f >= m.aura_fade_from) fx_phase_floor(&w->aura.phase, kEffectPhaseFadeLast);
    // Only a waiting spray is set flying; without the phase test, one that had arrived or was
    // fading would be thrown back.
    if (f >= m.spray_flying_from && w->spray.phase <= 1) w->spray.phase = kSprayFlying;
    if (f > m.spray_fade_after) fx_phase_floor(&w->spray.phase, kSprayFading);
    if (f >= m.burst_fade_from) fx_phase_floor(&w->burst.phase, kEffectPhaseFadeLast);
    const int32_t ending_phase = m.ends_with_spray ? w->spray.phase : w->burst.phase;
    if (ending_phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    // Ends the effect whatever phase its parts are in, and takes the hit mark back.
    if (f >= kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
    static constexpr FxEnding kEnding = {.cap = kEndFrame, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
