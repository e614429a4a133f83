// Resolution of the load order and the winning overrides, installing a set over a
// disc (overlay files, record patches, grown lengths), and the Mods page services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/selftest/selftest_images.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/mods_services.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ModsFolder;

struct Resolved {
    Resolved(const std::string& folder, const char* order, const char* disabled, int enabled = 1) {
        test_support::capture_stdout([&] {
            catalog = mods_scan(folder.c_str());
            set = mods_resolve(catalog, order, disabled, enabled);
        });
    }
    ~Resolved() {
        mods_set_release(set);
        mods_catalog_free(catalog);
    }
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (const ModSetMod& m : set->mods) names.push_back(m.folder_name + (m.enabled ? "" : "-"));
        return names;
    }
    ModCatalog* catalog = nullptr;
    ModSet* set = nullptr;
};

TEST(ModSet, LoadOrderFollowsTheSettingThenNamesThenRequires) {
    ModsFolder mods;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) mods.folder(std::string(name) + "/data");
    EXPECT_EQ(Resolved(mods.path(), " e | zz|c|E", "").order(),
              (std::vector<std::string>{"e", "c", "a", "b", "d", "f"}));
    EXPECT_EQ(Resolved(mods.path(), "", "", 0).order(), (std::vector<std::string>{"a-", "b-", "c-", "d-", "e-", "f-"}));
    EXPECT_EQ(Resolved(mods.path(), "", "B|f").order(), (std::vector<std::string>{"a", "b-", "c", "d", "e", "f-"}));

    mods.put("a/mod.ini", "requires = d\n");
    EXPECT_EQ(Resolved(mods.path(), "", "").order(), (std::vector<std::string>{"d", "a", "b", "c", "e", "f"}));

    mods.put("b/mod.ini", "requires = c\n");
    mods.put("c/mod.ini", "requires = b\n");
    Resolved cycle(mods.path(), "", "");
    EXPECT_EQ(cycle.order(), (std::vector<std::string>{"d", "a", "c", "b", "e", "f"}));
    ASSERT_EQ(cycle.set->conflicts.size(), 1u);
    EXPECT_EQ(cycle.set->conflicts[0],
              "requires: a cycle (\"b\" -> \"c\" -> \"b\"): \"c\" loads before \"b\", which it requires (the cycle is "
              "broken there, by the load order)");
    char text[200];
    ASSERT_TRUE(mods_message_get(cycle.set, 2, 0, nullptr, text, sizeof text));
    EXPECT_STREQ(text, "loads before \"b\", which it requires: a cycle of requires lines (see the conflicts)");

    char summary[kModsSummaryBytes];
    Resolved two(mods.path(), "", "b|c|d|e|f");
    mods_summary_text(two.set, summary, sizeof summary);
    EXPECT_EQ(std::string(summary), "1/" + std::to_string(two.catalog->scan_number) + ":d=0;a=1;c=0;b=0;e=0;f=0;");
}

TEST(ModSet, LaterModsWinFilesAndRecords) {
    ModsFolder mods;
    const std::string rec = "/files/sd_intr/SECTL.MRG/";
    mods.put("a" + rec + "002.bin", "a2");
    mods.put("b" + rec + "2.bin", "b2");
    mods.put("b" + rec + "002.bin", "b2 first by name");
    mods.put("a/files/extra/x.txt", "a");
    mods.put("b/files/extra/x.txt", "b");
    mods.put("c/files/sd_intr/SECTL.MRG", std::string(300, 'c'));

    Resolved all(mods.path(), "", "");
    EXPECT_EQ(all.set->conflicts,
              (std::vector<std::string>{
                  "extra/x.txt: \"b\" replaces \"a\"",
                  "sd_intr/SECTL.MRG record 2: \"b\" replaces \"a\"",
                  "sd_intr/SECTL.MRG record 2: \"b\" has more than one file for it; the last in alphabetical order is used",
                  "sd_intr/SECTL.MRG: \"c\" replaces the whole file, so 1 record(s) of earlier mods in it are not used"}));
    EXPECT_TRUE(all.set->archives.empty());
    ASSERT_EQ(all.set->files.size(), 2u);
    EXPECT_EQ(all.set->files[0].label, "extra/x.txt");
    EXPECT_EQ(all.set->files[0].mod, 1);
    EXPECT_EQ(all.set->mods[0].winning_changes, 0);
    EXPECT_EQ(all.set->mods[1].winning_changes, 1);

    // In the other order the whole file comes first and the record goes on top of it.
    Resolved reversed(mods.path(), "c|b|a", "b");
    EXPECT_EQ(reversed.set->conflicts, std::vector<std::string>{});
    ASSERT_EQ(reversed.set->archives.size(), 1u);
    const ArchiveOverrides& archive = reversed.set->archives[0];
    ASSERT_EQ(archive.records.size(), 1u);
    EXPECT_EQ(archive.records[0].record, 2u);
    EXPECT_EQ(archive.records[0].offset, 512u);
    EXPECT_EQ(archive.end, 768u);
    EXPECT_EQ(reversed.set->mods[archive.records[0].mod].folder_name, "a");
    ModCounts counts;
    mods_get_counts(reversed.set, &counts);
    EXPECT_EQ(counts.mods, 3);
    EXPECT_EQ(counts.enabled, 2);
    EXPECT_EQ(counts.whole_files, 2);
    EXPECT_EQ(counts.records, 1);
}

