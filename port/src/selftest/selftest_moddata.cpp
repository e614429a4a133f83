// The moddata group: the TOML subset reader on a document with every form it
// takes and on the forms it refuses; then values written into the live game
// tables by member path, read back by path and by their bytes, and the refusals
// a modder sees for bad sections, members and values.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/toml_reader.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_moddata.h"
#include "port/src/selftest/selftest_retail.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// The answer of value_at for a path that cannot be read. No check expects this number, so a broken
// path fails its check instead of matching by chance.
constexpr int64_t kNoValue = -123456789;
// Stands for "the text did not parse" in the refusal count. Being above 0 it reads as a refusal in
// selftest_data_refuses and as a failure in applied.
constexpr int kNotParsed = 1000;
constexpr size_t kMessageBytes = kSelftestDataMessageBytes;

const char kDocument[] =
    "# a comment\ntop = 1\n\n[monster.42]   # trailing comment\nbase_hp = 1_200\nhex = 0x1F\nneg = -5\noct = 0o17\n"
    "bin = 0b101\nf = 2.5\ne = 1e3\nnf = -0.25\nflag = true\ns = \"a\\tb\\n\\u0041\\\"\"\nlit = 'C:\\x'\narr = [1, 2,\n"
    "   3, # inside\n   4,\n]\nability . 1 . kind = 3\n[0x2A]\n";

// True when the text is refused and the error contains the piece; a null piece accepts any error
// text. A text that parses answers false, so the check around it fails.
bool toml_refuses(const char* text, const char* piece) {
    TomlDoc doc;
    char error[200];
    if (toml_parse(text, std::strlen(text), &doc, error, sizeof error)) return false;
    return !piece || std::strstr(error, piece);
}

// Parses the good document and compares its entries, then feeds one-line texts that must each be
// refused with a telling message. The wording is part of the test: changing an error text in the
// reader can fail a check here.
void toml_reader(SelftestReporter& r) {
    TomlDoc doc;
    char error[200];
    r.check(toml_parse(kDocument, sizeof kDocument - 1, &doc, error, sizeof error) == 1,
            "toml: a document with every supported form parses");
    // The count is settled first, as the code below takes entries 0 and 1 and the last one without
    // a further look. It also stops a lost key from going unnoticed, since the loop only checks
    // the keys it finds.
    if (doc.entries.size() != 16) {
        r.check(false, "toml: the document yields its entries");
    } else {
        const TomlEntry& top = doc.entries[0];
        r.check(top.table.empty() && top.key == "top" && top.value.kind == kTomlInteger && top.value.integer == 1 &&
                    top.line == 2,
                "toml: a key before any header is in the root table, with its line number");
        r.check(doc.entries[1].table == "monster.42" && doc.entries[1].key.empty(),
                "toml: a [dotted.header] is an entry with an empty key");
        // Entries are matched by key, not by place. The headers have an empty key and fall through
        // the chain.
        for (const TomlEntry& e : doc.entries) {
            const TomlValue& v = e.value;
            const auto integer = [&](int64_t want) { return v.kind == kTomlInteger && v.integer == want; };
            // Comparing floats with == is fine here: 2.5, 1000 and -0.25 have exact binary forms.
            const auto number = [&](double want) { return v.kind == kTomlFloat && v.number == want; };
            if (e.key == "base_hp") r.check(integer(1200), "toml: 1_200 is the integer 1200");
            else if (e.key == "hex") r.check(integer(31), "toml: 0x1F is 31");
            else if (e.key == "neg") r.check(integer(-5), "toml: a negative integer");
            else if (e.key == "oct") r.check(integer(15), "toml: 0o17 is 15");
            else if (e.key == "bin") r.check(integer(5), "toml: 0b101 is 5");
            else if (e.key == "f") r.check(number(2.5), "toml: 2.5 is a float");
            else if (e.key == "e") r.check(number(1000.0), "toml: 1e3 is a float");
            else if (e.key == "nf") r.check(number(-0.25), "toml: -0.25 is a float");
            else if (e.key == "flag") r.check(v.kind == kTomlBoolean && v.integer == 1, "toml: true is a boolean");
            else if (e.key == "s")
                r.check(v.kind == kTomlString && v.text == "a\tb\nA\"",
                        "toml: the escapes \\t \\n \\u0041 \\\" in a basic string");
            else if (e.key == "lit")
                r.check(v.kind == kTomlString && v.text == "C:\\x", "toml: a 'literal string' keeps its backslash");
            else if (e.key == "arr")
                r.check(v.kind == kTomlArray && v.items.size() == 4 && v.items[3].integer == 4 && e.line == 16,
                        "toml: an array over several lines with a comment and a trailing comma");
            else if (e.key == "ability.1.kind") r.check(integer(3), "toml: a dotted key with spaces around the dots");
        }
        // The header keeps its text as written. Turning 0x2A into the id 42 is not the reader's
        // work, so the table name must not have been changed.
        r.check(doc.entries.back().table == "0x2A", "toml: a header made of a hex-looking bare key");
    }
    toml_free(&doc);

    // The message has to name the second of the two lines, where the repeated key stands.
    r.check(toml_refuses("a = 1\na = 2\n", "twice") && toml_refuses("a = 1\na = 2\n", "line 2"),
            "toml: a key set twice is an error that names the line");
    r.check(toml_refuses("[x]\n[x]\n", "defined twice"), "toml: a table defined twice is an error");
    r.check(toml_refuses("[[x]]\n", "arrays of tables"), "toml: arrays of tables are refused");
    r.check(toml_refuses("a = { b = 1 }\n", "inline tables"), "toml: inline tables are refused");
    r.check(toml_refuses("a = \"\"\"x\"\"\"\n", "multi-line"), "toml: multi-line strings are refused");
    r.check(toml_refuses("a = [[[1]], [2]]\n", "nested more than one level"),
            "toml: arrays nested more than one level deep are refused");
    r.check(toml_refuses("a = 1979-05-27\n", nullptr), "toml: dates are refused");
    r.check(toml_refuses("a = nan\n", "nan and inf") && toml_refuses("a = inf\n", "nan and inf"),
            "toml: nan and inf are refused");
    r.check(toml_refuses("\"a\" = 1\n", "quoted keys"), "toml: quoted keys are refused");
    r.check(toml_refuses("a = \"x\n", "unterminated"), "toml: an unterminated string is an error");
    r.check(toml_refuses("a = [1, 2\n", "unterminated array"), "toml: an unterminated array is an error");
    r.check(toml_refuses("a = 1 2\n", "unexpected text"), "toml: text after a value is an error");
    r.check(toml_refuses("a 1\n", "expected '='"), "toml: a missing '=' is an error");
    // Three ways to get a number wrong: a prefix without digits, an underscore without a digit
    // after it, and a leading zero.
    r.check(toml_refuses("a = 0x\n", nullptr) && toml_refuses("a = 1_\n", "'_'") &&
                toml_refuses("a = 01\n", "leading zeros"),
            "toml: bad numbers are refused");
    // Twenty nines are close to 10^20, past the largest unsigned 64-bit value of about 1.8 x
    // 10^19.
    r.check(toml_refuses("a = 99999999999999999999\n", "too large"), "toml: an integer past 64 bits is refused");
    r.check(toml_refuses("a = \"\\q\"\n", "unknown escape"), "toml: an unknown escape is refused");
    r.check(toml_refuses("a = \"\\u0000\"\n", "valid character"), "toml: \\u0000 is refused");
    r.check(toml_refuses("a = 1\n\n\nb = ?\n", "line 4"), "toml: the error names the line of the problem, after blank lines");
    // The literal is split after the BOM because the "a" that follows is a hex digit and would be
    // read as part of the \xBF escape. The three entries are the key a, the header t and the key
    // b.
    const char bom[] = "\xEF\xBB\xBF" "a = 1\r\n[t]\r\nb = 2\r\n";
    r.check(toml_parse(bom, sizeof bom - 1, &doc, error, sizeof error) == 1 && doc.entries.size() == 3,
            "toml: a BOM and Windows line ends are fine");
    toml_free(&doc);
}

}  // namespace

