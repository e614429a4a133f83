/*
 * Tests the UPnP port forwarding at three depths: plain calls without a router, a small HTTP
 * router on a loopback thread, and the miniupnpd daemon in a network namespace. A mapping request
 * returns at once and its outcome arrives through the status, so tests wait in settled() before
 * they look. The router URL and the discovery switch belong to the whole process, so a test that
 * sets them puts them back. upnp_shutdown must finish before a test's router goes away, because it
 * sends the removal. The last test runs this same test program again as a child.
 */
#include "port/src/online/upnp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "port/src/crash/crash_handler.h"
#include "port/src/online/vso_options.h"
#include "port/src/online/vso_session.h"
#include "port/src/online/vso_state.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

// Waits for the status to leave "searching" (or "removing").
UpnpStatus settled() {
    // A steady clock, so a change of the system time cannot stretch or cut the wait. After 30
    // seconds the last status is returned as it is, and the caller's check of the state fails
    // instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    UpnpStatus s = upnp_get_status();
    while ((s.state == UpnpState::Searching || s.state == UpnpState::Removing) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s = upnp_get_status();
    }
    return s;
}

TEST(Upnp, AddressesAreClassified) {
    struct Case {
        const char* text;
        int kind;
    };
    // Kind 0 is a public address, 1 a private one, 2 the range that providers share among
    // customers, 3 a special one such as loopback, link-local or multicast, and -1 no valid
    // address. Some entries sit near a range's edge: after 172, a second number of 16 is private
    // and 32 is public; after 100, 72 is shared and 128 is public.
    const Case cases[] = {
        {"203.0.113.5", 0}, {"8.8.8.8", 0},     {"192.168.1.20", 1}, {"10.0.0.5", 1},      {"172.16.0.1", 1},
        {"172.32.0.1", 0},  {"100.72.1.2", 2},  {"100.128.0.1", 0},  {"127.0.0.1", 3},     {"169.254.3.4", 3},
        {"198.19.0.1", 3},  {"224.0.0.1", 3},   {"0.1.2.3", 3},      {"192.0.0.8", 3},     {"1.2.3.4x", -1},
        {"1.2.3.256", -1},  {"1.2.3", -1},      {"1.2.3.4.5", -1},   {"", -1},             {"01234.1.1.1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(upnp_classify_ipv4(c.text), c.kind) << c.text;
}

TEST(Upnp, RequestsWithoutARouterFailWithASentence) {
    // Port 0 is refused on the spot, through the return value and not through the status.
    EXPECT_EQ(upnp_map_port(0, nullptr), -1);
    upnp_set_igd_url(nullptr);
    upnp_set_discovery_off(true);
    // The return value 0 says only that the request was taken; the failure shows later in the
    // status.
    ASSERT_EQ(upnp_map_port(40123, nullptr), 0);
    const UpnpStatus s = settled();
    EXPECT_EQ(s.state, UpnpState::Failed);
    EXPECT_EQ(s.fail_kind, UpnpFailKind::DiscoveryOff);
    EXPECT_EQ(s.message, "UPnP discovery is turned off in this run.");
    EXPECT_EQ(s.port, 40123);
    EXPECT_STREQ(upnp_state_name(s.state), "failed");

    // No router behind the description URL.
    upnp_set_igd_url("http://127.0.0.1:9/rootDesc.xml");
    // Discovery is still off, yet the failure is NoRouter and not DiscoveryOff: a given URL is
    // tried without any discovery.
    ASSERT_EQ(upnp_map_port(40124, nullptr), 0);
    const UpnpStatus none = settled();
    EXPECT_EQ(none.fail_kind, UpnpFailKind::NoRouter);
    EXPECT_EQ(none.message,
              "No UPnP router answered (UPnP may be off in the router's settings): forward UDP port 40124 by hand or "
              "use a VPN.");
    upnp_unmap();
    // Nothing was mapped, so unmapping and shutting down must still succeed and leave the state
    // idle.
    EXPECT_TRUE(upnp_shutdown(kUpnpShutdownMs));
    EXPECT_EQ(upnp_get_status().state, UpnpState::Idle);
    upnp_set_igd_url(nullptr);
    upnp_set_discovery_off(false);
}

// A router on loopback that speaks just enough UPnP for the mapping: its
// description, the internet address, no existing forwarding, and 725 (only
// permanent forwardings) to every AddPortMapping with a lease. It keeps the
// actions it was asked for, with their lease.
class PermanentOnlyRouter {
public:
    PermanentOnlyRouter() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // The port in the address is 0, so the system picks a free one and getsockname reads it
        // back. On a failure no thread is started, and the destructor copes with that.
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        // Started last, once the listener and the port are set, since the thread uses the listener
        // at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~PermanentOnlyRouter() {
        // The order matters: the flag ends the loop, the join waits for the thread, and only then
        // is the socket closed, so the thread never polls a closed one.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/rootDesc.xml"; }
    // Returns a copy made under the lock, because the router's thread may be adding to the list.
    std::vector<std::string> actions() {
        std::lock_guard<std::mutex> hold(lock_);
        return actions_;
    }
    // The descriptions that forwardings were asked for with.
    std::vector<std::string> descriptions() {
        std::lock_guard<std::mutex> hold(lock_);
        return descriptions_;
    }

private:
    static std::string envelope(const std::string& body) {
        return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
               body + "</s:Body></s:Envelope>";
    }
    // The UPnP error code travels inside a SOAP fault, which answer sends with HTTP status 500.
    static std::string fault(int code) {
        return envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                        "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                        std::to_string(code) + "</errorCode><errorDescription>error</errorDescription></UPnPError>"
                        "</detail></s:Fault>");
    }
    static std::string response(const std::string& action, const std::string& values) {
        return envelope("<u:" + action + "Response xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">" +
                        values + "</u:" + action + "Response>");
    }
    // Returns the text between the first <name> and the next '<', or an empty string if there is
    // no such element. For NewLeaseDuration, 16 letters, the value starts 18 characters after the
    // tag does: the name and its two brackets.
    static std::string value(const std::string& text, const std::string& name) {
        const size_t at = text.find("<" + name + ">");
        if (at == std::string::npos) return "";
        const size_t from = at + name.size() + 2;
        return text.substr(from, text.find('<', from) - from);
    }
    std::string answer(const std::string& request, int* status) {
        *status = 200;
        // Any GET gets the device description, whatever its path; it names the control URLs that
        // later requests are posted to.
        if (request.rfind("GET ", 0) == 0)
            return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
                   "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType><deviceList><device>"
                   "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><serviceList><service>"
                   "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
                   "<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId><controlURL>/ctl/CmnIfCfg</controlURL>"
                   "<eventSubURL>/evt/CmnIfCfg</eventSubURL><SCPDURL>/WANCfg.xml</SCPDURL></service></serviceList>"
                   "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
                   "<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
                   "<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId><controlURL>/ctl/IPConn</controlURL>"
                   "<eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL></service></serviceList>"
                   "</device></deviceList></device></deviceList></device></root>";
        // The action name stands in the SOAPAction header between '#' and the closing quote, so a
        // header ending in #AddPortMapping" gives AddPortMapping.
        const size_t hash = request.find('#');
        const std::string action = hash == std::string::npos ? "" : request.substr(hash + 1, request.find('"', hash) - hash - 1);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The lease is recorded along with the action, as in "AddPortMapping 7200", so that a
            // test can tell the leased try from the permanent one.
            actions_.push_back(action == "AddPortMapping" ? action + " " + value(request, "NewLeaseDuration") : action);
            if (action == "AddPortMapping") descriptions_.push_back(value(request, "NewPortMappingDescription"));
        }
        if (action == "GetExternalIPAddress")
            return response(action, "<NewExternalIPAddress>203.0.113.5</NewExternalIPAddress>");
        // A lease of 0 asks for a permanent forwarding, the one kind that this router grants.
        if (action == "AddPortMapping" && value(request, "NewLeaseDuration") == "0") return response(action, "");
        if (action == "DeletePortMapping") return response(action, "");
        *status = 500;
        // Reached by a mapping with a lease and by the actions not handled above. For the lookup
        // of an existing forwarding, 714 means that the port is free.
        return fault(action == "AddPortMapping" ? 725 : 714);  // 714: no such forwarding
    }
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // Waits 50 ms at most, so the loop soon sees stop_ and the destructor's join does not
            // hang.
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            // A request may come in several parts, so it reads until the blank line and the
            // announced body are there.
            for (;;) {
                const size_t head = request.find("\r\n\r\n");
                if (head != std::string::npos) {
                    const size_t at = request.find("Content-Length: ");
                    // "Content-Length: " is 16 characters long, hence the offset. Without that
                    // header, as in a GET, the body counts as empty.
                    const size_t body = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
                    if (request.size() >= head + 4 + body) break;
                }
                pollfd c{client, POLLIN, 0};
                // A client that goes quiet for two seconds is answered with what has come so far,
                // so it cannot block the thread for good.
                if (poll(&c, 1, 2000) <= 0) break;
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            int status = 200;
            const std::string body = answer(request, &status);
            const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                      (status == 200 ? " OK" : " Internal Server Error") +
                                      "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nConnection: close\r\n"
                                      "Content-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body;
            // MSG_NOSIGNAL keeps a client that has already hung up from ending the test program
            // with SIGPIPE.
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    // Atomic because the test's thread sets it while the router's thread reads it.
    std::atomic<bool> stop_{false};
    // Guards both lists below, which the router's thread fills and the test reads.
    std::mutex lock_;
    std::vector<std::string> actions_;
    std::vector<std::string> descriptions_;
};

TEST(Upnp, ARouterOfPermanentForwardingsGetsOneWithoutRenewalsRemovedAtTheEnd) {
    PermanentOnlyRouter router;
    upnp_set_igd_url(router.url().c_str());
    // Renewals every second, so that a wrongly scheduled one would turn up within the short sleep
    // below.
    upnp_set_renew_seconds(1);
    ASSERT_EQ(upnp_map_port(47778, nullptr), 0);
    const UpnpStatus s = settled();
    ASSERT_EQ(s.state, UpnpState::Mapped) << s.message;
    EXPECT_EQ(s.lease, 0) << "permanent";
    EXPECT_EQ(s.external_address, "203.0.113.5");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // renewals would come every second
    EXPECT_EQ(upnp_get_status().lease, 0);
    // Shutting down removes the forwarding, so it must come before the list of actions is read and
    // while the router still answers.
    EXPECT_TRUE(upnp_shutdown(kUpnpShutdownMs));
    // The full list in order: the try with a lease is refused with 725, the second asks for a
    // permanent forwarding, and then nothing comes until the removal. A renewal would show up as
    // an extra AddPortMapping.
    const std::vector<std::string> expected = {"GetExternalIPAddress", "GetSpecificPortMappingEntry",
                                               "AddPortMapping 7200", "AddPortMapping 0", "DeletePortMapping"};
    EXPECT_EQ(router.actions(), expected);
    upnp_set_igd_url(nullptr);
}

TEST(Upnp, HostingAnOnlineSessionAsksForTheForwardingUnderTheDefaultDescription) {
    PermanentOnlyRouter router;
    upnp_set_igd_url(router.url().c_str());
    // Clears the settings and registers them anew, so the test does not depend on what an earlier
    // one left; then it switches UPnP on.
    settings_clear();
    vso_register_settings();
    settings_set_int("versus.upnp", 1);
    vso_session().state = VsoState::Start;
    char error[300] = "";
    // Inside the lambda ASSERT leaves only the lambda, so the test goes on after a failed start,
    // and the state check below fails too. The output is captured to keep it out of the test log.
    test_support::capture_stdout([&] { ASSERT_EQ(vso_host(47779, "127.0.0.1", "", error, sizeof error), 0) << error; });
    const UpnpStatus s = settled();
    EXPECT_EQ(s.state, UpnpState::Mapped) << s.message;
    test_support::capture_stdout([] { vso_back_to_start(); });
    EXPECT_TRUE(upnp_shutdown(kUpnpShutdownMs));
    // The description appears twice because the router is asked twice: once with a lease, which it
    // refuses, and once without.
    EXPECT_EQ(router.descriptions(),
              (std::vector<std::string>{"Marrowgate Kingdom versus", "Marrowgate Kingdom versus"}));
    upnp_set_igd_url(nullptr);
    // The session and the settings belong to the whole process, so both are put back for the tests
    // that follow.
    vso_session() = VsoSession{};
    settings_clear();
}

// The program side of the router test below, run as a child process inside the
// router's network namespace: it maps a port, lets the lease be renewed, then ends
// as TALVOR_UPNP_CHILD says: "exit" normally, "crash" through the fatal path.
TEST(UpnpChild, MapsAndEnds) {
    // Unset in an ordinary run of the tests, where this one is skipped.
    const char* mode = std::getenv("TALVOR_UPNP_CHILD");
    if (mode == nullptr) GTEST_SKIP() << "run by the router test only";
    // Installed for the crash run only, and before the mapping, so that the handler is in place
    // when the program goes down.
    if (std::string(mode) == "crash") crash_install();
    upnp_set_renew_seconds(1);
    ASSERT_EQ(upnp_map_port(47777, "talvor test"), 0);
    const UpnpStatus s = settled();
    ASSERT_EQ(s.state, UpnpState::Mapped) << s.message;
    // The real router accepts leases, so the first try holds here, unlike with the loopback
    // router.
    EXPECT_EQ(s.lease, kUpnpLeaseSeconds);
    std::printf("[child] mapped %s\n", s.external_address.c_str());
    // Flushed now because a crash would lose what is still in the buffer, and the parent looks for
    // this line.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // at least one renewal
    if (std::string(mode) == "crash") {
        // The pointer itself is volatile, so the compiler has to load and call it and cannot
        // reason from its null value.
        void (*volatile nothing)() = nullptr;
        nothing();
    }
    std::exit(0);  // the exit handler removes the forwarding
}

// A real UPnP router (miniupnpd) in a network namespace of its own.
TEST(UpnpRouter, TheMappingIsLeasedRenewedAndRemovedAtExitAndAfterACrash) {
    // Without these tools the test is skipped, not failed.
    for (const char* tool : {"/usr/sbin/miniupnpd", "/usr/sbin/nft", "/usr/bin/upnpc", "/usr/bin/unshare"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
    test_support::TempDir dir;
    test_support::write_text_file(dir.file("miniupnpd.conf"),
                                  "ext_ifname=wan0\nlistening_ip=lan0\nport=5555\nenable_natpmp=no\nenable_upnp=yes\n"
                                  "secure_mode=no\nsystem_uptime=yes\nuuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b\n"
                                  "allow 1024-65535 192.168.77.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n");
    test_support::write_text_file(
        dir.file("rules.nft"),
        "table inet filter {\n"
        "  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }\n"
        "  chain miniupnpd { }\n"
        "  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }\n"
        "  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }\n"
        "  chain prerouting_miniupnpd { }\n  chain postrouting_miniupnpd { }\n}\n");
    // Resolved here, because inside the script /proc/self/exe would name another program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string url = "http://192.168.77.1:5555/rootDesc.xml";
    const std::string child = "PORT_UPNP_IGD_URL=" + url + " PORT_CRASH_DIR=" + dir.file("crash") + " " + self +
                              " --gtest_filter=UpnpChild.MapsAndEnds";
    // Prints a marker and then the router's UDP forwardings. grep fails when it finds none, which
    // is the hoped-for result, so "|| true" hides that.
    const std::string list = "echo \"[list]\"; upnpc -u " + url + " -l | grep -E '^ *[0-9]+ UDP' || true";
    // Two pairs of virtual interfaces give the router an outer and an inner side. The script stops
    // at the first error while setting up and waits up to about five seconds for the daemon; then
    // it turns that off with "set +e", since the crashing child is meant to fail and the steps
    // after it must still run.
    test_support::write_text_file(
        dir.file("router.sh"),
        "set -e\nip link set lo up\n"
        "ip link add wan0 type veth peer name wan1; ip link set wan1 up\n"
        "ip addr add 45.33.1.2/24 dev wan0; ip link set wan0 up\n"
        "ip link add lan0 type veth peer name lan1; ip link set lan1 up\n"
        "ip addr add 192.168.77.1/24 dev lan0; ip link set lan0 up\n"
        "nft -f " + dir.file("rules.nft") + "\n"
        "/usr/sbin/miniupnpd -f " + dir.file("miniupnpd.conf") + " -d -P " + dir.file("pid") + " > " +
        dir.file("daemon.log") + " 2>&1 &\n"
        "for i in $(seq 50); do upnpc -u " + url + " -s >/dev/null 2>&1 && break; sleep 0.1; done\n"
        "set +e\n"
        "TALVOR_UPNP_CHILD=exit " + child + "; echo \"[exit] $?\"\n" + list + "\n"
        "TALVOR_UPNP_CHILD=crash " + child + "; echo \"[crash] $?\"\n" + list + "\n"
        "kill $(cat " + dir.file("pid") + ")\n");
    test_support::ProgramOptions options;
    options.timeout_seconds = 120;
    // unshare -n gives the script its own network, so its interfaces and packet rules do not touch
    // those of the machine.
    const test_support::ProgramResult r = test_support::run_program({"/usr/bin/unshare", "-n", "/bin/sh", dir.file("router.sh")}, options);
    // Where the system does not allow a new network namespace, the test is skipped.
    if (r.err.find("unshare failed") != std::string::npos || r.err.find("Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "no network namespace here: " << r.err;
    const std::string log = test_support::read_text_file(dir.file("daemon.log"));
    EXPECT_NE(r.out.find("[child] mapped 45.33.1.2"), std::string::npos) << r.out << r.err;
    // What the router lists after each end: nothing.
    const size_t after_exit = r.out.find("[exit] 0\n[list]\n");
    const size_t crash = r.out.find("[crash] ");
    // Both markers must be there before the output is cut up: with npos as its start, substr would
    // throw.
    ASSERT_NE(after_exit, std::string::npos) << r.out;
    ASSERT_NE(crash, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(after_exit, crash - after_exit).find(" UDP "), std::string::npos)
        << "the forwarding is gone after the exit\n" << r.out;
    EXPECT_EQ(r.out.find("[crash] 0"), std::string::npos) << "the crash ends the child with a failure\n" << r.out;
    // The last list must be the marker alone, right to the end of the output.
    EXPECT_EQ(r.out.substr(r.out.rfind("[list]")), "[list]\n") << "the forwarding is gone after the crash\n" << r.out;
    // Each run adds its forwarding, renews it at least once, and deletes it.
    size_t adds = 0, deletes = 0;
    // Stepping one past each match makes the next search find a later line and not the same one
    // again.
    for (size_t at = 0; (at = log.find("AddPortMapping: ext port 47777", at)) != std::string::npos; ++at) ++adds;
    for (size_t at = 0; (at = log.find("DeletePortMapping", at)) != std::string::npos; ++at) ++deletes;
    // Two children, each with one mapping and at least one renewal, make four; one removal each
    // makes two.
    EXPECT_GE(adds, 4u) << log;
    EXPECT_GE(deletes, 2u) << log;
    EXPECT_NE(log.find("leaseduration=7200"), std::string::npos) << "always a lease, never permanent\n" << log;
}

}  // namespace
