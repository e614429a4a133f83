/*
 * Computes SHA-256 hashes of files, disc images and whole mod folders, and remembers them in a
 * tab-separated text file so that unchanged data is not read again. An entry is found by kind and
 * path and holds only while the file's size and time stay the same. folder_hash walks a folder,
 * sorts what it found, gets each file's hash through hash_file_cached and hashes the results into
 * one digest. It works on a cache that the caller loads before and saves after, whereas the disc
 * functions load and save one of their own.
 */
#include "port/src/mods/hash_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"
#include "platform/os/file_io.h"
#include "platform/base/sha.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/mods/printable_text.h"
#include "port/src/mods/tab_fields.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"
#include "port/src/system/text_wrap.h"

namespace fs = std::filesystem;

namespace {

using platform::kSha256DigestBytes;
using platform::Sha256Ctx;
using platform::sha256_digest_to_hex;
using platform::sha256_final_hex;
using platform::sha256_init;
using platform::sha256_update;

constexpr char kHeader[] = "QZHASHCACHE\t1\n";
constexpr size_t kReadBytes = 1 << 20;

// A file or folder that could not be read gets a hash nobody else has: two broken
// installs must never compare the same.
void unreadable_hash(char out[kHashHexBytes]) {
    uint8_t random[kSha256DigestBytes] = {};
    // When the system gives no random bytes, the clock's eight bytes are what makes the hash
    // differ.
    if (!os_random_bytes(random, sizeof random)) {
        const uint64_t now = os_monotonic_ns();
        std::memcpy(random, &now, sizeof now);
    }
    random[0] |= 1;   // never all zeros
    sha256_digest_to_hex(random, out);
}

// The kind leads the key, so one path can have both a disc entry and a file entry.
std::string lookup_key(char kind, const char* path) { return std::string(1, kind) + path; }

// Names skipped here neither change a folder's hash nor make it incomplete. The test covers
// folders too, so one whose name starts with a dot is passed over with all it holds. Case is
// ignored: "THUMBS.DB" is skipped as well.
bool skipped_name(const std::string& name) {
    auto equal = [](const std::string& a, const char* b) {
        if (a.size() != std::strlen(b)) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    return name.empty() || name[0] == '.' || equal(name, "Thumbs.db") || equal(name, "desktop.ini");
}

// State shared by all levels of one walk_folder recursion, so the file and folder limits count for
// the whole tree and not for each folder.
struct FolderWalk {
    std::string root;                  // the mod folder's final path: nothing outside it is listed
    std::vector<std::string> walking;  // final paths of the folders being walked: a link back to one is a loop
    std::vector<std::string> files;
    int32_t folders = 0;
    // Something that belongs in the hash is missing from files, so the digest cannot stand for the
    // folder.
    bool incomplete = false;
    // Set once the top folder could be opened, which tells an empty folder from one that cannot be
    // read.
    bool listed = false;
    // The first reason found, worded for the player; it can be empty although incomplete is set.
    std::string left_out;
};

// A path as a sentence names it: a path past what a line can hold keeps its start and its
// whole file name (the system keeps names within 255 bytes), so the player can still find it.
std::string shown_path(const std::string& rel) {
    // A path of 160 bytes is shown whole; one of 161 becomes at most its first 60 bytes, ".../"
    // and the file name. The cut goes through text_cut_at_character so as not to split a
    // character.
    constexpr size_t kShownWhole = 160, kShownStart = 60;
    if (rel.size() <= kShownWhole) return printable_text(rel);
    const size_t slash = rel.rfind('/');
    const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
    return printable_text(text_cut_at_character(rel, kShownStart)) + ".../" + printable_text(name);
}

// Later reasons are dropped, but each call still marks the walk incomplete.
void leave_out(FolderWalk& walk, const std::string& why) {
    walk.incomplete = true;
    if (walk.left_out.empty()) walk.left_out = why;
}

// Comparing for equality is not enough. With a link in /m leading to /m/a/b, walking holds /m and
// /m/a/b but not /m/a; a link to /m/a from there would still come round to /m/a/b, and is caught
// because that folder lies inside the target.
bool leads_back(const FolderWalk& walk, const std::string& target) {
    for (const std::string& folder : walk.walking)
        if (folder == target || path_is_inside(target.c_str(), folder.c_str())) return true;
    return false;
}

// The scan's link rules hold here too: a link is followed only to what lies inside the mod's
// folder (the game never reads the rest, and the player's own files must not reach a peer), and
// never back into a folder being walked, so that links cannot make the walk endless.
void walk_folder(FolderWalk& walk, const std::string& folder, const std::string& final_folder,
                 const std::string& relative, int32_t depth) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        // At depth 0 this leaves incomplete alone: listed stays false, and folder_hash judges by
        // that.
        walk.incomplete = walk.incomplete || depth > 0;
        return;
    }
    if (depth == 0) walk.listed = true;
    // Pushed only after the early return above, so that each push meets the pop at the end.
    walk.walking.push_back(final_folder);
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (skipped_name(name)) continue;
        std::string path = folder + "/" + name;
        for (char& c : path)
            if (c == '\\') c = '/';
        // The path inside the mod is what gets sorted and hashed, so two copies in different
        // places can give the same digest.
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        // The check sends the path inside the mod, so that is what its limit counts: where a
        // player keeps the mods folder changes nothing.
        if (rel.size() > kFolderHashPathMax) {
            std::error_code kind_error;
            const bool is_folder = it->is_directory(kind_error);
            leave_out(walk, std::string(is_folder ? "the folder " : "") + shown_path(rel) + " has a path of " +
                                std::to_string(rel.size()) + " bytes inside the mod, more than the " +
                                std::to_string(kFolderHashPathMax) + " the game check sends" +
                                (is_folder ? " (the files in it are left out)" : ""));
            continue;
        }
        // A separate limit from the one above: this one counts the full path, so it does depend on
        // where the mods folder lies.
        if (path.size() > kOsPathMax) {
            leave_out(walk, shown_path(rel) + " lies at a path longer than the " + std::to_string(kOsPathMax) +
                                " bytes the system opens");
            continue;
        }
        std::error_code kind_error;
        // symlink_status looks at the link itself and status at what it leads to; both are needed,
        // since links have extra rules but are then treated as their target.
        const bool link = it->symlink_status(kind_error).type() == fs::file_type::symlink;
        const fs::file_status status = kind_error ? fs::file_status{} : it->status(kind_error);
        if (kind_error) {
            walk.incomplete = true;   // a name whose kind cannot be had is a file we could not read
            continue;
        }
        // For a plain name this is already the final path, because final_folder is one; only links
        // need resolving.
        std::string target = final_folder + "/" + name;
        // A link that leads out of the mod, or cannot be resolved, is skipped without making the
        // folder incomplete.
        if (link && (!os_real_path(path.c_str(), target) || !path_is_inside(walk.root.c_str(), target.c_str())))
            continue;
        if (fs::is_directory(status)) {
            // Only a link can lead back up, so real subfolders skip the test. The skipped loop
            // leaves nothing out, as its files are reached by the folder being walked.
            if (link && leads_back(walk, target)) continue;
            // The top folder has depth 0 and is not counted in folders. Past either limit the
            // subfolder is not entered and the hash becomes incomplete.
            if (depth + 1 >= kFolderHashDepthMax || walk.folders >= kFolderHashFoldersMax) {
                walk.incomplete = true;
            } else {
                ++walk.folders;
                walk_folder(walk, path, target, rel, depth + 1);
            }
        } else if (fs::is_regular_file(status)) {
            if (static_cast<int32_t>(walk.files.size()) >= kFolderHashFilesMax) walk.incomplete = true;
            else walk.files.push_back(rel);
        }
    }
    walk.walking.pop_back();
    // An error while stepping to the next name ends the loop early, so names may be missing.
    if (error) walk.incomplete = true;
}

}  // namespace

