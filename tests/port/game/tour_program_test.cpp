// The tour in the real program: the test disc's tour (the input of tools/run.sh
// --test-disc) played unpaced in a 640 x 480 window on lavapipe. A new game goes
// from the title to the hub, whose opening event and briefing ask for the army
// screen; B goes back to the hub, Start sends the army to the map, the map fades
// in, the mission script starts an engagement, the battle runs to its result
// screen (the side whose turn comes first tries to escape with L), the map takes
// over again and ends the mission won; A closes its reward and the next mission's
// briefing asks for the army screen, which B leaves for the hub. Each stop is a
// screenshot of a frame well inside its scene's stay, compared with its reference
// picture in the tree; the map's clock, flags and units are read off its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/reference_picture.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"
#include "tools/testdisc/tour.h"

namespace {

using test_support::has;
using test_support::presses;
using test_support::scene_path;

constexpr uint32_t kTourWidth = 640, kTourHeight = 480;

// A picture is written as a reference only when it shows something (a text on black
// is a few tenths of a percent of the screen).
constexpr double kReferenceLitShare = 0.001;
// Frames drawn before each screenshot, as a player's run would have drawn them: the
// fades and the frame-to-frame copies a picture shows settle within them.
constexpr int kDrawnBeforeAShot = 30;

struct TourStop {
    int frame;
    const char* reference;
    int scene;
};

// In the tour's order; back from the mission the hub looks as it did before it.
constexpr TourStop kTourStops[] = {
    {1000, "tour_title", 8},  {1400, "tour_army", 1},   {1650, "tour_hub", 5},        {1950, "tour_map", 6},
    {2400, "tour_battle", 3}, {2862, "tour_result", 3}, {3045, "tour_map_won", 6}, {3700, "tour_hub", 5},
};

// The scene of the last status line at or before the frame, or -1.
int scene_at(const std::string& out, int frame) {
    const test_support::Pattern status(R"(\[port\] frame (\d+)  scene (\d+) \(stack)");
    int scene = -1;
    for (const test_support::Match& found : status.find_all(out)) {
        if (std::stoi(found[1]) > frame) break;
        scene = std::stoi(found[2]);
    }
    return scene;
}

std::string shot_name(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", frame);
    return name;
}

class TourProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::add_tour_files(content);
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("tour.iso"), error)) << error;
    }
};
TALVOR_PROGRAM_SUITE(TourProgram);

