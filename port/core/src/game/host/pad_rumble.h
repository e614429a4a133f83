#pragma once
// The pad layer's rumble sequencer: per port a list of queued patterns (scripts
// of motor states with durations in pad frames), advanced once per pad read; a
// port whose wanted state changes gets a motor command. Main thread only.
#include <cstdint>

struct RumbleNode {
    RumbleNode* next;
    int32_t id;        // the caller's tag
    uint8_t paused;    // 1: frozen
    uint8_t priority;
    uint8_t output;    // 0 hard stop, 1 stop, 2 rumble
    uint16_t loop_count;
    uint16_t frames_left;
    uint32_t total;    // frames; kRumbleForever and kRumbleOnce have no limit
    const uint16_t* loop_start;
    const uint16_t* position;
    const uint16_t* pattern;
};

struct RumbleChannel {
    uint8_t last;      // the state last sent
    uint8_t cur;       // the state of this pass
    uint8_t baseline;  // 0 hard stop when nothing plays, 1 stop
    uint16_t count;
    RumbleNode* head;  // ordered by priority, highest last
};

inline constexpr uint32_t kRumbleForever = 0xFFFFFFFF;
// No limit, and the node ends at the end of its pattern.
inline constexpr uint32_t kRumbleOnce = 0xFFFFFFFE;

// A pattern word: command in bits 0..2, its argument N in bits 3..15.
enum RumbleCommand : uint16_t {
    kRumbleEnd = 0, kRumbleOn = 1, kRumbleOff = 2, kRumbleHardOff = 3, kRumbleLoop = 4, kRumbleLoopEnd = 5,
};
constexpr uint16_t rumble_word(RumbleCommand command, uint16_t n) {
    return static_cast<uint16_t>((n << 3) | command);
}

void rumble_init(uint32_t size, RumbleNode* nodes);
bool rumble_add(uint32_t port, int32_t id, uint32_t total_frames, uint8_t priority, const uint16_t* pattern);
void rumble_remove_id(uint32_t port, int32_t id);
void rumble_clear(uint32_t port);
void rumble_clear_all();
void rumble_set_paused(uint32_t port, int flag);
void rumble_pause_all();
void rumble_resume_all();
void rumble_baseline_on(uint32_t port);
void rumble_baseline_off(uint32_t port);
// Once per pad read.
void rumble_tick();
const RumbleChannel& rumble_channel(uint32_t port);
