// One mod that adds a monster, a mission on a map stage, an arena with props, an
// effect skin and an enemy route, in the real program on the test disc: the new
// mission's map starts and shows the props the mod puts on its stage, a battle in
// the new arena shows the arena's props where the same battle without them is
// black, and an effect whose textures the skin replaces shows the skin's red
// where the unskinned effect is blue. The props are flat magenta quads that no
// light or fog changes, so that a screenshot tells them from anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/battle_first_actor.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/mod_folder.h"
#include "tests/support/model_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/missions.h"
#include "tools/testdisc/test_disc.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint8_t kMagenta[4] = {255, 0, 255, 255};
constexpr int kStage = 0;
constexpr int kArena = 30;

struct Point {
    uint32_t x, y;
};

using test_support::has;

bool magenta(const test_support::Rgb& p) { return test_support::near(p, {255, 0, 255}, 24); }

bool all_magenta(const test_support::Screen& screen, const std::vector<Point>& points) {
    if (screen.width < kWidth || screen.height < kHeight) return false;
    for (const Point& p : points)
        if (!magenta(screen.at(p.x, p.y))) return false;
    return true;
}

// The mission's hub part reaches the world map menu, its map loop waits; enemy unit 0
// stands on the map.
std::vector<uint8_t> mission_script() {
    testdisc::MissionSpec spec;
    spec.placements = {{8, 1, 0, -200, 0}};
    spec.commands = {{0, 0x4C, 0, {{2, 2}}, {}}, {10, 0, 15, {}, {}}};
    spec.entry_a = 0;
    spec.entry_b = 10;
    return testdisc::build_mission_script(spec);
}

// Three quads crossing at a point, each 2 x `scale` wide: one upright facing z, one
// upright facing x and one lying flat, so that a camera looking at the point sees one.
std::string crossed_quads(int first_prop, int group, const char* at, int scale) {
    const char* turns[] = {"[0, 0, 0]", "[0, 90, 0]", "[90, 0, 0]"};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        const std::string prop = "prop." + std::to_string(first_prop + i) + ".";
        text += prop + "asset = 'quad.dat'\n" + prop + "group = " + std::to_string(group) + "\n" + prop + "pos = " +
                at + "\n" + prop + "rot = " + turns[i] + "\n" + prop + "scale = " + std::to_string(scale) + "\n";
    }
    return text + "group." + std::to_string(group) + ".fog = false\n";
}

class ModPackProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The whole test disc (it carries the battle effect textures) with stage 0's map files.
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::put_disc_file(content, "map000_map_000.dat", std::vector<uint8_t>(41248, 0));
        testdisc::put_disc_file(content, "map000W.dat", std::vector<uint8_t>(1236, 0));
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("qz.iso"), error)) << error;
        const std::vector<uint8_t> quad = model_flat_quad_archive(kMagenta);
        mods_.put("pack/quad.dat", std::string(quad.begin(), quad.end()));
        const std::vector<uint8_t> script = mission_script();
        mods_.put("pack/m1.lsc", std::string(script.begin(), script.end()));
        mods_.put("pack/ground.dat", test_support::mod_model_archive());
        std::vector<uint8_t> red_rows;
        for (int i = 0; i < 16 * 16; ++i) red_rows.insert(red_rows.end(), {255, 0, 0, 255});
        const std::vector<uint8_t> red = test_images::png_file({.width = 16, .height = 16}, red_rows);
        mods_.put("pack/red.png", std::string(red.begin(), red.end()));
    }

    // The pack's data: the arena's props and the monster's choice of the skin only when asked for.
    void write_pack(bool arena_props, bool skin = true) {
        std::string toml = "[new_monster.drake]\ndonor = 6\n"
                           "[mission.azmer.22]\nscript = 'm1.lsc'\nkey = 'pack_bog'\ntitle = 'The Bog'\nenemy.0.marshal = 1\nstage = " +
                           std::to_string(kStage) +
                           "\n"
                           "[new_arena." +
                           std::to_string(kArena) +
                           "]\ndonor = 0\nscenery.0 = 'ground.dat'\n"
                           "[enemy_route.a23.0]\nroute.0.points = [[0, 0], [200, 100]]\n"
                           "[effect_skin.red]\n";
        for (int n = 0; n < 66; ++n) toml += "texture." + std::to_string(n) + " = 'red.png'\n";
        // The first actor's basic attack is b008, and it wears the skin when asked for.
        for (const int monster : test_support::kFirstBattleMonsters) {
            toml += "[monster." + std::to_string(monster) + "]\n" + test_support::first_actor_initiative(monster);
            if (monster != test_support::kFirstBattleActor) continue;
            toml += "basic_effect = 8\n";
            if (skin) toml += "effect_skin = 'red'\n";
        }
        // Every placement of the test disc's stage 0 holds a piece: the props take the first one's.
        // Arena 0's moving piece stands beside them as a second group, so that the map has a
        // scenery slot whose animation runs.
        toml += "[props.stage." + std::to_string(kStage) + "]\ngroup.0.place = 0\ngroup.0.replace = true\n" +
                crossed_quads(0, 0, "[0, 10, 0]", 1000) +
                "prop.9.asset = 'battle:0:0'\nprop.9.group = 1\ngroup.1.place = 1\ngroup.1.replace = true\n";
        if (arena_props)
            toml += "[props.arena." + std::to_string(kArena) + "]\n" + crossed_quads(0, 0, "[0, 0, 0]", 200);
        mods_.put("pack/data/content.toml", toml);
    }

    test_support::ProgramResult run(std::vector<std::string> args, const std::function<bool(const std::string&)>& logged,
                                    const std::function<bool(const test_support::Screen&)>& seen,
                                    test_support::Screen* last, int fast_forward_to,
                                    std::map<std::string, std::string> env = {}) {
        test_support::ProgramOptions options;
        options.timeout_seconds = 420;  // a battle on lavapipe on a busy machine
        options.env_set = std::move(env);
        options.ready = [&](const test_support::ProgramResult& so_far) {
            if (!logged(so_far.out)) return false;
            test_support::Screen screen;
            if (!read_screen(&screen)) return false;
            *last = screen;
            return seen(screen);
        };
        args.insert(args.end(), {"--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path(), "--window", "640x480",
                                 "--window-pos", "0,0"});
        test_support::fast_forward_until(fast_forward_to, args);
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }

    test_support::ModsFolder mods_;
};
TALVOR_PROGRAM_SUITE(ModPackProgram);

