// The frame recorder and the per-frame buffers on recorded packets, without a
// GPU: commands and sealing, merging support, viewport and scissor state,
// uploads, buffer refusals, the draw budget and growth with its log lines;
// and the pure pieces of pass execution, pipeline variants and scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/frame_execution.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/gx_pipeline.h"
#include "platform/gfx/viewport_scale.h"
#include "tests/support/platform_frame_ops.h"
#include "tests/support/platform_log_capture.h"

namespace {

using namespace platform::gfx;
using platform::gx::DrawRecord;

using test_support::capture_log_line;
using test_support::count_logged;
using test_support::g_frame_ops;
using test_support::g_log_lines;
using test_support::record_frame_op;

// A 640 x 480 EFB whose handles are left unset, since recording only stores them. Tests that need
// handles, scene normals or another size swap the hook for one that starts from this value.
EfbTargets fake_efb() {
    EfbTargets t;
    t.width = 640;
    t.height = 480;
    t.color_format = 23;
    t.depth_format = 44;
    return t;
}

// Runs the recorder with nothing behind it: the enqueue hook puts each op into g_frame_ops, where
// a test can look at it, instead of handing it to a worker. The recorder's state is global, so
// SetUp and TearDown must leave none of it to the next test.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log_lines.clear();
        g_frame_ops.clear();
        platform::set_log_callback(capture_log_line);
        RecorderHooks& hooks = recorder_hooks();
        // Saved by value before the reference is written through; TearDown puts this copy back.
        saved_ = hooks;
        hooks = RecorderHooks{};
        hooks.efb_targets = fake_efb;
        hooks.enqueue = record_frame_op;
        // The demand for larger buffers is kept outside the packet and outlives a frame, so
        // without this a test would start with what an earlier one asked for.
        reset_buffer_growth();
        platform::gx::reset_decoded_state();
    }
    void TearDown() override {
        // A test stopped by a failed ASSERT leaves its frame open. finish must come first, because
        // end_frame_recording ends the process when a pass is still open.
        if (recording()) {
            finish();
            end_frame_recording();
        }
        shutdown_recorder();
        reset_buffer_growth();
        recorder_hooks() = saved_;
        platform::set_log_callback(nullptr);
    }
    // Borrows staging-like memory of the given sizes for the four buffers.
    void borrow(uint64_t vertex, uint64_t uniform, uint64_t index, uint64_t storage) {
        // The order is the buffers' numbering throughout: 0 vertex, 1 uniform, 2 index, 3 storage.
        // The log lines use the same numbers, as in "kind 1" for the uniform buffer.
        const uint64_t sizes[4] = {vertex, uniform, index, storage};
        for (int k = 0; k < 4; ++k) {
            // The packet keeps a pointer into this vector, so it must not be resized while a frame
            // is recording into it. The tests call borrow before begin_recording_frame, and again
            // after a reset of the packet.
            memory_[k].assign(sizes[k], 0);
            packet_.buffers[k].borrow(memory_[k].data(), sizes[k]);
            packet_.region_sizes[k] = sizes[k];
        }
    }
    detail::FramePacket packet_;
    std::vector<uint8_t> memory_[4];
    RecorderHooks saved_;
};

// The slot given at the start, 1 here, comes back from end_frame_recording with the packet, so the
// caller need not remember which frame it was recording.
TEST_F(RecorderTest, FrameStartsWithTheEfbPassViewportAndScissorAndSealsAtFinish) {
    begin_recording_frame(packet_, 1);
    ASSERT_EQ(packet_.passes.size(), 1u);
    const RenderPass& pass = packet_.passes[0];
    EXPECT_STREQ(pass.label, "EFB");
    ASSERT_EQ(pass.commands.size(), 2u);
    EXPECT_EQ(pass.commands[0].type, CommandType::SetViewport);
    EXPECT_EQ(pass.commands[1].type, CommandType::SetScissor);
    EXPECT_EQ(current_target_size().width, 640u);

    finish();
    finish();  // the second finish does nothing
    ASSERT_EQ(g_frame_ops.size(), 1u);
    // The op points at the pass inside the packet and holds no copy, so the packet must stay
    // unreset until the op has been read.
    EXPECT_EQ(g_frame_ops[0].pass, &packet_.passes[0]);
    EXPECT_TRUE(packet_.passes[0].sealed);
    EXPECT_TRUE(packet_.passes[0].depth_peek);
    const auto [packet, slot] = end_frame_recording();
    EXPECT_EQ(packet, &packet_);
    EXPECT_EQ(slot, 1u);
    EXPECT_FALSE(recording());
}

