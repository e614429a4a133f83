/*
 * Checks the main memory block with its two arena pointers, and the heap allocator that works
 * inside a range the caller supplies. Heap state is global, so the fixture calls OSHeapInit over a
 * private region before each HeapTest, and the handles start from 0 again. The expected sizes
 * follow from three rules: cells are multiples of 32 bytes, each has a 32-byte header before its
 * block, and the smallest is 64. OSHeapCheck returns the free bytes without headers, or -1 for a
 * heap that is broken or does not exist.
 */
#include "platform/os/os_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/start/platform.h"

namespace {

uint8_t* byte_ptr(void* p) { return static_cast<uint8_t*>(p); }

// A private 64 KiB region with the heap allocator set up over it, three heap slots.
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        region_.assign(64 * 1024 + 64, 0);
        // Moves up to a 32-byte boundary: a remainder of 16 adds 16, and a remainder of 0 adds a
        // full 32. The 64 spare bytes leave room for either.
        base_ = byte_ptr(region_.data()) + (32 - reinterpret_cast<uintptr_t>(region_.data()) % 32);
        arena_ = byte_ptr(OSHeapInit(base_, base_ + 64 * 1024, 3));
        ASSERT_NE(arena_, nullptr);
    }
    std::vector<uint8_t> region_;
    uint8_t* base_ = nullptr;
    uint8_t* arena_ = nullptr;
};

// The visitor is a lambda without captures, so it needs a global to collect into.
std::vector<std::pair<void*, uint32_t>> g_visited;

}  // namespace

TEST(OSInit, SetsUpTheMainMemoryBlockOnce) {
    // Must be set before OSInit, which sizes the block from it; 64 << 20 is the 0x4000000 checked
    // below.
    platform::mutable_config().mem1Size = 64u << 20;
    OSInit();
    uint8_t* block = platform::os::main_memory();
    ASSERT_NE(block, nullptr);
    // The block stays for the process: its arena goes back to where OSInit put it.
    struct ArenaBack {
        // A destructor puts the arena back on every way out, including a failed ASSERT.
        uint8_t* block;
        ~ArenaBack() {
            OSSetArenaLow(block + 0x4000);
            OSSetArenaHigh(block + 0x4000000);
        }
    } arena_back{block};
    EXPECT_EQ(OSGetArenaLow(), block + 0x4000);
    EXPECT_EQ(OSGetArenaHigh(), block + 0x4000000);
    uint32_t size = 0, clock = 0;
    std::memcpy(&size, block + 0x28, 4);
    std::memcpy(&clock, block + 0xF8, 4);
    EXPECT_EQ(size, 0x4000000u);
    EXPECT_EQ(clock, 162'000'000u);
    EXPECT_EQ(OSGetMainMemorySize(), 0x4000000u);

    // Moving the pointer by 4 makes a second setup visible, and it also gives the next allocation
    // an unaligned start.
    OSSetArenaLow(block + 0x4004);
    OSInit();  // a second call changes nothing
    EXPECT_EQ(OSGetArenaLow(), block + 0x4004);
    EXPECT_EQ(platform::os::main_memory(), block);

    // The start 0x4004 rounds up to 0x4020; ten bytes end at 0x402A, so the arena continues at
    // 0x4040.
    EXPECT_EQ(OSAllocFromArenaLow(10, 32), block + 0x4020);
    EXPECT_EQ(OSGetArenaLow(), block + 0x4040);
    OSSetArenaHigh(block + 0x4000010);
    // The high end rounds down, from 0x4000010 to 0x4000000, before the 0x100 bytes are taken off.
    EXPECT_EQ(OSAllocFromArenaHigh(0x100, 32), block + 0x4000000 - 0x100);
    EXPECT_EQ(OSGetArenaHigh(), block + 0x4000000 - 0x100);
}

TEST_F(HeapTest, InitRefusesBadArguments) {
    uint8_t* end = base_ + 64 * 1024;
    EXPECT_EQ(OSHeapInit(base_, end, 0), nullptr);
    EXPECT_EQ(OSHeapInit(nullptr, end, 1), nullptr);
    EXPECT_EQ(OSHeapInit(end, base_, 1), nullptr);
    // After one descriptor, 63 bytes are too few for the smallest cell.
    EXPECT_EQ(OSHeapInit(base_, base_ + sizeof(OSHeapDesc) + 63, 1), nullptr);
    // The array is placed at the start and the arena begins at the next 32-byte boundary.
    EXPECT_EQ(OSHeapInit(base_, end, 3), base_ + 96);
    EXPECT_EQ(OSHeapGetCurrent(), -1);
}

