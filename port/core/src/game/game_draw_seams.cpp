/*
 * Runs two independent fade layers as byte counters that climb from a start position to a length.
 * The idle flag governs them: fade_start takes only an idle layer, while hold, auto-stop and the
 * remaining count apply only to a running one. fade_draw moves both on. A fade that has reached
 * its length still occupies its layer until auto-stop or fade_stop frees it.
 */
#include "port/core/src/game/game_draw_seams.h"

#include "port/core/src/game/game_core.h"
#include "port/core/src/game/game_state.h"

namespace {

constexpr uint8_t kFadeIdle = 1u << 0;
constexpr uint8_t kFadeAutoStop = 1u << 1;
constexpr uint8_t kFadeHold = 1u << 2;
// head: colour r, g, b, a, then direction, step, position, length.
constexpr int32_t kHeadDirection = 4, kHeadStep = 5, kHeadPosition = 6, kHeadLength = 7;

// Both must begin idle: with zero flags a layer would count as running and fade_start would refuse
// it.
FadeLayer g_fades[kFadeLayers] = {{{}, kFadeIdle}, {{}, kFadeIdle}};

bool valid(int32_t layer) { return layer == 0 || layer == 1; }
bool idle(const FadeLayer& fade) { return (fade.flags & kFadeIdle) != 0; }

// Length 10 with step 4 gives 4, 8, 10; auto-stop then frees the layer on the following call, so
// the full position lasts until then. Hold freezes the climb only.
void advance(FadeLayer& fade) {
    if (idle(fade)) return;
    uint8_t& position = fade.head[kHeadPosition];
    const uint8_t length = fade.head[kHeadLength];
    if (position < length) {
        if (fade.flags & kFadeHold) return;
        // Step 0 follows the elapsed frames instead, so a longer frame moves the fade further.
        const uint8_t step = fade.head[kHeadStep] != 0 ? fade.head[kHeadStep]
                                                       : static_cast<uint8_t>(game_frames_elapsed());
        // Summed as int and limited before narrowing: 250 + 10 stops at the length instead of
        // wrapping to 4.
        const int32_t next = position + step;
        position = static_cast<uint8_t>(next > length ? length : next);
    } else if (fade.flags & kFadeAutoStop) {
        fade.flags |= kFadeIdle;
    }
}

}  // namespace

// Any index but 1 gives layer 0, whereas the fade calls below refuse a bad index.
FadeLayer& game_fade_layer(int32_t layer) { return g_fades[layer == 1 ? 1 : 0]; }

int fade_start(int32_t layer, int32_t direction, int32_t step, int32_t start, int32_t length, const uint8_t* colour) {
    if (!valid(layer) || !idle(g_fades[layer])) return 0;
    FadeLayer& fade = g_fades[layer];
    static constexpr uint8_t kBlack[4] = {0, 0, 0, 0xFF};
    const uint8_t* c = colour != nullptr ? colour : kBlack;
    for (int i = 0; i < 4; ++i) fade.head[i] = c[i];
    fade.head[kHeadDirection] = static_cast<uint8_t>(direction);
    fade.head[kHeadStep] = static_cast<uint8_t>(step);
    fade.head[kHeadPosition] = static_cast<uint8_t>(start);
    fade.head[kHeadLength] = static_cast<uint8_t>(length);
    // Clears hold and auto-stop as well, so callers set those after fade_start, for each new fade.
    fade.flags = static_cast<uint8_t>(fade.flags & ~(kFadeIdle | kFadeAutoStop | kFadeHold));
    return 1;
}

void fade_stop(int32_t layer) {
    if (valid(layer)) g_fades[layer].flags |= kFadeIdle;
}

void fade_stop_all() {
    fade_stop(0);
    fade_stop(1);
}

int fade_set_hold(int32_t layer, int on) {
    if (!valid(layer) || idle(g_fades[layer])) return 0;
    FadeLayer& fade = g_fades[layer];
    fade.flags = static_cast<uint8_t>(on ? (fade.flags | kFadeHold) : (fade.flags & ~kFadeHold));
    return 1;
}

int fade_set_auto_stop(int32_t layer) {
    if (!valid(layer) || idle(g_fades[layer])) return 0;
    g_fades[layer].flags |= kFadeAutoStop;
    return 1;
}

// -1 means idle or a bad index; 0 means finished but not yet freed.
int32_t fade_remaining(int32_t layer) {
    if (!valid(layer) || idle(g_fades[layer])) return -1;
    return g_fades[layer].head[kHeadLength] - g_fades[layer].head[kHeadPosition];
}

// With 0, a finished layer that is not yet freed still counts as busy; with nonzero, only one
// short of its length does.
int fade_busy(int32_t at_least_one) {
    const int32_t least = at_least_one != 0 ? 1 : 0;
    return fade_remaining(0) >= least || fade_remaining(1) >= least ? 1 : 0;
}

void fade_draw() {
    advance(g_fades[0]);
    advance(g_fades[1]);
}

void text_init() {}
void text_load_font() {}
void gxstate_copy_target_create_main(int32_t) {}
void gxstate_copy_targets_create() {}
int window_textures_ready() { return 0; }
void text_draw_message(int32_t, int32_t, int32_t, int32_t) {}
void text_draw_string(const char*, int32_t, int32_t, int32_t) {}
int32_t text_message_glyphs(int32_t) { return 0; }
void draw_solid_rect(int32_t, int32_t, int32_t, int32_t, const uint8_t*) {}
int cursor_box_draw(int32_t) { return 0; }
void loading_mark_draw(int32_t, int32_t, int32_t, int32_t) {}
void cursor_box_tick() {}
void cursor_box_clear_all() {}
