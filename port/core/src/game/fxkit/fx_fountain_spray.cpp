/*
 * Sends sprites from the actor to the target and, once the first has passed it, opens a fountain
 * of arms that shed sparks there. Progress counters drive it all: below 0 waits, 0 to 0x4000 is a
 * flight, and a stopped element is parked at 0x4000. An update computes the geometry, draws from
 * it, then advances the counters. While fading it counts the parked streamers, arms and sparks
 * afresh and ends the phase when all have stopped. Start must run first, since it sets the
 * counters and copies the look.
 */
#include "port/core/src/game/fxkit/fx_fountain_spray.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr float kStreamerReach = 12288.0f;  // a streamer reaches the target three quarters into its flight
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendSubtract = 2;
constexpr int32_t kAutoFadeTicks = 200;
// One more than the reach of 12288, so the fountain opens when streamer 0 has gone beyond the
// target.
constexpr int32_t kArrival = 0x3001;

struct Scratch {
    Vec streamer_pos[kFxSprayStreamers];
    float streamer_size[kFxSprayStreamers];
    uint8_t streamer_alpha[kFxSprayStreamers];
    FxFountainArmsOut fountain;
};

int32_t streamers(const FxFountainSprayPart* p) {
    // The loops over streamers all take their bound from this clamp, so a count of 0 still gives
    // one and a large count stays inside the arrays.
    return p->streamer_count < 1 ? 1 : (p->streamer_count > kFxSprayStreamers ? kFxSprayStreamers : p->streamer_count);
}
int32_t blend(const FxFountainSprayPart* p) { return p->dimmed ? kBlendSubtract : kBlendAdd; }
// A sprite's colour at opacity `a`: as it stands, or dimmed by a over its full opacity.
FxRgba shade(const FxFountainSprayPart* p, FxRgba c, uint8_t a) {
    if (!p->dimmed) return {c.r, c.g, c.b, a};
    // The full opacity is a divisor below, so 0 has to leave here. With c.a at 128 and a at 64, a
    // red of 200 becomes 100.
    if (c.a == 0) return {0, 0, 0, a};
    return {static_cast<uint8_t>(uint32_t{c.r} * a / c.a), static_cast<uint8_t>(uint32_t{c.g} * a / c.a),
            static_cast<uint8_t>(uint32_t{c.b} * a / c.a), a};
}
int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
float sn(int64_t a) { return fx_sin16(a); }
float cs(int64_t a) { return fx_cos16(a); }

void streamers_geometry(const EffectWorkHeader* h, FxFountainSprayPart* p, Scratch* s) {
    for (int32_t j = 0; j < streamers(p); ++j) {
        const int32_t e = p->streamer_progress[j];
        const int64_t a = int64_t{j} * 13144, f = int64_t{j} * 2149, c = int64_t{j} * 29952;
        float m, g;
        // Profile 1 swings out fast and eases off, profile 0 starts slowly, and other values
        // combine the fast swing with growth in a straight line.
        if (p->profile == 1) {
            m = sn(e), g = p->streamer_growth * sn(e);
        } else if (p->profile == 0) {
            m = 1.0f - cs(e), g = p->streamer_growth * (1.0f - cs(e));
        } else {
            m = sn(e), g = p->streamer_growth * static_cast<float>(e) / 16384.0f;
        }
        const float r = m * p->streamer_wave * sn(a);
        const Vec offset = {sn(f) * r, cs(f) * r, 0.0f};
        // A waiting streamer keeps following both points; once in flight its ends stay fixed until
        // it restarts or stops.
        if (e <= 0) {
            p->streamer_from[j] = h->actor_point;
            p->streamer_to[j] = h->target_point;
        }
        const Vec& from = p->streamer_from[j];
        const Vec& to = p->streamer_to[j];
        // At progress 12288 k is 1 and the streamer is at the target plus its offset; at 16384 k
        // is 1.33, so it flies on by a third of the way. The offset is multiplied by k too, so the
        // paths leave from one point and fan out.
        const float k = static_cast<float>(e) / kStreamerReach;
        s->streamer_pos[j] = {from.x + (to.x + offset.x - from.x) * k, from.y + (to.y + offset.y - from.y) * k,
                              from.z + (to.z + offset.z - from.z) * k};
        if (p->dimmed) {
            s->streamer_size[j] = (g + std::fabs(p->streamer_growth * 0.4f * sn(c))) * static_cast<float>(e) / kStreamerReach +
                                  p->streamer_size_base;
        } else {
            s->streamer_size[j] = g + p->streamer_size_base + std::fabs(p->streamer_size_base * 0.5f * sn(c));
        }
        const uint8_t full = p->streamer_color.a;
        // The fade covers the stretch past the target: progress 14336 leaves 2048 / 4096, half of
        // the full opacity.
        s->streamer_alpha[j] = e <= 0x2FFF ? full : static_cast<uint8_t>(full * (kFull - e) / 4096);
    }
}

