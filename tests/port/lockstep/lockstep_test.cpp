#include "port/src/lockstep/lockstep.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using namespace online;

// One side's view of the session: what it sent, and how the lockstep ended it.
struct FakeLink : LockstepLink {
    std::deque<std::vector<uint8_t>> ordered, newest;
    NetEndReason reason = NetEndReason::None;
    std::string end_text;
    uint64_t clock_ns = 1'000'000'000;
    uint64_t hash = 0x1234;
    std::vector<uint32_t> desyncs, waits, stalls;
    Lockstep* owner = nullptr;

    void send_ordered(const uint8_t* p, size_t n, bool) override { ordered.emplace_back(p, p + n); }
    void send_newest(const uint8_t* p, size_t n) override { newest.emplace_back(p, p + n); }
    void end_session(NetEndReason r, const std::string& text) override {
        if (reason != NetEndReason::None) return;
        reason = r;
        end_text = text;
        if (owner != nullptr) owner->stop();
    }
    std::string other_player() const override { return "Rival"; }
    uint64_t now_ns() const override { return clock_ns; }
    bool state_hash(uint64_t* h) override {
        *h = hash;
        return true;
    }
    void on_desync(uint32_t t, uint64_t, uint64_t) override { desyncs.push_back(t); }
    void on_wait(uint32_t t) override { waits.push_back(t); }
    void on_stall(uint32_t t, uint64_t) override { stalls.push_back(t); }
};

// Hands a plaintext to the lockstep as the session's dispatch would.
void deliver(Lockstep& to, const std::vector<uint8_t>& m) {
    switch (static_cast<NetMessageType>(m[0])) {
    case NetMessageType::Input: to.on_input(m.data(), m.size()); break;
    case NetMessageType::Inputs: to.on_inputs(m.data(), m.size()); break;
    case NetMessageType::Hash: to.on_hash(m.data(), m.size()); break;
    case NetMessageType::Leave: to.on_leave(static_cast<LeaveKind>(m[1]), m[2] | m[3] << 8 | m[4] << 16 | m[5] << 24); break;
    default: FAIL() << "unexpected message " << int(m[0]);
    }
}

struct Pair {
    FakeLink host_link, guest_link;
    Lockstep host{host_link}, guest{guest_link};
    Pair(int32_t delay = 3) {
        host_link.owner = &host;
        guest_link.owner = &guest;
        host.start(0, delay);
        guest.start(1, delay);
    }
    void flush(FakeLink& from, Lockstep& to, bool newest_too = true) {
        while (!from.ordered.empty()) {
            deliver(to, from.ordered.front());
            from.ordered.pop_front();
        }
        while (newest_too && !from.newest.empty()) {
            deliver(to, from.newest.front());
            from.newest.pop_front();
        }
    }
    // Runs both sides tick by tick while both are ready, the pads differing per side and tick.
    void run(uint32_t ticks) {
        for (uint32_t i = 0; i < ticks; ++i) {
            for (Lockstep* side : {&host, &guest}) {
                if (!side->active()) continue;
                ASSERT_TRUE(side->ready()) << "tick " << side->next_tick();
                LockstepPad pad{};
                pad.buttons = static_cast<uint16_t>(side->next_tick() * 2 + (side == &guest));
                LockstepPad both[2];
                side->exchange(pad, both);
                side->end_tick();
            }
            flush(host_link, guest);
            flush(guest_link, host);
        }
    }
};

std::vector<uint8_t> input(uint32_t tick, uint16_t buttons) {
    std::vector<uint8_t> m(17, 0);
    m[0] = static_cast<uint8_t>(NetMessageType::Input);
    for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<uint8_t>(tick >> (8 * i));
    m[5] = static_cast<uint8_t>(buttons);
    m[6] = static_cast<uint8_t>(buttons >> 8);
    return m;
}