// Takes a mod text straight to the live tables and text bank, without a catalog or a mod set.
// Refused entries are counted and passed over while the good ones still apply; first gets the
// message of the first refusal, or the parse error together with kNotParsed. The edits stay live
// until the caller installs the originals again.
int selftest_apply_data(const char* text, char* first, size_t first_size) {
    first[0] = '\0';
    TomlDoc doc;
    char error[kMessageBytes];
    if (!toml_parse(text, std::strlen(text), &doc, error, sizeof error)) {
        std::snprintf(first, first_size, "%s", error);
        return kNotParsed;
    }
    int refused = 0;
    ModDataEditList edits;
    for (const TomlEntry& e : doc.entries) {
        // An entry with an empty key is a section header and sets nothing.
        if (e.key.empty()) continue;
        if (!moddata_add_entry(e.table.c_str(), e.key.c_str(), e.value, &edits, error, sizeof error)) {
            // The counter goes up for each refusal, but the message is kept only while it was
            // still 0, so later ones do not overwrite the first.
            if (refused++ == 0) std::snprintf(first, first_size, "%s", error);
        }
    }
    // Writing starts once all entries are resolved. For a text edit, value holds the message id,
    // and an empty text or code list is handed on as null.
    for (const ModDataEdit& edit : edits) {
        if (edit.kind == kEditText)
            textbank_set(static_cast<int32_t>(edit.value), edit.text.empty() ? nullptr : edit.text.c_str(),
                         edit.codes.empty() ? nullptr : edit.codes.data(), static_cast<int32_t>(edit.codes.size()),
                         edit.wide);
        else if (edit.kind == kEditMember)
            moddata_store_value(*edit.member, edit.target, edit.value, edit.number);
    }
    return refused;
}

// Passes when at least one entry was refused and the first message holds both pieces. The
// originals are installed again in any case, because good entries of the same text may have been
// written; this also undoes what an earlier applied call left behind.
bool selftest_data_refuses(const char* text, const char* piece, const char* piece2) {
    char first[kMessageBytes];
    const int refused = selftest_apply_data(text, first, sizeof first);
    gamedata_install();
    textbank_install();
    return refused > 0 && std::strstr(first, piece) && (!piece2 || std::strstr(first, piece2));
}

