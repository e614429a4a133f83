/*
 * Turns one read of the pads per frame into the words that pad_button and pad_state answer from.
 * pad_update ticks the rumble, reads and clamps the ports, and renew compares each new button word
 * with the last one. Queries between two updates therefore see the same frame.
 */
#include "port/core/src/game/game_pad.h"

#include <cstdio>

#include "platform/input/pad.h"
#include "port/core/src/game/pad_rumble.h"
#include "port/src/input/input.h"
#include "port/src/input/input_pad_clamp.h"

namespace {

constexpr int32_t kRepeatDelayFrames = 10;
constexpr int32_t kRepeatIntervalFrames = 2;

GamePad g_pads[kPadPortCount];
bool g_started = false;

// The pad layer's own report of what port 0 reads, printed when it changes, so
// that a run shows what reached the game.
void report_pad0(const PadStatus& now, const PadStatus& before) {
    if (now.buttons == before.buttons && now.stick_x == before.stick_x && now.stick_y == before.stick_y &&
        now.cstick_x == before.cstick_x && now.cstick_y == before.cstick_y && now.trigger_l == before.trigger_l &&
        now.trigger_r == before.trigger_r && now.error == before.error)
        return;
    std::printf("[game] pad 0: buttons %04X stick %d %d c-stick %d %d triggers %d %d error %d\n", now.buttons,
                now.stick_x, now.stick_y, now.cstick_x, now.cstick_y, now.trigger_l, now.trigger_r, now.error);
}

void renew(GamePad& pad, const PadStatus& status, bool can_rumble) {
    pad.previous = pad.held;
    // A port with an error reads as no buttons, so whatever was held is reported as released.
    pad.held = status.error == kPadErrNone ? status.buttons : 0;
    pad.pressed = pad.held & ~pad.previous;
    pad.released = pad.previous & ~pad.held;
    // Any change in the held buttons restarts the delay for all of them. A steady hold repeats on
    // the press frame, 10 frames later, then every 2 frames.
    if (pad.held != pad.previous) {
        pad.repeat = pad.pressed;
        pad.repeat_count = kRepeatDelayFrames;
    } else if (pad.held != 0 && --pad.repeat_count <= 0) {
        pad.repeat = pad.held;
        pad.repeat_count = kRepeatIntervalFrames;
    } else {
        pad.repeat = 0;
    }
    pad.status = status;
    pad.rumble = can_rumble ? 1 : 0;
}

}  // namespace

// pad_update calls this too; the guard keeps a later call from wiping the button history.
void pad_init() {
    if (g_started) return;
    g_started = true;
    rumble_init(0, nullptr);
    for (GamePad& pad : g_pads) pad = GamePad{};
    PADInit();
}

int pad_update() {
    pad_init();
    rumble_tick();
    PadStatus status[kPadPortCount];
    const uint32_t mask = input_pad_read_hook(status);
    // A copy, because renew overwrites the stored status before report_pad0 compares the two.
    const PadStatus before = g_pads[0].status;
    // Port 0 first: only the first clamp after a read can take the SDK's clamp.
    for (int port = 0; port < kPadPortCount; ++port) {
        if (status[port].error == kPadErrNone) pad_clamp_one(&status[port]);
        // Port 0 is the top bit of the mask, port 2 is 0x20000000.
        renew(g_pads[port], status[port], (mask & (0x80000000u >> port)) != 0);
    }
    report_pad0(status[0], before);
    return 0;
}

// One matching button of the mask is enough; an unknown pad or kind gives 0.
int pad_button(int32_t pad, int32_t kind, uint32_t mask) {
    if (pad < 0 || pad >= kPadPortCount) return 0;
    const GamePad& p = g_pads[pad];
    switch (kind) {
    case kPadKindHeld: return (p.held & mask) != 0;
    case kPadKindPressed: return (p.pressed & mask) != 0;
    case kPadKindRepeat: return (p.repeat & mask) != 0;
    case kPadKindReleased: return (p.released & mask) != 0;
    default: return 0;
    }
}

// A bad index falls back to port 0, unlike pad_button.
const GamePad& pad_state(int32_t pad) { return g_pads[pad >= 0 && pad < kPadPortCount ? pad : 0]; }
