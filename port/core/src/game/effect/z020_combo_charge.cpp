// z020: the combined attack of monster 774 (A) with its partner 34, 721 or 881
// (B). A cut-in shows both monsters' pictures on sliding panels under a grey
// flash; A and B then stand side by side at the arena's centre while sparks
// stream from both and a black disc, a swirling ripple and crackling tendrils
// grow between their hands; the charge flies to the targets and bursts in
// sparks, spinning rays and lens rings while they are hit. The monsters are put
// back before the flash fades. The layouts and draws are in z020_combo_draws.cpp.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/z020_combo.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

using z020::ComboPart;
using z020::ComboScratch;

// Drives the effect from z020_main: a command of zero or more fills the part record and then the
// header, and a negative one runs a single tick on the same work block. A tick reads the monsters'
// joints, draws the record as it stands, and only then advances the timers. Two counters steer the
// show: a stage for each monster, moved by frame number, and one phase, moved first by the
// cut-in's own levels and later by frame number. Stages let things grow and fly; the phase decides
// what is drawn, restarted or faded.
constexpr int32_t kTextureCount = 7;
// start_part unpacks the handles by index, so this order is tied to its assignments: the first
// entry is the panel's texture, the last the sparks'.
constexpr int32_t kTextures[kTextureCount] = {62, 45, 40, 58, 37, 36, 18};
constexpr FxEnding kEnding = {450, FxCap::above, kFxHit};
// tick finishes the effect itself on this frame and returns before it reaches fx_frame_tick_end
// with kEnding.
constexpr int32_t kEndFrame = 428;
// The gather point is last measured on frame 184, one frame before the first stage rule lets the
// disc, ripple and tendrils grow, so they grow around a point that no longer moves.
constexpr int32_t kStageFrame = 30, kOverlayFirst = 35, kOverlayLast = 324, kGatherFollowsUntil = 184;
constexpr int32_t kNone = -1;

constexpr int32_t kModelA = 774;
constexpr int32_t kModelB34 = 34, kModelB721 = 721, kModelB881 = 881;
constexpr int32_t kSideSlots = 3;
constexpr float kStageX = 20.0f, kAwayY = 800.0f, kGatherRise = 10.0f;
constexpr int32_t kStageAnimation = 3, kCameraAnimation = 3;
constexpr float kCameraFrom = 0.0f, kCameraTo = 1.0f;

// Phase rules: from frame F a value not above L becomes P.
struct Rule {
    int32_t from, last, value;
};
// Stages run 0, 1, 4: frame 185 lifts 0 to 1, and frame 310 lifts anything up to 3 to 4. Once a
// stage is 1 the first rule no longer matches, because 1 is above its last value of 0.
constexpr Rule kStageRules[] = {{185, 0, 1}, {310, 3, 4}};
constexpr int32_t kShooting = 4;  // the stage from which the charge flies
constexpr int32_t kBursting = 5;
// Phases 1 to 4 come from phase_step, the later ones from here. The upper limit in each rule keeps
// an earlier rule, whose frame has also passed, from pulling the phase back.
constexpr Rule kPhaseRules[] = {{325, 4, kBursting},
                                {394, kEffectPhaseFadeFirst, kEffectPhaseFadeMiddle},
                                {410, kEffectPhaseFadeMiddle, kEffectPhaseFadeLast}};

// These phases have no frame of their own: phase_step moves on when a slide or level has run out,
// so changing a step below changes how long the cut-in lasts.
constexpr int32_t kPanelsIn = 1, kFlashUp = 2, kFlashDown = 3, kPanelsOut = 4;  // the phase each step leads to
constexpr int32_t kPanelStep = 0x500, kFlashStep = 0x800, kPanelFade = 0x600, kEndFlashStep = 0x400;
constexpr int32_t kTendrilCycleBeyond = 8;  // a tendril's cycle: its eight gaps past its full reach
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kLightRise = 0x1000, kLightFall = 0x300;
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };

