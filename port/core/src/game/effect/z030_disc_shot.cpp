// z030: sparks fall in toward the attacker, a glowing disc flies from it to
// the targets' centre shedding sprites while a red wave ring spreads from the
// attacker, then streams, sprays and fountains of sprites rise from the ground
// under the targets toward two target points while they are hit. Two orange
// point lights follow the attacker and sit at the impact. A texture that no
// longer resolves leaves its quads without one; they are queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_part_shapes.h"
#include "port/core/src/game/fxkit/fx_ring_band.h"
#include "port/core/src/game/fxkit/fx_ring_outline.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

// These two joint numbers are handed to fx_header_start_rows; tick later averages the owner's
// points 0 and 1, so the sparks, disc and wave start midway between the two limbs.
constexpr int32_t kJointLimb0 = 20, kJointLimb1 = 65;
constexpr int32_t kShotTextures = 4, kImpactTextures = 5, kGatherTextures = 2;
constexpr int32_t kShotTex[kShotTextures] = {46, 18, 1, 22};
constexpr int32_t kImpactTex[kImpactTextures] = {45, 40, 1, 18, 36};
constexpr int32_t kGatherTex[kGatherTextures] = {45, 40};
// These are indices into the kShotTex and kImpactTex lists, not texture numbers, so reordering a
// list means changing its indices too. For example kTexTrioB = 3 picks the entry 22.
constexpr int32_t kTexOrbit = 1, kTexTrioAc = 2, kTexTrioB = 3;
constexpr int32_t kTexStreams = 1, kTexFountains = 3;

constexpr FxEnding kEnding = {300, FxCap::above, kFxHit};
constexpr int32_t kEndFrame = 140;
// kRulesFirst gates all three phase rules in tick and equals the smallest `from` among them,
// kGatherRule's 30. A rule with an earlier `from` would still wait for frame 30 unless this is
// lowered as well.
constexpr int32_t kGatherFirst = 8, kShotFirst = 40, kImpactFirst = 70, kRulesFirst = 30;

// Phase rules: from frame F a phase not above L becomes P.
struct PhaseRule {
    int32_t from, last, phase;
};
constexpr PhaseRule kGatherRule = {30, kEffectPhaseFadeMiddle, kEffectPhaseFadeLast};
// The disc grows by 1024 per update from frame 40, so the sixteen updates of frames 40 to 55 bring
// ring_grow to 16384. The rule then lifts the phase so that the flight starts with the disc fully
// grown.
constexpr PhaseRule kShotRule = {55, 3, kEffectPhaseFadeMiddle};
constexpr PhaseRule kImpactRule = {110, kEffectPhaseFadeFirst, kEffectPhaseFadeMiddle};
constexpr int32_t kShotMoves = 4;  // below this phase only the disc's growth moves

// kTrio and kOrbit must stay equal, because start_shot fills both timer arrays in one loop bounded
// by kTrio. Streams and sprays each run for two passes on one set of timers.
constexpr int32_t kGatherSprites = 128, kTrio = 16, kOrbit = 16, kStreams = 48, kSprays = 64, kPasses = 2;
// These thresholds are tied to the shifts in the fades: a fade starting at kHalfLife has 0x2000
// ticks left and shifts by 13, one starting at kLateLife has 0x1000 left and shifts by 12.
// Changing a threshold without its shift makes the alpha jump.
constexpr int32_t kHalfLife = 0x2000, kLateLife = 0x3000, kEarlyLife = 0x1000;
// Equal to kLateLife (0x3000), so a stream sprite begins to fade just as it reaches the emitter.
// At the end of its life, 16384 / 12288 puts it a third of the way beyond.
constexpr int32_t kStreamReach = 12288;  // the stream passes its emitter here
constexpr float kPerLife = 1.0f / 16384.0f;
constexpr float kGatherFlicker = 1.4f, kShadowReach = 1.2f, kFlickerSize = 1.2f, kFlickerAlpha = 0.7f;
constexpr float kTrioSizeSwing = 0.4f;
constexpr float kImpactSpread = 32.0f;
constexpr int32_t kBlendAdd = 1, kBlendSubtract = 2;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr uint16_t kLightFlags = 4;

// advance_flight tests only for waiting, so flying and wave_done both merely keep it from starting
// the light and wave again.
enum class RingMode : int32_t { waiting = 0, flying = 2, wave_done = 3 };
// A rising light that has reached full stays in the rising state and holds its level until its
// part switches it to falling.
enum class LightState : int32_t { off = 0, rising = 1, falling = 2 };

// The owning part changes the state, while light_step moves the level and is the one that turns a
// falling light off.
struct Light {
    LightState state;
    int32_t level;
    int32_t slot;
    uint8_t rgb[3];
    Vec pos;
};

// One sprite layer of a shot trio.
struct TrioLayer {
    float spread, radius, turn, size_amp, size_min;
    FxRgba color;
};

// Everything here lasts from one update to the next. Positions, sizes and alphas worked out from
// it live in ShotScratch and are rebuilt each time.
struct ShotPart {
    uint32_t tex[kShotTextures];
    Vec anchor;
    int32_t tick, phase;
    Vec ring_start;
    int32_t ring_grow, ring_grow_step, ring_move, ring_move_step;
    RingMode ring_mode;
    float ring_radius[2];
    FxRgba center_color, rim_color;
    int32_t twist_angle;
    float twist_scale;
    // One start is shared by the three layers of a trio. It is the disc's centre when that trio
    // was launched, so later movement of the disc does not drag the sprites along and they form a
    // trail.
    Vec trio_start[kTrio];
    // A negative timer is a launch delay. The count numbers the lives of each trio and feeds the
    // angles in lay_trio, so a restarted trio scatters differently from the last one.
    int32_t trio_timer[kTrio], trio_count[kTrio];
    int32_t trio_step;
    TrioLayer trio[3];
    Vec orbit_start[kOrbit];
    int32_t orbit_timer[kOrbit];
    float orbit_flicker;
    int32_t orbit_step, orbit_spin_step;
    float orbit_ry, orbit_rh, orbit_size_min, orbit_size_amp, orbit_size_wobble;
    FxRgba orbit_color;
    Vec wave_start;
    int32_t wave_grow, wave_grow_step;
    float wave_size, wave_width;
    FxRgba wave_color[2];
    int32_t wave_twist_angle;
    Light light;
};

