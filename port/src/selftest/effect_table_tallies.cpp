/*
 * Checks a module table row by row and against its later rows, counting each kind of problem
 * separately, so one row can add to several counts. Only oversized work structs are reported by
 * name; the rest come back as numbers.
 */
#include "port/src/selftest/effect_table_tallies.h"

#include <cstdlib>
#include <cstring>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/src/selftest/selftest_report.h"

namespace {

// "z12" matches a special row numbered 12. The end pointer rejects a letter with no number after
// it, which strtol would otherwise read as 0.
bool name_matches(const EffectModuleDef& d) {
    const char letter = d.name[0];
    if (letter == 'z' && d.kind != kEffectKindSpecial) return false;
    if (letter == 'b' && d.kind != kEffectKindBasic) return false;
    if (letter != 'z' && letter != 'b') return false;
    char* end = nullptr;
    const long number = std::strtol(d.name + 1, &end, 10);
    return end != d.name + 1 && number == static_cast<long>(d.number);
}

}  // namespace

EffectTableTallies effect_table_tallies(const EffectModuleDef* t, int32_t count, SelftestReporter& report) {
    EffectTableTallies tally;
    for (int32_t i = 0; i < count; ++i) {
        const EffectModuleDef& d = t[i];
        if (!name_matches(d)) ++tally.mismatched;
        if (d.prolog == nullptr || d.epilog == nullptr || d.main == nullptr || d.work_size == nullptr) ++tally.missing;
        // Starting at i + 1 visits each pair once. A pair can count twice, once for its name or
        // number and once for its code.
        for (int32_t j = i + 1; j < count; ++j) {
            const EffectModuleDef& e = t[j];
            if (std::strcmp(d.name, e.name) == 0 || (d.kind == e.kind && d.number == e.number)) ++tally.duplicates;
            // Every module needs a main and a prolog of its own, even where two modules' code is alike.
            if (d.main == e.main || d.prolog == e.prolog) ++tally.duplicates;
        }
        // A null work size is counted as missing above and, read as 0, as unknown here too.
        const uint32_t size = d.work_size != nullptr ? *d.work_size : 0;
        if (size == 0) ++tally.unknown;
        if (size > kEffectWorkAreaBytes) {
            ++tally.too_large;
            report.detail("%s: work struct %u bytes on this host", d.name, size);
        }
        // The strict comparison keeps the first row when sizes tie.
        if (size > tally.largest) tally.largest = size, tally.largest_name = d.name;
    }
    return tally;
}
