#pragma once
// Which module an entry runs: the table's row, or the stub module when effects
// are switched off (effects.mode, the force-stub switch, PORT_EFFECT_STUB) or the
// row cannot run; PORT_FX_FORCE_B puts one basic attack in place of every other.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/effect/effect_module_table.h"

// The largest work struct a slot's area holds.
inline constexpr uint32_t kEffectWorkLimitBytes = 32768;
// PORT_EFFECT_STUB keeps at most this many names, each of 1 to kEffectStubNameMax characters.
inline constexpr int32_t kEffectStubNamesMax = 64;
inline constexpr int32_t kEffectStubNameMax = 7;

// The row to run for a load of (kind, number), or the stub module.
const EffectModuleDef* effect_module_choose(int32_t kind, int32_t number);

// While on, every load takes the stub module (the self-tests set it).
void effect_module_set_force_stub(int on);
int effect_module_force_stub();

// While on, every load runs the test module under its row's name: for tests of
// the runner and the battle that need an effect of a known length. Tests only.
void effect_module_set_test_modules_for_tests(int on);

// What decides the module of every load, and so how many random draws the
// effects of a battle make: two versus peers and a replay must agree on all of
// it, so their headers record it from here. Reading it reads the PORT_
// variables as the next load would.
struct EffectPresentation {
    int32_t mode;              // effects.mode: 0 the table's modules, 1 every effect the stub
    int32_t force_stub;        // the self-tests' switch
    int32_t force_basic;       // PORT_FX_FORCE_B's module number, -1 none
    uint64_t stub_names_hash;  // 64-bit FNV-1a of the PORT_EFFECT_STUB names in order; 0 none
};
EffectPresentation effect_presentation();

// Forgets what was read of PORT_FX_FORCE_B and PORT_EFFECT_STUB, so that the
// next load reads them again. Tests only.
void effect_module_choice_reset_for_tests();
