// The network group: the network layer of online versus on the loopback
// interface, with a host and a guest session in this one process: the input
// delay rule, join codes, pad packing, the handshake with a code typed another
// way, names, session messages in pieces, the lockstep with both players' pads,
// hash checks, a held tick, a replayed and a changed sealed message ending a live
// session, that a seen handshake gives nothing to test join codes against, a wrong
// code, another build, and the lockstep under simulated latency and loss ending in
// a desync.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "port/src/pacing/frame_pacing.h"
#include "port/src/online/join_code.h"
#include "port/src/online/net_session.h"
#include "port/src/online/secure_channel.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

using namespace online;

constexpr uint64_t kNsPerMs = 1000000;
constexpr size_t kBigMessage = 5000;
constexpr uint32_t kNoDesync = 0xFFFFFFFFu;
constexpr uint64_t kHashStep = 4660;
constexpr int kRunLimitMs = 20000;
// How long a step waits for what it expects: each wait ends as soon as that comes, so
// only a busy machine (the process starved for a second or more, lost packets sent
// again after a longer and longer pause) ever uses much of it.
constexpr int kPatienceMs = 60000;
constexpr int kHoldGiveUpMs = 500;
constexpr size_t kSealedPingBytes = 13;  // the ping's type byte and twelve zero bytes

struct Side {
    NetSession session;
    uint64_t hash = 0;
    std::vector<uint8_t> last;
    int messages = 0;
    uint32_t matched = 0;
};

struct Pair {
    Side host, guest;
};

// The test pad of a port for a tick.
LockstepPad test_pad(int port, uint32_t t) {
    LockstepPad p{};
    p.buttons = static_cast<uint16_t>((t * 7 + static_cast<uint32_t>(port) * 256) & 0x1F7F);
    p.stick_x = static_cast<int8_t>(static_cast<int>(t % 200) - 100);
    p.stick_y = static_cast<int8_t>(port == 0 ? 50 : -50);
    p.trigger_r = static_cast<uint8_t>(t);
    p.clamp = port == 0 ? 1 : 0;
    return p;
}

