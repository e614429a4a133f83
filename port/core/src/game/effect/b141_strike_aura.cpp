// b141: sparks swarm round the attacker while it gathers power, then a stream
// of motes spirals to where the target stood and two spark bursts go off
// there while the motes strike. A quad whose texture is missing is queued
// without one all the same.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Moves swarms of sprites by integer progress counters: below zero a sprite waits, from 1 to
// 0x3FFF it flies and is drawn, and at 0x4000 it has arrived. The aura part runs two spark blocks
// round the attacker; the strike part runs a stream of motes and two more blocks at the target.
// Each update computes places from the counters, draws them, and only then steps the counters, so
// the drawing test and the places agree. Outside the finishing phase an arrived sprite starts
// over; in it the sprite stays put and is counted, and a part ends once all its sprites are
// counted.
constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kMotes = 256;
constexpr int32_t kJoints[3] = {67, 32, 49};
constexpr int32_t kStrikeFrom = 110, kBurstFrom = 148, kStrikeEndFrom = 152;
constexpr int32_t kAutoEndAge = 200;
constexpr FxEnding kEnding = {.cap = 249, .rule = FxCap::above, .hit_answer = kFxHit};

// A block of sparks that fly out from a start point along fixed directions,
// growing, and fade over the second half of their flight.
template <int32_t N>
struct SparkBurst {
    Vec from[N];
    int32_t progress[N];
    int32_t step, spin;
    float reach, size_add, size_base, size_wobble;
    FxRgba rgba;
    float tex_w, tex_h;  // 0: the whole texture
    int16_t rect_x, rect_y, rect_w, rect_h;
};

template <int32_t N>
struct SparkBurstOut {
    Vec pos[N];
    float size[N];
    uint8_t alpha[N];
};

struct SparkLook {
    int32_t stagger, step, spin;
    float reach, size_add, size_base, size_wobble;
    FxRgba rgba;
    float tex_w, tex_h;
    int16_t rect_x, rect_y, rect_w, rect_h;
};

// Stagger times the number of sparks comes to 0x4000 in each block, 128 times 128 or 64 times 256,
// so the starts are spread evenly over one whole flight and the swarm has no gap. A change to
// either number must keep that product.
constexpr SparkLook kAuraA = {128, 531, 0, 8.0f, 0.0f, 2.0f, 1.0f, {0x80, 0x80, 0x80, 0x40}, 64.0f, 64.0f, 0, 0, 64, 64};
constexpr SparkLook kAuraB = {128, 531, 0, 8.0f, 0.0f, 1.0f, 0.5f, {0x80, 0x80, 0x80, 0x40}, 0.0f, 0.0f, 0, 0, 0, 0};
constexpr SparkLook kBurstA = {128, 787, 512, 32.0f, 4.0f, 10.0f, 3.0f, {0x80, 0x80, 0x80, 0x20}, 128.0f, 32.0f, 64, 0, 32, 32};
constexpr SparkLook kBurstB = {64, 643, 0, 32.0f, 2.0f, 1.0f, 1.0f, {0x80, 0x80, 0x80, 0x40}, 0.0f, 0.0f, 0, 0, 0, 0};

template <int32_t N>
void burst_start(SparkBurst<N>* b, const SparkLook& l) {
    // Spark 0 is due at once and later ones wait longer. With a stagger of 128 and a step of 531,
    // spark 127 starts at -16256 and first flies after 31 steps.
    for (int32_t i = 0; i < N; ++i) b->progress[i] = -l.stagger * i;
    b->step = l.step, b->spin = l.spin;
    b->reach = l.reach, b->size_add = l.size_add, b->size_base = l.size_base, b->size_wobble = l.size_wobble;
    b->rgba = l.rgba;
    b->tex_w = l.tex_w, b->tex_h = l.tex_h;
    b->rect_x = l.rect_x, b->rect_y = l.rect_y, b->rect_w = l.rect_w, b->rect_h = l.rect_h;
}

