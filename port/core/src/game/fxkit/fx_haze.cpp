/*
 * Each tick turns the part's stored lives into positions, sizes and alphas in a stack Scratch,
 * queues the quads from it, and only then moves the lives on, so updaters and drawers work from
 * the same life. Motes take this path in every phase; rays, vortex and rings join at
 * kFxHazeBursting. The phase steers it all but is not advanced here, so the part's owner has to
 * raise it. Building the rings overwrites the header's root rotation, position and scale.
 */
#include "port/core/src/game/fxkit/fx_haze.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

// A life runs from 0 to 0x4000, which is also a quarter turn for sn, whose full turn is 65536. So
// sn(life) eases from 0 to 1 over a flight, and adding 0x4000 to an angle gives its cosine.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendSubtract = 2;
constexpr int32_t kTextures[3] = {37, 18, 40};
constexpr int32_t kGlowSwitchPhase = 500;  // from this phase odd motes glow subtractively with the mote texture
constexpr FxRgba kGlowColour = {255, 64, 32, 0};
constexpr float kGlowReach = 1.5f;
constexpr float kRayBreath = 1.2f;
constexpr float kRingInner = 64.0f, kRingOuter = 84.0f, kRingInnerSrc = 83.2f, kRingOuterSrc = 58.8f;
constexpr int32_t kRayFadeFall = 0x500;

