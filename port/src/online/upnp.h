#pragma once
// Asks the home router, over UPnP, to forward a hosted session's UDP port to this
// PC. The work runs on a thread of its own (discovery and the router's requests
// take seconds); the main thread posts requests and reads the status. Forwardings
// are leased and renewed while hosting goes on, or permanent on a router that makes
// only those; either is removed when hosting ends, at exit and on the fatal path.
#include <cstdint>
#include <string>

enum class UpnpState : uint32_t { Idle = 0, Searching = 1, Mapped = 2, Failed = 3, Removing = 4 };
enum class UpnpFailKind : uint32_t {
    None = 0,
    NoRouter = 1,
    PortTaken = 2,
    Refused = 3,  // also: no answer, no thread, only permanent forwardings offered
    SharedAddress = 4,  // double NAT or carrier-grade NAT
    NoInternetAddress = 5,
    DiscoveryOff = 6,
};

struct UpnpStatus {
    UpnpState state = UpnpState::Idle;
    UpnpFailKind fail_kind = UpnpFailKind::None;
    int32_t code = 0;
    uint16_t port = 0;
    int32_t lease = 0;
    std::string external_address, lan_address, other_device;
    std::string message;  // the sentence for the player when failed
};

constexpr int kUpnpLeaseSeconds = 7200;
constexpr int kUpnpShutdownMs = 3000;

// 0, or -1 for port 0 or when no thread can run (the status then says so).
int upnp_map_port(uint16_t port, const char* description);
void upnp_unmap();
UpnpStatus upnp_get_status();
// Removes the forwarding and stops the thread: true when it stopped within the time.
bool upnp_shutdown(int timeout_ms);
const char* upnp_state_name(UpnpState state);
// -1 not an IPv4 text; 0 public; 1 private; 2 carrier-grade NAT; 3 other not on the internet.
int upnp_classify_ipv4(const char* text);

// Test hooks: a router description URL in place of discovery, discovery off, the renewal period.
void upnp_set_igd_url(const char* url);
void upnp_set_discovery_off(bool off);
void upnp_set_renew_seconds(int seconds);
