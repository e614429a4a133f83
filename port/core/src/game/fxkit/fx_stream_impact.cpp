/*
 * Runs a stream of sprites from the actor to the first target, and an impact of puffs, shock rings
 * and streaks round that target. Each element has its own phase, which starts at or below zero as
 * a delay, runs to 0x4000, then wraps for another lap or parks there once its part is fading. A
 * tick draws from the present phases first and steps them afterwards. The module main fills both
 * parts on a non-negative command; on other calls it ticks them and then applies the part phases
 * due at that frame. Blobs late in their run raise the header's hit flag, which the stream clears
 * when its blobs and motes have all run out. The effect ends when both parts have ended.
 */
#include "port/core/src/game/fxkit/fx_stream_impact.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

// The length of one element's run. Read as an angle it is a quarter turn, so fx_sin16 of a phase
// climbs from 0 to 1 over the run, fast at first and easing off at the end.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendGlow = 2;
constexpr int32_t kStreamTextures[3] = {46, 18, 40};
enum StreamTex { kBlobTex = 0, kMoteGlowTex = 1, kMoteTex = 2 };
enum ImpactTex { kPuffTex = 0, kRingTex = 1, kStreakTex = 2 };
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr float kImpactNear = 20.0f;
constexpr float kRise = 15.0f;
// Equal to 0x3000, where draw_blobs starts the fade and step_blobs starts to report a hit, so the
// three values have to change together.
constexpr float kFlowReach = 12288.0f;  // a blob meets the target three quarters into its run
constexpr int32_t kPuffSprites = 10;
constexpr int32_t kRingPoints = 13;
// Twelfths of a turn, rounded down. The thirteenth point repeats the first a full turn on, so that
// 12 segments between neighbours close the circle without a wrapped index.
constexpr int32_t kRingAngles[kRingPoints] = {0,      0x1555, 0x2AAA, 0x4000, 0x5555, 0x6AAA, 0x8000,
                                              0x9555, 0xAAAA, 0xC000, 0xD555, 0xEAAA, 0x10000};

int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are left out: an element still waiting at 0 or below and one parked at kFull are not
// drawn, though their owners go on stepping them.
bool visible(int32_t p) { return p >= 1 && p <= kFull - 1; }
FxRgba rgba(const uint8_t rgb[3], uint8_t a) { return {rgb[0], rgb[1], rgb[2], a}; }
FxRgba with_alpha(FxRgba c, uint8_t a) { return {c.r, c.g, c.b, a}; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }

// A prepared one-colour quad; a missing texture leaves it without one, and it
// is queued all the same.
GfxQuadTex* sprite_quad(GfxQuadTex* q, uint32_t handle, int32_t blend) {
    fx_quad_tex_prepare(q, kFxCameraSpace, fx_texture(handle), blend);
    return q;
}

// Places a sprite: 1 and its depth when it lies beyond `near`.
bool place_sprite(const EffectWorkHeader* h, GfxQuadTex* q, const Vec& at, float size, int64_t turn, FxRgba colour,
                  float near, float* depth) {
    Vec c;
    point_view_transform(&at, h->view, &c, depth);
    fx_sprite_corners(q, c, size, turn);
    // The colour goes over as raw bytes, so the quad's colour field needs the same size and byte
    // order as FxRgba. Corners, colour and depth are written even when the sprite fails the near
    // test.
    std::memcpy(&q->colour, &colour, sizeof colour);
    return *depth > near;
}

void set_light(int32_t slot, int32_t flags, const uint8_t rgb[3], int32_t level, const Vec& at) {
    fx_light_point(slot, static_cast<uint16_t>(flags), rgb, level, at, kLight);
}

// ---- the stream ----

