#include "port/core/src/game/game_core.h"

void display_set_widescreen(int32_t, int, int) {}

void display_set_hud_scene(int32_t) {}
void display_hud_pass(int32_t) {}
void display_get_hud_stats(HudStats* out) { *out = HudStats{}; }

void gxstate_begin_pass(int) {}
void gxstate_flush(int) {}
void gxstate_discard() {}
int gxstate_screen_copy_present() { return 0; }
void gxstate_fill_screen(const uint8_t*, float, float) {}
void gxstate_draw_screen_copy(int32_t, const uint8_t*) {}
int gxstate_copy_efb_main(int, int) { return 0; }

void light_use(int32_t) {}
void light_unuse(int32_t) {}
void gx3d_frame_begin(int32_t) {}
void debug_models_frame(int32_t) {}
void debug_models_draw() {}
void debug_prims_draw() {}

uint32_t gx_copy_dropped_count() { return 0; }
void model_archive_stats(ModelArchiveStats* out) { *out = ModelArchiveStats{}; }
