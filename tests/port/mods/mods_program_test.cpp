// talvor_qz with a mods folder on the test disc: the scan's refusals, the install
// summary, and mods switched off for one run.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

// Runs the real program against a generated disc and a mods folder private to the test, then
// judges it by exit code, output and the files it writes. Each test writes its disc and mods
// first, since the program reads both at start-up.
class ModsProgram : public test_support::ProgramTest {
protected:
    // For tests where a short ordinary start is enough: three frames, then the output is examined.
    // Tests that dump data or start a battle call run_talvor themselves, because they need other
    // arguments. The time limit set here replaces whatever the caller put in the options.
    test_support::ProgramResult run(std::vector<std::string> args, test_support::ProgramOptions options = {}) {
        options.timeout_seconds = 90;
        // The common arguments go in front, so those of the test come last on the command line.
        args.insert(args.begin(), {"--frames", "3", "--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path()});
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    // A plain substring search, with no patterns. It is static so that the ready callbacks further
    // down, which capture nothing, can call it.
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    test_support::ModsFolder mods_;
};
TALVOR_PROGRAM_SUITE(ModsProgram);

TEST_F(ModsProgram, InstallsTheModsOfTheFolderAndSaysWhatItRefused) {
    disc_test::write_disc(dir_.file("qz.iso"));
    // A missing requirement is only a warning: grass is still counted as enabled in the summary
    // below.
    mods_.put("grass/mod.ini", "name = Grass\nrequires = ghost\n");
    mods_.put("grass/files/extra/readme.txt", "hello");
    // The two record files differ by a single byte, 256 against 257. The first is taken and the
    // second is too long for its record, and refusing it must not cost the mod its other files.
    mods_.put("grass/files/sd_intr/SECTL.MRG/7.bin", std::string(256, 'x'));
    mods_.put("grass/files/sd_intr/SECTL.MRG/8.bin", std::string(257, 'x'));
    // A folder with nothing in it but an empty data directory still counts as a mod, which is why
    // the summary speaks of two.
    mods_.folder("quiet/data");

    test_support::ProgramResult r = run({});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[mods] grass: warning: requires \"ghost\", which is not installed")) << r.out;
    EXPECT_TRUE(contains(r.out, "[mods] grass: refused: files/sd_intr/SECTL.MRG/8.bin: 257 bytes do not fit record 8"))
        << r.out;
    // The counts follow from the files above: readme.txt is the whole-file override, 7.bin the
    // record override and 8.bin the refusal. The warning about ghost is not counted as a refusal.
    EXPECT_TRUE(contains(r.out, "[mods] 2 mod(s) in " + mods_.path() +
                                    ": 2 enabled; 1 whole-file override(s), 1 record override(s), 0 data edit(s), 0 "
                                    "text edit(s), 0 conflict(s), 1 refused\n[mods]   1. grass\n[mods]   2. quiet\n"))
        << r.out;

    // The same folder is still passed to this run, so the switch has to win over a mods folder
    // that is there and has content.
    test_support::ProgramResult off = run({"--no-mods"});
    EXPECT_EQ(off.exit_code, 0) << off.err;
    EXPECT_TRUE(contains(off.out, "[mods] off (--no-mods, PORT_MODS=0 or mods.enabled): the game runs as on the disc\n"))
        << off.out;
    // Not even the warning or the refusal may appear, so no word about the mod is printed at all.
    EXPECT_FALSE(contains(off.out, "[mods] grass")) << off.out;
}

TEST_F(ModsProgram, DumpDataWritesWhatTheInstalledModsAdd) {
    disc_test::write_disc(dir_.file("qz.iso"));
    // One file with two text lines and one monster value, counted below as 2 text edits and 1 data
    // edit.
    mods_.put("story/data/lines.toml", "[text]\n0x4000 = 'Hello'\n0x4001 = 'There'\n[monster.5]\nbase_atk = 900\n");
    // 300 does not fit a value that ends at 255. The bad line sits in a file of its own, and the
    // edits of lines.toml must go in regardless.
    mods_.put("story/data/bad.toml", "[monster.5]\nluck = 300\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 90;
    // Started without run(), whose frame count has no place in a run that only writes a dump.
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--dump-data", dir_.file("dump")}, data_dir(),
        options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[mods] story: refused: data/bad.toml line 2: monster.5.luck = 300 is out of range (0 to "
                                "255)\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "1 enabled; 0 whole-file override(s), 0 record override(s), 1 data edit(s), 2 text "
                                "edit(s), 0 conflict(s), 1 refused\n"))
        << r.out;
    const std::string content = test_support::read_text_file(dir_.file("dump/new_content.toml"));
    // Neighbouring ids are written as one range. The two ranges being equal shows that the mod's
    // lines kept the numbers it chose.
    EXPECT_TRUE(contains(content, "\n# text: the own lines 0x4000..0x4001 of \"story\" are messages 0x4000..0x4001\n"))
        << content;
}

// A dump takes --set as a start does: a disabled mod adds nothing to it, and a setting the
// program does not have stops the run with its sentence.
TEST_F(ModsProgram, DumpDataTakesTheSettingsOfSet) {
    disc_test::write_disc(dir_.file("qz.iso"));
    mods_.put("story/data/lines.toml", "[text]\n0x4000 = 'Hello'\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 90;
    // The mod is present in the folder and switched off only by the setting, so an empty summary
    // can only come from --set being honoured.
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--set", "mods.disabled=story", "--dump-data",
         dir_.file("dump")},
        data_dir(), options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, ": 0 enabled;")) << r.out;
    const std::string content = test_support::read_text_file(dir_.file("dump/new_content.toml"));
    EXPECT_FALSE(contains(content, "\"story\"")) << content;
    // This run needs no mods folder, because the unknown setting alone must stop it.
    const test_support::ProgramResult bad = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--set", "mods.nothing=1", "--dump-data", dir_.file("dump2")}, data_dir(),
        options);
    EXPECT_EQ(bad.exit_code, 2) << bad.out;
    EXPECT_TRUE(contains(bad.err, "mods.nothing")) << bad.err;
    // The missing folder shows that the settings are checked before the dump creates anything.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("dump2")));
}

