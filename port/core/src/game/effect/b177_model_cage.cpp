// b177: an eleven-second effect built round one monster's model: a huge faint
// disc and a star of glints, a cage of textured bands turning round it while
// sparks burst about it, a faint picture of the model over the screen that
// brightens late, drifting light blobs rising in two arcs, small sparks
// raining from its points, sprites flashed on the screen, an afterimage of the
// screen and at the end a stack of ever larger copies of its picture. It never
// reports a hit.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_billboards.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_glints.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_screen_overlay.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// A frame counter drives three layers of work. Single frames arm long-lived parts, ranges of
// frames throw a few billboards each, and the tick adjusts parts already running, such as the
// model picture's colour and layer count. Parts live in fixed pools where a life of zero marks a
// free slot, and each pool's tick both ages and draws it. Arming therefore comes before the ticks,
// and positions that follow the model are rewritten each frame in between. The model's mask, taken
// once at the start, is the source of the centre, the points and the rendered picture.
constexpr uint32_t kWorkSize = 14352;
constexpr int32_t kBandTexture = 47;
constexpr int32_t kUnreadTextures[3] = {38, 45, 54};
// Code below names points by their place in this table, not by joint: point 0 is joint 106 and
// point 8 is joint 82.
constexpr int32_t kPointJoints[10] = {106, 83, 84, 39, 50, 53, 12, 14, 82, 85};
// Some slots are fixed: halo 0 is the opening disc, halo 1 the cage's, and the cage fills all 36
// bands. The two groups of blobs need 20 + 9 of the 30 turning sprites, and the screen bursts 3 x
// 6 = 18 of their 30.
constexpr int32_t kHalos = 3, kGlints = 8, kTurnSprites = 30, kBands = 36, kScreenSprites = 30;
// The tick stops on this frame before drawing, so 328 is the last frame seen.
constexpr int32_t kEndFrame = 329;

// A camera-facing square that turns in its plane and eases to a stop.
struct TurnSprite {
    // Life 0 means the slot is free. Delay runs out first, without using up life, and life0 keeps
    // the starting value so that the age can be worked out.
    uint8_t life, delay, life0, flags;
    // Frames until the movement has eased to nothing; with 0 the square does not move at all.
    int32_t ease_frames;
    FxRgba colour;
    float size, size_step;
    float angle, angle_step;  // degrees
    Vec position;
    Vec velocity;
};
static_assert(sizeof(TurnSprite) == 52);

// The same square on the screen, its position in pixels from the top left.
struct ScreenTurnSprite {
    uint8_t life, delay, life0, flags;
    FxRgba colour;
    float size, size_step;
    float angle, angle_step;
    Vec position;
    Vec velocity;
};
static_assert(sizeof(ScreenTurnSprite) == 48);

// A curved textured band: a piece of a cylinder's wall round the local z axis.
struct Band {
    uint8_t life, delay, life0, flags;
    uint32_t tex;
    FxRgba mid;   // on the middle line
    FxRgba edge;  // on the two edges
    uint8_t segments;      // a quarter turn's, at most 9
    uint8_t arc_segments;  // how many are drawn
    uint8_t pad[2];
    float radius, half_height;
    float u_offset, u_span, u_speed;
    float twist;  // degrees about the local y axis, before the rotation
    Vec position;
    Vec rotation;
};
static_assert(sizeof(Band) == 68);

constexpr uint8_t kSpriteGlow = 0x01;  // texture 0 added; else texture 58 blended
constexpr uint8_t kSpriteOnTop = 0x02;
constexpr uint8_t kSpriteNoFade = 0x40;
constexpr uint8_t kSpriteFront = 0x80;
constexpr uint8_t kBandOnTop = 0x01, kBandSwapUv = 0x02, kBandFadeIn = 0x04, kBandTaper = 0x08, kBandNoFade = 0x40;
constexpr uint8_t kZoomOnTop = 0x02, kZoomLarge = 0x04;

struct Work {
    int32_t frame;
    MonsterMask model;  // the monster the effect is built round
    uint32_t band_tex;
    uint32_t unread_tex[3];
    FxRing halos[kHalos];
    FxGlint glints[kGlints];
    TurnSprite turn_sprites[kTurnSprites];
    Band bands[kBands];
    FxScreenZoom model_zoom;
    FxScreenOverlay overlay;
    FxBillboard billboards[kFxBillboards];
    ScreenTurnSprite screen_sprites[kScreenSprites];
    Vec anchor;
};
struct Layout {
    Work w;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Layout) == kWorkSize);

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>((fx_rnd(n) * 200 - n * 100) / 100); }

