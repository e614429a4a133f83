/*
 * Condenses the decoded GX state, a primitive and a vertex format into one PipelineConfig. The
 * configuration is reset, then takes the vertex layout and shader stages, and last the cull, depth
 * and blend values, some of which depend on the primitive class stored earlier. Several settings
 * that have no effect in the current state are left at their defaults or folded to fixed values,
 * so that draws differing only in those get equal configurations. The shorter overload supplies
 * the current decoded state.
 */
#include "platform/gx/pipeline_config.h"

#include <cstring>

#include "platform/base/log.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_names.h"
#include "platform/gx/vertex_components.h"

namespace platform::gx {

namespace {

const platform::LogModule kLog{"platform::gx"};

constexpr uint32_t kLastFilledAttribute = GX_VA_TEX7;
constexpr uint32_t kNormalNbt3 = 2;

constexpr uint8_t kPrimitivePoints = 0xB8;

constexpr uint32_t kBlendDstAlpha = 6;
constexpr uint32_t kBlendInvDstAlpha = 7;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendZero = 0;
constexpr uint32_t kCullFront = 1;

// Without an alpha channel in the EFB, destination alpha reads as 1.
uint32_t without_dst_alpha(uint32_t factor) {
    // Source alpha factors and the rest pass unchanged; the inverse of an alpha of 1 is 0, hence
    // the second replacement.
    if (factor == kBlendDstAlpha) return kBlendOne;
    if (factor == kBlendInvDstAlpha) return kBlendZero;
    return factor;
}

uint8_t primitive_class_of(uint8_t primitive) {
    // The low three bits of a draw command carry the vertex format, so 0xB9 is still points.
    // Filled primitives fall to class 0.
    switch (primitive & 0xF8) {
    case GX_LINES: return 1;
    case GX_LINESTRIP: return 2;
    case kPrimitivePoints: return 3;
    default: return 0;
    }
}

}  // namespace

void populate_pipeline_config(PipelineConfig& c, uint8_t primitive, uint32_t vertex_format,
                              const DecodedGXState& s) {
    // Everything skipped below relies on this reset to hold its default and not a value from an
    // earlier draw.
    c = PipelineConfig{};
    ShaderSection& sh = c.shader;
    sh.fog_type = static_cast<uint8_t>(s.fog_type);
    if (s.fog_range_enable) sh.draw_flags |= kFogRangeAdjust;

    const uint32_t f = vertex_format < 8 ? vertex_format : 0;
    uint32_t offset = 0;
    // Attributes are packed in ascending order without padding, so the running offset is right
    // only if absent ones are skipped and each size is exact.
    for (uint32_t a = 0; a <= kLastFilledAttribute; ++a) {
        const uint32_t t = s.vtx_desc[a];
        if (t == 0) continue;
        const VertexAttrFormat& v = s.vtx_fmt[f][a];
        const uint8_t n = comp_cnt_count(a, v.count);
        VertexAttrDesc& d = sh.attrs[a];
        d.input_type = static_cast<uint8_t>(t);
        d.component_count = n;
        d.component_type = static_cast<uint8_t>(v.type);
        d.offset = static_cast<uint8_t>(offset);
        d.stride = 0;
        d.frac = v.frac;
        d.little_endian = 0;
        d.nbt3 = a == GX_VA_NRM && v.count == kNormalNbt3 ? 1 : 0;
        uint32_t size = 0;
        switch (t) {
        case 1: size = n * comp_type_size(a, v.type); break;
        case 2:
        case 3:
            // Index size is one or two bytes, and NBT3 normals carry three separate indices:
            // 16-bit ones take 6 bytes.
            size = (t == 2 ? 1 : 2) * (d.nbt3 ? 3 : 1);
            d.stride = s.arrays[a].stride;
            d.little_endian = s.arrays[a].little_endian;
            break;
        default: kLog.fatal("populate_pipeline_config: Invalid vertex type {}", attr_type_name(t));
        }
        offset += size;
    }
    sh.vertex_size = static_cast<uint8_t>(offset);
    // Combined with OR to keep the fog flag set above. It must come before the cull mode, which
    // reads the class back.
    sh.draw_flags |= primitive_class_of(primitive);

    for (int i = 0; i < 4; ++i) {
        sh.tev_swap_table[i] = {s.swap_table[i].red, s.swap_table[i].green, s.swap_table[i].blue,
                                s.swap_table[i].alpha};
    }
    // Clamped to 1 to 16; entries past the count stay at their defaults, so leftovers in unused
    // stages do not reach the configuration.
    const uint32_t stages = s.tev_stage_count < 1 ? 1 : (s.tev_stage_count > 16 ? 16 : s.tev_stage_count);
    std::memcpy(sh.tev_stages, s.tev_stages, stages * sizeof(TevStage));
    sh.tev_stage_count = stages;

    // The register field allows up to 7 indirect stages and 15 generators;
    // the configuration has room for 4 and 8, which is all the GX API sets.
    const uint32_t ind = s.ind_stage_count > 4 ? 4 : s.ind_stage_count;
    std::memcpy(sh.ind_stages, s.ind_stages, ind * sizeof(IndStage));
    sh.ind_stage_count = ind;

    for (int i = 0; i < 4; ++i) {
        if (s.channels[i].lighting) {
            sh.channels[i] = s.channels[i];
        } else {
            // An unlit channel keeps just its material source, so stale light masks and functions
            // do not make configurations differ.
            sh.channels[i].mat_src = s.channels[i].mat_src;
        }
    }
    const uint32_t gens = s.tex_gen_count > 8 ? 8 : s.tex_gen_count;
    std::memcpy(sh.tex_gens, s.tex_gens, gens * sizeof(TexGen));

    if (s.alpha_comp0 != 7 || s.alpha_comp1 != 7) {
        sh.alpha_compare = {s.alpha_comp0, s.alpha_ref0, s.alpha_op, s.alpha_comp1, s.alpha_ref1};
    }

    // Lines and points have no front or back face, so culling is dropped for them.
    c.cull_mode = sh.primitive_class() == 0 ? s.cull_mode : 0;
    // With front faces culled the back faces are what is drawn, so their bias pair applies;
    // otherwise pair 0 is taken, also when nothing is culled.
    if (c.cull_mode == kCullFront) {
        c.depth_bias = s.depth_bias.constant1;
        c.depth_bias_slope = s.depth_bias.slope1;
    } else {
        c.depth_bias = s.depth_bias.constant0;
        c.depth_bias_slope = s.depth_bias.slope0;
    }
    c.depth_bias_clamp = s.depth_bias.clamp;

    if (s.pixel_format == kPixelRgba6Z24) {
        c.blend_src = s.blend_src;
        c.blend_dst = s.blend_dst;
        c.alpha_update = s.alpha_update;
        // A constant destination alpha counts only while alpha is written; a negative state value
        // means it is off.
        c.dst_alpha = c.alpha_update && s.dst_alpha >= 0 ? static_cast<uint32_t>(s.dst_alpha) : kDstAlphaOff;
    } else {
        // Other pixel formats have no stored alpha, so the factors are rewritten and alpha writes
        // are turned off.
        c.blend_src = without_dst_alpha(s.blend_src);
        c.blend_dst = without_dst_alpha(s.blend_dst);
        c.dst_alpha = kDstAlphaOff;
        c.alpha_update = 0;
    }
    c.depth_func = s.depth_func;
    c.blend_mode = s.blend_mode;
    c.logic_op = s.logic_op;
    c.depth_compare = s.depth_compare;
    c.depth_update = s.depth_update;
    c.color_update = s.color_update;
    c.version = kPipelineConfigVersion;
    c.reserved = 1;
}

void populate_pipeline_config(PipelineConfig& config, uint8_t primitive, uint32_t vertex_format) {
    populate_pipeline_config(config, primitive, vertex_format, decoded_state());
}

}  // namespace platform::gx
