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
#include "port/src/gamedata/textbank.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/map/map_events.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/flow/scene_entries.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kModelRows = 40;
constexpr int32_t kSceneryFirstRow = 20;
constexpr int32_t kSceneryRows = 20;
constexpr int32_t kPlayerUnitFirstRow = 0;
constexpr int32_t kEnemyUnitFirstRow = 8;
constexpr int32_t kUnitRowsPerSide = 8;
constexpr uint8_t kLoadingAlphaStep = 8;
constexpr uint8_t kLoadingAlphaFull = 128;
constexpr int32_t kLoadingTextFirst = 106;
constexpr int32_t kLoadingTextLater = 105;
constexpr int32_t kLoadingTextX = 32;
constexpr int32_t kLoadingTextY = 424;
constexpr int32_t kLoadingMarkRangeX = 240;
constexpr int32_t kLoadingMarkRangeY = 160;
constexpr int32_t kDiscErrorFirstMessage = 46;
constexpr int32_t kPauseMessage = 104;
constexpr int32_t kDebugMenuRows = 16;
constexpr int32_t kDebugMenuRowHeight = 24;
constexpr int32_t kDebugMenuLabelFirstMessage = 5;
constexpr int32_t kSoundGroupDebug = 188;
constexpr uint16_t kSoundTest = 0x1000;
constexpr int32_t kCardOpCheck = 1, kCardOpLoad = 2, kCardOpSaveFirst = 3, kCardOpSaveLast = 5;
constexpr int32_t kCardResultDone = 256, kCardResultCancelled = 512, kCardResultSkipLoad = 768;

// Pad bits the debug menu reads.
constexpr uint32_t kPadLeft = 0x1, kPadRight = 0x2, kPadDown = 0x4, kPadUp = 0x8;
constexpr uint32_t kPadR = 0x20, kPadA = 0x100, kPadB = 0x200, kPadX = 0x400, kPadY = 0x800, kPadStart = 0x1000;
constexpr uint32_t kPadZ = 0x10;
constexpr uint32_t kStickUp = 0x10000, kStickDown = 0x20000, kStickLeft = 0x40000, kStickRight = 0x80000;
constexpr uint32_t kCUp = 0x100000, kCDown = 0x200000, kCLeft = 0x400000, kCRight = 0x800000;

constexpr Vec kMovieEye = {0.0f, 0.0f, kScreenPlaneDepth};
constexpr Vec kMovieInterest = {0.0f, 0.0f, 0.0f};

int32_t signed_scene(uint8_t byte) { return static_cast<int8_t>(byte); }

void start_change_fade() { fade_start(0, 1, 0, 0, kSceneChangeFadeLength, nullptr); }

void request(int32_t scene, int32_t step) {
    GameState& game = game_state();
    start_change_fade();
    game.scene_cur = kSceneChangePending;
    game.scene_next = static_cast<uint8_t>(scene);
    game.scene_step = static_cast<int8_t>(step);
}

int32_t title_entry_flag() {
    GameState& game = game_state();
    const uint32_t value = game.config[kConfigTitle];
    int32_t flag;
    if (value & 2u) flag = static_cast<int32_t>(value & 1u);
    else if (game.scene_prev == kSceneBattle) flag = 0;
    else if (game.scene_prev == kSceneChallenge) flag = -1;
    else flag = static_cast<int32_t>(value & 1u);
    game.config[kConfigTitle] = value & 1u;
    return flag;
}

void movie_enter() {
    effect_modules_unload_all();
    for (int32_t row = 0; row < kModelRows; ++row) model_slot_assign(row, kModelIdNone);
    movie_init(snd_is_started() ? 1 : 0);
    movie_open(static_cast<int32_t>(game_state().config[kConfigMovie]), 0);
    effect_camera_set_view(-1, &kMovieEye, &kMovieInterest);
}

