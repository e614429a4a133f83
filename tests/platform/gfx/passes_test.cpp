// Passes that end one render pass and open the next, on recorded packets
// without a GPU: EFB copies with their clears, offscreen sections with the
// EFB put aside, pass snapshots, custom draws and encoder tasks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/passes.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/renderer.h"
#include "platform/texture/texture_ref.h"
#include "platform/gx/decoded_state.h"
#include "platform/gfx/efb_copies.h"
#include "tests/support/platform_frame_ops.h"
#include "tests/support/platform_log_capture.h"

namespace {

using namespace platform::gfx;

using test_support::capture_log_line;
using test_support::count_logged;
using test_support::g_frame_ops;
using test_support::g_log_lines;
using test_support::record_frame_op;

// Read by fake_efb_with_normals through the efb_targets hook. SetUp puts it back to false, so a
// test that wants the normals attachment sets it and then begins a new frame.
bool g_normals = false;
EfbTargets fake_efb_with_normals() {
    EfbTargets t;
    t.width = 640;
    t.height = 480;
    t.color_format = 23;
    t.depth_format = 44;
    t.normals = g_normals;
    t.normals_format = 25;
    return t;
}

// Builds an empty pipeline, so that clear pipelines can be requested without a device. The tests
// compare only what resolve_clear_pipeline returns for a configuration, not a pipeline object.
CompiledPipeline no_pipeline(const std::vector<uint8_t>&, const RenderTargetLayout&) { return {}; }

// Adds each comparison as 0 or 1. Only commands of type Draw count, so SetScissor and CustomDraw
// commands leave the number unchanged.
size_t draws_in(const RenderPass& pass) {
    size_t n = 0;
    for (const Command& c : pass.commands) n += c.type == CommandType::Draw;
    return n;
}
// Decodes the first Draw command of the pass, so the answer is meaningful only where the clear
// comes before other draws. A pass without a draw gives a default ClearDraw, which looks like a
// real result; check draws_in first.
ClearDraw clear_draw_of(const RenderPass& pass) {
    for (const Command& c : pass.commands) {
        if (c.type != CommandType::Draw) continue;
        ClearDraw clear;
        std::memcpy(&clear, c.payload + 8, sizeof clear);  // behind the callback pointer
        return clear;
    }
    return {};
}

// Each test starts inside recorded frame 0 with an EFB pass of 640x480 open. Finished passes land
// in packet_, and operations handed to the enqueue hook land in g_frame_ops.
class PassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log_lines.clear();
        g_frame_ops.clear();
        g_normals = false;
        platform::set_log_callback(capture_log_line);
        // The hooks are process-wide, so the old set is kept for TearDown. They are replaced
        // before begin_recording_frame, which would otherwise start the frame on the previous
        // hooks.
        RecorderHooks& hooks = recorder_hooks();
        saved_ = hooks;
        hooks = RecorderHooks{};
        hooks.efb_targets = fake_efb_with_normals;
        hooks.enqueue = record_frame_op;
        set_pipeline_builder(ShaderType::Clear, no_pipeline);
        reset_buffer_growth();
        platform::gx::reset_decoded_state();
        begin_recording_frame(packet_, 0);
    }
    void TearDown() override {
        if (recording()) {
            // finish() is fatal while an offscreen section is active, so a section that a test
            // left open has to end first. The hooks go back only after the recorder has shut down.
            if (offscreen_active()) end_offscreen();
            finish();
            end_frame_recording();
        }
        shutdown_recorder();
        clear_type_registries();
        recorder_hooks() = saved_;
        platform::set_log_callback(nullptr);
    }

    // Pushes a copy with fixed clear values that the tests look for again: 0.75 as the third
    // colour component and 0.125 as depth. The flags alone decide which of them take effect. The
    // last two arguments are copy format 1 and pixel format 1.
    void copy(int32_t x, int32_t y, int32_t w, int32_t h, bool color, bool alpha, bool depth) {
        const int32_t rect[4] = {x, y, w, h};
        EfbCopyClear clear;
        clear.clear_color = color;
        clear.clear_alpha = alpha;
        clear.clear_depth = depth;
        const float rgba[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        std::memcpy(clear.color, rgba, sizeof rgba);
        clear.depth = 0.125f;
        push_efb_copy(std::make_shared<TextureRef>(), rect, clear, 1, 1);
    }
    // Looks the index up on each call. Call it again after anything that opens a pass, because a
    // copy, a resolve or an offscreen section changes which pass is current.
    const RenderPass& current() { return packet_.passes[current_pass_index()]; }

    detail::FramePacket packet_;
    RecorderHooks saved_;
};

