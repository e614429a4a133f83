// The pad layer's rumble sequencer driving a virtual gamepad's motor.
#include "port/core/src/game/host/pad_rumble.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/pad.h"
#include "port/core/src/game/host/os_layer.h"
#include "tests/support/virtual_input.h"

namespace {

using test_support::VirtualPad;

constexpr uint8_t kHardStop = 0, kStop = 1, kRumbling = 2;

// Rumble 10 frames, stop 5 frames, end.
const uint16_t kPattern[] = {rumble_word(kRumbleOn, 10), rumble_word(kRumbleOff, 5), rumble_word(kRumbleEnd, 0)};

class Rumble : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMEPAD)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        pad_ = std::make_unique<VirtualPad>();
        ASSERT_TRUE(pad_->attached()) << SDL_GetError();
        pad_->set_port(0);
        rumble_init(4, nodes_);
    }
    void TearDown() override {
        rumble_init(0, nullptr);
        pad_.reset();
    }
    // Ticks n times; the states of port 0 after each.
    std::string run(int n) {
        std::string states;
        for (int i = 0; i < n; ++i) {
            rumble_tick();
            states += static_cast<char>('0' + rumble_channel(0).last);
        }
        return states;
    }

    RumbleNode nodes_[4]{};
    std::unique_ptr<VirtualPad> pad_;
};

TEST_F(Rumble, AnEmptyPoolQueuesNothingAndSendsNothing) {
    rumble_init(0, nullptr);
    EXPECT_FALSE(rumble_add(0, 1, kRumbleForever, 0, kPattern));
    const int calls = pad_->rumble_calls;
    EXPECT_EQ(run(20), std::string(20, '0'));
    EXPECT_EQ(pad_->rumble_calls, calls);
}

TEST_F(Rumble, APatternRepeatsUnlessItPlaysOnce) {
    ASSERT_TRUE(rumble_add(0, 7, kRumbleForever, 0, kPattern));
    EXPECT_EQ(run(10), std::string(10, '2'));
    EXPECT_EQ(pad_->rumble_low, kPadDefaultRumbleStrength) << "the motor runs with the controller's strength";
    EXPECT_EQ(run(20), std::string(5, '1') + std::string(10, '2') + std::string(5, '1'));
    rumble_clear(0);

    rumble_baseline_on(0);
    ASSERT_TRUE(rumble_add(0, 7, kRumbleOnce, 0, kPattern));
    EXPECT_EQ(run(17), std::string(10, '2') + std::string(7, '1')) << "ends, and the baseline (stop) holds";
    EXPECT_EQ(rumble_channel(0).count, 0);
    EXPECT_EQ(pad_->rumble_low, 0);
    rumble_baseline_off(0);
    EXPECT_EQ(run(1), "0");
}

TEST_F(Rumble, TheHigherPriorityDecidesAndTheOtherTakesOverInTheSamePass) {
    const uint16_t brief_stop[] = {rumble_word(kRumbleOff, 3), rumble_word(kRumbleEnd, 0)};
    ASSERT_TRUE(rumble_add(0, 1, kRumbleForever, 1, kPattern));
    ASSERT_TRUE(rumble_add(0, 2, kRumbleOnce, 5, brief_stop));
    EXPECT_EQ(run(5), "11122");
    EXPECT_EQ(rumble_channel(0).count, 1);
}

TEST_F(Rumble, LimitsLoopsPausesAndRemovals) {
    // Loop twice: rumble 1, hard stop 1; then stop for good.
    const uint16_t looped[] = {rumble_word(kRumbleLoop, 2), rumble_word(kRumbleOn, 1), rumble_word(kRumbleHardOff, 1),
                               rumble_word(kRumbleLoopEnd, 0), rumble_word(kRumbleOff, 100), rumble_word(kRumbleEnd, 0)};
    ASSERT_TRUE(rumble_add(0, 3, 6, 0, looped));
    EXPECT_EQ(run(7), "2020110") << "the total of 6 frames ends it";

    ASSERT_TRUE(rumble_add(0, 4, kRumbleForever, 0, kPattern));
    EXPECT_EQ(run(2), "22");
    rumble_pause_all();
    EXPECT_EQ(run(2), "00") << "a paused node gives nothing; the baseline holds";
    rumble_resume_all();
    EXPECT_EQ(run(1), "2");
    rumble_remove_id(0, 4);
    EXPECT_EQ(run(1), "0");

    for (int i = 0; i < 4; ++i) ASSERT_TRUE(rumble_add(1, i, kRumbleForever, 0, kPattern));
    EXPECT_FALSE(rumble_add(1, 9, kRumbleForever, 0, kPattern)) << "the pool holds four";
    rumble_clear_all();
    EXPECT_TRUE(rumble_add(2, 9, kRumbleForever, 0, kPattern));

    // A pattern that never names a state ends instead of stalling the read.
    const uint16_t empty_loop[] = {rumble_word(kRumbleEnd, 0)};
    ASSERT_TRUE(rumble_add(3, 10, kRumbleForever, 0, empty_loop));
    rumble_tick();
    EXPECT_EQ(rumble_channel(3).count, 0);
}

