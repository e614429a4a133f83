#include "port/src/menu/menu_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "imgui_internal.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_window.h"

namespace menu {
namespace {

constexpr size_t kTextLineBytes = 2048;
constexpr int32_t kMarkerNone = -1;
// An integer slider row steps by one up to this range, else by a hundredth of it.
constexpr int32_t kFineSliderRange = 200;
constexpr int32_t kSliderSteps = 100;
// A slider's value text: at most 63 characters.
constexpr int kSliderTextBytes = 64;
// The bottom of a card's last row before it has one. Rows are placed in screen
// positions, which are below 0 for a row scrolled above the window's top.
constexpr float kNoRowYet = -FLT_MAX;

struct Row {
    bool open = false;
    ImGuiWindow* window = nullptr;
    float left = 0, right = 0, top = 0, bottom = 0, control_y = 0;
    float marker_x = 0, marker_y = 0;
    bool marker = false;
};

// A menu table being drawn: its rows' tops as menu_table_next_row saw them.
struct TableWatch {
    ImGuiTable* table = nullptr;
    std::string id;
    int32_t row = -1;
    float row_top = 0, tallest_row = 0;
};

// The frames a table has been drawn on: its columns fit their cells only after the
// library's first auto-fit frames.
struct TableSeen {
    int frame = -1;
    int frames = 0;
};

struct Kit {
    bool in_page = false;
    float card_width = 0;
    std::vector<std::string> headings;
    bool card_open = false;
    ImGuiWindow* card_window = nullptr;
    // Disabled blocks: the depth when the card began, and those a page opened in one
    // card and closes in a later one (each card must end with the depth it began with),
    // outermost first, each as it was opened: greyed or not.
    int disabled_at_card = 0;
    std::vector<bool> carried_disabled;
    float last_row_bottom = kNoRowYet;
    float preferred = -1, minimum = -1;
    bool label_coloured = false;
    ImVec4 label_colour{};
    int32_t marker_kind = kMarkerNone;
    std::string note;
    Row row;
    int32_t step = 0;
    bool combo_cursor_cleared = false;
    MenuFrameFlags flags{};
    std::string hovered_help, focused_help, help_line;
    std::vector<TableWatch> tables;
    std::unordered_map<ImGuiID, TableSeen> tables_seen;
    // The row whose control has the navigation, as last drawn (its ring), and that control.
    ImRect focused_row;
    ImGuiID focused_row_item = 0;
    // The last text field seen with the navigation.
    ImGuiID text_field_nav = 0;
};

Kit g_kit;

float s() { return menu_scale(); }

// The label's shown part: the text before "##".
std::string shown(const char* label) {
    const char* end = std::strstr(label, "##");
    return end ? std::string(label, end) : std::string(label);
}

void close_card() {
    if (!g_kit.card_open || ImGui::GetCurrentWindow() != g_kit.card_window) return;
    menu_check_overflow(g_kit.headings.empty() ? "" : g_kit.headings.back().c_str());
    // The card's content reaches down to its last row's bottom (the label leaves the
    // cursor where a control would go, which alone does not count as content).
    ImGuiWindow* card = g_kit.card_window;
    ImGui::SetCursorScreenPos(
        ImVec2(card->DC.CursorStartPos.x, std::max(card->DC.CursorPos.y, g_kit.last_row_bottom)));
    ImGui::Dummy(ImVec2(0, 0));
    const int opened = GImGui->DisabledStackSize - g_kit.disabled_at_card;
    // The innermost block ends first; a block opened as not disabled (BeginDisabled(false))
    // greys nothing, and must not grey the next card either.
    g_kit.carried_disabled.assign(std::max(opened, 0), false);
    for (int i = opened - 1; i >= 0; --i) {
        g_kit.carried_disabled[i] = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
        ImGui::EndDisabled();
    }
    // A block the page opened before the card and closed inside it stays closed after it.
    for (int i = 0; i < -opened; ++i) ImGui::BeginDisabled();
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    for (int i = 0; i < -opened; ++i) ImGui::EndDisabled();
    g_kit.card_open = false;
    g_kit.card_window = nullptr;
    g_kit.row.open = false;
}

// Outer blocks are open again as they were, so a block's flag with them is its own state.
void reopen_carried_disabled() {
    for (const bool disabled : g_kit.carried_disabled) ImGui::BeginDisabled(disabled);
    g_kit.carried_disabled.clear();
}

// The width of the last line of a text wrapped at wrap (the library's word wrap),
// and the number of its lines.
float last_line_width(const char* text, float wrap, int32_t* lines) {
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const char* end = text + std::strlen(text);
    const char* line = text;
    *lines = 1;
    for (;;) {
        const char* cut = font->CalcWordWrapPositionA(size / font->FontSize, line, end, wrap);
        if (cut >= end) break;
        if (cut == line) ++cut;  // a word wider than the line still takes a character
        line = cut;
        while (line < end && (*line == ' ' || *line == '\t')) ++line;
        if (line < end && *line == '\n') ++line;
        if (line >= end) break;
        ++*lines;
    }
    const char* shown_end = end;
    while (shown_end > line && (shown_end[-1] == ' ' || shown_end[-1] == '\n')) --shown_end;
    return ImGui::CalcTextSize(line, shown_end).x;
}

// Left and right presses this frame on keys, the d-pad and the left stick, with repeat.
int32_t left_right_presses() {
    int32_t sum = 0;
    for (ImGuiKey k : {ImGuiKey_RightArrow, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadLStickRight})
        sum += ImGui::IsKeyPressed(k, true) ? 1 : 0;
    for (ImGuiKey k : {ImGuiKey_LeftArrow, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadLStickLeft})
        sum -= ImGui::IsKeyPressed(k, true) ? 1 : 0;
    return sum;
}

// A focused slider or closed list steps with left and right: owning those keys keeps
// the library from also moving the navigation out of the card with them.
// A key the window has locked (the press that entered the page) stays locked.
void own_left_right(ImGuiID id) {
    for (ImGuiKey k : {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadDpadRight,
                       ImGuiKey_GamepadLStickLeft, ImGuiKey_GamepadLStickRight})
        if (!ImGui::GetKeyOwnerData(GImGui, k)->LockThisFrame) ImGui::SetKeyOwner(k, id);
}

// Of the last item: a greyed control keeps the focus it had (fullscreen switched on
// while the window size list had it) but must not step.
bool focused_by_navigation(ImGuiID id) {
    ImGuiContext& g = *GImGui;
    return g.NavId == id && !g.NavDisableHighlight && g.ActiveId != id &&
           (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0;
}

bool in_menu_table() { return !g_kit.tables.empty() && ImGui::GetCurrentTable() == g_kit.tables.back().table; }

}  // namespace

// One item, logged as the one text it is.
void menu_text_wrapped(const char* text, const std::vector<TextSpan>& paths) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    ImGuiContext& g = *GImGui;
    const float wrap_pos = window->DC.TextWrapPos;
    const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos >= 0 ? wrap_pos : 0.0f);
    std::string shown;
    const std::vector<TextLine> lines = menu_wrap_lines(g.Font, g.FontSize, text, width, paths);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) shown += '\n';
        shown.append(text + lines[i].begin, lines[i].end - lines[i].begin);
    }
    const ImVec2 at(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
    const ImRect bb(at, ImVec2(at.x + size.x, at.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    if (!ImGui::ItemAdd(bb, 0)) return;
    window->DrawList->AddText(g.Font, g.FontSize, at, ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
    ImGui::LogRenderedText(&bb.Min, text);
}

namespace {

void text_line(const ImVec4& colour, const char* format, va_list args) {
    char text[kTextLineBytes];
    std::vsnprintf(text, sizeof text, format, args);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // A wrapped line in a table cell would wrap at the column's edge, so an auto-fitted
    // column would never grow to hold it.
    if (in_menu_table()) ImGui::TextUnformatted(text);
    else menu_text_wrapped(text);
    ImGui::PopStyleColor();
}

// Items that end on the edge itself round to a pixel past it.
constexpr float kClipSlackPx = 1.5f;
// A row taller than this many lines holds a cell squeezed into a narrow column.
constexpr float kTallRowLines = 6;
// Frames in a row a table is drawn before its layout is held to its cells.
constexpr int kTableSettleFrames = 2;

// Prints "[menu] clipped: ..." once per key and scale; false when it was printed before.
std::vector<std::string>& clipped_reported() {
    static std::vector<std::string> reported;
    return reported;
}

bool report_clipped(const std::string& place, const char* format, ...) IM_FMTARGS(2);
bool report_clipped(const std::string& place, const char* format, ...) {
    std::vector<std::string>& reported = clipped_reported();
    char scale[16];
    std::snprintf(scale, sizeof scale, "|%.2f", menu_scale());
    const std::string key = place + scale;
    if (std::find(reported.begin(), reported.end(), key) != reported.end()) return false;
    reported.push_back(key);
    char text[kTextLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("[menu] clipped: %s at scale %.2f\n", text, menu_scale());
    return true;
}

bool table_settled(ImGuiID id) {
    TableSeen& seen = g_kit.tables_seen[id];
    const int frame = ImGui::GetFrameCount();
    // The library sizes a column by the cells of the frame before: a table that was
    // out of sight then (its card skipped, its cells unmeasured) is not settled yet.
    if (seen.frame != frame) seen.frames = seen.frame == frame - 1 ? seen.frames + 1 : 1;
    seen.frame = frame;
    return seen.frames > kTableSettleFrames;
}

// After the table ended: its columns against their cells, and its tallest row when
// its rows began with menu_table_next_row.
void check_table(const TableWatch& watch) {
    const ImGuiTable& table = *watch.table;
    if (menu_indexing() || !table_settled(table.ID)) return;
    const std::string where = std::string(table.OuterWindow->Name) + "|" + watch.id;
    for (int c = 0; c < table.ColumnsCount; ++c) {
        const ImGuiTableColumn& column = table.Columns[c];
        if (!column.IsEnabled) continue;
        const float reach = std::max(column.ContentMaxXFrozen, column.ContentMaxXUnfrozen);
        if (reach > column.WorkMaxX + kClipSlackPx)
            report_clipped(where + "|" + std::to_string(c), "column %d of %s is %.0f px narrower than its widest cell",
                           c + 1, watch.id.c_str(), reach - column.WorkMaxX);
    }
    const float line = ImGui::GetTextLineHeightWithSpacing();
    if (watch.tallest_row > kTallRowLines * line)
        report_clipped(where + "|rows", "a row of %s is %.0f lines tall", watch.id.c_str(), watch.tallest_row / line);
}

// A row's text (its label, the note after it, its hint) must stay clear of the
// control: text under a toggle or a slider is unreadable, and it lies within the
// card, so the right-edge check does not see it.
void check_clear_of_control(const char* label, const ImRect& text, const ImRect& control) {
    if (menu_indexing() || text.Max.x <= control.Min.x + kClipSlackPx || text.Max.y <= control.Min.y + kClipSlackPx ||
        text.Min.y >= control.Max.y - kClipSlackPx)
        return;
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    report_clipped(std::string(window->Name) + "|row|" + label, "the text of the row \"%s\" runs %.0f px into its control",
                   label, text.Max.x - control.Min.x);
}

}  // namespace

MenuFrameFlags& menu_frame_flags() { return g_kit.flags; }

void menu_clipped_forget() { clipped_reported().clear(); }

bool menu_check_overflow(const char* where) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    float edge = window->WorkRect.Max.x;
    float reach = window->DC.CursorMaxPos.x;
    if (reach <= edge + kClipSlackPx || menu_indexing()) return false;
    report_clipped(std::string(window->Name) + "|" + (where ? where : ""), "%s extends %.0f px past the right edge",
                   where && *where ? where : window->Name, reach - edge);
    return true;
}

namespace {

// The library draws the ring of a focused item that its window's view cuts under a
// clip of the ring's own, which reaches out of the view: a button just scrolled above
// the page would show its ring as a bar under the page's title. Such a ring is not
// drawn; the item is out of view, or is brought back into it whole.
void hide_ring_out_of_view() {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    if (g.NavWindow != window || g.NavId == 0 || g.NavLayer != ImGuiNavLayer_Main) return;
    const ImRect item = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
    if (!window->ClipRect.Contains(item)) window->DC.NavHideHighlightOneFrame = true;
}

}  // namespace

void menu_page_begin(int32_t tab, float card_width) {
    hide_ring_out_of_view();
    g_kit.in_page = true;
    g_kit.card_width = card_width;
    g_kit.headings.clear();
    g_kit.row.open = false;
    g_kit.carried_disabled.clear();
    menu_index_begin_tab(tab);
}

void menu_page_end() {
    close_card();
    reopen_carried_disabled();
    g_kit.in_page = false;
    g_kit.row = Row{};
    menu_index_end_tab();
}

void menu_section_heading(const char* text) {
    if (!g_kit.in_page) {
        ImGui::Spacing();
        ImGui::SeparatorText(text);
        return;
    }
    if (g_kit.card_open) {
        close_card();
        ImGui::Dummy(ImVec2(0, std::max(14 * s() - 2 * ImGui::GetStyle().ItemSpacing.y, 0.0f)));
    }
    int32_t count = static_cast<int32_t>(std::count(g_kit.headings.begin(), g_kit.headings.end(), text));
    g_kit.headings.emplace_back(text);
    ImGuiID id = ImHashData(&count, sizeof count, ImGui::GetID(text));
    float width = g_kit.card_width > 0 ? g_kit.card_width : ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, menu_palette().panel);
    // Whole points: the library places a window on whole points but its work area's left
    // edge at the padding rounded towards 0, so a fraction of padding would make the
    // rows' width differ between a card left of the screen's edge (the window sliding
    // in) and one right of it, and a label at the end of its line wrap differently.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(std::round(14 * s()), std::round(10 * s())));
    ImGui::BeginChild(id, ImVec2(width, 0),
                      ImGuiChildFlags_AlwaysUseWindowPadding | ImGuiChildFlags_AutoResizeY,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_NavFlattened);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    hide_ring_out_of_view();
    g_kit.card_open = true;
    g_kit.card_window = ImGui::GetCurrentWindow();
    g_kit.disabled_at_card = GImGui->DisabledStackSize;
    reopen_carried_disabled();
    g_kit.last_row_bottom = kNoRowYet;
    ImGui::PushTextWrapPos(0.0f);
    std::string heading = shown(text);
    if (!heading.empty()) {
        ImGui::PushFont(menu_font(kFontSmallStrong));
        ImGui::PushStyleColor(ImGuiCol_Text, menu_palette().muted_text);
        ImGui::TextUnformatted(heading.c_str());
        ImGui::PopStyleColor();
        ImGui::PopFont();
        ImGui::Dummy(ImVec2(0, 0));  // a line's spacing between the heading and the first row
    }
    menu_index_set_group(text);
}

void menu_label_set_widths(float preferred, float minimum) {
    g_kit.preferred = preferred;
    g_kit.minimum = minimum;
}

void menu_label_set_colour(const ImVec4& colour) {
    g_kit.label_coloured = true;
    g_kit.label_colour = colour;
}

void menu_label_set_marker(int32_t kind) { g_kit.marker_kind = kind; }

void menu_label_set_note(const char* text) { g_kit.note = text != nullptr ? text : ""; }

void menu_row_label_end(float* x, float* y) {
    *x = g_kit.row.marker_x;
    *y = g_kit.row.marker_y;
}

bool menu_label(const char* label, const char* hint, const ImVec4& hint_colour) {
    std::string text = shown(label);
    menu_search_index_add(text.c_str());
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    ImVec2 cursor = ImGui::GetCursorScreenPos();
    float a = ImGui::GetContentRegionAvail().x;
    float x = cursor.x, y = cursor.y, r = x + a;
    bool joined = g_kit.card_open && window == g_kit.card_window && g_kit.last_row_bottom != kNoRowYet &&
                  y <= g_kit.last_row_bottom + style.ItemSpacing.y + 1;
    if (joined) y = g_kit.last_row_bottom;
    float o = g_kit.preferred > 0 ? g_kit.preferred : std::min(0.5f * a, 9.5f * ImGui::GetFontSize());
    float u = g_kit.minimum > 0 && g_kit.minimum <= o ? g_kit.minimum : o;
    int32_t marker_kind = g_kit.marker_kind;
    const bool coloured = g_kit.label_coloured;
    g_kit.preferred = g_kit.minimum = -1;
    g_kit.marker_kind = kMarkerNone;
    g_kit.label_coloured = false;

    const std::string note = std::move(g_kit.note);
    g_kit.note.clear();
    const float note_width = note.empty() ? 0 : ImGui::CalcTextSize(note.c_str()).x;
    const float note_gap = note.empty() ? 0 : style.ItemSpacing.x;

    float label_width = ImGui::CalcTextSize(text.c_str()).x, longest_word = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        longest_word = std::max(longest_word, ImGui::CalcTextSize(text.c_str() + start, text.c_str() + end).x);
        start = end + 1;
    }
    // The note never breaks: at the least it takes a line of the label's column.
    longest_word = std::max(longest_word, note_width);
    const float line_width = label_width + note_gap + note_width;
    float m = marker_kind >= 0 ? 22 * s() : 0, g = 12 * s(), d = std::min(0.55f * a, o);
    if (line_width + m + g + d > a && u + line_width + m + g <= a) d = a - g - line_width - m;
    // The marker follows the label's last line, so a word must fit beside it as well.
    bool stacked = u > d + 0.5f || a < longest_word + m + g + d;
    float w;
    if (stacked) {
        d = std::min(std::max(0.6f * a, o), a);
        w = a;
    } else {
        w = std::max(a - d - g, 1.0f);
    }
    float wrap = std::max(w - m, 1.0f);
    ImVec2 label_size = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
    int32_t lines = 1;
    const float last_width = std::min(last_line_width(text.c_str(), wrap, &lines), wrap);
    const float line = ImGui::GetTextLineHeight();
    // The note follows the label's last line when it fits there, else it starts a line of its own.
    const bool note_below = !note.empty() && last_width + note_gap + note_width > wrap;
    // A note wider than the whole column (a large menu size) breaks where its lines are full.
    std::string note_shown = note;
    float note_last_width = note_width;
    int32_t note_lines = 1;
    if (note_below && note_width > wrap) {
        note_shown.clear();
        const std::vector<TextLine> cut = menu_wrap_lines(ImGui::GetFont(), ImGui::GetFontSize(), note, wrap);
        for (const TextLine& piece : cut) {
            if (!note_shown.empty()) note_shown += '\n';
            note_shown.append(note, piece.begin, piece.end - piece.begin);
        }
        note_lines = static_cast<int32_t>(std::max<size_t>(cut.size(), 1));
        note_last_width = cut.empty() ? 0 : ImGui::CalcTextSize(note.c_str() + cut.back().begin, note.c_str() + cut.back().end).x;
    }
    const float note_height = static_cast<float>(note_lines) * line;
    const float text_height = label_size.y + (note_below ? note_height : 0);
    float hint_height = 0;
    ImFont* small = menu_font(kFontSmall);
    if (hint && *hint) hint_height = small->CalcTextSizeA(menu_font_size(kFontSmall), FLT_MAX, w, hint).y;
    float block = text_height + (hint_height > 0 ? 2 * s() + hint_height : 0);
    float frame = ImGui::GetFrameHeight();
    float height = stacked ? 26 * s() + frame + block : std::max(20 * s() + block, 44 * s());
    float label_top = stacked ? y + 10 * s() : y + (height - block) / 2;
    if (joined)
        window->DrawList->AddLine(ImVec2(x, y), ImVec2(r, y), menu_colour_u32(menu_palette().separator),
                                  std::max(std::round(s()), 1.0f));
    ImGui::SetCursorScreenPos(ImVec2(x, label_top));
    ImGui::PushTextWrapPos(x + wrap - window->Pos.x + window->Scroll.x);
    if (coloured) ImGui::PushStyleColor(ImGuiCol_Text, g_kit.label_colour);
    ImGui::TextUnformatted(text.c_str());
    if (coloured) ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    constexpr ImGuiHoveredFlags kLabelHover = ImGuiHoveredFlags_AllowWhenDisabled | ImGuiHoveredFlags_DelayShort;
    bool hovered = ImGui::IsItemHovered(kLabelHover);
    // The label, its note and its hint: held to the control below, without an allocation per row.
    ImRect texts[3] = {ImRect(x, label_top, x + label_size.x, label_top + label_size.y)};
    int text_count = 1;
    float end_x = x + last_width, end_y = label_top + (static_cast<float>(lines) - 0.5f) * line;
    if (!note.empty()) {
        const ImVec2 at(note_below ? x : end_x + note_gap, note_below ? label_top + label_size.y : end_y - line / 2);
        ImGui::SetCursorScreenPos(at);
        ImGui::PushTextWrapPos(-1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, menu_palette().muted_text);
        ImGui::TextUnformatted(note_shown.c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        hovered = hovered || ImGui::IsItemHovered(kLabelHover);
        texts[text_count++] = ImRect(at.x, at.y, at.x + std::min(note_width, wrap), at.y + note_height);
        end_x = at.x + note_last_width;
        end_y = at.y + note_height - line / 2;
    }
    g_kit.row.marker = marker_kind == 1;
    g_kit.row.marker_x = end_x;
    g_kit.row.marker_y = end_y;
    if (hint_height > 0) {
        const float hint_top = label_top + text_height + 2 * s();
        ImGui::SetCursorScreenPos(ImVec2(x, hint_top));
        // The hint explains why a row is greyed out, so it keeps full opacity.
        const bool disabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
        if (disabled) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, GImGui->DisabledAlphaBackup);
        ImGui::PushFont(small);
        ImGui::PushStyleColor(ImGuiCol_Text, hint_colour);
        ImGui::PushTextWrapPos(x + w - window->Pos.x + window->Scroll.x);
        ImGui::TextUnformatted(hint);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::PopFont();
        if (disabled) ImGui::PopStyleVar();
        hovered = hovered || ImGui::IsItemHovered(kLabelHover);
        texts[text_count++] = GImGui->LastItemData.Rect;
    }
    g_kit.row = Row{true, window, x, r, y, y + height,
                    stacked ? label_top + block + 6 * s() : y + (height - frame) / 2, g_kit.row.marker_x,
                    g_kit.row.marker_y, marker_kind == 1};
    g_kit.last_row_bottom = y + height;
    const ImRect control(r - d, g_kit.row.control_y, r, g_kit.row.control_y + frame);
    for (int i = 0; i < text_count; ++i) check_clear_of_control(text.c_str(), texts[i], control);
    ImGui::SetCursorScreenPos(ImVec2(r - d, g_kit.row.control_y));
    ImGui::SetNextItemWidth(d);
    return hovered;
}

namespace {

// The open row's lit area: its whole width, into the card's padding.
ImRect row_light(const Row& row) {
    return ImRect(row.left - 8 * s(), row.top + 2 * s(), row.right + 8 * s(), row.bottom - 2 * s());
}

}  // namespace

bool menu_row_hovered() {
    const Row& row = g_kit.row;
    if (!row.open || row.window != ImGui::GetCurrentWindow()) return false;
    const ImRect light = row_light(row);
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
           ImGui::IsMouseHoveringRect(light.Min, light.Max, false);
}

void menu_row_highlight() {
    const Row& row = g_kit.row;
    if (!row.open) return;
    ImGuiContext& g = *GImGui;
    const ImRect light = row_light(row);
    const ImVec2 a = light.Min, b = light.Max;
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The fill and the outline reach into the card's padding: clip them to the card
    // itself, not to its content.
    const ImRect card = ImGui::GetCurrentWindow()->OuterRectClipped;
    list->PushClipRect(card.Min, card.Max, false);
    if (g.NavDisableHighlight && menu_row_hovered()) list->AddRectFilled(a, b, IM_COL32(255, 255, 255, 9), 8 * s());
    if (ImGui::IsItemFocused()) {
        g_kit.focused_row = light;
        g_kit.focused_row_item = g.LastItemData.ID;
    }
    if (ImGui::IsItemFocused() && !g.NavDisableHighlight)
        list->AddRect(a, b, menu_colour_u32(menu_colour_accent()), 8 * s(), 0, std::max(2 * s(), 2.0f));
    list->PopClipRect();
    // The card grows to hold the row, also when the control ended above its bottom.
    // The spacer must not become the last item: the row's help and its right-click
    // menu attach to the control after this.
    ImVec2 after = ImGui::GetCursorScreenPos();
    if (after.y < row.bottom) {
        const ImGuiLastItemData control = g.LastItemData;
        ImGui::SetCursorScreenPos(ImVec2(row.left, row.bottom));
        ImGui::Dummy(ImVec2(0, 0));
        g.LastItemData = control;
    }
}

void menu_text_field_note(const char* id) {
    const ImGuiID field = ImGui::GetID(id);
    if (GImGui->NavId == field) g_kit.text_field_nav = field;
}

bool menu_text_field_has_nav(ImGuiID item) { return item != 0 && item == g_kit.text_field_nav && item == GImGui->NavId; }

bool menu_focused_row(ImGuiID item, ImVec2* min, ImVec2* max) {
    if (item == 0 || g_kit.focused_row_item != item) return false;
    *min = g_kit.focused_row.Min;
    *max = g_kit.focused_row.Max;
    return true;
}

void menu_row_raise_bottom(float y) {
    Row& row = g_kit.row;
    if (!row.open || y <= row.bottom) return;
    row.bottom = y;
    g_kit.last_row_bottom = y;
}

void menu_row_align_control(float width) {
    const Row& row = g_kit.row;
    if (!row.open || row.window != ImGui::GetCurrentWindow()) return;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (std::fabs(at.y - row.control_y) <= 0.5f) ImGui::SetCursorScreenPos(ImVec2(row.right - width, row.control_y));
}

bool menu_row_contains(ImVec2 min, ImVec2 max) {
    const Row& row = g_kit.row;
    if (!row.open || row.window != ImGui::GetCurrentWindow()) return false;
    return min.y >= row.top - 1 && max.y <= row.bottom + 1;
}

bool menu_row_marker(const char* id, bool focused) {
    const Row& row = g_kit.row;
    if (!row.open || !row.marker) return false;
    ImGuiContext& g = *GImGui;
    ImVec2 back = ImGui::GetCursorScreenPos();
    float size = 22 * s();
    ImVec2 pos(row.marker_x + 3 * s(), row.marker_y - size / 2);
    bool in_row = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(ImVec2(row.left, row.top),
                                                                         ImVec2(row.right, row.bottom), false);
    bool pressed = false;
    if (in_row || (focused && g.NavDisableHighlight)) {
        ImGui::SetCursorScreenPos(pos);
        ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
        pressed = ImGui::InvisibleButton(id, ImVec2(size, size));
        ImGui::PopItemFlag();
        bool hovered = ImGui::IsItemHovered();
        ImDrawList* list = ImGui::GetWindowDrawList();
        if (hovered)
            list->AddRectFilled(pos, ImVec2(pos.x + size, pos.y + size),
                                menu_colour_u32(ImGui::IsItemActive() ? menu_palette().frame_active
                                                                     : menu_palette().frame_hovered),
                                6 * s());
        menu_draw_icon(list, kIconReset, ImVec2(pos.x + size / 2, pos.y + size / 2),
                       menu_colour_u32(hovered ? menu_colour_text() : menu_palette().muted_text), true);
    } else {
        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(row.marker_x + 11 * s(), row.marker_y), 3 * s(),
                                                    menu_colour_u32(menu_palette().muted_text));
    }
    ImGui::SetCursorScreenPos(back);
    return pressed;
}

