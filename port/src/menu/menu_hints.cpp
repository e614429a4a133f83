/*
 * Builds the list of key hints for the current input device and focus, then places them by index
 * into one or two rows. The caller measures the built hints and passes widths in the same order,
 * since hints and widths are matched by index. When the rows are too narrow, hints are dropped one
 * at a time and the layout is tried again.
 */
#include "port/src/menu/menu_hints.h"

#include <algorithm>

namespace menu {
namespace {

float row_width(const std::vector<float>& widths, const std::vector<int32_t>& row, float gap) {
    float total = 0;
    for (int32_t i : row) total += widths[static_cast<size_t>(i)];
    // The empty case comes first because size() - 1 would wrap around. Widths 40 and 60 with a gap
    // of 10 give 110.
    return row.empty() ? 0 : total + gap * static_cast<float>(row.size() - 1);
}

bool fits(const std::vector<float>& widths, const std::vector<int32_t>& row, float gap, float width) {
    return row_width(widths, row, gap) <= width;
}

}  // namespace

std::vector<MenuKeyHint> menu_build_hints(const MenuHintInput& in) {
    std::vector<MenuKeyHint> h;
    // With the sidebar focused there is no row to change or reset, and Back closes the menu.
    const bool change = in.can_change && !in.sidebar, reset = in.can_reset && !in.sidebar;
    const char* back = in.sidebar ? "Close" : "Back";
    if (in.gamepad) {
        h.push_back({{"A", ""}, false, "Select", 0, false});
        if (change) h.push_back({{"", ""}, true, "Change", 1, false});
        if (reset) h.push_back({{"Y", ""}, false, "Reset", 2, false});
        h.push_back({{"B", ""}, false, back, 0, true});
        if (!in.sidebar && in.gamepad_open) h.push_back({{"Hold Back", ""}, false, "Close", 0, false});
        h.push_back({{"LB", "RB"}, false, "Category", 3, false});
    } else {
        if (in.toggle_key != nullptr && in.toggle_key[0] != '\0')
            h.push_back({{in.toggle_key, ""}, false, "Close", 0, false});
        if (change) h.push_back({{"", ""}, true, "Change", 1, false});
        if (reset) h.push_back({{"Del", ""}, false, "Reset", 2, false});
        h.push_back({{"Esc", ""}, false, back, 0, true});
        h.push_back({{"Ctrl+F", ""}, false, "Search", 3, false});
    }
    return h;
}

bool menu_hints_fit_one_row(const std::vector<float>& widths, float gap, float beside_width) {
    std::vector<int32_t> all(widths.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    return fits(widths, all, gap, beside_width);
}

MenuHintRows menu_layout_hints(const std::vector<MenuKeyHint>& hints, const std::vector<float>& widths, float gap,
                               float beside_width, float page_width, bool two_rows) {
    std::vector<int32_t> kept(hints.size());
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = static_cast<int32_t>(i);
    for (;;) {
        MenuHintRows rows;
        if (!two_rows) {
            rows.lower = kept;
            if (fits(widths, rows.lower, gap, beside_width)) return rows;
        } else {
            // With no row_break hint left, the mark is the end and all hints go to the upper row.
            auto mark = std::find_if(kept.begin(), kept.end(),
                                     [&](int32_t i) { return hints[static_cast<size_t>(i)].row_break; });
            rows.upper.assign(kept.begin(), mark);
            rows.lower.assign(mark, kept.end());
            if (fits(widths, rows.upper, gap, page_width) && fits(widths, rows.lower, gap, beside_width)) return rows;
            // Else the upper row takes as many as fit it from the start.
            rows.upper.clear();
            size_t at = 0;
            while (at < kept.size()) {
                rows.upper.push_back(kept[at]);
                // With four hints of 100, a gap of 10 and a page of 300, two fit (210) and a third
                // does not (320), so the other two go below.
                if (!fits(widths, rows.upper, gap, page_width)) {
                    rows.upper.pop_back();
                    break;
                }
                ++at;
            }
            rows.lower.assign(kept.begin() + static_cast<std::ptrdiff_t>(at), kept.end());
            if (fits(widths, rows.lower, gap, beside_width)) return rows;
        }
        int32_t highest = 0;
        for (int32_t i : kept) highest = std::max(highest, hints[static_cast<size_t>(i)].group);
        // Group 0 is never dropped, so these rows may still be too wide. Otherwise each pass
        // removes one hint, which ends the loop.
        if (highest == 0) return rows;
        // Within a group the leftmost hint goes first. On a gamepad the order is Category, Reset,
        // Change.
        kept.erase(std::find_if(kept.begin(), kept.end(),
                                [&](int32_t i) { return hints[static_cast<size_t>(i)].group == highest; }));
    }
}

}  // namespace menu
