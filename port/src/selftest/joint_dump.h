#pragma once
// Frame-by-frame play of a model slot's animation sets for the joint checks, and
// the joint dumps built on it: "joints_monster_%03d.bin", the world matrix of
// every joint in draw order for the pose before any animation and for every
// frame of every set, and "joints_monster_%03d.txt", one line per joint with its
// parent, flags, IK goal, references and description. Main thread only.
#include <cstdint>
#include <vector>

#include "port/src/selftest/joint_draw_order.h"

struct ModelSlot;

// The dump file's header: "QZJ1", joints in draw order, records, 0; then per
// record i32 set, i32 frame and a 3 x 4 float matrix per joint, all little-endian.
struct JointDumpHeader {
    char magic[4];
    uint32_t joints;
    uint32_t records;
    uint32_t reserved;
};
static_assert(sizeof(JointDumpHeader) == 16);
inline constexpr uint32_t kJointDumpMatrixBytes = 48;
inline constexpr int32_t kJointDumpPoseSet = -1;

// The most monsters one run dumps.
inline constexpr int kJointDumpNumbersMax = 256;
// The monster numbers PORT_DUMP_JOINTS lists (none when it is unset or left out).
std::vector<int32_t> joint_dump_numbers();

// Calls fn for every frame 0..n of every animation set 0..8 that has a length n
// and starts, with the joints in draw order posed at that frame.
using JointFrameFn = void (*)(int32_t set, int32_t frame, const std::vector<JointDrawEntry>& joints, void* context);
void joint_play_all_sets(ModelSlot* slot, JointFrameFn fn, void* context);

// The IK goal of a constrained joint (both IK type bits set): the joint of its first
// reference of type 0x90000001; null for other joints.
const SBL_JObj* joint_ik_goal(const SBL_JObj* joint);

// Writes both dump files of the loaded slot into folder under the monster's
// number; prints what it wrote, or "[joints] cannot write %s" and answers false.
bool joint_dump_write(ModelSlot* slot, const char* folder, int32_t monster);
