#pragma once
// The lockstep: both programs run the same game tick by tick from the same pads.
// Each side sends its pad for a tick a few ticks ahead (the input delay), and no
// side runs a tick before it holds both pads for it; every 30 ticks the sides
// compare a 64-bit hash of their game state. The session around it carries the
// messages and is told, through LockstepLink, when the lockstep ends it.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

namespace online {

// One tick's pad of one port, as it travels and as replays store it (12 bytes, little-endian).
struct LockstepPad {
    uint16_t buttons;
    int8_t stick_x, stick_y, cstick_x, cstick_y;
    uint8_t trigger_l, trigger_r, analog_a, analog_b;
    int8_t error;  // 0, or -1 for no controller
    uint8_t clamp;  // which sticks of port 0 equal the scripted values (1 main, 2 C-stick)
};
constexpr size_t kLockstepPadBytes = 12;
void encode_pad(const LockstepPad& pad, uint8_t out[kLockstepPadBytes]);
LockstepPad decode_pad(const uint8_t in[kLockstepPadBytes]);
bool operator==(const LockstepPad& a, const LockstepPad& b);

// The session messages that the lockstep sends and reads (first byte of a plaintext).
enum class NetMessageType : uint8_t {
    Name = 0x20,
    Ping = 0x21,
    Pong = 0x22,
    Ready = 0x23,
    Start = 0x24,
    Input = 0x25,
    Hash = 0x26,
    Leave = 0x27,
    Inputs = 0x28,
    Fragment = 0x29,
};
// Why a side leaves: it goes; the hashes differ; it refused a message of the other's,
// changed on the way (its authentication failed), one it could not read, one it read but
// could not accept (the two sides disagree on the input delay), or the transport's word
// that the connection ended, which no leave of the other's came before (sent by no
// program since the transport's datagrams carry a keyed check: such a disconnect is the
// other program's own, and counts as its leave); or it ran out of memory and cannot go
// on. All but the first two end for nobody.
enum class LeaveKind : uint8_t {
    Leaving = 0,
    OutOfStep = 1,
    ChangedMessage = 2,
    UnreadableMessage = 3,
    CutConnection = 4,
    NoResources = 5,
    UnacceptedMessage = 6,
};
constexpr LeaveKind kLastLeaveKind = LeaveKind::UnacceptedMessage;
constexpr bool leave_is_refusal(LeaveKind kind) {
    return kind == LeaveKind::ChangedMessage || kind == LeaveKind::UnreadableMessage ||
           kind == LeaveKind::CutConnection || kind == LeaveKind::NoResources ||
           kind == LeaveKind::UnacceptedMessage;
}
// What both sides say of a message that one side refused, named by that side's player.
std::string refused_message_text(LeaveKind kind, const std::string& refusing_player);

// How a session ends (the reason numbers travel to callers and reports).
enum class NetEndReason : int32_t {
    None = 0,
    Cancelled = 1,
    OtherLeft = 2,
    ConnectionLost = 3,
    Refused = 4,
    OutOfStep = 5,
    ProtocolError = 6,
    NoResources = 7,
    // This side's own program ended the connection without a leave (a test's changed program).
    EndedHere = 8,
};

// An end that gives neither side the win (a refusal, out of step, a protocol error, no
// resources): the online session closes, and a round it had not yet decided counts for nobody.
inline bool net_end_has_no_winner(NetEndReason reason) {
    return reason == NetEndReason::Refused || reason == NetEndReason::OutOfStep ||
           reason == NetEndReason::ProtocolError || reason == NetEndReason::NoResources;
}

constexpr uint32_t kHashInterval = 30;
constexpr int32_t kMinInputDelay = 1;
constexpr int32_t kMaxInputDelay = 8;
constexpr int32_t kDefaultInputDelay = 3;

// What the lockstep needs of the session that carries it.
class LockstepLink {
public:
    virtual ~LockstepLink() = default;
    // Sends a plaintext on the ordered channel (flushed unless flush is false) or the newest one.
    virtual void send_ordered(const uint8_t* plain, size_t length, bool flush) = 0;
    virtual void send_newest(const uint8_t* plain, size_t length) = 0;
    virtual void end_session(NetEndReason reason, const std::string& text) = 0;
    // The other player's name, or "the other player" while none came.
    virtual std::string other_player() const = 0;
    virtual uint64_t now_ns() const = 0;
    // The game's state hash; false when none is installed.
    virtual bool state_hash(uint64_t* hash) = 0;
    virtual void on_desync(uint32_t tick, uint64_t own, uint64_t other) = 0;
    virtual void on_wait(uint32_t tick) = 0;
    virtual void on_stall(uint32_t tick, uint64_t ms) = 0;
};

struct LockstepTiming {
    int32_t wait_notice_ms = 500;
    int32_t stall_timeout_ms = 30000;
};

// What the lockstep report names besides the lockstep's own state.
struct LockstepReportInfo {
    bool host;
    std::string own_name, other_name, build;
    std::string end_text;  // empty while the session has not ended
    NetEndReason end_reason;
};

class Lockstep {
public:
    static constexpr uint32_t kRing = 64;
    static constexpr uint32_t kHashSlots = 16;
    static constexpr uint32_t kHashLogRows = 12;
    static constexpr uint32_t kInputLog = 300;
    static constexpr uint32_t kMaxAhead = 63;
    static constexpr uint32_t kMaxInputsPads = 8;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    explicit Lockstep(LockstepLink& link) : link_(link) {}