// One tick's results, uninitialised at first. The burst members are filled only while bursting and
// mote_glow_pos only for odd motes, so a drawer must keep to its updater's conditions.
struct Scratch {
    Vec ray_centre;
    Vec ray_tip[kFxHazeRays];
    uint8_t ray_alpha_now;
    float ray_width_near, ray_width_far;
    Vec vortex_centre;
    Vec mote_pos[kFxHazeMotes];
    float mote_sizes[kFxHazeMotes];
    uint8_t mote_alpha[kFxHazeMotes];
    Vec mote_glow_pos[kFxHazeMotes];
    uint8_t ring_alphas[kFxHazeRings][2];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
float sn(int64_t a) { return fx_sin16(a); }

// Points lie 15 degrees apart in the y = 0 plane: point 6 has a = 16384 and is {r, 0, 0}. Point 24
// repeats point 0, so loops over j and j + 1 close the ring without wrapping the index.
void outline(Vec* points, float r) {
    for (int32_t p = 0; p < kFxHazeRingPoints; ++p) {
        const int64_t a = int64_t{p} * 65536 / 24;
        points[p] = {r * sn(a), 0.0f, r * sn(a + 0x4000)};
    }
}

void motes_update(const EffectWorkHeader* h, FxHazePart* p, Scratch* s) {
    const bool gathering = p->phase <= 1;
    for (int32_t k = 0; k < kFxHazeMotes; ++k) {
        const int64_t a = 0x5423 + int64_t{0x5853} * k, b = 0x5863 + int64_t{0x2358} * k;
        const int64_t c = int64_t{p->tick} * p->mote_turn + 0x88B9 + int64_t{0x5358} * k;
        const int32_t life = p->mote_life[k];
        int32_t t = clamp_full(life);
        // A waiting mote moves with the actor. Once its life is positive, and outside gathering,
        // its base stays where the flight began.
        if (life <= 0) {
            p->mote_base[k] = h->actor_point;
            t = 0;
        }
        int32_t shrink = t;
        // Gathering plays the flight backwards: with the first look r falls from 1 + 16 = 17 at
        // life 0 to 1 at the end. The base is taken anew each tick, so the motes close in even on
        // a moving actor.
        if (gathering) {
            shrink = kFull - t;
            p->mote_base[k] = h->actor_point;
        }
        const float r = p->mote_radius[0] + p->mote_radius[1] * sn(shrink);
        const float hr = r * sn(b);
        const float y = gathering ? r * sn(b + 0x4000) : 10.0f * sn(t);
        const Vec& base = p->mote_base[k];
        s->mote_pos[k] = {base.x + hr * sn(c - 0x6563), base.y + y, base.z + hr * sn(c - 0x2563)};
        s->mote_sizes[k] = p->mote_size[0] + (p->mote_size[1] + p->mote_size[2] * sn(a)) * sn(shrink);
        if (odd(k)) {
            s->mote_glow_pos[k] = {base.x + kGlowReach * hr * sn(c), base.y + kGlowReach * y,
                                   base.z + kGlowReach * hr * sn(c + 0x4000)};
        }
        // Alpha falls in a line to 0 over the upper half of shrink: full = 16 at shrink 0x3000
        // gives 16 * 0x1000 / 0x2000 = 8. Gathering motes, whose shrink runs backwards, therefore
        // fade in while rising ones fade out.
        const uint8_t full = p->mote_rgba.a;
        s->mote_alpha[k] = shrink < 0x2000 ? full : static_cast<uint8_t>(full * (kFull - shrink) / 0x2000);
    }
}

void rays_update(const FxHazePart* p, Scratch* s) {
    const int64_t spin = int64_t{p->tick} * p->ray_spin;
    // ray_open scales the reach: at 2048 of 16384 a reach of 80 gives 10 on an odd tick and 12 on
    // an even one. rays_draw widens on odd ticks, so the two pulses alternate.
    float reach = p->ray_reach;
    if (!odd(p->tick)) reach *= kRayBreath;
    const float r = static_cast<float>(p->ray_open) * reach / kFullF;
    s->ray_centre = p->target;
    for (int32_t i = 0; i < kFxHazeRays; ++i) {
        const int64_t e = spin + int64_t{0x7682} * i, z = spin + int64_t{0x3585} * i;
        s->ray_tip[i] = {p->target.x + r * (sn(e + 0x4000) * sn(z)), p->target.y + r * sn(e),
                         p->target.z + r * (sn(e + 0x4000) * sn(z + 0x4000))};
    }
    s->ray_alpha_now = p->ray_alpha;
    s->ray_width_near = static_cast<float>(p->ray_fade) * p->ray_width[0] / kFullF;
    s->ray_width_far = static_cast<float>(p->ray_fade) * p->ray_width[1] / kFullF;
}

void vortex_update(FxHazePart* p, Scratch* s) {
    const int32_t c = p->vortex_alpha, v = p->vortex_alpha_level;
    // Entry 0 belongs to the centre and entry r + 1 to the outer edge of ring r. Alpha is full up
    // to entry 8, then falls by eighths to 0 at entry 16, which hides the rim. With c = 128 and v
    // = 0x2000, entry 12 is 64 * 0x2000 / 0x4000 = 32.
    for (int32_t q = 0; q < 17; ++q) {
        const int32_t base = q < 8 ? c : c - c * (q - 8) / 8;
        p->vortex_alpha_profile[q] = static_cast<uint8_t>(base * v / 0x4000);
    }
    const float open = static_cast<float>(p->vortex_open);
    const float plain = p->vortex_scale_plain * open / kFullF, warp = p->vortex_scale_warp * open / kFullF;
    for (int32_t q = 0; q < kFxHazeVortexRings; ++q) {
        // Each ring swings its warp points by its own sine, up to a quarter turn either way, while
        // the plain points stay put. The quads are drawn at the plain points and sampled at the
        // warp points, and that difference twists the picture.
        const float swirl = sn(int64_t{p->tick} * p->vortex_spin + int64_t{0x2453} * q);
        const float fp = plain * static_cast<float>(q + 1) / 16.0f, fw = warp * static_cast<float>(q + 1) / 16.0f;
        for (int32_t m = 0; m < kFxHazeVortexPoints; ++m) {
            const int32_t g = 0x800 * m;
            p->vortex_plain_x[q][m] = fp * sn(g + 0x4000);
            p->vortex_plain_y[q][m] = fp * sn(g);
            const int64_t gw = fx_trunc(16384.0f * swirl + static_cast<float>(g));
            p->vortex_warp_x[q][m] = fw * sn(gw + 0x4000);
            p->vortex_warp_y[q][m] = fw * sn(gw);
        }
    }
    s->vortex_centre = p->target;
}

void rings_update(EffectWorkHeader* h, FxHazePart* p, Scratch* s) {
    for (int32_t i = 0; i < kFxHazeRings; ++i) {
        const int32_t life = p->ring_life[i];
        int32_t t = clamp_full(life);
        if (life <= 0) {
            p->ring_centre[i] = h->target_point0;
            t = 0;
        }
        h->root_rotation[0] = fx_angle(0x5863 + int64_t{0x2358} * i);
        h->root_rotation[1] = fx_angle(0x2356 + int64_t{0x5358} * i);
        h->root_rotation[2] = 0;
        h->root_position = p->ring_centre[i];
        const float sc = static_cast<float>(t) / kFullF;
        h->root_scale = {sc, sc, sc};
        fx_transform(h);
        // The same root fields serve every ring, so each matrix is saved before the next ring
        // replaces it.
        std::memcpy(p->ring_mtx[i], h->root_modelview, sizeof(Mtx));
        for (int e = 0; e < 2; ++e) {
            const uint32_t a = p->ring_alpha[e];
            uint32_t alpha = a;
            // Alpha rises over the first quarter and falls over the last: 255 becomes 255 * 0x800
            // >> 12 = 127 at both t = 0x800 and t = 0x3800.
            if (t < 0x1000) {
                alpha = (a * static_cast<uint32_t>(t)) >> 12;
            } else if (t >= 0x3000) {
                alpha = (a * static_cast<uint32_t>(kFull - t)) >> 12;
            }
            s->ring_alphas[i][e] = static_cast<uint8_t>(alpha);
        }
    }
}

void motes_draw(const EffectWorkHeader* h, const FxHazePart* p, const Scratch& s) {
    GfxQuadTex core, glow;
    const bool late = p->phase >= kGlowSwitchPhase;
    fx_quad_tex_prepare(&core, kFxCameraSpace, fx_texture(p->tex[2]), kBlendAdd);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, fx_texture(late ? p->tex[2] : p->tex[1]), late ? kBlendSubtract : kBlendAdd);
    const int64_t base = fx_angle(int64_t{p->tick} * p->mote_spin);
    for (int32_t k = 0; k < kFxHazeMotes; ++k) {
        // k / 3 is an integer division, so the angle grows by 0x20A0 a mote and drops back 0x18F0
        // at every third: mote 3 gets base - 0x2000 + 0x61E0 - 0x18F0 = base + 0x28F0.
        const int64_t turn = base - 0x2000 + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3);
        const int32_t life = p->mote_life[k];
        if (life < 1 || life > kFull - 1) continue;
        const float size = s.mote_sizes[k];
        const FxRgba colour = {p->mote_rgba.r, p->mote_rgba.g, p->mote_rgba.b, s.mote_alpha[k]};
        std::memcpy(&core.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.mote_pos[k], h->view, &c, &depth);
        fx_sprite_corners(&core, c, size, turn);
        fx_host().prim_add(&core, fx_bucket(depth, size));
        if (!odd(k)) continue;
        const FxRgba glow_colour = {kGlowColour.r, kGlowColour.g, kGlowColour.b, s.mote_alpha[k]};
        std::memcpy(&glow.colour, &glow_colour, sizeof glow_colour);
        point_view_transform(&s.mote_glow_pos[k], h->view, &c, &depth);
        fx_sprite_corners(&glow, c, kGlowReach * size, turn);
        fx_host().prim_add(&glow, fx_bucket(depth, size));
    }
}