TEST_F(TourProgram, ANewGameGoesThroughTheArmyScreenToAMapBattleAndBackAsItsReferencesShow) {
    // Start through the intro, A through the title's menus; B leaves the army
    // screen, Start starts the mission, L tries to escape in the battle, A closes
    // the mission's reward and B leaves the next mission's army screen.
    std::string script = presses("START", 100, 1000, 30) + presses("A", 1030, 1180, 30) +
                         presses("B", 1500, 1700, 30) + presses("START", 1715, 1745, 30) +
                         presses("L", 1720, 2850, 10) + presses("A", 3000, 3090, 30) + presses("B", 3450, 3600, 30);
    script.pop_back();
    std::string frames;
    for (const TourStop& stop : kTourStops) frames += std::to_string(stop.frame) + ",";
    frames.pop_back();
    const std::string last_shot = shot_name(std::end(kTourStops)[-1].frame) + ": ";
    test_support::ProgramOptions options;
    options.timeout_seconds = 400;
    options.env_set["PORT_TURBO"] = "1";  // unpaced: the screenshots name game frames
    options.env_set["PORT_TRACE_MAP"] = "30";
    options.env_set["PORT_TRACE_MAP_STATE"] = "1";
    options.env_set["PORT_TRACE_EVT"] = "1";
    options.env_set["PORT_TRACE_BATTLE"] = "1";
    options.ready = [&](const test_support::ProgramResult& so_far) { return has(so_far.out, last_shot); };
    std::vector<std::string> args = {"--disc",   dir_.file("tour.iso"), "--log-every", "30",
                                     "--input-script", script, "--window", "640x480",
                                     "--shot", frames, "--shot-dir", dir_.file("shots")};
    // Only the frames just before each screenshot are drawn in full: the presses, the
    // scenes and the traces are the game's ticks, which fast forward runs all the same.
    std::vector<int> shot_frames;
    for (const TourStop& stop : kTourStops) shot_frames.push_back(stop.frame);
    test_support::fast_forward_between_shots(shot_frames, kDrawnBeforeAShot, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    ASSERT_TRUE(r.ready) << "the tour's last screenshot was never taken:\n" << r.out << r.err;

    // title, hub, army screen, hub, map, battle, map, hub, army screen, hub
    const std::vector<int> expected = {8, 5, 1, 5, 6, 3, 6, 5, 1, 5};
    std::vector<int> path = scene_path(r.out);
    path.erase(path.begin(), std::find(path.begin(), path.end(), 8));
    path.resize(std::min(path.size(), expected.size()));
    EXPECT_EQ(path, expected) << r.out;

    const bool updating = test_support::updating_references();
    for (const TourStop& stop : kTourStops) {
        EXPECT_EQ(scene_at(r.out, stop.frame), stop.scene) << stop.reference << " at frame " << stop.frame;
        test_support::Screen shot;
        ASSERT_TRUE(test_support::read_png(dir_.file("shots/" + shot_name(stop.frame)), &shot)) << r.out;
        if (updating) {
            EXPECT_GE(test_support::lit_share(shot, kTourWidth, kTourHeight), kReferenceLitShare) << stop.reference;
            EXPECT_TRUE(test_support::write_reference(shot, kTourWidth, kTourHeight, stop.reference));
        } else {
            const test_support::ReferenceMatch m =
                test_support::match_reference(shot, kTourWidth, kTourHeight, stop.reference);
            EXPECT_TRUE(m.matched) << stop.reference << " at frame " << stop.frame << ": " << m.why;
        }
    }

    // The hub's opening event (script 1 shows message 201 in window 1), then the briefing.
    EXPECT_TRUE(has(r.out, " script 1 pc ")) << r.out;
    EXPECT_TRUE(has(r.out, "window texts: [1]=00C9")) << r.out;
    EXPECT_TRUE(has(r.err, "[hub] to Diro Veza Du\n[team] enter: side 0, story, ")) << r.err;
    EXPECT_TRUE(has(r.err, "[hub] \"a01.lsc\": loaded; the script runs from command 2\n")) << "back from the army screen: " << r.err;

    EXPECT_TRUE(has(r.err, "[hub] mission 0 of story 0 starts on stage 0\n[map] enter: stage 0, story mission 1, after a battle 0"))
        << r.err;
    EXPECT_TRUE(has(r.err, "[map] engagement: player unit 0 against enemy unit 0, base 255\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] battle: arena 4, time of day ")) << r.err;
    // The map's trace: the clock runs from the mission's 12:00, the engagement's mode 9
    // holds the script at the engagement, and player unit 0 stands where it was placed.
    EXPECT_TRUE(test_support::Pattern(
                    R"(\[map\] frame \d+  clock day 0 12:\d\d:\d\d  flags [0-9A-F]{8}  mode 9 phase \d+  pc 6\n)")
                    .search(r.out))
        << r.out;
    EXPECT_TRUE(has(r.out, "unit 0.0 flags 00001801 base -1 pos (0.0 0.0)")) << r.out;

    EXPECT_TRUE(has(r.out, " phase 0x80 ")) << "the battle reached its outcome: " << r.out;
    EXPECT_TRUE(has(r.out, " phase 0x82 ")) << "the battle showed its result: " << r.out;
    EXPECT_TRUE(has(r.err, "[map] enter: stage 0, story mission 1, after a battle 1, mode 9")) << r.err;
    // The mission's end leads to the hub of the mission it unlocked.
    EXPECT_TRUE(has(r.err, "[hub] enter: story 0, mission 1, stage 1\n[hub] \"a02.lsc\": loaded")) << r.err;
    // The tour disc's data is what the game reads: none of its pictures, models or prims is refused.
    for (const char* warning :
         {"gxstate: prim skipped", "[tpl] ", "[model] the model archive", "[model] conversion inconsistencies"})
        EXPECT_FALSE(has(r.out + r.err, warning)) << warning << ":\n" << r.out << r.err;
}

// The comparison itself: on each reference a driver's rounding passes, and a layer
// left out (a window, a line of text, the scenery) fails.
TEST(TourReference, RoundingPassesAndAMissingLayerFails) {
    struct Box {
        uint32_t x0, y0, x1, y1;
    };
    struct Layer {
        const char* reference;
        const char* what;
        Box box;
        bool text_only;  // only the box's bright pixels (its text) go
    } layers[] = {
        {"tour_hub", "the menu's last window", {420, 352, 620, 392}, false},
        {"tour_hub", "the menu's last line of text", {460, 360, 605, 384}, true},
        {"tour_army", "the menu's last window", {465, 430, 635, 466}, false},
        {"tour_map", "the ground", {20, 140, 250, 400}, false},
        {"tour_map", "the mini-map's window", {20, 20, 122, 122}, false},
        {"tour_map", "the message's text", {460, 375, 605, 400}, true},
        {"tour_battle", "the title window", {224, 24, 416, 56}, false},
        {"tour_result", "a monster's window", {16, 256, 208, 416}, false},
        {"tour_map_won", "the reward's window", {110, 120, 530, 390}, false},
    };
    for (const Layer& layer : layers) {
        test_support::Screen reference;
        ASSERT_TRUE(test_support::read_png(
            std::string(TALVOR_SOURCE_DIR) + "/tests/reference/" + layer.reference + ".png", &reference))
            << layer.reference;
        const auto changed = [&](auto change) {
            test_support::Screen s = reference;
            for (uint32_t y = 0; y < s.height; ++y)
                for (uint32_t x = 0; x < s.width; ++x) change(x, y, s.pixels[size_t{y} * s.width + x]);
            return s;
        };
        const auto rounded = changed([](uint32_t x, uint32_t y, test_support::Rgb& c) {
            const int d = static_cast<int>((x * 7 + y * 3) % 7) - 3;
            c = {std::clamp(c.r + d, 0, 255), std::clamp(c.g - d, 0, 255), std::clamp(c.b + d, 0, 255)};
        });
        const Box b = layer.box;
        const auto missing = changed([&](uint32_t x, uint32_t y, test_support::Rgb& c) {
            if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1) return;
            if (!layer.text_only) c = {0, 0, 0};
            else if (c.r + c.g + c.b > 450) c = {60, 50, 100};
        });
        EXPECT_TRUE(test_support::match_reference(rounded, kTourWidth, kTourHeight, layer.reference).matched)
            << layer.reference << " rounded";
        EXPECT_FALSE(test_support::match_reference(missing, kTourWidth, kTourHeight, layer.reference).matched)
            << layer.reference << " without " << layer.what;
    }
}

