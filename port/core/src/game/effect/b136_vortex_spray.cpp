// b136: a vortex of glowing sprites swirls before the attacker, leaning at the
// target, and dies away; then a dark spray of streamers flies to the target
// and a fountain of arms and sparks bursts up where it stood. A sprite whose
// texture is missing is queued without one all the same.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_fountain_spray.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// Plays two parts one after the other: the vortex, worked out here, and the fountain spray, which
// gets its settings and phase marks from here. Each vortex tick aims the root, works out the
// sprites into a Scratch on the stack, draws from it and then advances the progress that the next
// tick reads. The vortex starts at once and is told to fade at 25; the spray runs from 65, fades
// from 110, and its end closes the effect.
constexpr int32_t kJoint = 4;
constexpr int32_t kSprayFrom = 65, kVortexEndFrom = 25, kSprayEndFrom = 110;
constexpr int32_t kSprites = 256;
constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kVortexTexture = 0;
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};

const FxFountainSprayLook kSpray = {
    .textures = {41, 41, 1},
    .streamer_count = 128,
    .streamer_stagger = 128,
    .streamer_step = 889,
    .profile = 0,
    .streamer_wave = 16.0f,
    .streamer_growth = 16.0f,
    .streamer_size_base = 2.0f,
    .streamer_color = {16, 16, 16, 128},
    .arm_spread = 48.0f,
    .tip_size_loss = 10.0f,
    .tip_color = {16, 16, 16, 128},
    .spark_travel = 12.0f,
    .spark_color = {80, 96, 128, 32},
    .dimmed = true,
};

// vortex_progress is negative while a sprite waits, runs from 0 to kFull along its path, and is
// held at kFull once the fade is done with it. vortex_cycle counts the sprite's restarts.
// vortex_alpha is written anew by vortex_geometry() on each tick.
struct VortexPart {
    uint32_t vortex_tex;
    int32_t vortex_progress[kSprites];
    uint16_t vortex_cycle[kSprites];
    int32_t phase;
    int32_t tick_count;
    int32_t base_speed, accel, turn_speed, swirl_speed;
    float swirl_radius, size_base, size_scale, side_drift, lift;
    FxRgba vortex_color;
    uint8_t vortex_alpha[kSprites];
};