// The cut-in's camera for a monster's picture.
struct Portrait {
    int32_t model;
    Vec eye, interest;
    uint16_t scissor[4];
    float frame;
};
// capture takes entry 0 as A's view, so 774 must stay first. A's scissor covers the left 320
// columns and the partners' the right 320, which lets both pictures share one 640 by 480 screen
// copy.
constexpr Portrait kPortraits[] = {
    {kModelA, {0.5f, 19.4f, 4.5f}, {1.7f, 20.3f, -8.8f}, {0, 320, 0, 480}, 21.0f},
    {kModelB34, {3.4f, 21.8f, 0.2f}, {-56.3f, 21.8f, 11.6f}, {320, 640, 0, 480}, 28.0f},
    {kModelB881, {3.4f, 21.8f, 0.2f}, {-56.3f, 21.8f, 11.6f}, {320, 640, 0, 480}, 28.0f},
    {kModelB721, {3.4f, 24.1f, 3.3f}, {-157.0f, 22.0f, -1.5f}, {320, 640, 0, 480}, 76.0f},
};
constexpr int16_t kViewport[4] = {0, 640, 0, 480};

// The shape of the work block that z020_main casts to: the shared header first, then the part
// record.
struct Layout {
    EffectWorkHeader header;
    ComboPart part;
};

int32_t at_most(int32_t v, int32_t top) { return v > top ? top : v; }
// Caps at the top only. Negative values climb through unchanged, which burst_step relies on for
// bursts still waiting for their staggered start.
int32_t grown(int32_t v, int32_t step) { return at_most(v + step, kFxLifeFull); }
bool partner(int32_t id) { return id == kModelB34 || id == kModelB721 || id == kModelB881; }

// Returns null for an id without an entry, including kNone; capture then falls back to A's view.
const Portrait* portrait_of(int32_t id) {
    for (const Portrait& p : kPortraits) {
        if (p.model == id) return &p;
    }
    return nullptr;
}

// ---- the start ---------------------------------------------------------------

