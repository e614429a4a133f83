/*
 * Builds the crash notice as one paragraph and shows it in a message box, together with the
 * report's path shortened by the home folder.
 */
#include "port/src/app/crash_box.h"

#include <cstdlib>

#include "port/src/crash/crash_notice.h"
#include "port/src/system/message_box.h"
#include "port/src/system/os_services.h"

namespace {

constexpr const char* kCrashBoxTitle = "Talvor! The Marrowgate Kingdom stopped";
constexpr size_t kCrashBoxTextBytes = 4096;

}  // namespace

std::string crash_box_text(const char* report_path, const char* home, const char* fault, const char* home_real) {
    char buffer[kCrashBoxTextBytes];
    CrashText text(buffer, sizeof buffer);
    crash_add_notice(text, report_path, home, fault, home_real);
    // Trailing newlines go first, or the loop below would leave them as spaces at the end:
    // "A.\nB.\n" becomes "A. B.".
    std::string joined(buffer, text.length);
    while (!joined.empty() && joined.back() == '\n') joined.pop_back();
    for (char& c : joined)
        if (c == '\n') c = ' ';
    return joined;
}

int crash_box_main(const char* report_path, const char* fault) {
    const char* home = std::getenv("HOME");
    std::string home_real;
    // Without HOME the lookup is skipped, and after a failed one the string is emptied, so that
    // empty means there is no resolved home folder.
    if (home == nullptr || !os_real_path(home, home_real)) home_real.clear();
    const std::string text = crash_box_text(report_path, home, fault, home_real.c_str());
    char shown_path[kCrashBoxTextBytes];
    CrashText path(shown_path, sizeof shown_path);
    crash_add_home_short(path, report_path, home, home_real.c_str());
    message_box_show_error(kCrashBoxTitle, text.c_str(), nullptr, 0, {shown_path});
    return 0;
}
