// z271: over each target a beam 150 units high down which tapering bolts
// crawl, one more setting off each tick; from frame 11 streaks burst outwards
// and small discs pop up around every target, while a blue light that has
// travelled from the actor stands at the targets' centre. Hit on frames 11 to
// 40; every piece then runs out its cycle and the module ends on frame 62.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

// Progress counters for the bolts, streaks and discs last from tick to tick; an update turns them
// into shapes in a stack Scratch, draws these about the targets, places the light and then steps
// the counters. The streaks and discs are shaped once and repeated at each target, whereas the
// bolts are shared out among the targets and drawn through a matrix for their beam, so the beams
// must be aimed before the bolts are built. The frame number raises the phase after the update,
// and the phase decides which counters run, whether they restart and when a hit is set.
constexpr int32_t kActorJoint = 17;
constexpr int32_t kBlurTexture = 23;
constexpr int32_t kMainTextures[4] = {1, 37, 36, 23};
constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHit};
constexpr int32_t kOverlayLevel = 1;

// The schedule: the phase floors and the frames from which they apply.
constexpr int32_t kBoltsPhase = 4, kBurstPhase = 5;
// Tested after the update, so each takes effect one tick later: the floor of frame 10 gives hits
// from frame 11, and the fade of frame 40 runs in the updates of 41 to 62, which is 22 steps of
// 768 against 16384.
constexpr int32_t kBurstFrom = 10, kStopFrom = 30, kFadeFrom = 40;

constexpr int32_t kSegments = 2;
constexpr float kBeamHeight = 150.0f;
constexpr int32_t kBursts = 32, kBurstPoints = 7;
constexpr int32_t kDiscs = 12, kDiscSegments = 12;
constexpr int32_t kBolts = 64, kBoltPoints = 11;
constexpr float kBoltReach = 1.2f;
constexpr int32_t kBlend = 1;
constexpr float kSphere = 16.0f;  // radius of the sphere the discs sit on
// 12288, which leaves 4096 of a life of 16384 for the fade. That is why the alphas below divide by
// 4096 or shift by 12; another start would need another divisor.
constexpr int32_t kFadeStart = 0x3000;

constexpr int32_t kLightGlow = 256;
constexpr int32_t kTravelFull = 0x8000;
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLightDesc = {0.99f, 3.5f, 2};

// Progress belongs to the leading point, and each further point lags by the spacing; below 0 the
// member is still waiting. The cycle feeds the angles, so another cycle gives another curve. Size
// is the length of a burst streak, but the sideways swing of a bolt.
struct Group {
    int32_t progress[kBolts];  // the burst uses the first kBursts
    int32_t cycle[kBolts];
    int32_t speed, spacing;
    float size, width;
    FxRgba rgba;
};

struct SmallDiscs {
    Vec offset[kDiscs];
    float size[kDiscs];
    float halo;
    int32_t odd_angle;
    float odd_scale;
    int32_t progress[kDiscs];
    int32_t speed;
    int32_t cycle[kDiscs];
    FxRgba centre_rgba, rim_rgba;
};

struct Light {
    int32_t level, travel, slot, flags;
    uint8_t rgb[3];
    Vec pos;
};

struct Main {
    uint32_t tex_spare_a, tex_spare_b, tex_streak, tex_spare_c;
    int32_t count, phase, fade, fade_step;
    Vec target_pos[kEffectWorkRows];
    // One matrix per segment and target, kept here because all beams are worked out through the
    // same root in the header.
    Mtx beam_mtx[kSegments][kEffectWorkRows];
    Group burst;
    SmallDiscs small_discs;
    // The ends for one target at a time; aim_beams() overwrites them for the next.
    Vec beam_start[kSegments], beam_end[kSegments];
    Group bolts;
    Light light;
};

// Set up at the start and never drawn; only its owner mask follows the caller's.
struct Blur {
    uint32_t tex;
    int32_t phase;
    MonsterMask owner_mask;
};

struct Layout {
    EffectWorkHeader header;
    Main main;
    Blur blur;
};
// z271_work_size states the header's size alone, so this check is what keeps the whole layout
// inside the slot area.
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

