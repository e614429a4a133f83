/*
 * Keeps one worker thread that carries out the latest map or unmap request and renews the lease it
 * holds. The public functions only write the request into the shared record, raise its generation
 * and wake the thread; the thread copies the request, unlocks, talks to the router and publishes a
 * status. A result is shown only while its generation is still the newest, so a slow answer cannot
 * overwrite a later request's status. One mutex guards the record, and the thread makes its
 * network calls without holding it. Shutdown posts an unmap before it sets the stop flag, so the
 * forwarding is removed before the thread ends.
 */
#include "port/src/online/upnp.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/base/env_switches.h"
#include "port/src/crash/crash_handler.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDiscoveryWaitMs = 2000;
constexpr unsigned char kDiscoveryTtl = 2;
constexpr int kIdleWaitSeconds = 60;
// The wait after a failed renewal. With a lease of 7200 seconds renewed after 3600, about an hour
// is left for tries a minute apart before the lease runs out.
constexpr int kRetrySeconds = 60;
constexpr int kDefaultRenewSeconds = 3600;
constexpr int kPortTaken = 718;
// This code and the next two make add_forwarding try again without a lease.
constexpr int kInvalidArgs = 402;
constexpr int kActionFailed = 501;
constexpr int kOnlyPermanentLeases = 725;
constexpr size_t kMaxMessage = 239;
constexpr size_t kMaxDescription = 95;
constexpr const char* kDefaultDescription = "Marrowgate Kingdom versus";
constexpr const char* kUdp = "UDP";

enum class RequestKind { Map, Unmap };

// The one record that the callers and the thread share. Requests, flags and the published status
// are touched under the lock; the router's data is used by the thread without it.
struct Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    // started stays true until the thread is joined, while exited is set by the thread itself as
    // it leaves its loop; both true means a finished thread that still has to be joined.
    bool started = false, exited = false, stop = false;
    // Each request raises generation, and the thread sets handled to the one it finished.
    // Different values mean work is waiting; requests posted in between are skipped, as only the
    // latest is kept.
    uint64_t generation = 0, handled = 0;
    RequestKind kind = RequestKind::Unmap;
    uint16_t port = 0;
    std::string description;
    // True while the thread works with the lock released, so upnp_unmap can tell that a forwarding
    // may be in the making although active is still false.
    bool busy = false;
    UpnpStatus status;
    // Owned by the thread while it runs.
    bool active = false;
    // What the router holds now, which can differ from the requested port above until the thread
    // has handled the request.
    uint16_t active_port = 0;
    std::string active_description;
    UpnpStatus active_status;
    Clock::time_point renew_at{};
    bool renew_set = false;
    UPNPUrls urls{};
    IGDdatas data{};
    // True while urls holds strings that free_router must release.
    bool router_valid = false;
    char lan[64] = "";
    // Test overrides.
    std::string igd_url;
    bool discovery_off = false;
    int renew_seconds = kDefaultRenewSeconds;
    bool exit_handler = false;
};

Shared& shared() {
    static Shared* s = new Shared;  // outlives every static: the exit handler still uses it
    return *s;
}

// The status of the request with generation g, published only while it is the latest.
void publish(uint64_t g, const UpnpStatus& status) {
    // Takes the lock itself, so it must be called without it: the mutex is not recursive.
    Shared& s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    if (g == s.generation) s.status = status;
}

// Asked between the router's slow requests, so that a map overtaken by a newer request or a stop
// gives up early.
bool still_latest(uint64_t g) {
    Shared& s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    return g == s.generation && !s.stop;
}

