#include "port/src/selftest/selftest_dvd.h"

#include <cstring>

#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/host/dvd_layer.h"

namespace {
constexpr uint32_t kReadUnitBytes = 32;
constexpr size_t kRawSlackBytes = 32;
// A read's length is a signed 32-bit count once rounded up.
constexpr uint32_t kLargestRangeBytes = 0x7FFFFFE0;
}  // namespace

void selftest_dvd_note(DvdRequest* request, int32_t ok) {
    auto* note = static_cast<SelftestDvdNote*>(request->argument);
    if (note == nullptr) return;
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

bool selftest_read_raw(const char* path, std::vector<uint8_t>& bytes, uint32_t* length) {
    DvdFileHandle file{};
    if (DVDOpenPath(path, &file) == 0) return false;
    *length = file.file_length;
    bytes.assign(size_t{file.file_length} + kRawSlackBytes, 0);
    const int32_t rounded =
        static_cast<int32_t>((file.file_length + kReadUnitBytes - 1) / kReadUnitBytes * kReadUnitBytes);
    const int32_t read = DVDReadSync(&file, bytes.data(), rounded, 0);
    DVDCloseFile(&file);
    return read >= static_cast<int32_t>(file.file_length);
}

bool selftest_read_raw_at(const char* path, uint32_t offset, void* destination, uint32_t size) {
    if (size > kLargestRangeBytes) return false;
    DvdFileHandle file{};
    if (DVDOpenPath(path, &file) == 0) return false;
    const uint32_t rounded = (size + kReadUnitBytes - 1) / kReadUnitBytes * kReadUnitBytes;
    const int32_t read =
        DVDReadSync(&file, destination, static_cast<int32_t>(rounded), static_cast<int32_t>(offset));
    DVDCloseFile(&file);
    return read >= static_cast<int32_t>(size);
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
