#pragma once
// Model rows: a loaded model slot as the rest of the game uses it, positioned,
// animated with blending, shaded, masked, bounded, tested against the view and
// drawn, with after-images and the model's own camera. Main thread only.
#include <cstdint>

#include "game/sbl/mtx.h"
#include "port/core/src/game/model/model_slots.h"

struct SBL_CObj;
struct SBL_JObj;

inline constexpr int32_t kModelAfterimages = 32;

struct ModelAfterimage {
    ModelAnimCtrl pose;
    ModelTransform transform;
    uint8_t mask[32];
    Vec position;
    uint8_t from[4];
    uint8_t to[4];
    uint16_t duration;
    uint16_t counter;
    int32_t row;  // -1 free
    uint8_t bits;  // 0-2 blend mode, 3 independent, 4 mask used
};

using ModelDrawCallback = void (*)();

// Animation.
int model_animate(int32_t row);
int model_anim_play(int32_t row, int32_t n);
int model_anim_blend(int32_t row, int32_t n, int32_t frames);
int model_anim_set(int32_t row, int32_t n);
int model_anim_queue(int32_t row, int32_t n);
int model_anim_blend_back(int32_t row, int32_t frames);
int model_anim_reverse(int32_t row);
int model_anim_seek(int32_t row, float frame);
int model_anim_set_speed(int32_t row, float speed);
int model_anim_set_dir(int32_t row, int32_t direction);
int32_t model_anim_get_dir(int32_t row);
int32_t model_anim_get(int32_t row, int32_t which);
int32_t model_anim_current(int32_t row);
int32_t model_anim_length(int32_t row, int32_t n);
float model_anim_frame(int32_t row);
// Binds animation n at frame f to the slot's tree; false when n has no frames.
bool model_anim_bind(ModelSlot* s, int32_t n, float frame);
// A slot's animation stepped by hand, frame by frame (the joint checks): start
// binds set n at a frame (0 when n is above 8 or has no length), apply poses the
// tree at the animation's frame, and step makes the next apply move on by frames.
int model_slot_anim_start(ModelSlot* s, int32_t n, float frame);
void model_slot_anim_apply(ModelSlot* s);
void model_slot_anim_step(ModelSlot* s, float frames);
// The remapping of animations 3 and 4 by the monster's record.
int32_t model_anim_remap(const ModelSlot* s, int32_t n);

// Placement and look.
int model_get_pos(int32_t row, Vec* out);
int model_set_pos(int32_t row, const Vec* v);
int model_get_rot(int32_t row, Vec* out);
int model_set_rot(int32_t row, const Vec* v);
int model_set_extra(int32_t row, const Vec* v);
int model_set_scale(int32_t row, const Vec* v);
int model_get_transform(int32_t row, ModelTransform* out);
int model_set_blend(int32_t row, int32_t mode, const uint8_t* colour);
int32_t model_get_alpha(int32_t row);
int model_set_alpha(int32_t row, uint8_t alpha);
int model_set_shade(int32_t row, int32_t mode, const uint8_t* colour);
int model_set_visible(int32_t row, int on);
int model_is_visible(int32_t row);
int model_set_box_bounds(int32_t row, int on);
// The row's view test: with the flag set a model whose bounds lie off the
// screen is not drawn; the scene reset sets it on every row.
int model_set_cull(int32_t row, int on);
int model_set_shadow(int32_t row, int on);
int model_is_pending(int32_t row);
int model_is_drawable(int32_t row);
int model_set_caster(int32_t row, int on);
int model_is_caster(int32_t row);
int model_set_receiver(int32_t row, int on);
int model_set_state_flag_4(int32_t row, int on);
int model_set_frozen(int32_t row, int on);
int model_set_mask(int32_t row, const uint8_t* bits);
int model_get_mask(int32_t row, uint8_t* out);

// Joints, points and bounds.
SBL_JObj* model_get_joint(int32_t row, int32_t index);
int model_get_joint_pos(int32_t row, int32_t index, Vec* out);
int model_set_point(int32_t row, int32_t i, int32_t joint);
int model_get_point_pos(int32_t row, int32_t i, Vec* out);
int model_get_bound_center(int32_t row, Vec* out);
float model_get_bound_radius(int32_t row);
int model_get_bound_box(int32_t row, float* out);
// The box of the monster's own size about the bounding sphere's centre, whatever
// the row's scale or joints; 0 without a centre or a monster.
struct ModelBounds {
    Vec min;
    Vec max;
};
int model_get_bounds(int32_t row, ModelBounds* out);
int model_project_bounds(int32_t row, const Vec* offset, const float (*view)[4], float divisor);
// The view test without a view given, the depth a draw is sorted by and a faded
// model's composite depth take the current camera's viewing matrix as the hook
// gives it back: the versus view's, which draws that camera turned or moved, so
// that a model inside the drawn picture is neither culled nor placed at the depth
// of another. Null: the camera's own.
using ModelDrawnViewHook = const float (*(*)(const float (*camera_view)[4]))[4];
void model_set_drawn_view_hook(ModelDrawnViewHook hook);
// The view drawn for a camera's viewing matrix.
const float (*model_drawn_view(const float (*camera_view)[4]))[4];

// Drawing.
int model_draw(int32_t row, int sorted);
int model_draw_ex(int32_t row, const ModelAnimCtrl* anim, const ModelTransform* transform, int32_t blend,
                  const uint8_t* colour, int32_t shade, const uint8_t* shade_colour, const uint8_t* mask,
                  ModelDrawCallback pre, ModelDrawCallback post, int sorted, const Vec* centre);
// A faded, blended or texture draw goes through the copy targets without clearing
// the scene's depth, so keep_depth (keep the depth saved by an earlier draw) has
// nothing left to keep.
int model_draw_now(int32_t row, const ModelAnimCtrl* anim, const ModelTransform* transform, int32_t blend,
                   const uint8_t* colour, int32_t shade, const uint8_t* shade_colour, const uint8_t* mask,
                   ModelDrawCallback pre, ModelDrawCallback post, int centred, int keep_depth);
// Draws a loaded row at once into copy target 3 (blend mode 4 when keep is set:
// the model alone on the cleared frame); the target, or NULL when nothing was drawn.
void* model_render_to_texture(int32_t row, const ModelAnimCtrl* anim, const ModelTransform* transform, int32_t shade,
                              const uint8_t* shade_colour, const uint8_t* mask, ModelDrawCallback pre,
                              ModelDrawCallback post, int keep);
void* model_render_to_texture_simple(int32_t row, int keep);
void* model_copy_target_get(int32_t n);
void model_screen_copy_end();
// How often the screen-copy state was ended since start: the effects end it only
// after a render that drew, and a test holds them to it.
uint32_t model_screen_copy_end_count();
// The blob shadow: a fan of 32 triangles on the ground under the row's bound box, in the main ordering table.
int model_draw_shadow(int32_t row);
int model_add_afterimage(int32_t row, int32_t duration, int32_t blend, const uint8_t* from, const uint8_t* to,
                         const uint8_t* mask, int independent);
void model_flush_afterimages(int32_t row);
const ModelAfterimage* model_afterimage(int32_t index);
void model_afterimages_clear();
// The scene end's reset of every row's placement and look.
void model_rows_reset();

// The model camera.
SBL_CObj* model_camera(int32_t row, int32_t n, float frame, float rate);
SBL_CObj* model_camera_get(int32_t row);
int model_camera_clear_anim(int32_t row);

