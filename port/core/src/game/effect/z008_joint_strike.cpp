// z008: the joint strike of two monsters (models 11 and 553). A cut-in of their
// picture slides over the screen; they step to the middle of the arena under
// the starting monster's model camera while the third of their side is lifted
// out of sight; then a flash, ray bursts and rings at their side, a fan of
// jagged bolts towards the targets, a long bolt through them and a star of
// bolts round the impact point with blade fields along them and rising
// fragments. The targets are hit on frames 134 to 177; an afterimage of the
// screen fades in, everyone is put back and a white flash fades out.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_bolt_ribbons.h"
#include "port/core/src/game/fxkit/fx_cutin.h"
#include "port/core/src/game/fxkit/fx_fragments.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_pillar_field.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_overlay.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

namespace {

constexpr uint32_t kWorkSize = 12816;
constexpr int32_t kTextureCount = 5;
constexpr int32_t kTextures[kTextureCount] = {43, 38, 45, 52, 8};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, kTextureCount, nullptr, 0};
constexpr int32_t kTexRings = 4, kRings = 20, kRibbons = 40, kPillars = 40, kFragments = 120, kBursts = 12;
constexpr int32_t kHalos = 2;
constexpr int32_t kFans = 9, kFanPoints = 12, kStars = 6, kStarPoints = 8, kLongPoints = 16;

// The gaps match the lifetimes: the overlay starts with life 16 at 161 and 161 + 16 = 177, where
// everyone goes home; the white flash then gets the 16 frames up to 193.
constexpr int32_t kCaptureFrame = 0, kStageFrame = 8, kFlashDiscFrame = 117, kStrikeFrame = 118;
constexpr int32_t kOverlayFrame = 161, kHomeFrame = 177, kEndFrame = 193;
// Counters after the tick's raise.
constexpr int32_t kHitFirst = 135, kHitLast = 178;
constexpr int32_t kSourceFragmentsFirst = 119, kSourceFragmentsLast = 127;
constexpr int32_t kBoltFragmentsFirst = 139, kBoltFragmentsLast = 169;
constexpr int32_t kCutinLast = 36;

constexpr int32_t kModelLeft = 11, kModelRight = 553;
constexpr int32_t kNoRow = -1;
constexpr int32_t kStageAnimation = 3, kCameraAnimation = 3;
constexpr float kStageX = 10.0f, kAwayY = 800.0f;
constexpr uint8_t kOverlayRise = 10;
constexpr int32_t kSourceTries = 15, kBoltTries = 9;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBarTexture = 62;
constexpr uint8_t kFull = 0x80;

const FxCaptureView kViews[2] = {
    {kModelLeft, {-18.5f, 13.0f, -8.0f}, {0.0f, 15.5f, -8.0f}, {0, 640, 240, 480}, 3, 66.0f},
    {kModelRight, {15.5f, 8.5f, -0.5f}, {0.0f, 8.5f, -0.5f}, {0, 640, 0, 240}, 3, 109.0f},
};

// The point rows live here rather than on strike's stack because they are needed later:
// bolt_fragments reads star_x and star_z long after strike has filled them.
struct Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];  // taken, never drawn with
    FxGroundRing tex_rings[kTexRings];
    FxTiltRing rings[kRings];
    FxBoltRibbon ribbons[kRibbons];
    FxPillarField pillars[kPillars];
    FxFragment fragments[kFragments];
    FxScreenOverlay overlay;
    FxFlashFade flash;
    FxRayBurst bursts[kBursts];
    FxRing halos[kHalos];
    float fan_x[kFans][kFanPoints], fan_z[kFans][kFanPoints];
    float star_x[kStars][kStarPoints], star_z[kStars][kStarPoints];
    float long_x[kLongPoints], long_z[kLongPoints];
    Vec source_point, impact_point;
    int32_t row_right, row_left, row_idle;
    Vec home_right, home_left, home_idle;
};
struct Layout {
    Work w;
    uint8_t random[kFxRandomBytes];
};
// The work size is fixed by hand, so changing a pool count or a field stops the build until
// kWorkSize agrees with the layout.
static_assert(sizeof(Layout) == kWorkSize);

