#pragma once
// Pieces of the fake effect hosts that the kits' and modules' own tests install.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/state/battle_state.h"

namespace test_support {

// The host's mask_pop: takes the first monster of the mask, side 0's slots before side 1's.
inline int fx_fake_mask_pop(MonsterMask* mask, int32_t* side, int32_t* slot) {
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t k = 0; k < 3; ++k) {
            const MonsterMask bit = battle_mask_bit(s, k);
            if ((*mask & bit) == 0) continue;
            *mask &= ~bit;
            *side = s, *slot = k;
            return 1;
        }
    }
    return 0;
}

}  // namespace test_support
