// The "nmpolish" group: what new missions and new stages bring beyond their
// scripts. A new mission's key and hub icons as mod entries, the names of the
// bases of new stages, the mods' own message ids (two mods that both use 0x4000..
// are moved apart and their scripts rewritten to the moved ids), keys and icons
// once installed, and uninstalling; then saves by mission key and applying a set
// in play.
#include "port/src/selftest/selftest_nmpolish.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/menu/mission_select.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/new_missions.h"
#include "port/src/mods/stage_names.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// Tests two ways: single entries go straight to the entry parser, while whole mods are written as
// files under a fixture folder, scanned, resolved, installed and then read back through the
// message lookups and the DVD layer. The installed mod set is state shared by the whole program,
// so a step gives its set up before another is installed. Mission indices in sections and calls
// count from 0, but file names and labels count from 1: mission.azmer.22 is served as
// newmission/a23.lsc. The runner at the end makes the folder, runs the steps with one shared
// reporter, and clears up.
constexpr size_t kErrorBytes = 400;
constexpr size_t kLabelBytes = 80;
// Message 1 is the space message. It stands in where there is no text to show: a base node out of
// range, or an id in a mod's script that its mod never fills.
constexpr int32_t kNoText = 1;
constexpr int32_t kFirstNewStage = 23, kLastNewStage = 28, kBases = 8;
constexpr int32_t kNewStageNamesAbove = 5382;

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

// Keeps both outcomes of one parse: the edits when the entry is accepted, the error text when it
// is refused. The error starts zeroed, so it can be searched even if the parser wrote nothing
// there.
struct Entry {
    bool ok = false;
    ModDataEditList edits;
    char error[kErrorBytes] = {};
};

// Parses one entry into a fresh Entry, so edits never pile up between cases and a size of 1 proves
// that this entry alone made the edit. Nothing is installed here.
Entry entry(const char* section, const char* key, const TomlValue& value) {
    Entry e;
    e.ok = moddata_add_entry(section, key, value, &e.edits, e.error, sizeof e.error) != 0;
    return e;
}

// Wants a refusal and the expected words in its message, so an entry refused for some other
// reason, such as a mistyped section, does not pass as the refusal under test.
bool refused_with(const Entry& e, const char* piece) { return !e.ok && std::strstr(e.error, piece); }

void entries(SelftestReporter& r) {
    Entry e = entry("mission.azmer.22", "key", text_value("MyMod-tower"));
    r.check(e.ok && e.edits.size() == 1 && e.edits[0].kind == kEditMission &&
                e.edits[0].mission_member == kMissionKey && e.edits[0].text == "MyMod-tower",
            "entries: [mission.azmer.22] key = \"MyMod-tower\" is a new mission's key");
    r.check(refused_with(entry("mission.azmer.22", "key", text_value("my mod/tower")), "letters, digits"),
            "entries: a key with a space or '/' is refused");
    // Four runs of ten digits and one of nine make 49 characters, two past the limit of 47. They
    // are all legal in a key, so only the length can cause the refusal.
    const char* const long_key = "0123456789012345678901234567890123456789012345678";
    r.check(refused_with(entry("mission.azmer.22", "key", text_value(long_key)), "1 to 47"),
            "entries: a key of 49 characters is refused");
    r.check(refused_with(entry("mission.azmer.5", "key", text_value("Retail")), "only a new mission"),
            "entries: a retail mission has no key (refused)");
    // A section may give the story by number as well as by name; azmer is story 0. The key is
    // split into the icon number and its member, which come back as separate fields of the edit.
    e = entry("mission.0.22", "icon.20.x", integer_value(300));
    r.check(e.ok && e.edits.size() == 1 && e.edits[0].mission_member == kMissionIconX && e.edits[0].icon == 20 &&
                e.edits[0].icon_value == 300,
            "entries: icon.20.x = 300 is a member of the new mission's own icon 20");
    r.check(refused_with(entry("mission.0.22", "icon.19.x", integer_value(300)), "20 to 31") &&
                !entry("mission.0.22", "icon.32.x", integer_value(300)).ok,
            "entries: icons 19 (a retail one) and 32 are refused");
    r.check(refused_with(entry("mission.0.22", "icon.20.x", integer_value(640)), "0 to 639"),
            "entries: icon x 640 is refused");
    r.check(refused_with(entry("mission.0.22", "icon.20.image", integer_value(0)), "1 to 19"),
            "entries: icon image 0 is refused");
    r.check(!entry("mission.0.22", "icon.20.image", integer_value(20)).ok, "entries: icon image 20 is refused");
    r.check(!entry("mission.0.22", "icon.20.z", integer_value(5)).ok &&
                !entry("mission.0.22", "icon.20", integer_value(5)).ok &&
                !entry("mission.0.3", "icon.20.image", integer_value(5)).ok,
            "entries: an icon member that is not x, y or image, an icon without a member, and an icon of a retail "
            "mission are refused");
    // A base name is not an edit kind of its own: it becomes a plain text edit whose value is the
    // message id to fill. The last argument of stage_new_base_name_id picks the name (0) or the
    // description (1).
    e = entry("new_stage.27", "base.2.name", text_value("Iron Keep"));
    r.check(e.ok && e.edits.size() == 1 && e.edits[0].kind == kEditText &&
                e.edits[0].value == stage_new_base_name_id(27, 2, 0) && e.edits[0].stage_id == 27,
            "entries: [new_stage.27] base.2.name is the text of the stage's own base-name message");
    e = entry("new_stage.23", "base.7.desc", text_value("Iron Keep"));
    r.check(e.ok && e.edits.size() == 1 && e.edits[0].value == stage_new_base_name_id(23, 7, 1),
            "entries: base.7.desc of stage 23");
    r.check(!entry("new_stage.27", "base.8.name", text_value("Iron Keep")).ok,
            "entries: base 8 has no name (bases 0 to 7)");
}

