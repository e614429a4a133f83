// b096: enlarged echoes of the attacker's own picture spread over the screen
// and wobble, motes gather at the target, a glow grows there, and a lens that
// swirls the screen fades in with long wisps shooting out of it.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_orb_lens.h"

namespace {

// Draws an echo of the attacker's picture and an orb at the target from one Work record, whose
// parts each carry their own phase. A command of zero or more sets the parts up; a negative one
// runs a tick: echo, orb, then schedule, which raises the phases by frame number, so that a new
// phase takes hold on the next tick. The orb works out its places, draws them and only then
// advances its counters. Progress values run up to kFull, which is one in fixed point and also a
// quarter turn for fx_sin16.
constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kMotes = 128;
constexpr int32_t kCopies = 10;
// Corners placed at a depth of -kFocal keep their x and y as screen units, because the scale
// -kFocal / z is 1 there.
constexpr float kFocal = 633.0f;
constexpr float kHalfWidth = 320.0f, kHalfHeight = 240.0f;
constexpr int32_t kCopyTurnA = 0x5583, kCopyTurnB = 0x3583;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kDormantFrom = 10, kDormantEnd = 120, kEchoEnd = 125, kScheduleFrom = 20;
constexpr int32_t kOrbFirstFrom = 44, kOrbHitFrom = 49, kOrbTwistFrom = 80, kEndFrame = 160;
constexpr float kOrbLift = 5.0f;
constexpr int32_t kOrbTextures[5] = {45, 40, 1, 1, 36};
constexpr int32_t kEchoTexture = 23;
constexpr int32_t kDormantTextures[2] = {58, 40};
constexpr int32_t kJoints[3] = {4, 21, 60};

// The order of the values matters: the code compares phases with < and >=, so each later phase
// also takes the steps that start with an earlier one. A new phase must get a number that fits
// this order.
enum OrbPhase : int32_t {
    kFalling = 0,
    kHolding = 1,
    kSwirling = 3,
    kLanding = 5,
    kTwisting = 6,
    kFading = kEffectPhaseFadeLast,
};

struct MoteSet {
    int32_t life[kMotes];
    float flicker;
    int32_t speed, accel;
    float fall_radius, tip_bob;
    float size_base, size_swing_base, size_swing;
    int32_t swirl, swirl_step;
    float swirl_size;
    uint8_t alpha, alpha_max, alpha_step;
    FxSpriteCells look;
};

struct TargetOrbPart {
    uint32_t tex[5];  // the fourth shows the motes, the fifth the wisps
    Vec base, target, dir;
    int32_t tick;
    int32_t phase;
    Vec glow_tip;
    float glow_radius, glow_outer_ratio;
    int32_t glow_shift;
    float glow_flicker;
    int32_t glow_size, glow_step;
    FxRgba glow_centre_colour, glow_edge_colour;
    int32_t copy_blend;
    Mtx frame_mtx;
    int32_t grow, grow_step;
    int32_t lens_fade, lens_fade_step;
    int32_t lens_twist, lens_twist_cap, lens_twist_step;
    float lens_draw_radius, lens_sample_radius;
    int32_t orb_size, orb_size_unit, orb_size_step1;
    uint8_t lens_colour[3];
    uint8_t lens_alpha_max;
    uint8_t lens_ring_alpha[kFxLensAlphas];
    FxWisps wisps;
    MoteSet motes;
    Vec owner_points[2];  // where owner points 1 and 2 were last found
};

struct EchoImagePart {
    uint32_t tex_image;
    MonsterMask owner_mask;
    int32_t side, slot, row;  // the attacker taken from the mask, and its model row
    int32_t spin;
    int32_t tick;
    int32_t phase;
    float depth_bias[kCopies];
    float half_size[2];
    int32_t fade_step;
    float spread[2];
    int32_t stage[kCopies];
    float wobble[2];
    int32_t swirl;
    uint8_t colour[3];
    uint8_t alpha, alpha_max;
    int32_t fade;
};

struct DormantPart {
    uint32_t tex[2];
    int32_t phase;
    Vec points[2];
};

struct Work {
    EffectWorkHeader header;
    TargetOrbPart orb;
    EchoImagePart echo;
    DormantPart dormant;
};
static_assert(offsetof(Work, orb) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

// Places worked out and drawn within one orb_update call. It lives on the stack and nothing in it
// lasts to the next tick; what must last belongs in TargetOrbPart.
struct Scratch {
    float orb_len;
    Vec tip;
    DiscShape glow;
    FxLensShape lens;
    FxWispShape wisps;
    Vec mote_at[kMotes];
    float mote_size[kMotes];
    uint8_t mote_alpha[kMotes];
};

// Lives that start below zero are still waiting for their turn and count as 0 here.
int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The clearing gives meaning to what is not set below: the phase is kFalling, glow size, lens fade
// and twist start at nothing, and a mote accel of 0 adds nothing to the speed. The return value
// tells b096_main whether the textures were taken.
int orb_init(TargetOrbPart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kOrbTextures, 5);
    p->glow_radius = 2.0f, p->glow_outer_ratio = 2.0f, p->glow_shift = 0x800, p->glow_flicker = 1.05f;
    p->glow_step = 1024;
    p->glow_centre_colour = {0xFF, 0xB0, 0xFF, 0x80};
    p->glow_edge_colour = {0xFF, 0x00, 0xFF, 0x40};
    // Growth starts at its upper limit, so the step in orb_advance leaves it there and the tip
    // lies at the target from the first tick.
    p->grow = kFull, p->grow_step = 512;
    p->lens_fade_step = 512;
    p->lens_twist_cap = 0x6000, p->lens_twist_step = 336;
    p->lens_draw_radius = 24.0f, p->lens_sample_radius = 22.0f;
    p->orb_size = kFull, p->orb_size_unit = kFull, p->orb_size_step1 = 1024;
    p->lens_colour[0] = 0xFF, p->lens_colour[1] = 0x80, p->lens_colour[2] = 0xFF;
    p->lens_alpha_max = 0xFF;
    for (int32_t i = 0; i < kFxWisps; ++i) p->wisps.life[i] = -256 * i;
    p->wisps.life_step = 1152, p->wisps.point_step = 768;
    p->wisps.reach = 60.0f, p->wisps.width = 0.5f;
    p->wisps.colour[0] = p->wisps.colour[1] = p->wisps.colour[2] = 0x80;
    p->wisps.alpha_max = 0x60;
    MoteSet& m = p->motes;
    // Spaces the motes evenly over one life: 128 motes times 128 is 16384, exactly kFull. At a
    // speed of 512 a life lasts 32 ticks.
    for (int32_t i = 0; i < kMotes; ++i) m.life[i] = -128 * i;
    m.speed = 512;
    m.fall_radius = 40.0f, m.tip_bob = 4.0f;
    m.size_base = 5.0f, m.size_swing_base = 6.0f, m.size_swing = 2.0f;
    m.swirl_step = 0x680, m.swirl_size = 1.0f;
    m.alpha = 10, m.alpha_max = 10, m.alpha_step = 1;
    m.look = {.cells_across = 1, .sheet_width = 64.0f, .sheet_height = 64.0f,
              .cells = {0, 32, 64, 96, 0, 32, 32, 32, 64, 32, 32, 32, 64, 32, 32, 32},
              .colour = {0x50, 0x00, 0x50}, .spin = 0};
    return all;
}

int echo_init(EchoImagePart* e) {
    std::memset(e, 0, sizeof(*e));
    fx_textures_take(&e->tex_image, &kEchoTexture, 1);
    e->spin = 898;
    for (int32_t k = 0; k < kCopies; ++k) {
        e->depth_bias[k] = k < 2 ? -10.0f : 10.0f;
        // Fixes how far each copy is spread, from 1433 for the first to 14336 for the last, or
        // about 0.09 to 0.875 of kFull. The stages are not changed afterwards; only the wobble
        // moves the copies.
        e->stage[k] = fx_trunc(1433.6f * static_cast<float>(k + 1));
    }
    e->half_size[0] = e->half_size[1] = 14.0f;
    e->fade_step = 512;
    e->spread[0] = 3.0f, e->spread[1] = 2.0f;
    e->wobble[0] = e->wobble[1] = 0.2f;
    e->colour[0] = e->colour[1] = e->colour[2] = 0xFF;
    e->alpha_max = 0x80;
    return e->tex_image != 0;
}

// Projects a square around the image point onto the screen and lays ten widened copies of it over
// one another, all with the same texture coordinates. Called by echo_tick, which has just
// refreshed the mask read here.
void echo_draw(const EffectWorkHeader* h, EchoImagePart* e, const Vec& image, const uint8_t alphas[kCopies]) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAdd);
    const FxHost& host = fx_host();
    // The tick refreshes the mask; an empty one leaves the last attacker's place.
    host.mask_pop(&e->owner_mask, &e->side, &e->slot);
    e->row = host.unit_model(e->side, e->slot);
    e->tex_image = host.model_render(e->row);
    host.screen_copy_and_clear();
    prim_set_copy_tex(&q, kFxScreenCopyTarget, 0);
    prim_set_blend(&q, kBlendAdd);
    Vec c;
    float dz = 0.0f;
    point_view_transform(&image, h->view, &c, &dz);
    // Perspective scale: with c.z at -316.5 it is 2, and the half size of 14 becomes 28 on screen.
    // Spread and wobble are multiplied by it too, so they shrink with distance like the picture.
    const float f = fx_div(-kFocal, c.z);
    const float sx = c.x * f, sy = c.y * f;
    const float hx = e->half_size[0] * f, hy = e->half_size[1] * f;
    const Vec corners[4] = {{sx - hx, sy + hy, -kFocal}, {sx + hx, sy + hy, -kFocal}, {sx + hx, sy - hy, -kFocal},
                            {sx - hx, sy - hy, -kFocal}};
    // Done once, from the corners before they are spread. The loop below changes only colour and
    // position, so each copy shows the same part of the picture stretched over a larger area.
    fx_quad_screen_uv(&q, corners);
    const float signs[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int32_t k = 0; k < kCopies; ++k) {
        // Each copy gets its own offset into the swirl, so the copies wobble out of step with one
        // another.
        const int64_t a1 = int64_t{e->swirl} + int64_t{kCopyTurnA} * k, a2 = int64_t{e->swirl} + int64_t{kCopyTurnB} * k;
        const float g = static_cast<float>(clamp_full(e->stage[k])) * kInvFull;
        const float ex = e->spread[0] * f * g, ey = e->spread[1] * f * g;
        // Moves a copy back towards the middle of the screen, more so the further out the picture
        // is. With sx at 160, a spread of 3 and g at 0.875 the shift is -1.3125.
        const float dx = -g * (e->spread[0] * sx / kHalfWidth), dy = -g * (e->spread[1] * sy / kHalfHeight);
        const float wx = fx_sin16(a2) * e->wobble[0] * f, wy = fx_sin16(a1) * e->wobble[1] * f;
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = {e->colour[0], e->colour[1], e->colour[2], alphas[k]};
            // The clamp comes before the spread is added, so an enlarged copy can still reach past
            // the screen's edge.
            q.v[n].x = clampf(corners[n].x, -kHalfWidth, kHalfWidth) + signs[n][0] * ex + dx + wx;
            q.v[n].y = clampf(corners[n].y, -kHalfHeight, kHalfHeight) + signs[n][1] * ey + dy + wy;
            q.v[n].z = -kFocal;
        }
        host.prim_add(&q, fx_trunc((dz + e->depth_bias[k]) * 4.0f));
    }
}

