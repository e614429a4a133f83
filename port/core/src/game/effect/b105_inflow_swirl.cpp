// b105: faint motes are drawn into the attacker, then grey streaks shoot to
// the target along arching paths and swirl around it in widening orbits
// while a column of sparks rises from the ground below it.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Progress counters count 0x4000 as one full run, and the same number is a quarter turn in 16-bit
// angles. That is why fx_sin16(kFull - l) eases from 1 at the start of a run down to 0 at its end.
constexpr int32_t kFull = 0x4000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr float kInvHalfRun = 1.0f / 32768.0f;
constexpr int32_t kMotes = 256;
constexpr int32_t kStreams = 64;
// Sixteen strips of four points that share their end points need 16 * 3 + 1 = 49 points, so this
// must change together with kStripSegments.
constexpr int32_t kStreamPoints = 49;
constexpr int32_t kStripSegments = 16;
// Only 12 rows of 16 sparks are placed, drawn and advanced. The scratch arrays have exactly that
// size while the work arrays are larger, so loops over scratch must stop at kRows and kRowSparks.
constexpr int32_t kRows = 12, kRowsKept = 16;
constexpr int32_t kRowSparks = 16, kRowSparksKept = 32;
// At this cap the last point of a stream trails by 48 * 1024 = 0xC000 and sits at 0xC000, which is
// kOrbitFull, so the whole streak is circling at full radius.
constexpr int32_t kStreamLifeMax = 0x18000;
constexpr int32_t kOrbitFull = 0xC000;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr uint32_t kLineStripTag = 0x82358;
constexpr int32_t kFadeMotesAfter = 34, kSwirlFrom = 55, kSwirlHitFrom = 120, kEndFrame = 230;
constexpr int32_t kSwirlStages[3] = {160, 165, 170};
constexpr int32_t kSwirlTextures[3] = {41, 8, 8};
constexpr int32_t kMoteTexture = 0;
constexpr int32_t kJoints[2] = {32, 31};

// These values are kept in the header's end_state, which therefore selects the part that runs
// until kEffectEndStateEnded overwrites it at kEndFrame.
enum Stage : uint32_t { kInflowStage = 0, kSwirlStage = 1 };
// The phases are compared with < and >= as well as ==, so their numeric order has to follow their
// order in time.
enum SwirlPhase : int32_t { kSwirlWaiting = 0, kSwirlHit = 1, kSwirlDimming = 2, kSwirlEnding = 3, kSwirlOver = 4 };

struct SwirlPart {
    uint32_t tex_sparks, tex_spare[2];
    Vec centre;
    int32_t tick;
    int32_t phase;
    // Progress of each stream's leading point: up to 0 it waits, below 0x4000 it flies to the
    // target, and from there to kStreamLifeMax it orbits.
    int32_t stream_life[kStreams];
    uint8_t stream_colour[3];
    uint8_t stream_alpha;
    float orbit_radius, orbit_height;
    // Start of each path. It follows the attacker while the stream waits and is frozen once the
    // stream's life is above 0.
    Vec stream_anchor[kStreams];
    int32_t stream_point_step, stream_life_step;
    int32_t spark_life[kRowsKept][kRowSparksKept];
    uint8_t spark_colour[3];
    uint8_t spark_alpha_max;
    float spark_size_grow, spark_size_swing, spark_ring_swing, spark_ring_radius, spark_height;
    int32_t spark_life_step, spark_spin;
};

struct InflowPart {
    uint32_t tex_motes;
    Vec actor;
    Vec owner_point1, owner_point0;
    // Negative while a mote waits for its first flight, 1 to 0x4000 while it flies inward.
    int32_t mote_life[kMotes];
    int16_t mote_cycle[kMotes];
    // The point a flight starts from, rewritten only outside the flight range, so a mote in the
    // air keeps a straight line even though its seed angles change each tick.
    Vec mote_home[kMotes];
    int32_t phase;
    int32_t tick;
    int32_t speed, accel;
    int32_t spin, wander;
    float shell_radius, size_min, size_range, lift_far, lift;
    uint8_t mote_colour[3];
    uint8_t mote_alpha_max;
    uint8_t mote_alpha[kMotes];
};

