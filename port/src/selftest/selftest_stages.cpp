// The "stages" group: the rows the program keeps for stages 23 to 29 past the
// retail ones; [new_stage.<id>] entries and disc piece references taken or
// refused; and a mod's stage 27 (a copy of stage 0 with a piece of its own, two
// disc pieces and a minimap record) scanned, installed, loaded by the game's
// scene loader and gone again after an uninstall.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/scene_archive.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/scenery_piece.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_images.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// Takes the new-stage feature from its parsing to its removal. selftest_stages builds a temporary
// mod folder and calls rows before and after stage_mod, so the second call shows whether the
// uninstall restored the tables. entries only translates single values and resolves references,
// while stage_mod scans two mods, installs, loads through the game's own loader and uninstalls.
// The checks read shared program state (the stage records, g_stage_scene_offsets, the model slots
// and the minimap asset), so their order matters: rows holds only while no mod is installed, and
// the loader checks only after the install.
constexpr size_t kErrorBytes = 300;
constexpr int32_t kStage = 27;
// Piece p of a scene belongs in slot 20 + p, so piece 0 is slot 0x14, piece 9 is 0x1D and piece 19
// is 0x27.
constexpr int32_t kSceneSlotFirst = 20;
constexpr int32_t kSceneSlotCount = 20;
constexpr int32_t kSceneKindStageLoad = 1;
constexpr uint32_t kPieceAlign = 32;
// A tpl field can hold this value instead of a pointer while its record is not there yet, so a
// null test alone does not prove a loaded minimap.
constexpr uint32_t kPendingMarker = 0x80000000u;
constexpr uint32_t kRetailStage23End = 0x617A0;  // where the retail disc's stage 23 ends piece 19
// Byte offset into StageDef from which stage_mod compares a new stage with its donor, up to the
// end of the record. It has to follow any change to the layout in front of the lights.
constexpr int32_t kLightsOffset = 560;
constexpr char kStageArchive[] = "Model/LOCAL27.MRG";

// Rounds up to the next multiple of 32: 0 stays 0, 1 becomes 32, 32 stays 32 and 33 becomes 64.
uint32_t round_up(uint32_t bytes) { return (bytes + kPieceAlign - 1) / kPieceAlign * kPieceAlign; }

// A missing row counts as not empty, so a stage without a row in the base table fails the check
// instead of being read through null.
bool base_row_empty(int32_t stage) {
    const StageBaseDef* row = stage_bases(stage);
    if (row == nullptr) return false;
    for (int32_t b = 0; b < kStageBases; ++b)
        if (row[b].kind != kStageBaseNone) return false;
    return true;
}

// Looks at every word of the row, the closing offset included. The stage is used as an index
// without a range test, so callers must pass one the table has.
bool table_empty(int32_t stage) {
    for (int32_t i = 0; i < kSceneOffsetCount; ++i)
        if (g_stage_scene_offsets[stage][i] != 0) return false;
    return true;
}

// Holds only with no mod installed, since it expects stage_is_new to be false for every id from
// kNewStageFirst up. The name tells the two runs apart in the report.
void rows(SelftestReporter& report, const char* name) {
    bool empty = true;
    for (int32_t stage = kNewStageFirst; stage < kStageIdCount; ++stage)
        empty = empty && base_row_empty(stage) && !stage_is_new(stage);
    report.checkf(empty,
                  "stages, %s: the base rows of stages 23 to 29 hold no base (25 to 29 are the PC's rows past the "
                  "console's table)",
                  name);
    const bool tables_empty = table_empty(27) && table_empty(28) && table_empty(29);
    if (const char* reason = selftest_no_retail_reason()) {
        // Where piece 19 ends is the retail disc's figure; elsewhere stage 23's table is
        // held to what the disc's archive gives (all empty when it has none), which
        // shows it put back after a mod.
        uint32_t disc[kSceneOffsetCount] = {};
        char message[160];
        // The array starts out zeroed, so a stage 23 archive that yields no offsets compares as an
        // empty table. The memcmp then covers all the words, including the one that ends the last
        // piece.
        scene_archive_read_offsets("Model/LOCAL23.MRG", kSceneryPieces, disc, message, sizeof message);
        report.checkf(tables_empty && std::memcmp(g_stage_scene_offsets[23], disc, sizeof disc) == 0,
                      "stages, %s: the scenery offset tables of 27 to 29 are empty and 23's is what the disc's "
                      "Model/LOCAL23.MRG gives",
                      name);
        report.skip("stages, %s: stage 23's piece 19 ends at 0x%X (needs the retail disc: %s)", name,
                    kRetailStage23End, reason);
    } else {
        // Entry p is where piece p starts and entry p + 1 where it ends, so the end of piece 19
        // stands at index kSceneryPieces, one past the last piece.
        report.checkf(tables_empty && g_stage_scene_offsets[23][kSceneryPieces] == kRetailStage23End,
                      "stages, %s: the scenery offset tables of 27 to 29 are empty and 23's is the disc's (piece 19 "
                      "ends at 0x%X)",
                      name, kRetailStage23End);
    }
    const StageDef* blank = stage_def_get(kStage);
    report.checkf(blank != nullptr && blank->place[0].model_id == kPlacementEmpty,
                  "stages, %s: stage_def_get(27) is the blank record (its first placement is no model)", name);
}

