// The archive translator on small archives built here: relocations, shared and
// cyclic structures, depth limits, arrays, pointer tables, references and raw mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

// Puts an archive together in memory: a 32-byte header, the data, the relocation offsets, the
// table of public symbols and their names. Every offset handed out or stored counts from the start
// of the data, not of the file.
struct Builder {
    std::vector<uint8_t> data;
    std::vector<uint32_t> relocations;
    std::vector<std::pair<uint32_t, std::string>> publics;

    // Appends a big-endian word and returns its offset, which tests keep as the address of the
    // structure that starts there.
    uint32_t word(uint32_t v) {
        const uint32_t at = uint32_t(data.size());
        data.resize(at + 4);
        platform::store_be32(data.data() + at, v);
        return at;
    }
    uint32_t pointer(uint32_t target) {
        // The offset is noted before the word is appended, while the data size is still the place
        // where the word will go.
        relocations.push_back(uint32_t(data.size()));
        return word(target);
    }
    // Overwrites a word without a relocation, so a nonzero value written this way is not a pointer
    // to the translator.
    void set(uint32_t at, uint32_t v) { platform::store_be32(data.data() + at, v); }
    // Turns a word that is already there into a pointer. Needed where the target is appended later
    // than the pointer, or is the structure itself.
    void point(uint32_t at, uint32_t target) {
        set(at, target);
        relocations.push_back(at);
    }
    std::vector<uint8_t> build() const {
        std::string strings;
        std::vector<uint8_t> out(32 + data.size(), 0);
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!data.empty()) std::memcpy(out.data() + 32, data.data(), data.size());
        for (uint32_t r : relocations) {
            out.resize(out.size() + 4);
            platform::store_be32(out.data() + out.size() - 4, r);
        }
        for (const auto& [offset, name] : publics) {
            out.resize(out.size() + 8);
            platform::store_be32(out.data() + out.size() - 8, offset);
            // The size of the string table before the name is added is the offset at which the
            // name will start.
            platform::store_be32(out.data() + out.size() - 4, uint32_t(strings.size()));
            strings += name;
            strings += '\0';
        }
        out.insert(out.end(), strings.begin(), strings.end());
        // The header comes last because the file size is known only now. It holds file size, data
        // size, relocation count and symbol count in its first four words.
        platform::store_be32(out.data(), uint32_t(out.size()));
        platform::store_be32(out.data() + 4, uint32_t(data.size()));
        platform::store_be32(out.data() + 8, uint32_t(relocations.size()));
        platform::store_be32(out.data() + 12, uint32_t(publics.size()));
        return out;
    }
};

// Node: u32 value, pointer to a Node, f32 scale (12 file bytes).
struct HostNode {
    // The host record puts the 8-byte pointer last, so scale comes to lie before child, unlike in
    // the file.
    uint32_t value;
    float scale;
    HostNode* child;
};
// Declared ahead of its definition because the field list of a Node points back to the Node type.
extern const SblTypeDesc kNode;
// Each row starts with the file offset and the host offset. The child goes from file offset 4 to
// host offset 8 and the scale from 8 to 4, so a plain copy of the bytes could not serve.
const SblFieldDesc kNodeFields[] = {
    {0, 0, kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "value", 0},
    {4, 8, kSblPointer, 1, kSblStruct, 0, &kNode, nullptr, nullptr, "child", 0},
    {8, 4, kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "scale", 0},
};
// File size and host size are given separately: 12 bytes in the archive against sizeof(HostNode)
// in memory. The null at the end means that the type has no test for a closing entry.
const SblTypeDesc kNode = {"Node", 12, sizeof(HostNode), kNodeFields, 3, nullptr};

// The same 12 bytes seen as three words.
struct HostTriple {
    uint32_t w[3];
};
// One row with a count of 3 covers three words in a row.
const SblFieldDesc kTripleFields[] = {{0, 0, kSblU32, 3, 0, 0, nullptr, nullptr, nullptr, "w0..w2", 0}};
const SblTypeDesc kTriple = {"Triple", 12, sizeof(HostTriple), kTripleFields, 1, nullptr};