// ((r % n) x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }
// The low byte of a draw shifted right by 4: 0 to 15.
uint8_t nibble() { return static_cast<uint8_t>((fx_rand() & 0xFF) >> 4); }

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    Work& w = l->w;
    const FxHost& host = fx_host();
    // A monster that is not there is neither moved nor put back.
    w.row_right = w.row_left = w.row_idle = kNoRow;
    // The low 11 bits name the acting monsters; the upper half of the mask has another use, in
    // stage.
    MonsterMask rest = w.head.owner & 0x7FF;
    int32_t side = 0, slot = 0;
    bool acting[3] = {false, false, false};
    while (host.mask_pop(&rest, &side, &slot)) {
        if (slot >= 0 && slot < 3) acting[slot] = true;
        const int32_t row = host.unit_model(side, slot);
        if (row < 0) continue;
        const int32_t id = host.model_id(row);
        if (id == kModelLeft) w.row_left = row, host.model_position(row, &w.home_left);
        if (id == kModelRight) w.row_right = row, host.model_position(row, &w.home_right);
    }
    // The side found by the loop above is reused here: if slots 0 and 2 act, slot 1 is the idle
    // one. Should several slots be free, the last one with a model is kept, since there is room
    // for one row.
    for (int32_t s = 0; s < 3; ++s) {
        if (acting[s]) continue;
        const int32_t row = host.unit_model(side, s);
        if (row < 0) continue;
        w.row_idle = row;
        w.home_idle = {0.0f, 0.0f, 0.0f};
        host.model_position(row, &w.home_idle);
    }
    const float f = w.head.facing;
    // The facing mirrors the whole scene along z: with 1 the source lies at -39 and the impact at
    // 50, with -1 at 39 and -50.
    w.source_point = {0.0f, 0.0f, -39.0f * f};
    w.impact_point = {0.0f, 0.0f, 50.0f * f};
}

void place(int32_t row, const Vec& at) {
    // The check lets stage and send_home pass a missing monster's row without testing it first.
    if (row != kNoRow) fx_host().model_set_position(row, &at);
}

void stage(Work& w) {
    const FxHost& host = fx_host();
    // Model 553 takes the side the attack faces, model 11 the other.
    const float f = w.head.facing;
    if (w.row_right != kNoRow) {
        place(w.row_right, {kStageX * f, w.home_right.y, w.home_right.z});
        host.model_anim_play(w.row_right, kStageAnimation);
    }
    if (w.row_left != kNoRow) {
        place(w.row_left, {-kStageX * f, w.home_left.y, w.home_left.z});
        host.model_anim_play(w.row_left, kStageAnimation);
    }
    // Just the height changes, to 800; x and z stay, and send_home restores the full home
    // position.
    place(w.row_idle, {w.home_idle.x, kAwayY, w.home_idle.z});
    // The upper half of the owner mask names the monster whose model camera is used.
    MonsterMask viewer = w.head.owner >> 16;
    int32_t side = 0, slot = 0;
    if (host.mask_pop(&viewer, &side, &slot))
        host.model_camera_start(host.unit_model(side, slot), kCameraAnimation, 0.0f, 1.0f);
}

// Undoes stage with the positions that start recorded, so those must not be changed in between.
// The flash begins in the same tick as the jump back.
void send_home(Work& w) {
    place(w.row_right, w.home_right);
    place(w.row_left, w.home_left);
    place(w.row_idle, w.home_idle);
    fx_host().model_camera_release();
    fx_flash_fade_start(&w.flash, 16);
}

void flash_disc(Work& w) {
    // Slot 0 is written directly instead of being taken from the pool, as this is the one place
    // that starts a halo.
    FxRing& h = w.halos[0];
    std::memset(&h, 0, sizeof h);
    h.life = h.life0 = 2;
    h.flags = kFxRingNoFade | kFxRingOnTop;
    h.centre = {0xC0, 0xC0, 0xC0, 0xFF};
    h.segments = 9;
    h.radius = 60.0f;
    h.position = w.source_point;
}