// A pool of shadowed sprites (streams or sprays).
struct ShadowedLook {
    float flicker;
    int32_t step, spin_step;
    float base, amp, size_min, size_amp, size_wobble;
    FxRgba color;
    uint8_t shadow_rgb[3];
};

struct ImpactPart {
    uint32_t tex[kImpactTextures];
    Vec impact, emitter;
    // impact_pass sets `pass` before any laying is done; lay_sprays and lay_fountains read it to
    // choose the start positions and head they work on.
    int32_t tick, phase, pass;
    // Filled on frame 0 and left alone afterwards, so the emitters stand where the targets were
    // when the effect began, even though impact_pass first reads them from frame 70.
    Vec target_points[kEffectWorkRows];
    Vec stream_start[kStreams];
    int32_t stream_timer[kStreams];
    ShadowedLook stream;
    // Both passes share the timers but need their own starts, since each pass launches from its
    // own head.
    Vec spray_start[kPasses][kSprays];
    int32_t spray_timer[kSprays];
    ShadowedLook spray;
    Vec fountain_start[kPasses][kSprays];
    int32_t fountain_timer[kSprays];
    float fountain_flicker;
    int32_t fountain_step, fountain_spin_step;
    float fountain_base, fountain_amp, fountain_size_min, fountain_size_amp, fountain_size_wobble;
    FxRgba fountain_color;
    Light light;
};

struct GatherSet {
    int32_t timer[kGatherSprites];
    int16_t count[kGatherSprites];
    // The step per update is speed + tick * accel, so the infall quickens: the first set moves
    // 1280 on tick 0 and 1480 on tick 10.
    int32_t speed, accel, spin_step;
    float radius, size_wobble, size_amp;
    FxRgba color;
};

struct GatherPart {
    uint32_t tex[kGatherTextures];
    int32_t phase, tick;
    Vec anchor;
    GatherSet set[2];
    float tex_w, tex_h;
    int16_t tile_u, tile_v, tile_w, tile_h;  // set 1's one tile
};

struct Layout {
    EffectWorkHeader header;
    ShotPart shot;
    ImpactPart impact;
    GatherPart gather;
};
// A field that takes Layout past this size stops the build instead of writing outside the work
// area at run time.
static_assert(sizeof(Layout) <= 8388);

// Both of a kind's sprite tiles: one, the whole 64 x 64 texture.
constexpr int16_t kWholeU[1] = {0}, kWholeV[1] = {0}, kWholeW[1] = {64}, kWholeH[1] = {64};
constexpr FxSpriteTiles kWholeTile = {1, 64.0f, 64.0f, kWholeU, kWholeV, kWholeW, kWholeH};

Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float magnitude(float v) { return v < 0.0f ? -v : v; }
int32_t at_most(int32_t v, int32_t top) { return v > top ? top : v; }
bool alive(int32_t timer) { return fx_sprite_alive(timer); }
// Full alpha for the first half of life, then a straight fall to zero. With alpha 0x80, t = 0x3000
// gives (0x1000 * 0x80) >> 13 = 0x40. Callers pass t no greater than kFxLifeFull, as a negative
// remainder would wrap in the cast.
uint8_t fade13(int32_t t, uint8_t alpha) {
    return t < kHalfLife ? alpha : static_cast<uint8_t>(((kFxLifeFull - t) * alpha) >> 13);
}
// A subtracted shadow's colour: its RGB scaled by how far the sprite has faded.
FxRgba shadow_colour(const uint8_t rgb[3], uint8_t alpha, uint8_t full) {
    // Guards the divisions below, since `full` is the look's own alpha and could be set to zero.
    // As an example of the scaling, a channel of 0x18 at alpha 0x10 of a full 0x20 gives 0x0C.
    if (full == 0) return {0, 0, 0, 0};
    return {static_cast<uint8_t>(rgb[0] * alpha / full), static_cast<uint8_t>(rgb[1] * alpha / full),
            static_cast<uint8_t>(rgb[2] * alpha / full), alpha};
}

struct Seeds {
    int64_t e, z, s;
};
// Pseudo-random angles that depend only on the sprite's index, so a sprite keeps its direction and
// size through every frame without storing them. With e0 = 0x9863, index 1 gives e = 0xBBBB, z =
// 0x76AE and s = 0xAC76.
Seeds seeds(int64_t e0, int32_t i) { return {e0 + int64_t{0x2358} * i, 0x2356 + int64_t{0x5358} * i, 0x5423 + int64_t{0x5853} * i}; }

// ---- starts ----------------------------------------------------------------

int start_shot(ShotPart* p) {
    // Clearing the part also sets the phase, tick, ring_move, wave_grow and flicker to zero, and
    // the code below fills in only what differs.
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kShotTex, kShotTextures);
    p->ring_grow_step = 1024, p->ring_move_step = 1024;
    p->ring_radius[0] = 2.0f, p->ring_radius[1] = 6.0f;
    p->center_color = {0xFF, 0xEF, 0xDF, 0xFF};
    p->rim_color = {0x80, 0x20, 0x00, 0x80};
    p->twist_angle = 2048;
    p->twist_scale = 1.2f;
    // Sprites are launched one after another: with a trio step of 4096 four trios leave per
    // update, and with an orbit step of 1159 roughly one orbit sprite does.
    for (int32_t k = 0; k < kTrio; ++k) p->trio_timer[k] = -1024 * k, p->orbit_timer[k] = -1024 * k;
    p->trio_step = 4096;
    p->trio[0] = {3.0f, 3.0f, 16.0f, 10.0f, 5.0f, {0x80, 0x40, 0x20, 0x30}};
    p->trio[1] = {2.0f, 1.0f, 16.0f, 8.0f, 2.0f, {0x80, 0x40, 0x20, 0x40}};
    p->trio[2] = {5.0f, 3.0f, 0.0f, 8.0f, 2.0f, {0x20, 0x20, 0x20, 0x80}};
    p->orbit_step = 1159, p->orbit_spin_step = 256;
    p->orbit_ry = 8.0f, p->orbit_rh = 8.0f, p->orbit_size_min = 8.0f, p->orbit_size_amp = 8.0f;
    p->orbit_size_wobble = 4.0f;
    p->orbit_color = {0xFF, 0x60, 0x20, 0x80};
    p->wave_grow_step = 768;
    p->wave_size = 64.0f, p->wave_width = 4.0f;
    p->wave_color[0] = {0xFF, 0x60, 0x60, 0x80};
    p->wave_color[1] = {0xFF, 0x20, 0x00, 0x00};
    p->wave_twist_angle = 2048;
    p->light = {LightState::off, 0, kFxLightSlot, {0xFF, 0x20, 0x00}, {}};
    return all;
}

