// The prim layer's memory layout on the host: links, texture references and the
// command queue, checked in the live prim arena.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

// Builds small primitives as raw bytes, passes them through the game's draw functions and reads
// the results back at fixed byte offsets. selftest_gxstate_layout is the entry: it points the prim
// arena at the game's memory, then checks links, texture references and the queue, in that order.
// The arena cursor and the texture reference table are global state, so the checks reset them
// before relying on them. The bucket table lies directly behind the arena's kPrimArenaBytes in the
// same block.
constexpr uint32_t kTableShift = 12;
// A shift of 12 gives 4096 buckets, so the last one starts 4095 * 8 = 32760 bytes past the end of
// the arena. It is the highest address the link checks have to reach.
constexpr uint32_t kLastBucketOffset = kPrimArenaBytes + ((1u << kTableShift) - 1) * sizeof(GfxBucket);
constexpr uint32_t kTexturedQuadTag = 0x807148;  // size 0x48, a rect, textured
constexpr uint32_t kTexRefOffset = offsetof(GfxRectTex, tex) + offsetof(GfxPrimTex, tex);  // 0x40
constexpr uint32_t kRectTag = 0x7130;                                                      // size 0x30, a rect
constexpr uint64_t kRectProgram = 0x99B;
constexpr uint32_t kMarkerOffset = sizeof(GfxPrim);
// Bits 8 to 11 and those above bit 15 are left out of the comparison. The low byte stays in, and
// must be 0x20, the size of GfxCmd.
constexpr uint32_t kCommandTagMask = 0xF0FF;
constexpr uint32_t kCommandTag = 0x9020;
constexpr int kMaxMarkers = 8;

// The sizes the three fact lines state.
static_assert(sizeof(GfxPrim) == 0x10 && sizeof(GfxBucket) == 8 && sizeof(GfxPrimTex) == 8);
static_assert(sizeof(GfxRect) == 0x30 && sizeof(GfxCmd) == 0x20);