// A file that is absent, unreadable or has another header gives an empty cache, not an error; the
// hashes are then computed afresh. The path is kept in each case, as hash_cache_save writes to it.
void hash_cache_load(HashCache* cache, const char* path) {
    cache->entries.clear();
    cache->lookup.clear();
    cache->dirty = false;
    cache->path = path ? path : "";
    if (cache->path.empty()) return;
    const auto bytes = platform::io::read_file(platform::io::utf8_to_path(cache->path));
    if (!bytes) return;
    const std::string text(bytes->begin(), bytes->end());
    if (text.compare(0, sizeof kHeader - 1, kHeader) != 0) return;
    size_t start = sizeof kHeader - 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        const std::vector<std::string> f = tab_fields_split(text.substr(start, end - start));
        start = end + 1;
        HashCacheEntry entry;
        bool ok = false;
        // The path comes last in both forms, after 7 fields for a disc and 4 for a file. A path
        // with a tab in it would split into more fields, miss the exact count and be dropped.
        if (f[0] == "D" && f.size() == 8) {
            uint64_t retail = 0;
            ok = tab_field_u64(f[2], &entry.size) && tab_field_s64(f[3], &entry.time) && tab_field_u64(f[4], &entry.disc_size) &&
                 tab_field_u64(f[5], &retail) && f[6].size() <= 40;
            entry.kind = kHashDisc;
            entry.retail = retail ? 1 : 0;
            entry.sha1 = f[6];
            entry.path = f[7];
        } else if (f[0] == "F" && f.size() == 5) {
            ok = tab_field_u64(f[2], &entry.size) && tab_field_s64(f[3], &entry.time);
            entry.kind = kHashFile;
            entry.path = f[4];
        }
        // A bad line costs only its own entry; reading goes on with the next.
        if (!ok || !tab_field_sha256(f[1])) continue;
        std::snprintf(entry.sha256, sizeof entry.sha256, "%s", f[1].c_str());
        // The index is taken before the push, when size() is the place the entry will get. If a
        // key comes twice, the later line wins the lookup.
        cache->lookup[lookup_key(entry.kind, entry.path.c_str())] = cache->entries.size();
        cache->entries.push_back(std::move(entry));
    }
}

