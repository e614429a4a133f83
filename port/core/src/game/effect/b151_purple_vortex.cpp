// b151: shimmering after-images of the attacker surround it while, where the
// target stood, purple motes fall onto a sphere round a glow disc; at the hit
// grey streaks fly out of it over and over and a swirl twists the picture
// behind the target.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

namespace {

// Levels run from 0 up to this value. Read as an angle it is a quarter turn, since 65536 units
// make a full circle.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kMotes = 128;
// Sixteen sectors of 4096 units need 17 points: the last falls on the first, so the strips close
// without wrapping an index.
constexpr int32_t kDiscPoints = 17;
constexpr int32_t kSwirlRings = 16;
constexpr int32_t kSwirlPoints = 33;
// One more than the rings: entry 0 belongs to the swirl's centre and entry j + 1 to ring j.
constexpr int32_t kSwirlEdges = 17;
constexpr int64_t kSwirlTwistTurn = 5173;
constexpr float kStreakThin = 0.3f;
constexpr float kHeadRaise = 5.0f;
constexpr int32_t kOwnerJoints[] = {4, 21, 60};
constexpr int32_t kReserveFrom = 10;
constexpr int32_t kEndFrame = 200;
constexpr FxEnding kEnding = {.cap = 349, .rule = FxCap::above, .hit_answer = kFxHit};

// The vortex's phases as the schedule moves them; 4 is never used.
enum VortexPhase : int32_t { kGathering = 0, kOpening = 1, kResting = 2, kWaiting = 3, kHitting = 5, kTwisting = 6 };
struct ScheduleStep {
    int32_t frame, from, to;
};
// A step needs both its frame and its from phase, so the rows must stay in frame order and each
// must start where the last one ended. Were the frame to jump from 10 to 85, one pass would still
// walk from gathering through to hitting.
constexpr ScheduleStep kSchedule[] = {
    {20, kGathering, kOpening}, {60, kOpening, kResting}, {70, kResting, kWaiting}, {80, kWaiting, kHitting},
    {100, kHitting, kTwisting}};
constexpr int32_t kFadeFrom = 140, kReserveStop = 150;

struct VortexPart {
    uint32_t tex[5];  // the motes draw with the fourth, the streaks with the fifth
    Vec origin, target, direction;
    int32_t age;
    int32_t phase;
    Vec head;
    float disc_factor, disc_ratio;
    int32_t odd_turn;
    float odd_scale;
    int32_t disc_level, disc_step;
    FxRgba disc_centre, disc_rim;
    uint32_t swirl_blend;
    Mtx model;
    int32_t head_progress, head_step;
    int32_t swirl_level, swirl_step;
    int32_t twist, twist_cap, twist_step;
    float swirl_plain, swirl_twisted;
    int32_t spread, spread_cap, spread_step;
    uint8_t swirl_rgb[3], swirl_alpha;
    FxSwarmPart streaks;
    int32_t mote_level[kMotes];
    int32_t mote_speed;
    float mote_radius, head_arc, mote_base, mote_size, mote_swing;
    int32_t pulse, pulse_step;
    float pulse_amplitude;
    uint8_t mote_rgb[3];
    uint8_t mote_alpha, mote_alpha_cap, mote_alpha_step;
};

// Two textures and the attacker's points 1 and 2; nothing draws it.
struct ReservePart {
    uint32_t tex[2];
    int32_t phase;
    Vec points[2];
};

struct Work {
    EffectWorkHeader header;
    VortexPart vortex;
    FxSilhouettePart warp;
    ReservePart reserve;
};
static_assert(sizeof(Work) <= 0x8000);

// Lives on the stack of vortex_tick for a single tick. The tables hold nothing until their place
// or build call has run, so that call must come before the matching draw.
struct Scratch {
    float disc[2][2][kDiscPoints];  // inner, outer; x, y
    FxSwarmGeom streaks;
    Vec mote[kMotes];
    float mote_size[kMotes];
    uint8_t mote_alpha[kMotes];
    float plain[2][kSwirlRings][kSwirlPoints], twisted[2][kSwirlRings][kSwirlPoints];  // x, y
    uint8_t edge_alpha[kSwirlEdges];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
// Both ends are left out: a level of 0 or below has not started yet, and one at kFull has
// finished.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

int32_t vortex_create(VortexPart* v) {
    const int32_t textures[5] = {45, 40, 1, 1, 36};
    const int all = fx_textures_take(v->tex, textures, 5);
    v->age = 0, v->phase = kGathering;
    v->disc_factor = 2.0f, v->disc_ratio = 2.0f, v->odd_turn = 2048, v->odd_scale = 1.05f;
    v->disc_level = 0, v->disc_step = 1024;
    v->disc_centre = {255, 176, 255, 128}, v->disc_rim = {255, 0, 255, 64};
    v->swirl_blend = 0;
    // Full progress puts the head right at the target: the share is 1, and the lift is the sine of
    // a whole turn, which is 0.
    v->head_progress = kFull, v->head_step = 512;
    v->swirl_level = 0, v->swirl_step = 512;
    v->twist = 0, v->twist_cap = 0x6000, v->twist_step = 336;
    v->swirl_plain = 24.0f, v->swirl_twisted = 22.0f;
    v->spread = kFull, v->spread_cap = kFull, v->spread_step = 1024;
    v->swirl_rgb[0] = 255, v->swirl_rgb[1] = 128, v->swirl_rgb[2] = 255, v->swirl_alpha = 255;
    FxSwarmPart& s = v->streaks;
    for (int32_t i = 0; i < kFxSwarmStrands; ++i) s.progress[i] = -256 * i, s.laps[i] = 0;
    s.speed = 1152, s.spacing = 768, s.radius = 60.0f, s.width = 0.5f;
    s.rgb[0] = s.rgb[1] = s.rgb[2] = 128, s.alpha_max = 96;
    // The levels start 128 apart and rise by 512, so four more motes come into play per tick. Mote
    // 127 starts at -16256 and passes zero on the 32nd tick.
    for (int32_t i = 0; i < kMotes; ++i) v->mote_level[i] = -128 * i;
    v->mote_speed = 512;
    v->mote_radius = 40.0f, v->head_arc = 4.0f, v->mote_base = 5.0f, v->mote_size = 6.0f, v->mote_swing = 2.0f;
    v->pulse = 0, v->pulse_step = 1664, v->pulse_amplitude = 1.0f;
    v->mote_rgb[0] = 80, v->mote_rgb[1] = 0, v->mote_rgb[2] = 80;
    v->mote_alpha = 10, v->mote_alpha_cap = 10, v->mote_alpha_step = 1;
    // The fields are filled in either way. When the texture call answers zero, b151_main gets
    // kFxFinished and skips the other two parts.
    return all ? kFxGoOn : kFxFinished;
}

int32_t warp_create(FxSilhouettePart* a) {
    const int32_t texture = 23;
    fx_textures_take(&a->model_tex, &texture, 1);
    a->wobble_speed = 898, a->tick = 0, a->phase = 0;
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_depth[i] = i < 2 ? -10.0f : 10.0f;
    a->half_size[0] = a->half_size[1] = 14.0f;
    a->fade_step = 512;
    a->echo_grow[0] = 5.0f, a->echo_grow[1] = 2.0f;
    // The levels are spread evenly, with the last echo starting at 0x3800. Multiplying before the
    // integer division keeps the smaller fractions from becoming 0.
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_level[i] = 0x3800 * (i + 1) / kFxEchoes;
    a->wobble_x = 1.0f, a->wobble_y = 0.5f, a->wobble_angle = 0;
    a->echo_color[0] = a->echo_color[1] = a->echo_color[2] = 255;
    a->alpha = 0, a->alpha_max = 128, a->fade = 0;
    // The answer of the texture call is dropped here. b151_main has zeroed model_tex, so it is
    // still zero unless the call stored a handle.
    return a->model_tex != 0 ? kFxGoOn : kFxFinished;
}

void reserve_create(ReservePart* r) {
    const int32_t textures[2] = {58, 40};
    // Nothing is returned, so a texture that cannot be had here does not stop the effect.
    fx_textures_take(r->tex, textures, 2);
    r->phase = 0;
}

// ---- placing ----

void disc_place(const VortexPart& v, Scratch* s) {
    // Odd ages turn the disc by half a sector, 2048 of 4096, and swell it by 1.05, which makes it
    // shimmer.
    const bool flicker = odd(v.age);
    const int64_t t = flicker ? v.odd_turn : 0;
    const float m = flicker ? v.odd_scale : 1.0f;
    const float c = static_cast<float>(v.disc_level) * v.disc_factor / kFullF;
    // The outer radius takes the swell twice. A full level gives 2 and 4 on even ages, 2.1 and
    // 4.41 on odd ones; the level of 2 * kFull used at the hit doubles these.
    const float radii[2] = {c * m, c * m * v.disc_ratio * m};
    for (int r = 0; r < 2; ++r)
        for (int32_t k = 0; k < kDiscPoints; ++k) {
            s->disc[r][0][k] = fx_sin16(t + int64_t{4096} * k) * radii[r];
            s->disc[r][1][k] = fx_cos16(t + int64_t{4096} * k) * radii[r];
        }
}

void motes_place(const VortexPart& v, Scratch* s) {
    for (int32_t i = 0; i < kMotes; ++i) {
        const int64_t a = 39011 + int64_t{9048} * i, b = 9046 + int64_t{4952} * i, c = 21539 + int64_t{22611} * i;
        // A mote still waiting has a negative level. The clamp places it at the full radius, and
        // motes_draw leaves it out.
        const int32_t e = clamp_full(v.mote_level[i]);
        // The radius falls from 40 at e = 0 to nothing at e = 0x4000. At 0x2000 the sine is about
        // 0.707 and the radius about 11.7, which is the sphere the motes come to rest on.
        const float r = v.mote_radius * (1.0f - fx_sin16(0x8000 - e));
        // The factor shrinks the variable part as the mote falls, leaving mote_base. At e = 0 a
        // mote measures 5 + 6, give or take 2 for the swing and 1 for the pulse; c gives the motes
        // different phases in both.
        s->mote_size[i] = fx_sin16(0x4000 - e) *
                              (v.mote_size + v.mote_swing * fx_sin16(c) + v.pulse_amplitude * fx_sin16(v.pulse + c)) +
                          v.mote_base;
        // This is minus the cosine of a, so the factors on r in the next statement form a unit
        // vector and the mote lies exactly r from the head.
        const float lean = fx_sin16(a - 0x4000);
        s->mote[i] = {v.head.x + r * fx_sin16(b) * lean, v.head.y + r * fx_sin16(a), v.head.z + r * fx_cos16(b) * lean};
        // The mote fades in up to level 0x2000. With an alpha of 10, e = 0x1000 gives 4096 * 10 >>
        // 13 = 5 and e = 0x2000 the whole 10, so the two branches meet without a jump.
        s->mote_alpha[i] = v.mote_level[i] > 0x2000 ? v.mote_alpha : static_cast<uint8_t>((e * v.mote_alpha) >> 13);
    }
}

void swirl_place(const VortexPart& v, Scratch* s) {
    const int32_t a = v.swirl_alpha;
    for (int32_t i = 0; i < kSwirlEdges; ++i) {
        // Full up to entry 8, then about an eighth less per entry. With 255, entry 12 gets 255 -
        // 127 = 128 and entry 16 gets 0, so the swirl has no hard rim.
        const int32_t full = i <= 8 ? a : a - ((a * (i - 8)) >> 3);
        s->edge_alpha[i] = static_cast<uint8_t>(full * v.swirl_level / kFull);
    }
    const float spread = static_cast<float>(v.spread) / kFullF;
    for (int32_t j = 0; j < kSwirlRings; ++j) {
        const float share = static_cast<float>(j + 1) / 16.0f;
        // What is looked up at radius 22 is shown at radius 24, so the picture is slightly
        // enlarged even before any twist.
        const float r1 = v.swirl_plain * spread * share, r2 = v.swirl_twisted * spread * share;
        // The sine changes sign along the radius: ring 0 never turns, rings 1 to 6 turn one way, 7
        // to 12 the other and 13 to 15 the first way again. With a twist of 0 they all stay
        // straight.
        const float turn = fx_sin16(kSwirlTwistTurn * j) * static_cast<float>(v.twist);
        for (int32_t k = 0; k < kSwirlPoints; ++k) {
            const int64_t p = int64_t{2048} * k;
            const int64_t q = fx_trunc(turn + static_cast<float>(p));
            s->plain[0][j][k] = fx_cos16(p) * r1, s->plain[1][j][k] = fx_sin16(p) * r1;
            s->twisted[0][j][k] = fx_cos16(q) * r2, s->twisted[1][j][k] = fx_sin16(q) * r2;
        }
    }
}

// ---- drawing ----

void disc_draw(const EffectWorkHeader* h, const VortexPart& v, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    // The rim offsets are added after the move into camera space, so the disc faces the camera
    // wherever the head is.
    point_view_transform(&v.head, h->view, &c, &depth);
    const auto at = [&](int r, int32_t k) { return Vec{c.x + s.disc[r][0][k], c.y + s.disc[r][1][k], c.z}; };
    // The rim's own colour with zero alpha, so the outer band fades out without a change of hue.
    const FxRgba clear = {v.disc_rim.r, v.disc_rim.g, v.disc_rim.b, 0};
    const auto put = [&](int n, const Vec& p, const FxRgba& colour) {
        q.v[n].colour = colour;
        q.v[n].x = p.x, q.v[n].y = p.y, q.v[n].z = p.z;
    };
    // A quad spans two sectors, the centre plus three rim points, so eight quads use up points 0
    // to 16.
    for (int32_t k = 0; k < 8; ++k) {
        put(0, c, v.disc_centre);
        put(1, at(0, 2 * k), v.disc_rim);
        put(2, at(0, 2 * k + 1), v.disc_rim);
        put(3, at(0, 2 * k + 2), v.disc_rim);
        fx_host().prim_add(&q, 0);
    }
    for (int32_t j = 0; j + 1 < kDiscPoints; ++j) {
        put(0, at(0, j), v.disc_rim);
        put(1, at(0, j + 1), v.disc_rim);
        put(2, at(1, j + 1), clear);
        put(3, at(1, j), clear);
        fx_host().prim_add(&q, 0);
    }
}

void motes_draw(const EffectWorkHeader* h, const VortexPart& v, const Scratch& s) {
    // A texture gone since the start leaves the motes queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(v.tex[3]), kBlendAlpha);
    for (int32_t i = 0; i < kMotes; ++i) {
        if (!shown(v.mote_level[i])) continue;
        const FxRgba colour = {v.mote_rgb[0], v.mote_rgb[1], v.mote_rgb[2], s.mote_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.mote[i], h->view, &c, &depth);
        fx_sprite_corners(&q, c, s.mote_size[i], int64_t{8352} * i - int64_t{6384} * (i / 3) - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, s.mote_size[i]));
    }
}

// The screen behind the target, copied and drawn back through rings that show
// it shrunk and turned ring by ring.
void swirl_draw(const VortexPart& v, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAdd);
    fx_copy_quad_preset(&q, v.swirl_blend != 0 ? kBlendAdd : kBlendAlpha);
    Vec c;
    const Vec origin = {0.0f, 0.0f, 0.0f};
    // The model matrix was built with the target as root position, so its origin is the target in
    // camera space.
    point_view_transform(&origin, v.model, &c, nullptr);
    const auto point = [&](const float (*table)[kSwirlRings][kSwirlPoints], int32_t j, int32_t k) {
        return Vec{c.x + table[0][j][k], c.y + table[1][j][k], c.z};
    };
    // The texture coordinates come from the twisted points and the positions from the plain ones.
    // Swapping the two would reverse the distortion.
    const auto quad = [&](const Vec (&looked)[4], const Vec (&shown_at)[4], const uint8_t (&alpha)[4]) {
        fx_quad_screen_uv(&q, looked);
        for (int n = 0; n < 4; ++n) {
            q.v[n].x = shown_at[n].x, q.v[n].y = shown_at[n].y, q.v[n].z = shown_at[n].z;
            q.v[n].colour = {v.swirl_rgb[0], v.swirl_rgb[1], v.swirl_rgb[2], alpha[n]};
        }
        fx_host().prim_add(&q, 0);
    };
    for (int32_t m = 0; m < 16; ++m) {
        const Vec looked[4] = {c, point(s.twisted, 0, 2 * m), point(s.twisted, 0, 2 * m + 1),
                               point(s.twisted, 0, 2 * m + 2)};
        const Vec shown_at[4] = {c, point(s.plain, 0, 2 * m), point(s.plain, 0, 2 * m + 1), point(s.plain, 0, 2 * m + 2)};
        const uint8_t alpha[4] = {s.edge_alpha[0], s.edge_alpha[1], s.edge_alpha[1], s.edge_alpha[1]};
        quad(looked, shown_at, alpha);
    }
    // The inner edge of band j takes entry j, the same alpha the band inside it ends on, so no
    // ring shows between them. The last band ends on entry 16, which is 0.
    for (int32_t j = 1; j < kSwirlRings; ++j)
        for (int32_t m = 0; m + 1 < kSwirlPoints; ++m) {
            const Vec looked[4] = {point(s.twisted, j - 1, m), point(s.twisted, j - 1, m + 1),
                                   point(s.twisted, j, m + 1), point(s.twisted, j, m)};
            const Vec shown_at[4] = {point(s.plain, j - 1, m), point(s.plain, j - 1, m + 1), point(s.plain, j, m + 1),
                                     point(s.plain, j, m)};
            const uint8_t alpha[4] = {s.edge_alpha[j], s.edge_alpha[j], s.edge_alpha[j + 1], s.edge_alpha[j + 1]};
            quad(looked, shown_at, alpha);
        }
}

