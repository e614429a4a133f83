// The menu library's glue without a window: its file layer over SDL streams, its
// file names, frames and snapshots, and the cursor-change latch.
#include <gtest/gtest.h>

#include <SDL3/SDL_iostream.h>

#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/imgui/imgui_glue.h"
#include "platform/start/platform.h"
#include "tests/support/run_program.h"

namespace {

TEST(ImguiFiles, ReadWriteSizeAndCloseOverSdlStreams) {
    test_support::TempDir dir;
    const std::string path = dir.file("data.bin");
    ImFileHandle out = ImFileOpen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const char bytes[18] = "abcdefghijklmnopq";
    EXPECT_EQ(ImFileWrite(bytes, 6, 3, out), 3u);
    EXPECT_EQ(ImFileWrite(bytes, 0, 3, out), 0u);
    EXPECT_EQ(ImFileWrite(nullptr, 1, 3, out), 0u);
    EXPECT_TRUE(ImFileClose(out));

    ImFileHandle in = ImFileOpen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ImFileGetSize(in), 18u);
    char buffer[40] = {};
    EXPECT_EQ(ImFileRead(buffer, 4, 10, in), 4u);  // 18 bytes hold 4 whole items of 4
    EXPECT_EQ(std::string(buffer, 18), std::string(bytes, 18));
    EXPECT_EQ(ImFileRead(buffer, 4, 0, in), 0u);
    EXPECT_TRUE(ImFileClose(in));

    EXPECT_EQ(ImFileOpen(nullptr, "rb"), nullptr);
    EXPECT_EQ(ImFileOpen(path.c_str(), nullptr), nullptr);
    EXPECT_EQ(ImFileOpen(dir.file("missing").c_str(), "rb"), nullptr);
    EXPECT_TRUE(ImFileClose(nullptr));
    EXPECT_EQ(ImFileGetSize(nullptr), ~ImU64{0});
}

class ImguiGlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformConfig& cfg = platform::mutable_config();
        cfg = PlatformConfig{};
        user_ = dir_.path() + "/user";
        cache_ = dir_.path() + "/cache";
        cfg.userPath = user_.c_str();
        cfg.cachePath = cache_.c_str();
        platform::imgui::create_context();
        ImGui::GetIO().Fonts->Build();
    }
    void TearDown() override {
        platform::imgui::shutdown();
        platform::mutable_config() = PlatformConfig{};
    }
    test_support::TempDir dir_;
    std::string user_, cache_;
};

TEST_F(ImguiGlueTest, FileNamesFollowTheUserAndCacheFolders) {
    EXPECT_EQ(std::string(ImGui::GetIO().IniFilename), user_ + "/imgui.ini");
    EXPECT_EQ(std::string(ImGui::GetIO().LogFilename), cache_ + "/imgui.log");
}

TEST_F(ImguiGlueTest, FramesTakeTheSdkSizesAndSnapshotsOwnTheirLists) {
    PlatformWindowSize size{};  // a window of 0 x 0 points
    platform::imgui::new_frame(size);
    EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, 1.0f);
    EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.y, 1.0f);
    platform::imgui::DrawDataRef empty = platform::imgui::take_draw_data();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->header.CmdListsCount, 0);

    size = {640, 480, 1280, 960, 1280, 960, 2.0f};
    platform::imgui::DrawDataRef first;
    for (int frame = 0; frame < 2; ++frame) {  // a new window shows from its second frame
        platform::imgui::new_frame(size);
        EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 640.0f);
        EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.y, 2.0f);
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::Begin("Snapshot");
        ImGui::Text("text");
        ImGui::End();
        first = platform::imgui::take_draw_data();
    }
    ASSERT_GT(first->header.CmdListsCount, 0);
    EXPECT_EQ(first->header.FramebufferScale.x, 2.0f);
    const ImDrawList* live = ImGui::GetDrawData()->CmdLists[0];
    const ImDrawList* copy = first->header.CmdLists[0];
    EXPECT_NE(copy, live);
    EXPECT_EQ(copy->VtxBuffer.Size, live->VtxBuffer.Size);
    const int vertices = copy->VtxBuffer.Size;

    // The next library frame leaves the snapshot as it was.
    platform::imgui::new_frame(size);
    platform::imgui::take_draw_data();
    EXPECT_EQ(first->header.CmdLists[0]->VtxBuffer.Size, vertices);
}