int start_impact(ImpactPart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kImpactTex, kImpactTextures);
    // Spreads the 48 streams evenly over one life, so once running they form an unbroken flow. The
    // division truncates: stream 1 starts at -341 and stream 47 at -16042.
    for (int32_t i = 0; i < kStreams; ++i) p->stream_timer[i] = -16384 * i / kStreams;
    p->stream = {0.0f, 1664, 80, 4.0f, 2.0f, 6.0f, 1.0f, 3.0f, {0xFF, 0x60, 0x40, 0x20}, {0x18, 0x14, 0x10}};
    for (int32_t i = 0; i < kSprays; ++i) p->spray_timer[i] = -256 * i, p->fountain_timer[i] = -256 * i;
    p->spray = {0.0f, 896, 80, 32.0f, 10.0f, 8.0f, 10.0f, 3.0f, {0x80, 0x50, 0x30, 0x20}, {0x18, 0x14, 0x10}};
    p->fountain_step = 903, p->fountain_spin_step = 256;
    p->fountain_base = 48.0f, p->fountain_amp = 16.0f, p->fountain_size_min = 8.0f, p->fountain_size_amp = 8.0f;
    p->fountain_size_wobble = 4.0f;
    p->fountain_color = {0xFF, 0x50, 0x30, 0x80};
    p->light = {LightState::off, 0, kFxSecondLightSlot, {0xFF, 0x20, 0x00}, {}};
    return all;
}

void start_gather(GatherPart* p) {
    std::memset(p, 0, sizeof(*p));
    // The result is ignored here, unlike in the shot and impact starts, so a missing gather
    // texture does not end the effect.
    fx_textures_take(p->tex, kGatherTex, kGatherTextures);
    GatherSet& one = p->set[0];
    GatherSet& two = p->set[1];
    // The last sprite starts at -128 * 127 = -16256, less than one life behind the first, which
    // keeps the sparks evenly spread when they restart.
    for (int32_t i = 0; i < kGatherSprites; ++i) one.timer[i] = -128 * i, two.timer[i] = -128 * i;
    one.speed = 1280, one.accel = 20, one.spin_step = 512;
    one.radius = 24.0f, one.size_wobble = 1.0f, one.size_amp = 1.0f;
    one.color = {0x80, 0x80, 0x80, 0xFF};
    p->tex_w = 128.0f, p->tex_h = 64.0f;
    p->tile_u = 32, p->tile_v = 16, p->tile_w = 16, p->tile_h = 16;
    two.speed = 1024, two.accel = 10, two.spin_step = 0;
    two.radius = 20.0f, two.size_wobble = 4.0f, two.size_amp = 8.0f;
    two.color = {0x80, 0x60, 0x40, 0x20};
}

// ---- the lights ------------------------------------------------------------

// A light that rises by `rise` up to full and falls by `fall` to off.
void light_step(Light* l, int32_t rise, int32_t fall, const Vec& at) {
    l->pos = at;
    if (l->state == LightState::rising && l->level <= kFxLifeFull) {
        // Clamping before adding makes the level land exactly on kFxLifeFull, whatever the rise,
        // and keeps it there on later calls.
        l->level = at_most(l->level, kFxLifeFull - rise) + rise;
    } else if (l->state == LightState::falling && l->level >= 0) {
        if (l->level <= fall) {
            l->state = LightState::off;
            l->level = 0;
        } else {
            l->level -= fall;
        }
    }
    fx_light_point(l->slot, kLightFlags, l->rgb, l->level, l->pos, kLight);
}

// ---- the gather part -------------------------------------------------------

struct GatherScratch {
    Vec pos[2][kGatherSprites];
    float size[2][kGatherSprites];
    uint8_t alpha[2][kGatherSprites];
};

// Each spark sits on a sphere around the anchor whose radius shrinks with the sine as its timer
// runs, which is what draws it inward. Nothing is stored, so the sparks stay centred on a moving
// anchor.
void lay_gather(const GatherPart* p, int32_t which, GatherScratch* s) {
    const GatherSet& g = p->set[which];
    for (int32_t i = 0; i < kGatherSprites; ++i) {
        const int32_t raw = g.timer[i];
        // A spark still waiting is laid as if at time 0, on the outer sphere, where the alpha
        // below comes out as zero.
        const int32_t t = raw < 0 ? 0 : at_most(raw, kFxLifeFull);
        const Seeds sd = seeds(0x9863, i);
        const float in = fx_sin16(0x4000 - int64_t{t});
        const float r = in * g.radius;
        float size = (fx_sin16(sd.s) * g.size_wobble + g.size_amp) * in;
        // Shifting the angle by a quarter turn gives the negated cosine, so the horizontal reach
        // and the height fx_sin16(sd.e) * r together keep the spark at distance r.
        const float h = fx_sin16(sd.e - 0x4000) * r;
        s->pos[which][i] = plus(p->anchor, {fx_sin16(sd.z) * h, fx_sin16(sd.e) * r, fx_cos16(sd.z) * h});
        // Fades in over the first half of life and then holds, as the sparks vanish by shrinking
        // to nothing at the anchor. At t = 0x1000 with alpha 0xFF this gives 127.
        s->alpha[which][i] = raw >= kHalfLife ? g.color.a : static_cast<uint8_t>((t * g.color.a) >> 13);
        if (which == 0 && (p->tick & 1) != 0) size *= kGatherFlicker;
        s->size[which][i] = size;
    }
}

