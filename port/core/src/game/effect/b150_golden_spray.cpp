// b150: golden squares burst out of the attacker, then shots fly from it
// towards an aim as far away as the target in the direction its two hands
// point, swinging aside, while sparks leap in arcs around where the target
// stood, each leaving a trail of drifting puffs.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Drives two particle parts from one work record, with motion kept as progress counters that run
// from negative, still waiting, through 0 to kFull, a whole trip. b150_main sets both parts up on
// a command of 0 or more and otherwise runs one frame: the gather part ticks from the start, the
// spray part from frame 48, and each tick places its sprites, draws them and then advances the
// counters. Phase floors applied after the ticks start the sparks and the fades. A fading part
// ends once its counters rest at kFull, and the spray part's end is what ends the effect, with
// kEnding as the cap.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kSprites = 128;
constexpr int32_t kShots = 64;
constexpr int32_t kSparks = 24;
constexpr int32_t kPuffs = 16;
constexpr float kShotArrival = 12288.0f;  // a shot reaches its aim at three quarters of its trip
constexpr float kShotSizeJitter = 0.4f;
constexpr int32_t kOwnerJoints[] = {42, 32, 49};
constexpr int32_t kSprayFrom = 48;
constexpr int32_t kGatherStop = 50;
constexpr int32_t kSparksFrom = 93;
constexpr int32_t kSprayStop = 115;
constexpr FxEnding kEnding = {.cap = 200, .rule = FxCap::at_least, .hit_answer = kFxHit};

struct Shell {
    // Where each sprite set off: it follows the attacker while prog is 0 or less and then stays
    // put for the rest of the trip.
    Vec origin[kSprites];
    int32_t prog[kSprites];
    uint16_t cycles[kSprites];
    int32_t speed, accel, spin;
    float radius, size_var, size;
    FxRgba colour;
};

// The gathering part turned outwards: each sprite leaves the attacker's point
// as it stood when the sprite set off, growing and fading out.
struct GatherPart {
    uint32_t tex_a, tex_b;
    int32_t phase;
    int32_t age;
    Vec centre;
    Shell a, b;
};

struct SprayPart {
    uint32_t tex_shot, tex_spark, tex_shot2;
    Vec point1, point2;
    int32_t age;
    int32_t phase;
    Vec shot_from[kShots], shot_to[kShots];
    int32_t shot_prog[kShots];
    int32_t shot_speed;
    float shot_swing, shot_grow, shot_size;
    FxRgba shot_colour, shot_colour2;
    int32_t spark_prog[kSparks];
    int32_t spark_speed;
    float spark_radius, spark_height, spark_size, spark_shrink;
    FxRgba spark_colour;
    // The spark's progress when the puff set off, not a position; spark_arc turns it back into a
    // place.
    int32_t puff_from[kSparks][kPuffs];
    int32_t puff_prog[kSparks][kPuffs];
    int32_t puff_speed;
    float puff_spread, puff_size;
    FxRgba puff_colour;
};

struct Work {
    EffectWorkHeader header;
    SprayPart spray;
    GatherPart gather;
};
static_assert(sizeof(Work) <= 0x8000);