// Checks the ids first, then the default texts with no mod, then a mod that names only some bases,
// and last that the defaults return. The default checks need no set to be installed on entry.
void base_names(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    r.check(stage_base_name_id(4, 3, 0) == 2169 && stage_base_name_id(22, 7, 1) == 2501,
            "base names: the retail stages keep the game's own formula (0x856 / 0x90E + 8 * stage + node)");
    // New stages need ids of their own because the retail formula would run into other texts: the
    // name of stage 23, node 0 would be 0x856 + 8 * 23 = 2318 = 0x90E, which is the description of
    // stage 0, node 0. The loop gathers all 48 bases into one result, so a failure does not tell
    // which base broke it.
    bool defaults = true;
    for (int32_t stage = kFirstNewStage; stage <= kLastNewStage; ++stage)
        for (int32_t node = 0; node < kBases; ++node) {
            char name[16];
            std::snprintf(name, sizeof name, "Base %d", node + 1);
            const int32_t name_id = stage_base_name_id(stage, node, 0);
            defaults = defaults && name_id > kNewStageNamesAbove && selftest_message_reads(name_id, name) &&
                       selftest_message_reads(stage_base_name_id(stage, node, 1), " ");
        }
    r.check(defaults, "base names: without a mod every base of stages 23-28 is named \"Base 1\" ... \"Base 8\" with an "
                      "empty description (no other stage's text)");
    r.check(stage_base_name_id(27, 8, 0) == kNoText && stage_base_name_id(27, -1, 1) == kNoText,
            "base names: a node past 7 of a new stage reads the space message");
    selftest_write_text(c, "bn/stage/data/stage.toml",
                        "[new_stage.27]\ndonor = 0\nbase.0.name = \"Iron Keep\"\n"
                        "base.0.desc = \"The enemy's last stronghold.\"\nbase.3.name = \"Mill\"\n");
    // The set is resolved from the folder just written, so the file must exist before this call.
    // Base 3 gets a name but no description, which shows that the two texts fall back to their
    // defaults separately.
    SelftestModSet bn = selftest_nmpolish_set(c, "bn", "stage");
    r.check(selftest_message_reads(stage_base_name_id(27, 0, 0), "Iron Keep") &&
                selftest_message_reads(stage_base_name_id(27, 0, 1), "The enemy's last stronghold.") &&
                selftest_message_reads(stage_base_name_id(27, 3, 0), "Mill") &&
                selftest_message_reads(stage_base_name_id(27, 1, 0), "Base 2") &&
                selftest_message_reads(stage_base_name_id(27, 3, 1), " ") && stage_is_new(27),
            "base names: the stage's entry names bases 0 and 3 and describes base 0; the others keep the defaults");
    r.check(selftest_message_reads(stage_base_name_id(28, 0, 0), "Base 1"), "base names: stage 28 keeps its defaults");
    selftest_nmpolish_give_up(bn);
    r.check(selftest_message_reads(stage_base_name_id(27, 0, 0), "Base 1"),
            "base names: uninstalled, stage 27's base 0 is \"Base 1\" again");
}