TEST_F(ImguiGlueTest, CursorSuppressionClearsOnlyWhatItSet) {
    ImGuiIO& io = ImGui::GetIO();
    platform::imgui::suppress_cursor_changes(true);
    EXPECT_NE(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange, 0);
    platform::imgui::suppress_cursor_changes(false);
    EXPECT_EQ(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange, 0);

    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // set by someone else
    platform::imgui::suppress_cursor_changes(true);
    platform::imgui::suppress_cursor_changes(false);
    EXPECT_NE(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange, 0);
}

// With keyboard navigation on, as the menu sets it, the library focuses its implicit
// window on the first frame; the keyboard must not be claimed for it, or a key pressed
// in the next frame goes to the menu layer and never reaches the game.
TEST_F(ImguiGlueTest, OnlyAFocusedWindowClaimsTheKeyboard) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    const PlatformWindowSize size{640, 480, 640, 480, 640, 480, 1.0f};
    for (int frame = 0; frame < 4; ++frame) {
        platform::imgui::new_frame(size);
        EXPECT_FALSE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceKeyboard)) << "frame " << frame;
        platform::imgui::take_draw_data();
    }
    for (int frame = 0; frame < 2; ++frame) {
        platform::imgui::new_frame(size);
        if (frame == 0) ImGui::SetNextWindowFocus();
        ImGui::Begin("Menu");
        ImGui::Button("Row");
        ImGui::End();
        platform::imgui::take_draw_data();
    }
    platform::imgui::new_frame(size);
    EXPECT_TRUE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceKeyboard));
    platform::imgui::take_draw_data();
}

SDL_Event key_event(SDL_Keycode key, bool down, SDL_Keymod mods) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.key = key;
    e.key.mod = mods;
    e.key.down = down;
    return e;
}

// A combination typed quickly, or while the frames run slowly, brings its modifier's
// release in the frame of its key's press, and may split anywhere across frames: the
// key's press is read with the modifiers it was pressed with, and every key is let go
// a few frames on.
TEST_F(ImguiGlueTest, AModifierLetGoInTheFrameOfAKeysPressStillHoldsForThatPress) {
    const PlatformWindowSize size{640, 480, 640, 480, 640, 480, 1.0f};
    const SDL_Keymod ctrl = SDL_KMOD_LCTRL, ctrl_shift = SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT, alt = SDL_KMOD_LALT;
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
        ImGuiKey key;
        bool ctrl, shift, alt;
    } cases[] = {
        {"Alt+Enter",
         {key_event(SDLK_LALT, true, alt), key_event(SDLK_RETURN, true, alt), key_event(SDLK_LALT, false, 0),
          key_event(SDLK_RETURN, false, 0)},
         ImGuiKey_Enter, false, false, true},
        {"Ctrl+Shift+Tab",
         {key_event(SDLK_LCTRL, true, ctrl), key_event(SDLK_LSHIFT, true, ctrl_shift),
          key_event(SDLK_TAB, true, ctrl_shift), key_event(SDLK_LSHIFT, false, ctrl), key_event(SDLK_LCTRL, false, 0),
          key_event(SDLK_TAB, false, 0)},
         ImGuiKey_Tab, true, true, false},
        {"Enter, then Alt pressed at once",
         {key_event(SDLK_RETURN, true, 0), key_event(SDLK_LALT, true, alt), key_event(SDLK_RETURN, false, alt),
          key_event(SDLK_LALT, false, 0)},
         ImGuiKey_Enter, false, false, false},
    };
    for (const auto& c : cases) {
        // Every place where a frame may begin among the events.
        for (size_t split = 0; split < c.events.size(); ++split) {
            SCOPED_TRACE(testing::Message() << c.what << ", a frame after event " << split);
            int presses = 0;
            const auto frame = [&] {
                platform::imgui::new_frame(size);
                const ImGuiIO& io = ImGui::GetIO();
                if (ImGui::IsKeyPressed(c.key, false)) {
                    ++presses;
                    EXPECT_EQ(io.KeyCtrl, c.ctrl);
                    EXPECT_EQ(io.KeyShift, c.shift);
                    EXPECT_EQ(io.KeyAlt, c.alt);
                }
                platform::imgui::take_draw_data();
            };
            frame();
            for (size_t i = 0; i < c.events.size(); ++i) {
                if (i == split) frame();
                platform::imgui::layer_handle_event(platform::imgui::kDeviceKeyboard, 0, &c.events[i]);
            }
            for (int i = 0; i < 6; ++i) frame();
            EXPECT_EQ(presses, 1);
            const ImGuiIO& io = ImGui::GetIO();
            EXPECT_FALSE(ImGui::IsKeyDown(c.key)) << "the key was never let go";
            EXPECT_FALSE(io.KeyCtrl || io.KeyShift || io.KeyAlt) << "a modifier was never let go";
        }
    }
}