// Filled anew in each update. Lengths exist only for targets that were aimed at, which is why
// main_update() clears them and leaves the rest as it is.
struct Scratch {
    Vec actor, centre;
    float seg_len[kSegments][kEffectWorkRows];
    Vec burst_point[kBursts][kBurstPoints];
    uint8_t burst_alpha[kBursts];
    DiscShape disc[kDiscs];
    float disc_bias[kDiscs];
    uint8_t disc_alpha_in[kDiscs], disc_alpha_out[kDiscs];
    Vec bolt_point[kBolts][kBoltPoints];
    uint8_t bolt_alpha[kBolts];
};

int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFxLifeFull ? kFxLifeFull : v); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Holds the count to the rows that the per-target arrays have, so that loops over it stay inside
// them; a negative count is taken as none.
int32_t targets_of(const EffectWorkHeader& h) {
    return h.target_count < 0 ? 0 : (h.target_count > kEffectWorkRows ? kEffectWorkRows : h.target_count);
}

// A seed that lands near a pole of its sphere is moved off it.
int64_t off_the_poles(int64_t p0, int64_t y0) {
    // With 65536 to the turn the poles lie at 0 and 32768, where the sine that scales x and z is
    // close to 0 and a path would shrink onto its axis. Bolt 13 on cycle 0 has p0 = 294151,
    // remainder 32007; its y0 of 117598 adds 7006 and brings the remainder to 39013.
    const int64_t r = p0 % 0x10000;
    if (r <= 4096 || (r >= 28673 && r <= 36863)) p0 += y0 % 12288;
    return p0;
}

void group_init(Group* g, int32_t n, int32_t speed, int32_t spacing, float size, float width) {
    for (int32_t k = 0; k < n; ++k) {
        // Staggers the starts over one life plus n spacings. The bolts come out (16384 + 64 * 896)
        // / 64 = 1152 apart and the streaks 1671 apart, against speeds of 1408 and 1664, so about
        // one more member sets off on each tick.
        g->progress[k] = static_cast<int32_t>(-(int64_t{kFxLifeFull} + int64_t{n} * spacing) * k / n);
        g->cycle[k] = 0;
    }
    g->speed = speed, g->spacing = spacing, g->size = size, g->width = width;
    g->rgba = {0x80, 0x80, 0xFF, 0xFF};
}

int blur_init(Blur* b) {
    std::memset(b, 0, sizeof(*b));
    return fx_textures_take(&b->tex, &kBlurTexture, 1);
}

int main_init(Layout* l) {
    Main& m = l->main;
    std::memset(&m, 0, sizeof m);
    uint32_t tex[4];
    const int all = fx_textures_take(tex, kMainTextures, 4);
    m.tex_spare_a = tex[0], m.tex_spare_b = tex[1], m.tex_streak = tex[2], m.tex_spare_c = tex[3];
    // The beam matrices are made from the header's root, so its scale has to be 1 for the bolts to
    // keep their lengths along the beam.
    l->header.root_scale = {1.0f, 1.0f, 1.0f};
    m.fade_step = 768;
    group_init(&m.burst, kBursts, 1664, 1159, 50.0f, 0.5f);
    group_init(&m.bolts, kBolts, 1408, 896, 16.0f, 4.0f);
    SmallDiscs& d = m.small_discs;
    for (int32_t i = 0; i < kDiscs; ++i) {
        d.size[i] = 10.0f;
        // About 1365 apart, a little less than the speed of 1536, so roughly one more disc sets
        // off on each tick until all are under way.
        d.progress[i] = -kFxLifeFull * i / kDiscs;
    }
    d.halo = 2.0f, d.odd_angle = 2730, d.odd_scale = 1.05f, d.speed = 1536;
    d.centre_rgba = {0xDF, 0xEF, 0xFF, 0x80};
    d.rim_rgba = {0x00, 0x20, 0xFF, 0x80};
    Light& g = m.light;
    g.slot = kFxLightSlot, g.flags = kLightFlags;
    g.rgb[0] = 0x20, g.rgb[1] = 0x40, g.rgb[2] = 0xFF;
    return all;
}

