/*
 * Puts a set of mod overrides into service for the game's disc reads and answers queries about it.
 * mods_install registers the set's whole files with the disc layer, which then streams them
 * through the overlay_ callbacks, while records inside archives are laid over read data by
 * mods_patch_read. The installed set is one shared pointer, swapped under a lock and kept alive by
 * holds: a hook holds it for one call through InstalledSet, a stream until it closes. An install
 * registers the new files, swaps the pointer, hands over data and routes, and releases the
 * previous set last, because the disc layer and the game's tables point into it until then.
 */
#include "port/src/mods/mod_install.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/trace_channels.h"
#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_tree.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/mods/props.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/system/os_services.h"

namespace {

// A record source that starts with one of these prefixes is not a host path. copy_record_part
// tests with rfind(prefix, 0), which matches at the start alone, and skips sizeof - 1 characters
// because sizeof counts the terminating null: "props:12" leaves "12".
constexpr char kDiscSource[] = "disc:";
constexpr char kPropsSource[] = "props:";

// Carries one hold on the set it points to, taken in mods_install before the swap and released
// after the next one. Null when nothing is installed.
std::atomic<ModSet*> g_installed{nullptr};
// Taking the installed set and holding it is one step for the hooks on other threads, so
// that mods_install cannot let go of it between the two.
std::mutex g_installed_lock;
// Whether the last registration gave the disc layer any files. It makes an install of a null or
// empty set still register an empty list, which takes the earlier files out of service.
bool g_overlays_registered = false;
uint32_t g_install_generation = 0;  // main thread
bool g_callbacks_given = false;
std::atomic<uint32_t> g_opens{0}, g_patches{0}, g_patched_bytes{0}, g_grown{0};
std::atomic<int32_t> g_host_failures{0}, g_disc_failures{0};
// The error of the last open of each mod's file that failed, by its host path, until one
// opens: the disc worker opens, the main thread asks why a held file cannot be read.
std::mutex g_open_errors_lock;
std::map<std::string, int> g_open_errors;
// The disc paths that mods' files served until a set without them was installed, and the
// mod's name: main thread.
std::map<std::string, std::string> g_given_before;

bool tracing() { return trace_level(kTraceMods) >= 1; }

// The installed set, held for one hook call on any thread.
class InstalledSet {
public:
    InstalledSet() {
        const std::lock_guard<std::mutex> lock(g_installed_lock);
        set_ = g_installed.load();
        mods_set_hold(set_);
    }
    // Runs without the lock: the hold taken in the constructor is what kept the set alive, so
    // letting go needs no protection from a swap.
    ~InstalledSet() { mods_set_release(set_); }
    InstalledSet(const InstalledSet&) = delete;
    InstalledSet& operator=(const InstalledSet&) = delete;
    const ModSet* get() const { return set_; }

private:
    // May be null, so users of get() test it before reading the set.
    ModSet* set_;
};

// A stream over the override's bytes in memory, or over its source file. It holds the set
// it was opened from, so that a set installed meanwhile leaves the stream readable.
struct OverlayHandle {
    // Exactly one of file and bytes is set, and that choice selects the branch in read and seek.
    // position counts for bytes alone; a host file keeps its own.
    std::FILE* file;
    const std::vector<uint8_t>* bytes;
    int64_t position;
    ModSet* set;
};

// A source the mod's own folder must still contain when it is opened now.
std::FILE* open_source(const std::string& root, const std::string& source, int* error) {
    // With a root, the open also checks that the source still lies inside it. An empty root means
    // there is no folder to check against, and the path is opened directly.
    if (!root.empty()) return os_open_read_inside(root.c_str(), source.c_str(), error);
    std::FILE* file = std::fopen(source.c_str(), "rb");
    *error = file ? 0 : errno;
    return file;
}

// Whether the error is news: a file the game tries again about once a second fails the
// same way each time, and is said once until it opens or fails otherwise.
bool remember_open(const std::string& source, int error) {
    const std::lock_guard<std::mutex> lock(g_open_errors_lock);
    // Error 0 means the source opened: the entry is dropped, and the result is true only if a
    // failure had been remembered. For one source the errors 2, 2, 13, 0 return true, false, true,
    // true.
    if (!error) return g_open_errors.erase(source) != 0;
    const auto [at, added] = g_open_errors.try_emplace(source, error);
    if (!added && at->second == error) return false;
    at->second = error;
    return true;
}

// 0 means that the last open succeeded or that none was tried; the two are not told apart.
int last_open_error(const std::string& source) {
    const std::lock_guard<std::mutex> lock(g_open_errors_lock);
    const auto found = g_open_errors.find(source);
    return found == g_open_errors.end() ? 0 : found->second;
}

// The disc layer calls it under its tree lock, while the override is still registered:
// the set registered it and lets go of it only after the next registration.
void* overlay_open(void* user, uint32_t) {
    // The pointer that mods_install put into the file's OverlayFileDesc. It points into the set's
    // files vector, so that vector must not be resized while it is registered.
    const auto* file = static_cast<const FileOverride*>(user);
    if (!file->bytes.empty()) {
        g_opens.fetch_add(1, std::memory_order_relaxed);
        if (tracing())
            std::printf("[mods] opened %s (%llu bytes) <- %s\n", file->label.c_str(),
                        static_cast<unsigned long long>(file->bytes.size()), file->source.c_str());
        // The handle points at the set's own bytes rather than a copy, so the stream needs this
        // hold until overlay_close. owner was filled in by mods_install before the file was
        // registered.
        mods_set_hold(file->owner);
        return new OverlayHandle{nullptr, &file->bytes, 0, file->owner};
    }
    int error = 0;
    std::FILE* stream = open_source(file->root, file->source, &error);
    // Called on success too: the 0 clears an earlier failure, so that a later one is reported
    // again.
    const bool news = remember_open(file->source, stream ? 0 : error);
    if (!stream) {
        if (news)
            std::fprintf(stderr, "[mods] cannot open %s: %s\n", file->source.c_str(), mods_open_error_text(error));
        return nullptr;
    }
    g_opens.fetch_add(1, std::memory_order_relaxed);
    if (tracing())
        std::printf("[mods] opened %s (%llu bytes) <- %s\n", file->label.c_str(),
                    static_cast<unsigned long long>(file->size), file->source.c_str());
    mods_set_hold(file->owner);
    return new OverlayHandle{stream, nullptr, 0, file->owner};
}

void overlay_close(void* handle) {
    auto* h = static_cast<OverlayHandle*>(handle);
    if (!h) return;
    if (h->file) std::fclose(h->file);
    // Last use of the set: for a stream in memory, h->bytes may dangle after this, so nothing may
    // read through the handle from here on.
    mods_set_release(h->set);
    delete h;
}

int64_t overlay_read(void* handle, void* buffer, int64_t length) {
    auto* h = static_cast<OverlayHandle*>(handle);
    if (!h || length <= 0) return 0;
    if (h->bytes) {
        const int64_t size = static_cast<int64_t>(h->bytes->size());
        // A seek may have left the position past the end, and then nothing is read. With 100
        // bytes, position 90 and length 20 give 10; position 150 gives 0.
        const int64_t n = h->position < size ? std::min(length, size - h->position) : 0;
        if (n > 0) std::memcpy(buffer, h->bytes->data() + h->position, static_cast<size_t>(n));
        h->position += n;
        return n;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), h->file);
    // A read that fails after some bytes returns the bytes it got; -1 is kept for an error that
    // gave none. The end of the file returns 0.
    if (got == 0 && std::ferror(h->file)) return -1;
    return static_cast<int64_t>(got);
}

