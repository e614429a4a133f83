/*
 * Keeps two sets of names for the process, the suites marked as starting the program and the tests
 * that did start it, and fails tests where the two disagree. Marks arrive while statics are
 * initialised and starts are noted during the tests. An unmarked start fails at once, but a marked
 * test that made no start can be found only at tear-down, when the results are known.
 */
#include "tests/support/program_suites.h"

#include <mutex>

namespace test_support {

namespace {

// Marks are made while the statics start; starts are noted by any thread of a test.
struct Registry {
    std::mutex lock;
    std::set<std::string> marked;
    std::set<std::string> started;  // "Suite.Test" of each test that started the program
};

Registry& registry() {
    // A static inside the function is built on first use, so marks made by other files' statics
    // find it ready in whatever order those files are initialised.
    static Registry r;
    return r;
}

std::string full_name(const ::testing::TestInfo& test) {
    return std::string(test.test_suite_name()) + "." + test.name();
}

}  // namespace

bool mark_program_suite(const char* suite) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.marked.insert(suite);
    return true;
}

std::set<std::string> program_suites() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.marked;
}

void note_program_start() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return;  // a benchmark, or a test program's set-up
    Registry& r = registry();
    // The answer is copied out under the lock and the failure reported after it is released, so
    // that other threads are not held up by the report.
    bool marked = false;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        marked = r.marked.count(test->test_suite_name()) > 0;
        r.started.insert(full_name(*test));
    }
    if (!marked)
        ADD_FAILURE() << full_name(*test) << " starts build/talvor_qz, but its suite is not marked: add "
                      << "TALVOR_PROGRAM_SUITE(" << test->test_suite_name() << "); beside it, so that CTest runs "
                      << "it a test to a process instead of in the program's shuffled run";
}

void ProgramSuiteCheck::TearDown() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        if (r.marked.count(suite.name()) == 0) continue;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            // Tests that were filtered out, skipped or failed are passed over: they may have ended
            // before reaching the program.
            if (test.should_run() && test.result()->Passed() && r.started.count(full_name(test)) == 0)
                ADD_FAILURE() << full_name(test) << " passed without starting build/talvor_qz, but its suite is "
                              << "marked TALVOR_PROGRAM_SUITE: a suite whose tests do not start the program "
                              << "belongs in the program's shuffled run, so drop the mark or move the test";
        }
    }
}

}  // namespace test_support
