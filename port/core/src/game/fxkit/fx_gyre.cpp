/*
 * Runs a swarm of glowing sprites that circle in a space rooted at the actor and aimed at a
 * target. Setup must come first; each update then places the root, computes the sprites from their
 * lives, draws them and only then ages them. A life below 0 is waiting, 0 to 0x4000 is running,
 * and a finished sprite is reborn until the phase reaches its fade.
 */
#include "port/core/src/game/fxkit/fx_gyre.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kHalf = 0x2000;
constexpr int32_t kBlendAdd = 1;
// Sprite i starts at life -64 x i: sprite 3 at -192, so a step of 64 shows it after three updates.
constexpr int32_t kStagger = 64;

struct Sprite {
    Vec position;  // in the root's model space
    float size;
    bool shown;
};

void build(const EffectWorkHeader* h, FxGyrePart* g, Sprite* out) {
    for (int32_t i = 0; i < kFxGyreSprites; ++i) {
        // The generation shifts both angles, so a reborn sprite takes another path.
        const int64_t gen = g->gen[i];
        const int64_t a = int64_t{g->count} * g->turn_spin + int64_t{0x3850} * i + 0x3586 * gen;
        const int64_t b = 0x4000 + int64_t{0xA235} * i + 0x1503 * gen;
        const int32_t life = g->life[i];
        if (life < 0) g->spawn_pos[i] = h->actor_point;
        const int64_t bob_angle = 0x2000 + int64_t{life} * 3 / 2;
        out[i].shown = life >= 0 && life < kFull;
        // Held in range so that waiting and finished sprites still get valid values.
        const int32_t e = life < 0 ? 0 : (life > kFull ? kFull : life);
        // Alpha rises over the first half of the life, then holds: with a full alpha of 0x80, life
        // 0x1000 gives 0x40.
        g->alpha[i] = life > kHalf ? g->rgba.a : static_cast<uint8_t>((e * g->rgba.a) >> 13);
        // Life doubles as an angle: the orbit follows its cosine, the forward lean its sine.
        const float r = fx_cos16(e) * g->radius;
        out[i].size = fx_sin16(a) * g->size_wave * 0.2f + fx_cos16(e) * g->size_wave + g->size_base;
        const float lean = fx_sin16(b - 0x4000);
        out[i].position = {fx_sin16(a) * lean * r, fx_sin16(bob_angle) * g->bob + fx_sin16(b) * r,
                           fx_cos16(a) * lean * r + fx_sin16(e) * g->lean};
    }
}

// Scales a colour by the alpha reached: 0xA0 at alpha 0x40 of 0x80 becomes 0x50.
uint8_t share(uint8_t v, int32_t part, int32_t whole) { return static_cast<uint8_t>(fx_div(v * part, whole)); }

void draw(const EffectWorkHeader* h, const FxGyrePart* g, const Sprite* sprites) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(g->tex), kBlendAdd);
    for (int32_t i = 0; i < kFxGyreSprites; ++i) {
        if (!sprites[i].shown) continue;
        const uint8_t a = g->alpha[i];
        const FxRgba colour = {share(g->rgba.r, a, g->rgba.a), share(g->rgba.g, a, g->rgba.a),
                               share(g->rgba.b, a, g->rgba.a), a};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&sprites[i].position, h->root_modelview, &c, &depth);
        const int64_t roll = int64_t{g->count} * g->roll_spin - 0x2000 + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3);
        fx_sprite_corners(&q, c, sprites[i].size, roll);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// The lives move on; 1 when every sprite has finished.
bool advance(const EffectWorkHeader* h, FxGyrePart* g) {
    // One step for all sprites, changing by `step_accel` each update.
    const int32_t step = fx_angle(int64_t{g->step_accel} * g->count + g->step_base);
    const bool stopping = g->phase >= kEffectPhaseFadeLast;
    int32_t done = 0;
    for (int32_t i = 0; i < kFxGyreSprites; ++i) {
        int32_t& life = g->life[i];
        // A sprite that has not appeared when the fade begins is sent straight to the end, where
        // it is not drawn.
        if (stopping && life < 0) {
            life = kFull;  // counted from the next update on
            continue;
        }
        life = fx_angle(int64_t{life} + step);
        if (life <= kFull) continue;
        g->spawn_pos[i] = h->actor_point;
        if (stopping) {
            // Held at the end so that a positive step carries it past again and it is counted anew
            // on the next update; `done` is no running total.
            life = kFull;
            ++done;
        } else {
            // Keeps the overshoot: 0x3FF0 + 0x40 leaves 0x30, so the rhythm does not drift.
            life -= kFull;
            // Added unsigned so that the counter wraps instead of overflowing.
            g->gen[i] = static_cast<int16_t>(static_cast<uint16_t>(g->gen[i]) + 1u);
        }
    }
    return done == kFxGyreSprites;
}

}  // namespace

Vec fx_aux_pos(const EffectWorkHeader* h, uint32_t at) {
    Vec p;
    // Copied bytewise, so the place need not be aligned for a Vec; `at` must leave room for a
    // whole one.
    std::memcpy(&p, h->module_values + at, sizeof p);
    return p;
}

void fx_set_aux_pos(EffectWorkHeader* h, uint32_t at, const Vec& p) { std::memcpy(h->module_values + at, &p, sizeof p); }

void fx_gyre_setup(EffectWorkHeader* h, FxGyrePart* g, const FxGyreLook& look) {
    const int32_t texture = 0;
    fx_textures_take(&g->tex, &texture, 1);
    for (int32_t i = 0; i < kFxGyreSprites; ++i) g->life[i] = -kStagger * i, g->gen[i] = 0, g->alpha[i] = 0;
    g->phase = 0;
    g->aim_mode = 0;
    g->count = 0;
    g->sprite_count = kFxGyreSprites;
    g->step_base = look.step_base, g->step_accel = look.step_accel;
    g->roll_spin = 0x653, g->turn_spin = look.turn_spin;
    g->radius = 24.0f, g->size_base = 2.0f, g->size_wave = 10.0f, g->lean = 0.0f, g->bob = look.bob;
    g->rgba = {0x60, 0x80, 0xA0, 0x80};
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

void fx_gyre_update(EffectWorkHeader* h, FxGyrePart* g) {
    g->centre = h->actor_point;
    h->root_position = h->actor_point;
    if (g->aim_mode == 0) {
        fx_beam_aim(&h->actor_point, &h->target_point0, &h->root_rotation[0], &h->root_rotation[1]);
    } else {
        const Vec from = fx_aux_pos(h, kFxAuxPosA), to = fx_aux_pos(h, kFxAuxPosB);
        fx_beam_aim(&from, &to, &h->root_rotation[0], &h->root_rotation[1]);
    }
    h->root_rotation[2] = 0;
    // Must come before the drawing, which reads the root's model-view matrix.
    fx_transform(h);
    Sprite sprites[kFxGyreSprites];
    build(h, g, sprites);
    draw(h, g, sprites);
    if (advance(h, g)) g->phase = kEffectPhaseEnded;
    // Raised last, so building, drawing and ageing all see the same count.
    ++g->count;
}
