#pragma once
// The game core's entry points that the port shell calls: start-up and the game
// state, the scene stack and the tick's steps, the pad and DVD layers, the prim
// layer of gxstate and the display layer's HUD analysis. The gxstate, display,
// light and debug-model functions below draw nothing yet. Main thread only.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "port/core/src/game/dvd_layer.h"
#include "port/core/src/game/game_draw_seams.h"
#include "port/core/src/game/game_pad.h"
#include "port/core/src/game/game_state.h"
#include "port/core/src/game/os_layer.h"
#include "port/core/src/game/save_card.h"
#include "port/core/src/game/save_ctx.h"
#include "port/core/src/game/scene.h"

#include "platform/input/pad_status.h"

// A fade layer's record: colour r, g, b, a, then direction, step, position and
// length; bit 0 of the flag byte is set while the layer is idle, bit 1 turns it
// idle at its end, bit 2 holds it.
struct FadeLayer {
    uint8_t head[8];
    uint8_t flags;
};
constexpr int32_t kFadeLayers = 2;

void display_set_widescreen(int32_t frame, int wide, int anchor_edges);

struct HudStats {
    uint32_t anchored_passes;
    uint32_t groups;
    uint32_t anchor_changes;
    uint32_t prims_held;
};
void display_set_hud_scene(int32_t scene);
void display_hud_pass(int32_t pass);  // 0 none, 1 scene 3D, 2 HUD camera, 3 HUD
void display_get_hud_stats(HudStats* out);

void gxstate_begin_pass(int flag);  // 0 2D, 1 3D
void gxstate_flush(int flag);
void gxstate_discard();
int gxstate_screen_copy_present();  // whether the game has a screen copy target
void gxstate_fill_screen(const uint8_t* colour, float dx, float dy);  // colour null: the default
void gxstate_draw_screen_copy(int32_t slot, const uint8_t* colour);
int gxstate_copy_efb_main(int clear, int wait);  // whether the copy was made

void light_use(int32_t slot);  // -1: all lights
void light_unuse(int32_t slot);
void gx3d_frame_begin(int32_t n);
void debug_models_frame(int32_t n);
void debug_models_draw();
void debug_prims_draw();

struct ModelArchiveStats {
    int32_t converted;
    int32_t alive;
    int32_t released_not_freed;
    uint64_t host_bytes;
    uint32_t set_array_calls;
    uint32_t set_array_without_extent;
    uint32_t call_display_list_calls;
    uint32_t call_display_list_outside;
    uint32_t prims_submitted;
    uint32_t prims_bad_vertex_program;
};
uint32_t gx_copy_dropped_count();
void model_archive_stats(ModelArchiveStats* out);
