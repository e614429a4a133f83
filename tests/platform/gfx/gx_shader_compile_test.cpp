// Every generated GX module compiles on the real device: a table of shader
// configurations, each in every output variant and with and without a
// scene-normals target, is created through Dawn on lavapipe (WGSL errors
// come back as the creation's validation error, with the compiler's
// message) and built into a render pipeline, which compiles it for the GPU.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/gpu/gpu_device.h"
#include "platform/gx/shader_gen.h"
#include "platform/gx/uniform_layout.h"
#include "tests/support/gpu_test_device.h"

namespace {

using platform::gx::ShaderSection;
using platform::gx::TevStage;

// These values double as a size rule: for an indexed attribute, the kind minus 1 is the number of
// index bytes in the vertex, which random_section makes use of.
constexpr uint8_t kDirect = 1;
constexpr uint8_t kIndex8 = 2;
constexpr uint8_t kIndex16 = 3;

// Position xyz f32 and an RGBA8 colour, one stage passing the colour through.
ShaderSection plain_section() {
    ShaderSection s;
    // Twelve bytes of position and four of colour; the colour's fourth field, 12, is its offset in
    // the vertex.
    s.vertex_size = 16;
    s.attrs[9] = {kDirect, 3, 4, 0, 0, 0, 0, 0};
    s.attrs[11] = {kDirect, 1, 5, 12, 0, 0, 0, 0};
    s.tev_stage_count = 1;
    // Only the fourth input carries the rasterised colour and the other three are zero, so the
    // stage's sum is that colour alone. The alpha inputs follow the same pattern.
    s.tev_stages[0].color_in = {15, 15, 15, 10};
    s.tev_stages[0].alpha_in = {7, 7, 7, 5};
    s.tev_stages[0].channel = 4;
    // Entries 0 and 2 are the colour and alpha halves of the channel the stage reads, so both must
    // take their material from the vertex.
    s.channels[0].mat_src = 1;
    s.channels[2].mat_src = 1;
    return s;
}

// One stage modulating texture map 0 at coordinate 0 by the colour.
ShaderSection textured_section() {
    ShaderSection s = plain_section();
    // Two floats of texture coordinate follow at offset 16, which makes 16 + 8 = 24 bytes.
    s.vertex_size = 24;
    s.attrs[13] = {kDirect, 2, 4, 16, 0, 0, 0, 0};
    TevStage& st = s.tev_stages[0];
    // With the first and last inputs zero, the stage interpolates from 0 to the texture colour by
    // the rasterised colour, which is their product.
    st.color_in = {15, 8, 10, 15};
    st.alpha_in = {7, 4, 5, 7};
    st.tex_coord = 0;
    st.tex_map = 0;
    // Source 4 reads the first texture coordinate, attribute 13, so that attribute has to be
    // present. 60 and 125 stand for no texture matrix and no post matrix.
    s.tex_gens[0] = {1, 4, 60, 125, 0, 0, {}};
    return s;
}

// A named change to a fresh plain_section. The edit may adjust fields or replace the whole
// section; the name appears in the failure message.
struct Case {
    const char* name;
    std::function<void(ShaderSection&)> edit;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"plain", [](ShaderSection&) {}},
        {"lit both channels, every attenuation",
         [](ShaderSection& s) {
             // The last attribute ends at 22 + 2 = 24, so this vertex also has eight bytes that no
             // attribute uses.
             s.vertex_size = 32;
             s.attrs[10] = {kDirect, 3, 3, 16, 0, 14, 0, 0};  // s16 normal
             s.attrs[12] = {kDirect, 1, 0, 22, 0, 0, 0, 0};   // rgb565 colour 1
             // Across the four channels the third and the fourth field each take 0, 1 and 2, the
             // full range random_section picks from.
             s.channels[0] = {0, 1, 2, 0, 1, {}};
             s.channels[2] = {0, 0, 1, 1, 1, {}};
             s.channels[1] = {1, 0, 0, 2, 1, {}};
             s.channels[3] = {0, 0, 0, 0, 1, {}};
             s.tev_stage_count = 2;
             s.tev_stages[1].color_in = {0, 10, 13, 15};
             s.tev_stages[1].alpha_in = {0, 5, 6, 7};
             // Reads the second colour channel; without a stage that does, the lighting set up for
             // it would have no effect on the output.
             s.tev_stages[1].channel = 5;
             s.tev_stages[1].kalpha_sel = 3;
         }},
        {"textured", [](ShaderSection& s) { s = textured_section(); }},
        {"indexed attributes and every component type",
         [](ShaderSection& s) {
             s.vertex_size = 12;
             s.attrs[0] = {kDirect, 1, 0, 0, 0, 0, 0, 0};
             s.attrs[1] = {kDirect, 1, 0, 1, 0, 0, 0, 0};
             // An indexed attribute takes up only its index in the vertex, two bytes here,
             // whatever the size of the data it points to.
             s.attrs[9] = {kIndex16, 3, 3, 2, 6, 8, 0, 0};
             s.attrs[10] = {kIndex8, 9, 1, 4, 9, 6, 1, 1};
             s.attrs[11] = {kIndex8, 1, 3, 7, 2, 0, 0, 0};
             s.attrs[12] = {kIndex16, 1, 4, 8, 3, 0, 1, 0};
             s.attrs[13] = {kIndex8, 1, 0, 10, 1, 7, 0, 0};
             s.attrs[14] = {kDirect, 2, 2, 11, 0, 3, 0, 0};
             s.tex_gens[0] = {0, 4, 30, 70, 1, 0, {}};
             s.tex_gens[1] = {1, 5, 60, 125, 0, 0, {}};
             // Types 2 to 9 are bump coordinates that offset one generated earlier. This one
             // builds on coordinate 0, a regular one.
             s.tex_gens[2] = {3, 0, 60, 125, 0, 0, {}};
             s.tex_gens[3] = {1, 2, 33, 125, 0, 0, {}};
             s.tex_gens[4] = {10, 19, 60, 125, 0, 0, {}};
             for (uint32_t i = 0; i < 5; ++i) {
                 TevStage& st = s.tev_stages[i];
                 // Input 0 is the previous stage's result, which stage 0 doesn't have, so it
                 // starts from the zero input instead.
                 st.color_in = {i == 0 ? 15u : 0u, 8, 9, 15};
                 st.alpha_in = {i == 0 ? 7u : 0u, 4, 4, 7};
                 // Each stage samples its own coordinate and map, so all five generated
                 // coordinates are used.
                 st.tex_coord = i;
                 st.tex_map = i;
             }
             s.tev_stage_count = 5;
         }},
        {"lines with texture offsets",
         [](ShaderSection& s) {
             s = textured_section();
             s.draw_flags = 1;
         }},
        {"line strip", [](ShaderSection& s) { s.draw_flags = 2; }},
        {"points with a matrix index",
         [](ShaderSection& s) {
             s = textured_section();
             s.attrs[0] = {kDirect, 1, 0, 24, 0, 0, 0, 0};
             // The matrix index is a single byte after the 24 bytes of the textured vertex, which
             // gives a vertex size that isn't a multiple of four.
             s.vertex_size = 25;
             s.draw_flags = 3;
         }},
        {"every colour input, register and konst selection",
         [](ShaderSection& s) {
             s = textured_section();
             s.tev_stage_count = 16;
             for (uint32_t i = 0; i < 16; ++i) {
                 TevStage& st = s.tev_stages[i];
                 // Copies the texture coordinate and map from stage 0; the lines below overwrite
                 // the inputs, operations and selections.
                 st = s.tev_stages[0];
                 // The offsets make the four inputs differ within a stage, and over the 16 stages
                 // each input takes all 16 values. Stage 5 gets {5, 10, 14, 2} for colour and {5,
                 // 0, 2, 3} for alpha.
                 st.color_in = {i % 16, (i + 5) % 16, (i + 9) % 16, (i + 13) % 16};
                 st.alpha_in = {i % 8, (i + 3) % 8, (i + 5) % 8, (i + 6) % 8};
                 st.color_op = {i % 2, i % 3, i % 4, i % 4, static_cast<uint8_t>(i % 2), {}};
                 st.alpha_op = {i % 2, (i + 1) % 3, (i + 2) % 4, (i + 1) % 4, static_cast<uint8_t>(i / 8), {}};
                 // Stages 0 to 7 take the selections 0 to 7. Later ones spread over 12 to 31:
                 // stage 8 gets 12 + 24 % 20 = 16 and stage 14 gets 12 + 42 % 20 = 14.
                 st.kcolor_sel = i < 8 ? i : 12 + (3 * i) % 20;
                 // Alpha jumps from 7 to 16 and then goes up in twos to 30, because selections 8
                 // to 15 have no alpha form.
                 st.kalpha_sel = i < 8 ? i : 16 + 2 * (i - 8);
                 st.tex_swap = i % 4;
                 st.ras_swap = (i + 1) % 4;
                 st.channel = i % 2 ? 5 : 4;
             }
             s.tev_stages[3].channel = 6;
             // 255 names no texture map, while the stage keeps its coordinate.
             s.tev_stages[4].tex_map = 255;
         }},
        {"compare operations",
         [](ShaderSection& s) {
             s = textured_section();
             s.tev_stage_count = 8;
             for (uint32_t i = 0; i < 8; ++i) {
                 TevStage& st = s.tev_stages[i];
                 st = s.tev_stages[0];
                 st.color_in = {8, 10, 12, 0};
                 st.alpha_in = {4, 5, 6, 0};
                 // Walks through operations 8 to 15, the compares, for which random_section sets
                 // bias and scale to 0.
                 st.color_op.op = 8 + i;
                 st.alpha_op.op = 8 + i;
             }
         }},
        {"fog of every type with range adjustment",
         [](ShaderSection& s) {
             s.fog_type = 7;
             // The low two bits of draw_flags tell the primitive kind, as in the line and point
             // cases; 4 is a separate bit for the range adjustment.
             s.draw_flags = 4;
         }},
        {"orthographic fog", [](ShaderSection& s) { s.fog_type = 12; }},
        {"alpha test", [](ShaderSection& s) { s.alpha_compare = {4, 10, 3, 1, 200}; }},
        {"alpha test always fails", [](ShaderSection& s) { s.alpha_compare = {4, 255, 0, 7, 0}; }},
        {"indirect texturing with bump alpha",
         [](ShaderSection& s) {
             s = textured_section();
             // The indirect stages look up through a second coordinate, two floats at offset 24,
             // so the vertex grows to 32 bytes.
             s.attrs[14] = {kDirect, 2, 4, 24, 0, 0, 0, 0};
             s.vertex_size = 32;
             s.tex_gens[1] = {1, 5, 60, 125, 0, 0, {}};
             s.ind_stage_count = 2;
             s.ind_stages[0] = {1, 1, 2, 3};
             s.ind_stages[1] = {1, 2, 0, 8};
             s.tev_stage_count = 4;
             // The copies are taken before stage 0 is changed. Moved below the edits of a, this
             // loop would give every stage its indirect settings too.
             for (uint32_t i = 1; i < 4; ++i) s.tev_stages[i] = s.tev_stages[0];
             TevStage& a = s.tev_stages[0];
             a.ind_stage = 0;
             // The matrices 1, 6 and 11 used by the first three stages come from the three groups
             // 1 to 3, 5 to 7 and 9 to 11.
             a.ind_matrix = 1;
             a.ind_bias = 7;
             a.ind_wrap_s = 3;
             TevStage& b = s.tev_stages[1];
             b.ind_stage = 1;
             b.ind_format = 2;
             b.ind_matrix = 6;
             // Adds the previous stage's texture coordinate, so it is set on later stages and not
             // on stage 0.
             b.ind_add_prev = 1;
             b.ind_alpha = 2;
             // Channels 7 and 8 take the bump alpha instead of a lit colour. It comes from
             // ind_alpha, so both stages that use these channels set it to a value other than 0.
             b.channel = 7;
             b.color_in = {0, 8, 10, 15};
             TevStage& c = s.tev_stages[2];
             c.ind_stage = 1;
             c.ind_format = 1;
             c.ind_matrix = 11;
             c.ind_wrap_t = 6;
             c.channel = 8;
             c.ind_alpha = 3;
             c.alpha_in = {0, 4, 5, 7};
             TevStage& d = s.tev_stages[3];
             d.ind_stage = 0;
             d.ind_wrap_s = 1;
             d.ind_add_prev = 1;
         }},
        {"bump-mapped coordinate",
         [](ShaderSection& s) {
             s = textured_section();
             // Normal, binormal and tangent as nine floats: 24 + 36 = 60 bytes. The bump
             // coordinate below needs all three.
             s.attrs[10] = {kDirect, 9, 4, 24, 0, 0, 0, 0};
             s.vertex_size = 60;
             s.tex_gens[1] = {2, 4, 60, 125, 0, 0, {}};
             s.tev_stage_count = 2;
             s.tev_stages[1] = s.tev_stages[0];
             s.tev_stages[1].tex_coord = 1;
             s.tev_stages[1].tex_map = 1;
         }},
        {"texture matrix index and post matrices",
         [](ShaderSection& s) {
             s = textured_section();
             s.attrs[1] = {kDirect, 1, 0, 24, 0, 0, 0, 0};
             s.vertex_size = 25;
             // 64 + 3 * 19 = 121 is the last of the twenty post matrices, each three rows long.
             s.tex_gens[0] = {0, 0, 30, 64 + 3 * 19, 1, 0, {}};
         }},
    };
    return table;
}

