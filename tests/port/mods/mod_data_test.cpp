// Entry translation: table members, paths with indexes and arrays, value checks,
// and text entries, against the game's tables read from the test disc's main.dol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data.h"
#include "tools/testdisc/test_disc.h"

// Named: the fixture carries its suite's name, which must not hide the game's
// ModData from the other files of the test program.
namespace mod_data_entries {

// The tables are read once and shared by the tests. Translating an entry only builds edits; a
// table changes when an edit is stored, so a test that stores one must put the old value back.
class ModData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the image stays alive after this call for as long as the tests run.
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
        gamedata_install();
        textbank_install();
    }
    // "ok: path=value, ..." or the refusal.
    static std::string entry(const std::string& table, const std::string& key, const std::string& toml_value) {
        // The value goes through the real TOML parser as "v = ...", so a case writes it just as a
        // mod's file would, with quotes, brackets or a sign. The table and the key skip the parser
        // and are passed as they stand.
        TomlDoc doc;
        char error[300];
        const std::string text = "v = " + toml_value;
        // The prefix tells a value that is no TOML from a refusal by the entry translation, which
        // is what the cases are about.
        if (!toml_parse(text.data(), text.size(), &doc, error, sizeof error)) return std::string("toml: ") + error;
        // The translation takes the list as empty, and one entry may add several edits to it, such
        // as one for each element of an array.
        ModDataEditList edits;
        if (!moddata_add_entry(table.c_str(), key.c_str(), doc.entries[0].value, &edits, error, sizeof error))
            return error;
        std::string out = "ok:";
        // An edit keeps its value in one of three fields, and the kind decides which to print.
        // Texts and skin choices appear in quotes, float members and a skin's hue with six
        // decimals (900 as 900.000000), a skin's texture as its bare path, and the rest as
        // integers. The member pointer is tested first because an edit need not have one.
        for (const ModDataEdit& e : edits)
            out += " " + e.path + "=" +
                   (e.kind == kEditText || e.kind == kEditSkinSelection ? "'" + e.text + "'"
                    : (e.member && e.member->kind == kModF32) || (e.kind == kEditSkinMember && e.skin_member == kSkinHue)
                        ? std::to_string(e.number)
                        : e.kind == kEditSkinMember && e.skin_member == kSkinTexture ? e.text
                                                                                     : std::to_string(e.value));
        return out;
    }
};