bool menu_toggle(const char* id, bool* value) {
    const MenuPalette& p = menu_palette();
    float width = 42 * s(), height = ImGui::GetFrameHeight();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    const bool in_row = menu_row_contains(pos, ImVec2(pos.x + width, pos.y + height));
    if (in_row) {
        pos.x = g_kit.row.right - width;
        ImGui::SetCursorScreenPos(pos);
    }
    bool pressed = ImGui::InvisibleButton(id, ImVec2(width, height));
    // In a row the row's outline marks the focus.
    if (!in_row) ImGui::RenderNavHighlight(ImRect(pos, ImVec2(pos.x + width, pos.y + height)), ImGui::GetItemID());
    if (pressed) {
        *value = !*value;
        ImGui::MarkItemEdited(ImGui::GetItemID());
        menu_widget_sound(kMenuSoundToggle);
    }
    bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    ImDrawList* list = ImGui::GetWindowDrawList();
    float track_h = 24 * s(), top = pos.y + (height - track_h) / 2;
    ImVec4 track = *value ? (hovered ? p.accent_hovered : menu_colour_accent())
                          : (hovered || held ? p.frame_active : p.frame_hovered);
    list->AddRectFilled(ImVec2(pos.x, top), ImVec2(pos.x + width, top + track_h), menu_colour_u32(track),
                        track_h / 2);
    float knob_x = *value ? pos.x + width - 12 * s() : pos.x + 12 * s();
    list->AddCircleFilled(ImVec2(knob_x, top + track_h / 2), (held ? 9.5f : 9.0f) * s(),
                          *value ? IM_COL32_WHITE : menu_colour_u32(menu_colour_text()));
    return pressed;
}

