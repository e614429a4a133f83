// Mods' new stages: their entries, what the collection makes of the merged edits,
// the install into the game's stage records and what a reinstall without them
// leaves; terrain patches and the check of a terrain's cells; and what a set
// resolved with a new stage gives the disc layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_tree.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/mods/port_stages.h"
#include "port/src/mods/stage_names.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/mods/terrain_cells.h"
#include "port/src/mods/terrain_patch.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_mod_toml.h"
#include "tools/testdisc/test_disc.h"

namespace {

constexpr int32_t kDiscStage = 4;  // a retail stage whose scenery the tests lay out

// Fixture over the game's process-wide tables. An install writes into those tables, so each test
// starts from a known scene offset row for the disc stage and TearDown puts the tables back. Tests
// that change another global row, such as a donor's bases, must restore that row themselves.
class NewStages : public ::testing::Test {
protected:
    // The image is a function static, so it is built once even though the derived fixture's suite
    // runs this function again, and its bytes stay at one address for the life of the process.
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
    }
    void SetUp() override {
        // Stage 4 has pieces 0 (64 bytes), 2 (32 bytes) and 5 (96 bytes); the rest are empty.
        std::memcpy(saved_, g_stage_scene_offsets, sizeof saved_);
        // Piece k runs from entry k to entry k + 1, which is why 20 pieces need 21 entries: piece
        // 2 is 96 - 64 = 32 bytes, piece 5 is 192 - 96 = 96 bytes, and equal neighbours mean an
        // empty piece. The last entry is the total size.
        const uint32_t t[kSceneOffsetCount] = {0,   64,  64,  96,  96,  96,  192, 192, 192, 192, 192,
                                               192, 192, 192, 192, 192, 192, 192, 192, 192, 192};
        std::memcpy(g_stage_scene_offsets[kDiscStage], t, sizeof t);
        // Must follow the write above: the retail offsets kept here are the ones a stage taken by
        // reference is later filled from. TearDown repeats the call after restoring the table for
        // the same reason.
        scene_retail_offsets_keep();
    }
    void TearDown() override {
        // The order matters: uninstalling first means no ModData is freed while it is still
        // installed, and restoring the offsets afterwards gives the saved table the last word over
        // what the uninstall writes.
        moddata_install(nullptr);
        for (ModData* data : merged_) moddata_free(data);
        std::memcpy(g_stage_scene_offsets, saved_, sizeof saved_);
        scene_retail_offsets_keep();
    }
    // Writes the TOML as the mod's data/stages.toml, loads that folder and merges it alone into a
    // new ModData. Files the TOML refers to must be put into mods_ before this call, since the
    // load reads and checks them. The fixture keeps ownership of the result and frees it in
    // TearDown; callers must not.
    ModData* merge(const std::string& name, const std::string& toml, std::string* said = nullptr) {
        ModData* data = moddata_new();
        mods_.put(name + "/data/stages.toml", toml);
        ModDataFolder* folder = moddata_load_folder((mods_.path() + "/" + name).c_str(), collect, said);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // so do not compile in a function that returns a pointer.
        EXPECT_NE(folder, nullptr);
        // No message callback is given here, so the text gathered in said comes from the load and
        // not from the merge.
        moddata_merge_all(data, folder, name.c_str(), 0, nullptr, nullptr);
        moddata_folder_free(folder);
        merged_.push_back(data);
        return data;
    }
    // Message callback for the loader. The context is the caller's string or null, and with null
    // the message is dropped. Each message ends in a newline, so several can be told apart in one
    // string.
    static void collect(void* context, int32_t, const char* text) {
        if (context != nullptr) *static_cast<std::string*>(context) += std::string(text) + "\n";
    }
    // Installs the data, or uninstalls when given null, and returns the report lines the install
    // prints to stdout, which the tests search for their sentences.
    std::string install(const ModData* data) {
        testing::internal::CaptureStdout();
        moddata_install(data);
        return testing::internal::GetCapturedStdout();
    }
    test_support::ModsFolder mods_;
    // Owned here. Entries stay alive until TearDown, so a test can keep references into them, such
    // as the one new_stage_get returns.
    std::vector<ModData*> merged_;
    uint32_t saved_[kStageIdCount][kSceneOffsetCount];
};

using test_support::mod_toml::integer;
using test_support::mod_toml::text;

TomlValue number(double v) {
    TomlValue value;
    value.kind = kTomlFloat;
    value.number = v;
    return value;
}

// [[a, b, c], ...] or [[a, b, c, d, e], ...] of integers, the last item of each as given.
TomlValue rects(std::vector<std::vector<TomlValue>> entries) {
    TomlValue list;
    list.kind = kTomlArray;
    for (auto& entry : entries) {
        TomlValue item;
        item.kind = kTomlArray;
        item.items = std::move(entry);
        list.items.push_back(std::move(item));
    }
    return list;
}