// Used for the layout the module is built from and for the pipeline's target, so that the two
// agree.
WGPUTextureFormat kColorFormat = WGPUTextureFormat_RGBA8Unorm;

// Builds a render pipeline with an automatic layout: the module is compiled
// for the GPU here, so backend errors show as well as WGSL ones.
std::string pipeline_error(gfx_test::TestDevice& gpu, WGPUShaderModule module, int32_t normal_location,
                           uint8_t variant) {
    // An empty string means that the device accepted the pipeline.
    return gpu.validation_error_of([&] {
        WGPUBlendState dual{};
        // Scales the first output by the second output's alpha and the target by one minus it,
        // while the alpha written is the first output's own. These factors are valid only with a
        // shader that has a second blend source, so just that variant gets the blend state.
        dual.color = {WGPUBlendOperation_Add, WGPUBlendFactor_Src1Alpha, WGPUBlendFactor_OneMinusSrc1Alpha};
        dual.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero};
        WGPUColorTargetState targets[2]{};
        targets[0].format = kColorFormat;
        targets[0].writeMask = WGPUColorWriteMask_All;
        if (variant == platform::gx::kOutputDualSource) targets[0].blend = &dual;
        size_t count = 1;
        // WebGPU allows a single colour target when a blend uses the second source, so the normals
        // target is left off for that variant.
        if (normal_location == 1 && variant != platform::gx::kOutputDualSource) {
            targets[1].format = WGPUTextureFormat_RGB10A2Unorm;
            targets[1].writeMask = WGPUColorWriteMask_All;
            count = 2;
        }
        WGPUFragmentState fragment{};
        fragment.module = module;
        fragment.entryPoint = {"fs_main", WGPU_STRLEN};
        fragment.targetCount = count;
        fragment.targets = targets;
        WGPURenderPipelineDescriptor d{};
        // No vertex buffers are described, so an entry point that declared vertex attributes would
        // be refused here.
        d.vertex.module = module;
        d.vertex.entryPoint = {"vs_main", WGPU_STRLEN};
        d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        // The descriptor starts zeroed, and a sample count of 0 is not valid.
        d.multisample.count = 1;
        d.multisample.mask = 0xFFFFFFFF;
        d.fragment = &fragment;
        WGPURenderPipeline pipeline = wgpuDeviceCreateRenderPipeline(gpu.device(), &d);
        if (pipeline) wgpuRenderPipelineRelease(pipeline);
    });
}

