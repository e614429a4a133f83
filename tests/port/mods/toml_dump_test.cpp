// The TOML subset reader, and the data dump read back into the game's tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/data_dump.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/moddata_schema.h"
#include "port/src/mods/toml_reader.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

// Folds the result into one string, "ok" or the refusal, so that a table of cases needs a single
// comparison. The document is copied to out on failure as well as on success.
std::string parse_verdict(const std::string& text, TomlDoc* out = nullptr) {
    TomlDoc doc;
    char error[256] = {};
    const int ok = toml_parse(text.data(), text.size(), &doc, error, sizeof error);
    if (out) *out = doc;
    return ok ? "ok" : error;
}

TEST(TomlReader, AcceptsTheSubsetAndNamesTheLineOfWhatItRefuses) {
    // Builds an array with a comma after every item, the last one included. The trailing comma
    // does not count as an item, so array_of(4096) sits exactly on the limit and array_of(4097) is
    // one past it.
    const auto array_of = [](size_t items) {
        std::string text = "x = [";
        for (size_t k = 0; k < items; ++k) text += "1,";
        return text + "]";
    };
    // The limits are tried on both sides: 65536 bytes in a string, 4096 items in an array, 255
    // characters in a name, and the two ends of the signed 64-bit range. A string that has reached
    // 65536 bytes without its closing quote is refused for its length, even when the next byte is
    // a line end that would otherwise make it unterminated.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "ok"},
        {"# only a comment\n\n  \t\n", "ok"},
        {"\xEF\xBB\xBF", "ok"},
        {"a = 1 # note", "ok"},
        {"a = 1 b = 2", "line 1: unexpected text after the value"},
        {"[t] x = 1", "line 1: unexpected text after the value"},
        {"[a]\n[a]", "line 2: the table [a] is defined twice (first at line 1)"},
        {"[t]\nk = 1\n\nk = 2", "line 4: the key \"k\" is set twice in [t] (first at line 2)"},
        {"[a]\nb.c = 1\n[a.b]\nc = 1", "ok"},
        {"x = [1, [2, 3], ]", "ok"},
        {"x = [[[1]]]", "line 1: arrays nested more than one level deep are not supported"},
        {"x = 007", "line 1: leading zeros are not allowed in \"007\""},
        {"x = -0x1", "line 1: a sign on a 0x/0o/0b number is not allowed"},
        {"x = 0XFF", "line 1: unsupported value \"0XFF\" (a number, true, false, a \"string\" or an array was expected)"},
        {"x = 0b12", "line 1: bad digit in the number \"0b12\""},
        {"x = 9223372036854775807", "ok"},
        {"x = -9223372036854775808", "ok"},
        {"x = 9223372036854775808", "line 1: the number \"9223372036854775808\" is too large"},
        {"x = .5", "line 1: a float needs digits on both sides of the '.'"},
        {"x = 5.", "line 1: a float needs digits on both sides of the '.'"},
        {"x = 5.e3", "line 1: a float needs digits on both sides of the '.'"},
        {"x = 1e999", "line 1: bad number \"1e999\""},
        {"x = \"\\u0000\"", "line 1: bad \\u escape: not a valid character"},
        {"x = \"\\uD800\"", "line 1: bad \\u escape: not a valid character"},
        {"x = \"\\q\"", "line 1: unknown escape \\q in a string"},
        {"x = True", "line 1: unsupported value \"True\" (a number, true, false, a \"string\" or an array was expected)"},
        {"x = info", "line 1: nan and inf are not supported"},
        {"x = {a = 1}", "line 1: inline tables are not supported"},
        {"[[a]]", "line 1: arrays of tables ([[x]]) are not supported"},
        {"\"a\" = 1", "line 1: quoted keys are not supported"},
        {"x = \"open\nend\"", "line 1: unterminated string"},
        {"x = '''a'''", "line 1: multi-line strings are not supported (write \\n inside a \"basic string\")"},
        {"x = [1, 2", "line 1: unterminated array"},
        {"x =", "line 1: a value is missing"},
        {std::string("x = \"") + std::string(65536, 'a') + "\"", "ok"},
        {std::string("x = \"") + std::string(65537, 'a') + "\"", "line 1: string longer than 65536 bytes"},
        {std::string("x = \"") + std::string(65536, 'a') + "\n\"", "line 1: string longer than 65536 bytes"},
        {array_of(4096), "ok"},
        {array_of(4097), "line 1: array longer than 4096 items"},
        {std::string(255, 'k') + " = 1", "ok"},
        {std::string(256, 'k') + " = 1", "line 1: name longer than 255 characters"},
    };
    // Some of the texts exceed 65000 bytes, so a failure prints only the first 60 characters.
    for (const auto& c : cases) EXPECT_EQ(parse_verdict(c.text), c.expected) << c.text.substr(0, 60);
}

