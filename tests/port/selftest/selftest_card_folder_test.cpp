// The settings keys group's check that the memory card lives inside card.dir: with the
// card there, with the card in another folder, and without the setting.
#include "port/src/selftest/selftest_settings_card.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/card/card_api.h"
#include "platform/start/platform.h"
#include "port/src/card/card_folder.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

TEST(SelftestCardFolder, TheCheckHoldsTheCardToCardDir) {
    test_support::TempDir tmp;
    const std::string cards = tmp.file("cards");
    const std::string elsewhere = tmp.file("user");
    const std::string sibling = tmp.file("cards-old");
    card_register_settings();
    platform::card::card_api_reset_for_tests();
    const struct {
        const char* where;
        std::string dir;
        const std::string* user;  // the folder Platform was given instead of card.dir's, or none
        uint32_t checks;
        int failures;
    } cases[] = {
        {"the card in card.dir", cards, nullptr, 1, 0},
        {"card.dir ending in a separator", cards + "/", nullptr, 1, 0},
        {"the card in Platform's default folder", cards, &elsewhere, 1, 1},
        {"the card in a folder whose name only begins as card.dir's", cards, &sibling, 1, 1},
        {"no card.dir: nothing to compare", "", &elsewhere, 0, 0},
    };
    for (const auto& c : cases) {
        settings_set_string("card.dir", c.dir.c_str());
        testing::internal::CaptureStdout();
        card_fill_platform_config(&platform::mutable_config());
        if (c.user != nullptr) platform::mutable_config().userPath = c.user->c_str();
        SelftestReporter report;
        selftest_settings_card_folder(report);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(report.checks(), c.checks) << c.where << "\n" << out;
        EXPECT_EQ(report.failures(), c.failures) << c.where << "\n" << out;
    }
    settings_reset("card.dir");
    platform::mutable_config().userPath = nullptr;
}

}  // namespace
