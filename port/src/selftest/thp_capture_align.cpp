/*
 * Skips the decode's quiet start, then tries every capture position in turn until a full window
 * agrees on both channels.
 */
#include "port/src/selftest/thp_capture_align.h"

#include <cstdlib>

namespace {
constexpr int32_t kLoudSample = 199;
}  // namespace

ThpAlignment thp_capture_align(const ThpSamples& decoded, const ThpSamples& captured) {
    ThpAlignment found{0, -1};
    const uint32_t searched = decoded.count > kThpAlignSamples ? decoded.count - kThpAlignSamples : 0;
    // A reference, so the loop fills in the answer itself.
    uint32_t& u = found.loud;
    while (u + 1 < searched && std::abs(decoded.first[u]) <= kLoudSample) ++u;
    // The loud position is already set here; only the capture position stays -1.
    if (decoded.count <= kThpAlignSamples || captured.count < kThpAlignSamples) return found;
    for (uint32_t p = 0; p + kThpAlignSamples <= captured.count; ++p) {
        bool match = true;
        for (uint32_t i = 0; i < kThpAlignSamples && match; ++i)
            match = captured.second[p + i] == decoded.first[u + i] && captured.first[p + i] == decoded.second[u + i];
        if (match) {
            found.at = p;
            return found;
        }
    }
    return found;
}
