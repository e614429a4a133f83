#pragma once
// Effect skins of mods: pictures that replace battle effect textures and a tint
// and hue that recolour an effect, chosen per monster. The store is filled when
// a mod set is installed; the effect runtime asks, when a module starts, for
// the skin of the battle monster whose attack it plays. Texture objects are
// never freed, so a running effect keeps valid textures. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/core/src/game/effect/effect_skin_slots.h"

struct ModData;

constexpr int32_t kEffectSkinsMax = 64;
constexpr int32_t kSkinPictureSideMin = 4;
constexpr int32_t kSkinPictureSideMax = 1024;

// RGBA pixels (rows packed; sides multiples of 4) as GX RGBA8 tiles, width x height x 4 bytes.
void skin_rgba_to_gx(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* out);
// A skin picture of a mod as RGBA8 tiles; 0 with a sentence when it cannot be one.
int effect_skin_png_load(const uint8_t* bytes, size_t size, std::vector<uint8_t>* pixels, int32_t* width,
                         int32_t* height, char* text, size_t text_size);

void effect_skins_reset();
int32_t effect_skin_add(const char* name, const char* mod_name);
int32_t effect_skin_find(const char* name);
const EffectSkin* effect_skin_get(int32_t index);
int32_t effect_skin_count();
int32_t effect_skin_texture_count(int32_t index);
void effect_skin_set_texture(int32_t skin, int32_t texture, const uint8_t* pixels, size_t size, int32_t width,
                             int32_t height);
void effect_skin_set_tint(int32_t skin, int32_t r, int32_t g, int32_t b, int32_t a);
void effect_skin_set_hue(int32_t skin, double degrees);
void effect_skin_set_switch(int32_t skin, int32_t member, int32_t value);
void effect_skin_assign_monster(int32_t monster, int32_t skin);
int32_t effect_skin_of_monster(int32_t monster);
// The skins and choices of the merged data, with one report line per skin.
void effect_skins_install(const ModData* data);
// The effect runtime's question when a module starts (kind 0 basic attack, 1 Special).
int32_t effect_skin_choose(int32_t kind, int32_t number, int32_t* monster, int32_t* other_model);