TEST_F(HeapTest, AllocationSizesAndSplitting) {
    const int32_t heap = OSHeapCreate(arena_, arena_ + 4096);
    ASSERT_EQ(heap, 0);
    // A new heap is one free cell, whose header does not count as free.
    EXPECT_EQ(OSHeapCheck(heap), 4096 - 32);

    // The cell is the request plus 32, rounded up to a multiple of 32: 1 gives 33 and then 64, 33
    // gives 65 and then 96, 100 gives 132 and then 160.
    struct Case { uint32_t request, cell; } cases[] = {{1, 64}, {32, 64}, {33, 96}, {100, 160}};
    for (const Case& c : cases) {
        uint8_t* block = byte_ptr(OSHeapAlloc(heap, c.request));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
        EXPECT_EQ(OSHeapBlockSize(block), c.cell - 32) << c.request;
    }
    EXPECT_EQ(OSHeapAlloc(heap, 0), nullptr);
    // Adding the header in 32 bits would wrap this request round to 16, so it has to be refused
    // before it looks small.
    EXPECT_EQ(OSHeapAlloc(heap, 0xFFFFFFF0u), nullptr);
    EXPECT_EQ(OSHeapAlloc(heap, 8192), nullptr);
    EXPECT_EQ(OSHeapAlloc(7, 16), nullptr);
    EXPECT_GE(OSHeapCheck(heap), 0);
}

TEST_F(HeapTest, SmallRestIsNotSplitOff) {
    const int32_t heap = OSHeapCreate(arena_, arena_ + 160);
    // Splitting would leave 32 bytes, less than the smallest cell, so the block gets the whole
    // cell: 160 - 32 = 128 usable bytes, and no free cell remains.
    void* block = OSHeapAlloc(heap, 96);  // needs 128 of the 160-byte cell
    ASSERT_EQ(block, arena_ + 32);
    EXPECT_EQ(OSHeapBlockSize(block), 128u);
    EXPECT_EQ(OSHeapCheck(heap), 0);
    EXPECT_EQ(OSHeapAlloc(heap, 1), nullptr);
}

TEST_F(HeapTest, FreeingInAnyOrderMergesBackIntoOneCell) {
    const int32_t heap = OSHeapCreate(arena_, arena_ + 8192);
    // Front to back, back to front, and mixed: in the last order, freeing block 1 joins the free
    // cells on both sides of it. Every cell left unmerged would cost another 32 bytes of header in
    // the sum checked below.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
    for (const auto& order : orders) {
        void* blocks[5];
        for (void*& b : blocks) ASSERT_NE(b = OSHeapAlloc(heap, 200), nullptr);
        for (int i : order) OSHeapFree(heap, blocks[i]);
        EXPECT_EQ(OSHeapCheck(heap), 8192 - 32);
    }
}

TEST_F(HeapTest, BadAndDoubleFreesAreIgnored) {
    const int32_t a = OSHeapCreate(arena_, arena_ + 4096);
    const int32_t b = OSHeapCreate(arena_ + 4096, arena_ + 8192);
    uint8_t* block = byte_ptr(OSHeapAlloc(a, 64));
    uint8_t* other = byte_ptr(OSHeapAlloc(b, 64));
    // The block takes a 96-byte cell, so 4096 - 96 - 32 = 3968 bytes are free.
    const int32_t free_a = OSHeapCheck(a);

    OSHeapFree(a, other);       // another heap's block
    OSHeapFree(a, block + 4);   // not on a cell boundary
    OSHeapFree(a, nullptr);
    OSHeapFree(a, base_ + 1024 * 1024);  // outside the arena
    EXPECT_EQ(OSHeapCheck(a), free_a);
    EXPECT_EQ(OSHeapBlockSize(block + 4), 0u);

    OSHeapFree(a, block);
    const int32_t after_free = OSHeapCheck(a);
    EXPECT_EQ(after_free, 4096 - 32);
    OSHeapFree(a, block);  // double free
    EXPECT_EQ(OSHeapCheck(a), after_free);
    // Zero says that the address is no longer an allocated block.
    EXPECT_EQ(OSHeapBlockSize(block), 0u);
}

TEST_F(HeapTest, CreateDestroyCurrentAndRanges) {
    // One byte less than the smallest cell.
    EXPECT_EQ(OSHeapCreate(arena_, arena_ + 63), -1);
    EXPECT_EQ(OSHeapCreate(base_ - 4096, base_), -1);
    EXPECT_EQ(OSHeapCreate(arena_, base_ + 128 * 1024), -1);
    const int32_t heap = OSHeapCreate(arena_ + 5, arena_ + 1000);  // rounded to [32, 992)
    ASSERT_EQ(heap, 0);
    EXPECT_EQ(OSHeapCheck(heap), 960 - 32);

    // Returns the previous current heap, which is -1 as none was set.
    EXPECT_EQ(OSHeapSetCurrent(heap), -1);
    EXPECT_EQ(OSHeapSetCurrent(2), 0);  // names no heap: keeps 0
    EXPECT_EQ(OSHeapGetCurrent(), 0);

    // An adjacent range merges into the existing free cell.
    EXPECT_EQ(OSHeapAddRange(heap, arena_ + 992, arena_ + 2048), 1056);
    // 960 + 1056 = 2016 bytes under a single header, which shows the ranges became one cell.
    EXPECT_EQ(OSHeapCheck(heap), 2016 - 32);
    EXPECT_EQ(OSHeapAddRange(heap, arena_ + 4096, arena_ + 4100), 0);

    OSHeapDestroy(heap);
    // Destroying the current heap also clears the current handle.
    EXPECT_EQ(OSHeapGetCurrent(), -1);
    EXPECT_EQ(OSHeapCheck(heap), -1);
    EXPECT_EQ(OSHeapCreate(arena_, arena_ + 512), 0);  // the slot is reused
}

