// The UPnP group: the port mapping client of online versus against a stand-in
// router on 127.0.0.1: address classes, discovery off, no router, a leased
// mapping, a second start, stop, a router that offers only permanent forwardings,
// a port held by another device, a conflict, this PC's left-over entry, double
// and carrier-grade NAT, a slow router, a stop or a second start during the add,
// renewal and the exit path. The client never leaves a permanent forwarding.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "port/src/pacing/frame_pacing.h"
#include "port/src/online/upnp.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_upnp.h"
#include "port/src/selftest/upnp_mock_router.h"
#include "port/src/system/os_services.h"

namespace {

// Drives the port mapping client through its public calls and compares the status it reports with
// what a mock router recorded. Map and unmap calls return while the work goes on elsewhere, so
// small helpers poll until the client's state or the router's table settles. All steps share one
// router and the client's global state. Each step therefore stops its mapping before the next
// begins, and the router is reset wherever its add and delete counts must start from zero. The
// order in the entry function matters: the steps without a router come first and the client's
// shutdown last.
constexpr uint16_t kPort = 47777;
constexpr const char* kDescription = "selftest mapping";
constexpr uint64_t kNsPerMs = 1000000;
// Limit for a call that must not wait for the router. The delays used with it are 500 ms and more,
// so a call that blocked on the answer would land far above it.
constexpr int kQuickMs = 50;
constexpr int kConflict = 718;

uint64_t now_ms() { return port_now_ns() / kNsPerMs; }

// Polls the status until its state is one of two, or ms pass.
UpnpStatus wait_state(UpnpState a, UpnpState b, int ms) {
    const uint64_t end = now_ms() + static_cast<uint64_t>(ms);
    // Read once before the loop, so even a wait of 0 ms returns a current status.
    UpnpStatus s = upnp_get_status();
    while (s.state != a && s.state != b && now_ms() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s = upnp_get_status();
    }
    // A time-out is not signalled: the caller gets the last status read and must test its state.
    return s;
}

// The condition runs many times, so it must have no side effects.
bool wait_until(const std::function<bool()>& condition, int ms) {
    const uint64_t end = now_ms() + static_cast<uint64_t>(ms);
    while (!condition() && now_ms() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Asked once more after the loop, so a condition that came true during the last sleep still
    // counts.
    return condition();
}

// Stops the mapping and waits for idle, then for the router to hold no entry.
bool stop_wait(UpnpMockRouter& router) {
    upnp_unmap();
    const bool idle = wait_state(UpnpState::Idle, UpnpState::Idle, 5000).state == UpnpState::Idle;
    // The result is dropped: the return value speaks only for the client's state, so callers that
    // care about the router's table test entry_count() themselves.
    wait_until([&] { return router.entry_count() == 0; }, 2000);
    return idle;
}

// Returns at the first Mapped or Failed it sees. The previous mapping must be stopped first, or an
// old result could be taken for the new one.
UpnpStatus start(uint16_t port, const char* description, int ms) {
    upnp_map_port(port, description);
    return wait_state(UpnpState::Mapped, UpnpState::Failed, ms);
}

// A mapping whose add the router holds back.
void start_held_add(UpnpMockRouter& router, int delay_ms) {
    router.reset();
    router.set_add_delay_ms(delay_ms);
    upnp_map_port(kPort, nullptr);
    // Waits for the router's entry and not for Mapped, so the caller's next call falls into the
    // add that is still being held back.
    wait_until([&] { return router.entry_count() > 0; }, 5000);
}

void address_classes(SelftestReporter& r) {
    bool ok = true;
    const struct {
        const char* text;
        int kind;
    } cases[] = {{"203.0.113.7", 0},     {"8.8.8.8", 0},         {"172.32.0.1", 0},  {"100.128.0.1", 0},
                 {"10.1.2.3", 1},        {"172.16.0.1", 1},      {"172.31.255.255", 1}, {"192.168.1.1", 1},
                 {"100.64.0.1", 2},      {"100.127.255.255", 2}, {"127.0.0.1", 3},   {"169.254.3.4", 3},
                 {"", -1},               {"1.2.3", -1},          {"1.2.3.4x", -1}};
    for (const auto& c : cases) ok = ok && upnp_classify_ipv4(c.text) == c.kind;
    r.check(ok, "upnp: address classes (public, RFC 1918, 100.64.0.0/10, other reserved, not an address)");
}

void without_router(SelftestReporter& r, UpnpMockRouter& router) {
    upnp_set_igd_url("");
    UpnpStatus s = start(kPort, nullptr, 3000);
    r.check(s.state == UpnpState::Failed && s.fail_kind == UpnpFailKind::DiscoveryOff,
            "upnp: discovery forbidden: fails at once, no SSDP search");
    // Clears the failure, so that the next start's wait does not end on it.
    upnp_unmap();
    // A port that nothing listens on any more.
    uint16_t closed = 0;
    // The listener only serves to learn a free port number. Once it is closed, a connection to
    // that port on the loopback address finds nobody, which makes the missing router repeatable.
    os_tcp_close(os_tcp_listen_loopback(&closed));
    const std::string url = "http://127.0.0.1:" + std::to_string(closed) + "/rootDesc.xml";
    upnp_set_igd_url(url.c_str());
    s = start(kPort, nullptr, 8000);
    r.check(s.state == UpnpState::Failed && s.fail_kind == UpnpFailKind::NoRouter && !s.message.empty(),
            "upnp: no router: FAILED, NO_ROUTER, with a reason");
    // Printed for a person to read; the check above only asks that the sentence is not empty.
    std::printf("[selftest] upnp: no router: \"%s\"\n", s.message.c_str());
    stop_wait(router);
}

void mapping(SelftestReporter& r, UpnpMockRouter& router) {
    r.check(upnp_map_port(0, nullptr) == -1, "upnp: port 0 refused");
    UpnpStatus s = start(kPort, kDescription, 5000);
    // A copy of the router's side taken before the second start, so the check compares the first
    // add with the status.
    const UpnpMockEntry e = router.entry(kPort);
    r.checkf(s.state == UpnpState::Mapped && s.external_address == "203.0.113.7" && s.lan_address == "127.0.0.1" &&
                 s.lease == kUpnpLeaseSeconds && e.in_use && e.client == "127.0.0.1" &&
                 e.lease == kUpnpLeaseSeconds && e.description == kDescription,
             "upnp: success: MAPPED, external %s, LAN %s, lease %d s, the router's entry matches",
             s.external_address.c_str(), s.lan_address.c_str(), s.lease);
    upnp_map_port(kPort, kDescription);
    // Gives a wrong second add time to reach the router. Without the pause the count would be read
    // too early and the check would pass whatever the client did.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    r.check(upnp_get_status().state == UpnpState::Mapped && router.counts().adds == 1,
            "upnp: a second start of the same port keeps the mapping (no new add)");
    r.check(stop_wait(router) && router.entry_count() == 0 && router.counts().deletes == 1,
            "upnp: stop: IDLE, the router's entry deleted");
}

void refusals(SelftestReporter& r, UpnpMockRouter& router) {
    selftest_upnp_permanent_only(r, router);

    UpnpStatus s;
    router.reset();
    router.put_entry(kPort, "192.168.1.50", "someone else", 0);
    s = start(kPort, nullptr, 5000);
    r.check(s.state == UpnpState::Failed && s.fail_kind == UpnpFailKind::PortTaken &&
                s.other_device == "192.168.1.50" && router.counts().adds == 0,
            "upnp: port taken by another device: FAILED, PORT_TAKEN, names it, nothing added");
    std::printf("[selftest] upnp: port taken: \"%s\"\n", s.message.c_str());
    // stop_wait is not used here: the other device's entry has to stay, so its wait for an empty
    // table would run out the full two seconds.
    upnp_unmap();
    wait_state(UpnpState::Idle, UpnpState::Idle, 5000);
    r.check(router.entry(kPort).client == "192.168.1.50" && router.counts().deletes == 0,
            "upnp: stop after a conflict leaves the other device's entry alone");

    router.reset();
    // With its queries failing, the router cannot tell the client beforehand who holds the port.
    // The client has to try the add and learn of the conflict from the refusal.
    router.set_failing_queries(true);
    router.set_conflict_on_add(true);
    s = start(kPort, nullptr, 5000);
    r.check(s.state == UpnpState::Failed && s.fail_kind == UpnpFailKind::PortTaken && s.code == kConflict &&
                router.counts().adds == 1,
            "upnp: conflict 718 on the add: FAILED, PORT_TAKEN, code 718, no other port tried");
    stop_wait(router);

    router.reset();
    // The add over an existing entry is refused. Refused adds count too, so the expected path is
    // add (718), delete, add: two adds and one delete. The changed description shows that the
    // entry is the new one.
    router.set_refuse_readds(true);
    router.put_entry(kPort, "127.0.0.1", "left over", kUpnpLeaseSeconds);
    s = start(kPort, nullptr, 5000);
    const UpnpMockCounts c = router.counts();
    r.check(s.state == UpnpState::Mapped && c.deletes == 1 && c.adds == 2 &&
                router.entry(kPort).description != "left over",
            "upnp: this PC's left-over entry taken back (718, delete, add)");
    r.check(stop_wait(router) && router.entry_count() == 0, "upnp: taken-back entry removed at stop");

    router.reset();
    // A private address on the router's outer side means a second NAT lies beyond it. The client
    // must see this before it adds anything, hence zero adds.
    router.set_external_address("192.168.0.2");
    s = start(kPort, nullptr, 5000);
    r.check(s.state == UpnpState::Failed && s.fail_kind == UpnpFailKind::SharedAddress &&
                s.external_address == "192.168.0.2" && router.counts().adds == 0,
            "upnp: private external address: FAILED, DOUBLE_NAT, nothing added");
    std::printf("[selftest] upnp: double NAT: \"%s\"\n", s.message.c_str());
    stop_wait(router);

    router.reset();
    router.set_external_address("100.72.10.20");
    s = start(kPort, nullptr, 5000);
    r.check(s.state == UpnpState::Failed && s.fail_kind == UpnpFailKind::SharedAddress &&
                s.message.find("carrier-grade") != std::string::npos && router.counts().adds == 0,
            "upnp: shared (CGNAT) external address: FAILED, DOUBLE_NAT, the carrier-grade sentence");
    std::printf("[selftest] upnp: CGNAT: \"%s\"\n", s.message.c_str());
    stop_wait(router);
}

void slow_router(SelftestReporter& r, UpnpMockRouter& router) {
    router.reset();
    router.set_get_delay_ms(1500);
    uint64_t t = port_now_ns();
    upnp_map_port(kPort, nullptr);
    // Times the call alone; the router's 1.5 s delay must not show in it.
    const uint64_t start_ms = (port_now_ns() - t) / kNsPerMs;
    int polls = 0, searching = 0;
    uint64_t slowest = 0;
    UpnpStatus s;
    const uint64_t end = now_ms() + 6000;
    // Runs at least once, so s and slowest hold real readings even if the mapping finished at
    // once.
    do {
        t = port_now_ns();
        s = upnp_get_status();
        slowest = std::max(slowest, (port_now_ns() - t) / kNsPerMs);
        ++polls;
        if (s.state == UpnpState::Searching) ++searching;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (s.state != UpnpState::Mapped && s.state != UpnpState::Failed && now_ms() < end);
    // With 5 ms between polls, a 1.5 s answer leaves room for a few hundred of them, so more than
    // 10 in Searching is a loose bound that a busy machine still meets.
    r.checkf(start_ms < kQuickMs && slowest < kQuickMs && s.state == UpnpState::Mapped && searching > 10,
             "upnp: slow router (1.5 s): start took %llu ms, %d of %d polls SEARCHING, slowest poll %llu ms, then %s",
             static_cast<unsigned long long>(start_ms), searching, polls, static_cast<unsigned long long>(slowest),
             upnp_state_name(s.state));
    r.check(stop_wait(router) && router.entry_count() == 0, "upnp: slow router: mapping removed at stop");

    start_held_add(router, 800);
    t = port_now_ns();
    upnp_unmap();
    const uint64_t stop_ms = (port_now_ns() - t) / kNsPerMs;
    // Read at once, while the 800 ms add is still held back, so the client cannot have finished
    // removing yet.
    const UpnpState right_after = upnp_get_status().state;
    const bool idle = wait_state(UpnpState::Idle, UpnpState::Idle, 5000).state == UpnpState::Idle;
    // The router may already hold the entry although the client has no answer to its add. The stop
    // has to remove that entry too, hence exactly one delete.
    wait_until([&] { return router.entry_count() == 0; }, 3000);
    r.checkf(stop_ms < kQuickMs && right_after == UpnpState::Removing && idle && router.entry_count() == 0 &&
                 router.counts().deletes == 1,
             "upnp: stop during the add: returns in %llu ms, REMOVING, then IDLE with the router's entry deleted",
             static_cast<unsigned long long>(stop_ms));

    start_held_add(router, 500);
    // The same port again while the first add is pending: the call has to join the running
    // attempt.
    upnp_map_port(kPort, nullptr);
    s = wait_state(UpnpState::Mapped, UpnpState::Failed, 5000);
    r.check(s.state == UpnpState::Mapped && router.counts().adds == 1 && router.entry_count() == 1,
            "upnp: second start during the add: MAPPED once, no second add");
    r.check(stop_wait(router) && router.entry_count() == 0, "upnp: second start during the add: removed at stop");
}

void renewal_and_exit(SelftestReporter& r, UpnpMockRouter& router) {
    router.reset();
    // Renews each second, so the four seconds allowed below leave room for more than one renewal.
    upnp_set_renew_seconds(1);
    UpnpStatus s = start(kPort, nullptr, 5000);
    wait_until([&] { return router.counts().adds > 1; }, 4000);
    // A renewal repeats the add for the same port, so the adds grow while the table still holds
    // one entry.
    r.check(s.state == UpnpState::Mapped && router.counts().adds > 1 && router.entry_count() == 1,
            "upnp: lease renewed while mapped (the add repeated)");
    // Set back before the next mapping, so that the short interval serves this check alone.
    upnp_set_renew_seconds(0);
    stop_wait(router);
    // Clears the counts, so the single delete expected below can only be the shutdown's.
    router.reset();

    s = start(kPort, nullptr, 5000);
    // No unmap comes first: the shutdown itself has to remove the mapping within its time limit.
    const bool ended = upnp_shutdown(kUpnpShutdownMs);
    r.check(s.state == UpnpState::Mapped && ended && router.entry_count() == 0 && router.counts().deletes == 1,
            "upnp: shutdown (the exit path): mapping removed, thread ended");
    r.check(upnp_get_status().state == UpnpState::Idle, "upnp: after shutdown: IDLE");
}

}  // namespace

// The refused add counts as well: one with a lease, one without, makes two. The router must have
// been reset before the mapping, or earlier adds spoil the count. A lease of 0 stands for a
// permanent forwarding, and both the client and the router must report it.
bool selftest_upnp_lease_refused_then_permanent(const UpnpStatus& status, UpnpMockRouter& router, uint16_t port) {
    const UpnpMockEntry entry = router.entry(port);
    return status.state == UpnpState::Mapped && status.lease == 0 && router.counts().adds == 2 && entry.in_use &&
           entry.lease == 0;
}

void selftest_upnp_permanent_only(SelftestReporter& r, UpnpMockRouter& router) {
    router.reset();
    router.set_permanent_only(true);
    const UpnpStatus s = start(kPort, nullptr, 5000);
    r.check(selftest_upnp_lease_refused_then_permanent(s, router, kPort),
            "upnp: lease refused (725): retried without a lease, MAPPED, permanent");
    r.check(stop_wait(router) && router.entry_count() == 0, "upnp: permanent mapping removed at stop");
}

int selftest_upnp() {
    const uint64_t began = now_ms();
    SelftestReporter report;
    // Set before anything else, so that no step searches the real network for a router.
    upnp_set_discovery_off(true);
    address_classes(report);
    // Not started yet when without_router gets it; that step only asks for its entry count.
    static UpnpMockRouter router;
    without_router(report, router);
    // Without the mock router the remaining steps have nothing to talk to, so the group ends with
    // this one failure added.
    if (!router.start()) {
        report.check(false, "upnp: mock router on 127.0.0.1");
        return report.failures();
    }
    upnp_set_igd_url(router.description_url().c_str());
    // mapping() does not reset the router itself, yet it checks for exactly one add and one
    // delete.
    router.reset();
    mapping(report, router);
    refusals(report, router);
    slow_router(report, router);
    renewal_and_exit(report, router);
    // Stopped only after the client's shutdown, which still needs the router to delete its entry.
    router.stop();
    upnp_set_igd_url(nullptr);
    std::printf("[selftest] upnp: %d failure(s) in %llu ms\n", report.failures(),
                static_cast<unsigned long long>(now_ms() - began));
    return report.failures();
}
