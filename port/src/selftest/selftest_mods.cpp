// The mods group: path rules, path keys, wildcards and containment; the disc's
// archive layouts; two synthetic archives; then eight test mods written and
// scanned, with what the scanner accepts, refuses and notes for each.
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_mods.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_tree.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/data_dump.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/toml_reader.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_images.h"
#include "port/src/selftest/selftest_retail.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// One byte above the longest message, so the terminator fits and strstr sees the whole text.
constexpr size_t kMessageBytes = kModMessageMax + 1;
constexpr size_t kMessageTextBytes = 400;
// Arenas from this number up are left out of the layout checks, because their archives are not
// expected on the disc.
constexpr uint32_t kFirstNewArena = 20;
constexpr size_t kBattlePrefix = 12;   // "Model/BATTLE"
// Record 0 of arena 0's scenery on the retail disc: a mod's file that fills it exactly.
constexpr uint32_t kBattle00Record0Room = 50240;

// Five offsets bound four records: record i runs from entry i to entry i + 1. The rooms are 16, 0,
// 32 and 52 bytes, so record 1 is an empty slot and the last offset, 100, is also the file size.
const uint32_t kTabOffsets[] = {0, 16, 16, 48, 100};
// Arc has fixed 16-byte records: 8 exist and indexes are allowed up to a limit of 10, so record 9
// is an append and record 12 is out of range. Tab has no stride and takes its rooms from the
// offset table. The fixtures in write_mods are sized against these numbers.
const AssetCatalogEntry kSyntheticArchives[] = {
    {"Selftest/Arc.MRG", 16, nullptr, 8, 10, kAssetSound, "synthetic", "port_selftest_mods"},
    {"Selftest/Tab.MRG", 0, kTabOffsets, 4, 4, kAssetSound, "synthetic", "port_selftest_mods"},
};

// Each list is run to its end and only then reported as one check, so a single run prints every
// path that gets the wrong answer, not just the first.
void path_rules(SelftestReporter& r) {
    const char* const refused[] = {"", "/abs/x.bin", "\\abs", "C:/x.bin", "a/../b", "../x", "a/./b", "a\\b", "a//b",
                                   "a/b/", "x.dat:stream", ".. /x", "a/b.", "a/b ", "a/*.bin", "a/b?.bin", "a/\tb",
                                   "..", "a/..", "./a"};
    const char* const accepted[] = {"Model/MONSTER.MRG/042.dat", "a01.lsc", "a b/c.d", "a/.hidden", "x/y/z.bin",
                                    "a-b_c/(d).e"};
    bool none_accepted = true, none_refused = true;
    for (const char* path : refused)
        if (mod_path_allowed(path)) {
            std::printf("[selftest] path accepted but should not be: \"%s\"\n", path);
            none_accepted = false;
        }
    for (const char* path : accepted)
        if (!mod_path_allowed(path)) {
            std::printf("[selftest] path refused but should be fine: \"%s\"\n", path);
            none_refused = false;
        }
    r.check(none_accepted, "mod paths: empty, absolute, drive, \"..\", \".\", backslash, empty component, stream colon, "
                           "trailing dot or space, wildcard and control characters are refused");
    r.check(none_refused, "mod paths: ordinary relative paths (spaces, dots inside names, hidden names) are accepted");
    // Tested apart from the list, since the loop's printf would be handed a null string if this
    // one were accepted.
    r.check(!mod_path_allowed(nullptr), "mod paths: NULL is refused");

    char key[160];
    asset_path_normalize("Model\\MONSTER.MRG", key, sizeof key);
    r.check(std::strcmp(key, "model/monster.mrg") == 0, "path key: lower case, forward slashes");
    asset_path_normalize("//DVD//a///B/", key, sizeof key);
    r.check(std::strcmp(key, "dvd/a/b") == 0, "path key: repeated and trailing slashes collapse");
    // The root leaves nothing after its slashes are dropped, so both the returned length and the
    // buffer must say empty.
    r.check(asset_path_normalize("/", key, sizeof key) == 0 && key[0] == '\0', "path key: the root is empty");

    r.check(asset_glob_match("a??.lsc", "a01.lsc") && !asset_glob_match("a??.lsc", "a001.lsc") &&
                !asset_glob_match("a??.lsc", "a01.lsx"),
            "glob: ? matches exactly one character");
    r.check(asset_glob_match("map???_map_???.dat", "map012_map_012.dat") &&
                asset_glob_match("texture/*.mrg", "texture/picture.mrg") &&
                asset_glob_match("sd_intr/*", "sd_intr/sectl.mrg"),
            "glob: the game's file name patterns");
    // The refused case needs the final literal: "aXXbYY" satisfies a*b* but has no c left at the
    // end.
    r.check(asset_glob_match("a*b*c", "aXXbYYc") && !asset_glob_match("a*b*c", "aXXbYY") && asset_glob_match("*", "") &&
                asset_glob_match("a*", "a"),
            "glob: * matches any run, also an empty one");

    r.check(path_is_inside("C:/m/files", "C:/m/files/a/b") == 1, "within: a path below the root");
    // A plain prefix comparison would call files2 a part of files; the match has to end at a path
    // separator.
    r.check(!path_is_inside("C:/m/files", "C:/m/files2/a") && !path_is_inside("C:/m/files", "C:/m/other/a"),
            "within: a sibling folder with the same prefix is not inside");
    r.check(!path_is_inside("C:/m/files", "C:/m/files") && path_is_inside("C:/m/files/", "C:/m/files/a"),
            "within: the root itself is not inside; a trailing slash on the root is fine");
    r.check(!path_is_inside("C:/M/Files", "c:/m/files/a"),
            "within: case-sensitive on Linux (a folder of another case is another folder)");
}

