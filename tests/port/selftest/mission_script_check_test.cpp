// The files group's check of a mission script against its raw bytes, on scripts
// built here: the edges of the header's rules, a byte changed outside every field,
// and the cap on printed violations.
#include "port/src/selftest/mission_script_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

using platform::store_be16;

// Byte offsets into a raw script. Commands follow the 304-byte header at 16 bytes each, so command
// 3 starts at 304 + 16 * 3 = 352.
constexpr size_t kScriptHeaderBytes = 304;
constexpr size_t kScriptPlacementsAt = 170;
constexpr size_t kScriptEntryA = 296, kScriptEntryB = 298;

// A script as on the disc: a zero header and 1,024 skipped commands.
std::vector<uint8_t> disc_script() {
    std::vector<uint8_t> raw(kMissionScriptBytes, 0);
    std::fill(raw.begin() + kScriptHeaderBytes, raw.end(), 0xFF);
    return raw;
}

// Writes x and z in the disc's big-endian order, so it must be given raw bytes, not a converted
// copy. Bytes 6 and 7 of each 8-byte placement stay as they were.
void place_unit(std::vector<uint8_t>& raw, int n, uint8_t mode, uint8_t base, int16_t x, int16_t z) {
    uint8_t* p = raw.data() + kScriptPlacementsAt + 8 * n;
    p[0] = mode;
    p[1] = base;
    store_be16(p + 2, static_cast<uint16_t>(x));
    store_be16(p + 4, static_cast<uint16_t>(z));
}

struct CheckedScript {
    MissionScriptStats stats;
    std::string out;
};

// Checks raw against its conversion, after change (when given) has altered the converted copy.
CheckedScript check_script(const std::vector<uint8_t>& raw, void (*change)(std::vector<uint8_t>&) = nullptr) {
    // The conversion works in place, so it gets a copy: the check still needs raw in disc order to
    // compare against.
    std::vector<uint8_t> host = raw;
    mission_script_convert(host.data());
    if (change) change(host);
    CheckedScript c;
    testing::internal::CaptureStdout();
    mission_script_check("t.lsc", raw.data(), host.data(), c.stats);
    c.out = testing::internal::GetCapturedStdout();
    return c;
}

// A script of accepted edge values must give no violation; each case then spoils a fresh copy of
// it in one place. As entries, both 0xFFF0 and 0 pass.
TEST(MissionScriptCheck, TheHeaderRulesHoldAtTheirEdges) {
    std::vector<uint8_t> raw = disc_script();
    store_be16(raw.data() + kScriptEntryA, 0xFFF0);  // no entry
    store_be16(raw.data() + kScriptEntryB, 0);
    // 1440 is half of 90 * 32 = 2880, so this unit stands on a corner of the map and x = 1441
    // below is just past the edge.
    place_unit(raw, 0, 1, 0, -1440, 1440);
    place_unit(raw, 1, 0, 7, 3000, 0);  // garrisoned: its position is not on the map
    const CheckedScript sound = check_script(raw);
    EXPECT_EQ(sound.stats.violations, 0u) << sound.out;
    EXPECT_EQ(sound.stats.header_values, 6u + 32u + 2u);

    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        const char* line;
    };
    // The two entries fail for different reasons: 0x138 is 312, which is 8 bytes into command 0
    // and not the start of a command, while 0x120 is 288, below the first command at 304. Base 8
    // is one past the base 7 accepted above.
    const Case cases[] = {
        {"x 1441", [](std::vector<uint8_t>& r) { place_unit(r, 2, 1, 0, 1441, 0); },
         "[files] t.lsc command 0: placement[2] outside the 90 x 32 map: (1441, 0)\n"},
        {"base 8", [](std::vector<uint8_t>& r) { place_unit(r, 3, 0, 8, 0, 0); },
         "[files] t.lsc command 0: placement[3] garrisoned in base 8\n"},
        {"an entry between commands", [](std::vector<uint8_t>& r) { store_be16(r.data() + kScriptEntryA, 0x138); },
         "[files] t.lsc command 0: entry A 0x138 is not a command\n"},
        {"an entry in the header", [](std::vector<uint8_t>& r) { store_be16(r.data() + kScriptEntryB, 0x120); },
         "[files] t.lsc command 0: entry B 0x120 is not a command\n"},
        {"a message id past the bank", [](std::vector<uint8_t>& r) { store_be16(r.data() + 158, 4791); },
         "[files] t.lsc command 0: win_msg[1] = 0x12B7 is not a message id\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> spoilt = raw;
        c.spoil(spoilt);
        const CheckedScript got = check_script(spoilt);
        EXPECT_EQ(got.stats.violations, 1u);
        EXPECT_EQ(got.out, c.line);
    }
}

TEST(MissionScriptCheck, AConvertedByteOutsideEveryFieldIsNamed) {
    // Byte 300 (0x12C) lies between entry B, which ends at 299, and the first command at 304.
    const CheckedScript got = check_script(disc_script(), [](std::vector<uint8_t>& host) { host[300] ^= 1; });
    EXPECT_EQ(got.stats.violations, 1u);
    EXPECT_EQ(got.out, "[files] t.lsc command 0: byte 0x12C changed but is in no listed field\n");
    // This is byte 170 + 40 + 3 = 213, the second half of placement 5's x, which is 0 in the raw
    // script.
    const CheckedScript swapped =
        check_script(disc_script(), [](std::vector<uint8_t>& host) { host[kScriptPlacementsAt + 8 * 5 + 3] = 7; });
    EXPECT_NE(swapped.out.find("placement[5] x/z differ from the raw values"), std::string::npos) << swapped.out;
}

TEST(MissionScriptCheck, OnlyTheFirst24ViolationsOfTheRunArePrintedButAllAreCounted) {
    std::vector<uint8_t> raw = disc_script();
    for (int n = 0; n < 20; ++n) raw[kScriptHeaderBytes + 16 * n] = 0x33;  // no kind of command
    // Both calls share these stats, so the counts add up: 20 + 20 violations over 2 scripts.
    MissionScriptStats stats;
    std::vector<uint8_t> host = raw;
    mission_script_convert(host.data());
    testing::internal::CaptureStdout();
    mission_script_check("t.lsc", raw.data(), host.data(), stats);
    mission_script_check("u.lsc", raw.data(), host.data(), stats);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stats.violations, 40u);
    EXPECT_EQ(stats.scripts, 2u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 24);
    EXPECT_NE(out.find("[files] t.lsc command 19: kind 0x33 is not a command (0, 0x4C marker, 0xFF skipped)\n"),
              std::string::npos);
    // The first script prints 20 lines, which leaves 24 - 20 = 4 for the second: its commands 0 to
    // 3.
    EXPECT_NE(out.find("[files] u.lsc command 3: kind 0x33"), std::string::npos);
    EXPECT_EQ(out.find("[files] u.lsc command 4:"), std::string::npos);
}

}  // namespace
