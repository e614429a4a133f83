// The versus screens over the game, drawn every menu frame whether the menu is
// open or not, on the background draw list (under every menu window): the cover
// between the rounds of a local series, the card that sums up a finished round
// and waits for Continue, and the hint line of the free camera.
// Main thread only, inside the menu frame.
#include "port/src/menu/menu_versus_screens.h"

#include <SDL3/SDL_joystick.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imgui.h"
#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "port/src/input/input.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/system/screenshot.h"
#include "port/src/system/text_wrap.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_free_camera.h"
#include "port/src/versus/versus_win_screen.h"

namespace menu {
namespace {

constexpr size_t kCoverTextBytes = 96;
constexpr size_t kRoundTextBytes = 200;
constexpr size_t kHintBytes = 360;  // seven key labels of up to 39 characters and the sentence around them
constexpr float kDimAlpha = 0.45f;
constexpr float kDimmedCardAlpha = 0.96f;
constexpr float kHintPanelAlpha = 0.96f;
// The hold hint shows for ticks 150 to 359 of a battle: the first bound is included, the second is
// not. Reaching the second also counts the battle, and one counted battle ends this hint.
constexpr int32_t kHintFirstTick = 150;
constexpr int32_t kHintPeriodTicks = 360;
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// The free camera's pad slots, as the Controls table numbers them.
constexpr int kSlotZ = 4, kSlotL = 5, kSlotR = 6;
constexpr int kSlotCstickUp = 16, kSlotCstickDown = 17, kSlotCstickLeft = 18, kSlotCstickRight = 19;
// The test hook's virtual gamepad: its raw button 13 is a d-pad press, which
// makes the gamepad the input in use without continuing the card.
constexpr int kTestPadAxes = 6, kTestPadButtons = 26, kTestPadButton = 13;
constexpr int kTestAttachFrames = 15, kTestPressFrames = 3;

// The steps run in this order, one per acting call of the test hook. Only
// menu_versus_screens_forget leads back from done to attach.
enum class PadShotStep : int32_t { attach = -1, press = 0, release = 1, screenshot = 2, done = 3 };

// What the screens remember from one frame to the next. menu_versus_screens_forget replaces it
// whole, so a new field needs a default that means a fresh run.
struct Screens {
    std::string cover_seen;  // the cover's texts last printed
    uint32_t card_round = 0;  // the round of the card shown and printed, 0 while none is shown
    int32_t hint_battles = 0;
    // The tick count at the last hint step with the camera active and the menu closed. Comparing
    // it with the current one shows the moment a battle passes the hint period.
    int32_t hint_last_ticks = 0;
    PadShotStep shot_step = PadShotStep::attach;
    int32_t shot_delay = 0;
    // Opened by the test hook and owned here until menu_versus_screens_forget closes it. Null
    // before the attach step and also when attaching failed.
    SDL_Joystick* test_pad = nullptr;
};

Screens g_screens;

float s() { return menu_scale(); }

ImVec2 display() { return ImGui::GetIO().DisplaySize; }

// The text of a versus screen with the two players' names in it as names are drawn.
std::string with_names(const std::string& text, const char* player1, const char* player2) {
    // strnlen ends each name at its terminator or at kVersusNameBytes, so a name that fills its
    // array is not read past its end.
    return menu_text_names_drawn(text, {std::string_view(player1, strnlen(player1, kVersusNameBytes)),
                                        std::string_view(player2, strnlen(player2, kVersusNameBytes))});
}

void draw_aligned(ImDrawList* list, int32_t role, float x, float y, float alignment, ImU32 colour,
                  const std::string& text) {
    const float w = menu_text_size(role, text.c_str(), -1).x;
    menu_draw_text(list, role, ImVec2(x - w * alignment, y), colour, text.c_str());
}

}  // namespace

void menu_round_result_test_hook(int32_t side) {
    Screens& g = g_screens;
    const char* folder = platform::env_switch(platform::EnvSwitch::VsWinPadShot);
    if (folder == nullptr || folder[0] == '\0' || g.shot_step == PadShotStep::done) return;
    // The delay counts calls, not time. Attaching on call 1 sets 15, so calls 2 to 16 only count
    // down and call 17 presses; with 3 between the later steps, the release falls on call 21 and
    // the screenshot on call 25.
    if (g.shot_delay > 0) {
        --g.shot_delay;
        return;
    }
    switch (g.shot_step) {
        case PadShotStep::attach: {
            platform_set_background_input(true);
            SDL_VirtualJoystickDesc desc;
            SDL_INIT_INTERFACE(&desc);
            desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
            desc.naxes = kTestPadAxes;
            desc.nbuttons = kTestPadButtons;
            desc.name = "Test gamepad";
            const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
            // SDL gives id 0 when attaching fails. The pad then stays null, the press and release
            // steps pass without sending anything, and the screenshot is still taken.
            g.test_pad = id != 0 ? SDL_OpenJoystick(id) : nullptr;
            std::printf("[vsview] win screen test gamepad %s\n", g.test_pad ? "attached" : "could not be attached");
            g.shot_delay = kTestAttachFrames;
            g.shot_step = PadShotStep::press;
            break;
        }
        case PadShotStep::press:
        case PadShotStep::release:
            // One statement serves both steps: the button goes down in the press step and up in
            // the release step. It has to run before shot_step moves on below.
            if (g.test_pad != nullptr)
                SDL_SetJoystickVirtualButton(g.test_pad, kTestPadButton, g.shot_step == PadShotStep::press);
            g.shot_delay = kTestPressFrames;
            g.shot_step = g.shot_step == PadShotStep::press ? PadShotStep::release : PadShotStep::screenshot;
            break;
        // Only the screenshot step gets here, as done returned at the top. A failed save is
        // printed and also ends in done, so it is not tried again.
        default: {
            const std::string path =
                std::string(folder) + "/win_pad_prompt_" + (side == 1 ? "guest" : "host") + ".png";
            std::printf("[vsview] win screen screenshot %s: %s\n", path.c_str(),
                        screenshot_save_png(path.c_str()) ? "ok" : "failed");
            g.shot_step = PadShotStep::done;
            break;
        }
    }
    std::fflush(stdout);
}

void menu_versus_screens_forget() {
    if (g_screens.test_pad != nullptr) {
        // The id is read before the joystick is closed, because the pointer is no longer valid
        // afterwards and detaching needs the id.
        const SDL_JoystickID id = SDL_GetJoystickID(g_screens.test_pad);
        SDL_CloseJoystick(g_screens.test_pad);
        SDL_DetachVirtualJoystick(id);
    }
    g_screens = Screens{};
}

namespace {

std::string round_title(const VersusWinScreen& w) {
    char title[kRoundTextBytes];
    const VersusRoundResult& r = w.result;
    // A winner above 1 stands for a draw and is no player's index, so this test must come before
    // the name is looked up with it.
    if (r.winner > 1)
        std::snprintf(title, sizeof title, "Round %u is a draw%s", w.round,
                      r.counts ? " (it counts for nobody)" : ", played again");
    else
        std::snprintf(title, sizeof title, "%s wins round %u", w.name[r.winner], w.round);
    return with_names(title, w.name[0], w.name[1]);
}

}  // namespace

std::string menu_text_fitted(int32_t role, std::string_view text, float width) {
    // Widths are measured on the shown form of the text, while the drawn form is what is returned.
    // A text that already fits gets no ellipsis.
    if (menu_text_size(role, menu_name_shown(text).c_str(), -1).x <= width) return menu_name_drawn(text);
    std::string_view cut = text;
    // Takes one character off per pass and measures again with the ellipsis: "Anna" is tried as
    // "Ann…", then "An…". If nothing fits, the cut runs empty and the result is the ellipsis
    // alone, even where that is too wide.
    while (!cut.empty()) {
        cut = text_cut_at_character(cut, cut.size() - 1);  // one character off its end
        if (menu_text_size(role, menu_name_shown(std::string(cut) + kEllipsis).c_str(), -1).x <= width) break;
    }
    return menu_name_drawn(std::string(cut) + kEllipsis);
}

void menu_draw_series_cover() {
    if (!versus_cover_active()) return;
    char line[kCoverTextBytes], status[kCoverTextBytes];
    versus_cover_texts(line, sizeof line, status, sizeof status);
    VersusStatus core;
    versus_get_status(&core);
    // There may be no session yet while the cover is up; empty names then stand in for the
    // players.
    const char* player1 = core.session ? core.session->player[0].name : "";
    const char* player2 = core.session ? core.session->player[1].name : "";
    const std::string score = menu_typeset(with_names(line, player1, player2).c_str());
    const std::string caption = menu_typeset(with_names(status, player1, player2).c_str());
    // The two texts joined are the key that tells whether the cover changed, so the log gets one
    // line per change and not one per frame.
    const std::string seen = score.empty() ? std::string() : score + "\n" + caption;
    if (g_screens.cover_seen != seen) {
        // Plain again once it named the players: the next series is being agreed.
        if (!score.empty()) std::printf("[vsview] series cover: %s; %s\n", score.c_str(), caption.c_str());
        else std::printf("[vsview] series cover: plain, until a series is set\n");
        g_screens.cover_seen = seen;
    }
    const ImVec2 size = display();
    const float m = menu_window_right_edge();
    const MenuPalette& p = menu_palette();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // The whole screen is filled before the score is looked at, so the game is hidden also while
    // there is no text to show.
    list->AddRectFilled(ImVec2(0, 0), size, menu_colour_u32(p.title_bar));
    if (score.empty()) return;
    // The text is centred in the part of the screen the menu leaves free. On a screen 1920 wide
    // with the menu's edge at 600 the centre is 1260; with the menu gone the edge is 0 and the
    // centre 960.
    const float cx = (m + size.x) / 2;
    const float wrap = std::min(640 * s(), 0.9f * (size.x - m));
    const float base = 0.42f * size.y;
    // The call with a null list is used for the height alone. The score's bottom then stands at
    // base however many lines it wraps to, and the caption goes on below it.
    const float h = menu_draw_text_lines(nullptr, kFontTitle, cx, 0, wrap, 0.5f, 0, score.c_str());
    menu_draw_text_lines(list, kFontTitle, cx, base - h, wrap, 0.5f, menu_colour_u32(menu_colour_text()),
                         score.c_str());
    if (!caption.empty())
        menu_draw_text_lines(list, kFontBody, cx, base + 6 * s(), wrap, 0.5f, menu_colour_u32(p.muted_text),
                             caption.c_str());
}

bool menu_round_result_continue_pressed() {
    if (menu_is_open()) return false;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left, false) && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow))
        return true;
    // Without repeat a key counts only on the frame it goes down, so one still held from the fight
    // does not continue the card.
    for (ImGuiKey key : {ImGuiKey_Enter, ImGuiKey_KeypadEnter, ImGuiKey_Space, ImGuiKey_Escape,
                         ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadFaceRight, ImGuiKey_GamepadStart})
        if (ImGui::IsKeyPressed(key, false)) return true;
    return false;
}

