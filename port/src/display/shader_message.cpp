/*
 * Decides when the shader preparation message is on screen and records what became of the starter
 * pipeline cache. For each frame the renderer's counters go through shader_message_frame and
 * shader_message_frame_at into shader_message_step, which follows one burst of work in g_burst
 * from the first queued pipeline to the end of the fade. The setting and the environment mode gate
 * only what is shown: the burst is tracked even while the message is disabled. The log scan is
 * separate and fills g_starter.
 */
#include "port/src/display/shader_message.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/renderer.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"

namespace {

const SettingDesc kShaderMessageSetting = {
    .key = "graphics.shader_message", .type = SettingType::Bool, .section = "Graphics",
    .label = "Show shader preparation", .int_default = 1,
    .help = "a small message with a progress bar in the bottom right corner while shaders are being prepared (the "
            "first start, a new graphics driver or API); only when it takes longer than half a second"};

constexpr uint32_t kDefaultWaitMs = 500;
constexpr int64_t kShowAfterNs = 500'000'000;
// Past the first half second a burst still stays hidden while its projected rest is shorter than
// this.
constexpr int64_t kProjectedRestNs = 2'000'000'000;
// Once the queue is empty the full bar stays for 0.8 s and then fades for 0.4 s, 1.2 s in all.
constexpr int64_t kStayNs = 800'000'000;
constexpr int64_t kFadeNs = 400'000'000;

std::string g_no_seed_folder;  // the SDK layer copies it at its start
StarterCacheRecord g_starter{};

int32_t g_mode = -1;  // -1 not given, 0 off, 1 on, 2 demo
bool g_suppress = false;

// busy says the queue held work at the last step; showing also covers the stay and the fade after
// it. finished_base is the finished count from which the burst's progress is measured.
struct Burst {
    bool busy = false, showing = false;
    int64_t start_ns = 0, idle_since_ns = 0;
    uint32_t finished_base = 0, skipped_at_start = 0, total = 0;
    int64_t shown_at_ns = 0;
    bool shown_last_frame = false;
};
Burst g_burst;

// The text between the first two single quotes of the message.
void store_path(const char* message) {
    const char* open = std::strchr(message, '\'');
    if (open == nullptr) return;
    const char* start = open + 1;
    const char* end = std::strchr(start, '\'');
    // Without a closing quote the rest of the message is taken as the path.
    g_starter.path.assign(start, end ? static_cast<size_t>(end - start) : std::strlen(start));
}

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void shader_message_register_settings() {
    settings_register(&kShaderMessageSetting);
    const char* mode = platform::env_switch(platform::EnvSwitch::ShaderMsg);
    if (mode == nullptr || mode[0] == '\0') {
        g_mode = -1;
    } else if (std::strcmp(mode, "demo") == 0) {
        g_mode = 2;
    } else if (std::strcmp(mode, "0") == 0) {
        g_mode = 0;
    } else {
        // Any other text counts as on, not just "1".
        g_mode = 1;
    }
}

void gpu_pipeline_seed_option(PlatformConfig* config) {
    const char* seed = platform::env_switch(platform::EnvSwitch::PipelineSeed);
    if (!seed || std::strcmp(seed, "0") != 0) return;
    g_no_seed_folder = std::string(paths_program_folder()) + "no-pipeline-seed/";
    config->basePath = g_no_seed_folder.c_str();
    std::printf("[gpu] starter pipeline cache off (PORT_PIPELINE_SEED=0)\n");
}

void gpu_pipeline_wait_option() {
    uint64_t value = 0;
    if (!platform::env_switch_whole(platform::EnvSwitch::PipelineWaitMs, value)) {
        platform::gfx::set_pipeline_wait_budget(kDefaultWaitMs);
        return;
    }
    platform::gfx::set_pipeline_wait_budget(static_cast<uint32_t>(value));
    std::printf("[gpu] a frame waits up to %d ms for the pipelines its draws need (PORT_PIPELINE_WAIT_MS)\n",
                static_cast<int>(value));
}

void gpu_pipeline_log_scan(const char* module, const char* message) {
    if (module == nullptr || message == nullptr || std::strcmp(module, "platform::gfx::pipeline_cache") != 0) return;
    static const char kSeeded[] = "Seeded pipeline cache from '";
    static const char kNotFound[] = "No bundled initial pipeline cache found at '";
    if (std::strncmp(message, kSeeded, sizeof kSeeded - 1) == 0) {
        store_path(message);
        // The tail is searched for behind the fixed prefix, so it starts at the path's closing
        // quote.
        const char* tail = std::strstr(message + sizeof kSeeded - 1, "' (");
        unsigned merged = 0, skipped = 0;
        // Both counts have to be read before the state changes; otherwise only the path is
        // updated.
        if (tail && std::sscanf(tail, "' (%u rows merged, %u rows skipped)", &merged, &skipped) == 2) {
            g_starter.state = kStarterMerged;
            g_starter.rows_merged = merged;
            g_starter.rows_skipped = skipped;
        }
    } else if (std::strncmp(message, kNotFound, sizeof kNotFound - 1) == 0) {
        store_path(message);
        g_starter.state = kStarterNotFound;
    } else if (std::strstr(message, "undled pipeline cache") != nullptr) {
        store_path(message);
        g_starter.state = kStarterRefused;
    }
}

const StarterCacheRecord& starter_cache_record() { return g_starter; }

void shader_message_suppress(bool suppress) { g_suppress = suppress; }

int32_t shader_message_mode() { return g_mode; }

bool shader_message_enabled() {
    const bool setting = settings_get_int("graphics.shader_message") != 0;
    // Mode 1 follows the setting and ignores the suppression; with no mode given, both count.
    // Modes 0 and 2 answer false, and the demo bar does not need this answer.
    return g_mode == 1 ? setting : g_mode == -1 && !g_suppress && setting;
}

void shader_message_reset() { g_burst = Burst{}; }

void shader_message_step(int64_t now, const ShaderStatsSample& sample, bool enabled, ShaderMessageOutput* out) {
    Burst& b = g_burst;
    *out = ShaderMessageOutput{};
    const bool queue_busy = sample.queued != 0;
    if (queue_busy) {
        // Work that arrives during the stay or the fade continues the old burst, with its start
        // time and total, so the bar does not start over.
        if (!b.busy && !b.showing) {
            b.start_ns = now;
            b.skipped_at_start = sample.skipped;
            b.total = 0;
        }
        b.busy = true;
        b.idle_since_ns = 0;
    } else {
        // Stamped only on the step from busy to idle, because the stay and the fade are timed from
        // this moment.
        if (b.busy) b.idle_since_ns = now;
        b.busy = false;
        // The base follows the counter while nothing is shown. If it stood at 100 on the last idle
        // frame and is now 130 with 20 queued, done is 30 and total 50.
        if (!b.showing) b.finished_base = sample.finished;
    }
    const uint32_t done = sample.finished - b.finished_base;
    // While busy the total never shrinks, so the bar's end does not move backwards: after 30 done
    // and 20 queued, 35 done and 10 queued still gives 50. An empty queue makes it equal to done,
    // a full bar.
    b.total = queue_busy ? (b.total > done + sample.queued ? b.total : done + sample.queued) : done;
    out->done = done < b.total ? done : b.total;
    out->total = b.total;
    if (b.showing && b.busy) {
        out->alpha = 1.0f;
        out->show = enabled ? 1 : 0;
        return;
    }
    if (b.showing) {
        const int64_t t = now - b.idle_since_ns;
        if (t > kStayNs + kFadeNs - 1) {
            b.showing = false;
            b.finished_base = sample.finished;
            return;
        }
        // At 1.0 s after the queue emptied, 0.2 s of the 0.4 s fade have passed and alpha is 0.5.
        out->alpha = t <= kStayNs ? 1.0f : 1.0f - static_cast<float>(t - kStayNs) / static_cast<float>(kFadeNs);
        out->done = out->total;
        out->show = enabled ? 1 : 0;
        return;
    }
    if (!b.busy || !enabled) return;
    const int64_t elapsed = now - b.start_ns;
    if (elapsed < kShowAfterNs) return;
    const bool skipped = sample.skipped != b.skipped_at_start;
    // Projects the rest from the pace so far: 100 done in 0.5 s with 300 queued leaves 1.5 s, so
    // the message stays hidden, while 500 queued leaves 2.5 s and it shows. A draw skipped since
    // the start overrules the projection, and done > 0 guards the division.
    const bool finishing = done > 0 && !skipped &&
                           static_cast<double>(sample.queued) * static_cast<double>(elapsed) / done < kProjectedRestNs;
    if (finishing) return;
    b.showing = true;
    out->alpha = 1.0f;
    out->show = 1;
}

void shader_message_frame(ShaderMessageOutput* out) {
    // The demo returns fixed figures without touching g_burst, so it prints neither the shown nor
    // the gone line.
    if (g_mode == 2) {
        *out = ShaderMessageOutput{1, 1.0f, 312, 749};
        return;
    }
    const platform::gfx::FrameStats stats = platform::gfx::frame_stats();
    shader_message_frame_at(now_ns(), {stats.pipelines_queued, stats.pipelines_finished, stats.skipped_draws}, out);
}

void shader_message_frame_at(int64_t now, const ShaderStatsSample& sample, ShaderMessageOutput* out) {
    shader_message_step(now, sample, shader_message_enabled(), out);
    Burst& b = g_burst;
    const bool shown = out->show != 0;
    if (shown && !b.shown_last_frame) {
        b.shown_at_ns = now;
        std::printf("[port] shader message: shown after %.1f s of compiling, %u / %u pipelines, %u draws skipped so "
                    "far\n",
                    (now - b.start_ns) / 1e9, out->done, out->total, sample.skipped - b.skipped_at_start);
    } else if (!shown && b.shown_last_frame) {
        // start_ns still belongs to the burst that has just ended; only the start of a new one
        // overwrites it.
        std::printf("[port] shader message: gone, %u pipelines in %.1f s from the burst's start (shown for %.1f s), "
                    "%u draws skipped\n",
                    b.total, (now - b.start_ns) / 1e9, (now - b.shown_at_ns) / 1e9, sample.skipped - b.skipped_at_start);
    }
    b.shown_last_frame = shown;
}
