/*
 * Turns raw controller reads into the held, pressed, released and repeat words the game asks for,
 * with scaled sticks and triggers. On an update, a read goes into a ring queue, the oldest queued
 * read is worked into g_work, g_work is copied to g_pads, and the sticks and triggers in g_pads
 * are clamped. The button queries look only at g_pads. g_settings is shared by all these steps and
 * holds the queue's indexes too, so pad_init or pad_queue_init has to run before the first update.
 */
#include "port/core/src/game/host/game_pad.h"

#include <cmath>
#include <cstdio>

#include "platform/input/pad.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/host/pad_rumble.h"
#include "port/core/src/game/host/port_services.h"

namespace {

constexpr int32_t kInitRepeatDelay = 10;
constexpr int32_t kInitRepeatInterval = 2;
constexpr int8_t kPadErrNotReady = -3;
constexpr uint8_t kClampModeReexpand = 1;
constexpr uint8_t kClampModeClamp = 2;
constexpr uint32_t kDpadVertical = 0x8 | 0x4;
constexpr uint32_t kDpadHorizontal = 0x1 | 0x2;

// g_work takes one queued read at a time, and g_pads is the copy the game sees. Each keeps its own
// previous word and repeat count, so edges in g_pads are measured from renewal to renewal, not
// from read to read.
PadState g_work[kPadPortCount];
PadState g_pads[kPadPortCount];
PadSettings g_settings;
PadQueueEntry g_queue[kPadQueueLength];

// The repeat times of 45 and 8 stand only for callers of pad_queue_init; pad_init replaces them
// with 10 and 2.
PadSettings default_settings() {
    PadSettings s{};
    s.queue_length = kPadQueueLength;
    s.repeat_delay = 45;
    s.repeat_interval = 8;
    s.direction_dead_zone = 30;
    s.stick_radius = 127;
    s.trigger_max = 255;
    s.analog_max = 255;
    s.stick_scale = 127;
    s.trigger_scale = 255;
    s.analog_scale = 255;
    return s;
}

PadState default_record() {
    PadState record{};
    // Latch 1 means vertical, so under D-pad rule 3 a diagonal that comes before a single-axis
    // press keeps its vertical part.
    record.axis_latch = 1;
    return record;
}

// The caller must have moved the old held word into previous first. Times are counted in calls:
// with a delay of 10 and an interval of 2, a button held from call 0 repeats at calls 10, 12, 14.
// Any change of the held word, even the release of another button, starts the delay again for
// everything still held.
void derive_words(PadState& pad) {
    pad.pressed = pad.held & ~pad.previous;
    pad.released = pad.previous & ~pad.held;
    if (pad.held == pad.previous) {
        const int32_t count = pad.repeat_count--;
        if (count == 1) {
            pad.repeat = pad.held;
            pad.repeat_count = g_settings.repeat_interval;
        } else {
            pad.repeat = 0;
        }
    } else {
        pad.repeat = pad.pressed;
        pad.repeat_count = g_settings.repeat_delay;
    }
}

// Limits the stick by its distance from the centre, so its direction is kept. With a radius of
// 127, (120, 90) has length 150 and becomes (101, 76); the casts cut toward zero, so rounding
// cannot push it back outside.
void clamp_stick(int8_t& x8, int8_t& y8) {
    int32_t x = x8, y = y8;
    double r = std::sqrt(static_cast<double>(x * x + y * y));
    if (r < g_settings.stick_dead_zone) {
        x = 0;
        y = 0;
    } else {
        if (r > g_settings.stick_radius) {
            x = static_cast<int32_t>(x * g_settings.stick_radius / r);
            y = static_cast<int32_t>(y * g_settings.stick_radius / r);
            r = std::sqrt(static_cast<double>(x * x + y * y));
        }
        // Mode 1 takes the dead zone off the length, so values start near 0 at its edge: with a
        // dead zone of 15, (60, 80) becomes (51, 68). The test on r prevents a division by zero
        // when the dead zone is 0 and the stick is centred.
        if (g_settings.stick_clamp_mode == 1 && r > 1e-10) {
            x = static_cast<int32_t>(x - g_settings.stick_dead_zone * x / r);
            y = static_cast<int32_t>(y - g_settings.stick_dead_zone * y / r);
        }
    }
    x8 = static_cast<int8_t>(x);
    y8 = static_cast<int8_t>(y);
}

// With min 30 and max 180, a value of 200 gives 150 in mode 1 and 180 otherwise, 100 gives 70 or
// 100, and 20 gives 0 in either case.
uint8_t clamp_analog(uint8_t value, uint8_t mode, uint8_t max, uint8_t min) {
    if (value < min) return 0;
    if (value > max || mode == 1) return static_cast<uint8_t>((value < max ? value : max) - (mode == 1 ? min : 0));
    return value;
}

void take_pad(PadState& pad, const PadStatus& status, uint32_t result, int32_t port) {
    // Saved before the error is looked at, so a pad that fails while buttons are down reports them
    // as released.
    pad.previous = pad.held;
    pad.rumble = (result & (0x80000000u >> port)) != 0 ? 1 : 0;
    pad.error = status.error;
    // The last held word and sticks are kept and the error is hidden, so a missed poll does not
    // look like a release and the repeat count runs on.
    if (status.error == kPadErrNotReady) {
        pad.error = 0;
    } else if (status.error != kPadErrNone) {
        pad.held = 0;
        pad.stick_x = pad.stick_y = pad.substick_x = pad.substick_y = 0;
        pad.trigger_l = pad.trigger_r = pad.analog_a = pad.analog_b = 0;
        for (float& f : pad.stick) f = 0;
        for (float& f : pad.analog) f = 0;
    } else {
        // A plain assignment also drops the stick direction bits of the last read, which are added
        // again below.
        pad.held = status.buttons;
        pad.stick_x = status.stick_x;
        pad.stick_y = status.stick_y;
        pad.substick_x = status.cstick_x;
        pad.substick_y = status.cstick_y;
        pad.trigger_l = status.trigger_l;
        pad.trigger_r = status.trigger_r;
        pad.analog_a = status.analog_a;
        pad.analog_b = status.analog_b;
        // Clamping comes before the directions and the scaling, so both work on the clamped
        // values.
        if (!g_settings.stick_clamp_off) {
            clamp_stick(pad.stick_x, pad.stick_y);
            clamp_stick(pad.substick_x, pad.substick_y);
            pad.trigger_l = clamp_analog(pad.trigger_l, g_settings.trigger_mode, g_settings.trigger_max,
                                         g_settings.trigger_min);
            pad.trigger_r = clamp_analog(pad.trigger_r, g_settings.trigger_mode, g_settings.trigger_max,
                                         g_settings.trigger_min);
            pad.analog_a = clamp_analog(pad.analog_a, g_settings.analog_mode, g_settings.analog_max,
                                        g_settings.analog_min);
            pad.analog_b = clamp_analog(pad.analog_b, g_settings.analog_mode, g_settings.analog_max,
                                        g_settings.analog_min);
        }
        if (!g_settings.directions_off) {
            const float overlap = g_settings.direction_overlap;
            // Main stick directions land in bits 16 to 19 and the second stick's in bits 20 to 23,
            // where they get edges and repeats like buttons. Their order is not the D-pad's:
            // positive y is 0x1 here, while the D-pad's vertical bits are 0x8 and 0x4.
            pad.held |= pad_stick_directions(pad.stick_x, pad.stick_y, g_settings.direction_dead_zone, overlap) << 16;
            pad.held |= pad_stick_directions(pad.substick_x, pad.substick_y, g_settings.direction_dead_zone, overlap)
                        << 20;
        }
        const float stick_scale = g_settings.stick_scale;
        pad.stick[0] = pad.stick_x / stick_scale;
        pad.stick[1] = pad.stick_y / stick_scale;
        pad.stick[2] = pad.substick_x / stick_scale;
        pad.stick[3] = pad.substick_y / stick_scale;
        pad.analog[0] = pad.trigger_l / static_cast<float>(g_settings.trigger_scale);
        pad.analog[1] = pad.trigger_r / static_cast<float>(g_settings.trigger_scale);
        pad.analog[2] = pad.analog_a / static_cast<float>(g_settings.analog_scale);
        pad.analog[3] = pad.analog_b / static_cast<float>(g_settings.analog_scale);
        const bool vertical = (pad.held & kDpadVertical) != 0;
        const bool horizontal = (pad.held & kDpadHorizontal) != 0;
        // Rule 1 lets vertical win a diagonal and rule 2 horizontal. Rule 3 keeps the axis last
        // held alone: holding up and then adding right still gives up. The stick direction bits
        // are not touched.
        switch (g_settings.dpad_rule) {
            case 1:
                if (vertical) pad.held &= ~kDpadHorizontal;
                break;
            case 2:
                if (horizontal) pad.held &= ~kDpadVertical;
                break;
            case 3:
                if (vertical && horizontal) pad.held &= pad.axis_latch == 1 ? ~kDpadHorizontal : ~kDpadVertical;
                else if (vertical) pad.axis_latch = 1;
                else if (horizontal) pad.axis_latch = 2;
                break;
            default: break;
        }
    }
    derive_words(pad);
}

// The pad layer's report of what port 0 gives the game, printed when it changes.
void report_pad0() {
    static PadState last = default_record();
    const PadState& now = g_pads[0];
    // Stick directions are left out of the comparison, since the stick values themselves are
    // compared.
    if ((now.held & 0xFFFF) == (last.held & 0xFFFF) && now.stick_x == last.stick_x && now.stick_y == last.stick_y &&
        now.substick_x == last.substick_x && now.substick_y == last.substick_y && now.trigger_l == last.trigger_l &&
        now.trigger_r == last.trigger_r && now.error == last.error)
        return;
    last = now;
    std::printf("[game] pad 0: buttons %04X stick %d %d c-stick %d %d triggers %d %d error %d\n", now.held & 0xFFFF,
                now.stick_x, now.stick_y, now.substick_x, now.substick_y, now.trigger_l, now.trigger_r, now.error);
}

}  // namespace

