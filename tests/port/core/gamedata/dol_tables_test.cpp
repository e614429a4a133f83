// The main.dol tables of the synthetic test disc and of damaged copies of it:
// every table's checks, the verdict and the installation into the game's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/src/mods/game_data.h"
#include "tools/testdisc/test_disc.h"

namespace {

using testdisc::TestDol;

// Returns the verdict on the image read last. The buffer has to hold the longest verdict, the one
// that lists nearly every table as failing, because a cut text would break the comparisons below.
std::string verdict() {
    char text[1600];
    doldata_verdict_text(text, sizeof text);
    return text;
}

// Reads the data tables and the events from one image. The results stay in state shared by the
// whole process, so the doldata calls that follow take no image, and the next load replaces what
// this one left.
void load(const std::vector<uint8_t>& dol) {
    doldata_read_all(dol.data(), dol.size());
    events_read_image(dol.data(), dol.size());
}

// The undamaged image reads completely, yet with no retail digests at hand its tables count as
// unknown, neither retail nor changed.
TEST(DolTables, TheTestDiscReadsEveryTableAndIsNotTheRetailOne) {
    const std::vector<uint8_t> dol = testdisc::build_main_dol();
    EXPECT_EQ(doldata_read_all(dol.data(), dol.size()), kDolTableCount);
    events_read_image(dol.data(), dol.size());
    char text[1600];
    EXPECT_EQ(doldata_verdict_text(text, sizeof text), 1) << text;
    EXPECT_EQ(doldata_dol_state(), 2);
    const DolTableSummary summary = doldata_summary();
    EXPECT_EQ(summary.read, kDolTableCount);
    EXPECT_EQ(summary.changed, 0) << "without retail digests no table can be called changed";
    EXPECT_EQ(summary.unknown, kDolTableCount) << "unknown retail digests leave every table not compared";
    EXPECT_EQ(doldata_table_status(0)->origin, DolTableOrigin::unknown);
    // A SHA-1 digest is 20 bytes, so its hex text has 40 characters.
    EXPECT_EQ(std::strlen(doldata_dol_sha1()), 40u);
    EXPECT_STREQ(doldata_retail_sha1(0), "");
    EXPECT_STREQ(doldata_retail_sha1(17), "");
    EXPECT_EQ(doldata_host_size(11), 11345u);
    // Index 17 is outside the tables. The accessors answer it with a neutral value (size 0, an
    // empty digest, a null status) instead of reading past their arrays.
    EXPECT_EQ(doldata_host_size(17), 0u);
    EXPECT_EQ(doldata_table_status(17), nullptr);

    // Host records: nibble order swapped, rotated fields, widened bytes.
    const auto* monsters = reinterpret_cast<const MonsterDef*>(doldata_table(kDolMonster));
    // The packed fields show the conversion. On the disc fx holds the module in its upper 12 bits
    // and the argument below, so 35 and 5 are stored as 0x0235; the host record has the argument
    // on top, 0x5023.
    const MonsterDef& m5 = monsters[5];
    EXPECT_EQ(m5.class_growth & 15, 5) << "class_id";
    EXPECT_EQ(m5.class_growth >> 4, 5) << "growth_class";
    EXPECT_EQ(m5.fx & 0xFFF, 35) << "fx_module";
    EXPECT_EQ(m5.fx >> 12, 5) << "fx_arg";
    EXPECT_EQ(m5.alpha_order, 181);
    EXPECT_EQ(m5.base_hp, 150);
    EXPECT_EQ(m5.ability[2].value, 57);
    const auto* skills = reinterpret_cast<const SkillDef*>(doldata_table(kDolSkill));
    // Bit 0 is the start stock and the price lies above it: 250 * 2 + 1 = 501 is the whole field.
    EXPECT_EQ(skills[3].stock_price & 1, 1) << "start_stock";
    EXPECT_EQ(skills[3].stock_price >> 1, 250) << "price";
    // The low 13 bits are the refill price and the top 3 bits the uses: 3 << 13 | 23 = 24599.
    EXPECT_EQ(skills[3].refill_uses & 0x1FFF, 23) << "refill_price";
    EXPECT_EQ(skills[3].refill_uses >> 13, 3) << "max_uses";
    const auto* arenas = reinterpret_cast<const ArenaDef*>(doldata_table(kDolArena));
    // Exact comparison is right for these floats, since small whole numbers have exact binary
    // forms.
    EXPECT_EQ(arenas[2].cam_max, 302.0f);
    EXPECT_EQ(arenas[2].env[1].fog_start, 101.0f);
    EXPECT_EQ(arenas[2].place[1].pos[1], -25);
}

// A DOL header is 0x100 bytes long, so 255 bytes are one short of it and no address can be mapped
// to file data. Each check then has to end in its own "does not hold" message rather than in a
// read outside the buffer.
TEST(DolTables, AnImageWithoutSectionsFailsEveryTableAndNamesMonstersFirst) {
    const std::vector<uint8_t> tiny(255, 0);
    EXPECT_EQ(doldata_read_all(tiny.data(), tiny.size()), 0);
    events_read_image(tiny.data(), tiny.size());
    EXPECT_STREQ(doldata_table_status(0)->message, "main.dol does not hold the monster table at 0x80175540");
    EXPECT_STREQ(doldata_table_status(4)->message, "main.dol does not hold the monster growth table at 0x801782A0");
    // The text bank has two addresses, the table of message offsets and the codes that the offsets
    // count into, and the message names both.
    EXPECT_STREQ(doldata_table_status(14)->message,
                 "main.dol does not hold the text bank at 0x800ECAA0 / 0x800F157C");
    const std::string text = verdict();
    // With a start position of 0, rfind can only match at the beginning, so this is a starts-with
    // test. The list of other failing tables is left open at its end.
    EXPECT_EQ(text.rfind("The game data on this disc image cannot be used: the table \"Monsters\" of its main.dol "
                         "(0x80175540) fails its check: main.dol does not hold the monster table at 0x80175540. "
                         "Other tables that fail: Card numbers, Marshals, Items, ",
                         0),
              0u)
        << text;
}

// One damaged copy of the test disc and the result expected from it.
struct Damage {
    const char* what;
    // Applied to a freshly built TestDol, so a case never sees the damage of another one.
    std::function<void(TestDol&)> change;
    int32_t table;            // -1: every table passes
    // The full status text of the failing table; empty when every table passes.
    const char* message;
};

// Every limit is tried by a single write into a good image. That way a failure can only come from
// the check under test, and the tables beside it show that they do not depend on it.
TEST(DolTables, EachTablesChecksRefuseWhatTheGameCannotUse) {
    // The address of skill card 0's name, which the cases on name length overwrite.
    const uint32_t name0 = 0x80178D08;
    // The address sums follow the records: a monster takes 58 bytes, so + 58 + 12 is the module
    // field of monster 1. A start unit takes 17 bytes and there are ten to a group, so record 12
    // is reported as 1.2; its monsters follow 2 leading bytes at 5 bytes each. Debug duels of 19
    // bytes are numbered in tens too, which makes record 11 duel 1.1.
    const std::vector<Damage> cases = {
        {"growth class 15", [](TestDol& d) { d.put8(0x80175540, 0x0F); }, kDolMonster,
         "monster 0: growth class 15, energy 0 or speed 0 is out of range (0-11, 0-12, 0-4)"},
        {"module 311", [](TestDol& d) { d.put16(0x80175540 + 58 + 12, 311 << 4); }, kDolMonster,
         "monster 1: special-attack module 311 (0-310 or 4095)"},
        {"HP 10000", [](TestDol& d) { d.put16(0x80175540 + 14, 10000); }, kDolMonster,
         "monster 0: HP/ATK/DEF 10000/50/40 (at most 9999)"},
        {"card number", [](TestDol& d) { d.put16(0x80179092 + 2 * 3, 10000); }, kDolCardNumber,
         "monster 3: card number 10000 (at most 9999)"},
        {"the 188th card number is free", [](TestDol& d) { d.put16(0x80179092 + 2 * 187, 65535); }, -1, ""},
        {"marshal power 11", [](TestDol& d) { d.put8(0x80177F9E + 10 * 2, 0x0B); }, kDolMarshal,
         "marshal 2: growth class 0 or Battle-P, Life-P or Action-P (11, 5, 7) is out of range (0-9, 0-10)"},
        {"mission counts 22, 21, 9", [](TestDol& d) { d.put8(0x8015AFFE, 9); }, kDolMission,
         "the mission count of story 2 is 9; the mission arrays have 10 (22, 21, 10)"},
        {"mission stage 27", [](TestDol& d) { d.put8(0x80159D4C, 27); }, kDolMission,
         "mission 22: stage 27 (0-26) or unit limit 3 (0-10) is out of range"},
        {"start unit monster 200", [](TestDol& d) { d.put8(0x8015B000 + 17 * 4 + 2 + 1, 200); }, kDolStartUnit,
         "start unit 0.4, monster 0: monster id 200 (0-176 or 255)"},
        {"start unit monster 255", [](TestDol& d) { d.put8(0x8015B000 + 17 * 4 + 2 + 1, 255); }, -1, ""},
        {"start unit skill 61", [](TestDol& d) { d.put8(0x8015B000 + 17 * 12 + 2 + 5 + 2, 61); }, kDolStartUnit,
         "start unit 1.2, monster 1: skill card 61 (0-60 or 255)"},
        {"debug duel variant 3", [](TestDol& d) { d.put8(0x8015AE80 + 19 * 11 + 1, 3); }, kDolDebugDuel,
         "debug duel 1.1: variant 3 (0-2)"},
        {"arena fog type 9", [](TestDol& d) { d.put8(0x8015B230 + 2448 * 4 + 560 + 464 * 2, 9); }, kDolArena,
         "arena 4, time of day 2: fog type 9 (0-5)"},
        {"stage light not finite",
         [](TestDol& d) { d.put32(0x80167170 + 1952 * 6 + 560 + 16 + 56 * 3 + 8 + 4 * 4, 0x7FC00000); }, kDolStage,
         "stage 6, time of day 0, light 3: the position or target is not a finite number"},
        {"text quoting itself",
         [](TestDol& d) {
             // Offsets count 16-bit codes, not bytes: code 2000 lies 4000 bytes into the code
             // region.
             const uint32_t start = 0x800F157C + 2 * 2000;
             // Entries of the offset table are 4 bytes wide, so this sends message 50 to code
             // 2000.
             d.put32(0x800ECAA0 + 4 * 50, 2000);
             d.put16(start, 0x4001);
             // The quoted message's number goes into the code with bit 15 set. Naming 50 inside
             // message 50 makes an endless chain, which only the depth limit of four ends.
             d.put16(start + 2, 0x8000 | 50);
         },
         kDolText, "message 50: messages quote each other more than four deep"},
        {"text quoting a missing message",
         [](TestDol& d) {
             d.put32(0x800ECAA0 + 4 * 60, 3000);
             d.put16(0x800F157C + 2 * 3000, 0x4000);
             // There are 4791 messages, numbered from 0, so 4791 is the first number without a
             // message. 4790 would be the last good one.
             d.put16(0x800F157C + 2 * 3001, 0x8000 | 4791);
         },
         kDolText, "message 60: a message quotes message 4791 (there are 4791)"},
        {"text offset past the codes", [](TestDol& d) { d.put32(0x800ECAA0 + 4 * 70, 179360); }, kDolText,
         "message 70 starts at code 179360, past the text region (179360 codes)"},
        {"font not a TPL", [](TestDol& d) { d.put32(0x80148EBC, 0); }, kDolFont,
         "the font at 0x80148EBC is not a TPL texture"},
        {"font texels outside", [](TestDol& d) { d.put32(0x80148EBC + 32 + 36 + 8, 0x80148EBC + 65668); }, kDolFont,
         "the font at 0x80148EBC does not convert (a texture header or image outside it)"},
        {"skill name of 47 characters",
         [=](TestDol& d) {
             // 47 characters and their terminator are the longest name that passes.
             for (uint32_t k = 0; k < 47; ++k) d.put8(name0 + k, 'a');
             // The terminator is written explicitly, because whatever follows the old, shorter
             // name would otherwise run on as part of this one.
             d.put8(name0 + 47, 0);
         },
         -1, ""},
        {"skill name of 48 characters",
         [=](TestDol& d) {
             // One character more than the case above, which moves the terminator to byte 48, past
             // the limit.
             for (uint32_t k = 0; k < 48; ++k) d.put8(name0 + k, 'a');
             d.put8(name0 + 48, 0);
         },
         kDolSkillNames, "skill card 0: its name at 0x80178D08 is longer than 47 bytes"},
        {"skill name outside main.dol", [](TestDol& d) { d.put32(0x80178C14 + 4 * 9, 0x90000000); }, kDolSkillNames,
         "skill card 9: its name's address 0x90000000 is not in main.dol"},
    };
    // A new TestDol for each case keeps the damage to one table.
    for (const Damage& c : cases) {
        TestDol dol;
        c.change(dol);
        load(dol.dol());
        // A negative table marks input at the edge of a rule that must still be accepted, such as
        // id 255 for an empty slot.
        if (c.table < 0) {
            EXPECT_EQ(doldata_summary().read, kDolTableCount) << c.what;
            continue;
        }
        EXPECT_EQ(doldata_summary().read, kDolTableCount - 1) << c.what << ": the other tables are still read";
        // A refused table is withheld altogether: its pointer is null, so no caller can use the
        // records that were good.
        EXPECT_EQ(doldata_table(c.table), nullptr) << c.what;
        EXPECT_STREQ(doldata_table_status(c.table)->message, c.message) << c.what;
        // The closing sentence has to follow the message directly. Had a second table failed, the
        // list of other failing tables would stand between them.
        EXPECT_NE(verdict().find(std::string("fails its check: ") + c.message + ". Use an image"), std::string::npos)
            << c.what << ": " << verdict();
    }
}

// With two tables damaged, the verdict gives the full reason for the first in table order, the
// monsters, and only the title of the second.
TEST(DolTables, TheVerdictListsTheOtherFailingTables) {
    TestDol dol;
    dol.put8(0x80175540, 0x0F);
    dol.put8(0x8015AFFE, 9);
    load(dol.dol());
    EXPECT_NE(verdict().find("(0-11, 0-12, 0-4). Other tables that fail: Missions and enemy armies. Use an image"),
              std::string::npos)
        << verdict();
}

// An address range resolves only when one section covers all of it and the file really contains
// those bytes.
TEST(DolTables, TheAddressRuleNeedsOneSectionThatHoldsTheWholeRange) {
    const std::vector<uint8_t> dol = testdisc::build_main_dol();
    // The exact size of the data section is the largest range that fits; one byte more, in the
    // next line, does not.
    EXPECT_NE(dol_address_to_pointer(dol.data(), dol.size(), TestDol::kDataAddress, TestDol::kDataBytes), nullptr);
    EXPECT_EQ(dol_address_to_pointer(dol.data(), dol.size(), TestDol::kDataAddress, TestDol::kDataBytes + 1), nullptr);
    // The header still claims the full section here, so the file size has to be checked as well as
    // the section table.
    EXPECT_EQ(dol_address_to_pointer(dol.data(), dol.size() - 1, TestDol::kDataAddress, TestDol::kDataBytes), nullptr)
        << "a truncated image does not hold its last section";
    // Only the header is passed. The text section is described in it, but none of its bytes are
    // present.
    EXPECT_EQ(dol_address_to_pointer(dol.data(), 0x100, TestDol::kTextAddress, 4), nullptr);
}

// Installs twice, first from a good image and then from one whose mission table is refused, to see
// that the second run replaces the values of the first.
TEST(GameInstall, TheDiscsTablesFillTheGameWithBlankMissionsAndDefaultCards) {
    load(testdisc::build_main_dol());
    gamedata_install();
    // Card numbers come from three places: the disc for its own monsters, the default 9999 for ids
    // added beyond them, and the disc's extra last entry, which moves from index 187 to index
    // 10000.
    EXPECT_EQ(monster_card_numbers[100], 101);
    EXPECT_EQ(monster_card_numbers[500], 9999);
    EXPECT_EQ(monster_card_numbers[10000], 0x378) << "the disc's 188th card number";
    // Id 186 is the last one filled from the disc: 100 + 10 * 186 = 1960 HP.
    EXPECT_EQ(game_monster_defs[186].base_hp, 100 + 10 * 186);
    EXPECT_EQ(game_monster_defs[187].base_hp, 0) << "ids for new monsters start zeroed";
    EXPECT_EQ(game_mission_counts[1], 21);
    // Each story gets its disc missions followed by 16 blank slots. Story 0 has 22 missions, so
    // story 1 begins at 22 + 16 = 38, while on the disc its first mission has index 22.
    EXPECT_EQ(mission_defs[38].stage, 22) << "story 1's first mission is the disc's 23rd";
    // Story 1 has 21 missions of its own, so slot 59 is its first blank one; its blanks end at 74
    // and story 2 begins at 75.
    const MissionDef& blank = mission_defs[38 + 21];
    EXPECT_EQ(blank.deploy_max, 8);
    EXPECT_EQ(blank.allowed, 0xFFFF);
    EXPECT_EQ(blank.required, 1);
    // 255 stands for none in marshal, monster and skill slots. A zeroed slot would name entry 0
    // instead.
    EXPECT_EQ(blank.enemy[7].marshal, 255);
    EXPECT_EQ(blank.enemy[7].monster[2].id, 255);
    EXPECT_EQ(blank.enemy[7].monster[2].skill[2], 255);
    EXPECT_STREQ(skill_dev_names[12], "Card 12");
    // The last byte of each name stays 0, so a name is a terminated string whatever length the
    // disc gave it.
    for (int i = 0; i < kSkillCount; ++i) EXPECT_EQ(game_skill_names[i][kSkillNameBytes - 1], 0);

    TestDol long_name;
    // Repeating the alphabet makes the 47 bytes a name at the length limit, ending in U (46 % 26 =
    // 20).
    for (uint32_t k = 0; k < 47; ++k) long_name.put8(0x80178D08 + k, uint8_t('A' + k % 26));
    long_name.put8(0x80178D08 + 47, 0);
    long_name.put8(0x8015AFFC, 3);  // the mission table fails
    load(long_name.dol());
    // Installing after a partly refused read still takes over the good tables, here the skill
    // names.
    gamedata_install();
    EXPECT_EQ(std::strlen(skill_dev_names[0]), 47u);
    // The first install left story 0's count filled, so the 0 shows that old values are cleared.
    EXPECT_EQ(game_mission_counts[0], 0);
    EXPECT_EQ(mission_defs[0].deploy_max, 0) << "an unread mission table leaves the disc's missions zeroed";
    EXPECT_EQ(mission_defs[22].deploy_max, 8) << "and still 16 blank slots per story";
    // Story 2 begins at 75 with 10 disc missions and 16 blanks, which makes slot 100 its last. The
    // slot positions do not move when the mission table is refused.
    EXPECT_EQ(mission_defs[75 + 10 + 15].deploy_max, 8);
}

}  // namespace