int start_part(ComboPart* p) {
    // Everything not set below starts from zero: phase, stages, path and growth timers, light
    // state. The model rows and ids need kNone instead, since a row of 0 would pass the later
    // tests for a present monster.
    std::memset(p, 0, sizeof(*p));
    uint32_t tex[kTextureCount];
    fx_textures_take(tex, kTextures, kTextureCount);
    p->tex_panel = tex[0], p->tex_glint = tex[1], p->tex_burst = tex[2], p->tex_extra = tex[3];
    p->tex_spoke = tex[4], p->tex_tendril = tex[5], p->tex_spark = tex[6];
    bool all = true;
    // A zero handle counts as missing. The result is only returned at the end, after the record is
    // filled, and anything but kFxGoOn makes z020_main skip start_header.
    for (int32_t k = 1; k < kTextureCount; ++k) all = all && tex[k] != 0;  // the panel's tint may be missing
    p->model_a = p->model_b = p->model_c = kNone;
    p->id_a = p->id_b = p->id_c = kNone;
    // Both panels begin at full slide, and phase 0 runs them down to zero.
    p->panel_slide[0] = p->panel_slide[1] = kFxLifeFull;
    p->panel_alpha = 128, p->panel_level = kFxLifeFull;
    p->flash_alpha = 128;
    p->ring_size = 4.0f, p->ring_ratio = 2.0f;
    p->twist_angle = 2048, p->twist_scale = 1.05f;
    p->ring_grow_step = 512;
    p->disc_centre_color = {0x80, 0x80, 0x80, 0x80};
    p->disc_rim_color = {0x20, 0x40, 0x20, 0x80};
    p->path_t_step[0] = p->path_t_step[1] = 1024;
    p->ripple_level_step = 512;
    p->ripple_wobble_step = 1024;
    p->ripple_size = 10.0f, p->ripple_warp_size = 10.0f;
    p->ripple_grow_step[0] = 1024, p->ripple_grow_step[1] = 384;
    p->ripple_rgb[0] = p->ripple_rgb[1] = p->ripple_rgb[2] = 0x80;
    p->ripple_alpha = 0x60;
    p->tendril_step = 1536, p->tendril_gap = 768;
    p->tendril_size = 40.0f, p->tendril_width = 0.5f;
    p->tendril_color = {0x80, 0x80, 0xFF, 0x80};
    z020::fx_lens_shapes_fill(p);
    // Staggers the rings by 2048. With 1104 added per step, ring 1 leaves the negative range on
    // the second step and ring 7, starting at -14336, on the thirteenth.
    for (int32_t k = 0; k < z020::kLenses; ++k) p->lens_t[k] = -2048 * k;
    p->lens_step = 1104;
    p->lens_inner = {0xD0, 0x80, 0x80, 0x00};
    p->lens_outer = {0xFF, 0xD0, 0xD0, 0xFF};
    for (int32_t s = 0; s < z020::kSparkSets; ++s) {
        // Spreads the start times over one life so the sparks form a steady stream rather than one
        // puff. Spark 40 starts at -8192 and, at 647 a tick, passes zero on the 13th.
        for (int32_t i = 0; i < z020::kSparks; ++i) p->spark_timer[s][i] = -16384 * i / z020::kSparks;
    }
    p->spark_step = 647;
    p->spark_radius_min = 4.0f, p->spark_radius_amp = 8.0f, p->spark_boost_factor = 6.0f;
    p->spark_size_min = 2.0f, p->spark_size_amp = 4.0f, p->spark_size_wobble = 2.0f;
    p->spark_alpha = 0x80;
    p->spoke_radius_step = 2048, p->spoke_spin_step = 645;
    p->spoke_width_in = 2.0f, p->spoke_width_out = 8.0f, p->spoke_orbit = 80.0f;
    p->spoke_rgb[0] = 0x80, p->spoke_rgb[1] = 0x60, p->spoke_rgb[2] = 0x40;
    p->spoke_alpha = 0x80;
    // The same spread over 96 bursts: neighbours lie about 171 apart, so a step of 1063 moves
    // roughly six of them past any given point per tick.
    for (int32_t i = 0; i < z020::kBursts; ++i) p->burst_timer[i] = -16384 * i / z020::kBursts;
    p->burst_step = 1063;
    p->burst_radius_min = 8.0f, p->burst_radius_amp = 40.0f, p->burst_boost_factor = 6.0f;
    p->burst_size_min = 4.0f, p->burst_size_amp = 24.0f, p->burst_size_wobble = 8.0f;
    p->burst_rgb[0] = 0x80, p->burst_rgb[1] = 0x50, p->burst_rgb[2] = 0x20;
    p->burst_alpha = 0x30;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_rgb[0] = 0xFF, p->light_rgb[1] = 0x20, p->light_rgb[2] = 0xFF;
    return all ? kFxGoOn : kFxFinished;
}

// The binding happens inside the trace call's last argument, so removing the trace would remove
// the binding too. A failed bind is traced but not reported to the caller.
void bind(MonsterMask mask, int32_t point, int32_t joint) {
    const FxHost& host = fx_host();
    host.trace_point_bind(point, joint, host.bind_point(mask, point, joint) != 0);
}

// Keeps the home position as well, because stage moves this monster away and tick must put it
// back. A second call replaces the first monster.
void take_bystander(ComboPart* p, int32_t row) {
    const FxHost& host = fx_host();
    p->model_c = row;
    p->id_c = host.model_id(row);
    host.model_position(row, &p->home_c);
}

