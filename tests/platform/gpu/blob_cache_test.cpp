// The blob cache on databases made in the test, without a GPU: the load
// protocol, compression choice, damaged rows, the prune and its compaction,
// the schema rule, and the failures that leave the run without the cache.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xxhash.h>
#include <zstd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/start/platform.h"
#include "platform/gpu/blob_cache.h"
#include "platform/gpu/sql_transaction.h"
#include "tests/support/run_program.h"
#include "tests/support/sqlite_write_hold.h"

namespace {

namespace cache = platform::gpu::cache;

// The text is an owned copy, since the message pointer belongs to the logger's call.
struct CacheLine {
    PlatformLogLevel level;
    std::string text;
};
std::vector<CacheLine> g_cache_lines;
void capture_cache_log(PlatformLogLevel level, const char* module, const char* message, uint32_t) {
    // Lines of other modules are left out, so a test may count errors without counting those of,
    // say, the platform start.
    if (std::string(module) == "platform::gpu::cache") g_cache_lines.push_back({level, message});
}

// Matches the whole text. has_line_starting is for messages whose end varies, such as those that
// carry a zstd error.
size_t count_cache_lines(const std::string& text) {
    size_t n = 0;
    for (const CacheLine& line : g_cache_lines) n += line.text == text;
    return n;
}
bool has_line_starting(const std::string& prefix) {
    for (const CacheLine& line : g_cache_lines)
        if (line.text.rfind(prefix, 0) == 0) return true;
    return false;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The fixed seed gives the same bytes on every run. Random bytes do not shrink under zstd, so such
// a value is stored raw at its full size.
std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

class BlobCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_cache_lines.clear();
        // Closes a database that may still be open before the path changes, and lifts the
        // switch-off that a failure leaves behind for the rest of the run.
        cache::shutdown();
        cache::reset_disabled();
        platform::set_log_callback(capture_cache_log);
        platform_set_log_level(kPlatformLogDebug);
        folder_ = dir_.path();
        // The configuration keeps a bare pointer, so the string is a member that lives as long as
        // the test. TearDown sets the pointer to null before the member is destroyed.
        platform::mutable_config().cachePath = folder_.c_str();
    }
    void TearDown() override {
        // The close comes first, while the configured path and the temporary folder still exist.
        cache::shutdown();
        cache::reset_disabled();
        platform::mutable_config().cachePath = nullptr;
        platform::set_log_callback(nullptr);
        platform_set_log_level(kPlatformLogInfo);
    }

    std::string db_path() const { return dir_.file("dawn_cache.db"); }

    void put(const std::string& key, const std::vector<uint8_t>& value) {
        cache::store(key.data(), key.size(), value.data(), value.size());
    }
    std::vector<uint8_t> get(const std::string& key) {
        // Follows the protocol of the cache: ask for the size, then load into a buffer of exactly
        // that size. A miss and an empty value both come back as an empty vector. A hit marks the
        // row as used, which decides what a later prune keeps.
        const size_t size = cache::load(key.data(), key.size(), nullptr, 0);
        std::vector<uint8_t> value(size);
        if (size != 0) {
            EXPECT_EQ(cache::load(key.data(), key.size(), value.data(), size), size);
        }
        return value;
    }

