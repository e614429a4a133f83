// The recorder's ring and writer on synthetic frames, and the files of the
// recordings that the self-check writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "port/src/flight/flight_internal.h"
#include "port/src/flight/flight_selftest.h"
#include "tests/support/run_program.h"

namespace {

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(FlightRing, TheSelfCheckPassesAndLeavesNoFrameAllocated) {
    test_support::TempDir dir;
    const std::string folder = dir.file("rec");
    char text[200];
    ASSERT_EQ(port_flight_selftest(folder.c_str(), text, sizeof text), 0) << text;
    EXPECT_STREQ(text, "");
    int ring = -1, free_frames = -1, retired = -1, busy = -1;
    double mb = -1;
    port_flight_test_counts(&ring, &free_frames, &retired, &busy, &mb);
    EXPECT_EQ(ring + free_frames + retired + busy, 0);
    EXPECT_EQ(mb, 0.0);

    const std::vector<std::string> rows = test_support::lines_of(read_all(folder + "_b/presents.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 3), "1,,") << "the failed frame has no file";
    EXPECT_NE(rows[1].find(",the pixels had not arrived"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2].substr(0, 20), "2,frames/f00002.png,");
    const std::string summary = read_all(folder + "/summary.txt");
    EXPECT_NE(summary.find("frames: 201 (201 with pixels, 0 without), 201 from frame generation"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("  graphics.fps = 144\n"), std::string::npos);
    const std::vector<std::string> ticks = test_support::lines_of(read_all(folder + "/ticks.csv"));
    ASSERT_GT(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].substr(0, ticks[1].find(',')), "18") << "the tick before the oldest frame's stays";
}

TEST(FlightRing, TheHorizonAndTheSizeDecideWhichFramesAreReused) {
    FlightRecorder& r = flight_recorder();
    std::lock_guard lock(r.ring_lock);
    r.seconds = 1;
    port_flight_drop_frames(r, 0, 0);
    FlightFrame* first = port_flight_take_frame(r, 8, 2, 0);
    ASSERT_NE(first, nullptr);
    first->start_ns = 0;
    FlightFrame* second = port_flight_take_frame(r, 8, 2, 500'000'000);
    second->start_ns = 500'000'000;
    EXPECT_EQ(r.ring.size(), 2u);
    FlightFrame* third = port_flight_take_frame(r, 8, 2, 1'200'000'000);
    EXPECT_EQ(third, first) << "the frame past the horizon is taken again";
    third->start_ns = 1'200'000'000;
    second->busy.store(1);
    FlightFrame* resized = port_flight_take_frame(r, 12, 2, 1'300'000'000);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(r.ring.size(), 1u) << "a new size drops every frame";
    EXPECT_EQ(r.retired.size(), 1u) << "the busy one waits for its GPU work";
    second->busy.store(0);
    port_flight_free_retired(r);
    EXPECT_TRUE(r.retired.empty());
    port_flight_empty_ring(r);
    port_flight_drop_frames(r, 0, 0);
    EXPECT_EQ(r.ring_bytes, 0u);
}

TEST(FlightExport, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
    test_support::TempDir dir;
    test_support::write_text_file(dir.file("blocker"), "not a folder");
    flight::SaveJob job;
    job.folder = dir.file("blocker") + "/flight";
    const FlightExportResult r = flight_export(job);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.message, "Could not create " + job.folder);
}

TEST(FlightExport, AOneFrameRecordingCoversNoTime) {
    test_support::TempDir dir;
    FlightFrame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pixels.reset(new uint8_t[24]());
    frame.pixel_state.store(kPixelsArrived);
    flight::SaveJob job;
    job.folder = dir.file("one");
    job.frames = {&frame};
    const FlightExportResult r = flight_export(job);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.written, 1);
    EXPECT_NE(read_all(job.folder + "/summary.txt").find("covers 0.000 s, 0.0 frames per second on average\n"),
              std::string::npos);
}

TEST(FlightSave, TwoSavesInOneSecondGetFoldersOfTheirOwn) {
    test_support::TempDir dir;
    const std::string base = dir.path() + "/";
    const std::string first = flight_new_folder(base, "20261215_220000");
    const std::string second = flight_new_folder(base, "20261215_220000");
    EXPECT_EQ(first, base + "flight/20261215_220000");
    EXPECT_EQ(second, base + "flight/20261215_220000_2");
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_TRUE(std::filesystem::is_directory(second));
    EXPECT_EQ(flight_new_folder(base, "20261215_220001"), base + "flight/20261215_220001");
}

}  // namespace
