#pragma once
// Mission select: --start-mission and --start-battle (and their PORT_ variables)
// read into a request with its options, queued, and started by the frame driver
// (menu_frame.h) once the title or the world map menu is idle. Main thread only.
#include <cstddef>
#include <cstdint>

struct MissionRequest {
    int32_t story;
    int32_t mission;
    int32_t cleared;  // -1 automatic
    int32_t rewards;
    int32_t levels;   // -1 match the enemy, 0 keep, else a fixed army level
    int32_t side;
};

struct BattleRequest {
    MissionRequest army;
    int32_t arena;
    int32_t time_of_day;  // 0 day, 1 evening, 2 night
    int32_t enemy_unit;
};

inline constexpr int32_t kMissionSelectArenas = 50;
inline constexpr size_t kMissionSelectTextBytes = 160;

int32_t missionsel_mission_count(int32_t story);
// "a05: <the mission's name>", " (mod)" after the code of a mod's mission; empty for none.
void missionsel_mission_label(int32_t story, int32_t mission, char* text, int32_t size);
// "a05", "V12" or "STORY:N"; false when the text names no mission.
bool missionsel_parse_code(const char* text, bool allow_story_number, int32_t* story, int32_t* mission);
// 1 with the request filled, 0 with one sentence in error.
int missionsel_read_start_mission(const char* text, MissionRequest* out, bool* map, char* error, size_t size);
int missionsel_read_start_battle(const char* text, BattleRequest* out, char* error, size_t size);

// Queues a request: 1 queued; 0 refused with the sentence in the message. A request
// from the menu needs the cheats on.
int missionsel_queue(const MissionRequest& request, int from_command_line);
int missionsel_pending();
// Drops a queued mission and a queued battle.
void missionsel_cancel();
// Why a queued mission cannot start now; null when it can.
const char* missionsel_refusal();
// The last sentence about a queued or started mission or battle.
const char* missionsel_message();
int missionsel_offer_all_heroes();
void missionsel_set_offer_all_heroes(int on);
int32_t missionsel_cleared();
// 1 set; 0 refused outside the title, the world map menu and Diro Veza Du.
int missionsel_set_cleared(int32_t bits);
