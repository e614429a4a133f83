#pragma once
// The hub (the world map menu between missions): its state record, the scene
// machine's five steps, the script's load completion and the menu's input.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/mission/hub_script.h"

struct DvdRequest;

// HubState.flags requests.
constexpr uint32_t kHubStartMission = 1u << 0;
constexpr uint32_t kHubToTitle = 1u << 11;
constexpr uint32_t kHubSaveBriefing = 1u << 18;

enum HubStep : int32_t {
    kHubMenu = 0,
    kHubSaving = kHubStateSaving,
    kHubOptions = 2,
    kHubTitleCard = 4,
    kHubEndingEvent = 9,
};

// Window flags of the warning and options windows.
constexpr uint32_t kHubWindowShown = 1u << 0;
constexpr uint32_t kHubWindowKeep = 1u << 1;
constexpr uint32_t kHubWindowRestore = 1u << 2;
constexpr uint32_t kHubWindowOpening = 1u << 14;
constexpr uint32_t kHubWindowClosing = 1u << 15;

constexpr int32_t kHubOptionRows = 4;
constexpr int32_t kHubVolumeMax = 127;
constexpr int32_t kHubWarningMessage = 1477;

// Why START was refused: the game's message names a marshal without monsters; an army
// of no unit (a case of the port's own) is told by a sentence of its own, which says
// when the mission allows no team the player owns, so that none can be chosen. A map
// that ended because no unit of the player's stood on it when its start block was over
// says so on the hub it goes back to.
enum class HubWarning : uint8_t { marshal_without_monsters, no_unit, no_team_allowed, map_without_unit };
constexpr size_t kHubWarningSentenceBytes = 128;

struct HubWindow {
    uint32_t flags;
    uint8_t alpha;
    int32_t rect[4];  // x, y, width, height
};

struct HubOptions : HubWindow {
    uint8_t row;  // hubopt
    int32_t kept_se, kept_music, kept_stereo, kept_option;
};

struct HubState {
    HubScriptHost host;  // flags, state, icon_mask and the overlay, shared with the script
    int32_t title_timer;
    uint32_t story, mission;
    uint16_t mission_stage;
    uint8_t hint_alpha, title_alpha, icon_alpha;
    HudSprite world_map;
    HudNoticeList menus[2];
    uint32_t menu_front;
    bool menu_rebuild;  // the back menu's items are laid out again
    uint32_t menu_steady;  // bit per entry equal in both menus: shown at once, not cross-faded
    bool ending_started;
    bool script_ready;  // the mission's script has been read: until then it does not run
    HubWindow warning;
    HubWarning warning_reason;
    HubOptions options;
};

HubState& hub_get_state();
// START's check of the army in the player's eight unit records: true when it may set
// out, else false with the reason in why. An army of no unit sets out when the
// mission's start block builds a player unit itself.
bool hub_army_ready(HubWarning* why);
// The teams whose units the mission's map start block builds itself, from where the hub
// leaves the script.
uint32_t hub_start_block_teams();
// The warning's sentence when the game's message 1477 does not tell it: false when
// that message does.
bool hub_warning_sentence(HubWarning reason, char* out, size_t size);

void hub_enter(int32_t arg);
void hub_update();
void hub_draw_3d();
void hub_draw_hud();
void hub_leave();

void hub_script_loaded(DvdRequest* request, int32_t ok);
void hub_menu_update();
// The options window's frame step: keeping or restoring the four values.
void hub_options_keep_restore(HubOptions& options);
