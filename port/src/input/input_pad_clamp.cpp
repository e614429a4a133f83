/*
 * Keeps a copy of the last injected pad image, compares port 0 with it after a read, and lets the
 * next clamp take the SDK result for the stick pairs that still match. The flags last from one
 * check to the first take, so the check has to run before the clamp of that read.
 */
#include "port/src/input/input_pad_clamp.h"

#include "platform/input/pad_clamp.h"
#include "port/src/settings/input_settings.h"

namespace {

PadStatus g_injected{};
bool g_has_injected = false;
int g_flags = 0;
bool g_noted = false;

}  // namespace

void input_note_injected_pad(const PadStatus& image) {
    g_injected = image;
    g_has_injected = true;
}

void input_clear_injected_pad() {
    g_has_injected = false;
}

bool input_has_injected_pad() { return g_has_injected; }

int* input_scripted_clamp_flags() { return &g_flags; }

void input_scripted_clamp_check(const PadStatus status[kPadPortCount]) {
    g_flags = 0;
    const PadStatus& port0 = status[0];
    if (input_scripted_clamp_sdk() && g_has_injected && port0.error == kPadErrNone) {
        if (port0.stick_x == g_injected.stick_x && port0.stick_y == g_injected.stick_y) {
            g_flags |= kScriptedClampMainStick;
        }
        if (port0.cstick_x == g_injected.cstick_x && port0.cstick_y == g_injected.cstick_y) {
            g_flags |= kScriptedClampCStick;
        }
    }
    g_noted = true;
}

int input_take_scripted_clamp_flags() {
    // Without a check since the last take this answers 0, even when the flags were written through
    // the pointer.
    const int flags = g_noted ? g_flags : 0;
    g_flags = 0;
    g_noted = false;
    return flags;
}

void pad_clamp_one(PadStatus* one) {
    PadStatus four[kPadPortCount] = {};
    four[0] = *one;
    // The clamps work on all the ports; marking the others absent leaves entry 0 as the one pad
    // with data.
    for (int i = 1; i < kPadPortCount; ++i) four[i].error = kPadErrNoController;
    const int flags = input_take_scripted_clamp_flags();
    if (flags == 0) {
        pad_clamp_standard(four);
        *one = four[0];
        return;
    }
    PadStatus sdk[kPadPortCount];
    for (int i = 0; i < kPadPortCount; ++i) sdk[i] = four[i];
    // Both clamps start from the same raw values. Buttons, triggers and an unflagged stick keep
    // the standard result.
    pad_clamp_sdk(sdk);
    pad_clamp_standard(four);
    if (flags & kScriptedClampMainStick) {
        four[0].stick_x = sdk[0].stick_x;
        four[0].stick_y = sdk[0].stick_y;
    }
    if (flags & kScriptedClampCStick) {
        four[0].cstick_x = sdk[0].cstick_x;
        four[0].cstick_y = sdk[0].cstick_y;
    }
    *one = four[0];
}
