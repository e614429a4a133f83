// Prim records, ordering tables, the prim arena, texture references and the EFB
// copy targets. Prims are byte records stored back to back without alignment, so
// every field of a stored prim is read and written through memcpy. Main thread only.
#include <cstdlib>
#include <cstring>

#include "platform/base/align.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/gxstate_internal.h"
#include "port/core/src/game/host/os_layer.h"
#include "platform/os/os_panic.h"

namespace {

// Builds and walks the draw list: prims are copied back to back into an arena and chained into the
// buckets of an ordering table. Setters patch a caller's prim through its tag, prim_add stores the
// copy and links it, and prim_table_draw later follows the links, drawing prims and running queued
// commands in between. Links are 32-bit offsets from the arena's start, so the arena must be set
// before a table is initialised or a prim linked. Textures are named in prims by small numbers
// from a list that prim_layer_reset empties together with the arena. The EFB copy targets go
// through that same list, since they can be used as textures.
constexpr uint32_t kCmdConsoleSize = 0x18;
// Equals sizeof(GfxCmd). Stored commands take this size whatever size byte their tag arrived with.
constexpr uint32_t kCmdHostSize = 0x20;
constexpr uint32_t kRunHeaderTag = 0xA000;
constexpr uint32_t kEmptyTag = 0xF000;
constexpr uint32_t kTerminatorBytes = 16;
constexpr uint32_t kLinkBias = 8;
// Offsets from here up are refused: the largest accepted, 0xFFFFFFF6, encodes with the bias as
// 0xFFFFFFFE, just below kLinkEnd.
constexpr uint32_t kLinkMaxOffset = 0xFFFFFFF7u;
constexpr uint32_t kPrimSizeCap = 512;
constexpr int32_t kDefaultTexOffset = 5;

GfxTable g_main_table{};
// Entry i holds the texture of reference i + 1. Only the pointer is kept, so the texture must live
// until the prims naming it are drawn.
const GfxTexture* g_tex_refs[kTexRefsMax];
int32_t g_tex_ref_count = 0;
GfxCopyTarget* g_copy_targets[kCopyTargets] = {};
PrimLimitCounts g_limits = {};
bool g_texture_limit_reported = false;

// Keeps the four highest buckets apart from ordinary requests. With shift 12, a kPrimTop prim gets
// 4095 for bucket -1 and 4094 otherwise, an untagged prim with -1 gets 4093, and the rest are
// clamped to 4092. Other negative values become huge when made unsigned and so land in 4092 too.
// The table needs at least four buckets for this arithmetic.
uint32_t bucket_for(uint32_t tag, uint32_t shift, int32_t bucket) {
    const uint32_t d = 1u << shift;
    if (tag & kPrimTop) return bucket == -1 ? d - 1 : d - 2;
    if (bucket == -1) return d - 3;
    const uint32_t asked = static_cast<uint32_t>(bucket);
    return asked < d - 4 ? asked : d - 4;
}

// The prim takes over the bucket's old link and the bucket then points at the prim, so within one
// bucket the prim added last is visited first. The oldest prim's link leads on to the next lower
// bucket.
void link_in_front(uint8_t* prim, GfxTable* table, uint32_t index) {
    GfxBucket& head = table->buckets[index];
    store32(prim + 4, head.link);
    head.link = prim_link_encode(prim);
}

// Copies the prim into the arena and links it; false when it does not fit.
bool arena_store(const uint8_t* prim, uint32_t length, GfxTable* table, int32_t bucket, uint8_t** stored) {
    uint8_t* cursor = prim_arena_get_cursor();
    uint8_t* end = prim_arena_end();
    if (cursor == nullptr || static_cast<size_t>(end - cursor) < length) return false;
    const uint32_t even = length & ~1u;
    std::memcpy(cursor, prim, even);
    const uint32_t tag = load32(cursor);
    const uint32_t kind = prim_kind(tag);
    // The size byte must match the space taken, because a walk over the arena steps by it: tag
    // 0x9018 is stored as 0x9020.
    if (kind == kPrimCmdSbl || kind == kPrimCmdOwn) store32(cursor, (tag & ~0xFFu) | kCmdHostSize);
    // Linking has to follow the copy, which would otherwise overwrite the link word with the
    // caller's.
    if (table != nullptr) link_in_front(cursor, table, bucket_for(tag, table->shift, bucket));
    prim_arena_set_cursor(cursor + even);
    *stored = cursor;
    return true;
}

// Unpacks what gxstate_queue_line_width packed: a signed width in the low 16 bits and a signed
// offset above them. A negative width selects both defaults, 6 and 5, whatever offset came with
// it; a negative offset alone selects only the default offset.
void run_line_width(uint64_t argument) {
    int32_t width = static_cast<int16_t>(argument & 0xFFFF);
    int32_t offset = static_cast<int32_t>(static_cast<int64_t>(argument) >> 16);
    if (width < 0) {
        width = kDefaultLineWidth;
        offset = kDefaultTexOffset;
    }
    if (offset < 0) offset = kDefaultTexOffset;
    gxstate_apply_line_width(width, offset);
}
void run_alpha_update(uint64_t argument) { gxstate_apply_alpha_update(argument != 0); }
void run_color_update(uint64_t argument) { gxstate_apply_color_update(argument != 0); }
void run_efb_copy(uint64_t argument) { gxstate_copy_efb_target(static_cast<int32_t>(argument), 0, 1); }

// A shortage is counted once: below 24 free bytes here, and from 24 to 31 in prim_add, which needs
// the full 32.
void queue_command(void (*function)(uint64_t), uint64_t argument, GfxTable* table, int32_t bucket) {
    uint8_t* cursor = prim_arena_get_cursor();
    if (cursor == nullptr || prim_arena_end() - cursor < 24) {
        ++g_limits.prims_dropped;
        return;
    }
    GfxCmd cmd{};
    cmd.tag = (kPrimCmdOwn << kPrimKindShift) | kCmdConsoleSize;
    cmd.function = function;
    cmd.argument = argument;
    prim_add(&cmd, table, bucket);
}

void visit(uint8_t* record);

// Draws the records stored after a run header, which are found by their sizes and not by links. It
// ends at a tag of kind 15, whatever its size byte, or at the end of the arena.
void visit_run(uint8_t* header) {
    uint8_t* prim = header + sizeof(GfxPrim);
    uint8_t* end = prim_arena_end();
    while (prim + 4 <= end) {
        const uint32_t tag = load32(prim);
        if ((tag & 0xFFFF) >= 0xF000) break;
        visit(prim);
        const uint32_t kind = prim_kind(tag);
        // Must agree with the length arena_store used, or the next tag would be read from the
        // middle of a record.
        const uint32_t step = (kind == kPrimCmdSbl || kind == kPrimCmdOwn) ? kCmdHostSize : (tag & 0xFF);
        if (step == 0) break;  // a zero size byte would never reach the terminator
        prim += step;
    }
}

// Handles one record, either reached by a link or lying inside a run. Bucket heads carry an empty
// tag, so they pass through here without drawing.
void visit(uint8_t* record) {
    const uint32_t tag = load32(record);
    const uint32_t kind = prim_kind(tag);
    if (kind == kPrimCmdSbl || kind == kPrimCmdOwn) {
        GfxCmd cmd;
        // Copied out because a stored record may lie at an address not aligned for the function
        // pointer.
        std::memcpy(&cmd, record, sizeof cmd);
        // Returning before the hand-over leaves the GX state's ownership as it was.
        if (cmd.function == nullptr) return;
        if (kind == kPrimCmdSbl) gxstate_walk_give_to_sbl();
        else gxstate_walk_take_back();
        cmd.function(cmd.argument);
        return;
    }
    if (kind == kPrimRun) {
        visit_run(record);
        return;
    }
    if (kind == kPrimEmpty) return;
    gxstate_walk_take_back();
    prim_draw_now(record);
}

}  // namespace

