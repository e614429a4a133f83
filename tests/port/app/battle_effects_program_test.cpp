// Battle effects in the real program on the whole test disc: with --effects c a
// battle runs b008 or b026 (the effect gallery starts it in the battle that
// --start-battle pushes) and its prims cover chosen points of the screenshot
// taken while it lands; with --effects stub the same battle runs the stub in its
// place, which ends at once and draws nothing, so those points stay black. The
// refraction beams run the same way; the test disc's monsters have no models, so
// their points all stand at the origin, where b114's bursts still show and
// b116's do not reach the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

// The module starts at game frame 515 (the gallery waits for the battle to
// settle); the 100th frame of b008 and of b026 lies in the part of the run that lands.
constexpr const char* kShotFrame = "615";
// After b116 has ended, 219 calls from its start at frame 515.
constexpr const char* kLateShotFrame = "760";

// Points of the 640 x 480 screen that b008's swarm, ribbons and discs cover,
// and that the battle leaves black without them.
struct Point {
    uint32_t x, y;
};
constexpr Point kChosen[] = {{60, 250}, {200, 250}, {330, 300}, {400, 200}, {150, 150}};
// Points that b114's bursts at the origin cover on its 100th frame.
constexpr Point kBeamChosen[] = {{150, 300}, {250, 250}, {300, 350}};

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

    // A battle in which the gallery starts `module`, with a screenshot at `frame`.
    test_support::ProgramResult run_module(const std::string& module, const std::string& effects,
                                           test_support::Screen* shot, const std::string& frame = kShotFrame) {
        test_support::ProgramOptions options;
        options.timeout_seconds = 240;
        options.env_set["PORT_FX_GALLERY"] = dir_.path();
        options.env_set["PORT_FX_GALLERY_MODS"] = module;
        options.env_set["PORT_TRACE_EFFECTS"] = "1";
        options.env_set["PORT_FX_GALLERY_SHOTS"] = "100";  // the gallery's own shot, at kShotFrame too
        options.ready = [](const test_support::ProgramResult& so_far) { return has(so_far.out, "[port] screenshot "); };
        const std::string folder = dir_.file(module + "_" + effects);
        const test_support::ProgramResult r = test_support::run_talvor(
            {"--disc", dir_.file("qz.iso"), "--start-battle", "0,time=night,enemy=1", "--effects", effects,
             "--window", "640x480", "--shot", frame, "--shot-dir", folder},
            data_dir(), options);
        const std::string file = "frame_00" + frame + ".png";
        EXPECT_TRUE(test_support::read_png(folder + "/" + file, shot)) << r.out << r.err;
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

TEST_F(BattleEffectsProgram, RefractionBeamsRunInABattleAndB114Shows) {
    test_support::Screen with_c, with_stub;
    const test_support::ProgramResult c = run_module("b114", "c", &with_c);
    EXPECT_TRUE(has(c.out, "[fxgallery] b114: started in slot ")) << c.out;
    run_module("b114", "stub", &with_stub);
    ASSERT_EQ(with_c.width, 640u);
    ASSERT_EQ(with_stub.width, 640u);
    for (const Point& p : kBeamChosen) {
        const test_support::Rgb lit = with_c.at(p.x, p.y), dark = with_stub.at(p.x, p.y);
        EXPECT_GE(lit.b, 150) << p.x << "," << p.y << ": b114's bluish bursts";
        EXPECT_GE(lit.b, lit.r) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(dark, {0, 0, 0}, 8)) << p.x << "," << p.y << ": nothing drawn there";
    }
    test_support::Screen late;
    const test_support::ProgramResult b116 = run_module("b116", "c", &late, kLateShotFrame);
    EXPECT_TRUE(has(b116.out, "[fxgallery] b116: started in slot ")) << b116.out;
    EXPECT_TRUE(has(b116.out, " b116 after 219 calls (result 5)")) << b116.out;
}

}  // namespace
