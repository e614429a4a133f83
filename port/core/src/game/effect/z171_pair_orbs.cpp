// z171: the combined attack of monsters 874 and 875. Their portraits slide in
// on two screen panels under a grey flash; the two then stand side by side
// while sparks leave their hands and an orb grows at each (a glowing disc, a
// refraction vortex and spiralling wisps); the orbs fly to the targets' centre,
// where burst particles, refraction shells and rays play while the targets are
// hit (frames 184 to 239). A closing flash ends it on frame 259. The pieces are
// in z171_pair_orb_parts.cpp. The gradient's texture is not required: its
// quads are queued without one all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/effect/z171_pair_orbs.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

using namespace z171;

// The effect's main entry casts the slot's memory straight to Work, so a field added to Work must
// still leave it within the slot area.
static_assert(sizeof(Work) <= kEffectSlotAreaBytes);

constexpr int32_t kTextureCount = 7;
// The order matters: start_parts gives each position to a particular field. 40 is listed twice
// because the panel and the burst each take an entry of their own.
constexpr int32_t kTextures[kTextureCount] = {62, 45, 40, 40, 37, 36, 63};
constexpr FxEnding kEnding = {300, FxCap::above, kFxHit};
constexpr int32_t kEndFrame = 259, kEndCounter = 260;
constexpr int32_t kFirstModel = 874, kSecondModel = 875;
constexpr int32_t kSideSlots = 3;
constexpr int32_t kStageFrame = 30, kOverlayFirst = 35, kOverlayLast = 182, kOrbsFrom = 74;
// Some of these are tested with > and some with >=. The second orb flies from frame 173 and the
// first from 201, the burst starts on 183, the closing on 222 and the flash-only phase on 239.
constexpr int32_t kSecondFlies = 172, kFirstFlies = 201, kBurstFrom = 183, kCloseFrom = 221, kFlashOnlyFrom = 238;
constexpr float kStageX = 8.0f, kAwayY = 800.0f;
constexpr int32_t kStageAnimation = 3, kCameraAnimation = 3;
constexpr float kCameraFrom = 0.0f, kCameraTo = 1.0f;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
// Steps per tick on a scale where 0x4000 is full. A step of 0x800 crosses it in 8 ticks, while
// 0x500 needs 13, the last one being cut short.
constexpr int32_t kPanelStep = 0x500, kFlashStep = 0x800, kPanelFade = 0x600, kClosingStep = 0x400;
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f, kScreenH = 480.0f, kScreenPlane = -633.0f;
constexpr float kPi = 3.1415927f;
constexpr int32_t kFull = 0x4000;

// A portrait's camera.
struct Portrait {
    Vec eye, interest;
    uint16_t scissor[4];  // left, right, top, bottom
    int32_t animation;
};
constexpr Portrait kFirstPortrait = {{-1.9f, 21.0f, 4.2f}, {10.6f, 22.4f, -9.7f}, {0, 320, 0, 480}, 3};
constexpr Portrait kSecondPortrait = {{1.8f, 20.2f, 7.1f}, {-4.9f, 19.9f, -4.1f}, {320, 640, 0, 480}, 4};
constexpr int16_t kViewport[4] = {0, 640, 0, 480};

int start_parts(Work* w) {
    // Clears everything in Work from cast to its end and leaves what lies ahead of cast alone. It
    // has to come before any field below is filled.
    std::memset(&w->cast, 0, sizeof(Work) - offsetof(Work, cast));
    Cast& c = w->cast;
    uint32_t tex[kTextureCount];
    fx_textures_take(tex, kTextures, kTextureCount);
    c.gradient_tex = tex[0], c.spare_tex = tex[1], c.panel_tex = tex[2], c.burst_tex = tex[3];
    c.ray_tex = tex[4], c.wisp_tex = tex[5], c.spark_tex = tex[6];
    parts_start(w);
    // The gradient is not needed: the panels show without it.
    for (int32_t i = 1; i < kTextureCount; ++i) {
        // A missing texture makes z171_main finish before start_header has looked up a monster or
        // bound a point.
        if (tex[i] == 0) return 0;
    }
    return 1;
}

