/*
 * Turns big-endian file data with 32-bit offsets into host structures with native numbers and real
 * pointers, guided by type descriptors. Opening indexes the bytes in place and links the archive
 * into g_open. archive_translate then starts at one offset, and translate_block, convert_fields
 * and convert_pointer recurse through what it reaches. Indexes by offset and type let shared and
 * cyclic targets meet one host copy. Raw data and text are pointed to inside the file bytes, which
 * must therefore outlive their users. archive_release empties the working tables but keeps the
 * host structures, which last until archive_close.
 */
#include "port/core/src/gamedata/sbl_archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"

namespace {

using platform::load_be16;
using platform::load_be32;

// Offsets in the file count from the end of this header, not from the file's start.
constexpr size_t kHeaderBytes = 32;
// Keeps the size and all offsets of a raw buffer within 32 bits.
constexpr size_t kMaxRaw = 0x7FFFFFF0;

// A zeroed heap piece, filled from the front. It is never resized or moved, because host
// structures point into it.
struct HostChunk {
    uint8_t* bytes;
    size_t used;
    size_t capacity;
};

// A translated stretch of file data, kept for the type counts and archive_block_type_at. A whole
// array is one block.
struct Block {
    uint32_t offset;
    uint32_t bytes;
    const SblTypeDesc* type;
};

// The count includes elements taken over from a joined array. Records move when the vector grows,
// so others refer to them by index; host stays where it is.
struct ArrayRecord {
    uint32_t offset;
    uint32_t count;
    const SblTypeDesc* type;
    uint8_t* host;
};

// A reference whose target may be translated later than the field itself. The field lies in host
// memory, which does not move, so its address stays good until archive_translate settles it.
struct Deferred {
    void** field;
    uint32_t target;
};

// The bytes from a raw pointer's target to the next relocation target, or to the data's end.
struct Extent {
    uint32_t offset;
    uint32_t length;
};

// One offset can be read as several types, or as a single structure and as a list. Each reading
// has its own host copy, so all three parts make up the key.
struct IndexKey {
    uint32_t offset;
    uint32_t kind;
    const SblTypeDesc* type;
    bool operator==(const IndexKey& o) const { return offset == o.offset && kind == o.kind && type == o.type; }
};

// Equality decides a match, so a collision costs only time. The descriptor's low address bits vary
// little because of alignment and are shifted out.
struct IndexHash {
    size_t operator()(const IndexKey& k) const {
        return size_t((uint64_t{k.offset} * 0x9E3779B1ull) ^ (uint64_t{k.kind} * 0x9E37ull) ^
                      (reinterpret_cast<uintptr_t>(k.type) >> 4));
    }
};

constexpr uint32_t kIndexStruct = 1, kIndexArray = 2, kIndexTable = 3, kIndexArrayTable = 4;

}  // namespace

// The file bytes belong to the caller, the chunks to the archive. Tables kept per word have one
// entry for four data bytes: offset 0x40 is entry 16.
struct SblArchive {
    const uint8_t* file = nullptr;
    size_t file_size = 0;
    const uint8_t* data = nullptr;
    uint32_t data_size = 0;
    std::vector<uint32_t> relocations;
    // What the relocated words point to, sorted and without duplicates, so that distance_count can
    // search it.
    std::vector<uint32_t> targets;
    std::vector<uint8_t> relocated;   // one per word (a byte map: simple and fast enough)
    // Set once a pointer field has read the word. A relocated word left unset is a pointer that no
    // descriptor has reached.
    std::vector<uint8_t> explained;
    std::vector<const SblTypeDesc*> word_types;
    // The structure translate_block made at a word, used to settle deferred references. Array
    // elements are not entered here.
    std::vector<void*> word_hosts;
    std::vector<Deferred> deferred;
    std::vector<ArrayRecord> arrays;
    std::vector<std::pair<uint32_t, uint32_t>> publics;
    const char* strings = nullptr;
    size_t strings_bytes = 0;
    std::unordered_map<IndexKey, void*, IndexHash> index;
    std::unordered_map<IndexKey, size_t, IndexHash> array_index;   // into arrays
    std::unordered_map<const void*, int64_t> table_entries;        // of the host pointer tables
    std::vector<Block> blocks;
    bool blocks_sorted = true;
    std::vector<HostChunk> chunks;   // in allocation order
    SblArchiveStats stats{};
    bool raw = false;
    uint32_t base = 0;
    // Memory lent by the caller, used before any chunk and not freed here.
    uint8_t* arena = nullptr;
    size_t arena_size = 0;
    size_t arena_used = 0;
    bool arena_overflow = false;
    std::vector<Extent> extents;
    bool extents_sorted = true;
    bool released = false;
    // How many translations are nested now; each level is a level of real recursion, so
    // kSblMaxDepth bounds the stack.
    int32_t depth = 0;
    SblArchive* next = nullptr;
};

