// Slot A's folder as the port finds and makes it after the card layer started.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/card/card_api.h"
#include "platform/start/platform.h"
#include "port/src/card/card_folder.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

TEST(CardFolders, SlotAIsMadeWhenOnlySlotBExists) {
    test_support::TempDir tmp;
    const std::string user = tmp.path();
    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = user.c_str();
    card_test::add_gci(fs::path(user) / "USA" / "Card B", "other");

    char buffer[512] = "untouched";
    EXPECT_FALSE(card_slot_a_folder(buffer, 0));
    EXPECT_STREQ(buffer, "untouched");

    CARDInit("GQWE", "Z9");
    const fs::path slot_a = fs::path(user) / "USA" / "Card A";
    EXPECT_FALSE(fs::exists(slot_a));
    ASSERT_TRUE(card_slot_a_folder(buffer, sizeof buffer));
    EXPECT_EQ(fs::path(buffer), slot_a);
    char small[8];
    EXPECT_FALSE(card_slot_a_folder(small, sizeof small));

    ASSERT_TRUE(card_slot_a_ensure());
    EXPECT_TRUE(fs::is_directory(slot_a));
    platform::card::CardFileInfo info{};
    EXPECT_EQ(CARDCreate(0, "Talvor_QZ", 8192, &info), 0);  // the game can save to it
    EXPECT_TRUE(card_slot_a_ensure());                       // already there: nothing to do

    platform::card::card_api_reset_for_tests();
    platform::mutable_config().userPath = nullptr;
}

}  // namespace
