// Mods' new arenas: their entries, the layout of their scenery, their install
// into the game's arena records and what a reinstall without them leaves; and
// cursor masks that the installed data would make hang a battle.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/arena_views.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/mods/port_arenas.h"
#include "port/src/mods/props.h"
#include "port/src/mods/terrain_cells.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_mod_toml.h"
#include "tools/testdisc/test_disc.h"

namespace {

class NewArenas : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
    }
    void TearDown() override {
        moddata_install(nullptr);
        for (ModData* data : merged_) moddata_free(data);
    }
    // Merges the mods (folder name, data file) in the order given; said gets the readers' sentences.
    ModData* merge(const std::vector<std::pair<std::string, std::string>>& mods, std::string* said = nullptr) {
        ModData* data = moddata_new();
        int32_t index = 0;
        for (const auto& [name, toml] : mods) {
            mods_.put(name + "/data/arenas.toml", toml);
            ModDataFolder* folder = moddata_load_folder((mods_.path() + "/" + name).c_str(), collect, said);
            EXPECT_NE(folder, nullptr);
            moddata_merge_all(data, folder, name.c_str(), index++, nullptr, nullptr);
            moddata_folder_free(folder);
        }
        merged_.push_back(data);
        return data;
    }
    ModData* merge(const std::string& name, const std::string& toml, std::string* said = nullptr) {
        return merge({{name, toml}}, said);
    }
    static void collect(void* context, int32_t, const char* text) {
        if (context != nullptr) *static_cast<std::string*>(context) += std::string(text) + "\n";
    }
    test_support::ModsFolder mods_;
    std::vector<ModData*> merged_;
};

using test_support::mod_toml::integer;
using test_support::mod_toml::text;

TEST_F(NewArenas, EntriesAreCheckedWithOneSentenceEach) {
    struct Case {
        const char* table;
        const char* key;
        TomlValue value;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"new_arena.30", "donor", integer(18), ""},
        {"new_arena.30", "donor", integer(19),
         "new_arena.30.donor needs a retail arena, 0 to 18 (its scenery placements, lights, fog and camera are "
         "copied)"},
        {"new_arena.30", "like", integer(19), ""},
        {"new_arena.30", "like", integer(20),
         "new_arena.30.like needs a retail arena, 0 to 19: the arena behaves like it wherever the game tests an arena "
         "number (the terrain bonus, the God-summon camera, the sea-shore sounds; on the map the sparks, the water and "
         "the status window); 19 = none of them"},
        {"new_arena.18", "donor", integer(1),
         "[new_arena.<id>]: the id is 19 to 49 (19 is the retail game's empty arena, 20 to 49 are free)"},
        {"new_arena.50", "donor", integer(1),
         "[new_arena.<id>]: the id is 19 to 49 (19 is the retail game's empty arena, 20 to 49 are free)"},
        {"new_arena", "x", integer(1),
         "[new_arena.<id>]: the id is 19 to 49 (19 is the retail game's empty arena, 20 to 49 are free)"},
        {"new_arena.30", "scenery.20", text("a.dat"),
         "new_arena.30.scenery needs the placement it fills, 0 to 19 (scenery.0 = \"ground.dat\")"},
        {"new_arena.30", "scenery.3", integer(1),
         "new_arena.30.scenery.3 needs a file of the mod (an SBL archive) or a reference \"battle:<arena>:<piece>\""},
        {"new_arena.30", "scenery.3", text("ground.dat"), ""},
        {"new_arena.19", "cam_max", integer(900), ""},
    };
    for (const Case& c : cases) {
        ModDataEditList edits;
        char error[400] = "";
        const int ok = moddata_add_entry(c.table, c.key, c.value, &edits, error, sizeof error);
        EXPECT_EQ(ok, c.error[0] == '\0' ? 1 : 0) << c.table << "." << c.key;
        EXPECT_STREQ(error, c.error);
        if (ok) EXPECT_EQ(edits.size(), 1u);
        else EXPECT_TRUE(edits.empty());
    }
    // A record member of arena 19 is the disc table's own record; of arena 30, the mods' record.
    ModDataEditList edits;
    char error[400] = "";
    ASSERT_TRUE(moddata_add_entry("new_arena.19", "cam_max", integer(900), &edits, error, sizeof error));
    ASSERT_TRUE(moddata_add_entry("new_arena.30", "cursor_mask_b", integer(1), &edits, error, sizeof error));
    EXPECT_EQ(edits[0].target, reinterpret_cast<uint8_t*>(&game_arena_defs[19].cam_max));
    EXPECT_EQ(edits[0].arena_id, 19);
    EXPECT_EQ(edits[0].path, "new_arena.19.cam_max");
    EXPECT_EQ(edits[1].target, reinterpret_cast<uint8_t*>(&new_arena_def_slot(30)->cursor_mask_b));
}

TEST_F(NewArenas, LayoutDropsAPieceThatWouldNotFitTheSceneBuffer) {
    SceneryPiece pieces[kSceneryPieces];
    pieces[0].kind = kPieceFile;
    pieces[0].size = 33;
    pieces[2].kind = kPieceFile;
    pieces[2].size = kSceneBufferBytes - 64;
    pieces[3].kind = kPieceFile;
    pieces[3].size = 1;
    uint32_t offsets[kSceneOffsetCount];
    std::vector<std::string> said;
    scenery_layout(
        pieces, offsets, "new_arena", "arena", 30, "big",
        [](void* context, const char* t) { static_cast<std::vector<std::string>*>(context)->push_back(t); }, &said);
    EXPECT_EQ(offsets[0], 0u);
    EXPECT_EQ(offsets[1], 64u);
    EXPECT_EQ(offsets[2], 64u);
    EXPECT_EQ(offsets[3], kSceneBufferBytes);
    EXPECT_EQ(offsets[20], kSceneBufferBytes);
    EXPECT_EQ(pieces[3].kind, kPieceNone);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "new_arena.30.scenery.3 (\"big\"): the arena's scenery would not fit the game's scene buffer "
                       "(0x2000000 bytes); this piece is left out");
}