namespace {

bool data_refuses(const char* text, const char* piece, const char* piece2 = nullptr) {
    return selftest_data_refuses(text, piece, piece2);
}

// True when the text parsed and no entry was refused. It does not reset anything: two calls in a
// row build on each other until gamedata_install runs.
bool applied(const char* text) {
    char first[kMessageBytes];
    return selftest_apply_data(text, first, sizeof first) == 0;
}

// Reads the live tables by path and answers the integer part of the result only; the checks on
// float members go through their bytes with f32 instead.
int64_t value_at(const char* path) {
    int64_t integer = 0;
    double number = 0.0;
    return moddata_read_path(path, &integer, &number) ? integer : kNoValue;
}

// Points into the live table, so a record fetched once shows later edits as well as the reset by
// gamedata_install. Tables with a single id leave second at 0.
uint8_t* record(const char* table, uint32_t first, uint32_t second = 0) {
    return moddata_table_record(moddata_table_find(table), first, second);
}

// Copies the bytes in the machine's own order, and the copy works at any offset, so the checks can
// read members by plain byte positions.
uint16_t u16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

float f32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Writes members by name and looks at the raw bytes of the record, so that a name bound to the
// wrong offset or bit-field cannot pass by being read back through the same path. The byte offsets
// here mirror the record layouts and have to change with them.
void member_paths(SelftestReporter& r) {
    gamedata_init_once();
    gamedata_install();
    // Must be above 0, as the reset check below compares with it: had the read failed, kNoValue
    // would equal kNoValue and the reset would seem to work.
    const int64_t start = value_at("monster.5.base_hp");
    r.check(start > 0, "tables: monster 5's base_hp can be read by its path");
    r.check(applied("[monster.5]\nbase_hp = 1234\nbase_atk = 4321\nsize_x = 65535\n") &&
                value_at("monster.5.base_hp") == 1234 && value_at("monster.5.base_atk") == 4321 &&
                value_at("monster.5.size_x") == 65535,
            "tables: u16 members are set by name");
    gamedata_install();
    r.check(value_at("monster.5.base_hp") == start, "tables: a reset puts the original value back");
    applied("[monster.7]\ngrowth_class = 3\nslot_mask = 5\nenergy = 12\nspeed = 4\nfx_module = 298\nfx_arg = 9\n");
    const uint8_t* m7 = record("monster", 7);
    // energy 12 goes to the high half and slot_mask 5 to the low half of byte 1, which gives 0xC5.
    // fx_module 298 is 0x12A in the low 12 bits and fx_arg 9 fills the top four, which gives
    // 0x912A.
    r.check((m7[0] >> 4) == 3 && m7[1] == 0xC5 && (m7[2] >> 4) == 4 && u16(m7 + 14) == 0x912A,
            "tables: bit-fields are set through the compiler's own members (growth_class, slot_mask, energy, speed, "
            "fx_module, fx_arg)");
    r.check(u16(m7 + 14) == 0x912A, "tables: fx_module and fx_arg do not disturb each other");
    gamedata_install();
    const bool nine = applied("[monster.9]\naff = [11, 22, 33]\nability.1.kind = 3\nability.1.value = 1200\n"
                              "ability.2.req_level = 50\nspecial.eff_val = 777\nbattle_art.value = 321\n"
                              "anim_win = [1, 2, 3, 4]\n");
    const uint8_t* m9 = record("monster", 9);
    // An ability takes 4 bytes: ability.1 starts at 52 with kind at 53 and value at 54, and
    // ability.2 starts at 56. The flat list for anim_win fills the rows in turn, so 1 lands at
    // offset 28 and 4 at 34.
    r.check(nine && m9[6] == 11 && m9[8] == 33 && m9[53] == 3 && u16(m9 + 54) == 1200 && m9[56] == 50 &&
                u16(m9 + 44) == 777 && u16(m9 + 38) == 321 && u16(m9 + 28) == 1 && u16(m9 + 34) == 4,
            "tables: arrays (aff), nested members (ability.1.kind, special.eff_val, battle_art.value) and a 2x2 array "
            "(anim_win) are set by name");
    // Applied on top of the edits above without a reset. aff starts at byte 6, so aff.1 is byte 7;
    // a row of anim_win is two u16, so row 1 starts at 28 + 4 = 32.
    applied("[monster.9]\naff.1 = 99\nanim_win.1 = [8, 9]\n");
    r.check(m9[7] == 99 && u16(m9 + 32) == 8,
            "tables: one element of an array by index (aff.1 = 99), a row of a 2-D array (anim_win.1 = [8, 9])");
    applied("[monster.9.ability.0]\nkind = 7\n");
    r.check(m9[49] == 7, "tables: the member path may continue in the section name ([monster.9.ability.0])");
    gamedata_install();
    applied("[monster.12]\ncard_number = 4242\n");
    // The value is looked up in both places, the separate array and the path, because the monster
    // record itself does not hold it.
    r.check(monster_card_numbers[12] == 4242 && value_at("monster.12.card_number") == 4242,
            "tables: a monster's card number lives in the card number table and is set as monster.N.card_number");
    gamedata_install();
    applied("[marshal.2]\ngrowth_class = 4\nbattle_power = 7\nability = 9\n[skill.3]\nprice = 321\nvalue = 77\n"
            "max_uses = 5\n");
    const uint8_t* marshal = record("marshal", 2);
    const uint8_t* skill = record("skill", 3);
    // Packed members: growth_class is the low half of a marshal's byte 0 and battle_power the high
    // half. A skill's price sits above bit 0, so 321 reads as 642 with that bit masked off, and
    // max_uses takes the top three bits: 5 << 13 is 0xA000.
    r.check((marshal[0] & 0xF) == 4 && (marshal[0] >> 4) == 7 && marshal[7] == 9 && (u16(skill + 8) & ~1u) == 642 &&
                u16(skill + 4) == 77 && (u16(skill + 10) & 0xE000) == 0xA000,
            "tables: marshals and skill cards");
    const bool small = applied("[growth.3.5]\nmin = 9\nmax = 99\n[exp]\nlevel.5 = 777\n[marshal_growth.2]\n"
                               "period = [4, 5, 6]\n[affinity.1.4]\nbonus = [1, 2, 3, 4, 5]\n[affinity_thresholds]\n"
                               "value.2 = 33\n");
    const uint8_t* growth = record("growth", 3, 5);
    // Experience levels count from 1, so level.5 is the fifth u16, at offset (5 - 1) x 2 = 8. The
    // other arrays count from 0: value.2 of the thresholds is byte 2.
    r.check(small && growth[0] == 9 && growth[1] == 99 && u16(record("exp", 0) + 8) == 777 &&
                record("marshal_growth", 2)[1] == 5 && u16(record("affinity", 1, 4) + 4) == 3 &&
                record("affinity_thresholds", 0)[2] == 33,
            "tables: growth rows (two ids), experience by level (level.5 is element 4), marshal growth, affinity "
            "bonuses, thresholds");
    r.check(data_refuses("[exp]\nlevel = [1,2,3]\n", "needs 100 values"),
            "tables: an array of the wrong length is refused with the expected count");
    const uint8_t* arena = record("arena", 2);
    // Kept before the edits, to be compared after the reset further down. The offset is that of
    // env.1: the three env blocks start at 560, are 464 bytes long and hold fog_start at 8.
    const float fog = f32(arena + 560 + 464 + 8);
    const bool arenas = applied("[arena.2]\nenv.1.fog_start = 123.5\nenv.1.fog_color = [1, 2, 3, 255]\n"
                                "env.0.light.3.pos = [1.5, -2, 3.25]\nplace.4.model_id = 77\n"
                                "place.4.rot_deg = [10, -20, 30]\ncam_pos_a.2.1 = [5.5, 6.5, 7.5]\n"
                                "cursor_mask.1 = 0x155\ncam_max = 9.5\n");
    // Offsets follow from the sizes: a placement is 28 bytes, so place.4 starts at 112; a light is
    // 56 bytes and the first starts 16 into its env. A row of cam_pos_a is 36 bytes, three vectors
    // of 12. The rotation of -20 is stored in 16 bits as 0xFFEC.
    r.check(arenas && f32(arena + 560 + 464 + 8) == 123.5f && arena[560 + 464 + 2] == 2 &&
                f32(arena + 560 + 16 + 3 * 56 + 12) == -2.0f && f32(arena + 560 + 16 + 3 * 56 + 16) == 3.25f &&
                u16(arena + 112) == 77 && u16(arena + 122) == 0xFFEC &&
                f32(arena + 1952 + 2 * 36 + 12 + 4) == 6.5f && u16(arena + 2434) == 0x155 &&
                f32(arena + 2444) == 9.5f,
            "tables: arenas (floats, a colour, a light's vector, placements, the camera paths, masks)");
    // Aims at the far end of the record on purpose: placement 19, env 2 and light 7 are the last
    // of their arrays, so a wrong count or stride shows up here.
    const bool stages = applied("[stage.26]\nplace.19.model_id = 5\nenv.2.fog_end = 55.0\nenv.2.light.7.flags = 0x21\n");
    const uint8_t* stage = record("stage", 26);
    r.check(stages && u16(stage + 19 * 28) == 5 && f32(stage + 560 + 2 * 464 + 12) == 55.0f &&
                stage[560 + 2 * 464 + 16 + 7 * 56] == 0x21,
            "tables: stages (the last placement and light of the last stage)");
    gamedata_install();
    // Reads through the pointer fetched before the edits, which shows that the install restores
    // the records in place.
    r.check(f32(arena + 560 + 464 + 8) == fog, "tables: a reset puts a float back");

    r.check(data_refuses("[monster.200]\nbase_hp = 1\n", "does not exist", "187 entries"),
            "tables: a monster id past the table is refused with the table's size");
    // 0xBB is 187, equal to the number of entries, so the last valid id is 186.
    r.check(data_refuses("[monster.0xBB]\nbase_hp = 1\n", "does not exist"),
            "tables: id 0xBB (the 'none' marker) is not a monster of the table");
    r.check(data_refuses("[monster]\nbase_hp = 1\n", "not an id number", "1 id(s)"),
            "tables: a section without the id is refused and says how many ids the table takes");
    r.check(data_refuses("[monster.x]\nbase_hp = 1\n", "not an id number"),
            "tables: a section with a non-number id is refused");
    r.check(data_refuses("[monster.1]\nbase_hp = 70000\n", "out of range") &&
                data_refuses("[monster.1]\nbase_hp = -1\n", "out of range"),
            "tables: u16 range");
    // The limit comes from the growth table and not from the field: four bits could hold 12 to 15,
    // but those would name rows that are not there.
    r.check(data_refuses("[monster.1]\ngrowth_class = 12\n", "0 to 11"),
            "tables: growth_class beyond the 12 rows of the growth table is refused");
    // Just past the limits: energy 12 and speed 4 were accepted for monster 7 above.
    r.check(data_refuses("[monster.1]\nenergy = 13\n", "out of range") &&
                data_refuses("[monster.1]\nspeed = 5\n", "out of range"),
            "tables: energy and speed ranges");
    r.check(data_refuses("[monster.1]\nfx_module = 4096\n", "out of range"),
            "tables: a 12-bit bit-field takes at most 4095");
    r.check(data_refuses("[monster.1]\nbase_hp = 1.5\n", "needs an integer") &&
                data_refuses("[monster.1]\nbase_hp = \"x\"\n", "needs an integer"),
            "tables: a float or a string for an integer member is refused");
    r.check(data_refuses("[monster.1]\nhp = 5\n", "no member \"hp\"", "base_hp"),
            "tables: an unknown member is refused and the real names are listed");
    r.check(data_refuses("[monster.1]\nbase_hp.3 = 5\n", "no member \"3\""), "tables: an index on a plain member is refused");
    r.check(data_refuses("[monster.1]\naff = 5\n", "array of 3") && data_refuses("[monster.1]\naff.3 = 5\n", "out of range") &&
                data_refuses("[monster.1]\naff = [1, 2]\n", "needs 3 values"),
            "tables: arrays need an index or the right number of values");
    r.check(data_refuses("[monster.1]\nability = 5\n", "needs an index"), "tables: a struct array without an index is refused");
    r.check(data_refuses("[monster.1]\nability.3.kind = 1\n", "out of range"),
            "tables: a struct array index past the end is refused");
    // The largest byte value has to be accepted before 256 is refused, so the check holds both
    // sides of the limit. The result is kept because the tables are reset in between.
    const bool byte_ok = applied("[monster.1]\nability.1.kind = 255\n");
    gamedata_install();
    r.check(byte_ok && data_refuses("[monster.1]\nability.1.kind = 256\n", "out of range"),
            "tables: an ability kind is a byte");
    r.check(data_refuses("[arena.20]\ncam_max = 1\n", "does not exist") &&
                data_refuses("[stage.27]\nplace.0.model_id = 1\n", "does not exist"),
            "tables: arena 20 and stage 27 do not exist");
    // 1e39 is a valid TOML float but lies above the largest 32-bit float, about 3.4 x 10^38.
    r.check(data_refuses("[arena.1]\ncam_max = 1e39\n", "usable float") &&
                data_refuses("[arena.1]\ncam_max = \"x\"\n", "needs a number"),
            "tables: float checks");
    r.check(data_refuses("[widgets.1]\nx = 1\n", "unknown table", "monster"),
            "tables: an unknown table is refused and the real names are listed");
    r.check(data_refuses("x = 1\n", "outside any [table]"), "tables: a key before any section is refused");
    // The first text has an id past the 12 growth rows, the second gives one id where the table
    // takes two.
    r.check(data_refuses("[growth.12.0]\nmin = 1\n", "does not exist") &&
                data_refuses("[growth.1]\nmin = 1\n", "2 id(s)"),
            "tables: two-level ids");
    r.check(data_refuses("[exp]\nlevel.0 = 1\n", "out of range") && data_refuses("[exp]\nlevel.101 = 1\n", "out of range"),
            "tables: experience levels run from 1 to 100");
    // 0xB6 is 182, the last id with a description, while the monster table itself goes on to 186.
    // The text goes into the text bank, so that has to be reset along with the tables.
    const bool desc_ok = applied("[monster.0xB6]\nbattle_art_desc = \"x\"\n");
    gamedata_install();
    textbank_install();
    r.check(desc_ok && data_refuses("[monster.0xB7]\nbattle_art_desc = \"x\"\n", "ids 0..182"),
            "tables: description texts exist for ids up to 0xB6 only");
    gamedata_install();
    textbank_install();
}

// A fixed seed, so a run that makes the same calls in the same order gets the same numbers and a
// failure can be repeated. It must not be 0: the shifts below would then give 0 for ever.
uint32_t g_random = 0x12345678;

}  // namespace