namespace {

// Newest first. The list has no lock, so opening, closing and address lookups must not overlap in
// time.
SblArchive* g_open = nullptr;

// Hands out memory in multiples of 16 bytes, from the arena while it fits and otherwise from the
// last chunk. Single pieces are not given back; the chunks go together in archive_close. Returns
// null when the heap is exhausted.
void* host_alloc(SblArchive* ctx, size_t bytes) {
    const size_t rounded = platform::align_up(bytes, 16);
    ctx->stats.host_bytes += rounded;
    if (ctx->arena != nullptr) {
        if (rounded <= ctx->arena_size - ctx->arena_used) {
            void* p = ctx->arena + ctx->arena_used;
            ctx->arena_used += rounded;
            return p;
        }
        // The request goes to the heap instead. Later, smaller ones may still fit the arena, so a
        // structure tree can lie in both.
        ctx->arena_overflow = true;
    }
    if (ctx->chunks.empty() || rounded > ctx->chunks.back().capacity - ctx->chunks.back().used) {
        // A quarter of the data size, at most 0xFC000, plus 0x4000: data of 1,000,000 bytes gives
        // 250,000 + 16,384 = 266,384. A larger single request gets a chunk of its own size.
        const size_t capacity =
            std::max(rounded, std::min(size_t(ctx->data_size) / 4, size_t(0xFC000)) + size_t(0x4000));
        auto* bytes_ptr = static_cast<uint8_t*>(std::calloc(1, capacity));
        if (bytes_ptr == nullptr) return nullptr;
        ctx->chunks.push_back({bytes_ptr, 0, capacity});
    }
    HostChunk& chunk = ctx->chunks.back();
    void* p = chunk.bytes + chunk.used;
    chunk.used += rounded;
    return p;
}

// In an archive the relocation table decides, so a relocated word holding 0 points to data offset
// 0 and is not null. Raw data has no table: there, a word other than 0 is taken as a pointer.
bool is_pointer_word(const SblArchive* ctx, uint64_t w) {
    if (w + 4 > ctx->data_size) return false;
    if (ctx->raw) return load_be32(ctx->data + w) != 0;
    return (w & 3) == 0 && ctx->relocated[w / 4] != 0;
}

void mark_explained(SblArchive* ctx, uint64_t w) {
    if (w + 4 <= ctx->data_size) ctx->explained[w / 4] = 1;
}

// How many units fit between v and the next relocation target above it. With targets 0x100 and
// 0x140, v = 0x100 and unit 16 give 4. Raw data has no targets, so its distance runs to the data's
// end.
uint32_t distance_count(const SblArchive* ctx, uint32_t v, uint32_t unit) {
    auto it = std::upper_bound(ctx->targets.begin(), ctx->targets.end(), v);
    const uint32_t end = it == ctx->targets.end() ? ctx->data_size : *it;
    return unit == 0 ? 0 : (end - v) / unit;
}

void* translate_block(SblArchive* ctx, const SblTypeDesc* type, uint32_t a);
void* translate_array(SblArchive* ctx, const SblTypeDesc* type, uint32_t a, int64_t count);

// Copies one scalar field, turning 16 and 32-bit values to host order. A field that would pass the
// data's end is left untouched as a whole.
void convert_scalars(SblArchive* ctx, const SblFieldDesc& f, uint32_t a, uint8_t* host, bool count_relocated) {
    static constexpr uint8_t kWidth[7] = {1, 1, 2, 2, 4, 4, 4};
    const uint32_t width = kWidth[f.kind];
    const uint64_t start = uint64_t{a} + f.file_offset;
    const uint64_t bytes = uint64_t{width} * f.count;
    if (start + bytes > ctx->data_size) return;
    const uint8_t* src = ctx->data + start;
    uint8_t* dst = host + f.host_offset;
    for (uint32_t i = 0; i < f.count; ++i) {
        if (width == 1) {
            dst[i] = src[i];
        } else if (width == 2) {
            const uint16_t v = load_be16(src + 2 * i);
            std::memcpy(dst + 2 * i, &v, 2);
        } else {
            const uint32_t v = load_be32(src + 4 * i);
            std::memcpy(dst + 4 * i, &v, 4);
        }
    }
    if (!count_relocated || ctx->raw) return;
    // A relocated word under a number suggests that the descriptor misses a pointer. Partly
    // covered words count too: 4 bytes from offset 6 touch the words at 4 and 8.
    for (uint64_t w = start & ~uint64_t{3}; w < start + bytes; w += 4)
        if (w + 4 <= ctx->data_size && ctx->relocated[w / 4]) ++ctx->stats.relocated_scalars;
}

// Builds a host table of full-width pointers from a table of 32-bit words. The size callback gives
// the entry count; without one, or when it answers below zero, the table is scanned to its null,
// so two pointers and a null make 3 entries.
void* convert_table(SblArchive* ctx, const SblFieldDesc& f, uint32_t v, const uint8_t* host) {
    const uint32_t kind = f.form == kSblPointerTable ? kIndexTable : kIndexArrayTable;
    int64_t entries = -1;
    if (f.size != nullptr) {
        entries = f.size(host);
        if (entries == 0) return nullptr;
    }
    // A table met again is shared only when it already holds as many entries as
    // this field counts: a reader trusts its own count.
    auto found = ctx->index.find({v, kind, f.child});
    if (found != ctx->index.end() && (entries < 0 || ctx->table_entries[found->second] >= entries))
        return found->second;
    if (entries < 0) {
        // The terminator counts as an entry; a table that meets the data's end
        // first counts one more than fits and is refused below, since readers
        // walk a table to its first null.
        entries = 0;
        bool terminated = false;
        for (uint64_t w = v; w + 4 <= ctx->data_size && !terminated; w += 4) {
            ++entries;
            terminated = !is_pointer_word(ctx, w) && load_be32(ctx->data + w) == 0;
        }
        if (!terminated) ++entries;
    }
    if (uint64_t{v} + 4 * uint64_t(entries) > ctx->data_size) return nullptr;
    auto** table = static_cast<void**>(host_alloc(ctx, sizeof(void*) * size_t(entries)));
    if (table == nullptr) return nullptr;
    // Entered before the entries are translated, so a target that leads back here finds this table
    // instead of recursing. A longer table replaces a shorter one in the index, while fields
    // already set keep the shorter.
    ctx->index[{v, kind, f.child}] = table;
    ctx->table_entries[table] = entries;
    for (int64_t e = 0; e < entries; ++e) {
        const uint64_t w = uint64_t{v} + 4 * uint64_t(e);
        const uint32_t word = load_be32(ctx->data + w);
        if (!is_pointer_word(ctx, w)) {
            table[e] = nullptr;
            if (word != 0) ++ctx->stats.unrelocated_pointers;
            continue;
        }
        mark_explained(ctx, w);
        // Raw pointers are addresses relative to base: with base 0x80000000, the word 0x80000120
        // becomes offset 0x120.
        const uint32_t target = ctx->raw ? word - ctx->base : word;
        if (target >= ctx->data_size) {
            table[e] = nullptr;
        } else if (f.child == nullptr) {
            table[e] = const_cast<uint8_t*>(ctx->data + target);
        } else if (f.form == kSblPointerTable) {
            table[e] = translate_block(ctx, f.child, target);
        } else {
            table[e] = translate_array(ctx, f.child, target, -1);
        }
    }
    return table;
}

// Writes one host pointer. Each path stores a value, and one that cannot be followed is stored as
// null, so readers never see the file's 32-bit word.
void convert_pointer(SblArchive* ctx, const SblFieldDesc& f, uint32_t a, uint8_t* host) {
    const uint64_t w = uint64_t{a} + f.file_offset;
    void* result = nullptr;
    void** slot = reinterpret_cast<void**>(host + f.host_offset);
    if (w + 4 > ctx->data_size) {
        std::memcpy(slot, &result, sizeof result);
        return;
    }
    uint32_t v = load_be32(ctx->data + w);
    if (!is_pointer_word(ctx, w)) {
        if (v != 0) ++ctx->stats.unrelocated_pointers;
        std::memcpy(slot, &result, sizeof result);
        return;
    }
    if (ctx->raw) v -= ctx->base;
    mark_explained(ctx, w);
    if (v >= ctx->data_size) {
        ++ctx->stats.unrelocated_pointers;
        std::memcpy(slot, &result, sizeof result);
        return;
    }
    const uint8_t* in_file = ctx->data + v;
    switch (f.form) {
        case kSblStruct:
            result = f.child ? translate_block(ctx, f.child, v) : nullptr;
            break;
        // The count comes from the size callback, else from the distance to the next target if the
        // descriptor asks for it, else from scanning in translate_array.
        case kSblArray: {
            if (f.child == nullptr) break;
            int64_t count = -1;
            if (f.size != nullptr)
                count = f.size(host);
            else if (f.flags & kSblFlagExtent)
                count = distance_count(ctx, v, f.child->file_size);
            result = translate_array(ctx, f.child, v, count);
            break;
        }
        case kSblPointerTable:
        case kSblArrayTable:
            result = convert_table(ctx, f, v, host);
            break;
        case kSblRaw: {
            result = const_cast<uint8_t*>(in_file);
            ++ctx->stats.raw_pointers;
            if (f.size != nullptr) {
                const int64_t b = f.size(host);
                if (b > 0 && uint64_t{v} + uint64_t(b) <= ctx->data_size) ctx->stats.raw_bytes += uint64_t(b);
            }
            if (f.flags & kSblFlagExtent) {
                // The file address is stored as it is, so archive_array_extent can later find this
                // length from the pointer alone.
                ctx->extents.push_back({v, distance_count(ctx, v, 1)});
                ctx->extents_sorted = false;
                ++ctx->stats.extents;
            }
            break;
        }
        case kSblText:
            result = const_cast<uint8_t*>(in_file);
            break;
        case kSblReference:
            result = const_cast<uint8_t*>(in_file);
            // The file address stands in until the rest is translated. Following the reference now
            // could reach its target before the field that owns it does.
            ctx->deferred.push_back({slot, v});
            break;
        default:
            ++ctx->stats.opaque_pointers;
            result = const_cast<uint8_t*>(in_file);
            break;
    }
    std::memcpy(slot, &result, sizeof result);
}

// The order of the three passes matters: select and size callbacks read the host structure. Plain
// scalars come first, then the scalars they select, and pointers last, when the counts and
// selectors they depend on are in place.
void convert_fields(SblArchive* ctx, const SblTypeDesc* type, uint32_t a, uint8_t* host) {
    for (uint32_t i = 0; i < type->field_count; ++i) {
        const SblFieldDesc& f = type->fields[i];
        if (f.kind < kSblPointer && f.select == nullptr) convert_scalars(ctx, f, a, host, true);
    }
    for (uint32_t i = 0; i < type->field_count; ++i) {
        const SblFieldDesc& f = type->fields[i];
        // Selected fields may overlay a pointer variant of the same bytes, so relocated words
        // under them are not counted.
        if (f.kind < kSblPointer && f.select != nullptr && f.select(host)) convert_scalars(ctx, f, a, host, false);
    }
    for (uint32_t i = 0; i < type->field_count; ++i) {
        const SblFieldDesc& f = type->fields[i];
        if (f.kind == kSblPointer && (f.select == nullptr || f.select(host))) convert_pointer(ctx, f, a, host);
    }
}

void enter_depth(SblArchive* ctx) {
    ++ctx->depth;
    if (uint32_t(ctx->depth) > ctx->stats.deepest) ctx->stats.deepest = uint32_t(ctx->depth);
}

// Returns the host copy of the structure at offset a, made on the first visit. Null means that it
// does not fit the data, the depth limit was met or memory ran out.
void* translate_block(SblArchive* ctx, const SblTypeDesc* type, uint32_t a) {
    if (uint64_t{a} + type->file_size > ctx->data_size) return nullptr;
    auto found = ctx->index.find({a, kIndexStruct, type});
    if (found != ctx->index.end()) return found->second;
    const SblTypeDesc*& word_type = ctx->word_types[a / 4];
    if (word_type != nullptr && word_type != type) ++ctx->stats.two_types;
    // Nothing has been recorded yet, so a later visit by a shorter path can still translate this
    // structure.
    if (ctx->depth >= kSblMaxDepth) {
        ++ctx->stats.depth_limit_hits;
        return nullptr;
    }
    auto* host = static_cast<uint8_t*>(host_alloc(ctx, type->host_size));
    if (host == nullptr) return nullptr;
    word_type = type;
    // Must come before convert_fields: a child that points back to its parent then gets this
    // address instead of recursing without end. Its fields may still be incomplete at that moment.
    ctx->index[{a, kIndexStruct, type}] = host;
    ctx->word_hosts[a / 4] = host;
    ctx->blocks.push_back({a, type->file_size, type});
    ctx->blocks_sorted = false;
    ++ctx->stats.structures;
    enter_depth(ctx);
    convert_fields(ctx, type, a, host);
    --ctx->depth;
    return host;
}

// Returns the host elements of a list. A count of zero or more is taken as given; a negative one
// makes the list's length be searched for here.
void* translate_array(SblArchive* ctx, const SblTypeDesc* type, uint32_t a, int64_t count) {
    // An array met again is shared only when it holds as many elements as this
    // field counts: a reader trusts its own count. Otherwise it is translated anew.
    auto found = ctx->array_index.find({a, kIndexArray, type});
    if (found != ctx->array_index.end() && (count < 0 || ctx->arrays[found->second].count >= count))
        return ctx->arrays[found->second].host;
    const uint32_t fs = type->file_size;
    if (fs == 0) return nullptr;
    // A pointer into a list already translated gets the matching host element, so both views share
    // it. With 16-byte elements, a list of 8 at 0x100 and a pointer to 0x130, the distance 0x30 is
    // element 3, and 5 elements remain for the asked count.
    for (const ArrayRecord& r : ctx->arrays) {
        if (r.type != type || a <= r.offset) continue;
        const uint64_t distance = a - r.offset;
        if (distance < uint64_t{r.count} * fs && distance % fs == 0 &&
            (count < 0 || uint64_t{r.count} - distance / fs >= uint64_t(count)))
            return r.host + distance / fs * type->host_size;
    }
    const ArrayRecord* joined = nullptr;
    // The scan reads file bytes and stops after the entry that ends the list, which is counted, or
    // just before another translated list of this type.
    if (count < 0) {
        uint64_t e = 0;
        for (;; ++e) {
            const uint64_t at = uint64_t{a} + e * fs;
            // Readers walk a list to the entry that ends it: one that meets the
            // data's end first is none.
            if (at + fs > ctx->data_size) {
                if (type->ends_array != nullptr) return nullptr;
                break;
            }
            if (type->ends_array != nullptr && type->ends_array(ctx->data + at)) {
                ++e;
                break;
            }
            // The known list becomes the tail. With 16-byte elements, a = 0x100 and a list of 4 at
            // 0x130, the scan stops after 3 elements and the total is 7.
            auto next = ctx->array_index.find({uint32_t(at + fs), kIndexArray, type});
            if (at + fs <= UINT32_MAX && next != ctx->array_index.end()) {
                joined = &ctx->arrays[next->second];
                ++e;
                break;
            }
        }
        count = int64_t(e);
    }
    const uint64_t joined_count = joined ? joined->count : 0;
    const uint64_t total = uint64_t(count) + joined_count;
    // Checked in 64 bits before any narrowing, so a large count from the file cannot wrap into a
    // small allocation.
    if (total == 0 || total > UINT32_MAX || uint64_t{a} + total * fs > ctx->data_size) return nullptr;
    if (ctx->depth >= kSblMaxDepth) {
        ++ctx->stats.depth_limit_hits;
        return nullptr;
    }
    auto* host = static_cast<uint8_t*>(host_alloc(ctx, size_t(total) * type->host_size));
    if (host == nullptr) return nullptr;
    // The joined array's elements are copied now: its record may move as the list grows.
    const uint8_t* joined_host = joined ? joined->host : nullptr;
    // Entered before the elements are converted, for the same reason as a structure: an element
    // may lead back to its list.
    ctx->array_index[{a, kIndexArray, type}] = ctx->arrays.size();
    ctx->arrays.push_back({a, uint32_t(total), type, host});
    ctx->blocks.push_back({a, uint32_t(total * fs), type});
    ctx->blocks_sorted = false;
    enter_depth(ctx);
    for (int64_t e = 0; e < count; ++e) {
        ++ctx->stats.structures;
        convert_fields(ctx, type, a + uint32_t(e) * fs, host + size_t(e) * type->host_size);
    }
    --ctx->depth;
    if (joined_host != nullptr)
        std::memcpy(host + size_t(count) * type->host_size, joined_host, size_t(joined_count) * type->host_size);
    return host;
}

// Counts the relocations that a pointer field has read. After release the tables are empty, so the
// number taken then is kept.
void recount_explained(SblArchive* ctx) {
    if (ctx->released) return;
    uint32_t n = 0;
    for (uint32_t e : ctx->relocations)
        if ((e & 3) == 0 && uint64_t{e} + 4 <= ctx->data_size && ctx->explained[e / 4]) ++n;
    ctx->stats.explained = n;
}

// The extra word covers a data size that is no multiple of four, so dividing any offset inside the
// data by 4 stays in range.
void prepare_tables(SblArchive* ctx) {
    const size_t words = size_t(ctx->data_size) / 4 + 1;
    ctx->relocated.assign(words, 0);
    ctx->explained.assign(words, 0);
    ctx->word_types.assign(words, nullptr);
    ctx->word_hosts.assign(words, nullptr);
    ctx->index.reserve(4096);
    ctx->blocks.reserve(1024);
    ctx->arrays.reserve(64);
    ctx->deferred.reserve(256);
}

void push_open(SblArchive* ctx) {
    ctx->next = g_open;
    g_open = ctx;
}

// Sorting waits until a lookup needs it, as extents arrive in translation order. Entries of equal
// offset have equal lengths, so their order does not matter.
void sort_extents(SblArchive* ctx) {
    if (ctx->extents_sorted) return;
    std::sort(ctx->extents.begin(), ctx->extents.end(),
              [](const Extent& x, const Extent& y) { return x.offset < y.offset; });
    ctx->extents_sorted = true;
}

}  // namespace