// A table is changed or retail only against a retail digest; without one the
// summary says it does not know instead of counting the table changed.
TEST(DolTables, ATableWithoutARetailDigestIsNeitherChangedNorRetail) {
    // The origin depends on the retail digest alone when that is absent: empty and null both mean
    // unknown, whatever the table's own digest is.
    const struct {
        const char* digest;
        const char* retail;
        DolTableOrigin origin;
    } origins[] = {
        {"ab", "", DolTableOrigin::unknown},
        {"ab", nullptr, DolTableOrigin::unknown},
        {"ab", "ab", DolTableOrigin::retail},
        {"ab", "cd", DolTableOrigin::changed},
    };
    for (const auto& c : origins)
        EXPECT_EQ(doldata_origin_of(c.digest, c.retail), c.origin) << c.digest << " against " << (c.retail ? c.retail : "none");

    const struct {
        // The three numbers are the tables read, changed and unknown, in that order.
        DolTableSummary summary;
        const char* text;
    } texts[] = {
        {{17, 3, 0}, "3 of them changed"},
        {{17, 0, 17}, "changed or not: unknown (no retail digest to compare with)"},
        {{17, 2, 5}, "2 of them changed, 5 unknown (no retail digest to compare with)"},
    };
    // The wording has three forms: only a changed count when nothing is unknown, only "unknown"
    // when all 17 are, and both counts for a mixture such as 2 and 5.
    for (const auto& c : texts) {
        char text[kDolMessageBytes];
        doldata_changed_text(c.summary, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}
