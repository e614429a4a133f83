// The id table: a 101-bucket hash from a description's address to the object
// made from it, so that shared descriptions give shared objects. Main thread only.
#include "game/sbl/class.h"
#include "game/sbl/memory.h"

namespace {
// Keeps chained entries that map a 64-bit id to a pointer, with entries taken from sbl_pool_id. A
// null table argument selects the global table.
constexpr const char* kFile = "port/core/src/sysbase/baselib/id.cpp";
SBL_IdTable g_global_table;

SBL_IdTable* table_or_global(SBL_IdTable* table) { return table != nullptr ? table : &g_global_table; }
// Returns a reference to the chain head, so callers can relink the first entry in place.
SBL_IdEntry*& bucket_of(SBL_IdTable* table, uint64_t id) { return table->bucket[id % kSblIdBuckets]; }
}  // namespace

void SBL_IdInsert(SBL_IdTable* table, uint64_t id, void* data) {
    table = table_or_global(table);
    SBL_IdEntry*& head = bucket_of(table, id);
    for (SBL_IdEntry* e = head; e != nullptr; e = e->next) {
        if (e->id == id) {
            // An existing id gets its data replaced, so an id occurs once in its chain.
            e->data = data;
            return;
        }
    }
    auto* entry = static_cast<SBL_IdEntry*>(SBL_ObjAllocGet(&sbl_pool_id));
    SBL_ASSERT(kFile, entry);
    entry->id = id;
    entry->data = data;
    entry->next = head;
    head = entry;
}

void SBL_IdRemove(SBL_IdTable* table, uint64_t id) {
    table = table_or_global(table);
    // Walking the links rather than the entries lets the head and a later entry be unlinked the
    // same way.
    for (SBL_IdEntry** link = &bucket_of(table, id); *link != nullptr; link = &(*link)->next) {
        if ((*link)->id == id) {
            SBL_IdEntry* e = *link;
            *link = e->next;
            SBL_ObjAllocPut(&sbl_pool_id, e);
            return;
        }
    }
}

// found tells a stored null apart from a missing id.
void* SBL_IdLookup(SBL_IdTable* table, uint64_t id, int* found) {
    table = table_or_global(table);
    for (SBL_IdEntry* e = bucket_of(table, id); e != nullptr; e = e->next) {
        if (e->id == id) {
            if (found != nullptr) *found = 1;
            return e->data;
        }
    }
    if (found != nullptr) *found = 0;
    return nullptr;
}

void SBL_IdClear() {
    // Entries are dropped, not returned to the pool; SBL_Init and SBL_ResetMemory also call
    // SBL_InitPools.
    for (SBL_IdEntry*& head : g_global_table.bucket) head = nullptr;
}
