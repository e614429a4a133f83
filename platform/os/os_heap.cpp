// The console OS's heap allocator: first-fit cells with 32-byte headers in
// address-ordered free lists, carved from the arena. Bad arguments give 0, -1
// or null and bad frees are ignored, as game code expects; nothing logs.
#include <climits>
#include <cstdint>

#include "platform/base/align.h"
#include "platform/base/log.h"
#include "platform/os/os_memory.h"

namespace {

const platform::LogModule kLog{"platform::os::alloc"};

OSHeapDesc* g_heaps = nullptr;
int32_t g_heap_count = 0;
uintptr_t g_arena_start = 0;
uintptr_t g_arena_end = 0;
int32_t g_current_heap = -1;

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
OSHeapCell* cell_at(uintptr_t a) { return reinterpret_cast<OSHeapCell*>(a); }
uintptr_t cell_end(const OSHeapCell* c) { return addr(c) + static_cast<uint32_t>(c->size); }

bool set_up() { return g_heaps != nullptr; }

bool valid_heap(int32_t heap) {
    return set_up() && heap >= 0 && heap < g_heap_count && g_heaps[heap].size >= 0;
}

bool usable_range(uintptr_t start, uintptr_t end) {
    return start < end && start >= g_arena_start && end <= g_arena_end && end - start >= kOSHeapMinCell;
}

bool inside_arena(uintptr_t a) { return a >= g_arena_start && a < g_arena_end; }

void unlink(OSHeapCell*& head, OSHeapCell* cell) {
    if (cell->prev != nullptr) cell->prev->next = cell->next;
    else head = cell->next;
    if (cell->next != nullptr) cell->next->prev = cell->prev;
}

// Inserts a free cell in address order and merges it with touching neighbours.
OSHeapCell* insert_free(OSHeapCell* head, OSHeapCell* cell) {
    OSHeapCell* prev = nullptr;
    OSHeapCell* next = head;
    while (next != nullptr && addr(next) < addr(cell)) {
        prev = next;
        next = next->next;
    }
    cell->prev = prev;
    cell->next = next;
    cell->owner = nullptr;
    if (prev != nullptr) prev->next = cell;
    else head = cell;
    if (next != nullptr) next->prev = cell;
    if (next != nullptr && cell_end(cell) == addr(next)) {
        cell->size += next->size;
        cell->next = next->next;
        if (next->next != nullptr) next->next->prev = cell;
    }
    if (prev != nullptr && cell_end(prev) == addr(cell)) {
        prev->size += cell->size;
        prev->next = cell->next;
        if (cell->next != nullptr) cell->next->prev = prev;
    }
    return head;
}

OSHeapCell* make_free_cell(uintptr_t start, uintptr_t end) {
    OSHeapCell* cell = cell_at(start);
    cell->prev = nullptr;
    cell->next = nullptr;
    cell->size = static_cast<int32_t>(end - start);
    cell->pad = 0;
    cell->owner = nullptr;
    return cell;
}

}  // namespace

void* OSHeapInit(void* arrayStart, void* arenaEnd, int32_t heapCount) {
    if (heapCount <= 0 || arrayStart == nullptr || arenaEnd == nullptr || addr(arrayStart) >= addr(arenaEnd))
        return nullptr;
    const uintptr_t array_bytes = static_cast<uintptr_t>(heapCount) * sizeof(OSHeapDesc);
    if (addr(arenaEnd) - addr(arrayStart) < array_bytes + kOSHeapMinCell) return nullptr;
    g_heaps = static_cast<OSHeapDesc*>(arrayStart);
    g_heap_count = heapCount;
    for (int32_t i = 0; i < heapCount; ++i) g_heaps[i] = OSHeapDesc{-1, 0, nullptr, nullptr};
    g_current_heap = -1;
    g_arena_start = platform::align_up(addr(arrayStart) + array_bytes, kOSHeapAlignment);
    g_arena_end = platform::align_down(addr(arenaEnd), kOSHeapAlignment);
    if (g_arena_end <= g_arena_start || g_arena_end - g_arena_start < kOSHeapMinCell) {
        g_heaps = nullptr;
        g_heap_count = 0;
        g_arena_start = g_arena_end = 0;
        return nullptr;
    }
    return reinterpret_cast<void*>(g_arena_start);
}

int32_t OSHeapCreate(void* start, void* end) {
    if (!set_up()) return -1;
    const uintptr_t s = platform::align_up(addr(start), kOSHeapAlignment);
    const uintptr_t e = platform::align_down(addr(end), kOSHeapAlignment);
    if (!usable_range(s, e) || e - s > INT32_MAX) return -1;
    for (int32_t i = 0; i < g_heap_count; ++i) {
        if (g_heaps[i].size >= 0) continue;
        g_heaps[i].size = static_cast<int32_t>(e - s);
        g_heaps[i].allocated = nullptr;
        g_heaps[i].free = make_free_cell(s, e);
        return i;
    }
    return -1;
}

