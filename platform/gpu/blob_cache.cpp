// The blob cache database: opening and its schema, loads, stores with zstd,
// and the once-a-run prune of rows the run did not use.
//
// Threads: see blob_cache.h. Everything but shutdown runs under g_mutex.
#include "platform/gpu/blob_cache.h"

#include <sqlite3.h>
#include <xxhash.h>
#include <zstd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/start_config.h"
#include "platform/gpu/sql_transaction.h"

namespace platform::gpu::cache {

namespace {

const platform::LogModule kLog{"platform::gpu::cache"};

// Larger than any value the implementation stores (its pipeline caches are a few
// MiB at most): a row that claims more is damaged, and is never allocated for.
constexpr size_t kMaxValueBytes = size_t{64} << 20;
// load reads these columns by position: 0 value, 1 size, 2 compressed.
constexpr const char* kLookupSql = "SELECT value, size, compressed FROM cache WHERE key = ?";
// The key is the primary key, so storing a key again replaces its row instead of failing.
constexpr const char* kReplaceSql = "REPLACE INTO cache (key, value, size, compressed) VALUES (?, ?, ?, ?)";
// `size` is the length of the value before compression, which load answers and checks against; the
// length of `value` itself differs from it when `compressed` is 1. The braces take the schema
// version.
constexpr const char* kSchemaScript =
    "DROP TABLE IF EXISTS cache;\n"
    "CREATE TABLE cache (\n"
    "  key BLOB PRIMARY KEY NOT NULL,\n"
    "  value BLOB NOT NULL,\n"
    "  size INTEGER NOT NULL,\n"
    "  compressed INTEGER NOT NULL\n"
    ");\n"
    "DELETE FROM platform_schema;\n"
    "INSERT INTO platform_schema VALUES ({});";
constexpr const char* kCountSql = "SELECT COUNT(*) FROM cache";

using RowKey = std::array<uint8_t, 16>;

// `db` is non-null outside of an opening only when both statements are prepared too, because a
// failed opening closes everything again.
struct State {
    sqlite3* db = nullptr;
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* replace = nullptr;
    // Set by a failed opening or a storage failure; closing does not clear it, only reset_disabled
    // does.
    bool disabled = false;
    bool prune_at_close = false;
    // Keys of rows delivered or committed in this run, in order and with repeats; prune filters
    // the repeats out.
    std::vector<RowKey> used;
    // Scratch space for store, kept between calls and only ever enlarged until shutdown frees it.
    std::vector<uint8_t> compression;
};

// Not recursive: a function that holds it must not call load, store or prune, which take it
// themselves.
std::mutex g_mutex;
State g_state;

// sqlite3_open_v2 leaves the handle null only when it could not allocate one, hence the fixed
// text.
const char* db_error() { return g_state.db != nullptr ? sqlite3_errmsg(g_state.db) : "out of memory"; }

// Results of binds, resets, finalises and closes on the hot paths are each checked on their own.
void check(int rc) {
    if (rc != SQLITE_OK) kLog.error("SQLite operation failed: {}", db_error());
}

// The statements go first, since sqlite3_close refuses with SQLITE_BUSY while one is still
// unfinalised. Copes with a half-finished opening, where any of the three may be null.
void close_connection() {
    if (g_state.lookup != nullptr) check(sqlite3_finalize(g_state.lookup));
    if (g_state.replace != nullptr) check(sqlite3_finalize(g_state.replace));
    g_state.lookup = g_state.replace = nullptr;
    if (g_state.db != nullptr) {
        if (sqlite3_close(g_state.db) != SQLITE_OK) kLog.error("SQLite operation failed: {}", db_error());
    }
    g_state.db = nullptr;
}

// A full disk or a failing device: the cache is switched off for the rest of
// the run rather than failing again on every store.
bool storage_failed(int rc) {
    // Extended result codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778,
    // 0x30A, and its low byte 10 is SQLITE_IOERR.
    const int primary = rc & 0xFF;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

// No transaction may be alive on the connection when this runs, as its guard would still refer to
// the closed handle.
void disable_after_storage_failure() {
    close_connection();
    g_state.disabled = true;
}

}  // namespace

void row_key(const void* key, size_t key_size, uint8_t out[16]) {
    const XXH128_hash_t h = XXH3_128bits_withSeed(key, key_size, 0);
    // Shifting instead of copying fixes the byte order on every host: a low half of
    // 0x0102030405060708 gives out[0] = 0x08 up to out[7] = 0x01. Databases already written depend
    // on this layout.
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(h.low64 >> (8 * i));
        out[8 + i] = static_cast<uint8_t>(h.high64 >> (8 * i));
    }
}

// Sets busy when another program held the database past the wait.
bool check_schema(bool* busy) {
    sqlite3* db = g_state.db;
    platform::gfx::SqlTransaction transaction(db, kLog);
    if (!transaction.active()) {
        *busy = transaction.busy();
        if (!*busy) kLog.error("Failed to open schema check transaction");
        return false;
    }
    // In a new database this table is made empty, so the query below finds no version and the
    // script creates the cache table.
    if (sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS platform_schema(value INTEGER);", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        kLog.error("Failed to create schema table: {}", db_error());
        return false;
    }
    bool current = false;
    const std::string select = fmt::format("SELECT * FROM platform_schema WHERE value = {}", kSchemaVersion);
    const auto any_row = [](void* flag, int, char**, char**) {
        *static_cast<bool*>(flag) = true;
        // A non-zero answer would make sqlite3_exec stop with SQLITE_ABORT and the check would
        // count as failed.
        return 0;
    };
    if (sqlite3_exec(db, select.c_str(), any_row, &current, nullptr) != SQLITE_OK) {
        kLog.error("Failed to check schema table: {}", db_error());
        return false;
    }
    if (current) return true;  // nothing changed: the guard rolls back
    const std::string script = fmt::format(fmt::runtime(kSchemaScript), kSchemaVersion);
    // A different version throws away all cached rows. Drop, create and the new version number
    // share one transaction, so another connection sees either the old schema or the new one,
    // never a mixture.
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        kLog.error("Failed to update schema: {}", db_error());
        return false;
    }
    return transaction.commit();
}