// A load operation clears a whole attachment with all its channels. It therefore fits only a
// rectangle covering the target, and for colour only when colour and alpha are both cleared. Other
// clears need a draw with a clipped rectangle and write masks.
TEST_F(PassesTest, CopyClearsBecomeLoadOperationsOrAClearDraw) {
    struct Case {
        const char* name;
        int32_t rect[4];
        bool color, alpha, depth;
        bool color_by_load, depth_by_load;
        // The clear draw, when one is expected: what it writes and where.
        bool draw, draw_color, draw_alpha, draw_depth;
        uint32_t x, y, width, height;
    };
    // Clipping, worked through: x 600 with width 100 passes the right edge at 640, leaving width
    // 40. x -10 with width 20 ends at 10, leaving x 0 and width 10. x 700 lies wholly outside, so
    // neither a load clear nor a draw remains. In the second row depth still clears by load while
    // colour goes through a draw that spares alpha.
    const Case cases[] = {
        {"whole target, all clears", {0, 0, 640, 480}, true, true, true, true, true, false, false, false, false, 0, 0,
         0, 0},
        {"whole target, no alpha", {0, 0, 640, 480}, true, false, true, false, true, true, true, false, false, 0, 0,
         640, 480},
        {"part, depth only", {100, 50, 64, 64}, false, false, true, false, false, true, false, false, true, 100, 50,
         64, 64},
        {"clipped on the right", {600, 0, 100, 480}, true, true, false, false, false, true, true, true, false, 600, 0,
         40, 480},
        {"negative x", {-10, 0, 20, 20}, true, true, false, false, false, true, true, true, false, 0, 0, 10, 20},
        {"outside the target", {700, 0, 10, 10}, true, true, true, false, false, false, false, false, false, 0, 0, 0,
         0},
    };
    // The rows share one frame: the pass opened by one copy is the pass the next row's copy seals.
    // The index is therefore read before each copy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = current_pass_index();
        copy(c.rect[0], c.rect[1], c.rect[2], c.rect[3], c.color, c.alpha, c.depth);
        const RenderPass& sealed = packet_.passes[before];
        EXPECT_TRUE(sealed.sealed);
        EXPECT_TRUE(pass_has_efb_copy(sealed));
        EXPECT_EQ(sealed.copy_format, 1u);
        ASSERT_EQ(current_pass_index(), before + 1);
        const RenderPass& next = current();
        EXPECT_STREQ(next.label, "EFB");
        EXPECT_EQ(next.color[0].clear, c.color_by_load);
        if (c.color_by_load) {
            EXPECT_FLOAT_EQ(next.color[0].clear_color[2], 0.75f);
        }
        EXPECT_EQ(next.clear_depth != 0, c.depth_by_load);
        // Checked in every row, since the pass carries the depth value even when clear_depth is
        // off and nothing uses it.
        EXPECT_FLOAT_EQ(next.depth_clear_value, 0.125f);
        ASSERT_EQ(draws_in(next), c.draw ? 1u : 0u);
        EXPECT_EQ(next.commands.back().type, CommandType::SetScissor) << "the old viewport and scissor follow";
        if (!c.draw) continue;
        const ClearDraw d = clear_draw_of(next);
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, c.y);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_FLOAT_EQ(d.depth, 0.125f);
        clear::PipelineConfig config;
        config.color = c.draw_color;
        config.alpha = c.draw_alpha;
        config.depth = c.draw_depth;
        // The layout has to come from the pass that holds the clear draw, because the pipeline is
        // looked up by configuration and target layout together. Equal inputs must give back the
        // same pipeline reference.
        RenderTargetLayout layout;
        current_render_target_layout(layout);
        EXPECT_EQ(d.pipeline, resolve_clear_pipeline(config, layout)) << "the clear pipeline of those writes";
    }
}