void start_header(EffectWorkHeader* h, ComboPart* p) {
    fx_frame_start(h);
    const FxHost& host = fx_host();
    MonsterMask owner = host.owner_mask();
    bool acting[kSideSlots] = {false, false, false};
    int32_t n = 0, side = 0, slot = 0, last_side = kNone;
    // Pops the acting monsters one by one from a local copy of the mask. With an empty mask
    // last_side stays kNone, and the search for an idle member below is skipped.
    while (n < kEffectWorkRows && host.mask_pop(&owner, &side, &slot)) {
        if (slot >= 0 && slot < kSideSlots) acting[slot] = true;
        last_side = side;
        const int32_t row = host.unit_model(side, slot);
        h->actor_rows[n++] = static_cast<uint32_t>(row);
        const int32_t id = host.model_id(row);
        if (id == kModelA) {
            p->side_a = side, p->model_a = row, p->id_a = id, p->mask_a = battle_mask_bit(side, slot);
            host.model_position(row, &p->home_a);
        } else if (partner(id) && p->model_b == kNone) {
            // The first partner popped becomes B. Any further one is treated as the bystander:
            // with 34 popped before 721, B is 34 and 721 is moved away.
            p->model_b = row, p->id_b = id, p->mask_b = battle_mask_bit(side, slot);
            host.model_position(row, &p->home_b);
        } else if (partner(id)) {
            take_bystander(p, row);
        }
    }
    // The side's member that does not act steps out of the picture.
    for (int32_t s = 0; last_side != kNone && s < kSideSlots; ++s) {
        if (acting[s]) continue;
        const int32_t row = host.unit_model(last_side, s);
        h->actor_rows[s] = static_cast<uint32_t>(row);
        take_bystander(p, row);
    }
    MonsterMask targets[kEffectWorkRows];
    const int32_t count = fx_mask_split(host.target_mask(), targets);
    for (int32_t i = 0; i < count; ++i) {
        const MonsterMask one = targets[i];
        // A copy is popped, so targets[i] still names its monster when the target joints are bound
        // below.
        MonsterMask rest = one;
        int32_t tside = 0, tslot = 0;
        host.mask_pop(&rest, &tside, &tslot);
        h->target_rows[i] = static_cast<uint32_t>(host.unit_model(tside, tslot));
    }
    h->target_count = count;
    if (p->model_a != kNone) bind(p->mask_a, 0, 1), bind(p->mask_a, 1, 100);
    // The point numbers are a contract with read_points, which picks B's hand by id: point 1 for
    // 34, point 2 for 721, point 3 for 881. Point 0 feeds the spark emitter.
    if (p->model_b != kNone) bind(p->mask_b, 0, 1), bind(p->mask_b, 1, 89), bind(p->mask_b, 2, 34), bind(p->mask_b, 3, 89);
    for (int32_t i = 0; i < count; ++i) bind(targets[i], 0, kFxTargetJoint);
}

// ---- the capture and the stage -----------------------------------------------

void capture(const ComboPart* p) {
    const FxHost& host = fx_host();
    const Portrait* a_view = &kPortraits[0];  // A is monster 774 by its id
    const Portrait* b_view = portrait_of(p->id_b);
    // Keeps the view pointer valid even when there is no B or its id has no picture, since the
    // loop below dereferences it for a present row.
    if (b_view == nullptr) b_view = a_view;
    const struct {
        int32_t row;
        const Portrait* view;
    } shots[2] = {{p->model_a, a_view}, {p->model_b, b_view}};
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
    for (const auto& shot : shots) {
        if (shot.row == kNone) continue;
        const Portrait& v = *shot.view;
        // A refused camera skips the picture before anything is drawn, so camera_pop below only
        // answers a push that succeeded.
        if (!host.camera_push(&v.eye, &v.interest, v.scissor, kViewport)) continue;
        host.light_unuse(kNone);
        // The light sits at the portrait camera's own eye, so the monster is lit from the viewer's
        // side.
        fx_light_point(kFxLightSlot, 4, white, kFxLifeFull, v.eye, kLight);
        host.model_render_posed(shot.row, 0, v.frame, kFxShadeNone);
        host.camera_pop();
    }
    // Runs even if a picture was skipped. It must follow both, as they are rendered to the screen
    // first and copied together.
    host.screen_copy_and_clear();
}

// Absent monsters are ignored here, so callers may pass any of the three rows unchecked.
void place(int32_t row, const Vec& at) {
    if (row != kNone) fx_host().model_set_position(row, &at);
}

void stage(const ComboPart* p) {
    const FxHost& host = fx_host();
    if (p->model_a != kNone) {
        // Only x changes, to 20 for side 0 and -20 otherwise; B goes to x 0 below. Height and
        // depth stay those of home.
        place(p->model_a, {p->side_a == 0 ? kStageX : -kStageX, p->home_a.y, p->home_a.z});
        host.model_anim_play(p->model_a, kStageAnimation);
    }
    if (p->model_b != kNone) {
        place(p->model_b, {0.0f, p->home_b.y, p->home_b.z});
        host.model_anim_play(p->model_b, kStageAnimation);
    }
    place(p->model_c, {p->home_c.x, kAwayY, p->home_c.z});
}