// Table and key are joined before they are read, so "monster.5" with "base_atk" is the same as
// "monster" with "5.base_atk". An edit's path is written in one fixed form, which lets a merge
// compare paths as text: 0x10 becomes 16, 010 is read as octal and becomes 8, and a story's name
// becomes its number. For the same reason monster.0's name comes out as text.183, the message that
// holds it.
TEST_F(ModData, TableEntriesBecomeEditsOrOneSentence) {
    // Many cases stand in pairs on both sides of a limit: luck 256 against 255, text 0x7FFF
    // against 0x8000, a skin name of 47 characters against 48, hue 180 against 181. Changing a
    // limit means changing both cases and the numbers quoted in the sentence.
    const struct {
        // The value is TOML source, so a string keeps its own quotes. A tint is expected as one
        // packed number with a missing alpha taken as 255: [0, 128, 255] gives 128 * 65536 + 255 *
        // 256 + 255 = 8454143.
        const char *table, *key, *value, *expected;
    } cases[] = {
        {"monster.5", "base_atk", "900", "ok: monster.5.base_atk=900"},
        {"monster", "5.base_atk", "900", "ok: monster.5.base_atk=900"},
        {"monster.0x10", "aff.2", "7", "ok: monster.16.aff.2=7"},
        {"monster.010", "luck", "1", "ok: monster.8.luck=1"},
        {"monster.08", "luck", "1",
         "[monster...]: \"08\" is not an id number (decimal or 0x..); this table is selected by 1 id(s) in the section "
         "name, for example [monster.1]"},
        {"monster.187", "luck", "1", "monster 187 does not exist: the monster table has 187 entries (0 to 186)"},
        {"monster.5", "aff", "[1, 2, 3]", "ok: monster.5.aff.0=1 monster.5.aff.1=2 monster.5.aff.2=3"},
        {"monster.5", "aff", "[1, 2]", "monster.5.aff needs 3 values, the array has 2"},
        {"monster.5", "aff", "1",
         "monster.5.aff is an array of 3 values: set one element (monster.5.aff.0 = ...) or give an array [...]"},
        {"monster.5", "aff.3", "1", "monster.5.aff: index 3 is out of range (0 to 2)"},
        {"monster.5", "luck", "[1]", "monster.5.luck is a single value, not an array"},
        {"monster.5", "luck", "256", "monster.5.luck = 256 is out of range (0 to 255)"},
        {"monster.5", "luck", "1.5", "monster.5.luck needs an integer"},
        {"monster.5", "speed", "5", "monster.5.speed = 5 is out of range (0 to 4)"},
        {"monster.5", "ability.1.req_level", "9", "ok: monster.5.ability.1.req_level=9"},
        {"monster.5", "ability.req_level", "9", "monster.5.ability needs an index (0 to 2) before the member name"},
        {"monster.5", "luck.extra", "1", "monster.5.luck has no member \"extra\""},
        {"monster.5", "fx_module", "4000",
         "monster.5.fx_module = 4000 is not a special-attack module (one of the 50 slots of Z_MODULE.MRG that hold one: 8, "
         "9, 10, 20, 30, ..., 299, 310; docs/mods.md) or 4095 (none)"},
        {"monster.5", "", "1", "monster.5: a member name is missing"},
        {"marshal.3", "battle_power", "11", "marshal.3.battle_power = 11 is out of range (0 to 10)"},
        {"growth.3", "min", "1",
         "[growth...]: \"min\" is not an id number (decimal or 0x..); this table is selected by 2 id(s) in the section "
         "name, for example [growth.1.2]"},
        {"growth.3.7", "min", "1", "ok: growth.3.7.min=1"},
        {"exp", "level.0", "5", "exp.level: index 0 is out of range (1 to 100)"},
        {"exp", "level.100", "5", "ok: exp.level.100=5"},
        {"arena.3", "cam_max", "900", "ok: arena.3.cam_max=900.000000"},
        {"arena.3", "cam_max", "1e39", "arena.3.cam_max: 1e+39 is not a usable float value"},
        {"mission.vael.25", "stage", "1", "ok: mission.1.25.stage=1"},
        {"mission.lumo.26", "stage", "1",
         "mission 2.26 does not exist: story 2 has 10 missions (0 to 9) and room for 16 new ones after them (10 to 25)"},
        {"start_unit.torva.2", "marshal", "1", "ok: start_unit.1.2.marshal=1"},
        {"mission.0.0", "enemy.0.monster.1.id", "177",
         "mission.0.0.enemy.0.monster.1.id = 177 is not a playable monster (0 to 176), 255 (none) or a new monster's id "
         "(187 to 9999, not a reserved id)"},
        {"bogus", "x", "1",
         "unknown table \"bogus\" (tables: monster, marshal, skill, growth, exp, marshal_growth, affinity, "
         "affinity_thresholds, arena, stage, mission, start_unit, debug_duel, text)"},
        {"", "x", "1", "\"x\" is outside any [table] section"},
        {"text", "183", "'Hello'", "ok: text.183='Hello'"},
        {"monster.0", "name", "'Hello'", "ok: text.183='Hello'"},
        {"monster.10", "ability.2.name", "'Zap'", "ok: text.833='Zap'"},
        {"monster.183", "battle_art_desc", "'x'",
         "monster.183.battle_art_desc exists for ids 0..182 only (the game's text blocks end there)"},
        {"text", "3", "'x'",
         "text message 3 does not exist (4 to 4790; 0 to 3 are the game's own control messages; 16384 to 32767 are free "
         "for a mod's own lines, such as a new mission's)"},
        {"text", "0x7FFF", "'x'", "ok: text.32767='x'"},
        {"text", "0x8000", "'x'",
         "text message 32768 does not exist (4 to 4790; 0 to 3 are the game's own control messages; 16384 to 32767 are "
         "free for a mod's own lines, such as a new mission's)"},
        {"text.foo", "200", "'x'", "[text] and [text.wide] hold message ids as keys (183 = \"...\"), got \"text.foo.200\""},
        {"text", "200", "[]", "text 200: glyph codes: 1 to 255 values expected"},
        {"text", "200", "[16384]", "text 200: glyph codes are integers from 0 to 0x3FFF"},
        {"text", "200", "1", "text 200 needs a string (or an array of glyph codes)"},
        {"effect_skin.glint", "tint", "[0, 128, 255]", "ok: effect_skin.glint.tint=8454143"},
        {"effect_skin.glint", "tint", "[0, 128]",
         "effect_skin.glint.tint needs [r, g, b] or [r, g, b, a] (0 to 255 each; 255 leaves a channel as it is)"},
        {"effect_skin.glint", "tint", "[0, 128, 256]", "effect_skin.glint.tint: value 3 must be an integer from 0 to 255"},
        {"effect_skin.glint", "hue", "-180", "ok: effect_skin.glint.hue=-180.000000"},
        {"effect_skin.glint", "hue", "180.0", "ok: effect_skin.glint.hue=180.000000"},
        {"effect_skin.glint", "hue", "181", "effect_skin.glint.hue needs a number of degrees from -180 to 180"},
        {"effect_skin.glint", "texture.45", "'beam.png'", "ok: effect_skin.glint.texture.45=beam.png"},
        {"effect_skin.glint", "texture.66", "'x.png'",
         "effect_skin.glint.texture needs the number of the image it replaces, 0 to 65 (texture.45 = \"beam.png\")"},
        {"effect_skin.glint", "basic", "1", "effect_skin.glint.basic needs true or false"},
        {"effect_skin.glint", "glow", "1",
         "effect_skin.glint has no member \"glow\" (members: texture.<n>, tint, hue, tint_screen, tint_models, basic, "
         "special)"},
        {"effect_skin.abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", "basic", "true",
         "ok: effect_skin.abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu.basic=1"},
        {"effect_skin.abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv", "basic", "true",
         "[effect_skin.<name>]: a skin name has 1 to 47 characters"},
        {"monster.5", "effect_skin", "'glint'", "ok: monster.5.effect_skin='glint'"},
        {"monster.5", "effect_skin", "'a b'",
         "monster.5.effect_skin: \"a b\" is not a skin name: a skin name is made of letters, digits, '_' and '-' "
         "(\"a b\" has ' ')"},
        {"new_monster.bog_imp", "donor", "6", "ok: new_monster.bog_imp.donor=6"},
        {"new_monster.bog_imp", "donor", "177",
         "new_monster.bog_imp.donor needs an integer from 0 to 176 (a roster monster whose definition, art and texts the "
         "new monster starts from)"},
        {"new_monster.bog_imp", "id", "186",
         "new_monster.bog_imp.id needs an integer from 187 to 9999 (the ids of new monsters)"},
        {"new_monster.bog_imp", "id", "439",
         "new_monster.bog_imp.id = 439 is a reserved id (255, 439, 530 and 531 are never given: the game reads 255 as "
         "\"none\" in bytes, and the text formulas of the other three collide)"},
        {"new_monster.bog_imp", "id", "240", "ok: new_monster.bog_imp.id=240"},
        {"new_monster.bog_imp", "id.x", "240", "new_monster.bog_imp.id has no members"},
        {"new_monster.bog_imp", "base_atk", "1200", "ok: new_monster.bog_imp.base_atk=1200"},
        {"new_monster.bog_imp", "name", "'Imp'", "ok: new_monster.bog_imp.name='Imp'"},
        {"new_monster.bog_imp", "ability.2.name", "'Bite'", "ok: new_monster.bog_imp.ability.2.name='Bite'"},
        {"new_monster.bog_imp", "", "1",
         "new_monster.bog_imp: a member name is missing (donor, id, model, picture, or a monster member)"},
        {"new_monster", "donor", "1",
         "new_monster.donor: a member name is missing (donor, id, model, picture, or a monster member)"},
    };
    // EXPECT lets the remaining cases run after one fails, and the table and key name the failed
    // one.
    for (const auto& c : cases) EXPECT_EQ(entry(c.table, c.key, c.value), c.expected) << c.table << " " << c.key;
}

