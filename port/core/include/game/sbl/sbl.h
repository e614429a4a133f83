#pragma once
// What the port shell uses of the game's base library: the random generator's
// state word and the camera's inverse view matrix. Main thread only.
#include "game/sbl/cobj.h"
#include "game/sbl/mtx.h"
