#pragma once
// Reads queued by the game's code with a category id, as the sound interface's cue
// loads use them: the bytes are read from the disc file tree unchanged. Main thread only.
#include <cstdint>

struct DvdRequest {
    uint32_t id;
    int32_t size;
    void* destination;
    void* argument;
};
using DvdRequestDone = void (*)(DvdRequest* request, int32_t ok);

// Reads `size` bytes (-1: the whole file) at `offset` of `path` (a "DVD:" or "USB:"
// prefix is dropped) into `destination`, which holds `capacity` bytes. Answers the
// request, or null when the file is missing, the read does not fit the destination
// or fails. The completion, when given, runs before the call returns.
DvdRequest* dvd_request_read(uint32_t id, int32_t priority, const char* path, void* destination, int32_t size,
                             uint32_t offset, uint32_t capacity, DvdRequestDone done, void* argument);
bool dvd_file_exists(const char* path);
