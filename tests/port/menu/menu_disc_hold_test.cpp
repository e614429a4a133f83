// The note under the game's disc error: what it says for each reason a file holds the
// game, with the image's paths marked, and where its box stands.
#include "port/src/menu/menu_disc_hold.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_look.h"
#include "port/src/mods/mod_install.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "tests/support/core_mission_script.h"
#include "tests/support/run_program.h"

namespace {

DvdHeldFile held(DvdHeld why, const char* path, int64_t length = 0) {
    DvdHeldFile h{};
    h.why = why;
    std::snprintf(h.path, sizeof h.path, "%s", path);
    h.length = length;
    return h;
}

// A script the hub cannot play, with the check's why.
DvdHeldFile unplayable(const char* path, const char* why) {
    DvdHeldFile h = held(kDvdHeldUnplayable, path);
    std::snprintf(h.why_text, sizeof h.why_text, "%s", why);
    return h;
}

TEST(DiscHoldNote, SaysWhichFileOfWhichImageAndWhatToDo) {
    const char* const image = "/home/me/My Games/talvor.iso";
    std::string program;
    ASSERT_TRUE(os_executable_path(program));
    const std::string what_to_do = ", and the game cannot go on without it. Check the image with \"" + program +
                                   "\" --verify-disc --disc \"/home/me/My Games/talvor.iso\", or give another one "
                                   "with Change disc... on the Help page of the menu (F1, or hold the gamepad's "
                                   "Back button for a second): the program then starts again with it, at the "
                                   "title, and what was not saved on the memory card is lost.";
    const struct {
        DvdHeldFile file;
        std::string says;
    } cases[] = {
        {held(kDvdHeldReadFailed, "a01.lsc"),
         "\"a01.lsc\" cannot be read from the disc image /home/me/My Games/talvor.iso" + what_to_do},
        {held(kDvdHeldWrongSize, "map000_map_000.dat", 40000),
         "\"map000_map_000.dat\" on the disc image /home/me/My Games/talvor.iso is 40000 bytes long, where a terrain "
         "file has 41248: it is not read again" + what_to_do},
        {unplayable("a01.lsc", "its command 0 (opcode 0) is no command the hub runs"),
         "\"a01.lsc\" on the disc image /home/me/My Games/talvor.iso is a mission script the hub cannot play: its "
         "command 0 (opcode 0) is no command the hub runs" + what_to_do},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.path);
        const PathText note = disc_hold_text(c.file, image, nullptr, "F1", true);
        EXPECT_EQ(note.text, c.says);
        // The image's two mentions and the program's file are paths, which break only between folders.
        ASSERT_EQ(note.paths.size(), 3u);
        for (size_t i = 0; i < note.paths.size(); ++i)
            EXPECT_EQ(note.text.substr(note.paths[i].begin, note.paths[i].end - note.paths[i].begin),
                      i == 1 ? program : std::string(image));
    }
    // A file the image's table lacks: no check of its files finds it, so none is named,
    // only another image.
    const PathText missing = disc_hold_text(held(kDvdHeldNotOnDisc, "map000W.dat"), image, nullptr, "F1", true);
    EXPECT_EQ(missing.text, "\"map000W.dat\" is not on the disc image /home/me/My Games/talvor.iso: its file table "
                            "has no such file, and the game cannot go on without it. Give another image with Change "
                            "disc... on the Help page of the menu (F1, or hold the gamepad's Back button for a "
                            "second): the program then starts again with it, at the title, and what was not saved "
                            "on the memory card is lost.");
    ASSERT_EQ(missing.paths.size(), 1u);
    EXPECT_EQ(missing.text.substr(missing.paths[0].begin, missing.paths[0].end - missing.paths[0].begin), image);
    // The ways to the menu that are not set are not named.
    const struct {
        const char* key;
        bool pad;
        const char* says;
    } ways[] = {
        {"F1", false, "on the Help page of the menu (F1): the program"},
        {"", true, "on the Help page of the menu (hold the gamepad's Back button for a second): the program"},
        {"", false, "on the Help page of the menu: the program"},
    };
    for (const auto& w : ways) {
        const std::string note = disc_hold_text(held(kDvdHeldNotOnDisc, "a.dat"), image, nullptr, w.key, w.pad).text;
        EXPECT_NE(note.find(w.says), std::string::npos) << note;
    }
}

