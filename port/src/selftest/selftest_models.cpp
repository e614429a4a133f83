// Model loading and the joint tree of one monster model. Both groups read the
// retail disc's own models (the monster archive, model 0x37B and its neighbours,
// the Umber Sage), which a test disc does not carry.
#include <cstdio>

#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

constexpr const char* kMonsterArchive = "Model/MONSTER.MRG";

void not_run_here(const char* what) {
    char reason[256];
    if (dvd_file_exists(kMonsterArchive) != 1)
        std::snprintf(reason, sizeof reason, "%s need the retail disc's monster models (%s is not on this disc)", what,
                      kMonsterArchive);
    else
        std::snprintf(reason, sizeof reason, "%s are not built into this program yet", what);
    selftest_not_run(reason);
}

}  // namespace

int selftest_models() {
    not_run_here("the model loading checks");
    return 0;
}

int selftest_joints() {
    not_run_here("the joint tree and IK checks of the Umber Sage");
    return 0;
}