namespace {

// A slider's bar is never shorter than this many menu units: on a shorter one a
// pixel is too coarse a step to set a value with the mouse.
constexpr float kSliderBarMinUnits = 100;
constexpr float kSliderPreferredUnits = 180;
// Beside its bar a slider takes its value text, the gap before it and the bar's
// rounded ends.
constexpr float kSliderTextGapUnits = 20, kSliderBarEndUnits = 4.5f;

float slider_width_for_bar(float bar, float value_text) {
    return bar + value_text + (kSliderTextGapUnits + 2 * kSliderBarEndUnits) * s();
}

// The sliders of one card line up: each takes the narrowest width and leaves room
// for the widest value text of the card's sliders, as the last frame drew them
// (the card's own storage keeps them), so their bars start and end together.
struct CardSliders {
    float width, text;
};

struct CardSliderKeys {
    ImGuiID frame = ImHashStr("##kit_sliders_frame"), width = ImHashStr("##kit_sliders_width"),
            text = ImHashStr("##kit_sliders_text"), next_width = ImHashStr("##kit_sliders_next_width"),
            next_text = ImHashStr("##kit_sliders_next_text");
};

// The card's measure as the last frame gathered it (0 for none).
CardSliders card_sliders_last(ImGuiWindow* card) {
    static const CardSliderKeys key;
    ImGuiStorage& st = card->StateStorage;
    const int frame = GImGui->FrameCount;
    if (st.GetInt(key.frame, -1) != frame) {
        // A new frame: what the last one gathered becomes the card's measure.
        st.SetFloat(key.width, st.GetFloat(key.next_width, 0));
        st.SetFloat(key.text, st.GetFloat(key.next_text, 0));
        st.SetFloat(key.next_width, 0);
        st.SetFloat(key.next_text, 0);
        st.SetInt(key.frame, frame);
    }
    return {st.GetFloat(key.width, 0), st.GetFloat(key.text, 0)};
}

CardSliders card_sliders(ImGuiWindow* card, float width, float text) {
    static const CardSliderKeys key;
    const CardSliders last = card_sliders_last(card);
    ImGuiStorage& st = card->StateStorage;
    const float gathered_width = st.GetFloat(key.next_width, 0);
    st.SetFloat(key.next_width, gathered_width > 0 ? std::min(gathered_width, width) : width);
    st.SetFloat(key.next_text, std::max(st.GetFloat(key.next_text, 0), text));
    CardSliders lined_up{last.width > 0 ? std::min(last.width, width) : width, std::max(last.text, text)};
    // A row that a page made narrower than a usable bar does not shorten the others'.
    const float usable = slider_width_for_bar(kSliderBarMinUnits * s(), lined_up.text);
    lined_up.width = std::max(lined_up.width, std::min(width, usable));
    return lined_up;
}

template <typename T>
float slider_value_text_width(ImGuiDataType type, T min, T max, const char* format) {
    char min_text[kSliderTextBytes], max_text[kSliderTextBytes];
    ImGui::DataTypeFormatString(min_text, sizeof min_text, type, &min, format);
    ImGui::DataTypeFormatString(max_text, sizeof max_text, type, &max, format);
    return std::max(ImGui::CalcTextSize(min_text).x, ImGui::CalcTextSize(max_text).x);
}

// The row's control widths for a slider: the preferred width (180 units unless the
// page names one), and never less than a usable bar beside the widest value text, its
// own or (lined up with them) the card's others'.
void fit_slider(float value_text, float preferred) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (g_kit.card_open && window == g_kit.card_window) value_text = std::max(value_text, card_sliders_last(window).text);
    const float least = slider_width_for_bar(kSliderBarMinUnits * s(), value_text);
    menu_label_set_widths(std::max(preferred > 0 ? preferred : kSliderPreferredUnits * s(), least), least);
}

