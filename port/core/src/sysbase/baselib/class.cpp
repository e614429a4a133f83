// Class records, object creation and ending, the reference rules, and the
// library's assertion and panic reports. Main thread only.
#include "game/sbl/class.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/sbl/memory.h"
#include "platform/os/os_panic.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/class.cpp";

SBL_PanicHook g_panic_hook = nullptr;

// The size comes from the class being created, so a derived class can use this inherited slot as
// it stands. A failed allocation is not counted.
void* class_alloc(SBL_ClassInfo* info) {
    void* object = SBL_SizeClassAlloc(info->head.obj_size);
    if (object == nullptr) return nullptr;
    info->head.nb_exist++;
    if (info->head.nb_exist > info->head.nb_peak) info->head.nb_peak = info->head.nb_exist;
    return object;
}

// Does nothing, but gives classes without their own init a slot that can be called. SBL_NewObject
// takes a negative result as failure, so this reports success.
int class_init_object(void*) { return 0; }
void class_release(void*) {}

void class_destroy(void* object) {
    // The class is read out of the object first, because the pointer is gone once the memory is
    // freed.
    SBL_ClassInfo* info = SBL_CLASS_OF(object);
    info->head.nb_exist--;
    SBL_SizeClassFree(object, info->head.obj_size);
}

void class_forget(SBL_ClassInfo* info) {
    info->head.nb_exist = 0;
    info->head.nb_peak = 0;
    // The memory under the size classes is being made anew.
    if (info == &sblClass) SBL_SizeClassForgetTable();
}

// The root has no parent to copy from, so its operations are filled in by hand. sblObj and the
// classes below it take them over in SBL_ClassInit.
void register_root() {
    SBL_ClassInit(&sblClass, nullptr, kSblLibraryName, "sbl_class", sizeof(SBL_ClassInfo),
                  sizeof(SBL_ClassInfo*));
    sblClass.alloc = class_alloc;
    sblClass.init = class_init_object;
    sblClass.release = class_release;
    sblClass.destroy = class_destroy;
    sblClass.forget = class_forget;
}

void register_obj() {
    SBL_ClassInit(&sblObj, &sblClass, kSblLibraryName, "sbl_obj", sizeof(SBL_ClassInfo), sizeof(SBL_Obj));
}

void ensure_registered(SBL_ClassInfo* info) {
    // Bit 0 of flags means registered. SBL_ClassInit sets it, so the registration function runs on
    // first use and again after the class has been forgotten.
    if ((info->head.flags & 1) == 0) info->head.class_init();
}

// Works from the leaves up, saving next before the child is unlinked. The operation slots stay
// filled; clearing bit 0 is what makes the next use register the class anew.
void forget_class(SBL_ClassInfo* info) {
    SBL_ClassInfo* child = info->head.child;
    while (child != nullptr) {
        SBL_ClassInfo* next = child->head.next;
        child->head.next = nullptr;
        forget_class(child);
        child = next;
    }
    info->forget(info);
    info->head.child = nullptr;
    info->head.parent = nullptr;
    info->head.flags &= ~1u;
}

}  // namespace

