#pragma once
// How every self-test group reports: one line per check on standard output,
// "[selftest] PASS: text" or "[selftest] FAIL: text" (a fixed label may stand
// between the verdict and the text), counted into the group's own counter.
// Detail lines ("[selftest]   ...") and notes ("[selftest] ...") are never counted;
// a check that cannot run here prints a SKIP line saying what it needs.
// Main thread only.
#include <cstdint>

class SelftestReporter {
public:
    // label: the text put between the verdict and each check's text, or null.
    explicit SelftestReporter(const char* label = nullptr) : label_(label) {}

    // Reports one check; answers ok.
    bool check(bool ok, const char* text);
    // The same with the text formatted first (a count, a name or an index in it).
    bool checkf(bool ok, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void detail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A check that cannot run here: "[selftest] SKIP: text" (the group's label
    // before the text), saying what it needs; counted apart, never as PASS or FAIL.
    void skip(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int failures() const { return static_cast<int>(failures_); }
    uint32_t checks() const { return checks_; }
    uint32_t skips() const { return skips_; }

private:
    const char* label_;
    uint32_t failures_ = 0;
    uint32_t checks_ = 0;
    uint32_t skips_ = 0;
};

// Longest check text after formatting; longer texts are cut.
inline constexpr int kSelftestTextBytes = 512;
