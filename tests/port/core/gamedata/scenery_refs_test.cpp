// Scenery references ("local:<stage>:<piece>", "battle:<arena>:<piece>") resolved
// against the scene offset tables, and the tables of arenas 0 to 49.
#include "port/core/src/gamedata/scenery_refs.h"

#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/data/scene_offsets.h"
#include "tests/support/saved_tables.h"

namespace {

TEST(SceneryRefs, ReferencesResolveToPiecesThatAreNotEmpty) {
    test_support::SavedTables saved;
    saved.keep(g_stage_scene_offsets);
    saved.keep(g_arena_scene_offsets);
    scene_kept_offsets_forget();  // stages 23..26 resolve through a snapshot once one is taken
    // Entry n is where piece n starts and entry n + 1 where it ends, so 21 entries describe 20
    // pieces. Piece 19 starts at 19 * 0x100 = 0x1300 and runs to entry 20.
    for (int i = 0; i <= 20; ++i) g_stage_scene_offsets[26][i] = 0x100 * uint32_t(i);
    g_stage_scene_offsets[26][20] = 0x1F00;  // piece 19 holds 0x700 bytes
    // Entries 0 to 3 are 0 and the rest 0x40, so piece 3 spans 0 to 0x40 while the others start
    // and end at the same offset and have size 0.
    for (int i = 0; i <= 20; ++i) g_arena_scene_offsets[2][i] = i < 4 ? 0 : 0x40;  // only piece 3 is not empty
    scene_retail_offsets_keep();  // as the disc's tables are kept when they are read
    struct Case {
        const char* text;
        int32_t ok;
        const char* path;
        uint32_t offset, size;
        const char* message;
    };
    const Case cases[] = {
        {"local:26:19", 1, "Model/LOCAL26.MRG", 0x1300, 0x1F00 - 0x1300, ""},
        {"battle:2:3", 1, "Model/BATTLE02.MRG", 0, 0x40, ""},
        {"battle:2:4", 0, "", 0, 0, "\"battle:2:4\": piece 4 of Model/BATTLE02.MRG is empty on the disc"},
        {"mods/x.dat", 0, "", 0, 0,
         "\"mods/x.dat\" is neither a file of the mod nor a reference (local:<stage>:<piece> or "
         "battle:<arena>:<piece>)"},
        {"local:3", 0, "", 0, 0, "\"local:3\": a reference is local:<stage>:<piece>, both numbers decimal"},
        {"local:0x1:2", 0, "", 0, 0, "\"local:0x1:2\": a reference is local:<stage>:<piece>, both numbers decimal"},
        {"battle:1:2 ", 0, "", 0, 0, "\"battle:1:2 \": a reference is battle:<arena>:<piece>, both numbers decimal"},
        {"local:27:0", 0, "", 0, 0, "\"local:27:0\": the stage is 0 to 26 and the piece 0 to 19"},
        {"battle:19:0", 0, "", 0, 0, "\"battle:19:0\": the arena is 0 to 18 and the piece 0 to 19"},
        {"battle:0:20", 0, "", 0, 0, "\"battle:0:20\": the arena is 0 to 18 and the piece 0 to 19"},
    };
    // Every output is compared for failures too: a refused reference has to give an empty path,
    // offset 0 and size 0 along with its message.
    for (const Case& c : cases) {
        char path[32] = {}, message[220] = {};
        uint32_t offset = 0, size = 0;
        EXPECT_EQ(stage_asset_ref_resolve(c.text, path, sizeof path, &offset, &size, message, sizeof message), c.ok)
            << c.text;
        EXPECT_STREQ(path, c.path) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
        EXPECT_STREQ(message, c.message) << c.text;
    }
    // Drops the snapshot taken above, so that later lookups do not resolve through this test's
    // made-up offsets.
    scene_kept_offsets_forget();
}

TEST(SceneryRefs, ArenasUpTo49HaveTables) {
    // Compares addresses, not contents: an arena of the game's own table is handed out as that
    // very row, not as a copy.
    EXPECT_EQ(port_arena_scene_offsets(3), g_arena_scene_offsets[3]);
    ASSERT_NE(port_arena_scene_offsets(20), nullptr);
    // An arena past the game's own has a table whose end offset is still 0, so it describes no
    // bytes until something fills it.
    EXPECT_EQ(port_arena_scene_offsets(20)[20], 0u);
    EXPECT_NE(port_arena_scene_offsets(49), nullptr);
    EXPECT_EQ(port_arena_scene_offsets(50), nullptr);
    EXPECT_EQ(port_arena_scene_offsets(-1), nullptr);
    // The stage tables go on to 29 although a reference may only name stages up to 26; 30 is the
    // first without a row.
    EXPECT_EQ(scene_retail_offsets(0, 29), g_stage_scene_offsets[29]);
    EXPECT_EQ(scene_retail_offsets(0, 30), nullptr);
}

}  // namespace