// Reads the header and indexes the tables behind the data: relocations of 4 bytes, publics and
// externs of 8 each, then the names. Returns null, with nothing linked, when these do not fit the
// file.
SblArchive* archive_open(const uint8_t* file, size_t size) {
    if (file == nullptr || size < kHeaderBytes) return nullptr;
    const uint64_t file_size = load_be32(file);
    const uint64_t data_size = load_be32(file + 4);
    const uint64_t relocations = load_be32(file + 8);
    const uint64_t publics = load_be32(file + 12);
    const uint64_t externs = load_be32(file + 16);
    if (file_size > size || data_size + kHeaderBytes > file_size) return nullptr;
    // The sums are 64-bit, so large 32-bit counts cannot wrap and pass.
    if (kHeaderBytes + data_size + 4 * relocations + 8 * publics + 8 * externs > file_size) return nullptr;
    auto* ctx = new SblArchive;
    ctx->file = file;
    ctx->file_size = size;
    ctx->data = file + kHeaderBytes;
    ctx->data_size = uint32_t(data_size);
    prepare_tables(ctx);
    const uint8_t* table = ctx->data + data_size;
    ctx->relocations.resize(relocations);
    ctx->targets.reserve(relocations);
    for (uint64_t i = 0; i < relocations; ++i) {
        const uint32_t e = load_be32(table + 4 * i);
        ctx->relocations[i] = e;
        if (uint64_t{e} + 4 <= data_size) {
            ctx->relocated[e / 4] = 1;
            ctx->targets.push_back(load_be32(ctx->data + e));
        }
    }
    std::sort(ctx->targets.begin(), ctx->targets.end());
    // The binary search needs sorted, single values. A target of 0xFFFFFFFF sorts last and is
    // removed, so it cannot end an extent.
    ctx->targets.erase(std::unique(ctx->targets.begin(), ctx->targets.end()), ctx->targets.end());
    while (!ctx->targets.empty() && ctx->targets.back() == 0xFFFFFFFF) ctx->targets.pop_back();
    const uint8_t* symbols = table + 4 * relocations;
    for (uint64_t i = 0; i < publics; ++i)
        ctx->publics.push_back({load_be32(symbols + 8 * i), load_be32(symbols + 8 * i + 4)});
    const uint8_t* strings = symbols + 8 * publics + 8 * externs;
    ctx->strings = reinterpret_cast<const char*>(strings);
    ctx->strings_bytes = size_t(file + file_size - strings);
    ctx->stats.relocations = uint32_t(relocations);
    push_open(ctx);
    return ctx;
}