TEST_F(NewStages, EntriesAreCheckedWithOneSentenceEach) {
    struct Case {
        const char* table;
        const char* key;
        TomlValue value;
        const char* error;  // empty: accepted
    };
    // The cases sit on both sides of each limit: donor 26 passes and 27 fails, vanilla 22 passes
    // and 23 fails, cell row 89 passes and 90 fails. Heights reach one further, to row 90, because
    // 90 cells in a line have 91 grid points. Corners are inclusive, so 0, 0, 89, 89 is the whole
    // map.
    const Case cases[] = {
        {"new_stage.28", "donor", integer(26), ""},
        {"new_stage.28", "vanilla", integer(22), ""},
        {"new_stage.23", "place.4.flags_e", integer(43), ""},
        {"new_stage.27", "env.1.fog_type", integer(2), ""},
        {"new_stage.27", "base.3.type", integer(6), ""},
        {"new_stage.27", "scenery.19", text("local:0:19"), ""},
        {"new_stage.22", "donor", integer(0),
         "[new_stage.<id>]: the id is 23 to 28 (27 and 28 are free; 23 to 26 are the retail game's unused stages)"},
        {"new_stage.29", "donor", integer(0),
         "[new_stage.<id>]: the id is 23 to 28 (27 and 28 are free; 23 to 26 are the retail game's unused stages)"},
        {"new_stage.27", "", integer(0),
         "new_stage.27: a member name is missing (donor, vanilla, scenery.<piece>, terrain.cells, terrain.heights, "
         "base.<n>.<member>, place.*, env.*)"},
        {"new_stage.27", "donor", integer(27),
         "new_stage.27.donor needs a retail stage, 0 to 26 (its scenery placements, lights, fog and bases are copied)"},
        {"new_stage.27", "vanilla", integer(23),
         "new_stage.27.vanilla needs a retail stage with a map, 0 to 22 (its terrain, world file, minimap, scenery, "
         "bases and base texts are taken by reference)"},
        {"new_stage.27", "scenery.20", text("a.dat"),
         "new_stage.27.scenery needs the placement it fills, 0 to 19 (scenery.0 = \"ground.dat\")"},
        {"new_stage.27", "scenery.3", integer(7),
         "new_stage.27.scenery.3 needs a file of the mod (an SBL archive) or a reference \"local:<stage>:<piece>\""},
        {"new_stage.27", "base.8.x", integer(1),
         "new_stage.27.base needs a base 0 to 7 and a member (base.0.x = 480; members x, y, z, radius, type, "
         "heading)"},
        {"new_stage.27", "base.0.bogus", integer(1),
         "new_stage.27.base.0 has no member \"bogus\" (members: x, y, z, radius, type, heading)"},
        {"new_stage.27", "terrain.water", rects({{integer(0), integer(0), integer(3)}}),
         "new_stage.27.terrain has two members: cells and heights (terrain.cells = [[row, column, id], ...])"},
        {"new_stage.27", "terrain.cells", rects({}),
         "new_stage.27.terrain.cells needs a list of 1 to 4096 entries, each [row, column, id] or [row0, column0, "
         "row1, column1, id]"},
        {"new_stage.27", "terrain.cells", rects({{integer(0), integer(0), integer(89), integer(89), integer(3)}}), ""},
        {"new_stage.27", "terrain.cells", rects({{integer(0), integer(3)}}),
         "new_stage.27.terrain.cells entry 1: [row, column, id] or [row0, column0, row1, column1, id]"},
        {"new_stage.27", "terrain.cells",
         rects({{integer(1), integer(1), integer(3)}, {integer(5), integer(5), integer(4), integer(9), integer(3)}}),
         "new_stage.27.terrain.cells entry 2: the second corner (row 4, column 9) comes before the first"},
        {"new_stage.27", "terrain.cells", rects({{integer(90), integer(0), integer(3)}}),
         "new_stage.27.terrain.cells entry 1: rows and columns are whole numbers 0 to 89 (the 90 x 90 cells)"},
        {"new_stage.27", "terrain.cells", rects({{integer(0), integer(0), integer(256)}}),
         "new_stage.27.terrain.cells entry 1: a cell id is a whole number 0 to 255"},
        {"new_stage.27", "terrain.heights", rects({{integer(90), integer(90), integer(-10000)}}), ""},
        {"new_stage.27", "terrain.heights", rects({{integer(91), integer(0), integer(0)}}),
         "new_stage.27.terrain.heights entry 1: rows and columns are whole numbers 0 to 90 (the 91 x 91 grid "
         "points)"},
        {"new_stage.27", "terrain.heights", rects({{integer(0), integer(0), number(10000.5)}}),
         "new_stage.27.terrain.heights entry 1: a height is a number from -10000 to 10000 (world units)"},
    };
    // A refused terrain list says that it changes no cell.
    const std::string keeps =
        "; none of the list is applied: the stage keeps the terrain it starts from (its vanilla stage's or its own "
        "file's)";
    for (const Case& c : cases) {
        // A fresh list and an empty error buffer for each case, so that a leftover edit or
        // sentence cannot make the next case pass.
        ModDataEditList edits;
        char error[400] = "";
        const int ok = moddata_add_entry(c.table, c.key, c.value, &edits, error, sizeof error);
        EXPECT_EQ(ok, c.error[0] == '\0' ? 1 : 0) << c.table << "." << c.key;
        // rfind with position 0 can match only at the start, so this is a prefix test. It takes in
        // terrain.water as well: an unknown terrain member gets the closing sentence just as a bad
        // list does.
        const bool terrain = std::string(c.key).rfind("terrain.", 0) == 0 && c.error[0] != '\0';
        EXPECT_EQ(error, std::string(c.error) + (terrain ? keeps : ""));
        // A refusal must leave no partial edit behind. A list whose second entry is bad adds
        // nothing, although its first entry was valid.
        if (ok) EXPECT_EQ(edits.size(), 1u);
        else EXPECT_TRUE(edits.empty());
    }
}