void movie_update() {
    const uint32_t pressed = pad_get_pressed(0);
    if (pressed & kPadStart) scene_pop();
    if (pressed & kPadA) movie_restart();
    if (pressed & kPadB) movie_stop();
    if (pressed & kPadY) movie_set_paused(1);
    if (pressed & kPadX) movie_set_paused(0);
    if (pressed & kPadZ) effect_camera_set_view(-1, &kMovieEye, &kMovieInterest);
    movie_decode_next();
}

void play(uint16_t sound) { snd_play(sound); }

}  // namespace

int32_t scene_get(int32_t which) {
    const GameState& game = game_state();
    if (which > 0) return signed_scene(game.scene_stack[game.scene_depth % kSceneStackEntries]);
    if (which == 0) return signed_scene(game.scene_cur);
    return signed_scene(game.scene_prev);
}

int scene_push(int32_t scene, int32_t keep) {
    GameState& game = game_state();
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
    if (game.scene_depth == 0) return 0;
    request(game.scene_stack[game.scene_depth - 1], -1);
    return 1;
}

int scene_change(int32_t scene, int32_t step) {
    GameState& game = game_state();
    const int32_t depth = game.scene_depth;
    const int32_t new_depth = depth + step;
    if (new_depth < 0 || new_depth >= kSceneStackEntries) return 0;
    const uint8_t old_scene = game.scene_stack[depth];
    const uint8_t old_keep = game.scene_keep[depth];
    game.scene_prev = old_scene;
    game.scene_depth = static_cast<uint8_t>(new_depth);
    game.scene_stack[new_depth] = static_cast<uint8_t>(scene);
    game.scene_cur = static_cast<uint8_t>(scene);
    if (!(step > 0 && game.scene_keep[new_depth] != 0)) scene_leave(signed_scene(old_scene));
    scene_reset_objects();
    if (!(step < 0 && old_keep != 0)) scene_enter(signed_scene(static_cast<uint8_t>(scene)));
    const uint8_t type = static_cast<uint8_t>(scene);
    const bool loading_text = type == kSceneMap || (type == kSceneTitle && !snd_group_ready(0));
    game.flags = static_cast<uint8_t>(loading_text ? (game.flags | kGameLoadingText) : (game.flags & ~kGameLoadingText));
    game.scene_step = 0;
    game.change_phase = 2;
    game.flags = static_cast<uint8_t>(window_textures_ready() ? (game.flags | kGameWindowTexturesReady)
                                                              : (game.flags & ~kGameWindowTexturesReady));
    game.loading_alpha = 0;
    scene_enter_sound(signed_scene(type));
    return 1;
}

void scene_leave(int32_t type) {
    if (type < 0) return;
    for (int32_t row = kSceneryFirstRow; row < kSceneryFirstRow + kSceneryRows; ++row)
        model_slot_assign(row, kModelIdNone);
    scene_release_assets(type);
    switch (type) {
        case kScenePreview:
        case kSceneBattle: battle_leave(); break;
        case kSceneTeam:
        case kSceneChallenge: team_leave(); break;
        case kSceneHub: hub_leave(); break;
        case kSceneMap:
            map_leave();
            snd_play(68);
            break;
        case kSceneTitle: title_leave(); break;
        case kSceneMovie: movie_shutdown(); break;
        default: break;
    }
}

void scene_reset_objects() {
    effect_camera_set_view(0, nullptr, nullptr);
    shadow_set_distance_limit(0.0f);
    shadow_set_soft_passes(0);
    shadow_set_soft_spread(0.5f);
    model_rows_reset();
    effect_model_camera_release();
    effect_module_end_matching(-1, -1);
    evt_stop();
}