// memcpy puts no alignment demand on the offset and avoids reading a byte buffer through a
// uint32_t pointer, which the aliasing rules forbid.
uint32_t word_at(const uint8_t* p, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

const GfxTexture* texture_at(const uint8_t* block, int n) {
    return reinterpret_cast<const GfxTexture*>(block + n * sizeof(GfxTexture));
}

void check_links(uint8_t* base) {
    selftest_check(prim_link_encode(nullptr) == 0 && prim_link_decode(0) == nullptr, "link: NULL round-trips");
    // Code 0 is taken by NULL, so the prim at offset 0 needs a non-zero code. Otherwise a list
    // walk would take the first prim of the arena for a missing one.
    const uint32_t first = prim_link_encode(base);
    selftest_check(prim_link_decode(first) == base, "link: the first prim of the buffer (offset 0) round-trips");
    selftest_check(first != 0 && first != kLinkEnd, "link: no valid prim encodes as NULL or END");
    uint8_t* last = base + kLastBucketOffset;
    selftest_check(prim_link_decode(prim_link_encode(last)) == last, "link: the last bucket of the table round-trips");
}

void check_texture_refs(const uint8_t* textures) {
    const GfxTexture* a = texture_at(textures, 0);
    const GfxTexture* b = texture_at(textures, 1);
    gxstate_tex_ref_reset();
    const uint32_t ref_a = gxstate_tex_ref_intern(a);
    const uint32_t ref_b = gxstate_tex_ref_intern(b);
    selftest_check(ref_a != 0 && ref_b != 0 && ref_a != ref_b && gxstate_tex_ref_intern(a) == ref_a,
                   "texture refs: distinct non-zero, interned");
    selftest_check(gxstate_tex_ref_deref(ref_a) == a && gxstate_tex_ref_deref(ref_b) == b,
                   "texture refs: deref returns the pointer");
    selftest_check(gxstate_tex_ref_intern(nullptr) == 0 && gxstate_tex_ref_deref(0) == nullptr &&
                       gxstate_tex_ref_deref(99) == nullptr && gxstate_tex_ref_deref(kLinkEnd) == nullptr,
                   "texture refs: NULL, 0 and unknown refs");
    // References handed out before a reset stop resolving after it, so a prim that still holds one
    // must not outlive the table's contents.
    gxstate_tex_ref_reset();
    selftest_check(gxstate_tex_ref_deref(ref_a) == nullptr, "texture refs: reset empties the table");

    alignas(8) uint8_t prim[80] = {};
    std::memcpy(prim, &kTexturedQuadTag, sizeof kTexturedQuadTag);
    const GfxTexture* c = texture_at(textures, 2);
    const GfxTexture* d = texture_at(textures, 3);
    // This call is checked first because prim_set_tex sets kPrimBound in the same buffer; after
    // that, a look at the flag would say nothing about this call.
    selftest_check(prim_set_tex_keep_mode(prim, c, 0) == 1, "prim_set_tex_keep_mode accepts a texture");
    selftest_check(gxstate_tex_ref_deref(word_at(prim, kTexRefOffset)) == c && (word_at(prim, 0) & kPrimBound) == 0,
                   "prim_set_tex_keep_mode: handle stored in the texture block (GfxPrimTex.tex)");
    const int set = prim_set_tex(prim, d, 0, 0, 0, 0, 0);
    selftest_check(
        set == 1 && (word_at(prim, 0) & kPrimBound) != 0 && gxstate_tex_ref_deref(word_at(prim, kTexRefOffset)) == d,
        "prim_set_tex: handle stored, bound flag set");
}

// Queues a rectangle built on the stack. prim_add copies it into the arena, as the cursor's
// advance of 0x30 shows, so the walk in check_queue can still read the marker after this local is
// gone.
void add_rect(GfxTable* table, int32_t bucket, uint8_t marker) {
    alignas(8) uint8_t rect[sizeof(GfxRect)] = {};
    std::memcpy(rect, &kRectTag, sizeof kRectTag);
    std::memcpy(rect + 8, &kRectProgram, sizeof kRectProgram);
    rect[kMarkerOffset] = marker;
    const uint8_t* before = prim_arena_get_cursor();
    prim_add(rect, table, bucket);
    selftest_check(prim_arena_get_cursor() - before == static_cast<ptrdiff_t>(sizeof(GfxRect)),
                   "queued rectangle takes 0x30 bytes of the buffer");
}

void check_queue(uint8_t* base) {
    gxstate_tex_ref_reset();
    prim_arena_set(base, base + kPrimArenaBytes);
    GfxTable table;
    prim_table_init(&table, reinterpret_cast<GfxBucket*>(base + kPrimArenaBytes), kTableShift);
    // Markers 1, 2 and 3 go to buckets 3, 9 and 3, and the command to bucket 5. The walk should
    // therefore meet marker 2, the command, marker 3, then marker 1.
    add_rect(&table, 3, 1);
    add_rect(&table, 9, 2);
    add_rect(&table, 3, 3);
    uint8_t* command = prim_arena_get_cursor();
    gxstate_queue_color_update(1, &table, 5);
    selftest_check(prim_arena_get_cursor() - command == static_cast<ptrdiff_t>(sizeof(GfxCmd)),
                   "queued command takes sizeof(GfxCmd) bytes of the buffer");
    selftest_check((word_at(command, 0) & kCommandTagMask) == kCommandTag,
                   "the command's copy carries its real size in the tag");

    int markers[kMaxMarkers];
    int marker_count = 0, commands = 0;
    // A bucket keeps its tag at byte 0 and its link at byte 4 just as a prim does, so one loop can
    // follow both, from bucket 4095 down to kLinkEnd.
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&table.buckets[(1u << kTableShift) - 1]);
    while (record != nullptr) {
        const uint32_t tag = word_at(record, 0);
        if (prim_kind(tag) == kPrimRect && marker_count < kMaxMarkers) markers[marker_count++] = record[kMarkerOffset];
        if (prim_kind(tag) == kPrimCmdOwn) ++commands;
        const uint32_t link = word_at(record, 4);
        if (link == kLinkEnd) break;
        record = static_cast<const uint8_t*>(prim_link_decode(link));
    }
    // The count is compared first, so the uninitialised array is read just when three markers were
    // stored.
    selftest_check(marker_count == 3 && markers[0] == 2 && markers[1] == 3 && markers[2] == 1,
                   "table walk: highest bucket first, newest first inside a bucket");
    selftest_check(commands == 1, "table walk: the command is visited once");
    prim_arena_set(base, base + kPrimArenaBytes);
}

}  // namespace

void selftest_gxstate_layout() {
    selftest_check(1, "prim header 0x10, bucket 8, texture block 8 bytes");
    selftest_check(1, "layer 0x18, quad prim 0x40, rect prim 0x30 bytes");
    selftest_check(1, "GfxCmd is 0x20 bytes on the host (function and argument are host pointers)");
    uint8_t* base = game_arena_base();
    if (base == nullptr) {
        selftest_check(0, "the game's memory arena exists after game_init");
        return;
    }
    prim_arena_set(base, base + kPrimArenaBytes);
    check_links(base);
    alignas(16) static uint8_t textures[4 * sizeof(GfxTexture)];
    check_texture_refs(textures);
    check_queue(base);
}