int64_t overlay_seek(void* handle, int64_t offset, int32_t whence) {
    auto* h = static_cast<OverlayHandle*>(handle);
    if (!h) return -1;
    if (h->bytes) {
        // Any whence other than SEEK_SET and SEEK_CUR counts from the end: with 100 bytes, offset
        // -10 moves to 90. A target before the start is refused and leaves the position as it was,
        // while one past the end is accepted.
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? h->position
                                                                          : static_cast<int64_t>(h->bytes->size());
        if (base + offset < 0) return -1;
        h->position = base + offset;
        return h->position;
    }
    if (fseeko(h->file, offset, whence) != 0) return -1;
    return ftello(h->file);
}

const OverlayCallbacks kCallbacks = {overlay_open, overlay_close, overlay_read, overlay_seek};

// Every lookup by path goes through here, since the sets store normalised paths. False for a null
// path or one that does not normalise into 159 characters; the lookups then report no override.
bool normalised(const char* path, char out[kModDiscPathMax + 1]) {
    return path && asset_path_normalize(path, out, kModDiscPathMax + 1) != 0;
}

// The result points into the set, so it is good only as long as the caller's hold on the set, or
// until the next install on the main thread.
const ArchiveOverrides* find_archive(const ModSet* set, const char* path) {
    char name[kModDiscPathMax + 1];
    if (!set || !normalised(path, name)) return nullptr;
    for (const ArchiveOverrides& archive : set->archives)
        if (archive.archive_path == name) return &archive;
    return nullptr;
}

