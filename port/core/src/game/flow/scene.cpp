/*
 * Keeps the stack of scenes, switches between them and runs the current one through its update, 3D
 * and HUD passes. scene_change swaps the scenes at once but leaves a change phase behind: 2 while
 * sound and disc load, 1 while the loading display fades out, 0 when the scene runs. The draw
 * passes stay empty until the phase is 0. An event script runs on top of the scene, or in its
 * place while its shadow flag is set. Model rows are shared by all scenes: units sit below row 20,
 * scenery from row 20 on.
 */
#include "port/core/src/game/flow/debug_menu.h"
#include "port/core/src/game/flow/overlays.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/flow/scene_prims.h"

#include <cmath>
#include <cstdio>

#include "game/sbl/video.h"
#include "platform/vi/vi.h"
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
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/battle/battle_scene.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/event/event_scene.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// Scenery fills rows 20 to 39. Units use rows 0 to 7 for side 0 and 8 to 15 for side 1. The draw
// pass treats rows below 20 differently from the rest, so this border must hold.
constexpr int32_t kSceneryFirstRow = 20;
constexpr int32_t kSceneryRows = 20;
constexpr int32_t kPlayerUnitFirstRow = 0;
constexpr int32_t kEnemyUnitFirstRow = 8;
constexpr int32_t kUnitRowsPerSide = 8;


constexpr Vec kMovieEye = {0.0f, 0.0f, kScreenPlaneDepth};
constexpr Vec kMovieInterest = {0.0f, 0.0f, 0.0f};




// Bit 1 of the title value forces the flag to bit 0, whatever the previous scene was. Without it,
// coming from a battle gives 0, from the challenge scene -1, and from elsewhere bit 0.
int32_t title_entry_flag() {
    GameState& game = game_state();
    const uint32_t value = game.config[kConfigTitle];
    int32_t flag;
    if (value & 2u) flag = static_cast<int32_t>(value & 1u);
    else if (game.scene_prev == kSceneBattle) flag = 0;
    else if (game.scene_prev == kSceneChallenge) flag = -1;
    else flag = static_cast<int32_t>(value & 1u);
    // The forcing bit is used up here: value 3 returns 1 and leaves 1, so the next entry goes by
    // the previous scene again.
    game.config[kConfigTitle] = value & 1u;
    return flag;
}

// Effects and all model rows are emptied before the movie starts, so nothing of the earlier scene
// is drawn over it. The movie is told whether the sound layer has started.
void movie_enter() {
    effect_module_unload(kEffectAny, kEffectAny);
    for (int32_t row = 0; row < kModelSlots; ++row) model_slot_assign(row, kModelIdNone);
    movie_init(snd_is_started() ? 1 : 0);
    movie_open(static_cast<int32_t>(game_state().config[kConfigMovie]), 0);
    effect_camera_set_view(-1, &kMovieEye, &kMovieInterest);
}

// The buttons are tested one by one, so several can act in one frame. The next picture is decoded
// after them, so a restart or pause is already in force.
void movie_update() {
    const uint32_t pressed = pad_get_pressed(0);
    if (pressed & kPadButtonStart) scene_pop();
    if (pressed & kPadButtonA) movie_restart();
    if (pressed & kPadButtonB) movie_stop();
    if (pressed & kPadButtonY) movie_set_paused(1);
    if (pressed & kPadButtonX) movie_set_paused(0);
    if (pressed & kPadTriggerZ) effect_camera_set_view(-1, &kMovieEye, &kMovieInterest);
    movie_decode_next();
}

void play(uint16_t sound) { snd_play(sound); }

}  // namespace


