// The SDK start, its window and the event list, under a private Xvfb.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "platform/start/platform.h"
#include "platform/gfx/present.h"
#include "platform/start/services.h"
#include "platform/vi/vi.h"
#include "platform/window/window.h"
#include "platform/window/x11_errors.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/gx.h"
#include "platform/os/os_time.h"
#include "tests/support/death_test_style.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise reach the headers above.
#include <X11/Xlib.h>

namespace {

// One log line as the platform reported it. The strings are copies, so a test can read them after
// the callback has returned.
struct Line {
    PlatformLogLevel level;
    std::string module, message;
};
std::vector<Line> g_lines;
void capture(PlatformLogLevel level, const char* module, const char* message, uint32_t) {
    g_lines.push_back({level, module, message});
    if (level >= kPlatformLogError) std::fprintf(stderr, "[%s] %s\n", module, message);  // the process may end here
}

std::vector<std::string> g_calls;  // neighbour services called, in order

// Walks the list up to and including kPlatformEventEnd, the only thing that marks its length. The
// result therefore always holds at least the end entry, which is why callers may use front() on it
// without a check.
std::vector<PlatformEventType> types_of(const PlatformEvent* list) {
    std::vector<PlatformEventType> types;
    for (;; ++list) {
        types.push_back(list->type);
        if (list->type == kPlatformEventEnd) break;
    }
    return types;
}

// Only the SDK's own entries: raw SDL entries of the pass are left out.
std::vector<PlatformEventType> translated(const PlatformEvent* list) {
    // Keeps the end entry, so a pass that gave only raw SDL events compares equal to a list
    // holding just kPlatformEventEnd.
    std::vector<PlatformEventType> types;
    for (PlatformEventType t : types_of(list))
        if (t != kPlatformEventSDL) types.push_back(t);
    return types;
}

// Runs each test against a freshly started platform on one X server shared by the suite. SetUp
// prepares the service table and config_ but starts nothing, so a test can still change either
// before it calls start(). A test that shuts the platform down itself must set started_ back to
// false, or TearDown shuts it down a second time.
class SdkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::ensure_private_runtime_dir();
        // Must be set before the first start, because SDL reads the driver name from the
        // environment when its video part starts. The dummy audio driver spares the tests a sound
        // device.
        setenv("SDL_VIDEO_DRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        xvfb_ = new test_support::Xvfb();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override {
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // started_ is false and no shutdown is tried.
        ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
        g_lines.clear();
        g_calls.clear();
        // The table is shared by the whole process, so it is put back to the defaults before the
        // two recording entries go in. Otherwise the entries of an earlier test would still be
        // called.
        platform::sdk_services() = platform::default_sdk_services();
        platform::sdk_services().gpu_resize_surface = [](const PlatformWindowSize& size, bool) {
            g_calls.push_back("resize " + std::to_string(size.pixelWidth) + "x" + std::to_string(size.pixelHeight));
        };
        platform::sdk_services().input_focus_lost = [] { g_calls.push_back("focus lost"); };
        config_ = PlatformConfig{};
        // The window and its events need no drawing: the Null device, asked for.
        config_.backend = kPlatformBackendNull;
        // dir_ is a member of the fixture, so it is destroyed only after TearDown has shut the
        // platform down.
        config_.userPath = dir_.path().c_str();
        config_.cachePath = dir_.path().c_str();
        config_.logCallback = capture;
    }
    void TearDown() override {
        // Shutdown comes first, while the test's service entries and log callback are still in
        // place. Resetting the table or the callback earlier would change what the shutdown calls
        // and where its lines go.
        if (started_) platform_shutdown();
        platform::sdk_services() = platform::default_sdk_services();
        platform::set_log_callback(nullptr);
    }

    // Hands over config_ as it is at this moment; later changes to it need another start. started_
    // is set whatever the start returned, so a start without a window is also shut down by
    // TearDown.
    PlatformInfo start() {
        PlatformInfo info = platform_initialize(0, nullptr, &config_);
        started_ = true;
        return info;
    }

    // Pumps until SDL's own start-up events (shown, exposed, focus) have passed.
    void settle() {
        // A fixed wait of 20 passes with 5 ms between them, about 100 ms, and not a check that the
        // events came. Tests that compare exact event lists call it first, since a late exposed or
        // focus event would add entries to their pass.
        for (int i = 0; i < 20; ++i) {
            platform_poll_events();
            SDL_Delay(5);
        }
    }

    // Asked for anew at each use, because every start makes a window with its own ID.
    uint32_t window_id() const { return SDL_GetWindowID(platform_get_window()); }

    // Everything but the type and the window ID stays zero, so a size event pushed here carries 0
    // x 0. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void push_window_event(SDL_EventType type, uint32_t id) {
        SDL_Event event{};
        event.type = type;
        event.window.windowID = id;
        ASSERT_TRUE(SDL_PushEvent(&event));
    }

    static test_support::Xvfb* xvfb_;
    test_support::TempDir dir_;
    PlatformConfig config_{};
    bool started_ = false;
};
test_support::Xvfb* SdkTest::xvfb_ = nullptr;

// Whether a process runs (a zombie that nobody reaped yet counts as ended).
bool process_runs(pid_t pid) {
    // The stat text reads like "1234 (Xvfb) S 1 ...". The name in parentheses may itself hold
    // spaces or a ')', so the last ')' is searched for. Here it is at index 10 and the state
    // letter two further, at 12. Text without a ')', or one that ends before the letter, counts as
    // a process that has ended.
    const std::string stat = test_support::read_text_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z';
}