// The map starts near frame 270 and the enemy sets out on its route near frame 370:
// the screen is looked at once both are logged, so only the frames from 300 on, with
// the map's fade-in, are drawn in full, and the title and the hub before them, the
// game's ticks, are fast-forwarded.
constexpr int kMapFastForwardTo = 300;

TEST_F(ModPackProgram, TheNewMissionsMapStartsWithThePropsOfItsStage) {
    write_pack(false);
    test_support::Screen screen;
    const std::vector<Point> chosen = {{320, 240}, {200, 300}, {440, 300}};
    const test_support::ProgramResult r = run(
        {"--start-mission", "a23,map=1"},
        [](const std::string& out) {
            return has(out, "[missionsel] map=1: the mission's map starts (stage 0)\n") &&
                   has(out, "[routes] a23 enemy 0: ") && has(out, "[scene] slot 0x15 (placement 1) model ");
        },
        [&](const test_support::Screen& s) { return all_magenta(s, chosen); }, &screen, kMapFastForwardTo,
        {{"PORT_SCENE_ANIM_TRACE", "1"}});
    EXPECT_TRUE(has(r.out, "[mods] mission a23 (new, from \"pack\"): key \"pack_bog\"\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[props] props.stage.0 group 0 (\"pack\") fills placement 0 as model ")) << r.out;
    EXPECT_TRUE(has(r.out, "[mods] new monster 187 (0xBB) \"drake\" from \"pack\": donor 6")) << r.out;
    EXPECT_TRUE(has(r.out, "[routes] a23 enemy 0: starts route 0 at (-200, 0), to point 0 (0, 0)\n")) << r.out;
    ASSERT_TRUE(r.ready) << r.out << r.err;
    for (const Point& p : chosen) EXPECT_TRUE(magenta(screen.at(p.x, p.y))) << p.x << "," << p.y;
    EXPECT_TRUE(has(r.out, ": animation set 0 at frame ")) << r.out;
    EXPECT_TRUE(has(r.out, " of 120\n")) << r.out;
}

// The battle is up: the first status window's bar is green.
bool battle_hud(const test_support::Screen& screen) {
    return screen.width >= kWidth && test_support::near(screen.at(135, 60), {0, 128, 0}, 24);
}

// The battle's status windows come up near frame 150, and its arena's records load
// after frame 60: the screen is looked at only then, so the frames from 90 on are drawn
// in full and the battle's start before them, the game's ticks, is fast-forwarded.
constexpr int kBattleFastForwardTo = 90;

