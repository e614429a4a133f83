/*
 * The tests drive the FIFO through its watermarks (base, published and consumed) and compare them
 * with the bytes a reader is handed. Most run on the shared fixture, whose setup leaves the buffer
 * empty and no frame open, so a test that needs publish() to move the published watermark calls
 * begin_frame() first. The plain FifoTest cases start and stop the FIFO themselves, because they
 * need a reader that can be held back or the built-in one. Expected positions and sizes are sums
 * of command lengths: 1 byte for a vertex cache invalidate and 5 for a BP load.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "gx_fixture.h"

namespace fifo = platform::gx::fifo;
using namespace gx_test;

namespace {

// Makes one append of the whole run, so a large count has to be met by a single growth step.
void append_bytes(uint8_t value, uint32_t count) {
    Bytes bytes(count, value);
    fifo::append(bytes.data(), count);
}

// Nothing is published until the end, so no space is freed and the capacity follows the total
// written. The second growth needs 470,104 bytes, more than twice 131,072, so the capacity becomes
// exactly that number.
TEST_F(GxTest, GrowingKeepsWrittenBytesAndTakesTheLargerOfDoubleAndNeeded) {
    const size_t before = reader_.bytes().size();
    fifo::begin_frame();
    append_bytes(0x00, 100);
    Bytes marker = {1, 2, 3, 4};
    fifo::append(marker.data(), 4);
    append_bytes(0x00, 70000);  // needs 70,104 bytes: double the 64 KiB wins
    EXPECT_EQ(fifo::buffer_capacity(), 2u * fifo::kFifoInitialBytes);
    // The marker is read through a fresh buffer_data() call, since growing can move the storage.
    EXPECT_EQ(Bytes(fifo::buffer_data() + 100, fifo::buffer_data() + 104), marker);
    append_bytes(0x00, 400000);  // needs more than double
    EXPECT_EQ(fifo::buffer_capacity(), 100u + 4 + 70000 + 400000);
    fifo::publish_and_wait();
    EXPECT_EQ(reader_.bytes().size() - before, 470104u);
}

// The distance of 2 at the end is the byte held back outside the frame plus the one written inside
// it.
TEST_F(GxTest, PublishOutsideAFrameWaitsForTheNextPublishInsideOne) {
    const uint64_t published = fifo::published_position();
    GXInvalidateVertexCache();
    fifo::publish();
    EXPECT_EQ(fifo::published_position(), published);
    fifo::begin_frame();
    GXInvalidateVertexCache();
    fifo::publish();
    EXPECT_EQ(fifo::published_position(), published + 2);
}

TEST_F(GxTest, PublishAndWaitEmptiesTheBufferAndAlignsTheWatermarks) {
    const size_t before = reader_.bytes().size();
    fifo::publish_and_wait();  // nothing written: returns at once
    EXPECT_EQ(reader_.bytes().size(), before);

    GXSetScissor(0, 0, 640, 480);  // outside a frame: waits in the buffer
    fifo::publish_and_wait();
    EXPECT_EQ(fifo::pending_size(), 0u);
    EXPECT_EQ(fifo::base_position(), fifo::published_position());
    EXPECT_EQ(fifo::base_position(), fifo::consumed_position());
    Bytes all = reader_.bytes();
    // A scissor call is two BP loads of 5 bytes, hence the last ten bytes received.
    EXPECT_EQ(Bytes(all.end() - 10, all.end()), concat({bp(0x20156156), bp(0x213D5335)}));
}

TEST_F(GxTest, ClearBufferDropsUnpublishedBytesOnceEverythingIsConsumed) {
    fifo::begin_frame();
    GXInvalidateVertexCache();
    fifo::publish();
    GXInvalidateVertexCache();  // written, never published
    while (fifo::consumed_position() != fifo::published_position()) std::this_thread::yield();
    // clear_buffer() ends the process while published bytes are unconsumed, so the loop above must
    // first see the two watermarks meet.
    fifo::clear_buffer();
    EXPECT_EQ(fifo::pending_size(), 0u);
    EXPECT_EQ(fifo::base_position(), fifo::consumed_position());
    GXSetDrawDoneAndWait();
    Bytes all = reader_.bytes();
    EXPECT_EQ(Bytes(all.end() - 6, all.end()), concat({Bytes{0x48}, bp(0x45000002)}));
}

TEST_F(GxTest, PatchRewritesOnlyUnpublishedBytesInsideTheBuffer) {
    GXInvalidateVertexCache();
    GXWriteU32(0);
    // One opcode byte and a 4-byte word make 5 bytes, so the word starts at offset 1. Patching at
    // 2 would need bytes 2 to 5, one past the end.
    const uint32_t offset = fifo::pending_size() - 4;
    fifo::patch_u32(offset, 0xA1B2C3D4);
    EXPECT_EQ(Bytes(fifo::buffer_data() + offset, fifo::buffer_data() + offset + 4),
              be32(0xA1B2C3D4));
    EXPECT_DEATH(fifo::patch_u32(offset + 1, 0), "invalid patch offset 2 \\(buffer size 5\\)");
    fifo::begin_frame();
    // Inside a frame this moves the published watermark past all 5 bytes, so the offset that could
    // be patched before is now refused.
    fifo::publish();
    EXPECT_DEATH(fifo::patch_u32(offset, 0), "offset 1 is below the published watermark");
}

// Holds the processor inside process() until released.
class GateReader final : public fifo::CommandReader {
public:
    // Waiting on the condition releases the mutex, which is what lets wait_entered() and open()
    // take it meanwhile. Once opened the gate stays open, so later calls pass straight through.
    uint64_t process(const uint8_t*, uint32_t size) override {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        return size;
    }
    void wait_entered() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    // Serves both flags, so each waiter checks its own predicate and every change notifies all.
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// The gate is never opened. wait_entered() returns once the processor is inside process(), so the
// published byte is certain to be unconsumed when clear_buffer() runs. The threadsafe style runs
// the statement in a freshly started process, which suits code that uses threads.
TEST(FifoTest, ClearWithPublishedButUnconsumedBytesEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            GateReader gate;
            fifo::init(&gate);
            fifo::begin_frame();
            GXInvalidateVertexCache();
            fifo::publish();
            gate.wait_entered();
            fifo::clear_buffer();
        },
        "fifo::clear_buffer: published commands are still pending");
}

TEST(FifoTest, ShutdownProcessesEverythingPublishedFirst) {
    GateReader gate;
    fifo::init(&gate);
    fifo::begin_frame();
    GXInvalidateVertexCache();
    fifo::publish();
    gate.wait_entered();
    // Shutdown is called from another thread because the processor may still be held by the gate;
    // this thread has to stay free to open it.
    std::thread stopper([] { fifo::shutdown(); });
    gate.open();
    stopper.join();
    EXPECT_FALSE(fifo::processor_running());
    EXPECT_EQ(fifo::consumed_position(), fifo::published_position());
    fifo::end_frame();
}

// At namespace scope so that callbacks without captures can reach them.
std::atomic<int> g_callbacks{0};
std::atomic<uint64_t> g_consumed_at_callback[2];

TEST(FifoTest, EachDrawDoneTokenCallsTheCallbackAfterTheBytesBeforeIt) {
    // The built-in reader stops after each token.
    fifo::init();
    g_callbacks = 0;
    auto previous = GXSwapDrawDoneCallback([] {
        int n = g_callbacks.fetch_add(1);
        // The array has two slots, so the index is checked before a further token could write past
        // it.
        if (n < 2) g_consumed_at_callback[n] = fifo::consumed_position();
    });
    EXPECT_EQ(previous, nullptr);
    fifo::begin_frame();
    GXSetScissor(0, 0, 640, 480);     // 10 bytes
    GXSetDrawDoneAsync();             // token ends at 15
    GXInvalidateVertexCache();        // 16
    GXSetDrawDoneAndWait();           // token ends at 21
    EXPECT_EQ(g_callbacks.load(), 2);
    // The callback runs before the consumed watermark passes its token.
    EXPECT_EQ(g_consumed_at_callback[0].load(), 0u);
    // The second callback sees 15, the end of the first token, and not 16: the invalidate byte
    // between the tokens is counted as consumed only together with the token after it.
    EXPECT_EQ(g_consumed_at_callback[1].load(), 15u);
    EXPECT_EQ(fifo::consumed_position(), 21u);
    // The null check on the previous callback holds only if tests that install one put null back.
    GXSwapDrawDoneCallback(nullptr);
    fifo::end_frame();
    fifo::shutdown();
}

std::atomic<int> g_tokens{0};

TEST(FifoTest, BuiltInReaderWalksDrawsByTheirVertexFormat) {
    fifo::init();
    GXInitialize(nullptr, 0);
    g_tokens = 0;
    GXSwapDrawDoneCallback([] { g_tokens.fetch_add(1); });
    fifo::begin_frame();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    // Format 1 makes a vertex 12 bytes of position and 4 of colour. The reader must therefore step
    // over 48 bytes for the triangle and 32 for the line to land on the next command.
    GXSetVtxAttrFmt(1, GX_VA_POS, 1, GX_F32, 0);
    GXSetVtxAttrFmt(1, GX_VA_CLR0, 1, 5, 0);
    // Vertex bytes that look like a draw-done token must not be taken for one.
    GXBegin(GX_TRIANGLES, 1, GX_AUTO);
    for (int v = 0; v < 3; ++v) {
        GXWriteVtx3F32(1, 2, 3);
        GXWriteVtxColor4U8(0x61, 0x45, 0, 0);
    }
    GXEnd();
    GXBegin(GX_LINES, 1, 2);
    for (int v = 0; v < 2; ++v) {
        GXWriteVtx3F32(1, 2, 3);
        GXWriteVtxColor4U8(0x61, 0x45, 0, 2);
    }
    GXEnd();
    GXSetDrawDoneAndWait();
    // Only the real token may count. A reader that lost its place in the vertex data could meet
    // 0x61 0x45, the start of a draw-done load, and call back too often.
    EXPECT_EQ(g_tokens.load(), 1);
    EXPECT_EQ(fifo::consumed_position(), fifo::published_position());
    GXSwapDrawDoneCallback(nullptr);
    fifo::end_frame();
    fifo::shutdown();
}

// The list has room for 32 bytes and is offered 10 + 30 = 40. The write that does not fit is
// dropped whole, so byte 10 stays zero, while the size needed still counts it.
TEST_F(GxTest, RecordingSendsNothingToTheFifoAndDropsWhatDoesNotFit) {
    uint8_t list[32] = {};
    const uint32_t pending = fifo::pending_size();
    fifo::begin_frame();
    fifo::begin_display_list(list, 32);
    GXSetScissor(0, 0, 640, 480);  // 10 bytes
    fifo::publish();
    EXPECT_TRUE(fifo::in_display_list());
    append_bytes(0xAA, 30);        // does not fit: dropped
    fifo::DisplayListEnd end = fifo::end_display_list();
    EXPECT_TRUE(end.overflowed);
    // After an overflow the length is 0 even though the first ten bytes were stored, so it does
    // not tell how much of the list was written.
    EXPECT_EQ(end.length, 0u);
    EXPECT_EQ(end.needed, 40u);
    EXPECT_EQ(fifo::pending_size(), pending);
    EXPECT_EQ(Bytes(list, list + 10), concat({bp(0x20156156), bp(0x213D5335)}));
    EXPECT_EQ(list[10], 0);
}

}  // namespace