    // A fresh connection of the test's own to the database file.
    int64_t query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(db_path().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        // -1 stands for no row and for a statement that did not prepare, such as one on a missing
        // table, so neither is mistaken for a count of 0.
        const int64_t value = st != nullptr && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    }
    std::string query_text(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(db_path().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::string value;
        if (st != nullptr && sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text belongs to the statement and is gone after this, so it was copied into the
        // string first.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    }
    void exec(const std::string& sql, const std::vector<uint8_t>& blob = {}) {
        sqlite3* db = nullptr;
        // Opening creates the file if there is none, which lets a test lay down a database before
        // the cache first opens it.
        ASSERT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        if (!blob.empty()) sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    static std::string key_literal(const std::string& key) {
        uint8_t k[16];
        // The cache's own hash builds the key, so the SQL finds the very row that store() wrote.
        // Two digits for each byte keep leading zeros, giving 32 digits for 16 bytes.
        cache::row_key(key.data(), key.size(), k);
        std::string hex = "X'";
        for (uint8_t b : k) hex += fmt::format("{:02X}", b);
        return hex + "'";
    }

    test_support::TempDir dir_;
    std::string folder_;
};

// Another program's write holds the database for a moment: a store waits for it and
// keeps its row; held past the wait, the store is skipped with a quiet line, and the
// cache stays on for the writes after it.
TEST_F(BlobCacheTest, AStoreWaitsForAnotherProgramsWriteAndSkipsQuietlyPastTheWait) {
    // Opens the cache before the hold begins, so the hold meets a plain write and not the opening
    // of the database.
    put("first", bytes_of("opens the cache"));
    for (const int hold_ms : {300, platform::gfx::kCacheBusyTimeoutMs + 1500}) {
        SCOPED_TRACE(hold_ms);
        g_cache_lines.clear();
        test_support::SqliteWriteHold other(db_path());
        ASSERT_TRUE(other.held());
        // The store below blocks this thread, so the release has to be arranged beforehand. In the
        // long case the store gives up about 1500 ms before that release, and the explicit
        // release() afterwards ends the hold.
        other.release_after(hold_ms);
        const std::string key = "held " + std::to_string(hold_ms);
        put(key, bytes_of("a value"));
        other.release();
        const bool waited = hold_ms < platform::gfx::kCacheBusyTimeoutMs;
        EXPECT_EQ(get(key), waited ? bytes_of("a value") : std::vector<uint8_t>{});
        // Waiting for another program is normal running, so nothing at warning level or above may
        // be logged in either case.
        for (const CacheLine& line : g_cache_lines) EXPECT_LT(line.level, kPlatformLogWarning) << line.text;
        if (!waited) {
            EXPECT_TRUE(has_line_starting("Skipped a cache write: another running program holds the cache"));
        }
    }
    put("after", bytes_of("still on"));
    EXPECT_EQ(get("after"), bytes_of("still on"));
}

// Another program holds the cache past the wait as this one opens it: the run goes
// without the cache, with the quiet line and no error.
TEST_F(BlobCacheTest, ACacheHeldPastTheWaitAtItsOpenIsLeftWithoutAnError) {
    test_support::SqliteWriteHold other(db_path(), test_support::SqliteWriteHold::Journal::Wal);
    ASSERT_TRUE(other.held());
    // The first store is also what opens the database, so the wait runs out during the open.
    put("key", bytes_of("a value"));
    other.release();
    for (const CacheLine& line : g_cache_lines) EXPECT_LT(line.level, kPlatformLogWarning) << line.text;
    EXPECT_TRUE(has_line_starting("Skipped a cache write: another running program holds the cache"));
    EXPECT_EQ(get("key"), std::vector<uint8_t>{});
}

TEST_F(BlobCacheTest, RowKeyIsTheLittleEndianHalvesOfXxh3_128) {
    const std::string key = "pipeline key";
    uint8_t k[16];
    cache::row_key(key.data(), key.size(), k);
    // The canonical form is big-endian high half first: the row key is its byte reversal per half.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(key.data(), key.size()));
    for (int i = 0; i < 8; ++i) {
        // The digest holds the high half in bytes 0 to 7 and the low half in 8 to 15, both
        // big-endian. So k[0] is digest[15], the lowest byte of the low half, and k[8] is
        // digest[7], the lowest byte of the high half.
        EXPECT_EQ(k[i], canonical.digest[15 - i]) << i;
        EXPECT_EQ(k[8 + i], canonical.digest[7 - i]) << i;
    }
}

TEST_F(BlobCacheTest, LoadAsksTheSizeFirstAndThenFillsABufferOfExactlyThatSize) {
    // The repetition makes the frame smaller than the text, which the compressed flag checked
    // below depends on.
    const std::vector<uint8_t> value = bytes_of("compiled shader bytes, compiled shader bytes, compiled shader bytes");
    put("k", value);
    EXPECT_EQ(cache::load("k", 1, nullptr, 0), value.size());
    // One byte too small, and filled with 0xEE so that even a partial write would show. The call
    // still answers the real size, so the caller can try again.
    std::vector<uint8_t> small(value.size() - 1, 0xEE);
    EXPECT_EQ(cache::load("k", 1, small.data(), small.size()), value.size());
    EXPECT_EQ(small, std::vector<uint8_t>(value.size() - 1, 0xEE)) << "a buffer of another size is left alone";
    EXPECT_EQ(get("k"), value);
    EXPECT_EQ(cache::load("missing", 7, nullptr, 0), 0u);

    // The row as stored: the 16-byte key, the uncompressed size, a zstd frame.
    EXPECT_EQ(query("SELECT size FROM cache WHERE key = " + key_literal("k")), static_cast<int64_t>(value.size()));
    EXPECT_EQ(query("SELECT compressed FROM cache WHERE key = " + key_literal("k")), 1);
    EXPECT_EQ(query("SELECT length(key) FROM cache"), 16);
    EXPECT_EQ(query("SELECT value FROM platform_schema"), 2);
}

TEST_F(BlobCacheTest, ValuesAreCompressedOnlyWhenTheFrameIsStrictlySmaller) {
    const std::vector<uint8_t> random = noise(4096, 1);
    put("random", random);
    put("empty", {});
    put("zeros", std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(query("SELECT compressed FROM cache WHERE key = " + key_literal("random")), 0);
    EXPECT_EQ(query("SELECT length(value) FROM cache WHERE key = " + key_literal("random")), 4096);
    EXPECT_EQ(query("SELECT compressed FROM cache WHERE key = " + key_literal("zeros")), 1);
    EXPECT_EQ(query("SELECT compressed FROM cache WHERE key = " + key_literal("empty")), 0);
    EXPECT_EQ(get("random"), random);
    EXPECT_EQ(get("zeros"), std::vector<uint8_t>(4096, 0));
    // A stored empty value answers 0, just like a missing one. A caller cannot tell them apart by
    // the size.
    EXPECT_EQ(cache::load("empty", 5, nullptr, 0), 0u);

    // Find a value that zstd shrinks by exactly one byte: random bytes with a zero run grown until it pays.
    for (size_t run = 1; run < 64; ++run) {
        // A longer run of zeros saves more, so the frame length crosses the raw length as the run
        // grows. A frame of 255 bytes for these 256 is the smallest gain that must still be stored
        // compressed.
        std::vector<uint8_t> value = noise(256, 2);
        std::fill(value.begin(), value.begin() + static_cast<long>(run), 0);
        std::vector<uint8_t> frame(ZSTD_compressBound(value.size()));
        const size_t packed = ZSTD_compress(frame.data(), frame.size(), value.data(), value.size(), 0);
        if (packed + 1 != value.size()) continue;
        put("edge", value);
        EXPECT_EQ(query("SELECT compressed FROM cache WHERE key = " + key_literal("edge")), 1);
        EXPECT_EQ(get("edge"), value);
        break;
    }
}

TEST_F(BlobCacheTest, DamagedRowsAreMissesWithTheirMessage) {
    put("seed", bytes_of("x"));  // creates the file and its schema
    // Ends the run, so the rows below are written by another connection and the cache opens the
    // file afresh when it loads them.
    cache::shutdown();
    const std::vector<uint8_t> short_frame = [] {
        std::vector<uint8_t> value(100, 'a'), frame(ZSTD_compressBound(100));
        // The buffer starts at the worst-case size and is then cut to the bytes that were written,
        // so no trailing bytes are stored with the frame.
        frame.resize(ZSTD_compress(frame.data(), frame.size(), value.data(), value.size(), 0));
        return frame;
    }();
    // Claims 200 bytes but decodes to 100; claims 50 but decodes to 100; claims 10 raw bytes but holds 3.
    exec("INSERT INTO cache VALUES (" + key_literal("short") + ", ?, 200, 1)", short_frame);
    exec("INSERT INTO cache VALUES (" + key_literal("long") + ", ?, 50, 1)", short_frame);
    exec("INSERT INTO cache VALUES (" + key_literal("raw") + ", X'010203', 10, 0)");

    std::vector<uint8_t> buffer(200);
    // The buffer has the size that the row claims, so the load gets past the size check and really
    // decodes. 100 bytes in a space of 200 is a mismatch; 100 bytes in a space of 50 is an error
    // from zstd itself.
    EXPECT_EQ(cache::load("short", 5, buffer.data(), 200), 0u);
    EXPECT_EQ(count_cache_lines("zstd decompression size mismatch: expected 200, got 100"), 1u);
    EXPECT_EQ(cache::load("long", 4, buffer.data(), 50), 0u);
    EXPECT_TRUE(has_line_starting("zstd decompression error: "));
    EXPECT_EQ(cache::load("raw", 3, buffer.data(), 10), 0u);
    EXPECT_EQ(count_cache_lines("Cache entry is missing raw value data"), 1u);

    // None of them counts as used: a prune deletes all three and keeps the good row.
    EXPECT_EQ(get("seed"), bytes_of("x"));
    cache::prune();
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 1);
}

TEST_F(BlobCacheTest, TheSizeQueryOfADamagedRowIsAMissSoTheCallerAllocatesNothing) {
    put("seed", bytes_of("x"));
    cache::shutdown();
    std::vector<uint8_t> frame(ZSTD_compressBound(100));
    const std::vector<uint8_t> value(100, 'a');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), value.data(), value.size(), 0));
    // 1073741824 is 2^30. Passed on as it stands, it would make the caller allocate a gigabyte for
    // a row of three bytes, so the claim is checked before it is answered.
    exec("INSERT INTO cache VALUES (" + key_literal("huge raw") + ", X'010203', 1073741824, 0)");
    exec("INSERT INTO cache VALUES (" + key_literal("huge frame") + ", ?, 1073741824, 1)", frame);
    exec("INSERT INTO cache VALUES (" + key_literal("short raw") + ", X'010203', 10, 0)");
    // The frame's header records 100, so the wrong 99 is found without decoding anything.
    exec("INSERT INTO cache VALUES (" + key_literal("small frame") + ", ?, 99, 1)", frame);
    exec("INSERT INTO cache VALUES (" + key_literal("good frame") + ", ?, 100, 1)", frame);

    EXPECT_EQ(cache::load("huge raw", 8, nullptr, 0), 0u);
    EXPECT_EQ(cache::load("huge frame", 10, nullptr, 0), 0u);
    EXPECT_EQ(count_cache_lines("Cache entry claims 1073741824 bytes, more than a value may hold"), 2u);
    EXPECT_EQ(cache::load("short raw", 9, nullptr, 0), 0u);
    EXPECT_EQ(count_cache_lines("Cache entry is missing raw value data"), 1u);
    EXPECT_EQ(cache::load("small frame", 11, nullptr, 0), 0u);
    EXPECT_EQ(count_cache_lines("zstd frame does not hold the stored size: expected 99, frame says 100"), 1u);
    // The same frame under its true size loads, so the refusals above come from the claimed sizes
    // and not from the frame.
    EXPECT_EQ(get("good frame"), value);
}

TEST_F(BlobCacheTest, PruneKeepsWhatTheRunUsedAndCompactsWhenAQuarterWasStale) {
    // Rows large enough to take pages of their own, so that deleting one leaves free pages until a VACUUM.
    const auto fill = [&](int rows) {
        for (int i = 0; i < rows; ++i) put("row" + std::to_string(i), noise(16384, static_cast<uint32_t>(i)));
        // The close ends the run that wrote the rows. If it stayed open, its own stores would
        // count as uses and no row would be stale.
        cache::shutdown();
    };
    struct Case {
        int rows;
        bool vacuum;
    };
    // One row goes stale in both cases: 1 of 4 is exactly a quarter and compacts, 1 of 5 is a
    // fifth and does not.
    for (const Case c : {Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.rows);
        std::remove(db_path().c_str());
        fill(c.rows);
        g_cache_lines.clear();
        // The next run uses every row but the first.
        for (int i = 1; i < c.rows; ++i) EXPECT_EQ(get("row" + std::to_string(i)).size(), 16384u);
        cache::prune();
        EXPECT_EQ(count_cache_lines("Pruned 1 stale Dawn cache entries"), 1u);
        EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), c.rows - 1);
        EXPECT_EQ(query("SELECT COUNT(*) FROM cache WHERE key = " + key_literal("row0")), 0);
        // Deleting a row only moves its pages to the free list. An empty list after the prune
        // therefore means that a VACUUM ran.
        EXPECT_EQ(query("PRAGMA freelist_count") == 0, c.vacuum);
        cache::shutdown();
    }
}

