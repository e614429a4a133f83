/*
 * Turns the text form of the simulated network into numbers. parse_net_sim walks the text once,
 * matching a field name at each position and handing the digits after it to net_read_int, whose
 * end pointer tells it where to go on.
 */
#include "port/src/online/net_sim.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace online {

bool net_read_int(const char* text, const char** end, int* out) {
    char* stop = nullptr;
    errno = 0;
    const long n = std::strtol(text, &stop, 10);
    *end = stop;
    *out = 0;
    // Where long is as narrow as int, only errno shows the overflow, since strtol then returns the
    // nearest limit; the comparisons catch it where long is wider.
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    *out = static_cast<int>(n);
    return true;
}

bool parse_net_sim(const char* text, NetSimValues* out) {
    *out = NetSimValues{};
    if (text == nullptr || *text == '\0') return true;
    const struct {
        const char* name;
        int32_t NetSimValues::*field;
    } kFields[] = {{"lat=", &NetSimValues::latency_ms},
                   {"jitter=", &NetSimValues::jitter_ms},
                   {"loss=", &NetSimValues::loss_percent}};
    bool seen[std::size(kFields)] = {};
    const char* at = text;
    for (;;) {
        bool known = false;
        for (size_t i = 0; i < std::size(kFields); ++i) {
            const auto& f = kFields[i];
            const size_t length = std::strlen(f.name);
            if (std::strncmp(at, f.name, length) != 0) continue;
            const char* number = at + length;
            const char* end = nullptr;
            int value = 0;
            // "lat=,jitter=5" fails here: net_read_int returns true with 0 but has not moved.
            if (!net_read_int(number, &end, &value) || end == number) return false;
            // A field given twice counts where it first stands.
            if (!seen[i]) out->*f.field = value;
            seen[i] = true;
            at = end;
            known = true;
            break;
        }
        // A trailing comma also ends here, because no name matches the empty rest.
        if (!known) return false;
        if (*at == '\0') return true;
        if (*at++ != ',') return false;
    }
}

}  // namespace online
