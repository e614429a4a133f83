#pragma once
// The game's DVD file layer: reads queued with a path, a destination (or none, to
// have one allocated), a size and offset, a priority and a completion callback,
// served in priority order by the per-frame pump. Reads are synchronous
// underneath, so a request is complete once the pump has served it; its callback
// runs inside the pump, never inside the queueing call. After a read the
// host-order hooks run: the sound cues and the movie's headers.
// Main thread only.
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kDvdPathChars = 135;
inline constexpr uint32_t kDvdCategorySound = 0x20000000;
inline constexpr uint32_t kDvdCategoryWholeFile = 0x40000000;
inline constexpr uint32_t kDvdCategoryMovie = 0x50000000;

struct DvdRequest;
using DvdRequestCallback = void (*)(DvdRequest* request, int32_t ok);
// Whether the game can use a file's bytes (in host order) read whole; false with why not.
using DvdContentCheck = bool (*)(const void* bytes, char* why, size_t why_size);
inline constexpr size_t kDvdHeldWhyBytes = 200;

struct DvdRequest {
    char path[kDvdPathChars + 1];
    int32_t entry;  // 0 new, -1 ended
    uint32_t id;    // top four bits: the category
    int32_t priority;
    int32_t size;  // negative: the rest of the file
    int32_t offset;
    void* dest;
    DvdRequestCallback callback;
    void* argument;
    uint8_t flags;  // bit 0: dest was allocated here; bit 1: tried again until it reads; bit 2: its last try failed;
                    // bit 3: refused for good
    int32_t retry_wait;  // pumps before a failed read that is tried again is served again
    int32_t asked_size;  // `size` as queued: a try again asks for it anew
    uint8_t held;        // a DvdHeld: why a request tried until it reads holds the game
    int64_t held_length;  // for kDvdHeldWrongSize: the file's length
    DvdContentCheck check;           // or none
    char held_why[kDvdHeldWhyBytes];  // for kDvdHeldUnplayable: the check's why
    DvdRequest* next;
};

// Why a file the game cannot go on without holds it.
enum DvdHeld : uint8_t {
    kDvdHeldNone = 0,
    kDvdHeldNotOnDisc = 1,   // the image has no such file: tried again
    kDvdHeldReadFailed = 2,  // the image did not give its bytes: tried again
    kDvdHeldWrongSize = 3,   // a mission script, terrain or world map file of the wrong size: refused for good
    kDvdHeldUnplayable = 4,  // read whole, but its check says the game cannot use it: refused for good
};

struct DvdHeldFile {
    DvdHeld why;
    char path[kDvdPathChars + 1];
    int64_t length;  // kDvdHeldWrongSize: the file's length on the image
    char why_text[kDvdHeldWhyBytes];  // kDvdHeldUnplayable: why the game cannot use it
};

int32_t dvd_init();
void dvd_shutdown();
DvdRequest* dvd_request_read(uint32_t id, int32_t priority, const char* path, void* dest, int32_t size, int32_t offset,
                             DvdRequestCallback callback, void* argument);
DvdRequest* dvd_request_file(uint32_t id, const char* path, void* dest, int32_t size, DvdRequestCallback callback,
                             void* argument);
// A file the game cannot go on without: a read that fails does not end the request
// but leaves it queued, to be tried again about once a second; until it reads, the
// drive reports the retry state, whose disc error freezes the game. The callback
// runs once, with ok = 1, when the read succeeds.
// A file of the wrong size is no read error: its refusal holds the game the same way,
// but for good, without another try (the image would give the same file again).
DvdRequest* dvd_request_file_until_read(uint32_t id, const char* path, void* dest, int32_t size,
                                        DvdRequestCallback callback, void* argument,
                                        DvdContentCheck check = nullptr);
// With a check, a file that reads whole but fails it holds the game the same way, for
// good (kDvdHeldUnplayable, with the check's why), and its callback never runs.
// The first queued file that holds the game and why; false when none does. Its why is
// kDvdHeldNone while it waits for the try dvd_retry_held_now asked for.
bool dvd_held_file(DvdHeldFile* out);
// The files that hold the game and are tried again are tried at the next pump, not in
// about a second: what they were read from has changed (the mods were applied), so the
// reason their last try gave no longer stands.
void dvd_retry_held_now();
int32_t dvd_pump();
DvdRequest* dvd_request_find(int32_t key, int32_t by_category);
bool dvd_any_pending();
int32_t dvd_file_exists(const char* path);
// The file's length in bytes, -1 when it is not on the disc.
int64_t dvd_file_length(const char* path);
int32_t dvd_set_hold(int32_t on);
// Serves the next queued request; 0 when the layer is stopped or nothing is queued.
int32_t dvd_serve_one();
// The disc service's drive state, or the retry state while a file holds the game.
int32_t dvd_drive_status();
inline constexpr int32_t kDvdStateRetry = 11;
// Whether a request is queued or being served (the status line).
int dvd_request_in_flight();
// The cue table the cue hook converts in place; set by the sound interface.
void dvd_set_cue_table(void* table, uint32_t bytes);