// A test process that dies without running destructors leaves no X server behind.
TEST(PrivateXServer, EndsWithAProcessKilledBeforeItsDestructor) {
    // Carries the server's process ID from the child to this process, which has no other way to
    // learn it.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The server has to be started by a process that can be killed without ending the test run, so
    // a child makes it and then waits for the signal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        test_support::Xvfb* xvfb = new test_support::Xvfb(64, 64);  // never destroyed
        // Zero stands for a server that did not start. It is still sent, so the parent fails at
        // its ASSERT_GT with a clear value and does not wait on the pipe.
        const pid_t server = xvfb->running() ? xvfb->pid() : 0;
        if (write(report[1], &server, sizeof server) != sizeof server) _exit(2);
        pause();  // until killed
        _exit(1);
    }
    // While this process held its own copy of the write end, read could never see the end of the
    // pipe, and a child that ended without reporting would leave the test hanging.
    close(report[1]);
    pid_t server = 0;
    ASSERT_EQ(read(report[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(report[0]);
    ASSERT_GT(server, 0);
    // SIGKILL cannot be caught, so no destructor or exit handler of the child runs. waitpid then
    // collects the child, which would otherwise remain as a zombie.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The server is a child of the killed process and not of this one, so waitpid cannot be used
    // on it. Its state is polled every 10 ms for up to 10 seconds, on a clock that does not jump
    // when the system time is set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process_runs(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(process_runs(server)) << "Xvfb " << server << " outlived its test process";
    // Reached with a running server only when the expectation above failed; it keeps that failure
    // from leaving an X server on the machine.
    if (process_runs(server)) kill(server, SIGTERM);
}

}  // namespace

TEST_F(SdkTest, StartLogsItsLinesInOrderAndFillsDefaults) {
    const PlatformInfo info = start();
    // One opening line, four lines about the system and one closing line make six. The check is
    // fatal because the fixed indices below would otherwise read past the vector.
    ASSERT_GE(g_lines.size(), 6u);
    EXPECT_EQ(g_lines[0].module, "platform");
    EXPECT_EQ(g_lines[0].message, "Platform initializing");
    EXPECT_EQ(g_lines[0].level, kPlatformLogInfo);
    const char* report[] = {"CPU model: ", "Memory: ", "Architecture: x86_64", "OS: Linux "};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_lines[1 + i].module, "platform::system_info");
        // rfind with position 0 can match only at the very start, so this tests for a prefix. The
        // processor name and memory size differ between machines and are not compared.
        EXPECT_EQ(g_lines[1 + i].message.rfind(report[i], 0), 0u) << g_lines[1 + i].message;
    }
    // Index 2 is the line that begins with "Memory: ", the second of the four prefixes.
    EXPECT_NE(g_lines[2].message.find(" MiB"), std::string::npos);
    EXPECT_EQ(g_lines.back().module, "platform");
    EXPECT_EQ(g_lines.back().message, "Using framebuffer size 1280x960 scale 1");

    EXPECT_EQ(info.backend, kPlatformBackendNull);
    ASSERT_NE(info.window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(info.window), "Platform");
    EXPECT_EQ(info.windowSize.width, 1280u);
    EXPECT_EQ(info.windowSize.height, 960u);
    EXPECT_NE(platform::window::get_sdl_renderer(), nullptr);  // the null backend draws the menu through SDL
    // The configuration left both values at zero; these are the values the start put in their
    // place.
    EXPECT_EQ(platform::config().msaaSamples, 1u);
    EXPECT_EQ(platform::config().maxAnisotropy, 16u);
    EXPECT_STREQ(info.userPath, dir_.path().c_str());
    EXPECT_TRUE(platform::gfx::render_worker::is_running());
}

TEST_F(SdkTest, TheStartFillsTheServiceEntriesNoOneSet) {
    // The table lives below the window, empty; the start keeps what was set before it.
    auto resize = [](const PlatformWindowSize&, bool) { g_calls.push_back("resize"); };
    // Also removes the two recording entries SetUp installed, so that a filled entry seen after
    // the start can only come from the start itself.
    platform::sdk_services() = platform::SdkServices{};
    platform::sdk_services().gpu_resize_surface = resize;
    start();
    const platform::SdkServices& services = platform::sdk_services();
    // A lambda has a type of its own. The cast turns it into the plain function pointer that the
    // table stores, so that the two addresses can be compared.
    EXPECT_EQ(services.gpu_resize_surface, static_cast<void (*)(const PlatformWindowSize&, bool)>(resize));
    EXPECT_NE(services.gpu_initialize, nullptr);
    EXPECT_NE(services.imgui_process_event, nullptr);
    EXPECT_NE(services.input_remap_controller_device, nullptr);
}