// A changed size or time counts as a miss, and the old entry stays until hash_cache_put overwrites
// it. A hit sets used, which keeps the entry when hash_cache_save trims.
HashCacheEntry* hash_cache_find(HashCache* cache, char kind, const char* path, uint64_t size, int64_t time) {
    if (!cache || !path) return nullptr;
    const auto it = cache->lookup.find(lookup_key(kind, path));
    if (it == cache->lookup.end()) return nullptr;
    HashCacheEntry& entry = cache->entries[it->second];
    if (entry.size != size || entry.time != time) return nullptr;
    entry.used = true;
    return &entry;
}

// Sets the stamp but not the hash: the caller must fill sha256 at once, or a reused entry would
// pair the new stamp with the old hash. The pointer goes into a vector, so it holds only until
// another entry is added.
HashCacheEntry* hash_cache_put(HashCache* cache, char kind, const char* path, uint64_t size, int64_t time) {
    if (!cache || !path) return nullptr;
    const auto [it, added] = cache->lookup.try_emplace(lookup_key(kind, path), cache->entries.size());
    if (added) {
        cache->entries.emplace_back();
        cache->entries.back().kind = kind;
        cache->entries.back().path = path;
    }
    HashCacheEntry* found = &cache->entries[it->second];
    found->size = size;
    found->time = time;
    found->used = true;
    cache->dirty = true;
    return found;
}

// False means that nothing was written, be it for lack of changes, lack of a path or a failed
// write.
bool hash_cache_save(HashCache* cache) {
    if (!cache || !cache->dirty || cache->path.empty()) return false;
    int32_t files = 0;
    for (const HashCacheEntry& entry : cache->entries) files += entry.kind == kHashFile;
    // Only when file entries pass the limit are those not used since loading left out. Disc
    // entries do not count towards it and are kept.
    const bool trim = files > kHashCacheTrimAbove;
    std::string text = kHeader;
    // Holds the fields before the path, which is appended apart because its length is not bounded.
    // A disc line needs about 173 bytes: 64 and 40 for the hashes, up to 20 for each of three
    // numbers, the rest for the kind, flag and tabs.
    char line[256];
    for (const HashCacheEntry& entry : cache->entries) {
        if ((trim && entry.kind == kHashFile && !entry.used) || !tab_field_sha256(entry.sha256)) continue;
        if (entry.kind == kHashDisc)
            std::snprintf(line, sizeof line, "D\t%s\t%llu\t%lld\t%llu\t%d\t%s\t", entry.sha256,
                          static_cast<unsigned long long>(entry.size), static_cast<long long>(entry.time),
                          static_cast<unsigned long long>(entry.disc_size), entry.retail, entry.sha1.c_str());
        else
            std::snprintf(line, sizeof line, "F\t%s\t%llu\t%lld\t", entry.sha256,
                          static_cast<unsigned long long>(entry.size), static_cast<long long>(entry.time));
        text += line;
        text += entry.path;
        text += '\n';
    }
    if (!platform::io::write_file(platform::io::utf8_to_path(cache->path),
                                  std::vector<uint8_t>(text.begin(), text.end())))
        return false;
    // Cleared only after a successful write, so a failed save can be tried again.
    cache->dirty = false;
    return true;
}

