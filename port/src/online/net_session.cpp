#include "port/src/online/net_session.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/byte_order.h"
#include "platform/base/env_switches.h"
#include "port/src/online/join_code.h"
#include "port/src/system/os_services.h"
#include "port/src/system/text_wrap.h"

namespace online {
namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
constexpr uint64_t kHandshakeLimitNs = 20'000 * kNsPerMs;
constexpr uint64_t kConnectGraceNs = 2'000 * kNsPerMs;
constexpr uint64_t kMeasuringPingNs = 40 * kNsPerMs;
constexpr uint64_t kIdlePingNs = 1'000 * kNsPerMs;
constexpr uint64_t kDelayAfterNs = 1'200 * kNsPerMs;
constexpr uint64_t kDelayLatestNs = 5'000 * kNsPerMs;
constexpr size_t kEnoughSamples = 15;
constexpr size_t kFewestUsable = 8;
constexpr int kMaxEventsPerPump = 256;
constexpr size_t kPeerTimeoutLimit = 32;
constexpr int32_t kDefaultTimeoutMs = 10000;
constexpr int32_t kDefaultWaitNoticeMs = 500;
constexpr int32_t kDefaultStallMs = 30000;
constexpr size_t kMaxHostName = 127;
constexpr size_t kMaxBuild = 64;
constexpr size_t kPingBytes = 13;
constexpr size_t kReadyBytes = 2;
constexpr size_t kLeaveBytes = 6;
constexpr double kTickMs = 1000.0 / 30.0;
constexpr uint32_t kXorshiftZero = 0x9E3779B9u;
constexpr int kCancelWaitMs = 100;
constexpr int kCancelStepMs = 5;
constexpr int kKeepAliveEveryMs = 16;

const char* const kNoAnswer =
    "no answer from the host (wrong address or port, the port is not open, or the host's program is of another "
    "network version)";
// What a host that stops hosting while a guest's join is checked tells that guest.
const char* const kStoppedHosting = "the host stopped hosting";
// What a host that gave up waiting for a guest's answer to its greeting tells that guest.
const char* const kAnswerTooLate = "this game did not answer the host's greeting in time";
const char* const kOlderGuest = "a guest with an older program (network version 5 or before) tried to join: both need the same program";

int g_network_users = 0;

// The connection's id names the peer whose datagrams carry the keyed check. The transport
// seeds its ids from the time and the address of its host in memory, which two programs
// (or two sessions of one) started in the same second may share: a guest that follows
// another would then be taken for it. Drawn at random, they differ.
void draw_connect_ids(ENetHost* host) {
    enet_uint32 seed = 0;
    if (os_random_bytes(&seed, sizeof seed)) host->randomSeed = seed;
}

// The loss simulation's process-wide slots: the transport's receive hook finds the
// session of its host here.
struct LossSlot {
    ENetHost* host;
    NetSession* session;
};
LossSlot g_loss_slots[4] = {};

// Whether a received datagram's check word, at check_at, is the CRC-32 the transport makes
// over it with seed (the connection's id, 0 for a peer not yet numbered) in its place.
bool check_word_holds(const ENetHost* host, size_t check_at, enet_uint32 seed) {
    const size_t size = host->receivedDataLength;
    uint8_t data[sizeof host->packetData[0]];
    std::memcpy(data, host->receivedData, size);
    enet_uint32 sent_check;
    std::memcpy(&sent_check, data + check_at, sizeof sent_check);
    std::memcpy(data + check_at, &seed, sizeof seed);
    ENetBuffer buffer{data, size};
    return enet_crc32(&buffer, 1) == sent_check;
}

// Where a datagram's check word lies (after the peer word and the sent time); 0 when the
// datagram is too short for one or compressed (this program never compresses).
size_t check_word_at(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t word = platform::load_be16(data);
    if (word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 0;
    const size_t at = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    return at + sizeof(enet_uint32) <= size ? at : 0;
}

// Whether a datagram sent to this host's peer carries a disconnect, read as the transport
// reads it (header, check word, commands).
bool carries_disconnect(const uint8_t* data, size_t size, size_t check_at) {
    for (size_t at = check_at + sizeof(enet_uint32); at + sizeof(ENetProtocolCommandHeader) <= size;) {
        const uint8_t command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t fixed = command < ENET_PROTOCOL_COMMAND_COUNT ? enet_protocol_command_size(command) : 0;
        if (fixed == 0 || at + fixed > size) return false;
        if (command == ENET_PROTOCOL_COMMAND_DISCONNECT) return true;
        // The commands that carry data name its length in their last two fixed bytes.
        size_t length = 0;
        if (command == ENET_PROTOCOL_COMMAND_SEND_RELIABLE || command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE ||
            command == ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED)
            length = platform::load_be16(data + at + fixed - 2);
        else if (command == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
                 command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT)
            length = platform::load_be16(data + at + offsetof(ENetProtocolSendFragment, dataLength));
        at += fixed + length;
    }
    return false;
}

// Whether a received datagram is the connect of a program of before the transport's check:
// a connect alone, of the size it has without the check word, which fails the check.
bool unchecked_connect(const ENetHost* host) {
    const size_t size = host->receivedDataLength;
    constexpr size_t kConnectAt = sizeof(ENetProtocolHeader);
    if (size != kConnectAt + sizeof(ENetProtocolConnect) || size > sizeof host->packetData[0]) return false;
    const uint8_t* data = host->receivedData;
    if (!(platform::load_be16(data) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ||
        data[kConnectAt] != (static_cast<uint8_t>(ENET_PROTOCOL_COMMAND_CONNECT) | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE))
        return false;
    // Read as a checked datagram of a peer not yet numbered, its check word would lie there.
    return !check_word_holds(host, kConnectAt, 0);
}

int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
    for (const LossSlot& slot : g_loss_slots)
        if (slot.host == host && slot.session != nullptr) return slot.session->intercept_received() ? 1 : 0;
    return 0;
}

// The transport's check word: the session of the host decides for its own peer's datagrams
// (keyed once their keys are made), the CRC-32 for every other. The transport hands the
// host's own buffers when it sends, and the received datagram where it lies when it receives.
enet_uint32 ENET_CALLBACK transport_check(const ENetBuffer* buffers, size_t count) {
    for (const LossSlot& slot : g_loss_slots) {
        if (slot.host == nullptr || slot.session == nullptr || count == 0) continue;
        uint32_t word = 0;
        if (buffers == slot.host->buffers) {
            DatagramPart parts[ENET_BUFFER_MAXIMUM];
            const size_t n = std::min<size_t>(count, ENET_BUFFER_MAXIMUM);
            for (size_t i = 0; i < n; ++i) parts[i] = DatagramPart{buffers[i].data, buffers[i].dataLength};
            // The transport put the connection's id at the end of the header, where the word goes.
            uint32_t seed = 0;
            if (buffers[0].dataLength >= sizeof seed)
                std::memcpy(&seed, static_cast<const uint8_t*>(buffers[0].data) + buffers[0].dataLength - sizeof seed,
                            sizeof seed);
            if (slot.session->keyed_check_sent(parts, n, seed, &word)) return word;
            break;
        }
        if (count == 1 && buffers[0].data == slot.host->receivedData) {
            if (slot.session->keyed_check_received(&word)) return word;
            break;
        }
    }
    return enet_crc32(buffers, count);
}

// A text from the other side, made printable before it is shown anywhere.
std::string legible(const uint8_t* bytes, size_t length) {
    std::string out(reinterpret_cast<const char*>(bytes), length);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return out;
}

}  // namespace

std::string net_guest_refusal_text(const std::string& guest_text) {
    // The guest names itself "this side" and the host "the other": told here, the sides swap.
    std::string text = guest_text;
    const auto swap = [&text](const char* from, const char* to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, std::strlen(from), to);
    };
    swap("(this side ", "(the guest ");
    swap(", the other ", ", this host ");
    return "a guest could not join: " + text;
}

