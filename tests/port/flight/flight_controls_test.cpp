// The Developer page's flight recorder texts and actions on a recorder that is
// not started (no window): off, its buttons disabled, the key stored on Enter only.
#include <gtest/gtest.h>

#include <cstring>

#include "port/src/flight/flight_controls.h"
#include "port/src/settings/settings.h"

namespace {

TEST(FlightControls, AnIdleRecorderIsOffWithItsButtonsDisabled) {
    FlightControls c;
    flight_controls_read(&c);
    EXPECT_STREQ(c.state_line, "State: off");
    EXPECT_FALSE(c.buttons_enabled);
    EXPECT_FALSE(c.show_figures);
    EXPECT_FALSE(c.show_reason);
    EXPECT_EQ(std::strncmp(c.held_line, "0 frames held (0 with pixels), 0.00 s, 0 MB, 0x0, 0 ticks", 56), 0)
        << c.held_line;
    EXPECT_EQ(flight_controls_save_now(), 0);
}

TEST(FlightControls, TheKeyIsStoredWhenApplied) {
    port_flight_register_settings();
    ASSERT_TRUE(flight_controls_apply_key("F9"));
    EXPECT_STREQ(settings_get_string("dev.flight_key"), "F9");
    settings_reset("dev.flight_key");
    EXPECT_STREQ(settings_get_string("dev.flight_key"), "F10");
}

}  // namespace
