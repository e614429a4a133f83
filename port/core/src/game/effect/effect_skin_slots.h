#pragma once
// The effect skins as the effect runtime sees them: each running slot's skin,
// the monster whose skin it is and whether the module plays on a model it was
// not made for, and the slot and skin current while a module's main runs.
// The skins themselves (their pictures, tint and switches) and the choice of a
// starting module's skin come from the mods through the port's services
// (effect_skin_choose, effect_skin); without them no slot has a skin.
// Main thread only.
#include <cstdint>

struct TplDescriptor;

inline constexpr int32_t kEffectSkinSlots = 4;  // one per effect slot
inline constexpr int32_t kEffectSkinTextures = 66;
inline constexpr int32_t kEffectSkinNone = -1;

// One skin as the runtime reads it.
struct EffectSkin {
    const char* name;
    TplDescriptor* textures[kEffectSkinTextures];  // replacements of the battle effect textures, or null
    int32_t recolours;                         // a tint or a hue changes colours
    int32_t tint_screen;                       // recolour prims that show a copy of the screen
    int32_t tint_models;                       // recolour prims that show a model copy, and model colours
    float matrix[3][3];                        // rows: the output red, green, blue
    float alpha_factor;
};

// Chooses the starting slot's skin from the battle monster whose attack the
// module plays; writes that monster (-1 none) and the other-model flag. -1 for a
// slot above 3 (nothing changes) or when the module has no skin.
int32_t effect_skin_bind_slot(int32_t slot, int32_t kind, int32_t number, int32_t* monster, int32_t* other_model);
// Makes the slot and its skin current; while that skin recolours, the prim
// layer hands every prim to effect_skin_tint_prim.
void effect_skin_enter_slot(int32_t slot);
void effect_skin_leave_slot();
void effect_skin_clear_slot(int32_t slot);

// -1 between main calls.
int32_t effect_skin_current_slot();
int32_t effect_skin_current();
// A skin's name, "" when there is none.
const char* effect_skin_name(int32_t skin);
// The current skin's record, or null.
const EffectSkin* effect_skin_current_record();
// The current module's name, "" when no slot is current.
const char* effect_skin_current_module_name();
// The current slot's monster (-1 none) and its other-model flag (0 when no slot is current).
int32_t effect_skin_current_monster();
int32_t effect_skin_current_other_model();
