// The starter pipeline cache's log scan and the shader message's burst logic
// over simulated 60 Hz frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <string>

#include "port/src/display/shader_message.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

constexpr int64_t kFrameNs = 16'666'667;

TEST(PipelineLogScan, RecordsWhatHappenedToTheStarterCache) {
    // A program kept in a deep folder: its cache's path is recorded whole.
    const std::string deep = "/deep/" + std::string(1500, 'd') + "/initial_pipeline_cache.db";
    const std::string deep_message = "No bundled initial pipeline cache found at '" + deep + "'";
    const struct {
        const char* module;
        const char* message;
        int32_t state;
        const char* path;
    } cases[] = {
        {"platform::gfx::pipeline_cache", "No bundled initial pipeline cache found at '/x/no-pipeline-seed/initial_pipeline_cache.db'",
         kStarterNotFound, "/x/no-pipeline-seed/initial_pipeline_cache.db"},
        {"platform::gfx::pipeline_cache", "Bundled pipeline cache '/p/initial_pipeline_cache.db' does not use schema version 1",
         kStarterRefused, "/p/initial_pipeline_cache.db"},
        {"platform::gfx", "Seeded pipeline cache from '/ignored' (1 rows merged, 0 rows skipped)", kStarterRefused,
         "/p/initial_pipeline_cache.db"},
        {"platform::gfx::pipeline_cache", "Seeded pipeline cache from '/b/initial_pipeline_cache.db' (749 rows merged, 2 rows skipped)",
         kStarterMerged, "/b/initial_pipeline_cache.db"},
    };
    gpu_pipeline_log_scan("platform::gfx::pipeline_cache", deep_message.c_str());
    EXPECT_EQ(starter_cache_record().state, kStarterNotFound);
    EXPECT_EQ(starter_cache_record().path, deep);
    for (const auto& c : cases) {
        gpu_pipeline_log_scan(c.module, c.message);
        EXPECT_EQ(starter_cache_record().state, c.state) << c.message;
        EXPECT_EQ(starter_cache_record().path, c.path) << c.message;
    }
    EXPECT_EQ(starter_cache_record().rows_merged, 749u);
    EXPECT_EQ(starter_cache_record().rows_skipped, 2u);
}

struct BurstRun {
    int first_shown = -1;
    int last_shown = -1;
    ShaderMessageOutput first{};
    ShaderMessageOutput at_empty{};
};

// A burst of `total` pipelines finished at `per_frame` a frame, starting at frame 10;
// `skipped` draws are skipped after its first frame.
BurstRun simulate(uint32_t total, double per_frame, uint32_t skipped, bool enabled = true) {
    shader_message_reset();
    BurstRun run;
    double done = 0;
    bool emptied = false;
    for (int frame = 0; frame < 600; ++frame) {
        ShaderStatsSample sample{0, 0, 0};
        if (frame >= 10) {
            done = std::min<double>(total, done + per_frame);
            sample.finished = static_cast<uint32_t>(done);
            sample.queued = total - sample.finished;
            sample.skipped = frame > 10 ? skipped : 0;
        }
        ShaderMessageOutput out;
        shader_message_step(int64_t{frame} * kFrameNs, sample, enabled, &out);
        if (out.show) {
            if (run.first_shown < 0) {
                run.first_shown = frame;
                run.first = out;
            }
            run.last_shown = frame;
        }
        if (frame >= 10 && sample.queued == 0 && !emptied) {
            emptied = true;
            run.at_empty = out;
        }
    }
    return run;
}

