// The recorder: the file it streams (description, game check, queued stages, pad
// runs cut at every hash check, events, the end), its name, the desync report,
// and what a failed write reports.
#include "port/src/replay/replay_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "port/src/versus/versus_options.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint64_t kStartTime = 1762000000;

online::LockstepPad pad(uint16_t buttons) {
    online::LockstepPad p{};
    p.buttons = buttons;
    return p;
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = (replay_register_settings(), true);
        (void)registered;
        folder_ = dir_.file("replays");
        recorder_.set_folder(folder_);
        recorder_.set_links(links());
    }
    ReplayRecorderLinks links() {
        ReplayRecorderLinks l;
        l.lockstep = [this](ReplayLockstepInfo* info) {
            if (info) {
                info->input_delay = 3;
                info->next_tick = recorder_.tick();
                info->end_text = "the other side left";
                info->end_reason = 2;
            }
            return lockstep_;
        };
        l.versus = [this](ReplayVersusInfo* v) {
            v->state = versus_state_;
            v->round = 1;
            v->has_series = versus_state_ == kReplayVersusOver;
            v->series = {kReplaySeriesWon, 1, 255, {0, 1}};
        };
        l.game = [this](ReplayGameInfo* g) {
            g->state_hash = 0x1000 + recorder_.tick();
            g->logic_hash = 0x55;
            g->scene = scene_;
        };
        l.frame_counter = [] { return 1234u; };
        l.manifest_text = [](size_t* length) {
            *length = 8;
            return static_cast<char*>(std::memcpy(std::malloc(8), "manifest", 8));
        };
        l.now_seconds = [] { return kStartTime; };
        return l;
    }
    void tick(const online::LockstepPad* pads = nullptr) {
        recorder_.tick_hook();
        if (pads) recorder_.capture_pads(pads);
        recorder_.frame_end();
    }
    void session_stage(int32_t stage) {
        VersusSession s;
        versus_session_defaults(&s);
        std::snprintf(s.player[0].name, sizeof s.player[0].name, "Al/ice");
        std::snprintf(s.player[1].name, sizeof s.player[1].name, "Bob");
        s.player[1].controller = static_cast<uint8_t>(VersusController::Remote);
        recorder_.stage(stage, true, &s, nullptr, 0, 0x1234);
    }
    void team_stage(int32_t stage) {
        VersusTeam teams[2];
        char why[200];
        ASSERT_TRUE(versus_team_parse("1@30; 1@30, 8@30, 3@30", &teams[0], why, sizeof why)) << why;
        ASSERT_TRUE(versus_team_parse("2@30; 4@30, 5@30, 6@30", &teams[1], why, sizeof why)) << why;
        recorder_.stage(stage, false, nullptr, teams, 2, 0xABCD);
    }
    ReplayData read(const std::string& path) {
        ReplayData d;
        std::string error;
        EXPECT_TRUE(replay_read_file(path.c_str(), &d, error)) << error;
        return d;
    }

    test_support::TempDir dir_;
    std::string folder_;
    ReplayRecorder recorder_;
    bool lockstep_ = false;
    uint8_t versus_state_ = kReplayVersusBetweenRounds;
    int32_t scene_ = 0;
};

TEST_F(Recording, StagesQueueUntilTheLockstepThenRunsAndHashChecksStream) {
    recorder_.arm(0);
    team_stage(1);
    session_stage(2);  // a whole session replaces what was queued
    for (int i = 0; i < 9; ++i) team_stage(3 + i);  // the ninth is dropped
    tick();  // no lockstep yet: nothing begins
    EXPECT_FALSE(recorder_.is_open());
    lockstep_ = true;
    const std::string out = test_support::capture_stdout([&] {
        const online::LockstepPad pads[2] = {pad(0x100), pad(0)};
        for (int t = 0; t < 100; ++t) tick(t < 3 ? pads : nullptr);  // later ticks repeat the last pads
        EXPECT_TRUE(recorder_.stop(nullptr));
    });
    EXPECT_NE(out.find("[replay] replay written: "), std::string::npos) << out;
    const std::vector<std::string> names = [&] {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) n.push_back(e.path().filename().string());
        return n;
    }();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find(" Al_ice vs Bob.qzreplay"), std::string::npos);

    const ReplayData d = read(folder_ + "/" + names[0]);
    EXPECT_EQ(d.player1, "Al/ice");
    EXPECT_EQ(d.player2, "Bob");
    EXPECT_EQ(d.input_delay, 3u);
    EXPECT_EQ(d.boot_frame, 1234u);
    EXPECT_EQ(d.start_time, kStartTime);
    EXPECT_EQ(d.game_check, "manifest");
    ASSERT_EQ(d.events.size(), 8u);  // the session and seven team changes fill the queue
    EXPECT_EQ(d.events[0].kind, 1);
    EXPECT_NE(d.events[0].text.find("Bob"), std::string::npos);
    EXPECT_EQ(d.events[0].text.find("remote"), std::string::npos);
    EXPECT_EQ(d.events[1].number, 3);
    EXPECT_EQ(d.events[7].number, 9);
    EXPECT_EQ(d.events[1].team[1].monster[2].id, 6);

    // Pads unchanged for 100 ticks: runs cut only by the hash checks, the last one written at the end.
    const uint32_t runs[][2] = {{0, 30}, {30, 30}, {60, 30}, {90, 10}};
    ASSERT_EQ(d.pad_runs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.pad_runs[i].first_tick, runs[i][0]) << i;
        EXPECT_EQ(d.pad_runs[i].count, runs[i][1]) << i;
        EXPECT_EQ(d.pad_runs[i].pads[0].buttons, 0x100) << i;
    }
    ASSERT_EQ(d.hash_checks.size(), 3u);
    EXPECT_EQ(d.hash_checks[2].tick, 89u);
    EXPECT_EQ(d.hash_checks[2].state_hash, 0x1000u + 89);
    EXPECT_EQ(d.hash_checks[2].lockstep_running, 1);
    EXPECT_TRUE(d.has_end);
    EXPECT_EQ(d.recorded_ticks, 100u);
    EXPECT_EQ(d.end_reason, "the session ended");
}

}  // namespace