TEST_F(SdkTest, AllZeroConfigurationTakesTheDefaults) {
    // On Linux, SDL derives the per-user data folder from this variable. Pointing it at the
    // temporary folder keeps the default user path out of the real home folder. It is removed
    // right after the start so that later tests do not inherit it.
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    // Drops what SetUp had filled in as well: the Null backend, both paths and the log callback.
    // g_lines therefore tells nothing in this test.
    config_ = PlatformConfig{};
    const PlatformInfo info = start();
    unsetenv("XDG_DATA_HOME");
    EXPECT_STREQ(SDL_GetWindowTitle(info.window), "Platform");
    EXPECT_EQ(std::string(info.userPath), dir_.path() + "/Platform/");
    EXPECT_STREQ(info.cachePath, info.userPath);
    EXPECT_NE(std::string(platform::config().basePath).find("/tests/"), std::string::npos);
    EXPECT_EQ(platform::config().logLevel, kPlatformLogDebug);
    EXPECT_EQ(platform::log_callback(), nullptr);
    EXPECT_EQ(info.windowSize.width, 1280u);
}

TEST_F(SdkTest, WindowGeometryFromTheConfiguration) {
    // 100 x 100 is raised to the smallest size, 640 x 480. In 800 x 0 a single zero makes both
    // sides take the default, so the 800 is not kept. 1000 x 700 is large enough and is used
    // unchanged.
    struct Case {
        uint32_t width, height, expect_width, expect_height;
    } cases[] = {{100, 100, 640, 480}, {800, 0, 1280, 960}, {1000, 700, 1000, 700}};
    for (const Case& c : cases) {
        config_.windowWidth = c.width;
        config_.windowHeight = c.height;
        config_.windowX = -1;
        config_.windowY = 50;
        config_.appName = "Geometry";
        const PlatformInfo info = start();
        EXPECT_EQ(info.windowSize.width, c.expect_width);
        EXPECT_EQ(info.windowSize.height, c.expect_height);
        EXPECT_STREQ(SDL_GetWindowTitle(info.window), "Geometry");
        // Each case needs a start of its own, so the platform is shut down inside the loop. After
        // that the window pointer is null and the reported size is zero, rather than the values of
        // the closed window.
        platform_shutdown();
        started_ = false;
        EXPECT_EQ(platform_get_window(), nullptr);
        EXPECT_EQ(platform_get_window_size().width, 0u);
    }
}

TEST_F(SdkTest, CloseQuitAndOtherWindows) {
    start();
    settle();
    // A second window of the same process, never shown, whose close request must not be taken for
    // that of the platform's window.
    SDL_Window* other = SDL_CreateWindow("other", 100, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr);
    // Making the window can bring events of its own, and they have to pass before the exact lists
    // below are compared.
    settle();

    // The translated exit entry comes before the raw SDL entry that caused it. For the other
    // window the raw entry comes alone, while a quit event, which names no window, gives the same
    // list as this one.
    push_window_event(SDL_EVENT_WINDOW_CLOSE_REQUESTED, window_id());
    EXPECT_EQ(types_of(platform_poll_events()),
              (std::vector<PlatformEventType>{kPlatformEventExit, kPlatformEventSDL, kPlatformEventEnd}));

    push_window_event(SDL_EVENT_WINDOW_CLOSE_REQUESTED, SDL_GetWindowID(other));
    EXPECT_EQ(types_of(platform_poll_events()),
              (std::vector<PlatformEventType>{kPlatformEventSDL, kPlatformEventEnd}));

    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(types_of(platform_poll_events()),
              (std::vector<PlatformEventType>{kPlatformEventExit, kPlatformEventSDL, kPlatformEventEnd}));
    SDL_DestroyWindow(other);
}

TEST_F(SdkTest, ResizeReconfiguresTheSurfaceBeforeItsEntry) {
    start();
    settle();
    // This first pass absorbs any size change still outstanding, so the next event is sure to find
    // the size unchanged.
    push_window_event(SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED, window_id());
    platform_poll_events();
    // An unchanged size re-configures nothing but still gives its entry, before the raw one.
    g_calls.clear();
    push_window_event(SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED, window_id());
    const PlatformEvent* list = platform_poll_events();
    EXPECT_EQ(translated(list), (std::vector<PlatformEventType>{kPlatformEventWindowResized, kPlatformEventEnd}));
    EXPECT_EQ(list[0].type, kPlatformEventWindowResized);
    EXPECT_EQ(list[1].type, kPlatformEventSDL);
    PlatformWindowSize size{};
    // The payload is copied out by bytes, so the entry needs neither the alignment nor the type of
    // the structure. The pushed event carried 0 x 0, so the 1280 expected below has to come from
    // the window and not from the event.
    std::memcpy(&size, list[0].payload, sizeof(size));
    EXPECT_EQ(size.pixelWidth, 1280u);
    EXPECT_EQ(size.renderHeight, 960u);
    EXPECT_TRUE(g_calls.empty());

    // A real resize reaches the surface with the new pixel size.
    g_calls.clear();
    // The window manager and the X server act on this in their own time. Even after SDL_SyncWindow
    // the event may take further passes, hence the loop of up to 50 passes with 5 ms between them.
    SDL_SetWindowSize(platform_get_window(), 800, 600);
    SDL_SyncWindow(platform_get_window());
    bool resized = false;
    for (int i = 0; i < 50 && !resized; ++i) {
        for (const PlatformEvent* e = platform_poll_events(); e->type != kPlatformEventEnd; ++e) {
            if (e->type != kPlatformEventWindowResized) continue;
            std::memcpy(&size, e->payload, sizeof(size));
            // Assigned and not accumulated: when one pass holds several resize entries, the last
            // one decides, so an intermediate size does not end the wait.
            resized = size.pixelWidth == 800;
        }
        SDL_Delay(5);
    }
    EXPECT_TRUE(resized);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "resize 800x600"), g_calls.end());
}

