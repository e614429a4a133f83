/*
 * Turns a pipeline configuration into the text of one WGSL module and can hand that text to
 * WebGPU. generate_wgsl creates a ShaderGen, computes its uniform layout, then runs the
 * sub-generators, which append lines to text slots; the slots are joined at the end, so generation
 * order and text order can differ. Call order still matters: it fixes the member order of the
 * Uniform struct, which whoever fills that buffer must match, and the numbers drawn from
 * next_location. Vertex code names its inputs through vtx_attr_name, so a generator may read an
 * in_ variable only after gen_vertex_inputs has declared it.
 */
#include "platform/gx/shader_gen.h"

#include <atomic>
#include <cstring>

#include <fmt/format.h>
#include <xxhash.h>

#include "platform/gx/gx_names.h"
#include "platform/gx/shader_gen_internal.h"
#include "platform/gx/vertex_components.h"

namespace platform::gx {

namespace {

// Decides how a module declares its draw block, so it must not change between building a module
// and binding it. Generation can run on several threads, hence the atomic.
std::atomic<bool> g_immediates{true};

// The kind of a render target's scene-normals attachment.
constexpr uint8_t kNormalsAttachment = 1;

// Stands in for a vertex colour that the vertex does not carry. Alpha is 0 as well, so a channel
// that takes its alpha from the vertex gets 0.
constexpr const char* kZeroColor = "vec4f(0.0, 0.0, 0.0, 0.0)";
constexpr const char* kDefaultNormal = "vec3f(1.0, 0.0, 0.0)";

const char* flag_text(bool value) { return value ? "true" : "false"; }

// These eight generator types each name a light: type - 2 is the light's index, so type 5 reads
// light 3.
bool is_bump(uint32_t type) { return type >= 2 && type <= 9; }

// The index is not checked here; callers must keep it below kVertexAttributeCount.
bool sent(const ShaderSection& s, uint32_t index) { return s.attrs[index].input_type != 0; }

}  // namespace

// The newline goes in front of the text, so a slot that is not empty starts on a fresh line and
// ends without one. The strings around the slots in generate_wgsl count on that.
void ShaderGen::add(int slot, std::string_view text, int indent) {
    std::string& out = slots[slot];
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
    out += text;
}

// With expansion on, vidx only numbers the corners of a quad, so attributes must be fetched with
// in_vidx, the source vertex that the corner belongs to.
const char* ShaderGen::vertex_index() const { return layout.expansion_mode() == 0 ? "vidx" : "in_vidx"; }

// ---- Vertex attribute fetch ------------------------------------------------------------

AttrAddress attr_address(const VertexAttrDesc& attr, uint32_t index, std::string_view var, uint32_t stride,
                         uint32_t index_offset, uint32_t slice_offset) {
    // index_offset moves the place in the vertex that is read. slice_offset moves the place in the
    // array element for indexed data; for direct data the two simply add up.
    const uint32_t offset = attr.offset + index_offset;
    // Direct data lies in the vertex itself and is read as big-endian. With stride 24 and offset
    // 12 the address becomes "imm.vtx_start + vidx * 24u + 12u".
    if (attr.input_type == 1) {
        return {fmt::format("imm.vtx_start + {} * {}u + {}u", var, stride, offset + slice_offset), "vbuf", false};
    }
    // Only attributes from position to the last texture coordinate have an array start in the
    // immediate block, so an indexed matrix index is a fault.
    if ((attr.input_type != 2 && attr.input_type != 3) || index < kAttrPos || index > kAttrLastLoaded) {
        shader_fault("attr_load: Unimplemented {}", attr_name(index));
    }
    static const char kLetters[4] = {'x', 'y', 'z', 'w'};
    // Twelve array starts are packed in three vec4u. Attribute 13 gives 13 - 9 = 4, which is
    // array_start1.x; attribute 20 gives 11, which is array_start2.w.
    const std::string start = fmt::format("imm.array_start{}.{}", (index - kAttrPos) / 4, kLetters[(index - kAttrPos) % 4]);
    const bool le = attr.little_endian == 1;
    if (attr.input_type == 2) {
        // Two fetches are nested: the index comes out of the vertex in vbuf, and is scaled by the
        // array's own stride to reach the element in abuf. The stride parameter is that of the
        // vertex, attr.stride that of the array.
        return {fmt::format("{} + raw_fetch_u8_1(&vbuf, imm.vtx_start + {} * {}u + {}u) * {}u + {}u", start, var,
                            stride, offset, attr.stride, slice_offset),
                "abuf", le};
    }
    return {fmt::format("{} + raw_fetch_u16_1(&vbuf, imm.vtx_start + {} * {}u + {}u, false) * {}u + {}u", start, var,
                        stride, offset, attr.stride, slice_offset),
            "abuf", le};
}

// The helper's name is built from the component count, so the prelude must define a function for
// each type and count that gets here. The result has as many components as were read; attr_load
// widens it where the shader wants more.
std::string fetch_attr(const VertexAttrDesc& attr, const char* buffer, std::string_view address, bool le) {
    const uint32_t n = attr.component_count;
    const uint32_t frac = attr.frac;
    switch (attr.component_type) {
    case 0: return fmt::format("fetch_u8_{}(&{}, {}, {}, {})", n, buffer, address, frac, flag_text(le));
    case 1: return fmt::format("fetch_s8_{}(&{}, {}, {}, {})", n, buffer, address, frac, flag_text(le));
    case 2:
    // Two and three components are put together from single reads 2 bytes apart, so three
    // components read at +0, +2 and +4. Other counts go to a helper of that width.
    case 3: {
        const char* base = attr.component_type == 2 ? "fetch_u16" : "fetch_s16";
        auto one = [&](int k) {
            return fmt::format("{}_1(&{}, {} + {}u, {}u, {})", base, buffer, address, 2 * k, frac, flag_text(le));
        };
        if (n == 3) return fmt::format("vec3f({}, {}, {})", one(0), one(1), one(2));
        if (n == 2) return fmt::format("vec2f({}, {})", one(0), one(1));
        return fmt::format("{}_{}(&{}, {}, {}u, {})", base, n, buffer, address, frac, flag_text(le));
    }
    case 4: return fmt::format("fetch_f32_{}(&{}, {}, {})", n, buffer, address, flag_text(le));
    // Unpacks one 32-bit word to four normalised values; the count, fraction bits and byte order
    // are not used.
    case 5: return fmt::format("unpack4x8unorm(load_u32_raw(&{}, {}))", buffer, address);
    default: shader_fault("fetch_attr: Unimplemented {}", comp_type_name(attr.component_type));
    }
}

std::string fetch_color_attr(uint32_t format, const char* buffer, std::string_view address, bool le) {
    static const char* const kReaders[6] = {"fetch_rgb565", "fetch_rgb8", "fetch_rgbx8",
                                            "fetch_rgba4",  "fetch_rgba6", "fetch_rgba8"};
    // Guards the table lookup below. Colour formats are numbered apart from the numeric component
    // types, so format 5 here is fetch_rgba8 and not the packed case of fetch_attr.
    if (format >= 6) shader_fault("fetch_color_attr: Unimplemented {}", comp_type_name(format));
    return fmt::format("{}(&{}, {}, {})", kReaders[format], buffer, address, flag_text(le));
}

// Gives the expression by which later code refers to an attribute: a local variable when the
// vertex carries it, else a constant or the draw's current matrix. Position, texture coordinates
// and texture matrix indices have no such default and fault when absent.
std::string vtx_attr_name(const ShaderSection& s, uint32_t index) {
    if (index >= kVertexAttributeCount) shader_fault("unmapped vtx attr {}", index);
    if (sent(s, index)) {
        if (index == kAttrPnMtxIdx) return "in_pnmtxidx";
        // Index 0 has been handled above, so this covers 1 to 8; index 3 becomes in_texmtxidx2.
        if (index <= 8) return fmt::format("in_texmtxidx{}", index - kAttrTex0MtxIdx);
        if (index == kAttrPos) return "in_pos";
        if (index == kAttrNrm) return "in_nrm";
        if (index == kAttrClr0 || index == kAttrClr0 + 1) return fmt::format("in_clr{}", index - kAttrClr0);
        if (index <= kAttrLastLoaded) return fmt::format("in_tex{}_uv", index - kAttrTex0);
        shader_fault("unhandled vtx attr {}", index);
    }
    if (index == kAttrPnMtxIdx) return "imm.current_pnmtx";
    if (index == kAttrNrm) return kDefaultNormal;
    if (index == kAttrClr0 || index == kAttrClr0 + 1) return kZeroColor;
    shader_fault("unmapped vtx attr {}", index);
}

std::string attr_load(const ShaderSection& s, uint32_t index, std::string_view var) {
    if (index >= kVertexAttributeCount) shader_fault("attr_load: Unimplemented {}", attr_name(index));
    if (!sent(s, index)) return vtx_attr_name(s, index);
    if (index > kAttrLastLoaded) shader_fault("attr_load: Unimplemented {}", attr_name(index));
    const VertexAttrDesc& a = s.attrs[index];
    const AttrAddress at = attr_address(a, index, var, s.vertex_size, 0, 0);
    // The vertex counts matrix rows, three to a matrix, while the shader indexes whole matrices: a
    // stored 6 selects matrix 2. Texture matrix indices are loaded undivided below and divided
    // where gen_tex_coords uses them.
    if (index == kAttrPnMtxIdx) return fmt::format("(raw_fetch_u8_1(&{}, {}) / 3u)", at.buffer, at.address);
    if (index <= 8) return fmt::format("raw_fetch_u8_1(&{}, {})", at.buffer, at.address);
    if (index == kAttrPos) {
        const std::string v = fetch_attr(a, at.buffer, at.address, at.little_endian);
        // Later code builds vec4f(position, 1.0), which needs a vec3f, so a two-component position
        // gets z = 0.
        return a.component_count == 2 ? fmt::format("vec3f({}, 0.0)", v) : v;
    }
    if (index == kAttrNrm) {
        // The descriptor may count nine components, for normal, binormal and tangent together.
        // Only the first three are the normal; attr_load_nbt_slice reads the others.
        VertexAttrDesc three = a;
        three.component_count = 3;
        return fetch_attr(three, at.buffer, at.address, at.little_endian);
    }
    if (index == kAttrClr0 || index == kAttrClr0 + 1) {
        return fetch_color_attr(a.component_type, at.buffer, at.address, at.little_endian);
    }
    const std::string v = fetch_attr(a, at.buffer, at.address, at.little_endian);
    // A coordinate with one component gets t = 0, so that in_texN_uv is a vec2f in every case.
    return a.component_count == 1 ? fmt::format("vec2f({}, 0.0)", v) : v;
}

// Reads one vector out of a nine-component normal: slice 0 is the normal, 1 the binormal, 2 the
// tangent. Any other normal layout is a fault, since there would be nothing to read.
std::string attr_load_nbt_slice(const ShaderSection& s, uint32_t slice, std::string_view var) {
    const VertexAttrDesc& n = s.attrs[kAttrNrm];
    if (n.input_type == 0 || n.component_count != 9) {
        shader_fault("attr_load_nbt_slice: GX_TG_BINRM/TANGENT requires GX_NRM_NBT or GX_NRM_NBT3");
    }
    const uint32_t z = comp_type_size(kAttrNrm, n.component_type);
    uint32_t index_offset = 0;
    // With nbt3 set, each vector has an index of its own, so the index address moves by one index
    // width per slice: slice 2 is 2 bytes on with 8-bit indices and 4 with 16-bit ones. The data
    // offset of 3 * z * slice is added either way, 12 bytes for slice 2 of 2-byte components.
    if (n.nbt3 == 1) index_offset = n.input_type == 2 ? slice : (n.input_type == 3 ? 2 * slice : 0);
    const AttrAddress at = attr_address(n, kAttrNrm, var, s.vertex_size, index_offset, 3 * z * slice);
    VertexAttrDesc three = n;
    three.component_count = 3;
    return fetch_attr(three, at.buffer, at.address, at.little_endian);
}

// ---- Vertex transform and primitive expansion -----------------------------------------

void gen_vertex_inputs(ShaderGen& g) {
    const ShaderSection& s = g.s;
    const uint8_t mode = g.layout.expansion_mode();
    if (mode != 0) g.slots[kSlotVsParams] += ", @builtin(instance_index) iidx: u32";
    // Both ends of the line are loaded for every corner, because the direction of the widening
    // depends on the whole line. Corners 0 and 1 belong to end a, higher ones to end b.
    if (mode == 1 || mode == 2) {
        g.add(kSlotVsBody1, "let use_b = vidx >= 2u;");
        // Mode 1 takes separate pairs and mode 2 a connected strip: instance 3 joins vertices 6
        // and 7 in mode 1, but 3 and 4 in mode 2.
        g.add(kSlotVsBody1, fmt::format("let vidx_a = iidx * {}u;", mode == 1 ? 2 : 1));
        g.add(kSlotVsBody1, "let vidx_b = vidx_a + 1u;");
        g.add(kSlotVsBody1, "let in_vidx = select(vidx_a, vidx_b, use_b);");
        g.add(kSlotVsBody1, fmt::format("let pos_a = {};", attr_load(s, kAttrPos, "vidx_a")));
        g.add(kSlotVsBody1, fmt::format("let pos_b = {};", attr_load(s, kAttrPos, "vidx_b")));
        g.add(kSlotVsBody1, "let in_pos = select(pos_a, pos_b, use_b);");
        g.add(kSlotVsBody1, fmt::format("let pnmtxidx_a = {};", attr_load(s, kAttrPnMtxIdx, "vidx_a")));
        g.add(kSlotVsBody1, fmt::format("let pnmtxidx_b = {};", attr_load(s, kAttrPnMtxIdx, "vidx_b")));
        g.add(kSlotVsBody1, "let in_pnmtxidx = select(pnmtxidx_a, pnmtxidx_b, use_b);");
        // Each end uses its own matrix index, since the two vertices may carry different ones. A
        // vec4f times a mat3x4f takes a dot product with each of the three columns and yields a
        // vec3f, so the columns hold the rows of the transform.
        g.add(kSlotVsBody1, "let mv_pos_a = vec4f(pos_a, 1.0) * ubuf.postex_mtx[pnmtxidx_a];");
        g.add(kSlotVsBody1, "let mv_pos_b = vec4f(pos_b, 1.0) * ubuf.postex_mtx[pnmtxidx_b];");
        g.add(kSlotVsBody1, "let mv_pos = select(mv_pos_a, mv_pos_b, use_b);");
    } else if (mode == 3) {
        // Each instance is one point, so all of its corners read the same vertex.
        g.add(kSlotVsBody1, "let in_vidx = iidx;");
        g.add(kSlotVsBody1, fmt::format("let in_pos = {};", attr_load(s, kAttrPos, "in_vidx")));
        g.add(kSlotVsBody1, fmt::format("let in_pnmtxidx = {};", attr_load(s, kAttrPnMtxIdx, "in_vidx")));
        g.add(kSlotVsBody1, "let mv_pos = vec4f(in_pos, 1.0) * ubuf.postex_mtx[in_pnmtxidx];");
    } else if (!sent(s, kAttrPnMtxIdx)) {
        g.add(kSlotVsBody1, "let in_pnmtxidx = imm.current_pnmtx;");
    }

    for (uint32_t a = 0; a <= kAttrLastLoaded; ++a) {
        if (!sent(s, a)) continue;
        // The expansion code has already declared these two names, and WGSL rejects a second
        // declaration in the same scope.
        if (mode != 0 && (a == kAttrPnMtxIdx || a == kAttrPos)) continue;
        g.add(kSlotVsBody1, fmt::format("let {} = {};", vtx_attr_name(s, a), attr_load(s, a, g.vertex_index())));
    }

    bool binormal = false;
    bool tangent = false;
    for (uint32_t n = 0; n < 8; ++n) {
        if (!(g.layout.texcoords_used & (1u << n))) continue;
        const TexGen& tg = s.tex_gens[n];
        // A bump coordinate needs both vectors whatever its source says; otherwise source 2 asks
        // for the binormal and source 3 for the tangent. Only generators in texcoords_used count,
        // so an unused one cannot cause a fault over a missing nine-component normal.
        if (is_bump(tg.type) || tg.src == 2) binormal = true;
        if (is_bump(tg.type) || tg.src == 3) tangent = true;
    }
    if (binormal) g.add(kSlotVsBody1, fmt::format("let in_binrm = {};", attr_load_nbt_slice(s, 1, g.vertex_index())));
    if (tangent) g.add(kSlotVsBody1, fmt::format("let in_tangent = {};", attr_load_nbt_slice(s, 2, g.vertex_index())));
}

void gen_position_and_normal(ShaderGen& g) {
    const ShaderSection& s = g.s;
    const uint8_t mode = g.layout.expansion_mode();
    // These members come ahead of the matrices and exist only with expansion, so the offset of
    // proj depends on the mode.
    if (mode != 0) {
        g.add(kSlotUniforms, "line_width: f32,");
        g.add(kSlotUniforms, "line_aspect_y: f32,");
        g.add(kSlotUniforms, "line_tex_offset: f32,");
        g.add(kSlotUniforms, "line_texcoord_mask: u32,");
    }
    g.add(kSlotUniforms, "proj: mat4x4f,");
    // Positions and texture coordinates share this array. Row-based indices are divided by 3, so
    // 57 is the last matrix, 19.
    g.add(kSlotUniforms, fmt::format("postex_mtx: array<mat3x4f, {}>,", 20));
    g.add(kSlotUniforms, fmt::format("nrm_mtx: array<mat3x4f, {}>,", 10));

    constexpr const char* kViewportScale =
        "let viewport_scale = ubuf.render_viewport_size / max(ubuf.logical_viewport_size, vec2f(1.0));";
    if (mode == 0) {
        g.add(kSlotVsBody1, fmt::format("let mv_pos = vec4f({}, 1.0) * ubuf.postex_mtx[in_pnmtxidx];",
                                        vtx_attr_name(s, kAttrPos)));
        g.add(kSlotVsBody1, "out.pos = vec4f(mv_pos, 1.0) * ubuf.proj;");
    } else if (mode == 3) {
        g.add(kSlotVsBody1, "let clip = vec4f(mv_pos, 1.0) * ubuf.proj;");
        g.add(kSlotVsBody1, kViewportScale);
        // Line and point sizes are in logical pixels. Taking the smaller scale keeps a point
        // square when the two axes scale differently.
        g.add(kSlotVsBody1, "let point_size = ubuf.line_width * min(viewport_scale.x, viewport_scale.y);");
        // Corners 0 to 3 become (-1, 1), (1, 1), (-1, -1) and (1, -1). The texture offsets in
        // gen_tex_coords rely on this numbering.
        g.add(kSlotVsBody1, "let x_sign = select(-1.0, 1.0, (vidx & 1u) != 0u);");
        g.add(kSlotVsBody1, "let y_sign = select(1.0, -1.0, vidx >= 2u);");
        g.add(kSlotVsBody1, "let offset_px = vec2f(x_sign, y_sign) * (point_size / 2.0);");
        // NDC spans 2 units over the viewport, so 2 pixels in a width of 640 make 0.00625. The
        // next line multiplies by clip.w to cancel the later perspective divide, which keeps the
        // size constant at any depth.
        g.add(kSlotVsBody1, "let offset_ndc = (offset_px * 2.0) / ubuf.render_viewport_size;");
        g.add(kSlotVsBody1, "out.pos = vec4f(clip.xy + offset_ndc * clip.w, clip.zw);");
    } else {
        g.add(kSlotVsBody1, "let clip_a = vec4f(mv_pos_a, 1.0) * ubuf.proj;");
        g.add(kSlotVsBody1, "let clip_b = vec4f(mv_pos_b, 1.0) * ubuf.proj;");
        g.add(kSlotVsBody1, "let ndc_a = clip_a.xy / clip_a.w;");
        g.add(kSlotVsBody1, "let ndc_b = clip_b.xy / clip_b.w;");
        g.add(kSlotVsBody1, kViewportScale);
        g.add(kSlotVsBody1, "let delta_px = (ndc_b - ndc_a) / 2.0 * ubuf.render_viewport_size;");
        // A line is widened along one screen axis, not at right angles to itself: sideways when it
        // is taller than wide, else up and down. Equal extents count as not tall.
        g.add(kSlotVsBody1, "let line_tall = abs(delta_px.y) > abs(delta_px.x);");
        g.add(kSlotVsBody1, "let line_width = ubuf.line_width * min(viewport_scale.x, viewport_scale.y);");
        g.add(kSlotVsBody1,
              "let half_px = select(vec2f(0.0, -line_width / 2.0), vec2f(line_width / 2.0, 0.0), line_tall);");
        // Odd and even corners go to opposite sides by half the width each, and both ends use the
        // same half_px, so the quad is a parallelogram.
        g.add(kSlotVsBody1, "let offset_px = half_px * select(-1.0, 1.0, (vidx & 1u) != 0u);");
        g.add(kSlotVsBody1, "let offset_ndc = (offset_px * 2.0) / ubuf.render_viewport_size;");
        g.add(kSlotVsBody1, "let clip_base = select(clip_a, clip_b, use_b);");
        g.add(kSlotVsBody1, "out.pos = vec4f(clip_base.xy + offset_ndc * clip_base.w, clip_base.zw);");
    }
    // One twelfth of a render pixel left and up, as the console's rasteriser samples.
    g.add(kSlotVsBody1,
          "out.pos = vec4f(out.pos.xy + vec2f(-1.0, 1.0) * ((2.0 / 12.0) / ubuf.render_viewport_size) * out.pos.w, "
          "out.pos.zw);");
    // With w = 0 the matrix's translation has no effect on the normal.
    g.add(kSlotVsBody1, fmt::format("let nrm_tmp = vec4f({}, 0.0) * ubuf.nrm_mtx[in_pnmtxidx];",
                                    vtx_attr_name(s, kAttrNrm)));
    // A zero or tiny normal is passed on as it is, because normalising a zero vector has no
    // defined direction.
    g.add(kSlotVsBody1, "let mv_nrm = select(nrm_tmp, normalize(nrm_tmp), dot(nrm_tmp, nrm_tmp) > 1e-10);");
    // The normal is passed to the fragment stage only when the target has a normals attachment and
    // the vertex has a normal of its own. outputs_normal records this for the generators that run
    // later.
    if (g.normal_location != -1 && sent(s, kAttrNrm)) {
        g.add(kSlotVertexOutput, fmt::format("@location({}) mv_nrm: vec3f,", g.next_location++));
        g.add(kSlotVsBody1, "out.mv_nrm = mv_nrm;");
        g.outputs_normal = true;
    }
}

// ---- Lighting channels -------------------------------------------------------------------

std::string build_lighting(const ShaderGen& g, const ChannelDesc& ch, uint32_t i, bool alpha) {
    const ShaderSection& s = g.s;
    const std::string target = fmt::format("out.cc{}", i);
    const char* suffix = alpha ? "a" : "";
    const char* comp = alpha ? ".a" : "";
    const std::string vertex_color = vtx_attr_name(s, kAttrClr0 + i);
    const std::string ambient = ch.amb_src == 0 ? fmt::format("ubuf.cc{}{}_amb", i, suffix) : vertex_color;
    const std::string material = ch.mat_src == 0 ? fmt::format("ubuf.cc{}{}_mat", i, suffix) : vertex_color;
    // An unlit channel is the material colour alone; the ambient source has no effect.
    if (ch.lighting != 1) return fmt::format("\n    {0}{2} = {1}{2};", target, material, comp);

    std::string attn;
    auto line = [&](std::string_view text) {
        attn += "\n          ";
        attn += text;
    };
    switch (ch.atten_fn) {
    case 0:
        // attn first holds the angle term, zeroed when the normal faces away from the light, and
        // feeds both quadratics. The last line overwrites it with the quotient, so it must stay
        // last.
        line("attn = select(0.0, max(0.0, dot(mv_nrm, light.dir)), dot(mv_nrm, ldir) >= 0.0);");
        line("var cos_attn = dot(light.cos_att, vec3f(1.0, attn, attn * attn));");
        line(fmt::format("var dist_attn = {};",
                         ch.diffuse_fn == 0 ? "max(0.0, dot(light.dist_att, vec3f(1.0, attn, attn * attn)));"
                                            : "max(0.0, dot(normalize(light.dist_att), vec3f(1.0, attn, attn * attn)));"));
        line("attn = max(0.0, cos_attn / dist_attn);");
        break;
    case 1:
        line("var cosine = max(0.0, dot(ldir, light.dir));");
        line("var cos_attn = dot(light.cos_att, vec3f(1.0, cosine, cosine * cosine));");
        // The distance polynomial needs the true distance, so dist and dist2 are taken before ldir
        // is normalised. With cos_att (1, 0, 0) and dist_att (1, 0.5, 0), a light 2 units away
        // gives 1 / 2 = 0.5.
        line("var dist_attn = dot(light.dist_att, vec3f(1.0, dist, dist2));");
        line("attn = max(0.0, cos_attn / dist_attn);");
        break;
    case 2: line("attn = 1.0;"); break;
    // attn then keeps the zero that WGSL gives a variable without an initialiser, so the lights
    // add nothing and the ambient term remains.
    default: break;
    }
    const char* diffuse = ch.diffuse_fn == 0   ? "1.0"
                          : ch.diffuse_fn == 1 ? "dot(ldir, mv_nrm)"
                          : ch.diffuse_fn == 2 ? "max(0.0, dot(ldir, mv_nrm))"
                                               : "";
    std::string out = "\n    {";
    out += fmt::format("\n      var lighting = {};", ambient);
    out += fmt::format("\n      for (var i = 0u; i < {}u; i++) {{", 8);
    // Each channel half has its own light mask: a value of 5 adds lights 0 and 2 and skips the
    // rest.
    out += fmt::format("\n          if ((ubuf.lightState{}{} & (1u << i)) == 0u) {{ continue; }}", i, suffix);
    out += "\n          var light = ubuf.lights[i];";
    out += "\n          var ldir = light.pos - mv_pos;";
    out += "\n          var dist2 = dot(ldir, ldir);";
    out += "\n          var dist = sqrt(dist2);";
    out += "\n          ldir = ldir / dist;";
    out += "\n          var attn: f32;";
    // The attenuation lines go in here because they read the normalised ldir as well as dist and
    // dist2.
    out += attn;
    out += fmt::format("\n          var diff = {};", diffuse);
    out += "\n          lighting = lighting + (attn * diff * light.color);";
    out += "\n      }";
    // The light sum is clamped before the material scales it, so many lights together can reach
    // the material colour but not exceed it.
    out += fmt::format("\n      {0}{1} = ({2} * clamp(lighting, vec4f(0.0), vec4f(1.0))){1};", target, comp, material);
    out += "\n    }";
    return out;
}

void gen_lighting(ShaderGen& g) {
    const ShaderSection& s = g.s;
    // Bump coordinates read ubuf.lights too, so the flag must also be set for a section that uses
    // them with no lit channel.
    if (g.layout.flags & kUniformLights) {
        g.add(kSlotStructs,
              "struct Light {\n    pos: vec3f,\n    dir: vec3f,\n    color: vec4f,\n    cos_att: vec3f,\n"
              "    dist_att: vec3f,\n}\n",
              0);
        g.add(kSlotUniforms, fmt::format("lights: array<Light, {}>,", 8));
        g.add(kSlotUniforms, "lightState0: u32,");
        g.add(kSlotUniforms, "lightState1: u32,");
        g.add(kSlotUniforms, "lightState0a: u32,");
        g.add(kSlotUniforms, "lightState1a: u32,");
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (!(g.layout.channels_used & (1u << i))) continue;
        const ChannelDesc& color = s.channels[i];
        const ChannelDesc& alpha = s.channels[i + 2];
        // Each channel has four bits: colour ambient, colour material, alpha ambient, alpha
        // material. A value of 0x90 leaves 9 for channel 1, which declares cc1_amb and cc1a_mat.
        const uint32_t members = g.layout.channel_members >> (4 * i);
        if (members & 1) g.add(kSlotUniforms, fmt::format("cc{}_amb: vec4f,", i));
        if (members & 2) g.add(kSlotUniforms, fmt::format("cc{}_mat: vec4f,", i));
        if (members & 4) g.add(kSlotUniforms, fmt::format("cc{}a_amb: vec4f,", i));
        if (members & 8) g.add(kSlotUniforms, fmt::format("cc{}a_mat: vec4f,", i));
        g.add(kSlotVertexOutput, fmt::format("@location({}) cc{}: vec4f,", g.next_location++, i));
        g.add(kSlotFsLocals, fmt::format("var rast{0} = in.cc{0};", i));
        // The colour half assigns all four components and the alpha half then replaces .a. In the
        // other order the alpha result would be lost.
        g.slots[kSlotVsBody2] += build_lighting(g, color, i, false);
        g.slots[kSlotVsBody2] += build_lighting(g, alpha, i, true);
    }
}

// ---- Texture coordinate generation -------------------------------------------------------

void gen_tex_coords(ShaderGen& g) {
    const ShaderSection& s = g.s;
    const uint8_t mode = g.layout.expansion_mode();
    for (uint32_t n = 0; n < 8; ++n) {
        if (!(g.layout.texcoords_used & (1u << n))) continue;
        const TexGen& tg = s.tex_gens[n];
        // Type 0 keeps a third component that the fragment stage divides by, so it needs a vec3f
        // output.
        if (tg.type == 0) {
            g.add(kSlotVertexOutput, fmt::format("@location({}) tex{}_uvw: vec3f,", g.next_location++, n));
        } else {
            g.add(kSlotVertexOutput, fmt::format("@location({}) tex{}_uv: vec2f,", g.next_location++, n));
        }
        // A bump coordinate shifts another one by the light direction measured along tangent and
        // binormal. It reads tcN_proj of its bump_source, so that generator must be in use, have a
        // lower number and not be a bump type itself, since this branch declares no tcN_proj.
        if (is_bump(tg.type)) {
            g.add(kSlotVsBody2, fmt::format("let bump_ldir{0} = normalize(ubuf.lights[{1}].pos - mv_pos);", n, tg.type - 2));
            g.add(kSlotVsBody2, fmt::format("let bump_tan{0} = vec4f(in_tangent, 0.0) * ubuf.nrm_mtx[in_pnmtxidx];", n));
            g.add(kSlotVsBody2, fmt::format("let bump_bin{0} = vec4f(in_binrm, 0.0) * ubuf.nrm_mtx[in_pnmtxidx];", n));
            g.add(kSlotVsBody2,
                  fmt::format("out.tex{0}_uv = tc{2}_proj.xy + vec2f(dot(bump_ldir{0}, bump_tan{0}), "
                              "dot(bump_ldir{0}, bump_bin{0}));",
                              n, tg.type - 2, tg.bump_source));
            g.add(kSlotFsLocals, fmt::format("var tex{0}_uv = in.tex{0}_uv.xy;", n));
            continue;
        }
        if (tg.src == 0 || tg.src == 1) {
            g.add(kSlotVsBody2, fmt::format("var tc{} = vec4f({}, 1.0);", n,
                                            vtx_attr_name(s, tg.src == 0 ? kAttrPos : kAttrNrm)));
        } else if (tg.src == 2 || tg.src == 3) {
            g.add(kSlotVsBody2, fmt::format("var tc{} = vec4f({}, 1.0);", n, tg.src == 2 ? "in_binrm" : "in_tangent"));
        } else if (tg.src >= 4 && tg.src <= 11) {
            // Sources 4 to 11 are texture coordinates 0 to 7. The third component is 1, so a
            // matrix's third column works as a translation for a two-component input.
            g.add(kSlotVsBody2, fmt::format("var tc{} = vec4f({}, 1.0, 1.0);", n, vtx_attr_name(s, kAttrTex0 + tg.src - 4)));
        } else if (tg.src == 19 || tg.src == 20) {
            g.add(kSlotVsBody2, fmt::format("var tc{} = {};", n, vtx_attr_name(s, kAttrClr0 + tg.src - 19)));
        } else if (tg.src == kTexGenNoSource) {
            // A stage reads a coordinate that no generator makes: it reads 0.
            g.add(kSlotVsBody2, fmt::format("var tc{} = vec4f(0.0, 0.0, 1.0, 1.0);", n));
        } else {
            shader_fault("unhandled tcg src {}", tg.src);
        }
        if (tg.type == 0 || tg.type == 1) {
            // A matrix index carried by the vertex takes precedence over the one in the
            // configuration. Both count rows, so 33 selects matrix 11.
            if (g.layout.indexed_attrs & (1u << (kAttrTex0MtxIdx + n))) {
                g.add(kSlotVsBody2, fmt::format("var tc{0}_tmp = tc{0} * ubuf.postex_mtx[in_texmtxidx{0} / 3u];", n));
            } else if (tg.mtx != 60) {
                g.add(kSlotVsBody2, fmt::format("var tc{0}_tmp = tc{0} * ubuf.postex_mtx[{1}];", n, tg.mtx / 3));
            } else {
                g.add(kSlotVsBody2, fmt::format("var tc{0}_tmp = tc{0}.xyz;", n));
            }
            // A two-component coordinate drops its computed third value before the normalise and
            // post-matrix steps, both of which would otherwise mix it into x and y.
            if (tg.type == 1) g.add(kSlotVsBody2, fmt::format("tc{0}_tmp.z = 1.0f;", n));
        } else if (tg.type == 10) {
            g.add(kSlotVsBody2, fmt::format("var tc{0}_tmp = vec3f(tc{0}.xy, 1.0f);", n));
        }
        if (tg.normalize == 1) g.add(kSlotVsBody2, fmt::format("tc{0}_tmp = normalize(tc{0}_tmp);", n));
        // 125 skips the post matrix. Other values count rows from 64, so 70 selects postmtx[2].
        if (tg.post_mtx == 125) {
            g.add(kSlotVsBody2, fmt::format("var tc{0}_proj = tc{0}_tmp;", n));
        } else {
            g.add(kSlotVsBody2,
                  fmt::format("var tc{0}_proj = vec4f(tc{0}_tmp.xyz, 1.0) * ubuf.postmtx[{1}];", n,
                              (static_cast<int64_t>(tg.post_mtx) - 64) / 3));
        }
        // The offset is added after all matrices, so it is in final texture units. It goes to x on
        // the right-hand corners and to y on the lower ones, which spreads the texture over the
        // point.
        if (mode == 3) {
            g.add(kSlotVsBody2, fmt::format("if ((ubuf.line_texcoord_mask & (1u << {0})) != 0u) {{", n));
            g.add(kSlotVsBody2, fmt::format("if ((vidx & 1u) != 0u) {{ tc{0}_proj.x += ubuf.line_tex_offset; }}", n), 8);
            g.add(kSlotVsBody2, fmt::format("if (vidx >= 2u) {{ tc{0}_proj.y += ubuf.line_tex_offset; }}", n), 8);
            g.add(kSlotVsBody2, "}");
        } else if (mode != 0) {
            // A line gets the offset in x only, on its odd corners, so the texture varies across
            // the width and not along the length.
            g.add(kSlotVsBody2,
                  fmt::format("if ((ubuf.line_texcoord_mask & (1u << {0})) != 0u && (vidx & 1u) != 0u) {{", n));
            g.add(kSlotVsBody2, fmt::format("tc{0}_proj.x += ubuf.line_tex_offset;", n), 8);
            g.add(kSlotVsBody2, "}");
        }
        if (tg.type == 0) {
            g.add(kSlotVsBody2, fmt::format("out.tex{0}_uvw = tc{0}_proj.xyz;", n));
            // The divide waits for the fragment stage because the quotient does not vary linearly
            // over a triangle; dividing per vertex would bend projected textures.
            g.add(kSlotFsLocals, fmt::format("var tex{0}_uv = in.tex{0}_uvw.xy / in.tex{0}_uvw.z;", n));
        } else {
            g.add(kSlotVsBody2, fmt::format("out.tex{0}_uv = tc{0}_proj.xy;", n));
            g.add(kSlotFsLocals, fmt::format("var tex{0}_uv = in.tex{0}_uv.xy;", n));
        }
    }
}

void set_immediate_data_supported(bool supported) { g_immediates.store(supported); }

bool immediate_data_supported() { return g_immediates.load(); }

// ---- The frame -------------------------------------------------------------------------

int32_t normal_location_of(const gfx::RenderTargetLayout& layout) {
    int32_t found = -1;
    // Caps the scan at eight entries, whatever count the layout reports.
    const uint32_t count = layout.color_count > 8 ? 8 : layout.color_count;
    for (uint32_t i = 0; i < count; ++i) {
        // There is no early exit, so the last match wins: kinds 0, 1, 1 give 2.
        if (layout.colors[i].kind == kNormalsAttachment) found = static_cast<int32_t>(i);
    }
    return found;
}

std::string generate_wgsl(const ShaderSection& section, uint8_t output_variant, int32_t normal_location) {
    ShaderGen g(section, output_variant, normal_location);
    // The layout must be in place before the first generator runs, as they all work on g and those
    // here take the expansion mode and the used channels and coordinates from it.
    g.layout = compute_uniform_layout(section);
    gen_vertex_inputs(g);
    gen_position_and_normal(g);
    gen_tev_stages(g);
    gen_lighting(g);
    gen_konst_members(g);
    gen_tex_coords(g);
    gen_texture_sampling(g);
    gen_late_members_and_fog(g);
    gen_final_wrap_and_alpha_test(g);
    gen_fragment_outputs(g);

    std::string out;
    out.reserve(24 * 1024);
    // WGSL wants enable directives ahead of every declaration, so they go in before the prelude.
    if (output_variant == kOutputDualSource) out += "enable dual_source_blending;\n";
    const bool immediates = immediate_data_supported();
    // This Dawn keeps immediate data behind an extension.
    if (immediates) out += "enable chromium_experimental_immediate;\n";
    out += '\n';
    out += wgsl_prelude();
    out += g.slots[kSlotStructs];
    // Four u32 fill the first 16 bytes, which puts array_start0 on the 16-byte boundary a vec4u
    // needs. The block is 64 bytes in all, and the code that writes it must use this order.
    out += "\nstruct Immediate {\n    vtx_start: u32,\n    current_pnmtx: u32,\n    fog_range_base: u32,\n"
           "    _pad: u32,\n    array_start0: vec4u,\n    array_start1: vec4u,\n    array_start2: vec4u,\n}\n";
    out += immediates ? std::string("var<immediate> imm: Immediate;\n")
                      : fmt::format("@group({}) @binding(0) var<uniform> imm: Immediate;\n", +kDrawDataGroup);
    out += "\nstruct Uniform {\n    render_viewport_size: vec2f,\n    logical_viewport_size: vec2f,";
    out += g.slots[kSlotUniforms];
    out += "\n}\n";
    out += "\n@group(0) @binding(0) var<storage, read> vbuf: array<u32>;"
           "\n@group(0) @binding(1) var<storage, read> abuf: array<u32>;"
           "\n@group(1) @binding(0) var<uniform> ubuf: Uniform;";
    out += g.slots[kSlotBindings];
    out += "\n\nstruct VertexOutput {\n    @builtin(position) pos: vec4f,";
    out += g.slots[kSlotVertexOutput];
    out += "\n}\n\n@vertex\nfn vs_main(@builtin(vertex_index) vidx: u32";
    out += g.slots[kSlotVsParams];
    out += ") -> VertexOutput {\n    var out: VertexOutput;";
    // Body 1 declares the inputs, mv_pos and mv_nrm that the lighting and coordinate code in body
    // 2 reads, so the two cannot be swapped.
    out += g.slots[kSlotVsBody1];
    out += g.slots[kSlotVsBody2];
    out += "\n    return out;\n}\n";
    out += g.slots[kSlotFragmentOutput];
    out += "\n@fragment\nfn fs_main(in: VertexOutput) -> ";
    out += g.slots[kSlotFsReturnType];
    out += " {";
    // The locals copy the interpolated colours and coordinates into variables that the body can
    // read, so they come first.
    out += g.slots[kSlotFsLocals];
    out += g.slots[kSlotFsBody2];
    out += g.slots[kSlotFsReturn];
    out += "\n}\n";
    return out;
}

namespace {
// Set per thread, so a fault on another thread that is building a pipeline at the same time still
// ends the process.
thread_local bool t_checking = false;
}  // namespace

bool shader_checking() { return t_checking; }

// Tries the section by generating it and dropping the text. True means generation finished without
// a fault for all three output variants with no normals attachment; the WGSL itself is not
// compiled here.
bool shader_section_usable(const ShaderSection& section, std::string* why) {
    t_checking = true;
    bool usable = true;
    try {
        for (const uint8_t variant : {kOutputPlain, kOutputAlphaOne, kOutputDualSource}) generate_wgsl(section, variant, -1);
    } catch (const ShaderFault& fault) {
        // The reason is written only on failure and only if the caller passed a string; otherwise
        // *why is left as it was.
        if (why != nullptr) *why = fault.text;
        usable = false;
    }
    t_checking = false;
    return usable;
}

std::string shader_module_label(const ShaderSection& section, int32_t normal_location, uint8_t output_variant) {
    // Each hash seeds the next, so the label depends on all three inputs. The section is hashed as
    // raw bytes, padding included, so equal settings give equal labels only if any padding bytes
    // match too.
    const uint64_t h0 = XXH3_64bits_withSeed(&section, sizeof(ShaderSection), 0);
    const uint64_t h1 = XXH3_64bits_withSeed(&normal_location, sizeof(normal_location), h0);
    const uint64_t h2 = XXH3_64bits_withSeed(&output_variant, 1, h1);
    return fmt::format("GX Shader {:x}", h2);
}

WGPUShaderModule build_shader_module(WGPUDevice device, const ShaderSection& section,
                                     const gfx::RenderTargetLayout& layout, uint8_t output_variant) {
    const int32_t normal_location = normal_location_of(layout);
    const std::string text = generate_wgsl(section, output_variant, normal_location);
    const std::string label = shader_module_label(section, normal_location, output_variant);
    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    // The descriptors hold pointers into text and label, so both strings must live until the
    // create call returns. WGPU_STRLEN says that the string ends at its null byte.
    source.code = {text.c_str(), WGPU_STRLEN};
    WGPUShaderModuleDescriptor descriptor{};
    descriptor.nextInChain = &source.chain;
    descriptor.label = {label.c_str(), WGPU_STRLEN};
    return wgpuDeviceCreateShaderModule(device, &descriptor);
}

}  // namespace platform::gx