// Holder: a pointer of each form to nodes.
struct HostHolder {
    void* table;
    void* array;
    void* reference;
    void* raw;
};
// File pointers take 4 bytes and host pointers 8, which doubles each offset. The raw pointer has
// no target type and stays a pointer to file bytes; its extent flag makes archive_array_extent
// answer for it.
const SblFieldDesc kHolderFields[] = {
    {0, 0, kSblPointer, 1, kSblPointerTable, 0, &kNode, nullptr, nullptr, "table", 0},
    {4, 8, kSblPointer, 1, kSblArray, 0, &kNode, nullptr, nullptr, "array", 0},
    {8, 16, kSblPointer, 1, kSblReference, 0, &kNode, nullptr, nullptr, "reference", 0},
    {12, 24, kSblPointer, 1, kSblRaw, 0, nullptr, nullptr, nullptr, "raw", kSblFlagExtent},
};
const SblTypeDesc kHolder = {"Holder", 16, sizeof(HostHolder), kHolderFields, 4, nullptr};

// A node: value, child (relocated when given), scale 1.5.
uint32_t node(Builder& b, uint32_t value, int64_t child = -1) {
    // Three words in file order. The child is 64 bits wide so that -1 can mean no child, because 0
    // is a real offset, that of the first structure.
    const uint32_t at = b.word(value);
    if (child >= 0)
        b.pointer(uint32_t(child));
    else
        b.word(0);
    // 0x3FC00000 is 1.5 as a 32-bit float.
    b.word(0x3FC00000);
    return at;
}

// Sizes in the header are checked against the real file size before a context exists, so a bad
// file gives null and leaves no open context.
TEST(SblArchive, HeadersThatBreakTheLayoutDoNotOpen) {
    Builder b;
    node(b, 1);
    std::vector<uint8_t> file = b.build();
    // One byte less than the header.
    EXPECT_EQ(archive_open(file.data(), 31), nullptr);
    std::vector<uint8_t> bad = file;
    platform::store_be32(bad.data() + 4, uint32_t(file.size()));  // data size + 32 past the file
    EXPECT_EQ(archive_open(bad.data(), bad.size()), nullptr);
    // Puts the true data size back, the 12 bytes of one node, so that the relocation count is the
    // only wrong value.
    platform::store_be32(bad.data() + 4, 12);
    // 1000 relocations need 4000 bytes, far more than the file has.
    platform::store_be32(bad.data() + 8, 1000);  // relocation table past the file
    EXPECT_EQ(archive_open(bad.data(), bad.size()), nullptr);
    SblArchive* ctx = archive_open(file.data(), file.size());
    ASSERT_NE(ctx, nullptr);
    // Open contexts are kept in a shared list, which has to be empty again after the close for
    // later tests to start clean.
    EXPECT_EQ(archive_open_list(), ctx);
    archive_close(ctx);
    EXPECT_EQ(archive_open_list(), nullptr);
}