// On failure the handle and perhaps one statement stay in g_state; ensure_open, which calls this,
// closes them.
bool open(bool* busy) {
    kLog.debug("SQLite version {}", sqlite3_libversion());
    const char* folder = platform::config().cachePath != nullptr ? platform::config().cachePath : "";
    const std::filesystem::path path = std::filesystem::path(folder) / "dawn_cache.db";
    // SQLite takes its file name as UTF-8 in plain char, while u8string gives char8_t, so the
    // bytes are copied over.
    const std::u8string u8 = path.u8string();
    const std::string utf8(u8.begin(), u8.end());
    kLog.debug("Using dawn cache at {}", utf8);
    // SQLite usually hands out a handle even when opening fails; the error text is read from it,
    // and it still has to be closed.
    if (sqlite3_open_v2(utf8.c_str(), &g_state.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        kLog.error("Failed to open database: {}", db_error());
        return false;
    }
    // Another program writing into the same cache holds its lock only briefly: wait for it.
    sqlite3_busy_timeout(g_state.db, platform::gfx::kCacheBusyTimeoutMs);
    // With a write-ahead log, readers and a writer do not block each other. NORMAL syncs less
    // often: a power cut may lose the latest commits but does not corrupt the database, and a lost
    // cache row can be made again.
    if (sqlite3_exec(g_state.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        kLog.error("Failed to set pragmas: {}", db_error());
        return false;
    }
    if (!check_schema(busy)) {
        if (!*busy) kLog.error("Failed to validate schema");
        return false;
    }
    // Only after the schema check, because preparing fails while the cache table does not exist.
    // The persistent flag tells SQLite that these statements are kept for long.
    for (auto [sql, out] : {std::pair{kLookupSql, &g_state.lookup}, std::pair{kReplaceSql, &g_state.replace}}) {
        if (sqlite3_prepare_v3(g_state.db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) != SQLITE_OK) {
            kLog.error("Failed to prepare statement: {}", db_error());
            return false;
        }
    }
    return true;
}

// Tries the opening once: either it succeeds or `disabled` makes each later call return at once,
// without waiting for the lock again.
bool ensure_open() {
    if (g_state.disabled) return false;
    if (g_state.db != nullptr) return true;
    bool busy = false;
    if (open(&busy)) {
        kLog.debug("SQLite cache init succeeded");
        return true;
    }
    // Held by another program past the wait: this run goes without the cache, quietly.
    if (!busy) kLog.error("SQLite DB init failed");
    // Has to come before the next call, which would take a non-null handle for a finished opening.
    close_connection();
    g_state.disabled = true;
    return false;
}

// Meant to be called twice for a value: with a null buffer to learn the size, then with a buffer
// of that size to get the bytes. A stored value of length zero answers 0, just like a miss.
size_t load(const void* key, size_t key_size, void* value, size_t value_size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ensure_open()) return 0;
    // A plain BEGIN is deferred: it takes no write lock, so loading does not compete with another
    // program's store.
    platform::gfx::SqlTransaction transaction(g_state.db, kLog, "BEGIN");
    if (!transaction.active()) {
        if (!transaction.busy()) kLog.error("Failed to open load transaction");
        return 0;
    }
    RowKey k;
    row_key(key, key_size, k.data());
    sqlite3_stmt* st = g_state.lookup;
    // SQLITE_STATIC makes SQLite keep the pointer rather than copy, so `k` must live until the
    // step is done; the next load binds its own key before stepping.
    check(sqlite3_bind_blob(st, 1, k.data(), 16, SQLITE_STATIC));
    size_t result = 0;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(st, 0);
        const size_t blob_size = static_cast<size_t>(sqlite3_column_bytes(st, 0));
        const int64_t stored = sqlite3_column_int64(st, 1);
        const bool compressed = sqlite3_column_int64(st, 2) != 0;
        // A negative size would turn into a huge unsigned number; as 0 it ends as a miss.
        const size_t size = stored < 0 ? 0 : static_cast<size_t>(stored);
        // A question for the size only. The key is not remembered as used here, only once the
        // value has been delivered.
        if (value == nullptr || value_size != size) {
            // The caller allocates what this answers: a size the row cannot give is a miss.
            if (size > kMaxValueBytes) {
                kLog.error("Cache entry claims {} bytes, more than a value may hold", size);
            } else if (compressed) {
                // For an unknown size or a broken frame zstd answers one of the two largest 64-bit
                // values; they cannot equal a size that passed the limit above, and the log shows
                // them as -1 or -2.
                const unsigned long long framed = ZSTD_getFrameContentSize(blob, blob_size);
                if (framed == size) {
                    result = size;
                } else {
                    kLog.error("zstd frame does not hold the stored size: expected {}, frame says {}", size,
                               static_cast<int64_t>(framed));
                }
            } else if (blob_size == size) {
                result = size;
            } else {
                kLog.error("Cache entry is missing raw value data");
            }
        } else if (compressed) {
            // zstd writes at most value_size bytes, so a frame that holds more ends as an error
            // and not past the caller's buffer.
            const size_t got = ZSTD_decompress(value, value_size, blob, blob_size);
            if (ZSTD_isError(got)) {
                kLog.error("zstd decompression error: {}", ZSTD_getErrorName(got));
            } else if (got != value_size) {
                kLog.error("zstd decompression size mismatch: expected {}, got {}", size, got);
            } else {
                g_state.used.push_back(k);
                result = size;
            }
        } else if (blob != nullptr || size == 0) {
            // A raw row shorter than its size is damaged: a miss, never a read past the blob.
            if (blob_size == size) {
                if (size != 0) std::memcpy(value, blob, size);
                g_state.used.push_back(k);
                result = size;
            } else {
                kLog.error("Cache entry is missing raw value data");
            }
        } else {
            kLog.error("Cache entry is missing raw value data");
        }
    } else if (rc != SQLITE_DONE) {
        kLog.error("Looking up cache key failed: {}", db_error());
    }
    // Ends the read before the transaction guard goes, and readies the statement: binding to one
    // that was stepped but not reset fails with SQLITE_MISUSE.
    check(sqlite3_reset(st));
    return result;  // the read transaction rolls back: a load never writes
}

