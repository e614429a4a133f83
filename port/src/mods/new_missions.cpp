/*
 * Turns the mission entries of merged mod data into extra mission slots behind a story's retail
 * ones, and keeps saves and later changes of mods consistent with them. new_missions_install
 * copies counts, keys, key hashes and icons into g_installed, from which the game's questions
 * about scripts, titles, icons and the ending are answered. On saving, the key hashes go into a
 * marker before the save data; on loading, they are compared with the installed ones and the save
 * is moved when its mission is gone. The same hashes decide whether a new set may be applied
 * during play. Installing does not clear old icons, so new_missions_reset has to come before a
 * reinstall.
 */
#include "port/src/mods/new_missions.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/overlay/notices.h"

namespace {

// Indexed by story number, so the order here must follow that of the stories.
constexpr const char* kPossessive[kStoryCount] = {"Azmer's", "Torva's", "Lumo's"};
constexpr int32_t kIconCount = kMissionIconLast - kMissionIconFirst + 1;
constexpr size_t kKeyTextMax = 111;
constexpr size_t kSentenceBytes = 400;
constexpr double kSaveNoticeSeconds = 8.0;

// The marker in the block before the save data.
constexpr size_t kMarkerAt = 4;
// Room for the largest marker: 8 bytes of header (4 to 11), 16 hashes of 8 bytes (12 to 139) and
// the 4-byte checksum (140 to 143). Raising kNewMissionsMax or adding a field needs a larger value
// here.
constexpr size_t kMarkerClearedBytes = 140;  // bytes 4 to 143
constexpr char kMarkerMagic[4] = {'Q', 'Z', 'M', 'K'};
// marker_read refuses any other version, so a change of the layout needs a new number; saves with
// the old one then only get the clamp.
constexpr uint8_t kMarkerVersion = 1;
constexpr size_t kMarkerVersionAt = 8;
constexpr size_t kMarkerStoryAt = 9;
constexpr size_t kMarkerMissionAt = 10;
constexpr size_t kMarkerCountAt = 11;
constexpr size_t kMarkerHashesAt = 12;
constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

// Scenes in which the mission being played must not change under the game.
constexpr int32_t kPlayScenes[] = {kSceneTeam, kSceneBattle, kSceneHub, kSceneMap, 254};

// What a slot holds under a given count of new missions. With 10 retail missions and 2 new ones,
// slots 0 to 9 are retail, 10 and 11 fresh, 12 the ending, and 13 onwards after.
enum class SlotKind { retail = 0, ending = 1, fresh = 2, after = 3 };

// Both are negative so that they cannot be mistaken for a line number, which is read from the
// script as an unsigned 16-bit value.
constexpr int32_t kLineUnread = -2, kLineNone = -1;
constexpr size_t kTitleProbeBytes = 96;  // enough of a title to tell it from blanks

// An image of 0 means that the mod gives no such icon; install therefore accepts images from 1 up
// only.
struct Icon {
    int32_t x = 0;
    int32_t y = 0;
    int32_t image = 0;
};

// The second index is the new mission's place after the retail ones, that is slot minus
// mission_retail_count(story). Entries at or past count[story] carry no meaning.
struct Installed {
    int32_t count[kStoryCount] = {};
    uint64_t hash[kStoryCount][kNewMissionsMax] = {};
    std::string key[kStoryCount][kNewMissionsMax];
    Icon icon[kStoryCount][kNewMissionsMax][kIconCount];
    // The script's victory line, read when first asked: kLineUnread until then.
    int32_t victory_line[kStoryCount][kNewMissionsMax] = {};
};

// It starts as zeros, so victory_line is not yet kLineUnread; that does no harm, as a line is
// looked at only for an installed slot, and install sets those to kLineUnread.
Installed g_installed;
// A depth rather than a flag, so that NewMissionsQuiet objects may nest.
int32_t g_quiet = 0;

bool story_ok(int32_t story) { return story >= 0 && story < kStoryCount; }

// Returns null when no entry has this path, and then leaves mod and mod_name as they were. Callers
// set mod to -1 beforehand, so that a missing entry does not pass for one of the script's mod.
const ModDataEdit* find_item(const ModData* data, const std::string& path, int32_t* mod, const char** mod_name) {
    const int32_t slot = moddata_index_slot(data, path.c_str());
    if (slot < 0) return nullptr;
    return moddata_item(data, data->index[static_cast<size_t>(slot)], mod, mod_name);
}

// Story and slot both count from 0: story 1, slot 12 and "script" give "mission.1.12.script",
// though messages call that slot mission 13.
std::string mission_path(int32_t story, int32_t slot, const char* member) {
    return "mission." + std::to_string(story) + "." + std::to_string(slot) + "." + member;
}

// The 32-bit FNV-1a hash: xor first, then multiply, wrapping at 32 bits. It detects a damaged or
// half-written marker; changing it would make the markers in existing saves unreadable.
uint32_t fnv1a(const uint8_t* bytes, size_t length) {
    uint32_t hash = kFnvBasis;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

uint8_t& save_byte(uint8_t* save, size_t at) { return save[at]; }


struct Marker {
    int32_t count = 0;
    uint64_t hash[kNewMissionsMax] = {};
};

// Fills out only when every check passes. Otherwise it returns false, and save_mission_check can
// go by the mission number alone.
bool marker_read(const uint8_t* prefix, const uint8_t* save, Marker* out) {
    if (!prefix) return false;
    const uint8_t* m = prefix;
    if (std::memcmp(m + kMarkerAt, kMarkerMagic, sizeof kMarkerMagic) != 0 || m[kMarkerVersionAt] != kMarkerVersion)
        return false;
    const int32_t n = m[kMarkerCountAt];
    // This has to come before the count is used: it keeps the hashes and the checksum behind them
    // within the marker's bytes. The largest count, 16, puts the checksum at byte 140.
    if (n > kNewMissionsMax) return false;
    const size_t end = kMarkerHashesAt + 8 * static_cast<size_t>(n);
    if (platform::load_le32(m + end) != fnv1a(m + kMarkerAt, end - kMarkerAt)) return false;
    // A sound marker may still belong to another save position. Its hashes say something about
    // this save only if story and mission agree with the data.
    if (m[kMarkerStoryAt] != save[offsetof(SaveCtx, story)] || m[kMarkerMissionAt] != save[offsetof(SaveCtx, mission)])
        return false;
    out->count = n;
    for (int32_t j = 0; j < n; ++j) out->hash[j] = platform::load_le64(m + kMarkerHashesAt + 8 * static_cast<size_t>(j));
    return true;
}

// The hash is set for a new mission only and is 0 for the other kinds, so two slots are alike when
// both kind and hash are equal.
SlotKind slot_kind(int32_t story, int32_t slot, int32_t count, const uint64_t* hashes, uint64_t* hash) {
    const int32_t retail = mission_retail_count(story);
    *hash = 0;
    if (slot < retail) return SlotKind::retail;
    if (slot < retail + count) {
        *hash = hashes[slot - retail];
        return SlotKind::fresh;
    }
    return slot == retail + count ? SlotKind::ending : SlotKind::after;
}

}  // namespace


const ModDataEdit* new_mission_script_entry(const ModData* data, int32_t story, int32_t slot) {
    const ModDataEdit* edit = find_item(data, mission_path(story, slot, "script"), nullptr, nullptr);
    return edit && edit->kind == kEditMission && edit->mission_member == kMissionScript ? edit : nullptr;
}

// Counts the scripts that follow the retail missions without a gap, up to kNewMissionsMax. With 10
// retail missions and scripts at slots 10, 11 and 13 the result is 2, and the script at slot 13 is
// reported through message. A null message gives the count alone.
int32_t new_missions_count(const ModData* data, int32_t story, NewMissionMessageFn message, void* context) {
    const int32_t retail = mission_retail_count(story);
    int32_t count = 0;
    while (count < kNewMissionsMax && new_mission_script_entry(data, story, retail + count)) ++count;
    for (int32_t i = 0; message && i < moddata_count(data); ++i) {
        const char* mod_name = "";
        const ModDataEdit& edit = *moddata_item(data, i, nullptr, &mod_name);
        // The value packs the mission as story * 256 + slot: 269 is story 1, slot 13, printed as
        // mission 14.
        if (edit.kind != kEditMission || edit.mission_member != kMissionScript || edit.value / 256 != story) continue;
        if (edit.value % 256 <= retail + count) continue;
        // Said in the mission names the other lines use (a23).
        char text[kSentenceBytes];
        const char letter = mission_letter(story);
        const int written = std::snprintf(
            text, sizeof text, "%s (\"%s\", %s line %d): mission %c%02d is not added, nor any of its other entries: ",
            moddata_edit_name(edit), mod_name, edit.file.c_str(),
            edit.line, letter, static_cast<int>(edit.value % 256) + 1);
        // snprintf returns the length it wanted to write, which may exceed the buffer, or a
        // negative value on failure. Held between 0 and 399, it keeps the second part inside text,
        // even if only its terminator fits.
        const size_t at = std::min(sizeof text - 1, static_cast<size_t>(std::max(written, 0)));
        if (count == 0)
            std::snprintf(text + at, sizeof text - at, "%s story has no new mission before it (no script for %c%02d)",
                          kPossessive[story], letter, retail + 1);
        else
            std::snprintf(text + at, sizeof text - at, "%s story's new missions end at %c%02d (no script for %c%02d)",
                          kPossessive[story], letter, retail + count, letter, retail + count + 1);
        message(context, text);
    }
    return count;
}

// The key is the mod's own key entry, else the script's name, else the script entry's text; it is
// empty when the slot has no script. j counts from 0 after the retail missions.
std::string new_mission_key(const ModData* data, int32_t story, int32_t j) {
    const int32_t slot = mission_retail_count(story) + j;
    int32_t script_mod = -1;
    const ModDataEdit* script = find_item(data, mission_path(story, slot, "script"), &script_mod, nullptr);
    if (!script || script->kind != kEditMission) return "";
    int32_t key_mod = -1;
    const ModDataEdit* key = find_item(data, mission_path(story, slot, "key"), &key_mod, nullptr);
    // A key from another mod than the script's is passed over, since it would give this script the
    // identity of a different mission.
    if (key && key->kind == kEditMission && key_mod == script_mod) return key->text;
    return script->script_name.empty() ? script->text : script->script_name;
}

// Fills the whole row, with 0 behind the last new mission, so the caller need not clear it first.
int32_t new_mission_key_hashes(const ModData* data, int32_t story, uint64_t hashes[kNewMissionsMax]) {
    const int32_t count = new_missions_count(data, story, nullptr, nullptr);
    for (int32_t j = 0; j < kNewMissionsMax; ++j)
        hashes[j] = j < count ? mission_key_hash(new_mission_key(data, story, j).c_str()) : 0;
    return count;
}

// Clears every slot, not just the installed ones, so nothing of a larger earlier set remains.
// game_mission_counts is left alone; new_missions_install writes it.
void new_missions_reset() {
    for (int32_t s = 0; s < kStoryCount; ++s) {
        g_installed.count[s] = 0;
        for (int32_t j = 0; j < kNewMissionsMax; ++j) {
            g_installed.hash[s][j] = 0;
            g_installed.key[s][j].clear();
            g_installed.victory_line[s][j] = kLineUnread;
            for (Icon& icon : g_installed.icon[s][j]) icon = Icon{};
        }
    }
}

void new_missions_install(const ModData* data) {
    for (int32_t s = 0; s < kStoryCount; ++s) {
        const int32_t retail = mission_retail_count(s);
        const int32_t count = std::clamp(new_missions_count(data, s, nullptr, nullptr), 0, kNewMissionsMax);
        g_installed.count[s] = count;
        // The ending is not counted, so this number is also its slot: 10 retail and 2 new missions
        // give 12, and the ending is slot 12, printed as mission 13.
        game_mission_counts[s] = static_cast<uint8_t>(retail + count);
        for (int32_t j = 0; j < count; ++j) {
            const int32_t slot = retail + j;
            int32_t script_mod = -1;
            const char* mod_name = "";
            find_item(data, mission_path(s, slot, "script"), &script_mod, &mod_name);
            std::string key = new_mission_key(data, s, j);
            if (key.size() > kKeyTextMax) key.resize(kKeyTextMax);
            g_installed.key[s][j] = key;
            g_installed.hash[s][j] = mission_key_hash(key.c_str());
            // The slot may hold another script than before, so a line remembered from the earlier
            // one must be read anew.
            g_installed.victory_line[s][j] = kLineUnread;
            std::printf("[mods] mission %c%02d (new, from \"%s\"): key \"%s\"\n", mission_letter(s), slot + 1, mod_name,
                        key.c_str());
            for (int32_t n = kMissionIconFirst; n <= kMissionIconLast; ++n) {
                const std::string base = mission_path(s, slot, "icon") + "." + std::to_string(n) + ".";
                int32_t mod = -1;
                const ModDataEdit* image = find_item(data, base + "image", &mod, nullptr);
                // The image decides whether there is an icon at all. It must come from the mod
                // that gives the script, or one mod's icons would appear on another's mission.
                if (!image || mod != script_mod || image->icon_value < 1 || image->icon_value > kMissionIconImageMax)
                    continue;
                Icon& icon = g_installed.icon[s][j][n - kMissionIconFirst];
                int32_t x_mod = -1, y_mod = -1;
                const ModDataEdit* x = find_item(data, base + "x", &x_mod, nullptr);
                const ModDataEdit* y = find_item(data, base + "y", &y_mod, nullptr);
                // A missing position, or one from another mod, counts as 0; the icon itself is
                // kept.
                icon.x = x && x_mod == script_mod ? x->icon_value : 0;
                icon.y = y && y_mod == script_mod ? y->icon_value : 0;
                icon.image = image->icon_value;
            }
        }
        // Only this summary is held back while quiet; the line for each new mission above is
        // printed regardless.
        if (g_quiet == 0)
            std::printf("[mods] story %d has %d new mission(s) after its %d retail ones; its ending is now mission %d\n",
                        s, count, retail, retail + count + 1);
    }
}

NewMissionsQuiet::NewMissionsQuiet() { ++g_quiet; }
NewMissionsQuiet::~NewMissionsQuiet() { --g_quiet; }

int32_t new_missions_installed_count(int32_t story) { return story_ok(story) ? g_installed.count[story] : 0; }

// The pointer leads into g_installed and holds only until the next reset or install. Indexes out
// of range give an empty string.
const char* new_mission_key_text(int32_t story, int32_t j) {
    if (!story_ok(story) || j < 0 || j >= kNewMissionsMax) return "";
    return g_installed.key[story][j].c_str();
}

uint64_t new_mission_key_hash(int32_t story, int32_t j) {
    if (!story_ok(story) || j < 0 || j >= kNewMissionsMax) return 0;
    return g_installed.hash[story][j];
}

// Accepts any slot a new mission could take, installed or not. The buffer is emptied first, so a
// refused slot leaves an empty path.
void new_mission_script_path(int32_t story, int32_t slot, char* buffer, size_t size) {
    if (!buffer || !size) return;
    buffer[0] = '\0';
    const int32_t retail = mission_retail_count(story);
    if (!story_ok(story) || slot < retail || slot >= retail + kNewMissionsMax) return;
    std::snprintf(buffer, size, "newmission/%c%02d.lsc", mission_letter(story), slot + 1);
}

// Leaves the buffer untouched for retail missions and for an ending that has not moved, so the
// caller must have put the usual name there. A moved ending keeps its retail script: with 10
// retail and 2 new missions, slot 12 still gets the file numbered 11.
void mission_script_name(int32_t story, int32_t slot, char* buffer, size_t size) {
    if (!buffer || !size || !story_ok(story)) return;
    const int32_t retail = mission_retail_count(story);
    const int32_t count = g_installed.count[story];
    if (mission_is_new(story, slot)) new_mission_script_path(story, slot, buffer, size);
    else if (count > 0 && slot == retail + count) std::snprintf(buffer, size, "%c%02d.lsc", mission_letter(story), retail + 1);
}

int mission_is_ending(int32_t story, int32_t slot) {
    return story_ok(story) && slot == mission_retail_count(story) + g_installed.count[story] ? 1 : 0;
}

// Beyond answering the game, this guards the arrays: a true result means that slot minus the
// retail count is a valid index into g_installed for this story.
int mission_is_new(int32_t story, int32_t slot) {
    const int32_t retail = mission_retail_count(story);
    return story_ok(story) && slot >= retail && slot < retail + g_installed.count[story] ? 1 : 0;
}

int32_t mission_title_id(int32_t story, int32_t slot, int32_t retail_title) {
    if (!mission_is_new(story, slot)) return retail_title;
    const int32_t title = new_mission_title_message(story, slot);
    // A message of blanks (an unfilled one reads as one) names nothing, as in the Story list.
    char text[kTitleProbeBytes] = "";
    textbank_to_text(title, text, sizeof text, nullptr);
    // True when something other than spaces is in the text; an empty text has both lengths 0 and
    // fails too.
    if (std::strspn(text, " ") != std::strlen(text)) return title;
    // Without a title (none given, or refused) the mission is named as in the Story list: by
    // its script's victory line when that is one of the mods' own lines; one of the disc's
    // would name the disc's mission.
    int32_t& line = g_installed.victory_line[story][slot - mission_retail_count(story)];
    // The result is kept through the reference, a failure as kLineNone included, so the script
    // file is read at most once per install or reset.
    if (line == kLineUnread) {
        char path[64] = "";
        new_mission_script_path(story, slot, path, sizeof path);
        const std::vector<uint8_t> script = disc_file_read_whole(path, size_t(kMissionScriptBytes));
        // The script is used only at its exact full size, so a missing or short file cannot be
        // read past its end. Its numbers are big-endian.
        const int32_t won = script.size() == size_t(kMissionScriptBytes)
                                ? int32_t(platform::load_be16(script.data() + offsetof(MissionScript, win_msg)))
                                : kLineNone;
        line = won >= kOwnLineFirst && won <= kOwnLineLast ? won : kLineNone;
    }
    // With no usable line the mission keeps its own title number, blank as it is, rather than the
    // retail title passed in.
    return line != kLineNone ? line : title;
}

// Returns 0 and leaves the outputs alone when the mod gives no such icon, so the caller's values
// stand. Each output pointer may be null.
int mission_new_icon(int32_t story, int32_t slot, int32_t icon, int32_t* x, int32_t* y, int32_t* image) {
    if (!mission_is_new(story, slot) || icon < kMissionIconFirst || icon > kMissionIconLast) return 0;
    const Icon& found = g_installed.icon[story][slot - mission_retail_count(story)][icon - kMissionIconFirst];
    if (found.image == 0) return 0;
    if (x) *x = found.x;
    if (y) *y = found.y;
    if (image) *image = found.image;
    return 1;
}

// Clears the old marker first, so a shorter one leaves no old hashes behind it and a story out of
// range leaves none at all. Bytes 0 to 3 are not touched. The save data must already hold its
// final story and mission, as both are copied here and compared on loading.
void save_mission_marker_write(uint8_t* prefix, const uint8_t* save) {
    std::memset(prefix + kMarkerAt, 0, kMarkerClearedBytes);
    const int32_t story = save[offsetof(SaveCtx, story)];
    if (!story_ok(story)) return;
    std::memcpy(prefix + kMarkerAt, kMarkerMagic, sizeof kMarkerMagic);
    prefix[kMarkerVersionAt] = kMarkerVersion;
    prefix[kMarkerStoryAt] = static_cast<uint8_t>(story);
    prefix[kMarkerMissionAt] = save[offsetof(SaveCtx, mission)];
    const int32_t n = g_installed.count[story];
    prefix[kMarkerCountAt] = static_cast<uint8_t>(n);
    for (int32_t j = 0; j < n; ++j)
        platform::store_le64(prefix + kMarkerHashesAt + 8 * static_cast<size_t>(j), g_installed.hash[story][j]);
    // The checksum follows the last hash in use and covers all from the magic up to itself: with 2
    // new missions it lies at byte 28 and covers the 24 bytes from 4 to 27.
    const size_t end = kMarkerHashesAt + 8 * static_cast<size_t>(n);
    platform::store_le32(prefix + end, fnv1a(prefix + kMarkerAt, end - kMarkerAt));
}

// Goes by numbers alone, for saves whose marker cannot help. With 10 retail and 1 new mission the
// ending is slot 11: a save at slot 12 goes to 11 if the story was cleared, else to 10, the last
// mission. Returns 1 when the save was changed.
int save_mission_clamp(uint8_t* save) {
    const int32_t story = save[offsetof(SaveCtx, story)];
    if (!story_ok(story)) return 0;
    const int32_t mission = save[offsetof(SaveCtx, mission)];
    const bool cleared = (save[offsetof(SaveCtx, cleared)] >> story) & 1;
    const int32_t ending = mission_retail_count(story) + g_installed.count[story];
    // Standing on the ending is valid only for a cleared story; uncleared, that slot was a mission
    // which is no longer there.
    if (mission < ending || (mission == ending && cleared)) return 0;
    std::printf("[save] the save is at mission %d of story %d, which has %d mission(s) with the installed mods: it "
                "continues at %s\n",
                mission + 1, story, ending,
                cleared ? "the end of the story (it was cleared)" : "the story's last mission");
    save_byte(save, offsetof(SaveCtx, mission)) = static_cast<uint8_t>(cleared ? ending : ending - 1);
    return 1;
}

// Returns 1 when the save was moved, 0 when it stays. A position within the retail missions is
// left alone, since mods only add behind them.
int save_mission_check(uint8_t* save, const uint8_t* prefix) {
    Marker marker;
    if (!marker_read(prefix, save, &marker)) return save_mission_clamp(save);
    const int32_t story = save[offsetof(SaveCtx, story)];
    const int32_t mission = save[offsetof(SaveCtx, mission)];
    const int32_t retail = mission_retail_count(story);
    if (!story_ok(story) || mission < retail) return 0;
    const int32_t installed = g_installed.count[story];
    const uint64_t* now = g_installed.hash[story];
    const bool cleared = (save[offsetof(SaveCtx, cleared)] >> story) & 1;
    char text[kSentenceBytes];
    // The save stands on the ending as it was when saved. It goes behind the leading missions that
    // are still the same: finished with A, B, C after 10 retail missions (slot 13) and loaded with
    // A, X, it moves to slot 11, where X is.
    if (cleared && mission == retail + marker.count) {
        int32_t same = 0;
        while (same < std::min(marker.count, installed) && now[same] == marker.hash[same]) ++same;
        // All the missions finished are still there in order, so the slot stands. It is the ending
        // again, or the first mission the mods have added since.
        if (retail + same == mission) return 0;
        if (retail + same < retail + installed)
            std::snprintf(text, sizeof text,
                          "%s story was finished with other new missions than the installed mods have: it continues at "
                          "mission %d, a new mission of the installed mods",
                          kPossessive[story], retail + same + 1);
        else
            std::snprintf(text, sizeof text,
                          "%s story was finished with new missions that the installed mods do not have: it stays finished",
                          kPossessive[story]);
        save_byte(save, offsetof(SaveCtx, mission)) = static_cast<uint8_t>(retail + same);
        save_notice(text);
        return 1;
    }
    // The marker has no hash for this position, so there is nothing to compare. From here on, k is
    // a valid index into the marker's hashes.
    if (mission >= retail + marker.count) return save_mission_clamp(save);
    const int32_t k = mission - retail;
    if (k < installed && now[k] == marker.hash[k]) {
        // The save goes on where it stands; a new mission before it that the mods changed is
        // said, or the player would not know the story they played is not the installed one.
        for (int32_t i = 0; i < k; ++i) {
            if (now[i] == marker.hash[i]) continue;
            std::snprintf(text, sizeof text,
                          "The save is at mission %d of %s story, which the installed mods still have; mission %d "
                          "before it is another one with them (a mod changed or replaced it): the save goes on at "
                          "mission %d",
                          mission + 1, kPossessive[story], retail + i + 1, mission + 1);
            save_notice(text);
            break;
        }
        return 0;
    }
    // Falls back to the nearest earlier new mission that is unchanged in its slot, or to the last
    // retail one. With 10 retail missions, a save at slot 12 whose slot 11 also changed but slot
    // 10 did not goes to slot 10, printed as mission 11.
    int32_t target = retail - 1;
    for (int32_t i = k - 1; i >= 0; --i)
        if (i < installed && now[i] == marker.hash[i]) {
            target = retail + i;
            break;
        }
    std::snprintf(text, sizeof text,
                  "The save is at mission %d of %s story, a new mission that the installed mods do not have or have "
                  "changed: it continues at mission %d",
                  mission + 1, kPossessive[story], target + 1);
    save_byte(save, offsetof(SaveCtx, mission)) = static_cast<uint8_t>(target);
    save_notice(text);
    return 1;
}

// Compares the slots in play under the installed set and the proposed one, and changes nothing
// itself. Outside the play scenes, or with no valid story, it allows the change without a word.
int mods_apply_mission_check(const int32_t counts[3], const uint64_t hashes[3][kNewMissionsMax], char* text,
                             size_t size) {
    const int32_t scene = game_current_scene();
    bool playing = false;
    for (int32_t s : kPlayScenes) playing = playing || scene == s;
    if (!playing) return 1;
    const int32_t story = save_get_story();
    const int32_t mission = save_get_mission();
    if (!story_ok(story)) return 1;
    // With a won mission's reward window up on the map, the story goes on at the next
    // mission when the window closes: that one must not change either.
    const bool won = scene == kSceneMap && (map_get_state().flags & kMapMissionWon) != 0;
    for (int32_t slot = mission; slot <= mission + (won ? 1 : 0); ++slot) {
        uint64_t before_hash = 0, after_hash = 0;
        const SlotKind before = slot_kind(story, slot, g_installed.count[story], g_installed.hash[story], &before_hash);
        // The count comes from the caller; clamping it keeps slot_kind within the row of hashes.
        const SlotKind after =
            slot_kind(story, slot, std::clamp(counts[story], 0, kNewMissionsMax), hashes[story], &after_hash);
        // Retail slots compare equal under any set. A new mission must have the same key in the
        // same slot, so moving it by a slot is refused as well.
        if (before == after && before_hash == after_hash) continue;
        const char* change = before == SlotKind::ending || after == SlotKind::ending
                                 ? "turns into or out of the story's ending"
                                 : "removes or replaces";
        // The sentence is optional: with no buffer, the refusal still comes back as 0.
        if (text && size && slot == mission)
            std::snprintf(text, size,
                          "Apply refused: the game is in mission %d of %s story, which this change %s. Return to the "
                          "title screen, or restart the game.",
                          mission + 1, kPossessive[story], change);
        else if (text && size)
            std::snprintf(text, size,
                          "Apply refused: mission %d of %s story is won and the game goes on at mission %d, which this "
                          "change %s. Return to the title screen after the mission, or restart the game.",
                          mission + 1, kPossessive[story], slot + 1, change);
        return 0;
    }
    // Before the mission is won, the next one may change: a change that makes it the ending,
    // or no longer the ending, is allowed but said, as the story then ends (or goes on)
    // after this mission.
    const int32_t next = mission + 1;
    uint64_t before_hash = 0, after_hash = 0;
    const SlotKind before = slot_kind(story, next, g_installed.count[story], g_installed.hash[story], &before_hash);
    const SlotKind after =
        slot_kind(story, next, std::clamp(counts[story], 0, kNewMissionsMax), hashes[story], &after_hash);
    // Once the mission is won, the loop above has already required the next slot to be unchanged.
    // Otherwise, say the player is in slot 11 of 10 retail and 2 new missions: a set with a third
    // one turns slot 12 from the ending into a mission, and the text says that the story goes on.
    if (!won && text && size && before != after && (before == SlotKind::ending || after == SlotKind::ending))
        std::snprintf(text, size, "%s (mission %d of %s story %s).",
                      after == SlotKind::ending ? "The story now ends after this mission"
                                                : "The story now goes on after this mission",
                      next + 1, kPossessive[story],
                      after == SlotKind::ending ? "is its ending now" : "is no longer its ending");
    return 1;
}

void save_notice(const char* text) {
    std::printf("[save] %s\n", text);
    menu_notice(text, kSaveNoticeSeconds);
}
