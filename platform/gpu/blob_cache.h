#pragma once
// The store behind the WebGPU implementation's blob cache callbacks: blobs in
// the SQLite database "dawn_cache.db" of the cache folder, keyed by the
// 128-bit XXH3 of the implementation's key, compressed with zstd when that is
// smaller. Keys used in a run are remembered and the rows no run used are
// deleted once per run, when the cache closes. Any failure to open leaves the
// cache off for the run.
//
// Threads: load, store and prune may be called from any thread; one mutex
// serialises them and the lazy opening. shutdown takes no lock beyond its prune's
// and runs when no callback can come any more.
#include <cstddef>
#include <cstdint>

namespace platform::gpu::cache {

inline constexpr int kSchemaVersion = 2;

// The stored value's size, or 0 when nothing usable is stored. A buffer of
// exactly that size receives the value; any other learns the size only.
size_t load(const void* key, size_t key_size, void* value, size_t value_size);
void store(const void* key, size_t key_size, const void* value, size_t value_size);
// Deletes every row whose key this run neither loaded nor stored.
void prune();
// Asks for that prune when the cache closes: a pipeline first made late in the
// run (a menu's, a copy's) still finds its row, which an earlier prune deleted.
void prune_at_close();
// Closes the cache, pruning first when that was asked for.
void shutdown();

// Whether the cache is usable, opening it on first use (caller holds the lock).
bool ensure_open();
bool open();
bool check_schema();

// Forgets a failed opening, so that a later start tries again (tests, restarts).
void reset_disabled();

// The 16 bytes of a key's row: XXH3-128 with seed 0, low half then high half,
// each little-endian.
void row_key(const void* key, size_t key_size, uint8_t out[16]);

}  // namespace platform::gpu::cache