void ribbon_spawn(Work& w, uint8_t life, uint8_t delay, uint8_t points, float half_width, float step, uint8_t core_a,
                  const float* xs, const float* zs) {
    // A full pool drops the ribbon without notice. One strike asks for 9 fan bolts, 1 long bolt
    // and 6 star bolts, 16 of the 40 records.
    FxBoltRibbon* b = fx_pool_take(w.ribbons, kRibbons);
    if (b == nullptr) return;
    std::memset(b, 0, sizeof(*b));
    b->life = b->life0 = life;
    b->delay = delay;
    b->flags = 0x01 | kFxBoltGrows;
    b->points = points;
    b->half_width = half_width;
    b->half_width_step = step;
    b->edge = {0x80, 0x80, 0x80, 0x00};
    b->core = {0x80, 0x80, 0x80, core_a};
    fx_bolt_ribbon_link(b, xs, zs);
}

// Mind the parameter order: colour b comes before colour a, but growth a before growth b.
void ring_spawn(Work& w, uint8_t life, FxRgba b, FxRgba a, float radius, float growth_a, float growth_b, const Vec& p) {
    FxTiltRing* r = fx_pool_take(w.rings, kRings);
    if (r == nullptr) return;
    std::memset(r, 0, sizeof(*r));
    r->life = r->total = life;
    r->colour_b = b;
    r->colour_a = a;
    r->segments = 9;
    r->radius_a = radius;
    r->growth_a = growth_a;
    r->growth_b = growth_b;
    r->position = p;
}

// A row of jagged points from `from` to `to`, `jitter` drawn for x then z of
// each inner point.
void jag_row(float* xs, float* zs, int32_t points, float fx, float fz, float tx, float tz, int32_t jitter) {
    const int32_t last = points - 1;
    xs[0] = fx, zs[0] = fz;
    xs[last] = tx, zs[last] = tz;
    const float n = static_cast<float>(last);
    // Both ends stay exact so that bolts meet at their common origin; inner points lie on the
    // straight line plus a random step. With 12 points from 0 to 66 and a jitter of 5, point 1
    // lies at 6 plus -5 to 3. At least two points are needed, or both ends would share one entry.
    for (int32_t k = 1; k < last; ++k) {
        const float fk = static_cast<float>(k);
        xs[k] = (tx - fx) / n * fk + fx + even_step(jitter);
        zs[k] = (tz - fz) / n * fk + fz + even_step(jitter);
    }
}

// The delay is left out here because strike sets it on its own copy for each burst.
constexpr FxRayBurstArm kStrikeRays = {.life = 16,
                                       .flags = kFxRaysUpward,
                                       .tip = {0x80, 0x80, 0x00, 0x00},
                                       .centre = {0x80, 0x80, 0x80, 0x20},
                                       .rays = 30,
                                       .rise = 0.35f,
                                       .reach = 18.0f,
                                       .half_width = 1.6f};