UpnpStatus failed(UpnpStatus status, UpnpFailKind kind, int32_t code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Takes the status by value and hands back a failed copy, so the port and addresses gathered so
// far stay in it. Nothing is shown until the caller publishes it. A text over 239 characters is
// cut.
UpnpStatus failed(UpnpStatus status, UpnpFailKind kind, int32_t code, const char* format, ...) {
    char text[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    status.state = UpnpState::Failed;
    status.fail_kind = kind;
    status.code = code;
    status.lease = 0;
    status.message = text;
    return status;
}

void free_router() {
    Shared& s = shared();
    if (s.router_valid) FreeUPNPUrls(&s.urls);
    s.router_valid = false;
    s.lan[0] = '\0';
}

// 0 found; else the failure's kind.
UpnpFailKind find_router(const std::string& url, bool discovery_off) {
    Shared& s = shared();
    free_router();
    if (url.empty()) {
        if (discovery_off) return UpnpFailKind::DiscoveryOff;
        int error = 0;
        UPNPDev* devices = upnpDiscover(kDiscoveryWaitMs, nullptr, nullptr, 0, 0, kDiscoveryTtl, &error);
        if (devices == nullptr) return UpnpFailKind::NoRouter;
        const int found = UPNP_GetValidIGD(devices, &s.urls, &s.data, s.lan, sizeof s.lan);
        freeUPNPDevlist(devices);
        if (found == 0) return UpnpFailKind::NoRouter;
        if (found != 1 && found != 2) {
            // The search has filled the URLs for an unusable device too. They are released here
            // because router_valid is still false, and free_router would pass over them.
            FreeUPNPUrls(&s.urls);
            return UpnpFailKind::NoRouter;
        }
    } else if (UPNP_GetIGDFromUrl(url.c_str(), &s.urls, &s.data, s.lan, sizeof s.lan) != 1) {
        return UpnpFailKind::NoRouter;
    }
    s.router_valid = true;
    return UpnpFailKind::None;
}

// Adds the forwarding with a lease, or permanently when the router takes only
// that; the lease it got goes to *lease (0 = permanent). The UPnP result.
int add_forwarding(uint16_t port, const std::string& description, int32_t* lease) {
    Shared& s = shared();
    const std::string p = std::to_string(port);
    const auto add = [&](const char* duration) {
        return UPNP_AddPortMapping(s.urls.controlURL, s.data.first.servicetype, p.c_str(), p.c_str(), s.lan,
                                   description.c_str(), kUdp, nullptr, duration);
    };
    *lease = kUpnpLeaseSeconds;
    // A router that answers 725, for example, is asked again with duration "0"; the lease then
    // reads 0, and map() sets no renewal. Other results, success included, go straight back to the
    // caller.
    const int result = add(std::to_string(kUpnpLeaseSeconds).c_str());
    if (result != kInvalidArgs && result != kActionFailed && result != kOnlyPermanentLeases) return result;
    // A permanent forwarding is removed at the end of hosting, at exit and on a crash like a leased one.
    *lease = 0;
    return add("0");
}

void remove_forwarding() {
    Shared& s = shared();
    // Needs the router found by the map that made the forwarding, so the thread calls this before
    // a new search replaces the URLs.
    if (s.router_valid && s.active) {
        const std::string p = std::to_string(s.active_port);
        UPNP_DeletePortMapping(s.urls.controlURL, s.data.first.servicetype, p.c_str(), kUdp, nullptr);
    }
    // The lock is taken only after the network call; other threads read active under it.
    std::lock_guard<std::mutex> hold(s.lock);
    s.active = false;
    s.renew_set = false;
}

// Runs one map request from search to forwarding, on the thread and without the lock. Each failure
// ends it with a published status; being overtaken ends it silently, since the newer request sets
// the status.
void map(uint64_t g, uint16_t port, const std::string& description, const std::string& url, bool discovery_off,
         int renew_seconds) {
    Shared& s = shared();
    UpnpStatus status;
    status.state = UpnpState::Searching;
    status.port = port;
    const UpnpFailKind router = find_router(url, discovery_off);
    if (router == UpnpFailKind::DiscoveryOff)
        return publish(g, failed(status, router, 0, "UPnP discovery is turned off in this run."));
    if (router != UpnpFailKind::None)
        return publish(g, failed(status, router, 0,
                                 "No UPnP router answered (UPnP may be off in the router's settings): forward UDP port "
                                 "%u by hand or use a VPN.",
                                 port));
    if (!still_latest(g)) return;
    status.lan_address = s.lan;
    publish(g, status);

    char external[64] = "";
    // A router that does not tell its address is no failure: the checks below are skipped and the
    // forwarding is still tried.
    if (UPNP_GetExternalIPAddress(s.urls.controlURL, s.data.first.servicetype, external) == 0) {
        status.external_address = external;
        const int kind = upnp_classify_ipv4(external);
        if (external[0] == '\0' || std::strcmp(external, "0.0.0.0") == 0)
            return publish(g, failed(status, UpnpFailKind::NoInternetAddress, 0,
                                     "The router has no internet address (it does not seem to be connected), so it "
                                     "cannot forward the port."));
        if (kind == 2)
            return publish(g, failed(status, UpnpFailKind::SharedAddress, 0,
                                     "Your router's internet address (%s) is shared by your provider (carrier-grade "
                                     "NAT), so no port forwarding can reach this PC: use a VPN.",
                                     external));
        if (kind == 1 || kind == 3)
            return publish(g, failed(status, UpnpFailKind::SharedAddress, 0,
                                     "Your router's internet address (%s) is a private one, so another router sits in "
                                     "front of it (double NAT): forward UDP port %u on that outer router too, or use "
                                     "a VPN.",
                                     external, port));
    }
    // The last point to give up with nothing to undo: from here on the router may be changed.
    if (!still_latest(g)) return;

    const std::string p = std::to_string(port);
    char client[64] = "", client_port[16] = "", existing_description[96] = "", enabled[8] = "", lease[16] = "";
    const bool exists = UPNP_GetSpecificPortMappingEntry(s.urls.controlURL, s.data.first.servicetype, p.c_str(), kUdp,
                                                         nullptr, client, client_port, existing_description, enabled,
                                                         lease) == 0 &&
                        client[0] != '\0';
    // An entry that already leads to this PC and the same port is let through, as one left by an
    // earlier run would be. An entry for another device, or for another port on this PC, is left
    // alone.
    if (exists && (std::strcmp(client, s.lan) != 0 || std::atoi(client_port) != port)) {
        status.other_device = client;
        return publish(g, failed(status, UpnpFailKind::PortTaken, kPortTaken,
                                 "UDP port %u on the router is already forwarded to another device (%s): pick another "
                                 "port, or free it in the router's settings.",
                                 port, client));
    }
    int32_t granted = 0;
    int result = add_forwarding(port, description, &granted);
    // The entry was found above to be this PC's own, so when the router will not overwrite it, it
    // may be deleted and added afresh. Without an entry seen before, a taken port is never
    // deleted.
    if (exists && result == kPortTaken) {
        UPNP_DeletePortMapping(s.urls.controlURL, s.data.first.servicetype, p.c_str(), kUdp, nullptr);
        result = add_forwarding(port, description, &granted);
    }
    if (result == kPortTaken)
        return publish(g, failed(status, UpnpFailKind::PortTaken, kPortTaken,
                                 "UDP port %u on the router is already used by another forwarding: pick another port, "
                                 "or free it in the router's settings.",
                                 port));
    // Negative results come from the library when the exchange itself failed; positive ones are
    // the router's UPnP error codes, which strupnperror can put into words.
    if (result < 0)
        return publish(g, failed(status, UpnpFailKind::Refused, result,
                                 "The router did not answer the request to forward UDP port %u: forward it by hand in "
                                 "the router's settings, or use a VPN.",
                                 port));
    if (result > 0) {
        const char* why = strupnperror(result);
        return publish(g, failed(status, UpnpFailKind::Refused, result,
                                 "The router refused to forward UDP port %u (UPnP error %d, %s): forward it by hand in "
                                 "the router's settings, or use a VPN.",
                                 port, result, why != nullptr ? why : "unknown error"));
    }
    status.state = UpnpState::Mapped;
    status.lease = granted;
    std::lock_guard<std::mutex> hold(s.lock);
    // Recorded even when a newer request has come meanwhile: the router now holds the forwarding,
    // and the thread's next turn can remove it only if active says so. Only the visible status
    // depends on the generation.
    s.active = true;
    s.active_port = port;
    s.active_description = description;
    s.active_status = status;
    s.renew_at = Clock::now() + std::chrono::seconds(renew_seconds);
    // A permanent forwarding (lease 0) gets no renewal time.
    s.renew_set = granted != 0;
    if (g == s.generation) s.status = status;
}

// Adds the same forwarding again, which starts its lease anew. After a failure active stays true
// and the next try comes in 60 seconds.
void renew() {
    Shared& s = shared();
    int32_t lease = 0;
    const int result = add_forwarding(s.active_port, s.active_description, &lease);
    std::lock_guard<std::mutex> hold(s.lock);
    s.renew_at = Clock::now() + std::chrono::seconds(result == 0 ? s.renew_seconds : kRetrySeconds);
    if (result == 0) {
        s.renew_set = lease != 0;  // a permanent forwarding needs no renewals
        s.active_status.lease = lease;
        // A request posted during the renewal may have set the status to searching or removing;
        // that one is left as it is.
        if (s.status.state == UpnpState::Mapped) s.status.lease = lease;
    }
    std::printf("[upnp] forwarding of UDP port %u %s\n", s.active_port,
                result == 0 ? "renewed" : "could not be renewed: trying again in a minute");
}

void thread_main() {
    Shared& s = shared();
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        // Stop is looked at only when no request is waiting, so the unmap that upnp_shutdown posts
        // is carried out before the thread leaves.
        if (s.generation == s.handled) {
            if (s.stop) break;
            if (s.active && s.renew_set && Clock::now() >= s.renew_at) {
                s.busy = true;
                hold.unlock();
                renew();
                hold.lock();
                s.busy = false;
                continue;
            }
            // Sleeps until the renewal is due, or a minute when there is none. A new request wakes
            // it sooner, and after any wake the loop checks everything again.
            const auto until = s.active && s.renew_set ? s.renew_at
                                                       : Clock::now() + std::chrono::seconds(kIdleWaitSeconds);
            s.wake.wait_until(hold, until);
            continue;
        }
        // The request is copied under the lock, since the public functions may overwrite it while
        // the thread works unlocked.
        const uint64_t g = s.generation;
        const RequestKind kind = s.kind;
        const uint16_t port = s.port;
        const std::string description = s.description;
        std::string url = s.igd_url;
        if (url.empty())
            if (const char* env = platform::env_switch_nonempty(platform::EnvSwitch::UpnpIgdUrl)) url = env;
        const bool discovery_off = s.discovery_off;
        const int renew_seconds = s.renew_seconds;
        s.busy = true;
        hold.unlock();
        // A forwarding for another port goes before the new one is made, so at most one is held.
        // With 5000 active, a map of 6000 first deletes 5000; a map of 5000 keeps it.
        if (s.active && (kind == RequestKind::Unmap || s.active_port != port)) remove_forwarding();
        if (kind == RequestKind::Map) {
            // The router already forwards this port, as after an unmap and a map in quick
            // succession: the kept status is shown again without asking the router.
            if (s.active && s.active_port == port) publish(g, s.active_status);
            else map(g, port, description, url, discovery_off, renew_seconds);
        } else {
            publish(g, UpnpStatus{});
        }
        hold.lock();
        s.busy = false;
        // Set to g and not to the current generation: if 3 was handled while 4 and 5 were posted,
        // the next turn sees 5 waiting and takes it.
        s.handled = g;
        s.wake.notify_all();
    }
    s.exited = true;
    s.wake.notify_all();
    hold.unlock();
    // Comes after the unlock, as only this thread uses the URLs here; whoever joins it knows they
    // are released.
    free_router();
}

void exit_handler() { upnp_shutdown(kUpnpShutdownMs); }

// On the fatal path the thread may be stuck anywhere: the forwarding is deleted from
// the crashing thread, without waiting for a lock that may never come free.
void remove_on_crash() {
    Shared& s = shared();
    std::unique_lock<std::mutex> hold(s.lock, std::try_to_lock);
    // Gives up when another thread holds the lock, or when there is no forwarding to delete.
    if (!hold.owns_lock() || !s.active || !s.router_valid) return;
    const std::string port = std::to_string(s.active_port);
    // The strings are copied while the lock is held, so the request below can run after it is
    // released.
    const std::string control = s.urls.controlURL != nullptr ? s.urls.controlURL : "";
    const std::string service = s.data.first.servicetype;
    hold.unlock();
    UPNP_DeletePortMapping(control.c_str(), service.c_str(), port.c_str(), kUdp, nullptr);
}

}  // namespace

