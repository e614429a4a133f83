/*
 * Carries one battle request from the command line to the return to the title, using flags in the
 * shared mission select state. Parsing stores the request and sets battle_queued. The frame call
 * waits until the game may change scene, then builds the army, pushes the battle and sets
 * battle_running. The next time it finds the scene free with only battle_running set, it takes the
 * battle as over and asks for the title.
 */
#include "port/src/menu/mission_select.h"

#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/mission_select_state.h"

namespace {

constexpr int32_t kTerrainNone = 7;
constexpr int32_t kPlayerSide = 0;
constexpr int32_t kComputerSide = 1;
constexpr const char kStoryCodes[] = "avl";
constexpr const char* kTimeNames[] = {"day", "evening", "night"};

// The game may change scene only while nothing else holds the debug menu's root.
bool battle_may_change_scene() {
    // The fade must read below zero here; a remaining value of 0 still holds the scene change
    // back.
    const GameState& game = game_state();
    return game.scene_cur == kSceneNone && game.card_op == 0 && fade_remaining(0) < 0 && !game_is_paused() &&
           !evt_is_running();
}

void start_battle() {
    MissionSelectState& s = missionsel_state();
    // Cleared before the build, so that a build that fails leaves its message and is not tried
    // again on the next frame.
    s.battle_queued = false;
    missionsel_end_hero_override();
    const BattleRequest& b = s.battle;
    char sentence[kMissionSelectMessageBytes] = {};
    if (!missionsel_build(b.army, &s.last_result, sentence, sizeof sentence)) {
        missionsel_set_message("%s", sentence);
        return;
    }
    // The build above starts a new game and replays missions into the save, so the battle's units
    // are made only once it has succeeded.
    battle_build_player_units();
    save_build_enemy_army();
    battle_set_terrain(kTerrainNone);
    battle_set_terrain_owner(kTerrainNone);
    game_set_time_of_day(b.time_of_day);
    game_config_set(kConfigTime, static_cast<uint32_t>(b.time_of_day));
    game_config_set(kConfigBattle, static_cast<uint32_t>(b.arena));
    battle_side_set_unit(kPlayerSide, 0);
    battle_side_set_unit(kComputerSide, b.enemy_unit);
    battle_side_set_cpu(kPlayerSide, 0);
    battle_side_set_cpu(kComputerSide, 1);
    scene_push(kSceneBattle, 0);
    // Set only after the push, since the frame call reads this flag together with a free scene as
    // the end of the battle.
    s.battle_running = true;
    // Missions count from 0 and are shown from 1: story 1 with mission 4 is printed as v05.
    const char story = kStoryCodes[b.army.story];
    missionsel_set_message("Battle on arena %d (%s): the army of %c%02d against its enemy unit %d.", b.arena,
                           kTimeNames[b.time_of_day], story, b.army.mission + 1, b.enemy_unit);
    std::printf("[missionsel] battle arena=%d time=%d mission=%c%02d enemy=%d owned=%d level=%d\n", b.arena,
                b.time_of_day, story, b.army.mission + 1, b.enemy_unit, s.last_result.owned, s.last_result.level);
}

}  // namespace

// Returns 1 once the battle is queued. On 0 the shared state is as it was, because both checks
// work on a local request.
int missionsel_parse_start_battle(const char* text, char* error, size_t error_size) {
    BattleRequest b{};
    if (!missionsel_read_start_battle(text, &b, error, error_size)) return 0;
    char reason[kArenaReasonBytes] = {};
    if (!arena_can_hold_battle(b.arena, reason, sizeof reason)) {
        std::snprintf(error, error_size, "--start-battle: arena %d cannot hold a battle: %s", b.arena, reason);
        return 0;
    }
    MissionSelectState& s = missionsel_state();
    s.battle = b;
    s.request = b.army;
    s.from_command_line = true;
    s.battle_queued = true;
    missionsel_set_message("Battle on arena %d queued: it starts as soon as the title is idle.", b.arena);
    return 1;
}

int missionsel_battle_pending() { return missionsel_state().battle_queued ? 1 : 0; }

void missionsel_battle_frame() {
    MissionSelectState& s = missionsel_state();
    if (!s.battle_queued && !s.battle_running) return;
    if (!battle_may_change_scene()) return;
    // A queued request comes before the end of a running battle, so it starts instead of the
    // title.
    if (s.battle_queued) {
        start_battle();
        return;
    }
    s.battle_running = false;
    // Two runs of one request must end in the same state: the battle trace shows it.
    if (trace_level(kTraceBattle) != 0)
        std::printf("[missionsel] state hash %016llx\n", static_cast<unsigned long long>(vs_state_hash()));
    std::printf("[missionsel] the battle is over: to the title\n");
    scene_replace(kSceneTitle, 0);
}