TEST(TomlReader, ValuesKeepTheirKindsTablesAndLines) {
    TomlDoc doc;
    ASSERT_EQ(parse_verdict("x = 1\n[ a . b ]\ny = 0x1F\nz = [0o17, 0b101, 1_000, -0]\ns = \"a\\u00e9\"\nl = 'C:\\path'\n"
                            "f = 1.5E+3\nt = true\n",
                            &doc),
              "ok");
    // Seven values and one header make eight entries, since [ a . b ] is an entry too. The
    // assertion guards the fixed indexes used below.
    ASSERT_EQ(doc.entries.size(), 8u);
    EXPECT_EQ(doc.entries[0].table, "");
    EXPECT_EQ(doc.entries[1].table, "a.b");
    EXPECT_EQ(doc.entries[1].key, "");
    EXPECT_EQ(doc.entries[2].value.integer, 31);
    EXPECT_EQ(doc.entries[2].line, 3);
    const TomlValue& z = doc.entries[3].value;
    ASSERT_EQ(z.items.size(), 4u);
    // The prefixes choose the base: 0o17 is 1*8 + 7 = 15, and 0b101 is 4 + 1 = 5.
    EXPECT_EQ(z.items[0].integer, 15);
    EXPECT_EQ(z.items[1].integer, 5);
    EXPECT_EQ(z.items[2].integer, 1000);
    EXPECT_EQ(z.items[3].integer, 0);
    EXPECT_EQ(doc.entries[4].value.text, "a\xC3\xA9");
    EXPECT_EQ(doc.entries[5].value.text, "C:\\path");
    EXPECT_EQ(doc.entries[6].value.kind, kTomlFloat);
    // 1.5E+3 is 1500, which a double holds exactly, so plain equality is enough.
    EXPECT_EQ(doc.entries[6].value.number, 1500.0);
    EXPECT_EQ(doc.entries[7].value.kind, kTomlBoolean);

    test_support::TempDir dir;
    // This text is 10 bytes long, line end included. The limit is inclusive: 9 refuses the file
    // and 10 accepts it.
    test_support::write_text_file(dir.file("big.toml"), "x = 12345\n");
    char error[128];
    EXPECT_EQ(toml_load_file(dir.file("big.toml").c_str(), 9, &doc, error, sizeof error), 0);
    EXPECT_STREQ(error, "the file is larger than 9 bytes");
    // doc still held the eight entries from the parse above, so this shows that a refused load
    // clears the document it was given.
    EXPECT_TRUE(doc.entries.empty());
    EXPECT_EQ(toml_load_file(dir.file("none.toml").c_str(), 10, &doc, error, sizeof error), 0);
    EXPECT_STREQ(error, "cannot open the file");
    EXPECT_EQ(toml_load_file(dir.file("big.toml").c_str(), 10, &doc, error, sizeof error), 1);
}

// Every line end an editor writes ends a line, a comment's too, and the lines count
// the same way whichever the file uses.
TEST(TomlReader, LinesEndInLfCrlfOrALoneCr) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        // Prints the line end in escaped form, since a raw CR or LF would be invisible in the
        // failure message.
        SCOPED_TRACE(testing::PrintToString(end));
        const std::string text = "# marsh" + end + "a = 1" + end + end + "[t] # the table" + end + "b = [1," + end +
                                 "2]" + end + "c = 'x'" + end;
        TomlDoc doc;
        ASSERT_EQ(parse_verdict(text, &doc), "ok");
        std::vector<std::string> lines;
        for (const TomlEntry& e : doc.entries) lines.push_back(e.table + "." + e.key + ":" + std::to_string(e.line));
        ASSERT_EQ(lines, (std::vector<std::string>{".a:2", "t.:4", "t.b:5", "t.c:7"}));
        EXPECT_EQ(doc.entries[2].value.items.size(), 2u);
        // The text has seven lines, so the appended one must be the eighth. This also proves that
        // the line end inside the array was counted.
        EXPECT_EQ(parse_verdict(text + "d = y" + end), "line 8: unsupported value \"y\" (a number, true, false, a "
                                                         "\"string\" or an array was expected)");
        EXPECT_EQ(parse_verdict("a = 1" + end + "s = \"open" + end + "end\""), "line 2: unterminated string");
    }
}

