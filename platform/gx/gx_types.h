#pragma once
// The GX API's shared records: the register-image state block and the
// texture, palette and light objects that game code fills and loads.
#include <cstddef>
#include <cstdint>

// Register images of the GX registers as the API has built them up. Every BP
// image carries its register number in bits 24-31, so it is written as is.
struct GXStateBlock {
    uint32_t vtx_desc_low;          // CP 0x50
    uint32_t vtx_desc_high;         // CP 0x60
    uint32_t vtx_attr_fmt_a[8];     // CP 0x70 + format
    uint32_t vtx_attr_fmt_b[8];     // CP 0x80 + format
    uint32_t vtx_attr_fmt_c[8];     // CP 0x90 + format
    uint32_t line_point;            // BP 0x22
    uint32_t matrix_index_a;        // CP 0x30 / XF 0x1018
    uint32_t matrix_index_b;        // CP 0x40 / XF 0x1019
    uint32_t ambient_color[2];      // XF 0x100A, 0x100B (bytes R, G, B, A)
    uint32_t material_color[2];     // XF 0x100C, 0x100D
    uint32_t tex_coord_scale_s[8];  // BP 0x30 + 2c
    uint32_t tex_coord_scale_t[8];  // BP 0x31 + 2c
    uint8_t manual_scale_mask;      // bit c: coordinate c's scale is set by the caller
    uint32_t scissor_top_left;      // BP 0x20
    uint32_t scissor_bottom_right;  // BP 0x21
    uint32_t tev_order[8];          // BP 0x28-0x2F
    uint32_t indirect_order;        // BP 0x27
    uint32_t indirect_mask;         // BP 0x0F
    uint32_t indirect_scale[2];     // BP 0x25, 0x26
    uint32_t tev_color_env[16];     // BP 0xC0 + 2s
    uint32_t tev_alpha_env[16];     // BP 0xC1 + 2s
    uint32_t tev_ksel[8];           // BP 0xF6-0xFD
    uint32_t blend_mode;            // BP 0x41
    uint32_t constant_alpha;        // BP 0x42
    uint32_t depth_mode;            // BP 0x40
    uint32_t pixel_control;         // BP 0x43
    uint32_t copy_control;          // BP 0x52
    uint32_t gen_mode;              // BP 0x00
    uint32_t map_image[8];          // per texture map: image 0 word of the last load
    uint32_t map_mode[8];           // per texture map: mode 0 word of the last load
    uint32_t stage_map[16];         // per TEV stage: map of GXSetTevOrder (0xFF none)
    uint32_t normal_type;
    uint8_t has_normal;
    uint8_t has_binormals;
    uint32_t projection_type;
    float projection[6];
    float viewport[6];
    uint8_t format_dirty_mask;      // bit f: attribute format f must be written
    uint32_t dirty;                 // GXDirty* groups for the next flush
};
static_assert(sizeof(GXStateBlock) == 636);
static_assert(offsetof(GXStateBlock, scissor_top_left) == 200);
static_assert(offsetof(GXStateBlock, dirty) == 632);

// Dirty groups of the state block, written by the flush before a primitive.
inline constexpr uint32_t GXDirtyTexCoordScale = 0x01;
inline constexpr uint32_t GXDirtyIndirectMask = 0x02;
inline constexpr uint32_t GXDirtyGenMode = 0x04;
inline constexpr uint32_t GXDirtyVtxDesc = 0x08;
inline constexpr uint32_t GXDirtyVtxAttrFmt = 0x10;

struct GXTexObj {
    uint32_t mode0;
    uint32_t mode1;
    uint32_t image0;
    uint32_t image3;
    void* user_data;
    const void* data;
    uint32_t width;
    uint32_t height;
    uint32_t format;   // 0xFFFFFFFF: take it from image0
    uint32_t tlut_name;
    uint32_t id;
    uint32_t version;
    uint8_t flags;     // GXTexObjMipMapped, GXTexObjDirectColor
};
static_assert(sizeof(GXTexObj) == 64);
static_assert(offsetof(GXTexObj, data) == 24);

inline constexpr uint8_t GXTexObjMipMapped = 0x01;
inline constexpr uint8_t GXTexObjDirectColor = 0x02;

struct GXTlutObj {
    uint32_t palette_image;  // format in bits 10-11
    uint32_t load_image;     // 0x64 in bits 24-31
    uint16_t entry_count;
    const void* data;
    uint32_t format;
    uint32_t id;
    uint32_t version;
};
static_assert(sizeof(GXTlutObj) == 40);
static_assert(offsetof(GXTlutObj, data) == 16);

struct GXLightObj {
    uint8_t color[4];  // r, g, b, a in memory order
    float a0, a1, a2;  // angle attenuation
    float k0, k1, k2;  // distance attenuation
    float px, py, pz;  // position
    float nx, ny, nz;  // direction, stored negated
};
static_assert(sizeof(GXLightObj) == 52);

struct GXColor {
    uint8_t r, g, b, a;
};
static_assert(sizeof(GXColor) == 4);

// The console API's FIFO object: only its base and size are remembered.
struct GXFifoObj {
    void* base;
    uint32_t size;
};