// A pass begun from a caller's descriptor: the EFB pass is sealed and queued, the
// new pass takes the targets, operations and clear values, keeps its own copy of
// the label, and starts with a viewport and scissor over the whole target.
TEST_F(RecorderTest, BeginPassSealsTheCurrentPassAndOpensOneOnTheCallersTargets) {
    EXPECT_FALSE(current_pass_has_aux_target());  // no pass outside a frame
    begin_recording_frame(packet_, 0);
    // Made-up addresses that serve as tags: they are compared below and never followed, so no
    // device is needed.
    auto* color = reinterpret_cast<WGPUTextureView>(0x1000);
    auto* depth = reinterpret_cast<WGPUTextureView>(0x2000);
    PassDescriptor d;
    // A string rather than a literal, so that the characters behind d.label can be changed once
    // the pass is open.
    std::string label = "Bloom";
    d.label = label.c_str();
    d.color_view = color;
    d.color_format = 18;
    d.depth_view = depth;
    d.depth_format = 40;
    d.width = 320;
    d.height = 200;
    d.color_load_op = WGPULoadOp_Load;
    d.clear_color[0] = 0.25;
    d.has_depth = true;
    d.depth_load_op = WGPULoadOp_Clear;
    d.depth_clear_value = 0.5f;
    d.has_stencil = true;
    d.stencil_clear_value = 7;
    begin_pass(d);
    label = "overwritten";

    ASSERT_EQ(packet_.passes.size(), 2u);
    EXPECT_TRUE(packet_.passes[0].sealed);
    // One op for two passes: a pass is queued when it is sealed, and the new one is still open.
    ASSERT_EQ(g_frame_ops.size(), 1u);
    EXPECT_EQ(g_frame_ops[0].pass, &packet_.passes[0]);
    EXPECT_EQ(current_pass_index(), 1u);
    const RenderPass& pass = packet_.passes[1];
    EXPECT_STREQ(pass.label, "Bloom");
    EXPECT_EQ(pass.color_count, 1u);
    EXPECT_EQ(pass.color[0].kind, 0);
    EXPECT_EQ(pass.color[0].view, color);
    EXPECT_EQ(pass.color[0].format, 18u);
    EXPECT_EQ(pass.color[0].width, 320u);
    EXPECT_EQ(pass.color[0].load_op, static_cast<uint32_t>(WGPULoadOp_Load));
    // The flag follows the load operation, so Load gives false, yet the clear colour is stored all
    // the same. The default descriptor further down gives true.
    EXPECT_FALSE(pass.color[0].clear);
    EXPECT_FLOAT_EQ(pass.color[0].clear_color[0], 0.25f);
    // With color_count at 1 the second colour slot is unused, which kind 2 marks here.
    EXPECT_EQ(pass.color[1].kind, 2);
    EXPECT_EQ(pass.depth_view, depth);
    // A pass on the caller's targets has no source for EFB copies; the EFB pass gets one from its
    // targets.
    EXPECT_EQ(pass.copy_color_view, nullptr);
    EXPECT_TRUE(pass.clear_depth);
    EXPECT_FLOAT_EQ(pass.depth_clear_value, 0.5f);
    EXPECT_TRUE(pass.has_stencil);
    EXPECT_EQ(pass.stencil_clear_value, 7u);
    EXPECT_EQ(current_target_size().width, 320u);
    EXPECT_FALSE(current_pass_has_aux_target());
    ASSERT_EQ(pass.commands.size(), 2u);
    // The payload is raw bytes, so the values are copied out instead of read through a cast
    // pointer. A viewport is six floats: left, top, width, height and the two depth ends.
    float v[6];
    std::memcpy(v, pass.commands[0].payload, sizeof v);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{0, 0, 320, 200, 0, 1}));
    uint32_t r[4];
    std::memcpy(r, pass.commands[1].payload, sizeof r);
    EXPECT_EQ(std::vector<uint32_t>(r, r + 4), (std::vector<uint32_t>{0, 0, 320, 200}));

    // A pass without a label is labelled ""; a draw goes into the open pass.
    begin_pass(PassDescriptor{.width = 8, .height = 8});
    EXPECT_STREQ(packet_.passes[2].label, "");
    EXPECT_TRUE(packet_.passes[2].color[0].clear);
    push_gx_draw(DrawRecord{});
    // Viewport, scissor and the draw. The pass before it keeps its two commands, so the draw did
    // not land there.
    EXPECT_EQ(packet_.passes[2].commands.size(), 3u);
    EXPECT_EQ(packet_.passes[1].commands.size(), 2u);
}