// The battle's scene loader sets each piece up as a model archive: a file that is none is
// refused when the mod is read, with the arena's archive in the reason, and the placement
// stays empty.
TEST_F(NewArenas, ASceneryFileThatIsNoModelArchiveIsRefused) {
    mods_.put("junk/ground.dat", std::string(40, 'g'));
    mods_.put("junk/empty.dat", "");
    std::string said;
    ModData* data = merge("junk", "[new_arena.30]\ndonor = 2\nscenery.0 = 'ground.dat'\nscenery.1 = 'empty.dat'\n",
                          &said);
    EXPECT_NE(said.find("data/arenas.toml line 3: new_arena.30.scenery.0: refused ground.dat: "), std::string::npos)
        << said;
    EXPECT_NE(said.find("data/arenas.toml line 4: new_arena.30.scenery.1: empty.dat has 0 bytes; a "
                        "Model/BATTLE30.MRG scenery record holds 1 to 33554432"),
              std::string::npos)
        << said;
    ASSERT_EQ(new_arenas_collect(data, nullptr, nullptr), 1);
    EXPECT_EQ(new_arena_get(data, 0)->pieces[0].kind, kPieceNone);
    EXPECT_EQ(new_arena_get(data, 0)->pieces[1].kind, kPieceNone);
}

TEST_F(NewArenas, InstallMakesABattleArenaAndAReinstallWithoutItTakesItAway) {
    mods_.put("arenas/ground.dat", test_support::mod_model_archive());
    ModData* data = merge("arenas", "[new_arena.30]\ndonor = 2\nscenery.1 = 'ground.dat'\ncam_max = 640.0\n"
                                    "[new_arena.31]\nlike = 3\n");
    testing::internal::CaptureStdout();
    moddata_install(data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] new arena 30 (\"arenas\"): starts as a copy of a retail arena, behaves like arena 2, 1 "
                       "scenery piece(s), Model/BATTLE30.MRG 0x180 bytes\n"),
              std::string::npos)
        << out;
    const ArenaDef* arena = arena_def_get(30);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(port_arena_like(30), 2);
    EXPECT_EQ(arena->cam_max, 640.0f);
    EXPECT_EQ(arena->place[0].model_id, kPlacementEmpty);
    EXPECT_EQ(arena->place[1].model_id, 3001);
    EXPECT_EQ(std::memcmp(arena->env, game_arena_defs[2].env, sizeof arena->env), 0);
    EXPECT_EQ(port_arena_scene_offsets(30)[1], 0u);
    EXPECT_EQ(port_arena_scene_offsets(30)[2], 384u);
    char reason[kArenaReasonBytes];
    EXPECT_EQ(arena_can_hold_battle(30, reason, sizeof reason), 1) << reason;

    // Arena 31 has no donor and no camera: defined, and refused for battles.
    EXPECT_EQ(port_arena_like(31), 3);
    EXPECT_EQ(arena_can_hold_battle(31, reason, sizeof reason), 0);
    EXPECT_STREQ(reason, "arena 31 would hang the battle: cursor_mask.1 allows no position 0 to 9, so the camera's "
                         "cursor search never ends");

    moddata_install(nullptr);
    EXPECT_EQ(arena_def_get(30), nullptr);
    EXPECT_EQ(port_arena_like(30), 30);
    for (int32_t i = 0; i < kSceneOffsetCount; ++i) EXPECT_EQ(port_arena_scene_offsets(30)[i], 0u);
}

// Arena 19 has no record of its own in the mods' tables: a mod writes the disc table's record
// and arena 19's offset table, and a reinstall without the mod gives both back as they were.
TEST_F(NewArenas, ArenaNineteenIsTakenOverInTheDiscRecordAndGivenBack) {
    const ArenaDef disc = game_arena_defs[19];
    uint32_t disc_offsets[kSceneOffsetCount];
    std::memcpy(disc_offsets, port_arena_scene_offsets(19), sizeof disc_offsets);
    char reason[kArenaReasonBytes];
    ASSERT_EQ(arena_can_hold_battle(19, reason, sizeof reason), 0);
    mods_.put("fix/ground.dat", test_support::mod_model_archive());
    ModData* data = merge("fix", "[new_arena.19]\ndonor = 1\nscenery.2 = 'ground.dat'\nenv.2.fog_end = 900.0\n");
    testing::internal::CaptureStdout();
    moddata_install(data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] new arena 19 (\"fix\"): starts as a copy of a retail arena, behaves like arena 1, 1 "
                       "scenery piece(s), Model/BATTLE19.MRG 0x180 bytes\n"),
              std::string::npos)
        << out;
    const ArenaDef& record = game_arena_defs[19];
    EXPECT_EQ(arena_def_get(19), &record);
    EXPECT_EQ(arena_is_new(19), 1);
    EXPECT_EQ(port_arena_like(19), 1);
    EXPECT_EQ(record.place[1].model_id, kPlacementEmpty);
    EXPECT_EQ(record.place[2].model_id, 1902);
    EXPECT_EQ(record.env[2].fog_end, 900.0f);
    EXPECT_EQ(std::memcmp(record.cursor_mask, game_arena_defs[1].cursor_mask, sizeof record.cursor_mask), 0);
    EXPECT_EQ(record.cam_max, game_arena_defs[1].cam_max);
    const uint32_t* t = port_arena_scene_offsets(19);
    EXPECT_EQ(t[2], 0u);
    EXPECT_EQ(t[3], 384u);
    EXPECT_EQ(t[kSceneryPieces], 384u);
    EXPECT_EQ(arena_can_hold_battle(19, reason, sizeof reason), 1) << reason;

    moddata_install(nullptr);
    EXPECT_EQ(arena_is_new(19), 0);
    EXPECT_EQ(port_arena_like(19), 19);
    EXPECT_EQ(std::memcmp(&record, &disc, sizeof disc), 0);
    EXPECT_EQ(std::memcmp(port_arena_scene_offsets(19), disc_offsets, sizeof disc_offsets), 0);
    EXPECT_EQ(arena_can_hold_battle(19, reason, sizeof reason), 0);
}