// The rectangle is stored as fractions of the 640x480 target: 64/640 and 48/480 give 0.1, 320/640
// and 240/480 give 0.5. These four floats fill bytes 0 to 15 of the uniform and the opaque flag
// follows at byte 16.
TEST_F(PassesTest, CopyUniformIsTheRectangleOverTheTargetAndTheOpaqueFlag) {
    const int32_t rect[4] = {64, 48, 320, 240};
    push_efb_copy(std::make_shared<TextureRef>(), rect, EfbCopyClear{}, 6, 0);
    const RenderPass& sealed = packet_.passes[0];
    ASSERT_EQ(sealed.copy_uniform.size, 32u);
    float values[4];
    uint32_t opaque;
    std::memcpy(values, packet_.buffers[kUniformBuffer].data + sealed.copy_uniform.offset, 16);
    std::memcpy(&opaque, packet_.buffers[kUniformBuffer].data + sealed.copy_uniform.offset + 16, 4);
    EXPECT_FLOAT_EQ(values[0], 0.1f);
    EXPECT_FLOAT_EQ(values[1], 0.1f);
    EXPECT_FLOAT_EQ(values[2], 0.5f);
    EXPECT_FLOAT_EQ(values[3], 0.5f);
    EXPECT_EQ(opaque, 1u) << "pixel format 0 has no alpha";
}

TEST_F(PassesTest, AFullDepthClearAlsoClearsTheNormalsAttachment) {
    // SetUp has already begun a frame without normals, so that frame is closed and a new one begun
    // for the changed flag to count.
    finish();
    end_frame_recording();
    g_normals = true;
    begin_recording_frame(packet_, 1);
    copy(0, 0, 640, 480, false, false, true);
    EXPECT_TRUE(current().color[1].clear);
    EXPECT_FALSE(current().color[0].clear);
    // A 10x10 rectangle covers only part of the target, so the depth clear can't be a load
    // operation and the normals attachment keeps its contents too.
    copy(0, 0, 10, 10, false, false, true);
    EXPECT_FALSE(current().color[1].clear);
    EXPECT_FALSE(current().clear_depth);
}

// While the section runs, the EFB pass is held outside the packet, so the offscreen pass takes
// index 0. Ending the section puts the EFB pass back behind it at index 1, still open and with its
// earlier commands.
TEST_F(PassesTest, AnOffscreenSectionHoldsTheEfbPassAndGivesItBack) {
    set_scissor(1, 2, 300, 200);
    push_draw(DrawCommand{});
    begin_offscreen(256, 256);
    EXPECT_TRUE(offscreen_active());
    ASSERT_EQ(packet_.passes.size(), 1u) << "the EFB pass left the packet";
    EXPECT_STREQ(current().label, "Offscreen");
    EXPECT_EQ(current().color[0].width, 256u);
    EXPECT_FLOAT_EQ(current().depth_clear_value, 0.0f);
    push_draw(DrawCommand{});
    end_offscreen();
    EXPECT_FALSE(offscreen_active());
    ASSERT_EQ(packet_.passes.size(), 2u);
    EXPECT_TRUE(packet_.passes[0].skip) << "nothing took the offscreen result";
    // One operation so far: the EFB pass is still open and has not been handed to the enqueue
    // hook.
    ASSERT_EQ(g_frame_ops.size(), 1u);
    const RenderPass& efb = current();
    EXPECT_STREQ(efb.label, "EFB");
    EXPECT_FALSE(efb.sealed);
    ASSERT_EQ(efb.commands.back().type, CommandType::SetScissor);
    uint32_t scissor[4];
    // The payload is four 32-bit values in the order given to set_scissor, so index 2 is the width
    // 300.
    std::memcpy(scissor, efb.commands.back().payload, sizeof scissor);
    EXPECT_EQ(scissor[2], 300u) << "the scissor saved at suspension";
    push_draw(DrawCommand{});
    EXPECT_EQ(draws_in(efb), 2u) << "draws before and after the section run in one pass";
}