// Lays the card out in two passes: the wrapped texts are measured to get its height and centre it,
// then everything is drawn downwards from its top. A spacing changed in one pass must be changed
// in the other.
void menu_draw_round_result() {
    VersusWinScreen w;
    if (!versus_round_result(&w)) {
        // The next card is another round's, also when a new series numbers its rounds from 1 again.
        g_screens.card_round = 0;
        return;
    }
    // The press is read before anything is drawn, so the card is already absent on the frame that
    // continues it.
    if (w.may_skip && menu_round_result_continue_pressed()) {
        versus_round_result_skip();
        return;
    }
    char round_line[kRoundTextBytes], reason_line[kRoundTextBytes], series_line[kRoundTextBytes];
    versus_round_texts(&w, round_line, sizeof round_line, reason_line, sizeof reason_line, series_line,
                       sizeof series_line);
    const std::string title = round_title(w), reason = with_names(reason_line, w.name[0], w.name[1]);
    const std::string series = menu_typeset(with_names(series_line, w.name[0], w.name[1]).c_str());
    if (g_screens.card_round != w.round) {
        g_screens.card_round = w.round;
        std::printf("[vsview] round result card: %s; %s; %s\n", title.c_str(), reason.c_str(), series.c_str());
        std::fflush(stdout);
    }

    const ImVec2 size = display();
    const float m = menu_window_right_edge();
    const float W = size.x, H = size.y;
    const float small = menu_font_size(kFontSmall), body_strong = menu_font_size(kFontBodyStrong);
    const float numerals = menu_font_size(kFontNumerals), small_strong = menu_font_size(kFontSmallStrong);
    // At scale 1 on a free screen 1920 wide, the card is 620 wide, starts at 650 and leaves 576
    // for text between its paddings.
    const float c = std::round(std::min(0.92f * (W - m), 620 * s()));
    const float x0 = std::round((W + m - c) / 2);
    const float pad = std::round(22 * s()), gap = std::round(18 * s()), u = c - 2 * pad, o = std::round(12 * s());
    // The height of the players' panel: label, name, score and standing with the gaps between
    // them. It must agree with name_y, number_y and standing_y below.
    const float E = std::round(o + small + 2 * s() + body_strong + 4 * s() + numerals + small + o);
    const float F = std::round(small_strong + 4 * s());
    const float G = F - std::round(std::max(4 * s(), 2.0f));
    // Subtracting half of G takes the footer's font height out of the sum: the time bar's centre
    // lies about 18 scaled pixels under the series text. At scale 1 with a font of 14, F is 18, G
    // 14 and I 9, and 9 + 18 / 2 is 18.
    const float I = std::round(16 * s() - G / 2);
    const float title_h = menu_draw_text_lines(nullptr, kFontTitle, 0, 0, u, 0, 0, title.c_str());
    const float reason_h = menu_draw_text_lines(nullptr, kFontBody, 0, 0, u, 0, 0, reason.c_str());
    const float series_h = menu_draw_text_lines(nullptr, kFontBody, 0, 0, u, 0, 0, series.c_str());
    // The sum of the steps y takes below, in the same order. The texts were measured at width u
    // and must be drawn at that width, or their line counts would differ from the room kept here.
    const float J = std::round(title_h + gap + 4 * s() + reason_h + 16 * s() + E + 14 * s() + series_h + I + F + gap);
    const float y0 = std::round((H - J) / 2);

    const MenuPalette& p = menu_palette();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    float a = 1;
    if (w.dimmed) {
        list->AddRectFilled(ImVec2(0, 0), size, menu_colour_faded(ImVec4(0, 0, 0, 1), kDimAlpha));
        a = kDimmedCardAlpha;
    }
    const ImU32 text = menu_colour_u32(menu_colour_text()), muted = menu_colour_u32(p.muted_text);
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + c, y0 + J), menu_colour_faded(p.window, a), std::round(10 * s()));
    const float mid = x0 + c / 2;
    float y = y0 + gap;
    y += menu_draw_text_lines(list, kFontTitle, mid, y, u, 0.5f, text, title.c_str()) + 4 * s();
    y += menu_draw_text_lines(list, kFontBody, mid, y, u, 0.5f, muted, reason.c_str());

    // The players' panel: player 1 on the left, player 2 right-aligned on the right.
    const float U = y + 16 * s();
    list->AddRectFilled(ImVec2(x0 + pad, U), ImVec2(x0 + c - pad, U + E), menu_colour_faded(p.panel, a),
                        std::round(10 * s()));
    // Each player gets 42% of the panel's inner width, which leaves 16% between them for the word
    // Score. At scale 1 with u 576 that is about 230 for each and 88 in the middle.
    const float column_w = 0.42f * (u - 28 * s());
    const float name_y = U + o + small + 2 * s();
    const float number_y = name_y + body_strong + 4 * s();
    const float standing_y = number_y + numerals;
    const VersusRoundResult& r = w.result;
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? x0 + pad + 14 * s() : x0 + c - pad - 14 * s();
        const float align = side == 0 ? 0.0f : 1.0f;
        char label[48], standing[48], number[16];
        std::snprintf(label, sizeof label, "Player %d%s", side + 1, w.side == side ? " (you)" : "");
        std::snprintf(number, sizeof number, "%u", r.score[side]);
        std::snprintf(standing, sizeof standing, "%s%d of 3 standing", r.fled[side] ? "Fled, " : "",
                      r.standing[side]);
        // In a draw both scores get the bright colour; otherwise the loser's is muted.
        const bool won = r.winner == side || r.winner > 1;
        draw_aligned(list, kFontSmall, x, U + o, align, muted, menu_text_fitted(kFontSmall, label, column_w));
        draw_aligned(list, kFontBodyStrong, x, name_y, align, text,
                     menu_text_fitted(kFontBodyStrong, w.name[side], column_w));
        draw_aligned(list, kFontNumerals, x, number_y, align, won ? text : muted, number);
        draw_aligned(list, kFontSmall, x, standing_y, align, muted, menu_text_fitted(kFontSmall, standing, column_w));
    }
    draw_aligned(list, kFontSmall, mid, number_y + (numerals - small) / 2, 0.5f, muted, "Score");

    y = U + E + 14 * s();
    y += menu_draw_text_lines(list, kFontBody, mid, y, u, 0.5f, text, series.c_str());

    // The footer: the Continue hint at the right, the time left as a bar.
    const float footer_mid = y + I + F / 2;
    float bar_w = u;
    if (w.may_skip) {
        const char* key = menu_input_is_gamepad() ? "A" : "Enter";
        // Measured first with a null list, because the hint is placed by its right edge and the
        // bar gives up the hint's width.
        const float hint_w = menu_draw_key_hint(nullptr, 0, 0, key, "Continue");
        menu_draw_key_hint(list, x0 + c - pad - hint_w, footer_mid, key, "Continue");
        bar_w -= hint_w + 14 * s();
    }
    // A duration of 0 or less is replaced by 1, which keeps the division below defined. With a
    // duration of 8 and 2 elapsed the bar is at 0.75.
    const float limit = w.duration > 0 ? w.duration : 1.0f;
    const float t = std::max(std::round(4 * s()), 2.0f);
    menu_draw_progress(list, ImVec2(x0 + pad, std::round(footer_mid - t / 2)), bar_w, 1 - w.elapsed / limit, a);
    // Runs after the card's drawing calls, and only while the card can be continued, so the hook's
    // delays count only such frames.
    if (w.may_skip) menu_round_result_test_hook(w.side);
}