// Opens a memory image that has no header or relocation table and whose pointers are addresses
// counted from base. Without an arena, host memory comes from chunks alone.
SblArchive* archive_open_raw(const uint8_t* buffer, size_t size, uint32_t base, void* arena, size_t arena_size) {
    if (buffer == nullptr || size < 4 || size > kMaxRaw) return nullptr;
    auto* ctx = new SblArchive;
    ctx->file = buffer;
    ctx->file_size = size;
    ctx->data = buffer;
    ctx->data_size = uint32_t(size);
    ctx->raw = true;
    ctx->base = base;
    ctx->arena = static_cast<uint8_t*>(arena);
    ctx->arena_size = arena ? arena_size : 0;
    ctx->strings = "";
    prepare_tables(ctx);
    push_open(ctx);
    return ctx;
}

// Returns the data offset of the first public symbol with exactly this name, or kSblNoSymbol; a
// raw archive has no symbols.
uint32_t archive_find_public(SblArchive* ctx, const char* name) {
    if (ctx == nullptr || name == nullptr) return kSblNoSymbol;
    const size_t length = std::strlen(name);
    for (const auto& [offset, name_offset] : ctx->publics) {
        // A name must lie inside the file, its terminator included.
        if (name_offset >= ctx->strings_bytes || ctx->strings_bytes - name_offset < length + 1) continue;
        if (std::memcmp(ctx->strings + name_offset, name, length) == 0 && ctx->strings[name_offset + length] == 0)
            return offset;
    }
    return kSblNoSymbol;
}

