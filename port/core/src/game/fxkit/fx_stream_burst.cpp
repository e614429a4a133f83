/*
 * Flies a stream of sprites from the actor to a head point that sweeps along the targets, with
 * bursts over the targets reached and sparks thrown off by the bursts. Start sets the counters;
 * each update moves the head, lays out all sprites, draws them and only then advances the
 * counters. Bursts and sparks wait until the first stream sprite arrives. The end comes in order:
 * stream, bursts, sparks, then the ended phase. Start clears the whole part, so target_points,
 * phase and sweep_mode must be given after it.
 */
#include "port/core/src/game/fxkit/fx_stream_burst.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

// One life of a counter. Below zero an item is still waiting its turn, and from 0 to 0x4000 it
// moves from its first place to its last.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kHalf = 0x2000;
constexpr int32_t kStreamFadeFrom = 0x3000;
constexpr int32_t kStreamArrived = 0x3001;
constexpr float kStreamEnd = 14336.0f;      // the flight passes its end point at 0x3800
constexpr float kPerFull = 16384.0f;
constexpr float kFlareRise = 15.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendNone = -1;
constexpr int32_t kUpright = -0x2000;  // the corner turn of an unturned square

constexpr int32_t kBurstTotal = kFxStreamBurstTargets * kFxBurstSpritesMost;
constexpr int32_t kSparkTotal = kBurstTotal * kFxBurstSparksMost;

// What tells the two forms apart beyond the look's values.
struct Form {
    int32_t bursts, sparks, textures;
    int32_t stagger;                // of the stream sprites' first flights
    int32_t restart;                // what a finished flight loses
    FxSweepMode reaching;           // the sweep mode from which the bursts spread
    int32_t burst_fade_shift;       // of the bursts' fading alpha
    int32_t spark_fade_from, spark_fade_shift;
    bool strips;                    // strip cells, turned-less stream, flares
};
constexpr Form kStrips = {18, 6, 4, 136, 0x4400, kFxSweepReaching, 13, kHalf, 13, true};
constexpr Form kManySparks = {24, 10, 3, 128, kFull, kFxSweepMoving, 12, kStreamFadeFrom, 12, false};

const Form& form_of(const FxStreamBurstPart* p) {
    return p->look.form == FxStreamForm::strips ? kStrips : kManySparks;
}

// Scratch for one update, not cleared: the lay functions fill the entries of served targets, and
// the draw functions must visit no others. Entries are packed by the form's own counts, burst `t`
// x bursts + `j`, so laying and drawing must use the same formula.
struct Sprites {
    Vec stream_pos[kFxStreamBurstSprites];
    float stream_size[kFxStreamBurstSprites];
    uint8_t stream_alpha[kFxStreamBurstSprites];
    Vec burst_pos[kBurstTotal];
    float burst_size[kBurstTotal];
    uint8_t burst_alpha[kBurstTotal];
    Vec body_pos[kSparkTotal];
    float body_size[kSparkTotal];
    uint8_t body_alpha[kSparkTotal];
    Vec flare_pos[kSparkTotal];
    float flare_size[kSparkTotal];
    uint8_t flare_alpha[kSparkTotal];
};

int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kFull ? kFull : c); }
float share(int32_t e) { return static_cast<float>(e) / kPerFull; }
// The shift decides where the falling line equals the peak: 13 at 0x2000, 12 at 0x3000. With a
// peak of 0x80 and a shift of 12, 0x3000 gives 0x80, 0x3800 gives 0x40 and 0x4000 gives 0.
uint8_t fade(uint8_t peak, int32_t c, int32_t from, int32_t e, int32_t shift) {
    return c < from ? peak : static_cast<uint8_t>(((kFull - e) * peak) >> shift);
}
// The turns of the many-spark form's stream sprites and both forms' bursts, and of sparks and flares.
int64_t burst_turn(int32_t j) { return int64_t{j} * 0xCF03 - int64_t{j / 5} * 0x20F8F; }
int64_t flare_turn(int32_t j) { return int64_t{j} * 0x6580 + int64_t{j % 5} * 0x6983; }
// Leaves out items still waiting at 0 or below and those finished at 0x4000, which are laid out
// all the same.
bool alive(int32_t c) { return c >= 1 && c < kFull; }