void draw_blobs(const EffectWorkHeader* h, FxStreamPart* s) {
    GfxQuadTex q;
    sprite_quad(&q, s->tex[kBlobTex], kBlendAdd);
    const float aw = s->atlas_w, ah = s->atlas_h;
    for (int32_t i = 0; i < kFxBlobs; ++i) {
        const int32_t p = s->flow_phase[i];
        int32_t u = 0;
        // While a blob waits, its end points follow the actor and the target on every draw. Once
        // it is under way they stay fixed, so a moving target does not bend its path.
        if (p < 1) {
            s->flow_from[i] = h->actor_point;
            s->flow_to[i] = h->target_point0;
        } else {
            u = p < kFull ? p : kFull;
        }
        if (!visible(p)) continue;
        const float uf = static_cast<float>(u);
        const float o = s->spread * uf / kFullF + s->spread_base;
        // Doubling the phase makes the run a half turn: the sag is zero at both ends and the full
        // arc at u = 0x2000.
        const float sag = fx_sin16(int64_t{2} * u) * s->arc;
        const Vec& a = s->flow_from[i];
        const Vec& b = s->flow_to[i];
        // Dividing by kFlowReach rather than kFullF carries a blob beyond the target's place: at u
        // = 0x4000 the factor is 4/3, and the last third of that distance is covered while it
        // fades.
        Vec at = {a.x + (b.x - a.x) * uf / kFlowReach, a.y + (b.y - a.y) * uf / kFlowReach,
                  a.z + (b.z - a.z) * uf / kFlowReach};
        at.y -= sag;
        // Shifts the blob sideways and upwards by fixed amounts taken from its index, widening
        // with o along the run, so blobs sharing the same end points don't lie on one line.
        at = plus(at, {fx_sin16(int64_t{0x2387} * i) * o, fx_sin16(0x4000 + int64_t{0x6893} * i) * o, 0.0f});
        const float size = (std::fabs(fx_sin16(int64_t{0x3268} * i) * s->blob_size_base * 0.5f) + s->blob_growth) *
                               uf / kFullF + s->blob_size_base;
        const uint8_t top = s->blob_colour.a;
        // Starts at full strength, since (0x4000 - 0x3000) >> 12 is 1. With a top of 128, u =
        // 0x3800 gives 128 * 0x800 >> 12 = 64.
        const uint8_t alpha = u < 0x3000 ? top : static_cast<uint8_t>(top * (kFull - u) >> 12);
        const int32_t width = s->atlas_w > 0 ? s->atlas_w : 1;
        // Moves on one cell per tick, with each blob one cell ahead of the one before. With a 128
        // wide sheet and 32 wide cells, count 3 and i 2 give 160 % 128 = 32, so u runs from 0.25
        // to 0.5.
        const int32_t uf0 = s->frame_u + (s->count * s->frame_w + i * s->frame_w) % width;
        const float u0 = uf0 / aw, u1 = (uf0 + s->frame_w) / aw;
        const float v0 = s->frame_v / ah, v1 = (s->frame_v + s->frame_h) / ah;
        q.corners[0].s = u0, q.corners[0].t = v0;
        q.corners[1].s = u1, q.corners[1].t = v0;
        q.corners[2].s = u1, q.corners[2].t = v1;
        q.corners[3].s = u0, q.corners[3].t = v1;
        const int64_t turn = -0x2000 + int64_t{0xCF03} * i - int64_t{0x20F8F} * (i / 5);
        float depth = 0.0f;
        if (place_sprite(h, &q, at, size, turn, with_alpha(s->blob_colour, alpha), s->near_limit, &depth))
            queue(&q, fx_bucket(depth));
    }
}