// Each direction covers a quarter circle, widened by half the overlap at both ends, so two bits
// can be set near a diagonal. For (60, 40) the angle is about 0.59: an overlap of 0 gives 0x8, and
// an overlap of 0.5 gives 0x9.
uint32_t pad_stick_directions(int32_t x, int32_t y, int32_t dead_zone, float overlap) {
    // A centred stick counts as pointing along positive y, so only a dead zone above 0 keeps it
    // from reporting a direction.
    const float angle = x == 0 ? (y < 0 ? static_cast<float>(-M_PI / 2) : static_cast<float>(M_PI / 2))
                               : static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    const float length = std::sqrt(static_cast<float>(x * x + y * y));
    if (length < static_cast<float>(dead_zone)) return 0;
    const double a = angle;
    const double h = static_cast<double>(overlap * 0.5f);
    constexpr double kQuarter = M_PI / 4;
    constexpr double kThreeQuarters = 3 * M_PI / 4;
    uint32_t bits = 0;
    // This sector lies across the jump from pi to -pi, so it is tested as two open ends and not as
    // one range.
    if (a < -kThreeQuarters + h || a > kThreeQuarters - h) bits |= 0x4;
    if (-kThreeQuarters - h <= a && a <= -kQuarter + h) bits |= 0x2;
    if (-kQuarter - h < a && a < kQuarter + h) bits |= 0x8;
    if (kQuarter - h <= a && a <= kThreeQuarters + h) bits |= 0x1;
    return bits;
}

