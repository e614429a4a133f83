#pragma once
// A UDP relay on loopback between a guest and its host that changes the last
// ciphertext byte of one sealed ordered message on its way, in the direction asked
// for, once it is armed (at once, or when a test's moment comes). It reads the
// transport's datagrams with the transport library's own protocol header, so it
// touches only a message's bytes, and only a message's first sending: the receiver
// drops a reliable message sent again (its acknowledgement came late, as it does on a
// busy machine) unread, so a changed copy of one would never be refused.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <thread>

namespace test_support {

class TamperingRelay {
public:
    enum class Direction { ToHost, ToGuest };

    // The guest joins listen_port; armed, the first message in that direction is changed.
    TamperingRelay(int listen_port, int host_port, Direction direction = Direction::ToHost, bool armed = true)
        : direction_(direction), armed_(armed) {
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
    bool tampered() const { return tampered_; }

private:
    static constexpr uint8_t kSealedOrdered = 0x10;
    static constexpr size_t kSealedHeader = 25;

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
    // Notes the reliable messages of the datagram sent before, and changes the first
    // sealed ordered one among them not sent before when changing is asked for.
    bool tamper(uint8_t* data, size_t size, bool change) {
        if (size < 2) return false;
        const uint16_t peer = ntohs(*reinterpret_cast<const uint16_t*>(data));
        if (peer & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
        size_t at = (peer & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
        while (at + sizeof(ENetProtocolCommandHeader) <= size) {
            const uint8_t command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
            const size_t fixed = enet_protocol_command_size(command);
            if (fixed == 0 || at + fixed > size) return false;
            size_t length = 0;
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
                const bool first_sending = sent_.insert(key).second;
                if (change && first_sending && length > kSealedHeader && message[0] == kSealedOrdered) {
                    message[length - 1] ^= 0x01;
                    return true;
                }
            }
            at += fixed + length;
        }
        return false;
    }
    void maybe_tamper(Direction direction, uint8_t* data, size_t size) {
        if (direction != direction_ || tampered_) return;
        if (tamper(data, size, armed_)) tampered_ = true;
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
                    maybe_tamper(Direction::ToHost, buffer, static_cast<size_t>(n));
                    send(back_, buffer, static_cast<size_t>(n), 0);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recv(back_, buffer, sizeof buffer, 0);
                if (n > 0 && guest_size > 0) {
                    maybe_tamper(Direction::ToGuest, buffer, static_cast<size_t>(n));
                    sendto(front_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&guest),
                           guest_size);
                }
            }
        }
    }
    const Direction direction_;
    int front_ = -1, back_ = -1;
    bool connected_ = false;
    std::atomic<bool> stop_{false}, armed_{false}, tampered_{false};
    std::set<uint32_t> sent_;  // channel and sequence number of each reliable message seen, relay thread only
    std::thread thread_;
};

}  // namespace test_support
