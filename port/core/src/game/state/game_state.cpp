#include "port/core/src/game/state/game_state.h"


#include "game/sbl/fog.h"
#include "game/sbl/mtx.h"
#include "game/sbl/sbl.h"
#include "game/sbl/video.h"
#include "platform/core/vi.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/draw/text_draw.h"
#include "game/sbl/particle.h"
#include "port/core/src/game/model/game_model_seams.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/flow/scene_entries.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/src/framegen/framegen.h"
#include "port/src/menu/debug_menu_boot.h"

namespace {

constexpr uint32_t kConfigMax[kConfigCount] = {20, 2, 6, 20, 3, 23, 30, 4, 2, 100, 3, 7, 2, 65536, 100, 100};
constexpr uint8_t kConfigDigits[kConfigCount] = {2, 1, 1, 2, 1, 2, 2, 1, 1, 2, 1, 1, 1, 4, 2, 2};
constexpr uint32_t kConfigTitleStart = 1;
constexpr uint32_t kConfigSoundStart = 0x9000;
constexpr uint8_t kRadixDecimal = 10;
constexpr uint8_t kRadixHex = 16;
constexpr uint8_t kRetracesPerFrame = 2;  // 30 game frames a second at 60 Hz
constexpr uint8_t kFlagsAtStart = kGameLockRequest | kGameCaptureEveryFrame;

constexpr int32_t kSblInitFirstHeapSize = 3;
constexpr int32_t kModelSlotCount = 40;
constexpr int32_t kCopyTargetMainFormat = 4;
constexpr int32_t kStartFadeLength = 90;
constexpr int32_t kFadeLayerStart = 1;

GameState g_game;
LoadingMarkMotion g_loading_mark = {0, 0, 16, 16};

}  // namespace

GameState& game_state() { return g_game; }

int32_t game_current_scene() { return g_game.scene_cur == kSceneNone ? -1 : g_game.scene_cur; }

LoadingMarkMotion& loading_mark_motion() { return g_loading_mark; }

void game_config_init() {
    g_game = GameState{};
    for (int32_t i = 0; i < kConfigCount; ++i) {
        g_game.config_max[i] = kConfigMax[i];
        g_game.config_radix[i] = kRadixDecimal;
        g_game.config_digits[i] = kConfigDigits[i];
    }
    g_game.config[kConfigTitle] = kConfigTitleStart;
    g_game.config[kConfigSound] = kConfigSoundStart;
    g_game.config_radix[kConfigSound] = kRadixHex;
    g_game.scene_stack[0] = kSceneStartNone;
    g_game.scene_prev = kSceneStartNone;
    g_game.scene_cur = kSceneStartNone;
    g_game.scene_next = kSceneStartNone;
    g_game.frame_interval = kRetracesPerFrame;
    g_game.frames_elapsed = kRetracesPerFrame;
    g_game.flags = kFlagsAtStart;
    SBL_VideoSetPostRetraceCallback(game_retrace_callback);
    VIRetraceWait();
}

void game_retrace_callback(uint32_t count) {
    g_game.retrace_count = count;
    (void)SBL_Rand();
    (void)game_rand();
}

uint32_t game_config_get(uint32_t index) { return index < kConfigCount ? g_game.config[index] : 0xFFFFFFFFu; }

int game_config_set(uint32_t index, uint32_t value) {
    if (index >= kConfigCount) return 0;
    g_game.config[index] = value;
    return 1;
}

int32_t game_get_overlay_level() { return static_cast<int32_t>(g_game.config[kConfigOverlay]); }

void game_set_overlay_level(int32_t level) {
    if (level < 0 || static_cast<uint32_t>(level) >= g_game.config_max[kConfigOverlay]) return;
    g_game.config[kConfigOverlay] = static_cast<uint32_t>(level);
}

int game_get_soft_focus() { return g_game.config[kConfigSoftFocus] != 0 ? 1 : 0; }

uint32_t game_frame_count() { return g_game.frame_count; }
void game_frame_tick() { ++g_game.frame_count; }
uint32_t game_frames_elapsed() { return g_game.frames_elapsed; }

void game_set_frames_elapsed(int32_t n) {
    g_game.frames_elapsed = static_cast<uint8_t>(n > g_game.frame_interval ? n : g_game.frame_interval);
}

namespace {
int flag(uint8_t bit) { return (g_game.flags & bit) != 0 ? 1 : 0; }
void set_flag(uint8_t bit, int on) {
    g_game.flags = static_cast<uint8_t>(on ? (g_game.flags | bit) : (g_game.flags & ~bit));
}
}  // namespace

int game_lock_requested() { return flag(kGameLockRequest); }
int game_frame_lock() { return flag(kGameFrameLock); }
void game_set_frame_lock(int on) { set_flag(kGameFrameLock, on); }
int game_is_paused() { return flag(kGamePaused); }
void game_set_paused(int on) { set_flag(kGamePaused, on); }
int game_get_screen_capture() { return flag(kGameCaptureEveryFrame); }
void game_set_screen_capture(int on) { set_flag(kGameCaptureEveryFrame, on); }
int game_screen_capture_requested() { return flag(kGameCaptureOnce); }
void game_request_screen_capture(int on) { set_flag(kGameCaptureOnce, on); }

void game_set_clear_color(uint32_t rgba) {
    SBL_Video& video = SBL_VideoState();
    video.current.clear_color = GXColor{static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                        static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    video.changed = true;
}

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
    lights_init();
    fog_clear();
    fade_init();
    model_table_init();
    SBL_ParticleHookSetup(effect_camera_get(0));
    effect_runner_reset();
    game_config_init();
    text_load_font();
    for (int32_t slot = 0; slot < kModelSlotCount; ++slot) model_slot_create(slot);
    gxstate_copy_target_create_main(kCopyTargetMainFormat);
    gxstate_copy_targets_create();
    snd_init();
    asset_load(0, 0, 0);
    asset_load(0, 1, 0);
    SBL_SetEfbFormat(1, 0);
    game_set_clear_color(0);
    SBL_VideoSetBlack(0);
    debug_menu_first_scene(kSceneTitle, 0);
    fade_start(kFadeLayerStart, 0, 0, 0, kStartFadeLength, nullptr);
    fade_set_auto_stop(kFadeLayerStart);
    fade_set_hold(kFadeLayerStart, 1);
}

void game_reset_prepare() {
    movie_shutdown();
    snd_quit();
    dvd_shutdown();
    framegen_flush_unpaced();
    VIRetraceWait();
}
