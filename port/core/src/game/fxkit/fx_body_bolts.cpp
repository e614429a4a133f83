#include "port/core/src/game/fxkit/fx_body_bolts.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;

enum StreakState : int16_t { kWaiting = 0, kArrived = 1, kRunning = 2, kHeldArriving = 10, kHeld = 11 };
enum BurstState : int16_t { kIdle = 0, kPlaying = 1, kDone = 2 };
enum Phase : int32_t { kRunningPhase = 0, kFading = kEffectPhaseFadeLast, kEnded = kEffectPhaseEnded };

// A two-point line with a colour per point.
struct LinePrim {
    GfxPrim head;
    struct Vertex {
        FxRgba colour;
        float x, y, z;
    } v[2];
    uint16_t blend;
    uint16_t pad;
    uint32_t pad2;
};
static_assert(sizeof(LinePrim) == 0x38);
constexpr uint32_t kLineTag = 0x82138;
constexpr uint64_t kLineProgram = 0x9B9B;

struct Scratch {
    Vec streak_head[kFxBodyBolts], streak_tail[kFxBodyBolts];
    uint8_t streak_alpha[kFxBodyBolts];
    Vec burst_pos[kFxBodyBolts * kFxBodyBurstSprites];
    float burst_size[kFxBodyBolts * kFxBodyBurstSprites];
    uint8_t burst_alpha[kFxBodyBolts * kFxBodyBurstSprites];
    Vec trail_head[kFxBodyBolts * kFxBodySparks], trail_tail[kFxBodyBolts * kFxBodySparks];
    float trail_size[kFxBodyBolts * kFxBodySparks];
    uint8_t trail_alpha[kFxBodyBolts * kFxBodySparks];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

void init(FxBodyBoltPart* p, const FxBodyBoltLook& look) {
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3];
    fx_textures_take(handles, look.textures, 3);
    p->tex_burst = handles[0], p->tex_trail = handles[1], p->tex_spare = handles[2];
    p->flags = look.flags;
    p->anchor_count = kFxBodyPoints;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) p->streak_prog[i] = -(1024 * i / 3);
    p->streak_speed = 896, p->streak_lag = 1792;
    p->streak_radius = 16.0f;
    p->streak_color = look.bolt_rgba;
    p->burst_speed = 1024;
    p->trail_lag = 2048, p->trail_speed = 1024;
    p->trail_radius = 24.0f, p->trail_size_swing = 0.0f, p->trail_size_base = 0.5f;
    p->trail_tex_size[0] = 128.0f, p->trail_tex_size[1] = 64.0f;
    for (int32_t n = 0; n < 4; ++n) p->trail_cell[n] = look.spark_cell[n];
    p->trail_color = look.spark_rgba;
}

Vec toward(const Vec& from, const Vec& to, int32_t c) {
    const float s = static_cast<float>(c) * kInvFull;
    return {from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s, from.z + (to.z - from.z) * s};
}

void streaks_place(FxBodyBoltPart* p, Scratch* s) {
    const uint8_t a_full = p->streak_color.a;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        const int64_t a = 22627 + int64_t{9048} * i, b = 9046 + int64_t{21336} * i;
        const int32_t v = p->streak_prog[i];
        int32_t c = v >= kFull ? kFull : v;
        if (v <= 0) {
            c = 0;
            p->streak_anchor[i] = p->points[i % p->anchor_count];
        }
        const float q = p->streak_radius * fx_sin16(a);
        const Vec d = {p->target.x + fx_sin16(b) * q, p->target.y + fx_cos16(a) * p->streak_radius,
                       p->target.z + fx_cos16(b) * q};
        s->streak_head[i] = toward(p->streak_anchor[i], d, c);
        s->streak_tail[i] = toward(p->streak_anchor[i], d, clamp_full(c - p->streak_lag));
        s->streak_alpha[i] = c < 0x3000 ? a_full : static_cast<uint8_t>(((kFull - c) * a_full) >> 12);
    }
}

Vec spark_at(const Vec& o, float r, int64_t a, int64_t b) {
    const float q = fx_sin16(a) * r;
    return {o.x + fx_sin16(b) * q, o.y + fx_cos16(a) * r, o.z + fx_cos16(b) * q};
}

