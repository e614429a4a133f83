// The recorder: the file it streams (description, game check, queued stages, pad
// runs cut at every hash check, events, the end), its name, what a program that
// ends without stopping it leaves, the desync report, a rematch in the same file,
// and what a failed write reports.
#include "port/src/replay/replay_recorder.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_scratch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "port/src/replay/replay_options.h"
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
            v->series = series_;
            v->session = &session_;
            v->decided = decided_;
            v->called_off = called_off_;
        };
        l.game = [this](ReplayGameInfo* g) {
            g->state_hash = 0x1000 + recorder_.tick();
            g->logic_hash = 0x55;
            g->scene = scene_;
        };
        l.frame_counter = [] { return 1234u; };
        l.manifest_text = [](bool, size_t* length) {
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
        VersusSession& s = session_;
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
    VersusSession session_ = [] {
        VersusSession s;
        versus_session_defaults(&s);
        return s;
    }();
    bool lockstep_ = false;
    uint8_t versus_state_ = kReplayVersusBetweenRounds;
    ReplaySeriesHeader series_{kReplaySeriesWon, 1, 255, {0, 1}};  // once over: player 2 won 1-0
    int32_t scene_ = 0;
    bool decided_ = false;  // the running round is past its verdict
    bool called_off_ = false;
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

TEST_F(Recording, AGuestsLocalPadsAreStoredSwappedAndEventsCarryTheirTicks) {
    recorder_.arm(1);
    session_stage(1);
    lockstep_ = true;
    tick();  // begins the file
    lockstep_ = false;  // the last round plays on from the local pads
    versus_state_ = kReplayVersusRoundRunning;
    online::LockstepPad local[2] = {pad(1), pad(2)};
    recorder_.tick_hook();
    EXPECT_FALSE(recorder_.pad_hook(local)) << "recording leaves the pads as they are";
    recorder_.forfeit(1, 2);  // inside the tick: applies before the next one
    recorder_.frame_end();
    const uint8_t result[12] = {1, 0, 1, 3, 0xB0, 0x11, 0, 0, 0x86, 0x17, 0, 0};
    recorder_.round_result(1, result, 0xB8E47EB1EF390AEDull);
    versus_state_ = kReplayVersusOver;
    tick();
    std::string out = test_support::capture_stdout([&] { recorder_.pump(); });
    EXPECT_NE(out.find("[replay] the lockstep ended at tick 3 (the other side left)"), std::string::npos) << out;
    EXPECT_TRUE(recorder_.stopped());
    EXPECT_FALSE(recorder_.active());

    const ReplayData d = read(recorder_.path());
    EXPECT_EQ(d.role, 1u);
    // The round's result cuts the run: the pads before it are written first.
    ASSERT_EQ(d.pad_runs.size(), 3u);
    EXPECT_EQ(d.pad_runs[1].pads[0].buttons, 2) << "the guest's own pad is player 2's";
    EXPECT_EQ(d.pad_runs[1].pads[1].buttons, 1);
    EXPECT_EQ(d.pad_runs[1].count, 1u);
    EXPECT_EQ(d.pad_runs[2].first_tick, 2u);
    EXPECT_EQ(d.pad_runs[2].pads[0].buttons, 2) << "a tick without pads repeats the last ones";
    std::vector<ReplayRecordType> types;
    for (const ReplayEvent& e : d.events) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<ReplayRecordType>{ReplayRecordType::Stage, ReplayRecordType::Forfeit,
                                                    ReplayRecordType::RoundResult, ReplayRecordType::SeriesOver,
                                                    ReplayRecordType::LockstepEnd}));
    EXPECT_EQ(d.events[1].tick, 2u);
    EXPECT_EQ(d.events[2].score[1], 6022u);
    EXPECT_EQ(d.events[2].hash_a, 0xB8E47EB1EF390AEDull);
    EXPECT_EQ(d.series_text, "Bob wins 1-0");
    EXPECT_EQ(d.end_reason, "the lockstep ended");
}

