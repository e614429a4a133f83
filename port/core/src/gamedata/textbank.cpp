/*
 * Stores the messages as runs of 16-bit words in one growing pool, with a table that gives the
 * start of each message. Installing copies the disc's words in; later texts are encoded and
 * appended, and the message's table entry is moved to the new run. Reading walks the words from
 * the start to an end bit and expands references to parts of other messages on the way. Conversion
 * between ASCII and glyph codes rests on the first words of messages 0, 2 and 3, so the bank has
 * to be installed before anything is encoded. The mod file export reads each disc message back and
 * proves by encoding it again that its text form is faithful.
 */
#include "port/core/src/gamedata/textbank.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/error_text.h"
#include "port/core/src/gamedata/dol_tables.h"

namespace {

// Free room added to the first allocation, so that the pool seldom has to grow.
constexpr size_t kSpareWords = 524288;
constexpr int32_t kMaxSetCodes = 256;
// The base names of the new stages: 16 messages a stage, the short names 8 below
// the long forms. The placeholders go to the short names because those are what
// the map titles a base with (its panel and its notices); the long form is the
// text shown under the title, which stays empty until a mod writes it.
constexpr int32_t kNewStageBaseName = 5015;
constexpr int32_t kBaseNameStride = 16;
constexpr int32_t kFirstNewStage = 23;
constexpr int32_t kLastNewStage = 28;
constexpr int32_t kNewStageBases = 8;

// The full-width (Shift-JIS) forms of ASCII 0x20..0x7E, in ASCII order.
constexpr uint16_t kFullWidth[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258,
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265,
    0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272,
    0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165,
    0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D,
    0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A,
    0x816F, 0x8162, 0x8170, 0x8160,
};

// The table holds indices into the pool, not pointers, so it stays right when the pool moves.
// Words from used onward are spare and are not read as part of a message.
struct Bank {
    bool installed = false;
    uint32_t table[kTextBankCount] = {};
    std::vector<uint16_t> pool;
    size_t used = 0;
};
Bank g_bank;

// Makes room for that many words after used, doubling the pool until they fit. It leaves used
// alone: the caller appends and advances it. Growing may move the pool, so no pointer into it may
// be held across this call. When memory runs out it answers false and the bank stays as it was.
bool reserve(size_t words) {
    if (g_bank.used + words <= g_bank.pool.size()) return true;
    size_t capacity = g_bank.pool.empty() ? size_t(kTextDiscCodes) + kSpareWords : g_bank.pool.size();
    while (capacity < g_bank.used + words) capacity *= 2;
    try {
        g_bank.pool.resize(capacity, 0);
    } catch (...) {
        return false;
    }
    return true;
}

// The first word of messages 0, 2 and 3 gives the line break glyph, the first half-width glyph and
// the first full-width glyph. Callers mask off the flag bits.
uint16_t control_glyph(int32_t message) {
    const uint32_t start = g_bank.table[message];
    return start < g_bank.pool.size() ? g_bank.pool[start] : 0;
}

// ASCII and the Shift-JIS full-width forms of ASCII to glyph codes; other bytes
// (controls, newlines, unknown pairs) give nothing.
int32_t convert_line(const char* text, size_t length, uint16_t* codes, int32_t max, int full_width) {
    // Glyphs follow ASCII order from a base, and bit 0x2000 marks the half-width set. The flag
    // alone picks the width: a plain A and the full-width pair 0x8260 both give base + 33.
    const uint16_t base = full_width ? (control_glyph(3) & 0x1FFF) : ((control_glyph(2) & 0x1FFF) | 0x2000);
    int32_t count = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; i < length && count < max;) {
        const uint8_t c = p[i];
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        // A lead byte without a valid second byte falls through to the single-byte case below,
        // where it gives no code and is skipped alone.
        if (lead && i + 1 < length && ((p[i + 1] >= 0x40 && p[i + 1] <= 0x7E) || (p[i + 1] >= 0x80 && p[i + 1] <= 0xFC))) {
            const uint16_t pair = uint16_t(c << 8 | p[i + 1]);
            for (int k = 0; k < 95; ++k)
                if (kFullWidth[k] == pair) {
                    codes[count++] = uint16_t(base + k);
                    break;
                }
            // Both bytes are consumed even when the pair is not in the table, so the second one is
            // not taken for an ASCII character.
            i += 2;
            continue;
        }
        if (c >= 0x20 && c <= 0x7E) codes[count++] = uint16_t(base + (c - 32));
        ++i;
    }
    return count;
}