// Empties the cache but does not release the HashCache itself, and path stays set.
void hash_cache_free(HashCache* cache) {
    if (!cache) return;
    cache->entries.clear();
    cache->lookup.clear();
    cache->dirty = false;
}

int file_info(const char* path, uint64_t* size, int64_t* time) { return os_file_stamp(path, size, time) ? 1 : 0; }

// On failure out is an empty string and size is left untouched.
int sha256_file(const char* path, char out[kHashHexBytes], uint64_t* size) {
    out[0] = '\0';
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kReadBytes]);
    if (!buffer) {
        std::fclose(file);
        return 0;
    }
    Sha256Ctx ctx;
    sha256_init(&ctx);
    uint64_t total = 0;
    size_t n = 0;
    while ((n = std::fread(buffer.get(), 1, kReadBytes, file)) > 0) {
        sha256_update(&ctx, buffer.get(), n);
        total += n;
    }
    // fread returns 0 at the end of the file and on an error alike, so ferror must decide, and
    // before fclose ends the stream. Otherwise the hash of a part would pass for the whole.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return 0;
    sha256_final_hex(&ctx, out);
    if (size) *size = total;
    return 1;
}

// A null cache is allowed: find and put then return null, and the file is hashed on each call.
int hash_file_cached(HashCache* cache, const char* path, char out[kHashHexBytes], uint64_t* size, HashStats* stats) {
    uint64_t file_size = 0;
    int64_t time = 0;
    if (!file_info(path, &file_size, &time)) return 0;
    if (const HashCacheEntry* entry = hash_cache_find(cache, kHashFile, path, file_size, time)) {
        std::memcpy(out, entry->sha256, kHashHexBytes);
        if (size) *size = file_size;
        if (stats) ++stats->cached;
        return 1;
    }
    uint64_t read = 0;
    // A count that differs from the stamped size means the file changed in between, so the hash is
    // refused and not stored under a stamp that does not fit it.
    if (!sha256_file(path, out, &read) || read != file_size) {
        out[0] = '\0';
        return 0;
    }
    if (size) *size = file_size;
    if (stats) {
        ++stats->hashed;
        stats->bytes += file_size;
    }
    if (HashCacheEntry* entry = hash_cache_put(cache, kHashFile, path, file_size, time))
        std::memcpy(entry->sha256, out, kHashHexBytes);
    return 1;
}

// Loads, changes and saves its own copy of the cache file. A HashCache that the caller loaded
// earlier from the same path does not get this entry.
void hash_cache_store_disc(const char* image_path, const char* cache_path, const char* sha256, const char* sha1,
                           uint64_t disc_size, int32_t retail) {
    uint64_t size = 0;
    int64_t time = 0;
    if (!cache_path || !cache_path[0] || !sha256 || !tab_field_sha256(sha256) || !file_info(image_path, &size, &time)) return;
    HashCache cache;
    hash_cache_load(&cache, cache_path);
    HashCacheEntry* entry = hash_cache_put(&cache, kHashDisc, image_path, size, time);
    std::snprintf(entry->sha256, sizeof entry->sha256, "%s", sha256);
    // Cut to 40 characters because hash_cache_load refuses a longer field; "-" stands for no
    // SHA-1.
    entry->sha1 = sha1 && sha1[0] ? std::string(sha1).substr(0, 40) : "-";
    entry->disc_size = disc_size;
    entry->retail = retail ? 1 : 0;
    hash_cache_save(&cache);
}

