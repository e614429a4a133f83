// The menu labels of the missions ("a05: <its name>"), read once per story from the
// scripts' headers and kept until the story's mission count or the installed mod
// set changes (another set can bring other missions under the same count). Main
// thread only.
#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/src/menu/cheat_lists.h"
#include "port/src/menu/mission_build.h"
#include "port/src/menu/mission_select.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/new_missions.h"

namespace {

constexpr int32_t kLabelsPerStory = 38;
constexpr size_t kLabelBytes = 80;
// A name: at most 96 glyphs of its message, 63 characters.
constexpr int32_t kNameGlyphs = 96;
constexpr int32_t kNameBytes = 64;
constexpr uint16_t kNoName = 0xFFFF;
constexpr const char kStoryCodes[] = "avl";

struct LabelCache {
    int32_t built_for = -1;
    uint32_t built_with = 0;  // the mods install it was built under
    char labels[kLabelsPerStory][kLabelBytes];
};

LabelCache g_cache[kStoryCount];

// A message as a name; a message of blanks names nothing.
void read_name(int32_t message, char (&name)[kNameBytes]) {
    menu_message_ascii(message, kNameGlyphs, name, kNameBytes);
    for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' ';) name[--n] = '\0';
}

void build(int32_t story, int32_t count) {
    LabelCache& cache = g_cache[story];
    std::memset(cache.labels, 0, sizeof cache.labels);
    cache.built_for = count;
    cache.built_with = mods_install_generation();
    for (int32_t m = 0; m < count && m < kLabelsPerStory; ++m) {
        char name[kNameBytes] = "";
        // A new mission is named by its title, as the hub names it; without one, and for a
        // disc mission, by its script's victory message. A new mission's victory message
        // names it only when it is one of the mod's own lines: a script copied from the
        // disc's names the disc's mission, so it is named by its key instead.
        const bool fresh = mission_is_new(story, m) != 0;
        if (fresh) read_name(new_mission_title_message(story, m), name);
        if (name[0] == '\0')
            if (const auto script = missionsel_read_script(story, m)) {
                const uint16_t won = script->win_msg[0];
                if (won != kNoName && (!fresh || (won >= kOwnLineFirst && won <= kOwnLineLast))) read_name(won, name);
            }
        if (name[0] == '\0' && fresh)
            std::snprintf(name, sizeof name, "no title (key %s)",
                          new_mission_key_text(story, m - mission_retail_count(story)));
        std::snprintf(cache.labels[m], kLabelBytes, "%c%02d%s%s%s", kStoryCodes[story], m + 1,
                      m >= mission_retail_count(story) ? " (mod)" : "", name[0] ? ": " : "", name);
    }
}

}  // namespace

void missionsel_mission_label(int32_t story, int32_t mission, char* text, int32_t size) {
    if (size <= 0) return;
    text[0] = '\0';
    const int32_t count = missionsel_mission_count(story);
    if (mission < 0 || mission >= count) return;
    if (g_cache[story].built_for != count || g_cache[story].built_with != mods_install_generation()) build(story, count);
    if (mission < kLabelsPerStory) std::snprintf(text, static_cast<size_t>(size), "%s", g_cache[story].labels[mission]);
}
