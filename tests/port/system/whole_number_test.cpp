// The readers of numbers typed by the user: all of the text or nothing, every value
// of an int32_t and none beyond it, however many leading zeros it is spelt with.
#include <gtest/gtest.h>

#include <cstdint>

#include "port/src/system/whole_number.h"

namespace {

struct NumberCase {
    const char* text;
    bool taken;
    int32_t value;
};

void expect_reads(bool (*reader)(const char*, int32_t*), const NumberCase& c) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    int32_t out = 12345;
    EXPECT_EQ(reader(c.text, &out), c.taken);
    EXPECT_EQ(out, c.taken ? c.value : 12345) << "a refusal leaves the number as it was";
}

TEST(WholeNumber, TakesDigitsAloneUpToTheLargestInt) {
    const NumberCase cases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"2147483647", true, INT32_MAX},
        {"0002147483647", true, INT32_MAX},
        {"2147483648", false, 0},
        {"4294967297", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"10x", false, 0},
        {nullptr, false, 0},
    };
    for (const NumberCase& c : cases) expect_reads(read_whole_number, c);
}

TEST(SignedWholeNumber, TakesEveryIntWithLeadingZerosOnEitherSide) {
    const NumberCase cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"-5", true, -5},
        {"-005", true, -5},
        {"2147483647", true, INT32_MAX},
        {"-2147483647", true, -INT32_MAX},
        {"-02147483647", true, -INT32_MAX},
        // The one int whose magnitude is no int: taken however it is spelt.
        {"-2147483648", true, INT32_MIN},
        {"-02147483648", true, INT32_MIN},
        {"-0000002147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"02147483648", false, 0},
        {"-2147483649", false, 0},
        {"-02147483649", false, 0},
        {"-4294967296", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"+1", false, 0},
        {"- 1", false, 0},
        {"-1-", false, 0},
        {"", false, 0},
        {nullptr, false, 0},
    };
    for (const NumberCase& c : cases) expect_reads(read_signed_whole_number, c);
}

}  // namespace
