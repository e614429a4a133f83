// The game run under a private Xvfb: the frame loop's status lines, its end reasons
// for --frames, --seconds, a closed window and --selftest, and the order of a tick's
// steps that other modules rely on.
#include <gtest/gtest.h>

#include "platform/dvd/dvd_disc.h"
#include "tests/support/disc_fixture.h"

#include <SDL3/SDL_events.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/start/platform.h"
#include "port/src/app/command_line.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/src/frame/game_run.h"
#include "port/src/framegen/framegen.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/run_program.h"
#include "tests/support/selftest_run.h"
#include "tests/support/text_pattern.h"
#include "tests/support/xvfb.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::lines_of;

// The menu sound player of the order test: notes the loading text's opacity when
// the menu's sound of the tick starts.
int g_menu_sounds_started = 0;
int g_loading_alpha_at_menu_sound = -1;
const char* note_loading_alpha(uint16_t, uint32_t* handle) {
    ++g_menu_sounds_started;
    g_loading_alpha_at_menu_sound = game_state().loading_alpha;
    *handle = 1;
    return nullptr;
}
uint64_t menu_sound_clock() { return 1'000'000'000; }

// The retrace schedule's fake clock: only the waits and the test's stall move it,
// so a run keeps its schedule exactly unless a stall breaks it.
uint64_t g_fake_ns = 0;
std::vector<uint64_t> g_sleeps;  // the deadlines the waits slept to
uint64_t fake_now() { return g_fake_ns; }
void fake_sleep_until(uint64_t deadline) {
    g_sleeps.push_back(deadline);
    g_fake_ns = std::max(g_fake_ns, deadline);
}

// The second pass stands still for g_stall_ns of the fake clock.
int g_stall_passes = 0;
uint64_t g_stall_ns = 0;
uint64_t g_stall_end_ns = 0;
size_t g_sleeps_before_stall = 0;
bool stall_second_pass() {
    if (++g_stall_passes != 2) return false;
    g_fake_ns += g_stall_ns;
    g_stall_end_ns = g_fake_ns;
    g_sleeps_before_stall = g_sleeps.size();
    return true;
}

PortRunOptions default_options() {
    PortRunOptions options;
    std::memset(&options, 0, sizeof options);
    options.status_interval = 60;
    return options;
}

class GameRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensure_private_runtime_dir();
        // The game runs with the test disc's data, as after a disc passed its checks.
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        setenv("SDL_VIDEO_DRIVER", "x11", 1);
        unsetenv("PORT_TURBO");
        unsetenv("PORT_TRACE_FRAME");
        xvfb_ = new test_support::Xvfb();
        dir_ = new test_support::TempDir();
        if (!xvfb_->running()) return;
        settings_clear();
        port_register_settings();
        PlatformConfig config{};
        config.appName = "talvor_qz";
        config.userPath = dir_->path().c_str();
        config.cachePath = dir_->path().c_str();
        config.logLevel = kPlatformLogWarning;
        config.mem1Size = 64u << 20;  // the main memory the program starts with
        // lavapipe, taken at once: a refused CPU adapter sends the start through the
        // Vulkan driver's unloading, whose worker threads can outlive it and crash.
        config.backend = kPlatformBackendVulkan;
        config.allowCpuAdapter = 1;
        platform_initialize(0, nullptr, &config);
        // With no disc in the drive the game would show its disc message on every tick.
        disc_test::write_disc(dir_->file("qz.iso"));
        dvd_open_disc(dir_->file("qz.iso").c_str());
        // Start-up runs once per process; doing it here gives every run below the same start.
        game_init();
        started_ = true;
    }
    static void TearDownTestSuite() {
        if (started_) platform_shutdown();
        delete dir_;
        delete xvfb_;
    }
    void SetUp() override { ASSERT_TRUE(xvfb_->running()) << xvfb_->error(); }
    // A fast-forward run's silent ticks go through frame generation, whose lines a later run would show.
    void TearDown() override { framegen_clear_stats(); }

    // Runs the game with standard output captured; answers its lines.
    static std::vector<std::string> run(const PortRunOptions& options, int* result) {
        return lines_of(test_support::capture_stdout([&] { *result = port_run_game(&options); }));
    }

    static test_support::Xvfb* xvfb_;
    static test_support::TempDir* dir_;
    static bool started_;
};

