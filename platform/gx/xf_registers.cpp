// XF loads: matrix and light memory, the XF registers with their cache, and
// the viewport and projection groups.
//
// Threads: the FIFO processor thread only.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/command_processor.h"
#include "platform/gx/command_stream.h"
#include "platform/gx/cp_registers.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/register_bits.h"
#include "platform/gx/renderer_services.h"
#include "platform/gx/xf_registers.h"

namespace platform::gx::command_processor {

namespace {

using xf::kProjectionWords;
using xf::kViewportWords;

// viewport_group takes this off both centre coordinates to get plain screen positions.
constexpr float kScreenOffset = 340.0f;

using Handler = void (*)(DecodedGXState& s, uint32_t x, uint32_t value);

// What a changed register does: the dirty flags are raised first, then the handler decodes the
// value. A null handler with no flags means that the value is only cached.
struct XfEntry {
    Handler handler = nullptr;
    uint8_t dirty = 0;
};

// The first element comes from the top byte: 0xFF800000 gives 1.0, about 0.502, 0 and 0.
void color_to_floats(uint32_t rgba, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<float>((rgba >> (24 - 8 * i)) & 0xFF) / 255.0f;
}

void channel_count(DecodedGXState& s, uint32_t, uint32_t v) {
    s.channel_count = static_cast<uint8_t>(v);
    bp_forget(bp::kGenMode);
}

// One register serves two channels: register k fills entries k and k + 2, so the second ambient
// register sets entries 1 and 3. material_color works in the same way.
void ambient_color(DecodedGXState& s, uint32_t x, uint32_t v) {
    const uint32_t k = x - xf::kAmbientColor0;
    color_to_floats(v, s.channel_colors[k].ambient);
    color_to_floats(v, s.channel_colors[k + 2].ambient);
}

void material_color(DecodedGXState& s, uint32_t x, uint32_t v) {
    const uint32_t k = x - xf::kMaterialColor0;
    color_to_floats(v, s.channel_colors[k].material);
    color_to_floats(v, s.channel_colors[k + 2].material);
}

void channel_control(DecodedGXState& s, uint32_t x, uint32_t v) {
    using R = xf::ChannelControl;
    const uint32_t c = x - xf::kChannelControl0;
    ColorChannel& ch = s.channels[c];
    ch.mat_src = R::MaterialFromVertex::get(v);
    ch.lighting = R::Lighting::get(v);
    ch.amb_src = R::AmbientFromVertex::get(v);
    ch.diffuse_fn = R::DiffuseFunction::get(v);
    // Three cases come from two bits: 0 when attenuation is off, 1 when it is on with the not-spot
    // bit set, and 2 when it is on with that bit clear.
    ch.atten_fn = R::Attenuation::get(v) ? (R::AttenuationNotSpot::get(v) ? 1 : 2) : 0;
    // The light mask is split over two fields, so the high part is moved up by the width of the
    // low one before they are joined.
    s.channel_colors[c].light_mask = R::LightsLow::get(v) | R::LightsHigh::get(v) << R::LightsLow::kCount;
}

void matrix_index_a(DecodedGXState& s, uint32_t, uint32_t v) {
    // The index counts matrix rows and a position matrix has three, so index 6 selects slot 2. The
    // texture indices below are stored undivided.
    s.position_matrix = xf::MatrixIndexA::Position::get(v) / 3;
    cp_forget(cp::kMatrixIndexA);
    for (unsigned g = 0; g < 4; ++g) {
        const uint32_t mtx = xf::MatrixIndexA::tex_coord(g).get(v);
        // The table entry for this register raises only kDirtyVertexArrays, so a changed texture
        // matrix index has to ask for a new pipeline here. A write that changes only the position
        // index then leaves the pipeline alone.
        if (s.tex_gens[g].mtx != mtx) s.dirty |= kDirtyPipeline;
        s.tex_gens[g].mtx = mtx;
    }
}

void matrix_index_b(DecodedGXState& s, uint32_t, uint32_t v) {
    // No comparison is needed here, because the table raises kDirtyPipeline for any change of this
    // register.
    for (unsigned g = 4; g < 8; ++g) s.tex_gens[g].mtx = xf::MatrixIndexB::tex_coord(g).get(v);
}

void tex_gen_count(DecodedGXState& s, uint32_t, uint32_t v) {
    s.tex_gen_count = static_cast<uint8_t>(v);
    bp_forget(bp::kGenMode);
}

// Splits one register into a type, a source and a bump source. The kind decides the type, and the
// source row is translated through kSources, where row 5 gives 4. The two color kinds set their
// own source and ignore the row.
void tex_gen(DecodedGXState& s, uint32_t x, uint32_t v) {
    constexpr uint32_t kSources[13] = {0, 1, 19, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    using R = xf::TexGen;
    using Kind = xf::TexGenKind;
    TexGen& g = s.tex_gens[x - xf::kTexGen0];
    const Kind kind = R::Kind::get(v);
    const bool from_color = kind == Kind::color0 || kind == Kind::color1;
    if (kind == Kind::regular) {
        g.type = R::ThreeRows::get(v) ? 0 : 1;
    } else if (kind == Kind::bump) {
        g.type = R::BumpLight::get(v) + 2;
    } else if (from_color) {
        g.type = 10;
        g.src = kind == Kind::color0 ? 19 : 20;
    }
    g.bump_source = static_cast<uint8_t>(R::BumpSource::get(v));
    const uint32_t row = R::SourceRow::get(v);
    // The row test keeps the index inside kSources; a row of 13 or more leaves the previous source
    // in place.
    if (!from_color && row < 13) g.src = kSources[row];
}

void post_transform(DecodedGXState& s, uint32_t x, uint32_t v) {
    TexGen& g = s.tex_gens[x - xf::kPostTransform0];
    // The register holds the index less 64, so a field of 0 means matrix 64.
    g.post_mtx = xf::PostTransform::MatrixMinus64::get(v) + 64;
    g.normalize = xf::PostTransform::Normalize::get(v);
}

// Runs at compile time and gives a table indexed by register offset. Registers not named here keep
// a null handler and no flags. A handler shared by several registers finds its own index by
// subtracting the first one's offset.
constexpr std::array<XfEntry, kXfRegisterCount> make_table() {
    std::array<XfEntry, kXfRegisterCount> t{};
    using namespace xf;
    t[kChannelCount] = {channel_count, 0};
    t[kAmbientColor0] = t[kAmbientColor0 + 1] = {ambient_color, kDirtyUniforms};
    t[kMaterialColor0] = t[kMaterialColor0 + 1] = {material_color, kDirtyUniforms};
    for (uint32_t c = 0; c < kChannelControls; ++c) {
        t[kChannelControl0 + c] = {channel_control, kDirtyPipeline | kDirtyUniforms};
    }
    t[kMatrixIndexA] = {matrix_index_a, kDirtyVertexArrays};
    t[kMatrixIndexB] = {matrix_index_b, kDirtyPipeline};
    t[kTexGenCount] = {tex_gen_count, kDirtyPipeline};
    for (uint32_t g = 0; g < 8; ++g) {
        t[kTexGen0 + g] = {tex_gen, kDirtyPipeline};
        t[kPostTransform0 + g] = {post_transform, kDirtyPipeline};
    }
    return t;
}

constexpr std::array<XfEntry, kXfRegisterCount> kXfTable = make_table();

// Stores a value in the XF register cache; true when it changed.
bool cache_register(DecodedGXState& s, uint32_t x, uint32_t value) {
    // The known mark is needed for a first or forgotten write, when an image that happens to equal
    // the value must not hide it.
    if (s.xf_known[x] && s.xf_images[x] == value) return false;
    s.xf_known[x] = true;
    s.xf_images[x] = value;
    return true;
}

// A repeated value stops at the cache, so it raises no flags and runs no handler. Handlers can
// therefore take it that the register changed or was forgotten, and may add further flags of their
// own.
void register_write(DecodedGXState& s, uint32_t x, uint32_t value) {
    if (!cache_register(s, x, value)) return;
    const XfEntry& entry = kXfTable[x];
    s.dirty |= entry.dirty;
    if (entry.handler) entry.handler(s, x, value);
}

// The words hold scales and a centre, and the result is a corner with a size. With sx 320, sy
// -240, ox 660 and oy 580 the size is 640 by 480 and the corner is 660 - 340 - 320 = 0 and 580 -
// 340 - 240 = 0. Nothing is cached here, so each complete group reaches the renderer even when its
// values repeat.
void viewport_group(const uint32_t w[kViewportWords]) {
    const float sx = std::bit_cast<float>(w[0]), sy = std::bit_cast<float>(w[1]);
    const float sz = std::bit_cast<float>(w[2]), ox = std::bit_cast<float>(w[3]);
    const float oy = std::bit_cast<float>(w[4]), oz = std::bit_cast<float>(w[5]);
    const float width = 2.0f * sx;
    const float height = -2.0f * sy;
    renderer_services().set_viewport(Viewport{ox - kScreenOffset - width / 2.0f,
                                              oy - kScreenOffset - height / 2.0f, width, height,
                                              (oz - sz) / xf::kDepthRange, oz / xf::kDepthRange});
}

// Rebuilds the 4 x 4 matrix from six packed values and a type word, but only when a word changed.
// The group is handled as a whole because the type decides where two of the values go.
void projection_group(DecodedGXState& s, const uint32_t w[kProjectionWords]) {
    bool changed = false;
    for (uint32_t i = 0; i < kProjectionWords; ++i) {
        // The |= form makes the call for each word even after a change was found. A short-circuit
        // test would leave later words out of the cache.
        changed |= cache_register(s, xf::kProjection + i, w[i]);
    }
    if (!changed) return;
    float p[6];
    for (int i = 0; i < 6; ++i) p[i] = std::bit_cast<float>(w[i]);
    s.projection_type = w[6];
    std::memset(s.projection, 0, sizeof s.projection);
    s.projection[0][0] = p[0];
    s.projection[1][1] = p[2];
    s.projection[2][2] = p[4];
    s.projection[2][3] = p[5];
    // Type 1 is orthographic: the offsets sit in column 3 and w stays 1. Otherwise the projection
    // is perspective: the offsets sit in column 2, where they scale with z, and w becomes -z.
    if (w[6] == 1) {
        s.projection[0][3] = p[1];
        s.projection[1][3] = p[3];
        s.projection[3][3] = 1.0f;
    } else {
        s.projection[0][2] = p[1];
        s.projection[1][2] = p[3];
        s.projection[3][2] = -1.0f;
    }
    s.dirty |= kDirtyUniforms;
}

// With byte_swap the words are read as big-endian, otherwise in the host's own order. The memcpy
// lets words start at an address that is not aligned for uint32_t.
uint32_t load_word(const uint8_t* words, uint32_t i, bool byte_swap) {
    if (byte_swap) return load_be32(words + 4 * i);
    uint32_t value;
    std::memcpy(&value, words + 4 * i, 4);
    return value;
}

// Writes one float element; true when its bits changed.
bool store(float& element, uint32_t bits_value) {
    // Comparing bits and not floats makes 0.0 and -0.0 count as different, and an unchanged NaN as
    // equal, so it does not raise the dirty flag each time.
    const bool changed = std::bit_cast<uint32_t>(element) != bits_value;
    element = std::bit_cast<float>(bits_value);
    return changed;
}

// Matrix regions: the words fill the addressed slot from its first element
// and run on into the following slots, never past the region's last one.
// `element` gives slot s's element e (row e / columns, column e % columns).
template <typename Element>
bool write_matrices(uint32_t slots, uint32_t slot_words, uint32_t slot, const uint8_t* words,
                    uint32_t count, bool byte_swap, Element element) {
    bool changed = false;
    uint32_t i = 0;
    // Both loops stop at whichever comes first, the end of the words or the end of the region: 24
    // words sent to slot 9 of 10 with 12 words each store 12 and drop the rest.
    for (uint32_t s = slot; s < slots && i < count; ++s) {
        for (uint32_t e = 0; e < slot_words && i < count; ++e, ++i) {
            changed |= store(element(s, e), load_word(words, i, byte_swap));
        }
    }
    return changed;
}

}  // namespace

// Returns whether the address lies in a matrix or light region, not whether anything changed.
// xf_write depends on this: true ends the load, false lets it try the registers.
bool xf_memory_write(uint16_t address, const uint8_t* words, uint32_t count, bool byte_swap) {
    DecodedGXState& s = decoded_state();
    const uint32_t a = address;
    bool changed = false;
    // Ten slots of 12 words are 120 words, so the last address is 0x77. Texture matrices follow
    // from 0x78, where address 0x84 gives (132 - 120) / 12 = slot 1.
    if (a <= 0x077) {
        changed = write_matrices(10, 12, a / 12, words, count, byte_swap,
                                 [&s](uint32_t m, uint32_t e) -> float& {
                                     return s.matrices[m].position[e / 4][e % 4];
                                 });
    } else if (a <= 0x0EF) {
        changed = write_matrices(10, 12, (a - 0x78) / 12, words, count, byte_swap,
                                 [&s](uint32_t m, uint32_t e) -> float& {
                                     return s.texture_matrices[m][e / 4][e % 4];
                                 });
    } else if (a >= xf::kNormalMatrixMemory && a <= 0x459) {
        // Normal matrices are 3 x 3 in memory and keep column 3 of their slot.
        changed = write_matrices(10, 9, (a - xf::kNormalMatrixMemory) / 9, words, count, byte_swap,
                                 [&s](uint32_t m, uint32_t e) -> float& {
                                     return s.matrices[m].normal[e / 3][e % 3];
                                 });
    } else if (a >= xf::kPostMatrixMemory && a <= 0x5EF) {
        changed = write_matrices(20, 12, (a - xf::kPostMatrixMemory) / 12, words, count, byte_swap,
                                 [&s](uint32_t m, uint32_t e) -> float& {
                                     return s.post_matrices[m][e / 4][e % 4];
                                 });
    } else if (a >= xf::kLightMemory && a < xf::kLightMemory + 8 * xf::kLightWords) {
        // A light load may start at a later word of the light, unlike the matrix loads, and stops
        // at that light's end without running on into the next. Starting at word 4, three words
        // fill just angle_atten. Words 0 to 2 have no branch and are passed over.
        Light& light = s.lights[(a - xf::kLightMemory) / xf::kLightWords];
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t k = (a - xf::kLightMemory) % xf::kLightWords + i;
            if (k >= xf::kLightWords) break;
            const uint32_t word = load_word(words, i, byte_swap);
            if (k == 3) {
                // The color is one packed word but is kept as four floats, so it is expanded first
                // and each float is then compared by its bits like the other fields.
                float color[4];
                color_to_floats(word, color);
                for (int c = 0; c < 4; ++c) changed |= store(light.color[c], std::bit_cast<uint32_t>(color[c]));
            } else if (k >= 4 && k <= 6) {
                changed |= store(light.angle_atten[k - 4], word);
            } else if (k >= 7 && k <= 9) {
                changed |= store(light.distance_atten[k - 7], word);
            } else if (k >= 10 && k <= 12) {
                changed |= store(light.position[k - 10], word);
            } else if (k >= 13) {
                changed |= store(light.direction[k - 13], word);
            }
        }
    } else {
        return false;
    }
    // Loading the same contents again leaves the uniforms untouched, since the flag follows
    // changed bits and not the write itself.
    if (changed) s.dirty |= kDirtyUniforms;
    return true;
}

// Takes one load from the stream: matrix and light memory is tried first, then the registers are
// walked word by word. The count is in whole words, so trailing bytes short of four are dropped.
void xf_write(uint32_t header, std::span<const uint8_t> data) {
    const uint32_t a = XfLoadHeader::Address::get(header);
    const uint32_t n = static_cast<uint32_t>(data.size() / 4);
    if (xf_memory_write(static_cast<uint16_t>(a), data.data(), n, true)) return;
    // Below the register base the subtraction in the loop would wrap around to a huge unsigned
    // offset.
    if (a < xf::kRegisterBase) return;
    DecodedGXState& s = decoded_state();
    // The step is left to the body, because a group consumes several words and a single register
    // one.
    for (uint32_t i = 0; i < n;) {
        const uint32_t x = a - xf::kRegisterBase + i;
        // A group is taken only when the load still holds all its words. n - i cannot wrap, as i
        // is below n here.
        if (x == xf::kViewport && n - i >= kViewportWords) {
            uint32_t w[kViewportWords];
            for (uint32_t k = 0; k < kViewportWords; ++k) w[k] = load_be32(data.data() + 4 * (i + k));
            viewport_group(w);
            i += kViewportWords;
            continue;
        }
        if (x == xf::kProjection && n - i >= kProjectionWords) {
            uint32_t w[kProjectionWords];
            for (uint32_t k = 0; k < kProjectionWords; ++k) w[k] = load_be32(data.data() + 4 * (i + k));
            projection_group(s, w);
            i += kProjectionWords;
            continue;
        }
        // The viewport and projection registers load only as their groups.
        if (x < kXfRegisterCount && (x < xf::kViewport || x >= xf::kProjection + kProjectionWords)) {
            register_write(s, x, load_be32(data.data() + 4 * i));
        }
        ++i;
    }
}

// Makes the next write of this register take effect even if its value is the same. Forgetting one
// projection word is enough to rebuild the whole matrix at the next group. An offset past the last
// register is ignored.
void xf_forget(uint32_t x) {
    if (x < kXfRegisterCount) decoded_state().xf_known[x] = false;
}

}  // namespace platform::gx::command_processor