// Masks that would hang every battle are refused when the mod is read; the arena keeps its
// donor's or the disc's, and the mod's other entries stay.
TEST_F(NewArenas, CursorMasksThatHangAreRefusedWithTheirFileAndLine) {
    std::string said;
    ModData* data = merge("hang",
                          "[arena.5]\ncursor_mask.1 = 0\ncam_max = 3.0\n[arena.8]\ncursor_mask = [0, 1023, 0]\n"
                          "[new_arena.21]\ndonor = 1\nlike = 14\ncursor_mask = [0, 8, 0]\n[new_arena.25]\nlike = 0\n",
                          &said);
    EXPECT_EQ(said,
              "data/arenas.toml line 2: arena.5: refused cursor masks (cursor_mask = [0xF0F, 0x0, 0x3C3C], "
              "cursor_mask_b = 0x7878, cursor_mask_c = 0xF0F): cursor_mask.1 allows no position 0 to 9, so the "
              "camera's cursor search never ends: every battle in arena 5 would hang; the arena keeps the disc's "
              "masks\n"
              "data/arenas.toml line 9: new_arena.21: refused cursor masks (cursor_mask = [0x0, 0x8, 0x0], cursor_mask_b "
              "= 0x7878, cursor_mask_c = 0xF0F): no row of cursor_mask allows the start position 2, so the camera's "
              "cursor search can never end: every battle in arena 21 would hang; the arena keeps the masks of its "
              "donor, arena 1\n");
    const uint16_t disc_row1 = game_arena_defs[5].cursor_mask[1];
    moddata_install(data);
    EXPECT_EQ(game_arena_defs[5].cursor_mask[1], disc_row1);
    EXPECT_EQ(game_arena_defs[5].cam_max, 3.0f);
    EXPECT_EQ(game_arena_defs[8].cursor_mask[0], 0);
    EXPECT_EQ(game_arena_defs[8].cursor_mask[1], 1023);
    EXPECT_EQ(arena_def_get(21)->cursor_mask[1], game_arena_defs[1].cursor_mask[1]);
}

// A debug duel may name an arena that its own mod defines; another arena that cannot hold a
// battle is refused with the reason.
TEST_F(NewArenas, ADuelNamesOnlyArenasThatItsModMakesUsable) {
    std::string said;
    merge("own", "[new_arena.20]\ndonor = 2\n[debug_duel.1.4]\nscene_arg = 20\n[debug_duel.1.3]\nscene_arg = 12\n",
          &said);
    EXPECT_EQ(said, "");
    merge("other", "[debug_duel.1.4]\nscene_arg = 20\n[debug_duel.0.3]\nscene_arg = 19\n", &said);
    // The disc's arena 19 has a record, but its masks are all 0.
    EXPECT_EQ(said, "data/arenas.toml line 2: debug_duel.1.4.scene_arg = 20: arena 20 is not defined for this mod "
                    "(neither it nor a mod it requires has a [new_arena] entry for it)\n"
                    "data/arenas.toml line 4: debug_duel.0.3.scene_arg = 19: arena 19 would hang the battle: "
                    "cursor_mask.1 allows no position 0 to 9, so the camera's cursor search never ends\n");
}

// A zeroed mission script with engagements (opcode 33) at the given slots and arenas.
std::string script_with(std::vector<std::pair<int, int>> engagements, int data_after_slot = -1) {
    std::string script(16688, '\0');
    for (const auto& [slot, arena] : engagements) {
        script[304 + 16 * slot + 1] = 33;
        script[304 + 16 * slot + 11] = static_cast<char>(arena);
    }
    if (data_after_slot >= 0) script[304 + 16 * data_after_slot + 1] = 41;
    return script;
}

TEST_F(NewArenas, EngagementsOfScriptsMustNameArenasThatHoldABattle) {
    char text[600];
    const std::string fine = script_with({{5, 0xFF}, {6, 10}});
    EXPECT_EQ(script_engagements_check(reinterpret_cast<const uint8_t*>(fine.data()), fine.size(), text, sizeof text),
              0);
    const std::string two = script_with({{6, 40}, {7, 25}});
    EXPECT_EQ(script_engagements_check(reinterpret_cast<const uint8_t*>(two.data()), two.size(), text, sizeof text), 2);
    EXPECT_STREQ(text, "command 6 (offset 0x190), an engagement at a point (opcode 33), names arena 40: arena 40 is not "
                       "defined (no installed mod has a [new_arena] entry for it), so a battle in it would crash (byte "
                       "11 takes 0xFF for the terrain's arena, or an arena that can hold a battle)");
    // The record after an opcode-41 command is its data; a slot whose byte 0 is set is no command.
    std::string data = script_with({{10, 40}}, 9);
    std::string flagged = script_with({{3, 40}});
    flagged[304 + 16 * 3] = 1;
    EXPECT_EQ(script_engagements_check(reinterpret_cast<const uint8_t*>(data.data()), data.size(), text, sizeof text), 0);
    EXPECT_EQ(script_engagements_check(reinterpret_cast<const uint8_t*>(flagged.data()), flagged.size(), text,
                                       sizeof text),
              0);
    EXPECT_EQ(script_engagements_check(reinterpret_cast<const uint8_t*>(two.data()), 100, text, sizeof text), 0);

    // At the scan: a whole-file script and a new mission's script, against the mod's own arenas.
    mods_.put("s/files/a02.lsc", script_with({{3, 40}}));
    mods_.put("n/missions/bad.lsc", script_with({{2, 25}}));
    mods_.put("n/data/missions.toml", "[mission.azmer.22]\nscript = 'missions/bad.lsc'\n");
    mods_.put("own/missions/ok.lsc", script_with({{2, 25}}));
    mods_.put("own/data/missions.toml", "[mission.azmer.22]\nscript = 'missions/ok.lsc'\n[new_arena.25]\ndonor = 3\n");
    ModCatalog* catalog = nullptr;
    testing::internal::CaptureStdout();
    catalog = mods_scan(mods_.path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] s: refused: files/a02.lsc: 1 engagement command cannot start a battle; the first is "
                       "command 3 (offset 0x160), an engagement at a point (opcode 33), names arena 40: "),
              std::string::npos)
        << out;
    // Named as the mod wrote it, and saying what the refusal costs: the whole new mission.
    const size_t refused = out.find("[mods] n: refused: data/missions.toml line 2: mission.azmer.22.script: ");
    ASSERT_NE(refused, std::string::npos) << out;
    const std::string line = out.substr(refused, out.find('\n', refused) - refused);
    EXPECT_NE(line.find("bad.lsc: 1 engagement command cannot start a battle; the first is command 2 (offset 0x150), an "
                        "engagement at a point (opcode 33), names arena 25: arena 25 is not defined for this mod"),
              std::string::npos)
        << line;
    const std::string cost = "; without a script, mission a23 is not added, nor are the story's new missions after it";
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), cost.size())), cost) << line;
    EXPECT_EQ(out.find("[mods] own: refused"), std::string::npos) << out;
    mods_catalog_free(catalog);
}

