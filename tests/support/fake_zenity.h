#pragma once
// A zenity of the test's own, put first on the program's PATH, for the program's real
// file dialog path (SDL's zenity driver): each dialog it is asked for takes the next
// of its answers, as zenity answers. The answers run out as a cancel.
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

struct ZenityAnswer {
    enum Kind { choose, cancel, killed, hold_until_display_gone } kind;
    std::string path;  // choose: printed, and exit 0
};
inline ZenityAnswer zenity_chooses(std::string path) { return {ZenityAnswer::choose, std::move(path)}; }
inline ZenityAnswer zenity_cancels() { return {ZenityAnswer::cancel, {}}; }  // nothing printed, exit 1 (Esc, Cancel, a close)
inline ZenityAnswer zenity_is_killed() { return {ZenityAnswer::killed, {}}; }
// Stays open until its X server stops answering, then ends as GTK does without its display.
inline ZenityAnswer zenity_holds() { return {ZenityAnswer::hold_until_display_gone, {}}; }

class FakeZenity {
public:
    // Writes the program into a folder of the run's temporary folder.
    FakeZenity(const TempDir& dir, const std::vector<ZenityAnswer>& answers);
    // PATH with the fake first and SDL told to use zenity, in options.
    void install(ProgramOptions& options) const;
    // The dialogs opened so far, each as its command line.
    std::vector<std::string> dialogs() const;

private:
    std::string folder_;
};

}  // namespace test_support
