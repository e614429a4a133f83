// The "new missions" group: the stories keep their retail missions without mods;
// mission entries are taken or refused by their rules; a mod's new missions extend
// a story (the ending moved, scripts served at their own paths, table entries and
// titles); saves past a story's end are moved back; uninstalling restores it all.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/mission_select.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/new_missions.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kErrorBytes = 400;
constexpr size_t kNameBytes = 40;
// Title message of mission 0 in these checks; mission n has 1624 + n. The plain numbers in
// mods_road follow from it: 1646 is mission 22 and 1648 is mission 24.
constexpr int32_t kRetailTitle = 1624;
// Marks a marshal place in an enemy army as empty. Zero would not do, as it is an ordinary byte
// value and not the one a blank mission holds.
constexpr uint8_t kNone = 0xFF;

// A mission script of the test: marker m at byte 1, text selector t in its first win condition.
std::vector<uint8_t> test_script(uint8_t m, uint8_t t) {
    // The size has to be exactly kMissionScriptBytes, since a script file of another length is
    // refused, as the shortened one in mods_road shows.
    std::vector<uint8_t> s(kMissionScriptBytes, 0);
    // Writes the bytes one after the other from offset at. The offset is taken by value, so a loop
    // over several offsets can call it with the same bytes each time.
    auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) s[at++] = b;
    };
    put(0x000, {0x01, m});
    put(0x002, {0x01, 0x09});
    put(0x005, {0x02, 0x15});
    s[0x013] = 1;
    s[0x022] = 1;
    s[0x024] = 1;
    // Six places 0x11 (17) bytes apart, each starting with three 0xFF bytes.
    for (size_t at : {0x033, 0x044, 0x055, 0x066, 0x077, 0x088}) put(at, {0xFF, 0xFF, 0xFF});
    // The selector t lands at 0x09D, right before the ten 0xFF bytes that fill 0x09E to 0x0A7.
    put(0x09C, {0x40, t});
    for (size_t i = 0; i < 10; ++i) s[0x09E + i] = 0xFF;
    put(0x128, {0x01, 0x80, 0x01, 0xB0});
    // Five records 0x20 bytes apart with the same first two bytes. Byte 3 of each is its number:
    // 0x133 keeps the 0 of the cleared buffer, and the next four lines set 1 to 4.
    for (size_t at : {0x130, 0x150, 0x170, 0x190, 0x1B0}) put(at, {0x4C, 0x6B});
    s[0x153] = 1;
    s[0x173] = 2;
    s[0x193] = 3;
    s[0x1B3] = 4;
    // Fills five bytes from offset 0x10 of four of the records. The one at 0x190 is left out, and
    // the line below gives it other bytes from its offset 0x11, which is 0x1A1.
    for (size_t at : {0x140, 0x160, 0x180, 0x1C0}) put(at, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    put(0x1A1, {0x1B, 0x01, 0xB0});
    return s;
}

// Walks the conflicts from number 0 until mods_conflict_get has no more, so a set without
// conflicts gives false. A part of the text is enough for a match.
bool has_conflict(const ModSet* set, const char* piece) {
    char text[kModConflictMax + 1];
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (std::strstr(text, piece)) return true;
    return false;
}

// The length of a disc file as the game's DVD layer sees it, and its second byte; -1 when it cannot be opened.
int64_t disc_length(const char* path, int32_t* second_byte = nullptr) {
    const int64_t length = dvd_file_length(path);
    // second_byte is not touched on this path, so callers start it at -1 and a missing file cannot
    // look like a marker.
    if (length < 0) return -1;
    // The second byte is the marker that test_script puts at offset 1, so it tells which script is
    // served under a path. A file shorter than the 32 bytes read, or a failed read, gives -1.
    if (second_byte) {
        uint8_t head[32] = {};
        *second_byte = length >= static_cast<int64_t>(sizeof head) &&
                               selftest_dvd_read_range(path, 0, head, static_cast<int32_t>(sizeof head))
                           ? head[1]
                           : -1;
    }
    return length;
}

