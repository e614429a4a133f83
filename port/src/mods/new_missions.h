#pragma once
// New missions of mods: up to 16 per story after its retail ones, each with a
// script of the mod, a key that names it apart from its slot, a title and hub
// icons; the story's ending moves behind them. Saves carry a marker of the new
// missions their position stands on, so that a save loaded with other mods is
// moved to a mission that still exists. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/mods/content_ids.h"

struct ModData;
struct ModDataEdit;

constexpr size_t kMissionMarkerBlockBytes = 512;
constexpr size_t kNewMissionPathBytes = 32;

using NewMissionMessageFn = void (*)(void* context, const char* text);


// Over a merged data.
int32_t new_missions_count(const ModData* data, int32_t story, NewMissionMessageFn message, void* context);
const ModDataEdit* new_mission_script_entry(const ModData* data, int32_t story, int32_t slot);
std::string new_mission_key(const ModData* data, int32_t story, int32_t j);
int32_t new_mission_key_hashes(const ModData* data, int32_t story, uint64_t hashes[kNewMissionsMax]);
void new_missions_install(const ModData* data);
// While one lives, installs leave out the stories' "[mods] story ..." lines: putting
// the disc's own data back after a dump is no start, and its "0 new mission(s)"
// would read as missions lost.
class NewMissionsQuiet {
public:
    NewMissionsQuiet();
    ~NewMissionsQuiet();
    NewMissionsQuiet(const NewMissionsQuiet&) = delete;
    NewMissionsQuiet& operator=(const NewMissionsQuiet&) = delete;
};

// The installed state.
void new_missions_reset();
int32_t new_missions_installed_count(int32_t story);
const char* new_mission_key_text(int32_t story, int32_t j);
uint64_t new_mission_key_hash(int32_t story, int32_t j);
void new_mission_script_path(int32_t story, int32_t slot, char* buffer, size_t size);

// The game's questions.
void mission_script_name(int32_t story, int32_t slot, char* buffer, size_t size);
int mission_is_ending(int32_t story, int32_t slot);
int mission_is_new(int32_t story, int32_t slot);
int32_t mission_title_id(int32_t story, int32_t slot, int32_t retail_title);
int mission_new_icon(int32_t story, int32_t slot, int32_t icon, int32_t* x, int32_t* y, int32_t* image);

// Saves: `prefix` is the 512-byte block before the save data, `save` the data (SaveCtx bytes).
void save_mission_marker_write(uint8_t* prefix, const uint8_t* save);
int save_mission_check(uint8_t* save, const uint8_t* prefix);
// A sentence about a loaded save: on the console and as the menu's notice on screen.
void save_notice(const char* text);
int save_mission_clamp(uint8_t* save);
// Whether applying a set with these new missions may happen now; 0 with the sentence when not.
// Allowed, text gets what the set changes of the story's course (it then ends, or no longer
// ends, after the mission being played), or is left as it was.
int mods_apply_mission_check(const int32_t counts[3], const uint64_t hashes[3][kNewMissionsMax], char* text,
                             size_t size);
