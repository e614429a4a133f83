// The "arena" group: the rules by which the port refuses content that would hang
// or crash a battle (camera cursor masks, the arena ids a battle can use, terrain
// ids, the disc's own grids, engagements of mission scripts); then mods that break
// them, the install of the accepted edits only, and two mods whose masks pass alone
// but hang an arena together.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "port/core/src/game/engage/arena_masks.h"
#include "port/src/mods/arena_views.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/mods/terrain_cells.h"
#include "port/src/mods/toml_reader.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kReasonBytes = 300;
constexpr size_t kScriptBytes = 16688;
// Records fill the rest of the script: (16688 - 304) / 16 = 1024, so record numbers run from 0 to
// 1023.
constexpr size_t kScriptRecordsAt = 304;
constexpr size_t kScriptRecordBytes = 16;
constexpr uint8_t kOpEngage = 33;
constexpr uint8_t kOpWithData = 41;
constexpr size_t kEngageArenaByte = 11;
constexpr uint8_t kTerrainArena = 0xFF;
constexpr int32_t kDiscMaps = 25;     // maps 000..024 are the stages'; 025 is debug only
constexpr int32_t kDebugMap = 25;
constexpr int32_t kArenaCount = 20;   // the disc's arenas 0..19
constexpr int32_t kEmptyArena = 19;
constexpr int32_t kMinTableEdits = 100;

using Masks = uint16_t[kArenaMaskWords];
// Rows 0..2, cursor_mask_b, cursor_mask_c.
constexpr Masks kR1 = {0x03FF, 0x0000, 0x03FF, 0x0007, 0x0007};
// Row 1 is not zero here, but its set bits are all above position 9, so a check that merely
// compared the row with zero would wrongly let it pass.
constexpr Masks kR2 = {0x03FF, 0xFC00, 0x03FF, 0x0007, 0x0007};
// Bit n of a row stands for position n: 0x0004 allows position 2, and 0x0008 in kS2 allows
// position 3. The pair therefore separates arenas by the column in which their cursor starts.
constexpr Masks kS1 = {0x0000, 0x0004, 0x0000, 0x0003, 0x0001};
constexpr Masks kS2 = {0x0000, 0x0008, 0x0000, 0x0003, 0x0001};
// 0x0020 is bit 5, the first one past positions 0-4, so cursor_mask_b is set but still counts as
// empty.
constexpr Masks kB = {0x03FF, 0x03FF, 0x03FF, 0x0020, 0x0007};
constexpr Masks kC = {0x03FF, 0x03FF, 0x03FF, 0x0007, 0x0000};
constexpr Masks kP1 = {0x0000, 0x0001, 0x0000, 0x0001, 0x0001};
// Differs from kP1 in row 0 alone, whose 0x0008 supplies position 3. That makes row 0 the cause
// when kP1 fails and kP2 passes.
constexpr Masks kP2 = {0x0008, 0x0001, 0x0000, 0x0001, 0x0001};

