#pragma once
// SHA-256 of the disc image, the program and the mods' files, kept in
// hash_cache.txt and reused while a file's size and change stamp (modification
// and status change times, inode) are unchanged. A cache object belongs to the
// thread that loaded it; nothing here is shared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr size_t kHashHexBytes = 65;
constexpr int32_t kHashCacheTrimAbove = 50000;
constexpr int32_t kFolderHashFilesMax = 100000;
constexpr int32_t kFolderHashDepthMax = 32;
constexpr int32_t kFolderHashFoldersMax = 100000;
constexpr size_t kFolderHashPathMax = 1399;
constexpr size_t kHashErrorMax = 767;   // a sentence that may name a mod and one of its files

enum HashCacheKind : char { kHashDisc = 'D', kHashFile = 'F' };

struct HashCacheEntry {
    char kind = kHashFile;
    char sha256[kHashHexBytes] = {};
    std::string sha1 = "-";
    uint64_t size = 0;
    int64_t time = 0;
    uint64_t disc_size = 0;
    int32_t retail = 0;
    bool used = false;
    std::string path;
};

struct HashCache {
    std::vector<HashCacheEntry> entries;
    std::unordered_map<std::string, size_t> lookup;   // kind and path -> entry: a warm cache of many files stays fast
    bool dirty = false;
    std::string path;
};

struct HashStats {
    int32_t hashed = 0;
    int32_t cached = 0;
    uint64_t bytes = 0;
    bool disc_cached = false;
    double disc_seconds = 0.0;
    double seconds = 0.0;
    std::string error;   // the first one, at most kHashErrorMax bytes
};

struct FolderFile {
    std::string path;    // relative and whole, control bytes turned into spaces
    uint64_t size = 0;
    char sha256[kHashHexBytes] = {};
};

struct FolderHash {
    std::vector<FolderFile> files;
    uint64_t total = 0;
    char digest[kHashHexBytes] = {};
    bool complete = false;
    std::string left_out;   // the first file the walk leaves out, and why ("<path> ..."), or empty
};

void hash_cache_load(HashCache* cache, const char* path);
HashCacheEntry* hash_cache_find(HashCache* cache, char kind, const char* path, uint64_t size, int64_t time);
HashCacheEntry* hash_cache_put(HashCache* cache, char kind, const char* path, uint64_t size, int64_t time);
bool hash_cache_save(HashCache* cache);
void hash_cache_free(HashCache* cache);

// A regular file's size and its change stamp (the cache's "modification time").
int file_info(const char* path, uint64_t* size, int64_t* time);
int sha256_file(const char* path, char out[kHashHexBytes], uint64_t* size);
int hash_file_cached(HashCache* cache, const char* path, char out[kHashHexBytes], uint64_t* size, HashStats* stats);
void hash_cache_store_disc(const char* image_path, const char* cache_path, const char* sha256, const char* sha1,
                           uint64_t disc_size, int32_t retail);
int disc_hash_cached(const char* image_path, const char* cache_path, char out[kHashHexBytes], uint64_t* disc_size,
                     int32_t* retail, int32_t* cached, char* error, size_t error_size);
int folder_hash(HashCache* cache, const char* folder, FolderHash* out, HashStats* stats);
