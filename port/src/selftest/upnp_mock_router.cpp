/*
 * Plays a home router's UPnP side on a loopback port, so that port mapping can be tested without a
 * real one. One thread accepts a connection at a time, reads a request, answers it and closes. A
 * GET returns the device description, and a POST to the control path works on a small table of
 * mappings. Tests change the switches and read the table and counts from their own thread while it
 * runs, so that shared state is guarded by one mutex.
 */
#include "port/src/selftest/upnp_mock_router.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/src/system/os_services.h"

namespace {

// The buffer has one byte more than this for the terminator, as the request is searched as a C
// string.
constexpr size_t kRequestMax = 8191;
// The serving thread looks at the stop flag between waits, so an idle stop() takes about this long
// at most.
constexpr int kAcceptWaitMs = 50;
constexpr const char* kService = "urn:schemas-upnp-org:service:WANIPConnection:1";
constexpr const char* kSoapType = "text/xml; charset=\"utf-8\"";
constexpr const char* kEnvelopeStart =
    "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>";
constexpr const char* kEnvelopeEnd = "</s:Body></s:Envelope>\r\n";
// The control URL of the WANIPConnection service must stay the path that handle() matches; the
// other service's URLs lead to a 404.
constexpr const char* kDescription =
    "<?xml version=\"1.0\"?>\r\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major><minor>0</minor></specVersion>"
    "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
    "<friendlyName>Mock router</friendlyName><manufacturer>selftest</manufacturer><modelName>mock</modelName>"
    "<UDN>uuid:00000000-0000-0000-0000-000000000001</UDN><deviceList>"
    "<device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><friendlyName>WAN</friendlyName>"
    "<UDN>uuid:00000000-0000-0000-0000-000000000002</UDN><serviceList><service>"
    "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId><SCPDURL>/WANCfg.xml</SCPDURL>"
    "<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL></service></serviceList>"
    "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
    "<friendlyName>WAN connection</friendlyName><UDN>uuid:00000000-0000-0000-0000-000000000003</UDN>"
    "<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId><SCPDURL>/WANIPCn.xml</SCPDURL>"
    "<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL></service></serviceList>"
    "</device></deviceList></device></deviceList></device></root>\r\n";

// The text between the first <name> and the next "<"; empty when missing, open or longer than room.
std::string element(const char* text, const char* name, size_t room) {
    // Matches only a bare tag without attributes. The room counts a terminator, so 16 lets through
    // at most 15 characters.
    const std::string open = std::string("<") + name + ">";
    const char* at = std::strstr(text, open.c_str());
    if (at == nullptr) return "";
    at += open.size();
    const char* end = std::strchr(at, '<');
    if (end == nullptr || static_cast<size_t>(end - at) >= room) return "";
    return std::string(at, end);
}

// Announces that the connection closes, which holds because serve() closes it after a single
// answer.
std::string reply(int code, const char* type, const std::string& body) {
    char header[256];
    std::snprintf(header, sizeof header,
                  "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\nServer: mock/1.0 "
                  "UPnP/1.1\r\n\r\n",
                  code, code == 200 ? "OK" : "Internal Server Error", type, static_cast<int>(body.size()));
    return header + body;
}

std::string soap_reply(const char* action, const std::string& body) {
    return reply(200, kSoapType,
                 std::string(kEnvelopeStart) + "<u:" + action + "Response xmlns:u=\"" + kService + "\">" + body +
                     "</u:" + action + "Response>" + kEnvelopeEnd);
}

// UPnP control errors travel as a SOAP fault under HTTP status 500, with the UPnP code inside the
// detail element.
std::string soap_fault(int code, const char* text) {
    char fault[400];
    std::snprintf(fault, sizeof fault,
                  "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail><UPnPError "
                  "xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>%d</errorCode><errorDescription>%s"
                  "</errorDescription></UPnPError></detail></s:Fault>",
                  code, text);
    return reply(500, kSoapType, std::string(kEnvelopeStart) + fault + kEnvelopeEnd);
}

// The body's length from the header, or -1 without one.
long content_length(const char* request, const char* header_end) {
    // The search is case-sensitive, so three common spellings are tried. A match after the
    // header's end belongs to the body and doesn't count.
    for (const char* name : {"Content-Length:", "Content-length:", "content-length:"}) {
        const char* at = std::strstr(request, name);
        if (at != nullptr && at < header_end) return std::strtol(at + std::strlen(name), nullptr, 10);
    }
    return -1;
}

}  // namespace

// The system picks the port, which description_url() then uses. If the thread can't be started the
// listener is closed again, so a failed start leaves nothing open.
bool UpnpMockRouter::start() {
    listener_ = os_tcp_listen_loopback(&port_);
    if (listener_ < 0) return false;
    // Cleared before the thread exists, so no lock is needed and a router that was stopped can
    // start again.
    stop_ = false;
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        os_tcp_close(listener_);
        listener_ = -1;
        return false;
    }
    return true;
}