void rays_draw(const EffectWorkHeader* h, const FxHazePart* p, const Scratch& s) {
    // The tick draws before it advances, so ray_open is still 0 on the first burst tick and every
    // ray would have no length.
    if (p->ray_open <= 0) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[0]), kBlendAdd);
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (int n = 0; n < 4; ++n) {
        q.v[n].u = u[n], q.v[n].v = 0.5f;
        q.v[n].colour = {p->ray_rgb[0], p->ray_rgb[1], p->ray_rgb[2], n < 2 ? s.ray_alpha_now : uint8_t{0}};
    }
    float near = s.ray_width_near, far = s.ray_width_far;
    if (odd(p->tick)) near *= kRayBreath, far *= kRayBreath;
    Vec c;
    float centre_depth = 0.0f;
    point_view_transform(&s.ray_centre, h->view, &c, &centre_depth);
    for (int32_t i = 0; i < kFxHazeRays; ++i) {
        Vec tip;
        float depth[2] = {centre_depth, 0.0f};
        point_view_transform(&s.ray_tip[i], h->view, &tip, &depth[1]);
        Vec band[4];
        fx_beam_quad(band, c, tip, depth, near, far);
        for (int n = 0; n < 4; ++n) q.v[n].x = band[n].x, q.v[n].y = band[n].y, q.v[n].z = band[n].z;
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

void set_alphas(FxQuadTexColours* q, FxRgba rgb, uint8_t near, uint8_t far) {
    for (int n = 0; n < 4; ++n) q->v[n].colour = {rgb.r, rgb.g, rgb.b, n < 2 ? near : far};
}

void set_positions(FxQuadTexColours* q, const Vec pts[4]) {
    for (int n = 0; n < 4; ++n) q->v[n].x = pts[n].x, q->v[n].y = pts[n].y, q->v[n].z = pts[n].z;
}

// Only the centre goes through the view transform; ring points are added to its x and y at the
// same z. The disc is thus flat in camera space and faces the camera from any side.
void vortex_draw(const EffectWorkHeader* h, const FxHazePart* p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&q, kBlendAlpha);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&s.vortex_centre, h->view, &c, &depth);
    const int32_t level = p->vortex_rgb_level;
    const FxRgba rgb = {static_cast<uint8_t>(p->vortex_rgb[0] * level / 0x4000),
                        static_cast<uint8_t>(p->vortex_rgb[1] * level / 0x4000),
                        static_cast<uint8_t>(p->vortex_rgb[2] * level / 0x4000), 0};
    const int32_t bucket = fx_bucket(p->depth_near);
    const auto plain = [&](int32_t r, int32_t m) { return Vec{c.x + p->vortex_plain_x[r][m], c.y + p->vortex_plain_y[r][m], c.z}; };
    const auto warp = [&](int32_t r, int32_t m) { return Vec{c.x + p->vortex_warp_x[r][m], c.y + p->vortex_warp_y[r][m], c.z}; };
    const uint8_t* profile = p->vortex_alpha_profile;
    // The centre fan: the centre and three points of the innermost ring.
    for (int n = 0; n < 4; ++n) q.v[n].colour = {rgb.r, rgb.g, rgb.b, n == 0 ? profile[0] : profile[1]};
    // Each quad spans two of the ring's 32 segments, so 16 quads close the fan; the last ends on
    // point 32, which repeats point 0.
    for (int32_t n = 0; n < 16; ++n) {
        const Vec src[4] = {c, warp(0, 2 * n), warp(0, 2 * n + 1), warp(0, 2 * n + 2)};
        const Vec pos[4] = {c, plain(0, 2 * n), plain(0, 2 * n + 1), plain(0, 2 * n + 2)};
        fx_quad_screen_uv(&q, src);
        set_positions(&q, pos);
        fx_host().prim_add(&q, bucket);
    }
    for (int32_t r = 1; r < kFxHazeVortexRings; ++r) {
        // Neighbouring bands share a profile entry at their common edge, so alpha has no step
        // there. The outermost, r = 15, ends on profile[16], which is 0.
        set_alphas(&q, rgb, profile[r], profile[r + 1]);
        for (int32_t m = 0; m + 1 < kFxHazeVortexPoints; ++m) {
            const Vec src[4] = {warp(r - 1, m), warp(r - 1, m + 1), warp(r, m + 1), warp(r, m)};
            const Vec pos[4] = {plain(r - 1, m), plain(r - 1, m + 1), plain(r, m + 1), plain(r, m)};
            fx_quad_screen_uv(&q, src);
            set_positions(&q, pos);
            fx_host().prim_add(&q, bucket);
        }
    }
}

