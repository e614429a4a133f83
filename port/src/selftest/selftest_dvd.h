#pragma once
// Blocking reads through the game's disc request queue, for the groups that read a
// piece of a disc file: the request is queued, the queue is pumped once, and the
// note tells what the request's callback saw.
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
// 0 when the queue refuses the read; else 1 when it called back once with ok.
int selftest_dvd_request_wait(const char* path, uint32_t id, void* destination, int32_t size, int32_t offset,
                              SelftestDvdNote* note);
// A range read of size bytes; 1 when it succeeded with the size asked for.
int selftest_dvd_read_range(const char* path, int32_t offset, void* destination, int32_t size);

// The whole file straight from the disc, without any conversion, into bytes (32
// bytes longer than the file, which length receives); false when it cannot be read.
bool selftest_read_raw(const char* path, std::vector<uint8_t>& bytes, uint32_t* length);
// The whole file through the game's request queue, converted as it arrives; the
// destination is the queue's own (free it with os_heap_free). False unless the
// request called back once with ok.
bool selftest_read_converted(const char* path, uint32_t id, uint8_t** bytes, uint32_t* length);