void draw_gather(const EffectWorkHeader* h, const GatherPart* p, const GatherScratch& s) {
    // The tile is used for set[0] alone; set[1] is queued with a null tile pointer. It points into
    // the part itself, so it must not outlive this call.
    const FxSpriteTiles tile = {1, p->tex_w, p->tex_h, &p->tile_u, &p->tile_v, &p->tile_w, &p->tile_h};
    for (int32_t which = 0; which < 2; ++which) {
        const GatherSet& g = p->set[which];
        FxSpriteSet set = {p->tex[which],
                           {g.color.r, g.color.g, g.color.b},
                           fx_angle(int64_t{p->tick} * g.spin_step),
                           kGatherSprites,
                           g.timer,
                           s.pos[which],
                           s.size[which],
                           s.alpha[which],
                           which == 0 ? &tile : nullptr};
        set.tiles_by_depth = true;
        fx_sprite_set_draw(h, set);
    }
}

// While restarting, finished sparks wrap and fly in again. Once the phase reaches
// kEffectPhaseFadeLast they are parked at the end of life, and the part ends when all of them are
// there.
void advance_gather(GatherPart* p) {
    const bool restarting = p->phase < kEffectPhaseFadeLast;
    int32_t over = 0;
    for (GatherSet& g : p->set) {
        const int64_t step = int64_t{g.speed} + int64_t{p->tick} * g.accel;
        for (int32_t i = 0; i < kGatherSprites; ++i) {
            int32_t& t = g.timer[i];
            if (restarting) {
                t = fx_angle(t + step);
                // The excess is kept rather than reset to zero, so the even spacing between sparks
                // survives each restart.
                if (t > kFxLifeFull) t -= kFxLifeFull, g.count[i] = static_cast<int16_t>(g.count[i] + 1);
            } else if (t < 0) {
                t = kFxLifeFull;  // never shown
            } else {
                t = fx_angle(t + step);
                // A parked spark steps past the end again on each update and is counted afresh, so
                // `over` needs no memory between calls. A spark parked by the branch above is
                // first counted one update later.
                if (t > kFxLifeFull) t = kFxLifeFull, ++over;
            }
        }
    }
    // Both sets must be finished: 2 * 128 = 256 sparks counted in the same update. From then on
    // tick no longer calls update_gather.
    if (!restarting && over == 2 * kGatherSprites) p->phase = kEffectPhaseEnded;
}

void update_gather(EffectWorkHeader* h, GatherPart* p) {
    p->anchor = h->actor_point;
    GatherScratch s;
    lay_gather(p, 0, &s);
    lay_gather(p, 1, &s);
    draw_gather(h, p, s);
    advance_gather(p);
    p->tick = fx_angle(int64_t{p->tick} + 1);
}

// ---- the shot part ---------------------------------------------------------

struct ShotScratch {
    Vec ring_center;
    FxRingOutline ring;
    Vec trio_pos[3][kTrio];
    float trio_size[3][kTrio];
    uint8_t trio_alpha[3][kTrio];
    Vec orbit_pos[kOrbit];
    float orbit_size[kOrbit];
    uint8_t orbit_alpha[kOrbit];
    FxRingOutline wave;
    uint8_t wave_alpha[2];
};

constexpr int64_t kTrioA[3] = {0x4D586, 0x5B586, 0x5B586}, kTrioAk[3] = {0x5865, 0x6865, 0x6865},
                  kTrioAc[3] = {0x7358, 0x9358, 0x7358};
constexpr int64_t kTrioB[3] = {0x596E6, 0x3D6E6, 0x3D6E6}, kTrioBk[3] = {0x6635, 0x4635, 0x4635},
                  kTrioBc[3] = {0x4358, 0x6358, 0x9358};

// Needs ring_center, so lay_shot_outlines must have run first. A timer is not clamped at the top
// here because advance_shot_sprites already keeps it at or below kFxLifeFull.
void lay_trio(ShotPart* p, ShotScratch* s) {
    for (int32_t k = 0; k < kTrio; ++k) {
        const int64_t c = p->trio_count[k];
        int32_t v = p->trio_timer[k];
        // While a trio waits for launch its start is moved along with the disc, so it leaves from
        // where the disc is at that moment.
        if (v <= 0) {
            p->trio_start[k] = s->ring_center;
            v = 0;
        }
        for (int32_t l = 0; l < 3; ++l) {
            const TrioLayer& layer = p->trio[l];
            const int64_t a = kTrioA[l] + k * kTrioAk[l] + c * kTrioAc[l];
            const int64_t b = kTrioB[l] + k * kTrioBk[l] + c * kTrioBc[l];
            // The distance runs from the layer's radius to radius + spread; for the first layer
            // that is 3 to 6 units.
            const float r = magnitude(fx_sin16(a) * layer.spread) + layer.radius;
            const float cb = fx_cos16(b) * r;
            s->trio_pos[l][k] = plus(p->trio_start[k], {fx_sin16(b) * r, cb, cb});
            const float swing = magnitude(fx_sin16(int64_t{k} * 0x3268) * layer.size_amp * kTrioSizeSwing);
            // Size grows evenly with age. The first layer starts at 5 and ends between 15 and 19,
            // as the swing adds at most 0.4 of its size_amp of 10.
            s->trio_size[l][k] = (swing + layer.size_amp) * static_cast<float>(v) * kPerLife + layer.size_min;
            const uint8_t full = layer.color.a;
            if (l < 2) {
                s->trio_alpha[l][k] = fade13(v, full);
            } else if (v < kEarlyLife) {
                s->trio_alpha[l][k] = 0;
            } else if (v < kLateLife) {
                s->trio_alpha[l][k] = static_cast<uint8_t>(((v - kEarlyLife) * full) >> 13);
            } else {
                s->trio_alpha[l][k] = static_cast<uint8_t>(((kFxLifeFull - v) * full) >> 12);
            }
        }
    }
}

// Moves the point into camera space first and spreads the corners there, so the square faces the
// viewer. The caller must have prepared the quad for kFxCameraSpace; only its colour and corners
// are changed here, so one quad serves many sprites.
void queue_square(const EffectWorkHeader* h, GfxQuadTex* q, const Vec& at, float size, int64_t turn, FxRgba colour,
                  bool less_size) {
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &c, &depth);
    fx_sprite_corners(q, c, size, turn);
    fx_host().prim_add(q, fx_bucket(depth, less_size ? size : 0.0f));
}