// The model's points and bounding centre; a value that cannot be read is the origin.
Vec point(const Work& w, int32_t n) {
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_host().point_position(w.model, n, &p);
    return p;
}
Vec centre(const Work& w) {
    Vec c = {0.0f, 0.0f, 0.0f};
    fx_mask_position(w.model, &c);
    return c;
}
Vec midpoint(const Vec& a, const Vec& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }

void start(Layout* l) {
    // Clears every life, so all pools start empty, and sets the frame counter to 0.
    std::memset(l, 0, sizeof(*l));
    Work& w = l->w;
    const FxHost& host = fx_host();
    // Read once; all later positions and pictures use this stored mask, even if the host's target
    // changes.
    w.model = host.target_mask();
    for (uint8_t& b : l->random) b = fx_rnd_byte();
    w.band_tex = host.texture_take(kBandTexture);
    for (int32_t i = 0; i < 3; ++i) w.unread_tex[i] = host.texture_take(kUnreadTextures[i]);
    for (int32_t i = 0; i < 10; ++i) {
        // A point that fails to bind is only traced, and the effect carries on without it.
        const int ok = host.bind_point(w.model, i, kPointJoints[i]);
        host.trace_point_bind(i, kPointJoints[i], ok != 0);
    }
}

void opening(Work& w) {
    const Vec c = centre(w);
    // Taken directly, not through the pool. Its position is set just this once, so unlike halo 1
    // it does not follow the model.
    FxRing& h = w.halos[0];
    std::memset(&h, 0, sizeof h);
    h.life = h.life0 = 18;
    h.flags = kFxRingTintedRim | kFxRingOnTop;
    h.band = {0x00, 0x00, 0x40, 0x80};
    h.centre = {0x80, 0x80, 0x80, 0x50};
    h.segments = 9;
    h.radius = 1000.0f;
    h.position = c;
    constexpr float kWidths[8] = {50, 20, 20, 20, 40, 20, 20, 20};
    constexpr float kLengths[8] = {240, 60, 80, 60, 120, 60, 80, 60};
    constexpr float kSteps[8] = {140, 30, 50, 30, 80, 30, 50, 30};
    for (int32_t i = 0; i < 8; ++i) {
        FxGlint* g = fx_pool_take(w.glints, kGlints);
        if (g == nullptr) continue;
        std::memset(g, 0, sizeof(*g));
        g->life = g->life0 = 18;
        g->flags = kFxGlintShrinkWidth | kFxGlintFront;
        g->base = {0xA0, 0xA0, 0xC0, 0xC0};
        g->tip = {0x00, 0x00, 0xC0, 0x20};
        g->grow_frames = 12;
        g->width = kWidths[i];
        g->length = kLengths[i];
        // The eight angles run from -30 to 127.5 degrees. The two longest glints, entries 0 and 4,
        // stand at -30 and 60, a right angle apart.
        g->angle = static_cast<float>(i) * 22.5f - 30.0f;
        g->length_step = kSteps[i];
        g->angle_step = -5.0f;
        g->position = c;
    }
}

void cage(Work& w) {
    for (int32_t m = 0; m < kBands; ++m) {
        // The slots are overwritten without being cleared, so any field the drawing reads must be
        // set here; position is the exception, as the tick writes it each frame before the bands
        // are drawn.
        Band& b = w.bands[m];
        b.life = b.life0 = 46;
        b.delay = 0;
        b.flags = kBandOnTop | kBandSwapUv | kBandFadeIn | kBandTaper;
        b.tex = w.band_tex;
        b.mid = {0x80, 0x80, 0x80, 0xC0};
        b.edge = {0x80, 0x80, 0x80, 0x40};
        b.segments = 9;
        // With nine segments to a quarter turn each covers 10 degrees, so a band spans 120
        // degrees.
        b.arc_segments = 12;
        b.radius = 300.0f;
        b.half_height = 90.0f;
        b.u_offset = fx_rnd_spread(201, 2.0f);
        b.u_span = 2.0f;
        b.u_speed = -0.1f;
        // 36 steps of 15 degrees make one and a half turns, so bands 24 to 35 repeat the angles of
        // bands 0 to 11 and differ from them by their random texture offset.
        b.twist = static_cast<float>(m) * 15.0f;
        b.rotation = {3.1415927f, 1.5707964f, 0.0f};
    }
    // Its position stays zero here; the tick puts it on the model's centre before the rings are
    // drawn, in this same frame.
    FxRing& h = w.halos[1];
    std::memset(&h, 0, sizeof h);
    h.life = h.life0 = 46;
    h.flags = kFxRingSlowDisc | kFxRingTintedRim | kFxRingOnTop;
    h.band = {0x00, 0x00, 0x40, 0x20};
    h.centre = {0x80, 0x80, 0x80, 0x80};
    h.segments = 9;
    h.radius = 500.0f;
}