// Draws with the fade as the last tick left it and then advances it, so the first tick draws at
// alpha 0. At 512 a tick the fade needs 32 ticks each way.
void echo_tick(const EffectWorkHeader* h, EchoImagePart* e) {
    e->owner_mask = fx_host().owner_mask();
    e->alpha = static_cast<uint8_t>((e->alpha_max * clamp_full(e->fade)) >> 14);
    uint8_t alphas[kCopies];
    for (int32_t k = 0; k < kCopies; ++k) {
        const int32_t s = e->stage[k];
        // The outermost copies fade with their stage, and the two branches meet without a jump at
        // 0x3000. At a full alpha of 128 the first eight copies keep 128, the ninth gets 108 and
        // the tenth 64.
        alphas[k] = s < 0x3000 ? e->alpha : static_cast<uint8_t>(((kFull - clamp_full(s)) * e->alpha) >> 12);
    }
    echo_draw(h, e, h->actor_point, alphas);
    e->swirl = fx_angle(int64_t{e->swirl} + e->spin);
    if (e->phase <= kEffectPhaseFadeMiddle) {
        e->fade = e->fade + e->fade_step > kFull ? kFull : e->fade + e->fade_step;
    } else {
        e->fade -= e->fade_step;
        // Ending the phase is what stops b096_main from calling this again.
        if (e->fade <= 0) {
            e->fade = 0;
            e->phase = kEffectPhaseEnded;
        }
    }
    ++e->tick;
}