TEST_F(RecorderTest, OnlyAPassWithTheSceneNormalsHasAnAuxiliaryTarget) {
    // The EFB pass takes its auxiliary target from what this hook reports, so turning the normals
    // on here is enough. A pass opened with begin_pass does not inherit it, even in the same
    // frame.
    recorder_hooks().efb_targets = [] {
        EfbTargets t = fake_efb();
        t.normals = true;
        t.normals_format = 24;
        return t;
    };
    begin_recording_frame(packet_, 0);
    EXPECT_TRUE(current_pass_has_aux_target());
    begin_pass(PassDescriptor{.width = 8, .height = 8});
    EXPECT_FALSE(current_pass_has_aux_target());
}

// A pass begun too early is refused with a log line and does not end the process, unlike an append
// to a sealed pass.
TEST_F(RecorderTest, BeginPassOutsideAFrameOpensNothing) {
    begin_pass(PassDescriptor{.width = 8, .height = 8});
    EXPECT_FALSE(recording());
    EXPECT_EQ(packet_.passes.size(), 0u);
    EXPECT_EQ(count_logged("begin_pass called outside a recording frame; the pass is not opened"), 1u);
}

TEST_F(RecorderTest, ViewportAndScissorRecordOnlyChanges) {
    begin_recording_frame(packet_, 0);
    const RenderPass& pass = packet_.passes[0];
    float v[6];
    std::memcpy(v, pass.commands[0].payload, sizeof v);
    // The same six values as the frame's own first viewport, so nothing is added to the two
    // starting commands. One changed value, the height below, is enough to add a third.
    set_viewport(v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(pass.commands.size(), 2u);
    set_viewport(v[0], v[1], v[2], v[3] + 1, v[4], v[5]);
    EXPECT_EQ(pass.commands.size(), 3u);
    set_viewport(NAN, 0, 1, 1, 0, 1);
    set_viewport(NAN, 0, 1, 1, 0, 1);  // NaN never compares equal
    EXPECT_EQ(pass.commands.size(), 5u);
    set_scissor(1, 2, 3, 4);
    set_scissor(1, 2, 3, 4);
    // The two NaN viewports brought the count to 5; the first scissor makes it 6 and its repeat
    // adds nothing.
    EXPECT_EQ(pass.commands.size(), 6u);
}

TEST_F(RecorderTest, LastGxDrawIsTheRecordToExtendUntilAnotherCommandFollows) {
    begin_recording_frame(packet_, 0);
    // The pass already holds a viewport and a scissor, but neither is a draw that could be
    // extended.
    EXPECT_EQ(last_gx_draw(), nullptr);
    DrawRecord draw;
    draw.vertex_count = 3;
    push_gx_draw(draw);
    DrawRecord* last = last_gx_draw();
    ASSERT_NE(last, nullptr);
    last->vertex_count += 3;  // extended in place, as merging does
    count_merged_draw();
    EXPECT_EQ(last_gx_draw()->vertex_count, 6u);
    set_scissor(9, 9, 9, 9);
    // Extending the draw now would put the new vertices ahead of the scissor change, where they
    // would be drawn under the old rectangle.
    EXPECT_EQ(last_gx_draw(), nullptr);
    finish();
    end_frame_recording();
    // The merge is counted apart and does not raise draw_calls: two draws of three vertices became
    // one command.
    EXPECT_EQ(packet_.counters.draw_calls, 1u);
    EXPECT_EQ(packet_.counters.merged_draws, 1u);
}

TEST_F(RecorderTest, ADrawWithoutAPassIsDroppedButCounted) {
    begin_recording_frame(packet_, 0);
    const WGPUTexelCopyTextureInfo none{};
    // The copy has to run after what was drawn so far, so the EFB pass is sealed and queued first.
    // That makes two ops, the pass and then the copy.
    push_texture_copy(none, none, WGPUExtent3D{1, 1, 1});  // leaves no pass current
    ASSERT_EQ(g_frame_ops.size(), 2u);
    EXPECT_EQ(g_frame_ops[1].kind, OpKind::TextureCopy);
    push_gx_draw(DrawRecord{});
    EXPECT_EQ(count_logged("Dropping command Draw"), 1u);
    // No finish is needed: the copy closed the only pass, and no open pass is left for the check
    // at the frame's end to catch.
    end_frame_recording();
    EXPECT_EQ(packet_.counters.draw_calls, 1u);
}

TEST_F(RecorderTest, EndingAFrameWithAnOpenPassIsFatal) {
    // The statement runs in a child process, so the frame it opens never exists in the parent. The
    // callback is cleared there because EXPECT_DEATH matches what reaches the standard error
    // stream, not lines kept in g_log_lines.
    EXPECT_DEATH(
        {
            platform::set_log_callback(nullptr);
            begin_recording_frame(packet_, 0);
            end_frame_recording();
        },
        "end_frame called before finish finalized the current render pass");
}

// Nothing is ever added to a pass the render worker may already be reading.
TEST_F(RecorderTest, RecordingIntoASealedPassIsFatal) {
    const struct {
        void (*record)();
        const char* message;
    } cases[] = {
        {[] { set_scissor(1, 2, 3, 4); }, "Attempted to append command SetScissor to sealed render pass 0"},
        {[] {
             const uint8_t row[4] = {};
             push_texture_upload(row, 4, 1, WGPUTexelCopyTextureInfo{}, WGPUExtent3D{1, 1, 1});
         },
         "Attempted to append texture upload to sealed render pass 0"},
        {[] { append_palette_conversion(PaletteConversion{}); },
         "Attempted to append palette conversion to sealed render pass 0"},
    };
    // Each case dies in its own child, so the parent's packet_ is untouched and the next case
    // starts from a fresh frame. seal_pass leaves the pass current, which is what lets the append
    // reach it.
    for (const auto& c : cases) {
        EXPECT_DEATH(
            {
                platform::set_log_callback(nullptr);
                begin_recording_frame(packet_, 0);
                seal_pass(current_pass_index());
                c.record();
            },
            c.message);
    }
}

// Read by the hook in the test below, which has no captures; the loop changes it between frames.
uint32_t g_efb_samples = 1;

// The EFB copy, snapshots and depth peek read a single-sampled colour texture:
// the resolve target when the EFB is multisampled, the EFB itself otherwise.
TEST_F(RecorderTest, TheEfbPassCopiesFromTheResolveTargetOnlyWhenMultisampled) {
    recorder_hooks().efb_targets = [] {
        EfbTargets t = fake_efb();
        // Each handle gets a value of its own, so a texture taken for a view, or the EFB for its
        // resolve target, shows up in the comparisons.
        t.color_texture = reinterpret_cast<WGPUTexture>(0x10);
        t.color_view = reinterpret_cast<WGPUTextureView>(0x11);
        t.resolve_texture = reinterpret_cast<WGPUTexture>(0x20);
        t.resolve_view = reinterpret_cast<WGPUTextureView>(0x21);
        t.depth_view = reinterpret_cast<WGPUTextureView>(0x30);
        t.sample_count = g_efb_samples;
        return t;
    };
    const struct {
        uint32_t samples;
        // The hook offers a resolve target in both cases. With one sample it is ignored, giving 0
        // and the EFB's 0x10 and 0x11; with four the pass resolves into 0x21 and copies read 0x20
        // and 0x21.
        uintptr_t copy_texture, copy_view, resolve_target;
    } cases[] = {{1, 0x10, 0x11, 0}, {4, 0x20, 0x21, 0x21}};
    for (const auto& c : cases) {
        g_efb_samples = c.samples;
        packet_.reset();
        begin_recording_frame(packet_, 0);
        const RenderPass& pass = packet_.passes[0];
        EXPECT_EQ(pass.sample_count, c.samples);
        // Drawing goes to the EFB's own view at either sample count; only the resolve and the copy
        // source change.
        EXPECT_EQ(pass.color[0].view, reinterpret_cast<WGPUTextureView>(0x11)) << c.samples;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pass.color[0].resolve_target), c.resolve_target) << c.samples;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pass.copy_color_texture), c.copy_texture) << c.samples;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pass.copy_color_view), c.copy_view) << c.samples;
        EXPECT_EQ(pass.copy_depth_view, reinterpret_cast<WGPUTextureView>(0x30));
        finish();
        end_frame_recording();
    }
    g_efb_samples = 1;
}