TEST_F(ModsProgram, InstallsTheDataEditsAndNewMonstersWhileTheDumpKeepsTheDiscsTables) {
    disc_test::write_disc(dir_.file("qz.iso"));
    // The mod does define a new monster, but drake asks for no id and gets 187. The unit's 200
    // therefore still names nobody and is refused.
    mods_.put("units/data/units.toml", "[start_unit.0.0]\nmonster.0.id = 200\n[monster.5]\nbase_atk = 900\n"
                                       "[new_monster.drake]\ndonor = 6\nbase_atk = 1200\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 90;
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--dump-data", dir_.file("dump")}, data_dir(),
        options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[mods] start_unit.0.0.monster.0.id = 200 (units.toml line 2): no installed mod defines "
                                "a new monster with id 200; not applied\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "[mods] new monster 187 (0xBB) \"drake\" from \"units\": donor 6, card number ")) << r.out;
    // The logged attack is the mod's own 1200, so the summary line is made after the edits are
    // applied to the donor's copy.
    EXPECT_TRUE(contains(r.out, " atk 1200 ")) << r.out;
    // The table files are the disc's own data, the starting point of a mod.
    const std::string monsters = test_support::read_text_file(dir_.file("dump/monster.toml"));
    const size_t five = monsters.find("[monster.5]\n");
    // Has to be an ASSERT: with no such section, the substr below would start past the end of the
    // text and throw.
    ASSERT_NE(five, std::string::npos);
    // The search stops at the blank line that ends the section, so a 900 belonging to another
    // monster cannot confuse it. The edit was installed in this very run and must still be absent
    // from the table file.
    EXPECT_EQ(monsters.substr(five, monsters.find("\n\n", five) - five).find("base_atk = 900\n"), std::string::npos);
}

