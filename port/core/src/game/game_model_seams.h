#pragma once
// What start-up and the scene machine need of the model, light and texture
// layers: their start, the 40 model rows as a scene change resets, places,
// animates and draws them, and the preloads of scene textures. Until those
// layers are built the rows only remember their model. Main thread only.
#include <cstdint>

void texmap_slots_reset();
void light_init();
void model_layer_init();
void SBL_ParticleHookSetup();
void model_slot_create(int32_t slot);
int asset_load_system_texture(int32_t kind, int32_t sub);
int asset_load_texture(int32_t kind, int32_t sub, int32_t id);
void asset_release_textures(int32_t kind);

void light_shadow_pass();
void shadow_reset_settings();
// A scene change's reset of rows 0..39: hidden, default transform, blend, shade and animation.
void model_rows_reset_for_scene();
void model_row_assign(int32_t row, int32_t model);
int32_t model_row_model(int32_t row);
struct ScenePlacement;
// One scenery placement into a row: model, position, rotation (radians), visibility, fog flag,
// shadow receiving and the low 32 bits of the row's mask (set only when nonzero).
void model_row_place(int32_t row, const ScenePlacement& place, const float* rotation);
void model_row_show_unit(int32_t row, int32_t model);
void model_rows_set_fog_flag(int32_t first, int32_t count);
void model_rows_set_caster(int32_t first, int32_t count);
void model_rows_animate();
// Scene rows 20..39, then rows 0..19 with their blob shadows, then the after-images.
void model_rows_draw_scene();
