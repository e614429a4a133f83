#pragma once
// The join code that a host's player reads out to the other player: eight
// characters from an alphabet without look-alikes. It never travels over the
// network; both sides stretch it into the key of their handshake.
#include <cstddef>

namespace online {

constexpr size_t kJoinCodeLength = 8;
constexpr size_t kTypedCodeMax = 32;  // a normalised typed code keeps at most this many characters
inline constexpr char kJoinCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Eight characters and a terminator into out, from the kernel's random source only:
// false (and out empty) when it cannot give bytes, so that no guessable code is made.
bool net_make_join_code(char out[kJoinCodeLength + 1]);

// A typed code as both sides use it: blanks and "-" left out, a..z made upper case,
// at most 32 characters, terminated.
void net_normalize_join_code(const char* typed, char out[kTypedCodeMax + 1]);

}  // namespace online