// Places each mote on a shell around the tip. Directions and swings come from the index alone, so
// a mote keeps its direction from tick to tick without any stored random numbers.
void motes_place(const TargetOrbPart* p, Scratch* s) {
    const MoteSet& m = p->motes;
    for (int32_t i = 0; i < kMotes; ++i) {
        const int64_t a = 9046 + int64_t{21336} * i, c = 39011 + int64_t{9048} * i, w = 21539 + int64_t{22611} * i;
        const int32_t life = m.life[i];
        const int32_t e = clamp_full(life);
        // The shell closes as life runs: the sine goes from 0 at life 0, which gives the full 40,
        // to 1 at kFull, which gives 0. At 0x2000 the distance is about 11.7.
        const float rho = (1.0f - fx_sin16(0x8000 - e)) * m.fall_radius;
        s->mote_size[i] = m.size_base + fx_sin16(kFull - e) * (m.size_swing_base + m.size_swing * fx_sin16(w) +
                                                                m.swirl_size * fx_sin16(int64_t{m.swirl} + w));
        const Vec& t = s->tip;
        s->mote_at[i] = {t.x + rho * (-fx_sin16(a) * fx_cos16(c)), t.y + rho * fx_sin16(c),
                         t.z + rho * (-fx_cos16(a) * fx_cos16(c))};
        // Fades a mote in over the first half of its life. At 0x2000 the shift by 13 gives m.alpha
        // exactly, so the change of branch does not show; a waiting mote has alpha 0.
        s->mote_alpha[i] = life >= 0x2001 ? m.alpha : static_cast<uint8_t>((e * m.alpha) >> 13);
    }
}

