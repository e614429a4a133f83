// The replays list as it is drawn: each row's title and detail line at the left
// and its Watch and Delete buttons at the right, beside the title.
#include "port/src/menu/menu_page_replays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_look.h"
#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_options.h"
#include "port/src/system/paths.h"
#include "tests/support/menu_context.h"
#include "tests/support/run_program.h"

namespace {

// A finished replay of Alice against Bob.
void write_replay(const std::string& path) {
    ReplayBuffer file, d;
    file.put_header();
    d.put_u8(0);
    d.put_u8(2);
    d.put_u16(2);
    d.put_u32(0);
    d.put_u64(1762000000);
    d.put_text8("v0.1.0");
    d.put_text8("Alice");
    d.put_text8("Bob");
    file.put_record(ReplayRecordType::Description, d.bytes().data(), d.bytes().size());
    test_support::write_text_file(path, std::string(file.bytes().begin(), file.bytes().end()));
}

TEST(ReplaysList, ARowsButtonsStandAtTheRightBesideItsTitle) {
    const test_support::TempDir dir;
    menu::replay_page_reset();  // the list read by an earlier draw
    paths_reset();
    paths_decide(nullptr, dir.path().c_str());
    std::filesystem::create_directories(std::string(replay_dir()));
    write_replay(std::string(replay_dir()) + "/2026-01-02 10-00-00 Alice vs Bob.qzreplay");
    const test_support::MenuContext context(ImVec2(900, 1200));
    replay_register_settings();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 1200));
    ImGui::Begin("##replays", nullptr, ImGuiWindowFlags_NoDecoration);
    test_support::capture_stdout(menu::replay_page_draw);
    // The buttons' frames, and the line above the row in the separator colour.
    const ImU32 button = ImGui::GetColorU32(ImGuiCol_Button);
    const ImU32 separator = ImGui::ColorConvertFloat4ToU32(menu::menu_palette().separator);
    float button_left = 1e9f, button_top = 1e9f, row_top = 1e9f;
    for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) {
        if (v.col == button) {
            button_left = std::min(button_left, v.pos.x);
            button_top = std::min(button_top, v.pos.y);
        }
        if (v.col == separator) row_top = std::min(row_top, v.pos.y);
    }
    const float line = ImGui::GetTextLineHeight();
    ImGui::End();
    ImGui::EndFrame();
    menu::replay_page_reset();
    paths_reset();
    ASSERT_LT(button_top, 1e9f) << "no button drawn";
    ASSERT_LT(row_top, 1e9f) << "no row drawn";
    EXPECT_GT(button_left, 400.0f) << "at the right";
    EXPECT_LT(button_top - row_top, line) << "on the title's line, not under the detail line";
}

}  // namespace
