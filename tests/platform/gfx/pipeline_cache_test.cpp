// The pipeline cache database on files made in the test: its schema and
// version rules, loading, the writer's upserts and the starter merge with its
// log lines, all without a GPU.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/pipeline_cache.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/gx_pipeline.h"
#include "platform/gpu/sql_transaction.h"
#include "tests/support/run_program.h"
#include "tests/support/sqlite_write_hold.h"

namespace {

using namespace platform::gfx;

std::vector<std::string> g_pipeline_lines;
void capture_pipeline_log(PlatformLogLevel, const char* module, const char* message, uint32_t) {
    if (std::string(module) == "platform::gfx::pipeline_cache") g_pipeline_lines.emplace_back(message);
}

bool has_line(const std::string& text) {
    for (const std::string& line : g_pipeline_lines)
        if (line == text) return true;
    return false;
}

std::vector<uint8_t> config_bytes(uint32_t version, size_t size, uint8_t fill) {
    std::vector<uint8_t> bytes(size, fill);
    std::memcpy(bytes.data(), &version, 4);
    return bytes;
}

// A database with the cache's schema (or another schema value) and rows.
struct Row {
    int64_t type, hash, version, size;
    std::vector<uint8_t> config;
    int64_t first;
};

void make_database(const std::string& path, int schema, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE platform_schema(value INTEGER); INSERT INTO platform_schema VALUES (" + std::to_string(schema) +
        "); CREATE TABLE pipeline_cache (type INTEGER NOT NULL, hash INTEGER NOT NULL, config_version INTEGER NOT "
        "NULL, config_size INTEGER NOT NULL, config BLOB NOT NULL, first_frame_used INTEGER NOT NULL, PRIMARY KEY "
        "(type, hash));";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pipeline_cache VALUES (?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (const Row& r : rows) {
        sqlite3_bind_int64(st, 1, r.type);
        sqlite3_bind_int64(st, 2, r.hash);
        sqlite3_bind_int64(st, 3, r.version);
        sqlite3_bind_int64(st, 4, r.size);
        sqlite3_bind_blob(st, 5, r.config.data(), static_cast<int>(r.config.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 6, r.first);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

int64_t query_int(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

class PipelineCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pipeline_lines.clear();
        platform::set_log_callback(capture_pipeline_log);
        base_ = dir_.path() + "/base";
        std::string mk = "mkdir -p " + base_;
        ASSERT_EQ(std::system(mk.c_str()), 0);
        set_pipeline_cache_folders(dir_.path(), base_);
        reset_pipeline_cache_closed();
        // Rows of filler bytes stand for configurations here; the test of the checks installs them.
        for (int k = 0; k < 2; ++k) {
            saved_checks_[k] = pipeline_config_check(kTypes[k]);
            set_pipeline_config_check(kTypes[k], nullptr);
        }
    }
    void TearDown() override {
        // The loaded rows are known configurations: a renderer started later would build the filler.
        shutdown_pipelines();
        set_pipeline_cache_folders("", "");
        for (int k = 0; k < 2; ++k) set_pipeline_config_check(kTypes[k], saved_checks_[k]);
        platform::set_log_callback(nullptr);
    }
    static constexpr ShaderType kTypes[2] = {ShaderType::Gx, ShaderType::Clear};
    PipelineConfigCheck saved_checks_[2] = {};
    std::string db() const { return dir_.file("pipeline_cache.db"); }
    test_support::TempDir dir_;
    std::string base_;
};

TEST_F(PipelineCacheTest, AnotherSchemaIsDroppedAndOldVersionsArePrunedWhileNewerStay) {
    make_database(db(), 7, {{1, 1, 13, 2772, config_bytes(13, 2772, 1), 5}});
    EXPECT_EQ(load_pipeline_cache(), 0u);  // the other schema's rows are gone
    EXPECT_EQ(query_int(db(), "SELECT value FROM platform_schema"), 1);
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache"), 0);
    close_pipeline_cache();
    reset_pipeline_cache_closed();

    sqlite3* handle = nullptr;
    sqlite3_open(db().c_str(), &handle);
    const std::string rows =
        "INSERT INTO pipeline_cache VALUES (1, 10, 12, 2772, zeroblob(2772), 1), (1, 11, 14, 2772, zeroblob(2772), 1), "
        "(1, 12, 13, 2771, zeroblob(2771), 1), (1, 13, 13, 2772, zeroblob(2772), 1)";
    ASSERT_EQ(sqlite3_exec(handle, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<uint8_t> good = config_bytes(13, 2772, 2);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO pipeline_cache VALUES (1, 14, 13, 2772, ?, 3)", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, good.data(), static_cast<int>(good.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(handle);

    // Only the row of the current version with the right size and version field loads.
    EXPECT_EQ(load_pipeline_cache(), 1u);
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache WHERE config_version = 12"), 0);
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache WHERE config_version = 14"), 1);
    // A row of the wrong size (12) or version field (13) is skipped silently and kept.
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache WHERE hash IN (12, 13)"), 2);
    for (const std::string& line : g_pipeline_lines) EXPECT_EQ(line.find("Skipped"), std::string::npos) << line;
}

// Each kind is checked against its own size and version: a clear row is 8 bytes
// with version 5 inside, never the GX row's 2,772 bytes or 13.
TEST_F(PipelineCacheTest, ClearRowsLoadOnlyAtTheClearSizeAndVersionField) {
    make_database(db(), 1,
                  {
                      {0, 1, 5, 8, config_bytes(5, 8, 1), 1},
                      {0, 7, 5, 8, config_bytes(5, 8, 0), 7},
                      {0, 2, 5, 9, config_bytes(5, 9, 1), 2},
                      {0, 3, 5, 7, config_bytes(5, 7, 1), 3},
                      {0, 4, 5, 2772, config_bytes(5, 2772, 1), 4},
                      {0, 5, 5, 8, config_bytes(13, 8, 1), 5},
                      {0, 6, 5, 8, config_bytes(4, 8, 1), 6},
                  });
    EXPECT_EQ(load_pipeline_cache(), 2u);
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache"), 7) << "skipped rows stay";
}

TEST_F(PipelineCacheTest, TheWriterKeepsTheEarliestFirstFrameAndWritesWhatIsQueuedBeforeStopping) {
    ASSERT_TRUE(pipeline_cache_open());
    EXPECT_TRUE(has_line("No bundled initial pipeline cache found at '" + base_ + "/initial_pipeline_cache.db'"));
    start_pipeline_cache_writer();
    for (uint32_t first : {50u, 20u, 70u}) {
        PipelineCacheRow row;
        row.type = 1;
        row.hash = 0x8000000000000001ull;
        row.config_version = 13;
        row.config = config_bytes(13, 2772, 3);
        row.first_frame_used = first;
        queue_pipeline_row(row);
    }
    stop_pipeline_cache_writer();
    EXPECT_EQ(query_int(db(), "SELECT first_frame_used FROM pipeline_cache"), 20);
    EXPECT_EQ(query_int(db(), "SELECT hash FROM pipeline_cache"), static_cast<int64_t>(0x8000000000000001ull));
}

// Another program writing into the same cache holds the write lock for a moment: the
// writer waits for it instead of losing its rows; held past the wait, the row is skipped
// with a quiet line, not an error.
TEST_F(PipelineCacheTest, TheWriterWaitsForAnotherProgramsWriteAndSkipsQuietlyPastTheWait) {
    ASSERT_TRUE(pipeline_cache_open());
    PipelineCacheRow row;
    row.type = 1;
    row.config_version = 13;
    row.config = config_bytes(13, 2772, 3);
    row.first_frame_used = 1;
    for (const int hold_ms : {300, kCacheBusyTimeoutMs + 1500}) {
        SCOPED_TRACE(hold_ms);
        g_pipeline_lines.clear();
        test_support::SqliteWriteHold other(db());
        ASSERT_TRUE(other.held());
        other.release_after(hold_ms);
        start_pipeline_cache_writer();
        row.hash = static_cast<uint64_t>(hold_ms);
        queue_pipeline_row(row);
        stop_pipeline_cache_writer();
        other.release();
        const bool waited = hold_ms < kCacheBusyTimeoutMs;
        EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache WHERE hash = " + std::to_string(hold_ms)),
                  waited ? 1 : 0);
        for (const std::string& line : g_pipeline_lines) EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
        if (!waited) {
            EXPECT_TRUE(has_line("Skipped a cache write: another running program holds the cache (database is locked)"));
        }
    }
}

// Held by another program past the wait as this one opens it, the cache stays closed
// for the run with the quiet line and no error.
TEST_F(PipelineCacheTest, ACacheHeldPastTheWaitAtItsOpenIsLeftWithoutAnError) {
    test_support::SqliteWriteHold other(db(), test_support::SqliteWriteHold::Journal::Wal);
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(pipeline_cache_open());
    other.release();
    for (const std::string& line : g_pipeline_lines) EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    EXPECT_TRUE(has_line("Skipped a cache write: another running program holds the cache (database is locked)"));
    EXPECT_FALSE(pipeline_cache_usable());
}

TEST_F(PipelineCacheTest, TheStarterMergesGoodRowsAndCountsTheOthersSkipped) {
    make_database(base_ + "/initial_pipeline_cache.db", 1,
                  {
                      {1, 1, 13, 2772, config_bytes(13, 2772, 4), 9},
                      {7, 2, 1, 4, config_bytes(1, 4, 0), 0},    // an unknown kind is merged as it is
                      {300, 3, 13, 4, config_bytes(13, 4, 0), 0},  // type out of range
                      {1, 4, 13, 10, config_bytes(13, 12, 0), 0},  // size differs from the blob
                      {1, 5, 13, 4, config_bytes(13, 4, 0), -1},   // negative first frame
                  });
    EXPECT_EQ(load_pipeline_cache(), 1u);
    EXPECT_TRUE(has_line("Seeded pipeline cache from '" + base_ + "/initial_pipeline_cache.db' (2 rows merged, 3 rows skipped)"));
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache WHERE type = 7"), 1);
}

TEST_F(PipelineCacheTest, AStarterOfAnotherSchemaIsRefusedAndTheCacheStillOpens) {
    make_database(base_ + "/initial_pipeline_cache.db", 2, {});
    EXPECT_TRUE(pipeline_cache_open());
    EXPECT_TRUE(has_line("Bundled pipeline cache '" + base_ + "/initial_pipeline_cache.db' does not use schema version 1"));
}

TEST_F(PipelineCacheTest, ADamagedCacheFileClosesTheCacheWithoutCrashing) {
    test_support::write_text_file(db(), std::string(4096, 'x'));
    EXPECT_EQ(load_pipeline_cache(), 0u);
    EXPECT_FALSE(pipeline_cache_usable());
    size_t errors = g_pipeline_lines.size();
    EXPECT_GE(errors, 1u);
    // Closed for the rest of the run: no second attempt, no second line.
    EXPECT_FALSE(pipeline_cache_open());
    EXPECT_EQ(g_pipeline_lines.size(), errors);
}

}  // namespace

namespace {

size_t skipped_lines() {
    size_t n = 0;
    for (const std::string& line : g_pipeline_lines) n += line.rfind("Skipped pipeline cache row ", 0) == 0;
    return n;
}

std::vector<uint8_t> gx_row(void (*change)(platform::gx::PipelineConfig&)) {
    platform::gx::PipelineConfig c;
    c.shader.tev_stage_count = 1;
    c.shader.vertex_size = 12;
    c.shader.attrs[9] = {.input_type = 1, .component_count = 3, .component_type = 4};  // positions: direct f32
    if (change != nullptr) change(c);
    std::vector<uint8_t> bytes(sizeof c);
    std::memcpy(bytes.data(), &c, sizeof c);
    return bytes;
}

TEST_F(PipelineCacheTest, RowsTheRendererCannotBuildAreSkippedOnceAndRemoved) {
    platform::gx::install_pipeline_builders();
    make_database(db(), 1,
                  {
                      {1, 1, 13, 2772, gx_row(nullptr), 1},
                      {1, 2, 13, 2772, gx_row([](platform::gx::PipelineConfig& c) { c.blend_mode = 9; }), 2},
                      {1, 3, 13, 2772,
                       gx_row([](platform::gx::PipelineConfig& c) { c.shader.tev_stages[0].color_in.a = 16; }), 3},
                      {1, 4, 13, 2772,
                       gx_row([](platform::gx::PipelineConfig& c) { c.depth_bias = std::nanf(""); }), 4},
                      {1, 5, 13, 2772, gx_row([](platform::gx::PipelineConfig& c) { c.shader.fog_type = 200; }), 5},
                      {0, 6, 5, 8, config_bytes(5, 8, 7), 6},  // clear flags of 7
                  });
    EXPECT_EQ(load_pipeline_cache(), 1u);
    EXPECT_EQ(skipped_lines(), 5u);
    EXPECT_TRUE(has_line("Skipped pipeline cache row 3 and removed it: invalid color arg 16"));
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM pipeline_cache"), 1);

    // The next start finds nothing left to say.
    close_pipeline_cache();
    reset_pipeline_cache_closed();
    g_pipeline_lines.clear();
    EXPECT_EQ(load_pipeline_cache(), 1u);
    EXPECT_EQ(skipped_lines(), 0u);
}

}  // namespace
