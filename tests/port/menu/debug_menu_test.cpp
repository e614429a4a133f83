// The debug menu's first-scene choice, the boot patch in main.dol, and the
// requests of the settings menu carried out against the game's scene state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/src/settings/settings.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/run_program.h"
#include "tests/support/model_fixture.h"
#include "tools/testdisc/test_disc.h"

namespace {

// A main.dol with one text section (index 0) and one data section (index 7).
std::vector<uint8_t> dol_image(uint32_t text_address, uint32_t text_bytes) {
    std::vector<uint8_t> image(0x100 + text_bytes + 0x40, 0);
    platform::dvd::DolHeader header{};
    header.text_offset[0] = 0x100;
    header.text_address[0] = text_address;
    header.text_size[0] = text_bytes;
    header.data_offset[0] = 0x100 + text_bytes;
    header.data_address[0] = 0x80400000;
    header.data_size[0] = 0x40;
    platform::dvd::write_dol_header(header, image.data());
    return image;
}

class DebugMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // The first scene really enters: the title takes its memory from the base library.
        model_test_memory_anew();
        settings_clear();
        debug_menu_register_settings();
        debug_menu_request(kDebugMenuNone);
        game_state() = GameState{};
        game_fade_layer(0) = FadeLayer{0, 0, 0, 0, 0, 1};
        game_fade_layer(1) = FadeLayer{0, 0, 0, 0, 0, 1};
    }

    // An idle game showing scene at depth.
    static void show(int32_t scene, uint8_t depth) {
        GameState& game = game_state();
        game.scene_cur = static_cast<uint8_t>(scene);
        game.scene_depth = depth;
        game.scene_stack[depth] = static_cast<uint8_t>(scene);
        game.scene_next = 0;
        game.scene_step = 0;
        fade_stop_all();
    }

    std::string printed(const std::function<void()>& f) { return test_support::capture_stdout(f); }

    test_support::TempDir dir_;
};

TEST_F(DebugMenu, FirstSceneIsTheTitleUnlessTheSettingAsksForTheMenu) {
    EXPECT_EQ(printed([] { debug_menu_first_scene(8, 0); }), "");
    EXPECT_EQ(game_state().scene_cur, 8);
    EXPECT_EQ(printed([] { debug_menu_first_scene(5, 1); }), "");  // not the first title: as asked
    EXPECT_EQ(game_state().scene_cur, 5);
    EXPECT_EQ(game_state().scene_depth, 1);

    char error[200];
    ASSERT_TRUE(settings_set_from_text("dev.debug_menu_boot", "true", SettingSource::CommandLine, error, sizeof error));
    game_state() = GameState{};
    EXPECT_EQ(printed([] { debug_menu_first_scene(8, 0); }),
              "[port] debug menu: starting in scene -1 instead of the title (dev.debug_menu_boot)\n");
    EXPECT_EQ(game_state().scene_cur, kSceneNone);
    EXPECT_EQ(game_state().scene_stack[0], kSceneNone);
    EXPECT_EQ(printed([] { debug_menu_first_scene(8, 1); }), "");
    EXPECT_EQ(game_state().scene_cur, 8);
}

TEST_F(DebugMenu, BootPatchInMainDol) {
    std::vector<uint8_t> image = dol_image(0x80003100, 0x100000);
    const size_t at = 0x100 + (0x8008F6FC - 0x80003100);
    EXPECT_EQ(dol_image_has_debug_boot_patch(image.data(), image.size()), 0);
    const uint8_t patch[4] = {0x38, 0x60, 0xFF, 0xFF};
    std::memcpy(&image[at], patch, 4);
    EXPECT_EQ(dol_image_has_debug_boot_patch(image.data(), image.size()), 1);
    EXPECT_EQ(dol_image_has_debug_boot_patch(nullptr, 0), 0);
    EXPECT_EQ(dol_image_has_debug_boot_patch(image.data(), 0x80), 0);  // no whole header
    // A section that claims bytes past the image's end maps nothing.
    std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(at) + 2);
    EXPECT_EQ(dol_image_has_debug_boot_patch(cut.data(), cut.size()), 0);
    // The address outside every section.
    std::vector<uint8_t> small = dol_image(0x80003100, 0x1000);
    EXPECT_EQ(dol_address_to_pointer(small.data(), small.size(), 0x8008F6FC, 4), nullptr);
    EXPECT_EQ(dol_address_to_pointer(small.data(), small.size(), 0x80003100 + 0xFFE, 4), nullptr);  // straddles the end
    EXPECT_EQ(dol_address_to_pointer(small.data(), small.size(), 0x80400010, 4), small.data() + 0x100 + 0x1000 + 0x10);
    // No disc is open here, so the game's first scene is the title.
    EXPECT_EQ(dol_has_debug_boot_patch(), 0);
}