void draw_orb(const EffectWorkHeader* h, TargetOrbPart* p, const Scratch& s) {
    constexpr int32_t kBucket = 0;
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p->glow_tip, h->view, &c, &depth);
    const FxRgba edge = p->glow_edge_colour;
    fx_glow_disc_draw(c, kBucket, p->glow_centre_colour, edge, {edge.r, edge.g, edge.b, 0}, s.glow);
    fx_wisps_draw(h->view, p->tex[4], p->wisps, s.wisps, p->tick, nullptr);
    fx_sprite_cells_draw(h->view, p->tex[3], kBlendAlpha, p->motes.look, p->motes.life, kMotes, s.mote_at,
                         s.mote_size, s.mote_alpha, p->tick);
    FxQuadTexColours lens;
    fx_quad_tex_colours_prepare(&lens, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&lens, p->copy_blend != 0 ? kBlendAdd : kBlendAlpha);
    // The origin taken through frame_mtx is the target, because orb_update sets the root position
    // there before it copies the matrix.
    const Vec centre = {0.0f, 0.0f, 0.0f};
    Vec at;
    point_view_transform(&centre, p->frame_mtx, &at, &depth);
    fx_lens_alphas(p->lens_ring_alpha, p->lens_alpha_max, p->lens_fade);
    fx_lens_draw(&lens, at, s.lens, p->lens_colour, p->lens_ring_alpha, kBucket);
}