// A positive step pushes, a negative one pops and 0 replaces the current entry. A depth outside
// the stack returns 0 before anything is changed. A keep mark on the upper entry means that the
// scene below is neither left on the push nor entered again on the pop.
int scene_change(int32_t scene, int32_t step) {
    GameState& game = game_state();
    const int32_t depth = game.scene_depth;
    const int32_t new_depth = depth + step;
    if (new_depth < 0 || new_depth >= kSceneStackEntries) return 0;
    // Both are read before the stack is written, because step 0 writes over this same entry.
    const uint8_t old_scene = game.scene_stack[depth];
    const uint8_t old_keep = game.scene_keep[depth];
    // Must be set before scene_enter, which picks its arguments by the previous scene.
    game.scene_prev = old_scene;
    game.scene_depth = static_cast<uint8_t>(new_depth);
    game.scene_stack[new_depth] = static_cast<uint8_t>(scene);
    game.scene_cur = static_cast<uint8_t>(scene);
    // Going from depth 0 to 1 with scene_keep[1] set skips this leave. The pop back to depth 0
    // finds the same mark in old_keep and skips the enter below.
    if (!(step > 0 && game.scene_keep[new_depth] != 0)) scene_leave(scene_signed_byte(old_scene));
    scene_reset_objects();
    if (!(step < 0 && old_keep != 0)) scene_enter(scene_signed_byte(static_cast<uint8_t>(scene)));
    const uint8_t type = static_cast<uint8_t>(scene);
    // The title shows the loading display only while sound group 0 is still missing; the map shows
    // it on each change.
    const bool loading_text = type == kSceneMap || (type == kSceneTitle && !snd_group_ready(0));
    game.flags = static_cast<uint8_t>(loading_text ? (game.flags | kGameLoadingText) : (game.flags & ~kGameLoadingText));
    game.scene_step = 0;
    game.change_phase = 2;
    // Taken once per change, so the loading display does not switch from text to mark halfway
    // through.
    game.flags = static_cast<uint8_t>(window_textures_ready() ? (game.flags | kGameWindowTexturesReady)
                                                              : (game.flags & ~kGameWindowTexturesReady));
    game.loading_alpha = 0;
    scene_enter_sound(scene_signed_byte(type));
    return 1;
}

// The scenery rows are emptied and the scene's assets released before the scene's own leave
// function runs. Rows below 20 are not touched here. A negative type stands for no real scene and
// is ignored.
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

// Runs between leave and enter on each accepted change, also when a keep mark skips one of them. A
// kept scene must therefore cope with a reset camera, reset model rows and a stopped script.
void scene_reset_objects() {
    effect_camera_set_view(0, nullptr, nullptr);
    shadow_set_distance_limit(0.0f);
    shadow_set_soft_passes(0);
    shadow_set_soft_spread(0.5f);
    model_rows_reset();
    effect_model_camera_release();
    effect_module_end_matching(kEffectAny, kEffectAny);
    evt_stop();
}

// Map assets are requested first, then the scene gets its configuration values and a hint of where
// the player came from. The time value is reduced modulo 3, so battles see 0 to 2.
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
            // The two mode values differ in bit 0 alone, which is clear when the battle was
            // reached from the challenge scene or the map.
            battle_enter(prev == kSceneChallenge || prev == kSceneMap ? 0xC : 0xD,
                         static_cast<int32_t>(game.config[kConfigBattle]),
                         static_cast<int32_t>(game.config[kConfigTime] % 3));
            break;
        case kSceneHub: hub_enter(static_cast<int32_t>(game.config[kConfigWorldMap])); break;
        case kSceneMap:
            // The scenery and unit rows are filled before map_enter runs.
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

