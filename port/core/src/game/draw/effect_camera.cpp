/*
 * Keeps the records of two camera slots and turns each into a library camera object.
 * effect_camera_init fills both from kDefaults, the two setup calls rebuild one slot from the
 * caller's descriptions, and effect_camera_select makes one current. Per-slot operations find
 * their camera through effect_camera_get, which also resolves slot -1, and change that live object
 * while the record keeps the default positions. The matrix getters without a slot argument read
 * whichever camera the library holds as current, so they need a successful select, or another
 * current camera, beforehand.
 */
#include "port/core/src/game/draw/effect_camera.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"

namespace {

constexpr float kDefaultAspect = 4.0f / 3.0f;
// Has to equal the nnear that setup_slot writes, because effect_camera_focal scales the frustum's
// width at the near plane by it.
constexpr float kFrustumNear = 0.1f;

struct SlotDefaults {
    uint16_t projection_type;
    float top, bottom, left, right;
    SblVec eye, interest;
};

// The frustum gives a 4:3 picture whose focal length is 633 pixels at 640 wide.
constexpr SlotDefaults kDefaults[2] = {
    {SBL_PROJ_FRUSTUM, 0.037914693f, -0.037914693f, -0.050552927f, 0.050552927f, {150, 15, 0}, {0, 15, 0}},
    {SBL_PROJ_ORTHO, 240, -240, -320, 320, {0, 0, 0.1f}, {0, 0, 16384}},
};

struct CameraState {
    BattleCameraSlot slots[2];
    int32_t selected = -1;
    EffectViewSource effect_view = nullptr;
};

CameraState g_cameras;

// Turns -1 into the selected slot. Before the first selection that is still -1, so the range test
// gives null.
BattleCameraSlot* slot_record(int32_t slot) {
    if (slot == -1) slot = g_cameras.selected;
    return slot == 0 || slot == 1 ? &g_cameras.slots[slot] : nullptr;
}

int setup_slot(int32_t slot, const SBL_WObjDesc* eye, const SBL_WObjDesc* interest) {
    // Tested before the old object is released, so a refused call leaves the slot's camera as it
    // was.
    if (eye == nullptr || interest == nullptr) return 0;
    BattleCameraSlot& s = g_cameras.slots[slot];
    // The slot owns one reference to its object and gives it up before a new one is loaded. The
    // pointer is then cleared, so no stale camera can be found through the slot.
    if (s.object != nullptr) SBL_CObjUnref(s.object);
    s.object = nullptr;
    s.eye = *eye;
    s.interest = *interest;
    const SlotDefaults& d = kDefaults[slot];
    SBL_CObjDesc& c = s.camera;
    std::memset(&c, 0, sizeof c);
    c.common.projection_type = d.projection_type;
    c.common.viewport = {0, 640, 0, 480};
    c.common.scissor = {0, 640, 0, 480};
    // The description points at the slot's own copies, so the caller's may be temporaries, as they
    // are in effect_camera_init. A BattleCameraSlot copied elsewhere would still point back into
    // g_cameras.
    c.common.eyepos = &s.eye;
    c.common.interest = &s.interest;
    c.common.nnear = 0.1f;
    c.common.ffar = 16384.0f;
    c.frustum = {d.top, d.bottom, d.left, d.right};
    s.object = SBL_CObjLoadDesc(&c);
    return s.object != nullptr ? 1 : 0;
}

Vec to_vec(const SblVec& v) { return {v.x, v.y, v.z}; }

}  // namespace

void effect_camera_init() {
    for (int32_t slot = 0; slot < 2; ++slot) {
        // Cleared, not released: init runs once at start-up, on a fresh library.
        BattleCameraSlot& s = g_cameras.slots[slot];
        // Leaves object null, which keeps setup_slot from releasing a reference the slot does not
        // hold.
        std::memset(&s, 0, sizeof s);
        const SBL_WObjDesc eye{nullptr, kDefaults[slot].eye, nullptr};
        const SBL_WObjDesc interest{nullptr, kDefaults[slot].interest, nullptr};
        setup_slot(slot, &eye, &interest);
    }
    g_cameras.selected = -1;
}

