// Frame execution without a GPU: which staging bytes an op copies, how a pass's
// attachments and label are set up, and encoder tasks with their after-submit
// callbacks run through execute_op with no encoder (nothing else is encoded).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/gfx/frame_execution.h"
#include "platform/gfx/renderer.h"
#include "platform/texture/texture_ref.h"

namespace {

using namespace platform::gfx;

// The span starts at `copied` rounded down to a multiple of 4 and ends at `mark` rounded up to
// one, since WebGPU buffer copies need offsets and sizes in multiples of 4. With copied 5 and mark
// 9 that gives 4..12, so the word at 4 is copied twice: its bytes 5 to 7 may have been written
// after the previous op's copy. The region's end is applied after the rounding, so mark 7 in a
// region of 6 gives 6, not 8.
TEST(FrameExecution, StagingCopiesTakeWholeWordsSinceTheLastOpWithinTheRegion) {
    const struct {
        uint32_t copied, mark;
        uint64_t region;
        uint64_t from, to;
    } cases[] = {
        {0, 5, 1024, 0, 8},   // first op: up to the next whole word
        {5, 9, 1024, 4, 12},  // next op: from the word the last one ended in
        {8, 12, 1024, 8, 12},
        {0, 7, 6, 0, 6},      // never past the region's end in the staging buffer
    };
    for (const auto& c : cases) {
        const StagingSpan span = staging_copy_span(c.copied, c.mark, c.region);
        EXPECT_EQ(span.from, c.from) << c.copied << ".." << c.mark;
        EXPECT_EQ(span.to, c.to) << c.copied << ".." << c.mark;
    }
    // WebGPU wants the row pitch of a buffer-to-texture copy in multiples of 256, so the size is
    // rounded up: an exact 256 stays, one byte more takes 512.
    EXPECT_EQ(upload_bytes_per_row(100), 256u);
    EXPECT_EQ(upload_bytes_per_row(256), 256u);
    EXPECT_EQ(upload_bytes_per_row(257), 512u);
}

// A load op of 0 is the undefined value and leaves the choice to `clear`. A nonzero op wins even
// where the flag says the opposite, as the last two cases show.
TEST(FrameExecution, ColourAttachmentsLoadClearOrTakeTheirExplicitOp) {
    const struct {
        uint32_t load_op;
        bool clear;
        WGPULoadOp expected;
    } cases[] = {
        {0, false, WGPULoadOp_Load},
        {0, true, WGPULoadOp_Clear},
        {WGPULoadOp_Load, true, WGPULoadOp_Load},
        {WGPULoadOp_Clear, false, WGPULoadOp_Clear},
    };
    for (const auto& c : cases) {
        PassColorAttachment a;
        a.load_op = c.load_op;
        a.clear = c.clear;
        a.store_op = WGPUStoreOp_Discard;
        a.clear_color[0] = 0.25f;
        a.clear_color[3] = 1.0f;
        const WGPURenderPassColorAttachment out = color_attachment_of(a);
        EXPECT_EQ(out.loadOp, c.expected) << c.load_op << " " << c.clear;
        EXPECT_EQ(out.storeOp, WGPUStoreOp_Discard);
        // Views that are not 3D need this sentinel; a zero left by plain initialisation would name
        // slice 0 instead.
        EXPECT_EQ(out.depthSlice, WGPU_DEPTH_SLICE_UNDEFINED);
        // 0.25 and 1.0 are exact in float, so widening them to double loses nothing and the strict
        // comparison holds.
        EXPECT_DOUBLE_EQ(out.clearValue.r, 0.25);
        EXPECT_DOUBLE_EQ(out.clearValue.a, 1.0);
    }
}

TEST(FrameExecution, DepthAttachmentOpsFollowTheDepthAndStencilFlags) {
    // An arbitrary non-null value, not a real view: the test only compares the pointer, so it
    // needs no device.
    auto* const view = reinterpret_cast<WGPUTextureView>(uintptr_t{0x10});
    RenderPass pass;
    pass.has_depth = 1;
    pass.clear_depth = true;
    EXPECT_EQ(depth_attachment_of(pass).view, nullptr) << "no depth view, no depth attachment";

    pass.depth_view = view;
    pass.depth_store_op = WGPUStoreOp_Store;
    pass.depth_clear_value = 0.5f;
    WGPURenderPassDepthStencilAttachment d = depth_attachment_of(pass);
    EXPECT_EQ(d.view, view);
    EXPECT_EQ(d.depthLoadOp, WGPULoadOp_Clear);
    EXPECT_EQ(d.depthStoreOp, WGPUStoreOp_Store);
    EXPECT_FLOAT_EQ(d.depthClearValue, 0.5f);
    // `has_stencil` is not set yet, and WebGPU expects the ops of an aspect the format lacks to
    // stay undefined.
    EXPECT_EQ(d.stencilLoadOp, WGPULoadOp_Undefined);
    EXPECT_EQ(d.stencilStoreOp, WGPUStoreOp_Undefined);

    // `depth_load_op` is still unset here, so the flag alone selects Load; the explicit Clear
    // below then overrides the same false flag.
    pass.clear_depth = false;
    EXPECT_EQ(depth_attachment_of(pass).depthLoadOp, WGPULoadOp_Load);
    pass.depth_load_op = WGPULoadOp_Clear;
    EXPECT_EQ(depth_attachment_of(pass).depthLoadOp, WGPULoadOp_Clear);

    // The pass still carries a Clear load op and a Store store op for depth, so the undefined
    // results below come from the flag, not from empty fields.
    pass.has_depth = 0;
    pass.has_stencil = 1;
    pass.stencil_load_op = WGPULoadOp_Load;
    pass.stencil_store_op = WGPUStoreOp_Store;
    d = depth_attachment_of(pass);
    EXPECT_EQ(d.depthLoadOp, WGPULoadOp_Undefined);
    EXPECT_EQ(d.depthStoreOp, WGPUStoreOp_Undefined);
    EXPECT_EQ(d.stencilLoadOp, WGPULoadOp_Load);
    EXPECT_EQ(d.stencilStoreOp, WGPUStoreOp_Store);
}

TEST(FrameExecution, RenderPassesAreLabelledWithTheirIndex) {
    EXPECT_EQ(render_pass_label("EFB", 3), "EFB 3");
    EXPECT_EQ(render_pass_label("", 0), "Render pass 0");
    EXPECT_EQ(render_pass_label(nullptr, 7), "Render pass 7");
}

// Direct needs everything to match: the target's size equals the copy rectangle, the formats are
// equal and the pixel format keeps alpha. One mismatch turns it into a blit. A conversion is
// decided first: the last case would otherwise qualify for Direct.
TEST(FrameExecution, EfbCopiesConvertBlitOrCopyByFormatSizeAndAlpha) {
    RenderPass pass;
    pass.copy_rect[2] = 64;
    pass.copy_rect[3] = 32;
    pass.copy_pixel_format = 1;  // the EFB keeps alpha
    pass.color[0].format = WGPUTextureFormat_RGBA8Unorm;
    const struct {
        const char* what;
        bool has_conversion;
        uint32_t pixel_format, width, height, format;
        EfbCopyRoute route;
    } cases[] = {
        {"same size and format", false, 1, 64, 32, WGPUTextureFormat_RGBA8Unorm, EfbCopyRoute::Direct},
        {"an EFB without alpha", false, 0, 64, 32, WGPUTextureFormat_RGBA8Unorm, EfbCopyRoute::Blit},
        {"a scaled copy", false, 1, 32, 32, WGPUTextureFormat_RGBA8Unorm, EfbCopyRoute::Blit},
        {"a taller target", false, 1, 64, 16, WGPUTextureFormat_RGBA8Unorm, EfbCopyRoute::Blit},
        {"another format", false, 1, 64, 32, WGPUTextureFormat_BGRA8Unorm, EfbCopyRoute::Blit},
        {"a format with a conversion", true, 1, 64, 32, WGPUTextureFormat_RGBA8Unorm, EfbCopyRoute::Conversion},
    };
    for (const auto& c : cases) {
        pass.copy_pixel_format = c.pixel_format;
        platform::gfx::TextureRef target;
        target.size = {c.width, c.height, 1};
        target.format = static_cast<WGPUTextureFormat>(c.format);
        EXPECT_EQ(efb_copy_route(pass, c.has_conversion, target), c.route) << c.what;
    }
}

// One callback call as it was seen; `first_byte` tells which task it belonged to.
struct TaskRun {
    std::string stage;
    uint8_t first_byte;
    uint32_t size;
};
// Both callbacks append to this one list, so it records their order relative to each other. It
// outlives a test, hence the clearing in `SetUp`.
std::vector<TaskRun> g_runs;

void encode_task(const EncoderTaskContext&, WGPUCommandEncoder, const void* payload, uint32_t size, void*) {
    g_runs.push_back({"encode", *static_cast<const uint8_t*>(payload), size});
}
void after_task(WGPUDevice, const platform::gpu::QueueLock&, const void* payload, uint32_t size, void*) {
    g_runs.push_back({"after", *static_cast<const uint8_t*>(payload), size});
}

class EncoderTaskExecution : public ::testing::Test {
protected:
    void SetUp() override { g_runs.clear(); }
    void TearDown() override {
        // The registered pointer refers to `packet_`, a member of the fixture, and would dangle
        // once the test object is destroyed.
        set_post_submit_packet(nullptr);
        clear_type_registries();
    }

