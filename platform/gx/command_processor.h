#pragma once
// The command processor: decodes GX command bytes into the decoded GX state
// (register loads), renderer calls (extension commands) and draw records.
//
// Threads: everything here runs on the "Platform FIFO processor" thread while
// the FIFO mutex is held, except CommandProcessor::frame_ended, which the main
// thread calls while the processor is idle.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/gx/fifo.h"

namespace platform::gx::command_processor {

// Checked big-endian reads over one range; a read past the end is fatal and
// never touches the bytes beyond it.
class Reader {
public:
    Reader(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}

    uint8_t u8() { return *take(1); }
    uint16_t u16() { return load_be16(take(2)); }
    uint32_t u32() { return load_be32(take(4)); }
    uint64_t u64() { return load_be64(take(8)); }
    float f32() { return load_be_f32(take(4)); }
    std::span<const uint8_t> span(uint64_t count) { return {take(count), count}; }
    void skip(uint64_t count) { take(count); }
    // A u16 length, then that many bytes.
    std::string_view text();

    uint64_t position() const { return pos_; }
    uint64_t size() const { return size_; }
    uint64_t remaining() const { return size_ - pos_; }
    const uint8_t* data() const { return data_; }

private:
    // Inline: every operand of every command comes through here.
    const uint8_t* take(uint64_t count) {
        if (count > size_ - pos_) overrun(count);
        const uint8_t* at = data_ + pos_;
        pos_ += count;
        return at;
    }
    [[noreturn]] void overrun(uint64_t count) const;

    const uint8_t* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

// The bytes [first, last) as " xx" each, the one at `marked` as "[xx]".
std::string hex_dump_text(const uint8_t* data, uint64_t first, uint64_t last, uint64_t marked);

// Decodes a range from its start. Returns its length, or the position just
// after a draw-done token with fifo::kProcessedDrawDone set; 0 for an empty range.
uint64_t process(const uint8_t* data, uint64_t length);

// The pieces of process, for the draw path and its tests.
void platform_command(Reader& reader);
void draw(uint8_t opcode, Reader& reader);
void draw_vertices(uint8_t primitive, uint8_t format, uint32_t count, Reader& reader);
// GX_PLATFORM_DRAW_INDEXED after its subcommand.
void draw_indexed(Reader& reader);
uint16_t vertex_size(uint32_t format);
uint32_t triangle_index_count(uint8_t primitive, uint32_t count);
// Appends the triangle-list indices of a primitive to `out`; returns how many.
uint32_t generate_indices(std::vector<uint16_t>& out, uint8_t primitive, uint32_t first,
                          uint32_t count);

// Register loads (the register handlers).
void bp_write(uint32_t value);
void cp_write(uint8_t reg, uint32_t value);
void xf_write(uint32_t header, std::span<const uint8_t> data);
bool xf_memory_write(uint16_t address, const uint8_t* words, uint32_t count, bool byte_swap);
// A register cache entry is forgotten, so that the register's next load
// applies even when equal (paired registers carry the same values).
void bp_forget(uint32_t reg);
void cp_forget(uint8_t reg);
void xf_forget(uint32_t x);  // x = XF register - 0x1000

// Forgets what draw submission keeps in the per-frame buffers (uniform range,
// texture generation, fog table, vertex arrays), so that the next frame's
// first draw pushes them again.
void forget_frame_state();
// Resets draw submission's caches and the decoded state (a fresh FIFO start).
void reset();

// The reader the FIFO processor thread calls.
class CommandProcessor final : public fifo::CommandReader {
public:
    uint64_t process(const uint8_t* data, uint32_t size) override;
    void frame_ended() override;
};

CommandProcessor& default_processor();

}  // namespace platform::gx::command_processor