// ---- the vortex's tick ----

void vortex_advance(EffectWorkHeader* h, VortexPart* v) {
    const int32_t p = v->phase;
    if (p >= kHitting) {
        // Raised again on every tick from the hit on. The fade block below has to come after this,
        // because it clears the flag in the same call once the motes' alpha is gone.
        h->hit = 1;
    } else if (v->mote_alpha + v->mote_alpha_step < v->mote_alpha_cap) {
        v->mote_alpha = static_cast<uint8_t>(v->mote_alpha + v->mote_alpha_step);
    } else {
        v->mote_alpha = v->mote_alpha_cap;
    }
    if (p >= kEffectPhaseFadeLast) {
        // Comparing before subtracting keeps the unsigned alpha from wrapping. From 10 in steps of
        // 1, the tenth fading tick reaches 0 and drops the hit flag.
        if (v->mote_alpha <= v->mote_alpha_step) {
            v->mote_alpha = 0;
            h->hit = 0;
        } else {
            v->mote_alpha = static_cast<uint8_t>(v->mote_alpha - v->mote_alpha_step);
        }
    }
    if (p >= kResting) v->pulse = fx_angle(int64_t{v->pulse} + v->pulse_step);
    if (p == kGathering || p == kOpening) {
        for (int32_t& level : v->mote_level) {
            level += v->mote_speed;
            // Subtracting instead of zeroing keeps the remainder, and with it the spacing between
            // the motes.
            if (p == kGathering && level >= kFull) level -= kFull;
            // Holds the motes on the resting sphere. One that is already past it, say at 10240, is
            // set back to 8192.
            if (p == kOpening && level >= 0x2000) level = 0x2000;
        }
    }
    if (p >= kOpening && p <= 4) {
        // The disc takes 16 ticks to reach its full level. At the hit it jumps to twice that, and
        // the fade takes off 2048 a tick, again 16 ticks.
        v->disc_level = v->disc_level + v->disc_step < kFull ? v->disc_level + v->disc_step : kFull;
    } else if (p >= kHitting && p <= kEffectPhaseFadeMiddle) {
        v->disc_level = 2 * kFull;
    } else if (p >= kEffectPhaseFadeLast) {
        v->disc_level = v->disc_level > 2 * v->disc_step ? v->disc_level - 2 * v->disc_step : 0;
    }
    // There is no upper phase limit, so the twist goes on growing through the fade.
    if (p >= kTwisting) v->twist = v->twist + v->twist_step < v->twist_cap ? v->twist + v->twist_step : v->twist_cap;
    if (p >= kHitting) v->spread = v->spread + v->spread_step < v->spread_cap ? v->spread + v->spread_step : v->spread_cap;
    FxSwarmPart& s = v->streaks;
    if (p >= kHitting && p <= kEffectPhaseFadeMiddle) {
        // The swirl comes in twice as fast as it goes: 16 ticks at 1024 a tick, against 32 ticks
        // at 512.
        v->swirl_level = v->swirl_level + 2 * v->swirl_step < kFull ? v->swirl_level + 2 * v->swirl_step : kFull;
        for (int32_t i = 0; i < kFxSwarmStrands; ++i) {
            s.progress[i] += s.speed;
            if (s.progress[i] >= kFull) s.progress[i] -= kFull, ++s.laps[i];
        }
    } else if (p >= kEffectPhaseFadeLast) {
        v->swirl_level = v->swirl_level > v->swirl_step ? v->swirl_level - v->swirl_step : 0;
        // The progress now stops at kFull instead of wrapping, so no strand sets out on another
        // lap.
        for (int32_t& level : s.progress) level = level + s.speed < kFull ? level + s.speed : kFull;
    }
    ++v->age;
}