// A disc file read whole into a script buffer, as the game's DVD layer serves it.
bool read_whole(const char* path, std::vector<uint8_t>& out) {
    // The buffer gets its full size before the read, so it has that size even when the function
    // returns false. A file shorter than a script fails; of a longer one only the first
    // kMissionScriptBytes are read.
    out.assign(kMissionScriptBytes, 0);
    return dvd_file_length(path) >= static_cast<int64_t>(kMissionScriptBytes) &&
           selftest_dvd_read_range(path, 0, out.data(), static_cast<int32_t>(out.size()));
}

// Script values are big-endian. The offset is not checked: both at and at + 1 must lie inside the
// buffer.
uint16_t be16(const std::vector<uint8_t>& bytes, size_t at) { return platform::load_be16(bytes.data() + at); }

// Compares only the start of the label, so whatever the mission select adds after the expected
// words does not matter. An empty start would match any label.
bool label_begins(int32_t story, int32_t mission, const char* start) {
    char label[kLabelBytes] = {};
    missionsel_mission_label(story, mission, label, sizeof label);
    return std::strncmp(label, start, std::strlen(start)) == 0;
}

// Writes three mods that collide on purpose. ModA and ModB both fill 0x4000 and 0x4001, and both
// write to mission.azmer.22, though only ModA gives it a script. The files must be on disk before
// the set is scanned.
void write_text_mods(const SelftestModsContext& c) {
    const std::vector<uint8_t> one = selftest_nmpolish_script(23, 0x4000, 0x4001, 0x4009);
    selftest_write_file(c, "tm/ModA/missions/One.lsc", one.data(), one.size());
    selftest_write_text(c, "tm/ModA/data/m.toml",
                        "[mission.azmer.22]\nscript = \"missions/One.lsc\"\ntitle = \"A's mission\"\nicon.20.x = 300\n"
                        "icon.20.y = 200\nicon.20.image = 5\nicon.21.x = 10\n[text]\n0x4000 = \"A wins\"\n"
                        "0x4001 = \"A says hello\"\n");
    const std::vector<uint8_t> b = selftest_nmpolish_script(22, 0x4000, 0x4001, 0xFFFF);
    selftest_write_file(c, "tm/ModB/missions/b.lsc", b.data(), b.size());
    // The two ids are swapped compared with the other scripts: the win message uses 0x4001 and the
    // first opcode 22 uses 0x4000. The rewriting therefore has to go by the value found in each
    // place, not by the place itself.
    const std::vector<uint8_t> a05 = selftest_nmpolish_script(5, 0x4001, 0x4000, 0x100);
    selftest_write_file(c, "tm/ModB/files/a05.lsc", a05.data(), a05.size());
    selftest_write_text(c, "tm/ModB/data/m.toml",
                        "[mission.vael.21]\nscript = \"missions/b.lsc\"\nkey = \"ModB-first\"\n[mission.azmer.22]\n"
                        "key = \"ModB-not-its-script\"\nicon.22.image = 3\n[text]\n0x4000 = \"B wins\"\n"
                        "0x4001 = \"B says hello\"\n0x4002 = \"B's third\"\n");
    // ModA and ModB already take five ids from 0x4000 on, so a block that reaches up to 0x7FFF
    // cannot be moved behind them.
    selftest_write_text(c, "tm/ModC/data/t.toml", "[text]\n0x7FFF = \"too far\"\n");
    // A script copied from the disc's dump: its victory line is the disc's mission's.
    const std::vector<uint8_t> copied = selftest_nmpolish_script(11, 0x100, 0xFFFF, 0xFFFF);
    selftest_write_file(c, "tm/ModC/missions/copied.lsc", copied.data(), copied.size());
    selftest_write_text(c, "tm/ModC/data/m.toml", "[mission.lumo.10]\nscript = \"missions/copied.lsc\"\n");
}

// The outputs start at -1, a value no caller expects, so a lookup that reports success without
// filling them in still fails the comparison.
bool icon_at(int32_t story, int32_t slot, int32_t icon, int32_t x, int32_t y, int32_t image) {
    int32_t got_x = -1, got_y = -1, got_image = -1;
    return mission_new_icon(story, slot, icon, &got_x, &got_y, &got_image) && got_x == x && got_y == y &&
           got_image == image;
}

bool no_icon(int32_t story, int32_t slot, int32_t icon) {
    int32_t x = 0, y = 0, image = 0;
    return !mission_new_icon(story, slot, icon, &x, &y, &image);
}