void bind(MonsterMask mask, int32_t point, int32_t joint) {
    const FxHost& host = fx_host();
    host.trace_point_bind(point, joint, host.bind_point(mask, point, joint) != 0);
}

// Sorts the acting monsters by model id, records their rows, masks and home positions, notes the
// idle member of their side, then lists the targets and binds the points that are read on later
// frames.
void start_header(EffectWorkHeader* h, Cast* c) {
    fx_frame_start(h);
    const FxHost& host = fx_host();
    // kNoRow marks a monster as absent. portraits_render, stage, place and emit_point all test for
    // it, so a monster that is not found is skipped rather than taken for a row.
    c->first_row = c->second_row = c->third_row = kNoRow;
    c->first_id = c->second_id = c->third_id = kNoRow;
    MonsterMask owner = host.owner_mask();
    bool acting[kSideSlots] = {false, false, false};
    int32_t n = 0, side = 0, slot = 0, last_side = kNoRow;
    // Pops from a local copy of the owner mask, one monster per turn, and stops at kEffectWorkRows
    // so that actor_rows cannot be overrun.
    while (n < kEffectWorkRows && host.mask_pop(&owner, &side, &slot)) {
        if (slot >= 0 && slot < kSideSlots) acting[slot] = true;
        last_side = side;
        const int32_t row = host.unit_model(side, slot);
        const MonsterMask bit = battle_mask_bit(side, slot);
        if (n == 0) c->actor0_mask = bit;
        h->actor_rows[n++] = static_cast<uint32_t>(row);
        const int32_t id = host.model_id(row);
        if (id == kSecondModel) {
            c->second_row = row, c->second_id = id, c->second_mask = bit;
            host.model_position(row, &c->second_home);
        } else if (id == kFirstModel) {
            c->first_side = side, c->first_row = row, c->first_id = id, c->first_mask = bit;
            host.model_position(row, &c->first_home);
        }
    }
    // The side's member that does not act steps out of the picture; with no
    // owner there is no side to take it from.
    for (int32_t s = 0; last_side != kNoRow && s < kSideSlots; ++s) {
        if (acting[s]) continue;
        const int32_t row = host.unit_model(last_side, s);
        h->actor_rows[s] = static_cast<uint32_t>(row);
        // When slot 0 is the idle one, it replaces the first popped monster as the source of
        // actor_point, which tick reads every frame.
        if (s == 0) c->actor0_mask = battle_mask_bit(last_side, s);
        c->third_row = row, c->third_id = host.model_id(row);
        host.model_position(row, &c->third_home);
    }
    MonsterMask targets[kEffectWorkRows];
    const int32_t count = fx_mask_split(host.target_mask(), targets);
    for (int32_t i = 0; i < count; ++i) {
        // mask_pop works on the mask it is given, so a copy is popped; targets[i] is needed whole
        // for the bind at the end.
        MonsterMask rest = targets[i];
        int32_t tside = 0, tslot = 0;
        host.mask_pop(&rest, &tside, &tslot);
        h->target_rows[i] = static_cast<uint32_t>(host.unit_model(tside, tslot));
    }
    h->target_count = count;
    // Points 0 and 1 are the pair that emit_point averages, so the two joints chosen here decide
    // where each monster's orb starts. The joint numbers differ because the models do.
    if (c->first_row != kNoRow) bind(c->first_mask, 0, 34), bind(c->first_mask, 1, 23);
    if (c->second_row != kNoRow) bind(c->second_mask, 0, 33), bind(c->second_mask, 1, 61);
    for (int32_t i = 0; i < count; ++i) bind(targets[i], 0, kFxTargetJoint);
}

