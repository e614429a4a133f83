#include "port/src/menu/menu_name_glyphs.h"

#include <cstdio>
#include <set>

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

// Debian's fonts-droid-fallback, which tools/setup.sh installs: the CJK
// ideographs and kana in one face.
const char* const kDefaultPaths[] = {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};

struct NameGlyphs {
    std::set<ImWchar> wanted;
    bool changed = false, full = false;
    std::vector<ImWchar> ranges;
    bool font_read = false;
    std::vector<uint8_t> font;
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

const std::vector<uint8_t>* menu_name_font() {
    if (!g_glyphs.font_read) {
        g_glyphs.font_read = true;
        for (const std::string& path : g_glyphs.paths) {
            if (auto bytes = platform::io::read_file(platform::io::utf8_to_path(path))) {
                g_glyphs.font = std::move(*bytes);
                std::printf("[menu] names in other scripts are drawn from %s\n", path.c_str());
                break;
            }
        }
    }
    return g_glyphs.font.empty() ? nullptr : &g_glyphs.font;
}

const ImWchar* menu_name_glyph_ranges() {
    g_glyphs.changed = false;
    g_glyphs.ranges.clear();
    if (g_glyphs.wanted.empty() || !menu_name_font()) return nullptr;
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
    g_glyphs.font_read = false;
    g_glyphs.font.clear();
}

void menu_name_glyphs_reset() {
    const std::vector<std::string> paths = std::move(g_glyphs.paths);
    g_glyphs = NameGlyphs{};
    g_glyphs.paths = paths;
}

}  // namespace menu
