// b179: the screen greys and the picture round the target swirls in a
// whirlpool that brightens, slowly unwinds and fades, while motes spiral in
// onto the target; then shimmering copies of the patch round the target fade
// in like a mirage, a fan of rays opens there, and at last the rays spin in
// three dimensions round the attacker. It never hits and ends at its frame cap.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_vortex_motes.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBackBucket = -1;
constexpr int32_t kFrontBucket = 0;
constexpr int32_t kOverlayGrey = 4;
constexpr int32_t kOwnerJoints[] = {1};
constexpr FxEnding kEnding = {.cap = 2000, .rule = FxCap::above, .hit_answer = kFxHit};
constexpr float kFocal = 633.0f;
constexpr float kHalfScreenW = 320.0f, kHalfScreenH = 240.0f;

// The phases the main sets, and the frames from which it sets them.
enum WarpPhase : int32_t { kSwirling = 0, kBrightening = 2, kUnwinding = 4, kRaying = 5, kSpinning = 10 };
// With one tick a frame, the mesh brightens in 43 steps of 384, frames 31 to 73. The twist takes
// 171 steps of 96 from frame 50 and is gone at 220; the mesh then fades in 16 steps, and the lens
// starts to rise at 235. Those times follow from the steps in part_init, so a change there moves
// them against the frames given here.
constexpr int32_t kBrightenFrom = 30, kUnwindFrom = 49, kRayFrom = 470, kSpinFrom = 740;

constexpr int32_t kAuxTexture = 23;
constexpr int32_t kTextures[5] = {37, 18, 58, 45, 36};
// The rays' and the motes' of the textures taken; nothing draws with the others.
constexpr int32_t kRayTex = 0, kMoteTex = 2;

constexpr int32_t kRays = 32;
constexpr float kRayBreath = 1.2f;  // longer on even part frames, wider on odd ones
constexpr int32_t kRayWidthStep = 80;
constexpr int32_t kLensLayers = 8;
constexpr int32_t kLensFadeFrom = 0x2FFF;
constexpr float kLensWobbleAmp = 0.5f;
constexpr int32_t kMeshRings = 16;
// The 33rd point falls on the first and closes the ring; the centre fan walks in twos and also
// needs an odd count.
constexpr int32_t kMeshPoints = 33;
constexpr int32_t kMeshTwist = 0x1853;

constexpr FxVortexMotesLook kMotes = {.step = 391, .orbit_step = 530, .spin = 96, .radius_min = 4.0f,
                                      .radius = 512.0f, .size_min = 4.0f, .size = 300.0f, .wobble = 32.0f,
                                      .rgba = {128, 128, 112, 16}};

// Only its texture decides whether the start succeeds.
struct FxWarpAux {
    uint32_t tex;
};

struct FxWarpPart {
    uint32_t tex[5];
    uint32_t screen_tex;
    Vec emit_pos;
    int32_t frame;
    int32_t phase;
    int32_t target_row;
    int32_t lens_wobble_step;
    float lens_half[2];
    int32_t lens_alpha_step;
    float lens_spread[2];
    int32_t lens_layer_level[kLensLayers];
    float lens_wobble_amp[2];
    int32_t lens_wobble;
    uint8_t lens_rgb[3];
    uint8_t lens_alpha;
    uint8_t lens_alpha_max;
    int32_t lens_level;
    int32_t twist_level, twist_step;
    int32_t mesh_level, mesh_fade_step;
    int32_t mesh_bright, mesh_bright_step;
    // Offsets in camera space from the effect's centre: pos is where a mesh point is drawn, src
    // where the picture is read for it. Where the two are equal the picture shows undistorted.
    float mesh_pos_x[kMeshRings][kMeshPoints], mesh_pos_y[kMeshRings][kMeshPoints];
    float mesh_src_x[kMeshRings][kMeshPoints], mesh_src_y[kMeshRings][kMeshPoints];
    float mesh_radius[2];
    int32_t mesh_radius_level;
    FxRgba mesh_rgba;
    uint8_t mesh_alpha[kMeshRings];
    FxVortexMotes motes;
    int32_t ray_level, ray_step;
    int32_t ray_width_level;
    int32_t ray_spin;
    float ray_width[2];
    float ray_length;
    uint8_t ray_rgb[3];
    uint8_t ray_alpha;
};