// The slider's own look: a thin track with a round knob, the value right-aligned
// after it. The mouse drags the knob along the track itself; keyboard and gamepad
// activation go through the UI's slider behaviour.
template <typename T>
bool slider(const char* id, ImGuiDataType type, T* value, T min, T max, const char* format, T step) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    ImGuiContext& g = *GImGui;
    const MenuPalette& p = menu_palette();
    const ImGuiID item = window->GetID(id);
    ImVec2 pos = window->DC.CursorPos;
    float width = ImGui::CalcItemWidth();

    float widest = slider_value_text_width(type, min, max, format);
    const ImVec2 planned_max(pos.x + width, pos.y + ImGui::GetFrameHeight());
    if (g_kit.card_open && window == g_kit.card_window && menu_row_contains(pos, planned_max)) {
        // Right-aligned in its row: a narrower slider keeps its right end.
        const CardSliders card = card_sliders(window, width, widest);
        pos.x += width - card.width;
        width = card.width;
        widest = card.text;
    }
    const ImRect bb(pos, ImVec2(pos.x + width, pos.y + ImGui::GetFrameHeight()));
    window->DC.CursorPos = pos;
    ImGui::ItemSize(bb, g.Style.FramePadding.y);
    if (!ImGui::ItemAdd(bb, item)) return false;

    const float track_end = std::max(bb.Min.x + 28 * s(), bb.Max.x - widest - kSliderTextGapUnits * s());
    const float bar_left = bb.Min.x + kSliderBarEndUnits * s(),
                bar_right = std::max(track_end - kSliderBarEndUnits * s(), bar_left);

    // Only the track takes the mouse: the value text beside it is no place to drag
    // from, and a click there would set whatever end of the bar lies nearest.
    const float knob_radius = 10 * s();
    const ImRect track(bb.Min, ImVec2(std::min(bar_right + knob_radius, bb.Max.x), bb.Max.y));
    const bool hovered = ImGui::ItemHoverable(track, item, g.LastItemData.InFlags);
    const bool clicked = hovered && ImGui::IsMouseClicked(0, item);
    if (clicked || g.NavActivateId == item) {
        if (clicked) ImGui::SetKeyOwner(ImGuiKey_MouseLeft, item);
        ImGui::SetActiveID(item, window);
        ImGui::SetFocusID(item, window);
        ImGui::FocusWindow(window);
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
    }
    const double range = static_cast<double>(max) - static_cast<double>(min);
    const auto knob_at = [&](T v) {
        const double ratio = range > 0 ? (static_cast<double>(v) - static_cast<double>(min)) / range : 0.0;
        return bar_left + static_cast<float>(std::clamp(ratio, 0.0, 1.0)) * (bar_right - bar_left);
    };
    bool changed = false;
    if (g.ActiveId == item && g.ActiveIdSource == ImGuiInputSource_Mouse) {
        // The value is the bar's point under the pointer, so the knob is drawn where
        // the pointer is; a press on the knob keeps its offset and changes nothing.
        if (!g.IO.MouseDown[0]) {
            ImGui::ClearActiveID();
        } else {
            const float mouse_x = g.IO.MousePos.x;
            if (g.ActiveIdIsJustActivated) {
                const float grab = mouse_x - knob_at(*value);
                g.SliderGrabClickOffset = std::fabs(grab) <= knob_radius ? grab : 0.0f;
            }
            const float span = bar_right - bar_left;
            const double t = span > 0 ? std::clamp((mouse_x - g.SliderGrabClickOffset - bar_left) / span, 0.0f, 1.0f) : 0.0;
            T next;
            if constexpr (std::is_floating_point_v<T>) {
                next = ImGui::RoundScalarWithFormatT<T>(format, type, static_cast<T>(min + t * range));
            } else {
                next = static_cast<T>(static_cast<double>(min) + std::round(t * range));
            }
            next = std::clamp(next, min, max);
            if (!(g.LastItemData.InFlags & ImGuiItemFlags_ReadOnly) && next != *value) {
                *value = next;
                changed = true;
            }
        }
    } else if (g.ActiveId == item) {
        // Keyboard and gamepad activation keep the library's own stepping.
        ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 0.0f);
        ImRect grab;
        changed = ImGui::SliderBehavior(ImRect(ImVec2(bar_left - 2, bb.Min.y), ImVec2(bar_right + 2, bb.Max.y)), item,
                                        type, value, &min, &max, format, ImGuiSliderFlags_AlwaysClamp, &grab);
        ImGui::PopStyleVar();
    }
    if (changed) ImGui::MarkItemEdited(item);

    if (focused_by_navigation(item)) {
        own_left_right(item);
        g_kit.flags.widget_owns_left_right = true;
        g_kit.flags.item_can_change = true;
        if (int32_t presses = left_right_presses()) {
            T next = std::clamp(static_cast<T>(*value + presses * step), min, max);
            if (next != *value) {
                *value = next;
                changed = true;
                ImGui::MarkItemEdited(item);
                menu_widget_sound(kMenuSoundChange);
            } else {
                menu_widget_handled();
            }
        }
    }
    if (!menu_row_contains(bb.Min, bb.Max)) ImGui::RenderNavHighlight(bb, item);

    const bool active = g.ActiveId == item;
    const float knob_x = knob_at(*value);
    const float mid_y = (bb.Min.y + bb.Max.y) / 2, bar_half = 2 * s();
    ImDrawList* list = window->DrawList;
    list->AddRectFilled(ImVec2(bar_left, mid_y - bar_half), ImVec2(bar_right, mid_y + bar_half),
                        menu_colour_u32(p.frame_active), 2 * s());
    if (knob_x > bar_left)
        list->AddRectFilled(ImVec2(bar_left, mid_y - bar_half), ImVec2(knob_x, mid_y + bar_half),
                            menu_colour_u32(menu_colour_accent()), 2 * s());
    if (active) list->AddCircleFilled(ImVec2(knob_x, mid_y), 13 * s(), menu_colour_faded(menu_colour_accent(), 0.3f));
    list->AddCircleFilled(ImVec2(knob_x, mid_y), (hovered || active ? 10.0f : 9.0f) * s(),
                          menu_colour_u32(ImVec4(1, 1, 1, 1)));

    char text[kSliderTextBytes];
    const char* text_end = text + ImGui::DataTypeFormatString(text, sizeof text, type, value, format);
    ImGui::PushStyleColor(ImGuiCol_Text, menu_colour_text());
    ImGui::RenderTextClipped(bb.Min, bb.Max, text, text_end, nullptr, ImVec2(1.0f, 0.5f));
    ImGui::PopStyleColor();
    return changed;
}

}  // namespace

