#pragma once
// The disc's file tree as the DVD module serves it: the disc's file table merged
// with the overlay files that mods install, flattened into one list that path
// lookups, opens by entry number and directory listings use. Overlay files keep
// their entry numbers across rebuilds while the same disc stays in use.
//
// Threads: registration, callback installation and lookups from the main thread;
// the tree lock guards the tree, so `DVDOpenEntry` may read it from anywhere.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/dvd/disc_image/nod.h"

// One entry of the flattened list: every directory is followed by all its descendants.
struct DiscTreeEntry {
    std::string name;
    uint8_t is_dir;
    uint32_t parent;   // list index of the parent; the root's parent is itself
    uint32_t extent;   // directory: list index one past its last descendant; file: its size
    void* user;        // overlay file: the mod's pointer, else null
    uint8_t is_overlay;
    int32_t entry;     // entry number; for a disc file also its file-table index
};

// The mod code's file callbacks, installed once before any overlay file is registered.
struct OverlayCallbacks {
    void* (*open)(void* user, uint32_t size);
    void (*close)(void* handle);
    int64_t (*read)(void* handle, void* buffer, int64_t length);
    int64_t (*seek)(void* handle, int64_t offset, int32_t whence);
};

struct OverlayFileDesc {
    const char* path;   // "/dir/name.ext"
    void* user;
    uint64_t size;
};

struct DvdDirCursor {
    int32_t entry;
    int32_t next;
    uint32_t end;
};

struct DvdDirEntry {
    uint32_t entry;
    uint32_t is_dir;
    const char* name;   // valid until the next rebuild or close; null for an empty name
};

void platform_dvd_overlay_callbacks(const OverlayCallbacks* callbacks);
// Replaces the registered overlay set and rebuilds the tree; `out_entries`, when
// given, receives each file's entry number or -1.
void platform_dvd_overlay_files(const OverlayFileDesc* files, uint32_t count, int32_t* out_entries);

int32_t DVDPathToEntry(const char* path);
int32_t DVDEntryToPath(int32_t entry, char* out, uint32_t size);
int32_t DVDCopyCurrentDir(char* out, uint32_t size);
int32_t DVDSetCurrentDir(const char* path);
int32_t DVDDirOpenEntry(int32_t entry, DvdDirCursor* cursor);
int32_t DVDDirOpenPath(const char* path, DvdDirCursor* cursor);
int32_t DVDDirNext(DvdDirCursor* cursor, DvdDirEntry* out);
void DVDDirRewind(DvdDirCursor* cursor);
int32_t DVDDirClose(DvdDirCursor* cursor);

// Rebuilds the list from the open disc and the overlay files; false with a
// sentence when no disc is open or its file table names entries that no path
// could tell apart (empty, ".", "..", a "/" inside, or twice in one folder).
bool dvd_tree_rebuild(char* error = nullptr, size_t error_size = 0);
const DiscTreeEntry* dvd_tree_first();
int32_t dvd_disc_entry_count();

namespace platform::dvd::impl {

// The DVD module's hooks into the tree: the partition the rebuild walks (null
// while no disc is open) and what closing a disc forgets.
void tree_attach_partition(NodHandle* partition);
void tree_release();

// Held for the whole of an open by entry number.
std::mutex& tree_lock();
// The list entry of an entry number, or null; the caller holds the tree lock.
const DiscTreeEntry* tree_entry_locked(int32_t entry);
const OverlayCallbacks* overlay_callbacks();

}  // namespace platform::dvd::impl