TEST_F(BlobCacheTest, APruneAskedForMidRunKeepsTheRowsUsedAfterItUntilTheClose) {
    for (const char* key : {"stale", "early", "late"}) put(key, bytes_of(key));
    cache::shutdown();
    g_cache_lines.clear();
    EXPECT_EQ(get("early"), bytes_of("early"));
    cache::prune_at_close();  // the start-up compiles are done
    // The request deletes nothing yet. At this point `late` is still unused and would have been
    // lost.
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 3);
    EXPECT_EQ(get("late"), bytes_of("late"));  // a pipeline made at the first frame
    put("new", bytes_of("new"));
    cache::shutdown();
    EXPECT_EQ(count_cache_lines("Pruned 1 stale Dawn cache entries"), 1u);
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache WHERE key = " + key_literal("stale")), 0);
    // Three rows plus the new one, less the stale one. Loads before the request, loads after it
    // and stores all count as uses.
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 3);

    g_cache_lines.clear();  // a run without the request prunes nothing
    // Only `late` is used in this run, and `early` and `new` stay all the same: the request
    // belongs to the run that made it and is not carried over.
    EXPECT_EQ(get("late"), bytes_of("late"));
    cache::shutdown();
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 3);
    EXPECT_FALSE(has_line_starting("Pruned "));
}

