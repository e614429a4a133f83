// The effect group's pass over the module table, on small tables built here: each
// row that would not run as it is named lands in its own tally.
#include "port/src/selftest/effect_table_tallies.h"

#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/src/selftest/selftest_report.h"

namespace {

// Each row of the sound table needs a prolog and a main of its own, because a shared one counts as
// a duplicate. The single epilog serves all three rows, and the sound table is still expected to
// tally no duplicates.
void prolog_a() {}
void prolog_b() {}
void prolog_c() {}
void epilog() {}
int32_t main_a(void*, int32_t) { return 0; }
int32_t main_b(void*, int32_t) { return 0; }
int32_t main_c(void*, int32_t) { return 0; }

// The limit is inclusive: 0x8000 (32768) bytes still fit, and 0x8001 is one byte too many. Rows
// hold the addresses of these constants, so they must outlive every table built here.
constexpr uint32_t kFits = 0x8000, kOver = 0x8001, kSmall = 0x100, kNone = 0;

// Three sound rows: b005, b006 and z310, each with code of its own.
std::vector<EffectModuleDef> sound_rows() {
    return {
        {"b005", kEffectKindBasic, 5, prolog_a, epilog, main_a, &kSmall},
        {"b006", kEffectKindBasic, 6, prolog_b, epilog, main_b, &kFits},
        {"z310", kEffectKindSpecial, 310, prolog_c, epilog, main_c, &kSmall},
    };
}

// Runs the pass with stdout captured and thrown away, so detail lines from deliberately spoiled
// rows stay out of the test output.
EffectTableTallies tally(const std::vector<EffectModuleDef>& rows) {
    SelftestReporter report;
    testing::internal::CaptureStdout();
    const EffectTableTallies t = effect_table_tallies(rows.data(), static_cast<int32_t>(rows.size()), report);
    testing::internal::GetCapturedStdout();
    return t;
}

TEST(EffectTableTallies, ASoundTableHasNothingToTallyAndAWorkAreaOf0x8000Fits) {
    const EffectTableTallies t = tally(sound_rows());
    EXPECT_EQ(t.mismatched + t.missing + t.duplicates + t.unknown + t.too_large, 0u);
    // The largest size sits in the middle row, between two of 0x100, so taking merely the first or
    // last row would fail here.
    EXPECT_EQ(t.largest, kFits);
    EXPECT_STREQ(t.largest_name, "b006");
}

TEST(EffectTableTallies, EachFaultLandsInItsTally) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<EffectModuleDef>&);
        // A pointer to member lets each case name the one counter it expects to rise.
        uint32_t EffectTableTallies::*tally;
    };
    const Case cases[] = {
        {"a z row of the basic kind", [](std::vector<EffectModuleDef>& r) { r[2].kind = kEffectKindBasic; },
         &EffectTableTallies::mismatched},
        {"a name whose number is not the row's", [](std::vector<EffectModuleDef>& r) { r[0].number = 50; },
         &EffectTableTallies::mismatched},
        {"a letter that is neither b nor z", [](std::vector<EffectModuleDef>& r) { r[0].name[0] = 'e'; },
         &EffectTableTallies::mismatched},
        {"no epilog", [](std::vector<EffectModuleDef>& r) { r[1].epilog = nullptr; }, &EffectTableTallies::missing},
        {"no work size", [](std::vector<EffectModuleDef>& r) { r[1].work_size = nullptr; },
         &EffectTableTallies::missing},
        {"two rows share a prolog", [](std::vector<EffectModuleDef>& r) { r[2].prolog = prolog_a; },
         &EffectTableTallies::duplicates},
        {"two rows share a main", [](std::vector<EffectModuleDef>& r) { r[1].main = main_c; },
         &EffectTableTallies::duplicates},
        {"two rows share a kind and number", [](std::vector<EffectModuleDef>& r) { r[1].number = 5; },
         &EffectTableTallies::duplicates},
        {"a work size of 0", [](std::vector<EffectModuleDef>& r) { r[0].work_size = &kNone; },
         &EffectTableTallies::unknown},
        {"a work structure of 0x8001 bytes", [](std::vector<EffectModuleDef>& r) { r[0].work_size = &kOver; },
         &EffectTableTallies::too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from fresh rows, so one case's damage cannot reach the next.
        std::vector<EffectModuleDef> rows = sound_rows();
        c.spoil(rows);
        // At least one, not exactly one, and the other tallies go unchecked, since a single change
        // can break two rules: giving b006 the number 5 repeats b005's kind and number and also
        // contradicts its own name.
        EXPECT_GE(tally(rows).*c.tally, 1u);
    }
}

TEST(EffectTableTallies, AWorkStructureTooLargeIsNamedInADetailLine) {
    std::vector<EffectModuleDef> rows = sound_rows();
    rows[2].work_size = &kOver;
    SelftestReporter report;
    // Called directly rather than through tally(), which discards the text this test compares.
    testing::internal::CaptureStdout();
    const EffectTableTallies t = effect_table_tallies(rows.data(), 3, report);
    // The size is printed in decimal, 0x8001 being 32769. Comparing the whole output also proves
    // that the two rows that fit print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[selftest]   z310: work struct 32769 bytes on this host\n");
    EXPECT_EQ(t.too_large, 1u);
    EXPECT_EQ(t.largest, kOver);
    EXPECT_STREQ(t.largest_name, "z310");
}

}  // namespace