// The upper half of the owner mask names the monster whose model camera is used.
void start_model_camera(MonsterMask owner) {
    const FxHost& host = fx_host();
    MonsterMask viewer = owner >> 16;
    int32_t side = 0, slot = 0;
    if (host.mask_pop(&viewer, &side, &slot)) {
        host.model_camera_start(host.unit_model(side, slot), kCameraAnimation, kCameraFrom, kCameraTo);
    }
}

// Must run before update, which uses the emitters and the gather point the same frame. If B is
// absent or its id has no known hand, B's two points keep their earlier values.
void read_points(ComboPart* p, int32_t frame) {
    const FxHost& host = fx_host();
    if (p->model_a != kNone) {
        host.point_position(p->mask_a, 0, &p->a_point0);
        host.point_position(p->mask_a, 1, &p->a_point1);
    }
    // B's hand is its joint 89 (point 1 or 3) or, for 721, joint 34 (point 2).
    const int32_t hand = p->id_b == kModelB34 ? 1 : (p->id_b == kModelB881 ? 3 : (p->id_b == kModelB721 ? 2 : kNone));
    if (p->model_b != kNone && hand != kNone) {
        host.point_position(p->mask_b, 0, &p->b_point0);
        host.point_position(p->mask_b, hand, &p->b_hand);
    }
    // Midpoint of A's point 1 and B's hand, with 10 added to y: heights of 4 and 8 give 6, then
    // 16. After frame 184 the last result stands.
    if (frame <= kGatherFollowsUntil) {
        p->gather = {(p->a_point1.x + p->b_hand.x) * 0.5f, (p->a_point1.y + p->b_hand.y) * 0.5f + kGatherRise,
                     (p->a_point1.z + p->b_hand.z) * 0.5f};
    }
}

// ---- the part update ---------------------------------------------------------

void place_pass(EffectWorkHeader* h, ComboPart* p, ComboScratch* s) {
    // p->pass and p->path_to must be set beforehand. The pass picks its own path timer, and the
    // position is a straight blend from gather to target: a timer of 4096 gives 0.25, a quarter of
    // the way. The root fields are filled before fx_transform, and the resulting matrix is then
    // kept in the part record.
    p->path_from = p->gather;
    vec_sub(&p->path_to, &p->path_from, &p->path_dir);
    int32_t pitch = 0, heading = 0;
    fx_beam_aim(&p->path_from, &p->path_to, &pitch, &heading);
    h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
    const float f = static_cast<float>(p->path_t[p->pass]) / 16384.0f;
    s->pos = {p->path_from.x + p->path_dir.x * f, p->path_from.y + p->path_dir.y * f,
              p->path_from.z + p->path_dir.z * f};
    h->root_position = s->pos;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    h->root_flags = 0;
    fx_transform(h);
    std::memcpy(p->part_mtx, h->root_modelview, sizeof(Mtx));
}

void first_pass(EffectWorkHeader* h, ComboPart* p, ComboScratch* s) {
    const FxHost& host = fx_host();
    // The cut-in is drawn in every phase that gets here, because the closing flash uses it too.
    // Layouts fill the scratch that the draws below read, so they come first.
    z020::fx_cut_in_draw(*p, host.camera_focal(kFxCameraInUse), host.camera_aspect(kFxCameraInUse));
    z020::fx_spark_shell_layout(p, s);
    z020::fx_burst_shell_layout(p, s);
    z020::fx_ripple_layout(p, s);
    z020::fx_ring_outline_build(p, s);
    z020::fx_tendril_layout(*p, s);
    z020::fx_spoke_orbit_layout(*p, s);
    z020::fx_lens_layout(h, p, s);
    // In the last fade the layouts have still run, but nothing except the cut-in is drawn.
    if (p->phase >= kEffectPhaseFadeLast) return;
    z020::fx_spark_set_draw(h, *p, *s);
    z020::fx_combo_spoke_draw(h, *p, *s);
    z020::fx_burst_set_draw(h, *p, *s);
    z020::fx_shade_disc_draw(h, *p, *s);
    z020::fx_tendril_draw(h, *p, *s);
    z020::fx_ripple_draw(*p, *s);
    z020::fx_lens_draw(*p, *s);
}