struct TurnSpriteLook {
    int32_t ease_frames;
    FxRgba colour;
    float size, size_step;
};

// Gives null when the pool is full, so callers must test it before setting a velocity, which is
// zero until they do.
TurnSprite* turn_sprite(Work& w, const TurnSpriteLook& look, float angle, const Vec& at) {
    TurnSprite* s = fx_pool_take(w.turn_sprites, kTurnSprites);
    if (s == nullptr) return nullptr;
    std::memset(s, 0, sizeof(*s));
    s->life = s->life0 = static_cast<uint8_t>(150 + (fx_rnd_byte() & 15));
    s->ease_frames = look.ease_frames;
    s->colour = look.colour;
    s->size = look.size;
    s->size_step = look.size_step;
    s->angle = angle;
    s->position = at;
    return s;
}

void rising_blobs(Work& w) {
    const Vec c = centre(w);
    // Kept in the work because the second group of blobs, 236 frames later, is placed from it;
    // that group relies on this one having run.
    w.anchor = {c.x, point(w, 0).y, c.z};
    const TurnSpriteLook look = {32, {0x80, 0x80, 0x80, 0x30}, 75.0f, 0.6f};
    for (int32_t g = 0; g < 20; ++g) {
        // Angles go from -90 to 81 degrees, so x runs from -137.5 through 0 at the eleventh blob
        // to about 135.8, with the blobs closer together near the ends.
        const float a = fx_radians(static_cast<float>(-90 + 9 * g));
        const Vec at = {w.anchor.x + fx_dsin(a) * 137.5f, w.anchor.y - 30.0f,
                        w.anchor.z + static_cast<float>(2 * g) + 550.0f};
        // even_step(2) is -2 or 0, so the speed is 2 or 4. The easing factors over 32 frames add
        // up to 15.5, which gives a total movement of 31 or 62 units.
        if (TurnSprite* s = turn_sprite(w, look, static_cast<float>(g) * 17.0f, at)) s->velocity.y = even_step(2) + 4.0f;
    }
}

void drifting_blobs(Work& w) {
    // Armed at frame 287, these get 42 updates before the end, so their 80-frame easing is cut off
    // while they still move.
    const TurnSpriteLook look = {80, {0x80, 0x80, 0x80, 0x40}, 60.0f, 0.4f};
    for (int32_t e = 0; e < 9; ++e) {
        const float a = fx_radians(static_cast<float>(-90 + 20 * e));
        const Vec at = {w.anchor.x + fx_dsin(a) * 66.666664f, w.anchor.y - 20.0f, w.anchor.z + 200.0f};
        if (TurnSprite* s = turn_sprite(w, look, static_cast<float>(e) * 12.5f, at)) s->velocity.x = fx_rnd_spread(100, -1.0f);
    }
}

// One zoom slot serves both uses. There is no clearing, so each field the zoom's tick uses is set
// here, including the layer count, which goes back to 1.
void arm_zoom(Work& w, uint8_t life, uint8_t flags, uint8_t blend, float inset, FxRgba colour) {
    FxScreenZoom& z = w.model_zoom;
    z.life = z.full_life = life;
    z.delay = 0;
    z.flags = flags;
    z.layer_count = 1;
    z.blend_mode = blend;
    z.mask = w.model;
    z.inset = inset;
    z.colour = colour;
}

void arm_overlay(Work& w, uint8_t life, FxRgba colour) {
    FxScreenOverlay& o = w.overlay;
    // Arming replaces whatever overlay is running.
    std::memset(&o, 0, sizeof o);
    o.life = o.life0 = life;
    o.flags = kFxOverlayFades;
    o.colour = colour;
}

struct ScreenBurst {
    uint8_t life, delay_step;
    FxRgba colour;
    float size;
    float x0, x_step, y0, y_step;
};

void screen_burst(Work& w, const ScreenBurst& b) {
    constexpr float kGrowth[6] = {1.0f, 0.6f, 1.0f, 0.4f, 0.6f, 0.3f};
    for (int32_t k = 0; k < 6; ++k) {
        ScreenTurnSprite* s = fx_pool_take(w.screen_sprites, kScreenSprites);
        if (s == nullptr) continue;
        std::memset(s, 0, sizeof(*s));
        s->life = s->life0 = b.life;
        // The sprites of a burst appear one after another: with a step of 3 the six start 0, 3, 6,
        // 9, 12 and 15 frames late.
        s->delay = static_cast<uint8_t>(b.delay_step * k);
        s->colour = b.colour;
        s->size = b.size;
        // x is stepped and then shifted by an even number from -10 to 8, while y follows its step
        // exactly.
        s->position.x = b.x0 + b.x_step * static_cast<float>(k) + even_step(10);
        s->position.y = b.y0 + b.y_step * static_cast<float>(k);
        s->angle = even_step(180);
        s->angle_step = fx_rnd_spread(10, 0.0f);
        s->velocity.x = fx_rnd_spread(10, 0.0f);
        s->velocity.y = 0.5f;
        s->size_step = kGrowth[k];
    }
}