// Translates the tree below one offset. Repeated calls share the index, so the same offset and
// type give the same host address. A released archive gives null.
void* archive_translate(SblArchive* ctx, const SblTypeDesc* type, uint32_t offset) {
    if (ctx == nullptr || type == nullptr || ctx->released) return nullptr;
    void* host = translate_block(ctx, type, offset);
    // Structures reached in this call are known by now. A reference whose target has no host
    // structure keeps its address in the file data, and the cleared list means that a later call
    // does not revisit it.
    for (const Deferred& d : ctx->deferred) {
        void* target = nullptr;
        if ((d.target & 3) == 0 && d.target / 4 < ctx->word_hosts.size()) target = ctx->word_hosts[d.target / 4];
        if (target == nullptr) target = const_cast<uint8_t*>(ctx->data + d.target);
        std::memcpy(d.field, &target, sizeof target);
    }
    ctx->deferred.clear();
    return host;
}

// The result points into the archive and is good until it is closed.
const SblArchiveStats* archive_stats(SblArchive* ctx) {
    if (ctx == nullptr) return nullptr;
    recount_explained(ctx);
    return &ctx->stats;
}

// Sums blocks by descriptor and reports each type once, in the order first met. After release
// there are no blocks and so no callbacks.
void archive_type_stats(SblArchive* ctx, void (*callback)(const char*, uint32_t, uint64_t, void*), void* user) {
    if (ctx == nullptr || callback == nullptr) return;
    struct Seen {
        const SblTypeDesc* type;
        uint32_t structures;
        uint64_t bytes;
    };
    std::vector<Seen> seen;
    for (const Block& b : ctx->blocks) {
        auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.type == b.type; });
        if (it == seen.end()) {
            // Types beyond the first 128 are left out, while those already listed keep counting.
            if (seen.size() >= 128) continue;
            seen.push_back({b.type, 0, 0});
            it = seen.end() - 1;
        }
        it->structures += b.type->file_size ? b.bytes / b.type->file_size : 0;
        it->bytes += b.bytes;
    }
    for (const Seen& s : seen) callback(s.type->name, s.structures, s.bytes, user);
}

