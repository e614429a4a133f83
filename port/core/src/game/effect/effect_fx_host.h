#pragma once
// The game's side of the part-based modules' host table: the runner's masks,
// the battle monsters' points, the effect camera, skinned battle effect
// textures, the light slots and the main ordering table. Main thread only.
#include "port/core/src/game/fxkit/fx_host.h"

const FxHost& effect_fx_host();