TEST_F(DebugMenu, ForcedSceneChanges) {
    struct Case {
        int32_t target;
        uint8_t scene;
        uint8_t fade_flags;
        int result;
    } cases[] = {
        {-1, 8, 1, 1},   {-1, 254, 1, 0}, {-1, 255, 1, 0}, {8, 0, 1, 1},
        {8, 255, 1, 1},  {8, 8, 1, 0},    {8, 5, 1, 0},    {-1, 6, 0, 0},  // fade 0 not idle
    };
    for (const Case& c : cases) {
        SetUp();
        game_state().scene_cur = c.scene;
        game_state().scene_step = 3;
        game_fade_layer(0).flags = static_cast<uint8_t>(c.fade_flags | 0xF0);
        EXPECT_EQ(debug_menu_force_scene(c.target), c.result) << c.target << " from " << int(c.scene);
        if (c.result == 1) {
            const uint8_t start[8] = {0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C};
            EXPECT_EQ(std::memcmp(&game_fade_layer(0), start, 8), 0);
            EXPECT_EQ(game_fade_layer(0).flags, 0xF0);
            EXPECT_EQ(game_state().scene_cur, kSceneChangePending);
            EXPECT_EQ(game_state().scene_next, static_cast<uint8_t>(c.target));
            EXPECT_EQ(game_state().scene_step, 0);
        } else {
            EXPECT_EQ(game_state().scene_cur, c.scene);
        }
    }
}

TEST_F(DebugMenu, OpenWaitsForAnIdleGameAndNeverOpensInBattle) {
    show(6, 1);
    fade_start(0, 1, 0, 0, 60, nullptr);  // a fade runs
    debug_menu_request(kDebugMenuOpen);
    EXPECT_EQ(printed([] { debug_menu_frame(10); }), "");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuOpen);
    fade_stop(0);
    EXPECT_EQ(printed([] { debug_menu_frame(11); }), "[port] debug menu: frame 11, opening on top of scene 6 (depth 1)\n");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuNone);
    EXPECT_EQ(game_state().scene_next, kSceneNone);
    EXPECT_EQ(game_state().scene_step, 1);

    // A scene change still counting down (its loading text): the request waits.
    show(6, 1);
    game_state().change_phase = 2;
    debug_menu_request(kDebugMenuOpen);
    EXPECT_EQ(printed([] { debug_menu_frame(12); }), "");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuOpen);
    game_state().change_phase = 0;
    EXPECT_EQ(printed([] { debug_menu_frame(13); }), "[port] debug menu: frame 13, opening on top of scene 6 (depth 1)\n");

    // Over a battle, or with the scene stack full, waiting would not help: the request
    // says why once and is dropped, so that a later leave does not stand in for it.
    const struct {
        int32_t scene;
        uint8_t depth;
        const char* said;
    } refused[] = {
        {kSceneBattle, 1,
         "[port] debug menu: frame 5, not opened over scene 3: a battle is running, and it would start again from "
         "the debug values when you came back\n"},
        {kSceneMap, kDebugMenuMaxOpenDepth,
         "[port] debug menu: frame 5, not opened over scene 6: the game's scene stack has no room for it\n"},
    };
    for (const auto& c : refused) {
        show(c.scene, c.depth);
        debug_menu_request(kDebugMenuOpen);
        EXPECT_EQ(printed([] { debug_menu_frame(5); }), c.said);
        EXPECT_EQ(debug_menu_pending_request(), kDebugMenuNone);
        EXPECT_EQ(game_state().scene_step, 0) << "the menu opened";
        EXPECT_EQ(printed([] { debug_menu_frame(6); }), "") << "said twice";
    }
    // A battle still being entered (its scene change runs): the request waits for it.
    show(kSceneMap, 1);
    game_state().change_phase = 2;
    game_state().scene_cur = kSceneBattle;
    debug_menu_request(kDebugMenuOpen);
    EXPECT_EQ(printed([] { debug_menu_frame(7); }), "");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuOpen);

    show(-1, 0);  // already in the menu: the request is done
    debug_menu_frame(4);
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuNone);
}