// Each monster drawn alone into its half of copy target 3, then the screen copied and cleared.
void portraits_render(const Cast& c) {
    const FxHost& host = fx_host();
    const Portrait* first = &kFirstPortrait;
    // second_id is either 875 or kNoRow, so the fallback view only goes with an absent second
    // monster, whose shot is skipped below.
    const Portrait* second = c.second_id == kSecondModel ? &kSecondPortrait : first;
    const struct {
        int32_t row;
        const Portrait* view;
    } shots[2] = {{c.first_row, first}, {c.second_row, second}};
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
    for (const auto& shot : shots) {
        if (shot.row == kNoRow) continue;
        const Portrait& v = *shot.view;
        // A push that fails skips the pop as well, which keeps the two paired.
        if (!host.camera_push(&v.eye, &v.interest, v.scissor, kViewport)) continue;
        host.light_unuse(kFxCameraInUse);
        // The light sits at the portrait's own eye, so each monster is lit from where it is
        // viewed.
        fx_light_point(kFxLightSlot, 4, white, kFull, v.eye, kLight);
        // In its own shade: a monster under a status tint keeps it in its panel.
        host.model_render_posed(shot.row, v.animation, 0.0f, kFxShadeOwn);
        host.camera_pop();
    }
    host.screen_copy_and_clear();
}

void place(int32_t row, const Vec& at) {
    if (row != kNoRow) fx_host().model_set_position(row, &at);
}

void stage(const Cast& c, MonsterMask owner) {
    const FxHost& host = fx_host();
    // The two stand at mirrored x: on side 0 the first goes to -8 and the second to 8, on the
    // other side the reverse. Height and z stay those of home.
    const float first_x = c.first_side != 0 ? kStageX : -kStageX;
    if (c.first_row != kNoRow) {
        place(c.first_row, {first_x, c.first_home.y, c.first_home.z});
        host.model_anim_play(c.first_row, kStageAnimation);
    }
    if (c.second_row != kNoRow) {
        place(c.second_row, {-first_x, c.second_home.y, c.second_home.z});
        host.model_anim_play(c.second_row, kStageAnimation);
    }
    place(c.third_row, {c.third_home.x, kAwayY, c.third_home.z});
    // The upper half of the owner mask names the monster whose model camera is used.
    MonsterMask viewer = owner >> 16;
    int32_t side = 0, slot = 0;
    // With no monster in the upper half, no model camera is started.
    if (host.mask_pop(&viewer, &side, &slot)) {
        host.model_camera_start(host.unit_model(side, slot), kCameraAnimation, kCameraFrom, kCameraTo);
    }
}

// Undoes stage from the homes that start_header saved, which is why those must be recorded before
// anything is moved.
void send_home(const Cast& c) {
    place(c.first_row, c.first_home);
    place(c.second_row, c.second_home);
    place(c.third_row, c.third_home);
    fx_host().model_camera_release();
}

