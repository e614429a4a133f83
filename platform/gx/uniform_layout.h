#pragma once
// The uniform block of a GX draw in both directions: which members a shader
// section's block has (and its size), and the bytes of those members for the
// current draw, filled from the decoded GX state in declaration order. The
// WGSL generator declares the members from the same layout record, so the two
// agree only through the member order and presence rules kept here.
//
// Threads: compute_uniform_layout is pure and runs on any thread (the FIFO
// processor and the pipeline compile thread). fill_uniform_data and
// build_uniform use one scratch buffer and run only on the "Platform FIFO
// processor" thread.
#include <array>
#include <cstdint>
#include <span>

#include "platform/gx/decoded_state.h"
#include "platform/gx/pipeline_config.h"

namespace platform::gx {

// The window the shared uniform bind group binds at each draw's offset.
inline constexpr uint32_t kMaxUniformSizeBytes = 3840;
inline constexpr uint32_t kUniformFixedSizeBytes = 1520;

// Bits of UniformLayout::flags.
inline constexpr uint8_t kUniformFog = 0x01;
inline constexpr uint8_t kUniformLights = 0x02;
inline constexpr uint8_t kUniformExpansionShift = 2;  // bits 2-3: the primitive class

struct UniformLayout {
    uint32_t texcoords_used = 0;
    uint32_t texmaps_used = 0;
    uint32_t kcolors_used = 0;
    uint32_t channels_used = 0;
    uint32_t tevregs_loaded = 0;   // bit 0 prev, bits 1-3 reg0-reg2
    uint32_t tevregs_written = 0;
    uint32_t postmtx_used = 0;
    uint32_t indexed_attrs = 0;
    uint32_t ind_stages_used = 0;
    uint32_t ind_texmaps = 0;
    uint32_t ind_mtx_used = 0;
    // Channel members present: bit 4i + 0 "cc{i}_amb", + 1 "cc{i}_mat",
    // + 2 "cc{i}a_amb", + 3 "cc{i}a_mat". The fill follows these bits, so the
    // block always matches the declaration it was laid out for.
    uint32_t channel_members = 0;
    uint32_t size = 0;  // bytes, rounded up to the uniform offset alignment
    uint8_t flags = 0;

    uint8_t expansion_mode() const { return (flags >> kUniformExpansionShift) & 3; }
    bool operator==(const UniformLayout&) const = default;
};

// The device's minimum uniform-buffer offset alignment (a power of two; 256
// until the renderer sets the device's value at start).
void set_uniform_offset_alignment(uint32_t alignment);
uint32_t uniform_offset_alignment();

// Fatal ("Uniform size exceeds maximum") when the block would not fit the
// bound window.
UniformLayout compute_uniform_layout(const ShaderSection& section);

// What the size-and-bias member needs of the GPU texture bound to a map.
struct BoundTextureInfo {
    bool present = false;
    bool has_arbitrary_mips = false;
    uint32_t gpu_width = 0;
};

// Size in texels (x, y) and LOD bias (z) of texture map `map`.
std::array<float, 4> texture_size_bias(const DecodedGXState& state, uint32_t map,
                                       const BoundTextureInfo& texture);

// Assembles the block for `layout` from `state` into the scratch buffer and
// returns its bytes (valid until the next fill). `textures` (8 entries, may be
// null) describe the GPU textures bound to the maps.
std::span<const uint8_t> fill_uniform_data(const UniformLayout& layout, const DecodedGXState& state,
                                           const BoundTextureInfo* textures = nullptr);

// Copies one finished block into the frame's uniform buffer; returns where it
// landed (empty when refused).
using UniformPush = BufferRange (*)(const void* data, uint32_t size, void* user);

// Fills the block from the process's decoded state and pushes it.
BufferRange build_uniform(const UniformLayout& layout, UniformPush push, void* user,
                          const BoundTextureInfo* textures = nullptr);

}  // namespace platform::gx