// The members of a new mission's section, and what a retail mission's section refuses.
// "1, 2, ..., n".
std::string numbers(int n) {
    std::string out;
    // The separator goes in front of each number but the first, so numbers(3) gives "1, 2, 3" and
    // numbers(0) an empty string.
    for (int i = 1; i <= n; ++i) out += (i > 1 ? ", " : "") + std::to_string(i);
    return out;
}

// A new mission's key, script and icon edits carry the mission's slot in their value, story * 256
// + mission: mission.0.22 gives 22, and mission.2.25 gives 2 * 256 + 25 = 537. Only the title
// differs, as it is a message and becomes a text edit.
TEST_F(ModData, MissionMembersBelongToNewMissions) {
    // The first two cases show that the first new mission depends on the story, 22 in story 0 and
    // 21 in story 1, and that the refusal names the retail script file of the mission that was
    // asked for.
    const struct {
        const char *table, *key;
        // These are strings and not pointers because the last case builds its value when the test
        // runs, and a pointer into that temporary would not last until the loop.
        std::string value, expected;
    } cases[] = {
        {"mission.0.3", "key", "'x'",
         "mission.0.3.key: only a new mission (22 and up in story 0) has a key; a retail mission's script is replaced "
         "as a whole file (files/a04.lsc) and its title is message 0x65B ([text])"},
        {"mission.vael.0", "script", "'m.lsc'",
         "mission.vael.0.script: only a new mission (21 and up in story 1) has a script; a retail mission's script is "
         "replaced as a whole file (files/v01.lsc) and its title is message 0x66F ([text])"},
        {"mission.0.22", "key", "'my-mission_2'", "ok: mission.0.22.key=22"},
        {"mission.0.22", "key", "7", "mission.0.22.key needs a string (1 to 47 letters, digits, '_' and '-')"},
        {"mission.0.22", "key", "'a b'",
         "mission.0.22.key: a mission key is made of letters, digits, '_' and '-' (\"a b\" has ' ')"},
        {"mission.0.22", "script", "''",
         "mission.0.22.script needs the path of the mission script inside the mod's folder (a string)"},
        {"mission.0.22", "script", "'scripts/m.lsc'", "ok: mission.0.22.script=22"},
        {"mission.0.22", "title", "'The Ford'", "ok: text.5335='The Ford'"},
        {"mission.0.22", "icon.20.x", "639", "ok: mission.0.22.icon.20.x=22"},
        {"mission.0.22", "icon.0x14.y", "479", "ok: mission.0.22.icon.20.y=22"},
        {"mission.0.22", "icon.20.x", "640",
         "mission.0.22.icon.20.x needs an integer from 0 to 639 (the 640 x 480 hub picture)"},
        {"mission.0.22", "icon.20.image", "0",
         "mission.0.22.icon.20.image needs an integer from 1 to 19 (the pictures of the hub's retail location icons)"},
        {"mission.0.22", "icon.20.size", "1", "mission.0.22.icon.20.size: an icon has the members x, y and image"},
        {"mission.0.22", "icon.19.x", "1",
         "mission.0.22.icon needs an icon 20 to 31 and a member (icon.20.x = 300; members x, y, image; the retail "
         "icons are 0 to 19)"},
        {"mission.0.22", "icon.20", "1",
         "mission.0.22.icon needs an icon and a member (icon.20.x = 300; members x, y, image)"},
        {"debug_duel.vael.0", "scene_arg", "1",
         "[debug_duel...]: \"vael\" is not an id number (decimal or 0x..); this table is selected by 2 id(s) in the "
         "section name, for example [debug_duel.1.2]"},
        {"exp", "level", "[" + numbers(99) + "]", "exp.level needs 100 values, the array has 99"},
    };
    // EXPECT again, so that one wrong sentence does not hide the others.
    for (const auto& c : cases) EXPECT_EQ(entry(c.table, c.key, c.value), c.expected) << c.table << " " << c.key;
    // A whole array gives one edit per element, named by its index.
    const std::string levels = entry("exp", "level", "[" + numbers(100) + "]");
    // The first 32 characters hold two whole edits and the space after them, which shows that the
    // list goes on.
    EXPECT_EQ(levels.substr(0, 32), "ok: exp.level.1=1 exp.level.2=2 ");
    // The leading space ties the match to the start of a path, and the last level has the last
    // value.
    EXPECT_NE(levels.find(" exp.level.100=100"), std::string::npos);
    // A story's slots end with its room for new missions.
    EXPECT_EQ(entry("mission.lumo.25", "script", "'m.lsc'"), "ok: mission.2.25.script=537");
}

