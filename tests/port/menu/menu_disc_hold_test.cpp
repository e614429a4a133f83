// The note under the game's disc error: what it says for each reason a file holds the
// game, with the image's paths marked, and where its box stands.
#include "port/src/menu/menu_disc_hold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_look.h"
#include "port/src/settings/settings.h"

namespace {

DvdHeldFile held(DvdHeld why, const char* path, int64_t length = 0) {
    DvdHeldFile h{};
    h.why = why;
    std::snprintf(h.path, sizeof h.path, "%s", path);
    h.length = length;
    return h;
}

TEST(DiscHoldNote, SaysWhichFileOfWhichImageAndWhatToDo) {
    const char* const image = "/home/me/My Games/talvor.iso";
    const std::string what_to_do = ", and the game cannot go on without it. Check the image with talvor_qz "
                                   "--verify-disc --disc \"/home/me/My Games/talvor.iso\", or give another one "
                                   "with Change disc... on the Help page of the menu (F1, or hold the gamepad's "
                                   "Back button for a second): the program then starts again with it, at the "
                                   "title, and what was not saved on the memory card is lost.";
    const struct {
        DvdHeldFile file;
        std::string says;
    } cases[] = {
        {held(kDvdHeldNotOnDisc, "map000W.dat"),
         "\"map000W.dat\" is not on the disc image /home/me/My Games/talvor.iso" + what_to_do},
        {held(kDvdHeldReadFailed, "a01.lsc"),
         "\"a01.lsc\" cannot be read from the disc image /home/me/My Games/talvor.iso" + what_to_do},
        {held(kDvdHeldWrongSize, "map000_map_000.dat", 40000),
         "\"map000_map_000.dat\" on the disc image /home/me/My Games/talvor.iso is 40000 bytes long, where a terrain "
         "file has 41248: it is not read again" + what_to_do},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.path);
        const PathText note = disc_hold_text(c.file, image, "F1", true);
        EXPECT_EQ(note.text, c.says);
        // Both mentions of the image are paths, which break only between folders.
        ASSERT_EQ(note.paths.size(), 2u);
        for (const TextSpan& p : note.paths) EXPECT_EQ(note.text.substr(p.begin, p.end - p.begin), image);
    }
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
        const std::string note = disc_hold_text(held(kDvdHeldNotOnDisc, "a.dat"), image, w.key, w.pad).text;
        EXPECT_NE(note.find(w.says), std::string::npos) << note;
    }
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
    const PathText note = disc_hold_text(held(kDvdHeldNotOnDisc, "map000W.dat"), "/discs/qz.iso", "F1", true);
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

}  // namespace
