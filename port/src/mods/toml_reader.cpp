/*
 * Reads a subset of TOML into a flat list of entries in file order, each with its table, key,
 * value and line. Loading reads the whole file, then one pass of a cursor takes it statement by
 * statement, and two checks over the finished list refuse a table or key given twice and a value
 * used as a table. The parse functions share one Parser: they return false after its fail() has
 * stored a message, and the top level adds the line number. A failed parse leaves the list empty,
 * so a caller sees a whole document or none.
 */
#include "port/src/mods/toml_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/base/error_text.h"
#include "port/src/mods/printable_text.h"

namespace {

// The cursor moves through bytes that need no NUL at the end, so reads ahead go through peek. line
// advances in skip_space_lines, where line ends are consumed, and is the line an error names.
struct Parser {
    const char* p;
    const char* end;
    int32_t line = 1;
    char message[200] = {};
    bool failed = false;

    // Keeps the first message and ignores later ones. The constant false lets a parse function
    // stop and report in one return statement.
    bool fail(const char* format, ...) {
        if (failed) return false;
        failed = true;
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        // A control byte where reading stopped (a NUL in a key, a string) is what the modder
        // must find: it is named, as an editor does not show it.
        const auto byte = static_cast<unsigned char>(peek());
        if (!at_end() && (byte < 0x20 || byte == 0x7F) && byte != '\t' && byte != '\n' && byte != '\r') {
            const size_t used = std::strlen(message);
            std::snprintf(message + used, sizeof message - used, " (at the byte %s)",
                          printable_text(std::string(1, char(byte))).c_str());
        }
        return false;
    }
    // The test is >= because an escape at the very end of the text moves the cursor one byte past
    // end.
    bool at_end() const { return p >= end; }
    // Past the end this answers 0, the same as for a real NUL byte, so code that must tell them
    // apart asks at_end too.
    char peek(size_t ahead = 0) const { return p + ahead < end ? p[ahead] : 0; }
    void skip_blanks() {
        while (!at_end() && (*p == ' ' || *p == '\t')) ++p;
    }
    // A lone CR ends a line as LF and CRLF do: an old editor's file is not one long line.
    bool at_line_end() const { return !at_end() && (*p == '\n' || *p == '\r'); }
    void skip_comment() {
        while (!at_end() && !at_line_end()) ++p;
    }
    // Spaces, line ends and comments, counting lines.
    void skip_space_lines() {
        while (!at_end()) {
            if (at_line_end()) {
                ++line;
                // CRLF is one line end of two bytes; counting it twice would shift the reported
                // lines.
                p += *p == '\r' && peek(1) == '\n' ? 2 : 1;
            } else if (*p == ' ' || *p == '\t') {
                ++p;
            } else if (*p == '#') {
                skip_comment();
            } else {
                break;
            }
        }
    }
};

// A table line has no key, and a key above the first table has no table. Table a.b with key c
// gives a.b.c, whichever way the dots were split between the two.
std::string full_name(const TomlEntry& e) {
    if (e.key.empty()) return e.table;
    return e.table.empty() ? e.key : e.table + "." + e.key;
}

// TOML refuses a name that holds a value and is used as a table as well
// (`a = 1` with `[a]`, or `aff = [1, 2, 3]` with `aff.1 = 4`): the entries
// would read as two changes where the file means one.
bool check_value_tables(Parser& ps, const TomlDoc& doc) {
    // The values are collected before the prefixes are tested, so the conflict is found whether
    // the table stands above or below the value.
    std::unordered_map<std::string, int32_t> values;
    for (const TomlEntry& e : doc.entries)
        if (!e.key.empty()) values.emplace(full_name(e), e.line);
    for (const TomlEntry& e : doc.entries) {
        const std::string name = full_name(e);
        // Every dotted prefix is a table; a table line's whole name is one too.
        std::vector<size_t> ends;
        // For aff.1 the prefix is aff; the whole name of a key is left out, or each value would
        // conflict with itself.
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) ends.push_back(dot);
        if (e.key.empty() && !name.empty()) ends.push_back(name.size());
        for (size_t end : ends) {
            const auto it = values.find(name.substr(0, end));
            if (it == values.end()) continue;
            ps.line = std::max(it->second, e.line);
            return ps.fail("\"%s\" holds a value (line %d) and is used as a table (line %d)", it->first.c_str(),
                           it->second, e.line);
        }
    }
    return true;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can be.
bool name_char(char c) { return std::isalnum(uint8_t(c)) || c == '_' || c == '-'; }

// Reads a dotted name of bare parts and drops blanks around the dots, so "a . b" becomes a.b. On
// success the cursor stands past trailing blanks, where the caller looks for ']' or '='.
bool parse_name(Parser& ps, std::string& out, bool table) {
    out.clear();
    for (;;) {
        ps.skip_blanks();
        if (ps.peek() == '"' || ps.peek() == '\'') return ps.fail("quoted keys are not supported");
        const char* start = ps.p;
        while (!ps.at_end() && name_char(*ps.p)) ++ps.p;
        // An empty part is refused, which covers "a..b", a trailing dot and a name that is
        // missing.
        if (ps.p == start)
            return ps.fail(table ? "expected a table name (letters, digits, '_' or '-')"
                                 : "expected a key (letters, digits, '_' or '-')");
        if (!out.empty()) out += '.';
        out.append(start, ps.p);
        if (out.size() > kTomlMaxName) return ps.fail("name longer than %d characters", int(kTomlMaxName));
        const char* save = ps.p;
        ps.skip_blanks();
        if (ps.peek() != '.') {
            ps.p = save;
            ps.skip_blanks();
            return true;
        }
        ++ps.p;
    }
}

// Encodes one code point in one to four bytes: U+00E9 becomes C3 A9 (0xC0 | 3, 0x80 | 0x29). The
// caller has already refused surrogates and values past 0x10FFFF.
void append_utf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

// Enters with the cursor on the opening quote and leaves it past the closing one. Escapes work in
// double quotes alone; between single quotes a backslash is an ordinary byte.
bool parse_string(Parser& ps, TomlValue& v) {
    const char quote = *ps.p;
    // Two quotes are an empty string; a third right behind them makes it a multi-line one.
    if (ps.peek(1) == quote && ps.peek(2) == quote)
        return ps.fail("multi-line strings are not supported (write \\n inside a \"basic string\")");
    ++ps.p;
    std::string s;
    for (;;) {
        if (ps.at_end()) return ps.fail("unterminated string");
        const char c = *ps.p;
        if (c == quote) {
            ++ps.p;
            break;
        }
        // A full string refuses any further byte, a line end too.
        if (s.size() >= kTomlMaxString) return ps.fail("string longer than %d bytes", int(kTomlMaxString));
        if (c == '\n' || c == '\r') return ps.fail("unterminated string");
        if (uint8_t(c) < 0x20 && c != '\t') return ps.fail("a control character inside a string");
        if (c == '\\' && quote == '"') {
            const char e = ps.peek(1);
            ps.p += 2;
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u':
                case 'U': {
                    const int digits = e == 'u' ? 4 : 8;
                    uint32_t cp = 0;
                    // The digits are looked at before the cursor moves; a text that ends early
                    // yields 0 from peek, which is no hex digit.
                    for (int k = 0; k < digits; ++k) {
                        const char h = ps.peek(size_t(k));
                        if (!std::isxdigit(uint8_t(h))) return ps.fail("bad \\%c escape: %d hex digits expected", e, digits);
                        cp = cp * 16 + uint32_t(std::isdigit(uint8_t(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                    }
                    ps.p += digits;
                    // Code point 0 is refused like a raw NUL above, so no string value contains
                    // one.
                    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                        return ps.fail("bad \\%c escape: not a valid character", e);
                    append_utf8(s, cp);
                    break;
                }
                default: {
                    // A NUL byte in the text also reads as 0; the string is unterminated only when
                    // the text has really ended.
                    if (e == 0 && ps.at_end()) return ps.fail("unterminated string");
                    // The byte after the backslash is named, never copied: a control byte, a NUL or
                    // half a letter would garble or cut the sentence.
                    const size_t length = std::max<size_t>(
                        1, utf8_sequence_length(std::string_view(ps.p - 1, size_t(ps.end - (ps.p - 1)))));
                    const std::string shown = printable_text(std::string_view(ps.p - 1, length));
                    ps.p += length - 1;
                    if (shown.size() == length && length == 1)
                        return ps.fail("unknown escape \\%s in a string", shown.c_str());
                    return ps.fail("unknown escape in a string: a backslash before %s", shown.c_str());
                }
            }
            continue;
        }
        s += c;
        ++ps.p;
    }
    v.kind = kTomlString;
    v.text = std::move(s);
    return true;
}

bool hex_digit(char c) { return std::isxdigit(uint8_t(c)) != 0; }

// Cuts out a token up to white space, '#', ',' or ']', then decides its type. Digits are gathered
// without sign, prefix and underscores: -1_000 leaves "1000" with negative set.
bool parse_scalar(Parser& ps, TomlValue& v) {
    const char* start = ps.p;
    while (!ps.at_end() && !std::isspace(uint8_t(*ps.p)) && *ps.p != '#' && *ps.p != ',' && *ps.p != ']') ++ps.p;
    const std::string token(start, ps.p);
    if (token.empty()) return ps.fail("a value is missing");
    // A NUL or another control byte is shown, not left to end the message where it stands.
    const std::string shown = printable_text(token);
    if (token.size() >= 80) return ps.fail("unsupported value");
    if (token == "true" || token == "false") {
        v.kind = kTomlBoolean;
        // A boolean is stored in integer as 1 or 0.
        v.integer = token == "true";
        return true;
    }
    if (token.find("nan") != std::string::npos || token.find("inf") != std::string::npos)
        return ps.fail("nan and inf are not supported");
    size_t i = 0;
    bool negative = false, sign = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        sign = true;
        i = 1;
    }
    int base = 10;
    // A lone 0 has no second character and stays decimal. The prefix is skipped, so "0x" alone
    // ends up as an empty number and is refused below.
    if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'o' || token[i + 1] == 'b')) {
        if (sign) return ps.fail("a sign on a 0x/0o/0b number is not allowed");
        base = token[i + 1] == 'x' ? 16 : token[i + 1] == 'o' ? 8 : 2;
        i += 2;
    }
    if (i >= token.size()) return ps.fail("unsupported value \"%s\"", shown.c_str());
    std::string digits;
    bool is_float = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '_') {
            // The neighbour test refuses 1__0 and a trailing underscore, and the empty digits test
            // refuses 0x_1.
            if (digits.empty() || i + 1 >= token.size() || !hex_digit(token[i + 1]))
                return ps.fail("a '_' in a number must sit between digits");
            continue;
        }
        if (base == 10) {
            if (std::isdigit(uint8_t(c))) {
                digits += c;
            } else if (c == '.' || c == 'e' || c == 'E') {
                digits += c;
                is_float = true;
            } else if ((c == '+' || c == '-') && !digits.empty() && (digits.back() == 'e' || digits.back() == 'E')) {
                digits += c;
            } else {
                return ps.fail("unsupported value \"%s\" (a number, true, false, a \"string\" or an array was expected)",
                               shown.c_str());
            }
        } else if (base == 16) {
            if (!hex_digit(c))
                return ps.fail("unsupported value \"%s\" (a number, true, false, a \"string\" or an array was expected)",
                               shown.c_str());
            digits += c;
        } else {
            if (!std::isdigit(uint8_t(c)))
                return ps.fail("unsupported value \"%s\" (a number, true, false, a \"string\" or an array was expected)",
                               shown.c_str());
            if (c - '0' >= base) return ps.fail("bad digit in the number \"%s\"", shown.c_str());
            digits += c;
        }
    }
    if (digits.empty()) return ps.fail("unsupported value \"%s\"", shown.c_str());
    if (is_float) {
        // Refuses .5, 1. and 1.e3, which strtod would accept.
        for (size_t k = 0; k < digits.size(); ++k) {
            if (digits[k] != '.') continue;
            if (k == 0 || k + 1 == digits.size() || digits[k + 1] == 'e' || digits[k + 1] == 'E')
                return ps.fail("a float needs digits on both sides of the '.'");
        }
        // strtod sets errno on a range error but does not clear it, so an older value would refuse
        // a good number. Whatever it could not read, such as the second dot of 1.2.3, is left in
        // rest.
        errno = 0;
        char* rest = nullptr;
        const double d = std::strtod(digits.c_str(), &rest);
        if (*rest != 0 || std::isinf(d) || errno == ERANGE) return ps.fail("bad number \"%s\"", shown.c_str());
        v.kind = kTomlFloat;
        v.number = negative ? -d : d;
        return true;
    }
    // Decimal only: 007 is refused, while 0 alone and 0x0F pass.
    if (base == 10 && digits.size() > 1 && digits[0] == '0')
        return ps.fail("leading zeros are not allowed in \"%s\"", shown.c_str());
    uint64_t value = 0;
    for (char c : digits) {
        const uint64_t digit = uint64_t(std::isdigit(uint8_t(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
        // Tested before the multiplication, which could wrap. 18446744073709551616 is refused
        // here, at its last digit; 18446744073709551615 still passes and is stopped by the signed
        // limit below.
        if (value > (UINT64_MAX - digit) / uint64_t(base)) return ps.fail("the number \"%s\" is too large", shown.c_str());
        value = value * uint64_t(base) + digit;
    }
    const uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    if (value > limit) return ps.fail("the number \"%s\" is too large", shown.c_str());
    v.kind = kTomlInteger;
    // Negated as unsigned: 0 - 2^63 is 2^63 again, which converts to the smallest int64_t without
    // overflowing a signed negation.
    v.integer = negative ? int64_t(0 - value) : int64_t(value);
    return true;
}

// depth counts the arrays around the value: [[1, 2], [3]] parses, while the third bracket of
// [[[1]]] arrives with depth 2 and is refused. That also bounds the recursion.
bool parse_value(Parser& ps, TomlValue& v, int depth) {
    if (ps.at_end()) return ps.fail("a value is missing");
    const char c = *ps.p;
    if (c == '"' || c == '\'') return parse_string(ps, v);
    if (c == '{') return ps.fail("inline tables are not supported");
    if (c == '[') {
        if (depth >= 2) return ps.fail("arrays nested more than one level deep are not supported");
        ++ps.p;
        v.kind = kTomlArray;
        for (;;) {
            ps.skip_space_lines();
            if (ps.at_end()) return ps.fail("unterminated array");
            // Found before an item is read, a ']' closes an empty array and also one with a comma
            // after its last item.
            if (*ps.p == ']') {
                ++ps.p;
                return true;
            }
            if (int32_t(v.items.size()) >= kTomlMaxItems) return ps.fail("array longer than %d items", kTomlMaxItems);
            TomlValue item;
            if (!parse_value(ps, item, depth + 1)) return false;
            // Item kinds are not compared, so one array may mix numbers and strings.
            v.items.push_back(std::move(item));
            ps.skip_space_lines();
            if (ps.at_end()) return ps.fail("unterminated array");
            if (*ps.p == ',') {
                ++ps.p;
                continue;
            }
            if (*ps.p == ']') {
                ++ps.p;
                return true;
            }
            return ps.fail("expected ',' or ']' in an array");
        }
    }
    return parse_scalar(ps, v);
}

// mod.ini takes a ';' comment, so a modder writes one here too: it is named, not taken as a key.
constexpr char kSemicolonComment[] =
    "';' does not begin a comment in a data file (mod.ini takes it; here a comment begins with '#')";

// The line end is left in place for skip_space_lines, which counts it.
bool end_of_statement(Parser& ps) {
    ps.skip_blanks();
    if (ps.peek() == ';') return ps.fail(kSemicolonComment);
    if (ps.peek() == '#') ps.skip_comment();
    if (ps.at_end() || ps.at_line_end()) return true;
    return ps.fail("unexpected text after the value");
}

// A mod's data is read whole; a machine without the memory for it cannot go on.
[[noreturn]] void out_of_memory() {
    std::fputs("[mods] out of memory\n", stderr);
    std::abort();
}

int parse_text(const char* text, size_t length, TomlDoc* doc, char* error, size_t error_size) {
    doc->entries.clear();
    Parser ps{text, text + length};
    // The UTF-8 byte order mark is skipped; otherwise it would be read as the start of a name.
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) ps.p += 3;
    // Tested before anything is parsed, because UTF-16 text would fail with a syntax message that
    // hides the cause.
    if (const char* sign = utf16_sign_at_start(std::string_view(text, length))) {
        if (error != nullptr && error_size > 0)
            std::snprintf(error, error_size, "line 1: the file is saved as UTF-16 (%s): save it as UTF-8", sign);
        return 0;
    }
    // Holds the last table line's name, applied to the keys below it; keys above the first one get
    // an empty table.
    std::string table;
    bool ok = true;
    for (;;) {
        ps.skip_space_lines();
        if (ps.at_end()) break;
        TomlEntry entry;
        // Taken now, since an array value can move ps.line on by several lines.
        entry.line = ps.line;
        if (*ps.p == '[') {
            ++ps.p;
            if (ps.peek() == '[') {
                ok = ps.fail("arrays of tables ([[x]]) are not supported");
                break;
            }
            std::string name;
            if (!parse_name(ps, name, true)) {
                ok = false;
                break;
            }
            if (ps.peek() != ']') {
                ok = ps.fail("expected ']' after the table name");
                break;
            }
            ++ps.p;
            table = name;
            // A table line becomes an entry with an empty key. That keeps an empty table visible
            // and lets the check below find a table given twice.
            entry.table = table;
        } else {
            std::string key;
            if (*ps.p == ';') {
                ok = ps.fail(kSemicolonComment);
                break;
            }
            if (!parse_name(ps, key, false)) {
                ok = false;
                break;
            }
            if (ps.peek() != '=') {
                ok = ps.fail("expected '=' after the key");
                break;
            }
            ++ps.p;
            ps.skip_blanks();
            if (!parse_value(ps, entry.value, 0)) {
                ok = false;
                break;
            }
            entry.table = table;
            entry.key = std::move(key);
        }
        if (!end_of_statement(ps)) {
            ok = false;
            break;
        }
        if (int32_t(doc->entries.size()) >= kTomlMaxEntries) {
            ok = ps.fail("more than %d entries", kTomlMaxEntries);
            break;
        }
        doc->entries.push_back(std::move(entry));
    }
    if (ok) {
        // Pointers are sorted, not the entries, which stay in file order.
        std::vector<const TomlEntry*> sorted;
        sorted.reserve(doc->entries.size());
        for (const TomlEntry& e : doc->entries) sorted.push_back(&e);
        std::sort(sorted.begin(), sorted.end(), [](const TomlEntry* a, const TomlEntry* b) {
            if (a->table != b->table) return a->table < b->table;
            if (a->key != b->key) return a->key < b->key;
            return a->line < b->line;
        });
        for (size_t k = 1; k < sorted.size(); ++k) {
            const TomlEntry* a = sorted[k - 1];
            const TomlEntry* b = sorted[k];
            if (a->table != b->table || a->key != b->key) continue;
            ps.line = b->line;
            if (!b->key.empty())
                ps.fail("the key \"%s\" is set twice in [%s] (first at line %d)", b->key.c_str(), b->table.c_str(),
                        a->line);
            else
                ps.fail("the table [%s] is defined twice (first at line %d)", b->table.c_str(), a->line);
            ok = false;
            break;
        }
    }
    if (ok) ok = check_value_tables(ps, *doc);
    if (!ok) {
        doc->entries.clear();
        if (error != nullptr && error_size > 0) {
            if (ps.message[0] == 0)
                std::snprintf(error, error_size, "line %d: syntax error", ps.line);
            else
                std::snprintf(error, error_size, "line %d: %s", ps.line, ps.message);
        }
        return 0;
    }
    return 1;
}

}  // namespace

