#pragma once
// GPU profiling hooks that the renderer calls around its passes and copies.
// This build records no GPU timings: every hook does nothing, and callers rely
// on no effect beyond the values documented here.
//
// Threads: called wherever the renderer encodes (main thread, render worker).
#include <cstdint>

#include "platform/gpu/webgpu.h"

namespace platform {

// A zone's bookkeeping as the callers keep it: a pointer and a 32-bit word.
struct GpuProfilerZone {
    void* context;
    uint32_t query;
};

void gpu_profiler_init();
void gpu_profiler_shutdown();
void gpu_profiler_frame_encoder(WGPUCommandEncoder encoder);
void gpu_profiler_resolve(WGPUCommandEncoder encoder);
void gpu_profiler_frame_end();
// The timestamp-writes field for a pass descriptor: always none.
const WGPUPassTimestampWrites* gpu_profiler_pass_timestamps(const char* label);
// Clears the zone record and gives it back.
GpuProfilerZone* gpu_profiler_zone_begin(GpuProfilerZone* zone, WGPUCommandEncoder encoder, const char* name);
void gpu_profiler_zone_end(GpuProfilerZone* zone);

}  // namespace platform
