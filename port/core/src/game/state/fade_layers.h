#pragma once
// The two full-screen fade layers' state: started, held and stopped by the game,
// stepped as the drawing layer draws them (draw/fade.h). Main thread only.
#include <cstdint>

struct FadeLayer {
    uint32_t colour;    // bytes r, g, b, a; a is the fade's full opacity
    uint8_t direction;  // non-zero: fade out (opacity rises)
    uint8_t step;       // frames per drawn frame; 0: the retraces the last frame took
    uint8_t position;
    uint8_t length;
    uint8_t flags;      // bit 0 idle, bit 1 stop at the end, bit 2 hold
};
static_assert(sizeof(FadeLayer) == 12);

constexpr int32_t kFadeLayers = 2;
constexpr uint8_t kFadeIdleFlag = 1u << 0;
constexpr uint8_t kFadeAutoStopFlag = 1u << 1;
constexpr uint8_t kFadeHoldFlag = 1u << 2;

bool fade_layer_valid(int32_t layer);
FadeLayer& game_fade_layer(int32_t layer);  // 0 or 1
// Both layers idle (game start).
void fade_init();
int fade_start(int32_t layer, int32_t direction, int32_t step, int32_t start, int32_t length, const uint8_t* colour);
void fade_stop(int32_t layer);
void fade_stop_all();
int fade_set_hold(int32_t layer, int32_t on);
int fade_set_auto_stop(int32_t layer);
int32_t fade_remaining(int32_t layer);
int fade_busy(int32_t at_least_one);
// The opacity a layer draws at its current position.
uint8_t fade_opacity(const FadeLayer& layer);
