#include "port/src/system/text_wrap.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool in_path(const std::vector<TextSpan>& paths, size_t at) {
    for (const TextSpan& p : paths)
        if (at >= p.begin && at < p.end) return true;
    return false;
}

// A place a line may end: the line shows the text up to end, and the next one starts at next.
struct Break {
    size_t end, next;
};

// The places one paragraph (no line feed in it) may break, in order, its own end last.
// A word that fits a line keeps whole; one wider may break after each of its "/".
std::vector<Break> breaks_of(std::string_view text, size_t begin, size_t end, float width,
                             const TextMeasure& measure, const std::vector<TextSpan>& paths) {
    std::vector<Break> found;
    for (size_t k = begin; k < end;) {
        if (is_blank(text[k]) && !in_path(paths, k)) {
            size_t after = k;
            while (after < end && is_blank(text[after])) ++after;
            if (after < end) found.push_back({k, after});
            k = after;
            continue;
        }
        size_t word_end = k;
        // A path's blanks are in its names: the path is one word with what touches it.
        while (word_end < end && (in_path(paths, word_end) || !is_blank(text[word_end]))) ++word_end;
        if (text.substr(k, word_end - k).find('/') != std::string_view::npos &&
            measure(text.substr(k, word_end - k)) > width) {
            // After a folder's "/" the next name may start a line.
            for (size_t slash = k; slash + 1 < word_end; ++slash)
                if (text[slash] == '/') found.push_back({slash + 1, slash + 1});
        }
        k = word_end;
    }
    size_t shown_end = end;
    while (shown_end > begin && is_blank(text[shown_end - 1])) --shown_end;
    found.push_back({shown_end, end});
    return found;
}

// The longest start of [begin, limit) that fits, cut between characters; never empty.
// In the path a name wider than a line is cut at its last blank that fits, if any.
size_t cut_to_fit(std::string_view text, size_t begin, size_t limit, float width, const TextMeasure& measure,
                  const std::vector<TextSpan>& paths) {
    size_t fits = begin;
    float fits_width = 0;
    for (size_t k = begin; k < limit;) {
        size_t next = k + 1;
        while (next < limit && is_continuation_byte(text[next])) ++next;
        const float next_width = fits_width + measure(text.substr(k, next - k));
        if (fits > begin && next_width > width) break;
        fits = k = next;
        fits_width = next_width;
    }
    if (fits < limit)
        for (size_t blank = fits; blank > begin && in_path(paths, blank); --blank)
            if (is_blank(text[blank])) return blank;
    return fits;
}

void wrap_paragraph(std::string_view text, size_t begin, size_t end, float width, const TextMeasure& measure,
                    const std::vector<TextSpan>& paths, std::vector<TextLine>& lines) {
    const std::vector<Break> breaks = breaks_of(text, begin, end, width, measure, paths);
    if (breaks.back().end <= begin) {
        lines.push_back({begin, begin});  // blanks alone
        return;
    }
    size_t start = begin, first = 0;
    for (;;) {
        while (breaks[first].end <= start) ++first;
        // The last break whose line still fits, the line measured piece by piece.
        size_t fitting = breaks.size(), measured_to = start;
        float line_width = 0;
        for (size_t b = first; b < breaks.size(); ++b) {
            const float next_width = line_width + measure(text.substr(measured_to, breaks[b].end - measured_to));
            if (next_width > width) break;
            fitting = b;
            measured_to = breaks[b].end;
            line_width = next_width;
        }
        if (fitting == breaks.size()) {
            // Not even the first piece fits: a word wider than a line is cut in it.
            const size_t cut = cut_to_fit(text, start, breaks[first].end, width, measure, paths);
            lines.push_back({start, cut});
            start = cut;
        } else {
            lines.push_back({start, breaks[fitting].end});
            if (fitting + 1 == breaks.size()) return;
            start = breaks[fitting].next;
        }
        while (start < end && is_blank(text[start])) ++start;
        if (start >= breaks.back().end) return;
    }
}

}  // namespace

std::vector<TextLine> text_wrap_lines(std::string_view text, float width, const TextMeasure& measure,
                                      const std::vector<TextSpan>& paths) {
    std::vector<TextLine> lines;
    for (size_t begin = 0; begin < text.size();) {
        const size_t feed = text.find('\n', begin);
        const size_t end = feed == std::string_view::npos ? text.size() : feed;
        if (end == begin) lines.push_back({begin, begin});
        else wrap_paragraph(text, begin, end, width, measure, paths, lines);
        // A line feed at the very end ends the last line and starts none.
        if (feed == std::string_view::npos) break;
        begin = feed + 1;
    }
    return lines;
}

std::string_view text_cut_at_character(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    size_t cut = max_bytes;
    while (cut > 0 && is_continuation_byte(text[cut])) --cut;
    return text.substr(0, cut);
}

float text_character_count(std::string_view text) {
    float count = 0;
    for (char c : text) count += is_continuation_byte(c) ? 0 : 1;
    return count;
}