int archive_arena_overflowed(SblArchive* ctx) { return ctx != nullptr && ctx->arena_overflow ? 1 : 0; }

// Ends translation but keeps the host memory, statistics and extents, so finished structures and
// address lookups go on working. The count of explained words must be taken before its tables are
// emptied.
void archive_release(SblArchive* ctx) {
    if (ctx == nullptr || ctx->released) return;
    recount_explained(ctx);
    ctx->relocations = {};
    ctx->targets = {};
    ctx->relocated = {};
    ctx->explained = {};
    ctx->word_types = {};
    ctx->word_hosts = {};
    ctx->deferred = {};
    ctx->arrays = {};
    ctx->publics = {};
    ctx->index = {};
    ctx->array_index = {};
    ctx->blocks = {};
    sort_extents(ctx);
    ctx->released = true;
}

// Unlinks the archive before freeing it, so address lookups do not meet it. Host pointers into its
// chunks end here; the file bytes and the arena stay with the caller.
void archive_close(SblArchive* ctx) {
    if (ctx == nullptr) return;
    for (SblArchive** link = &g_open; *link != nullptr; link = &(*link)->next) {
        if (*link == ctx) {
            *link = ctx->next;
            break;
        }
    }
    for (HostChunk& c : ctx->chunks) std::free(c.bytes);
    delete ctx;
}