void OSHeapDestroy(int32_t heap) {
    if (!valid_heap(heap)) return;
    g_heaps[heap] = OSHeapDesc{-1, 0, nullptr, nullptr};
    if (g_current_heap == heap) g_current_heap = -1;
}

int32_t OSHeapAddRange(int32_t heap, void* start, void* end) {
    if (!valid_heap(heap)) return 0;
    const uintptr_t s = platform::align_up(addr(start), kOSHeapAlignment);
    const uintptr_t e = platform::align_down(addr(end), kOSHeapAlignment);
    if (!usable_range(s, e)) return 0;
    const uint64_t grown = static_cast<uint64_t>(g_heaps[heap].size) + (e - s);
    if (grown > INT32_MAX) return 0;  // the size field could not hold the heap any more
    g_heaps[heap].free = insert_free(g_heaps[heap].free, make_free_cell(s, e));
    g_heaps[heap].size = static_cast<int32_t>(grown);
    return static_cast<int32_t>(e - s);
}

void* OSHeapAlloc(int32_t heap, uint32_t size) {
    if (!valid_heap(heap) || size == 0) return nullptr;
    const uint64_t needed = platform::align_up(static_cast<uint64_t>(size) + 32, kOSHeapAlignment);
    if (needed > INT32_MAX) return nullptr;
    OSHeapDesc& desc = g_heaps[heap];
    OSHeapCell* cell = desc.free;
    while (cell != nullptr && static_cast<uint64_t>(cell->size) < needed) cell = cell->next;
    if (cell == nullptr) return nullptr;
    if (static_cast<uint64_t>(cell->size) - needed >= static_cast<uint64_t>(kOSHeapMinCell)) {
        OSHeapCell* rest = cell_at(addr(cell) + needed);
        rest->size = cell->size - static_cast<int32_t>(needed);
        rest->owner = nullptr;
        rest->prev = cell->prev;
        rest->next = cell->next;
        if (rest->prev != nullptr) rest->prev->next = rest;
        else desc.free = rest;
        if (rest->next != nullptr) rest->next->prev = rest;
        cell->size = static_cast<int32_t>(needed);
    } else {
        unlink(desc.free, cell);
    }
    cell->owner = &desc;
    cell->prev = nullptr;
    cell->next = desc.allocated;
    if (desc.allocated != nullptr) desc.allocated->prev = cell;
    desc.allocated = cell;
    return reinterpret_cast<void*>(addr(cell) + sizeof(OSHeapCell));
}

void OSHeapFree(int32_t heap, void* ptr) {
    if (!valid_heap(heap) || ptr == nullptr) return;
    const uintptr_t p = addr(ptr);
    if ((p & 31) != 0 || p < g_arena_start + sizeof(OSHeapCell) || p >= g_arena_end) return;
    OSHeapDesc& desc = g_heaps[heap];
    OSHeapCell* cell = cell_at(p - sizeof(OSHeapCell));
    if (cell->owner != &desc) return;
    OSHeapCell* found = desc.allocated;
    while (found != nullptr && found != cell) found = found->next;
    if (found == nullptr) return;
    unlink(desc.allocated, cell);
    desc.free = insert_free(desc.free, cell);
}

int32_t OSHeapSetCurrent(int32_t heap) {
    const int32_t previous = g_current_heap;
    if (heap == -1 || valid_heap(heap)) g_current_heap = heap;
    return previous;
}

int32_t OSHeapGetCurrent() { return g_current_heap; }

void* OSHeapReserveFixed(void* start, void* end) {
    if (start == nullptr || end == nullptr || !set_up()) return nullptr;
    for (int32_t i = 0; i < g_heap_count; ++i)
        if (g_heaps[i].size >= 0 && g_heaps[i].allocated != nullptr) return nullptr;
    const uintptr_t rs = platform::align_down(addr(start), kOSHeapAlignment);
    const uintptr_t re = platform::align_up(addr(end), kOSHeapAlignment);
    if (rs >= re || rs < g_arena_start || re > g_arena_end) return nullptr;
    for (int32_t i = 0; i < g_heap_count; ++i) {
        OSHeapDesc& desc = g_heaps[i];
        if (desc.size < 0) continue;
        OSHeapCell* cell = desc.free;
        while (cell != nullptr) {
            OSHeapCell* next = cell->next;
            const uintptr_t cs = addr(cell);
            const uintptr_t ce = cell_end(cell);
            if (ce <= rs || cs >= re) {
                cell = next;
                continue;
            }
            desc.size -= static_cast<int32_t>((ce < re ? ce : re) - (cs > rs ? cs : rs));
            OSHeapCell* head_piece = nullptr;
            OSHeapCell* tail_piece = nullptr;
            if (cs >= rs && ce <= re) {
                unlink(desc.free, cell);
            } else if (cs >= rs) {
                // The head is covered: the tail takes the cell's place.
                OSHeapCell* tail = cell_at(re);
                tail->size = static_cast<int32_t>(ce - re);
                tail->owner = nullptr;
                tail->prev = cell->prev;
                tail->next = cell->next;
                if (tail->prev != nullptr) tail->prev->next = tail;
                else desc.free = tail;
                if (tail->next != nullptr) tail->next->prev = tail;
                tail_piece = tail;
            } else if (ce <= re) {
                cell->size = static_cast<int32_t>(rs - cs);
                head_piece = cell;
            } else {
                cell->size = static_cast<int32_t>(rs - cs);
                OSHeapCell* tail = cell_at(re);
                tail->size = static_cast<int32_t>(ce - re);
                tail->owner = nullptr;
                tail->prev = cell;
                tail->next = cell->next;
                if (tail->next != nullptr) tail->next->prev = tail;
                cell->next = tail;
                head_piece = cell;
                tail_piece = tail;
            }
            for (OSHeapCell* piece : {head_piece, tail_piece}) {
                if (piece != nullptr && piece->size < kOSHeapMinCell) {
                    desc.size -= piece->size;
                    unlink(desc.free, piece);
                }
            }
            cell = next;
        }
    }
    return reinterpret_cast<void*>(rs);
}

