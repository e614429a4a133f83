// b180 and z180: the attacker's picture rushes out of it in a zoom blur that
// thickens; at the blast, on the targets' side of the arena at the height of
// the attacker's point 0, the screen swells about the blast point, the
// attacker and the target are pictured and laid over the screen in layers
// enlarged about it, a star of rays is subtracted from the scene there, two
// hundred dark squares fly out and slow to a stop, and the camera shakes.
// z180 opens with an afterimage of the screen, flies the camera along a path
// from a low angle up to the blast, blasts a frame earlier and further in, and
// adds two subtractive stars of six growing beams.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_billboards.h"
#include "port/core/src/game/fxkit/fx_camera_shake.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_hit_arms.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_screen_overlay.h"
#include "port/core/src/game/fxkit/fx_screen_zoom.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kTextureCount = 4;
constexpr FxPointBind kPoints[1] = {{0, 22}};
// The hit is answered on 98 for both modules. On 179 the tick reports the end before it updates or
// draws anything.
constexpr int32_t kBlurFrame = 39, kHitFrame = 98, kEndFrame = 179;
constexpr int32_t kRampLast = 98;
constexpr uint8_t kBlurLayersMost = 8;

// blur[1] serves twice: it holds the attacker's thickening picture from frame 39, and the blast
// arms it again for the target, with blur[0] taking over the attacker.
struct BlastCore {
    FxScreenZoomPoint zoom;
    FxPointZoomBlur blur[2];
    FxRayBurst burst;
};
struct BlastTail {
    FxBillboard billboards[kFxBillboards];
    FxCameraShake shake;
};

// What the two modules' blasts differ in.
struct BlastLook {
    int32_t frame;
    float distance;     // into the targets' half
    uint8_t blur_life;  // of the attacker's thickening blur
};
// b180 blasts one frame after it answers the hit; z180 does both on frame 98.
constexpr BlastLook kB180 = {99, 120.0f, 76};
constexpr BlastLook kZ180 = {98, 150.0f, 75};

const FxRgba kBlurColour = {0x80, 0x80, 0x80, 0x20};

void arm_blur(FxPointZoomBlur& b, uint8_t life, uint8_t layers, MonsterMask mask) {
    b.life = b.life0 = life;
    b.delay = 0;
    b.flags = kFxPointBlurBucketZero;
    b.layer_count = layers;
    b.blend_mode = 1;
    b.mask = mask;
    b.inset = 0.01f;
    b.colour = kBlurColour;
}

// Starts with no layers, and ramp adds them: armed on frame 39, the blur has 1 layer on frame 40
// and the full 8 on frame 54. The reset to 0 matters because ramp has been raising this same count
// since frame 0.
void thicken(const FxTimelineHead& head, BlastCore& c, uint8_t life) {
    arm_blur(c.blur[1], life, 0, head.owner);
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_mask_position(head.owner, &p);
    c.blur[1].centre = p;
}

// The blast point: x 0, the attacker's point 0 height, `distance` into the targets' half.
Vec blast_point(const FxTimelineHead& head, float distance) {
    // The query supplies just the height, as x and z are overwritten below. The sign of facing
    // picks the half: z180's 150 with facing -1 gives z -150.
    Vec p = {0.0f, 0.0f, 0.0f};
    fx_point_query(head.owner, 0, &p);
    p.x = 0.0f;
    p.z = head.facing * distance;
    return p;
}

constexpr FxRayBurstArm kBlastRays = {.life = 32,
                                      .flags = kFxRaysCompareAlways,
                                      .tip = {0x10, 0x10, 0x10, 0x10},
                                      .centre = {0, 0, 0, 0},
                                      .rays = 200,
                                      .reach = 70.0f,
                                      .half_width = 3.0f};

