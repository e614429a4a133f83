#pragma once
// TEV expressions: a small graph of TEV operations, textures, rasterised colours
// and constants that a material builds, simplified, ordered into at most 16
// stages with the fewest registers, and compiled into stage descriptions; the
// constants are placed in konst and colour registers and loaded at each draw.
// Main thread only.
#include <cstdint>

#include "game/sbl/tev.h"

struct SBL_TObj;
union SBL_TExp;

// Kinds.
inline constexpr uint8_t SBL_TE_ZERO = 0;
inline constexpr uint8_t SBL_TE_TEV = 1;
inline constexpr uint8_t SBL_TE_TEX = 2;
inline constexpr uint8_t SBL_TE_RAS = 3;
inline constexpr uint8_t SBL_TE_CNST = 4;
inline constexpr uint8_t SBL_TE_IMM = 5;
inline constexpr uint8_t SBL_TE_KONST = 6;
inline constexpr uint8_t SBL_TE_ALL = 7;
// Selections.
inline constexpr uint8_t SBL_TE_RGB = 1;
inline constexpr uint8_t SBL_TE_R = 2;
inline constexpr uint8_t SBL_TE_G = 3;
inline constexpr uint8_t SBL_TE_B = 4;
inline constexpr uint8_t SBL_TE_A = 5;
inline constexpr uint8_t SBL_TE_X = 6;
inline constexpr uint8_t SBL_TE_0 = 7;
inline constexpr uint8_t SBL_TE_1 = 8;
inline constexpr uint8_t SBL_TE_1_8 = 9;
inline constexpr uint8_t SBL_TE_4_8 = 12;
inline constexpr uint8_t SBL_TE_7_8 = 15;
inline constexpr uint8_t SBL_TE_UNDEF = 255;
inline constexpr uint32_t SBL_TEXP_MAX_NUM = 32;
inline constexpr uint32_t SBL_TEXP_MAX_STAGES = 16;

// Pseudo-expressions: none is zero.
inline SBL_TExp* const SBL_TEXP_TEX = reinterpret_cast<SBL_TExp*>(-1);
inline SBL_TExp* const SBL_TEXP_RAS = reinterpret_cast<SBL_TExp*>(-2);

struct SBL_TExpInput {
    uint8_t type;
    uint8_t sel;
    uint8_t arg;
    SBL_TExp* exp;
};

struct SBL_TExpTev {
    uint32_t type;
    SBL_TExp* next;
    uint32_t c_ref;
    uint8_t c_dst, c_op, c_clamp, c_bias, c_scale, c_range;
    uint32_t a_ref;
    uint8_t a_dst, a_op, a_clamp, a_bias, a_scale, a_range;
    uint8_t tex_swap, ras_swap, kcsel, kasel;
    SBL_TExpInput c_in[4];
    SBL_TExpInput a_in[4];
    SBL_TObj* tex;
    uint8_t chan;
};

struct SBL_TExpCnst {
    uint32_t type;
    SBL_TExp* next;
    const void* val;
    uint8_t comp;
    uint8_t ctype;  // 0 u8, 1 u16, 2 u32, 3 f32, 4 f64
    uint8_t reg;    // 0-3 konst, 4-6 colour registers 0-2, 7 previous, 255 none
    uint8_t idx;
    uint8_t ref;
};

union SBL_TExp {
    uint32_t type;
    SBL_TExpTev tev;
    SBL_TExpCnst cnst;
};

// The register-usage table of one compile: konst 0-3, colour 0-2, previous.
struct SBL_TExpRegUsage {
    uint8_t color[8];  // components of the colour part in use (3: all)
    uint8_t alpha[8];
};

uint8_t SBL_TExpGetType(const SBL_TExp* texp);
SBL_TExp* SBL_TExpNewTev(SBL_TExp** texp_list);
SBL_TExp* SBL_TExpNewConst(const void* val, uint8_t comp, uint8_t type, SBL_TExp** list);
void SBL_TExpSetStageOrder(SBL_TExp* texp, SBL_TObj* tobj, uint8_t chan);
void SBL_TExpSetColorOp(SBL_TExp* texp, uint8_t op, uint8_t bias, uint8_t scale, bool clamp);
void SBL_TExpSetAlphaOp(SBL_TExp* texp, uint8_t op, uint8_t bias, uint8_t scale, bool clamp);
void SBL_TExpSetColorInput(SBL_TExp* texp, uint8_t sel, SBL_TExp* exp, int idx);
void SBL_TExpSetAlphaInput(SBL_TExp* texp, uint8_t sel, SBL_TExp* exp, int idx);
void SBL_TExpSetColorIn(SBL_TExp* texp, uint8_t sel_a, SBL_TExp* exp_a, uint8_t sel_b, SBL_TExp* exp_b, uint8_t sel_c,
                        SBL_TExp* exp_c, uint8_t sel_d, SBL_TExp* exp_d);
void SBL_TExpSetAlphaIn(SBL_TExp* texp, uint8_t sel_a, SBL_TExp* exp_a, uint8_t sel_b, SBL_TExp* exp_b, uint8_t sel_c,
                        SBL_TExp* exp_c, uint8_t sel_d, SBL_TExp* exp_d);
void SBL_TExpRef(SBL_TExp* texp, uint8_t sel);
void SBL_TExpUnref(SBL_TExp* texp, uint8_t sel);
void SBL_TExpFree(SBL_TExp* texp);
SBL_TExp* SBL_TExpFreeList(SBL_TExp* list, uint8_t type, bool force);
int SBL_TExpCompile(SBL_TExp* root, SBL_TevDesc** tevdesc, SBL_TExp** texp_list);
void SBL_TExpFreeTevDescs(SBL_TevDesc* list);
void SBL_TExpSetupConstants(SBL_TExp* list);
void SBL_TExpSetupTev(SBL_TevDesc* tevdesc, SBL_TExp* list);

// The graph and its schedule.
struct SBL_TExpDag {
    SBL_TExp* texp;
    uint8_t idx;
    uint8_t nb_dep;
    uint8_t nb_ref;
    SBL_TExpDag* dep[8];
};
int SBL_TExpMakeDag(SBL_TExp* root, SBL_TExpDag* dag);
// False when no order of the graph fits the four registers of each kind.
bool SBL_TExpSchedule(int n, SBL_TExpDag* dag, SBL_TExp** list, SBL_TExpRegUsage* usage);
// Orders scored before the search stops with the best found (a crafted graph
// cannot make it take factorial time).
inline constexpr uint32_t kSblTExpMaxOrdersScored = 100000;

bool SBL_TExpSimplify(SBL_TExp* texp);
void SBL_TExpForwardConstants(SBL_TExp* texp);
