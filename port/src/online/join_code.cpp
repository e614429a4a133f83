/*
 * Draws a random join code and reduces a typed one to a single spelling, so that "abcd-efgh" and
 * "ABCDEFGH" come out equal.
 */
#include "port/src/online/join_code.h"

#include <sodium.h>

#include <cstdint>

#include "port/src/system/os_services.h"

namespace online {

static_assert(sizeof kJoinCodeAlphabet - 1 == 32, "a code byte picks its character modulo 32");

bool net_make_join_code(char out[kJoinCodeLength + 1]) {
    uint8_t bytes[kJoinCodeLength];
    out[0] = '\0';
    if (!os_random_bytes(bytes, sizeof bytes)) return false;
    // 256 is a multiple of 32, so the remainder favours no character: byte 37 gives index 5, 'F'.
    for (size_t k = 0; k < kJoinCodeLength; ++k) out[k] = kJoinCodeAlphabet[bytes[k] % 32];
    out[kJoinCodeLength] = '\0';
    sodium_memzero(bytes, sizeof bytes);
    return true;
}

void net_normalize_join_code(const char* typed, char out[kTypedCodeMax + 1]) {
    size_t n = 0;
    // Null gives an empty code; skipped blanks and hyphens do not count towards the limit.
    for (const char* c = typed; c != nullptr && *c != '\0' && n < kTypedCodeMax; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '-') continue;
        out[n++] = (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
    }
    out[n] = '\0';
}

}  // namespace online
