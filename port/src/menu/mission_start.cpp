// Mission select's queue and its per-frame driver: a queued mission starts once the
// title or the world map menu is idle, then the started mission's follow-ups (the
// army raised again after its hub part, the map started at once with map=1) and
// the hero select's offer of all three heroes. Main thread only.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/title/title_state.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/map_start_check.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/mission_select_state.h"

namespace {

// Indexed by request.story, so story 1 with mission 4 is shown as v05: the mission number is
// zero-based in the request and one-based in the text.
constexpr const char kStoryCodes[] = "avl";
// Reported as the current scene while a change is under way. The hooks below wait on it, since
// taking it for a real scene would drop their pending work.
constexpr int32_t kSceneChanging = 254;
constexpr uint8_t kTitleBusy = 1u << 2;
constexpr uint8_t kTitleHeroSelect = 14;
constexpr uint32_t kSaveMapMenuOpen = kSaveStoryMission;
constexpr uint16_t kSoundMissionStart = 0x1036;
constexpr uint16_t kSoundMapStart = 0x9002;
// Bits 0 and 1 of the cleared mask, the first two stories. Bit 2 is left as the save has it.
constexpr int32_t kClearedBothEarlier = 3;

// The one copy of the queue, the message and the follow-up flags. It starts zeroed, so nothing is
// queued or pending at first.
MissionSelectState g_state{};

// A listed state is not enough: with the busy bit set, the queued mission goes on waiting.
bool title_shows_a_menu() {
    const TitleState& t = title_state();
    switch (t.state) {
        case 3: case 4: case 5: case 13: case kTitleHeroSelect: return (t.flags & kTitleBusy) == 0;
        default: return false;
    }
}

bool hub_idle_at_menu() {
    return hub_get_state().host.state == 0 && map_get_script_ctx()->mode == kScriptModeBriefing &&
           (save_get_flags() & kSaveBriefingOver) != 0;
}

// Lends the save two cleared stories for as long as the hero select is up. It runs each frame and
// undoes the loan as soon as one condition fails, be it the option, the cheats, the scene or the
// title state.
void hero_select_hook() {
    MissionSelectState& s = g_state;
    const bool on = s.offer_all_heroes && cheats_enabled() && game_current_scene() == kSceneTitle &&
                    title_state().state == kTitleHeroSelect;
    if (!on) {
        missionsel_end_hero_override();
        return;
    }
    // The player's own value is taken on the first frame only. Later the save already holds the
    // lent bits, and saving it again would make them permanent.
    if (!s.override_active) {
        s.saved_cleared = save_get_cleared();
        s.override_active = true;
    }
    // Tested on each frame, so the bits return if something rewrites the mask meanwhile. A save
    // with 4 reads 7 here and gets its 4 back when the override ends.
    if ((save_get_cleared() & kClearedBothEarlier) != kClearedBothEarlier)
        save_set_cleared(save_get_cleared() | kClearedBothEarlier);
}

// Waits for the end of the briefing that start_mission led into, then raises the army a second
// time, because units given during the hub part were not there for the first.
void hub_part_hook() {
    MissionSelectState& s = g_state;
    if (!s.hub_part_pending) return;
    const int32_t scene = game_current_scene();
    if (scene == kSceneHub && map_get_script_ctx()->mode == kScriptModeBriefing &&
        (save_get_flags() & kSaveBriefingOver) != 0) {
        if (s.hub_part_level > 0) missionsel_raise_army(s.hub_part_level);
        std::printf("[missionsel] the mission's hub part is done: %s\n",
                    s.hub_part_level > 0 ? "its gifts raised to the army level" : "levels kept");
        s.hub_part_pending = false;
        s.hub_part_level = 0;
    } else if (scene != kSceneHub && scene != kSceneTitle && scene != kSceneChanging) {
        // Another scene came up before the briefing ended, so the wait is dropped; left pending,
        // it would raise the army in some later mission. The title and a scene change are waited
        // through, because a mission can be started from the title.
        s.hub_part_pending = false;
        s.hub_part_level = 0;
    }
}

// Puts the reason into the menu's message and on the console. It changes nothing in the hub:
// map_start_hook decides whether Diro Veza Du opens.
void say_map_start_refused(const MapStartCheck& check) {
    switch (check.refusal) {
        case MapStartRefusal::required_team_missing: {
            const char* why = check.team_owned ? "it is not in a deploy slot" : "its marshal is not owned";
            missionsel_set_message("map=1: the mission's required team %d is not deployed (%s): Diro Veza Du opens "
                                   "instead of the map.",
                                   check.team, why);
            std::printf("[missionsel] map=1: the mission's required team %d is not deployed (%s), Diro Veza Du opens\n",
                        check.team, why);
            break;
        }
        case MapStartRefusal::marshal_without_monsters:
            missionsel_set_message("map=1: a deployed unit has no monsters: Diro Veza Du opens instead of the map.");
            std::printf("[missionsel] map=1: a deployed unit has no monsters, Diro Veza Du opens\n");
            break;
        case MapStartRefusal::no_unit:
            missionsel_set_message("map=1: no unit is deployed: Diro Veza Du opens instead of the map.");
            std::printf("[missionsel] map=1: no unit is deployed, Diro Veza Du opens\n");
            break;
        case MapStartRefusal::no_team_allowed: {
            // The hub's own warning, which names the mission's teams: Diro Veza Du could offer none.
            char sentence[kHubWarningSentenceBytes] = "";
            hub_warning_sentence(HubWarning::no_team_allowed, sentence, sizeof sentence);
            // The sentence is set into the middle of another, so it loses its capital and its full
            // stop: "No team fits." becomes "no team fits". The cast matters because tolower is
            // undefined for negative char values.
            if (sentence[0] != '\0') sentence[0] = char(std::tolower(static_cast<unsigned char>(sentence[0])));
            // The n > 0 test keeps an empty sentence from being indexed at -1.
            if (const size_t n = std::strlen(sentence); n > 0 && sentence[n - 1] == '.') sentence[n - 1] = '\0';
            missionsel_set_message("map=1: %s, so the map does not start.", sentence);
            std::printf("[missionsel] map=1: %s, the map does not start\n", sentence);
            break;
        }
        case MapStartRefusal::none: break;
    }
}

// Carries out map=1 after start_mission has armed it. It waits over several frames for an idle
// world map menu, then makes a single attempt that either starts the map or explains the refusal.
void map_start_hook() {
    MissionSelectState& s = g_state;
    if (!s.map_start_active) return;
    const int32_t scene = game_current_scene();
    if (scene == kSceneTitle || scene == kSceneChanging) return;
    if (scene != kSceneHub) {
        // Any scene but the hub, the title or a change means the mission went another way, so the
        // request lapses.
        s.map_start_active = false;
        return;
    }
    HubState& hub = hub_get_state();
    const ScriptCtx& ctx = *map_get_script_ctx();
    if ((save_get_flags() & kSaveBriefingOver) && (hub.host.flags & kHubWantsChallenge) &&
        ctx.mode == kScriptModeBriefing) {
        // Taken away before the idle test below, so that the challenge screen does not open ahead
        // of the map. A refusal further down can set the flag again.
        hub.host.flags &= ~kHubWantsChallenge;
        std::printf("[missionsel] map=1: the first Diro Veza Du skipped (the mission's units are deployed)\n");
    }
    const uint32_t flags = save_get_flags();
    // Returning here leaves map_start_active set, so the next frame tries again. A fade counts as
    // running while fade_remaining(0) is 0 or more.
    if (hub.host.state != 0 || ctx.mode != kScriptModeBriefing || !(flags & kSaveMapMenuOpen) ||
        !(flags & kSaveBriefingOver) || (flags & kSaveWaiting) || fade_remaining(0) >= 0 || evt_is_running() ||
        game_is_paused())
        return;
    // Cleared before the check, so a refusal is reported once and not on each frame.
    s.map_start_active = false;
    const MapStartCheck check = missionsel_map_start_check();
    if (check.refusal != MapStartRefusal::none) {
        // Opening Diro Veza Du lets the player mend the deployment. With no team allowed it would
        // have nothing to offer, so the menu stays up instead.
        if (check.refusal != MapStartRefusal::no_team_allowed) hub.host.flags |= kHubWantsChallenge;
        say_map_start_refused(check);
        return;
    }
    snd_play(kSoundMapStart);
    hub.host.flags |= kHubStartMission;
    std::printf("[missionsel] map=1: the mission's map starts (stage %d)\n", mission_get_stage());
}

// Runs from missionsel_frame once missionsel_refusal has nothing against it. The build comes first
// and the scene change after it, so a failed build leaves the player where they were.
void start_mission() {
    MissionSelectState& s = g_state;
    // Unqueued before the build, otherwise a failing request would be built again on each frame.
    s.mission_queued = false;
    // The lent bits must be gone before the build works on the save. Were the override still
    // active, its later end would also write the old mask over any value set in between.
    if (game_current_scene() == kSceneTitle) missionsel_end_hero_override();
    MissionSelectResult r{};
    char sentence[kMissionSelectMessageBytes] = {};
    // The sentence holds the reason on failure. It may also be filled on success, and then
    // replaces the summary below.
    const int built = missionsel_build(s.request, &r, sentence, sizeof sentence);
    if (!built) {
        s.last_result = r;
        missionsel_set_message("%s", sentence);
        return;
    }
    // Needs the army the build has made, and updates r, so it stands between the build and the
    // copy into last_result.
    if (s.map_option) missionsel_deploy_for_map(&r);
    s.last_result = r;
    if (game_current_scene() == kSceneTitle) game_set_overlay_level(0);
    scene_replace(kSceneHub, 0);
    snd_play(kSoundMissionStart);
    // Armed even at level 0, where hub_part_hook just logs that the levels were kept.
    s.hub_part_pending = true;
    s.hub_part_level = r.level;
    // The option moves from the queued request to the running mission, and is then cleared so that
    // it serves one start.
    s.map_start_active = s.map_option;
    s.map_option = false;
    const char story = kStoryCodes[s.request.story];
    const int32_t number = s.request.mission + 1;
    // A short read of the scripts keeps the build's own sentence.
    if (sentence[0] != '\0') missionsel_set_message("%s", sentence);
    else
        missionsel_set_message("Mission %c%02d: %s replayed, %s, %s, %u gold, %s%s.", story, number,
                               menu::menu_count(r.replayed, "earlier mission", "earlier missions").c_str(),
                               menu::menu_count(r.owned, "monster", "monsters").c_str(),
                               menu::menu_count(r.marshals, "marshal", "marshals").c_str(), r.gold,
                               menu::menu_count(r.cards, "skill card", "skill cards").c_str(),
                               r.level > 0 ? ", army raised" : "");
    std::printf("[missionsel] %c%02d replayed=%d gifts=%d removals=%d loss_blocks=%d no_win=%d forced=%d owned=%d "
                "marshals=%d deployed=%d gold=%u cards=%d level=%d cleared=%d\n",
                story, number, r.replayed, r.gifts, r.removals, r.loss_blocks, r.no_win, r.forced, r.owned,
                r.marshals, r.deployed, r.gold, r.cards, r.level, r.cleared);
}

}  // namespace