void sprite(GfxQuadTex* q, const Mtx view, const Vec& at, float size, FxRgba colour, int64_t turn) {
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, view, &c, &depth);
    fx_sprite_corners(q, c, size, turn);
    fx_host().prim_add(q, fx_bucket(depth));
}

// The turn of streamer or arm n.
int64_t turn_of(int32_t n) { return 0xE000 - int64_t{12541} * n - int64_t{3983} * (n / 5); }

void streamers_draw(const EffectWorkHeader* h, const FxFountainSprayPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->streamer_tex), blend(p));
    for (int32_t j = 0; j < streamers(p); ++j) {
        const int32_t e = p->streamer_progress[j];
        if (e < 1 || e > kFull - 1) continue;
        sprite(&q, h->view, s.streamer_pos[j], s.streamer_size[j], shade(p, p->streamer_color, s.streamer_alpha[j]),
               turn_of(j));
    }
}

void fountain_draw(const EffectWorkHeader* h, const FxFountainSprayPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->fountain_tex), blend(p));
    const FxFountainArms& f = p->fountain;
    const FxFountainArmsOut& o = s.fountain;
    for (int32_t i = 0; i < kFxFountainArms; ++i) {
        // No upper test is needed for the tips: an arm parked at kFull has opacity 0.
        if (f.arm_progress[i] <= 0) continue;
        sprite(&q, h->view, o.tip_pos[i], o.tip_size[i], shade(p, f.tip_color, o.tip_alpha[i]), turn_of(i));
    }
    for (int32_t i = 0; i < kFxFountainArms; ++i) {
        const int64_t turn = int64_t{25984} * i + int64_t{27011} * (i % 5) - 0x2000;
        for (int32_t k = 0; k < kFxFountainSparks; ++k) {
            const int32_t d = f.spark_progress[i][k];
            if (d < 1 || d > kFull - 1) continue;
            sprite(&q, h->view, o.spark_pos[i][k], o.spark_size[i][k], shade(p, f.spark_color, o.spark_alpha[i][k]), turn);
        }
    }
}

}  // namespace