int g_interrupts_back_on = 0;
void count_interrupts_back_on() { ++g_interrupts_back_on; }

// The game's interrupts come back on once after each operation that changes the
// lists or the baseline, so the pad read's tick never sees them half done; the
// tick itself and the start leave the interrupts alone. Called with them off,
// an operation leaves them off.
TEST_F(Rumble, EveryOperationButTheTickAndTheStartRunsWithInterruptsOff) {
    os_add_interrupt_work(count_interrupts_back_on);
    const int32_t before = os_enable_interrupts();
    struct Case {
        const char* name;
        void (*operation)();
        int back_on;
    };
    const Case cases[] = {
        {"add", [] { rumble_add(0, 1, kRumbleForever, 0, kPattern); }, 1},
        {"tick", [] { rumble_tick(); }, 0},
        {"pause", [] { rumble_set_paused(0, 1); }, 1},
        {"pause all", [] { rumble_pause_all(); }, 1},
        {"resume all", [] { rumble_resume_all(); }, 1},
        {"baseline on", [] { rumble_baseline_on(0); }, 1},
        {"baseline off", [] { rumble_baseline_off(0); }, 1},
        {"remove", [] { rumble_remove_id(0, 1); }, 1},
        {"clear", [] { rumble_clear(0); }, 1},
        {"clear all", [] { rumble_clear_all(); }, 1},
        {"start", [] { rumble_init(0, nullptr); }, 0},
    };
    for (const Case& c : cases) {
        g_interrupts_back_on = 0;
        c.operation();
        EXPECT_EQ(g_interrupts_back_on, c.back_on) << c.name;
    }
    rumble_init(4, nodes_);
    for (const Case& c : cases) {
        os_disable_interrupts();
        g_interrupts_back_on = 0;
        c.operation();
        EXPECT_EQ(os_enable_interrupts(), 0) << c.name << " turned the interrupts back on";
        EXPECT_EQ(g_interrupts_back_on, 1) << c.name;
    }
    os_restore_interrupts(before);
}

// What the lists and the baseline hold, port by port: a critical section's data as
// the pad read's tick would meet it.
std::string rumble_lists() {
    std::string text;
    for (uint32_t port = 0; port < 4; ++port) {
        const RumbleChannel& channel = rumble_channel(port);
        text += std::to_string(port) + ": " + std::to_string(channel.count) + " b" + std::to_string(channel.baseline);
        for (const RumbleNode* n = channel.head; n != nullptr; n = n->next) {
            text += " " + std::to_string(n->id) + (n->paused ? "p" : "");
        }
        text += "; ";
    }
    return text;
}

std::vector<std::string> g_seen_when_off, g_seen_when_on;
// The interrupt work stays in the OS layer once added: it notes only while the test watches.
bool g_watching = false;
void note_lists_when_off() { g_seen_when_off.push_back(rumble_lists()); }
void note_lists_when_on() {
    if (g_watching) g_seen_when_on.push_back(rumble_lists());
}

// Each change is made inside its critical section: when the interrupts go off the
// lists are still as they were, and when they come back on the change is whole.
// An operation that changed a list before taking its guard, or after giving it
// back, shows here.
TEST_F(Rumble, EachListChangeIsMadeWhileTheInterruptsAreOff) {
    os_add_interrupt_work(note_lists_when_on);
    os_set_interrupts_off_watch(note_lists_when_off);
    g_watching = true;
    struct Case {
        const char* name;
        void (*prepare)();
        void (*operation)();
    };
    const Case cases[] = {
        {"add", [] {}, [] { rumble_add(0, 1, kRumbleForever, 0, kPattern); }},
        {"pause", [] {}, [] { rumble_set_paused(0, 1); }},
        {"pause all", [] { rumble_add(1, 7, kRumbleForever, 0, kPattern); }, [] { rumble_pause_all(); }},
        {"resume all", [] {}, [] { rumble_resume_all(); }},
        {"baseline on", [] {}, [] { rumble_baseline_on(2); }},
        {"baseline off", [] {}, [] { rumble_baseline_off(2); }},
        {"remove", [] {}, [] { rumble_remove_id(0, 1); }},
        {"clear", [] {}, [] { rumble_clear(1); }},
        {"clear all", [] { rumble_add(3, 4, kRumbleForever, 0, kPattern); }, [] { rumble_clear_all(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::string before = rumble_lists();
        g_seen_when_off.clear();
        g_seen_when_on.clear();
        c.operation();
        const std::string after = rumble_lists();
        ASSERT_NE(before, after) << "the case changes nothing";
        EXPECT_EQ(g_seen_when_off, std::vector<std::string>{before});
        EXPECT_EQ(g_seen_when_on, std::vector<std::string>{after});
    }
    os_set_interrupts_off_watch(nullptr);
    g_watching = false;
}

}  // namespace