// Arms the zoom, both pictures and the rays on one frame. The zoom and the pictures share a life
// of 36 so that they run together; the rays get 32. The call for blur[1] discards what was left of
// the thickening blur.
void blast_open(const FxTimelineHead& head, BlastCore& c, const Vec& p, uint8_t* random) {
    FxScreenZoomPoint& z = c.zoom;
    z.life = z.life0 = 36;
    z.delay = 0;
    z.flags = kFxZoomPointFades;
    z.blend = 1;
    z.inset = 0.01f;
    z.centre_colour = {0x80, 0x80, 0x80, 0x70};
    z.edge_colour = {0x80, 0x80, 0x80, 0x50};
    z.centre = p;
    arm_blur(c.blur[0], 36, 4, head.owner);
    arm_blur(c.blur[1], 36, 4, head.target);
    c.blur[1].centre = p;

    fx_ray_burst_arm(&c.burst, kBlastRays, random, p);
}

// (r % n x 200 - n x 100) / 100: the even steps from -n to n - 2.
float even_step(int32_t n) { return static_cast<float>(fx_rnd(n) * 200 - n * 100) / 100.0f; }

// Does nothing when the pool has no free entry. Each random value is drawn in its own statement,
// which fixes the order of the draws; moving a line changes which numbers the later fields get.
void spawn_billboard(FxBillboard* pool, const Vec& p) {
    FxBillboard* b = fx_pool_take(pool, kFxBillboards);
    if (b == nullptr) return;
    b->delay = static_cast<uint8_t>(fx_rnd_byte() & 3);
    b->life = b->life0 = static_cast<uint8_t>((fx_rnd_byte() & 7) + 18);
    b->flags = static_cast<uint8_t>(kFxBillboardPlain | kFxBillboardEased | kFxBillboardNoFade | kFxBillboardFront |
                                    (fx_rand() & 0x30));
    b->colour = {0x10, static_cast<uint8_t>(0x10 + (fx_rnd_byte() & 31)), 0x10, 0x80};
    // Whole sizes from 5 to 10: a draw of 0 gives -3 + 8 = 5, a draw of 5 gives 2 + 8 = 10.
    b->size = static_cast<float>(fx_rnd(6) * 100 - 300) / 100.0f + 8.0f;
    // Brings the size to zero over the whole life: size 10 with life 20 gives -0.5 a tick. It
    // needs life0 set first, which is at least 18 and so no zero divisor.
    b->size_step = -b->size / b->life0;
    b->position.x = p.x + even_step(30);
    b->position.y = p.y + even_step(30);
    b->position.z = p.z + even_step(30);
    b->velocity.x = even_step(20);
    b->velocity.y = even_step(20);
    b->velocity.z = even_step(20);
}

// Tries one spawn for each pool entry. The shake relies on the fx_camera_shake_save that both
// modules' start code makes.
void blast_close(BlastTail& t, const Vec& p) {
    for (int32_t i = 0; i < kFxBillboards; ++i) spawn_billboard(t.billboards, p);
    fx_camera_shake_arm(&t.shake, 14, 0, 100.0f, 0.7f);
}

// On the even frames up to the hit the attacker's blur gains a layer.
void ramp(int32_t frame, BlastCore& c) {
    if (frame <= kRampLast && (frame & 1) == 0 && c.blur[1].layer_count < kBlurLayersMost) ++c.blur[1].layer_count;
}

int32_t answer(int32_t frame) { return frame == kHitFrame ? kFxTimelineHit : kFxTimelineGoOn; }

// ---- b180 ----

constexpr uint32_t kB180WorkSize = 8488;
constexpr int32_t kB180Textures[kTextureCount] = {43, 38, 45, 54};
constexpr FxTimelineDesc kB180Desc = {kB180WorkSize, kB180Textures, kTextureCount, kPoints, 1};

struct B180Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    BlastCore core;
    BlastTail tail;
};
struct B180Layout {
    B180Work w;
    uint8_t random[kFxRandomBytes];
};
// The size is a fixed number that the module also exports, so growing any struct inside the layout
// means changing kB180WorkSize with it.
static_assert(sizeof(B180Layout) == kB180WorkSize);