void draw_motes(const EffectWorkHeader* h, FxStreamPart* s) {
    GfxQuadTex mq, gq;
    GfxQuadTex* mote = sprite_quad(&mq, s->tex[kMoteTex], kBlendAdd);
    GfxQuadTex* glow = sprite_quad(&gq, s->tex[kMoteGlowTex], kBlendAdd);
    for (int32_t k = 0; k < kFxStreamMotes; ++k) {
        const int32_t p = s->mote_phase[k];
        int32_t u = p;
        // A mote that is not running is kept on the actor, so it leaves from where the actor stood
        // when its run began. step_motes sets the same point again when a lap wraps.
        if (u < 1 || u > kFull) {
            u = u < 1 ? 0 : kFull;
            s->mote_spawn[k] = h->actor_point;
        }
        if (!visible(p)) continue;
        const int64_t a = 0x9863 + int64_t{0x2358} * k, b = 0x6356 + int64_t{0x5358} * k, r = int64_t{0x3268} * k;
        const float su = fx_sin16(u);
        Vec offset = {0.0f, su * kRise, 0.0f};
        float m = s->rise_size;
        if (s->mote_burst[k]) {
            const float reach = su * s->burst_reach;
            const float lean = fx_sin16(a - 0x4000);
            // The three factors form a direction of length 1, fixed by the mote's index, so a
            // burst mote flies straight out to exactly `reach`. Motes without the burst flag keep
            // the plain rise above.
            offset = {reach * fx_sin16(b - 0x4000) * lean, reach * fx_sin16(a), reach * fx_sin16(b) * lean};
            m = s->burst_reach;
        }
        const Vec at = plus(s->mote_spawn[k], offset);
        const float size = (std::fabs(fx_sin16(r) * m * 0.2f) + m) * static_cast<float>(u) / kFullF + s->mote_size_base;
        const FxRgba colour = s->mote_burst[k] ? s->burst_colour : s->mote_colour;
        uint8_t alpha = colour.a, glow_alpha = s->mote_glow_colour.a;
        // The second half of the run fades from full to nothing. An alpha of 128 at u = 0x3000
        // becomes 128 * 0x1000 >> 13 = 64.
        if (u >= 0x2000) {
            alpha = static_cast<uint8_t>(alpha * (kFull - u) >> 13);
            glow_alpha = static_cast<uint8_t>(glow_alpha * (kFull - u) >> 13);
        }
        const int64_t turn = -0x2000 + int64_t{0xA903} * k - int64_t{0x618F} * (k / 5);
        float depth = 0.0f;
        // With minus infinity as the limit the near test has no effect and its result is not used;
        // motes are queued at whatever finite depth they have, unlike the blobs.
        place_sprite(h, mote, at, size, turn, with_alpha(colour, alpha), -INFINITY, &depth);
        queue(mote, fx_bucket(depth));
        // Only odd motes get the second, larger glow sprite.
        if (k % 2 == 0) continue;
        place_sprite(h, glow, at, size * 1.2f, turn, with_alpha(s->mote_glow_colour, glow_alpha), -INFINITY, &depth);
        queue(glow, fx_bucket(depth, 2.0f));
    }
}

void stream_light(const EffectWorkHeader* h, FxStreamPart* s) {
    s->light_pos = h->actor_point;
    int32_t& level = s->light_level;
    if (s->phase <= 1) {
        // Capping before the addition stops the level at exactly 0x1000: 0x0F00 is first cut to
        // 0x0E00 and then becomes 0x1000. The next branch does the same with a ceiling of 0x4000,
        // and the last one falls back to zero without going below it.
        if (level <= 0x0FFF) level = (level < 0x0E00 ? level : 0x0E00) + 0x200;
    } else if (s->phase <= kEffectPhaseFadeMiddle) {
        if (level <= 0x3FFF) level = (level < 0x3E00 ? level : 0x3E00) + 0x200;
    } else if (level > 0) {
        level = level > 0x200 ? level - 0x200 : 0;
    }
    set_light(s->light_slot, s->light_flags, s->light_colour, level, s->light_pos);
}

// The motes' step; the count of those that have run out.
int32_t step_motes(const EffectWorkHeader* h, FxStreamPart* s) {
    int32_t done = 0;
    for (int32_t k = 0; k < kFxStreamMotes; ++k) {
        int32_t& p = s->mote_phase[k];
        // In the opening phases motes loop and keep the plain rise. The remainder beyond kFull is
        // carried into the next lap, so 16300 + 336 becomes 252 and the spacing between motes is
        // kept.
        if (s->phase <= 1) {
            p += s->mote_speed;
            if (p >= kFull) p -= kFull, s->mote_spawn[k] = h->actor_point;
        } else if (s->phase <= kEffectPhaseFadeFirst) {
            // A waiting mote starts straight away as a burst mote, but one already in flight
            // finishes its present run first and changes at the wrap, so none jumps from one path
            // to the other in mid-air.
            if (p < 0) s->mote_burst[k] = 1;
            p += s->mote_speed;
            if (p >= kFull) p -= kFull, s->mote_spawn[k] = h->actor_point, s->mote_burst[k] = 1;
        } else if (s->phase == kEffectPhaseFadeMiddle) {
            // From here no mote gets a new lap, though one still waiting is allowed its single
            // run.
            if (p < 0) s->mote_burst[k] = 1;
            p += s->mote_speed;
            if (p >= kFull) p = kFull, ++done;
        } else {
            // In the last fade waiting motes are ended without being shown. A parked mote steps
            // past kFull again on every tick and is clamped and counted again, so `done` is the
            // total at rest and not just this tick's arrivals.
            if (p < 0) s->mote_burst[k] = 1, p = kFull;
            p += s->mote_speed;
            if (p >= kFull) p = kFull, ++done;
        }
    }
    return done;
}