// Answers nothing to the caller: a value that could not be stored is simply a miss at a later
// load.
void store(const void* key, size_t key_size, const void* value, size_t value_size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ensure_open()) return;
    // Declared outside the block because the connection may only be closed after the transaction
    // guard inside has been destroyed.
    int failure = SQLITE_OK;
    {
        platform::gfx::SqlTransaction transaction(g_state.db, kLog);
        if (!transaction.active()) {
            if (!transaction.busy()) kLog.error("Failed to open store transaction");
            return;
        }
        const size_t bound = ZSTD_compressBound(value_size);
        size_t packed = 0;
        bool use_frame = false;
        if (ZSTD_isError(bound)) {
            kLog.error("Failed to calculate ZSTD_compressBound: {}", ZSTD_getErrorName(bound));
        } else {
            if (g_state.compression.size() < bound) g_state.compression.resize(bound, 0);
            // Level 0 selects zstd's default level.
            packed = ZSTD_compress(g_state.compression.data(), g_state.compression.size(), value, value_size, 0);
            if (ZSTD_isError(packed)) kLog.error("ZSTD compression error: {}", ZSTD_getErrorName(packed));
            else use_frame = packed < value_size;
        }
        RowKey k;
        row_key(key, key_size, k.data());
        sqlite3_stmt* st = g_state.replace;
        check(sqlite3_bind_blob(st, 1, k.data(), 16, SQLITE_STATIC));
        const void* bytes = use_frame ? static_cast<const void*>(g_state.compression.data()) : value;
        const size_t length = use_frame ? packed : value_size;
        // A zero-length blob must still be non-NULL for the NOT NULL column.
        static const uint8_t kEmpty = 0;
        check(sqlite3_bind_blob64(st, 2, length != 0 ? bytes : &kEmpty, length, SQLITE_STATIC));
        // The length before compression in both cases; it is what load compares the caller's
        // buffer with.
        check(sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(value_size)));
        check(sqlite3_bind_int(st, 4, use_frame ? 1 : 0));
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) {
            check(sqlite3_reset(st));
            // The binding still points at the caller's value or the scratch buffer; the first may
            // be freed after this call, the second moved by a later resize.
            check(sqlite3_bind_null(st, 2));
            check(sqlite3_bind_null(st, 4));
            if (transaction.commit()) {
                // Remembered only after the commit, so that `used` names no row that was rolled
                // back.
                g_state.used.push_back(k);
            } else {
                failure = sqlite3_extended_errcode(g_state.db);
            }
        } else {
            kLog.error("Failed to insert row: {}", db_error());
            // Read before the calls below, since a successful bind replaces the connection's last
            // error code.
            failure = sqlite3_extended_errcode(g_state.db);
            // Unchecked because sqlite3_reset returns the error of the failed step again, which is
            // logged already.
            sqlite3_reset(st);
            check(sqlite3_bind_null(st, 2));
        }
    }
    // The guard's block has ended, so the handle can be closed. Other failures, such as a
    // constraint error, leave the cache on.
    if (storage_failed(failure)) disable_after_storage_failure();
}

