/*
 * Runs one row of a test in a forked child process, so that a crash or changed memory there leaves
 * the parent and later rows untouched. Failures the child records stay in its own copy of the test
 * result, so only its exit code carries the verdict back, and the parent then adds one failure for
 * the row.
 */
#include "tests/support/child_row.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace test_support {
namespace {

// The current test's failed checks so far.
int failed_parts() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return 0;
    const testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

constexpr int kRowFailed = 1, kRowPassed = 0;

}  // namespace

bool run_row_in_child(const std::string& what, const std::function<void()>& row) {
    // What is buffered now would be written twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << what << ": no child process for the row (" << std::strerror(errno) << ")";
        return false;
    }
    if (child == 0) {
        // The child inherits the failures recorded before the fork, so only an increase counts
        // against this row: 2 before and 2 after is a pass.
        const int before = failed_parts();
        row();
        const int code = failed_parts() > before ? kRowFailed : kRowPassed;
        std::fflush(stdout);
        std::fflush(stderr);
        // Not exit: the parent's objects and handlers are the parent's to end.
        _exit(code);
    }
    int status = 0;
    pid_t waited;
    // A signal caught by the parent can interrupt the wait with EINTR while the child still runs;
    // without the retry the row would be reported as lost.
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != child) {
        ADD_FAILURE() << what << ": the row's child process was lost (" << std::strerror(errno) << ")";
        return false;
    }
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << what << ": the row ended its process with signal " << WTERMSIG(status) << " ("
                      << strsignal(WTERMSIG(status)) << ")";
        return false;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kRowFailed) ADD_FAILURE() << what << ": the row failed the checks printed above";
    else if (code != kRowPassed) ADD_FAILURE() << what << ": the row ended its process with exit code " << code;
    return code == kRowPassed;
}

}  // namespace test_support
