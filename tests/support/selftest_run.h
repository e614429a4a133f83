#pragma once
// Runs talvor_qz --selftest and reads its report group by group. A run that a group
// ends (a crash) is run again without that group, so one fatal group cannot hide
// the others; the group is then counted as failed, with its crash reports.
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

struct SelftestGroupResult {
    bool started = false;
    bool ended = false;  // its count line was printed
    int failures = 0;
    int passes = 0;  // its PASS lines
    std::string not_run_reason;  // empty when it ran
    std::vector<std::string> failed_checks;
    std::vector<std::string> skipped_checks;  // its SKIP lines: checks this disc cannot run
    bool crashed = false;  // the process ended inside it
    std::vector<std::string> crash_reports;
};

struct SelftestReport {
    std::map<std::string, SelftestGroupResult> groups;
    std::vector<std::string> order;   // groups in the order they started or were left out
    std::vector<ProgramResult> runs;  // one per start of the program
    std::string total_line;           // the last run's "[selftest] N failure(s)"
    int exit_code = -1;               // the last run's
};

// Every group of the self test, in the run's order.
const std::vector<std::string>& selftest_groups();

// A PORT_SELFTEST_SKIP list that leaves out every group but the kept ones: a test of
// a few groups then pays for no others.
std::string selftest_skip_all_but(const std::vector<std::string>& kept);

// Reads one run's output into report (groups already there keep their results).
void parse_selftest_output(const std::string& out, SelftestReport& report);

// Runs the self test on image with data_dir as the program's folder; crash reports
// go to data_dir/crash. Extra variables come from options.
SelftestReport run_selftest(const std::string& image, const std::string& data_dir, ProgramOptions options = {});

}  // namespace test_support
