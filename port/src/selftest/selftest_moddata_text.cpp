// The moddata group's text bank: the disc's messages as glyph codes, the checks on
// mod texts, replacements directly, by table member names and by [text] ids, the
// room for replacements, reference nodes, and a dump of the whole bank that loads
// back to the same glyph codes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/selftest/selftest_moddata.h"

namespace {

constexpr int32_t kDiscMessages = 4791;
constexpr size_t kReasonBytes = 200;
constexpr uint16_t kHalfWidthBit = 0x2000;

// With plain set, an equal string is not enough: textbank_to_text must also set exact.
bool text_is(int32_t id, const char* want, bool plain = true) {
    char text[400];
    int exact = 0;
    textbank_to_text(id, text, sizeof text, &exact);
    return (!plain || exact) && std::strcmp(text, want) == 0;
}

// Needs both the refusal and the expected piece in its reason, so a text turned down for some
// other cause fails the check.
bool check_refuses(const char* text, const char* piece) {
    char reason[kReasonBytes] = {};
    return !textbank_check_text(text, reason, sizeof reason) && std::strstr(reason, piece);
}

int32_t codes_of(int32_t id, uint16_t* codes, int32_t max) { return textbank_get(id, codes, max); }

// Message 211's first codes equal message 210's first four.
bool reference_follows(int32_t want_210) {
    // 211 must expand to exactly four codes, and want_210 proves that the latest replacement of
    // 210 is in place: 7 for ABCDEFG, 9 for XYZW12345. Without it, two stale messages could agree
    // by chance.
    uint16_t a[64], b[64];
    const int32_t n211 = codes_of(211, a, 64), n210 = codes_of(210, b, 64);
    return n211 == 4 && n210 == want_210 && std::memcmp(a, b, 4 * sizeof(uint16_t)) == 0;
}

void bank(SelftestReporter& r) {
    textbank_install();
    r.check(textbank_disc_count() == kDiscMessages, "text: the bank has 4791 messages");
    char text[400];
    int exact = 0;
    r.check(textbank_to_text(183, text, sizeof text, &exact) > 3 && exact,
            "text: message 183 (monster 0's name) decodes to plain ASCII through the game's own base glyphs");
    // Letters and digits are represented by the sample words only; the loop adds the printable
    // punctuation except the dollar sign. That makes 18 + 31 = 49 characters, far below the 250
    // limit, so length cannot cause a refusal.
    std::string ascii = "Hello World. 0123 ";
    for (char c = '!'; c <= '~'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$') ascii += c;
    char reason[kReasonBytes];
    r.check(textbank_check_text(ascii.c_str(), reason, sizeof reason) &&
                textbank_check_text("two\nlines", reason, sizeof reason),
            "text: ASCII and a line break pass the check");
    r.check(check_refuses("", "empty"), "text: an empty text is refused");
    r.check(check_refuses("caf\xC3\xA9", "outside ASCII"), "text: a non-ASCII character is refused with a reason");
    // The escape is \t followed by "here", so the control character sits in the middle of the
    // text.
    r.check(check_refuses("tab\there", "control character"), "text: a control character is refused");
    // Looking for 250 in the reason means the refusal has to name the limit, not just reject the
    // 260 characters.
    r.check(check_refuses(std::string(260, 'x').c_str(), "250"), "text: more than 250 characters is refused");
    r.check(textbank_set(200, "Test Dragon", nullptr, 0, 0) == 1, "text: a message can be replaced");
    // The return value is the length, 4 + 1 + 6 = 11 with the space counted.
    r.check(textbank_to_text(200, text, sizeof text, &exact) == 11 && text_is(200, "Test Dragon"),
            "text: the replacement decodes to the same text");
    uint16_t codes[400];
    r.check(text_get_message(400, codes, 200) == 11,
            "text: the game's own decoder (text_get_message) expands the replacement to 11 glyph codes");
    textbank_set(201, "Line one\nLine two", nullptr, 0, 0);
    r.check(text_is(201, "Line one\nLine two"), "text: \\n becomes the game's newline glyph and comes back as \\n");
    // textbank_count() is itself the first id past the end, so together with -1 both edges of the
    // range are tried.
    r.check(!textbank_set(1, "x", nullptr, 0, 0) && !textbank_set(3, "x", nullptr, 0, 0) &&
                !textbank_set(textbank_count(), "x", nullptr, 0, 0) && !textbank_set(-1, "x", nullptr, 0, 0),
            "text: messages 0..3 (control messages) and ids outside the bank cannot be replaced");
    const uint16_t raw[3] = {0x2001, 0x2002, 0x2003};
    r.check(textbank_set(202, nullptr, raw, 3, 0) == 1 && codes_of(202, codes, 400) == 3 && codes[0] == 0x2001 &&
                codes[2] == 0x2003,
            "text: raw glyph codes can be given instead of a text");
    // The call stands on the left of && so that each of the 2000 replacements runs even after one
    // has failed. They cycle through ids 300 to 399, giving each message 20 replacements, so the
    // room has to cope with repeated replacement of the same ids.
    bool all = true;
    for (int32_t n = 0; n < 2000; ++n)
        all = textbank_set(300 + n % 100, "A message of moderate length for the capacity test, repeated.", nullptr, 0,
                           0) &&
              all;
    r.check(all, "text: 2000 replacements of 63 glyphs fit in the spare room");
    textbank_install();
    r.check(!text_is(200, "Test Dragon"), "text: a reset brings the original message back");

    textbank_set(210, "ABCDEFG", nullptr, 0, 0);
    textbank_set(211, "placeholder", nullptr, 0, 0);
    // The reference is written straight into 211's stored codes, which is why 211 was first given
    // a text of its own, long enough for two codes. 0x80D2 is 0x8000 for the last code plus 0xD2,
    // which is 210, so what remains of "placeholder" is no longer read. If no stored codes are
    // returned, 211 keeps its 11 glyphs and the next check fails on the length.
    if (uint16_t* stored = textbank_stored_codes(211)) {
        stored[0] = 0x4004;  // a reference node: the first 4 glyphs of ...
        stored[1] = 0x80D2;  // ... message 210, as the message's last code
    }
    r.check(reference_follows(7), "text: a reference node expands the first 4 glyphs of the message it names");
    // Only 210 changes here. 211 must now give XYZW, which shows that the reference is resolved
    // when the message is read and not copied when it was written.
    textbank_set(210, "XYZW12345", nullptr, 0, 0);
    r.check(reference_follows(9), "text: and follows the message when it is replaced");
    textbank_install();
    uint16_t a[64], b[64];
    const int32_t n211 = codes_of(211, a, 64);
    codes_of(210, b, 64);
    // Either another length or other codes will do, since the disc's own messages 210 and 211 have
    // no expected content here.
    r.check(!(n211 == 4 && std::memcmp(a, b, 4 * sizeof(uint16_t)) == 0),
            "text: a reset also removes the hand-made reference");
}

void through_tables(SelftestReporter& r) {
    // Both the tables and the text bank are put back before and after this part, because table
    // names end up as text replacements and must not leak into the next checks.
    gamedata_install();
    textbank_install();
    char first[kSelftestDataMessageBytes];
    // The result is compared with 0 for no refusals. The doubled backslash leaves \n as an escape
    // inside the mod text, so the loader has to turn it into the line break that text_is expects
    // for message 1868.
    r.check(selftest_apply_data("[monster.5]\nname = \"Sea Titan\"\nability.1.name = \"Tidal\"\n"
                                "battle_art_name = \"Wave\"\nspecial_desc = \"A big wave.\\nIt hurts.\"\n[marshal.1]\n"
                                "name = \"Captain Test\"\n[skill.2]\nname = \"Potion\"\n[text]\n10 = \"CUSTOM\"\n",
                                first, sizeof first) == 0,
            "text: names through the tables (monster.N.name, ability.N.name, Battle Art and Special names and "
            "descriptions, marshal and skill names) and [text] ids");
    // 0xB7 is 183, the message that bank() decodes as monster 0's name, so monster 5 is 188.
    r.check(text_is(188, "Sea Titan"), "text: monster.5.name replaces message 0xB7 + 5");
    // Ability names run three to a monster: 5 * 3 + 1 = 16, and 0x321 is 801, which gives 817.
    r.check(text_is(817, "Tidal"), "text: monster.5.ability.1.name replaces message 5 * 3 + 1 + 0x321");
    // 0x1AB is 427, so monster 5 lands on 432.
    r.check(text_is(432, "Wave"), "text: monster.5.battle_art_name replaces message 5 + 0x1AB");
    r.check(text_is(1868, "A big wave.\nIt hurts."),
            "text: monster.5.special_desc replaces message 5 + 0x747, with its line break");
    r.check(text_is(371, "Captain Test"), "text: marshal.1.name replaces message 0x172 + 1");
    // 0x552 is 1362, so skill 2 lands on 1364.
    r.check(text_is(1364, "Potion"), "text: skill.2.name replaces message 0x552 + 2");
    r.check(text_is(10, "CUSTOM"), "text: [text] 10 replaces message 10");
    // Each excerpt holds one mistake and is matched with a piece of its own message, so the
    // refusals cannot stand in for one another.
    r.check(selftest_data_refuses("[text]\n2 = \"x\"\n", "control messages") &&
                selftest_data_refuses("[text]\n9999 = \"x\"\n", "does not exist") &&
                selftest_data_refuses("[text]\n10 = \"caf\xC3\xA9\"\n", "outside ASCII") &&
                selftest_data_refuses("[text]\n10 = 5\n", "needs a string") &&
                selftest_data_refuses("[text]\nname = \"x\"\n", "message ids") &&
                selftest_data_refuses("[text]\n10 = []\n", "1 to 255"),
            "text: refusals ([text] ids 0..3, ids past the bank, non-ASCII, wrong type, a name instead of an id, "
            "empty glyph codes)");
    char text[400];
    // 8193 and 8194 are 0x2001 and 0x2002, in decimal as the mod text has them.
    r.check(selftest_apply_data("[text]\n11 = [8193, 8194]\n", first, sizeof first) == 0 &&
                textbank_to_text(11, text, sizeof text, nullptr) > 0,
            "text: [text] accepts raw glyph codes as an array");
    gamedata_install();
    textbank_install();
}

void dump(SelftestReporter& r) {
    textbank_install();
    // The disc's codes are kept before anything is written or changed, as the reference for the
    // comparison at the end.
    std::vector<std::vector<uint16_t>> original(kDiscMessages);
    for (int32_t id = 0; id < kDiscMessages; ++id) {
        uint16_t codes[199];
        const int32_t n = codes_of(id, codes, 199);
        original[size_t(id)].assign(codes, codes + n);
    }
    std::FILE* file = std::tmpfile();
    // A missing temporary file counts as a failure, so the round trip cannot be skipped unnoticed.
    if (file == nullptr) {
        r.check(false, "text dump: no temporary file");
        return;
    }
    textbank_write_mod_file(file);
    std::string text;
    // The stream was just written, so it must be repositioned before it is read. The text is taken
    // out before fclose, which also deletes the temporary file.
    std::rewind(file);
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
    // Every seventh message from 4 on is spoiled, 684 in all, so that the load has something to
    // restore; with an untouched bank, a dump that loaded nothing would still compare equal.
    // Starting at 4 avoids the control messages, which cannot be replaced.
    for (int32_t id = 4; id < kDiscMessages; id += 7) textbank_set(id, "scrambled", nullptr, 0, 0);
    char first[kSelftestDataMessageBytes];
    r.check(selftest_apply_data(text.c_str(), first, sizeof first) == 0,
            "text dump: the dump of the whole bank loads as a mod without a refusal");
    int32_t differ = 0;
    for (int32_t id = 0; id < kDiscMessages; ++id) {
        // The buffer is larger than the one used for the originals, leaving room for a message
        // that comes back longer to show up as a different length.
        uint16_t codes[399];
        const int32_t n = codes_of(id, codes, 399);
        const std::vector<uint16_t>& want = original[size_t(id)];
        if (size_t(n) == want.size() && std::equal(want.begin(), want.end(), codes)) continue;
        // All differences are counted, but only the first three are printed.
        if (differ++ < 3) std::printf("[selftest] text dump: message %d differs after the round trip\n", id);
    }
    r.check(differ == 0,
            "text dump: after loading the dump every one of the 4,791 messages has exactly its original glyph codes");
    r.check(text.find("[text.wide]") != std::string::npos,
            "text dump: the dump has a [text.wide] section (for the messages made of full-width glyphs)");
    // Drops the loaded dump, so that 200 and 201 differ from the disc only by the two lines that
    // follow.
    textbank_install();
    r.check(selftest_apply_data("[text]\n200 = \"AB\"\n[text.wide]\n201 = \"AB\"\n", first, sizeof first) == 0,
            "text wide: [text.wide] takes message ids like [text]");
    // The same two letters go in through both sections: [text] must give codes with bit 0x2000
    // set, [text.wide] codes without it.
    uint16_t half[8], full[8];
    r.check(codes_of(200, half, 8) == 2 && codes_of(201, full, 8) == 2 && (half[0] & kHalfWidthBit) &&
                full[0] != half[0] && !(full[0] & kHalfWidthBit),
            "text wide: the full-width glyphs are different cells without the half-width bit");
    r.check(text_is(201, "AB"), "text wide: and read back as the same ASCII letters");
    r.check(selftest_data_refuses("[text.foo]\n10 = \"x\"\n", "[text.wide]"),
            "text wide: any other [text.x] section is refused");
    textbank_install();
}

}  // namespace

// Each part installs a fresh bank at its start and leaves one behind, so a part can be changed
// without upsetting the others.
void selftest_moddata_text(SelftestReporter& r) {
    gamedata_init_once();
    bank(r);
    through_tables(r);
    dump(r);
}