MissionSelectState& missionsel_state() { return g_state; }

// Each call overwrites the one shared buffer, and longer text is cut to its size. Pass text from
// elsewhere through "%s", as a percent sign in it would be read as a format. Never pass
// missionsel_message() as an argument: source and target would overlap.
void missionsel_set_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_state.message, sizeof g_state.message, format, args);
    va_end(args);
}

const char* missionsel_message() { return g_state.message; }

const MissionSelectResult& missionsel_last_result() { return g_state.last_result; }

// Does nothing without an active override, so it can be called at any time; a second call cannot
// write a stale mask.
void missionsel_end_hero_override() {
    if (!g_state.override_active) return;
    save_set_cleared(g_state.saved_cleared);
    g_state.override_active = false;
}

// Holds one request: queueing again replaces the earlier one. Returns 0 with the reason in the
// message, leaving the queue as it was.
int missionsel_queue(const MissionRequest& request, int from_command_line) {
    if (!from_command_line && !cheats_enabled()) {
        missionsel_set_message("Cheats are off: turn on \"Enable cheats\" first.");
        return 0;
    }
    if (request.mission < 0 || request.mission >= missionsel_mission_count(request.story)) {
        missionsel_set_message("No such mission.");
        return 0;
    }
    g_state.request = request;
    g_state.from_command_line = from_command_line != 0;
    // Reset here so that a mission picked in the menu does not inherit map=1 from an earlier
    // request.
    g_state.map_option = false;
    g_state.mission_queued = true;
    missionsel_set_message("Mission %c%02d queued: it starts as soon as the title or the world map menu is idle.",
                           kStoryCodes[request.story], request.mission + 1);
    return 1;
}

