#pragma once
// A table row run in a child process of its own, for rows whose fault may end the
// process (a library's panic, a crash): such a row fails alone, and the rows and
// the tests after it still run.
#include <functional>
#include <string>

namespace test_support {

// Runs `row` in a forked child. The child's failed checks are printed there as any
// test's are; the parent adds one failure naming `what` when the child failed a
// check, or ended another way than by returning from `row` (its signal or exit
// code). True when the row ran to its end without a failure.
bool run_row_in_child(const std::string& what, const std::function<void()>& row);

}  // namespace test_support