template <int32_t N>
void burst_compute(const Vec& origin, SparkBurst<N>* b, SparkBurstOut<N>* out) {
    for (int32_t i = 0; i < N; ++i) {
        const int32_t t = b->progress[i];
        int32_t d = t > kFull ? kFull : t;
        // A waiting spark keeps taking the current origin, so it sets off from where the origin is
        // at its start. Once in flight its start point is left alone, and a moving origin does not
        // drag it along.
        if (t <= 0) {
            b->from[i] = origin;
            d = 0;
        }
        // Direction and size come from the index alone, with no random numbers, so a spark repeats
        // the same path on each flight.
        const int64_t lat = 39011 + int64_t{9048} * i, lon = 9046 + int64_t{21336} * i, w = 21539 + int64_t{22611} * i;
        // Progress doubles as an angle: 0x4000 is a quarter turn, so the sine climbs from 0 to 1
        // and the spark leaves fast and slows toward its full reach.
        const float r = fx_sin16(d) * b->reach;
        // A quarter turn back gives minus the cosine of lat, which makes the three factors below a
        // direction of length 1.
        const float lean = fx_sin16(lat - 0x4000);
        out->pos[i] = {b->from[i].x + fx_sin16(lon) * lean * r, b->from[i].y + fx_sin16(lat) * r,
                       b->from[i].z + fx_cos16(lon) * lean * r};
        out->size[i] = (b->size_wobble * fx_sin16(w) + b->size_base) * fx_sin16(d) + b->size_add;
        // Dividing by 0x2000 makes the fade join without a jump: with an alpha of 64 it is still
        // 64 at halfway, 32 at 0x3000 and 0 at the end.
        out->alpha[i] = d < 0x2000 ? b->rgba.a : static_cast<uint8_t>(((kFull - d) * b->rgba.a) >> 13);
    }
}