// Arms the frame's events first and ticks the parts afterwards, so a part armed on a frame gets
// its first tick on that same frame.
int32_t b180_tick(B180Layout* l) {
    B180Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == kBlurFrame) thicken(w.head, w.core, kB180.blur_life);
    if (frame == kB180.frame) {
        const Vec p = blast_point(w.head, kB180.distance);
        blast_open(w.head, w.core, p, l->random);
        blast_close(w.tail, p);
    }
    ramp(frame, w.core);
    fx_camera_shake_update(&w.tail.shake);
    fx_billboards_tick(w.tail.billboards);
    fx_ray_burst_tint_tick(&w.core.burst, 1);
    fx_point_zoom_blur_pair_tick(w.core.blur);
    fx_screen_zoom_point_tick(&w.core.zoom);
    return answer(frame);
}

// ---- z180 ----

constexpr uint32_t kZ180WorkSize = 8688;
constexpr int32_t kZ180Textures[kTextureCount] = {7, 38, 45, 54};
constexpr FxTimelineDesc kZ180Desc = {kZ180WorkSize, kZ180Textures, kTextureCount, kPoints, 1};
constexpr int32_t kTexStar = 0;
// Frames 0 to 97 move the camera. The blast arms the shake on 98, so the path has made its last
// write by then.
constexpr int32_t kPathFrames = 98;
// Tied to the heights in z180_start: (128.3 + 24.8) / 98 = 1.562245. The step takes its y from
// here and does not read eye_end.y, so a change to either height needs a change here.
constexpr float kEyeRise = 1.562245f;  // 153.1 over the path's 98 frames

constexpr uint8_t kStarNoFade = 0x40;
constexpr uint32_t kWrapRepeat = 1;

// Six textured beams from one centre along the axes of a turned frame, longer every tick.
struct SpokeStar {
    uint8_t life, delay, life0, flags;
    uint32_t tex;
    FxRgba tip_colour;
    FxRgba centre_colour;
    uint8_t blend;
    uint8_t lead;  // ticks added to the age for the beams' length
    uint8_t pad[2];
    float spoke_step;
    float half_width;  // at a beam's outer end
    // Texture v at the centre end of a beam. As v repeats, a value above 1 would tile the texture
    // along the beam.
    float v_extent;
    Vec position;
    Vec rotation;
};
static_assert(sizeof(SpokeStar) == 56);

struct CameraPath {
    Vec interest, eye;
    Vec interest_end, eye_end;
    Vec interest_step, eye_step;
};

struct Z180Work {
    FxTimelineHead head;
    uint32_t tex[kTextureCount];
    FxScreenOverlay overlay;
    BlastCore core;
    SpokeStar stars[2];
    BlastTail tail;
    CameraPath path;
};
struct Z180Layout {
    Z180Work w;
    uint8_t random[kFxRandomBytes];
};
static_assert(sizeof(Z180Layout) == kZ180WorkSize);

// The path is worked out after fx_timeline_start because it reads facing from the head. Facing
// scales x and z but not y, so -1 swings the whole path half a turn about the vertical axis.
void z180_start(Z180Layout* l) {
    fx_timeline_start(l, kZ180Desc);
    Z180Work& w = l->w;
    fx_camera_shake_save(&w.tail.shake);
    const float c = w.head.facing;
    CameraPath& p = w.path;
    p.interest = {-6.5f * c, 192.7f, -244.5f * c};
    p.eye = {116.2f * c, -24.8f, 49.7f * c};
    p.interest_end = {-6.7f * c, 192.7f, -244.6f * c};
    p.eye_end = {81.3f * c, 128.3f, 127.1f * c};
    const float n = static_cast<float>(kPathFrames);
    p.interest_step = {(p.interest_end.x - p.interest.x) / n, (p.interest_end.y - p.interest.y) / n,
                       (p.interest_end.z - p.interest.z) / n};
    p.eye_step = {(p.eye_end.x - p.eye.x) / n, kEyeRise, (p.eye_end.z - p.eye.z) / n};
}

