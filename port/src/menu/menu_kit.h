#pragma once
// The menu's widget kit over the menu library: pages of cards under headings, rows
// with the label on the left and the control right-aligned, toggles, sliders and
// drop-down lists that left and right step without opening them, coloured text,
// and the help texts that the window's help line shows. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "port/src/system/text_wrap.h"

namespace menu {

void menu_page_begin(int32_t tab, float card_width);
void menu_page_end();
void menu_section_heading(const char* text);

// Control widths (in pixels) for the next menu_label; -1 = the kit's default.
void menu_label_set_widths(float preferred, float minimum);
// The colour of the next menu_label's text; the text colour when not set.
void menu_label_set_colour(const ImVec4& colour);
void menu_label_set_marker(int32_t kind);
// Muted text after the next menu_label's text (an environment variable's name): on
// the label's last line when it fits there, else on a line of its own under it.
void menu_label_set_note(const char* text);
// Draws the label (text up to "##") with an optional hint under it and leaves the
// cursor where the right-aligned control starts; answers whether it is hovered.
bool menu_label(const char* label, const char* hint, const ImVec4& hint_colour);
// menu_label without a hint.
bool menu_label_plain(const char* label);
// Whether a rectangle (screen pixels) lies in the row open in this window, with a
// pixel's slack above and below; false when no row is open here.
bool menu_row_contains(ImVec2 min, ImVec2 max);
bool menu_row_marker(const char* id, bool focused);
// Whether the pointer is on the row open in this window, where it lights: over its
// whole width, the gaps between its label and its control too.
bool menu_row_hovered();
// The end of the current row's label (or of its note): its last line's right end and that line's middle.
void menu_row_label_end(float* x, float* y);
void menu_row_highlight();
// The row (its label and its control: where its ring is drawn) of the item with the
// navigation, as last drawn; false when the item is in no row.
bool menu_focused_row(ImGuiID item, ImVec2* min, ImVec2* max);
// Called right after a text field with its id: the kit notes the field that has the
// navigation, so that the pad's A on it starts typing as Enter does.
void menu_text_field_note(const char* id);
bool menu_text_field_has_nav(ImGuiID item);
// A control taller than the row planned pushes the row's bottom (and the card's
// last row) down to y.
void menu_row_raise_bottom(float y);
// Right-aligns a control of this width in the open row, when the cursor is still
// on the row's control line.
void menu_row_align_control(float width);

bool menu_toggle(const char* id, bool* value);
bool menu_slider_int(const char* id, int32_t* value, int32_t min, int32_t max, const char* format, int32_t step);
bool menu_slider_float(const char* id, float* value, float min, float max, const char* format, float step);
bool menu_combo_begin(const char* id, const char* preview);
bool menu_combo_item(const char* text, bool selected);
void menu_combo_end();
// Applies a pending left or right step of the focused drop-down list.
int32_t menu_combo_step(int32_t index, int32_t count);
// The width a closed list takes to show a preview this wide whole before its chevron.
float menu_combo_width(float text_width);
// Control widths for the next menu_label that hold the widest of these entries whole.
void menu_label_fit_list(const char* const* items, int32_t count);
// Control widths for the next menu_label that hold a slider of this range and value
// format: the preferred width (above 0) or 180 units where they fit, and never so few
// that its bar is too short to set a value with, beside its widest value text (or
// its card's other sliders').
void menu_label_fit_slider_int(int32_t min, int32_t max, const char* format, float preferred = 0);
void menu_label_fit_slider_float(float min, float max, const char* format);
// A drop-down list of the item texts, chosen or stepped; an index out of range
// shows an empty preview. Answers whether the index changed.
bool menu_combo(const char* id, int32_t* index, const char* const* items, int32_t count);

// The controls in a row of their own with a label (its "##" part, if any, is the
// control's id); help shows while the mouse is on the row, hint under the label.
bool menu_toggle_row(const char* label, bool* value, const char* help = nullptr, const char* hint = nullptr);
bool menu_slider_int_row(const char* label, int32_t* value, int32_t min, int32_t max, const char* format,
                         const char* help = nullptr, const char* hint = nullptr);
bool menu_combo_row(const char* label, int32_t* index, const char* const* items, int32_t count,
                    const char* help = nullptr);

// A rounded frame-high button that shows whether it is on (accent) or off, and
// flips the value when pressed; the label's "##" part only makes the id unique.
bool menu_chip(const char* label, bool* value);
// The width menu_chip takes for this label.
float menu_chip_width(const char* label);
// A square button of the frame height showing a MenuIcon.
bool menu_icon_button(const char* id, int32_t icon);
// A table whose cells do not wrap their text at the card's edge (the kit's text
// lines neither); menu_table_end only when it began. Once it has settled, a column
// narrower than its widest cell is reported as clipped, and so is a row far taller
// than a line when the rows begin with menu_table_next_row.
bool menu_table_begin(const char* id, int32_t columns, ImGuiTableFlags flags);
void menu_table_next_row();
// A cell's text cut with an ellipsis at the column's edge (its whole text belongs
// in a tooltip).
void menu_table_text_fitted(const char* text);
void menu_table_end();

// A button whose text wraps onto more lines when it is wider than the space left.
bool menu_button(const char* text);
// Stays on the line of the last item when a button with this text still fits there.
void menu_same_line_if_fits(const char* text);
// The same for a radio button with this label.
void menu_same_line_if_radio_fits(const char* label);
// The library's radio button for value == choice, its label wrapped where it is wider
// than the room left on the line.
bool menu_radio(const char* label, int* value, int choice);

// A text wrapped at the window's wrap position (its content's right edge when none is
// set) by the kit's rule, where the library's own wrap would break a path inside a
// name; in the current text colour. In the spans that are paths the blanks belong to
// the names.
void menu_text_wrapped(const char* text, const std::vector<TextSpan>& paths = {});
void menu_text_muted(const char* format, ...) IM_FMTARGS(1);
// A muted text line that holds a path: before, the path, then after; the path breaks
// only between its folders even where a name holds a blank ("Card A").
void menu_text_muted_path(const char* before, const char* path, const char* after = "");
// A text whose paths are marked, muted, in the text colour or as a warning, wrapped so.
void menu_text_muted_path(const PathText& text);
void menu_text_plain_path(const PathText& text);
void menu_text_warning_path(const PathText& text);
void menu_text_warning(const char* format, ...) IM_FMTARGS(1);
void menu_text_plain(const char* format, ...) IM_FMTARGS(1);
// A bullet, then the text wrapped beside it.
void menu_text_bullet(const char* format, ...) IM_FMTARGS(1);
// A progress bar to the card's right edge (overlay may be null).
void menu_progress_bar(float fraction, const char* overlay);
// A MenuIcon centred on a point, from the icons or the small icons font; nothing
// for an index past the last icon.
void menu_draw_icon(ImDrawList* list, int32_t icon, ImVec2 centre, ImU32 colour, bool small);
// The height in pixels of the icons (or small icons) font.
float menu_icon_size(bool small);
// Drawing on a draw list with a font role (MenuFontRole) at its current size;
// positions are snapped to whole pixels.
ImVec2 menu_text_size(int32_t role, const char* text, float wrap_width);
void menu_draw_text(ImDrawList* list, int32_t role, ImVec2 at, ImU32 colour, const char* text);
// The lines of a text wrapped at a width with a font at a size: at blanks, and in a
// path only after a "/" (the kit's text lines and text blocks all wrap so).
std::vector<TextLine> menu_wrap_lines(ImFont* font, float size, std::string_view text, float width,
                                      const std::vector<TextSpan>& paths = {});
// Word-wrapped lines, each placed by alignment (0 left, 0.5 centred, 1 right of x);
// list may be null to measure. Answers the block's height.
float menu_draw_text_lines(ImDrawList* list, int32_t role, float x, float y, float wrap_width, float alignment,
                           ImU32 colour, const char* text);
// A key cap with the key's name, then the action in muted text; list may be null
// to measure. Answers the hint's width.
float menu_draw_key_hint(ImDrawList* list, float x, float centre_y, const char* key, const char* action);
// A thin rounded bar filled to fraction (0..1), its colours faded by alpha.
void menu_draw_progress(ImDrawList* list, ImVec2 at, float width, float fraction, float alpha);
// Typographic clean-up: doubled blanks go, "..." becomes an ellipsis and a hyphen
// between two numbers an en dash ("3 - 2" gives "3–2").
std::string menu_typeset(const char* text);
// Display name of a stored key name ("," is Comma, "none" is None).
void menu_key_display_name(const char* key, char* out, size_t size);

// Help texts: attached to the last item (shown while it is focused), or to a row
// that the mouse hovers.
void menu_item_help(const char* text);
void menu_item_help_row(const char* text, bool row_hovered);
std::string menu_help_line_take();
// A count as a player writes it: "1 enemy", "2 enemies", "0 enemies".
std::string menu_count(uint64_t n, const char* one, const char* many);
// Drops "docs/..." references, turns "(s)" plurals into "s" and "EXPERIMENTAL" into
// a plain word, so help texts read as sentences.
std::string menu_help_tidy(const char* text);
// The same for a text that names paths: only the words between them are tidied (a
// path is shown as it is, its first letter too).
PathText menu_help_tidy_path(const PathText& text);

// Reports (once per window, heading and scale) a window whose items reach past its
// right edge, which would clip their text; answers whether it did. A row's text that
// runs into its control is reported as well.
bool menu_check_overflow(const char* where);
// Forgets the places reported clipped, so that each is reported again (a layout
// made anew, as a test makes one for each window size).
void menu_clipped_forget();

struct MenuFrameFlags {
    bool widget_owns_left_right;
    bool row_can_reset;
    bool item_can_change;
};
MenuFrameFlags& menu_frame_flags();

}  // namespace menu
