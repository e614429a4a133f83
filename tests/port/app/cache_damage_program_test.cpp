// The real program on the test disc with a damaged row in each database of its
// cache folder: it starts, draws, and says once that it skipped each row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/pipeline_config.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

constexpr int64_t kDamagedHash = 0x5EED;

class CacheDamageProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    ProgramResult run(std::vector<std::string> args) {
        // The debug menu, not the title, whose black cover hides the clear colour while it waits for its opening.
        args.insert(args.begin(), {"--disc", dir_.file("qz.iso"), "--log-every", "0", "--debug-clear",
                                   "--debug-prims", "--debug-menu"});
        // The screenshot is of frame 150: the frames from 140 on are drawn in full, and the
        // debug menu's ticks before them are fast-forwarded. The frames fast forward draws
        // still build the pipelines that fill the caches, and the cache rows are read at start.
        test_support::fast_forward_until(140, args);
        ProgramOptions options;
        options.env_set.emplace("PORT_ALLOW_CPU_ADAPTER", "1");  // lavapipe, not the null device
        // Both runs count frames and read only the program's own screenshot: no 60 Hz pace needed.
        options.env_set["PORT_TURBO"] = "1";
        options.timeout_seconds = 120;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    static bool exec(const std::string& path, const std::string& sql, const std::vector<uint8_t>& blob = {}) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
        sqlite3_stmt* st = nullptr;
        bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
        if (ok && !blob.empty()) sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(st) != SQLITE_ERROR;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return ok;
    }
    static std::vector<uint8_t> first_blob(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        std::vector<uint8_t> out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
            out.assign(bytes, bytes + sqlite3_column_bytes(st, 0));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
};
TALVOR_PROGRAM_SUITE(CacheDamageProgram);

TEST_F(CacheDamageProgram, ADamagedRowInEachCacheIsSkippedOnceAndTheProgramDraws) {
    // A first run fills both caches.
    ProgramResult first = run({"--frames", "160"});
    ASSERT_EQ(first.exit_code, 0) << first.err << first.out;
    test_support::Match folder;
    ASSERT_TRUE(test_support::Pattern(R"(\[card\] cache folder: (.*)\n)").search(first.out, folder)) << first.out;
    const std::string pipelines = folder[1] + "/pipeline_cache.db";
    const std::string blobs = folder[1] + "/dawn_cache.db";
    ASSERT_TRUE(std::filesystem::exists(pipelines));
    ASSERT_TRUE(std::filesystem::exists(blobs));

    // A GX row whose blend mode no pipeline has, and a blob whose size column claims a GiB.
    std::vector<uint8_t> config = first_blob(pipelines, "SELECT config FROM pipeline_cache WHERE type = 1");
    ASSERT_EQ(config.size(), sizeof(platform::gx::PipelineConfig));
    const uint32_t blend_mode = 9;
    std::memcpy(config.data() + offsetof(platform::gx::PipelineConfig, blend_mode), &blend_mode, 4);
    ASSERT_TRUE(exec(pipelines,
                     "INSERT INTO pipeline_cache VALUES (1, " + std::to_string(kDamagedHash) + ", " +
                         std::to_string(platform::gx::kPipelineConfigVersion) + ", " + std::to_string(config.size()) +
                         ", ?, 0)",
                     config));
    ASSERT_TRUE(exec(blobs, "UPDATE cache SET size = 1073741824 WHERE rowid = (SELECT MIN(rowid) FROM cache)"));

    std::filesystem::create_directories(dir_.file("shots"));
    ProgramResult second = run({"--frames", "160", "--shot-dir", dir_.file("shots"), "--shot", "150"});
    ASSERT_EQ(second.exit_code, 0) << second.err << second.out;
    const std::string said = second.out + second.err;
    EXPECT_EQ(count(said, "Skipped pipeline cache row "), 1u) << said;
    EXPECT_EQ(count(said, "blend mode 9"), 1u) << said;
    EXPECT_EQ(count(said, "Cache entry claims 1073741824 bytes"), 1u) << said;

    // It drew: the debug clear colour is on screen.
    test_support::Screen screen;
    ASSERT_TRUE(test_support::read_png(dir_.file("shots/frame_00150.png"), &screen)) << said;
    const test_support::Rgb& corner = screen.at(screen.width / 100, screen.height / 100);
    EXPECT_TRUE(test_support::near(corner, {0x00, 0x28, 0x70}, 4)) << corner.r << " " << corner.g << " " << corner.b;

    // The skipped row is gone: the next start has nothing to say about it.
    sqlite3* db = nullptr;
    sqlite3_open(pipelines.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM pipeline_cache WHERE hash = " + std::to_string(kDamagedHash)).c_str(),
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
