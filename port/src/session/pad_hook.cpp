#include "port/src/session/pad_hook.h"

#include "platform/input/pad_status.h"
#include "port/src/online/net_session.h"
#include "port/src/session/replay_hooks.h"
#include "port/src/versus/versus_view.h"

namespace {

constexpr uint32_t kPort0Connected = 0x80000000u;
constexpr uint32_t kPort1Connected = 0x40000000u;

online::LockstepPad g_last[2] = {};

online::LockstepPad from_status(const PadStatus& s, int clamp) {
    online::LockstepPad pad{};
    if (s.error != kPadErrNone) {
        pad.error = -1;
        return pad;
    }
    pad.buttons = s.buttons;
    pad.stick_x = s.stick_x;
    pad.stick_y = s.stick_y;
    pad.cstick_x = s.cstick_x;
    pad.cstick_y = s.cstick_y;
    pad.trigger_l = s.trigger_l;
    pad.trigger_r = s.trigger_r;
    pad.analog_a = s.analog_a;
    pad.analog_b = s.analog_b;
    pad.clamp = static_cast<uint8_t>(clamp);
    return pad;
}

void to_status(const online::LockstepPad& pad, PadStatus& s) {
    s = PadStatus{};
    s.error = pad.error;
    if (pad.error != 0) return;
    s.buttons = pad.buttons;
    s.stick_x = pad.stick_x;
    s.stick_y = pad.stick_y;
    s.cstick_x = pad.cstick_x;
    s.cstick_y = pad.cstick_y;
    s.trigger_l = pad.trigger_l;
    s.trigger_r = pad.trigger_r;
    s.analog_a = pad.analog_a;
    s.analog_b = pad.analog_b;
}

}  // namespace

uint32_t versus_pad_hook(PadStatus status[4], uint32_t mask, int* scripted_clamp_flags) {
    vsview_pad_filter(&status[0]);  // the free camera and the guest's mirror act on the local pad first
    online::Lockstep& lockstep = online::net_session().lockstep();
    const int clamp = scripted_clamp_flags != nullptr ? *scripted_clamp_flags : 0;
    online::LockstepPad both[2];
    if (lockstep.active()) {
        lockstep.exchange(from_status(status[0], clamp), both);
        replay_capture_pads(both);
    } else {
        // Without a lockstep a replay records the local pads, or plays its own in their place.
        both[0] = from_status(status[0], clamp);
        both[1] = from_status(status[1], 0);
        if (!replay_pad_hook(both)) return mask;
    }
    // The game then reads exactly the two agreed pads, whether they came over the
    // network or from a replay: nothing of a local pad 2 or 3 or its clamp leaks in.
    for (int port = 0; port < 2; ++port) {
        to_status(both[port], status[port]);
        g_last[port] = both[port];
    }
    for (int port = 2; port < kPadPortCount; ++port) {
        status[port] = PadStatus{};
        status[port].error = kPadErrNoController;
    }
    if (scripted_clamp_flags != nullptr) *scripted_clamp_flags = both[0].error == 0 ? both[0].clamp : 0;
    return (both[0].error == 0 ? kPort0Connected : 0u) | (both[1].error == 0 ? kPort1Connected : 0u);
}

const online::LockstepPad& versus_last_pad(int port) { return g_last[port & 1]; }