// The targets the part serves: as many as the header holds, up to its arrays.
int32_t served(const EffectWorkHeader* h) {
    const int32_t t = h->target_count;
    return t < 0 ? 0 : (t > kFxStreamBurstTargets ? kFxStreamBurstTargets : t);
}

// `elevation` is measured from the vertical: 0 points straight up, and 0x4000 lies level.
Vec dir(int64_t heading, int64_t elevation, float r) {
    return {fx_sin16(heading) * fx_sin16(elevation) * r, fx_cos16(elevation) * r,
            fx_cos16(heading) * fx_sin16(elevation) * r};
}

Vec plus(const Vec& a, const Vec& b) {
    Vec out;
    vec_add(&a, &b, &out);
    return out;
}

// Fixes both ends of one flight, so it stays straight while the actor and the head move. `x`, `y`
// and `z` form one direction used at both ends, on a rounded shell about the actor and a shell `q`
// wider about the head. The angles come from `k` alone, so a sprite takes the same direction on
// every flight.
void capture_stream(FxStreamBurstPart* p, int32_t k) {
    const FxStreamBurstLook& l = p->look;
    const int64_t h = 0x6356 + int64_t{k} * 0x5358, v = 0x9863 + int64_t{k} * 0x2358;
    const int64_t s = 0x5423 + int64_t{k} * 0x5853;
    const float lean = fx_sin16(v - 0x4000);
    const float x = fx_sin16(h - 0x4000) * lean, y = fx_sin16(v), z = fx_sin16(h) * lean;
    p->stream_from[k] = plus(p->actor, {x * l.radius_h, y * l.radius_v, z * l.radius_h});
    const float q = std::fabs(fx_sin16(-s) * l.end_spread) + l.end_offset;
    p->stream_to[k] = plus(p->head, {x * (q + l.radius_h), y * (q + l.radius_v), z * (q + l.radius_h)});
    p->stream_captured[k] = 1;
}

void lay_stream(FxStreamBurstPart* p, Sprites* s) {
    const FxStreamBurstLook& l = p->look;
    for (int32_t k = 0; k < kFxStreamBurstSprites; ++k) {
        const int32_t c = p->stream_counter[k];
        int32_t e = 0;
        if (c <= 0) {
            p->stream_captured[k] = 0;
            capture_stream(p, k);
        } else {
            e = c > kFull ? kFull : c;
            // A flight that has just restarted can have a counter above zero already. It is laid
            // at its start for this update, so that it does not first appear part of the way
            // along.
            if (p->stream_captured[k] == 0) {
                capture_stream(p, k);
                e = 0;
            }
        }
        Vec d;
        vec_sub(&p->stream_to[k], &p->stream_from[k], &d);
        const float f = static_cast<float>(e);
        // The divisor is less than a full life, so at 0x4000 the sprite is 16384 / 14336, about
        // 1.14 times the way along. It passes the end point at 0x3800, when its alpha has fallen
        // to half the peak.
        d = {d.x * f / kStreamEnd, d.y * f / kStreamEnd, d.z * f / kStreamEnd};
        s->stream_pos[k] = plus(p->stream_from[k], d);
        const int64_t spread = 0x5423 + int64_t{k} * 0x5853;
        s->stream_size[k] =
            (std::fabs(fx_sin16(spread) * l.size_growth_spread) + l.size_growth) * f / kPerFull + l.size_start;
        const uint8_t peak = l.stream_colour.a;
        s->stream_alpha[k] = fade(peak, e, kStreamFadeFrom, e, 12);
    }
}