// Member edits write the new stage's own records (27 and 28 are the port's); a base's name is
// a text of the new stage's message range; terrain lists keep their rectangles in 8 bytes each.
TEST_F(NewStages, EntriesTargetTheNewStagesRecordsAndMessages) {
    ModDataEditList edits;
    char error[400] = "";
    ASSERT_TRUE(moddata_add_entry("new_stage.27", "place.9.flags_f", integer(0), &edits, error, sizeof error));
    ASSERT_TRUE(moddata_add_entry("new_stage.23", "base.3.heading", integer(-90), &edits, error, sizeof error));
    ASSERT_TRUE(moddata_add_entry("new_stage.23", "base.2.name", text("Fort"), &edits, error, sizeof error));
    ASSERT_TRUE(moddata_add_entry("new_stage.27", "terrain.cells",
                                  rects({{integer(2), integer(3), integer(99)}, {integer(1), integer(2), integer(5),
                                                                                 integer(6), integer(99)}}),
                                  &edits, error, sizeof error))
        << error;
    ASSERT_EQ(edits.size(), 4u);
    // An edit carries the address it will write, so comparing addresses proves which record and
    // which field the key was resolved to.
    EXPECT_EQ(edits[0].target, &new_stage_def(27)->place[9].flags_f);
    EXPECT_NE(new_stage_def(27), stage_def_get(26));
    EXPECT_EQ(edits[0].path, "new_stage.27.place.9.flags_f");
    // The key says heading while the record's field is angle; the cast is needed because targets
    // are byte pointers.
    EXPECT_EQ(edits[1].target, reinterpret_cast<uint8_t*>(&stage_base_rows[23][3].angle));
    EXPECT_EQ(edits[1].path, "new_stage.23.base.3.heading");
    EXPECT_EQ(edits[2].kind, kEditText);
    // Each new stage has 16 message ids, counted from 5015 by stage id: 8 names of kind 0, then 8
    // of kind 1. Base 2 of stage 23 is therefore 5015 + 368 + 2 = 5385.
    EXPECT_EQ(edits[2].value, 5015 + 16 * 23 + 2);
    EXPECT_EQ(edits[2].path, "text." + std::to_string(5015 + 16 * 23 + 2));  // merged like a [text] entry
    EXPECT_EQ(edits[3].kind, kEditNewStage);
    // For a terrain list the value is the number of rectangles, not a number to write.
    EXPECT_EQ(edits[3].value, 2);
    // A rectangle is packed as row0, column0, row1, column1 in one byte each, then the value as a
    // float in little-endian order: 99.0 is 0x42C60000, hence 00 00 C6 42. The three-number entry
    // [2, 3, 99] becomes a rectangle with both corners at 2, 3.
    const std::vector<uint8_t> expected = {2, 3, 2, 3, 0, 0, 0xC6, 0x42, 1, 2, 5, 6, 0, 0, 0xC6, 0x42};
    EXPECT_EQ(edits[3].bytes, expected);
    const int32_t stages[] = {27, 23, 23, 27};
    for (size_t i = 0; i < edits.size(); ++i) EXPECT_EQ(edits[i].stage_id, stages[i]) << edits[i].path;
}

// The own id is -1 for a base past 7 or a stage outside the new range. The shown id then falls
// back to the retail name, or to message 1 where there is none. Stage 27 gives 5015 + 16 * 27 =
// 5447, and kind 1 adds 8 for 5455. Retail stage 22 starts at 2134 + 22 * 8.
TEST_F(NewStages, StageMessageIdsOfNewAndRetailStages) {
    struct Case {
        int stage, base, kind, own, shown;
    } cases[] = {
        {27, 0, 0, 5447, 5447}, {27, 0, 1, 5455, 5455}, {23, 7, 1, 5391 + 7, 5391 + 7},
        {27, 8, 0, -1, 1},      {22, 0, 0, -1, 2134 + 176}, {29, 0, 0, -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stage_new_base_name_id(c.stage, c.base, c.kind), c.own) << c.stage << " " << c.base;
        EXPECT_EQ(stage_base_name_id(c.stage, c.base, c.kind), c.shown) << c.stage << " " << c.base;
    }
}