// A mod may name an arena that a mod it requires defines; what names it is left out of a set
// in which that mod is not enabled.
TEST_F(NewArenas, ARequiredModsArenaMayBeNamedWhileThatModIsEnabled) {
    mods_.put("base/data/arenas.toml", "[new_arena.20]\ndonor = 2\n");
    mods_.put("user/mod.ini", "requires = base\n");
    mods_.put("user/data/duels.toml", "[debug_duel.1.4]\nscene_arg = 20\n[debug_duel.1.3]\nscene_arg = 12\n");
    mods_.put("user/files/a02.lsc", script_with({{3, 20}}));
    mods_.put("alone/data/duels.toml", "[debug_duel.1.4]\nscene_arg = 20\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("[mods] user: refused"), std::string::npos) << out;
    EXPECT_NE(out.find("[mods] alone: refused: data/duels.toml line 2: debug_duel.1.4.scene_arg = 20: arena 20 is not "
                       "defined"),
              std::string::npos)
        << out;
    auto has_path = [](const ModSet* set, const char* path) { return moddata_index_slot(set->data.get(), path) >= 0; };
    ModSet* both = mods_resolve(catalog, "", "alone", 1);
    EXPECT_TRUE(has_path(both, "debug_duel.1.4.scene_arg"));
    EXPECT_NE(mods_file_override_find(both, "a02.lsc"), nullptr);
    ModSet* without = mods_resolve(catalog, "", "alone|base", 1);
    EXPECT_FALSE(has_path(without, "debug_duel.1.4.scene_arg"));
    EXPECT_TRUE(has_path(without, "debug_duel.1.3.scene_arg"));
    EXPECT_EQ(mods_file_override_find(without, "a02.lsc"), nullptr);
    mods_set_release(both);
    mods_set_release(without);
    mods_catalog_free(catalog);
}

// Two mods whose masks pass alone can hang an arena together: the install puts back the
// masks of the last mod that gave the arena a camera, or the disc's.
TEST_F(NewArenas, MasksThatHangTogetherGoBackAtTheInstall) {
    ModData* data = merge({{"a", "[arena.9]\ncursor_mask = [1023, 1, 1023]\n[new_arena.20]\ndonor = 2\n"
                                 "cursor_mask = [0x10, 0x8, 0x10]\n"},
                           {"b", "[arena.9]\ncursor_mask.0 = 0\ncursor_mask.2 = 0\n[new_arena.20]\ndonor = 2\n"
                                 "cursor_mask.1 = 0x10\n"}});
    uint16_t disc[kArenaMaskWords];
    ASSERT_TRUE(arena_masks_disc(9, disc));
    testing::internal::CaptureStdout();
    moddata_install(data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] arena 9: the cursor masks the installed mods give it together are refused: no row of "
                       "cursor_mask allows the start position 3, so the camera's cursor search can never end; the "
                       "arena keeps the disc's masks\n"),
              std::string::npos)
        << out;
    uint16_t live[kArenaMaskWords];
    arena_masks_live(9, live);
    EXPECT_EQ(std::memcmp(live, disc, sizeof live), 0);
    // Arena 20 merges to rows 0x10 in all three; b gave it its camera last: its donor's rows with its own row 1.
    EXPECT_NE(out.find("[mods] arena 20: the cursor masks the installed mods give it together are refused: no row of "
                       "cursor_mask allows the start position 3, so the camera's cursor search can never end; the "
                       "arena keeps the masks of the last mod that gives it its camera\n"),
              std::string::npos)
        << out;
    uint16_t donor[kArenaMaskWords];
    arena_masks_disc(2, donor);
    donor[1] = 0x10;
    arena_masks_live(20, live);
    EXPECT_EQ(std::memcmp(live, donor, sizeof live), 0);
}

// A terrain grid (90 x 90 cell ids) with the given cells (column, row, id) set on zeros.
std::string grid_with(std::vector<std::tuple<int, int, int>> cells) {
    std::string grid(90 * 90, '\0');
    for (const auto& [column, row, id] : cells) grid[90 * row + column] = static_cast<char>(id);
    return grid;
}

const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// A cell's id is the arena of a battle fought on it: the wall never starts one, 17 is fought
// in arena 3, every other id must hold a battle; cells the disc's grid already has are left alone.
TEST_F(NewArenas, TerrainCellsMustNameArenasThatHoldABattle) {
    const struct {
        int id;
        int usable;
    } ids[] = {{0x63, 1}, {17, 1}, {16, 1}, {0, 1}, {19, 0}, {20, 0}, {32, 0}, {255, 0}};
    char text[400];
    for (const auto& c : ids) EXPECT_EQ(terrain_id_usable(c.id, text, sizeof text), c.usable) << c.id;

    const std::string grid = grid_with({{40, 12, 19}, {3, 50, 20}, {3, 51, 0x63}, {7, 60, 19}});
    int32_t column = -1, row = -1, id = -1;
    EXPECT_EQ(terrain_cells_check(bytes(grid), nullptr, &column, &row, &id, text, sizeof text), 3);
    EXPECT_EQ(column, 40);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(id, 19);
    EXPECT_STREQ(text, "arena 19 would hang the battle: cursor_mask.1 allows no position 0 to 9, so the camera's cursor "
                       "search never ends");
    // Against a base grid only the cells that differ count.
    const std::string base = grid_with({{40, 12, 19}, {7, 60, 19}});
    EXPECT_EQ(terrain_cells_check(bytes(grid), bytes(base), &column, &row, &id, text, sizeof text), 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 50);
    EXPECT_EQ(id, 20);
    EXPECT_EQ(terrain_cells_check(bytes(grid), bytes(grid), nullptr, nullptr, nullptr, nullptr, 0), 0);

    // At the scan a new stage's terrain is checked strictly, naming the mod that would make the
    // arena usable; that mod may use it.
    std::string terrain(41248, '\0');
    terrain.replace(33124, grid.size(), grid);
    mods_.put("strict/files/map027_map_027.dat", terrain);
    mods_.put("own/files/map027_map_027.dat", terrain);
    mods_.put("own/data/arena.toml", "[new_arena.20]\ndonor = 2\n[arena.19]\ncursor_mask = [0, 8, 0]\n"
                                     "cursor_mask_b = 1\ncursor_mask_c = 1\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] strict: refused: files/map027_map_027.dat: 3 terrain cells hold an id no battle can use "
                       "as its arena; the first is id 19 (0x13) at column 40, row 12: arena 19 would hang the battle: "
                       "cursor_mask.1 allows no position 0 to 9, so the camera's cursor search never ends; \"own\" "
                       "defines arena 19: add `requires = own` to this mod's mod.ini to use it (a cell's id is the "
                       "arena of a battle fought on it: use an arena that can hold a battle, or 0x63 for a wall)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[mods] own: refused"), std::string::npos) << out;
    mods_catalog_free(catalog);
}

