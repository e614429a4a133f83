/*
 * Carries a module's work header through a tick: the camera and the two attachment points are read
 * first, the aim is derived from them, and the answer is worked out once the frame has been
 * raised. All state lives in the header, which the caller owns, while the host supplies points,
 * matrices, textures and lights. The transform, texture and light helpers are called by the
 * modules between those two ends.
 */
#include "port/core/src/game/fxkit/fx_frame.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

// Pi / 32768, so 0x8000 is half a turn and 0x4000 a quarter.
constexpr float kAngleToRadians = 3.1415927f * 0.000030517578f;
constexpr float kProgressScale = 1.0f / 65536.0f;

float radians(int32_t angle) { return static_cast<float>(angle) * kAngleToRadians; }

void bind(MonsterMask mask, int32_t point, int32_t joint) {
    const FxHost& host = fx_host();
    const int bound = host.bind_point(mask, point, joint);
    host.trace_point_bind(point, joint, bound != 0);
}

int read_point(MonsterMask mask, int32_t point, Vec* out) {
    const FxHost& host = fx_host();
    const int found = host.point_position(mask, point, out);
    // The trace is told of every read, found or not, with the flag telling them apart.
    host.trace_point_miss(point, found != 0);
    return found != 0 ? 1 : 0;
}

}  // namespace

void fx_frame_start(EffectWorkHeader* header) {
    std::memset(header, 0, sizeof(*header));
    // A scale left at the cleared 0 would collapse the root to a point.
    header->root_scale = {1.0f, 1.0f, 1.0f};
}

void fx_frame_bind(const int32_t* owner_joints, int32_t count) {
    const FxHost& host = fx_host();
    const MonsterMask owner = host.owner_mask();
    const MonsterMask targets = host.target_mask();
    for (int32_t point = 0; point < count; ++point) bind(owner, point, owner_joints[point]);
    bind(targets, 0, kFxTargetJoint);
}

int fx_frame_owner_point(int32_t point, Vec* out) { return read_point(fx_host().owner_mask(), point, out); }

