// Battle effects in the real program on the whole test disc: with --effects c a
// battle runs b008 or b026 (the effect gallery starts it in the battle that
// --start-battle pushes) and its prims cover chosen points of the screenshot
// taken while it lands; with --effects stub the same battle runs the stub in its
// place, which ends at once and draws nothing, so those points stay black. The
// refraction beams run the same way; the test disc's monsters have no models, so
// their points all stand at the origin, where b114's bursts still show and
// b116's do not reach the screen. The special attacks z037 and z048 gather and
// stream there too, and light the screen round it. b119 and b142, the first
// playable basic attacks of their set, run the same way, and so do b108,
// b167-b169, z009, z163 and z181.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

// The gallery starts the module once the battle has settled; the 100th frame of
// b008, b026 and b114 lies in the part of the run that lands.
constexpr int kShotModuleFrame = 100;
// b055 ticks every other frame; the test disc's monsters have no models, so of
// its pieces only the faint wash over the whole screen shows, at its brightest
// near the 30th frame.
constexpr int kB055WashFrame = 30;

// Points of the 640 x 480 screen that b008's swarm, ribbons and discs cover,
// and that the battle leaves black without them.
struct Point {
    uint32_t x, y;
};
constexpr Point kChosen[] = {{60, 250}, {200, 250}, {330, 300}, {400, 200}, {150, 150}};
// Points that b114's bursts at the origin cover on its 100th frame.
constexpr Point kBeamChosen[] = {{600, 20}, {590, 8}, {630, 90}, {625, 15}};

using test_support::has;

std::string frame_file(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", frame);
    return name;
}

// What the modules' battles showed: for each module, its own run's output, its
// screenshot, and the screenshot of the battle without effects on the same game frame.
struct Photographs {
    std::vector<test_support::ProgramResult> runs;
    std::vector<test_support::Screen> lit;
    std::vector<test_support::Screen> dark;
};

class BattleEffectsProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The whole test disc: it carries the battle effect textures.
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(testdisc::build_test_disc(testdisc::build_main_dol(), image, error)) << error;
        ASSERT_TRUE(platform::dvd::disc_image::write_image_file(dir_.file("qz.iso"), image, error)) << error;
    }

    // Each of `modules` in a battle of its own, where the gallery starts it with its own
    // code and photographs its frame `module_frames[i]`. Unless `to_its_end`, the gallery
    // stops a module on the frame after its shot: no check looks later. Then one battle runs
    // every module as the stub, which ends inside its start call and draws nothing, so that
    // battle runs as without effects and is photographed on each module's game frame.
    // Nothing comes back when a screenshot is missing.
    Photographs photograph(const std::vector<std::string>& modules, const std::vector<int>& module_frames,
                           bool to_its_end = false) {
        Photographs shots;
        std::vector<int> frames;
        std::string list;
        for (size_t i = 0; i < modules.size(); ++i) {
            const std::string& module = modules[i];
            test_support::Screen lit;
            shots.runs.push_back(run_module(module, module_frames[i], to_its_end, &lit));
            shots.lit.push_back(lit);
            frames.push_back(load_frame(shots.runs.back().out, module) + module_frames[i]);
            EXPECT_TRUE(has(shots.runs.back().out, "[fxgallery] " + module + ": started in slot "))
                << shots.runs.back().out;
            list += (list.empty() ? "" : ",") + module;
        }
        const test_support::ProgramResult stubs = run_stubs(list, frames);
        for (const std::string& module : modules)
            EXPECT_TRUE(has(stubs.out, "[fxgallery] " + module + ": finished inside the start call")) << stubs.out;
        for (int frame : frames) {
            test_support::Screen dark;
            EXPECT_TRUE(test_support::read_png(dir_.file("stub") + "/" + frame_file(frame), &dark))
                << frame << "\n" << stubs.out << stubs.err;
            shots.dark.push_back(dark);
        }
        for (size_t i = 0; i < modules.size(); ++i) {
            if (shots.lit[i].width != 640u || shots.dark[i].width != 640u) {
                ADD_FAILURE() << modules[i] << ": a screenshot is missing or not 640 pixels wide";
                return {};  // nothing to look at
            }
        }
        return shots;
    }

    // One module's own battle; its shot is the gallery's.
    test_support::ProgramResult run_module(const std::string& module, int module_frame, bool to_its_end,
                                           test_support::Screen* shot) {
        const std::string folder = dir_.file(module + "_c");
        test_support::ProgramOptions options;
        options.env_set["PORT_FX_GALLERY_SHOTS"] = std::to_string(module_frame);
        if (!to_its_end) options.env_set["PORT_FX_GALLERY_MAX"] = std::to_string(module_frame + 1);
        const std::string ended = " " + module + " after ", stopped = "[fxgallery] " + module + ": still running after ";
        options.ready = [ended, stopped](const test_support::ProgramResult& so_far) {
            return has(so_far.out, ended) || has(so_far.out, stopped);
        };
        const test_support::ProgramResult r = run_battle(module, "c", folder, {}, options);
        EXPECT_TRUE(test_support::read_png(folder + "/" + module + "_1.png", shot)) << r.out << r.err;
        return r;
    }

    // The stubs' battle; the frame loop photographs `frames` (it takes its list in rising order).
    test_support::ProgramResult run_stubs(const std::string& modules, std::vector<int> frames) {
        const std::string folder = dir_.file("stub");
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        std::string frame_list;
        for (int frame : frames) frame_list += (frame_list.empty() ? "" : ",") + std::to_string(frame);
        const std::string last_shot = "[port] screenshot " + folder + "/" + frame_file(frames.back());
        test_support::ProgramOptions options;
        options.ready = [last_shot](const test_support::ProgramResult& so_far) { return has(so_far.out, last_shot); };
        return run_battle(modules, "stub", folder, {"--shot", frame_list, "--shot-dir", folder}, options);
    }

    // The battle every run starts; the gallery starts `modules` once it has settled.
    test_support::ProgramResult run_battle(const std::string& modules, const std::string& effects,
                                           const std::string& folder, const std::vector<std::string>& extra_args,
                                           test_support::ProgramOptions options) {
        options.timeout_seconds = 420;  // a battle on lavapipe on a busy machine
        options.env_set["PORT_TURBO"] = "1";  // every shot is taken on a counted game frame
        std::filesystem::create_directories(folder);
        options.env_set["PORT_FX_GALLERY"] = folder;
        options.env_set["PORT_FX_GALLERY_MODS"] = modules;
        options.env_set["PORT_TRACE_EFFECTS"] = "1";
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--start-battle", "0,time=night,enemy=1",
                                         "--effects", effects, "--window", "640x480"};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        return test_support::run_talvor(args, data_dir(), options);
    }

    // The game frame on which the effect trace shows `module` loaded, 0 if none.
    static int load_frame(const std::string& out, const std::string& module) {
        const std::string tail = " load " + module + " ";
        for (size_t at = out.find(tail); at != std::string::npos; at = out.find(tail, at + 1)) {
            const size_t f = out.rfind("[effects] f", at);
            if (f != std::string::npos) return std::atoi(out.c_str() + f + 11);
        }
        return 0;
    }
};

TEST_F(BattleEffectsProgram, B008DrawsInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b008"}, {kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    for (const Point& p : kChosen) {
        const test_support::Rgb lit = shots.lit[0].at(p.x, p.y), dark = shots.dark[0].at(p.x, p.y);
        EXPECT_GE(lit.b, 90) << p.x << "," << p.y << ": b008's blue";
        EXPECT_GT(lit.b, lit.r) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
}

// b026's yellow streaks cover these points
// of its 100th frame (a hit frame); the battle leaves them black without it.
constexpr Point kB026Chosen[] = {{200, 270}, {190, 280}, {210, 262}, {205, 265}, {180, 290}};

TEST_F(BattleEffectsProgram, B026DrawsItsStreaksInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b026"}, {kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    for (const Point& p : kB026Chosen) {
        const test_support::Rgb lit = shots.lit[0].at(p.x, p.y), dark = shots.dark[0].at(p.x, p.y);
        EXPECT_GE(lit.r, 60) << p.x << "," << p.y << ": b026's yellow";
        EXPECT_GT(lit.r, lit.b + 30) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
}

