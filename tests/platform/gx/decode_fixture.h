/*
 * Runs GX calls through the real FIFO and command processor and records what reaches the renderer.
 * The calls write bytes, sync() has the processor consume them, and the processor updates the
 * decoded state and calls the recorder. Tests therefore have to call sync() before they look at
 * either. The decoded state and the installed renderer are global, so the fixture sets them up for
 * each test and takes the renderer out again at the end.
 */
#pragma once
// Fixture of the decoding tests: the FIFO runs the command processor, whose
// renderer services are replaced by a recorder that keeps every push, draw
// record and renderer call, so that tests can check what a stream written by
// the GX API decodes to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/command_processor.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/renderer_services.h"

namespace gx_test {

// Some fields are records that the overrides fill; others, such as budget, room, generation and
// bind_group, are the answers they return, which a test may set beforehand. Nothing here takes a
// lock, so use the fields after sync(), when the processor has caught up. The type must stay
// assignable, because the fixture resets it by assignment.
class RecordingRenderer final : public platform::gx::RendererServices {
public:
    using BufferRange = platform::gx::BufferRange;
    using DrawRecord = platform::gx::DrawRecord;

    // Buffers of the frame: everything pushed, in order.
    std::vector<uint8_t> vertex, index, storage, uniform;
    std::vector<DrawRecord> draws;
    // Starts at 0, so take_frame_budget() refuses every request above 0 bytes until a test grants
    // some.
    uint64_t budget = 0;
    bool room = true;            // answer of reserve_frame_space
    int reserve_calls = 0;
    int merged = 0;
    int pipeline_calls = 0;
    int bind_group_calls = 0;
    int uniform_pushes = 0;
    int storage_pushes = 0;
    uint64_t generation = 1;
    uint64_t bind_group = 0;
    // Handed out in every resolved pipeline, so a test can make draws appear to sample textures.
    uint8_t sampled_maps = 0;
    uint64_t layout_hash = 7;
    uint32_t target_width = 640;
    std::vector<platform::gx::Viewport> viewports, target_viewports;
    std::vector<platform::gx::ScissorRect> scissors, target_scissors;
    std::vector<std::string> debug;  // "push:text", "pop", "marker:text"
    std::vector<std::pair<uint64_t, bool>> copies;
    std::vector<std::string> calls;  // everything else, in order

    // The range of the last draw's bytes in a buffer.
    static std::vector<uint8_t> bytes(const std::vector<uint8_t>& buffer, BufferRange range) {
        return {buffer.begin() + range.offset, buffer.begin() + range.offset + range.size};
    }
    std::vector<uint16_t> indices_of(const DrawRecord& draw) const {
        // The range is in bytes, hence the division by 2. The size must be even, as all its bytes
        // are copied into size / 2 elements.
        std::vector<uint16_t> out(draw.indices.size / 2);
        std::memcpy(out.data(), index.data() + draw.indices.offset, draw.indices.size);
        return out;
    }

