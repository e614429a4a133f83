// The pipeline cache database, its starter merge through a read-only SQLite
// VFS over SDL's I/O streams, and its writer thread.
//
// Threads: see pipeline_cache.h. The writer mutex guards the row queue and the
// stop flag; it is never held while SQLite works.
#include "platform/gfx/pipeline_cache.h"

#include <SDL3/SDL_iostream.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/gfx/pipelines.h"
#include "platform/gpu/pipeline_types.h"
#include "platform/os/file_io.h"

namespace platform::gfx {

namespace {

// Keeps pipeline configurations in a SQLite database, so that those met in earlier runs can be
// given to the pipeline module at start. Opening creates or rebuilds the schema, prepares the load
// and upsert statements and merges a bundled starter database, which is read through SDL streams.
// Loading prunes older versions and passes the usable rows to remember_pipeline_config. Later rows
// go through a queue to a writer thread, which stores each batch in one transaction. A failed
// open, load or row write closes the connection and sets a closed flag, which stops further use
// until reset_pipeline_cache_closed.
const platform::LogModule kLog{"platform::gfx::pipeline_cache"};

constexpr const char* kVfsName = "platform_pipeline_cache_sdl_vfs";
constexpr uint32_t kClearVersion = clear::kConfigVersion;
constexpr uint32_t kGxVersion = kGxConfigVersion;
// A blob is loaded only when its length equals this size, so a change in the struct's size alone
// keeps older rows out.
constexpr size_t kClearSize = sizeof(clear::PipelineConfig);
constexpr size_t kGxSize = kGxConfigBytes;

// Run when the schema version does not match. It drops the whole table, so rows of another schema
// are discarded and not converted, then leaves the current version as the single row of
// platform_schema. The key of type and hash is what the upsert's conflict clause relies on.
constexpr const char* kSchemaScript =
    "DROP TABLE IF EXISTS pipeline_cache;\n"
    "CREATE TABLE pipeline_cache (\n"
    "  type INTEGER NOT NULL,\n"
    "  hash INTEGER NOT NULL,\n"
    "  config_version INTEGER NOT NULL,\n"
    "  config_size INTEGER NOT NULL,\n"
    "  config BLOB NOT NULL,\n"
    "  first_frame_used INTEGER NOT NULL,\n"
    "  PRIMARY KEY (type, hash)\n"
    ");\n"
    "CREATE INDEX pipeline_cache_load_order_idx\n"
    "  ON pipeline_cache(type, config_version, first_frame_used);\n"
    "DELETE FROM platform_schema;\n"
    "INSERT INTO platform_schema VALUES ({});";
// Configurations used earliest come first, and rowid settles ties so that the order is the same at
// each start. The rowid is also what load_pipeline_cache uses to delete a damaged row.
constexpr const char* kLoadSql =
    "SELECT config, first_frame_used, rowid FROM pipeline_cache WHERE type = ? AND config_version = ? ORDER BY "
    "first_frame_used ASC, rowid ASC";
// A known type and hash takes the new configuration but keeps the smaller first frame: a stored
// 120 met by a new 45 becomes 45, and a stored 45 met by 300 stays 45. Merging the starter at each
// start therefore never moves a pipeline later in the load order.
constexpr const char* kUpsertSql =
    "INSERT INTO pipeline_cache (type, hash, config_version, config_size, config, first_frame_used) VALUES (?, ?, ?, "
    "?, ?, ?) ON CONFLICT(type, hash) DO UPDATE SET config_version = excluded.config_version, config_size = "
    "excluded.config_size, config = excluded.config, first_frame_used = MIN(pipeline_cache.first_frame_used, "
    "excluded.first_frame_used)";
// Versions are not filtered here; load_pipeline_cache prunes and selects by version after the
// merge.
constexpr const char* kStarterRowsSql =
    "SELECT type, hash, config_version, config_size, config, first_frame_used FROM pipeline_cache";

// The connection, its two statements and the queue to the writer. The two flags are atomic because
// they are read without the writer mutex, while the writer thread may change them through
// close_connection.
struct CacheState {
    sqlite3* db = nullptr;
    sqlite3_stmt* load = nullptr;
    sqlite3_stmt* upsert = nullptr;
    // Stays set once the connection was closed, after an error or on request, and makes
    // pipeline_cache_open refuse until it is reset.
    std::atomic<bool> closed{false};
    std::atomic<bool> open{false};
    std::string cache_folder;
    std::string base_folder;

