/*
 * Beginning a zone returns the same pointer with its old context and query cleared, null passes
 * through, and a pass gets no timestamp writes.
 */
#include "platform/gpu/gpu_profiler.h"

#include <gtest/gtest.h>

TEST(GpuProfiler, HooksLeaveNothingBehind) {
    int marker = 0;
    platform::GpuProfilerZone zone{&marker, 77};
    EXPECT_EQ(platform::gpu_profiler_zone_begin(&zone, nullptr, "Texture upload"), &zone);
    EXPECT_EQ(zone.context, nullptr);
    EXPECT_EQ(zone.query, 0u);
    EXPECT_EQ(platform::gpu_profiler_pass_timestamps("Present blit"), nullptr);
    EXPECT_EQ(platform::gpu_profiler_zone_begin(nullptr, nullptr, "none"), nullptr);
}