// Modes outside 0 to 3 give 0. Mode 4 has no word; prim_set_blend treats it as blending off.
uint16_t prim_blend_word(int32_t mode) {
    static constexpr uint16_t kWords[4] = {0x541, 0x141, 0x113, 0x031};
    return (mode >= 0 && mode < 4) ? kWords[mode] : 0;
}

int prim_set_blend(void* prim, int32_t mode) {
    uint8_t* p = static_cast<uint8_t*>(prim);
    uint32_t tag = load32(p);
    if (mode == 4) {
        store32(p, tag & ~kPrimBlend);
        return 1;
    }
    if (prim_kind(tag) == kPrimEmpty) return 0;
    const uint16_t word = prim_blend_word(mode);
    return prim_set_blend_word(prim, &word);
}

// The word goes right behind the vertex stream, which is the blend field in both layouts. For a
// GfxRect that is 16 + 28 = 44, the offset of its blend; for a textured prim it is the start of
// the texture block. The tag must therefore already hold the final vertex count, colour and
// texture bits.
int prim_set_blend_word(void* prim, const uint16_t* word) {
    uint8_t* p = static_cast<uint8_t*>(prim);
    const uint32_t tag = load32(p);
    if (prim_kind(tag) == kPrimEmpty || word == nullptr) return 0;
    store16(p + sizeof(GfxPrim) + prim_stream_bytes(tag), *word);
    store32(p, tag | kPrimBlend);
    return 1;
}