// A byte the message cannot print as it stands is shown as \xNN: a NUL does not end the token.
TEST(TomlReader, AControlByteInAValueIsShown) {
    // The explicit length matters: built from the literal alone, the std::string would end at the
    // NUL and the reader would see a valid luck = 3.
    EXPECT_EQ(parse_verdict(std::string("luck = 3\0\nbase_hp = 200\n", 25)),
              "line 1: unsupported value \"3\\x00\" (a number, true, false, a \"string\" or an array was expected)");
    EXPECT_EQ(parse_verdict("luck = 0x1\x01"),
              "line 1: unsupported value \"0x1\\x01\" (a number, true, false, a \"string\" or an array was "
              "expected)");
    // Where reading stops at such a byte outside a value, the message names it there.
    const struct {
        std::string text, verdict;
    } stops[] = {
        {std::string("lu\0ck = 3\n", 10), "line 1: expected '=' after the key (at the byte \\x00)"},
        {std::string("a = 1\r\r\0", 8), "line 3: expected a key (letters, digits, '_' or '-') (at the byte \\x00)"},
        {std::string("s = \"a\0b\"\n", 10), "line 1: a control character inside a string (at the byte \\x00)"},
        {"a = 1 \x1B\n", "line 1: unexpected text after the value (at the byte \\x1B)"},
    };
    // PrintToString escapes the control bytes, so the failing case can be read in the log.
    for (const auto& c : stops) EXPECT_EQ(parse_verdict(c.text), c.verdict) << testing::PrintToString(c.text);
}

// Parses in a child whose address space is capped, so that the strings cannot be had.
void parse_under_a_memory_cap(const std::string& text) {
    // The first field of statm is the total size of the process's address space, in pages, the
    // same quantity that RLIMIT_AS limits.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    // Exit code 3 marks a failed setup. Nothing has been printed by then, so the expected message
    // is absent and the death test fails instead of passing for the wrong reason.
    if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(3);
    std::fclose(statm);
    // The cap is relative to what is mapped already, the input text included, and leaves 8 MiB of
    // room. A fixed cap would depend on how large the test program happens to be.
    const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8u << 20);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    TomlDoc doc;
    char error[256];
    toml_parse(text.data(), text.size(), &doc, error, sizeof error);
    // Reached only if the parse came back. It ends the child without the message, which fails the
    // test; _Exit also skips destructors and exit handlers that would run under the cap.
    std::_Exit(4);
}

TEST(TomlReaderDeathTest, AFailedAllocationSaysSoAndEndsTheProcess) {
    std::string text;
    // 400 strings of 60000 bytes need 24,000,000 bytes, nearly three times the 8 MiB allowed. Each
    // stays under the 65536-byte string limit and each key is different, so no ordinary refusal
    // can stop the parse before memory runs out.
    for (int k = 0; k < 400; ++k) text += "k" + std::to_string(k) + " = \"" + std::string(60000, 'a') + "\"\n";
    // The statement runs in a child process, so the lowered limit never reaches the other tests.
    // The brackets are escaped because the expected text is a regular expression.
    EXPECT_DEATH(parse_under_a_memory_cap(text), "\\[mods\\] out of memory");
}

