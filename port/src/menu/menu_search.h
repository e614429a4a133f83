#pragma once
// The settings search: its index is made by drawing every visible page off screen
// and recording each label with its group heading and tab; a query lists the
// matching settings, and choosing one switches to its tab and focuses its control.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"

namespace menu {

inline constexpr size_t kSearchBytes = 128;

struct MenuSearchEntry {
    int32_t tab;
    std::string group;
    std::string label;
};

// As the menu opens: no text, no jump, and the last rebuild forgotten. Clearing the
// text alone (menu_set_search with "") keeps the index's once-a-second pace.
void menu_search_clear();
void menu_set_search(const char* text);
const char* menu_search_text();
bool menu_search_active();
// Appends a character typed in the menu, which starts a search; false when full.
bool menu_search_append(char c);

void menu_search_index_rebuild(float content_width);
bool menu_search_index_due(uint64_t now_ns);
const std::vector<MenuSearchEntry>& menu_search_index();
bool menu_indexing();
void menu_index_begin_tab(int32_t tab);
void menu_index_end_tab();
void menu_index_set_group(const char* text);
void menu_search_index_add(const char* label);
// A row's end: the focus that a jump found goes to the row's control.
void menu_search_focus_pending();

// The entries matching the query: every blank-separated word (lowered) in
// label + group + tab title.
std::vector<const MenuSearchEntry*> menu_search_matches(const char* query);
void menu_search_results(float content_width);
void menu_search_box(ImVec2 position, float content_width, bool focus, bool cursor_to_end);
// The page countdown of a jump; called after each page drawn.
void menu_search_jump_tick();

}  // namespace menu
