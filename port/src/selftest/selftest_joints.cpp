// The joint tree of one monster model, the Umber Sage: its joints in draw order
// with world matrices computed here, every frame of every animation set played,
// the IK targets on their goal joints and the staff in its hand, or riding its
// locator and caught again. On request, joint dumps of any monster models. The
// model loads on any disc with a monster archive; what its joints must show is
// the retail Umber Sage's, so those checks run on the retail disc only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "port/core/src/game/model/model_slots.h"
#include "platform/base/env_switches.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/selftest/joint_draw_order.h"
#include "port/src/selftest/joint_dump.h"
#include "port/src/selftest/joint_ik_tally.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_model_load.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

// Loads the Umber Sage into one fixed model slot, lists its joints in draw order, then plays all
// its animation sets and gathers gaps and distances frame by frame in a single tally, from which
// the last three checks are judged. If the environment asks for it, dumps of chosen monsters are
// written first, through the same loader and the same slot. A disc without the monster archive
// counts as not run, with no failures.
constexpr int32_t kSlot = 0x13;
constexpr int32_t kUmberSage = 24;
constexpr int32_t kMonsterNumbers = 256;
constexpr int32_t kLastCardNumber = 0xFFFF;
constexpr uint32_t kConstrainedJoints = 6;
constexpr uint32_t kFramesAtLeast = 700;
constexpr float kLandsWithin = 0.01f;
constexpr int32_t kRidingFramesAtLeast = 90;
// A catch is right from frame 101 to frame 114, since the lower bound is tested with > and the
// upper one with <=.
constexpr int32_t kCaughtAfter = 100, kCaughtBy = 114;
constexpr const char* kDefaultDumpFolder = ".";

// The model number of each monster id: its smallest card number, -1 when none.
int32_t model_number(int32_t monster) {
    // Filled on the first call and kept, because the fill goes through all 65536 card numbers.
    static std::vector<int32_t> table;
    if (table.empty()) {
        table.assign(kMonsterNumbers, -1);
        for (int32_t n = 0; n <= kLastCardNumber; ++n) {
            const int32_t m = monster_from_card_number(n);
            // Numbers are tried in rising order and only an entry still at -1 is written, so the
            // smallest one wins; the range test on m keeps the index inside the table.
            if (m >= 0 && m < kMonsterNumbers && table[static_cast<size_t>(m)] < 0) table[static_cast<size_t>(m)] = n;
        }
    }
    return monster >= 0 && monster < kMonsterNumbers ? table[static_cast<size_t>(monster)] : -1;
}

// Null covers every way to fail: no card number for the monster, a failed load, a slot that is not
// ready or has no root. Callers can use the root of any other result.
ModelSlot* load_monster(int32_t monster) {
    const int32_t model = model_number(monster);
    if (model < 0 || !selftest_model_load(kSlot, model)) return nullptr;
    ModelSlot* s = model_slot(kSlot);
    return s != nullptr && s->ready >= 0 && s->root != nullptr ? s : nullptr;
}

void dumps() {
    const std::vector<int32_t> numbers = joint_dump_numbers();
    const char* folder = platform::env_switch_nonempty(platform::EnvSwitch::DumpJointsDir);
    if (folder == nullptr) folder = kDefaultDumpFolder;
    for (int32_t monster : numbers) {
        // Each load goes into the same slot, so the dump has to be written before the next monster
        // is loaded.
        ModelSlot* s = load_monster(monster);
        if (s == nullptr) {
            std::printf("[joints] member %d: not loaded\n", monster);
            continue;
        }
        joint_dump_write(s, folder, monster);
    }
}

}  // namespace

int selftest_joints() {
    const char* asked = platform::env_switch(platform::EnvSwitch::DumpJoints);
    // Comes before the archive test, so a dump that was asked for is tried on any disc.
    if (asked != nullptr && *asked != '\0') dumps();

    if (!selftest_monster_archive_on_disc()) {
        char reason[256];
        std::snprintf(reason, sizeof reason, "the joint tree and IK checks need the monster models (%s is not on this disc)",
                      kSelftestMonsterArchive);
        selftest_not_run(reason);
        return 0;
    }
    SelftestReporter report;
    ModelSlot* s = load_monster(kUmberSage);
    // The rest of the group reads s->root and plays s, so a failed load ends it here.
    if (!report.check(s != nullptr, "Umber Sage (MONSTER.MRG member 24) loads through model_load"))
        return report.failures();
    std::vector<JointDrawEntry> joints;
    joint_draw_order(s->root, joints);
    selftest_retail_check(report, joints.size() == kIkSageJoints, "Umber Sage: 145 joints in draw order");

    JointIkTally t;
    // The lambda captures nothing; the tally travels through the void pointer and is cast back to
    // its own type for each frame.
    joint_play_all_sets(
        s,
        [](int32_t set, int32_t frame, const std::vector<JointDrawEntry>& posed, void* tally) {
            joint_ik_frame(set, frame, posed, *static_cast<JointIkTally*>(tally));
        },
        &t);
    char text[256];
    std::snprintf(text, sizeof text,
                  "Umber Sage, %d frames of all sets: the %d constrained IK targets land on their goal joints "
                  "(largest gap %.5f, set %d frame %d joint %d)",
                  static_cast<int>(t.frames), static_cast<int>(t.constrained), t.largest_gap, t.gap_set, t.gap_frame,
                  t.gap_joint);
    // A small gap proves nothing if nothing was measured, so the joint count and the number of
    // frames are tested with it.
    selftest_retail_check(report,
                          t.constrained == kConstrainedJoints && t.frames > kFramesAtLeast && t.largest_gap < kLandsWithin,
                          "Umber Sage, more than 700 frames of all sets: the 6 constrained IK targets land on their "
                          "goal joints",
                          text);
    std::snprintf(text, sizeof text,
                  "Umber Sage sets 0, 2-4: the staff (joint 88) stays in the hand (largest distance from the grip "
                  "%.5f)",
                  t.staff_from_grip);
    selftest_retail_check(report, t.grip_known && t.staff_from_grip < kLandsWithin,
                          "Umber Sage sets 0, 2-4: the staff (joint 88) stays in the hand", text);
    std::snprintf(text, sizeof text,
                  "Umber Sage set 1: the staff rides the locator for %d frames (caught at frame %d) and meets the hand "
                  "at both hand-overs (%.4f, %.4f)",
                  t.riding, t.caught, t.first_handover, t.second_handover);
    selftest_retail_check(report,
                          t.riding > kRidingFramesAtLeast && t.caught > kCaughtAfter && t.caught <= kCaughtBy &&
                              t.first_handover < kLandsWithin && t.second_handover < kLandsWithin,
                          "Umber Sage set 1: the staff rides the locator for more than 90 frames, is caught after "
                          "frame 100 and by frame 114 and meets the hand at both hand-overs",
                          text);
    return report.failures();
}
