#include "port/core/src/game/flow/overlays.h"

#include <cmath>

#include "port/core/src/game/flow/scene.h"
#include <cmath>
#include <cstdio>
#include "game/sbl/video.h"
#include "platform/core/vi.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/map/map_events.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/battle/battle_scene.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/event/event_runner.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kLoadingTextFirst = 106;
constexpr int32_t kLoadingTextLater = 105;
constexpr int32_t kLoadingTextX = 32;
constexpr int32_t kLoadingTextY = 424;
constexpr int32_t kLoadingMarkRangeX = 240;
constexpr int32_t kLoadingMarkRangeY = 160;
constexpr int32_t kDiscErrorFirstMessage = 46;
constexpr int32_t kPauseMessage = 104;

}  // namespace

int32_t dvd_error_message_for_state(int32_t state) {
    switch (state) {
        case -1: return 0;
        case 1: return 1;
        case 4: return 2;
        case 5: return 3;
        case 6: return 4;
        case 8: return 5;
        case 11: return 6;
        default: return -1;
    }
}

int32_t dvd_error_message_id() { return dvd_error_message_for_state(dvd_drive_status()); }

void dvd_error_draw(int32_t message) {
    if (message == 1 || message >= 5 || message < 0) return;
    text_draw_message_grey(kLoadingAlphaFull, kDiscErrorFirstMessage + message, 320, 240);
}

void pause_message_draw() { text_draw_message_grey(kLoadingAlphaFull, kPauseMessage, 328, 228); }

void fade_text_draw() {
    GameState& game = game_state();
    if (game.change_phase == 0 || !(game.flags & kGameLoadingText)) return;
    if (!(game.flags & kGameWindowTexturesReady)) {
        const int32_t message = (game.flags2 & kGameFirstChangeDone) ? kLoadingTextLater : kLoadingTextFirst;
        text_draw_message_grey(game.loading_alpha, message, kLoadingTextX, kLoadingTextY);
        return;
    }
    LoadingMarkMotion& mark = loading_mark_motion();
    loading_mark_draw(game.frame_count * 60, static_cast<float>(320 + mark.x), static_cast<float>(240 + mark.y),
                      game.loading_alpha);
    mark.x += mark.vx;
    mark.y += mark.vy;
    if (std::abs(mark.x) > kLoadingMarkRangeX) {
        mark.x = mark.x < 0 ? -kLoadingMarkRangeX : kLoadingMarkRangeX;
        mark.vx = -mark.vx;
    }
    if (std::abs(mark.y) > kLoadingMarkRangeY) {
        mark.y = mark.y < 0 ? -kLoadingMarkRangeY : kLoadingMarkRangeY;
        mark.vy = -mark.vy;
    }
}