const char* net_state_name(NetState state) {
    switch (state) {
    case NetState::Idle: return "idle";
    case NetState::WaitingForGuest: return "waiting for a guest";
    case NetState::Connecting: return "connecting";
    case NetState::CheckingCode: return "checking the join code";
    case NetState::Measuring: return "measuring the connection";
    case NetState::Ready: return "ready";
    case NetState::Playing: return "playing";
    case NetState::Ended: return "ended";
    }
    return "?";
}

void net_options_default(NetOptions& options) {
    options = NetOptions{};
    const char* text = platform::env_switch(platform::EnvSwitch::NetSim);
    NetSimValues sim;
    if (!parse_net_sim(text, &sim) || sim.latency_ms < 0 || sim.jitter_ms < 0 || sim.loss_percent < 0) {
        std::fprintf(stderr, "PORT_NET_SIM: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got '%s'; no network is simulated\n",
                     text);
        sim = NetSimValues{};
    }
    // An environment value out of range is said, and the run goes on, as with any
    // refused environment value: a loss above the range is held at its top.
    if (sim.loss_percent > kMaxSimLossPercent) {
        std::fprintf(stderr,
                     "PORT_NET_SIM: a loss of %d%% is above the %d%% the simulation loses at most: it loses %d%%\n",
                     sim.loss_percent, kMaxSimLossPercent, kMaxSimLossPercent);
        sim.loss_percent = kMaxSimLossPercent;
    }
    options.sim_latency_ms = sim.latency_ms;
    options.sim_jitter_ms = sim.jitter_ms;
    options.sim_loss_percent = sim.loss_percent;
}

RoundTrip round_trip_of(const std::vector<PingSample>& samples) {
    RoundTrip out;
    const size_t n = samples.size();
    const auto bunched = [&](size_t a, size_t b) {
        const uint64_t arrived = samples[b].received_ns - samples[a].received_ns;
        const uint64_t sent = samples[b].sent_ns - samples[a].sent_ns;
        return arrived < 5 * kNsPerMs && sent > 30 * kNsPerMs;
    };
    std::vector<double> usable;
    for (size_t i = 0; i < n; ++i) {
        if ((i > 0 && bunched(i - 1, i)) || (i + 1 < n && bunched(i, i + 1))) continue;
        usable.push_back(samples[i].round_trip_ms);
    }
    out.usable = usable.size();
    if (usable.size() < kFewestUsable) {
        usable.clear();
        for (const PingSample& s : samples) usable.push_back(s.round_trip_ms);
    }
    if (usable.empty()) return out;
    std::sort(usable.begin(), usable.end());
    const size_t count = usable.size();
    out.median_ms = count % 2 != 0 ? usable[count / 2] : (usable[count / 2 - 1] + usable[count / 2]) / 2.0;
    size_t p90 = count * 9 / 10;
    if (p90 >= count) p90 = count - 1;
    out.jitter_ms = std::max(0.0, usable[p90] - out.median_ms);
    return out;
}

int32_t net_input_delay_for(double round_trip_ms, double jitter_ms) {
    const double ticks = std::ceil((round_trip_ms / 2.0 + jitter_ms) / kTickMs);
    return static_cast<int32_t>(std::clamp(ticks, 0.0, 7.0)) + 1;
}

NetSession::NetSession() { reset(false); }

NetSession::~NetSession() { close(); }

void NetSession::reset(bool keep_queues) {
    SimQueue kept[2];
    if (keep_queues) {
        kept[0].ring = std::move(queues_[0].ring);
        kept[1].ring = std::move(queues_[1].ring);
    }
    is_host_ = false;
    name_.clear();
    build_.clear();
    join_code_.clear();
    other_name_.clear();
    fixed_delay_ = 0;
    timeout_ms_ = kDefaultTimeoutMs;
    sim_latency_ms_ = sim_jitter_ms_ = sim_loss_percent_ = 0;
    state_ = NetState::Idle;
    end_reason_ = NetEndReason::None;
    end_text_.clear();
    refused_text_.clear();
    state_since_ns_ = now_ns();
    connect_deadline_ns_ = 0;
    bytes_sent_ = bytes_received_ = 0;
    datagrams_sent_ = datagrams_received_ = 0;
    secrets_wipe(secrets_);
    channel_wipe(keys_);
    hello_length_ = 0;
    next_ping_ns_ = 0;
    ping_sequence_ = 0;
    ping_count_ = ping_position_ = 0;
    pongs_ = 0;
    ready_sent_ = ready_received_ = false;
    datagram_keys_made_ = datagram_send_keyed_ = datagram_keyed_only_ = false;
    datagram_word_taken_ = false;
    other_disconnected_ = false;
    spoil_next_ = cut_due_ = false;
    datagram_keys_wipe(datagram_keys_);
    delay_ = 0;
    for (int q = 0; q < 2; ++q) queues_[q] = SimQueue{std::move(kept[q].ring), 0, 0};
    lockstep_.stop();
    lockstep_.forget_leave();
    fragments_.forget();
}

