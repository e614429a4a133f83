// Two copies of build/talvor_qz in lockstep on loopback, started from the command
// line: they connect, run the game tick by tick with equal state hashes, end out
// of step with a report when one side makes an extra random draw, and drop unread a
// message that was changed on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/free_port.h"
#include "tests/support/run_program.h"
#include "tests/support/tampering_relay.h"
#include "tests/support/text_pattern.h"

using test_support::ProgramOptions;
using test_support::ProgramResult;

namespace {

class NetProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        iso_ = dir_.file("qz.iso");
        disc_test::write_disc(iso_);
        port_ = test_support::free_udp_port();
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
    int host_port() const { return port_; }
    std::string iso_;
    int port_ = 0;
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

// The guest's first sealed message reaches the host with one byte changed and the
// transport's CRC-32 made anew, as anybody on the way can make it: the keyed check of the
// datagram drops it unread, as a lost one, so the changed name is never taken; the copy
// sent again is, and the two play in lockstep.
TEST_F(NetProgram, AMessageChangedOnTheWayIsDroppedUnreadAndSentAgain) {
    const int relay_port = test_support::free_udp_port();
    test_support::TamperingRelay relay(relay_port, host_port());
    ASSERT_TRUE(relay.ready());
    ProgramResult host, guest;
    run_pair({"--frames", "150"}, {"--frames", "150"}, host, guest, relay_port);
    EXPECT_TRUE(relay.tampered());
    EXPECT_NE(host.out.find("[net] the transport's datagrams carry the keyed check (host)\n"), std::string::npos)
        << host.out;
    EXPECT_EQ(host.out.find("[net] refused: "), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[net] the other player is \"Bert\""), std::string::npos) << host.out;
    for (const ProgramResult* r : {&host, &guest}) {
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_NE(r->out.find("[net] connected and in lockstep after "), std::string::npos) << r->out;
    }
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