struct Work {
    EffectWorkHeader header;
    FxWarpPart part;
    FxWarpAux aux;
};
static_assert(sizeof(Work) <= 0x8000);

// Left uninitialised by part_update. The ray members are filled only from kRaying on, so draw_rays
// has to stay behind the same test as ray_points.
struct Scratch {
    Vec ray_tip[kRays];
    float ray_width[2];
    FxVortexMoteTick motes;
    uint8_t layer_alpha[kLensLayers];
};

bool odd(int32_t n) { return (n & 1) != 0; }
int32_t clamp_level(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
int32_t rise(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t fall(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }

int part_init(FxWarpPart* p) {
    const int all = fx_textures_take(p->tex, kTextures, 5);
    p->frame = 0, p->phase = kSwirling;
    p->lens_wobble_step = 898;
    p->lens_half[0] = p->lens_half[1] = 120.0f;
    p->lens_alpha_step = 256;
    p->lens_spread[0] = p->lens_spread[1] = 60.0f;
    // The levels run from 1792 to 14336. With the lens at its full alpha of 24, layers 0 to 5 keep
    // 24 in lens_alphas, layer 6 at 12544 gets 22 and layer 7 gets 12.
    for (int32_t k = 0; k < kLensLayers; ++k) p->lens_layer_level[k] = 1792 * (k + 1);
    p->lens_wobble_amp[0] = p->lens_wobble_amp[1] = kLensWobbleAmp;
    p->lens_wobble = 0;
    p->lens_rgb[0] = 128, p->lens_rgb[1] = 112, p->lens_rgb[2] = 96;
    p->lens_alpha_max = 24;
    p->lens_level = 0;
    p->twist_level = kFull, p->twist_step = 96;
    p->mesh_level = kFull, p->mesh_fade_step = 1024;
    p->mesh_bright = 0, p->mesh_bright_step = 384;
    p->mesh_radius[0] = p->mesh_radius[1] = 120.0f;
    p->mesh_radius_level = kFull;
    p->mesh_rgba = {128, 128, 128, 128};
    fx_vortex_motes_init(&p->motes, kMotes);
    p->ray_level = 0, p->ray_step = 2048;
    p->ray_width_level = 0;
    p->ray_spin = 645;
    p->ray_width[0] = 40.0f, p->ray_width[1] = 80.0f;
    p->ray_length = 1500.0f;
    p->ray_rgb[0] = 128, p->ray_rgb[1] = 96, p->ray_rgb[2] = 64;
    p->ray_alpha = 128;
    return all ? kFxGoOn : kFxFinished;
}

// Places the ray tips for draw_rays. Before kSpinning e is 0, so the tips differ in y and z alone
// and form a flat wheel; from then on each ray has its own heading and pitch, both moving on by
// ray_spin a frame, and the tips spread over a sphere.
void ray_points(const FxWarpPart* p, Scratch* s) {
    const float breath = odd(p->frame) ? 1.0f : kRayBreath;
    const float reach = static_cast<float>(p->ray_level) * p->ray_length * breath / kFullF;
    const int64_t spin = int64_t{p->frame} * p->ray_spin;
    for (int32_t k = 0; k < kRays; ++k) {
        int64_t e = 0, a = int64_t{k} * 0x800;
        if (p->phase >= kSpinning) e = spin + int64_t{k} * 0x3585, a = spin + int64_t{k} * 0x7682;
        const float cos_a = fx_cos16(a);
        s->ray_tip[k] = {p->emit_pos.x + fx_sin16(e) * cos_a * reach, p->emit_pos.y + fx_sin16(a) * reach,
                         p->emit_pos.z + fx_cos16(e) * cos_a * reach};
    }
    for (int32_t n = 0; n < 2; ++n)
        s->ray_width[n] = p->ray_width[n] * static_cast<float>(p->ray_width_level) / kFullF;
}

void lens_alphas(FxWarpPart* p, Scratch* s) {
    // Worked out first, as the layers take their alpha from it. So small a maximum rises in coarse
    // steps: the result is 0 below a level of 683, and at 768 it is 24 * 768 >> 14 = 1.
    p->lens_alpha = static_cast<uint8_t>((p->lens_alpha_max * clamp_level(p->lens_level)) >> 14);
    for (int32_t k = 0; k < kLensLayers; ++k) {
        const int32_t level = p->lens_layer_level[k];
        int32_t alpha = p->lens_alpha;
        if (level > kFull) alpha = 0;
        else if (level > kLensFadeFrom) alpha = (p->lens_alpha * (kFull - level)) >> 12;
        s->layer_alpha[k] = static_cast<uint8_t>(alpha);
    }
}

// Lays out two sets of rings, the drawn one regular and the read one turned ring by ring, so that
// draw_mesh can show the picture twisted. part_update skips both calls once mesh_level is 0.
void mesh_points(FxWarpPart* p) {
    // 1 - cos of the twist, the cosine read a quarter turn on.
    const float unwound = 1.0f - fx_sin16(int64_t{p->twist_level} + kFull);
    const float level = static_cast<float>(p->mesh_radius_level) / kFullF;
    for (int32_t i = 0; i < kMeshRings; ++i) {
        const float r_drawn = p->mesh_radius[0] * level * static_cast<float>(i + 1) / 16.0f;
        const float r_src = p->mesh_radius[1] * level * static_cast<float>(i + 1) / 16.0f;
        // The sine holds a ring's turn to a quarter either way, and the turn does not grow
        // steadily outward. With unwound at 1, ring 2 turns by about 0.93 of a quarter, ring 5 by
        // 0.16 and ring 8 by nearly a whole quarter backward. As unwound falls to 0 the rings come
        // back to rest.
        const float swirl = fx_sin16(fx_trunc(unwound * static_cast<float>(i) * kMeshTwist)) * kFullF;
        for (int32_t j = 0; j < kMeshPoints; ++j) {
            const int32_t a = j * 0x800;
            const int32_t b = fx_trunc(swirl + static_cast<float>(a));
            p->mesh_pos_x[i][j] = fx_cos16(a) * r_drawn;
            p->mesh_pos_y[i][j] = fx_sin16(a) * r_drawn;
            p->mesh_src_x[i][j] = fx_cos16(b) * r_src;
            p->mesh_src_y[i][j] = fx_sin16(b) * r_src;
        }
    }
    const uint8_t alpha = static_cast<uint8_t>((p->mesh_rgba.a * p->mesh_level) >> 14);
    for (uint8_t& a : p->mesh_alpha) a = alpha;
}

// Sets the frame buffer's alpha to half over the whole screen before the
// effect's prims, so that the copies blend against a known alpha.
void alpha_reset() {
    const FxHost& host = fx_host();
    void* run = host.run_begin();
    // Colour writes go off and alpha writes on before the rectangle, so the picture's colours stay
    // as they are. Both settings are changed again inside the same run, after the rectangle and
    // before the run is linked.
    host.run_colour_update(0);
    host.run_alpha_update(1);
    GfxRect rect;
    std::memset(&rect, 0, sizeof rect);
    rect.head.tag = kRectTag;
    rect.head.program = kRectProgram;
    prim_set_matrix(&rect, 2);
    const FxRgba colour = {0, 0, 0, 128};
    std::memcpy(&rect.colour, &colour, sizeof colour);
    const float aspect = host.camera_aspect(kFxCameraInUse), focal = host.camera_focal(kFxCameraInUse);
    rect.x0 = -kHalfScreenH * aspect, rect.y0 = -kHalfScreenH, rect.z0 = focal;
    rect.x1 = kHalfScreenH * aspect, rect.y1 = kHalfScreenH, rect.z1 = focal;
    host.run_prim_add(&rect);
    host.run_alpha_update(-1);
    host.run_colour_update(-1);
    host.run_link(run, kBackBucket);
}

void set_colours(FxQuadTexColours* q, const FxRgba (&c)[4]) {
    for (int32_t n = 0; n < 4; ++n) q->v[n].colour = c[n];
}

void draw_rays(const EffectWorkHeader* h, const FxWarpPart* p, const Scratch& s) {
    // On the first raying frame the level is still 0, because part_update raises it after drawing,
    // so the rays show from the next one.
    if (p->ray_level <= 0) return;
    // A texture gone since the start leaves the rays queued without one.
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kRayTex]), kBlendAdd);
    q.head.tag &= ~kPrimCompareAlways;
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    // A fixed v reads one line through the middle of the texture, spread across the ray's width.
    // The fade along the length comes from the corner alphas, full at the centre and 0 at the tip.
    for (int32_t n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = 0.5f;
    const FxRgba centre = {p->ray_rgb[0], p->ray_rgb[1], p->ray_rgb[2], p->ray_alpha};
    const FxRgba tip = {p->ray_rgb[0], p->ray_rgb[1], p->ray_rgb[2], 0};
    set_colours(&q, {centre, centre, tip, tip});
    const float breath = odd(p->frame) ? kRayBreath : 1.0f;
    for (int32_t k = 0; k < kRays; ++k) {
        Vec a, b, corners[4];
        float depth[2] = {0.0f, 0.0f};
        point_view_transform(&p->emit_pos, h->view, &a, &depth[0]);
        point_view_transform(&s.ray_tip[k], h->view, &b, &depth[1]);
        fx_beam_quad(corners, a, b, depth, s.ray_width[0] * breath, s.ray_width[1] * breath);
        for (int32_t n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

// A textured colour quad that shows copy target 3.
void copy_quad(FxQuadTexColours* q, int32_t blend) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

// Called in every phase. Until the mesh has faded lens_level is 0, so the layers are queued with
// zero alpha. The lens is centred on emit_pos and so moves to the actor at kSpinning.
void draw_lens(const EffectWorkHeader* h, FxWarpPart* p, const Scratch& s) {
    const FxHost& host = fx_host();
    // The target alone into copy target 3; a render that drew nothing opened no
    // screen copy to end.
    p->screen_tex = host.model_render_open(p->target_row);
    if (p->screen_tex != 0) host.model_copy_end();
    // The picture behind the target, taken now and shown in layers.
    p->screen_tex = host.screen_copy_keep();
    FxQuadTexColours q;
    copy_quad(&q, kBlendAdd);
    q.head.tag &= ~kPrimCompareAlways;
    Vec c;
    float d = 0.0f;
    point_view_transform(&p->emit_pos, h->view, &c, &d);
    // Projects onto the plane 633 in front of the camera, which looks down negative z. At c.z =
    // -1266 f is 0.5, and a half size of 120 becomes 60.
    const float f = fx_div(-kFocal, c.z);
    const float sx = c.x * f, sy = c.y * f;
    const float hx = p->lens_half[0] * f, hy = p->lens_half[1] * f;
    const Vec patch[4] = {
        {sx - hx, sy + hy, -kFocal}, {sx + hx, sy + hy, -kFocal}, {sx + hx, sy - hy, -kFocal}, {sx - hx, sy - hy, -kFocal}};
    // The eight layers read one and the same patch, so the coordinates are set once; the loop
    // changes only colours and positions.
    fx_quad_screen_uv(&q, patch);
    const float big_x = 2.0f * p->lens_half[0], big_y = 2.0f * p->lens_half[1];
    for (int32_t k = 0; k < kLensLayers; ++k) {
        const FxRgba colour = {p->lens_rgb[0], p->lens_rgb[1], p->lens_rgb[2], s.layer_alpha[k]};
        set_colours(&q, {colour, colour, colour, colour});
        const float level = static_cast<float>(clamp_level(p->lens_layer_level[k])) / kFullF;
        const float gx = p->lens_spread[0] * f * level, gy = p->lens_spread[1] * f * level;
        // Shifts a layer toward the middle of the screen, more the further the centre stands from
        // it: with sx = 160 and a level of 0.875, 60 * 0.875 * 0.5 gives -26.25.
        const float ox = -(p->lens_spread[0] * level) * (sx / kHalfScreenW);
        const float oy = -(p->lens_spread[1] * level) * (sy / kHalfScreenH);
        const float wx = fx_sin16(int64_t{p->lens_wobble} + int64_t{k} * 0x3583) * p->lens_wobble_amp[0] * f;
        const float wy = fx_sin16(int64_t{p->lens_wobble} + int64_t{k} * 0x5583) * p->lens_wobble_amp[1] * f;
        const float x0 = c.x - big_x + ox + wx - gx, x1 = c.x + big_x + ox + wx + gx;
        const float y0 = c.y + big_y + oy + wy + gy, y1 = c.y - big_y + oy + wy - gy;
        // The corners lie twice as deep and twice as far apart, so before the spread is added a
        // layer has the patch's own size on screen.
        const float z = 2.0f * c.z;
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int32_t n = 0; n < 4; ++n) q.v[n].x = xs[n], q.v[n].y = ys[n], q.v[n].z = z;
        host.prim_add(&q, fx_trunc(d));
    }
}

void draw_mesh(const EffectWorkHeader* h, const FxWarpPart* p) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p->emit_pos, h->view, &c, &depth);
    const auto rgb = [&](uint8_t v) { return static_cast<uint8_t>((v * p->mesh_bright) >> 14); };
    const uint8_t r = rgb(p->mesh_rgba.r), g = rgb(p->mesh_rgba.g), b = rgb(p->mesh_rgba.b);
    const auto drawn = [&](int32_t i, int32_t j) { return Vec{c.x + p->mesh_pos_x[i][j], c.y + p->mesh_pos_y[i][j], c.z}; };
    const auto twisted = [&](int32_t i, int32_t j) { return Vec{c.x + p->mesh_src_x[i][j], c.y + p->mesh_src_y[i][j], c.z}; };
    // Texture coordinates from the twisted places, positions from the drawn ones.
    const auto queue = [&](const Vec (&src)[4], const Vec (&dst)[4], const int32_t (&ring)[4]) {
        fx_quad_screen_uv(&q, src);
        for (int32_t n = 0; n < 4; ++n) {
            q.v[n].x = dst[n].x, q.v[n].y = dst[n].y, q.v[n].z = dst[n].z;
            q.v[n].colour = {r, g, b, p->mesh_alpha[ring[n]]};
        }
        fx_host().prim_add(&q, kFrontBucket);
    };
    // Each quad holds the centre and three neighbouring ring points, so 16 quads cover the 32
    // steps of the innermost ring.
    for (int32_t j = 0; j + 2 < kMeshPoints; j += 2) {
        const Vec src[4] = {c, twisted(0, j), twisted(0, j + 1), twisted(0, j + 2)};
        const Vec dst[4] = {c, drawn(0, j), drawn(0, j + 1), drawn(0, j + 2)};
        queue(src, dst, {0, 0, 0, 0});
    }
    // Each further ring is joined to the one inside it by 32 quads. The ring list given to queue
    // follows the corner order, two inner and then two outer, so that each corner gets its own
    // ring's alpha.
    for (int32_t i = 1; i < kMeshRings; ++i)
        for (int32_t j = 0; j + 1 < kMeshPoints; ++j) {
            const Vec src[4] = {twisted(i - 1, j), twisted(i - 1, j + 1), twisted(i, j + 1), twisted(i, j)};
            const Vec dst[4] = {drawn(i - 1, j), drawn(i - 1, j + 1), drawn(i, j + 1), drawn(i, j)};
            queue(src, dst, {i - 1, i - 1, i, i});
        }
}