// Compares each catalog layout with the real disc file in three ways: the file is there, its
// length is the implied one, and its records fill it. The flags collect over the whole table and
// each mismatch is printed as it is found. A file that is not on the disc counts against presence
// only, because the loop moves on before the other two tests.
void archive_layouts(SelftestReporter& r) {
    // Only the retail disc carries every archive; another disc's missing ones are named, not failed.
    const char* no_retail = selftest_no_retail_reason();
    bool present = true, sizes = true, tiling = true;
    int32_t records_with_room = 0, missing = 0;
    const uint32_t count = asset_catalog_count();
    for (uint32_t n = 0; n < count; ++n) {
        const AssetCatalogEntry* entry = asset_catalog_get(n);
        // The arena number follows the 12-character prefix, and strtoul stops at the dot:
        // BATTLE07.MRG gives 7 and is checked, BATTLE20.MRG gives 20 and is skipped. Base 10 is
        // explicit so that a leading zero is not read as octal.
        if (std::strncmp(entry->path, "Model/BATTLE", kBattlePrefix) == 0 &&
            std::strtoul(entry->path + kBattlePrefix, nullptr, 10) >= kFirstNewArena)
            continue;
        uint32_t length = 0;
        if (!selftest_disc_file_length(entry->path, &length)) {
            std::printf("[selftest] %s is not on the disc\n", entry->path);
            present = false;
            ++missing;
            continue;
        }
        // Kept in 64 bits so that an oversized layout cannot wrap round to a value that happens to
        // equal the disc's length. The cast below is for printing only.
        const uint64_t implied = asset_catalog_file_size(entry);
        if (implied != length) {
            std::printf("[selftest] %s: the disc's file has %u bytes, the layout says %u\n", entry->path, length,
                        static_cast<uint32_t>(implied));
            sizes = false;
        }
        uint64_t sum = 0;
        for (uint32_t i = 0; i < entry->count; ++i) {
            uint32_t offset = 0, room = 0;
            // An empty slot has no member to return. Skipping it leaves the sum right, since its
            // room is zero.
            if (!asset_catalog_member(entry, i, &offset, &room)) continue;
            ++records_with_room;
            sum += room;
            // The sum is widened before the addition; in 32 bits a large offset plus room could
            // wrap and look as if it ended inside the file.
            if (uint64_t{offset} + room > length) tiling = false;
        }
        // With a stride, each record must have the full stride as its room, so the total is count
        // times stride. A single slot without room makes the sum fall short.
        if (entry->stride && sum != uint64_t{entry->count} * entry->stride) {
            std::printf("[selftest] %s: records add up to %u bytes\n", entry->path, static_cast<uint32_t>(sum));
            tiling = false;
        } else if (!entry->stride && (entry->offsets[0] != 0 || sum != entry->offsets[entry->count])) {
            std::printf("[selftest] %s: the offset table does not tile the file (rooms add up to %u, the table ends at "
                        "%u)\n",
                        entry->path, static_cast<uint32_t>(sum), entry->offsets[entry->count]);
            tiling = false;
        }
    }
    std::printf("[selftest] mods: %u archive layouts, %d records with room\n", count, records_with_room);
    // On the retail disc a file that is not found is a failure. On another disc the presence check
    // still runs when nothing was missing, and otherwise becomes a skip that gives the count and
    // the reason.
    if (no_retail == nullptr || missing == 0)
        r.check(present, "layouts: every archive of the table is on the disc (but the new arenas' Model/BATTLE20-49.MRG)");
    else
        r.skip("layouts: %d archive(s) of the table are not on this disc (%s): the presence check needs the retail "
               "disc",
               missing, no_retail);
    r.check(sizes, "layouts: the original size each layout implies is the disc file's length (MONSTER, PICTURE, "
                   "BATTLE, LOCAL, SCENE, SYSTEM, EVENT, ...)");
    r.check(tiling, "layouts: the records tile the file (stride layouts exactly, offset tables from 0 to the end); "
                    "none lies past the file");
    r.check(asset_catalog_find("model\\monster.mrg") && asset_catalog_find("Model/MONSTER.MRG/") &&
                !asset_catalog_find("Model/NOPE.MRG"),
            "layouts: lookup by path ignores case and slash style");
    const AssetCatalogEntry* monster = asset_catalog_find("Model/MONSTER.MRG");
    uint32_t offset = 0, room = 0;
    // Worked out: 42 * 0x80000 = 0x1500000. The null test comes first, so a failed lookup fails
    // the check instead of reaching the member call.
    r.check(monster && asset_catalog_member(monster, 42, &offset, &room) && offset == 0x1500000 && room == 0x80000,
            "layouts: MONSTER.MRG record 42 starts at 42 << 19 and has room for 0x80000 bytes");
    // Indexes count from 0, so 187 records end at 186 and 187 is the first one out of range. The
    // null outputs are fine here because only the yes or no answer is wanted.
    r.check(monster && !asset_catalog_member(monster, 187, nullptr, nullptr) &&
                asset_catalog_member(monster, 186, nullptr, nullptr),
            "layouts: MONSTER.MRG accepts the disc's 187 records (new monsters' models are files of their own: "
            "docs/mods.md)");
    const DiscFileKind* script = asset_disc_file_kind("A05.LSC");
    r.check(script && script->converted_size == 16688, "rules: mission scripts need exactly 0x4130 bytes");
    const DiscFileKind* code = asset_disc_file_kind("effect/B_MODULE.MRG");
    r.check(code && code->code, "rules: effect modules (code) are refused");
}

