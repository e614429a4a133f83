#include "port/src/selftest/selftest_report.h"

#include <cstdarg>
#include <cstdio>

bool SelftestReporter::check(bool ok, const char* text) {
    ++checks_;
    if (!ok) ++failures_;
    if (label_)
        std::printf("[selftest] %s: %s: %s\n", ok ? "PASS" : "FAIL", label_, text);
    else
        std::printf("[selftest] %s: %s\n", ok ? "PASS" : "FAIL", text);
    return ok;
}

bool SelftestReporter::checkf(bool ok, const char* format, ...) {
    char text[kSelftestTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return check(ok, text);
}

void SelftestReporter::detail(const char* format, ...) {
    char text[kSelftestTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("[selftest]   %s\n", text);
}

void SelftestReporter::note(const char* format, ...) {
    char text[kSelftestTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("[selftest] %s\n", text);
}

void SelftestReporter::skip(const char* format, ...) {
    char text[kSelftestTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ++skips_;
    if (label_)
        std::printf("[selftest] SKIP: %s: %s\n", label_, text);
    else
        std::printf("[selftest] SKIP: %s\n", text);
}
