#pragma once
// Each built part-based module's contract, written from its description alone.
#include <vector>

#include "tests/support/fx_contract.h"

namespace test_support {

const std::vector<FxContract>& effect_contracts();

}  // namespace test_support