void NetSession::apply(const NetOptions& o, bool host) {
    is_host_ = host;
    name_ = o.name.empty() ? (host ? "Host" : "Guest") : o.name.substr(0, kMaxPlayerName);
    build_ = o.build.empty() ? "unknown" : o.build.substr(0, kMaxBuild);
    fixed_delay_ = o.input_delay;
    timeout_ms_ = o.timeout_ms > 0 ? o.timeout_ms : kDefaultTimeoutMs;
    lockstep_.set_timing(LockstepTiming{o.wait_notice_ms > 0 ? o.wait_notice_ms : kDefaultWaitNoticeMs,
                                        o.stall_timeout_ms > 0 ? o.stall_timeout_ms : kDefaultStallMs});
    sim_latency_ms_ = std::max(0, o.sim_latency_ms);
    sim_jitter_ms_ = std::max(0, o.sim_jitter_ms);
    sim_loss_percent_ = std::clamp(o.sim_loss_percent, 0, kMaxSimLossPercent);
    xorshift_ = static_cast<uint32_t>(now_ns()) | 1u;
}

uint64_t NetSession::now_ns() const { return os_monotonic_ns(); }

uint32_t NetSession::next_random() {
    uint32_t x = xorshift_ != 0 ? xorshift_ : kXorshiftZero;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    xorshift_ = x;
    return x;
}

bool NetSession::drop_received() {
    return sim_loss_percent_ > 0 && next_random() % 100 < static_cast<uint32_t>(sim_loss_percent_);
}

void NetSession::make_datagram_keys(bool keyed) {
    datagram_keys_of(keys_, datagram_keys_);
    datagram_keys_made_ = true;
    datagram_connect_id_ = peer_ != nullptr ? peer_->connectID : 0;
    datagram_send_keyed_ = datagram_keyed_only_ = keyed;
    if (keyed)
        std::printf("[net] the transport's datagrams carry the keyed check (%s)\n", is_host_ ? "host" : "guest");
}

bool NetSession::keyed_check_sent(const DatagramPart* parts, size_t count, uint32_t seed, uint32_t* word) const {
    if (!datagram_send_keyed_ || peer_ == nullptr || peer_->connectID != datagram_connect_id_ ||
        seed != datagram_connect_id_)
        return false;
    *word = datagram_check(datagram_keys_.send, parts, count);
    return true;
}

bool NetSession::keyed_check_received(uint32_t* word) const {
    if (!datagram_word_taken_) return false;
    *word = datagram_word_;
    return true;
}

bool NetSession::datagram_refused() {
    if (!datagram_keys_made_ || peer_ == nullptr || peer_->connectID != datagram_connect_id_) return false;
    const size_t size = enet_->receivedDataLength;
    if (size > sizeof enet_->packetData[0]) return true;
    // Another peer's datagram (a second guest's connect, say) keeps the transport's CRC-32.
    const ENetAddress& from = enet_->receivedAddress;
    if (size < 2 || from.host != peer_->address.host || from.port != peer_->address.port) return false;
    const uint16_t peer_word = platform::load_be16(enet_->receivedData);
    if ((peer_word & ENET_PROTOCOL_MAXIMUM_PEER_ID) != peer_->incomingPeerID) return false;
    const size_t check_at = check_word_at(enet_->receivedData, size);
    if (check_at == 0) return true;
    uint8_t data[sizeof enet_->packetData[0]];
    std::memcpy(data, enet_->receivedData, size);
    uint32_t sent;
    std::memcpy(&sent, data + check_at, sizeof sent);
    const uint32_t seed = peer_->connectID;
    std::memcpy(data + check_at, &seed, sizeof seed);
    const DatagramPart part{data, size};
    // Until the first keyed datagram comes, the other side may not hold the keys yet: its
    // datagrams keep the CRC-32 that the transport checks.
    if (datagram_check(datagram_keys_.receive, &part, 1) != sent) return datagram_keyed_only_;
    if (!datagram_keyed_only_)
        std::printf("[net] the transport's datagrams carry the keyed check (%s)\n", is_host_ ? "host" : "guest");
    datagram_keyed_only_ = datagram_send_keyed_ = true;
    datagram_word_taken_ = true;
    datagram_word_ = sent;
    if (state_ != NetState::Ended && carries_disconnect(data, size, check_at)) other_disconnected_ = true;
    return false;
}

bool NetSession::intercept_received() {
    // Once the datagram keys are made, nobody on the way can change or make a datagram of
    // the other side's that the transport then acts on: one without the keyed check is
    // dropped unread (a changed one is sent again, as a lost one is).
    datagram_word_taken_ = false;
    if (datagram_refused()) return true;
    // Such a guest cannot be told (it reads no datagram with a check word): the host is.
    if (is_host_ && peer_ == nullptr && state_ == NetState::WaitingForGuest && unchecked_connect(enet_)) {
        if (end_text_ != kOlderGuest) std::printf("[net] guest refused: %s\n", kOlderGuest);
        end_text_ = kOlderGuest;
        return true;
    }
    return drop_received();
}

void NetSession::set_state(NetState state) {
    if (state == state_) return;
    state_ = state;
    state_since_ns_ = now_ns();
    if (callbacks_.on_state) callbacks_.on_state(state);
}

bool NetSession::start_network(std::string& error) {
    if (g_network_users == 0 && enet_initialize() != 0) {
        error = "the network could not be started";
        return false;
    }
    ++g_network_users;
    network_started_ = true;
    return true;
}

void NetSession::register_loss() {
    enet_->intercept = intercept;
    for (LossSlot& slot : g_loss_slots)
        if (slot.host == nullptr) {
            slot = LossSlot{enet_, this};
            return;
        }
}

void NetSession::unregister_loss() {
    for (LossSlot& slot : g_loss_slots)
        if (slot.host == enet_) slot = LossSlot{};
}

void NetSession::collect_traffic() {
    if (enet_ == nullptr) return;
    bytes_sent_ += enet_->totalSentData;
    bytes_received_ += enet_->totalReceivedData;
    datagrams_sent_ += enet_->totalSentPackets;
    datagrams_received_ += enet_->totalReceivedPackets;
    enet_->totalSentData = enet_->totalReceivedData = 0;
    enet_->totalSentPackets = enet_->totalReceivedPackets = 0;
}

void NetSession::free_transport() {
    if (enet_ != nullptr) {
        unregister_loss();
        collect_traffic();
        enet_host_destroy(enet_);
        enet_ = nullptr;
    }
    peer_ = nullptr;
    if (network_started_) {
        network_started_ = false;
        if (--g_network_users == 0) enet_deinitialize();
    }
    secrets_wipe(secrets_);
    channel_wipe(keys_);
    datagram_keys_made_ = datagram_send_keyed_ = datagram_keyed_only_ = false;
    datagram_word_taken_ = false;
    datagram_keys_wipe(datagram_keys_);
    for (SimQueue& q : queues_) q = SimQueue{};
    fragments_.clear();
}