void step_blobs(EffectWorkHeader* h, FxStreamPart* s, int32_t motes_done) {
    bool hit = false;
    int32_t done = 0;
    for (int32_t i = 0; i < kFxBlobs; ++i) {
        int32_t& p = s->flow_phase[i];
        // Tested on the phase as drawn this tick, before the step. The first arrival also moves an
        // early part phase on to 4, ahead of the module's schedule.
        if (p >= 0x3000 && p <= kFull - 1) {
            hit = true;
            if (s->phase <= 2) s->phase = 4;
        }
        // Blobs that have not left yet are dropped in the last fade, while those in flight go on
        // to the end of their run.
        if (s->phase >= kEffectPhaseFadeLast && p < 0) {
            p = kFull;
            ++done;
            continue;
        }
        // Fixed for each blob, so speeds differ but stay constant. A flow_speed of 300 and a
        // wobble of 50 give steps between 250 and 350.
        const float wobble = fx_sin16(int64_t{0x3565} * i) * static_cast<float>(s->flow_wobble);
        p = fx_trunc(wobble + static_cast<float>(s->flow_speed) + static_cast<float>(p));
        if (p < kFull) continue;
        // Blobs still take new laps during the middle fade, when motes no longer do. For that
        // reason `done` stays at zero, and the stream cannot end, until the part phase is beyond
        // it.
        if (s->phase > kEffectPhaseFadeMiddle) {
            p = kFull;
            ++done;
        } else {
            p -= kFull;
            s->flow_from[i] = h->actor_point;
            s->flow_to[i] = h->target_point0;
        }
    }
    ++s->count;
    if (hit) h->hit = 1;
    // Must follow the line that raises the flag: the last blob can report a hit and run out in the
    // same tick, and the flag has to be left at 0 then.
    if (done == kFxBlobs && motes_done == kFxStreamMotes) {
        s->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

// ---- the impact ----

uint8_t puff_alpha(uint8_t top, int32_t p, int32_t u) {
    // Fades in over the first eighth of the run, holds until halfway, then fades out. With a top
    // of 128, a phase of 0x400 gives 128 * 0x400 >> 11 = 64.
    if (p < 0x800) return static_cast<uint8_t>(top * u >> 11);
    if (p < 0x2000) return top;
    return static_cast<uint8_t>(top * (kFull - u) >> 13);
}

void draw_puffs(const EffectWorkHeader* h, const FxImpactPart* m) {
    GfxQuadTex pq, gq;
    GfxQuadTex* puff = sprite_quad(&pq, m->tex[kPuffTex], kBlendAdd);
    GfxQuadTex* glow = sprite_quad(&gq, m->tex[kPuffTex], kBlendGlow);
    const int64_t s = int64_t{m->count} * m->puff_spin;
    for (int32_t k = 0; k < kFxPuffs; ++k) {
        const int32_t p = m->puff_phase[k];
        if (!visible(p)) continue;
        const int32_t u = clamp_ramp(p);
        // The lap count feeds the angles, so a puff that wraps comes back in another direction and
        // with its sprites arranged differently.
        const int64_t laps = m->puff_laps[k];
        const int64_t a = (7 + k) * int64_t{0x4353} + laps * 0x6862, b = (7 + k) * int64_t{0x3932} + laps * 0x4225;
        const float su = fx_sin16(u);
        // The hub moves out from hub_base and slows as the sine levels off. The cluster of sprites
        // round it opens in the same way, by cluster_ratio of that reach.
        const float hr = std::fabs(su * m->hub_reach) + m->hub_base;
        const Vec hub = plus(m->centre, {fx_sin16(b) * fx_cos16(a) * hr, fx_sin16(a) * hr, fx_cos16(b) * fx_cos16(a) * hr});
        const float c = std::fabs(su * m->cluster_ratio * m->hub_reach) + m->hub_base;
        const uint8_t alpha = puff_alpha(m->puff_colour.a, p, u);
        const uint8_t glow_alpha = puff_alpha(m->puff_glow_colour.a, p, u);
        const int32_t glow_top = m->puff_glow_colour.a == 0 ? 1 : m->puff_glow_colour.a;
        for (int32_t n = 0; n < kPuffSprites; ++n) {
            // Numbers the sprites of all puffs in one series. The 10 is kPuffSprites, so changing
            // that count without this factor would leave gaps or repeats.
            const int64_t j = 7 + 10 * k + n;
            const int64_t e = s + j * (0x2B045 + int64_t{0x6253} * k) + laps * 0x3583;
            const int64_t g = s + j * (0x2005E + int64_t{0x4932} * k) + laps * 0x6837;
            const Vec at = plus(hub, {fx_sin16(g) * fx_cos16(e) * c, fx_sin16(e) * c, fx_cos16(g) * fx_cos16(e) * c});
            const float size = std::fabs(fx_sin16(e) * 0.3f * m->puff_size_range) +
                               static_cast<float>(u) * m->puff_size_range / kFullF + m->puff_size_base;
            const int64_t turn = int64_t{m->count} * m->puff_turn + 0x54232 + int64_t{0xBBBE} * k + int64_t{0x6856} * n +
                                 m->puff_corner_turn;
            float depth = 0.0f;
            if (place_sprite(h, puff, at, size, turn, with_alpha(m->puff_colour, alpha), kImpactNear, &depth))
                queue(puff, fx_bucket(depth));
            // Sprites 0, 3, 6 and 9 get a glow. Its colour is scaled down along with its alpha:
            // red 200 with a top of 128 and a present alpha of 64 becomes 100.
            if (n % 3 != 0 || glow_alpha == 0) continue;
            const FxRgba gc = {static_cast<uint8_t>(m->puff_glow_colour.r * glow_alpha / glow_top),
                               static_cast<uint8_t>(m->puff_glow_colour.g * glow_alpha / glow_top),
                               static_cast<uint8_t>(m->puff_glow_colour.b * glow_alpha / glow_top), glow_alpha};
            if (place_sprite(h, glow, at, size * 1.5f, turn, gc, kImpactNear, &depth)) queue(glow, fx_bucket(depth));
        }
    }
}

void draw_rings(EffectWorkHeader* h, const FxImpactPart* m) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(m->tex[kRingTex]), kBlendAdd);
    // 0xAAA is half of one 0x1555 segment, so the corners of the ring switch between two positions
    // on alternate ticks.
    const int32_t turn = (m->count & 1) ? 0xAAA : 0;
    for (int32_t i = 0; i < kFxShockRings; ++i) {
        const int32_t p = m->ring_phase[i];
        if (!visible(p)) continue;
        const int32_t u = clamp_ramp(p);
        const float r = static_cast<float>(u) * m->ring_radius / kFullF;
        const float w = m->ring_width * static_cast<float>(u) / kFullF;
        const float radii[3] = {r - w, r, r + w};
        Vec circles[3][kRingPoints];
        for (int c = 0; c < 3; ++c)
            for (int32_t n = 0; n < kRingPoints; ++n) {
                const int64_t a = int64_t{turn} + kRingAngles[n];
                circles[c][n] = {radii[c] * fx_sin16(a), 0.0f, radii[c] * fx_cos16(a)};
            }
        const uint8_t alpha = p < 0x3000 ? m->ring_alpha : static_cast<uint8_t>(m->ring_alpha * (kFull - u) >> 12);
        // Each ring is built flat round the origin, and the header's root places and tilts it.
        // This overwrites the root fields, which keep the last drawn ring's values; fx_transform
        // has to run after they are set and before root_modelview is used below.
        h->root_position = m->centre;
        h->root_rotation[0] = 0x5620 * i;
        h->root_rotation[1] = 0x4B20 * i;
        h->root_rotation[2] = 0;
        h->root_scale = {1.0f, 1.0f, 1.0f};
        h->root_flags = 0;
        fx_transform(h);
        const FxRgba edge = rgba(m->ring_colour_edge, 0), mid = rgba(m->ring_colour_mid, alpha);
        for (int band = 0; band < 2; ++band) {
            const Vec* near = circles[band];
            const Vec* far = circles[band + 1];
            // The inner band goes from clear to the ring's alpha and the outer band back to clear,
            // so both rims are soft. Each band takes one half of the texture's height.
            const FxRgba inner = band == 0 ? edge : mid, outer = band == 0 ? mid : edge;
            const float v0 = band == 0 ? 0.0f : 0.5f, v1 = v0 + 0.5f;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int32_t n = 0; n < kRingPoints - 1; ++n) {
                const Vec corners[4] = {near[n], near[n + 1], far[n + 1], far[n]};
                for (int c = 0; c < 4; ++c) {
                    q.v[c].colour = c < 2 ? inner : outer;
                    q.v[c].u = us[c], q.v[c].v = vs[c];
                }
                float depth = 0.0f;
                prim_view_transform(corners, h->root_modelview, &q, &depth);
                if (depth > kImpactNear) queue(&q, fx_bucket(depth, 1.0f));
            }
        }
    }
}