// Climbs by 0x1000 a tick up to full and falls by 0x300. The fall ends by switching the state off,
// never going negative: 2000 goes to 1232, 464, then 0. The light is submitted even at level 0;
// update decides when to rise or fall.
void light_step(ComboPart* p, const Vec& at) {
    if (p->phase < 1 || p->phase > kEffectPhaseFadeLast) return;
    if (p->light_state == kLightRising && p->light_level <= kFxLifeFull) {
        p->light_level = at_most(p->light_level, kFxLifeFull - kLightRise) + kLightRise;
    } else if (p->light_state == kLightFalling && p->light_level >= 0) {
        if (p->light_level <= kLightFall) {
            p->light_state = kLightOff;
            p->light_level = 0;
        } else {
            p->light_level -= kLightFall;
        }
    }
    p->light_pos = at;
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

// Each set follows its own monster's stage and emitter. Below stage 4 a finished spark is reborn
// at the emitter's present place; from then on it parks at full life, so the stream dries up as
// the charge leaves.
void spark_step(ComboPart* p) {
    const int32_t stages[z020::kSparkSets] = {p->stage_a, p->stage_b};
    const Vec emitters[z020::kSparkSets] = {p->a_point0, p->b_point0};
    for (int32_t s = 0; s < z020::kSparkSets; ++s) {
        for (int32_t i = 0; i < z020::kSparks; ++i) {
            int32_t& t = p->spark_timer[s][i];
            t += p->spark_step;
            if (t < kFxLifeFull) continue;
            if (stages[s] < kShooting) {
                // Subtracting a full life instead of zeroing keeps the overshoot, and with it the
                // even spacing: a spark 400 short of full restarts at 247.
                t -= kFxLifeFull;
                p->spark_start[s][i] = emitters[s];
            } else {
                t = kFxLifeFull;
            }
        }
    }
}

void burst_step(ComboPart* p) {
    if (p->phase <= kEffectPhaseFadeMiddle) {
        // The rays widen and lengthen up to and including the middle fade, then hold their size.
        p->spoke_width_level = at_most(p->spoke_width_level, kFxLifeFull - 0x1000) + 0x1000;
        p->spoke_radius_level = grown(p->spoke_radius_level, p->spoke_radius_step);
    }
    // From the middle fade on, bursts run out their life and stop at full. Before that a finished
    // one restarts at the target's position of that moment, so a moving target does not drag the
    // ones already flying.
    const bool restarting = p->phase < kEffectPhaseFadeMiddle;
    for (int32_t i = 0; i < z020::kBursts; ++i) {
        int32_t& t = p->burst_timer[i];
        if (!restarting) {
            t = grown(t, p->burst_step);
            continue;
        }
        t += p->burst_step;
        if (t >= kFxLifeFull) t -= kFxLifeFull, p->burst_start[i] = p->path_to;
    }
}

// The cut-in's steps, then the charge's; true on a burst tick.
bool phase_step(ComboPart* p) {
    if (p->phase == 0) {
        const int32_t old = p->panel_slide[1];
        // Taking the larger of value and step before subtracting stops the slide at zero: 0x300
        // left gives 0, not -0x200.
        p->panel_slide[0] = (p->panel_slide[0] > kPanelStep ? p->panel_slide[0] : kPanelStep) - kPanelStep;
        p->panel_slide[1] -= kPanelStep;
        if (old > kPanelStep) return false;
        p->panel_slide[1] = 0;
        // No return here, so the flash already takes its first step on the tick the panels arrive.
        p->phase = kPanelsIn;
    }
    if (p->phase == kPanelsIn) {
        const int32_t old = p->flash_level;
        p->flash_level += kFlashStep;
        if (old >= kFxLifeFull - kFlashStep) p->flash_level = kFxLifeFull, p->phase = kFlashUp;
        return false;
    }
    if (p->phase == kFlashUp) {
        // The phase moves on only when the old level was below one step. From exactly 0x800 the
        // level reaches zero first, and the next tick changes the phase.
        const int32_t old = p->flash_level;
        p->flash_level -= kFlashStep;
        if (old < kFlashStep) p->flash_level = 0, p->phase = kFlashDown;
        return false;
    }
    if (p->phase == kFlashDown) {
        const int32_t old = p->panel_level;
        p->panel_level -= kPanelFade;
        if (old >= kPanelFade) return false;
        p->panel_level = 0;
        p->phase = kPanelsOut;
    }
    if (p->phase == kEffectPhaseFadeMiddle) {
        // The closing flash. Frames 395 to 410 give sixteen rises of 0x400, 0x4000 in all, so it
        // is at its brightest when tick puts the monsters back on frame 410. The last fade lowers
        // it again.
        p->flash_level = at_most(p->flash_level, kFxLifeFull - kEndFlashStep) + kEndFlashStep;
    } else if (p->phase == kEffectPhaseFadeLast) {
        p->flash_level = (p->flash_level > kEndFlashStep ? p->flash_level : kEndFlashStep) - kEndFlashStep;
    }
    // Reached only from phase 4 on, because the cut-in steps above return early; sparks stand
    // still until then.
    spark_step(p);
    if (p->phase <= kPanelsOut) return false;
    burst_step(p);
    return true;
}

void stage_growth(ComboPart* p) {
    if (p->stage_a > 0) {
        p->ring_grow[0] = grown(p->ring_grow[0], p->ring_grow_step);
        p->ripple_level = grown(p->ripple_level, p->ripple_level_step);
    }
    // The ripple's level is fed by both stages. With both above 0 it grows twice a tick, by 1024
    // instead of 512.
    if (p->stage_b > 0) p->ripple_level = grown(p->ripple_level, p->ripple_level_step);
    if (p->stage_a > 0) {
        p->ripple_grow[0] = grown(p->ripple_grow[0], p->ripple_grow_step[0]);
        // The gap of 768 times 8 adds 6144 to a full life, which leaves time for the later points
        // of a tendril to finish before it starts over.
        const int32_t cycle = p->tendril_gap * kTendrilCycleBeyond + kFxLifeFull;
        for (int32_t j = 0; j < z020::kTendrils; ++j) {
            int32_t& t = p->tendril_t[0][j];
            t += p->tendril_step;
            // A wrapped tendril keeps its overshoot and raises its own counter, which tells one
            // run from the next.
            if (t > cycle) t -= cycle, p->tendril_count[0][j] = fx_angle(int64_t{p->tendril_count[0][j]} + 1);
        }
    }
    // The flight adds 1024 a tick from frame 311, so sixteen ticks cover the 16384 that place_pass
    // divides by. The charge thus arrives on frame 326, just after the phase turns to bursting.
    if (p->stage_a >= kShooting) p->path_t[0] = grown(p->path_t[0], p->path_t_step[0]);
    if (p->stage_b >= kShooting) p->path_t[1] = grown(p->path_t[1], p->path_t_step[1]);
}

// Called on burst ticks only, so the stagger set in start_part counts from the first of them. A
// finished ring restarts at the current target point until the middle fade, then stays at full
// life.
void lens_step(EffectWorkHeader* h, ComboPart* p) {
    for (int32_t k = 0; k < z020::kLenses; ++k) {
        int32_t& t = p->lens_t[k];
        t += p->lens_step;
        if (t < kFxLifeFull) continue;
        if (p->phase < kEffectPhaseFadeMiddle) {
            t -= kFxLifeFull;
            p->lens_pos[k] = h->target_point;
        } else {
            t = kFxLifeFull;
        }
    }
}

void update(EffectWorkHeader* h, ComboPart* p) {
    const FxHost& host = fx_host();
    Vec seen;
    float d1 = 0.0f, d2 = 0.0f;
    point_view_transform(&h->actor_point, h->view, &seen, &d1);
    point_view_transform(&h->target_point0, h->view, &seen, &d2);
    // Uses the actor's depth when it is smaller than the target's, and 0 in all other cases, not
    // the target's depth.
    p->depth = d1 < d2 ? d1 : 0.0f;
    if (p->phase >= kPanelsOut) host.efb_copy(kFxScreenCopyTarget, kNone);
    // Must precede place_pass, which aims and measures the path with it.
    p->path_to = h->target_point0;
    ComboScratch s;
    std::memset(&s, 0, sizeof s);
    p->pass = 0;
    place_pass(h, p, &s);
    first_pass(h, p, &s);
    // The second pass only moves along its own path timer and draws the second spark set. It
    // reuses the scratch, so s.pos afterwards is the second pass's place, and the light is put
    // there.
    p->pass = 1;
    place_pass(h, p, &s);
    z020::fx_spark_shell_layout(p, &s);
    if (p->phase < kEffectPhaseFadeLast) z020::fx_spark_set_draw(h, *p, s);
    if (p->phase >= kPanelsOut) host.efb_copy(kFxScreenCopyTarget, fx_bucket(p->depth));
    light_step(p, s.pos);
    // Stepping comes after all drawing, so a tick shows the values the previous one left.
    const bool burst = phase_step(p);
    stage_growth(p);
    if (burst) {
        if (p->phase <= kEffectPhaseFadeMiddle) h->hit = 1;
        lens_step(h, p);
    }
    if (p->phase >= kPanelsOut) {
        // The light can start until the middle fade and turns to falling after it. Once it has
        // faded out, the phase test keeps it from being lit again.
        if (p->light_state == kLightOff && p->phase <= kEffectPhaseFadeMiddle) {
            p->light_state = kLightRising;
        } else if (p->light_state == kLightRising && p->phase > kEffectPhaseFadeMiddle) {
            p->light_state = kLightFalling;
        }
    }
    p->tick = fx_angle(int64_t{p->tick} + 1);
}

// Returns true only on the tick the value changes, which makes the placing back in tick happen
// once. At frame 400 a phase of 5 ignores the rule from 325, whose limit is 4.
bool apply(const Rule& rule, int32_t frame, int32_t* value) {
    if (frame < rule.from || *value > rule.last || *value == rule.value) return false;
    *value = rule.value;
    return true;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    ComboPart* p = &l->part;
    const FxHost& host = fx_host();
    fx_frame_tick_camera(h);
    const MonsterMask owner = host.owner_mask();
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target_points);
    fx_frame_aim(h);
    // Update starts on frame 1, so the pictures exist before the first panel is drawn.
    if (h->frame == 0) capture(p);
    if (h->frame == kStageFrame) stage(p);
    if (h->frame >= 1 && p->phase < kEffectPhaseEnded) {
        read_points(p, h->frame);
        update(h, p);
    }
    if (h->frame == kStageFrame) start_model_camera(owner);
    // Set every tick rather than switched, so it falls back to 0 on frame 325 by itself.
    host.set_overlay_level(h->frame >= kOverlayFirst && h->frame <= kOverlayLast ? 1 : 0);
    // Runs after update, so a stage or phase set here first shows on the next tick.
    for (const Rule& rule : kStageRules) {
        apply(rule, h->frame, &p->stage_a);
        apply(rule, h->frame, &p->stage_b);
    }
    for (const Rule& rule : kPhaseRules) {
        // Only the change into the last fade gets past this line. It then restores the positions
        // saved by start_header and releases the model camera.
        if (!apply(rule, h->frame, &p->phase) || rule.value != kEffectPhaseFadeLast) continue;
        place(p->model_a, p->home_a);
        place(p->model_b, p->home_b);
        place(p->model_c, p->home_c);
        host.model_camera_release();
    }
    if (h->frame == kEndFrame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
        // Moving the counter past the end frame keeps a further call from taking this branch
        // again.
        h->frame = kEndFrame + 1;
        return kFxFinished;
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z020_work_size = kEffectWorkHeaderBytes;

void z020_prolog() {}

void z020_epilog() {
    // Clears the overlay here as well, since the effect may be closed while tick still has it at
    // 1.
    fx_host().set_overlay_level(0);
    fx_release_lights(2);
}

// A negative command needs a work block already set up by a command of zero or more, since tick
// uses the header and record unchecked.
int32_t z020_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command >= 0) {
        const int32_t result = start_part(&l->part);
        if (result != kFxGoOn) return result;
        start_header(&l->header, &l->part);
        return kFxGoOn;
    }
    return tick(l);
}