// Requests what the map needs: two fixed ranges of kind 6, then for each unit of both sides the
// asset of its marshal and those of its monsters. Missing units, marshals above 56 and monsters
// without a definition are passed over.
void scene_preload_assets(int32_t type) {
    if (type != kSceneMap) return;
    for (int32_t id = 0; id < 10; ++id) asset_load(6, id, id);
    // The third argument starts again from 0 for this range: sub 10 goes with 0 and sub 17 with 7.
    for (int32_t sub = 10; sub < 18; ++sub) asset_load(6, sub, sub - 10);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kUnitRowsPerSide; ++slot) {
            const BattleUnit* unit = unit_get(side, slot);
            if (unit == nullptr) continue;
            const Formation* formation = formation_get(side, unit->side_team & 0x0F);
            if (formation != nullptr && formation->marshal <= 56)
                asset_load(5, formation->marshal, formation->marshal);
            for (const BattleUnitMonster& monster : unit->monster) {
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

// The low 15 bits are the stage number; bit 15 limits the work to the scenery. Stage 0x8003 thus
// places the scenery of stage 3 and leaves rows 0 to 19 alone. An unknown stage changes nothing.
// The event player calls this too, through the callback set at start-up.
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
        // These flags are only switched on. A clear bit leaves the row as it was, so the function
        // relies on rows that were reset before.
        if (place.flags_e & 0x02) model_set_visible(row, 1);
        if (place.flags_f & 0x40) model_set_state_flag_4(row, 1);
        if (place.flags_f & 0x08) model_set_receiver(row, 1);
        if (place.joint_mask[0] != 0) {
            uint8_t bits[32] = {};
            // The mask word is split with its lowest byte first: 0x00000102 gives bits[0] = 2 and
            // bits[1] = 1. The other 28 bytes stay 0.
            for (int b = 0; b < 4; ++b) bits[b] = static_cast<uint8_t>(place.joint_mask[0] >> (8 * b));
            model_set_mask(row, bits);
        }
        model_set_pos(row, &position);
        model_set_rot(row, &rotation);
        // One placement with the bit is enough to turn the setting on for all rows below 20
        // further down.
        fog = fog || (place.flags_f & 0x40) != 0;
        shadows = shadows || (place.flags_f & 0x08) != 0;
    }
    // Scenery comes from the stage's archive, all 20 members in one read.
    model_load_scene(kSceneKindStage, stage & 0x7FFF, 0);
    if (stage & 0x8000) return;
    for (int32_t row = 0; row < kSceneryFirstRow; ++row) {
        if (fog) model_set_state_flag_4(row, 1);
        if (shadows) model_set_caster(row, 1);
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kUnitRowsPerSide; ++slot) {
            const BattleUnit* unit = unit_get(side, slot);
            // The low four bits of side_team are the team; 10 and above is not one of the ten
            // teams, so the slot gets no model.
            if (unit == nullptr || (unit->side_team & 0x0F) >= 10) continue;
            for (const BattleUnitMonster& monster : unit->monster) {
                // The first monster with a definition represents the whole unit, and the break
                // ends the search. For side 1, slot 2 it goes to row 10.
                if (monster_def_get(monster.id) == nullptr) continue;
                const int32_t row = (side == 0 ? kPlayerUnitFirstRow : kEnemyUnitFirstRow) + slot;
                const int32_t model = monster_card_number(monster.id);
                model_set_visible(row, 1);
                // A row that already holds this model is not loaded again.
                if (model_slot_get_id(row) != model) model_load(row, model);
                break;
            }
        }
    }
}

// One frame of the game. Phase 2 can run on into phase 1 and from there into the scene's first
// update within a single call, when no loading display has to fade.
void scene_update() {
    GameState& game = game_state();
    const uint8_t current = game.scene_cur;
    if (game.change_phase == 2) {
        // The sound's start step runs in every frame of the phase, so that the common bank
        // loads while the loading text fades in and the first change waits.
        bool waits = snd_update() == 0 || dvd_any_pending();
        // Each frame of the fade-in counts as waiting, so the change cannot finish before the
        // display has reached full strength, even if loading is done at once.
        if ((game.flags & kGameLoadingText) && game.loading_alpha < kLoadingAlphaFull) {
            game.loading_alpha = static_cast<uint8_t>(game.loading_alpha + kLoadingAlphaStep);
            waits = true;
        }
        if (!(game.flags2 & kGameFirstChangeDone) && game.frame_count < kSceneFirstChangeFrames) waits = true;
        if (waits) return;
        game.change_phase = 1;
    }
    if (game.change_phase == 1) {
        if ((game.flags & kGameLoadingText) && game.loading_alpha != 0) {
            // The fade-out takes the same steps as the fade-in took from 0, so it lands exactly on
            // 0 and the byte does not wrap.
            game.loading_alpha = static_cast<uint8_t>(game.loading_alpha - kLoadingAlphaStep);
            return;
        }
        // Releases the fade that game_init or debug_menu_change_step put on hold, which lets the
        // new scene appear.
        fade_set_hold(1, 0);
        game.change_phase = 0;
    } else {
        game.flags2 |= kGameFirstChangeDone;
    }
    effect_module_mark_idle(kEffectAny, kEffectAny);
    if (evt_is_running()) {
        // While the script goes on and its shadow flag is set, the scene's update and the model
        // animation below are skipped. When the script ends, it is stopped and the scene is
        // updated in the same frame.
        if (evt_run()) {
            evt_update();
            if (evt_shadow_on()) return;
        } else {
            evt_stop();
        }
    }
    // A fade on layer 1 holds back the scene's logic but not the animation of its models.
    if (!fade_busy(1)) {
        switch (current) {
            case kSceneTeam:
            case kSceneChallenge: team_update(); break;
            case kSceneBattle: battle_update(); break;
            case kSceneHub: hub_update(); break;
            case kSceneMap:
                // map_update still runs in the frame of the press.
                if (pad_button(0, 1, kPadButtonStart)) {
                    game_set_paused(1);
                    game_request_screen_capture(1);
                }
                map_update();
                break;
            case kSceneTitle: title_update(); break;
            case kSceneMovie: movie_update(); break;
            // These values also serve a pending change: debug_menu_update is where scene_change
            // gets called once the fade and the disc reads are over.
            case kSceneChangePending:
            case kSceneNone: debug_menu_update(); break;
            default: break;
        }
    }
    for (int32_t row = 0; row < kModelSlots; ++row)
        if (model_is_drawable(row)) model_animate(row);
}

