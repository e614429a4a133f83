/*
 * Opens a file, checks the requested range against the file and the destination, reads it
 * synchronously and closes the handle on each path. Success fills one shared static record, so an
 * answered pointer holds its values only until the next successful read. Failures answer null and
 * never run the completion.
 */
#include "port/core/src/game/dvd_requests.h"

#include <cstring>

#include "platform/dvd/dvd_file.h"

namespace {

DvdRequest g_last_request;

const char* strip_prefix(const char* path) {
    if (std::strncmp(path, "DVD:", 4) == 0 || std::strncmp(path, "USB:", 4) == 0) return path + 4;
    return path;
}

}  // namespace

bool dvd_file_exists(const char* path) {
    if (path == nullptr) return false;
    DvdFileHandle handle{};
    if (DVDOpenPath(strip_prefix(path), &handle) == 0) return false;
    DVDCloseFile(&handle);
    return true;
}

DvdRequest* dvd_request_read(uint32_t id, int32_t, const char* path, void* destination, int32_t size, uint32_t offset,
                             uint32_t capacity, DvdRequestDone done, void* argument) {
    if (path == nullptr || destination == nullptr) return nullptr;
    DvdFileHandle handle{};
    if (DVDOpenPath(strip_prefix(path), &handle) == 0) return nullptr;
    const uint32_t length = handle.file_length;
    // A negative size reads to the end: offset 200 in a file of 1000 bytes wants 800. An offset
    // past the end gives 0 here and is refused below, where subtracting instead of adding keeps
    // large values from wrapping.
    const uint32_t wanted = size < 0 ? (offset <= length ? length - offset : 0) : static_cast<uint32_t>(size);
    if (wanted > capacity || offset > length || wanted > length - offset) {
        DVDCloseFile(&handle);
        return nullptr;
    }
    const int32_t read = wanted == 0 ? 0 : DVDReadSync(&handle, destination, static_cast<int32_t>(wanted),
                                                         static_cast<int32_t>(offset));
    DVDCloseFile(&handle);
    if (read != static_cast<int32_t>(wanted)) return nullptr;
    g_last_request = {id, static_cast<int32_t>(wanted), destination, argument};
    if (done != nullptr) done(&g_last_request, 1);
    return &g_last_request;
}