test_support::Xvfb* GameRun::xvfb_ = nullptr;
test_support::TempDir* GameRun::dir_ = nullptr;
bool GameRun::started_ = false;

// A tick that frame generation records is not drained (its stream is drawn later),
// but the sync point is still named.
TEST(SyncPoint, OfARecordedTick) {
    unsetenv("PORT_GX_SYNC");
    trace_reset_for_tests();
    EXPECT_EQ(test_support::capture_stdout([] { trace_sync_point(3, "scene update"); }), "");
    trace_set_level(kTraceGxSync, 1);
    framegen_set_frame_kind(kFrameKindSilent);
    ASSERT_NE(framegen_begin_tick(3, -1, 2), 0);
    EXPECT_EQ(test_support::capture_stdout([] { trace_sync_point(3, "scene update"); }),
              "[sync] frame 3 after scene update\n");
    framegen_drop_tick();
    framegen_set_frame_kind(kFrameKindNormal);
    trace_reset_for_tests();
}

// The first session with a code of its own decides the run's result: online versus,
// then the network session, then the local versus series, then the replay.
TEST(RunResult, TheFirstSessionWithACodeDecides) {
    const struct {
        int online_versus, network, series, replay, expected;
    } cases[] = {
        {0, 0, 0, 0, 0}, {5, 4, 3, 2, 5}, {0, 4, 3, 2, 4}, {0, 0, 3, 2, 3}, {0, 0, 0, 2, 2}, {0, 4, 0, 0, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(port_run_result(c.online_versus, c.network, c.series, c.replay), c.expected)
            << c.online_versus << " " << c.network << " " << c.series << " " << c.replay;
}

// A wait shows a frame at most every 33 ms and takes the game's picture as its
// background only when it begins: during a long wait the picture presented is the
// wait screen itself, which taken again would be drawn over itself.
TEST(WaitFrame, TheBackgroundIsTakenWhenAWaitBeginsOnly) {
    constexpr uint64_t kMs = 1'000'000;
    const struct {
        bool shown_before;
        uint64_t last_ms, now_ms;
        bool show, capture;
    } cases[] = {
        {false, 0, 5, true, true},          // the first wait frame
        {true, 1000, 1020, false, false},   // within 33 ms of the last
        {true, 1000, 1033, true, false},    // the next frame of the same wait
        {true, 1000, 1500, true, false},    // 0.5 s exactly: still the same wait
        {true, 1000, 1501, true, true},     // a new wait after a pause
    };
    for (const auto& c : cases) {
        const WaitFrameStep step = port_wait_frame_step(c.shown_before, c.last_ms * kMs, c.now_ms * kMs);
        EXPECT_EQ(step.show, c.show) << c.now_ms;
        EXPECT_EQ(step.capture, c.capture) << c.now_ms;
    }
    // A wait of two seconds, a frame every 33 ms: one picture, at its start.
    bool shown = false;
    uint64_t last = 0;
    int captures = 0;
    for (uint64_t now = 10 * kMs; now < 2010 * kMs; now += kMs) {
        const WaitFrameStep step = port_wait_frame_step(shown, last, now);
        if (!step.show) continue;
        captures += step.capture ? 1 : 0;
        shown = true;
        last = now;
    }
    EXPECT_EQ(captures, 1);
}

// Passes run in the fixed order and the count of ticks, retraces and status lines agrees.
TEST_F(GameRun, FrameLimitEndsTheRunWithStatusLinesAfterEveryTick) {
    PortRunOptions options = default_options();
    options.frame_limit = 3;
    options.status_interval = 1;
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "[port] game_init");
    EXPECT_EQ(lines[1], "[port] game_init done: scene 8, entering the frame loop");
    const test_support::Pattern status(
        R"(\[port\] frame (\d)  scene 8 \(stack 0\)  retrace (\d+)  \d+\.\d ms/frame  fade 2/[0-9A-F]{2} started 0  sound a1 l0 r0 )"
        R"(\(AX frames \d+, voices 0 running, 0 in the driver table, 0 parked, 0 acquired, driver reads \d+, slowest \d+\.\d ms, )"
        R"(audio off\)  movie player 0 frame -1  dvd queue idle)");
    unsigned long retraces_first = 0;
    for (int i = 0; i < 3; ++i) {
        test_support::Match match;
        ASSERT_TRUE(status.full_match(lines[2 + i], match)) << lines[2 + i];
        EXPECT_EQ(std::stoi(match[1]), i + 1);
        // The game runs at 30 ticks a second: two retraces a tick.
        if (i > 0) EXPECT_EQ(std::stoul(match[2]), retraces_first + 2u * i);
        else retraces_first = std::stoul(match[2]);
    }
    EXPECT_EQ(lines[5], "[port] frame limit reached (3 frames)");
    EXPECT_TRUE(test_support::Pattern(R"(\[port\] ran 3 frames in \d+\.\d\d s \(\d+\.\d\d frames/s\), )"
                                      R"(final scene 8, retrace count \d+)")
                    .full_match(lines[6]))
        << lines[6];
    // A busy machine may make ticks late; the count of paced ticks is exact.
    EXPECT_TRUE(test_support::Pattern(R"(\[port\] pacing: [0-3] of 3 ticks ran late, \d+ ticks dropped )"
                                      R"(to keep pace)")
                    .full_match(lines[7]))
        << lines[7];
    EXPECT_EQ(lines[8].rfind("[port] model archives: 0 converted, 0 alive (0 released, not yet freed), 0 host bytes;", 0),
              0u)
        << lines[8];
    EXPECT_EQ(lines[9], "[port] audio off");
    EXPECT_EQ(port_frame_number(), 2);  // the last tick run
}

// The menu's sound of a tick is weighed against the game's sounds of the tick
// before, so its step comes before the scene's update. The test's sound player
// notes the loading text's opacity, which the update raises one step while a scene
// change waits.
TEST_F(GameRun, TheMenuSoundStepOfATickRunsBeforeTheScenesUpdate) {
    GameState& game = game_state();
    const uint8_t phase = game.change_phase, flags = game.flags, alpha = game.loading_alpha;
    game.change_phase = 2;
    game.flags |= kGameLoadingText;
    game.loading_alpha = 0;
    g_menu_sounds_started = 0;
    g_loading_alpha_at_menu_sound = -1;
    menu_sound_begin_test(menu_sound_clock, note_loading_alpha);
    menu_sound_request(menu::kMenuSoundDecide);
    PortRunOptions options = default_options();
    options.frame_limit = 1;
    options.status_interval = 0;
    int result = -1;
    run(options, &result);
    menu_sound_end_test();
    const int raised = game.loading_alpha;
    game.change_phase = phase;
    game.flags = flags;
    game.loading_alpha = alpha;
    EXPECT_EQ(result, 0);
    ASSERT_EQ(g_menu_sounds_started, 1);
    EXPECT_EQ(raised, kLoadingAlphaStep) << "the scene's update did not run once";
    EXPECT_EQ(g_loading_alpha_at_menu_sound, 0) << "the menu's sound started after the scene's update";
}

TEST_F(GameRun, LimitsOfZeroOrLessMeanNoneAndSecondsEndTheRun) {
    PortRunOptions options = default_options();
    options.frame_limit = -5;
    options.seconds_limit = 0.2;
    options.status_interval = 0;
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(lines.size(), 3u);
    test_support::Match match;
    ASSERT_TRUE(test_support::Pattern(R"(\[port\] time limit reached \((\d+) frames\))").full_match(lines[2], match))
        << lines[2];
    EXPECT_GT(std::stoi(match[1]), 0);
    for (const std::string& line : lines) EXPECT_EQ(line.find("[port] frame "), std::string::npos) << line;
}

TEST_F(GameRun, FastForwardRunsSeveralTicksPerShownFrameAndReportsThem) {
    settings_set_int("ff.speed", 4);
    ff_force(1);
    PortRunOptions options = default_options();
    options.frame_limit = 8;
    const uint32_t retraces_before = VIRetraceCount();
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    ff_reset();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VIRetraceCount() - retraces_before, 16u);
    bool found = false;
    for (const std::string& line : lines)
        found = found || line == "[port] fast forward: 1 times, 6 ticks run silently, 2 groups shown (2 ticks), 0 "
                                 "silent ticks shown after all, key held on 0 ticks the game did not allow";
    EXPECT_TRUE(found) << ::testing::PrintToString(lines);
}