SblArchive* archive_open_list() { return g_open; }

// Each close moves g_open on to the next older archive, so the loop ends at ctx. With null, or an
// archive not in the list, it closes everything.
void archive_close_newer(SblArchive* ctx) {
    while (g_open != nullptr && g_open != ctx) archive_close(g_open);
}

// Bytes available at a raw pointer stored with the extent flag. Only its exact start matches; an
// address further inside gives 0.
uint32_t archive_array_extent(const void* address) {
    const auto* p = static_cast<const uint8_t*>(address);
    for (SblArchive* ctx = g_open; ctx != nullptr; ctx = ctx->next) {
        if (p < ctx->data || p >= ctx->data + ctx->data_size) continue;
        sort_extents(ctx);
        const uint32_t offset = uint32_t(p - ctx->data);
        auto it = std::lower_bound(ctx->extents.begin(), ctx->extents.end(), offset,
                                   [](const Extent& e, uint32_t o) { return e.offset < o; });
        return it != ctx->extents.end() && it->offset == offset ? it->length : 0;
    }
    return 0;
}

int archive_contains(const void* address) {
    const auto* p = static_cast<const uint8_t*>(address);
    for (SblArchive* ctx = g_open; ctx != nullptr; ctx = ctx->next)
        if (p >= ctx->data && p < ctx->data + ctx->data_size) return 1;
    return 0;
}

// The archive holding the first byte decides. The size is compared with the bytes left, which
// avoids adding it to the address and overflowing.
int archive_contains_range(const void* address, size_t size) {
    const auto* p = static_cast<const uint8_t*>(address);
    for (SblArchive* ctx = g_open; ctx != nullptr; ctx = ctx->next) {
        if (p < ctx->data || p >= ctx->data + ctx->data_size) continue;
        return size <= size_t(ctx->data + ctx->data_size - p) ? 1 : 0;
    }
    return 0;
}