void draw_trio(const EffectWorkHeader* h, const ShotPart* p, const ShotScratch& s) {
    GfxQuadTex q[3];
    fx_quad_tex_prepare(&q[0], kFxCameraSpace, fx_texture(p->tex[kTexTrioAc]), kBlendAdd);
    fx_quad_tex_prepare(&q[1], kFxCameraSpace, fx_texture(p->tex[kTexTrioB]), kBlendAdd);
    fx_quad_tex_prepare(&q[2], kFxCameraSpace, fx_texture(p->tex[kTexTrioAc]), kBlendSubtract);
    for (int32_t k = 0; k < kTrio; ++k) {
        if (!alive(p->trio_timer[k])) continue;
        // Integer division makes n step up by one every five sprites: k = 0 to 2 give 1, and k = 3
        // to 7 give 2.
        const int64_t n = (k + 7) / 5;
        const int64_t base = int64_t{k} * 0xA903 - n * 0x618F + 0x49F15;
        for (int32_t l = 0; l < 3; ++l) {
            const TrioLayer& layer = p->trio[l];
            const uint8_t a = s.trio_alpha[l][k];
            if (l == 2 && a == 0) continue;
            // Layers a and b turn by their float turn added to the base; c by the base.
            const int64_t angle = l < 2 ? fx_trunc(layer.turn + static_cast<float>(base)) : base;
            const uint8_t rgb[3] = {layer.color.r, layer.color.g, layer.color.b};
            const FxRgba colour = l < 2 ? FxRgba{layer.color.r, layer.color.g, layer.color.b, a}
                                        : shadow_colour(rgb, a, layer.color.a);
            queue_square(h, &q[l], s.trio_pos[l][k], s.trio_size[l][k], angle - 0x2000, colour, false);
        }
    }
}

// Like lay_trio, this takes its start points from ring_center and so must follow
// lay_shot_outlines. Sprites swell outward from the start as the sine of their age grows, from
// size 8 up to at most 20.
void lay_orbit(ShotPart* p, ShotScratch* s) {
    // Any value but zero turns the flicker on; it is a switch and not an amount. The change then
    // shows on odd ticks.
    const bool flickers = p->orbit_flicker != 0.0f && (p->tick & 1) != 0;
    for (int32_t k = 0; k < kOrbit; ++k) {
        int32_t t = at_most(p->orbit_timer[k], kFxLifeFull);
        if (t <= 0) {
            p->orbit_start[k] = s->ring_center;
            t = 0;
        }
        const Seeds sd = seeds(0x9863, k);
        const float st = fx_sin16(t);
        float size = magnitude(st * (fx_sin16(sd.s) * p->orbit_size_wobble + p->orbit_size_amp)) + p->orbit_size_min;
        const float hh = st * p->orbit_rh * fx_sin16(sd.e - 0x4000);
        s->orbit_pos[k] =
            plus(p->orbit_start[k], {fx_sin16(sd.z) * hh, fx_sin16(sd.e) * st * p->orbit_ry, fx_cos16(sd.z) * hh});
        uint8_t alpha = fade13(t, p->orbit_color.a);
        if (flickers) size *= kFlickerSize, alpha = static_cast<uint8_t>(fx_trunc(alpha * kFlickerAlpha));
        s->orbit_size[k] = size;
        s->orbit_alpha[k] = alpha;
    }
}

// Runs first in update_shot, as the trios and orbit sprites launch from the centre it sets. The
// twist is worked out before the radii because its scale goes into them.
void lay_shot_outlines(const EffectWorkHeader* h, ShotPart* p, ShotScratch* s) {
    const FxOutlineTwist disc = fx_outline_twist(p->tick, p->twist_angle, p->twist_scale);
    s->ring_center = fx_travel_disc_center(&p->ring_start, p->anchor, h->target_point0, p->ring_move);
    float radius[kFxOutlineRings];
    fx_travel_disc_radii(p->ring_radius, p->ring_grow, disc.scale, radius);
    fx_ring_outline_fill(disc.angle, radius, &s->ring);
}

void lay_wave(ShotPart* p, ShotScratch* s) {
    fx_wave_band_restart(&p->wave_start, p->anchor, p->wave_grow);
    const FxOutlineTwist wave = fx_outline_twist(p->tick, p->wave_twist_angle, 1.0f);
    const uint8_t full[kFxOutlineRings] = {p->wave_color[0].a, p->wave_color[1].a};
    const FxWaveBand band = fx_wave_band(p->wave_grow, p->wave_size, p->wave_width, full);
    fx_ring_outline_fill(wave.angle, band.radius, &s->wave);
    s->wave_alpha[0] = band.alpha[0], s->wave_alpha[1] = band.alpha[1];
}

void draw_shot(const EffectWorkHeader* h, const ShotPart* p, const ShotScratch& s) {
    // The disc is drawn only while its flight timer counts as alive, but the trios and orbit
    // sprites go on being drawn so that those already launched can finish.
    if (alive(p->ring_move)) {
        fx_disc_draw(h, {p->center_color, p->rim_color, false}, s.ring_center, s.ring, p->ring_radius[1]);
    }
    draw_trio(h, p, s);
    FxSpriteSet orbit = {p->tex[kTexOrbit],
                         {p->orbit_color.r, p->orbit_color.g, p->orbit_color.b},
                         fx_angle(int64_t{p->tick} * p->orbit_spin_step),
                         kOrbit,
                         p->orbit_timer,
                         s.orbit_pos,
                         s.orbit_size,
                         s.orbit_alpha,
                         &kWholeTile};
    fx_sprite_set_draw(h, orbit);
    if (alive(p->wave_grow)) {
        const FxRgba first = {p->wave_color[0].r, p->wave_color[0].g, p->wave_color[0].b, s.wave_alpha[0]};
        const FxRgba second = {p->wave_color[1].r, p->wave_color[1].g, p->wave_color[1].b, s.wave_alpha[1]};
        fx_ring_band_draw(h, {p->wave_start,
                              kFxOutlinePoints - 1,
                              {s.wave.x[0], s.wave.x[1]},
                              {s.wave.y[0], s.wave.y[1]},
                              first,
                              second,
                              0.0f});
    }
}