struct Work {
    EffectWorkHeader header;
    FxFountainSprayPart spray;
    VortexPart vortex;
};
static_assert(offsetof(Work, spray) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

struct Scratch {
    Vec pos[kSprites];
    float size[kSprites];
    bool drawn[kSprites];
};

void vortex_start(VortexPart* v) {
    std::memset(v, 0, sizeof(*v));
    fx_textures_take(&v->vortex_tex, &kVortexTexture, 1);
    // The starts are staggered by 64: the first step of 768 brings sprite 12 from -768 to 0, while
    // sprite 255 still waits at -15552.
    for (int32_t k = 0; k < kSprites; ++k) v->vortex_progress[k] = -64 * k;
    v->base_speed = 768, v->accel = 16, v->turn_speed = 1619, v->swirl_speed = 88;
    v->swirl_radius = 24.0f, v->size_base = 2.0f, v->size_scale = 10.0f, v->side_drift = 0.0f, v->lift = 30.0f;
    v->vortex_color = {96, 128, 160, 128};
}

void vortex_geometry(VortexPart* v, Scratch* s) {
    const int64_t n = v->tick_count;
    const uint8_t full = v->vortex_color.a;
    for (int32_t k = 0; k < kSprites; ++k) {
        const int64_t c = v->vortex_cycle[k];
        const int32_t g = v->vortex_progress[k];
        const int32_t m = g < 0 ? 0 : (g > kFull ? kFull : g);
        s->drawn[k] = g >= 0 && g < kFull;
        // Alpha climbs over the first half: at 0x1000 it is 0x1000 * 128 >> 13 = 64, at 0x2000 the
        // full 128. Past that it is held, since at 0x4000 the product would give 256, which is 0
        // in a byte.
        v->vortex_alpha[k] = g >= 0x2001 ? full : static_cast<uint8_t>((m * full) >> 13);
        // Negative progress is turned positive before the shift so that it rounds towards zero: -1
        // takes off 1, where shifting -3 directly would take off 2.
        const int64_t h = g >= 0 ? 0x2000 + ((int64_t{3} * g) >> 1) : 0x2000 - ((int64_t{-3} * g) >> 1);
        // The cycle count enters both q and a, so a sprite that starts over takes another path.
        const int64_t q = 0x4000 - int64_t{24011} * k + int64_t{5379} * c;
        const int64_t a = int64_t{13702} * c + int64_t{v->swirl_speed} * n + int64_t{14416} * k;
        const float rho = v->swirl_radius * fx_cos16(m);
        s->pos[k] = {-fx_sin16(a) * fx_cos16(q) * rho, fx_sin16(h) * v->lift + fx_sin16(q) * rho,
                     -fx_cos16(a) * fx_cos16(q) * rho + fx_sin16(m) * v->side_drift};
        s->size[k] = v->size_scale * fx_cos16(m) + v->size_base + 0.2f * v->size_scale * fx_sin16(a);
    }
}

void vortex_draw(const EffectWorkHeader* h, const VortexPart* v, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(v->vortex_tex), kBlendAdd);
    const FxRgba c = v->vortex_color;
    for (int32_t k = 0; k < kSprites; ++k) {
        if (!s.drawn[k]) continue;
        const uint8_t a = v->vortex_alpha[k];
        // The colour is dimmed along with the alpha: at 64 of 128, (96, 128, 160) becomes (48, 64,
        // 80). The zero test keeps c.a from being a zero divisor.
        const FxRgba colour = c.a == 0 ? FxRgba{0, 0, 0, a}
                                       : FxRgba{static_cast<uint8_t>(uint32_t{c.r} * a / c.a),
                                                static_cast<uint8_t>(uint32_t{c.g} * a / c.a),
                                                static_cast<uint8_t>(uint32_t{c.b} * a / c.a), a};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec centre;
        float depth = 0.0f;
        point_view_transform(&s.pos[k], h->root_modelview, &centre, &depth);
        const int64_t turn =
            int64_t{v->turn_speed} * v->tick_count - 0x2000 + int64_t{8352} * k - int64_t{6384} * (k / 3);
        fx_sprite_corners(&q, centre, s.size[k], turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

void vortex_update(EffectWorkHeader* h, VortexPart* v) {
    int32_t pitch = 0, heading = 0;
    fx_beam_aim(&h->actor_point, &h->target_point0, &pitch, &heading);
    h->root_position = h->actor_point;
    h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
    // Comes after the root is placed and aimed, and before the draw, which reads root_modelview.
    fx_transform(h);
    Scratch s;
    vortex_geometry(v, &s);
    vortex_draw(h, v, s);
    const bool fading = v->phase >= kEffectPhaseFadeLast;
    const int32_t step = fx_angle(int64_t{v->accel} * v->tick_count + v->base_speed);
    int32_t ended = 0;
    for (int32_t k = 0; k < kSprites; ++k) {
        int32_t& g = v->vortex_progress[k];
        if (fading && g < 0) {
            g = kFull;  // counts from the next tick
            continue;
        }
        g = fx_angle(int64_t{g} + step);
        if (g <= kFull) continue;
        if (fading) {
            // A sprite held at kFull steps past it again on the next tick and is counted again, so
            // ended, which starts from 0 each tick, reaches 256 only when all of them are held.
            g = kFull;
            ++ended;
        } else {
            // Keeps the overshoot, so the sprites hold their spacing: 16200 plus a step of 800 is
            // 17000, which becomes 616.
            g -= kFull;
            ++v->vortex_cycle[k];
        }
    }
    if (ended == kSprites) v->phase = kEffectPhaseEnded;
    ++v->tick_count;
}

}  // namespace

extern const uint32_t b136_work_size = 7696;

void b136_prolog() {}

void b136_epilog() { fx_release_lights(1); }

int32_t b136_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_frame_start(h);
        fx_fountain_spray_start(h, &w->spray, kSpray);
        vortex_start(&w->vortex);
        fx_frame_bind(&kJoint, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (w->vortex.phase <= kEffectPhaseFadeLast) vortex_update(h, &w->vortex);
    if (f >= kSprayFrom && w->spray.phase <= kEffectPhaseFadeLast) fx_fountain_spray_update(h, &w->spray);
    if (f >= kVortexEndFrom) fx_phase_floor(&w->vortex.phase, kEffectPhaseFadeLast);
    if (f >= kSprayEndFrom) fx_phase_floor(&w->spray.phase, kEffectPhaseFadeLast);
    if (w->spray.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
