// The starter pipeline cache group (what the SDK layer said about it at start) and
// the shader message group: the burst logic driven over simulated 60 Hz bursts.
// Main thread only.
#include <SDL3/SDL_filesystem.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/gfx/renderer.h"
#include "port/src/display/shader_message.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"

namespace {

constexpr int64_t kFrameNs = 16'666'667;
constexpr int kMaxFrames = 36'000;
constexpr uint32_t kBurstPipelines = 749;
// The burst's queue fills this many frames into the simulation.
constexpr int kBurstStartFrame = 10;
// The starter cache the SDK layer looks for in the program's folder.
constexpr const char* kStarterCacheFile = "initial_pipeline_cache.db";

const char* starter_state_name(int32_t state) {
    switch (state) {
        case kStarterMerged: return "merged";
        case kStarterNotFound: return "not found";
        case kStarterRefused: return "refused by Platform";
        default: return "no word from Platform";
    }
}

// A burst as the SDK layer's statistics show it: `earlier` pipelines finished
// before it, then `total` more finished at `per_frame` a frame from its start, and
// `skipped` draws skipped from its second frame on.
struct Burst {
    uint32_t total = kBurstPipelines;
    double per_frame = 1.0;
    uint32_t skipped = 0;
    uint32_t earlier = 0;
    bool enabled = true;
};

struct BurstSeen {
    int first_shown = -1;  // frame, -1 never
    int last_shown = -1;
    int emptied = -1;      // the frame the queue emptied
    ShaderMessageOutput first{};
    ShaderMessageOutput at_empty{};
    bool faded = false;    // alpha went below 1 and above 0 after the queue emptied
};

BurstSeen run_burst(const Burst& burst) {
    shader_message_reset();
    BurstSeen seen;
    double done = 0;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        ShaderStatsSample sample{0, burst.earlier, 0};
        if (frame >= kBurstStartFrame) {
            done = std::min<double>(burst.total, done + burst.per_frame);
            sample.finished = burst.earlier + static_cast<uint32_t>(done);
            sample.queued = burst.total - static_cast<uint32_t>(done);
            sample.skipped = frame > kBurstStartFrame ? burst.skipped : 0;
        }
        ShaderMessageOutput out;
        shader_message_step(int64_t{frame} * kFrameNs, sample, burst.enabled, &out);
        if (out.show) {
            if (seen.first_shown < 0) {
                seen.first_shown = frame;
                seen.first = out;
            }
            seen.last_shown = frame;
            if (seen.emptied >= 0 && out.alpha > 0.0f && out.alpha < 1.0f) seen.faded = true;
        }
        if (frame >= kBurstStartFrame && sample.queued == 0 && seen.emptied < 0) {
            seen.emptied = frame;
            seen.at_empty = out;
        }
        // Two seconds after the queue emptied the message has long gone.
        if (seen.emptied >= 0 && frame > seen.emptied + 120) break;
    }
    shader_message_reset();
    return seen;
}

int frames_of(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

}  // namespace

int selftest_starter_cache_checks(const StarterCacheRecord& record, const char* base, bool shipped) {
    SelftestReporter r;
    const char* state = starter_state_name(record.state);
    // A build with no starter cache beside it has nothing to merge, so its checks
    // cannot run; where one ships, a cache not merged from the program's folder
    // (not found there, refused, or no word at all) is a fault.
    if (!shipped && record.state != kStarterMerged) {
        r.skip("the starter pipeline cache was merged at start (needs a starter cache beside the program: %s, %s)",
               state, !record.path.empty() ? record.path.c_str() : "no path named");
        if (record.path.empty()) {
            r.skip("it was read from the program's folder (needs a starter cache: Platform named none)");
            return r.failures();
        }
    } else {
        r.checkf(record.state == kStarterMerged && record.rows_merged > 0 && record.rows_skipped == 0,
                 "the starter pipeline cache was merged at start (%s; %u rows, %u skipped)", state, record.rows_merged,
                 record.rows_skipped);
    }
    r.checkf(base != nullptr && !record.path.empty() && record.path.compare(0, std::strlen(base), base) == 0,
             "it was read from the program's folder (%s)", record.path.c_str());
    return r.failures();
}

int selftest_pipeline_cache() {
    const char* base = SDL_GetBasePath();
    const std::string starter = std::string(base ? base : "") + kStarterCacheFile;
    std::error_code error;
    const bool shipped = base != nullptr && std::filesystem::is_regular_file(starter, error);
    return selftest_starter_cache_checks(starter_cache_record(), base, shipped);
}

int selftest_shader_message() {
    SelftestReporter r("shader message");
    const int start = kBurstStartFrame;

    r.check(run_burst({.per_frame = kBurstPipelines / (0.35 * 60)}).first_shown < 0,
            "a warm cache (749 pipelines in 0.35 s) never shows it");
    const BurstSeen slow = run_burst({.per_frame = 2.0});
    r.check(slow.first_shown >= start + frames_of(0.5) && slow.first_shown <= start + frames_of(0.5) + 1,
            "a slow warm-up shows after half a second");
    r.check(slow.first.total == kBurstPipelines && slow.first.done <= slow.first.total,
            "with the burst's own count (done of 749)");
    r.check(slow.at_empty.show && slow.at_empty.done == kBurstPipelines && slow.at_empty.total == kBurstPipelines,
            "the count reaches 749 / 749 when the queue empties");
    const int shown_after_empty = slow.last_shown - slow.emptied;
    r.check(slow.faded && shown_after_empty >= frames_of(1.2) - 2 && shown_after_empty <= frames_of(1.2),
            "and it stays about 0.8 s, fades for 0.4 s and is gone");
    r.check(run_burst({.per_frame = kBurstPipelines / (0.4 * 60), .skipped = 5}).first_shown < 0,
            "a burst over in 0.4 s does not show, even with skipped draws");
    const BurstSeen skipping = run_burst({.per_frame = kBurstPipelines / 60.0, .skipped = 5, .earlier = 500});
    r.check(skipping.first_shown >= 0, "a burst with skipped draws that lasts over half a second shows");
    r.check(skipping.first.total == kBurstPipelines && skipping.at_empty.done == kBurstPipelines,
            "with only its own pipelines in the count");
    // Most of it done at half a second: the rest projects to a fraction of a second.
    r.check(run_burst({.per_frame = kBurstPipelines / (0.55 * 60)}).first_shown < 0,
            "a background burst about to finish does not show");
    r.check(run_burst({.per_frame = 240.0 / 30}).first_shown < 0,
            "a warm Vulkan start (about 240 of 749 done at 0.5 s) does not show");

    const int32_t setting = settings_get_int("graphics.shader_message");
    settings_set_int("graphics.shader_message", 0);
    const bool enabled = settings_get_int("graphics.shader_message") != 0;
    r.check(run_burst({.per_frame = 2.0, .enabled = enabled}).first_shown < 0,
            "graphics.shader_message off: never shown");
    settings_set_int("graphics.shader_message", setting);
    const SettingDesc* desc = settings_find_descriptor("graphics.shader_message");
    r.check(desc != nullptr && desc->type == SettingType::Bool && desc->int_default == 1,
            "the setting graphics.shader_message exists, on by default");

    const platform::gfx::FrameStats stats = platform::gfx::frame_stats();
    r.check(stats.pipelines_finished <= stats.pipelines_created,
            "Platform's finished pipelines (patch 0003) never exceed the pipelines it created");
    return r.failures();
}
