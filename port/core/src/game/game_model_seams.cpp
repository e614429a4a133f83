#include "port/core/src/game/game_model_seams.h"

#include "port/core/src/game/data/game_records.h"

namespace {
constexpr int32_t kModelRows = 40;
int32_t g_row_model[kModelRows];
bool valid(int32_t row) { return row >= 0 && row < kModelRows; }
}  // namespace

void texmap_slots_reset() {}
void light_init() {}
void model_layer_init() {}
void SBL_ParticleHookSetup() {}
void model_slot_create(int32_t slot) {
    if (valid(slot)) g_row_model[slot] = 9999;
}
int asset_load_system_texture(int32_t, int32_t) { return 0; }
int asset_load_texture(int32_t, int32_t, int32_t) { return 0; }
void asset_release_textures(int32_t) {}

void light_shadow_pass() {}
void shadow_reset_settings() {}
void model_rows_reset_for_scene() {}
void model_row_assign(int32_t row, int32_t model) {
    if (valid(row)) g_row_model[row] = model;
}
int32_t model_row_model(int32_t row) { return valid(row) ? g_row_model[row] : -1; }
void model_row_place(int32_t row, const ScenePlacement& place, const float*) {
    if (valid(row)) g_row_model[row] = place.model_id;
}
void model_row_show_unit(int32_t row, int32_t model) { model_row_assign(row, model); }
void model_rows_set_fog_flag(int32_t, int32_t) {}
void model_rows_set_caster(int32_t, int32_t) {}
void model_rows_animate() {}
void model_rows_draw_scene() {}