TEST_F(DebugMenu, LeaveAndConsoleCheats) {
    show(-1, 1);
    game_state().scene_stack[0] = 5;
    debug_menu_request(kDebugMenuLeave);
    EXPECT_EQ(printed([] { debug_menu_frame(30); }), "[port] debug menu: frame 30, leaving scene -1 (pop to 5)\n");
    EXPECT_EQ(game_state().scene_next, 5);
    EXPECT_EQ(game_state().scene_step, -1);
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuNone);

    show(-1, 0);
    debug_menu_request(kDebugMenuLeave);
    EXPECT_EQ(printed([] { debug_menu_frame(31); }),
              "[port] debug menu: frame 31, leaving scene -1 for the title (bottom of the stack)\n");
    EXPECT_EQ(game_state().scene_next, 8);

    show(6, 0);  // leaving when not in the menu: dropped once the game is idle
    debug_menu_request(kDebugMenuLeave);
    EXPECT_EQ(printed([] { debug_menu_frame(32); }), "");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuNone);

    show(8, 0);  // the title runs: replacing it by the title is refused every tick
    debug_menu_request(kDebugMenuReplaceByTitle);
    EXPECT_EQ(printed([] { debug_menu_frame(33); debug_menu_frame(34); }), "");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuReplaceByTitle);

    debug_menu_request(kDebugMenuReplaceByMenu);
    EXPECT_EQ(printed([] { debug_menu_frame(35); }),
              "[port] debug menu: frame 35, console cheat: scene 8 replaced by -1 (depth 0)\n");
    EXPECT_EQ(debug_menu_pending_request(), kDebugMenuNone);
    EXPECT_EQ(game_state().scene_next, kSceneNone);
}

// START pressed on pad 0 leaves the idle debug menu: a pop at depth 1, the title at
// depth 0; held from an earlier frame, or in another scene, it does nothing.
TEST_F(DebugMenu, StartOnPadZeroLeavesTheMenu) {
    test_support::GamePadFrames pads;
    show(-1, 1);
    game_state().scene_stack[0] = 6;
    pads.frame(kPadButtonStart);
    EXPECT_EQ(printed([] { debug_menu_frame(40); }), "[port] debug menu: frame 40, leaving scene -1 (pop to 6)\n");
    EXPECT_EQ(game_state().scene_step, -1);

    show(-1, 0);
    pads.frame(kPadButtonStart);  // held, not pressed again
    EXPECT_EQ(printed([] { debug_menu_frame(41); }), "");
    pads.frame(0);
    pads.frame(kPadButtonStart);
    EXPECT_EQ(printed([] { debug_menu_frame(42); }),
              "[port] debug menu: frame 42, leaving scene -1 for the title (bottom of the stack)\n");
    EXPECT_EQ(game_state().scene_next, 8);

    show(6, 1);
    pads.frame(0);
    pads.frame(kPadButtonStart);
    EXPECT_EQ(printed([] { debug_menu_frame(43); }), "");
    EXPECT_EQ(game_state().scene_step, 0);
}

// The opened disc's main.dol decides on its own: with "li r3, -1" at the first
// scene's load the game starts in the debug menu, without it in the title.
TEST_F(DebugMenu, AnOpenedDiscWithTheBootPatchStartsInTheMenu) {
    std::vector<uint8_t> dol = dol_image(0x80003100, 0x100000);
    for (bool patched : {false, true}) {
        SCOPED_TRACE(patched ? "patched" : "plain");
        if (patched) {
            const uint8_t patch[4] = {0x38, 0x60, 0xFF, 0xFF};
            std::memcpy(&dol[0x100 + (kDebugBootPatchAddress - 0x80003100)], patch, sizeof patch);
        }
        std::string error;
        const std::string path = dir_.file(patched ? "patched.gcm" : "plain.gcm");
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(testdisc::test_disc_content(dol), path, error)) << error;
        ASSERT_TRUE(dvd_open_disc(path.c_str()));
        SetUp();
        const std::string line = printed([] { debug_menu_first_scene(8, 0); });
        dvd_close_disc();
        if (patched) {
            EXPECT_EQ(line,
                      "[port] debug menu: the disc's main.dol has the debug-menu boot patch (li r3, -1 at 0x8008F6FC): "
                      "starting in scene -1\n");
            EXPECT_EQ(game_state().scene_cur, kSceneNone);
        } else {
            EXPECT_EQ(line, "");
            EXPECT_EQ(game_state().scene_cur, 8);
        }
    }
}

}  // namespace