// Installs the three mods together and follows the moved ids through each place that uses them:
// message texts, served scripts, mission select labels, title cards, keys and icons. The order
// ModA, ModB, ModC matters, since the first mod keeps its ids and later ones move up.
void texts(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    write_text_mods(c);
    SelftestModSet tm = selftest_nmpolish_set(c, "tm", "ModA|ModB|ModC");
    // ModA fills two ids, so ModB's block moves up by two: 0x4000 becomes 0x4002, 0x4001 becomes
    // 0x4003 and 0x4002 becomes 0x4004.
    r.check(selftest_message_reads(0x4000, "A wins") && selftest_message_reads(0x4001, "A says hello") &&
                selftest_message_reads(0x4002, "B wins") && selftest_message_reads(0x4003, "B says hello") &&
                selftest_message_reads(0x4004, "B's third"),
            "text: two mods that both write 0x4000.. keep their own lines: ModA's are 0x4000-0x4001 (the first mod "
            "keeps its ids), ModB's 0x4002-0x4004");
    // Conflict entries name a message by its decimal id: 16384 is 0x4000 and 16385 is 0x4001.
    r.check(!selftest_set_has_conflict(tm.set, "text.16384") && !selftest_set_has_conflict(tm.set, "text.16385"),
            "text: the two mods' 0x4000 and 0x4001 are no conflict");
    r.check(selftest_set_has_conflict(tm.set, "ModC") && selftest_set_has_conflict(tm.set, "do not fit"),
            "text: ModC's own lines up to 0x7FFF do not fit the room left: reported");
    // One buffer serves all the script checks, as read_whole refills it each time. Byte 1 holds
    // the marker given to the script builder, which proves that the right mod's script was served
    // before its ids are compared.
    std::vector<uint8_t> s;
    r.check(read_whole("newmission/a23.lsc", s) && s[1] == 23 && be16(s, 0x9C) == 0x4000 && be16(s, 0x9E) == 0x100 &&
                be16(s, 0xA2) == 0xFFFF && be16(s, 0x182) == 0x4001 && be16(s, 0x192) == kNoText,
            "text: ModA's script keeps 0x4000/0x4001 (win_msg, opcode 22), a retail id (0x100) and none (0xFFFF) "
            "stay, its unfilled 0x4009 reads the space message (1)");
    r.check(read_whole("newmission/v22.lsc", s) && s[1] == 22 && be16(s, 0x9C) == 0x4002 && be16(s, 0x182) == 0x4003 &&
                be16(s, 0x192) == 0xFFFF && be16(s, 0xA4) == 0xFFFF,
            "text: ModB's new-mission script is rewritten: win_msg 0x4000 -> 0x4002, opcode 22's 0x4001 -> 0x4003, "
            "0xFFFF stays");
    r.check(read_whole("a05.lsc", s) && s[1] == 5 && be16(s, 0x9C) == 0x4003 && be16(s, 0x182) == 0x4002 &&
                be16(s, 0x192) == 0x100,
            "text: ModB's whole-file a05.lsc is rewritten the same way (0x4001 -> 0x4003, 0x4000 -> 0x4002), its "
            "retail id stays");
    r.check(label_begins(1, 21, "v22 (mod): B wins"),
            "text: the mission select names ModB's mission, which has no title, with its own victory line");
    r.check(label_begins(0, 22, "a23 (mod): A's mission"), "text: and ModA's by its title");
    r.check(label_begins(2, 10, "l11 (mod): no title (key modc/missions/copied.lsc)"),
            "text: ModC's mission, without a title and with a victory line of the disc's, is named by its key, not by "
            "the disc mission's line");
    r.check(mission_title_id(1, 21, 0) == 0x4002 && mission_title_id(2, 10, 0) == new_mission_title_message(2, 10) &&
                mission_title_id(0, 22, 0) == new_mission_title_message(0, 22),
            "text: the hub's title card names ModB's untitled mission by its own victory line (0x4002), ModC's not by "
            "the disc mission's line, and ModA's by its title");
    // The second argument counts from the story's first new mission, not from its first mission: 0
    // means index 22 in story 0 and index 21 in story 1. The default key is put in lower case,
    // while a key written in the mod's data keeps its capitals.
    r.check(std::strcmp(new_mission_key_text(0, 0), "moda/missions/one.lsc") == 0 &&
                std::strcmp(new_mission_key_text(1, 0), "ModB-first") == 0 &&
                new_mission_key_hash(0, 0) == mission_key_hash("moda/missions/one.lsc"),
            "keys: ModA's mission has the default key (folder/script, lower case); ModB's its own key; a key ModB "
            "gives ModA's mission is not used");
    r.check(icon_at(0, 22, 20, 300, 200, 5) && no_icon(0, 22, 21) && no_icon(0, 22, 22) && no_icon(0, 5, 20) &&
                no_icon(0, 22, 19),
            "icons: ModA's mission has its icon 20 at (300, 200) with picture 5; icon 21 (no image) and ModB's icon "
            "22 for it (not its script's mod) are not drawn; a retail mission and the retail icon numbers have none");
    selftest_nmpolish_give_up(tm);
    // The scripts are read again through the DVD layer, so this also shows that the file
    // replacement ended with the set, not just the icon and key tables.
    r.check(no_icon(0, 22, 20) && new_mission_key_text(0, 0)[0] == '\0' && read_whole("a05.lsc", s) &&
                be16(s, 0x9C) != 0x4003,
            "uninstall: no icons, no keys, a05.lsc is the disc's again");
}

}  // namespace