TEST_F(RecorderTest, UploadRowsAreStoredAtA256BytePitchAndOpsListThem) {
    begin_recording_frame(packet_, 0);
    std::vector<uint8_t> rows(300 * 2);
    // The pattern makes the rows differ: the first starts with 0, the second with 300 * 7 = 2100,
    // which is 52 in a byte. A row stored at the wrong place would not compare equal.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7);
    push_texture_upload(rows.data(), 300, 2, WGPUTexelCopyTextureInfo{}, WGPUExtent3D{75, 2, 1});
    ASSERT_EQ(packet_.texture_uploads.size(), 1u);
    // A row of 300 bytes takes two 256-byte steps, 512 bytes, so two rows fill 1024. The second
    // row therefore starts at 512 and not at 300.
    EXPECT_EQ(packet_.upload_buffer.length, 1024u);
    EXPECT_EQ(std::memcmp(packet_.upload_buffer.data + 512, rows.data() + 300, 300), 0);
    finish();
    ASSERT_EQ(g_frame_ops.size(), 1u);
    EXPECT_EQ(g_frame_ops[0].uploads.size(), 1u);
    // Mark 4 belongs to the upload buffer, after the four numbered 0 to 3, and tells how far it
    // was filled when the op was queued.
    EXPECT_EQ(g_frame_ops[0].buffer_marks[4], 1024u);

    // An upload after the last pass gets an op of its own at the frame's end.
    push_texture_upload(rows.data(), 300, 1, WGPUTexelCopyTextureInfo{}, WGPUExtent3D{75, 1, 1});
    end_frame_recording();
    ASSERT_EQ(g_frame_ops.size(), 2u);
    EXPECT_EQ(g_frame_ops[1].kind, OpKind::Uploads);
    // The op lists the frame's uploads from the first one on, including the one the pass already
    // named. Whoever runs the ops must keep count of the uploads already done.
    EXPECT_EQ(g_frame_ops[1].uploads.size(), 2u);
    EXPECT_EQ(g_frame_ops[1].buffer_marks[4], 1024u + 512u);

    // A frame whose uploads all ran before its last pass gets none.
    packet_.reset();
    g_frame_ops.clear();
    begin_recording_frame(packet_, 0);
    push_texture_upload(rows.data(), 300, 1, WGPUTexelCopyTextureInfo{}, WGPUExtent3D{75, 1, 1});
    finish();
    end_frame_recording();
    ASSERT_EQ(g_frame_ops.size(), 1u);
    EXPECT_EQ(g_frame_ops[0].kind, OpKind::RenderPass);
}

