// The THP movie checks read and play the retail disc's opening movie (its header
// values, 1,024 frames and its sound are the retail file's), which a test disc does
// not carry.
#include <cstdio>

#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_runner.h"

namespace {
constexpr const char* kOpeningMovie = "Movie/qza_opmv.thp";
}

int selftest_thp() {
    char reason[256];
    if (dvd_file_exists(kOpeningMovie) != 1)
        std::snprintf(reason, sizeof reason,
                      "the movie checks need the retail disc's opening movie (%s is not on this disc)", kOpeningMovie);
    else
        std::snprintf(reason, sizeof reason, "the movie checks are not built into this program yet");
    selftest_not_run(reason);
    return 0;
}
