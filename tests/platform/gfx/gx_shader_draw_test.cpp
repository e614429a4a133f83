// Generated GX modules drawn on lavapipe with a uniform block filled from a
// decoded state: the pixels show that the attribute fetch reads big-endian
// vertices and indexed arrays, that the block's bytes land in the members the
// module declares, and that points and lines are widened into quads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gx/shader_gen.h"
#include "platform/gx/uniform_layout.h"
#include "tests/support/gpu_test_device.h"

namespace gx = platform::gx;
using gfx_test::Rgba;

namespace {

// The tests index the readback as y * 16 + x, so pixel 17 is (1, 1), 119 is (7, 7), 136 is (8, 8)
// and 255 is (15, 15); another size would move them.
constexpr uint32_t kSize = 16;
constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8Unorm;

// What render needs for one draw: the section shapes both the shader and the block's layout, the
// state fills that block, and the byte vectors become storage buffers.
struct Draw {
    gx::ShaderSection section;
    gx::DecodedGXState state;
    std::vector<uint8_t> vertices;
    // Bound on every draw, even when no attribute is indexed, so it starts with 16 bytes: WebGPU
    // refuses an empty binding.
    std::vector<uint8_t> arrays = std::vector<uint8_t>(16, 0);
    uint32_t immediate[16] = {};
    // The count given to the draw call, not the number of records in vertices: a point stores one
    // record and draws four.
    uint32_t vertex_count = 3;
    bool strip = false;
};

// 1.0f is 0x3F800000, so it is appended as the bytes 3F 80 00 00 on a host of either byte order.
void put_be_f32(std::vector<uint8_t>& out, float v) {
    uint8_t b[4];
    platform::store_be32(b, std::bit_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}

// Identity transforms, a viewport of the whole target.
gx::DecodedGXState identity_state() {
    gx::DecodedGXState s;
    for (int i = 0; i < 4; ++i) s.projection[i][i] = 1.0f;
    // Every matrix is set, so the result does not depend on which one a vertex selects. Only
    // diagonals are written; the other entries keep their default values.
    for (auto& m : s.matrices) {
        for (int i = 0; i < 3; ++i) m.position[i][i] = m.normal[i][i] = 1.0f;
    }
    s.target_viewport = {0, 0, kSize, kSize, 0, 1};
    s.logical_viewport = {0, 0, kSize, kSize, 0, 1};
    return s;
}

// Position xyz f32 and an RGBA8 colour, sent directly; one stage passing the colour on.
gx::ShaderSection colour_section() {
    gx::ShaderSection s;
    // Twelve bytes of position and four of colour; the colour's fourth number below, 12, is its
    // offset in the record. A test that changes the record must change the size and offsets
    // together.
    s.vertex_size = 16;
    s.attrs[9] = {1, 3, 4, 0, 0, 0, 0, 0};
    s.attrs[11] = {1, 1, 5, 12, 0, 0, 0, 0};
    s.tev_stage_count = 1;
    // A TEV stage computes d plus a blend of a and b by c. The first three inputs select zero
    // here, so the last one passes through unchanged.
    s.tev_stages[0].color_in = {15, 15, 15, 10};
    s.tev_stages[0].alpha_in = {7, 7, 7, 5};
    s.tev_stages[0].channel = 4;
    // Colour and alpha are separate channels, 0 and 2. Both must take their material from the
    // vertex, or the stage would pass on the block's material instead.
    s.channels[0].mat_src = 1;
    s.channels[2].mat_src = 1;
    return s;
}

// A triangle over the whole target at depth 0.5 (GX z runs the other way).
void add_covering_triangle(std::vector<uint8_t>& out, const uint8_t colour[4]) {
    // The long edge is x + y = 2, which touches the target only at the corner (1, 1). The
    // outermost pixel centre, (0.9375, 0.9375), sums to 1.875 and is still inside, so one triangle
    // covers all 256 pixels.
    const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    for (const auto& c : corners) {
        put_be_f32(out, c[0]);
        put_be_f32(out, c[1]);
        put_be_f32(out, -0.5f);
        out.insert(out.end(), colour, colour + 4);
    }
}

WGPUBuffer make_buffer(gfx_test::TestDevice& gpu, WGPUBufferUsage usage, const void* data, size_t size) {
    WGPUBufferDescriptor d{};
    // wgpuQueueWriteBuffer below needs CopyDst on its destination.
    d.usage = usage | WGPUBufferUsage_CopyDst;
    // Rounds up to 16 bytes: three 6-byte vertices make 18 bytes and get a buffer of 32. Queue
    // writes must be a multiple of 4 bytes long, and the zeroed copy below supplies the tail
    // without reading past data.
    d.size = (size + 15) / 16 * 16;
    WGPUBuffer buffer = wgpuDeviceCreateBuffer(gpu.device(), &d);
    std::vector<uint8_t> padded(d.size, 0);
    std::memcpy(padded.data(), data, size);
    wgpuQueueWriteBuffer(gpu.queue(), buffer, 0, padded.data(), padded.size());
    return buffer;
}

// The zeroed sampler and texture members mark those kinds as unused, leaving a buffer entry. With
// no minimum size given, the bound size is checked against the shader at draw time.
WGPUBindGroupLayoutEntry buffer_entry(uint32_t binding, WGPUBufferBindingType type) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    e.buffer.type = type;
    return e;
}

// Draws `draw` into a cleared target and reads it back; "" or the device's error.
std::string render(gfx_test::TestDevice& gpu, const Draw& draw, std::vector<Rgba>* pixels) {
    WGPULimits limits{};
    wgpuDeviceGetLimits(gpu.device(), &limits);
    const bool immediates = limits.maxImmediateSize >= platform::gpu::kImmediateBytes;
    // Must come before the module is built: the generated shader has to declare the draw's block
    // in the same place as the pipeline layout made below, as immediate data or as group 3.
    gx::set_immediate_data_supported(immediates);

    platform::gfx::RenderTargetLayout target;
    target.color_count = 1;
    target.colors[0] = {0, {}, kFormat, kSize, kSize};
    std::string error;
    // Computed from the same section the module is built from, so both agree on which members the
    // block has and where they lie.
    const gx::UniformLayout layout = gx::compute_uniform_layout(draw.section);
    const std::span<const uint8_t> block = gx::fill_uniform_data(layout, draw.state);
    // Vertices go into a storage buffer because the shader fetches and decodes them itself; the
    // pipeline below declares no vertex buffers.
    WGPUBuffer vbuf = make_buffer(gpu, WGPUBufferUsage_Storage, draw.vertices.data(), draw.vertices.size());
    WGPUBuffer abuf = make_buffer(gpu, WGPUBufferUsage_Storage, draw.arrays.data(), draw.arrays.size());
    WGPUBuffer ubuf = make_buffer(gpu, WGPUBufferUsage_Uniform, block.data(), block.size());
    WGPUBuffer ibuf = make_buffer(gpu, WGPUBufferUsage_Uniform, draw.immediate, sizeof draw.immediate);

    // The GX layout: storage (0), the uniform window (1), textures (2, none here) and,
    // without immediate data, the draw's block as a window of its own (3).
    const WGPUBindGroupLayoutEntry group0_entries[2] = {buffer_entry(0, WGPUBufferBindingType_ReadOnlyStorage),
                                                        buffer_entry(1, WGPUBufferBindingType_ReadOnlyStorage)};
    const WGPUBindGroupLayoutEntry window_entry = buffer_entry(0, WGPUBufferBindingType_Uniform);
    WGPUBindGroupLayoutDescriptor g0{};
    g0.entryCount = 2;
    g0.entries = group0_entries;
    WGPUBindGroupLayoutDescriptor window{};
    window.entryCount = 1;
    window.entries = &window_entry;
    // An empty layout holds index 2, so the draw's block stays at group 3.
    const WGPUBindGroupLayoutDescriptor none{};
    WGPUBindGroupLayout layouts[3] = {wgpuDeviceCreateBindGroupLayout(gpu.device(), &g0),
                                      wgpuDeviceCreateBindGroupLayout(gpu.device(), &window),
                                      wgpuDeviceCreateBindGroupLayout(gpu.device(), &none)};
    // Groups 1 and 3 share one layout object, so there are three layouts to release, not four.
    // With immediate data the count below leaves the fourth slot out.
    const WGPUBindGroupLayout pipeline_groups[4] = {layouts[0], layouts[1], layouts[2], layouts[1]};
    WGPUPipelineLayoutDescriptor pl{};
    pl.bindGroupLayoutCount = immediates ? 3 : 4;
    pl.bindGroupLayouts = pipeline_groups;
    pl.immediateSize = immediates ? platform::gpu::kImmediateBytes : 0;
    WGPUPipelineLayout pipeline_layout = wgpuDeviceCreatePipelineLayout(gpu.device(), &pl);

    WGPUBindGroupEntry e0[2]{};
    e0[0].binding = 0;
    e0[0].buffer = vbuf;
    e0[0].size = WGPU_WHOLE_SIZE;
    e0[1].binding = 1;
    e0[1].buffer = abuf;
    e0[1].size = WGPU_WHOLE_SIZE;
    WGPUBindGroupEntry uniforms{};
    uniforms.buffer = ubuf;
    uniforms.size = WGPU_WHOLE_SIZE;
    WGPUBindGroupEntry draw_block{};
    draw_block.buffer = ibuf;
    draw_block.size = WGPU_WHOLE_SIZE;
    WGPUBindGroupDescriptor b0{};
    b0.layout = layouts[0];
    b0.entryCount = 2;
    b0.entries = e0;
    WGPUBindGroupDescriptor b1{};
    b1.layout = layouts[1];
    b1.entryCount = 1;
    b1.entries = &uniforms;
    WGPUBindGroupDescriptor b2{};
    b2.layout = layouts[2];
    // Copies the layout and entry count of group 1; only the buffer behind the entry differs.
    WGPUBindGroupDescriptor b3 = b1;
    b3.entries = &draw_block;

    WGPUTextureDescriptor td{};
    td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {kSize, kSize, 1};
    td.format = kFormat;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    WGPUTexture texture = wgpuDeviceCreateTexture(gpu.device(), &td);
    WGPUTextureView view = wgpuTextureCreateView(texture, nullptr);

    // Declared outside the lambda so that the cleanup after it can release them.
    WGPURenderPipeline pipeline = nullptr;
    WGPUBindGroup groups[4] = {};
    error = gpu.validation_error_of([&] {
        WGPUShaderModule module = gx::build_shader_module(gpu.device(), draw.section, target, 0);
        WGPUColorTargetState color{};
        color.format = kFormat;
        color.writeMask = WGPUColorWriteMask_All;
        WGPUFragmentState fragment{};
        fragment.module = module;
        fragment.entryPoint = {"fs_main", WGPU_STRLEN};
        fragment.targetCount = 1;
        fragment.targets = &color;
        // The zeroed cull mode means no culling, so the winding of the widened quads does not
        // matter.
        WGPURenderPipelineDescriptor d{};
        d.layout = pipeline_layout;
        d.vertex.module = module;
        d.vertex.entryPoint = {"vs_main", WGPU_STRLEN};
        d.primitive.topology = draw.strip ? WGPUPrimitiveTopology_TriangleStrip : WGPUPrimitiveTopology_TriangleList;
        d.multisample.count = 1;
        // A zeroed mask would discard every sample and leave the target at its clear colour.
        d.multisample.mask = 0xFFFFFFFF;
        d.fragment = &fragment;
        pipeline = wgpuDeviceCreateRenderPipeline(gpu.device(), &d);
        // The pipeline keeps its own reference to the module.
        wgpuShaderModuleRelease(module);
        groups[0] = wgpuDeviceCreateBindGroup(gpu.device(), &b0);
        groups[1] = wgpuDeviceCreateBindGroup(gpu.device(), &b1);
        groups[2] = wgpuDeviceCreateBindGroup(gpu.device(), &b2);
        if (!immediates) groups[3] = wgpuDeviceCreateBindGroup(gpu.device(), &b3);

        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(gpu.device(), nullptr);
        WGPURenderPassColorAttachment attachment{};
        attachment.view = view;
        // A 2D attachment must leave the slice undefined; the zero from initialisation would be a
        // validation error.
        attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
        attachment.loadOp = WGPULoadOp_Clear;
        attachment.storeOp = WGPUStoreOp_Store;
        // Transparent black, which the point and line tests expect wherever nothing was drawn.
        attachment.clearValue = {0, 0, 0, 0};
        WGPURenderPassDescriptor pd{};
        pd.colorAttachmentCount = 1;
        pd.colorAttachments = &attachment;
        WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &pd);
        wgpuRenderPassEncoderSetPipeline(pass, pipeline);
        for (uint32_t g = 0; g < (immediates ? 3u : 4u); ++g) wgpuRenderPassEncoderSetBindGroup(pass, g, groups[g], 0, nullptr);
        if (immediates) wgpuRenderPassEncoderSetImmediateData(pass, 0, draw.immediate, sizeof draw.immediate);
        wgpuRenderPassEncoderDraw(pass, draw.vertex_count, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass);
        wgpuRenderPassEncoderRelease(pass);
        gpu.submit_and_wait(encoder);
    });
    // On an error pixels is not filled, so callers must assert on the result before indexing it.
    if (error.empty() && !gpu.read_texture(texture, kSize, kSize, pixels)) error = "readback failed";