// An image given relative to the folder the program started in is named whole in the
// command, so that the command runs as pasted from any folder.
TEST(DiscHoldNote, TheCommandNamesAnImageGivenRelativelyWhole) {
    test_support::TempDir dir;
    test_support::write_text_file(dir.file("qz.iso"), "image");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string note = disc_hold_text(held(kDvdHeldReadFailed, "a.dat"), "qz.iso", nullptr, "F1", true).text;
    std::filesystem::current_path(before);
    EXPECT_NE(note.find("cannot be read from the disc image qz.iso, "), std::string::npos) << note;
    const std::string whole = std::filesystem::canonical(dir.file("qz.iso")).string();
    EXPECT_NE(note.find("\" --verify-disc --disc \"" + whole + "\", or give"), std::string::npos) << note;
}

// A file a mod serves: the note names the mod and its file (a path), says why it cannot
// be opened where that is known, and gives what helps in the running game, never the
// image's check; turning the mod off is advised only where the disc has a file to serve
// instead.
TEST(DiscHoldNote, ForAModsFileNamesTheModAndItsFileAndWhatHelpsNow) {
    const char* const source = "/home/me/mods/Green Fields/files/map000W.dat";
    const std::string ways = " of the menu (F1, or hold the gamepad's Back button for a second)";
    const std::string back = ". The game cannot go on without it: put the file back, and the game reads it when it "
                             "tries again (about once a second) and goes on; or turn the mod off on the Mods page" +
                             ways + " and press Apply now: the files opened from then on, this one too, are the disc's "
                             "own.";
    const std::string only = ". The game cannot go on without it: put the file back, and the game reads it when it "
                             "tries again (about once a second) and goes on. The disc has no such file, so turning the "
                             "mod off does not help.";
    const std::string from = "\"map000W.dat\" comes from the mod \"Green Fields\", whose file " + std::string(source);
    const std::string too_long = from + " is 1300 bytes long, where a world map file has 1236: it is not read again, "
                                        "and the game cannot go on without it. ";
    const struct {
        const char* name;
        DvdHeldFile file;
        int open_error;
        bool disc_has;
        std::string says;
    } cases[] = {
        {"missing", held(kDvdHeldReadFailed, "map000W.dat"), ENOENT, true,
         from + " cannot be opened: No such file or directory" + back},
        {"outside its folder", held(kDvdHeldReadFailed, "map000W.dat"), EXDEV, true,
         from + " cannot be opened: the file now lies outside the mod's files folder" + back},
        {"opened but not read", held(kDvdHeldReadFailed, "map000W.dat"), 0, true, from + " cannot be read" + back},
        {"wrong size", held(kDvdHeldWrongSize, "map000W.dat", 1300), 0, true,
         too_long + "Turn the mod off on the Mods page" + ways +
             " and start the program again: what was not saved on the memory card is lost."},
        {"missing, the disc has none", held(kDvdHeldReadFailed, "map000W.dat"), ENOENT, false,
         from + " cannot be opened: No such file or directory" + only},
        {"wrong size, the disc has none", held(kDvdHeldWrongSize, "map000W.dat", 1300), 0, false,
         too_long + "The disc has no such file: put one of the right size in its place and start the program again: "
                    "what was not saved on the memory card is lost."},
        {"a script the hub cannot play", unplayable("map000W.dat", "its command 3 (opcode 18) is no command the hub runs"),
         0, true,
         from + " is a mission script the hub cannot play: its command 3 (opcode 18) is no command the hub runs, and the "
                "game cannot go on without it. Turn the mod off on the Mods page" + ways +
             " and start the program again: what was not saved on the memory card is lost."},
        {"a script the hub cannot play, the disc has none",
         unplayable("map000W.dat", "its command 3 (opcode 18) is no command the hub runs"), 0, false,
         from + " is a mission script the hub cannot play: its command 3 (opcode 18) is no command the hub runs, and the "
                "game cannot go on without it. The disc has no such file: put a script the hub can play in its place "
                "and start the program again: what was not saved on the memory card is lost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModServedFile served{"Green Fields", source, c.open_error, c.disc_has};
        const PathText note = disc_hold_text(c.file, "/discs/qz.iso", &served, "F1", true);
        EXPECT_EQ(note.text, c.says);
        ASSERT_EQ(note.paths.size(), 1u) << "the mod's file is the one path";
        EXPECT_EQ(note.text.substr(note.paths[0].begin, note.paths[0].end - note.paths[0].begin), source);
        EXPECT_EQ(note.text.find("/discs/qz.iso"), std::string::npos);
    }
    // The file only a mod gave, that mod turned off since: the way back is the mod, not the image.
    const PathText off = disc_hold_text(held(kDvdHeldNotOnDisc, "dbg.lsc"), "/discs/qz.iso", nullptr, "F1", true,
                                        "Green Fields");
    EXPECT_EQ(off.text, "\"dbg.lsc\" is not on the disc image /discs/qz.iso, and the game cannot go on without it: the "
                        "mod \"Green Fields\", turned off, gave it. Turn the mod on again on the Mods page" + ways +
                            " and press Apply now, with its file in place: the game reads it and goes on.");
}

// The note prints once for each file that holds the game: not again while it holds,
// but again for the same file held a second time in the run and for another file.
TEST(DiscHoldNote, PrintsOnceForEachTimeAFileHoldsTheGame) {
    namespace di = platform::dvd::disc_image;
    settings_clear();
    port_register_settings();
    test_support::TempDir dir;
    di::GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "hold";
    std::string error;
    di::DolLayout dol;
    dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
    dol.entry_point = 0x80003100;
    ASSERT_TRUE(di::build_dol(dol, content.main_dol, error)) << error;
    content.files = {{"a.bin", std::vector<uint8_t>(40, 1)}};
    ASSERT_TRUE(di::write_gcm_file(content, dir.file("without.gcm"), error)) << error;
    content.files.push_back({"m01.lsc", std::vector<uint8_t>(test_support::mission_script::kScriptBytes, 0)});
    ASSERT_TRUE(di::write_gcm_file(content, dir.file("with.gcm"), error)) << error;
    ASSERT_TRUE(dvd_open_disc(dir.file("without.gcm").c_str()));
    ASSERT_EQ(dvd_init(), 1);
    std::vector<uint8_t> buffer(test_support::mission_script::kScriptBytes, 0);
    const auto hold = [&](const char* path) {
        dvd_request_file_until_read(kDvdCategoryWholeFile, path, buffer.data(), -1, nullptr, nullptr);
        test_support::capture_stderr([] { dvd_pump(); });
    };
    const auto frames = [](int count) {
        return test_support::capture_stdout([&] {
            for (int i = 0; i < count; ++i) menu_draw_disc_hold();
        });
    };
    const auto notes = [](const std::string& out, const char* path) {
        size_t n = 0;
        const std::string line = std::string("[menu] under the disc error: \"") + path + "\"";
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    hold("m01.lsc");
    EXPECT_EQ(notes(frames(5), "m01.lsc"), 1u);
    // Read from another image: the note goes; held again later, it prints again.
    dvd_close_disc();
    ASSERT_TRUE(dvd_open_disc(dir.file("with.gcm").c_str()));
    for (int pump = 0; pump < 40 && dvd_any_pending(); ++pump) test_support::capture_stderr([] { dvd_pump(); });
    ASSERT_FALSE(dvd_any_pending());
    EXPECT_EQ(frames(2), "");
    dvd_close_disc();
    ASSERT_TRUE(dvd_open_disc(dir.file("without.gcm").c_str()));
    hold("m01.lsc");
    EXPECT_EQ(notes(frames(3), "m01.lsc"), 1u);
    dvd_shutdown();
    ASSERT_EQ(dvd_init(), 1);
    hold("b.dat");
    EXPECT_EQ(notes(frames(3), "b.dat"), 1u);
    dvd_shutdown();
    dvd_close_disc();
    settings_clear();
}

class DiscHoldBox : public ::testing::Test {
protected:
    static constexpr float kWidth = 1280, kHeight = 720;
    void SetUp() override {
        settings_clear();
        port_register_settings();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60;
        io.Fonts->AddFontDefault();
        io.Fonts->Build();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        settings_clear();
    }
};

// The box's top is centred 28 game units under the screen's middle, below the game's
// message window (16 units under it), and its text is at most 560 game units wide;
// game points map through the window's pixels to the menu library's display, here
// half as large as the window. Without a window size nothing is drawn.
TEST_F(DiscHoldBox, StandsUnderTheGamesMessageWindow) {
    const float window_w = 2 * kWidth, window_h = 2 * kHeight;
    const auto display_point = [&](float gx, float gy) {
        float x = 0, y = 0;
        mouse_game_to_window(gx, gy, window_w, window_h, display_aspect_mode(), &x, &y);
        return ImVec2(x * kWidth / window_w, y * kHeight / window_h);
    };
    const PathText note = disc_hold_text(held(kDvdHeldNotOnDisc, "map000W.dat"), "/discs/qz.iso", nullptr, "F1", true);
    for (int frame = 0; frame < 2; ++frame) {  // an auto-sized window takes its size on its second frame
        ImGui::NewFrame();
        menu_draw_disc_hold_box(note, window_w, window_h);
        ImGui::EndFrame();
    }
    const ImGuiWindow* box = ImGui::FindWindowByName("##disc_hold");
    ASSERT_NE(box, nullptr);
    const ImRect r = box->Rect();
    const ImVec2 top = display_point(0, -28);
    EXPECT_NEAR(r.GetCenter().x, top.x, 1.0f);
    EXPECT_NEAR(r.Min.y, std::round(top.y), 1.0f);
    EXPECT_GT(r.Min.y, display_point(0, -16).y) << "under the game's window";
    const float text_width = display_point(280, 0).x - display_point(-280, 0).x;
    EXPECT_LE(r.GetWidth(), text_width + 2 * 16 * menu::menu_scale() + 1);
    EXPECT_GT(r.GetHeight(), 2 * ImGui::GetTextLineHeight()) << "the note wraps onto lines of its own";

    ImGui::DestroyContext();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
    ImGui::GetIO().Fonts->AddFontDefault();
    ImGui::GetIO().Fonts->Build();
    ImGui::NewFrame();
    menu_draw_disc_hold_box(note, 0, 0);
    EXPECT_EQ(ImGui::FindWindowByName("##disc_hold"), nullptr) << "no window size, no box";
    ImGui::EndFrame();
}

// The note stands whole inside the window at every menu size: the menu's own fonts
// grow with the size while the game's units do not, so at size 2.5 its text takes the
// window's width and a smaller font, under the game's message window still, and no
// line is cut at the window's bottom edge.
TEST(DiscHoldBoxSizes, TheNoteStaysWholeInsideTheWindowAtEveryMenuSize) {
    const struct {
        float width, height, size;
    } cases[] = {
        {640, 480, 1}, {640, 480, 2.5f}, {1280, 960, 2.5f}, {1280, 720, 1}, {1920, 1080, 2},
    };
    const PathText note = disc_hold_text(held(kDvdHeldWrongSize, "map000_map_000.dat", 40000),
                                         "/home/player/My Games/Talvor (USA)/talvor.iso", nullptr, "F1", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)) + " size " +
                     std::to_string(c.size));
        settings_clear();
        port_register_settings();
        settings_set_float("menu.scale", c.size);
        menu::menu_layout_window_set(c.width, c.height);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(c.width, c.height);
        io.DeltaTime = 1.0f / 60;
        test_support::capture_stdout([&] { menu::menu_fonts_build(c.height, 1); });
        io.Fonts->Build();
        float line = 0;
        for (int frame = 0; frame < 3; ++frame) {  // an auto-sized window takes its size on a later frame
            ImGui::NewFrame();
            line = ImGui::GetFontSize();
            menu_draw_disc_hold_box(note, c.width, c.height);
            ImGui::EndFrame();
        }
        const ImGuiWindow* box = ImGui::FindWindowByName("##disc_hold");
        ASSERT_NE(box, nullptr);
        const ImRect r = box->Rect();
        EXPECT_GE(r.Min.x, 0);
        EXPECT_GE(r.Min.y, 0);
        EXPECT_LE(r.Max.x, c.width);
        EXPECT_LE(r.Max.y, c.height) << "the note runs off the window's bottom edge";
        // The window holds all its text: none is clipped off inside it.
        EXPECT_LE(box->ContentSize.y + 2 * box->WindowPadding.y, r.GetHeight() + 1);
        EXPECT_GT(box->ContentSize.y, 2 * line * box->FontWindowScale) << "the note wraps onto lines of its own";
        float gx = 0, gy = 0;
        mouse_game_to_window(0, -16, c.width, c.height, display_aspect_mode(), &gx, &gy);
        EXPECT_GT(r.Min.y, gy) << "under the game's window";
        ImGui::DestroyContext();
        menu::menu_layout_window_set(0, 0);
        settings_clear();
    }
}

}  // namespace