bool NetSession::begin(const NetOptions& options, bool host, std::string& error) {
    if (state_ != NetState::Idle && state_ != NetState::Ended) {
        error = "a session is already running";
        return false;
    }
    free_transport();
    reset(true);
    apply(options, host);
    return true;
}

int NetSession::refuse_start(std::string text, std::string& error) {
    error = std::move(text);
    free_transport();
    reset(true);
    return -1;
}

int NetSession::host(int port, const NetOptions& options, std::string& error) {
    if (!begin(options, true, error)) return -1;
    const auto fail = [&](std::string text) { return refuse_start(std::move(text), error); };
    char code[kTypedCodeMax + 1];
    if (!options.join_code.empty()) {
        net_normalize_join_code(options.join_code.c_str(), code);
    } else if (!net_make_join_code(code)) {
        return fail("no random source or memory for the key exchange");
    }
    join_code_ = code;
    if (join_code_.empty()) return fail("the join code is empty");
    // Port 0 asks the system for any free port (bound_port() tells which).
    if (port < 0 || port > 65535) return fail(fmt::format("port {} could not be opened (in use?)", port));
    if (!start_network(error)) return fail(error);
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    if (!options.bind_address.empty() && enet_address_set_host_ip(&address, options.bind_address.c_str()) != 0)
        return fail(fmt::format("not an address to listen on: {}", options.bind_address));
    enet_ = enet_host_create(&address, 2, 2, 0, 0);
    if (enet_ == nullptr) return fail(fmt::format("port {} could not be opened (in use?)", port));
    enet_->checksum = transport_check;
    register_loss();
    if (!host_prepare(join_code_, secrets_)) return fail("no random source or memory for the key exchange");
    hello_length_ = write_hello(secrets_, build_, hello_);
    set_state(NetState::WaitingForGuest);
    // The join code is not printed: it is the one secret of the session and logs travel.
    std::printf("[net] hosting on %s:%u\n", options.bind_address.empty() ? "*" : options.bind_address.c_str(),
                static_cast<unsigned>(bound_port()));
    return 0;
}

int NetSession::join(const std::string& address, const NetOptions& options, std::string& error) {
    if (!begin(options, false, error)) return -1;
    const auto fail = [&](std::string text) { return refuse_start(std::move(text), error); };
    char code[kTypedCodeMax + 1];
    net_normalize_join_code(options.join_code.c_str(), code);
    join_code_ = code;
    if (join_code_.empty()) return fail("a join code is needed");

    std::string host_part = address;
    long port = kDefaultNetPort;
    const size_t colon = address.rfind(':');
    if (colon != std::string::npos) {
        host_part = address.substr(0, colon);
        const std::string port_text = address.substr(colon + 1);
        char* end = nullptr;
        port = port_text.empty() ? 0 : std::strtol(port_text.c_str(), &end, 10);
        if (port_text.empty() || *end != '\0' || port < 1 || port > 65535)
            return fail(fmt::format("not a port: {}", port_text));
    }
    if (host_part.empty() || host_part.size() > kMaxHostName) return fail(fmt::format("not an address: {}", address));
    if (!start_network(error)) return fail(error);
    ENetAddress target{};
    target.port = static_cast<enet_uint16>(port);
    if (enet_address_set_host(&target, host_part.c_str()) != 0)
        return fail(fmt::format("the address {} could not be found", host_part));
    enet_ = enet_host_create(nullptr, 1, 2, 0, 0);
    if (enet_ == nullptr) return fail("no network socket could be opened");
    draw_connect_ids(enet_);
    // A changed or junk datagram fails the check and is dropped as a lost one (and sent
    // again): the transport never acts on bytes changed below the sealed channel.
    enet_->checksum = transport_check;
    register_loss();
    peer_ = enet_host_connect(enet_, &target, 2, 0);
    if (peer_ == nullptr) return fail("the connection could not be started");
    // Connected, the peer gets the transport time-out (on_connect).
    const int32_t connect_ms = options.connect_timeout_ms > 0 ? std::min(options.connect_timeout_ms, timeout_ms_)
                                                              : timeout_ms_;
    enet_peer_timeout(peer_, kPeerTimeoutLimit, static_cast<enet_uint32>(connect_ms),
                      static_cast<enet_uint32>(connect_ms));
    connect_deadline_ns_ = now_ns() + static_cast<uint64_t>(connect_ms) * kNsPerMs;
    set_state(NetState::Connecting);
    std::printf("[net] connecting to %s:%ld\n", host_part.c_str(), port);
    return 0;
}

