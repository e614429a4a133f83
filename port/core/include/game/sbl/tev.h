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
