/*
 * Runs a looping stream of sprites in which the life counter of each one drives its fall, size and
 * alpha. An update builds the geometry on the stack, draws it, and only then ages the counters, so
 * a tick shows the lives left by the tick before. While the stream flows a spent life wraps round;
 * from the ending phase on it is held at full until all are spent.
 */
#include "port/core/src/game/fxkit/fx_sprite_stream.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr float kFall = 15.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kLifeStagger = 256;
constexpr int32_t kTextures[3] = {44, 18, 1};

struct StreamGeometry {
    Vec pts[kStreamSprites];
    float sizes[kStreamSprites];
    uint8_t alpha[kStreamSprites];
    float fall;
};

float fabs_(float v) { return v < 0.0f ? -v : v; }

// Writes to the part as well as to the geometry: a sprite still waiting is moved to the actor's
// point each tick, so it sets out from where the actor is then.
void build(const EffectWorkHeader* h, StreamPart* s, StreamGeometry* g) {
    const uint8_t alpha = s->stream_rgba.a;
    for (int32_t i = 0; i < kStreamSprites; ++i) {
        int32_t e = s->life[i];
        if (e <= 0) {
            s->particle_pos[i] = h->actor_point;
            e = 0;
        }
        const Vec& at = s->particle_pos[i];
        g->pts[i] = {at.x, at.y + -g->fall * fx_sin16(e), at.z};
        // With the start values a sprite is born 3 to 5 in size, depending on its index, and gains
        // up to 3 more by the end of its life.
        g->sizes[i] = fabs_(fx_sin16(int64_t{12904} * i) * s->size_wave) + s->size_base +
                      static_cast<float>(e) * s->size_grow / kFullF;
        g->alpha[i] = e < 0x2000 ? alpha : static_cast<uint8_t>(((kFull - e) * alpha) >> 13);
    }
}

void draw(const EffectWorkHeader* h, const StreamPart* s, const StreamGeometry& g) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s->stream_tex), kBlendAdd);
    const float w = static_cast<float>(s->cell_u) / s->u_div;
    const float cell_h = static_cast<float>(s->cell_v) / s->v_div;
    for (int32_t i = 0; i < kStreamSprites; ++i) {
        if (s->life[i] < 1 || s->life[i] > kFull - 1) continue;
        const FxRgba colour = {s->stream_rgba.r, s->stream_rgba.g, s->stream_rgba.b, g.alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        // The leftmost cell is skipped. With the start values w is 32 / 128 = 0.25, so sprites 0,
        // 1 and 2 begin at u 0.25, 0.5 and 0.75.
        const float u0 = static_cast<float>(1 + i % 3) * w;
        const float u[4] = {u0, u0 + w, u0 + w, u0};
        const float v[4] = {0.0f, 0.0f, cell_h, cell_h};
        for (int n = 0; n < 4; ++n) q.corners[n].s = u[n], q.corners[n].t = v[n];
        Vec c;
        float d = 0.0f;
        point_view_transform(&g.pts[i], h->view, &c, &d);
        const int64_t turn = -8192 + int64_t{43267} * i - int64_t{24975} * (i / 5);
        fx_sprite_corners(&q, c, g.sizes[i], turn);
        fx_host().prim_add(&q, fx_bucket(d));
    }
}

}  // namespace

void stream_part_start(StreamPart* s, int32_t life_step) {
    std::memset(s, 0, sizeof(*s));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    s->stream_tex = handles[0], s->spare_tex_a = handles[1], s->spare_tex_b = handles[2];
    s->phase = kStreamFlowing;
    // Sprite 0 starts at 0 and sprite 63 at -16128, so they set out one after another, nearly a
    // whole life apart from first to last.
    for (int32_t i = 0; i < kStreamSprites; ++i) s->life[i] = -kLifeStagger * i;
    s->life_step = life_step;
    s->size_grow = 3.0f, s->size_base = 3.0f, s->size_wave = 2.0f;
    s->stream_rgba = {0x40, 0x60, 0x80, 0x20};
    s->u_div = 128.0f, s->v_div = 32.0f;
    s->cell_u = 32, s->cell_v = 32;
}

void stream_part_update(EffectWorkHeader* h, StreamPart* s) {
    StreamGeometry g;
    g.fall = kFall;
    build(h, s, &g);
    draw(h, s, g);
    if (s->phase < kStreamEnding) {
        for (int32_t i = 0; i < kStreamSprites; ++i) {
            s->life[i] += s->life_step;
            if (s->life[i] > kFull) {
                // Subtracting keeps the overshoot, and with it the spacing between sprites: 16500
                // becomes 116. The life is then already above zero, so build() would not move the
                // sprite, and its new start is taken here.
                s->life[i] -= kFull;
                s->particle_pos[i] = h->actor_point;
            }
        }
        return;
    }
    int32_t spent = 0;
    for (int32_t& life : s->life) {
        life += s->life_step;
        // Counted before the clamp: a sprite landing exactly on kFull is counted on the next tick,
        // when a positive step carries it past again.
        if (life > kFull) ++spent;
        if (life >= kFull) life = kFull;
    }
    if (spent == kStreamSprites) {
        s->phase = kStreamEnded;
        h->hit = 0;
    }
}