int missionsel_parse_start_mission(const char* text, char* error, size_t error_size) {
    MissionRequest r{};
    bool map = false;
    if (!missionsel_read_start_mission(text, &r, &map, error, error_size)) return 0;
    if (!missionsel_queue(r, 1)) {
        std::snprintf(error, error_size, "--start-mission: %s", g_state.message);
        return 0;
    }
    // Must follow missionsel_queue, which clears the option.
    g_state.map_option = map;
    return 1;
}

int missionsel_pending() { return g_state.mission_queued ? 1 : 0; }

// Reaches only what is still queued. A mission already started keeps its pending hub part and map
// start.
void missionsel_cancel() {
    g_state.mission_queued = false;
    g_state.battle_queued = false;
    missionsel_set_message("Mission select cancelled.");
}

// Null means a queued mission may start now; otherwise the text tells the player what to wait for.
// Conditions common to both scenes come before the scene's own.
const char* missionsel_refusal() {
    const int32_t scene = game_current_scene();
    if (scene == kSceneChanging) return "The game is changing scene: wait a moment.";
    if (game_is_paused() || game_state().card_op != 0)
        return "Not while the game is paused or a memory card screen is open.";
    if (fade_remaining(0) >= 0) return "Wait until the fade is over.";
    if (evt_is_running()) return "Wait until the cut-scene is over.";
    if (scene == kSceneTitle)
        return title_shows_a_menu() ? nullptr
                                    : "Wait for the title screen or its menus (not the movie or a memory card screen).";
    if (scene == kSceneHub)
        return hub_idle_at_menu() ? nullptr
                                  : "Wait until the world map menu is up (the briefing and Diro Veza Du are over).";
    return "Only on the title screen or the world map menu between missions.";
}