TEST_F(SdkTest, RenderModeChangesAskForOneDeferredResize) {
    start();
    settle();
    auto count_resizes = [] {
        // Each comparison adds 0 or 1. The pass also uses up the pending resize, so calling this
        // twice without a new mode gives 0 the second time.
        int count = 0;
        for (PlatformEventType t : types_of(platform_poll_events())) count += t == kPlatformEventWindowResized;
        return count;
    };
    uint32_t w = 0, h = 0;
    VIRenderSize(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    VIRenderMode mode{};
    // The height goes from the default 480 to 448, which is a change and asks for one resize.
    // Setting the same mode again asks for none, and a null mode goes back to 640 x 480, a change
    // once more.
    mode.fbWidth = 640;
    mode.efbHeight = 448;
    VIConfigureRenderMode(&mode);
    EXPECT_EQ(count_resizes(), 1);
    VIConfigureRenderMode(&mode);
    EXPECT_EQ(count_resizes(), 0);
    VIConfigureRenderMode(nullptr);
    EXPECT_EQ(count_resizes(), 1);
    VIRenderSize(&w, &h);
    EXPECT_EQ(h, 480u);
}

TEST_F(SdkTest, FocusHiddenAndThePauseEvents) {
    start();
    settle();
    g_calls.clear();
    // Losing the focus gives no translated entry of its own; it shows only in the call to the
    // input service and in the raw entry.
    push_window_event(SDL_EVENT_WINDOW_FOCUS_LOST, window_id());
    EXPECT_EQ(translated(platform_poll_events()), (std::vector<PlatformEventType>{kPlatformEventEnd}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"focus lost"}));

    // A hidden window always pauses, and stops the console clock.
    SDL_HideWindow(platform_get_window());
    SDL_SyncWindow(platform_get_window());
    push_window_event(SDL_EVENT_WINDOW_MOVED, window_id());
    EXPECT_EQ(translated(platform_poll_events()).front(), kPlatformEventPaused);
    EXPECT_FALSE(platform_begin_frame());
    // Two readings 5 ms apart must be equal, not merely close, as the clock stands still while the
    // window is hidden.
    const int64_t stood = platform::clock_virtual_now();
    SDL_Delay(5);
    EXPECT_EQ(platform::clock_virtual_now(), stood);

    SDL_ShowWindow(platform_get_window());
    SDL_SyncWindow(platform_get_window());
    bool unpaused = false;
    for (int i = 0; i < 20 && !unpaused; ++i) {
        push_window_event(SDL_EVENT_WINDOW_MOVED, window_id());  // the paused pump waits for an event
        for (PlatformEventType t : translated(platform_poll_events())) unpaused |= t == kPlatformEventUnpaused;
    }
    // The unpaused entry may come in any of the 20 passes, since the window's flags change only
    // once SDL has learned that it is shown.
    EXPECT_TRUE(unpaused);
    EXPECT_GE(platform::clock_virtual_now(), stood);
}

TEST_F(SdkTest, FramesReachTheRenderWorker) {
    // The service entries are plain function pointers, so their lambdas cannot capture anything
    // and reach these through static storage. Statics outlive the test body, so both are set again
    // before use.
    static std::vector<std::string> steps;
    static WGPUSurfaceGetCurrentTextureStatus status;
    steps.clear();
    status = WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal;
    platform::SdkServices& services = platform::sdk_services();
    services.gpu_draw_to_surface = [] {
        // Records the thread as well as the call: drawing has to happen on the render worker, not
        // on the thread that ends the frame.
        steps.push_back(platform::gfx::render_worker::is_worker_thread() ? "draw on worker" : "draw elsewhere");
        return status;
    };
    services.gpu_submit_frame = [] { steps.push_back("submit"); };
    services.gpu_present_surface = [] {
        steps.push_back("present");
        return true;
    };
    services.gfx_record_present = [] { steps.push_back("record"); };
    services.gpu_refresh_surface = [](bool recreate) { steps.push_back(recreate ? "recreate" : "reconfigure"); };
    start();
    settle();
    ASSERT_TRUE(platform_begin_frame());
    platform_end_frame();
    // The steps are added by the worker, so the list is compared only after its queue has been
    // drained.
    platform::gfx::render_worker::drain();
    EXPECT_EQ(steps, (std::vector<std::string>{"draw on worker", "submit", "present", "record"}));
    for (const Line& line : g_lines) EXPECT_NE(line.message, "Skipping present; window not presentable");

    // An outdated surface texture: no picture, the frame's work still submitted,
    // two info lines, and a re-configuration at the next pump.
    steps.clear();
    g_lines.clear();
    // Read by the draw entry when the next frame is drawn. With this status "present" and "record"
    // must be missing, "submit" must remain, and the poll below adds "reconfigure", the refresh
    // call with recreate false.
    status = WGPUSurfaceGetCurrentTextureStatus_Outdated;
    ASSERT_TRUE(platform_begin_frame());
    platform_end_frame();
    platform::gfx::render_worker::drain();
    platform_poll_events();
    EXPECT_EQ(steps, (std::vector<std::string>{"draw on worker", "submit", "reconfigure"}));
    std::vector<std::string> messages;
    for (const Line& line : g_lines)
        if (line.module == "platform") messages.push_back(line.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"Skipping present; window not presentable",
                                                  "Surface texture is Outdated, reconfiguring swapchain"}));

    // Without a presentable window no frame begins, so no platform_end_frame follows. The flag
    // belongs to the window module and not to the fixture, so it is put back at once.
    platform::window::set_presentable(false);
    EXPECT_FALSE(platform_begin_frame());
    platform::window::set_presentable(true);
}

