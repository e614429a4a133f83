#pragma once
// How an effect skin reaches the picture: the battle effect textures a skin
// replaces, the recolouring of model colours and of every prim a module draws,
// and the traces that tell a mod's author which textures and attachment points
// an effect uses, each reported once. Main thread only.
#include <cstdint>

#include "port/core/src/game/effect/effect_skin_slots.h"

inline constexpr int32_t kAssetBattleEffects = 4;  // the asset kind of the battle effect textures
inline constexpr int32_t kEffectPoints = 16;       // attachment points of a model
inline constexpr int32_t kEffectTraceCasesMax = 2048;

enum EffectTraceEvent : int32_t { kEffectTracePointSet = 0, kEffectTracePointMissing = 1, kEffectTraceTexture = 2 };

enum EffectPrimCopyKind : int32_t { kEffectPrimOrdinary = 0, kEffectPrimScreenCopy = 1, kEffectPrimModelCopy = 2 };

// The texture to draw for asset (kind, sub, index): the current skin's
// replacement of a battle effect texture, with the given texture's wrap modes
// and filters, else the given texture.
const void* effect_skin_texture(int32_t kind, int32_t sub, int32_t index, const void* texture);
int effect_skin_recolours();
// RGBA8 colours, in place: the model tint only with the skin's tint_models.
void effect_skin_tint_model_color(uint8_t colour[4]);
void effect_skin_tint_colour(uint8_t colour[4]);
void effect_skin_apply_colour(const EffectSkin* skin, uint8_t colour[4]);
// The prim layer's hook: recolours the colour fields of its own copy of a prim.
void effect_skin_tint_prim(void* prim);
int32_t effect_prim_copy_kind(const void* prim);

void effect_trace_point_bind(int32_t point, int32_t joint, int success);
void effect_trace_point_miss(int32_t point, int success);
// 1 when the case was seen before; cases are kept until kEffectTraceCasesMax.
int effect_trace_once(const char* name, int32_t event, uint32_t first, uint32_t second, uint32_t third);
// No case seen, no point bound and the counters at zero, as at start-up (tests).
void effect_textures_forget();
void effect_skin_counters(uint32_t* replaced, uint32_t* tinted, uint32_t* missed);