// Writes one entry of a dumped table file into the game's tables through the schema.
bool apply(const ModDataMemberList& list, const std::vector<std::string>& parts, size_t at, uint8_t* record,
           uint32_t first_id, const TomlValue& value) {
    // at is the position in the split key of the member name to look up. An unknown name returns
    // false, which the caller turns into a test failure.
    const ModDataMember* m = moddata_member_find(list, parts[at].c_str());
    if (m == nullptr) return false;
    // A nested record consumes its own part of the key and recurses with the record pointer moved
    // forward. For an array of records the next part is the element: with "m.2.n", the 2 moves the
    // pointer by offset + 2 * strides[0] and the recursion resumes at "n". first_id is passed down
    // unchanged.
    if (m->kind == kModRecord) {
        if (m->index_count == 0) return apply(m->sub, parts, at + 1, record + m->offset, first_id, value);
        const uint32_t e = uint32_t(std::stoul(parts[at + 1]));
        return apply(m->sub, parts, at + 2, record + m->offset + size_t(e) * m->strides[0], first_id, value);
    }
    // Dimensions the key does not name stay at the first index the member allows, which need not
    // be zero.
    uint32_t indexes[3] = {m->first_index, m->first_index, m->first_index};
    const bool array = value.kind == kTomlArray;
    // An array value fills the last dimension, so the key names only the ones before it. With two
    // dimensions and a first index of 0, "m.3" = [7, 8] stores 7 at (3, 0) and 8 at (3, 1),
    // whereas a single value would need both indexes in its key.
    const int leading = m->index_count - (array ? 1 : 0);
    for (int k = 0; k < leading; ++k) indexes[k] = uint32_t(std::stoul(parts[at + 1 + size_t(k)]));
    // A single value becomes a list of one, so the same loop stores both forms.
    const std::vector<TomlValue> items = array ? value.items : std::vector<TomlValue>{value};
    for (size_t k = 0; k < items.size(); ++k) {
        if (array) indexes[m->index_count - 1] = m->first_index + uint32_t(k);
        uint8_t* element = moddata_element_address(*m, record, first_id, indexes);
        // A bit member is stored through the start of its record, while the other kinds receive
        // the address of the element itself.
        moddata_store_value(*m, m->kind == kModBits ? record : element, items[k].integer, items[k].number);
    }
    return true;
}

