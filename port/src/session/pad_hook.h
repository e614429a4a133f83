#pragma once
// The last step of the pad read while a lockstep runs: this side's pad 0 is
// exchanged with the other side's, and the game reads the host's pad as port 0
// and the guest's as port 1. Main thread only.
#include <cstdint>

#include "port/src/lockstep/lockstep.h"

struct PadStatus;

// Called by the pad read after the scripted-clamp check; answers the connected mask.
uint32_t versus_pad_hook(PadStatus status[4], uint32_t mask, int* scripted_clamp_flags);

// The two pads of the last tick as the hook left them (for the tick log).
const online::LockstepPad& versus_last_pad(int port);