// One unit (a word or a two-word reference) at pos, expanded into codes.
// Answers the unit's size in words; sets ends when its last word ends the message.
size_t take_unit(size_t pos, uint16_t* codes, int32_t max, int32_t& stored, bool& ends, int depth);

void expand_reference(uint16_t first, uint16_t second, uint16_t* codes, int32_t max, int32_t& stored, int depth) {
    // The disc holds no cycles; a hand-made one stops here instead of running forever.
    if (depth > 16) return;
    // The first word packs a skip and a length, the second a message id. With 0x4083 and 0x8005,
    // the run starts 2 words into message 5 and covers 3 words, and the top bit of the second word
    // ends the outer message. The id has 14 bits, at most 16383, so it stays inside the table.
    const uint32_t named = second & 0x3FFF;
    size_t pos = size_t(g_bank.table[named]) + ((first >> 6) & 0x7F);
    int32_t remaining = first & 0x3F;
    while (remaining > 0 && pos < g_bank.used) {
        bool ends = false;
        const size_t words = take_unit(pos, codes, max, stored, ends, depth + 1);
        // The length counts stored words, not glyphs, so a nested reference costs 2 whatever it
        // expands to. It may bring the count to -1, which ends the loop as 0 does.
        remaining -= int32_t(words);
        pos += words;
        // The end of the named message stops only this run. Whether the outer message goes on is
        // decided by the reference's own second word.
        if (ends) break;
    }
}

size_t take_unit(size_t pos, uint16_t* codes, int32_t max, int32_t& stored, bool& ends, int depth) {
    const uint16_t word = g_bank.pool[pos];
    // A reference needs its second word, so a marked word in the last used place is read as a
    // plain glyph and ends the message.
    if ((word & 0x4000) == 0 || pos + 1 >= g_bank.used) {
        // Codes past max are dropped while the walk goes on, so the count never passes the
        // caller's buffer.
        if (stored < max) codes[stored++] = word & 0x3FFF;
        ends = (word & 0x8000) != 0 || pos + 1 >= g_bank.used;
        return 1;
    }
    const uint16_t second = g_bank.pool[pos + 1];
    expand_reference(word, second, codes, max, stored, depth);
    ends = (second & 0x8000) != 0;
    return 2;
}

void write_quoted(std::string& out, const char* text) {
    out += '"';
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += *p;
        } else if (*p == '\n') {
            out += "\\n";
        } else {
            out += *p;
        }
    }
    out += '"';
}

// Encodes the text again and compares it with the stored codes. Readable text alone proves too
// little: a message that mixes both widths reads fine but fits neither encoding.
bool reproduces(const char* text, const uint16_t* codes, int32_t count, int full_width) {
    // One place more than the 399 codes the export reads, so a longer result shows up as a
    // different count.
    uint16_t again[400];
    const int32_t n = textbank_encode(text, again, 400, full_width);
    return n == count && std::memcmp(again, codes, sizeof(uint16_t) * size_t(count)) == 0;
}

}  // namespace

void textbank_install() {
    // Set before the work, so a failed install is not tried again by textbank_ensure. After a
    // failed allocation used stays 0 and reads give no codes.
    g_bank.installed = true;
    g_bank.pool.clear();
    g_bank.used = 0;
    std::memset(g_bank.table, 0, sizeof g_bank.table);
    doldata_load_once();
    const uint32_t* offsets = nullptr;
    const uint16_t* codes = nullptr;
    if (!reserve(kTextDiscCodes)) return;
    if (!doldata_text_bank(&offsets, &codes)) {
        g_bank.pool[0] = 0x8000;  // every message is empty
        g_bank.used = kTextDiscCodes;
        return;
    }
    std::memcpy(g_bank.table, offsets, sizeof(uint32_t) * kTextDiscMessages);
    // Ids above the disc's range share the words of message 1 until they are set or aliased.
    for (int32_t id = kTextDiscMessages; id < kTextBankCount; ++id) g_bank.table[id] = g_bank.table[1];
    std::memcpy(g_bank.pool.data(), codes, sizeof(uint16_t) * kTextDiscCodes);
    // The table and the pool must be filled before the names below are encoded, because the
    // encoder takes its base glyphs from the bank itself.
    g_bank.used = kTextDiscCodes;
    // The new stages' base names start as "Base n" until a mod names them.
    for (int32_t base = 1; base <= kNewStageBases; ++base) {
        char text[16];
        std::snprintf(text, sizeof text, "Base %d", base);
        uint16_t encoded[16];
        const int32_t n = textbank_encode(text, encoded, 16, 0);
        if (n <= 0 || !reserve(size_t(n))) break;
        const uint32_t start = uint32_t(g_bank.used);
        for (int32_t k = 0; k < n; ++k) g_bank.pool[g_bank.used++] = uint16_t((encoded[k] & 0x3FFF) | (k == n - 1 ? 0x8000 : 0));
        // One stored copy serves all six stages. Base 1 of stage 23 is message 5015 + 16 * 23 =
        // 5383, and base 8 of stage 28 is 5470.
        for (int32_t stage = kFirstNewStage; stage <= kLastNewStage; ++stage)
            g_bank.table[kNewStageBaseName + kBaseNameStride * stage + base - 1] = start;
    }
}