// Each case fires once, as the counter rises by one per call. The numbers are tied to ranges
// tested in the tick and in the windows, so moving one may mean moving the other.
void events(Work& w, int32_t f) {
    switch (f) {
        case 1:
            opening(w);
            break;
        case 13:
            cage(w);
            break;
        case 51:
            rising_blobs(w);
            break;
        case 53:
            // Drawn on frames 53 to 210. It starts black and faint and is brightened by the tick
            // during its last 32 frames.
            arm_zoom(w, 158, 0x01 | kZoomOnTop, 0, 0.0f, {0x00, 0x00, 0x00, 0x10});
            break;
        case 103:
            for (int32_t i = 0; i < 2; ++i) {
                // Reuses the first two opening glints' slots directly; those lived 18 frames from
                // frame 1 and are long finished.
                FxGlint& g = w.glints[i];
                std::memset(&g, 0, sizeof g);
                // Longer than the 226 frames left, so these two last until the effect ends.
                g.life = g.life0 = 240;
                g.flags = kFxGlintShrinkWidth | kFxGlintNoFade | kFxGlintFront;
                g.base = {0xC0, 0x20, 0x20, 0x60};
                g.tip = {0xC0, 0x00, 0x00, 0x00};
                g.grow_frames = 191;
                g.width = 0.5f;
                g.length = 2.0f;
                g.angle = i == 0 ? 29.0f : -29.0f;
                g.position = point(w, 1 + i);
            }
            break;
        case 211:
            // Starts the frame after the model picture's last one. Its 150 frames would outlast
            // the effect, but the overlay armed at 290 replaces it.
            arm_overlay(w, 150, {0x80, 0x80, 0x80, 0x58});
            break;
        case 213:
            screen_burst(w, {24, 2, {0x70, 0x70, 0x70, 0x40}, 12.0f, 240.0f, -10.0f, 240.0f, 30.0f});
            break;
        case 214:
            screen_burst(w, {30, 3, {0x70, 0x70, 0x70, 0x50}, 25.0f, 520.0f, 4.0f, 240.0f, 30.0f});
            break;
        case 215:
            screen_burst(w, {32, 3, {0x70, 0x70, 0x70, 0x50}, 20.0f, 120.0f, -4.0f, 300.0f, 25.0f});
            break;
        case 287:
            drifting_blobs(w);
            break;
        case 290:
            arm_overlay(w, 17, {0x80, 0x80, 0x80, 0x80});
            break;
        case 291:
            // A life of 38 covers frames 291 to 328 exactly, the same frames on which the tick
            // adds layers.
            arm_zoom(w, 38, 0x01 | kZoomLarge, 1, 0.01f, {0x80, 0x80, 0x80, 0x0C});
            break;
        default:
            break;
    }
}

FxBillboard* billboard(Work& w) {
    FxBillboard* b = fx_pool_take(w.billboards, kFxBillboards);
    // Cleared on being taken, so callers set only what differs from zero; a full pool gives null
    // and that particle is simply dropped.
    if (b != nullptr) std::memset(b, 0, sizeof(*b));
    return b;
}

// Yields 0x00, 0x10, 0x20 or 0x30, two bits that do not overlap the spark flags 0x45 they are
// combined with.
uint8_t quarter_turn() { return static_cast<uint8_t>(fx_rand() & 0x30); }

constexpr uint8_t kSparkFlags = kFxBillboardPlain | kFxBillboardGravity | kFxBillboardNoFade;  // 0x45

// Warm sparks falling from a point: windows C, D and E.
void warm_spark(FxBillboard* b, uint8_t life, uint8_t flags, int32_t green_mask, const Vec& at) {
    // Writes flags, colour, size, position and life, but leaves delay, velocity and size step
    // alone. Callers may set a delay beforehand, while anything based on size or position has to
    // come afterwards.
    b->flags = static_cast<uint8_t>(flags | quarter_turn());
    b->colour = {0x30, static_cast<uint8_t>(0x30 + (fx_rnd_byte() & green_mask)), 0x60, 0x70};
    b->size = fx_rnd_spread(300, 2.0f);
    b->position = at;
    b->life = b->life0 = life;
}