// Replaces all settings, so anything set earlier is lost. Only the pointer to the buffer is kept:
// it must hold `length` entries and outlive its use here. The length is stored in 8 bits, so 256
// would become 0, which pad_read_queue treats as no queue.
void pad_queue_init(int32_t length, PadQueueEntry* buffer, uint32_t rumble_arg_a, void* rumble_arg_b) {
    g_settings = default_settings();
    g_settings.queue_length = static_cast<uint8_t>(length);
    g_settings.queue = buffer;
    rumble_init(rumble_arg_a, static_cast<RumbleNode*>(rumble_arg_b));
    for (int32_t i = 0; i < kPadPortCount; ++i) {
        g_work[i] = default_record();
        g_pads[i] = default_record();
    }
    PADInit();
}

void pad_init() {
    pad_queue_init(kPadQueueLength, g_queue, 0, nullptr);
    // Has to follow pad_queue_init, which would put the default repeat times back.
    pad_set_repeat(kInitRepeatDelay, kInitRepeatInterval);
    pad_set_clamp_mode(kClampModeClamp);
}

void pad_read_queue() {
    rumble_tick();
    PadQueueEntry read{};
    const PortServices& port = port_services();
    read.result = port.pad_read != nullptr ? port.pad_read(read.status) : PADRead(read.status);
    PadSettings& s = g_settings;
    // Without a queue the read is discarded, and the controller reset and reset button steps below
    // are skipped as well.
    if (s.queue == nullptr || s.queue_length == 0) return;
    const bool full = s.count >= s.queue_length;
    if (!full) {
        s.queue[s.write_index] = read;
        s.write_index = static_cast<uint8_t>((s.write_index + 1) % s.queue_length);
        ++s.count;
    } else if (s.queue_mode == 2) {
        // the new read is dropped
    } else {
        // Mode 0 passes the oldest entry's buttons on to the one after it, so a short press
        // survives the loss of its read. In a queue of length 1 the new read itself takes them:
        // 0x100 stored and 0x200 read gives 0x300.
        if (s.queue_mode == 0) {
            PadQueueEntry& oldest = s.queue[s.read_index];
            PadQueueEntry& next = s.queue_length == 1 ? read : s.queue[(s.read_index + 1) % s.queue_length];
            for (int32_t i = 0; i < kPadPortCount; ++i)
                next.status[i].buttons = static_cast<uint16_t>(next.status[i].buttons | oldest.status[i].buttons);
        }
        s.read_index = static_cast<uint8_t>((s.read_index + 1) % s.queue_length);
        // In a full ring the write index is at the oldest slot, so this overwrites the entry just
        // given up. The merge above must come first, as it reads that slot; the count stays the
        // same.
        s.queue[s.write_index] = read;
        s.write_index = static_cast<uint8_t>((s.write_index + 1) % s.queue_length);
    }
    uint32_t reset_mask = 0;
    // Ports without a controller are reset so that one plugged in later can be found. Port 0 is
    // the top bit: ports 0 and 2 missing give 0xA0000000.
    for (int32_t i = 0; i < kPadPortCount; ++i)
        if (read.status[i].error == kPadErrNoController) reset_mask |= 0x80000000u >> i;
    if (reset_mask != 0) PADReset(reset_mask);
    // The request is raised when the button is let go, not when it goes down. It then stays set
    // until the settings are written anew.
    if (os_reset_button_state()) {
        s.reset_latch = 1;
    } else if (s.reset_latch) {
        s.reset_requested = 1;
        s.reset_latch = 0;
    }
}

