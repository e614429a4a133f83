/*
 * Steps through a recorded command stream one opcode at a time and fills the tables of a
 * FramegenTick. A matrix write comes before the draw that uses it, so its entry waits without a
 * key until the next draw, whose hash then names it; a projection is keyed at once by the viewport
 * hash. The vertex layout starts from the tick's start_layout and follows the CP writes, because
 * the byte length of a draw depends on it. Occurrence numbers come from one file-wide hash table,
 * which a walk empties by advancing the generation. A failed walk drops the matrices, draws and
 * references it gathered and leaves its reason in g_error.
 */
#include "port/src/framegen/stream_walk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/base/byte_order.h"
#include "platform/base/trace_channels.h"
#include "platform/gx/command_stream.h"
#include "platform/gx/command_walker.h"
#include "platform/gx/cp_registers.h"
#include "port/src/framegen/fnv.h"
#include "port/src/framegen/switches.h"

namespace {

using platform::load_be16;
using platform::load_be32;
using platform::load_be64;

// Must stay a power of two: the probe wraps with kOccurrenceSlots - 1 as a mask.
constexpr uint32_t kOccurrenceSlots = 32768;
// Stands both for a full table and for a count that has reached its limit, so a number never wraps
// round to 0.
constexpr uint16_t kOccurrenceFull = 0xFFFF;
// Draws that differ only after these bytes share a key and are told apart by their occurrence
// number.
constexpr size_t kDrawHashBytes = 96;
// The cap also keeps a copy's size within the int32_t it is stored in.
constexpr uint32_t kMaxCopyBytes = 64u << 20;
constexpr uint32_t kCopyExtraBytes = 256;

// XF addresses of what frame generation blends.
constexpr uint32_t kPositionMemoryEnd = 120;
constexpr uint32_t kNormalMemory = 0x400;
// Ten matrices of nine values: 0x400 + 90 - 1.
constexpr uint32_t kNormalMemoryLast = 0x459;
constexpr uint32_t kPostMemory = 0x500;
constexpr uint32_t kPostMemoryLast = 0x5FF;
constexpr uint32_t kProjectionAddress = 0x1020;
// A whole XF header, not an address: 5 in the upper half means six values, written from 0x101A.
constexpr uint32_t kViewportHeader = 0x0005101A;
constexpr uint32_t kPerspective = 0;
constexpr uint32_t kFloatComponents = 4;
constexpr uint32_t kPlacedHashVertices = 8;

// Extension subcommands and their sizes that the walk must know.
constexpr uint16_t kExtProjection44 = 0x0003;
constexpr uint16_t kExtTexture = 0x0030;
constexpr uint16_t kExtRelease = 0x0034;
constexpr uint16_t kExtCopySize = 0x0036;
constexpr uint16_t kExtCopyTarget = 0x0037;
constexpr uint16_t kExtSizedDraw = 0x0040;
constexpr uint16_t kExtIndexedDraw = 0x0041;

// A slot counts as filled only while its generation equals g_generation; anything else in it is
// left over from an earlier walk.
struct OccurrenceSlot {
    uint32_t generation;
    uint32_t key;
    uint16_t id;
    uint8_t kind;
    uint16_t next;
};

OccurrenceSlot g_occurrences[kOccurrenceSlots];
// The zeroed table carries generation 0, so a running walk must never use 0.
uint32_t g_generation = 0;
const char* g_error = "";

// Returns 0 the first time a walk meets this kind, id and key, then 1, 2 and so on. Collisions
// move on to the next slot, and the first stale slot ends the search; that holds because no slot
// is freed during a walk. The id must fit 16 bits and the kind 8, as stored.
uint16_t next_occurrence(uint32_t kind, uint32_t id, uint32_t key) {
    uint32_t slot = fnv_key(kind, id, key) & (kOccurrenceSlots - 1);
    for (uint32_t probe = 0; probe < kOccurrenceSlots; ++probe, slot = (slot + 1) & (kOccurrenceSlots - 1)) {
        OccurrenceSlot& s = g_occurrences[slot];
        if (s.generation != g_generation) {
            s = {g_generation, key, static_cast<uint16_t>(id), static_cast<uint8_t>(kind), 1};
            return 0;
        }
        if (s.key == key && s.id == id && s.kind == kind) {
            // The count stays here once reached, so later repeats all get 0xFFFF.
            if (s.next == kOccurrenceFull) return kOccurrenceFull;
            return s.next++;
        }
    }
    return kOccurrenceFull;
}

// The state of one walk. It borrows the tick and the bytes, and it may write to the bytes when a
// vertex size is being killed.
struct Walker {
    FramegenTick* tick;
    uint8_t* bytes;
    size_t length;
    const float (*noted)[12];
    int noted_count;
    platform::gx::VertexLayout layout;
    uint32_t viewport_hash = 0;
    // Set by the copy size command and used by the copy target command after it; a target without
    // a size before it counts as 0 by 0.
    uint32_t copy_width = 0, copy_height = 0;
    // Entries from this index to the end of the table still wait for their draw.
    size_t first_unassigned = 0;
    size_t first_shadow_unassigned = 0;
    int32_t draws = 0;
    bool perspective = false;  // the projection in force is the 3-D view's (none known: no)
    bool placed_lost = false;
    // The position matrix the draws use, -1 while this stream has not set it, and what
    // this stream loaded into each: 0 nothing, 1 the identity, 2 another matrix.
    int32_t position_matrix = -1;
    uint8_t position_loaded[kPositionMemoryEnd / 12] = {};

