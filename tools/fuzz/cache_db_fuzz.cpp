// libFuzzer target for the two databases of the cache folder, as a damaged
// folder or disk leaves them: "pipeline_cache.db" (rows of pipeline
// configurations compiled at start) and "dawn_cache.db" (the GPU
// implementation's blobs). The input describes rows, which are written into a
// well-formed database for each run, so the fuzzing reaches the program's own
// handling of what a row holds. A skipped row is fine; a fatal line, a
// sanitizer report, a configuration taken that the renderer could not build,
// or a blob size answered that the row cannot give is a finding.
//
// Input: one byte choosing the database (even: pipelines, odd: blobs), then rows.
// A pipeline row: kind (bit 0: GX, else clear), flags (bit 7: the version field
// as given, bit 6: the size as given), a little-endian u16 length, then that
// many bytes over a default configuration. A blob row: a key length byte, the
// key, the size column (u32), the compressed column (u8), a u16 length and the
// stored bytes.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_scratch.h"
#include "platform/base/log.h"
#include "platform/start/platform.h"
#include "platform/gpu/blob_cache.h"
#include "platform/gfx/pipeline_cache.h"
#include "platform/gx/pipeline_config.h"
#include "tools/fuzz/cache_db_fuzz_support.h"

namespace {

constexpr size_t kMaxValueBytes = size_t{64} << 20;

struct Reader {
    const uint8_t* p;
    size_t left;
    bool take(void* out, size_t n) {
        if (left < n) return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    std::vector<uint8_t> bytes(size_t n) {
        n = n < left ? n : left;
        std::vector<uint8_t> out(p, p + n);
        p += n;
        left -= n;
        return out;
    }
};

std::string g_folder;

void run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot build the database: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void insert(sqlite3* db, const char* sql, const std::vector<int64_t>& numbers, const std::vector<uint8_t>& blob,
            int blob_at) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int column = 1;
    for (size_t i = 0; i <= numbers.size(); ++i, ++column) {
        if (column == blob_at) {
            sqlite3_bind_blob(st, column, blob.empty() ? "" : static_cast<const void*>(blob.data()),
                              static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            if (i == numbers.size()) break;
            ++column;
        }
        if (i < numbers.size()) sqlite3_bind_int64(st, column, numbers[i]);
    }
    sqlite3_step(st);  // a row with a key seen before is refused by the table: fine
    sqlite3_finalize(st);
}

void pipelines(Reader r) {
    const std::string path = g_folder + "/pipeline_cache.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    run(db,
        "CREATE TABLE platform_schema(value INTEGER); INSERT INTO platform_schema VALUES (1); CREATE TABLE "
        "pipeline_cache (type INTEGER NOT NULL, hash INTEGER NOT NULL, config_version INTEGER NOT NULL, "
        "config_size INTEGER NOT NULL, config BLOB NOT NULL, first_frame_used INTEGER NOT NULL, PRIMARY KEY "
        "(type, hash)); CREATE INDEX pipeline_cache_load_order_idx ON pipeline_cache(type, config_version, "
        "first_frame_used);");
    for (int64_t hash = 0; r.left >= 4; ++hash) {
        uint8_t head[4];
        r.take(head, 4);
        const bool gx = head[0] & 1;
        const uint16_t length = static_cast<uint16_t>(head[2] | head[3] << 8);
        const std::vector<uint8_t> given = r.bytes(length);
        std::vector<uint8_t> config;
        uint32_t version;
        if (gx) {
            platform::gx::PipelineConfig c;
            version = c.version;
            config.resize(sizeof c);
            std::memcpy(config.data(), &c, sizeof c);
        } else {
            platform::gfx::clear::PipelineConfig c;
            version = c.version;
            config.resize(sizeof c);
            std::memcpy(config.data(), &c, sizeof c);
        }
        // The input lands after the version and reserved words unless it sets them too.
        const size_t at = (head[1] & 0x80) ? 0 : 8;
        for (size_t i = 0; i < given.size() && at + i < config.size(); ++i) config[at + i] = given[i];
        if (head[1] & 0x40) config = given;
        insert(db, "INSERT INTO pipeline_cache VALUES (?, ?, ?, ?, ?, ?)",
               {gx ? 1 : 0, hash, version, static_cast<int64_t>(config.size()), hash}, config, 5);
    }
    sqlite3_close(db);

    platform::gfx::set_pipeline_cache_folders(g_folder, g_folder + "/no_base");
    platform::gfx::reset_pipeline_cache_closed();
    cache_fuzz_forget_loaded();
    platform::gfx::load_pipeline_cache();
    platform::gfx::close_pipeline_cache();
    std::string why;
    for (const std::vector<uint8_t>& taken : cache_fuzz_loaded_gx()) {
        platform::gx::PipelineConfig c;
        std::memcpy(&c, taken.data(), sizeof c);
        if (!platform::gx::pipeline_config_usable(c, &why)) {
            std::fprintf(stderr, "a cache row was taken that the renderer cannot build: %s\n", why.c_str());
            std::abort();
        }
    }
    unlink(path.c_str());
}

void blobs(Reader r) {
    const std::string path = g_folder + "/dawn_cache.db";
    uint8_t seed = 0;
    platform::gpu::cache::store("seed", 4, &seed, 1);  // the file with its schema
    platform::gpu::cache::shutdown();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::vector<std::string> keys;
    while (r.left >= 1) {
        uint8_t key_length;
        r.take(&key_length, 1);
        const std::vector<uint8_t> key = r.bytes(key_length);
        uint32_t size = 0;
        uint8_t compressed = 0;
        uint16_t length = 0;
        r.take(&size, 4);
        r.take(&compressed, 1);
        r.take(&length, 2);
        const std::vector<uint8_t> value = r.bytes(length);
        keys.emplace_back(key.begin(), key.end());
        uint8_t row_key[16];
        platform::gpu::cache::row_key(key.data(), key.size(), row_key);
        insert(db, "INSERT INTO cache VALUES (?, ?, ?, ?)", {size, compressed & 1},
               std::vector<uint8_t>(row_key, row_key + 16), 1);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE cache SET value = ? WHERE key = ?", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, value.empty() ? "" : static_cast<const void*>(value.data()),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, row_key, 16, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    for (const std::string& key : keys) {
        const size_t size = platform::gpu::cache::load(key.data(), key.size(), nullptr, 0);
        if (size > kMaxValueBytes) {
            std::fprintf(stderr, "a blob of %zu bytes was answered\n", size);
            std::abort();
        }
        std::vector<uint8_t> value(size);
        platform::gpu::cache::load(key.data(), key.size(), value.data(), value.size());
    }
    platform::gpu::cache::prune();
    platform::gpu::cache::shutdown();
    platform::gpu::cache::reset_disabled();
    unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_folder.empty()) {
        g_folder = fuzz_scratch_folder();
        platform::mutable_config().cachePath = g_folder.c_str();
        platform_set_log_level(kPlatformLogFatal);
    }
    if (size == 0) return 0;
    const Reader rows{data + 1, size - 1};
    if (data[0] & 1) {
        blobs(rows);
    } else {
        pipelines(rows);
    }
    return 0;
}