// One angle serves all three axes. The blast arms its two stars with opposite turns, which keeps
// their beams from lying on each other.
void arm_star(SpokeStar& s, uint32_t tex, const Vec& p, float turn) {
    s.life = s.life0 = 32;
    s.delay = 0;
    s.flags = 0;
    s.tex = tex;
    s.tip_colour = {0x60, 0x60, 0x60, 0x60};
    s.centre_colour = {0, 0, 0, 0};
    s.blend = 2;
    s.lead = 4;
    s.spoke_step = 60.0f;
    s.half_width = 40.0f;
    s.v_extent = 1.0f;
    s.position = p;
    s.rotation = {turn, turn, turn};
}

// Meant for a life of at most 15, where the largest product, 15 x 15 = 225, still fits the byte.
// The low four bits are dropped: 0x60 gives 90 at life 15, 48 at life 8 and 0 at life 0.
uint8_t faded(uint8_t byte, uint8_t life) { return static_cast<uint8_t>(life * (byte >> 4)); }

// Each beam is a quad whose two inner corners share the projected centre, which makes it a wedge.
// q carries the beam; spare is not queued, and just projects four points around a beam's tip.
void star_draw(const FxTimelineView& view, const SpokeStar& s) {
    FxQuadTexColours q, spare;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, s.blend, true);
    fx_tl_prim_begin(&spare, sizeof spare, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, s.blend, true);
    FxRgba tip = s.tip_colour;
    if (s.life <= 15 && !(s.flags & kStarNoFade))
        tip = {faded(tip.r, s.life), faded(tip.g, s.life), faded(tip.b, s.life), faded(tip.a, s.life)};
    q.v[0].colour = q.v[1].colour = tip;
    q.v[2].colour = q.v[3].colour = s.centre_colour;
    fx_tl_prim_texture(&q, s.tex, kFxWrapClamp, kWrapRepeat);
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, s.v_extent}, {0.0f, s.v_extent}};
    for (int i = 0; i < 4; ++i) q.v[i].u = uv[i][0], q.v[i].v = uv[i][1];

    Mtx m;
    fx_tl_billboard(view, s.position, m);
    const Vec origin = {0.0f, 0.0f, 0.0f};
    Vec centre;
    float depth = 0.0f;
    // A centre that cannot be projected drops the whole star; a tip that cannot be placed drops
    // its own beam alone.
    if (!point_view_transform(&origin, m, &centre, &depth)) return;
    for (int i = 2; i < 4; ++i) q.v[i].x = centre.x, q.v[i].y = centre.y, q.v[i].z = centre.z;
    // The first draw has life 31 of 32, so k is 1 + 4 = 5 and a beam reaches 5 x 60 = 300. At life
    // 0 it reaches 36 x 60 = 2160.
    const float k = static_cast<float>(s.life0 - s.life + s.lead);
    Mtx turn;
    mtx_euler_rotation(turn, &s.rotation);
    const float a = s.spoke_step, w = s.half_width;
    const Vec spokes[6] = {{a, 0, 0}, {-a, 0, 0}, {0, a, 0}, {0, -a, 0}, {0, 0, a}, {0, 0, -a}};
    const Vec ends[4] = {{-w, 0.0f, 0.0f}, {0.0f, w, 0.0f}, {w, 0.0f, 0.0f}, {0.0f, -w, 0.0f}};
    for (const Vec& spoke : spokes) {
        Vec d;
        mtx_mult_vec(turn, &spoke, &d);
        const Vec tip_at = {s.position.x + k * d.x, s.position.y + k * d.y, s.position.z + k * d.z};
        Mtx at_tip;
        fx_tl_billboard(view, tip_at, at_tip);
        float tip_depth = 0.0f;
        if (!fx_tl_prim_place(&spare, ends, at_tip, &tip_depth)) continue;
        // Measured to the diamond's corner 0. A beam running mostly sideways takes corners 1 and
        // 3, the upright pair, and others take 0 and 2; the wrong pair would leave the wedge
        // nearly edge-on.
        const float dx = spare.v[0].x - centre.x, dy = spare.v[0].y - centre.y;
        // The outer end widens across the beam's direction on the screen.
        const int first = std::fabs(dx) > std::fabs(dy) ? 1 : 0;
        for (int i = 0; i < 2; ++i) {
            const auto& from = spare.v[first + 2 * i];
            q.v[i].x = from.x, q.v[i].y = from.y, q.v[i].z = from.z;
        }
        // The centre's depth picks the bucket for all six beams, which keeps the star together in
        // the draw order.
        fx_tl_prim_queue(&q, fx_bucket(depth));
    }
}

