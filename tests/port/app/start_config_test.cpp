#include <gtest/gtest.h>

#include <utility>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/start/platform.h"
#include "port/src/card/card_folder.h"
#include "port/src/app/command_line.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/display/display.h"
#include "port/src/display/display_settings.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"
#include "port/src/display/shader_message.h"
#include "port/src/display/window_start.h"
#include "tests/support/run_program.h"

namespace {

class StartConfig : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        paths_reset();
        paths_decide(nullptr, dir_.path().c_str());
        port_register_settings();
        // A normal start, whatever placement PORT_WINDOW_MINIMIZED asks of the test runs.
        window_start_mode_set(0);
    }
    void TearDown() override {
        window_start_reset();
        for (const char* name :
             {"PORT_GPU_BACKEND_RAW", "PORT_ALLOW_CPU_ADAPTER", "PORT_PIPELINE_SEED", "PORT_PIPELINE_WAIT_MS"})
            unsetenv(name);
        settings_clear();
        paths_reset();
    }
    void set(const char* key, const char* text) {
        ASSERT_EQ(settings_set_from_text(key, text, SettingSource::CommandLine, nullptr, 0), 1) << key;
    }
    test_support::TempDir dir_;
};

TEST_F(StartConfig, DisplaySettingsFillTheWindowAndDevice) {
    set("display.width", "800");
    set("display.height", "600");
    set("window.x", "30");
    set("window.y", "40");
    set("graphics.msaa", "4x");
    set("graphics.backend", "vulkan");
    PlatformConfig config{};
    display_fill_platform_config(&config);
    EXPECT_EQ(config.windowWidth, 800u);
    EXPECT_EQ(config.windowHeight, 600u);
    EXPECT_EQ(config.windowX, 30) << "no test start mode: the position is kept";
    EXPECT_EQ(config.windowY, 40);
    EXPECT_EQ(config.msaaSamples, 4u);
    EXPECT_EQ(config.backend, kPlatformBackendVulkan);
    EXPECT_EQ(config.vsync, 0);
    EXPECT_EQ(config.allowCpuAdapter, 0);

    struct Case {
        const char* key;
        const char* value;
        bool vsync;
    };
    const Case vsync_cases[] = {
        {"graphics.vsync", "on", true}, {"graphics.fps", "display", true}, {"display.fullscreen", "true", true},
        {"graphics.fps", "unlimited", false},
    };
    for (const auto& c : vsync_cases) {
        SetUp();
        set(c.key, c.value);
        PlatformConfig cfg{};
        display_fill_platform_config(&cfg);
        EXPECT_EQ(cfg.vsync, c.vsync ? 1 : 0) << c.key << "=" << c.value;
    }

    setenv("PORT_GPU_BACKEND_RAW", "8", 1);
    // 0 or 1 only: "1yes" is left out (the start says so), not taken for 1.
    for (const auto& [text, allowed] : {std::pair{"1", 1}, std::pair{"1yes", 0}, std::pair{"0", 0}}) {
        setenv("PORT_ALLOW_CPU_ADAPTER", text, 1);
        PlatformConfig raw{};
        display_fill_platform_config(&raw);
        EXPECT_EQ(raw.backend, 8u) << "the raw backend wins over the setting";
        EXPECT_EQ(raw.allowCpuAdapter, allowed) << text;
    }
}

TEST_F(StartConfig, CardFoldersAreMadeAndHandedOver) {
    std::string cards = dir_.file("cards/slot");
    set("card.dir", cards.c_str());
    PlatformConfig config{};
    testing::internal::CaptureStdout();
    card_fill_platform_config(&config);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[card] cache folder: " + dir_.path() + "/cache/\n" +
                       "[card] user folder (memory card, controller mappings): " + cards + "\n");
    ASSERT_NE(config.userPath, nullptr);
    EXPECT_EQ(std::string(config.userPath), cards);
    EXPECT_TRUE(std::filesystem::is_directory(cards));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() + "/cache"));
}