void windows(Work& w, int32_t f, const Vec& c) {
    if (f >= 29 && f <= 50) {
        for (int32_t i = 0; i < 18; ++i) {
            FxBillboard* b = billboard(w);
            if (b == nullptr) continue;
            // Forcing bit 3 gives a life of 8 to 15. At half a unit per frame the size then goes
            // no lower than 12 - 7.5 = 4.5.
            b->life = b->life0 = static_cast<uint8_t>((fx_rnd_byte() & 15) | 8);
            b->flags = kFxBillboardNoFade;
            b->colour = {0x80, 0x80, 0xFF, 0x80};
            b->size = 12.0f;
            b->size_step = -0.5f;
            const float dx = even_step(280), dy = even_step(280), dz = even_step(280);
            b->position = {c.x + dx, c.y + dy, c.z + dz};
            // The speed is one of the odd numbers from 5 to 23.
            b->velocity.y = even_step(10) + 15.0f;
        }
    }
    if (f >= 53 && f <= 64) {
        const Vec p0 = point(w, 0);
        for (int32_t i = 0; i < 18; ++i) {
            FxBillboard* b = billboard(w);
            if (b == nullptr) continue;
            b->delay = static_cast<uint8_t>(fx_rnd_byte() & 7);
            b->life = b->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 18);
            b->flags = static_cast<uint8_t>(kSparkFlags | quarter_turn());
            b->colour = {0x00, static_cast<uint8_t>(fx_rnd_byte() & 31), 0x20, 0x30};
            b->size = fx_rnd_spread(100, 1.5f);
            // Shrinks the spark to nothing over its life of 18 to 25 frames; it needs both size
            // and life set first.
            b->size_step = -b->size / b->life0;
            b->position.x = c.x + even_step(80);
            b->position.y = p0.y - 50.0f;
            b->position.z = c.z + even_step(30) + 560.0f;
            b->velocity.y = even_step(2) + 10.0f;
            b->velocity.x = fx_rnd_spread(201, 0.0f);
        }
    }
    auto fall = [&](const Vec& at, int32_t green_mask, int32_t spread_x) {
        for (int32_t i = 0; i < 3; ++i) {
            FxBillboard* b = billboard(w);
            if (b == nullptr) continue;
            b->life = b->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 18);
            // The life is drawn beforehand and passed through, because the shrink rate below
            // divides by it.
            warm_spark(b, b->life, kSparkFlags | kFxBillboardOnTop, green_mask, at);
            b->size_step = -b->size / b->life0;
            b->position.y += fx_rnd_spread(1000, 0.0f);
            b->velocity.x = fx_rnd_spread(spread_x, 0.0f);
        }
    };
    if (f >= 214 && f <= 231) fall(midpoint(point(w, 4), point(w, 8)), 31, 190);
    if (f >= 215 && f <= 230) {
        const Vec p8 = point(w, 8);
        Vec m = midpoint(point(w, 7), p8);
        // Only x and z are halfway between the points; the height is taken from point 8.
        m.y = p8.y - 30.0f;
        fall(m, 15, 250);
    }
    if (f >= 259 && f <= 328) {
        constexpr int32_t kPoints[4] = {3, 4, 5, 7};
        // One spark a frame, going round the four points: frame 259 gives 260 & 3 = 0, so point 3,
        // then points 4, 5 and 7.
        const Vec at = point(w, kPoints[(f + 1) & 3]);
        if (FxBillboard* b = billboard(w)) {
            b->delay = f == 287 ? 18 : 0;
            warm_spark(b, 80, kSparkFlags, 31, at);
            // Would halve the size over the full 80 frames, but even the spark of frame 259 is cut
            // off after 70 of them.
            b->size_step = b->size / 80.0f * -0.5f;
            b->velocity.x = fx_rnd_spread(160, 0.0f);
            b->velocity.z = fx_rnd_spread(160, 0.0f);
        }
    }
}

// The square's texture and blend, looked up on every draw.
void sprite_texture(GfxQuadTex* q, uint8_t flags) {
    // The turning sprites armed above leave their flags at zero, which selects texture 58, blend 0
    // and the fade.
    const bool glow = (flags & kSpriteGlow) != 0;
    fx_tl_prim_texture(q, fx_host().texture_lookup(glow ? 0 : 58), kFxWrapClamp, kFxWrapClamp);
    fx_tl_quad_cell(q, {0.0f, 1.0f, 0.0f, 1.0f});
}