// A copy that stops while the battle of a round called off for nobody still runs ends its
// series there, as the copy whose battle ended first does: both replays say the same.
TEST_F(Recording, ARoundCalledOffEndsTheSeriesInTheReplayWhenTheCopyStopsBeforeItsBattle) {
    recorder_.arm(0);
    session_stage(1);
    lockstep_ = true;
    versus_state_ = kReplayVersusRoundRunning;
    for (int t = 0; t < 5; ++t) tick();
    called_off_ = true;
    tick();
    EXPECT_TRUE(recorder_.stop(nullptr));
    const ReplayData d = read(recorder_.path());
    std::vector<std::string> series;
    for (const ReplayEvent& e : d.events)
        if (e.type == ReplayRecordType::SeriesOver) series.push_back(e.text);
    EXPECT_EQ(series, (std::vector<std::string>{"The series ended for nobody 0-1"}));
}

// A rematch is a new series of the same session: it goes on in the session's one
// file after the first series' result, and the list names the last result.
TEST_F(Recording, ARematchGoesOnInTheSessionsFileAndTheListNamesItsResult) {
    recorder_.arm(0);
    session_stage(1);
    lockstep_ = true;
    const auto play_series = [&](ReplaySeriesHeader result) {
        for (uint8_t state : {kReplayVersusBetweenRounds, kReplayVersusRoundRunning, kReplayVersusOver}) {
            versus_state_ = state;
            series_ = result;
            for (int t = 0; t < 10; ++t) tick();
        }
    };
    play_series({kReplaySeriesWon, 1, 255, {0, 1}});
    session_stage(2);  // both asked for a rematch
    play_series({kReplaySeriesWon, 0, 255, {1, 0}});
    EXPECT_TRUE(recorder_.stop(nullptr));
    ASSERT_EQ(replay_folder_names(folder_).size(), 1u);

    const ReplayData d = read(recorder_.path());
    std::vector<std::string> series;
    int stages = 0;
    for (const ReplayEvent& e : d.events) {
        if (e.type == ReplayRecordType::SeriesOver) series.push_back(e.text);
        stages += e.type == ReplayRecordType::Stage && e.kind == 1 ? 1 : 0;
    }
    EXPECT_EQ(stages, 2);
    EXPECT_EQ(series, (std::vector<std::string>{"Bob wins 1-0", "Al/ice wins 1-0"}));
    const auto list = replay_list_folders(folder_ + "/saved", folder_, 200);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].status, "Al/ice wins 1-0");
}

TEST_F(Recording, TwoRecordingsBegunInTheSameSecondKeepTheirOwnFiles) {
    // A host and a guest on one machine share the folder and record at once, in a
    // replays folder deep in a data folder: the names are kept whole.
    lockstep_ = true;
    std::string deep = folder_;
    while (deep.size() < 1000) deep += "/" + std::string(200, 'd');
    ReplayRecorder r[2];
    for (int role = 0; role < 2; ++role) {
        r[role].set_folder(deep);
        r[role].set_links(links());
        r[role].arm(role);
        r[role].tick_hook();
        r[role].frame_end();
        ASSERT_TRUE(r[role].is_open()) << role;
    }
    EXPECT_EQ(r[0].path().rfind(deep + "/", 0), 0u) << r[0].path();
    EXPECT_EQ(r[0].path().substr(r[0].path().size() - 9), ".qzreplay") << r[0].path();
    EXPECT_EQ(r[1].path(), r[0].path().substr(0, r[0].path().size() - 9) + " (2).qzreplay");
    r[0].tick_hook();
    r[0].frame_end();
    EXPECT_TRUE(r[1].stop("guest done"));
    EXPECT_TRUE(r[0].stop("host done"));
    const ReplayData host = read(r[0].path()), guest = read(r[1].path());
    EXPECT_EQ(host.role, 0u);
    EXPECT_EQ(host.recorded_ticks, 2u);
    EXPECT_EQ(host.end_reason, "host done");
    EXPECT_EQ(guest.role, 1u);
    EXPECT_EQ(guest.end_reason, "guest done");
}

