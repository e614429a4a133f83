#include "port/src/disc/disc_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/base/env_switches.h"
#include "platform/dvd/disc_image/nod.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/mission/hub_walk.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/core/src/gamedata/scene_archive.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kReadChunkBytes = 1u << 20;

struct Walk {
    NodHandle* partition;
    const std::atomic<bool>* stop;
    DiscFilesCheck* out;
    std::vector<uint8_t> buffer;
    std::vector<std::pair<std::string, uint32_t>> folders;  // a folder's path and the index past it
    uint32_t delay_ms = 0;  // after each file: a test's slow disk
};

// A test's slow disk: the table holds the wait within a second a file.
uint32_t test_delay_ms() {
    uint64_t ms = 0;
    return platform::env_switch_whole(platform::EnvSwitch::DiscCheckDelayMs, ms) ? static_cast<uint32_t>(ms) : 0;
}

std::string path_of(const Walk& walk, const char* name) {
    std::string path;
    for (const auto& folder : walk.folders) path += folder.first + "/";
    return path + name;
}

bool stopped(const Walk& walk) { return walk.stop != nullptr && walk.stop->load(); }

// The library's reason as a part of a sentence: the fault goes on after it.
std::string reason_part(const char* why) {
    std::string text = why ? why : "";
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

// How many members the game addresses in a scene archive it lays out at its start
// (the stages' and arenas' scenery, the event scenes), or 0 for any other file.
int32_t archive_members(const std::string& path) {
    unsigned number = 0;
    char end = 0;
    if (std::sscanf(path.c_str(), "Model/LOCAL%2u.MRG%c", &number, &end) == 1 && path.size() == 17 &&
        number < static_cast<unsigned>(kStageTables))
        return kSceneryPieces;
    if (std::sscanf(path.c_str(), "Model/BATTLE%2u.MRG%c", &number, &end) == 1 && path.size() == 18 &&
        number < static_cast<unsigned>(kRetailArenaTables))
        return kSceneryPieces;
    return path == "Model/SCENE.MRG" ? kEventSceneModels : 0;
}

// Whether the hub plays the script: a story's mission (a01.lsc, v03.lsc, l11.lsc), not
// the debug map's dbg.lsc, which only the map runs.
bool hub_plays(const std::string& path) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return path.size() == 7 && path[0] != 0 && std::strchr("avl", path[0]) != nullptr && digit(path[1]) &&
           digit(path[2]) && path.compare(3, 4, ".lsc") == 0;
}

// The file read whole, as the game's reads would take it: empty when it reads, else why not.
// Its bytes go to `kept` when one is given.
std::string read_whole(Walk& walk, uint32_t index, uint64_t length, std::vector<uint8_t>* kept = nullptr) {
    NodHandle* file = nullptr;
    if (nod_partition_open_file(walk.partition, index, &file) != 0 || file == nullptr) {
        const std::string why = reason_part(nod_error_message());
        return "cannot be opened: " + (why.empty() ? std::string("the disc-image library gives no reason") : why);
    }
    std::unique_ptr<NodHandle, void (*)(NodHandle*)> held(file, nod_free);
    uint64_t got = 0;
    while (got < length) {
        if (stopped(walk)) return {};
        const int64_t n = nod_read(file, walk.buffer.data(), walk.buffer.size());
        if (n <= 0) {
            const std::string why = n < 0 ? reason_part(nod_error_message()) : std::string();
            char text[160];
            std::snprintf(text, sizeof text, "cannot be read past byte %llu of its %llu",
                          static_cast<unsigned long long>(got), static_cast<unsigned long long>(length));
            return std::string(text) + ": " + (why.empty() ? std::string("the image ends there") : why);
        }
        if (kept) kept->insert(kept->end(), walk.buffer.data(), walk.buffer.data() + n);
        got += static_cast<uint64_t>(n);
    }
    return {};
}

