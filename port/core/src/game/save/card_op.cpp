/*
 * Picks the card sequence for the operation stored in the game state and turns its answer into a
 * CardOpStatus. card_op_start stores the operation and prepares the card work; card_op_step then
 * advances it and clears the operation on a final answer, which also stops the drawing.
 */
#include "port/core/src/game/save/card_op.h"

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kCardResultDone = 256, kCardResultCancelled = 512, kCardResultSkipLoad = 768;

}  // namespace

void card_op_start(int32_t op) {
    game_state().card_op = static_cast<uint8_t>(op);
    palettes_reset();
    cursor_box_clear_all();
    card_prepare();
}

int32_t card_op_step() {
    cursor_box_tick();
    GameState& game = game_state();
    const int32_t op = game.card_op;
    int32_t result;
    // Operations 3 to 5 become save kinds 0 to 2.
    if (op == kCardOpCheck) result = card_check_step();
    else if (op == kCardOpLoad) result = card_load_step();
    else if (op >= kCardOpSaveFirst && op <= kCardOpSaveLast) result = card_save_step(op - kCardOpSaveFirst);
    else return kCardOpIdle;
    int32_t status = kCardOpRunning;
    if (result == kCardResultDone) status = kCardOpDone;
    else if (result == kCardResultCancelled) status = kCardOpCancelled;
    else if (op == kCardOpLoad && result == kCardResultSkipLoad) status = kCardOpSkipLoad;
    if (status == kCardOpRunning) return status;
    // Cleared before answering, so the next call is idle; the local op still serves the test
    // below.
    game.card_op = kCardOpNone;
    // The load step fills the save data; the sound volumes and two config entries are refreshed
    // from it here.
    if (status == kCardOpDone && op == kCardOpLoad) {
        snd_set_music_volume(save_get_music_volume());
        snd_set_se_volume(save_get_se_volume());
        game.config[kConfigRoute] = static_cast<uint32_t>(save_get_story());
        game.config[kConfigWorldMap] = static_cast<uint32_t>(save_get_mission());
    }
    return status;
}

int32_t card_op_get() { return game_state().card_op; }

int card_op_draw() {
    if (game_state().card_op == kCardOpNone) return 0;
    card_screen_draw();
    return 1;
}