// The position matrix slot, 0 to 7, sits in tag bits 16 to 18.
int prim_set_matrix(void* prim, uint32_t slot) {
    uint8_t* p = static_cast<uint8_t*>(prim);
    const uint32_t tag = load32(p);
    if (prim_kind(tag) == kPrimEmpty || slot > 7) return 0;
    store32(p, (tag & ~(7u << 16)) | (slot << 16));
    return 1;
}

// Bit n of a non-negative value lands in tag bit n + 12, so 0x1000 sets kPrimBlend. Bits are only
// added, and the value's low four bits fall on the kind, so they must be 0 to leave it alone. A
// negative value clears the blend, bound and copy-first bits and the top four, but keeps
// kPrimLayers.
int prim_set_flags(void* prim, int32_t value) {
    uint8_t* p = static_cast<uint8_t*>(prim);
    const uint32_t tag = load32(p);
    if (prim_kind(tag) == kPrimEmpty) return 0;
    if (value >= 0) store32(p, tag | (static_cast<uint32_t>(value) << 12));
    else store32(p, tag & ~(kPrimBlend | kPrimBound | kPrimCopyFirst | 0xF0000000u));
    return 1;
}

namespace {
// Shared by the texture setters: writes the reference into the texture block and the slot into tag
// bits 20 to 22. Unbound, it clears kPrimBound and leaves the wrap and filter bytes untouched.
// When the reference list is full the block gets reference 0 and the answer is still 1.
int set_texture(uint8_t* p, const GfxTexture* texture, uint32_t slot, bool bound, uint8_t wrap, uint8_t filter) {
    uint32_t tag = load32(p);
    if (prim_kind(tag) == kPrimEmpty || !(tag & kPrimTextured) || texture == nullptr || slot > 7) return 0;
    uint8_t* block = p + sizeof(GfxPrim) + prim_stream_bytes(tag);
    store32(block + 4, gxstate_tex_ref_intern(texture));
    if (bound) {
        block[2] = wrap;
        block[3] = filter;
    }
    tag = (tag & ~(7u << 20)) | (slot << 20);
    tag = bound ? (tag | kPrimBound) : (tag & ~kPrimBound);
    // A new texture sets the layer count back to 0, so prim_set_layers has to be called after the
    // texture setter.
    if (tag & kPrimLayers) tag &= ~(3u << 10);
    store32(p, tag);
    return 1;
}
}  // namespace