// An unknown member's refusal lists the table's members in whole names, as many as the
// caller's buffer holds, and counts the rest.
TEST_F(ModData, AnUnknownMemberListsTheMembersWholeOrCountsTheRest) {
    // These 42 characters come before the list in each refusal, so they are taken from the
    // buffer's room first.
    const std::string head = "monster.5 has no member \"bogus\" (members: ";
    // With the head this makes 279 characters. The ending ", and 7 more)" brings it to 292, which
    // fits the 299 that a buffer of 300 holds beside its terminating zero. One more name, ",
    // card_number", would need 305, so the list must stop at the 25th.
    const std::string first25 =
        "class_id, growth_class, slot_mask, energy, move_kind, speed, size_class, luck, initiative, aff, unk9, "
        "book_order, alpha_order, fx_module, fx_arg, base_hp, base_atk, base_def, size_x, size_y, size_z, anim_win, "
        "battle_art, special, ability";
    // The three forms of the list, by room: whole, cut after a whole name with the rest counted,
    // or only the count. In 60 bytes even the first name with ", and 31 more)" would take 64
    // characters, so no name is given.
    const struct {
        size_t buffer;
        std::string expected;
    } cases[] = {
        {480, head + first25 +
                  ", card_number, basic_effect, name, battle_art_name, battle_art_desc, special_name, special_desc)"},
        {300, head + first25 + ", and 7 more)"},
        {60, head + "32 members)"},
    };
    TomlDoc doc;
    char parse_error[100];
    // The value is a plain number that any case can share, because the member's name is what gets
    // refused. The 5 is the length of the text.
    ASSERT_TRUE(toml_parse("v = 1", 5, &doc, parse_error, sizeof parse_error));
    for (const auto& c : cases) {
        // Adds the buffer's size to a failure's output, since the three cases otherwise look
        // alike.
        SCOPED_TRACE(c.buffer);
        // Allocated at exactly the size that is passed on, so the limit under test is the buffer's
        // real end.
        std::vector<char> error(c.buffer);
        ModDataEditList edits;
        ASSERT_FALSE(moddata_add_entry("monster.5", "bogus", doc.entries[0].value, &edits, error.data(), error.size()));
        EXPECT_EQ(std::string(error.data()), c.expected);
    }
}

