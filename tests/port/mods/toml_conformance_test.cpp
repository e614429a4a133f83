// The TOML subset reader held against documents copied from TOML 1.0's own
// examples: the valid ones inside the subset parse to the values TOML gives
// them, the valid ones outside it are refused with a line-numbered sentence
// (never read as something else), and the ones TOML calls invalid are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "port/src/mods/toml_reader.h"

namespace {

// Holds the outcome of one parse by value. The message is a std::string, so it outlives the stack
// buffer it was written to and compares by content rather than by pointer.
struct Parsed {
    bool ok;
    std::string error;
    TomlDoc doc;
};

// Passes the length along with the pointer, so the reader is bounded by the size and not by a
// terminator. Only a return of exactly 1 counts as success.
Parsed parse_toml(const std::string& text) {
    Parsed p;
    char error[256];
    p.ok = toml_parse(text.data(), text.size(), &p.doc, error, sizeof error) == 1;
    p.error = error;
    return p;
}

// Finds an entry by exact match on both parts of its name: the header's dotted path and the key as
// written under it. A dotted key stays whole, so "apple.color" under [fruit] is table "fruit", key
// "apple.color". The pointer refers into doc and is valid only while that document lives
// unchanged; an absent name gives null.
const TomlValue* value(const TomlDoc& doc, const std::string& table, const std::string& key) {
    for (const TomlEntry& e : doc.entries)
        if (e.table == table && e.key == key) return &e.value;
    return nullptr;
}

TEST(TomlConformance, TomlsExamplesInsideTheSubsetReadAsTomlSays) {
    const std::string text =
        "# This is a full-line comment\n"
        "key = \"value\"  # This is a comment at the end of a line\n"
        "bare_key = \"value\"\nbare-key = \"value\"\n1234 = \"value\"\n"
        "physical.color = \"orange\"\nphysical.shape = \"round\"\n"
        "str = \"I'm a string. \\\"You can quote me\\\". Name\\tJos\\u00E9\\nLocation\\tSF.\"\n"
        "winpath  = 'C:\\Users\\nodejs\\templates'\nquoted   = 'Tom \"Dubs\" Preston-Werner'\n"
        "int1 = +99\nint2 = 42\nint3 = 0\nint4 = -17\nint5 = 1_000\nint6 = 5_349_221\nint7 = 53_49_221\n"
        "int8 = 1_2_3_4_5\nhex1 = 0xDEADBEEF\nhex2 = 0xdeadbeef\nhex3 = 0xdead_beef\noct1 = 0o01234567\n"
        "oct2 = 0o755\nbin1 = 0b11010110\n"
        "flt1 = +1.0\nflt2 = 3.1415\nflt3 = -0.01\nflt4 = 5e+22\nflt5 = 1e06\nflt6 = -2E-22\nflt7 = 6.626e-34\n"
        "flt8 = 224_617.445_991_228\nbool1 = true\nbool2 = false\n"
        "integers = [ 1, 2, 3 ]\ncolors = [ \"red\", \"yellow\", \"green\" ]\n"
        "nested_arrays_of_ints = [ [ 1, 2 ], [3, 4, 5] ]\nnumbers = [ 0.1, 0.2, 0.5, 1, 2, 5 ]\n"
        "integers2 = [\n  1, 2, 3\n]\nintegers3 = [\n  1,\n  2, # this is ok\n]\n"
        "[table-1]\nkey1 = \"some string\"\nkey2 = 123\n"
        "[a.b.c]\n[ d.e.f ]\n[ g .  h  . i ]\n"
        "[fruit]\napple.color = \"red\"\napple.taste.sweet = true\n";
    const Parsed p = parse_toml(text);
    // Stops the test here on a failed parse, since many lookups below dereference their result
    // without checking it for null.
    ASSERT_TRUE(p.ok) << p.error;
    // The C++ literals restate the value in the same base where they can: 01234567 is octal,
    // 342391 in decimal, and 0b11010110 is 0xD6, or 214. The -1 beside "1234" is a marker and not
    // an expected value.
    const struct {
        const char* key;
        int64_t integer;
    } integers[] = {{"int1", 99},           {"int2", 42},          {"int3", 0},           {"int4", -17},
                    {"int5", 1000},         {"int6", 5349221},     {"int7", 5349221},     {"int8", 12345},
                    {"hex1", 0xDEADBEEF},   {"hex2", 0xDEADBEEF},  {"hex3", 0xDEADBEEF},  {"oct1", 01234567},
                    {"oct2", 0755},         {"bin1", 0xD6},        {"1234", -1}};
    for (const auto& i : integers) {
        const TomlValue* v = value(p.doc, "", i.key);
        ASSERT_NE(v, nullptr) << i.key;
        // The key "1234" shows that a bare key may consist of digits. Its value is a string, so
        // only its presence is checked. The name has to be tested as well as the sign, because
        // int4 is rightly -17.
        if (i.integer < 0 && std::string(i.key) == "1234") continue;
        EXPECT_EQ(v->kind, kTomlInteger) << i.key;
        EXPECT_EQ(v->integer, i.integer) << i.key;
    }
    // An exponent alone makes a float: 1e06 has no point, yet its kind is kTomlFloat and not
    // integer. Underscores drop out on both sides of the point, so 224_617.445_991_228 reads as
    // 224617.445991228.
    const struct {
        const char* key;
        double number;
    } floats[] = {{"flt1", 1.0},  {"flt2", 3.1415},   {"flt3", -0.01},     {"flt4", 5e22},
                  {"flt5", 1e6},  {"flt6", -2e-22},   {"flt7", 6.626e-34}, {"flt8", 224617.445991228}};
    for (const auto& f : floats) {
        const TomlValue* v = value(p.doc, "", f.key);
        ASSERT_NE(v, nullptr) << f.key;
        EXPECT_EQ(v->kind, kTomlFloat) << f.key;
        // Allows a difference of up to four units in the last place, so the check does not hang on
        // the last bit of the decimal conversion.
        EXPECT_DOUBLE_EQ(v->number, f.number) << f.key;
    }
    EXPECT_EQ(value(p.doc, "", "str")->text, "I'm a string. \"You can quote me\". Name\tJos\xC3\xA9\nLocation\tSF.");
    // Single quotes make a literal string: the \n of \nodejs and the \t of \templates stay a
    // backslash and a letter.
    EXPECT_EQ(value(p.doc, "", "winpath")->text, "C:\\Users\\nodejs\\templates");
    EXPECT_EQ(value(p.doc, "", "quoted")->text, "Tom \"Dubs\" Preston-Werner");
    // A dotted key in the root does not open a table; the table stays "" and the dots stay in the
    // key.
    EXPECT_EQ(value(p.doc, "", "physical.color")->text, "orange");
    EXPECT_EQ(value(p.doc, "", "bool2")->kind, kTomlBoolean);
    // Index 1 is the inner array [3, 4, 5], hence three items.
    EXPECT_EQ(value(p.doc, "", "nested_arrays_of_ints")->items[1].items.size(), 3u);
    // The comma after the last item adds no empty third item, and the comment and line ends inside
    // the brackets are skipped.
    EXPECT_EQ(value(p.doc, "", "integers3")->items.size(), 2u);
    // Each item keeps its own kind: the 1 at index 3 stays an integer although floats stand before
    // it.
    EXPECT_EQ(value(p.doc, "", "numbers")->items[3].kind, kTomlInteger);
    EXPECT_EQ(value(p.doc, "table-1", "key2")->integer, 123);
    // A header leaves an entry of its own with an empty key, which is how an empty table can be
    // found. The spaces around the dots of [ g .  h  . i ] are not part of the name.
    EXPECT_NE(value(p.doc, "g.h.i", ""), nullptr);
    // A boolean is read through the integer field, with true as 1.
    EXPECT_EQ(value(p.doc, "fruit", "apple.taste.sweet")->integer, 1);
}

TEST(TomlConformance, ValidTomlOutsideTheSubsetIsRefusedNeverMisread) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"\"127.0.0.1\" = \"value\"", "line 1: quoted keys are not supported"},
        {"site.\"google.com\" = true", "line 1: quoted keys are not supported"},
        {"[dog.\"tater.man\"]", "line 1: quoted keys are not supported"},
        {"x = 1\nstr1 = \"\"\"\nRoses are red\"\"\"",
         "line 2: multi-line strings are not supported (write \\n inside a \"basic string\")"},
        {"regex2 = '''I [dw]on't need \\d{2} apples'''",
         "line 1: multi-line strings are not supported (write \\n inside a \"basic string\")"},
        {"name = { first = \"Tom\", last = \"Preston-Werner\" }", "line 1: inline tables are not supported"},
        {"[[products]]\nname = \"Hammer\"", "line 1: arrays of tables ([[x]]) are not supported"},
        {"sf1 = inf", "line 1: nan and inf are not supported"},
        {"sf6 = -nan", "line 1: nan and inf are not supported"},
        {"odt1 = 1979-05-27T07:32:00Z",
         "line 1: unsupported value \"1979-05-27T07:32:00Z\" (a number, true, false, a \"string\" or an array was "
         "expected)"},
        {"ld1 = 1979-05-27",
         "line 1: unsupported value \"1979-05-27\" (a number, true, false, a \"string\" or an array was expected)"},
        {"lt1 = 07:32:00", "line 1: unsupported value \"07:32:00\" (a number, true, false, a \"string\" or an array was "
                           "expected)"},
        {"x = [ [ [ 1 ] ] ]", "line 1: arrays nested more than one level deep are not supported"},
        {"x = 1\nnested_mixed_array = [ [ 1, 2 ], [\"a\", \"b\", \"c\"] ]\ny = { a = 1 }",
         "line 3: inline tables are not supported"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse_toml(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
        // A refusal leaves no entries behind, even when earlier lines were good, such as the x = 1
        // that precedes two of the cases. A caller cannot pick up half a document.
        EXPECT_TRUE(p.doc.entries.empty());
    }
}

