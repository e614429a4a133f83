#pragma once
// Camera objects. Main thread only.
#include <cstdint>


constexpr uint32_t kSblCameraInverseStale = 1u << 31;

// The part of a camera object that the inverse view matrix needs.
struct SBLCameraObject {
    uint32_t flags;           // bit 31: the inverse view matrix is stale
    float view[3][4];         // row-major, translation in column 3
    float inv_view[3][4];
};

// The camera's inverse view matrix, computed again first when it is marked stale.
float (*SBL_CObjGetInvViewingMtxPtrDirect(SBLCameraObject* camera))[4];