bool reads_as(int32_t message, const char* text) {
    char got[kErrorBytes];
    // The length must be above 0 before the texts are compared, so a failed lookup never compares
    // what is in the buffer.
    return textbank_to_text(message, got, sizeof got, nullptr) > 0 && std::strcmp(got, text) == 0;
}

std::string script_name(int32_t story, int32_t slot) {
    char name[kNameBytes];
    // The buffer starts with the retail name, and mission_script_name then changes it where
    // needed. With two new missions for Azmer, slot 24 starts as a25.lsc and comes back as
    // a23.lsc, while slot 21 keeps a22.lsc.
    std::snprintf(name, sizeof name, "%c%02d.lsc", mission_letter(story), slot + 1);
    mission_script_name(story, slot, name, sizeof name);
    return name;
}

// Runs once before and once after the mod tests, and name tells the two runs apart in the report.
// The second run shows that the uninstalls left no trace in the counts, names or titles.
void retail(SelftestReporter& r, const char* name) {
    bool counts = true, names = true;
    for (int32_t s = 0; s < kStoryCount; ++s) {
        counts = counts && mission_retail_count(s) == game_mission_counts[s] && new_missions_installed_count(s) == 0;
        // The loop includes the count itself, because the ending is the mission right after the
        // last one: Azmer's indexes run from 0 to 21 and his ending is 22.
        for (int32_t n = 0; n <= mission_retail_count(s); ++n) {
            char own[kNameBytes];
            std::snprintf(own, sizeof own, "%c%02d.lsc", mission_letter(s), n + 1);
            names = names && script_name(s, n) == own && mission_title_id(s, n, kRetailTitle + n) == kRetailTitle + n;
        }
    }
    counts = counts && game_mission_counts[0] == 22 && game_mission_counts[1] == 21 && game_mission_counts[2] == 10;
    r.checkf(counts, "missions %s: counts 22, 21, 10, no new missions", name);
    r.checkf(mission_is_ending(0, 22) && mission_is_ending(1, 21) && mission_is_ending(2, 10) && !mission_is_ending(0, 21) &&
                 !mission_is_ending(0, 23) && !mission_is_ending(1, 22) && !mission_is_ending(2, 9),
             "missions %s: the story's ending is mission 22 / 21 / 10, as hub.c's constants say", name);
    r.checkf(names, "missions %s: every script name and title is the game's own", name);
}

// One entry through the translation: the edits, or none with the error.
ModDataEditList entry(const char* section, const char* key, const TomlValue& value, char* error, bool* ok) {
    // Callers look at ok and the size of the list before they read its first edit, since a refused
    // entry may leave the list empty.
    ModDataEditList edits;
    *ok = moddata_add_entry(section, key, value, &edits, error, kErrorBytes) != 0;
    return edits;
}

// The values are built by hand, so these checks test the translation alone and do not depend on
// the TOML reader.
TomlValue text_value(const char* text) {
    TomlValue v;
    v.kind = kTomlString;
    v.text = text;
    return v;
}

TomlValue integer_value(int64_t n) {
    TomlValue v;
    v.kind = kTomlInteger;
    v.integer = n;
    return v;
}