TEST_F(BattleEffectsProgram, RefractionBeamsRunInABattleAndB114Shows) {
    const Photographs shots = photograph({"b114"}, {kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    for (const Point& p : kBeamChosen) {
        const test_support::Rgb lit = shots.lit[0].at(p.x, p.y), dark = shots.dark[0].at(p.x, p.y);
        EXPECT_GE(lit.b, 60) << p.x << "," << p.y << ": b114's bluish bursts";
        EXPECT_GE(lit.b, lit.r) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
    test_support::Screen late;
    // b116 is followed to its own end, 219 calls after its start.
    const test_support::ProgramResult b116 = run_module("b116", kShotModuleFrame, true, &late);
    EXPECT_TRUE(has(b116.out, "[fxgallery] b116: started in slot ")) << b116.out;
    EXPECT_TRUE(has(b116.out, " b116 after 219 calls (result 5)")) << b116.out;
}

// Points of the empty middle of the screen, black without b055.
constexpr Point kB055Chosen[] = {{200, 240}, {300, 330}, {40, 300}};

TEST_F(BattleEffectsProgram, B055WashesTheScreenInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b055"}, {kB055WashFrame}, true);
    ASSERT_EQ(shots.dark.size(), 1u);
    EXPECT_TRUE(has(shots.runs[0].out, " b055 after 80 calls (result 5)")) << shots.runs[0].out;
    for (const Point& p : kB055Chosen) {
        const test_support::Rgb lit = shots.lit[0].at(p.x, p.y), dark = shots.dark[0].at(p.x, p.y);
        EXPECT_GE(lit.r, 3) << p.x << "," << p.y << ": b055's grey wash";
        EXPECT_TRUE(lit.r == lit.g && lit.g == lit.b) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 1)) << p.x << "," << p.y << ": nothing drawn there";
    }
}


// b080 and b081 share one main; the test disc's monsters have no models, so
// their gathering sparks and the zoom echo of the attacker's picture do not
// show, but a few frames after the blow (frame 89 of b080, 55 of b081) a faint
// grey wash lies over the whole screen. The points lie in the empty middle of
// the screen, black without them.
constexpr Point kEchoChosen[] = {{200, 240}, {300, 300}, {389, 296}};

TEST_F(BattleEffectsProgram, B080AndB081WashTheScreenAfterTheBlowInABattleAndTheStubDrawsNothing) {
    const std::vector<std::string> modules = {"b080", "b081"};
    const char* const endings[] = {" b080 after 140 calls (result 5)", " b081 after 110 calls (result 5)"};
    const Photographs shots = photograph(modules, {95, 60}, true);
    ASSERT_EQ(shots.dark.size(), modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        const std::string& name = modules[i];
        EXPECT_TRUE(has(shots.runs[i].out, endings[i])) << shots.runs[i].out;
        for (const Point& p : kEchoChosen) {
            const test_support::Rgb lit = shots.lit[i].at(p.x, p.y), dark = shots.dark[i].at(p.x, p.y);
            EXPECT_GE(lit.r, 2) << name << " " << p.x << "," << p.y << ": the grey wash after the blow";
            EXPECT_TRUE(lit.r == lit.g && lit.g == lit.b) << name << " " << p.x << "," << p.y;
            EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 0)) << name << " " << p.x << "," << p.y;
        }
    }
}

}  // namespace

