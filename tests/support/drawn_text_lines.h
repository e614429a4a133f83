#pragma once
// Where a text drawn by the menu library broke into lines, read back from the glyphs
// of a draw list: each glyph is four corners of the text's colour, drawn left to right,
// so a glyph left of the one before it starts a line; the glyphs map onto the text's
// characters that draw one (every one but the blanks).
#include <algorithm>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace test_support {

// The offset in text of the last character of each drawn line but the last, of the
// glyphs in this colour whose middles lie in area; empty when they do not match the
// text's characters.
inline std::vector<size_t> drawn_line_ends(const ImDrawList& list, ImU32 colour, const ImRect& area,
                                           const std::string& text) {
    std::vector<float> lefts;  // in drawing order
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i)
        if (v[i].col == colour && v[i + 1].col == colour && v[i + 2].col == colour && v[i + 3].col == colour) {
            const ImVec2 middle((v[i].pos.x + v[i + 2].pos.x) / 2, (v[i].pos.y + v[i + 2].pos.y) / 2);
            if (area.Contains(middle)) lefts.push_back(std::min(v[i].pos.x, v[i + 2].pos.x));
            i += 3;
        }
    std::vector<size_t> shown;
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] != ' ' && text[k] != '\n') shown.push_back(k);
    if (lefts.size() != shown.size()) return {};
    std::vector<size_t> ends;
    for (size_t g = 1; g < lefts.size(); ++g)
        if (lefts[g] < lefts[g - 1]) ends.push_back(shown[g - 1]);
    return ends;
}

// Whether a line that ends at this offset of text breaks it at a blank or just after
// a path's "/", never inside a word or a name.
inline bool breaks_between_words_or_folders(const std::string& text, size_t line_end) {
    return text[line_end] == '/' || line_end + 1 >= text.size() || text[line_end + 1] == ' ' ||
           text[line_end + 1] == '\n';
}

}  // namespace test_support