void textbank_ensure() {
    if (!g_bank.installed) textbank_install();
}

int32_t textbank_count() { return kTextBankCount; }
int32_t textbank_disc_count() { return kTextDiscMessages; }

// Fills codes with the message, references expanded and flag bits removed, and answers how many
// were stored. It does not install the bank: before that, the answer is 0.
int32_t text_get_message(int32_t max, uint16_t* codes, int32_t id) {
    if (id < 0 || id >= kTextBankCount || codes == nullptr || g_bank.used == 0) return 0;
    int32_t stored = 0;
    size_t pos = g_bank.table[id];
    while (pos < g_bank.used) {
        bool ends = false;
        pos += take_unit(pos, codes, max, stored, ends, 0);
        if (ends) break;
    }
    return stored;
}

int32_t textbank_get(int32_t id, uint16_t* codes, int32_t max) {
    if (id < 0 || id >= kTextBankCount) return 0;
    return text_get_message(max, codes, id);
}

// Takes the text when there is one, else the codes. The new run is appended and the old one stays
// in the pool, so an alias made earlier keeps the old words, while a reference that names this id
// follows the table to the new ones.
int textbank_set(int32_t id, const char* text, const uint16_t* codes, int32_t count, int full_width) {
    textbank_ensure();
    // Messages 0 to 3 supply the glyph bases and the line break, so changing them would shift the
    // encoding of all later texts.
    if (id < 4 || id >= kTextBankCount) return 0;
    uint16_t encoded[kMaxSetCodes];
    if (text != nullptr) {
        char ignored[8] = {};
        // The limit of 250 characters, with at most one code for each, keeps a text within the 256
        // codes of the buffer.
        if (!textbank_check_text(text, ignored, sizeof ignored)) return 0;
        count = textbank_encode(text, encoded, kMaxSetCodes, full_width);
        codes = encoded;
    }
    if (codes == nullptr || count < 1 || count > kMaxSetCodes) return 0;
    if (!reserve(size_t(count))) return 0;
    const uint32_t start = uint32_t(g_bank.used);
    // Only the low 14 bits are kept, so a given code can neither end the message early nor form a
    // reference. The last one gets the end bit.
    for (int32_t k = 0; k < count; ++k)
        g_bank.pool[g_bank.used++] = uint16_t((codes[k] & 0x3FFF) | (k == count - 1 ? 0x8000 : 0));
    g_bank.table[id] = start;
    return 1;
}

// The pointer leads into the pool and goes stale when a later set has to grow it. The words are
// raw, with end and reference bits still in place.
uint16_t* textbank_stored_codes(int32_t id) {
    textbank_ensure();
    if (id < 0 || id >= kTextBankCount || g_bank.table[id] >= g_bank.used) return nullptr;
    return &g_bank.pool[g_bank.table[id]];
}

int textbank_set_text(int32_t id, const char* text, const uint16_t* codes, int32_t count) {
    return textbank_set(id, text, codes, count, 0);
}

// Copies the start index, not the words. Setting the source message afterwards does not change the
// alias.
int textbank_alias(int32_t id, int32_t from) {
    textbank_ensure();
    if (id < kTextDiscMessages || id >= kTextBankCount || from < 0 || from >= kTextBankCount) return 0;
    g_bank.table[id] = g_bank.table[from];
    return 1;
}

int textbank_check_text(const char* text, char* error, size_t error_size) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0) return platform::write_error(error, error_size, "the text is empty");
    if (length > 250)
        return platform::write_error(error, error_size, "the text is %zu characters long (250 at most)", length);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c >= 0x80)
            return platform::write_error(
                error, error_size,
                "the text has a character outside ASCII (byte 0x%02X at position %zu); the game's font table is "
                "reached with plain ASCII and \\n here, or with an array of glyph codes",
                c, i + 1);
        if ((c < 0x20 || c > 0x7E) && c != '\n')
            return platform::write_error(
                error, error_size,
                "the text has a control character (0x%02X at position %zu); use \\n for a line break", c, i + 1);
    }
    return 1;
}