TEST_F(HeapTest, CheckFindsBrokenLinksAndSizes) {
    const int32_t heap = OSHeapCreate(arena_, arena_ + 4096);
    uint8_t* block = byte_ptr(OSHeapAlloc(heap, 64));
    // The header lies in the 32 bytes before the block, which lets the test damage it directly.
    OSHeapCell* cell = reinterpret_cast<OSHeapCell*>(block - 32);
    const int32_t size = cell->size;
    cell->size = 40;  // not a multiple of 32
    EXPECT_EQ(OSHeapCheck(heap), -1);
    // Goes from 96 to 128, still a multiple of 32, so only the sum over all cells can reveal it.
    cell->size = size + 32;  // sizes no longer add up
    EXPECT_EQ(OSHeapCheck(heap), -1);
    cell->size = size;
    EXPECT_GE(OSHeapCheck(heap), 0);
}

TEST_F(HeapTest, ReserveFixedCutsTheRangeOutOfEveryHeap) {
    const int32_t heap = OSHeapCreate(arena_, arena_ + 4096);
    // A range in the middle leaves a head and a tail.
    EXPECT_EQ(OSHeapReserveFixed(arena_ + 1030, arena_ + 2040), arena_ + 1024);
    // The cut widened to whole 32-byte steps, from 1024 to 2048. Head and tail are now separate
    // cells, each with its own header.
    EXPECT_EQ(OSHeapCheck(heap), (1024 - 32) + (4096 - 2048 - 32));
    // A range that leaves a piece under 64 bytes drops that piece too.
    EXPECT_EQ(OSHeapReserveFixed(arena_ + 32, arena_ + 1024), arena_ + 32);
    // Only bytes 0 to 32 were left of the head, too few for a cell, so the tail is all that
    // remains.
    EXPECT_EQ(OSHeapCheck(heap), 4096 - 2048 - 32);
    // Not with an allocated block anywhere.
    void* block = OSHeapAlloc(heap, 16);
    EXPECT_EQ(OSHeapReserveFixed(arena_ + 3000, arena_ + 3100), nullptr);
    OSHeapFree(heap, block);
    EXPECT_EQ(OSHeapReserveFixed(nullptr, arena_ + 10), nullptr);
}

TEST_F(HeapTest, VisitAndDump) {
    const int32_t heap = OSHeapCreate(arena_, arena_ + 4096);
    void* first = OSHeapAlloc(heap, 10);
    void* second = OSHeapAlloc(heap, 100);
    g_visited.clear();
    // Two blocks are visited while the result is 3, so it must not be read as the number of
    // blocks.
    EXPECT_EQ(OSHeapVisitAllocated([](void* p, uint32_t size) { g_visited.push_back({p, size}); }), 3);
    ASSERT_EQ(g_visited.size(), 2u);
    // New cells go to the front of the allocated list. The request of 100 has a 160-byte cell and
    // the request of 10 a 64-byte one, each reported without its header.
    EXPECT_EQ(g_visited[0], std::make_pair(second, 128u));  // most recent first
    EXPECT_EQ(g_visited[1], std::make_pair(first, 32u));

    // Static, so that the callback can use it without a capture.
    static std::vector<std::string> lines;
    lines.clear();
    platform::set_log_callback([](PlatformLogLevel, const char* module, const char* message, uint32_t) {
        // Filtering by module keeps other log messages from shifting the line positions checked
        // below.
        if (std::string(module) == "platform::os::alloc") lines.push_back(message);
    });
    OSDumpHeap(heap);
    OSDumpHeap(2);
    // Removed before the checks, so a failed ASSERT cannot leave the callback installed.
    platform::set_log_callback(nullptr);
    // Heap 0 gives seven lines: title, column names, two headings, two allocated cells and one
    // free cell. Slot 2 has no heap and gives two.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "OSDumpHeap(0)");
    EXPECT_EQ(lines[1], "addr\tsize\t\tend\t\tprev\t\tnext");
    EXPECT_EQ(lines[2], "--------Allocated");
    // The address column is cut off. The dump shows the whole cell, 160 bytes, not the usable 128;
    // it starts at 64, so it ends at 224. As the newest cell it has no previous one, and the next
    // is the first cell at arena_.
    EXPECT_EQ(lines[3].substr(lines[3].find('\t')), "\t160\t" + fmt::format("{}", static_cast<void*>(arena_ + 224)) +
                                                        "\t0x0\t" + fmt::format("{}", static_cast<void*>(arena_)));
    EXPECT_EQ(lines[5], "--------Free");
    EXPECT_EQ(lines[7], "OSDumpHeap(2)");
    EXPECT_EQ(lines[8], "--------Invalid");
}
