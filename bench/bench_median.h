#pragma once
// The median of a benchmark's repeated measurements: one run slowed by a busy
// neighbour moves it less than it moves a mean.
#include <algorithm>
#include <vector>

inline double bench_median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}
