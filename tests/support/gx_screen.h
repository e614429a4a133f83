#pragma once
// The fixture of tests that draw through the SDK on lavapipe under a private
// Xvfb and read the screen back: a 640 x 480 window at the screen's top left,
// the log's warnings and errors captured, frames drawn until the X server shows
// what the test waits for. The log callback may run on the render worker; the
// captured lines are read by the test's thread once the frames are drained.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/start/platform.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/xvfb.h"

namespace test_support {

// What a test sets differently from the common start.
struct GxScreenOptions {
    const char* app_name = "gx screen test";
    PlatformLogLevel log_level = kPlatformLogInfo;
    int screen_width = 1400, screen_height = 1000;   // the X server's screen
    bool start_in_set_up = false;                    // start() before each test
    int show_seconds = 60;                           // how long show() draws frames at the most
};

// One line the SDK's log delivered.
struct LogLine {
    PlatformLogLevel level;
    std::string module, message;
};

class GxScreenTest : public ::testing::Test {
protected:
    explicit GxScreenTest(const GxScreenOptions& options = {});
    void SetUp() override;
    void TearDown() override;

    // The SDK started with config_ and a window of width x height.
    PlatformInfo start(uint32_t width = 640, uint32_t height = 480);
    void shutdown();

    // One frame of the scene, drawn and waited for.
    void frame(const std::function<void()>& scene);
    // Frames of the scene until the screen shows what `ready` wants (the
    // pipelines compile on their own thread, and the X server shows the last
    // image a little later), for show_seconds at the most; the last screen read.
    Screen show(const std::function<void()>& scene, const std::function<bool(const Screen&)>& ready);

    // The log callback config_ names, for a test that starts parts of the SDK by hand.
    static void capture(PlatformLogLevel level, const char* module, const char* message, uint32_t);
    // True when a warning or error of the log contains `text`; safe while the render worker logs.
    static bool logged(const std::string& text);

    // "module: message" for each warning and error of the log, cleared at SetUp.
    static std::vector<std::string> errors_;
    // Every line the log delivered at config_.logLevel, cleared at SetUp.
    static std::vector<LogLine> log_lines_;

    GxScreenOptions options_;
    Xvfb& xvfb_;  // shared by the tests of this screen size: each opens and closes its own window
    std::string old_display_;  // DISPLAY before SetUp pointed it at xvfb_
    bool display_set_ = false;
    TempDir dir_;
    PlatformConfig config_{};
    bool started_ = false;
};

}  // namespace test_support