TEST_F(ModPackProgram, TheNewArenasPropsShowInABattleWhereTheSameBattleWithoutThemIsBlack) {
    const std::vector<Point> chosen = {{320, 240}, {250, 200}, {400, 280}};
    const std::map<std::string, std::string> env = {{"PORT_TRACE_MODS", "1"}, {"PORT_PROPS_TRACE", "1"}};
    write_pack(true);
    test_support::Screen with, without;
    const test_support::ProgramResult r = run(
        {"--start-battle", std::to_string(kArena)},
        [](const std::string& out) { return has(out, "[props] trace slot 0x15 model "); },
        [&](const test_support::Screen& s) { return battle_hud(s) && all_magenta(s, chosen); }, &with,
        kBattleFastForwardTo, env);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[props] props.arena.30 group 0 (\"pack\") fills placement 1 as model ")) << r.out;
    EXPECT_TRUE(has(r.out, "[props]   copy 2: flags 0x")) << r.out;

    write_pack(false);
    const test_support::ProgramResult plain = run(
        {"--start-battle", std::to_string(kArena)},
        [](const std::string& out) { return has(out, "Model/BATTLE30.MRG record 0 <- "); }, battle_hud, &without,
        kBattleFastForwardTo, env);
    ASSERT_TRUE(plain.ready) << plain.out << plain.err;
    EXPECT_FALSE(has(plain.out, "[props] trace slot")) << plain.out;
    for (const Point& p : chosen) {
        EXPECT_TRUE(magenta(with.at(p.x, p.y))) << p.x << "," << p.y;
        EXPECT_TRUE(test_support::near(without.at(p.x, p.y), {0, 0, 0}, 8)) << p.x << "," << p.y;
    }
}

// The skin binds to the effect of a monster that acts in the battle: the pack makes the
// same one act first in every run, so the gallery plays b008 while it waits for its command.
// About half of the sampled points at which the skin recolours b008 in this battle.
constexpr int kMinRecolouredPoints = 90;
// Before the first actor's command wait, where the gallery starts its module.
constexpr int kFastForwardBeforeTheGallery = 300;

TEST_F(ModPackProgram, TheSkinShowsOnAnEffectWhoseTexturesItReplaces) {
    const auto gallery = [&](bool skin, test_support::Screen* shot) {
        write_pack(false, skin);
        const std::string folder = dir_.file(skin ? "skinned" : "plain");
        std::filesystem::create_directories(folder);
        test_support::ProgramOptions options;
        options.timeout_seconds = 420;  // a battle on lavapipe on a busy machine
        options.env_set = {{"PORT_FX_GALLERY", folder}, {"PORT_FX_GALLERY_MODS", "b008"},
                           {"PORT_FX_GALLERY_SHOTS", "100"}, {"PORT_TRACE_EFFECTS", "1"},
                           // The shot is the gallery's own, taken on a counted frame: no need to keep time.
                           {"PORT_TURBO", "1"}};
        // The gallery's shot of frame 100 is saved before its b008 ends (after 161 frames); a
        // monster's own b008 in the battle may end before the gallery starts.
        options.ready = [](const test_support::ProgramResult& so_far) {
            const size_t started = so_far.out.find("[fxgallery] b008: started");
            return started != std::string::npos && so_far.out.find(" b008 after ", started) != std::string::npos;
        };
        std::vector<std::string> args = {"--disc",         dir_.file("qz.iso"), "--mods-dir", mods_.path(),
                                         "--start-battle", "0,time=night,enemy=1", "--effects", "c",
                                         "--window",       "640x480"};
        // The gallery starts b008 once the first actor waits for its command, near frame
        // 350 of this battle: every frame of the module up to its shot is drawn in full,
        // and the battle's opening before it, the game's ticks, is fast-forwarded.
        test_support::fast_forward_until(kFastForwardBeforeTheGallery, args);
        const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
        EXPECT_TRUE(test_support::read_png(folder + "/b008_1.png", shot)) << r.out << r.err;
        return r;
    };
    test_support::Screen skinned, plain;
    const test_support::ProgramResult r = gallery(true, &skinned);
    EXPECT_TRUE(has(r.out, " b008 (b008) arg 0 b 0x100 c 0x1 -> 0 ")) << r.out;
    EXPECT_TRUE(has(r.out, ", monster " + std::to_string(test_support::kFirstBattleActor) +
                               " (module made for another model), skin red\n"))
        << r.out;
    const test_support::ProgramResult p = gallery(false, &plain);
    EXPECT_FALSE(has(p.out, ", skin red")) << p.out;
    ASSERT_EQ(skinned.width, kWidth);
    ASSERT_EQ(plain.width, kWidth);
    ASSERT_EQ(skinned.height, plain.height);
    // Both runs show the same battle on the same frame: wherever b008 lands, its own blue
    // in the plain run turns red in the skinned one. Every fourth pixel across and down.
    int recoloured = 0;
    for (uint32_t y = 0; y < plain.height; y += 4)
        for (uint32_t x = 0; x < plain.width; x += 4) {
            const test_support::Rgb blue = plain.at(x, y), red = skinned.at(x, y);
            if (blue.b >= 90 && blue.b > blue.r && red.r > red.b) ++recoloured;
        }
    EXPECT_GE(recoloured, kMinRecolouredPoints) << "b008's blue turned to the skin's red";
}

}  // namespace
