// The fragment half of the WGSL generator: TEV stages, texture sampling with
// indirect texturing, fog, the alpha test and the fragment outputs.
#include <fmt/format.h>

#include "platform/gx/gx.h"
#include "platform/gx/gx_names.h"
#include "platform/gx/shader_gen.h"
#include "platform/gx/shader_gen_internal.h"

namespace platform::gx {

namespace {

// Marks an absent texture map, texture coordinate or colour channel in a TevStage. It lies outside
// the eight texture slots and coordinates, so it has to be tested before such a field is used as
// an index or in generated names.
constexpr uint32_t kNone = 255;

// Index 0 is prev and index n is tevreg(n-1). The clamp flags in ShaderGen and the bits of
// tevregs_loaded and tevregs_written use this same numbering, so tevreg1 is register 2 and bit 2.
const char* const kRegisterNames[4] = {"prev", "tevreg0", "tevreg1", "tevreg2"};
const char kComponents[4] = {'r', 'g', 'b', 'a'};

// Register fields are two bits wide in the hardware.
const char* register_name(uint32_t reg) { return kRegisterNames[reg & 3]; }

// Builds a three-letter WGSL swizzle from the table: red 0, green 1, blue 2 gives "rgb", while
// three zeros give "rrr". The braces pick the character-list constructor of std::string.
std::string swap_rgb(const SwapTableDesc& t) {
    return {kComponents[t.red & 3], kComponents[t.green & 3], kComponents[t.blue & 3]};
}

char swap_alpha(const SwapTableDesc& t) { return kComponents[t.alpha & 3]; }

// The five-bit mask 0xF8 in bump_alpha_expr tops out at 248/255. For GX_ALPHA_BUMPN the extra
// factor 255/248 stretches that peak to exactly 1.0.
std::string bump_alpha_scaled(uint32_t stage, const ShaderSection& s, const TevStage& st) {
    const std::string bump = bump_alpha_expr(stage, s.ind_stage_count, st);
    if (st.channel == GX_ALPHA_BUMPN) return fmt::format("({} * (255.0 / 248.0))", bump);
    return bump;
}

// Selectors 0 to 7 count down in eighths from 1, so 3 gives 5/8. 12 to 15 take a whole konst
// colour. 16 to 31 spread one component over all three channels, with the register in the low two
// bits and the component above them: 22 leaves 6, hence register 2 and component 1,
// "vec3f(ubuf.kcolor2.g)". 8 to 11 are rejected.
std::string konst_color(uint32_t sel) {
    static const char* const kFractions[8] = {"vec3f(1.0)",     "vec3f(7.0/8.0)", "vec3f(6.0/8.0)", "vec3f(5.0/8.0)",
                                              "vec3f(4.0/8.0)", "vec3f(3.0/8.0)", "vec3f(2.0/8.0)", "vec3f(1.0/8.0)"};
    if (sel <= 7) return kFractions[sel];
    if (sel >= 12 && sel <= 15) return fmt::format("ubuf.kcolor{}.rgb", sel - 12);
    if (sel >= 16 && sel <= 31) return fmt::format("vec3f(ubuf.kcolor{}.{})", (sel - 16) % 4, kComponents[(sel - 16) / 4]);
    shader_fault("invalid kcSel {}", sel);
}

// Uses the numbering of konst_color, but selectors 12 to 15 are rejected here because they name a
// whole rgb value and this input is a scalar. 31 leaves 15, hence "ubuf.kcolor3.a".
std::string konst_alpha(uint32_t sel) {
    static const char* const kFractions[8] = {"1.0",       "(7.0/8.0)", "(6.0/8.0)", "(5.0/8.0)",
                                              "(4.0/8.0)", "(3.0/8.0)", "(2.0/8.0)", "(1.0/8.0)"};
    if (sel <= 7) return kFractions[sel];
    if (sel >= 16 && sel <= 31) return fmt::format("ubuf.kcolor{}.{}", (sel - 16) % 4, kComponents[(sel - 16) / 4]);
    shader_fault("invalid kaSel {}", sel);
}

// The text is pasted directly after a parenthesised sum in tev_op_expr, which is why it carries
// its own leading space and operator and why the neutral case is an empty string.
const char* bias_text(uint32_t bias) {
    switch (bias) {
    case 0: return "";
    case 1: return " + 0.5";
    case 2: return " - 0.5";
    default: shader_fault("invalid tev bias {}", bias);
    }
}

const char* scale_text(uint32_t scale) {
    switch (scale) {
    case 0: return "";
    case 1: return " * 2.0";
    case 2: return " * 4.0";
    case 3: return " / 2.0";
    default: shader_fault("invalid tev scale {}", scale);
    }
}

// The selectors tested here are the ones tev_color_arg and tev_alpha_arg turn into a "sampledN"
// name: 8 and 9 for colour, 4 for alpha. The two sides must stay in step, or a stage would refer
// to a variable that gen_texture_sampling never declared. Without a map those functions return
// ones, so no sample is needed.
bool stage_samples(const TevStage& st) {
    if (st.tex_map == kNone) return false;
    const uint32_t c[4] = {st.color_in.a, st.color_in.b, st.color_in.c, st.color_in.d};
    const uint32_t a[4] = {st.alpha_in.a, st.alpha_in.b, st.alpha_in.c, st.alpha_in.d};
    for (int i = 0; i < 4; ++i) {
        if (c[i] == 8 || c[i] == 9 || a[i] == 4) return true;
    }
    return false;
}

// The field is a power-of-two divisor for an indirect coordinate: 3 gives "(1.0 / 8.0)" and the
// largest accepted value, 8, gives "(1.0 / 256.0)".
std::string scale_factor(uint32_t scale) {
    if (scale == 0) return "1.0";
    if (scale > 8) shader_fault("unhandled indirect scale {}", scale);
    return fmt::format("(1.0 / {}.0)", 1u << scale);
}

}  // namespace

// ---- TEV stages ---------------------------------------------------------------------------

std::string tev_color_arg(uint32_t value, uint32_t stage, const ShaderSection& s, const TevStage& st) {
    // Values 0 to 7 alternate between the rgb and the replicated alpha of the four registers. 4
    // gives (4 - 2) / 2 = 1, tevreg1.rgb, and 5 gives (5 - 3) / 2 = 1, tevreg1.a. gen_tev_stages
    // relies on this even and odd pattern to find the matching clamp flag.
    switch (value) {
    case 0: return "prev.rgb";
    case 1: return "vec3f(prev.a)";
    case 2: case 4: case 6: return fmt::format("tevreg{}.rgb", (value - 2) / 2);
    case 3: case 5: case 7: return fmt::format("vec3f(tevreg{}.a)", (value - 3) / 2);
    case 8:
        // No sampled variable exists for a stage without a map, so the input becomes opaque white
        // instead of an undeclared name. The value 9 case and the alpha version do the same.
        if (st.tex_map == kNone) return "vec3f(1.0)";
        return fmt::format("sampled{}.{}", stage, swap_rgb(s.tev_swap_table[st.tex_swap & 3]));
    case 9:
        if (st.tex_map == kNone) return "vec3f(1.0)";
        return fmt::format("vec3f(sampled{}.{})", stage, swap_alpha(s.tev_swap_table[st.tex_swap & 3]));
    case 10:
    case 11: {
        if (st.channel == kNone || st.channel == GX_COLOR_ZERO) return "vec3f(0.0)";
        // The bump channels have no rasterised colour behind them. Their value comes from the
        // indirect lookup, is a single scalar, and so serves both the colour selector 10 and the
        // alpha selector 11 without a swap table.
        if (st.channel == GX_ALPHA_BUMP || st.channel == GX_ALPHA_BUMPN) {
            return fmt::format("vec3f({})", bump_alpha_scaled(stage, s, st));
        }
        const uint32_t index = rast_channel_index(st.channel);
        const SwapTableDesc& t = s.tev_swap_table[st.ras_swap & 3];
        if (value == 10) return fmt::format("rast{}.{}", index, swap_rgb(t));
        return fmt::format("vec3f(rast{}.{})", index, swap_alpha(t));
    }
    case 12: return "vec3f(1.0)";
    case 13: return "vec3f(0.5)";
    case 14: return konst_color(st.kcolor_sel);
    case 15: return "vec3f(0.0)";
    default: shader_fault("invalid color arg {}", value);
    }
}

std::string tev_alpha_arg(uint32_t value, uint32_t stage, const ShaderSection& s, const TevStage& st) {
    // Registers come first, in the order prev, tevreg0, tevreg1, tevreg2, so the selector itself
    // indexes alpha_clamped. The texture and raster cases go through the swap table, which lets
    // another component, such as red, stand in for alpha.
    switch (value) {
    case 0: return "prev.a";
    case 1: case 2: case 3: return fmt::format("tevreg{}.a", value - 1);
    case 4:
        if (st.tex_map == kNone) return "1.0";
        return fmt::format("sampled{}.{}", stage, swap_alpha(s.tev_swap_table[st.tex_swap & 3]));
    case 5:
        if (st.channel == kNone || st.channel == GX_COLOR_ZERO) return "0.0";
        if (st.channel == GX_ALPHA_BUMP || st.channel == GX_ALPHA_BUMPN) return bump_alpha_scaled(stage, s, st);
        return fmt::format("rast{}.{}", rast_channel_index(st.channel),
                           swap_alpha(s.tev_swap_table[st.ras_swap & 3]));
    case 6: return konst_alpha(st.kalpha_sel);
    case 7: return "0.0";
    default: shader_fault("invalid alpha arg {}", value);
    }
}

std::string tev_op_expr(uint32_t op, std::string_view bias, std::string_view scale, std::string_view a,
                        std::string_view b, std::string_view c, std::string_view d, std::string_view zero,
                        bool alpha) {
    // The alpha half has scalar inputs: its compares of red, green-red and
    // blue-green-red values compare the alpha values as bytes.
    if (alpha && op >= 8 && op <= 13) op = 14 + (op & 1);
    // Ops 0 and 1 give d plus or minus the blend of a and b by c, then bias, then scale. With a
    // 0.2, b 0.6, c 0.5, d 0.1, bias +0.5 and scale 2, op 0 gives (0.4 + 0.1 + 0.5) * 2 = 2.0 and
    // op 1 gives (-0.4 + 0.1 + 0.5) * 2 = 0.4. The compare ops ignore bias and scale. WGSL select
    // takes the false value first, so a passing compare yields c + d and a failing one d alone.
    switch (op) {
    case 0: return fmt::format("(({0}mix({1}, {2}, {3}) + {4}){5}){6}", "", a, b, c, d, bias, scale);
    case 1: return fmt::format("(({0}mix({1}, {2}, {3}) + {4}){5}){6}", "-", a, b, c, d, bias, scale);
    case 8: return fmt::format("select({3}, {2}, round({0}.r * 255.0) > round({1}.r * 255.0)) + {4}", a, b, c, zero, d);
    case 9: return fmt::format("select({3}, {2}, round({0}.r * 255.0) == round({1}.r * 255.0)) + {4}", a, b, c, zero, d);
    case 10:
    case 11:
        // Packs red as the low byte and green as the high byte, so green decides first: bytes 1
        // and 2 become 1 + 2 * 256 = 513. Even ops test greater than, odd ops equality.
        return fmt::format("select({3}, {2}, round(dot({0}.rg * 255.0, vec2(1.0, 256.0))) {5} "
                           "round(dot({1}.rg * 255.0, vec2(1.0, 256.0)))) + {4}",
                           a, b, c, zero, d, op == 10 ? ">" : "==");
    case 12:
    case 13:
        // The largest packed value is 16777215, which a 32-bit float still holds exactly. A fourth
        // byte would no longer fit this method.
        return fmt::format("select({3}, {2}, round(dot({0}.rgb * 255.0, vec3(1.0, 256.0, 65536.0))) {5} "
                           "round(dot({1}.rgb * 255.0, vec3(1.0, 256.0, 65536.0)))) + {4}",
                           a, b, c, zero, d, op == 12 ? ">" : "==");
    // On the colour half a and b are vectors, so the comparison and the select work per channel
    // and each channel picks c or zero by itself. On the alpha half the same text works on
    // scalars.
    case 14: return fmt::format("select({3}, {2}, round({0} * 255.0) > round({1} * 255.0)) + {4}", a, b, c, zero, d);
    case 15: return fmt::format("select({3}, {2}, round({0} * 255.0) == round({1} * 255.0)) + {4}", a, b, c, zero, d);
    default: shader_fault("unimplemented tev op {}", op);
    }
}

// Emits one colour and one alpha assignment per stage, in stage order, while tracking which
// register halves are known to lie in 0 to 1. It also leaves the final clamp flags that
// gen_final_wrap_and_alpha_test reads, so it has to run before that function.
void gen_tev_stages(ShaderGen& g) {
    const ShaderSection& s = g.s;
    const uint32_t count = s.tev_stage_count > 16 ? 16 : s.tev_stage_count;
    for (uint32_t i = 0; i < count; ++i) {
        const TevStage& st = s.tev_stages[i];
        // Inputs a, b and c are 8-bit in the hardware: unclamped values wrap.
        auto color_in = [&](uint32_t v) {
            const std::string e = tev_color_arg(v, i, s, st);
            // Even selectors read a register's rgb and odd ones its alpha, so 5 checks
            // alpha_clamped[2], the flag of tevreg1. Selectors above 7 are textures, raster
            // colours and constants, which need no wrap.
            const bool in_range = v <= 7 ? (v % 2 == 0 ? g.color_clamped[v / 2] : g.alpha_clamped[v / 2]) : true;
            return in_range ? fmt::format("vec3f({})", e) : fmt::format("tev_overflow_vec3f({})", e);
        };
        auto alpha_in = [&](uint32_t v) {
            const std::string e = tev_alpha_arg(v, i, s, st);
            const bool in_range = v <= 3 ? g.alpha_clamped[v] : true;
            return in_range ? e : fmt::format("tev_overflow_f32({})", e);
        };

        // Input d is fetched without the wrap helper, so it keeps the wider -4 to 4 range that an
        // unclamped earlier stage can leave in a register.
        const std::string cd = tev_color_arg(st.color_in.d, i, s, st);
        const std::string cc = color_in(st.color_in.c);
        const std::string cb = color_in(st.color_in.b);
        const std::string ca = color_in(st.color_in.a);
        const char* cscale = scale_text(st.color_op.scale);
        const char* cbias = bias_text(st.color_op.bias);
        const std::string ce = tev_op_expr(st.color_op.op, cbias, cscale, ca, cb, cc, cd, "vec3(0)", false);
        const std::string cclamped = st.color_op.clamp == 1 ? fmt::format("clamp({}, vec3f(0.0), vec3f(1.0))", ce)
                                                             : fmt::format("clamp({}, vec3f(-4.0), vec3f(4.0))", ce);
        g.add(kSlotFsBody2, fmt::format("// TEV stage {}", i));
        // The colour write carries the old alpha over, so the alpha half emitted next still sees
        // the alpha the stage started with. Its flag is updated only after the stage's own colour
        // inputs were built, since those refer to the previous contents.
        g.add(kSlotFsBody2, fmt::format("{0} = vec4f({1}, {0}.a);", register_name(st.color_op.out_reg), cclamped));
        g.color_clamped[st.color_op.out_reg & 3] = st.color_op.clamp == 1;

        const std::string ad = tev_alpha_arg(st.alpha_in.d, i, s, st);
        const std::string ac = alpha_in(st.alpha_in.c);
        const std::string ab = alpha_in(st.alpha_in.b);
        const std::string aa = alpha_in(st.alpha_in.a);
        const char* ascale = scale_text(st.alpha_op.scale);
        const char* abias = bias_text(st.alpha_op.bias);
        const std::string ae = tev_op_expr(st.alpha_op.op, abias, ascale, aa, ab, ac, ad, "0.0", true);
        const std::string aclamped =
            st.alpha_op.clamp == 1 ? fmt::format("clamp({}, 0.0, 1.0)", ae) : fmt::format("clamp({}, -4.0, 4.0)", ae);
        g.add(kSlotFsBody2, fmt::format("{0}.a = {1};", register_name(st.alpha_op.out_reg), aclamped));
        g.alpha_clamped[st.alpha_op.out_reg & 3] = st.alpha_op.clamp == 1;
    }
    // Later steps read only prev, so a last stage that wrote elsewhere has its result copied
    // there. Colour and alpha can come from different registers, and each copy leaves the other
    // half alone.
    if (count > 0) {
        const TevStage& last = s.tev_stages[count - 1];
        const uint32_t creg = last.color_op.out_reg & 3;
        const uint32_t areg = last.alpha_op.out_reg & 3;
        if (creg != 0) g.add(kSlotFsBody2, fmt::format("prev = vec4f({0}.rgb, prev.a);", register_name(creg)));
        if (areg != 0) g.add(kSlotFsBody2, fmt::format("prev.a = {0}.a;", register_name(areg)));
        g.final_color_clamped = g.color_clamped[creg];
        g.final_alpha_clamped = g.alpha_clamped[areg];
    }

    // Bit 0 stands for prev and bit k + 1 for tevreg k. A loaded register starts from its uniform,
    // even if it is also written. One that is only written starts at zero, as WGSL does for a var
    // without an initialiser. prev is declared in either case because the outputs need it.
    if (g.layout.tevregs_loaded & 1) {
        g.add(kSlotUniforms, "tevprev: vec4f,");
        g.add(kSlotFsLocals, "var prev = ubuf.tevprev;");
    } else {
        g.add(kSlotFsLocals, "var prev: vec4f;");
    }
    for (uint32_t k = 0; k < 3; ++k) {
        if (g.layout.tevregs_loaded & (1u << (k + 1))) {
            g.add(kSlotUniforms, fmt::format("tevreg{}: vec4f,", k));
            g.add(kSlotFsLocals, fmt::format("var tevreg{0} = ubuf.tevreg{0};", k));
        } else if (g.layout.tevregs_written & (1u << (k + 1))) {
            g.add(kSlotFsLocals, fmt::format("var tevreg{0}: vec4f;", k));
        }
    }
}

// Declares just the konst colours flagged in the layout. Every register that konst_color or
// konst_alpha names must have its bit set, or the shader would read a missing member.
void gen_konst_members(ShaderGen& g) {
    for (uint32_t k = 0; k < 4; ++k) {
        if (g.layout.kcolors_used & (1u << k)) g.add(kSlotUniforms, fmt::format("kcolor{}: vec4f,", k));
    }
}

// ---- Texture sampling and indirect texturing -----------------------------------------------

std::string ind_wrap(uint32_t wrap, std::string_view expr) {
    // Works on text for one coordinate. Mode 3 turns 70 into 70 % 64 = 6. The WGSL float remainder
    // takes the sign of the left operand, so -70 becomes -6 and not 58. Mode 6 drops the
    // coordinate altogether.
    switch (wrap) {
    case 0: return std::string(expr);
    case 1: return fmt::format("({} % 256.0)", expr);
    case 2: return fmt::format("({} % 128.0)", expr);
    case 3: return fmt::format("({} % 64.0)", expr);
    case 4: return fmt::format("({} % 32.0)", expr);
    case 5: return fmt::format("({} % 16.0)", expr);
    case 6: return "0.0";
    default: shader_fault("unhandled indirect wrap {}", wrap);
    }
}

std::string bump_alpha_expr(uint32_t stage, uint32_t ind_stage_count, const TevStage& st) {
    // A stage with no enabled indirect lookup, or with no component selected, gets a constant
    // zero, so no t_IndTexCoord variable is named for it. The stage number serves only the fault
    // messages.
    if (st.ind_stage >= ind_stage_count || st.ind_alpha == 0) return "0.0";
    if (st.ind_alpha > 3) shader_fault("invalid indTexAlphaSel {} for stage {}", st.ind_alpha, stage);
    static const char kLetters[3] = {'x', 'y', 'z'};
    uint32_t mask = 0;
    switch (st.ind_format) {
    case 0:
    case 3: mask = 0xF8; break;
    case 1: mask = 0xE0; break;
    case 2: mask = 0xF0; break;
    default: shader_fault("invalid indirect format {} for stage {}", st.ind_format, stage);
    }
    // t_IndTexCoord holds components on a 0 to 255 scale, so the value is cut to an integer,
    // masked to its top bits and brought back to 0 to 1. A byte of 255 under mask 0xE0 gives 224 /
    // 255. Selector 1 is x, 2 is y and 3 is z.
    return fmt::format("(f32(u32(t_IndTexCoord{}.{}) & 0x{:X}u) / 255.0)", st.ind_stage, kLetters[st.ind_alpha - 1], mask);
}

// Emits the indirect lookups first and then walks the stages in order. The order matters twice:
// stage offsets read the lookup variables, and t_TexCoord is a running value that a stage with
// ind_add_prev extends.
void gen_texture_sampling(ShaderGen& g) {
    const ShaderSection& s = g.s;
    const UniformLayout& l = g.layout;
    for (uint32_t i = 0; i < 4; ++i) {
        if (!(l.ind_stages_used & (1u << i))) continue;
        const IndStage& is = s.ind_stages[i];
        const std::string scale_t = scale_factor(is.scale_t);
        const std::string scale_s = scale_factor(is.scale_s);
        // Goes from a normalised coordinate to texels, divides by the stage's scale, then
        // normalises again by the size of the indirect map. A uv of 0.5 with a coordinate scale of
        // 256 and a divisor of 2 is 64 texels, which is 1.0 on a map 64 wide.
        const std::string coord = fmt::format("tex{0}_uv * ubuf.texcoord_scale[{0}].xy * vec2f({1}, {2}) / ubuf.tex{3}_size_bias.xy",
                                              is.tex_coord, scale_s, scale_t, is.tex_map);
        g.add(kSlotFsLocals, fmt::format("// Indirect stage {0}", i));
        // The swizzle puts alpha in x, blue in y and green in z, the order in which the matrix
        // code and bump_alpha_expr pick components. The factor 255 restores byte values.
        g.add(kSlotFsLocals, fmt::format("var t_IndTexCoord{0} = 255.0 * textureSampleBias(tex{1}, tex{1}_samp, {2}, "
                                         "ubuf.tex{1}_size_bias.z).abg;",
                                         i, is.tex_map, coord));
    }
    if (l.ind_stages_used) g.add(kSlotFsLocals, "var t_TexCoord = vec2f(0.0);");

    const uint32_t count = s.tev_stage_count > 16 ? 16 : s.tev_stage_count;
    for (uint32_t S = 0; S < count; ++S) {
        const TevStage& st = s.tev_stages[S];
        const bool samples = stage_samples(st);
        // A stage that does not sample can still matter here, because it may change t_TexCoord for
        // a later stage that adds to it. Only stages with neither role are skipped.
        const bool indirect = st.ind_matrix != 0 || st.ind_wrap_s != 0 || st.ind_wrap_t != 0 || st.ind_add_prev == 1;
        if (!samples && !indirect) continue;
        // A coordinate the layout left out (the stage's indirect stage is not
        // enabled) is not interpolated, so it cannot be a base or an offset.
        const bool valid = st.tex_coord != kNone && st.tex_map != kNone && st.tex_coord < 8 &&
                           (l.texcoords_used & (1u << st.tex_coord)) != 0;
        std::string sample_uv;
        if (indirect) {
            g.add(kSlotFsLocals, fmt::format("// TEV stage {} indirect", S));
            std::string offset;
            // A stage whose indirect stage is not enabled has no lookup to offset by.
            if (st.ind_matrix != 0 && st.ind_stage < s.ind_stage_count) {
                switch (st.ind_format) {
                case 0: g.add(kSlotFsLocals, fmt::format("var ind{0}_coord = t_IndTexCoord{1};", S, st.ind_stage)); break;
                case 1:
                case 2:
                case 3: {
                    // Formats 1 to 3 drop the low 3, 4 or 5 bits, so a byte of 255 in format 1
                    // becomes floor(31.875) = 31. Format 0 keeps the full byte.
                    static const char* const kDivisors[4] = {"", " / 8.0", " / 16.0", " / 32.0"};
                    g.add(kSlotFsLocals, fmt::format("var ind{0}_coord = floor(t_IndTexCoord{1}{2});", S, st.ind_stage,
                                                     kDivisors[st.ind_format]));
                    break;
                }
                default: shader_fault("unhandled indirect format {}", st.ind_format);
                }
                // Bits 0, 1 and 2 of the field select x, y and z. Format 0 subtracts 128, which
                // centres a byte on zero: 200 becomes 72. The shorter formats add 1 instead.
                if (st.ind_bias != 0) {
                    g.add(kSlotFsLocals, fmt::format("ind{0}_coord = ind{0}_coord + vec3f({1}, {2}, {3}) * {4};", S,
                                                     (st.ind_bias & 1) ? "1.0" : "0.0", (st.ind_bias & 2) ? "1.0" : "0.0",
                                                     (st.ind_bias & 4) ? "1.0" : "0.0",
                                                     st.ind_format == 0 ? "-128.0" : "1.0"));
                }
                const uint32_t m = st.ind_matrix;
                // The two vec4 columns hold a matrix of two rows and three columns, stored as
                // pairs: the first row is c0.x, c0.z, c1.x and the second c0.y, c0.w, c1.y. c1.z
                // is a common scale applied to both results.
                if (m >= 1 && m <= 3) {
                    g.add(kSlotFsLocals, fmt::format("let ind{0}_c0 = ubuf.ind_mtx[{1}][0];", S, m - 1));
                    g.add(kSlotFsLocals, fmt::format("let ind{0}_c1 = ubuf.ind_mtx[{1}][1];", S, m - 1));
                    offset = fmt::format("vec2f(dot(vec3f(ind{0}_c0.xz, ind{0}_c1.x), ind{0}_coord), "
                                         "dot(vec3f(ind{0}_c0.yw, ind{0}_c1.y), ind{0}_coord)) * ind{0}_c1.z",
                                         S);
                } else if (m >= 5 && m <= 7 && valid) {
                    // Here the offset is the stage's own texel coordinate scaled by the lookup, so
                    // it needs a valid coordinate. Selectors 5 to 7 use the x component and 9 to
                    // 11 use y. Of the matrix only the scale is read, the same element as c1.z
                    // above, and selector 6 takes it from matrix 1.
                    offset = fmt::format("tex{1}_uv * ubuf.texcoord_scale[{1}].xy * ind{0}_coord.x * ubuf.ind_mtx[{2}][1][2] / 256.0",
                                         S, st.tex_coord, m - 5);
                } else if (m >= 9 && m <= 11 && valid) {
                    offset = fmt::format("tex{1}_uv * ubuf.texcoord_scale[{1}].xy * ind{0}_coord.y * ubuf.ind_mtx[{2}][1][2] / 256.0",
                                         S, st.tex_coord, m - 9);
                }
            }
            std::string base;
            bool normalised = false;
            // Offsets and the running t_TexCoord are in texels, so the base is converted to texels
            // when either takes part. The normalised flag records the remaining case, where the
            // coordinate stays as it is and must not be divided by the texture size afterwards.
            if (st.ind_matrix != 0) {
                if (valid) {
                    g.add(kSlotFsLocals, fmt::format("var ind{0}_texel = tex{1}_uv * ubuf.texcoord_scale[{1}].xy;", S, st.tex_coord));
                    base = fmt::format("ind{}_texel", S);
                }
            } else if (!valid) {
                normalised = st.ind_add_prev != 1;
            } else if (st.ind_add_prev == 1) {
                g.add(kSlotFsLocals, fmt::format("var ind{0}_texel = tex{1}_uv * ubuf.texcoord_scale[{1}].xy;", S, st.tex_coord));
                base = fmt::format("ind{}_texel", S);
            } else {
                base = fmt::format("tex{}_uv", st.tex_coord);
                normalised = true;
            }
            // Wrapping touches the base alone, before the offset is added. With wrap mode 3, a
            // base of 70 and an offset of 5 give 6 + 5 = 11, and an offset may carry the result
            // past the wrap limit.
            if (!base.empty() && (st.ind_wrap_s != 0 || st.ind_wrap_t != 0)) {
                base = fmt::format("vec2f({}, {})", ind_wrap(st.ind_wrap_s, base + ".x"), ind_wrap(st.ind_wrap_t, base + ".y"));
            }
            std::string combined;
            if (!base.empty() && !offset.empty()) {
                combined = fmt::format("{} + ({})", base, offset);
            } else if (!base.empty()) {
                combined = base;
            } else {
                combined = offset;
            }
            // t_TexCoord is declared only if some indirect stage is in use, hence the first test.
            // With neither base nor offset, nothing is emitted, the running value stays unchanged
            // and the stage falls back to its plain coordinate below.
            if (l.ind_stages_used != 0 && !combined.empty()) {
                g.add(kSlotFsLocals, st.ind_add_prev == 1 ? fmt::format("t_TexCoord += {};", combined)
                                                      : fmt::format("t_TexCoord = {};", combined));
                if (st.tex_map != kNone && samples) {
                    if (normalised) {
                        g.add(kSlotFsLocals, fmt::format("var ind{0}_uv = t_TexCoord;", S));
                    } else {
                        g.add(kSlotFsLocals, fmt::format("var ind{0}_uv = t_TexCoord / ubuf.tex{1}_size_bias.xy;", S, st.tex_map));
                    }
                    sample_uv = fmt::format("ind{}_uv", S);
                }
            }
        }
        if (samples) {
            if (sample_uv.empty()) {
                // A texture map without a coordinate samples the texture's corner.
                sample_uv = st.tex_coord < 8 ? fmt::format("tex{}_uv", st.tex_coord) : "vec2f(0.0)";
            }
            // The variable name must match the one tev_color_arg and tev_alpha_arg produce for
            // this stage. The z member of the size uniform is passed as the mip level bias.
            g.add(kSlotFsLocals, fmt::format("var sampled{0} = textureSampleBias(tex{1}, tex{1}_samp, {2}, "
                                             "ubuf.tex{1}_size_bias.z);",
                                             S, st.tex_map, sample_uv));
        }
    }
}

// ---- Fog, alpha test and outputs -----------------------------------------------------------

void gen_late_members_and_fog(ShaderGen& g) {
    const ShaderSection& s = g.s;
    const UniformLayout& l = g.layout;
    // WGSL places struct members in declaration order, so each optional member added here shifts
    // all that follow it. The uploaded uniform data has to use the same order and the same
    // conditions.
    if (l.postmtx_used) g.add(kSlotUniforms, fmt::format("postmtx: array<mat3x4f, {}>,", 20));
    if (s.fog_type != 0) {
        // In WGSL layout the colour takes bytes 0 to 15, the four floats 16 to 31 and the array
        // starts at 32, for 80 bytes in total. The host data must match this.
        g.add(kSlotStructs,
              "struct Fog {\n    color: vec4f,\n    a: f32,\n    b: f32,\n    c: f32,\n    range_center: f32,\n"
              "    range_k: array<vec4f, 3>,\n}\n",
              0);
        g.add(kSlotUniforms, "fog: Fog,");
        constexpr const char* kZ = "(1.0 - in.pos.z)";
        // Bit 3 of the type selects the orthographic form, linear in depth, over the perspective
        // form, which divides. The low three bits choose the curve, so 2 and 10 share one.
        if (s.fog_type & 8) {
            g.add(kSlotFsBody2, "// Orthographic fog");
            g.add(kSlotFsBody2, fmt::format("var fogBase = ubuf.fog.a * {};", kZ));
        } else {
            g.add(kSlotFsBody2, "// Perspective fog");
            g.add(kSlotFsBody2, fmt::format("var fogBase = ubuf.fog.a / (ubuf.fog.b - {});", kZ));
        }
        // The correction is one factor per pixel column, stored as raw float bits and indexed by
        // the pixel's x position. It scales the base before the start offset fog.c is subtracted.
        if (s.draw_flags & kFogRangeAdjust) {
            g.add(kSlotFsBody2, "fogBase *= bitcast<f32>(abuf[imm.fog_range_base + u32(in.pos.x)]);");
        }
        g.add(kSlotFsBody2, "var fogF = clamp(fogBase - ubuf.fog.c, 0.0, 1.0);");
        // For a fogF of 0.5 the curves give 0.5 for type 2, 1 - 2^-4 = 0.9375 for 4, 1 - 2^-2 =
        // 0.75 for 5, 2^-4 = 0.0625 for 6 and 2^-2 = 0.25 for 7.
        switch (s.fog_type) {
        case 2:
        case 10: g.add(kSlotFsBody2, "var fogZ = fogF;"); break;
        case 4:
        case 12: g.add(kSlotFsBody2, "var fogZ = 1.0 - exp2(-8.0 * fogF);"); break;
        case 5:
        case 13: g.add(kSlotFsBody2, "var fogZ = 1.0 - exp2(-8.0 * fogF * fogF);"); break;
        case 6:
        case 14: g.add(kSlotFsBody2, "var fogZ = exp2(-8.0 * (1.0 - fogF));"); break;
        case 7:
        case 15:
            g.add(kSlotFsBody2, "fogF = 1.0 - fogF;");
            g.add(kSlotFsBody2, "var fogZ = exp2(-8.0 * fogF * fogF);");
            break;
        default: shader_fault("invalid fog type {}", s.fog_type);
        }
        g.add(kSlotFsBody2, "prev = vec4f(mix(prev.rgb, ubuf.fog.color.rgb, clamp(fogZ, 0.0, 1.0)), prev.a);");
    }
    g.add(kSlotUniforms, fmt::format("texcoord_scale: array<vec4f, {}>,", 8));
    if (l.ind_mtx_used) g.add(kSlotUniforms, fmt::format("ind_mtx: array<mat2x4f, {}>,", 3));
    // Binding numbers follow the map index, not the count of maps in use: tex3 takes 6 and 7 even
    // if it is the only one. Unused maps leave gaps that the bind group layout has to respect.
    for (uint32_t j = 0; j < 8; ++j) {
        if (!(l.texmaps_used & (1u << j))) continue;
        g.add(kSlotUniforms, fmt::format("tex{}_size_bias: vec4f,", j));
        g.add(kSlotBindings, fmt::format("@group(2) @binding({1}) var tex{0}: texture_2d<f32>;", j, 2 * j), 0);
        g.add(kSlotBindings, fmt::format("@group(2) @binding({1}) var tex{0}_samp: sampler;", j, 2 * j + 1), 0);
    }
}

// These helpers fold tests at generation time. A constant of 0 or 1 is a known result and -1 means
// the text must be evaluated in the shader. Known results are handled first, so the text of a
// constant never reaches the output.
BoolExpr bool_and(const BoolExpr& a, const BoolExpr& b) {
    if (a.constant == 0 || b.constant == 0) return BoolExpr::of(false);
    if (a.constant == 1) return b;
    if (b.constant == 1) return a;
    return {fmt::format("({} && {})", a.text, b.text)};
}

BoolExpr bool_or(const BoolExpr& a, const BoolExpr& b) {
    if (a.constant == 1 || b.constant == 1) return BoolExpr::of(true);
    if (a.constant == 0) return b;
    if (b.constant == 0) return a;
    return {fmt::format("({} || {})", a.text, b.text)};
}

// The operator is simply put in front, so any text passed in has to be parenthesised already, as
// the other helpers and alpha_comp_expr do. Otherwise it would bind to the first operand only.
BoolExpr bool_not(const BoolExpr& a) {
    if (a.constant != -1) return BoolExpr::of(a.constant == 0);
    return {fmt::format("!{}", a.text)};
}

// A known true on one side flips the other side and a known false passes it through, so only two
// unknown sides produce a runtime comparison.
BoolExpr bool_xor(const BoolExpr& a, const BoolExpr& b) {
    if (a.constant != -1 && b.constant != -1) return BoolExpr::of(a.constant != b.constant);
    if (a.constant == 1) return bool_not(b);
    if (b.constant == 1) return bool_not(a);
    if (a.constant == 0) return b;
    if (b.constant == 0) return a;
    return {fmt::format("({} != {})", a.text, b.text)};
}

BoolExpr bool_xnor(const BoolExpr& a, const BoolExpr& b) {
    if (a.constant != -1 && b.constant != -1) return BoolExpr::of(a.constant == b.constant);
    if (a.constant == 1) return b;
    if (b.constant == 1) return a;
    if (a.constant == 0) return bool_not(b);
    if (b.constant == 0) return bool_not(a);
    return {fmt::format("({} == {})", a.text, b.text)};
}

// alphaCompare is a byte from 0 to 255, so comparisons at the ends of that range fold: less than 0
// and greater than 255 can never hold, while at most 255 and at least 0 are certain. Only the low
// eight bits of the reference count.
BoolExpr alpha_comp_expr(uint32_t comparison, uint32_t reference) {
    const uint32_t r = reference & 0xFF;
    switch (comparison) {
    case 0: return BoolExpr::of(false);
    case 1: return r == 0 ? BoolExpr::of(false) : BoolExpr{fmt::format("(alphaCompare < {}u)", r)};
    case 2: return {fmt::format("(alphaCompare == {}u)", r)};
    case 3: return r == 255 ? BoolExpr::of(true) : BoolExpr{fmt::format("(alphaCompare <= {}u)", r)};
    case 4: return r == 255 ? BoolExpr::of(false) : BoolExpr{fmt::format("(alphaCompare > {}u)", r)};
    case 5: return {fmt::format("(alphaCompare != {}u)", r)};
    case 6: return r == 0 ? BoolExpr::of(true) : BoolExpr{fmt::format("(alphaCompare >= {}u)", r)};
    case 7: return BoolExpr::of(true);
    default: shader_fault("invalid alpha comp {}", comparison);
    }
}

void gen_final_wrap_and_alpha_test(ShaderGen& g) {
    // Wraps just the halves that the last stage left unclamped, so values outside 0 to 1 act as
    // the 8-bit results they stand for before alpha is tested.
    if (!g.final_color_clamped && !g.final_alpha_clamped) {
        g.add(kSlotFsBody2, "prev = tev_overflow_vec4f(prev);");
    } else if (!g.final_color_clamped) {
        g.add(kSlotFsBody2, "prev = vec4f(tev_overflow_vec3f(prev.rgb), prev.a);");
    } else if (!g.final_alpha_clamped) {
        g.add(kSlotFsBody2, "prev.a = tev_overflow_f32(prev.a);");
    }

    const AlphaCompareDesc& ac = g.s.alpha_compare;
    if (!(ac.comp0 == 7 && ac.comp1 == 7)) {
        const BoolExpr a = alpha_comp_expr(ac.comp0, ac.ref0);
        const BoolExpr b = alpha_comp_expr(ac.comp1, ac.ref1);
        BoolExpr pass;
        switch (ac.op) {
        case 0: pass = bool_and(a, b); break;
        case 1: pass = bool_or(a, b); break;
        case 2: pass = bool_xor(a, b); break;
        case 3: pass = bool_xnor(a, b); break;
        default: shader_fault("invalid alpha compare op {}", ac.op);
        }
        // The test is emitted in its failing form. A known pass adds no code, a known fail
        // discards every fragment, and the rest becomes a condition. Comparison 6 with reference
        // 128, combined by op 0 with comparison 7, folds to "!(alphaCompare >= 128u)".
        const BoolExpr fail = bool_not(pass);
        if (fail.constant == 1) {
            g.add(kSlotFsBody2, "// Alpha compare");
            g.add(kSlotFsBody2, "discard;");
        } else if (fail.constant == -1) {
            g.add(kSlotFsBody2, "// Alpha compare");
            // This declares the name used in the texts of alpha_comp_expr. Rounding to a byte
            // comes first, so an alpha of 0.5 becomes 127.5 and then 128, which passes a reference
            // of 128.
            g.add(kSlotFsBody2, "let alphaCompare = u32(round(clamp(prev.a, 0.0, 1.0) * 255.0));");
            g.add(kSlotFsBody2, fmt::format("if ({}) {{ discard; }}", fail.text));
        }
    }
    // Has to follow the alpha test, which must see the computed alpha and not the forced one.
    if (g.output_variant == kOutputAlphaOne) g.add(kSlotFsBody2, "prev.a = 1.0;");
}

void gen_fragment_outputs(ShaderGen& g) {
    // The first blend source is written with alpha 1 while the second carries the full result, so
    // blend factors can still use the computed alpha. This case wins over the normal output. The
    // blend_src attribute requires the WGSL dual_source_blending extension to be enabled in the
    // module.
    if (g.output_variant == kOutputDualSource) {
        g.slots[kSlotFragmentOutput] =
            "\nstruct FragmentOutput {\n    @location(0) @blend_src(0) color: vec4f,\n"
            "    @location(0) @blend_src(1) blend: vec4f,\n}\n";
        g.slots[kSlotFsReturnType] = "FragmentOutput";
        g.add(kSlotFsReturn, "return FragmentOutput(vec4f(prev.rgb, 1.0), prev);");
    } else if (g.normal_location != -1) {
        // Unlike the struct text above, this one passes through fmt::format, so its literal braces
        // are doubled.
        g.slots[kSlotFragmentOutput] = fmt::format(
            "\nstruct FragmentOutput {{\n    @location(0) color: vec4f,\n    @location({}) normal: vec4f,\n}}\n",
            g.normal_location);
        g.slots[kSlotFsReturnType] = "FragmentOutput";
        g.add(kSlotFsReturn, "var out: FragmentOutput;");
        g.add(kSlotFsReturn, "out.color = prev;");
        if (g.outputs_normal) {
            g.add(kSlotFsReturn, "let nrm_len_sq = dot(in.mv_nrm, in.mv_nrm);");
            // Tests the squared length, so 1e-10 corresponds to a length of 1e-5. WGSL select
            // evaluates both values, but the result of normalising a near-zero vector is dropped.
            // Components then move from -1..1 to 0..1, so (0, 0, 1) is stored as (0.5, 0.5, 1.0),
            // with a fourth component of 1 marking a usable normal.
            g.add(kSlotFsReturn, "let unit_nrm = select(vec3f(0.0), normalize(in.mv_nrm), nrm_len_sq > 1e-10);");
            g.add(kSlotFsReturn, "out.normal = vec4f(unit_nrm * 0.5 + 0.5, select(0.0, 1.0, nrm_len_sq > 1e-10));");
        } else {
            // The render target still expects a value when the draw has no normal. This is the
            // encoded zero vector, with 0 in the fourth component to tell it from a real one.
            g.add(kSlotFsReturn, "out.normal = vec4f(0.5, 0.5, 0.5, 0.0);");
        }
        g.add(kSlotFsReturn, "return out;");
    } else {
        g.slots[kSlotFsReturnType] = "@location(0) vec4f";
        g.add(kSlotFsReturn, "return prev;");
    }
}

}  // namespace platform::gx