namespace {

// Points that z037's green-gold ring and stream cover on its 100th frame, and
// that z048's warm ring, gathered at the origin the test disc's monsters stand
// on, washes out to white.
constexpr Point kZ037Chosen[] = {{60, 300}, {460, 220}, {100, 260}, {420, 180}, {60, 140}};
constexpr Point kZ048Chosen[] = {{140, 180}, {300, 260}, {220, 220}};

TEST_F(BattleEffectsProgram, Z037AndZ048DrawInABattleAndTheStubDrawsNothing) {
    const std::vector<std::string> modules = {"z037", "z048"};
    const Photographs shots = photograph(modules, {kShotModuleFrame, kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        const std::string& module = modules[i];
        const bool green = module == "z037";
        for (const Point& p : green ? std::vector<Point>(std::begin(kZ037Chosen), std::end(kZ037Chosen))
                                    : std::vector<Point>(std::begin(kZ048Chosen), std::end(kZ048Chosen))) {
            const test_support::Rgb lit = shots.lit[i].at(p.x, p.y), dark = shots.dark[i].at(p.x, p.y);
            if (green) {
                EXPECT_GE(lit.g, 100) << module << " " << p.x << "," << p.y << ": green-gold";
                EXPECT_GT(lit.g, lit.b) << module << " " << p.x << "," << p.y;
            } else {
                EXPECT_TRUE(test_support::near(lit, {255, 255, 255}, 40)) << module << " " << p.x << "," << p.y;
            }
            EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << module << " " << p.x << "," << p.y;
        }
    }
}

// The body bolts and the glass tube both ride on the monsters' joints, which the
// test disc's models lack, so their bolts and tubes gather at the origin; what
// shows on their 100th frame is b119's bluish smoke over the left of the screen
// and b142's grey shards in the top right corner, around the battle's boxes.
constexpr Point kB119Chosen[] = {{100, 300}, {50, 140}, {150, 250}, {300, 300}};
constexpr Point kB142Chosen[] = {{635, 95}, {570, 5}, {605, 5}, {630, 115}, {515, 110}};

TEST_F(BattleEffectsProgram, FirstPlayableBasicAttacksDrawInABattleAndTheStubDrawsNothing) {
    const std::vector<std::vector<Point>> points = {{std::begin(kB119Chosen), std::end(kB119Chosen)},
                                                    {std::begin(kB142Chosen), std::end(kB142Chosen)}};
    const std::vector<std::string> modules = {"b119", "b142"};
    const Photographs shots = photograph(modules, {kShotModuleFrame, kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        SCOPED_TRACE(modules[i]);
        for (const Point& p : points[i]) {
            const test_support::Rgb lit = shots.lit[i].at(p.x, p.y), dark = shots.dark[i].at(p.x, p.y);
            EXPECT_GE(lit.b, 40) << p.x << "," << p.y << ": grey-blue smoke or shards";
            EXPECT_GT(lit.b, lit.r) << p.x << "," << p.y;
            EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
        }
    }
}

}  // namespace

namespace {

// b108's blows land on the target, whose missing model leaves it at the
// origin; on its 60th frame, just after the second blow, what reaches the
// screen is one pink ray of its spinning star below the middle of the bottom
// row of boxes, where the battle leaves the screen black.
constexpr int kB108RayFrame = 60;
constexpr Point kB108Chosen[] = {{341, 462}, {346, 470}, {350, 478}};

TEST_F(BattleEffectsProgram, B108StrikesInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b108"}, {kB108RayFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    for (const Point& p : kB108Chosen) {
        const test_support::Rgb lit = shots.lit[0].at(p.x, p.y), dark = shots.dark[0].at(p.x, p.y);
        EXPECT_GE(lit.r, 20) << p.x << "," << p.y << ": the pink ray";
        EXPECT_GT(lit.r, lit.b) << p.x << "," << p.y;
        EXPECT_GT(lit.b, lit.g) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
}

}  // namespace

namespace {

// b167's streak bursts lean across the screen from the target at the origin;
// on its 80th frame one of them crosses the black middle of the screen low and
// left of centre, bluish for b167, green for b168 and purple for b169. z009's
// shells and cores swarm round the target, so close to the battle camera that
// on its 80th frame they wash the whole screen white.
constexpr int kLeaningFrame = 80;
constexpr Point kStreakChosen[] = {{270, 345}, {265, 335}, {280, 360}};
constexpr Point kZ009Chosen[] = {{100, 200}, {300, 250}, {50, 300}, {270, 345}};

TEST_F(BattleEffectsProgram, StreakStrikesAndZ009DrawInABattleAndTheStubDrawsNothing) {
    struct Case {
        const char* module;
        const Point* points;
        size_t count;
        test_support::Rgb colour;
        int tolerance;
    };
    const Case cases[] = {{"b167", kStreakChosen, std::size(kStreakChosen), {22, 34, 46}, 12},
                          {"b168", kStreakChosen, std::size(kStreakChosen), {22, 46, 22}, 12},
                          {"b169", kStreakChosen, std::size(kStreakChosen), {46, 22, 40}, 12},
                          {"z009", kZ009Chosen, std::size(kZ009Chosen), {255, 255, 255}, 24}};
    std::vector<std::string> modules;
    for (const Case& m : cases) modules.push_back(m.module);
    const Photographs shots = photograph(modules, std::vector<int>(modules.size(), kLeaningFrame));
    ASSERT_EQ(shots.dark.size(), modules.size());
    for (size_t c = 0; c < modules.size(); ++c) {
        const Case& m = cases[c];
        SCOPED_TRACE(m.module);
        for (size_t i = 0; i < m.count; ++i) {
            const Point& p = m.points[i];
            const test_support::Rgb lit = shots.lit[c].at(p.x, p.y), dark = shots.dark[c].at(p.x, p.y);
            EXPECT_TRUE(test_support::near(lit, m.colour, m.tolerance)) << p.x << "," << p.y << ": the module's colour";
            EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
        }
    }
}

}  // namespace

namespace {

// z163 and z181 gather streaks onto the acting monster and zoom the picture of
// it; the test disc's monsters stand at the origin, near the battle camera, so
// on their 150th frame grey-brown streaks and the zoomed copies cover the black
// middle of the screen.
constexpr int kZoomStrikeFrame = 150;
constexpr Point kZoomStrikeChosen[] = {{100, 200}, {300, 300}, {200, 350}, {250, 200}};

// Four modules at once, each in its own slot from the same frame and still running
// there until the gallery stops them: what a battle with four busy effects costs can
// be measured in the program. No pixel is checked, so the Null device does.
TEST_F(BattleEffectsProgram, FourModulesRunTogetherInABattle) {
    const std::vector<std::string> modules = {"b008", "b026", "b114", "z037"};
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_FX_GALLERY_TOGETHER"] = "4";
    options.env_set["PORT_FX_GALLERY_WARM"] = "0";
    options.env_set["PORT_FX_GALLERY_MAX"] = "20";
    options.env_set["PORT_FX_GALLERY_SHOTS"] = "none";
    options.ready = [&modules](const test_support::ProgramResult& so_far) {
        return std::all_of(modules.begin(), modules.end(), [&](const std::string& module) {
            return has(so_far.out, "[fxgallery] " + module + ": still running after ") ||
                   has(so_far.out, "[fxgallery] " + module + ": finished after ");
        });
    };
    const test_support::ProgramResult r =
        run_battle("b008,b026,b114,z037", "c", dir_.file("together"), {}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[fxgallery] 4 modules start together\n")) << r.out;
    std::smatch start;
    ASSERT_TRUE(std::regex_search(r.out, start, std::regex(R"(\[fxgallery\] b008: started in slot \d at frame (\d+))")))
        << r.out;
    const std::string frame = start[1];
    std::vector<std::string> slots;
    for (const std::string& module : modules) {
        std::smatch line;
        ASSERT_TRUE(std::regex_search(
            r.out, line, std::regex("\\[fxgallery\\] " + module + ": started in slot (\\d) at frame " + frame + "\n")))
            << module << " did not start with b008\n" << r.out;
        slots.push_back(line[1]);
        EXPECT_TRUE(has(r.out, "[fxgallery] " + module + ": still running after 20 frames, stopped\n"))
            << module << " ended before the others were stopped\n" << r.out;
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(BattleEffectsProgram, Z163AndZ181DrawInABattleAndTheStubDrawsNothing) {
    const std::vector<std::string> modules = {"z163", "z181"};
    const Photographs shots = photograph(modules, {kZoomStrikeFrame, kZoomStrikeFrame});
    ASSERT_EQ(shots.dark.size(), modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        SCOPED_TRACE(modules[i]);
        for (const Point& p : kZoomStrikeChosen) {
            const test_support::Rgb lit = shots.lit[i].at(p.x, p.y), dark = shots.dark[i].at(p.x, p.y);
            EXPECT_GE(lit.r, 40) << p.x << "," << p.y << ": the grey-brown streaks";
            EXPECT_GE(lit.r, lit.b) << p.x << "," << p.y;
            EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
        }
    }
}

}  // namespace
