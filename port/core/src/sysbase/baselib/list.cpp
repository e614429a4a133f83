// Singly linked lists of pool nodes. Main thread only.
#include "game/sbl/class.h"
#include "game/sbl/memory.h"

namespace {
// Builds lists from pool nodes that hold bare data pointers; callers keep the returned head and
// manage whatever the data refers to.
constexpr const char* kFile = "port/core/src/sysbase/baselib/list.cpp";
}

SBL_SList* SBL_SListAllocNode() {
    auto* list = static_cast<SBL_SList*>(SBL_ObjAllocGet(&sbl_pool_slist));
    SBL_ASSERT(kFile, list);
    list->next = nullptr;
    list->data = nullptr;
    return list;
}

// Returns the head to keep: the new node for an empty list, otherwise the same list with the node
// second.
SBL_SList* SBL_SListInsertAfter(SBL_SList* list, void* data) {
    SBL_SList* next = SBL_SListAllocNode();
    SBL_ASSERT(kFile, next);
    next->data = data;
    if (list == nullptr) return next;
    next->next = list->next;
    list->next = next;
    return list;
}

SBL_SList* SBL_SListPush(SBL_SList* list, void* data) {
    SBL_SList* prev = SBL_SListAllocNode();
    SBL_ASSERT(kFile, prev);
    prev->data = data;
    prev->next = list;
    return prev;
}

// Only the node returns to the pool, so read its data first.
SBL_SList* SBL_SListPop(SBL_SList* list) {
    if (list == nullptr) return nullptr;
    SBL_SList* rest = list->next;
    SBL_ObjAllocPut(&sbl_pool_slist, list);
    return rest;
}
