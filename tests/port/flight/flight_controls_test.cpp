// The Developer page's flight recorder texts and actions on a recorder that is
// not started (no window): off, its buttons disabled, the key stored on Enter only.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <string>

#include "port/src/flight/flight_controls.h"
#include "port/src/flight/flight_internal.h"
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

// The memory figure the texts give is what a second of half-size 1080p frames at 144
// fps takes in the ring, in the page's MB (the held line divides by 1,048,576).
TEST(FlightControls, TheTextsGiveTheMemoryASecondOfFramesTakes) {
    port_flight_register_settings();
    const double megabytes = 960.0 * 540 * kFlightPixelBytes * 144 / 1048576.0;
    const std::string figure = "about " + std::to_string(std::lround(megabytes)) + " MB";
    const SettingDesc* seconds = settings_find_descriptor("dev.flight_seconds");
    ASSERT_NE(seconds, nullptr);
    const struct {
        const char* where;
        std::string text;
    } cases[] = {{"the footer", kFlightControlsFooterFormat}, {"the seconds' help", seconds->help}};
    for (const auto& c : cases) EXPECT_NE(c.text.find(figure), std::string::npos) << c.where << ": " << c.text;
}

}  // namespace