TEST_F(Recording, AKilledRecordingIsListedPrunedAndPlaysAsFarAsItGoes) {
    std::string path;
    {
        ReplayRecorder killed;
        killed.set_folder(folder_);
        killed.set_links(links());
        killed.arm(0);
        lockstep_ = true;
        const online::LockstepPad pads[2] = {pad(0x100), pad(0)};
        for (int t = 0; t < 45; ++t) {
            killed.tick_hook();
            killed.capture_pads(pads);
            killed.frame_end();
        }
        path = killed.path();
        ASSERT_TRUE(std::filesystem::exists(path)) << "the file has its name while it is written";
    }  // the program ends without stopping the recording
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(replay_folder_names(folder_), std::vector<std::string>{name});
    const auto list = replay_list_folders(folder_ + "/saved", folder_, 200);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].unreadable) << list[0].status;
    EXPECT_EQ(list[0].status, "not finished (the recording stopped)");
    const ReplayData whole = read(path);
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(whole.input_end_tick, 30u) << "the run after the last hash check was never written";
    EXPECT_FALSE(whole.has_end);

    // Killed while a record was half written: everything before it plays.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 5);
    const ReplayData cut = read(path);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.input_end_tick, 30u);
    EXPECT_EQ(cut.hash_checks.size(), 0u) << "the cut record was the hash check";

    // The next session's pruning counts it like any other replay.
    test_support::write_text_file(folder_ + "/2099-01-01 new.qzreplay", "");
    const std::string out = test_support::capture_stdout(
        [&] { replay_prune_keep(folder_, folder_ + "/2099-01-01 new.qzreplay", 1); });
    EXPECT_NE(out.find("deleted the old replay " + name), std::string::npos) << out;
}

// A program killed during a round's verdict, its popups or its card has written the
// pads up to the verdict, between two hash checks: its replay plays to the decided round.
TEST_F(Recording, AKilledRecordingKeepsThePadsUpToARoundsVerdict) {
    std::string path;
    {
        ReplayRecorder killed;
        killed.set_folder(folder_);
        killed.set_links(links());
        killed.arm(0);
        lockstep_ = true;
        versus_state_ = kReplayVersusRoundRunning;
        const online::LockstepPad pads[2] = {pad(0x100), pad(0)};
        for (int t = 0; t < 55; ++t) {
            decided_ = t >= 37;  // the verdict is seen on tick 37; the card shows until the kill
            killed.tick_hook();
            killed.capture_pads(pads);
            killed.frame_end();
        }
        path = killed.path();
    }
    const ReplayData d = read(path);
    EXPECT_EQ(d.input_end_tick, 38u) << "the pads up to the verdict were never written";
    ASSERT_FALSE(d.pad_runs.empty());
    EXPECT_EQ(d.pad_runs.back().pads[0].buttons, 0x100);
}

// The other side's leave is written with the pads before it: a program killed a few ticks
// later, before the next hash check, leaves a replay that still plays to the leave.
TEST_F(Recording, AKilledRecordingKeepsThePadsUpToALeave) {
    std::string path;
    {
        ReplayRecorder killed;
        killed.set_folder(folder_);
        killed.set_links(links());
        killed.arm(0);
        lockstep_ = true;
        versus_state_ = kReplayVersusRoundRunning;
        const online::LockstepPad pads[2] = {pad(0x100), pad(0)};
        for (int t = 0; t < 50; ++t) {
            if (t == 45) killed.forfeit(1, 0);
            killed.tick_hook();
            killed.capture_pads(pads);
            killed.frame_end();
        }
        path = killed.path();
    }
    const ReplayData d = read(path);
    const ReplayEvent* leave = nullptr;
    for (const ReplayEvent& e : d.events)
        if (e.type == ReplayRecordType::Forfeit) leave = &e;
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->tick, 45u);
    EXPECT_EQ(d.input_end_tick, 45u) << "the pads up to the leave were never written";
}