void turn_sprites_tick(TurnSprite* pool) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < kTurnSprites; ++i) {
        TurnSprite& s = pool[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        // Life has already dropped, so the age starts at 1 and the last draw happens at life 0.
        const int32_t e = s.life0 - s.life;
        // The step is scaled by half of cosine plus one: nearly 1 at first, one half midway, 0 at
        // the end. The test also keeps a zero ease_frames from being divided by.
        if (e < s.ease_frames) {
            const float f =
                (fx_dcos(fx_radians(static_cast<float>(e) * (180.0f / static_cast<float>(s.ease_frames)))) + 1.0f) *
                0.5f;
            s.position.x += f * s.velocity.x, s.position.y += f * s.velocity.y, s.position.z += f * s.velocity.z;
        }
        s.size += s.size_step;
        s.angle += s.angle_step;
        Mtx m;
        fx_tl_billboard(view, s.position, m);
        GfxQuadTex q;
        fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, (s.flags & kSpriteGlow) ? kFxBlendAdd : 0,
                         (s.flags & kSpriteOnTop) != 0);
        sprite_texture(&q, s.flags);
        FxRgba colour = s.colour;
        // Fades over the last 15 frames in whole steps: alpha 0x30 gives 3 per frame, so 45 at
        // life 15 and 0 at life 0. The low four bits of the alpha are lost in the shift.
        if (!(s.flags & kSpriteNoFade) && s.life <= 15) colour.a = static_cast<uint8_t>(s.life * (colour.a >> 4));
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec corners[4];
        for (int k = 0; k < 4; ++k) {
            const float a = fx_radians(s.angle + 90.0f * static_cast<float>(k));
            // Size is not the half side: each corner lies twice the size from the centre, so a
            // size of 75 reaches 150 units.
            corners[k] = {2.0f * s.size * fx_dcos(a), 2.0f * s.size * fx_dsin(a), 0.0f};
        }
        float depth = 0.0f;
        // A square that cannot be placed is skipped only after it has aged and moved, so its
        // timing does not depend on being visible.
        if (!fx_tl_prim_place(&q, corners, m, &depth)) continue;
        fx_tl_prim_queue(&q, (s.flags & kSpriteFront) ? 1 : fx_bucket(depth));
    }
}

constexpr uint32_t kScreenSlot = 2;
constexpr int32_t kScreenSpriteBucket = 2;

void screen_sprites_tick(ScreenTurnSprite* pool) {
    // At the focal distance one unit matches one pixel, which lets screen positions serve directly
    // as corner coordinates.
    const float z = fx_host().camera_focal(kFxCameraInUse);
    for (int32_t i = 0; i < kScreenSprites; ++i) {
        ScreenTurnSprite& s = pool[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        s.position.x += s.velocity.x, s.position.y += s.velocity.y, s.position.z += s.velocity.z;
        s.size += s.size_step;
        s.angle += s.angle_step;
        GfxQuadTex q;
        fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, (s.flags & kSpriteGlow) ? kFxBlendAdd : 0, true);
        prim_set_matrix(&q, kScreenSlot);
        sprite_texture(&q, s.flags);
        FxRgba colour = s.colour;
        if (!(s.flags & kSpriteNoFade)) {
            const int32_t e = s.life0 - s.life;
            // Alpha 0x50 rises by 10 per frame, from 10 to 70, and is full from the eighth. The
            // fade-out overrides this, so a life under 23 would make the two overlap; the shortest
            // used is 24.
            if (e <= 7) colour.a = static_cast<uint8_t>(e * (s.colour.a >> 3));
            if (s.life <= 15) colour.a = static_cast<uint8_t>(s.life * (s.colour.a >> 4));
        }
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int k = 0; k < 4; ++k) {
            const float a = fx_radians(s.angle + 90.0f * static_cast<float>(k));
            // Moves the origin from the top left to the middle of a 640 by 480 screen: a sprite at
            // (240, 240) is centred on (-80, 0).
            q.corners[k].x = 2.0f * s.size * fx_dcos(a) + s.position.x - 320.0f;
            q.corners[k].y = 2.0f * s.size * fx_dsin(a) + s.position.y - 240.0f;
            q.corners[k].z = z;
        }
        fx_tl_prim_queue(&q, kScreenSpriteBucket);
    }
}

// Keeps the low eight bits instead of clamping, so a result above 255 would wrap.
uint8_t low8(int32_t v) { return static_cast<uint8_t>(v); }