// With neither donor nor vanilla there is nothing to copy, so the records come from the empty
// defaults with the single edit on top.
TEST_F(NewStages, ANewStageOfOneBaseEntryStartsEmpty) {
    ModData* data = merge("lone", "[new_stage.27]\nbase.0.x = 480.0\n");
    const std::string out = install(data);
    EXPECT_NE(out.find("[mods] new stage 27 (\"lone\"): starts empty, 0 scenery piece(s), Model/LOCAL27.MRG 0x0 "
                       "bytes\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(stage_is_new(27));
    const StageDef* def = stage_def_get(27);
    ASSERT_NE(def, nullptr);
    for (const ScenePlacement& place : def->place) EXPECT_EQ(place.model_id, kPlacementEmpty);
    const StageBaseDef* bases = stage_bases(27);
    // Giving a base a position does not make it exist: x is written, but the kind stays none until
    // the mod sets a type.
    EXPECT_EQ(bases[0].x, 480.0f);
    EXPECT_EQ(bases[0].kind, kStageBaseNone);
    for (int32_t b = 1; b < kStageBases; ++b) {
        EXPECT_EQ(bases[b].kind, kStageBaseNone);
        EXPECT_EQ(bases[b].radius, 10);
    }
}

// A stage taken by reference gets the retail stage's non-empty pieces where the mod gives
// none, and aliases its base texts until the mod names a base.
TEST_F(NewStages, AStageTakenByReferenceFillsItsSceneryAndTextsFromTheRetailStage) {
    mods_.put("ref/ground.dat", test_support::mod_model_archive());
    std::string said;
    ModData* data =
        merge("ref", "[new_stage.27]\nvanilla = 4\nscenery.0 = 'ground.dat'\nbase.1.name = 'Fort'\n", &said);
    EXPECT_EQ(said, "");  // the model archive passes the scan
    // Collecting turns the merged edits into NewStage entries and returns how many there are. It
    // changes no game table, so the layout can be checked here before the install.
    ASSERT_EQ(new_stages_collect(data, nullptr, nullptr), 1);
    const NewStage& stage = *new_stage_get(data, 0);
    // The vanilla key also sets the donor: the stage's own records start as a copy of the same
    // retail stage its files come from.
    EXPECT_EQ(stage.donor, kDiscStage);
    EXPECT_EQ(stage.pieces[0].kind, kPieceFile);
    EXPECT_EQ(stage.pieces[2].kind, kPieceDisc);
    EXPECT_STREQ(stage.pieces[2].archive, "Model/LOCAL04.MRG");
    // A disc piece points into the retail stage's archive, so its offset is the one from the
    // fixture's table. Its place in the new stage's archive is a different number, checked below.
    EXPECT_EQ(stage.pieces[2].offset, 64u);
    EXPECT_EQ(stage.pieces[5].size, 96u);
    for (int32_t k : {1, 3, 4, 6, 19}) EXPECT_EQ(stage.pieces[k].kind, kPieceNone) << k;
    // The pieces are packed one after another: the mod's archive takes 0 to 384, piece 2 adds 32
    // bytes up to 416, and piece 5 adds 96 up to 512, the 0x200 bytes of the install's report.
    const uint32_t expected[kSceneOffsetCount] = {0,   384, 384, 416, 416, 416, 512, 512, 512, 512, 512,
                                                  512, 512, 512, 512, 512, 512, 512, 512, 512, 512};
    EXPECT_EQ(std::memcmp(stage.offsets, expected, sizeof expected), 0);

    const std::string out = install(data);
    EXPECT_NE(out.find("[mods] new stage 27 (\"ref\"): starts as retail stage 4 by reference (its terrain, world file, "
                       "scenery, bases and base texts), 3 scenery piece(s), Model/LOCAL27.MRG 0x200 bytes\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(std::memcmp(g_stage_scene_offsets[27], expected, sizeof expected), 0);
    char own[200], retail[200];
    int exact = 0;
    // Base 3 was not named, so its message in the new stage's range must read the same as the
    // retail stage's. Base 1, checked after it, has the mod's text.
    textbank_to_text(stage_new_base_name_id(27, 3, 1), own, sizeof own, &exact);
    textbank_to_text(stage_retail_base_name_id(4, 3, 1), retail, sizeof retail, &exact);
    EXPECT_STREQ(own, retail);
    textbank_to_text(stage_new_base_name_id(27, 1, 0), own, sizeof own, &exact);
    EXPECT_STREQ(own, "Fort");
}

// The scene loader sets a stage's piece up as a model archive: a file that is none is
// refused when the mod is read, and the placement stays empty.
TEST_F(NewStages, ASceneryFileThatIsNoModelArchiveIsRefused) {
    mods_.put("junk/ground.dat", std::string(40, 'g'));
    std::string said;
    ModData* data = merge("junk", "[new_stage.27]\ndonor = 0\nscenery.0 = 'ground.dat'\n", &said);
    EXPECT_NE(said.find("data/stages.toml line 3: new_stage.27.scenery.0: refused ground.dat: "), std::string::npos)
        << said;
    // The refusal costs the one entry and not the stage: the donor line still counts, so a stage
    // is collected with that piece empty.
    ASSERT_EQ(new_stages_collect(data, nullptr, nullptr), 1);
    EXPECT_EQ(new_stage_get(data, 0)->pieces[0].kind, kPieceNone);
}

TEST_F(NewStages, InstallCopiesTheDonorAndAReinstallWithoutItPutsStagesBack) {
    // The test disc's stage 2 has models in rows 0 to 3 and empty rows (9999) after them.
    StageBaseDef saved[kStageBases];
    std::memcpy(saved, stage_base_rows[2], sizeof saved);
    // Recognisable values in the donor's rows show that the bases are really copied. This is the
    // game's own table, which the fixture does not save, hence the copy above and the restore at
    // the end of the test.
    for (StageBaseDef& base : stage_base_rows[2]) base = StageBaseDef{5, 6, 7, 4, 1, 30};
    mods_.put("copy/ground.dat", test_support::mod_model_archive());
    ModData* data = merge("copy", "[new_stage.28]\ndonor = 2\nscenery.0 = 'ground.dat'\nscenery.5 = 'ground.dat'\n"
                                  "base.0.type = 3\nplace.0.flags_f = 7\n");
    // Stage 23 is a retail id that this mod leaves alone; its total size is compared after the
    // reinstall to show that undoing stage 28 does not reach it.
    const uint32_t before23 = g_stage_scene_offsets[23][kSceneryPieces];
    const std::string out = install(data);
    EXPECT_NE(out.find("[mods] new stage 28 (\"copy\"): starts as a copy of a retail stage, 2 scenery piece(s), "
                       "Model/LOCAL28.MRG 0x300 bytes\n"),
              std::string::npos)
        << out;
    const StageDef* def = stage_def_get(28);
    const StageDef& donor = game_stage_table.stage[2];
    // The install gives a filled placement a model id of its own, for stage 28 it is 7800 plus the
    // placement's number.
    EXPECT_EQ(def->place[0].model_id, 7800);
    EXPECT_EQ(def->place[5].model_id, 7805);
    // The donor has a model in this row, yet the copy is empty: a donor lends its placement flags,
    // lights, fog and bases but not its scenery pieces, so a row without a file of the mod shows
    // nothing.
    EXPECT_EQ(def->place[1].model_id, kPlacementEmpty);
    // The donor's model row keeps its flags (then the mod's edit); its empty row takes the
    // flags that show the piece at every time of day.
    EXPECT_EQ(def->place[0].flags_e, donor.place[0].flags_e);
    EXPECT_EQ(def->place[0].flags_f, 7);
    EXPECT_EQ(def->place[5].flags_e, 0x2B);
    EXPECT_EQ(def->place[5].flags_f, 0xC0);
    EXPECT_EQ(std::memcmp(def->env, donor.env, sizeof def->env), 0);
    EXPECT_EQ(stage_bases(28)[0].kind, 3);
    EXPECT_EQ(stage_bases(28)[1].x, 5.0f);
    // Pieces 1 to 4 are empty, so piece 5 starts where piece 0 ended, at 384, and ends at 768, the
    // 0x300 bytes reported above.
    EXPECT_EQ(g_stage_scene_offsets[28][1], 384u);
    EXPECT_EQ(g_stage_scene_offsets[28][5], 384u);
    EXPECT_EQ(g_stage_scene_offsets[28][kSceneryPieces], 768u);

    // An install without data is the reinstall under test: it must clear what the previous install
    // wrote for stage 28, not merely stop adding to it.
    install(nullptr);
    std::memcpy(stage_base_rows[2], saved, sizeof saved);
    EXPECT_FALSE(stage_is_new(28));
    EXPECT_EQ(stage_def_get(28)->place[0].model_id, kPlacementEmpty);
    for (int32_t b = 0; b < kStageBases; ++b) EXPECT_EQ(stage_bases(28)[b].kind, kStageBaseNone);
    for (int32_t i = 0; i < kSceneOffsetCount; ++i) EXPECT_EQ(g_stage_scene_offsets[28][i], 0u);
    EXPECT_EQ(g_stage_scene_offsets[23][kSceneryPieces], before23);
}

// Piece 0 fills the buffer to the last byte, so it still fits, and a single further byte is one
// too many. The layout changes the array it is given: the dropped piece becomes kPieceNone and
// takes no room, so the total stays at the buffer's size.
TEST_F(NewStages, LayoutOfAFullSceneBufferDropsTheNextPiece) {
    SceneryPiece pieces[kSceneryPieces];
    pieces[0].kind = kPieceFile;
    pieces[0].size = kSceneBufferBytes;
    pieces[4].kind = kPieceDisc;
    pieces[4].size = 1;
    uint32_t offsets[kSceneOffsetCount];
    std::vector<std::string> said;
    // The callback is a plain function pointer, so the lambda may not capture; the list of
    // messages travels through the context argument.
    scenery_layout(
        pieces, offsets, "new_stage", "stage", 27, "big",
        [](void* context, const char* t) { static_cast<std::vector<std::string>*>(context)->push_back(t); }, &said);
    EXPECT_EQ(offsets[1], kSceneBufferBytes);
    EXPECT_EQ(offsets[20], kSceneBufferBytes);
    EXPECT_EQ(pieces[0].kind, kPieceFile);
    EXPECT_EQ(pieces[4].kind, kPieceNone);
    EXPECT_EQ(said, std::vector<std::string>{"new_stage.27.scenery.4 (\"big\"): the stage's scenery would not fit the "
                                             "game's scene buffer (0x2000000 bytes); this piece is left out"});
}

TEST_F(NewStages, TerrainPatchesWriteCellsAndGridPointsWithinTheGrid) {
    // Corners are inclusive and rectangles are clipped to the grid. Cells 88 to 95 in both
    // directions keep rows and columns 88 and 89, 2 * 2 = 4 writes. Heights 0 to 95 keep 91 * 91
    // points. A rectangle with reversed corners or one starting outside the grid writes nothing.
    // The count adds cells and grid points together.
    struct Case {
        std::vector<TerrainRect> cells, heights;
        int32_t written;
    } cases[] = {
        {{{0, 0, 89, 89, 3}}, {}, 8100},
        {{}, {{0, 0, 95, 95, -2}}, 91 * 91},
        {{{88, 88, 95, 95, 3}}, {}, 4},
        {{{5, 5, 4, 9, 3}, {90, 0, 95, 3, 3}, {0, 9, 0, 8, 3}}, {}, 0},
        {{{1, 2, 1, 2, 3}}, {{90, 90, 90, 90, 1}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> terrain(kTerrainFileBytes, 0);
        NewStage stage;
        stage.cells = c.cells;
        stage.heights = c.heights;
        EXPECT_EQ(terrain_patch_apply(terrain.data(), stage), c.written);
    }
    std::vector<uint8_t> terrain(kTerrainFileBytes, 0);
    NewStage stage;
    // A cell is one byte, so its float value loses the fraction: 17.9 is stored as 17, not rounded
    // to 18.
    stage.cells = {{2, 3, 2, 4, 17.9f}};
    stage.heights = {{90, 90, 90, 90, -1.5f}, {0, 1, 0, 1, 2.0f}};
    terrain_patch_apply(terrain.data(), stage);
    EXPECT_EQ(terrain[kTerrainCellsOffset + 90 * 2 + 3], 17);
    EXPECT_EQ(terrain[kTerrainCellsOffset + 90 * 2 + 4], 17);
    EXPECT_EQ(terrain[kTerrainCellsOffset + 90 * 2 + 5], 0);
    // The heights come first in the file, 91 to a row, as big-endian floats of 4 bytes. Point 90,
    // 90 is number 91 * 90 + 90 = 8280, and point 0, 1 is at byte 4. The cells use a stride of 90
    // instead, so the two indexes must not be mixed.
    EXPECT_EQ(platform::load_be_f32(&terrain[4 * (91 * 90 + 90)]), -1.5f);
    EXPECT_EQ(platform::load_be_f32(&terrain[4]), 2.0f);
}

TEST_F(NewStages, TheCellCheckCountsCellsNoBattleCanUse) {
    char reason[300];
    // The wall id counts as usable although nobody fights on it, and the shallows id is judged by
    // the arena it stands for rather than by its own number.
    EXPECT_EQ(terrain_id_usable(kTerrainWallId, reason, sizeof reason), 1);
    EXPECT_EQ(terrain_id_usable(kTerrainShallowsId, reason, sizeof reason),
              arena_can_hold_battle(kTerrainShallowsArena, reason, sizeof reason));
    EXPECT_EQ(terrain_id_usable(60, reason, sizeof reason), 0);

    std::vector<uint8_t> cells(kTerrainCells, kTerrainWallId);
    // Three bad cells in three rows, the first of them not in column 0, so that swapping row and
    // column in the result would be noticed.
    cells[90 * 7 + 12] = 60;
    cells[90 * 8] = 60;
    cells[90 * 9] = 45;
    int32_t column = -1, row = -1, id = -1;
    char message[300] = "";
    // Without a comparison each bad cell counts. The position, id and message describe the first
    // one in row order: index 90 * 7 + 12 gives row 7, column 12.
    EXPECT_EQ(terrain_cells_check(cells.data(), nullptr, &column, &row, &id, message, sizeof message), 3);
    EXPECT_EQ(column, 12);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(id, 60);
    char expected[300];
    arena_can_hold_battle(60, expected, sizeof expected);
    EXPECT_STREQ(message, expected);
    // Cells equal to the comparison's are not counted.
    std::vector<uint8_t> compare = cells;
    // The comparison now differs from the cells in row 9 alone, so the two cells with id 60 drop
    // out of the count and the first hit moves to row 9.
    compare[90 * 9] = 0;
    EXPECT_EQ(terrain_cells_check(cells.data(), compare.data(), &column, &row, &id, message, sizeof message), 1);
    EXPECT_EQ(row, 9);
}

TEST_F(NewStages, MissionsOnStagesNoModDefinesAreNamed) {
    ModData* data = merge("far", "[mission.1.0]\nstage = 28\n[mission.1.1]\nstage = 25\n[mission.0.3]\nstage = 27\n"
                                 "[new_stage.27]\ndonor = 0\n");
    const std::string out = install(data);
    EXPECT_NE(out.find("[mods] mission v01 is played on stage 28, which no installed mod defines ([new_stage.28]): the "
                       "map has no bases and no scenery\n"),
              std::string::npos)
        << out;
    // No mod defines stage 25 either, but it is one of the retail game's unused stages, so it is
    // not reported. Stage 27 is defined by the same mod.
    EXPECT_EQ(out.find("stage 25, which"), std::string::npos) << out;
    EXPECT_EQ(out.find("stage 27, which"), std::string::npos) << out;
}

// A set resolved on a disc with stage 4's map files: the stage taken by reference gets its
// terrain (patched), world file and minimap; a patch with nothing to go on is refused.
class NewStageFiles : public NewStages {
protected:
    // The base SetUp runs first, so the offsets table describes stage 4 before the disc is opened.
    // Cell 5 of row 0 gets id 60, which no battle can use; it marks the disc's terrain and gives
    // the terrain check one cell to find.
    void SetUp() override {
        NewStages::SetUp();
        std::vector<uint8_t> terrain(kTerrainFileBytes, kTerrainWallId);
        terrain[kTerrainCellsOffset + 5] = 60;
        disc_test::DiscSpec spec;
        // The minimap archive has 23 records of 4672 bytes, for stages 0 to 22, so a new stage's
        // record lies past the end of the disc's archive.
        spec.extra_files = {{"map004_map_004.dat", terrain},
                            {"map004W.dat", std::vector<uint8_t>(1236, 0x44)},
                            {"Texture/MINIMAP.MRG", std::vector<uint8_t>(23 * 4672, 0x4D)}};
        disc_test::write_disc(dir_.file("disc.gcm"), spec);
        ASSERT_TRUE(dvd_open_disc(dir_.file("disc.gcm").c_str()));
    }
    void TearDown() override {
        NewStages::TearDown();
        dvd_close_disc();
    }
    // Scans the mods folder and resolves the mods found there, keeping the printed report in
    // said_. The test must have written its mods by then, and it has to free both the returned set
    // and catalog_ itself.
    ModSet* resolve() {
        testing::internal::CaptureStdout();
        catalog_ = mods_scan(mods_.path().c_str());
        ModSet* set = mods_resolve(catalog_, "", "", 1);
        said_ = testing::internal::GetCapturedStdout();
        return set;
    }
    // Called by the tests themselves; gtest does not run it. The set is released before the
    // catalog it was resolved from.
    void TearDownSet(ModSet* set) {
        mods_set_release(set);
        mods_catalog_free(catalog_);
    }
    test_support::TempDir dir_;
    ModCatalog* catalog_ = nullptr;
    std::string said_;
};

// A mod's file at a retail map file's path never stands in for the disc's, even once
// its set is installed and serves that path.
TEST_F(NewStageFiles, TheRetailMapFilesAreTheDiscsWhileAModServesThatPath) {
    mods_.put("swap/files/map004_map_004.dat", std::string(kTerrainFileBytes, '\x11'));
    ModSet* set = resolve();
    test_support::capture_stdout([&] { mods_install(set); });
    const uint8_t* terrain = retail_terrain(kDiscStage);
    ASSERT_NE(terrain, nullptr);
    // The mod's file is filled with 0x11, so reading 60 here proves that the bytes came from the
    // disc.
    EXPECT_EQ(terrain[kTerrainCellsOffset + 5], 60);
    test_support::capture_stdout([] { mods_install(nullptr); });
    mods_catalog_free(catalog_);
}

// Stage 4's terrain file served from memory, counting the times it is opened.
struct CountedTerrain {
    std::vector<uint8_t> bytes;
    int32_t opens = 0;
    // The read position is shared by all opens and goes back to 0 at each one, which is enough for
    // a file read from start to end by one reader at a time.
    int64_t at = 0;
};
CountedTerrain g_counted_terrain;

// The entries are, in order, open, close, read and seek. Opens are the ones counted, since one
// read of the file may come as several read calls.
const OverlayCallbacks kCountingCallbacks = {
    [](void*, uint32_t) -> void* {
        ++g_counted_terrain.opens;
        g_counted_terrain.at = 0;
        return &g_counted_terrain;
    },
    [](void*) {},
    [](void*, void* buffer, int64_t length) -> int64_t {
        const int64_t left = static_cast<int64_t>(g_counted_terrain.bytes.size()) - g_counted_terrain.at;
        // Reads are cut at the end of the file: with 2 bytes left, a request for 4 returns 2. The
        // lower bound of 0 covers a position past the end, which the seek below does not prevent.
        const int64_t n = std::max<int64_t>(0, std::min(length, left));
        std::memcpy(buffer, g_counted_terrain.bytes.data() + g_counted_terrain.at, static_cast<size_t>(n));
        g_counted_terrain.at += n;
        return n;
    },
    [](void*, int64_t offset, int32_t whence) -> int64_t {
        const int64_t base = whence == SEEK_CUR ? g_counted_terrain.at
                             : whence == SEEK_END ? static_cast<int64_t>(g_counted_terrain.bytes.size())
                                                  : 0;
        g_counted_terrain.at = base + offset;
        return g_counted_terrain.at;
    },
};

// Scans the folder with stage 4's terrain file served by the counting callbacks, and
// ends the process with the number of times it was opened.
[[noreturn]] void exit_with_terrain_opens_of_a_scan(const std::string& folder) {
    g_counted_terrain.bytes.assign(kTerrainFileBytes, kTerrainWallId);
    platform_dvd_overlay_callbacks(&kCountingCallbacks);
    const OverlayFileDesc file = {"/map004_map_004.dat", nullptr, kTerrainFileBytes};
    platform_dvd_overlay_files(&file, 1, nullptr);
    testing::internal::CaptureStdout();
    mods_catalog_free(mods_scan(folder.c_str()));
    testing::internal::GetCapturedStdout();
    // Goes to stderr because that is the stream gtest's exit tests match their pattern against.
    std::fprintf(stderr, "opened %d times\n", g_counted_terrain.opens);
    // _Exit ends the process at once, without destructors or exit handlers, and hands the count
    // over as the exit code.
    std::_Exit(g_counted_terrain.opens);
}

// A scan keeps the disc's map files and takes the terrain checks' cells from them: each
// file is read once. Run in a fresh process, since a process keeps them from its first scan.
TEST_F(NewStageFiles, AScanReadsEachOfTheDiscsMapFilesOnce) {
    // The threadsafe style starts the test program anew for the child, which runs this test from
    // its SetUp on. The default style may fork instead and would inherit map files kept by an
    // earlier scan.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 1 stands for one open here, not for a failure. The message is matched as well,
    // since an exit code can be cut to its low 8 bits.
    EXPECT_EXIT(exit_with_terrain_opens_of_a_scan(mods_.path()), ::testing::ExitedWithCode(1), "opened 1 times");
}

TEST_F(NewStageFiles, AStageByReferenceGetsTheRetailMapFilesAndItsPatch) {
    mods_.put("ref/data/stage.toml", "[new_stage.27]\nvanilla = 4\nterrain.cells = [[0, 0, 0, 3, 99]]\n");
    mods_.put("lost/data/stage.toml", "[new_stage.28]\nterrain.heights = [[0, 0, 5.0]]\n");
    ModSet* set = resolve();
    const FileOverride* terrain = mods_file_override_find(set, "map027_map_027.dat");
    ASSERT_NE(terrain, nullptr) << said_;
    ASSERT_EQ(terrain->bytes.size(), kTerrainFileBytes);
    EXPECT_EQ(terrain->source, "(stage 4's terrain by reference, patched)");
    EXPECT_EQ(terrain->bytes[kTerrainCellsOffset + 3], kTerrainWallId);
    // Column 5 lies outside the patched columns 0 to 3, so it still has the disc's id.
    EXPECT_EQ(terrain->bytes[kTerrainCellsOffset + 5], 60);
    EXPECT_NE(said_.find("[mods] new_stage.27 (\"ref\"): terrain patch: 1 cell rectangle(s) and 0 height "
                         "rectangle(s), 4 cells and grid points written\n"),
              std::string::npos)
        << said_;
    // The name is found in another letter case than the label's, so the lookup ignores case while
    // the label keeps the spelling the disc needs.
    const FileOverride* world = mods_file_override_find(set, "MAP027W.DAT");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->bytes, std::vector<uint8_t>(1236, 0x44));
    EXPECT_EQ(world->source, "(stage 4's world file by reference)");
    EXPECT_EQ(world->label, "map027W.dat");  // the game opens it so, and the disc matches names as spelt
    EXPECT_EQ(mods_file_override_find(set, "map028_map_028.dat"), nullptr);

    const ArchiveOverrides* minimap = nullptr;
    for (const ArchiveOverrides& archive : set->archives)
        if (archive.archive_path == "texture/minimap.mrg") minimap = &archive;
    ASSERT_NE(minimap, nullptr);
    ASSERT_EQ(minimap->records.size(), 1u);
    EXPECT_EQ(minimap->records[0].record, 27u);
    // The record is served at stage 27's place in the archive, while its bytes are read from stage
    // 4's, at 4 * 4672 = 18688.
    EXPECT_EQ(minimap->records[0].offset, 27u * 4672);
    EXPECT_EQ(minimap->records[0].source, "disc:Texture/MINIMAP.MRG");
    EXPECT_EQ(minimap->records[0].source_offset, 4u * 4672);

    std::vector<std::string> conflicts = set->conflicts;
    const int32_t ref = mods_find(set, "ref");
    const int32_t lost = mods_find(set, "lost");
    char message[600];
    int32_t severity = -1;
    std::string ref_messages, lost_messages;
    // Messages are numbered from 0 for each mod, and the loop ends when the call finds no message
    // n. Joining them lets the checks ignore their order.
    for (int32_t n = 0; mods_message_get(set, ref, n, &severity, message, sizeof message); ++n) ref_messages += message;
    for (int32_t n = 0; mods_message_get(set, lost, n, &severity, message, sizeof message); ++n)
        lost_messages += message;
    EXPECT_NE(ref_messages.find("new_stage.27: the minimap is stage 4's and does not show the 1 changed cell "
                                "rectangle(s); give the stage its own (files/Texture/MINIMAP.MRG/027.tpl)"),
              std::string::npos)
        << ref_messages;
    EXPECT_NE(lost_messages.find("new_stage.28: the terrain patch has no terrain to go on (no vanilla stage, no "
                                 "files/map028_map_028.dat of the mod); it is not applied"),
              std::string::npos)
        << lost_messages;
    // Cell 5 of the copied terrain holds an id no battle can use (arena 60 does not exist).
    char reason[300];
    arena_can_hold_battle(60, reason, sizeof reason);
    // Compared as a whole list: the copied cell is the single conflict, and the patch that was not
    // applied is a message of its mod instead.
    EXPECT_EQ(conflicts, std::vector<std::string>{"new_stage.27 (\"ref\"): 1 cell of the terrain map027_map_027.dat "
                                                  "(ref) holds an id no battle can use, the first id 60 at column 5, "
                                                  "row 0: " +
                                                  std::string(reason) +
                                                  "; give the stage a terrain of its own (files/map027_map_027.dat)"});
    // Comes last because terrain, world and minimap point into the set.
    TearDownSet(set);
}

}  // namespace