const FileOverride* find_file(const ModSet* set, const char* path) {
    char name[kModDiscPathMax + 1];
    if (!set || !normalised(path, name)) return nullptr;
    // The loop runs on after a match, so when several overrides share a path the last one in the
    // list wins.
    const FileOverride* found = nullptr;
    for (const FileOverride& file : set->files)
        if (file.disc_path == name) found = &file;
    return found;
}

const char* archive_name(const ArchiveOverrides& archive) {
    return archive.archive ? archive.archive->path : archive.archive_path.c_str();
}

// Copies n bytes of a record from position p; what the source does not give reads as zeros.
void copy_record_part(const RecordOverride& record, uint64_t p, uint8_t* out, uint64_t n) {
    // The part of the request that the source covers. For a record of 300 bytes, p = 200 and n =
    // 200 give 100 here, and the final memset clears the other 100.
    const uint64_t given = p < record.size ? std::min(n, record.size - p) : 0;
    uint64_t got = 0;
    if (given && record.source.rfind(kPropsSource, 0) == 0) {
        const uint32_t model_id = static_cast<uint32_t>(std::strtoul(record.source.c_str() + sizeof kPropsSource - 1, nullptr, 10));
        got = props_model_read(model_id, p, out, static_cast<size_t>(given));
    } else if (given && record.source.rfind(kDiscSource, 0) == 0) {
        const std::string disc_path = record.source.substr(sizeof kDiscSource - 1);
        DvdFileHandle handle{};
        if (DVDOpenPath(disc_path.c_str(), &handle)) {
            // A disc source is a stretch inside a larger file: source_offset is where it starts, p
            // is counted from there.
            const uint64_t at = record.source_offset + p;
            // Testing at against the file length first keeps the subtraction from going below
            // zero. In a file of 1000 bytes, at = 900 with given = 200 reads 100, and at = 1000
            // reads nothing.
            const uint64_t length = handle.file_length > 0 && at < static_cast<uint64_t>(handle.file_length)
                                        ? std::min<uint64_t>(given, handle.file_length - at)
                                        : 0;
            const int32_t read = length ? DVDReadSync(&handle, out, static_cast<int32_t>(length), static_cast<int32_t>(at)) : 0;
            got = read > 0 ? static_cast<uint64_t>(read) : 0;
            DVDCloseFile(&handle);
        }
        // fetch_add returns the count before this failure, so the first kModsReadFailuresReported
        // failures are printed and later ones are only counted. The game reads on with zeros in
        // either case.
        if (got < given && g_disc_failures.fetch_add(1) < kModsReadFailuresReported)
            std::fprintf(stderr, "[mods] cannot read %s (offset %llu) for a scenery reference\n", disc_path.c_str(),
                         static_cast<unsigned long long>(record.source_offset + p));
    } else if (given) {
        int error = 0;
        std::FILE* file = open_source(record.root, record.source, &error);
        if (file && fseeko(file, static_cast<off_t>(p), SEEK_SET) == 0) got = std::fread(out, 1, given, file);
        // A short read without a stream error sets error to 0, which selects the "shorter than
        // when it was scanned" text below. If the open itself failed, file is null and the open's
        // error stays.
        if (file && got < given) error = std::ferror(file) ? errno : 0;
        if (file) std::fclose(file);
        if (got < given && g_host_failures.fetch_add(1) < kModsReadFailuresReported)
            std::fprintf(stderr, "[mods] cannot read %s (offset %llu): %s\n", record.source.c_str(),
                         static_cast<unsigned long long>(p),
                         error ? mods_open_error_text(error) : "the file is shorter than when it was scanned");
    }
    // Also covers the cases where nothing was read, so the caller's buffer never keeps old bytes
    // in this range. got must not exceed n, or n - got would wrap to a huge length.
    std::memset(out + got, 0, n - got);
}