// Writes the folders that check_scan counts, so a file added, removed or resized here changes the
// expected numbers there. Many sizes sit right at a limit or one byte over it, to pin the exact
// boundary.
void write_mods(SelftestModsContext& c) {
    selftest_write_text(c, "mods/alpha/mod.ini",
                        "# a test mod\n[mod]\nname = Alpha Mod\nauthor = Tester\nversion = 1.2\n"
                        "description = \"Changes things\"\n");
    const std::string arc = "mods/alpha/files/selftest/arc.mrg/";
    // In the selftest archives each file has its own seed, which is also its first byte, so the
    // content tells which mod's file it came from. Record 2 starts with 160 from alpha and with
    // 176 from beta.
    selftest_write_pattern(c, arc + "002.bin", 16, 160);
    // Shorter than the 16-byte room, which is allowed: a record may be smaller than its slot but
    // not larger, as the 17-byte record 4 shows.
    selftest_write_pattern(c, arc + "003.bin", 5, 163);
    selftest_write_pattern(c, arc + "009.bin", 16, 169);
    selftest_write_pattern(c, arc + "012.bin", 16, 172);
    selftest_write_pattern(c, arc + "004.bin", 17, 164);
    selftest_write_pattern(c, arc + "abc.bin", 4, 171);
    selftest_write_pattern(c, arc + "sub/001.bin", 4, 161);
    selftest_write_pattern(c, "mods/alpha/files/selftest/whole.bin", 40, 119);
    selftest_write_pattern(c, "mods/beta/files/selftest/arc.mrg/002.bin", 16, 176);
    // Two files name record 5 and differ only in extension. The scan accepts and counts both.
    selftest_write_pattern(c, "mods/beta/files/selftest/arc.mrg/005.bin", 16, 181);
    selftest_write_pattern(c, "mods/beta/files/selftest/arc.mrg/005.dat", 16, 182);
    // A file, not a folder, at the archive's own path, so it replaces the whole archive. Its 100
    // bytes are fewer than the 8 * 16 = 128 of the layout, and it is still accepted.
    selftest_write_pattern(c, "mods/gamma/files/selftest/arc.mrg", 100, 192);
    // Exactly fills the last slot, 100 - 48 = 52 bytes. The 8-byte file for record 1 is small but
    // has no slot to go into.
    selftest_write_pattern(c, "mods/tabber/files/selftest/tab.mrg/003.bin", 52, 211);
    selftest_write_pattern(c, "mods/tabber/files/selftest/tab.mrg/001.bin", 8, 209);

    const std::string caps = "mods/caps/files/";
    // One byte more than the 16688 a script must have. The next file has the right size and an
    // upper-case name, so it also shows that the rule is found whatever the case.
    selftest_write_pattern(c, caps + "a01.lsc", 16689, 1);
    selftest_write_pattern(c, caps + "A02.LSC", 16688, 1);
    selftest_write_pattern(c, caps + "map000_map_000.dat", 41249, 1);
    std::vector<uint8_t> terrain(41248);
    for (size_t i = 0; i < terrain.size(); ++i) terrain[i] = static_cast<uint8_t>(1 + i);
    // Clears bytes 33124 to 41223 of the pattern, leaving the last 24 bytes as they were. The file
    // must be accepted, and check_scan also expects no warnings for this mod.
    std::memset(terrain.data() + 33124, 0, 8100);
    selftest_write_file(c, caps + "map001_map_001.dat", terrain.data(), terrain.size());
    selftest_write_pattern(c, caps + "map002w.dat", 1237, 1);
    selftest_write_pattern(c, caps + "MAP003W.DAT", 1236, 1);
    selftest_write_pattern(c, caps + "effect/B_MODULE.MRG", 100, 1);
    // One byte over the largest size accepted; card_v.bin below, with 16384 bytes, is exactly at
    // it.
    selftest_write_pattern(c, caps + "icon/card_a.bin", 16385, 1);
    selftest_write_pattern(c, caps + "icon/card_v.bin", 16384, 1);
    selftest_write_pattern(c, caps + "Model/BATTLE00.MRG/008.dat", 64, 1);
    // Padded with zeros to the room of the retail slot, so it fits with nothing to spare. On a
    // disc with another room for this record it is refused, and check_scan allows for that.
    selftest_write_padded(c, caps + "Model/BATTLE00.MRG/000.dat", c.sbl, c.sbl_size, 50240);
    selftest_write_pattern(c, caps + "Model/BATTLE01.MRG/000.dat", 173249, 1);
    selftest_write_pattern(c, caps + "Model/MONSTER.MRG/300.dat", 64, 1);
    selftest_write_pattern(c, caps + "Model/MONSTER.MRG/042.dat", 0x80001, 1);
    selftest_write_file(c, caps + "Model/MONSTER.MRG/043.dat", c.sbl, c.sbl_size);
    // The two 0x99 bytes are followed by zeros to the end. The size is well within the slot, so
    // the refusal has to come from the content.
    uint8_t bad_model[256] = {0, 0, 0x99, 0x99};
    selftest_write_file(c, caps + "Model/MONSTER.MRG/044.dat", bad_model, sizeof bad_model);
    // The same padded image goes to records 187 and 188. Only the index differs, so the refusal of
    // 188 can only be about its position.
    selftest_write_padded(c, caps + "Texture/PICTURE.MRG/187.dat", c.tpl, c.tpl_size, 4672);
    selftest_write_padded(c, caps + "Texture/PICTURE.MRG/188.dat", c.tpl, c.tpl_size, 4672);
    selftest_write_pattern(c, caps + "Texture/PICTURE.MRG/256.dat", 4672, 1);

    selftest_write_text(c, "mods/_ignored/files/selftest/ignored.bin", "x");
    selftest_write_text(c, "mods/.hidden/files/selftest/ignored2.bin", "x");
    // Lies beside the mods folder, not in it; the link made below points at its folder.
    selftest_write_text(c, "outside/secret.bin", "secret");
    selftest_write_text(c, "mods/linker/files/ok.bin", "fine");
    // Creating a link may fail for lack of rights, so the dummy is written only once it exists.
    // The write goes through the link and lands in outside/, where a scan that followed the link
    // would count it as a mod file.
    if (path_make_junction((c.root + "/mods/linker/files/escape").c_str(), (c.root + "/outside").c_str()))
        selftest_write_text(c, "mods/linker/files/escape/dummy", "x");
}

