#pragma once
// The game's global state record: frame counters, the sixteen configuration
// values, the scene stack bytes, frame pacing and flags. Main thread only.
#include <cstddef>
#include <cstdint>

constexpr int32_t kConfigCount = 16;
constexpr int32_t kSceneStackEntries = 8;

constexpr uint8_t kSceneStartNone = 253;   // before the first scene
constexpr uint8_t kSceneChangePending = 254;
constexpr uint8_t kSceneNone = 255;        // the debug menu, scene -1

struct GameState {
    uint32_t retrace_count;
    uint32_t frame_count;
    uint32_t config_max[kConfigCount];
    uint32_t config[kConfigCount];
    uint8_t config_radix[kConfigCount];
    uint8_t config_digits[kConfigCount];
    uint8_t scene_stack[kSceneStackEntries];
    uint8_t scene_keep[kSceneStackEntries];
    uint8_t scene_prev;
    uint8_t scene_cur;
    uint8_t scene_next;
    int8_t scene_step;
    uint8_t scene_depth;
    uint8_t menu_digit;
    uint8_t menu_row;
    uint8_t frame_interval;
    uint8_t frames_elapsed;
    uint8_t change_phase;
    uint8_t menu_page;
    uint8_t card_op;
    uint8_t loading_alpha;
    uint8_t flags;
    uint8_t flags2;
};
static_assert(offsetof(GameState, flags2) == 4 + 4 + 64 + 64 + 16 + 16 + 8 + 8 + 14);

// The loading text's and mark's opacity: full, and its rise per frame.
constexpr uint8_t kLoadingAlphaFull = 128;
constexpr uint8_t kLoadingAlphaStep = 8;

// flags
constexpr uint8_t kGameLockRequest = 1u << 0;
constexpr uint8_t kGameFrameLock = 1u << 1;
constexpr uint8_t kGameCaptureEveryFrame = 1u << 2;
constexpr uint8_t kGameCaptureOnce = 1u << 3;
constexpr uint8_t kGamePaused = 1u << 4;
constexpr uint8_t kGameDebugMenuEntered = 1u << 5;
constexpr uint8_t kGameLoadingText = 1u << 6;
constexpr uint8_t kGameWindowTexturesReady = 1u << 7;
// flags2
constexpr uint8_t kGameFirstChangeDone = 1u << 0;

// Configuration value indexes the game's code reads by meaning.
enum GameConfig : int32_t {
    kConfigPreview = 0, kConfigTeam = 1, kConfigChallenge = 2, kConfigBattle = 3, kConfigRoute = 4,
    kConfigWorldMap = 5, kConfigLocalMap = 6, kConfigTime = 7, kConfigTitle = 8, kConfigEvent = 9,
    kConfigMovie = 10, kConfigOverlay = 11, kConfigSoftFocus = 12, kConfigSound = 13, kConfigLoad = 14,
    kConfigSave = 15,
};

GameState& game_state();
// The current scene as a number: -1 for the debug menu (byte 255); 253 and 254 as stored.
int32_t game_current_scene();

void game_config_init();
uint32_t game_config_get(uint32_t index);
int game_config_set(uint32_t index, uint32_t value);
int32_t game_get_overlay_level();
void game_set_overlay_level(int32_t level);
int game_get_soft_focus();
uint32_t game_frame_count();
void game_frame_tick();
uint32_t game_frames_elapsed();
void game_set_frames_elapsed(int32_t n);
int game_lock_requested();
int game_frame_lock();
void game_set_frame_lock(int on);
int game_is_paused();
void game_set_paused(int on);
int game_get_screen_capture();
void game_set_screen_capture(int on);
int game_screen_capture_requested();
void game_request_screen_capture(int on);
void game_set_clear_color(uint32_t rgba);
void game_retrace_callback(uint32_t count);

// The loading mark's offset from the screen centre and its velocity; they outlive game_config_init.
struct LoadingMarkMotion {
    int32_t x, y;
    int32_t vx, vy;
};
LoadingMarkMotion& loading_mark_motion();
