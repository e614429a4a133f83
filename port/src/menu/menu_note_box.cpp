/*
 * Draws the frame of a note: the first function opens a borderless, auto-sized ImGui window and
 * the second closes it. The style colour, the two style variables and the wrap position pushed at
 * the start stay in force while the caller draws, and the end pops exactly that set, so the two
 * calls must be paired within a frame.
 */
#include "port/src/menu/menu_note_box.h"

#include <cmath>

#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_state.h"

namespace menu {

namespace {

constexpr float kNoteAlpha = 0.96f;

}  // namespace

void menu_note_box_begin(const char* id, ImVec2 top_middle, ImVec2 padding, float wrap, float font_scale) {
    const float s = menu_scale();
    ImGui::SetNextWindowPos(ImVec2(std::round(top_middle.x), std::round(top_middle.y)), ImGuiCond_Always,
                            ImVec2(0.5f, 0));
    ImGui::SetNextWindowBgAlpha(kNoteAlpha);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, menu_palette().panel);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::SetWindowFontScale(font_scale);
    // Wrap positions count from the window's left edge, so the cursor's start is added to give the
    // text the full `wrap` width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
}

void menu_note_box_end() {
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

}  // namespace menu