bool menu_slider_int(const char* id, int32_t* value, int32_t min, int32_t max, const char* format, int32_t step) {
    if (step <= 0) step = max - min <= 200 ? 1 : (max - min) / 100;
    return slider<int32_t>(id, ImGuiDataType_S32, value, min, max, format ? format : "%d", step);
}

bool menu_slider_float(const char* id, float* value, float min, float max, const char* format, float step) {
    if (step <= 0) step = (max - min) / 50;
    return slider<float>(id, ImGuiDataType_Float, value, min, max, format ? format : "%.2f", step);
}

void menu_label_fit_slider_int(int32_t min, int32_t max, const char* format, float preferred) {
    fit_slider(slider_value_text_width<int32_t>(ImGuiDataType_S32, min, max, format ? format : "%d"), preferred);
}

void menu_label_fit_slider_float(float min, float max, const char* format) {
    fit_slider(slider_value_text_width<float>(ImGuiDataType_Float, min, max, format ? format : "%.2f"), 0);
}

bool menu_combo_begin(const char* id, const char* preview) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + ImGui::CalcItemWidth(), min.y + ImGui::GetFrameHeight());
    ImDrawList* list = ImGui::GetWindowDrawList();
    // In a row the row's outline marks the focus, so the UI's own cursor is made
    // clear for this frame; the open list gets it back for its lines.
    const bool in_row = menu_row_contains(min, max);
    const ImVec4 cursor_colour = ImGui::GetStyleColorVec4(ImGuiCol_NavHighlight);
    if (in_row) ImGui::PushStyleColor(ImGuiCol_NavHighlight, ImVec4(0, 0, 0, 0));
    bool open = ImGui::BeginCombo(id, nullptr, ImGuiComboFlags_HeightLarge | ImGuiComboFlags_NoArrowButton);
    g_kit.combo_cursor_cleared = open && in_row;
    if (g_kit.combo_cursor_cleared) ImGui::PushStyleColor(ImGuiCol_NavHighlight, cursor_colour);
    else if (in_row) ImGui::PopStyleColor();
    // The preview is cut with an ellipsis before the chevron, drawn on the combo's own
    // window even when its list is open.
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float icon = menu_icon_size(true);
    const float chevron_left = max.x - padding.x - icon;
    if (preview != nullptr) {
        ImGui::RenderTextEllipsis(list, ImVec2(min.x + padding.x, min.y + padding.y), ImVec2(chevron_left - 6, max.y),
                                  chevron_left - 6, chevron_left - 6, preview, nullptr, nullptr);
        const float cut = ImGui::CalcTextSize(preview, nullptr, true).x - (chevron_left - 6 - min.x - padding.x);
        if (cut > kClipSlackPx && !menu_indexing())
            report_clipped(std::string(ImGui::GetCurrentWindow()->Name) + "|" + id,
                           "the list %s cuts its value \"%s\" by %.0f px", id, preview, cut);
    }
    menu_draw_icon(list, kIconChevronDown, ImVec2(chevron_left + icon / 2, (min.y + max.y) / 2),
                   menu_colour_u32(open ? menu_colour_text() : menu_palette().muted_text), true);
    if (!open && focused_by_navigation(ImGui::GetItemID())) {
        own_left_right(ImGui::GetItemID());
        g_kit.flags.widget_owns_left_right = true;
        g_kit.flags.item_can_change = true;
        int32_t presses = left_right_presses();
        g_kit.step = presses > 0 ? 1 : presses < 0 ? -1 : 0;
    }
    return open;
}

