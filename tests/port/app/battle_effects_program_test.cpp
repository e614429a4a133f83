// Battle effects in the real program on the whole test disc: with --effects c a
// battle runs b008 or b026 (the effect gallery starts it in the battle that
// --start-battle pushes) and its prims cover chosen points of the screenshot
// taken while it lands; with --effects stub the same battle runs the stub in its
// place, which ends at once and draws nothing, so those points stay black.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

// The module starts at game frame 515 (the gallery waits for the battle to
// settle); the 100th frame of b008 and of b026 lies in the part of the run that
// lands; b055 ticks every other frame and strikes on its 27th tick.
constexpr int32_t kModuleStart = 515;
constexpr int32_t kLandingFrame = 100;
constexpr int32_t kB055BlowFrame = 64;

// Points of the 640 x 480 screen that b008's swarm, ribbons and discs cover,
// and that the battle leaves black without them.
struct Point {
    uint32_t x, y;
};
constexpr Point kChosen[] = {{60, 250}, {200, 250}, {330, 300}, {400, 200}, {150, 150}};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

    // A battle in which the gallery starts `module`, with a screenshot at the module's frame `frame`.
    test_support::ProgramResult run_module(const std::string& module, const std::string& effects,
                                           test_support::Screen* shot, int32_t frame = kLandingFrame) {
        const std::string shot_frame = std::to_string(kModuleStart + frame);
        char shot_file[32];
        std::snprintf(shot_file, sizeof shot_file, "frame_%05d.png", kModuleStart + frame);
        test_support::ProgramOptions options;
        options.timeout_seconds = 240;
        options.env_set["PORT_FX_GALLERY"] = dir_.path();
        options.env_set["PORT_FX_GALLERY_MODS"] = module;
        options.env_set["PORT_FX_GALLERY_SHOTS"] = std::to_string(frame);  // the gallery's own shot, at the same frame
        options.ready = [](const test_support::ProgramResult& so_far) { return has(so_far.out, "[port] screenshot "); };
        const std::string folder = dir_.file(module + "_" + effects);
        const test_support::ProgramResult r = test_support::run_talvor(
            {"--disc", dir_.file("qz.iso"), "--start-battle", "0,time=night,enemy=1", "--effects", effects,
             "--window", "640x480", "--shot", shot_frame, "--shot-dir", folder},
            data_dir(), options);
        EXPECT_TRUE(test_support::read_png(folder + "/" + shot_file, shot)) << r.out << r.err;
        return r;
    }
};

TEST_F(BattleEffectsProgram, B008DrawsInABattleAndTheStubDrawsNothing) {
    test_support::Screen with_c, with_stub;
    const test_support::ProgramResult c = run_module("b008", "c", &with_c);
    EXPECT_TRUE(has(c.out, "[fxgallery] b008: started in slot ")) << c.out;
    const test_support::ProgramResult stub = run_module("b008", "stub", &with_stub);
    EXPECT_TRUE(has(stub.out, "[fxgallery] b008: finished inside the start call")) << stub.out;
    ASSERT_EQ(with_c.width, 640u);
    ASSERT_EQ(with_stub.width, 640u);
    for (const Point& p : kChosen) {
        const test_support::Rgb lit = with_c.at(p.x, p.y), dark = with_stub.at(p.x, p.y);
        EXPECT_GE(lit.b, 240) << p.x << "," << p.y << ": b008's blue";
        EXPECT_GT(lit.b, lit.r) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
}

// b026's streaks, yellow where they overshoot the target, cover these points
// of its 100th frame (a hit frame); the battle leaves them black without it.
constexpr Point kB026Chosen[] = {{630, 460}, {620, 470}, {630, 470}, {590, 460}, {610, 460}};

TEST_F(BattleEffectsProgram, B026DrawsItsStreaksInABattleAndTheStubDrawsNothing) {
    test_support::Screen with_c, with_stub;
    const test_support::ProgramResult c = run_module("b026", "c", &with_c);
    EXPECT_TRUE(has(c.out, "[fxgallery] b026: started in slot ")) << c.out;
    const test_support::ProgramResult stub = run_module("b026", "stub", &with_stub);
    EXPECT_TRUE(has(stub.out, "[fxgallery] b026: finished inside the start call")) << stub.out;
    ASSERT_EQ(with_c.width, 640u);
    ASSERT_EQ(with_stub.width, 640u);
    for (const Point& p : kB026Chosen) {
        const test_support::Rgb lit = with_c.at(p.x, p.y), dark = with_stub.at(p.x, p.y);
        EXPECT_GE(lit.r, 80) << p.x << "," << p.y << ": b026's yellow";
        EXPECT_GT(lit.r, lit.b + 30) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
}

// b055's bouncing sprites, a few ticks after the blow, cover these points; the
// battle leaves them black without it.
constexpr Point kB055Chosen[] = {{168, 225}, {490, 10}, {360, 10}};

TEST_F(BattleEffectsProgram, B055StrikesInABattleAndTheStubDrawsNothing) {
    test_support::Screen with_c, with_stub;
    const test_support::ProgramResult c = run_module("b055", "c", &with_c, kB055BlowFrame);
    EXPECT_TRUE(has(c.out, "[fxgallery] b055: started in slot ")) << c.out;
    const test_support::ProgramResult stub = run_module("b055", "stub", &with_stub, kB055BlowFrame);
    EXPECT_TRUE(has(stub.out, "[fxgallery] b055: finished inside the start call")) << stub.out;
    ASSERT_EQ(with_c.width, 640u);
    ASSERT_EQ(with_stub.width, 640u);
    for (const Point& p : kB055Chosen) {
        const test_support::Rgb lit = with_c.at(p.x, p.y), dark = with_stub.at(p.x, p.y);
        EXPECT_GE(lit.r, 100) << p.x << "," << p.y << ": b055's red sprites";
        EXPECT_GT(lit.r, lit.g + 40) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
}

}  // namespace
