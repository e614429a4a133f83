// Base names and comments of the retail stages and of the mods' new stages, and
// the game's own ids when the port gives none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/stage_names.h"
#include "tests/support/fake_port_services.h"
#include "tools/testdisc/test_disc.h"

namespace {

TEST(StageNames, RetailAndNewStagesHaveTheirOwnRanges) {
    struct Case {
        int stage, base, kind, expected;
    } cases[] = {
        {0, 0, 1, 2318},  {0, 0, 0, 2134},  {3, 5, 1, 2318 + 24 + 5}, {22, 7, 0, 2318 + 176 + 7 - 184},
        {23, 0, 1, 5391}, {23, 0, 0, 5383}, {28, 7, 1, 5023 + 448 + 7},
        {5, 8, 0, 1},     {5, -1, 1, 1},    {29, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stage_base_name_id(c.stage, c.base, c.kind), c.expected) << c.stage << " " << c.base << " " << c.kind;
}

TEST(StageNames, TheGameAsksThePortAndFallsBackToTheRetailIds) {
    EXPECT_EQ(base_text_id(2, 3, 0), 2318 + 16 + 3 - 184);
    EXPECT_EQ(monster_text_id(190, 373), 373);
    test_support::FakePortServices port;
    port.services.stage_base_name_id = stage_base_name_id;
    port.services.newmon_text_id = [](int32_t monster, int32_t message) { return monster >= 187 ? 9000 : message; };
    EXPECT_EQ(base_text_id(24, 1, 1), 5023 + 24 * 16 + 1);
    EXPECT_EQ(monster_text_id(190, 373), 9000);
    EXPECT_EQ(monster_text_id(5, 188), 188);
}

// Until a mod names them, a new stage's bases are titled "Base n" on the map: the
// placeholders sit where the map reads a title, and the text under it stays empty.
TEST(StageNames, TheMapTitlesANewStagesBasesWithThePlaceholders) {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    textbank_install();
    test_support::FakePortServices port;
    port.services.stage_base_name_id = stage_base_name_id;
    const auto text = [](int32_t id) {
        char out[64] = {};
        textbank_to_text(id, out, sizeof out, nullptr);
        return std::string(out);
    };
    const struct {
        int stage, base;
        const char* title;
    } cases[] = {{23, 0, "Base 1"}, {23, 2, "Base 3"}, {28, 7, "Base 8"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(base_text_id(c.stage, c.base, kBaseName)), c.title) << c.stage << " " << c.base;
        EXPECT_EQ(text(base_text_id(c.stage, c.base, kBaseComment)), text(1)) << "no text under the title";
    }
}

}  // namespace