void lay_bursts(const EffectWorkHeader* h, FxStreamBurstPart* p, Sprites* s) {
    const FxStreamBurstLook& l = p->look;
    const Form& f = form_of(p);
    const int32_t targets = served(h);
    for (int32_t t = 0; t < targets; ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            const int32_t b = t * f.bursts + j;
            const int32_t c = p->burst_counter[t][j], e = clamp_life(c);
            const int64_t n = b;
            const int64_t hd = 0x2356 + n * 0x5358, el = 0x5863 + n * 0x2358;
            const float share_e = share(e);
            // The absolute height keeps the bursts on a dome above the target's point. `n` counts
            // through all targets, so each target gets different directions.
            const Vec o = {fx_sin16(hd) * fx_sin16(el) * l.dome_h * share_e,
                           std::fabs(fx_cos16(el) * l.dome_v * share_e),
                           fx_cos16(hd) * fx_sin16(el) * l.dome_h * share_e};
            s->burst_pos[b] = plus(p->target_points[t], o);
            // Strips grow from the base; many sparks shrink to the base.
            const int32_t grown = f.strips ? e : kFull - e;
            s->burst_size[b] = static_cast<float>(grown) * l.burst_size_growth / kPerFull + l.burst_size_base;
            s->burst_alpha[b] = fade(l.burst_colour.a, c, kHalf, e, f.burst_fade_shift);
        }
    }
    // The sparks go on along the bursts' sequence, past the bursts of every target.
    const int64_t first_spark = int64_t{h->target_count} * f.bursts;
    for (int32_t t = 0; t < targets; ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            for (int32_t m = 0; m < f.sparks; ++m) {
                const int32_t i = (t * f.bursts + j) * f.sparks + m;
                const int32_t c = p->spark_counter[t][j][m];
                uint16_t& captured = p->spark_captured[t][j][m];
                int32_t e = 0;
                // A waiting spark takes its origin afresh on each update and so follows its burst;
                // once in flight it keeps the origin while the burst moves on. A restarted one
                // also takes a new origin, but keeps what its counter ran over. The bursts must be
                // laid first, as the origin is read from `burst_pos`.
                if (c <= 0) captured = 0;
                else e = c > kFull ? kFull : c;
                if (captured == 0) {
                    p->spark_origin[t][j][m] = s->burst_pos[t * f.bursts + j];
                    captured = 1;
                }
                const int64_t n = first_spark + i;
                const float rho = l.spark_radius_growth * static_cast<float>(e) / kPerFull + l.spark_radius_base;
                s->body_pos[i] = plus(p->spark_origin[t][j][m], dir(0x2356 + n * 0x5358, 0x5863 + n * 0x2358, rho));
                s->body_size[i] = l.body_size_growth * static_cast<float>(e) / kPerFull + l.body_size_base;
                s->body_alpha[i] = fade(l.body_colour.a, e, f.spark_fade_from, e, f.spark_fade_shift);
                if (!f.strips) continue;
                s->flare_size[i] = l.flare_size_growth * static_cast<float>(e) / kPerFull + l.flare_size_base;
                s->flare_alpha[i] = fade(l.flare_colour.a, e, kHalf, e, 13);
                // A life covers a quarter turn of the sine, so the flare climbs from the body to
                // 15 above it, fast at first: at 0x2000 it is already about 10.6 up.
                s->flare_pos[i] = {s->body_pos[i].x, s->body_pos[i].y + kFlareRise * fx_sin16(e), s->body_pos[i].z};
            }
        }
    }
}

// The strip cell of `index` on this update: each update and each index step one frame on.
void strip_cell(GfxQuadTex* q, const FxStrip& strip, int32_t age, int32_t index) {
    const int64_t sw = strip.sheet_w, fw = strip.frame_w;
    // A sheet width of zero leaves the value as it is, since a remainder by zero is undefined.
    auto mod = [sw](int64_t a) { return sw == 0 ? a : a % sw; };
    // With a sheet 256 wide and frames of 64, age 5 and index 2 give 320 % 256 = 64, then 64 + 128
    // = 192, the fourth frame after `strip.u`.
    const int16_t u = static_cast<int16_t>(strip.u + mod(mod(int64_t{age} * fw) + int64_t{index} * fw));
    const float w = static_cast<float>(strip.sheet_w), h = static_cast<float>(strip.sheet_h);
    const float left = fx_div(static_cast<float>(u), w), right = fx_div(static_cast<float>(u + strip.frame_w), w);
    const float top = fx_div(static_cast<float>(strip.v), h);
    const float bottom = fx_div(static_cast<float>(strip.v + strip.frame_h), h);
    q->corners[0].s = left, q->corners[0].t = top;
    q->corners[1].s = right, q->corners[1].t = top;
    q->corners[2].s = right, q->corners[2].t = bottom;
    q->corners[3].s = left, q->corners[3].t = bottom;
}