// The centre is chosen first, since the points and draws below use it. Points come before the
// draws that read them, and the levels move last, so a phase change shows a frame later.
void part_update(EffectWorkHeader* h, FxWarpPart* p) {
    const FxHost& host = fx_host();
    p->emit_pos = p->phase < kSpinning ? h->target_point : h->actor_point;
    host.efb_copy(kFxScreenCopyTarget, kBackBucket);
    Scratch s;
    if (p->phase >= kRaying) ray_points(p, &s);
    fx_vortex_motes_points(&p->motes, p->frame, p->emit_pos, &s.motes);
    lens_alphas(p, &s);
    if (p->mesh_level > 0) mesh_points(p);
    alpha_reset();
    if (p->phase >= kRaying) draw_rays(h, p, s);
    fx_vortex_motes_draw(p->motes, s.motes, h->view, p->tex[kMoteTex], p->frame, false);
    draw_lens(h, p, s);
    if (p->mesh_level > 0) draw_mesh(h, p);
    host.efb_copy(kFxScreenCopyTarget, kFrontBucket);
    if (p->phase >= 0) {
        if (p->phase < kSpinning) fx_vortex_motes_step(&p->motes, p->emit_pos);
        if (p->phase >= kBrightening) p->mesh_bright = rise(p->mesh_bright, p->mesh_bright_step);
        if (p->phase >= kUnwinding) p->twist_level = fall(p->twist_level, p->twist_step);
        // The end of one stage starts the next without a frame count: a twist at 0 lets the mesh
        // fade, and a mesh at 0 lets the lens come up. fall stops at exactly 0, so testing for
        // equality is enough.
        if (p->twist_level == 0) p->mesh_level = fall(p->mesh_level, p->mesh_fade_step);
        if (p->phase >= kRaying) {
            // The value is capped before the step is added, so the sum ends at exactly kFull:
            // 16320 is cut to 16304 and becomes 16384. The whole growth takes 205 frames.
            p->ray_width_level = (p->ray_width_level < kFull - kRayWidthStep ? p->ray_width_level : kFull - kRayWidthStep) +
                                 kRayWidthStep;
            p->ray_level = rise(p->ray_level, p->ray_step);
        }
        if (p->mesh_level == 0) {
            p->lens_wobble = fx_angle(int64_t{p->lens_wobble} + p->lens_wobble_step);
            p->lens_level = rise(p->lens_level, p->lens_alpha_step);
        }
    }
    ++p->frame;
}