    // Group 3 is still null when immediate data is used.
    for (WGPUBindGroup g : groups)
        if (g) wgpuBindGroupRelease(g);
    if (pipeline) wgpuRenderPipelineRelease(pipeline);
    wgpuTextureViewRelease(view);
    wgpuTextureRelease(texture);
    wgpuPipelineLayoutRelease(pipeline_layout);
    for (WGPUBindGroupLayout l : layouts) wgpuBindGroupLayoutRelease(l);
    for (WGPUBuffer b : {vbuf, abuf, ubuf, ibuf}) wgpuBufferRelease(b);
    // The setting outlives this call, so it is put back to true whatever the device supports. An
    // early return added above would skip this and the releases.
    gx::set_immediate_data_supported(true);
    return error;
}

::testing::AssertionResult near(Rgba got, int r, int g, int b, int a) {
    // One step of slack per channel allows for rounding to 8 bits.
    auto close = [](int x, int y) { return std::abs(x - y) <= 1; };
    if (close(got.r, r) && close(got.g, g) && close(got.b, b) && close(got.a, a)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                         << int(got.a) << "), expected (" << r << ", " << g << ", " << b << ", " << a
                                         << ")";
}

class GxShaderDraw : public ::testing::Test {
protected:
    // GoogleTest builds a fixture for each test, so each has its own device. Fatal assertions
    // cannot be used in a constructor, hence the ok() check that opens each test.
    GxShaderDraw() : gpu_(WGPUBackendType_Vulkan, true) {}
    gfx_test::TestDevice gpu_;
};

TEST_F(GxShaderDraw, BigEndianVertexColourReachesEveryPixel) {
    ASSERT_TRUE(gpu_.ok()) << gpu_.error();
    Draw draw;
    draw.section = colour_section();
    draw.state = identity_state();
    // Red, green and blue all differ, so a swapped byte order would show.
    const uint8_t orange[4] = {255, 128, 0, 255};
    add_covering_triangle(draw.vertices, orange);
    std::vector<Rgba> pixels;
    ASSERT_EQ(render(gpu_, draw, &pixels), "");
    for (uint32_t i : {0u, 17u, 136u, 255u}) EXPECT_TRUE(near(pixels[i], 255, 128, 0, 255)) << "pixel " << i;
}

TEST_F(GxShaderDraw, IndexedPositionsReadTheirArray) {
    ASSERT_TRUE(gpu_.ok()) << gpu_.error();
    Draw draw;
    draw.section = colour_section();
    // Two bytes of index and four of colour, which now starts at offset 2.
    draw.section.vertex_size = 6;
    draw.section.attrs[9] = {3, 3, 4, 0, 12, 0, 0, 0};  // 16-bit index, big-endian f32 xyz
    draw.section.attrs[11] = {1, 1, 5, 2, 0, 0, 0, 0};
    draw.state = identity_state();
    // The array starts 20 bytes into abuf, after an unrelated word pattern.
    draw.arrays.assign(20, 0xEE);
    const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    for (int i = 2; i >= 0; --i) {  // stored in reverse; the indices put them back
        put_be_f32(draw.arrays, corners[i][0]);
        put_be_f32(draw.arrays, corners[i][1]);
        put_be_f32(draw.arrays, -0.5f);
    }
    // The index is written high byte first. Vertex 0 holds index 2 and reads at 20 + 2 * 12 = 44,
    // where corner 0 was stored last.
    for (uint8_t i = 0; i < 3; ++i) draw.vertices.insert(draw.vertices.end(), {0, uint8_t(2 - i), 40, 200, 90, 255});
    draw.immediate[4] = 20;  // array_start0.x: the position array
    std::vector<Rgba> pixels;
    ASSERT_EQ(render(gpu_, draw, &pixels), "");
    for (uint32_t i : {0u, 119u, 255u}) EXPECT_TRUE(near(pixels[i], 40, 200, 90, 255)) << "pixel " << i;
}

// Lights, a loaded register, a lit channel's ambient and material, two konst
// colours and fog: each member read from its place in the block.
TEST_F(GxShaderDraw, BlockMembersLandWhereTheModuleReadsThem) {
    ASSERT_TRUE(gpu_.ok()) << gpu_.error();
    Draw draw;
    draw.section = colour_section();
    gx::ShaderSection& s = draw.section;
    s.tev_stage_count = 3;
    gx::TevStage& k = s.tev_stages[0];  // prev = kcolor0, alpha kcolor1.r
    k.color_in = {15, 15, 15, 14};
    k.alpha_in = {7, 7, 7, 6};
    k.kcolor_sel = 12;
    k.kalpha_sel = 17;
    // Input a is register 1 and the blend factor c is zero, so a passes whole and is added to d,
    // the previous result.
    gx::TevStage& r = s.tev_stages[1];  // prev += tevreg1
    r.color_in = {4, 15, 15, 0};
    r.alpha_in = {7, 7, 7, 0};
    r.color_op.out_reg = 0;
    gx::TevStage& c = s.tev_stages[2];  // prev += rasterised colour 0
    c.color_in = {10, 15, 15, 0};
    // Only the previous alpha is selected, so the 0.8 from the first stage survives to the end.
    c.alpha_in = {7, 7, 7, 0};
    c.channel = 4;
    s.channels[0] = {0, 0, 0, 2, 1, {}};  // lit, ambient and material from the block
    s.channels[2] = {0, 0, 0, 2, 0, {}};
    s.fog_type = 2;

    gx::DecodedGXState& st = draw.state = identity_state();
    const float konst0[4] = {0.2f, 0, 0, 0};
    const float konst1[4] = {0.8f, 0, 0, 0};
    std::memcpy(st.tev_konst[0], konst0, 16);
    std::memcpy(st.tev_konst[1], konst1, 16);
    st.tev_registers[2][1] = 0.4f;  // reg1 green
    st.channel_colors[0].ambient[2] = 0.6f;
    for (float& v : st.channel_colors[0].material) v = 1.0f;
    // With no light selected the lit colour is ambient times material, (0, 0, 0.6) * 1, which is
    // the blue the third stage adds.
    st.channel_colors[0].light_mask = 0;
    for (float& v : st.lights[0].color) v = 1.0f;
    // Linear fog at a constant half: fog.a 0 makes the base 0, fog.c -0.5 the factor 0.5.
    for (float& v : st.fog_color) v = 1.0f;
    st.fog_a = 0.0f;
    st.fog_b = 1.0f;
    // The member is an integer, so it takes the float's bit pattern, not its value.
    st.fog_c = std::bit_cast<uint32_t>(-0.5f);

    // Black shows that the material comes from the block: taken from the vertex, blue would be 0
    // before fog and about 128 after it, not 204.
    const uint8_t black[4] = {0, 0, 0, 255};
    add_covering_triangle(draw.vertices, black);
    std::vector<Rgba> pixels;
    // Fog moves each colour c to c + (1 - c) / 2: 0.2 becomes 0.6 (153), 0.4 becomes 0.7 (179) and
    // 0.6 becomes 0.8 (204). Alpha is not fogged: 0.8 is 204.
    ASSERT_EQ(render(gpu_, draw, &pixels), "");
    // (0.2, 0.4, 0.6) halfway to white, alpha 0.8.
    EXPECT_TRUE(near(pixels[136], 153, 179, 204, 204));
}

TEST_F(GxShaderDraw, PointsBecomeSquaresOfTheirSize) {
    ASSERT_TRUE(gpu_.ok()) << gpu_.error();
    Draw draw;
    draw.section = colour_section();
    draw.section.draw_flags = 3;
    draw.state = identity_state();
    // Sizes count sixths of a pixel. The centre lands at (8, 8), so the square spans 4 to 12 and
    // covers pixels 4 to 11 on both axes; the checks below take two opposite corners and two
    // points outside.
    draw.state.point_size = 6 * 8;  // 8 pixels
    put_be_f32(draw.vertices, 0.0f);
    put_be_f32(draw.vertices, 0.0f);
    put_be_f32(draw.vertices, -0.5f);
    draw.vertices.insert(draw.vertices.end(), {0, 0, 255, 255});
    // Four shader runs share the single stored record, each making one corner; as a strip they
    // form two triangles.
    draw.vertex_count = 4;
    draw.strip = true;
    std::vector<Rgba> pixels;
    ASSERT_EQ(render(gpu_, draw, &pixels), "");
    auto at = [&](uint32_t x, uint32_t y) { return pixels[y * kSize + x]; };
    EXPECT_TRUE(near(at(8, 8), 0, 0, 255, 255));
    EXPECT_TRUE(near(at(4, 4), 0, 0, 255, 255));
    EXPECT_TRUE(near(at(11, 11), 0, 0, 255, 255));
    EXPECT_TRUE(near(at(2, 8), 0, 0, 0, 0));
    EXPECT_TRUE(near(at(8, 13), 0, 0, 0, 0));
}

TEST_F(GxShaderDraw, AVerticalLineWidensAlongX) {
    ASSERT_TRUE(gpu_.ok()) << gpu_.error();
    Draw draw;
    draw.section = colour_section();
    draw.section.draw_flags = 1;
    draw.state = identity_state();
    // Centred on x = 8, the line spans 6 to 10, so columns 7 and 8 are well inside and 4 and 11
    // clearly outside.
    draw.state.line_width = 6 * 4;  // 4 pixels
    for (float y : {-1.0f, 1.0f}) {
        put_be_f32(draw.vertices, 0.0f);
        put_be_f32(draw.vertices, y);
        put_be_f32(draw.vertices, -0.5f);
        draw.vertices.insert(draw.vertices.end(), {0, 255, 0, 255});
    }
    // Two stored endpoints give four corners, two for each end.
    draw.vertex_count = 4;
    draw.strip = true;
    std::vector<Rgba> pixels;
    ASSERT_EQ(render(gpu_, draw, &pixels), "");
    auto at = [&](uint32_t x, uint32_t y) { return pixels[y * kSize + x]; };
    // The ends at y = -1 and 1 are the target's edges, so the first and last rows must be covered
    // too.
    for (uint32_t y : {0u, 8u, 15u}) {
        EXPECT_TRUE(near(at(7, y), 0, 255, 0, 255)) << y;
        EXPECT_TRUE(near(at(8, y), 0, 255, 0, 255)) << y;
    }
    EXPECT_TRUE(near(at(4, 8), 0, 0, 0, 0));
    EXPECT_TRUE(near(at(11, 8), 0, 0, 0, 0));
}

}  // namespace
