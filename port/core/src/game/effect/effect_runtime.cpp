#include <initializer_list>

#include "port/core/src/game/effect/effect_runtime.h"

#include "game/sbl/aobj.h"
#include "game/sbl/fog.h"
#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_camera_moves.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"

namespace {

constexpr int32_t kNoModelCamera = -1;
constexpr int32_t kLastCameraAnimation = 8;
// A camera animation runs at half a step per retrace: its frames are 60 Hz frames.
constexpr float kAnimRatePerRetrace = 0.5f;

struct EffectCameraState {
    EffectCameraStackRecord stack[kEffectCameraStackDepth];
    int32_t depth = 0;
    int32_t model_row = kNoModelCamera;
};

EffectCameraState g_state;

SBL_CObj* effect_view() {
    if (g_state.depth > 0) return SBL_CObjGetCurrent();
    return g_state.model_row != kNoModelCamera ? model_camera_get(g_state.model_row) : nullptr;
}

bool anim_ended(const SBL_AObj* a) { return a != nullptr && a->frame >= a->end_frame; }

// Every animation object of a camera: its own, its eye's and its interest's,
// and those of the reference objects on its eye and interest.
void set_camera_rate(SBL_CObj* camera, float rate) {
    SBL_ForeachAnim(camera, SBL_ANIM_CAMERA, SBL_ANIM_EVERY_KIND, reinterpret_cast<SBL_AnimFn>(SBL_AObjSetRate),
                    SBL_ANIM_ARG_FLOAT, static_cast<double>(rate));
}

// The camera follows its model: its view is built from the animated eye,
// interest and up turned by the model's scale and rotation and moved to the model.
void follow_model(SBL_CObj* camera, const ModelSlot& model) {
    const bool moved = (camera->eyepos->flags & WOBJ_CHANGED) || (camera->interest->flags & WOBJ_CHANGED);
    if (!(camera->flags & COBJ_VIEW_STALE) && !moved) return;
    Vec eye, interest, up;
    SBL_CObjGetEyePosition(camera, &eye);
    SBL_CObjGetInterest(camera, &interest);
    if (!SBL_CObjGetUpVector(camera, &up)) up = {0, 1, 0};
    Mtx turn;
    mtx_srt(turn, &model.transform.scale, &model.transform.rotation, nullptr);
    for (Vec* v : {&eye, &interest, &up}) mtx_mult_vec(turn, v, v);
    vec_add(&eye, &model.transform.position, &eye);
    vec_add(&interest, &model.transform.position, &interest);
    MtxCameraLookAt(camera->view_mtx, &eye, &up, &interest);
    camera->eyepos->flags &= ~WOBJ_CHANGED;
    camera->interest->flags &= ~WOBJ_CHANGED;
    camera->flags = (camera->flags & ~COBJ_VIEW_STALE) | COBJ_INV_STALE | COBJ_VIEW_FIXED;
}

}  // namespace

void effect_runtime_init() {
    g_state = EffectCameraState{};
    effect_camera_moves_stop();
    effect_camera_set_effect_view_source(effect_view);
    fog_set_projection_source(effect_camera_projection_mtx);
}

int effect_camera_push(const Vec* eye, const Vec* interest, const uint16_t scissor[4], const int16_t viewport[4]) {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    if (camera == nullptr || g_state.depth >= kEffectCameraStackDepth) return 0;
    EffectCameraStackRecord& r = g_state.stack[g_state.depth++];
    SBL_CObjGetEyePosition(camera, &r.eye);
    SBL_CObjGetInterest(camera, &r.interest);
    SBL_CObjGetScissor(camera, r.scissor);
    SBL_CObjGetViewport(camera, r.viewport);
    for (int32_t i = 0; i < kLightSlots; ++i) {
        r.lights[i] = LightDesc{};
        if (const LightSlot* slot = light_slot_get(i)) {
            r.lights[i] = LightDesc{slot->desc, slot->position_desc, slot->interest_desc, slot->params, slot->kind};
        }
    }
    if (eye != nullptr) SBL_CObjSetEyePosition(camera, eye);
    if (interest != nullptr) SBL_CObjSetInterest(camera, interest);
    if (scissor != nullptr) SBL_CObjSetScissor(camera, scissor);
    if (viewport != nullptr) SBL_CObjSetViewport(camera, viewport[0], viewport[1], viewport[2], viewport[3]);
    if (!SBL_CObjSetCurrent(camera)) return 0;
    // The record stands either way, and the caller pops only on 1: a scene
    // without lights answering 0 here would leave its record on the stack.
    light_use(-1);
    return 1;
}

int effect_camera_pop() {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    if (camera == nullptr || g_state.depth == 0) return 0;
    const EffectCameraStackRecord& r = g_state.stack[--g_state.depth];
    SBL_CObjSetEyePosition(camera, &r.eye);
    SBL_CObjSetInterest(camera, &r.interest);
    SBL_CObjSetScissor(camera, r.scissor);
    SBL_CObjSetViewportf(camera, r.viewport);
    light_unuse(-1);
    for (int32_t i = 0; i < kLightSlots; ++i) light_set_from_desc(i, &r.lights[i]);
    light_use(-1);
    if (!SBL_CObjSetCurrent(camera)) return 0;
    // The view is back either way; the answer also says whether any light is.
    return light_use(-1);
}

int32_t effect_camera_stack_depth() { return g_state.depth; }

int effect_model_camera_start(int32_t row, int32_t animation, float value1, float value2) {
    effect_model_camera_release();
    const int32_t n = animation <= kLastCameraAnimation ? animation : -1;
    if (model_camera(row, n, value1, value2) == nullptr) return 0;
    g_state.model_row = row;
    return 1;
}

int effect_model_camera_release() {
    if (g_state.model_row == kNoModelCamera) return 0;
    // Only its animation goes: the camera object stays with its row (which frees
    // it), since it is still the current camera of the pass that an epilog or
    // the update releases it in, and what draws next reads that camera.
    model_camera_clear_anim(g_state.model_row);
    g_state.model_row = kNoModelCamera;
    return 1;
}

int effect_model_camera_active() { return g_state.model_row != kNoModelCamera ? 1 : 0; }

int32_t effect_model_camera_row() { return g_state.model_row; }

int effect_model_camera_update() {
    if (g_state.model_row == kNoModelCamera) return 0;
    SBL_CObj* camera = model_camera_get(g_state.model_row);
    if (camera == nullptr) return effect_model_camera_release();
    SBL_AObj* anims[3] = {camera->aobj, camera->eyepos != nullptr ? camera->eyepos->aobj : nullptr,
                          camera->interest != nullptr ? camera->interest->aobj : nullptr};
    if (anims[0] != nullptr || anims[1] != nullptr || anims[2] != nullptr) {
        for (const SBL_AObj* a : anims)
            if (anim_ended(a)) return effect_model_camera_release();
        const float rate = kAnimRatePerRetrace * static_cast<float>(game_frames_elapsed());
        set_camera_rate(camera, rate);
        SBL_CObjAnim(camera);
    }
    if (const ModelSlot* model = model_slot(g_state.model_row); model != nullptr && model_is_loaded(g_state.model_row))
        follow_model(camera, *model);
    return SBL_CObjSetCurrent(camera) ? 1 : 0;
}