bool menu_combo_item(const char* text, bool selected) {
    if (selected) ImGui::PushStyleColor(ImGuiCol_Text, menu_palette().accent_hovered);
    bool chosen = ImGui::Selectable(text, selected, 0, ImVec2(0, ImGui::GetFrameHeight()));
    item_place_note(text);
    if (selected) {
        ImGui::PopStyleColor();
        ImGui::SetItemDefaultFocus();
    }
    return chosen;
}

void menu_combo_end() {
    // The list's window began with the clear colour pushed, so it must end with it.
    if (g_kit.combo_cursor_cleared) ImGui::PopStyleColor();
    ImGui::EndCombo();
    if (g_kit.combo_cursor_cleared) ImGui::PopStyleColor();
    g_kit.combo_cursor_cleared = false;
}

bool menu_combo(const char* id, int32_t* index, const char* const* items, int32_t count) {
    const bool in_range = *index >= 0 && *index < count;
    int32_t chosen = *index;
    if (menu_combo_begin(id, in_range ? items[*index] : "")) {
        for (int32_t i = 0; i < count; ++i) {
            ImGui::PushID(i);
            if (menu_combo_item(items[i], i == *index)) chosen = i;
            ImGui::PopID();
        }
        menu_combo_end();
    }
    // The step is taken whatever the index: left pending, the next list on the page would take it.
    // From an empty preview it lands in the list, as a click would.
    chosen = menu_combo_step(chosen, count);
    const bool changed = chosen != *index;
    *index = chosen;
    return changed;
}

