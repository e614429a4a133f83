// Two copies of build/talvor_qz in lockstep on loopback, started from the command
// line: they connect, run the game tick by tick with equal state hashes, end out
// of step with a report when one side makes an extra random draw, and refuse a
// message that was changed on the way.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

using test_support::ProgramOptions;
using test_support::ProgramResult;

namespace {

constexpr uint8_t kSealedOrdered = 0x10;
constexpr size_t kSealedHeader = 25;

// A UDP relay on loopback between a guest and its host that changes the last
// ciphertext byte of the first sealed ordered message the guest sends (its name,
// right after the handshake). It reads the transport's datagrams with the
// transport library's own protocol header, so it touches only a message's bytes.
class TamperingRelay {
public:
    TamperingRelay(int listen_port, int host_port) {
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
    bool ready() const { return connected_; }
    bool tampered() const { return tampered_; }

private:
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
    // Changes the first sealed ordered message among the datagram's commands.
    bool tamper(uint8_t* data, size_t size) {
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
            if (command == ENET_PROTOCOL_COMMAND_SEND_RELIABLE && length > kSealedHeader &&
                message[0] == kSealedOrdered) {
                message[length - 1] ^= 0x01;
                return true;
            }
            at += fixed + length;
        }
        return false;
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
                    if (!tampered_ && tamper(buffer, static_cast<size_t>(n))) tampered_ = true;
                    send(back_, buffer, static_cast<size_t>(n), 0);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = recv(back_, buffer, sizeof buffer, 0);
                if (n > 0 && guest_size > 0)
                    sendto(front_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&guest),
                           guest_size);
            }
        }
    }
    int front_ = -1, back_ = -1;
    bool connected_ = false;
    std::atomic<bool> stop_{false}, tampered_{false};
    std::thread thread_;
};

class NetProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        iso_ = dir_.file("qz.iso");
        disc_test::write_disc(iso_);
    }
    // Runs host and guest at once with the extra options of each side.
    void run_pair(const std::vector<std::string>& host_extra, const std::vector<std::string>& guest_extra,
                  ProgramResult& host, ProgramResult& guest, int join_port = 0) {
        const int port = host_port();
        const std::vector<std::string> common = {"--disc", iso_, "--debug-menu", "--log-every", "0", "--net-code",
                                                 "abcd-efgh", "--net-timeout", "20000"};
        auto args = [&](std::vector<std::string> side, const std::vector<std::string>& extra) {
            side.insert(side.begin(), common.begin(), common.end());
            side.insert(side.end(), extra.begin(), extra.end());
            return side;
        };
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 120;
        std::thread host_thread([&] {
            host = test_support::run_talvor(args({"--net-host", std::to_string(port), "--net-bind", "127.0.0.1",
                                                  "--net-name", "Anna", "--net-delay", "2",
                                                  "--net-report", dir_.file("host_report.txt")},
                                                 host_extra),
                                            dir_.file("host"), options);
        });
        std::thread guest_thread([&] {
            guest = test_support::run_talvor(args({"--net-join", "127.0.0.1:" + std::to_string(join_port ? join_port : port), "--net-name",
                                                   "Bert", "--net-report", dir_.file("guest_report.txt")},
                                                  guest_extra),
                                             dir_.file("guest"), options);
        });
        host_thread.join();
        guest_thread.join();
    }
    static int host_port() { return 20000 + static_cast<int>(getpid() % 20000); }
    std::string iso_;
};
TALVOR_PROGRAM_SUITE(NetProgram);

TEST_F(NetProgram, TwoProgramsRunInLockstepWithEqualHashes) {
    ProgramResult host, guest;
    run_pair({"--frames", "150"}, {"--frames", "150"}, host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_NE(r->out.find("[net] connected and in lockstep after "), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("hashes differ"), std::string::npos) << r->out;
        EXPECT_NE(r->out.find("[net] traffic: sent "), std::string::npos) << r->out;
    }
    EXPECT_NE(host.out.find("[net] the other player is \"Bert\""), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[net] lockstep: "), std::string::npos) << host.out;
    // Checks at the ends of ticks 29, 59, 89 and 119 at least; 149 when both got there.
    test_support::Match m;
    ASSERT_TRUE(test_support::Pattern(R"(\[net\] lockstep: \d+ ticks, (\d+) hash checks equal)").search(host.out, m))
        << host.out;
    EXPECT_GE(std::stoi(m[1]), 4) << host.out;
    EXPECT_EQ(host.out.find("abcd"), std::string::npos) << "the join code stays out of the log";
    EXPECT_EQ(host.out.find("ABCDEFGH"), std::string::npos) << "the join code stays out of the log";
}

TEST_F(NetProgram, AnExtraRandomDrawOnOneSideEndsBothOutOfStepWithReports) {
    ProgramResult host, guest;
    run_pair({"--frames", "600", "--net-test-desync", "100"}, {"--frames", "600"}, host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        EXPECT_EQ(r->exit_code, 4) << r->out << r->err;
        EXPECT_NE(r->out.find("[net] The games went out of step at tick 119\n"), std::string::npos) << r->out;
    }
    EXPECT_NE(host.out.find("[net] test: one extra SBL_Rand draw before tick 100 on this side\n"), std::string::npos);
    for (const char* name : {"host_report.txt", "guest_report.txt"}) {
        const std::string report = test_support::read_text_file(dir_.file(name));
        EXPECT_NE(report.find("desync at tick 119\n"), std::string::npos) << name << "\n" << report;
        EXPECT_NE(report.find("     119: "), std::string::npos) << report;
    }
}

// The guest's first sealed message reaches the host with one byte changed: the
// host refuses it as changed on the way and ends the session before any tick,
// and the guest, whose host has gone, ends too.
TEST_F(NetProgram, AMessageChangedOnTheWayEndsTheSession) {
    const int relay_port = host_port() + 1;
    TamperingRelay relay(relay_port, host_port());
    ASSERT_TRUE(relay.ready());
    ProgramResult host, guest;
    run_pair({"--frames", "150"}, {"--frames", "150"}, host, guest, relay_port);
    EXPECT_TRUE(relay.tampered());
    EXPECT_NE(host.out.find("[net] secure channel up (host)\n"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[net] session ended: a message failed its authentication (changed on the way)\n"),
              std::string::npos)
        << host.out << host.err;
    for (const ProgramResult* r : {&host, &guest}) {
        EXPECT_EQ(r->exit_code, 5) << r->out << r->err;
        EXPECT_EQ(r->out.find("[net] connected and in lockstep"), std::string::npos) << r->out;
    }
    EXPECT_EQ(host.out.find("[net] the other player is"), std::string::npos) << "the changed name is not taken";
}

TEST_F(NetProgram, ANetSessionThatCannotStartEndsWithCodeFive) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 60;
    const ProgramResult r = test_support::run_talvor(
        {"--disc", iso_, "--debug-menu", "--net-join", "127.0.0.1:0", "--net-code", "ABCDEFGH"}, dir_.file("g"),
        options);
    EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
    EXPECT_NE(r.err.find("[net] not a port: 0\n"), std::string::npos) << r.err;
}

}  // namespace
