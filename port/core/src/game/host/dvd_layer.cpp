#include "port/core/src/game/host/dvd_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_tree.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/host/port_services.h"
#include "platform/base/trace_channels.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/core/src/gamedata/thp_swap.h"

namespace {

constexpr uint8_t kServing = 0x1;
constexpr uint8_t kHeld = 0x2;
constexpr uint8_t kStarted = 0x4;
constexpr uint8_t kAllocatedDest = 0x1;
constexpr uint8_t kUntilRead = 0x2;
constexpr uint8_t kReadFailed = 0x4;  // its last try failed: counted in `failing`
constexpr uint8_t kRefused = 0x8;     // of the wrong size: never served again, counted in `failing`
// About a second of game ticks between two tries of a read that failed.
constexpr int32_t kRetryPumps = 30;
constexpr int32_t kPumpMax = 256;
constexpr uint32_t kReadUnit = 32;
// Request records come from a fixed pool, so queueing never depends on the heap.
constexpr int32_t kRequestRecords = 256;

struct DvdLayer {
    DvdRequest* head = nullptr;
    DvdRequest* current = nullptr;
    DvdFileHandle file{};
    uint32_t disc_length = 0;
    uint8_t flags = 0;
    OsThread thread{};
    DvdRequest records[kRequestRecords];
    bool record_used[kRequestRecords] = {};
    uint8_t* cue_table = nullptr;
    uint32_t cue_bytes = 0;
    // Requests tried again whose last read failed: the drive reports the retry state.
    int32_t failing = 0;
};

DvdLayer g_dvd;

bool tracing() { return trace_level(kTraceDvd) >= 1; }

// "\\x" and "//x" paths get backslashes, others slashes; a "DVD:" or "USB:" prefix goes.
bool normalise_path(const char* path, char out[kDvdPathChars + 1]) {
    const size_t length = std::strlen(path);
    if (length > static_cast<size_t>(kDvdPathChars)) return false;
    std::memcpy(out, path, length + 1);
    const bool network = (out[0] == '\\' && out[1] == '\\') || (out[0] == '/' && out[1] == '/');
    for (char* c = out; *c != '\0'; ++c) {
        if (network && *c == '/') *c = '\\';
        if (!network && *c == '\\') *c = '/';
    }
    if (std::strncmp(out, "DVD:", 4) == 0 || std::strncmp(out, "USB:", 4) == 0)
        std::memmove(out, out + 4, std::strlen(out + 4) + 1);
    return true;
}

DvdRequest* new_record() {
    for (int32_t i = 0; i < kRequestRecords; ++i)
        if (!g_dvd.record_used[i]) {
            g_dvd.record_used[i] = true;
            g_dvd.records[i] = DvdRequest{};
            return &g_dvd.records[i];
        }
    return nullptr;
}

void free_record(DvdRequest* request) {
    const ptrdiff_t index = request - g_dvd.records;
    if (index >= 0 && index < kRequestRecords) g_dvd.record_used[index] = false;
}

void unlink(DvdRequest* request) {
    for (DvdRequest** p = &g_dvd.head; *p != nullptr; p = &(*p)->next)
        if (*p == request) {
            *p = request->next;
            return;
        }
}

// A failed read of a request tried again: the file is closed, the request stays
// queued as new and waits its turn; the layer reports the retry state meanwhile. A
// refused file stays queued too, holding the game, but is not served again: its
// refusal was said once.
void hold_for_retry(DvdRequest* request) {
    if (request->entry > 0) DVDCloseFile(&g_dvd.file);
    if (request->held == kDvdHeldNone) request->held = kDvdHeldReadFailed;
    if (!(request->flags & (kReadFailed | kRefused))) ++g_dvd.failing;
    if (request->held == kDvdHeldWrongSize || request->held == kDvdHeldUnplayable) {
        // Refused for good even when an earlier try failed to read: counted once still.
        request->flags = static_cast<uint8_t>((request->flags & ~kReadFailed) | kRefused);
    } else if (!(request->flags & kReadFailed)) {
        request->flags |= kReadFailed;
        std::fprintf(stderr, "[dvd] \"%s\" cannot be read: the disc error shows while it is read again\n",
                     request->path);
    }
    request->entry = 0;
    request->size = request->asked_size;
    request->retry_wait = kRetryPumps;
    const int32_t interrupts = os_disable_interrupts();
    g_dvd.current = nullptr;
    g_dvd.flags &= static_cast<uint8_t>(~kServing);
    os_restore_interrupts(interrupts);
}

void end_request(DvdRequest* request, int32_t ok) {
    if (!ok && (request->flags & kUntilRead)) {
        hold_for_retry(request);
        return;
    }
    request->held = kDvdHeldNone;
    if (request->flags & kReadFailed) {
        --g_dvd.failing;
        std::fprintf(stderr, "[dvd] \"%s\" was read: the game goes on\n", request->path);
    }
    if (request->callback != nullptr) request->callback(request, ok);
    if (request->entry >= 0) {
        DVDCloseFile(&g_dvd.file);
        request->entry = -1;
    }
    const uint8_t* heap = game_arena_base() != nullptr ? game_arena_base() + kGameWorkBytes : nullptr;
    if (!ok && (request->flags & kAllocatedDest) && heap != nullptr && static_cast<uint8_t*>(request->dest) >= heap)
        os_heap_free(request->dest);
    const int32_t interrupts = os_disable_interrupts();
    unlink(request);
    free_record(request);
    g_dvd.current = nullptr;
    g_dvd.flags &= static_cast<uint8_t>(~kServing);
    os_restore_interrupts(interrupts);
    if ((g_dvd.flags & kStarted) && !(g_dvd.flags & (kServing | kHeld)) && os_thread_current() != &g_dvd.thread)
        os_thread_resume(&g_dvd.thread);
}

// The cue records the bytes landed on, turned from the disc's packing into the
// sound interface's two 16-bit values.
void cue_hook(const uint8_t* dest, uint32_t bytes) {
    if (g_dvd.cue_table == nullptr || dest < g_dvd.cue_table || dest >= g_dvd.cue_table + g_dvd.cue_bytes) return;
    const size_t at = static_cast<size_t>(dest - g_dvd.cue_table);
    if (at % 4 != 0) return;
    const size_t end = std::min<size_t>(at + bytes, g_dvd.cue_bytes);
    for (size_t i = at; i + 4 <= end; i += 4) {
        uint8_t* cue = g_dvd.cue_table + i;
        const uint8_t b0 = cue[0], b1 = cue[1];
        const uint16_t first =
            static_cast<uint16_t>(((b0 & 3) << 14) | (b1 << 6) | ((b0 & 0xC) << 2) | (b0 >> 4));
        const uint16_t second = static_cast<uint16_t>((cue[2] << 8) | cue[3]);
        std::memcpy(cue, &first, 2);
        std::memcpy(cue + 2, &second, 2);
    }
}

void movie_hook(DvdRequest* request, uint32_t bytes) {
    uint32_t words = 0;
    const ThpReadKind kind = thp_swap_read(request->path, static_cast<size_t>(request->offset),
                                           static_cast<uint8_t*>(request->dest), bytes, &words);
    static const char* const kKinds[] = {"", "header", "component table", "video info", "audio info"};
    if (tracing() && kind >= kThpReadHeader && kind <= kThpReadAudioInfo)
        std::printf("[file] \"%s\": THP %s, %u word(s) converted to host order\n", request->path, kKinds[kind], words);
}

// Mission scripts, terrain and world-map files read whole become host records.
// A file of one of those kinds with the wrong size is refused: false.
// Mods may append records past a disc file's end: the game sees the grown length.
int64_t grown_length(const char* path, int64_t disc_length) {
    return port_services().file_length ? port_services().file_length(path, disc_length) : disc_length;
}

bool map_file_hook(DvdRequest* request, uint32_t bytes, int64_t file_length) {
    if ((request->id & 0xF0000000u) != kDvdCategoryWholeFile || request->offset != 0) return true;
    // A file the game waits for whole is refused when it is longer than the read too:
    // cut to the record's size, it would be handed over unconverted.
    const bool cut = bytes != file_length;
    if (cut && (!(request->flags & kUntilRead) || file_convert_kind(request->path) == kFileOther)) return true;
    int32_t count = 0;
    const int32_t kind = file_convert_loaded(request->path, cut ? nullptr : static_cast<uint8_t*>(request->dest),
                                             static_cast<size_t>(file_length), &count);
    if (kind < 0) {
        request->held = kDvdHeldWrongSize;
        request->held_length = file_length;
    }
    static const char* const kKinds[] = {"", "mission script", "terrain", "world map"};
    if (tracing() && kind >= kFileMissionScript && kind <= kFileWorldMap)
        std::printf("[file] \"%s\": %s, %u multi-byte value(s) converted to host order\n", request->path,
                    kKinds[kind], static_cast<unsigned>(count));
    if (kind < 0) return false;
    // Read whole and in host order: what the game's user of the file checks of it.
    if (request->check != nullptr && !cut && request->dest != nullptr &&
        !request->check(request->dest, request->held_why, sizeof request->held_why)) {
        request->held = kDvdHeldUnplayable;
        std::fprintf(stderr, "[dvd] \"%s\" cannot be used: %s: the game holds under the disc error\n", request->path,
                     request->held_why);
        return false;
    }
    return true;
}

// The pending request of the highest priority, the first queued among equals.
DvdRequest* next_to_serve() {
    DvdRequest* best = nullptr;
    for (DvdRequest* r = g_dvd.head; r != nullptr; r = r->next)
        if (r->entry >= 0 && r->retry_wait == 0 && !(r->flags & kRefused) &&
            (best == nullptr || r->priority > best->priority))
            best = r;
    return best;
}

void start_request(DvdRequest* request) {
    request->held = kDvdHeldNone;  // this try says anew why it fails
    if (request->entry <= 0) {
        request->entry = DVDPathToEntry(request->path);
        if (request->entry < 0) {
            if (tracing()) std::printf("[dvd] not on the disc: \"%s\"\n", request->path);
            request->held = kDvdHeldNotOnDisc;
            end_request(request, 0);
            return;
        }
    }
    if (DVDOpenEntry(request->entry, &g_dvd.file) == 0) {
        request->entry = -1;
        end_request(request, 0);
        return;
    }
    g_dvd.disc_length = g_dvd.file.file_length;
    const int64_t file_length = grown_length(request->path, g_dvd.disc_length);
    const int64_t rest = file_length - request->offset;
    if (request->size < 0) request->size = static_cast<int32_t>(std::max<int64_t>(rest, 0));
    int64_t length = request->offset + int64_t{request->size} > file_length ? std::min<int64_t>(request->size, rest)
                                                                             : request->size;
    length = std::max<int64_t>(length, 0);
    length = (length + kReadUnit - 1) / kReadUnit * kReadUnit;
    if (request->size == 0) {
        end_request(request, 1);
        return;
    }
    // A read that starts at or past the file's end has nothing to give: it fails
    // rather than hand back the destination as it was.
    if (rest <= 0) {
        // An empty file the game waits for whole is one of the wrong size, refused once:
        // the image would give it empty again.
        if (request->offset == 0 && (request->flags & kUntilRead)) map_file_hook(request, 0, file_length);
        end_request(request, 0);
        return;
    }
    if (length != 0 && request->dest == nullptr) {
        request->dest = os_heap_alloc(static_cast<int32_t>(length));
        if (request->dest == nullptr) {
            end_request(request, 0);
            return;
        }
        request->flags |= kAllocatedDest;
    }
    // Reads go in whole 32-byte units, but never past a caller's buffer of the
    // asked size: only a buffer allocated here is rounded up.
    const int64_t limit = (request->flags & kAllocatedDest) ? length : std::min<int64_t>(length, request->size);
    const int64_t m = std::max<int64_t>(std::min<int64_t>(limit, file_length - request->offset), 0);
    const int64_t available = std::max<int64_t>(std::min<int64_t>(m, int64_t{g_dvd.disc_length} - request->offset), 0);
    int32_t read = 0;
    if (available > 0)
        read = DVDReadSync(&g_dvd.file, request->dest, static_cast<int32_t>(available), request->offset);
    bool ok = read >= 0;
    auto* dest = static_cast<uint8_t*>(request->dest);
    if (ok && limit > available) std::memset(dest + available, 0, static_cast<size_t>(limit - available));
    if (ok && m > 0 && port_services().patch_read) port_services().patch_read(request->path, request->offset, dest, m);
    // The hooks see what the game sees: the disc's bytes and those mods append.
    if (ok && m > 0) {
        cue_hook(dest, static_cast<uint32_t>(m));
        if ((request->id & 0xF0000000u) == kDvdCategoryMovie) movie_hook(request, static_cast<uint32_t>(m));
        ok = map_file_hook(request, static_cast<uint32_t>(m), file_length);
    }
    end_request(request, ok ? 1 : 0);
}

}  // namespace