// Both segments of every target run from 150 units above it down onto it.
void aim_beams(Layout* l, Scratch* s) {
    EffectWorkHeader& h = l->header;
    Main& m = l->main;
    for (int32_t i = 0; i < targets_of(h); ++i) {
        for (int32_t seg = 0; seg < kSegments; ++seg) {
            m.beam_start[seg] = plus(m.target_pos[i], {0.0f, kBeamHeight, 0.0f});
            m.beam_end[seg] = m.target_pos[i];
        }
        for (int32_t seg = 0; seg < kSegments; ++seg) {
            Vec dir;
            vec_sub(&m.beam_end[seg], &m.beam_start[seg], &dir);
            // Always the beam height here, since the start is set straight above the end;
            // build_bolts() scales the flight by it.
            s->seg_len[seg][i] = vec_mag(&dir);
            int32_t pitch = 0, yaw = 0;
            fx_beam_aim(&m.beam_start[seg], &m.beam_end[seg], &pitch, &yaw);
            // The header's root serves as a workplace: it is set to the beam's start and
            // direction, transformed, and the result is copied out at once, because the next beam
            // overwrites it. After the loop the root is left at the last beam.
            h.root_rotation[0] = pitch, h.root_rotation[1] = yaw, h.root_rotation[2] = 0;
            h.root_position = m.beam_start[seg];
            fx_transform(&h);
            MtxCopy34(h.root_modelview, m.beam_mtx[seg][i]);
        }
    }
}

// The segment and the target a bolt flies on.
void bolt_place(const Main& m, int32_t k, int32_t targets, int32_t* seg, int32_t* target) {
    *seg = m.bolts.cycle[k] % kSegments;
    if (*seg < 0) *seg += kSegments;
    *target = targets > 0 ? k % targets : 0;
}

// Works in the beam's own space with y along the beam, so the shape does not depend on where the
// target stands; draw_bolts() applies the matrix. Odd bolts bend the opposite way through the
// sign.
void build_bolts(const Main& m, int32_t targets, Scratch* s) {
    const Group& g = m.bolts;
    for (int32_t k = 0; k < kBolts; ++k) {
        const int32_t v = g.progress[k];
        const int64_t n = g.cycle[k];
        int32_t seg = 0, t = 0;
        bolt_place(m, k, targets, &seg, &t);
        const float len = targets > 0 ? s->seg_len[seg][t] : 0.0f;
        const int64_t y0 = 2390 * n + int64_t{9046} * k, sk = 1571 * n + int64_t{21539} * k;
        const int64_t p0 = off_the_poles(2147 * n + int64_t{22627} * k, y0);
        const int32_t sign = (k & 1) ? -1 : 1;
        for (int32_t j = 0; j < kBoltPoints; ++j) {
            const int32_t c = clamp_life(static_cast<int32_t>(int64_t{v} - int64_t{g.spacing} * j));
            // The factor 1.8 stretches a life over 162 degrees: the swing starts at 0, is widest
            // at 16 near c = 9102 and is back to about 5 at the end.
            const float a = g.size * fx_sin16(static_cast<int32_t>(1.8 * c));
            const int64_t i1 = sign * fx_trunc(1024.0f * fx_sin16(sk + 20 * c));
            const int64_t i2 = sign * fx_trunc(1792.0f * fx_sin16(sk + 10 * c));
            const int64_t i3 = sign * fx_trunc(1024.0f * fx_sin16(y0 + 0x4000 + 20 * c));
            const float sp = fx_sin16(p0 + i1 + i2);
            // For a beam of 150 units, c = 8192 lies 90 units along it and a full life 180, which
            // is past the target. Adding 0x4000, a quarter turn, makes the sine a cosine.
            s->bolt_point[k][j] = {a * sp * fx_sin16(y0 + i1 + i2), kBoltReach * len * static_cast<float>(c) / 16384.0f,
                                   a * sp * fx_sin16(y0 + 0x4000 + i2 + i3)};
        }
        // At progress 14336 the alpha is 2048 * 255 >> 12 = 127. Beyond 16384 the clamp holds it
        // at 0, so a bolt stays unseen on the long way to its wrap.
        s->bolt_alpha[k] = v < kFadeStart ? g.rgba.a
                                          : static_cast<uint8_t>(((kFxLifeFull - clamp_life(v)) * g.rgba.a) >> 12);
    }
}