// A new mission's script takes over a file that an earlier mod put at its path.
TEST(ModSet, ANewMissionsScriptTakesOverAFileAtItsPath) {
    ModsFolder mods;
    mods.put("early/files/newmission/a23.lsc", std::string(16688, 'e'));
    mods.put("tales/m1.lsc", std::string(16688, '\0'));
    mods.put("tales/data/missions.toml", "[mission.azmer.22]\nscript = 'm1.lsc'\nkey = 'bog'\n");
    Resolved resolved(mods.path(), "early|tales", "");
    EXPECT_EQ(resolved.set->conflicts, (std::vector<std::string>{"newmission/a23.lsc: the new mission of \"tales\" "
                                                                 "replaces the file \"early\" put there"}));
    ASSERT_EQ(resolved.set->files.size(), 1u);
    EXPECT_EQ(resolved.set->mods[resolved.set->files[0].mod].folder_name, "tales");
    EXPECT_EQ(resolved.set->mods[0].winning_changes, 0);
}

// A required mod switched off that gives the mod no arena it names: the warning says what
// is lost instead (its new missions, numbered after the required mod's), and one of no new
// mission is a note that nothing of it is lost.
TEST(ModSet, ADisabledRequiredModIsToldByWhatTheModLoses) {
    ModsFolder mods;
    mods.put("marsh/m1.lsc", std::string(16688, '\0'));
    mods.put("marsh/data/m.toml", "[mission.azmer.22]\nscript = 'm1.lsc'\nkey = 'marsh'\n");
    mods.put("fen/mod.ini", "requires = marsh\n");
    mods.put("fen/f1.lsc", std::string(16688, '\0'));
    mods.put("fen/data/f.toml", "[mission.azmer.23]\nscript = 'f1.lsc'\nkey = 'fen'\n");
    mods.put("reed/mod.ini", "requires = marsh\n");
    mods.put("reed/data/r.toml", "[monster.5]\nluck = 2\n");
    Resolved resolved(mods.path(), "", "marsh");
    const auto said = [&](const char* folder) {
        std::vector<std::string> texts;
        const int32_t mod = mods_find(resolved.set, folder);
        for (const ModSetMessage& m : resolved.set->messages)
            if (m.mod == mod) texts.push_back(std::to_string(m.severity) + " " + m.text);
        return texts;
    };
    EXPECT_EQ(said("fen"), (std::vector<std::string>{"1 requires \"marsh\", which is disabled: no entry of this mod "
                                                     "names an arena it gives, but its new missions (a24) come after "
                                                     "those \"marsh\" adds and are not added without them"}));
    EXPECT_EQ(said("reed"), (std::vector<std::string>{"0 requires \"marsh\", which is disabled; no entry of this mod "
                                                      "names an arena it gives"}));
}

// Routes dropped while the set is built (here for a mission that does not exist) are
// counted among the set's refusals, so that its summary does not say none were.
TEST(ModSet, RoutesDroppedWhileTheSetIsBuiltCountAsRefused) {
    ModsFolder mods;
    mods.put("paths/data/routes.toml", "[enemy_route.a40.0]\nroute.0.points = [[0, 100]]\n");
    Resolved resolved(mods.path(), "", "");
    EXPECT_EQ(resolved.set->refused, 1);
}

class ModInstall : public ::testing::Test {
protected:
    void SetUp() override {
        disc_test::DiscSpec spec;
        spec.extra_files = {{"sd_intr/SECTL.MRG", std::vector<uint8_t>(248 * 256, 0x11)},
                            {"extra/disc.txt", {'d', 'i', 's', 'c'}},
                            {"Model/BATTLE03.MRG", std::vector<uint8_t>(128, 0x33)},
                            {"Model/LOCAL24.MRG", std::vector<uint8_t>(32, 0)}};
        disc_test::write_disc(dir_.file("disc.gcm"), spec);
        ASSERT_TRUE(dvd_open_disc(dir_.file("disc.gcm").c_str()));
    }
    void TearDown() override {
        test_support::capture_stdout([] { mods_install(nullptr); });
        dvd_close_disc();
    }
    static std::string read(const char* path, int32_t offset, int32_t length) {
        DvdFileHandle handle{};
        if (!DVDOpenPath(path, &handle)) return "(none)";
        const int64_t grown = mods_file_length(path, handle.file_length);
        std::string bytes(length, '\0');
        const int64_t available = std::max<int64_t>(0, std::min<int64_t>(length, handle.file_length - offset));
        if (available > 0) DVDReadSync(&handle, bytes.data(), static_cast<int32_t>(available), offset);
        DVDCloseFile(&handle);
        mods_patch_read(path, offset, bytes.data(), std::min<int64_t>(length, grown - offset));
        return bytes;
    }
    test_support::TempDir dir_;
    ModsFolder mods_;
};