TEST(WindowRules, RenderSize) {
    // At scale 2 the height is 480 * 2 = 960, and the 16:9 window gives a width of 960 * 1920 /
    // 1080 = 1706.7, rounded to 1707; a fixed aspect uses 640:480 and gives 1280. Scale 0 starts
    // from the window's own height, so fixed gives 1080 * 4 / 3 = 1440. At 800 x 1200 that way
    // would give a width of only 320, so the width stays 640 and the height becomes 640 * 1200 /
    // 800 = 960. With 640 x 448 at 1.5, the width is 960 and the height 960 * 3 / 4 = 720.
    struct Case {
        uint32_t pw, ph;
        float scale;
        uint32_t vw, vh;
        bool fixed;
        uint32_t w, h;
    } cases[] = {
        {1920, 1080, 2.0f, 640, 480, false, 1707, 960},
        {1920, 1080, 2.0f, 640, 480, true, 1280, 960},
        {1920, 1080, 0.0f, 640, 480, false, 1920, 1080},
        {1920, 1080, 0.0f, 640, 480, true, 1440, 1080},
        {800, 1200, 1.0f, 640, 480, false, 640, 960},   // a tall window keeps the VI width
        {1280, 960, 1.5f, 640, 448, false, 960, 720},  // a wider VI mode keeps the scaled width
        {1280, 0, 1.0f, 640, 480, false, 640, 480},      // no aspect: the VI size
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        platform::window::compute_render_size(c.pw, c.ph, c.scale, c.vw, c.vh, c.fixed, w, h);
        EXPECT_EQ(w, c.w) << c.pw << "x" << c.ph << " scale " << c.scale << " fixed " << c.fixed;
        EXPECT_EQ(h, c.h) << c.pw << "x" << c.ph << " scale " << c.scale << " fixed " << c.fixed;
    }
}

TEST(WindowRules, PauseRule) {
    const SDL_WindowFlags focus = SDL_WINDOW_INPUT_FOCUS, hidden = SDL_WINDOW_HIDDEN, mini = SDL_WINDOW_MINIMIZED;
    struct Step {
        SDL_WindowFlags flags;
        bool presentable, pause_on_focus_loss, paused;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"no focus yet never pauses", {{0, true, true, false}, {mini, true, true, false}}},
        {"hidden always pauses", {{hidden, true, false, true}, {hidden | focus, true, false, true}}},
        {"not presentable pauses", {{focus, false, false, true}}},
        {"focus loss pauses once focused", {{focus, true, true, false}, {0, true, true, true},
                                            {focus | mini, true, true, true}, {focus, true, true, false}}},
        {"focus loss ignored when switched off", {{focus, true, false, false}, {0, true, false, false}}},
    };
    for (const Case& c : cases) {
        // The rule updates this through its argument, and it lives for one case so that the steps
        // build on each other. Flags of 0 with the same settings give false before the window ever
        // had the focus and true afterwards; sharing the variable between cases would spoil the
        // first kind.
        bool had_focus = false;
        for (const Step& s : c.steps)
            EXPECT_EQ(platform::window::pause_rule(s.flags, s.presentable, s.pause_on_focus_loss, had_focus), s.paused)
                << c.name;
    }
}

// A video driver SDL does not have, or one of its drivers without a screen, is no
// fault of the program: the start returns without a window and says why, as the
// probe the host asks before it makes anything does.
TEST(SdkStart, AVideoDriverWithoutAScreenOrUnknownGivesNoWindowAndSaysWhy) {
    // In this style gtest starts the test program anew for each child and does not merely fork it,
    // so the child has no SDL state or threads left over from earlier tests.
    const test_support::DeathTestStyle style("threadsafe");
    const test_support::TempDir folders;  // the start's user and cache folders, of this test alone
    const struct {
        const char* driver;
        PlatformDisplay state;
    } cases[] = {
        {"no-such-driver", PlatformDisplay::driver_unknown},
        {"offscreen", PlatformDisplay::driver_screenless},
        {"dummy", PlatformDisplay::driver_screenless},
        {"evdev", PlatformDisplay::driver_screenless},
        // SDL starts a driver without a screen only by its exact name, alone.
        {"OFFSCREEN", PlatformDisplay::driver_not_started},
        {"dummy,no-such-driver", PlatformDisplay::driver_not_started},
    };
    // Expectations that fail inside the child would not reach the parent. The child therefore
    // prints both results in one line and exits with 0 either way, and the parent judges that
    // line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        // In a child of its own: the driver is read from the environment when SDL's video starts.
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEO_DRIVER", c.driver, 1);
                const bool probed = platform_probe_display() == c.state;
                PlatformConfig config{};
                config.userPath = folders.path().c_str();
                config.cachePath = folders.path().c_str();
                const PlatformInfo info = platform_initialize(0, nullptr, &config);
                const bool started = info.window == nullptr && platform_display_state() == c.state;
                std::fprintf(stderr, "probe %s, start %s\n", probed ? "right" : "wrong", started ? "right" : "wrong");
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "probe right, start right");
    }
}