TEST_F(BlobCacheTest, PruneWithNothingUsedOrNothingStale) {
    put("a", bytes_of("alpha"));
    cache::shutdown();
    g_cache_lines.clear();
    // With no key used every row would look stale, so the prune is skipped instead of emptying the
    // cache.
    cache::prune();  // a run that neither loaded nor stored
    EXPECT_EQ(count_cache_lines("Skipping Dawn cache prune because no cache keys were used"), 1u);
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 1);

    EXPECT_EQ(get("a"), bytes_of("alpha"));
    cache::prune();
    ASSERT_EQ(count_cache_lines("Dawn cache prune completed; no stale entries found"), 1u);
    for (const CacheLine& line : g_cache_lines)
        if (line.text == "Dawn cache prune completed; no stale entries found") {
            EXPECT_EQ(line.level, kPlatformLogDebug);
        }
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 1);
}

TEST_F(BlobCacheTest, AnotherSchemaVersionStartsEmpty) {
    exec("CREATE TABLE platform_schema(value INTEGER)");
    exec("INSERT INTO platform_schema VALUES (1)");
    exec("INSERT INTO platform_schema VALUES (7)");
    exec("CREATE TABLE cache (key BLOB, value BLOB)");
    exec("INSERT INTO cache VALUES (X'00', X'00')");
    // The load opens the database, and the schema check happens there. Neither 1 nor 7 is the
    // current version 2, so the old table is dropped and made again with its four columns.
    EXPECT_EQ(cache::load("x", 1, nullptr, 0), 0u);
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM platform_schema"), 1);
    EXPECT_EQ(query("SELECT value FROM platform_schema"), 2);
    EXPECT_EQ(query("SELECT COUNT(*) FROM pragma_table_info('cache')"), 4);
    // WAL mode is kept in the database file, so the test's separate connection can see what the
    // cache chose.
    EXPECT_EQ(query_text("PRAGMA journal_mode"), "wal");
}