// Builds the smallest script the tests need in a zeroed buffer of full size. Message ids stand at
// four kinds of place: a at 0x9C, the retail id 0x100 at 0x9E, four empty ids (0xFFFF) from 0xA0
// to 0xA7, and b and c at 0x182 and 0x192. The checks in texts read these same offsets, so moving
// a field here means changing them too.
std::vector<uint8_t> selftest_nmpolish_script(uint8_t m, uint16_t a, uint16_t b, uint16_t c) {
    std::vector<uint8_t> s(kMissionScriptBytes, 0);
    // Takes the offset by value and moves it on for each byte, writing into s by reference. It
    // checks no bounds, so every offset used must lie inside the script.
    auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes) s[at++] = v;
    };
    put(0x000, {0x01, m});
    for (size_t at : {0x011, 0x022, 0x033, 0x044, 0x055, 0x066, 0x077, 0x088}) put(at, {0xFF, 0xFF, 0xFF});
    platform::store_be16(&s[0x09C], a);
    put(0x09E, {0x01, 0x00});
    for (size_t i = 0; i < 8; ++i) s[0x0A0 + i] = 0xFF;
    put(0x128, {0x01, 0xA0, 0x01, 0xD0});
    for (size_t at : {0x130, 0x150, 0x170, 0x1B0, 0x1D0}) put(at, {0x4C, 0x6B});
    s[0x153] = 1;
    s[0x173] = 2;
    s[0x1B3] = 3;
    s[0x1D3] = 4;
    for (size_t at : {0x140, 0x160, 0x1A0, 0x1E0}) put(at, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // The bytes 0x00 0x16 are opcode 22, and the two bytes after it are its message id. That is
    // why b and c go in two bytes past each opcode.
    put(0x180, {0x00, 0x16});
    platform::store_be16(&s[0x182], b);
    put(0x190, {0x00, 0x16});
    platform::store_be16(&s[0x192], c);
    put(0x1C0, {0x00, 0x1B, 0x01, 0xD0});
    return s;
}

// Scans, resolves and installs in that order, as each call works on the result of the one before.
// The caller must pass the result to selftest_nmpolish_give_up before installing another set, or
// the handles are lost.
SelftestModSet selftest_nmpolish_set(const SelftestModsContext& c, const char* folder, const char* order) {
    SelftestModSet made;
    made.catalog = mods_scan((c.root + "/" + folder).c_str());
    made.set = mods_resolve(made.catalog, order, "", 1);
    mods_install(made.set);
    return made;
}

// The set is uninstalled before it is released, so the installed state never refers to a freed
// set, and the catalogue goes last because the set was resolved from it. Clearing the handles lets
// the same variable take the next set.
void selftest_nmpolish_give_up(SelftestModSet& set) {
    mods_install(nullptr);
    mods_set_release(set.set);
    mods_catalog_free(set.catalog);
    set = SelftestModSet{};
}

// Returns the number of failed checks, so 0 means the group passed. If the fixture folder cannot
// be made it returns 1 at once, without running a step or printing the summary.
int selftest_nmpolish() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "nmpolish", "nmpolish", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    entries(report);
    base_names(c);
    texts(c);
    selftest_nmpolish_saves(c);
    selftest_nmpolish_apply(c);
    // Uninstalls before the folder is deleted, so no installed set can still point at files that
    // are about to go.
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] nmpolish: %d failure(s)\n", report.failures());
    return report.failures();
}
