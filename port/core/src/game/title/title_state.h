#pragma once
// The title scene's one record, its intro key table and the numbers its update
// and HUD step share. Main thread only.
#include <cstdint>

inline constexpr int32_t kTitleIntroLayers = 9;
inline constexpr int32_t kTitleStates = 22;
inline constexpr int32_t kTitleFadeKeys = 15;
inline constexpr int32_t kTitleHeroFirstRow = 17;  // row 17 + s holds story s's hero
inline constexpr int32_t kTitleStories = 3;
inline constexpr int32_t kTitleLevels = 5;
inline constexpr uint8_t kTitleAlphaFull = 128;
inline constexpr uint8_t kTitleFlashFull = 255;

enum TitleFlag : uint8_t {
    kTitleModelsShown = 0x1, kTitleCameraStarted = 0x2, kTitleMovieTimed = 0x4, kTitleMovieShown = 0x8,
    kTitleMovieSkipping = 0x10,
};

enum class TitleStep : uint8_t {
    opening_stream = 0, opening_wait = 1, lift_black = 2, intro = 3, main_menu = 4, mode_new = 5, load_start = 6,
    load_wait = 7, mode_loaded = 8, prepare_start = 9, prepare_wait = 10, save_start = 11, save_wait = 12,
    level_menu = 13, story_menu = 14, heroes_leave = 15, hero_anim = 16, flash = 17, start_story = 18,
    resume_story = 19, challenge = 20, idle = 21,
};

struct TitleState {
    uint8_t cover;
    uint8_t backdrop_fade;
    uint8_t intro_alpha[kTitleIntroLayers];
    uint8_t main_alpha;
    uint8_t mode_alpha;
    uint8_t story_alpha;
    uint8_t level_alpha;
    uint8_t black;
    uint8_t flash;
    uint16_t counter;
    float sweep_a;
    float sweep_b;
    uint8_t idle_loops;
    uint8_t state;
    uint8_t main_choice;
    uint8_t mode_choice;
    uint8_t story_choice;
    uint8_t level_choice;
    uint8_t flags;  // TitleFlag bits; the last field that title_enter clears
    uint8_t* progress_copy;
    uint8_t movie_ready;
    uint8_t demo_started;
};

// One row of the intro's key table: over frames start..end the field moves
// from `from` to `to`. `field` is 0..8 for intro_alpha[field], kTitleKeyCover
// for cover.
struct TitleFadeKey {
    uint16_t start;
    uint16_t end;
    uint8_t from;
    uint8_t to;
    uint8_t field;
};
inline constexpr uint8_t kTitleKeyCover = 0xFF;

extern const TitleFadeKey title_fade_keys[kTitleFadeKeys];

TitleState& title_state();
// Applies the key rows to the record for its counter, in table order.
void title_apply_fade_keys(TitleState& title);
// The save context's progress region: everything after the five ranking records.
uint8_t* title_progress_region();
inline constexpr uint32_t kTitleProgressBytes = 0x44340;
