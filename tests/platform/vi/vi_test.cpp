// The SDK's retrace wait: the host's pacer runs first, then the count grows and
// the pre- and post-retrace callbacks see the new count, in that order.
#include <gtest/gtest.h>

#include <string>

#include "platform/vi/vi.h"

namespace {

std::string g_vi_calls;

TEST(ViRetrace, PacerThenCountThenCallbacks) {
    VIResetRetraceCount();
    g_vi_calls.clear();
    EXPECT_EQ(VISetRetracePacer([] { g_vi_calls += "pace(" + std::to_string(VIRetraceCount()) + ") "; }), nullptr);
    EXPECT_EQ(VISetPreRetraceCallback([](uint32_t n) { g_vi_calls += "pre(" + std::to_string(n) + ") "; }), nullptr);
    EXPECT_EQ(VISetPostRetraceCallback([](uint32_t n) { g_vi_calls += "post(" + std::to_string(n) + ") "; }), nullptr);
    VIRetraceWait();
    VIRetraceWait();
    EXPECT_EQ(g_vi_calls, "pace(0) pre(1) post(1) pace(1) pre(2) post(2) ");

    // Without a pacer or callbacks the wait only counts.
    EXPECT_NE(VISetRetracePacer(nullptr), nullptr);
    EXPECT_NE(VISetPreRetraceCallback(nullptr), nullptr);
    EXPECT_NE(VISetPostRetraceCallback(nullptr), nullptr);
    g_vi_calls.clear();
    VIRetraceWait();
    EXPECT_EQ(VIRetraceCount(), 3u);
    EXPECT_EQ(g_vi_calls, "");
}

}  // namespace
