/*
 * Plays queued motor patterns on four ports, with nodes from a pool that the caller hands to
 * rumble_init. Each pool node is either on the free list or in one port's list: rumble_add moves
 * it to the port, and release moves it back when it finishes or is removed. rumble_tick steps a
 * port's nodes in list order and sends a motor command only when the resulting state differs from
 * the last one sent.
 */
#include "port/core/src/game/host/pad_rumble.h"

#include "platform/input/pad.h"
#include "port/core/src/game/host/os_layer.h"

namespace {

constexpr uint32_t kPorts = 4;
// A pattern that loops without ever naming a state would stall the read; after
// this many words in one step the node is ended instead.
constexpr int kMaxWordsPerStep = 4096;
constexpr uint32_t kMotorCommandOfState[3] = {kPadMotorStopHard, kPadMotorStop, kPadMotorRumble};

struct Sequencer {
    RumbleChannel channels[kPorts];
    RumbleNode* free_list;
    uint32_t max_per_port;
};

Sequencer g_rumble{};

// The lists change with the game's interrupts off (InterruptsOff), so that a pad
// read's tick never meets a half-linked node.

void release(RumbleChannel& channel, RumbleNode** link) {
    // The link is the pointer that leads to the node, the head or a neighbour's next. After the
    // unlink it already names the following node, so callers must not advance it.
    RumbleNode* node = *link;
    *link = node->next;
    node->next = g_rumble.free_list;
    g_rumble.free_list = node;
    --channel.count;
}

template <typename Pred>
void remove_if(uint32_t port, Pred pred) {
    if (port >= kPorts) return;
    RumbleChannel& channel = g_rumble.channels[port];
    for (RumbleNode** link = &channel.head; *link != nullptr;) {
        if (pred(**link)) release(channel, link);
        else link = &(*link)->next;
    }
}

// False when the node has finished.
bool step(RumbleNode& node, RumbleChannel& channel) {
    // A paused node uses up no time and leaves the channel's state to the others.
    if (node.paused) return true;
    // Words are read until one sets a duration; a state word with N = 0 is therefore replaced
    // within the same step.
    for (int words = 0; node.frames_left == 0; ++words) {
        if (words >= kMaxWordsPerStep) return false;
        const uint16_t word = *node.position;
        const uint16_t n = static_cast<uint16_t>(word >> 3);
        switch (word & 7) {
        case kRumbleEnd:
            if (node.total == kRumbleOnce) return false;
            node.position = node.pattern;
            break;
        case kRumbleOn:
        case kRumbleOff:
        case kRumbleHardOff:
            // Turns the command into an output state: on (1) gives 2, off (2) gives 1, hard off
            // (3) gives 0.
            node.output = static_cast<uint8_t>(3 - (word & 7));
            ++node.position;
            node.frames_left = n;
            break;
        case kRumbleLoop:
            node.loop_count = n;
            node.loop_start = ++node.position;
            break;
        case kRumbleLoopEnd:
            ++node.position;
            // With N = 3 the body plays three times: the count goes 3, 2, 1 and the third end
            // falls through. N = 0 wraps to 65535 and keeps looping. There is one count and one
            // start, so loops do not nest.
            if (node.loop_count-- != 1 && node.loop_start != nullptr) node.position = node.loop_start;
            break;
        default:
            ++node.position;
            break;
        }
    }
    // Later nodes overwrite earlier ones, so the highest priority wins, and among equals the
    // newest. A node on its last frame still counts, as this comes before the limit check.
    channel.cur = node.output;
    --node.frames_left;
    if (node.total != kRumbleForever && node.total != kRumbleOnce) {
        // A total of 3 lasts three ticks: 3 to 2, 2 to 1, then finished.
        if (node.total <= 1) return false;
        --node.total;
    }
    return true;
}

}  // namespace

void rumble_init(uint32_t size, RumbleNode* nodes) {
    g_rumble = Sequencer{};
    for (uint32_t i = 0; nodes != nullptr && i < size; ++i) {
        nodes[i].next = g_rumble.free_list;
        g_rumble.free_list = &nodes[i];
    }
    // One port may take the whole pool.
    g_rumble.max_per_port = nodes != nullptr ? size : 0;
}

bool rumble_add(uint32_t port, int32_t id, uint32_t total_frames, uint8_t priority, const uint16_t* pattern) {
    const InterruptsOff off;
    if (port >= kPorts || pattern == nullptr) return false;
    RumbleChannel& channel = g_rumble.channels[port];
    if (g_rumble.free_list == nullptr || channel.count >= g_rumble.max_per_port) return false;
    // The node keeps the pattern's pointer, so the words must stay valid while it plays.
    RumbleNode* node = g_rumble.free_list;
    g_rumble.free_list = node->next;
    *node = RumbleNode{nullptr, id, 0, priority, 0, 0, 0, total_frames, nullptr, pattern, pattern};
    // Passing equal priorities puts the new node behind them.
    RumbleNode** link = &channel.head;
    while (*link != nullptr && (*link)->priority <= priority) link = &(*link)->next;
    node->next = *link;
    *link = node;
    ++channel.count;
    return true;
}

void rumble_remove_id(uint32_t port, int32_t id) {
    const InterruptsOff off;
    remove_if(port, [id](const RumbleNode& n) { return n.id == id; });
}

// Sends no motor command itself; the motor changes at the next tick.
void rumble_clear(uint32_t port) {
    const InterruptsOff off;
    remove_if(port, [](const RumbleNode&) { return true; });
}

void rumble_clear_all() {
    const InterruptsOff off;
    for (uint32_t port = 0; port < kPorts; ++port) rumble_clear(port);
}

void rumble_set_paused(uint32_t port, int flag) {
    const InterruptsOff off;
    if (port >= kPorts) return;
    for (RumbleNode* n = g_rumble.channels[port].head; n != nullptr; n = n->next) n->paused = flag ? 1 : 0;
}

void rumble_pause_all() {
    const InterruptsOff off;
    for (uint32_t port = 0; port < kPorts; ++port) rumble_set_paused(port, 1);
}

void rumble_resume_all() {
    const InterruptsOff off;
    for (uint32_t port = 0; port < kPorts; ++port) rumble_set_paused(port, 0);
}

void rumble_baseline_on(uint32_t port) {
    const InterruptsOff off;
    if (port < kPorts) g_rumble.channels[port].baseline = 1;
}

void rumble_baseline_off(uint32_t port) {
    const InterruptsOff off;
    if (port < kPorts) g_rumble.channels[port].baseline = 0;
}

void rumble_tick() {
    for (uint32_t port = 0; port < kPorts; ++port) {
        RumbleChannel& channel = g_rumble.channels[port];
        // With no unpaused node the port falls back to its baseline.
        channel.cur = channel.baseline;
        for (RumbleNode** link = &channel.head; *link != nullptr;) {
            if (step(**link, channel)) link = &(*link)->next;
            else release(channel, link);
        }
        if (channel.cur == channel.last) continue;
        if (channel.cur <= 2) PADMotorCommand(port, kMotorCommandOfState[channel.cur]);
        channel.last = channel.cur;
    }
}

// A port out of range answers port 0's channel.
const RumbleChannel& rumble_channel(uint32_t port) { return g_rumble.channels[port < kPorts ? port : 0]; }
