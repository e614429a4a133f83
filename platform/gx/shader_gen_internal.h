#pragma once
// The workings of the WGSL generator: the shared state of one generation with
// its twelve text slots, and the sub-generators that fill them. Kept apart
// from shader_gen.h so that tests can check single expressions.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/log.h"
#include "platform/gx/gx_names.h"
#include "platform/gx/pipeline_config.h"
#include "platform/gx/uniform_layout.h"

namespace platform::gx {

inline const platform::LogModule kShaderLog{"platform::gfx::gx"};

// A configuration the generator cannot express. While a draw's pipeline is
// built this ends the process; while shader_section_usable checks a stored
// configuration on this thread it refuses that configuration instead.
struct ShaderFault {
    std::string text;
};
bool shader_checking();
template <typename... Args>
[[noreturn]] void shader_fault(fmt::format_string<Args...> format, Args&&... args) {
    if (shader_checking()) throw ShaderFault{fmt::format(format, std::forward<Args>(args)...)};
    kShaderLog.fatal(format, std::forward<Args>(args)...);
}

// The rasterised colour (0 or 1) a stage's colour channel feeds; a channel the
// generator does not know is a fault, so that a stored configuration naming one is
// refused rather than ending the process.
inline uint32_t rast_channel_index(uint32_t channel) {
    if (channel > 5) shader_fault("unimplemented color channel {}", channel_name(channel));
    return color_channel_index(channel);
}

enum Slot : int {
    kSlotUniforms = 0,
    kSlotBindings = 1,
    kSlotVertexOutput = 2,
    kSlotVsParams = 3,
    kSlotVsBody2 = 4,
    kSlotFsBody2 = 5,
    kSlotFsLocals = 6,
    kSlotVsBody1 = 7,
    kSlotStructs = 8,
    kSlotFragmentOutput = 9,
    kSlotFsReturnType = 10,
    kSlotFsReturn = 11,
    kSlotCount = 12,
};

inline constexpr uint32_t kAttrPnMtxIdx = 0;
inline constexpr uint32_t kAttrTex0MtxIdx = 1;
inline constexpr uint32_t kAttrPos = 9;
inline constexpr uint32_t kAttrNrm = 10;
inline constexpr uint32_t kAttrClr0 = 11;
inline constexpr uint32_t kAttrTex0 = 13;
inline constexpr uint32_t kAttrLastLoaded = 20;
// The source of a coordinate generator that was never set (the configuration's default).
inline constexpr uint32_t kTexGenNoSource = 21;

struct ShaderGen {
    const ShaderSection& s;
    UniformLayout layout;
    uint8_t output_variant = 0;
    int32_t normal_location = -1;
    std::string slots[kSlotCount];
    uint32_t next_location = 0;
    bool outputs_normal = false;
    // Whether the last writer of each register's colour / alpha clamped to [0, 1].
    bool color_clamped[4] = {};
    bool alpha_clamped[4] = {};
    bool final_color_clamped = false;
    bool final_alpha_clamped = false;

    ShaderGen(const ShaderSection& section, uint8_t variant, int32_t normal)
        : s(section), output_variant(variant), normal_location(normal) {}

    // Appends one statement or member on a line of its own.
    void add(int slot, std::string_view text, int indent = 4);
    const char* vertex_index() const;
};

// Vertex attribute fetch.
struct AttrAddress {
    std::string address;
    const char* buffer;
    bool little_endian;
};
AttrAddress attr_address(const VertexAttrDesc& attr, uint32_t index, std::string_view var,
                         uint32_t stride, uint32_t index_offset, uint32_t slice_offset);
std::string fetch_attr(const VertexAttrDesc& attr, const char* buffer, std::string_view address,
                       bool little_endian);
std::string fetch_color_attr(uint32_t format, const char* buffer, std::string_view address,
                             bool little_endian);
std::string attr_load(const ShaderSection& s, uint32_t index, std::string_view var);
std::string attr_load_nbt_slice(const ShaderSection& s, uint32_t slice, std::string_view var);
std::string vtx_attr_name(const ShaderSection& s, uint32_t index);

// Fixed helper functions every module starts with.
const std::string& wgsl_prelude();

// Sub-generators, in the order generate_wgsl runs them.
void gen_vertex_inputs(ShaderGen& g);
void gen_position_and_normal(ShaderGen& g);
void gen_tev_stages(ShaderGen& g);
void gen_lighting(ShaderGen& g);
void gen_konst_members(ShaderGen& g);
void gen_tex_coords(ShaderGen& g);
void gen_texture_sampling(ShaderGen& g);
void gen_late_members_and_fog(ShaderGen& g);
void gen_final_wrap_and_alpha_test(ShaderGen& g);
void gen_fragment_outputs(ShaderGen& g);

// Lighting of one channel half.
std::string build_lighting(const ShaderGen& g, const ChannelDesc& channel, uint32_t index, bool alpha);

// TEV inputs and operations.
std::string tev_color_arg(uint32_t value, uint32_t stage, const ShaderSection& s, const TevStage& st);
std::string tev_alpha_arg(uint32_t value, uint32_t stage, const ShaderSection& s, const TevStage& st);
std::string tev_op_expr(uint32_t op, std::string_view bias, std::string_view scale, std::string_view a,
                        std::string_view b, std::string_view c, std::string_view d, std::string_view zero,
                        bool alpha);
std::string ind_wrap(uint32_t wrap, std::string_view expr);
std::string bump_alpha_expr(uint32_t stage, uint32_t ind_stage_count, const TevStage& st);

// Alpha test expressions: text with a constant state (-1 not constant, 0 false, 1 true).
struct BoolExpr {
    std::string text;
    int constant = -1;
    static BoolExpr of(bool value) { return {value ? "true" : "false", value ? 1 : 0}; }
};
BoolExpr bool_and(const BoolExpr& a, const BoolExpr& b);
BoolExpr bool_or(const BoolExpr& a, const BoolExpr& b);
BoolExpr bool_xor(const BoolExpr& a, const BoolExpr& b);
BoolExpr bool_xnor(const BoolExpr& a, const BoolExpr& b);
BoolExpr bool_not(const BoolExpr& a);
BoolExpr alpha_comp_expr(uint32_t comparison, uint32_t reference);

}  // namespace platform::gx
