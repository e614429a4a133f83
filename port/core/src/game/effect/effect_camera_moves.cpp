/*
 * Eases the effect camera's eye, interest or offsets towards a target over a number of frames, and
 * reports the current camera's angles and matrices. A start call records a move in a small fixed
 * pool, and each later step call advances the matching moves and writes their values to camera 0.
 * Nothing moves between steps, so the caller has to keep stepping. Slot and id are labels for
 * choosing moves in step and stop; the slot does not select a camera.
 */
#include "port/core/src/game/effect/effect_camera_moves.h"

#include <algorithm>
#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/state/game_state.h"

namespace {

constexpr int32_t kQuarterTurn = 0x4000;
constexpr float kProjectionPerspective = 0.0f;
constexpr float kProjectionOrthographic = 1.0f;

CameraMove g_moves[kCameraMoves];

bool active(const CameraMove& m) { return (m.flags & kCameraMoveActive) != 0; }
int32_t slot_of(const CameraMove& m) { return m.flags >> kCameraMoveSlotShift; }
int32_t mode_of(const CameraMove& m) { return (m.flags >> kCameraMoveModeShift) & kCameraMoveModeMask; }
// A negative wanted value matches everything, so passing -1 for both slot and id reaches all
// active moves.
bool matches(int32_t value, int32_t wanted) { return wanted < 0 || value == wanted; }

void apply(int32_t mode, const Vec& value) {
    switch (mode) {
    case kCameraMoveEye: effect_camera_set_eye(0, &value); break;
    case kCameraMoveInterest: effect_camera_set_interest(0, &value); break;
    case kCameraMoveEyeOffset: effect_camera_set_eye_offset(0, &value); break;
    default: effect_camera_set_interest_offset(0, &value); break;
    }
}

}  // namespace

// Returns 0 on a bad argument or a full pool. The duration is clamped to at least 1, which keeps
// step's division defined. The id is stored in one byte, so use 0 to 255. Starting the same slot
// and id twice takes two entries, and both are then stepped.
int effect_camera_move_start(int32_t slot, int32_t id, int32_t mode, int32_t duration, const Vec* target) {
    if (slot < 0 || slot > 1 || mode < kCameraMoveEye || mode > kCameraMoveInterestOffset || target == nullptr)
        return 0;
    CameraMove* free = nullptr;
    for (CameraMove& m : g_moves)
        if (!active(m)) {
            free = &m;
            break;
        }
    if (free == nullptr) return 0;
    Vec eye{}, interest{}, start{};
    effect_camera_get_eye(0, &eye);
    effect_camera_get_interest(0, &interest);
    if (mode == kCameraMoveEye)
        start = eye;
    else if (mode == kCameraMoveInterest)
        start = interest;
    else
        vec_sub(&interest, &eye, &start);
    *free = CameraMove{
        static_cast<uint8_t>(slot << kCameraMoveSlotShift | mode << kCameraMoveModeShift | kCameraMoveActive),
        static_cast<uint8_t>(id), static_cast<uint16_t>(std::clamp(duration, 1, 0xFFFF)), 0, start, *target};
    return 1;
}

// A move writes its exact target on the step that reaches the duration, and is freed by the next
// matching step, which does not count it as applied.
int effect_camera_move_step(int32_t slot, int32_t id) {
    int applied = 0;
    for (CameraMove& m : g_moves) {
        if (!active(m) || !matches(slot_of(m), slot) || !matches(m.id, id)) continue;
        if (m.elapsed >= m.duration) {
            m.flags &= static_cast<uint8_t>(~kCameraMoveActive);
            continue;
        }
        // Capped at the duration, so a long frame cannot overshoot. With 15 of 30 frames gone, t
        // is 0.5 and g is sin 45 degrees, about 0.71 of the way.
        m.elapsed = static_cast<uint16_t>(std::min<uint32_t>(m.elapsed + game_frames_elapsed(), m.duration));
        const float t = static_cast<float>(m.elapsed) / static_cast<float>(m.duration);
        const float g = sin16(static_cast<int32_t>(t * kQuarterTurn));  // fast start, slow end
        const Vec value{m.start.x + g * (m.target.x - m.start.x), m.start.y + g * (m.target.y - m.start.y),
                        m.start.z + g * (m.target.z - m.start.z)};
        apply(mode_of(m), value);
        applied = 1;
    }
    return applied;
}

int effect_camera_move_stop(int32_t slot, int32_t id) {
    int any = 0;
    for (CameraMove& m : g_moves) {
        if (!active(m) || !matches(slot_of(m), slot) || !matches(m.id, id)) continue;
        m.flags &= static_cast<uint8_t>(~kCameraMoveActive);
        any = 1;
    }
    return any;
}

// Zeroed flags mean inactive; the camera stays where the last step put it.
void effect_camera_moves_stop() { std::memset(g_moves, 0, sizeof g_moves); }

const CameraMove* effect_camera_move(int32_t index) {
    return index >= 0 && index < kCameraMoves ? &g_moves[index] : nullptr;
}

int effect_camera_rotation_mtx(Mtx out) {
    Vec angles;
    if (out == nullptr || !effect_camera_angles(&angles)) return 0;
    mtx_euler_rotation(out, &angles);
    return 1;
}

int effect_camera_angles(Vec* out) {
    SBL_CObj* camera = SBL_CObjGetCurrent();
    if (out == nullptr || camera == nullptr) return 0;
    // An eye on its interest looks nowhere: the zero vector keeps the angles
    // defined instead of leaving them to whatever the stack held.
    Vec direction{};
    SBL_CObjGetEyeVector(camera, &direction);
    vec_to_euler(&direction, out);
    return 1;
}

// Elements not set below stay zero, and a type that is neither constant leaves the whole matrix
// zero. The size comes from the type because out is a pointer here.
void effect_camera_projection_mtx(Mtx44 out) {
    std::memset(out, 0, sizeof(Mtx44));
    float p[7];
    display_get_projection(p);
    if (p[0] == kProjectionPerspective) {
        out[0][0] = p[1];
        out[0][2] = p[2];
        out[1][1] = p[3];
        out[1][2] = p[4];
        out[2][2] = p[5];
        out[2][3] = p[6];
        out[3][2] = -1.0f;
    } else if (p[0] == kProjectionOrthographic) {
        out[0][0] = p[1];
        out[0][3] = p[2];
        out[1][1] = p[3];
        out[1][3] = p[4];
        out[2][2] = p[5];
        out[2][3] = p[6];
        out[3][3] = 1.0f;
    }
}