    std::mutex writer_mutex;
    std::condition_variable writer_cv;
    std::deque<PipelineCacheRow> queue;
    bool writer_stop = false;
    std::thread writer;
};

// The state is allocated once and never destroyed, so no destructor runs at exit while the writer
// may still use it; destroying a std::thread that is still joinable would end the program.
CacheState& cache() {
    static CacheState* s = new CacheState;
    return *s;
}

// Marks the cache unusable before anything is released, so that callers who test the flags turn
// away first. It can be called again, or after an open that got only half way, because null
// handles are skipped.
void close_connection() {
    CacheState& c = cache();
    c.closed.store(true);
    c.open.store(false);
    // The statements go before the connection: sqlite3_close refuses to close while prepared
    // statements remain.
    if (c.load) sqlite3_finalize(c.load);
    if (c.upsert) sqlite3_finalize(c.upsert);
    c.load = c.upsert = nullptr;
    if (c.db) sqlite3_close(c.db);
    c.db = nullptr;
}

// ---- The read-only VFS over SDL I/O streams ----

struct SdlFile {
    // Has to be the first member: SQLite allocates szOsFile bytes and passes a sqlite3_file
    // pointer, which the callbacks cast back to SdlFile.
    sqlite3_file base;
    SDL_IOStream* stream;
};

int file_close(sqlite3_file* file) {
    SdlFile* f = reinterpret_cast<SdlFile*>(file);
    if (f->stream) SDL_CloseIO(f->stream);
    f->stream = nullptr;
    return SQLITE_OK;
}

// Reads exactly the requested bytes or reports why not. SDL may return fewer bytes than asked, so
// the loop goes on until the amount is reached, the stream ends or an error occurs.
int file_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    SdlFile* f = reinterpret_cast<SdlFile*>(file);
    if (amount < 0 || offset < 0 || f->stream == nullptr) return SQLITE_IOERR_READ;
    // Reads that end past 2147483647 are refused. The sum is formed in 64 bits, so it cannot wrap
    // for an offset near that limit.
    if (offset + static_cast<sqlite3_int64>(amount) > 2147483647LL) return SQLITE_IOERR_READ;
    if (SDL_SeekIO(f->stream, offset, SDL_IO_SEEK_SET) < 0) return SQLITE_IOERR_SEEK;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < amount) {
        const size_t n = SDL_ReadIO(f->stream, out + done, static_cast<size_t>(amount - done));
        if (n == 0) {
            if (SDL_GetIOStatus(f->stream) == SDL_IO_STATUS_EOF) {
                // SQLite requires the missing part of a short read to be zeroed. If 100 bytes are
                // asked and 60 remain in the file, the last 40 are set to 0 and the short read is
                // reported.
                std::memset(out + done, 0, static_cast<size_t>(amount - done));
                return SQLITE_IOERR_SHORT_READ;
            }
            return SQLITE_IOERR_READ;
        }
        done += static_cast<int>(n);
    }
    return SQLITE_OK;
}

// Writes and truncation fail with the read-only code, while sync succeeds because there is never
// anything to flush.
int file_write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int file_truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int file_sync(sqlite3_file*, int) { return SQLITE_OK; }

int file_size(sqlite3_file* file, sqlite3_int64* size) {
    SdlFile* f = reinterpret_cast<SdlFile*>(file);
    if (f->stream == nullptr || size == nullptr) return SQLITE_IOERR_FSTAT;
    const Sint64 n = SDL_GetIOSize(f->stream);
    if (n < 0) return SQLITE_IOERR_FSTAT;
    *size = n;
    return SQLITE_OK;
}

