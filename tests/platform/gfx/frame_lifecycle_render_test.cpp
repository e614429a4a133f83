// The end of a frame on a started SDK: a frame ended without a present, or cut
// short by a shutdown, submits none of its commands and runs none of its
// after-submit callbacks, and the next frame, presented, submits only its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gfx/passes.h"
#include "platform/gfx/renderer.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/render_worker.h"
#include "platform/window/services.h"
#include "tests/support/gx_screen.h"

namespace frame_lifecycle_render_test {

using namespace platform::gfx;

// Creation, the clear and both mappings use this one size. WebGPU wants buffer clears and mapped
// ranges in multiples of 4 bytes, so a new value has to stay a multiple of 4.
constexpr uint64_t kBufferBytes = 16;
// The task writes zeros, so a first byte that still reads 0xAB shows that no clear reached the
// buffer.
constexpr uint8_t kUntouched = 0xAB;

// Slot 0 counts callbacks of the frame that must not be submitted, slot 1 those of the presented
// frame. Atomic, so the count holds whichever thread runs the callback. The counters outlive a
// test, so each test zeroes both before it pushes a task.
std::atomic<int> g_after_submit[2];

// The payload's first byte says which frame pushed the task; the user pointer is
// the buffer the task zeroes.
void clear_buffer(const EncoderTaskContext&, WGPUCommandEncoder encoder, const void*, uint32_t, void* user) {
    wgpuCommandEncoderClearBuffer(encoder, static_cast<WGPUBuffer>(user), 0, kBufferBytes);
}
void count_after_submit(WGPUDevice, const platform::gpu::QueueLock&, const void* payload, uint32_t, void*) {
    // The payload byte is used as an index unchecked: a task with this callback must carry at
    // least one byte, and that byte must be 0 or 1.
    ++g_after_submit[*static_cast<const uint8_t*>(payload)];
}

class FrameLifecycleRenderTest : public test_support::GxScreenTest {
protected:
    FrameLifecycleRenderTest() : GxScreenTest({.app_name = "frame lifecycle test"}) {}
    void TearDown() override {
        // The service table is shared beyond this fixture, so the saved handler goes back before
        // the base class tears down, also when a test stopped at a failed assertion.
        platform::sdk_services().gfx_end_frame = saved_end_frame_;
        // The fixture owns one reference to each listed buffer. A test that releases a buffer
        // itself must also take it off the list, or it is released twice here.
        for (WGPUBuffer buffer : buffers_) wgpuBufferRelease(buffer);
        GxScreenTest::TearDown();
    }

    // A small buffer filled with kUntouched that a task can zero and the test read.
    WGPUBuffer make_buffer() {
        WGPUBufferDescriptor d{};
        // WebGPU lets MapRead be combined with CopyDst only, and CopyDst is also the usage that a
        // buffer clear requires, so one buffer serves for both without a staging copy.
        d.usage = WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead;
        d.size = kBufferBytes;
        // Mapping at creation lets the CPU fill the buffer although it has no MapWrite usage. It
        // must be unmapped before a submitted command may use it.
        d.mappedAtCreation = 1;
        WGPUBuffer buffer = wgpuDeviceCreateBuffer(platform::gpu::device_handle(), &d);
        std::memset(wgpuBufferGetMappedRange(buffer, 0, kBufferBytes), kUntouched, kBufferBytes);
        {
            const platform::gpu::QueueLock queue;
            wgpuBufferUnmap(buffer);
        }
        buffers_.push_back(buffer);
        return buffer;
    }