float menu_combo_width(float text_width) {
    return text_width + 2 * ImGui::GetStyle().FramePadding.x + menu_icon_size(true) + 10 * s();
}

int32_t menu_combo_step(int32_t index, int32_t count) {
    int32_t step = g_kit.step;
    g_kit.step = 0;
    if (step == 0) return index;
    // An empty list changes nothing, but the press is still its own: no move sound with it.
    int32_t next = count > 0 ? std::clamp(index + step, 0, count - 1) : index;
    if (next != index) menu_widget_sound(kMenuSoundChange);
    else menu_widget_handled();
    return next;
}

bool menu_label_plain(const char* label) { return menu_label(label, nullptr, menu_palette().muted_text); }

namespace {

// A row control's id: the label's own "##" part, else the label hidden.
std::string row_id(const char* label) {
    const char* mark = std::strstr(label, "##");
    return mark != nullptr ? std::string(mark) : std::string("##") + label;
}

// The help of a row shows while the mouse is anywhere on it.
void row_end(const char* help, bool hovered) {
    menu_search_focus_pending();
    if (help != nullptr) menu_item_help_row(help, hovered);
    menu_row_highlight();
}

}  // namespace

bool menu_toggle_row(const char* label, bool* value, const char* help, const char* hint) {
    if (*label != '\0') menu_label_set_widths(42 * s(), 42 * s());
    const bool hovered = menu_label(label, hint, menu_palette().muted_text);
    const bool pressed = menu_toggle(row_id(label).c_str(), value);
    item_place_note(label);  // a click by the row's name lands on its switch
    row_end(help, hovered);
    return pressed;
}

bool menu_slider_int_row(const char* label, int32_t* value, int32_t min, int32_t max, const char* format,
                         const char* help, const char* hint) {
    // A page may ask for its own widths first.
    if (g_kit.preferred <= 0) menu_label_fit_slider_int(min, max, format);
    const bool hovered = menu_label(label, hint, menu_palette().muted_text);
    const int32_t step = max - min <= kFineSliderRange ? 1 : (max - min) / kSliderSteps;
    const bool changed = menu_slider_int(row_id(label).c_str(), value, min, max, format, step);
    row_end(help, hovered);
    return changed;
}

void menu_label_fit_list(const char* const* items, int32_t count) {
    float longest = 0;
    for (int32_t i = 0; i < count; ++i) longest = std::max(longest, ImGui::CalcTextSize(items[i]).x);
    const float width = menu_combo_width(longest);
    menu_label_set_widths(width, width);
}

bool menu_combo_row(const char* label, int32_t* index, const char* const* items, int32_t count, const char* help) {
    menu_label_fit_list(items, count);
    const bool hovered = menu_label_plain(label);
    const bool changed = menu_combo(row_id(label).c_str(), index, items, count);
    item_place_note(label);  // a click by the row's name opens its list
    row_end(help, hovered);
    return changed;
}

bool menu_button(const char* text) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float avail = ImGui::GetContentRegionAvail().x;
    // A window that sizes itself to its items gives no room on its first frame (or
    // less than a frame's height): the button takes its text's width there, never none.
    if (ImGui::CalcTextSize(text, nullptr, true).x + 2 * style.FramePadding.x <= avail ||
        avail < ImGui::GetFrameHeight()) {
        const bool pressed = ImGui::Button(text);
        item_place_note(text);
        return pressed;
    }
    const char* end = ImGui::FindRenderedTextEnd(text);
    float wrap = std::max(avail - 2 * style.FramePadding.x, 1.0f);
    ImVec2 size = ImGui::CalcTextSize(text, end, false, wrap);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImVec2 box(avail, size.y + 2 * style.FramePadding.y);
    bool pressed = ImGui::InvisibleButton(text, box);
    item_place_note(text);
    ImGuiCol colour = ImGui::IsItemActive() ? ImGuiCol_ButtonActive
                      : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                               : ImGuiCol_Button;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(pos, ImVec2(pos.x + box.x, pos.y + box.y), ImGui::GetColorU32(colour), style.FrameRounding);
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                  ImVec2(pos.x + style.FramePadding.x, pos.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_Text),
                  text, end, wrap);
    return pressed;
}

float menu_chip_width(const char* label) {
    return std::max(ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x,
                    ImGui::GetFrameHeight());
}