std::string menu_free_camera_hint_step(const VersusFreeCameraState& f, bool menu_open) {
    Screens& g = g_screens;
    if (!f.active) {
        // An inactive camera forgets the last tick count only at tick 0. If it goes inactive later
        // in a battle, the count is kept, so a battle already counted is not counted again when
        // the camera returns.
        if (f.ticks == 0) g.hint_last_ticks = 0;
        return {};
    }
    // Returns before the counting, so with the menu open neither the battle count nor the last
    // tick count moves.
    if (menu_open) return {};
    // Counts a battle once, as it passes the period: 359 then 360 counts, 360 then 361 does not. A
    // tick count that fell, such as 900 then 400, is a new battle first seen past its period and
    // counts too.
    if (f.ticks >= kHintPeriodTicks && (g.hint_last_ticks < kHintPeriodTicks || f.ticks < g.hint_last_ticks))
        ++g.hint_battles;
    g.hint_last_ticks = f.ticks;
    // The tap hint has no time limit and ignores the battle count: it shows for as long as the
    // moved view stays with Z let go. It also rules out the hold hint.
    const bool tap = f.stays && f.moved && !f.z_held;
    const bool hold = !tap && !f.moved && g.hint_battles == 0 && f.ticks >= kHintFirstTick && f.ticks < kHintPeriodTicks;
    if (!tap && !hold) return {};
    char hint[kHintBytes];
    // With a gamepad named in the first slot the hint uses the controller's own button names;
    // without one it looks up the label of each key.
    if (input_pad0_name()[0] != '\0') {
        std::snprintf(hint, sizeof hint, "%s",
                      tap ? "Free camera: tap Z to go back to the game's view"
                          : "Free camera: hold Z and move the C-stick to look around, L and R to zoom");
    } else {
        char z[40], left[40], up[40], down[40], right[40], l[40], r[40];
        input_key_label(kSlotZ, z, sizeof z);
        if (tap) {
            std::snprintf(hint, sizeof hint, "Free camera: tap %s to go back to the game's view", z);
        } else {
            input_key_label(kSlotCstickLeft, left, sizeof left);
            input_key_label(kSlotCstickUp, up, sizeof up);
            input_key_label(kSlotCstickDown, down, sizeof down);
            input_key_label(kSlotCstickRight, right, sizeof right);
            input_key_label(kSlotL, l, sizeof l);
            input_key_label(kSlotR, r, sizeof r);
            // The longest case fits the buffer: seven labels of 39 characters make 273, the words
            // around them 62, and the terminator brings it to 336 of 360 bytes.
            std::snprintf(hint, sizeof hint, "Free camera: hold %s and press %s %s %s %s to look around, %s and %s to zoom",
                          z, left, up, down, right, l, r);
        }
    }
    return hint;
}

void menu_draw_free_camera_hint() {
    VersusFreeCameraState f;
    versus_free_camera_state(&f);
    // Called before the test for an empty text, since the step also counts battles on the frames
    // that show no hint.
    const std::string text = menu_free_camera_hint_step(f, menu_is_open());
    if (text.empty()) return;
    const char* hint = text.c_str();
    const ImVec2 size = display();
    const ImVec2 t = menu_text_size(kFontSmall, hint, -1);
    // The panel reaches 4 scaled pixels past the text's bottom, so half of the 8 kept here stays
    // free under it. At scale 1 on 1920 by 1080, a text of 400 by 14 starts at 760, 1058 and its
    // panel ends at 1076.
    const float x = std::round((size.x - t.x) / 2), y = std::round(size.y - t.y - 8 * s());
    const MenuPalette& p = menu_palette();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddRectFilled(ImVec2(x - 12 * s(), y - 4 * s()), ImVec2(x + t.x + 12 * s(), y + t.y + 4 * s()),
                        menu_colour_faded(p.panel, kHintPanelAlpha), std::round(10 * s()));
    menu_draw_text(list, kFontSmall, ImVec2(x, y), menu_colour_u32(p.muted_text), hint);
}

}  // namespace menu