// A texture gone since the start leaves the sprite queued without one.
void queue(const EffectWorkHeader* h, GfxQuadTex* q, const FxRgba& rgb, uint8_t alpha, const Vec& pos, float size,
           int64_t turn) {
    const FxRgba colour = {rgb.r, rgb.g, rgb.b, alpha};
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&pos, h->view, &c, &depth);
    fx_sprite_corners(q, c, size, turn);
    fx_host().prim_add(q, fx_bucket(depth));
}

int32_t blend_of(int32_t mode) { return mode == kBlendNone ? 0 : mode; }

void draw_stream(const EffectWorkHeader* h, const FxStreamBurstPart* p, const Sprites& s) {
    const bool strips = form_of(p).strips;
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[0]), blend_of(p->stream_blend));
    for (int32_t k = 0; k < kFxStreamBurstSprites; ++k) {
        if (!alive(p->stream_counter[k])) continue;
        if (strips) strip_cell(&q, p->look.stream_strip, p->age, k);
        queue(h, &q, p->look.stream_colour, s.stream_alpha[k], s.stream_pos[k], s.stream_size[k],
              (strips ? 0 : burst_turn(k)) + kUpright);
    }
}

void draw_bursts(const EffectWorkHeader* h, const FxStreamBurstPart* p, const Sprites& s) {
    const FxStreamBurstLook& l = p->look;
    const Form& f = form_of(p);
    const int32_t targets = served(h);
    // Strips: bursts and flares share one prim, the spark bodies another.
    // Many sparks: bursts and sparks share the one prim.
    GfxQuadTex flare, body;
    if (f.strips) {
        fx_quad_tex_prepare(&flare, kFxCameraSpace, fx_texture(p->tex[2]), kBlendAdd);
    } else {
        fx_quad_tex_prepare(&flare, kFxCameraSpace, fx_texture(p->tex[1]), blend_of(p->body_blend));
    }
    for (int32_t t = 0; t < targets; ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            if (!alive(p->burst_counter[t][j])) continue;
            const int32_t b = t * f.bursts + j;
            queue(h, &flare, l.burst_colour, s.burst_alpha[b], s.burst_pos[b], s.burst_size[b],
                  burst_turn(j) + kUpright);
        }
    }
    if (!f.strips) {
        for (int32_t t = 0; t < targets; ++t) {
            for (int32_t j = 0; j < f.bursts; ++j) {
                for (int32_t m = 0; m < f.sparks; ++m) {
                    if (!alive(p->spark_counter[t][j][m])) continue;
                    const int32_t i = (t * f.bursts + j) * f.sparks + m;
                    queue(h, &flare, l.body_colour, s.body_alpha[i], s.body_pos[i], s.body_size[i],
                          flare_turn(j) + kUpright);
                }
            }
        }
        return;
    }
    fx_quad_tex_prepare(&body, kFxCameraSpace, fx_texture(p->tex[1]), blend_of(p->body_blend));
    for (int32_t t = 0; t < targets; ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            for (int32_t m = 0; m < f.sparks; ++m) {
                if (!alive(p->spark_counter[t][j][m])) continue;
                const int32_t i = (t * f.bursts + j) * f.sparks + m;
                // The index is the burst's, so all sparks of one burst show the same frame.
                strip_cell(&body, l.spark_strip, p->age, j);
                queue(h, &body, l.body_colour, s.body_alpha[i], s.body_pos[i], s.body_size[i], kUpright);
            }
        }
    }
    for (int32_t t = 0; t < targets; ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            for (int32_t m = 0; m < f.sparks; ++m) {
                if (!alive(p->spark_counter[t][j][m])) continue;
                const int32_t i = (t * f.bursts + j) * f.sparks + m;
                queue(h, &flare, l.flare_colour, s.flare_alpha[i], s.flare_pos[i], s.flare_size[i],
                      flare_turn(j) + kUpright);
            }
        }
    }
}