void UpnpMockRouter::stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    // The thread is joined before the listener is closed because serve() still waits on it. The
    // lock is already released here; holding it would block serve() at its stop test and the join
    // would never end.
    if (thread_.joinable()) thread_.join();
    os_tcp_close(listener_);
    listener_ = -1;
}

std::string UpnpMockRouter::description_url() const {
    char url[128];
    std::snprintf(url, sizeof url, "http://127.0.0.1:%u/rootDesc.xml", port_);
    return url;
}

// Puts back the table, counts, switches and delays but leaves the listener and the thread alone,
// so tests can reset between cases on the same port. The default address is from a range reserved
// for documentation.
void UpnpMockRouter::reset() {
    std::lock_guard<std::mutex> hold(lock_);
    external_ = "203.0.113.7";
    for (UpnpMockEntry& e : entries_) e = UpnpMockEntry{};
    counts_ = UpnpMockCounts{};
    permanent_only_ = refuse_readds_ = failing_queries_ = conflict_on_add_ = false;
    get_delay_ms_ = add_delay_ms_ = 0;
}

void UpnpMockRouter::set_external_address(const char* address) {
    std::lock_guard<std::mutex> hold(lock_);
    // Fifteen characters are the longest dotted IPv4 address.
    external_ = std::string(address).substr(0, 15);
}
void UpnpMockRouter::set_permanent_only(bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    permanent_only_ = on;
}
void UpnpMockRouter::set_refuse_readds(bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    refuse_readds_ = on;
}
void UpnpMockRouter::set_failing_queries(bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    failing_queries_ = on;
}
void UpnpMockRouter::set_conflict_on_add(bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    conflict_on_add_ = on;
}
void UpnpMockRouter::set_get_delay_ms(int ms) {
    std::lock_guard<std::mutex> hold(lock_);
    get_delay_ms_ = ms;
}
void UpnpMockRouter::set_add_delay_ms(int ms) {
    std::lock_guard<std::mutex> hold(lock_);
    add_delay_ms_ = ms;
}

// The caller must hold the lock, and finding doesn't take it because the mutex isn't recursive.
// Mappings are told apart by external port alone; the protocol isn't looked at.
UpnpMockEntry* UpnpMockRouter::find(uint16_t port) {
    for (UpnpMockEntry& e : entries_)
        if (e.in_use && e.port == port) return &e;
    return nullptr;
}

// Places a mapping directly, past the conflict and lease rules of a request. An entry with the
// same port is replaced, otherwise the first free one is used; with a full table nothing changes.
void UpnpMockRouter::put_entry(uint16_t port, const char* client, const char* description, int lease) {
    std::lock_guard<std::mutex> hold(lock_);
    UpnpMockEntry* e = find(port);
    for (int i = 0; e == nullptr && i < kEntries; ++i)
        if (!entries_[i].in_use) e = &entries_[i];
    if (e != nullptr) *e = UpnpMockEntry{true, port, client, description, lease};
}

// Answers a copy, so the caller can read it while the thread goes on changing the table.
UpnpMockEntry UpnpMockRouter::entry(uint16_t port) {
    std::lock_guard<std::mutex> hold(lock_);
    const UpnpMockEntry* e = find(port);
    return e != nullptr ? *e : UpnpMockEntry{};
}

int UpnpMockRouter::entry_count() {
    std::lock_guard<std::mutex> hold(lock_);
    int n = 0;
    for (const UpnpMockEntry& e : entries_) n += e.in_use ? 1 : 0;
    return n;
}

UpnpMockCounts UpnpMockRouter::counts() {
    std::lock_guard<std::mutex> hold(lock_);
    return counts_;
}

void UpnpMockRouter::serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stop_) return;
        }
        // A wait that ends without a connection answers a negative number and leads back to the
        // stop test.
        const int connection = os_tcp_accept_within(listener_, kAcceptWaitMs);
        if (connection < 0) continue;
        // Requests are handled one after another, so a delayed answer also holds up the next
        // connection and a stop().
        handle(connection);
        os_tcp_close(connection);
    }
}