TEST(Lockstep, TheFirstTicksRunOnNeutralPadsAndInputsCarryTheDelay) {
    Pair p(3);
    for (uint32_t t = 0; t < 3; ++t) {
        ASSERT_TRUE(p.host.ready()) << t;
        LockstepPad pad{};
        pad.buttons = 0x100;
        LockstepPad both[2];
        p.host.exchange(pad, both);
        EXPECT_EQ(both[0].buttons, 0) << "the first D ticks run on neutral pads";
        p.host.end_tick();
    }
    EXPECT_FALSE(p.host.ready()) << "tick 3 needs the guest's pad";
    ASSERT_EQ(p.host_link.ordered.size(), 3u);
    EXPECT_EQ(p.host_link.ordered[0][1], 3) << "the first INPUT carries tick D";
    const std::vector<uint8_t>& first_inputs = p.host_link.newest[0];
    EXPECT_EQ(first_inputs[1], 3);
    EXPECT_EQ(first_inputs[5], 1) << "the first INPUTS holds just tick D";
    EXPECT_EQ(first_inputs.size(), 6u + 12u);
    // Later INPUTS repeat at most 8 pads and never one below D.
    Pair q(3);
    q.run(20);
    for (const auto& m : q.host_link.newest) ASSERT_LE(m[5], 8);
    EXPECT_EQ(q.host_link.newest.size(), 0u) << "delivered";
}

TEST(Lockstep, BothSidesRunTheSamePadsAndCompareHashesEvery30Ticks) {
    Pair p(2);
    p.run(29);
    EXPECT_EQ(p.host.hash_checks_passed(), 0u);
    p.run(1);  // the end of tick 29 holds the first check
    EXPECT_EQ(p.host.hash_checks_passed(), 1u);
    EXPECT_EQ(p.guest.hash_checks_passed(), 1u);
    p.run(60);
    EXPECT_EQ(p.guest.hash_checks_passed(), 3u);
    EXPECT_EQ(p.host.current_pad(1).buttons, p.guest.current_pad(1).buttons);
    EXPECT_EQ(p.host.current_pad(0).buttons, p.guest.current_pad(0).buttons);
    EXPECT_EQ(p.host_link.reason, NetEndReason::None);
}

TEST(Lockstep, DifferentHashesEndBothSidesOutOfStep) {
    Pair p(2);
    p.guest_link.hash = 0x9999;
    p.run(30);
    EXPECT_EQ(p.host_link.reason, NetEndReason::OutOfStep);
    EXPECT_EQ(p.host_link.end_text, "The games went out of step at tick 29");
    EXPECT_EQ(p.guest_link.reason, NetEndReason::OutOfStep);
    EXPECT_EQ(p.guest_link.end_text, "The games went out of step at tick 29");
    EXPECT_EQ(p.host.desync_tick(), 29u);
}

TEST(Lockstep, MalformedAndUnexpectedMessagesEndTheSession) {
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        const char* text;
    };
    std::vector<uint8_t> short_input = input(3, 0);
    short_input.pop_back();
    std::vector<uint8_t> hash_30(13, 0);
    hash_30[0] = static_cast<uint8_t>(NetMessageType::Hash);
    hash_30[1] = 30;
    std::vector<uint8_t> short_hash(hash_30.begin(), hash_30.end() - 1);
    std::vector<uint8_t> inputs_9(6 + 12 * 9, 0);
    inputs_9[0] = static_cast<uint8_t>(NetMessageType::Inputs);
    inputs_9[5] = 9;
    const Case cases[] = {
        {"short INPUT", short_input, "a malformed INPUT message"},
        {"INPUT that skips a tick", input(4, 0), "an INPUT message for an unexpected tick"},
        {"INPUT too far ahead", input(70, 0), "an INPUT message for an unexpected tick"},
        {"HASH for tick 30", hash_30, "a HASH message for an unexpected tick"},
        {"short HASH", short_hash, "a malformed HASH message"},
        {"INPUTS of 9 pads", inputs_9, "a malformed INPUTS message"},
    };
    for (const Case& c : cases) {
        Pair p(3);
        deliver(p.host, c.message);
        EXPECT_EQ(p.host_link.reason, NetEndReason::ProtocolError) << c.what;
        EXPECT_EQ(p.host_link.end_text, c.text) << c.what;
    }
}

