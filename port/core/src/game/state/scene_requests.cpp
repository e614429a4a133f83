/*
 * Leaves push, replace and pop calls as one pending change in the shared game state: a fade
 * starts, the current scene turns into the pending mark, and the target is stored with a step of
 * 1, 0 or -1. Neither the depth nor the stack entries change here.
 */
#include "port/core/src/game/state/scene_requests.h"

#include "port/core/src/game/state/fade_layers.h"
#include "port/core/src/game/state/game_state.h"

namespace {

void start_change_fade() { fade_start(0, 1, 0, 0, kSceneChangeFadeLength, nullptr); }

void request(int32_t scene, int32_t step) {
    GameState& game = game_state();
    start_change_fade();
    game.scene_cur = kSceneChangePending;
    game.scene_next = static_cast<uint8_t>(scene);
    game.scene_step = static_cast<int8_t>(step);
}

}  // namespace

int32_t scene_signed_byte(uint8_t byte) { return static_cast<int8_t>(byte); }

int32_t scene_get(int32_t which) {
    const GameState& game = game_state();
    if (which > 0) return scene_signed_byte(game.scene_stack[game.scene_depth % kSceneStackEntries]);
    if (which == 0) return scene_signed_byte(game.scene_cur);
    return scene_signed_byte(game.scene_prev);
}

int scene_push(int32_t scene, int32_t keep) {
    GameState& game = game_state();
    // Refused from kSceneStackEntries - 1 on, so depth + 1 below stays under the entry count.
    if (game.scene_depth > kSceneStackEntries - 2) return 0;
    request(scene, 1);
    game.scene_keep[game.scene_depth + 1] = static_cast<uint8_t>(keep);
    return 1;
}

int scene_replace(int32_t scene, int32_t keep) {
    GameState& game = game_state();
    request(scene, 0);
    if (keep >= 0) game.scene_keep[game.scene_depth] = static_cast<uint8_t>(keep);
    return 1;
}

int scene_pop() {
    GameState& game = game_state();
    // At depth 0 the index depth - 1 would be -1.
    if (game.scene_depth == 0) return 0;
    request(game.scene_stack[game.scene_depth - 1], -1);
    return 1;
}
