// b178: the screen greys, a backdrop of 900 pulsing, turning squares hangs
// above where the target stood and drops under the ground after a second,
// motes spiral in onto the target from a wide sphere, and streaks grow out of
// the ground round the target, curl, fade and grow again; it never hits and
// ends at its frame cap.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_vortex_motes.h"

namespace {

// Full value of a level and also a quarter turn, angles running 65536 to the circle, so adding it
// inside fx_sin16 reads a cosine.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBackBucket = -1;
constexpr int32_t kOverlayGrey = 4;
constexpr int32_t kOwnerJoints[] = {1};
constexpr FxEnding kEnding = {.cap = 2000, .rule = FxCap::above, .hit_answer = kFxHit};

enum VortexPhase : int32_t { kSpiralling = 0, kResting = 10 };
constexpr int32_t kRestFrom = 63;       // the motes stop from this frame on
constexpr int32_t kGridDropsAfter = 29;  // the grid drops under the ground after this frame
constexpr float kGridDroppedY = -1200.0f;

constexpr int32_t kTextures[6] = {37, 18, 58, 45, 36, 1};
constexpr int32_t kMoteTex = 2, kStreakTex = 4, kGridTex = 5;

constexpr int32_t kGridSide = 30;
constexpr float kGridY = 400.0f;
constexpr int32_t kGridWaveStep = 293;
constexpr float kGridPulse = 200.0f, kGridSizeBase = 600.0f;

constexpr int32_t kStreaks = 40;
constexpr int32_t kStreakPoints = 7;
constexpr int32_t kStreakFadeFrom = 0x3000;
constexpr float kStreakThin = 0.3f;

constexpr FxVortexMotesLook kMotes = {.step = 903, .orbit_step = 130, .spin = 32, .radius_min = 4.0f,
                                      .radius = 512.0f, .size_min = 4.0f, .size = 300.0f, .wobble = 32.0f,
                                      .rgba = {112, 96, 112, 32}};

struct FxVortexPart {
    uint32_t tex[6];
    Vec target_pos;
    Vec start_pos;
    int32_t frame;
    int32_t phase;
    // Offsets from target_point0, added in draw_grid, so the grid follows that point.
    Vec grid_pos[kGridSide][kGridSide];
    float grid_size[kGridSide][kGridSide];
    int32_t grid_wave[kGridSide][kGridSide];
    int32_t grid_level, grid_level_step;
    FxRgba grid_rgba;
    // Climbs from zero or below to just under kFull and starts again; at zero or below the whole
    // streak lies folded on its root.
    int32_t streak_level[kStreaks];
    int32_t streak_wraps[kStreaks];
    int32_t streak_step, streak_spacing;
    float streak_length, streak_width;
    FxRgba streak_rgba;
    FxVortexMotes motes;
};

struct Work {
    EffectWorkHeader header;
    FxVortexPart part;
};
static_assert(sizeof(Work) <= 0x8000);

// One frame's values, left uninitialised by part_update, so each member has to be filled by its
// sizes or points call before the draw call reads it.
struct Scratch {
    uint8_t grid_alpha;
    FxVortexMoteTick motes;
    Vec streak[kStreaks][kStreakPoints];
    uint8_t streak_alpha[kStreaks];
};

bool odd(int32_t n) { return (n & 1) != 0; }

int part_init(FxVortexPart* p) {
    const int all = fx_textures_take(p->tex, kTextures, 6);
    p->frame = 0, p->phase = kSpiralling;
    for (int32_t i = 0; i < kGridSide; ++i)
        for (int32_t j = 0; j < kGridSide; ++j) {
            // The integer division truncates: i = 1 gives 333 - 5000 = -4667, and the last, i =
            // 29, gives 4666.
            const float x = static_cast<float>(10000 * i / kGridSide - 5000);
            p->grid_pos[i][j] = {x, kGridY, static_cast<float>(-7500 + 500 * j)};
            // Scatters the starting angles so that neighbours do not pulse together: i = 1, j = 2
            // gives 67150, which wraps to 1614.
            p->grid_wave[i][j] = (13700 * i + 26725 * j) % 65536;
        }
    p->grid_level = 0, p->grid_level_step = kFull;
    p->grid_rgba = {48, 48, 64, 64};
    fx_vortex_motes_init(&p->motes, kMotes);
    // Each streak starts a fortieth of a cycle later than the one before. Streak 20 begins at
    // -8192 and needs eight steps of 1152 to rise above zero, to 1024.
    for (int32_t s = 0; s < kStreaks; ++s) p->streak_level[s] = -(kFull * s / kStreaks), p->streak_wraps[s] = 0;
    p->streak_step = 1152, p->streak_spacing = 768;
    p->streak_length = 2800.0f, p->streak_width = 15.0f;
    p->streak_rgba = {128, 128, 255, 96};
    return all ? kFxGoOn : kFxFinished;
}

void grid_sizes(FxVortexPart* p, Scratch* s) {
    p->grid_level = p->grid_level + p->grid_level_step > kFull ? kFull : p->grid_level + p->grid_level_step;
    for (int32_t i = 0; i < kGridSide; ++i)
        for (int32_t j = 0; j < kGridSide; ++j) {
            p->grid_wave[i][j] = fx_angle(int64_t{p->grid_wave[i][j]} + kGridWaveStep);
            p->grid_size[i][j] = fx_sin16(p->grid_wave[i][j]) * kGridPulse + kGridSizeBase;
        }
    s->grid_alpha = static_cast<uint8_t>(static_cast<int8_t>(p->grid_rgba.a) * p->grid_level / kFull);
}

// Takes each streak as seven samples of one curve whose parameter is the level: point 0 leads and
// each later point trails the one before by streak_spacing. The base angles come from the streak's
// number and its wrap count alone, so a streak keeps its course while it grows and takes another
// after it wraps.
void streak_points(const FxVortexPart* p, Scratch* s) {
    const int32_t alpha_max = p->streak_rgba.a;
    for (int32_t k = 0; k < kStreaks; ++k) {
        const int32_t v = p->streak_level[k];
        const int64_t w = p->streak_wraps[k];
        // Swings between -4000 and 6000; a negative value puts the root on the opposite side. The
        // wrap count plays no part, so a streak comes up again at the same distance from the
        // centre.
        const float reach = fx_sin16(int64_t{k} * 0x3368) * 5000.0f + 1000.0f;
        const int64_t a = w * 0x7863 + int64_t{k} * 0x5863;
        const int64_t b = w * 0x7956 + int64_t{k} * 0x2356;
        const int64_t c = w * 0x7623 + int64_t{k} * 0x5423;
        const int64_t d = (a % 0x8000) != 0 ? b % 0x3000 : 0;
        const Vec root = {p->start_pos.x + fx_sin16(w + b) * reach, p->start_pos.y,
                          p->start_pos.z + fx_sin16(w + b + kFull) * reach};
        const int32_t sign = odd(k) ? -1 : 1;
        for (int32_t j = 0; j < kStreakPoints; ++j) {
            // At v = 2000 the points stand at 2000, 1232, 464 and then 0, so the last four rest on
            // the root. Above 4608 the tail leaves the ground too.
            int32_t u = v - j * p->streak_spacing;
            u = u < 0 ? 0 : (u > kFull ? kFull : u);
            // Two swings are added to each angle: 32 * u makes eight quick, small turns over a
            // full growth and 6 * u one and a half slow, wide ones. The cosines go to theta and
            // the sines to phi, so the direction circles instead of swinging along a line.
            const int64_t e0 = sign * fx_trunc(fx_sin16(32 * int64_t{u} + c + kFull) * 336.0f);
            const int64_t e1 = sign * fx_trunc(fx_sin16(6 * int64_t{u} + c + kFull) * 1536.0f);
            const int64_t e2 = sign * fx_trunc(fx_sin16(32 * int64_t{u} + c) * 336.0f);
            const int64_t e3 = sign * fx_trunc(fx_sin16(6 * int64_t{u} + c) * 1792.0f);
            const int64_t phi = a + d + e2 + e3;
            const int64_t theta = b + e0 + e1;
            const float length = static_cast<float>(u) * p->streak_length / 16384.0f;
            const float cos_phi = fx_cos16(phi);
            s->streak[k][j] = {root.x + fx_sin16(theta) * cos_phi * length, root.y + fx_sin16(phi) * length,
                               root.z + fx_cos16(theta) * cos_phi * length};
        }
        // Full up to 0x3000, then down in a straight line: at 0x3800 an alpha_max of 96 gives 2048
        // * 96 / 4096 = 48. part_update keeps v under kFull, so the result does not go negative.
        s->streak_alpha[k] =
            static_cast<uint8_t>(v < kStreakFadeFrom ? alpha_max : (kFull - v) * alpha_max / (kFull - kStreakFadeFrom));
    }
}

void draw_grid(const EffectWorkHeader* h, const FxVortexPart* p, const Scratch& s) {
    // A texture gone since the start leaves the squares queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kGridTex]), kBlendAlpha);
    // The backdrop keeps its place in the depth test.
    q.head.tag &= ~kPrimCompareAlways;
    const FxRgba colour = {p->grid_rgba.r, p->grid_rgba.g, p->grid_rgba.b, s.grid_alpha};
    std::memcpy(&q.colour, &colour, sizeof colour);
    for (int32_t i = 0; i < kGridSide; ++i)
        for (int32_t j = 0; j < kGridSide; ++j) {
            const Vec& o = p->grid_pos[i][j];
            const Vec world = {h->target_point0.x + o.x, h->target_point0.y + o.y, h->target_point0.z + o.z};
            Vec c;
            float depth = 0.0f;
            point_view_transform(&world, h->view, &c, &depth);
            // The angle depends on i and j alone, so a square holds it from frame to frame. For i
            // = 5, j = 7 it is 205312, three whole turns and 8704.
            const int64_t turn = -0x2000 + int64_t{0xAF03} * i + int64_t{0x6AE9} * j - int64_t{0x105DF} * (j / 7) -
                                 int64_t{0x20F8F} * (i / 5);
            fx_sprite_corners(&q, c, p->grid_size[i][j], turn);
            fx_host().prim_add(&q, kBackBucket);
        }
}

void draw_streaks(const EffectWorkHeader* h, const FxVortexPart* p, const Scratch& s) {
    // A texture gone since the start leaves the streaks queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kStreakTex]), kBlendAdd);
    q.head.tag &= ~kPrimCompareAlways;
    const float width = odd(p->frame) ? p->streak_width * kStreakThin : p->streak_width;
    for (int32_t k = 0; k < kStreaks; ++k) {
        const FxRgba colour = {p->streak_rgba.r, p->streak_rgba.g, p->streak_rgba.b, s.streak_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t j = 0; j + 1 < kStreakPoints; ++j) {
            Vec a, b, corners[4];
            float depth[2] = {0.0f, 0.0f};
            point_view_transform(&s.streak[k][j], h->view, &a, &depth[0]);
            point_view_transform(&s.streak[k][j + 1], h->view, &b, &depth[1]);
            fx_beam_quad(corners, a, b, depth, width, width);
            // Six segments at a quarter each run the coordinate from 0 to 1.5, and neighbours
            // share the value at their common edge, so the texture runs on without a jump.
            const float v0 = static_cast<float>(j) / 4.0f, v1 = static_cast<float>(j + 1) / 4.0f;
            const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
            for (int32_t n = 0; n < 4; ++n) {
                q.corners[n].s = u[n], q.corners[n].t = v[n];
                q.corners[n].x = corners[n].x, q.corners[n].y = corners[n].y, q.corners[n].z = corners[n].z;
            }
            fx_host().prim_add(&q, fx_bucket(depth[0]));
        }
    }
}

// Works out this frame's sizes and points, draws from them, and only then steps the motes and
// streaks, so the first tick shows the streaks as part_init left them.
void part_update(EffectWorkHeader* h, FxVortexPart* p) {
    p->target_pos = h->target_point;
    p->start_pos = h->target_point0;
    fx_host().efb_copy(kFxScreenCopyTarget, kBackBucket);
    Scratch s;
    grid_sizes(p, &s);
    fx_vortex_motes_points(&p->motes, p->frame, p->target_pos, &s.motes);
    streak_points(p, &s);
    draw_grid(h, p, s);
    fx_vortex_motes_draw(p->motes, s.motes, h->view, p->tex[kMoteTex], p->frame, true);
    draw_streaks(h, p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    if (p->phase >= 0) {
        if (p->phase < kResting) fx_vortex_motes_step(&p->motes, p->target_pos);
        for (int32_t k = 0; k < kStreaks; ++k) {
            p->streak_level[k] += p->streak_step;
            if (p->streak_level[k] >= kFull) {
                // Subtracting keeps the overshoot, so the streaks stay staggered: 16128 + 1152 =
                // 17280 goes on from 896. One subtraction is enough while the step is under kFull.
                p->streak_level[k] -= kFull;
                ++p->streak_wraps[k];
            }
        }
    }
    ++p->frame;
}

}  // namespace

extern const uint32_t b178_work_size = 780;

void b178_prolog() {}

void b178_epilog() { fx_host().set_overlay_level(0); }

int32_t b178_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_host().set_overlay_level(kOverlayGrey);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        std::memset(&w->part, 0, sizeof w->part);
        return part_init(&w->part);
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    part_update(h, &w->part);
    // Comes after part_update, so this frame still draws the grid at its old height and the next
    // is the first with it dropped.
    if (f == kGridDropsAfter)
        for (auto& row : w->part.grid_pos)
            for (Vec& point : row) point.y = kGridDroppedY;
    if (f >= kRestFrom && w->part.phase < kResting) w->part.phase = kResting;
    return fx_frame_tick_end(h, kEnding);
}