int32_t dvd_init() {
    g_dvd.head = nullptr;
    g_dvd.current = nullptr;
    g_dvd.flags = 0;
    g_dvd.failing = 0;
    std::fill(std::begin(g_dvd.record_used), std::end(g_dvd.record_used), false);
    if (!os_thread_create(&g_dvd.thread, nullptr, nullptr, nullptr, 0, 8, 1)) return 0;
    g_dvd.flags |= kStarted;
    return 1;
}

void dvd_shutdown() {
    if (!(g_dvd.flags & kStarted)) return;
    g_dvd.flags |= kHeld;
    os_thread_cancel(&g_dvd.thread);
    DVDCancelQueueSync();
    // No request is served after this: none is pending any more.
    g_dvd.head = nullptr;
    g_dvd.current = nullptr;
    g_dvd.failing = 0;
    g_dvd.flags &= static_cast<uint8_t>(~kStarted);
}

DvdRequest* dvd_request_read(uint32_t id, int32_t priority, const char* path, void* dest, int32_t size, int32_t offset,
                             DvdRequestCallback callback, void* argument) {
    if (offset % 4 != 0 || path == nullptr || !(g_dvd.flags & kStarted)) return nullptr;
    char normalised[kDvdPathChars + 1];
    if (!normalise_path(path, normalised)) return nullptr;
    const int32_t interrupts = os_disable_interrupts();
    DvdRequest* request = new_record();
    if (request != nullptr) {
        std::memcpy(request->path, normalised, sizeof normalised);
        request->id = id;
        request->priority = priority;
        request->size = size;
        request->asked_size = size;
        request->offset = offset;
        request->dest = dest;
        request->callback = callback;
        request->argument = argument;
        DvdRequest** tail = &g_dvd.head;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = request;
    }
    os_restore_interrupts(interrupts);
    return request;
}