// A hit answers from the stored entry, including the retail verdict, without reading the image; a
// miss runs the full verification and stores its result.
int disc_hash_cached(const char* image_path, const char* cache_path, char out[kHashHexBytes], uint64_t* disc_size,
                     int32_t* retail, int32_t* cached, char* error, size_t error_size) {
    out[0] = '\0';
    *disc_size = 0;
    *retail = 0;
    if (cached) *cached = 0;
    uint64_t size = 0;
    int64_t time = 0;
    if (!image_path || !image_path[0] || !file_info(image_path, &size, &time))
        return platform::write_error(error, error_size, "The disc image cannot be read.");
    HashCache cache;
    hash_cache_load(&cache, cache_path);
    if (const HashCacheEntry* entry = hash_cache_find(&cache, kHashDisc, image_path, size, time)) {
        std::memcpy(out, entry->sha256, kHashHexBytes);
        *disc_size = entry->disc_size;
        *retail = entry->retail;
        if (cached) *cached = 1;
        return 1;
    }
    DiscVerifyResult result{};
    const DiscVerifyStatus status = disc_verify_run(image_path, &result);
    // An image that differs is still a good result with a usable hash; only retail tells the two
    // apart. Other statuses are reported as errors.
    if (status != kDiscVerifyMatches && status != kDiscVerifyDiffers)
        return platform::write_error(error, error_size, "%s", result.message);
    std::memcpy(out, result.sha256_text, kHashHexBytes);
    *disc_size = result.hashed;
    *retail = status == kDiscVerifyMatches ? 1 : 0;
    hash_cache_store_disc(image_path, cache_path, out, result.sha1_text, result.hashed, *retail);
    return 1;
}

int folder_hash(HashCache* cache, const char* folder, FolderHash* out, HashStats* stats) {
    *out = FolderHash{};
    FolderWalk walk;
    std::string root = folder ? folder : "";
    for (char& c : root)
        if (c == '\\') c = '/';
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // If the path cannot be resolved there is no walk, listed stays false and the folder ends as
    // incomplete.
    if (os_real_path(root.c_str(), walk.root)) walk_folder(walk, root, walk.root, "", 0);
    // Directory order depends on the file system, and the digest depends on the order of its
    // records, so equal folders need one fixed order.
    std::sort(walk.files.begin(), walk.files.end());
    bool failed = false;
    Sha256Ctx ctx;
    sha256_init(&ctx);
    for (const std::string& rel : walk.files) {
        FolderFile file;
        file.path = rel;
        // Only the path handed out is changed; opening the file and hashing use rel as it is.
        for (char& c : file.path)
            if (static_cast<unsigned char>(c) <= 32 || c == 127) c = ' ';
        const std::string full = root + "/" + rel;
        if (!hash_file_cached(cache, full.c_str(), file.sha256, &file.size, stats)) {
            // The loop goes on after a failure, so out lists this file too, under a hash that
            // matches no other.
            unreadable_hash(file.sha256);
            if (!failed && walk.left_out.empty()) walk.left_out = shown_path(rel) + " cannot be read";
            failed = true;
        }
        out->total += file.size;
        uint8_t size_be[8];
        // A fixed byte order gives the same digest on every host.
        platform::store_be64(size_be, file.size);
        uint8_t digest[kSha256DigestBytes];
        platform::sha256_from_hex(file.sha256, digest);
        // The extra byte is the string's terminating zero, which marks where the path ends; size
        // and digest have fixed lengths, so records cannot run into each other. For "a/b.txt" that
        // is 8 + 8 + 32 = 48 bytes.
        sha256_update(&ctx, rel.c_str(), rel.size() + 1);
        sha256_update(&ctx, size_be, sizeof size_be);
        sha256_update(&ctx, digest, sizeof digest);
        out->files.push_back(std::move(file));
    }
    sha256_final_hex(&ctx, out->digest);
    // A folder that was listed and holds no files is complete, and its digest is the SHA-256 of no
    // data.
    out->complete = !walk.incomplete && !failed && (walk.listed || !walk.files.empty());
    out->left_out = walk.left_out;
    // An incomplete folder must not compare the same as another incomplete one.
    if (!out->complete) unreadable_hash(out->digest);
    return out->complete ? 1 : 0;
}
