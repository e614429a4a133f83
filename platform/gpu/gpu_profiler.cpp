/*
 * The hooks share no state, so they need no init call first and no locking; zone_begin alone
 * writes, and only to the caller's record.
 */
#include "platform/gpu/gpu_profiler.h"

namespace platform {

void gpu_profiler_init() {}
void gpu_profiler_shutdown() {}
void gpu_profiler_frame_encoder(WGPUCommandEncoder) {}
void gpu_profiler_resolve(WGPUCommandEncoder) {}
void gpu_profiler_frame_end() {}

const WGPUPassTimestampWrites* gpu_profiler_pass_timestamps(const char*) { return nullptr; }

GpuProfilerZone* gpu_profiler_zone_begin(GpuProfilerZone* zone, WGPUCommandEncoder, const char*) {
    // A null zone comes back as null.
    if (zone != nullptr) *zone = GpuProfilerZone{nullptr, 0};
    return zone;
}

void gpu_profiler_zone_end(GpuProfilerZone*) {}

}  // namespace platform