// The README shows tour stops: each of its pictures (docs/images/tour-<stop>.png) is
// the tour's reference of that stop within the same tolerance, so a picture the tour
// no longer draws is seen as soon as the references change.
TEST(TourReference, TheReadmePicturesAreTheTourStopsTheyShow) {
    const std::string readme = test_support::read_text_file(std::string(TALVOR_SOURCE_DIR) + "/README.md");
    const test_support::Pattern picture(R"(!\[[^\]]*\]\((docs/images/[^)]+\.png)\))");
    int pictures = 0;
    for (const test_support::Match& found : picture.find_all(readme)) {
        const std::string path = found[1];
        SCOPED_TRACE(path);
        ++pictures;
        test_support::Match stop;
        ASSERT_TRUE(test_support::Pattern(R"(docs/images/tour-([a-z_-]+)\.png)").full_match(path, stop))
            << "a README picture is not named after the tour stop it shows";
        std::string reference = "tour_" + stop[1];
        std::replace(reference.begin(), reference.end(), '-', '_');
        EXPECT_TRUE(std::any_of(std::begin(kTourStops), std::end(kTourStops),
                                [&](const TourStop& s) { return reference == s.reference; }))
            << reference << " is no stop of the tour";
        test_support::Screen shown;
        ASSERT_TRUE(test_support::read_png(std::string(TALVOR_SOURCE_DIR) + "/" + path, &shown));
        const test_support::ReferenceMatch m = test_support::match_reference(shown, kTourWidth, kTourHeight, reference);
        EXPECT_TRUE(m.matched) << m.why;
    }
    EXPECT_GT(pictures, 0) << "the README shows no picture of the tour";
}

}  // namespace