void draw_streaks(const EffectWorkHeader* h, const FxImpactPart* m) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(m->tex[kStreakTex]), kBlendAdd);
    for (int32_t n = 0; n < kFxStreaks; ++n) {
        const int32_t p = m->streak_phase[n];
        if (!visible(p)) continue;
        const int32_t u = clamp_ramp(p);
        const int64_t j = 7 + n;
        const int64_t a = 0x21F9F + int64_t{0x4DA9} * n - int64_t{0x6A02} * (j / 3);
        const int64_t b = 0x32ED1 + int64_t{0x7467} * n - int64_t{0x5B09} * (j / 5);
        const Vec d = {fx_sin16(b) * fx_cos16(a), fx_sin16(a), fx_cos16(b) * fx_cos16(a)};
        const float front_reach = fx_sin16(u) * m->streak_reach;
        // The back end follows the same path 0xA00 behind and waits at the centre until then. The
        // streak is about 0.24 of the reach long at u = 0xA00 and about 0.03 at the end, since
        // both ends slow down.
        const float back_reach = fx_sin16(u > 0xA00 ? u - 0xA00 : 0) * m->streak_reach;
        const Vec front = plus(m->centre, {d.x * front_reach, d.y * front_reach, d.z * front_reach});
        const Vec back = plus(m->centre, {d.x * back_reach, d.y * back_reach, d.z * back_reach});
        const uint8_t alpha = p < 0x2000 ? m->streak_alpha : static_cast<uint8_t>((kFull - u) * m->streak_alpha >> 14);
        Vec fc, bc;
        float depth[2];
        point_view_transform(&front, h->view, &fc, &depth[0]);
        point_view_transform(&back, h->view, &bc, &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, fc, bc, depth, m->streak_width, m->streak_width);
        for (int c = 0; c < 4; ++c) {
            q.v[c].colour = c < 2 ? rgba(m->streak_colour_out, 0) : rgba(m->streak_colour_in, alpha);
            q.v[c].x = corners[c].x, q.v[c].y = corners[c].y, q.v[c].z = corners[c].z;
        }
        // The front end's depth alone decides whether the streak is queued and in which bucket.
        if (depth[0] > kImpactNear) queue(&q, fx_bucket(depth[0], 1.0f));
    }
}