// A place in the file gets one host record for each type asked for, however many pointers lead to
// it.
TEST(SblArchive, CyclesSharingAndTwoTypes) {
    Builder b;
    const uint32_t self = node(b, 7);
    // The node at offset 0 becomes its own child. The stored word is 0, but its relocation makes
    // it a pointer and not a null.
    b.point(self + 4, self);
    const uint32_t shared = node(b, 9);
    const uint32_t a = node(b, 1, shared);
    const uint32_t c = node(b, 2, shared);
    b.publics.push_back({a, "first"});
    const std::vector<uint8_t> file = b.build();
    SblArchive* ctx = archive_open(file.data(), file.size());
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(archive_find_public(ctx, "first"), a);
    // Names are compared whole, so a prefix does not match.
    EXPECT_EQ(archive_find_public(ctx, "firs"), kSblNoSymbol);

    auto* looped = static_cast<HostNode*>(archive_translate(ctx, &kNode, self));
    ASSERT_NE(looped, nullptr);
    // This works only if the record is registered before its fields are followed; otherwise the
    // translation would go round until the depth limit.
    EXPECT_EQ(looped->child, looped);
    EXPECT_EQ(looped->value, 7u);
    EXPECT_EQ(looped->scale, 1.5f);

    auto* ha = static_cast<HostNode*>(archive_translate(ctx, &kNode, a));
    auto* hc = static_cast<HostNode*>(archive_translate(ctx, &kNode, c));
    EXPECT_EQ(ha->child, hc->child) << "two pointers to one structure share its record";
    // The same 12 bytes read as another type need a record of their own, because the layouts
    // differ. The statistics count this as a place with two types.
    auto* triple = static_cast<HostTriple*>(archive_translate(ctx, &kTriple, shared));
    ASSERT_NE(triple, nullptr);
    EXPECT_NE(static_cast<void*>(triple), static_cast<void*>(ha->child));
    EXPECT_EQ(triple->w[0], 9u);
    const SblArchiveStats* stats = archive_stats(ctx);
    EXPECT_EQ(stats->two_types, 1u);
    // The records are the looped node, a, c, their shared child and the triple.
    EXPECT_EQ(stats->structures, 5u);
    // The three relocated words are the child pointers of the looped node, of a and of c. All were
    // followed as pointers, so none is left unexplained.
    EXPECT_EQ(stats->explained, 3u);
    EXPECT_EQ(archive_unexplained_relocs(ctx, nullptr, 0), 0u);
    uint32_t start = 0;
    // Any offset inside a translated structure finds it: a + 5 lies within the 12 bytes that start
    // at a.
    EXPECT_STREQ(archive_block_type_at(ctx, a + 5, &start), "Node");
    EXPECT_EQ(start, a);
    archive_close(ctx);
}

// The depth limit protects the stack from long chains. Past it the pointer becomes null and the
// event is counted, while what was translated up to there remains usable.
TEST(SblArchive, NestingStopsAt512LevelsAndStrayPointersAreCounted) {
    Builder b;
    std::vector<uint32_t> nodes;
    for (int i = 0; i < 600; ++i) nodes.push_back(node(b, uint32_t(i)));
    // The links are set in a second pass, when all the offsets are known.
    for (int i = 0; i + 1 < 600; ++i) b.point(nodes[size_t(i)] + 4, nodes[size_t(i) + 1]);
    const std::vector<uint8_t> file = b.build();
    SblArchive* ctx = archive_open(file.data(), file.size());
    const HostNode* n = static_cast<HostNode*>(archive_translate(ctx, &kNode, nodes[0]));
    int levels = 0;
    // The walk ends at the pointer that was cut, in the 512th node, although the file has 600.
    for (; n != nullptr; n = n->child) ++levels;
    EXPECT_EQ(levels, 512);
    // A single chain is cut once; the nodes behind the cut are never visited and add no further
    // hits.
    EXPECT_EQ(archive_stats(ctx)->depth_limit_hits, 1u);
    EXPECT_EQ(archive_stats(ctx)->deepest, 512u);
    archive_close(ctx);

    Builder stray;
    const uint32_t x = node(stray, 1);
    stray.set(x + 4, 0x10);  // nonzero, not relocated
    const uint32_t y = node(stray, 2);
    const std::vector<uint8_t> stray_file = stray.build();
    ctx = archive_open(stray_file.data(), stray_file.size());
    // The nonzero word without a relocation gives null too, but it is counted, since a plain null
    // would have been stored as 0.
    EXPECT_EQ(static_cast<HostNode*>(archive_translate(ctx, &kNode, x))->child, nullptr);
    EXPECT_EQ(static_cast<HostNode*>(archive_translate(ctx, &kNode, y))->child, nullptr);
    EXPECT_EQ(archive_stats(ctx)->unrelocated_pointers, 1u) << "a zero word is a plain null";
    // Two nodes make 24 bytes of data. A node at 16 would end at 28, so the request is refused.
    EXPECT_EQ(archive_translate(ctx, &kNode, uint32_t(stray.data.size()) - 8), nullptr) << "runs past the data";
    archive_close(ctx);
}

