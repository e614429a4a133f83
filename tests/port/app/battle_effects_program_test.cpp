// Battle effects in the real program on the whole test disc: with --effects c a
// battle runs b008 or b026 (the effect gallery starts it in the battle that
// --start-battle pushes) and its prims cover a part of the screenshot taken while
// it lands; with --effects stub the same battle runs the stub in its place, which
// ends at once and draws nothing, so that part stays black. Where the effect
// lands on the screen depends on the battle camera, which frames the acting
// monster and moves as the battle goes on: the checks count the sampled points of
// the module's colour over the black of the stub battle's frame, wherever they
// lie, instead of looking at fixed points. The test disc's monsters are small
// models whose joints the effects ride on, and the stub battle's frame shows
// them between the HUD's rows. The refraction beams run the same way, and so do
// the special attacks z037 and z048, b119 and b142, the first playable basic
// attacks of their set, b108, b167-b169, z009, z163 and z181.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/battle_first_actor.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"

namespace {

// The gallery starts the module once the battle has settled; the 100th frame of
// b008, b026 and b114 lies in the part of the run that lands.
constexpr int kShotModuleFrame = 100;
// b055 ticks every other frame; its faint wash over the whole screen is at its
// brightest near the 30th frame.
constexpr int kB055WashFrame = 30;
// The frames before a module starts are fast-forwarded (mostly not drawn): the gallery
// starts no module before the battle's 150th frame, which comes after the title's.
// Once a run on the Null device has shown the frame on which its battle's gallery starts
// a module, the test's module runs of that battle draw from this many frames before it,
// as a player's battle would have drawn them.
constexpr int kFastForwardBeforeAnyModule = 140;
constexpr int kDrawnBeforeTheModule = 20;
// The stub battle draws nothing of the modules: only this many frames before each of its
// shots are drawn in full.
constexpr int kDrawnBeforeAStubShot = 10;

using test_support::has;
using test_support::Rgb;

// The screenshots are sampled every fourth pixel across and down.
constexpr uint32_t kSampleStep = 4;

// The battle of most tests, with the mod that makes the same monster act first in it.
constexpr const char* kBattle = "0,time=night,enemy=1";
// A second battle, whose camera frames the player's side. The player's monsters act first
// in it whatever the random state, so the gallery's module still runs while a command
// menu waits.
constexpr const char* kWideBattle = "0,time=night,enemy=0,mission=a03";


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
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
        // The same monster acts first in every run: the gallery's module then runs while its
        // command menu waits, under the camera that frames it, and the stub battle's frame
        // is the same picture without the module.
        std::string toml;
        for (const int monster : test_support::kFirstBattleMonsters)
            toml += "[monster." + std::to_string(monster) + "]\n" + test_support::first_actor_initiative(monster);
        mods_.put("order/data/content.toml", toml);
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
        if (load_ == 0) learn_load_frame(modules[0]);
        for (size_t i = 0; i < modules.size(); ++i) {
            const std::string& module = modules[i];
            test_support::Screen lit;
            shots.runs.push_back(run_module(module, module_frames[i], to_its_end, &lit));
            shots.lit.push_back(lit);
            const int load = load_frame(shots.runs.back().out, module);
            frames.push_back(load + module_frames[i]);
            note_load_frame(load);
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
        // A module followed to its end is checked after its shot only by its log lines, which
        // are its calls on the game's ticks: once the battle's start frame is known, the frames
        // after the shot are fast-forwarded.
        const int fast_forward_from = to_its_end && load_ > 0 ? load_ + module_frame + 1 : 0;
        const test_support::ProgramResult r = run_battle(module, "c", folder, {}, options, {}, fast_forward_from);
        EXPECT_TRUE(test_support::read_png(folder + "/" + module + "_1.png", shot)) << r.out << r.err;
        return r;
    }

    // The frame on which the battle's gallery starts a module, read off a run on the Null
    // device, which draws nothing: the modules' own runs then draw in full from just
    // before it, and fast-forward the battle's opening up to there. The run takes the
    // modules' own effects, not the stub: the battle's own effects, which the gallery waits
    // for, then run as in the modules' runs, and only the device differs.
    void learn_load_frame(const std::string& module) {
        test_support::ProgramOptions options;
        test_support::on_null_device(options);
        options.env_set["PORT_FX_GALLERY_SHOTS"] = "none";
        options.env_set["PORT_FX_GALLERY_MAX"] = "1";
        const std::string loaded = " load " + module + " ";
        options.ready = [loaded](const test_support::ProgramResult& so_far) { return has(so_far.out, loaded); };
        const test_support::ProgramResult r = run_battle(module, "c", dir_.file("load"), {}, options);
        note_load_frame(load_frame(r.out, module));
    }

