/*
 * Feeds option texts straight to two parsers and checks both what they store and the exact words
 * of a refusal. The menu script parser returns 0 or -1 and its items are read through
 * menu_script_items(), while the shot parser returns a bool and appends to the options struct it
 * is given. Order matters in both tests: the script's items are read before any bad text is
 * parsed, and the shot list grows from call to call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/src/app/command_line.h"
#include "port/src/frame/game_run.h"
#include "port/src/menu/menu_script.h"

namespace {

TEST(MenuScript, QueuesItemsAndRefusesBadOnes) {
    char message[200];
    ASSERT_EQ(menu_script_parse("10:open,12:tab=mods,20:key=Return,30:key=F1:up,40:capture=start:kb,50:mouse=3:-4,",
                                message, sizeof message),
              0)
        << message;
    const auto& items = menu_script_items();
    // Six entries give seven items, because key=Return becomes a press at frame 20 and a release
    // at 22. The trailing comma adds none. This must be an ASSERT, since the lines below index up
    // to items[6].
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[1].op, MenuScriptOp::Tab);
    EXPECT_EQ(items[1].first_number, 5);
    EXPECT_EQ(items[2].op, MenuScriptOp::KeyDown);
    EXPECT_EQ(items[3].op, MenuScriptOp::KeyUp);
    EXPECT_EQ(items[3].frame, 22) << "a key alone is released two frames later";
    // With :up the entry is a release alone, at its own frame 30 and with no delay added.
    EXPECT_EQ(items[4].op, MenuScriptOp::KeyUp);
    EXPECT_EQ(items[4].frame, 30);
    // Names are stored as numbers: slot start as 7 and kb as 1.
    EXPECT_EQ(items[5].first_number, 7);
    EXPECT_EQ(items[5].second_number, 1);
    EXPECT_EQ(items[6].first_number, 3);
    EXPECT_EQ(items[6].second_number, -4);

    // An empty item between two commas is refused, though one trailing comma is accepted above.
    const std::pair<const char*, const char*> refusals[] = {
        {"10:open,,12:close", "menu script: '' is not FRAME:op"},
        {"5:key=NoSuchKey", "menu script: unknown key 'NoSuchKey'"},
        {"5:capture=start", "menu script: capture expects SLOT:kb|pad (SLOT is a slot id like a, start, lstick_up, or "
                            "menu)"},
        {"5:capture=q:kb", "menu script: unknown slot 'q'"},
        {"5:vpad=down:nothing", "menu script: unknown gamepad button 'nothing'"},
        {"5:vpad=press", "menu script: vpad expects attach, detach, down:<button> or up:<button> (SDL gamepad button "
                         "names)"},
        {"5:debugmenu=x", "menu script: debugmenu=open|leave|raw|rawleave, not 'x'"},
        {"5:mouse=1", "menu script: mouse=X:Y"},
        {"5:dance", "menu script: unknown op 'dance'"},
    };
    for (const auto& [text, expected] : refusals) {
        EXPECT_EQ(menu_script_parse(text, message, sizeof message), -1) << text;
        EXPECT_STREQ(message, expected);
    }
    std::string long_item = "1:toast=" + std::string(160, 'x');
    EXPECT_EQ(menu_script_parse(long_item.c_str(), message, sizeof message), -1);
    EXPECT_STREQ(message, "menu script: item too long");
}

// Every --shot adds to one list, kept in the order given; a refused text adds nothing,
// and a list that would pass its 32 frames is refused instead of cut short.
TEST(ShotFrames, AddUpToOneListOrAreRefusedWhole) {
    PortRunOptions options;
    // The parser appends at shot_count, so the count has to start at zero.
    std::memset(&options, 0, sizeof options);
    char error[kOptionErrorBytes];
    // Captures by reference, so each call copies the list as it stands then.
    const auto frames = [&] {
        return std::vector<int32_t>(options.shot_frames, options.shot_frames + options.shot_count);
    };
    ASSERT_TRUE(port_add_shot_frames(&options, "100,50", error, sizeof error)) << error;
    ASSERT_TRUE(port_add_shot_frames(&options, "0,7,", error, sizeof error)) << error;
    EXPECT_EQ(frames(), (std::vector<int32_t>{100, 50, 0, 7}));
    // The last text is one more than an int32_t can hold. The size stays 4 even for "10,abc",
    // whose first number is good.
    for (const char* text : {"", ",", "5,,6", "-1", "+5", " 5", "5 ", "5x", "10,abc", "20;40", "2147483648"}) {
        EXPECT_FALSE(port_add_shot_frames(&options, text, error, sizeof error)) << text;
        EXPECT_EQ(frames().size(), 4u) << text;
    }
    // 28 frames on top of the 4 already held make exactly 32, which still fits; the single 99
    // after them does not.
    std::string list;
    for (int frame = 1; frame <= 28; ++frame) list += std::to_string(frame) + ",";
    EXPECT_TRUE(port_add_shot_frames(&options, list.c_str(), error, sizeof error)) << error;
    EXPECT_EQ(options.shot_count, kMaxShotFrames);
    EXPECT_FALSE(port_add_shot_frames(&options, "99", error, sizeof error));
    EXPECT_STREQ(error, "--shot: more than 32 frames in all (every --shot adds to one list)");
    EXPECT_EQ(options.shot_count, kMaxShotFrames);
}

}  // namespace