SDL_Event pointer_motion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The library tells whether it wants the mouse only at its next frame. The pointer that
// comes onto the menu's window is the menu's at once, so that the press coming with it
// in the same frame is the menu's alone from its start (the router cancels a press whose
// holder begins to claim the mouse later); beside the window, on a window that takes no
// inputs (a note over the game, a tooltip), or once the menu is no longer drawn, it is not.
TEST_F(ImguiGlueTest, ThePointerComingOntoTheMenuIsTheMenusBeforeTheNextFrame) {
    const PlatformWindowSize size{640, 480, 640, 480, 640, 480, 1.0f};
    const auto frame = [&](bool menu) {
        platform::imgui::new_frame(size);
        if (menu) {
            ImGui::SetNextWindowPos(ImVec2(20, 20));
            ImGui::SetNextWindowSize(ImVec2(200, 300));
            ImGui::Begin("Menu");
            ImGui::Button("Help");
            ImGui::End();
        }
        ImGui::SetNextWindowPos(ImVec2(300, 20));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("Note", nullptr, ImGuiWindowFlags_NoInputs);
        ImGui::Text("The disc could not be read.");
        ImGui::End();
        ImGui::SetNextWindowPos(ImVec2(300, 200));
        ImGui::BeginTooltip();
        ImGui::Text("A tip");
        ImGui::EndTooltip();
        platform::imgui::take_draw_data();
    };
    for (int i = 0; i < 3; ++i) frame(true);  // a new window shows from its second frame
    ASSERT_FALSE(ImGui::GetIO().WantCaptureMouse) << "no pointer yet";
    const struct {
        const char* where;
        float x, y;
        bool wanted;
    } cases[] = {
        {"on the button", 40, 45, true},
        {"on the window's bare part", 200, 300, true},
        {"beside the window", 400, 200, false},
        {"below it", 100, 400, false},
        {"on the note", 400, 70, false},
        {"on the tooltip", 305, 205, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const SDL_Event motion = pointer_motion(c.x, c.y);
        EXPECT_EQ(platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, 0, &motion), c.wanted);
        EXPECT_EQ(platform::imgui::layer_wants_capture(platform::imgui::kDeviceMouse), c.wanted);
    }
    // A press keeps the side it began on until it is let go, also when it is dragged
    // across before the next frame (the router would cancel the game's held press).
    const auto press = [](bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.down = down;
        e.button.x = x;
        e.button.y = y;
        return platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, 0, &e);
    };
    const auto move = [](float x, float y) {
        const SDL_Event e = pointer_motion(x, y);
        return platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, 0, &e);
    };
    EXPECT_FALSE(press(true, 400, 200)) << "a press on the game";
    EXPECT_FALSE(move(40, 45)) << "dragged onto the menu";
    EXPECT_FALSE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceMouse));
    EXPECT_FALSE(press(false, 40, 45)) << "its release is the game's too";
    EXPECT_TRUE(move(41, 45)) << "let go on the menu";
    EXPECT_TRUE(press(true, 41, 45)) << "a press on the menu";
    EXPECT_TRUE(move(400, 200)) << "dragged off it";
    EXPECT_TRUE(press(false, 400, 200)) << "its release is the menu's too";
    EXPECT_FALSE(move(401, 200)) << "let go off it";

    // A mouse let go has no place: the menu does not want it until it moves again.
    const SDL_Event on = pointer_motion(40, 45);
    platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, 0, &on);
    platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, platform::imgui::kEventDeviceReleased, nullptr);
    EXPECT_FALSE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceMouse));

    // The menu closed: where it stood, the pointer is the game's again.
    const SDL_Event off = pointer_motion(400, 400);
    platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, 0, &off);
    frame(false);
    frame(false);
    EXPECT_FALSE(platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse, 0, &on));
    EXPECT_FALSE(platform::imgui::layer_wants_capture(platform::imgui::kDeviceMouse));
}

