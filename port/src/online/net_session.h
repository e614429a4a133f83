#pragma once
// The network session between exactly two copies of the program, a host and a
// guest, over UDP (ENet, reliable and unsequenced channels): the join-code
// handshake, the measured round trip that sets the input delay, the START signal,
// the lockstep's messages and the online versus layer's session messages, cut into
// fragments. Everything runs on the main thread: the frame loop pumps it once per
// pass with a zero wait. The program has one session (net_session()); tests make
// their own pairs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/src/lockstep/lockstep.h"
#include "port/src/online/net_sim.h"
#include "port/src/online/secure_channel.h"
#include "port/src/online/session_fragments.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace online {

enum class NetState : int32_t {
    Idle = 0,
    WaitingForGuest = 1,
    Connecting = 2,
    CheckingCode = 3,
    Measuring = 4,
    Ready = 5,
    Playing = 6,
    Ended = 7,
};
const char* net_state_name(NetState state);
// What a host keeps and prints when a guest refuses its greeting, from the guest's refusal text.
std::string net_guest_refusal_text(const std::string& guest_text);

constexpr uint16_t kDefaultNetPort = 7777;
constexpr size_t kMaxPlayerName = 32;
// The longest end text (and refusal detail) a session keeps, cut between characters.
constexpr size_t kMaxEndTextBytes = 159;

struct NetOptions {
    std::string name;       // at most 32 characters; empty: "Host" or "Guest"
    std::string join_code;  // host: made when empty; guest: needed
    std::string build;      // compared in the greeting; empty: "unknown"
    std::string bind_address;  // host: dotted IPv4 to listen on; empty: every interface
    int32_t input_delay = 0;   // host: 1..8 fixes it, else measured
    int32_t timeout_ms = 10000;
    // A guest's wait for the host to answer its connect; 0 or more than timeout_ms: timeout_ms.
    int32_t connect_timeout_ms = 0;
    int32_t wait_notice_ms = 500;
    int32_t stall_timeout_ms = 30000;
    int32_t sim_latency_ms = 0;
    int32_t sim_jitter_ms = 0;
    int32_t sim_loss_percent = 0;
};

// The defaults, with the simulated network of PORT_NET_SIM; a text that cannot be
// read is reported on standard error and simulates nothing.
void net_options_default(NetOptions& options);

struct NetCallbacks {
    std::function<void(NetState)> on_state = nullptr;
    std::function<void(NetEndReason, const std::string&)> on_end = nullptr;
    std::function<void(uint32_t tick, uint64_t own, uint64_t other)> on_desync = nullptr;
    std::function<void(uint32_t tick)> on_wait = nullptr;
    std::function<void(uint32_t tick, uint64_t ms)> on_stall = nullptr;
    std::function<void(const uint8_t* data, size_t length)> on_session_message = nullptr;
};

struct NetStatus {
    NetState state = NetState::Idle;
    NetEndReason end_reason = NetEndReason::None;
    bool host = false;
    std::string join_code, other_name, end_text, waiting_text;
    std::string refused_text;  // what was wrong with a message this side refused, or what ran out (end_text says which)
    double round_trip_ms = 0, jitter_ms = 0;
    int32_t input_delay = 0;
    uint32_t next_tick = 0;
    uint64_t current_wait_ms = 0;
    uint64_t answered_ping_ns = 0;  // when this side sent the newest ping the other answered; 0: none yet
    uint32_t waits = 0;
    uint64_t waited_ms = 0;
    uint32_t hash_checks_passed = 0;
    uint64_t bytes_sent = 0, bytes_received = 0;
    uint32_t datagrams_sent = 0, datagrams_received = 0;
    uint32_t desync_tick = 0;
};

// The round trip and jitter of ping samples (ms; sent and received times in ns), as
// the input delay is chosen from them.
struct PingSample {
    double round_trip_ms;
    uint64_t sent_ns, received_ns;
};
struct RoundTrip {
    double median_ms = 0, jitter_ms = 0;
    size_t usable = 0;
};
RoundTrip round_trip_of(const std::vector<PingSample>& samples_oldest_first);
// ceil((round trip / 2 + jitter) / one tick), clamped to 0..7, plus 1.
int32_t net_input_delay_for(double round_trip_ms, double jitter_ms);

