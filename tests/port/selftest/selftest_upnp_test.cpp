// The UPnP group's check of a router that takes only permanent forwardings, held
// against the port's client and against a client that skips the leased add, and the
// two lines that step prints.
#include "port/src/selftest/selftest_upnp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/run_program.h"

namespace {

constexpr uint16_t kPort = 47779;

uint16_t router_port(const UpnpMockRouter& router) {
    unsigned port = 0;
    std::sscanf(router.description_url().c_str(), "http://127.0.0.1:%u/", &port);
    return static_cast<uint16_t>(port);
}

// One AddPortMapping for kPort with the given lease, as any client could send it.
void add_mapping(const UpnpMockRouter& router, int lease) {
    const std::string body =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<u:AddPortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"><NewExternalPort>" +
        std::to_string(kPort) + "</NewExternalPort><NewProtocol>UDP</NewProtocol><NewInternalPort>" +
        std::to_string(kPort) +
        "</NewInternalPort><NewInternalClient>127.0.0.1</NewInternalClient><NewPortMappingDescription>eager"
        "</NewPortMappingDescription><NewLeaseDuration>" +
        std::to_string(lease) + "</NewLeaseDuration></u:AddPortMapping></s:Body></s:Envelope>";
    const std::string request = "POST /ctl/IPConn HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                std::to_string(body.size()) +
                                "\r\nSOAPAction: \"urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping\"\r\n"
                                "\r\n" +
                                body;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(router_port(router));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(send(s, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    char answer[4096];
    while (recv(s, answer, sizeof answer, 0) > 0) {
    }
    close(s);
}

UpnpStatus mapped_permanently() {
    UpnpStatus s;
    s.state = UpnpState::Mapped;
    s.port = kPort;
    return s;
}

TEST(UpnpSelftest, APermanentOnlyRouterMustSeeTheLeasedAddRefusedFirst) {
    UpnpMockRouter router;
    ASSERT_TRUE(router.start());

    // The port's client asks for a lease, is refused, and adds again without one.
    router.set_permanent_only(true);
    upnp_set_igd_url(router.description_url().c_str());
    ASSERT_EQ(upnp_map_port(kPort, nullptr), 0);
    UpnpStatus s = upnp_get_status();
    for (int i = 0; i < 1000 && (s.state == UpnpState::Searching || s.state == UpnpState::Idle); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s = upnp_get_status();
    }
    EXPECT_TRUE(selftest_upnp_lease_refused_then_permanent(s, router, kPort))
        << upnp_state_name(s.state) << " lease " << s.lease << ", " << router.counts().adds << " add(s)";
    EXPECT_TRUE(upnp_shutdown(kUpnpShutdownMs));
    upnp_set_igd_url(nullptr);

    // A client that goes straight to a permanent add ends with the same forwarding, in one add.
    router.reset();
    router.set_permanent_only(true);
    add_mapping(router, 0);
    ASSERT_EQ(router.entry(kPort).lease, 0);
    ASSERT_EQ(router.counts().adds, 1);
    EXPECT_FALSE(selftest_upnp_lease_refused_then_permanent(mapped_permanently(), router, kPort));

    // Both adds, but the router still holds the lease: it was not a permanent-only router's doing.
    router.reset();
    add_mapping(router, kUpnpLeaseSeconds);
    add_mapping(router, kUpnpLeaseSeconds);
    EXPECT_FALSE(selftest_upnp_lease_refused_then_permanent(mapped_permanently(), router, kPort));
    router.stop();
}

// The router's add delay holds back every answer to an add, a refusal too.
TEST(UpnpSelftest, TheAddDelayHoldsBackARefusedAddAsWellAsATakenOne) {
    UpnpMockRouter router;
    ASSERT_TRUE(router.start());
    struct Case {
        bool conflict, permanent_only;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "conflict " << c.conflict << ", permanent only " << c.permanent_only);
        router.reset();
        router.set_conflict_on_add(c.conflict);
        router.set_permanent_only(c.permanent_only);
        router.set_add_delay_ms(300);
        const auto start = std::chrono::steady_clock::now();
        add_mapping(router, kUpnpLeaseSeconds);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
        EXPECT_EQ(router.counts().adds, 1);
    }
    router.stop();
}

// The step's two checks as the self test prints them, the client's own lines aside.
TEST(UpnpSelftest, ThePermanentOnlyStepPrintsItsTwoChecks) {
    UpnpMockRouter router;
    ASSERT_TRUE(router.start());
    upnp_set_igd_url(router.description_url().c_str());
    SelftestReporter report;
    const std::string out =
        test_support::capture_stdout([&] { selftest_upnp_permanent_only(report, router); });
    std::string checks;
    for (const std::string& line : test_support::lines_of(out))
        if (line.rfind("[selftest] ", 0) == 0) checks += line + "\n";
    EXPECT_EQ(checks,
              "[selftest] PASS: upnp: lease refused (725): retried without a lease, MAPPED, permanent\n"
              "[selftest] PASS: upnp: permanent mapping removed at stop\n");
    EXPECT_EQ(report.failures(), 0);
    EXPECT_TRUE(upnp_shutdown(kUpnpShutdownMs));
    upnp_set_igd_url(nullptr);
    router.stop();
}

}  // namespace
