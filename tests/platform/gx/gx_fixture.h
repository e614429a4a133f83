#pragma once
// Shared fixture of the GX tests: a FIFO whose processor hands every
// published byte to a recording reader, and helpers that capture the bytes
// one GX call appends.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/gx/command_walker.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"

namespace gx_test {

using Bytes = std::vector<uint8_t>;

// Keeps every byte the processor is given, in order.
class RecordingReader final : public platform::gx::fifo::CommandReader {
public:
    uint64_t process(const uint8_t* data, uint32_t size) override {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + size);
        return size;
    }
    Bytes bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    Bytes bytes_;
};

// The bytes that `call` appends to the FIFO.
inline Bytes capture(const std::function<void()>& call) {
    namespace fifo = platform::gx::fifo;
    const uint32_t before = fifo::pending_size();
    call();
    const uint32_t after = fifo::pending_size();
    return Bytes(fifo::buffer_data() + before, fifo::buffer_data() + after);
}

inline Bytes be32(uint32_t v) {
    Bytes out(4);
    platform::store_be32(out.data(), v);
    return out;
}

inline Bytes bp(uint32_t word) {
    Bytes out{0x61};
    Bytes w = be32(word);
    out.insert(out.end(), w.begin(), w.end());
    return out;
}

inline Bytes xf(uint16_t address, std::initializer_list<uint32_t> words) {
    Bytes out{0x10};
    Bytes header = be32(uint32_t(words.size() - 1) << 16 | address);
    out.insert(out.end(), header.begin(), header.end());
    for (uint32_t word : words) {
        Bytes w = be32(word);
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}

inline Bytes cp(uint8_t reg, uint32_t value) {
    Bytes out{0x08, reg};
    Bytes w = be32(value);
    out.insert(out.end(), w.begin(), w.end());
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The CP loads of the state block's vertex layout, which the stream gets
// before a display list from outside whenever another list may have changed it.
inline Bytes layout_loads() {
    const GXStateBlock& s = platform::gx::state();
    Bytes out = concat({cp(0x50, s.vtx_desc_low), cp(0x60, s.vtx_desc_high)});
    for (uint8_t f = 0; f < 8; ++f) {
        out = concat({out, cp(uint8_t(0x70 + f), s.vtx_attr_fmt_a[f]),
                      cp(uint8_t(0x80 + f), s.vtx_attr_fmt_b[f]),
                      cp(uint8_t(0x90 + f), s.vtx_attr_fmt_c[f])});
    }
    return out;
}

inline uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }

// The BP words of every BP load in a stream of whole commands.
inline std::vector<uint32_t> bp_words(const Bytes& stream) {
    std::vector<uint32_t> words;
    platform::gx::VertexLayout layout;
    size_t position = 0;
    while (position < stream.size()) {
        platform::gx::CommandInfo info;
        auto result = platform::gx::measure_command(layout, stream.data() + position,
                                                    stream.size() - position, &info);
        EXPECT_EQ(result, platform::gx::WalkResult::ok) << "at byte " << position;
        if (result != platform::gx::WalkResult::ok) break;
        if ((info.opcode & 0xF8) == 0x60) {
            words.push_back(platform::load_be32(stream.data() + position + 1));
        }
        position += info.length;
    }
    return words;
}

// A started FIFO with a recording reader and a freshly initialised GX state;
// the initial register set is published and consumed before each test.
class GxTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gx::fifo::init(&reader_);
        GXInitialize(nullptr, 0);
        GXStateFlushDirty();
        platform::gx::fifo::publish_and_wait();
    }
    void TearDown() override {
        if (platform::gx::fifo::in_display_list()) platform::gx::fifo::end_display_list();
        platform::gx::fifo::end_frame();
        platform::gx::fifo::shutdown();
    }

    GXStateBlock& state() { return platform::gx::state(); }

    RecordingReader reader_;
};

}  // namespace gx_test