const char* mod_name(const ModSet& set, int32_t mod) {
    // An index outside the set's mods gives null. Otherwise the name points into the set and must
    // be copied if it is to outlive it, as g_given_before does.
    if (mod < 0 || mod >= static_cast<int32_t>(set.mods.size())) return nullptr;
    const ModSetMod& m = set.mods[mod];
    return m.info.name[0] ? m.info.name : m.folder_name.c_str();
}

// What the set leaving served from mods' files and the one coming does not.
void remember_files_given(const ModSet* leaving, const ModSet* coming) {
    // Skips overrides that are switched off (no path), those built in memory (bytes not empty) and
    // paths the coming set still serves. Both sets must be alive here, so the call comes before
    // the swap and the release.
    if (leaving)
        for (const FileOverride& file : leaving->files)
            if (const char* name = mod_name(*leaving, file.mod);
                name && !file.disc_path.empty() && file.bytes.empty() && !find_file(coming, file.disc_path.c_str()))
                g_given_before[file.disc_path] = name;
    // A path served again is no longer one that a mod used to give.
    if (coming)
        for (const FileOverride& file : coming->files) g_given_before.erase(file.disc_path);
}

}  // namespace

// The callbacks are handed over once per run, so calling this again, as each install does, changes
// nothing.
void mods_overlay_callbacks_install() {
    if (g_callbacks_given) return;
    platform_dvd_overlay_callbacks(&kCallbacks);
    g_callbacks_given = true;
}

