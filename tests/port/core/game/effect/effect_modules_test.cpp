// The effect-module runner: entries, slots, the stub and test modules, the
// choice of a module and the traces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/sbl_heap.h"

namespace {

// Exercises the effect runner through its public calls, which act on two levels. A load puts a
// (kind, number) pair into an entry and settles which module it runs; a start then runs that entry
// in one of four slots, ticks advance the running slots and keep their answers, and an end or
// unload frees them. The runner's state is global, so the fixture resets it around each test and
// the tests read it back by entry or slot index. The switches for the stub and the test module
// have to be set before the load they are meant to affect.
int g_ended = 0;
uint64_t g_ended_with = 0;
// Keeps a count but only the latest argument, so a test that ends two slots can check that both
// reported, not what the first one passed.
void note_end(uint64_t argument) {
    ++g_ended;
    g_ended_with = argument;
}

// Gives each test the same starting point: no environment overrides, no forced stub, silent traces
// and a freshly initialised runner. The display frame and the selected camera are not reset here,
// so a test that changes them affects later ones.
class EffectRunner : public testing::Test {
protected:
    // The variables are cleared before the choice is reset, the same order the tests use after
    // setenv. The counters are zeroed last, so an end callback fired earlier cannot be counted for
    // the new test.
    void SetUp() override {
        unsetenv("PORT_EFFECT_STUB");
        unsetenv("PORT_FX_FORCE_B");
        effect_module_choice_reset_for_tests();
        effect_module_set_force_stub(0);
        trace_set_level(kTraceEffects, 0);
        effect_module_init();
        g_ended = 0;
        g_ended_with = 0;
    }
    // Runs even after a failed ASSERT, so variables and switches set halfway through a test do not
    // leak into the next. The trace level drops first, which keeps the wildcard unload from
    // printing.
    void TearDown() override {
        trace_set_level(kTraceEffects, 0);
        effect_module_unload(kEffectAny, kEffectAny);
        effect_module_set_force_stub(0);
        effect_module_set_test_modules_for_tests(0);
        unsetenv("PORT_EFFECT_STUB");
        unsetenv("PORT_FX_FORCE_B");
        effect_module_choice_reset_for_tests();
    }

