// The joint tree of one monster model. The group reads the retail disc's Umber
// Sage, which a test disc does not carry.
#include <cstdio>

#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_model_load.h"
#include "port/src/selftest/selftest_runner.h"

int selftest_joints() {
    char reason[256];
    std::snprintf(reason, sizeof reason, "the joint tree and IK checks of the Umber Sage are not built into this program yet");
    selftest_not_run(reason);
    return 0;
}
