/*
 * Reads and writes the versus session text and the one-line team text inside it.
 * versus_session_load checks and reads a file and passes its text to versus_session_parse, which
 * splits it into lines and sends each key to session_key or player_key, depending on the section.
 * Team values go through a small cursor parser. Both parsers fill a local copy and assign it to
 * the caller's object at the very end, so a refused text changes nothing. The two format functions
 * write text in the same grammar and share the word tables with the readers.
 */
#include "port/src/versus/versus_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "port/src/system/os_services.h"


namespace {

// Compared with the raw line before trimming, so a line may hold up to 511 bytes, blanks included.
constexpr size_t kMaxLine = 512;
// Room for the longest team text: 7 characters for '255@255' and 23 for each of three monsters
// such as '; 65535@255+200+201+202', 76 in all plus the terminator.
constexpr int kTeamTextBytes = 160;

// A word's position in its table is the value stored in the session, so reordering a table changes
// the meaning of the rules; 'both' and 'loser' must stay at 0 and 1, as versus_may_change expects.
// The nullptr ends the search in word_index. kOnOff has none and is only indexed by the writer.
const char* const kFormats[] = {"single", "best_of", "first_to", nullptr};
const char* const kLevels[] = {"any", "fixed", "cap", nullptr};
const char* const kChanges[] = {"both", "loser", "none", nullptr};
const char* const kArenaOrders[] = {"rotate", "random", nullptr};
const char* const kTimes[] = {"day", "evening", "night", nullptr};
const char* const kAtEnd[] = {"stay", "title", "quit", nullptr};
const char* const kControllers[] = {"human", "computer", "remote", nullptr};
const char* const kOnOff[] = {"off", "on"};


// Carriage returns are cut from the end as well, so files with CR LF line ends read the same.
std::string trim(const std::string& s) {
    size_t a = 0;
    while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
    size_t b = s.size();
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return s.substr(a, b - a);
}

int word_index(const char* const* words, const std::string& word) {
    for (int i = 0; words[i] != nullptr; ++i)
        if (word == words[i]) return i;
    return -1;
}

// "word N" or a word alone: the word's index and N (0 when alone); -1 when malformed.
int word_and_number(const char* const* words, const std::string& value, int alone_index, unsigned long high,
                    unsigned long* number) {
    // Without a space find gives npos, and substr(0, npos) then takes the whole value as the word.
    const size_t space = value.find(' ');
    const std::string word = value.substr(0, space);
    const int index = word_index(words, word);
    if (index < 0) return -1;
    // The word at alone_index refuses a number and the others demand one: 'single' is taken,
    // 'single 3' and 'best_of' are not, and 'best_of 5' gives index 1 with number 5.
    if (index == alone_index) return space == std::string::npos ? index : -1;
    if (space == std::string::npos) return -1;
    // The lower bound of 1 also refuses 'best_of 0'.
    return versus_read_number(trim(value.substr(space + 1)).c_str(), 1, high, number) ? index : -1;
}

// The value's sentence of a session key, or an empty string when it was taken.
std::string session_key(VersusSession& s, const std::string& key, const std::string& value, bool* known) {
    // Each branch either stores the value or writes its sentence into why; an empty why at the end
    // means the value was taken.
    VersusRules& r = s.rules;
    char why[300] = "";
    unsigned long n = 0;
    *known = true;
    if (key == "version") {
        // The number is checked and then dropped. A text without a version line is read as well,
        // since nothing asks for the key.
        if (!versus_read_number(value.c_str(), 1, 1, &n))
            std::snprintf(why, sizeof why, "version %s (this program reads version 1)", value.c_str());
    } else if (key == "seed") {
        // The upper bound matters where unsigned long has 64 bits: a larger seed is refused
        // instead of being cut by the cast.
        if (versus_read_number(value.c_str(), 0, 0xFFFFFFFFul, &n)) s.seed = static_cast<uint32_t>(n);
        else std::snprintf(why, sizeof why, "seed '%s' (a 32-bit number, 0x... for hex)", value.c_str());
    } else if (key == "format") {
        const int f = word_and_number(kFormats, value, 0, kVersusMaxRounds, &n);
        if (f < 0) {
            std::snprintf(why, sizeof why, "format: single, best_of N or first_to N (N 1..%d)", kVersusMaxRounds);
        } else {
            r.format = static_cast<uint8_t>(f);
            // n stays 0 for 'single', so the round count is set to 1 here.
            r.rounds = f == 0 ? 1 : static_cast<uint8_t>(n);
        }
    } else if (key == "levels") {
        const int l = word_and_number(kLevels, value, 0, kVersusMaxLevel, &n);
        if (l < 0) {
            std::snprintf(why, sizeof why, "levels: any, fixed N or cap N (N 1..%d)", kVersusMaxLevel);
        } else {
            r.levels = static_cast<uint8_t>(l);
            // 'any' carries no number; the level field then holds the maximum.
            r.level = l == 0 ? kVersusMaxLevel : static_cast<uint8_t>(n);
        }
    } else if (key == "gods" || key == "fusions" || key == "round_reset" || key == "test_same_seed") {
        // Four switches share this branch. test_same_seed is the fall-through of the chain, so a
        // key added to the condition needs its own test here, or it would set that field.
        uint8_t* flag = key == "gods" ? &r.gods : key == "fusions" ? &r.fusions
                        : key == "round_reset"   ? &s.round_reset
                                                 : &s.test_same_seed;
        if (!versus_read_switch(value.c_str(), flag)) std::snprintf(why, sizeof why, "%s: on or off", key.c_str());
    } else if (key == "cards") {
        if (versus_read_number(value.c_str(), 0, 3, &n)) r.cards = static_cast<uint8_t>(n);
        else std::snprintf(why, sizeof why, "cards: 0..3");
    } else if (key == "draw_replays") {
        if (versus_read_number(value.c_str(), 0, 9, &n)) r.draw_replays = static_cast<uint8_t>(n);
        else std::snprintf(why, sizeof why, "draw_replays: 0..9");
    } else if (key == "changes") {
        const int c = word_index(kChanges, value);
        if (c >= 0) r.changes = static_cast<uint8_t>(c);
        else std::snprintf(why, sizeof why, "changes: both, loser or none");
    } else if (key == "arena") {
        // A second arena line replaces the first list instead of adding to it.
        r.arena_count = 0;
        size_t start = 0;
        bool ok = true;
        for (;;) {
            const size_t comma = value.find(',', start);
            const std::string piece = trim(value.substr(start, comma == std::string::npos ? std::string::npos
                                                                                            : comma - start));
            // The count is tested before the number is read, which keeps the write below inside
            // the array. An empty piece is not a number, so '1,,2', '1,' and an empty value are
            // all refused, while '1, 2' passes because each piece is trimmed.
            if (r.arena_count == kVersusMaxArenas || !versus_read_number(piece.c_str(), 0, 255, &n)) {
                ok = false;
                break;
            }
            r.arenas[r.arena_count++] = static_cast<uint8_t>(n);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!ok)
            std::snprintf(why, sizeof why, "arena: 1 to %d arena numbers separated by commas", kVersusMaxArenas);
    } else if (key == "arena_order") {
        const int o = word_index(kArenaOrders, value);
        if (o >= 0) r.arena_order = static_cast<uint8_t>(o);
        else std::snprintf(why, sizeof why, "arena_order: rotate or random");
    } else if (key == "time") {
        int t = word_index(kTimes, value);
        // The words are tried first, then the plain index: 'night' and '2' both store 2.
        if (t < 0 && versus_read_number(value.c_str(), 0, 2, &n)) t = static_cast<int>(n);
        if (t >= 0) r.time = static_cast<uint8_t>(t);
        else std::snprintf(why, sizeof why, "time: day, evening, night or 0..2");
    } else if (key == "stalemate_cap" || key == "turn_time") {
        const unsigned long high = key == "stalemate_cap" ? kVersusMaxStalemateCap : kVersusMaxTurnTime;
        uint16_t* field = key == "stalemate_cap" ? &r.stalemate_cap : &r.turn_time;
        // Zero is the stored form of 'off', so '0' is accepted with the same meaning.
        if (value == "off") *field = 0;
        else if (versus_read_number(value.c_str(), 0, high, &n)) *field = static_cast<uint16_t>(n);
        else std::snprintf(why, sizeof why, "%s: off or 1..%lu", key.c_str(), high);
    } else if (key == "at_end") {
        const int a = word_index(kAtEnd, value);
        if (a >= 0) s.at_end = static_cast<uint8_t>(a);
        else std::snprintf(why, sizeof why, "at_end: stay, title or quit");
    } else {
        *known = false;
    }
    return why;
}

std::string player_key(VersusPlayer& p, const std::string& key, const std::string& value, bool* known) {
    char why[300] = "";
    *known = true;
    if (key == "name") {
        // The longest name is one byte shorter than the field, which keeps a terminator.
        if (value.size() >= kVersusNameBytes) {
            std::snprintf(why, sizeof why, "name: at most %d bytes", static_cast<int>(kVersusNameBytes - 1));
        } else {
            // Clearing the whole field first leaves no bytes of an earlier, longer name behind the
            // new one.
            std::memset(p.name, 0, sizeof p.name);
            std::memcpy(p.name, value.data(), value.size());
        }
    } else if (key == "controller") {
        const int c = word_index(kControllers, value);
        if (c >= 0) p.controller = static_cast<uint8_t>(c);
        else std::snprintf(why, sizeof why, "controller: human, computer or remote");
    } else if (key == "hide_menu") {
        if (!versus_read_switch(value.c_str(), &p.hide_menu)) std::snprintf(why, sizeof why, "hide_menu: on or off");
    } else if (key == "team") {
        // The return value is not needed: on failure the team parser leaves its sentence in why,
        // and that reports the error to the caller.
        versus_team_parse(value.c_str(), &p.team, why, sizeof why);
    } else {
        *known = false;
    }
    return why;
}

// A team text's reading position.
struct TeamCursor {
    // Points into the caller's text, which must outlive the cursor. Nothing is copied.
    const char* p;
    // Skips spaces only; a tab inside a team text makes it malformed.
    void blanks() {
        while (*p == ' ') ++p;
    }
    // A number that begins with a digit (automatic base), below limit.
    bool number(unsigned long limit, unsigned long* out, int base = 0) {
        blanks();
        // strtoul would skip white space and accept a sign by itself; asking for a digit first
        // rules out '-1' and '+5'. The latter matters because '+' introduces a card.
        if (*p < '0' || *p > '9') return false;
        char* end = nullptr;
        errno = 0;
        *out = std::strtoul(p, &end, base);
        // errno is cleared before the call because strtoul sets it on overflow but does not reset
        // it on success.
        if (errno != 0 || end == p) return false;
        p = end;
        // The cursor has already moved and *out is already written when the limit fails, so
        // callers must drop both on false.
        return *out < limit;
    }
};

enum class ItemResult { Ok, Malformed, BadCard };

// Reads one 'id@level' with up to three '+card' parts and stops at the first character that is
// none of these, leaving the separator to the caller. On failure m may be half filled, which is
// harmless because the caller passes a monster of its local team.
ItemResult monster_item(TeamCursor& c, VersusMonster& m, unsigned long* card_value) {
    unsigned long id = 0, level = 0;
    if (!c.number(65536, &id)) return ItemResult::Malformed;
    c.blanks();
    if (*c.p != '@') return ItemResult::Malformed;
    ++c.p;
    // Levels are read in base 10, so '@010' is level 10. Ids and cards use the automatic base,
    // where '010' is 8 and '0x10' is 16.
    if (!c.number(256, &level, 10)) return ItemResult::Malformed;
    m.id = static_cast<uint16_t>(id);
    m.level = static_cast<uint8_t>(level);
    // Slots without a '+card' keep this mark. A byte fill is enough because a card is one byte.
    std::memset(m.cards, kVersusNoCard, sizeof m.cards);
    for (int k = 0;; ++k) {
        c.blanks();
        if (*c.p != '+') return ItemResult::Ok;
        // A fourth '+' is refused before anything is written past the third slot.
        if (k == 3) return ItemResult::Malformed;
        ++c.p;
        unsigned long card = 0;
        // The wide limit lets a number such as 300 through, so the message can name the card
        // instead of calling the whole item malformed.
        if (!c.number(~0ul, &card)) return ItemResult::Malformed;
        if (card >= 256) {
            *card_value = card;
            return ItemResult::BadCard;
        }
        m.cards[k] = static_cast<uint8_t>(card);
    }
}

}  // namespace