template <int32_t N>
void burst_draw(const EffectWorkHeader* h, const SparkBurst<N>& b, const SparkBurstOut<N>& out, uint32_t tex,
                int32_t age) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    if (b.tex_w > 0.0f && b.tex_h > 0.0f) {
        // For kBurstA this gives u 0.5 to 0.75 and v 0 to 1.
        const float ua = b.rect_x / b.tex_w, va = b.rect_y / b.tex_h;
        const float ub = (b.rect_x + b.rect_w) / b.tex_w, vb = (b.rect_y + b.rect_h) / b.tex_h;
        const float u[4] = {ua, ub, ub, ua}, v[4] = {va, va, vb, vb};
        for (int c = 0; c < 4; ++c) q.corners[c].s = u[c], q.corners[c].t = v[c];
    }
    for (int32_t i = 0; i < N; ++i) {
        // Hides waiting sparks and those parked at the end, which keep their counter at 0x4000
        // while the rest finish.
        if (b.progress[i] < 1 || b.progress[i] > kFull - 1) continue;
        const FxRgba colour = {b.rgba.r, b.rgba.g, b.rgba.b, out.alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&out.pos[i], h->view, &c, &depth);
        // Starts an eighth of a turn back and scatters the sprites by index; i / 3 is whole-number
        // division, so the correction changes once in three sparks. A spin of 512 makes a full
        // turn in 128 ticks.
        const int64_t turn = int64_t{b.spin} * age - 0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, out.size[i], turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// One step of a block: restarting from `origin`, or finishing once `finishing`.
// `wrap_at_full`: whether a spark landing exactly on the end restarts or
// finishes at once. `count_waiting`: whether a waiting spark finished at once
// counts on this tick. Returns the sparks counted as finished.
template <int32_t N>
int32_t burst_step(SparkBurst<N>* b, const Vec& origin, bool finishing, bool wrap_at_full, bool count_waiting) {
    int32_t done = 0;
    for (int32_t i = 0; i < N; ++i) {
        int32_t& v = b->progress[i];
        // A spark that has not set off never will: it is parked as arrived. If it is not counted
        // now, the next finishing call steps it past the end and counts it there.
        if (finishing && v < 0) {
            v = kFull;
            if (count_waiting) ++done;
            continue;
        }
        v = fx_angle(int64_t{v} + b->step);
        const bool over = wrap_at_full ? v >= kFull : v > kFull;
        if (!over) continue;
        if (finishing) {
            v = kFull;
            // A parked spark is stepped, put back and counted again on each finishing call, so the
            // result is the number at rest now and must not be summed over ticks.
            ++done;
        } else {
            // The overshoot is kept, so the pace stays even: 16500 restarts at 116, not at 0.
            v -= kFull;
            b->from[i] = origin;
        }
    }
    return done;
}

struct StrikePart {
    uint32_t tex_stream, tex_burst_a, tex_burst_b;
    Vec origin;
    int32_t age;
    int32_t phase;
    Vec stream_from[kMotes];
    int32_t stream_progress[kMotes];
    int32_t stream_step;
    float stream_swirl, stream_size_add, stream_size_base, stream_size_wobble;
    FxRgba stream_rgba;
    SparkBurst<128> burst_a;
    SparkBurst<256> burst_b;
};

struct AuraPart {
    uint32_t tex_aura_a, tex_aura_b;
    int32_t phase;
    int32_t age;
    Vec origin;
    SparkBurst<128> aura_a;
    SparkBurst<128> aura_b;
};

struct Work {
    EffectWorkHeader header;
    StrikePart strike;
    AuraPart aura;
};
static_assert(offsetof(Work, strike) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

void strike_start(StrikePart* p) {
    std::memset(p, 0, sizeof(*p));
    static constexpr int32_t kTextures[3] = {19, 44, 19};
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    p->tex_stream = handles[0], p->tex_burst_a = handles[1], p->tex_burst_b = handles[2];
    // 256 motes 64 apart again fill exactly one flight of 0x4000.
    for (int32_t i = 0; i < kMotes; ++i) p->stream_progress[i] = -64 * i;
    p->stream_step = 407;
    p->stream_swirl = 12.0f, p->stream_size_add = 1.0f, p->stream_size_base = 4.0f, p->stream_size_wobble = 2.0f;
    p->stream_rgba = {0x80, 0x80, 0x80, 0x40};
    burst_start(&p->burst_a, kBurstA);
    burst_start(&p->burst_b, kBurstB);
}

void aura_start(AuraPart* p) {
    std::memset(p, 0, sizeof(*p));
    static constexpr int32_t kTextures[2] = {19, 19};
    uint32_t handles[2];
    fx_textures_take(handles, kTextures, 2);
    p->tex_aura_a = handles[0], p->tex_aura_b = handles[1];
    burst_start(&p->aura_a, kAuraA);
    burst_start(&p->aura_b, kAuraB);
}

struct StreamOut {
    Vec pos[kMotes];
    float size[kMotes];
};

void stream_compute(const EffectWorkHeader* h, StrikePart* p, StreamOut* out) {
    for (int32_t i = 0; i < kMotes; ++i) {
        const int32_t e = p->stream_progress[i];
        const float ef = static_cast<float>(e);
        const float m = p->stream_size_wobble * fx_sin16(21539 + int64_t{22611} * i) + p->stream_size_base;
        // Grows in a straight line from 1 to a full size between 3 and 7, depending on the mote.
        out->size[i] = m * ef * kInvFull + p->stream_size_add;
        // The swirl widens with progress and is scaled by it once more in the place below. The
        // widest motes are about 4.2 units off the line halfway and 12 at the end, so they land
        // scattered round the target, not on one point.
        const float w = fx_sin16(e) * p->stream_swirl * fx_sin16(int64_t{13144} * i);
        const Vec offset = {fx_sin16(int64_t{2149} * i) * w, fx_cos16(int64_t{2149} * i) * w, 0.0f};
        if (e <= 0) p->stream_from[i] = h->actor_point;
        const Vec& from = p->stream_from[i];
        out->pos[i] = {from.x + (p->origin.x + offset.x - from.x) * ef * kInvFull,
                       from.y + (p->origin.y + offset.y - from.y) * ef * kInvFull,
                       from.z + (p->origin.z + offset.z - from.z) * ef * kInvFull};
    }
}

void stream_draw(const EffectWorkHeader* h, const StrikePart* p, const StreamOut& out) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_stream), kBlendAdd);
    // The motes do not fade, so one colour set before the loop serves them all.
    std::memcpy(&q.colour, &p->stream_rgba, sizeof p->stream_rgba);
    for (int32_t i = 0; i < kMotes; ++i) {
        if (p->stream_progress[i] < 1 || p->stream_progress[i] > kFull - 1) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&out.pos[i], h->view, &c, &depth);
        const int64_t turn = -0x2000 + int64_t{52995} * i - int64_t{135055} * (i / 5);
        fx_sprite_corners(&q, c, out.size[i], turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

void strike_update(EffectWorkHeader* h, StrikePart* p) {
    // Taken once so that the whole tick keeps to one phase, even where the age limit raises the
    // stored one further down.
    const int32_t phase = p->phase;
    // The end point is refreshed each tick, so motes already in flight bend toward a new one,
    // while their start points stay fixed.
    p->origin = h->target_point0;
    StreamOut stream;
    // These three results need about 10 KB of stack, and more if the sprite counts grow.
    SparkBurstOut<128> out_a;
    SparkBurstOut<256> out_b;
    stream_compute(h, p, &stream);
    burst_compute(p->origin, &p->burst_a, &out_a);
    burst_compute(p->origin, &p->burst_b, &out_b);
    stream_draw(h, p, stream);
    // In phase 0 the bursts have not been stepped, so their counters are still zero or below and
    // nothing of them is drawn.
    burst_draw(h, p->burst_a, out_a, p->tex_burst_a, p->age);
    burst_draw(h, p->burst_b, out_b, p->tex_burst_b, p->age);
    const bool finishing = phase >= kEffectPhaseFadeLast;
    int32_t motes_done = 0;
    for (int32_t i = 0; i < kMotes; ++i) {
        int32_t& v = p->stream_progress[i];
        if (finishing && v < 0) {
            v = kFull;
            ++motes_done;
            continue;
        }
        // The same rules as burst_step with both of its flags true, but the start point is the
        // attacker and not the part's origin.
        v = fx_angle(int64_t{v} + p->stream_step);
        if (v < kFull) continue;
        if (finishing) {
            v = kFull;
            ++motes_done;
        } else {
            v -= kFull;
            p->stream_from[i] = h->actor_point;
        }
    }
    if (phase == 0) {
        if (++p->age >= kAutoEndAge) p->phase = kEffectPhaseFadeLast;
        return;
    }
    const bool stream_done = motes_done == kMotes;
    // The bursts may finish only once the last mote is in; until then their sparks keep starting
    // over.
    const int32_t a_done = burst_step(&p->burst_a, p->origin, stream_done, true, true);
    const int32_t b_done = burst_step(&p->burst_b, p->origin, stream_done, false, false);
    ++p->age;
    // Hits are raised from phase 1 on and stop when the stream is in, though the bursts still play
    // out.
    if (!stream_done) h->hit = 1;
    if (p->age >= kAutoEndAge) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (stream_done && a_done == 128 && b_done == 256) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

void aura_update(const EffectWorkHeader* h, AuraPart* p) {
    const bool finishing = p->phase >= kEffectPhaseFadeLast;
    p->origin = h->actor_point;
    SparkBurstOut<128> out_a, out_b;
    burst_compute(p->origin, &p->aura_a, &out_a);
    burst_compute(p->origin, &p->aura_b, &out_b);
    burst_draw(h, p->aura_a, out_a, p->tex_aura_a, p->age);
    burst_draw(h, p->aura_b, out_b, p->tex_aura_b, p->age);
    // The two blocks differ in when a waiting spark counts: at once in the first, a tick later in
    // the second. The aura ends when both are full on the same tick.
    const int32_t a_done = burst_step(&p->aura_a, p->origin, finishing, true, true);
    const int32_t b_done = burst_step(&p->aura_b, p->origin, finishing, false, false);
    ++p->age;
    if (finishing && a_done == 128 && b_done == 128) p->phase = kEffectPhaseEnded;
}

}  // namespace

extern const uint32_t b141_work_size = 16736;

void b141_prolog() {}

void b141_epilog() { fx_release_lights(1); }

int32_t b141_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        strike_start(&w->strike);
        aura_start(&w->aura);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 3);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (w->aura.phase <= kEffectPhaseFadeLast) aura_update(h, &w->aura);
    if (f >= kStrikeFrom) {
        if (w->strike.phase <= kEffectPhaseFadeLast) strike_update(h, &w->strike);
        // Comes after the aura's update, so the aura starts to finish on the frame after the
        // strike's first.
        fx_phase_floor(&w->aura.phase, kEffectPhaseFadeLast);
        // Phase 1 lets the bursts go. It is set after the update, so they take their first step on
        // frame 149.
        if (f >= kBurstFrom) fx_phase_floor(&w->strike.phase, 1);
        if (f >= kStrikeEndFrom) fx_phase_floor(&w->strike.phase, kEffectPhaseFadeLast);
    }
    if (w->strike.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
