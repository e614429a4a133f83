#pragma once
// A host for the part-based effect modules in benchmarks: fixed masks, points
// and camera, stand-in textures, lights that cost nothing, and prims and EFB
// copies queued into the real prim layer over an arena of its own.
#include <cstdint>

// Installs the host (the runner's init installs the game's: call it after).
void effect_bench_host_install();
// An empty prim arena and main table, and fresh texture references.
void effect_bench_fresh_frame();
// Quads queued since the last fresh frame.
uint32_t effect_bench_quads();