// The copy splits the section in two offscreen passes. The first has a copy that uses its result
// and must run; the second is opened only to continue the section and is dropped when it ends
// unused.
TEST_F(PassesTest, ACopyInsideAnOffscreenSectionKeepsItsPassAndContinuesOffscreen) {
    begin_offscreen(128, 128);
    copy(0, 0, 128, 128, false, false, false);
    EXPECT_STREQ(current().label, "Offscreen");
    EXPECT_FALSE(packet_.passes[0].skip);
    end_offscreen();
    EXPECT_TRUE(packet_.passes[1].skip) << "the continuation nothing copies";
    EXPECT_STREQ(current().label, "EFB");
}

// A second begin_offscreen finishes the first pass instead of nesting, so there is no depth count
// and a single end_offscreen leads back to the EFB. The three passes are the 64 and 32 wide ones
// plus the returned EFB pass.
TEST_F(PassesTest, OffscreenPassesInARowReturnToTheEfbOnce) {
    begin_offscreen(64, 64);
    begin_offscreen(32, 32);
    EXPECT_EQ(current().color[0].width, 32u);
    EXPECT_TRUE(packet_.passes[0].sealed) << "the first offscreen pass is finished";
    EXPECT_EQ(packet_.passes[0].color[0].width, 64u);
    end_offscreen();
    EXPECT_FALSE(offscreen_active());
    EXPECT_STREQ(current().label, "EFB");
    EXPECT_EQ(packet_.passes.size(), 3u);
    EXPECT_TRUE(current().color[0].clear) << "the held EFB pass keeps its own clear, which has not run yet";
}

// EXPECT_DEATH runs each block in a child process, so sections opened there don't leak into the
// next check. It matches the child's stderr, which is why the capturing log callback is removed
// inside the block. The parentheses are escaped because the message is a regular expression.
TEST_F(PassesTest, OffscreenMisuseIsFatal) {
    EXPECT_DEATH(
        {
            platform::set_log_callback(nullptr);
            begin_offscreen(0, 10);
        },
        "begin_offscreen requires nonzero dimensions \\(0x10\\)");
    EXPECT_DEATH(
        {
            platform::set_log_callback(nullptr);
            end_offscreen();
        },
        "finish_current_offscreen called without an active offscreen pass");
    EXPECT_DEATH(
        {
            platform::set_log_callback(nullptr);
            begin_offscreen(16, 16);
            finish();
        },
        "finish called while offscreen rendering is active");
    EXPECT_DEATH(
        {
            platform::set_log_callback(nullptr);
            begin_offscreen(16, 16);
            end_frame_recording();
        },
        "end_frame called while offscreen rendering is active");
}

