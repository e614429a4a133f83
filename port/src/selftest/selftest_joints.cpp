// The joint tree of one monster model, the Umber Sage: its joints in draw order
// with world matrices computed here, every frame of every animation set played,
// the IK targets on their goal joints and the staff in its hand, or riding its
// locator and caught again. On request, joint dumps of any monster models. The
// model is the retail monster archive's, which a test disc does not carry.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "game/sbl/jobj.h"
#include "game/sbl/mtx.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/selftest/joint_draw_order.h"
#include "port/src/selftest/joint_dump.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_model_load.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

constexpr int32_t kSlot = 0x13;
constexpr int32_t kUmberSage = 24;
constexpr int32_t kMonsterNumbers = 256;
constexpr int32_t kLastCardNumber = 0xFFFF;
constexpr size_t kSageJoints = 145;
constexpr int32_t kHand = 87, kStaff = 88, kLocator = 144;
constexpr int32_t kGripSet = 0, kRidingSet = 1;
constexpr uint32_t kConstrainedJoints = 6;
constexpr uint32_t kFramesAtLeast = 700;
constexpr float kLandsWithin = 0.01f;
constexpr float kRidesWithin = 1e-4f;
constexpr float kAwayFromHand = 0.001f;
constexpr int32_t kRidingFramesAtLeast = 90;
constexpr int32_t kCaughtAfter = 100, kCaughtBy = 114;
constexpr const char* kDefaultDumpFolder = ".";

// The model number of each monster id: its smallest card number, -1 when none.
int32_t model_number(int32_t monster) {
    static std::vector<int32_t> table;
    if (table.empty()) {
        table.assign(kMonsterNumbers, -1);
        for (int32_t n = 0; n <= kLastCardNumber; ++n) {
            const int32_t m = monster_from_card_number(n);
            if (m >= 0 && m < kMonsterNumbers && table[static_cast<size_t>(m)] < 0) table[static_cast<size_t>(m)] = n;
        }
    }
    return monster >= 0 && monster < kMonsterNumbers ? table[static_cast<size_t>(monster)] : -1;
}

ModelSlot* load_monster(int32_t monster) {
    const int32_t model = model_number(monster);
    if (model < 0 || !selftest_model_load(kSlot, model)) return nullptr;
    ModelSlot* s = model_slot(kSlot);
    return s != nullptr && s->ready >= 0 && s->root != nullptr ? s : nullptr;
}

void dumps() {
    const std::vector<int32_t> numbers = joint_dump_numbers(std::getenv(kDumpJointsVariable));
    const char* folder = std::getenv(kDumpJointsDirVariable);
    if (folder == nullptr) folder = kDefaultDumpFolder;
    for (int32_t monster : numbers) {
        ModelSlot* s = load_monster(monster);
        if (s == nullptr) {
            std::printf("[joints] member %d: not loaded\n", monster);
            continue;
        }
        joint_dump_write(s, folder, monster);
    }
}

float distance(const Vec& a, const Vec& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

struct IkTally {
    uint32_t frames = 0;
    uint32_t constrained = 0;
    float largest_gap = 0.0f;
    int32_t gap_set = -1, gap_frame = -1, gap_joint = -1;
    bool grip_known = false;
    Vec grip{};
    float staff_from_grip = 0.0f;
    int32_t riding = 0, last_riding = -1, caught = -1;
    float first_handover = std::numeric_limits<float>::infinity();
    float second_handover = std::numeric_limits<float>::infinity();
};

void ik_frame(int32_t set, int32_t frame, const std::vector<JointDrawEntry>& joints, void* context) {
    IkTally& t = *static_cast<IkTally*>(context);
    ++t.frames;
    uint32_t constrained = 0;
    for (size_t i = 0; i < joints.size(); ++i) {
        const int32_t goal = joint_draw_index(joints, joint_ik_goal(joints[i].joint));
        if (goal < 0) continue;
        ++constrained;
        const float gap =
            distance(joint_draw_position(joints[i]), joint_draw_position(joints[static_cast<size_t>(goal)]));
        if (gap > t.largest_gap) {
            t.largest_gap = gap;
            t.gap_set = set, t.gap_frame = frame, t.gap_joint = static_cast<int32_t>(i);
        }
    }
    t.constrained = constrained;
    if (joints.size() != kSageJoints) return;
    const Vec staff = joint_draw_position(joints[kStaff]);
    const Vec locator = joint_draw_position(joints[kLocator]);
    const auto& hand = joints[kHand].world;
    if (set == kGripSet && frame == 0) {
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
    if (t.caught >= 0) return;
    const bool rides = distance(staff, locator) <= kRidesWithin && distance(staff, grip) > kAwayFromHand;
    if (rides) {
        ++t.riding;
        t.last_riding = frame;
    } else if (frame > 0 && frame == t.last_riding + 1) {
        t.caught = frame;
        t.second_handover = distance(locator, grip);
    }
}

}  // namespace

int selftest_joints() {
    const char* asked = std::getenv(kDumpJointsVariable);
    if (asked != nullptr && *asked != '\0') dumps();

    const int32_t model = model_number(kUmberSage);
    if (model < 0 || !selftest_model_on_disc(model)) {
        char reason[256];
        std::snprintf(reason, sizeof reason,
                      "the joint tree and IK checks need the retail disc's Umber Sage (%s does not hold monster %d)",
                      kSelftestMonsterArchive, kUmberSage);
        selftest_not_run(reason);
        return 0;
    }
    SelftestReporter report;
    ModelSlot* s = load_monster(kUmberSage);
    if (!report.check(s != nullptr, "Umber Sage (MONSTER.MRG member 24) loads through model_load"))
        return report.failures();
    std::vector<JointDrawEntry> joints;
    joint_draw_order(s->root, joints);
    report.check(joints.size() == kSageJoints, "Umber Sage: 145 joints in draw order");

    IkTally t;
    joint_play_all_sets(s, ik_frame, &t);
    report.checkf(t.constrained == kConstrainedJoints && t.frames > kFramesAtLeast && t.largest_gap < kLandsWithin,
                  "Umber Sage, %d frames of all sets: the %d constrained IK targets land on their goal joints "
                  "(largest gap %.5f, set %d frame %d joint %d)",
                  static_cast<int>(t.frames), static_cast<int>(t.constrained), t.largest_gap, t.gap_set, t.gap_frame,
                  t.gap_joint);
    report.checkf(t.grip_known && t.staff_from_grip < kLandsWithin,
                  "Umber Sage sets 0, 2-4: the staff (joint 88) stays in the hand (largest distance from the grip "
                  "%.5f)",
                  t.staff_from_grip);
    report.checkf(t.riding > kRidingFramesAtLeast && t.caught > kCaughtAfter && t.caught <= kCaughtBy &&
                      t.first_handover < kLandsWithin && t.second_handover < kLandsWithin,
                  "Umber Sage set 1: the staff rides the locator for %d frames (caught at frame %d) and meets the hand "
                  "at both hand-overs (%.4f, %.4f)",
                  t.riding, t.caught, t.first_handover, t.second_handover);
    return report.failures();
}
