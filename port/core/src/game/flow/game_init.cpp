/*
 * Brings the game's layers up once and asks for the first scene, and on the way to a reset shuts
 * the movie, sound and disc layers down again. The start-up also connects layers by handing
 * functions of one to another, such as the scenery placer to the event player. The first scene is
 * requested near the end because a scene change already uses cameras, models, effects and events.
 * Its loading then goes on in the frame loop, behind a held fade.
 */
#include "port/core/src/game/flow/game_init.h"

#include "game/sbl/fog.h"
#include "game/sbl/particle.h"
#include "game/sbl/sbl.h"
#include "game/sbl/video.h"
#include "platform/audio/sdk_stubs.h"
#include "platform/vi/vi.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/battle/battle_watch.h"
#include "port/core/src/game/effect/effect_mask.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kSblInitFirstHeapSize = 3;
constexpr int32_t kCopyTargetMainFormat = 4;
// In frames of the fade layer, which scene changes use as well.
constexpr int32_t kStartFadeLength = 90;
constexpr int32_t kFadeLayerStart = 1;

}  // namespace

void game_init() {
    // Start-up runs once per process: a second run of the frame loop (the port's
    // self-contained runs) goes on with the game as it was left.
    static bool started = false;
    if (started) return;
    started = true;
    game_arena_init();
    gx_hooks_install();
    gxstate_install_hooks();
    text_init();
    // The parameter has to be set before SBL_Init, the call that follows.
    SBL_SetInitParameter(kSblInitFirstHeapSize, 0);
    SBL_Init();
    card_mount();
    snd_reset_cues();
    save_new_game();
    save_team_records_reset();
    dvd_init();
    texmap_slots_reset();
    pad_init();
    effect_camera_init();
    // These two calls register callbacks: the event player and the effect modules reach the stage
    // and battle code through them.
    evt_set_scenery_placer(stage_place_scenery);
    effect_set_front_point_source(battle_front_point);
    lights_init();
    fog_clear();
    fade_init();
    model_table_init();
    // Needs effect_camera_init to have run, as it is given camera 0.
    SBL_ParticleHookSetup(effect_camera_get(0));
    effect_module_init();
    effect_runtime_init();
    game_config_init();
    text_load_font();
    // The model table is set up above; from here on the slots exist and scene changes can assign
    // models to them.
    for (int32_t slot = 0; slot < kModelSlots; ++slot) model_slot_create(slot);
    gxstate_copy_target_create_main(kCopyTargetMainFormat);
    gxstate_copy_targets_create();
    snd_init();
    asset_load(0, 0, 0);
    asset_load(0, 1, 0);
    SBL_SetEfbFormat(1, 0);
    game_set_clear_color(0);
    SBL_VideoSetBlack(0);
    const PortServices& port = port_services();
    // The port may supply its own first-scene function. Without one, step 0 replaces the entry at
    // the current stack depth with the title scene and adds none.
    if (port.first_scene != nullptr) port.first_scene(kSceneTitle, 0);
    else scene_change(kSceneTitle, 0);
    fade_start(kFadeLayerStart, 0, 0, 0, kStartFadeLength, nullptr);
    fade_set_auto_stop(kFadeLayerStart);
    // The hold keeps the fade in place until scene_update ends the change and releases layer 1.
    fade_set_hold(kFadeLayerStart, 1);
}

// Users of the disc and audio are stopped first: the movie, then sound, then the disc layer
// itself. The frame generation hook is optional and is skipped when null. The retrace wait is
// last, so the function returns after a retrace has followed the video commit.
void game_reset_prepare() {
    movie_shutdown();
    snd_quit();
    dvd_shutdown();
    if (port_services().framegen_flush_unpaced != nullptr) port_services().framegen_flush_unpaced();
    for (int i = 0; i < 3; ++i) AIStub(0);
    VIStubSet(1);
    VIStubCommit();
    VIRetraceWait();
}