// The hooks run before the start, so a mission started in this frame meets its follow-ups in the
// next one at the earliest.
void missionsel_frame() {
    hero_select_hook();
    hub_part_hook();
    map_start_hook();
    // Cheats are tested again because they can be turned off after queueing. The request then
    // stays queued until they are back on; one from the command line does not depend on them.
    if (g_state.mission_queued && (g_state.from_command_line || cheats_enabled()) && missionsel_refusal() == nullptr)
        start_mission();
    missionsel_battle_frame();
}

int missionsel_offer_all_heroes() { return g_state.offer_all_heroes ? 1 : 0; }
void missionsel_set_offer_all_heroes(int on) { g_state.offer_all_heroes = on != 0; }

int32_t missionsel_cleared() { return save_get_cleared(); }

int missionsel_set_cleared(int32_t bits) {
    const int32_t scene = game_current_scene();
    if (scene != kSceneTeam && scene != kSceneChallenge && scene != kSceneHub && scene != kSceneTitle) {
        missionsel_set_message("Only on the title, the world map or Diro Veza Du.");
        return 0;
    }
    // Keeps the three story bits: 9 becomes 1.
    bits &= 7;
    // During the override the save holds lent bits and will be overwritten when it ends, so the
    // new value goes where the restore takes it from.
    if (g_state.override_active) g_state.saved_cleared = bits;
    else save_set_cleared(bits);
    missionsel_set_message("Cleared stories set to%s%s%s%s.", bits & 1 ? " Azmer" : "", bits & 2 ? " Vael" : "",
                           bits & 4 ? " Lumo" : "", bits == 0 ? " none" : "");
    return 1;
}