void trails_place(const FxBodyBoltPart* p, Scratch* s) {
    const uint8_t a_full = p->trail_color.a;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        for (int32_t j = 0; j < kFxBodySparks; ++j) {
            const int32_t k = kFxBodySparks * i + j;
            const int64_t a = 22627 + int64_t{9048} * k, b = 9046 + int64_t{21336} * k, c = 21539 + int64_t{22611} * k;
            const int32_t v = p->trail_prog[k];
            const int32_t h = clamp_full(v);
            const int32_t lagged = h - p->trail_lag;
            s->trail_head[k] = spark_at(p->burst_anchor[i], p->trail_radius * fx_sin16(h), a, b);
            s->trail_tail[k] = spark_at(p->burst_anchor[i], p->trail_radius * fx_sin16(lagged), a, b);
            s->trail_size[k] = (fx_sin16(c) * p->trail_size_swing + p->trail_size_base) * fx_sin16(lagged);
            s->trail_alpha[k] = v < 0x2000 ? a_full : static_cast<uint8_t>(((kFull - h) * a_full) >> 13);
        }
    }
}

void line_prepare(LinePrim* line, int32_t blend, bool compare_always) {
    std::memset(line, 0, sizeof(*line));
    line->head.tag = kLineTag;
    line->head.program = kLineProgram;
    prim_set_matrix(line, kFxCameraSpace);
    prim_set_blend(line, blend);
    if (compare_always) prim_set_flags(line, kFxCompareAlways);
}

void line_draw(LinePrim* line, const Mtx view, const Vec& a, FxRgba ca, const Vec& b, FxRgba cb) {
    line->v[0].colour = ca;
    line->v[1].colour = cb;
    const Vec points[2] = {a, b};
    float depth = 0.0f;
    prim_view_transform(points, view, line, &depth);
    fx_host().prim_add(line, fx_bucket(depth));
}

void streaks_draw(const EffectWorkHeader* h, const FxBodyBoltPart* p, const Scratch& s) {
    LinePrim line;
    line_prepare(&line, kBlendAlpha, true);
    const FxRgba c = p->streak_color;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        if (!shown(p->streak_prog[i])) continue;
        line_draw(&line, h->view, s.streak_head[i], {c.r, c.g, c.b, 0}, s.streak_tail[i],
                  {c.r, c.g, c.b, s.streak_alpha[i]});
    }
}

void trails_draw(const EffectWorkHeader* h, const FxBodyBoltPart* p, const Scratch& s) {
    GfxQuadTex q;
    const bool ready = fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_trail), kBlendAdd) != 0;
    const float w = p->trail_tex_size[0], hgt = p->trail_tex_size[1];
    const float left = (p->trail_cell[0] + 1) / w, right = (p->trail_cell[0] + p->trail_cell[2] - 1) / w;
    const float top = (p->trail_cell[1] + 1) / hgt, bottom = (p->trail_cell[1] + p->trail_cell[3] - 1) / hgt;
    const float u[4] = {left, right, right, left}, v[4] = {top, top, bottom, bottom};
    for (int n = 0; n < 4; ++n) q.corners[n].s = u[n], q.corners[n].t = v[n];
    LinePrim line;
    line_prepare(&line, kBlendAlpha, false);
    const FxRgba c = p->trail_color;
    for (int32_t k = 0; k < kFxBodyBolts * kFxBodySparks; ++k) {
        if (!shown(p->trail_prog[k])) continue;
        const int32_t j = k % kFxBodySparks;
        if (ready) {
            const FxRgba colour = {c.r, c.g, c.b, s.trail_alpha[k]};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec centre;
            float depth = 0.0f;
            point_view_transform(&s.trail_head[k], h->view, &centre, &depth);
            const int64_t theta = int64_t{p->counter} * p->trail_spin - 0x2000 + int64_t{8352} * j - int64_t{j / 3} * 6384;
            fx_sprite_corners(&q, centre, s.trail_size[k], theta);
            fx_host().prim_add(&q, fx_bucket(depth));
        } else {
            fx_note_untextured_skip();
        }
        line_draw(&line, h->view, s.trail_head[k], {c.r, c.g, c.b, s.trail_alpha[k]}, s.trail_tail[k],
                  {c.r, c.g, c.b, 0});
    }
}