void band_draw(const FxTimelineView& view, Band& b) {
    Mtx m, twist;
    fx_tl_euler(view, b.rotation, b.position, m);
    // The twist turns the points within the band's own space before the rotation and view apply,
    // which is how 36 bands with one rotation fan out into a cage.
    const Vec turn = {0.0f, fx_radians(b.twist), 0.0f};
    mtx_euler_rotation(twist, &turn);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                     (b.flags & kBandOnTop) != 0);
    fx_tl_prim_texture(&q, b.tex, 1, 1);
    // Advances before the early return, so the texture scrolls even for a band with no segments.
    b.u_offset += b.u_speed;
    q.v[0].colour = q.v[3].colour = b.edge;
    q.v[1].colour = q.v[2].colour = b.mid;
    const int32_t n = b.segments < 9 ? b.segments : 9;
    // Both counts are divisors further down, so a zero has to leave here.
    if (b.arc_segments == 0 || n == 0) return;
    const float step = 90.0f / static_cast<float>(n);
    // The span is spread over a half turn: 2 / 18 is about 0.11 per segment, or 1.33 along a band
    // of twelve.
    const float du = b.u_span / static_cast<float>(2 * n);
    const int32_t e = b.life0 - b.life;
    int32_t am = b.mid.a, ae = b.edge.a;
    // Rises in whole steps for 31 frames: the middle's 0xC0 gives 6 per frame, reaching 186 before
    // the full 192, and the edge's 0x40 gives 2.
    if ((b.flags & kBandFadeIn) && e < 32) am = low8(e * (am >> 5)), ae = low8(e * (ae >> 5));
    int32_t x = am, y = ae;  // the edges carry the middle's alpha until the fade-out
    // From life 7 each line goes back to its own alpha: 7 x 8 = 56 on the edges and 7 x 24 = 168
    // in the middle, both falling to 0 at life 0.
    if (b.life < 8 && !(b.flags & kBandNoFade)) x = low8(b.life * (b.edge.a >> 3)), y = low8(b.life * (b.mid.a >> 3));
    const int32_t c = b.arc_segments;
    const bool swap = (b.flags & kBandSwapUv) != 0;
    for (int32_t i = 0; i < c; ++i) {
        const float a0 = static_cast<float>(i) * step, a1 = a0 + step;
        const float u0 = static_cast<float>(i) * du + b.u_offset, u1 = u0 + du;
        if (b.flags & kBandTaper) {
            // Divides before multiplying, so the steps are whole: 192 / 12 = 16 takes the alpha
            // from 192 to 0 along the arc. A segment's far end equals the next one's near end,
            // which leaves no seam.
            q.v[0].colour.a = low8(x / c * (c - i));
            q.v[3].colour.a = low8(x / c * (c - 1 - i));
            q.v[1].colour.a = low8(y / c * (c - i));
            q.v[2].colour.a = low8(y / c * (c - 1 - i));
        } else {
            q.v[0].colour.a = q.v[3].colour.a = low8(x);
            q.v[1].colour.a = q.v[2].colour.a = low8(y);
        }
        auto at = [&](float deg, float z) {
            const float r = fx_radians(deg);
            const Vec p = {b.radius * fx_dsin(r), b.radius * fx_dcos(r), z};
            Vec out;
            mtx_mult_vec(twist, &p, &out);
            return out;
        };
        // Each segment is two quads meeting on the middle line. Corners 0 and 3 lie on the outer
        // edge and 1 and 2 on the middle, which is the order the colours above rely on.
        for (int half = 0; half < 2; ++half) {
            const float h = half == 0 ? -b.half_height : b.half_height;
            const Vec quad[4] = {at(a0, h), at(a0, 0.0f), at(a1, 0.0f), at(a1, h)};
            const float outer = half == 0 ? 0.0f : 1.0f;       // across the band, unswapped
            const float outer_swapped = half == 0 ? 1.0f : 0.0f;
            const float uv[4][2] = {{outer, u0}, {0.5f, u0}, {0.5f, u1}, {outer, u1}};
            const float uv_swapped[4][2] = {{u0, outer_swapped}, {u0, 0.5f}, {u1, 0.5f}, {u1, outer_swapped}};
            for (int k = 0; k < 4; ++k) {
                q.v[k].u = swap ? uv_swapped[k][0] : uv[k][0];
                q.v[k].v = swap ? uv_swapped[k][1] : uv[k][1];
            }
            fx_tl_prim_draw(&q, quad, m);
        }
    }
}

void bands_tick(Band* pool) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < kBands; ++i) {
        // Positions must already be current; the tick writes them before calling this.
        Band& b = pool[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        band_draw(view, b);
    }
}