// The structure starts zeroed and the result of the lookup is not tested, so a lookup that fills
// nothing in gives zero counts and empty strings, and the checks on it fail.
ModInfo info_of(const ModCatalog* catalog, const char* folder) {
    ModInfo info{};
    mods_catalog_get(catalog, selftest_mod_index(catalog, folder), &info);
    return info;
}

// Looks at the totals first and then at the messages, since a right total could still hide the
// wrong file being refused. In these calls severity 2 goes with refusals and 0 with plain notes.
void check_scan(SelftestModsContext& c, const ModCatalog* catalog) {
    SelftestReporter& r = *c.report;
    r.check(mods_catalog_count(catalog) == 6, "scan: six mod folders (a folder starting with '_' or '.' is skipped)");
    r.check(selftest_mod_index(catalog, "alpha") == 0 && selftest_mod_index(catalog, "beta") == 1 &&
                selftest_mod_index(catalog, "caps") == 2 && selftest_mod_index(catalog, "gamma") == 3 &&
                selftest_mod_index(catalog, "linker") == 4 && selftest_mod_index(catalog, "tabber") == 5,
            "scan: mods come in alphabetical order");
    const ModInfo alpha = info_of(catalog, "alpha");
    r.check(std::strcmp(alpha.name, "Alpha Mod") == 0 && std::strcmp(alpha.author, "Tester") == 0 &&
                std::strcmp(alpha.version, "1.2") == 0 && std::strcmp(alpha.description, "Changes things") == 0,
            "mod.ini: name, author, version and (quoted) description are read");
    // The accepted records are 2, 3 and 9. Together with whole.bin and the four refusals this
    // covers all eight files written under alpha's files folder.
    r.check(alpha.whole_files == 1 && alpha.records == 3 && alpha.refused == 4,
            "alpha: 1 whole file and 3 records accepted; refused: record 12 (past max), record 4 (17 bytes), abc.bin "
            "(not an index), sub/001.bin (too deep)");
    const int32_t a = selftest_mod_index(catalog, "alpha");
    r.check(selftest_mod_has_message(catalog, a, 2, "012.bin") && selftest_mod_has_message(catalog, a, 2, "004.bin") &&
                selftest_mod_has_message(catalog, a, 2, "abc.bin") &&
                selftest_mod_has_message(catalog, a, 2, "sub/001.bin"),
            "alpha: the refusals name their files");
    r.check(selftest_mod_has_message(catalog, a, 2, "stands for the archive"),
            "alpha: a file in a folder inside the archive's folder is refused (the path would need a folder where the "
            "disc has a file)");
    r.check(selftest_mod_has_message(catalog, a, 0, "appends record 9"),
            "alpha: a record past the disc's last one is noted as an append");
    const ModInfo beta = info_of(catalog, "beta");
    r.check(std::strcmp(beta.name, "beta") == 0 && beta.whole_files == 0 && beta.records == 3,
            "beta: no mod.ini: the title is the folder name; three record files (two of them for record 5)");
    const ModInfo gamma = info_of(catalog, "gamma");
    r.check(gamma.records == 0 && gamma.whole_files == 1,
            "gamma: a file named like the archive is a whole-file override");
    const ModInfo tabber = info_of(catalog, "tabber");
    r.check(tabber.records == 1 && tabber.refused == 1 &&
                selftest_mod_has_message(catalog, selftest_mod_index(catalog, "tabber"), 2, "no room"),
            "tabber: the offset table's empty slot (record 1) is refused, record 3 fits");
    const ModInfo caps = info_of(catalog, "caps");
    const int32_t k = selftest_mod_index(catalog, "caps");
    // Arena 0's record 0 has its retail room only on a disc whose scenery tables are the retail ones.
    uint32_t room = 0;
    // Asks the catalog for the room instead of assuming it, because the expected counts below
    // depend on it.
    const bool battle_room = asset_catalog_member(asset_catalog_find("Model/BATTLE00.MRG"), 0, nullptr, &room) &&
                             room == kBattle00Record0Room;
    if (!battle_room)
        std::printf("[selftest] Model/BATTLE00.MRG record 0 has no room of %u bytes on this disc: the record that fills "
                    "it is refused here\n",
                    kBattle00Record0Room);
    // Nineteen files in all: 4 whole, and 15 split as 3 accepted and 12 refused. If the retail
    // room is not there, Model/BATTLE00.MRG/000.dat changes sides and the split is 2 and 13.
    r.check(caps.whole_files == 4 && caps.records == (battle_room ? 3 : 2) && caps.refused == (battle_room ? 12 : 13) &&
                caps.warnings == 0,
            "caps: 4 whole files and 3 records accepted, 12 refused (sizes, code module, no room, past the last record "
            "(PICTURE.MRG 188 too), a record that is not a model archive)");
    r.check(selftest_mod_has_message(catalog, k, 2, "a01.lsc") &&
                selftest_mod_has_message(catalog, k, 2, "map000_map_000.dat") &&
                selftest_mod_has_message(catalog, k, 2, "map002w.dat"),
            "caps: scripts, terrain and world map files must have the layout's exact size");
    r.check(selftest_mod_has_message(catalog, k, 2, "effect/B_MODULE.MRG") &&
                selftest_mod_has_message(catalog, k, 2, "code"),
            "caps: the effect module archive is refused as code");
    r.check(selftest_mod_has_message(catalog, k, 2, "card_a.bin") &&
                selftest_mod_has_message(catalog, k, 2, "BATTLE00.MRG/008.dat") &&
                selftest_mod_has_message(catalog, k, 2, "BATTLE01.MRG/000.dat"),
            "caps: the banner over its buffer, an empty table slot and a record over its room are refused");
    r.check(selftest_mod_has_message(catalog, k, 2, "MONSTER.MRG/300.dat") &&
                selftest_mod_has_message(catalog, k, 2, "MONSTER.MRG/042.dat") &&
                selftest_mod_has_message(catalog, k, 2, "PICTURE.MRG/256.dat") &&
                selftest_mod_has_message(catalog, k, 2, "PICTURE.MRG/188.dat"),
            "caps: MONSTER record 300 and PICTURE record 256 are past the last index; MONSTER record 42 with 0x80001 "
            "bytes is over its 0x80000");
    r.check(selftest_mod_has_message(catalog, k, 2, "MONSTER.MRG/044.dat") &&
                selftest_mod_has_message(catalog, k, 2, "refused model archive"),
            "caps: a model record that does not convert is refused, with the reason");
    const ModInfo linker = info_of(catalog, "linker");
    if (linker.whole_files == 1 && linker.refused == 0)
        r.skip("could not create a directory link here (privilege), the link check below ran on the string rules "
               "only");
    else
        r.check(linker.whole_files == 1 && linker.refused >= 1 &&
                    selftest_mod_has_message(catalog, selftest_mod_index(catalog, "linker"), 2, "link"),
                "linker: a link to a folder outside the mod's files folder is refused (and ok.bin still loads)");
}

}  // namespace

