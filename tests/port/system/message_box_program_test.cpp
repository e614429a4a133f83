// The program's error message box on the test's X server: a second copy on a folder
// in use shows its sentence in a box that fits the screen, its lines wrapped, and
// each folder's names whole on them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "port/src/system/message_box.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/port_xlib.h"  // last: it ends some Xlib macros

using test_support::ProgramOptions;
using test_support::ProgramResult;

namespace {

constexpr const char* kTitle = "Talvor! The Marrowgate Kingdom";

// A window's title: its UTF-8 name, which message boxes set, else its plain one.
std::string window_title(Display* x, Window w) {
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom net_name = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
    if (XGetWindowProperty(x, w, net_name, 0, 256, False, utf8, &type, &format, &items, &left, &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr) XFree(data);
    char* name = nullptr;
    if (title.empty() && XFetchName(x, w, &name) != 0 && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
}

// The windows on the screen with the program's title (its game window, its boxes).
std::set<Window> titled_windows(Display* x) {
    std::set<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            window_title(x, children[i]) == kTitle)
            found.insert(children[i]);
    }
    if (children != nullptr) XFree(children);
    return found;
}

class MessageBoxProgram : public test_support::ProgramTest {
protected:
    struct Copies {
        ProgramResult first, second;
    };

    // A second copy, which shows its boxes, on the data folder of a running first one
    // on the test disc: `second_options` gives its options once the first holds the
    // folders, and the first ends when the second has.
    template <typename SecondOptions>
    Copies second_copy_on(const std::string& data, SecondOptions second_options) {
        const std::string iso = dir_.file("qz.iso");
        disc_test::write_disc(iso);
        Copies copies;
        std::atomic<bool> first_started{false}, second_done{false};
        std::thread first_run([&] {
            ProgramOptions options;
            test_support::on_null_device_unpaced(options);
            // The folders are held by the time the card folder is reported.
            options.ready = [&](const ProgramResult& so_far) {
                if (so_far.out.find("[card] ") != std::string::npos) first_started = true;
                return second_done.load();
            };
            copies.first = test_support::run_talvor({"--disc", iso}, data, options);
            first_started = true;
        });
        for (int i = 0; i < 1200 && !first_started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ProgramOptions options = second_options();
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_NO_MESSAGE_BOX"] = "0";
        options.timeout_seconds = 60;
        copies.second = test_support::run_talvor({"--disc", iso, "--frames", "30"}, data, options);
        second_done = true;
        first_run.join();
        return copies;
    }

    struct Seen {
        ProgramResult first, second;
        int width = 0, height = 0;  // of the second copy's box; 0 when none was shown
    };

    // A second copy on the data folder of a running first one, with these variables
    // set: its box is measured, then closed by ending its connection to the server,
    // which ends the copy.
    Seen second_copy_box(Display* x, const std::map<std::string, std::string>& env) {
        Seen seen;
        std::set<Window> before;
        Copies copies = second_copy_on(data_dir(), [&] {
            before = titled_windows(x);
            ProgramOptions options;
            for (const auto& [name, value] : env) options.env_set[name] = value;
            options.ready = [&](const ProgramResult&) {
                for (Window w : titled_windows(x)) {
                    if (before.count(w) != 0) continue;
                    XWindowAttributes attributes{};
                    XGetWindowAttributes(x, w, &attributes);
                    seen.width = attributes.width;
                    seen.height = attributes.height;
                    XKillClient(x, w);
                    XSync(x, False);
                    return true;
                }
                return false;
            };
            return options;
        });
        seen.first = std::move(copies.first);
        seen.second = std::move(copies.second);
        return seen;
    }
};
TALVOR_PROGRAM_SUITE(MessageBoxProgram);

TEST_F(MessageBoxProgram, TheFolderInUseBoxFitsTheScreen) {
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr) << "the test's X server cannot be reached";
    const int screen_width = DisplayWidth(x, DefaultScreen(x));
    const Seen seen = second_copy_box(x, {});
    XCloseDisplay(x);

    EXPECT_EQ(seen.first.exit_code, 0) << seen.first.out << seen.first.err;
    EXPECT_NE(seen.second.err.find("is in use by another running copy of the program"), std::string::npos)
        << seen.second.err;
    ASSERT_GT(seen.width, 0) << "no box was shown\n" << seen.second.out << seen.second.err;
    EXPECT_LE(seen.width, screen_width) << "the box is cut at the screen's edges";
    // The sentence takes several lines.
    EXPECT_GT(seen.height, 3 * 12) << seen.width << " x " << seen.height;
}

// The test's file of boxes hides no error from a player: one that cannot be opened
// (here a folder) leaves the box on the screen.
TEST_F(MessageBoxProgram, ABoxFileThatCannotBeOpenedStillShowsTheBox) {
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr) << "the test's X server cannot be reached";
    const Seen seen = second_copy_box(x, {{"PORT_MESSAGE_BOX_FILE", dir_.file("")}});
    XCloseDisplay(x);

    EXPECT_EQ(seen.first.exit_code, 0) << seen.first.out << seen.first.err;
    EXPECT_GT(seen.width, 0) << "no box was shown\n" << seen.second.out << seen.second.err;
}

// The box's lines as the second copy on a data folder whose names hold blanks shows
// them, read back through PORT_MESSAGE_BOX_FILE: they break only between words and
// after a folder's "/", never inside a folder's name, each fits the box's width for
// this screen, and together they are the sentence the copy prints.
TEST_F(MessageBoxProgram, TheFolderInUseBoxKeepsEachFoldersNamesWholeOnItsLines) {
    const char* const names[] = {"Talvor saves of the second player", "the copy that holds this folder"};
    const std::string data = dir_.file(std::string(names[0]) + "/" + names[1]);
    const std::string box_file = dir_.file("boxes.txt");

    const auto [first, second] = second_copy_on(data, [&] {
        ProgramOptions options;
        options.env_set["PORT_MESSAGE_BOX_FILE"] = box_file;
        return options;
    });

    EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_EQ(second.exit_code, 1) << second.out << second.err;
    const std::vector<std::string> err_lines = test_support::lines_of(second.err);
    ASSERT_FALSE(err_lines.empty());
    const std::string sentence = err_lines.front();
    ASSERT_NE(sentence.find("is in use by another running copy of the program"), std::string::npos) << second.err;
    std::vector<std::string> box = test_support::lines_of(test_support::read_text_file(box_file));
    ASSERT_GE(box.size(), 3u) << "no box was shown\n" << second.err;
    EXPECT_EQ(box.front(), kTitle);
    box.erase(box.begin());
    while (!box.empty() && box.back().empty()) box.pop_back();

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const size_t line_chars = message_box_line_chars(DisplayWidth(x, DefaultScreen(x)));
    XCloseDisplay(x);
    std::string joined, unbroken;
    for (const std::string& line : box) {
        EXPECT_LE(line.size(), line_chars) << line;
        for (char c : line)
            if (c != ' ') joined += c;
    }
    for (char c : sentence)
        if (c != ' ') unbroken += c;
    EXPECT_EQ(joined, unbroken) << "the box's lines are not the sentence";
    ASSERT_GT(box.size(), 1u) << "the sentence takes one line: the case tests no break";
    for (const char* name : names) {
        bool whole = false;
        for (const std::string& line : box) whole = whole || line.find(name) != std::string::npos;
        std::string shown;
        for (const std::string& line : box) shown += line + "\n";
        EXPECT_TRUE(whole) << "\"" << name << "\" is broken:\n" << shown;
    }
}

}  // namespace