// Writes the offsets back into the persistent part, hence the pointer that is not const. Disc 0
// stays on the target; the others take a place on the sphere from their number and cycle, so they
// pop up somewhere else each time round.
void build_small_discs(Main* m, Scratch* s) {
    SmallDiscs& d = m->small_discs;
    for (int32_t i = 0; i < kDiscs; ++i) {
        const int32_t p = d.progress[i];
        const int64_t n = d.cycle[i];
        if (i == 0) {
            d.offset[i] = {0.0f, 0.0f, 0.0f};
        } else {
            const int64_t g = 30819 * n + int64_t{22627} * i, y = 31062 * n + int64_t{9046} * i;
            d.offset[i] = {kSphere * fx_sin16(g) * fx_sin16(y), kSphere * fx_cos16(g), kSphere * fx_sin16(g) * fx_cos16(y)};
        }
        const int32_t h = clamp_life(p);
        s->disc_bias[i] = fx_flicker_circles(&s->disc[i], m->count, h, d.size[i], d.halo, d.odd_angle, d.odd_scale,
                                             kDiscSegments);
        // The same limit as progress >= 12288, from where both alphas fall together: 0x80 at 14336
        // becomes 128 * 2048 >> 12 = 64.
        const bool fading = p > kFadeStart - 1;
        s->disc_alpha_in[i] = fading ? static_cast<uint8_t>((d.centre_rgba.a * (kFxLifeFull - h)) >> 12) : d.centre_rgba.a;
        s->disc_alpha_out[i] = fading ? static_cast<uint8_t>((d.rim_rgba.a * (kFxLifeFull - h)) >> 12) : d.rim_rgba.a;
    }
}

// Makes offsets from a target's position, so one set serves all targets. A point moves outwards in
// step with its own lagging progress: at 8192 it is 25 of the 50 units away.
void build_burst(const Main& m, Scratch* s) {
    const Group& g = m.burst;
    for (int32_t k = 0; k < kBursts; ++k) {
        const int32_t c0 = g.progress[k];
        const int64_t n = g.cycle[k];
        const int64_t y0 = 31062 * n + int64_t{9046} * k, sk = 30243 * n + int64_t{21539} * k;
        const int64_t p0 = off_the_poles(30819 * n + int64_t{22627} * k, y0);
        const int32_t sign = (k & 1) ? -1 : 1;
        for (int32_t j = 0; j < kBurstPoints; ++j) {
            const int32_t c = clamp_life(static_cast<int32_t>(int64_t{c0} - int64_t{g.spacing} * j));
            const float rho = g.size * static_cast<float>(c) / 16384.0f;
            // A slow and a fast wave bend the direction along the way, by at most 1792 + 336 =
            // 2128 units here, about 12 degrees, and the sign mirrors the bend for odd streaks.
            const int64_t p = p0 + sign * (int64_t{fx_trunc(1792.0f * fx_sin16(sk + 6 * c))} +
                                           fx_trunc(336.0f * fx_sin16(sk + 32 * c)));
            const int64_t y = y0 + sign * (int64_t{fx_trunc(1536.0f * fx_cos16(sk + 6 * c))} +
                                           fx_trunc(336.0f * fx_cos16(sk + 32 * c)));
            s->burst_point[k][j] = {rho * fx_sin16(p) * fx_sin16(y), rho * fx_cos16(p), rho * fx_sin16(p) * fx_cos16(y)};
        }
        s->burst_alpha[k] = c0 < kFadeStart ? g.rgba.a
                                            : static_cast<uint8_t>((kFxLifeFull - clamp_life(c0)) * g.rgba.a / 4096);
    }
}