    // Without a start frame seen (0) the runs keep drawing from kFastForwardBeforeAnyModule on.
    void note_load_frame(int load) {
        if (load <= kFastForwardBeforeAnyModule + kDrawnBeforeTheModule) return;
        load_ = load;
        fast_forward_to_ = load - kDrawnBeforeTheModule;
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
        return run_battle(modules, "stub", folder, {"--shot", frame_list, "--shot-dir", folder}, options, frames);
    }

    // The battle every run starts; the gallery starts `modules` once it has settled.
    // The stubs draw nothing, so a stub battle's shots (`shots`, in rising order) draw in
    // full only the frames just before each: the battle's picture is the game's ticks, which
    // fast forward runs all the same. Other runs are fast-forwarded up to fast_forward_to_,
    // and from `fast_forward_from` on when it is not 0.
    test_support::ProgramResult run_battle(const std::string& modules, const std::string& effects,
                                           const std::string& folder, const std::vector<std::string>& extra_args,
                                           test_support::ProgramOptions options, const std::vector<int>& shots = {},
                                           int fast_forward_from = 0) {
        options.timeout_seconds = 420;  // a battle on lavapipe on a busy machine
        options.env_set["PORT_TURBO"] = "1";  // every shot is taken on a counted game frame
        // The first actor's command menu waits from about the battle's 130th frame on this
        // disc, under the camera that frames it: the gallery need not wait its default 240.
        options.env_set["PORT_FX_GALLERY_AFTER"] = "150";
        std::filesystem::create_directories(folder);
        options.env_set["PORT_FX_GALLERY"] = folder;
        options.env_set["PORT_FX_GALLERY_MODS"] = modules;
        options.env_set["PORT_TRACE_EFFECTS"] = "1";
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--start-battle", battle_,
                                         "--effects", effects, "--window", "640x480"};
        if (battle_ == kBattle) args.insert(args.end(), {"--mods-dir", mods_.path()});
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        if (!shots.empty()) {
            test_support::fast_forward_between_shots(shots, kDrawnBeforeAStubShot, args);
        } else {
            test_support::fast_forward_until(fast_forward_to_, args);
            if (fast_forward_from > 0) test_support::fast_forward_after(fast_forward_from, args);
        }
        return test_support::run_talvor(args, data_dir(), options);
    }

    // The sampled points at which the module's shot shows `colour` while the stub battle's
    // frame is black there (each channel at most `dark_tolerance`): where the module drew.
    static int drawn_points(const test_support::Screen& lit, const test_support::Screen& dark,
                            const std::function<bool(const Rgb&)>& colour, int dark_tolerance = 8) {
        int count = 0;
        for (uint32_t y = 0; y < lit.height && y < dark.height; y += kSampleStep)
            for (uint32_t x = 0; x < lit.width && x < dark.width; x += kSampleStep)
                if (test_support::near(dark.at(x, y), {0, 0, 0}, dark_tolerance) && colour(lit.at(x, y))) ++count;
        return count;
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

    test_support::ModsFolder mods_;
    std::string battle_ = kBattle;
    int fast_forward_to_ = kFastForwardBeforeAnyModule;
    int load_ = 0;  // the frame on which the battle's gallery starts a module, once known
};
TALVOR_PROGRAM_SUITE(BattleEffectsProgram);

// The fewest sampled points that each module's colour covers on its shot over the black
// of the battle: about half of what it covers in the test's battle (in the wide battle,
// where the player's monster that chooses first frames the camera, half of the least).
constexpr int kMinB008Points = 800;
constexpr int kMinB026Points = 110;
constexpr int kMinB114Points = 250;
constexpr int kMinB055Points = 1400;
constexpr int kMinEchoPoints = 1200;
constexpr int kMinZ037Points = 800;
constexpr int kMinZ048Points = 390;
constexpr int kMinSmokePoints = 200;
constexpr int kMinB108Points = 100;
constexpr int kMinStreakPoints = 45;
constexpr int kMinZ009Points = 590;
constexpr int kMinZoomStrikePoints = 5500;