    // Subtracting entry 0 turns the entry pointer into the index that effect_module_entry_module
    // expects, which relies on the entries lying in one array. A pair that is not loaded gives
    // nullptr.
    static const EffectModuleDef* module_of(int32_t kind, int32_t number) {
        const EffectEntry* e = effect_module_get_entry(kind, number);
        return e != nullptr ? effect_module_entry_module(static_cast<int32_t>(e - effect_module_entry(0))) : nullptr;
    }
};

TEST_F(EffectRunner, TheTableHoldsEveryModuleInKindAndNumberOrder) {
    const EffectModuleDef* t = effect_module_table();
    EXPECT_STREQ(t[0].name, "b000");
    EXPECT_STREQ(t[182].name, "b182");
    EXPECT_STREQ(t[183].name, "z008");
    EXPECT_STREQ(t[232].name, "z310");
    // The comparison is strict, so it rules out duplicates as well as disorder: kind decides
    // first, number only within a kind.
    for (uint32_t i = 1; i < kEffectModuleRows; ++i)
        EXPECT_TRUE(t[i - 1].kind < t[i].kind || (t[i - 1].kind == t[i].kind && t[i - 1].number < t[i].number)) << i;
    EXPECT_EQ(effect_module_find(1, 310), &t[232]);
    EXPECT_EQ(effect_module_find(1, 11), nullptr);
    // The search goes by kind and number, not by row: row 183 exists but holds z008, so basic
    // number 183 finds nothing.
    EXPECT_EQ(effect_module_find(0, 183), nullptr);
    EXPECT_STREQ(effect_stub_module()->name, "stub");
    // Finishing on the first call is what makes a start of the stub end before it returns.
    EXPECT_EQ(effect_stub_main(nullptr, 0), kEffectAnswerFinished);
}

TEST_F(EffectRunner, NamesStandFourToAMessage) {
    const char* a = effect_module_name(0, 5);
    const char* b = effect_module_name(1, 310);
    const char* c = effect_module_name(2, 5);
    const char* d = effect_module_name(5, 7);
    // The four names are compared only after all four calls, so a call that overwrote an earlier
    // name would show up here.
    EXPECT_STREQ(a, "b005");
    EXPECT_STREQ(b, "z310");
    EXPECT_STREQ(c, "e005");
    EXPECT_STREQ(d, "?007");
}

// A row running the runner's test module (as every row does under the tests' switch): it lasts
// kEffectTestFrames ticks, lands its hit on one of them, and the battle reads
// each tick's answer as the slot's result.
TEST_F(EffectRunner, ARowPlaysTheTestModuleFromStartToEnd) {
    // Must come before the load, since the module is picked there.
    effect_module_set_test_modules_for_tests(1);
    const uint32_t kUnbuilt = 30;
    ASSERT_EQ(effect_module_load(0, kUnbuilt, 2, 0), 1);
    EXPECT_EQ(effect_module_start_cb(0, kUnbuilt, 0, 0x100, 0x1, note_end, 77), 3) << "the first start takes slot 3";
    EXPECT_EQ(effect_module_get_target_mask(), 0x100u);
    EXPECT_EQ(effect_module_get_owner_mask(), 0x1u);
    EXPECT_EQ(effect_module_get_result(3), 0);
    EXPECT_EQ(effect_module_start(0, kUnbuilt, 0, 0x200, 0x2), 2) << "a second concurrent start takes slot 2";
    // Slot 2 was started without a callback, so ending it leaves g_ended at 0 and the final count
    // of 1 belongs to slot 3 alone.
    effect_module_end(2);
    std::string answers;
    for (int32_t tick = 1; tick <= kEffectTestFrames; ++tick) {
        effect_module_tick(kEffectAny, kEffectAny);
        // The last tick ends the slot, after which calls and result read -1, so only the earlier
        // ticks are recorded. Character i holds the answer of tick i + 1, hence the - 1 when the
        // hit frame is looked up.
        if (tick < kEffectTestFrames) {
            EXPECT_EQ(effect_module_get_calls(3), tick);
            answers += static_cast<char>('0' + effect_module_get_result(3));
        }
    }
    EXPECT_EQ(answers.find('1'), static_cast<size_t>(kEffectTestHitFrame - 1));
    EXPECT_EQ(answers.find_last_of('1'), answers.find('1')) << "one hit frame";
    EXPECT_EQ(effect_module_slot_status(3), 0);
    EXPECT_EQ(effect_module_get_calls(3), -1);
    EXPECT_EQ(effect_module_get_result(3), -1);
    EXPECT_EQ(g_ended, 1);
    EXPECT_EQ(g_ended_with, 77u);
    EXPECT_NE(effect_module_find_entry(0, kUnbuilt, kEffectEntryIdle), nullptr) << "its last slot ended: the entry is idle";
}

TEST_F(EffectRunner, AStubStartEndsInsideTheCall) {
    effect_module_set_force_stub(1);
    ASSERT_EQ(effect_module_load(0, 5, 1, 0), 1);
    EXPECT_EQ(effect_module_find_entry(0, 5, kEffectEntryLoading), nullptr);
    EXPECT_NE(effect_module_find_entry(0, 5, kEffectEntryLinked), nullptr) << "linked at once";
    EXPECT_EQ(module_of(0, 5), effect_stub_module());
    // The -1 here means the effect has already finished, and the callback has run by then. A pair
    // that was never loaded also answers -1, so the return value alone does not tell the two
    // apart.
    EXPECT_EQ(effect_module_start_cb(0, 5, 0, 1, 2, note_end, 1), -1);
    EXPECT_EQ(g_ended, 1);
    EXPECT_EQ(effect_module_status(kEffectAny, kEffectAny), 0);
    EXPECT_NE(effect_module_find_entry(0, 5, kEffectEntryIdle), nullptr);
    EXPECT_EQ(effect_module_start(1, 9, 0, 0, 0), -1) << "never loaded";
    // Kind 3 and number 0xFFFF are refused at the load, and a start of the refused kind answers -1
    // as for an unloaded pair.
    EXPECT_EQ(effect_module_load(3, 0, 1, 0), 0);
    EXPECT_EQ(effect_module_load(0, 0xFFFF, 1, 0), 0);
    EXPECT_EQ(effect_module_start(3, 0, 0, 0, 0), -1);
}

TEST_F(EffectRunner, ThePrioritiesOfLoads) {
    struct Case {
        int32_t number;
        int32_t first, again;
        int32_t stored;
    };
    // Stored priorities stay within 0 to 255, but a repeated load does not clamp upwards. In the
    // last row -5 is stored as 0, and the later 1000 leaves it at 0 instead of raising it to 255.
    const Case cases[] = {
        {1, 4, -1, 4},   // -1 keeps the entry's own
        {2, 4, 7, 7},    // a new one replaces it
        {3, 300, 256, 255},
        {4, -5, 1000, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(effect_module_load(0, c.number, c.first, 0), 1);
        ASSERT_EQ(effect_module_load(0, c.number, c.again, 0), 1);
        EXPECT_EQ(effect_module_get_entry(0, c.number)->priority, c.stored) << c.number;
    }
    // A forced load replaces the entry; "keep" still keeps its priority.
    ASSERT_EQ(effect_module_start(0, 1, 0, 0, 0), 3);
    // Here the last argument forces the reload while b001 is running in slot 3, so the slot has to
    // end before its entry is replaced. Priority 4 is carried over from the old entry.
    ASSERT_EQ(effect_module_load(0, 1, -1, 1), 1);
    EXPECT_EQ(effect_module_slot_status(3), 0) << "the forced load ended the module's slot";
    EXPECT_EQ(effect_module_get_entry(0, 1)->priority, 4);
}

TEST_F(EffectRunner, AFullTableEvictsTheLowestIdleEntry) {
    // Number n lands in entry n with priority 10 + n, which lets the checks below name the evicted
    // entry by its index.
    for (int32_t n = 0; n < kEffectEntries; ++n) ASSERT_EQ(effect_module_load(0, n, 10 + n, 0), 1);
    EXPECT_EQ(effect_module_load(1, 8, 1, 0), 0) << "16 linked entries: nothing to evict";
    EXPECT_EQ(effect_module_mark_idle(0, 7), 1);
    EXPECT_EQ(effect_module_mark_idle(0, 3), 1);
    // The newcomer has priority 1, below the 13 it displaces: only the idle entries are compared
    // with each other, not with the incoming load. It takes over the freed index 3.
    ASSERT_EQ(effect_module_load(1, 8, 1, 0), 1);
    EXPECT_EQ(effect_module_get_entry(0, 3), nullptr) << "priority 13 goes before 17";
    EXPECT_EQ(effect_module_entry(3)->kind, 1);
    EXPECT_EQ(effect_module_entry(3)->number, 8);
    EXPECT_NE(effect_module_find_entry(0, 7, kEffectEntryIdle), nullptr);
    // Entry 7 is the only idle one left, so the wildcard has just that one to link again.
    EXPECT_EQ(effect_module_mark_linked(kEffectAny, kEffectAny), 1);
    EXPECT_EQ(effect_module_find_entry(kEffectAny, kEffectAny, kEffectEntryIdle), nullptr);
}

TEST_F(EffectRunner, DelaysAndPauses) {
    // The runner's test module, whose work is its one frame counter.
    effect_module_set_test_modules_for_tests(1);
    const int32_t number = 30;
    ASSERT_EQ(effect_module_load(0, number, 2, 0), 1);
    const int32_t slot = effect_module_start(0, number, 0, 0x100, 1);
    ASSERT_EQ(slot, 3);
    // A delay of 3 uses up three ticks without calling the module; the fourth tick makes the first
    // call.
    ASSERT_EQ(effect_module_set_delay(slot, 3), 1);
    for (int i = 0; i < 3; ++i) effect_module_tick(kEffectAny, kEffectAny);
    EXPECT_EQ(effect_module_get_calls(slot), 0) << "three ticks passed the slot over";
    effect_module_tick(kEffectAny, kEffectAny);
    EXPECT_EQ(effect_module_get_calls(slot), 1);

    EXPECT_EQ(effect_module_request_pause(slot, 1), 1);
    // The request only adds a flag. The slot keeps running until its module answers that it has
    // finished.
    EXPECT_EQ(effect_module_slot_status(slot), kEffectStatusRunning | kEffectStatusPauseRequest);
    // The test module finishes on its last frame: asked with the pause request
    // set, that answer pauses the slot instead of ending it.
    while (effect_module_slot_status(slot) & kEffectStatusRunning) effect_module_tick(kEffectAny, kEffectAny);
    EXPECT_EQ(effect_module_get_calls(slot), kEffectTestFrames);
    EXPECT_EQ(effect_module_slot_status(slot), kEffectStatusPaused | kEffectStatusPauseRequest);
    effect_module_tick(kEffectAny, kEffectAny);
    EXPECT_EQ(effect_module_get_calls(slot), kEffectTestFrames) << "a paused slot is passed over";
    EXPECT_EQ(effect_module_request_pause(slot, 1), 0) << "only a running slot takes the request";
    // Withdrawing the request also wakes a slot that is already paused: both pause flags go and it
    // is running again.
    EXPECT_EQ(effect_module_request_pause(slot, 0), 1);
    EXPECT_EQ(effect_module_slot_status(slot), kEffectStatusRunning);
    effect_module_tick(kEffectAny, kEffectAny);  // frame -1 after the last: finished
    EXPECT_EQ(effect_module_slot_status(slot), 0);
    EXPECT_EQ(effect_module_request_pause(slot, 0), 0);
    EXPECT_EQ(effect_module_set_delay(slot, 1), 0);
    // Slots are numbered 0 to 3, so 4 is out of range and is answered with 0 like a free slot.
    EXPECT_EQ(effect_module_slot_status(4), 0);
    EXPECT_EQ(effect_module_end(4), 0);
    EXPECT_EQ(effect_module_status(kEffectAny, kEffectAny), 0) << "stale kinds and numbers do not count";
}

// The runner's test module stands in for a row where a test needs an effect
// that keeps running without textures.
constexpr int32_t kTestModuleSpecial = 299;

TEST_F(EffectRunner, UnloadingEndsTheModulesSlotsFirst) {
    effect_module_set_test_modules_for_tests(1);
    int32_t prologs = 0, epilogs = 0, prologs_now = 0, epilogs_now = 0;
    // The module's counters are not reset between tests, so the checks compare differences from
    // these first readings.
    effect_test_module_calls(&prologs, &epilogs);
    ASSERT_EQ(effect_module_load(1, kTestModuleSpecial, 1, 0), 1);
    ASSERT_EQ(effect_module_start_cb(1, kTestModuleSpecial, 2, 0x100, 1, note_end, 5), 3);
    ASSERT_EQ(effect_module_start_cb(1, kTestModuleSpecial, 2, 0x100, 1, note_end, 6), 2);
    effect_test_module_calls(&prologs_now, nullptr);
    EXPECT_EQ(prologs_now - prologs, 1) << "the prolog runs only while no slot runs the module";
    ASSERT_EQ(effect_module_start(0, 1, 0, 0, 0), -1) << "(0, 1) is not loaded";
    // Two slots are running, yet the answer is the plain running flag: it is a combined status,
    // not a count.
    EXPECT_EQ(effect_module_status(1, kTestModuleSpecial), kEffectStatusRunning);
    EXPECT_EQ(effect_module_mark_idle(kEffectAny, kEffectAny), 0) << "a running module stays linked";
    EXPECT_EQ(effect_module_unload(1, kTestModuleSpecial), 1);
    // Unloading reports each slot's end through its own callback, so both starts are accounted
    // for.
    EXPECT_EQ(g_ended, 2);
    effect_test_module_calls(nullptr, &epilogs_now);
    EXPECT_EQ(epilogs_now - epilogs, 1) << "the epilog runs once, when the last slot ends";
    EXPECT_EQ(effect_module_status(kEffectAny, kEffectAny), 0);
    EXPECT_EQ(effect_module_get_entry(1, kTestModuleSpecial), nullptr);
    EXPECT_EQ(effect_module_unload(1, kTestModuleSpecial), 0);
}

TEST_F(EffectRunner, AllFourSlotsBusyRefuseAStart) {
    ASSERT_EQ(effect_module_load(0, 30, 2, 0), 1);
    for (int32_t slot = 3; slot >= 0; --slot) ASSERT_EQ(effect_module_start(0, 30, 0, 0, 0), slot);
    // Raised only once the slots are full, so that the captured text holds nothing but the
    // refusal.
    trace_set_level(kTraceEffects, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(effect_module_start(0, 30, 0, 0, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[effects] f0 start b030 refused: all 4 slots busy\n");
    // Four slots end but the answer is 1, so it says that something matched, not how many.
    EXPECT_EQ(effect_module_end_matching(0, 30), 1);
    EXPECT_EQ(effect_module_status(kEffectAny, kEffectAny), 0);
}

// A module started with the HUD camera selected would leave that camera's pose
// on the 3D camera: said once a run, not on frame 0 and not for the stub.
TEST_F(EffectRunner, AStartWithAnotherCameraSlotSelectedWarnsOnce) {
    effect_module_set_test_modules_for_tests(1);
    ASSERT_EQ(effect_module_load(0, 30, 2, 0), 1);
    // Set between the two loads, so 30 keeps the test module it was given and only 31 gets the
    // stub.
    effect_module_set_force_stub(1);
    ASSERT_EQ(effect_module_load(0, 31, 2, 0), 1);
    // Selecting a camera makes it current: the slots must live in this run's library memory.
    sbl_test_reset_memory();
    effect_camera_init();
    effect_camera_select(1);
    struct Case {
        int32_t frame;
        int32_t number;
        const char* said;
    };
    // The order of the rows matters, because the warning is given once. The first two rows must
    // stay silent without using it up, or the third would have nothing to say.
    const Case cases[] = {
        {0, 30, ""},
        {12, 31, ""},  // the stub
        {12, 30, "[effects] warning: b030 started with camera slot 1 selected, not the 3D camera (slot 0)\n"},
        {13, 30, ""},  // once
    };
    for (const Case& c : cases) {
        display_state().frame = c.frame;
        testing::internal::CaptureStderr();
        effect_module_start(0, c.number, 0, 0x100, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.frame << " b0" << c.number;
        effect_module_end_matching(kEffectAny, kEffectAny);
    }
    // The fixture does not restore the frame, and the trace tests expect their lines to start with
    // f0.
    display_state().frame = 0;
}

// The runner's test module under z299's name: its one tick answers 0.
TEST_F(EffectRunner, TracesOfALoadStartTickAndEnd) {
    effect_module_set_test_modules_for_tests(1);
    const int32_t number = kTestModuleSpecial;
    const std::string z = effect_module_name(kEffectKindSpecial, number);
    trace_set_level(kTraceEffects, 2);
    testing::internal::CaptureStdout();
    ASSERT_EQ(effect_module_load(kEffectKindSpecial, number, 2, 0), 1);
    ASSERT_EQ(effect_module_start(kEffectKindSpecial, number, 0, 0x100, 0x1), 3);
    effect_module_tick(kEffectAny, kEffectAny);
    effect_module_end(3);
    effect_module_set_force_stub(1);
    ASSERT_EQ(effect_module_load(kEffectKindSpecial, number, 2, 1), 1);
    const std::string said = testing::internal::GetCapturedStdout();
    // Read back instead of assumed to be 0, since the camera test leaves slot 1 selected when it
    // runs earlier in the same process.
    const std::string camera = std::to_string(effect_camera_selected());
    EXPECT_EQ(said,
              "[effects] f0 load " + z + " into entry 0, priority 2: C\n"
              "[effects] f0 start slot 3 " + z + " (" + z + ") arg 0 b 0x100 c 0x1 -> 0 (camera slot " +
                  camera + ", stack 0, model camera -1)\n"
              "[effects] f0 tick slot 3 " + z + " cmd -1 -> 0 (call 1)\n"
              "[effects] f0 end slot 3 " + z + " after 1 calls (result 0)\n"
              "[effects] f0 unload " + z + " from entry 0\n"
              "[effects] f0 load " + z + " into entry 0, priority 2 (forced): stub\n");
}

TEST_F(EffectRunner, TheStubListFromTheEnvironment) {
    // Spaces, commas and semicolons all separate names, and empty pieces between them are skipped.
    // A name has to match as a whole, so b002x does not stub b002.
    setenv("PORT_EFFECT_STUB", "b001, z310;;abcdefgh,,b002x", 1);
    effect_module_choice_reset_for_tests();
    EXPECT_EQ(effect_module_choose(0, 1), effect_stub_module());
    EXPECT_EQ(effect_module_choose(1, 310), effect_stub_module());
    EXPECT_EQ(effect_module_choose(0, 2), effect_module_find(0, 2)) << "b002x is another name";
    // z011 is not in the list; it gets the stub because the table has no row for it.
    EXPECT_EQ(effect_module_choose(1, 11), effect_stub_module()) << "no such row";
    EXPECT_NE(effect_presentation().stub_names_hash, 0u);
}

TEST_F(EffectRunner, AForcedBasicAttackTakesThePlaceOfEveryOther) {
    setenv("PORT_FX_FORCE_B", "3", 1);
    effect_module_choice_reset_for_tests();
    ASSERT_EQ(effect_module_load(0, 17, 2, 0), 1);
    EXPECT_EQ(effect_module_entry(0)->number, 17) << "the entry keeps the requested number";
    EXPECT_EQ(module_of(0, 17), effect_module_find(0, 3));
    // The override reaches basic effects only: a special one keeps its own module.
    ASSERT_EQ(effect_module_load(1, 9, 1, 0), 1);
    EXPECT_EQ(module_of(1, 9), effect_module_find(1, 9));
    EXPECT_EQ(effect_presentation().force_basic, 3);

    // The basic rows end at 182, so forcing 500 finds no module and falls back to the stub.
    setenv("PORT_FX_FORCE_B", "500", 1);
    effect_module_choice_reset_for_tests();
    EXPECT_EQ(effect_module_choose(0, 17), effect_stub_module());
}

TEST_F(EffectRunner, TheSettingSwitchesEveryEffectToTheStub) {
    test_support::FakePortServices port;
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static int32_t mode;
    mode = 1;
    port.services.effects_mode = [] { return mode; };
    EXPECT_EQ(effect_module_choose(0, 5), effect_stub_module());
    EXPECT_EQ(effect_presentation().mode, 1);
    // The setting is asked for on each choice, so the change takes effect without a reset, unlike
    // the environment variables.
    mode = 0;
    EXPECT_EQ(effect_module_choose(0, 5), effect_module_find(0, 5));
    const EffectPresentation p = effect_presentation();
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.force_stub, 0);
    EXPECT_EQ(p.force_basic, -1);
    EXPECT_EQ(p.stub_names_hash, 0u);
}

}  // namespace