// Serves as both lock and unlock. Locks are granted without doing anything, as no connection can
// write through this VFS.
int file_lock(sqlite3_file*, int) { return SQLITE_OK; }
// Reports that nobody holds a reserved lock, which matches the empty lock functions.
int file_check_reserved(sqlite3_file*, int* out) {
    if (out) *out = 0;
    return SQLITE_OK;
}

// Answers the few requests that make sense for a fixed file: no lock state, not moved, size hints
// accepted. SQLITE_NOTFOUND tells SQLite that the request is not handled here, which it does not
// treat as a failure of the file.
int file_control(sqlite3_file*, int op, void* arg) {
    switch (op) {
    case SQLITE_FCNTL_LOCKSTATE:
    case SQLITE_FCNTL_HAS_MOVED:
        if (arg) *static_cast<int*>(arg) = 0;
        return SQLITE_OK;
    case SQLITE_FCNTL_SIZE_HINT: return SQLITE_OK;
    default: return SQLITE_NOTFOUND;
    }
}

int file_sector_size(sqlite3_file*) { return 4096; }
// Immutable tells SQLite that the file cannot change while open, so it can skip locking and the
// checks for changes by others.
int file_device_characteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE | SQLITE_IOCAP_UNDELETABLE_WHEN_OPEN; }

const sqlite3_io_methods kIoMethods = [] {
    sqlite3_io_methods m{};
    // Version 1 ends the table at the device characteristics; SQLite then does not look for
    // shared-memory or memory-mapping methods, which stay null.
    m.iVersion = 1;
    m.xClose = file_close;
    m.xRead = file_read;
    m.xWrite = file_write;
    m.xTruncate = file_truncate;
    m.xSync = file_sync;
    m.xFileSize = file_size;
    m.xLock = file_lock;
    m.xUnlock = file_lock;
    m.xCheckReservedLock = file_check_reserved;
    m.xFileControl = file_control;
    m.xSectorSize = file_sector_size;
    m.xDeviceCharacteristics = file_device_characteristics;
    return m;
}();

// Opens a file for reading through SDL. Anything but a plain read-only request fails, and so does
// a null name, which SQLite uses for temporary files.
int vfs_open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    SdlFile* f = reinterpret_cast<SdlFile*>(file);
    // Cleared before the first possible failure: SQLite calls xClose after a failed open when
    // pMethods is set, and would do so here on a file without a stream.
    f->base.pMethods = nullptr;
    f->stream = nullptr;
    // The two low bits hold the read-only and read-write flags, so a read-write request gives 2
    // here and is refused.
    if (name == nullptr || (flags & 3) != SQLITE_OPEN_READONLY) return SQLITE_CANTOPEN;
    f->stream = SDL_IOFromFile(name, "rb");
    if (f->stream == nullptr) return SQLITE_CANTOPEN;
    f->base.pMethods = &kIoMethods;
    if (out_flags) *out_flags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int vfs_delete(sqlite3_vfs*, const char*, int) { return SQLITE_READONLY; }

// Existence is tested by opening the name, so the answer agrees with what vfs_open can reach
// through SDL. A question about write access is answered with no.
int vfs_access(sqlite3_vfs*, const char* name, int flags, int* result) {
    if (result == nullptr) return SQLITE_IOERR_ACCESS;
    if (name == nullptr || flags == SQLITE_ACCESS_READWRITE) {
        *result = 0;
        return SQLITE_OK;
    }
    SDL_IOStream* stream = SDL_IOFromFile(name, "rb");
    *result = stream != nullptr;
    if (stream) SDL_CloseIO(stream);
    return SQLITE_OK;
}

