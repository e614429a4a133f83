// The overlays stacked over the game: each frame starts them 12 x scale from the
// top, and each one that draws puts the next 8 x scale below itself, so that the
// replay banner and the fast-forward indicator never cover each other.
#include "port/src/menu/menu_look.h"

#include <gtest/gtest.h>

#include <cmath>

#include "port/src/settings/settings.h"
#include "tests/support/menu_context.h"

namespace {

TEST(MenuLook, OverlaysStackDownwardsFromTheTopOfEachFrame) {
    const test_support::MenuContext context;
    settings_set_float("menu.scale", 2.0f);
    for (int frame = 0; frame < 2; ++frame) {
        menu::menu_style_apply_scale();
        const float s = menu::menu_scale();
        const float banner = menu::menu_overlay_take(30);
        const float indicator = menu::menu_overlay_take(20);
        EXPECT_EQ(banner, std::round(12 * s)) << frame;
        EXPECT_EQ(indicator, std::round(banner + 30 + 8 * s)) << frame;
    }
}

}  // namespace
