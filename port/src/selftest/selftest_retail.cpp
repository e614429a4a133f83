#include "port/src/selftest/selftest_retail.h"

#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/selftest/selftest_report.h"

namespace {
constexpr int32_t kRetailDol = 1;  // doldata_dol_state of the retail main.dol
}

const char* selftest_no_retail_reason() {
    if (!doldata_retail_digest_known()) return "retail digest unknown in this build";
    if (doldata_dol_state() != kRetailDol) return "the disc's main.dol is not the retail one";
    return nullptr;
}

bool selftest_retail_check(SelftestReporter& reporter, bool ok, const char* text) {
    return selftest_retail_check(reporter, ok, text, text);
}

bool selftest_retail_check(SelftestReporter& reporter, bool ok, const char* needs, const char* text) {
    if (const char* reason = selftest_no_retail_reason()) {
        reporter.skip("%s (needs the retail disc: %s)", needs, reason);
        return false;
    }
    return reporter.check(ok, text);
}
