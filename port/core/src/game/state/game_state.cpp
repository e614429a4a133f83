/*
 * Keeps the one global game state record and gives the program small accessors over its
 * configuration values, frame counters, pacing and flag bits. game_config_init has to run first:
 * it rebuilds the record, then hooks the retrace callback, which from then on writes the retrace
 * count and moves the random generators along. The flag accessors share one pair of helpers that
 * test or change a single bit of one byte and leave the other bits as they were.
 */
#include "port/core/src/game/state/game_state.h"

#include "game/sbl/mtx.h"
#include "game/sbl/video.h"
#include "platform/vi/vi.h"
#include "port/core/src/game/state/game_random.h"

namespace {

// Entries follow GameConfig order. The overlay setter takes its entry as an exclusive limit, so
// the 7 at index 11 allows levels 0 to 6; game_config_set does not consult this table.
constexpr uint32_t kConfigMax[kConfigCount] = {20, 2, 6, 20, 3, 23, 30, 4, 2, 100, 3, 7, 2, 65536, 100, 100};
constexpr uint8_t kConfigDigits[kConfigCount] = {2, 1, 1, 2, 1, 2, 2, 1, 1, 2, 1, 1, 1, 4, 2, 2};
constexpr uint32_t kConfigTitleStart = 1;
constexpr uint32_t kConfigSoundStart = 0x9000;
constexpr uint8_t kRadixDecimal = 10;
constexpr uint8_t kRadixHex = 16;
constexpr uint8_t kRetracesPerFrame = 2;  // 30 game frames a second at 60 Hz
constexpr uint8_t kFlagsAtStart = kGameLockRequest | kGameCaptureEveryFrame;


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
    // The hook goes in after the record is filled, because the callback writes into g_game and a
    // later reset would wipe its count.
    SBL_VideoSetPostRetraceCallback(game_retrace_callback);
    VIRetraceWait();
}

// Both random results are thrown away; the calls only move the generators on, so what later
// callers draw depends on how many retraces have passed.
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

// The frame interval is the floor: with an interval of 2, n of 1 stores 2 and n of 5 stores 5. The
// result goes into one byte, so n has to stay within 255.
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

// Red is the top byte and alpha the lowest: 0x11223344 gives red 0x11, green 0x22, blue 0x33 and
// alpha 0x44.
void game_set_clear_color(uint32_t rgba) {
    SBL_Video& video = SBL_VideoState();
    video.current.clear_color = GXColor{static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                        static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    // Only the EFB clears read it, from the current settings: the VI needs no new set-up.
}