class NetSession final : public LockstepLink {
public:
    NetSession();
    ~NetSession() override;
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    void set_callbacks(NetCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    void set_hash_callback(std::function<uint64_t()> hash) { hash_ = std::move(hash); }

    // 0, or -1 with a sentence in error. The host's port 0 means any free port.
    int host(int port, const NetOptions& options, std::string& error);
    int join(const std::string& address, const NetOptions& options, std::string& error);
    void pump();
    // 1 when the state (or, from checking the join code on, a later one) was reached; 0
    // when the session ended, the time-out passed or keep_alive said stop.
    int wait_for_state(NetState target, int32_t timeout_ms, const std::function<bool()>& keep_alive);
    NetState state() const { return state_; }
    NetStatus status() const;
    int start();
    int send_session_message(const uint8_t* data, size_t length);
    void cancel();
    void close();

    Lockstep& lockstep() { return lockstep_; }
    // The UDP port the host listens on (for tests that ask for any free port).
    uint16_t bound_port() const;

    // LockstepLink
    void send_ordered(const uint8_t* plain, size_t length, bool flush) override;
    void send_newest(const uint8_t* plain, size_t length) override;
    void end_session(NetEndReason reason, const std::string& text) override;
    std::string other_player() const override;
    uint64_t now_ns() const override;
    bool state_hash(uint64_t* hash) override;
    void on_desync(uint32_t tick, uint64_t own, uint64_t other) override;
    void on_wait(uint32_t tick) override;
    void on_stall(uint32_t tick, uint64_t ms) override;

    // Drops received datagrams as the simulated loss says (called by the transport's hook).
    bool drop_received();
    // The transport's hook: true drops the datagram (one without the keyed check, or a simulated loss).
    bool intercept_received();
    // The transport's check word of a datagram this side sends (seed: the connection's id the
    // transport put in its place): true with the keyed word once the datagram keys are made
    // and the other side is known to hold them, else the transport makes its CRC-32.
    bool keyed_check_sent(const DatagramPart* parts, size_t count, uint32_t seed, uint32_t* word) const;
    // The word that the transport's own check of the datagram being received must find: the
    // one sent, when the hook found its keyed check good.
    bool keyed_check_received(uint32_t* word) const;

    // The test hook of a changed program: at the next pump, this side's transport disconnects
    // with no leave before it, and this side's session ends as its own program's doing.
    void cut_for_test() { cut_due_ = true; }
    // The test hook of a changed program: the next ordered message this side seals is sent
    // with its last byte changed, as a relay on the way could change it before the keyed check.
    void spoil_next_for_test() { spoil_next_ = true; }
    // The test hook of a short handshake: the limit on checking the join code and measuring
    // the connection (20 s) becomes ms, so that a test need not wait that long.
    void set_handshake_limit_for_test(int32_t ms) { handshake_limit_ms_ = ms; }

    // The self test's reach into a live channel, to show that a replayed or changed
    // message ends the session: a plaintext sealed as this side's next ordered
    // message (the frame's length, 0 while the channel is not up), the counters of
    // both directions, and bytes taken as if the other side had sent them.
    size_t seal_for_test(const uint8_t* plain, size_t length, uint8_t* frame);
    uint64_t send_counter_for_test() const { return keys_.ordered_send; }
    void set_receive_counter_for_test(uint64_t counter) { keys_.ordered_receive = counter; }
    void receive_for_test(const uint8_t* data, size_t length) { receive(data, length); }
    // The other side's answer to a ping this side sent at sent_ns, as if it had just come.
    void pong_for_test(uint64_t sent_ns) { on_pong(sent_ns); }

private:
    struct Queued {
        uint64_t due_ns;
        uint16_t length;
        uint8_t bytes[kMaxSealedFrame];
    };
    struct SimQueue {
        std::unique_ptr<Queued[]> ring;
        uint32_t head = 0, count = 0;
    };
    static constexpr uint32_t kSimQueueEntries = 512;
    static constexpr size_t kPingRing = 32;

    void reset(bool keep_queues);
    // A start's common steps: refused while a session runs, else a fresh session with these options.
    bool begin(const NetOptions& options, bool host, std::string& error);
    // A start that failed: the sentence, the transport freed, the session reset (idle).
    int refuse_start(std::string text, std::string& error);
    void apply(const NetOptions& options, bool host);
    void set_state(NetState state);
    bool start_network(std::string& error);
    void free_transport();
    void register_loss();
    void unregister_loss();
    void collect_traffic();
    uint32_t next_random();

    void on_connect(ENetPeer* peer);
    void on_disconnect(ENetPeer* peer);
    void on_datagram(const uint8_t* data, size_t length);
    void receive(const uint8_t* data, size_t length);
    void deliver_queues(bool all);
    void on_handshake(const uint8_t* data, size_t length);
    void dispatch_ordered(const uint8_t* plain, size_t length);
    void channel_up();
    void send_raw(const uint8_t* data, size_t length, bool newest, bool flush);
    bool send_sealed(SealedKind kind, const uint8_t* plain, size_t length, bool flush);
    void refuse_guest(const std::string& text, bool wrong_code);
    void decide_delay();
    void on_pong(uint64_t sent_ns);
    std::vector<PingSample> samples_oldest_first() const;
    void on_fragment(const uint8_t* plain, size_t length);
    // This side refuses a message of the other's (detail: what was wrong, for the log): it
    // tells the other side, which ends with the same sentence, and ends the session.
    void refuse_message(LeaveKind kind, const std::string& detail);
    // A leave of this kind at the tick this side stops at, sealed, once the channel is up.
    void send_leave(LeaveKind kind);
    void finish(NetEndReason reason, const std::string& text);
    // The datagram keys are made from the channel's keys; keyed: the other side holds them too.
    void make_datagram_keys(bool keyed);
    // The hook's keyed check of a received datagram: true drops it unread.
    bool datagram_refused();

    NetCallbacks callbacks_;
    std::function<uint64_t()> hash_;
    bool is_host_ = false;
    std::string name_, build_, join_code_, other_name_;
    int32_t fixed_delay_ = 0, timeout_ms_ = 10000;
    int32_t sim_latency_ms_ = 0, sim_jitter_ms_ = 0, sim_loss_percent_ = 0;
    NetState state_ = NetState::Idle;
    NetEndReason end_reason_ = NetEndReason::None;
    std::string end_text_, refused_text_;
    uint64_t state_since_ns_ = 0;
    uint64_t connect_deadline_ns_ = 0;
    bool network_started_ = false;
    // The transport's keyed check: the keys are made; this side sends keyed datagrams (the
    // other side holds the keys); it takes only keyed ones from the other side (one came).
    bool datagram_keys_made_ = false, datagram_send_keyed_ = false, datagram_keyed_only_ = false;
    // The connection the keys were made on: a newcomer that the transport seats in its
    // peer's place once it has gone keeps the CRC-32.
    uint32_t datagram_connect_id_ = 0;
    // The datagram being received passed the keyed check, with this word.
    bool datagram_word_taken_ = false;
    uint32_t datagram_word_ = 0;
    // A keyed datagram carried the other side's disconnect: its program's own end, since
    // nobody on the way can make one.
    bool other_disconnected_ = false;
    bool spoil_next_ = false, cut_due_ = false;
    int32_t handshake_limit_ms_ = 0;  // 0: the program's own limit
    void cut_now();
    ENetHost* enet_ = nullptr;
    ENetPeer* peer_ = nullptr;
    uint64_t bytes_sent_ = 0, bytes_received_ = 0;
    uint32_t datagrams_sent_ = 0, datagrams_received_ = 0;

    HandshakeSecrets secrets_{};
    ChannelKeys keys_{};
    DatagramKeys datagram_keys_{};
    uint8_t hello_[kMaxHandshakeMessage]{};
    size_t hello_length_ = 0;
    uint8_t transcript_[kKeyBytes]{};
    uint8_t confirm_[kKeyBytes]{};

    uint64_t next_ping_ns_ = 0;
    uint32_t ping_sequence_ = 0;
    PingSample pings_[kPingRing]{};
    size_t ping_count_ = 0, ping_position_ = 0;
    uint32_t pongs_ = 0;
    bool ready_sent_ = false, ready_received_ = false;
    int32_t delay_ = 0;

    SimQueue queues_[2];
    uint32_t xorshift_ = 1;

    Lockstep lockstep_{*this};
    SessionFragments fragments_;
};

// The program's one session.
NetSession& net_session();

// "a.b.c.d:port, ..." of this machine's LAN addresses, or "this PC's address, port %d".
std::string net_lan_address_text(int port);

}  // namespace online