void rings_draw(const FxHazePart* p, const Scratch& s) {
    FxQuadTexColours q;
    const int32_t blend = p->ring_blend != 0 ? kBlendAdd : kBlendAlpha;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(&q, blend);
    const int32_t bucket = fx_bucket(p->depth_near);
    for (int32_t i = 0; i < kFxHazeRings; ++i) {
        const int32_t life = p->ring_life[i];
        if (life < 1 || life > kFull - 1) continue;
        for (int n = 0; n < 4; ++n) {
            const int e = n < 2 ? 0 : 1;
            q.v[n].colour = {p->ring_r[e], p->ring_g[e], p->ring_b[e], s.ring_alphas[i][e]};
        }
        for (int32_t j = 0; j + 1 < kFxHazeRingPoints; ++j) {
            // The source outlines are crossed: the drawn inner edge at 64 samples the picture at
            // 83.2, and the outer edge at 84 samples it at 58.8.
            const Vec src[4] = {p->ring_inner_src[j], p->ring_inner_src[j + 1], p->ring_outer_src[j + 1],
                                p->ring_outer_src[j]};
            float depth = 0.0f;
            // prim_view_transform writes its result into q, which here only serves to carry the
            // source points to the texture coordinates. The transform of the drawn shape must come
            // last, or the source outline would be queued.
            prim_view_transform(src, p->ring_mtx[i], &q, &depth);
            Vec seen[4];
            for (int n = 0; n < 4; ++n) seen[n] = {q.v[n].x, q.v[n].y, q.v[n].z};
            fx_quad_screen_uv(&q, seen);
            const Vec shape[4] = {p->ring_inner[j], p->ring_inner[j + 1], p->ring_outer[j + 1], p->ring_outer[j]};
            prim_view_transform(shape, p->ring_mtx[i], &q, &depth);
            fx_host().prim_add(&q, bucket);
        }
    }
}

