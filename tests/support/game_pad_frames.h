#pragma once
// Frames of the game's pad layer in a test: each call feeds one read in which
// every pad holds the given buttons, so that the pressed word of the frame is
// what changed since the last one, e.g.
//   test_support::GamePadFrames pads;
//   pads.frame(0x0100);  // A pressed this frame
//   pads.frame(0);       // released
#include "port/core/src/game/host/game_pad.h"

namespace test_support {

class GamePadFrames {
public:
    GamePadFrames() : before_(pad_settings()) {
        pad_queue_init(kPadQueueLength, queue_, 0, nullptr);
        frame(0);
    }
    // The pad layer must not keep pointing at this object's queue once it is gone, and
    // the buttons of the last frame must not stay held for the tests that come after.
    ~GamePadFrames() {
        pad_queue_init(kPadQueueLength, queue_, 0, nullptr);
        pad_settings() = before_;
    }
    GamePadFrames(const GamePadFrames&) = delete;
    GamePadFrames& operator=(const GamePadFrames&) = delete;
    void frame(uint16_t buttons) {
        PadStatus status{};
        status.buttons = buttons;
        frame(status);
    }
    // A read in which every pad holds these buttons, sticks and triggers.
    void frame(const PadStatus& held) {
        PadSettings& s = pad_settings();
        PadQueueEntry& entry = s.queue[s.write_index];
        entry = PadQueueEntry{};
        for (PadStatus& status : entry.status) status = held;
        s.write_index = static_cast<uint8_t>((s.write_index + 1) % s.queue_length);
        ++s.count;
        pad_take_queued();
        pad_state_renew();
    }

private:
    PadSettings before_;
    PadQueueEntry queue_[kPadQueueLength];
};

}  // namespace test_support
