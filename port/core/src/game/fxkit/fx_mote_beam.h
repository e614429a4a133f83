#pragma once
// A beam of motes hung on the line between two attachment points of a monster:
// eight groups of eight at the ninths of the way, one mote spawned into each
// group with room on every call, and every mote placed anew so that the beam
// follows the joints. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_flares.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr int32_t kFxMoteBeamGroups = 8;
inline constexpr int32_t kFxMoteBeamMotes = kFxMoteBeamGroups * 8;

struct FxMoteBeamLook {
    uint32_t texture;
    FxRgba colour;
    bool random_blue;  // blue and alpha drawn: 112 to 175 and 64 or more
    bool step_first;   // placed as a ninth of the way times the group, then the start added
};

// Spawns and places the beam's motes; returns the point `ninths` of the way
// (as the beam places it), for what else stands on the beam.
Vec fx_mote_beam(FxMote* motes, Vec* offsets, MonsterMask owner, const FxMoteBeamLook& look, int32_t ninths);