DvdRequest* dvd_request_file(uint32_t id, const char* path, void* dest, int32_t size, DvdRequestCallback callback,
                             void* argument) {
    return dvd_request_read(id, 0, path, dest, size, 0, callback, argument);
}

DvdRequest* dvd_request_file_until_read(uint32_t id, const char* path, void* dest, int32_t size,
                                        DvdRequestCallback callback, void* argument, DvdContentCheck check) {
    DvdRequest* request = dvd_request_file(id, path, dest, size, callback, argument);
    if (request != nullptr) {
        request->flags |= kUntilRead;
        request->check = check;
    }
    return request;
}

int32_t dvd_serve_one() {
    // Stopped, or with nothing queued, no read is coming: a wait for one would last for good.
    if (!(g_dvd.flags & kStarted)) return 0;
    const int32_t interrupts = os_disable_interrupts();
    const bool already = (g_dvd.flags & kServing) != 0;
    if (!already) {
        DvdRequest* best = next_to_serve();
        if (best == nullptr) {
            const bool queued = g_dvd.head != nullptr;  // a request waiting for its next try
            os_restore_interrupts(interrupts);
            return queued ? 1 : 0;
        }
        g_dvd.current = best;
        g_dvd.flags |= kServing;
    }
    os_restore_interrupts(interrupts);
    if (already) return 1;
    start_request(g_dvd.current);
    return 1;
}