// SDL keeps a second connection to the X server beside the one it draws on, which
// Xlib would end the process over with 1 and its own line when the server ends
// under the teardown: once the run's end is decided, the process ends with it.
TEST(SdkEnd, AnXServerThatEndsUnderTheTeardownEndsTheProcessAsTheRunDecided) {
    const test_support::DeathTestStyle style("threadsafe");
    const test_support::TempDir folders;
    // The exit code tells how far the child came: 2 for no X server, 3 for no window, 0 for a
    // teardown that never noticed the lost connection, and 7 for the expected end. The exit rule
    // has to be registered before the server is ended, and the display name copied before the
    // server object is gone. The '$' in the pattern requires the agreed line to be the last
    // output, so a further line printed after it fails the test.
    EXPECT_EXIT(
        {
            test_support::ensure_private_runtime_dir();
            setenv("SDL_VIDEO_DRIVER", "x11", 1);
            auto server = std::make_unique<test_support::Xvfb>(640, 480);
            if (!server->running()) {
                std::fprintf(stderr, "no server: %s\n", server->error().c_str());
                std::_Exit(2);
            }
            PlatformConfig config{};
            config.backend = kPlatformBackendNull;
            config.userPath = folders.path().c_str();
            config.cachePath = folders.path().c_str();
            if (platform_initialize(0, nullptr, &config).window == nullptr) std::_Exit(3);
            platform::window::end_process_when_x11_lost(7, "the run ends as it was decided");
            const std::string display = server->display();
            server.reset();
            setenv("DISPLAY", display.c_str(), 1);  // as the run had it
            platform::window::shutdown();
            std::fprintf(stderr, "the teardown met no lost connection\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(7), "the run ends as it was decided\n$");
}

// The adapter walk on a machine whose only adapters are software ones: every
// backend is tried for a hardware adapter first, then the first that has a CPU
// adapter is taken with one warning; with none, the Null device, said once. On a
// machine without a GPU device node, the first software adapter ends the hardware
// walk. A configured backend comes first and is asked again at its own place in
// the default order.
struct WalkCase {
    const char* what;
    PlatformBackend configured;
    bool cpu_adapters;
    bool software_only;
    // Each attempt is the backend's number, with " cpu" added when software adapters were allowed.
    // In the cases below, 4 is Vulkan, 6 OpenGL ES, 2 Direct3D 12, 1 Direct3D 11 and 8 the Null
    // device.
    std::vector<std::string> attempts;
    PlatformBackend backend;
    std::vector<std::string> warnings;
};

// Globals, because walk_initialize goes into the table as a plain function pointer. The test sets
// the two switches before each start and reads the attempts after it.
std::vector<std::string> g_attempts;
bool g_cpu_adapters = true;
bool g_software_only = false;
// Set only when an attempt succeeds; the test's gpu_is_null_adapter entry answers from it, because
// the device that really runs is the Null one in every case.
PlatformBackend g_taken = kPlatformBackendAuto;

// An adapter offered stands on WebGPU's Null device, which needs no driver; the
// walk is told which backend it took. Direct3D never starts, as on Linux.
bool walk_initialize(PlatformBackend backend, bool allow_cpu) {
    g_attempts.push_back(std::to_string(backend) + (allow_cpu ? " cpu" : ""));
    const bool direct3d = backend == kPlatformBackendD3D12 || backend == kPlatformBackendD3D11;
    // Without allow_cpu only Null is offered, so the hardware pass fails for every other backend.
    // With Direct3D 12 configured and software adapters present, "2", "4" and "6" are refused, "2
    // cpu" is refused as Direct3D, and "4 cpu" is taken, which makes Vulkan the result.
    const bool offered = backend == kPlatformBackendNull || (allow_cpu && g_cpu_adapters && !direct3d);
    if (!offered || !platform::gpu::initialize(kPlatformBackendNull, allow_cpu)) return false;
    g_taken = backend;
    return true;
}

TEST_F(SdkTest, WithoutAHardwareAdapterOrTheBackendAskedTheWalkSaysWhatDraws) {
    const std::string software = "No GPU adapter was found: drawing in software on the CPU adapter, which is slow";
    const std::string black = "No adapter that draws was found: the window stays black (WebGPU's Null device)";
    // A configured backend is tried first and then again in its default place during the hardware
    // pass, but only once in the CPU pass. OpenGL ES thus gives "6", "4", "6" and then "6 cpu", "4
    // cpu". When no GPU device node exists, "6" is missing from the first pass, because the walk
    // turns to software right after "4". The last column also fixes the order of the warnings.
    const WalkCase cases[] = {
        {"software adapters", kPlatformBackendAuto, true, false, {"4", "6", "4 cpu"}, kPlatformBackendVulkan,
         {software}},
        {"software adapters, no GPU device node", kPlatformBackendAuto, true, true, {"4", "4 cpu"},
         kPlatformBackendVulkan, {software}},
        {"no adapter", kPlatformBackendAuto, false, false, {"4", "6", "4 cpu", "6 cpu", "8"}, kPlatformBackendNull,
         {black}},
        {"no adapter, OpenGL ES configured", kPlatformBackendOpenGLES, false, false,
         {"6", "4", "6", "6 cpu", "4 cpu", "8"}, kPlatformBackendNull,
         {"OpenGLES was asked for but did not start: drawing with Null", black}},
        {"software adapters, Vulkan configured", kPlatformBackendVulkan, true, false, {"4", "4", "6", "4 cpu"},
         kPlatformBackendVulkan, {software}},
        // A backend this system lacks (Direct3D on Linux): one line names the one that draws instead.
        {"software adapters, D3D12 configured", kPlatformBackendD3D12, true, false, {"2", "4", "6", "2 cpu", "4 cpu"},
         kPlatformBackendVulkan, {software, "D3D12 was asked for but did not start: drawing with Vulkan"}},
        {"software adapters, D3D11 configured", kPlatformBackendD3D11, true, false, {"1", "4", "6", "1 cpu", "4 cpu"},
         kPlatformBackendVulkan, {software, "D3D11 was asked for but did not start: drawing with Vulkan"}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_lines.clear();
        g_attempts.clear();
        g_cpu_adapters = c.cpu_adapters;
        g_software_only = c.software_only;
        platform::sdk_services().gpu_initialize = walk_initialize;
        platform::sdk_services().gpu_software_only = [] { return g_software_only; };
        platform::sdk_services().gpu_is_null_adapter = [] { return g_taken == kPlatformBackendNull; };
        config_.backend = c.configured;
        const PlatformInfo info = start();
        EXPECT_EQ(g_attempts, c.attempts);
        EXPECT_EQ(info.backend, c.backend);
        std::vector<std::string> warnings;
        for (const Line& line : g_lines)
            if (line.level >= kPlatformLogWarning) warnings.push_back(line.module + ": " + line.message);
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings) expected.push_back("platform: " + warning);
        // Each warning is compared with its module name in front, so a warning or error from
        // another module fails the case too.
        EXPECT_EQ(warnings, expected);
        platform_shutdown();
        started_ = false;
    }
    // The Null device asked for is no news.
    g_lines.clear();
    // The walk entries of the last case are still in the table, so the Null device is accepted on
    // request and gpu_is_null_adapter answers true. The black-window warning must still not
    // appear, since it is meant for a fallback and not for a choice.
    config_.backend = kPlatformBackendNull;
    start();
    for (const Line& line : g_lines) EXPECT_LT(line.level, kPlatformLogWarning) << line.message;
}

// The last request before a poll wins; the poll stores it where the FIFO processor
// reads it.
TEST_F(SdkTest, TheWidescreenRequestIsStoredAtTheNextPoll) {
    start();
    platform_set_widescreen(1);
    platform_poll_events();
    EXPECT_EQ(platform::gx::decoded_state().widescreen, 1u);
    // Two requests before one poll: were the first kept, or the two handled in some other order,
    // the value would still be 1.
    platform_set_widescreen(1);
    platform_set_widescreen(0);
    platform_poll_events();
    EXPECT_EQ(platform::gx::decoded_state().widescreen, 0u);
    platform_poll_events();  // nothing pending: nothing changes
    EXPECT_EQ(platform::gx::decoded_state().widescreen, 0u);
}

TEST(SdkStart, DefaultBackendsAndSetters) {
    size_t count = 0;
    const PlatformBackend* order = platform_get_default_backends(&count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(order[0], kPlatformBackendVulkan);
    EXPECT_EQ(order[2], kPlatformBackendNull);
    // The count pointer may be null, and both calls return the same array, so the caller has
    // nothing to free.
    EXPECT_EQ(platform_get_default_backends(nullptr), order);
    // A value outside the known filters becomes 0 and is not stored as given; 1 is accepted
    // unchanged.
    platform_set_present_filter(7);
    EXPECT_EQ(platform::present_filter(), 0u);
    platform_set_present_filter(1);
    EXPECT_EQ(platform::present_filter(), 1u);
    platform_set_clock_rate(3.0f);
    EXPECT_EQ(platform_get_clock_rate(), 3.0f);
    // The clock rate holds for the whole process, so it goes back to normal speed for the tests
    // that follow.
    platform_set_clock_rate(1.0f);
}

TEST_F(SdkTest, SurfaceOnTheWindowsX11Handles) {
    start();
    char error[256] = {};
    WGPUInstance instance = platform::gpu::create_instance(nullptr, error, sizeof(error));
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_EQ(platform::window::create_surface(nullptr, platform_get_window(), "Surface"), nullptr);
    EXPECT_EQ(platform::window::create_surface(instance, nullptr, "Surface"), nullptr);
    WGPUSurface surface = platform::window::create_surface(instance, platform_get_window(), "Surface");
    EXPECT_NE(surface, nullptr);
    // The surface is released before its instance, and both go before TearDown closes the window
    // the surface was made on.
    if (surface != nullptr) wgpuSurfaceRelease(surface);
    wgpuInstanceRelease(instance);
}

// The X errors that reached the handler set before the start.
std::vector<int> g_earlier_handler_errors;
// Returns to the caller, whereas Xlib's default handler would end the process. Xlib ignores the
// returned value.
int earlier_handler(Display*, XErrorEvent* error) {
    g_earlier_handler_errors.push_back(error->error_code);
    return 0;
}

TEST_F(SdkTest, AWindowThatVanishedWhileAskedAboutEndsNoRunAndOtherXErrorsGoOn) {
    g_earlier_handler_errors.clear();
    // Installed before start(), so that the platform finds it as the earlier handler and can pass
    // errors on to it. The handler it replaced is kept and put back at the end.
    const XErrorHandler before = XSetErrorHandler(earlier_handler);
    start();
    // A connection of the test's own is enough, because Xlib has one error handler for the whole
    // process, whichever connection the error came from.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // What a window manager does to a frame that SDL then asks about.
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    int x = 0, y = 0;
    Window child = 0;
    // The window is already destroyed, so the server answers with BadWindow. This is the error the
    // platform has to log and not pass on.
    XTranslateCoordinates(display, gone, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    // Waits until the server has handled every request so far, so the handler has run for this
    // error before the next one is provoked.
    XSync(display, False);
    EXPECT_EQ(XGetAtomName(display, 0x0fffffff), nullptr);  // an atom no one made
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(before);

    // Exactly one entry: BadAtom was passed on, and the BadWindow before it was not.
    EXPECT_EQ(g_earlier_handler_errors, std::vector<int>{BadAtom});
    EXPECT_TRUE(std::any_of(g_lines.begin(), g_lines.end(), [](const Line& line) {
        return line.message.find("an X window vanished while asked about") != std::string::npos;
    }));
}

TEST_F(SdkTest, ControllersWheelAndDroppedTexts) {
    static std::vector<std::string> calls;
    calls.clear();
    platform::SdkServices& services = platform::sdk_services();
    services.input_open_controller = [](uint32_t id) -> uint32_t {
        calls.push_back("open " + std::to_string(id));
        // 0xFFFFFFFF is the answer for a controller that could not be opened; any other controller
        // gets its own number back.
        return id == 7 ? 0xFFFFFFFF : id;  // controller 7 is refused
    };
    services.input_add_controller_device = [](uint32_t id) { calls.push_back("add " + std::to_string(id)); };
    services.input_remove_controller_device = [](uint32_t id) { calls.push_back("remove " + std::to_string(id)); };
    services.input_close_controller = [](uint32_t id) { calls.push_back("close " + std::to_string(id)); };
    services.input_initialize_sdl = [] { calls.push_back("initialize"); };
    start();
    settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize"}));  // on the first poll only
    calls.clear();

    auto push_device = [](SDL_EventType type, uint32_t id) {
        SDL_Event event{};
        event.type = type;
        event.gdevice.which = id;
        SDL_PushEvent(&event);
    };
    push_device(SDL_EVENT_GAMEPAD_ADDED, 42);
    push_device(SDL_EVENT_GAMEPAD_ADDED, 7);
    push_device(SDL_EVENT_GAMEPAD_REMOVED, 42);
    std::vector<std::pair<PlatformEventType, uint32_t>> devices;
    for (const PlatformEvent* e = platform_poll_events(); e->type != kPlatformEventEnd; ++e) {
        if (e->type != kPlatformEventControllerAdded && e->type != kPlatformEventControllerRemoved) continue;
        uint32_t id = 0;
        // The payload of a controller entry begins with the number that the open call returned, or
        // with the removed device's number.
        std::memcpy(&id, e->payload, sizeof(id));
        devices.push_back({e->type, id});
    }
    // The refused controller 7 still gives an added entry, with 0xFFFFFFFF in place of a number,
    // but no "add 7" call follows its "open 7". On removal the device is taken from the input side
    // first and closed after that.
    EXPECT_EQ(devices, (std::vector<std::pair<PlatformEventType, uint32_t>>{
                           {kPlatformEventControllerAdded, 42},
                           {kPlatformEventControllerAdded, 0xFFFFFFFF},
                           {kPlatformEventControllerRemoved, 42}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"open 42", "add 42", "open 7", "remove 42", "close 42"}));

    // The wheel record holds this pass's wheel and is reset by the next pump.
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.windowID = window_id();
    wheel.wheel.x = 0.5f;
    wheel.wheel.y = -2.0f;
    SDL_PushEvent(&wheel);
    platform_poll_events();
    EXPECT_EQ(platform::window::mouse_wheel().x, 0.5f);
    EXPECT_EQ(platform::window::mouse_wheel().y, -2.0f);
    // A pass without a wheel event must bring the record back to zero, or one turn of the wheel
    // would seem to go on for ever.
    platform_poll_events();
    EXPECT_EQ(platform::window::mouse_wheel().y, 0.0f);

    // A dropped file's text stays readable in the raw entry after its source is gone.
    std::string path = "/tmp/dropped file.iso";
    SDL_Event drop{};
    drop.type = SDL_EVENT_DROP_FILE;
    drop.drop.windowID = window_id();
    drop.drop.data = path.c_str();
    SDL_PushEvent(&drop);
    const PlatformEvent* list = platform_poll_events();
    // Overwrites the characters in place, as the length stays the same. An entry that still
    // pointed into this string would now read as a row of 'x'.
    path.assign(path.size(), 'x');
    bool found = false;
    for (const PlatformEvent* e = list; e->type != kPlatformEventEnd; ++e) {
        if (e->type != kPlatformEventSDL) continue;
        SDL_Event raw;
        // This copies the event and the pointer in it, not the text. The text read below must
        // therefore belong to the event list.
        std::memcpy(&raw, e->payload, sizeof(raw));
        if (raw.type != SDL_EVENT_DROP_FILE) continue;
        found = true;
        EXPECT_STREQ(raw.drop.data, "/tmp/dropped file.iso");
    }
    // Without this check, a list that lacks the drop event would pass, as the comparison inside
    // the loop would never run.
    EXPECT_TRUE(found);
}