void entries(SelftestReporter& r) {
    char error[kErrorBytes];
    bool ok = false;
    ModDataEditList e = entry("mission.0.22", "script", text_value("missions/a.lsc"), error, &ok);
    // The low byte of value holds the mission index, which is why the check takes it modulo 256.
    r.check(ok && e.size() == 1 && e[0].kind == kEditMission && e[0].value % 256 == 22 &&
                e[0].path == "mission.0.22.script",
            "entries: [mission.0.22] script is a new mission's script (Azmer's 23rd mission)");
    e = entry("mission.azmer.37", "script", text_value("missions/a.lsc"), error, &ok);
    r.check(ok && e.size() == 1 && e[0].value % 256 == 37,
            "entries: [mission.azmer.37] (a story by name, the last of the room for 16 new missions)");
    // Azmer has 22 retail missions, indexes 0 to 21, so 16 new ones take 22 to 37, and 38 is the
    // first that does not fit.
    e = entry("mission.0.38", "script", text_value("missions/a.lsc"), error, &ok);
    r.check(!ok && std::strstr(error, "room for 16"), "entries: [mission.0.38] is past the room for new missions: refused");
    // Index 20 is the last of Vael's 21 missions. The entry for vael.21 further down is one higher
    // and so is already a new mission.
    e = entry("mission.1.20", "script", text_value("missions/a.lsc"), error, &ok);
    r.check(!ok && std::strstr(error, "only a new mission"),
            "entries: a retail mission (Vael's 21st) has no `script` (its script is replaced as a whole file): refused");
    e = entry("mission.lumo.10", "title", text_value("The Test"), error, &ok);
    r.check(ok && e.size() == 1 && e[0].kind == kEditText && e[0].value == new_mission_title_message(2, 10) &&
                e[0].value >= textbank_disc_count(),
            "entries: a new mission's title is a message after the retail bank");
    e = entry("mission.vael.21", "stage", integer_value(5), error, &ok);
    r.check(ok && e.size() == 1 && e[0].kind == kEditMember, "entries: a new mission takes the members of a retail one (stage)");
    e = entry("text", "0x4000", text_value("A mod's own line"), error, &ok);
    r.check(ok && e.size() == 1 && e[0].value == 0x4000, "entries: [text] takes the mods' own message ids (0x4000)");
    // The two ids sit on either side of the mods' range: 5000 is 0x1388, below 0x4000, and 0x8000
    // is above it.
    bool high = false, bank = false;
    entry("text", "0x8000", text_value("x"), error, &high);
    entry("text", "5000", text_value("x"), error, &bank);
    r.check(!high && !bank, "entries: [text] refuses ids that are neither the bank's nor the mods' (0x8000, 5000)");
}

