// The replay pages of the versus tab: the list of kept replays with Watch and
// Delete, the save section of a match just played, the page shown while a replay
// plays, and the banner over a replay that plays. Main thread only, inside the
// menu frame.
#include "port/src/menu/menu_page_replays.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "platform/base/env_switches.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/session/replay_hooks.h"
#include "port/src/session/replay_status.h"
#include "port/src/settings/settings.h"
#include "port/src/system/screenshot.h"
#include "port/src/replay/replay_options.h"

namespace menu {
namespace {

// Five seconds in nanoseconds, the longest the list is drawn without the folders being read again.
// Reading them in each frame would mean file work in every frame.
constexpr uint64_t kRefreshNs = 5000000000ull;
constexpr int32_t kListShotDraw = 90;
constexpr float kPanelAlpha = 0.96f;
// Two no-break spaces, a middle dot and two spaces.
constexpr const char* kSeparator = "\xC2\xA0\xC2\xA0\xC2\xB7  ";
// These numbers are compared directly with ReplayStatus::kind, so they must stay equal to the
// replay layer's. The order counts too: replay_overlay_of takes every kind from kChecking upward
// as a playback, and its default case serves kRefused and whatever lies above it.
enum PlaybackKind : int32_t { kChecking = 3, kStarting = 4, kPlaying = 5, kVerdict = 6, kRefused = 7 };

// What the replay pages keep between frames. The save section writes here as well: a successful
// save sets changed, so that the list shows it at the next drawing.
struct ListState {
    std::vector<ReplayListEntry> entries;
    size_t found = 0;  // replays in the folders, listed or not
    bool filled = false, changed = false;
    uint64_t refreshed_ns = 0;
    std::string confirm;  // the path that waits for its delete to be confirmed
    PathText save_error;  // why the last Save replay press failed, its folder marked
    int32_t draws_with_entries = 0;  // for the test screenshot
};
ListState g_list;

// The test hook: one screenshot of the list at its 90th drawing with entries.
void list_shot() {
    // The count moves on at each drawing with entries, so it equals the wanted number once, until
    // replay_page_reset starts it again.
    if (++g_list.draws_with_entries != kListShotDraw) return;
    const char* path = platform::env_switch(platform::EnvSwitch::ReplayListShot);
    if (path == nullptr || path[0] == '\0') return;
    std::printf("[replay] list screenshot %s: %s\n", path, screenshot_save_png(path) ? "taken" : "failed");
    std::fflush(stdout);
}

// Reads the folders again when the list was never filled, when a delete or save marked it changed,
// or when more than five seconds have passed. Otherwise the kept entries are drawn again.
void refresh() {
    const uint64_t now = port_now_ns();
    if (g_list.filled && !g_list.changed && now - g_list.refreshed_ns <= kRefreshNs) return;
    g_list.entries = replay_list(kReplayListMax, &g_list.found);
    // The status is rewritten first because it is searched for the names as recorded. Once player1
    // and player2 hold their drawn forms, those names could no longer be matched.
    for (ReplayListEntry& e : g_list.entries) {
        // The names as drawn, also where the line under them names the winner.
        e.status = menu_text_names_drawn(e.status, {e.player1, e.player2});
        e.player1 = menu_name_drawn(e.player1);
        e.player2 = menu_name_drawn(e.player2);
    }
    g_list.filled = true;
    g_list.changed = false;
    g_list.refreshed_ns = now;
}

// Draws one row: a thin line, the texts at the left, two buttons level with the title at the
// right, then the cursor below whichever side is taller. A press only changes g_list or calls the
// replay layer, so the row shows its new buttons in the next frame.
void entry_row(const ReplayListEntry& e) {
    const std::string title = e.unreadable ? e.name : e.player1 + " vs " + e.player2;
    const bool other_build = !e.unreadable && !e.same_build;
    // The parts join as title, date, status and notes. Without a date both the comma and the date
    // are empty, which leaves "title. status." A text longer than the buffer is cut.
    char help[600];
    std::snprintf(help, sizeof help, "%s%s%s. %s.%s%s", title.c_str(), e.date.empty() ? "" : ", ", e.date.c_str(),
                  e.status.c_str(),
                  e.saved ? " Saved: never deleted by itself." : "",
                  other_build ? " Recorded with another build of the game: it plays back only on that build." : "");
    // Every row has buttons with the same labels, and ImGui tells items apart by id. The path
    // makes each row's ids its own.
    ImGui::PushID(e.path.c_str());
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // At least one pixel, so the line survives small menu scales: 1.5 rounds to 2, while 0.4 would
    // round to 0 and is raised to 1.
    const float thickness = std::max(1.0f, std::round(menu_scale()));
    ImGui::GetWindowDrawList()->AddRectFilled(top, ImVec2(top.x + ImGui::GetContentRegionAvail().x, top.y + thickness),
                                              menu_colour_u32(menu_palette().separator));
    // Drawing into the draw list does not move the layout, so this takes up the line's height.
    ImGui::Dummy(ImVec2(0, thickness));
    // The texts at the left, wrapped short of the two buttons at the right.
    const bool confirming = g_list.confirm == e.path;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    // The width of both buttons: two labels, padding on both sides of each, and one gap. Labels of
    // 40 and 45 with padding 8 and spacing 8 give 40 + 45 + 32 + 8 = 125. The labels measured here
    // must be the ones drawn below.
    const float buttons = ImGui::CalcTextSize(confirming ? "Yes, delete" : "Watch").x +
                          ImGui::CalcTextSize(confirming ? "No" : "Delete").x + 4 * style.FramePadding.x +
                          style.ItemSpacing.x;
    // The wrap position counts from the window, hence GetCursorPosX and not the screen position.
    // With 300 available, buttons of 125 and a gap of 8, the texts wrap 167 to the right of the
    // cursor; on a very narrow card at least 1 is left.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(avail - buttons - style.ItemSpacing.x, 1.0f));
    menu_text_plain("%s", title.c_str());
    ImGui::PushFont(menu_font(kFontSmall));
    // An unreadable file has no date: its line starts with the reader's sentence.
    std::string detail = e.date.empty() ? e.status : e.date + kSeparator + e.status;
    if (e.saved) detail += std::string(kSeparator) + "Saved";
    if (other_build) detail += std::string(kSeparator) + "Other build";
    menu_text_muted("%s", detail.c_str());
    ImGui::PopFont();
    ImGui::PopTextWrapPos();
    // Taken before the cursor goes back up to the buttons, as the texts' height is lost after
    // that.
    const float texts_bottom = ImGui::GetCursorScreenPos().y;
    // Puts the buttons against the right edge, or at the row's left when they are wider than the
    // card.
    ImGui::SetCursorScreenPos(ImVec2(row.x + std::max(avail - buttons, 0.0f), row.y));
    if (confirming) {
        if (menu_button("Yes, delete")) {
            // The entry stays in the list for now, because replay_page_draw is still walking over
            // it. Marking the list changed makes the next refresh drop the row.
            replay_delete(e.path.c_str());
            g_list.confirm.clear();
            g_list.changed = true;
        }
        menu_item_help(help);
        ImGui::SameLine();
        if (menu_button("No")) g_list.confirm.clear();
        menu_item_help(help);
    } else {
        // Only Watch is greyed out for an unreadable file; it can still be deleted.
        if (e.unreadable) ImGui::BeginDisabled();
        if (menu_button("Watch")) replay_watch(e.path.c_str());
        menu_item_help(help);
        if (e.unreadable) ImGui::EndDisabled();
        ImGui::SameLine();
        // There is one path for the whole list, so pressing Delete on a second row takes the
        // question away from the first.
        if (menu_button("Delete")) g_list.confirm = e.path;
        menu_item_help(help);
    }
    // The spacing is added because texts_bottom, a cursor position after an item, already contains
    // it.
    const float buttons_bottom = ImGui::GetItemRectMax().y + style.ItemSpacing.y;
    ImGui::SetCursorScreenPos(ImVec2(row.x, std::max(texts_bottom, buttons_bottom)));
    // Moving the cursor does not make the window's content larger by itself; an empty item at the
    // new place does.
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::PopID();
}

}  // namespace

void replay_page_draw() {
    menu_section_heading("Replays");
    refresh();
    menu_text_muted("Every online match is recorded. The last %d are kept; a saved replay is never deleted by itself.",
                    settings_get_int("versus.replays_kept"));
    menu_setting_slider_int("versus.replays_kept", "Replays kept", "%d");
    // An empty list ends the page here, so such drawings do not count toward the test screenshot.
    if (g_list.entries.empty()) {
        menu_text_muted_path("No replays yet. They are kept in ", replay_dir());
        return;
    }
    if (g_list.found > g_list.entries.size())
        menu_text_muted("Only the newest %zu of the %zu replays are listed here; the older ones are still in the "
                        "folder.",
                        g_list.entries.size(), g_list.found);
    for (const ReplayListEntry& e : g_list.entries) entry_row(e);
    menu_text_muted_path("Kept in ", replay_dir());
    menu_text_muted("%s", "Watch restarts the game for the playback.");
    list_shot();
}

// A fresh state has filled unset, so the next drawing reads the folders whatever the time. The
// last save error and the screenshot count go too.
void replay_page_reset() { g_list = ListState{}; }

void replay_save_failed(const PathText& why) { g_list.save_error = why; }

void replay_save_section(bool session_ended) {
    ReplayStatus status;
    replay_status_get(&status);
    replay_save_section_of(status, session_ended);
}

// A write error is shown for every kind of status; all that follows needs a match being recorded
// or already recorded. With session_ended the button starts its own line, otherwise it tries to
// join the line of the button drawn just before the call.
void replay_save_section_of(const ReplayStatus& status, bool session_ended) {
    if (!status.write_error.empty()) {
        ImGui::Spacing();
        menu_text_warning("%s", status.write_error.c_str());
    }
    if (status.kind != kReplayStatusRecording && status.kind != kReplayStatusRecorded) return;
    // Left out for an unsaved replay on the series-end page, since a gap here would part the Save
    // button from the line it is to join.
    if (session_ended || status.saved) ImGui::Spacing();
    if (status.saved) {
        menu_text_plain_path(PathText().add("Replay saved: ").add_path(status.path));
        if (!g_list.save_error.text.empty()) menu_text_warning_path(g_list.save_error);
    } else {
        if (!session_ended) menu_same_line_if_fits("Save replay");
        if (menu_button("Save replay")) {
            PathText error;
            if (replay_save(&error)) {
                // A success clears the message of an earlier failed try and has the list read
                // again at once, without waiting out the five seconds.
                g_list.save_error = PathText();
                g_list.changed = true;
            } else {
                replay_save_failed(error);
            }
        }
        menu_item_help("Keeps this match's replay out of the rotation (it is moved to replays/saved/).");
        // The series-end page stays short and names the file only after a failed save; the
        // session-ended page names it every time.
        if (session_ended || !g_list.save_error.text.empty()) {
            menu_text_plain_path(PathText().add("Replay: ").add_path(status.path));
            if (!g_list.save_error.text.empty()) menu_text_warning_path(g_list.save_error);
        }
    }
    if (!status.desync_report_path.empty())
        menu_text_warning_path(PathText().add("Desync report: ").add_path(status.desync_report_path));
}

bool replay_overlay_draw() {
    ReplayStatus s;
    replay_status_get(&s);
    return replay_overlay_of(s);
}

// Draws nothing and answers false for kinds below kChecking, which leaves the tab to its normal
// page. Every other kind, a refusal included, takes the tab and offers the way back to the game.
bool replay_overlay_of(const ReplayStatus& s) {
    if (s.kind < kChecking) return false;
    menu_section_heading("Replay");
    if (!s.player1.empty()) {
        // As the list draws them; a replay started from the command line meets its names here first.
        const std::string player1 = menu_name_drawn(s.player1), player2 = menu_name_drawn(s.player2);
        menu_text_plain("%s vs %s, %s", player1.c_str(), player2.c_str(), s.date.c_str());
    }
    menu_text_muted_path("", s.path.c_str());
    ImGui::Spacing();
    switch (s.kind) {
        case kChecking: menu_text_plain("%s", "Checking that this is the same game as the recording…"); break;
        case kStarting: menu_text_plain("%s", "Starting…"); break;
        case kPlaying: {
            // The words start in lower case for use inside the banner's sentence, so the first
            // letter is raised here: "round 2" becomes "Round 2". They are never empty, so there
            // is a first letter.
            std::string where = replay_round_words(s);
            where[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(where[0])));
            // The count is signed in the status. A negative one is raised to 0 before the cast,
            // which would otherwise turn it into a huge number.
            menu_text_plain("%s. Tick %u of %u; %s equal.", where.c_str(), s.tick, s.total_ticks,
                            menu_count(static_cast<uint64_t>(std::max(s.hash_checks_equal, 0)), "hash check", "hash checks").c_str());
            menu_text_muted("Close this menu to watch. Hold the fast-forward key (%s) to speed it up.",
                            settings_get_string("ff.key"));
            break;
        }
        case kVerdict:
            if (s.ok) menu_text_plain("%s", s.message.c_str());
            else menu_text_warning("%s", s.message.c_str());
            break;
        default:
            menu_text_warning("%s", "This replay cannot be played here.");
            menu_text_warning("%s", s.message.c_str());
            for (size_t i = 0; i < s.message_lines.size(); ++i) {
                // A file's path breaks only between its folders, as on the online game check's page.
                const std::string& line = s.message_lines[i];
                // There may be fewer path spans than lines; a line without one gets an empty span
                // and is drawn as plain text.
                const TextSpan path = i < s.message_paths.size() ? s.message_paths[i] : TextSpan{0, 0};
                // Keeps begin and end inside the line and in order, so substr cannot throw and end
                // - begin cannot wrap. For a line of 10 bytes and a span from 4 to 20 the parts
                // are 4, 6 and 0 bytes long.
                const size_t begin = std::min(path.begin, line.size()), end = std::clamp(path.end, begin, line.size());
                menu_text_warning_path(PathText()
                                           .add(std::string_view(line).substr(0, begin))
                                           .add_path(std::string_view(line).substr(begin, end - begin))
                                           .add(std::string_view(line).substr(end)));
            }
            break;
    }
    ImGui::Spacing();
    if (s.kind == kPlaying || s.kind == kVerdict) {
        if (menu_button("Watch again")) replay_watch(s.path.c_str());
        menu_same_line_if_fits("Back to the game");
    }
    if (menu_button("Back to the game")) replay_back_to_game();
    return true;
}

