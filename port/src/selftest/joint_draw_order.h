#pragma once
// A model's joints in the order they are drawn, each with the world matrix it is
// drawn with: a joint, then its children, then its next sibling; an instance
// joint draws its child (that child alone) once more under its own matrix times
// the inverse of the child's, up to eight instances deep, unless it is hidden.
// Main thread only.
#include <cstdint>
#include <vector>

#include "platform/gx/gx.h"

struct SBL_JObj;
struct SBL_Joint;

inline constexpr int32_t kJointInstanceDepth = 8;

struct JointDrawEntry {
    SBL_JObj* joint;
    int32_t parent;         // the index of the joint it was reached from, -1 for the first
    const SBL_Joint* desc;  // the joint's description; null for instanced copies
    Mtx world;
};

// Fills out with the joints from root on, their matrices brought up to date first.
void joint_draw_order(SBL_JObj* root, std::vector<JointDrawEntry>& out);
// The index of the first entry of the joint, -1 when it is not in the list.
int32_t joint_draw_index(const std::vector<JointDrawEntry>& list, const SBL_JObj* joint);
// The world position of an entry: its matrix's last column.
Vec joint_draw_position(const JointDrawEntry& entry);