// Messages of a mod in a resolved set, one per line, with their severities.
std::string set_messages(const ModSet* set, const char* folder) {
    std::string said;
    char text[600];
    int32_t severity = -1;
    for (int32_t n = 0; mods_message_get(set, mods_find(set, folder), n, &severity, text, sizeof text); ++n)
        said += std::to_string(severity) + " " + text + "\n";
    return said;
}

// A new stage's terrain.cells entries are read with the mod's arenas in force: its own new
// arena and one that a required mod gives pass (the second left out with that mod), while a
// mod that requires nothing may not name another mod's arena.
TEST_F(NewArenas, TerrainCellEntriesMayNameTheModsOwnArenasAndThoseItRequires) {
    mods_.put("base/data/arenas.toml", "[new_arena.20]\ndonor = 2\n");
    mods_.put("own/data/stage.toml", "[new_arena.21]\ndonor = 3\n[new_stage.27]\nterrain.cells = [[0, 0, 21]]\n");
    mods_.put("user/mod.ini", "requires = base\n");
    mods_.put("user/data/stage.toml", "[new_stage.28]\nterrain.cells = [[0, 0, 20]]\n");
    mods_.put("alone/data/stage.toml", "[new_stage.26]\nterrain.cells = [[0, 0, 20]]\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("[mods] own: refused"), std::string::npos) << out;
    EXPECT_EQ(out.find("[mods] user: refused"), std::string::npos) << out;
    EXPECT_NE(out.find("[mods] alone: refused: data/stage.toml line 2: new_stage.26.terrain.cells entry 1: id 20: arena "
                       "20 is not defined for this mod (neither it nor a mod it requires has a [new_arena] entry for "
                       "it); \"base\" defines arena 20: add `requires = base` to this mod's mod.ini to use it; none "
                       "of the list is applied: the stage keeps the terrain it starts from (its vanilla stage's or its "
                       "own file's)\n"),
              std::string::npos)
        << out;
    testing::internal::CaptureStdout();
    ModSet* both = mods_resolve(catalog, "", "alone", 1);
    ModSet* without = mods_resolve(catalog, "", "alone|base", 1);
    testing::internal::GetCapturedStdout();
    EXPECT_GE(moddata_index_slot(both->data.get(), "new_stage.27.terrain.cells"), 0);
    EXPECT_GE(moddata_index_slot(both->data.get(), "new_stage.28.terrain.cells"), 0);
    EXPECT_LT(moddata_index_slot(without->data.get(), "new_stage.28.terrain.cells"), 0);
    EXPECT_NE(set_messages(without, "user").find("2 data/stage.toml line 2: new_stage.28.terrain.cells: names arena 20"),
              std::string::npos)
        << set_messages(without, "user");
    mods_set_release(both);
    mods_set_release(without);
    mods_catalog_free(catalog);
}


// A refusal of an arena that the mod may not name says what would make it usable: a missing
// requirement, or another mod that defines the arena.
TEST_F(NewArenas, ARefusedArenaNamesTheModThatDefinesItAndAMissingRequirement) {
    mods_.put("base/mod.ini", "name = The Base\n");
    mods_.put("base/data/arenas.toml", "[new_arena.20]\ndonor = 2\n");
    mods_.put("other/data/duel.toml", "[debug_duel.1.7]\nscene_arg = 20\n");
    mods_.put("gone/mod.ini", "requires = GonePack\n");
    mods_.put("gone/data/duel.toml", "[debug_duel.1.8]\nscene_arg = 25\n");
    mods_.put("title/mod.ini", "requires = \"The Base\"\n");
    mods_.put("title/data/duel.toml", "[debug_duel.1.6]\nscene_arg = 20\n");
    // A mod whose required mod's folder was renamed ("marsh" is now "base"): its prop is left out
    // with one line, which says whose definition is missing and which mod has one.
    mods_.put("wall-statues/mod.ini", "requires = marsh\n");
    mods_.put("wall-statues/data/props.toml", "[props.arena.20]\nprop.0.asset = 'monster:6'\nprop.0.pos = [0, 0, 0]\n"
                                              "prop.0.scale = 2\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string prop = "[mods] wall-statues: refused: data/props.toml line 2: props.arena.20.prop.0: arena 20 is not "
                             "defined for this mod (neither it nor a mod it requires has a [new_arena] entry for it); "
                             "the mod requires \"marsh\", which is not installed; \"base\" defines arena 20: add "
                             "`requires = base` to this mod's mod.ini to use it; its other entries are left out with "
                             "it\n";
    EXPECT_NE(out.find(prop), std::string::npos) << out;
    EXPECT_EQ(out.find("props.arena.20.prop.0.pos"), std::string::npos) << out;
    EXPECT_EQ(out.find("would crash"), std::string::npos) << out;
    ModInfo statues{};
    ASSERT_TRUE(mods_catalog_get(catalog, 4, &statues));
    EXPECT_STREQ(statues.folder, "wall-statues");
    EXPECT_EQ(statues.refused, 1);
    EXPECT_NE(out.find("[mods] other: refused: data/duel.toml line 2: debug_duel.1.7.scene_arg = 20: arena 20 is not "
                       "defined for this mod (neither it nor a mod it requires has a [new_arena] entry for it); "
                       "\"base\" defines arena 20: add `requires = base` to this mod's mod.ini to use it\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[mods] gone: warning: requires \"GonePack\", which is not installed: the mod's entries that "
                       "name its arenas are refused\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[mods] gone: refused: data/duel.toml line 2: debug_duel.1.8.scene_arg = 25: arena 25 is not "
                       "defined for this mod (neither it nor a mod it requires has a [new_arena] entry for it); the mod "
                       "requires \"GonePack\", which is not installed\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[mods] title: refused"), std::string::npos) << out;
    ModInfo info{};
    ASSERT_TRUE(mods_catalog_get(catalog, 1, &info));
    EXPECT_STREQ(info.folder, "gone");
    EXPECT_STREQ(info.requires_text, "GonePack (not installed)");
    ASSERT_TRUE(mods_catalog_get(catalog, 3, &info));
    EXPECT_STREQ(info.requires_text, "base");
    mods_catalog_free(catalog);
}

// Mods that require each other may name each other's arenas, whichever is read first.
TEST_F(NewArenas, ModsThatRequireEachOtherMayNameEachOthersArenas) {
    mods_.put("cyca/mod.ini", "requires = cycb\n");
    mods_.put("cyca/data/a.toml", "[new_arena.22]\ndonor = 1\n[debug_duel.0.6]\nscene_arg = 23\n");
    mods_.put("cycb/mod.ini", "requires = cyca\n");
    mods_.put("cycb/data/b.toml", "[new_arena.23]\ndonor = 1\n[debug_duel.0.7]\nscene_arg = 22\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    mods_catalog_free(catalog);
}

// A required mod that is disabled: what names its arenas is left out, one refusal per entry
// and one warning with their count, and counted among the set's refusals.
TEST_F(NewArenas, ADisabledRequirementLeavesOutWhatNamesItsArenasWithOneLineEach) {
    mods_.put("base/data/arenas.toml", "[new_arena.20]\ndonor = 2\n[new_arena.21]\ndonor = 3\n");
    mods_.put("user/mod.ini", "requires = base\n");
    std::string terrain(41248, '\0');
    terrain[33124 + 90 * 20 + 20] = 20;
    mods_.put("user/files/map027_map_027.dat", terrain);
    mods_.put("user/files/a03.lsc", script_with({{4, 21}, {5, 20}}));
    mods_.put("user/data/duels.toml", "[debug_duel.1.4]\nscene_arg = 20\n[debug_duel.1.5]\nscene_arg = 3\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    ModSet* both = mods_resolve(catalog, "", "", 1);
    ModSet* alone = mods_resolve(catalog, "", "base", 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(set_messages(both, "user"), "");
    EXPECT_EQ(set_messages(alone, "user"),
              "1 requires \"base\", which is disabled: 3 entries that name its arenas are not loaded\n"
              "2 files/a03.lsc: names arena 20, 21, which \"base\" defines: not loaded (the mod requires \"base\", "
              "which is disabled)\n"
              "2 files/map027_map_027.dat: names arena 20, which \"base\" defines: not loaded (the mod requires "
              "\"base\", which is disabled)\n"
              "2 data/duels.toml line 2: debug_duel.1.4.scene_arg: names arena 20, which \"base\" defines: not loaded (the mod requires "
              "\"base\", which is disabled)\n");
    EXPECT_EQ(alone->refused - both->refused, 3);
    EXPECT_EQ(mods_file_override_find(alone, "map027_map_027.dat"), nullptr);
    EXPECT_NE(mods_file_override_find(both, "map027_map_027.dat"), nullptr);
    EXPECT_GE(moddata_index_slot(alone->data.get(), "debug_duel.1.5.scene_arg"), 0);
    EXPECT_LT(moddata_index_slot(alone->data.get(), "debug_duel.1.4.scene_arg"), 0);
    mods_set_release(both);
    mods_set_release(alone);
    mods_catalog_free(catalog);
}

// A prop of a disabled mod's arena is one thing of several entries: it is told and counted once.
TEST_F(NewArenas, APropOfADisabledRequirementsArenaIsToldOnce) {
    mods_.put("base/data/arenas.toml", "[new_arena.20]\ndonor = 2\n");
    mods_.put("user/mod.ini", "requires = base\n");
    mods_.put("user/data/props.toml",
              "[props.arena.20.prop.0]\npos = [0, 0, 0]\nscale = 2\nrot = [0, 90, 0]\n"
              "[props.arena.20.prop.1]\npos = [100, 0, 0]\nrot = [0, 0, 0]\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    ModSet* set = mods_resolve(catalog, "", "base", 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(set_messages(set, "user"),
              "1 requires \"base\", which is disabled: 2 entries that name its arenas are not loaded\n"
              "2 data/props.toml line 2: props.arena.20.prop.0: names arena 20, which \"base\" defines: not loaded "
              "(the mod requires \"base\", which is disabled)\n"
              "2 data/props.toml line 6: props.arena.20.prop.1: names arena 20, which \"base\" defines: not loaded "
              "(the mod requires \"base\", which is disabled)\n");
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// An entry whose array makes several edits that name the disabled mod's arenas is one entry:
// told and counted once. The catalogue's data is given the extra edits an array would make.
TEST_F(NewArenas, AnEntryOfSeveralEditsIsToldOnce) {
    mods_.put("base/data/arenas.toml", "[new_arena.20]\ndonor = 2\n[new_arena.21]\ndonor = 3\n");
    mods_.put("user/mod.ini", "requires = base\n");
    mods_.put("user/data/duels.toml", "[debug_duel.1.4]\nscene_arg = 20\n[debug_duel.1.5]\nscene_arg = 21\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(catalog->mods.size(), 2u);
    ASSERT_NE(catalog->mods[1].data, nullptr);
    std::vector<ModDataEdit>& edits = catalog->mods[1].data->edits;
    ASSERT_EQ(edits.size(), 2u);
    ASSERT_NE(edits[0].arena_mask, 0u);
    for (const char* element : {".1", ".2"}) {
        ModDataEdit more = edits[0];
        more.path += element;
        edits.insert(edits.begin() + 1, more);
    }
    testing::internal::CaptureStdout();
    ModSet* set = mods_resolve(catalog, "", "base", 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(set_messages(set, "user"),
              "1 requires \"base\", which is disabled: 2 entries that name its arenas are not loaded\n"
              "2 data/duels.toml line 2: debug_duel.1.4.scene_arg: names arena 20, which \"base\" defines: not loaded "
              "(the mod requires \"base\", which is disabled)\n"
              "2 data/duels.toml line 4: debug_duel.1.5.scene_arg: names arena 21, which \"base\" defines: not loaded "
              "(the mod requires \"base\", which is disabled)\n");
    mods_set_release(set);
    mods_catalog_free(catalog);
}

}  // namespace

namespace {

// Every kind of entry that names an arena or a mission another mod adds, each way a modder can
// fail to require that mod, and the way that works: refused with a note (an arena's at the scan,
// a route's when the set is made), or left out with the required mod disabled, or used.
TEST_F(NewArenas, EveryEntryNamingAnotherModsArenaOrMissionNeedsThatModRequired) {
    const auto has_props = [](const ModSet* s) {
        int32_t kind = -1, id = -1;
        if (props_plan_place_count(s->data->props.get()) != 1) return false;
        props_plan_place_key(s->data->props.get(), 0, &kind, &id);
        return kind == kPropsArena && id == 20;
    };
    // Marsh's new mission is Lumo's eleventh, l11 (story 2, slot 10).
    static const auto routes_of = [](const ModSet* s, int32_t unit) {
        for (const EnemyUnitRoutes& u : s->routes->units)
            if (u.story == 2 && u.slot == 10 && u.unit == unit) return true;
        return false;
    };
    const struct Kind {
        const char* refusal;      // what the set's making says, after "refused: "
        const char* refusal_end;  // and what it ends with, where the line of a left-out entry starts alike
        const char* left_out; // what a set without the required mod says, before ", which \"marsh\" defines"
        bool (*in)(const ModSet*);
    } kinds[] = {
        {"files/map027_map_027.dat: 1 terrain cell holds an id no battle can use", nullptr,
         "files/map027_map_027.dat: names arena 20",
         [](const ModSet* s) { return mods_file_override_find(s, "map027_map_027.dat") != nullptr; }},
        {"data/stage.toml line 2: new_stage.28.terrain.cells entry 1: id 20: arena 20 is not defined", nullptr,
         "data/stage.toml line 2: new_stage.28.terrain.cells: names arena 20",
         [](const ModSet* s) { return moddata_index_slot(s->data.get(), "new_stage.28.terrain.cells") >= 0; }},
        {"files/a03.lsc: 1 engagement command cannot start a battle", nullptr, "files/a03.lsc: names arena 20",
         [](const ModSet* s) { return mods_file_override_find(s, "a03.lsc") != nullptr; }},
        // The script is named by its final path.
        {"data/mission.toml line 2: mission.azmer.22.script: /", nullptr,
         "data/mission.toml line 2: mission.azmer.22.script: names arena 20",
         [](const ModSet* s) { return moddata_index_slot(s->data.get(), "mission.0.22.script") >= 0; }},
        // A prop is refused with one line, for all its entries.
        // One line for the prop, at its first line, for all its entries.
        {"data/props.toml line 2: props.arena.20.prop.0: arena 20 is not defined", nullptr,
         "data/props.toml line 2: props.arena.20.prop.0: names arena 20", has_props},
        {"data/duel.toml line 2: debug_duel.1.4.scene_arg = 20: arena 20 is not defined", nullptr,
         "data/duel.toml line 2: debug_duel.1.4.scene_arg: names arena 20",
         [](const ModSet* s) { return moddata_index_slot(s->data.get(), "debug_duel.1.4.scene_arg") >= 0; }},
        // A route names a new mission by its key or by its code.
        {"data/routes.toml line 2: enemy_route.marsh.0: ", "; its routes are not used",
         "data/routes.toml line 2: enemy_route.marsh.0: names mission \"marsh\"",
         [](const ModSet* s) { return routes_of(s, 0); }},
        {"data/routes.toml line 4: enemy_route.l11.1: ", "; its routes are not used",
         "data/routes.toml line 4: enemy_route.l11.1: names mission \"l11\"",
         [](const ModSet* s) { return routes_of(s, 1); }},
    };
    enum class Outcome { refused, left_out, used };
    const struct Way {
        const char* name;
        const char* folder;
        const char* ini;     // the user mod's mod.ini, or none
        bool marsh;          // the mod that adds arena 20 and mission l11 is installed
        const char* order;   // mods.order
        const char* disabled;
        Outcome outcome;
        const char* note;    // what the props refusal ends with
        const char* route;   // the refusal of the route that names the mission by its key
    } ways[] = {
        {"requires removed", "user", nullptr, true, "", "", Outcome::refused,
         "; \"marsh\" defines arena 20: add `requires = marsh` to this mod's mod.ini to use it\n",
         "\"marsh\" defines mission l11 (key \"marsh\"): add `requires = marsh` to this mod's mod.ini to use it; its "
         "routes are not used\n"},
        {"requires misspelt", "user", "requires = mars\n", true, "", "", Outcome::refused,
         "; the mod requires \"mars\", which is not installed; \"marsh\" defines arena 20: add `requires = marsh` to "
         "this mod's mod.ini to use it\n",
         "the mod requires \"mars\", which is not installed; \"marsh\" defines mission l11 (key \"marsh\"): add "
         "`requires = marsh` to this mod's mod.ini to use it; its routes are not used\n"},
        {"required mod not installed", "user", "requires = marsh\n", false, "", "", Outcome::refused,
         "; the mod requires \"marsh\", which is not installed\n",
         "unknown mission: no installed mod has a new mission with the key \"marsh\"; the mod requires \"marsh\", "
         "which is not installed; its routes are not used\n"},
        {"loads before the mod that adds the arena", "a-user", nullptr, true, "a-user|marsh", "", Outcome::refused,
         "; \"marsh\" defines arena 20: add `requires = marsh` to this mod's mod.ini to use it\n",
         "\"marsh\" defines mission l11 (key \"marsh\"): add `requires = marsh` to this mod's mod.ini to use it; its "
         "routes are not used\n"},
        {"required mod disabled", "user", "requires = marsh\n", true, "", "marsh", Outcome::left_out, nullptr,
         nullptr},
        {"required, listed to load first", "a-user", "requires = marsh\n", true, "a-user|marsh", "", Outcome::used,
         nullptr, nullptr},
        {"required", "user", "requires = marsh\n", true, "", "", Outcome::used, nullptr, nullptr},
    };
    std::string terrain(41248, '\0');
    terrain[33124 + 90 * 20 + 20] = 20;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        test_support::ModsFolder mods;
        if (way.marsh) {
            mods.put("marsh/m.lsc", script_with({}));
            mods.put("marsh/data/marsh.toml", "[new_arena.20]\ndonor = 3\nlike = 3\n"
                                              "[mission.lumo.10]\nscript = 'm.lsc'\nkey = 'marsh'\n"
                                              "enemy.0.marshal = 3\nenemy.1.marshal = 3\n");
        }
        const std::string user = way.folder;
        if (way.ini) mods.put(user + "/mod.ini", way.ini);
        mods.put(user + "/files/map027_map_027.dat", terrain);
        mods.put(user + "/files/a03.lsc", script_with({{4, 20}}));
        mods.put(user + "/m.lsc", script_with({{2, 20}}));
        mods.put(user + "/rock.dat", test_support::mod_model_archive());
        mods.put(user + "/data/stage.toml", "[new_stage.28]\nterrain.cells = [[0, 0, 20]]\nvanilla = 0\n");
        mods.put(user + "/data/mission.toml", "[mission.azmer.22]\nscript = 'm.lsc'\n");
        mods.put(user + "/data/props.toml", "[props.arena.20]\nprop.0.asset = 'rock.dat'\nprop.0.pos = [0, 0, 0]\n");
        mods.put(user + "/data/duel.toml", "[debug_duel.1.4]\nscene_arg = 20\n");
        mods.put(user + "/data/routes.toml", "[enemy_route.marsh.0]\nroute.0.points = ['base:0']\n"
                                             "[enemy_route.l11.1]\nroute.0.points = ['base:0']\n");
        testing::internal::CaptureStdout();
        ModCatalog* catalog = mods_scan(mods.path().c_str());
        ModSet* set = mods_resolve(catalog, way.order, way.disabled, 1);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string said = set_messages(set, way.folder);
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.refusal);
            const std::string refusal = "[mods] " + user + ": refused: " + kind.refusal;
            const std::string end = kind.refusal_end ? kind.refusal_end : "";
            bool refused = false;
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);)
                refused |= line.rfind(refusal, 0) == 0 && line.size() >= end.size() &&
                           line.compare(line.size() - end.size(), end.size(), end) == 0;
            EXPECT_EQ(refused, way.outcome == Outcome::refused) << out;
            EXPECT_EQ(said.find(std::string("2 ") + kind.left_out + ", which \"marsh\" defines: not loaded") !=
                          std::string::npos,
                      way.outcome == Outcome::left_out)
                << said;
            EXPECT_EQ(kind.in(set), way.outcome == Outcome::used);
        }
        if (way.outcome == Outcome::left_out) {
            // Left out with its required mod, a new mission's script still says what that costs.
            EXPECT_NE(said.find("2 data/mission.toml line 2: mission.azmer.22.script: names arena 20, which \"marsh\" "
                                "defines: not loaded (the mod requires \"marsh\", which is disabled); without a "
                                "script, mission a23 is not added, nor are the story's new missions after it\n"),
                      std::string::npos)
                << said;
        }
        if (way.note) {
            EXPECT_NE(out.find("props.arena.20.prop.0: arena 20 is not defined for this mod (neither it nor a mod it "
                               "requires has a [new_arena] entry for it)" +
                               std::string(way.note, std::strlen(way.note) - 1) +
                               "; its other entries are left out with it\n"),
                      std::string::npos)
                << out;
        }
        if (way.route) {
            const std::string route = "data/routes.toml line 2: enemy_route.marsh.0: " + std::string(way.route);
            EXPECT_NE(out.find("[mods] " + user + ": refused: " + route), std::string::npos)
                << out;
        }
        mods_set_release(set);
        mods_catalog_free(catalog);
    }
}

}  // namespace

namespace {

// Props of a stage no installed mod defines are the mod's refusal, said with its file and line
// while the set is made (so before the summary) and counted there; they are never built.
TEST_F(NewArenas, PropsOfAPlaceNoInstalledModDefinesAreRefusedUnbuilt) {
    mods_.put("deco/rock.dat", test_support::mod_model_archive());
    mods_.put("deco/data/props.toml",
              "# stones\n[props.stage.28]\nprop.0.asset = 'rock.dat'\nprop.1.asset = 'rock.dat'\n"
              "[props.stage.3]\nprop.0.asset = 'rock.dat'\n");
    testing::internal::CaptureStdout();
    ModCatalog* catalog = mods_scan(mods_.path().c_str());
    ModSet* set = mods_resolve(catalog, "", "", 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(set_messages(set, "deco"), "2 data/props.toml line 3: props.stage.28: no installed mod defines stage 28 "
                                         "([new_stage.28]); the mod's props there are left out\n");
    EXPECT_EQ(set->refused, 1);
    EXPECT_TRUE(set->conflicts.empty());
    EXPECT_EQ(out.find("props.stage.28 group"), std::string::npos) << out;
    ASSERT_EQ(props_plan_place_count(set->data->props.get()), 1);
    int32_t kind = -1, id = -1;
    props_plan_place_key(set->data->props.get(), 0, &kind, &id);
    EXPECT_EQ(id, 3);
    mods_set_release(set);
    mods_catalog_free(catalog);
}

}  // namespace

namespace {

// Props on a new stage that another mod adds need that mod required, as in its arenas: without
// the line they are the mod's refusal, said with the file and line and the line to add, and
// never built; with it, or on the mod's own new stage, they stand there.
TEST_F(NewArenas, PropsOnAnotherModsNewStageNeedThatModRequired) {
    const struct {
        const char* name;
        const char* ini;     // deco's mod.ini, or none
        bool own_stage;      // deco defines stage 27 itself
        const char* said;    // deco's messages
    } ways[] = {
        {"requires removed", nullptr, false,
         "2 data/props.toml line 4: props.stage.27: \"marsh\" defines stage 27: add `requires = marsh` to this mod's "
         "mod.ini to use it; the mod's props there are left out\n"},
        {"requires another mod", "requires = other\n", false,
         "2 data/props.toml line 4: props.stage.27: \"marsh\" defines stage 27: add `requires = marsh` to this mod's "
         "mod.ini to use it; the mod's props there are left out\n"},
        {"required", "requires = marsh\n", false, ""},
        {"its own stage", nullptr, true, ""},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        test_support::ModsFolder mods;
        if (!way.own_stage) mods.put("marsh/data/marsh.toml", "[new_stage.27]\nvanilla = 0\n");
        mods.put("other/data/other.toml", "[text]\n6 = 'x'\n");
        if (way.ini) mods.put("deco/mod.ini", way.ini);
        mods.put("deco/rock.dat", test_support::mod_model_archive());
        mods.put("deco/data/props.toml", std::string(way.own_stage ? "[new_stage.27]\nvanilla = 0\n" : "# stones\n\n") +
                                             "[props.stage.27]\nprop.0.asset = 'rock.dat'\nprop.1.asset = 'rock.dat'\n");
        testing::internal::CaptureStdout();
        ModCatalog* catalog = mods_scan(mods.path().c_str());
        ModSet* set = mods_resolve(catalog, "", "", 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(set_messages(set, "deco"), way.said);
        const bool refused = way.said[0] != 0;
        EXPECT_EQ(set->refused, refused ? 1 : 0);
        EXPECT_TRUE(set->conflicts.empty());
        EXPECT_EQ(props_plan_place_count(set->data->props.get()), refused ? 0 : 1);
        EXPECT_EQ(out.find("props.stage.27 group 0 (\"deco\")") != std::string::npos, !refused) << out;
        mods_set_release(set);
        mods_catalog_free(catalog);
    }
}

}  // namespace
