#pragma once
// Building the start state of a mission without playing the missions before it:
// a new game, then each earlier mission's script walked along the path that wins
// it, applying the gifts and removals met on the way; levels, gold and cards are
// filled in by the request's options. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "port/src/menu/mission_select.h"

struct MissionScript;

struct MissionSelectResult {
    int32_t ok;
    int32_t replayed;
    int32_t gifts;
    int32_t removals;
    int32_t loss_blocks;
    int32_t no_win;
    int32_t forced;
    int32_t side_left_out;
    int32_t owned;
    int32_t marshals;
    int32_t deployed;
    uint32_t gold;
    int32_t cards;
    int32_t level;  // 0 kept
    int32_t cleared;
};
static_assert(sizeof(MissionSelectResult) == 60);

// The cleared-story bits a request builds with.
int32_t missionsel_cleared_bits(const MissionRequest& request);
// 1 built; 0 for a mission that does not exist, with the sentence in message.
// A short read of the earlier scripts is built anyway and leaves its sentence.
int missionsel_build(const MissionRequest& request, MissionSelectResult* out, char* message, size_t size);
// The script of a mission in host order; null when it cannot be read whole.
std::unique_ptr<MissionScript> missionsel_read_script(int32_t story, int32_t mission);
// Replays one mission's script into the save context (the earlier missions' part of a build).
void missionsel_replay_script(const MissionScript& script, int32_t story, int32_t mission,
                              const MissionRequest& request, MissionSelectResult* result);
// The team slots a mission's own hub part unlocks; the slots it touches at all in touched.
uint32_t missionsel_hub_unit_masks(int32_t story, int32_t mission, uint32_t* touched);
uint32_t missionsel_hub_unit_masks_of(const MissionScript& script, uint32_t* touched);
void missionsel_raise_army(int32_t level);
int32_t missionsel_auto_level(int32_t story, int32_t mission, int32_t cleared);
// For a start on the map itself: the mission's hub part applied, its required units deployed.
void missionsel_deploy_for_map(MissionSelectResult* result);
int missionsel_trace_on();
// The result of the last mission or battle started.
const MissionSelectResult& missionsel_last_result();