// Moves the disc along, starts the light and wave when the flight begins, and decides at the far
// end whether to fly again or fade out. At 1024 per call the end is passed on the 17th call,
// because reaching kFxLifeFull exactly does not yet count.
void advance_flight(ShotPart* p) {
    p->ring_move += p->ring_move_step;
    if (p->ring_mode == RingMode::waiting && p->ring_move >= 0) {
        p->wave_start = p->anchor;
        p->light.state = LightState::rising;
        p->ring_mode = RingMode::flying;
    }
    if (p->ring_move <= kFxLifeFull) return;
    if (p->phase <= kEffectPhaseFadeFirst) {
        p->ring_move = 0;
    } else {
        // Must come after the waiting test above. With the flight parked at its end that test can
        // set the light rising again on a later call, and this line puts it back to falling before
        // light_step sees it.
        p->light.state = LightState::falling;
        p->phase = kEffectPhaseFadeLast;
        p->ring_move = kFxLifeFull;
    }
    p->ring_start = p->anchor;
    p->wave_start = p->anchor;
    p->ring_mode = RingMode::waiting;
}

void advance_shot_sprites(ShotPart* p, const Vec& ring_center) {
    const bool restarting = p->phase <= kEffectPhaseFadeMiddle;
    for (int32_t k = 0; k < kTrio; ++k) {
        int32_t& t = p->trio_timer[k];
        t += p->trio_step;
        if (t <= kFxLifeFull) continue;
        t = restarting ? t - kFxLifeFull : kFxLifeFull;
        // A wrapped timer is usually already above zero, for instance 20480 - 16384 = 4096, so
        // lay_trio would not refresh the start; it has to be done here.
        p->trio_start[k] = ring_center;
        p->trio_count[k] = fx_angle(int64_t{p->trio_count[k]} + 1);
    }
    for (int32_t k = 0; k < kOrbit; ++k) {
        int32_t& t = p->orbit_timer[k];
        t += p->orbit_step;
        if (restarting) {
            // The same holds for the orbit: after 15 steps of 1159 the first timer wraps to 17385
            // - 16384 = 1001, past the point where lay_orbit would take a new start.
            if (t >= kFxLifeFull) t -= kFxLifeFull, p->orbit_start[k] = ring_center;
        } else {
            t = at_most(t, kFxLifeFull);
        }
    }
}

// Lays and draws the present state before advancing it, so the first update shows the starting
// values. The sprites restarted afterwards use the disc centre that was just drawn.
void update_shot(EffectWorkHeader* h, ShotPart* p) {
    p->anchor = h->actor_point;
    ShotScratch s;
    lay_shot_outlines(h, p, &s);
    lay_trio(p, &s);
    lay_orbit(p, &s);
    lay_wave(p, &s);
    draw_shot(h, p, s);
    // The growth stands outside the phase test, so the disc swells at the actor while the flight,
    // sprites and wave are still held back.
    p->ring_grow = at_most(p->ring_grow + p->ring_grow_step, kFxLifeFull);
    if (p->phase >= kShotMoves) {
        advance_flight(p);
        advance_shot_sprites(p, s.ring_center);
        p->wave_grow += p->wave_grow_step;
        // At 768 per update the wave takes 22 updates to pass the end, outlasting the disc's
        // flight of 17. In the late phases it is held at the end instead of starting over.
        if (p->wave_grow > kFxLifeFull) {
            p->wave_grow = p->phase <= kEffectPhaseFadeMiddle ? 0 : kFxLifeFull;
            p->ring_mode = RingMode::wave_done;
        }
    }
    light_step(&p->light, 0x800, 0x800, h->actor_point);
    p->tick = fx_angle(int64_t{p->tick} + 1);
}

// ---- the impact part -------------------------------------------------------

struct ImpactScratch {
    Vec head[kPasses];
    Vec stream_pos[kStreams], stream_shadow_pos[kStreams];
    float stream_size[kStreams];
    uint8_t stream_alpha[kStreams];
    Vec spray_pos[kSprays], spray_shadow_pos[kSprays];
    float spray_size[kSprays];
    uint8_t spray_alpha[kSprays];
    Vec fountain_pos[kSprays];
    float fountain_size[kSprays];
    uint8_t fountain_alpha[kSprays];
};

void flicker(bool on, float* size, uint8_t* alpha) {
    if (!on) return;
    *size *= kFlickerSize;
    *alpha = static_cast<uint8_t>(fx_trunc(*alpha * kFlickerAlpha));
}

// Pushes the shadow 1.2 times as far from its start as the sprite's own height and reach, at
// angles offset from the sprite's.
Vec shadow_of(const Vec& at, int64_t z, float h, float y) {
    return plus(at, {fx_sin16(z + 0x4853) * h * kShadowReach, y * kShadowReach, fx_sin16(z + 0x8853) * h * kShadowReach});
}

// Stream sprites travel in a straight line from the impact to this pass's emitter, while an offset
// that changes with the sine of their age lifts and spreads them about that line.
void lay_streams(ImpactPart* p, ImpactScratch* s) {
    const ShadowedLook& k = p->stream;
    const bool flickers = k.flicker != 0.0f && (p->tick & 1) != 0;
    for (int32_t i = 0; i < kStreams; ++i) {
        int32_t t = at_most(p->stream_timer[i], kFxLifeFull);
        if (t <= 0) {
            p->stream_start[i] = p->impact;
            t = 0;
        }
        const Seeds sd = seeds(0x5863, i);
        const Vec& from = p->stream_start[i];
        // Not clamped to 1, so that the sprite runs on past the emitter: at t = 6144 it is
        // halfway, and at 16384 the factor is 1.33.
        const float f = static_cast<float>(t) / static_cast<float>(kStreamReach);
        const Vec at = {from.x + (p->emitter.x - from.x) * f, from.y + (p->emitter.y - from.y) * f,
                        from.z + (p->emitter.z - from.z) * f};
        const float st = fx_sin16(t);
        const float r = fx_sin16(sd.e) * st * k.amp + k.base;
        s->stream_pos[i] = plus(at, {fx_sin16(sd.z) * r, r, fx_cos16(sd.z) * r});
        s->stream_shadow_pos[i] = shadow_of(at, sd.z, r, r);
        float size = (magnitude(fx_sin16(sd.s) * k.size_wobble) + k.size_amp) * st + k.size_min;
        uint8_t alpha = t < kLateLife ? k.color.a : static_cast<uint8_t>(((kFxLifeFull - t) * k.color.a) >> 12);
        flicker(flickers, &size, &alpha);
        s->stream_size[i] = size;
        s->stream_alpha[i] = alpha;
    }
}

