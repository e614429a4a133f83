// What the sound driver needs around it when fuzzed alone: a disc of two files
// held in memory (the group pack and the stream pack of the input), the game's
// OS layer reduced to what the driver calls, and no traces. Every open of a
// file takes a heap block that only its close gives back, so a handle that is
// opened again without being closed shows as a leak.
#include "tools/fuzz/sound_fuzz_support.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_tree.h"
#include "platform/os/os_time.h"
#include "port/core/src/game/host/os_layer.h"
#include "platform/base/trace_channels.h"

namespace {

constexpr int32_t kGroupEntry = 1;
constexpr int32_t kStreamEntry = 2;

std::vector<uint8_t> g_files[3];
std::map<const DvdFileHandle*, int32_t> g_open;
int32_t g_sound_mode = 1;

}  // namespace

void sound_fuzz_set_disc(std::vector<uint8_t> group, std::vector<uint8_t> stream) {
    g_files[kGroupEntry] = std::move(group);
    g_files[kStreamEntry] = std::move(stream);
}

size_t sound_fuzz_open_files() { return g_open.size(); }

int32_t DVDPathToEntry(const char* path) {
    if (std::strcmp(path, "/sd_intr/grp.pac") == 0 && !g_files[kGroupEntry].empty()) return kGroupEntry;
    if (std::strcmp(path, "/sd_strm/str.pac") == 0 && !g_files[kStreamEntry].empty()) return kStreamEntry;
    return -1;
}

int32_t DVDOpenEntry(int32_t entry, DvdFileHandle* handle) {
    if (handle == nullptr || entry < kGroupEntry || entry > kStreamEntry) return 0;
    std::memset(handle, 0, sizeof *handle);
    handle->file_length = static_cast<uint32_t>(g_files[entry].size());
    // Stands for the disc library's file object.
    handle->source = reinterpret_cast<CommandDataBase*>(new uint8_t[64]);
    g_open[handle] = entry;
    return 1;
}

int32_t DVDCloseFile(DvdFileHandle* handle) {
    if (handle == nullptr) return 0;
    delete[] reinterpret_cast<uint8_t*>(handle->source);
    handle->source = nullptr;
    g_open.erase(handle);
    return 1;
}

int32_t DVDReadSync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset) {
    const auto it = g_open.find(handle);
    if (it == g_open.end() || length < 0 || offset < 0) return -1;
    const std::vector<uint8_t>& file = g_files[it->second];
    if (static_cast<size_t>(offset) + static_cast<size_t>(length) > file.size()) return -1;
    std::memcpy(buffer, file.data() + offset, static_cast<size_t>(length));
    return length;
}

int32_t DVDHandleState(const DvdFileHandle*) { return 0; }

OSTime OSTimeNow() { return 0; }

int32_t os_disable_interrupts() { return 1; }
int32_t os_restore_interrupts(int32_t flag) { return flag; }
void os_add_interrupt_work(void (*)()) {}
int32_t os_get_sound_mode() { return g_sound_mode; }
void os_set_sound_mode(int32_t mode) { g_sound_mode = mode; }

int32_t trace_level(int32_t) { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The driver's refusal lines only slow the run down.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}
