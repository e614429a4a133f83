#pragma once
// What the benchmarks of the real program share: a private X server of the given
// size and the synthetic test disc written into a temporary folder, once per run.
#include <memory>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

struct BenchProgramDisc {
    std::unique_ptr<test_support::Xvfb> xvfb;
    test_support::TempDir dir;
    std::string disc;   // the image's path
    std::string error;  // empty when both are ready

    BenchProgramDisc(int width, int height);
};
