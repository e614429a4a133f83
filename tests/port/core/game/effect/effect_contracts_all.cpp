/*
 * Joins the rows of the twelve group functions into one table, built on the first call and
 * returned by reference from then on.
 */
#include "tests/port/core/game/effect/effect_contracts.h"

namespace test_support {

const std::vector<FxContract>& effect_contracts() {
    static const std::vector<FxContract> rows = [] {
        std::vector<FxContract> all;
        // Rows follow this list's order, not module order; a group must be named here to be
        // included, and a module present in two groups would appear twice.
        for (const std::vector<FxContract>* group :
             {&effect_contracts_b000_b025(), &effect_contracts_b019_b025(), &effect_contracts_b026_b082(),
              &effect_contracts_b084_b118(), &effect_contracts_b014_b182(), &effect_contracts_b142_b173(), &effect_contracts_b119_b141(), &effect_contracts_b063_b090(), &effect_contracts_b094_b155(), &effect_contracts_b159_z030(), &effect_contracts_z034_z154(), &effect_contracts_z163_z310()}) {
            all.insert(all.end(), group->begin(), group->end());
        }
        return all;
    }();
    return rows;
}

}  // namespace test_support
