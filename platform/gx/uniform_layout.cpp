/*
 * Decides which optional members the uniform block of a GX draw carries, adds up its size, and
 * later writes those members for the current draw. compute_uniform_layout walks the TEV stages,
 * indirect stages, texture-coordinate generators and channels of a shader section and turns what
 * they read into bit masks and flags. fill_uniform_data tests the same masks and flags, so a
 * change to the size of a member or to the test for it has to be made in both functions.
 * build_uniform feeds the fill from the process's decoded state and hands the bytes to the
 * caller's push function. Fills share one scratch block, while the offset alignment is an atomic
 * that layouts on several threads may read.
 */
#include "platform/gx/uniform_layout.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/base/log.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_names.h"
#include "platform/gx/shader_gen_internal.h"

namespace platform::gx {

namespace {

const platform::LogModule kLog{"platform::gx"};

constexpr uint32_t kNoIndex = 0xFF;
constexpr uint32_t kPostMatrixBase = 64;
// The light records take 640 bytes; the other 16 are the four channel light masks written right
// after them.
constexpr uint32_t kLightsBytes = 640 + 16;
// Twenty matrices of 48 bytes. The array goes in whole as soon as one of them is used.
constexpr uint32_t kPostMatricesBytes = 960;
// Five groups of 16 bytes: the colour, then a, b, c and the centre, then three vectors of range
// factors.
constexpr uint32_t kFogBytes = 80;
constexpr uint32_t kTexcoordScaleBytes = 128;
// Three matrices of two vec4s each, the scale factor riding in the second one.
constexpr uint32_t kIndMatricesBytes = 96;
constexpr uint32_t kLineMembersBytes = 16;

// Atomic because layouts are computed on more than one thread while the setter may run on another.
std::atomic<uint32_t> g_alignment{256};

// Only the FIFO processor fills blocks; the storage is kept between draws.
alignas(16) uint8_t g_block[kMaxUniformSizeBytes];

bool is_bump(uint32_t type) { return type >= 2 && type <= 9; }

// Registers are marked loaded when read before any stage wrote them.
void note_register_read(UniformLayout& l, uint32_t bit) {
    if (!(l.tevregs_written & (1u << bit))) l.tevregs_loaded |= 1u << bit;
}

// Called only when an input reads the stage's texture, so a stage that names a map without reading
// it adds nothing to the block.
void note_texture(UniformLayout& l, const TevStage& st) {
    if (st.tex_map == kNoIndex) return;
    if (st.tex_coord < 8) l.texcoords_used |= 1u << st.tex_coord;
    if (st.tex_map < 8) l.texmaps_used |= 1u << st.tex_map;
}

// The zero and bump channels read no lit colour, so they need no ambient or material member. Bump
// alpha is picked up by the indirect pass in compute_uniform_layout instead.
void note_channel(UniformLayout& l, const TevStage& st) {
    if (st.channel == GX_COLOR_ZERO || st.channel == GX_ALPHA_BUMP || st.channel == GX_ALPHA_BUMPN ||
        st.channel == kNoIndex) {
        return;
    }
    l.channels_used |= 1u << rast_channel_index(st.channel);
}

bool channel_half_lit(const ChannelDesc& c) { return c.lighting == 1; }

// Appends to the block in place: a block is written for every draw, so each piece
// is one copy, with no growing or zeroing of a buffer on the way.
class Writer {
public:
    explicit Writer(uint8_t* out) : out_(out) {}
    size_t size() const { return size_; }
    void f32(float v) { put(&v, 4); }
    void u32(uint32_t v) { put(&v, 4); }
    void vec4(const float* v) { put(v, 16); }
    void vec4(float x, float y, float z, float w) {
        const float v[4] = {x, y, z, w};
        put(v, 16);
    }
    void bytes(const void* data, size_t size) { put(data, size); }

private:
    void put(const void* data, size_t size) {
        // size_ never passes the maximum, so the subtraction cannot wrap, whereas comparing size_
        // + size could.
        if (size > kMaxUniformSizeBytes - size_) kLog.fatal("Uniform data exceeds maximum: {} bytes", size_ + size);
        std::memcpy(out_ + size_, data, size);
        size_ += size;
    }
    uint8_t* out_;
    size_t size_ = 0;
};

float line_offset_value(uint32_t setting) {
    constexpr float kOffsets[6] = {0.0f, 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f};
    // Settings from 6 up have no table entry and give no offset.
    return setting < 6 ? kOffsets[setting] : 0.0f;
}

}  // namespace

void set_uniform_offset_alignment(uint32_t alignment) {
    // The rounding in compute_uniform_layout masks with alignment - 1, which works only for a
    // power of two. Zero and other values are ignored and the previous alignment stays.
    if (alignment != 0 && std::has_single_bit(alignment)) g_alignment.store(alignment);
}

uint32_t uniform_offset_alignment() { return g_alignment.load(); }

UniformLayout compute_uniform_layout(const ShaderSection& sec) {
    UniformLayout l;
    // The primitive class travels in the flags, so the fill can pick point or line members from
    // the layout alone. Class 3 becomes 0x0C.
    l.flags = static_cast<uint8_t>(sec.primitive_class() << kUniformExpansionShift);
    uint32_t size = kUniformFixedSizeBytes + (sec.primitive_class() != 0 ? kLineMembersBytes : 0);

    for (uint32_t a = 0; a < kVertexAttributeCount; ++a) {
        const uint8_t t = sec.attrs[a].input_type;
        // Attributes 0 to 8, the matrix indices, count with input type 1 as well; the others count
        // only with types 2 and 3. Type 1 on attribute 5 sets bit 5, on attribute 12 it sets
        // nothing.
        const bool sent = a <= 8 ? (t >= 1 && t <= 3) : (t == 2 || t == 3);
        if (sent) l.indexed_attrs |= 1u << a;
    }

    const uint32_t stage_count = std::min<uint32_t>(sec.tev_stage_count, 16);
    // Stages go in execution order, because whether a register must be loaded depends on what
    // earlier stages wrote.
    for (uint32_t i = 0; i < stage_count; ++i) {
        const TevStage& st = sec.tev_stages[i];
        const uint32_t color_in[4] = {st.color_in.a, st.color_in.b, st.color_in.c, st.color_in.d};
        for (uint32_t in : color_in) {
            // Inputs 0 to 7 are the colour and alpha of the four registers in turn, so input 5
            // belongs to register 2.
            if (in <= 7) {
                note_register_read(l, in / 2);
            } else if (in == 8 || in == 9) {
                note_texture(l, st);
            } else if (in == 10 || in == 11) {
                note_channel(l, st);
            } else if (in == 14) {
                // Selectors 12 to 15 take a whole constant, and 16 to 31 one component, in runs of
                // four. Selector 22 gives (22 - 12) % 4 = 2, the third constant. Lower selectors
                // read no constant register.
                if (st.kcolor_sel >= 12 && st.kcolor_sel <= 31) l.kcolors_used |= 1u << ((st.kcolor_sel - 12) % 4);
            }
        }
        if (st.color_op.out_reg < 4) l.tevregs_written |= 1u << st.color_op.out_reg;
        const uint32_t alpha_in[4] = {st.alpha_in.a, st.alpha_in.b, st.alpha_in.c, st.alpha_in.d};
        for (uint32_t in : alpha_in) {
            if (in <= 3) {
                note_register_read(l, in);
            } else if (in == 4) {
                note_texture(l, st);
            } else if (in == 5) {
                note_channel(l, st);
            } else if (in == 6) {
                // Alpha has only the single-component runs, which start at 16: selector 21 reads
                // constant 1.
                if (st.kalpha_sel >= 16 && st.kalpha_sel <= 31) l.kcolors_used |= 1u << ((st.kalpha_sel - 16) % 4);
            }
        }
        if (st.alpha_op.out_reg < 4) {
            const uint32_t bit = 1u << st.alpha_op.out_reg;
            // An alpha operation sets one component. When it is the first write to a register, the
            // register is loaded too, so that its colour part has a starting value.
            if (!(l.tevregs_written & bit)) {
                l.tevregs_loaded |= bit;
                l.tevregs_written |= bit;
            }
        }
    }

    const uint32_t ind_count = std::min<uint32_t>(sec.ind_stage_count, 4);
    for (uint32_t i = 0; i < stage_count; ++i) {
        const TevStage& st = sec.tev_stages[i];
        // A stage that points past the active indirect stages has no indirect work.
        if (st.ind_stage >= ind_count) continue;
        // Wrapping or adding the previous offset needs the stage's own coordinate even when no
        // input samples its texture.
        if (st.ind_matrix != 0 || st.ind_wrap_s != 0 || st.ind_wrap_t != 0 || st.ind_add_prev == 1) {
            if (st.tex_coord < 8) l.texcoords_used |= 1u << st.tex_coord;
            if ((st.ind_matrix != 0 || st.ind_add_prev == 1) && st.tex_map < 8) l.texmaps_used |= 1u << st.tex_map;
        }
        // The indirect map itself is read only for a matrix or for bump alpha. Its map and
        // coordinate join the general masks, so they get their size members like the rest.
        if (st.ind_matrix != 0 || st.channel == GX_ALPHA_BUMP || st.channel == GX_ALPHA_BUMPN) {
            l.ind_stages_used |= 1u << st.ind_stage;
            const IndStage& is = sec.ind_stages[st.ind_stage];
            if (is.tex_map < 8) {
                l.texmaps_used |= 1u << is.tex_map;
                l.ind_texmaps |= 1u << is.tex_map;
            }
            if (is.tex_coord < 8) l.texcoords_used |= 1u << is.tex_coord;
            const uint32_t m = st.ind_matrix;
            // Three runs of selectors share the same three matrices: 2, 6 and 10 all mark matrix
            // 1. Selectors 4 and 8 mark none.
            if (m >= 1 && m <= 3) l.ind_mtx_used |= 1u << (m - 1);
            if (m >= 5 && m <= 7) l.ind_mtx_used |= 1u << (m - 5);
            if (m >= 9 && m <= 11) l.ind_mtx_used |= 1u << (m - 9);
        }
    }

    // Taken before the loop adds bump sources, so a coordinate that is used only as a source is
    // not searched for a source of its own.
    const uint32_t used_before_bump = l.texcoords_used;
    for (uint32_t n = 0; n < 8; ++n) {
        if (!(used_before_bump & (1u << n)) || !is_bump(sec.tex_gens[n].type)) continue;
        if (sec.tex_gens[n].bump_source < 8) l.texcoords_used |= 1u << sec.tex_gens[n].bump_source;
        // A bump coordinate reads a light, so the lights are needed even if no channel is lit.
        l.flags |= kUniformLights;
    }

    // Sizes are added from here on, once the passes above have finished with the masks being
    // counted.
    size += 16 * std::popcount(l.tevregs_loaded);
    for (uint32_t i = 0; i < 2; ++i) {
        if (!(l.channels_used & (1u << i))) continue;
        const ChannelDesc& color = sec.channels[i];
        const ChannelDesc& alpha = sec.channels[i + 2];
        if (channel_half_lit(color) || channel_half_lit(alpha)) l.flags |= kUniformLights;
        // An ambient colour counts only when its half is lit, but a material colour also reaches
        // an unlit half. Source 0 is the register; any other source needs no member.
        const bool present[4] = {channel_half_lit(color) && color.amb_src == 0, color.mat_src == 0,
                                 channel_half_lit(alpha) && alpha.amb_src == 0, alpha.mat_src == 0};
        for (uint32_t k = 0; k < 4; ++k) {
            // Bits 0 to 3 belong to channel 0 and bits 4 to 7 to channel 1: the colour material of
            // channel 1 is bit 5.
            if (present[k]) l.channel_members |= 1u << (4 * i + k);
        }
    }
    if (l.flags & kUniformLights) size += kLightsBytes;
    size += 16 * std::popcount(l.channel_members);
    size += 16 * std::popcount(l.kcolors_used);

    // Has to follow the bump and indirect passes, because both can add coordinates whose post
    // matrix must be looked at.
    for (uint32_t n = 0; n < 8; ++n) {
        if (!(l.texcoords_used & (1u << n))) continue;
        const uint32_t post = sec.tex_gens[n].post_mtx;
        if (post == GX_PTIDENTITY) continue;
        // Each matrix spans three ids, so id 67 is matrix 1. An id below 64 wraps here and is
        // turned away by the next test.
        const uint32_t k = (post - kPostMatrixBase) / 3;
        if (post >= kPostMatrixBase && k < 20) l.postmtx_used |= 1u << k;
    }
    if (l.postmtx_used) size += kPostMatricesBytes;

    if (sec.fog_type != 0) {
        l.flags |= kUniformFog;
        size += kFogBytes;
    }
    size += kTexcoordScaleBytes;
    if (l.ind_mtx_used) size += kIndMatricesBytes;
    // One vec4 for each map, whether a stage reads it directly or through an indirect stage.
    size += 16 * std::popcount(l.texmaps_used);

    // Read once, so that both uses in the rounding see the same value even if the setter runs
    // meanwhile.
    const uint32_t align = uniform_offset_alignment();
    // With an alignment of 256, the smallest block, 1520 + 128 = 1648 bytes, becomes 1792.
    size = (size + align - 1) & ~(align - 1);
    // With every optional member present the sum is exactly 3840, which fits at an alignment of
    // 256. At 512 it would round up to 4096 and end here, and any new member has to make room for
    // itself.
    if (size > kMaxUniformSizeBytes) {
        kLog.fatal("Uniform size exceeds maximum: {} > {}", size, kMaxUniformSizeBytes);
    }
    l.size = size;
    return l;
}

std::array<float, 4> texture_size_bias(const DecodedGXState& s, uint32_t map, const BoundTextureInfo& texture) {
    const TextureMapRecord& m = s.maps[map & 7];
    uint32_t width = m.width;
    uint32_t height = m.height;
    // A record without a width falls back to the image register, which stores the size minus one:
    // 63 means 64 texels. All ones marks a register without a value and gives 0.
    if (width == 0) width = m.image0 == 0xFFFFFFFF ? 0 : (m.image0 & 0x3FF) + 1;
    if (height == 0) height = m.image0 == 0xFFFFFFFF ? 0 : ((m.image0 >> 10) & 0x3FF) + 1;
    // The bias is a signed byte in steps of 1/32, so 0xF0 is -16 and gives -0.5.
    float bias = static_cast<float>(static_cast<int8_t>((m.mode0 >> 9) & 0xFF)) / 32.0f;
    if (texture.present && texture.has_arbitrary_mips) {
        const Viewport& r = s.target_viewport;
        const Viewport& g = s.logical_viewport;
        // Arbitrary mips are meant to appear at the distances of the logical resolution. Rendering
        // at twice that size with a texture of the original width gives log2(2 / 1), one level
        // more; a texture twice as wide cancels it.
        const float ratio = std::min(r.width / std::max(1.0f, g.width), r.height / std::max(1.0f, g.height));
        const float t = std::max(0.001f, static_cast<float>(texture.gpu_width) /
                                             std::max(1.0f, static_cast<float>(width)));
        bias += std::log2(ratio / t);
    }
    return {static_cast<float>(width), static_cast<float>(height), bias, 0.0f};
}

// Writes run in the order the shader declares the members. Moving one shifts everything after it
// without any error here.
std::span<const uint8_t> fill_uniform_data(const UniformLayout& l, const DecodedGXState& s,
                                           const BoundTextureInfo* textures) {
    Writer w(g_block);

    const Viewport& rv = s.target_viewport;
    const Viewport& lv = s.logical_viewport;
    w.f32(rv.width);
    w.f32(rv.height);
    w.f32(lv.width);
    w.f32(lv.height);

    const uint8_t mode = l.expansion_mode();
    // Points and lines share one 16-byte layout, so the second value is a constant 1 for points,
    // where lines have their aspect factor.
    if (mode == 3) {
        uint32_t mask = 0;
        for (uint32_t n = 0; n < 8; ++n) mask |= (s.tex_coord_scales[n].point_offset ? 1u : 0u) << n;
        // Sizes are in sixths of a pixel: 12 gives 2.0.
        w.f32(static_cast<float>(s.point_size) / 6.0f);
        w.f32(1.0f);
        w.f32(line_offset_value(s.point_tex_offset));
        w.u32(mask);
    } else if (mode != 0) {
        uint32_t mask = 0;
        for (uint32_t n = 0; n < 8; ++n) mask |= (s.tex_coord_scales[n].line_offset ? 1u : 0u) << n;
        w.f32(static_cast<float>(s.line_width) / 6.0f);
        w.f32(s.half_aspect == 1 ? 0.5f : 1.0f);
        w.f32(line_offset_value(s.line_tex_offset));
        w.u32(mask);
    }

    // The shader multiplies row vectors from the left, so each projection row
    // is one column; row 2 is negated because GX depth runs the other way.
    w.vec4(s.projection[0]);
    w.vec4(s.projection[1]);
    w.vec4(-s.projection[2][0], -s.projection[2][1], -s.projection[2][2], -s.projection[2][3]);
    w.vec4(s.projection[3]);

    // The block keeps position matrices, texture matrices and normal matrices in three separate
    // arrays, hence two passes over the same slots.
    for (const MatrixSlot& m : s.matrices) w.bytes(m.position, sizeof(m.position));
    w.bytes(s.texture_matrices, sizeof(s.texture_matrices));
    for (const MatrixSlot& m : s.matrices) w.bytes(m.normal, sizeof(m.normal));

    for (uint32_t r = 0; r < 4; ++r) {
        if (l.tevregs_loaded & (1u << r)) w.vec4(s.tev_registers[r]);
    }

    if (l.flags & kUniformLights) {
        w.bytes(s.lights, sizeof(s.lights));
        for (uint32_t c = 0; c < 4; ++c) w.u32(s.channel_colors[c].light_mask);
    }

    for (uint32_t i = 0; i < 2; ++i) {
        // Shifts the channel's four bits down to 0 to 3, the order in which compute_uniform_layout
        // set them.
        const uint32_t members = l.channel_members >> (4 * i);
        if (members & 1) w.vec4(s.channel_colors[i].ambient);
        if (members & 2) w.vec4(s.channel_colors[i].material);
        if (members & 4) w.vec4(s.channel_colors[i + 2].ambient);
        if (members & 8) w.vec4(s.channel_colors[i + 2].material);
    }

    for (uint32_t k = 0; k < 4; ++k) {
        if (l.kcolors_used & (1u << k)) w.vec4(s.tev_konst[k]);
    }

    if (l.postmtx_used) w.bytes(s.post_matrices, sizeof(s.post_matrices));

    if (l.flags & kUniformFog) {
        w.vec4(s.fog_color);
        w.f32(s.fog_a);
        w.f32(s.fog_b);
        // Sent bit for bit, with no numeric conversion.
        w.f32(std::bit_cast<float>(s.fog_c));
        // Maps the centre from logical pixels to -1 to 1 across the viewport. With left edges at 0
        // and a width of 640, 320 gives 0 and 480 gives 0.5.
        const float center = 2.0f * (static_cast<float>(s.fog_range_center) - lv.left) / std::max(1.0f, lv.width) -
                             1.0f + 2.0f * rv.left / std::max(1.0f, rv.width);
        w.f32(center);
        auto k = [&](int i) { return static_cast<float>(s.fog_range_factors[i]) / 64.0f; };
        // Each pair of factors goes out swapped. Only ten exist, so the last vector is filled up
        // with factor 8.
        w.vec4(k(1), k(0), k(3), k(2));
        w.vec4(k(5), k(4), k(7), k(6));
        w.vec4(k(9), k(8), k(8), k(8));
    }

    for (uint32_t n = 0; n < 8; ++n) {
        // The registers hold the size minus one, so 63 is sent as 64.
        w.vec4(static_cast<float>(s.tex_coord_scales[n].s_scale) + 1.0f,
               static_cast<float>(s.tex_coord_scales[n].t_scale) + 1.0f, 0.0f, 0.0f);
    }

    if (l.ind_mtx_used) {
        for (const IndirectMatrix& m : s.ind_matrices) {
            w.vec4(m.m[0], m.m[1], m.m[2], m.m[3]);
            // The exponent becomes a factor: 2 gives 4.0.
            w.vec4(m.m[4], m.m[5], std::ldexp(1.0f, m.scale_exp), 0.0f);
        }
    }

    for (uint32_t j = 0; j < 8; ++j) {
        if (!(l.texmaps_used & (1u << j))) continue;
        // Without texture information the default record applies, and the register's bias is used
        // unchanged.
        const BoundTextureInfo none;
        const std::array<float, 4> sb = texture_size_bias(s, j, textures ? textures[j] : none);
        w.vec4(sb.data());
    }

    // The declared block ends at its aligned size; the tail is zero.
    if (w.size() < l.size) std::memset(g_block + w.size(), 0, l.size - w.size());
    return {g_block, std::max<size_t>(w.size(), l.size)};
}

BufferRange build_uniform(const UniformLayout& layout, UniformPush push, void* user,
                          const BoundTextureInfo* textures) {
    // The block points into the shared scratch buffer, so push has to copy it before it returns.
    const std::span<const uint8_t> block = fill_uniform_data(layout, decoded_state(), textures);
    return push(block.data(), static_cast<uint32_t>(block.size()), user);
}

}  // namespace platform::gx