// A 32-bit xorshift step. The state is shared by all callers, so an added call shifts the numbers
// that later users get.
uint32_t selftest_random() {
    g_random ^= g_random << 13;
    g_random ^= g_random >> 17;
    g_random ^= g_random << 5;
    return g_random;
}

namespace {

// Bytes no member covers in arena and stage records: the round trip leaves them to be cleared here.
void zero_padding() {
    // The runs are the 3 bytes at offset 5 of each env head and each light, just before the member
    // at offset 8. Env 0 starts at 560, so its head gives 565 and its first light, at 576, gives
    // 581. Three envs with one head and eight lights make 27 runs.
    std::vector<std::pair<int32_t, int32_t>> runs;   // offset, length
    for (int32_t k = 0; k < 1; ++k) runs.push_back({565, 3});
    for (int32_t k = 0; k < 5; ++k) runs.push_back({581 + 56 * k, 3});
    for (int32_t k = 0; k < 4; ++k) runs.push_back({861 + 56 * k, 3});
    for (int32_t k = 0; k < 6; ++k) runs.push_back({1045 + 56 * k, 3});
    for (int32_t offset : {1381, 1437, 1493}) runs.push_back({offset, 3});
    for (int32_t k = 0; k < 6; ++k) runs.push_back({1509 + 56 * k, 3});
    for (int32_t offset : {1845, 1901}) runs.push_back({offset, 3});
    for (const char* name : {"arena", "stage"}) {
        const ModDataTable* table = moddata_table_find(name);
        for (uint32_t id = 0; id < table->id_counts[0]; ++id) {
            uint8_t* record = moddata_table_record(table, id, 0);
            for (const auto& [offset, length] : runs) std::memset(record + offset, 0, static_cast<size_t>(length));
            // Arenas alone have two more such bytes, at 2442, in front of the float cam_max at
            // 2444.
            if (std::strcmp(name, "arena") == 0) std::memset(record + 2442, 0, 2);
        }
    }
}

// A table without ids is a single record, one id gives that many rows and two ids give their
// product: counts of 3 and 4 make 12 rows.
size_t table_bytes(const ModDataTable& table) {
    const size_t rows = table.id_count == 0 ? 1 : table.id_count == 1 ? table.id_counts[0]
                                                                       : table.id_counts[0] * table.id_counts[1];
    return rows * table.record_size;
}

// False for three tables. round_trip still dumps these and loads them back, and a refused entry is
// still reported, but their bytes are neither scrambled nor compared.
bool compared(const ModDataTable& table) {
    return std::strcmp(table.name, "mission") != 0 && std::strcmp(table.name, "start_unit") != 0 &&
           std::strcmp(table.name, "debug_duel") != 0;
}

// Dumps each table as mod text, scrambles the live bytes, loads the text back and compares with a
// copy taken beforehand. A member that the dump or the resolver leaves out stays scrambled and
// shows as a difference.
void round_trip(SelftestReporter& r) {
    gamedata_init_once();
    gamedata_install();
    // Card numbers live in an array beside the monster table, one per monster, so they have to be
    // copied, scrambled and compared separately from the records.
    const ModDataMember* card_member = moddata_member_find(moddata_table_find("monster")->members, "card_number");
    auto* card_numbers = static_cast<uint8_t*>(card_member->parallel);
    const size_t card_bytes = size_t{card_member->parallel_stride} * moddata_table_find("monster")->id_counts[0];
    // Every table is copied before any is loaded back: a dump that wrote into a table
    // that comes later would otherwise be copied along with the damage and pass.
    std::vector<std::string> before;
    // moddata_table answers null past the last table, which ends the loop. Entry t of before
    // belongs to table t, and the loop below relies on the same order.
    for (int32_t t = 0; moddata_table(t); ++t)
        before.emplace_back(static_cast<const char*>(moddata_table(t)->data), table_bytes(*moddata_table(t)));
    const std::string cards_before(reinterpret_cast<const char*>(card_numbers), card_bytes);
    int32_t reported = 0, sections = 0;
    for (int32_t t = 0; moddata_table(t); ++t) {
        const ModDataTable& table = *moddata_table(t);
        const std::string dump = selftest_table_text(table.name, &sections);
        if (dump.empty()) {
            r.check(false, "roundtrip: no temporary file");
            continue;
        }
        auto* data = static_cast<uint8_t*>(table.data);
        const std::string& copy = before[static_cast<size_t>(t)];
        const bool monster = std::strcmp(table.name, "monster") == 0;
        if (compared(table)) {
            // A load onto untouched data would prove nothing, since the right values would already
            // be there. The fill bytes make each byte that was not written stand out.
            std::memset(data, 0x5A, table_bytes(table));
            if (monster) std::memset(card_numbers, 0x77, card_bytes);
        }
        char first[kMessageBytes];
        const int refused = selftest_apply_data(dump.c_str(), first, sizeof first);
        // Has to come after the load and before the comparison: the load does not reach the
        // padding, which still holds the 0x5A fill and would count as a difference.
        zero_padding();
        const bool equal = !compared(table) ||
                           (std::memcmp(data, copy.data(), copy.size()) == 0 &&
                            (!monster || std::memcmp(card_numbers, cards_before.data(), card_bytes) == 0));
        // A refused entry is reported even when the bytes agree, as the dump must consist of
        // entries the resolver takes.
        if (!equal || refused) {
            std::printf("[selftest] roundtrip: table %s: %s (%d refused%s%s)\n", table.name,
                        equal ? "values equal" : "VALUES DIFFER", refused, refused ? ": " : "", refused ? first : "");
            ++reported;
        }
    }
    // The lower limit on sections guards against a pass on dumps that hold next to nothing.
    r.check(reported == 0 && sections > 600,
            "roundtrip: every table, dumped in the mod format and loaded back over a scrambled copy, is byte for byte "
            "the original");
    gamedata_install();
}

// Damages real dumps at random and runs them through the reader and the resolver. The edits are
// gathered but never written, so the live tables do not change. What counts is that each document
// comes back from both; whether it parses is left open.
void fuzz(SelftestReporter& r) {
    // The characters that steer the reader, and below them those found in numbers and names. The
    // lengths 19 and 17 are repeated in the mutations and leave out the closing NUL; a change to a
    // string must be carried over there.
    static const char kFirst[] = "[]=.\"'#\n-+eE0x9{} ,";
    static const char kSecond[] = "0123456789xX.-_ab";
    constexpr int32_t kDocuments = 1300;
    constexpr size_t kDumpMax = 60000;
    gamedata_install();
    int32_t parsed = 0, resolved = 0, made = 0;
    for (const char* table : {"monster", "arena", "growth"}) {
        std::string dump = selftest_table_text(table);
        if (dump.empty()) {
            r.check(false, "fuzz: no temporary file");
            return;
        }
        // Keeps the work per document bounded. The cut may fall in the middle of an entry, which
        // is just one more kind of damage.
        if (dump.size() > kDumpMax) dump.resize(kDumpMax);
        for (int32_t d = 0; d < kDocuments; ++d, ++made) {
            const uint32_t b = selftest_random();
            std::string doc = dump;
            // Makes 1 to 8 changes: the low three bits of b plus one, so bits of 5 give 6. The
            // size test is repeated on each turn because a cut can empty the text, and the
            // remainder below must not divide by 0.
            if (doc.size() > 4)
                for (uint32_t m = 0; m < (b & 7) + 1 && doc.size() > 4; ++m) {
                    uint32_t c = selftest_random();
                    if (c >= doc.size()) c %= static_cast<uint32_t>(doc.size());
                    // Overwrite with any byte, overwrite with a steering character, delete,
                    // insert, or cut off the rest. The position is below the size in all five
                    // cases.
                    switch (selftest_random() % 5) {
                        case 0: doc[c] = static_cast<char>(selftest_random() & 0xFF); break;
                        case 1: doc[c] = kFirst[selftest_random() % 19]; break;
                        case 2: doc.erase(c, 1); break;
                        case 3: doc.insert(doc.begin() + c, kSecond[selftest_random() % 17]); break;
                        default: doc.resize(c); break;
                    }
                }
            TomlDoc parsed_doc;
            char error[kMessageBytes];
            if (!toml_parse(doc.data(), doc.size(), &parsed_doc, error, sizeof error)) continue;
            ++parsed;
            ModDataEditList edits;
            for (const TomlEntry& e : parsed_doc.entries)
                if (!e.key.empty() &&
                    moddata_add_entry(e.table.c_str(), e.key.c_str(), e.value, &edits, error, sizeof error))
                    ++resolved;
        }
    }
    std::printf("[selftest] fuzz: %d mutated documents, %d parsed, %d entries resolved\n", made, parsed, resolved);
    // If nearly nothing parsed, the resolver would hardly have been reached and the run would
    // prove little; hence the lower limit.
    r.check(parsed > 100,
            "fuzz: 3900 mutated documents went through the reader and the resolver without a crash (some still parse)");
    gamedata_install();
}

}  // namespace