void NetSession::pump() {
    if (enet_ == nullptr) return;
    if (cut_due_) cut_now();
    for (int i = 0; i < kMaxEventsPerPump && enet_ != nullptr; ++i) {
        ENetEvent event;
        if (enet_host_service(enet_, &event, 0) <= 0) break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: on_connect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: on_disconnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.peer == peer_) on_datagram(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    deliver_queues(false);

    const uint64_t now = now_ns();
    const uint64_t handshake_limit_ns =
        handshake_limit_ms_ > 0 ? static_cast<uint64_t>(handshake_limit_ms_) * kNsPerMs : kHandshakeLimitNs;
    if ((state_ == NetState::CheckingCode || state_ == NetState::Measuring) && now - state_since_ns_ > handshake_limit_ns) {
        if (is_host_ && state_ == NetState::CheckingCode) {
            // No channel for a leave yet: the guest is refused in words, once, before the
            // disconnect, so that it does not read a lost connection.
            if (peer_ != nullptr && peer_->state == ENET_PEER_STATE_CONNECTED) {
                uint8_t refusal[1 + kMaxRefusalText];
                send_raw(refusal, write_refusal(kAnswerTooLate, refusal), false, true);
                end_text_ = "a guest did not answer this host's greeting in time";
                std::printf("[net] guest refused: %s\n", end_text_.c_str());
                enet_peer_disconnect_later(peer_, 0);
            }
        } else {
            // Said before the disconnect: alone, it would read there as this side's program
            // leaving unsaid.
            send_leave(LeaveKind::Leaving);
            end_session(NetEndReason::ConnectionLost, "the connection was set up but the other side stopped answering");
        }
    }
    if (keys_.secure && state_ != NetState::Ended && now >= next_ping_ns_) {
        uint8_t ping[kPingBytes];
        ping[0] = static_cast<uint8_t>(NetMessageType::Ping);
        platform::store_le32(ping + 1, ++ping_sequence_);
        platform::store_le64(ping + 5, now);
        send_sealed(SealedKind::Ordered, ping, sizeof ping, true);
        next_ping_ns_ = now + (state_ == NetState::Measuring ? kMeasuringPingNs : kIdlePingNs);
    }
    decide_delay();
    if (state_ == NetState::Connecting && now > connect_deadline_ns_ + kConnectGraceNs)
        end_session(NetEndReason::ConnectionLost, kNoAnswer);
    collect_traffic();
}

void NetSession::send_raw(const uint8_t* data, size_t length, bool newest, bool flush) {
    if (peer_ == nullptr) return;
    ENetPacket* packet =
        enet_packet_create(data, length, newest ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) return;
    if (enet_peer_send(peer_, newest ? 1 : 0, packet) < 0) {
        enet_packet_destroy(packet);
        return;
    }
    if (flush) enet_host_flush(enet_);
}

bool NetSession::send_sealed(SealedKind kind, const uint8_t* plain, size_t length, bool flush) {
    if (peer_ == nullptr) return false;
    uint8_t frame[kMaxSealedFrame];
    const size_t n = seal_frame(keys_, kind, plain, length, frame);
    if (n == 0) return false;
    if (spoil_next_ && kind == SealedKind::Ordered) {
        spoil_next_ = false;
        frame[n - 1] ^= 0x01;
        std::printf("[net] test hooks: this side's next ordered message goes out changed\n");
    }
    send_raw(frame, n, kind == SealedKind::Newest, flush);
    return true;
}

size_t NetSession::seal_for_test(const uint8_t* plain, size_t length, uint8_t* frame) {
    return seal_frame(keys_, SealedKind::Ordered, plain, length, frame);
}

void NetSession::send_ordered(const uint8_t* plain, size_t length, bool flush) {
    send_sealed(SealedKind::Ordered, plain, length, flush);
}

void NetSession::send_newest(const uint8_t* plain, size_t length) {
    send_sealed(SealedKind::Newest, plain, length, true);
}

void NetSession::on_connect(ENetPeer* peer) {
    if (!is_host_) {
        if (peer != peer_) return;
        enet_peer_timeout(peer_, kPeerTimeoutLimit, static_cast<enet_uint32>(timeout_ms_),
                          static_cast<enet_uint32>(timeout_ms_));
        set_state(NetState::CheckingCode);
        return;
    }
    // An ended session stays ended until it is closed: a newcomer is refused as while
    // a guest is connected, not taken into a session that the program has left.
    const char* refused = state_ == NetState::Ended          ? "the host is not hosting now"
                          : peer_ != nullptr && peer_ != peer ? "another guest is already connected"
                                                              : nullptr;
    if (refused) {
        uint8_t refusal[1 + kMaxRefusalText];
        const size_t n = write_refusal(refused, refusal);
        ENetPacket* packet = enet_packet_create(refusal, n, ENET_PACKET_FLAG_RELIABLE);
        if (packet != nullptr && enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    peer_ = peer;
    enet_peer_timeout(peer_, kPeerTimeoutLimit, static_cast<enet_uint32>(timeout_ms_),
                      static_cast<enet_uint32>(timeout_ms_));
    channel_wipe(keys_);
    set_state(NetState::CheckingCode);
    send_raw(hello_, hello_length_, false, true);
}

void NetSession::on_disconnect(ENetPeer* peer) {
    if (peer != peer_) return;
    deliver_queues(true);
    peer_ = nullptr;
    if (state_ == NetState::Ended || lockstep_.leave_announced()) return;
    if (is_host_ && !keys_.secure) {
        datagram_keys_made_ = datagram_send_keyed_ = datagram_keyed_only_ = other_disconnected_ = false;
        channel_wipe(keys_);
        set_state(NetState::WaitingForGuest);
        return;
    }
    if (!is_host_ && state_ == NetState::Connecting) {
        end_session(NetEndReason::ConnectionLost, kNoAnswer);
        return;
    }
    if (other_disconnected_) {
        // The other program's own disconnect (nobody on the way can make one), with no leave
        // before it: it left, as with a leave that names no later tick.
        std::printf("[net] %s's program ended the connection without a leave: it counts as leaving\n",
                    other_player().c_str());
        end_session(NetEndReason::OtherLeft, fmt::format("{} left the game", other_player()));
        return;
    }
    end_session(NetEndReason::ConnectionLost, fmt::format("the connection to {} was lost", other_player()));
}

void NetSession::on_datagram(const uint8_t* data, size_t length) {
    if (length == 0 || state_ == NetState::Ended) return;
    if (sim_latency_ms_ < 1 && sim_jitter_ms_ < 1) {
        receive(data, length);
        return;
    }
    SimQueue& q = queues_[data[0] == static_cast<uint8_t>(SealedKind::Newest) ? 1 : 0];
    if (!q.ring) q.ring.reset(new (std::nothrow) Queued[kSimQueueEntries]);
    if (length > kMaxSealedFrame || !q.ring || q.count == kSimQueueEntries) {
        end_session(NetEndReason::NoResources, "the simulated-latency queue overflowed");
        return;
    }
    uint64_t due = now_ns() + static_cast<uint64_t>(sim_latency_ms_) * kNsPerMs;
    if (sim_jitter_ms_ >= 1) due += (next_random() % (static_cast<uint32_t>(sim_jitter_ms_) * 1000u + 1u)) * 1000u;
    if (q.count > 0) due = std::max(due, q.ring[(q.head + q.count - 1) % kSimQueueEntries].due_ns);
    Queued& entry = q.ring[(q.head + q.count) % kSimQueueEntries];
    entry.due_ns = due;
    entry.length = static_cast<uint16_t>(length);
    std::memcpy(entry.bytes, data, length);
    ++q.count;
}

void NetSession::deliver_queues(bool all) {
    for (SimQueue& q : queues_) {
        while (q.count > 0 && state_ != NetState::Ended) {
            const Queued& entry = q.ring[q.head];
            if (!all && entry.due_ns > now_ns()) break;
            uint8_t bytes[kMaxSealedFrame];
            const size_t n = entry.length;
            std::memcpy(bytes, entry.bytes, n);
            q.head = (q.head + 1) % kSimQueueEntries;
            --q.count;
            receive(bytes, n);
        }
    }
}

void NetSession::receive(const uint8_t* data, size_t length) {
    if (length == 0 || state_ == NetState::Ended) return;
    const uint8_t kind = data[0];
    if (!keys_.secure && kind >= static_cast<uint8_t>(HandshakeKind::Hello) &&
        kind <= static_cast<uint8_t>(HandshakeKind::Refusal)) {
        on_handshake(data, length);
        return;
    }
    uint8_t plain[kMaxPlaintext];
    size_t plain_length = 0;
    const OpenResult result = open_frame(keys_, data, length, plain, &plain_length);
    switch (result) {
    case OpenResult::Opened:
        if (kind == static_cast<uint8_t>(SealedKind::Newest)) {
            if (plain[0] == static_cast<uint8_t>(NetMessageType::Inputs)) lockstep_.on_inputs(plain, plain_length);
        } else {
            dispatch_ordered(plain, plain_length);
        }
        break;
    case OpenResult::Ignored: break;
    case OpenResult::Forged: refuse_message(LeaveKind::ChangedMessage, open_result_text(result)); break;
    default: end_session(NetEndReason::ProtocolError, open_result_text(result)); break;
    }
}

void NetSession::refuse_guest(const std::string& text, bool wrong_code) {
    uint8_t refusal[1 + kMaxRefusalText];
    send_raw(refusal, write_refusal(wrong_code ? "wrong join code" : text, refusal), false, true);
    std::printf("[net] guest refused: %s\n", wrong_code ? "wrong join code" : text.c_str());
    end_text_ = wrong_code ? "a guest tried a wrong join code" : text;
    if (peer_ != nullptr) enet_peer_disconnect_later(peer_, 0);
}

void NetSession::on_handshake(const uint8_t* data, size_t length) {
    const auto kind = static_cast<HandshakeKind>(data[0]);
    if (state_ != NetState::CheckingCode && kind != HandshakeKind::Refusal) return;
    switch (kind) {
    case HandshakeKind::Hello: {
        if (is_host_) return;
        const HandshakeResult r =
            guest_on_hello(data, length, join_code_, build_, secrets_, transcript_, confirm_, keys_);
        if (r.step == HandshakeStep::NoResources) {
            end_session(NetEndReason::NoResources, "out of memory or no random source for the key exchange");
            return;
        }
        // The reply keeps the CRC-32 (the host cannot check more before it reads it); the
        // first keyed datagram of the host's says that it holds the keys too.
        send_raw(r.answer, r.answer_length, false, true);
        if (r.step == HandshakeStep::Refuse) end_session(NetEndReason::Refused, r.text);
        else make_datagram_keys(false);
        return;
    }
    case HandshakeKind::Reply: {
        if (!is_host_) return;
        const HandshakeResult r = host_on_reply(data, length, hello_, hello_length_, build_, secrets_, keys_);
        if (r.step == HandshakeStep::Answer) {
            // The guest holds the keys since its reply: from its proof on, every datagram is keyed.
            make_datagram_keys(true);
            send_raw(r.answer, r.answer_length, false, true);
            end_text_.clear();
            channel_up();
        } else {
            refuse_guest(r.text, r.step == HandshakeStep::WrongCode);
        }
        return;
    }
    case HandshakeKind::HostProof:
        if (is_host_) return;
        if (guest_check_host_proof(data, length, transcript_, confirm_, keys_)) {
            channel_up();
            return;
        }
        // A host that holds these keys is told first, as any refusal is: the disconnect
        // alone would read there as this side's program leaving unsaid.
        keys_.secure = true;
        send_leave(LeaveKind::UnacceptedMessage);
        end_session(NetEndReason::Refused, "the host could not prove the join code");
        return;
    case HandshakeKind::Refusal: {
        if (is_host_) {
            // The guest refused this host's greeting (another network version or build):
            // said here as a wrong join code is, and the host goes on hosting.
            end_text_ = net_guest_refusal_text(legible(data + 1, std::min(length - 1, kMaxRefusalText)));
            std::printf("[net] %s\n", end_text_.c_str());
            if (peer_ != nullptr) enet_peer_disconnect_later(peer_, 0);
            return;
        }
        const std::string why = legible(data + 1, std::min(length - 1, kMaxRefusalText + 1));
        if (why == kStoppedHosting) return end_session(NetEndReason::OtherLeft, why);
        end_session(NetEndReason::Refused, fmt::format("the host refused the connection: {}", why));
        return;
    }
    }
}

void NetSession::channel_up() {
    uint8_t name[1 + kMaxPlayerName];
    name[0] = static_cast<uint8_t>(NetMessageType::Name);
    std::memcpy(name + 1, name_.data(), name_.size());
    send_sealed(SealedKind::Ordered, name, 1 + name_.size(), true);
    ping_count_ = ping_position_ = 0;
    pongs_ = 0;
    next_ping_ns_ = now_ns();
    set_state(NetState::Measuring);
    std::printf("[net] secure channel up (%s)\n", is_host_ ? "host" : "guest");
}

std::string NetSession::other_player() const { return other_name_.empty() ? "the other player" : other_name_; }

void NetSession::dispatch_ordered(const uint8_t* plain, size_t length) {
    const auto type = static_cast<NetMessageType>(plain[0]);
    switch (type) {
    case NetMessageType::Name:
        other_name_ = legible(plain + 1, std::min(length - 1, kMaxPlayerName));
        std::printf("[net] the other player is \"%s\"\n", other_name_.c_str());
        return;
    case NetMessageType::Ping:
        if (length == kPingBytes) {
            uint8_t pong[kPingBytes];
            std::memcpy(pong, plain, kPingBytes);
            pong[0] = static_cast<uint8_t>(NetMessageType::Pong);
            send_sealed(SealedKind::Ordered, pong, sizeof pong, true);
        }
        return;
    case NetMessageType::Pong:
        if (length == kPingBytes) on_pong(platform::load_le64(plain + 5));
        return;
    case NetMessageType::Ready: {
        if (length != kReadyBytes || plain[1] < kMinInputDelay || plain[1] > kMaxInputDelay) {
            end_session(NetEndReason::ProtocolError, "a malformed READY message");
            return;
        }
        ready_received_ = true;
        if (!is_host_) {
            delay_ = plain[1];
            const uint8_t ready[kReadyBytes] = {static_cast<uint8_t>(NetMessageType::Ready), plain[1]};
            send_sealed(SealedKind::Ordered, ready, sizeof ready, true);
            ready_sent_ = true;
        } else if (plain[1] != delay_) {
            // Read well, but not what this side agreed to.
            if (lockstep_.refusal_announced())
                end_session(NetEndReason::ProtocolError, "the two sides disagree on the input delay");
            else
                refuse_message(LeaveKind::UnacceptedMessage, "the two sides disagree on the input delay");
            return;
        }
        if (state_ == NetState::Measuring) {
            std::printf("[net] ready: input delay %d ticks\n", delay_);
            set_state(NetState::Ready);
        }
        return;
    }
    case NetMessageType::Start:
        if (!is_host_ && length == 1 && state_ == NetState::Ready) {
            lockstep_.start(1, delay_);
            set_state(NetState::Playing);
        } else {
            end_session(NetEndReason::ProtocolError, "an unexpected START message");
        }
        return;
    case NetMessageType::Input: lockstep_.on_input(plain, length); return;
    case NetMessageType::Hash: lockstep_.on_hash(plain, length); return;
    case NetMessageType::Leave: {
        // A leave that is not one of this network version's is refused, and the other side
        // told so: taken for a plain leave, it would end this side alone, with the win.
        if (length != kLeaveBytes || plain[1] > static_cast<uint8_t>(kLastLeaveKind))
            return end_session(NetEndReason::ProtocolError, "a malformed LEAVE message");
        const uint32_t tick = platform::load_le32(plain + 2);
        const auto kind = static_cast<LeaveKind>(plain[1]);
        if (kind == LeaveKind::OutOfStep) {
            lockstep_.on_leave(LeaveKind::OutOfStep, tick);
            return;
        }
        if (lockstep_.on_leave(kind, tick)) return;
        end_session(NetEndReason::OtherLeft, fmt::format("{} left the game", other_player()));
        return;
    }
    case NetMessageType::Fragment: on_fragment(plain, length); return;
    case NetMessageType::Inputs: break;
    }
    end_session(NetEndReason::ProtocolError, "an unknown message");
}

void NetSession::on_pong(uint64_t sent_ns) {
    const uint64_t now = now_ns();
    // A time this side has not reached yet was never one of its pings.
    if (sent_ns > now) return;
    pings_[ping_position_] = PingSample{static_cast<double>(now - sent_ns) / 1e6, sent_ns, now};
    ping_position_ = (ping_position_ + 1) % kPingRing;
    ping_count_ = std::min(ping_count_ + 1, kPingRing);
    ++pongs_;
}

std::vector<PingSample> NetSession::samples_oldest_first() const {
    std::vector<PingSample> out;
    const size_t first = ping_count_ < kPingRing ? 0 : ping_position_;
    for (size_t i = 0; i < ping_count_; ++i) out.push_back(pings_[(first + i) % kPingRing]);
    return out;
}

void NetSession::decide_delay() {
    if (!is_host_ || state_ != NetState::Measuring || ready_sent_) return;
    const uint64_t since = now_ns() - state_since_ns_;
    if (since < kDelayAfterNs) return;
    const std::vector<PingSample> samples = samples_oldest_first();
    const RoundTrip rt = round_trip_of(samples);
    if (since < kDelayLatestNs && rt.usable <= kEnoughSamples) return;
    const bool fixed = fixed_delay_ >= kMinInputDelay && fixed_delay_ <= kMaxInputDelay;
    delay_ = fixed ? fixed_delay_ : net_input_delay_for(rt.median_ms, rt.jitter_ms);
    std::string line = fmt::format("[net] round-trip {:.2f} ms, jitter {:.2f} ms: input delay {} ticks{} (samples",
                                   rt.median_ms, rt.jitter_ms, delay_, fixed ? ", set" : "");
    for (const PingSample& s : samples) line += fmt::format(" {:.0f}", s.round_trip_ms);
    std::printf("%s)\n", line.c_str());
    const uint8_t ready[kReadyBytes] = {static_cast<uint8_t>(NetMessageType::Ready), static_cast<uint8_t>(delay_)};
    send_sealed(SealedKind::Ordered, ready, sizeof ready, true);
    ready_sent_ = true;
}

int NetSession::start() {
    if (!is_host_ || state_ != NetState::Ready) return -1;
    const uint8_t start = static_cast<uint8_t>(NetMessageType::Start);
    if (!send_sealed(SealedKind::Ordered, &start, 1, true)) return -1;
    lockstep_.start(0, delay_);
    set_state(NetState::Playing);
    return 0;
}

int NetSession::send_session_message(const uint8_t* data, size_t length) {
    const bool open_state =
        state_ == NetState::Measuring || state_ == NetState::Ready || state_ == NetState::Playing;
    if (!keys_.secure || peer_ == nullptr || length < 1 || length > kMaxSessionMessage || !open_state) return -1;
    uint8_t piece[2 + kFragmentPiece];
    piece[0] = static_cast<uint8_t>(NetMessageType::Fragment);
    for (size_t at = 0; at < length; at += kFragmentPiece) {
        const size_t n = std::min(kFragmentPiece, length - at);
        piece[1] = length - at > kFragmentPiece ? 1 : 0;
        std::memcpy(piece + 2, data + at, n);
        if (!send_sealed(SealedKind::Ordered, piece, 2 + n, true)) return -1;
    }
    return 0;
}

void NetSession::on_fragment(const uint8_t* plain, size_t length) {
    switch (fragments_.add(plain, length)) {
    case FragmentResult::More: return;
    case FragmentResult::Malformed: return end_session(NetEndReason::ProtocolError, "a malformed session message");
    case FragmentResult::TooLong:
        return end_session(NetEndReason::ProtocolError, "a session message that is too long");
    case FragmentResult::Empty: return end_session(NetEndReason::ProtocolError, "an empty session message");
    case FragmentResult::NoMemory:
        return end_session(NetEndReason::NoResources, "out of memory for a session message");
    case FragmentResult::Message:
        if (callbacks_.on_session_message)
            callbacks_.on_session_message(fragments_.message(), fragments_.message_size());
        return;
    }
}

void NetSession::refuse_message(LeaveKind kind, const std::string& detail) {
    if (state_ == NetState::Idle || state_ == NetState::Ended) return;
    refused_text_ = text_cut_at_character(detail, kMaxEndTextBytes);
    const bool own_failure = kind == LeaveKind::NoResources;
    std::printf("[net] %s: %s\n", own_failure ? "out of memory" : "refused", refused_text_.c_str());
    // The other side is told, at the tick this side stops at, so that it ends the same
    // way rather than take the silence for a lost connection.
    send_leave(kind);
    finish(own_failure ? NetEndReason::NoResources : NetEndReason::ProtocolError, refused_message_text(kind, name_));
}

void NetSession::send_leave(LeaveKind kind) {
    if (!keys_.secure || peer_ == nullptr) return;
    uint8_t leave[kLeaveBytes];
    leave[0] = static_cast<uint8_t>(NetMessageType::Leave);
    leave[1] = static_cast<uint8_t>(kind);
    platform::store_le32(leave + 2, lockstep_.active() ? lockstep_.next_tick() : 0);
    send_sealed(SealedKind::Ordered, leave, sizeof leave, true);
}

void NetSession::cut_now() {
    cut_due_ = false;
    if (peer_ == nullptr || state_ == NetState::Idle || state_ == NetState::Ended) return;
    std::printf("[net] test hooks: this side's transport disconnects without a leave\n");
    // At once, dropping what was queued: no leave goes out before it. The peer stays this
    // side's until the transport is done with it, so that its datagrams keep the keyed check.
    enet_peer_disconnect(peer_, 0);
    enet_host_flush(enet_);
    finish(NetEndReason::EndedHere,
           fmt::format("this game ended the connection to {} without a leave", other_player()));
}

void NetSession::end_session(NetEndReason reason, const std::string& text) {
    // A message this side could not read; the other side's own refusal comes here too,
    // with its sentence already made.
    if (reason == NetEndReason::ProtocolError && !lockstep_.refusal_announced())
        return refuse_message(LeaveKind::UnreadableMessage, text);
    // This side's own failure is told to the other side as a refusal is: its transport's
    // disconnect alone would read there as this side's program leaving unsaid.
    if (reason == NetEndReason::NoResources && keys_.secure && peer_ != nullptr)
        return refuse_message(LeaveKind::NoResources, text);
    finish(reason, text);
}

void NetSession::finish(NetEndReason reason, const std::string& text) {
    if (state_ == NetState::Idle || state_ == NetState::Ended) return;
    end_reason_ = reason;
    end_text_ = text_cut_at_character(text, kMaxEndTextBytes);
    lockstep_.stop();
    // Graceful: what was sent before (a LEAVE above all) is delivered first; a plain
    // disconnect can overtake it, and the other side drops what it had not handed out.
    if (peer_ != nullptr) enet_peer_disconnect_later(peer_, 0);
    std::printf("[net] session ended: %s\n", end_text_.c_str());
    set_state(NetState::Ended);
    if (callbacks_.on_end) callbacks_.on_end(reason, end_text_);
}

bool NetSession::state_hash(uint64_t* hash) {
    if (!hash_) return false;
    *hash = hash_();
    return true;
}

void NetSession::on_desync(uint32_t tick, uint64_t own, uint64_t other) {
    if (callbacks_.on_desync) callbacks_.on_desync(tick, own, other);
}
void NetSession::on_wait(uint32_t tick) {
    if (callbacks_.on_wait) callbacks_.on_wait(tick);
}
void NetSession::on_stall(uint32_t tick, uint64_t ms) {
    if (callbacks_.on_stall) callbacks_.on_stall(tick, ms);
}

void NetSession::cancel() {
    if (enet_ == nullptr) {
        if (state_ != NetState::Idle && state_ != NetState::Ended) end_session(NetEndReason::Cancelled, "cancelled");
        return;
    }
    if (keys_.secure && peer_ != nullptr && state_ != NetState::Ended) {
        send_leave(LeaveKind::Leaving);
    } else if (is_host_ && peer_ != nullptr && state_ == NetState::CheckingCode) {
        // A guest still checking the join code has no channel for a leave: it is refused,
        // so that it reads the host stopped rather than a lost connection.
        uint8_t refusal[1 + kMaxRefusalText];
        send_raw(refusal, write_refusal(kStoppedHosting, refusal), false, true);
    }
    ENetPeer* leaving = peer_;
    end_session(NetEndReason::Cancelled, "cancelled");
    for (int waited = 0; leaving != nullptr && waited < kCancelWaitMs; waited += kCancelStepMs) {
        ENetEvent event;
        if (enet_host_service(enet_, &event, kCancelStepMs) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == leaving) break;
    }
    free_transport();
}

void NetSession::close() {
    cancel();
    free_transport();
    reset(false);
}

int NetSession::wait_for_state(NetState target, int32_t timeout_ms, const std::function<bool()>& keep_alive) {
    const uint64_t start = now_ns();
    uint64_t last_keep_alive = 0;
    bool first = true;
    // One pump can carry a session past the target (READY and START together take a
    // guest from measuring to playing): a later state on the way counts as reached.
    const auto reached = [&] {
        return state_ == target || (target >= NetState::CheckingCode && state_ > target && state_ != NetState::Ended);
    };
    for (;;) {
        if (reached()) return 1;
        if (state_ == NetState::Idle || state_ == NetState::Ended) return 0;
        pump();
        if (reached()) return 1;
        if (state_ == NetState::Idle || state_ == NetState::Ended) return 0;
        const uint64_t now = now_ns();
        if (timeout_ms > 0 && now - start >= static_cast<uint64_t>(timeout_ms) * kNsPerMs) return 0;
        if (keep_alive && (first || now - last_keep_alive >= kKeepAliveEveryMs * kNsPerMs)) {
            first = false;
            last_keep_alive = now;
            if (!keep_alive()) return 0;
        }
        os_sleep_ms(1);
    }
}

NetStatus NetSession::status() const {
    NetStatus s;
    s.state = state_;
    s.end_reason = end_reason_;
    s.host = is_host_;
    s.join_code = join_code_;
    s.other_name = other_name_;
    s.end_text = end_text_;
    s.refused_text = refused_text_;
    const RoundTrip rt = round_trip_of(samples_oldest_first());
    s.round_trip_ms = rt.median_ms;
    s.jitter_ms = rt.jitter_ms;
    s.input_delay = delay_;
    s.next_tick = lockstep_.next_tick();
    s.current_wait_ms = lockstep_.current_wait_ms();
    // The answers come in the order of the pings, so the newest holds the latest send time.
    if (ping_count_ > 0) s.answered_ping_ns = pings_[(ping_position_ + kPingRing - 1) % kPingRing].sent_ns;
    if (lockstep_.wait_notice_given()) s.waiting_text = fmt::format("Waiting for {}…", other_player());
    s.waits = lockstep_.waits();
    s.waited_ms = lockstep_.waited_ns() / kNsPerMs;
    s.hash_checks_passed = lockstep_.hash_checks_passed();
    s.bytes_sent = bytes_sent_ + (enet_ != nullptr ? enet_->totalSentData : 0);
    s.bytes_received = bytes_received_ + (enet_ != nullptr ? enet_->totalReceivedData : 0);
    s.datagrams_sent = datagrams_sent_ + (enet_ != nullptr ? enet_->totalSentPackets : 0);
    s.datagrams_received = datagrams_received_ + (enet_ != nullptr ? enet_->totalReceivedPackets : 0);
    s.desync_tick = lockstep_.desync_tick();
    return s;
}

uint16_t NetSession::bound_port() const { return enet_ != nullptr ? enet_->address.port : 0; }

NetSession& net_session() {
    static NetSession session;
    return session;
}

std::string net_lan_address_text(int port) {
    std::string out;
    for (const std::string& address : os_lan_ipv4_addresses())
        out += fmt::format("{}{}:{}", out.empty() ? "" : ", ", address, port);
    return out.empty() ? fmt::format("this PC's address, port {}", port) : out;
}

}  // namespace online