// The name is passed on unchanged and not made absolute, so that SDL resolves it by its own rules
// when the file is opened.
int vfs_full_path(sqlite3_vfs*, const char* name, int size, char* out) {
    if (name == nullptr || out == nullptr || size <= 0) return SQLITE_CANTOPEN;
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

// Extensions cannot be loaded through this VFS: opening gives null, and vfs_dl_error supplies the
// text for it.
void* vfs_dl_open(sqlite3_vfs*, const char*) { return nullptr; }
void vfs_dl_error(sqlite3_vfs*, int size, char* out) {
    if (out && size > 0) sqlite3_snprintf(size, out, "Dynamic loading is unsupported");
}
void (*vfs_dl_sym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void vfs_dl_close(sqlite3_vfs*, void*) {}

// Randomness, sleep and time come from the VFS that was the default at registration, kept in
// pAppData. Without one, the buffer is zeroed and reported as filled.
int vfs_randomness(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* fallback = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (fallback && fallback->xRandomness) return fallback->xRandomness(fallback, size, out);
    std::memset(out, 0, static_cast<size_t>(size));
    return size;
}

int vfs_sleep(sqlite3_vfs* vfs, int microseconds) {
    sqlite3_vfs* fallback = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (fallback && fallback->xSleep) return fallback->xSleep(fallback, microseconds);
    return microseconds;
}

int vfs_current_time(sqlite3_vfs* vfs, double* out) {
    sqlite3_vfs* fallback = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (fallback && fallback->xCurrentTime) return fallback->xCurrentTime(fallback, out);
    *out = 2440587.5;
    return SQLITE_OK;
}

int vfs_last_error(sqlite3_vfs*, int, char*) { return 0; }

sqlite3_vfs g_vfs;
std::once_flag g_vfs_once;
bool g_vfs_registered = false;

// Registers the VFS once per process and gives the stored result to later calls. SQLite keeps the
// pointer it is given, which is why g_vfs is a global.
bool register_vfs() {
    std::call_once(g_vfs_once, [] {
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 1;
        // Tells SQLite how much room to allocate for each file, the SDL stream pointer included.
        g_vfs.szOsFile = sizeof(SdlFile);
        g_vfs.mxPathname = 4096;
        g_vfs.zName = kVfsName;
        g_vfs.pAppData = sqlite3_vfs_find(nullptr);
        g_vfs.xOpen = vfs_open;
        g_vfs.xDelete = vfs_delete;
        g_vfs.xAccess = vfs_access;
        g_vfs.xFullPathname = vfs_full_path;
        g_vfs.xDlOpen = vfs_dl_open;
        g_vfs.xDlError = vfs_dl_error;
        g_vfs.xDlSym = vfs_dl_sym;
        g_vfs.xDlClose = vfs_dl_close;
        g_vfs.xRandomness = vfs_randomness;
        g_vfs.xSleep = vfs_sleep;
        g_vfs.xCurrentTime = vfs_current_time;
        g_vfs.xGetLastError = vfs_last_error;
        // The 0 leaves the platform's VFS as the default, so the writable cache database does not
        // go through this read-only one.
        g_vfs_registered = sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
    });
    return g_vfs_registered;
}

// ---- Rows ----

bool upsert_row(const PipelineCacheRow& row) {
    // Binds the six values in the order of kUpsertSql and steps once; the first failure is logged
    // and ends the chain. It opens no transaction: callers wrap their rows in one and roll back
    // when this returns false.
    CacheState& c = cache();
    sqlite3_stmt* st = c.upsert;
    bool ok = false;
    if (sqlite3_bind_int(st, 1, row.type) != SQLITE_OK) {
        kLog.error("Failed to bind pipeline cache type: {}", db_error(c.db));
    } else if (sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(row.hash)) != SQLITE_OK) {
        kLog.error("Failed to bind pipeline cache hash: {}", db_error(c.db));
    } else if (sqlite3_bind_int64(st, 3, row.config_version) != SQLITE_OK) {
        kLog.error("Failed to bind pipeline cache config version: {}", db_error(c.db));
    } else if (sqlite3_bind_int64(st, 4, static_cast<sqlite3_int64>(row.config.size())) != SQLITE_OK) {
        kLog.error("Failed to bind pipeline cache config size: {}", db_error(c.db));
    } else if (sqlite3_bind_blob(st, 5, row.config.data(), static_cast<int>(row.config.size()), SQLITE_TRANSIENT) !=
               SQLITE_OK) {
        kLog.error("Failed to bind pipeline cache config blob: {}", db_error(c.db));
    } else if (sqlite3_bind_int64(st, 6, row.first_frame_used) != SQLITE_OK) {
        kLog.error("Failed to bind pipeline cache first-frame-used: {}", db_error(c.db));
    } else if (sqlite3_step(st) != SQLITE_DONE) {
        kLog.error("Failed to upsert pipeline cache row: {}", db_error(c.db));
    } else {
        ok = true;
    }
    // Done on failure too: a statement that has been stepped cannot take new bindings until it is
    // reset, and the next row uses the same one. Clearing also frees the copied blob.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return ok;
}

// A separator is added only where one is missing: "data" and "data/" both give
// "data/initial_pipeline_cache.db". With no base folder the bare file name is used.
std::string starter_path() {
    const std::string& base = cache().base_folder;
    if (base.empty()) return "initial_pipeline_cache.db";
    const char last = base.back();
    return base + (last == '/' || last == '\\' ? "" : "/") + "initial_pipeline_cache.db";
}

// Merges the starter database's rows into the cache; false when the cache had to close.
void merge_starter() {
    // A starter that is absent, unreadable or of another schema version leaves the cache open and
    // unchanged. Failing to begin the transaction or to write a row closes the cache. The rows go
    // in as one transaction, so a merge that breaks off adds none of them.
    CacheState& c = cache();
    const std::string path = starter_path();
    if (!register_vfs()) {
        kLog.warn("Failed to register SDL pipeline cache seed VFS");
        return;
    }
    sqlite3* seed = nullptr;
    if (sqlite3_open_v2(path.c_str(), &seed, SQLITE_OPEN_READONLY | SQLITE_OPEN_PRIVATECACHE, kVfsName) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // as well; closing null does nothing.
        sqlite3_close(seed);
        kLog.info("No bundled initial pipeline cache found at '{}'", path);
        return;
    }
    const std::string schema_sql = fmt::format("SELECT 1 FROM platform_schema WHERE value = {}", kPipelineCacheSchemaVersion);
    sqlite3_stmt* schema = nullptr;
    int rc = sqlite3_prepare_v2(seed, schema_sql.c_str(), -1, &schema, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(schema);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        kLog.warn("Failed to read bundled pipeline cache schema from '{}': {}", path, sqlite3_errmsg(seed));
        sqlite3_finalize(schema);
        sqlite3_close(seed);
        return;
    }
    sqlite3_finalize(schema);
    // The query ran but found no row with the expected version, so the starter's tables may have
    // another shape and are not read.
    if (rc != SQLITE_ROW) {
        kLog.warn("Bundled pipeline cache '{}' does not use schema version {}", path, kPipelineCacheSchemaVersion);
        sqlite3_close(seed);
        return;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(seed, kStarterRowsSql, -1, &rows, nullptr) != SQLITE_OK) {
        kLog.warn("Failed to read bundled pipeline cache rows from '{}': {}", path, sqlite3_errmsg(seed));
        sqlite3_close(seed);
        return;
    }
    SqlTransaction transaction(c.db, kLog);
    if (!transaction.active()) {
        kLog.error("Failed to begin pipeline cache seed transaction");
        sqlite3_finalize(rows);
        sqlite3_close(seed);
        close_connection();
        return;
    }
    size_t merged = 0, skipped = 0;
    bool upsert_failed = false;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const sqlite3_int64 type = sqlite3_column_int64(rows, 0);
        const sqlite3_int64 hash = sqlite3_column_int64(rows, 1);
        const sqlite3_int64 version = sqlite3_column_int64(rows, 2);
        const sqlite3_int64 size = sqlite3_column_int64(rows, 3);
        // The blob pointer is valid only until the next step, so its bytes are copied into the row
        // below. The length is asked for after the blob, the order SQLite advises.
        const void* blob = sqlite3_column_blob(rows, 4);
        const int blob_size = sqlite3_column_bytes(rows, 4);
        const sqlite3_int64 first = sqlite3_column_int64(rows, 5);
        // Each number has to fit the narrower field it is cast to: a type of 256 would otherwise
        // become 0 and pass for another kind. The recorded size must match the blob's real length.
        // A null pointer is accepted for an empty blob, as SQLite returns null for zero length.
        // Rows that fail are counted and passed over without ending the merge.
        if (type < 0 || type >= 256 || version < 0 || version > 0xFFFFFFFF || size < 0 || size != blob_size ||
            (blob_size > 0 && blob == nullptr) || first < 0 || first > 4294967295LL) {
            ++skipped;
            continue;
        }
        PipelineCacheRow row;
        row.type = static_cast<uint8_t>(type);
        row.hash = static_cast<uint64_t>(hash);
        row.config_version = static_cast<uint32_t>(version);
        const uint8_t* bytes = static_cast<const uint8_t*>(blob);
        row.config.assign(bytes, bytes + blob_size);
        row.first_frame_used = static_cast<uint32_t>(first);
        if (!upsert_row(row)) {
            upsert_failed = true;
            break;
        }
        ++merged;
    }
    if (upsert_failed) {
        sqlite3_finalize(rows);
        sqlite3_close(seed);
        // The rollback comes before close_connection, because it needs the connection that is
        // about to be closed.
        transaction.rollback();
        close_connection();
        return;
    }
    if (rc != SQLITE_DONE) {
        kLog.warn("Failed while reading bundled pipeline cache rows from '{}': {}", path, sqlite3_errmsg(seed));
        sqlite3_finalize(rows);
        sqlite3_close(seed);
        return;  // the transaction rolls back
    }
    sqlite3_finalize(rows);
    if (transaction.commit()) {
        sqlite3_close(seed);
        kLog.info("Seeded pipeline cache from '{}' ({} rows merged, {} rows skipped)", path, merged, skipped);
    } else {
        sqlite3_close(seed);
    }
}