int toml_parse(const char* text, size_t length, TomlDoc* doc, char* error, size_t error_size) {
    if (error != nullptr && error_size > 0) error[0] = 0;
    if (doc == nullptr) return 0;
    try {
        return parse_text(text, length, doc, error, error_size);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

int toml_read_text(const char* path, size_t size_limit, std::string* text, char* error, size_t error_size) {
    if (error != nullptr && error_size > 0) error[0] = 0;
    text->clear();
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return platform::write_error(error, error_size, "cannot open the file");
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // Checked before the resize, so an oversized file costs no memory. A failed seek or ftell
    // leaves -1 and is refused here as well.
    if (size < 0 || size_t(size) > size_limit) {
        std::fclose(file);
        if (error != nullptr && error_size > 0)
            std::snprintf(error, error_size, "the file is larger than %zu bytes", size_limit);
        return 0;
    }
    std::fseek(file, 0, SEEK_SET);
    try {
        text->resize(size_t(size));
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    const size_t got = std::fread(text->data(), 1, text->size(), file);
    std::fclose(file);
    // A short read fails the call, but text keeps its full size, so the result must be tested
    // before it is used.
    if (got != text->size()) return platform::write_error(error, error_size, "cannot read the file");
    return 1;
}

int toml_load_file(const char* path, size_t size_limit, TomlDoc* doc, char* error, size_t error_size) {
    // Cleared here because a failed read returns before toml_parse could do it.
    if (doc != nullptr) doc->entries.clear();
    std::string text;
    if (!toml_read_text(path, size_limit, &text, error, error_size)) return 0;
    return toml_parse(text.data(), text.size(), doc, error, error_size);
}

// The entries are destroyed; the TomlDoc itself stays the caller's and can be filled again. Null
// is ignored.
void toml_free(TomlDoc* doc) {
    if (doc != nullptr) doc->entries.clear();
}