// Life drops before the draw, so a star armed with 32 is drawn 32 times, with lives 31 down to 0.
// The last draw has its tips faded to zero.
void stars_tick(SpokeStar* stars) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < 2; ++i) {
        SpokeStar& s = stars[i];
        if (s.life == 0) continue;
        if (s.delay > 0) {
            --s.delay;
            continue;
        }
        --s.life;
        star_draw(view, s);
    }
}

// Writes before it moves, so frame 0 shows the starting view. Frame 97 shows the eye after 97
// steps, at height -24.8 + 97 x 1.562245 = 126.7, one step short of eye_end.
void camera_path_step(CameraPath& p) {
    const FxHost& host = fx_host();
    host.camera_set_eye(kFxCameraInUse, &p.eye);
    host.camera_set_interest(kFxCameraInUse, &p.interest);
    p.eye.x += p.eye_step.x, p.eye.y += p.eye_step.y, p.eye.z += p.eye_step.z;
    p.interest.x += p.interest_step.x, p.interest.y += p.interest_step.y, p.interest.z += p.interest_step.z;
}

constexpr float kStarTurn = 0.34906587f;  // 20 degrees about each axis

int32_t z180_tick(Z180Layout* l) {
    Z180Work& w = l->w;
    const int32_t frame = fx_timeline_frame(&w.head);
    if (frame == kEndFrame) return kFxTimelineFinished;
    if (frame == 0) {
        FxScreenOverlay& o = w.overlay;
        o.life = o.life0 = 17;
        o.delay = 0;
        o.flags = kFxOverlayFades;
        o.blend = 0;
        o.margin = 0.0f;
        o.colour = {0x80, 0x80, 0x80, 0x80};
    }
    if (frame == kBlurFrame) thicken(w.head, w.core, kZ180.blur_life);
    if (frame == kZ180.frame) {
        const Vec p = blast_point(w.head, kZ180.distance);
        blast_open(w.head, w.core, p, l->random);
        arm_star(w.stars[0], w.tex[kTexStar], p, -kStarTurn);
        arm_star(w.stars[1], w.tex[kTexStar], p, kStarTurn);
        blast_close(w.tail, p);
    }
    ramp(frame, w.core);
    if (frame < kPathFrames) camera_path_step(w.path);
    fx_camera_shake_update(&w.tail.shake);
    fx_billboards_tick(w.tail.billboards);
    fx_ray_burst_tint_tick(&w.core.burst, 1);
    stars_tick(w.stars);
    fx_point_zoom_blur_pair_tick(w.core.blur);
    fx_screen_zoom_point_tick(&w.core.zoom);
    fx_screen_overlay_tick(&w.overlay);
    return answer(frame);
}

}  // namespace

// A namespace-scope const is private to its source file by default; extern is what lets other code
// link to the size.
extern const uint32_t b180_work_size = kB180WorkSize;
extern const uint32_t z180_work_size = kZ180WorkSize;

void b180_prolog() {}
void z180_prolog() {}

void b180_epilog() { fx_timeline_light_camera_epilog(); }
void z180_epilog() { fx_timeline_light_camera_epilog(); }

int32_t b180_main(void* work, int32_t command) {
    return fx_timeline_main<B180Layout>(
        work, command,
        [](B180Layout* l) {
            fx_timeline_start(l, kB180Desc);
            fx_camera_shake_save(&l->w.tail.shake);
        },
        b180_tick);
}

int32_t z180_main(void* work, int32_t command) {
    return fx_timeline_main<Z180Layout>(work, command, z180_start, z180_tick);
}
