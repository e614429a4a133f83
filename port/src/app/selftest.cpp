/*
 * Prints one line and answers 0 failures; no test is run.
 */
#include "port/src/app/selftest.h"

#include <cstdio>

int selftest_run() {
    std::printf("[selftest] no test groups are built into this program yet: 0 run, 0 failed\n");
    return 0;
}
