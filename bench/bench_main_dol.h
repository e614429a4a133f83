#pragma once
// The test disc's main.dol, built once for the benchmarks that read it.
#include <cstdint>
#include <vector>

#include "tools/testdisc/test_disc.h"

inline const std::vector<uint8_t>& bench_main_dol() {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    return dol;
}