// Four pieces use up the texture's length once, so piece 0 takes v from 0 to 0.25 and the tenth
// piece of a bolt ends at 2.5. Corners 0 and 1 belong to the near end and 2 and 3 to the far end,
// the order that the quads of the bolts and the burst follow.
void set_strip_uv(GfxQuadTex* q, int32_t j) {
    const float v0 = static_cast<float>(j) / 4.0f, v1 = static_cast<float>(j + 1) / 4.0f;
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = us[n], q->corners[n].t = vs[n];
}

// Sets positions alone; the texture coordinates in the same corners come from set_strip_uv() and
// are left untouched.
void set_corners(GfxQuadTex* q, const Vec corners[4]) {
    for (int n = 0; n < 4; ++n) q->corners[n].x = corners[n].x, q->corners[n].y = corners[n].y, q->corners[n].z = corners[n].z;
}

void draw_bolts(const Layout& l, const Scratch& s) {
    const Main& m = l.main;
    const int32_t targets = targets_of(l.header);
    // With no target no beam was aimed, so there is nothing for a bolt to fly down.
    if (targets == 0) return;
    GfxQuadTex q;
    // A texture gone since the start leaves the bolts queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(m.tex_streak), kBlend);
    const Group& g = m.bolts;
    for (int32_t k = 0; k < kBolts; ++k) {
        int32_t seg = 0, t = 0;
        bolt_place(m, k, targets, &seg, &t);
        const FxRgba colour = {g.rgba.r, g.rgba.g, g.rgba.b, s.bolt_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec prev[4] = {};
        for (int32_t j = 0; j + 1 < kBoltPoints; ++j) {
            Vec a, b;
            float depth[2] = {0.0f, 0.0f};
            point_view_transform(&s.bolt_point[k][j], m.beam_mtx[seg][t], &a, &depth[0]);
            point_view_transform(&s.bolt_point[k][j + 1], m.beam_mtx[seg][t], &b, &depth[1]);
            const bool first = j == 0, last = j + 2 == kBoltPoints;
            Vec own[4];
            // Width 0 at the very first and the very last point gives the bolt its two tapered
            // tips.
            fx_beam_quad(own, a, b, depth, first ? 0.0f : g.width, last ? 0.0f : g.width);
            if (first || last) {
                set_corners(&q, own);
            } else {
                // Joined to the segment before, so that the ribbon has no gaps.
                const Vec joined[4] = {prev[3], prev[2], own[2], own[3]};
                set_corners(&q, joined);
            }
            set_strip_uv(&q, j);
            fx_host().prim_add(&q, fx_bucket(depth[0]));
            // Stores the piece's own corners. The next one takes just its far pair, 2 and 3, which
            // joining does not change.
            for (int n = 0; n < 4; ++n) prev[n] = own[n];
        }
    }
}

void draw_small_discs(const Layout& l, const Scratch& s) {
    const Main& m = l.main;
    const SmallDiscs& d = m.small_discs;
    for (int32_t i = 0; i < kDiscs; ++i) {
        // A disc that is waiting or has run out is passed over before anything is worked out for
        // the targets.
        if (!fx_sprite_alive(d.progress[i])) continue;
        const FxRgba centre = {d.centre_rgba.r, d.centre_rgba.g, d.centre_rgba.b, s.disc_alpha_in[i]};
        const FxRgba rim = {d.rim_rgba.r, d.rim_rgba.g, d.rim_rgba.b, s.disc_alpha_out[i]};
        const FxRgba outside = {d.rim_rgba.r, d.rim_rgba.g, d.rim_rgba.b, 0};
        // Shape, alphas and bias were built once for the disc; here only the position and the
        // depth differ from target to target.
        for (int32_t t = 0; t < targets_of(l.header); ++t) {
            const Vec at = plus(m.target_pos[t], d.offset[i]);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&at, l.header.view, &c, &depth);
            fx_glow_disc_draw(c, fx_bucket(depth, 2.0f * s.disc_bias[i]), centre, rim, outside, s.disc[i]);
        }
    }
}

