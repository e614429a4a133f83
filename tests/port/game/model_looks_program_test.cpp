// A model's animated looks in the real program on the synthetic test disc: with
// --debug-models the program shows the disc's first monster model (the showcase
// member, whose body panel changes colour, whose textured panel swaps images and
// whose third panel morphs, all in animation 0) and keeps it on screen. Two
// screenshots some frames apart, taken after its joints' own animation has come
// to rest, differ on the model and nowhere else.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::has;

// Well after the model is shown and its 16-frame sway has ended; five frames
// apart, which is no whole number of its looks' 16-frame loops.
constexpr int kFirstShot = 200, kSecondShot = 205;
constexpr int kChannelTolerance = 24;
// A good part of the panels' few thousand pixels on a 640 x 480 screen.
constexpr int kFewestChangedPixels = 400;

class ModelLooksProgram : public test_support::ProgramTest {};
TALVOR_PROGRAM_SUITE(ModelLooksProgram);

std::string shot_file(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", frame);
    return name;
}

bool dark(const test_support::Rgb& c) { return test_support::near(c, {0, 0, 0}, kChannelTolerance); }

TEST_F(ModelLooksProgram, TheShowcasesMaterialTextureAndShapeMoveOnScreen) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    const std::string folder = dir_.file("shots");
    std::filesystem::create_directories(folder);
    test_support::ProgramOptions options;
    options.timeout_seconds = 240;
    options.env_set["PORT_TURBO"] = "1";  // the shots name game frames
    options.env_set["PORT_DEBUG_MODELS_PERIOD"] = "100000";  // the first model stays
    const std::string last_shot = "[port] screenshot " + folder + "/" + shot_file(kSecondShot);
    options.ready = [last_shot](const test_support::ProgramResult& so_far) { return has(so_far.out, last_shot); };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--debug-menu", "--debug-models", "--shot",
         std::to_string(kFirstShot) + "," + std::to_string(kSecondShot), "--shot-dir", folder},
        data_dir(), options);
    ASSERT_TRUE(r.ready) << "the second screenshot was never taken:\n" << r.out << r.err;
    EXPECT_TRUE(has(r.out, ": model 0x1 shown (")) << r.out;

    test_support::Screen first, second;
    ASSERT_TRUE(test_support::read_png(folder + "/" + shot_file(kFirstShot), &first)) << r.out;
    ASSERT_TRUE(test_support::read_png(folder + "/" + shot_file(kSecondShot), &second)) << r.out;
    ASSERT_EQ(first.width, second.width);
    ASSERT_EQ(first.height, second.height);
    int changed = 0, changed_on_model = 0;
    for (uint32_t y = 0; y < first.height; ++y)
        for (uint32_t x = 0; x < first.width; ++x) {
            const test_support::Rgb &a = first.at(x, y), &b = second.at(x, y);
            if (test_support::near(a, b, kChannelTolerance)) continue;
            ++changed;
            if (!dark(a) && !dark(b)) ++changed_on_model;
        }
    // The colour and the image change on panels that stay where they are (lit in both
    // pictures); only the morph's edge moves over the background.
    EXPECT_GE(changed_on_model, kFewestChangedPixels) << "the model's looks stood still";
    EXPECT_GT(changed_on_model, changed / 2) << changed << " pixels changed";
}

}  // namespace
