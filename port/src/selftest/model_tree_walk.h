#pragma once
// One walk of a model slot's joint tree for the model checks: joints, display
// and polygon objects, joints whose scale is not finite, and the display lists
// and vertex arrays, each of which must lie in the slot's loaded archive bytes
// and, for arrays, have an extent that the archive's translation recorded.
// Main thread only.
#include <cstdint>

struct SBL_JObj;

struct ModelTreeStats {
    const uint8_t* raw;  // the slot's loaded archive bytes
    uint32_t raw_bytes;
    uint32_t joints;
    uint32_t dobjs;
    uint32_t pobjs;
    uint32_t arrays;
    uint32_t arrays_with_extent;
    uint32_t bad_scales;
    uint32_t outside;  // display lists and arrays outside the raw bytes
};

// Adds joint, its siblings and what lies below them to stats; an instance joint
// is counted but not looked into.
void model_tree_walk(const SBL_JObj* joint, ModelTreeStats& stats);