int effect_camera_setup_3d(const SBL_WObjDesc* eye, const SBL_WObjDesc* interest) {
    return setup_slot(0, eye, interest);
}

int effect_camera_setup_hud(const SBL_WObjDesc* eye, const SBL_WObjDesc* interest) {
    return setup_slot(1, eye, interest);
}

int effect_camera_select(int32_t slot) {
    if (slot != 0 && slot != 1) return 0;
    // Recorded even when the slot has no camera or the library refuses it. The result is then 0,
    // but slot -1 already stands for this slot.
    g_cameras.selected = slot;
    SBL_CObj* camera = g_cameras.slots[slot].object;
    return camera != nullptr && SBL_CObjSetCurrent(camera) ? 1 : 0;
}

void effect_camera_end() { SBL_CObjEndCurrent(); }

// For -1 the effect layer's source is asked first, and the selected slot answers when there is no
// source or it gives null. Slots 0 and 1 bypass the source.
SBL_CObj* effect_camera_get(int32_t slot) {
    if (slot == 0 || slot == 1) return g_cameras.slots[slot].object;
    if (slot != -1) return nullptr;
    if (g_cameras.effect_view != nullptr)
        if (SBL_CObj* camera = g_cameras.effect_view()) return camera;
    if (g_cameras.selected < 0) return nullptr;
    return g_cameras.slots[g_cameras.selected].object;
}

const BattleCameraSlot* effect_camera_slot_desc(int32_t slot) { return slot_record(slot); }

// With slot -1 the camera may come from the effect layer while the default position comes from the
// selected slot's record. Both must exist, so the call gives 0 before the first selection even if
// the effect layer has a camera.
int effect_camera_set_eye(int32_t slot, const Vec* eye) {
    SBL_CObj* camera = effect_camera_get(slot);
    const BattleCameraSlot* record = slot_record(slot);
    if (camera == nullptr || record == nullptr) return 0;
    const Vec position = eye != nullptr ? *eye : to_vec(record->eye.pos);
    SBL_CObjSetEyePosition(camera, &position);
    return 1;
}

int effect_camera_set_interest(int32_t slot, const Vec* interest) {
    SBL_CObj* camera = effect_camera_get(slot);
    const BattleCameraSlot* record = slot_record(slot);
    if (camera == nullptr || record == nullptr) return 0;
    const Vec position = interest != nullptr ? *interest : to_vec(record->interest.pos);
    SBL_CObjSetInterest(camera, &position);
    return 1;
}

int effect_camera_set_view(int32_t slot, const Vec* eye, const Vec* interest) {
    // Both setters run before the results are joined, so a null eye or interest resets that point
    // to its default while the other takes the given position.
    const int a = effect_camera_set_eye(slot, eye);
    const int b = effect_camera_set_interest(slot, interest);
    return a & b;
}

int effect_camera_get_eye(int32_t slot, Vec* out) {
    SBL_CObj* camera = effect_camera_get(slot);
    if (camera == nullptr || out == nullptr) return 0;
    SBL_CObjGetEyePosition(camera, out);
    return 1;
}

int effect_camera_get_interest(int32_t slot, Vec* out) {
    SBL_CObj* camera = effect_camera_get(slot);
    if (camera == nullptr || out == nullptr) return 0;
    SBL_CObjGetInterest(camera, out);
    return 1;
}

int effect_camera_set_eye_offset(int32_t slot, const Vec* offset) {
    Vec interest;
    if (offset == nullptr || !effect_camera_get_interest(slot, &interest)) return 0;
    Vec eye;
    // With the interest at (0, 15, 0), an offset of (-150, 0, 0) puts the eye at (150, 15, 0), the
    // default of slot 0.
    vec_sub(&interest, offset, &eye);
    return effect_camera_set_eye(slot, &eye);
}