// Each mode is cut to four bits and packed in pairs: wrap_s 1 with wrap_t 2 gives 0x21.
int prim_set_tex(void* prim, const GfxTexture* texture, uint32_t slot, uint32_t wrap_s, uint32_t wrap_t,
                 uint32_t min_filter, uint32_t mag_filter) {
    const uint8_t wrap = static_cast<uint8_t>(((wrap_t & 0xF) << 4) | (wrap_s & 0xF));
    const uint8_t filter = static_cast<uint8_t>(((mag_filter & 0xF) << 4) | (min_filter & 0xF));
    return set_texture(static_cast<uint8_t*>(prim), texture, slot, true, wrap, filter);
}

int prim_set_tex_keep_mode(void* prim, const GfxTexture* texture, uint32_t slot) {
    return set_texture(static_cast<uint8_t*>(prim), texture, slot, false, 0, 0);
}

namespace {
// The cast relies on a copy target starting with the same image and palette pointers as a texture.
// A bad index or an empty slot gives null, which set_texture refuses.
const GfxTexture* copy_texture(int32_t target) {
    return reinterpret_cast<const GfxTexture*>(gxstate_copy_target_get(target));
}
}  // namespace

int prim_set_copy_tex(void* prim, int32_t target, uint32_t slot) {
    return prim_set_tex_keep_mode(prim, copy_texture(target), slot);
}

int prim_set_copy_tex_mode(void* prim, int32_t target, uint32_t slot, uint32_t wrap_s, uint32_t wrap_t,
                           uint32_t min_filter, uint32_t mag_filter) {
    return prim_set_tex(prim, copy_texture(target), slot, wrap_s, wrap_t, min_filter, mag_filter);
}

int prim_set_main_copy_tex(void* prim, uint32_t slot) { return prim_set_copy_tex(prim, 0, slot); }

// Stores a count of 0 to 2 in tag bits 10 and 11, and only for prims that carry both the textured
// and the layers bit.
int prim_set_layers(void* prim, uint32_t count) {
    uint8_t* p = static_cast<uint8_t*>(prim);
    const uint32_t tag = load32(p);
    if (prim_kind(tag) == kPrimEmpty || count > 2) return 0;
    if ((tag & (kPrimTextured | kPrimLayers)) != (kPrimTextured | kPrimLayers)) return 0;
    store32(p, (tag & ~(3u << 10)) | (count << 10));
    return 1;
}

// Counts one colour or one per vertex, 12 bytes of position per vertex and 8 of texture
// coordinates when textured. For kQuadTexTag, with 4 vertices, that is 4 + 48 + 32 = 84, so the
// texture block starts at 16 + 84 = 100.
uint32_t prim_stream_bytes(uint32_t tag) {
    const uint32_t n = prim_vertex_count(tag);
    const uint32_t colours = (tag & kPrimPerVertexColour) ? 4 * n : 4;
    return colours + 12 * n + ((tag & kPrimTextured) ? 8 * n : 0);
}

uint32_t prim_size(const void* prim) {
    const uint32_t tag = load32(static_cast<const uint8_t*>(prim));
    const uint32_t n = prim_vertex_count(tag);
    // One position is left out here and comes back in the constants below: 36 is the header, that
    // position and the texture block, 28 the header and the position.
    uint32_t size = 12 * (n - 1) + ((tag & kPrimPerVertexColour) ? 4 * n : 4) + ((tag & kPrimTextured) ? 8 * n : 0);
    if (tag & kPrimTextured) {
        size += 36;
        const uint32_t layers = (tag >> 10) & 3;
        if ((tag & kPrimLayers) && layers != 0) size += layers * (8 + 8 * n);
    } else {
        size += 28;
        // The size is a multiple of 4 at this point, so setting this bit adds exactly the two
        // bytes of the blend word.
        if (tag & kPrimBlend) size |= 2;
    }
    const uint32_t declared = tag & 0xFF;
    if (declared > size) size = declared;
    return size < kPrimSizeCap ? size : kPrimSizeCap;
}

