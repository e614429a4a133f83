// The footer's key hints: which keys are offered where, and how they share the
// rows of a narrow window.
#include "port/src/menu/menu_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Flattens each hint to its caps followed by its action, so one vector comparison checks order,
// keys and wording together. Two caps are joined by a space, as in "LB RB Category"; an arrows
// hint prints "<>" and its caps are ignored.
std::vector<std::string> hint_texts(const std::vector<menu::MenuKeyHint>& hints) {
    std::vector<std::string> out;
    for (const menu::MenuKeyHint& h : hints) {
        std::string caps = h.arrows ? "<>" : h.caps[0] + (h.caps[1].empty() ? "" : " " + h.caps[1]);
        out.push_back(caps + " " + h.action);
    }
    return out;
}

TEST(MenuHints, EachInputOffersItsOwnKeys) {
    using V = std::vector<std::string>;
    menu::MenuHintInput pad{.gamepad = true, .sidebar = false, .can_change = true, .can_reset = true,
                            .gamepad_open = true, .toggle_key = "F1"};
    EXPECT_EQ(hint_texts(menu::menu_build_hints(pad)),
              (V{"A Select", "<> Change", "Y Reset", "B Back", "Hold Back Close", "LB RB Category"}));
    pad.sidebar = true;
    EXPECT_EQ(hint_texts(menu::menu_build_hints(pad)), (V{"A Select", "B Close", "LB RB Category"}))
        << "no change, reset or hold Back in the sidebar";
    pad.sidebar = false;
    // The same input is altered step by step, so earlier changes carry over. Two flags drop here:
    // gamepad_open removes "Hold Back Close" and can_reset removes "Y Reset".
    pad.gamepad_open = false;
    pad.can_reset = false;
    EXPECT_EQ(hint_texts(menu::menu_build_hints(pad)), (V{"A Select", "<> Change", "B Back", "LB RB Category"}));

    menu::MenuHintInput keys{.gamepad = false, .sidebar = false, .can_change = true, .can_reset = true,
                             .gamepad_open = true, .toggle_key = "F1"};
    EXPECT_EQ(hint_texts(menu::menu_build_hints(keys)),
              (V{"F1 Close", "<> Change", "Del Reset", "Esc Back", "Ctrl+F Search"}));
    keys.toggle_key = "";
    EXPECT_EQ(hint_texts(menu::menu_build_hints(keys)).front(), "<> Change") << "a key that toggles nothing";
}

TEST(MenuHints, ANarrowWindowTakesTwoRowsThenDropsTheLeastNeededGroupFirst) {
    menu::MenuHintInput pad{.gamepad = true, .sidebar = false, .can_change = true, .can_reset = true,
                            .gamepad_open = true, .toggle_key = ""};
    // The cases below refer to these hints by index, in the order the pad expectation above lists
    // them: 0 Select, 1 Change, 2 Reset, 3 Back, 4 Hold Back Close, 5 Category. Reordering the
    // built hints invalidates those numbers.
    const std::vector<menu::MenuKeyHint> hints = menu::menu_build_hints(pad);
    const std::vector<float> widths(hints.size(), 10.0f);
    // The upper row is held to page, the lower to beside. With widths of 10 and gaps of 1, three
    // hints need 32 and two need 21, so lowering beside from 32 to 30 costs the lower row one hint
    // while the upper keeps three in 40.
    const struct {
        float beside, page;
        std::vector<int32_t> upper, lower;
    } cases[] = {
        {100, 100, {}, {0, 1, 2, 3, 4, 5}},  // one row beside the frame rate
        {32, 40, {0, 1, 2}, {3, 4, 5}},      // split where the lower row starts
        {30, 40, {0, 1, 2}, {3, 4}},         // Category goes first
        {21, 21, {0, 1}, {3, 4}},            // then Reset; Change stays
        {10, 10, {0}, {3, 4}},               // only the hints always shown are left, even overflowing
    };
    for (const auto& c : cases) {
        // All six hints need 65, so only the first case fits one row, which leaves upper empty.
        const bool two_rows = !menu::menu_hints_fit_one_row(widths, 1.0f, c.beside);
        const menu::MenuHintRows rows = menu::menu_layout_hints(hints, widths, 1.0f, c.beside, c.page, two_rows);
        EXPECT_EQ(rows.upper, c.upper) << c.beside << " " << c.page;
        EXPECT_EQ(rows.lower, c.lower) << c.beside << " " << c.page;
    }
}

}  // namespace
