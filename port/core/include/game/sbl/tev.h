#pragma once
// TEV stage descriptions and the running stage and texture-coordinate counts of
// the current draw, programmed into GX with the library's GX trace. Main thread only.
#include <cstdint>

struct SBL_TObj;

struct SBL_TevDesc {
    SBL_TevDesc* next;
    uint32_t kind;  // 0 a preset stage (color_op holds the preset), else a full stage
    uint8_t stage, coord, map, chan;
    uint8_t color_op, color_a, color_b, color_c, color_d, color_scale, color_bias, color_clamp, color_out;
    uint8_t alpha_op, alpha_a, alpha_b, alpha_c, alpha_d, alpha_scale, alpha_bias, alpha_clamp, alpha_out;
    uint32_t reserved;
    uint8_t ras_swap, tex_swap, kcsel, kasel;
    SBL_TObj* tobj;
};

void SBL_ResetTevStages();
uint32_t SBL_TevStageCount();
uint32_t SBL_NextTevStage();
void SBL_FlushNumTevStages();
uint32_t SBL_CountTexCoord(uint32_t coord);
void SBL_FlushNumTexGens();
void SBL_SetupTevStage(const SBL_TevDesc* desc);
void SBL_SetupTevStageList(const SBL_TevDesc* list);
uint32_t SBL_CountBits(uint32_t word);

// Colour channels.
#include "platform/gx/gx.h"

struct SBL_Chan {
    SBL_Chan* next;
    uint8_t chan;  // 0 colour 0, 1 colour 1, 2 alpha 0, 3 alpha 1, 4/5 colour with alpha, 255 none
    GXColor ambient;
    GXColor material;
    uint8_t enable;
    uint8_t amb_src;
    uint8_t mat_src;
    uint32_t lights;
    uint8_t diff;
    uint8_t attn;
};

inline constexpr uint32_t MOBJ_DIFFUSE_SRC = 0x3;
inline constexpr uint32_t MOBJ_LIT = 0x4;
inline constexpr uint32_t MOBJ_SPECULAR = 0x8;
inline constexpr uint32_t MOBJ_ALPHA_SRC = 0x6000;

void SBL_SetupChannel(const SBL_Chan* chan);
void SBL_DisableChannel(uint8_t chan);
void SBL_SetNumChans(uint32_t n);
void SBL_SetupChannelList(const SBL_Chan* list);
void SBL_SetMaterialColors(GXColor ambient, GXColor diffuse, GXColor specular, float alpha);
void SBL_SetMaterialShininess(float shininess);
void SBL_SetupRenderMode(uint32_t mode, const struct SBL_PEDesc* pe);
void SBL_SetupRenderModeChannels(uint32_t mode);
void SBL_ModulateColor(GXColor a, GXColor b, GXColor* out);
uint32_t SBL_PosMtxId(uint32_t index);
// The debug override of PORT_GX3D_NOLIGHT (1, 2 or 3; 0 none), read once a game frame.
void SBL_SetNoLightOverride(int value);