void lay_sprays(ImpactPart* p, ImpactScratch* s) {
    const ShadowedLook& k = p->spray;
    const bool flickers = k.flicker != 0.0f && (p->tick & 1) != 0;
    for (int32_t i = 0; i < kSprays; ++i) {
        int32_t t = at_most(p->spray_timer[i], kFxLifeFull);
        Vec& start = p->spray_start[p->pass][i];
        // A waiting sprite keeps following the moving head of its pass until its timer rises above
        // zero, and from then on its start is fixed.
        if (t <= 0) {
            start = s->head[p->pass];
            t = 0;
        }
        const Seeds sd = seeds(0x5863, i);
        const float st = fx_sin16(t), se = fx_sin16(sd.e);
        // With base 32 and amp 10, a spray ends its life between 22 and 42 units above its start,
        // while spreading at most 10 units sideways.
        const float y = magnitude(st * (se * k.amp + k.base));
        const float h = se * st * k.amp;
        s->spray_pos[i] = plus(start, {fx_sin16(sd.z) * h, y, fx_cos16(sd.z) * h});
        s->spray_shadow_pos[i] = shadow_of(start, sd.z, h, y);
        float size = (magnitude(fx_sin16(sd.s) * k.size_wobble) + k.size_amp) * st + k.size_min;
        uint8_t alpha = fade13(t, k.color.a);
        flicker(flickers, &size, &alpha);
        s->spray_size[i] = size;
        s->spray_alpha[i] = alpha;
    }
}

void lay_fountains(ImpactPart* p, ImpactScratch* s) {
    const bool flickers = p->fountain_flicker != 0.0f && (p->tick & 1) != 0;
    for (int32_t i = 0; i < kSprays; ++i) {
        int32_t t = at_most(p->fountain_timer[i], kFxLifeFull);
        Vec& start = p->fountain_start[p->pass][i];
        if (t <= 0) {
            start = s->head[p->pass];
            t = 0;
        }
        const Seeds sd = seeds(0x5863, i);
        const float st = fx_sin16(t), se = fx_sin16(sd.e);
        const float h = se * st * p->fountain_amp;
        // The extra cosine makes the heights uneven: a sprite whose angle has a cosine near zero
        // hardly rises, and magnitude turns a negative product into an upward one.
        const float y = magnitude(fx_cos16(sd.e) * st * (se * p->fountain_amp + p->fountain_base));
        s->fountain_pos[i] = plus(start, {fx_sin16(sd.z) * h, y, fx_cos16(sd.z) * h});
        float size =
            magnitude(st * (fx_sin16(sd.s) * p->fountain_size_wobble + p->fountain_size_amp)) + p->fountain_size_min;
        uint8_t alpha = fade13(t, p->fountain_color.a);
        flicker(flickers, &size, &alpha);
        s->fountain_size[i] = size;
        s->fountain_alpha[i] = alpha;
    }
}

// Sprites with, on every odd one, a subtracted shadow at its shadow place.
void draw_shadowed(const EffectWorkHeader* h, const ImpactPart* p, const ShadowedLook& k, int32_t count,
                   const int32_t* timers, const Vec* pos, const Vec* shadow, const float* size, const uint8_t* alpha) {
    GfxQuadTex lit, dark;
    const void* texture = fx_texture(p->tex[kTexStreams]);
    fx_quad_tex_prepare(&lit, kFxCameraSpace, texture, kBlendAdd);
    fx_quad_tex_prepare(&dark, kFxCameraSpace, texture, kBlendSubtract);
    const int64_t spin = int64_t{p->tick} * k.spin_step;
    for (int32_t i = 0; i < count; ++i) {
        if (!alive(timers[i])) continue;
        const int64_t turn = fx_sprite_set_turn(fx_angle(spin), i);
        queue_square(h, &lit, pos[i], size[i], turn, {k.color.r, k.color.g, k.color.b, alpha[i]}, true);
        // Shadows go to half the sprites only. They share the sprite's size and turn, and darken
        // in step with its alpha.
        if ((i & 1) != 0) {
            queue_square(h, &dark, shadow[i], size[i], turn, shadow_colour(k.shadow_rgb, alpha[i], k.color.a), true);
        }
    }
}

// Lays and draws one side of the impact; update_impact calls it for pass 0 and then pass 1. The
// emitter depends on the target count, and the streams must be laid first because sprays and
// fountains launch from the first stream sprite.
void impact_pass(const EffectWorkHeader* h, ImpactPart* p, ImpactScratch* s, int32_t pass) {
    const int32_t n = h->target_count;
    p->pass = pass;
    if (pass == 0) {
        // With three or more targets the passes aim at points 1 and 2, with two at points 0 and 1.
        // With fewer, both take point 0 and move 32 units apart along x: a target at x = 100 gives
        // emitters at 132 and 68. The emitter is assigned anew each pass, so the shift does not
        // build up.
        p->emitter = n >= 3 ? p->target_points[1] : p->target_points[0];
        if (n < 2) p->emitter.x += kImpactSpread;
    } else {
        p->emitter = n >= 3 ? p->target_points[2] : (n == 2 ? p->target_points[1] : p->target_points[0]);
        if (n < 2) p->emitter.x -= kImpactSpread;
    }
    p->emitter.y = 0.0f;
    lay_streams(p, s);
    // Must sit between laying the streams and the sprays: both sprays and fountains use this head,
    // and advance_impact needs the heads of both passes afterwards.
    s->head[pass] = s->stream_pos[0];
    lay_sprays(p, s);
    lay_fountains(p, s);
    draw_shadowed(h, p, p->stream, kStreams, p->stream_timer, s->stream_pos, s->stream_shadow_pos, s->stream_size,
                  s->stream_alpha);
    draw_shadowed(h, p, p->spray, kSprays, p->spray_timer, s->spray_pos, s->spray_shadow_pos, s->spray_size,
                  s->spray_alpha);
    FxSpriteSet fountains = {p->tex[kTexFountains],
                             {p->fountain_color.r, p->fountain_color.g, p->fountain_color.b},
                             fx_angle(int64_t{p->tick} * p->fountain_spin_step),
                             kSprays,
                             p->fountain_timer,
                             s->fountain_pos,
                             s->fountain_size,
                             s->fountain_alpha,
                             &kWholeTile};
    fx_sprite_set_draw(h, fountains);
}

