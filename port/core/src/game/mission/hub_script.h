#pragma once
// The hub's mission-script interpreter: the same context and fetch as the map's,
// with the subset of commands that plays a mission's briefing. What the script
// changes of the hub goes through the host record the hub passes in. Main thread only.
#include <cstdint>

#include "port/core/src/game/hud/hud_sprites.h"

// HubState.flags bits that the script raises.
constexpr uint32_t kHubWantsChallenge = 1u << 10;
constexpr uint32_t kHubSave = 1u << 19;
constexpr uint32_t kHubEnding = 1u << 31;
constexpr int32_t kHubStateSaving = 1;
constexpr int32_t kHubIconBits = 32;
constexpr int32_t kFirstModIcon = 20;  // icons 20 to 31 are the new missions' (the mods place them)
constexpr int32_t kBriefingEndWait = 10;

struct HubScriptHost {
    uint32_t icon_mask;  // mission icons shown (commands 37 and 38)
    uint32_t flags;      // the hub's flags the script raises
    int32_t state;       // the hub's state: 1 saving
    HudFade overlay;     // the hub's own overlay (fades 13 and 14)
    int32_t story;
    bool mission_is_ending;  // the current mission is the story's ending slot
};

// The hub's start: the entries from the header; a story mission under way plays
// its briefing from entry_a (mode 2), otherwise the script waits at the top (mode 0).
void hub_script_start();
void hub_script_step(HubScriptHost& host);
// Clears the yield flag and steps until a command yields.
int32_t hub_script_run_frame(HubScriptHost& host);