// The game check is kept with the mods' file lines while a record holds them, so
// that a refused playback can name a changed file, else without them; one the
// replay cannot keep at all is said when the recording begins: the match still
// plays, but its replay will be refused when watched.
TEST_F(Recording, AGameCheckIsKeptWithItsFileLinesWhileTheyFitAndACheckNotKeptIsSaid) {
    struct Case {
        size_t with_files, without;  // the text's lengths; 0: it could not be made
        char kept;                   // the text the replay holds ('w' with files, 'o' without), or 0
        const char* said;            // a line of the arming, or null for none
    } cases[] = {
        {60000, 500, 'w', nullptr},
        {70000, 500, 'o',
         "[replay] this game's check is kept without the mods' file lines (70000 bytes with them): a playback with a "
         "changed mod names the mod, not its files\n"},
        {0, 500, 'o', nullptr},
        {70000, 69000, 0,
         "[replay] this game's check (69000 bytes) is longer than a replay holds: the replay of this match cannot be "
         "played back\n"},
        {0, 0, 0,
         "[replay] this game's check could not be written out: the replay of this match cannot be played back\n"},
    };
    lockstep_ = true;
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = folder_ + "/case " + std::to_string(++n);
        ReplayRecorder recorder;
        recorder.set_folder(folder);
        ReplayRecorderLinks l = links();
        l.manifest_text = [&c](bool with_files, size_t* length) -> char* {
            const size_t size = with_files ? c.with_files : c.without;
            if (size == 0) return nullptr;
            *length = size;
            return static_cast<char*>(std::memset(std::malloc(size), with_files ? 'w' : 'o', size));
        };
        recorder.set_links(l);
        const std::string out = test_support::capture_stdout([&] {
            recorder.arm(0);
            recorder.tick_hook();  // the lockstep runs: the file begins
            EXPECT_TRUE(recorder.stop(nullptr));
        });
        if (c.said) EXPECT_NE(out.find(c.said), std::string::npos) << "case " << n << ": " << out;
        else EXPECT_EQ(out.find("this game's check"), std::string::npos) << "case " << n << ": " << out;
        const std::vector<std::filesystem::path> files = [&] {
            std::vector<std::filesystem::path> f;
            for (const auto& e : std::filesystem::directory_iterator(folder)) f.push_back(e.path());
            return f;
        }();
        ASSERT_EQ(files.size(), 1u) << "case " << n;
        const ReplayData d = read(files[0].string());
        const size_t kept_length = c.kept == 'w' ? c.with_files : c.kept == 'o' ? c.without : 0;
        EXPECT_EQ(d.game_check, std::string(kept_length, c.kept)) << "case " << n;
    }
}