// Fills the pools for the main part in one go, with delays staggering what appears later. The
// longest pieces are timed to end together: delay plus life is 59 for the first ring, the bolts
// and the blade fields, and 118 + 59 = 177, the frame on which everyone goes home.
void strike(Layout* l) {
    Work& w = l->w;
    const float f = w.head.facing;
    // The small difference in height keeps the fast second ring out of the plane shared by the
    // rays and the first ring.
    const Vec p6 = {w.source_point.x, 0.06f, w.source_point.z};
    const Vec p5 = {w.source_point.x, 0.05f, w.source_point.z};
    for (int32_t i = 0; i < 6; ++i) {
        FxRayBurstArm arm = kStrikeRays;
        arm.delay = static_cast<uint8_t>(i);
        // Each star turns at its own random rate, drawn after its first byte.
        if (FxRayBurst* r = fx_ray_burst_pool_arm(w.bursts, kBursts, arm, l->random, p6))
            r->spin.y = fx_radians(static_cast<float>(fx_rnd(100) - 50) / 100.0f + 1.0f);
    }
    ring_spawn(w, 59, {0xC0, 0xC0, 0xC0, 0xC0}, {0xC0, 0x50, 0x00, 0x00}, 15.0f, 0.1f, 0.0f, p6);
    ring_spawn(w, 16, {0xC0, 0x60, 0x00, 0x00}, {0x80, 0x80, 0x80, 0x60}, 10.0f, 20.0f, 10.0f, p5);

    const float sx = w.source_point.x, sz = w.source_point.z;
    for (int32_t j = 0; j < kFans; ++j) {
        // The reach has the opposite sign to the facing, which turns the angles of 180 to 340
        // degrees towards the targets: with facing 1 and a reach of -70, the bolt at 260 degrees
        // ends about 69 further along positive z.
        const float reach = -70.0f * f + even_step(6);
        const float a = fx_radians(static_cast<float>(j * 20 + 180));
        jag_row(w.fan_x[j], w.fan_z[j], kFanPoints, sx, sz, fx_dcos(a) * reach + sx, fx_dsin(a) * reach + sz, 5);
        ribbon_spawn(w, 59, 0, kFanPoints, 1.2f, 0.0f, 0x40, w.fan_x[j], w.fan_z[j]);
    }

    // The long bolt steps along the level line from the owners' side through the targets.
    const Vec turn = {1.5707964f, fx_atan2(0.0f, 39.0f * f), 0.0f};
    Mtx m;
    mtx_euler_rotation(m, &turn);
    const Vec up = {0.0f, 7.0f, 0.0f};
    Vec s;
    mtx_mult_vec(m, &up, &s);
    w.long_x[0] = 0.0f, w.long_z[0] = -38.0f * f;
    // Here x alone is jagged, and the far end is too, unlike in jag_row. With facing 1 and a step
    // of 7 along z, the points run from -38 to 15 x 7 - 38 = 67, past the impact point at 50.
    for (int32_t k = 1; k < kLongPoints; ++k) {
        const float fk = static_cast<float>(k);
        w.long_x[k] = even_step(6) + s.x * fk;
        w.long_z[k] = s.z * fk - 38.0f * f;
    }
    ribbon_spawn(w, 59, 0, kLongPoints, 3.0f, 0.1f, 0x60, w.long_x, w.long_z);

    const float cx = w.impact_point.x, cz = w.impact_point.z;
    for (int32_t k = 0; k < kStars; ++k) {
        const bool diagonal = k < 4;
        // The first four arms stand at 45, 135, 225 and 315 degrees. Arms 4 and 5 get 720 and 900
        // degrees, which are 0 and 180, so they lie along x and are a little longer.
        const float a = fx_radians(static_cast<float>(diagonal ? k * 90 + 45 : k * 180));
        const float radius = diagonal ? 70.0f : 80.0f;
        jag_row(w.star_x[k], w.star_z[k], kStarPoints, cx, cz, cx + radius * fx_dcos(a), cz + radius * fx_dsin(a),
                diagonal ? 8 : 6);
        ribbon_spawn(w, 45, 14, kStarPoints, 4.0f, 0.1f, 0x60, w.star_x[k], w.star_z[k]);
    }

    // One field stands on each inner point of each arm, 36 of the 40 records; the shared centre
    // and the tips stay free. This must follow the loop above, which fills the points.
    for (int32_t row = 0; row < kStars; ++row) {
        for (int32_t m6 = 0; m6 < 6; ++m6) {
            FxPillarField* p = fx_pool_take(w.pillars, kPillars);
            if (p == nullptr) continue;
            std::memset(p, 0, sizeof(*p));
            // Fields further out start a tick later and live a tick less: the innermost has 16 +
            // 43 and the outermost 21 + 38, both 59.
            p->life = p->life0 = static_cast<uint8_t>(43 - m6);
            p->delay = static_cast<uint8_t>(16 + m6);
            p->flags = kFxPillarUpperHalf;
            p->blades = 18;
            p->seed = fx_rnd_byte();
            p->cell = 10;
            fx_pillar_field_link(p, l->random);
            p->height = 9.0f;
            p->spread = 3.5f;
            p->half_width = 1.0f;
            p->colour = {0x80, 0x60, 0x30, 0x18};
            p->position = {w.star_x[row][m6 + 1], 0.0f, w.star_z[row][m6 + 1]};
        }
    }
}