// Steps one group of elements; the count that finished this tick.
int32_t step_group(int32_t* phases, int32_t* laps, int32_t count, int32_t step, bool finishing) {
    int32_t done = 0;
    for (int32_t k = 0; k < count; ++k) {
        phases[k] += step;
        // Landing on kFull exactly is not yet a finish; the next step takes the element past it.
        // When finishing, elements still waiting are not dropped but run once to the end.
        if (phases[k] <= kFull) continue;
        if (finishing) {
            phases[k] = kFull;
            // Given a positive step, a parked element passes kFull again on each later tick and is
            // counted each time. fx_impact_tick needs this, as it compares a single tick's sum
            // with the number of all elements.
            ++done;
        } else {
            phases[k] -= kFull;
            if (laps != nullptr) ++laps[k];
        }
    }
    return done;
}

}  // namespace

int fx_stream_start(FxStreamPart* s, const FxStreamLook& look, const FxStreamValues& v) {
    const int all = fx_textures_take(s->tex, kStreamTextures, 3);
    s->count = 0;
    s->phase = 0;
    s->arc = look.arc;
    s->near_limit = 20.0f;
    // Blob 0 is ready at once and each later one waits another 128 units. With every phase at zero
    // or below, the first draw fills in the end points, which are not set here.
    for (int32_t i = 0; i < kFxBlobs; ++i) s->flow_phase[i] = -128 * i;
    s->flow_speed = look.flow_speed;
    s->flow_wobble = v.flow_wobble;
    s->spread = v.spread, s->spread_base = v.spread_base;
    s->blob_growth = 16.0f, s->blob_size_base = v.blob_size_base;
    s->atlas_w = 128, s->atlas_h = 64, s->frame_u = 0, s->frame_v = 0, s->frame_w = 32, s->frame_h = 64;
    s->blob_colour = v.blob_colour;
    // Waits are about 341 units apart against a speed of 336, so roughly one mote sets off per
    // tick.
    for (int32_t k = 0; k < kFxStreamMotes; ++k) s->mote_phase[k] = -(1024 * k / 3), s->mote_burst[k] = 0;
    s->mote_speed = 336;
    s->rise_size = look.rise_size, s->burst_reach = look.burst_reach, s->mote_size_base = look.mote_size_base;
    s->mote_colour = s->burst_colour = v.mote_colour;
    s->mote_glow_colour = {176, 48, 0, 128};
    s->light_level = 0;
    s->light_slot = kFxLightSlot, s->light_flags = 4;
    s->light_colour[0] = 255, s->light_colour[1] = 32, s->light_colour[2] = 0;
    return all;
}

