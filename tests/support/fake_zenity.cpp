/*
 * Writes a shell script that stands in for zenity, with a file of answers beside it, one line per
 * dialog. The script counts its calls in that folder and takes the answer line of that number; a
 * version query exits before the count and uses up no answer.
 */
#include "tests/support/fake_zenity.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace test_support {

namespace {

// zenity's own exit codes under SDL's driver: 0 chosen, 1 cancelled or closed.
constexpr const char* kScript = R"(#!/bin/sh
here=$(dirname "$0")
if [ "$1" = "--version" ]; then echo 3.44.0; exit 0; fi
n=$(( $(cat "$here/calls" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$here/calls"
# One line a dialog: SDL's --separator holds a line feed.
{ printf '%s' "$*" | tr '\n' ' '; echo; } >> "$here/dialogs"
answer=$(sed -n "${n}p" "$here/answers")
case "$answer" in
    choose:*) printf '%s\n' "${answer#choose:}"; exit 0 ;;
    killed) kill -9 $$ ;;
    hold) while xdpyinfo > /dev/null 2>&1; do sleep 0.2; done; exit 1 ;;
    *) exit 1 ;;
esac
)";

}  // namespace

FakeZenity::FakeZenity(const TempDir& dir, const std::vector<ZenityAnswer>& answers)
    : folder_(dir.file("fake-zenity")) {
    std::filesystem::create_directories(folder_);
    write_text_file(folder_ + "/zenity", kScript);
    chmod((folder_ + "/zenity").c_str(), 0755);
    std::string lines;
    for (const ZenityAnswer& a : answers) {
        // These words must match the script's case patterns. "cancel" has none of its own: it
        // falls to the last pattern and exits 1, as does the empty line read once the answers run
        // out.
        switch (a.kind) {
            case ZenityAnswer::choose: lines += "choose:" + a.path + "\n"; break;
            case ZenityAnswer::cancel: lines += "cancel\n"; break;
            case ZenityAnswer::killed: lines += "killed\n"; break;
            case ZenityAnswer::hold_until_display_gone: lines += "hold\n"; break;
        }
    }
    write_text_file(folder_ + "/answers", lines);
}

void FakeZenity::install(ProgramOptions& options) const {
    const char* path = std::getenv("PATH");
    // The rest of PATH is kept because the script itself calls tools such as sed and cat.
    options.env_set["PATH"] = folder_ + ":" + (path ? path : "/usr/bin:/bin");
    options.env_set["SDL_FILE_DIALOG_DRIVER"] = "zenity";
}

std::vector<std::string> FakeZenity::dialogs() const {
    return lines_of(read_text_file(folder_ + "/dialogs"));
}

}  // namespace test_support
