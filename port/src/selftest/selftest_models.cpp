#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_runner.h"

int selftest_models() {
    selftest_not_run("its checks are not built yet");
    return 0;
}

int selftest_joints() {
    selftest_not_run("its checks are not built yet");
    return 0;
}

