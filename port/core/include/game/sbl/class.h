#pragma once
// The base library's class system: one static class record per class, lazily
// registered under its parent on first use, and the reference-counted object
// base. Assertions and panics of the whole library end the program through the
// port's one fatal path. Main thread only.
#include <cstdint>

struct SBL_ClassInfo;

struct SBL_ClassHead {
    void (*class_init)();
    uint32_t flags;  // bit 0: registered
    const char* library_name;
    const char* class_name;
    int16_t obj_size;
    int16_t info_size;
    SBL_ClassInfo* parent;
    SBL_ClassInfo* next;
    SBL_ClassInfo* child;
    uint32_t nb_exist;
    uint32_t nb_peak;
};

// The record of sbl_class; derived records start with it and append their slots.
struct SBL_ClassInfo {
    SBL_ClassHead head;
    void* (*alloc)(SBL_ClassInfo* info);
    int (*init)(void* object);
    void (*release)(void* object);
    void (*destroy)(void* object);
    void (*forget)(SBL_ClassInfo* info);
};

inline constexpr uint16_t SBL_OBJ_NOREF = 0xFFFF;
inline constexpr const char* kSblLibraryName = "system_base_library";

struct SBL_Obj {
    SBL_ClassInfo* class_info;
    uint16_t ref_count;             // holders beyond the first; SBL_OBJ_NOREF: none left
    uint16_t ref_count_individual;  // references of animation, constraint and envelope records
};

inline SBL_Obj* SBL_OBJ(void* object) { return static_cast<SBL_Obj*>(object); }
// Every object of every class begins with its class record.
inline SBL_ClassInfo* SBL_CLASS_OF(void* object) { return *static_cast<SBL_ClassInfo**>(object); }

extern SBL_ClassInfo sblClass;  // sbl_class, the root
extern SBL_ClassInfo sblObj;    // sbl_obj

void SBL_ClassInit(SBL_ClassInfo* info, SBL_ClassInfo* parent, const char* library_name,
                   const char* class_name, int16_t info_size, int16_t obj_size);
void* SBL_NewObject(SBL_ClassInfo* info);
bool sblIsDescendantOf(SBL_ClassInfo* info, SBL_ClassInfo* ancestor);
bool SBL_ObjIsInstanceOf(void* object, SBL_ClassInfo* info);
bool SBL_ObjSwapClass(void* object, SBL_ClassInfo* info);
SBL_ClassInfo* SBL_ClassFindByName(const char* name);
void SBL_ClassForgetLibrary(const char* library_name);
void SBL_ClassDump(SBL_ClassInfo* info, bool recursive, int indent);
// Ends an object: its class's release, then destroy.
void SBL_ObjEnd(void* object);

void SBL_ObjAddRef(void* object);
bool SBL_ObjDropRef(void* object);  // true: the object must end
void SBL_ObjAddIndividualRef(void* object);
void SBL_ObjDropIndividualRef(void* object);

[[noreturn]] void SBL_AssertFailed(const char* file, int line, const char* expression);
[[noreturn]] void SBL_Panic(const char* file, int line, const char* message);
using SBL_PanicHook = void (*)(const char* file, int line, const char* message);
void SBL_SetPanicHook(SBL_PanicHook hook);

// Lines of the library's reports (class dumps, pool statistics, one-time notices)
// go to standard output, as the game's OS report does.
void sbl_report(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define SBL_ASSERT(file, cond) \
    ((cond) ? static_cast<void>(0) : SBL_AssertFailed(file, __LINE__, #cond))
