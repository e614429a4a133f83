// The kit's typographic clean-up of help texts.
#include <cctype>
#include <cstring>
#include <string>

#include "port/src/menu/menu_kit.h"

namespace menu {
namespace {

// "docs/" has five characters, so a text of four or fewer cannot hold a reference.
constexpr size_t kMinTidyLength = 4;

// Each pass cuts a stretch that holds the "docs/" it has just found, so the loop comes to an end.
void drop_docs_references(std::string& t) {
    size_t at;
    while (t.size() > kMinTidyLength && (at = t.find("docs/")) != std::string::npos) {
        size_t open = t.rfind('(', at);
        size_t close = t.find(')', at);
        if (open != std::string::npos && close != std::string::npos) {
            // With a semicolon ahead of the path only the part after it goes: "(slow; see
            // docs/a.md)" becomes "(slow)".
            size_t semicolon = t.find(';', open);
            if (semicolon != std::string::npos && semicolon < at) {
                t.erase(semicolon, close - semicolon);
            } else {
                // The blank before the bracket goes too, so "Big maps (docs/a.md)." becomes "Big
                // maps.".
                size_t from = open > 0 && t[open - 1] == ' ' ? open - 1 : open;
                t.erase(from, close + 1 - from);
            }
        } else {
            // A dot does not end the path, since a file name may hold one.
            size_t end = t.find_first_of(" ,;)", at);
            t.erase(at, (end == std::string::npos ? t.size() : end) - at);
        }
    }
}

bool is_number(const std::string& word) {
    // word_before answers an empty word at the start of the text, which must not pass for a
    // number.
    if (word.empty()) return false;
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The word that ends just before position end (after skipping blanks), and where it starts.
std::string word_before(const std::string& t, size_t end, size_t* start) {
    while (end > 0 && t[end - 1] == ' ') --end;
    size_t b = end;
    while (b > 0 && t[b - 1] != ' ' && t[b - 1] != '(') --b;
    *start = b;
    return t.substr(b, end - b);
}

// The count may stand one or two words back. In "1 new card(s)" the word before "card" is "new",
// no number, so the next one back, "1", is read and gives "1 new card". "12 card(s)" gives "12
// cards", and with no number in either place the plural is used.
void resolve_plurals(std::string& t) {
    size_t at;
    while ((at = t.find("(s)")) != std::string::npos) {
        size_t word_start = 0;
        word_before(t, at, &word_start);
        size_t start = 0;
        std::string previous = word_before(t, word_start, &start);
        if (!is_number(previous)) previous = word_before(t, start, &start);
        bool one = is_number(previous) && previous == "1";
        t.replace(at, 3, one ? "" : "s");
    }
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A sentence opens with a capital, unless its first word is a name as the user wrote it (an
// entry `new_stage.24`, a file `mod.ini`): that one is shown as written.
void capitalise_first(std::string& t) {
    if (t.empty() || !std::islower(static_cast<unsigned char>(t[0]))) return;
    const size_t word_end = t.find_first_of(" :,;", 0);
    const std::string word = t.substr(0, word_end);
    if (word.find_first_of("._/\\=[]0123456789") != std::string::npos) return;
    t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
}

}  // namespace

std::string menu_typeset(const char* text) {
    std::string in = text ? text : "", out;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        if (in.compare(i, 3, "...") == 0) {
            out += "\xE2\x80\xA6";
            // Two here and one from the loop step over all three dots.
            i += 2;
            continue;
        }
        // For "10 - 20" out holds "10 ", so before is 1 and after is 5. The output is cut back to
        // "10", the dash follows, and i = 4 lets the loop go on at the "2". Without a digit on
        // both sides the hyphen stays.
        if (c == '-') {
            size_t before = out.find_last_not_of(' ');
            size_t after = in.find_first_not_of(' ', i + 1);
            if (before != std::string::npos && is_digit(out[before]) && after != std::string::npos &&
                is_digit(in[after])) {
                out.resize(before + 1);
                out += "\xE2\x80\x93";
                i = after - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string menu_help_tidy(const char* text) {
    std::string t = text ? text : "";
    // References go first, so that the capital and the full stop are judged on what is left.
    drop_docs_references(t);
    for (size_t at; (at = t.find("EXPERIMENTAL")) != std::string::npos;) t.replace(at, 12, "Experimental");
    resolve_plurals(t);
    capitalise_first(t);
    if (!t.empty() && std::strchr(".?!)", t.back()) == nullptr) t += '.';
    return t;
}

// Spans must come in rising order without overlap, because each plain piece runs from the end of
// one path to the start of the next. A count and its "(s)" are matched only within one piece.
PathText menu_help_tidy_path(const PathText& text) {
    PathText out;
    const auto tidy_plain = [&out](std::string plain) {
        drop_docs_references(plain);
        for (size_t at; (at = plain.find("EXPERIMENTAL")) != std::string::npos;) plain.replace(at, 12, "Experimental");
        resolve_plurals(plain);
        // Once a path or a piece has been written, a later piece continues the sentence and keeps
        // its small letter.
        if (out.text.empty()) capitalise_first(plain);
        out.add(plain);
    };
    size_t at = 0;
    for (const TextSpan& p : text.paths) {
        tidy_plain(text.text.substr(at, p.begin - at));
        out.add_path(std::string_view(text.text).substr(p.begin, p.end - p.begin));
        at = p.end;
    }
    tidy_plain(text.text.substr(at));
    if (!out.text.empty() && std::strchr(".?!)", out.text.back()) == nullptr) out.add(".");
    return out;
}

// Zero takes the plural form.
std::string menu_count(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace menu
