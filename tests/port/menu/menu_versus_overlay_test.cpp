// The online versus overlay's note box and stall box as they are drawn: every
// wrapped line of a note centred over the game area, and the stall box's key hint
// with its key cap.
#include "port/src/menu/menu_versus_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_look.h"
#include "port/src/online/vso_session.h"
#include "tests/support/menu_context.h"
#include "tests/support/run_program.h"

namespace {

TEST(VersusOverlay, EachLineOfAWrappedNoteIsCentredOverTheGame) {
    const test_support::MenuContext context(ImVec2(400, 600));
    ImGui::NewFrame();
    vso_overlay_note("Anna is not responding (12 s), and the battle waits for her before the next turn", 0.45f);
    const ImU32 text = menu::menu_colour_u32(menu::menu_colour_text());
    // Each line's glyphs, by their top.
    std::map<int, std::pair<float, float>> lines;
    for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
        if (v.col != text) continue;
        auto [at, fresh] = lines.try_emplace(static_cast<int>(v.pos.y) / 10, v.pos.x, v.pos.x);
        at->second.first = std::min(at->second.first, v.pos.x);
        at->second.second = std::max(at->second.second, v.pos.x);
    }
    ImGui::EndFrame();
    ASSERT_GE(lines.size(), 2u) << "the note wraps";
    const float glyph = ImGui::GetFontSize();
    for (const auto& [row, span] : lines)
        EXPECT_NEAR((span.first + span.second) / 2, 200.0f, glyph) << "line at " << row * 10;
}

// The note of a wait: who is waited for, then that the other is not responding; a game
// away (its window minimised or hidden) is said as such from the first.
TEST(VersusOverlay, TheWaitNoteSaysWhetherTheOtherGameIsAway) {
    const struct {
        bool not_responding, away;
        const char* note;
    } cases[] = {
        {false, false, "Waiting for Anna\xE2\x80\xA6"},
        {true, false, "Anna is not responding (31 s)"},
        {false, true, "Anna's game is not in front (31 s)"},
        {true, true, "Anna's game is not in front (31 s)"},
    };
    for (const auto& c : cases) {
        VsoView view;
        view.other_name = "Anna";
        view.waiting_text = "Waiting for Anna\xE2\x80\xA6";
        view.wait_seconds = 31.4;
        view.not_responding = c.not_responding;
        view.other_away = c.away;
        EXPECT_EQ(vso_wait_note_text(view), c.note);
    }
}

TEST(VersusOverlay, TheStallBoxShowsTheKeyHintWithItsCap) {
    const test_support::MenuContext context(ImVec2(1280, 720));
    VsoView view;
    view.other_name = "Anna";
    view.waiting_text = "Waiting for Anna…";
    view.can_claim = true;
    view.stall_seconds = 30;
    ImGui::NewFrame();
    test_support::capture_stdout([&] { vso_stall_box(view, "Anna is not responding (12 s)"); });
    const ImGuiWindow* box = ImGui::FindWindowByName("##vsstall");
    ASSERT_NE(box, nullptr);
    const ImU32 cap = menu::menu_colour_u32(menu::menu_palette().frame_active);
    const long cap_vertices =
        std::count_if(box->DrawList->VtxBuffer.begin(), box->DrawList->VtxBuffer.end(),
                      [&](const ImDrawVert& v) { return v.col == cap; });
    ImGui::EndFrame();
    EXPECT_GT(cap_vertices, 0) << "the key's cap";
}

}  // namespace