// The offsets matter here: n0 is at 0, n1 at 12, tail at 24, the table at 36, raw at 48 and the
// holder at 52, with 84 bytes in all. Arrays without a count end at the next place that a pointer
// leads to.
TEST(SblArchive, TablesArraysJoinsReferencesAndExtents) {
    Builder b;
    const uint32_t n0 = node(b, 10);
    const uint32_t n1 = node(b, 11);
    const uint32_t tail = node(b, 12);   // a later array starts here
    const uint32_t table = b.pointer(n0);
    b.pointer(n1);
    b.word(0);                           // the terminator
    const uint32_t raw = b.word(0xAABBCCDD);
    const uint32_t holder = b.pointer(table);
    b.pointer(n1);                       // array of unknown count from n1: joins the array at tail
    b.pointer(tail);                     // reference: translated below as part of the array at tail
    b.pointer(raw);
    // A second holder that has only its array pointer set, so that the array at tail can be
    // translated ahead of the other one.
    const uint32_t tail_holder = b.word(0);
    b.pointer(tail);
    b.word(0);
    b.word(0);
    const std::vector<uint8_t> file = b.build();
    SblArchive* ctx = archive_open(file.data(), file.size());

    // The array at tail first: one element up to the table.
    auto* first = static_cast<HostHolder*>(archive_translate(ctx, &kHolder, tail_holder));
    // The table at 36 is the next pointer target after 24, which leaves room for one node of 12
    // bytes.
    ASSERT_NE(first->array, nullptr);
    auto* h = static_cast<HostHolder*>(archive_translate(ctx, &kHolder, holder));
    auto** entries = static_cast<HostNode**>(h->table);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0]->value, 10u);
    EXPECT_EQ(entries[1]->value, 11u);
    EXPECT_EQ(entries[2], nullptr) << "the terminator is the table's third entry";
    // From n1 the next target is tail, so this array has one element of its own. Element 1 can be
    // read only because the array already translated at tail is joined to it.
    auto* array = static_cast<HostNode*>(h->array);
    EXPECT_EQ(array[0].value, 11u);
    EXPECT_EQ(array[1].value, 12u) << "the joined array's elements follow";
    EXPECT_EQ(h->reference, file.data() + 32 + tail) << "only arrays were translated at tail: no redirection";
    EXPECT_EQ(h->raw, file.data() + 32 + raw);
    // No pointer leads beyond raw, so its extent runs to the end of the data: 84 - 48 = 36 bytes.
    EXPECT_EQ(archive_array_extent(file.data() + 32 + raw), uint32_t(b.data.size() - raw)) << "nothing points past it";
    // Release gives up the symbol lookup but not the recorded extents, which last until the
    // context is closed.
    archive_release(ctx);
    EXPECT_EQ(archive_array_extent(file.data() + 32 + raw), uint32_t(b.data.size() - raw)) << "kept after release";
    EXPECT_EQ(archive_find_public(ctx, "x"), kSblNoSymbol);
    archive_close(ctx);
    EXPECT_EQ(archive_array_extent(file.data() + 32 + raw), 0u);
}

// Both table forms over the same words.
struct HostTables {
    // Two pointers, which the counted type further down uses as well.
    void* structs;
    void* arrays;
};
// Both rows can point at the same words: one reads every entry as a pointer to a single node, the
// other as a pointer to an array of nodes.
const SblFieldDesc kTablesFields[] = {
    {0, 0, kSblPointer, 1, kSblPointerTable, 0, &kNode, nullptr, nullptr, "structs", 0},
    {4, 8, kSblPointer, 1, kSblArrayTable, 0, &kNode, nullptr, nullptr, "arrays", 0},
};
const SblTypeDesc kTables = {"Tables", 8, sizeof(HostTables), kTablesFields, 2, nullptr};

// A list of (value, mark) entries ended by a value of 0, as joint lists are.
struct HostEntry {
    uint32_t value;
    uint32_t mark;
};
const SblFieldDesc kEntryFields[] = {{0, 0, kSblU32, 2, 0, 0, nullptr, nullptr, nullptr, "value..mark", 0}};
// The test gets the entry as it stands in the file, so the value has to be loaded big-endian.
int entry_ends(const uint8_t* e) { return platform::load_be32(e) == 0; }
// The last member is what ends an array of this type: it runs up to and includes the first entry
// for which the function returns nonzero.
const SblTypeDesc kEntry = {"Entry", 8, sizeof(HostEntry), kEntryFields, 1, entry_ends};
const SblFieldDesc kListFields[] = {{0, 0, kSblPointer, 1, kSblArray, 0, &kEntry, nullptr, nullptr, "list", 0}};
const SblTypeDesc kList = {"List", 4, sizeof(void*), kListFields, 1, nullptr};