// Draws the scene's own part, then scenery, then units with their shadows, then afterimages and
// effects, and the event's models last. With the shadow flag set, a nonzero result of evt_draw_3d
// replaces all of this.
void scene_draw_3d() {
    const GameState& game = game_state();
    if (game.change_phase != 0) return;
    if (evt_shadow_on() && evt_draw_3d()) return;
    switch (scene_get(1)) {
        case kSceneTeam:
        case kSceneChallenge: team_draw_3d(); break;
        case kSceneBattle: battle_draw_3d(); break;
        case kSceneHub: hub_draw_3d(); break;
        case kSceneMap: map_draw_3d(); break;
        case kSceneTitle: title_draw_3d(); break;
        case kSceneMovie:
            if (movie_frame_position() >= 0 && movie_frame_count() > 0) {
                movie_picture_queue();
                // Sound is switched on once the movie is past picture 0, so it does not start
                // ahead of the image.
                if (movie_frame_position() != 0) movie_set_audio(1);
            }
            break;
        default: break;
    }
    for (int32_t row = kSceneryFirstRow; row < kModelSlots; ++row) {
        // A row holding the screen panels has no ordinary model to draw and is queued by its own
        // function.
        if (model_slot_get_id(row) != kModelIdScreenPanels) model_draw(row, 0);
        else screen_panels_queue();
    }
    for (int32_t row = 0; row < kSceneryFirstRow; ++row) {
        model_draw(row, 1);
        model_draw_shadow(row);
    }
    model_flush_afterimages(-1);
    effect_module_tick(kEffectAny, kEffectAny);
    evt_draw_3d();
}

void scene_draw_3d_hudcam() {}

// Follows the same rule as the 3D pass: nothing during a change, the event alone if it takes over,
// otherwise the scene with the event's pictures and windows on top.
void scene_draw_hud() {
    const GameState& game = game_state();
    if (game.change_phase != 0) return;
    if (evt_shadow_on() && evt_draw_hud()) return;
    switch (scene_get(1)) {
        case kScenePreview:
        case kSceneBattle: {
            const int32_t level = game_get_overlay_level();
            if (level > 0) {
                // The overlay gets stronger with the level: level 5 gives alpha 0x30 + 40 = 0x58.
                // Levels up to 25 fit in the byte.
                const uint8_t colour[4] = {0x80, 0x80, 0x80, static_cast<uint8_t>(0x30 + 8 * level)};
                screen_overlay_draw(0, colour);
            }
            // Placed after the overlay and before the marks and windows, so that these are not yet
            // drawn when the copy is called for. The preview scene gets the copy but no marks or
            // windows.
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
    evt_draw_hud();
}

// The shadow pass for the scene's lights is left out while an event stands in the scene's place;
// the pass set-up is needed either way.
void scene_render_pass() {
    if (!(evt_is_running() && evt_shadow_on())) light_shadow_pass();
    SBL_SetupPass(0);
}

void game_xfb_copy() {
    SBL_StateInvalidate(0xFFFFFFFFu);
    SBL_VideoBeginPass(0);
    SBL_VideoFrameDrawn();
}

// Waits for at least one retrace and returns how many have passed since start. With the frame lock
// the count must also be a multiple of the interval: at interval 2, a frame that is late at 3
// waits until 4, while without the lock it returns 3.
uint32_t game_retrace_wait(uint32_t start) {
    const GameState& game = game_state();
    // An interval of 0 is taken as 1, since the lock test divides by it.
    const uint32_t interval = game.frame_interval != 0 ? game.frame_interval : 1;
    for (;;) {
        VIRetraceWait();
        const uint32_t n = VIRetraceCount() - start;  // unsigned: survives the count's wrap
        if (n < interval) continue;
        if (!(game.flags & kGameFrameLock) || n % interval == 0) return n;
    }
}