TEST(ShaderMessage, ShowsOnlyForSlowBurstsAndFadesAfterTheQueueEmpties) {
    // 749 pipelines in 0.35 s (21 frames): never shown.
    EXPECT_EQ(simulate(749, 749.0 / 21, 0).first_shown, -1);
    // A slow warm-up: shown once half a second has passed, counting its own pipelines.
    const BurstRun slow = simulate(749, 2.0, 0);
    ASSERT_GE(slow.first_shown, 10 + 30);
    EXPECT_LE(slow.first_shown, 10 + 31);
    EXPECT_EQ(slow.first.total, 749u);
    EXPECT_EQ(slow.at_empty.done, 749u);
    // It stays about 0.8 s after the queue empties, fades for 0.4 s and is gone.
    const int empty_frame = 10 + static_cast<int>(749 / 2.0 + 0.999);
    EXPECT_NEAR(slow.last_shown - empty_frame, 72, 2);
    // A burst over in 0.4 s does not show, even with skipped draws.
    EXPECT_EQ(simulate(749, 749.0 / 24, 5).first_shown, -1);
    // One with skipped draws that lasts over half a second shows.
    EXPECT_GE(simulate(749, 749.0 / 60, 5).first_shown, 0);
    // About 240 of 749 done at 0.5 s: the rest projects to about a second; not shown.
    EXPECT_EQ(simulate(749, 240.0 / 30, 0).first_shown, -1);
    // The setting off: never shown.
    EXPECT_EQ(simulate(749, 2.0, 0, false).first_shown, -1);
}

// PORT_SHADER_MSG: demo shows a steady 312 / 749 bar; 0 turns the message off
// whatever the setting says; 1 shows it even in a test run that suppresses it;
// without it the setting decides unless the run suppresses the message.
TEST(ShaderMessage, TheVariableTheSettingAndTheSuppressFlagDecideWhetherItShows) {
    const struct {
        const char* variable;  // null: unset
        int32_t mode;
        bool setting, suppress, enabled;
    } cases[] = {
        {nullptr, -1, true, false, true}, {nullptr, -1, true, true, false}, {nullptr, -1, false, false, false},
        {"", -1, true, false, true},      {"0", 0, true, false, false},      {"1", 1, true, true, true},
        {"1", 1, false, false, false},    {"yes", 1, true, true, true},      {"demo", 2, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        if (c.variable) setenv("PORT_SHADER_MSG", c.variable, 1);
        else unsetenv("PORT_SHADER_MSG");
        settings_clear();
        shader_message_register_settings();
        settings_set_int("graphics.shader_message", c.setting ? 1 : 0);
        shader_message_suppress(c.suppress);
        EXPECT_EQ(shader_message_mode(), c.mode);
        EXPECT_EQ(shader_message_enabled(), c.enabled);
    }
    setenv("PORT_SHADER_MSG", "demo", 1);
    settings_clear();
    shader_message_register_settings();
    for (int frame = 0; frame < 3; ++frame) {
        ShaderMessageOutput out{};
        shader_message_frame(&out);
        EXPECT_EQ(out.show, 1);
        EXPECT_EQ(out.alpha, 1.0f);
        EXPECT_EQ(out.done, 312u);
        EXPECT_EQ(out.total, 749u);
    }
    unsetenv("PORT_SHADER_MSG");
    shader_message_suppress(false);
    settings_clear();
}

// The log lines of one burst: when the message appears (seconds since the burst's
// start, its count, the draws skipped since the start) and when it has gone.
TEST(ShaderMessage, LogsWhenTheMessageAppearsAndWhenItHasGone) {
    unsetenv("PORT_SHADER_MSG");
    settings_clear();
    shader_message_register_settings();
    shader_message_suppress(false);
    shader_message_reset();
    // 749 pipelines at 2 a frame from frame 10; 3 draws skipped from frame 11 on.
    const std::string printed = test_support::capture_stdout([] {
        for (int frame = 0; frame < 600; ++frame) {
            ShaderStatsSample sample{0, 0, 0};
            if (frame >= 10) {
                sample.finished = std::min<uint32_t>(749, 2 * static_cast<uint32_t>(frame - 9));
                sample.queued = 749 - sample.finished;
                sample.skipped = frame > 10 ? 3 : 0;
            }
            ShaderMessageOutput out;
            shader_message_frame_at(int64_t{frame} * kFrameNs, sample, &out);
        }
    });
    EXPECT_EQ(printed,
              "[port] shader message: shown after 0.5 s of compiling, 62 / 749 pipelines, 3 draws skipped so far\n"
              "[port] shader message: gone, 749 pipelines in 7.4 s from the burst's start (shown for 6.9 s), 3 draws "
              "skipped\n");
    shader_message_reset();
    settings_clear();
}

}  // namespace
