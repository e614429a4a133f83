#pragma once
// A UDP relay on loopback between a guest and its host that tampers with the datagrams
// in the direction asked for, once it is armed (at once, or when a test's moment comes).
// It reads the transport's datagrams with the transport library's own protocol header
// (with the CRC-32 check word that the program's transport puts after it), and does one
// thing per direction, once:
// - changes the last ciphertext byte of one sealed ordered message, and makes the check
//   word anew as a CRC-32 (which the keyed check of a live channel still drops); only a
//   message's first sending:
//   the receiver drops a reliable message sent again (its acknowledgement came late, as it
//   does on a busy machine) unread, so a changed copy of one would never be refused;
// - changes a datagram's first command byte from a reliable send (0x86) to a disconnect
//   (0x84), keeping the check word or making it anew as a CRC-32 from the connection's id,
//   which travels in the clear (a disconnect forged on the way: once the channel's keys
//   are agreed, the transport's keyed check drops both);
// - sends a burst of junk datagrams that keep a real datagram's 4-byte header.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace test_support {

class TamperingRelay {
public:
    enum class Direction { ToHost, ToGuest };
    enum class Tamper { SealedByte, TransportByte, ForgedDisconnect, Junk };
    struct Action {
        Direction toward;
        Tamper what;
    };

    // The guest joins listen_port; armed, the first message in that direction is changed.
    TamperingRelay(int listen_port, int host_port, Direction direction = Direction::ToHost, bool armed = true,
                   Tamper what = Tamper::SealedByte)
        : TamperingRelay(listen_port, host_port, std::vector<Action>{{direction, what}}, armed) {}
    // At most one action per direction.
    TamperingRelay(int listen_port, int host_port, std::vector<Action> actions, bool armed)
        : actions_(std::move(actions)), armed_(armed) {
        front_ = bound_socket(listen_port);
        back_ = bound_socket(0);
        sockaddr_in host = loopback(host_port);
        connected_ = front_ >= 0 && back_ >= 0 &&
                     connect(back_, reinterpret_cast<const sockaddr*>(&host), sizeof host) == 0;
        if (connected_) thread_ = std::thread([this] { run(); });
    }
    ~TamperingRelay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (front_ >= 0) close(front_);
        if (back_ >= 0) close(back_);
    }
    TamperingRelay(const TamperingRelay&) = delete;
    TamperingRelay& operator=(const TamperingRelay&) = delete;

    bool ready() const { return connected_; }
    void arm() { armed_ = true; }
    // Every action was done.
    bool tampered() const {
        for (size_t i = 0; i < actions_.size(); ++i)
            if (!done_[i]) return false;
        return !actions_.empty();
    }

