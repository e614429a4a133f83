/*
 * A non-negative command sets the part up and binds eight joints; other calls run one tick, which
 * reads those joints and, from the module's start frame, places, draws and then advances
 * everything. Each bolt owns one burst and one spray of sparks, and its arrival starts them if
 * they are idle. All progress runs from 0 to 0x4000, negative values being a wait. Drawing uses
 * the progress from before the advance, so a change made in a tick is seen in the next. Fading
 * parks each bolt at its end, and the part ends when bolts, bursts and sprays are all finished.
 */
#include "port/core/src/game/fxkit/fx_body_bolts.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;

// The tick raises kArrived to kRunning and kHeldArriving to kHeld by adding one, so each pair must
// stay adjacent.
enum BoltState : int16_t { kWaiting = 0, kArrived = 1, kRunning = 2, kHeldArriving = 10, kHeld = 11 };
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

// One tick's positions, sizes and alphas, filled before the draws and gone afterwards; the sprite
// and spark arrays run bolt by bolt.
struct Scratch {
    Vec bolt_head[kFxBodyBolts], bolt_tail[kFxBodyBolts];
    uint8_t bolt_alpha[kFxBodyBolts];
    Vec burst_pos[kFxBodyBolts * kFxBodyBurstSprites];
    float burst_size[kFxBodyBolts * kFxBodyBurstSprites];
    uint8_t burst_alpha[kFxBodyBolts * kFxBodyBurstSprites];
    Vec spark_head[kFxBodyBolts * kFxBodySparks], spark_tail[kFxBodyBolts * kFxBodySparks];
    float spark_size[kFxBodyBolts * kFxBodySparks];
    uint8_t spark_alpha[kFxBodyBolts * kFxBodySparks];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are left out, so an element that is waiting, parked at 0 or spent at 0x4000 is not
// drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

void init(FxBodyBoltPart* p, const FxBodyBoltLook& look) {
    // Fields not set below stay zero, among them the accelerations and the spark spin, so the
    // bursts and sprays advance by a steady 1024 a tick.
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3];
    fx_textures_take(handles, look.textures, 3);
    p->tex_burst = handles[0], p->tex_spark = handles[1], p->tex_spare = handles[2];
    p->flags = look.flags;
    p->point_count = kFxBodyPoints;
    // Bolt 1 waits 341 and bolt 47 waits 16042, which spreads the 48 evenly over one flight of
    // 16384; at 896 a tick a flight takes about 18 ticks.
    for (int32_t i = 0; i < kFxBodyBolts; ++i) p->bolt_progress[i] = -(1024 * i / 3);
    p->bolt_step = 896, p->bolt_trail = 1792;
    p->bolt_radius = 16.0f;
    p->bolt_rgba = look.bolt_rgba;
    p->burst_step = 1024;
    p->spark_trail = 2048, p->spark_step = 1024;
    p->spark_radius = 24.0f, p->spark_size_swing = 0.0f, p->spark_size_base = 0.5f;
    p->spark_tex_w = 128.0f, p->spark_tex_h = 64.0f;
    for (int32_t n = 0; n < 2; ++n) p->spark_uv_pos[n] = look.spark_uv_pos[n], p->spark_uv_size[n] = look.spark_uv_size[n];
    p->spark_rgba = look.spark_rgba;
}

Vec toward(const Vec& from, const Vec& to, int32_t c) {
    const float s = static_cast<float>(c) * kInvFull;
    return {from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s, from.z + (to.z - from.z) * s};
}

// Places each streak between its start and a fixed spot on a sphere of bolt_radius around the aim.
// The spot's angles depend on the index alone, so a bolt heads for the same side on each flight.
void bolts_place(FxBodyBoltPart* p, Scratch* s) {
    const uint8_t a_full = p->bolt_rgba.a;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        const int64_t a = 22627 + int64_t{9048} * i, b = 9046 + int64_t{21336} * i;
        const int32_t v = p->bolt_progress[i];
        int32_t c = v >= kFull ? kFull : v;
        // A waiting bolt keeps following its body point; once it flies, the start stays put even
        // if the body moves. Six bolts share each of the eight points.
        if (v <= 0) {
            c = 0;
            p->bolt_from[i] = p->body_points[i % p->point_count];
        }
        const float q = p->bolt_radius * fx_sin16(a);
        const Vec d = {p->aim.x + fx_sin16(b) * q, p->aim.y + fx_cos16(a) * p->bolt_radius,
                       p->aim.z + fx_cos16(b) * q};
        s->bolt_head[i] = toward(p->bolt_from[i], d, c);
        // The tail trails by 1792, two ticks of flight, and stays at the start until the head is
        // that far out.
        s->bolt_tail[i] = toward(p->bolt_from[i], d, clamp_full(c - p->bolt_trail));
        // Full alpha for three quarters of the flight, then a straight fall: at 0x3800 it is 2048
        // * a >> 12, half of the peak.
        s->bolt_alpha[i] = c < 0x3000 ? a_full : static_cast<uint8_t>(((kFull - c) * a_full) >> 12);
    }
}