const uint8_t* archive_data(SblArchive* ctx) { return ctx ? ctx->data : nullptr; }
uint32_t archive_data_size(SblArchive* ctx) { return ctx ? ctx->data_size : 0; }
uint32_t archive_reloc_count(SblArchive* ctx) { return ctx ? uint32_t(ctx->relocations.size()) : 0; }
uint32_t archive_reloc_at(SblArchive* ctx, uint32_t i) {
    return ctx && i < ctx->relocations.size() ? ctx->relocations[i] : 0;
}

// Gives 0 for unaligned or outside offsets, and for every offset of a raw or released archive.
int archive_is_relocated(SblArchive* ctx, uint32_t offset) {
    if (ctx == nullptr || ctx->released || (offset & 3) || uint64_t{offset} + 4 > ctx->data_size) return 0;
    return ctx->relocated[offset / 4];
}

// Returns -1 for a word that is not relocated, 0 for a pointer no field has read and 1 for one
// that has been.
int archive_is_explained(SblArchive* ctx, uint32_t offset) {
    if (!archive_is_relocated(ctx, offset)) return -1;
    return ctx->explained[offset / 4];
}

// Returns the full number even when out is null or too small, so a first call can find the
// capacity needed. Offsets that are unaligned or outside the data count as unexplained.
uint32_t archive_unexplained_relocs(SblArchive* ctx, uint32_t* out, uint32_t capacity) {
    if (ctx == nullptr || ctx->released) return 0;
    uint32_t n = 0;
    for (uint32_t e : ctx->relocations) {
        if ((e & 3) == 0 && uint64_t{e} + 4 <= ctx->data_size && ctx->explained[e / 4]) continue;
        if (out != nullptr && n < capacity) out[n] = e;
        ++n;
    }
    return n;
}

// Names the type of a block covering the offset and gives the block's start. Sorting is put off to
// the first query after new blocks.
const char* archive_block_type_at(SblArchive* ctx, uint32_t offset, uint32_t* out_start) {
    if (ctx == nullptr || ctx->blocks.empty()) return nullptr;
    if (!ctx->blocks_sorted) {
        std::stable_sort(ctx->blocks.begin(), ctx->blocks.end(),
                         [](const Block& x, const Block& y) { return x.offset < y.offset; });
        ctx->blocks_sorted = true;
    }
    auto it = std::upper_bound(ctx->blocks.begin(), ctx->blocks.end(), offset,
                               [](uint32_t o, const Block& b) { return o < b.offset; });
    // Blocks can overlap, so the nearest start need not cover the offset: with blocks at 0x100 of
    // 0x80 bytes and at 0x120 of 0x10, offset 0x140 is found in the first. The walk back gives up
    // after 64 blocks.
    for (int looked = 0; it != ctx->blocks.begin() && looked < 64; ++looked) {
        --it;
        if (uint64_t{it->offset} + it->bytes > offset) {
            if (out_start != nullptr) *out_start = it->offset;
            return it->type->name;
        }
    }
    return nullptr;
}

// Hashes the chunk contents, and a raw archive's data before them, in an order-dependent way.
// Addresses are replaced by positions, so the result does not depend on where memory happened to
// lie.
uint64_t archive_digest(SblArchive* ctx) {
    if (ctx == nullptr) return 0;
    uint64_t h = 0x14650FB0739D0383ull;
    auto mix = [&h](uint64_t x) { h ^= (h >> 2) + x + (h << 6) + 0x9E3779B97F4A7C15ull; };
    const uintptr_t data = reinterpret_cast<uintptr_t>(ctx->data);
    auto place = [&](uint64_t value) -> uint64_t {
        // The high tag keeps a position in the file data apart from an equal position in host
        // memory.
        if (value >= data && value < data + ctx->data_size) return (value - data) | 0xDA7A000000000000ull;
        uint64_t start = 0;
        // Chunks count as one run of used bytes: if the first holds 0x400, an address 0x20 into
        // the second is position 0x420.
        for (const HostChunk& c : ctx->chunks) {
            const uintptr_t b = reinterpret_cast<uintptr_t>(c.bytes);
            if (value >= b && value < b + c.used) return (start + (value - b)) | 0xA4E7A00000000000ull;
            start += c.used;
        }
        return value;
    };
    if (ctx->raw)
        for (uint64_t w = 0; w + 4 <= ctx->data_size; w += 4) {
            uint32_t v;
            std::memcpy(&v, ctx->data + w, 4);
            mix(v >= data && v < data + ctx->data_size ? (v - data) | 0xDA7A000000000000ull : v);
        }
    for (const HostChunk& c : ctx->chunks)
        for (size_t k = 0; k + 8 <= c.used; k += 8) {
            uint64_t v;
            std::memcpy(&v, c.bytes + k, 8);
            mix(place(v));
        }
    return h;
}