void scene_enter(int32_t type) {
    scene_preload_assets(type);
    GameState& game = game_state();
    const uint8_t prev = game.scene_prev;
    switch (type) {
        case kScenePreview:
            battle_enter(0x11, static_cast<int32_t>(game.config[kConfigPreview]),
                         static_cast<int32_t>(game.config[kConfigTime] % 3));
            break;
        case kSceneTeam: team_enter(static_cast<int32_t>(game.config[kConfigTeam])); break;
        case kSceneChallenge: team_enter(prev == kSceneBattle ? -1 : 0x80); break;
        case kSceneBattle:
            battle_enter(prev == kSceneChallenge || prev == kSceneMap ? 0xC : 0xD,
                         static_cast<int32_t>(game.config[kConfigBattle]),
                         static_cast<int32_t>(game.config[kConfigTime] % 3));
            break;
        case kSceneHub: hub_enter(static_cast<int32_t>(game.config[kConfigWorldMap])); break;
        case kSceneMap:
            stage_place_scenery(static_cast<int32_t>(game.config[kConfigLocalMap]));
            map_enter(prev == kSceneBattle ? 1 : 0);
            break;
        case kSceneTitle: title_enter(title_entry_flag()); break;
        case kSceneMovie: movie_enter(); break;
        case kSceneDebugMenu: game.flags |= kGameDebugMenuEntered; break;
        default: break;
    }
}

void scene_enter_sound(int32_t type) {
    if (type == -2 || type == -1) play(0x1000);
    else if (type == kSceneChallenge) play(0x1003);
    else if (type == kSceneMap) play(0x1036);
}

void scene_preload_assets(int32_t type) {
    if (type != kSceneMap) return;
    for (int32_t id = 0; id < 10; ++id) asset_load(6, id, id);
    for (int32_t sub = 10; sub < 18; ++sub) asset_load(6, sub, sub - 10);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kUnitRowsPerSide; ++slot) {
            const BattleUnit* unit = unit_get(side, slot);
            if (unit == nullptr) continue;
            const Formation* formation = formation_get(side, unit->side_team & 0x0F);
            if (formation != nullptr && formation->marshal <= 56)
                asset_load(5, formation->marshal, formation->marshal);
            for (const BattleMonster& monster : unit->monster) {
                if (monster_def_get(monster.id) == nullptr) continue;
                asset_load(1, monster.id, monster_card_number(monster.id));
            }
        }
    }
}

void scene_release_assets(int32_t type) {
    if (type != kSceneMap) return;
    for (int32_t kind : {1, 5, 2, 6, 3}) asset_release(kind, kAssetAnySub);
}

void stage_place_scenery(int32_t stage) {
    const StageDef* def = stage_def_get(stage & 0x7FFF);
    if (def == nullptr) return;
    bool fog = false;
    bool shadows = false;
    for (int32_t i = 0; i < kSceneryRows; ++i) {
        const ScenePlacement& place = def->place[i];
        const int32_t row = kSceneryFirstRow + i;
        constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
        const Vec position = {static_cast<float>(place.pos[0]), static_cast<float>(place.pos[1]),
                              static_cast<float>(place.pos[2])};
        const Vec rotation = {place.rot_deg[0] * kDegrees, place.rot_deg[1] * kDegrees, place.rot_deg[2] * kDegrees};
        if (place.flags_e & 0x02) model_set_visible(row, 1);
        if (place.flags_f & 0x40) model_set_state_flag_4(row, 1);
        if (place.flags_f & 0x08) model_set_receiver(row, 1);
        if (place.joint_mask[0] != 0) {
            uint8_t bits[32] = {};
            for (int b = 0; b < 4; ++b) bits[b] = static_cast<uint8_t>(place.joint_mask[0] >> (8 * b));
            model_set_mask(row, bits);
        }
        if (model_slot_get_id(row) != place.model_id) model_load(row, place.model_id);
        model_set_pos(row, &position);
        model_set_rot(row, &rotation);
        fog = fog || (place.flags_f & 0x40) != 0;
        shadows = shadows || (place.flags_f & 0x08) != 0;
    }
    if (stage & 0x8000) return;
    for (int32_t row = 0; row < kSceneryFirstRow; ++row) {
        if (fog) model_set_state_flag_4(row, 1);
        if (shadows) model_set_caster(row, 1);
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kUnitRowsPerSide; ++slot) {
            const BattleUnit* unit = unit_get(side, slot);
            if (unit == nullptr || (unit->side_team & 0x0F) >= 10) continue;
            for (const BattleMonster& monster : unit->monster) {
                if (monster_def_get(monster.id) == nullptr) continue;
                const int32_t row = (side == 0 ? kPlayerUnitFirstRow : kEnemyUnitFirstRow) + slot;
                const int32_t model = monster_card_number(monster.id);
                model_set_visible(row, 1);
                if (model_slot_get_id(row) != model) model_load(row, model);
                break;
            }
        }
    }
}

