// Counts with their thousands grouped, as messages and overlays show them.
#include "platform/base/grouped_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(GroupedDigits, CommasEveryThreeDigitsFromTheRightAndTheFieldCuts) {
    struct Case {
        int64_t n;
        size_t size;
        const char* text;
    } const cases[] = {
        {0, 32, "0"},
        {999, 32, "999"},
        {1000, 32, "1,000"},
        {1094333, 32, "1,094,333"},
        {-1234, 32, "-1,234"},
        {std::numeric_limits<int64_t>::min(), 32, "-9,223,372,036,854,775,808"},
        {1094333, 6, "1,094"},  // cut to the field, still ended
        {1094333, 1, ""},
    };
    for (const Case& c : cases) {
        char out[32];
        std::memset(out, 'x', sizeof out);
        platform::grouped_digits(c.n, out, c.size);
        EXPECT_EQ(std::string(out), c.text) << c.n << " in " << c.size;
    }
}

}  // namespace
