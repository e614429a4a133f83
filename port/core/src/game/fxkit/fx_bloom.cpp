/*
 * Draws a bloom of two sprite layers, sparks that leave from several homes and glows that leave
 * from the centre, each flying out over a sphere while it grows and then fades. An update places
 * the sprites from their counters, queues them, and only then advances the counters. Until the
 * fade, sprites start over when their run ends; in the fade they stop there and are counted, and
 * the part ends once both layers have fully arrived. The caller fills the homes after the start,
 * which clears them, and sets the fade phase.
 */
#include "port/core/src/game/fxkit/fx_bloom.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

// A quarter turn of the sine, so fx_sin16 of a counter rises from 0 to 1 over a run and the flight
// slows towards its end.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kStagger = 64;
constexpr float kFlicker = 1.4f;
constexpr int32_t kBlendAdd = 1;

struct Sprite {
    Vec at;
    float size;
    uint8_t alpha;
};

// Turns an index into a fixed point on the unit sphere, so a sprite takes the same direction on
// every run.
Vec direction(int64_t k) {
    const int64_t a = 22627 + 9048 * k, b = 9046 + 21336 * k;
    return {fx_sin16(b) * fx_sin16(a), fx_cos16(a), fx_cos16(b) * fx_sin16(a)};
}

// A layer's sprites: each flies out from its home along its sphere direction.
void points(const FxBloomPart* p, FxBloomLayer* layer, const FxBloomLook::Layer& look, bool spark, Sprite* out) {
    const int32_t n = p->home_count;
    for (int32_t i = 0; i < kFxBloomSprites; ++i) {
        const int32_t raw = layer->counter[i];
        int32_t c = raw < kLife ? raw : kLife;
        if (raw < 1) {
            // A waiting sprite follows its source. From a counter of 1 on the home stays put, and
            // the sprite flies from where it set out even if the source moves.
            layer->home[i] = spark ? p->homes[i % n] : p->centre;
            c = 0;
        }
        const int64_t k = spark ? int64_t{i} * n : i;
        const Vec d = direction(k);
        const float r = look.radius * fx_sin16(c);
        out[i].at = {layer->home[i].x + r * d.x, layer->home[i].y + r * d.y, layer->home[i].z + r * d.z};
        out[i].size = fx_sin16(c) * (fx_sin16(21539 + 22611 * k) * look.size_spread + look.size_base);
        if (spark && p->look.flicker && (p->age & 1) != 0) out[i].size *= kFlicker;
        const uint8_t peak = look.colour.a;
        // Full up to half the run, then a line down to 0: a counter of 12288 with a peak of 200
        // gives 4096 * 200 >> 13 = 100.
        out[i].alpha = static_cast<uint8_t>(c < 8192 ? peak : ((kLife - c) * peak) >> 13);
    }
}

void draw(const EffectWorkHeader* h, const FxBloomPart* p, const FxBloomLayer& layer, const FxBloomLook::Layer& look,
          uint32_t tex, bool cell, const Sprite* s) {
    // A texture gone since the start leaves the layer queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    if (cell) {
        const FxBloomLook& l = p->look;
        const float u0 = static_cast<float>(l.cell_left) / l.cell_w, u1 = static_cast<float>(l.cell_left + l.cell_width) / l.cell_w;
        const float v0 = static_cast<float>(l.cell_top) / l.cell_h, v1 = static_cast<float>(l.cell_top + l.cell_height) / l.cell_h;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int n = 0; n < 4; ++n) q.corners[n].s = us[n], q.corners[n].t = vs[n];
    }
    for (int32_t i = 0; i < kFxBloomSprites; ++i) {
        // The same counters that points used, so advance must not run in between. Sprites at
        // either end of the run have no size or no alpha.
        if (layer.counter[i] < 1 || layer.counter[i] > kLife - 1) continue;
        const FxRgba colour = {look.colour.r, look.colour.g, look.colour.b, s[i].alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s[i].at, h->view, &c, &depth);
        const int64_t turn = int64_t{p->age} * look.spin + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, s[i].size, turn - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// A layer's counters; the number counted as arrived on this update.
int32_t advance(FxBloomPart* p, FxBloomLayer* layer, const FxBloomLook::Layer& look, bool spark) {
    // Grows with the part's age, so the runs change speed as the effect gets older.
    const int32_t step = static_cast<int32_t>(int64_t{p->age} * look.growth + look.step);
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    int32_t arrived = 0;
    for (int32_t i = 0; i < kFxBloomSprites; ++i) {
        int32_t& c = layer->counter[i];
        if (!fading) {
            c += step;
            // A spark of exactly a full run starts again; a glow waits for the next step.
            if (spark ? c < kLife : c <= kLife) continue;
            // Keeps what went over, so the stagger between sprites survives: 0x4010 becomes 0x10.
            // The home is set here because points renews it only for counters below 1.
            c -= kLife;
            layer->home[i] = spark ? p->homes[i % p->home_count] : p->centre;
            layer->restarts[i] = static_cast<uint16_t>(layer->restarts[i] + 1u);
        } else if (spark) {
            // Sparks that haven't set out go straight to the end. One that rests there is counted
            // again on each update, so the sum tells how many are at rest, not how many just came
            // in.
            if (c < 0 || c + step >= kLife) {
                c = kLife;
                ++arrived;
            } else {
                c += step;
            }
        } else if (c < 0) {
            c = kLife;  // counted from the next update on
        } else {
            c += step;
            if (c > kLife) {
                c = kLife;
                ++arrived;
            }
        }
    }
    return arrived;
}

}  // namespace

int fx_bloom_start(EffectWorkHeader* h, FxBloomPart* p, const FxBloomLook& look, int32_t home_count) {
    std::memset(p, 0, sizeof(*p));
    p->look = look;
    const int32_t textures[2] = {look.spark_texture, look.glow_texture};
    uint32_t handles[2];
    const int all = fx_textures_take(handles, textures, 2);
    p->spark_tex = handles[0], p->glow_tex = handles[1];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // At least 1, since the home count is used as a divisor for the remainder.
    p->home_count = home_count < 1 ? 1 : (home_count > kFxBloomHomes ? kFxBloomHomes : home_count);
    // Sprite i waits for 64 * i counts, so the layers open one sprite at a time.
    for (int32_t i = 0; i < kFxBloomSprites; ++i) p->spark.counter[i] = p->glow.counter[i] = -kStagger * i;
    return all;
}

void fx_bloom_update(const EffectWorkHeader* h, FxBloomPart* p) {
    p->centre = h->actor_point;
    Sprite sparks[kFxBloomSprites], glows[kFxBloomSprites];
    points(p, &p->spark, p->look.spark, true, sparks);
    points(p, &p->glow, p->look.glow, false, glows);
    draw(h, p, p->spark, p->look.spark, p->spark_tex, true, sparks);
    draw(h, p, p->glow, p->look.glow, p->glow_tex, false, glows);
    const int32_t arrived = advance(p, &p->spark, p->look.spark, true) + advance(p, &p->glow, p->look.glow, false);
    // After both layers have advanced, so they work from the same age.
    p->age += 1;
    if (p->phase >= kEffectPhaseFadeLast && arrived == 2 * kFxBloomSprites) p->phase = kEffectPhaseEnded;
}