// Makes the folders on the way first: "dm/alpha/data/text.toml" under the root creates
// dm/alpha/data. Binary mode keeps line ends as given, so the line numbers and byte counts of the
// fixtures do not depend on the platform.
void selftest_data_write_file(const std::string& root, const std::string& relative, const void* bytes, size_t size) {
    const std::string path = root + "/" + relative;
    os_make_dirs(path.substr(0, path.rfind('/')).c_str());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

void selftest_data_write_text(const std::string& root, const std::string& relative, const char* text) {
    selftest_data_write_file(root, relative, text, std::strlen(text));
}

ModInfo selftest_data_mod_info(const ModCatalog* catalog, const char* folder) {
    ModInfo info{};
    mods_catalog_get(catalog, selftest_mod_index(catalog, folder), &info);
    return info;
}

// True means the retail values are there and the caller may go on. Otherwise a skip with the
// reason is recorded, and the caller is to leave its checks out, so a run without the disc does
// not count as failed.
bool selftest_moddata_retail_or_skip(SelftestReporter& r, const char* text) {
    const char* reason = selftest_no_retail_reason();
    if (!reason) return true;
    r.skip("%s: needs the retail main.dol's own values; %s", text, reason);
    return false;
}

namespace {

void write_text(const std::string& root, const std::string& relative, const char* text) {
    selftest_data_write_text(root, relative, text);
}

ModInfo info_of(const ModCatalog* catalog, const char* folder) { return selftest_data_mod_info(catalog, folder); }

// Looks for one conflict line that holds all the pieces; finding them spread over several lines is
// not enough. c may be null when two pieces will do.
bool conflict_with(const ModSet* set, const char* a, const char* b, const char* c) {
    char text[kMessageBytes];
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (std::strstr(text, a) && std::strstr(text, b) && (!c || std::strstr(text, c))) return true;
    return false;
}

// Follows synthetic mods along the whole way: files on disk, scan, resolve by order and disabled
// list, install, and back to the originals. The expected counts come from the texts written here,
// so a line added to a fixture changes the numbers further down.
void data_mods(SelftestReporter& r, const std::string& root) {
    gamedata_install();
    textbank_install();
    const int64_t start = value_at("monster.5.base_hp");
    write_text(root, "dm/alpha/mod.ini", "name = Alpha\n");
    write_text(root, "dm/alpha/data/monsters.toml",
               "[monster.5]\nbase_hp = 111\nbase_atk = 222\nname = \"Alpha Name\"\n[monster.6]\nbase_hp = 66\n");
    write_text(root, "dm/alpha/data/text.toml", "[text]\n300 = \"alpha 300\"\n");
    // The repeated [monster.5] makes the whole file fail to parse, so its values must not show up.
    // The 333 that wins later comes from ok.toml, the next file.
    write_text(root, "dm/beta/data/monsters.toml", "[monster.5]\nbase_hp = 333\n[monster.5]\nbase_atk = 5\n");
    write_text(root, "dm/beta/data/ok.toml", "[monster.5]\nbase_hp = 333\n[text]\n188 = \"Beta Name\"\n");
    write_text(root, "dm/gamma/data/bad.toml",
               "[monster.5]\nbase_hp = 99999\nbogus = 1\n[monster.500]\nbase_hp = 1\n[marshal.1]\nbattle_power = 2\n");
    write_text(root, "dm/gamma/data/readme.txt", "not data\n");
    write_text(root, "dm/delta/files/a01.lsc.txt", "x");
    write_text(root, "dm/epsilon/data/e.toml", "# only a comment\n");
    ModCatalog* catalog = mods_scan((root + "/dm").c_str());
    const int32_t alpha = selftest_mod_index(catalog, "alpha"), beta = selftest_mod_index(catalog, "beta");
    const int32_t gamma = selftest_mod_index(catalog, "gamma"), epsilon = selftest_mod_index(catalog, "epsilon");
    r.check(alpha >= 0 && beta >= 0 && gamma >= 0 && selftest_mod_index(catalog, "delta") >= 0 && epsilon >= 0,
            "moddata scan: five synthetic mods found");
    const ModInfo a = info_of(catalog, "alpha");
    // The table edits are two members of monster 5 and one of monster 6. The name counts as a text
    // edit, since it sets a message, and so does message 300.
    r.check(a.table_edits == 3 && a.text_edits == 2 && a.refused == 0 && a.warnings == 0,
            "moddata scan: alpha has 3 table edits and 2 text edits (name and [text]) and no problems");
    r.check(!selftest_mod_has_message(catalog, alpha, 1, "nothing to load"),
            "moddata scan: a mod with only a data folder has no 'nothing to load' warning");
    const ModInfo b = info_of(catalog, "beta");
    r.check(b.table_edits == 1 && b.text_edits == 1 && b.refused == 1 &&
                selftest_mod_has_message(catalog, beta, 2, "data/monsters.toml") &&
                selftest_mod_has_message(catalog, beta, 2, "defined twice"),
            "moddata scan: a file with a syntax error is refused as a whole with its name, the other file of the mod "
            "still loads");
    const ModInfo g = info_of(catalog, "gamma");
    r.check(g.refused > 2 && g.table_edits == 1 && selftest_mod_has_message(catalog, gamma, 2, "data/bad.toml line 2") &&
                selftest_mod_has_message(catalog, gamma, 2, "base_hp = 99999 is out of range") &&
                selftest_mod_has_message(catalog, gamma, 2, "no member \"bogus\"") &&
                selftest_mod_has_message(catalog, gamma, 2, "line 5") &&
                selftest_mod_has_message(catalog, gamma, 2, "does not exist"),
            "moddata scan: bad entries are refused one by one with file, line and reason; the good entry of the same "
            "file loads");
    r.check(selftest_mod_has_message(catalog, gamma, 0, "not .toml"),
            "moddata scan: other files in the data folder are noted and ignored");
    const ModInfo d = info_of(catalog, "delta");
    r.check(d.table_edits == 0 && d.text_edits == 0, "moddata scan: a mod without a data folder has no data edits");
    const ModInfo e = info_of(catalog, "epsilon");
    r.check(e.table_edits == 0 && selftest_mod_has_message(catalog, epsilon, 1, "sets nothing"),
            "moddata scan: a data file that sets nothing is a warning");
    // The first list is the load order, where a later mod wins; the second names the disabled
    // mods.
    ModSet* set = mods_resolve(catalog, "alpha|beta|gamma|delta|epsilon", "", 1);
    ModCounts counts{};
    mods_get_counts(set, &counts);
    // The four winners are base_hp and base_atk of monster 5, base_hp of monster 6 and
    // battle_power of marshal 1. The two texts are 188 and 300. A member set by two mods counts
    // once here and once as a conflict.
    r.check(counts.data_edits == 4 && counts.text_edits == 2,
            "moddata merge: the counts of the winning edits are 4 table edits and 2 text edits");
    r.check(counts.conflicts == 2,
            "moddata merge: monster.5.base_hp and message 188 (alpha's monster.5.name against beta's [text] 188) are "
            "conflicts");
    r.check(conflict_with(set, "monster.5.base_hp", "\"beta\"", "replaces \"alpha\"") &&
                conflict_with(set, "text.188", "\"beta\"", nullptr),
            "moddata merge: the conflict lines name the member, the winner and the loser");
    mods_install(set);
    r.check(value_at("monster.5.base_hp") == 333 && value_at("monster.5.base_atk") == 222 &&
                value_at("monster.6.base_hp") == 66,
            "moddata install: the later mod wins where both set a member, the rest of both mods applies");
    r.check(selftest_message_reads(188, "Beta Name"), "moddata install: the later mod's text wins");
    r.check(selftest_message_reads(300, "alpha 300"), "moddata install: a text only one mod sets applies");
    r.check(moddata_installed_has_path("monster.5.base_hp") && moddata_installed_has_path("text.188") &&
                !moddata_installed_has_path("monster.5.base_def"),
            "moddata install: the live set lists its keys");
    // Each set is let go once the next one is installed: the install holds the set in force.
    const auto install = [&set](ModSet* next) {
        // Install first, release second: the old set is in force until the new one has taken its
        // place.
        mods_install(next);
        mods_set_release(set);
        set = next;
    };
    install(mods_resolve(catalog, "beta|alpha|gamma|delta|epsilon", "", 1));
    r.check(value_at("monster.5.base_hp") == 111, "moddata install: with the order reversed alpha wins");
    r.check(selftest_message_reads(188, "Alpha Name"), "moddata install: and so does alpha's name for message 188");
    install(mods_resolve(catalog, "alpha|beta", "beta|alpha", 1));
    r.check(value_at("monster.5.base_hp") == start && value_at("monster.6.base_hp") != 66,
            "moddata install: with both mods disabled the tables are the originals again");
    r.check(!selftest_message_reads(300, "alpha 300"), "moddata install: and the text bank is the original again");
    // Both mods set this member and beta would win by order in the first set; with beta disabled,
    // alpha's 111 must come through.
    install(mods_resolve(catalog, "alpha", "beta", 1));
    r.check(value_at("monster.5.base_hp") == 111, "moddata install: only the enabled mods apply");
    // Also releases the last set, so none is left when the catalog is freed below.
    install(nullptr);
    r.check(value_at("monster.5.base_hp") == start,
            "moddata install: installing nothing (no mods) puts the originals back");
    mods_catalog_free(catalog);

    write_text(root, "dr/renamed/data/r.toml",
               "[monster.7]\nclass_id = 3\nluck = 40\ninitiative = 9\nbook_order = 12\nalpha_order = 13\nunkA = 1\n"
               "unk4 = 2\n");
    catalog = mods_scan((root + "/dr").c_str());
    const int32_t renamed = selftest_mod_index(catalog, "renamed");
    const ModInfo n = info_of(catalog, "renamed");
    r.check(renamed >= 0 && n.table_edits == 5 && n.refused == 2 &&
                selftest_mod_has_message(catalog, renamed, 2, "data/r.toml line 7") &&
                selftest_mod_has_message(catalog, renamed, 2, "no member \"unkA\"") &&
                selftest_mod_has_message(catalog, renamed, 2, "data/r.toml line 8") &&
                selftest_mod_has_message(catalog, renamed, 2, "no member \"unk4\""),
            "moddata scan: the renamed monster members (class_id, luck, initiative, book_order, alpha_order) load; the "
            "old names are refused with file and line");
    mods_catalog_free(catalog);
    // The scan above only counted edits and wrote nothing, so the members are written here
    // directly to see that they reach the live table.
    const bool taken = applied("[monster.7]\nluck = 41\ninitiative = 8\nbook_order = 99\n");
    r.check(taken && value_at("monster.7.luck") == 41 && value_at("monster.7.initiative") == 8 &&
                value_at("monster.7.book_order") == 99,
            "tables: the renamed monster members write their fields");
    gamedata_install();
    textbank_install();
}

}  // namespace

// Runs the parts in order of dependence: the reader first, as the rest is fed through it, then the
// tables, then whole mods on disk. Without the fixture folder nothing else runs. The two installs
// at the end leave the original tables and texts for the groups that follow, and the folder is
// removed whatever the checks found.
int selftest_moddata() {
    SelftestReporter report;
    char root[1200];
    if (!selftest_fixture_folder(report, "moddata", "datatest", root, sizeof root)) return report.failures();
    toml_reader(report);
    member_paths(report);
    selftest_moddata_table_values(report);
    selftest_moddata_text(report);
    round_trip(report);
    fuzz(report);
    data_mods(report, root);
    selftest_moddata_records(report, root);
    selftest_moddata_events(report, root);
    selftest_moddata_dol_events(report);
    gamedata_install();
    textbank_install();
    path_remove_tree(root);
    std::printf("[selftest] moddata: %d failure(s)\n", report.failures());
    return report.failures();
}