// Makes set the installed one, or leaves none installed when it is null. It takes its own hold on
// the set and drops the one on the previous set. Main thread only, as it changes the generation
// and g_given_before without a lock.
void mods_install(ModSet* set) {
    // Kept before the first set's files are served, so that they are the disc's own.
    retail_map_files_load();
    terrain_cells_load();
    mods_overlay_callbacks_install();
    if ((set && !set->files.empty()) || g_overlays_registered) {
        std::vector<std::string> paths;
        std::vector<OverlayFileDesc> files;
        std::vector<size_t> served;  // the override of each overlay file; one switched off has no path
        if (set) {
            // Needed for correctness, not just speed: files keeps c_str() pointers into these
            // strings. If the vector grew, the strings would move, and short ones hold their
            // characters inside the object, so the pointers would dangle.
            paths.reserve(set->files.size());
            for (FileOverride& file : set->files) {
                file.owner = set;
                if (file.disc_path.empty()) continue;
                // Maps a position in files and entries back to set->files. With three overrides
                // and the second switched off, served is {0, 2}, and a refusal at entries[1] names
                // set->files[2].
                served.push_back(static_cast<size_t>(&file - set->files.data()));
                // The disc's tree matches names as spelt: the label keeps the spelling the
                // mod gave (the disc's own, "Model/BATTLE30.MRG"), the path only its lower case.
                char normal[kAssetPathChars];
                // The label is used only if it differs from disc_path in letter case alone: it
                // must normalise to it, have the same length and hold no backslash.
                // "Model/BATTLE30.MRG" passes for "model/battle30.mrg"; "Model\BATTLE30.MRG" does
                // not, and the normalised path is served instead.
                const bool spelt = asset_path_normalize(file.label.c_str(), normal, sizeof normal) != 0 &&
                                   file.disc_path == normal && file.label.size() == file.disc_path.size() &&
                                   file.label.find('\\') == std::string::npos;
                paths.push_back("/" + (spelt ? file.label : file.disc_path));
                files.push_back({paths.back().c_str(), &file, file.size});
            }
        }
        // Starting at -1 makes an entry that the disc layer leaves unwritten count as refused.
        std::vector<int32_t> entries(files.size(), -1);
        // Must come before the previous set is released: until this call replaces the list, the
        // disc layer holds pointers into that set's files.
        platform_dvd_overlay_files(files.data(), static_cast<uint32_t>(files.size()), entries.data());
        g_overlays_registered = !files.empty();
        // A path the disc layer cannot take (a file where the disc has a folder) is said, never lost quietly.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] < 0) {
                const FileOverride& file = set->files[served[i]];
                const bool owned = file.mod >= 0 && file.mod < static_cast<int32_t>(set->mods.size());
                std::printf("[mods] %s: warning: files/%s cannot be served: the disc layer refused its path\n",
                            owned ? set->mods[file.mod].folder_name.c_str() : "?", file.label.c_str());
            }
    }
    // Reads the set being replaced, so it has to run before the exchange below.
    remember_files_given(g_installed.load(), set);
    // Taken before the set is published, so other threads never see an installed set without its
    // hold. It also lets the same set be installed again: the new hold exists before the old one
    // is released.
    mods_set_hold(set);
    ModSet* previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_installed_lock);
        previous = g_installed.exchange(set);
    }
    // Goes up on every install, a null set or the same set again included, so a caller that
    // remembers the number can tell that an install has happened.
    ++g_install_generation;
    moddata_install(set ? set->data.get() : nullptr);
    routes_install(set ? set->routes.get() : nullptr);
    // The game's tables hold the new set's data now: the old set lives on only while a
    // hook or an open stream still holds it.
    mods_set_release(previous);
    if (tracing()) std::printf("[mods] installed; %d mod set(s) in memory\n", mods_sets_alive());
}

uint32_t mods_install_generation() { return g_install_generation; }

// Takes no hold: the pointer is good until the next mods_install, so it suits the main thread,
// which does the installing. Other threads need a hold, as InstalledSet takes.
const ModSet* mods_installed_set() { return g_installed.load(); }

namespace {

// Two sets of one scan that load the same mods in the same order with the same ones on.
bool same_load(const ModSet& a, const ModSet& b) {
    if (a.scan_number != b.scan_number || a.mods_enabled != b.mods_enabled || a.mods.size() != b.mods.size())
        return false;
    // Compared index by index, so the same mods in another order do not match.
    for (size_t i = 0; i < a.mods.size(); ++i)
        if (a.mods[i].folder_name != b.mods[i].folder_name || a.mods[i].enabled != b.mods[i].enabled) return false;
    return true;
}

}  // namespace

// Returns the installed set when it is a different object with the same load as the one given. If
// set is itself installed, the result is null.
ModSet* mods_installed_set_like(const ModSet* set) {
    ModSet* installed = g_installed.load();
    return set && installed && installed != set && same_load(*installed, *set) ? installed : nullptr;
}

// Counts whole files and archives; a set with nothing but data or text edits gives 0.
int mods_have_file_overrides() {
    const InstalledSet held;
    const ModSet* set = held.get();
    return set && (!set->files.empty() || !set->archives.empty()) ? 1 : 0;
}

