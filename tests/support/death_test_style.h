#pragma once
// Death tests of one test in a style of their own ("threadsafe": each child starts
// the test program afresh), the style before coming back at the test's end.
#include <gtest/gtest.h>

#include <string>

namespace test_support {

class DeathTestStyle {
public:
    explicit DeathTestStyle(const char* style) : before_(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, style);
    }
    ~DeathTestStyle() { GTEST_FLAG_SET(death_test_style, before_); }
    DeathTestStyle(const DeathTestStyle&) = delete;
    DeathTestStyle& operator=(const DeathTestStyle&) = delete;

private:
    std::string before_;
};

}  // namespace test_support