int32_t dvd_pump() {
    os_threads_run();
    if (!(g_dvd.flags & kStarted) || g_dvd.head == nullptr) return 0;
    for (DvdRequest* r = g_dvd.head; r != nullptr; r = r->next)
        if (r->retry_wait > 0 && !(r->flags & kRefused)) --r->retry_wait;
    int32_t count = 0;
    // Requests waiting for their next try stay queued: the pump ends when none is due.
    while ((g_dvd.flags & kStarted) && next_to_serve() != nullptr && count < kPumpMax) {
        if (tracing()) {
            if (const DvdRequest* next = next_to_serve(); next != nullptr)
                std::printf("[dvd] request id %08x prio %d size %d off %d dest %p \"%s\"\n", next->id, next->priority,
                            next->size, next->offset, next->dest, next->path);
        }
        dvd_serve_one();
        os_threads_run();
        ++count;
    }
    return count;
}

DvdRequest* dvd_request_find(int32_t key, int32_t by_category) {
    const int32_t interrupts = os_disable_interrupts();
    DvdRequest* found = nullptr;
    for (DvdRequest* r = g_dvd.head; r != nullptr && found == nullptr; r = r->next) {
        if (r->entry < 0) continue;
        const int32_t category = static_cast<int32_t>(r->id) >> 28;
        if (key < 0 || (by_category ? category == key : static_cast<int32_t>(r->id) == key)) found = r;
    }
    os_restore_interrupts(interrupts);
    return found;
}

