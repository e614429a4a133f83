// The joint group's watch over the frames, fed with posed joint lists built here:
// IK gaps with where they were largest, the grip of the staff, and the ride on the
// locator with its catch frame and hand-overs.
#include "port/src/selftest/joint_ik_tally.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/sbl/jobj.h"
#include "game/sbl/robj.h"

namespace {

std::vector<JointDrawEntry> posed(size_t count) {
    std::vector<JointDrawEntry> joints(count);
    for (JointDrawEntry& e : joints) {
        MtxSetIdentity(e.world);
        e.parent = -1;
    }
    return joints;
}

void place(JointDrawEntry& e, float x, float y, float z) {
    e.world[0][3] = x, e.world[1][3] = y, e.world[2][3] = z;
}

TEST(JointIkTally, KeepsTheLargestGapOfConstrainedJointsAndWhereItWas) {
    SBL_JObj target{}, goal{}, loose{};
    SBL_RObj reference{};
    reference.flags = ROBJ_ACTIVE | REFTYPE_JOBJ | 1;
    reference.u.jobj = &goal;
    target.flags = JOBJ_EFFECTOR;
    target.robj = &reference;
    loose.flags = JOBJ_IK_LOWER;  // one IK bit alone is no constraint
    loose.robj = &reference;
    std::vector<JointDrawEntry> joints = posed(4);
    joints[1].joint = &target;
    joints[2].joint = &goal;
    joints[3].joint = &loose;
    place(joints[3], 100, 0, 0);
    JointIkTally t;
    const float gaps[] = {0.25f, 0.5f, 0.5f, 0.125f};
    for (int frame = 0; frame < 4; ++frame) {
        place(joints[1], gaps[frame], 0, 0);
        joint_ik_frame(2, frame, joints, t);
    }
    EXPECT_EQ(t.frames, 4u);
    EXPECT_EQ(t.constrained, 1u);
    EXPECT_FLOAT_EQ(t.largest_gap, 0.5f);
    EXPECT_EQ(t.gap_set, 2);
    EXPECT_EQ(t.gap_frame, 1);  // an equal gap later does not replace it
    EXPECT_EQ(t.gap_joint, 1);
    EXPECT_FALSE(t.grip_known);  // not the Umber Sage's 145 joints
}

TEST(JointIkTally, TheStaffRidesTheLocatorUntilTheHandCatchesIt) {
    std::vector<JointDrawEntry> joints = posed(kIkSageJoints);
    JointIkTally t;
    // Set 0: the staff one unit above the hand, which moves: the grip holds.
    for (int frame = 0; frame <= 10; ++frame) {
        place(joints[kIkHand], static_cast<float>(frame), 0, 0);
        place(joints[kIkStaff], static_cast<float>(frame), 1, 0);
        joint_ik_frame(0, frame, joints, t);
    }
    ASSERT_TRUE(t.grip_known);
    EXPECT_NEAR(t.grip.y, 1.0f, 1e-6f);
    EXPECT_NEAR(t.staff_from_grip, 0.0f, 1e-6f);
    // Set 1: the hand stays at the origin; the locator takes the staff away for
    // frames 1 to 100 and brings it back at 101.
    place(joints[kIkHand], 0, 0, 0);
    for (int frame = 0; frame <= 120; ++frame) {
        const float x = frame >= 1 && frame <= 100 ? 0.1f * static_cast<float>(frame) : 0.0f;
        place(joints[kIkLocator], x, 1, 0);
        place(joints[kIkStaff], x, 1, 0);
        joint_ik_frame(1, frame, joints, t);
    }
    EXPECT_EQ(t.riding, 100);
    EXPECT_EQ(t.last_riding, 100);
    EXPECT_EQ(t.caught, 101);
    EXPECT_NEAR(t.first_handover, 0.0f, 1e-6f);
    EXPECT_NEAR(t.second_handover, 0.0f, 1e-6f);
    // Set 2: the staff leaves the hand by half a unit.
    place(joints[kIkStaff], 0, 1.5f, 0);
    joint_ik_frame(2, 0, joints, t);
    EXPECT_NEAR(t.staff_from_grip, 0.5f, 1e-6f);
}

TEST(JointIkTally, WithoutSetZeroTheGripIsNeverKnown) {
    std::vector<JointDrawEntry> joints = posed(kIkSageJoints);
    place(joints[kIkStaff], 3, 0, 0);
    JointIkTally t;
    for (int frame = 0; frame < 5; ++frame) joint_ik_frame(1, frame, joints, t);
    EXPECT_FALSE(t.grip_known);
    EXPECT_EQ(t.riding, 0);
    EXPECT_EQ(t.caught, -1);
}

}  // namespace