uint32_t on_entry(uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) {
    Walk& walk = *static_cast<Walk*>(user);
    while (!walk.folders.empty() && index >= walk.folders.back().second) walk.folders.pop_back();
    if (kind == 1) {
        walk.folders.emplace_back(name, value);
        return index + 1;
    }
    if (stopped(walk)) return index + 1;
    const std::string path = path_of(walk, name);
    ++walk.out->files;
    const int32_t known = file_convert_kind(path.c_str());
    if (known != kFileOther) {
        ++walk.out->sized;
        // The game refuses such a file of another size whatever its bytes.
        if (value != file_convert_size(known)) {
            char why[160];
            std::snprintf(why, sizeof why, "is %u bytes long, where %s has %zu", value,
                          file_convert_kind_text(known), file_convert_size(known));
            walk.out->faults.push_back({path, why});
            return index + 1;
        }
    }
    // A scene archive is walked member by member as the game lays it out at its start.
    const int32_t members = archive_members(path);
    // A story mission's script is walked as the hub steps it before it plays it.
    const bool script = known == kFileMissionScript && hub_plays(path);
    std::vector<uint8_t> bytes;
    std::string why = read_whole(walk, index, value, members > 0 || script ? &bytes : nullptr);
    if (why.empty() && script && !stopped(walk) && bytes.size() == sizeof(MissionScript)) {
        // Into a record of its own: the bytes in host order, aligned as the game reads them.
        auto record = std::make_unique<MissionScript>();
        std::memcpy(static_cast<void*>(record.get()), bytes.data(), bytes.size());
        char reason[kDvdHeldWhyBytes];
        if (file_convert_loaded(path.c_str(), reinterpret_cast<uint8_t*>(record.get()), bytes.size(), nullptr) ==
                kFileMissionScript &&
            !hub_script_gets_through(*record, reason, sizeof reason))
            why = std::string("is a mission script the hub cannot play: ") + reason;
    }
    if (why.empty() && members > 0 && !stopped(walk)) {
        std::vector<uint32_t> offsets(static_cast<size_t>(members) + 1);
        char reason[200];
        if (!scene_archive_offsets(bytes.data(), bytes.size(), members, offsets.data(), reason, sizeof reason))
            why = std::string("cannot be laid out as the game lays out its scenery archives: ") + reason;
    }
    if (!why.empty()) walk.out->faults.push_back({path, std::move(why)});
    // In steps, so that a stop is taken at once.
    for (uint32_t waited = 0; waited < walk.delay_ms && !stopped(walk); waited += 10) os_sleep_ms(10);
    return index + 1;
}

}  // namespace

bool disc_check_files(const char* path, DiscFilesCheck* out, char* message, size_t size,
                      const std::atomic<bool>* stop) {
    *out = {};
    NodHandle* disc = nullptr;
    if (!disc_open_image(path, 1, &disc, message, size)) return false;
    NodHandle* partition = nullptr;
    const bool opened = nod_disc_open_partition_kind(disc, kNodPartitionData, nullptr, &partition) == 0 &&
                        partition != nullptr;
    nod_free(disc);
    if (!opened) {
        const char* why = nod_error_message();
        std::snprintf(message, size, "The files of the disc image %s cannot be checked: %s", path,
                      why ? why : "its file table cannot be read.");
        return false;
    }
    Walk walk{partition, stop, out, std::vector<uint8_t>(kReadChunkBytes), {}, test_delay_ms()};
    const bool walked = nod_partition_iterate_fst(partition, on_entry, &walk) == 0;
    nod_free(partition);
    if (stopped(walk)) {
        std::snprintf(message, size, "Stopped.");
        return false;
    }
    if (!walked) {
        std::snprintf(message, size, "The files of the disc image %s cannot be checked: its file table cannot be walked.",
                      path);
        return false;
    }
    return true;
}

std::string disc_file_fault_text(const DiscFileFault& fault) { return "\"" + fault.path + "\" " + fault.why; }

std::string disc_files_verdict(const DiscFilesCheck& check, size_t named_at_most) {
    std::string named;
    for (size_t i = 0; i < check.faults.size() && i < named_at_most; ++i)
        named += (named.empty() ? "" : "; ") + disc_file_fault_text(check.faults[i]);
    if (check.faults.size() > named_at_most) {
        char more[96];
        std::snprintf(more, sizeof more, "; and %zu more, which --verify-disc names",
                      check.faults.size() - named_at_most);
        named += more;
    }
    char count[160];
    std::snprintf(count, sizeof count, "%zu of the %zu files of the disc image cannot be used", check.faults.size(),
                  check.files);
    return std::string(count) + " (" + named + "): the game cannot go on where it needs one of them.";
}