int effect_camera_set_interest_offset(int32_t slot, const Vec* offset) {
    Vec eye;
    if (offset == nullptr || !effect_camera_get_eye(slot, &eye)) return 0;
    Vec interest;
    vec_add(&eye, offset, &interest);
    return effect_camera_set_interest(slot, &interest);
}

// The distance is returned whether or not out is given. Without a camera the result is 0 and out
// stays untouched.
float effect_camera_get_eye_vector(int32_t slot, Vec* out) {
    SBL_CObj* camera = effect_camera_get(slot);
    if (camera == nullptr) return 0.0f;
    if (out != nullptr) SBL_CObjGetEyeVector(camera, out);
    return SBL_CObjGetEyeDistance(camera);
}

float effect_camera_aspect(int32_t slot) {
    const SBL_CObj* camera = effect_camera_get(slot);
    if (camera == nullptr) return kDefaultAspect;
    switch (camera->projection_type) {
    case SBL_PROJ_PERSPECTIVE: return camera->projection[1];
    case SBL_PROJ_FRUSTUM:
        // The array follows the order top, bottom, left, right. For slot 0's defaults this is
        // 0.101105854 / 0.075829386, or 4/3, and the absolute values keep it positive for a
        // flipped frustum.
        return std::fabs(camera->projection[3] - camera->projection[2]) /
               std::fabs(camera->projection[0] - camera->projection[1]);
    default: return kDefaultAspect;
    }
}

float effect_camera_focal(int32_t slot) {
    const SBL_CObj* camera = effect_camera_get(slot);
    if (camera == nullptr) return kScreenPlaneDepth;
    switch (camera->projection_type) {
    case SBL_PROJ_PERSPECTIVE: {
        // Half the vertical angle, from degrees to radians. The focal length is 240, half the
        // picture height, times its cotangent: 90 degrees gives 240 pixels.
        const float a = camera->projection[0] * 0.5f * static_cast<float>(M_PI) / 180.0f;
        return std::cos(a) * 240.0f / std::sin(a);
    }
    // Near distance times picture width over frustum width: 0.1 * 640 / 0.101105854 is about 633.
    case SBL_PROJ_FRUSTUM: return kFrustumNear * 640.0f / (camera->projection[3] - camera->projection[2]);
    default: return kScreenPlaneDepth;
    }
}

void effect_camera_view_mtx(Mtx out) {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    if (camera != nullptr) SBL_CObjGetViewingMtx(camera, out);
}

// Points at the matrix inside the current camera as it stands, without the library call that
// effect_camera_view_mtx makes. The pointer belongs to the camera, so it must not outlive it.
float (*effect_camera_view_mtx_ptr())[4] {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    return camera != nullptr ? camera->view_mtx : nullptr;
}

int effect_camera_slot_view_mtx(int32_t slot, Mtx out) {
    SBL_CObj* camera = effect_camera_get(slot);
    if (camera == nullptr || out == nullptr) return 0;
    SBL_CObjGetViewingMtx(camera, out);
    return 1;
}

float (*effect_camera_inv_view_mtx())[4] {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    return camera != nullptr ? SBL_CObjGetInvViewingMtxPtrDirect(camera) : nullptr;
}

// out serves first as scratch for the view matrix and then receives the inverse. Without a current
// camera it is left unwritten.
void effect_camera_get_inv_view_mtx(Mtx out) {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    if (camera == nullptr) return;
    SBL_CObjGetViewingMtx(camera, out);  // brings the view, and with it the inverse, up to date
    MtxCopy34(SBL_CObjGetInvViewingMtxPtr(camera), out);
}

void effect_camera_set_effect_view_source(EffectViewSource source) { g_cameras.effect_view = source; }

int32_t effect_camera_selected() { return g_cameras.selected; }