TEST_F(StartConfig, PipelineSeedCanBeTurnedOff) {
    PlatformConfig config{};
    gpu_pipeline_seed_option(&config);
    EXPECT_EQ(config.basePath, nullptr);
    setenv("PORT_PIPELINE_SEED", "0", 1);
    testing::internal::CaptureStdout();
    gpu_pipeline_seed_option(&config);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[gpu] starter pipeline cache off (PORT_PIPELINE_SEED=0)\n");
    ASSERT_NE(config.basePath, nullptr);
    EXPECT_EQ(std::string(config.basePath), std::string(paths_program_folder()) + "no-pipeline-seed/");
}

}  // namespace

namespace {

// The wait budget is the variable's value, a whole number of milliseconds up to a
// minute; any other value leaves the default in force without a line here (the start
// says it was left out).
TEST_F(StartConfig, PipelineWaitBudgetComesFromTheVariable) {
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {{nullptr, ""}, {"", ""},          {"-5", ""},        {"1e3", ""},
                 {"0", "0"},    {"250", "250"}, {"60000", "60000"}, {"7200000", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        if (c.text) setenv("PORT_PIPELINE_WAIT_MS", c.text, 1);
        else unsetenv("PORT_PIPELINE_WAIT_MS");
        testing::internal::CaptureStdout();
        gpu_pipeline_wait_option();
        const std::string line = c.printed[0] ? std::string("[gpu] a frame waits up to ") + c.printed +
                                                    " ms for the pipelines its draws need (PORT_PIPELINE_WAIT_MS)\n"
                                              : std::string();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    }
}

TEST_F(StartConfig, DiscComesFromTheOptionTheEnvironmentThenTheSetting) {
    struct Case {
        const char* arg;
        const char* env;
        const char* setting;
        const char* path;
        const char* source;
    };
    const Case cases[] = {
        {"/a.iso", "/b.iso", "/c.iso", "/a.iso", "the command line (--disc)"},
        {"", "/b.iso", "/c.iso", "/b.iso", "the environment (TALVOR_DISC)"},
        {nullptr, nullptr, "/c.iso", "/c.iso", "the setting disc.path"},
        {nullptr, "", "", nullptr, "none"},
    };
    for (const auto& c : cases) {
        settings_set_string("disc.path", c.setting);
        int source = -1;
        const char* path = disc_image_pick(c.arg, c.env, &source);
        if (c.path) EXPECT_STREQ(path, c.path);
        else EXPECT_EQ(path, nullptr);
        EXPECT_STREQ(disc_source_name(source), c.source);
    }
    EXPECT_STREQ(disc_source_name(kDiscSourcePicked), "picked at this start (saved as disc.path)");
}

// No shell reads TALVOR_DISC's value or the settings file, so a leading "~/" there is
// the home folder, as a shell would read it; --disc's value has had its shell.
TEST_F(StartConfig, ALeadingTildeInTheEnvironmentOrTheSettingIsTheHomeFolder) {
    const char* saved = std::getenv("HOME");
    const std::string home_before = saved ? saved : "";
    struct Case {
        const char* home;
        const char* arg;
        const char* env;
        const char* setting;
        const char* path;
    };
    const Case cases[] = {
        {"/home/anna", nullptr, "~/games/talvor.iso", "", "/home/anna/games/talvor.iso"},
        {"/home/anna/", nullptr, nullptr, "~/My Games/talvor.iso", "/home/anna/My Games/talvor.iso"},
        {"/home/anna", "~/games/talvor.iso", nullptr, "", "~/games/talvor.iso"},
        {"/home/anna", nullptr, nullptr, "~bob/talvor.iso", "~bob/talvor.iso"},
        {"/home/anna", nullptr, nullptr, "games/~/talvor.iso", "games/~/talvor.iso"},
        {"", nullptr, "~/games/talvor.iso", "", "~/games/talvor.iso"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home) + " " + (c.arg ? c.arg : c.env ? c.env : c.setting));
        setenv("HOME", c.home, 1);
        settings_set_string("disc.path", c.setting);
        int source = 0;
        const char* path = disc_image_pick(c.arg, c.env, &source);
        ASSERT_NE(path, nullptr);
        EXPECT_STREQ(path, c.path);
    }
    if (saved) setenv("HOME", home_before.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