TEST_F(BlobCacheTest, AnUnusableFolderOrFileLeavesTheRunWithoutTheCacheAfterOneMessage) {
    struct Case {
        const char* name;
        std::string folder;
        std::string file_contents;  // written as dawn_cache.db when not empty
    };
    const std::string as_file = dir_.file("cache-is-a-file");
    test_support::write_text_file(as_file, "not a folder");
    const std::string damaged = dir_.file("damaged");
    ASSERT_EQ(mkdir(damaged.c_str(), 0700), 0);
    // 8192 bytes without the SQLite header: the file opens, but it is not a database.
    test_support::write_text_file(damaged + "/dawn_cache.db", std::string(8192, 'Z'));
    for (const Case& c : {Case{"folder is a file", as_file, ""}, Case{"damaged database", damaged, ""}}) {
        SCOPED_TRACE(c.name);
        cache::shutdown();
        cache::reset_disabled();
        g_cache_lines.clear();
        platform::mutable_config().cachePath = c.folder.c_str();
        // Only this first call tries to open the database. The load, the second store and the
        // prune must find the cache switched off, which is why the counts below stay at one
        // failure and two errors.
        put("k", bytes_of("value"));
        EXPECT_EQ(cache::load("k", 1, nullptr, 0), 0u);
        put("k2", bytes_of("value"));
        cache::prune();
        EXPECT_EQ(count_cache_lines("SQLite DB init failed"), 1u);
        size_t errors = 0;
        for (const CacheLine& line : g_cache_lines) errors += line.level >= kPlatformLogError;
        EXPECT_EQ(errors, 2u) << "the reason and the init failure, once";
    }
    // A file that is not a cache database is left byte for byte as it was, not deleted or made
    // anew.
    EXPECT_EQ(test_support::read_text_file(damaged + "/dawn_cache.db"), std::string(8192, 'Z'));
}