bool versus_read_number(const char* text, unsigned long low, unsigned long high, unsigned long* out) {
    // strtoul would accept these first characters: a minus sign would wrap to a huge value, and an
    // empty text would read as 0.
    if (text == nullptr || *text == '\0' || *text == '-' || *text == '+' || *text == ' ') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 0);
    // The text must be used up to its terminator: '12a' is refused, '0x10' reads as 16. *out is
    // written only after this test.
    if (errno != 0 || *end != '\0' || n < low || n > high) return false;
    *out = n;
    return true;
}

// The words are matched exactly, in lower case. For any other text *out keeps its value, so a
// caller's default survives.
bool versus_read_switch(const char* text, uint8_t* out) {
    static const char* const kOn[] = {"1", "on", "true", "yes"};
    static const char* const kOff[] = {"0", "off", "false", "no"};
    for (const char* w : kOn)
        if (std::strcmp(text, w) == 0) return *out = 1, true;
    for (const char* w : kOff)
        if (std::strcmp(text, w) == 0) return *out = 0, true;
    return false;
}

int versus_team_parse(const char* text, VersusTeam* team, char* msg, int size) {
    // Everything is read into this local team, and *team is assigned after the last check. A valid
    // text is '3@20; 100@15+7, 101@15, 102@15'.
    VersusTeam t;
    versus_team_clear(&t);
    TeamCursor c{text};
    unsigned long marshal = 0, level = 0;
    c.blanks();
    bool ok = c.number(256, &marshal);
    if (ok) {
        c.blanks();
        ok = *c.p == '@';
        if (ok) ++c.p;
    }
    if (ok) ok = c.number(256, &level, 10);
    if (ok) {
        // The marshal carries no cards.
        c.blanks();
        // Tested here so that a card on the marshal gets the sentence about the whole form, not
        // the one about a missing separator.
        ok = *c.p != '+';
    }
    if (!ok) return versus_refuse(msg, size, "team '%s': expected 'marshal@level; id@level[+card...], id@level, id@level'", text);
    t.marshal = static_cast<uint8_t>(marshal);
    t.marshal_level = static_cast<uint8_t>(level);
    // A semicolon sets the marshal apart; commas stand between the monsters.
    const char separators[3] = {';', ',', ','};
    for (int i = 0; i < 3; ++i) {
        c.blanks();
        if (*c.p != separators[i])
            return versus_refuse(msg, size, "team '%s': three monsters after the marshal ('%c' expected)", text, separators[i]);
        ++c.p;
        unsigned long card = 0;
        switch (monster_item(c, t.monster[i], &card)) {
        case ItemResult::Ok: break;
        case ItemResult::Malformed:
            return versus_refuse(msg, size, "team '%s': monster %d is not 'id@level[+card...]'", text, i + 1);
        case ItemResult::BadCard: return versus_refuse(msg, size, "team '%s': card %ld", text, static_cast<long>(card));
        }
    }
    c.blanks();
    // Catches a fourth monster or any other leftover text, and quotes it from where reading
    // stopped.
    if (*c.p != '\0') return versus_refuse(msg, size, "team '%s': unexpected '%s' after three monsters", text, c.p);
    *team = t;
    return 1;
}

