#pragma once
// The game core's entry points that the port shell calls: start-up and the game
// state, the scene stack and the tick's steps, the pad and DVD layers, the prim
// layer of gxstate, the display layer's HUD analysis, fades, text, lights and
// model slots. Main thread only.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "port/core/src/game/display_layer.h"
#include "port/core/src/game/dvd_layer.h"
#include "port/core/src/game/fade.h"
#include "port/core/src/game/game_pad.h"
#include "port/core/src/game/game_state.h"
#include "port/core/src/game/gx3d_debug.h"
#include "port/core/src/game/gx_hooks.h"
#include "port/core/src/game/gxstate.h"
#include "port/core/src/game/hud_anchor.h"
#include "port/core/src/game/light_slots.h"
#include "port/core/src/game/model_slots.h"
#include "port/core/src/game/os_layer.h"
#include "port/core/src/game/save_card.h"
#include "port/core/src/game/save_ctx.h"
#include "port/core/src/game/scene.h"
#include "port/core/src/game/text_draw.h"

#include "platform/input/pad_status.h"