// The mean of a monster's points 0 and 1 (each kept where it cannot be read).
void emit_point(MonsterMask mask, int32_t row, Vec* out) {
    if (row == kNoRow) return;
    // Both start from the last result, so one failed read gives the mean of the good point and the
    // previous emitter. With a previous x of 2 and a point 0 at x 4, a failed point 1 gives 3.
    Vec p0 = *out, p1 = *out;
    const FxHost& host = fx_host();
    host.point_position(mask, 0, &p0);
    host.point_position(mask, 1, &p1);
    *out = {(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
}

void put(FxQuadTexColours* q, int n, float x, float y, float u, float v, FxRgba colour) {
    q->v[n] = {colour, u, v, x, y, kScreenPlane};
}

void screen_draw(const Work& w) {
    const Screen& sc = w.screen;
    const FxHost& host = fx_host();
    // Queued ahead of the panel test, because the closing flash rises when the panels have already
    // faded to level 0.
    if (sc.flash_level != 0) {
        FxQuadColours q;
        fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
        // The level scales the alpha: level 0x2000 with a flash_alpha of 200 gives 100.
        const FxRgba grey = {0x80, 0x80, 0x80, static_cast<uint8_t>(sc.flash_level * sc.flash_alpha / 16384)};
        const float xs[4] = {-kHalfW, kHalfW, kHalfW, -kHalfW}, ys[4] = {kHalfH, kHalfH, -kHalfH, -kHalfH};
        for (int n = 0; n < 4; ++n) q.v[n].colour = grey, q.v[n].x = xs[n], q.v[n].y = ys[n], q.v[n].z = kScreenPlane;
        host.prim_add(&q, 0);
    }
    if (sc.panel_level == 0) return;
    const uint8_t a = static_cast<uint8_t>(sc.panel_level * sc.panel_alpha / 16384);
    const FxRgba grey = {0x80, 0x80, 0x80, a}, cyan = {0x00, 0x80, 0x80, a}, violet = {0x60, 0x00, 0x80, a};
    // Left panel up by its offset, right panel down by its.
    const float lift[2] = {static_cast<float>(sc.panel_left_offset) * kScreenH / 16384.0f,
                           -static_cast<float>(sc.panel_right_offset) * kScreenH / 16384.0f};
    for (int32_t side = 0; side < 2; ++side) {
        const float left = side == 0 ? -kHalfW : 0.0f, right = left + kHalfW, o = lift[side];
        const float u0 = side == 0 ? 0.0f : 0.5f, u1 = u0 + 0.5f;
        FxQuadTexColours q;
        fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
        fx_copy_quad_preset(&q, kBlendAlpha);
        put(&q, 0, left, o + kHalfH, u0, 0.0f, grey);
        put(&q, 1, right, o + kHalfH, u1, 0.0f, grey);
        put(&q, 2, right, o - kHalfH, u1, 1.0f, grey);
        put(&q, 3, left, o - kHalfH, u0, 1.0f, grey);
        host.prim_add(&q, 0);
        // The same rectangle again, now with the gradient over the portrait. q is prepared anew
        // because the copy preset above had set it up for the screen copy.
        fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(w.cast.gradient_tex), kBlendAlpha);
        // The outer colour goes to the lower edge (vertices 0 and 3) and the inner to the upper,
        // so the left panel runs from cyan up to violet and the right one the other way.
        const FxRgba outer = side == 0 ? cyan : violet, inner = side == 0 ? violet : cyan;
        put(&q, 0, left, o - kHalfH, 0.0f, 0.0f, outer);
        put(&q, 1, left, o + kHalfH, 1.0f, 0.0f, inner);
        put(&q, 2, right, o + kHalfH, 1.0f, 1.0f, inner);
        put(&q, 3, right, o - kHalfH, 0.0f, 1.0f, outer);
        host.prim_add(&q, 0);
    }
}

// The orb of the pass: on the way from the monster's emitter to the targets' centre, facing along it.
void pass_frame(Work* w, Scratch* s) {
    Cast& c = w->cast;
    EffectWorkHeader* h = &w->header;
    c.pass_origin = c.emit_points[c.side];
    vec_sub(&c.pass_target, &c.pass_origin, &c.pass_dir);
    const Vec& d = c.pass_dir;
    const float level = d.x * d.x + d.z * d.z;
    const float horizontal = level > 0.0f ? fx_sqrtf(level) : 0.0f;
    // Travel 0 keeps the orb at the emitter, 0x1000 puts it a quarter of the way and 0x4000 at the
    // targets' centre.
    const float share = static_cast<float>(c.travel[c.side]) / 16384.0f;
    s->orb_pos = {c.pass_origin.x + d.x * share, c.pass_origin.y + d.y * share, c.pass_origin.z + d.z * share};
    h->root_position = s->orb_pos;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // Angles are integers with 32768 to the half turn, so pi / 2 becomes 16384.
    h->root_rotation[0] = fx_trunc(fx_atan2(horizontal, d.y) * 32768.0f / kPi);
    h->root_rotation[1] = fx_trunc(fx_atan2(d.x, d.z) * 32768.0f / kPi);
    h->root_rotation[2] = 0;
    // Position, scale and rotation must all be in the header by now, as the matrix copied next is
    // the one left after this call.
    fx_transform(h);
    std::memcpy(c.pass_matrix, h->root_modelview, sizeof(Mtx));
}

// The phase machine's screen steps; 1 when the emitter step runs this tick.
bool screen_step(Work* w) {
    Cast& c = w->cast;
    Screen& sc = w->screen;
    switch (c.phase) {
        case kPanelsIn:
            // Taking the larger value first stops the offset at 0: 0x300 is raised to 0x500 and
            // then drops to 0.
            sc.panel_left_offset = (sc.panel_left_offset > kPanelStep ? sc.panel_left_offset : kPanelStep) - kPanelStep;
            // Only the right panel decides when the phase ends. From 0x4000, twelve steps leave
            // 0x400, and the thirteenth tick zeroes it and starts the flash.
            if (sc.panel_right_offset > kPanelStep) {
                sc.panel_right_offset -= kPanelStep;
                return false;
            }
            sc.panel_right_offset = 0;
            c.phase = kFlashUp;
            [[fallthrough]];  // the flash starts rising as the panels arrive
        case kFlashUp:
            // From 0, seven ticks reach 0x3800 and the eighth sets exactly full.
            if (sc.flash_level >= kFull - kFlashStep) {
                sc.flash_level = kFull;
                c.phase = kFlashDown;
            } else {
                sc.flash_level += kFlashStep;
            }
            return false;
        case kFlashDown:
            // From full, eight ticks reach 0; the ninth finds the level below one step and moves
            // on.
            if (sc.flash_level < kFlashStep) {
                sc.flash_level = 0;
                c.phase = kPanelsOut;
            } else {
                sc.flash_level -= kFlashStep;
            }
            return false;
        case kPanelsOut:
            if (sc.panel_level >= kPanelFade) {
                sc.panel_level -= kPanelFade;
                return false;
            }
            // The tick that ends the fade already returns true, so the sparks begin without a gap.
            sc.panel_level = 0;
            c.phase = kSparking;
            return true;
        case kClosing:
            // Capping at 0x3C00 before adding 0x400 holds the flash at 0x4000 once it is full.
            sc.flash_level = (sc.flash_level < 0x3C00 ? sc.flash_level : 0x3C00) + kClosingStep;
            return true;
        case kFlashOnly:
            sc.flash_level = (sc.flash_level > kClosingStep ? sc.flash_level : kClosingStep) - kClosingStep;
            return true;
        default:
            return true;
    }
}

void parts_tick(Work* w) {
    Cast& c = w->cast;
    EffectWorkHeader* h = &w->header;
    const FxHost& host = fx_host();
    Vec unused;
    float actor_depth = 0.0f, centre_depth = 0.0f;
    point_view_transform(&h->actor_point, h->view, &unused, &actor_depth);
    point_view_transform(&h->target_point0, h->view, &unused, &centre_depth);
    // The actor's depth is kept only when it is less than the centre's, otherwise 0. It chooses
    // the bucket of the later screen copy.
    c.depth = actor_depth < centre_depth ? actor_depth : 0.0f;
    if (c.phase >= kSparking) host.efb_copy(kFxScreenCopyTarget, -1);
    // Must be set before pass_frame, which aims both orbs at it.
    c.pass_target = h->target_point0;
    Scratch s;
    // Taken before screen_step, so one value holds for both passes. In the flash-only phase the
    // pieces are still built but not drawn.
    const bool drawing = c.phase < kFlashOnly;
    c.side = 0;
    pass_frame(w, &s);
    screen_draw(*w);
    sparks_build(w, &s);
    orb_rings_build(*w, &s);
    wisps_build(*w, &s);
    // The vortex, burst, rays and shells are built in this pass only. The vortex is drawn in both,
    // so its result has to last into the second.
    vortex_build(w, &s);
    burst_build(w, &s);
    rays_build(*w, &s);
    shells_build(w, &s);
    if (drawing) {
        burst_draw(*w, s);
        shells_draw(*w, s);
        rays_draw(*w, s);
        orb_draw(*w, s);
        vortex_draw(*w, s);
        wisps_draw(*w, s);
        sparks_draw(*w, s);
    }
    c.side = 1;
    pass_frame(w, &s);
    sparks_build(w, &s);
    orb_rings_build(*w, &s);
    wisps_build(*w, &s);
    if (!drawing) {
        host.efb_copy(kFxScreenCopyTarget, fx_bucket(c.depth));
    } else {
        orb_draw(*w, s);
        vortex_draw(*w, s);
        wisps_draw(*w, s);
        sparks_draw(*w, s);
        if (c.phase > kPanelsOut) host.efb_copy(kFxScreenCopyTarget, fx_bucket(c.depth));
    }
    if (c.phase >= kFlashUp && c.phase <= kFlashOnly) {
        w->light.light_pos = c.pass_target;
        const uint8_t black[3] = {0, 0, 0};
        fx_light_point(w->light.light_slot, static_cast<uint16_t>(w->light.light_flags), black, kFull,
                       w->light.light_pos, kLight);
    }
    bool burst = false;
    // The steps run after the drawing, so what they change is first seen on the next tick.
    if (screen_step(w)) {
        spark_step(w);
        if (c.phase != kSparking) {
            ray_burst_step(w);
            burst = true;
        }
    }
    orb_step(w);
    for (int32_t m = 0; m < kSides; ++m) {
        if (c.side_phase[m] <= 3) continue;
        // Clamped to full so that the orb stops at the centre instead of flying past it.
        c.travel[m] = c.travel[m] + c.travel_speed[m] > kFull ? kFull : c.travel[m] + c.travel_speed[m];
    }
    if (burst) {
        // tick changes the phase after this function has run. The burst set on frame 183 therefore
        // first hits on 184, and the flash-only phase set on 239 still lets that frame hit.
        if (c.phase < kFlashOnly) h->hit = 1;
        shell_step(w);
    }
    c.ticks += 1;
}

// Refreshes the actor and target points first, since parts_tick measures depth and aims the orbs
// with them, and moves the phases on last.
int32_t tick(Work* w) {
    EffectWorkHeader* h = &w->header;
    Cast& c = w->cast;
    const FxHost& host = fx_host();
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    const MonsterMask owner = host.owner_mask();
    host.trace_point_miss(0, host.point_position(c.actor0_mask, 0, &h->actor_point) != 0);
    fx_header_target_points(h, c.target_points);
    fx_frame_aim(h);
    // The portraits are taken on frame 0 and parts_tick starts on frame 1, so the picture exists
    // before the first panel is queued.
    if (frame == 0) portraits_render(c);
    if (frame == kStageFrame) stage(c, owner);
    if (frame > 0 && c.phase <= kFlashOnly) {
        emit_point(c.first_mask, c.first_row, &c.emit_points[0]);
        emit_point(c.second_mask, c.second_row, &c.emit_points[1]);
        parts_tick(w);
        if (frame > kOrbsFrom) {
            // Only a waiting side is moved to growing; one that has got further keeps its phase.
            for (int32_t& p : c.side_phase) p = p > kOrbWaiting ? p : kOrbGrowing;
        }
    }
    host.set_overlay_level(frame >= kOverlayFirst && frame <= kOverlayLast ? 1 : 0);
    if (frame > kSecondFlies) {
        // The test lets the flight be set only once, so a later phase is not pulled back on the
        // following frames.
        if (c.side_phase[1] <= 3) c.side_phase[1] = kOrbFlying;
        if (frame >= kFirstFlies && c.side_phase[0] <= 3) c.side_phase[0] = kOrbFlying;
        if (frame >= kBurstFrom) {
            // Raises the phase from wherever the screen steps have got to, and never lowers it.
            if (c.phase < kBursting) c.phase = kBursting;
            if (frame > kCloseFrom && c.phase < kClosing) c.phase = kClosing;
            if (frame > kFlashOnlyFrom && c.phase == kClosing) {
                // Leaving kClosing here makes the test above fail on the next frame, so the
                // monsters are sent home once.
                c.phase = kFlashOnly;
                send_home(c);
            }
            if (frame == kEndFrame) {
                h->end_state = kEffectEndStateEnded;
                h->hit = 0;
                // This path returns before fx_frame_tick_end, so the counter is set by hand to the
                // frame after the last.
                h->frame = kEndCounter;
                return kFxFinished;
            }
        }
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z171_work_size = kEffectWorkHeaderBytes;

void z171_prolog() {}

void z171_epilog() {
    const FxHost& host = fx_host();
    // The effect may stop between frames 35 and 182, while tick still holds the overlay at 1.
    host.set_overlay_level(0);
    fx_release_lights(2);
}

// A negative command runs one tick; any other starts the effect.
int32_t z171_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command < 0) return tick(w);
    // Has to come before start_header: it wipes the Cast, and in the other order the rows, masks
    // and homes just found would be lost.
    if (!start_parts(w)) return kFxFinished;
    start_header(&w->header, &w->cast);
    return kFxGoOn;
}
