// Frame generation and the flight recorder in the real program on the test disc:
// 60 presents a second for the 30 Hz game, a moving model drawn between ticks and
// a camera cut that is not, a recording saved at a planned game frame, and the
// offline tool re-pairing that recording to the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "port/src/flight/pairs_file.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/arena_scenery.h"
#include "tools/testdisc/test_disc.h"
#include "tools/testdisc/tour.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

class FramegenProgram : public test_support::ProgramTest {
protected:
    ProgramResult run(std::vector<std::string> args, ProgramOptions options, disc_test::DiscSpec disc = {}) {
        disc_test::write_disc(dir_.file("qz.iso"), disc);
        args.insert(args.begin(), {"--disc", dir_.file("qz.iso")});
        options.env_set["PORT_ALLOW_CPU_ADAPTER"] = "1";
        options.env_set["PORT_GRAPHICS_FPS"] = "60";
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
};
TALVOR_PROGRAM_SUITE(FramegenProgram);

// "... N frames presented for M ticks (R per tick) ..." of the end report.
double presents_per_tick(const std::string& out) {
    const size_t at = out.find("[port] frame generation: ");
    if (at == std::string::npos) return 0;
    unsigned long long presents = 0, ticks = 0;
    double per_tick = 0;
    if (std::sscanf(out.c_str() + at, "[port] frame generation: %llu frames presented for %llu ticks (%lf per tick)",
                    &presents, &ticks, &per_tick) != 3)
        return 0;
    return per_tick;
}

TEST_F(FramegenProgram, AThirtyHertzGameIsPresentedAtSixtyWithEveryTickWalkedAndInterpolated) {
    ProgramOptions options;
    options.env_set["PORT_FRAMEGEN_TRACE"] = "1";
    const ProgramResult r = run({"--frames", "120"}, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Paced by the clock: on a software renderer a present can take longer than a
    // 60 Hz period, and presents that would delay the game are left out, so how
    // many a tick gets depends on the machine. The pacing aims at 60.
    EXPECT_GT(presents_per_tick(r.out), 0.0) << r.out;
    EXPECT_NE(r.out.find("target 16.67 ms (60.0 fps)"), std::string::npos) << r.out;
    // The end report's present timings close with the renderer's last frame.
    EXPECT_TRUE(test_support::Pattern(R"(end_frame \(FIFO drain, submit, present\) [0-9.]+ ms; Platform's )"
                                      R"(last frame: [1-9][0-9]* draw calls \([0-9]+ merged\), uploads: )"
                                      R"([0-9]+ vertex, [0-9]+ uniform, [0-9]+ index, [0-9]+ storage bytes\n)")
                    .search(r.out))
        << r.out;
    EXPECT_EQ(r.out.find("WALK FAILED"), std::string::npos);
    EXPECT_NE(r.out.find("[framegen] tick 0 scene"), std::string::npos);
    const size_t tick100 = r.out.find("[framegen] tick 100 scene");
    ASSERT_NE(tick100, std::string::npos);
    const std::string line = r.out.substr(tick100, r.out.find('\n', tick100) - tick100);
    EXPECT_EQ(line.find("not interpolated"), std::string::npos) << line;
}

// Back at 30 frames a second, where each tick is drawn as it runs, the status lines
// stop giving frame generation's figures, which would say no frame was shown.
TEST_F(FramegenProgram, BackAtThirtyFramesASecondTheStatusLinesGiveNoFramesShownFigures) {
    ProgramOptions options;
    const ProgramResult r = run({"--frames", "480", "--settings-script", "200:graphics.fps=30"}, options);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const size_t changed = r.out.find("[display] frame 200: graphics.fps = 30\n");
    ASSERT_NE(changed, std::string::npos) << r.out;
    EXPECT_NE(r.out.rfind("frames/s shown over these ticks", changed), std::string::npos)
        << "no status line gave the figures at 60 frames a second: the case tests nothing\n" << r.out;
    // The status line that follows the change may still hold the ticks before it.
    const size_t next = r.out.find("frames/s shown over these ticks", changed);
    const size_t after = next == std::string::npos ? std::string::npos : r.out.find("[port] frame ", next);
    EXPECT_EQ(after == std::string::npos ? std::string::npos : r.out.find("frames/s shown", after), std::string::npos)
        << r.out.substr(changed);
    EXPECT_EQ(r.out.find(" 0.0 frames/s shown"), std::string::npos) << r.out.substr(changed);
}

TEST_F(FramegenProgram, AFixedCountGivesEveryTickThatManyPresentsEachWithItsScreenshot) {
    ProgramOptions options;
    // A fixed count and the program's own screenshots need no 60 Hz pace.
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_FRAMEGEN_K"] = "3";
    options.env_set["PORT_FRAMEGEN_SHOT_DIR"] = dir_.path();
    options.env_set["PORT_FRAMEGEN_SHOT_FROM"] = "50";
    options.env_set["PORT_FRAMEGEN_SHOT_TO"] = "51";
    const ProgramResult r = run({"--frames", "80"}, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(presents_per_tick(r.out), 3.0) << r.out;
    for (const char* shot : {"t00050_p1.png", "t00050_p2.png", "t00050_p3.png", "t00051_p3.png"})
        EXPECT_TRUE(std::filesystem::exists(dir_.file(shot))) << shot;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("t00052_p1.png")));
}

// The trace line of a tick, empty when there is none.
std::string tick_line(const std::string& out, int tick) {
    const std::string head = "[framegen] tick " + std::to_string(tick) + " scene";
    const size_t at = out.find(head);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST_F(FramegenProgram, ARefusedPresentCarriesItsStreamIntoTheNextTickWhichIsNotInterpolated) {
    ProgramOptions options;
    options.env_set["PORT_FRAMEGEN_TRACE"] = "1";
    options.env_set["PORT_FRAMEGEN_DROP"] = "50";
    // A fixed count gives tick 50 its presents however slowly this machine draws.
    options.env_set["PORT_FRAMEGEN_K"] = "2";
    const ProgramResult r = run({"--frames", "60"}, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[framegen] test: the first present of tick 50 is refused\n"), std::string::npos) << r.out;
    const std::string before = tick_line(r.out, 50), after = tick_line(r.out, 51), later = tick_line(r.out, 53);
    ASSERT_FALSE(after.empty()) << r.out;
    EXPECT_EQ(before.find("not interpolated"), std::string::npos) << before;
    EXPECT_NE(after.find("not interpolated"), std::string::npos) << after;
    EXPECT_EQ(later.find("not interpolated"), std::string::npos) << later;
    unsigned bytes50 = 0, bytes51 = 0;
    std::sscanf(before.c_str(), "[framegen] tick 50 scene %*d: %u bytes", &bytes50);
    std::sscanf(after.c_str(), "[framegen] tick 51 scene %*d: %u bytes", &bytes51);
    EXPECT_GT(bytes51, bytes50) << "tick 51's bytes follow the refused tick's";
}

// The preview of arena 0 (the debug menu's first row) on a disc with the arena's
// moving scenery: the slider's presents between ticks lie between the ticks'
// pictures, and the tick at which the ring turns at once is found to be a cut,
// whose presents all show the tick itself.
constexpr int kFirstShot = 199, kCutFirst = 240, kCutLast = 262;

// The mean row of the slider's pixels in a present's screenshot; -1 without any.
double slider_row(const std::string& path) {
    test_support::Screen screen;
    if (!test_support::read_png(path, &screen)) return -1;
    const test_support::Rgb colour{testdisc::kSliderColour[0], testdisc::kSliderColour[1], testdisc::kSliderColour[2]};
    double rows = 0;
    uint64_t count = 0;
    for (uint32_t y = 0; y < screen.height; ++y)
        for (uint32_t x = 0; x < screen.width; ++x)
            if (test_support::near(screen.at(x, y), colour, 8)) {
                rows += y;
                ++count;
            }
    return count == 0 ? -1 : rows / static_cast<double>(count);
}

std::string shot(const std::string& dir, int tick, int present) {
    char name[32];
    std::snprintf(name, sizeof name, "/t%05d_p%d.png", tick, present);
    return dir + name;
}

TEST_F(FramegenProgram, AMovingModelIsDrawnBetweenTicksAndACameraCutIsNot) {
    ProgramOptions options;
    options.timeout_seconds = 300;
    // The input script counts frames and every checked picture is a screenshot the
    // program writes, so frames run back to back.
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_FRAMEGEN_TRACE"] = "1";
    options.env_set["PORT_FRAMEGEN_K"] = "3";
    options.env_set["PORT_FRAMEGEN_SHOT_DIR"] = dir_.path();
    std::string ticks = std::to_string(kFirstShot) + "," + std::to_string(kFirstShot + 1);
    for (int t = kCutFirst; t <= kCutLast; ++t) ticks += "," + std::to_string(t);
    options.env_set["PORT_FRAMEGEN_SHOT_FRAMES"] = ticks;
    const ProgramResult r =
        run({"--debug-menu", "--input-script", "120:A/2", "--frames", std::to_string(kCutLast + 2)}, options,
            {.title_files = true, .arena_scenery = true});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("WALK FAILED"), std::string::npos);
    ASSERT_NE(tick_line(r.out, kFirstShot + 1).find(" scene 0: "), std::string::npos) << "the preview runs\n" << r.out;

    // Three presents a tick at alphas 1/3, 2/3 and 1: from the last present of one
    // tick through the next tick's three, the slider moves one way in steps.
    const double rows[] = {slider_row(shot(dir_.path(), kFirstShot, 3)),
                           slider_row(shot(dir_.path(), kFirstShot + 1, 1)),
                           slider_row(shot(dir_.path(), kFirstShot + 1, 2)),
                           slider_row(shot(dir_.path(), kFirstShot + 1, 3))};
    for (double row : rows) ASSERT_GE(row, 0) << "the slider is on the screen";
    const double step = (rows[3] - rows[0]) / 3;
    EXPECT_GT(std::abs(step), 1.0) << "the slider moves from tick to tick";
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(rows[i] - rows[i - 1], step, std::abs(step) / 2) << i;

    int cut = -1;
    for (int t = kCutFirst; t <= kCutLast && cut < 0; ++t)
        if (tick_line(r.out, t).find(", CUT") != std::string::npos) cut = t;
    ASSERT_GE(cut, 0) << r.out;
    const double cut_row = slider_row(shot(dir_.path(), cut, 3));
    ASSERT_GE(cut_row, 0);
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ(slider_row(shot(dir_.path(), cut, p)), cut_row)
            << "present " << p << " of the cut tick " << cut << " is the tick itself";
    EXPECT_NE(slider_row(shot(dir_.path(), cut - 1, 1)), slider_row(shot(dir_.path(), cut - 1, 3)))
        << "the tick before the cut is interpolated";
}

// On the tour's map the pointer's marker turns from tick to tick. The game places
// its vertices itself, so no matrix of it moves; its positions are blended instead,
// and the frame between two ticks shows it between the two ticks' pictures, with
// the rest of the map as it stands.
TEST_F(FramegenProgram, TheMapsTurningMarkerIsDrawnBetweenTicks) {
    platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    testdisc::add_tour_files(content);
    std::string error;
    ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("tour.iso"), error)) << error;
    // The tour's way to the map: through the title to a new game, out of the army
    // screen, and Start sends the army to the map.
    std::string script = test_support::presses("START", 100, 1000, 30) + test_support::presses("A", 1030, 1180, 30) +
                         test_support::presses("B", 1500, 1700, 30) + test_support::presses("START", 1715, 1745, 30);
    script.pop_back();
    constexpr int kFirst = 1900, kLast = 1903;
    ProgramOptions options;
    options.timeout_seconds = 300;
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_ALLOW_CPU_ADAPTER"] = "1";
    options.env_set["PORT_GRAPHICS_FPS"] = "60";
    options.env_set["PORT_FRAMEGEN_TRACE"] = "1";
    options.env_set["PORT_FRAMEGEN_K"] = "2";
    options.env_set["PORT_FRAMEGEN_SHOT_DIR"] = dir_.path();
    options.env_set["PORT_FRAMEGEN_SHOT_FROM"] = std::to_string(kFirst);
    options.env_set["PORT_FRAMEGEN_SHOT_TO"] = std::to_string(kLast);
    const ProgramResult r = test_support::run_talvor({"--disc", dir_.file("tour.iso"), "--input-script", script,
                                                      "--window", "640x480", "--frames", std::to_string(kLast + 2)},
                                                     data_dir(), options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_NE(tick_line(r.out, kFirst).find(" scene 6: "), std::string::npos) << "the map runs\n" << r.out;

    auto picture = [&](int tick, int present) {
        test_support::Screen s;
        EXPECT_TRUE(test_support::read_png(shot(dir_.path(), tick, present), &s)) << tick << " " << present;
        return s;
    };
    struct Differs {
        uint64_t count = 0;
        uint32_t left = ~0u, top = ~0u, right = 0, bottom = 0;
    };
    auto differs = [](const test_support::Screen& a, const test_support::Screen& b) {
        Differs d;
        if (a.width != b.width || a.height != b.height) return Differs{~0ull};
        for (uint32_t y = 0; y < a.height; ++y)
            for (uint32_t x = 0; x < a.width; ++x) {
                const test_support::Rgb &p = a.at(x, y), &q = b.at(x, y);
                if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
                ++d.count;
                d.left = std::min(d.left, x), d.right = std::max(d.right, x);
                d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
            }
        return d;
    };
    for (int tick = kFirst + 1; tick <= kLast; ++tick) {
        SCOPED_TRACE(tick);
        const test_support::Screen before = picture(tick - 1, 2), between = picture(tick, 1), now = picture(tick, 2);
        EXPECT_GT(differs(before, now).count, 0u) << "the marker turns from tick to tick";
        EXPECT_GT(differs(between, before).count, 0u);
        const Differs d = differs(between, now);
        EXPECT_GT(d.count, 0u) << "the frame between the ticks is no copy of the tick's picture";
        // Only the marker, over the pointer in the middle of the screen, is blended.
        EXPECT_GE(d.left, 220u);
        EXPECT_LE(d.right, 420u);
        EXPECT_GE(d.top, 140u);
        EXPECT_LE(d.bottom, 340u);
        EXPECT_TRUE(test_support::Pattern(R"(\[framegen\] tick )" + std::to_string(tick) +
                                          R"( draws of vertices the game placed itself: (\d+), \1 paired, [1-9]\d* moving\n)")
                        .search(r.out))
            << r.out;
    }
}

// On WebGPU's Null device, which draws nothing, the recorder keeps no frame of black
// pixels: it says why, as a screenshot there does, and a save says so too.
TEST_F(FramegenProgram, OnTheNullDeviceTheRecorderSaysWhyItRecordsNothing) {
    ProgramOptions options;
    test_support::on_null_device(options);
    options.env_set["PORT_DEV_FLIGHT_ENABLED"] = "1";
    options.env_set["PORT_FLIGHT_SAVE_AT"] = "60";
    const ProgramResult r = run({"--frames", "90", "--shot", "30"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[flight] recorder unavailable: WebGPU's Null device draws nothing, so there is no picture "
                         "to record\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE((r.out + r.err).find("WebGPU's Null device draws nothing, so there is no picture to take"),
              std::string::npos)
        << "the screenshot's words: " << r.out << r.err;
    EXPECT_EQ(r.out.find("[flight] Saved "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("with pixels"), std::string::npos) << r.out;
}

TEST_F(FramegenProgram, ARecordingSavedInTheProgramIsRePairedToTheSameRecords) {
    ProgramOptions options;
    options.env_set["PORT_DEV_FLIGHT_ENABLED"] = "1";
    options.env_set["PORT_FLIGHT_SAVE_AT"] = "60";
    options.ready = [](const ProgramResult& so_far) { return so_far.out.find("[flight] Saved ") != std::string::npos; };
    const ProgramResult r = run({"--frames", "600"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_NE(r.out.find("[framegen] game frame 60: flight recorder save started\n"), std::string::npos);
    std::string folder;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() + "/flight")) folder = entry.path();
    ASSERT_FALSE(folder.empty());
    for (const char* file : {"presents.csv", "ticks.csv", "pairs.bin", "summary.txt"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + file)) << file;

    const std::string repaired = dir_.file("repaired.bin");
    const ProgramResult offline = test_support::run_program(
        {test_support::talvor_qz_path(), "--framegen-offline", folder + "/pairs.bin", repaired});
    ASSERT_EQ(offline.exit_code, 0) << offline.err;
    EXPECT_NE(offline.out.find("wrote " + repaired + " (pairs.bin version 2)"), std::string::npos) << offline.out;

    auto read = [](const std::string& path) {
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        PairsFile file;
        PairsFileHeader header{};
        std::string error;
        EXPECT_EQ(pairs_file_read(bytes.data(), bytes.size(), &file, &header, &error), PairsReadResult::Ok) << path;
        return file;
    };
    const PairsFile saved = read(folder + "/pairs.bin"), again = read(repaired);
    ASSERT_GT(saved.ticks.size(), 10u);
    ASSERT_EQ(saved.ticks.size(), again.ticks.size());
    // The first tick's own previous tick is not in the file, so it alone is paired afresh.
    for (size_t t = 1; t < saved.ticks.size(); ++t) {
        SCOPED_TRACE(saved.ticks[t].header.tick);
        ASSERT_EQ(saved.ticks[t].records.size(), again.ticks[t].records.size());
        EXPECT_EQ(std::memcmp(saved.ticks[t].records.data(), again.ticks[t].records.data(),
                              saved.ticks[t].records.size() * sizeof(FramegenPairRecord)),
                  0);
        EXPECT_EQ(saved.ticks[t].header.paired, again.ticks[t].header.paired);
    }
    // The summary's classes of matrix writes add up to every write the file holds.
    size_t records = 0;
    for (const PairsTick& t : again.ticks) records += t.records.size();
    const size_t at = offline.out.find("matrix writes by how they were matched: ");
    ASSERT_NE(at, std::string::npos) << offline.out;
    const std::string line = offline.out.substr(at, offline.out.find('\n', at) - at);
    std::vector<long> numbers;
    for (size_t i = line.find(':'); i < line.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(line[i])) && !std::isdigit(static_cast<unsigned char>(line[i - 1])))
            numbers.push_back(std::strtol(line.c_str() + i, nullptr, 10));
    ASSERT_EQ(numbers.size(), 9u) << line;
    long sum = 0;
    for (size_t i = 0; i + 1 < numbers.size(); ++i) sum += numbers[i];
    EXPECT_EQ(numbers.back(), static_cast<long>(records)) << line;
    EXPECT_EQ(sum, numbers.back()) << line;
}

}  // namespace