bool has(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

// The optional piece must occur in the reason text. A result other than 0 or 1 satisfies neither
// passes nor fails, so it cannot slip through as either verdict.
bool passes(int32_t arena, const Masks masks, const char* piece = nullptr) {
    char text[kReasonBytes];
    return arena_masks_check(arena, masks, text, sizeof text) == 1 && (!piece || has(text, piece));
}

bool fails(int32_t arena, const Masks masks, const char* piece = nullptr) {
    char text[kReasonBytes];
    return arena_masks_check(arena, masks, text, sizeof text) == 0 && (!piece || has(text, piece));
}

// Compares the raw result with want, and the piece ties a refusal to its cause, such as a hang
// against a crash.
bool holds(int32_t arena, int want, const char* piece = nullptr) {
    char text[kReasonBytes];
    return arena_can_hold_battle(arena, text, sizeof text) == want && (!piece || has(text, piece));
}

bool usable(int32_t id) {
    char text[kReasonBytes];
    return terrain_id_usable(id, text, sizeof text) == 1;
}

void rules(SelftestReporter& report) {
    bool disc = true;
    for (int32_t a = 0; a < kArenaCount; ++a) {
        uint16_t masks[kArenaMaskWords];
        // Once disc is false, the remaining arenas are not looked at. The masks are judged only
        // after arena_masks_disc has filled them, and arena 19 is the one where a refusal is the
        // expected answer.
        disc = disc && arena_masks_disc(a, masks) && (a == kEmptyArena ? fails(a, masks) : passes(a, masks));
    }
    report.check(disc, "arena rule: of the disc's 20 arenas only 19 (all masks 0) fails the camera cursor check");
    report.check(holds(18, 1) && holds(19, 0, "hang") && holds(20, 0, "crash") && holds(255, 0),
                 "arena rule: arenas 0-18 can hold a battle, 19 hangs it, 20 and more crash it");
    report.check(fails(5, kR1) && fails(5, kR2),
                 "arena rule: row 1 needs a bit among positions 0-9 (bits 10-15 are never read)");
    report.check(passes(14, kS1) && passes(17, kS1) && fails(5, kS1, "start position 3") &&
                     fails(14, kS2, "start position 2"),
                 "arena rule: some row must allow the start column (2 in arenas 14, 17, 18; 3 elsewhere): the "
                 "God-summon masks [0, 4, 0] pass there and hang arena 5");
    report.check(fails(0, kB, "cursor_mask_b") && fails(0, kC, "cursor_mask_c"),
                 "arena rule: cursor_mask_b and _c need a bit among positions 0-4");
    report.check(fails(0, kP1) && passes(0, kP2),
                 "arena rule: a row 1 that allows only position 0 needs another row with position 3");
    report.check(usable(kTerrainWallId) && usable(17) && usable(16) && !usable(19) && !usable(32),
                 "terrain ids: 0-18 and the wall 0x63 are usable, 19 and 20-0x62 are not");
}

void disc_terrain(SelftestReporter& report) {
    bool clean = true;
    for (int32_t map = 0; map < kDiscMaps; ++map) {
        const uint8_t* cells = terrain_cells_get(map);
        if (!cells) {
            report.note("map%03d: no terrain on the disc", map);
            clean = false;
            continue;
        }
        int32_t column = 0, row = 0, id = 0;
        char reason[kReasonBytes];
        // A result above 0 means unusable cells, and the position and id that come back locate one
        // for the note. The null second argument asks for the strict rule, with no grid to excuse
        // anything.
        if (terrain_cells_check(cells, nullptr, &column, &row, &id, reason, sizeof reason) > 0) {
            report.note("map%03d: id %d at column %d, row %d: %s", map, id, column, row, reason);
            clean = false;
        }
    }
    report.check(clean, "disc terrain: maps 000-024 exist and hold only ids a battle can use (so the strict rule "
                        "refuses none of them)");
    const uint8_t* debug = terrain_cells_get(kDebugMap);
    // The second argument is a grid to compare with. Given the same grid twice, no cell has
    // changed, so ids that count under the strict rule are excused; the null outputs show that the
    // position and reason are optional.
    report.check(debug && terrain_cells_check(debug, nullptr, nullptr, nullptr, nullptr, nullptr, 0) > 0 &&
                     terrain_cells_check(debug, debug, nullptr, nullptr, nullptr, nullptr, 0) == 0,
                 "disc terrain: map025 (debug only) holds unusable ids, and is accepted against itself");
    // The terrain mod and pair() use stage 27 as one without a grid on the disc. If map027
    // existed, their cells would be compared with it instead of being held to the strict rule.
    report.check(!terrain_cells_get(27) && !terrain_cells_get(28),
                 "disc terrain: maps 027 and 028 are not on the disc");
}

// A zeroed mission script with engagements (record, arena).
std::vector<uint8_t> script(std::initializer_list<std::pair<int32_t, uint8_t>> engagements) {
    std::vector<uint8_t> bytes(kScriptBytes, 0);
    for (const auto& [record, arena] : engagements) {
        // Record 5 starts at 304 + 16 * 5 = 384, which puts its opcode in byte 385 and its arena
        // in byte 395. The record number is not checked here and has to stay below 1024.
        uint8_t* at = &bytes[kScriptRecordsAt + kScriptRecordBytes * static_cast<size_t>(record)];
        at[1] = kOpEngage;
        at[kEngageArenaByte] = arena;
    }
    return bytes;
}

int32_t engagements(const std::vector<uint8_t>& bytes, char* text) {
    // The size passed on is fixed at 600 bytes, so text must point to a buffer of at least that
    // length, as the one in script_scan does.
    return script_engagements_check(bytes.data(), bytes.size(), text, kReasonBytes * 2);
}

void script_scan(SelftestReporter& report) {
    char text[kReasonBytes * 2];
    report.check(engagements(script({{5, kTerrainArena}, {6, 10}}), text) == 0,
                 "script scan: engagements in the terrain's arena (0xFF) and in arena 10 pass");
    report.check(engagements(script({{5, kTerrainArena}, {6, 19}, {7, 40}}), text) == 2 && has(text, "command 6 ") &&
                     has(text, "arena 19"),
                 "script scan: arena 19 and arena 40 are found, the first named");
    std::vector<uint8_t> data = script({{10, 19}});
    // Record 10 looks exactly like an engagement in arena 19. Opcode 41 in record 9 turns it into
    // that command's data, so a scan that took every record for a command would count it.
    data[kScriptRecordsAt + kScriptRecordBytes * 9 + 1] = kOpWithData;
    report.check(engagements(data, text) == 0, "script scan: the data record after opcode 41 is not a command");
}

// A terrain file with one cell set to id, or to id + 1 when other_when_same and the cell
// already holds id.
std::vector<uint8_t> with_cell(const std::vector<uint8_t>& terrain, int32_t column, int32_t row, uint8_t id,
                               bool other_when_same) {
    std::vector<uint8_t> out = terrain;
    // Cells are stored row by row after the offset: column 40 of row 12 is cell kTerrainColumns *
    // 12 + 40. Neither coordinate is checked here.
    uint8_t& cell = out[kTerrainCellsOffset + static_cast<size_t>(kTerrainColumns * row + column)];
    // With other_when_same the result surely differs from the source: a cell that already holds
    // 0x28 becomes 0x29. Without it, a cell may keep its value and the file may equal the
    // original.
    cell = other_when_same && cell == id ? static_cast<uint8_t>(id + 1) : id;
    return out;
}

void write_bytes(const SelftestModsContext& c, const std::string& relative, const std::vector<uint8_t>& bytes) {
    selftest_write_file(c, relative, bytes.data(), bytes.size());
}

// Each folder directly under am is one mod, named after what it tests, so the checks in
// fixture_mods can count refusals per rule. The counts there depend on the exact edits written
// here, so the two have to change together.
void write_fixture_mods(const SelftestModsContext& c, const std::string& arena_toml, const std::string& duel_toml,
                        const std::vector<uint8_t>& map025, const std::vector<uint8_t>& a01) {
    selftest_write_text(c, "am/retail/data/arena.toml", arena_toml.c_str());
    selftest_write_text(c, "am/retail/data/debug_duel.toml", duel_toml.c_str());
    write_bytes(c, "am/retail/files/map025_map_025.dat", map025);
    write_bytes(c, "am/retail/files/a01.lsc", a01);
    // Arenas 5, 6 and 7 each break a different mask rule, while arena 8 is a valid edit in the
    // same file. It shows that one refused edit does not take its neighbours with it.
    selftest_write_text(c, "am/masks/data/arena.toml",
                        "[arena.5]\ncursor_mask = [1023, 0, 1023]\n[arena.6]\ncursor_mask = [0, 4, 0]\n[arena.7]\n"
                        "cursor_mask_b = 0\n[arena.8]\ncursor_mask = [0, 1023, 0]\n");
    selftest_write_text(c, "am/duel/data/debug_duel.toml",
                        "[debug_duel.0.3]\nscene_arg = 19\n[debug_duel.1.2]\nscene_arg = 25\n[debug_duel.1.3]\n"
                        "scene_arg = 12\n");
    std::vector<uint8_t> terrain(kTerrainFileBytes, 0);
    terrain = with_cell(terrain, 40, 12, 19, false);
    terrain = with_cell(terrain, 3, 50, 20, false);
    // The wall id is far above 18 yet usable, so the expected count for this file is two cells,
    // not three.
    terrain = with_cell(terrain, 3, 51, kTerrainWallId, false);
    write_bytes(c, "am/terrain/files/map027_map_027.dat", terrain);
    // 0x28 is 40, inside the unusable range 20-0x62, and so is the 0x29 used when the cell already
    // holds 0x28. The cell is therefore both changed and unusable whatever the disc has there.
    write_bytes(c, "am/terrain25/files/map025_map_025.dat", with_cell(map025, 45, 45, 0x28, true));
    write_bytes(c, "am/terrain25ok/files/map025_map_025.dat", with_cell(map025, 45, 45, 5, false));
    write_bytes(c, "am/script/files/a02.lsc", script({{3, 19}}));
    // This script lies outside the files folder and is reached through the script key of
    // missions.toml, so it tests the mission path, whereas a02.lsc tests whole-file replacement.
    write_bytes(c, "am/mission/missions/bad.lsc", script({{3, 25}}));
    selftest_write_text(c, "am/mission/data/missions.toml", "[mission.azmer.22]\nscript = \"missions/bad.lsc\"\n");
}

bool masks_live(int32_t arena, uint16_t out[kArenaMaskWords]) { return arena_masks_live(arena, out) == 1; }

bool masks_equal_disc(int32_t arena, uint16_t live[kArenaMaskWords], uint16_t disc[kArenaMaskWords]) {
    // The calls run in order and stop at the first failure, so disc is filled only when the live
    // masks could be read. Both arrays go back to the caller, which lets pair() print them.
    return masks_live(arena, live) && arena_masks_disc(arena, disc) &&
           std::memcmp(live, disc, sizeof(uint16_t) * kArenaMaskWords) == 0;
}

// False, after its one failure line, when the disc lacks what the mods are made from.
bool fixture_mods(SelftestReporter& report, const SelftestModsContext& c) {
    const std::string arena_toml = selftest_table_text("arena");
    const std::string duel_toml = selftest_table_text("debug_duel");
    const std::vector<uint8_t> map025 = disc_file_read_whole("map025_map_025.dat", kTerrainFileBytes);
    const std::vector<uint8_t> a01 = disc_file_read_whole("a01.lsc", kScriptBytes);
    // An empty table or a file of the wrong length stops the group here, before any mod is
    // written. Otherwise with_cell would index a grid that is too short.
    if (arena_toml.empty() || duel_toml.empty() || map025.size() != kTerrainFileBytes || a01.size() != kScriptBytes) {
        report.check(false, "arena mods: the disc's tables and files for the synthetic mods");
        return false;
    }
    write_fixture_mods(c, arena_toml, duel_toml, map025, a01);
    // Only the am folder is scanned. The mods of pair() live beside it under their own folder and
    // get their own catalog, so neither set appears in the other's counts.
    ModCatalog* catalog = mods_scan((c.root + "/am").c_str());
    auto mod = [&](const char* folder) { return selftest_mod_index(catalog, folder); };
    auto error = [&](const char* folder, const char* piece) {
        return selftest_mod_error(report, catalog, mod(folder), piece);
    };
    ModInfo retail{};
    report.check(mod("retail") >= 0 && mods_catalog_get(catalog, mod("retail"), &retail) &&
                     retail.table_edits > kMinTableEdits && selftest_mod_counts(catalog, mod("retail"), 0, 2),
                 "retail values: the disc's arena and duel tables as --dump-data writes them, the disc's map025 grid "
                 "and a01.lsc load with nothing refused");
    // The number after the mod's index is how many edits the scan must refuse: arenas 5, 6 and 7
    // make three. Looking for arena.8 and not finding it shows that the count is not made up of
    // the wrong edits.
    report.check(selftest_mod_counts(catalog, mod("masks"), 3, -1) && error("masks", "arena.5: refused cursor masks") &&
                     error("masks", "arena.6: refused") && error("masks", "arena.7: refused") &&
                     !error("masks", "arena.8"),
                 "arena masks: an empty row 1, [0, 4, 0] outside the God-summon arenas and an empty cursor_mask_b are "
                 "refused; [0, 1023, 0] is accepted");
    report.check(selftest_mod_counts(catalog, mod("duel"), 2, -1) && error("duel", "scene_arg = 19") &&
                     error("duel", "scene_arg = 25"),
                 "duels: a debug duel (the card menu's duels) in arena 19 or 25 is refused, arena 12 is accepted");
    report.check(selftest_mod_counts(catalog, mod("terrain"), 1, -1) && error("terrain", "2 terrain cells") &&
                     error("terrain", "id 19 (0x13) at column 40, row 12"),
                 "terrain: a new stage's terrain with ids 19 and 20 is refused (strict: the disc has no map027), the "
                 "wall id is not counted");
    report.check(selftest_mod_counts(catalog, mod("terrain25"), 1, -1) && error("terrain25", "1 terrain cell holds") &&
                     error("terrain25", "column 45, row 45"),
                 "terrain: map025 with one cell changed to an unusable id is refused for that cell only (the disc's "
                 "own ids are left alone)");
    report.check(selftest_mod_counts(catalog, mod("terrain25ok"), 0, 1),
                 "terrain: map025 with one cell changed to a usable id is accepted");
    report.check(selftest_mod_counts(catalog, mod("script"), 1, -1) &&
                     error("script", "files/a02.lsc: 1 engagement command cannot start a battle") &&
                     error("script", "names arena 19"),
                 "scripts: a whole-file mission script whose engagement names arena 19 is refused");
    report.check(selftest_mod_counts(catalog, mod("mission"), 1, -1) && error("mission", "mission.azmer.22.script") &&
                     error("mission", "names arena 25"),
                 "scripts: a new mission's script whose engagement names arena 25 is refused");

    // The masks folder is the one missing from this list, and the checks below need its arena 8
    // edit to be live. A new folder under am has to be considered here too, or it may change what
    // gets installed.
    ModSet* set = mods_resolve(catalog, "", "retail|duel|terrain|terrain25|terrain25ok|script|mission", 1);
    mods_install(set);
    uint16_t live[kArenaMaskWords] = {}, disc[kArenaMaskWords] = {};
    // The live rows of arena 8 must be exactly 0, 1023, 0. Arena 5, refused in the same file, must
    // match the disc in all its mask words.
    const bool eight = masks_live(8, live) && live[0] == 0 && live[1] == 1023 && live[2] == 0;
    report.check(eight && masks_equal_disc(5, live, disc),
                 "install: the refused masks are not applied, the accepted ones are");
    // Taken down in reverse order of creation: the install first, then the set, then the catalog.
    // That way nothing still in place refers to memory that has been freed.
    mods_install(nullptr);
    mods_set_release(set);
    mods_catalog_free(catalog);
    return true;
}

bool has_conflict(const ModSet* set, const char* first, const char* second) {
    char text[kModConflictMax + 1];
    // The loop ends when mods_conflict_get answers 0 for an index past the last conflict. Both
    // pieces must occur in the same conflict text; two texts with one piece each do not count.
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (has(text, first) && has(text, second)) return true;
    return false;
}

void pair(SelftestReporter& report, const SelftestModsContext& c) {
    // Row 1 allows position 0 alone, which is valid because rows 0 and 2 still offer position 3.
    // Mod b clears exactly those two rows and leaves row 1 as the disc has it. Together they give
    // 0, 1, 0, the rows of kP1, which rules() expects to fail.
    selftest_write_text(c, "pair/a/data/arena.toml", "[arena.9]\ncursor_mask = [1023, 1, 1023]\n");
    selftest_write_text(c, "pair/b/data/arena.toml", "[arena.9]\ncursor_mask.0 = 0\ncursor_mask.2 = 0\n");
    // Stage 25 gets no terrain file, so it falls back to the disc's debug grid with its unusable
    // ids. Stage 27 gets a grid of zeros, and id 0 is usable.
    selftest_write_text(c, "pair/c/data/stage.toml", "[new_stage.25]\ndonor = 0\n[new_stage.27]\ndonor = 0\n");
    write_bytes(c, "pair/c/files/map027_map_027.dat", std::vector<uint8_t>(kTerrainFileBytes, 0));
    ModCatalog* catalog = mods_scan((c.root + "/pair").c_str());
    report.check(selftest_mod_counts(catalog, selftest_mod_index(catalog, "a"), 0, -1) &&
                     selftest_mod_counts(catalog, selftest_mod_index(catalog, "b"), 0, -1) &&
                     selftest_mod_counts(catalog, selftest_mod_index(catalog, "c"), 0, -1),
                 "pair: each mod alone passes the scan");
    ModSet* set = mods_resolve(catalog, "a|b|c", "", 1);
    ModCounts counts{};
    mods_get_counts(set, &counts);
    char text[kModConflictMax + 1];
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (has(text, "new_stage.25")) report.detail("conflict: %s", text);
    report.check(counts.conflicts > 0 && has_conflict(set, "new_stage.25", "map025_map_025.dat (the disc's)") &&
                         !has_conflict(set, "new_stage.27", "terrain"),
                     "new stage: stage 25 keeping the disc's map025 grid is named among the conflicts; stage 27 with "
                     "a clean terrain is not");
    // Neither scan could refuse the combination, since it exists only once both mods are merged.
    // The install is therefore the last point at which the merged masks can be judged.
    mods_install(set);
    uint16_t live[kArenaMaskWords] = {}, disc[kArenaMaskWords] = {};
    const bool put_back = masks_equal_disc(9, live, disc);
    if (!put_back)
        report.detail("arena 9 after the install: %X %X %X %X %X, the disc's %X %X %X %X %X", live[0], live[1],
                      live[2], live[3], live[4], disc[0], disc[1], disc[2], disc[3], disc[4]);
    report.check(put_back, "pair: the masks the two mods give arena 9 together would hang it; the install puts the "
                           "disc's back");
    mods_install(nullptr);
    mods_set_release(set);
    mods_catalog_free(catalog);
}

}  // namespace

int selftest_arena() {
    SelftestReporter report;
    char root[560];
    // Without a folder to write to, no check can run, so the group answers one failure at once.
    if (!selftest_fixture_folder(report, "arena", "arena", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    // Takes off whatever mods are installed, so the rules and the disc checks that follow see the
    // disc's own content.
    mods_install(nullptr);
    rules(report);
    disc_terrain(report);
    script_scan(report);
    // Without the disc's fixtures the mods sub-step, the pair's checks with it, is one failure.
    if (fixture_mods(report, c)) pair(report, c);
    mods_install(nullptr);
    // The fixtures are removed whether or not checks failed; the printed lines are what remains of
    // a failed run.
    path_remove_tree(root);
    std::printf("[selftest] arena: %d failure(s)\n", report.failures());
    return report.failures();
}