TEST_F(ModInstall, ServesWholeFilesAndPatchesRecordsUntilTheDiscIsPutBack) {
    mods_.put("m/files/extra/new.txt", "added by a mod");
    mods_.put("m/files/sd_intr/SECTL.MRG/2.bin", std::string(16, 'R'));
    mods_.put("m/files/sd_intr/SECTL.MRG/3.bin", std::string(256, 'S'));
    mods_.put("m/files/sd_intr/SECTL.MRG/250.bin", "tail");
    Resolved resolved(mods_.path(), "", "");
    test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_EQ(mods_installed_set(), resolved.set);
    EXPECT_EQ(mods_have_file_overrides(), 1);

    EXPECT_EQ(mods_file_override_size("/EXTRA/new.txt"), 14);
    char buffer[32] = {};
    EXPECT_EQ(mods_read_file_override("extra/new.txt", buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, "added by a mod");
    EXPECT_EQ(read("/extra/new.txt", 0, 14), "added by a mod");
    EXPECT_STREQ(mods_record_override_owner("SD_INTR/sectl.mrg", 3), "m");
    EXPECT_EQ(mods_record_override_owner("sd_intr/SECTL.MRG", 4), nullptr);

    // Bytes 0x1F0..0x30F: the disc's, then record 2 (16 bytes of the mod, zeros after), then record 3.
    const std::string span = read("/sd_intr/SECTL.MRG", 0x1F0, 0x120);
    EXPECT_EQ(span.substr(0, 0x10), std::string(0x10, '\x11'));
    EXPECT_EQ(span.substr(0x10, 0x10), std::string(0x10, 'R'));
    EXPECT_EQ(span.substr(0x20, 0xF0), std::string(0xF0, '\0'));
    EXPECT_EQ(span.substr(0x110, 0x10), std::string(0x10, 'S'));
    // An appended record past the disc's end reads as its bytes, then zeros to its room's end.
    EXPECT_EQ(mods_file_length("sd_intr/SECTL.MRG", 248 * 256), 251 * 256);
    EXPECT_EQ(read("/sd_intr/SECTL.MRG", 250 * 256, 256), "tail" + std::string(252, '\0'));

    test_support::capture_stdout([] { mods_install(nullptr); });
    EXPECT_EQ(mods_have_file_overrides(), 0);
    EXPECT_EQ(read("/extra/new.txt", 0, 1), "(none)");
    EXPECT_EQ(read("/extra/disc.txt", 0, 4), "disc");
    EXPECT_EQ(read("/sd_intr/SECTL.MRG", 0x200, 4), std::string(4, '\x11'));
    EXPECT_EQ(mods_file_length("sd_intr/SECTL.MRG", 248 * 256), 248 * 256);
}

TEST_F(ModInstall, AFileSwappedForALinkAfterTheScanIsNotServed) {
    const std::string outside = mods_.put("_secret.txt", "secret");
    const std::string file = mods_.put("m/files/extra/new.txt", "mod text");
    const std::string record = mods_.put("m/files/sd_intr/SECTL.MRG/2.bin", "RRRR");
    Resolved resolved(mods_.path(), "", "");
    test_support::capture_stdout([&] { mods_install(resolved.set); });
    for (const std::string& path : {file, record}) {
        std::filesystem::remove(path);
        std::filesystem::create_symlink(outside, path);
    }
    std::string err = test_support::capture_stderr([&] { EXPECT_EQ(read("/extra/new.txt", 0, 6), "(none)"); });
    EXPECT_NE(err.find("the file now lies outside the mod's files folder"), std::string::npos);
    err = test_support::capture_stderr([&] { EXPECT_EQ(read("/sd_intr/SECTL.MRG", 0x200, 4), std::string(4, '\0')); });
    EXPECT_NE(err.find("the file now lies outside the mod's files folder"), std::string::npos);
}

// The note under a disc error asks which mod serves a held file, why its last open
// failed and whether the disc has one of its own: the reason stands until the file opens
// again, and is said on stderr once for each way it fails, not at each try; the disc's
// files, bytes held in memory and a set put back to the disc's own serve none.
TEST_F(ModInstall, TheServedFileNamesItsModItsSourceAndItsLastOpensError) {
    mods_.put("m/mod.ini", "name = Meadow\n");
    const std::string file = mods_.put("m/files/extra/new.txt", "mod text");
    const std::string replaced = mods_.put("m/files/extra/disc.txt", "mod's disc text");
    const std::string outside = mods_.put("_secret.txt", "secret");
    Resolved resolved(mods_.path(), "", "");
    test_support::capture_stdout([&] { mods_install(resolved.set); });
    const auto served = [](const char* path) {
        ModServedFile s{};
        if (!mods_served_file(path, &s)) return std::string("(the disc)");
        return std::string(s.mod_name) + " | " + s.source + " | " +
               (s.open_error ? mods_open_error_text(s.open_error) : "") + (s.disc_has ? " | the disc has one" : "");
    };
    const auto count = [](const std::string& text, const std::string& line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(served("EXTRA/New.txt"), "Meadow | " + file + " | ");
    EXPECT_EQ(served("extra/disc.txt"), "Meadow | " + replaced + " |  | the disc has one");
    EXPECT_EQ(served("extra/other.txt"), "(the disc)");
    const std::string aside = file + ".aside";
    std::filesystem::rename(file, aside);
    std::filesystem::rename(replaced, replaced + ".aside");
    std::string err = test_support::capture_stderr([&] {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(read("/extra/new.txt", 0, 8), "(none)");
    });
    EXPECT_EQ(count(err, "[mods] cannot open " + file + ": No such file or directory\n"), 1u) << err;
    EXPECT_EQ(served("extra/new.txt"), "Meadow | " + file + " | No such file or directory");
    test_support::capture_stderr([&] { read("/extra/disc.txt", 0, 4); });
    EXPECT_EQ(served("extra/disc.txt"), "Meadow | " + replaced + " | No such file or directory | the disc has one");
    std::filesystem::create_symlink(outside, file);
    err = test_support::capture_stderr([&] {
        for (int i = 0; i < 3; ++i) read("/extra/new.txt", 0, 8);
    });
    EXPECT_EQ(count(err, "[mods] cannot open " + file + ": the file now lies outside the mod's files folder\n"), 1u)
        << err;
    EXPECT_EQ(served("extra/new.txt"), "Meadow | " + file + " | the file now lies outside the mod's files folder");
    std::filesystem::remove(file);
    std::filesystem::rename(aside, file);
    EXPECT_EQ(read("/extra/new.txt", 0, 8), "mod text");
    EXPECT_EQ(served("extra/new.txt"), "Meadow | " + file + " | ");
    // Gone again after it opened: said again.
    std::filesystem::rename(file, aside);
    err = test_support::capture_stderr([&] { read("/extra/new.txt", 0, 8); });
    EXPECT_EQ(count(err, "[mods] cannot open " + file + ": No such file or directory\n"), 1u) << err;
    std::filesystem::rename(aside, file);
    read("/extra/new.txt", 0, 8);

    ModSet* memory = mods_resolve(nullptr, "", "", 1);
    mods_add_memory_file(memory, "extra/made.bin", "(made in memory)", {'m'}, -1);
    EXPECT_EQ(mods_file_given_by_mod_off("extra/new.txt"), nullptr) << "served now";
    test_support::capture_stdout([&] { mods_install(memory); });
    EXPECT_EQ(served("extra/made.bin"), "(the disc)");
    // What the mod's files gave until then is remembered by the mod's name, while none serves it.
    const auto given = [](const char* path) {
        const char* name = mods_file_given_by_mod_off(path);
        return std::string(name ? name : "(none)");
    };
    EXPECT_EQ(given("Extra/New.txt"), "Meadow");
    test_support::capture_stdout([] { mods_install(nullptr); });
    EXPECT_EQ(served("extra/new.txt"), "(the disc)");
    EXPECT_EQ(given("extra/new.txt"), "Meadow");
    EXPECT_EQ(given("extra/made.bin"), "(none)") << "bytes in memory are no mod's file";
    test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_EQ(given("extra/new.txt"), "(none)") << "served again";
    test_support::capture_stdout([&] { mods_install(memory); });
    mods_set_release(memory);
    test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_EQ(given("extra/new.txt"), "(none)");
}

TEST_F(ModInstall, AFileWhereTheDiscHasAFolderIsSaidNotServed) {
    mods_.put("m/files/extra", "a file where the disc has a folder");
    mods_.put("m/files/fine.txt", "fine");
    Resolved resolved(mods_.path(), "", "");
    const std::string out = test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_NE(out.find("[mods] m: warning: files/extra cannot be served: the disc layer refused its path\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(read("/fine.txt", 0, 4), "fine");
    EXPECT_EQ(read("/extra/disc.txt", 0, 4), "disc");
}

TEST_F(ModInstall, ContentHeldInMemoryIsServedInsteadOfItsSource) {
    ModSet* set = mods_resolve(nullptr, "", "", 1);
    mods_add_memory_file(set, "extra/made.bin", "(made in memory)", {'m', 'e', 'm', 'o', 'r', 'y'}, -1);
    test_support::capture_stdout([&] { mods_install(set); });
    mods_set_release(set);
    EXPECT_EQ(read("/extra/made.bin", 2, 4), "mory");
    char buffer[8] = {};
    EXPECT_EQ(mods_read_file_override("extra/made.bin", buffer, 3), 3);
    EXPECT_STREQ(buffer, "mem");
}

// A set nobody holds any more is freed; a file opened from it holds it until it is closed,
// so that a stream keeps reading the set it was opened from.
TEST_F(ModInstall, AReplacedSetIsFreedOnceItsLastOpenFileCloses) {
    const int32_t before = mods_sets_alive();
    ModSet* set = mods_resolve(nullptr, "", "", 1);
    mods_add_memory_file(set, "extra/made.bin", "(made in memory)", {'f', 'i', 'r', 's', 't'}, -1);
    test_support::capture_stdout([&] { mods_install(set); });
    mods_set_release(set);
    EXPECT_EQ(mods_sets_alive(), before + 1) << "the install holds it";
    DvdFileHandle handle{};
    ASSERT_TRUE(DVDOpenPath("/extra/made.bin", &handle));
    test_support::capture_stdout([] { mods_install(nullptr); });
    EXPECT_EQ(mods_sets_alive(), before + 1) << "the open file holds it";
    char bytes[6] = {};
    EXPECT_EQ(DVDReadSync(&handle, bytes, 5, 0), 5);
    EXPECT_STREQ(bytes, "first");
    DVDCloseFile(&handle);
    EXPECT_EQ(mods_sets_alive(), before);
}

// The disc's tree matches names as spelt: a file replaced under its disc spelling is the one the game opens.
TEST_F(ModInstall, AWholeFileTakesTheDiscsSpellingOfItsName) {
    mods_.put("m/files/Model/BATTLE03.MRG", std::string(64, 'W'));
    Resolved resolved(mods_.path(), "", "");
    test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_EQ(read("/Model/BATTLE03.MRG", 0, 4), "WWWW");
}

// A new monster's own model and picture are served where the game looks for them; a files/
// file at that path gives way with one conflict naming both mods; its model gets a card
// number of its own.
TEST_F(ModInstall, ANewMonstersOwnArtIsServedAtItsAssetPaths) {
    uint8_t sbl[kSelftestSblMinCapacity];
    uint8_t tpl[kSelftestTplBuildBytes];
    const size_t sbl_size = selftest_make_sbl(sbl, sizeof sbl);
    const size_t tpl_size = selftest_make_tpl(tpl, sizeof tpl);
    mods_.put("art/drake.dat", std::string(reinterpret_cast<char*>(sbl), sbl_size));
    mods_.put("art/drake.tpl", std::string(reinterpret_cast<char*>(tpl), tpl_size));
    mods_.put("art/data/monsters.toml", "[new_monster.drake]\ndonor = 6\nmodel = 'drake.dat'\npicture = 'drake.tpl'\n"
                                        "[new_monster.plain]\ndonor = 7\n");
    mods_.put("early/files/Model/NEWMON/01/187.dat", "early bytes");
    Resolved resolved(mods_.path(), "early|art", "");
    EXPECT_EQ(resolved.set->conflicts, (std::vector<std::string>{"Model/NEWMON/01/187.dat: new_monster.drake of "
                                                                 "\"art\" replaces the file \"early\" put there"}));
    EXPECT_EQ(resolved.set->mods[0].winning_changes, 0);
    const std::string out = test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_NE(out.find("\"drake\" from \"art\": donor 6, card number 1000, "), std::string::npos) << out;
    EXPECT_NE(out.find(", own model, own picture\n"), std::string::npos) << out;
    EXPECT_STREQ(newmon_model_file(187), "Model/NEWMON/01/187.dat");
    EXPECT_EQ(newmon_model_file(188), nullptr);  // plain keeps its donor's model
    EXPECT_EQ(monster_card_numbers[188], monster_card_numbers[7]);
    EXPECT_EQ(newmon_picture_index(187), -1);
    EXPECT_EQ(newmon_picture_index(188), 7);
    EXPECT_EQ(read("/Model/NEWMON/01/187.dat", 0, static_cast<int32_t>(sbl_size)),
              std::string(reinterpret_cast<char*>(sbl), sbl_size));
    uint8_t picture[kSelftestTplBuildBytes] = {};
    EXPECT_EQ(newmon_read_picture(187, picture, sizeof picture), static_cast<int32_t>(tpl_size));
    EXPECT_EQ(std::memcmp(picture, tpl, tpl_size), 0);
}

// A monster with a model of its own needs a card number no other monster has: the one it
// asks for when free, else the first free one from 1000, with a line only when it asked.
TEST_F(ModInstall, ANewMonsterWithItsOwnModelGetsACardNumberOfItsOwn) {
    uint8_t sbl[kSelftestSblMinCapacity];
    const size_t sbl_size = selftest_make_sbl(sbl, sizeof sbl);
    mods_.put("art/m.dat", std::string(reinterpret_cast<char*>(sbl), sbl_size));
    mods_.put("art/data/monsters.toml", "[new_monster.asks]\ndonor = 6\nmodel = 'm.dat'\ncard_number = 4444\n"
                                        "[new_monster.again]\ndonor = 6\nmodel = 'm.dat'\ncard_number = 4444\n"
                                        "[new_monster.none]\ndonor = 6\nmodel = 'm.dat'\ncard_number = 9999\n"
                                        "[new_monster.quiet]\ndonor = 6\nmodel = 'm.dat'\n");
    Resolved resolved(mods_.path(), "", "");
    const std::string out = test_support::capture_stdout([&] { mods_install(resolved.set); });
    ASSERT_EQ(newmon_find("quiet"), 190) << out;
    EXPECT_EQ(monster_card_numbers[187], 4444);
    EXPECT_EQ(monster_card_numbers[188], 1000);
    EXPECT_GT(monster_card_numbers[189], 1000);
    EXPECT_GT(monster_card_numbers[190], monster_card_numbers[189]);
    EXPECT_LT(monster_card_numbers[190], 9999);
    for (int32_t id = 0; id < kCardNumberEntries; ++id) {
        if (id < 187 || id > 190) {
            EXPECT_NE(monster_card_numbers[id], monster_card_numbers[189]) << id;
        }
    }
    EXPECT_NE(out.find("[mods] new_monster.again: card number 4444 is taken by another monster; the monster gets a free "
                       "one (it has a model of its own, so its number must be its own)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[mods] new_monster.none: card number 9999 is \"none\"; the monster gets a free one"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("new_monster.asks: card number"), std::string::npos) << out;
    EXPECT_EQ(out.find("new_monster.quiet: card number"), std::string::npos) << out;
}

// A new arena past the disc's is an archive of 32 bytes in memory, grown by its scenery
// records: a file of the mod and a piece of a disc arena's archive.
TEST_F(ModInstall, ANewArenasSceneryIsServedAsItsOwnArchive) {
    uint32_t* battle3 = g_arena_scene_offsets[3];
    const std::vector<uint32_t> saved(battle3, battle3 + kSceneOffsetCount);
    for (int32_t i = 0; i < kSceneOffsetCount; ++i) battle3[i] = i == 0 ? 0 : i == 1 ? 64 : 128;
    scene_retail_offsets_keep();  // as if the disc's table said so
    mods_.put("m/ground.dat", test_support::mod_model_archive());
    mods_.put("m/data/arena.toml", "[new_arena.30]\ndonor = 3\nscenery.0 = 'ground.dat'\nscenery.2 = 'battle:3:1'\n");
    Resolved resolved(mods_.path(), "", "");
    std::copy(saved.begin(), saved.end(), battle3);
    scene_retail_offsets_keep();
    const FileOverride* archive = mods_file_override_find(resolved.set, "MODEL/battle30.mrg");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->bytes, std::vector<uint8_t>(32, 0));
    EXPECT_EQ(archive->source, "(the new arena's archive)");
    ASSERT_EQ(resolved.set->archives.size(), 1u);
    const ArchiveOverrides& records = resolved.set->archives[0];
    ASSERT_EQ(records.records.size(), 2u);
    EXPECT_EQ(records.records[1].source, "disc:Model/BATTLE03.MRG");
    EXPECT_EQ(records.records[1].source_offset, 64u);
    EXPECT_EQ(records.end, 448u);  // the file's 360 bytes rounded up to 384, and the disc's 64
    EXPECT_EQ(resolved.set->mods[0].winning_changes, 2 + 3);  // two records, three data entries

    test_support::capture_stdout([&] { mods_install(resolved.set); });
    EXPECT_EQ(mods_file_length("model/battle30.mrg", 32), 448);
    EXPECT_EQ(read("/Model/BATTLE30.MRG", 0, 448),
              test_support::mod_model_archive() + std::string(24, '\0') + std::string(64, '\x33'));
}

// The Mods page's rows count what their mods make (a new arena's archive and its records, a
// prop's record) as the line above them counts the installed set, and switching a mod off
// says nothing until the Apply, which says each of its refusals once.
TEST_F(ModInstall, ThePagesRowsAddUpToTheInstalledSetAndOnlyTheApplySaysWhatItRefuses) {
    uint32_t* local0 = g_stage_scene_offsets[0];
    const std::vector<uint32_t> saved(local0, local0 + kSceneOffsetCount);
    testdisc::build_stage_scenery(local0);  // as the disc's Model/LOCAL00.MRG has them
    scene_retail_offsets_keep();
    mods_.put("stage/rock.dat", test_support::mod_model_archive());
    mods_.put("stage/data/stage.toml", "[new_stage.23]\nvanilla = 0\n"
                                       "[props.stage.0]\nprop.0.asset = 'rock.dat'\nprop.0.pos = [0, 0, 0]\n");
    mods_.put("user/data/routes.toml", "[enemy_route.nowhere.0]\nroute.0.points = ['base:0']\n");
    settings_clear();
    mods_register_settings();
    settings_set_string("mods.dir", mods_.path().c_str());
    const auto rows_and_top = [](int32_t* files, int32_t* records, ModCounts* top) {
        *files = *records = 0;
        ModInfo info{};
        for (int32_t i = 0; mods_get_info(i, &info); ++i) {
            *files += info.whole_files;
            *records += info.records;
        }
        return mods_installed_counts(top) != 0;
    };
    const std::string applied = test_support::capture_stdout([&] {
        mods_shutdown();
        mods_rescan();
        ASSERT_EQ(mods_apply(nullptr, 0), 1);
    });
    int32_t files = 0, records = 0;
    ModCounts top{};
    ASSERT_TRUE(rows_and_top(&files, &records, &top));
    EXPECT_GE(top.whole_files, 1) << applied;
    EXPECT_GE(top.records, 2) << applied;
    EXPECT_EQ(files, top.whole_files);
    EXPECT_EQ(records, top.records);
    const std::string refusal = "[mods] user: refused: data/routes.toml line 2: enemy_route.nowhere.0: ";
    const auto times = [](const std::string& out, const std::string& line) {
        int32_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    const std::string switched = test_support::capture_stdout([&] {
        mods_set_enabled(0, false);
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(mods_changed(), 1);
            int32_t f = 0, r = 0;
            ModCounts t{};
            rows_and_top(&f, &r, &t);
        }
    });
    EXPECT_EQ(switched, "") << "the page's view of a switch prints nothing";
    ModInfo user{};
    ASSERT_TRUE(mods_get_info(1, &user));
    EXPECT_EQ(user.refused, 1) << "the page shows the refusal itself";
    const std::string reapplied = test_support::capture_stdout([&] { ASSERT_EQ(mods_apply(nullptr, 0), 1); });
    EXPECT_EQ(times(reapplied, refusal), 1) << reapplied;
    EXPECT_EQ(times(applied + switched + reapplied, "[props] props.stage.0 group 0 (\"stage\"): 1 prop from"), 1)
        << applied << switched << reapplied;
    test_support::capture_stdout([] { mods_shutdown(); });
    settings_clear();
    std::copy(saved.begin(), saved.end(), local0);
    scene_retail_offsets_keep();
}

// A new stage that takes stage 0 by reference shows stage 0's scenery: on a disc without
// an archive for its id it gets one of 32 bytes in memory that the referenced pieces
// grow; where the disc has one, the disc's file is grown and nothing is added.
TEST_F(ModInstall, ANewStageTakenByReferenceIsServedStageZerosScenery) {
    uint32_t* local0 = g_stage_scene_offsets[0];
    const std::vector<uint32_t> saved(local0, local0 + kSceneOffsetCount);
    const std::vector<uint8_t> stage0 = testdisc::build_stage_scenery(local0);  // the disc's Model/LOCAL00.MRG
    scene_retail_offsets_keep();  // as the disc's table says
    mods_.put("m/data/stages.toml", "[new_stage.23]\nvanilla = 0\n\n[new_stage.24]\nvanilla = 0\n");
    Resolved resolved(mods_.path(), "", "");
    std::copy(saved.begin(), saved.end(), local0);
    scene_retail_offsets_keep();
    const FileOverride* archive = mods_file_override_find(resolved.set, "Model/LOCAL23.MRG");
    ASSERT_NE(archive, nullptr) << "the disc has no Model/LOCAL23.MRG";
    EXPECT_EQ(archive->bytes, std::vector<uint8_t>(32, 0));
    EXPECT_EQ(archive->source, "(the new stage's archive)");
    EXPECT_EQ(mods_file_override_find(resolved.set, "Model/LOCAL24.MRG"), nullptr) << "the disc's own is grown";

    test_support::capture_stdout([&] { mods_install(resolved.set); });
    const auto size = static_cast<int32_t>(stage0.size());
    const std::string whole(stage0.begin(), stage0.end());
    EXPECT_EQ(read("/Model/LOCAL23.MRG", 0, size), whole);
    EXPECT_EQ(read("/Model/LOCAL24.MRG", 0, size), whole);
}

// An apply keeps the game's data as it found it to give back when the mods go: it must
// find the test disc's, as the program's does, not tables no disc was read into.
void load_the_test_discs_game_data() {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    events_read_image(dol.data(), dol.size());
    gamedata_init_once();
}

TEST(ModsServices, NamesAndUrls) {
    const char* names[] = {"alpha", "beta"};
    char value[16];
    EXPECT_TRUE(mods_join_names(names, 2, value, sizeof value));
    EXPECT_STREQ(value, "alpha|beta");
    std::vector<std::string> many(200, std::string(9, 'x'));
    std::vector<const char*> pointers;
    for (const std::string& n : many) pointers.push_back(n.c_str());
    char big[2048];
    EXPECT_FALSE(mods_join_names(pointers.data(), 200, big, sizeof big));
    EXPECT_EQ(std::strlen(big), 102u * 10 - 1);   // whole names only
    EXPECT_EQ(mods_split_names(big).size(), 102u);

    char url[128];
    mods_folder_url("/home/a b/mods", url, sizeof url);
    EXPECT_STREQ(url, "file:///home/a%20b/mods");
    mods_folder_url("C:/Games/mods", url, sizeof url);
    EXPECT_STREQ(url, "file:///C:/Games/mods");
}

// A mods folder deep in folders of letters outside ASCII, each byte of which the URL writes
// as three, opens as itself, never a folder above it.
TEST(ModsServices, TheUrlOfADeepFolderNamesItWhole) {
    std::string folder, expected = "file://";
    while (folder.size() + 6 < kOsPathMax) {
        folder += "/\xC3\xA9\xC3\xA9";
        expected += "/%C3%A9%C3%A9";
    }
    std::vector<char> url(kModsUrlMax + 1);
    mods_folder_url(folder.c_str(), url.data(), url.size());
    EXPECT_EQ(std::string(url.data()), expected);
}

TEST(ModsServices, ThePageTurnsModsOnAndOffMovesThemAndKnowsWhenToApply) {
    load_the_test_discs_game_data();
    settings_clear();
    mods_register_settings();
    ModsFolder mods;
    for (const char* name : {"a", "b", "c"}) mods.folder(std::string(name) + "/data");
    settings_set_string("mods.dir", mods.path().c_str());
    test_support::capture_stdout([&] {
        mods_shutdown();
        mods_rescan();
        EXPECT_EQ(mods_count(), 3);
        EXPECT_EQ(mods_changed(), 1);
        mods_set_enabled(1, false);
        EXPECT_STREQ(settings_get_string("mods.disabled"), "b");
        mods_move(0, -1);
        EXPECT_STREQ(settings_get_string("mods.order"), "");
        mods_move(0, 1);
        EXPECT_STREQ(settings_get_string("mods.order"), "b|a|c");
        ModInfo info;
        ASSERT_TRUE(mods_get_info(0, &info));
        EXPECT_STREQ(info.folder, "b");
        EXPECT_EQ(info.enabled, 0);
        EXPECT_EQ(mods_apply(nullptr, 0), 1);
        EXPECT_EQ(mods_changed(), 0);
        ModCounts counts;
        ASSERT_TRUE(mods_installed_counts(&counts));
        EXPECT_EQ(counts.mods, 3);
        EXPECT_EQ(counts.enabled, 2);
        mods_set_enabled(0, true);
        EXPECT_STREQ(settings_get_string("mods.disabled"), "");
        EXPECT_EQ(mods_changed(), 1);
        mods_reset_order();
        EXPECT_STREQ(settings_get_string("mods.order"), "");
        ASSERT_TRUE(mods_get_info(0, &info));
        EXPECT_STREQ(info.folder, "a");
        mods_install(nullptr);
        mods_shutdown();
    });
    settings_clear();
}

// The load order of mods whose names hold letters of two bytes passes the setting's bytes
// well before its count of letters: the line says bytes.
TEST(ModsServices, AnOrderPastWhatTheSettingHoldsIsSaidInBytes) {
    settings_clear();
    mods_register_settings();
    ModsFolder mods;
    std::string letters;
    for (int i = 0; i < 44; ++i) letters += "\xC3\xA9";
    for (int i = 10; i < 22; ++i) mods.folder(std::to_string(i) + letters + "/data");   // 12 names of 90 bytes
    settings_set_string("mods.dir", mods.path().c_str());
    std::string said;
    test_support::capture_stdout([&] {
        mods_shutdown();
        mods_rescan();
        ASSERT_EQ(mods_count(), 12);
        testing::internal::CaptureStderr();
        mods_move(0, 1);
        said = testing::internal::GetCapturedStderr();
        mods_shutdown();
    });
    EXPECT_EQ(said, "[mods] too many mods for one setting value (1023 bytes at most)\n");
    EXPECT_EQ(std::string(settings_get_string("mods.order")).size(), 11u * 91 - 1) << "whole names only";
    settings_clear();
}

// Applying keeps the set in force when the choice is the same, and frees the set it replaces:
// a run that applies back and forth does not grow.
TEST(ModsServices, ApplyingKeepsTheSameChoicesSetAndFreesTheOneItReplaces) {
    load_the_test_discs_game_data();
    settings_clear();
    mods_register_settings();
    ModsFolder mods;
    for (const char* name : {"a", "b"}) mods.folder(std::string(name) + "/data");
    settings_set_string("mods.dir", mods.path().c_str());
    test_support::capture_stdout([&] {
        mods_shutdown();
        mods_rescan();
        ASSERT_EQ(mods_apply(nullptr, 0), 1);
        const ModSet* both = mods_installed_set();
        ASSERT_EQ(mods_apply(nullptr, 0), 1);
        EXPECT_EQ(mods_installed_set(), both);
        ASSERT_EQ(mods_count(), 2);
        const int32_t alive = mods_sets_alive();  // the installed set and the page's would-be set
        for (int round = 0; round < 4; ++round) {
            const bool on = round % 2 == 1;
            mods_set_enabled(1, on);
            ASSERT_EQ(mods_apply(nullptr, 0), 1);
            EXPECT_EQ(mods_installed_set()->mods[1].enabled, on ? 1 : 0) << round;
            EXPECT_EQ(mods_sets_alive(), alive) << round;
        }
        mods_install(nullptr);
        mods_shutdown();
    });
    settings_clear();
}

}  // namespace