TEST_F(RecorderTest, PushesAlignAndABorrowedBufferRefusesWhatLeavesNoReserve) {
    borrow(1 * kMiB, 8192, 1 * kMiB, 1 * kMiB);
    begin_recording_frame(packet_, 0);
    uint8_t bytes[256] = {1};
    EXPECT_EQ(push_verts(bytes, 100, 4).offset, 0u);
    const BufferRange u1 = push_uniform(bytes, 100);
    const BufferRange u2 = push_uniform(bytes, 256);
    EXPECT_EQ(u1.offset, 0u);
    // Uniform ranges start at multiples of 256, so the 100 bytes before this one use up a whole
    // step.
    EXPECT_EQ(u2.offset, 256u);
    EXPECT_EQ(u2.size, 256u);
    // 512 + 3840 + the 3840 reserve fills 8192 exactly; the next push leaves no reserve.
    std::vector<uint8_t> block(3840);
    EXPECT_EQ(push_uniform(block.data(), block.size()).offset, 512u);
    // This push would end at 4352 + 256 = 4608, and with the 3840 reserve it needs 8448 of 8192
    // bytes. The refusal is an empty range; a second one in the frame adds no further log line.
    EXPECT_TRUE(push_uniform(bytes, 256).empty());
    EXPECT_TRUE(push_uniform(bytes, 256).empty());
    EXPECT_EQ(count_logged("A per-frame buffer is full (8192 bytes, kind 1); data left out this frame, the buffers "
                           "grow for the next"),
              1u);
}

TEST_F(RecorderTest, PushesOutsideAFrameCopyNothing) {
    uint8_t byte = 0;
    EXPECT_TRUE(push_storage(&byte, 1).empty());
    EXPECT_EQ(count_logged("push_storage: called outside an active frame"), 1u);
}

TEST_F(RecorderTest, DrawSpaceUsesTheBudgetThenRefusesAShortStorageBuffer) {
    // The storage buffer gets 66692 bytes. A reserve of 65792 must stay free, so a draw wanting
    // 1000 bytes is 100 short, while the other three buffers have plenty.
    borrow(1 * kMiB, 1 * kMiB, 1 * kMiB, 65792 + 1000 - 100);
    begin_recording_frame(packet_, 0);
    EXPECT_FALSE(reserve_draw_space(0, 0, 1000, 0));
    EXPECT_EQ(count_logged("The per-frame buffers are full (vertex 1048576, uniform 1048576, index 1048576, storage "
                           "66692 bytes); draws left out this frame, the buffers grow for the next"),
              1u);
    // 66692 less the 65792 reserve and the 100 bytes asked for leaves 800. Draws then take from
    // this number without looking at the buffers again, until it is used up.
    EXPECT_TRUE(reserve_draw_space(100, 100, 100, 0));  // the budget becomes the smallest room left: 800
    EXPECT_TRUE(take_draw_budget(800));
    EXPECT_FALSE(take_draw_budget(1));
    finish();
    end_frame_recording();
    // Two calls returned false above, but the counter stands at one.
    EXPECT_EQ(packet_.counters.skipped_since_start, 1u);
}

