// The online versus session's notes over the game, drawn whether the menu is open
// or not: the waiting note over a still picture while the lockstep waits, the
// box with Keep waiting and Claim the win once the wait is long enough, the
// banner that tells the guest its side, and the note that the battle ends after
// this turn once the other side has gone. Main thread only, inside the menu frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/base/env_switches.h"
#include "platform/imgui/imgui_glue.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_page_replays.h"
#include "port/src/menu/menu_page_versus.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_versus_overlay.h"
#include "port/src/menu/menu_versus_press.h"
#include "port/src/menu/menu_window.h"
#include "port/src/online/vso_session.h"
#include "port/src/system/screenshot.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_view.h"

namespace {

constexpr float kPanelAlpha = 0.96f;
constexpr int kMaxPictures = 24;
constexpr float kWaitNoteAt = 0.45f, kBannerAt = 0.12f, kChoosingAt = 0.30f, kEndNoteAt = 0.20f;
constexpr float kButtonWidth = 170;
constexpr uint64_t kBannerNs = 5000000000ull;

struct Overlay {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    ImTextureID texture = nullptr;
    int textures_made = 0;
    uint32_t texture_generation = 0;  // the menu's library context the texture was made in
    bool box_shown = false;
    int32_t focused = -1;       // the stall box's focused button: -1 none, 0 Keep waiting, 1 Claim the win
    float centres[2][2] = {};   // the two buttons' centres, for the automation's mouse
    int32_t end_note_frames = 0;  // for the test screenshot
};
Overlay g_overlay;

// The game area's centre: from the menu panel's right edge to the display's.
float game_centre_x() {
    const float left = menu::menu_is_open() ? menu::menu_window_right_edge() : 0.0f;
    return std::round((left + ImGui::GetIO().DisplaySize.x) / 2);
}

}  // namespace

void vso_overlay_note(const char* text, float fraction) {
    const float s = menu::menu_scale();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float pad_x = std::round(16 * s), pad_y = std::round(10 * s);
    const float left = menu::menu_is_open() ? menu::menu_window_right_edge() : 0.0f;
    const float wrap = std::min(0.9f * (display.x - left) - 2 * pad_x, 520 * s);
    ImFont* font = menu::menu_font(menu::kFontBody);
    const float size = menu::menu_font_size(menu::kFontBody);
    const ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, wrap, text);
    const float cx = game_centre_x();
    const ImVec2 tl(std::round(cx - t.x / 2 - pad_x), std::round(fraction * display.y - pad_y));
    const ImVec2 br(std::round(tl.x + t.x + 2 * pad_x), std::round(tl.y + t.y + 2 * pad_y));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const menu::MenuPalette& p = menu::menu_palette();
    list->AddRectFilled(tl, br, menu::menu_colour_faded(p.panel, kPanelAlpha), std::round(10 * s));
    // Each wrapped line is centred in the box.
    menu::menu_draw_text_lines(list, menu::kFontBody, cx, tl.y + pad_y, wrap, 0.5f,
                               menu::menu_colour_u32(menu::menu_colour_text()), text);
}

namespace {

void still_picture() {
    const ImTextureID texture = vso_wait_picture_texture(platform_imgui_add_texture);
    if (texture && !(versus_active() && versus_outside_battle()))
        ImGui::GetBackgroundDrawList()->AddImage(texture, ImVec2(0, 0), ImGui::GetIO().DisplaySize);
}

// A stall button: notes its centre and whether it has the focus, and frames it in
// the accent colour while the keyboard or gamepad navigation is visible.
bool stall_button(int32_t index, const char* label, float s) {
    Overlay& o = g_overlay;
    const bool pressed = ImGui::Button(label, ImVec2(kButtonWidth * s, 0));
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    o.centres[index][0] = (min.x + max.x) / 2;
    o.centres[index][1] = (min.y + max.y) / 2;
    if (!ImGui::IsItemFocused()) return pressed;
    o.focused = index;
    const ImGuiContext& g = *GImGui;
    if (g.NavDisableHighlight) return pressed;
    const float out = std::round(3 * s);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRectFullScreen();
    list->AddRect(ImVec2(min.x - out, min.y - out), ImVec2(max.x + out, max.y + out),
                  menu::menu_colour_u32(menu::menu_colour_accent()), std::round(8 * s), 0,
                  std::max(std::round(2 * s), 2.0f));
    list->PopClipRect();
    return pressed;
}

}  // namespace

