/*
 * Draws the versus tab, one panel per frame, chosen by the state in a view of the session that is
 * fetched once at the frame's start. A replay being played back takes the whole tab before that
 * view is even read. Panels change nothing in the view: they call the session, and the result
 * appears with the view of a later frame. What has to outlast a frame, such as typed fields, the
 * team being put together and the last refusal, is kept in g_page. The row helpers report whether
 * a value changed, which lets the panels send a team or rules only when needed.
 */
#include "port/src/menu/menu_page_versus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "imgui.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/src/menu/menu_gamecheck.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_page_replays.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_versus_lists.h"
#include "port/src/menu/menu_window.h"
#include "port/src/online/upnp.h"
#include "port/src/online/vso_session.h"
#include "port/src/settings/settings.h"
#include "port/src/system/text_wrap.h"
#include "port/src/versus/versus_text.h"
#include "port/src/versus/versus_win_screen.h"

namespace menu {
namespace {

// The range vso_menu_port_value holds a typed port to. 65535 is the highest port number there is,
// and many systems reserve those below 1024.
constexpr int32_t kPortMin = 1024, kPortMax = 65535;
// arena_row tries the ids from 0 up to, not including, this one and leaves out those that cannot
// hold a battle.
constexpr int kArenaIds = 50;
// The length of a tick, for showing a delay in milliseconds: 3 ticks give 99.9, shown as 100 ms.
constexpr double kTickMs = 33.3;
constexpr size_t kErrorBytes = 200;  // an action's refusal, one sentence
// One team per side, in the text form versus_team_parse reads, so that a new session's page does
// not start empty. set_up_team picks by my_side.
constexpr const char* kPlaceholderTeams[2] = {"1@30; 1@30, 8@30, 3@30", "2@30; 4@30, 5@30, 6@30"};
// The place in the list is the value stored in the rules, here and in the lists below. Changing
// the order would change what a stored or received number means.
constexpr const char* kFormats[] = {"Single round", "Best of", "First to"};
// The editor and the guest's view test these by number: 0 hides the level row, 1 is one level for
// all, and 2 is an upper limit.
constexpr const char* kLevelModes[] = {"Any", "Fixed", "Cap"};
constexpr const char* kChanges[] = {"Both players", "The loser only", "Nobody"};
constexpr const char* kTimes[] = {"Day", "Evening", "Night"};
constexpr const char* kOrders[] = {"In turn", "Random"};

// A pick list and the width of a closed list that shows its widest name whole,
// measured at the menu scale it was kept for (0: not measured since the list was built).
template <int N>
struct PickList {
    VsoPickEntry entries[N];
    // Only the first count entries are filled; loops must stop there and not at N.
    int count = 0;
    float width = 0, width_scale = 0;
};

// Gives a cleared team as a value, so that it can initialise PageState's field and also replace
// the team when a new session begins.
VersusTeam empty_team() {
    VersusTeam team;
    versus_team_clear(&team);
    return team;
}

// What the page keeps between frames (one process, one menu).
struct PageState {
    // The radio buttons' value: 0 hosts, 1 joins.
    int join = 0;
    char address[96] = "";
    char code[16] = "";
    // 0 means not loaded yet; host_or_join then takes the port from the settings. A typed port
    // never becomes 0, because it is raised to at least kPortMin.
    int32_t port = 0;
    char name[24] = "";
    // The last refusal, one text shared by all panels. An action that succeeds empties it through
    // act.
    std::string error;
    VersusTeam team = empty_team();
    uint32_t team_session = 0, team_stage = 0;  // the session and stage the team was set up for
    PickList<kVsoPickMonstersMax> monsters;
    PickList<kVsoPickMarshalsMax> marshals;
    PickList<kVsoPickCardsMax> cards;
    // The two rules the lists were built for. The toggles store only 0 or 1, so 0xFF matches
    // neither.
    uint8_t lists_gods = 0xFF, lists_fusions = 0xFF;
    int32_t start_frames = 0, end_frames = 0, rules_frames = 0;  // panels drawn, for the automation
};
PageState g_page;

const ImVec4& muted() { return menu_palette().muted_text; }

// Builds the lists again only when one of the two rules that decide the monsters has changed, or
// when there are no marshals yet. The second condition repeats the try in each frame until a
// marshal list comes back filled.
void refresh_lists(const VersusRules& rules) {
    PageState& p = g_page;
    if (p.lists_gods == rules.gods && p.lists_fusions == rules.fusions && p.marshals.count > 0) return;
    p.monsters.count = vso_list_monsters(rules, p.monsters.entries, kVsoPickMonstersMax);
    p.marshals.count = vso_list_marshals(p.marshals.entries, kVsoPickMarshalsMax);
    p.cards.count = vso_list_cards(p.cards.entries, kVsoPickCardsMax);
    // Scale 0 marks the widths as stale, so pick_width measures the new names.
    p.monsters.width_scale = p.marshals.width_scale = p.cards.width_scale = 0;
    p.lists_gods = rules.gods;
    p.lists_fusions = rules.fusions;
}

// Measuring every name in each frame would be wasted work, so the width is kept until the list or
// the menu scale changes. allow_none is not part of what is remembered: each list must keep being
// used with the same answer, as now (cards with None, marshals and monsters without).
template <int N>
float pick_width(PickList<N>& list, bool allow_none) {
    if (list.width_scale != menu_scale()) {
        float widest = allow_none ? ImGui::CalcTextSize("None").x : 0.0f;
        for (int i = 0; i < list.count; ++i) widest = std::max(widest, ImGui::CalcTextSize(list.entries[i].name).x);
        list.width = menu_combo_width(widest);
        list.width_scale = menu_scale();
    }
    return list.width;
}

// A row with a pick list (None first when allowed); answers whether the value changed.
template <int N, typename T>
bool vso_menu_pick_combo(const char* label, const char* id, PickList<N>& list, T* value, bool allow_none) {
    const float width = pick_width(list, allow_none);
    menu_label_set_widths(width, width);
    menu_label(label, nullptr, muted());
    const uint32_t current = *value;
    char preview[48];
    // The bare number stays as the text when the value is not in the list, for example a monster
    // that the rules no longer allow.
    std::snprintf(preview, sizeof preview, "#%u", current);
    if (allow_none && current == kVersusNoCard) std::snprintf(preview, sizeof preview, "None");
    const int none = allow_none ? 1 : 0;
    // Positions count the rows as shown, so None moves the entries down by one: with it,
    // entries[2] is row 3. -1 says that the value is not in the list.
    int index = allow_none && current == kVersusNoCard ? 0 : -1;  // in the list as shown
    for (int i = 0; i < list.count; ++i)
        if (list.entries[i].id == current) {
            std::snprintf(preview, sizeof preview, "%s", list.entries[i].name);
            index = i + none;
        }
    int32_t chosen = index;
    if (menu_combo_begin(id, preview)) {
        if (allow_none && menu_combo_item("None", current == kVersusNoCard)) chosen = 0;
        for (int i = 0; i < list.count; ++i) {
            char item[64];
            // The part after "##" is not drawn; it keeps the ids of two entries with the same name
            // apart.
            std::snprintf(item, sizeof item, "%s##%u", list.entries[i].name, list.entries[i].id);
            if (menu_combo_item(item, list.entries[i].id == current)) chosen = i + none;
        }
        menu_combo_end();
    }
    // The closed list's left or right step is known once the list is drawn.
    chosen = menu_combo_step(chosen, list.count + none);
    menu_row_highlight();
    // A value that is not in the list stays as it is until the player picks something. Otherwise
    // the row is turned back into an entry: row 3 with None shown is entries[2].
    if (chosen < 0 || chosen == index) return false;
    *value = static_cast<T>(chosen < none ? kVersusNoCard : list.entries[chosen - none].id);
    return true;
}

// The rules editor's rows: a muted label and its control. The label's "##" part is the control's id.
bool choice(const char* label, const char* const* names, int count, uint8_t* value) {
    menu_label_set_colour(muted());
    // A stored value beyond the list is shown as the first choice and also written back as 0, even
    // though the answer is then "not changed".
    int32_t index = *value < count ? *value : 0;
    const bool changed = menu_combo_row(label, &index, names, count);
    *value = static_cast<uint8_t>(index);
    return changed;
}

// Widens the value for the control and narrows it again afterwards. The range must fit T, or the
// cast would change the number; a maximum of 600 does not fit in 8 bits.
template <typename T>
bool slider(const char* label, T* value, int32_t min, int32_t max, const char* format, const char* hint = nullptr) {
    int32_t v = *value;
    const bool changed = menu_slider_int_row(label, &v, min, max, format, nullptr, hint);
    *value = static_cast<T>(v);
    return changed;
}

template <typename T>
bool rule_slider(const char* label, T* value, int32_t min, int32_t max, const char* format, const char* hint = nullptr) {
    menu_label_set_colour(muted());
    return slider(label, value, min, max, format, hint);
}

// Any value other than 0 counts as on and is written back as 1, also when nothing was pressed.
bool toggle(const char* label, uint8_t* value, const char* help = nullptr) {
    menu_label_set_colour(muted());
    bool on = *value != 0;
    const bool changed = menu_toggle_row(label, &on, help);
    *value = on ? 1 : 0;
    return changed;
}

// A main button: when the session opened the tab, the navigation lands on the first of them.
bool main_button(const char* label) {
    const bool pressed = menu_button(label);
    menu_focus_requested_tab(label);
    return pressed;
}

// A button of the end and closed panels: a press right after the win screen's skip was meant for the skip.
bool vso_menu_button(const char* label) {
    if (!main_button(label)) return false;
    if (!vsview_win_skipped_recently()) return true;
    std::printf("[menu] versus: %s ignored (pressed right after the win screen's skip)\n", label);
    return false;
}

void accent_text(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, menu_colour_accent());
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

void show_error() {
    if (!g_page.error.empty()) menu_text_warning("%s", g_page.error.c_str());
}

// Result 0 is success and clears the message. The text is copied, which matters because the
// callers pass a buffer that ends with their own call.
void act(int result, const char* error) {
    g_page.error = result == 0 ? "" : error;
}

// strnlen stops at the field's end, so a name that fills it without a closing zero is read
// correctly. Without a session the answer is an empty view.
std::string_view session_player(const VersusSession* session, int side) {
    return session ? std::string_view(session->player[side].name, strnlen(session->player[side].name, kVersusNameBytes))
                   : std::string_view();
}

// The field is filled from the setting in every frame and each edit goes straight back there, so
// p.name is only a working copy and the page needs no save step.
void name_and_delay() {
    PageState& p = g_page;
    // The name as the session sends it: the setting (which other pages may change), cut
    // between two characters to the field.
    const std::string_view name = text_cut_at_character(settings_get_string("versus.name"), sizeof p.name - 1);
    // A string_view need not end with a zero, so its length is given along with it.
    std::snprintf(p.name, sizeof p.name, "%.*s", static_cast<int>(name.size()), name.data());
    // The field draws the name as typed; its characters are added to the fonts all the same.
    menu_name_glyphs_want(p.name);
    const bool hovered = menu_label("Your name", nullptr, muted());
    if (ImGui::InputText("##vsname", p.name, sizeof p.name)) settings_set_string("versus.name", p.name);
    menu_text_field_note("##vsname");
    menu_item_help_row("shown to the other player (up to 23 bytes)", hovered);
    menu_row_highlight();
    // 0 stands for Auto. The format for it has no number in it, so the slider shows just the word;
    // 1 reads "1 tick" and 2 reads "2 ticks".
    int32_t delay = settings_get_int("versus.delay");
    if (menu_slider_int_row("Input delay##vsdelay", &delay, 0, 8, delay == 0 ? "Auto" : delay == 1 ? "%d tick" : "%d ticks",
                            "ticks between a press and the tick it acts in, on both PCs (33 ms each). Auto measures "
                            "the connection first."))
        settings_set_int("versus.delay", delay);
}

// Draws the session's status and, once the other player is known, the name, the connection's
// figures and whether their game is paused. Several panels call it, so it has to cope with a
// session that is still connecting.
void vso_menu_connection_line(const VsoView& v) {
    if (!v.status_line.empty()) menu_text_plain("%s", v.status_line.c_str());
    // The comparison relies on the order of VsoState: states from Check on count as connected,
    // with Closed taken out by name.
    const bool known = !v.other_name.empty() && v.state >= VsoState::Check && v.state != VsoState::Closed;
    if (!known) return;
    const std::string other = menu_name_drawn(v.other_name);
    // An input delay of 0 in the view means that no delay is set yet, so no figures are shown
    // until there is one.
    if (v.input_delay == 0)
        menu_text_muted("Playing against %s. Measuring the connection…", other.c_str());
    else
        menu_text_muted("Playing against %s.  Round trip %.0f ms, input delay %s (%.0f ms)", other.c_str(),
                        v.round_trip_ms, menu_count(static_cast<uint64_t>(v.input_delay), "tick", "ticks").c_str(),
                        v.input_delay * kTickMs);
    if (v.other_away)
        menu_text_plain("%s's game is not in front: it is paused, and goes on once its window is back.",
                        other.c_str());
}

// The reason arrives as a plain byte, so a number outside the enum is possible and gives "?". No
// answer is empty, which vso_menu_round_hint needs to raise the first letter.
const char* ending_name(uint8_t reason) {
    switch (static_cast<VersusEndReason>(reason)) {
    case VersusEndReason::OneSideDown: return "all monsters down";
    case VersusEndReason::NoneCanAct: return "by score";
    case VersusEndReason::AllDown: return "by score (all down)";
    case VersusEndReason::Fled: return "fled";
    case VersusEndReason::StalemateCap: return "stalemate cap, by score";
    }
    return "?";
}

// Draws nothing until a round has been played. After that it reads like "Round 3, best of 5. Ann 1
// - 1 Bob", with the latest stored round under it.
void vso_menu_series_line(const VsoView& v) {
    const VersusSeries* series = v.versus.series;
    const VersusSession* session = v.versus.session;
    if (!series || !session || series->played == 0) return;
    const VersusRules& r = session->rules;
    menu_text_plain("%s", menu_typeset(("Round " + std::to_string(v.versus.round) + ", " + vso_series_text(r) + ". " +
                                        menu_name_drawn(session_player(session, 0)) + " " +
                                        std::to_string(series->wins[0]) + " - " + std::to_string(series->wins[1]) +
                                        " " + menu_name_drawn(session_player(session, 1)))
                                           .c_str())
                              .c_str());
    if (series->stored > 0) {
        // The index is held to the array's size in case stored is larger. With 2 stored rounds
        // this is results[1]; the check above rules out 0, which would give -1.
        const VersusRoundResult& last = series->results[std::min<int>(series->stored, kVersusStoredRounds) - 1];
        // The sentence is made with the names as the session holds them, and only then are they
        // exchanged for their drawn forms.
        const std::string text = vso_menu_names_drawn(v, vso_menu_last_round_text(*session, last));
        menu_text_muted("%s", menu_typeset(text.c_str()).c_str());
    }
}

// The page outside any session. Only this panel shows the kept replays, so their list is not read
// again while a session goes on.
void introduction() {
    menu_section_heading("Online versus");
    menu_text_muted("%s", "Play a series of battles against another player over the network. One player hosts, the "
                          "other joins with the host's address and join code. Both games must be the same: the same "
                          "program, disc and mods.");
    menu_text_muted("%s", "The game restarts into a versus session. Nothing in it is saved to the memory card; leaving "
                          "it goes back to the title screen. Save your game first.");
    name_and_delay();
    if (main_button("Start online versus")) vso_start_request();
    replay_page_draw();
}

// A label whose field has this width, at the row's right end when it fits beside the
// label; under it, never wider than the card. Whether the pointer is on the label.
bool fixed_width_label(const char* label, float width) {
    menu_label_set_widths(width, width);
    const bool hovered = menu_label(label, nullptr, muted());
    // This width goes to the next item only, so the caller must draw the field straight after this
    // call.
    ImGui::SetNextItemWidth(std::min(width, ImGui::CalcItemWidth()));
    return hovered;
}

// Sets up either side of a connection. Both choices share the name, the delay and one error line,
// while their own fields stay in g_page when the player switches back and forth.
void host_or_join() {
    PageState& p = g_page;
    menu_section_heading("Online versus");
    name_and_delay();
    // On a narrow page the second choice goes under the first rather than past the card's
    // edge, and on a narrower one each label wraps.
    // What Start hosting or Connect answered belongs to that choice: the other starts clean.
    const int was_join = p.join;
    menu_radio("Host a match", &p.join, 0);
    menu_same_line_if_radio_fits("Join a match");
    menu_radio("Join a match", &p.join, 1);
    if (p.join != was_join) p.error.clear();
    // Filled by the call on failure and copied by act, so it need not live past this frame.
    char error[kErrorBytes] = "";
    if (p.join) {
        // Filled from the setting whenever the field is empty at the start of a frame; an address
        // that has been typed is left alone.
        if (!p.address[0]) std::snprintf(p.address, sizeof p.address, "%s", settings_get_string("versus.address"));
        menu_label("Address", nullptr, muted());
        ImGui::InputTextWithHint("##vsaddr", "host:port, for example 203.0.113.7:7777", p.address, sizeof p.address);
        menu_text_field_note("##vsaddr");
        menu_row_highlight();
        fixed_width_label("Join code", 140 * menu_scale());
        ImGui::InputTextWithHint("##vscode", "XXXX-XXXX", p.code, sizeof p.code, ImGuiInputTextFlags_CharsUppercase);
        menu_text_field_note("##vscode");
        menu_row_highlight();
        if (main_button("Connect")) act(vso_join(p.address, p.code, error, sizeof error), error);
    } else {
        if (p.port == 0) p.port = settings_get_int("versus.port");
        const bool hovered = fixed_width_label("Port", 120 * menu_scale());
        // The control edits a copy, so that g_page.port only ever receives a port within the
        // range. Typing 80 stores 1024, and 70000 stores 65535.
        int32_t typed = p.port;
        if (ImGui::InputInt("##vsport", &typed, 0, 0)) {
            p.port = vso_menu_port_value(typed);
            settings_set_int("versus.port", p.port);
        }
        menu_text_field_note("##vsport");
        menu_item_help_row("The network port the host waits on. Open it on your router, or play over a VPN such as "
                           "Tailscale, ZeroTier or Radmin.",
                           hovered);
        menu_row_highlight();
        menu_setting_toggle("versus.upnp");
        if (main_button("Start hosting")) act(vso_host(p.port, nullptr, nullptr, error, sizeof error), error);
    }
    show_error();
    ImGui::Separator();
    if (main_button("Back to the game")) vso_back_to_game();
}

// Serves hosting, joining and the check that follows. A host sees what the other player must type;
// a guest sees only the state of the connection.
void connecting(const VsoView& v) {
    menu_section_heading(v.host ? "Hosting" : "Joining");
    if (v.host) {
        menu_text_muted("%s", "Your address:");
        ImGui::SameLine();
        // With an internet address known, it goes behind "Your address:" and the local one gets
        // its own label. Without one, the local address takes the first place.
        if (!v.internet_address.empty()) {
            menu_text_plain("%s", v.internet_address.c_str());
            ImGui::SameLine();
            menu_text_muted("%s", "(internet)");
            menu_text_muted("%s", "On your network:");
            ImGui::SameLine();
        }
        menu_text_plain("%s", v.address_line.c_str());
        if (!v.upnp_line.empty()) {
            // A wrap position of 0 wraps at the right edge of the content, which these sentences
            // of unknown length need on a narrow page.
            ImGui::PushTextWrapPos(0);
            if (v.upnp_state == static_cast<uint32_t>(UpnpState::Failed)) menu_text_warning("%s", v.upnp_line.c_str());
            else if (v.upnp_state == static_cast<uint32_t>(UpnpState::Searching))
                menu_text_muted("%s", v.upnp_line.c_str());
            else menu_text_plain("%s", v.upnp_line.c_str());
            ImGui::PopTextWrapPos();
        }
        menu_text_muted("%s", "Join code:");
        ImGui::SameLine();
        menu_text_plain("%s", v.join_code.c_str());
        menu_text_muted("%s", "Give both to the other player.");
    }
    vso_menu_connection_line(v);
    if (v.host && !v.guest_refused.empty()) {
        // With the full stop added the text has at least one character, so the first letter can be
        // raised in the next step.
        std::string said = v.guest_refused + ".";
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
        ImGui::PushTextWrapPos(0);
        menu_text_warning("%s", said.c_str());
        ImGui::PopTextWrapPos();
    }
    if (main_button("Cancel")) vso_back_to_start();
}

void mismatch(const VsoView& v) {
    // An empty result to draw with while the view has no check yet, since v.check is a pointer
    // that may be null.
    static const GameCheckResult kNotCompared{};
    if (menu_gamecheck_view(v.my_manifest, v.other_manifest, v.check ? *v.check : kNotCompared, v.other_name))
        vso_back_to_start();
}

// The arenas row: the label with the count under it, and a toggle per arena that can
// hold a battle, on lines of the card's width below them.
void arena_row(VersusRules* r) {
    char hint[48];
    std::snprintf(hint, sizeof hint, "%d chosen (at most %d)", r->arena_count, kVersusMaxArenas);
    // Giving the label the whole width leaves no room beside it, so the toggles start on a line
    // below.
    const float whole = ImGui::GetContentRegionAvail().x;
    menu_label_set_widths(whole, whole);
    menu_label_set_colour(muted());
    menu_label("Arenas", hint, muted());
    // The toggles wrap onto as many lines as they need.
    const float left = ImGui::GetCursorScreenPos().x, right = left + ImGui::GetContentRegionAvail().x;
    bool first = true;
    for (int arena = 0; arena < kArenaIds; ++arena) {
        if (!arena_can_hold_battle(arena, nullptr, 0)) continue;
        bool on = false;
        // Both limits are tested, so a count larger than the array does not lead to reading past
        // it.
        for (int i = 0; i < r->arena_count && i < kVersusMaxArenas; ++i) on = on || r->arenas[i] == arena;
        char label[16];
        std::snprintf(label, sizeof label, "%d##ar%d", arena, arena);
        const float width = menu_chip_width(label);
        if (!first) {
            ImGui::SameLine();
            // SameLine has already moved the cursor behind the last toggle, so its position shows
            // whether the next one fits. At 380 with a width of 40 and the edge at 400, 420 is too
            // far and a new line starts.
            if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
        }
        first = false;
        const bool was = on;
        // The change can be refused, for the last arena left or when the list is full. The toggle
        // then shows its old state in the next frame, because on is worked out from the rules each
        // time.
        if (menu_chip(label, &on) && on != was) vso_menu_toggle_arena(r, static_cast<uint8_t>(arena), on);
    }
    // Without a toggle there is no last item to take the row's bottom from, so the row ends like a
    // plain one.
    if (first) {
        menu_row_highlight();
        return;
    }
    // The row ends below the last line of toggles with the margin a row keeps under its control.
    const float bottom = ImGui::GetItemRectMax().y + 10 * menu_scale();
    menu_row_raise_bottom(bottom);
    ImGui::SetCursorScreenPos(ImVec2(left, bottom));
    // The empty item makes the content reach down to the position just set.
    ImGui::Dummy(ImVec2(0, 0));
}

// Edits a copy of the rules in the view and hands it over only when it differs. The rows that
// depend on a choice above them, such as the number of rounds or the level, test the copy, so they
// follow a change within the same frame.
void vso_menu_rules_editor(const VsoView& v) {
    VersusRules r = v.rules;
    menu_section_heading("Rules");
    // A single round is one round: a count left from Best of would have the rules refused
    // while its row is hidden.
    if (choice("Series##fmt", kFormats, 3, &r.format) && r.format == 0) r.rounds = 1;
    if (r.format != 0) rule_slider(r.format == 1 ? "Rounds##count" : "Wins##count", &r.rounds, 1, 15, "%d");
    choice("Levels##lv", kLevelModes, 3, &r.levels);
    if (r.levels != 0) rule_slider(r.levels == 1 ? "Level##level" : "Highest level##level", &r.level, 1, 99, "%d");
    toggle("Ashen Gods##gods", &r.gods);
    toggle("Fusion monsters##fus", &r.fusions, "the twelve monsters the game makes by combining others");
    rule_slider("Cards per monster##cards", &r.cards, 0, 3, "%d");
    choice("Changes between rounds##chg", kChanges, 3, &r.changes);
    rule_slider("Replays of a draw##drw", &r.draw_replays, 0, 3, "%d");
    choice("Time of day##time", kTimes, 3, &r.time);
    // At 0 the format is a plain "Off" without a number. The turn time limit below does the same.
    rule_slider("Stalemate cap##cap", &r.stalemate_cap, 0, 255, r.stalemate_cap ? "%d" : "Off",
           "Rounds of turns before a draw");
    rule_slider("Turn time limit##tt", &r.turn_time, 0, 600, r.turn_time ? "%d s" : "Off");
    choice("Arena order##ord", kOrders, 2, &r.arena_order);
    arena_row(&r);
    // Compares every byte, not the rows' answers, so it also catches a changed arena, the single
    // round set above and a value that a helper corrected.
    if (std::memcmp(&r, &v.rules, sizeof r) != 0) vso_set_rules(r);
    if (v.offered) {
        menu_text_muted("Waiting for %s to accept…", menu_name_drawn(v.other_name).c_str());
    } else {
        char error[kErrorBytes] = "";
        if (main_button("Offer these rules")) act(vso_offer_rules(error, sizeof error), error);
        menu_same_line_if_fits("Leave");
    }
    // The host leaves as a guest does: a guest that never answers cannot keep it here.
    if (main_button("Leave")) vso_leave();
    // The message belongs to the offer button, which is not there while an offer waits for its
    // answer.
    if (!v.offered) show_error();
}

// The guest's reading of the same rules, without controls. Where a number has a special meaning,
// as 0 has for cards, draws and both limits, it is put into words.
void vso_menu_rules_view(const VersusRules& r) {
    menu_label_value("Series", "%s", vso_series_text(r).c_str());
    if (r.levels == 0) menu_label_value("Levels", "%s", "Any (each player picks)");
    else menu_label_value("Levels", "%s %d", r.levels == 1 ? "All at" : "At most", r.level);
    menu_label_value("Ashen Gods", "%s", r.gods ? "Allowed" : "Off");
    menu_label_value("Fusion monsters", "%s", r.fusions ? "Allowed" : "Off");
    if (r.cards) menu_label_value("Cards", "Up to %d per monster", r.cards);
    else menu_label_value("Cards", "%s", "None");
    // The order is named only where it matters: one arena in turn is just "12", two give "In turn:
    // 3, 7", and random order gives "Random from 3, 7".
    std::string arenas = r.arena_order == 1 ? "Random from " : r.arena_count >= 2 ? "In turn: " : "";
    for (int i = 0; i < r.arena_count && i < kVersusMaxArenas; ++i)
        arenas += (i ? ", " : "") + std::to_string(r.arenas[i]);
    menu_label_value("Arena", "%s", arenas.substr(0, 95).c_str());
    // The remainder keeps a number outside the list from reading past its end: 3 is shown as the
    // first name.
    menu_label_value("Time of day", "%s", kTimes[r.time % 3]);
    menu_label_value("Changes between rounds", "%s", kChanges[r.changes % 3]);
    if (r.draw_replays == 0) menu_label_value("A drawn round", "%s", "Nobody wins it");
    else if (r.draw_replays == 1) menu_label_value("A drawn round", "%s", "Played once more, then nobody wins it");
    else menu_label_value("A drawn round", "Played up to %d more times, then nobody wins it", r.draw_replays);
    if (r.stalemate_cap)
        menu_label_value("Stalemate cap", "After %s of turns, by score",
                         menu_count(static_cast<uint64_t>(r.stalemate_cap), "round", "rounds").c_str());
    else menu_label_value("Stalemate cap", "%s", "Off");
    if (r.turn_time) menu_label_value("Turn time limit", "%d s, then the monster waits", r.turn_time);
    else menu_label_value("Turn time limit", "%s", "Off");
}

// The host gets the editor. A guest can answer only once the rules have arrived, and until then
// can do no more than wait or leave.
void rules(const VsoView& v) {
    if (v.host) {
        vso_menu_rules_editor(v);
    } else if (v.rules_here) {
        menu_section_heading("The host's rules");
        vso_menu_rules_view(v.rules);
        if (main_button("Accept")) vso_accept_rules();
        menu_same_line_if_fits("Leave");
        if (main_button("Leave")) vso_leave();
    } else {
        menu_section_heading("Rules");
        menu_text_muted("%s is setting the rules…",
                        v.other_name.empty() ? "The host" : menu_name_drawn(v.other_name).c_str());
        if (main_button("Leave")) vso_leave();
    }
    vso_menu_connection_line(v);
}

// Prepares the team once for each session and stage. The panel calls it in every frame, and
// without the test on the first line it would overwrite the player's picks each time.
void set_up_team(const VsoView& v) {
    PageState& p = g_page;
    if (p.team_session == v.session && p.team_stage == v.stage) return;
    // A new session's page starts from this side's placeholder team, not the last session's choice.
    if (p.team_session != v.session) p.team = empty_team();
    // Stored only after the comparison above, which needs the previous session to notice a new
    // one.
    p.team_session = v.session;
    p.team_stage = v.stage;
    // After a round has been played, the team starts as the session has it for this side, so edits
    // begin from what was played.
    const bool between = v.versus.series && v.versus.series->played > 0 && v.versus.session;
    if (between) {
        p.team = v.versus.session->player[v.my_side & 1].team;
    } else if (p.team.marshal == kVersusNoMarshal && p.team.monster[0].id == kVersusNoMonster) {
        // Only for a team with neither a marshal nor a first monster, so picks made earlier in
        // this session stay. A placeholder that cannot be read leaves a cleared team, not half of
        // one.
        if (!versus_team_parse(kPlaceholderTeams[v.my_side & 1], &p.team, nullptr, 0)) versus_team_clear(&p.team);
    }
    // Sent even when the player touches nothing, so that the session and the page start from the
    // same team.
    vso_set_team(p.team, false);
}

// The order matters: the lists must fit the rules before a row draws from them, and set_up_team
// must have filled p.team before the rows edit it. The rows are left out when this side may not
// change its team or has already locked it in.
void vso_menu_team(const VsoView& v) {
    PageState& p = g_page;
    refresh_lists(v.rules);
    const bool between = v.stage > 1 && v.versus.series && v.versus.series->played > 0;
    menu_section_heading(between ? "Between rounds" : "Your team");
    vso_menu_series_line(v);
    set_up_team(v);
    const int me = v.my_side & 1;
    if (!v.picks[me]) {
        menu_text_plain("Your team stays as it is for the next round (the rules let %s change).",
                        v.rules.changes == 1 ? "only the loser" : "nobody");
    } else if (v.locked_in[me]) {
        accent_text("Locked in.");
    } else {
        // Collected with |= and not ||, because || would skip the calls after the first change and
        // those rows would be missing for a frame.
        bool changed = false;
        changed |= vso_menu_pick_combo("Marshal", "##marshal", p.marshals, &p.team.marshal, false);
        changed |= slider("Marshal level##mlv", &p.team.marshal_level, 1, 99, "%d");
        for (int m = 0; m < 3; ++m) {
            // The three monsters use the same ids for their rows, as do the cards within each; the
            // pushed number keeps them apart.
            ImGui::PushID(m);
            char label[16];
            std::snprintf(label, sizeof label, "Monster %d", m + 1);
            VersusMonster& monster = p.team.monster[m];
            changed |= vso_menu_pick_combo(label, "##mon", p.monsters, &monster.id, false);
            changed |= slider("   Level##lv", &monster.level, 1, 99, "%d");
            for (int c = 0; c < 3; ++c) {
                if (c >= v.rules.cards) {
                    // A card in a slot beyond the rules' number is taken out, and that counts as a
                    // change so the session hears of it. The test must come before the slot is
                    // emptied. With 1 card allowed, slots 1 and 2 are cleared.
                    changed |= monster.cards[c] != kVersusNoCard;
                    monster.cards[c] = kVersusNoCard;
                    continue;
                }
                ImGui::PushID(c);
                std::snprintf(label, sizeof label, "   Card %d", c + 1);
                changed |= vso_menu_pick_combo(label, "##card", p.cards, &monster.cards[c], true);
                ImGui::PopID();
            }
            ImGui::PopID();
        }
        if (changed) vso_set_team(p.team, false);
        // This text comes from the view fetched at the start of the frame, so it judges the team
        // as it was before the edits made above.
        if (!v.team_refusal.empty()) {
            menu_text_warning("%s", v.team_refusal.c_str());
        } else if (main_button("Lock in")) {
            char error[kErrorBytes] = "";
            // Sent again so that the lock takes the team as shown, whether or not this frame
            // changed it.
            vso_set_team(p.team, false);
            act(vso_lock_in(error, sizeof error), error);
        }
        show_error();
    }
    // Turns side 0 into 1 and 1 into 0.
    const int other = me ^ 1;
    menu_text_plain("%s:", menu_name_drawn(v.other_name).c_str());
    ImGui::SameLine();
    if (!v.picks[other]) menu_text_muted("%s", "keeps the team");
    else if (v.locked_in[other]) accent_text("locked in");
    else menu_text_muted("%s", "choosing…");
    vso_menu_connection_line(v);
    if (main_button("Leave the session")) vso_leave();
}

void battle(const VsoView& v) {
    menu_section_heading("Battle");
    vso_menu_series_line(v);
    menu_text_muted("%s", "Close this menu to play.");
    vso_menu_connection_line(v);
}

// Shows the result, the stored rounds and what can come next. Without a series or session only the
// buttons and texts remain, so each later use of the series tests for null again.
void vso_menu_end(const VsoView& v) {
    const VersusSeries* series = v.versus.series;
    const VersusSession* session = v.versus.session;
    menu_section_heading("");
    if (series && session) {
        char headline[160];
        if (series->state == static_cast<uint8_t>(VersusSeriesState::Forfeited)) {
            versus_forfeit_heading(headline, sizeof headline);
        } else if (series->state == static_cast<uint8_t>(VersusSeriesState::Won)) {
            // The winner's wins come first, whichever side that is: 1 to 3 with side 1 ahead reads
            // "3 - 1". The mask keeps the index at 0 or 1.
            const int w = series->winner & 1;
            std::snprintf(headline, sizeof headline, "%s wins %d - %d", session->player[w].name, series->wins[w],
                          series->wins[w ^ 1]);
        } else {
            std::snprintf(headline, sizeof headline, "Drawn %d - %d", series->wins[0], series->wins[1]);
        }
        ImGui::PushFont(menu_font(kFontTitle));
        // The headline is built with the names as stored, since the exchange looks for those in
        // the finished text.
        menu_text_plain("%s", menu_typeset(vso_menu_names_drawn(v, headline).c_str()).c_str());
        ImGui::PopFont();
        for (int i = 0; i < series->stored && i < kVersusStoredRounds; ++i) {
            const VersusRoundResult& r = series->results[i];
            char label[16], value[96];
            std::snprintf(label, sizeof label, "Round %d", i + 1);
            // A winner of 0 or 1 is a side; every other number is shown as a draw, which also
            // keeps the name lookup inside the two players.
            std::snprintf(value, sizeof value, "%s %u - %u", r.winner < 2 ? session->player[r.winner].name : "Draw",
                          r.score[0], r.score[1]);
            // The hint is for the row drawn next, so it must be set before the label and value.
            menu_set_next_hint(vso_menu_round_hint(r).c_str());
            menu_label_value(label, "%s", menu_typeset(vso_menu_names_drawn(v, value).c_str()).c_str());
        }
    }
    const int me = v.my_side & 1;
    // The headline already tells the winner of a forfeit.
    const bool forfeit_won = series && series->state == static_cast<uint8_t>(VersusSeriesState::Forfeited) &&
                             series->winner == me;
    if (!v.end_text.empty() && !forfeit_won) menu_text_muted("%s", vso_menu_names_drawn(v, v.end_text).c_str());
    // A rematch is offered only when no closing text was given and the other player's name is
    // known.
    const bool rematch_row = v.end_text.empty() && !v.other_name.empty();
    if (rematch_row) {
        // Once asked, the text replaces the button, so the request cannot be sent twice from here.
        // The waiting part goes away when the other side has asked too.
        if (v.rematch[me]) menu_text_plain("Rematch asked%s", v.rematch[me ^ 1] ? "" : "; waiting for the other player…");
        else if (vso_menu_button("Rematch")) vso_rematch();
        if (v.rematch[me ^ 1] && !v.rematch[me]) {
            ImGui::SameLine();
            menu_text_plain("%s wants a rematch", menu_name_drawn(v.other_name).c_str());
        }
        if (v.host) {
            menu_same_line_if_fits("Change rules");
            if (vso_menu_button("Change rules")) vso_change_rules();
        }
    }
    if (rematch_row) menu_same_line_if_fits("Leave");
    if (vso_menu_button("Leave")) vso_leave();
    // Must follow the Leave button directly, because with false the Save button tries to join that
    // button's line.
    replay_save_section(false);
}

// Tells why the session is over. The way back to Host / Join is there only if the lockstep never
// ran; after that the one exit is back to the game.
void vso_menu_closed(const VsoView& v) {
    menu_section_heading("The session ended");
    menu_text_plain("%s", vso_menu_names_drawn(v, v.closing_text).c_str());
    if (!v.refused_detail.empty()) menu_text_plain("%s", v.refused_detail.c_str());
    if (!v.lockstep_has_run) {
        if (vso_menu_button("Back to Host / Join")) vso_back_to_start();
        menu_same_line_if_fits("Back to the game");
    }
    if (vso_menu_button("Back to the game")) vso_back_to_game();
    replay_save_section(true);
}

}  // namespace

// Brings any typed number into the allowed range: 0, negative numbers and 1024 give 1024, 7777
// stays, and 70000 gives 65535.
int32_t vso_menu_port_value(int32_t typed) {
    if (typed > kPortMax) return kPortMax;
    return typed <= kPortMin ? kPortMin : typed;
}

// Adds or removes one arena and answers whether the list changed. The list has no gaps, gains no
// duplicates, and keeps the order in which arenas were added, which playing them in turn can
// depend on.
bool vso_menu_toggle_arena(VersusRules* rules, uint8_t arena, bool on) {
    // A count above the array's size is cut to it, so the loops below stay inside.
    const int count = rules->arena_count < kVersusMaxArenas ? rules->arena_count : kVersusMaxArenas;
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (rules->arenas[i] == arena) at = i;
    if (on) {
        // Nothing changes for an arena that is already chosen or when the list is full.
        if (at >= 0 || count >= kVersusMaxArenas) return false;
        rules->arenas[count] = arena;
        rules->arena_count = static_cast<uint8_t>(count + 1);
        return true;
    }
    // The last arena cannot be removed, so switching toggles off never leaves the rules without
    // one.
    if (at < 0 || count <= 1) return false;
    // Closes the gap by moving the later ones up: 3, 7, 9 without 7 becomes 3, 9, and the freed
    // place is set to 0, so no old id is left for the editor's byte comparison to find.
    for (int i = at; i + 1 < count; ++i) rules->arenas[i] = rules->arenas[i + 1];
    rules->arenas[count - 1] = 0;
    rules->arena_count = static_cast<uint8_t>(count - 1);
    return true;
}

// The tab's entry point in each frame. A playback returns before the session is asked for
// anything, so neither the frame counts nor the call after the switch happen then.
void vso_menu_page() {
    if (replay_overlay_draw()) return;
    // Fetched once, so everything drawn in this frame agrees; what a press changes is seen with
    // the next one.
    VsoView v;
    vso_get_view(&v);
    switch (v.state) {
        case VsoState::Off: introduction(); break;
        case VsoState::Start:
            ++g_page.start_frames;
            host_or_join();
            break;
        case VsoState::Hosting:
        case VsoState::Joining:
        case VsoState::Check: connecting(v); break;
        case VsoState::Mismatch: mismatch(v); break;
        case VsoState::Rules:
            ++g_page.rules_frames;
            rules(v);
            break;
        case VsoState::Pick:
        case VsoState::Starting: vso_menu_team(v); break;
        case VsoState::Battle: battle(v); break;
        case VsoState::End:
            ++g_page.end_frames;
            vso_menu_end(v);
            break;
        // Takes the closed session and every state not named above, so an unknown state still gets
        // a page with a way out.
        default:
            ++g_page.end_frames;
            vso_menu_closed(v);
            break;
    }
    menu_page_versus_view();
}

int32_t vso_menu_start_frames() { return g_page.start_frames; }
// Counts the closed panel as well as the end panel, since both raise the same number.
int32_t vso_menu_end_frames() { return g_page.end_frames; }
int32_t vso_menu_rules_frames() { return g_page.rules_frames; }

// Gives, for example, "Last round: Ann, 120 - 80 (played again)", where the last part marks a
// round that does not count. The name is as stored, so the text still has to go through
// vso_menu_names_drawn.
std::string vso_menu_last_round_text(const VersusSession& session, const VersusRoundResult& round) {
    char text[160];
    std::snprintf(text, sizeof text, "Last round: %s, %u - %u%s",
                  round.winner < 2 ? session.player[round.winner].name : "a draw", round.score[0], round.score[1],
                  round.counts ? "" : " (played again)");
    return text;
}

// Looks for the names of both the view and the session, as a text may have been made from either.
// Without a session its two names are empty views.
std::string vso_menu_names_drawn(const VsoView& view, std::string_view text) {
    const VersusSession* session = view.versus.session;
    return menu_text_names_drawn(
        text, {view.my_name, view.other_name, session_player(session, 0), session_player(session, 1)});
}

// The same number is a count of rounds or of wins, depending on the format: 5 reads "best of 5" or
// "first to 5". A single round ignores it.
std::string vso_series_text(const VersusRules& rules) {
    if (rules.format == static_cast<uint8_t>(VersusFormat::Single)) return "a single round";
    return std::string(rules.format == static_cast<uint8_t>(VersusFormat::BestOf) ? "best of " : "first to ") +
           std::to_string(rules.rounds);
}

// Joins the ending and the note on a replayed round, as in "By score, played again". The cast
// matters because toupper is not defined for negative char values.
std::string vso_menu_round_hint(const VersusRoundResult& round) {
    std::string hint = std::string(ending_name(round.reason)) + (round.counts ? "" : ", played again");
    hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
    return hint;
}

}  // namespace menu
