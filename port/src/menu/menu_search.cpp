/*
 * Finds settings by name and leads the user to them. A rebuild draws the visible pages into a
 * window off screen with `indexing` set, and the tab, group and label reports made during that
 * drawing fill the index. During normal drawing the same reports serve a jump instead: when tab,
 * group and label match, the next report puts the focus on the control just drawn. All of it
 * shares `g_search`, so reports must come in drawing order, with each label reported before its
 * control.
 */
#include "port/src/menu/menu_search.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui_internal.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"

namespace menu {
namespace {

// Far left of any display, so the index window is laid out without being seen.
constexpr float kOffScreenX = -40000.0f;
constexpr uint64_t kRebuildIntervalNs = 1'000'000'000;
// A jump lives for this many calls of menu_search_jump_tick.
constexpr int32_t kJumpFrames = 6;
// Where a jump puts the target group's heading and then its row, as shares of the page's height.
constexpr float kHeadingShare = 0.15f;
constexpr float kFocusShare = 0.5f;

// The target is held exactly as the index recorded it, "##" parts included, because it is compared
// with the raw reports. A countdown of 0 means no jump; `found` lasts from the matching label to
// the next report.
struct Jump {
    int32_t tab = -1;
    std::string group, label;
    int32_t countdown = 0;
    bool found = false;
};

struct Search {
    char text[kSearchBytes] = {};
    std::vector<MenuSearchEntry> index;
    bool indexing = false;
    bool built = false;
    // The page being reported; -1 between pages, when labels are ignored.
    int32_t tab = -1;
    std::string group;
    // 0 stands for no rebuild to wait for, so the next changed query may rebuild at once.
    uint64_t last_rebuild_ns = 0;
    std::string last_query;
    Jump jump;
};

Search g_search;

// The cast to unsigned char is needed: std::tolower is undefined for negative values, which UTF-8
// bytes can be in a plain char.
std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Cuts a label at ImGui's id marker: "Audio##results" gives "Audio", and a text that starts with
// "##" gives an empty string.
std::string shown(const char* text) {
    const char* end = std::strstr(text, "##");
    return end ? std::string(text, end) : std::string(text);
}

// Scrolls the page (the window the cards lie in, not the card itself) so that the
// screen line y sits at this share of its height.
void scroll_page_to(float y, float share) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiWindow* page = (window->Flags & ImGuiWindowFlags_ChildWindow) && window->ParentWindow ? window->ParentWindow
                                                                                               : window;
    // ImGui wants the position relative to the window's top, hence the subtraction.
    ImGui::SetScrollFromPosY(page, y - page->Pos.y, share);
}

// The focus that a jump found goes to the item drawn last.
void apply_pending_focus() {
    // The off-screen pass must not take the focus or scroll, so it leaves a found jump waiting for
    // the real page.
    if (!g_search.jump.found || g_search.indexing) return;
    // The jump goes on for its frames: a page shown for the first time has no height
    // to scroll in yet, and its cards come into view a frame late.
    g_search.jump.found = false;
    // -1 means the item before this call, so this must run before another item is drawn after the
    // target.
    ImGui::SetKeyboardFocusHere(-1);
    scroll_page_to(GImGui->LastItemData.Rect.GetCenter().y, kFocusShare);
    // Makes the highlight visible even if the mouse was used last, as it is after a click on a
    // result.
    GImGui->NavDisableHighlight = false;
}

// The invisible button claims the whole row and gives the result; everything visible is painted
// over it through the draw list. The id only holds the row number, so the caller must push an id
// for the tab.
bool result_row(int32_t number, bool first, const MenuSearchEntry& entry) {
    float s = menu_scale();
    const MenuPalette& p = menu_palette();
    char id[32];
    std::snprintf(id, sizeof id, "##result%d", number);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x, height = 44 * s;
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (!first)
        list->AddLine(pos, ImVec2(pos.x + width, pos.y), menu_colour_u32(p.separator), std::max(std::round(s), 1.0f));
    bool pressed = ImGui::InvisibleButton(id, ImVec2(width, height));
    if (ImGui::IsItemActive() || ImGui::IsItemHovered())
        list->AddRectFilled(pos, ImVec2(pos.x + width, pos.y + height),
                            menu_colour_u32(ImGui::IsItemActive() ? p.frame : p.frame_hovered), 8 * s);
    ImVec2 label = ImGui::CalcTextSize(entry.label.c_str());
    list->AddText(ImVec2(pos.x + 8 * s, pos.y + (height - label.y) / 2), menu_colour_u32(menu_colour_text()),
                  entry.label.c_str());
    std::string group = shown(entry.group.c_str());
    ImFont* small = menu_font(kFontSmall);
    float small_size = menu_font_size(kFontSmall);
    ImVec2 group_size = small->CalcTextSizeA(small_size, FLT_MAX, 0, group.c_str());
    float chevron = 24 * s;
    float group_x = pos.x + width - chevron - group_size.x - 8 * s;
    // The group name is left out when it would come closer than 16 units to the label. At scale 1,
    // with a row 400 wide and a group text of 80, group_x is 400 - 24 - 80 - 8 = 288, so the label
    // may be up to 264 wide.
    if (!group.empty() && group_x >= pos.x + 8 * s + label.x + 16 * s)
        list->AddText(small, small_size, ImVec2(group_x, pos.y + (height - group_size.y) / 2),
                      menu_colour_u32(p.muted_text), group.c_str());
    const float icon = menu_icon_size(true);
    menu_draw_icon(list, kIconChevronRight, ImVec2(pos.x + width - chevron + icon / 2, pos.y + height / 2),
                   menu_colour_u32(p.muted_text), true);
    return pressed;
}

}  // namespace

