#pragma once
// Pipeline resolution: a draw asks for its pipeline by configuration and
// render-target layout and at once gets a 64-bit id; the pipeline is compiled
// later on a compile thread of its own, from a queue with two priorities, and
// looked up by id when the pass is encoded. Known configurations come from
// the pipeline cache database and are compiled ahead of need at start.
//
// Threads: the FIFO processor thread resolves; the compile thread builds; the
// render worker looks up; the thread that closes a pass waits; the main thread
// starts, stops and runs the frame hooks. One mutex guards the maps and queues.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/pipeline_types.h"

namespace platform::gfx {

// XXH3-64 of the configuration's bytes seeded with its kind.
uint64_t config_key(ShaderType type, const void* config, size_t size);
// XXH3-64 of the layout's hash seeded with the configuration key.
uint64_t pipeline_id(uint64_t key, const RenderTargetLayout& layout);

uint64_t resolve_pipeline(ShaderType type, const void* config, size_t size, const RenderTargetLayout& layout,
                          PipelinePriority priority);
uint64_t resolve_clear_pipeline(const clear::PipelineConfig& config, const RenderTargetLayout& layout);
// Records the configuration with the frame it was first met in; with `write`
// a configuration new to the run (or met earlier than known) goes to the cache.
void remember_pipeline_config(ShaderType type, const void* config, size_t size, uint32_t frame, bool write);
// New references to the compiled pipelines; false (and a skipped draw counted) when not ready.
bool get_pipeline(uint64_t id, CompiledPipeline& out);
void wait_for_pipelines();
void set_pipeline_wait_budget(uint32_t milliseconds);
void initialize_pipelines();
void shutdown_pipelines();
// Changes at every shutdown: an id resolved before it may no longer be compiled or queued.
uint64_t pipelines_generation();
void pipelines_begin_frame();
void pipelines_end_frame();
void queue_known_pipelines();
// Requests queued or compiling (the compile thread's backlog).
size_t pending_pipeline_count();

// How a configuration of each kind is built; installed by the GX renderer
// (tests may install their own).
using PipelineBuilder = CompiledPipeline (*)(const std::vector<uint8_t>& config, const RenderTargetLayout& layout);
void set_pipeline_builder(ShaderType type, PipelineBuilder builder);
// Whether a configuration that comes from outside the run (a pipeline cache row)
// can be built; false with the reason. Installed with the builders; without one
// every configuration is taken.
using PipelineConfigCheck = bool (*)(const std::vector<uint8_t>& config, std::string* why);
void set_pipeline_config_check(ShaderType type, PipelineConfigCheck check);
PipelineConfigCheck pipeline_config_check(ShaderType type);
bool pipeline_config_buildable(ShaderType type, const std::vector<uint8_t>& config, std::string* why);

}  // namespace platform::gfx