TEST_F(RecorderTest, GrowthDoublesPastOneAndAHalfTimesTheDemandAndWarnsAtTheLimit) {
    struct Case {
        uint64_t vertex_used;
        uint64_t vertex_after;
    } cases[] = {{3670016, 5 * kMiB} /* 70 %: nothing */, {4 * kMiB, 10 * kMiB}};
    for (const Case& c : cases) {
        // Demand left from the case before would otherwise count towards this one.
        reset_buffer_growth();
        borrow(5 * kMiB, 1 * kMiB, 1 * kMiB, 1 * kMiB);
        begin_recording_frame(packet_, 0);
        std::vector<uint8_t> data(c.vertex_used);
        push_verts(data.data(), data.size(), 4);
        finish();
        end_frame_recording();
        // The caller passes the sizes in use, and they are raised in place. The demand comes from
        // the frame just ended, so this runs after end_frame_recording.
        uint64_t sizes[4] = {5 * kMiB, 1 * kMiB, 1 * kMiB, 1 * kMiB};
        apply_buffer_growth(sizes);
        EXPECT_EQ(sizes[0], c.vertex_after) << c.vertex_used;
        packet_.reset();
    }

    reset_buffer_growth();
    // The frame asks for 40 MiB of indices with a limit of 32 MiB. The growth state is not reset
    // between the two frames, so the warning is seen to come once and not once a frame.
    for (int frame = 0; frame < 2; ++frame) {
        borrow(1 * kMiB, 1 * kMiB, 32 * kMiB, 1 * kMiB);
        begin_recording_frame(packet_, 0);
        EXPECT_FALSE(reserve_draw_space(0, 40 * kMiB, 0, 0));
        finish();
        end_frame_recording();
        packet_.reset();
    }
    EXPECT_EQ(count_logged("A frame wants 41943040 bytes of per-frame buffer 2, more than its limit of 33554432; the "
                           "rest is left out"),
              1u);
}

TEST_F(RecorderTest, MinimumSizesRoundUpToWholeMebibytesAndOnlyRise) {
    request_min_buffer_sizes(100, 0);
    request_min_buffer_sizes(50, 0);
    uint64_t sizes[4] = {0, 0, 0, 0};
    // The result tells whether a size changed. 100 bytes become 1 MiB, and a request of 0 raises
    // nothing; the second call finds the buffer already large enough and returns false.
    EXPECT_TRUE(apply_buffer_growth(sizes));
    EXPECT_EQ(sizes[0], 1 * kMiB);
    EXPECT_EQ(sizes[2], 0u);
    uint64_t again[4] = {1 * kMiB, 0, 0, 0};
    EXPECT_FALSE(apply_buffer_growth(again));
}