TEST(GxShaderCompile, EveryConfigurationCompilesInEveryVariant) {
    gfx_test::TestDevice gpu(WGPUBackendType_Vulkan, true);
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    WGPULimits limits{};
    wgpuDeviceGetLimits(gpu.device(), &limits);
    // Selects which form of the module the generator writes. The switch is global, so each test
    // sets it to suit its own device before it generates anything.
    platform::gx::set_immediate_data_supported(limits.maxImmediateSize >= platform::gpu::kImmediateBytes);
    if (!gpu.has_dual_source_blending()) std::printf("This adapter has no dual-source blending: variant 2 is left out.\n");
    for (const Case& c : cases()) {
        // Each case starts from a new plain section, so no edit carries over into the next case.
        ShaderSection s = plain_section();
        c.edit(s);
        for (uint8_t variant = 0; variant <= 2; ++variant) {
            if (variant == platform::gx::kOutputDualSource && !gpu.has_dual_source_blending()) continue;
            // -1 stands for no scene-normals target and 1 for one at location 1. It steers the
            // layout's colour count here, the extra target in pipeline_error and the text printed
            // on failure.
            for (int32_t normal_location : {-1, 1}) {
                platform::gfx::RenderTargetLayout layout;
                layout.color_count = normal_location == 1 ? 2 : 1;
                layout.colors[0] = {0, {}, kColorFormat, 64, 64};
                // Filled in for both values; color_count decides whether it is looked at.
                layout.colors[1] = {1, {}, WGPUTextureFormat_RGB10A2Unorm, 64, 64};
                WGPUShaderModule module = nullptr;
                const std::string module_error = gpu.validation_error_of(
                    [&] { module = platform::gx::build_shader_module(gpu.device(), s, layout, variant); });
                const std::string where = std::string(c.name) + ", variant " + std::to_string(variant) +
                                          ", normals at " + std::to_string(normal_location);
                // Generates the text again for the message only, with the same inputs as the
                // module. The assertion comes before the pipeline step, so a module that was
                // refused isn't built into one.
                ASSERT_EQ(module_error, "") << where << "\n" << platform::gx::generate_wgsl(s, variant, normal_location);
                const std::string error = pipeline_error(gpu, module, normal_location, variant);
                // The pipeline is finished with by now, and releasing before the assertion means
                // that a failure doesn't keep the module.
                wgpuShaderModuleRelease(module);
                ASSERT_EQ(error, "") << where;
            }
        }
    }
    // Catches errors raised outside the calls that validation_error_of wraps.
    EXPECT_TRUE(gpu.uncaptured_errors().empty());
    platform::gx::set_immediate_data_supported(true);
}