// The library takes a frame's events after a pointer move that follows a key change
// a frame later, and the keys behind it with them: a player moving the mouse between
// two Alt+Enters, however the events fall into frames, still gives each Enter its Alt
// (the Alt let go after it never comes in its frame).
TEST_F(ImguiGlueTest, APointerMovedAmongTheKeysLeavesEachPressItsModifiers) {
    const PlatformWindowSize size{640, 480, 640, 480, 640, 480, 1.0f};
    const SDL_Keymod alt = SDL_KMOD_LALT;
    SDL_Event moved{};
    moved.type = SDL_EVENT_MOUSE_MOTION;
    moved.motion.y = 120;
    std::vector<SDL_Event> events = {
        key_event(SDLK_LALT, true, alt), key_event(SDLK_RETURN, true, alt), key_event(SDLK_LALT, false, 0), moved,
        key_event(SDLK_RETURN, false, 0), key_event(SDLK_LALT, true, alt), key_event(SDLK_RETURN, true, alt),
        key_event(SDLK_LALT, false, 0), key_event(SDLK_RETURN, false, 0)};
    // Every way of cutting the events into frames: bit i of the mask, a frame after event i.
    for (uint32_t cuts = 0; cuts < (1u << (events.size() - 1)); ++cuts) {
        SCOPED_TRACE(testing::Message() << "frames cut after events (mask) " << cuts);
        events[3].motion.x = static_cast<float>(100 + cuts);  // a move each time: the library drops a repeated position
        int presses = 0, pressed_without_alt = 0;
        const auto frame = [&] {
            platform::imgui::new_frame(size);
            if (ImGui::IsKeyPressed(ImGuiKey_Enter, false)) {
                ++presses;
                if (!ImGui::GetIO().KeyAlt) ++pressed_without_alt;
            }
            platform::imgui::take_draw_data();
        };
        frame();
        for (size_t i = 0; i < events.size(); ++i) {
            const uint32_t device = events[i].type == SDL_EVENT_MOUSE_MOTION ? platform::imgui::kDeviceMouse
                                                                             : platform::imgui::kDeviceKeyboard;
            platform::imgui::layer_handle_event(device, 0, &events[i]);
            if (i + 1 < events.size() && (cuts & (1u << i)) != 0) frame();
        }
        for (int i = 0; i < 8; ++i) frame();
        EXPECT_EQ(presses, 2);
        EXPECT_EQ(pressed_without_alt, 0);
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_Enter) || ImGui::GetIO().KeyAlt) << "a key was never let go";
        if (HasFailure()) break;
    }
}

