#pragma once
// Screens compared with reference pictures kept in the tree (tests/reference/<name>.png).
// A picture matches when few of its pixels differ from the reference by more than a
// driver's rounding: a missing layer (a window, a text, the scenery) changes far more.
// With TALVOR_UPDATE_REFERENCES=1 in the environment a test writes the pictures it
// compares as the new references instead.
#include <cstdint>
#include <string>

#include "tests/support/screen.h"

namespace test_support {

inline constexpr int kReferenceChannelTolerance = 24;
inline constexpr double kReferenceDifferingShare = 0.0005;  // of the picture's pixels

struct ReferenceMatch {
    bool matched = false;
    double differing = 1.0;  // the share of pixels beyond the tolerance
    std::string why;         // a sentence when it did not match
};

bool updating_references();
// The share of the top-left width x height pixels of two screens that differ beyond the tolerance.
double differing_share(const Screen& a, const Screen& b, uint32_t width, uint32_t height);
// The share of the top-left width x height pixels that are not black (beyond the tolerance).
double lit_share(const Screen& screen, uint32_t width, uint32_t height);
// The top-left width x height of the screen compared with the reference of that name.
ReferenceMatch match_reference(const Screen& screen, uint32_t width, uint32_t height, const std::string& name);
// Writes the top-left width x height of the screen as the reference of that name.
bool write_reference(const Screen& screen, uint32_t width, uint32_t height, const std::string& name);

}  // namespace test_support