    // Where a vertex of `format` carries its position as three floats, or -1.
    int32_t float_position(uint32_t format) const {
        using Low = platform::gx::cp::VertexDescriptorLow;
        using A = platform::gx::cp::AttributeFormatA;
        const uint32_t low = layout.descriptor_low, a = layout.formats_a[format & 7];
        // Only direct positions with three float components qualify; indexed, two-component or
        // integer positions give -1.
        if (Low::Position::get(low) != platform::gx::cp::AttributeInput::direct || A::PositionXyz::get(a) == 0 ||
            A::PositionType::get(a) != kFloatComponents)
            return -1;
        // The matrix index bytes lead the vertex, one for the position and one for each texture
        // matrix present. With the position index and two texture indexes, the position starts at
        // byte 3.
        uint32_t at = Low::PositionMatrixIndex::get(low);
        for (uint32_t n = 0; n < 8; ++n) at += Low::tex_matrix_index(n).get(low);
        return static_cast<int32_t>(at);
    }

    // A draw of `count` vertices of `stride` bytes at `data`, kept when the game
    // placed its vertices itself in the 3-D view.
    void note_placed(uint8_t op, uint32_t format, size_t data, uint32_t count, uint32_t stride) {
        const int32_t at = perspective && !placed_lost ? float_position(format) : -1;
        // The count has to fit the 16-bit field, and the stride has to hold the twelve position
        // bytes: with the position at 1, at least 13. The stride test also keeps stride - at - 12
        // below from wrapping.
        if (at < 0 || count == 0 || count > 0xFFFF || stride < static_cast<uint32_t>(at) + 12) return;
        try {
            auto room = [](auto& v, size_t more) {
                // Growing to at least double keeps a long run of small draws from reallocating
                // each time.
                if (v.capacity() < v.size() + more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
            };
            // Room in both tables is taken before anything is added, so the pushes below cannot
            // run out of memory with a draw half stored.
            room(tick->placed_values, 3 * size_t{count});
            room(tick->placed, 1);
        } catch (const std::bad_alloc&) {
            // Without the room the tick's placed draws are drawn as recorded.
            placed_lost = true;
            tick->placed.clear();
            tick->placed_values.clear();
            return;
        }
        FramegenPlacedDraw d{};
        d.data = static_cast<uint32_t>(data);
        d.count = static_cast<uint16_t>(count);
        d.stride = static_cast<uint16_t>(stride);
        d.position_at = static_cast<uint16_t>(at);
        d.partner = -1;
        d.first = static_cast<uint32_t>(tick->placed_values.size());
        // Counts as in view unless this stream loaded the matrix in force with something other
        // than the identity; an unknown matrix or one not loaded here counts as in view.
        d.in_view = position_matrix < 0 || position_loaded[position_matrix] != 2 ? 1 : 0;
        // What it draws, without where: colours, texture coordinates, the primitive.
        uint32_t h = fnv_word(fnv_word(fnv_word(kFnvBasis, op), count), stride);
        for (uint32_t v = 0; v < std::min(count, kPlacedHashVertices); ++v) {
            const uint8_t* vertex = bytes + data + size_t{v} * stride;
            // The bytes before and after the position are hashed and the position is skipped, so a
            // draw whose vertices only moved keeps its key.
            h = fnv_bytes(h, vertex, static_cast<size_t>(at));
            h = fnv_bytes(h, vertex + at + 12, stride - at - 12);
        }
        d.key = h;
        // Three values a vertex, host order: a draw with first 30 and count 4 owns values 30 to
        // 41.
        for (uint32_t v = 0; v < count; ++v)
            for (uint32_t c = 0; c < 3; ++c)
                tick->placed_values.push_back(platform::load_be_f32(bytes + data + size_t{v} * stride + at + 4 * c));
        tick->placed.push_back(d);
    }

    // Hands the draw's key to every shadow and matrix written since the previous draw, then moves
    // both marks to the table ends so that no entry is claimed twice.
    void assign_draw(uint32_t key) {
        for (size_t i = first_shadow_unassigned; i < tick->shadows.size(); ++i) {
            FramegenShadowMatrix& s = tick->shadows[i];
            s.context_key = key;
            s.occurrence = next_occurrence(static_cast<uint32_t>(FramegenKind::Shadow), s.id, key);
        }
        first_shadow_unassigned = tick->shadows.size();
        for (size_t i = first_unassigned; i < tick->matrices.size(); ++i) {
            FramegenMatrix& m = tick->matrices[i];
            // Projections got their key and occurrence in add_matrix; numbering them again would
            // count them under a draw. Their draw_ordinal stays -1.
            if (m.kind == FramegenKind::Projection) continue;
            m.context_key = key;
            m.occurrence = next_occurrence(static_cast<uint32_t>(m.kind), m.matrix_id, key);
            m.draw_ordinal = draws;
        }
        first_unassigned = tick->matrices.size();
        ++draws;
    }

    // value_offset is where the first big-endian float lies in the stream, not where the command
    // starts. The partner, match and run fields start at -1, meaning none yet.
    void add_matrix(FramegenKind kind, uint16_t id, size_t value_offset, uint32_t count) {
        FramegenMatrix m{};
        m.offset = static_cast<uint32_t>(value_offset);
        m.matrix_id = id;
        m.kind = kind;
        m.value_count = static_cast<uint8_t>(count);
        m.partner = -1;
        m.matched_partner = -1;
        m.draw_ordinal = -1;
        m.run = -1;
        for (uint32_t i = 0; i < count; ++i) m.values[i] = platform::load_be_f32(bytes + value_offset + 4 * i);
        if (kind == FramegenKind::Position && id < std::size(position_loaded)) {
            static constexpr float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            // An exact comparison by value: negative zero passes as zero, while a tiny rounding
            // error makes it another matrix.
            position_loaded[id] = std::equal(m.values, m.values + 12, kIdentity) ? 1 : 2;
        }
        if (kind == FramegenKind::Projection) {
            // A projection holds for many draws, so the viewport it was set under identifies it
            // instead. Before any viewport write the hash is 0.
            m.context_key = viewport_hash;
            m.occurrence = next_occurrence(static_cast<uint32_t>(kind), id, viewport_hash);
        }
        tick->matrices.push_back(m);
    }

    // Takes the offset of the opcode; the caller has checked that all values are there. The header
    // holds the count less one above the address: 0x000B0018 is 12 values at 24, which is position
    // matrix 2.
    void xf_write(size_t at, uint32_t header) {
        uint32_t count = (header >> 16) + 1;
        uint32_t address = header & 0xFFFF;
        size_t values = at + 5;
        if (header == kViewportHeader) viewport_hash = fnv_bytes(kFnvBasis, bytes + values, 24);
        if (address >= kPostMemory && address <= kPostMemoryLast && count == 12) {
            for (int n = 0; n < noted_count; ++n) {
                float v[12];
                for (int i = 0; i < 12; ++i) v[i] = platform::load_be_f32(bytes + values + 4 * i);
                // Compares bits after conversion to host order, so a noted matrix must match
                // exactly, down to the sign of a zero. A write that matches none is left out.
                if (std::memcmp(v, noted[n], sizeof v) != 0) continue;
                FramegenShadowMatrix s{};
                s.offset = static_cast<uint32_t>(values);
                // The id is the distance in values, not a matrix number: a write at 0x50C gets 12.
                s.id = static_cast<uint16_t>(address - kPostMemory);
                s.partner = -1;
                std::memcpy(s.current, v, sizeof v);
                tick->shadows.push_back(s);
                break;
            }
        } else if (count == 12 && address < kPositionMemoryEnd && address % 12 == 0) {
            // Only a write of exactly one whole matrix gets here: 12 values at 24 do, 12 values at
            // 28 do not.
            add_matrix(FramegenKind::Position, static_cast<uint16_t>(address / 12), values, 12);
        } else if (address >= kNormalMemory && address <= kNormalMemoryLast && count == 9 &&
                   (address - kNormalMemory) % 9 == 0) {
            // For example, 0x412 is 18 values in, so matrix 2.
            add_matrix(FramegenKind::Normal, static_cast<uint16_t>((address - kNormalMemory) / 9), values, 9);
        } else if (address == kProjectionAddress && count == 7) {
            add_matrix(FramegenKind::Projection, 0, values, 7);
            // The seventh value is the projection type, an integer after six floats, hence byte
            // 24.
            perspective = load_be32(bytes + values + 24) == kPerspective;
        }
    }

    bool vertex_size(uint32_t format, uint32_t* size) { return platform::gx::measure_vertex(layout, format & 7, size); }

    void draw(uint32_t hash) { assign_draw(hash); }

    // A version_at of 0 means the command carries no version; 0 cannot be a real place, as an
    // opcode byte comes before any field.
    void add_ref(TexRefKind kind, size_t pointer_at, size_t version_at, int32_t size) {
        FramegenTexRef r{};
        r.pointer_offset = static_cast<uint32_t>(pointer_at);
        r.version_offset = static_cast<uint32_t>(version_at);
        r.image = load_be64(bytes + pointer_at);
        r.size = size;
        r.version = version_at != 0 ? static_cast<int32_t>(load_be32(bytes + version_at)) : 0;
        r.kind = kind;
        tick->tex_refs.push_back(r);
    }

    // Size of the extension command at i, 0 when unknown or truncated; its walk
    // action is taken once it is known to be whole.
    size_t extension(size_t i) {
        size_t left = length - i;
        if (left < 3) return 0;
        uint16_t sub = load_be16(bytes + i + 1);
        size_t size = 0;
        if (sub == 0x0001)
            size = 27;
        else if (sub == 0x0002 || sub == 0x0035)
            size = 19;
        else if (sub == kExtProjection44)
            size = 67;
        else if (sub >= 0x0010 && sub <= 0x001F)
            size = 16;
        else if (sub == 0x0020 || sub == 0x0022) {
            // The length field itself must be present before it is read; the two draws below check
            // their headers for the same reason.
            if (left < 5) return 0;
            size = 5 + load_be16(bytes + i + 3);
        } else if (sub == 0x0021 || sub == 0x0038 || sub == 0x003A)
            size = 3;
        else if (sub == kExtTexture)
            size = 37;
        else if (sub == 0x0031)
            size = 26;
        else if (sub == 0x0032 || sub == 0x0033)
            size = 7;
        else if (sub == kExtRelease || sub == kExtCopyTarget || sub == 0x0039)
            size = 11;
        else if (sub == kExtCopySize)
            size = 16;
        else if (sub == kExtSizedDraw) {
            if (left < 8) return 0;
            size = 8 + static_cast<size_t>(load_be32(bytes + i + 4));
        } else if (sub == kExtIndexedDraw) {
            if (left < 10) return 0;
            uint32_t vsize = 0;
            if (!vertex_size(bytes[i + 3], &vsize)) return 0;
            // Ten header bytes, 16-bit indices, then the vertices: 6 indices and 4 vertices of 20
            // bytes make 10 + 12 + 80 = 102.
            size = 10 + size_t{load_be32(bytes + i + 6)} * 2 + size_t{load_be16(bytes + i + 4)} * vsize;
        } else if (sub == 0x1000)
            size = 23;
        // Past this test the whole command lies within the stream, so the reads below need no
        // bounds checks of their own.
        if (size == 0 || size > left) return 0;
        if (sub == kExtProjection44) perspective = false;  // not known as the 3-D view's
        if (sub == kExtTexture)
            add_ref(TexRefKind::Read, i + 4, i + 33, 0);
        else if (sub == kExtRelease)
            add_ref(TexRefKind::Release, i + 3, 0, 0);
        else if (sub == kExtCopySize) {
            copy_width = load_be32(bytes + i + 3);
            copy_height = load_be32(bytes + i + 7);
        } else if (sub == kExtCopyTarget) {
            // Four bytes a pixel plus the extra, computed in 64 bits and capped before it is
            // narrowed: 640 by 480 gives 1,229,056.
            uint64_t bytes_needed = uint64_t{copy_width} * copy_height * 4 + kCopyExtraBytes;
            add_ref(TexRefKind::CopyDestination, i + 3, 0,
                    static_cast<int32_t>(std::min<uint64_t>(bytes_needed, kMaxCopyBytes)));
        } else if (sub == kExtSizedDraw) {
            uint32_t n = load_be32(bytes + i + 4);
            // An empty draw claims nothing; waiting matrices stay for the next draw.
            if (n > 0) {
                uint32_t h = fnv_word(fnv_word(kFnvBasis, bytes[i + 3]), n);
                draw(fnv_bytes(h, bytes + i + 8, std::min<size_t>(n, kDrawHashBytes)));
                uint32_t vsize = 0;
                // This command gives its length in bytes, so the vertex count is derived from it,
                // and a remainder shorter than a vertex is not counted.
                if (vertex_size(bytes[i + 3], &vsize) && vsize > 0)
                    note_placed(bytes[i + 3], bytes[i + 3], i + 8, n / vsize, vsize);
            }
        } else if (sub == kExtIndexedDraw) {
            uint32_t vertices = load_be16(bytes + i + 4), indices = load_be32(bytes + i + 6);
            uint32_t h = fnv_word(fnv_word(fnv_word(kFnvBasis, bytes[i + 3]), vertices), indices);
            // The hash starts at the vertices; the indices enter the key only through their
            // number.
            size_t data = i + 10 + size_t{indices} * 2;
            draw(fnv_bytes(h, bytes + data, std::min<size_t>(size - (data - i), kDrawHashBytes)));
        }
        return size;
    }

    // Returns false so that run can end with it directly. The reason must be a string that
    // outlives the walk, since only its pointer is kept.
    bool fail(const char* why, size_t at) {
        g_error = why;
        if (trace_level(kTraceDisplay) != 0)
            std::printf("[framegen] stream walk failed: %s at %zu of %zu (opcode %02X)\n", why, at, length,
                        at < length ? bytes[at] : 0);
        return false;
    }

    bool run() {
        const int32_t kill = framegen_switches().kill_vertex_size;
        size_t i = 0;
        while (i < length) {
            uint8_t op = bytes[i];
            size_t left = length - i;
            if (op >= 0x80) {
                if (left < 3) return fail("draw header overrun", i);
                uint32_t vsize = 0;
                // The low three bits of a draw opcode choose the vertex format.
                if (!vertex_size(op & 7, &vsize)) return fail("bad vertex format", i);
                uint32_t count = load_be16(bytes + i + 1);
                size_t data = size_t{count} * vsize;
                if (data > left - 3) return fail("draw data overrun", i);
                uint32_t h = fnv_word(fnv_word(kFnvBasis, op), count);
                draw(fnv_bytes(h, bytes + i + 3, std::min(data, kDrawHashBytes)));
                note_placed(op, op, i + 3, count, vsize);
                // Zero bytes are one-byte commands that do nothing, so the draw vanishes while the
                // stream keeps its length and every recorded offset stays right. It must come
                // after the hash and note_placed, which read these bytes.
                if (kill >= 0 && static_cast<uint32_t>(kill) == vsize) std::memset(bytes + i, 0, 3 + data);
                i += 3 + data;
            } else if (op <= 0x07 || (op >= 0x48 && op <= 0x4F)) {
                i += 1;
            } else if (op >= 0x08 && op <= 0x0F) {
                if (left < 6) return fail("CP overrun", i);
                // Has to take effect before the next draw is measured, or the walk would lose its
                // place in the stream.
                layout.load_cp(bytes[i + 1], load_be32(bytes + i + 2));
                if (bytes[i + 1] == platform::gx::cp::kMatrixIndexA) {
                    const uint32_t row = load_be32(bytes + i + 2) & 0x3F;  // three rows a position matrix
                    // Row 6 is matrix 2; row 7 starts inside a matrix and row 30 lies past the
                    // last one, so both give -1.
                    position_matrix = row % 3 == 0 && row / 3 < std::size(position_loaded) ? int32_t(row / 3) : -1;
                }
                i += 6;
            } else if (op >= 0x10 && op <= 0x17) {
                if (left < 5) return fail("XF header overrun", i);
                uint32_t header = load_be32(bytes + i + 1);
                // The header stores the count less one: 12 values make 5 + 48 = 53 bytes.
                size_t size = 5 + 4 * (size_t{header >> 16} + 1);
                if (size > left) return fail("XF data overrun", i);
                xf_write(i, header);
                i += size;
            } else if (op >= 0x20 && op <= 0x3F) {
                if (left < 5) return fail("stream does not end on a command", i);
                // Only counted: the command refers to values that are not in the stream.
                ++tick->indexed_loads;
                i += 5;
            } else if (op >= 0x40 && op <= 0x47) {
                if (left < 9) return fail("stream does not end on a command", i);
                // A display list call is stepped over; the list's own commands are not walked.
                i += 9;
            } else if (op >= 0x50 && op <= 0x57) {
                size_t size = extension(i);
                if (size == 0) return fail("unknown or truncated Platform command", i);
                i += size;
            } else if (op >= 0x60 && op <= 0x67) {
                if (left < 5) return fail("BP overrun", i);
                if (bytes[i + 1] == platform::gx::kBpDrawDone)
                    tick->draw_done_offsets.push_back(static_cast<int32_t>(i));
                i += 5;
            } else {
                return fail("unknown opcode", i);
            }
        }
        // Matrices written after the last draw get key 0 and a draw number one past that of the
        // last draw, so none is left unassigned.
        assign_draw(0);
        return true;
    }
};

}  // namespace

int framegen_walk_stream(FramegenTick* tick, uint8_t* bytes, size_t length, const float (*noted_shadows)[12],
                         int noted_count) {
    tick->matrices.clear();
    tick->shadows.clear();
    tick->moving_shadows = 0;
    tick->draw_done_offsets.clear();
    tick->tex_refs.clear();
    tick->placed.clear();
    tick->placed_values.clear();
    tick->placed_moving.clear();
    tick->indexed_loads = 0;
    tick->runs_built = false;
    // Advancing the generation makes every slot stale without touching the table. When the counter
    // wraps to 0, old slots could match again, so the table is cleared and counting restarts at 1.
    if (++g_generation == 0) {
        std::memset(g_occurrences, 0, sizeof g_occurrences);
        g_generation = 1;
    }
    g_error = "";
    Walker w{.tick = tick,
             .bytes = bytes,
             .length = length,
             .noted = noted_shadows,
             .noted_count = noted_count,
             .layout = tick->start_layout};
    if (w.run()) return 1;
    // A walk that stopped midway has entries without a key, so nothing partial is handed on.
    // indexed_loads keeps the count reached.
    tick->placed.clear();
    tick->placed_values.clear();
    tick->matrices.clear();
    tick->shadows.clear();
    tick->draw_done_offsets.clear();
    tick->tex_refs.clear();
    return 0;
}

// Empty after a walk that succeeded or before the first; the text is a literal and is not to be
// freed.
const char* framegen_walk_error() { return g_error; }