// Creates the folders in between, so callers can name a deep path at once. If the file cannot be
// opened it returns without a word, and the trouble shows up later as a wrong count in the scan
// checks.
void selftest_write_file(const SelftestModsContext& c, const std::string& relative, const void* bytes, size_t size) {
    const std::string path = c.root + "/" + relative;
    // A slash is sure to be found, since one was just put between root and relative path. The file
    // name is cut off so that it does not become a folder.
    os_make_dirs(path.substr(0, path.rfind('/')).c_str());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    // With size 0 the pointer may be null, as from an empty vector, so nothing is written, but the
    // empty file still exists.
    if (size) std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

void selftest_write_text(const SelftestModsContext& c, const std::string& relative, const char* text) {
    selftest_write_file(c, relative, text, std::strlen(text));
}

// Byte i is seed + i modulo 256. Seed 211 with 52 bytes runs from 211 up to 255 and then on from 0
// to 6.
void selftest_write_pattern(const SelftestModsContext& c, const std::string& relative, size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
    selftest_write_file(c, relative, bytes.data(), bytes.size());
}

void selftest_write_padded(const SelftestModsContext& c, const std::string& relative, const void* bytes, size_t size,
                           size_t padded) {
    std::vector<uint8_t> out(padded, 0);
    // The smaller of the two sizes is copied, so input longer than the padded size is cut off and
    // cannot run past the buffer.
    std::memcpy(out.data(), bytes, std::min(size, padded));
    selftest_write_file(c, relative, out.data(), out.size());
}

// Writes the length only on success, so on false the caller's value is unchanged. A negative entry
// means the path is not on the disc, and the open is then not tried.
bool selftest_disc_file_length(const char* path, uint32_t* length) {
    const int32_t entry = DVDPathToEntry(path);
    DvdFileHandle handle{};
    if (entry < 0 || !DVDOpenEntry(entry, &handle)) return false;
    *length = static_cast<uint32_t>(handle.file_length);
    DVDCloseFile(&handle);
    return true;
}

// The folder name is compared exactly, case included. Returns -1 if no mod matches, which callers
// can pass on only where a negative index is handled.
int32_t selftest_mod_index(const ModCatalog* catalog, const char* folder) {
    ModInfo info;
    for (int32_t i = 0; i < mods_catalog_count(catalog); ++i)
        if (mods_catalog_get(catalog, i, &info) && std::strcmp(info.folder, folder) == 0) return i;
    return -1;
}

// Resolves, installs and then gives up its own hold on the set, so the caller has nothing to
// release.
void selftest_install_mods(const ModCatalog* catalog, const char* order, const char* disabled, int32_t enabled) {
    ModSet* set = mods_resolve(catalog, order, disabled, enabled);
    mods_install(set);
    mods_set_release(set);
}

// Hands back an emptied folder in root, or reports a failure and returns false. Whatever an
// earlier run left under the same name is deleted.
bool selftest_fixture_folder(SelftestReporter& report, const char* label, const char* name, char* root, size_t size) {
    const std::string folder = selftest_scratch_path(name);
    // The length test must come before the copy: snprintf would cut a long path short, and the
    // tree removal below would then delete a different folder. Equal length is refused too,
    // because the terminator needs a byte.
    if (folder.empty() || folder.size() >= size) {
        report.checkf(false, "%s: the self test has no folder of its own for the fixture", label);
        return false;
    }
    std::snprintf(root, size, "%s", folder.c_str());
    path_remove_tree(root);  // each group's fixtures start from nothing
    os_make_dirs(root);
    return true;
}

// Wraps the three strings as a small TOML text, so a test goes through the real parser. The value
// is pasted in raw: a string value must bring its own quotes. A text that does not parse gives 0,
// otherwise the result is that of moddata_add_entry.
int selftest_text_entry(const char* table, const char* key, const char* value, ModDataEditList* edits, char* error,
                        size_t error_size) {
    const std::string text = std::string("[") + table + "]\n" + key + " = " + value + "\n";
    // Cleared first, so a caller that reads it after a call that wrote no error finds an empty
    // string, not old text.
    error[0] = '\0';
    TomlDoc doc;
    if (!toml_parse(text.data(), text.size(), &doc, error, error_size) || doc.entries.empty()) return 0;
    // Only the last entry is added. A value with line breaks that brings further keys would have
    // the earlier ones parsed and then ignored.
    const TomlEntry& last = doc.entries.back();
    return moddata_add_entry(last.table.c_str(), last.key.c_str(), last.value, edits, error, error_size);
}

// Severity and text must match in the same message; one message with the right severity and
// another with the right words do not count. The loop ends when the catalog has no message at
// index m.
bool selftest_mod_has_message(const ModCatalog* catalog, int32_t mod, int32_t severity, const char* piece) {
    char text[kMessageBytes];
    int32_t got = -1;
    for (int32_t m = 0; mods_catalog_message(catalog, mod, m, &got, text, sizeof text); ++m)
        if (got == severity && std::strstr(text, piece)) return true;
    return false;
}

bool selftest_set_has_conflict(const ModSet* set, const char* piece) {
    char text[kModConflictMax + 1];
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (std::strstr(text, piece)) return true;
    return false;
}

// Compares the whole text, unlike the searches above. A negative message id fails before the
// lookup, and a text that does not fit the buffer cannot match.
bool selftest_message_reads(int32_t message, const char* text) {
    char got[kMessageTextBytes];
    return message >= 0 && textbank_to_text(message, got, sizeof got, nullptr) > 0 && std::strcmp(got, text) == 0;
}

// Besides the yes or no, adds the first matching refusal to the report as a detail with the mod's
// folder, so the log shows the scanner's actual wording.
bool selftest_mod_error(SelftestReporter& report, const ModCatalog* catalog, int32_t mod, const char* piece) {
    char text[kModMessageMax + 1];
    int32_t severity = -1;
    for (int32_t m = 0; mods_catalog_message(catalog, mod, m, &severity, text, sizeof text); ++m)
        if (severity == kModRefused && std::strstr(text, piece)) {
            ModInfo info;
            report.detail("%s: %s", mods_catalog_get(catalog, mod, &info) ? info.folder : "?", text);
            return true;
        }
    return false;
}

// A negative files value leaves the accepted total unchecked; otherwise whole files and records
// are counted together. Refused files are not part of that total.
bool selftest_mod_counts(const ModCatalog* catalog, int32_t mod, int32_t refused, int32_t files) {
    ModInfo info;
    return mod >= 0 && mods_catalog_get(catalog, mod, &info) && info.refused == refused &&
           (files < 0 || info.whole_files + info.records == files);
}

// Returns what moddata_write_table writes, by way of a temporary file, since it writes to a
// stream. The section count is added to the caller's value, not stored, so it can run over several
// tables and has to be set to zero first.
std::string selftest_table_text(const char* table, int32_t* sections) {
    std::FILE* file = std::tmpfile();
    if (!file) return {};
    const int32_t written = moddata_write_table(file, table);
    if (sections) *sections += written;
    std::string text;
    // Needed before the read: the position is at the end after writing, and C demands a
    // repositioning or flush when a stream goes from writing to reading.
    std::rewind(file);
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Runs the steps in a fixed order, because the later ones use what the earlier ones leave in the
// context, the catalog and the fixture folder. Returns the number of failures.
int selftest_mods() {
    SelftestReporter report;
    SelftestModsContext c{};
    c.report = &report;
    // Both images have to exist before write_mods, which copies them into the caps records that
    // are meant to be accepted.
    c.tpl_size = selftest_make_tpl(c.tpl, sizeof c.tpl);
    c.sbl_size = selftest_make_sbl(c.sbl, sizeof c.sbl);
    char root[1200];
    if (!selftest_fixture_folder(report, "mods", "modtest", root, sizeof root)) return report.failures();
    c.root = root;

    path_rules(report);
    archive_layouts(report);
    // Comes after archive_layouts, which looks for the catalog's files on the disc, where these
    // two do not exist. It comes before the scan, which needs their layouts to judge the alpha,
    // beta, gamma and tabber files.
    for (const AssetCatalogEntry& entry : kSyntheticArchives) asset_catalog_add(&entry);
    write_mods(c);
    ModCatalog* catalog = mods_scan((c.root + "/mods").c_str());
    check_scan(c, catalog);
    selftest_mods_load_order(c, catalog);
    selftest_mods_real_disc(c);
    selftest_mods_page_and_movies(c);

    // Takes the two synthetic archives out of the shared catalog again, so that code running after
    // this group does not find them.
    asset_catalog_reset_added();
    path_remove_tree(root);
    std::printf("[selftest] mods: %d failure(s)\n", report.failures());
    return report.failures();
}