void prune() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ensure_open()) return;
    // With no keys the delete below would match every row and empty the cache.
    if (g_state.used.empty()) {
        kLog.warn("Skipping Dawn cache prune because no cache keys were used");
        return;
    }
    sqlite3* db = g_state.db;
    platform::gfx::SqlTransaction transaction(db, kLog);
    if (!transaction.active()) {
        if (!transaction.busy()) kLog.error("Failed to open dawn cache prune transaction");
        return;
    }
    // A temporary table belongs to this connection alone. It survives an earlier prune on the same
    // connection, hence the delete before it is filled.
    if (sqlite3_exec(db,
                     "CREATE TEMP TABLE IF NOT EXISTS cache_keys_used (key BLOB PRIMARY KEY NOT NULL);"
                     "DELETE FROM cache_keys_used;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        kLog.error("Failed to prepare dawn cache prune key table: {}", db_error());
        return;
    }
    sqlite3_stmt* insert = nullptr;
    // OR IGNORE because a key stands in `used` once per load or store, so repeats are normal.
    if (sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO cache_keys_used (key) VALUES (?)", -1, &insert, nullptr) !=
        SQLITE_OK) {
        kLog.error("Failed to prepare dawn cache prune key insert: {}", db_error());
        sqlite3_finalize(insert);
        return;
    }
    bool filled = true;
    for (const RowKey& k : g_state.used) {
        // The pointer goes into g_state.used, which cannot be reallocated meanwhile: load and
        // store append to it only under the mutex held here.
        if (sqlite3_bind_blob(insert, 1, k.data(), 16, SQLITE_STATIC) != SQLITE_OK) {
            kLog.error("Failed to bind dawn cache prune key: {}", db_error());
            filled = false;
            break;
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            kLog.error("Failed to insert dawn cache prune key: {}", db_error());
            filled = false;
            break;
        }
        // Without the reset the next bind would fail with SQLITE_MISUSE.
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    // A partly filled table must not reach the delete, which would remove rows the run did use.
    if (!filled) return;

    sqlite3_stmt* count_statement = nullptr;
    if (sqlite3_prepare_v2(db, kCountSql, -1, &count_statement, nullptr) != SQLITE_OK) {
        kLog.error("Failed to prepare statement '{}': {}", kCountSql, db_error());
        sqlite3_finalize(count_statement);
        return;
    }
    // -1 stands for "no count" and ends the prune below; an empty table gives 0 and goes on.
    int64_t count = -1;
    const int rc = sqlite3_step(count_statement);
    if (rc == SQLITE_ROW) count = sqlite3_column_int64(count_statement, 0);
    else if (rc != SQLITE_DONE) kLog.error("Failed to execute statement '{}': {}", kCountSql, db_error());
    sqlite3_finalize(count_statement);
    if (count < 0) return;

    if (sqlite3_exec(db,
                     "DELETE FROM cache WHERE NOT EXISTS (  SELECT 1 FROM cache_keys_used WHERE cache_keys_used.key "
                     "= cache.key)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        kLog.error("Failed to prune dawn cache rows: {}", db_error());
        return;
    }
    // Reports the most recently finished INSERT, UPDATE or DELETE, so it is read straight after
    // the delete.
    const int64_t deleted = sqlite3_changes64(db);
    if (!transaction.commit()) return;
    if (deleted == 0) {
        kLog.debug("Dawn cache prune completed; no stale entries found");
        return;
    }
    kLog.info("Pruned {} stale Dawn cache entries", deleted);
    // Rewriting the whole file pays only when at least a quarter of the rows went: of 200 rows, 50
    // deleted gives 5000 >= 5000 and vacuums, 49 gives 4900 and does not. VACUUM cannot run inside
    // a transaction, so the commit comes first.
    if (count != 0 && deleted * 100 >= count * 25) {
        if (sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            kLog.warn("Failed to vacuum dawn cache after pruning: {}", db_error());
            return;
        }
    }
    // Moves the log's pages into the database and cuts the log file to zero bytes. It follows the
    // VACUUM because in WAL mode that writes its pages to the log as well.
    if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr) != SQLITE_OK) {
        kLog.warn("Failed to checkpoint dawn cache WAL: {}", db_error());
    }
}

void prune_at_close() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.prune_at_close = true;
}

// Takes no lock itself because prune locks the same non-recursive mutex and would deadlock. The
// prune comes first: it needs both the key list and the connection that are given up below.
void shutdown() {
    if (g_state.prune_at_close) prune();
    g_state.prune_at_close = false;
    g_state.compression = {};
    // Assigning a fresh vector releases the memory, which clear() would keep.
    g_state.used = {};
    close_connection();
}

// Opens nothing itself: the connection was closed when the cache was disabled, so the next load,
// store or prune tries the opening.
void reset_disabled() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.disabled = false;
}

}  // namespace platform::gpu::cache
