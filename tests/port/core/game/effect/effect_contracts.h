#pragma once
// Each built part-based module's contract, written from its description alone.
#include <vector>

#include "tests/support/fx_contract.h"

namespace test_support {

// The epilogs of modules that take light slot 3, and slots 3 and 4.
inline const std::vector<std::string> kLight3Epilog = {"unuse 3", "clear 3"};
inline const std::vector<std::string> kLights34Epilog = {"unuse 3", "clear 3", "unuse 4", "clear 4"};

// Rows by group of modules, one file each, so that groups are written apart.
const std::vector<FxContract>& effect_contracts_b000_b025();
const std::vector<FxContract>& effect_contracts_b019_b025();
const std::vector<FxContract>& effect_contracts_b026_b082();
const std::vector<FxContract>& effect_contracts_b084_b118();
const std::vector<FxContract>& effect_contracts_b014_b182();
const std::vector<FxContract>& effect_contracts_b142_b173();
const std::vector<FxContract>& effect_contracts_b119_b141();
const std::vector<FxContract>& effect_contracts_b063_b090();
const std::vector<FxContract>& effect_contracts_b094_b155();
const std::vector<FxContract>& effect_contracts_b159_z030();
const std::vector<FxContract>& effect_contracts_z034_z154();
const std::vector<FxContract>& effect_contracts_z163_z310();

// Every group's rows.
const std::vector<FxContract>& effect_contracts();

}  // namespace test_support
