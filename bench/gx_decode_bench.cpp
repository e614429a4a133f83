// Decoding one typical frame's command stream (300 objects, each with its
// matrices, a TEV colour, every tenth a texture load and a blend change, and
// a 24-vertex strip) against a memcpy of the same bytes. The renderer behind
// the decoder copies what it is given into per-frame buffers, as the real
// one does; the ratio of the two figures is what holds on any machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gx/command_processor.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/renderer_services.h"

namespace {

namespace gx = platform::gx;

// One frame is encoded through the GX calls and kept as plain bytes, which the command processor
// then decodes into a renderer that stores copies. The fifo is started and shut down inside
// typical_frame, so it takes no part in the timed loops. Each decode iteration gets the same
// bytes, so the renderer's buffers and the decoder's frame state are cleared first. The memcpy
// benchmark encodes its own frame the same way and copies it.
constexpr int kObjects = 300;
constexpr int kStripVertices = 24;

// Per-frame buffers that take copies, and one pass of draw records.
class CopyingRenderer final : public gx::NoFrameRenderer {
public:
    CopyingRenderer() {
        // Reserves 8 MiB for each buffer, and below it 4096 draw records against 300 strips, to
        // keep reallocation out of the timed loop.
        for (auto* buffer : {&vertex_, &index_, &storage_, &uniform_}) buffer->reserve(8 << 20);
        draws_.reserve(4096);
    }
    // Clearing a vector keeps its capacity, so later frames reuse the same memory.
    void new_frame() {
        for (auto* buffer : {&vertex_, &index_, &storage_, &uniform_}) buffer->clear();
        draws_.clear();
    }
    size_t draws() const { return draws_.size(); }

    bool reserve_frame_space(uint64_t, uint64_t, uint64_t, uint64_t) override { return true; }
    gx::BufferRange push_verts(const void* d, uint32_t n, uint32_t a) override { return push(vertex_, d, n, a); }
    gx::BufferRange push_indices(const void* d, uint32_t n, uint32_t a) override { return push(index_, d, n, a); }
    gx::BufferRange push_storage(const void* d, uint32_t n, uint32_t a) override { return push(storage_, d, n, a); }
    // The pointer leads into draws_, so it dangles after new_frame or after an append that
    // outgrows the reserved space.
    gx::DrawRecord* last_gx_draw() override { return draws_.empty() ? nullptr : &draws_.back(); }
    void append_gx_draw(const gx::DrawRecord& draw) override { draws_.push_back(draw); }
    // Stores a zeroed block whatever the pipeline. Size and alignment are both 256, so blocks land
    // at 0, 256, 512 and so on.
    gx::BufferRange push_draw_uniforms(const gx::ResolvedPipeline&) override {
        const uint8_t block[256] = {};
        return push(uniform_, block, sizeof block, 256);
    }
    void set_viewport(const gx::Viewport&) override {}
    void set_target_viewport(const gx::Viewport&) override {}
    void set_scissor(const gx::ScissorRect&) override {}
    void set_target_scissor(const gx::ScissorRect&) override {}

private:
    static gx::BufferRange push(std::vector<uint8_t>& buffer, const void* data, uint32_t size,
                                uint32_t align) {
        // Rounds the end of the buffer up to the next multiple of align, which must not be zero.
        // With 70 bytes held and an align of 16, (70 + 15) / 16 * 16 gives offset 80.
        const size_t offset = (buffer.size() + align - 1) / align * align;
        // Growing may move the storage, so callers get an offset rather than a pointer. The
        // padding before the offset is filled with zeros.
        buffer.resize(offset + size);
        std::memcpy(buffer.data() + offset, data, size);
        return {static_cast<uint32_t>(offset), size};
    }