// Stores a copy, so the caller's prim may be a local. For a command 32 bytes are read from it
// whatever its size byte says; for others the size byte is the length, rounded down to even.
void prim_add(const void* prim, GfxTable* table, int32_t bucket) {
    const uint8_t* p = static_cast<const uint8_t*>(prim);
    const uint32_t tag = load32(p);
    const uint32_t kind = prim_kind(tag);
    if (kind == kPrimEmpty) return;
    const bool command = kind == kPrimCmdSbl || kind == kPrimCmdOwn;
    if (!command) prim_program_note(tag, load64(p + 8));
    uint8_t* stored = nullptr;
    if (!arena_store(p, command ? kCmdHostSize : (tag & 0xFF), table, bucket, &stored)) {
        ++g_limits.prims_dropped;
        return;
    }
    // The tint works on the stored copy, leaving the caller's prim with its own colours.
    if (!command) gxstate_skin_tint(stored);
}

// Opens a run: prims then added with a null table follow the header directly, and prim_link_table
// closes the run and links it as one entry. Room is asked for the header and a terminator
// together, 32 bytes.
void* prim_queue_break() {
    uint8_t* cursor = prim_arena_get_cursor();
    if (cursor == nullptr || prim_arena_end() - cursor < 32) return cursor;
    const GfxPrim header{kRunHeaderTag, 0, 0};
    std::memcpy(cursor, &header, sizeof header);
    prim_arena_set_cursor(cursor + sizeof header);
    return cursor;
}

void prim_link_table(void* prim, GfxTable* table, int32_t bucket) {
    uint8_t* cursor = prim_arena_get_cursor();
    if (cursor == nullptr || prim_arena_end() - cursor < static_cast<ptrdiff_t>(kTerminatorBytes)) return;
    if (table != nullptr && prim != nullptr) {
        // Tag 0 is passed, so a run never gets the two kPrimTop buckets. Unlike prims linked one
        // by one, the prims of a run are drawn in the order they were added.
        link_in_front(static_cast<uint8_t*>(prim), table, bucket_for(0, table->shift, bucket));
    }
    const GfxPrim terminator{kEmptyTag, 0, 0};
    std::memcpy(cursor, &terminator, sizeof terminator);
    prim_arena_set_cursor(cursor + kTerminatorBytes);
}

// Width 6 and offset 5 pack to 0x50006. The width is masked to 16 bits so that a negative one does
// not spill into the offset.
void gxstate_queue_line_width(int32_t width, int32_t offset, GfxTable* table, int32_t bucket) {
    const uint64_t argument = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(width))) & 0xFFFF;
    queue_command(&run_line_width, argument | (static_cast<uint64_t>(static_cast<int64_t>(offset)) << 16), table,
                  bucket);
}

void gxstate_queue_alpha_update(int32_t on, GfxTable* table, int32_t bucket) {
    queue_command(&run_alpha_update, on ? 1 : 0, table, bucket);
}

void gxstate_queue_color_update(int32_t on, GfxTable* table, int32_t bucket) {
    queue_command(&run_color_update, on ? 1 : 0, table, bucket);
}

void gxstate_queue_efb_copy(int32_t target, GfxTable* table, int32_t bucket) {
    // Checked when queued, so a bad index takes no arena space.
    if (target < 0 || target >= kCopyTargets) return;
    queue_command(&run_efb_copy, static_cast<uint64_t>(target), table, bucket);
}