// A fragment spawn keeps the record's last turn.
void fragment_arm(FxFragment* g) {
    // There is no memset as in the other spawns, so callers must set spin, shape, size, speed and
    // position themselves or a reused record keeps its old ones.
    g->life = g->life0 = 12;
    g->delay = 0;
    g->flags = 0;
}

void bolt_fragments(Work& w) {
    for (int32_t i = 0; i < kBoltTries; ++i) {
        // Picks one of the six arms and one of its inner points 1 to 6, where the blade fields
        // stand. Both draws come before the pool is asked, so a full pool still uses them up.
        const int32_t t = fx_rnd(6), p = fx_rnd(6);
        FxFragment* g = fx_pool_take(w.fragments, kFragments);
        if (g == nullptr) continue;
        fragment_arm(g);
        for (uint8_t& d : g->spin_deg) d = nibble();
        g->shape = nibble() & 7;
        g->size = static_cast<float>(fx_rnd(250) - 125) / 100.0f + 3.0f;
        // Two speeds are possible, 3.5 and 5.5, as the draw is 0 or 1.
        g->y_speed = static_cast<float>(fx_rnd(2) * 200 - 200) / 100.0f + 5.5f;
        g->position = {w.star_x[t][p + 1], 0.0f, w.star_z[t][p + 1]};
    }
}

void source_fragments(Work& w) {
    for (int32_t i = 0; i < kSourceTries; ++i) {
        FxFragment* g = fx_pool_take(w.fragments, kFragments);
        // The pool can run full here: 15 fragments a tick, each living 12 ticks, would want 180
        // records against 120. The surplus is skipped.
        if (g == nullptr) continue;
        fragment_arm(g);
        for (uint8_t& d : g->spin_deg) d = nibble() & 7;
        g->shape = nibble() & 7;
        g->size = static_cast<float>(fx_rnd(100) - 50) / 100.0f + 1.0f;
        g->y_speed = static_cast<float>(fx_rnd(150) - 75) / 100.0f + 3.5f;
        g->position = w.source_point;
        // Scatters the fragments on a grid around the source, from -15 to 13 in steps of 2 on both
        // axes.
        g->position.x += static_cast<float>(fx_rnd(15) * 200 - 1500) / 100.0f;
        g->position.z += static_cast<float>(fx_rnd(15) * 200 - 1500) / 100.0f;
        g->position.y = 0.0f;
    }
}

uint8_t cutin_alpha(int32_t f) {
    if (f < 8) return static_cast<uint8_t>(f * 16);
    if (f < 28) return kFull;
    // The cast to a byte does the fading: 64 - 16 x 28 = -384 wraps to 128, the full value, frame
    // 29 gives 112, and frame 36 gives -512, which wraps to 0. That is why the cut-in ends at 36.
    return static_cast<uint8_t>(64 - 16 * f);
}

