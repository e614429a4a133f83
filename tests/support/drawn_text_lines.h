#pragma once
// Where a text drawn by the menu library broke into lines, read back from the glyphs
// of a draw list: each glyph is four corners of the text's colour, drawn left to right,
// so a glyph left of the one before it starts a line; the glyphs map onto the text's
// characters that draw one (every one but the blanks).
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// The lines drawn in this colour whose glyphs' middles lie in area, read back from where
// each glyph stands in the font atlas (every font of it); blanks draw nothing, so the
// lines hold none. ASCII only.
inline std::vector<std::string> drawn_lines(const ImDrawList& list, ImU32 colour, const ImRect& area) {
    std::map<std::pair<float, float>, char> by_corner;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible && g.Codepoint < 128) by_corner.emplace(std::make_pair(g.U0, g.V0), static_cast<char>(g.Codepoint));
    std::vector<std::string> lines;
    float last_left = 0;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
        if (v[i].col != colour || v[i + 1].col != colour || v[i + 2].col != colour || v[i + 3].col != colour) continue;
        const auto glyph = by_corner.find(std::make_pair(v[i].uv.x, v[i].uv.y));
        if (glyph == by_corner.end()) continue;
        const ImVec2 middle((v[i].pos.x + v[i + 2].pos.x) / 2, (v[i].pos.y + v[i + 2].pos.y) / 2);
        if (!area.Contains(middle)) continue;
        const float left = std::min(v[i].pos.x, v[i + 2].pos.x);
        if (lines.empty() || left < last_left) lines.emplace_back();
        lines.back() += glyph->second;
        last_left = left;
        i += 3;
    }
    return lines;
}

// Every glyph drawn on these lists, read back from where each glyph stands in the font
// atlas (every font of it), as UTF-8 in drawing order, a list after another; blanks
// draw nothing, so the text holds none. A character the fonts lack reads as the glyph
// drawn for it ("?").
inline std::string drawn_glyphs(const std::vector<const ImDrawList*>& lists) {
    std::map<std::pair<float, float>, unsigned> by_corner;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible) by_corner.emplace(std::make_pair(g.U0, g.V0), g.Codepoint);
    std::string text;
    for (const ImDrawList* list : lists) {
        if (list == nullptr) continue;
        const ImVector<ImDrawVert>& v = list->VtxBuffer;
        for (int i = 0; i + 3 < v.Size; ++i) {
            if (v[i].col != v[i + 1].col || v[i].col != v[i + 2].col || v[i].col != v[i + 3].col) continue;
            const auto glyph = by_corner.find(std::make_pair(v[i].uv.x, v[i].uv.y));
            if (glyph == by_corner.end()) continue;
            char utf8[5];
            text += ImTextCharToUtf8(utf8, glyph->second);
            i += 3;
        }
    }
    return text;
}

// Where a text drawn among others broke: the offsets in text of the last character of
// each of its lines but the last, found as the drawn lines that together spell it;
// none when it was not drawn.
inline std::optional<std::vector<size_t>> drawn_line_ends_among(const std::vector<std::string>& lines,
                                                                const std::string& text) {
    std::vector<size_t> shown;  // the characters that draw a glyph
    std::string spelt;
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] != ' ' && text[k] != '\n') {
            shown.push_back(k);
            spelt += text[k];
        }
    for (size_t first = 0; first < lines.size(); ++first) {
        if (spelt.compare(0, lines[first].size(), lines[first]) != 0) continue;
        std::vector<size_t> ends;
        size_t at = 0;
        for (size_t l = first; l < lines.size() && at < spelt.size(); ++l) {
            if (spelt.compare(at, lines[l].size(), lines[l]) != 0 || lines[l].empty()) break;
            at += lines[l].size();
            if (at < spelt.size()) ends.push_back(shown[at - 1]);
        }
        if (at == spelt.size()) return ends;
    }
    return std::nullopt;
}

}  // namespace test_support