bool exec(const char* sql) { return sqlite3_exec(cache().db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Takes whole batches from the queue and writes each in one transaction. A transaction that cannot
// begin, or a row that cannot be written, closes the cache and ends the thread; later rows are
// then refused by queue_pipeline_row.
void writer_thread() {
    CacheState& c = cache();
    for (;;) {
        std::deque<PipelineCacheRow> batch;
        {
            std::unique_lock<std::mutex> lock(c.writer_mutex);
            c.writer_cv.wait(lock, [&] { return c.writer_stop || !c.queue.empty(); });
            // A stop request alone does not end the thread: rows still queued are taken first, and
            // it returns once the queue is empty.
            if (c.writer_stop && c.queue.empty()) return;
            // Swapping empties the queue in one step, so callers can go on adding rows while this
            // batch is written.
            batch.swap(c.queue);
        }
        SqlTransaction transaction(c.db, kLog);
        // These rows are only missed by the next start, which compiles them again.
        if (transaction.busy()) continue;
        if (!transaction.active()) {
            kLog.error("Failed to begin pipeline cache write transaction");
            close_connection();
            return;
        }
        bool failed = false;
        for (const PipelineCacheRow& row : batch) {
            if (!upsert_row(row)) {
                failed = true;
                break;
            }
        }
        if (failed) {
            transaction.rollback();
            close_connection();
            return;
        }
        transaction.commit();
    }
}

}  // namespace

void set_pipeline_cache_folders(const std::string& cache_folder, const std::string& base_folder) {
    cache().cache_folder = cache_folder;
    cache().base_folder = base_folder;
}

// Returns at once when the cache is already open or was closed earlier. Otherwise it opens the
// database, checks the schema, prepares the statements and merges the starter. Failures before the
// merge go through close_connection, so a later call does not try again.
bool pipeline_cache_open() {
    CacheState& c = cache();
    if (c.closed.load()) return false;
    if (c.open.load()) return true;
    const std::string path =
        platform::io::path_to_utf8(platform::io::utf8_to_path(c.cache_folder) / "pipeline_cache.db");
    if (sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        kLog.error("Failed to open pipeline cache database: {}", db_error(c.db));
        close_connection();
        return false;
    }
    // Another program writing into the same cache holds its lock only briefly: wait for it.
    sqlite3_busy_timeout(c.db, kCacheBusyTimeoutMs);
    // With write-ahead logging, readers in another program are not blocked by this one's commits.
    // Set before the transaction below, since the journal mode cannot be changed inside one.
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) {
        kLog.error("Failed to set pipeline cache pragmas: {}", db_error(c.db));
        close_connection();
        return false;
    }
    {
        SqlTransaction transaction(c.db, kLog);
        // Held by another program past the wait: this run goes without the cache, quietly.
        if (transaction.busy()) {
            close_connection();
            return false;
        }
        if (!transaction.active()) {
            kLog.error("Failed to begin pipeline cache schema transaction");
            close_connection();
            return false;
        }
        if (!exec("CREATE TABLE IF NOT EXISTS platform_schema(value INTEGER);")) {
            kLog.error("Failed to create pipeline cache schema table: {}", db_error(c.db));
            transaction.rollback();
            close_connection();
            return false;
        }
        const std::string query = fmt::format("SELECT 1 FROM platform_schema WHERE value = {}", kPipelineCacheSchemaVersion);
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(c.db, query.c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        // Finalized before the script runs, as SQLite refuses to drop a table while a query is
        // still pending. It is harmless when preparing failed and the statement is null.
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            kLog.error("Failed to read pipeline cache schema version: {}", db_error(c.db));
            transaction.rollback();
            close_connection();
            return false;
        }
        // No row matched: the database is new or has another schema version. Both cases get fresh
        // tables, in the same transaction as the check, so another program does not see them half
        // built.
        if (rc == SQLITE_DONE) {
            const std::string script = fmt::format(fmt::runtime(kSchemaScript), kPipelineCacheSchemaVersion);
            if (!exec(script.c_str())) {
                kLog.error("Failed to initialize pipeline cache schema: {}", db_error(c.db));
                transaction.rollback();
                close_connection();
                return false;
            }
        }
        transaction.commit();
    }
    if (sqlite3_prepare_v3(c.db, kLoadSql, -1, SQLITE_PREPARE_PERSISTENT, &c.load, nullptr) != SQLITE_OK) {
        kLog.error("Failed to prepare pipeline cache load statement: {}", db_error(c.db));
        close_connection();
        return false;
    }
    if (sqlite3_prepare_v3(c.db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &c.upsert, nullptr) != SQLITE_OK) {
        kLog.error("Failed to prepare pipeline cache upsert statement: {}", db_error(c.db));
        close_connection();
        return false;
    }
    // Set before the merge, so that a close during the merge has the last word; the result below
    // is therefore asked for again and not assumed to be true.
    c.open.store(true);
    merge_starter();
    return pipeline_cache_usable();
}