TEST_F(PassesTest, CreateAndResolvePassRefuseMisuseWithAWarning) {
    EXPECT_FALSE(create_pass(0, 10));
    EXPECT_EQ(count_logged("create_pass: invalid size 0x10"), 1u);
    ASSERT_TRUE(create_pass(64, 32));
    // The size is valid this time, so the refusal comes from the section that the previous call
    // opened.
    EXPECT_FALSE(create_pass(64, 32));
    EXPECT_EQ(count_logged("create_pass: an offscreen pass is already active (nesting is unsupported)"), 1u);
    PassSnapshot out;
    // Asking for a depth snapshot costs only a warning: the call still succeeds and fills in the
    // size of the offscreen pass.
    ASSERT_TRUE(resolve_pass(ResolveOptions{true, true, true}, out));
    EXPECT_EQ(count_logged("resolve_pass: depth snapshots are unsupported on this device"), 1u);
    EXPECT_EQ(out.width, 64u);
    EXPECT_EQ(out.height, 32u);
    EXPECT_FALSE(offscreen_active()) << "resolving ends the offscreen section";
    // With no pass open, both functions return false and warn rather than die, unlike
    // begin_offscreen and end_offscreen on misuse.
    finish();
    EXPECT_FALSE(resolve_pass(ResolveOptions{true, false, false}, out));
    EXPECT_EQ(count_logged("resolve_pass: called outside an active render pass"), 1u);
    EXPECT_FALSE(create_pass(8, 8));
    EXPECT_EQ(count_logged("create_pass: called outside an active render pass"), 1u);
}

// Neither pass has draws, yet only the second is skipped. The first must run for its clear, while
// the second would load the EFB and store it unchanged.
TEST_F(PassesTest, ResolvingTheEfbSealsItAndContinuesInALoadingPass) {
    PassSnapshot out;
    ASSERT_TRUE(resolve_pass(ResolveOptions{}, out));
    EXPECT_EQ(out.width, 640u);
    EXPECT_TRUE(packet_.passes[0].sealed);
    EXPECT_FALSE(packet_.passes[0].skip) << "the first EFB pass clears";
    EXPECT_FALSE(current().color[0].clear);
    ASSERT_TRUE(resolve_pass(ResolveOptions{}, out));
    EXPECT_TRUE(packet_.passes[1].skip) << "a loading pass without draws has nothing to do";
}

struct Recorded {
    std::vector<uint32_t> sizes;
};
// Gives the type a callback to register. These tests only record commands, so nothing has to be
// drawn.
void draw_nothing(const EncoderTaskContext&, const RenderTargetLayout&, WGPURenderPassEncoder, const void*, uint32_t,
                  void*) {}
void encode_nothing(const EncoderTaskContext&, WGPUCommandEncoder, const void*, uint32_t, void*) {}