// Always returns at least one part: text without a dot comes back whole, and empty text gives one
// empty part. The root table "" therefore still has a part 0.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(text.substr(start, dot - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(DataDump, TheDumpedTablesAndTextReadBackToTheSameValues) {
    // Static, so the image bytes stay in place for the rest of the program and not just for this
    // test.
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    // The order counts: the image is read first, then the game data is set up and installed, then
    // the text. The dump and the comparison both work on the globals these calls fill.
    doldata_read_all(dol.data(), dol.size());
    events_read_image(dol.data(), dol.size());
    gamedata_init_once();
    gamedata_install();
    textbank_install();
    test_support::TempDir dir;
    // The 13 is the same number of tables that the read-back loop below goes through by index.
    EXPECT_EQ(moddata_dump_tables(dir.path().c_str()), 13 + 3 + kDolTableCount);
    EXPECT_EQ(moddata_dump_new_content(dir.path().c_str()), 1);
    const std::string new_content = test_support::read_text_file(dir.file("new_content.toml"));
    // Cuts the file just after its first blank line, so that the heading is compared exactly and
    // apart from what follows it.
    EXPECT_EQ(new_content.substr(0, new_content.find("\n\n") + 2),
              "# What the installed mods add to the game, as the program installed them: their new missions and new "
              "stages, in the format of\n# a mod's data/*.toml (docs/new-missions.md, new-maps.md). Generated by "
              "--dump-data; the disc's own tables are the other files.\n# Message ids here are after the per-mod "
              "renumbering of the mods' own lines (0x4000..0x7FFF).\n\n");
    EXPECT_NE(new_content.find("0x7FFF).\n\n\n# The installed mods add no new mission, no new stage and no new arena.\n"),
              std::string::npos);

    // Keep the installed tables, clear the game's, and fill them again from the files.
    std::vector<std::vector<uint8_t>> before;
    // The tables are treated as raw bytes, which makes the check strict: after clearing, a nonzero
    // byte that the dump does not carry has no way to come back. For monsters and card numbers
    // only the first kMonsterDiscCount rows take part.
    std::vector<std::pair<uint8_t*, size_t>> spans = {
        {reinterpret_cast<uint8_t*>(game_monster_defs), sizeof(MonsterDef) * kMonsterDiscCount},
        {reinterpret_cast<uint8_t*>(game_marshal_defs), sizeof game_marshal_defs},
        {reinterpret_cast<uint8_t*>(game_skill_defs), sizeof game_skill_defs},
        {game_growth_table, sizeof game_growth_table},
        {reinterpret_cast<uint8_t*>(game_exp_table), sizeof game_exp_table},
        {game_marshal_growth, sizeof game_marshal_growth},
        {reinterpret_cast<uint8_t*>(game_affinity_bonus), sizeof game_affinity_bonus},
        {game_affinity_thresholds, sizeof game_affinity_thresholds},
        {reinterpret_cast<uint8_t*>(game_arena_defs), sizeof game_arena_defs},
        {reinterpret_cast<uint8_t*>(game_stage_table.stage), sizeof game_stage_table.stage},
        {reinterpret_cast<uint8_t*>(mission_defs), sizeof mission_defs},
        {reinterpret_cast<uint8_t*>(game_start_units), sizeof game_start_units},
        {reinterpret_cast<uint8_t*>(game_debug_duels), sizeof game_debug_duels},
        {reinterpret_cast<uint8_t*>(monster_card_numbers), sizeof(uint16_t) * kMonsterDiscCount},
    };
    for (auto& [p, n] : spans) before.emplace_back(p, p + n);
    // The blank mission rows are not part of the dump: keep them, clear the rest.
    std::vector<MissionDef> blanks(mission_defs, mission_defs + kMissionRows);
    for (auto& [p, n] : spans) std::memset(p, 0, n);
    for (int32_t s = 0; s < kStoryCount; ++s)
        for (int32_t k = 0; k < kMissionRoom; ++k) {
            // The blank rows of a story follow its retail ones, hence start plus retail count plus
            // k. Without putting them back the mission span could not match, because the
            // comparison covers the whole array.
            const int32_t row = kMissionRowStart[s] + kMissionRetailCount[s] + k;
            mission_defs[row] = blanks[size_t(row)];
        }

    int32_t applied = 0;
    for (int32_t t = 0; t < 13; ++t) {
        const ModDataTable* table = moddata_table(t);
        TomlDoc doc;
        char error[256];
        // Allows files of up to 8 MiB.
        ASSERT_EQ(toml_load_file(dir.file(std::string(table->name) + ".toml").c_str(), 8 << 20, &doc, error,
                                 sizeof error),
                  1)
            << table->name << ": " << error;
        for (const TomlEntry& e : doc.entries) {
            // Entries with an empty key are table headers and carry no value to store.
            if (e.key.empty()) continue;
            // The first part of the table path is the table's name, already known from the file.
            // The parts after it are the ids: a path of the form name.3.7 gives 3 and 7, and an id
            // that is not there counts as 0.
            const std::vector<std::string> ids = split(e.table);
            const uint32_t first = ids.size() > 1 ? uint32_t(std::stoul(ids[1])) : 0;
            const uint32_t second = ids.size() > 2 ? uint32_t(std::stoul(ids[2])) : 0;
            uint8_t* record = moddata_table_record(table, first, second);
            ASSERT_TRUE(apply(table->members, split(e.key), 0, record, first, e.value)) << e.table << " " << e.key;
            ++applied;
        }
    }
    // A floor on the number of entries stored. A table that is all zeros would match after the
    // clearing even if nothing had been read for it, so the byte comparison alone would not notice
    // a nearly empty dump.
    EXPECT_GT(applied, 10000);
    for (size_t k = 0; k < spans.size(); ++k)
        EXPECT_EQ(std::memcmp(spans[k].first, before[k].data(), spans[k].second), 0) << "table span " << k;

    // The text file: every message set from it decodes to the codes it had.
    std::vector<std::vector<uint16_t>> codes(kTextDiscMessages);
    for (int32_t id = 4; id < kTextDiscMessages; ++id) {
        // Room for 400 codes is given first, then the list is cut to the length textbank_get
        // returns, so that the later comparison covers length as well as content.
        codes[size_t(id)].resize(400);
        codes[size_t(id)].resize(size_t(textbank_get(id, codes[size_t(id)].data(), 400)));
    }
    TomlDoc text;
    char error[256];
    ASSERT_EQ(toml_load_file(dir.file("text.toml").c_str(), 8 << 20, &text, error, sizeof error), 1) << error;
    // Overwrites every message first. One that the file leaves out then reads back as "x" and not
    // as its old text, which would have passed unnoticed.
    for (int32_t id = 4; id < kTextDiscMessages; ++id) textbank_set(id, "x", nullptr, 0, 0);
    int32_t messages = 0;
    for (const TomlEntry& e : text.entries) {
        if (e.key.empty()) continue;
        const int32_t id = std::stoi(e.key);
        // The table an entry stands in decides the width flag, and its key is the message id in
        // decimal.
        const int wide = e.table == "text.wide";
        // A message comes either as a string or as an array of numeric codes; textbank_set takes
        // one of the two and null for the other.
        if (e.value.kind == kTomlString) {
            ASSERT_EQ(textbank_set(id, e.value.text.c_str(), nullptr, 0, wide), 1) << id;
        } else {
            std::vector<uint16_t> list;
            for (const TomlValue& v : e.value.items) list.push_back(uint16_t(v.integer));
            ASSERT_EQ(textbank_set(id, nullptr, list.data(), int32_t(list.size()), wide), 1) << id;
        }
        ++messages;
    }
    // The count must equal the number of ids cleared above, since ids begin at 4.
    EXPECT_EQ(messages, kTextDiscMessages - 4);
    for (int32_t id = 4; id < kTextDiscMessages; ++id) {
        std::vector<uint16_t> now(400);
        now.resize(size_t(textbank_get(id, now.data(), 400)));
        EXPECT_EQ(now, codes[size_t(id)]) << "message " << id;
    }
}