// The index and last_query stay, so entries remain usable until the next rebuild.
void menu_search_clear() {
    g_search.text[0] = '\0';
    g_search.jump = Jump{};
    g_search.last_rebuild_ns = 0;
}

// Null clears the text, and a text over 127 bytes is cut to fit with its terminator.
void menu_set_search(const char* text) {
    std::snprintf(g_search.text, sizeof g_search.text, "%s", text ? text : "");
    if (g_search.text[0]) std::printf("[menu] search: \"%s\"\n", g_search.text);
}

const char* menu_search_text() { return g_search.text; }
bool menu_search_active() { return g_search.text[0] != '\0'; }

bool menu_search_append(char c) {
    size_t n = std::strlen(g_search.text);
    // The last byte is kept for the terminator: at 126 characters one more fits, at 127 it is
    // refused.
    if (n + 1 >= kSearchBytes) return false;
    g_search.text[n] = c;
    g_search.text[n + 1] = '\0';
    return true;
}

// Asking has an effect: the text is remembered even when the pace says no, so asking again with
// the same text gives false once an index exists. With a rebuild at 10.0 s, a change at 10.4 s
// gives false and another at 11.2 s gives true. The time must come from SDL_GetTicksNS and not lie
// before the last rebuild, or the unsigned difference wraps.
bool menu_search_index_due(uint64_t now_ns) {
    if (!menu_search_active()) return false;
    bool changed = g_search.last_query != g_search.text || !g_search.built;
    g_search.last_query = g_search.text;
    return changed && (g_search.last_rebuild_ns == 0 || now_ns - g_search.last_rebuild_ns > kRebuildIntervalNs);
}

// Must run inside an ImGui frame. Clearing the index invalidates the pointers that
// menu_search_matches returned earlier.
void menu_search_index_rebuild(float content_width) {
    g_search.index.clear();
    g_search.indexing = true;
    ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(kOffScreenX, 0));
    ImGui::SetNextWindowSize(ImVec2(content_width, display.y));
    // The flags keep the hidden window from taking the mouse, the navigation or the focus from the
    // menu.
    ImGui::Begin("##menu_index", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
    int32_t tabs[kTabCount];
    int32_t count = menu_visible_tabs(tabs);
    for (int32_t i = 0; i < count; ++i) {
        // All pages share this one window, so the tab's id keeps equal control names on two pages
        // apart.
        ImGui::PushID(tabs[i]);
        menu_page_begin(tabs[i], content_width);
        menu_draw_page(tabs[i]);
        menu_page_end();
        ImGui::PopID();
    }
    ImGui::End();
    g_search.indexing = false;
    g_search.built = true;
    // Read after the drawing, so the pause counts from the end of the rebuild.
    g_search.last_rebuild_ns = SDL_GetTicksNS();
}

const std::vector<MenuSearchEntry>& menu_search_index() { return g_search.index; }
bool menu_indexing() { return g_search.indexing; }

