#pragma once
// The shader preparation message and the starter pipeline cache: the setting
// and environment options, the scan of the SDK's pipeline-cache log lines, and
// the burst logic that decides when the message shows.
// Main thread, except gpu_pipeline_log_scan (any thread that logs).
#include <cstdint>
#include <string>

struct PlatformConfig;

void shader_message_register_settings();
// PORT_PIPELINE_SEED=0 points the SDK layer's program folder at a folder without the
// starter pipeline cache.
void gpu_pipeline_seed_option(PlatformConfig* config);
// The frame's pipeline wait budget: 500 ms, or PORT_PIPELINE_WAIT_MS.
void gpu_pipeline_wait_option();
// Watches the SDK's "platform::gfx::pipeline_cache" lines for the starter cache's fate.
void gpu_pipeline_log_scan(const char* module, const char* message);

enum StarterCacheState : int32_t { kStarterNoWord = 0, kStarterMerged = 1, kStarterNotFound = 2, kStarterRefused = 3 };

struct StarterCacheRecord {
    int32_t state;
    uint32_t rows_merged;
    uint32_t rows_skipped;
    std::string path;  // whole: the program's folder may lie deep
};
const StarterCacheRecord& starter_cache_record();

// The statistics the burst logic reads.
struct ShaderStatsSample {
    uint32_t queued;
    uint32_t finished;
    uint32_t skipped;
};

struct ShaderMessageOutput {
    int32_t show;
    float alpha;
    uint32_t done;
    uint32_t total;
};

void shader_message_suppress(bool suppress);
// PORT_SHADER_MSG as read at registration: -1 not given, 0 off, 1 on, 2 demo.
int32_t shader_message_mode();
// Whether a burst may show the message: the setting, when PORT_SHADER_MSG=1 asks for
// it, or when nothing was given and no test run suppresses it.
bool shader_message_enabled();
// One drawn frame: fills the overlay's record and prints the shown and gone lines.
void shader_message_frame(ShaderMessageOutput* out);
// The same on a given time and sample, without the demo bar (tests drive it).
void shader_message_frame_at(int64_t now_ns, const ShaderStatsSample& sample, ShaderMessageOutput* out);
// The burst logic on a given time and sample (the frame's own step; tests drive it).
void shader_message_step(int64_t now_ns, const ShaderStatsSample& sample, bool enabled, ShaderMessageOutput* out);
void shader_message_reset();