TEST(ModDataSchema, RecordsMembersAndCheckers) {
    const ModDataTable* mission = moddata_table_find("mission");
    // Two ids resolve to one row of a flat array: (1, 0) is row 38 and (2, 25) is row 100. A
    // change to the row layout has to be carried over to these numbers.
    EXPECT_EQ(moddata_table_record(mission, 1, 0), reinterpret_cast<uint8_t*>(&mission_defs[38]));
    EXPECT_EQ(moddata_table_record(mission, 2, 25), reinterpret_cast<uint8_t*>(&mission_defs[100]));
    const ModDataTable* growth = moddata_table_find("growth");
    EXPECT_EQ(moddata_table_record(growth, 3, 7), game_growth_table + 5 * 67);
    // The ids make no difference here: even (5, 5) gives the start of the exp table.
    EXPECT_EQ(moddata_table_record(moddata_table_find("exp"), 5, 5), reinterpret_cast<uint8_t*>(game_exp_table));

    SkillDef skill{};
    skill.stock_price = 1;
    const ModDataTable* skills = moddata_table_find("skill");
    // price shares its 16 bits with a flag in the lowest one. Storing 32767, the most that 15 bits
    // hold, gives 32767 * 2 + 1 = 0xFFFF, with the 1 set beforehand kept.
    moddata_store_value(*moddata_member_find(skills->members, "price"), reinterpret_cast<uint8_t*>(&skill), 32767, 0);
    EXPECT_EQ(skill.stock_price, 0xFFFF) << "setting price keeps start_stock";
    skill.fx = 0x0ABC;
    // fx_arg is the top four bits: 9 turns 0x0ABC into 0x9ABC and the lower twelve bits stay as
    // they were.
    moddata_store_value(*moddata_member_find(skills->members, "fx_arg"), reinterpret_cast<uint8_t*>(&skill), 9, 0);
    EXPECT_EQ(skill.fx, 0x9ABC) << "setting fx_arg keeps fx_module";

    const ModDataTable* monsters = moddata_table_find("monster");
    const ModDataMember* card = moddata_member_find(monsters->members, "card_number");
    // The card number lies outside the monster record, in an array of its own indexed by the first
    // id. That is why a null record works here, and why apply hands first_id all the way down.
    EXPECT_EQ(moddata_element_address(*card, nullptr, 5, nullptr), reinterpret_cast<uint8_t*>(&monster_card_numbers[5]));
    // Adding a member to the monster schema or removing one means updating this number.
    EXPECT_EQ(monsters->members.count, 32);

    EXPECT_TRUE(moddata_check_special_module(8));
    EXPECT_TRUE(moddata_check_special_module(4095));
    // The refused ids are probed next to accepted ones: 176 passes and 177 does not, 186 fails and
    // 187 passes, and 9999 is accepted while 10000 is refused.
    for (int64_t id : {177, 186, 439, 530, 531, 10000}) EXPECT_FALSE(moddata_check_monster_id(id)) << id;
    for (int64_t id : {0, 176, 255, 187, 9999}) EXPECT_TRUE(moddata_check_monster_id(id)) << id;
}

}  // namespace