void scene_update() {
    GameState& game = game_state();
    const uint8_t current = game.scene_cur;
    if (game.change_phase == 2) {
        if ((game.flags & kGameLoadingText) && game.loading_alpha < kLoadingAlphaFull) {
            game.loading_alpha = static_cast<uint8_t>(game.loading_alpha + kLoadingAlphaStep);
            return;
        }
        if (!(game.flags2 & kGameFirstChangeDone) && game.frame_count < kSceneFirstChangeFrames) return;
        if (snd_update() == 0 || dvd_any_pending()) return;
        game.change_phase = 1;
    }
    if (game.change_phase == 1) {
        if ((game.flags & kGameLoadingText) && game.loading_alpha != 0) {
            game.loading_alpha = static_cast<uint8_t>(game.loading_alpha - kLoadingAlphaStep);
            return;
        }
        fade_set_hold(1, 0);
        game.change_phase = 0;
    } else {
        game.flags2 |= kGameFirstChangeDone;
    }
    effect_modules_mark_idle();
    if (evt_is_running()) {
        if (evt_run_commands()) {
            evt_update();
            if (evt_shadow_on()) return;
        } else {
            evt_stop();
        }
    }
    if (!fade_busy(1)) {
        switch (current) {
            case kSceneTeam:
            case kSceneChallenge: team_update(); break;
            case kSceneBattle: battle_update(); break;
            case kSceneHub: hub_update(); break;
            case kSceneMap:
                if (pad_button(0, 1, kPadStart)) {
                    game_set_paused(1);
                    game_request_screen_capture(1);
                }
                map_update();
                break;
            case kSceneTitle: title_update(); break;
            case kSceneMovie: movie_update(); break;
            case kSceneChangePending:
            case kSceneNone: debug_menu_update(); break;
            default: break;
        }
    }
    for (int32_t row = 0; row < kModelRows; ++row)
        if (model_is_drawable(row)) model_animate(row);
}

void scene_draw_3d() {
    const GameState& game = game_state();
    if (game.change_phase != 0) return;
    if (evt_shadow_on() && evt_scene_draw_3d()) return;
    switch (scene_get(1)) {
        case kSceneTeam:
        case kSceneChallenge: team_draw_3d(); break;
        case kSceneBattle: battle_draw_3d(); break;
        case kSceneHub: hub_draw_3d(); break;
        case kSceneMap: map_draw_3d(); break;
        case kSceneTitle: title_draw_3d(); break;
        case kSceneMovie:
            if (movie_frame_position() >= 0 && movie_frame_count() > 0) {
                if (movie_frame_position() != 0) movie_set_audio(1);
            }
            break;
        default: break;
    }
    for (int32_t row = kSceneryFirstRow; row < kModelRows; ++row)
        if (model_slot_get_id(row) != kModelIdScreenPanels) model_draw(row, 0);
    for (int32_t row = 0; row < kSceneryFirstRow; ++row) model_draw(row, 1);
    model_flush_afterimages(-1);
    effect_modules_frame();
    evt_scene_draw_3d();
}

void scene_draw_3d_hudcam() {}