void sweep(const EffectWorkHeader* h, FxStreamBurstPart* p) {
    // The head may pass over all rows the header holds, while the bursts are held to this part's
    // own arrays, so the two limits are kept apart.
    const int32_t t = h->target_count > kEffectWorkRows ? kEffectWorkRows : h->target_count;
    if (t <= 1) {
        p->head = p->target_points[0];
        p->reach_count = 1;
        return;
    }
    // `i` is the pair of targets the head is between; `t - 2` is the last pair, as the next point
    // is read too.
    const int32_t i = p->sweep_index < 0 ? 0 : (p->sweep_index > t - 2 ? t - 2 : p->sweep_index);
    const float f = static_cast<float>(clamp_life(p->sweep_progress));
    Vec d;
    vec_sub(&p->target_points[i + 1], &p->target_points[i], &d);
    p->head = plus(p->target_points[i], {d.x * f / kPerFull, d.y * f / kPerFull, d.z * f / kPerFull});
    const int32_t speed = p->look.sweep_speed;
    if (p->sweep_mode != kFxSweepStill) {
        p->sweep_progress += speed;
        if (p->sweep_progress >= kFull) {
            // The overrun carries on to the next pair: 0x3F00 plus a speed of 0x300 is 0x4200,
            // which becomes 0x200 there. On the last pair the head stops at the final target.
            if (p->sweep_index < t - 2) {
                p->sweep_progress -= kFull;
                ++p->sweep_index;
            } else {
                p->sweep_progress = kFull;
            }
        }
    }
    const int32_t reachable = t > kFxStreamBurstTargets ? kFxStreamBurstTargets : t;
    // The comparison needs the sweep modes to stay in rising order. Until the form's own mode is
    // reached, only the first target has bursts; after that each 0x4000 of progress adds one more.
    if (p->sweep_mode < form_of(p).reaching) {
        p->reach_count = 1;
        return;
    }
    p->reach_progress += speed;
    if (p->reach_progress >= kFull) {
        if (p->reach_count < reachable) {
            p->reach_progress -= kFull;
            ++p->reach_count;
        } else {
            p->reach_progress = kFull;
        }
    }
}

// The stream's counters; 1 when every sprite has finished its last flight.
int advance_stream(FxStreamBurstPart* p) {
    const int32_t speed = p->look.stream_speed;
    if (p->phase < kEffectPhaseFadeMiddle) {
        for (int32_t k = 0; k < kFxStreamBurstSprites; ++k) {
            int32_t& c = p->stream_counter[k];
            c += speed;
            if (c >= kFull) {
                // The strips lose 0x4400, more than a life, so a sprite ending at exactly 0x4000
                // goes back to -0x400 and waits again. The other form loses just one life and
                // flies on at once.
                c -= form_of(p).restart;
                p->stream_captured[k] = 0;
            }
        }
        return 0;
    }
    int32_t finished = 0;
    for (int32_t& c : p->stream_counter) {
        // A sprite still waiting goes straight to the end, so no new flight begins, while those in
        // the air finish theirs.
        c = c < 0 ? kFull : (c + speed > kFull ? kFull : c + speed);
        if (c == kFull) ++finished;
    }
    return finished == kFxStreamBurstSprites;
}

int32_t reached(const EffectWorkHeader* h, const FxStreamBurstPart* p) {
    const int32_t r = p->reach_count < 0 ? 0 : p->reach_count;
    const int32_t t = served(h);
    return r < t ? r : t;
}

// The bursts' counters; the number that finished.
int32_t advance_bursts(const EffectWorkHeader* h, FxStreamBurstPart* p) {
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    int32_t finished = 0;
    for (int32_t t = 0; t < reached(h, p); ++t) {
        for (int32_t j = 0; j < form_of(p).bursts; ++j) {
            int32_t& c = p->burst_counter[t][j];
            // Targets not yet reached keep their counters, so their bursts begin from the start
            // when the reach comes to them.
            c += p->look.burst_speed;
            if (c < kFull) continue;
            if (fading) {
                c = kFull;
                // A finished counter stays at 0x4000 and is counted again on each update, so the
                // result is the number now at the end, not the number newly there.
                ++finished;
            } else {
                c -= kFull;
            }
        }
    }
    return finished;
}

