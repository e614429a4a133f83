#include "port/src/crash/crash_notice.h"

namespace {

// A character that may belong to a file name: a match of the home folder after one
// is inside another path ("/srv/home/al" for the home "/home/al").
bool in_a_name(char c) { return c != ' ' && c != '=' && c != '"' && c != '\'' && c != '(' && c != ':' && c != '\t'; }

}  // namespace

void crash_add_home_short(CrashText& out, const char* text, size_t size, const char* home) {
    size_t home_size = 0;
    if (home != nullptr)
        while (home[home_size] != '\0') ++home_size;
    while (home_size > 1 && home[home_size - 1] == '/') --home_size;
    if (home_size <= 1 || home[0] != '/') {
        out.add(text, size);
        return;
    }
    size_t from = 0;
    for (size_t i = 0; i + home_size <= size; ++i) {
        if (i > 0 && in_a_name(text[i - 1])) continue;
        size_t k = 0;
        while (k < home_size && text[i + k] == home[k]) ++k;
        if (k < home_size) continue;
        const size_t end = i + home_size;
        if (end < size && text[end] != '/' && in_a_name(text[end])) continue;
        out.add(text + from, i - from);
        out.add("~");
        from = end;
        i = end - 1;
    }
    out.add(text + from, size - from);
}

void crash_add_notice(CrashText& out, const char* report_path, const char* home, const char* fault) {
    out.add("The game stopped because of a fault in this program.\n");
    out.add("Progress since the last save is lost; the saved games on the memory card are kept as last saved.\n");
    if (report_path != nullptr && report_path[0] != '\0') {
        out.add("The report of the fault is saved as ");
        crash_add_home_short(out, report_path, home);
        out.add(": to have the fault mended, send that file with a few words on what you were doing.\n");
    } else if (fault != nullptr && fault[0] != '\0') {
        // A player started from a desktop has no console: the box holds the report's head.
        out.add("No crash folder could be written, so no report was saved; it would have begun: ");
        crash_add_home_short(out, fault, home);
        out.add(". To have the fault mended, send these words with a few words on what you were doing.\n");
    } else {
        out.add("No crash folder could be written, so the report is only on the console (standard error): to have "
                "the fault mended, send its text with a few words on what you were doing.\n");
    }
    out.add("Start the game again and load the last save to go on.\n");
}