// Unlike the bolts, every streak is drawn at every target, through the plain view matrix and at
// one width along its length.
void draw_burst(const Layout& l, const Scratch& s) {
    const Main& m = l.main;
    const int32_t targets = targets_of(l.header);
    if (targets == 0) return;
    GfxQuadTex q;
    // A texture gone since the start leaves the burst's streaks queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(m.tex_streak), kBlend);
    const Group& g = m.burst;
    for (int32_t k = 0; k < kBursts; ++k) {
        const FxRgba colour = {g.rgba.r, g.rgba.g, g.rgba.b, s.burst_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t t = 0; t < targets; ++t) {
            for (int32_t j = 0; j + 1 < kBurstPoints; ++j) {
                const Vec pa = plus(m.target_pos[t], s.burst_point[k][j]);
                const Vec pb = plus(m.target_pos[t], s.burst_point[k][j + 1]);
                Vec a, b, corners[4];
                float depth[2] = {0.0f, 0.0f};
                point_view_transform(&pa, l.header.view, &a, &depth[0]);
                point_view_transform(&pb, l.header.view, &b, &depth[1]);
                fx_beam_quad(corners, a, b, depth, g.width, g.width);
                set_corners(&q, corners);
                set_strip_uv(&q, j);
                fx_host().prim_add(&q, fx_bucket(depth[0]));
            }
        }
    }
}

// The light starts faintly at the actor, moves towards the centre while only the bolts run, and
// from the burst phase stands on the centre whatever distance it has covered by then.
void light_step(Main* m, const Scratch& s) {
    Light& g = m->light;
    g.pos = s.actor;
    if (m->phase == 0) {
        g.level = kLightGlow;
    } else if (m->phase == kBoltsPhase) {
        // Uses the bolts' speed against a full way of 32768, so eight steps of 1408 give 11264,
        // about a third of the way. The clamp keeps it from passing the centre.
        g.travel += m->bolts.speed;
        const int32_t t = g.travel < 0 ? 0 : (g.travel > kTravelFull ? kTravelFull : g.travel);
        const float f = static_cast<float>(t) * (1.0f / 32768.0f);
        g.pos = {s.actor.x + (s.centre.x - s.actor.x) * f, s.actor.y + (s.centre.y - s.actor.y) * f,
                 s.actor.z + (s.centre.z - s.actor.z) * f};
        g.level = kFxLifeFull;
    } else if (m->phase >= kBurstPhase && m->phase <= kEffectPhaseFadeMiddle) {
        g.pos = s.centre;
        g.level = kFxLifeFull;
    } else if (m->phase == kEffectPhaseFadeLast) {
        g.pos = s.centre;
        // Falls by the same step as the fade in advance() grows, so it reaches 0 on the 22nd
        // update, the one in which the phase ends.
        if (g.level > 0) g.level = g.level > m->fade_step ? g.level - m->fade_step : 0;
    }
    fx_light_point(g.slot, static_cast<uint16_t>(g.flags), g.rgb, g.level, g.pos, kLightDesc);
}

// One step of a member's progress towards `wrap`: 1 when it got there and,
// with `restart`, went round again; without it stays at `wrap`.
int step(int32_t* v, int32_t speed, int32_t wrap, bool restart) {
    // The sum is taken in 64 bits so that it cannot overflow. With a wrap of 16384, 16000 + 1664 =
    // 17664 starts again at 1280 and returns 1, so the overshoot is not lost; without restart the
    // value rests at the wrap and the result is 0.
    const int64_t next = int64_t{*v} + speed;
    if (next < wrap) {
        *v = static_cast<int32_t>(next);
        return 0;
    }
    *v = restart && next - wrap < wrap ? static_cast<int32_t>(next - wrap) : wrap;
    return restart ? 1 : 0;
}