// The cut-in: a flash on frames 16 to 31, the two halves of the picture sliding
// in and out over two tinted bars.
void cutin_draw(int32_t f) {
    if (f < 0 || f > kCutinLast) return;
    if (f >= 16 && f <= 31) fx_screen_flash(static_cast<uint8_t>(256 - 8 * f), 0);
    // The slide stands still from frame 16 to 20 with k at 16, then goes on from there to 32 at
    // frame 36.
    const int32_t k = f < 16 ? f : (f <= 19 ? 16 : f - 4);
    // The cosine takes s from 640 at k = 0 down to 0 at k = 16 and back to 640 at k = 32.
    const float s = (fx_dcos(fx_radians(static_cast<float>(k) * 5.625f + 90.0f)) + 1.0f) * 640.0f;
    // The halves enter from opposite sides and leave on the far side: x0 goes from 320 over -320
    // to -960, x1 the other way. The formulas swap at frame 16, where s is 0 and both give -320,
    // so nothing jumps.
    const float x0 = f < 16 ? s - 320.0f : -320.0f - s;
    const float x1 = f < 16 ? -320.0f - s : s - 320.0f;
    const uint8_t a = cutin_alpha(f);
    fx_screen_panel({x0, -240.0f, x0 + 640.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f}, a, 0);
    fx_screen_panel({x1, 0.0f, x1 + 640.0f, 240.0f, 0.0f, 0.5f, 1.0f, 1.0f}, a, 0);
    const uint32_t bar_tex = fx_host().texture_lookup(kBarTexture);
    const FxRgba light = {0x80, 0x80, 0x80, a}, red = {0x80, 0x20, 0x20, a};
    FxScreenBar bar = {{-320.0f, 320.0f, 320.0f, -320.0f},
                       {-240.0f, -240.0f, 0.0f, 0.0f},
                       {0.0f, 1.0f, 1.0f, 0.0f},
                       {0.0f, 0.0f, 1.0f, 1.0f},
                       {light, light, red, red}};
    fx_screen_bar(bar, bar_tex, 0);
    // The second bar is the first one moved down by its own height with the colours turned over,
    // so the red edges meet in the middle of the screen.
    for (int i = 0; i < 4; ++i) bar.y[i] += 240.0f;
    bar.colour[0] = bar.colour[1] = red;
    bar.colour[2] = bar.colour[3] = light;
    fx_screen_bar(bar, bar_tex, 0);
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    // Tested before anything else, so the last frame neither starts nor draws a thing.
    if (frame == kEndFrame) return kFxTimelineFinished;
    // The hit and fragment windows use this raised count: kHitFirst 135 is frame 134, and kHitLast
    // 178 is frame 177, the tick that also sends everyone home.
    const int32_t n = frame + 1;
    // The frame events come before the pool ticks below, so whatever they start gets its first
    // tick at once; the picture is likewise captured before cutin_draw first shows it.
    if (frame == kCaptureFrame) fx_model_capture(w.head.owner, kViews, 2);
    if (frame == kStageFrame) stage(w);
    if (frame == kFlashDiscFrame) flash_disc(w);
    if (frame == kStrikeFrame) strike(l);
    if (frame == kOverlayFrame) {
        FxScreenOverlay& o = w.overlay;
        std::memset(&o, 0, sizeof o);
        o.life = o.life0 = 16;
        o.blend = kBlendAdd;
        o.margin = 1.0f;
        o.colour = {0x80, 0x78, 0x78, 0x00};
    }
    if (frame == kHomeFrame) send_home(w);
    // The overlay starts with alpha 0, and this already runs in its first tick, so it is ticked
    // with 10 first, then 20, 30 and so on while it lives.
    if (w.overlay.life != 0) w.overlay.colour.a = static_cast<uint8_t>(w.overlay.colour.a + kOverlayRise);
    if (n >= kBoltFragmentsFirst && n <= kBoltFragmentsLast) bolt_fragments(w);
    if (n >= kSourceFragmentsFirst && n <= kSourceFragmentsLast) source_fragments(w);
    cutin_draw(frame);
    fx_flash_fade_tick(&w.flash);
    fx_screen_overlay_tick(&w.overlay);
    fx_bolt_ribbons_tick(w.ribbons, kRibbons);
    fx_pillar_field_tick(w.pillars, kPillars);
    fx_tilt_rings_tick(w.rings, kRings);
    fx_ground_rings_tick(w.tex_rings, kTexRings);
    fx_fragments_tick(w.fragments, kFragments);
    fx_ray_burst_tick(w.bursts, kBursts);
    fx_ring_pool_tick(w.halos, kHalos);
    return n >= kHitFirst && n <= kHitLast ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

// A const at namespace scope is private to its source file in C++; extern makes it visible to the
// others.
extern const uint32_t z008_work_size = kWorkSize;

void z008_prolog() {}

void z008_epilog() { fx_timeline_light_camera_epilog(); }

int32_t z008_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