// Holds the lock over the whole action, so a lookup and the change that follows are one step for
// the tests. For that reason it doesn't sleep itself but reports a slow add to handle().
std::string UpnpMockRouter::soap(const char* request, bool* slow_add) {
    // A missing port element reads as 0.
    const int port = std::atoi(element(request, "NewExternalPort", 16).c_str());
    std::lock_guard<std::mutex> hold(lock_);
    // The action is recognised by its name after the # sign, as the SOAPAction header carries it.
    if (std::strstr(request, "#GetExternalIPAddress")) {
        ++counts_.external_address;
        return soap_reply("GetExternalIPAddress", "<NewExternalIPAddress>" + external_ + "</NewExternalIPAddress>");
    }
    if (std::strstr(request, "#GetSpecificPortMappingEntry")) {
        // Counted before the refusal below, so failed queries show in the counts as well.
        ++counts_.queries;
        if (failing_queries_) return soap_fault(401, "Invalid Action");
        const UpnpMockEntry* e = find(static_cast<uint16_t>(port));
        if (e == nullptr) return soap_fault(714, "NoSuchEntryInArray");
        char body[400];
        std::snprintf(body, sizeof body,
                      "<NewInternalPort>%d</NewInternalPort><NewInternalClient>%s</NewInternalClient><NewEnabled>1"
                      "</NewEnabled><NewPortMappingDescription>%s</NewPortMappingDescription><NewLeaseDuration>%d"
                      "</NewLeaseDuration>",
                      e->port, e->client.c_str(), e->description.c_str(), e->lease);
        return soap_reply("GetSpecificPortMappingEntry", body);
    }
    if (std::strstr(request, "#AddPortMapping")) {
        const std::string client = element(request, "NewInternalClient", 64);
        const std::string description = element(request, "NewPortMappingDescription", 96);
        const int lease = std::atoi(element(request, "NewLeaseDuration", 16).c_str());
        ++counts_.adds;
        // Every answer to an add waits, a refusal as well as a success.
        *slow_add = add_delay_ms_ > 0;
        if (conflict_on_add_) return soap_fault(718, "ConflictInMappingEntry");
        // A lease of 0 means a permanent mapping, the only kind taken while this switch is on.
        if (permanent_only_ && lease != 0) return soap_fault(725, "OnlyPermanentLeasesSupported");
        UpnpMockEntry* e = find(static_cast<uint16_t>(port));
        // A second add by the same client renews its entry, unless re-adds are refused. Another
        // client's mapping on that port is a conflict and stays as it was.
        if (e != nullptr && (refuse_readds_ || e->client != client)) return soap_fault(718, "ConflictInMappingEntry");
        if (e == nullptr) {
            for (int i = 0; e == nullptr && i < kEntries; ++i)
                if (!entries_[i].in_use) e = &entries_[i];
        }
        if (e != nullptr) *e = UpnpMockEntry{true, static_cast<uint16_t>(port), client, description, lease};
        return soap_reply("AddPortMapping", "");
    }
    if (std::strstr(request, "#DeletePortMapping")) {
        ++counts_.deletes;
        UpnpMockEntry* e = find(static_cast<uint16_t>(port));
        if (e == nullptr) return soap_fault(714, "NoSuchEntryInArray");
        *e = UpnpMockEntry{};
        return soap_reply("DeletePortMapping", "");
    }
    return soap_fault(401, "Invalid Action");
}

void UpnpMockRouter::handle(int connection) {
    char request[kRequestMax + 1];
    size_t used = 0;
    const char* header_end = nullptr;
    long body = -1;
    for (;;) {
        const long n = os_tcp_receive(connection, request + used, kRequestMax - used);
        if (n <= 0) break;
        used += static_cast<size_t>(n);
        // The terminator is set after each piece because the searches below run over what has
        // arrived so far.
        request[used] = '\0';
        // The header's end is looked for until found once, and the body's length is read at that
        // moment only.
        if (header_end == nullptr && (header_end = std::strstr(request, "\r\n\r\n")) != nullptr)
            body = content_length(request, header_end);
        // Done when header and body are both in: a header of 200 bytes with its blank line and a
        // length of 300 ends at 500. Without a length the header's end is enough.
        if (header_end != nullptr &&
            (body < 0 || used >= static_cast<size_t>(header_end + 4 - request) + static_cast<size_t>(body)))
            break;
        if (used == kRequestMax) break;
    }
    if (header_end == nullptr) return;  // closed before the header's end: no answer
    std::string answer;
    if (std::strncmp(request, "GET ", 4) == 0) {
        int delay = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++counts_.gets;
            // The delay is copied under the lock and slept without it, so tests can use the
            // router's methods while an answer is held back.
            delay = get_delay_ms_;
        }
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // The space after the path makes it match as a whole, so a longer path that starts the
        // same isn't taken.
        if (std::strncmp(request + 4, "/rootDesc.xml ", 14) == 0) answer = reply(200, "text/xml", kDescription);
    } else if (std::strncmp(request, "POST /ctl/IPConn", 16) == 0) {
        bool slow_add = false;
        answer = soap(request, &slow_add);
        // By now the table already holds the new mapping, so a client that gives up waiting has
        // still changed it.
        if (slow_add) {
            int delay = 0;
            {
                std::lock_guard<std::mutex> hold(lock_);
                delay = add_delay_ms_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
    }
    // A GET for another path or any other kind of request leaves the answer empty and gets a 404.
    if (answer.empty()) answer = reply(404, "text/plain", "not found");
    os_tcp_send_all(connection, answer.data(), answer.size());
}