void vso_stall_box(const VsoView& v, const char* text) {
    Overlay& o = g_overlay;
    if (!v.can_claim || v.waiting_text.empty()) {
        if (o.box_shown) menu::vso_stall_press_gone();
        o.box_shown = false;
        o.focused = -1;
        return;
    }
    const float s = menu::menu_scale();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(game_centre_x(), std::round(kWaitNoteAt * display.y)), ImGuiCond_Always,
                            ImVec2(0.5f, 0));
    if (!o.box_shown) ImGui::SetNextWindowFocus();
    const menu::MenuPalette& p = menu::menu_palette();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(menu::menu_colour_faded(p.panel, kPanelAlpha)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, std::round(10 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(std::round(22 * s), std::round(18 * s)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // The box draws its own focus frame, further out than the kit's.
    ImGui::PushStyleColor(ImGuiCol_NavHighlight, ImVec4(0, 0, 0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("##vsstall", nullptr, flags)) {
        const float wrap = 2 * kButtonWidth * s + ImGui::GetStyle().ItemSpacing.x;
        ImGui::PushFont(menu::menu_font(menu::kFontBodyStrong));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        ImGui::TextUnformatted(menu::vso_menu_names_drawn(v, text).c_str());
        ImGui::PopFont();
        ImGui::Dummy(ImVec2(0, 2 * s));
        const std::string drawn = menu::menu_name_drawn(v.other_name);
        const char* other = drawn.c_str();
        if (v.claim_wins)
            menu::menu_text_muted("Keep waiting gives %s another %d s. Claim the win ends the series: %s forfeits it.",
                                  other, static_cast<int>(v.stall_seconds), other);
        else
            menu::menu_text_muted("Keep waiting gives %s another %d s. End the series ends it as round %d decided "
                                  "it: %s.",
                                  other, static_cast<int>(v.stall_seconds), v.decided_round,
                                  menu::vso_menu_names_drawn(v, v.claim_outcome).c_str());
        ImGui::PopTextWrapPos();
        ImGui::Dummy(ImVec2(0, 4 * s));
        if (!o.box_shown) ImGui::SetKeyboardFocusHere();
        o.focused = -1;
        if (stall_button(0, "Keep waiting", s)) vso_keep_waiting();
        ImGui::SameLine();
        if (stall_button(1, v.claim_wins ? "Claim the win" : "End the series", s)) vso_claim_win();
        // The kit's key hint: the key's cap, then the action.
        const char* key = menu::menu_input_is_gamepad() ? "A" : "Enter";
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float line = ImGui::GetFrameHeight();
        ImGui::Dummy(ImVec2(menu::menu_draw_key_hint(nullptr, 0, 0, key, "Select"), line));
        menu::menu_draw_key_hint(ImGui::GetWindowDrawList(), at.x, at.y + line / 2, key, "Select");
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    o.box_shown = true;
    menu::vso_stall_press_frame(o.focused, o.centres);
}

namespace {

// The test hook: a screenshot of the 30th frame that draws the end note.
void end_note_shot() {
    constexpr int32_t kShotFrame = 30;
    if (++g_overlay.end_note_frames != kShotFrame) return;
    const char* folder = platform::env_switch(platform::EnvSwitch::VsNoteShot);
    if (folder == nullptr || folder[0] == '\0') return;
    const std::string path = std::string(folder) + "/forfeit_note.png";
    std::printf("[menu] versus: screenshot %s: %s\n", path.c_str(), screenshot_save_png(path.c_str()) ? "ok" : "failed");
    std::fflush(stdout);
}

}  // namespace

ImTextureID vso_wait_picture_texture(VsoTextureMaker make) {
    Overlay& o = g_overlay;
    const uint32_t generation = menu::menu_context_generation();
    if (o.texture_generation != generation) {
        o.texture = nullptr;
        o.textures_made = 0;
        o.texture_generation = generation;
    }
    if (!o.pixels.empty() && (o.textures_made < kMaxPictures || o.texture == nullptr)) {
        if (ImTextureID t = make(static_cast<uint32_t>(o.width), static_cast<uint32_t>(o.height), o.pixels.data())) {
            o.texture = t;
            ++o.textures_made;
        }
    }
    o.pixels.clear();
    return o.texture;
}

void vso_set_wait_background(const uint8_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    g_overlay.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    g_overlay.width = width;
    g_overlay.height = height;
}

void vso_overlay() {
    menu::vso_panel_press_frame();
    menu::replay_banner_draw();
    if (!vso_active() || menu::menu_ui_hidden()) return;
    VsoView v;
    vso_get_view(&v);
    vso_overlay_of(v);
}

std::string vso_wait_note_text(const VsoView& v) {
    char text[160];
    // A game whose window is away is paused, not gone: the note says so from the first.
    if (v.other_away)
        std::snprintf(text, sizeof text, "%s's game is not in front (%d s)", v.other_name.c_str(),
                      static_cast<int>(v.wait_seconds));
    else if (v.not_responding)
        std::snprintf(text, sizeof text, "%s is not responding (%d s)", v.other_name.c_str(),
                      static_cast<int>(v.wait_seconds));
    else
        std::snprintf(text, sizeof text, "%s", v.waiting_text.c_str());
    return text;
}

void vso_overlay_of(const VsoView& v) {
    // The sentences keep the names as written; each note draws them as names are drawn.
    char text[160] = "";
    if (!v.waiting_text.empty()) {
        still_picture();
        std::snprintf(text, sizeof text, "%s", vso_wait_note_text(v).c_str());
        if (!v.can_claim) vso_overlay_note(menu::vso_menu_names_drawn(v, text).c_str(), kWaitNoteAt);
    }
    vso_stall_box(v, text);
    if (!v.host && v.battle_shown_ns != 0 && port_now_ns() - v.battle_shown_ns < kBannerNs)
        vso_overlay_note(vsview_bottom_side() ? "Your side is at the bottom" : "You are the top side", kBannerAt);
    if (!v.choosing.empty()) vso_overlay_note(menu::vso_menu_names_drawn(v, v.choosing).c_str(), kChoosingAt);
    if (v.state == VsoState::Battle && !v.end_text.empty()) {
        char end[240];
        // A round whose result was decided before the leave plays its result to the end.
        const bool decided = versus_left_after_result(nullptr, nullptr) >= 0;
        std::snprintf(end, sizeof end, "%s%s", v.end_text.c_str(), decided ? "" : " The battle ends after this turn.");
        vso_overlay_note(menu::vso_menu_names_drawn(v, end).c_str(), kEndNoteAt);
        end_note_shot();
    }
}