Vec spark_at(const Vec& o, float r, int64_t a, int64_t b) {
    const float q = fx_sin16(a) * r;
    return {o.x + fx_sin16(b) * q, o.y + fx_cos16(a) * r, o.z + fx_cos16(b) * q};
}

// The index k counts through all the bolts' sparks, so no two sprays share the same set of
// directions.
void sparks_place(const FxBodyBoltPart* p, Scratch* s) {
    const uint8_t a_full = p->spark_rgba.a;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        for (int32_t j = 0; j < kFxBodySparks; ++j) {
            const int32_t k = kFxBodySparks * i + j;
            const int64_t a = 22627 + int64_t{9048} * k, b = 9046 + int64_t{21336} * k, c = 21539 + int64_t{22611} * k;
            const int32_t v = p->spark_progress[k];
            const int32_t h = clamp_full(v);
            const int32_t lagged = h - p->spark_trail;
            // Progress 0x4000 is a quarter turn, so the sine carries the head out fast at first
            // and slows it as it nears spark_radius.
            s->spark_head[k] = spark_at(p->strike_pos[i], p->spark_radius * fx_sin16(h), a, b);
            s->spark_tail[k] = spark_at(p->strike_pos[i], p->spark_radius * fx_sin16(lagged), a, b);
            s->spark_size[k] = (fx_sin16(c) * p->spark_size_swing + p->spark_size_base) * fx_sin16(lagged);
            // Full for the first half of the life, then straight down to zero, hence the shift by
            // 13 where the bolts' quarter takes 12.
            s->spark_alpha[k] = v < 0x2000 ? a_full : static_cast<uint8_t>(((kFull - h) * a_full) >> 13);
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

void bolts_draw(const EffectWorkHeader* h, const FxBodyBoltPart* p, const Scratch& s) {
    LinePrim line;
    line_prepare(&line, kBlendAlpha, true);
    const FxRgba c = p->bolt_rgba;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        if (!shown(p->bolt_progress[i])) continue;
        // The alpha lies on the tail and the head is clear; the spark lines are drawn the other
        // way round.
        line_draw(&line, h->view, s.bolt_head[i], {c.r, c.g, c.b, 0}, s.bolt_tail[i],
                  {c.r, c.g, c.b, s.bolt_alpha[i]});
    }
}

void sparks_draw(const EffectWorkHeader* h, const FxBodyBoltPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_spark), kBlendAdd);
    const float w = p->spark_tex_w, hgt = p->spark_tex_h;
    const int16_t* at = p->spark_uv_pos;
    const int16_t* size = p->spark_uv_size;
    // The rectangle is drawn in by a texel on each side so that filtering doesn't pick up its
    // neighbours in the picture: a cell at 0 that is 64 wide in a 128 texture runs from 1/128 to
    // 63/128.
    const float left = (at[0] + 1) / w, right = (at[0] + size[0] - 1) / w;
    const float top = (at[1] + 1) / hgt, bottom = (at[1] + size[1] - 1) / hgt;
    const float u[4] = {left, right, right, left}, v[4] = {top, top, bottom, bottom};
    for (int n = 0; n < 4; ++n) q.corners[n].s = u[n], q.corners[n].t = v[n];
    LinePrim line;
    line_prepare(&line, kBlendAlpha, false);
    const FxRgba c = p->spark_rgba;
    for (int32_t k = 0; k < kFxBodyBolts * kFxBodySparks; ++k) {
        if (!shown(p->spark_progress[k])) continue;
        const int32_t j = k % kFxBodySparks;
        const FxRgba colour = {c.r, c.g, c.b, s.spark_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec centre;
        float depth = 0.0f;
        point_view_transform(&s.spark_head[k], h->view, &centre, &depth);
        // Starts an eighth of a turn back, then turns each spark by its place in the spray: spark
        // 4 gets 4 * 8352 - 6384 = 27024 more, so neighbours don't look alike.
        const int64_t theta = int64_t{p->age} * p->spark_spin - 0x2000 + int64_t{8352} * j - int64_t{j / 3} * 6384;
        fx_sprite_corners(&q, centre, s.spark_size[k], theta);
        fx_host().prim_add(&q, fx_bucket(depth));
        line_draw(&line, h->view, s.spark_head[k], {c.r, c.g, c.b, s.spark_alpha[k]}, s.spark_tail[k],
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
                // A parked bolt will not strike again, so its set is closed for good. Otherwise
                // the set goes idle with its progress at 0, hidden and ready for the next arrival.
                if (p->bolt_state[i] == kHeld) {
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
    p->aim = h->target_point0;
    // Everything is placed and drawn before any counter moves; the strike positions below also
    // rely on the heads placed here.
    Scratch s;
    bolts_place(p, &s);
    fx_spark_burst_geometry(burst, p->strike_pos, p->burst_progress, s.burst_pos, s.burst_size, s.burst_alpha);
    sparks_place(p, &s);
    bolts_draw(h, p, s);
    fx_spark_burst_draw(h->view, p->tex_burst, burst, p->burst_progress, s.burst_pos, s.burst_size, s.burst_alpha,
                        p->age);
    sparks_draw(h, p, s);

    const bool fading = p->phase >= kFading;
    int32_t arrivals = 0;
    for (int32_t i = 0; i < kFxBodyBolts; ++i) {
        int32_t& prog = p->bolt_progress[i];
        bool arrived;
        // A bolt still waiting when the fade begins skips its flight and counts as arrived at
        // once.
        if (fading && prog < 0) {
            prog = kFull;
            arrived = true;
        } else {
            prog += p->bolt_step;
            arrived = prog >= kFull;
        }
        if (arrived) {
            if (p->bolt_state[i] == kWaiting) p->bolt_state[i] = kArrived;
            if (p->burst_state[i] == kIdle) p->burst_state[i] = kPlaying;
            if (p->spark_state[i] == kIdle) p->spark_state[i] = kPlaying;
            // A parked bolt passes 0x4000 again on every later tick, so `arrivals` reaches 48 once
            // all are parked, however far apart they landed.
            if (fading) {
                p->bolt_state[i] = kHeldArriving;
                ++arrivals;
                prog = kFull;
            } else {
                // Keeping the remainder preserves the spacing between bolts: 16000 + 896 goes on
                // at 512. The start must be renewed here, because bolts_place does so only at 0 or
                // below.
                prog -= kFull;
                p->bolt_from[i] = p->body_points[i % p->point_count];
            }
        }
        // Taken on a bolt's first arrival and again while it is parked; the arrivals between leave
        // the strike where it was.
        if (p->bolt_state[i] == kArrived || p->bolt_state[i] == kHeldArriving) {
            ++p->bolt_state[i];
            p->strike_pos[i] = s.bolt_head[i];
        }
    }
    const int32_t burst_advance = p->burst_step + p->age * p->burst_accel;
    // Runs after the bolt loop, so a set that finishes in the tick its bolt is parked already
    // finds kHeld and closes.
    const int32_t bursts_done = bursts_step(p, p->burst_progress, p->burst_state, kFxBodyBurstSprites, burst_advance, true, h);
    if (bursts_done == kFxBodyBolts) h->hit = 0;
    const int32_t spark_advance = p->spark_step + p->age * p->spark_accel;
    const int32_t sparks_done = bursts_step(p, p->spark_progress, p->spark_state, kFxBodySparks, spark_advance, false, h);
    ++p->age;
    if (arrivals >= kFxBodyBolts && bursts_done == kFxBodyBolts && sparks_done == kFxBodyBolts) {
        p->phase = kEnded;
        h->hit = 0;
    }
}

}  // namespace

FxBodyBoltLook fx_streak_burst_part_look(const FxStreakBurstPartLook& l) {
    FxBodyBoltLook look = {};
    std::memcpy(look.textures, l.textures, sizeof l.textures);
    look.flags = l.flags;
    look.bolt_rgba = l.streak_color;
    look.burst = l.burst;
    look.spark_rgba = l.trail_color;
    // The cell is x, y, width, height; the part keeps it as a position and a size.
    look.spark_uv_pos[0] = l.trail_cell[0], look.spark_uv_pos[1] = l.trail_cell[1];
    look.spark_uv_size[0] = l.trail_cell[2], look.spark_uv_size[1] = l.trail_cell[3];
    return look;
}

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
    for (int32_t i = 0; i < kFxBodyPoints; ++i) fx_frame_owner_point(i, &p->body_points[i]);
    const int32_t f = h->frame;
    if (f >= m.update_from) {
        if (p->phase <= kFading) update(h, p, m.look.burst);
        // Set after the update, so the fade acts from the next tick; the test keeps an ended part
        // from being pulled back to fading.
        if (f >= m.fade_from && p->phase <= kEffectPhaseFadeMiddle) p->phase = kFading;
    }
    if (p->phase == kEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