// One set of bursts advanced; the number of items that are done for good.
int32_t bursts_step(FxBodyBoltPart* p, int32_t* prog, int16_t* state, int32_t sparks, int32_t step, bool hits,
                    EffectWorkHeader* h) {
    const bool fading = p->phase >= kFading;
    int32_t done = 0;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        if (state[i] == kPlaying) {
            if (hits) h->hit = 1;
            int32_t* item = prog + sparks * i;
            if (fx_spark_item_step(item, sparks, step, fading)) {
                item[sparks - 1] = kFull;
                if (p->streak_state[i] == kHeld) {
                    state[i] = kDone;
                } else {
                    state[i] = kIdle;
                    for (int32_t j = 0; j < sparks; ++j) item[j] = 0;
                }
            }
        }
        if (state[i] == kDone) ++done;
    }
    return done;
}

void update(EffectWorkHeader* h, FxBodyBoltPart* p, const FxSparkBurstLook& burst) {
    p->target = h->target_point0;
    Scratch s;
    streaks_place(p, &s);
    fx_spark_burst_geometry(burst, p->burst_anchor, p->burst_prog, s.burst_pos, s.burst_size, s.burst_alpha);
    trails_place(p, &s);
    streaks_draw(h, p, s);
    fx_spark_burst_draw(h->view, p->tex_burst, burst, p->burst_prog, s.burst_pos, s.burst_size, s.burst_alpha,
                        p->counter);
    trails_draw(h, p, s);

    const bool fading = p->phase >= kFading;
    int32_t arrivals = 0;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        int32_t& prog = p->streak_prog[i];
        bool arrived;
        if (fading && prog < 0) {
            prog = kFull;
            arrived = true;
        } else {
            prog += p->streak_speed;
            arrived = prog >= kFull;
        }
        if (arrived) {
            if (p->streak_state[i] == kWaiting) p->streak_state[i] = kArrived;
            if (p->burst_state[i] == kIdle) p->burst_state[i] = kPlaying;
            if (p->trail_state[i] == kIdle) p->trail_state[i] = kPlaying;
            if (fading) {
                p->streak_state[i] = kHeldArriving;
                ++arrivals;
                prog = kFull;
            } else {
                prog -= kFull;
                p->streak_anchor[i] = p->points[i % p->anchor_count];
            }
        }
        if (p->streak_state[i] == kArrived || p->streak_state[i] == kHeldArriving) {
            ++p->streak_state[i];
            p->burst_anchor[i] = s.streak_head[i];
        }
    }
    const int32_t burst_step = p->burst_speed + p->counter * p->burst_accel;
    const int32_t bursts_done = bursts_step(p, p->burst_prog, p->burst_state, kFxBodyBurstSprites, burst_step, true, h);
    if (bursts_done == kFxBodyBolts) h->hit = 0;
    const int32_t trail_step = p->trail_speed + p->counter * p->trail_accel;
    const int32_t trails_done = bursts_step(p, p->trail_prog, p->trail_state, kFxBodySparks, trail_step, false, h);
    ++p->counter;
    if (arrivals >= kFxBodyBolts && bursts_done == kFxBodyBolts && trails_done == kFxBodyBolts) {
        p->phase = kEnded;
        h->hit = 0;
    }
}

}  // namespace

int32_t fx_body_bolt_main(void* work, int32_t command, const FxBodyBoltModule& m) {
    auto* w = static_cast<FxBodyBoltWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxBodyBoltPart* p = &w->part;
    if (command >= 0) {
        init(p, m.look);
        fx_frame_start(h);
        fx_frame_bind(m.joints, kFxBodyPoints);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    for (int32_t i = 0; i < kFxBodyPoints; ++i) fx_frame_owner_point(i, &p->points[i]);
    const int32_t f = h->frame;
    if (f >= m.update_from) {
        if (p->phase <= kFading) update(h, p, m.look.burst);
        if (f >= m.fade_from && p->phase <= kEffectPhaseFadeMiddle) p->phase = kFading;
    }
    if (p->phase == kEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