TEST(SblArchive, TablesThatRunToTheEndOfTheDataAreNone) {
    // Readers walk a table to its first null: one without a terminator before
    // the data ends must not come back as a table.
    for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "terminated" : "runs to the end");
        Builder b;
        const uint32_t n0 = node(b, 10);
        const uint32_t n1 = node(b, 11);
        // The holder's words come first and are pointed at the table afterwards. This keeps the
        // table as the last thing in the data.
        const uint32_t holder = b.word(0);
        b.word(0);
        const uint32_t table = b.pointer(n0);  // the last 8 bytes of the data
        b.pointer(n1);
        if (terminated) b.word(0);
        b.point(holder, table);
        b.point(holder + 4, table);
        const std::vector<uint8_t> file = b.build();
        SblArchive* ctx = archive_open(file.data(), file.size());
        ASSERT_NE(ctx, nullptr);
        auto* h = static_cast<HostTables*>(archive_translate(ctx, &kTables, holder));
        ASSERT_NE(h, nullptr);
        // The whole table is refused, not just cut at the end, because a reader could not tell
        // where a cut one stops.
        if (!terminated) {
            EXPECT_EQ(h->structs, nullptr);
            EXPECT_EQ(h->arrays, nullptr);
        } else {
            auto** structs = static_cast<HostNode**>(h->structs);
            auto** arrays = static_cast<HostNode**>(h->arrays);
            ASSERT_NE(structs, nullptr);
            ASSERT_NE(arrays, nullptr);
            EXPECT_EQ(structs[1]->value, 11u);
            // The terminator is part of the translated table, so a walk to the first null stays
            // inside it.
            EXPECT_EQ(structs[2], nullptr);
            EXPECT_EQ(arrays[1]->value, 11u);
            EXPECT_EQ(arrays[2], nullptr);
        }
        archive_close(ctx);

        // So with a list its readers walk to the entry that ends it.
        Builder l;
        const uint32_t list_holder = l.word(0);
        const uint32_t list = l.word(7);  // the last 8 bytes of the data
        l.word(8);
        // Adds an entry whose value is 0, the one that entry_ends accepts.
        if (terminated) l.word(0), l.word(0);
        l.point(list_holder, list);
        const std::vector<uint8_t> list_file = l.build();
        ctx = archive_open(list_file.data(), list_file.size());
        ASSERT_NE(ctx, nullptr);
        // The List record consists of nothing but its pointer, so it is read directly as a pointer
        // to the entries.
        auto* entries = *static_cast<HostEntry**>(archive_translate(ctx, &kList, list_holder));
        if (!terminated) {
            EXPECT_EQ(entries, nullptr);
        } else {
            ASSERT_NE(entries, nullptr);
            EXPECT_EQ(entries[0].value, 7u);
            EXPECT_EQ(entries[0].mark, 8u);
            // The closing entry is translated along with the others, since readers look for it.
            EXPECT_EQ(entries[1].value, 0u);
        }
        archive_close(ctx);
    }
}

// ByCount: a count and a pointer to that many nodes.
struct HostByCount {
    uint32_t count;
    HostNode* nodes;
};
// Receives the host record, not the file bytes. The count must therefore be converted before the
// pointer is followed, which is why it stands first in the field list.
int64_t by_count_size(const void* host) { return static_cast<const HostByCount*>(host)->count; }
const SblFieldDesc kByCountFields[] = {
    {0, 0, kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "count", 0},
    {4, 8, kSblPointer, 1, kSblArray, 0, &kNode, by_count_size, nullptr, "nodes", 0},
};
const SblTypeDesc kByCount = {"ByCount", 8, sizeof(HostByCount), kByCountFields, 2, nullptr};