// Takes at most one entry, oldest first, with interrupts off while the shared index and count
// change. An empty queue leaves g_work as it was, so the next renewal finds no new edges.
void pad_take_queued() {
    const int32_t interrupts = os_disable_interrupts();
    PadSettings& s = g_settings;
    if (s.count > 0 && s.queue != nullptr) {
        const PadQueueEntry& entry = s.queue[s.read_index];
        s.read_index = static_cast<uint8_t>((s.read_index + 1) % s.queue_length);
        --s.count;
        for (int32_t i = 0; i < kPadPortCount; ++i) take_pad(g_work[i], entry.status[i], entry.result, i);
    }
    os_restore_interrupts(interrupts);
}

void pad_state_renew() {
    for (int32_t i = 0; i < kPadPortCount; ++i) {
        PadState& pad = g_pads[i];
        const PadState& work = g_work[i];
        // Taken from g_pads and not from g_work, so changes are measured against what the game
        // last saw.
        pad.previous = pad.held;
        pad.error = work.error;
        pad.rumble = work.rumble;
        if (work.error != 0) {
            pad.held = 0;
            pad.stick_x = pad.stick_y = pad.substick_x = pad.substick_y = 0;
            pad.trigger_l = pad.trigger_r = pad.analog_a = pad.analog_b = 0;
            for (float& f : pad.stick) f = 0;
            for (float& f : pad.analog) f = 0;
        } else {
            pad.held = work.held;
            pad.stick_x = work.stick_x;
            pad.stick_y = work.stick_y;
            pad.substick_x = work.substick_x;
            pad.substick_y = work.substick_y;
            pad.trigger_l = work.trigger_l;
            pad.trigger_r = work.trigger_r;
            pad.analog_a = work.analog_a;
            pad.analog_b = work.analog_b;
            for (int32_t k = 0; k < 4; ++k) {
                pad.stick[k] = work.stick[k];
                pad.analog[k] = work.analog[k];
            }
        }
        derive_words(pad);
    }
}

void pad_frame_read() {
    pad_read_queue();
    pad_take_queued();
    pad_state_renew();
}