void menu_index_begin_tab(int32_t tab) {
    g_search.tab = tab;
    // Labels reported before the first heading get an empty group, not the last one of the
    // previous page.
    g_search.group.clear();
}

void menu_index_end_tab() {
    // The last control of a page has no later label to trigger its focus, so it is handled here.
    apply_pending_focus();
    g_search.tab = -1;
}

void menu_index_set_group(const char* text) {
    // Comes before the group changes, while the last item is still the previous group's control.
    apply_pending_focus();
    g_search.group = text ? text : "";
    const Jump& j = g_search.jump;
    // The heading opens its card: the card's top is the heading's.
    if (!g_search.indexing && j.countdown > 0 && g_search.tab == j.tab && g_search.group == j.group)
        scroll_page_to(ImGui::GetCurrentWindow()->Pos.y, kHeadingShare);
}

// The order matters: first the focus for the control of an earlier label, then the check of this
// label, whose own control is not drawn yet. Setting `found` first would focus the wrong item.
void menu_search_index_add(const char* label) {
    if (g_search.tab < 0 || !label) return;
    apply_pending_focus();
    if (g_search.indexing) {
        // A label repeated within the same group and tab is recorded once.
        for (const MenuSearchEntry& e : g_search.index)
            if (e.tab == g_search.tab && e.group == g_search.group && e.label == label) return;
        g_search.index.push_back({g_search.tab, g_search.group, label});
        return;
    }
    Jump& j = g_search.jump;
    if (j.countdown > 0 && g_search.tab == j.tab && j.label == label && j.group == g_search.group) j.found = true;
}

void menu_search_focus_pending() { apply_pending_focus(); }

void menu_search_jump_tick() {
    if (g_search.jump.countdown > 0) --g_search.jump.countdown;
}

// Results follow the order of the visible tabs, then the drawing order within each; entries of
// tabs no longer visible are left out. A query without words matches every entry. The pointers
// hold until the next rebuild.
std::vector<const MenuSearchEntry*> menu_search_matches(const char* query) {
    std::vector<std::string> words;
    std::string q = lowered(query ? query : "");
    const auto blank = [](char c) { return std::isblank(static_cast<unsigned char>(c)) != 0; };
    for (auto at = q.begin(); at != q.end();) {
        at = std::find_if_not(at, q.end(), blank);
        const auto end = std::find_if(at, q.end(), blank);
        // After trailing blanks both ends meet at the end of the text, and no empty word is added.
        if (end != at) words.emplace_back(at, end);
        at = end;
    }
    std::vector<const MenuSearchEntry*> result;
    int32_t tabs[kTabCount];
    int32_t count = menu_visible_tabs(tabs);
    for (int32_t i = 0; i < count; ++i) {
        for (const MenuSearchEntry& e : g_search.index) {
            if (e.tab != tabs[i]) continue;
            // The spaces keep a word from matching across the end of one name and the start of the
            // next. "vol  aud" finds the label "Volume" on a tab titled "Audio".
            std::string haystack = lowered(e.label + " " + e.group + " " + menu_tab_info(e.tab).title);
            bool all = std::all_of(words.begin(), words.end(),
                                   [&](const std::string& w) { return haystack.find(w) != std::string::npos; });
            if (all) result.push_back(&e);
        }
    }
    return result;
}

void menu_search_results(float content_width) {
    menu_page_begin(-1, content_width);
    std::vector<const MenuSearchEntry*> matches = menu_search_matches(g_search.text);
    if (matches.empty()) {
        menu_section_heading("");
        menu_text_plain("No setting matches \xE2\x80\x9C%s\xE2\x80\x9D.", g_search.text);
        menu_text_muted("The search looks at the names of the settings and of their groups in every category. Esc "
                        "clears it.");
    }
    const MenuSearchEntry* chosen = nullptr;
    int32_t tab = -1, number = 0;
    for (const MenuSearchEntry* e : matches) {
        // Matches come grouped by tab, so a change of tab is enough to start a new card and
        // restart the numbering.
        if (e->tab != tab) {
            tab = e->tab;
            number = 0;
            // The card opens inside the heading: its id tells it from the page's own cards.
            const std::string heading = std::string(menu_tab_info(tab).title) + "##results";
            menu_section_heading(heading.c_str());
        }
        ImGui::PushID(tab);
        // result_row stands first in the condition so that rows after the chosen one are still
        // drawn.
        if (result_row(number, number == 0, *e) && !chosen) chosen = e;
        ImGui::PopID();
        ++number;
    }
    menu_page_end();
    if (!chosen) return;
    // Copies the strings, so the jump does not depend on the index entry.
    const Jump jump{chosen->tab, chosen->group, chosen->label, kJumpFrames, false};
    std::printf("[menu] search: %s > %s > %s\n", menu_tab_info(jump.tab).title, jump.group.c_str(),
                jump.label.c_str());
    // Switching the tab empties the search text, so the next frame shows the page.
    menu_select_tab(jump.tab);
    // Stored after the switch, since a menu_search_clear on the way would wipe it.
    g_search.jump = jump;
}