// Five holders ask for overlapping runs of the same four nodes, and every one has to get as many
// elements as its own count says.
TEST(SblArchive, AnArrayMetAgainIsSharedOnlyWhenItHoldsTheCountAskedFor) {
    // Readers trust their own count: a shorter array translated before, at the
    // same place or around it, must not be handed to a reader that wants more.
    Builder b;
    uint32_t nodes[4];
    for (uint32_t i = 0; i < 4; ++i) nodes[i] = node(b, 10 + i);
    const struct {
        uint32_t count;
        uint32_t first;
    } asks[] = {{1, 0}, {3, 0}, {2, 1}, {3, 1}, {1, 2}};
    std::vector<uint32_t> holders;
    for (const auto& a : asks) {
        holders.push_back(b.word(a.count));
        b.pointer(nodes[a.first]);
    }
    const std::vector<uint8_t> file = b.build();
    SblArchive* ctx = archive_open(file.data(), file.size());
    ASSERT_NE(ctx, nullptr);
    for (size_t k = 0; k < holders.size(); ++k) {
        SCOPED_TRACE(k);
        auto* h = static_cast<HostByCount*>(archive_translate(ctx, &kByCount, holders[k]));
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h->nodes, nullptr);
        // Node i holds 10 + i, so the value shows which node was delivered: the last element of
        // the fourth holder is 10 + 1 + 2 = 13.
        for (uint32_t i = 0; i < asks[k].count; ++i) EXPECT_EQ(h->nodes[i].value, 10 + asks[k].first + i);
    }
    archive_close(ctx);
}

// Size rules that count nothing give no target at all.
int64_t no_entries(const void*) { return 0; }
const SblFieldDesc kCountedFields[] = {
    {0, 0, kSblPointer, 1, kSblPointerTable, 0, &kNode, no_entries, nullptr, "structs", 0},
    {4, 8, kSblPointer, 1, kSblArray, 0, &kNode, no_entries, nullptr, "arrays", 0},
};
const SblTypeDesc kCounted = {"Counted", 8, sizeof(HostTables), kCountedFields, 2, nullptr};

// Covers two edges of storage: nothing to store, and more than the caller's arena can take.
TEST(SblArchive, ZeroCountsGiveNoneAndAFullArenaFallsBackToChunks) {
    Builder b;
    const uint32_t n0 = node(b, 10);
    const uint32_t counted = b.pointer(n0);
    b.pointer(n0);
    const std::vector<uint8_t> file = b.build();
    SblArchive* ctx = archive_open(file.data(), file.size());
    auto* h = static_cast<HostTables*>(archive_translate(ctx, &kCounted, counted));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->structs, nullptr) << "a table of 0 entries";
    EXPECT_EQ(h->arrays, nullptr) << "an array of 0 elements";
    // Only the Counted record itself was made; the node that both pointers lead to was never
    // translated.
    EXPECT_EQ(archive_stats(ctx)->structures, 1u);
    archive_close(ctx);

    // A record that does not fit the arena comes from the chunks and marks the
    // overflow; a later, smaller one still fits the arena.
    std::vector<uint8_t> buffer(0x80, 0);
    // Exactly one HostNode fits into 16 bytes when pointers take 8, while a HostHolder with four
    // pointers needs 32.
    alignas(16) uint8_t arena[16];
    ctx = archive_open_raw(buffer.data(), buffer.size(), 0, arena, sizeof arena);
    void* holder = archive_translate(ctx, &kHolder, 0);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder, static_cast<void*>(arena));
    EXPECT_EQ(archive_arena_overflowed(ctx), 1);
    // Getting the arena's first byte shows that the record which did not fit used up none of it.
    EXPECT_EQ(archive_translate(ctx, &kNode, 0x40), static_cast<void*>(arena));
    archive_close(ctx);
}

