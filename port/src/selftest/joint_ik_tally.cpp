/*
 * Adds up, frame by frame, how far constrained joints land from their goals and how a staff passes
 * between a hand and a locator. Set 0 frame 0 must come before the other frames, because the
 * staff's place in the hand is learned there and later frames are measured against it.
 */
#include "port/src/selftest/joint_ik_tally.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/src/selftest/joint_dump.h"

namespace {

constexpr int32_t kGripSet = 0, kRidingSet = 1;
constexpr float kRidesWithin = 1e-4f;
constexpr float kAwayFromHand = 0.001f;

float distance(const Vec& a, const Vec& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void joint_ik_frame(int32_t set, int32_t frame, const std::vector<JointDrawEntry>& joints, JointIkTally& t) {
    ++t.frames;
    uint32_t constrained = 0;
    for (size_t i = 0; i < joints.size(); ++i) {
        const int32_t goal = joint_draw_index(joints, joint_ik_goal(joints[i].joint));
        if (goal < 0) continue;
        ++constrained;
        const float gap =
            distance(joint_draw_position(joints[i]), joint_draw_position(joints[static_cast<size_t>(goal)]));
        // The strict comparison keeps the earliest frame and joint when gaps tie.
        if (gap > t.largest_gap) {
            t.largest_gap = gap;
            t.gap_set = set, t.gap_frame = frame, t.gap_joint = static_cast<int32_t>(i);
        }
    }
    t.constrained = constrained;
    // The fixed joint indices below hold only for a model with exactly this many joints.
    if (joints.size() != kIkSageJoints) return;
    const Vec staff = joint_draw_position(joints[kIkStaff]);
    const Vec locator = joint_draw_position(joints[kIkLocator]);
    const auto& hand = joints[kIkHand].world;
    if (set == kGripSet && frame == 0) {
        // The inverse turns the staff's world position into the hand's frame, so multiplying by a
        // later hand matrix tells where the grip has moved.
        Mtx inverse;
        MtxInvert34(hand, inverse);
        mtx_mult_vec(inverse, &staff, &t.grip);
        t.grip_known = true;
    }
    if (!t.grip_known) return;
    Vec grip;
    mtx_mult_vec(hand, &t.grip, &grip);
    if (set != kRidingSet) {
        t.staff_from_grip = std::fmax(t.staff_from_grip, distance(staff, grip));
        return;
    }
    if (frame == 0) t.first_handover = distance(locator, grip);
    // Once the staff is caught, later frames change nothing here.
    if (t.caught >= 0) return;
    if (distance(staff, locator) <= kRidesWithin && distance(staff, grip) > kAwayFromHand) {
        ++t.riding;
        t.last_riding = frame;
    } else if (frame > 0 && frame == t.last_riding + 1) {
        t.caught = frame;
        t.second_handover = distance(locator, grip);
    }
}