bool dvd_any_pending() {
    for (DvdRequest* r = g_dvd.head; r != nullptr; r = r->next) {
        const int32_t category = static_cast<int32_t>(r->id) >> 28;
        if (r->entry >= 0 && category >= 0 && category <= 5) return true;
    }
    return false;
}

int32_t dvd_file_exists(const char* path) {
    if (path == nullptr) return 0;
    char normalised[kDvdPathChars + 1];
    if (!normalise_path(path, normalised)) return 0;
    if (DVDPathToEntry(normalised) >= 0) return 1;
    if (tracing()) std::printf("[dvd] not on the disc: \"%s\"\n", normalised);
    return 0;
}

int64_t dvd_file_length(const char* path) {
    char normalised[kDvdPathChars + 1];
    if (path == nullptr || !normalise_path(path, normalised)) return -1;
    DvdFileHandle handle{};
    if (DVDOpenPath(normalised, &handle) == 0) return -1;
    const int64_t length = grown_length(normalised, handle.file_length);
    DVDCloseFile(&handle);
    return length;
}

int32_t dvd_set_hold(int32_t on) {
    if (!(g_dvd.flags & kStarted)) return 0;
    const int32_t old = (g_dvd.flags & kHeld) ? 1 : 0;
    if (on) {
        g_dvd.flags |= kHeld;
    } else {
        g_dvd.flags &= static_cast<uint8_t>(~kHeld);
    }
    return old;
}

bool dvd_held_file(DvdHeldFile* out) {
    for (const DvdRequest* r = g_dvd.head; r != nullptr; r = r->next) {
        if (!(r->flags & (kReadFailed | kRefused))) continue;
        out->why = static_cast<DvdHeld>(r->held);
        std::memcpy(out->path, r->path, sizeof out->path);
        out->length = r->held_length;
        std::memcpy(out->why_text, r->held_why, sizeof out->why_text);
        out->why_text[sizeof out->why_text - 1] = 0;
        return true;
    }
    *out = DvdHeldFile{};
    return false;
}

void dvd_retry_held_now() {
    for (DvdRequest* r = g_dvd.head; r != nullptr; r = r->next)
        if ((r->flags & kReadFailed) && !(r->flags & kRefused)) {
            r->retry_wait = 0;
            r->held = kDvdHeldNone;
        }
}

int32_t dvd_drive_status() { return g_dvd.failing > 0 ? kDvdStateRetry : DVDDriveState(); }

int dvd_request_in_flight() { return (g_dvd.flags & kServing) || dvd_any_pending() ? 1 : 0; }

void dvd_set_cue_table(void* table, uint32_t bytes) {
    g_dvd.cue_table = static_cast<uint8_t*>(table);
    g_dvd.cue_bytes = bytes;
}