int64_t mods_file_length(const char* path, int64_t length) {
    const InstalledSet held;
    const ArchiveOverrides* archive = find_archive(held.get(), path);
    // The length can grow but never shrink: for a disc file of 1000 bytes, an end of 1200 gives
    // 1200 and an end of 900 leaves 1000.
    if (!archive || archive->records.empty() || archive->end <= length) return length;
    g_grown.fetch_add(1, std::memory_order_relaxed);
    if (tracing())
        std::printf("[mods] %s: length %d -> %u (records past the end of the disc's file)\n", archive_name(*archive),
                    static_cast<int32_t>(length), archive->end);
    return archive->end;
}

// Lays the archive's record overrides over a buffer that holds file bytes from offset on, and
// returns how many records touched it. Bytes outside those records are left as they are, so the
// buffer must already hold the disc's data. A read may cover part of a record or several records.
int32_t mods_patch_read(const char* path, int64_t offset, void* buffer, int64_t length) {
    const InstalledSet held;
    const ModSet* set = held.get();
    // The offset must be from 0 to 2147483647: a value that changes when cut to 32 bits is
    // refused, and the buffer stays untouched.
    if (!set || set->archives.empty() || !buffer || static_cast<int32_t>(offset) < 0 || offset != static_cast<int32_t>(offset) ||
        length <= 0)
        return 0;
    const ArchiveOverrides* archive = find_archive(set, path);
    if (!archive) return 0;
    int32_t applied = 0;
    const uint64_t read_start = static_cast<uint64_t>(offset);
    const uint64_t read_end = read_start + static_cast<uint64_t>(length);
    for (const RecordOverride& record : archive->records) {
        // Widened before the addition, so that a record near the 4 GiB mark cannot wrap round to a
        // small end.
        const uint64_t record_end = uint64_t{record.offset} + record.room;
        // Ranges exclude their end: a record that ends exactly where the read starts, or starts
        // where it ends, is skipped.
        if (record_end <= read_start || record.offset >= read_end) continue;
        const uint64_t start = std::max<uint64_t>(read_start, record.offset);
        const uint64_t end = std::min(read_end, record_end);
        // For a read of bytes 100 to 200 and a record at 150 with room 100, start is 150 and end
        // 200: 50 bytes from the record's position 0 go to buffer + 50. The whole room is covered,
        // so a record shorter than its room is followed by zeros, not by leftovers of the disc's
        // record.
        copy_record_part(record, start - record.offset, static_cast<uint8_t*>(buffer) + (start - read_start),
                         end - start);
        ++applied;
        g_patches.fetch_add(1, std::memory_order_relaxed);
        g_patched_bytes.fetch_add(static_cast<uint32_t>(end - start), std::memory_order_relaxed);
        if (tracing())
            std::printf("[mods] %s record %u <- %s (%s): bytes 0x%llX..0x%llX of the file\n", archive_name(*archive),
                        record.record, set->mods[record.mod].folder_name.c_str(), record.source.c_str(),
                        static_cast<unsigned long long>(start), static_cast<unsigned long long>(end));
    }
    return applied;
}

// -1 means no override, which keeps it apart from an override of size 0.
int64_t mods_file_override_size(const char* path) {
    const InstalledSet held;
    const FileOverride* file = find_file(held.get(), path);
    return file ? static_cast<int64_t>(file->size) : -1;
}