// As the window loses the focus the keys held down are let go, and their releases may
// be held behind a press the library has not taken yet. The focus lost and found again
// before the next frame lets go of nothing in the library, so only those releases do;
// a press held from before the loss never comes after it.
TEST_F(ImguiGlueTest, KeysLetGoAsTheFocusGoesAreLetGoInTheLibrary) {
    const PlatformWindowSize size{640, 480, 640, 480, 640, 480, 1.0f};
    const SDL_Keymod alt = SDL_KMOD_LALT;
    SDL_Event lost{}, gained{};
    lost.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    gained.type = SDL_EVENT_WINDOW_FOCUS_GAINED;
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
    } cases[] = {
        {"Alt+Enter let go, the focus lost and found",
         {key_event(SDLK_LALT, true, alt), key_event(SDLK_RETURN, true, alt), key_event(SDLK_LALT, false, 0),
          key_event(SDLK_RETURN, false, 0), lost, gained}},
        {"Alt+Enter let go, the focus lost",
         {key_event(SDLK_LALT, true, alt), key_event(SDLK_RETURN, true, alt), key_event(SDLK_LALT, false, 0),
          key_event(SDLK_RETURN, false, 0), lost}},
        {"Enter, then Alt+Tab pressed, the focus lost",
         {key_event(SDLK_RETURN, true, 0), key_event(SDLK_LALT, true, alt), key_event(SDLK_TAB, true, alt), lost}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::imgui::new_frame(size);
        platform::imgui::take_draw_data();
        for (const SDL_Event& e : c.events) {
            if (e.type == SDL_EVENT_KEY_DOWN || e.type == SDL_EVENT_KEY_UP)
                platform::imgui::layer_handle_event(platform::imgui::kDeviceKeyboard, 0, &e);
            else
                platform::imgui::process_event(e);
        }
        for (int i = 0; i < 6; ++i) {
            platform::imgui::new_frame(size);
            platform::imgui::take_draw_data();
        }
        const ImGuiIO& io = ImGui::GetIO();
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_Enter) || ImGui::IsKeyDown(ImGuiKey_Tab)) << "a key stayed down";
        EXPECT_FALSE(io.KeyAlt || ImGui::IsKeyDown(ImGuiKey_LeftAlt)) << "Alt stayed down";
        // And Enter pressed again is a press.
        const SDL_Event press = key_event(SDLK_RETURN, true, 0), release = key_event(SDLK_RETURN, false, 0);
        platform::imgui::layer_handle_event(platform::imgui::kDeviceKeyboard, 0, &press);
        platform::imgui::new_frame(size);
        EXPECT_TRUE(ImGui::IsKeyPressed(ImGuiKey_Enter, false));
        platform::imgui::take_draw_data();
        platform::imgui::layer_handle_event(platform::imgui::kDeviceKeyboard, 0, &release);
        platform::imgui::process_event(gained);
        for (int i = 0; i < 2; ++i) {
            platform::imgui::new_frame(size);
            platform::imgui::take_draw_data();
        }
    }
}

TEST_F(ImguiGlueTest, InputLayerTakesKeyboardAndMouseOnly) {
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    EXPECT_EQ(platform::imgui::device_class_of(key), platform::imgui::kDeviceKeyboard);
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    EXPECT_EQ(platform::imgui::device_class_of(wheel), platform::imgui::kDeviceMouse);
    SDL_Event pad{};
    pad.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    EXPECT_EQ(platform::imgui::device_class_of(pad), 2u);
    EXPECT_FALSE(platform::imgui::layer_handle_event(2, 0, &pad));
    EXPECT_FALSE(platform::imgui::layer_wants_capture(2));
    // A released device is never consumed.
    EXPECT_FALSE(platform::imgui::layer_handle_event(platform::imgui::kDeviceMouse,
                                                     platform::imgui::kEventDeviceReleased, nullptr));
}

}  // namespace