// The type is checked first, then the size, then the pointer. The row with type 0 and 129 bytes
// breaks two rules and must report the type. Type 1 in the table is a placeholder, replaced in the
// loop by the registered draw or task handle.
TEST_F(PassesTest, CustomDrawsAndEncoderTasksCheckTheirArgumentsInOrder) {
    const uint64_t draw_type = register_draw_type({"test draw", draw_nothing, nullptr});
    const uint64_t task_type = register_encoder_task_type({"test task", encode_nothing, nullptr, nullptr});
    uint8_t payload[129];
    // The values run from 1 to 129, so no source byte is zero and a byte that wasn't copied can't
    // pass for a copied one. The array is one byte longer than the inline limit of 128.
    for (int i = 0; i < 129; ++i) payload[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        uint64_t type;
        const void* payload;
        uint64_t size;
        const char* draw_message;  // "" when accepted
        const char* task_message;
    };
    // Adding 1 << 32 leaves the low 32 bits of the handle as they were. The push must still refuse
    // it, so the upper half takes part in the check.
    const uint64_t stale = draw_type + (uint64_t{1} << 32);
    const std::string unregistered_draw = fmt::format("push_custom_draw: unregistered draw type {:#x}", stale);
    const std::string unregistered_task =
        fmt::format("push_encoder_task: unregistered encoder task type {:#x}", task_type + (uint64_t{1} << 32));
    const Case cases[] = {
        {0, payload, 4, "push_custom_draw: invalid draw type", "push_encoder_task: invalid encoder task type"},
        {0, payload, 129, "push_custom_draw: invalid draw type", "push_encoder_task: invalid encoder task type"},
        {1, payload, 129, "push_custom_draw: payload size 129 exceeds inline payload size 128",
         "push_encoder_task: payload size 129 exceeds inline payload size 128"},
        {1, nullptr, 4, "push_custom_draw: non-zero payload size with null payload",
         "push_encoder_task: non-zero payload size with null payload"},
        {1, payload, 128, "", ""},
        {1, nullptr, 0, "", ""},
    };
    for (const Case& c : cases) {
        // Several rows expect the same message, so the log is emptied to let each count be exactly
        // 1.
        g_log_lines.clear();
        const uint64_t d = c.type == 1 ? draw_type : c.type, t = c.type == 1 ? task_type : c.type;
        EXPECT_EQ(push_custom_draw(d, c.payload, c.size), c.draw_message[0] == '\0') << c.draw_message;
        if (c.draw_message[0] != '\0') {
            EXPECT_EQ(count_logged(c.draw_message), 1u);
        }
        EXPECT_EQ(push_encoder_task(t, c.payload, c.size), c.task_message[0] == '\0') << c.task_message;
        if (c.task_message[0] != '\0') {
            EXPECT_EQ(count_logged(c.task_message), 1u);
        }
    }
    g_log_lines.clear();
    EXPECT_FALSE(push_custom_draw(stale, payload, 1));
    EXPECT_EQ(count_logged(unregistered_draw), 1u);
    EXPECT_FALSE(push_encoder_task(task_type + (uint64_t{1} << 32), payload, 1));
    EXPECT_EQ(count_logged(unregistered_task), 1u);

    // The two accepted tasks: inline copies, the bytes past the size zero.
    ASSERT_EQ(packet_.encoder_tasks.size(), 2u);
    EXPECT_EQ(packet_.encoder_tasks[0].payload_size, 128u);
    EXPECT_EQ(std::memcmp(packet_.encoder_tasks[0].payload, payload, 128), 0);
    EXPECT_EQ(packet_.encoder_tasks[1].payload_size, 0u);
    EXPECT_EQ(packet_.encoder_tasks[1].payload[0], 0);
    // The first accepted custom draw sits in the first pass with its payload.
    const Command& custom = packet_.passes[0].commands.back();
    ASSERT_EQ(custom.type, CommandType::CustomDraw);
    EXPECT_EQ(std::memcmp(custom.payload + 16, payload, 128), 0);
}

TEST_F(PassesTest, AnEncoderTaskSplitsTheEfbAndSkipsAnIdlePass) {
    const uint64_t task_type = register_encoder_task_type({"test task", encode_nothing, nullptr, nullptr});
    const uint64_t draw_type = register_draw_type({"test draw", draw_nothing, nullptr});
    // The first EFB pass clears and could not be skipped. Resolving it opens a pass that only
    // loads, which is idle until something draws. The snapshot itself is not needed and goes away
    // with the statement.
    ASSERT_TRUE(resolve_pass(ResolveOptions{}, *std::make_unique<PassSnapshot>()));  // now an idle loading pass
    const uint32_t idle = current_pass_index();
    ASSERT_TRUE(push_encoder_task(task_type, nullptr, 0));
    EXPECT_TRUE(packet_.passes[idle].skip);
    ASSERT_GE(g_frame_ops.size(), 3u);
    // The idle pass is still enqueued although it is marked as skipped, and it comes before the
    // task, so the operations keep the recording order.
    EXPECT_EQ(g_frame_ops[g_frame_ops.size() - 2].pass, &packet_.passes[idle]);
    EXPECT_EQ(g_frame_ops.back().kind, OpKind::EncoderTask);
    EXPECT_FALSE(current().color[0].clear) << "the pass after the task loads the EFB";

    begin_offscreen(16, 16);
    g_log_lines.clear();
    // An encoder task is refused inside a section, whereas a custom draw is accepted because it
    // stays within the open pass.
    EXPECT_FALSE(push_encoder_task(task_type, nullptr, 0));
    EXPECT_EQ(count_logged("push_encoder_task: unsupported while an offscreen pass is active"), 1u);
    EXPECT_TRUE(push_custom_draw(draw_type, nullptr, 0));
    end_offscreen();
    finish();
    EXPECT_FALSE(push_custom_draw(draw_type, nullptr, 0));
    EXPECT_EQ(count_logged("push_custom_draw: called outside an active render pass"), 1u);
    EXPECT_FALSE(push_encoder_task(task_type, nullptr, 0));
    EXPECT_EQ(count_logged("push_encoder_task: called outside an active render pass"), 1u);
}

}  // namespace