// Returns the bytes copied, at most capacity, or -1 when there is no override or its source cannot
// be opened. A null buffer gives 0. Unlike overlay_open, it neither counts the open nor remembers
// the error.
int64_t mods_read_file_override(const char* path, void* buffer, uint64_t capacity) {
    const InstalledSet held;
    const FileOverride* file = find_file(held.get(), path);
    if (!file) return -1;
    if (!file->bytes.empty()) {
        const size_t n = buffer ? std::min<uint64_t>(capacity, file->bytes.size()) : 0;
        if (n) std::memcpy(buffer, file->bytes.data(), n);
        return static_cast<int64_t>(n);
    }
    int error = 0;
    std::FILE* stream = open_source(file->root, file->source, &error);
    if (!stream) return -1;
    // Also limited to the size the set recorded, so a file that has grown since gives no more than
    // mods_file_override_size reports.
    const size_t got = buffer ? std::fread(buffer, 1, std::min<uint64_t>(capacity, file->size), stream) : 0;
    std::fclose(stream);
    return static_cast<int64_t>(got);
}

// Takes no hold, and the name returned belongs to the set: use it on the main thread and before
// the next install.
const char* mods_record_override_owner(const char* path, uint32_t record) {
    const ModSet* set = g_installed.load();
    const ArchiveOverrides* archive = find_archive(set, path);
    if (!archive) return nullptr;
    for (const RecordOverride& r : archive->records)
        if (r.record == record) return set->mods[r.mod].folder_name.c_str();
    return nullptr;
}

bool mods_served_file(const char* path, ModServedFile* out) {
    const ModSet* set = g_installed.load();
    const FileOverride* file = find_file(set, path);
    // An override built in memory has no host file to report on, so it returns false like a path
    // without an override, and out is left unwritten.
    if (!file || !file->bytes.empty() || file->mod < 0 || file->mod >= static_cast<int32_t>(set->mods.size()))
        return false;
    // Both strings point into the installed set and go stale when it is replaced and freed.
    out->mod_name = mod_name(*set, file->mod);
    out->source = file->source.c_str();
    out->open_error = last_open_error(file->source);
    out->disc_has = disc_has_entry(path);
    return true;
}

const char* mods_file_given_by_mod_off(const char* path) {
    char name[kModDiscPathMax + 1];
    // A path that the installed set serves now gives null, whatever was remembered. Otherwise the
    // name comes from g_given_before and stays valid until an install changes that entry.
    if (!normalised(path, name) || find_file(g_installed.load(), path)) return nullptr;
    const auto found = g_given_before.find(name);
    return found == g_given_before.end() ? nullptr : found->second.c_str();
}

// EXDEV stands for a source outside its mod's folder and gets its own text. Other codes use
// strerror, whose buffer a later call may overwrite, so print the text at once.
const char* mods_open_error_text(int error) {
    return error == EXDEV ? "the file now lies outside the mod's files folder" : std::strerror(error);
}

// Each counter is loaded by itself, so while other threads read, the four values need not belong
// to the same moment.
void mods_get_stats(uint32_t out[4]) {
    out[0] = g_opens.load();
    out[1] = g_patches.load();
    out[2] = g_patched_bytes.load();
    out[3] = g_grown.load();
}

void mods_install_summary(const ModSet* set, const ModCatalog* catalog) {
    const char* folder = catalog ? catalog->folder.c_str() : "";
    ModCounts counts;
    mods_get_counts(set, &counts);
    // The return here comes before the first direct read of set below.
    if (counts.mods == 0) {
        std::printf("[mods] no mods in %s\n", folder);
        return;
    }
    std::printf("[mods] %d mod(s) in %s: %d enabled; %d whole-file override(s), %d record override(s), %d data "
                "edit(s), %d text edit(s), %d conflict(s), %d refused\n",
                counts.mods, folder, counts.enabled, counts.whole_files, counts.records, counts.data_edits,
                counts.text_edits, counts.conflicts, counts.refused);
    for (const std::string& conflict : set->conflicts) std::printf("[mods] conflict: %s\n", conflict.c_str());
    // Numbered from 1 in the set's own order, with disabled mods listed and counted too.
    for (size_t i = 0; i < set->mods.size(); ++i)
        std::printf("[mods]   %d. %s%s\n", static_cast<int32_t>(i + 1), set->mods[i].folder_name.c_str(),
                    set->mods[i].enabled ? "" : " (disabled)");
}