// One entry through the translation: a string value when one is given, else the integer.
int entry(const char* section, const char* key, const char* text, int64_t number, char* error) {
    // When text is given the number is ignored, which is why the string cases pass 0 for it.
    TomlValue value;
    if (text != nullptr) {
        value.kind = kTomlString;
        value.text = text;
    } else {
        value.kind = kTomlInteger;
        value.integer = number;
    }
    // The edits go into a local list that is dropped on return, so an accepted entry changes no
    // stage and needs no undoing.
    ModDataEditList edits;
    // Callers reuse one buffer for many calls. Clearing it keeps an earlier refusal's text from
    // being matched by a later has().
    error[0] = '\0';
    return moddata_add_entry(section, key, value, &edits, error, kErrorBytes);
}

bool has(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

void entries(SelftestReporter& report) {
    char error[kErrorBytes];
    // Each entry stands for one family of keys, and between them they use both the first new id
    // (23) and the last (28). The chain stops at the first entry refused.
    report.check(entry("new_stage.27", "donor", nullptr, 5, error) &&
                     entry("new_stage.28", "scenery.19", "local:0:19", 0, error) &&
                     entry("new_stage.27", "base.3.type", nullptr, 6, error) &&
                     entry("new_stage.23", "place.4.flags_e", nullptr, 43, error) &&
                     entry("new_stage.27", "env.1.fog_type", nullptr, 2, error),
                 "entries: donor, scenery, base, place and env members of [new_stage.23..28] resolve");
    // The refusal must also name the allowed range, so an entry refused for some other reason does
    // not count. The text is tested here because the next entry() call overwrites it.
    const bool retail = !entry("new_stage.22", "donor", nullptr, 0, error) && has(error, "23 to 28");
    report.check(retail && !entry("new_stage.29", "donor", nullptr, 0, error),
                 "entries: a new stage id outside 23..28 is refused (22 is a retail stage, 29 would end past the stage "
                 "table)");
    // Each entry breaks one rule just past its limit: pieces run 0 to 19, bases 0 to 7, and donor
    // 27 is itself a new stage. The last one passes the integer 7 where a scenery key takes a
    // string.
    report.check(!entry("new_stage.27", "donor", nullptr, 27, error) &&
                     !entry("new_stage.27", "scenery.20", "a.dat", 0, error) &&
                     !entry("new_stage.27", "base.8.x", nullptr, 1, error) &&
                     !entry("new_stage.27", "base.0.bogus", nullptr, 1, error) &&
                     !entry("new_stage.27", "scenery.3", nullptr, 7, error),
                 "entries: a donor that is no retail stage, a piece past 19, a base past 7, an unknown base member and a "
                 "scenery number are refused");
    report.check(entry("mission.0.0", "stage", nullptr, 28, error) && !entry("mission.0.0", "stage", nullptr, 29, error),
                 "entries: a mission may name stages 0 to 28 (27 and 28 are the new stages)");

    char path[kSceneArchivePathBytes] = {};
    uint32_t offset = 0, length = 0;
    const uint32_t* t = scene_retail_offsets(0, 0);
    // The length comes from two neighbouring offsets, t[20] - t[19]. The null test on t stands
    // before both uses, so a disc without that table fails the check rather than crashing.
    report.check(stage_asset_ref_resolve("local:0:19", path, sizeof path, &offset, &length, error, kErrorBytes) &&
                     std::strcmp(path, "Model/LOCAL00.MRG") == 0 && t != nullptr && offset == t[19] &&
                     length == t[20] - t[19],
                 "references: local:0:19 is piece 19 of Model/LOCAL00.MRG at the disc's offsets");
    report.check(stage_asset_ref_resolve("battle:2:1", path, sizeof path, &offset, &length, error, kErrorBytes) &&
                     std::strcmp(path, "Model/BATTLE02.MRG") == 0,
                 "references: battle:2:1 is piece 1 of Model/BATTLE02.MRG");
    // Stage 23 is a valid stage number here, so the message must say the piece is empty. It is
    // read before the next call reuses the error buffer.
    const bool empty = !stage_asset_ref_resolve("local:23:0", path, sizeof path, &offset, &length, error, kErrorBytes) &&
                       has(error, "empty");
    report.check(empty && !stage_asset_ref_resolve("local:27:0", path, sizeof path, &offset, &length, error, kErrorBytes) &&
                     !stage_asset_ref_resolve("local:0:x", path, sizeof path, &offset, &length, error, kErrorBytes) &&
                     !stage_asset_ref_resolve("model:0:1", path, sizeof path, &offset, &length, error, kErrorBytes),
                 "references: an empty disc piece (stage 23 piece 0), a stage past 26, a bad number and an unknown "
                 "archive are refused");
}

// Both fragments must occur in the same message of the mod. Two messages holding one each do not
// match. The loop ends when the catalog has no message at index m.
bool message_with(const ModCatalog* catalog, int32_t mod, const char* first, const char* second) {
    char text[600];
    int32_t severity = -1;
    for (int32_t m = 0; mods_catalog_message(catalog, mod, m, &severity, text, sizeof text); ++m)
        if (has(text, first) && has(text, second)) return true;
    return false;
}

void scan(SelftestModsContext& c, ModCatalog* catalog) {
    SelftestReporter& report = *c.report;
    report.check(mods_catalog_count(catalog) == 2, "mod: two synthetic stage mods found");
    for (int32_t mod = 0; mod < mods_catalog_count(catalog); ++mod) {
        ModInfo info;
        if (!mods_catalog_get(catalog, mod, &info)) continue;
        // The mods are told apart by folder name, so the order in which the scan lists them does
        // not matter.
        if (std::strcmp(info.folder, "bad") == 0) {
            // The bad mod's two scenery lines account for the count of 2: pieces/missing.dat is
            // never written, and local:23:0 names an empty disc piece.
            report.check(info.refused == 2, "mod: a missing piece file and an empty disc piece are refused");
            continue;
        }
        report.check(info.refused == 0 && info.records == 1,
                     "mod: the stage's own piece (an SBL archive) and the minimap record pass the scan");
        report.check(message_with(catalog, mod, "MINIMAP.MRG/027.tpl", "the minimap of stage 27") &&
                         !message_with(catalog, mod, "MINIMAP.MRG", "may not reach"),
                     "mod: the Mods tab names record 27 of MINIMAP.MRG as stage 27's minimap (no 'range checks may not "
                     "reach it' line)");
    }
}

// The scenery slots that hold a loaded model after one pump, as bits from slot 0x14.
uint32_t slots_loaded() {
    // Loading is only queued by model_load_scene; the pump lets the reads finish before the slots
    // are looked at.
    dvd_pump();
    uint32_t loaded = 0;
    for (int32_t i = 0; i < kSceneSlotCount; ++i) {
        const ModelSlot* slot = model_slot(kSceneSlotFirst + i);
        // A slot counts when ready is not negative and the pending flag is gone. Slot 0x1D, for
        // instance, is i = 9 and sets bit 0x200.
        if (slot != nullptr && slot->ready >= 0 && (slot->flags & kModelPending) == 0) loaded |= 1u << i;
    }
    return loaded;
}

// Reads the same piece twice, straight from the disc's stage 0 archive and through the mod layer's
// stage 27 archive. Room must be at least length, because both buffers are written up to length
// bytes. Both start zeroed and are compared over the full room, so a stray write past the piece on
// one side shows up as a difference.
bool same_bytes_as_disc(uint32_t disc_offset, uint32_t served_offset, uint32_t length, uint32_t room) {
    std::string disc(room, '\0'), served(room, '\0');
    DvdFileHandle file{};
    if (!DVDOpenPath("Model/LOCAL00.MRG", &file)) return false;
    const int32_t read = DVDReadSync(&file, disc.data(), static_cast<int32_t>(length), static_cast<int32_t>(disc_offset));
    // Closed before the count is tested, so a short read does not leave the file open.
    DVDCloseFile(&file);
    if (read != static_cast<int32_t>(length)) return false;
    // A result of 0 or less means the mod layer did not serve the range, which is a failure here
    // since the piece exists only through the mod.
    if (mods_patch_read(kStageArchive, served_offset, served.data(), length) <= 0) return false;
    return disc == served;
}

// Pumps once, then wants a registered record whose tpl is neither null nor the pending marker and
// which is no longer loading.
bool minimap_ready() {
    dvd_pump();
    const AssetRecord* record = asset_find(kAssetMinimap, 0);
    return record != nullptr && record->tpl != nullptr &&
           reinterpret_cast<uintptr_t>(record->tpl) != kPendingMarker && !asset_is_loading(record);
}

// Expects no mod installed on entry and leaves none installed. The steps build on each other:
// files, scan, install, table checks, loading, uninstall.
void stage_mod(SelftestModsContext& c) {
    SelftestReporter& report = *c.report;
    const uint32_t* t0 = scene_retail_offsets(0, 0);
    // Piece lengths on the disc, from neighbouring offsets. Without a stage 0 table they become 0,
    // and the later tests of t0 report the failure.
    const uint32_t l9 = t0 != nullptr ? t0[10] - t0[9] : 0;
    const uint32_t l19 = t0 != nullptr ? t0[20] - t0[19] : 0;
    // Only pieces 0, 9 and 19 are named, leaving gaps in the offset table on purpose for the
    // checks below. The base and place keys are edits that must win over what the donor supplies.
    selftest_write_text(c, "st/newmap/data/stage.toml",
                        "[new_stage.27]\ndonor = 0\nscenery.0 = \"pieces/ground.dat\"\nscenery.9 = \"local:0:9\"\n"
                        "scenery.19 = \"local:0:19\"\nbase.0.x = 100.0\nbase.0.type = 3\nplace.9.flags_f = 0\n");
    selftest_write_file(c, "st/newmap/pieces/ground.dat", c.sbl, c.sbl_size);
    selftest_write_file(c, "st/newmap/files/Texture/MINIMAP.MRG/027.tpl", c.tpl, c.tpl_size);
    selftest_write_text(c, "st/bad/data/stage.toml",
                        "[new_stage.27]\nscenery.1 = \"pieces/missing.dat\"\nscenery.2 = \"local:23:0\"\n");
    ModCatalog* catalog = mods_scan((c.root + "/st").c_str());
    scan(c, catalog);

    selftest_install_mods(catalog, "newmap", "bad", 1);
    // Left null when the install did not make stage 27 a new stage, so the checks that follow fail
    // instead of judging the blank record.
    const StageDef* def = stage_is_new(kStage) ? stage_def_get(kStage) : nullptr;
    // Piece 9 gives 5000 + 2700 + 9 = 7709. Placement 1 must be empty because the mod names no
    // piece 1, although the donor has a model there.
    report.check(def != nullptr && def->place[0].model_id == 7700 && def->place[9].model_id == 7709 &&
                     def->place[19].model_id == 7719 && def->place[1].model_id == kPlacementEmpty &&
                     def->place[9].flags_f == 0,
                 "install: stage 27's placements get the stage's own model ids (5000 + 100 * 27 + piece) for its "
                 "pieces, none for the others, then the mod's edits");
    const StageDef* donor = stage_def_get(0);
    report.check(def != nullptr && donor != nullptr &&
                     std::memcmp(reinterpret_cast<const uint8_t*>(def) + kLightsOffset,
                                 reinterpret_cast<const uint8_t*>(donor) + kLightsOffset,
                                 sizeof(StageDef) - kLightsOffset) == 0,
                 "install: its lights and fog are the donor's (stage 0)");
    const StageBaseDef* bases = stage_bases(kStage);
    const StageBaseDef* donor_bases = stage_bases(0);
    // Base 0 carries the mod's edits, while base 1, which the mod does not touch, shows that the
    // rest is inherited from the donor.
    report.check(bases[0].x == 100.0f && bases[0].kind == 3 && bases[1].x == donor_bases[1].x &&
                     bases[1].kind == donor_bases[1].kind,
                 "install: its base row is the donor's with the mod's base edits");
    // Expected ends of the pieces. With a 100-byte archive, l9 = 50 and l19 = 40, a is 128, b is
    // round_up(178) = 192, cc is 64 and the whole file is 256 bytes.
    const uint32_t a = round_up(static_cast<uint32_t>(c.sbl_size));
    const uint32_t b = round_up(a + l9);
    const uint32_t cc = round_up(l19);
    const uint32_t* t = g_stage_scene_offsets[kStage];
    // A piece the mod does not name takes no room: its start equals its end. So t[1] and t[9] are
    // both a, and t[10] and t[19] are both b.
    report.check(t[0] == 0 && t[1] == a && t[9] == a && t[10] == b && t[19] == b && t[20] == b + cc,
                 "install: its offset table puts the pieces one after the other on 32-byte boundaries");
    report.check(mods_file_length(kStageArchive, 0) == b + cc && mods_record_override_owner(kStageArchive, 19) != nullptr,
                 "install: the empty Model/LOCAL27.MRG of the disc is as long as the pieces need, and they are records "
                 "of the mod");

    // Makes sure all twenty scenery slots exist before the load. Slots already there are kept, and
    // slots_loaded would count a missing one as not loaded.
    for (int32_t i = 0; i < kSceneSlotCount; ++i)
        if (model_slot(kSceneSlotFirst + i) == nullptr) model_slot_create(kSceneSlotFirst + i);
    // The mod's own piece and the two disc pieces it names: slots 0x14, 0x1D and 0x27.
    constexpr uint32_t expected = 1u << 0 | 1u << 9 | 1u << 19;
    report.check(model_load_scene(kSceneKindStageLoad, kStage, 1) == 1,
                 "loader: model_load_scene(LOCAL, 27) queues Model/LOCAL27.MRG");
    const uint32_t loaded = slots_loaded();
    if (loaded != expected) report.detail("loaded scenery slots (bit 0 = slot 0x14): 0x%X", loaded);
    // Compared for equality, so a slot filled for a piece the mod does not name fails the check
    // just as a missing piece does.
    report.check(loaded == expected,
                 "loader: model_scene_load_done parses exactly the three pieces: the mod's archive into slot 0x14 and "
                 "the disc's pieces 9 and 19 of stage 0 into 0x1D and 0x27");
    // The piece sits at t0[19] on the disc but at b in the stage 27 archive. The room of cc + 64
    // leaves at least 64 zero bytes behind it to catch an overrun.
    report.check(t0 != nullptr && same_bytes_as_disc(t0[19], b, l19, cc + 64),
                 "records: the reference local:0:19 serves the bytes of piece 19 of the disc's Model/LOCAL00.MRG");

    // Drops any minimap registered earlier, so the one found by minimap_ready can only come from
    // the load that follows.
    asset_release(kAssetMinimap, 0);
    report.check(asset_host_load(kAssetMinimap, 0, kStage) == 1,
                 "minimap: asset_load(2, 0, 27) reads the mod's appended record 27 of Texture/MINIMAP.MRG");
    report.check(minimap_ready(), "minimap: the record is registered as the stage's minimap");
    asset_release(kAssetMinimap, 0);
    // Stage 28 has no record in the mod, so this shows that record 27 is not handed out for a
    // neighbouring stage.
    report.check(asset_host_load(kAssetMinimap, 0, kStage + 1) == 0,
                 "minimap: a stage of 23 or more without a record loads nothing (as the game's own asset_load)");

    mods_install(nullptr);
    mods_catalog_free(catalog);
    // Fetched again after the uninstall instead of reusing def, which was taken while the mod was
    // installed.
    const StageDef* back = stage_def_get(kStage);
    report.check(!stage_is_new(kStage) && table_empty(kStage) && base_row_empty(kStage) && back != nullptr &&
                     back->place[0].model_id == kPlacementEmpty && mods_file_length(kStageArchive, 0) == 0,
                 "uninstall: stage 27 is back to the disc's (no base, no scenery, the blank record, a 0-byte file)");
    // The same call returned 1 while the mod was installed, so a 0 here shows that the appended
    // record went away with it.
    report.check(asset_host_load(kAssetMinimap, 0, kStage) == 0, "uninstall: no minimap for stage 27 any more");
}

}  // namespace

int selftest_stages() {
    SelftestReporter report;
    char root[560];
    // Without a folder to write to no check can run, so the group returns one failure at once.
    if (!selftest_fixture_folder(report, "stages", "stages", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    c.sbl_size = selftest_make_sbl(c.sbl, sizeof c.sbl);
    c.tpl_size = selftest_make_tpl(c.tpl, sizeof c.tpl);
    // Mods may already be installed when the group starts, and rows expects the plain tables, so
    // they are taken out first.
    mods_install(nullptr);
    rows(report, "no mods");
    entries(report);
    stage_mod(c);
    rows(report, "after the mod");
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] stages: %d failure(s)\n", report.failures());
    return report.failures();
}