const char* upnp_state_name(UpnpState state) {
    switch (state) {
    case UpnpState::Idle: return "idle";
    case UpnpState::Searching: return "searching";
    case UpnpState::Mapped: return "mapped";
    case UpnpState::Failed: return "failed";
    case UpnpState::Removing: return "removing";
    }
    return "?";
}

int upnp_classify_ipv4(const char* text) {
    unsigned part[4];
    int at = 0;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') return -1;
        unsigned v = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
            // Checked after each digit, so a long run of digits stops at once and the value cannot
            // overflow.
            if (++digits > 3 || v > 255) return -1;
        }
        part[at++] = v;
        if (i < 3) {
            if (*p != '.') return -1;
            ++p;
        }
    }
    if (*p != '\0') return -1;
    const unsigned a = part[0], b = part[1], c = part[2];
    if (a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168)) return 1;
    if (a == 100 && b >= 64 && b <= 127) return 2;
    if (a == 0 || a == 127 || (a == 169 && b == 254) || (a == 192 && b == 0 && c == 0) ||
        (a == 198 && (b == 18 || b == 19)) || a >= 224)
        return 3;
    return 0;
}

int upnp_map_port(uint16_t port, const char* description) {
    if (port == 0) return -1;
    Shared& s = shared();
    std::unique_lock<std::mutex> hold(s.lock);
    if (s.started && s.exited) {
        hold.unlock();
        // A finished thread must be joined before a new one is assigned to the same object, or
        // std::thread would end the program.
        s.thread.join();
        hold.lock();
        s.started = s.exited = false;
    }
    if (!s.started) {
        try {
            s.stop = false;
            // The new thread first waits for the lock held here, so it starts its loop with the
            // request below already posted.
            s.thread = std::thread(thread_main);
            s.started = true;
        } catch (const std::system_error&) {
            s.status = UpnpStatus{};
            s.status.state = UpnpState::Failed;
            s.status.port = port;
            s.status.message = "UPnP could not start (no thread).";
            return -1;
        }
        // The exit steps are registered once per run, however often the thread is started again.
        if (!s.exit_handler) {
            s.exit_handler = true;
            std::atexit(exit_handler);
            crash_add_exit_step(remove_on_crash);
        }
    }
    // After a shutdown that ran out of time the old thread may still be working; clearing the flag
    // under the lock lets it go on with this request.
    s.stop = false;
    ++s.generation;
    s.kind = RequestKind::Map;
    s.port = port;
    s.description = description != nullptr && description[0] != '\0'
                        ? std::string(description).substr(0, kMaxDescription)
                        : kDefaultDescription;
    // When the port is already forwarded, the shown status stays until the thread publishes the
    // kept one.
    if (!(s.active && s.active_port == port)) {
        s.status = UpnpStatus{};
        s.status.state = UpnpState::Searching;
        s.status.port = port;
    }
    s.wake.notify_all();
    return 0;
}