    std::vector<uint8_t> vertex_, index_, storage_, uniform_;
    std::vector<gx::DrawRecord> draws_;
};

// A reader that takes nothing: the frame is only written, then copied out.
class IdleReader final : public gx::fifo::CommandReader {
public:
    uint64_t process(const uint8_t*, uint32_t size) override { return size; }
};

std::vector<uint8_t> typical_frame() {
    // Static because the texture object takes this address and the returned bytes outlive the
    // call.
    static uint8_t texels[32 * 32 * 4];
    IdleReader reader;
    gx::fifo::init(&reader);
    GXInitialize(nullptr, 0);
    GXClearVtxDesc();
    // Vertices must be written in this order: position, normal, colour, texture coordinate. That
    // is 12 + 3 + 4 + 8 = 27 bytes each, or 648 for a strip of 24.
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_NRM, 0, GX_S8, 6);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, 1, 5, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, 1, GX_F32, 0);
    GXTexObj texture;
    GXSetupTexObj(&texture, texels, 32, 32, 6, 1, 1, 0);
    for (int object = 0; object < kObjects; ++object) {
        Mtx m;
        MtxTranslation(m, static_cast<float>(object), 0, -10);
        GXLoadPosMtxImm(m, 0);
        GXLoadNrmMtxImm(m, 0);
        // The cast wraps at 256, so object 299 gets a red of 43. Neighbouring objects still
        // differ, so the colour changes for every draw.
        GXSetTevColor(1, GXColor{static_cast<uint8_t>(object), 0, 0, 255});
        if (object % 10 == 0) {
            // The 30 loads carry versions 0, 10, up to 290, so no two match although the texels
            // stay the same.
            texture.version = static_cast<uint32_t>(object);
            GXLoadTexObj(&texture, 0);
            // Objects 0, 20, 40 pass 1 and objects 10, 30, 50 pass 0, so each call changes the
            // mode set by the one before.
            GXSetBlendMode(object % 20 == 0 ? 1 : 0, 4, 5, 0);
        }
        GXBegin(GX_TRIANGLESTRIP, 0, kStripVertices);
        for (int v = 0; v < kStripVertices; ++v) {
            const float f = static_cast<float>(v);
            GXWriteVtx3F32(f, f * 0.5f, 1.0f);
            // The format has 6 fraction bits, so 64 / 2^6 = 1.0 and the normal is the unit Y
            // vector.
            GXWriteVtxNormal3S8(0, 64, 0);
            GXWriteVtxColor4U8(255, 255, 255, 255);
            GXWriteVtxTexCoord2F32(f / 24.0f, 0.5f);
        }
        GXEnd();
    }
    GXStateFlushIfDirty();
    // Copied before the fifo is cleared and shut down, since the buffer belongs to it.
    std::vector<uint8_t> bytes(gx::fifo::buffer_data(), gx::fifo::buffer_data() + gx::fifo::pending_size());
    gx::fifo::clear_buffer();
    gx::fifo::shutdown();
    return bytes;
}

void BM_DecodeTypicalFrame(benchmark::State& state) {
    const std::vector<uint8_t> frame = typical_frame();
    CopyingRenderer renderer;
    gx::command_processor::reset();
    gx::install_renderer_services(&renderer);
    for (auto _ : state) {
        renderer.new_frame();
        // Ranges from the previous iteration refer to buffers that new_frame has just emptied, so
        // the decoder must start without them.
        gx::command_processor::forget_frame_state();
        benchmark::DoNotOptimize(gx::command_processor::process(frame.data(), frame.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
    // Covers the last iteration only, because new_frame empties the records each time.
    state.counters["draw_records"] = static_cast<double>(renderer.draws());
    // The renderer is a local installed by address, so it is taken out before it goes out of
    // scope.
    gx::install_renderer_services(nullptr);
}
BENCHMARK(BM_DecodeTypicalFrame);

void BM_MemcpyTypicalFrame(benchmark::State& state) {
    const std::vector<uint8_t> frame = typical_frame();
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        // Letting the pointer escape and then clobbering memory makes the compiler keep each copy,
        // although nothing reads it.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_MemcpyTypicalFrame);

}  // namespace