bool wait_for(Pair& pair, const std::function<bool()>& condition, int ms) {
    const uint64_t end = port_now_ns() + static_cast<uint64_t>(ms) * kNsPerMs;
    bool ok = condition();
    while (!ok && port_now_ns() < end) {
        pair.host.session.pump();
        pair.guest.session.pump();
        ok = condition();
        if (!ok) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return ok;
}

NetOptions options(const char* name, const char* code, const char* build, int latency, int loss) {
    NetOptions o;
    net_options_default(o);
    o.name = name;
    o.join_code = code;
    o.build = build;
    o.timeout_ms = 10000;
    o.sim_latency_ms = latency;
    o.sim_jitter_ms = latency / 2;
    o.sim_loss_percent = loss;
    return o;
}

bool start_pair(Pair& pair, const char* host_code, const char* guest_code, const char* host_build,
                const char* guest_build, int latency, int loss) {
    std::string error;
    NetOptions h = options("Alice", host_code, host_build, latency, loss);
    h.bind_address = "127.0.0.1";
    // Port 0: any free one, so two runs at once never meet.
    if (pair.host.session.host(0, h, error) != 0) {
        std::printf("[selftest] net: host: %s\n", error.c_str());
        return false;
    }
    const std::string address = "127.0.0.1:" + std::to_string(pair.host.session.bound_port());
    if (pair.guest.session.join(address, options("Bob", guest_code, guest_build, latency, loss), error) != 0) {
        std::printf("[selftest] net: join: %s\n", error.c_str());
        pair.host.session.close();
        return false;
    }
    return true;
}

// Both sides ready, or either ended (it will not get ready then); a pair that is not
// ready says where each side stands, so a failure can be told from a slow machine.
bool both_ready(Pair& pair) {
    NetSession& host = pair.host.session;
    NetSession& guest = pair.guest.session;
    const auto ready = [&] { return host.state() == NetState::Ready && guest.state() == NetState::Ready; };
    wait_for(pair, [&] {
        return ready() || host.state() == NetState::Ended || guest.state() == NetState::Ended;
    }, kPatienceMs);
    if (ready()) return true;
    std::printf("[selftest] net: not ready after waiting: the host is %s (%s), the guest %s (%s)\n",
                net_state_name(host.state()), host.status().end_text.c_str(), net_state_name(guest.state()),
                guest.status().end_text.c_str());
    return false;
}

// The host seals a ping as its next ordered message, with the guest expecting that
// counter; nothing is sent, the caller hands the bytes to the guest. 0 when the
// channel is not up.
size_t sealed_ping(Pair& pair, uint8_t (&frame)[kMaxSealedFrame]) {
    const uint8_t ping[kSealedPingBytes] = {static_cast<uint8_t>(NetMessageType::Ping)};
    pair.guest.session.set_receive_counter_for_test(pair.host.session.send_counter_for_test());
    return pair.host.session.seal_for_test(ping, sizeof ping, frame);
}

// A session that a message against the channel's rules ended, with the word in its sentence.
bool ended_by_bad_message(const NetSession& session, const char* word) {
    const NetStatus status = session.status();
    return status.state == NetState::Ended && status.end_reason == NetEndReason::ProtocolError &&
           status.refused_text.find(word) != std::string::npos;
}

void close_both(Pair& pair) {
    pair.host.session.close();
    pair.guest.session.close();
}

void hash_callbacks(Pair& pair) {
    pair.host.session.set_hash_callback([&pair] { return pair.host.hash; });
    pair.guest.session.set_hash_callback([&pair] { return pair.guest.hash; });
}

// One side's tick when its lockstep lets it: its pad out, both pads compared, its hash set.
bool step(Side& side, int port, uint32_t limit, uint32_t desync_tick, bool* all_right) {
    Lockstep& l = side.session.lockstep();
    const uint32_t t = l.next_tick();
    if (!l.active() || t >= limit || !l.ready()) return false;
    const int32_t delay = l.delay();
    LockstepPad both[2];
    l.exchange(test_pad(port, t + static_cast<uint32_t>(delay)), both);
    if (t >= static_cast<uint32_t>(delay)) {
        const bool right = both[0] == test_pad(0, t) && both[1] == test_pad(1, t);
        if (!right) *all_right = false;
        else if (port == 1) ++side.matched;
    }
    side.hash = (static_cast<uint64_t>(t) + 1) * kHashStep;
    if (port == 1 && desync_tick != kNoDesync && t >= desync_tick) side.hash |= 1;
    l.end_tick();
    return true;
}

// Runs both sides towards tick n; answers whether every compared pad was right.
bool run(Pair& pair, uint32_t n, uint32_t desync_tick, uint64_t* elapsed_ms) {
    bool all_right = true;
    const uint64_t start = port_now_ns();
    uint64_t last_advance = start;
    for (;;) {
        pair.host.session.pump();
        pair.guest.session.pump();
        const bool a = step(pair.host, 0, n, desync_tick, &all_right);
        const bool b = step(pair.guest, 1, n, desync_tick, &all_right);
        const uint64_t now = port_now_ns();
        if (a || b) last_advance = now;
        Lockstep& h = pair.host.session.lockstep();
        Lockstep& g = pair.guest.session.lockstep();
        if ((h.next_tick() >= n && g.next_tick() >= n) || (!h.active() && !g.active())) break;
        if (now - start > static_cast<uint64_t>(kRunLimitMs) * kNsPerMs) break;
        if (!a && !b) {
            // Only a hold stops the run early: without one a stall (a lost packet under
            // simulated loss) is waited out up to the run's limit.
            const bool hold = h.held() || g.held();
            if (hold && now - last_advance > static_cast<uint64_t>(kHoldGiveUpMs) * kNsPerMs) break;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    if (elapsed_ms) *elapsed_ms = (port_now_ns() - start) / kNsPerMs;
    return all_right;
}

bool in_alphabet(const char* code) {
    for (size_t i = 0; i < kJoinCodeLength; ++i)
        if (!code[i] || !std::strchr(kJoinCodeAlphabet, code[i])) return false;
    return code[kJoinCodeLength] == '\0';
}

void rules(SelftestReporter& r) {
    r.check(net_input_delay_for(0, 0) == 1, "net: delay 1 tick for no latency");
    r.check(net_input_delay_for(0.2, 0.05) == 2, "net: delay 2 ticks on loopback (0.2 ms)");
    r.check(net_input_delay_for(100, 10) == 3, "net: delay 3 ticks for 100 ms round trip, 10 ms jitter");
    r.check(net_input_delay_for(500, 100) == 8, "net: the delay is capped at 8 ticks");
    char a[kJoinCodeLength + 1], b[kJoinCodeLength + 1];
    r.check(net_make_join_code(a) && net_make_join_code(b) && in_alphabet(a) && std::strcmp(a, b) != 0,
            "net: join codes are 8 letters of the alphabet and differ");
    LockstepPad pad = test_pad(1, 77);
    pad.cstick_y = static_cast<int8_t>(-128);
    pad.analog_b = 0xC8;
    pad.error = static_cast<int8_t>(-1);
    uint8_t bytes[kLockstepPadBytes];
    encode_pad(pad, bytes);
    r.check(decode_pad(bytes) == pad, "net: a pad survives packing");
}

void session_messages(SelftestReporter& r, Pair& pair) {
    std::vector<uint8_t> payload(kBigMessage);
    for (size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<uint8_t>((k % 8) * 32 - k + 7);
    auto keep = [](Side& side) {
        return [&side](const uint8_t* data, size_t length) {
            side.last.assign(data, data + length);
            ++side.messages;
        };
    };
    pair.host.session.set_callbacks(NetCallbacks{.on_session_message = keep(pair.host)});
    pair.guest.session.set_callbacks(NetCallbacks{.on_session_message = keep(pair.guest)});
    r.check(pair.host.session.send_session_message(payload.data(), payload.size()) == 0,
            "net: a 5000-byte session message is sent in pieces");
    wait_for(pair, [&] { return pair.guest.messages > 0; }, kPatienceMs);
    r.check(pair.guest.messages == 1 && pair.guest.last == payload,
            "net: the 5000-byte session message arrives whole and unchanged");
    pair.guest.messages = 0;
    const uint8_t b = 'B', three[3] = {1, 2, 3};
    const bool sent = pair.host.session.send_session_message(payload.data(), 10) == 0 &&
                      pair.host.session.send_session_message(&b, 1) == 0 &&
                      pair.guest.session.send_session_message(three, sizeof three) == 0;
    r.check(sent, "net: more session messages are sent both ways");
    wait_for(pair, [&] { return pair.guest.messages >= 2 && pair.host.messages >= 1; }, kPatienceMs);
    r.check(pair.guest.messages == 2 && pair.guest.last == std::vector<uint8_t>{'B'},
            "net: the guest gets both, in order");
    r.check(pair.host.messages == 1 && pair.host.last == std::vector<uint8_t>(three, three + 3),
            "net: the host gets the guest's session message");
    pair.host.session.set_callbacks({});
    pair.guest.session.set_callbacks({});
}

// False when the two sessions cannot start at all: the pairs after it would not either.
bool first_pair(SelftestReporter& r) {
    static Pair pair;
    if (!start_pair(pair, "XPNZ-KTRM", "xpnzktrm", "build-1", "build-1", 0, 0)) {
        r.check(false, "net: two sessions on 127.0.0.1 start");
        close_both(pair);
        return false;
    }
    NetSession& host = pair.host.session;
    NetSession& guest = pair.guest.session;
    r.check(both_ready(pair), "net: handshake with the join code (typed differently), both ready");
    r.check(host.status().other_name == "Bob" && guest.status().other_name == "Alice", "net: the names are exchanged");
    const int32_t delay = host.status().input_delay;
    r.check((delay == 1 || delay == 2) && delay == guest.status().input_delay,
            "net: both use the same input delay (1-2 ticks on loopback)");
    session_messages(r, pair);

    hash_callbacks(pair);
    r.check(host.start() == 0 && wait_for(pair, [&] { return guest.state() == NetState::Playing; }, kPatienceMs),
            "net: the host starts the lockstep, the guest follows");
    uint64_t ms = 0;
    const bool right = run(pair, 300, kNoDesync, &ms);
    r.check(right && pair.guest.matched == 300 - static_cast<uint32_t>(guest.lockstep().delay()),
            "net: 300 ticks, both run every tick with both players' pads of that tick");
    wait_for(pair, [&] { return host.status().hash_checks_passed > 9 && guest.status().hash_checks_passed > 9; },
             kPatienceMs);
    r.check(host.status().hash_checks_passed == 10 && guest.status().hash_checks_passed == 10 &&
                host.state() == NetState::Playing,
            "net: 10 hash checks equal on both sides");
    std::printf("[selftest] net: 300 lockstep ticks in %llu ms on loopback\n", static_cast<unsigned long long>(ms));

    host.lockstep().hold(320);
    bool held_right = run(pair, 340, kNoDesync, nullptr);
    const uint32_t guest_held = guest.lockstep().next_tick();
    const bool held = host.lockstep().next_tick() == 320 && guest_held <= 320 + static_cast<uint32_t>(delay) &&
                      !host.lockstep().ready();
    host.lockstep().release();
    held_right = run(pair, 340, kNoDesync, nullptr) && held_right;
    r.check(held && held_right && host.lockstep().next_tick() == 340 && guest.lockstep().next_tick() == 340,
            "net: a held tick stops the host there (the guest at most the delay further); the release lets both go "
            "on");
    std::printf("[selftest] net: held at tick 320: the guest stopped at %u\n", guest_held);

    uint8_t frame[kMaxSealedFrame];
    const size_t n = sealed_ping(pair, frame);
    guest.receive_for_test(frame, n);
    const bool taken_once = n > 0 && guest.state() == NetState::Playing;
    guest.receive_for_test(frame, n);
    r.check(taken_once && ended_by_bad_message(guest, "replayed"), "net: a replayed message ends the session");
    close_both(pair);
    return true;
}

void second_pair(SelftestReporter& r) {
    static Pair pair;
    if (!start_pair(pair, "HWLVSMZB", "HWLVSMZB", "b", "b", 0, 0) || !both_ready(pair)) {
        r.check(false, "net: second pair ready");
        close_both(pair);
        return;
    }
    uint8_t frame[kMaxSealedFrame];
    const size_t n = sealed_ping(pair, frame);
    if (n > 0) frame[n - 1] ^= 1;
    pair.guest.session.receive_for_test(frame, n);
    r.check(n > 0 && ended_by_bad_message(pair.guest.session, "authentication"),
            "net: a message changed on the way fails its authentication");
    close_both(pair);
}

// What an onlooker has after one handshake: both messages, and here even the right
// join code, which gives the generator. Without one side's secret scalar that still
// does not confirm the guest's proof, so recorded handshakes cannot be used to test
// join codes offline.
void seen_handshake(SelftestReporter& r) {
    static HandshakeSecrets host, other, guest, onlooker;
    const char* code = "XPNZKTRM";
    uint8_t hello[kMaxHandshakeMessage];
    uint8_t transcript[kKeyBytes], confirm[kKeyBytes];
    ChannelKeys guest_keys{}, host_keys{};
    if (!host_prepare(code, host) || !host_prepare(code, other)) {
        r.check(false, "net: a seen handshake cannot confirm even the right join code (the proofs need a side's secret)");
        return;
    }
    const size_t hello_length = write_hello(host, "b", hello);
    const HandshakeResult reply = guest_on_hello(hello, hello_length, code, "b", guest, transcript, confirm, guest_keys);
    onlooker = host;  // the public element, the salt and the stretched code: all but the scalar
    std::memcpy(onlooker.scalar, other.scalar, sizeof onlooker.scalar);
    const HandshakeResult guessed =
        host_on_reply(reply.answer, reply.answer_length, hello, hello_length, "b", onlooker, host_keys);
    const HandshakeResult real = host_on_reply(reply.answer, reply.answer_length, hello, hello_length, "b", host, host_keys);
    r.check(reply.step == HandshakeStep::Answer && guessed.step == HandshakeStep::WrongCode &&
                real.step == HandshakeStep::Answer,
            "net: a seen handshake cannot confirm even the right join code (the proofs need a side's secret)");
    for (HandshakeSecrets* s : {&host, &other, &guest, &onlooker}) secrets_wipe(*s);
    channel_wipe(guest_keys);
    channel_wipe(host_keys);
}

void refused_pairs(SelftestReporter& r) {
    static Pair wrong;
    if (start_pair(wrong, "XPNZKTRM", "XPNZKTRN", "b", "b", 0, 0)) {
        NetSession& host = wrong.host.session;
        NetSession& guest = wrong.guest.session;
        const bool refused = wait_for(wrong, [&] {
            return guest.state() == NetState::Ended && host.state() == NetState::WaitingForGuest;
        }, kPatienceMs);
        r.check(refused && guest.status().end_reason == NetEndReason::Refused &&
                    guest.status().end_text.find("wrong join code") != std::string::npos,
                "net: a wrong join code is refused and the host goes on listening");
    } else {
        r.check(false, "net: third pair starts");
    }
    close_both(wrong);

    static Pair builds;
    if (start_pair(builds, "XPNZKTRM", "XPNZKTRM", "v1.0", "v1.1", 0, 0)) {
        NetSession& guest = builds.guest.session;
        const bool refused = wait_for(builds, [&] { return guest.state() == NetState::Ended; }, kPatienceMs);
        r.check(refused && guest.status().end_reason == NetEndReason::Refused &&
                    guest.status().end_text.find("different builds") != std::string::npos,
                "net: a different build is refused in the handshake");
    } else {
        r.check(false, "net: fourth pair starts");
    }
    close_both(builds);
}

void latency_pair(SelftestReporter& r) {
    static Pair pair;
    NetSession& host = pair.host.session;
    NetSession& guest = pair.guest.session;
    if (!start_pair(pair, "XPNZKTRM", "XPNZKTRM", "b", "b", 40, 10) || !both_ready(pair)) {
        r.check(false, "net: pair under latency and loss ready");
        close_both(pair);
        return;
    }
    hash_callbacks(pair);
    const int32_t delay = host.status().input_delay;
    r.check(delay == guest.status().input_delay && delay > 1,
            "net: with 40-60 ms latency per direction the delay grows (>= 2 ticks)");
    std::printf("[selftest] net: simulated 40 ms + 0-20 ms jitter + 10%% loss per direction: input delay %d ticks\n",
                delay);
    if (host.start() != 0 || !wait_for(pair, [&] { return guest.state() == NetState::Playing; }, kPatienceMs)) {
        r.check(false, "net: lockstep starts under latency");
        close_both(pair);
        return;
    }
    uint64_t ms = 0;
    const bool right = run(pair, 150, 119, &ms);
    wait_for(pair, [&] { return host.state() == NetState::Ended && guest.state() == NetState::Ended; }, kPatienceMs);
    r.check(right && pair.guest.matched >= 119 - static_cast<uint32_t>(delay),
            "net: under latency and loss both still run every tick with the same pads");
    r.check(host.status().end_reason == NetEndReason::OutOfStep && guest.status().end_reason == NetEndReason::OutOfStep &&
                host.status().desync_tick == 119 && guest.status().desync_tick == 119,
            "net: a different hash at tick 119 ends both sides with a desync at that tick");
    std::printf("[selftest] net: %u ticks under latency and loss in %llu ms (hash checks %u)\n", pair.guest.matched,
                static_cast<unsigned long long>(ms), host.status().hash_checks_passed);
    close_both(pair);
}

}  // namespace

int selftest_net() {
    SelftestReporter report;
    rules(report);
    if (!first_pair(report)) return report.failures();
    second_pair(report);
    seen_handshake(report);
    refused_pairs(report);
    latency_pair(report);
    return report.failures();
}