int fx_impact_start(FxImpactPart* m, const FxStreamLook& look, const FxImpactValues& v) {
    const int all = fx_textures_take(m->tex, v.textures, 3);
    m->count = 0;
    m->phase = 0;
    // Spreads the puffs evenly over one full lap, so once all are running some are at each stage.
    // The rings below are spaced in the same way.
    for (int32_t k = 0; k < kFxPuffs; ++k) m->puff_phase[k] = -(kFull * k / kFxPuffs), m->puff_laps[k] = 0;
    m->puff_speed = v.puff_speed, m->puff_spin = 80, m->puff_turn = 128, m->puff_corner_turn = v.puff_corner_turn;
    m->puff_colour = v.puff_colour;
    m->puff_glow_colour = look.puff_glow_colour;
    m->hub_reach = v.hub_reach, m->hub_base = v.hub_base, m->cluster_ratio = 0.8f;
    m->puff_size_range = v.puff_size_range, m->puff_size_base = v.puff_size_base;
    for (int32_t i = 0; i < kFxShockRings; ++i) m->ring_phase[i] = -(kFull * i / kFxShockRings);
    m->ring_speed = v.ring_speed;
    m->ring_radius = v.ring_radius, m->ring_width = v.ring_width;
    std::memcpy(m->ring_colour_mid, v.ring_colour, 3);
    std::memcpy(m->ring_colour_edge, v.ring_colour, 3);
    m->ring_alpha = 64;
    for (int32_t n = 0; n < kFxStreaks; ++n) m->streak_phase[n] = -(512 * n / 3);
    m->streak_speed = v.streak_speed;
    m->streak_reach = v.streak_reach, m->streak_width = v.streak_width;
    std::memcpy(m->streak_colour_in, v.streak_colour_in, 3);
    std::memcpy(m->streak_colour_out, v.streak_colour_out, 3);
    m->streak_alpha = 255;
    m->light_level = 0;
    m->light_slot = kFxSecondLightSlot, m->light_flags = 4;
    m->light_colour[0] = 255, m->light_colour[1] = 32, m->light_colour[2] = 0;
    return all;
}

void fx_stream_tick(EffectWorkHeader* h, FxStreamPart* s) {
    // A negative dip stands for "the actor's height", taken once the stream runs.
    if (s->phase <= 2 && s->arc < 0.0f) {
        // This happens on the first stream tick that finds the part phase at 2 or below, phase 0
        // included. It repeats on later ticks only while the height taken is itself negative.
        s->arc = h->actor_point.y;
        if (s->phase == 2) s->phase = 3;
    }
    draw_blobs(h, s);
    draw_motes(h, s);
    stream_light(h, s);
    const int32_t motes_done = step_motes(h, s);
    // Until phase 2 the blobs are not stepped, so they stay hidden at their starting waits and no
    // hit can arise; only the motes and the light run.
    if (s->phase < 2) {
        ++s->count;
        return;
    }
    step_blobs(h, s, motes_done);
}