// The sparks' counters; the number that finished.
int32_t advance_sparks(const EffectWorkHeader* h, FxStreamBurstPart* p, bool winding_down) {
    const Form& f = form_of(p);
    int32_t finished = 0;
    for (int32_t t = 0; t < reached(h, p); ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            for (int32_t m = 0; m < f.sparks; ++m) {
                int32_t& c = p->spark_counter[t][j][m];
                c += p->look.spark_speed;
                if (c < kFull) continue;
                // Until the stream and the bursts are both done, a finished spark starts again
                // from wherever its burst then is.
                if (winding_down) {
                    c = kFull;
                    ++finished;
                } else {
                    c -= kFull;
                    p->spark_captured[t][j][m] = 0;
                }
            }
        }
    }
    return finished;
}

}  // namespace

int fx_stream_burst_start(const EffectWorkHeader* h, FxStreamBurstPart* p, const FxStreamBurstLook& look) {
    std::memset(p, 0, sizeof(*p));
    // The look must be copied before form_of is called, as the form is read from the part's own
    // copy.
    p->look = look;
    const Form& f = form_of(p);
    const int all = fx_textures_take(p->tex, look.textures, f.textures);
    p->stream_blend = f.strips ? kBlendAdd : look.stream_blend;
    p->body_blend = f.strips ? kBlendAdd : look.burst_blend;
    for (int32_t k = 0; k < kFxStreamBurstSprites; ++k) {
        p->stream_from[k] = h->actor_point;
        p->stream_to[k] = h->target_point;
        // Spreads out the first flights: with a stagger of 136, sprite 10 starts at -1360 and must
        // count up to zero before it leaves.
        p->stream_counter[k] = -f.stagger * k;
    }
    for (int32_t t = 0; t < kFxStreamBurstTargets; ++t) {
        for (int32_t j = 0; j < f.bursts; ++j) {
            // Spaces the bursts evenly over one life: of 18, the tenth starts at -8192, half a
            // life behind the first. Restarts take off exactly one life, which keeps the spacing.
            p->burst_counter[t][j] = -(j * kFull / f.bursts);
            for (int32_t m = 0; m < f.sparks; ++m) p->spark_counter[t][j][m] = -(m * kFull / f.sparks);
        }
    }
    return all;
}

void fx_stream_burst_update(EffectWorkHeader* h, FxStreamBurstPart* p) {
    p->actor = h->actor_point;
    sweep(h, p);
    Sprites s;
    lay_stream(p, &s);
    lay_bursts(h, p, &s);
    draw_stream(h, p, s);
    draw_bursts(h, p, s);

    const int stream_done = advance_stream(p);
    // The first sprite has no wait, so it leads. At a speed of 0x200 it stands at 0x3000 after 24
    // updates, and the 25th opens the next stage.
    if (p->stream_counter[0] >= kStreamArrived && p->stage == 0) p->stage = 1;
    if (stream_done) p->stage = 2;
    if (p->stage == 0) {
        ++p->age;
        return;
    }
    const int32_t targets = served(h);
    const Form& f = form_of(p);
    const int32_t bursts_finished = advance_bursts(h, p);
    int bursts_done = 0;
    // The total covers all served targets, so the bursts cannot be done before the sweep has
    // reached each of them. With no targets it is zero: the bursts count as done at once and no
    // hit is raised.
    if (bursts_finished < f.bursts * targets) {
        if (p->stage == 1 || p->stage == 2) h->hit = 1;
    } else {
        p->stage = 3;
        bursts_done = 1;
    }
    const bool winding_down = stream_done + bursts_done == 2;
    const int32_t sparks_finished = advance_sparks(h, p, winding_down);
    // Finished sparks count just while winding down, as before that they restart and never stay at
    // the end.
    const int sparks_done = winding_down && sparks_finished >= f.bursts * f.sparks * targets ? 1 : 0;
    ++p->age;
    // The three results are worked out afresh on each update. They can hold together because
    // finished counters stay at 0x4000 once their part is winding down.
    if (stream_done + bursts_done + sparks_done == 3) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}
