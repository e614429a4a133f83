// libFuzzer target for display lists that come from game data or mods: any
// bytes, called as a list the program did not record, alone or between the
// program's own draws. Refusing the list is fine; reaching a fatal path, a
// sanitizer report, or a program draw that does not reach the renderer with
// the bytes the program wrote is not.
//
// The first byte chooses the order: 0 the list alone, 1 the list then a
// program draw, 2 a program draw, the list, and another program draw.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/base/log.h"
#include "platform/gx/command_processor.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/renderer_services.h"

namespace {

namespace gx = platform::gx;

// A renderer with room for every draw that keeps only what the checks need:
// the last draw record (draws merge into it) and the last vertex push.
class FuzzRenderer final : public gx::NoFrameRenderer {
public:
    bool take_frame_budget(uint64_t) override { return true; }
    bool reserve_frame_space(uint64_t, uint64_t, uint64_t, uint64_t) override { return true; }
    gx::BufferRange push_verts(const void* data, uint32_t size, uint32_t) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        last_vertices.assign(bytes, bytes + size);
        return next(size);
    }
    gx::BufferRange push_indices(const void*, uint32_t size, uint32_t) override { return next(size); }
    gx::BufferRange push_storage(const void* data, uint32_t size, uint32_t) override {
        // The bytes are read, as the GPU upload would.
        volatile uint8_t sink = 0;
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < size; i += 64) sink = sink + bytes[i];
        return next(size);
    }
    gx::DrawRecord* last_gx_draw() override { return has_draw ? &draw : nullptr; }
    void append_gx_draw(const gx::DrawRecord& record) override {
        draw = record;
        has_draw = true;
    }
    gx::BufferRange push_draw_uniforms(const gx::ResolvedPipeline&) override { return next(16); }
    uint64_t render_target_layout_hash() override { return 1; }
    void begin_offscreen(uint32_t, uint32_t) override {}

    void clear() {
        has_draw = false;
        last_vertices.clear();
        offset = 0;
    }

    std::vector<uint8_t> last_vertices;

private:
    gx::BufferRange next(uint32_t size) {
        const gx::BufferRange range{offset, size};
        offset = platform::align_up(offset + size, 4);
        return range;
    }
    gx::DrawRecord draw;
    bool has_draw = false;
    uint32_t offset = 0;
};

FuzzRenderer g_renderer;

// The program's own draw: three positions of three f32 in vertex format 0.
constexpr float kProgramVertices[9] = {1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};

void program_draw() {
    // A list may leave every face culled; the program's draw sets the culling it draws with.
    GXSetCullMode(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    GXBegin(GX_TRIANGLES, 0, 3);
    for (int v = 0; v < 3; ++v) {
        GXWriteVtx3F32(kProgramVertices[3 * v], kProgramVertices[3 * v + 1], kProgramVertices[3 * v + 2]);
    }
    GXEnd();
    gx::fifo::publish_and_wait();
    uint8_t expected[sizeof kProgramVertices];
    for (int i = 0; i < 9; ++i) platform::store_be_f32(expected + 4 * i, kProgramVertices[i]);
    if (g_renderer.last_vertices.size() != sizeof expected ||
        std::memcmp(g_renderer.last_vertices.data(), expected, sizeof expected) != 0) {
        std::fprintf(stderr, "the program's draw after a foreign display list did not keep its vertices\n");
        std::abort();
    }
}

void start() {
    // Refusals are expected and only slow the run down; fatal lines still show.
    platform_set_log_level(kPlatformLogFatal);
    gx::install_renderer_services(&g_renderer);
    gx::fifo::init();
    GXInitialize(nullptr, 0);
    gx::fifo::publish_and_wait();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (start(), true);
    (void)started;
    if (size == 0) return 0;
    const uint8_t order = data[0] % 3;
    // The list lives in a buffer of its own size, so a read past it is reported.
    const std::vector<uint8_t> list(data + 1, data + size);

    gx::fifo::begin_frame();
    g_renderer.clear();
    if (order == 2) program_draw();
    GXCallDisplayList(list.empty() ? nullptr : list.data(), uint32_t(list.size()));
    gx::fifo::publish_and_wait();
    if (order != 0) program_draw();
    gx::fifo::end_frame();
    return 0;
}