TEST_F(BlobCacheTest, AFullDiskSwitchesTheCacheOffWithOneMessage) {
    put("first", bytes_of("fits"));
    // Closed before the fork, because an SQLite connection must not be carried into a child
    // process. The child opens its own.
    cache::shutdown();
    // In a child: files may not grow past what they hold now, as on a full disk.
    const pid_t child = fork();
    // The file limit holds for a whole process, so it is set in a child. The parent can still
    // write afterwards and judges the result by the exit status.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the first write past the limit. Ignored, it
        // lets the write fail with an error, which the cache then has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        g_cache_lines.clear();
        EXPECT_EQ(cache::load("first", 5, nullptr, 0), 4u);
        // 20 values of 32 KiB that do not compress make 640 KiB, far past the limit of 64 KiB.
        // Many stores follow the first failure, so an error for each of them would show in the
        // count.
        for (int i = 0; i < 20; ++i) {
            const std::vector<uint8_t> big = noise(32 * 1024, static_cast<uint32_t>(i));
            cache::store(&i, sizeof i, big.data(), big.size());
        }
        // The row loaded above must now be a miss, since the cache is off. The child leaves by
        // _exit, which runs no destructors and so does not remove the folder that the parent still
        // reads.
        const size_t after = cache::load("first", 5, nullptr, 0);
        size_t errors = 0;
        for (const CacheLine& line : g_cache_lines) {
            errors += line.level >= kPlatformLogError;
            if (line.level >= kPlatformLogError) std::fprintf(stderr, "child: %s\n", line.text.c_str());
        }
        // 1: one error line; 2: loads answer nothing afterwards.
        _exit(errors == 1 && after == 0 ? 0 : errors == 0 ? 3 : after != 0 ? 2 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // False if a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(query("SELECT COUNT(*) FROM cache"), 1) << "the rows before the disk filled stay";
}

}  // namespace