// Three matters of paths: how an array fills the indexes that its key leaves open, where a long
// path is cut, and that a stored edit is read back through the same path.
TEST_F(ModData, ArraysOfNestedIndexesFillInOrderAndPathsAreCut) {
    // The key gives the first index, 2, and leaves two open with 3 values each, so the array needs
    // 3 * 3 = 9 values.
    const std::string nine = "[1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0]";
    const std::string out = entry("arena.3", "cam_pos_a.2", nine);
    // The last index runs fastest: the second value goes to 2.0.1, not to 2.1.0. The 60 characters
    // end with that path, just before its value.
    EXPECT_EQ(out.substr(0, 60), "ok: arena.3.cam_pos_a.2.0.0=1.000000 arena.3.cam_pos_a.2.0.1");
    // The ninth value has position 8 = 2 * 3 + 2, which is the index pair 2.2.
    EXPECT_NE(out.find("arena.3.cam_pos_a.2.2.2=9.000000"), std::string::npos);
    // The path has 22 parts, a to v. The list stops at 20 parts, so the last one is "t", and "u"
    // and "v" are dropped instead of being joined to it.
    EXPECT_EQ(moddata_split_path("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v").size(), 20u);
    EXPECT_EQ(moddata_split_path("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v").back(), "t");
    {
        // The table, a dot and the key are cut to 399 characters before the split: the 400th,
        // "y" here, never reaches the member name that the refusal quotes.
        const std::string member(399 - std::string("exp.level.1.").size(), 'x');
        TomlDoc doc;
        // Large enough for the whole refusal: the member has 399 - 12 = 387 characters and the
        // sentence around it 28, together 415. A smaller buffer could cut the name itself and hide
        // where the path was cut.
        char error[600];
        ASSERT_TRUE(toml_parse("v = 1", 5, &doc, error, sizeof error));
        ModDataEditList edits;
        // "exp." with "level.1.", the 387 letters and the "y" makes 400 characters, one more than
        // are kept.
        EXPECT_FALSE(moddata_add_entry("exp", ("level.1." + member + "y").c_str(), doc.entries[0].value, &edits,
                                       error, sizeof error));
        EXPECT_EQ(std::string(error), "exp.level.1 has no member \"" + member + "\"");
    }

    int64_t value = 0;
    double number = 0;
    // Reads the value in the live table, which is needed twice: to choose a different one and to
    // restore it at the end.
    ASSERT_TRUE(moddata_read_path("exp.level.1", &value, &number));
    const int64_t before = value;
    // Built by hand instead of parsed, because the number depends on what the table holds.
    TomlValue v;
    v.kind = kTomlInteger;
    // One more than the present value, so a store that did nothing would be noticed.
    v.integer = before + 1;
    ModDataEditList edits;
    char error[100];
    ASSERT_TRUE(moddata_add_entry("exp", "level.1", v, &edits, error, sizeof error));
    // The edit carries the member's description and the address of its place in the table, so
    // storing it needs no second search by path.
    moddata_store_value(*edits[0].member, edits[0].target, edits[0].value, edits[0].number);
    ASSERT_TRUE(moddata_read_path("exp.level.1", &value, &number));
    EXPECT_EQ(value, before + 1);
    // Puts the old value back, since the tables are shared with the other tests of the program.
    // The member is an integer, so the floating-point argument is only a filler.
    moddata_store_value(*edits[0].member, edits[0].target, before, 0.0);
}

}  // namespace mod_data_entries
