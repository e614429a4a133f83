// Event counters of the library's drawing. Main thread only.
#include "game/sbl/class.h"
#include "game/sbl/video.h"

namespace {
constexpr const char* kFile = "port/core/src/sysbase/baselib/perf.cpp";
uint32_t g_counters[kSblPerfCounters];
uint32_t g_mtx_loads = 0;
}  // namespace

void SBL_PerfCount(uint32_t n) {
    SBL_ASSERT(kFile, n < 32);
    g_counters[n]++;
}

uint32_t SBL_PerfCounter(uint32_t n) { return n < kSblPerfCounters ? g_counters[n] : 0; }

void SBL_PerfCountMtxLoad() { g_mtx_loads++; }

uint32_t SBL_PerfMtxLoads() { return g_mtx_loads; }