// The dump's section of a new mission is one a mod can take as it stands: copied
// with its script file into another mod, it installs the same mission.
TEST_F(ModsProgram, DumpDataListsTheNewMissionsOfTheInstalledModsAsSectionsAModCanTake) {
    disc_test::write_disc(dir_.file("qz.iso"));
    // Both missions below use this one script file, which shows that a script may be shared. Its
    // content does not matter here, as no mission is played.
    mods_.put("tales/scripts/m1.lsc", std::string(16688, '\0'));
    // The first mission names its key and the second leaves it out, so the dump has to show both
    // forms.
    mods_.put("tales/data/missions.toml", "[mission.azmer.22]\nscript = 'scripts/m1.lsc'\nkey = 'bog'\n"
                                          "title = 'The Bog'\nstage = 3\nicon.20.image = 3\n"
                                          "[mission.azmer.23]\nscript = 'scripts/m1.lsc'\ntitle = 'Keyless'\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 90;
    // Takes the mods folder as a parameter, because the same dump is made twice: from the original
    // mod and from the copy.
    auto dump = [&](const std::string& mods, const std::string& out) {
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--mods-dir", mods, "--dump-data", out},
                                        data_dir(), options);
    };
    const test_support::ProgramResult r = dump(mods_.path(), dir_.file("dump"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Sections count from 0 and the printed names from 1, so azmer.22, the first after 22 retail
    // missions, is reported as a23.
    EXPECT_TRUE(contains(r.out, "[mods] mission a23 (new, from \"tales\"): key \"bog\"\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "new_content.toml: 2 new mission(s), stage(s) and arena(s)\n")) << r.out;
    // The last word on the story is the mods': the disc's data put back after the dump says nothing.
    const std::string story_line =
        "[mods] story 0 has 2 new mission(s) after its 22 retail ones; its ending is now mission 25\n";
    // Searches from the end, since an earlier line for the same story would not matter but a later
    // one would. The expected ending is 22 retail + 2 new + 1 = 25.
    const size_t last_story_line = r.out.rfind("[mods] story 0 has ");
    ASSERT_NE(last_story_line, std::string::npos) << r.out;
    EXPECT_EQ(r.out.compare(last_story_line, story_line.size(), story_line), 0) << r.out;
    const std::string content = test_support::read_text_file(dir_.file("dump/new_content.toml"));
    // The section is written out in full: the mod gave only the icon's image, and x and y appear
    // with 0. The comments tell a modder where the section came from and what else has to be
    // copied with it.
    const std::string bog = "[mission.azmer.22]\n# mission a23, from the mod \"tales\", served as newmission/a23.lsc\n"
                            "# the section comes from data/missions.toml of that mod; a mod it is copied into needs "
                            "its script file too\nscript = \"scripts/m1.lsc\"\nkey = \"bog\"\ntitle = \"The Bog\"\n"
                            "icon.20.x = 0\nicon.20.y = 0\nicon.20.image = 3\nstage = 3\n";
    EXPECT_TRUE(contains(content, bog)) << content;
    EXPECT_TRUE(contains(content, "script = \"scripts/m1.lsc\"\n# key: \"tales/scripts/m1.lsc\", the default made "
                                  "from the script's path; a mod may give its own\ntitle = \"Keyless\"\n"))
        << content;
    // The sentence for a dump without new missions must not stand beside the sections.
    EXPECT_FALSE(contains(content, "add no new mission")) << content;

    // The two sections, copied as they stand into a mod of another name.
    const size_t first = content.find("[mission.azmer.22]");
    ASSERT_NE(first, std::string::npos);
    // The search starts at the second header, so the blank line found is the one after the last
    // section and not one between the two.
    const size_t end = content.find("\n\n", content.find("[mission.azmer.23]"));
    ASSERT_NE(end, std::string::npos);
    // A separate folder, so the second run sees only the copy and cannot conflict with the
    // original mod.
    test_support::ModsFolder copy;
    copy.put("copied/scripts/m1.lsc", std::string(16688, '\0'));
    // Adding one to the length keeps the first of the two line breaks, so the copied file ends
    // with a complete line.
    copy.put("copied/data/missions.toml", content.substr(first, end + 1 - first));
    const test_support::ProgramResult again = dump(copy.path(), dir_.file("again"));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    // With no refusal, every line the dump wrote was accepted when read back, including the icon
    // positions the first mod never gave.
    EXPECT_TRUE(contains(again.out, ", 0 conflict(s), 0 refused\n")) << again.out;
    EXPECT_TRUE(contains(again.out, "[mods] mission a23 (new, from \"copied\"): key \"bog\"\n")) << again.out;
    EXPECT_TRUE(contains(again.out, "[mods] story 0 has 2 new mission(s) after its 22 retail ones")) << again.out;
    std::string copied_bog = bog;
    // Only the mod's name may differ between the two dumps. The 7 is the length of "tales" with
    // its two quotes, and the name stands once in the section, so replacing the first match is
    // enough.
    copied_bog.replace(copied_bog.find("\"tales\""), 7, "\"copied\"");
    EXPECT_TRUE(contains(test_support::read_text_file(dir_.file("again/new_content.toml")), copied_bog));
}

TEST_F(ModsProgram, DumpDataWritesTheNewArenasWithTheirRecords) {
    disc_test::write_disc(dir_.file("qz.iso"));
    mods_.put("ring/ground.dat", test_support::mod_model_archive());
    // The arena starts as a copy of arena 2 but behaves like 14, so donor and like are two
    // separate choices. The scenery path is relative to the mod's own folder.
    mods_.put("ring/data/arenas.toml", "[new_arena.30]\ndonor = 2\nlike = 14\nscenery.0 = 'ground.dat'\ncam_max = 640.0\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 90;
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--dump-data", dir_.file("dump")}, data_dir(),
        options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // 0x180 is 384: the piece has 360 bytes and is padded to the next multiple of 32.
    EXPECT_TRUE(contains(r.out, "[mods] new arena 30 (\"ring\"): starts as a copy of a retail arena, behaves like arena "
                                "14, 1 scenery piece(s), Model/BATTLE30.MRG 0x180 bytes\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "new_content.toml: 1 new mission(s), stage(s) and arena(s)\n")) << r.out;
    const std::string content = test_support::read_text_file(dir_.file("dump/new_content.toml"));
    const size_t arena = content.find("[new_arena.30]\nplace.0.model_id = 3000\n");
    ASSERT_NE(arena, std::string::npos) << content;
    // Searching from the arena's header on means that a camera value written before it would not
    // count.
    EXPECT_NE(content.find("cam_max = 640.0\n", arena), std::string::npos) << content;
}

// A battle can be started in an arena that only a mod defines; without the mod it is refused.
TEST_F(ModsProgram, ABattleStartsInAnArenaOfAMod) {
    // Tests that start a battle ask for the title files too; those that only dump do without them.
    // The scenery is needed because the props below take their model from a retail arena.
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .arena_scenery = true});
    mods_.put("ring/ground.dat", test_support::mod_model_archive());
    // Both props name the same asset, and only the second is moved. This is what lets the output
    // below speak of two props from one shared asset.
    mods_.put("ring/data/arenas.toml", "[new_arena.30]\ndonor = 0\nscenery.0 = 'ground.dat'\n"
                                       "[props.arena.30]\nprop.0.asset = 'battle:0:0'\nprop.1.asset = 'battle:0:0'\n"
                                       "prop.1.pos = [40, 0, 0]\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    options.env_set["PORT_TRACE_MODS"] = "1";
    // The battle reads the arena's scene archive, grown by the mod's piece and the props' combined model.
    options.ready = [](const test_support::ProgramResult& so_far) {
        return contains(so_far.out, "Model/BATTLE30.MRG record 0 <- ") && contains(so_far.out, "[props] built model");
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--start-battle", "30"}, data_dir(), options);
    EXPECT_TRUE(contains(r.out, "[mods] new arena 30 (\"ring\"): starts as a copy of a retail arena")) << r.out;
    EXPECT_TRUE(contains(r.out, "[missionsel] battle arena=30 ")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "Model/BATTLE30.MRG record 0 <- ")) << r.out;
    // The piece (360 bytes, rounded up to 32) and the props' combined model after it (6,199 bytes).
    EXPECT_TRUE(contains(r.out, "[mods] Model/BATTLE30.MRG: length 32 -> 6592 (records past the end of the disc's file)\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "/ring/ground.dat): bytes 0x0..0x180 of the file\n")) << r.out;
    // The props' model is the second record and starts where the padded piece ends, at 0x180. Its
    // end, 0x19C0, is 6592, the archive length checked above.
    EXPECT_TRUE(contains(r.out, "Model/BATTLE30.MRG record 1 <- ring (props:10001): bytes 0x180..0x19C0")) << r.out;
    // The arena's props take its first free placement and are built again when the battle reads them.
    EXPECT_TRUE(contains(r.out, "[props] props.arena.30 group 0 (\"ring\") fills placement 1 as model ")) << r.out;
    EXPECT_TRUE(contains(r.out, " for arena placement 1: 2 props from 1 shared asset (each loaded once), ")) << r.out;

    // Fresh options, because the ready condition above waits for lines that a run without mods
    // does not print.
    test_support::ProgramOptions plain;
    test_support::on_null_device_unpaced(plain);
    plain.timeout_seconds = 120;
    const test_support::ProgramResult off = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--no-mods", "--start-battle", "30"}, data_dir(), plain);
    // The refusal has to come as a plain error and exit code 2, before any attempt to load an
    // arena that does not exist.
    EXPECT_EQ(off.exit_code, 2) << off.out;
    EXPECT_TRUE(contains(off.err, "--start-battle: arena 30 cannot hold a battle: arena 30 is not defined (no installed "
                                  "mod has a [new_arena] entry for it), so a battle in it would crash\n"))
        << off.err;
}

// A mod's new monster with an id past the sound banks fights with its donor's bank: the
// battle's load gate opens and the first attack's effect starts.
TEST_F(ModsProgram, ABattleWithANewMonsterOfId191ReachesItsFirstAction) {
    disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    // The id is asked for by number, as automatic numbering would give a lone new monster 187. All
    // three places edited in the unit hold it, so none of them falls back to a retail monster.
    mods_.put("late/data/late.toml", "[new_monster.late]\ndonor = 6\nid = 191\n"
                                     "[start_unit.0.0]\nmonster.0.id = 191\nmonster.1.id = 191\nmonster.2.id = 191\n");
    std::string presses;  // A chooses the first command and target whenever the player's menu is up
    // A press every ten frames from 60 to 3000 makes 295 in all. How long loading takes need not
    // be known, as presses are simply repeated until one meets the menu.
    for (int frame = 60; frame <= 3000; frame += 10)
        presses += (presses.empty() ? "" : ",") + std::to_string(frame) + ":A/2";
    test_support::ProgramOptions options;
    options.timeout_seconds = 180;
    test_support::on_null_device(options);
    options.env_set["PORT_TRACE_EFFECTS"] = "1";
    // The trace line for a started effect is the goal of the run: it can only appear once the
    // battle has loaded and a monster has acted.
    options.ready = [](const test_support::ProgramResult& so_far) { return contains(so_far.out, " start slot "); };
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--start-battle",
                                  "0,enemy=1", "--input-script", presses},
                                 data_dir(), options);
    EXPECT_TRUE(contains(r.out, "[mods] new monster 191 (0xBF) \"late\" from \"late\": donor 6")) << r.out;
    EXPECT_TRUE(contains(r.out, "[missionsel] battle arena=0 ")) << r.out << r.err;
    // A battle stuck in its loads still prints the lines checked above, so this is the check that
    // tells the two apart.
    EXPECT_TRUE(r.ready) << "no effect started: the battle never got past its loads\n" << r.out;
}

// One mod adds a monster, a mission, an arena with scenery and props, an effect skin and an
// enemy route: the start-up installs each and the dump lists what is new.
TEST_F(ModsProgram, OneModAddsAMonsterAMissionAnArenaWithPropsASkinAndARoute) {
    disc_test::write_disc(dir_.file("qz.iso"), {.arena_scenery = true});
    // Script, scenery and data all belong to one folder, with the script lying beside the mod's
    // other files instead of in a folder of its own.
    mods_.put("pack/m1.lsc", std::string(16688, '\0'));
    mods_.put("pack/ground.dat", test_support::mod_model_archive());
    // drake and monster 5 both name the skin glint, and drake does so before the section that
    // defines it. References therefore cannot depend on the order of sections in the file.
    mods_.put("pack/data/content.toml",
              "[new_monster.drake]\ndonor = 6\neffect_skin = 'glint'\n"
              "[mission.azmer.22]\nscript = 'm1.lsc'\nkey = 'pack_bog'\ntitle = 'The Bog'\n"
              "[new_arena.30]\ndonor = 2\nscenery.0 = 'ground.dat'\n"
              "[effect_skin.glint]\ntint = [0, 128, 255]\n[monster.5]\neffect_skin = 'glint'\n"
              "[props.arena.30]\nprop.0.asset = 'battle:0:0'\n"
              "[enemy_route.a01.0]\nroute.0.points = [[0, 0], [200, 100]]\nroute.0.weight = 3\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 90;
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--dump-data", dir_.file("dump")}, data_dir(),
        options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // These lines show how the parts meet. The skin counts monsters 5 and 187, so drake had its id
    // by then. Its three tint values are reported with a fourth of 255. The arena names no model
    // for its behaviour and takes its donor's, 2. Only the mission and the arena enter the count
    // of 2.
    for (const char* line : {"[mods] new monster 187 (0xBB) \"drake\" from \"pack\": donor 6",
                             "[mods] mission a23 (new, from \"pack\"): key \"pack_bog\"\n",
                             "[mods] new arena 30 (\"pack\"): starts as a copy of a retail arena, behaves like arena 2, 1 "
                             "scenery piece(s), Model/BATTLE30.MRG 0x180 bytes\n",
                             "[mods] effect skin \"glint\" (\"pack\"): 0 texture(s), tint 0 128 255 255, hue 0; used by 2 "
                             "monster(s): 5, 187\n",
                             "new_content.toml: 2 new mission(s), stage(s) and arena(s)\n",
                             "[props] props.arena.30 group 0 (\"pack\") fills placement 1 as model ",
                             "[routes] 1 enemy unit(s) of the installed mods have routes\n"})
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
    // The sections touch each other's subjects, the arena and its props or the skin and its
    // monsters, and that must not be taken for a conflict.
    EXPECT_TRUE(contains(r.out, "0 conflict(s), 0 refused\n")) << r.out;
    const std::string content = test_support::read_text_file(dir_.file("dump/new_content.toml"));
    EXPECT_TRUE(contains(content, "[mission.azmer.22]\n")) << content;
    EXPECT_TRUE(contains(content, "[new_arena.30]\nplace.0.model_id = 3000\n")) << content;
    EXPECT_TRUE(contains(content, "\n# \"pack\" group 0: 1 props, 1 shared asset(s), combined model ")) << content;
    // The mod gave only the asset; placement, visibility, fog, shadow and position are written
    // with the values in force. The place is 1 because the mod's scenery already holds 0.
    EXPECT_TRUE(contains(content, "#   asset battle:0:0: 1 prop(s)\n[props.arena.30]\ngroup.0.place = 1\n"
                                  "group.0.show = [true, true, true]\ngroup.0.fog = true\ngroup.0.shadow = false\n"
                                  "prop.0.asset = \"battle:0:0\"\nprop.0.pos = [0, 0, 0]\n"))
        << content;
}

}  // namespace