void advance(EffectWorkHeader* h, Main* m) {
    const int32_t ph = m->phase;
    if (ph >= kBoltsPhase) {
        Group& b = m->bolts;
        // 16384 + 64 * 896 = 73728, the same total that group_init() spreads the starts over. From
        // 0 a bolt needs 53 steps to get there, while restarting stops after frame 30, so on this
        // schedule a bolt flies once.
        const int32_t wrap = kFxLifeFull + kBolts * b.spacing;
        for (int32_t k = 0; k < kBolts; ++k) {
            // From here on no waiting bolt may start, while those under way go on to the wrap and
            // fade out.
            if (ph >= kEffectPhaseFadeMiddle && b.progress[k] < 0) {
                b.progress[k] = wrap;  // never set off: dropped
            } else if (step(&b.progress[k], b.speed, wrap, ph <= kEffectPhaseFadeFirst)) {
                b.cycle[k] = 1;
            }
        }
    }
    if (ph >= kBurstPhase && ph <= kEffectPhaseFadeMiddle) h->hit = 1;
    if (ph >= kBurstPhase) {
        // Streaks and discs go on restarting for ten frames longer than new bolts may set off. In
        // the last fade they finish their run and rest at full progress, where their alpha is 0.
        const bool restart = ph <= kEffectPhaseFadeMiddle;
        Group& g = m->burst;
        for (int32_t k = 0; k < kBursts; ++k) g.cycle[k] += step(&g.progress[k], g.speed, kFxLifeFull, restart);
        SmallDiscs& d = m->small_discs;
        for (int32_t i = 0; i < kDiscs; ++i) d.cycle[i] += step(&d.progress[i], d.speed, kFxLifeFull, restart);
    }
    // This counter does no dimming itself: it times the end of the module, while the pieces fade
    // by their own progress.
    if (ph == kEffectPhaseFadeLast) {
        m->fade += m->fade_step;
        if (m->fade >= kFxLifeFull) {
            m->fade = kFxLifeFull;
            m->phase = kEffectPhaseEnded;
        }
    }
}

void main_update(Layout* l) {
    Main& m = l->main;
    Scratch s;
    // Rows without a target then hold a length of 0 instead of whatever was on the stack.
    std::memset(&s.seg_len, 0, sizeof s.seg_len);
    s.actor = l->header.actor_point;
    s.centre = l->header.target_point0;
    // Must come before build_bolts(), which needs the lengths, and draw_bolts(), which needs the
    // matrices.
    aim_beams(l, &s);
    const int32_t targets = targets_of(l->header);
    build_bolts(m, targets, &s);
    build_small_discs(&m, &s);
    build_burst(m, &s);
    draw_bolts(*l, s);
    draw_small_discs(*l, s);
    draw_burst(*l, s);
    light_step(&m, s);
    // Comes after drawing and the light, so that these see the phase and progress the shapes were
    // built from. In the very first update the phase is still 0 and no counter moves.
    if (m.phase > 0) advance(&l->header, &m);
    m.count += 1;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    Main& m = l->main;
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    const MonsterMask owner = fx_host().owner_mask();
    fx_frame_owner_point(0, &h->actor_point);
    // Fills the positions that the beams, discs and streaks are placed by, so it has to run before
    // the update.
    fx_header_target_points(h, m.target_pos);
    fx_frame_aim(h);
    fx_host().set_overlay_level(kOverlayLevel);
    l->blur.owner_mask = owner;
    if (m.phase <= kEffectPhaseFadeLast) main_update(l);
    // An ended phase is kept out of the floors. Otherwise they are applied on each tick, starting
    // with the bolts' phase on the first, and count on a higher phase being left alone.
    if (m.phase != kEffectPhaseEnded) {
        fx_phase_floor(&m.phase, kBoltsPhase);
        if (frame >= kBurstFrom) fx_phase_floor(&m.phase, kBurstPhase);
        if (frame >= kStopFrom) fx_phase_floor(&m.phase, kEffectPhaseFadeMiddle);
        if (frame >= kFadeFrom && m.phase == kEffectPhaseFadeMiddle) m.phase = kEffectPhaseFadeLast;
    }
    if (m.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z271_work_size = kEffectWorkHeaderBytes;

void z271_prolog() {}

// The overlay level was set on every tick and would outlast the effect, so it is put back to 0
// here along with releasing the light.
void z271_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

// A negative command runs one tick, any other sets up. The header is started before main_init(),
// which writes the root's scale into it; a missing texture in either part finishes the effect.
int32_t z271_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    if (!blur_init(&l->blur)) return kFxFinished;
    return main_init(l) ? kFxGoOn : kFxFinished;
}
