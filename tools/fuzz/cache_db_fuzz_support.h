#pragma once
// The pipeline layer as the cache fuzz target sees it: the configurations the
// cache load hands over are kept, and rows are checked as the renderer's
// installed checks would. Main thread only.
#include <cstdint>
#include <vector>

void cache_fuzz_forget_loaded();
const std::vector<std::vector<uint8_t>>& cache_fuzz_loaded_gx();