TEST_F(Recording, ADesyncWritesTheReportBesideTheReplay) {
    recorder_.arm(0);
    session_stage(1);
    lockstep_ = true;
    for (int t = 0; t < 60; ++t) tick();
    recorder_.set_links([&] {
        ReplayRecorderLinks l = links();
        l.lockstep_report = [](const char* path) {
            test_support::write_text_file(path, "lockstep report line\n");
            return true;
        };
        return l;
    }());
    recorder_.desync(59, 0, 0x77);
    EXPECT_TRUE(recorder_.stop(nullptr));
    const std::string report = test_support::read_text_file(recorder_.desync_report_path());
    EXPECT_EQ(recorder_.desync_report_path(), replay_desync_path(recorder_.path()));
    EXPECT_NE(report.find("this side: Al/ice (host), the other: Bob\n\nThe games went out of step at tick 59.\n"
                          "this side's state hash  000000000000103B\nthe other side's        0000000000000077\n"
                          "this side's parts: hash 000000000000103B = logic 0000000000000055"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("the check before it (tick 29) was equal on both\n"), std::string::npos);
    EXPECT_NE(report.find("(--replay <its file>).\n\nlockstep report line\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(recorder_.desync_report_path() + ".net"));
    const ReplayData d = read(recorder_.path());
    EXPECT_EQ(d.events.back().type, ReplayRecordType::Desync);
    EXPECT_EQ(d.events.back().text, std::filesystem::path(recorder_.desync_report_path()).filename().string());
}

TEST_F(Recording, AFailedWriteIsReportedAsAFailure) {
    recorder_.arm(0);
    lockstep_ = true;
    tick();
    ASSERT_TRUE(recorder_.is_open());
    std::filesystem::remove_all(folder_);  // the file has nowhere to go any more
    std::string out = test_support::capture_stdout([&] { EXPECT_FALSE(recorder_.stop(nullptr)); });
    EXPECT_EQ(out.find("replay written"), std::string::npos) << out;
    EXPECT_NE(out.find("could not be written"), std::string::npos) << out;

    ReplayRecorder blocked;
    test_support::write_text_file(dir_.file("file"), "x");
    blocked.set_folder(dir_.file("file") + "/replays");
    blocked.set_links(links());
    blocked.arm(0);
    out = test_support::capture_stdout([&] { blocked.tick_hook(); });
    EXPECT_NE(out.find("could not be made: no replay of this session"), std::string::npos) << out;
    EXPECT_FALSE(blocked.is_open());
}

// On a full disk (here: files that may not grow past a limit, in a child process)
// the recording stops at the first failed write; a file that holds nothing to play
// is removed, one that does is kept, and either way the recorder says why.
TEST_F(Recording, AFullDiskStopsTheRecordingAndLeavesNoEmptyFile) {
    // The file cut before any tick, or inside its game check (one of 6,000 bytes), holds
    // nothing to play and goes.
    const struct {
        rlim_t limit;
        size_t check_bytes;
        bool kept;
    } cases[] = {{0, 8, false}, {2048, 8, true}, {2048, 6000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " bytes, a check of " + std::to_string(c.check_bytes));
        std::filesystem::remove_all(folder_);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string failed;
            const auto check = [&failed](bool ok, const std::string& what) {
                if (!ok) failed += what + "\n";
            };
            ReplayRecorder r;
            r.set_folder(folder_);
            ReplayRecorderLinks l = links();
            const size_t check_bytes = c.check_bytes;
            l.manifest_text = [check_bytes](bool, size_t* length) {
                *length = check_bytes;
                return static_cast<char*>(std::memset(std::malloc(check_bytes), 'm', check_bytes));
            };
            l.lockstep = [&r](ReplayLockstepInfo* info) {
                if (info) info->next_tick = r.tick();
                return true;
            };
            r.set_links(l);
            r.arm(0);
            // The printed lines go through a pipe: a captured file could not grow either.
            int fds[2];
            check(pipe(fds) == 0, "no pipe");
            std::fflush(stdout);
            const int saved_stdout = dup(1);
            dup2(fds[1], 1);
            for (uint16_t t = 0; t < 300; ++t) {
                const online::LockstepPad pads[2] = {pad(t), pad(0)};  // a new pad run every tick
                r.tick_hook();
                r.capture_pads(pads);
                r.frame_end();
            }
            check(!r.is_open(), "the recording still writes after a failed write");
            r.stop(nullptr);
            std::fflush(stdout);
            dup2(saved_stdout, 1);
            close(fds[1]);
            std::string out;
            char chunk[4096];
            for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<size_t>(n));
            check(r.stopped(), "the recording goes on");
            check(out.find("could not be written (") != std::string::npos, "no line says so:\n" + out);
            const size_t files = [&] {
                size_t n = 0;
                for (const auto& e : std::filesystem::directory_iterator(folder_)) n += e.is_regular_file() ? 1 : 0;
                return n;
            }();
            check(files == (c.kept ? 1u : 0u), "files left: " + std::to_string(files));
            const std::string& why = r.write_error();
            check(why.rfind("This match's replay could not be written", 0) == 0, "no sentence: " + why);
            check(why.find(" (File too large)") != std::string::npos, "not the system's reason: " + why);
            if (c.kept) {
                ReplayData d;
                std::string error;
                check(replay_read_file(r.path().c_str(), &d, error) != 0, "the kept file is damaged: " + error);
                check(d.input_end_tick > 0 && d.input_end_tick < 300, "kept ticks " + std::to_string(d.input_end_tick));
                check(why.find("; it is kept up to tick " + std::to_string(d.input_end_tick) + ".") != std::string::npos,
                      why);
            } else {
                check(r.path().empty(), "a removed file is still named: " + r.path());
                check(why.size() > 20 && why.substr(why.size() - 20) == "), so there is none.", why);
            }
            if (!failed.empty()) std::fprintf(stderr, "child: %s", failed.c_str());
            _exit(failed.empty() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(ReplayNames, SafeNamesReportPathsAndSeriesTexts) {
    char safe[64];
    replay_safe_name(safe, sizeof safe, "Al/ice:*");
    EXPECT_STREQ(safe, "Al_ice__");
    replay_safe_name(safe, sizeof safe, "");
    EXPECT_STREQ(safe, "Player");
    replay_safe_name(safe, 4, "Zoë-x");
    EXPECT_STREQ(safe, "Zo\xC3");
    EXPECT_EQ(replay_desync_path("x/2026-11-03 10-00-00 A vs B.qzreplay"), "x/2026-11-03 10-00-00 A vs B.desync.txt");
    EXPECT_EQ(replay_desync_path("x/a.bin"), "x/a.bin.desync.txt");
    EXPECT_EQ(replay_desync_path(".qzreplay"), ".qzreplay.desync.txt");

    VersusSession s;
    versus_session_defaults(&s);
    std::snprintf(s.player[0].name, sizeof s.player[0].name, "Alice");
    std::snprintf(s.player[1].name, sizeof s.player[1].name, "Bob");
    struct Case {
        ReplaySeriesHeader series;
        uint8_t reason;
        const char* text;
    } cases[] = {
        {{kReplaySeriesWon, 1, 255, {0, 1}}, 0, "Bob wins 1-0"},
        {{kReplaySeriesWon, 0, 255, {3, 2}}, 0, "Alice wins 3-2"},
        {{kReplaySeriesDrawn, 255, 255, {1, 1}}, 0, "Drawn 1-1"},
        {{kReplaySeriesEnded, 255, 255, {0, 1}}, 0, "The series ended for nobody 0-1"},
        {{kReplaySeriesForfeited, 1, 0, {0, 0}}, 1, "Bob wins: Alice was not responding"},
        {{kReplaySeriesForfeited, 1, 200, {0, 0}}, 1, "not finished"},
        {{kReplaySeriesWon, 255, 255, {0, 0}}, 0, "not finished"},
        {{kReplaySeriesRunning, 255, 255, {0, 0}}, 0, "not finished"},
    };
    for (const Case& c : cases) EXPECT_EQ(replay_series_text(&s, &c.series, c.reason), c.text);
    const ReplaySeriesHeader won{kReplaySeriesWon, 0, 255, {1, 0}};
    EXPECT_EQ(replay_series_text(nullptr, &won, 0), "player 1 wins 1-0");
    EXPECT_EQ(replay_series_text(&s, nullptr, 0), "not finished");
    // A leave once the last round's result was decided is told after the result it left standing.
    EXPECT_EQ(replay_series_text(&s, &cases[0].series, 0, 1, 2), "Bob wins 1-0; Bob lost the connection after the last round's result");
    EXPECT_EQ(replay_series_text(&s, &cases[2].series, 0, 0, 0), "Drawn 1-1; Alice left after the last round's result");
    EXPECT_EQ(replay_series_text(&s, &cases[4].series, 1, 0, 0),
              "Bob wins: Alice was not responding after the last round's result");
    EXPECT_EQ(replay_series_text(&s, &cases[4].series, 1, 1, 0), "Bob wins: Alice was not responding");
}

}  // namespace

namespace {

// A finished replay file with the given description names and, when given, a series text.
constexpr int64_t kNoDesync = -1;

void write_replay(const std::string& path, const std::string& series, bool end, bool game_check = true,
                  int64_t desync_tick = kNoDesync) {
    ReplayBuffer b;
    b.put_header();
    ReplayBuffer d;
    d.put_u8(0);
    d.put_u8(2);
    d.put_u16(2);
    d.put_u32(0);
    d.put_u64(kStartTime);
    d.put_text8("v0.1.0");
    d.put_text8("Alice");
    d.put_text8("Bob");
    b.put_record(ReplayRecordType::Description, d.bytes().data(), d.bytes().size());
    if (game_check) b.put_record(ReplayRecordType::GameCheck, reinterpret_cast<const uint8_t*>("manifest"), 8);
    if (desync_tick != kNoDesync) {
        ReplayBuffer r;
        r.put_u32(static_cast<uint32_t>(desync_tick));
        r.put_u64(1);
        r.put_u64(2);
        r.put_text8("x.desync.txt");
        b.put_record(ReplayRecordType::Desync, r.bytes().data(), r.bytes().size());
    }
    if (!series.empty()) {
        ReplayBuffer s;
        s.put_u32(0);
        for (int i = 0; i < 5; ++i) s.put_u8(0);
        s.put_u8(0);
        s.put_text8(series);
        b.put_record(ReplayRecordType::SeriesOver, s.bytes().data(), s.bytes().size());
    }
    if (end) {
        ReplayBuffer e;
        e.put_u32(0);
        e.put_text8("the session ended");
        b.put_record(ReplayRecordType::End, e.bytes().data(), e.bytes().size());
    }
    test_support::write_text_file(path, std::string(b.bytes().begin(), b.bytes().end()));
}

TEST_F(Recording, PruningKeepsTheNewestAndNeverTheSavedOnes) {
    std::filesystem::create_directories(folder_ + "/saved");
    for (const char* name : {"2020-01-01 a.qzreplay", "2020-01-02 b.qzreplay", "2020-01-03 c.qzreplay"})
        write_replay(folder_ + "/" + name, "", true);
    test_support::write_text_file(folder_ + "/2020-01-01 a.desync.txt", "report");
    write_replay(folder_ + "/saved/2019-01-01 s.qzreplay", "", true);
    // The recording lies in the folder under its name from its start, and is never deleted.
    write_replay(folder_ + "/2099-01-01 new.qzreplay", "", false);
    const std::string out = test_support::capture_stdout(
        [&] { replay_prune_keep(folder_, folder_ + "/2099-01-01 new.qzreplay", 1); });
    EXPECT_NE(out.find("[replay] deleted the old replay 2020-01-01 a.qzreplay (versus.replays_kept = 1)"),
              std::string::npos);
    EXPECT_EQ(replay_folder_names(folder_), std::vector<std::string>{"2099-01-01 new.qzreplay"});
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/2020-01-01 a.desync.txt"));
    EXPECT_EQ(replay_folder_names(folder_ + "/saved"), std::vector<std::string>{"2019-01-01 s.qzreplay"});
}

TEST_F(Recording, SavingMovesTheRecordingWhichGoesOnInItsNewPlace) {
    recorder_.arm(0);
    session_stage(1);
    lockstep_ = true;
    for (int t = 0; t < 40; ++t) tick();
    PathText error;
    // A folder that cannot be made, and one where the file cannot go, are named and
    // marked as paths, so that the page keeps their names whole.
    test_support::write_text_file(folder_ + "/a file", "");
    const std::string unmade = folder_ + "/a file/kept replays";
    EXPECT_EQ(recorder_.move_to(unmade, &error), 0);
    EXPECT_EQ(error.text, "The folder " + unmade + " could not be made.");
    ASSERT_EQ(error.paths.size(), 1u);
    EXPECT_EQ(error.text.substr(error.paths[0].begin, error.paths[0].end - error.paths[0].begin), unmade);
    const std::string taken = folder_ + "/taken folder";
    std::filesystem::create_directories(taken + "/" + std::filesystem::path(recorder_.path()).filename().string() + "/x");
    EXPECT_EQ(recorder_.move_to(taken, &error), 0);
    EXPECT_EQ(error.text, "The replay could not be moved to " + taken + ".");
    ASSERT_EQ(error.paths.size(), 1u);
    EXPECT_EQ(error.text.substr(error.paths[0].begin, error.paths[0].end - error.paths[0].begin), taken);
    EXPECT_TRUE(recorder_.is_open()) << "a failed move goes on recording where it was";
    const std::string saved = folder_ + "/saved";
    ASSERT_EQ(recorder_.move_to(saved, &error), 1) << error.text;
    EXPECT_EQ(recorder_.move_to(saved, &error), 1) << "a second save moves nothing";
    EXPECT_EQ(recorder_.path().rfind(saved + "/", 0), 0u);
    EXPECT_TRUE(recorder_.is_open());
    for (int t = 0; t < 20; ++t) tick();
    EXPECT_TRUE(recorder_.stop(nullptr));
    EXPECT_TRUE(replay_folder_names(folder_).empty());
    const ReplayData d = read(recorder_.path());
    EXPECT_EQ(d.input_end_tick, 60u);
    EXPECT_EQ(d.hash_checks.size(), 2u);
    EXPECT_TRUE(d.has_end);

    ReplayRecorder idle;
    EXPECT_EQ(idle.move_to(saved, &error), 0);
    EXPECT_EQ(error.text, "There is no replay of this session.");
}

TEST_F(Recording, TheListShowsSavedAndRecentReplaysNewestFirstWithTheirStatus) {
    std::filesystem::create_directories(folder_ + "/saved");
    write_replay(folder_ + "/saved/2020-01-01 won.qzreplay", "Bob wins 1-0", true);
    write_replay(folder_ + "/2020-01-02 cut.qzreplay", "", false, false);
    write_replay(folder_ + "/2020-01-03 ended.qzreplay", "", true);
    test_support::write_text_file(folder_ + "/2020-01-04 bad.qzreplay", "not a replay at all");
    test_support::write_text_file(folder_ + "/.qzreplay", "");  // the extension alone is no replay
    // A pipe with a replay's name is left out: reading it would wait for ever.
    ASSERT_EQ(mkfifo((folder_ + "/2020-01-05 pipe.qzreplay").c_str(), 0600), 0);
    size_t found = 0;
    const auto list = replay_list_folders(folder_ + "/saved", folder_, 200, &found);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(found, 4u);
    EXPECT_EQ(list[0].name, "2020-01-04 bad.qzreplay");
    EXPECT_TRUE(list[0].unreadable);
    EXPECT_NE(list[0].status.find("not a replay"), std::string::npos) << list[0].status;
    EXPECT_EQ(list[1].status, "not finished (the session ended)");
    EXPECT_EQ(list[2].status, "not finished (the recording stopped); it has no game check, so it cannot be played back")
        << "a replay without its game check says so before it is watched";
    EXPECT_EQ(list[3].status, "Bob wins 1-0");
    EXPECT_TRUE(list[3].saved);
    EXPECT_TRUE(list[3].same_build);
    EXPECT_EQ(list[3].player2, "Bob");
    // A full list keeps the newest of both folders and counts the ones it leaves out.
    const auto two = replay_list_folders(folder_ + "/saved", folder_, 2, &found);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].name, "2020-01-04 bad.qzreplay");
    EXPECT_EQ(two[1].name, "2020-01-03 ended.qzreplay");
    EXPECT_EQ(found, 4u);
    write_replay(folder_ + "/saved/2020-01-09 kept.qzreplay", "", true);
    const auto one = replay_list_folders(folder_ + "/saved", folder_, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "2020-01-09 kept.qzreplay");
    EXPECT_TRUE(one[0].saved);
    std::filesystem::remove(folder_ + "/saved/2020-01-09 kept.qzreplay");

    EXPECT_EQ(replay_delete(list[1].path.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(list[1].path));
    EXPECT_EQ(replay_delete(list[1].path.c_str()), 0);
}

// A session that went out of step is listed so, after the result its last series was left
// with when that says more than "not finished".
TEST_F(Recording, AnOutOfStepReplayIsListedOutOfStepAfterItsSeriesResult) {
    const struct {
        const char* series;
        int64_t desync_tick;
        const char* status;
    } cases[] = {
        {"not finished", 812, "out of step at tick 812 (desync report)"},
        {"", 812, "out of step at tick 812 (desync report)"},
        {"The series ended for nobody 1-0", 1712,
         "The series ended for nobody 1-0; out of step at tick 1712 (desync report)"},
        {"The series ended for nobody 1-0", kNoDesync, "The series ended for nobody 1-0"},
    };
    std::filesystem::create_directories(folder_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = folder_ + "/2020-01-01 step.qzreplay";
        write_replay(path, c.series, true, true, c.desync_tick);
        const auto list = replay_list_folders(folder_ + "/saved", folder_, 200);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].status, c.status);
        std::filesystem::remove(path);
    }
}

}  // namespace

TEST(ReplaySelftest, TheGroupPassesAndLeavesTheRecorderAsItWas) {
    const int32_t records = replay_recorder().record_count();
    std::string out;
    const int failures = [&] {
        int f = -1;
        out = test_support::capture_stdout([&] { f = selftest_replay(); });
        return f;
    }();
    selftest_scratch_remove();  // as a self-test run's end does: the group's folder goes with the test
    EXPECT_EQ(failures, 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 11) << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
    EXPECT_FALSE(replay_recorder().is_open());
    EXPECT_EQ(replay_recorder().record_count(), records);
}