// Installs one mod that mixes good and bad missions, to show that a bad one is left out without
// taking the good ones with it. The checks then follow the new missions through the counts, file
// names, table entries, titles and mission select.
void mods_road(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    // The first two markers equal the numbers in the served file names, a23 and a24. The 99 would
    // show at once if the script after the gap were served in place of one of them.
    const std::vector<uint8_t> first = test_script(23, 0), second = test_script(24, 1), gap = test_script(99, 2);
    selftest_write_file(c, "nm/one/missions/first.lsc", first.data(), first.size());
    selftest_write_file(c, "nm/one/missions/second.lsc", second.data(), second.size());
    selftest_write_file(c, "nm/one/missions/gap.lsc", gap.data(), gap.size());
    // Takes only the first 100 bytes, which gives Vael's mission a file of the wrong size. Lumo's
    // missions/none.lsc is named in the TOML below but is not written at all.
    selftest_write_file(c, "nm/one/missions/short.lsc", gap.data(), 100);
    selftest_write_text(c, "nm/one/data/missions.toml",
                        "[mission.azmer.22]\nscript = \"missions/first.lsc\"\ntitle = \"First New\"\nstage = 3\n"
                        "deploy_max = 4\nenemy.0.marshal = 20\nenemy.0.monster.0.id = 27\nenemy.0.monster.0.level = 50\n"
                        "[mission.0.23]\nscript = \"missions/second.lsc\"\n[mission.0.25]\nscript = \"missions/gap.lsc\"\n"
                        "[mission.vael.21]\nscript = \"missions/short.lsc\"\n[mission.lumo.10]\n"
                        "script = \"missions/none.lsc\"\n[text]\n0x4000 = \"Win the test\"\n");
    ModCatalog* catalog = mods_scan((c.root + "/nm").c_str());
    ModSet* set = mods_resolve(catalog, "one", "", 1);
    mods_install(set);
    // 22 + 2 = 24. New missions have to follow on without a hole, and index 24 has no script, so
    // index 25 cannot be reached.
    r.check(game_mission_counts[0] == 24 && game_mission_counts[1] == 21 && game_mission_counts[2] == 10 &&
                new_missions_installed_count(0) == 2,
            "mods: two new missions for Azmer (22 and 23; the one after the gap at 25 is not added); Vael's wrong-size "
            "file and Lumo's missing file are refused, so their stories keep 21 and 10");
    r.check(has_conflict(set, "mission.0.25.script") && has_conflict(set, "not added"),
            "mods: the script after the gap is reported");
    r.check(mission_is_ending(0, 24) && mission_is_ending(1, 21) && !mission_is_ending(0, 22) && !mission_is_ending(0, 23),
            "mods: Azmer's ending moves to mission 24 (after the new ones); Vael's stays at 21");
    r.check(script_name(0, 22) == "newmission/a23.lsc" && script_name(0, 23) == "newmission/a24.lsc" &&
                script_name(0, 24) == "a23.lsc" && script_name(0, 21) == "a22.lsc",
            "mods: missions 22 and 23 load newmission/a23.lsc and a24.lsc, the ending (24) the retail ending a23.lsc, "
            "mission 21 its own a22.lsc");
    int32_t byte23 = -1, byte24 = -1;
    // File numbers are one above the index, so a26.lsc is the name that the mission at index 25
    // would have. The && order matters, as each marker is read only after its disc_length call has
    // filled it.
    r.check(disc_length("newmission/a23.lsc", &byte23) == kMissionScriptBytes && byte23 == 23 &&
                disc_length("newmission/a24.lsc", &byte24) == kMissionScriptBytes && byte24 == 24 &&
                disc_length("newmission/a26.lsc") < 0 && disc_length("a23.lsc") == kMissionScriptBytes,
            "mods: the game's loader finds the two scripts at their paths (the gap's is not served), and the retail "
            "ending is still on the disc");
    // All stories share one table, so a mission's row is the first row of its story plus its
    // index.
    const MissionDef& m22 = mission_defs[kMissionRowStart[0] + 22];
    r.check(m22.stage == 3 && m22.deploy_max == 4 && m22.enemy[0].marshal == 20 && m22.enemy[0].monster[0].id == 27 &&
                m22.enemy[0].monster[0].level == 50 && m22.enemy[0].monster[1].id == 0x00FF && m22.enemy[1].marshal == kNone,
            "mods: the new mission's table entry has the mod's members and empty units elsewhere");
    const MissionDef& m23 = mission_defs[kMissionRowStart[0] + 23];
    r.check(m23.stage == 0 && m23.deploy_max == 8 && m23.allowed == 0xFFFF && m23.required == 1 &&
                m23.enemy[0].marshal == kNone && reinterpret_cast<const uint8_t*>(&m23)[212] == kNone,
            "mods: a new mission the mod gives no members starts blank (stage 0, eight units, all allowed, the hero "
            "required, no enemy army)");
    r.check(mission_title_id(0, 22, 1646) == new_mission_title_message(0, 22) &&
                reads_as(new_mission_title_message(0, 22), "First New") && mission_title_id(0, 24, 1648) == 1648 &&
                mission_title_id(0, 21, 1645) == 1645,
            "mods: the hub shows the new mission's own title; the ending and the retail missions keep theirs");
    r.check(reads_as(0x4000, "Win the test") && reads_as(0x4001, " ") && reads_as(0xFFFF, " "),
            "mods: message 0x4000 has the mod's line; an id no text has reads as the space (every 16-bit id is in the "
            "index)");
    char label[40];
    missionsel_mission_label(0, 22, label, sizeof label);
    // Only the start is compared, because the label may go on after the title.
    r.check(std::strncmp(label, "a23 (mod): First New", std::strlen("a23 (mod): First New")) == 0,
            "mods: the Cheats tab's mission select lists the new mission by its title");
    missionsel_cancel();
    char message[200];
    // Whether a start is pending has to be asked before the cancel on the next line clears it, so
    // the answer is kept in a24 and reported later.
    const bool a24 = missionsel_parse_start_mission("a24", message, sizeof message) == 1 && missionsel_pending();
    missionsel_cancel();
    r.check(a24 && missionsel_parse_start_mission("a25", message, sizeof message) == 0,
            "mods: --start-mission a24 (the second new mission) is accepted, a25 (the ending) is not");
    missionsel_cancel();
    mods_install(nullptr);
    r.check(game_mission_counts[0] == 22 && disc_length("newmission/a23.lsc") < 0 && mission_is_ending(0, 22),
            "uninstall: Azmer has 22 missions again, the new scripts are gone, the ending is mission 22");
    // The same word changes its meaning with the mods: a23 is a new mission while the mod is
    // installed and the ending without it.
    r.check(missionsel_parse_start_mission("a23", message, sizeof message) == 0,
            "uninstall: --start-mission a23 (the ending) is refused again");
    // Clears a start request that a wrongly accepted a23 would leave behind for the tests that
    // follow.
    missionsel_cancel();
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// save_mission_clamp changes the save in place and returns 1 when it had to move the mission, 0
// when it kept it. Each check therefore tests both the result and the mission byte.
void saves(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    std::vector<uint8_t> save(sizeof(SaveCtx), 0);
    // Sets just the three fields the checks depend on; the rest of the save stays zero. Each case
    // has to call it again, because a clamp may have moved the mission of the case before.
    auto at = [&](int32_t story, int32_t mission, uint8_t cleared) {
        save[offsetof(SaveCtx, story)] = static_cast<uint8_t>(story);
        save[offsetof(SaveCtx, mission)] = static_cast<uint8_t>(mission);
        save[offsetof(SaveCtx, cleared)] = cleared;
    };
    auto mission = [&] { return save[offsetof(SaveCtx, mission)]; };
    // Index 22 is a new mission with the mod but the ending without it, so the number alone does
    // not tell. The cleared bit decides: unset gives 21, and set, as in the third case, keeps 22.
    at(0, 22, 0);
    r.check(save_mission_clamp(save.data()) == 1 && mission() == 21,
            "saves: without the mod, a save in Azmer's new mission 23 (index 22, his story not cleared) continues at his "
            "last mission");
    at(0, 23, 1);
    r.check(save_mission_clamp(save.data()) == 1 && mission() == 22,
            "saves: a cleared story past its retail ending (a mod's ending was reached) is the finished story (mission "
            "22)");
    at(0, 22, 1);
    r.check(save_mission_clamp(save.data()) == 0 && mission() == 22,
            "saves: a retail clear-data save (mission 22, Azmer's bit set) is kept");
    // Index 9 is the last of Lumo's ten missions, the highest that must pass while the story is
    // not cleared.
    at(2, 9, 0);
    r.check(save_mission_clamp(save.data()) == 0 && mission() == 9, "saves: a save in a retail mission is kept");
    const std::vector<uint8_t> script = test_script(23, 0);
    // Uses a folder of its own, since the files of mods_road are still on the disk under nm and
    // that mod is called one as well.
    selftest_write_file(c, "sv/one/missions/a.lsc", script.data(), script.size());
    selftest_write_text(c, "sv/one/data/m.toml", "[mission.azmer.22]\nscript = \"missions/a.lsc\"\n");
    ModCatalog* catalog = mods_scan((c.root + "/sv").c_str());
    ModSet* set = mods_resolve(catalog, "one", "", 1);
    mods_install(set);
    // With one new mission, Azmer has 23 missions and his ending is 23. The two saves that were
    // moved back above are now both within the story and stay as they are.
    at(0, 22, 0);
    r.check(save_mission_clamp(save.data()) == 0 && mission() == 22,
            "saves: with the mod the save in its mission loads as it is");
    at(0, 23, 1);
    r.check(save_mission_clamp(save.data()) == 0 && mission() == 23,
            "saves: with the mod its clear-data save (mission 23) loads as it is");
    mods_install(nullptr);
    mods_set_release(set);
    mods_catalog_free(catalog);
}

}  // namespace

int selftest_new_missions() {
    SelftestReporter report;
    char root[560];
    // Without the fixture folder no check can run, so the group counts as one failure.
    if (!selftest_fixture_folder(report, "new missions", "newmission", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    retail(report, "before");
    entries(report);
    mods_road(c);
    saves(c);
    // Has to come after mods_road and saves, which both uninstall their mods before they return.
    retail(report, "after");
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] new missions: %d failure(s)\n", report.failures());
    return report.failures();
}
