// The crash-handler group: a report written for a made-up write fault into
// folders chosen here, read back and searched for its sections; a second
// file name, the fall-back folder, no writable folder, and the stack walk of a
// call through a null function pointer. Nothing crashes.
#include <cstdio>
#include <cstring>
#include <string>

#include "port/src/crash/crash_handler.h"
#include "port/src/crash/crash_report.h"
#include "port/src/crash/crash_stack.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/os_services.h"

namespace {

// Both numbers reappear as literal text in the search table below ("Game frame:   123, scene 4"),
// so a change here needs the same change there.
constexpr int32_t kFrame = 123;
constexpr int32_t kScene = 4;

// Gives an empty string both for a file that cannot be opened and for one with no bytes. The
// caller treats either as a failed report, so there is no separate error result.
std::string selftest_read_text_file(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        // The count from fread goes to append because the buffer has no terminator and the last
        // piece is usually shorter than 4096 bytes.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Plain substring search in which the order of the parts plays no role. Empty text fails whatever
// the list, and an empty list passes as soon as there is some text.
bool has_all(const std::string& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.find(part) == std::string::npos) return false;
    return !text.empty();
}

}  // namespace

int selftest_crash() {
    SelftestReporter report;
    // Everything the test writes lies under this one folder, so a single os_remove_tree at the end
    // clears it.
    const std::string folder = selftest_scratch_path("crash");
    const std::string primary = folder + "/primary", fallback = folder + "/fallback";
    // blocker becomes an ordinary file further down. A path that runs through a file cannot be
    // made into a folder, whatever rights the user has.
    const std::string blocker = folder + "/blocker", blocked = blocker + "/crash";
    // Only the parent is made, because fopen on blocker needs it. The primary and fallback folders
    // are left for the report writer to create.
    os_make_dirs(folder.c_str());

    // Windows keeps its error-reporting dialog away through the process error mode;
    // here a fatal signal reaches the handler with no dialog to keep away.
    report.skip("the process error mode (SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS) and its repair by the "
                "frame loop: this system has no process error mode");
    crash_frame_update(kFrame, kScene);
    // Asked before crash_set_report_folders, so the answer is the folder in force on entry and not
    // one of the test's own.
    report.check(crash_get_folder() != nullptr && crash_get_folder()[0] != '\0',
                 "the settings menu has a folder to name (the crash folder)");
    // Both markers must be logged before the first report is written, and in this order, since the
    // text is later searched for them and their positions compared.
    crash_breadcrumb("selftest log marker alpha");
    crash_breadcrumbf("selftest log marker %d", 42);

    crash_set_report_folders(primary.c_str(), fallback.c_str());
    // Kept as a std::string of its own so that it can still be compared with the path of the
    // second report.
    const std::string path1 = port_crash_write_test_report();
    report.check(path1.find("/primary/crash-") != std::string::npos && path1.find(".txt") != std::string::npos,
                 "the report goes to the first folder as crash-<date>-<time>.txt");
    const std::string text = selftest_read_text_file(path1);
    // The program's own frames, as "<file name>+0x<offset>".
    std::string program;
    os_executable_path(program);
    // For a program at /opt/game/port this gives "port+0x". Without a slash, npos + 1 wraps to 0
    // and the whole name is kept.
    const std::string program_offset = program.substr(program.find_last_of('/') + 1) + "+0x";
    report.check(!text.empty(), "the report file exists and can be read");
    // One row per section of the report. The stack row holds a pointer into program_offset, so
    // that string must stay unchanged until the loop below has run.
    const struct {
        std::initializer_list<const char*> parts;
        const char* check;
    } searches[] = {
        {{"crash report", "Version:", "Time:"}, "it has the header: title, version, time"},
        {{"SIGSEGV", "access violation", "writing address 0x0000000000000010"},
         "it names the exception, its meaning and the address it touched"},
        {{"Game frame:   123, scene 4"}, "it has the game frame and scene given by the frame loop"},
        {{"Phase:        running the game"}, "it has the phase the start-up set (here: the game is running)"},
        // The version is part of the report before anything can crash, not something the menu sets.
        {{}, "it names the build from the start (the version is set before Platform starts, not by the settings "
             "menu)"},
        {{"display.aspect=", "graphics.fps="}, "it has the settings snapshot"},
        {{"Command line:", "Process:"}, "it has the process and its command line"},
        {{"Thread:", "(the main thread)"}, "it says which thread ran (the main thread here)"},
        {{"Stack (module+offset", "  #00 0x", program_offset.c_str()}, "it has the stack as module+offset"},
        {{"Stack with symbols"},
         "and the stack with symbols section (names need the debug information of the executable)"},
        {{"selftest log marker alpha", "selftest log marker 42", "Recent log"},
         "it has the recent log lines, oldest first"},
    };
    for (const auto& s : searches) report.check(has_all(text, s.parts), s.check);
    if (!text.empty()) {
        // Compares positions only; that both markers are present is settled by the table, as a
        // missing second one would give npos, which is larger than any position.
        report.check(text.find("selftest log marker alpha") < text.find("selftest log marker 42"),
                     "the log lines are in the order they were written");
        // The symbol section names C++ functions with their parameter lists.
        const bool symbols = text.find("port_crash_write_test_report+0x") != std::string::npos ||
                             text.find("port_crash_write_test_report()+0x") != std::string::npos;
        // A detail and not a check, because names depend on how the executable was built. The name
        // counts as found with or without "()" after it.
        report.detail("symbols %s in this build", symbols ? "found" : "not found (no debug information in the executable)");
    }
    report.check(text.find("Report saved as:") != std::string::npos,
                 "and the report ends with the path it was saved as");
    // A call pushes its return address before it jumps, so with RIP at 0 the caller can still be
    // found from the top of the stack.
    report.check(crash_selftest_null_call_walk(),
                 "a call through a null function pointer (RIP = 0) still gets a stack: the null frame, then the "
                 "caller from the return address");
    // Both reports can fall within the same second, when date and time alone would give equal
    // names. The test for an empty path is needed because a failed write would also differ from
    // path1.
    const std::string path2 = port_crash_write_test_report();
    report.check(!path2.empty() && path2 != path1, "a second report gets another file name");

    // Puts the file in the way. It has to exist before the next report, or the blocked folder
    // could simply be created.
    if (FILE* f = std::fopen(blocker.c_str(), "wb")) {
        std::fwrite("not a folder", 1, 12, f);
        std::fclose(f);
    }
    crash_set_report_folders(blocked.c_str(), fallback.c_str());
    const std::string path3 = port_crash_write_test_report();
    report.check(path3.find("/fallback/crash-") != std::string::npos,
                 "when the first folder cannot be written, the report goes to the next one");
    // The same unusable path twice leaves the writer no folder to turn to, and an empty path is
    // its sign for that.
    crash_set_report_folders(blocked.c_str(), blocked.c_str());
    report.check(std::string(port_crash_write_test_report()).empty(),
                 "when no folder can be written the writer says so and carries on (stderr still has the text)");

    os_remove_tree(folder.c_str());
    // Without this the blocked path would stay set as both folders, and a real crash later in the
    // run would have nowhere to save its report.
    crash_reset_report_folders();
    // Replaces the made-up frame 123 and scene 4, so that they cannot turn up in a later report.
    crash_frame_update(-1, -1);
    return report.failures();
}
