#include "port/src/selftest/selftest_dvd.h"

#include <cstring>

#include "port/core/src/game/dvd_layer.h"

namespace {
constexpr uint32_t kRangeReadId = 0x30000077;
}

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
    std::memset(note, 0, sizeof *note);
    if (dvd_request_read(id, 0, path, destination, size, offset, selftest_dvd_note, note) == nullptr) return 0;
    dvd_pump();
    return note->count == 1 && note->ok != 0 ? 1 : 0;
}

int selftest_dvd_read_range(const char* path, int32_t offset, void* destination, int32_t size) {
    SelftestDvdNote note;
    return selftest_dvd_request_wait(path, kRangeReadId, destination, size, offset, &note) &&
                   note.size == static_cast<uint32_t>(size)
               ? 1
               : 0;
}
