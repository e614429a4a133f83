#pragma once
// Blocking reads of disc files for the groups, through the game's request queue
// (queued, the queue pumped once, and a note of what the request's callback saw).
// Main thread only.
#include <cstdint>
#include <vector>

struct DvdRequest;

struct SelftestDvdNote {
    uint32_t count;     // calls of the callback
    uint32_t ok;        // its success argument
    uint32_t size;      // the request's size when it ran
    void* destination;  // the request's destination when it ran
};

// The request callback: its argument is the SelftestDvdNote to fill.
void selftest_dvd_note(DvdRequest* request, int32_t ok);
// Queues a range read (priority 0, selftest_dvd_note on note, which is zeroed
// first) and pumps the queue once; 1 when the callback ran once with ok, 0 when the
// queue refused the request or the read failed.
int selftest_dvd_request_wait(const char* path, uint32_t id, void* destination, int32_t size, int32_t offset,
                              SelftestDvdNote* note);
// size bytes at offset (a multiple of 4) of a disc file through the game's queue,
// as the game's range reads get them (no host-order conversion); 1 when the read
// succeeded with the size asked for, else 0.
int selftest_dvd_read_range(const char* path, int32_t offset, void* destination, int32_t size);
// The whole file through the queue without any conversion, into bytes (32 bytes
// longer than the file, which length receives); false when it cannot be read.
bool selftest_read_raw(const char* path, std::vector<uint8_t>& bytes, uint32_t* length);
// size bytes at offset through the queue without any conversion; false when they
// cannot all be read.
bool selftest_read_raw_at(const char* path, uint32_t offset, void* destination, uint32_t size);
// The whole file through the game's request queue, converted as it arrives; the
// destination is the queue's own (free it with os_heap_free). False unless the
// request called back once with ok.
bool selftest_read_converted(const char* path, uint32_t id, uint8_t** bytes, uint32_t* length);