// The negative lives spread the starts over one whole flight: mote 99 begins at -16220 and with a
// step of 1024 turns positive after 16 ticks. mote_base needs no value here, since motes_update
// sets it while a life is 0 or less.
void mote_values(FxHazePart* p, int32_t step, float r1, const float size[3]) {
    for (int32_t k = 0; k < kFxHazeMotes; ++k) p->mote_life[k] = -(kFull * k / kFxHazeMotes);
    p->mote_step = step, p->mote_turn = 0, p->mote_spin = 96;
    p->mote_radius[0] = 1.0f, p->mote_radius[1] = r1;
    for (int i = 0; i < 3; ++i) p->mote_size[i] = size[i];
    p->mote_rgba = {128, 96, 80, 16};
}

}  // namespace

void fx_haze_part_init(FxHazePart* p) {
    std::memset(p, 0, sizeof(*p));
    fx_textures_take(p->tex, kTextures, 3);
    p->vortex_alpha_level = 0x4000, p->vortex_alpha_drop = 1024, p->vortex_rgb_level = 0x4000;
    p->vortex_spin = 1536;
    p->vortex_scale_plain = 20.0f, p->vortex_scale_warp = 20.0f;
    p->vortex_open_max = 0x4000, p->vortex_open_step = 2048;
    p->vortex_rgb[0] = 255, p->vortex_rgb[1] = 128, p->vortex_rgb[2] = 128;
    p->vortex_alpha = 128;
    const uint8_t profile[17] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 112, 96, 80, 64, 48, 32, 16, 0};
    std::memcpy(p->vortex_alpha_profile, profile, sizeof profile);
    static constexpr float kGatherSize[3] = {2.0f, 8.0f, 4.0f};
    mote_values(p, 1024, 16.0f, kGatherSize);
    p->ray_open_step = 2048, p->ray_spin = 645;
    p->ray_width[0] = 2.0f, p->ray_width[1] = 8.0f;
    p->ray_reach = 80.0f;
    p->ray_rgb[0] = 128, p->ray_rgb[1] = 96, p->ray_rgb[2] = 64;
    p->ray_alpha = 128;
    outline(p->ring_inner, kRingInner);
    outline(p->ring_outer, kRingOuter);
    outline(p->ring_inner_src, kRingInnerSrc);
    outline(p->ring_outer_src, kRingOuterSrc);
    // Rings advance only from the burst on, so these waits count from there: at 640 a tick ring 1
    // turns positive after 4 ticks and ring 7 after 23.
    for (int32_t i = 0; i < kFxHazeRings; ++i) p->ring_life[i] = -2048 * i;
    p->ring_step = 640;
    p->ring_r[0] = 208, p->ring_r[1] = 255, p->ring_g[0] = 128, p->ring_g[1] = 208;
    p->ring_b[0] = 128, p->ring_b[1] = 208, p->ring_alpha[0] = 0, p->ring_alpha[1] = 255;
}