void scene_draw_hud() {
    const GameState& game = game_state();
    if (game.change_phase != 0) return;
    if (evt_shadow_on() && evt_scene_draw_hud()) return;
    switch (scene_get(1)) {
        case kScenePreview:
        case kSceneBattle: {
            const int32_t level = game_get_overlay_level();
            if (level > 0) {
                const uint8_t colour[4] = {0x80, 0x80, 0x80, static_cast<uint8_t>(0x30 + 8 * level)};
                screen_overlay_draw(0, colour);
            }
            gxstate_copy_efb_main(0, 1);
            if (scene_get(1) == kSceneBattle) {
                battle_draw_marks();
                battle_draw_windows();
            }
            break;
        }
        case kSceneTeam:
        case kSceneChallenge: team_draw_hud(); break;
        case kSceneHub: hub_draw_hud(); break;
        case kSceneMap: map_draw_hud(); break;
        case kSceneTitle: title_draw_hud(); break;
        case kSceneDebugMenu: debug_menu_draw(); break;
        default: break;
    }
    evt_scene_draw_hud();
}

void scene_render_pass() {
    if (!(evt_is_running() && evt_shadow_on())) light_shadow_pass();
    SBL_SetupPass(0);
}

void game_xfb_copy() {
    SBL_StateInvalidate(0xFFFFFFFFu);
    SBL_VideoBeginPass(0);
    SBL_VideoFrameDrawn();
}

uint32_t game_retrace_wait(uint32_t start) {
    const GameState& game = game_state();
    const uint32_t interval = game.frame_interval != 0 ? game.frame_interval : 1;
    for (;;) {
        VIRetraceWait();
        const uint32_t n = VIRetraceCount() - start;  // unsigned: survives the count's wrap
        if (n < interval) continue;
        if (!(game.flags & kGameFrameLock) || n % interval == 0) return n;
    }
}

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

uint32_t debug_menu_step_digit(uint32_t value, uint32_t max, uint32_t radix, uint32_t digits, uint32_t digit,
                               int32_t direction) {
    if (radix == 0 || digit >= digits) return value;
    uint32_t weight = 1;
    for (uint32_t i = 0; i + 1 + digit < digits; ++i) weight *= radix;
    if (max <= weight) return value;
    const uint32_t d = value / weight % radix;
    const uint32_t rest = value - d * weight;
    uint32_t next = direction > 0 ? (d + 1) % radix : (d + radix - 1) % radix;
    if (direction < 0 && rest + next * weight >= max) {
        const uint32_t top = (max - 1) / weight % radix;
        next = top != 0 ? top : radix - 1;
    }
    const uint32_t stepped = rest + next * weight;
    return stepped < max ? stepped : rest;
}

int debug_menu_format_value(int32_t index, size_t size, char* buffer) {
    if (index < 0 || index >= kConfigCount) return -1;
    const GameState& game = game_state();
    const int digits = game.config_digits[index];
    const uint32_t value = game.config[index];
    switch (game.config_radix[index]) {
        case 8: return std::snprintf(buffer, size, "%0*o", digits, value);
        case 10: return std::snprintf(buffer, size, "%0*u", digits, value);
        case 16: return std::snprintf(buffer, size, "%0*X", digits, value);
        default: return std::snprintf(buffer, size, "?%0*u?", digits, value);
    }
}