// Advances the counters for the next tick. The early returns matter: motes move only in the first
// two phases, the glow starts with kHolding, and twist, lens and wisps wait for kLanding.
void orb_advance(EffectWorkHeader* h, TargetOrbPart* p) {
    const int32_t phase = p->phase;
    MoteSet& m = p->motes;
    if (phase < kLanding) {
        m.alpha = static_cast<uint8_t>(m.alpha + m.alpha_step > m.alpha_max ? m.alpha_max : m.alpha + m.alpha_step);
    } else {
        // Raised on each tick from kLanding on, and taken back below once the motes are gone. From
        // an alpha of 10 that is the tenth fading tick.
        h->hit = 1;
        if (phase >= kFading) {
            const int32_t left = m.alpha - m.alpha_step;
            if (left <= 0) {
                m.alpha = 0;
                h->hit = 0;
            } else {
                m.alpha = static_cast<uint8_t>(left);
            }
        }
    }
    if (phase >= kSwirling) {
        m.swirl = fx_angle(int64_t{m.swirl} + m.swirl_step);
        p->grow = p->grow + p->grow_step > kFull ? kFull : p->grow + p->grow_step;
    }
    if (phase == kFalling) {
        for (int32_t& life : m.life) {
            life = fx_angle(int64_t{life} + int64_t{p->tick} * m.accel + m.speed);
            // A mote that reaches the tip starts again from the outside with the remainder kept,
            // so the even spacing survives.
            if (life >= kFull) life -= kFull;
        }
        return;
    }
    if (phase == kHolding) {
        for (int32_t& life : m.life) {
            life = fx_angle(int64_t{life} + int64_t{p->tick} * m.accel + m.speed);
            // Here the motes stop halfway instead of starting over, and those already further in
            // are set back to the same shell. Later phases leave the lives alone.
            if (life > 0x2000) life = 0x2000;
        }
    }
    if (phase < kLanding) {
        p->glow_size = p->glow_size + p->glow_step > kFull ? kFull : p->glow_size + p->glow_step;
        return;
    }
    if (phase < kFading) {
        // The glow jumps to twice its size at once, from a radius of 2 to 4. While fading it loses
        // 2048 a tick and is gone after 16.
        p->glow_size = 2 * kFull;
    } else {
        p->glow_size = p->glow_size - 2 * p->glow_step > 0 ? p->glow_size - 2 * p->glow_step : 0;
    }
    if (phase >= kTwisting) {
        p->lens_twist = p->lens_twist + p->lens_twist_step > p->lens_twist_cap ? p->lens_twist_cap
                                                                               : p->lens_twist + p->lens_twist_step;
    }
    p->orb_size = p->orb_size + p->orb_size_step1 > p->orb_size_unit ? p->orb_size_unit : p->orb_size + p->orb_size_step1;
    if (phase < kFading) {
        p->lens_fade = p->lens_fade + 2 * p->lens_fade_step > kFull ? kFull : p->lens_fade + 2 * p->lens_fade_step;
        for (int32_t i = 0; i < kFxWisps; ++i) {
            p->wisps.life[i] += p->wisps.life_step;
            // Both the wrap and the cycle count depend on this test. Keeping the remainder holds
            // the pace even, as 1152 does not divide kFull.
            if (p->wisps.life[i] >= kFull) p->wisps.life[i] -= kFull, ++p->wisps.cycle[i];
        }
    } else {
        // From full this takes 32 ticks, which fits into the 35 between kEchoEnd and kEndFrame.
        p->lens_fade = p->lens_fade - p->lens_fade_step > 0 ? p->lens_fade - p->lens_fade_step : 0;
        // Stopping at kFull lets each wisp finish its flight without being launched again.
        for (int32_t& life : p->wisps.life) life = life + p->wisps.life_step > kFull ? kFull : life + p->wisps.life_step;
    }
}

