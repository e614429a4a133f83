#pragma once
// Motion classes and matrix blending: whether a paired matrix write stands
// still, moves smoothly or jumps, and its value at any fraction between the
// two ticks, rotations on the unit sphere and stretches linearly.
//
// Threads: the main thread only.
#include <cstdint>

#include "port/src/framegen/tick.h"

// Rotation quaternion and stretch of a 3x3 part (row-major, given as a 3x4 or
// 3x3 matrix with `stride` floats per row); false when degenerate.
bool framegen_decompose(const float* m, int stride, double q[4], double stretch[9]);
void framegen_quat_to_matrix(const double q[4], double r[9]);

// 1 when the write needs blending; jumped is set for a jump.
int framegen_classify_motion(FramegenBlend* blend, FramegenKind kind, const float* previous, const float* current,
                             int count, int* jumped);
// The blend at alpha; the camera is applied when given and the blend carries it.
void framegen_blend_matrix(const FramegenBlend& blend, const float* current, int count, float alpha, float* out,
                           const FramegenCamera* camera);
int framegen_is_hud_projection(const float* projection);

// Patches the tick's stream for one present at alpha; answers the matrices written,
// and adds the draws of placed vertices written to placed_written when given.
uint32_t framegen_write_blended(FramegenTick* tick, bool interpolated, float alpha, bool* stream_blended,
                                uint64_t* placed_written = nullptr);
// Appends the restores of every blended slot after the stream.
void framegen_append_restores(FramegenTick* tick);

// The mean camera motion scaled to alpha, as used by blends.
struct FramegenCameraAt {
    bool active;
    double r[9];
    double t[3];
};
FramegenCameraAt framegen_camera_at(const FramegenCamera& camera, float alpha);
// Removes the camera from a matrix of 12 or 9 values.
void framegen_compensate(const FramegenCamera& camera, const float* in, int count, float* out);
// Equal within the estimate's tolerance.
bool framegen_matrices_equal(const float* a, const float* b, int count);
