#pragma once
// Where a text breaks into lines no wider than a width, for every place that wraps a
// text itself (the menu's text lines, message boxes): at blanks. A path that fits a
// line keeps whole; one wider than a line breaks only just after a "/", between its
// folders, never in a name nor at the dot before a name's extension. A word with no
// "/" that is wider than a whole line is cut where the line is full, since it could
// not be shown otherwise. A line feed always ends a line. Any thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A line as byte offsets into the text: blanks at a break are left out of both lines.
struct TextLine {
    size_t begin, end;
};

// A piece of a text as byte offsets [begin, end): where a path stands in a sentence.
struct TextSpan {
    size_t begin, end;
};

// A text built from its parts, the parts that are paths marked, so that a wrap knows
// which blanks belong to a folder's or file's name ("My Talvor Games") without
// guessing from the text.
struct PathText {
    std::string text;
    std::vector<TextSpan> paths;  // in order, none overlapping

    PathText& add(std::string_view plain) {
        text.append(plain);
        return *this;
    }
    PathText& add(const PathText& part) {
        for (const TextSpan& p : part.paths) paths.push_back({text.size() + p.begin, text.size() + p.end});
        text.append(part.text);
        return *this;
    }
    PathText& add_path(std::string_view path) {
        paths.push_back({text.size(), text.size() + path.size()});
        text.append(path);
        return *this;
    }
    // A sentence said elsewhere that may name path: where it does (first), marked.
    PathText& add_naming(std::string_view sentence, std::string_view path) {
        const size_t at = path.empty() ? std::string_view::npos : sentence.find(path);
        if (at == std::string_view::npos) return add(sentence);
        return add(sentence.substr(0, at)).add_path(path).add(sentence.substr(at + path.size()));
    }
};

// The width of a piece of the text, in the caller's unit (pixels of a font, characters).
// Widths add up: two pieces side by side are as wide as their widths' sum, so a line
// is measured piece by piece.
using TextMeasure = std::function<float(std::string_view)>;

// The lines of text at width. A line that breaks holds at least one character, so a
// width narrower than any character still ends. An empty text has no lines, and a
// line feed at the end of the text starts none. Within the spans that are paths the
// blanks belong to the names (a folder such as "Card A"): a path breaks only after a
// "/", or at a blank of a name that is wider than a line.
std::vector<TextLine> text_wrap_lines(std::string_view text, float width, const TextMeasure& measure,
                                      const std::vector<TextSpan>& paths = {});

// The longest start of text of at most max_bytes bytes that ends between two UTF-8
// characters: a name cut to its field never ends inside a letter.
std::string_view text_cut_at_character(std::string_view text, size_t max_bytes);

// The number of characters (UTF-8 code points) of a piece of text: the measure of a
// text whose width is counted in characters.
float text_character_count(std::string_view text);
