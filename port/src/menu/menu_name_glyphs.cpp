#include "port/src/menu/menu_name_glyphs.h"

#include <fribidi.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "imgui_internal.h"
#include "platform/os/file_io.h"

namespace menu {
namespace {

// Characters below this are in the text faces (Latin-1); above it the faces have
// only a few punctuation marks, which a merged font never overwrites.
constexpr unsigned kFacesEnd = 0x100;
// A name of a handful of characters never needs more; a list of many names in
// many scripts is held to this many.
constexpr size_t kMostGlyphs = 4096;

// Debian's faces that tools/setup.sh installs: fonts-droid-fallback (the CJK
// ideographs and kana), fonts-dejavu-core (Cyrillic, Greek, Arabic with its joined
// forms, Hebrew, combining marks, which draw over the letter before them) and
// fonts-symbola (emoji, in outline).
const char* const kDefaultPaths[] = {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                     "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
// A name is short; a longer text is shown as it is.
constexpr size_t kShownMaxBytes = 1024;

struct NameGlyphs {
    std::set<ImWchar> wanted;
    bool changed = false, full = false;
    std::vector<ImWchar> ranges;
    bool fonts_read = false;
    std::vector<std::vector<uint8_t>> fonts;
    std::vector<std::string> paths{std::begin(kDefaultPaths), std::end(kDefaultPaths)};
};
NameGlyphs g_glyphs;

}  // namespace

void menu_name_glyphs_want(std::string_view utf8) {
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        unsigned c = 0;
        const int n = ImTextCharFromUtf8(&c, at, end);
        if (n <= 0) break;
        at += n;
        if (c < kFacesEnd || c > IM_UNICODE_CODEPOINT_MAX || c == IM_UNICODE_CODEPOINT_INVALID) continue;
        if (g_glyphs.wanted.size() >= kMostGlyphs) {
            if (!g_glyphs.full)
                std::printf("[menu] players' names hold more than %zu characters the menu's faces lack: the "
                            "others show as ?\n",
                            kMostGlyphs);
            g_glyphs.full = true;
            return;
        }
        if (g_glyphs.wanted.insert(static_cast<ImWchar>(c)).second) g_glyphs.changed = true;
    }
}

bool menu_name_glyphs_changed() { return g_glyphs.changed; }

const std::vector<std::vector<uint8_t>>* menu_name_fonts() {
    if (!g_glyphs.fonts_read) {
        g_glyphs.fonts_read = true;
        for (const std::string& path : g_glyphs.paths) {
            if (auto bytes = platform::io::read_file(platform::io::utf8_to_path(path)); bytes && !bytes->empty()) {
                g_glyphs.fonts.push_back(std::move(*bytes));
                std::printf("[menu] names in other scripts are drawn from %s\n", path.c_str());
            }
        }
    }
    return g_glyphs.fonts.empty() ? nullptr : &g_glyphs.fonts;
}

std::string menu_name_shown(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > kShownMaxBytes) return std::string(utf8);
    std::vector<FriBidiChar> logical(utf8.size() + 1);
    const FriBidiStrIndex length = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, utf8.data(), static_cast<FriBidiStrIndex>(utf8.size()), logical.data());
    bool right_to_left = false;
    for (FriBidiStrIndex i = 0; i < length; ++i)
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(logical[i]))) right_to_left = true;
    if (!right_to_left) return std::string(utf8);
    std::vector<FriBidiChar> visual(static_cast<size_t>(length) + 1);
    FriBidiParType base = FRIBIDI_PAR_ON;
    // Reorders and, for Arabic, joins the letters into their presentation forms.
    if (!fribidi_log2vis(logical.data(), length, &base, visual.data(), nullptr, nullptr, nullptr))
        return std::string(utf8);
    std::string shown(static_cast<size_t>(length) * 4 + 1, '\0');
    const FriBidiStrIndex bytes =
        fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), length, shown.data());
    shown.resize(static_cast<size_t>(bytes));
    return shown;
}

std::string menu_name_drawn(std::string_view utf8) {
    std::string shown = menu_name_shown(utf8);
    menu_name_glyphs_want(shown);
    return shown;
}

std::string menu_text_names_drawn(std::string_view text, std::initializer_list<std::string_view> names) {
    std::vector<std::pair<std::string_view, std::string>> drawn;
    for (std::string_view name : names)
        if (!name.empty()) drawn.emplace_back(name, menu_name_drawn(name));
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [name, shown] : drawn) {
            if (name == shown || text.compare(at, name.size(), name) != 0) continue;
            out += shown;
            at += name.size();
            replaced = true;
            break;
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

const ImWchar* menu_name_glyph_ranges() {
    g_glyphs.changed = false;
    g_glyphs.ranges.clear();
    if (g_glyphs.wanted.empty() || !menu_name_fonts()) return nullptr;
    for (ImWchar c : g_glyphs.wanted) {
        if (!g_glyphs.ranges.empty() && g_glyphs.ranges.back() + 1 == c) {
            g_glyphs.ranges.back() = c;
            continue;
        }
        g_glyphs.ranges.push_back(c);
        g_glyphs.ranges.push_back(c);
    }
    g_glyphs.ranges.push_back(0);
    return g_glyphs.ranges.data();
}

void menu_name_font_paths_set(std::vector<std::string> paths) {
    g_glyphs.paths = std::move(paths);
    g_glyphs.fonts_read = false;
    g_glyphs.fonts.clear();
}

void menu_name_glyphs_reset() {
    const std::vector<std::string> paths = std::move(g_glyphs.paths);
    g_glyphs = NameGlyphs{};
    g_glyphs.paths = paths;
}

}  // namespace menu