// A reference does not cause a translation. It yields the host record if one exists at that moment
// and the file bytes otherwise, so the order of the calls decides the result.
TEST(SblArchive, ReferencesFindStructuresOfTheSameTranslation) {
    Builder b;
    const uint32_t target = node(b, 5);
    const uint32_t holder = b.word(0);
    b.word(0);
    b.pointer(target);
    b.word(0);
    const uint32_t owner = node(b, 6, target);
    const std::vector<uint8_t> file = b.build();
    SblArchive* ctx = archive_open(file.data(), file.size());
    auto* h = static_cast<HostHolder*>(archive_translate(ctx, &kHolder, holder));
    EXPECT_EQ(h->reference, file.data() + 32 + target) << "nothing translated there yet";
    auto* o = static_cast<HostNode*>(archive_translate(ctx, &kNode, owner));
    // The holder is already translated, so the same record comes back and its reference is not
    // resolved anew.
    auto* h2 = static_cast<HostHolder*>(archive_translate(ctx, &kHolder, holder));
    EXPECT_EQ(h2, h);
    // A later translation that reaches the reference again resolves it to the record.
    SblArchive* again = archive_open(file.data(), file.size());
    // In a second context the owner goes first, which gives the target a record before the
    // holder's reference is looked at.
    auto* o2 = static_cast<HostNode*>(archive_translate(again, &kNode, owner));
    auto* h3 = static_cast<HostHolder*>(archive_translate(again, &kHolder, holder));
    EXPECT_EQ(h3->reference, o2->child);
    EXPECT_NE(o, nullptr);
    EXPECT_EQ(archive_digest(ctx) == archive_digest(again), false) << "different translations, different digests";
    archive_close(again);
    archive_close(ctx);
}

// Raw mode takes a bare buffer without header or relocations. Stored words are addresses, and the
// base is subtracted from them to get an offset.
TEST(SblArchive, RawModeDigestsAndClosingNewerContexts) {
    std::vector<uint8_t> buffer(0x80, 0);
    platform::store_be32(buffer.data() + 0x00, 0x12345678);
    platform::store_be32(buffer.data() + 0x04, 0x140);   // points at 0x40 with base 0x100
    platform::store_be32(buffer.data() + 0x40, 77);
    // Large enough for the node and its child, so neither has to come from the chunks.
    alignas(16) uint8_t arena[64];
    SblArchive* ctx = archive_open_raw(buffer.data(), buffer.size(), 0x100, arena, sizeof arena);
    auto* n = static_cast<HostNode*>(archive_translate(ctx, &kNode, 0));
    EXPECT_EQ(static_cast<void*>(n), static_cast<void*>(arena));
    ASSERT_NE(n->child, nullptr);
    // The stored 0x140 less the base 0x100 is offset 0x40, where the 77 was written.
    EXPECT_EQ(n->child->value, 77u);
    EXPECT_EQ(n->child->child, nullptr) << "a stored 0 is a null pointer";
    EXPECT_EQ(archive_arena_overflowed(ctx), 0);

    // The second and third contexts work on a copy, so the buffer of the first one is theirs alone
    // to leave untouched.
    std::vector<uint8_t> copy = buffer;
    SblArchive* other = archive_open_raw(copy.data(), copy.size(), 0x100, nullptr, 0);
    archive_translate(other, &kNode, 0);
    SblArchive* newest = archive_open_raw(copy.data(), copy.size(), 0, nullptr, 0);
    EXPECT_NE(newest, nullptr);
    // Closes newest and keeps other itself. The list starts with the context opened last, so other
    // is now at its head, with ctx still open behind it.
    archive_close_newer(other);
    EXPECT_EQ(archive_open_list(), other) << "only the context opened after it was closed";
    archive_close(other);
    archive_close(ctx);
    EXPECT_EQ(archive_open_list(), nullptr);
    // Three bytes do not hold even one 32-bit word, and no context is made.
    EXPECT_EQ(archive_open_raw(buffer.data(), 3, 0, nullptr, 0), nullptr);
}

// The digest must not depend on memory addresses: the two files are equal in content but lie in
// different buffers, and so do their records.
TEST(SblArchive, EqualTranslationsGiveEqualDigestsWhereverTheyLie) {
    Builder b;
    const uint32_t leaf = node(b, 3);
    const uint32_t root = node(b, 4, leaf);
    const std::vector<uint8_t> file = b.build();
    const std::vector<uint8_t> copy = file;
    SblArchive* x = archive_open(file.data(), file.size());
    SblArchive* y = archive_open(copy.data(), copy.size());
    // The same root in both contexts, because the digest reflects what was translated and not only
    // what the file contains.
    archive_translate(x, &kNode, root);
    archive_translate(y, &kNode, root);
    EXPECT_EQ(archive_digest(x), archive_digest(y));
    archive_close(x);
    archive_close(y);
}

}  // namespace