    void set_timing(const LockstepTiming& timing) { timing_ = timing; }
    // Starts with this side's port (0 host, 1 guest) and the agreed delay.
    void start(int port, int32_t delay);
    void stop() { running_ = false; }
    // A new session: no leave or refusal of the other side's is announced in it yet (the
    // last session's inputs and hashes stay for its report).
    void forget_leave() {
        other_leaves_ = false;
        other_leave_kind_ = LeaveKind::Leaving;
        other_leave_tick_ = 0;
        other_leave_named_ = false;
    }
    bool active() const { return running_; }
    bool ready();
    // Both ports' pads of the next tick, sending this side's pad for the tick D ahead.
    void exchange(const LockstepPad& local, LockstepPad out[2]);
    void end_tick();
    void wait();
    void wait_done();
    void hold(uint32_t tick) {
        hold_ = true;
        hold_tick_ = tick;
    }
    void release() { hold_ = false; }
    bool held() const { return hold_; }

    // Messages from the other side (whole plaintexts, type byte first).
    void on_input(const uint8_t* plain, size_t length);
    void on_inputs(const uint8_t* plain, size_t length);
    void on_hash(const uint8_t* plain, size_t length);
    // LEAVE: the other side's desync notice, its leave at a later tick, or its refusal of
    // a message of this side's (the ticks before the one it stopped at still run here,
    // so that both games end on the same tick). False when the leave is not one the
    // lockstep carries on through (the session ends then).
    bool on_leave(LeaveKind kind, uint32_t tick);

    // The report of the last 12 hash checks and 300 ticks of input: false when the file cannot be written.
    bool write_report(const char* path, const LockstepReportInfo& info) const;

    // Whether the other side announced that it leaves at a later tick, or that it refused a message.
    bool leave_announced() const { return other_leaves_; }
    bool refusal_announced() const { return other_leaves_ && leave_is_refusal(other_leave_kind_); }
    // The tick the other side's announced leave or refusal named: the last tick both sides ran up to.
    uint32_t announced_leave_tick() const { return other_leave_tick_; }
    // Whether the other side's leave named the tick it stopped at, even one this side had
    // already run past when it came (and that tick).
    bool leave_tick_named(uint32_t* tick) const {
        if (other_leave_named_) *tick = other_leave_tick_;
        return other_leave_named_;
    }
    uint32_t next_tick() const { return next_; }
    int32_t delay() const { return delay_; }
    uint32_t hash_checks_passed() const { return checks_passed_; }
    uint32_t desync_tick() const { return desync_tick_; }
    uint32_t waits() const { return waits_; }
    uint64_t waited_ns() const { return waited_ns_; }
    uint64_t current_wait_ms() const;
    bool wait_notice_given() const { return wait_start_ns_ != 0 && wait_notice_; }
    const LockstepPad& current_pad(int port) const { return current_[port & 1]; }

private:
    struct Slot {
        uint32_t tick;
        LockstepPad pad;
    };
    struct HashSlot {
        uint32_t tick;
        uint64_t hash;
    };
    struct LogEntry {
        uint32_t tick;
        LockstepPad pads[2];
    };

    void store_other(uint32_t tick, const LockstepPad& pad);
    void compare(uint32_t tick);
    void desync(uint32_t tick, uint64_t own, uint64_t other);
    int other_port() const { return port_ ^ 1; }

    LockstepLink& link_;
    LockstepTiming timing_;
    bool running_ = false;
    int port_ = 0;
    int32_t delay_ = kDefaultInputDelay;
    uint32_t next_ = 0;
    bool exchanged_ = false;
    Slot ring_[2][kRing]{};
    LockstepPad current_[2]{};
    uint32_t next_input_ = 0;
    bool other_leaves_ = false;
    LeaveKind other_leave_kind_ = LeaveKind::Leaving;
    uint32_t other_leave_tick_ = 0;
    bool other_leave_named_ = false;
    // The latest tick of the other side's inputs that came, and whether any came: it sent
    // the input for tick t while it ran tick t - D.
    uint32_t other_input_latest_ = 0;
    bool other_input_came_ = false;
    HashSlot hashes_[2][kHashSlots]{};  // [0] this side, [1] the other
    HashSlot hash_log_[kHashLogRows][2]{};
    uint32_t checks_passed_ = 0;
    uint32_t desync_tick_ = 0;
    LogEntry input_log_[kInputLog]{};
    uint64_t wait_start_ns_ = 0;
    bool wait_notice_ = false;
    bool stall_notice_ = false;
    uint32_t waits_ = 0;
    uint64_t waited_ns_ = 0;
    bool hold_ = false;
    uint32_t hold_tick_ = 0;
};

}  // namespace online