void debug_army_setup(int r_held) {
    battle_set_terrain(kTerrainNone);
    battle_set_terrain_owner(kTerrainNone);
    game_set_time_of_day(0);
    save_set_flags(0);
    for (int32_t team = 0; team < 10; ++team) {
        marshal_set_owned(0, team, 0);
        formation_set(0, team, 57, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    uint32_t mask = mission_get_required();
    if (mask == 0 || r_held) mask = 0xFFFF;
    int32_t slot = 0;
    for (int32_t team = 0; team < 10; ++team) {
        if (!(mask & (1u << team))) continue;
        start_unit_give(team);
        marshal_set_slot(0, team, slot);
        unit_build_from_formation(0, slot, team, 1);
        ++slot;
    }
    for (; slot < 8; ++slot) unit_build_from_formation(0, slot, 10, 1);
    save_build_enemy_army();
}

namespace {

void debug_menu_change_step() {
    GameState& game = game_state();
    scene_change(signed_scene(game.scene_next), game.scene_step);
    fade_set_auto_stop(0);
    fade_stop(1);
    fade_start(1, 0, 0, 0, kSceneChangeFadeLength, nullptr);
    fade_set_auto_stop(1);
    fade_set_hold(1, 1);
}

void debug_menu_row_action(int32_t row, uint32_t pressed, uint32_t held) {
    GameState& game = game_state();
    const uint32_t value = game.config[row];
    switch (row) {
        case 3:
            if (pressed & kPadA) {
                scene_push(kSceneBattle, 0);
                play(kSoundChoose);
            }
            if (pressed & kPadY) {
                battle_set_map_unit(0, static_cast<int32_t>(value));
                play(kSoundPlain);
            }
            if (pressed & kPadX) {
                battle_set_map_unit(1, static_cast<int32_t>(value));
                play(kSoundPlain);
            }
            break;
        case 4:
            save_set_story(static_cast<int32_t>(value));
            if (pressed & kPadA) {
                debug_army_setup((held & kPadR) != 0);
                play(kSoundPlain);
            }
            break;
        case 5:
            save_set_mission(static_cast<int32_t>(value));
            if (pressed & kPadA) {
                debug_army_setup((held & kPadR) != 0);
                scene_push(kSceneHub, 0);
                play(kSoundChoose);
            }
            break;
        case 6:
            if (pressed & kPadA) {
                debug_army_setup((held & kPadR) != 0);
                scene_push(kSceneMap, 0);
                play(kSoundChoose);
            }
            break;
        case 7: game_set_time_of_day(static_cast<int32_t>(value)); break;
        case 9:
            if ((pressed & kPadA) && !evt_is_running()) {
                evt_start(static_cast<int32_t>(value));
                play(kSoundChoose);
            }
            break;
        case 11:
        case 12: break;
        case 13:
            if (pressed & kPadY) snd_set_group(0, kSoundGroupDebug, 0);
            if (pressed & kPadA) play(static_cast<uint16_t>(value & 0xFFFF));
            if (pressed & kPadB) play(kSoundTest);
            break;
        case 14:
        case 15:
            if (pressed & kPadA) {
                debug_card_op_start(row == 14 ? kCardOpLoad : kCardOpSaveFirst);
                play(kSoundChoose);
            }
            break;
        default:  // rows 0, 1, 2, 8 and 10 push the scene of their number
            if (pressed & kPadA) {
                scene_push(row, 0);
                play(kSoundChoose);
            }
            break;
    }
}

}  // namespace

void debug_menu_update() {
    GameState& game = game_state();
    const uint32_t held = static_cast<uint32_t>(pad_button_any(5, 0, 0xFFFFFFFFu));
    const uint32_t pressed = static_cast<uint32_t>(pad_button_any(5, 1, 0xFFFFFFFFu));
    const uint32_t repeat = static_cast<uint32_t>(pad_button_any(5, 2, 0xFFFFFFFFu));
    if (debug_card_op_step() != 0) return;
    if (fade_remaining(0) == 0 && !dvd_any_pending()) {
        debug_menu_change_step();
        return;
    }
    int32_t row = game.menu_row;
    if (repeat & (kPadUp | kPadDown | kStickUp | kStickDown)) {
        row = (row + ((repeat & (kPadUp | kStickUp)) ? kDebugMenuRows - 1 : 1)) % kDebugMenuRows;
        if (row >= kDebugMenuRows) row = 0;
        game.menu_row = static_cast<uint8_t>(row);
        if (game.config_max[row] != 0 && game.menu_digit >= game.config_digits[row])
            game.menu_digit = static_cast<uint8_t>(game.config_digits[row] - 1);
        play(kSoundCursor);
    } else if (repeat & (kStickLeft | kStickRight)) {
        if (game.menu_page != 0) play(kSoundPage);
        game.menu_page = 0;
    } else if (game.config_max[row] != 0) {
        const uint32_t max = game.config_max[row];
        const uint32_t digits = game.config_digits[row] != 0 ? game.config_digits[row] : 1;
        uint32_t& value = game.config[row];
        const uint32_t before_value = value;
        const uint8_t before_digit = game.menu_digit;
        if (repeat & kPadLeft) game.menu_digit = static_cast<uint8_t>((game.menu_digit + digits - 1) % digits);
        else if (repeat & kPadRight) game.menu_digit = static_cast<uint8_t>((game.menu_digit + 1) % digits);
        else if (repeat & kCLeft) value = (value + max - 1) % max;
        else if (repeat & kCRight) value = (value + 1) % max;
        else if (repeat & (kCUp | kCDown))
            value = debug_menu_step_digit(value, max, game.config_radix[row], digits, game.menu_digit,
                                          (repeat & kCUp) ? 1 : -1);
        if (value != before_value || game.menu_digit != before_digit) play(kSoundCursor);
    }
    debug_menu_row_action(row, pressed, held);
}

void debug_menu_draw() {
    const GameState& game = game_state();
    if (game.menu_page != 0) return;
    for (int32_t row = 0; row < kDebugMenuRows; ++row) {
        const int32_t y = kDebugMenuRowHeight * (row + 1);
        const int32_t label = row + kDebugMenuLabelFirstMessage;
        uint16_t codes[64];
        const int32_t glyphs = textbank_get(label, codes, 64);
        if (glyphs <= 0) continue;
        const bool editable = game.config_max[row] != 0;
        if (row == game.menu_row) {
            draw_solid_rect(0, y, kDebugMenuRowHeight * glyphs, kDebugMenuRowHeight, nullptr);
            if (editable)
                draw_solid_rect(320 + kDebugMenuRowHeight * game.menu_digit, y, kDebugMenuRowHeight,
                                kDebugMenuRowHeight, nullptr);
        }
        text_draw_message_grey(kLoadingAlphaFull, label, 0, static_cast<float>(y));
        if (!editable) continue;
        char text[32];
        debug_menu_format_value(row, sizeof text, text);
        text_printf_draw(kLoadingAlphaFull, 0, "%s", 320.0f, static_cast<float>(y), text);
    }
    debug_card_op_draw();
    cursor_box_draw(-1);
}

void debug_card_op_start(int32_t op) {
    game_state().card_op = static_cast<uint8_t>(op);
    for (int32_t style = 0; style < 3; ++style) window_set_palette(style, -1, -1, -1, -1);
    font_small_set_palette(0, -1, -1, -1);
    cursor_box_clear_all();
    card_prepare();
}

int32_t debug_card_op_step() {
    cursor_box_tick();
    GameState& game = game_state();
    const int32_t op = game.card_op;
    int32_t result;
    if (op == kCardOpCheck) result = card_check_step();
    else if (op == kCardOpLoad) result = card_load_step();
    else if (op >= kCardOpSaveFirst && op <= kCardOpSaveLast) result = card_save_step(op - kCardOpSaveFirst);
    else return 0;
    int32_t status = 1;
    if (result == kCardResultDone) status = 2;
    else if (result == kCardResultCancelled) status = 3;
    else if (op == kCardOpLoad && result == kCardResultSkipLoad) status = 4;
    if (status == 1) return 1;
    game.card_op = 0;
    if (status == 2 && op == kCardOpLoad) {
        snd_set_music_volume(save_get_music_volume());
        snd_set_se_volume(save_get_se_volume());
        game.config[kConfigRoute] = static_cast<uint32_t>(save_get_story());
        game.config[kConfigWorldMap] = static_cast<uint32_t>(save_get_mission());
    }
    return status;
}

int32_t debug_card_op_get() { return game_state().card_op; }

int debug_card_op_draw() {
    if (game_state().card_op == 0) return 0;
    card_screen_draw();
    return 1;
}