// Changes only the integer sticks and triggers in g_pads. The scaled floats and the direction bits
// keep the values worked out when the read was taken.
void pad_clamp() {
    if (g_settings.clamp_mode == 0) return;
    // Port 0 first: only the first clamp after a read can take a scripted clamp.
    for (PadState& pad : g_pads) {
        PadStatus one{};
        one.stick_x = pad.stick_x;
        one.stick_y = pad.stick_y;
        one.cstick_x = pad.substick_x;
        one.cstick_y = pad.substick_y;
        one.trigger_l = pad.trigger_l;
        one.trigger_r = pad.trigger_r;
        one.analog_a = pad.analog_a;
        one.analog_b = pad.analog_b;
        if (port_services().pad_clamp != nullptr) port_services().pad_clamp(&one);
        if (g_settings.clamp_mode == kClampModeReexpand) {
            // Moves nonzero values back out by 15: 1 becomes 16, 112 becomes 127 and -113 becomes
            // -128. Values beyond those limits are left alone, as the sum would not fit in 8 bits.
            for (int8_t* b : {&one.stick_x, &one.stick_y, &one.cstick_x, &one.cstick_y}) {
                if (*b > 0 && *b <= 112) *b = static_cast<int8_t>(*b + 15);
                else if (*b < 0 && *b >= -113) *b = static_cast<int8_t>(*b - 15);
            }
            // The sum fits in 8 bits only for values up to 225; 150 becomes 180.
            for (uint8_t* b : {&one.trigger_l, &one.trigger_r, &one.analog_a, &one.analog_b})
                if (*b != 0) *b = static_cast<uint8_t>(*b + 30);
        }
        pad.stick_x = one.stick_x;
        pad.stick_y = one.stick_y;
        pad.substick_x = one.cstick_x;
        pad.substick_y = one.cstick_y;
        pad.trigger_l = one.trigger_l;
        pad.trigger_r = one.trigger_r;
        pad.analog_a = one.analog_a;
        pad.analog_b = one.analog_b;
    }
}

// Meant to run once a frame, since repeat times count its calls. The clamp must follow the read,
// because the renewal overwrites the sticks.
int pad_update() {
    pad_frame_read();
    pad_clamp();
    report_pad0();
    return pad_reset_requested();
}

uint32_t pad_button(int32_t pad, int32_t kind, uint32_t mask) {
    if (pad < 0 || pad >= kPadPortCount) return 0;
    const PadState& p = g_pads[pad];
    switch (kind) {
        case kPadKindHeld: return p.held & mask;
        case kPadKindPressed: return p.pressed & mask;
        case kPadKindRepeat: return p.repeat & mask;
        case kPadKindReleased: return p.released & mask;
        default: return 0;
    }
}

// Here port 0 is the lowest bit of `pads`, the reverse of the masks used for rumble and controller
// reset.
uint32_t pad_button_any(uint32_t pads, int32_t kind, uint32_t mask) {
    uint32_t word = 0;
    for (int32_t pad = 0; pad < kPadPortCount; ++pad)
        if (pads & (1u << pad)) word |= pad_button(pad, kind, mask);
    return word;
}

// After the mask a port of -1 becomes 255, which pad_button rejects with 0.
uint32_t pad_get_held(int32_t pad) { return pad_button(pad & 0xFF, kPadKindHeld, 0xFFFFFFFFu); }
uint32_t pad_get_pressed(int32_t pad) { return pad_button(pad & 0xFF, kPadKindPressed, 0xFFFFFFFFu); }
uint32_t pad_get_repeat(int32_t pad) { return pad_button(pad & 0xFF, kPadKindRepeat, 0xFFFFFFFFu); }
uint32_t pad_get_released(int32_t pad) { return pad_button(pad & 0xFF, kPadKindReleased, 0xFFFFFFFFu); }

// A countdown already running goes on; the new times are used when it is next loaded.
void pad_set_repeat(int32_t delay, int32_t interval) {
    g_settings.repeat_delay = delay;
    g_settings.repeat_interval = interval;
}

// 0 turns pad_clamp off, 1 clamps and then moves the values back out, 2 only clamps. Other modes
// are refused with 0 and change nothing.
int pad_set_clamp_mode(int32_t mode) {
    if (mode < 0 || mode > 2) return 0;
    g_settings.clamp_mode = static_cast<uint8_t>(mode);
    return 1;
}

int pad_reset_requested() { return g_settings.reset_requested; }

// A port out of range gives port 0's state, unlike pad_button, which gives 0. The reference is to
// live state, so its contents change with the next update.
const PadState& pad_state(int32_t pad) { return g_pads[pad >= 0 && pad < kPadPortCount ? pad : 0]; }

// Changes through this reference act at once, and pad_queue_init overwrites them.
PadSettings& pad_settings() { return g_settings; }