TEST(TomlConformance, DocumentsTomlCallsInvalidAreRefused) {
    // Conflicts are judged on the full path, so fruit.apple clashes with a value whether it is
    // reached by a dotted key or by the header [fruit.apple], and the message gives both lines.
    // The literal "a\x01" "b\"" is split because a hex escape takes every hex digit that follows,
    // and b is one.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"key = # INVALID", "line 1: a value is missing"},
        {"first = \"Tom\" last = \"Preston-Werner\" # INVALID", "line 1: unexpected text after the value"},
        {"= \"no key name\"  # INVALID", "line 1: expected a key (letters, digits, '_' or '-')"},
        {"name = \"Tom\"\nname = \"Pradyun\"", "line 2: the key \"name\" is set twice in [] (first at line 1)"},
        {"spelling = \"favorite\"\n\"spelling\" = \"favourite\"", "line 2: quoted keys are not supported"},
        {"fruit.apple = 1\nfruit.apple.smooth = true", "line 2: \"fruit.apple\" holds a value (line 1) and is used as a "
                                                       "table (line 2)"},
        {"[fruit]\napple = \"red\"\n\n[fruit]\norange = \"orange\"",
         "line 4: the table [fruit] is defined twice (first at line 1)"},
        {"[fruit]\napple = \"red\"\n\n[fruit.apple]\ntexture = \"smooth\"",
         "line 4: \"fruit.apple\" holds a value (line 2) and is used as a table (line 4)"},
        {"invalid_float_1 = .7", "line 1: a float needs digits on both sides of the '.'"},
        {"invalid_float_2 = 7.", "line 1: a float needs digits on both sides of the '.'"},
        {"invalid_float_3 = 3.e+20", "line 1: a float needs digits on both sides of the '.'"},
        {"int = 1__2", "line 1: a '_' in a number must sit between digits"},
        {"int = 1_", "line 1: a '_' in a number must sit between digits"},
        {"int = 012", "line 1: leading zeros are not allowed in \"012\""},
        {"str = \"unknown \\x escape\"", "line 1: unknown escape \\x in a string"},
        {"str = \"unterminated", "line 1: unterminated string"},
        {"x = [1, 2", "line 1: unterminated array"},
        {"x = [1 2]", "line 1: expected ',' or ']' in an array"},
        {"[a", "line 1: expected ']' after the table name"},
        {"[]", "line 1: expected a table name (letters, digits, '_' or '-')"},
        {"a. = 1", "line 1: expected a key (letters, digits, '_' or '-')"},
        {"x = 0X10", "line 1: unsupported value \"0X10\" (a number, true, false, a \"string\" or an array was "
                     "expected)"},
        {"x = +0x10", "line 1: a sign on a 0x/0o/0b number is not allowed"},
        {"x = 0o8", "line 1: bad digit in the number \"0o8\""},
        {"x = TRUE", "line 1: unsupported value \"TRUE\" (a number, true, false, a \"string\" or an array was "
                     "expected)"},
        {"x = \"a\x01" "b\"", "line 1: a control character inside a string (at the byte \\x01)"},
        {"x = 99999999999999999999", "line 1: the number \"99999999999999999999\" is too large"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse_toml(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        // The whole sentence is compared, line number included, so any change of wording in the
        // reader must be made here too.
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

}  // namespace