// The position is relative to the window, as SetCursorPos needs; the draw list takes screen
// coordinates, so both forms are kept.
void menu_search_box(ImVec2 position, float content_width, bool focus, bool cursor_to_end) {
    float s = menu_scale();
    const MenuPalette& p = menu_palette();
    float height = 40 * s;
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 screen(ImGui::GetWindowPos().x + position.x, ImGui::GetWindowPos().y + position.y);
    ImVec2 end(screen.x + content_width, screen.y + height);
    list->AddRectFilled(screen, end, menu_colour_u32(p.panel), 8 * s);
    float icon = menu_icon_size(true);
    menu_draw_icon(list, kIconSearch, ImVec2(screen.x + 14 * s + icon / 2, screen.y + height / 2),
                   menu_colour_u32(p.muted_text), true);
    float left = 14 * s + icon + 8 * s;
    // At scale 1, with a content width of 400 and an icon of 20, left is 42 and the field is 346
    // wide, or 306 beside the clear button.
    float width = content_width - 12 * s - left - (menu_search_active() ? 40 * s : 0);
    ImGui::SetCursorPos(ImVec2(position.x + left, position.y + (height - ImGui::GetFrameHeight()) / 2));
    // The panel and outlines here replace the field's own frame and highlight, so both are made
    // transparent.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_NavHighlight, ImVec4(0, 0, 0, 0));
    ImGui::SetNextItemWidth(width);
    if (focus) {
        // The sidebar is a focus scope of its own: the request must start from this window's.
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        ImGui::SetKeyboardFocusHere();
    }
    // The field takes the focus a frame after the request and would select the typed
    // text: the cursor moves to the end on the first frame the field is active.
    static bool move_to_end = false;
    // Kept across frames until the callback has run, since the caller's request may be gone by the
    // time the field is active.
    move_to_end = move_to_end || cursor_to_end;
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_EscapeClearsAll;
    if (move_to_end) flags |= ImGuiInputTextFlags_CallbackAlways;
    ImGui::InputTextWithHint(
        "##search", "Search settings", g_search.text, sizeof g_search.text, flags,
        [](ImGuiInputTextCallbackData* data) {
            if (move_to_end) {
                data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
                move_to_end = false;
            }
            return 0;
        });
    menu_text_field_note("##search");
    // Read before the clear button is drawn, which would become the last item.
    bool editing = ImGui::IsItemActive();
    bool nav = ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
    ImGui::PopStyleColor(2);
    if (editing) list->AddRect(screen, end, menu_colour_u32(menu_colour_accent()), 8 * s, 0, std::max(1.5f * s, 1.0f));
    else if (nav)
        list->AddRect(ImVec2(screen.x - 3 * s, screen.y - 3 * s), ImVec2(end.x + 3 * s, end.y + 3 * s),
                      menu_colour_u32(menu_colour_accent()), 10 * s, 0, std::max(2 * s, 2.0f));
    // Checked again after the field, so the button appears in the frame of the first typed
    // character; the field narrows a frame later.
    if (menu_search_active()) {
        ImGui::SetCursorPos(ImVec2(position.x + content_width - 40 * s, position.y));
        if (ImGui::InvisibleButton("##search_clear", ImVec2(40 * s, height))) menu_set_search("");
        menu_draw_icon(list, kIconClose, ImVec2(end.x - 20 * s, screen.y + height / 2),
                       menu_colour_u32(ImGui::IsItemHovered() ? menu_colour_text() : p.muted_text), true);
    }
}

}  // namespace menu