SBL_ClassInfo sblClass = {{register_root, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                          nullptr, nullptr, nullptr, nullptr, nullptr};
SBL_ClassInfo sblObj = {{register_obj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                        nullptr, nullptr, nullptr, nullptr, nullptr};

// Fills the head, registers the parent if need be and copies the parent's operations. A
// registration function must set its own operations after this call, since the copy would
// overwrite them.
void SBL_ClassInit(SBL_ClassInfo* class_info, SBL_ClassInfo* parent_info, const char* library_name,
                   const char* class_name, int16_t info_size, int16_t obj_size) {
    class_info->head.flags = 1;
    class_info->head.library_name = library_name;
    class_info->head.class_name = class_name;
    class_info->head.obj_size = obj_size;
    class_info->head.info_size = info_size;
    class_info->head.parent = parent_info;
    class_info->head.next = nullptr;
    class_info->head.child = nullptr;
    class_info->head.nb_exist = 0;
    class_info->head.nb_peak = 0;
    if (parent_info == nullptr) return;
    ensure_registered(parent_info);
    // A child may not be smaller than its parent, because its objects and its record both begin
    // with the parent's layout.
    SBL_ASSERT(kFile, class_info->head.obj_size >= parent_info->head.obj_size);
    SBL_ASSERT(kFile, class_info->head.info_size >= parent_info->head.info_size);
    // The operation slots follow the head: the child starts with its parent's.
    std::memcpy(reinterpret_cast<char*>(class_info) + sizeof(SBL_ClassHead),
                reinterpret_cast<const char*>(parent_info) + sizeof(SBL_ClassHead),
                static_cast<size_t>(parent_info->head.info_size) - sizeof(SBL_ClassHead));
    class_info->head.next = parent_info->head.child;
    parent_info->head.child = class_info;
}

void* SBL_NewObject(SBL_ClassInfo* info) {
    ensure_registered(info);
    void* object = info->alloc(info);
    if (object == nullptr) return nullptr;
    // The block is cleared before the class pointer goes in, so init can rely on every other field
    // being zero.
    std::memset(object, 0, static_cast<size_t>(info->head.obj_size));
    *static_cast<SBL_ClassInfo**>(object) = info;
    if (info->init(object) < 0) {
        // Destroy without release: the memory and the nb_exist count are given back, but release
        // is not run on an object whose init failed.
        info->destroy(object);
        return nullptr;
    }
    return object;
}

// A class counts as its own descendant. Both classes are registered first because the parent link
// is null until then.
bool sblIsDescendantOf(SBL_ClassInfo* info, SBL_ClassInfo* ancestor) {
    if (info == nullptr || ancestor == nullptr) return false;
    ensure_registered(info);
    ensure_registered(ancestor);
    for (SBL_ClassInfo* c = info; c != nullptr; c = c->head.parent) {
        if (c == ancestor) return true;
    }
    return false;
}

bool SBL_ObjIsInstanceOf(void* object, SBL_ClassInfo* info) {
    if (object == nullptr || info == nullptr) return false;
    ensure_registered(info);
    for (SBL_ClassInfo* c = SBL_CLASS_OF(object); c != nullptr; c = c->head.parent) {
        if (c == info) return true;
    }
    return false;
}

// Changes the class in place, without running init or release. On a false return nothing has been
// changed.
bool SBL_ObjSwapClass(void* object, SBL_ClassInfo* class_info) {
    SBL_ASSERT(kFile, object);
    SBL_ASSERT(kFile, class_info);
    ensure_registered(class_info);
    SBL_ClassInfo* old_info = SBL_CLASS_OF(object);
    if (old_info->head.obj_size != class_info->head.obj_size) return false;
    // Climbs to the highest ancestor of the same object size. If B and C both derive from A and
    // all three are 32 bytes, both climb to A and may be swapped; a parent of 24 bytes ends the
    // climb.
    auto climb = [](SBL_ClassInfo* c) {
        while (c->head.parent != nullptr && c->head.parent->head.obj_size == c->head.obj_size) c = c->head.parent;
        return c;
    };
    if (climb(old_info) != climb(class_info)) return false;
    // The counts move with the object, since destroying it later lowers the count of the new
    // class.
    old_info->head.nb_exist--;
    class_info->head.nb_exist++;
    if (class_info->head.nb_exist > class_info->head.nb_peak) class_info->head.nb_peak = class_info->head.nb_exist;
    *static_cast<SBL_ClassInfo**>(object) = class_info;
    return true;
}

SBL_ClassInfo* SBL_ClassFindByName(const char*) { return nullptr; }

// A null name stands for the library's own. If the root belongs to the named library, the whole
// tree is forgotten; otherwise matching children of the root go, each with everything below it.
void SBL_ClassForgetLibrary(const char* library_name) {
    if ((sblClass.head.flags & 1) == 0) return;
    if (library_name == nullptr) library_name = kSblLibraryName;
    if (std::strcmp(library_name, sblClass.head.library_name) == 0) {
        forget_class(&sblClass);
        return;
    }
    SBL_ClassInfo** link = &sblClass.head.child;
    while (*link != nullptr) {
        SBL_ClassInfo* c = *link;
        if (std::strcmp(c->head.library_name, library_name) == 0) {
            *link = c->head.next;
            c->head.next = nullptr;
            // The class is already out of its parent's list here, which forget_class does not see
            // to. link stays where it is, as it now points at the following sibling.
            forget_class(c);
        } else {
            link = &c->head.next;
        }
    }
}

void SBL_ClassDump(SBL_ClassInfo* info, bool recursive, int indent) {
    const bool from_root = info == nullptr;
    if (from_root) info = &sblClass;
    if ((info->head.flags & 1) == 0) return;
    sbl_report("%*s<class %s>\n", indent, "", info->head.class_name);
    sbl_report("%*s    info %d object %d nb_exist %d nb_peak %d\n", indent, "", info->head.info_size,
               info->head.obj_size, static_cast<int>(info->head.nb_exist), static_cast<int>(info->head.nb_peak));
    if (from_root || recursive) {
        for (SBL_ClassInfo* c = info->head.child; c != nullptr; c = c->head.next) SBL_ClassDump(c, true, indent + 2);
    }
}

// Release runs first, while the object is still whole, to let go of what it holds; destroy then
// gives back the memory.
void SBL_ObjEnd(void* object) {
    SBL_ClassInfo* info = SBL_CLASS_OF(object);
    info->release(object);
    info->destroy(object);
}

void SBL_ObjAddRef(void* object) {
    SBL_Obj* o = SBL_OBJ(object);
    o->ref_count = static_cast<uint16_t>(o->ref_count + 1);
    // A count that reaches SBL_OBJ_NOREF would read as an object nobody holds, so it is a fault
    // here.
    SBL_ASSERT(kFile, SBL_OBJ(o)->ref_count != SBL_OBJ_NOREF);
}

// True tells the caller to end the object; this function does not do so itself. A count already at
// SBL_OBJ_NOREF stays there and also gives true.
bool SBL_ObjDropRef(void* object) {
    SBL_Obj* o = SBL_OBJ(object);
    if (o->ref_count == SBL_OBJ_NOREF) return true;
    o->ref_count = static_cast<uint16_t>(o->ref_count - 1);
    return o->ref_count == SBL_OBJ_NOREF;
}

void SBL_ObjAddIndividualRef(void* object) {
    SBL_Obj* o = SBL_OBJ(object);
    o->ref_count_individual = static_cast<uint16_t>(o->ref_count_individual + 1);
    SBL_ASSERT(kFile, SBL_OBJ(o)->ref_count_individual != 0);
}

// Ends the object when the individual count is at zero and the ordinary one is at SBL_OBJ_NOREF.
// Going from 2 to 1 returns early; going from 1 to 0 reaches the test.
void SBL_ObjDropIndividualRef(void* object) {
    SBL_Obj* o = SBL_OBJ(object);
    if (o->ref_count_individual != 0) {
        o->ref_count_individual--;
        if (o->ref_count_individual != 0) return;
    }
    if (o->ref_count == SBL_OBJ_NOREF) SBL_ObjEnd(object);
}

void SBL_AssertFailed(const char* file, int line, const char* expression) {
    sbl_report("assertion \"%s\" failed", expression);
    SBL_Panic(file, line, "");
}

void SBL_Panic(const char* file, int line, const char* message) {
    if (g_panic_hook != nullptr) {
        sbl_report("%s in %s on line %d.\n", message, file, line);
        g_panic_hook(file, line, message);
    }
    // Reached with or without a hook, so a hook that returns does not let the program go on. The
    // message is passed as an argument to keep percent signs in it from being read as a format.
    OSPanicAbort(file, line, "%s", message);
}

void SBL_SetPanicHook(SBL_PanicHook hook) { g_panic_hook = hook; }

void sbl_report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}
