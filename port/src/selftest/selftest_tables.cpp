#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_runner.h"

int selftest_tables() {
    selftest_not_run("its checks are not built yet");
    return 0;
}