void upnp_unmap() {
    Shared& s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    // Without a running thread nobody would take the request, so the status goes straight to idle.
    if (!s.started || s.exited) {
        s.status = UpnpStatus{};
        return;
    }
    ++s.generation;
    s.kind = RequestKind::Unmap;
    // Shows removing while the thread is at work or holds a forwarding; it turns to idle once the
    // thread has handled the request.
    if (s.busy || s.active) {
        const uint16_t port = s.status.port;
        s.status = UpnpStatus{};
        s.status.state = UpnpState::Removing;
        s.status.port = port;
    } else {
        s.status = UpnpStatus{};
    }
    s.wake.notify_all();
}

UpnpStatus upnp_get_status() {
    Shared& s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.status;
}

bool upnp_shutdown(int timeout_ms) {
    Shared& s = shared();
    {
        // The lock is released at the end of this block because upnp_unmap takes it again.
        std::unique_lock<std::mutex> hold(s.lock);
        if (!s.started) return true;
    }
    upnp_unmap();
    std::unique_lock<std::mutex> hold(s.lock);
    s.stop = true;
    s.wake.notify_all();
    // On a timeout the thread is neither joined nor marked as ended, so a later shutdown or map
    // can still join it.
    if (!s.wake.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return s.exited; })) return false;
    hold.unlock();
    s.thread.join();
    hold.lock();
    s.started = s.exited = false;
    return true;
}

// Read when the thread takes its next request. Null or an empty text goes back to the environment
// switch, and without that to discovery.
void upnp_set_igd_url(const char* url) {
    std::lock_guard<std::mutex> hold(shared().lock);
    shared().igd_url = url != nullptr ? url : "";
}

void upnp_set_discovery_off(bool off) {
    std::lock_guard<std::mutex> hold(shared().lock);
    shared().discovery_off = off;
}

// Counts from the next new forwarding or successful renewal; a renewal time already set does not
// move. Zero or less restores 3600.
void upnp_set_renew_seconds(int seconds) {
    std::lock_guard<std::mutex> hold(shared().lock);
    shared().renew_seconds = seconds > 0 ? seconds : kDefaultRenewSeconds;
}
