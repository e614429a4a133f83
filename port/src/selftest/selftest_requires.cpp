// The last part of the "new arenas" group: `requires` between mods. A mod may name
// the new arenas of a mod it requires (by folder or mod.ini name) in its terrain,
// scripts, new missions and duels; without the line, with the required mod missing
// or disabled, those entries are refused or left out with their own sentences; a
// cycle is reported and broken by the load order; a required mod loads first.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"

namespace {

constexpr size_t kScriptBytes = 16688;
constexpr size_t kScriptRecordsAt = 304;
constexpr size_t kScriptRecordBytes = 16;
constexpr uint8_t kOpEngage = 33;
constexpr size_t kEngageArenaByte = 11;
constexpr size_t kTerrainCell20x20 = 34944;
constexpr char kMissingLine[] = "requires \"GonePack\", which is not installed";
constexpr char kCycle[] = "requires: a cycle (\"CycA\" -> \"CycB\" -> \"CycA\")";

bool has(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

void write_mods(const SelftestModsContext& c) {
    std::vector<uint8_t> terrain(kTerrainFileBytes, 0);
    terrain[kTerrainCell20x20] = 20;
    std::vector<uint8_t> script(kScriptBytes, 0);
    script[kScriptRecordsAt + 4 * kScriptRecordBytes + 1] = kOpEngage;
    script[kScriptRecordsAt + 4 * kScriptRecordBytes + kEngageArenaByte] = 21;
    auto bytes = [&](const char* relative, const std::vector<uint8_t>& content) {
        selftest_write_file(c, relative, content.data(), content.size());
    };
    selftest_write_text(c, "rq/ArenaPack/mod.ini", "name = The Arena Pack\n");
    selftest_write_text(c, "rq/ArenaPack/data/arena.toml",
                        "[new_arena.20]\ndonor = 1\nscenery.0 = \"battle:1:0\"\nenv.2.fog_end = 777.0\n[new_arena.21]\n"
                        "donor = 2\n");
    selftest_write_text(c, "rq/AMissionPack/mod.ini", "name = Mission pack\nrequires = ArenaPack\n");
    bytes("rq/AMissionPack/files/map027_map_027.dat", terrain);
    bytes("rq/AMissionPack/files/a03.lsc", script);
    bytes("rq/AMissionPack/missions/m21.lsc", script);
    selftest_write_text(c, "rq/AMissionPack/data/missions.toml",
                        "[mission.azmer.22]\nscript = \"missions/m21.lsc\"\n[debug_duel.1.4]\nscene_arg = 20\n"
                        "[debug_duel.1.5]\nscene_arg = 3\n");
    selftest_write_text(c, "rq/ByTitle/mod.ini", "requires = \"The Arena Pack\"\n");
    selftest_write_text(c, "rq/ByTitle/data/duel.toml", "[debug_duel.1.6]\nscene_arg = 21\n");
    bytes("rq/NoReq/files/map027_map_027.dat", terrain);
    selftest_write_text(c, "rq/NoReq/data/duel.toml", "[debug_duel.1.7]\nscene_arg = 20\n");
    selftest_write_text(c, "rq/Missing/mod.ini", "requires = GonePack\n");
    bytes("rq/Missing/files/map027_map_027.dat", terrain);
    selftest_write_text(c, "rq/Missing/data/duel.toml", "[debug_duel.1.8]\nscene_arg = 25\n");
    selftest_write_text(c, "rq/CycA/mod.ini", "requires = CycB\n");
    selftest_write_text(c, "rq/CycA/data/a.toml", "[new_arena.22]\ndonor = 1\n[debug_duel.0.6]\nscene_arg = 23\n");
    selftest_write_text(c, "rq/CycB/mod.ini", "requires = CycA\n");
    selftest_write_text(c, "rq/CycB/data/b.toml", "[new_arena.23]\ndonor = 1\n[debug_duel.0.7]\nscene_arg = 22\n");
}

// The mod's catalogue record; false when the mod is not there.
bool find(const ModCatalog* catalog, const char* folder, ModInfo* info) {
    const int32_t mod = selftest_mod_index(catalog, folder);
    return mod >= 0 && mods_catalog_get(catalog, mod, info);
}

bool requires_begins(const ModCatalog* catalog, const char* folder, const char* text) {
    ModInfo info{};
    return find(catalog, folder, &info) && info.refused == 0 &&
           std::strncmp(info.requires_text, text, std::strlen(text)) == 0;
}

// A scan message of any severity containing the line, shown when found.
bool has_missing_line(SelftestReporter& report, const ModCatalog* catalog, int32_t mod) {
    char text[kModMessageMax + 1];
    int32_t severity = -1;
    for (int32_t m = 0; mods_catalog_message(catalog, mod, m, &severity, text, sizeof text); ++m)
        if (has(text, kMissingLine)) {
            report.detail("Missing: %s", text);
            return true;
        }
    return false;
}

bool has_cycle(SelftestReporter& report, const ModSet* set) {
    char text[kModConflictMax + 1];
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (has(text, kCycle)) {
            report.detail("conflict: %s", text);
            return true;
        }
    return false;
}

// The number of the mod's load-order messages of this severity containing piece, each shown.
int32_t set_messages(SelftestReporter& report, const ModSet* set, const char* folder, int32_t severity,
                     const char* piece) {
    const int32_t mod = mods_find(set, folder);
    char text[kModMessageMax + 1];
    int32_t got = -1, count = 0;
    for (int32_t n = 0; mods_message_get(set, mod, n, &got, text, sizeof text); ++n)
        if (got == severity && has(text, piece)) {
            report.detail("%s: %s", folder, text);
            ++count;
        }
    return count;
}

bool before(const ModSet* set, const char* first, const char* second) {
    const int32_t a = mods_find(set, first), b = mods_find(set, second);
    return a >= 0 && b >= 0 && a < b;
}

bool holds(int32_t arena) {
    char reason[300];
    return arena_can_hold_battle(arena, reason, sizeof reason) == 1;
}

void scan_checks(SelftestReporter& report, const ModCatalog* catalog) {
    ModInfo info{};
    report.check(find(catalog, "AMissionPack", &info) && info.whole_files + info.records == 2 &&
                     requires_begins(catalog, "AMissionPack", "ArenaPack"),
                 "requires present: a mod may name the arenas of the mod it requires in its terrain, a script, a new "
                 "mission and a duel");
    report.check(requires_begins(catalog, "ByTitle", "ArenaPack"),
                 "requires: a mod named by its mod.ini name (kept as its folder name)");
    const int32_t no_req = selftest_mod_index(catalog, "NoReq");
    report.check(selftest_mod_counts(catalog, no_req, 2, -1) &&
                     selftest_mod_error(report, catalog, no_req, "arena 20 is not defined") &&
                     selftest_mod_error(report, catalog, no_req, "add `requires = ArenaPack`") &&
                     selftest_mod_error(report, catalog, no_req, "scene_arg = 20"),
                 "no requires line: another mod's arena stays refused (terrain and duel), with a hint to add "
                 "`requires`");
    const int32_t missing = selftest_mod_index(catalog, "Missing");
    report.check(selftest_mod_counts(catalog, missing, 2, -1) && has_missing_line(report, catalog, missing) &&
                     selftest_mod_error(report, catalog, missing,
                                        "the mod requires \"GonePack\", which is not installed") &&
                     find(catalog, "Missing", &info) && has(info.requires_text, "GonePack (not installed)"),
                 "requires missing: a line on the mod, and its entries naming an arena it lacks are refused with "
                 "\"requires ..., which is not installed\"");
    report.check(selftest_mod_counts(catalog, selftest_mod_index(catalog, "CycA"), 0, -1) &&
                     selftest_mod_counts(catalog, selftest_mod_index(catalog, "CycB"), 0, -1),
                 "cycle: two mods that require each other may name each other's arenas");
}

void order_checks(SelftestReporter& report, const ModCatalog* catalog) {
    ModSet* all = mods_resolve(catalog, "", "", 1);
    report.check(before(all, "ArenaPack", "AMissionPack"),
                 "order: a required mod loads before the mod that needs it, whatever the alphabetical order");
    report.check(before(all, "CycB", "CycA") && has_cycle(report, all) &&
                     set_messages(report, all, "CycB", kModNote, "loads before \"CycA\"") == 1,
                 "cycle: reported, and broken by the load order (CycA first in the order, so CycB is placed before "
                 "it)");
    mods_set_release(all);
    ModSet* turned = mods_resolve(catalog, "CycB|CycA|AMissionPack|ArenaPack", "", 1);
    report.check(before(turned, "CycA", "CycB") && before(turned, "ArenaPack", "AMissionPack"),
                 "order: the same with mods.order naming them the other way round (the cycle broken the other way, "
                 "the requirement still first)");
    mods_set_release(turned);
}

void install_checks(SelftestReporter& report, const ModCatalog* catalog) {
    ModSet* pack = mods_resolve(catalog, "", "NoReq|Missing|ByTitle|CycA|CycB", 1);
    mods_install(pack);
    report.check(mods_file_override_size("map027_map_027.dat") == static_cast<int64_t>(kTerrainFileBytes) &&
                     mods_file_override_size("a03.lsc") == static_cast<int64_t>(kScriptBytes) &&
                     moddata_installed_has_path("debug_duel.1.4.scene_arg") &&
                     moddata_installed_has_path("mission.0.22.script") && arena_is_new(20) && holds(20) && holds(21),
                 "install: the mission pack's terrain, script, mission and duel are live with the arena pack's arenas "
                 "20 and 21");
    mods_install(nullptr);
    mods_set_release(pack);

    ModSet* alone = mods_resolve(catalog, "", "ArenaPack|NoReq|Missing|ByTitle|CycA|CycB", 1);
    auto lines = [&](int32_t severity, const char* piece) {
        return set_messages(report, alone, "AMissionPack", severity, piece);
    };
    report.check(lines(kModWarning, "requires \"ArenaPack\", which is disabled: 4 entries") == 1 &&
                     lines(kModRefused, "which is disabled") == 4 &&
                     lines(kModRefused, "files/map027_map_027.dat: names arena 20") == 1 &&
                     lines(kModRefused, "debug_duel.1.4.scene_arg: names arena 20") == 1,
                 "requires disabled: one line per entry naming its arenas (terrain, script, mission, duel) and a "
                 "summary on the mod");
    mods_install(alone);
    report.check(mods_file_override_size("map027_map_027.dat") < 0 && mods_file_override_size("a03.lsc") < 0 &&
                     !moddata_installed_has_path("debug_duel.1.4.scene_arg") &&
                     !moddata_installed_has_path("mission.0.22.script") &&
                     moddata_installed_has_path("debug_duel.1.5.scene_arg") && !arena_is_new(20),
                 "requires disabled: those entries are left out, the rest of the mod loads (its duel in arena 3)");
    mods_install(nullptr);
    report.check(mods_message_count(alone, mods_find(alone, "AMissionPack")) == 5,
                 "requires disabled: the Mods tab gets those five lines after the scan's");
    mods_set_release(alone);
}

}  // namespace

void selftest_new_arenas_requires(SelftestModsContext& c) {
    SelftestReporter& report = *c.report;
    write_mods(c);
    ModCatalog* catalog = mods_scan((c.root + "/rq").c_str());
    scan_checks(report, catalog);
    order_checks(report, catalog);
    install_checks(report, catalog);
    mods_catalog_free(catalog);
}