void replay_banner_draw() {
    ReplayStatus s;
    replay_status_get(&s);
    if (!menu_ui_hidden()) replay_banner_of(s);
}

// The end of the series goes before any round number, and round_is_next only changes the wording.
// The buffer holds the longest result, since even the lowest int gives just 25 characters.
std::string replay_round_words(const ReplayStatus& s) {
    if (s.series_over) return "the series is over";
    char words[48];
    std::snprintf(words, sizeof words, s.round_is_next ? "round %d is next" : "round %d", s.round);
    return words;
}

// Measures both texts, reserves the height among the overlays, then draws the panel before the
// texts so that they lie on top. The line reads like "Ann vs Bob, round 2, in step, checked 1
// time".
void replay_banner_of(const ReplayStatus& s) {
    if (s.kind != kPlaying) return;
    const float scale = menu_scale();
    char line[160];
    std::snprintf(line, sizeof line, "%s vs %s, %s, in step, checked %d time%s", menu_name_drawn(s.player1).c_str(),
                  menu_name_drawn(s.player2).c_str(), replay_round_words(s).c_str(), s.hash_checks_equal,
                  s.hash_checks_equal == 1 ? "" : "s");
    ImFont* strong = menu_font(kFontBodyStrong);
    ImFont* body = menu_font(kFontBody);
    const float strong_size = menu_font_size(kFontBodyStrong), body_size = menu_font_size(kFontBody);
    // Measured with the font and size given explicitly, because the two texts use different fonts
    // and neither has to be the current one.
    const ImVec2 word = strong->CalcTextSizeA(strong_size, FLT_MAX, 0, "Replay");
    const ImVec2 text = body->CalcTextSizeA(body_size, FLT_MAX, 0, line);
    const ImVec2 pad(std::round(14 * scale), std::round(8 * scale));
    const float gap = std::round(8 * scale);
    const float height = std::max(word.y, text.y) + 2 * pad.y;
    // The fast-forward indicator drawn after it stacks underneath.
    const ImVec2 at(std::round(menu_window_right_edge() + 12 * scale), menu_overlay_take(height));
    // The panel is as wide as both texts, the gap and the padding at each side: at scale 1, texts
    // of 50 and 300 give 50 + 8 + 300 + 28 = 386.
    const ImVec2 end(at.x + word.x + gap + text.x + 2 * pad.x, at.y + height);
    // The foreground list lies over all ImGui windows and needs no window of its own.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const MenuPalette& p = menu_palette();
    list->AddRectFilled(at, end, menu_colour_faded(p.panel, kPanelAlpha), std::round(10 * scale));
    list->AddText(strong, strong_size, ImVec2(at.x + pad.x, at.y + pad.y), menu_colour_u32(menu_colour_text()),
                  "Replay");
    list->AddText(body, body_size, ImVec2(at.x + pad.x + word.x + gap, at.y + pad.y), menu_colour_u32(p.muted_text),
                  line);
}

}  // namespace menu