    // Only the first payload byte is set, whatever `size` says. The returned reference stays valid
    // across later pushes because a deque does not move its elements when it grows at the end.
    detail::EncoderTask& push(uint64_t type, uint8_t first_byte, uint64_t size) {
        detail::EncoderTask& task = tasks_.emplace_back();
        task.type = type;
        task.payload[0] = first_byte;
        task.payload_size = size;
        return task;
    }
    // Runs the task as its op would, with nothing new in the staging buffers.
    void run(const detail::EncoderTask& task) {
        FrameOp op;
        op.kind = OpKind::EncoderTask;
        op.custom = &task;
        execute_op(nullptr, packet_, op);
    }

    std::deque<detail::EncoderTask> tasks_;
    detail::FramePacket packet_;
};

// Running a task encodes it at once but only queues its after-submit callback in the packet. Tasks
// 1 and 3 queue one each, so the log reads encode 1, 2, 3, then after 1, 3.
TEST_F(EncoderTaskExecution, AfterSubmitCallbacksRunAfterTheFrameInOrderWithTheirOwnPayloads) {
    const uint64_t with_after = register_encoder_task_type({"with after", encode_task, nullptr, after_task});
    const uint64_t without = register_encoder_task_type({"without", encode_task, nullptr, nullptr});
    detail::EncoderTask& first = push(with_after, 1, 3);
    run(first);
    run(push(without, 2, 1));
    run(push(with_after, 3, 128));
    EXPECT_EQ(packet_.post_submit.size(), 2u) << "a type without after_submit adds nothing";
    first.payload[0] = 99;  // the callable holds its own copy of the payload

    // `run_post_submit` takes no argument and works on the packet set here, so this call has to
    // come first.
    set_post_submit_packet(&packet_);
    run_post_submit();
    const std::vector<std::string> stages = {"encode", "encode", "encode", "after", "after"};
    // A fatal check, since the lines below index up to `g_runs[4]`.
    ASSERT_EQ(g_runs.size(), stages.size());
    for (size_t i = 0; i < stages.size(); ++i) EXPECT_EQ(g_runs[i].stage, stages[i]) << i;
    // Still 1, although the task's own payload was overwritten with 99 before the callbacks ran.
    EXPECT_EQ(g_runs[3].first_byte, 1);
    EXPECT_EQ(g_runs[3].size, 3u);
    EXPECT_EQ(g_runs[4].first_byte, 3);
    EXPECT_EQ(g_runs[4].size, 128u);
    // Running the callbacks also empties the queue, so they are not left for another run.
    EXPECT_TRUE(packet_.post_submit.empty());
}

// The type is looked up when the op executes, not when the task is pushed: the id was valid at
// registration and is gone by `run`. Neither the encode nor the after-submit callback may then
// happen.
TEST_F(EncoderTaskExecution, ATaskWhoseTypeWasUnregisteredIsDropped) {
    const uint64_t type = register_encoder_task_type({"gone", encode_task, nullptr, after_task});
    detail::EncoderTask& task = push(type, 1, 1);
    unregister_encoder_task_type(type);
    run(task);
    // Type 0, which this test never got from a registration, is dropped the same way.
    run(push(0, 2, 1));
    EXPECT_TRUE(g_runs.empty());
    EXPECT_TRUE(packet_.post_submit.empty());
}

}  // namespace