// After a pass that stood still the schedule starts again from the stall's end: the
// next wait sleeps a whole period, and no tick runs late or is dropped. Kept, the old
// schedule would rush through the retraces it missed (a short stall) or give up the
// time as dropped ticks (a long one).
TEST_F(GameRun, AStallRestartsTheRetraceScheduleFromItsEnd) {
    const uint64_t period = VIRetracePeriod();
    for (const uint64_t stall_ms : {40u, 1000u}) {
        SCOPED_TRACE(stall_ms);
        g_fake_ns = 1'000'000'000;
        g_sleeps.clear();
        g_stall_passes = 0;
        g_stall_ns = stall_ms * 1'000'000;
        pacing_set_clock_for_tests(fake_now, fake_sleep_until);
        PortRunOptions options = default_options();
        options.frame_limit = 3;
        options.status_interval = 0;
        options.stall = stall_second_pass;
        int result = -1;
        run(options, &result);
        const TickPacing pacing = pacing_tick_stats();
        const uint32_t retraces = VIRetraceCount();
        pacing_set_clock_for_tests(nullptr, nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_GE(g_stall_passes, 2);
        ASSERT_GT(g_sleeps.size(), g_sleeps_before_stall);
        EXPECT_EQ(g_sleeps[g_sleeps_before_stall], g_stall_end_ns + period);
        EXPECT_EQ(retraces, 6u);  // two a tick, none while standing still
        EXPECT_EQ(pacing.ticks, 3u);
        EXPECT_EQ(pacing.late, 0u);
        EXPECT_EQ(pacing.dropped, 0u);
    }
}

// The one-shot screen capture keeps a picture the player must see: its silent tick is
// presented after all and a new group starts.
TEST_F(GameRun, ASilentTickWithAOneShotCaptureIsPresentedAfterAll) {
    settings_set_int("ff.speed", 4);
    ff_force(1);
    game_request_screen_capture(1);
    PortRunOptions options = default_options();
    options.frame_limit = 5;
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    ff_reset();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(game_screen_capture_requested());
    bool found = false;
    for (const std::string& line : lines)
        found = found || line == "[port] fast forward: 1 times, 3 ticks run silently, 1 groups shown (1 ticks), 1 "
                                 "silent ticks shown after all, key held on 0 ticks the game did not allow";
    EXPECT_TRUE(found) << ::testing::PrintToString(lines);
}

// A screenshot takes the picture last presented: the silent tick it is taken after is
// presented after all, so that the file shows its own frame, and a new group starts.
// Only that tick: the shot of frame 2 follows tick 1, and ticks 0 and 2 stay silent.
TEST_F(GameRun, ASilentTickWithAScreenshotAfterItIsPresentedAfterAll) {
    settings_set_int("ff.speed", 4);
    ff_force(1);
    PortRunOptions options = default_options();
    options.frame_limit = 3;
    char error[kOptionErrorBytes];
    ASSERT_TRUE(port_add_shot_frames(&options, "2", error, sizeof error)) << error;
    const std::string folder = dir_->file("fast_forward_shots");
    options.shot_folder = folder.c_str();
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    ff_reset();
    EXPECT_EQ(result, 0);
    const auto has_line = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(has_line("[port] screenshot " + folder + "/frame_00002.png: ok")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line("[port] fast forward: 1 times, 2 ticks run silently, 0 groups shown (0 ticks), 1 silent "
                         "ticks shown after all, key held on 0 ticks the game did not allow"))
        << ::testing::PrintToString(lines);
}

TEST_F(GameRun, TheGamesPauseRefusesFastForwardOnEveryTick) {
    ff_force(1);
    game_set_paused(1);
    PortRunOptions options = default_options();
    options.frame_limit = 3;
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    game_set_paused(0);
    ff_reset();
    EXPECT_EQ(result, 0);
    bool found = false;
    for (const std::string& line : lines)
        found = found || line == "[port] fast forward: 0 times, 0 ticks run silently, 0 groups shown (0 ticks), 0 "
                                 "silent ticks shown after all, key held on 3 ticks the game did not allow";
    EXPECT_TRUE(found) << ::testing::PrintToString(lines);
}

// A pause and a disc taken out both freeze the game: no scene update (a loading text
// that would rise stays out); a pause makes no capture, the disc's message only the one
// of the tick in which it first shows; the first tick after either runs the update again.
TEST_F(GameRun, APauseOrAMissingDiscStopsTheScenesUpdateAndItsCaptures) {
    GameState& game = game_state();
    const uint8_t phase = game.change_phase, flags = game.flags, alpha = game.loading_alpha;
    PortRunOptions options = default_options();
    options.status_interval = 0;
    int result = -1;
    for (const bool disc_out : {false, true}) {
        SCOPED_TRACE(disc_out ? "disc out" : "paused");
        game.change_phase = 2;
        game.flags |= kGameLoadingText;
        game.loading_alpha = 0;
        game_request_screen_capture(1);
        if (disc_out) dvd_close_disc();
        else game_set_paused(1);
        options.frame_limit = 3;
        run(options, &result);
        EXPECT_EQ(game.loading_alpha, 0);
        // The disc's message takes its picture on the tick it first shows; a pause keeps the last.
        EXPECT_EQ(game_screen_capture_requested(), disc_out ? 0 : 1);

        if (disc_out) ASSERT_TRUE(dvd_open_disc(dir_->file("qz.iso").c_str()));
        else game_set_paused(0);
        options.frame_limit = 1;
        run(options, &result);
        EXPECT_EQ(game.loading_alpha, kLoadingAlphaStep);
        EXPECT_EQ(game_screen_capture_requested(), 0);
    }
    game.change_phase = phase;
    game.flags = flags;
    game.loading_alpha = alpha;
    EXPECT_EQ(result, 0);
}

TEST_F(GameRun, ShotFramesAreTakenAfterTheirTickIntoTheirFolder) {
    PortRunOptions options = default_options();
    options.frame_limit = 4;
    char error[kOptionErrorBytes];
    ASSERT_TRUE(port_add_shot_frames(&options, "1,3,9", error, sizeof error)) << error;
    const std::string folder = dir_->file("shots");
    std::filesystem::create_directories(folder);
    options.shot_folder = folder.c_str();
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    std::vector<std::string> shots;
    for (const std::string& line : lines)
        if (line.rfind("[port] screenshot ", 0) == 0) shots.push_back(line);
    EXPECT_EQ(shots, (std::vector<std::string>{"[port] screenshot " + folder + "/frame_00001.png: ok",
                                               "[port] screenshot " + folder + "/frame_00003.png: ok"}));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"frame_00001.png", "frame_00003.png"}));

    // A missing folder is made; one that cannot be made fails the shot, which says why.
    const std::string missing = dir_->file("new/shots");
    options.shot_folder = missing.c_str();
    lines = run(options, &result);
    EXPECT_TRUE(std::filesystem::exists(missing + "/frame_00003.png"));
    const std::string below_a_file = dir_->file("shots/frame_00001.png/more");
    options.shot_folder = below_a_file.c_str();
    lines = run(options, &result);
    shots.clear();
    for (const std::string& line : lines)
        if (line.rfind("[port] screenshot ", 0) == 0) shots.push_back(line);
    const std::string why = " (the folder " + below_a_file + " cannot be made)";
    EXPECT_EQ(shots, (std::vector<std::string>{"[port] screenshot " + below_a_file + "/frame_00001.png: failed" + why,
                                               "[port] screenshot " + below_a_file + "/frame_00003.png: failed" + why}));

    // Without a folder of their own the shots go into the screenshots folder, each with its line.
    const std::string screenshots = dir_->file("screenshots");
    options.shot_folder = nullptr;
    settings_set_string("dev.screenshot_dir", (screenshots + "/").c_str());
    lines = run(options, &result);
    settings_set_string("dev.screenshot_dir", "");
    shots.clear();
    for (const std::string& line : lines)
        if (line.rfind("[port] screenshot ", 0) == 0) shots.push_back(line);
    EXPECT_EQ(shots, (std::vector<std::string>{"[port] screenshot " + screenshots + "/frame_00001.png: ok",
                                               "[port] screenshot " + screenshots + "/frame_00003.png: ok"}));
    EXPECT_TRUE(std::filesystem::exists(screenshots + "/frame_00003.png"));
}

