#pragma once
// The FIFO processor's one decoded GX state: register loads of the command
// stream turned into the values the renderer consumes (floats for colours
// and matrices, GX API numbering for enumerations, one record per stage,
// channel, generator, texture map and vertex array), with the dirty byte that
// tells draw submission what to rebuild.
//
// Threads: only the "Platform FIFO processor" thread touches the record,
// without locks; the main thread may touch it only while the processor is
// idle (after a publish-and-wait, or before the FIFO starts).
#include <bitset>
#include <cstdint>

#include "platform/gpu/byte_buffer.h"
#include "platform/gx/pipeline_records.h"

namespace platform::gx {

// Bits of DecodedGXState::dirty. Any set bit prevents merging draws.
inline constexpr uint8_t kDirtyPipeline = 0x1;
inline constexpr uint8_t kDirtyTextures = 0x2;
inline constexpr uint8_t kDirtyUniforms = 0x4;
inline constexpr uint8_t kDirtyVertexArrays = 0x8;
inline constexpr uint8_t kDirtyAll = 0x0F;

inline constexpr uint32_t kNoVertexFormat = 8;
inline constexpr uint32_t kVertexAttributeCount = 26;
inline constexpr uint32_t kTextureMapCount = 8;
inline constexpr uint32_t kTlutCount = 20;
inline constexpr uint32_t kXfRegisterCount = 0x58;  // 0x1000-0x1057

using platform::gpu::BufferRange;

struct Viewport {
    float left, top, width, height, near_z, far_z;
    bool operator==(const Viewport&) const = default;
};

struct ScissorRect {
    uint32_t x, y, width, height;
    bool operator==(const ScissorRect&) const = default;
};

struct MatrixSlot {
    float position[3][4];
    float normal[3][4];  // column 3 unused
};

struct ChannelColor {
    float material[4];
    float ambient[4];
    uint32_t light_mask;  // bit i = light i
};

// XF light memory, each triple padded to four floats.
struct Light {
    float position[4];
    float direction[4];
    float color[4];
    float angle_atten[4];     // a0, a1, a2
    float distance_atten[4];  // k0, k1, k2
};
static_assert(sizeof(Light) == 80);

inline constexpr uint8_t kMapMipmapped = 0x01;
inline constexpr uint8_t kMapReleased = 0x80;

struct TextureMapRecord {
    uint32_t mode0 = 0;
    uint32_t mode1 = 0;
    uint32_t image0 = 0xFFFFFFFF;
    uint32_t image3 = 0;
    uint64_t address = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0xFFFFFFFF;
    uint32_t tlut_name = 0;
    uint32_t id = 0;
    uint32_t version = 0;
    uint8_t flags = 0;  // kMapMipmapped, kMapReleased
};

struct TlutRecord {
    uint32_t load_address = 0;  // BP 0x64 image at the time of the BP 0x65 load
    uint16_t entry_count = 0;
    uint64_t address = 0;
    uint32_t format = 0;
    uint32_t id = 0;
    uint32_t version = 0;
    uint8_t flags = 0;  // kMapReleased
};

struct TexCoordScale {
    uint16_t s_scale;  // size - 1
    uint16_t t_scale;
    uint8_t s_bias;
    uint8_t t_bias;
    uint8_t s_cylindrical;
    uint8_t t_cylindrical;
    uint8_t line_offset;
    uint8_t point_offset;
};
static_assert(sizeof(TexCoordScale) == 10);

struct VertexAttrFormat {
    uint32_t count = 0;  // the count setting, not the number of components
    uint32_t type = 0;
    uint8_t frac = 0;
};

struct VertexArray {
    uint64_t pointer = 0;
    uint32_t size = 0;
    uint8_t stride = 0;
    uint8_t little_endian = 1;
    BufferRange cached;  // where this frame's storage buffer holds the array
};

struct SwapEntry {
    uint32_t red, green, blue, alpha;
};

struct IndirectMatrix {
    float m[6];  // column by column: c0r0, c0r1, c1r0, c1r1, c2r0, c2r1
    int8_t scale_exp;
    uint8_t exp_bits;
};

struct DepthBias {
    float constant0, slope0, constant1, slope1, clamp;
    bool operator==(const DepthBias&) const = default;
};

struct CopyDestination {
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t given = 0;
};

// EFB pixel-format classes.
inline constexpr uint32_t kPixelRgb8Z24 = 0;
inline constexpr uint32_t kPixelRgba6Z24 = 1;
inline constexpr uint32_t kPixelRgb565Z16 = 2;

struct DecodedGXState {
    MatrixSlot matrices[10] = {};
    uint32_t position_matrix = 0;
    float projection[4][4] = {};
    uint32_t projection_type = 0;
    uint32_t fog_type = 0;
    float fog_a = 0.0f;
    float fog_b = 0.5f;
    uint32_t fog_c = 0;
    float fog_color[4] = {};
    uint16_t fog_range_factors[10] = {};
    int16_t fog_range_center = 0;
    uint8_t fog_range_enable = 0;
    uint32_t fog_a_raw = 0;
    uint32_t fog_b_magnitude_raw = 0;
    uint32_t fog_b_shift_raw = 0;
    uint32_t cull_mode = 2;
    uint8_t line_width = 0;
    uint8_t point_size = 0;
    uint32_t line_tex_offset = 0;
    uint32_t point_tex_offset = 0;
    uint8_t half_aspect = 0;
    uint32_t blend_mode = 0;
    uint32_t blend_src = 4;
    uint32_t blend_dst = 5;
    uint32_t logic_op = 0;
    uint32_t depth_func = 3;
    float clear_color[4] = {0, 0, 0, 1};
    uint32_t clear_depth = 0xFFFFFF;
    uint32_t pixel_format = kPixelRgb8Z24;
    uint32_t depth_format = 0;
    uint8_t depth_before_texture = 0;
    int32_t dst_alpha = 0;
    uint32_t alpha_comp0 = 7, alpha_ref0 = 0, alpha_op = 0, alpha_comp1 = 7, alpha_ref1 = 0;
    float tev_registers[4][4] = {};
    float tev_konst[4][4] = {};
    ColorChannel channels[4];
    ChannelColor channel_colors[4] = {};
    Light lights[8] = {};
    TevStage tev_stages[16];
    TextureMapRecord maps[kTextureMapCount];
    TlutRecord tluts[kTlutCount];
    float texture_matrices[10][3][4] = {};
    float post_matrices[20][3][4] = {};
    TexGen tex_gens[8];
    TexCoordScale tex_coord_scales[8] = {};
    uint32_t vtx_desc[kVertexAttributeCount] = {};
    VertexAttrFormat vtx_fmt[8][kVertexAttributeCount];
    SwapEntry swap_table[4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    IndStage ind_stages[4];
    IndirectMatrix ind_matrices[3] = {};
    VertexArray arrays[kVertexAttributeCount];
    uint8_t depth_compare = 1, depth_update = 1, color_update = 1, alpha_update = 1;
    uint8_t channel_count = 0, ind_stage_count = 0, tev_stage_count = 0, tex_gen_count = 0;
    DepthBias depth_bias = {};
    uint32_t widescreen = 0;
    Viewport logical_viewport{0, 0, 640, 480, 0, 1};
    Viewport target_viewport{0, 0, 640, 480, 0, 1};
    ScissorRect logical_scissor{0, 0, 640, 480};
    ScissorRect target_scissor{0, 0, 640, 480};
    ScissorRect copy_source = {};
    CopyDestination copy_destination;
    uint64_t copy_target = 0;
    uint16_t cached_vertex_size = 0;
    uint32_t cached_vertex_format = kNoVertexFormat;
    uint8_t dirty = kDirtyAll;
    uint32_t bp_images[256] = {};
    std::bitset<256> bp_known;
    uint32_t cp_images[256] = {};
    std::bitset<256> cp_known;
    uint32_t xf_images[kXfRegisterCount] = {};
    std::bitset<kXfRegisterCount> xf_known;

    DecodedGXState() { bp_images[0xFE] = 0xFFFFFF; }
};

// The process's one decoded state.
DecodedGXState& decoded_state();
// Puts the decoded state back to its initial values (a fresh FIFO start, tests).
void reset_decoded_state();
// Stores one of the state's viewports and marks the uniforms dirty when its left
// edge or size changed: the uniforms read only those.
void store_viewport(Viewport& stored, const Viewport& viewport);

}  // namespace platform::gx