int versus_team_format(const VersusTeam* team, char* buf, int size) {
    std::string out = std::to_string(team->marshal) + "@" + std::to_string(team->marshal_level);
    for (int i = 0; i < 3; ++i) {
        const VersusMonster& m = team->monster[i];
        out += i == 0 ? "; " : ", ";
        out += std::to_string(m.id) + "@" + std::to_string(m.level);
        // Empty slots are skipped, so a gap closes on the way: cards 7, none, 9 are written '+7+9'
        // and read back into the first two slots.
        for (uint8_t card : m.cards)
            if (card != kVersusNoCard) out += "+" + std::to_string(card);
    }
    // The text is built whole before its size is known to fit; on -1 the buffer has not been
    // touched.
    if (buf == nullptr || out.size() + 1 > static_cast<size_t>(size)) return -1;
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

int versus_session_parse(const char* text, VersusSession* session, char* msg, int size) {
    VersusSession s;
    versus_session_defaults(&s);
    // -1 stands for the lines before the first section. No section leads back to it, so session
    // keys must come before [player.1] and [player.2].
    int player = -1;
    int line_number = 0;
    // Testing line_number lets an empty text make one pass, which ends at the break below; it then
    // answers 1 with the default session.
    for (const char* at = text; *at != '\0' || line_number == 0;) {
        ++line_number;
        const char* end = std::strchr(at, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (length >= kMaxLine) return versus_refuse(msg, size, "line %d: too long", line_number);
        const std::string line = trim(std::string(at, length));
        // Moved on before the line is looked at, so blank lines and comments need no handling of
        // their own.
        at = end != nullptr ? end + 1 : at + length;
        if (!line.empty() && line[0] != '#' && line[0] != ';') {
            if (line[0] == '[') {
                if (line == "[player.1]") player = 0;
                else if (line == "[player.2]") player = 1;
                else
                    return versus_refuse(msg, size, "line %d: unknown section %s ([player.1] or [player.2])", line_number,
                                  line.c_str());
            } else {
                // The first '=' splits the line, so a value may contain more of them: 'name = a=b'
                // gives the name 'a=b'.
                const size_t eq = line.find('=');
                if (eq == std::string::npos) return versus_refuse(msg, size, "line %d: 'key = value' expected", line_number);
                const std::string key = trim(line.substr(0, eq));
                const std::string value = trim(line.substr(eq + 1));
                bool known = false;
                const std::string why = player < 0 ? session_key(s, key, value, &known)
                                                   : player_key(s.player[player], key, value, &known);
                // Tested before the sentence, because an unknown key leaves why empty and would
                // otherwise pass as taken.
                if (!known)
                    return versus_refuse(msg, size, "line %d: unknown key '%s'%s", line_number, key.c_str(),
                                  player < 0 ? "" : " in a [player] section");
                if (!why.empty()) return versus_refuse(msg, size, "line %d: %s", line_number, why.c_str());
            }
        }
        if (end == nullptr) break;
    }
    *session = s;
    return 1;
}

int versus_session_load(const char* path, VersusSession* session, char* msg, int size) {
    // A folder opens for reading and its size reads as huge; a pipe nobody writes to
    // would hold the start for ever.
    const OsPathKind kind = os_path_kind(path);
    // Both refusals come before fopen, since opening a pipe could already block.
    if (kind == OsPathKind::folder) return versus_refuse(msg, size, "%s: is a folder, not a session file", path);
    if (kind == OsPathKind::other)
        return versus_refuse(msg, size, "%s: is a pipe, a device or a socket, not a session file", path);
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return versus_refuse(msg, size, "%s: cannot be opened", path);
    // Stays -1 when the seek fails, so the size test below refuses the file as well.
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || static_cast<unsigned long>(length) > kVersusSessionFileMax) {
        std::fclose(file);
        return versus_refuse(msg, size, "%s: not a session file (%ld bytes)", path, length);
    }
    // A system file (under /proc) tells no size and would read as a session of the default rules.
    if (length == 0) {
        std::fclose(file);
        return versus_refuse(msg, size, "%s: is empty or tells no size (a system file), not a session file", path);
    }
    std::rewind(file);
    std::string text(static_cast<size_t>(length), '\0');
    const size_t got = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    // Cuts the text to what was actually read, in case the file gave fewer bytes than its size
    // promised.
    text.resize(got);
    // The line's sentence names the file it is in: a caller may read several.
    char why[400];
    // The parser writes into its own buffer, as its sentence becomes an argument of the message
    // written to msg. It also stops at the first zero byte, the text being passed as a C string.
    if (versus_session_parse(text.c_str(), session, why, sizeof why)) return 1;
    return versus_refuse(msg, size, "%s: %s", path, why);
}

// Writes the session keys first and the player sections last, the order versus_session_parse
// depends on. Most fields that pick a word are range-checked first, so a value outside its table
// gives a fallback word instead of a read past the table.
int versus_session_format(const VersusSession* s, char* buf, int size) {
    const VersusRules& r = s->rules;
    std::string out = "# Marrowgate Kingdom versus session (docs/versus-core.md)\nversion = 1\n";
    char line[200];
    std::snprintf(line, sizeof line, "seed = 0x%08X\n", s->seed);
    out += line;
    // The word without a number is written apart, because the reader refuses 'single 1' and 'any
    // 99'.
    if (r.format == 0 || r.format > 2) out += "format = single\n";
    else out += std::string("format = ") + kFormats[r.format] + " " + std::to_string(r.rounds) + "\n";
    if (r.levels == 0 || r.levels > 2) out += "levels = any\n";
    else out += std::string("levels = ") + kLevels[r.levels] + " " + std::to_string(r.level) + "\n";
    out += std::string("gods = ") + kOnOff[r.gods != 0] + "\nfusions = " + kOnOff[r.fusions != 0] + "\n";
    out += "cards = " + std::to_string(r.cards) + "\ndraw_replays = " + std::to_string(r.draw_replays) + "\n";
    out += std::string("changes = ") + kChanges[r.changes < 3 ? r.changes : 0] + "\narena = ";
    for (int i = 0; i < r.arena_count && i < kVersusMaxArenas; ++i)
        out += (i > 0 ? "," : "") + std::to_string(r.arenas[i]);
    out += std::string("\narena_order = ") + kArenaOrders[r.arena_order != 0] + "\ntime = " +
           kTimes[r.time < 3 ? r.time : 0] + "\n";
    out += r.stalemate_cap == 0 ? "stalemate_cap = off\n" : "stalemate_cap = " + std::to_string(r.stalemate_cap) + "\n";
    out += r.turn_time == 0 ? "turn_time = off\n" : "turn_time = " + std::to_string(r.turn_time) + "\n";
    out += std::string("at_end = ") + kAtEnd[s->at_end < 3 ? s->at_end : 0] + "\nround_reset = " +
           kOnOff[s->round_reset != 0] + "\n";
    // The test key appears only when it is on; otherwise the text does not mention it.
    if (s->test_same_seed) out += "test_same_seed = on\n";
    for (int p = 0; p < 2; ++p) {
        const VersusPlayer& player = s->player[p];
        char team[kTeamTextBytes];
        if (versus_team_format(&player.team, team, sizeof team) < 0) team[0] = '\0';
        // strnlen bounds the read even if the name fills its field without a terminator. A
        // controller outside the table is written as 'computer'.
        out += "\n[player." + std::to_string(p + 1) + "]\nname = " +
               std::string(player.name, strnlen(player.name, kVersusNameBytes)) + "\ncontroller = " +
               kControllers[player.controller < 3 ? player.controller : 1] + "\nhide_menu = " +
               kOnOff[player.hide_menu != 0] + "\nteam = " + team + "\n";
    }
    if (buf == nullptr || out.size() + 1 > static_cast<size_t>(size)) return -1;
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}
