// Draws: vertex sizes, triangle-list indices, merging a draw into the
// previous record when no state changed, and submitting new draw records
// with their pipeline, textures, uniforms, vertex arrays and fog-range table.
//
// Threads: the FIFO processor thread; forget_frame_state and reset run on
// the main thread while the processor is idle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/base/log.h"
#include "platform/gx/command_processor.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/gx.h"
#include "platform/gx/renderer_services.h"
#include "platform/gx/vertex_components.h"

namespace platform::gx::command_processor {

namespace {

const platform::LogModule kLog{"platform::gx::fifo"};

// Only attributes in this range can have a vertex array. submit_draw stores each array's storage
// offset at draw_data[4 + (a - kFirstArrayAttribute)], so changing the first bound shifts those
// slots.
constexpr uint32_t kFirstArrayAttribute = GX_VA_POS;
constexpr uint32_t kLastArrayAttribute = GX_VA_TEX7;
constexpr uint32_t kNbt3 = 2;
// Indices are 16-bit: a merged record may not hold more vertices.
constexpr uint32_t kMaxIndexedVertices = 0x10000;
constexpr uint64_t kArraySlackBytes = 256;
constexpr uint64_t kUniformReserveBytes = 4096;
constexpr size_t kFogTableCacheEntries = 32;

// Everything a fog table depends on, and so the key of the table cache. Equality compares raw
// bytes, which works only while the struct has no padding: 20 bytes of factors and three 4-byte
// fields make the asserted 32. A new field must keep that true, or stray bytes could make equal
// records differ.
struct FogRangeRecord {
    uint16_t factors[10];
    float center;
    float width;
    uint32_t columns;
    bool operator==(const FogRangeRecord& other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};
static_assert(sizeof(FogRangeRecord) == 32);

struct FogTable {
    FogRangeRecord record;
    std::vector<float> values;
};

// What the last submitted draw resolved, kept so that the next one redoes only the steps whose
// inputs changed. The pipeline outlives a frame; the uniform range and the fog offset point into
// per-frame buffers and are dropped by forget_frame_state. The ranges of vertex arrays are held in
// the decoded state, not here.
struct SubmissionCache {
    bool pipeline_valid = false;
    uint32_t pipeline_format = kNoVertexFormat;
    uint32_t primitive_class = 0;
    uint64_t layout_hash = 0;
    ResolvedPipeline pipeline;
    uint64_t bind_group = 0;
    uint64_t texture_generation = 0;
    BufferRange uniforms;
    FogRangeRecord fog{};
    bool fog_valid = false;
    uint32_t fog_offset = 0;
    uint32_t last_format = kNoVertexFormat;
};

SubmissionCache g_cache;
std::vector<uint16_t> g_merge_indices;
std::vector<uint16_t> g_draw_indices;
std::deque<FogTable> g_fog_tables;

bool is_line_or_point(uint8_t primitive) {
    return primitive == GX_LINES || primitive == GX_LINESTRIP || primitive == GX_POINTS;
}

bool is_known_primitive(uint8_t primitive) {
    switch (primitive) {
    case GX_QUADS: case GX_TRIANGLES: case GX_TRIANGLESTRIP: case GX_TRIANGLEFAN:
    case GX_LINES: case GX_LINESTRIP: case GX_POINTS: return true;
    default: return false;
    }
}

// Groups primitives by how they are drawn. Quads, triangles, strips and fans all become triangle
// lists, so they share class 0 and draw_vertices may merge them with one another.
uint32_t primitive_class(uint8_t primitive) {
    switch (primitive) {
    case GX_LINES: return 1;
    case GX_LINESTRIP: return 2;
    case GX_POINTS: return 3;
    default: return 0;
    }
}

// Lines and points are drawn as one six-index quad per instance, so their number goes into the
// instance count: 5 vertices give 4 instances as a line strip, 2 as separate lines (the odd vertex
// is dropped) and 5 as points.
uint32_t instance_count(uint8_t primitive, uint32_t count) {
    switch (primitive) {
    case GX_POINTS: return count;
    case GX_LINESTRIP: return count == 0 ? 0 : count - 1;
    case GX_LINES: return count / 2;
    default: return 1;
    }
}

// Fewer vertices than one primitive takes: nothing is drawn.
bool draws_nothing(uint8_t primitive, uint32_t count) {
    switch (primitive) {
    case GX_QUADS: return count < 4;
    case GX_TRIANGLES:
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN: return count < 3;
    case GX_LINES:
    case GX_LINESTRIP: return count < 2;
    default: return count == 0;
    }
}

// Descriptor 2 is an 8-bit index and 3 a 16-bit one, as vertex_size counts them; both read the
// attribute from its array.
bool indexed(uint32_t descriptor) { return descriptor == 2 || descriptor == 3; }

// The clear leaves the scratch list empty for its next user, which matters because
// generate_indices appends. The vector keeps its capacity, so later draws seldom allocate.
BufferRange push_index_buffer(std::vector<uint16_t>& indices, uint32_t align) {
    const BufferRange range = renderer_services().push_indices(
        indices.data(), static_cast<uint32_t>(indices.size() * sizeof(uint16_t)), align);
    indices.clear();
    return range;
}

// Asks for room before anything is pushed; on false the callers drop the draw. With no dirty state
// the frame budget is tried first, and its 8 extra bytes equal the two 4-byte allowances that the
// full request adds separately. The full request also counts each indexed array that has no cached
// range yet, and the uniforms if any state is dirty.
bool reserve_draw_space(uint64_t vertex_bytes, uint64_t index_count) {
    DecodedGXState& s = decoded_state();
    RendererServices& services = renderer_services();
    if (s.dirty == 0 && services.take_frame_budget(vertex_bytes + 2 * index_count + 8)) return true;
    uint64_t storage = 0;
    for (uint32_t a = kFirstArrayAttribute; a <= kLastArrayAttribute; ++a) {
        if (indexed(s.vtx_desc[a]) && s.arrays[a].cached.empty()) {
            storage += s.arrays[a].size + kArraySlackBytes;
        }
    }
    return services.reserve_frame_space(vertex_bytes + 4, 2 * index_count + 4, storage,
                                        s.dirty != 0 ? kUniformReserveBytes : 0);
}

FogRangeRecord fog_range_record(const DecodedGXState& s) {
    FogRangeRecord r{};
    for (int k = 0; k < 5; ++k) {
        // Each pair of factors is swapped: for k = 2, factors[4] takes the state's entry 5 and
        // factors[5] its entry 4. build_fog_table indexes the swapped order.
        r.factors[2 * k] = s.fog_range_factors[2 * k + 1];
        r.factors[2 * k + 1] = s.fog_range_factors[2 * k];
    }
    const Viewport& logical = s.logical_viewport;
    const Viewport& target = s.target_viewport;
    // Maps the centre from logical viewport pixels to a -1 to 1 range: with left 0 and width 640
    // in both viewports, a centre of 320 gives 2 * 320 / 640 - 1 = 0. Raising the widths to at
    // least 1 avoids a division by zero. It also hides a NaN width, because std::max(1.0f, NaN) is
    // 1.0f, so logical.width is tested by itself below.
    r.center = 2.0f * (static_cast<float>(s.fog_range_center) - logical.left) /
                   std::max(1.0f, logical.width) -
               1.0f + 2.0f * target.left / std::max(1.0f, target.width);
    // The viewport comes from display lists too: a centre that is not a
    // number would become a table index below. It reads as the screen's middle.
    if (!std::isfinite(r.center) || !std::isfinite(logical.width)) r.center = 0.0f;
    r.width = std::isfinite(target.width) ? std::max(1.0f, target.width) : 1.0f;
    // The column count is the render target's, not the viewport's, so a target of another width
    // gives another key and another table.
    r.columns = renderer_services().current_target_size().width;
    return r;
}

std::vector<float> build_fog_table(const FogRangeRecord& r) {
    float factors[10];
    for (int k = 0; k < 10; ++k) factors[k] = static_cast<float>(r.factors[k]) / 64.0f;
    std::vector<float> values(r.columns);
    for (uint32_t i = 0; i < r.columns; ++i) {
        const float x = ((static_cast<float>(i) + 0.5f) / r.width) * 2.0f - 1.0f - r.center;
        // Index 9 lies at the centre and index 0 at a distance of 1 or more. The clamp keeps j
        // inside the ten factors, and j1 is capped because t can be exactly 9.
        const float t = std::isfinite(x) ? std::clamp(9.0f - std::fabs(x) * 9.0f, 0.0f, 9.0f) : 0.0f;
        const int j = static_cast<int>(std::floor(t));
        const int j1 = std::min(j + 1, 9);
        const float frac = t - static_cast<float>(j);
        // The lower limit keeps a zero factor from causing a division by zero in the next step.
        const float k = std::max(1e-6f, (1.0f - frac) * factors[j] + frac * factors[j1]);
        values[i] = std::sqrt(x * x + k * k) / k;
    }
    return values;
}

// Searches the cached tables and builds one on a miss. When the cache is full the table built
// longest ago is dropped, even if it was used lately. The returned reference dies when its entry
// is dropped or reset clears the cache, so use it at once and do not store it.
const std::vector<float>& fog_table(const FogRangeRecord& record) {
    for (const FogTable& table : g_fog_tables) {
        if (table.record == record) return table.values;
    }
    if (g_fog_tables.size() == kFogTableCacheEntries) g_fog_tables.pop_front();
    g_fog_tables.push_back(FogTable{record, build_fog_table(record)});
    return g_fog_tables.back().values;
}

// The table is pushed again only if the record changed or forget_frame_state marked the last push
// as gone. With the range adjustment off nothing is pushed and the last offset stays.
void update_fog_range(DecodedGXState& s) {
    if (!s.fog_range_enable) return;
    const FogRangeRecord record = fog_range_record(s);
    if (g_cache.fog_valid && g_cache.fog == record) return;
    const std::vector<float>& values = fog_table(record);
    const BufferRange range = renderer_services().push_storage(
        values.data(), static_cast<uint32_t>(values.size() * sizeof(float)), 4);
    g_cache.fog_offset = range.offset;
    g_cache.fog = record;
    g_cache.fog_valid = true;
}

// Turns vertices and indices that are already pushed into a new draw record. The order of the
// refresh steps matters: a new pipeline can call for other textures, and a new pipeline or bind
// group marks the uniforms dirty, so the uniforms come last. Each step clears its own dirty bit,
// which is what lets the next draw merge into this record.
void submit_draw(uint8_t primitive, uint8_t format, uint32_t count, BufferRange vertices,
                 BufferRange indices, uint32_t index_count) {
    DecodedGXState& s = decoded_state();
    RendererServices& services = renderer_services();
    DrawRecord record;
    record.draw_data[0] = vertices.offset;
    record.draw_data[1] = s.position_matrix;
    for (uint32_t a = kFirstArrayAttribute; a <= kLastArrayAttribute; ++a) {
        if (!indexed(s.vtx_desc[a])) continue;
        VertexArray& array = s.arrays[a];
        // An array is copied once and its range reused until something empties cached, so later
        // draws see the bytes as they were at that first push.
        if (array.cached.empty() && array.pointer != 0 && array.size != 0) {
            array.cached = services.push_storage(
                reinterpret_cast<const void*>(static_cast<uintptr_t>(array.pointer)), array.size, 4);
        }
        record.draw_data[4 + (a - kFirstArrayAttribute)] = array.cached.offset;
    }

    const uint32_t klass = primitive_class(primitive);
    const uint64_t layout_hash = services.render_target_layout_hash();
    if (!g_cache.pipeline_valid || (s.dirty & kDirtyPipeline) || g_cache.pipeline_format != format ||
        g_cache.primitive_class != klass || g_cache.layout_hash != layout_hash) {
        const bool was_valid = g_cache.pipeline_valid;
        const ResolvedPipeline previous = g_cache.pipeline;
        g_cache.pipeline = services.resolve_pipeline(primitive, format);
        g_cache.pipeline_format = format;
        g_cache.primitive_class = klass;
        g_cache.layout_hash = layout_hash;
        g_cache.pipeline_valid = true;
        s.dirty = static_cast<uint8_t>((s.dirty & ~kDirtyPipeline) | kDirtyUniforms);
        // A pipeline that samples other maps needs another bind group. Zeroing the stored
        // generation sends control through the texture step below even if no texture is dirty.
        if (!was_valid || previous.sampled_maps != g_cache.pipeline.sampled_maps ||
            previous.indirect_maps != g_cache.pipeline.indirect_maps) {
            g_cache.texture_generation = 0;
        }
    }

    if ((s.dirty & kDirtyTextures) || g_cache.texture_generation != services.texture_generation()) {
        const uint64_t bind_group = services.texture_bind_group(g_cache.pipeline);
        // Read after the bind group is made, so that a generation moved by that very call does not
        // force another rebuild at the next draw.
        g_cache.texture_generation = services.texture_generation();
        s.dirty &= static_cast<uint8_t>(~kDirtyTextures);
        if (bind_group != g_cache.bind_group) s.dirty |= kDirtyUniforms;
        g_cache.bind_group = bind_group;
    }

    if ((s.dirty & kDirtyUniforms) || g_cache.uniforms.empty()) {
        g_cache.uniforms = services.push_draw_uniforms(g_cache.pipeline);
        s.dirty &= static_cast<uint8_t>(~kDirtyUniforms);
    }

    update_fog_range(s);
    // The slot counts floats, not bytes: a table at byte offset 256 is passed as 64.
    record.draw_data[2] = g_cache.fog_offset / 4;

    s.dirty &= static_cast<uint8_t>(~kDirtyVertexArrays);
    g_cache.last_format = format;

    record.pipeline_id = g_cache.pipeline.id;
    record.texture_bind_group = g_cache.bind_group;
    record.vertices = vertices;
    record.indices = indices;
    record.uniforms = g_cache.uniforms;
    record.vertex_count = count;
    record.index_count = index_count;
    record.instance_count = instance_count(primitive, count);
    record.dst_alpha = static_cast<uint32_t>(s.dst_alpha);
    services.append_gx_draw(record);
}

// Logs the bytes around a draw whose vertex data run past the range, then ends.
[[noreturn]] void vertex_overrun(const Reader& reader, uint64_t bytes) {
    const uint64_t q = reader.position();
    // The window is 19 bytes before the position and 29 after it, clipped to the data. With q =
    // 100 it covers bytes 81 to 128; last is exclusive, hence last - 1 in the message.
    const uint64_t first = q >= 19 ? q - 19 : 0;
    const uint64_t last = std::min<uint64_t>(q + 29, reader.size());
    kLog.error("  hex dump around draw cmd (pos {}-{}):{}", first, last - 1,
               hex_dump_text(reader.data(), first, last, q - 3));
    kLog.fatal("draw vertex data overrun: need {} bytes at pos {}, have {}", bytes, q,
               reader.size() - q);
}

}  // namespace

// The sum is cached under the format alone, so code that changes vtx_desc or vtx_fmt must also
// invalidate cached_vertex_format. An indexed normal with count kNbt3 carries three indices: an
// 8-bit position index and a 16-bit normal of that kind make 1 + 6 = 7 bytes.
uint16_t vertex_size(uint32_t format) {
    DecodedGXState& s = decoded_state();
    if (s.cached_vertex_format == format) return s.cached_vertex_size;
    uint32_t size = 0;
    // Starts at 0 rather than at the first array attribute, because the attributes below it can
    // take bytes in the stream too.
    for (uint32_t a = 0; a <= kLastArrayAttribute; ++a) {
        const VertexAttrFormat& f = s.vtx_fmt[format & 7][a];
        const bool nbt3 = a == GX_VA_NRM && f.count == kNbt3;
        switch (s.vtx_desc[a]) {
        case 1: size += comp_cnt_count(a, f.count) * comp_type_size(a, f.type); break;
        case 2: size += nbt3 ? 3 : 1; break;
        case 3: size += nbt3 ? 6 : 2; break;
        default: break;
        }
    }
    s.cached_vertex_format = format;
    s.cached_vertex_size = static_cast<uint16_t>(size);
    return s.cached_vertex_size;
}

// Used to reserve space, not to fill it: for the triangle kinds the result is at least what
// generate_indices produces. Quads round up, so 5 vertices reserve 12 indices although only 6 are
// generated, while 4 vertices give 6 in both.
uint32_t triangle_index_count(uint8_t primitive, uint32_t count) {
    switch (primitive) {
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN: return count < 3 ? count : 3 * count - 6;
    case GX_TRIANGLES: return count;
    case GX_QUADS: return ((count + 3) / 2 & ~1u) * 3;
    default: return 3 * count;
    }
}

// Appends to out and returns how many indices were added. For triangle kinds, first is added to
// each index, which lets a merged draw refer to vertices placed behind the record's own. Lines and
// points ignore it and get one fixed quad whatever their count.
uint32_t generate_indices(std::vector<uint16_t>& out, uint8_t primitive, uint32_t first,
                          uint32_t count) {
    uint32_t n;
    switch (primitive) {
    case GX_QUADS: n = count / 4 * 6; break;
    case GX_TRIANGLES: n = count / 3 * 3; break;
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN: n = count < 3 ? 0 : 3 * (count - 2); break;
    case GX_LINES:
    case GX_LINESTRIP:
    case GX_POINTS: n = count == 0 ? 0 : 6; break;
    default: kLog.fatal("unsupported primitive type {}", primitive);
    }
    // Sized once and filled through a pointer: this runs for every vertex.
    const size_t before = out.size();
    out.resize(before + n);
    uint16_t* p = out.data() + before;
    auto add = [&p](uint32_t a, uint32_t b, uint32_t c) {
        p[0] = static_cast<uint16_t>(a);
        p[1] = static_cast<uint16_t>(b);
        p[2] = static_cast<uint16_t>(c);
        p += 3;
    };
    const uint32_t b = first;
    switch (primitive) {
    case GX_QUADS:
        for (uint32_t k = 0; k + 4 <= count; k += 4) {
            // Two triangles share the quad's diagonal: with first = 4 they are 4 5 6 and 6 7 4.
            add(b + k, b + k + 1, b + k + 2);
            add(b + k + 2, b + k + 3, b + k);
        }
        break;
    case GX_TRIANGLES:
        // Whole triangles only, so that indices merged after them stay in step.
        for (uint32_t i = 0; i + 3 <= count; i += 3) add(b + i, b + i + 1, b + i + 2);
        break;
    case GX_TRIANGLESTRIP:
        if (count < 3) break;
        add(b, b + 1, b + 2);
        for (uint32_t j = 3; j < count; ++j) {
            // Every second triangle of a strip runs the other way round, so its first two indices
            // are swapped to keep one winding: five vertices give 0 1 2, then 2 1 3, then 2 3 4.
            if (j & 1) {
                add(b + j - 1, b + j - 2, b + j);
            } else {
                add(b + j - 2, b + j - 1, b + j);
            }
        }
        break;
    case GX_TRIANGLEFAN:
        if (count < 3) break;
        add(b, b + 1, b + 2);
        for (uint32_t j = 3; j < count; ++j) add(b, b + j - 1, b + j);
        break;
    default:  // one quad, drawn once per instance
        if (count == 0) break;
        add(0, 1, 3);
        add(3, 2, 0);
        break;
    }
    return n;
}

// Either extends the previous record or submits a new one. On every return the reader stands just
// past the vertex data, also when the draw is dropped, because the next command begins there.
void draw_vertices(uint8_t primitive, uint8_t format, uint32_t count, Reader& reader) {
    if (!is_known_primitive(primitive)) kLog.fatal("unsupported primitive type {}", primitive);
    DecodedGXState& s = decoded_state();
    RendererServices& services = renderer_services();
    // Widened before multiplying, so that a large count cannot wrap round and pass the overrun
    // check.
    const uint64_t bytes = uint64_t{count} * vertex_size(format);
    if (reader.remaining() < bytes) vertex_overrun(reader, bytes);

    // A draw that forms no primitive adds nothing; kept out of the records, it
    // cannot put the triangle lists that follow it out of step.
    if (draws_nothing(primitive, count)) {
        reader.skip(bytes);
        return;
    }

    DrawRecord* last = nullptr;
    // A merged draw shares the record's pipeline, textures and uniforms, so nothing may be dirty
    // and the format must match. The class test is needed besides the instance test below, because
    // a single line also has one instance.
    if (s.dirty == 0 && !is_line_or_point(primitive) && format == g_cache.last_format &&
        g_cache.primitive_class == 0) {
        last = services.last_gx_draw();
        if (last && last->instance_count != 1) last = nullptr;
        // A plain triangle list takes more triangles only after whole ones.
        if (last && last->index_count == 0 && last->vertex_count % 3 != 0) last = nullptr;
        // Once the record is indexed, its vertices must stay addressable by 16-bit indices.
        const bool becomes_indexed = last && (last->index_count != 0 || primitive != GX_TRIANGLES);
        // 65530 vertices plus 6 are still accepted: the highest index is then 65535.
        if (becomes_indexed && uint64_t{last->vertex_count} + count > kMaxIndexedVertices) last = nullptr;
    }
    const std::span<const uint8_t> data = reader.span(bytes);

    uint64_t index_count;
    if (last) {
        if (last->index_count == 0 && primitive == GX_TRIANGLES) {
            index_count = 0;
        } else {
            // A plain list that becomes indexed must also number the vertices it already holds.
            // With 6 of those and a quad of 4, 6 + 6 = 12 indices are reserved.
            index_count = triangle_index_count(primitive, count) +
                          (last->index_count == 0 ? last->vertex_count : 0);
        }
    } else {
        index_count = primitive == GX_TRIANGLES ? 0 : triangle_index_count(primitive, count);
    }
    if (!reserve_draw_space(bytes, index_count)) {
        // Any dirty bit keeps the next draw from merging and sends it through the full
        // reservation; submit_draw clears this one.
        s.dirty |= kDirtyVertexArrays;
        return;
    }
    // Alignment 1 puts merged vertices directly behind the record's last byte. With alignment 4,
    // three 7-byte vertices would end at 21 and the next would start at 24, so the merged ones
    // would be read 3 bytes off.
    const BufferRange pushed =
        services.push_verts(data.data(), static_cast<uint32_t>(bytes), last ? 1 : 4);

    if (!last) {
        BufferRange indices;
        uint32_t generated = 0;
        if (primitive != GX_TRIANGLES) {
            generated = generate_indices(g_draw_indices, primitive, 0, count);
            indices = push_index_buffer(g_draw_indices, 4);
        }
        submit_draw(primitive, format, count, pushed, indices, generated);
        return;
    }

    // Decided before converting: a record of fewer than three vertices
    // converts to no indices and must still become indexed.
    const bool becomes_indexed = last->index_count != 0 || primitive != GX_TRIANGLES;
    if (last->index_count == 0 && primitive != GX_TRIANGLES) {
        // For 6 plain vertices this writes 0 to 5; a quad merged after them adds 6 7 8 8 9 6 to
        // the same list, and both parts go out in one push.
        last->index_count = generate_indices(g_merge_indices, GX_TRIANGLES, 0, last->vertex_count);
    }
    uint32_t generated = 0;
    if (becomes_indexed) {
        generated = generate_indices(g_merge_indices, primitive, last->vertex_count, count);
        // Indices that continue an existing range must follow it without a gap, like the vertices;
        // a record's first range starts on a multiple of 4.
        const BufferRange pushed_indices = push_index_buffer(g_merge_indices, last->indices.empty() ? 4 : 1);
        if (last->indices.empty()) {
            last->indices = pushed_indices;
        } else {
            last->indices.size += pushed_indices.size;
        }
    }
    last->vertices.size += pushed.size;
    // Raised only after generate_indices has used the old count as the first new index.
    last->vertex_count += count;
    last->index_count += generated;
    services.count_merged_draw();
}

// Takes a ready-made index list. A 7-byte header (opcode, vertex count, index count) is followed
// by the indices and then the vertices, and must be read in that order. The opcode's low three
// bits are the vertex format and the rest the primitive. The indices are pushed as the stream
// holds them.
void draw_indexed(Reader& reader) {
    const uint8_t opcode = reader.u8();
    const uint16_t vertices = reader.u16();
    const uint32_t index_count = reader.u32();
    if ((opcode & 0xF8) != GX_TRIANGLES) {
        kLog.fatal("GX_PLATFORM_DRAW_INDEXED: primitive must be GX_TRIANGLES, got {}", opcode & 0xF8);
    }
    const std::span<const uint8_t> indices = reader.span(uint64_t{index_count} * 2);
    const uint64_t vertex_bytes = uint64_t{vertices} * vertex_size(opcode & 7);
    const std::span<const uint8_t> vertex_data = reader.span(vertex_bytes);
    if (!reserve_draw_space(vertex_bytes, index_count)) return;
    RendererServices& services = renderer_services();
    const BufferRange index_range =
        services.push_indices(indices.data(), static_cast<uint32_t>(indices.size()), 4);
    const BufferRange vertex_range =
        services.push_verts(vertex_data.data(), static_cast<uint32_t>(vertex_bytes), 4);
    if (index_count != 0) {
        submit_draw(GX_TRIANGLES, opcode & 7, vertices, vertex_range, index_range, index_count);
    }
}

// Drops whatever points into the per-frame buffers, so that the next draw pushes it again. The
// resolved pipeline and the built fog tables stay, which spares that draw from computing them
// anew.
void forget_frame_state() {
    g_cache.texture_generation = 0;
    g_cache.uniforms = {};
    g_cache.fog_offset = 0;
    g_cache.fog_valid = false;
    // The per-frame storage buffer starts empty: every array is pushed again.
    for (VertexArray& array : decoded_state().arrays) array.cached = {};
}

// Goes further than forget_frame_state: the pipeline, the fog tables and the decoded state are
// lost as well, so the next draw resolves everything from the start.
void reset() {
    g_cache = SubmissionCache{};
    g_merge_indices.clear();
    g_draw_indices.clear();
    g_fog_tables.clear();
    reset_decoded_state();
}

}  // namespace platform::gx::command_processor