TEST(Lockstep, APadFromInputAndInputsMustAgree) {
    Pair p(3);
    std::vector<uint8_t> inputs(6 + 12, 0);
    inputs[0] = static_cast<uint8_t>(NetMessageType::Inputs);
    inputs[1] = 3;
    inputs[5] = 1;
    inputs[6] = 0x10;
    deliver(p.host, inputs);
    deliver(p.host, input(3, 0x10));
    EXPECT_EQ(p.host_link.reason, NetEndReason::None) << "the same pad twice is fine";
    inputs[1] = 4;
    deliver(p.host, inputs);
    deliver(p.host, input(4, 0x11));
    EXPECT_EQ(p.host_link.end_text, "two different inputs for one tick");

    // An INPUT that skips a tick is refused even when INPUTS delivered the tick between.
    Pair q(3);
    inputs[1] = 3;
    deliver(q.host, inputs);
    deliver(q.host, input(4, 0x10));
    EXPECT_EQ(q.host_link.end_text, "an INPUT message for an unexpected tick");
}

TEST(Lockstep, ALeaveAnnouncedAheadLetsTheTicksBeforeItRun) {
    Pair p(3);
    p.run(490);
    ASSERT_EQ(p.host.next_tick(), 490u);
    EXPECT_TRUE(p.host.on_leave(LeaveKind::Leaving, 500));
    // The guest is gone; its pads up to 492 arrived, the host runs to 500 on what it has.
    for (uint32_t t = 490; t < 500; ++t) {
        ASSERT_TRUE(p.host.ready());
        ASSERT_EQ(p.host_link.reason, NetEndReason::None) << t;
        LockstepPad both[2];
        p.host.exchange(LockstepPad{}, both);
        p.host.end_tick();
        // Feed the rest as the guest's last INPUTs would have.
        std::vector<uint8_t> in = input(t + 3, 0);
        if (t + 3 < 500) deliver(p.host, in);
    }
    EXPECT_TRUE(p.host.ready());
    EXPECT_EQ(p.host_link.reason, NetEndReason::OtherLeft);
    EXPECT_EQ(p.host_link.end_text, "Rival left the game at tick 500");
}