// Devices with room for the immediate block get it as immediate data; the
// module still passes the WGSL compiler on a device that has less.
TEST(GxShaderCompile, ImmediateFormPassesTheCompiler) {
    gfx_test::TestDevice gpu(WGPUBackendType_Vulkan, true);
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    // Forced on whatever the device's limit is, because this test is about the text of that form.
    platform::gx::set_immediate_data_supported(true);
    platform::gfx::RenderTargetLayout layout;
    layout.color_count = 1;
    ShaderSection s = plain_section();
    const std::string text = platform::gx::generate_wgsl(s, 0, -1);
    // Makes sure that the immediate form was really generated; otherwise the compile below would
    // prove nothing about it.
    EXPECT_NE(text.find("var<immediate> imm: Immediate;"), std::string::npos);
    // Stops at the module and builds no pipeline, since a device with too little room for the
    // block may refuse it only there.
    const std::string error = gpu.validation_error_of([&] {
        WGPUShaderModule module = platform::gx::build_shader_module(gpu.device(), s, layout, 0);
        if (module) wgpuShaderModuleRelease(module);
    });
    EXPECT_EQ(error, "") << text;
}

}  // namespace

namespace {

// A random configuration made only of values the GX state can hold and the
// generator expresses: every texture coordinate a stage names is generated
// from something the vertex sends.
ShaderSection random_section(std::mt19937& rng) {
    // Gives 0 to n - 1, and n must not be 0. The standard fixes the output of mt19937 but not that
    // of the library's distributions, so a plain remainder is used.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    ShaderSection s;
    uint32_t offset = 0;
    // Adds attribute a at the current offset. size is what the data takes when it is sent
    // directly.
    auto send = [&](uint32_t a, uint8_t count, uint8_t type, uint8_t size) {
        const uint8_t kind = static_cast<uint8_t>(1 + pick(3));
        s.attrs[a] = {kind, count, type, static_cast<uint8_t>(offset), static_cast<uint8_t>(4 + pick(40)),
                      static_cast<uint8_t>(pick(16)), static_cast<uint8_t>(pick(2)), 0};
        // A direct attribute advances by its data, an indexed one by its index: kind 2 by one
        // byte, kind 3 by two. Three floats move the offset by 12, 1 or 2.
        offset += kind == 1 ? size : kind - 1;
    };
    if (pick(4) == 0) {
        // Matrix indices are a single direct byte and come first in the vertex.
        s.attrs[0] = {1, 1, 0, static_cast<uint8_t>(offset), 0, 0, 1, 0};
        offset += 1;
    }
    const uint8_t pos_count = static_cast<uint8_t>(2 + pick(2));
    const uint8_t pos_type = static_cast<uint8_t>(pick(5));
    const uint8_t type_size[5] = {1, 1, 2, 2, 4};
    send(9, pos_count, pos_type, pos_count * type_size[pos_type]);
    const bool nbt = pick(3) == 0;
    // With nbt a normal is always sent, as nine floats, because the bump coordinates further down
    // depend on it.
    if (pick(2) || nbt) {
        const uint8_t t = static_cast<uint8_t>(nbt ? 4 : pick(5));
        send(10, nbt ? 9 : 3, t, (nbt ? 9 : 3) * type_size[t]);
    }
    const uint8_t colour_size[6] = {2, 3, 4, 2, 3, 4};
    for (uint32_t c = 11; c <= 12; ++c) {
        if (pick(2)) {
            const uint8_t t = static_cast<uint8_t>(pick(6));
            send(c, 1, t, colour_size[t]);
        }
    }
    for (uint32_t t = 13; t <= 16; ++t) {
        if (pick(2)) {
            const uint8_t count = static_cast<uint8_t>(1 + pick(2));
            const uint8_t type = static_cast<uint8_t>(pick(5));
            send(t, count, type, count * type_size[type]);
        }
    }
    // At most 1 + 12 + 36 + 2 * 4 + 4 * 8 = 89 bytes, so the total fits the 8-bit field.
    s.vertex_size = static_cast<uint8_t>(offset);
    // Primitive kind in the low two bits, fog range adjustment in the third.
    s.draw_flags = static_cast<uint8_t>(pick(4) | (pick(2) << 2));

    // At least one coordinate, so that the later pick(gens) has a range to draw from.
    const uint32_t gens = 1 + pick(8);
    for (uint32_t n = 0; n < gens; ++n) {
        platform::gx::TexGen& g = s.tex_gens[n];
        // Half of the coordinates come out as type 1, a third as type 0 and a sixth as type 10.
        g.type = pick(3) == 0 ? 0 : (pick(4) == 0 ? 10 : 1);
        const uint32_t sources[] = {0, 1, 19, 20, 4, 5, 6, 7};
        do {
            g.src = sources[pick(8)];
        } while (g.src >= 4 && s.attrs[13 + g.src - 4].input_type == 0);
        // Type 10 is made from a colour channel, so sources 19 and 20 replace whatever was chosen
        // above.
        if (g.type == 10) g.src = 19 + pick(2);
        // Either no matrix or the first row of one of twenty, 0 to 57 in steps of three. The post
        // matrix follows the same scheme from 64 to 121.
        g.mtx = pick(2) ? 60 : 3 * pick(20);
        g.post_mtx = pick(2) ? 125 : 64 + 3 * pick(20);
        g.normalize = static_cast<uint8_t>(pick(2));
        // A bump coordinate offsets an earlier regular one.
        if (nbt && n > 0 && pick(4) == 0) {
            // pick(n) stays below n, so the source has already been generated when this coordinate
            // needs it.
            const uint32_t source = pick(n);
            // A bump coordinate can't build on another one; if the draw hits one, this coordinate
            // simply stays regular.
            if (s.tex_gens[source].type < 2 || s.tex_gens[source].type > 9) {
                g.type = 2 + pick(8);
                g.bump_source = static_cast<uint8_t>(source);
            }
        }
    }
    s.ind_stage_count = pick(5);
    // All four entries are filled whatever the count, since a stage below may name any of them.
    for (uint32_t i = 0; i < 4; ++i) s.ind_stages[i] = {pick(gens), pick(8), pick(9), pick(9)};
    s.tev_stage_count = 1 + pick(16);
    // Two arithmetic operations and the eight compares; 2 to 7 are not operations.
    const uint32_t ops[] = {0, 1, 8, 9, 10, 11, 12, 13, 14, 15};
    const uint32_t kc[] = {0, 3, 7, 12, 15, 16, 22, 31};
    for (uint32_t i = 0; i < s.tev_stage_count; ++i) {
        TevStage& st = s.tev_stages[i];
        st.color_in = {pick(16), pick(16), pick(16), pick(16)};
        st.alpha_in = {pick(8), pick(8), pick(8), pick(8)};
        for (platform::gx::TevOp* op : {&st.color_op, &st.alpha_op}) {
            op->op = ops[pick(10)];
            // Bias and scale belong to the arithmetic operations, so compares keep both at 0.
            op->bias = op->op >= 8 ? 0 : pick(3);
            op->scale = op->op >= 8 ? 0 : pick(4);
            op->out_reg = pick(4);
            op->clamp = static_cast<uint8_t>(pick(2));
        }
        st.kcolor_sel = kc[pick(8)];
        st.kalpha_sel = kc[pick(8)] == 12 ? 16 : kc[pick(8)];
        // The konst selections 8 to 15 exist for colour only, so a 12 or 15 drawn for alpha is
        // turned into 20.
        if (st.kalpha_sel >= 8 && st.kalpha_sel < 16) st.kalpha_sel = 20;
        // One stage in four keeps the section's default coordinate and map, so stages without a
        // chosen texture are covered too.
        if (pick(4) != 0) {
            st.tex_coord = pick(gens);
            st.tex_map = pick(8);
        }
        const uint32_t channels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 255};
        st.channel = channels[pick(10)];
        st.ras_swap = pick(4);
        st.tex_swap = pick(4);
        if (pick(3) == 0) {
            // Ranges over all four indirect stages even when ind_stage_count is lower, so the
            // generator also meets stages that name an inactive one.
            st.ind_stage = pick(4);
            st.ind_format = pick(4);
            st.ind_bias = pick(8);
            st.ind_alpha = pick(4);
            // 4 and 8 are left out because they lie between the three groups and name no matrix.
            const uint32_t matrices[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11};
            st.ind_matrix = matrices[pick(10)];
            st.ind_wrap_s = pick(7);
            st.ind_wrap_t = pick(7);
            st.ind_add_prev = static_cast<uint8_t>(pick(2));
        }
    }
    for (platform::gx::ChannelDesc& c : s.channels) c = {pick(2), pick(2), pick(3), pick(3), static_cast<uint8_t>(pick(2)), {}};
    // The perspective types, then the same types with 8 added for an orthographic projection; 0 is
    // no fog.
    const uint8_t fogs[] = {0, 2, 4, 5, 6, 7, 10, 12, 13, 14, 15};
    s.fog_type = fogs[pick(11)];
    s.alpha_compare = {pick(8), pick(256), pick(4), pick(8), pick(256)};
    return s;
}