void fx_fountain_arms_geometry(const Vec& centre, FxFountainArms* f, FxFountainArmsOut* o) {
    const float w = f->arm_spread * 0.5f;
    const uint32_t a = f->tip_color.a, s = f->spark_color.a;
    for (int32_t i = 0; i < kFxFountainArms; ++i) {
        const int64_t h = int64_t{i} * 19987, l = int64_t{i} * 30821;
        // The index alone fixes an arm's shape: its radius lies between half of arm_spread and the
        // whole of it, its height between 0 and arm_rise.
        const float r = w + std::fabs(w * sn(l));
        const float y = std::fabs(f->arm_rise * cs(l));
        const int32_t p = clamp_full(f->arm_progress[i]);
        // The height runs on 5/4 of the progress, so it peaks near 13107 and sinks to about 0.92
        // of that by the end, while the arm still moves outwards.
        const float t = sn(p), u = sn(5 * p / 4);
        o->tip_pos[i] = {centre.x + sn(h) * t * r, centre.y + u * y, centre.z + cs(h) * t * r};
        o->tip_size[i] = f->tip_size_start - f->tip_size_loss * static_cast<float>(p) * kInvFull;
        // The clamped p keeps kFull - p from going negative in an unsigned product. Both branches
        // give a at 0x3000.
        o->tip_alpha[i] = f->arm_progress[i] < 0x3000 ? static_cast<uint8_t>(a) : static_cast<uint8_t>(((kFull - p) * a) >> 12);
        for (int32_t k = 0; k < kFxFountainSparks; ++k) {
            const int32_t d = f->spark_progress[i][k];
            // Until its release a spark copies its arm's progress and so rides on the tip. From d
            // = 0 on the origin stays fixed, and the spark flies from where the arm was then.
            if (d < 0) f->spark_origin[i][k] = f->arm_progress[i];
            const int32_t e = f->spark_origin[i][k];
            const int32_t pe = clamp_full(e), pd = clamp_full(d);
            const Vec release = {sn(h) * sn(pe) * r, sn(5 * pe / 4) * y, cs(h) * sn(pe) * r};
            const int64_t q = int64_t{k} * 19987;
            const float dist = f->spark_travel * static_cast<float>(pd) * kInvFull;
            // The direction has length 1 for any q, because sin^4 + sin^2 * cos^2 + cos^2 = 1, so
            // a spark is `dist` away from its release point whatever its index.
            const Vec flight = {sn(q) * sn(q) * dist, cs(q) * dist, sn(q) * cs(q) * dist};
            o->spark_pos[i][k] = {centre.x + release.x + flight.x, centre.y + release.y + flight.y,
                                  centre.z + release.z + flight.z};
            o->spark_size[i][k] = f->spark_size_start + f->spark_travel * static_cast<float>(pd) * kInvFull;
            // Two fades multiply: one fixed by the arm's progress at release, one from the spark's
            // own flight. With s = 128 and both e and d at 12288, a1 is 64 and the result 32.
            const uint32_t a1 = e < 0x2000 ? s : ((kFull - pe) * s) >> 13;
            o->spark_alpha[i][k] = static_cast<uint8_t>(d < 0x2000 ? a1 : ((kFull - pd) * a1) >> 13);
        }
    }
}

void fx_fountain_spray_start(const EffectWorkHeader* h, FxFountainSprayPart* p, const FxFountainSprayLook& look) {
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3];
    fx_textures_take(handles, look.textures, 3);
    p->streamer_tex = handles[0], p->fountain_tex = handles[1], p->spare_tex = handles[2];
    // Must be set before the loop below, whose bound streamers(p) reads it.
    p->streamer_count = look.streamer_count;
    p->dimmed = look.dimmed;
    p->profile = look.profile;
    for (int32_t j = 0; j < streamers(p); ++j) {
        p->streamer_from[j] = h->actor_point;
        p->streamer_to[j] = h->target_point;
        p->streamer_progress[j] = -look.streamer_stagger * j;
    }
    p->streamer_step = look.streamer_step;
    p->streamer_wave = look.streamer_wave, p->streamer_growth = look.streamer_growth;
    p->streamer_size_base = look.streamer_size_base;
    p->streamer_color = look.streamer_color;
    FxFountainArms& f = p->fountain;
    for (int32_t i = 0; i < kFxFountainArms; ++i) {
        // The waits spread the arms evenly over one cycle, and sparks add 1024 per index: spark 3
        // of arm 0 starts at -3072 and is released after six steps of 512.
        const int32_t wait = -(i * kFull / kFxFountainArms);
        f.arm_progress[i] = wait;
        for (int32_t k = 0; k < kFxFountainSparks; ++k) f.spark_progress[i][k] = -(1024 * k) + wait;
    }
    f.arm_step = 384;
    f.arm_spread = look.arm_spread, f.arm_rise = 32.0f, f.tip_size_start = 16.0f, f.tip_size_loss = look.tip_size_loss;
    f.tip_color = look.tip_color;
    f.spark_step = 512;
    f.spark_travel = look.spark_travel, f.spark_size_start = 4.0f;
    f.spark_color = look.spark_color;
}

