#pragma once
// What the joint group watches over every frame of the Umber Sage's animations:
// how far each IK target lands from its goal joint, and where the staff is
// (joint 88) against the grip of the hand (joint 87) and the locator (joint 144)
// that carries it in set 1. Main thread only.
#include <cstdint>
#include <limits>
#include <vector>

#include "port/src/selftest/joint_draw_order.h"

inline constexpr size_t kIkSageJoints = 145;
inline constexpr int32_t kIkHand = 87, kIkStaff = 88, kIkLocator = 144;

struct JointIkTally {
    uint32_t frames = 0;
    uint32_t constrained = 0;  // of the last frame
    float largest_gap = 0.0f;
    int32_t gap_set = -1, gap_frame = -1, gap_joint = -1;
    bool grip_known = false;
    Vec grip{};  // the staff in the hand's frame, taken at set 0 frame 0
    float staff_from_grip = 0.0f;  // the largest, outside set 1
    int32_t riding = 0, last_riding = -1, caught = -1;
    float first_handover = std::numeric_limits<float>::infinity();
    float second_handover = std::numeric_limits<float>::infinity();
};

// Adds one frame of one set, with the joints in draw order posed at it.
void joint_ik_frame(int32_t set, int32_t frame, const std::vector<JointDrawEntry>& joints, JointIkTally& tally);
