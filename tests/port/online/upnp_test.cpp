#include "port/src/online/upnp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "port/src/crash/crash_handler.h"
#include "tests/support/run_program.h"

namespace {

// Waits for the status to leave "searching" (or "removing").
UpnpStatus settled() {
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
    const Case cases[] = {
        {"203.0.113.5", 0}, {"8.8.8.8", 0},     {"192.168.1.20", 1}, {"10.0.0.5", 1},      {"172.16.0.1", 1},
        {"172.32.0.1", 0},  {"100.72.1.2", 2},  {"100.128.0.1", 0},  {"127.0.0.1", 3},     {"169.254.3.4", 3},
        {"198.19.0.1", 3},  {"224.0.0.1", 3},   {"0.1.2.3", 3},      {"192.0.0.8", 3},     {"1.2.3.4x", -1},
        {"1.2.3.256", -1},  {"1.2.3", -1},      {"1.2.3.4.5", -1},   {"", -1},             {"01234.1.1.1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(upnp_classify_ipv4(c.text), c.kind) << c.text;
}

TEST(Upnp, RequestsWithoutARouterFailWithASentence) {
    EXPECT_EQ(upnp_map_port(0, nullptr), -1);
    upnp_set_igd_url(nullptr);
    upnp_set_discovery_off(true);
    ASSERT_EQ(upnp_map_port(40123, nullptr), 0);
    const UpnpStatus s = settled();
    EXPECT_EQ(s.state, UpnpState::Failed);
    EXPECT_EQ(s.fail_kind, UpnpFailKind::DiscoveryOff);
    EXPECT_EQ(s.message, "UPnP discovery is turned off in this run.");
    EXPECT_EQ(s.port, 40123);
    EXPECT_STREQ(upnp_state_name(s.state), "failed");

    // No router behind the description URL.
    upnp_set_igd_url("http://127.0.0.1:9/rootDesc.xml");
    ASSERT_EQ(upnp_map_port(40124, nullptr), 0);
    const UpnpStatus none = settled();
    EXPECT_EQ(none.fail_kind, UpnpFailKind::NoRouter);
    EXPECT_EQ(none.message,
              "No UPnP router answered (UPnP may be off in the router's settings): forward UDP port 40124 by hand or "
              "use a VPN.");
    upnp_unmap();
    EXPECT_TRUE(upnp_shutdown(kUpnpShutdownMs));
    EXPECT_EQ(upnp_get_status().state, UpnpState::Idle);
    upnp_set_igd_url(nullptr);
    upnp_set_discovery_off(false);
}

// The program side of the router test below, run as a child process inside the
// router's network namespace: it maps a port, lets the lease be renewed, then ends
// as TALVOR_UPNP_CHILD says: "exit" normally, "crash" through the fatal path.
TEST(UpnpChild, MapsAndEnds) {
    const char* mode = std::getenv("TALVOR_UPNP_CHILD");
    if (mode == nullptr) GTEST_SKIP() << "run by the router test only";
    if (std::string(mode) == "crash") crash_install();
    upnp_set_renew_seconds(1);
    ASSERT_EQ(upnp_map_port(47777, "talvor test"), 0);
    const UpnpStatus s = settled();
    ASSERT_EQ(s.state, UpnpState::Mapped) << s.message;
    EXPECT_EQ(s.lease, kUpnpLeaseSeconds);
    std::printf("[child] mapped %s\n", s.external_address.c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // at least one renewal
    if (std::string(mode) == "crash") {
        void (*volatile nothing)() = nullptr;
        nothing();
    }
    std::exit(0);  // the exit handler removes the forwarding
}

// A real UPnP router (miniupnpd) in a network namespace of its own.
TEST(UpnpRouter, TheMappingIsLeasedRenewedAndRemovedAtExitAndAfterACrash) {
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
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string url = "http://192.168.77.1:5555/rootDesc.xml";
    const std::string child = "PORT_UPNP_IGD_URL=" + url + " PORT_CRASH_DIR=" + dir.file("crash") + " " + self +
                              " --gtest_filter=UpnpChild.MapsAndEnds";
    const std::string list = "echo \"[list]\"; upnpc -u " + url + " -l | grep -E '^ *[0-9]+ UDP' || true";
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
    const test_support::ProgramResult r = test_support::run_program({"/usr/bin/unshare", "-n", "/bin/sh", dir.file("router.sh")}, options);
    if (r.err.find("unshare failed") != std::string::npos || r.err.find("Operation not permitted") != std::string::npos)
        GTEST_SKIP() << "no network namespace here: " << r.err;
    const std::string log = test_support::read_text_file(dir.file("daemon.log"));
    EXPECT_NE(r.out.find("[child] mapped 45.33.1.2"), std::string::npos) << r.out << r.err;
    // What the router lists after each end: nothing.
    const size_t after_exit = r.out.find("[exit] 0\n[list]\n");
    const size_t crash = r.out.find("[crash] ");
    ASSERT_NE(after_exit, std::string::npos) << r.out;
    ASSERT_NE(crash, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(after_exit, crash - after_exit).find(" UDP "), std::string::npos)
        << "the forwarding is gone after the exit\n" << r.out;
    EXPECT_EQ(r.out.find("[crash] 0"), std::string::npos) << "the crash ends the child with a failure\n" << r.out;
    EXPECT_EQ(r.out.substr(r.out.rfind("[list]")), "[list]\n") << "the forwarding is gone after the crash\n" << r.out;
    // Each run adds its forwarding, renews it at least once, and deletes it.
    size_t adds = 0, deletes = 0;
    for (size_t at = 0; (at = log.find("AddPortMapping: ext port 47777", at)) != std::string::npos; ++at) ++adds;
    for (size_t at = 0; (at = log.find("DeletePortMapping", at)) != std::string::npos; ++at) ++deletes;
    EXPECT_GE(adds, 4u) << log;
    EXPECT_GE(deletes, 2u) << log;
    EXPECT_NE(log.find("leaseduration=7200"), std::string::npos) << "always a lease, never permanent\n" << log;
}

}  // namespace