// Chains each bucket to the one below it and ends the chain at bucket 0. The main table starts at
// arena offset 0xC0000, so bucket 1 links to 0xC0008 (bucket 0) and bucket 2 to 0xC0010 (bucket
// 1).
void prim_table_init(GfxTable* table, GfxBucket* buckets, uint32_t shift) {
    table->buckets = buckets;
    table->shift = shift;
    const uint32_t count = 1u << shift;
    buckets[0] = GfxBucket{kEmptyTag, kLinkEnd};
    // Called only for its range check: the second highest bucket is the furthest one linked to,
    // and the loop below computes its links without checking.
    if (count > 1) prim_link_encode(&buckets[count - 2]);  // the whole range must be linkable
    const uint32_t first = count > 1 ? prim_link_encode(&buckets[0]) : 0;
    for (uint32_t i = 1; i < count; ++i) buckets[i] = GfxBucket{kEmptyTag, first + (i - 1) * static_cast<uint32_t>(sizeof(GfxBucket))};
}

GfxTable* prim_get_main_table() { return &g_main_table; }

// The bias of 8 keeps the arena's first byte apart from the null link 0. Only the start and the
// offset's range are checked, not the arena's end, because the main table lies behind that end and
// must be linkable.
uint32_t prim_link_encode(const void* pointer) {
    if (pointer == nullptr) return 0;  // the null link
    const uint8_t* begin = prim_arena_begin();
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(begin);
    if (begin == nullptr || p < begin || offset >= kLinkMaxOffset) {
        OSPanicAbort("gxstate", 1744, "gxstate: prim outside the arena cannot be linked");
    }
    return static_cast<uint32_t>(offset) + kLinkBias;
}

void* prim_link_decode(uint32_t link) {
    if (link == 0 || link == kLinkEnd) return nullptr;
    return prim_arena_begin() + (link - kLinkBias);
}

// Walks from the highest bucket down to bucket 0, so higher buckets are drawn earlier and lower
// ones over them.
void prim_table_draw(GfxTable* table) {
    if (table == nullptr || table->buckets == nullptr) return;
    uint8_t* record = reinterpret_cast<uint8_t*>(&table->buckets[(1u << table->shift) - 1]);
    while (record != nullptr) {
        // Read before the visit, so the next step does not depend on what a draw or a command does
        // to this record.
        const uint32_t link = load32(record + 4);
        visit(record);
        if (link == kLinkEnd) break;
        record = static_cast<uint8_t*>(prim_link_decode(link));
    }
}

// The base must offer 0xC0000 + 0x8000 bytes, aligned for GfxBucket. The arena is set first
// because the table's links are encoded against its start.
void prim_layer_reset(uint8_t* base) {
    prim_arena_set(base, base + kPrimArenaBytes);
    prim_table_init(&g_main_table, reinterpret_cast<GfxBucket*>(base + kPrimArenaBytes), kMainTableShift);
    gxstate_tex_ref_reset();
}

// Equal pointers share a reference. The search comes before the limit test, so textures already
// listed still work in a full frame.
uint32_t gxstate_tex_ref_intern(const GfxTexture* texture) {
    if (texture == nullptr) return 0;
    for (int32_t i = 0; i < g_tex_ref_count; ++i) {
        if (g_tex_refs[i] == texture) return static_cast<uint32_t>(i + 1);
    }
    // A frame with more distinct textures than the list holds (mods can bring
    // many) loses the newest ones' prims, counted and reported once, rather than
    // stopping the game.
    if (g_tex_ref_count >= kTexRefsMax) {
        ++g_limits.textures_refused;
        if (!g_texture_limit_reported) {
            g_texture_limit_reported = true;
            os_report("gxstate: more than %d textures in one frame\n", kTexRefsMax);
        }
        return 0;
    }
    g_tex_refs[g_tex_ref_count++] = texture;
    return static_cast<uint32_t>(g_tex_ref_count);
}

// A reference holds only until the next reset; after that the same number can name a different
// texture.
const GfxTexture* gxstate_tex_ref_deref(uint32_t reference) {
    if (reference == 0 || reference > static_cast<uint32_t>(g_tex_ref_count)) return nullptr;
    return g_tex_refs[reference - 1];
}

void gxstate_tex_ref_reset() { g_tex_ref_count = 0; }