void advance_impact(EffectWorkHeader* h, ImpactPart* p, const ImpactScratch& s) {
    for (int32_t i = 0; i < kStreams; ++i) {
        int32_t& t = p->stream_timer[i];
        t += p->stream.step;
        if (t < kFxLifeFull) continue;
        if (p->phase < kEffectPhaseFadeMiddle) {
            t -= kFxLifeFull;
            p->stream_start[i] = p->impact;
        } else {
            // In the middle fade phase the first stream sprite to finish moves the whole part to
            // the last phase and ends the hits. Streams later in this loop then take this branch
            // too.
            p->phase = kEffectPhaseFadeLast;
            h->hit = 0;
            t = kFxLifeFull;
        }
    }
    // Read after the stream loop on purpose, so sprays and fountains stop restarting in the same
    // update in which the streams move to the last phase.
    const bool restarting = p->phase < kEffectPhaseFadeLast;
    struct Pool {
        int32_t* timers;
        int32_t step;
        Vec (*starts)[kSprays];
    };
    const Pool pools[2] = {{p->spray_timer, p->spray.step, p->spray_start},
                           {p->fountain_timer, p->fountain_step, p->fountain_start}};
    for (const Pool& pool : pools) {
        for (int32_t i = 0; i < kSprays; ++i) {
            int32_t& t = pool.timers[i];
            t += pool.step;
            if (t < kFxLifeFull) continue;
            if (restarting) {
                t -= kFxLifeFull;
                // Both passes get new starts because they share this timer. It often wraps to a
                // value above zero, as with 19 * 896 - 16384 = 640, and lay_sprays would then
                // leave the old start in place.
                pool.starts[0][i] = s.head[0];
                pool.starts[1][i] = s.head[1];
            } else {
                t = kFxLifeFull;
            }
        }
    }
}

void update_impact(EffectWorkHeader* h, ImpactPart* p) {
    p->impact = {h->target_point0.x, 0.0f, h->target_point0.z};
    ImpactScratch s;
    impact_pass(h, p, &s, 0);
    impact_pass(h, p, &s, 1);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    light_step(&p->light, 0x1000, 0x300, p->impact);
    // Set before advance_impact, which may clear it again. Once the streams are parked at the end
    // of life, they pass the end on every update, so the flag is back at zero each time this part
    // finishes.
    h->hit = 1;
    // Runs after light_step, so a new state acts from the next update. The phase test keeps a
    // light that has faded out in the last phase from rising again.
    if (p->light.state == LightState::off && p->phase < kEffectPhaseFadeLast) {
        p->light.state = LightState::rising;
    } else if (p->light.state == LightState::rising && p->phase == kEffectPhaseFadeLast) {
        p->light.state = LightState::falling;
    }
    advance_impact(h, p, s);
    p->tick = fx_angle(int64_t{p->tick} + 1);
}

// ---- the frame -------------------------------------------------------------

void apply(const PhaseRule& rule, int32_t frame, int32_t* phase) {
    // The upper limit on the phase keeps a rule, tested on every later frame, from pulling back a
    // part that has already moved on.
    if (frame >= rule.from && *phase <= rule.last) *phase = rule.phase;
}

// Refreshes the camera, actor point and aim first, since all three parts read them. Each part runs
// from its first frame until it ends, and their spans overlap. The rules come after the updates,
// so a new phase first acts on the following tick.
int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    fx_frame_tick_camera(h);
    // Both points are preset to the last actor point, which remains in use for any limb that
    // fx_frame_owner_point leaves unwritten.
    Vec limb0 = h->actor_point, limb1 = h->actor_point;
    fx_frame_owner_point(0, &limb0);
    fx_frame_owner_point(1, &limb1);
    h->actor_point = {(limb0.x + limb1.x) * 0.5f, (limb0.y + limb1.y) * 0.5f, (limb0.z + limb1.z) * 0.5f};
    if (h->frame == 0) {
        fx_header_target_points(h, l->impact.target_points);
        h->target_point.y = 0.0f;  // the centre lies on the ground
    }
    fx_frame_aim(h);
    if (h->frame >= kGatherFirst && l->gather.phase < kEffectPhaseEnded) update_gather(h, &l->gather);
    if (h->frame >= kShotFirst && l->shot.phase < kEffectPhaseEnded) update_shot(h, &l->shot);
    if (h->frame >= kImpactFirst && l->impact.phase < kEffectPhaseEnded) update_impact(h, &l->impact);
    if (h->frame >= kRulesFirst) {
        apply(kGatherRule, h->frame, &l->gather.phase);
        apply(kShotRule, h->frame, &l->shot.phase);
        apply(kImpactRule, h->frame, &l->impact.phase);
    }
    if (h->frame == kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
        // Moves the counter past kEndFrame, so a further call does not enter this branch again.
        h->frame = kEndFrame + 1;
        return kFxFinished;
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z030_work_size = kEffectWorkHeaderBytes;

void z030_prolog() {}

// The count matches the two slots used here, kFxLightSlot for the shot and kFxSecondLightSlot for
// the impact.
void z030_epilog() { fx_release_lights(2); }

// A command of zero or more starts the effect and a negative one advances it by a frame. The start
// must come first, because it clears the three parts that tick relies on.
int32_t z030_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command >= 0) {
        int32_t result = start_shot(&l->shot) ? kFxGoOn : kFxFinished;
        if (result == kFxGoOn) result = start_impact(&l->impact) ? kFxGoOn : kFxFinished;
        if (result == kFxGoOn) start_gather(&l->gather);
        // The header is set up even when a start has failed, so it is filled in whichever result
        // is returned.
        fx_header_start_rows(&l->header, kJointLimb0, kJointLimb1);
        return result;
    }
    return tick(l);
}