TEST(PassExecution, ScissorsClampToThePassAndDepthRangesFlip) {
    // Inputs are x, y, width and height. From x 600 a width of 100 would end at 700, so 40 remain;
    // from y 400, 80 remain. A start beyond the edge moves to 640 with width 0, since WebGPU
    // rejects a scissor that reaches outside the target.
    const struct {
        uint32_t in[4];
        PassScissor out;
    } cases[] = {
        {{600, 400, 100, 100}, {600, 400, 40, 80}},
        {{700, 10, 5, 5}, {640, 10, 0, 5}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        const PassScissor s = clamp_pass_scissor(c.in, 640, 480);
        EXPECT_EQ(s.x, c.out.x);
        EXPECT_EQ(s.y, c.out.y);
        EXPECT_EQ(s.width, c.out.width);
        EXPECT_EQ(s.height, c.out.height);
    }
    // Depth runs the other way on the target: 1 - 0.6 = 0.4 and 1 - 0.1 = 0.9. The ends also
    // change places, so min stays below max.
    const DepthRange range = viewport_depth_range(0.1f, 0.6f);
    EXPECT_FLOAT_EQ(range.min, 0.4f);
    EXPECT_FLOAT_EQ(range.max, 0.9f);
}

// The GX viewport as the register handlers set it during a frame: kept as given
// and scaled to the target, handed to the pass, and marking the uniforms only
// when the left edge or the size changed.
TEST_F(RecorderTest, GameViewportsScaleIntoThePassAndMarkOnlyWhatTheUniformsRead) {
    // A target twice the game's 640 x 480 in both directions, so each scaled number below is the
    // given one doubled.
    recorder_hooks().efb_targets = [] {
        EfbTargets t = fake_efb();
        t.width = 1280;
        t.height = 960;
        return t;
    };
    begin_recording_frame(packet_, 0);
    platform::gx::DecodedGXState& s = platform::gx::decoded_state();
    const RenderPass& pass = packet_.passes[0];
    const auto last_viewport = [&pass] {
        platform::gx::Viewport v{};
        std::memcpy(&v, pass.commands.back().payload, sizeof v);
        return v;
    };

    // Cleared before each call, so that the flag seen afterwards comes from that call alone.
    s.dirty = 0;
    platform::gx::set_viewport({10, 20, 300, 200, 0, 1});
    EXPECT_EQ(s.logical_viewport, (platform::gx::Viewport{10, 20, 300, 200, 0, 1}));
    EXPECT_EQ(s.target_viewport, (platform::gx::Viewport{20, 40, 600, 400, 0, 1}));
    ASSERT_EQ(pass.commands.back().type, CommandType::SetViewport);
    EXPECT_EQ(last_viewport(), s.target_viewport);
    EXPECT_EQ(s.dirty, platform::gx::kDirtyUniforms);

    s.dirty = 0;
    platform::gx::set_viewport({10, 60, 300, 200, 0.25f, 0.5f});  // top and depth only
    // The new top and depth range still reach the pass as a command; only the uniforms need no new
    // upload.
    EXPECT_EQ(s.dirty, 0);
    EXPECT_EQ(last_viewport(), (platform::gx::Viewport{20, 120, 600, 400, 0.25f, 0.5f}));
    // Each entry differs from the one before in a single value: left, then width, then height.
    for (const platform::gx::Viewport& v : {platform::gx::Viewport{11, 60, 300, 200, 0.25f, 0.5f},
                                           platform::gx::Viewport{11, 60, 301, 200, 0.25f, 0.5f},
                                           platform::gx::Viewport{11, 60, 301, 201, 0.25f, 0.5f}}) {
        s.dirty = 0;
        platform::gx::set_viewport(v);
        EXPECT_EQ(s.dirty, platform::gx::kDirtyUniforms) << v.left << " " << v.width << " " << v.height;
    }
    s.dirty = 0;
    platform::gx::set_scissor({10, 10, 101, 51});
    EXPECT_EQ(s.target_scissor, (platform::gx::ScissorRect{20, 20, 202, 102}));
    EXPECT_EQ(pass.commands.back().type, CommandType::SetScissor);
    EXPECT_EQ(s.dirty, 0) << "scissors never mark the uniforms";
}

TEST(ViewportScaling, RectanglesScaleToTheTargetAndStayInside) {
    using platform::gx::ScissorRect;
    using platform::gx::TargetSize;
    // At 1000 x 750 the scale is 1.5625. The rectangle from 1 to 4 becomes 1.5625 to 6.25 and is
    // rounded outwards to 1 and 7, a width of 6, so no covered pixel is lost. In the last two
    // cases the right edge is cut at 1280, down to a width of 0.
    const struct {
        TargetSize target;
        ScissorRect in, out;
    } cases[] = {
        {{1280, 960}, {10, 10, 101, 51}, {20, 20, 202, 102}},
        {{1000, 750}, {1, 1, 3, 3}, {1, 1, 6, 6}},
        {{1280, 960}, {600, 0, 100, 10}, {1200, 0, 80, 20}},
        {{1280, 960}, {700, 0, 10, 10}, {1280, 0, 0, 20}},
    };
    for (const auto& c : cases) {
        const ScissorRect r = platform::gx::scale_scissor(c.in, TargetSize{640, 480}, c.target);
        EXPECT_EQ(r, c.out) << c.in.x << "," << c.in.y;
    }
    const platform::gx::Viewport v =
        platform::gx::scale_viewport({10, 20, 300, 200, 0, 1}, TargetSize{640, 480}, TargetSize{1280, 960});
    EXPECT_EQ(v, (platform::gx::Viewport{20, 40, 600, 400, 0, 1}));
}

TEST(PipelineVariants, ConstantAlphaUsesDualSourceOrAnAlphaPrepass) {
    platform::gx::PipelineConfig c;
    c.alpha_update = 1;
    c.color_update = 1;
    c.depth_update = 1;
    c.dst_alpha = 0x40;
    c.blend_mode = 1;
    c.blend_src = 4;
    c.blend_dst = 5;
    RenderTargetLayout one;
    one.color_count = 1;
    RenderTargetLayout two;
    two.color_count = 2;

    // Dual source blending gives the blend unit the shader's own alpha as a second output while
    // the first carries the constant, so one pipeline is enough.
    const auto dual = platform::gx::plan_variants(c, one, true);
    EXPECT_EQ(dual.main.output_variant, 2);
    EXPECT_FALSE(dual.prepass);

    // Either reason rules out dual source: it is not available, or there is a second colour
    // target, which WebGPU does not allow beside it.
    for (const auto& plan : {platform::gx::plan_variants(c, one, false), platform::gx::plan_variants(c, two, true)}) {
        ASSERT_TRUE(plan.prepass);
        EXPECT_EQ(plan.alpha.output_variant, 1);
        EXPECT_EQ(plan.alpha.color_write, 0);
        EXPECT_EQ(plan.alpha.alpha_write, 1);
        // Depth written here could make the main draw fail the depth test against its own surface.
        EXPECT_EQ(plan.alpha.depth_write, 0);
        EXPECT_EQ(plan.main.output_variant, 0);
        // The main draw blends with the shader's alpha but must not write it, or it would replace
        // the constant the prepass stored.
        EXPECT_EQ(plan.main.alpha_write, 0);
    }

    c.blend_mode = 0;  // no blending reads the shader's alpha: alpha forced to one
    EXPECT_EQ(platform::gx::plan_variants(c, one, false).main.output_variant, 1);
    c.dst_alpha = 0;  // a constant of 0 is the plain variant
    const auto plain = platform::gx::plan_variants(c, one, false);
    EXPECT_EQ(plain.main.output_variant, 0);
    EXPECT_FALSE(plain.prepass);
}

TEST(PipelineState, GxBlendAndDepthMapOntoWebGpu) {
    platform::gx::PipelineConfig c;
    c.blend_mode = 1;
    c.blend_src = 2;
    c.blend_dst = 3;
    WGPUBlendState s = platform::gx::blend_state(c, false);
    // GX uses one code for the other operand's colour, so its meaning depends on the slot: 2 as
    // the source factor reads the destination, and 3 as the destination factor reads the inverted
    // source.
    EXPECT_EQ(s.color.srcFactor, WGPUBlendFactor_Dst);
    EXPECT_EQ(s.color.dstFactor, WGPUBlendFactor_OneMinusSrc);
    c.blend_mode = 3;
    s = platform::gx::blend_state(c, false);
    // GX subtracts the source from the destination, which WebGPU calls the reverse subtract.
    EXPECT_EQ(s.color.operation, WGPUBlendOperation_ReverseSubtract);
    c.blend_mode = 1;
    c.blend_src = 4;
    c.blend_dst = 5;
    s = platform::gx::blend_state(c, true);
    // With dual source on, codes 4 and 5 read the alpha of the second output, because the first
    // output's alpha is taken by the constant.
    EXPECT_EQ(s.color.srcFactor, WGPUBlendFactor_Src1Alpha);
    EXPECT_EQ(s.color.dstFactor, WGPUBlendFactor_OneMinusSrc1Alpha);
    c.dst_alpha = 0x80;
    s = platform::gx::blend_state(c, false);
    // What is written is the shader's alpha times the blend constant. The variant that forces the
    // shader's alpha to one thus stores exactly the constant.
    EXPECT_EQ(s.alpha.srcFactor, WGPUBlendFactor_Constant);
    EXPECT_EQ(s.alpha.dstFactor, WGPUBlendFactor_Zero);
    // Comparisons are mirrored to match the flipped depth range: GX "less" becomes Greater and
    // "greater or equal" becomes LessEqual.
    EXPECT_EQ(platform::gx::depth_compare_function(1), WGPUCompareFunction_Greater);
    EXPECT_EQ(platform::gx::depth_compare_function(6), WGPUCompareFunction_LessEqual);
    // Culling everything has no WebGPU mode: such a pipeline writes no sample instead.
    EXPECT_EQ(platform::gx::cull_mode(3), WGPUCullMode_None);
    // This is a plain TEST with no log callback installed, so the fatal line reaches the standard
    // error stream without clearing one first.
    EXPECT_DEATH(platform::gx::cull_mode(4), "unsupported cull mode 4");
    c.blend_mode = 2;
    c.logic_op = 6;
    // WebGPU has no logic operations, so one that cannot be expressed as a blend ends the process
    // instead of drawing something else.
    EXPECT_DEATH(platform::gx::blend_state(c, false), "unsupported logic op 6");
}

TEST(ClearPipelines, ShaderOutputsFollowTheFlags) {
    RenderTargetLayout layout;
    layout.color_count = 2;
    layout.colors[0].kind = 0;
    layout.colors[1].kind = 1;
    clear::PipelineConfig depth_only;
    depth_only.color = 0;
    depth_only.alpha = 0;
    const std::string text = platform::gx::clear_shader_source(depth_only, layout);
    // The second target keeps location 1 although nothing is declared at location 0: locations
    // follow the target's slot, not the number of outputs.
    EXPECT_NE(text.find("@location(1) normal1: vec4f"), std::string::npos);
    EXPECT_EQ(text.find("color: vec4f"), std::string::npos);
    depth_only.depth = 0;
    layout.color_count = 1;
    // With no colour, alpha, depth or second target left to write, the fragment function has an
    // empty body and no return value.
    EXPECT_NE(platform::gx::clear_shader_source(depth_only, layout).find("fn fs_main() {\n}"), std::string::npos);
    // Red, green and blue are bits 1, 2 and 4, together 7, and alpha is bit 8, so a clear of one
    // leaves the other as it was.
    EXPECT_EQ(platform::gx::clear_write_mask(1, 0), 0x7u);
    EXPECT_EQ(platform::gx::clear_write_mask(0, 1), 0x8u);
}

}  // namespace