void vortex_tick(EffectWorkHeader* h, VortexPart* v) {
    v->target = h->target_point0;
    // The origin freezes once gathering is over, while the target follows its point on every tick.
    if (v->phase <= kGathering) v->origin = h->actor_point;
    vec_sub(&v->target, &v->origin, &v->direction);
    h->root_position = v->target;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_beam_aim(&v->origin, &v->target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
    MtxCopy34(h->root_modelview, v->model);
    const float share = static_cast<float>(v->head_progress) / kFullF;
    // One whole sine wave over the path: 4 up at a quarter of the way, level at half, 4 down at
    // three quarters.
    const float lift = v->head_arc * fx_sin16(int64_t{4} * v->head_progress);
    v->head = {v->origin.x + v->direction.x * share, v->origin.y + v->direction.y * share + lift,
               v->origin.z + v->direction.z * share};

    Scratch s;
    disc_place(*v, &s);
    // The streaks reach as far as the spread allows and thin on odd ages.
    FxSwarmPart streaks = v->streaks;
    streaks.radius = fx_div(static_cast<float>(v->spread) * streaks.radius, static_cast<float>(v->spread_cap));
    fx_swarm_build(streaks, v->head, &s.streaks);
    // Thins the local copy. The stored width stays 0.5, so odd ages draw with 0.15 and the factor
    // does not pile up.
    if (odd(v->age)) streaks.width *= kStreakThin;
    swirl_place(*v, &s);
    motes_place(*v, &s);
    disc_draw(h, *v, s);
    fx_strands_draw(h, streaks, v->tex[4], s.streaks);
    motes_draw(h, *v, s);
    swirl_draw(*v, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    // Advancing comes last, so a tick draws the levels the previous one left behind; the first
    // disc is drawn at level 0.
    vortex_advance(h, v);
}

void schedule(EffectWorkHeader* h, Work* w) {
    const int32_t f = h->frame;
    int32_t& phase = w->vortex.phase;
    for (const ScheduleStep& step : kSchedule)
        if (f >= step.frame && phase == step.from) phase = step.to;
    if (f >= kFadeFrom) {
        fx_phase_floor(&phase, kEffectPhaseFadeLast);
        fx_phase_floor(&w->warp.phase, kEffectPhaseFadeLast);
    }
    if (f >= kReserveStop) fx_phase_floor(&w->reserve.phase, kEffectPhaseFadeLast);
    if (f >= kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
}

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes it visible to
// others.
extern const uint32_t b151_work_size = 780;

void b151_prolog() {}

void b151_epilog() { fx_release_lights(1); }

int32_t b151_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    // Zero or more sets the effect up, a negative command runs one tick. The header is not cleared
    // here, unlike the three parts.
    if (command >= 0) {
        std::memset(&w->vortex, 0, sizeof w->vortex);
        std::memset(&w->warp, 0, sizeof w->warp);
        std::memset(&w->reserve, 0, sizeof w->reserve);
        int32_t result = vortex_create(&w->vortex);
        // A failure skips the parts that follow, yet the frame start and the joint binding still
        // run before the result is returned.
        if (result == kFxGoOn) result = warp_create(&w->warp);
        if (result == kFxGoOn) reserve_create(&w->reserve);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 3);
        return result;
    }
    fx_frame_tick_begin(h);
    if (h->frame >= kReserveFrom && w->reserve.phase <= kEffectPhaseFadeLast) {
        fx_frame_owner_point(1, &w->reserve.points[0]);
        fx_frame_owner_point(2, &w->reserve.points[1]);
    }
    // Has to run before the vortex block, which overwrites actor_point with its own raised
    // midpoint.
    if (w->warp.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->warp, h->actor_point);
    if (w->vortex.phase <= kEffectPhaseFadeLast) {
        // Both start as actor_point, so a point the calls leave unwritten falls back to it in the
        // midpoint.
        Vec p1 = h->actor_point, p2 = h->actor_point;
        fx_frame_owner_point(1, &p1);
        fx_frame_owner_point(2, &p2);
        h->actor_point = {(p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f + kHeadRaise, (p1.z + p2.z) * 0.5f};
        vortex_tick(h, &w->vortex);
    }
    // Runs after the drawing, so a phase reached at this frame first takes effect on the next
    // tick.
    schedule(h, w);
    return fx_frame_tick_end(h, kEnding);
}
