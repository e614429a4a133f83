// The starter pipeline cache checks: where a starter cache ships beside the program,
// anything but a clean merge from the program's folder fails; where none ships,
// the merge check says what it needs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "port/src/display/shader_message.h"
#include "port/src/selftest/selftest_groups.h"
#include "tests/support/run_program.h"

namespace {

// The braces fill the struct by position, so the arguments must keep its field order; merged and
// skipped share a type, and swapping them would still compile.
StarterCacheRecord record(int32_t state, uint32_t merged, uint32_t skipped, const char* path) {
    return StarterCacheRecord{state, merged, skipped, path};
}

// The merge and the folder are judged apart: in the third case nothing was merged, yet the folder
// check passes because a path in a subfolder of base counts as the program's folder. A clean merge
// also needs zero skipped rows, so 749 merged with 2 skipped fails.
TEST(SelftestStarterCache, FailsUnlessAShippedCacheWasMergedFromTheProgramsFolder) {
    const char* base = "/opt/talvor/";
    const struct Case {
        StarterCacheRecord record;
        // Decides what a merge that did not happen counts as: a FAIL where a cache ships, a SKIP
        // where none does. An empty path is treated the same way by the folder check.
        bool shipped;
        // The number of FAIL lines in printed; a SKIP adds nothing, so both cases without a
        // shipped cache expect 0.
        int failures;
        // Compared with the whole captured output, so the wording, the order of the two lines and
        // their newlines all matter. A change to a message in the checks has to be made here too.
        const char* printed;
    } cases[] = {
        {record(kStarterMerged, 749, 0, "/opt/talvor/initial_pipeline_cache.db"), true, 0,
         "[selftest] PASS: the starter pipeline cache was merged at start (merged; 749 rows, 0 skipped)\n"
         "[selftest] PASS: it was read from the program's folder (/opt/talvor/initial_pipeline_cache.db)\n"},
        {record(kStarterMerged, 749, 2, "/opt/talvor/initial_pipeline_cache.db"), true, 1,
         "[selftest] FAIL: the starter pipeline cache was merged at start (merged; 749 rows, 2 skipped)\n"
         "[selftest] PASS: it was read from the program's folder (/opt/talvor/initial_pipeline_cache.db)\n"},
        // PORT_PIPELINE_SEED=0 with a cache beside the program.
        {record(kStarterNotFound, 0, 0, "/opt/talvor/no-pipeline-seed/initial_pipeline_cache.db"), true, 1,
         "[selftest] FAIL: the starter pipeline cache was merged at start (not found; 0 rows, 0 skipped)\n"
         "[selftest] PASS: it was read from the program's folder "
         "(/opt/talvor/no-pipeline-seed/initial_pipeline_cache.db)\n"},
        {record(kStarterRefused, 0, 0, "/elsewhere/initial_pipeline_cache.db"), true, 2,
         "[selftest] FAIL: the starter pipeline cache was merged at start (refused by Platform; 0 rows, 0 skipped)\n"
         "[selftest] FAIL: it was read from the program's folder (/elsewhere/initial_pipeline_cache.db)\n"},
        {record(kStarterNoWord, 0, 0, ""), true, 2,
         "[selftest] FAIL: the starter pipeline cache was merged at start (no word from Platform; 0 rows, 0 skipped)\n"
         "[selftest] FAIL: it was read from the program's folder ()\n"},
        // A build that ships none: the merge cannot be checked; the folder still can.
        {record(kStarterNotFound, 0, 0, "/opt/talvor/initial_pipeline_cache.db"), false, 0,
         "[selftest] SKIP: the starter pipeline cache was merged at start (needs a starter cache beside the program: "
         "not found, /opt/talvor/initial_pipeline_cache.db)\n"
         "[selftest] PASS: it was read from the program's folder (/opt/talvor/initial_pipeline_cache.db)\n"},
        {record(kStarterNoWord, 0, 0, ""), false, 0,
         "[selftest] SKIP: the starter pipeline cache was merged at start (needs a starter cache beside the program: "
         "no word from Platform, no path named)\n"
         "[selftest] SKIP: it was read from the program's folder (needs a starter cache: Platform named none)\n"},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a callback that never ran would show as a wrong count. The lambda
        // sets the count by reference because capture_stdout hands back the printed text.
        int failures = -1;
        const std::string printed =
            test_support::capture_stdout([&] { failures = selftest_starter_cache_checks(c.record, base, c.shipped); });
        EXPECT_EQ(printed, c.printed);
        // The expected text is added to the message to tell which case of the table failed.
        EXPECT_EQ(failures, c.failures) << c.printed;
    }
}

}  // namespace