    // A request is granted in full or not at all, and a refusal costs nothing: from a budget of
    // 100, 60 is granted, a second 60 is refused, and 40 remain.
    bool take_frame_budget(uint64_t bytes) override {
        if (budget < bytes) return false;
        budget -= bytes;
        return true;
    }
    // The four sizes are ignored; the answer is whatever the test put in room.
    bool reserve_frame_space(uint64_t, uint64_t, uint64_t, uint64_t) override {
        ++reserve_calls;
        return room;
    }
    BufferRange push_verts(const void* data, uint32_t size, uint32_t align) override {
        return push(vertex, data, size, align);
    }
    BufferRange push_indices(const void* data, uint32_t size, uint32_t align) override {
        return push(index, data, size, align);
    }
    BufferRange push_storage(const void* data, uint32_t size, uint32_t align) override {
        ++storage_pushes;
        return push(storage, data, size, align);
    }
    // Points into draws, so the caller can change the last record in place. The next append may
    // move the vector's storage, so the pointer must not be kept beyond it.
    DrawRecord* last_gx_draw() override { return draws.empty() ? nullptr : &draws.back(); }
    void append_gx_draw(const DrawRecord& draw) override { draws.push_back(draw); }
    void count_merged_draw() override { ++merged; }
    uint64_t render_target_layout_hash() override { return layout_hash; }
    platform::gx::TargetSize current_target_size() override { return {target_width, 480}; }
    void push_debug_group(const char* text, uint32_t length) override {
        // The text comes with a length and need not be terminated, so the string is built from
        // both.
        debug.push_back("push:" + std::string(text, length));
    }
    void pop_debug_group() override { debug.push_back("pop"); }
    void insert_debug_marker(const char* text, uint32_t length) override {
        debug.push_back("marker:" + std::string(text, length));
    }
    void begin_offscreen(uint32_t w, uint32_t h) override {
        calls.push_back("begin_offscreen " + std::to_string(w) + "x" + std::to_string(h));
    }
    void end_offscreen() override { calls.push_back("end_offscreen"); }
    // The first value is unique to the pair of primitive and format: primitive 0x90 with format 1
    // gives 0x9001. Tests can tell from it which pair a draw was resolved for.
    platform::gx::ResolvedPipeline resolve_pipeline(uint8_t primitive, uint8_t format) override {
        ++pipeline_calls;
        return {uint64_t{primitive} << 8 | format, sampled_maps, 0};
    }
    uint64_t texture_generation() override { return generation; }
    uint64_t texture_bind_group(const platform::gx::ResolvedPipeline&) override {
        ++bind_group_calls;
        return bind_group;
    }
    // The contents are 16 zero bytes, but every push gets its own offset, 0, 16, 32 and so on, so
    // a draw that reuses a block can be told from one that pushed a new one.
    BufferRange push_draw_uniforms(const platform::gx::ResolvedPipeline&) override {
        ++uniform_pushes;
        const uint8_t block[16] = {};
        return push(uniform, block, 16, 4);
    }
    void set_viewport(const platform::gx::Viewport& v) override { viewports.push_back(v); }
    void set_target_viewport(const platform::gx::Viewport& v) override { target_viewports.push_back(v); }
    void set_scissor(const platform::gx::ScissorRect& r) override { scissors.push_back(r); }
    void set_target_scissor(const platform::gx::ScissorRect& r) override { target_scissors.push_back(r); }
    void execute_efb_copy(uint64_t target, bool clear) override { copies.emplace_back(target, clear); }
    void request_depth_copy() override { calls.push_back("depth_copy"); }
    void release_texture_object(uint32_t id) override {
        calls.push_back("release_texture " + std::to_string(id));
    }
    void release_tlut_object(uint32_t id) override { calls.push_back("release_tlut " + std::to_string(id)); }
    void invalidate_copy_address(uint64_t a) override { calls.push_back("invalidate " + std::to_string(a)); }
    void bump_texture_epoch() override { calls.push_back("epoch"); }

private:
    // Pads with zeros up to the alignment and then appends the data. With 5 bytes in the buffer
    // and an alignment of 4, the data starts at 8. The alignment must not be 0, and data must not
    // point into the same buffer, which may be reallocated.
    static BufferRange push(std::vector<uint8_t>& buffer, const void* data, uint32_t size,
                            uint32_t align) {
        while (buffer.size() % align) buffer.push_back(0);
        // Taken after the padding and before the insert, so the range covers exactly the caller's
        // bytes.
        const BufferRange range{static_cast<uint32_t>(buffer.size()), size};
        const auto* bytes = static_cast<const uint8_t*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
        return range;
    }
};

// A FIFO whose processor runs the command processor against a fresh decoded
// state and the recording renderer; GXInitialize's register set is decoded
// and forgotten, and a frame is open.
class DecodeTest : public ::testing::Test {
protected:
    // The processor is reset and the recorder installed before the FIFO starts, so the first
    // command already finds both in place.
    void SetUp() override {
        namespace gx = platform::gx;
        gx::command_processor::reset();
        gx::install_renderer_services(&renderer_);
        gx::fifo::init();
        GXInitialize(nullptr, 0);
        // Writes out the registers that GXInitialize() left dirty; the wait below has them decoded
        // before the recorder is cleared, so that none of them turns up in a test's records.
        GXStateFlushDirty();
        gx::fifo::publish_and_wait();
        // Assigns in place, so the pointer installed above stays valid while counters, buffers and
        // answers return to their defaults.
        renderer_ = RecordingRenderer{};
        gx::fifo::begin_frame();
    }
    void TearDown() override {
        namespace gx = platform::gx;
        // Consumes what the test left unread while the frame is still open and the recorder
        // installed. The recorder is taken out only after the shutdown, and before renderer_ is
        // destroyed.
        gx::fifo::publish_and_wait();
        gx::fifo::end_frame();
        gx::fifo::shutdown();
        gx::install_renderer_services(nullptr);
    }

    // Runs everything written so far through the processor.
    void sync() { platform::gx::fifo::publish_and_wait(); }
    // A reference to the processor's global state, not a copy, so it shows later changes after
    // each sync().
    platform::gx::DecodedGXState& decoded() { return platform::gx::decoded_state(); }

    RecordingRenderer renderer_;
};

}  // namespace gx_test