// Random states of the register set, each compiled: what the game's data can
// configure must never give a module the device refuses.
TEST(GxShaderCompile, RandomConfigurationsCompile) {
    gfx_test::TestDevice gpu(WGPUBackendType_Vulkan, true);
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    WGPULimits limits{};
    wgpuDeviceGetLimits(gpu.device(), &limits);
    // Without room for the immediate block the other form is generated, since here each module
    // goes on to become a pipeline.
    platform::gx::set_immediate_data_supported(limits.maxImmediateSize >= platform::gpu::kImmediateBytes);
    platform::gx::set_uniform_offset_alignment(256);
    // A fixed seed gives the same sequence on every run of a build, so the configuration number in
    // a failure message leads back to the same section.
    std::mt19937 rng(20261214);
    for (int i = 0; i < 100; ++i) {
        const ShaderSection s = random_section(rng);
        // Cycles through the variants instead of trying them all on each section: configuration 5
        // is built as variant 2, or as variant 1 where the adapter has no dual-source blending.
        const uint8_t variant = static_cast<uint8_t>(gpu.has_dual_source_blending() ? i % 3 : i % 2);
        platform::gfx::RenderTargetLayout layout;
        // A single colour target, which is why the calls below pass -1 for the normals location.
        layout.color_count = 1;
        layout.colors[0] = {0, {}, kColorFormat, 64, 64};
        WGPUShaderModule module = nullptr;
        const std::string module_error = gpu.validation_error_of(
            [&] { module = platform::gx::build_shader_module(gpu.device(), s, layout, variant); });
        ASSERT_EQ(module_error, "") << "configuration " << i << "\n" << platform::gx::generate_wgsl(s, variant, -1);
        const std::string error = pipeline_error(gpu, module, -1, variant);
        wgpuShaderModuleRelease(module);
        ASSERT_EQ(error, "") << "configuration " << i;
    }
    platform::gx::set_immediate_data_supported(true);
}

}  // namespace