// The model's picture over the screen, enlarged about the centre layer by layer.
void model_zoom_tick(FxScreenZoom& z) {
    if (z.life == 0) return;
    if (z.delay > 0) {
        --z.delay;
        return;
    }
    --z.life;
    const FxHost& host = fx_host();
    // A copy, because mask_pop takes its argument by pointer and the stored mask is needed again
    // next frame.
    MonsterMask mask = z.mask;
    int32_t side = 0, slot = 0;
    // With no unit in the mask nothing is rendered, yet the life has already gone down, so the
    // timing holds.
    if (!host.mask_pop(&mask, &side, &slot)) return;
    host.model_render(host.unit_model(side, slot));
    // The model has to be rendered before the copy is kept, and the copy kept before the quads
    // that are textured from it.
    host.screen_copy_keep();
    FxQuadTexColours q = {};
    q.head.tag = kFxQuadTexColoursTag | ((z.flags & kZoomOnTop) ? 0x40000000u : 0u);
    q.head.program = kFxQuadTexColoursProgram;
    prim_set_matrix(&q, kScreenSlot);
    prim_set_blend(&q, z.blend_mode);
    prim_set_copy_tex_mode(&q, kFxScreenCopyTarget, 0, kFxWrapClamp, kFxWrapClamp, 1, 1);
    const bool large = (z.flags & kZoomLarge) != 0;
    float w = host.camera_aspect(kFxCameraInUse) * 240.0f, h = 240.0f, depth = host.camera_focal(kFxCameraInUse);
    // Twice the size at twice the distance covers the same screen area, but lies deeper, in
    // keeping with the later bucket.
    if (large) w *= 2.0f, depth *= 2.0f, h = 480.0f;
    const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int k = 0; k < 4; ++k) {
        q.v[k].colour = z.colour;
        q.v[k].x = corners[k][0], q.v[k].y = corners[k][1], q.v[k].z = depth;
    }
    for (int32_t i = 0; i < z.layer_count; ++i) {
        // Each layer samples a smaller middle part and so looks larger. With an inset of 0.01,
        // layer 38 uses 0.38 to 0.62, about four times enlarged.
        const float k = static_cast<float>(i) * z.inset, m = 1.0f - k;
        const float uv[4][2] = {{k, k}, {m, k}, {m, m}, {k, m}};
        for (int c = 0; c < 4; ++c) q.v[c].u = uv[c][0], q.v[c].v = uv[c][1];
        fx_tl_prim_queue(&q, large ? 20 : 1);
    }
}

int32_t tick(Layout* l) {
    Work& w = l->w;
    const int32_t f = w.frame;
    w.frame = f + 1;
    if (f == kEndFrame) return kFxTimelineFinished;
    // First of the frame's work, so parts armed now are adjusted, placed and drawn in this same
    // call.
    events(w, f);
    FxScreenZoom& z = w.model_zoom;
    if (f >= 291) {
        // Follows the arming at 291, which sets 1, so that frame draws 2 layers and frame 328
        // draws 39.
        ++z.layer_count;
    } else if (f >= 179 && f <= 210) {
        // Over 32 frames the colour climbs from 0 to 224 and the alpha from 16 to 48, so neither
        // overflows its byte.
        z.colour.r = static_cast<uint8_t>(z.colour.r + 7);
        z.colour.g = static_cast<uint8_t>(z.colour.g + 7);
        z.colour.b = static_cast<uint8_t>(z.colour.b + 7);
        z.colour.a = static_cast<uint8_t>(z.colour.a + 1);
    }
    // Keeps the two long-lived glints on their points as the model moves. The first four frames
    // write to slots with no life, since the glints are armed at 103.
    if (f >= 99 && f <= 328) {
        w.glints[0].position = point(w, 1);
        w.glints[1].position = point(w, 2);
    }
    const Vec c = centre(w);
    // Done for all bands, alive or not; the centre is read afresh each frame so the cage follows
    // the model.
    for (Band& b : w.bands) b.position = c;
    w.halos[1].position = c;
    // Runs before the billboards are ticked, so new particles are drawn in the frame that makes
    // them.
    windows(w, f, c);
    fx_ring_pool_tick(w.halos, kHalos);
    fx_glints_tick(w.glints, kGlints);
    bands_tick(w.bands);
    fx_billboards_tick(w.billboards);
    turn_sprites_tick(w.turn_sprites);
    screen_sprites_tick(w.screen_sprites);
    model_zoom_tick(w.model_zoom);
    fx_screen_overlay_tick(&w.overlay);
    return kFxTimelineGoOn;
}

}  // namespace

extern const uint32_t b177_work_size = kWorkSize;

void b177_prolog() {}

void b177_epilog() { fx_timeline_light_camera_epilog(); }

int32_t b177_main(void* work, int32_t command) { return fx_timeline_main<Layout>(work, command, start, tick); }