// Pops one unit from a local copy of the target mask and returns its model, or -1 when the pop
// yields none.
int32_t target_row() {
    const FxHost& host = fx_host();
    MonsterMask mask = host.target_mask();
    int32_t side = 0, slot = 0;
    return host.mask_pop(&mask, &side, &slot) ? host.unit_model(side, slot) : -1;
}

}  // namespace

extern const uint32_t b179_work_size = 780;

void b179_prolog() {}

void b179_epilog() { fx_host().set_overlay_level(0); }

int32_t b179_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxWarpPart* p = &w->part;
    if (command >= 0) {
        fx_host().set_overlay_level(kOverlayGrey);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        std::memset(p, 0, sizeof *p);
        std::memset(&w->aux, 0, sizeof w->aux);
        if (!fx_textures_take(&w->aux.tex, &kAuxTexture, 1)) return kFxFinished;
        return part_init(p);
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    p->target_row = target_row();
    part_update(h, p);
    // The tests stand in rising order, so a phase that lags behind the frame count catches up in
    // one call: at frame 800 a phase of 0 goes through 2, 4 and 5 to 10.
    if (f >= kBrightenFrom && p->phase < kBrightening) p->phase = kBrightening;
    if (f >= kUnwindFrom && p->phase < kUnwinding) p->phase = kUnwinding;
    if (f >= kRayFrom && p->phase == kUnwinding) p->phase = kRaying;
    // The phase test lets this block run once. The lens patch grows from 120 to 300 and the ray
    // widths halve, ready for the next tick, when the centre moves to the actor.
    if (f >= kSpinFrom && p->phase < kSpinning) {
        p->phase = kSpinning;
        p->lens_half[0] = p->lens_half[1] = 300.0f;
        p->ray_width[0] = 20.0f, p->ray_width[1] = 40.0f;
        p->motes.rgba.a = kMotes.rgba.a;
    }
    return fx_frame_tick_end(h, kEnding);
}