void fx_frame_actor_at_owner_mean(EffectWorkHeader* h) {
    Vec p[3];
    for (int32_t i = 0; i < 3; ++i) {
        // Seeded before the read so that a miss leaves the actor's own point in the mean: x values
        // 3, missing and 9 with the actor at 0 give 4.
        p[i] = h->actor_point;
        fx_frame_owner_point(i, &p[i]);
    }
    h->actor_point = {(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f,
                      (p[0].z + p[1].z + p[2].z) / 3.0f};
}

void fx_frame_tick_camera(EffectWorkHeader* h) {
    const FxHost& host = fx_host();
    // The hit flag lasts one tick, so a part has to raise it again in each tick that counts as a
    // hit.
    h->hit = 0;
    host.camera_view_mtx(h->view);
    host.camera_rotation_mtx(h->facing);
}

void fx_frame_target_point(EffectWorkHeader* h) { read_point(fx_host().target_mask(), 0, &h->target_point); }

// Needs both points already read for this tick. The offset is the share of the direction covered
// so far: progress 0x8000 with a direction of 10 in x gives 5. Progress is not clamped here.
void fx_frame_aim(EffectWorkHeader* h) {
    vec_sub(&h->target_point, &h->actor_point, &h->direction);
    if (h->frame == 0) {
        h->actor_point0 = h->actor_point;
        h->target_point0 = h->target_point;
        h->direction0 = h->direction;
    }
    const float share = static_cast<float>(h->progress) * kProgressScale;
    h->progress_offset = {h->direction.x * share, h->direction.y * share, h->direction.z * share};
}

void fx_frame_tick_begin(EffectWorkHeader* h, float actor_raise_y) {
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    h->actor_point.y += actor_raise_y;
    fx_frame_target_point(h);
    fx_frame_aim(h);
}

int32_t fx_frame_tick_end(EffectWorkHeader* h, const FxEnding& ending) {
    // Raised before the answer, so the cap is compared with the next tick's number: at_least with
    // a cap of 60 finishes in the tick that ran as frame 59.
    h->frame = (h->frame + 1) % kEffectFrameModulo;
    return fx_frame_answer(h, ending);
}

// The cap is tested first and so wins over a hit in the same tick, and a hit in turn wins over an
// ended state.
int32_t fx_frame_answer(const EffectWorkHeader* h, const FxEnding& ending) {
    bool capped = false;
    switch (ending.rule) {
        case FxCap::above: capped = h->frame > ending.cap; break;
        case FxCap::at_least: capped = h->frame >= ending.cap; break;
        case FxCap::exactly: capped = h->frame == ending.cap; break;
        case FxCap::none: break;
    }
    if (capped) return kFxFinished;
    if (h->hit != 0) return ending.hit_answer;
    if (h->end_state == kEffectEndStateEnded) return kFxFinished;
    return kFxGoOn;
}

// The phase never falls here, and 1 comes back just on the call that raises it, so a caller can
// tie one-time work to the answer.
int fx_phase_floor(int32_t* phase, int32_t floor) {
    if (*phase >= floor) return 0;
    *phase = floor;
    return 1;
}

void fx_transform(EffectWorkHeader* h) {
    Mtx model;
    if ((h->root_flags & kEffectRootFaceCamera) == 0) {
        const Vec rotation = {radians(h->root_rotation[0]), radians(h->root_rotation[1]),
                              radians(h->root_rotation[2])};
        mtx_srt(model, &h->root_scale, &rotation, &h->root_position);
        MtxConcat34(h->view, model, h->root_modelview);
    } else {
        // The camera's facing matrix takes the place of the root rotation, and the scale counts
        // only when its flag is set.
        MtxCopy34(h->facing, model);
        if (h->root_flags & kEffectRootScale) mtx_scale_by(model, &h->root_scale);
        mtx_translate_by(model, &h->root_position);
        MtxConcat34(h->view, model, h->root_modelview);
        // Multiplied on the right, the roll turns the model about its own z axis before it faces
        // the camera, so its position does not move.
        if (h->root_flags & kEffectRootRollZ) {
            Mtx roll;
            MtxRotateAxisRad(roll, 'z', radians(h->root_rotation[2]));
            Mtx rolled;
            MtxConcat34(h->root_modelview, roll, rolled);
            MtxCopy34(rolled, h->root_modelview);
        }
    }
    // The flags serve one transform; a caller that wants them again must set them before the next,
    // or it gets the plain path.
    h->root_flags = 0;
}

int fx_textures_take(uint32_t* handles, const int32_t* indices, int32_t count) {
    int all = 1;
    for (int32_t i = 0; i < count; ++i) {
        handles[i] = fx_host().texture_take(indices[i]);
        // A miss does not stop the loop, so every handle is written, 0 included.
        if (handles[i] == 0) all = 0;
    }
    return all;
}

const void* fx_texture(uint32_t handle) { return fx_host().texture_from_handle(handle); }

void fx_light_point(int32_t slot, uint16_t flags, const uint8_t rgb[3], int32_t ramp, const Vec& position,
                    const SBL_LightPointDesc& description) {
    // Held to 0 to 0x4000 so that the scaled colour fits a byte: 200 at ramp 0x2000 gives 100.
    ramp = ramp < 0 ? 0 : (ramp > 0x4000 ? 0x4000 : ramp);
    GXColor colour;
    colour.r = static_cast<uint8_t>(rgb[0] * ramp / 0x4000);
    colour.g = static_cast<uint8_t>(rgb[1] * ramp / 0x4000);
    colour.b = static_cast<uint8_t>(rgb[2] * ramp / 0x4000);
    colour.a = 0xFF;
    const SblVec at = {position.x, position.y, position.z};
    const FxHost& host = fx_host();
    host.light_set_point(slot, flags, &colour, &at, &description);
    host.light_use(slot);
}

void fx_release_lights(int32_t count) {
    const FxHost& host = fx_host();
    // Slots count up from kFxLightSlot, so a count of 2 releases 3 and 4.
    for (int32_t slot = kFxLightSlot; slot < kFxLightSlot + count; ++slot) {
        host.light_unuse(slot);
        host.light_slot_clear(slot);
    }
}