struct Work {
    EffectWorkHeader header;
    SwirlPart swirl;
    InflowPart inflow;
};
static_assert(offsetof(Work, swirl) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are excluded, so a spark that waits at 0 or below, or is parked at kFull, is not
// drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

void swirl_init(SwirlPart* s) {
    std::memset(s, 0, sizeof(*s));
    uint32_t handles[3];
    fx_textures_take(handles, kSwirlTextures, 3);
    s->tex_sparks = handles[0], s->tex_spare[0] = handles[1], s->tex_spare[1] = handles[2];
    // Streams start half a tick apart, as life grows by 1024 per tick: the last one begins at
    // -32256 and first shows a positive life, 512, after 32 steps.
    for (int32_t i = 0; i < kStreams; ++i) s->stream_life[i] = -512 * i;
    s->stream_colour[0] = s->stream_colour[1] = s->stream_colour[2] = 0x70;
    s->stream_alpha = 0x80;
    s->orbit_radius = 12.0f, s->orbit_height = 12.0f;
    s->stream_point_step = 1024, s->stream_life_step = 1024;
    // Rows and sparks are staggered so that the column fills gradually. With a step of 384, the
    // last spark used, at -640 * 11 - 1024 * 15 = -22400, needs 59 steps to rise above 0.
    for (int32_t r = 0; r < kRowsKept; ++r)
        for (int32_t j = 0; j < kRowSparks; ++j) s->spark_life[r][j] = -640 * r - 1024 * j;
    s->spark_colour[0] = 0x70, s->spark_colour[1] = 0x70, s->spark_colour[2] = 0x80;
    s->spark_alpha_max = 0x10;
    s->spark_size_grow = 4.0f, s->spark_size_swing = 4.0f, s->spark_ring_swing = 4.0f;
    s->spark_ring_radius = 6.0f, s->spark_height = 40.0f;
    s->spark_life_step = 384, s->spark_spin = 32;
}

void inflow_init(InflowPart* p) {
    std::memset(p, 0, sizeof(*p));
    fx_textures_take(&p->tex_motes, &kMoteTexture, 1);
    for (int32_t i = 0; i < kMotes; ++i) p->mote_life[i] = -64 * i;
    p->speed = 336, p->accel = 16;
    p->spin = 339, p->wander = 1112;
    p->shell_radius = 20.0f, p->size_min = 2.0f, p->size_range = 10.0f, p->lift_far = 0.0f, p->lift = 10.0f;
    p->mote_colour[0] = p->mote_colour[1] = p->mote_colour[2] = 0x80;
    p->mote_alpha_max = 0x20;
}

struct InflowScratch {
    Vec at[kMotes];
    float size[kMotes];
    bool drawn[kMotes];
};

// Computes position, size and alpha of each mote for this tick. Motes in flight are interpolated
// from their stored home to the attacker; the others get a new home on a shell around the
// attacker. It also finds out when the fade is complete.
void inflow_place(InflowPart* p, InflowScratch* s) {
    int32_t done = 0;
    const uint8_t full = p->mote_alpha_max;
    for (int32_t i = 0; i < kMotes; ++i) {
        int32_t l = p->mote_life[i];
        const int32_t n = p->mote_cycle[i];
        // The large multipliers throw neighbouring motes far apart in heading (g) and elevation
        // (a), and the cycle count shifts both, so a mote does not keep returning to one spot.
        const int64_t g = int64_t{p->tick} * p->wander + 14416 * int64_t{i} + 13702 * int64_t{n};
        const int64_t a = 0x4000 - 24011 * int64_t{i} + 5379 * int64_t{n};
        const float wobble = 0.2f * p->size_range * fx_sin16(g);
        if (l >= 1 && l <= kFull) {
            s->drawn[i] = true;
            // Alpha ramps up over the first half of the flight: with a maximum of 32, a life of
            // 0x1000 gives 4096 * 32 >> 13 = 16.
            p->mote_alpha[i] = l > 0x2000 ? full : static_cast<uint8_t>((l * full) >> 13);
            const float share = static_cast<float>(l) * kInvFull;
            const Vec& home = p->mote_home[i];
            s->at[i] = {home.x + (p->actor.x - home.x) * share, home.y + (p->actor.y - home.y) * share,
                        home.z + (p->actor.z - home.z) * share};
            // With the start values, a mote shrinks from about 12 to about 2 on its way in, and
            // the wobble adds or takes up to 2.
            s->size[i] = p->size_range * fx_sin16(kFull - l) + p->size_min + wobble;
            continue;
        }
        int32_t v;
        // During the fade an arrived mote is parked at kFull instead of starting again. The step
        // in inflow_update pushes it past kFull once more, so it is counted again on the next
        // tick.
        if (l > kFull && p->phase >= kEffectPhaseFadeLast) {
            p->mote_life[i] = l = kFull;
            v = 0x8000;
            s->drawn[i] = false;
            ++done;
        } else {
            // Subtracting a full run, rather than resetting to 0, keeps the overshoot and with it
            // the spacing between motes.
            if (l > kFull) {
                p->mote_life[i] = l = l - kFull;
                p->mote_cycle[i] = static_cast<int16_t>(p->mote_cycle[i] + 1);
            }
            v = l * 0x6000 / 0x4000 + 0x2000;
            s->drawn[i] = l >= 0 && l < kFull;
        }
        // A waiting mote has a negative life; clamped to 0 it yields the full shell radius and
        // zero alpha.
        const int32_t c = clamp_full(l);
        p->mote_alpha[i] = l > 0x2000 ? full : static_cast<uint8_t>((c * full) >> 13);
        const float rho = p->shell_radius * fx_sin16(kFull - c);
        const Vec& o = p->actor;
        p->mote_home[i] = {o.x + -fx_cos16(a) * rho * fx_sin16(g), o.y + (p->lift * fx_sin16(v) + fx_sin16(a) * rho),
                           o.z + (-fx_cos16(a) * rho * fx_cos16(g) + p->lift_far * fx_sin16(0x8000 - c))};
        s->at[i] = p->mote_home[i];
        s->size[i] = p->size_range * fx_sin16(kFull - c) + p->size_min + wobble;
    }
    // done restarts from zero each tick, so the part ends only on a tick where the whole set of
    // motes is parked at once.
    if (done == kMotes) p->phase = kEffectPhaseEnded;
}

void inflow_draw(const EffectWorkHeader* h, const InflowPart* p, const InflowScratch& s) {
    // A missing texture leaves the motes queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_motes), kBlendAdd);
    const uint8_t full = p->mote_alpha_max;
    for (int32_t i = 0; i < kMotes; ++i) {
        if (!s.drawn[i]) continue;
        const uint8_t a = p->mote_alpha[i];
        // Colour is dimmed along with alpha, since the quad is blended additively. a never exceeds
        // full, so the result stays within c; the test avoids a division by zero when the maximum
        // is 0.
        auto channel = [&](uint8_t c) { return full == 0 ? uint8_t{0} : static_cast<uint8_t>(c * a / full); };
        const FxRgba colour = {channel(p->mote_colour[0]), channel(p->mote_colour[1]), channel(p->mote_colour[2]), a};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.at[i], h->view, &c, &depth);
        const int64_t theta = int64_t{p->tick} * p->spin + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, s.size[i], theta - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

void inflow_update(const EffectWorkHeader* h, InflowPart* p) {
    // The scratch is not initialised. inflow_place has to fill it before inflow_draw reads it.
    InflowScratch s;
    inflow_place(p, &s);
    inflow_draw(h, p, s);
    for (int32_t& l : p->mote_life) {
        // Once the fade has begun, motes that never started are moved to the end of the run. They
        // appear for one tick at the attacker and are then counted as done.
        if (p->phase >= kEffectPhaseFadeLast && l < 0) {
            l = kFull;
        } else {
            // The step grows with time, so the pull speeds up: 336 on tick 0, 336 + 10 * 16 = 496
            // on tick 10.
            l = fx_angle(int64_t{l} + int64_t{p->tick} * p->accel + p->speed);
        }
    }
    ++p->tick;
}

struct SwirlScratch {
    Vec stream[kStreams][kStreamPoints];
    Vec spark_at[kRows][kRowSparks];
    float spark_size[kRows][kRowSparks];
    uint8_t spark_alpha[kRows][kRowSparks];
};

// Traces each streak from its head backwards, each point being where the head was one point step
// earlier. Up to kFull a point lies on the arched path to the target; beyond that it lies on an
// orbit around it.
void streams_place(const EffectWorkHeader* h, SwirlPart* p, SwirlScratch* s) {
    const Vec& t = h->target_point0;
    for (int32_t i = 0; i < kStreams; ++i) {
        int32_t l = p->stream_life[i];
        if (l <= 0) {
            p->stream_anchor[i] = h->actor_point;
            l = 0;
        }
        // Sideways swing of this stream, between 5 and 11 units, fixed by its index.
        const float k = 3.0f * fx_sin16(int64_t{43107} * (i + 1)) + 8.0f;
        const int64_t g = int64_t{30261} * i, b = int64_t{18004} * i, c = int64_t{43126} * i;
        // Turning rates of the orbit, from 1 to 7 for the heading and 0.5 to 3.5 for the tilt.
        // Stream 0 has both at zero, so its orbit part only moves outward in a straight line.
        const float q0 = i == 0 ? 0.0f : 3.0f * fx_sin16(c) + 4.0f;
        const float q1 = i == 0 ? 0.0f : 1.5f * fx_sin16(b) + 2.0f;
        const Vec& anchor = p->stream_anchor[i];
        for (int32_t j = 0; j < kStreamPoints; ++j) {
            // The swing grows to its maximum at kFull and is back to 0 at 0x8000, across the
            // change from path to orbit.
            const float r = k * fx_sin16(l);
            const Vec side = {fx_sin16(g) * r, fx_cos16(g) * r, 0.0f};
            if (l <= kFull - 1) {
                const float share = static_cast<float>(l) * kInvFull;
                // The arch uses twice the angle, so it is 0 at both ends and 16 units high
                // halfway, at 0x2000. This joins the path to the orbit branch without a jump.
                s->stream[i][j] = {anchor.x + (t.x - anchor.x) * share + side.x,
                                   anchor.y + (t.y - anchor.y) * share + (side.y + 16.0f * fx_sin16(int64_t{2} * l)),
                                   anchor.z + (t.z - anchor.z) * share + side.z};
            } else {
                const int32_t hh = l - kFull;
                float r1 = p->orbit_radius, r2 = 1.5f * p->orbit_radius;
                // The orbit opens from radius 0: at l = 0x8000, hh is 0x4000 and r1 is 12 * 0.5 =
                // 6; at 0xC000 it reaches 12. The vertical radius is half as large again.
                if (l < kOrbitFull) {
                    r1 = p->orbit_radius * static_cast<float>(hh) * kInvHalfRun;
                    r2 = 1.5f * p->orbit_radius * static_cast<float>(hh) * kInvHalfRun;
                }
                const int32_t a1 = fx_trunc(static_cast<float>(hh) * q1 + static_cast<float>(b));
                const int32_t a2 = fx_trunc(static_cast<float>(hh) * q0 + static_cast<float>(c));
                Vec at = {t.x + fx_sin16(a2) * fx_cos16(a1) * r1, t.y + fx_sin16(a1) * r2,
                          t.z + fx_cos16(a2) * fx_cos16(a1) * r1};
                // The swing left over from the path is added until it has faded to 0, which keeps
                // the streak unbroken at kFull.
                if (l <= 0x7FFF) at = {at.x + side.x, at.y + side.y, at.z};
                s->stream[i][j] = at;
            }
            // Stopping at 0 leaves points that have not set out yet gathered at the anchor.
            l = l - p->stream_point_step > 0 ? l - p->stream_point_step : 0;
        }
    }
}

void pillar_place(const SwirlPart* p, SwirlScratch* s) {
    for (int32_t r = 0; r < kRows; ++r) {
        const int64_t a = int64_t{37238} * r;
        for (int32_t j = 0; j < kRowSparks; ++j) {
            const int64_t d = int64_t{30838} * (kRowSparks * r + j);
            const int32_t l = p->spark_life[r][j];
            const int32_t e = l > 0 ? l : 0;
            // Each row has its own base radius, 3 to 9 with the start values, and the ring opens
            // by up to 4 more as the spark climbs.
            const float rho = 0.5f * p->spark_ring_radius * fx_sin16(a) + p->spark_ring_radius +
                              p->spark_ring_swing * fx_sin16(e);
            const float hgt = p->spark_height * static_cast<float>(e) * kInvFull;
            s->spark_at[r][j] = {p->centre.x + (fx_sin16(a) * rho + 0.6f * rho * fx_sin16(d)),
                                 p->centre.y + (hgt + 0.3f * hgt * fx_sin16(d + 0x2000)),
                                 p->centre.z + (fx_cos16(a) * rho + 0.6f * rho * fx_cos16(d))};
            s->spark_size[r][j] = p->spark_size_swing * fx_sin16(d) + 2.0f * p->spark_size_swing +
                                  p->spark_size_grow * static_cast<float>(e) * kInvFull;
            const uint8_t full = p->spark_alpha_max;
            // Fades in over the first 0x800, holds until 0x2000, then fades to 0 at kFull. Both
            // joins are even: 2048 * 16 >> 11 and 8192 * 16 / 8192 both give 16.
            if (l < 0x800) {
                s->spark_alpha[r][j] = static_cast<uint8_t>((e * full) >> 11);
            } else if (l < 0x2000) {
                s->spark_alpha[r][j] = full;
            } else {
                s->spark_alpha[r][j] = static_cast<uint8_t>((kFull - e) * full / 8192);
            }
        }
    }
}

void streams_draw(const EffectWorkHeader* h, const SwirlPart* p, const SwirlScratch& s) {
    FxQuadColours strip;
    fx_quad_colours_prepare(&strip, kFxCameraSpace, kBlendAlpha);
    // Only the low half of the tag is replaced, so the upper bits set by the prepare call survive.
    strip.head.tag = (strip.head.tag & ~0xFFFFu) | (kLineStripTag & 0xFFFFu);
    const FxRgba colour = {p->stream_colour[0], p->stream_colour[1], p->stream_colour[2], p->stream_alpha};
    for (int n = 0; n < 4; ++n) strip.v[n].colour = colour;
    for (int32_t i = 0; i < kStreams; ++i) {
        for (int32_t k = 0; k < kStripSegments; ++k) {
            float depth = 0.0f;
            // Segment k reads the points 3k to 3k + 3, so it begins on the last point of the
            // segment before it; the final one ends on point 48.
            prim_view_transform(&s.stream[i][3 * k], h->view, &strip, &depth);
            fx_host().prim_add(&strip, fx_bucket(depth));
        }
    }
}

void pillar_draw(const EffectWorkHeader* h, const SwirlPart* p, const SwirlScratch& s) {
    // A missing texture leaves the sparks queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_sparks), kBlendAdd);
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t j = 0; j < kRowSparks; ++j) {
            if (!shown(p->spark_life[r][j])) continue;
            const FxRgba colour = {p->spark_colour[0], p->spark_colour[1], p->spark_colour[2], s.spark_alpha[r][j]};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.spark_at[r][j], h->view, &c, &depth);
            const int64_t theta = int64_t{p->spark_spin} * p->tick - 0x2000 + int64_t{21352} * r + int64_t{26710} * j;
            fx_sprite_corners(&q, c, s.spark_size[r][j], theta);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void swirl_update(EffectWorkHeader* h, SwirlPart* p) {
    // The column follows the target across the ground but keeps its foot at height 0.
    p->centre = {h->target_point0.x, 0.0f, h->target_point0.z};
    SwirlScratch s;
    streams_place(h, p, &s);
    pillar_place(p, &s);
    streams_draw(h, p, s);
    pillar_draw(h, p, s);
    for (int32_t& l : p->stream_life) l = l + p->stream_life_step > kStreamLifeMax ? kStreamLifeMax : l + p->stream_life_step;
    // Until the hit phase the spark lives stay at their start values of 0 or less, so pillar_draw
    // skips them and only the streams are seen.
    if (p->phase > kSwirlWaiting) {
        for (int32_t r = 0; r < kRows; ++r) {
            for (int32_t j = 0; j < kRowSparks; ++j) {
                int32_t& l = p->spark_life[r][j];
                l += p->spark_life_step;
                // While the column runs, sparks wrap and climb again. From the ending phase on
                // they stop at kFull, where they are hidden, so the column thins out as climbs
                // finish.
                if (p->phase >= kSwirlEnding) {
                    if (l > kFull) l = kFull;
                } else if (l > kFull - 1) {
                    l -= kFull;
                }
            }
        }
        // The hit flag is raised on each tick of the hit, dimming and ending phases, but no longer
        // set here in the last phase.
        if (p->phase == kSwirlHit) h->hit = 1;
        if (p->phase >= kSwirlDimming) {
            // From 0x80 the streams are at 0 after 32 ticks. The test keeps the unsigned value
            // from wrapping round.
            p->stream_alpha = p->stream_alpha > 4 ? static_cast<uint8_t>(p->stream_alpha - 4) : 0;
            if (p->phase <= kSwirlEnding) h->hit = 1;
        }
    }
    ++p->tick;
}

}  // namespace

extern const uint32_t b105_work_size = 780;

void b105_prolog() {}

void b105_epilog() { fx_release_lights(1); }

// A command of 0 or more sets up both parts; a negative one runs a tick. Phases are changed after
// the part has been drawn, so a change shows on the next tick.
int32_t b105_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    SwirlPart* swirl = &w->swirl;
    InflowPart* inflow = &w->inflow;
    if (command >= 0) {
        swirl_init(swirl);
        inflow_init(inflow);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 2);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // Refreshed before the update, so motes aim at the attacker's current point.
    inflow->actor = h->actor_point;
    fx_frame_owner_point(0, &inflow->owner_point0);
    fx_frame_owner_point(1, &inflow->owner_point1);
    if (h->end_state == kInflowStage) {
        inflow_update(h, inflow);
    } else {
        swirl_update(h, swirl);
    }
    const int32_t f = h->frame;
    if (f > kFadeMotesAfter) {
        bool go_on = true;
        if (inflow->phase <= kEffectPhaseFadeMiddle) {
            inflow->phase = kEffectPhaseFadeLast;
        } else if (f < kSwirlFrom) {
            go_on = false;
        } else if (inflow->phase == kEffectPhaseEnded && h->end_state == kInflowStage) {
            h->end_state = kSwirlStage;
        }
        if (go_on && f >= kSwirlHitFrom) {
            // The steps cascade: a part still waiting at a late frame would pass through several
            // phases in this one tick rather than get stuck.
            if (swirl->phase <= kSwirlWaiting) swirl->phase = kSwirlHit;
            if (f >= kSwirlStages[0] && swirl->phase == kSwirlHit) swirl->phase = kSwirlDimming;
            if (f >= kSwirlStages[1] && swirl->phase < kSwirlEnding) swirl->phase = kSwirlEnding;
            if (f >= kSwirlStages[2] && swirl->phase == kSwirlEnding) swirl->phase = kSwirlOver;
            if (f >= kEndFrame) h->end_state = kEffectEndStateEnded;
        }
    }
    static constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
