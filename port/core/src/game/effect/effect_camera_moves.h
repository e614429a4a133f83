#pragma once
// The battle's timed camera moves, eight at most: each eases camera slot 0's
// eye, interest or one of their offsets from where it stood to a target over a
// number of retraces; and the views of the current camera that effects draw by.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr int32_t kCameraMoves = 8;
inline constexpr int32_t kCameraMoveAny = -1;

enum CameraMoveMode : uint8_t {
    kCameraMoveEye = 0,
    kCameraMoveInterest = 1,
    kCameraMoveEyeOffset = 2,       // eye = interest - value
    kCameraMoveInterestOffset = 3,  // interest = eye + value
};

// flags: bit 0 active, bits 2-4 the mode, bits 5-7 the camera slot.
inline constexpr uint8_t kCameraMoveActive = 1;
inline constexpr uint8_t kCameraMoveModeShift = 2;
inline constexpr uint8_t kCameraMoveModeMask = 7;
inline constexpr uint8_t kCameraMoveSlotShift = 5;

struct CameraMove {
    uint8_t flags;
    uint8_t id;
    uint16_t duration;  // retraces, at least 1
    uint16_t elapsed;
    Vec start;
    Vec target;
};

// 1 added, 0 for a slot above 1, a mode above 3 or no free record.
int effect_camera_move_start(int32_t slot, int32_t id, int32_t mode, int32_t duration, const Vec* target);
// Steps the matching active moves (-1 any) by the last frame's retraces; 1 when any was applied.
int effect_camera_move_step(int32_t slot, int32_t id);
int effect_camera_move_stop(int32_t slot, int32_t id);
void effect_camera_moves_stop();
const CameraMove* effect_camera_move(int32_t index);

// A rotation that turns the forward axis onto the current camera's viewing
// direction, and its Euler angles; 0 when out is null or there is no camera.
int effect_camera_rotation_mtx(Mtx out);
int effect_camera_angles(Vec* out);
// The current projection as the game set it (before the window's widescreen
// correction) as a 4 x 4 matrix, zero for an unknown kind; the fog's source.
void effect_camera_projection_mtx(Mtx44 out);
