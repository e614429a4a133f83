#include "game/sbl/cobj.h"

#include <cmath>


namespace {

// Inverse of an affine 3x4 matrix; a singular one leaves the old inverse in place.
bool invert_affine(const float m[3][4], float out[3][4]) {
    float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det == 0.0f || !std::isfinite(det)) return false;
    float inv = 1.0f / det;
    float r[3][3] = {
        {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv,
         (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv},
        {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv,
         (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv},
        {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv,
         (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv},
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out[row][col] = r[row][col];
        out[row][3] = -(r[row][0] * m[0][3] + r[row][1] * m[1][3] + r[row][2] * m[2][3]);
    }
    return true;
}

}  // namespace

float (*SBL_CObjGetInvViewingMtxPtrDirect(SBLCameraObject* camera))[4] {
    if (camera->flags & kSblCameraInverseStale) {
        invert_affine(camera->view, camera->inv_view);
        camera->flags &= ~kSblCameraInverseStale;
    }
    return camera->inv_view;
}
