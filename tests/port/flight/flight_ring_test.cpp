// The recorder's ring and writer on synthetic frames, and the files of the
// recordings that the self-check writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "port/src/flight/flight_controls.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/flight/flight_selftest.h"
#include "port/src/overlay/notices.h"
#include "port/src/app/command_line.h"
#include "port/src/settings/settings.h"
#include "port/src/system/paths.h"
#include "tests/support/failing_disk.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

// The tests drive the process's one recorder, which flight_recorder() returns, and hand-built save
// jobs, then compare the recorder's lists and the written files with exact values. Ring tests take
// frames with invented times, so horizon and reuse can be worked out by hand. Export tests pass a
// job with its own frame straight to flight_export and never touch the ring. Save tests follow a
// result from the end of a job through the pending message to a toast. Because the recorder
// outlives each test, those that fill it also empty it and switch it off again.
std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The self-check writes two recordings, one to the given folder and one to the same name with "_b"
// added. The second holds a frame whose pixels failed, the first a long run of good ones.
TEST(FlightRing, TheSelfCheckPassesAndLeavesNoFrameAllocated) {
    test_support::TempDir dir;
    const std::string folder = dir.file("rec");
    char text[200];
    ASSERT_EQ(port_flight_selftest(folder.c_str(), text, sizeof text), 0) << text;
    EXPECT_STREQ(text, "");
    // Starting at -1 makes a count that is never filled in show up: four untouched counts would
    // add up to -4, not 0.
    int ring = -1, free_frames = -1, retired = -1, busy = -1;
    double mb = -1;
    port_flight_test_counts(&ring, &free_frames, &retired, &busy, &mb);
    EXPECT_EQ(ring + free_frames + retired + busy, 0);
    EXPECT_EQ(mb, 0.0);

    const std::vector<std::string> rows = test_support::lines_of(read_all(folder + "_b/presents.csv"));
    // A header row and one row for each of the two frames.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 3), "1,,") << "the failed frame has no file";
    EXPECT_NE(rows[1].find(",the pixels had not arrived"), std::string::npos) << rows[1];
    // The 20 characters run up to and including the comma after the file name, so a longer name or
    // a changed column order fails.
    EXPECT_EQ(rows[2].substr(0, 20), "2,frames/f00002.png,");
    const std::string summary = read_all(folder + "/summary.txt");
    EXPECT_NE(summary.find("frames: 201 (201 with pixels, 0 without), 201 from frame generation"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("  graphics.fps = 144\n"), std::string::npos);
    const std::vector<std::string> ticks = test_support::lines_of(read_all(folder + "/ticks.csv"));
    ASSERT_GT(ticks.size(), 2u);
    // Row 0 is the header, so row 1 is the oldest tick kept; the text before its first comma is
    // the tick number.
    EXPECT_EQ(ticks[1].substr(0, ticks[1].find(',')), "18") << "the tick before the oldest frame's stays";
}

TEST(FlightRing, TheHorizonAndTheSizeDecideWhichFramesAreReused) {
    FlightRecorder& r = flight_recorder();
    std::lock_guard lock(r.ring_lock);
    // With a horizon of 1 s, a frame may be taken again only once its start lies more than a
    // second before the time passed to port_flight_take_frame.
    r.seconds = 1;
    port_flight_drop_frames(r, 0, 0);
    FlightFrame* first = port_flight_take_frame(r, 8, 2, 0);
    ASSERT_NE(first, nullptr);
    // The test stamps the start time itself; the later takes measure the frame's age from it.
    first->start_ns = 0;
    // At 0.5 s the first frame is still inside the horizon, so the ring has to grow to two.
    FlightFrame* second = port_flight_take_frame(r, 8, 2, 500'000'000);
    second->start_ns = 500'000'000;
    EXPECT_EQ(r.ring.size(), 2u);
    // At 1.2 s the first frame is 1.2 s old and is reused, while the second is 0.7 s old and has
    // to stay.
    FlightFrame* third = port_flight_take_frame(r, 8, 2, 1'200'000'000);
    EXPECT_EQ(third, first) << "the frame past the horizon is taken again";
    third->start_ns = 1'200'000'000;
    // A busy frame still has GPU work that refers to it, so the change of size below must not free
    // it. It moves to the retired list, while the idle third frame goes at once and only the
    // resized one is left in the ring.
    second->busy.store(1);
    FlightFrame* resized = port_flight_take_frame(r, 12, 2, 1'300'000'000);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(r.ring.size(), 1u) << "a new size drops every frame";
    EXPECT_EQ(r.retired.size(), 1u) << "the busy one waits for its GPU work";
    second->busy.store(0);
    // Retired frames are released by this call and not by the busy count falling to 0, so the
    // count has to drop first.
    port_flight_free_retired(r);
    EXPECT_TRUE(r.retired.empty());
    port_flight_empty_ring(r);
    port_flight_drop_frames(r, 0, 0);
    EXPECT_EQ(r.ring_bytes, 0u);
}

TEST(FlightRing, TickDataIsBoundedBySecondsAndKeepsTheTickBeforeTheOldestFrame) {
    FlightRecorder& r = flight_recorder();
    auto push = [](int32_t tick) {
        FramegenTickHeader header{};
        header.tick = tick;
        // The null second argument pushes a record that has a header and no data behind it, which
        // is enough to test how records are bounded.
        port_flight_push_tick(header, nullptr);
    };
    // Calling front() on an empty container is undefined, so -1, which no pushed tick uses, stands
    // for "none".
    auto oldest_tick = [&r] { return r.ticks.empty() ? -1 : r.ticks.front().header.tick; };
    r.seconds = 1;
    r.state.store(kFlightOff);
    push(1);
    EXPECT_TRUE(r.ticks.empty()) << "nothing is kept while the recorder is off";
    r.state.store(kFlightRecording);
    // Ticks 0 to 99 are 100 records against a bound of 56, so the oldest 44 go and tick 44 becomes
    // the first.
    for (int32_t tick = 0; tick < 100; ++tick) push(tick);
    EXPECT_EQ(r.ticks.size(), 56u) << "1 s x 40 + 16 records without any frame";
    EXPECT_EQ(oldest_tick(), 44);
    {
        std::lock_guard lock(r.ring_lock);
        FlightFrame* f = port_flight_take_frame(r, 8, 2, 0);
        ASSERT_NE(f, nullptr);
        // With a frame in the ring, its tick sets the limit: records before 90 - 1 = 89 are
        // dropped at the next push, which leaves 89 to 100, 12 records.
        f->tick = 90;
    }
    push(100);
    EXPECT_EQ(oldest_tick(), 89) << "the record of the tick before the oldest frame stays";
    EXPECT_EQ(r.ticks.size(), 12u);

    // The present time reaches only the frame that this present queued.
    FlightFrame* f = r.ring.front();
    // A known value that neither 99 nor 8 may replace, so a write to the wrong frame can be seen.
    f->total_ns = 5;
    port_flight_note_present_time(99);
    EXPECT_EQ(f->total_ns, 5u) << "a present that queued nothing leaves the last frame alone";
    // Noting a time uses up queued_last: the 7 is stored and the mark is gone, so the 8 that
    // follows finds no frame to write to.
    r.queued_last.store(f);
    port_flight_note_present_time(7);
    port_flight_note_present_time(8);
    EXPECT_EQ(f->total_ns, 7u);

    // The frames, the state and the one-second horizon would otherwise reach the next test through
    // the shared recorder.
    std::lock_guard lock(r.ring_lock);
    port_flight_empty_ring(r);
    port_flight_drop_frames(r, 0, 0);
    r.state.store(kFlightOff);
    r.seconds = 3;
}

TEST(FlightExport, AFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
    test_support::TempDir dir;
    test_support::write_text_file(dir.file("blocker"), "not a folder");
    flight::SaveJob job;
    // The parent of the wanted folder is a plain file, so creating the folder fails with "Not a
    // directory" whatever rights the user running the test has.
    job.folder = dir.file("blocker") + "/flight";
    const FlightExportResult r = flight_export(job);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.message, "Could not create " + job.folder + " (Not a directory)");
}

TEST(FlightExport, AOneFrameRecordingCoversNoTime) {
    test_support::TempDir dir;
    FlightFrame frame;
    frame.width = 4;
    frame.height = 2;
    // 4 x 2 pixels at three bytes each make 24 bytes; the empty parentheses set them to zero.
    frame.pixels.reset(new uint8_t[24]());
    frame.pixel_state.store(kPixelsArrived);
    flight::SaveJob job;
    job.folder = dir.file("one");
    job.frames = {&frame};
    const FlightExportResult r = flight_export(job);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.written, 1);
    // First and last frame are the same, so the time covered is 0 and frames divided by seconds
    // has no value; the summary has to print 0.0 instead of infinity or "nan".
    EXPECT_NE(read_all(job.folder + "/summary.txt").find("covers 0.000 s, 0.0 frames per second on average\n"),
              std::string::npos);
}

// A one-frame job with pixels, written to a folder below dir.
struct OneFrameJob {
    // The job points at this member, so both live in one object and the pointer is good only while
    // that object stays where it was built.
    FlightFrame frame;
    flight::SaveJob job;
    explicit OneFrameJob(const std::string& folder) {
        frame.width = 4;
        frame.height = 2;
        frame.pixels.reset(new uint8_t[24]());
        frame.pixel_state.store(kPixelsArrived);
        job.folder = folder;
        job.frames = {&frame};
    }
};

// A recording is saved only whole: a file that cannot be written (a folder in its
// place, or a full disk) is named with the reason beside what was written, the save
// does not call itself saved, and the summary lists only the files that are there.
TEST(FlightExport, AFileThatCannotBeWrittenIsNamedWithItsReasonAndTheRecordingIsNotSaved) {
    const struct {
        const char* blocked;  // a folder in its place; null: the disk is full
        const char* missing;
    } cases[] = {
        {"pairs.bin",
         "pairs.bin was not written (Is a directory); 1 frame, presents.csv, ticks.csv and summary.txt were written"},
        {"presents.csv",
         "presents.csv was not written (Is a directory); 1 frame, ticks.csv, pairs.bin and summary.txt were written"},
        {"summary.txt",
         "summary.txt was not written (Is a directory); 1 frame, presents.csv, ticks.csv and pairs.bin were written"},
        {nullptr, "presents.csv, ticks.csv, pairs.bin, summary.txt and 1 of 1 frames were not written (No space left "
                  "on device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked != nullptr ? c.blocked : "a full disk");
        test_support::TempDir dir;
        OneFrameJob one(dir.file("texts"));
        if (c.blocked != nullptr) {
            // This also creates the job's own folder, so the export has to accept a folder that
            // already exists. A directory under the file's name makes opening it for writing fail
            // with "Is a directory".
            ASSERT_TRUE(std::filesystem::create_directories(one.job.folder + "/" + c.blocked));
        }
        FlightExportResult r;
        {
            // An error number of 0 lets writes through, as the blocked cases need for their other
            // files. The inner block ends the failing disk before anything is read back.
            const test_support::FailingDisk full(c.blocked != nullptr ? 0 : ENOSPC);
            r = flight_export(one.job);
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Could not write the whole recording to " + one.job.folder + ": " + c.missing);
        // message_path marks the folder inside the message as a half-open range. "Could not write
        // the whole recording to " has 39 characters, so the range begins at 39 and ends 39 plus
        // the folder's length.
        EXPECT_EQ(r.message.substr(r.message_path.begin, r.message_path.end - r.message_path.begin), one.job.folder);
        // With a full disk or a blocked summary there is no summary.txt to read.
        if (c.blocked == nullptr || std::string(c.blocked) == "summary.txt") continue;
        const std::string summary = read_all(one.job.folder + "/summary.txt");
        // The list of files puts two spaces after a name and the "not written" line only one, so
        // this search finds a listed file and not the report of its failure.
        EXPECT_EQ(summary.find(std::string(c.blocked) + "  "), std::string::npos) << summary;
        EXPECT_NE(summary.find(std::string("\nnot written: ") + c.blocked + " (Is a directory)\n"), std::string::npos)
            << summary;
    }
    // Every file written: saved, and the summary lists them all.
    test_support::TempDir dir;
    OneFrameJob one(dir.file("whole"));
    const FlightExportResult r = flight_export(one.job);
    EXPECT_TRUE(r.ok) << r.message;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves out the elapsed time, which varies.
    EXPECT_EQ(r.message.rfind("Saved 1 frames to " + one.job.folder + " in ", 0), 0u) << r.message;
    EXPECT_NE(read_all(one.job.folder + "/summary.txt")
                  .find("\nfiles\n  presents.csv  one row per frame; ticks.csv  one row per game tick; pairs.bin  the "
                        "matrix pairing (see docs/flight-recorder.md)\n"),
              std::string::npos);
}

// A picture that cannot be written (a folder in its place) while the text files land:
// the save names it with the reason, the summary still counts its frame as one with
// pixels and names it as not written, and presents.csv names no picture for it.
TEST(FlightExport, APictureThatCannotBeWrittenIsNotListedAsWrittenNorAsAFrameWithoutPixels) {
    test_support::TempDir dir;
    OneFrameJob one(dir.file("picture"));
    // Only the picture's own path is blocked; the text files lie one level higher and can still be
    // written.
    ASSERT_TRUE(std::filesystem::create_directories(one.job.folder + "/frames/f00001.png"));
    const FlightExportResult r = flight_export(one.job);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Could not write the whole recording to " + one.job.folder +
                             ": 1 of 1 frames were not written (Is a directory); presents.csv, ticks.csv, pairs.bin "
                             "and summary.txt were written");
    const std::string summary = read_all(one.job.folder + "/summary.txt");
    EXPECT_NE(summary.find("frames: 1 (1 with pixels, 0 without)"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nnot written: 1 of the frames (Is a directory)\n"), std::string::npos) << summary;
    const std::vector<std::string> rows = test_support::lines_of(read_all(one.job.folder + "/presents.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // The row itself must remain, with the reason in it, since the frame was recorded even though
    // its picture is absent.
    EXPECT_EQ(rows[1].find("frames/f00001.png"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find(",the picture could not be written"), std::string::npos) << rows[1];
}

TEST(FlightExport, TheSummaryAndTheDeveloperPageNameOnlyFilesThatExist) {
    test_support::TempDir dir;
    OneFrameJob one(dir.file("named"));
    ASSERT_TRUE(flight_export(one.job).ok);
    // The last character may not be a full stop, so the end of a sentence is not taken as part of
    // a path: "docs/flight-recorder.md)" yields "docs/flight-recorder.md", and "docs/a.md." would
    // yield "docs/a.md".
    const test_support::Pattern path(R"((tools|docs)/[A-Za-z0-9_./-]*[A-Za-z0-9_])");
    for (const std::string& text : {read_all(one.job.folder + "/summary.txt"), std::string(kFlightControlsFooterFormat)}) {
        int named = 0;
        for (const test_support::Match& m : path.find_all(text)) {
            EXPECT_TRUE(std::filesystem::exists(std::string(TALVOR_SOURCE_DIR) + "/" + m[0])) << m[0];
            ++named;
        }
        // Without this count a text that names no path would pass, as the loop would check
        // nothing.
        EXPECT_GT(named, 0) << text;
    }
}

TEST(FlightSave, TheResultReachesThePlayerAsAToast) {
    menu_toasts_clear();
    FlightRecorder& r = flight_recorder();
    {
        std::lock_guard lock(r.ring_lock);
        std::snprintf(r.pending, sizeof r.pending, "Saved 3 frames to somewhere in 0.1 s");
        r.pending_path = {};
    }
    // The flag is raised after the text is complete, so whoever sees it finds a whole message.
    r.pending_flag.store(true);
    port_flight_show_message();
    ASSERT_EQ(menu_toast_count(), 1);
    EXPECT_STREQ(menu_toast_at(0)->text.c_str(), "Saved 3 frames to somewhere in 0.1 s");
    EXPECT_EQ(menu_toast_at(0)->duration_ns, kMenuToastNs);
    EXPECT_NE(menu_toast_at(0)->expires_ns, 0u) << "a toast's clock starts at once";
    // The first call took the flag down, so this one has nothing to show.
    port_flight_show_message();
    EXPECT_EQ(menu_toast_count(), 1) << "shown once";
    menu_toasts_clear();
}

TEST(FlightSave, TheEndOfASaveResumesAsTheRecorderIsThenSwitched) {
    test_support::TempDir dir;
    FlightRecorder& r = flight_recorder();
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "still on" : "turned off during the save");
        auto job = std::make_shared<flight::SaveJob>();
        job->folder = dir.file(enabled ? "on" : "off");
        {
            std::lock_guard lock(r.ring_lock);
            // Start times of 0, 1 and 2 ns lie well inside the horizon, so no frame is reused and
            // the ring holds three different ones.
            for (uint64_t i = 0; i < 3; ++i) {
                FlightFrame* f = port_flight_take_frame(r, 8, 2, i);
                ASSERT_NE(f, nullptr);
                f->start_ns = i;
            }
            // The job gets the same pointers that the ring holds, not copies of the frames, so the
            // frames must not be reused or freed until the job has run.
            job->frames.assign(r.ring.begin(), r.ring.end());
        }
        // One record has to be there, or the later check that the ticks are empty would prove
        // nothing.
        r.ticks.push_back(FlightTick{});
        // These three values are set by hand to put the recorder in the middle of a save; enabled
        // is the one that decides how it goes on afterwards.
        r.state.store(kFlightSaving);
        r.saving.store(true);
        r.enabled.store(enabled);
        // The job runs on this thread, so its results can be checked as soon as the call returns.
        test_support::capture_stdout([&] { flight_save_job_run(job); });
        EXPECT_FALSE(r.saving.load());
        // exchange reads the flag and clears it in one step, so the message is not left over for
        // the next round or test.
        EXPECT_TRUE(r.pending_flag.exchange(false)) << "the result waits for the next present";
        EXPECT_TRUE(r.ring.empty());
        EXPECT_TRUE(r.ticks.empty());
        EXPECT_STREQ(r.last_folder, job->folder.c_str());
        if (enabled) {
            EXPECT_EQ(r.state.load(), kFlightRecording);
            EXPECT_EQ(r.free_list.size(), 3u) << "the saved frames are reused";
        } else {
            EXPECT_EQ(r.state.load(), kFlightOff);
            EXPECT_TRUE(r.free_list.empty());
            EXPECT_EQ(r.ring_bytes, 0u) << "switched off: the frames are freed";
        }
    }
    std::lock_guard lock(r.ring_lock);
    port_flight_drop_frames(r, 0, 0);
    r.enabled.store(false);
}

TEST(FlightSave, TheFolderLiesBelowTheScreenshotFolderOrTheWritableRoot) {
    settings_clear();
    port_register_settings();
    EXPECT_EQ(port_flight_base_dir(), paths_writable_root());
    // With or without a closing slash the answer ends in exactly one, because the name of the
    // save's folder is appended directly.
    for (const char* shots : {"/tmp/shots", "/tmp/shots/"}) {
        settings_set_string("dev.screenshot_dir", shots);
        EXPECT_EQ(port_flight_base_dir(), "/tmp/shots/") << shots;
    }
    settings_clear();
}

TEST(FlightSave, TwoSavesInOneSecondGetFoldersOfTheirOwn) {
    test_support::TempDir dir;
    const std::string base = dir.path() + "/";
    const std::string first = flight_new_folder(base, "20261215_220000");
    // The first call has already created its folder, and finding it there is what leads the second
    // to the "_2" name.
    const std::string second = flight_new_folder(base, "20261215_220000");
    EXPECT_EQ(first, base + "flight/20261215_220000");
    EXPECT_EQ(second, base + "flight/20261215_220000_2");
    EXPECT_TRUE(std::filesystem::is_directory(first));
    EXPECT_TRUE(std::filesystem::is_directory(second));
    EXPECT_EQ(flight_new_folder(base, "20261215_220001"), base + "flight/20261215_220001");
}

}  // namespace