// Between the rows of the HUD, left of the command menu, the battle without effects
// draws only its monsters: the arena's scenery on this disc draws nothing there.
constexpr uint32_t kFieldTop = 150, kFieldBottom = 360, kFieldRight = 460;
constexpr int kMinMonsterPoints = 400;

int monster_points(const test_support::Screen& shot) {
    int count = 0;
    for (uint32_t y = kFieldTop; y < kFieldBottom && y < shot.height; y += kSampleStep)
        for (uint32_t x = 0; x < kFieldRight && x < shot.width; x += kSampleStep)
            if (!test_support::near(shot.at(x, y), {0, 0, 0}, 24)) ++count;
    return count;
}

TEST_F(BattleEffectsProgram, B008DrawsInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b008"}, {kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    const auto blue = [](const Rgb& p) { return p.b >= 90 && p.b > p.r; };  // the swarm, ribbons and discs
    EXPECT_GE(drawn_points(shots.lit[0], shots.dark[0], blue), kMinB008Points);
    // The battle camera frames the monsters' models.
    EXPECT_GE(monster_points(shots.dark[0]), kMinMonsterPoints);
}

TEST_F(BattleEffectsProgram, B026DrawsItsStreaksInABattleAndTheStubDrawsNothing) {
    // Its 100th frame is a hit frame, with the yellow streaks out.
    const Photographs shots = photograph({"b026"}, {kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    const auto yellow = [](const Rgb& p) { return p.r >= 60 && p.r > p.b + 30; };
    EXPECT_GE(drawn_points(shots.lit[0], shots.dark[0], yellow), kMinB026Points);
}

TEST_F(BattleEffectsProgram, RefractionBeamsRunInABattleAndB114Shows) {
    battle_ = kWideBattle;
    const Photographs shots = photograph({"b114"}, {kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    const auto bluish = [](const Rgb& p) { return p.b >= 60 && p.b >= p.r; };  // the bursts
    EXPECT_GE(drawn_points(shots.lit[0], shots.dark[0], bluish), kMinB114Points);
    test_support::Screen late;
    // b116 is followed to its own end, 219 calls after its start.
    const test_support::ProgramResult b116 = run_module("b116", kShotModuleFrame, true, &late);
    EXPECT_TRUE(has(b116.out, "[fxgallery] b116: started in slot ")) << b116.out;
    EXPECT_TRUE(has(b116.out, " b116 after 219 calls (result 5)")) << b116.out;
}

// The faint grey washes lie over the whole screen, on points that the battle leaves
// exactly black.
bool grey_wash(const Rgb& p, int least) { return p.r >= least && p.r == p.g && p.g == p.b; }

TEST_F(BattleEffectsProgram, B055WashesTheScreenInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b055"}, {kB055WashFrame}, true);
    ASSERT_EQ(shots.dark.size(), 1u);
    EXPECT_TRUE(has(shots.runs[0].out, " b055 after 80 calls (result 5)")) << shots.runs[0].out;
    const auto wash = [](const Rgb& p) { return grey_wash(p, 3); };
    EXPECT_GE(drawn_points(shots.lit[0], shots.dark[0], wash, 1), kMinB055Points);
}

// b080 and b081 share one main; a few frames after the blow (frame 89 of b080,
// 55 of b081) a faint grey wash lies over the whole screen.
TEST_F(BattleEffectsProgram, B080AndB081WashTheScreenAfterTheBlowInABattleAndTheStubDrawsNothing) {
    const std::vector<std::string> modules = {"b080", "b081"};
    const char* const endings[] = {" b080 after 140 calls (result 5)", " b081 after 110 calls (result 5)"};
    const Photographs shots = photograph(modules, {95, 60}, true);
    ASSERT_EQ(shots.dark.size(), modules.size());
    const auto wash = [](const Rgb& p) { return grey_wash(p, 2); };
    for (size_t i = 0; i < modules.size(); ++i) {
        SCOPED_TRACE(modules[i]);
        EXPECT_TRUE(has(shots.runs[i].out, endings[i])) << shots.runs[i].out;
        EXPECT_GE(drawn_points(shots.lit[i], shots.dark[i], wash, 0), kMinEchoPoints) << "the grey wash after the blow";
    }
}

// z037 draws a green-gold ring and stream round the target monster; z048's warm ring
// gathered there washes the screen round it out to white.
TEST_F(BattleEffectsProgram, Z037AndZ048DrawInABattleAndTheStubDrawsNothing) {
    const std::vector<std::string> modules = {"z037", "z048"};
    const Photographs shots = photograph(modules, {kShotModuleFrame, kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), modules.size());
    const auto green_gold = [](const Rgb& p) { return p.g >= 100 && p.g > p.b; };
    const auto white = [](const Rgb& p) { return test_support::near(p, {255, 255, 255}, 40); };
    EXPECT_GE(drawn_points(shots.lit[0], shots.dark[0], green_gold), kMinZ037Points) << "z037";
    EXPECT_GE(drawn_points(shots.lit[1], shots.dark[1], white), kMinZ048Points) << "z048";
}

// The body bolts and the glass tube both ride on the monsters' joints; what shows
// on their 100th frame is b119's bluish smoke and b142's grey shards.
TEST_F(BattleEffectsProgram, FirstPlayableBasicAttacksDrawInABattleAndTheStubDrawsNothing) {
    battle_ = kWideBattle;
    const std::vector<std::string> modules = {"b119", "b142"};
    const Photographs shots = photograph(modules, {kShotModuleFrame, kShotModuleFrame});
    ASSERT_EQ(shots.dark.size(), modules.size());
    const auto grey_blue = [](const Rgb& p) { return p.b >= 40 && p.b > p.r; };
    for (size_t i = 0; i < modules.size(); ++i)
        EXPECT_GE(drawn_points(shots.lit[i], shots.dark[i], grey_blue), kMinSmokePoints) << modules[i];
}

// b108's blows land on the target; on its 60th frame, just after the second blow, the
// pink rays of its spinning star show.
constexpr int kB108RayFrame = 60;

TEST_F(BattleEffectsProgram, B108StrikesInABattleAndTheStubDrawsNothing) {
    const Photographs shots = photograph({"b108"}, {kB108RayFrame});
    ASSERT_EQ(shots.dark.size(), 1u);
    const auto pink = [](const Rgb& p) { return p.r >= 20 && p.r > p.b && p.b > p.g; };
    EXPECT_GE(drawn_points(shots.lit[0], shots.dark[0], pink), kMinB108Points);
}

// b167's streak bursts lean across the screen from the target, bluish for b167, green
// for b168 and purple for b169. z009's shells and cores swarm round the target, and
// on its 80th frame wash the screen round it white.
constexpr int kLeaningFrame = 80;

TEST_F(BattleEffectsProgram, StreakStrikesAndZ009DrawInABattleAndTheStubDrawsNothing) {
    struct Case {
        const char* module;
        Rgb colour;
        int tolerance;
        int least;
    };
    const Case cases[] = {{"b167", {22, 34, 46}, 12, kMinStreakPoints},
                          {"b168", {22, 46, 22}, 12, kMinStreakPoints},
                          {"b169", {46, 22, 40}, 12, kMinStreakPoints},
                          {"z009", {255, 255, 255}, 24, kMinZ009Points}};
    std::vector<std::string> modules;
    for (const Case& m : cases) modules.push_back(m.module);
    const Photographs shots = photograph(modules, std::vector<int>(modules.size(), kLeaningFrame));
    ASSERT_EQ(shots.dark.size(), modules.size());
    for (size_t c = 0; c < modules.size(); ++c) {
        const Case& m = cases[c];
        const auto colour = [&m](const Rgb& p) { return test_support::near(p, m.colour, m.tolerance); };
        EXPECT_GE(drawn_points(shots.lit[c], shots.dark[c], colour), m.least) << m.module << ": the module's colour";
    }
}

// z163 and z181 gather streaks onto the acting monster and zoom the picture of
// it: on their 150th frame grey-brown streaks and the zoomed copies cover the
// black middle of the screen.
constexpr int kZoomStrikeFrame = 150;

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
    test_support::Match start;
    ASSERT_TRUE(test_support::Pattern(R"(\[fxgallery\] b008: started in slot \d at frame (\d+))").search(r.out, start))
        << r.out;
    const std::string frame = start[1];
    std::vector<std::string> slots;
    for (const std::string& module : modules) {
        test_support::Match line;
        ASSERT_TRUE(
            test_support::Pattern("\\[fxgallery\\] " + module + ": started in slot (\\d) at frame " + frame + "\n")
                .search(r.out, line))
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
    const auto grey_brown = [](const Rgb& p) { return p.r >= 40 && p.r >= p.b; };
    for (size_t i = 0; i < modules.size(); ++i)
        EXPECT_GE(drawn_points(shots.lit[i], shots.dark[i], grey_brown), kMinZoomStrikePoints) << modules[i];
}

}  // namespace
