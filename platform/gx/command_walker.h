#pragma once
// Measures GX commands without executing them: how long each command is,
// given the vertex descriptor and attribute formats in force, which it
// follows through the CP loads it passes. Used to vet display lists that come
// from outside the program before they reach the command processor.
//
// Threads: a VertexLayout belongs to whoever walks with it.
#include <cstddef>
#include <cstdint>

namespace platform::gx {

// The CP images that decide a vertex's size: descriptor (CP 0x50, 0x60) and
// the attribute formats of the eight vertex formats (CP 0x70, 0x80, 0x90 + f).
struct VertexLayout {
    uint32_t descriptor_low = 0;
    uint32_t descriptor_high = 0;
    uint32_t formats_a[8] = {};
    uint32_t formats_b[8] = {};
    uint32_t formats_c[8] = {};

    // Applies a CP register load; registers that do not shape vertices are ignored.
    void load_cp(uint8_t reg, uint32_t value);
};

// Bytes of one vertex of format `format` (0-7) into `size`; false when an
// enabled direct attribute has a component type that has no size.
bool measure_vertex(const VertexLayout& layout, uint32_t format, uint32_t* size);
// The same size, 0 when nothing is enabled or the format has no size.
uint32_t vertex_size(const VertexLayout& layout, uint32_t format);

enum class WalkResult {
    ok,
    truncated,       // the command runs past the end of the bytes given
    invalid_opcode,  // an opcode with bit 7 clear that is not a command
    bad_draw,        // a draw of no known primitive, in a format with a component
                     // type that has no size, or whose vertex size is 0 or does
                     // not divide its bytes
};

struct CommandInfo {
    uint32_t length = 0;
    uint8_t opcode = 0;
    uint16_t subcommand = 0;  // extension commands only
    bool draw_done = false;   // a BP load of the draw-done register
};

// Measures the command at the start of `data` and applies it to `layout` when
// it is a CP load. On any result but ok, `info` holds the opcode only.
WalkResult measure_command(VertexLayout& layout, const uint8_t* data, size_t size,
                           CommandInfo* info);

}  // namespace platform::gx