void fx_fountain_spray_update(EffectWorkHeader* h, FxFountainSprayPart* p) {
    if (p->tick_count == 0) {
        for (int32_t j = 0; j < streamers(p); ++j) p->streamer_from[j] = h->actor_point, p->streamer_to[j] = h->target_point;
    }
    Scratch s;
    streamers_geometry(h, p, &s);
    fx_fountain_arms_geometry(h->target_point0, &p->fountain, &s.fountain);
    streamers_draw(h, p, s);
    fountain_draw(h, p, s);
    // Read before the phase is raised further down, so the automatic fade set on tick 200 takes
    // effect on the following update.
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    int32_t streamers_stopped = 0;
    for (int32_t j = 0; j < streamers(p); ++j) {
        int32_t& e = p->streamer_progress[j];
        // A streamer still waiting when the fade begins is parked at once, while one in flight
        // finishes first. With a positive step a parked one passes kFull again on the next update
        // and is counted again.
        if (fading && e < 0) {
            e = kFull;
            ++streamers_stopped;
        } else {
            e = fx_angle(int64_t{e} + p->streamer_step);
            if (e < kFull) continue;
            if (fading) {
                e = kFull;
                ++streamers_stopped;
            } else {
                e -= kFull;
            }
        }
        // Reached on a restart or a stop. A restart from 16484 leaves 100, which the e <= 0 case
        // in streamers_geometry would miss, so the new ends are taken here.
        p->streamer_from[j] = h->actor_point;
        p->streamer_to[j] = h->target_point;
    }
    // Until this is set the arms and sparks stand still and arms_stopped stays 0, so the part
    // cannot end before the fountain has run.
    if (p->arrived == 0 && p->streamer_progress[0] >= kArrival) p->arrived = 1;
    int32_t arms_stopped = 0, sparks_stopped = 0;
    if (p->arrived != 0) {
        FxFountainArms& f = p->fountain;
        for (int32_t& a : f.arm_progress) {
            a = fx_angle(int64_t{a} + f.arm_step);
            if (a <= kFull) continue;
            // Unlike a streamer, an arm still waiting during the fade is not cut short: it makes
            // its flight and then parks.
            if (fading) {
                a = kFull;
                ++arms_stopped;
            } else {
                a -= kFull;
            }
        }
        // Sparks go on restarting until arms and streamers have all stopped. One restarted from a
        // parked arm gets kFull as its origin and therefore opacity 0.
        const bool all_stopped = arms_stopped == kFxFountainArms && streamers_stopped == streamers(p);
        for (int32_t i = 0; i < kFxFountainArms; ++i) {
            for (int32_t k = 0; k < kFxFountainSparks; ++k) {
                int32_t& d = f.spark_progress[i][k];
                d = fx_angle(int64_t{d} + f.spark_step);
                if (d <= kFull) continue;
                // A spark at 16000 + 512 restarts at 128, above 0, where the geometry no longer
                // refreshes the origin. It is taken here from the arm's progress, already advanced
                // in this update.
                f.spark_origin[i][k] = f.arm_progress[i];
                if (all_stopped) {
                    d = kFull;
                    ++sparks_stopped;
                } else {
                    d -= kFull;
                }
            }
        }
        // Set again on each update after the arrival until the last streamer has parked.
        if (streamers_stopped < streamers(p)) h->hit = 1;
    }
    ++p->tick_count;
    if (p->tick_count >= kAutoFadeTicks) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    // The counts start from 0 in each update, so all three have to be complete in the same one.
    if (streamers_stopped == streamers(p) && arms_stopped == kFxFountainArms &&
        sparks_stopped == kFxFountainArms * kFxFountainSparks) {
        p->phase = kEffectPhaseEnded;
    }
}
