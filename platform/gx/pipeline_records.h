#pragma once
// The per-stage, per-channel and per-generator records that the decoded GX
// state holds and that the pipeline configuration copies whole. Their bytes
// are hashed and stored, so every padding byte is named and zero.
#include <cstddef>
#include <cstdint>

namespace platform::gx {

struct TevInputs {
    uint32_t a, b, c, d;
};

struct TevOp {
    uint32_t op = 0;     // 0 add, 1 subtract, 8-15 compare operations
    uint32_t bias = 0;   // 0 none, 1 add half, 2 subtract half
    uint32_t scale = 0;  // 0 x1, 1 x2, 2 x4, 3 x0.5
    uint32_t out_reg = 0;
    uint8_t clamp = 1;
    uint8_t padding[3] = {};
};
static_assert(sizeof(TevOp) == 20);

struct TevStage {
    TevInputs color_in{15, 15, 15, 15};
    TevInputs alpha_in{7, 7, 7, 7};
    TevOp color_op;
    TevOp alpha_op;
    uint32_t kcolor_sel = 0;
    uint32_t kalpha_sel = 0;
    uint32_t tex_coord = 0xFF;
    uint32_t tex_map = 0xFF;
    uint32_t channel = 0xFF;
    uint32_t ras_swap = 0;
    uint32_t tex_swap = 0;
    uint32_t ind_stage = 0;
    uint32_t ind_format = 0;
    uint32_t ind_bias = 0;
    uint32_t ind_alpha = 0;
    uint32_t ind_matrix = 0;
    uint32_t ind_wrap_s = 0;
    uint32_t ind_wrap_t = 0;
    uint8_t ind_utc_lod = 0;
    uint8_t ind_add_prev = 0;
    uint8_t padding[2] = {};
};
static_assert(sizeof(TevStage) == 132);
static_assert(offsetof(TevStage, color_op) == 32);
static_assert(offsetof(TevStage, alpha_op) == 52);
static_assert(offsetof(TevStage, tex_coord) == 80);
static_assert(offsetof(TevStage, ind_utc_lod) == 128);

struct ColorChannel {
    uint32_t mat_src = 0;     // 0 register, 1 vertex
    uint32_t amb_src = 0;     // 0 register, 1 vertex
    uint32_t diffuse_fn = 0;  // 0 none, 1 sign, 2 clamp
    uint32_t atten_fn = 2;    // 0 specular, 1 spot, 2 none
    uint8_t lighting = 0;
    uint8_t padding[3] = {};
};
static_assert(sizeof(ColorChannel) == 20);

struct TexGen {
    uint32_t type = 1;       // 0 3x4, 1 2x4, 2-9 bump with light 0-7, 10 colour to coordinate
    uint32_t src = 21;       // 21 none
    uint32_t mtx = 60;       // 60 identity
    uint32_t post_mtx = 125; // 125 identity
    uint8_t normalize = 0;
    uint8_t bump_source = 0;
    uint8_t padding[2] = {};
};
static_assert(sizeof(TexGen) == 20);

struct IndStage {
    uint32_t tex_coord = 0;
    uint32_t tex_map = 0;
    uint32_t scale_s = 0;
    uint32_t scale_t = 0;
};
static_assert(sizeof(IndStage) == 16);

}  // namespace platform::gx
