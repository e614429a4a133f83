// z168: the joint attack of three monsters (models 871, 872 and 873). Their
// picture, taken on frame 0, slides in as three screen-high panels over tinted
// bars, flashes and slides out; they step into a row on the owners' side under
// the starting monster's model camera while small glows swell at their hands.
// A triangle of light builds between them: halos, beams and zigzags along its
// sides and to its centre, streaks and bursts pouring into the centre. Then it
// discharges at the centre mirrored onto the targets' side, a halo, a glint, a
// zigzag and a burst every tick of the hit window (frames 209 to 384), under
// white flashes and a screen zoom, and everyone goes back.
#include "game/game_div.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_cross_streaks.h"
#include "port/core/src/game/fxkit/fx_cutin.h"
#include "port/core/src/game/fxkit/fx_glints.h"
#include "port/core/src/game/fxkit/fx_glow_dots.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_zigzag.h"

namespace {

constexpr uint32_t kWorkSize = 9684;
constexpr FxTimelineDesc kDesc = {kWorkSize, nullptr, 0, nullptr, 0};
constexpr int32_t kHalos = 40, kZigzags = 24, kBeams = 3, kStreaks = 40, kBursts = 16, kGlints = 40, kDots = 60;
constexpr int32_t kMonsters = 3, kPoints = 2;
constexpr int32_t kModels[kMonsters] = {871, 872, 873};
constexpr int32_t kJoints[kPoints] = {61, 87};
constexpr int32_t kNoRow = -1;
constexpr MonsterMask kMaskServiceBits = 0x7FF;

constexpr int32_t kCaptureFrame = 0, kStageFrame = 27, kTriangleFrame = 119, kBeamFrame = 139, kWebFrame = 146;
constexpr int32_t kPourEndFrame = 181, kFlashFrame = 209, kZoomFrame = 369, kHomeFrame = 385, kEndFrame = 417;
// Counters after the tick's raise.
constexpr int32_t kTintFirst = 120, kTintLast = 151;
constexpr int32_t kWidenFirst = 140, kWidenLast = 157;
constexpr int32_t kGlowFirst = 29, kGlowLast = 375;
constexpr int32_t kPourFirst = 151, kPourLast = 177;
constexpr int32_t kDischargeFirst = 210, kDischargeLast = 369;
constexpr int32_t kHitFirst = 210, kHitLast = 385;

constexpr int32_t kStageAnimation = 3, kCameraAnimation = 3, kRestAnimation = 0;
constexpr float kRowX[kMonsters] = {0.0f, -32.0f, 32.0f}, kRowZ = -50.0f;
constexpr uint8_t kFlashTicks = 32;
constexpr uint8_t kZoomRise = 15;
constexpr uint8_t kBandRise = 2, kCentreRise = 5;
constexpr float kWidenStep = 0.02f;
constexpr int32_t kPourHalos = 9;  // the frame-181 halo takes one of the first nine
constexpr int32_t kGlowTexture = 63, kBarTexture = 62;

const FxCaptureView kViews[kMonsters] = {
    {871, {0.1f, 31.9f, 4.0f}, {1.3f, 33.4f, -6.6f}, {213, 426, 0, 480}, 0, 22.0f},
    {872, {0.05f, 32.05f, 4.3f}, {7.7f, 34.0f, -12.4f}, {0, 213, 0, 480}, 0, 22.2f},
    {873, {-0.1f, 31.6f, 4.3f}, {-6.5f, 40.4f, -35.7f}, {426, 640, 0, 480}, 0, 22.0f},
};

// A colour written as the little-endian word 0xAABBGGRR.
constexpr FxRgba rgba(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

// By monster (871, 872, 873), or by k = 0, 1, 2 where the look goes round them.
constexpr uint32_t kMonsterBands[kMonsters] = {0x00100080, 0x00004040, 0x00800010};
constexpr uint32_t kSpokeCores[kMonsters] = {0x40606080, 0x40608080, 0x40806060};
constexpr uint32_t kSpokeEdges[kMonsters] = {0x00000080, 0x00006060, 0x00800000};
constexpr uint32_t kStreakRims[kMonsters] = {0x00800000, 0x00000080, 0x00008000};
constexpr uint32_t kStreakAxes[kMonsters] = {0x50806060, 0x50606080, 0x50608060};
constexpr uint32_t kSparkBands[kMonsters] = {0x501000C0, 0x50004040, 0x50C00010};
constexpr uint32_t kGlintTips[kMonsters] = {0x100000C0, 0x1000C0C0, 0x10C00000};
// The triangle's sides, from monster to monster, and their beams' colours.
constexpr int32_t kSideFrom[kBeams] = {0, 1, 2}, kSideTo[kBeams] = {1, 2, 0};
constexpr uint32_t kBeamRims[kBeams] = {0x00200080, 0x00002020, 0x00800000};
constexpr uint32_t kBeamAxes[kBeams] = {0x40503080, 0x40206060, 0x40805050};

struct Work {
    FxTimelineHead head;
    int32_t row[kMonsters];  // kNoRow: no acting monster shows that model
    Vec home[kMonsters];
    Vec mid[kMonsters];  // between points 0 and 1, on frame 119
    Vec centroid;
    Vec mirror_point;  // the centroid on the targets' side
    FxRing halos[kHalos];
    FxZigzagLine zigzags[kZigzags];
    FxCrossBeam beams[kBeams];
    FxCrossStreakTo streaks[kStreaks];
    FxRayBurst bursts[kBursts];
    FxGlint glints[kGlints];
    FxGlowDot dots[kDots];
    FxFlashFade flash;
    FxScreenZoomPoint zoom;
};
struct Layout {
    Work w;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

int32_t draw_value() { return static_cast<int32_t>(fx_rand() >> 4); }
// ((r % n) x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

int32_t monster_of(int32_t model_id) {
    for (int32_t k = 0; k < kMonsters; ++k)
        if (kModels[k] == model_id) return k;
    return -1;
}

void start(Layout* l) {
    fx_timeline_start(l, kDesc);
    Work& w = l->w;
    const FxHost& host = fx_host();
    // A model that no acting monster shows is neither read nor moved.
    for (int32_t& row : w.row) row = kNoRow;
    MonsterMask rest = w.head.owner & kMaskServiceBits;
    int32_t side = 0, slot = 0;
    while (host.mask_pop(&rest, &side, &slot)) {
        const int32_t row = host.unit_model(side, slot);
        if (row < 0) continue;
        const int32_t k = monster_of(host.model_id(row));
        if (k < 0) continue;
        w.row[k] = row;
        host.model_position(row, &w.home[k]);
        for (int32_t p = 0; p < kPoints; ++p) {
            const int bound = host.model_set_point(row, p, kJoints[p]);
            host.trace_point_bind(p, kJoints[p], bound != 0);
        }
    }
}

void stage(Work& w) {
    const FxHost& host = fx_host();
    const float f = w.head.facing;
    for (int32_t k = 0; k < kMonsters; ++k) {
        if (w.row[k] == kNoRow) continue;
        const Vec at = {kRowX[k] * f, 0.0f, kRowZ * f};
        host.model_set_position(w.row[k], &at);
        host.model_anim_play(w.row[k], kStageAnimation);
    }
    // The upper half of the owner mask names the monster whose model camera is used.
    MonsterMask viewer = w.head.owner >> 16;
    int32_t side = 0, slot = 0;
    if (host.mask_pop(&viewer, &side, &slot))
        host.model_camera_start(host.unit_model(side, slot), kCameraAnimation, 0.0f, 1.0f);
}

void send_home(Work& w) {
    const FxHost& host = fx_host();
    for (int32_t k = 0; k < kMonsters; ++k) {
        if (w.row[k] == kNoRow) continue;
        host.model_set_position(w.row[k], &w.home[k]);
        host.model_anim_set(w.row[k], kRestAnimation);
        // A frame from 0 to 62 in steps of 2, so the three do not move as one.
        host.model_anim_seek(w.row[k], even_step(32) + 32.0f);
    }
    host.model_camera_release();
}

struct HaloLook {
    uint8_t life, delay, flags;
    uint32_t band, centre;
    float radius, width, radius_step;
};

// Writes the fields a spawn names; the rest keep what the record held.
void halo_set(FxRing& h, const HaloLook& look, const Vec& at) {
    h.life = h.life0 = look.life;
    h.delay = look.delay;
    h.flags = look.flags;
    h.band = rgba(look.band);
    h.centre = rgba(look.centre);
    h.segments = 9;
    h.radius = look.radius;
    h.width = look.width;
    h.growth = look.radius_step;
    h.position = at;
}

void halo_spawn(FxRing* pool, int32_t count, const HaloLook& look, const Vec& at) {
    FxRing* h = fx_pool_take(pool, count);
    if (h != nullptr) halo_set(*h, look, at);
}

struct ZigzagLook {
    uint8_t life, flags, gate;
    float width, jag;
};
constexpr ZigzagLook kWebZigzag = {239, 0x00, 96, 0.8f, 0.4f};
constexpr ZigzagLook kSparkZigzag = {4, 0x40, 0, 2.0f, 0.5f};

void zigzag_spawn(Work& w, const ZigzagLook& look, uint32_t edge, uint32_t core, const Vec& from, const Vec& to) {
    FxZigzagLine* z = fx_pool_take(w.zigzags, kZigzags);
    if (z == nullptr) return;
    z->life = z->life0 = look.life;
    z->delay = 0;
    z->flags = look.flags;
    z->gate = look.gate;
    z->count = 8;
    z->steps = 2;
    z->reach = 1.0f;
    z->half_width = look.width;
    z->jag = look.jag;
    z->edge = rgba(edge);
    z->core = rgba(core);
    z->start = from;
    z->end = to;
}

// A burst armed again goes on turning as its last run left it.
constexpr FxRayBurstArm kSmallBurst = {.life = 16,
                                       .tip = rgba(0x60004000),
                                       .centre = rgba(0x30808080),
                                       .rays = 10,
                                       .rise = 1.0f,
                                       .reach = 5.0f,
                                       .half_width = 0.7f,
                                       .keep_turn = true,
                                       .keep_spin = true};
constexpr FxRayBurstArm kPourBurst = {.life = 28,
                                      .tip = rgba(0x00604040),
                                      .centre = rgba(0x20808080),
                                      .rays = 200,
                                      .rise = 1.0f,
                                      .reach = 4.0f,
                                      .half_width = 0.7f,
                                      .spin = {0.0f, 0.0139626f, 0.0f},
                                      .keep_turn = true};

void small_burst(Layout* l) { fx_ray_burst_pool_arm(l->w.bursts, kBursts, kSmallBurst, l->random, l->w.centroid); }

void triangle(Work& w) {
    const FxHost& host = fx_host();
    for (int32_t k = 0; k < kMonsters; ++k) {
        // A monster that is not there leaves its midpoint at the arena's centre;
        // a point that gives no position stands where the monster does.
        Vec a = w.home[k];
        if (w.row[k] != kNoRow) host.model_position(w.row[k], &a);
        Vec b = a;
        if (w.row[k] != kNoRow) {
            host.model_point_position(w.row[k], 0, &a);
            host.model_point_position(w.row[k], 1, &b);
        }
        w.mid[k] = {a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f, a.z + (b.z - a.z) * 0.5f};
        halo_set(w.halos[k], {255, 4, 0xCC, kMonsterBands[k], 0xB0B0B0B0, 13.0f, 2.5f, 0.0f}, w.mid[k]);
    }
    const Vec* m = w.mid;
    w.centroid = {(m[0].x + m[1].x + m[2].x) / 3.0f, (m[0].y + m[1].y + m[2].y) / 3.0f,
                  (m[0].z + m[1].z + m[2].z) / 3.0f};
    w.mirror_point = {w.centroid.x, w.centroid.y, -w.centroid.z};
}

void beams(Work& w) {
    for (int32_t s = 0; s < kBeams; ++s) {
        FxCrossBeam* b = fx_pool_take(w.beams, kBeams);
        if (b == nullptr) return;
        b->life = b->life0 = 246;
        b->delay = 0;
        b->flags = 0;
        b->spare = 1.0f;
        b->width = 0.0f;
        b->rim = rgba(kBeamRims[s]);
        b->axis = rgba(kBeamAxes[s]);
        b->from = w.mid[kSideFrom[s]];
        b->to = w.mid[kSideTo[s]];
    }
}

void web(Work& w) {
    for (int32_t s = 0; s < kBeams; ++s)
        zigzag_spawn(w, kWebZigzag, 0x00800000, 0x38805050, w.mid[kSideFrom[s]], w.mid[kSideTo[s]]);
    halo_set(w.halos[4], {239, 0, 0xC6, 0x40C00000, 0xC0C0C0C0, 7.0f, 0.0f, 0.0f}, w.centroid);
    for (int32_t k = 0; k < kMonsters; ++k)
        zigzag_spawn(w, kWebZigzag, kSpokeEdges[k], kSpokeCores[k], w.mid[k], w.centroid);
}

void pour_end(Layout* l) {
    Work& w = l->w;
    fx_ray_burst_arm(&w.bursts[0], kPourBurst, l->random, w.centroid);
    halo_spawn(w.halos, kPourHalos, {28, 0, 0xC0, 0x40600040, 0xC0C0C0C0, 56.0f, 3.0f, -2.0f}, w.centroid);
}

void zoom_start(Work& w) {
    FxScreenZoomPoint& z = w.zoom;
    z.life = z.life0 = 16;
    z.delay = 0;
    z.flags = 0;
    z.blend = 1;
    z.inset = 0.01f;
    z.centre_colour = z.edge_colour = rgba(0x00807878);
    z.centre = w.mirror_point;
}

// Two glows a monster, a little off its points 0 and 1.
void glows(Work& w) {
    const FxHost& host = fx_host();
    for (int32_t k = 0; k < kMonsters; ++k) {
        if (w.row[k] == kNoRow) continue;
        for (int32_t p = 0; p < kPoints; ++p) {
            // A full pool drops the glow before its draws. A point that gives no
            // position drops it after them, so the game's random sequence goes
            // on as with the point; a glow at no known place is not shown.
            FxGlowDot* d = fx_pool_take(w.dots, kDots);
            if (d == nullptr) continue;
            Vec at = {0.0f, 0.0f, 0.0f};
            const bool placed = host.model_point_position(w.row[k], p, &at) != 0;
            at.x += even_step(6);
            at.y += even_step(6);
            at.z += even_step(6);
            if (!placed) continue;
            d->life = d->life0 = 10;
            d->delay = 0;
            d->flags = kFxGlowDotNoFade;
            d->size = 3.0f;
            d->position = at;
        }
    }
}

// Streaks from round the centre into it, and a burst at it.
void pour(Layout* l) {
    Work& w = l->w;
    for (int32_t k = 0; k < kMonsters; ++k) {
        FxCrossStreakTo* s = fx_pool_take(w.streaks, kStreaks);
        if (s == nullptr) continue;
        s->life = s->life0 = static_cast<uint8_t>((((fx_rand() & 0xFF) >> 4) & 3) | 8);
        s->delay = 0;
        s->flags = 0x43;
        s->width = static_cast<float>(fx_rnd(50) - 25) / 100.0f + 0.5f;
        s->rim = rgba(kStreakRims[k]);
        s->axis = rgba(kStreakAxes[k]);
        s->head = w.centroid;
        s->head.z += even_step(60);
        s->head.x += even_step(60);
        s->head.y += even_step(60);
    }
    small_burst(l);
}

// The height's step: ((r rem W) x 200 - W x 100) / 100 with W the point's
// height, a remainder by 0 being r itself; wide enough for any height.
float height_step(float height) {
    const int32_t span = fx_trunc(height);
    const int64_t m = FX_MOD(draw_value(), span);
    return static_cast<float>((m * 200 - ((int64_t{span} * 200) >> 1)) / 100);
}

// One spark of the discharge round the mirrored point, in the colours of k.
void discharge(Layout* l, int32_t k) {
    Work& w = l->w;
    Vec q = w.mirror_point;
    q.x += even_step(60);
    q.y += height_step(w.mirror_point.y);
    q.z += even_step(15);
    halo_spawn(w.halos, kHalos, {16, 0, 0x84, kSparkBands[k], 0xA0808080, 5.0f, 3.0f, 1.2f}, q);
    FxGlint* g = fx_pool_take(w.glints, kGlints);
    if (g != nullptr) {
        g->life = g->life0 = 16;
        g->delay = 0;
        g->flags = 0x83;
        g->base = rgba(0xC0808080);
        g->tip = rgba(kGlintTips[k]);
        g->grow_frames = 12;
        g->width = 0.6f;
        g->length = 6.0f;
        g->angle = 0.0f;
        g->length_step = 4.0f;
        g->angle_step = 0.0f;
        g->position = q;
    }
    zigzag_spawn(w, kSparkZigzag, kSpokeEdges[k], kSpokeCores[k], w.centroid, q);
    small_burst(l);
}

// ---- the cut-in ----

constexpr int32_t kCutinLast = 48;
constexpr int32_t kSlideFrames = 8, kFirstSlide = 4, kAllAtRest = 28, kSlideOut = 32;
constexpr int32_t kCutinFlashFirst = 28, kCutinFlashLast = 43;
constexpr float kPanelWidth = 213.0f, kScreenHeight = 480.0f;
constexpr uint8_t kFull = 0x80;

struct Panel {
    FxScreenRect rest;
    float slide_x0;  // where its slide ends: panel C's stops ten short of its rest
    int32_t bucket;
    bool rises;      // slides out upwards
};
// Left, middle and right thirds of copy target 3, each in front of its bar.
const Panel kPanels[kMonsters] = {
    {{-320.0f, -240.0f, -107.0f, 240.0f, 0.0f, 0.0f, 0.33281f, 1.0f}, -320.0f, 0, true},
    {{-106.5f, -240.0f, 106.5f, 240.0f, 0.33437f, 0.0f, 0.66562f, 1.0f}, 213.0f - 320.0f, 2, false},
    {{106.0f, -240.0f, 320.0f, 240.0f, 0.66562f, 0.0f, 1.0f, 1.0f}, 416.0f - 320.0f, 4, true},
};

struct Bar {
    float x0, x1;
    uint32_t tint;  // at its left corners, white at its right ones
    float v_left, v_right;  // the texture runs across the bar
    int32_t bucket;
};
const Bar kBars[kMonsters] = {
    {-320.0f, -107.0f, 0x80208020, 0.5f, 0.0f, 1},
    {-107.0f, 106.0f, 0x80802020, 1.0f, 0.5f, 3},
    {106.0f, 320.0f, 0x80202080, 0.5f, 0.0f, 5},
};

// Panels slide in over eight frames each, from frame 4, one after another.
void panels_in(int32_t f) {
    const int32_t sliding = (f - kFirstSlide) / kSlideFrames;
    for (int32_t p = 0; p < sliding; ++p) fx_screen_panel(kPanels[p].rest, kFull, kPanels[p].bucket);
    const int32_t k = (f - kFirstSlide) % kSlideFrames;
    const float s = fx_dcos(fx_radians(static_cast<float>(k) * 11.25f + 90.0f)) + 1.0f;
    const Panel& panel = kPanels[sliding];
    FxScreenRect r = panel.rest;
    r.x0 = -kPanelWidth * s + panel.slide_x0;
    r.x1 = r.x0 + kPanelWidth;
    fx_screen_panel(r, static_cast<uint8_t>(16 * k), panel.bucket);
}

// From frame 32 the outer panels rise off the screen and the middle one sinks.
void panels_out(int32_t f, uint8_t alpha) {
    const float t = fx_dcos(fx_radians(static_cast<float>(f - kSlideOut) * 5.625f + 180.0f)) + 1.0f;
    for (const Panel& panel : kPanels) {
        FxScreenRect r = panel.rest;
        r.y0 = (panel.rises ? -kScreenHeight : kScreenHeight) * t - 240.0f;
        r.y1 = r.y0 + kScreenHeight;
        fx_screen_panel(r, alpha, panel.bucket);
    }
}

void bars(uint8_t alpha) {
    const uint32_t texture = fx_host().texture_lookup(kBarTexture);
    for (const Bar& b : kBars) {
        FxRgba tint = rgba(b.tint), white = rgba(0x80808080);
        tint.a = white.a = alpha;
        const FxScreenBar bar = {{b.x0, b.x1, b.x1, b.x0},
                                 {-240.0f, -240.0f, 240.0f, 240.0f},
                                 {0.0f, 0.0f, 1.0f, 1.0f},
                                 {b.v_left, b.v_right, b.v_right, b.v_left},
                                 {tint, white, white, tint}};
        fx_screen_bar(bar, texture, b.bucket);
    }
}

void cutin_draw(int32_t f) {
    if (f < 0 || f > kCutinLast) return;
    if (f >= kCutinFlashFirst && f <= kCutinFlashLast) fx_screen_flash(static_cast<uint8_t>(0x60 - 8 * f), 0);
    const auto fading = static_cast<uint8_t>(kFull - 8 * f);
    if (f >= kSlideOut) {
        panels_out(f, fading);
    } else if (f >= kAllAtRest) {
        for (const Panel& panel : kPanels) fx_screen_panel(panel.rest, kFull, panel.bucket);
    } else if (f >= kFirstSlide) {
        panels_in(f);
    }
    bars(f < kFirstSlide ? static_cast<uint8_t>(32 * f) : (f < kSlideOut ? kFull : fading));
}

// ---- the tick ----

bool within(int32_t n, int32_t first, int32_t last) { return n >= first && n <= last; }

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    const int32_t n = frame + 1;
    if (frame == kCaptureFrame) fx_model_capture(w.head.owner, kViews, kMonsters);
    if (frame == kStageFrame) stage(w);
    if (frame == kTriangleFrame) triangle(w);
    if (frame == kBeamFrame) beams(w);
    if (frame == kWebFrame) web(w);
    if (frame == kPourEndFrame) pour_end(l);
    if (frame == kFlashFrame) fx_flash_fade_start(&w.flash, kFlashTicks);
    if (frame == kZoomFrame) zoom_start(w);
    if (frame == kHomeFrame) {
        fx_flash_fade_start(&w.flash, kFlashTicks);
        send_home(w);
    }
    if (w.zoom.life != 0) {
        w.zoom.centre_colour.a = static_cast<uint8_t>(w.zoom.centre_colour.a + kZoomRise);
        w.zoom.edge_colour.a = static_cast<uint8_t>(w.zoom.edge_colour.a + kZoomRise);
    }
    if (within(n, kTintFirst, kTintLast)) {
        for (int32_t k = 0; k < kMonsters; ++k) {
            w.halos[k].band.a = static_cast<uint8_t>(w.halos[k].band.a + kBandRise);
            w.halos[k].centre.a = static_cast<uint8_t>(w.halos[k].centre.a + kCentreRise);
        }
    }
    if (within(n, kWidenFirst, kWidenLast))
        for (FxCrossBeam& b : w.beams) b.width += static_cast<float>(n - kWidenFirst) * kWidenStep;
    if (within(n, kGlowFirst, kGlowLast)) glows(w);
    if (within(n, kPourFirst, kPourLast)) pour(l);
    if (within(n, kDischargeFirst, kDischargeLast)) discharge(l, n % kMonsters);
    fx_flash_fade_tick(&w.flash);
    fx_screen_zoom_point_tick(&w.zoom);
    cutin_draw(frame);
    fx_zigzag_lines_tick(w.zigzags, kZigzags);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_glints_tick(w.glints, kGlints);
    fx_ray_burst_tick(w.bursts, kBursts);
    fx_cross_beams_tick(w.beams, kBeams);
    fx_glow_dots_tick(w.dots, kDots, kGlowTexture);
    fx_cross_streaks_to_tick(w.streaks, kStreaks, w.centroid);
    return within(n, kHitFirst, kHitLast) ? kFxTimelineHitThree : kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t z168_work_size = kWorkSize;

void z168_prolog() {}

void z168_epilog() { fx_timeline_light_camera_epilog(); }

int32_t z168_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
