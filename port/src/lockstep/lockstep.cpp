/*
 * Runs two games in step: a tick goes ahead once the pads of both sides for it are known. After
 * start(), each tick goes through ready(), exchange() and end_tick(), with wait() and wait_done()
 * timing the gaps while the other pad is missing. A local pad takes effect delay_ ticks later,
 * which gives it time to travel. The message handlers fill the same rings, indexed by tick, that
 * exchange() reads. State hashes are compared at intervals, and a mismatch ends the session
 * through link_.
 */
#include "port/src/lockstep/lockstep.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/os/file_io.h"

namespace online {
namespace {

// Sizes of the messages, each starting with a type byte. INPUT carries a tick and one pad, INPUTS
// a first tick and a count before its pads, HASH a tick and a 64-bit hash, LEAVE a kind and a
// tick.
constexpr size_t kInputBytes = 1 + 4 + kLockstepPadBytes;
constexpr size_t kInputsHeader = 1 + 4 + 1;
constexpr size_t kHashBytes = 1 + 4 + 8;
constexpr size_t kLeaveBytes = 1 + 1 + 4;
constexpr int kReportProtocol = 2;
constexpr uint64_t kNsPerMs = 1'000'000;

LockstepPad neutral_pad() { return LockstepPad{}; }

}  // namespace

// Fixes the byte layout that both sides must share; decode_pad reads the same offsets. A field
// added to the pad has to go into both, and without it here operator== would not see it either.
void encode_pad(const LockstepPad& pad, uint8_t out[kLockstepPadBytes]) {
    platform::store_le16(out, pad.buttons);
    out[2] = static_cast<uint8_t>(pad.stick_x);
    out[3] = static_cast<uint8_t>(pad.stick_y);
    out[4] = static_cast<uint8_t>(pad.cstick_x);
    out[5] = static_cast<uint8_t>(pad.cstick_y);
    out[6] = pad.trigger_l;
    out[7] = pad.trigger_r;
    out[8] = pad.analog_a;
    out[9] = pad.analog_b;
    out[10] = static_cast<uint8_t>(pad.error);
    out[11] = pad.clamp;
}

LockstepPad decode_pad(const uint8_t in[kLockstepPadBytes]) {
    LockstepPad pad{};
    pad.buttons = platform::load_le16(in);
    // The cast back to int8_t restores the sign: a stick at -1 travels as 255.
    pad.stick_x = static_cast<int8_t>(in[2]);
    pad.stick_y = static_cast<int8_t>(in[3]);
    pad.cstick_x = static_cast<int8_t>(in[4]);
    pad.cstick_y = static_cast<int8_t>(in[5]);
    pad.trigger_l = in[6];
    pad.trigger_r = in[7];
    pad.analog_a = in[8];
    pad.analog_b = in[9];
    pad.error = static_cast<int8_t>(in[10]);
    pad.clamp = in[11];
    return pad;
}

// Compares the encoded bytes, so padding inside the struct cannot make equal pads look different.
bool operator==(const LockstepPad& a, const LockstepPad& b) {
    uint8_t x[kLockstepPadBytes], y[kLockstepPadBytes];
    encode_pad(a, x);
    encode_pad(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

std::string refused_message_text(LeaveKind kind, const std::string& refusing_player) {
    if (kind == LeaveKind::CutConnection) return fmt::format("The connection was cut on the way to {}'s game", refusing_player);
    if (kind == LeaveKind::NoResources) return fmt::format("{}'s game ran out of memory", refusing_player);
    // Any kind not named here is worded as a message that could not be read.
    const char* what = kind == LeaveKind::ChangedMessage      ? "that was changed on the way"
                       : kind == LeaveKind::UnacceptedMessage ? "that it could not accept"
                                                              : "that it could not read";
    return fmt::format("{}'s game received a message {}", refusing_player, what);
}

void Lockstep::start(int port, int32_t delay) {
    port_ = port & 1;
    // A delay out of range is replaced by the default, not moved to the nearest limit.
    delay_ = (delay >= kMinInputDelay && delay <= kMaxInputDelay) ? delay : kDefaultInputDelay;
    const uint32_t d = static_cast<uint32_t>(delay_);
    for (auto& ring : ring_) {
        // The tick stored in a slot tells whether its pad is valid; kEmpty marks a slot that holds
        // none.
        for (Slot& slot : ring) slot = Slot{kEmpty, neutral_pad()};
        // The first D ticks run on neutral pads without waiting.
        for (uint32_t t = 0; t < d; ++t) ring[t % kRing] = Slot{t, neutral_pad()};
    }
    for (auto& side : hashes_)
        for (HashSlot& slot : side) slot = HashSlot{kEmpty, 0};
    for (auto& row : hash_log_) row[0] = row[1] = HashSlot{kEmpty, 0};
    for (LogEntry& entry : input_log_) entry.tick = kEmpty;
    next_ = 0;
    exchanged_ = false;
    next_input_ = d;
    other_input_latest_ = 0;
    other_input_came_ = false;
    forget_leave();
    checks_passed_ = 0;
    desync_tick_ = 0;
    // Zero means that no wait is running; wait() and wait_done() rely on it.
    wait_start_ns_ = 0;
    wait_notice_ = stall_notice_ = false;
    waits_ = 0;
    waited_ns_ = 0;
    running_ = true;
    std::printf("[net] lockstep started: %s, input delay %d ticks, hash check every %d ticks\n",
                port_ == 0 ? "host (port 0)" : "guest (port 1)", delay_, static_cast<int>(kHashInterval));
}

// True means there is nothing to wait for, which is also the answer when no lockstep runs or the
// session has just been ended here.
bool Lockstep::ready() {
    if (!running_) return true;
    // The other side's stop takes effect only when this side reaches that tick, so the ticks
    // before it are still played.
    if (other_leaves_ && next_ >= other_leave_tick_) {
        if (leave_is_refusal(other_leave_kind_)) {
            link_.end_session(NetEndReason::ProtocolError, refused_message_text(other_leave_kind_, link_.other_player()));
            return true;
        }
        const std::string text =
            fmt::format("{} left the game at tick {}", link_.other_player(), other_leave_tick_);
        link_.end_session(NetEndReason::OtherLeft, text);
        return true;
    }
    if (hold_ && next_ >= hold_tick_) return false;
    // The slot is shared by all ticks with the same remainder, so the stored number must match; an
    // old pad does not count.
    return ring_[other_port()][next_ % kRing].tick == next_;
}

// May be called more than once in a tick. The first call sends the local pad and fixes both pads;
// later calls return the same pair and ignore their argument until end_tick().
void Lockstep::exchange(const LockstepPad& local, LockstepPad out[2]) {
    if (!running_) {
        // Without a session the local pad goes to the first port, and the error of -1 marks the
        // second as having no pad.
        out[0] = local;
        out[1] = neutral_pad();
        out[1].error = -1;
        return;
    }
    if (!exchanged_) {
        const uint32_t d = static_cast<uint32_t>(delay_);
        const uint32_t t = next_ + d;
        // At tick 10 with a delay of 3, the pad read now is stored and sent for tick 13.
        ring_[port_][t % kRing] = Slot{t, local};

        uint8_t input[kInputBytes];
        input[0] = static_cast<uint8_t>(NetMessageType::Input);
        platform::store_le32(input + 1, t);
        encode_pad(local, input + 5);
        link_.send_ordered(input, sizeof input, false);

        // INPUTS repeats up to the last 8 of this side's pads, so that one lost
        // datagram rarely makes the other side wait for a resend.
        uint32_t first = t;
        uint32_t count = 1;
        // Steps back while the slot before still holds its tick, but not into the neutral ticks of
        // the start. With a delay of 3 and t = 5 it ends at first = 3 and count = 3.
        while (count < kMaxInputsPads && first > d && ring_[port_][(first - 1) % kRing].tick == first - 1) {
            --first;
            ++count;
        }
        uint8_t inputs[kInputsHeader + kMaxInputsPads * kLockstepPadBytes];
        inputs[0] = static_cast<uint8_t>(NetMessageType::Inputs);
        platform::store_le32(inputs + 1, first);
        inputs[5] = static_cast<uint8_t>(count);
        for (uint32_t j = 0; j < count; ++j)
            encode_pad(ring_[port_][(first + j) % kRing].pad, inputs + kInputsHeader + j * kLockstepPadBytes);
        link_.send_newest(inputs, kInputsHeader + count * kLockstepPadBytes);

        for (int p = 0; p < 2; ++p) {
            const Slot& slot = ring_[p][next_ % kRing];
            // If the other pad has not come, a neutral one takes its place, so callers should see
            // ready() return true first.
            current_[p] = slot.tick == next_ ? slot.pad : neutral_pad();
        }
        LogEntry& entry = input_log_[next_ % kInputLog];
        entry.tick = next_;
        entry.pads[0] = current_[0];
        entry.pads[1] = current_[1];
        exchanged_ = true;
    }
    out[0] = current_[0];
    out[1] = current_[1];
}

void Lockstep::store_other(uint32_t tick, const LockstepPad& pad) {
    // Pads for ticks already run are dropped without complaint, because INPUTS keeps repeating old
    // ones. Ticks too far ahead are dropped too.
    if (tick < next_ || tick >= next_ + kMaxAhead) return;
    Slot& slot = ring_[other_port()][tick % kRing];
    // A tick normally arrives twice, in INPUT and in INPUTS. The copies must agree, as the first
    // may already have been used.
    if (slot.tick == tick) {
        if (!(slot.pad == pad)) link_.end_session(NetEndReason::ProtocolError, "two different inputs for one tick");
        return;
    }
    slot = Slot{tick, pad};
    // Messages may overtake each other, so the highest tick is kept. The flag tells "nothing came
    // yet" from tick 0; on_leave() uses both.
    if (!other_input_came_ || tick > other_input_latest_) other_input_latest_ = tick;
    other_input_came_ = true;
}

void Lockstep::on_input(const uint8_t* plain, size_t length) {
    if (!running_) return;
    if (length != kInputBytes) {
        link_.end_session(NetEndReason::ProtocolError, "a malformed INPUT message");
        return;
    }
    const uint32_t tick = platform::load_le32(plain + 1);
    // INPUT must name each tick in turn, starting at the delay. A tick already run is still
    // accepted if it is next in line: store_other() drops its pad, but the count must move on.
    if (tick != next_input_ || tick >= next_ + kMaxAhead) {
        link_.end_session(NetEndReason::ProtocolError, "an INPUT message for an unexpected tick");
        return;
    }
    store_other(tick, decode_pad(plain + 5));
    ++next_input_;
}

void Lockstep::on_inputs(const uint8_t* plain, size_t length) {
    // The count is read from byte 5, so anything shorter than six bytes is ignored before that.
    if (!running_ || length <= kInputsHeader - 1) return;
    const uint32_t first = platform::load_le32(plain + 1);
    const uint32_t count = plain[5];
    if (count > kMaxInputsPads || length != kInputsHeader + count * kLockstepPadBytes) {
        link_.end_session(NetEndReason::ProtocolError, "a malformed INPUTS message");
        return;
    }
    // store_other() can end the session over a conflicting pad, so running_ is tested again on
    // each turn.
    for (uint32_t j = 0; j < count && running_; ++j) {
        const uint32_t tick = first + j;
        if (tick < first) break;  // past the counter's end: nothing a real side sends
        // Ticks below the delay keep the neutral pads set by start().
        if (tick >= static_cast<uint32_t>(delay_)) store_other(tick, decode_pad(plain + kInputsHeader + j * kLockstepPadBytes));
    }
}

void Lockstep::end_tick() {
    if (!running_) return;
    // Every tick must send a pad, since the other side expects them without gaps; a tick that
    // skipped exchange() sends a neutral one.
    if (!exchanged_) {
        LockstepPad unused[2];
        exchange(neutral_pad(), unused);
    }
    uint64_t hash = 0;
    // Hashes fall on the last tick of each interval: with an interval of 60, on ticks 59, 119 and
    // so on. If the link gives no hash, that check is skipped.
    if ((next_ + 1) % kHashInterval == 0 && link_.state_hash(&hash)) {
        const uint32_t n = next_;
        hashes_[0][(n / kHashInterval) % kHashSlots] = HashSlot{n, hash};
        // Kept apart from hashes_, whose slots compare() empties after a match, so that the report
        // can still show the pair.
        hash_log_[(n / kHashInterval) % kHashLogRows][0] = HashSlot{n, hash};
        uint8_t msg[kHashBytes];
        msg[0] = static_cast<uint8_t>(NetMessageType::Hash);
        platform::store_le32(msg + 1, n);
        platform::store_le64(msg + 5, hash);
        link_.send_ordered(msg, sizeof msg, true);
        // The other side's hash may have come first, so the comparison is tried here as well as in
        // on_hash().
        compare(n);
        // A mismatch ends the session; next_ then stays at the tick that failed.
        if (!running_) return;
    }
    ++next_;
    exchanged_ = false;
}

void Lockstep::on_hash(const uint8_t* plain, size_t length) {
    if (!running_) return;
    if (length != kHashBytes) {
        link_.end_session(NetEndReason::ProtocolError, "a malformed HASH message");
        return;
    }
    const uint32_t tick = platform::load_le32(plain + 1);
    // Widened to 64 bits so that the highest tick plus one does not wrap to 0, which would pass as
    // a multiple.
    if ((static_cast<uint64_t>(tick) + 1) % kHashInterval != 0) {
        link_.end_session(NetEndReason::ProtocolError, "a HASH message for an unexpected tick");
        return;
    }
    const uint64_t hash = platform::load_le64(plain + 5);
    hashes_[1][(tick / kHashInterval) % kHashSlots] = HashSlot{tick, hash};
    hash_log_[(tick / kHashInterval) % kHashLogRows][1] = HashSlot{tick, hash};
    compare(tick);
}

// Called when either hash arrives. The first call finds the other slot without this tick and
// returns; the second decides.
void Lockstep::compare(uint32_t tick) {
    HashSlot& own = hashes_[0][(tick / kHashInterval) % kHashSlots];
    HashSlot& other = hashes_[1][(tick / kHashInterval) % kHashSlots];
    if (own.tick != tick || other.tick != tick) return;
    if (own.hash == other.hash) {
        ++checks_passed_;
        // Both slots are emptied, so a repeated HASH finds no partner and is not counted again.
        own.tick = other.tick = kEmpty;
        return;
    }
    // The tick is recorded and LEAVE is sent before the session ends, so the other side learns of
    // the mismatch even if it has not compared yet.
    desync(tick, own.hash, other.hash);
    uint8_t leave[kLeaveBytes];
    leave[0] = static_cast<uint8_t>(NetMessageType::Leave);
    leave[1] = static_cast<uint8_t>(LeaveKind::OutOfStep);
    platform::store_le32(leave + 2, tick);
    link_.send_ordered(leave, sizeof leave, true);
    link_.end_session(NetEndReason::OutOfStep, fmt::format("The games went out of step at tick {}", tick));
}

void Lockstep::desync(uint32_t tick, uint64_t own, uint64_t other) {
    desync_tick_ = tick;
    // Two zeros mean that the news came by LEAVE, which carries no hashes, so there is nothing to
    // print.
    if (own != 0 || other != 0)
        std::printf("[net] state hashes differ at tick %u: this side %016llX, the other %016llX\n", tick,
                    static_cast<unsigned long long>(own), static_cast<unsigned long long>(other));
    link_.on_desync(tick, own, other);
}

// Returns true when the leave is settled here or waits for its tick in ready(), and false when
// ending the session is left to the caller.
bool Lockstep::on_leave(LeaveKind kind, uint32_t tick) {
    if (kind == LeaveKind::OutOfStep) {
        desync(tick, 0, 0);
        link_.end_session(NetEndReason::OutOfStep, fmt::format("The games went out of step at tick {}", tick));
        return true;
    }
    // The other side's own inputs prove how far it ran: a stop it names before that is
    // counted from there, so that it cannot take back a verdict both sides reached.
    const uint32_t d = static_cast<uint32_t>(delay_);
    // An input for tick 20 with a delay of 3 was sent during tick 17, so a stop named at tick 10
    // is moved to 17.
    if (running_ && other_input_came_ && other_input_latest_ >= d && other_input_latest_ - d > tick) {
        std::printf("[net] the other side named tick %u as the one it stopped at, but its inputs show it reached "
                    "tick %u: its stop counts from there\n",
                    tick, other_input_latest_ - d);
        tick = other_input_latest_ - d;
    }
    other_leave_tick_ = tick;
    other_leave_named_ = true;
    if (leave_is_refusal(kind)) {
        // Noted even when the session ends right away; otherwise ready() ends it at the named tick
        // with the text for this kind.
        other_leaves_ = true;
        other_leave_kind_ = kind;
        // Already past the tick it stopped at (or no lockstep runs): the session ends now.
        if (!running_ || tick <= next_)
            link_.end_session(NetEndReason::ProtocolError, refused_message_text(kind, link_.other_player()));
        return true;
    }
    // The stop still lies ahead, so play goes on until ready() reaches it.
    if (running_ && tick > next_) {
        other_leaves_ = true;
        return true;
    }
    return false;
}

uint64_t Lockstep::current_wait_ms() const {
    return wait_start_ns_ == 0 ? 0 : (link_.now_ns() - wait_start_ns_) / kNsPerMs;
}

// Meant to be called again and again while ready() is false. The first call only starts the clock,
// and later ones give each notice once per wait.
void Lockstep::wait() {
    if (!running_) return;
    if (wait_start_ns_ == 0) {
        // At least 1, because a start of 0 would read as no wait.
        wait_start_ns_ = std::max<uint64_t>(link_.now_ns(), 1);
        wait_notice_ = stall_notice_ = false;
        ++waits_;
        return;
    }
    const uint64_t elapsed = current_wait_ms();
    if (elapsed >= static_cast<uint64_t>(timing_.wait_notice_ms) && !wait_notice_) {
        wait_notice_ = true;
        std::printf("[net] tick %u: Waiting for %s...\n", next_, link_.other_player().c_str());
        link_.on_wait(next_);
    }
    if (elapsed >= static_cast<uint64_t>(timing_.stall_timeout_ms) && !stall_notice_) {
        stall_notice_ = true;
        std::printf("[net] tick %u: %s is not responding (%llu ms)\n", next_, link_.other_player().c_str(),
                    static_cast<unsigned long long>(elapsed));
        link_.on_stall(next_, elapsed);
    }
}

void Lockstep::wait_done() {
    // Does nothing without a wait, so it can be called on every tick.
    if (wait_start_ns_ == 0) return;
    const uint64_t length = link_.now_ns() - wait_start_ns_;
    waited_ns_ += length;
    if (wait_notice_)
        std::printf("[net] tick %u: going on after a wait of %.0f ms\n", next_, static_cast<double>(length) / 1e6);
    wait_start_ns_ = 0;
    wait_notice_ = stall_notice_ = false;
}

bool Lockstep::write_report(const char* path, const LockstepReportInfo& info) const {
    std::string out = "Marrowgate Kingdom online versus: lockstep report\n";
    out += fmt::format("this side: {} \"{}\", the other: \"{}\"; build {}; protocol {}\n", info.host ? "host" : "guest",
                       info.own_name, info.other_name, info.build, kReportProtocol);
    out += fmt::format("input delay {} ticks; next tick {}; hash checks passed {}; ended: {}\n", delay_, next_,
                       checks_passed_, info.end_text.empty() ? "no" : info.end_text);
    if (info.end_reason == NetEndReason::OutOfStep) out += fmt::format("desync at tick {}\n", desync_tick_);
    out += "\nstate hashes (tick: this side / the other)\n";
    for (const auto& row : hash_log_) {
        if (row[0].tick == kEmpty && row[1].tick == kEmpty) continue;
        // The two halves of a row may hold different ticks once one side has run further. This
        // side's tick then names the row, and the other half shows a dash.
        const uint32_t tick = row[0].tick != kEmpty ? row[0].tick : row[1].tick;
        const auto side = [&](const HashSlot& s) {
            return s.tick == tick ? fmt::format("{:016X}", s.hash) : fmt::format("{:>16}", "-");
        };
        out += fmt::format("{:8}: {} / {}", tick, side(row[0]), side(row[1]));
        if (row[0].tick == tick && row[1].tick == tick && row[0].hash != row[1].hash) out += "  DIFFERENT";
        out += '\n';
    }
    out += "\ninputs (tick: host button lx ly cx cy tl tr err | guest ...)\n";
    const auto pad_text = [](const LockstepPad& p) {
        return fmt::format("{:04X} {:4} {:4} {:4} {:4} {:3} {:3} {:2}", p.buttons, p.stick_x, p.stick_y, p.cstick_x,
                           p.cstick_y, p.trigger_l, p.trigger_r, p.error);
    };
    // Goes back kInputLog ticks at most and includes next_, whose pads may already be exchanged.
    // Slots that hold another tick are skipped.
    for (uint32_t i = next_ > kInputLog ? next_ - kInputLog : 0; i <= next_; ++i) {
        const LogEntry& entry = input_log_[i % kInputLog];
        if (entry.tick != i) continue;
        out += fmt::format("{:8}: {} | {}\n", i, pad_text(entry.pads[0]), pad_text(entry.pads[1]));
    }
    return platform::io::write_file_atomic(path, std::vector<uint8_t>(out.begin(), out.end()));
}

}  // namespace online
