#include "port/src/menu/menu_layout.h"

#include <algorithm>
#include <cmath>

#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_state.h"

namespace menu {
namespace {

constexpr float kPanelShare = 0.62f;
constexpr float kPanelUnits = 620;
constexpr float kSidebarUnits = 178, kCompactSidebarUnits = 64;
constexpr float kMarginUnits = 22;
// The page column's least width: what the pages' rows and tables are made for (a
// little less than the smallest window gives at the default size).
constexpr float kMinContentUnits = 350;
constexpr float kContentFloorUnits = 120;
constexpr float kSearchTopUnits = 78, kTitleGapUnits = 16;
// The help line keeps at least this many lines on the smallest layout.
constexpr int32_t kMinHelpLines = 2;
constexpr float kHelpGapUnits = 12;
constexpr float kTabUnits = 44, kMinTabUnits = 34, kTabGapUnits = 2, kSidebarPadUnits = 14;
// The scales searched for the largest that fits.
constexpr float kLeastScale = 0.1f, kMostScale = 16.0f;
constexpr int kFitSteps = 40;

// A role's line height in points at scale s, as the fonts are built at one pixel per point.
float role_line(int32_t role, float s) { return menu_font_px(menu_font_points(role), s, 1.0f); }

bool fits(float width, float height, float s) {
    if ((kCompactSidebarUnits + 2 * kMarginUnits + kMinContentUnits) * s > width) return false;
    const float small = role_line(kFontSmall, s);
    const float page = height - menu_page_top(s, role_line(kFontTitle, s)) - menu_footer_height(true, 0, small, s);
    if (menu_help_lines_room(page, small, s) < kMinHelpLines) return false;
    return static_cast<float>(kTabCount) * (kMinTabUnits + kTabGapUnits) * s + 2 * kSidebarPadUnits * s <= height;
}

}  // namespace

MenuLayout menu_layout(float display_width, float s) {
    MenuLayout l{};
    l.width = std::min(kPanelShare * display_width, kPanelUnits * s);
    l.compact = kPanelShare * display_width < kPanelUnits * s;
    l.sidebar = (l.compact ? kCompactSidebarUnits : kSidebarUnits) * s;
    l.margin = kMarginUnits * s;
    // Large text takes more of a small window rather than squeezing the page.
    const float least = l.sidebar + 2 * l.margin + kMinContentUnits * s;
    if (l.width < least) l.width = std::min(least, display_width);
    l.content = std::max(l.width - l.sidebar - 2 * l.margin, kContentFloorUnits * s);
    return l;
}

float menu_page_top(float s, float title_height) { return kSearchTopUnits * s + title_height + kTitleGapUnits * s; }

float menu_footer_height(bool two_hint_rows, int32_t help_lines, float small_line, float scale) {
    const float hints = two_hint_rows ? 2 * small_line + 10 * scale : small_line;
    const float help = help_lines >= 1 ? help_lines * small_line + kHelpGapUnits * scale : 0.0f;
    return hints + help + 24 * scale;
}

int32_t menu_help_lines_room(float page_height, float small_line, float s) {
    // A pixel for the page's height, which the library rounds down to whole pixels.
    const float spare = page_height - kPageMinRows * kPageRowUnits * s - kHelpGapUnits * s - 1;
    if (spare < small_line || small_line <= 0) return 0;
    return std::min(static_cast<int32_t>(spare / small_line), kHelpLines);
}

float menu_sidebar_tab_height(float display_height, int32_t tabs, float s) {
    if (tabs <= 0) return kTabUnits * s;
    const float share = (display_height - 2 * kSidebarPadUnits * s - (tabs - 1) * kTabGapUnits * s) / tabs;
    return std::clamp(share, kMinTabUnits * s, kTabUnits * s);
}

float menu_fitting_scale(float display_width, float display_height) {
    if (!(display_width > 0) || !(display_height > 0)) return kMostScale;
    if (fits(display_width, display_height, kMostScale)) return kMostScale;
    float lo = kLeastScale, hi = kMostScale;
    for (int i = 0; i < kFitSteps; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(display_width, display_height, mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace menu