TEST_F(GameRun, SelfTestReplacesTheLoop) {
    PortRunOptions options = default_options();
    options.self_test = 1;
    int result = -1;
    // Two short groups stand for the whole self test, which the program tests run.
    setenv("PORT_SELFTEST_SKIP", test_support::selftest_skip_all_but({"tables", "game_div"}).c_str(), 1);
    std::vector<std::string> lines = run(options, &result);
    unsetenv("PORT_SELFTEST_SKIP");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[selftest] group game_div: 0 failure(s)"), lines.end());
    // The groups that read the disc fail here (this process mounts none): the run's
    // answer follows its total.
    const auto total = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return test_support::Pattern(R"(\[selftest\] \d+ failure\(s\))").full_match(line);
    });
    ASSERT_NE(total, lines.end());
    EXPECT_EQ(result, *total == "[selftest] 0 failure(s)" ? 0 : 1);
    for (const std::string& line : lines) EXPECT_EQ(line.find("limit reached"), std::string::npos) << line;
}

// With the SDK up, each sync point drains the GX stream before naming its phase, and
// every live present writes a frame-times row.
TEST_F(GameRun, GxSyncPointsAndFrameTimesOfALiveRun) {
    const std::string times = dir_->file("frame_times.txt");
    setenv("PORT_GX_SYNC", "1", 1);
    setenv("PORT_FRAME_TIMES", times.c_str(), 1);
    trace_reset_for_tests();
    PortRunOptions options = default_options();
    options.frame_limit = 2;
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    trace_reset_for_tests();  // closes the frame-times file
    unsetenv("PORT_GX_SYNC");
    unsetenv("PORT_FRAME_TIMES");
    std::vector<std::string> syncs;
    for (const std::string& line : lines)
        if (line.rfind("[sync] ", 0) == 0) syncs.push_back(line);
    // The scene and HUD cameras exist: every pass of the tick names its sync point.
    std::vector<std::string> expected;
    for (int frame : {0, 1})
        for (const char* phase : {"scene update", "scene 3D pass", "scene_draw_3d_hudcam", "scene HUD pass", "fade_draw",
                                  "fade text", "HUD flush", "XFB copy"})
            expected.push_back("[sync] frame " + std::to_string(frame) + " after " + phase);
    EXPECT_EQ(syncs, expected);
    std::vector<std::string> rows = lines_of(test_support::read_text_file(times));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("frame work_ms interval_ms ", 0), 0u);
    EXPECT_TRUE(test_support::Pattern(R"(0 \d+\.\d{3} 0\.000( \d+){9})").full_match(rows[1])) << rows[1];
    EXPECT_TRUE(test_support::Pattern(R"(1 \d+\.\d{3} \d+\.\d{3}( \d+){9})").full_match(rows[2])) << rows[2];
    // The renderer's counters, by the header's names: the last row has the figures of a
    // frame the renderer finished, whose draws uploaded vertices, indices and uniforms, and
    // the run created pipelines for them. Queued and skipped pipelines and storage bytes may be 0.
    std::istringstream header_words(rows[0]);
    std::vector<std::string> names;
    for (std::string name; header_words >> name;) names.push_back(name);
    std::vector<std::map<std::string, uint64_t>> counters;
    for (const std::string& text : {rows[1], rows[2]}) {
        std::istringstream columns(text);
        std::map<std::string, uint64_t>& row = counters.emplace_back();
        std::string word;
        for (size_t i = 0; i < names.size() && columns >> word; ++i)
            if (i >= 3) row[names[i]] = std::stoull(word);
    }
    for (const char* column : {"draw_calls", "vertex_bytes", "index_bytes", "uniform_bytes"})
        EXPECT_GT(counters[1][column], 0u) << column << " in " << rows[2];
    EXPECT_GT(std::max(counters[0]["created_pipelines"], counters[1]["created_pipelines"]), 0u)
        << rows[1] << "\n" << rows[2];
}

TEST_F(GameRun, ZClosedWindowEndsTheRunAtTheNextPump) {
    PortRunOptions options = default_options();
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    int result = -1;
    std::vector<std::string> lines = run(options, &result);
    port_clear_window_closed();  // the runs of the other tests need the window
    EXPECT_EQ(result, 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "[port] window closed after 0 frames");
    EXPECT_EQ(lines[3].rfind("[port] ran 0 frames in ", 0), 0u);
}

}  // namespace
