// The "new arenas" group: [new_arena.<id>] entries taken or refused by their rules;
// a mod that takes the disc's hanging arena 19 over (arena 1's pieces, its own
// member edit) and a mod's arena 20 (a copy of arena 2), each installed, loaded by
// the game's scene loader and gone again after an uninstall; mods that name arenas
// they do not make usable, or give masks that hang; and the fallback that puts back
// masks which the installed mods make hang together.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/port_arenas.h"
#include "port/src/mods/terrain_cells.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"

namespace {

constexpr size_t kErrorBytes = 400;
// Slots 20 to 39 take an arena's scenery, so slot 20 is the 0x14 named in the loader checks and is
// bit 0 of what loaded_scene_slots returns.
constexpr int32_t kSceneSlotFirst = 20;
constexpr int32_t kSceneSlotCount = 20;
constexpr uint32_t kPieceAlignBytes = 32;
constexpr uint8_t kOpEngageAtPoint = 33;
// Counted from the start of the HubCmd record, because engagement_script adds it to the record's
// own address.
constexpr size_t kEngageArenaByte = 11;
// The TOML texts spell this number out again (donor = 1, battle:1:0), so a different donor has to
// be changed there as well.
constexpr int32_t kTakeoverDonor = 1;
constexpr int32_t kNewArenaDonor = 2;
constexpr const char kArena19Archive[] = "Model/BATTLE19.MRG";
constexpr const char kArena20Archive[] = "Model/BATTLE20.MRG";

// One entry through the reader and the translation; the first edit and the error.
int entry(const char* section, const char* key, const char* value, ModDataEdit* edit, char* error) {
    ModDataEditList edits;
    const int ok = selftest_text_entry(section, key, value, &edits, error, kErrorBytes);
    // A refused entry leaves edit as the previous call filled it. Callers therefore test the
    // result before they read any field, which the order of the && chains takes care of.
    if (ok && !edits.empty()) *edit = edits.front();
    return ok;
}

bool has(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

// Adding 31 before the whole-number division moves a partial block up and leaves an exact one
// alone: 33 gives 64 / 32 * 32 = 64, 64 gives 95 / 32 * 32 = 64, and 0 stays 0.
uint32_t round_up_piece(uint32_t bytes) { return (bytes + kPieceAlignBytes - 1) / kPieceAlignBytes * kPieceAlignBytes; }

// Column comes before row, so {40, 13, id} is the cell in row 13, column 40. Both must lie inside
// the map grid, because terrain_with uses them as an index without testing them.
struct TerrainCell {
    int32_t column;
    int32_t row;
    uint8_t id;
};

// A terrain file of zero bytes with some cells set.
std::vector<uint8_t> terrain_with(std::initializer_list<TerrainCell> cells) {
    std::vector<uint8_t> bytes(sizeof(MapTerrain), 0);
    // Cells are stored row by row, so {40, 12} lands at index 12 * kMapGridCells + 40. A cell
    // listed twice keeps the later id, and cells that are not listed stay 0.
    for (const TerrainCell& cell : cells)
        bytes[offsetof(MapTerrain, cells) + static_cast<size_t>(kMapGridCells * cell.row + cell.column)] = cell.id;
    return bytes;
}

// A zeroed mission script whose command record is an engagement at a point in the arena.
std::vector<uint8_t> engagement_script(int32_t record, uint8_t arena) {
    std::vector<uint8_t> bytes(sizeof(MissionScript), 0);
    // record counts whole HubCmd records: record 3 starts 3 * sizeof(HubCmd) bytes after the start
    // of the commands. It has to be below the number of records in a script, since the address is
    // not tested.
    uint8_t* command = bytes.data() + offsetof(MissionScript, commands) + sizeof(HubCmd) * static_cast<size_t>(record);
    command[offsetof(HubCmd, kind)] = kCmdCommand;
    command[offsetof(HubCmd, op)] = kOpEngageAtPoint;
    command[kEngageArenaByte] = arena;
    return bytes;
}

// Paths start at c.root: the first folder (na or nb) is the one that arena19 or arena20 scans, and
// the second is the name by which the mod is looked up.
void write_bytes(const SelftestModsContext& c, const char* relative, const std::vector<uint8_t>& bytes) {
    selftest_write_file(c, relative, bytes.data(), bytes.size());
}

bool holds_battle(int32_t arena) {
    char reason[300];
    // The reason text is dropped here, and a result other than exactly 1 counts as unable to hold
    // a battle.
    return arena_can_hold_battle(arena, reason, sizeof reason) == 1;
}

// Asks by opening the path, so the answer is what a reader of the disc gets and not what the mods'
// tables say. The handle is closed at once and stays open for no later install or uninstall.
bool disc_opens(const char* path) {
    DvdFileHandle handle{};
    if (!DVDOpenPath(path, &handle)) return false;
    DVDCloseFile(&handle);
    return true;
}

// Both records are read out into plain word arrays first, so the comparison covers the mask words
// and nothing else of the records, whose model ids and environments may differ.
bool masks_equal(const ArenaDef& a, const ArenaDef& b) {
    uint16_t first[kArenaMaskWords], second[kArenaMaskWords];
    arena_masks_read(a, first);
    arena_masks_read(b, second);
    return std::memcmp(first, second, sizeof first) == 0;
}

// Every empty scenery slot is made, then the arena's scene is queued; false when it is not.
bool scene_queued(int32_t arena) {
    for (int32_t i = 0; i < kSceneSlotCount; ++i)
        if (model_slot(kSceneSlotFirst + i) == nullptr) model_slot_create(kSceneSlotFirst + i);
    // This only queues the archive. The slots are filled during the pump in loaded_scene_slots, so
    // that function has to be called after this one.
    return model_load_scene(kSceneKindArena, arena, 1) == 1;
}

// After one pump the loader has cut the archive into the scenery slots; the slots that hold a model, as bits.
uint32_t loaded_scene_slots() {
    dvd_pump();
    uint32_t loaded = 0;
    for (int32_t i = 0; i < kSceneSlotCount; ++i) {
        const ModelSlot* slot = model_slot(kSceneSlotFirst + i);
        // A slot may exist without a model, and its ready is then below 0, so both tests are
        // needed. Models in slots 20 and 21 give (1 << 0) | (1 << 1) = 0x3.
        if (slot != nullptr && slot->ready >= 0) loaded |= 1u << i;
    }
    return loaded;
}

// Only the reader and the translation run here, with nothing installed. All checks share one edit
// and one error buffer, so each check has to look at them before the next entry call overwrites
// them.
void format(SelftestReporter& report) {
    ModDataEdit edit;
    char error[kErrorBytes];
    int ok = entry("new_arena.19", "donor", "1", &edit, error);
    report.check(ok && edit.kind == kEditNewArena && edit.arena_id == 19 && edit.arena_member == kArenaDonor &&
                     edit.value == 1,
                 "format: [new_arena.19] donor = 1 is a new arena's donor");
    // The value is TOML source text, so a string needs its own quotes inside the C string, while a
    // number such as 900.0 goes without.
    ok = entry("new_arena.19", "scenery.3", "\"battle:1:0\"", &edit, error);
    report.check(ok && edit.kind == kEditNewArena && edit.arena_member == kArenaScenery && edit.piece == 3 &&
                     edit.path == "new_arena.19.scenery.3",
                 "format: scenery.3 = \"battle:1:0\" is the piece of placement 3");
    ok = entry("new_arena.19", "env.2.fog_end", "900.0", &edit, error);
    // The record is viewed as bytes so that the edit's target can be tested against the half-open
    // range of exactly one ArenaDef. A target in a neighbouring arena's record would fall outside
    // it.
    const auto* record19 = reinterpret_cast<const uint8_t*>(&game_arena_defs[kArenaEmpty]);
    report.check(ok && edit.kind == kEditMember && edit.arena_id == 19 && edit.target >= record19 &&
                     edit.target < record19 + sizeof(ArenaDef),
                 "format: a member (env.2.fog_end) writes arena 19's own record");
    report.check(!entry("new_arena.19", "donor", "19", &edit, error) && has(error, "0 to 18"),
                 "format: a donor must be a retail arena that holds a battle (0 to 18)");
    // Placements start at 0, so 20 is the first number past the last one and tests the upper edge
    // of the range.
    report.check(!entry("new_arena.19", "scenery.20", "\"x.dat\"", &edit, error) && has(error, "0 to 19"),
                 "format: a scenery placement is 0 to 19");
    report.check(!entry("new_arena.18", "donor", "1", &edit, error) && has(error, "[new_arena.<id>]"),
                 "format: a retail arena that holds a battle (18) is not a new arena id");
    report.check(!entry("new_arena.99", "donor", "1", &edit, error), "format: an id past the new arenas is refused");
}

// Writes five mods side by side. Four of them carry the same terrain, which names arena 19, so a
// different verdict on them comes from what else each mod brings: a full takeover, good masks, bad
// masks or nothing at all.
void write_arena19_mods(const SelftestModsContext& c) {
    const std::vector<uint8_t> terrain = terrain_with({{40, 12, kArenaEmpty}, {40, 13, kTerrainWallId}});
    const std::vector<uint8_t> script = engagement_script(3, kArenaEmpty);
    // In name order the duel and the mission come before z_arena.toml, so the references to arena
    // 19 stand ahead of its definition. Renaming these files would lose that case.
    selftest_write_text(c, "na/fix19/data/a_duel.toml", "[debug_duel.0.3]\nscene_arg = 19\n");
    selftest_write_text(c, "na/fix19/data/b_missions.toml", "[mission.azmer.22]\nscript = \"missions/m19.lsc\"\n");
    selftest_write_text(c, "na/fix19/data/z_arena.toml",
                        "[new_arena.19]\ndonor = 1\nscenery.0 = \"battle:1:0\"\nscenery.1 = \"battle:1:1\"\n"
                        "env.2.fog_end = 900.0\n");
    write_bytes(c, "na/fix19/files/map027_map_027.dat", terrain);
    write_bytes(c, "na/fix19/files/a02.lsc", script);
    write_bytes(c, "na/fix19/missions/m19.lsc", script);
    // Differs from bad19 in one number: the middle word is 8 here, which is accepted, and 1 there,
    // which is refused.
    selftest_write_text(c, "na/masks19/data/arena.toml",
                        "[arena.19]\ncursor_mask = [0, 8, 0]\ncursor_mask_b = 1\ncursor_mask_c = 1\n");
    write_bytes(c, "na/masks19/files/map027_map_027.dat", terrain);
    selftest_write_text(c, "na/bad19/data/arena.toml",
                        "[arena.19]\ncursor_mask = [0, 1, 0]\ncursor_mask_b = 1\ncursor_mask_c = 1\n");
    write_bytes(c, "na/bad19/files/map027_map_027.dat", terrain);
    write_bytes(c, "na/use19/files/map027_map_027.dat", terrain);
    // Each of the two pieces is wrong in its own way: the first points at arena 19 itself, the
    // second at a piece of the donor that holds no data. That makes the two refusals counted in
    // arena19.
    selftest_write_text(c, "na/badpiece/data/arena.toml",
                        "[new_arena.19]\ndonor = 1\nscenery.0 = \"battle:19:0\"\nscenery.1 = \"battle:1:12\"\n");
}

// Judges all five mods in the catalog first, then installs fix19 alone, follows its arena through
// the record, the offset table, the archive and the loader, and at last uninstalls it to see the
// disc's state return.
void arena19(SelftestModsContext& c) {
    SelftestReporter& report = *c.report;
    const uint32_t* donor_offsets = port_arena_scene_offsets(kTakeoverDonor);
    // Piece n lies between offsets n and n + 1, so three offsets give the sizes of two pieces.
    // They are copied as values before the install and thus describe the donor as it is without
    // mods.
    const uint32_t t0 = donor_offsets[0], t1 = donor_offsets[1], t2 = donor_offsets[2];
    write_arena19_mods(c);
    ModCatalog* catalog = mods_scan((c.root + "/na").c_str());
    const int32_t fix = selftest_mod_index(catalog, "fix19");
    const int32_t masks = selftest_mod_index(catalog, "masks19");
    const int32_t bad = selftest_mod_index(catalog, "bad19");
    const int32_t use = selftest_mod_index(catalog, "use19");
    const int32_t pieces = selftest_mod_index(catalog, "badpiece");
    // The 0 is the number of refusals expected. The 2 matches the two files under fix19's files
    // folder, as the 1 in the next check matches the single one of masks19.
    report.check(selftest_mod_counts(catalog, fix, 0, 2),
                 "view: a mod that takes arena 19 over may name it in its terrain, a whole-file script, a new "
                 "mission's script and a duel (nothing refused)");
    report.check(selftest_mod_counts(catalog, masks, 0, 1),
                 "view: camera masks for arena 19 alone ([arena.19]) make it usable for that mod");
    // Two refusals follow from one bad table: with the masks gone, arena 19 is not usable, and so
    // the terrain cell that names it falls too.
    report.check(selftest_mod_counts(catalog, bad, 2, -1) &&
                     selftest_mod_error(report, catalog, bad, "arena.19: refused cursor masks") &&
                     selftest_mod_error(report, catalog, bad, "id 19 (0x13)"),
                 "view: masks that still hang are refused, and the mod's terrain naming arena 19 with them");
    report.check(selftest_mod_counts(catalog, use, 1, -1) &&
                     selftest_mod_error(report, catalog, use, "arena 19 would hang"),
                 "view: a mod that does not repair arena 19 may not name it");
    report.check(selftest_mod_counts(catalog, pieces, 2, -1) &&
                     selftest_mod_error(report, catalog, pieces, "battle:19:0") &&
                     selftest_mod_error(report, catalog, pieces, "piece 12 of Model/BATTLE01.MRG is empty"),
                 "pieces: a reference to arena 19 or to an empty piece is refused");

    // Only fix19 stands in the first list. The checks below depend on that, since masks19 writes
    // other masks to the same arena and the record would no longer match its donor.
    ModSet* set = mods_resolve(catalog, "fix19", "masks19|bad19|use19|badpiece", 1);
    mods_install(set);
    // Both names refer to the live table and are not copies, so the same record shows the
    // installed state now and the restored state after the uninstall.
    const ArenaDef& record = game_arena_defs[kArenaEmpty];
    const ArenaDef& donor = game_arena_defs[kTakeoverDonor];
    // The model id is the arena id times 100 plus the piece number: 19 * 100 + 1 = 1901. The
    // donor's masks must come over unchanged, since fix19 gives none of its own.
    report.check(arena_is_new(kArenaEmpty) && record.place[0].model_id == 1900 && record.place[1].model_id == 1901 &&
                     record.place[2].model_id == kPlacementEmpty && masks_equal(record, donor),
                 "install: arena 19 is a copy of arena 1 with its own model ids (1900 + piece) for its two pieces, "
                 "none for the others");
    // Points 16 bytes into env[1], the environment the mod does not edit. Its first 16 bytes are
    // left out of the comparison, and the length on the next line is shortened by the same 16 to
    // end exactly at the end of env[1].
    constexpr size_t kEnv1TailAt = offsetof(ArenaDef, env) + sizeof(SceneEnv) + 16;
    constexpr size_t kEnv1TailBytes = sizeof(SceneEnv) - 16;
    report.check(record.env[2].fog_end == 900.0f && record.env[0].fog_end == donor.env[0].fog_end &&
                     std::memcmp(reinterpret_cast<const uint8_t*>(&record) + kEnv1TailAt,
                                 reinterpret_cast<const uint8_t*>(&donor) + kEnv1TailAt, kEnv1TailBytes) == 0,
                 "install: the mod's member edit (the night's fog end) lands on the copy, the rest is the donor's");
    // Each piece is rounded up by itself and then added. Pieces of 100 and 40 bytes would give a =
    // 128 and b = 64, hence offsets 0, 128 and 192; rounding the sum of 140 would give 160 and
    // misplace the end.
    const uint32_t a = round_up_piece(t1 - t0), b = round_up_piece(t2 - t1);
    const uint32_t* t = port_arena_scene_offsets(kArenaEmpty);
    // The first two tests make sure that both donor pieces hold data. Without them, equal offsets
    // would give sizes of 0 and the layout tests would pass on an empty table.
    report.check(t1 > t0 && t2 > t1 && t[0] == 0 && t[1] == a && t[2] == a + b && t[kSceneryPieces] == a + b,
                 "install: arena 19's offset table puts the two pieces one after the other on 32-byte boundaries");
    // The length has to equal the last entry of the offset table, since the loader cuts the
    // archive at those offsets.
    report.check(mods_file_length(kArena19Archive, 0) == a + b &&
                     mods_record_override_owner(kArena19Archive, 1) != nullptr,
                 "install: the disc's empty Model/BATTLE19.MRG is as long as the pieces need");
    report.check(arena_def_get(kArenaEmpty) == &record && holds_battle(kArenaEmpty),
                 "install: the live table holds a battle in arena 19");
    report.check(scene_queued(kArenaEmpty), "loader: model_load_scene(BATTLE, 19) queues Model/BATTLE19.MRG");
    report.check(loaded_scene_slots() == 0x3u,
                 "loader: model_scene_load_done parses arena 1's pieces 0 and 1 into slots 0x14 and 0x15");
    // Uninstalling comes before any release, while the set and its catalog still exist. The checks
    // that follow read the live tables and need neither of them.
    mods_install(nullptr);
    report.check(!arena_is_new(kArenaEmpty) && port_arena_scene_offsets(kArenaEmpty)[kSceneryPieces] == 0 &&
                     record.cursor_mask[1] == 0 && record.place[0].model_id == kPlacementEmpty &&
                     mods_file_length(kArena19Archive, 0) == 0 && !holds_battle(kArenaEmpty),
                 "uninstall: arena 19 is the disc's again (empty, a 0-byte file, no camera position)");
    // The set was resolved from the catalog, so it is released first and the catalog last.
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// new20 and use20 bring the same terrain and the same duel. Only new20 also defines the arena, so
// that definition alone decides between acceptance and refusal.
void write_arena20_mods(const SelftestModsContext& c) {
    const std::vector<uint8_t> terrain = terrain_with({{20, 20, kNewArenaFirst}});
    selftest_write_text(c, "nb/new20/data/arena.toml",
                        "[new_arena.20]\ndonor = 2\nscenery.0 = \"battle:2:0\"\nenv.1.fog_end = 1234.0\n"
                        "[debug_duel.1.4]\nscene_arg = 20\n");
    write_bytes(c, "nb/new20/files/map027_map_027.dat", terrain);
    write_bytes(c, "nb/new20/files/a03.lsc", engagement_script(5, kNewArenaFirst));
    write_bytes(c, "nb/use20/files/map027_map_027.dat", terrain);
    selftest_write_text(c, "nb/use20/data/duel.toml", "[debug_duel.1.4]\nscene_arg = 20\n");
    // These are the very masks that masks19 is allowed to use for arena 19. Here they are refused
    // because of like = 14, which shows that the arena imitated decides where the camera starts.
    selftest_write_text(c, "nb/like14/data/arena.toml",
                        "[new_arena.21]\ndonor = 1\nlike = 14\ncursor_mask = [0, 8, 0]\ncursor_mask_b = 1\n"
                        "cursor_mask_c = 1\n");
}

// Unlike arena 19, arena 20 has no record on the disc side, so the hooks are checked three times:
// without a mod, with new20 installed, and after the uninstall.
void arena20(SelftestModsContext& c) {
    SelftestReporter& report = *c.report;
    const uint32_t* donor_offsets = port_arena_scene_offsets(kNewArenaDonor);
    const uint32_t t0 = donor_offsets[0], t1 = donor_offsets[1];
    ModDataEdit edit;
    char error[kErrorBytes];
    // The result is kept in a bool at once, because the next entry call writes over the same edit.
    const bool twenty = entry("new_arena.20", "donor", "2", &edit, error) && edit.arena_id == 20;
    const bool like = entry("new_arena.49", "like", "14", &edit, error) && edit.arena_member == kArenaLike &&
                      edit.value == 14;
    report.check(twenty && like,
                 "format: ids 20 to 49 are new arenas; like = 14 names the retail arena it behaves like");
    const bool fifty = !entry("new_arena.50", "donor", "2", &edit, error) && has(error, "19 to 49");
    report.check(fifty && !entry("new_arena.20", "like", "20", &edit, error) && has(error, "0 to 19"),
                 "format: id 50 and a `like` that is no retail arena are refused");
    // Even without an arena behind it, id 20 has a table, whose end offset is 0, while id 50 gives
    // a null pointer. The null test in the check below has to stay ahead of the read of
    // none[kSceneryPieces].
    const uint32_t* none = port_arena_scene_offsets(20);
    report.check(arena_def_get(20) == nullptr && arena_def_get(49) == nullptr && port_arena_like(20) == 20 &&
                     port_arena_like(99) == 99 && port_arena_like(2) == 2 && none != nullptr &&
                     none[kSceneryPieces] == 0 && port_arena_scene_offsets(50) == nullptr &&
                     port_arena_scene_offsets(19) == g_arena_scene_offsets[19],
                 "hooks without a mod: arena_def_get(20..49) is NULL as in the game, port_arena_like is the id "
                 "itself, empty offset tables");

    write_arena20_mods(c);
    ModCatalog* catalog = mods_scan((c.root + "/nb").c_str());
    const int32_t own = selftest_mod_index(catalog, "new20");
    const int32_t use = selftest_mod_index(catalog, "use20");
    const int32_t like14 = selftest_mod_index(catalog, "like14");
    report.check(selftest_mod_counts(catalog, own, 0, 2),
                 "view: a mod that defines arena 20 may name it in its terrain, a script and a duel");
    report.check(selftest_mod_counts(catalog, use, 2, -1) &&
                     selftest_mod_error(report, catalog, use, "arena 20 is not defined") &&
                     selftest_mod_error(report, catalog, use, "scene_arg = 20"),
                 "view: a mod that names arena 20 without defining it is refused (terrain and duel)");
    report.check(selftest_mod_counts(catalog, like14, 1, -1) &&
                     selftest_mod_error(report, catalog, like14, "new_arena.21: refused cursor masks") &&
                     selftest_mod_error(report, catalog, like14, "start position 2"),
                 "view: an arena that behaves like arena 14 starts its camera on column 2, and masks without it are "
                 "refused");

    ModSet* set = mods_resolve(catalog, "new20", "use20|like14", 1);
    mods_install(set);
    const ArenaDef* def = arena_def_get(20);
    // The null test stands first because every later term but one reads through def. The model id
    // follows the rule of arena 19: 20 * 100 + 0 = 2000.
    report.check(def != nullptr && def == new_arena_def_slot(20) && arena_is_new(20) &&
                     def->place[0].model_id == 2000 &&
                     def->place[1].model_id == kPlacementEmpty && def->env[1].fog_end == 1234.0f &&
                     def->cam_max == game_arena_defs[kNewArenaDonor].cam_max,
                 "install: arena_def_get(20) finds the copy of arena 2 with its own model id (2000) and the mod's "
                 "member edit");
    // new20 has no `like` entry, so the donor's id is the answer. Arena 19 answers with its own id
    // because this mod does not touch it.
    report.check(port_arena_like(20) == 2 && port_arena_like(19) == 19,
                 "install: arena 20 behaves like its donor (2: the shore's sounds, water on the map)");
    const uint32_t* t = port_arena_scene_offsets(20);
    // With a single piece, the second offset and the end of the table are the same number; a piece
    // of 100 bytes would make both 128.
    const uint32_t piece = round_up_piece(t1 - t0);
    report.check(t1 > t0 && t[1] == piece && t[kSceneryPieces] == piece &&
                     mods_file_length(kArena20Archive, 32) == piece,
                 "install: arena 20's offset table holds its piece, and Model/BATTLE20.MRG is as long as the piece "
                 "needs");
    report.check(disc_opens(kArena20Archive), "install: Model/BATTLE20.MRG, which the disc does not have, opens");
    report.check(scene_queued(20), "loader: model_load_scene(BATTLE, 20) queues Model/BATTLE20.MRG");
    // One piece fills one slot, so only bit 0 is set. A cut made with another arena's offsets
    // could fill more slots or none.
    report.check(loaded_scene_slots() == 0x1u,
                 "loader: model_scene_load_done cuts it with the new arena's table (arena 2's piece 0 into slot 0x14)");
    mods_install(nullptr);
    report.check(!disc_opens(kArena20Archive) && arena_def_get(20) == nullptr && port_arena_like(20) == 20 &&
                     port_arena_scene_offsets(20)[kSceneryPieces] == 0,
                 "uninstall: arena 20 is gone again (arena_def_get NULL, no file)");
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// Calls arena_masks_install directly with tables made by hand, so no mod files are needed. Row n
// of last holds masks for arena n, and they count only where flags[n] is set.
void fallback(SelftestReporter& report) {
    ArenaDef& live = game_arena_defs[kArenaEmpty];
    uint16_t last[kArenaIdCount][kArenaMaskWords] = {};
    uint8_t flags[kArenaIdCount] = {};
    const uint16_t own[kArenaMaskWords] = {8, 1, 0, 1, 1};
    // Differs from own in the first word only, 0 in place of 8, and that is enough to turn masks
    // that work into masks that hang.
    const uint16_t hang[kArenaMaskWords] = {0, 1, 0, 1, 1};
    std::memcpy(last[kArenaEmpty], own, sizeof own);
    flags[kArenaEmpty] = 1;
    arena_masks_write(live, hang);
    // The result is the number of arenas changed. It is 1 only while the masks of all other arenas
    // are in order, so this check needs a table with no mod's edits in it.
    report.check(arena_masks_install(last, flags) == 1, "fallback: one arena is put right");
    uint16_t now[kArenaMaskWords];
    arena_masks_read(live, now);
    report.check(std::memcmp(now, own, sizeof now) == 0,
                 "fallback: arena 19 takes the masks of the last mod that gave it its camera");
    // The repair has just written own, so clearing this one word makes the masks hang again. With
    // the flag cleared too, the row in last is still filled but must not be used.
    live.cursor_mask[0] = 0;
    flags[kArenaEmpty] = 0;
    arena_masks_install(last, flags);
    // cursor_mask[0] was already 0 before the call. The word that proves the change is
    // cursor_mask_c, which the repair above had left at 1.
    report.check(live.cursor_mask[0] == 0 && live.cursor_mask_c == 0,
                 "fallback: without one, arena 19 gets the disc's masks back (none)");
    // The live record was written by hand here, so the disc's state is put back before other tests
    // read arena 19.
    mods_install(nullptr);
}

}  // namespace

// Returns the number of failed checks, or 1 when the fixture folder cannot be set up, so 0 means
// that every check ran and passed.
int selftest_new_arenas() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "new arenas", "newarena", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    // The first checks read donor offsets and unmodified hooks, so mods left from an earlier state
    // have to go before they start.
    mods_install(nullptr);
    format(report);
    arena19(c);
    arena20(c);
    fallback(report);
    selftest_new_arenas_requires(c);
    // Mods are uninstalled before the folder is deleted, because their files lie in it.
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] new arenas: %d failure(s)\n", report.failures());
    return report.failures();
}