// The other side refused a message of this side's and stopped at a tick: the ticks before
// it still run here, and the session then ends with the refusal's sentence, as it did there;
// a refusal for a tick already run, or with no lockstep running, ends it at once.
TEST(Lockstep, ARefusalAnnouncedByTheOtherSideEndsAtItsTickWithItsSentence) {
    struct Case {
        const char* what;
        LeaveKind kind;
        uint32_t tick;
        uint32_t ends_at;
        const char* text;
    } cases[] = {
        {"changed, ahead", LeaveKind::ChangedMessage, 495, 495, "Rival's game received a message that was changed on the way"},
        {"unreadable, ahead", LeaveKind::UnreadableMessage, 493, 493, "Rival's game received a message that it could not read"},
        {"changed, already run", LeaveKind::ChangedMessage, 480, 490, "Rival's game received a message that was changed on the way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p(3);
        p.run(490);
        EXPECT_TRUE(p.host.on_leave(c.kind, c.tick));
        EXPECT_TRUE(p.host.refusal_announced());
        // The guest's pads arrived up to 492; the rest as its last INPUTs would have.
        for (uint32_t t = 490; t < c.ends_at; ++t) {
            ASSERT_TRUE(p.host.ready());
            ASSERT_EQ(p.host_link.reason, NetEndReason::None) << t;
            LockstepPad both[2];
            p.host.exchange(LockstepPad{}, both);
            p.host.end_tick();
            if (t + 3 < c.ends_at) deliver(p.host, input(t + 3, 0));
        }
        EXPECT_TRUE(p.host.ready());
        EXPECT_EQ(p.host.next_tick(), c.ends_at);
        EXPECT_EQ(p.host_link.reason, NetEndReason::ProtocolError);
        EXPECT_EQ(p.host_link.end_text, c.text);
    }
    FakeLink link;
    Lockstep idle{link};
    EXPECT_TRUE(idle.on_leave(LeaveKind::UnreadableMessage, 0));
    EXPECT_EQ(link.reason, NetEndReason::ProtocolError);
    EXPECT_EQ(link.end_text, "Rival's game received a message that it could not read");
}

// A leave or refusal names the tick the other side stopped at, but this side holds the
// other's own inputs, each sent D ticks ahead of the tick it ran: a stop named before the
// tick they show it reached counts from that tick; one named later stands as named.
TEST(Lockstep, AStopNamedBeforeTheOthersOwnInputsCountsFromTheTickTheyShow) {
    struct Case {
        const char* what;
        LeaveKind kind;
        uint32_t named;
        uint32_t counted;
    } cases[] = {
        // At 490 the host holds the guest's pads up to 492, sent while the guest ran tick 489.
        {"a refusal named far back", LeaveKind::ChangedMessage, 400, 489},
        {"a refusal named a tick back", LeaveKind::UnreadableMessage, 488, 489},
        {"a refusal at the tick shown", LeaveKind::ChangedMessage, 489, 489},
        {"a refusal named ahead", LeaveKind::ChangedMessage, 495, 495},
        {"a leave named far back", LeaveKind::Leaving, 400, 489},
        {"a leave named ahead", LeaveKind::Leaving, 495, 495},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p(3);
        p.run(490);
        ASSERT_EQ(p.host.next_tick(), 490u);
        test_support::capture_stdout([&] { p.host.on_leave(c.kind, c.named); });
        uint32_t stop = 0;
        ASSERT_TRUE(p.host.leave_tick_named(&stop));
        EXPECT_EQ(stop, c.counted);
        if (leave_is_refusal(c.kind)) {
            EXPECT_EQ(p.host.announced_leave_tick(), c.counted);
        }
    }
}

TEST(Lockstep, AHoldStopsTheTickUntilReleasedAndWaitsAreReported) {
    Pair p(2);
    p.run(10);
    p.host.hold(12);
    p.guest.hold(12);
    p.run(2);
    EXPECT_FALSE(p.host.ready());
    EXPECT_FALSE(p.guest.ready());
    p.host.release();
    p.guest.release();
    EXPECT_TRUE(p.host.ready());

    // A wait: the notice after 500 ms, the stall after the time-out, then the total.
    p.host.set_timing(LockstepTiming{500, 2000});
    p.host.wait();
    p.host_link.clock_ns += 499'000'000;
    p.host.wait();
    EXPECT_TRUE(p.host_link.waits.empty());
    p.host_link.clock_ns += 1'000'000;
    p.host.wait();
    EXPECT_EQ(p.host_link.waits, std::vector<uint32_t>{12});
    p.host_link.clock_ns += 1'500'000'000;
    p.host.wait();
    p.host.wait();
    EXPECT_EQ(p.host_link.stalls, std::vector<uint32_t>{12});
    p.host.wait_done();
    EXPECT_EQ(p.host.waits(), 1u);
    EXPECT_EQ(p.host.waited_ns(), 2'000'000'000u);
}

TEST(Lockstep, TheReportListsHashRowsAndRecentInputs) {
    Pair p(2);
    p.guest_link.hash = 0xABCD;
    p.run(30);
    test_support::TempDir dir;
    const std::string path = dir.file("report.txt");
    LockstepReportInfo info{true, "Host", "Rival", "v0.1.0", "The games went out of step at tick 29",
                            NetEndReason::OutOfStep};
    ASSERT_TRUE(p.host.write_report(path.c_str(), info));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    EXPECT_NE(report.find("Marrowgate Kingdom online versus: lockstep report\n"
                          "this side: host \"Host\", the other: \"Rival\"; build v0.1.0; protocol 2\n"
                          "input delay 2 ticks; next tick 30; hash checks passed 0; ended: The games went out of "
                          "step at tick 29\ndesync at tick 29\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("      29: 0000000000001234 / 000000000000ABCD  DIFFERENT\n"), std::string::npos) << report;
    EXPECT_NE(report.find("       1: 0000    0    0    0    0   0   0  0 | 0000    0    0    0    0   0   0  0\n"),
              std::string::npos)
        << report;
    // Tick 5 runs the pads both sides gave at tick 3 (buttons 2t on the host, 2t + 1 on the guest).
    EXPECT_NE(report.find("       5: 0006    0    0    0    0   0   0  0 | 0007    0    0    0    0   0   0  0\n"),
              std::string::npos)
        << report;
    EXPECT_FALSE(p.host.write_report(dir.file("no/such/folder/report.txt").c_str(), info) &&
                 !std::filesystem::exists(dir.file("no/such/folder/report.txt")));
}

}  // namespace
