// Writes while the processor reads, across many growths of the buffer,
// publishes and waits; the processor must see exactly the bytes written, in
// order. The FIFO stress job builds this file alone under ThreadSanitizer.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/gx/fifo.h"

namespace fifo = platform::gx::fifo;

namespace {

class CopyingReader final : public fifo::CommandReader {
public:
    uint64_t process(const uint8_t* data, uint32_t size) override {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + size);
        return size;
    }
    std::vector<uint8_t> bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> bytes_;
};

TEST(FifoStressTest, WriterAndProcessorShareTheGrowingBuffer) {
    CopyingReader reader;
    fifo::init(&reader);
    fifo::begin_frame();
    uint64_t written = 0;
    uint8_t chunk[1024];
    for (int frame = 0; frame < 12; ++frame) {
        for (int burst = 0; burst < 300; ++burst) {
            const uint32_t size = 1 + static_cast<uint32_t>((frame * 131 + burst * 97) % 1024);
            for (uint32_t i = 0; i < size; ++i) chunk[i] = static_cast<uint8_t>(written + i);
            fifo::append(chunk, size);
            written += size;
            if (burst % 3 == 0) fifo::publish();
        }
        // Some frames end with a wait, which empties the buffer; the others
        // keep growing it while the processor reads.
        if (frame % 4 == 3) fifo::publish_and_wait();
    }
    fifo::publish_and_wait();
    EXPECT_GT(fifo::buffer_capacity(), fifo::kFifoInitialBytes);
    fifo::end_frame();
    fifo::shutdown();
    std::vector<uint8_t> seen = reader.bytes();
    ASSERT_EQ(seen.size(), written);
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], static_cast<uint8_t>(i)) << "at byte " << i;
    }
}

}  // namespace
