/*
 * Reads disc files as blocking calls: each read queues a request, pumps the queue once and judges
 * the outcome from a note that the callback filled in. The unconverted reads look up the file's
 * length first, then share one range read that demands the full byte count back. The converted
 * read queues a whole-file request instead and takes both the buffer and the length from the note.
 */
#include "port/src/selftest/selftest_dvd.h"

#include <cstring>

#include "port/core/src/game/host/dvd_layer.h"

namespace {
// The request id of the groups' range reads (category 3: no host-order hook runs).
constexpr uint32_t kRangeReadId = 0x30000077;
constexpr size_t kRawSlackBytes = 32;
// A read's length is a signed 32-bit count.
constexpr int64_t kLargestRangeBytes = 0x7FFFFFE0;
}  // namespace

void selftest_dvd_note(DvdRequest* request, int32_t ok) {
    auto* note = static_cast<SelftestDvdNote*>(request->argument);
    if (note == nullptr) return;
    // A count, not a flag, lets the waiting code reject a callback that ran twice as well as one
    // that never ran.
    ++note->count;
    note->ok = static_cast<uint32_t>(ok);
    note->size = static_cast<uint32_t>(request->size);
    note->destination = request->dest;
}

int selftest_dvd_request_wait(const char* path, uint32_t id, void* destination, int32_t size, int32_t offset,
                              SelftestDvdNote* note) {
    *note = SelftestDvdNote{};
    if (dvd_request_read(id, 0, path, destination, size, offset, selftest_dvd_note, note) == nullptr) return 0;
    dvd_pump();
    return note->count == 1 && note->ok != 0 ? 1 : 0;
}

int selftest_dvd_read_range(const char* path, int32_t offset, void* destination, int32_t size) {
    SelftestDvdNote note{};
    return selftest_dvd_request_wait(path, kRangeReadId, destination, size, offset, &note) &&
                   note.size == static_cast<uint32_t>(size)
               ? 1
               : 0;
}

bool selftest_read_raw(const char* path, std::vector<uint8_t>& bytes, uint32_t* length) {
    const int64_t file_length = dvd_file_length(path);
    // A negative length counts as a failed lookup, and the upper bound keeps the later cast to
    // int32_t from going negative.
    if (file_length < 0 || file_length > kLargestRangeBytes) return false;
    *length = static_cast<uint32_t>(file_length);
    bytes.assign(static_cast<size_t>(file_length) + kRawSlackBytes, 0);
    // An empty file succeeds without queueing a request; bytes then holds just the 32 zeroed slack
    // bytes.
    return file_length == 0 || selftest_dvd_read_range(path, 0, bytes.data(), static_cast<int32_t>(file_length));
}

bool selftest_read_raw_at(const char* path, uint32_t offset, void* destination, uint32_t size) {
    if (size > kLargestRangeBytes || offset > kLargestRangeBytes) return false;
    const int64_t file_length = dvd_file_length(path);
    // The int64_t operand makes the sum 64-bit, so 0x7FFFFFE0 + 0x40 compares as 0x80000020 and
    // not as a negative number.
    if (file_length < 0 || offset + int64_t{size} > file_length) return false;
    return selftest_dvd_read_range(path, static_cast<int32_t>(offset), destination, static_cast<int32_t>(size)) != 0;
}

bool selftest_read_converted(const char* path, uint32_t id, uint8_t** bytes, uint32_t* length) {
    SelftestDvdNote note{};
    *bytes = nullptr;
    *length = 0;
    if (dvd_request_file(id, path, nullptr, -1, selftest_dvd_note, &note) == nullptr) return false;
    dvd_pump();
    *bytes = static_cast<uint8_t*>(note.destination);
    *length = note.size;
    return note.count == 1 && note.ok != 0 && note.destination != nullptr;
}
