#include "port/src/crash/crash_notice.h"

namespace {

// A character that may belong to a file name: a match of the home folder after one
// is inside another path ("/srv/home/al" for the home "/home/al").
bool in_a_name(char c) { return c != ' ' && c != '=' && c != '"' && c != '\'' && c != '(' && c != ':' && c != '\t'; }

}  // namespace

// The bytes of a home spelling without its trailing separators; 0 for none, "/" or a
// relative one, which name no home.
size_t home_length(const char* home) {
    size_t size = 0;
    if (home != nullptr)
        while (home[size] != '\0') ++size;
    while (size > 1 && home[size - 1] == '/') --size;
    return size <= 1 || home[0] != '/' ? 0 : size;
}

// Whether the path at text[i] begins with home (home_size bytes, then "/" or the path's end).
bool home_at(const char* text, size_t size, size_t i, const char* home, size_t home_size) {
    if (home_size == 0 || i + home_size > size) return false;
    for (size_t k = 0; k < home_size; ++k)
        if (text[i + k] != home[k]) return false;
    const size_t end = i + home_size;
    return end == size || text[end] == '/' || !in_a_name(text[end]);
}

void crash_add_home_short(CrashText& out, const char* text, size_t size, const char* home, const char* home_real) {
    const size_t home_size = home_length(home), real_size = home_length(home_real);
    size_t from = 0;
    for (size_t i = 0; i < size; ++i) {
        if (i > 0 && in_a_name(text[i - 1])) continue;
        size_t end = 0;
        if (home_at(text, size, i, home, home_size)) end = i + home_size;
        else if (home_at(text, size, i, home_real, real_size)) end = i + real_size;
        else continue;
        out.add(text + from, i - from);
        out.add("~");
        from = end;
        i = end - 1;
    }
    out.add(text + from, size - from);
}

void crash_add_notice(CrashText& out, const char* report_path, const char* home, const char* fault,
                      const char* home_real) {
    out.add("The game stopped because of a fault in this program.\n");
    out.add("Progress since the last save is lost; the saved games on the memory card are kept as last saved.\n");
    if (report_path != nullptr && report_path[0] != '\0') {
        out.add("The report of the fault is saved as ");
        crash_add_home_short(out, report_path, home, home_real);
        out.add(": to have the fault mended, send that file with a few words on what you were doing.\n");
    } else if (fault != nullptr && fault[0] != '\0') {
        // A player started from a desktop has no console: the box holds the report's head.
        out.add("No crash folder could be written, so no report was saved; it would have begun: ");
        crash_add_home_short(out, fault, home, home_real);
        out.add(". To have the fault mended, send these words with a few words on what you were doing.\n");
    } else {
        out.add("No crash folder could be written, so the report is only on the console (standard error): to have "
                "the fault mended, send its text with a few words on what you were doing.\n");
    }
    out.add("Start the game again and load the last save to go on.\n");
}