bool menu_chip(const char* label, bool* value) {
    const MenuPalette& p = menu_palette();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size(menu_chip_width(label), ImGui::GetFrameHeight());
    const bool pressed = ImGui::InvisibleButton(label, size);
    if (pressed) {
        *value = !*value;
        ImGui::MarkItemEdited(ImGui::GetItemID());
        menu_widget_sound(kMenuSoundToggle);
    }
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    const ImVec4 fill = *value ? (hovered ? p.accent_hovered : menu_colour_accent())
                               : (held ? p.frame_active : hovered ? p.frame_hovered : p.frame);
    const ImRect box(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::GetWindowDrawList()->AddRectFilled(box.Min, box.Max, menu_colour_u32(fill),
                                              ImGui::GetStyle().FrameRounding);
    ImGui::RenderNavHighlight(box, ImGui::GetItemID());
    // Dark ink on the bright accent, the usual text colour on a plain frame.
    const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
    ImGui::PushStyleColor(ImGuiCol_Text, *value ? ImVec4(0.04f, 0.07f, 0.13f, 1.0f) : menu_colour_text());
    ImGui::RenderText(ImVec2(pos.x + (size.x - text.x) / 2, pos.y + (size.y - text.y) / 2), label);
    ImGui::PopStyleColor();
    return pressed;
}

bool menu_icon_button(const char* id, int32_t icon) {
    const float f = ImGui::GetFrameHeight();
    const bool pressed = ImGui::Button(id, ImVec2(f, f));
    const ImVec2 min = ImGui::GetItemRectMin();
    menu_draw_icon(ImGui::GetWindowDrawList(), icon, ImVec2(min.x + f / 2, min.y + f / 2),
                   ImGui::GetColorU32(ImGuiCol_Text), true);
    return pressed;
}

bool menu_table_begin(const char* id, int32_t columns, ImGuiTableFlags flags) {
    // With the card's wrapping on, a cell's text wraps at its column's edge, so an
    // auto-sized column would never grow to fit it.
    ImGui::PushTextWrapPos(-1.0f);
    if (ImGui::BeginTable(id, columns, flags)) {
        g_kit.tables.push_back(TableWatch{ImGui::GetCurrentTable(), id});
        return true;
    }
    ImGui::PopTextWrapPos();
    return false;
}

void menu_table_next_row() {
    ImGui::TableNextRow();
    if (!in_menu_table()) return;
    TableWatch& watch = g_kit.tables.back();
    const ImGuiTable& table = *watch.table;
    // A row begins where the one before it ended.
    if (watch.row >= 0 && watch.row == table.CurrentRow - 1)
        watch.tallest_row = std::max(watch.tallest_row, table.RowPosY1 - watch.row_top);
    watch.row = table.CurrentRow;
    watch.row_top = table.RowPosY1;
}

void menu_table_text_fitted(const char* text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 size = ImGui::CalcTextSize(text);
    const float right = ImGui::GetContentRegionMaxAbs().x;
    const ImRect bb(pos, ImVec2(pos.x + std::clamp(right - pos.x, 0.0f, size.x), pos.y + size.y));
    ImGui::ItemSize(bb.GetSize());
    if (!ImGui::ItemAdd(bb, 0)) return;
    ImGui::RenderTextEllipsis(window->DrawList, bb.Min, bb.Max, bb.Max.x, bb.Max.x, text, nullptr, &size);
}

void menu_table_end() {
    TableWatch watch;
    if (in_menu_table()) {
        watch = g_kit.tables.back();
        g_kit.tables.pop_back();
    }
    ImGui::EndTable();
    ImGui::PopTextWrapPos();
    if (watch.table == nullptr) return;
    if (watch.row >= 0 && watch.row == watch.table->CurrentRow)
        watch.tallest_row = std::max(watch.tallest_row, watch.table->RowPosY2 - watch.row_top);
    check_table(watch);
}

namespace {

void same_line_if_width_fits(float width) {
    const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width;
    const float edge = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (right <= edge + 0.5f) ImGui::SameLine();
}

}  // namespace

void menu_same_line_if_fits(const char* text) {
    same_line_if_width_fits(ImGui::CalcTextSize(text, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x);
}

void menu_same_line_if_radio_fits(const char* label) {
    // The library's radio button: a frame-high circle, then its label.
    same_line_if_width_fits(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                            ImGui::CalcTextSize(label, nullptr, true).x);
}

bool menu_radio(const char* label, int* value, int choice) {
    const float before_text = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x - before_text;
    if (ImGui::CalcTextSize(label, nullptr, true).x <= room + 0.5f) return ImGui::RadioButton(label, value, choice);
    // The library draws a label's lines one under the other beside the circle; the id
    // stays the label's own.
    ImGuiContext& g = *GImGui;
    const std::string_view text(label, static_cast<size_t>(ImGui::FindRenderedTextEnd(label) - label));
    std::string shown;
    for (const TextLine& line : menu_wrap_lines(g.Font, g.FontSize, text, std::max(room, 1.0f))) {
        if (!shown.empty()) shown += '\n';
        shown.append(text.substr(line.begin, line.end - line.begin));
    }
    shown += "###";
    shown += label;
    return ImGui::RadioButton(shown.c_str(), value, choice);
}

void menu_text_muted_path(const char* before, const char* path, const char* after) {
    menu_text_muted_path(PathText().add(before).add_path(path).add(after));
}

namespace {

void path_text_line(const ImVec4& colour, const PathText& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    menu_text_wrapped(text.text.c_str(), text.paths);
    ImGui::PopStyleColor();
}

}  // namespace

void menu_text_muted_path(const PathText& text) { path_text_line(menu_palette().muted_text, text); }

void menu_text_plain_path(const PathText& text) { path_text_line(menu_colour_text(), text); }

void menu_text_warning_path(const PathText& text) { path_text_line(menu_colour_warning(), text); }

void menu_text_muted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_line(menu_palette().muted_text, format, args);
    va_end(args);
}

void menu_text_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_line(menu_colour_warning(), format, args);
    va_end(args);
}

void menu_text_bullet(const char* format, ...) {
    ImGui::Bullet();
    ImGui::SameLine(0, 10 * s());
    va_list args;
    va_start(args, format);
    text_line(ImGui::GetStyle().Colors[ImGuiCol_Text], format, args);
    va_end(args);
}

void menu_text_plain(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_line(menu_colour_text(), format, args);
    va_end(args);
}

void menu_progress_bar(float fraction, const char* overlay) {
    // Sized from the work area, which the overflow check measures: a width of -1
    // follows the window's content region, which can reach past a card's edge.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float width = std::max(4.0f, window->WorkRect.Max.x - window->DC.CursorPos.x);
    ImGui::ProgressBar(fraction, ImVec2(width, 0), overlay);
}

void menu_key_display_name(const char* key, char* out, size_t size) {
    static const char* const kNames[][2] = {
        {"`", "Backquote"}, {"-", "Minus"},      {"=", "Equals"},  {"[", "Left bracket"}, {"]", "Right bracket"},
        {"\\", "Backslash"}, {";", "Semicolon"}, {"'", "Apostrophe"}, {",", "Comma"},     {".", "Period"},
        {"/", "Slash"},     {"none", "None"},    {"(none)", "None"},
    };
    const char* name = key ? key : "";
    for (const auto& row : kNames)
        if (std::strcmp(row[0], name) == 0) name = row[1];
    std::snprintf(out, size, "%s", name);
}

void menu_item_help(const char* text) {
    if (!text || !*text) return;
    ImGuiContext& g = *GImGui;
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && g.NavDisableHighlight) g_kit.hovered_help = text;
    else if (ImGui::IsItemFocused() && !g.NavDisableHighlight) g_kit.focused_help = text;
}

void menu_item_help_row(const char* text, bool row_hovered) {
    // Over the whole row that lights, not only over its label and its control.
    row_hovered = row_hovered || menu_row_hovered();
    if (row_hovered && text && *text && GImGui->NavDisableHighlight) g_kit.hovered_help = text;
    menu_item_help(text);
}

std::string menu_help_line_take() {
    const std::string& source = !g_kit.hovered_help.empty() ? g_kit.hovered_help : g_kit.focused_help;
    g_kit.help_line = source.empty() ? std::string() : menu_help_tidy(source.c_str());
    g_kit.hovered_help.clear();
    g_kit.focused_help.clear();
    return g_kit.help_line;
}

}  // namespace menu
