// The fade layers' state. Main thread only.
#include "port/core/src/game/state/fade_layers.h"

#include <cstring>


namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;  // bytes 0, 0, 0, 0xFF

// Both layers begin idle because fade_start takes only an idle layer.
FadeLayer g_fades[kFadeLayers] = {{0, 0, 0, 0, 0, kFadeIdleFlag}, {0, 0, 0, 0, 0, kFadeIdleFlag}};


}  // namespace

bool fade_layer_valid(int32_t layer) { return layer >= 0 && layer < kFadeLayers; }

FadeLayer& game_fade_layer(int32_t layer) { return g_fades[layer == 1 ? 1 : 0]; }

void fade_init() { fade_stop_all(); }

int fade_start(int32_t layer, int32_t direction, int32_t step, int32_t start, int32_t length, const uint8_t* colour) {
    if (!fade_layer_valid(layer)) return 0;
    FadeLayer& f = g_fades[layer];
    // A running fade is never replaced: the caller has to stop it first, or this start is refused.
    if (!(f.flags & kFadeIdleFlag)) return 0;
    f.direction = static_cast<uint8_t>(direction);
    f.step = static_cast<uint8_t>(step);
    f.position = static_cast<uint8_t>(start);
    f.length = static_cast<uint8_t>(length);
    f.flags = static_cast<uint8_t>(f.flags & ~(kFadeIdleFlag | kFadeAutoStopFlag | kFadeHoldFlag));
    // Copied as bytes, so on a little-endian host the fourth one, the opacity, lands in the top
    // bits that fade_opacity reads.
    if (colour != nullptr) std::memcpy(&f.colour, colour, 4);
    else f.colour = kOpaqueBlack;
    return 1;
}

void fade_stop(int32_t layer) {
    if (fade_layer_valid(layer)) g_fades[layer].flags |= kFadeIdleFlag;
}

void fade_stop_all() {
    for (FadeLayer& f : g_fades) f.flags |= kFadeIdleFlag;
}

int fade_set_hold(int32_t layer, int32_t on) {
    if (!fade_layer_valid(layer) || (g_fades[layer].flags & kFadeIdleFlag)) return 0;
    FadeLayer& f = g_fades[layer];
    f.flags = static_cast<uint8_t>(on ? (f.flags | kFadeHoldFlag) : (f.flags & ~kFadeHoldFlag));
    return 1;
}

int fade_set_auto_stop(int32_t layer) {
    if (!fade_layer_valid(layer) || (g_fades[layer].flags & kFadeIdleFlag)) return 0;
    g_fades[layer].flags |= kFadeAutoStopFlag;
    return 1;
}

int32_t fade_remaining(int32_t layer) {
    if (!fade_layer_valid(layer) || (g_fades[layer].flags & kFadeIdleFlag)) return -1;
    // This reaches 0 at the fade's end while the layer still runs; -1 is kept for an idle or bad
    // layer.
    return static_cast<int32_t>(g_fades[layer].length) - static_cast<int32_t>(g_fades[layer].position);
}

int fade_busy(int32_t at_least_one) {
    const int32_t least = at_least_one ? 1 : 0;
    // With 0, a layer held at its end still counts as busy; with 1, some of the fade must be left.
    // An idle layer's -1 fails both.
    return (fade_remaining(0) >= least || fade_remaining(1) >= least) ? 1 : 0;
}

uint8_t fade_opacity(const FadeLayer& f) {
    if (f.length == 0) return 0;
    const uint32_t a = f.colour >> 24;
    const uint32_t p = f.position, n = f.length;
    // With opacity 255, length 10 and position 4, a fade out gives 102 and a fade in 153. The
    // position must not pass the length, as n - p is unsigned.
    const uint32_t value = f.direction ? p * a / n : (n - p) * a / n;
    return static_cast<uint8_t>(value);
}