bool pipeline_cache_usable() { return cache().open.load() && !cache().closed.load(); }

size_t load_pipeline_cache() {
    if (!pipeline_cache_open()) return 0;
    CacheState& c = cache();
    // Only older versions are deleted. If this build has version 5, rows of version 4 go while
    // rows of version 6 stay for the newer build that wrote them.
    const std::string prune_clear =
        fmt::format("DELETE FROM pipeline_cache WHERE type = {} AND config_version < {}", 0, kClearVersion);
    if (!exec(prune_clear.c_str())) {
        kLog.error("Failed to prune clear pipeline cache rows: {}", db_error(c.db));
        close_connection();
        return 0;
    }
    const std::string prune_gx =
        fmt::format("DELETE FROM pipeline_cache WHERE type = {} AND config_version < {}", 1, kGxVersion);
    if (!exec(prune_gx.c_str())) {
        kLog.error("Failed to prune GX pipeline cache rows: {}", db_error(c.db));
        close_connection();
        return 0;
    }
    size_t loaded = 0;
    std::vector<int64_t> damaged;
    const struct {
        ShaderType type;
        uint32_t version;
        size_t size;
    } kinds[2] = {{ShaderType::Clear, kClearVersion, kClearSize}, {ShaderType::Gx, kGxVersion, kGxSize}};
    // Uses the same prepared statement for both kinds, clear pipelines first. A failure closes the
    // cache and ends the loop, but configurations already handed on still count in the result.
    for (const auto& kind : kinds) {
        if (!pipeline_cache_usable()) break;
        sqlite3_stmt* st = c.load;
        if (sqlite3_bind_int(st, 1, static_cast<int>(kind.type)) != SQLITE_OK) {
            kLog.error("Failed to bind pipeline cache load type: {}", db_error(c.db));
            close_connection();
            break;
        }
        if (sqlite3_bind_int64(st, 2, kind.version) != SQLITE_OK) {
            kLog.error("Failed to bind pipeline cache load config version: {}", db_error(c.db));
            close_connection();
            break;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
            const int size = sqlite3_column_bytes(st, 0);
            const uint32_t first = static_cast<uint32_t>(sqlite3_column_int64(st, 1));
            const int64_t row = sqlite3_column_int64(st, 2);
            // A row of another size or version is not this build's: it is left alone.
            if (blob == nullptr || static_cast<size_t>(size) != kind.size) continue;
            // The configuration carries its version in its first four bytes. It is checked besides
            // the column, since the two are stored separately and can disagree. The copy avoids
            // reading the blob through a pointer that may not be aligned.
            uint32_t version;
            std::memcpy(&version, blob, 4);
            if (version != kind.version) continue;
            // A row of this build that its renderer cannot build would be compiled,
            // and fail, at every start: it is said once and removed.
            std::string why;
            if (!pipeline_config_buildable(kind.type, std::vector<uint8_t>(blob, blob + size), &why)) {
                kLog.warn("Skipped pipeline cache row {} and removed it: {}", row, why);
                // Deleted after the loops, so that the table does not change under the query that
                // is reading it.
                damaged.push_back(row);
                continue;
            }
            remember_pipeline_config(kind.type, blob, kind.size, first, false);
            ++loaded;
        }
        if (rc != SQLITE_DONE) {
            kLog.error("Failed to read pipeline cache rows: {}", db_error(c.db));
            // This finalizes the load statement, so the loop must be left without the reset below.
            close_connection();
            break;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    for (const int64_t row : damaged) {
        if (!pipeline_cache_usable()) break;
        if (!exec(fmt::format("DELETE FROM pipeline_cache WHERE rowid = {}", row).c_str()))
            kLog.error("Failed to remove pipeline cache row {}: {}", row, db_error(c.db));
    }
    return loaded;
}

// Hands a row to the writer and returns without touching SQLite. Rows are dropped when the cache
// is not usable; they do not wait for a later open.
void queue_pipeline_row(PipelineCacheRow row) {
    CacheState& c = cache();
    if (!pipeline_cache_usable()) return;
    {
        std::lock_guard<std::mutex> lock(c.writer_mutex);
        c.queue.push_back(std::move(row));
    }
    c.writer_cv.notify_one();
}

void start_pipeline_cache_writer() {
    CacheState& c = cache();
    if (!pipeline_cache_usable() || c.writer.joinable()) return;
    // Can be set without the mutex, because no writer thread exists at this point. It undoes the
    // flag left by an earlier stop.
    c.writer_stop = false;
    c.writer = std::thread(writer_thread);
}

void stop_pipeline_cache_writer() {
    CacheState& c = cache();
    if (c.writer.joinable()) {
        {
            // The flag changes under the mutex so that the writer cannot test it, miss the
            // notification and then wait for good.
            std::lock_guard<std::mutex> lock(c.writer_mutex);
            c.writer_stop = true;
        }
        c.writer_cv.notify_all();
        c.writer.join();
    }
    // Rows can remain when the writer ended early after an error. They are thrown away, so a
    // writer started later does not begin with them.
    std::lock_guard<std::mutex> lock(c.writer_mutex);
    c.queue.clear();
}

// Sets the closed flag as an error does, so opening the cache again needs
// reset_pipeline_cache_closed first. The writer has to be stopped before this, as it uses the same
// connection and statement.
void close_pipeline_cache() { close_connection(); }

void reset_pipeline_cache_closed() { cache().closed.store(false); }

}  // namespace platform::gfx
