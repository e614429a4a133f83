// The movie check's search for its own decode in what the AI was fed, on streams
// made here: a capture that starts before the sound, one that starts late, the
// crossed channels, and captures or decodes too short to hold 2000 samples.
#include "port/src/selftest/thp_capture_align.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kQuiet = 300;  // the decode's samples before its first loud one

struct Channels {
    std::vector<int16_t> first, second;
    ThpSamples view() const { return {first.data(), second.data(), static_cast<uint32_t>(first.size())}; }
};

// A decode of n samples: quiet (within 199) for its first 300, loud after.
Channels decode(uint32_t n) {
    Channels d;
    for (uint32_t i = 0; i < n; ++i) {
        d.first.push_back(static_cast<int16_t>(i < kQuiet ? (i % 2 ? 199 : -199) : 1000 + 7 * i % 9000));
        d.second.push_back(static_cast<int16_t>(-3 * static_cast<int32_t>(i % 5000)));
    }
    return d;
}

// What the AI was fed: `lead` silent pairs, then the decode from its sample `from`,
// with the channels crossed as the AI carries them.
Channels capture(const Channels& d, uint32_t lead, uint32_t from) {
    Channels c;
    c.first.assign(lead, 0);
    c.second.assign(lead, 0);
    for (uint32_t i = from; i < d.first.size(); ++i) {
        c.first.push_back(d.second[i]);
        c.second.push_back(d.first[i]);
    }
    return c;
}

TEST(ThpCaptureAlign, FindsTheFirstLoudSampleOfTheDecodeInTheCapture) {
    const Channels d = decode(6000);
    struct Case {
        const char* what;
        uint32_t lead, from;
        int64_t at;
    };
    const Case cases[] = {
        {"the capture starts before the sound", 1234, 0, 1234 + kQuiet},
        {"the capture starts late, inside the quiet part", 0, 100, kQuiet - 100},
        {"the capture starts with the loud part", 0, kQuiet, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThpAlignment a = thp_capture_align(d.view(), capture(d, c.lead, c.from).view());
        EXPECT_EQ(a.loud, kQuiet);
        EXPECT_EQ(a.at, c.at);
    }
}

TEST(ThpCaptureAlign, FindsNothingWhereTheChannelsOrTheLengthsDoNotFit) {
    const Channels d = decode(6000);
    Channels straight = capture(d, 10, 0);
    straight.first.swap(straight.second);
    EXPECT_EQ(thp_capture_align(d.view(), straight.view()).at, -1);

    Channels short_capture = capture(d, 0, kQuiet);
    short_capture.first.resize(1999);
    short_capture.second.resize(1999);
    EXPECT_EQ(thp_capture_align(d.view(), short_capture.view()).at, -1);

    const Channels short_decode = decode(2000);
    EXPECT_EQ(thp_capture_align(short_decode.view(), capture(short_decode, 0, 0).view()).at, -1);
}

TEST(ThpCaptureAlign, AQuietDecodeIsSearchedFromTheLastSampleLookedAt) {
    Channels d = decode(3000);
    for (int16_t& s : d.first) s = 5;
    const ThpAlignment a = thp_capture_align(d.view(), capture(d, 40, 0).view());
    EXPECT_EQ(a.loud, 3000u - kThpAlignSamples - 1);
    EXPECT_EQ(a.at, 40 + a.loud);
}

}  // namespace