int32_t OSHeapCheck(int32_t heap) {
    if (!valid_heap(heap)) return -1;
    const OSHeapDesc& desc = g_heaps[heap];
    int64_t total = 0;
    int64_t free_bytes = 0;
    auto cell_ok = [&](const OSHeapCell* c) {
        const uintptr_t a = addr(c);
        if ((a & 31) != 0 || !inside_arena(a)) return false;
        if (c->size < kOSHeapMinCell || (c->size & 31) != 0) return false;
        if (cell_end(c) > g_arena_end) return false;
        total += c->size;
        return total > 0 && total <= INT32_MAX && total <= desc.size;
    };
    if (desc.allocated != nullptr && desc.allocated->prev != nullptr) return -1;
    for (const OSHeapCell* c = desc.allocated; c != nullptr; c = c->next) {
        if (!cell_ok(c) || c->owner != &desc) return -1;
        if (c->next != nullptr && c->next->prev != c) return -1;
    }
    if (desc.free != nullptr && desc.free->prev != nullptr) return -1;
    for (const OSHeapCell* c = desc.free; c != nullptr; c = c->next) {
        if (!cell_ok(c) || c->owner != nullptr) return -1;
        if (c->next != nullptr && (c->next->prev != c || addr(c->next) < cell_end(c))) return -1;
        free_bytes += c->size - static_cast<int32_t>(sizeof(OSHeapCell));
    }
    if (total != desc.size) return -1;
    return static_cast<int32_t>(free_bytes);
}

uint32_t OSHeapBlockSize(void* ptr) {
    if (ptr == nullptr || !set_up()) return 0;
    const uintptr_t p = addr(ptr);
    if ((p & 31) != 0 || p < g_arena_start + sizeof(OSHeapCell) || p >= g_arena_end) return 0;
    const OSHeapCell* cell = cell_at(p - sizeof(OSHeapCell));
    if (cell->owner == nullptr) return 0;
    return static_cast<uint32_t>(cell->size) - sizeof(OSHeapCell);
}

int32_t OSHeapVisitAllocated(OSHeapVisitor visitor) {
    if (set_up() && visitor != nullptr) {
        for (int32_t i = 0; i < g_heap_count; ++i) {
            if (g_heaps[i].size < 0) continue;
            for (OSHeapCell* c = g_heaps[i].allocated; c != nullptr; c = c->next)
                visitor(reinterpret_cast<void*>(addr(c) + sizeof(OSHeapCell)),
                        static_cast<uint32_t>(c->size) - sizeof(OSHeapCell));
        }
    }
    return g_heap_count;
}

void OSDumpHeap(int32_t heap) {
    kLog.info("OSDumpHeap({})", heap);
    if (!valid_heap(heap)) {
        kLog.info("--------Invalid");
        return;
    }
    if (OSHeapCheck(heap) == -1) {
        kLog.info("--------Broken");
        return;
    }
    const OSHeapDesc& desc = g_heaps[heap];
    auto line = [](const OSHeapCell* c) {
        kLog.info("{}\t{}\t{}\t{}\t{}", static_cast<const void*>(c), c->size,
                  reinterpret_cast<const void*>(cell_end(c)), static_cast<const void*>(c->prev),
                  static_cast<const void*>(c->next));
    };
    kLog.info("addr\tsize\t\tend\t\tprev\t\tnext");
    kLog.info("--------Allocated");
    for (const OSHeapCell* c = desc.allocated; c != nullptr; c = c->next) line(c);
    kLog.info("--------Free");
    for (const OSHeapCell* c = desc.free; c != nullptr; c = c->next) line(c);
}