// Every mote goes back to its wait, cutting off flights in progress. The phase is left alone, and
// motes_update sends motes outward only above phase 1, so the caller must see to that too.
void fx_haze_motes_restart(FxHazePart* p) {
    static constexpr float kRiseSize[3] = {4.0f, 6.0f, 2.0f};
    mote_values(p, 647, 8.0f, kRiseSize);
}

void fx_haze_part_tick(EffectWorkHeader* h, FxHazePart* p) {
    p->target = h->target_point0;
    Vec seen;
    float actor_depth = 0.0f, target_depth = 0.0f;
    point_view_transform(&h->actor_point, h->view, &seen, &actor_depth);
    point_view_transform(&h->target_point0, h->view, &seen, &target_depth);
    // An actor nearer than the target lends its depth to the bucket of the vortex, the rings and
    // the second screen copy; otherwise they use that of depth 0.
    p->depth_near = actor_depth < target_depth ? actor_depth : 0.0f;
    const FxHost& host = fx_host();
    host.efb_copy(kFxScreenCopyTarget, -1);
    Scratch s;
    motes_update(h, p, &s);
    const bool bursting = p->phase >= kFxHazeBursting;
    if (bursting) {
        rays_update(p, &s);
        vortex_update(p, &s);
        rings_update(h, p, &s);
    }
    motes_draw(h, p, s);
    if (bursting) {
        rays_draw(h, p, s);
        vortex_draw(h, p, s);
        rings_draw(p, s);
    }
    host.efb_copy(kFxScreenCopyTarget, fx_bucket(p->depth_near));
    // In phases 0 and 2 a finished mote starts again and keeps its overshoot: 16000 + 1024 - 16384
    // = 640. In the other phases it rests at 0x4000, where motes_draw skips it, so the motes run
    // out once those still waiting have flown.
    const bool settled = p->phase == 1 || p->phase >= 3;
    for (int32_t k = 0; k < kFxHazeMotes; ++k) {
        int32_t& life = p->mote_life[k];
        const int32_t next = fx_angle(int64_t{life} + p->mote_step);
        if (settled) {
            life = next > kFull ? kFull : next;
        } else if (next >= kFull) {
            life = next - kFull;
            p->mote_base[k] = h->actor_point;
        } else {
            life = next;
        }
    }
    if (p->phase >= kFxHazeBursting && p->phase <= kEffectPhaseFadeMiddle) {
        p->vortex_open = p->vortex_open + p->vortex_open_step > p->vortex_open_max ? p->vortex_open_max
                                                                                   : p->vortex_open + p->vortex_open_step;
        p->vortex_alpha_level = 0x4000;
        p->ray_fade = (p->ray_fade < 0x3000 ? p->ray_fade : 0x3000) + 0x1000;
        p->ray_open = p->ray_open + p->ray_open_step > kFull ? kFull : p->ray_open + p->ray_open_step;
        for (int32_t i = 0; i < kFxHazeRings; ++i) {
            p->ring_life[i] = fx_angle(int64_t{p->ring_life[i]} + p->ring_step);
            if (p->ring_life[i] >= kFull) {
                p->ring_life[i] -= kFull;
                p->ring_centre[i] = h->target_point0;
            }
        }
    } else if (p->phase >= kEffectPhaseFadeLast) {
        // The ending lowers the vortex's alpha and the rays' width instead of closing them.
        // ray_fade is clamped before the subtraction and cannot go negative: from 16384 it is 1024
        // after 12 ticks and 0 after 13.
        p->vortex_alpha_level = p->vortex_alpha_level > p->vortex_alpha_drop ? p->vortex_alpha_level - p->vortex_alpha_drop : 0;
        p->ray_open = kFull;
        p->ray_fade = (p->ray_fade > kRayFadeFall ? p->ray_fade : kRayFadeFall) - kRayFadeFall;
        for (int32_t i = 0; i < kFxHazeRings; ++i) {
            const int32_t next = fx_angle(int64_t{p->ring_life[i]} + p->ring_step);
            p->ring_life[i] = next > kFull ? kFull : next;
        }
    }
    ++p->tick;
}