// Follows the target on each tick, but the starting point only during kFalling; after that the
// line is drawn from where the attacker's point last was.
void orb_update(EffectWorkHeader* h, TargetOrbPart* p) {
    p->target = h->target_point0;
    if (p->phase <= kFalling) p->base = h->actor_point;
    vec_sub(&p->target, &p->base, &p->dir);
    Scratch s;
    s.orb_len = vec_mag(&p->dir);
    fx_beam_aim(&p->base, &p->target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_position = p->target;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_transform(h);
    MtxCopy34(h->root_modelview, p->frame_mtx);
    const float g = static_cast<float>(p->grow) * kInvFull;
    // At full growth g is 1 and 4 * grow is a whole turn, so the bob vanishes and the tip is the
    // target itself.
    s.tip = {p->base.x + p->dir.x * g, p->base.y + p->dir.y * g + fx_sin16(int64_t{4} * p->grow) * p->motes.tip_bob,
             p->base.z + p->dir.z * g};

    const bool flick = odd(p->tick);
    p->glow_tip = s.tip;
    const float r0 = static_cast<float>(p->glow_size) * p->glow_radius * kInvFull * (flick ? p->glow_flicker : 1.0f);
    fx_glow_circles(&s.glow, flick ? p->glow_shift : 0, r0, p->glow_outer_ratio, flick ? p->glow_flicker : 1.0f);
    fx_wisps_place(p->wisps, p->orb_size, p->orb_size_unit, p->base, p->dir, p->grow, &s.wisps);
    float twist[kFxLensRings];
    // Ring 0 is never turned, since the sine of 0 is 0; the others turn by differing shares of the
    // twist, which makes the swirl.
    for (int32_t j = 0; j < kFxLensRings; ++j)
        twist[j] = static_cast<float>(p->lens_twist) * fx_sin16(int64_t{5173} * j);
    fx_lens_rings_place(&s.lens, static_cast<float>(p->orb_size) * p->lens_draw_radius * kInvFull,
                        static_cast<float>(p->orb_size) * p->lens_sample_radius * kInvFull, twist);
    motes_place(p, &s);
    draw_orb(h, p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    orb_advance(h, p);
    ++p->tick;
}

// The orb's point: 5 above the midpoint of owner points 1 and 2, each counted
// where it was last found.
void orb_actor(EffectWorkHeader* h, TargetOrbPart* p) {
    fx_frame_owner_point(1, &p->owner_points[0]);
    fx_frame_owner_point(2, &p->owner_points[1]);
    const Vec& a = p->owner_points[0];
    const Vec& b = p->owner_points[1];
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + kOrbLift, (a.z + b.z) * 0.5f};
}

// Turns the frame number into phases. Apart from the end, each step checks the current phase too,
// so that a later phase is not set back.
void schedule(EffectWorkHeader* h, Work* w, int32_t f) {
    TargetOrbPart* p = &w->orb;
    bool end_orb = false;
    // Repeated on each later tick, so it counts on fx_phase_floor never lowering a phase;
    // otherwise an ended part would be put back into its fade.
    if (f >= kDormantEnd) fx_phase_floor(&w->dormant.phase, kEffectPhaseFadeLast);
    if (f >= kEchoEnd) {
        fx_phase_floor(&w->echo.phase, kEffectPhaseFadeLast);
        end_orb = true;
    }
    if (f < kScheduleFrom && f < kDormantEnd) return;
    if (p->phase <= kFalling) p->phase = kHolding;
    if (f > kOrbFirstFrom && p->phase < kSwirling) p->phase = kSwirling;
    if (f > kOrbHitFrom && p->phase < kLanding) p->phase = kLanding;
    if (f >= kOrbTwistFrom && p->phase == kLanding) p->phase = kTwisting;
    if (end_orb && p->phase <= kEffectPhaseFadeMiddle) p->phase = kFading;
    // Runs after orb_advance has set the hit flag, so the zero written here is what
    // fx_frame_tick_end finds.
    if (f >= kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
}

}  // namespace

extern const uint32_t b096_work_size = 780;

void b096_prolog() {}

void b096_epilog() { fx_release_lights(1); }

int32_t b096_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // A record that cannot start is cleared and left ended, so that nothing
        // runs on the slot's leftovers. The echo is set up even without its
        // texture and runs: its picture is the attacker's render of every tick.
        const bool orb = orb_init(&w->orb) != 0;
        // The short circuit skips echo_init when the orb fails, which is why the echo part is then
        // cleared by hand.
        const bool echo = orb && echo_init(&w->echo) != 0;
        if (!orb) {
            std::memset(&w->echo, 0, sizeof w->echo);
            w->echo.phase = kEffectPhaseEnded;
        }
        std::memset(&w->dormant, 0, sizeof w->dormant);
        if (echo) {
            fx_textures_take(w->dormant.tex, kDormantTextures, 2);
        } else {
            w->dormant.phase = kEffectPhaseEnded;
        }
        fx_frame_start(h);
        fx_frame_bind(kJoints, 3);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (f >= kDormantFrom && w->dormant.phase <= kEffectPhaseFadeLast) {
        fx_frame_owner_point(1, &w->dormant.points[0]);
        fx_frame_owner_point(2, &w->dormant.points[1]);
    }
    // The echo goes before orb_actor rewrites the actor point, so it is not placed by this tick's
    // midpoint.
    if (w->echo.phase <= kEffectPhaseFadeLast) echo_tick(h, &w->echo);
    if (w->orb.phase <= kEffectPhaseFadeLast) {
        orb_actor(h, &w->orb);
        orb_update(h, &w->orb);
    }
    schedule(h, w, f);
    static constexpr FxEnding kEnding = {.cap = 349, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