    // The buffer's first byte, once the GPU has finished with it.
    static uint8_t first_byte(WGPUBuffer buffer) {
        std::atomic<bool> done{false};
        WGPUBufferMapCallbackInfo info{};
        // In this mode the callback may run on any thread and outside wgpuInstanceProcessEvents,
        // which is why the flag is atomic.
        info.mode = WGPUCallbackMode_AllowSpontaneous;
        info.callback = [](WGPUMapAsyncStatus, WGPUStringView, void* flag, void*) {
            static_cast<std::atomic<bool>*>(flag)->store(true);
        };
        info.userdata1 = &done;
        {
            const platform::gpu::QueueLock queue;
            wgpuBufferMapAsync(buffer, WGPUMapMode_Read, 0, kBufferBytes, info);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done.load() && std::chrono::steady_clock::now() < deadline) {
            {
                // The lock is taken anew for each poll and dropped before the sleep, so another
                // thread that needs the queue can get in between.
                const platform::gpu::QueueLock queue;
                wgpuInstanceProcessEvents(platform::gpu::instance_handle());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto* bytes = static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(buffer, 0, kBufferBytes));
        const uint8_t value = bytes != nullptr ? bytes[0] : 0x00;
        const platform::gpu::QueueLock queue;
        // A buffer that is still mapped can't be used by a submission, so it is handed back after
        // the read.
        wgpuBufferUnmap(buffer);
        return value;
    }

    // Read when the fixture is constructed, so TearDown has a handler to restore even if the test
    // ends before it saves one itself.
    void (*saved_end_frame_)(void (*)()) = platform::sdk_services().gfx_end_frame;
    std::vector<WGPUBuffer> buffers_;
};

TEST_F(FrameLifecycleRenderTest, AFrameEndedWithoutAPresentSubmitsNothingAndRunsNoAfterSubmitCallback) {
    start();
    g_after_submit[0] = g_after_submit[1] = 0;
    WGPUBuffer unpresented = make_buffer();
    WGPUBuffer presented = make_buffer();
    const uint64_t clear_unpresented =
        register_encoder_task_type({"clear unpresented", clear_buffer, unpresented, count_after_submit});
    const uint64_t clear_presented =
        register_encoder_task_type({"clear presented", clear_buffer, presented, count_after_submit});
    ASSERT_NE(clear_unpresented, 0u);
    ASSERT_NE(clear_presented, 0u);

    // Saved again after start(), so the handler put back is the one in force while the SDK runs.
    saved_end_frame_ = platform::sdk_services().gfx_end_frame;
    // The replacement drops the callback it is given and ends the frame with a null one, which
    // makes this a frame without a present. A lambda without captures is needed, since the service
    // is a plain function pointer.
    platform::sdk_services().gfx_end_frame = [](void (*)()) { end_frame(nullptr); };
    const uint8_t first_frame = 0;
    frame([&] { ASSERT_TRUE(push_encoder_task(clear_unpresented, &first_frame, 1)); });
    platform::sdk_services().gfx_end_frame = saved_end_frame_;

    const uint8_t second_frame = 1;
    frame([&] { ASSERT_TRUE(push_encoder_task(clear_presented, &second_frame, 1)); });

    // Had the first frame left its work behind, the second submission would have carried it along:
    // slot 0 would read 1 and the first buffer 0x00.
    EXPECT_EQ(g_after_submit[0].load(), 0) << "the unpresented frame's callback was run";
    EXPECT_EQ(g_after_submit[1].load(), 1);
    EXPECT_EQ(first_byte(unpresented), kUntouched) << "the unpresented frame's commands were submitted";
    EXPECT_EQ(first_byte(presented), 0x00);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(FrameLifecycleRenderTest, AShutdownInTheMiddleOfAFrameLeavesNothingToTheNextStart) {
    start();
    g_after_submit[0] = g_after_submit[1] = 0;
    WGPUBuffer cut_short = make_buffer();
    const uint64_t clear_cut_short =
        register_encoder_task_type({"clear cut short", clear_buffer, cut_short, count_after_submit});
    platform_poll_events();
    // The frame is opened by hand and has no matching end, so the shutdown below meets it half
    // done.
    ASSERT_TRUE(platform_begin_frame());
    const uint8_t first_frame = 0;
    ASSERT_TRUE(push_encoder_task(clear_cut_short, &first_frame, 1));
    platform::gfx::render_worker::drain();  // the task is encoded: the frame has commands
    EXPECT_EQ(first_byte(cut_short), kUntouched);
    // The buffer belongs to the device of the first start, so it is released before the shutdown,
    // and the list is cleared to keep TearDown from releasing it again.
    wgpuBufferRelease(cut_short);
    buffers_.clear();
    shutdown();

    start();
    // Buffer and task type are made anew after the restart; nothing from the first start is used
    // again.
    WGPUBuffer presented = make_buffer();
    const uint64_t clear_presented =
        register_encoder_task_type({"clear presented", clear_buffer, presented, count_after_submit});
    const uint8_t second_frame = 1;
    frame([&] { ASSERT_TRUE(push_encoder_task(clear_presented, &second_frame, 1)); });

    EXPECT_EQ(g_after_submit[0].load(), 0) << "the cut frame's callback was run";
    EXPECT_EQ(g_after_submit[1].load(), 1);
    EXPECT_EQ(first_byte(presented), 0x00) << "the frame after the restart was not drawn";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

}  // namespace frame_lifecycle_render_test