void fx_impact_tick(EffectWorkHeader* h, FxImpactPart* m) {
    // Taken afresh on each tick, before the drawing that reads it, so the whole impact moves with
    // the target.
    m->centre = h->target_point0;
    draw_puffs(h, m);
    draw_rings(h, m);
    draw_streaks(h, m);
    m->light_pos = m->centre;
    int32_t& level = m->light_level;
    if (m->phase < kEffectPhaseFadeLast) {
        // Rises in steps of 0x800, reaching full in 8 ticks from zero, and falls in steps of
        // 0x200, which takes 32.
        if (level < kFull) level = (level < 0x3800 ? level : 0x3800) + 0x800;
    } else if (level > 0) {
        level = level > 0x200 ? level - 0x200 : 0;
    }
    set_light(m->light_slot, m->light_flags, m->light_colour, level, m->light_pos);
    const bool finishing = m->phase >= kEffectPhaseFadeLast;
    int32_t done = step_group(m->puff_phase, m->puff_laps, kFxPuffs, m->puff_speed, finishing);
    done += step_group(m->ring_phase, nullptr, kFxShockRings, m->ring_speed, finishing);
    done += step_group(m->streak_phase, nullptr, kFxStreaks, m->streak_speed, finishing);
    if (done == kFxPuffs + kFxShockRings + kFxStreaks) m->phase = kEffectPhaseEnded;
    ++m->count;
}

namespace {

// The module main casts its raw work pointer to this, so the block it is given must hold the whole
// record, header first.
struct StreamWork {
    EffectWorkHeader header;
    FxStreamPart stream;
    FxImpactPart impact;
};
static_assert(sizeof(StreamWork) <= 0x8000);

void stream_schedule(StreamWork* w, const FxStreamModule& m, int32_t t) {
    int32_t& stream = w->stream.phase;
    // Each condition stays true from its frame on, so these calls repeat on every tick in rising
    // order. That works only as long as fx_phase_floor never lowers a phase, or an ended part
    // would start again.
    if (t >= m.floors[0]) fx_phase_floor(&stream, 1);
    if (t >= m.floors[1]) fx_phase_floor(&stream, 2);
    if (t >= m.floors[2]) fx_phase_floor(&stream, kEffectPhaseFadeMiddle);
    if (t >= m.floors[3]) fx_phase_floor(&stream, kEffectPhaseFadeLast);
    if (t >= m.floors[4]) fx_phase_floor(&w->impact.phase, kEffectPhaseFadeLast);
}

}  // namespace

int32_t fx_stream_module_main(void* work, int32_t command, const FxStreamModule& m) {
    auto* w = static_cast<StreamWork*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // Only the two parts are cleared; the header keeps what it already holds.
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->impact, 0, sizeof w->impact);
        // A missing texture stops the module only if it asks for that, and then before
        // fx_frame_start; otherwise it goes on with the textures it has.
        if (!fx_stream_start(&w->stream, m.look, m.stream) && m.refuses_missing_texture) return kFxFinished;
        if (!fx_impact_start(&w->impact, m.look, m.impact) && m.refuses_missing_texture) return kFxFinished;
        fx_frame_start(h);
        fx_frame_bind(&m.joint, 1);
        return kFxGoOn;
    }
    // Read before fx_frame_tick_begin, so the start tests and the schedule in this tick all use
    // one frame number.
    const int32_t t = h->frame;
    fx_frame_tick_begin(h, m.actor_raise);
    if (t >= m.stream_from && w->stream.phase <= kEffectPhaseFadeLast) fx_stream_tick(h, &w->stream);
    if (t >= m.impact_from && w->impact.phase <= kEffectPhaseFadeLast) fx_impact_tick(h, &w->impact);
    // A negative level means the module leaves the overlay alone.
    if (m.overlay_level >= 0) fx_host().set_overlay_level(m.overlay_level);
    // Comes after both ticks, so a phase set here first shows in the next call, while the end test
    // below still sees this tick's result.
    stream_schedule(w, m, t);
    if (w->stream.phase == kEffectPhaseEnded && w->impact.phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    }
    return fx_frame_tick_end(h, m.ending);
}