namespace {

// Each side is multiplied by target over logical size, rounded, and kept at 1 or more: 1 * 3 / 2 =
// 1.5 gives 2, and 1 * 100 / 640 = 0.16 gives 1. A logical width of 0 turns scaling off for both
// sides, so 60 stays 60 although the height alone would double it.
TEST(CopySize, ScalesEachSideToTheTargetRoundingHalvesUp) {
    struct Case {
        uint32_t w, h;
        platform::gx::TargetSize logical, target, expected;
    };
    const Case cases[] = {
        {320, 240, {640, 480}, {1280, 960}, {640, 480}},  // twice the logical size
        {320, 240, {320, 240}, {320, 240}, {320, 240}},   // an offscreen pass: scale 1
        {1, 1, {2, 2}, {3, 3}, {2, 2}},                   // 1.5 rounds away from zero
        {1, 3, {640, 480}, {100, 100}, {1, 1}},           // 0.16 and 0.6: never below 1
        {50, 60, {0, 480}, {1280, 960}, {50, 60}},        // a size of 0 leaves it alone
    };
    for (const Case& c : cases) {
        const platform::gx::TargetSize got = platform::gx::scale_copy_size(c.w, c.h, c.logical, c.target);
        EXPECT_EQ(got.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(got.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST_F(PassesTest, CopiesShareATexturePerAddressSizeAndFormatAndTheAddressFollowsTheLatest) {
    // The copy maps outlive a test and the fixture doesn't reset them, so they are emptied here
    // and again at the end.
    platform::gx::clear_copy_maps();
    platform::gx::DecodedGXState& s = platform::gx::decoded_state();
    s.copy_source = {0, 0, 64, 64};
    s.copy_destination = {1, 64, 64, 1};
    s.color_update = 0;
    s.alpha_update = 1;
    s.depth_update = 1;
    s.pixel_format = platform::gx::kPixelRgba6Z24;
    platform::gx::execute_efb_copy(0x1000, true);
    EXPECT_FALSE(current().color[0].clear) << "colour updates are off: no colour clear";
    // Same address, size and format as before, so the texture is reused and its count rises to 2
    // while the number of targets stays 1.
    platform::gx::execute_efb_copy(0x1000, false);
    EXPECT_EQ(platform::gx::copy_target_count(), 1u);
    const platform::gx::CopyTexture first = platform::gx::copy_at_address(0x1000);
    EXPECT_EQ(first.copy_count, 2u);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(first.texture->gx_format, 6u) << "no conversion pipeline: a resolve texture tagged RGBA8";

    // Only the format changes, which is enough for a second texture with its own count of 1. The
    // address now leads to that one, but the first stays among the targets, hence 2.
    s.copy_destination.format = 40;
    platform::gx::execute_efb_copy(0x1000, false);
    EXPECT_EQ(platform::gx::copy_target_count(), 2u);
    const platform::gx::CopyTexture latest = platform::gx::copy_at_address(0x1000);
    EXPECT_NE(latest.texture, first.texture);
    EXPECT_EQ(latest.copy_count, 1u);
    EXPECT_EQ(platform::gx::copy_at_address(0x2000).texture, nullptr);
    // The sealed pass still names the texture it was recorded with, even though the address has
    // moved on to another.
    EXPECT_EQ(packet_.passes[0].copy_destination, first.texture);
    platform::gx::clear_copy_maps();
}

}  // namespace