private:
    static constexpr uint8_t kSealedOrdered = 0x10;
    static constexpr size_t kSealedHeader = 25;
    static constexpr size_t kCheckBytes = 4;
    static constexpr uint8_t kAcknowledge = static_cast<uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    static constexpr uint8_t kReliableSend = static_cast<uint8_t>(ENET_PROTOCOL_COMMAND_SEND_RELIABLE) | kAcknowledge;
    static constexpr uint8_t kDisconnect = static_cast<uint8_t>(ENET_PROTOCOL_COMMAND_DISCONNECT) | kAcknowledge;
    static constexpr int kJunkBurst = 24;

    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int bound_socket(int port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = loopback(port);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Where the check word of a datagram lies (after the peer word and the sent time), 0 when it has none.
    static size_t check_at(const uint8_t* data, size_t size) {
        if (size < 2) return 0;
        const uint16_t peer = ntohs(*reinterpret_cast<const uint16_t*>(data));
        if (peer & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 0;
        const size_t at = (peer & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
        return at + kCheckBytes <= size ? at : 0;
    }
    // The check word made anew, as the transport makes it: over the datagram with the
    // connection's id in its place (0 in a datagram to a peer not yet numbered).
    void check_anew(uint8_t* data, size_t size, size_t at) const {
        const uint16_t peer = ntohs(*reinterpret_cast<const uint16_t*>(data)) & ENET_PROTOCOL_MAXIMUM_PEER_ID;
        const uint32_t seed = peer == ENET_PROTOCOL_MAXIMUM_PEER_ID ? 0 : connect_id_;
        std::memcpy(data + at, &seed, kCheckBytes);
        ENetBuffer buffer{data, size};
        const uint32_t check = enet_crc32(&buffer, 1);
        std::memcpy(data + at, &check, kCheckBytes);
    }
    // Notes the connection's id and the reliable messages of the datagram sent before, and
    // changes the first sealed ordered one among them not sent before when changing is asked for.
    bool tamper_sealed(Direction direction, uint8_t* data, size_t size, bool change) {
        const size_t check = check_at(data, size);
        if (check == 0) return false;
        size_t at = check + kCheckBytes;
        while (at + sizeof(ENetProtocolCommandHeader) <= size) {
            const uint8_t command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
            const size_t fixed = enet_protocol_command_size(command);
            if (fixed == 0 || at + fixed > size) return false;
            size_t length = 0;
            if (command == ENET_PROTOCOL_COMMAND_CONNECT)
                connect_id_ = reinterpret_cast<const ENetProtocolConnect*>(data + at)->connectID;
            if (command == ENET_PROTOCOL_COMMAND_SEND_RELIABLE)
                length = ntohs(reinterpret_cast<const ENetProtocolSendReliable*>(data + at)->dataLength);
            else if (command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE)
                length = ntohs(reinterpret_cast<const ENetProtocolSendUnreliable*>(data + at)->dataLength);
            else if (command == ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED)
                length = ntohs(reinterpret_cast<const ENetProtocolSendUnsequenced*>(data + at)->dataLength);
            else if (command == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
                     command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT)
                length = ntohs(reinterpret_cast<const ENetProtocolSendFragment*>(data + at)->dataLength);
            uint8_t* message = data + at + fixed;
            if (at + fixed + length > size) return false;
            if (command == ENET_PROTOCOL_COMMAND_SEND_RELIABLE) {
                const auto* header = reinterpret_cast<const ENetProtocolCommandHeader*>(data + at);
                const uint32_t key = static_cast<uint32_t>(header->channelID) << 16 |
                                     ntohs(header->reliableSequenceNumber);
                const bool first_sending = sent_[direction == Direction::ToHost ? 0 : 1].insert(key).second;
                if (change && first_sending && length > kSealedHeader && message[0] == kSealedOrdered) {
                    message[length - 1] ^= 0x01;
                    check_anew(data, size, check);
                    return true;
                }
            }
            at += fixed + length;
        }
        return false;
    }
    // A datagram whose first command is a reliable send becomes a disconnect.
    bool tamper_command(uint8_t* data, size_t size, bool forge) const {
        const size_t check = check_at(data, size);
        if (check == 0 || check + kCheckBytes >= size || data[check + kCheckBytes] != kReliableSend) return false;
        data[check + kCheckBytes] = kDisconnect;
        if (forge) check_anew(data, size, check);
        return true;
    }
    // Junk datagrams ahead of a real one, each with its peer word and sent time.
    void send_junk(const uint8_t* real, size_t size, int fd, const sockaddr* to, socklen_t to_size) {
        if (size < sizeof(ENetProtocolHeader)) return;
        uint8_t junk[512];
        for (int i = 0; i < kJunkBurst; ++i) {
            const size_t n = sizeof(ENetProtocolHeader) + 8 + next_random() % (sizeof junk - 16);
            std::memcpy(junk, real, sizeof(ENetProtocolHeader));
            for (size_t k = sizeof(ENetProtocolHeader); k < n; ++k) junk[k] = static_cast<uint8_t>(next_random());
            if (to != nullptr) sendto(fd, junk, n, 0, to, to_size);
            else send(fd, junk, n, 0);
        }
    }
    uint32_t next_random() {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        return random_;
    }
    void maybe_tamper(Direction direction, uint8_t* data, size_t size, int fd, const sockaddr* to,
                      socklen_t to_size) {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (actions_[i].toward != direction) continue;
            bool did = false;
            switch (actions_[i].what) {
                case Tamper::SealedByte: did = !done_[i] && tamper_sealed(direction, data, size, armed_); break;
                case Tamper::TransportByte:
                case Tamper::ForgedDisconnect:
                    tamper_sealed(direction, data, size, false);
                    did = armed_ && !done_[i] && tamper_command(data, size, actions_[i].what == Tamper::ForgedDisconnect);
                    break;
                case Tamper::Junk:
                    tamper_sealed(direction, data, size, false);
                    if (armed_ && !done_[i]) {
                        send_junk(data, size, fd, to, to_size);
                        did = true;
                    }
                    break;
            }
            if (did) done_[i] = true;
            return;
        }
        tamper_sealed(direction, data, size, false);
    }
    void run() {
        sockaddr_in guest{};
        socklen_t guest_size = 0;
        uint8_t buffer[2048];
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                socklen_t from_size = sizeof guest;
                const ssize_t n = recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&guest),
                                           &from_size);
                if (n > 0) {
                    guest_size = from_size;
                    maybe_tamper(Direction::ToHost, buffer, static_cast<size_t>(n), back_, nullptr, 0);
                    send(back_, buffer, static_cast<size_t>(n), 0);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recv(back_, buffer, sizeof buffer, 0);
                if (n > 0 && guest_size > 0) {
                    maybe_tamper(Direction::ToGuest, buffer, static_cast<size_t>(n), front_,
                                 reinterpret_cast<const sockaddr*>(&guest), guest_size);
                    sendto(front_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&guest),
                           guest_size);
                }
            }
        }
    }
    const std::vector<Action> actions_;
    int front_ = -1, back_ = -1;
    bool connected_ = false;
    std::atomic<bool> stop_{false}, armed_{false};
    std::array<std::atomic<bool>, 2> done_{};
    // Relay thread only: channel and sequence number of each reliable message seen in each
    // direction (to the host, to the guest), the connection's id.
    std::set<uint32_t> sent_[2];
    uint32_t connect_id_ = 0;
    uint32_t random_ = 0x2545F491u;
    std::thread thread_;
};

}  // namespace test_support
