#pragma once
// The game core's entry points that the port shell calls: start-up and the game
// state, the scene stack and the tick's steps, the pad and DVD layers, the prim
// layer of gxstate, the display layer's HUD analysis, fades, text, lights and
// model slots. Main thread only.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/flow/game_init.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/debug/gx3d_debug.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/flow/debug_menu.h"
#include "port/core/src/game/flow/overlays.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/draw/text_draw.h"

#include "platform/input/pad_status.h"