// Works line by line and puts the glyph of message 0 for each line break: A, a break and B give
// three codes. The result has no end bit; whoever stores it adds one.
int32_t textbank_encode(const char* text, uint16_t* codes, int32_t max, int full_width) {
    if (text == nullptr || codes == nullptr || max <= 0) return 0;
    const uint16_t newline = control_glyph(0) & 0x1FFF;
    int32_t count = 0;
    const char* line = text;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? size_t(end - line) : std::strlen(line);
        // Only the first 255 bytes of a longer line are converted. The next line still starts
        // after the real line break.
        if (length > 255) length = 255;
        if (length > 0) count += convert_line(line, length, codes + count, max - count, full_width);
        if (end == nullptr) break;
        if (count < max) codes[count++] = newline;
        line = end + 1;
    }
    return count;
}

// The reverse of the encoder. A glyph that is neither a line break nor in the two ASCII runs is
// written as {gXXXX} and clears exact. The flag speaks of such glyphs only, not of a text cut
// short by the buffer. An id outside the bank gives size_t(-1).
size_t textbank_to_text(int32_t id, char* text, size_t size, int* exact) {
    if (id < 0 || id >= kTextBankCount) return size_t(-1);
    uint16_t codes[299];
    const int32_t count = text_get_message(299, codes, id);
    const uint16_t half = control_glyph(2) & 0x1FFF, full = control_glyph(3) & 0x1FFF;
    const uint16_t newline = control_glyph(0) & 0x1FFF;
    int is_exact = 1;
    size_t used = 0;
    if (text != nullptr && size > 0) text[0] = 0;
    for (int32_t k = 0; k < count && text != nullptr; ++k) {
        // The longest piece is the 7 characters of {gXXXX} plus the closing zero, so 13 free bytes
        // are enough for one more turn.
        if (size - used < 13) break;
        const uint16_t code = codes[k];
        const uint16_t index = code & 0x1FFF;
        const bool half_width = (code & 0x2000) != 0;
        if (index == newline) {
            text[used++] = '\n';
        } else if (half_width && index >= half && index <= half + 94) {
            // A code 33 above the base becomes 33 + 32 = 65, the letter A.
            text[used++] = char(index - half + 32);
        } else if (!half_width && index >= full && index <= full + 94) {
            text[used++] = char(index - full + 32);
        } else {
            used += size_t(std::snprintf(text + used, size - used, "{g%04X}", code & 0x3FFF));
            is_exact = 0;
        }
        text[used] = 0;
    }
    if (exact != nullptr) *exact = is_exact;
    return used;
}

// Tries half-width text, then full-width text, then bare codes for each message. Full-width
// entries are gathered apart because their section comes last. The answer is the number of
// messages written, or 0 when the file is null or takes fewer bytes than given.
int32_t textbank_write_mod_file(FILE* file) {
    textbank_ensure();
    std::string out =
        "# Text bank of the game: message id = text. Half-width ASCII text is a string; a message the converter cannot "
        "reproduce exactly is given as\n# its glyph codes; messages made of full-width glyphs are in [text.wide].\n"
        "[text]\n";
    std::string wide;
    int32_t written = 0, as_codes = 0, full_count = 0;
    for (int32_t id = 4; id < kTextDiscMessages; ++id) {
        uint16_t codes[399];
        const int32_t count = text_get_message(399, codes, id);
        if (count < 1) continue;
        char text[2400];
        int exact = 0;
        textbank_to_text(id, text, sizeof text, &exact);
        // The text is built from at most 299 codes, so a longer message fails this count
        // comparison and goes out as codes.
        if (exact && reproduces(text, codes, count, 0)) {
            out += std::to_string(id) + " = ";
            write_quoted(out, text);
            out += '\n';
            ++written;
            continue;
        }
        if (exact && reproduces(text, codes, count, 1)) {
            wide += std::to_string(id) + " = ";
            write_quoted(wide, text);
            wide += '\n';
            ++written;
            ++full_count;
            continue;
        }
        out += "# " + std::to_string(id) + ": " +
               (exact ? "not reproduced exactly by the converter; the glyph codes" : "has glyphs outside ASCII") + "\n";
        out += std::to_string(id) + " = [";
        for (int32_t k = 0; k < count; ++k) {
            if (k) out += ", ";
            out += std::to_string(codes[k] & 0x3FFF);
        }
        out += "]\n";
        ++written;
        ++as_codes;
    }
    out += "\n[text.wide]\n" + wide;
    char footer[96];
    std::snprintf(footer, sizeof footer, "\n# %d messages as glyph codes, %d full-width\n", as_codes, full_count);
    out += footer;
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size()) return 0;
    return written;
}