PrimLimitCounts prim_limit_counts() { return g_limits; }

// Only the message is allowed again; the counts run on.
void prim_limit_reports_reset() { g_texture_limit_reported = false; }

// Checks that a vertex program uses only known codes, has nothing after its first zero nibble and
// holds one position per vertex. kQuadTexProgram has four 9s, matching the 4 vertices of
// kQuadTexTag. Kinds from 7 up pass unchecked.
int prim_program_check(uint32_t tag, uint64_t program) {
    if (prim_kind(tag) >= 7) return 1;
    if (program == 0) return 0;
    uint32_t positions = 0;
    int nibble = 0;
    for (; nibble < 16; ++nibble) {
        const uint32_t code = (program >> (4 * nibble)) & 0xF;
        if (code == 0) break;
        if (code != 9 && code != 11 && code != 13) return 0;
        if (code == 9) ++positions;
    }
    // The test for 16 comes first, as shifting a 64-bit value by 64 is undefined.
    if (nibble < 16 && (program >> (4 * nibble)) != 0) return 0;
    return positions == prim_vertex_count(tag) ? 1 : 0;
}


GfxCopyTarget* gxstate_copy_target_get(int32_t index) {
    return (index >= 0 && index < kCopyTargets) ? g_copy_targets[index] : nullptr;
}

namespace {

// One heap block holds the record and, from the next multiple of 32, the image bytes, so a single
// free releases both. The image pointer refers into the record itself, so a target must not be
// copied by value.
GfxCopyTarget* copy_target_new(uint32_t format) {
    const uint32_t bytes = GXComputeTexDataSize(kFrameWidth, kFrameHeight, format, 0, 0);
    const uint32_t header = platform::align_up(uint32_t{sizeof(GfxCopyTarget)}, 32u);
    auto* target = static_cast<GfxCopyTarget*>(os_heap_alloc(static_cast<int32_t>(header + bytes)));
    if (target == nullptr) return nullptr;
    *target = GfxCopyTarget{};
    target->image = &target->header;
    target->palette = nullptr;
    target->header.height = kFrameHeight;
    target->header.width = kFrameWidth;
    target->header.format = format;
    target->header.data = reinterpret_cast<uint8_t*>(target) + header;
    return target;
}
}  // namespace

int gxstate_copy_target_create_main(uint32_t format) {
    if (g_copy_targets[0] != nullptr) return 0;
    g_copy_targets[0] = copy_target_new(format);
    return g_copy_targets[0] != nullptr ? 1 : 0;
}

int gxstate_copy_targets_create() {
    // Slot 1 stands for all three, which works because they are entered together and only once
    // every allocation has succeeded.
    if (g_copy_targets[1] != nullptr) return 0;
    static constexpr uint32_t kFormats[3] = {4, 19, 5};
    GfxCopyTarget* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        made[i] = copy_target_new(kFormats[i]);
        if (made[i] == nullptr) {
            for (GfxCopyTarget* target : made) {
                if (target != nullptr) os_heap_free(target);
            }
            return 0;
        }
    }
    for (int i = 0; i < 3; ++i) g_copy_targets[i + 1] = made[i];
    return 1;
}

// Ownership goes with the pointer: the caller holds the returned target. Prims set up earlier
// still refer to it through the texture list, so it must outlive their drawing.
GfxCopyTarget* gxstate_copy_target_swap(int32_t index, GfxCopyTarget* target) {
    if (index < 0 || index >= kCopyTargets) return nullptr;
    GfxCopyTarget* before = g_copy_targets[index];
    g_copy_targets[index] = target;
    return before;
}

// Frees whatever the slots hold, so a swapped-in target that did not come from os_heap_alloc has
// to be swapped out first.
void gxstate_copy_targets_free() {
    for (GfxCopyTarget*& target : g_copy_targets) {
        if (target != nullptr) os_heap_free(target);
        target = nullptr;
    }
}
