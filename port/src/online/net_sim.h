#pragma once
// The simulated network's text, "lat=<ms>,jitter=<ms>,loss=<percent>", as the
// command line and PORT_NET_SIM give it, and the checked number reader both use.
#include <cstdint>

namespace online {

// The most the simulated network loses, in percent.
constexpr int32_t kMaxSimLossPercent = 90;

struct NetSimValues {
    int32_t latency_ms = 0, jitter_ms = 0, loss_percent = 0;
};

// The decimal number at the start of text, in *out, with *end just after it (text
// itself and 0 when there is none); false when the number does not fit an int, so
// that a huge value is refused instead of read as what it wraps to.
bool net_read_int(const char* text, const char** end, int* out);

// Fields "lat", "jitter" and "loss" separated by commas, in any order, each "name="
// and a whole number; missing fields are 0, a field given twice keeps its first
// number, and an empty text is no simulation. False for any other field, a field
// without its number, anything after a number or a number that does not fit (a
// misspelt field would otherwise simulate another network without a word); the
// ranges are the caller's.
bool parse_net_sim(const char* text, NetSimValues* out);

}  // namespace online