struct Sprite {
    Vec at;
    float size;
    uint8_t alpha;
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are left out, since 0 means not yet set off and kFull means finished, so waiting and
// parked sprites are not drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float absf(float v) { return v < 0.0f ? -v : v; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Scales full by left / 0x2000: full 128 with left 0x1000 gives 64. left must lie within 0 to
// 0x2000, which callers ensure by fading only from progress 0x2000 on.
uint8_t fade13(uint8_t full, int32_t left) { return static_cast<uint8_t>((left * full) >> 13); }

// ---- the gathering part, turned outwards ----

void shell_fill(Shell* s, float radius, float size_var, FxRgba colour) {
    // Starts lie 128 apart, and 128 sprites times 128 is exactly one trip, so the stream is even
    // once it runs. At speed 384 three more sprites set off on each tick.
    for (int32_t k = 0; k < kSprites; ++k) s->prog[k] = -128 * k, s->cycles[k] = 0;
    s->speed = 384, s->accel = 0, s->spin = 0;
    s->radius = radius, s->size_var = size_var, s->size = 10.0f;
    s->colour = colour;
}

void gather_create(GatherPart* g) {
    const int32_t textures[2] = {18, 40};
    uint32_t handles[2];
    fx_textures_take(handles, textures, 2);
    g->tex_a = handles[0], g->tex_b = handles[1];
    g->phase = 0, g->age = 0;
    shell_fill(&g->a, 20.0f, 5.0f, {128, 112, 32, 128});
    shell_fill(&g->b, 16.0f, 4.0f, {128, 112, 32, 16});
}

void shell_place(Shell* s, const Vec& centre, Sprite* out) {
    for (int32_t k = 0; k < kSprites; ++k) {
        // Fixed multiples of k take the place of random numbers, so a sprite keeps its direction
        // and size factor from frame to frame without storing them. m is minus the cosine of el,
        // which makes the direction built below a unit vector.
        const int64_t el = 39011 + int64_t{9048} * k, az = 9046 + int64_t{21336} * k;
        const int64_t sz = 21539 + int64_t{22611} * k;
        if (s->prog[k] <= 0) s->origin[k] = centre;
        const int32_t e = clamp_full(s->prog[k]);
        // Progress covers a quarter turn, so c climbs from 0 to 1 and levels off: distance and
        // size both start at nothing and slow down towards the end.
        const float c = fx_sin16(e);
        const float r = s->radius * c, m = fx_sin16(el - 0x4000);
        out[k].at = plus(s->origin[k], {fx_sin16(az) * m * r, fx_sin16(el) * r, fx_cos16(az) * m * r});
        out[k].size = (fx_sin16(sz) * s->size_var + s->size) * c;
        out[k].alpha = e < 0x2000 ? s->colour.a : fade13(s->colour.a, kFull - e);
    }
}

void shell_draw(const EffectWorkHeader* h, const Shell& s, int32_t age, uint32_t texture, const Sprite* in) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(texture), kBlendAdd);
    for (int32_t k = 0; k < kSprites; ++k) {
        if (!shown(s.prog[k])) continue;
        const FxRgba colour = {s.colour.r, s.colour.g, s.colour.b, in[k].alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&in[k].at, h->view, &c, &depth);
        const int64_t turn = int64_t{age} * s.spin - 0x2000 + int64_t{8352} * k - int64_t{6384} * (k / 3);
        fx_sprite_corners(&q, c, in[k].size, turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// One shell's advance; the sprites that arrived on this tick. Shell A starts
// again from 0x4000, shell B from past it.
int32_t shell_advance(Shell* s, int32_t age, bool fading, bool restart_at_full, const Vec& centre) {
    const int32_t step = fx_angle(int64_t{s->accel} * age + s->speed);
    int32_t arrived = 0;
    for (int32_t k = 0; k < kSprites; ++k) {
        int32_t& p = s->prog[k];
        if (!fading) {
            p += step;
            // The overshoot is kept, so 16128 + 384 = 16512 wraps to 128. That is already above 0,
            // where shell_place no longer resets the origin, so the new start has to be taken
            // here.
            if (restart_at_full ? p >= kFull : p > kFull) {
                p -= kFull;
                ++s->cycles[k];
                s->origin[k] = centre;
            }
        } else if (restart_at_full) {
            // Sprites still waiting go straight to the end instead of being launched. A parked one
            // passes this test again on each tick, so arrived is the number at rest now, not a
            // running total.
            if (p < 0 || p + step >= kFull) {
                p = kFull;
                ++arrived;
            } else {
                p += step;
            }
        } else if (p < 0) {
            // Not counted yet: the next tick's step carries it past kFull and counts it, one tick
            // later than shell A would.
            p = kFull;
        } else {
            p += step;
            if (p > kFull) p = kFull, ++arrived;
        }
    }
    return arrived;
}

void gather_tick(const EffectWorkHeader* h, GatherPart* g) {
    g->centre = h->actor_point;
    Sprite a[kSprites], b[kSprites];
    shell_place(&g->a, g->centre, a);
    shell_place(&g->b, g->centre, b);
    shell_draw(h, g->a, g->age, g->tex_a, a);
    shell_draw(h, g->b, g->age, g->tex_b, b);
    const bool fading = g->phase >= kEffectPhaseFadeLast;
    const int32_t arrived_a = shell_advance(&g->a, g->age, fading, true, g->centre);
    const int32_t arrived_b = shell_advance(&g->b, g->age, fading, false, g->centre);
    if (fading && arrived_a == kSprites && arrived_b == kSprites) g->phase = kEffectPhaseEnded;
    ++g->age;
}

// ---- the spray part ----

void spray_create(SprayPart* s) {
    const int32_t textures[3] = {18, 18, 41};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    s->tex_shot = handles[0], s->tex_spark = handles[1], s->tex_shot2 = handles[2];
    s->age = 0, s->phase = 0;
    // 64 shots spaced 256 apart also fill one trip. At speed 407 a shot needs 41 ticks to go from
    // 0 to kFull.
    for (int32_t j = 0; j < kShots; ++j) s->shot_prog[j] = -256 * j;
    s->shot_speed = 407;
    s->shot_swing = 16.0f, s->shot_grow = 16.0f, s->shot_size = 8.0f;
    s->shot_colour = {128, 112, 32, 64}, s->shot_colour2 = {128, 112, 32, 4};
    for (int32_t k = 0; k < kSparks; ++k) {
        s->spark_prog[k] = -(k * kFull / kSparks);
        // A spark's puffs queue 1024 apart behind the spark's own offset, and 16 of them fill a
        // trip. At speed 512 one sets off every second tick.
        for (int32_t j = 0; j < kPuffs; ++j) s->puff_from[k][j] = 0, s->puff_prog[k][j] = -1024 * j + s->spark_prog[k];
    }
    s->spark_speed = 384;
    s->spark_radius = 48.0f, s->spark_height = 32.0f, s->spark_size = 16.0f, s->spark_shrink = 10.0f;
    s->spark_colour = {128, 112, 32, 128};
    s->puff_speed = 512;
    s->puff_spread = 12.0f, s->puff_size = 4.0f;
    s->puff_colour = {128, 112, 32, 128};
}

// A shot leaves the attacker for a point as far away as the target, at its
// height, in the direction from the attacker's point 1 to its point 2.
void shot_aim(const EffectWorkHeader* h, SprayPart* s, int32_t j, int32_t heading) {
    Vec d;
    vec_sub(&h->target_point, &h->actor_point, &d);
    // The full distance, height included, becomes the distance along the ground. With the attacker
    // at the origin, the target at (3, 4, 0) and heading 0, m is 5 and the shot goes to (0, 4, 5).
    const float m = vec_mag(&d);
    s->shot_from[j] = h->actor_point;
    s->shot_to[j] = {h->actor_point.x + fx_sin16(heading) * m, h->target_point.y,
                     h->actor_point.z + fx_cos16(heading) * m};
}

struct SprayScratch {
    Sprite shot[kShots];
    uint8_t shot_alpha2[kShots];
    Sprite spark[kSparks];
    Sprite puff[kSparks][kPuffs];
};

void shots_place(const EffectWorkHeader* h, SprayPart* s, int32_t heading, SprayScratch* out) {
    for (int32_t j = 0; j < kShots; ++j) {
        const int32_t c = s->shot_prog[j];
        // Waiting shots are aimed again on each tick, so they leave from the attacker's current
        // point along the current heading. Once progress is above 0, both ends are frozen until
        // the shot wraps or is parked.
        if (c <= 0) shot_aim(h, s, j, heading);
        const float swing = fx_sin16(c) * s->shot_swing * fx_sin16(int64_t{22611} * j);
        const Vec o = {swing * fx_sin16(int64_t{21336} * j), swing * fx_cos16(int64_t{9048} * j), 0.0f};
        const Vec& from = s->shot_from[j];
        const Vec aim = plus(s->shot_to[j], o);
        const float cf = static_cast<float>(c);
        // At 0x3000 the factor is 1 and the shot is at its aim. It carries on past it, to 4/3 of
        // the way at kFull, while the alpha below falls to 0: from 64 to 32 at 0x3800, for
        // example.
        out->shot[j].at = {from.x + (aim.x - from.x) * cf / kShotArrival, from.y + (aim.y - from.y) * cf / kShotArrival,
                           from.z + (aim.z - from.z) * cf / kShotArrival};
        out->shot[j].size = kShotSizeJitter * s->shot_grow * (1.0f + fx_sin16(int64_t{29952} * j)) +
                            s->shot_grow * static_cast<float>(c) / kFullF + s->shot_size;
        const bool fading = c >= 0x3000;
        out->shot[j].alpha = fading ? static_cast<uint8_t>(s->shot_colour.a * (kFull - c) / 4096) : s->shot_colour.a;
        out->shot_alpha2[j] = fading ? static_cast<uint8_t>(s->shot_colour2.a * (kFull - c) / 4096) : s->shot_colour2.a;
    }
}

// Where spark k stands at progress w of its arc about where the target stood.
Vec spark_arc(const EffectWorkHeader* h, const SprayPart& s, int32_t k, int32_t w) {
    const int64_t theta = int64_t{19987} * k, phi = int64_t{30821} * k;
    // phi trades width for height. Spark 0 has phi 0, so it reaches only 24 outwards but rises the
    // full 32; a phi near a quarter turn would reach 48 and hardly rise.
    const float reach = s.spark_radius * 0.5f * (1.0f + absf(fx_sin16(phi)));
    const float rise = s.spark_height * absf(fx_cos16(phi));
    const float sw = fx_sin16(w);
    // The height angle runs a quarter faster than w, so the spark peaks near 0x3333 and has sunk
    // to about 0.92 of its rise at kFull.
    return plus(h->target_point0, {fx_sin16(theta) * sw * reach, fx_sin16((int64_t{w} * 0x5000) >> 14) * rise,
                                   fx_cos16(theta) * sw * reach});
}

void sparks_place(const EffectWorkHeader* h, SprayPart* s, SprayScratch* out) {
    for (int32_t k = 0; k < kSparks; ++k) {
        const int32_t w = clamp_full(s->spark_prog[k]);
        out->spark[k].at = spark_arc(h, *s, k, w);
        out->spark[k].size = s->spark_size - s->spark_shrink * static_cast<float>(w) / kFullF;
        const uint8_t a = s->spark_colour.a;
        out->spark[k].alpha = s->spark_prog[k] < 0x3000 ? a : static_cast<uint8_t>((kFull - w) * a / 4096);
        for (int32_t j = 0; j < kPuffs; ++j) {
            // A waiting puff tracks its spark and lets go once its own progress reaches 0. If the
            // spark is still waiting too, the stored value is negative and clamps to the start of
            // the arc.
            if (s->puff_prog[k][j] < 0) s->puff_from[k][j] = s->spark_prog[k];
            const int32_t q = clamp_full(s->puff_from[k][j]), x = clamp_full(s->puff_prog[k][j]);
            const int64_t a16 = int64_t{19987} * j;
            const float drift = s->puff_spread * static_cast<float>(x) / kFullF;
            const float sa = fx_sin16(a16), ca = fx_cos16(a16);
            // The three factors form a unit vector, so drift is the puff's true distance from the
            // arc, 12 at most. The x factor is a square, so no puff moves towards negative x.
            out->puff[k][j].at = plus(spark_arc(h, *s, k, q), {drift * (sa * sa), drift * ca, drift * (sa * ca)});
            out->puff[k][j].size = s->puff_size + drift;
            const uint8_t full = s->puff_colour.a;
            const uint8_t u = s->puff_from[k][j] < 0x2000 ? full : fade13(full, kFull - q);
            // Fades multiply: a puff shed at spark progress 0x3000 starts at 64 instead of 128,
            // and at its own progress 0x3000 is down to 32.
            out->puff[k][j].alpha = s->puff_prog[k][j] < 0x2000 ? u : fade13(u, kFull - x);
        }
    }
}

// A missing texture leaves the prim without one; it is queued all the same.
void square(const EffectWorkHeader* h, GfxQuadTex* q, const Sprite& sprite, const FxRgba& rgb, uint8_t alpha,
            int64_t turn) {
    const FxRgba colour = {rgb.r, rgb.g, rgb.b, alpha};
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&sprite.at, h->view, &c, &depth);
    fx_sprite_corners(q, c, sprite.size, turn);
    fx_host().prim_add(q, fx_bucket(depth));
}

int64_t shot_turn(int32_t j) { return int64_t{52995} * j - int64_t{3983} * (j / 5) - 0x2000; }

void shots_draw(const EffectWorkHeader* h, const SprayPart& s, const SprayScratch& in) {
    GfxQuadTex first, second;
    fx_quad_tex_prepare(&first, kFxCameraSpace, fx_texture(s.tex_shot), kBlendAdd);
    fx_quad_tex_prepare(&second, kFxCameraSpace, fx_texture(s.tex_shot2), kBlendAdd);
    for (int32_t j = 0; j < kShots; ++j) {
        if (!shown(s.shot_prog[j])) continue;
        square(h, &first, in.shot[j], s.shot_colour, in.shot[j].alpha, shot_turn(j));
        square(h, &second, in.shot[j], s.shot_colour2, in.shot_alpha2[j], shot_turn(j));
    }
}

void sparks_draw(const EffectWorkHeader* h, const SprayPart& s, const SprayScratch& in) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s.tex_spark), kBlendAdd);
    // A spark resting at the end of its arc is still drawn, with alpha 0.
    for (int32_t k = 0; k < kSparks; ++k)
        if (s.spark_prog[k] > 0) square(h, &q, in.spark[k], s.spark_colour, in.spark[k].alpha, shot_turn(k));
    for (int32_t k = 0; k < kSparks; ++k) {
        const int64_t turn = int64_t{25984} * k + int64_t{27011} * (k % 5) - 0x2000;
        for (int32_t j = 0; j < kPuffs; ++j)
            if (shown(s.puff_prog[k][j])) square(h, &q, in.puff[k][j], s.puff_colour, in.puff[k][j].alpha, turn);
    }
}

void spray_tick(EffectWorkHeader* h, SprayPart* s) {
    int32_t pitch = 0, heading = 0;
    // Needs point1 and point2 refreshed earlier in the frame, which b150_main does before calling
    // this. The heading is then shared by all shots aimed on this tick.
    fx_beam_aim(&s->point1, &s->point2, &pitch, &heading);
    SprayScratch scratch;
    shots_place(h, s, heading, &scratch);
    sparks_place(h, s, &scratch);
    shots_draw(h, *s, scratch);
    sparks_draw(h, *s, scratch);

    const bool fading = s->phase >= kEffectPhaseFadeLast;
    int32_t shots_done = 0;
    for (int32_t j = 0; j < kShots; ++j) {
        int32_t& p = s->shot_prog[j];
        if (!fading) {
            p += s->shot_speed;
            // As with the shells, a wrapped shot can land above 0, for example 16024 + 407 - 16384
            // = 47, where shots_place would leave its old ends in use, so it is aimed here.
            if (p >= kFull) p -= kFull, shot_aim(h, s, j, heading);
        } else if (p < 0 || p + s->shot_speed >= kFull) {
            p = kFull;
            shot_aim(h, s, j, heading);
            ++shots_done;
        } else {
            p += s->shot_speed;
        }
    }
    // Before the phase reaches 1 only the shots move: sparks and puffs keep their starting offsets
    // and no hit is set.
    if (s->phase == 0) {
        ++s->age;
        return;
    }
    int32_t sparks_done = 0;
    for (int32_t& p : s->spark_prog) {
        if (!fading) {
            p += s->spark_speed;
            if (p >= kFull) p -= kFull;
        } else {
            // Unlike a waiting shot, a waiting spark is not cut short by the fade: it runs out its
            // wait and flies its whole arc before it counts as done.
            p = p + s->spark_speed < kFull ? p + s->spark_speed : kFull;
            if (p == kFull) ++sparks_done;
        }
    }
    // The puffs run on until every shot and spark has finished, then finish too.
    const bool finishing = fading && shots_done == kShots && sparks_done == kSparks;
    int32_t puffs_done = 0;
    for (int32_t k = 0; k < kSparks; ++k) {
        for (int32_t j = 0; j < kPuffs; ++j) {
            int32_t& p = s->puff_prog[k][j];
            p += s->puff_speed;
            if (p < kFull) continue;
            // Read after the loop above has moved the sparks, so a restarted puff begins at its
            // spark's new place. From a parked spark that is kFull, which sparks_place turns into
            // alpha 0, so these late puffs do not show.
            s->puff_from[k][j] = s->spark_prog[k];
            if (finishing) {
                p = kFull;
                ++puffs_done;
            } else {
                p -= kFull;
            }
        }
    }
    ++s->age;
    // Outside a fade shots_done is 0, so each tick that gets here sets the hit; in a fade that
    // goes on until the last shot is parked.
    if (shots_done < kShots) h->hit = 1;
    if (finishing && puffs_done == kSparks * kPuffs) {
        s->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

}  // namespace

extern const uint32_t b150_work_size = 10660;

void b150_prolog() {}

void b150_epilog() { fx_release_lights(1); }

int32_t b150_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // The create functions leave some fields alone, such as the shell origins and the shots'
        // ends, so both parts are zeroed first. The header is not cleared here but handed to
        // fx_frame_start.
        std::memset(&w->spray, 0, sizeof w->spray);
        std::memset(&w->gather, 0, sizeof w->gather);
        spray_create(&w->spray);
        gather_create(&w->gather);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 3);
        return kFxGoOn;
    }
    // Read before fx_frame_tick_begin, so the thresholds below compare with the frame number as it
    // stood on entry.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    fx_frame_owner_point(1, &w->spray.point1);
    fx_frame_owner_point(2, &w->spray.point2);
    if (w->gather.phase <= kEffectPhaseFadeLast) gather_tick(h, &w->gather);
    if (f >= kSprayFrom) {
        if (w->spray.phase <= kEffectPhaseFadeLast) spray_tick(h, &w->spray);
        // These floors come after the ticks, so a phase raised on frame 50 is first acted on at
        // frame 51, and likewise for the sparks at 94 and the spray's fade at 116.
        if (f >= kGatherStop) fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
        if (f >= kSparksFrom) fx_phase_floor(&w->spray.phase, 1);
        if (f >= kSprayStop) fx_phase_floor(&w->spray.phase, kEffectPhaseFadeLast);
    }
    if (w->spray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
