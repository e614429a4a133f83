// The menu window laid out for every window size from the smallest the program
// allows to a wide one, at every menu size from the least to the largest: every
// page draws inside the window with several of its rows in view and nothing
// clipped, Menu size stays within reach of the keyboard, the gamepad and the mouse,
// a menu size too large for the window is reduced, said on the page and in one log
// line, the help line takes room only for a text it shows, and a compact sidebar's
// tab names cover no title; at the smallest and the largest layout, the category keys
// walk every tab both ways and a script's tab holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/base/start_config.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/app/command_line.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_layout.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_page_cheats_lists.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_script.h"
#include "port/src/mods/mods_services.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

constexpr int32_t kGridMonsterNameText = 183;

// The menu open in a window of one size at one menu size, with the developer tab
// shown and a roster of monsters with long names for the cheats' table; all of it
// given back at the end.
class MenuAtSize {
public:
    MenuAtSize(float width, float height, float menu_size) : display_(width, height) {
        menu::menu_state() = menu::MenuState{};
        menu::menu_window_reset();
        settings_clear();
        port_register_settings();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
        settings_set_float("menu.scale", menu_size);
        trace_set_developer_mode(1);
        menu::menu_layout_window_set(width, height);
        menu::menu_clipped_forget();
        ImGui::CreateContext();
        const PlatformWindowSize size{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 640, 480,
                                      static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1.0f};
        printed_ = test_support::capture_stdout([&] { menu::menu_imgui_setup(&size); });
        ImGuiIO& io = ImGui::GetIO();
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        io.Fonts->Build();
        printed_ += test_support::capture_stdout([] { menu::menu_set_open(true); });
        frames(3);
    }
    ~MenuAtSize() {
        test_support::capture_stdout([] { menu::menu_set_open(false); });
        menu::menu_state() = menu::MenuState{};
        menu::menu_window_reset();
        menu::menu_set_search("");
        ImGui::DestroyContext();
        menu::menu_layout_window_set(0, 0);
        trace_set_developer_mode(0);
        settings_clear();
    }
    MenuAtSize(const MenuAtSize&) = delete;
    MenuAtSize& operator=(const MenuAtSize&) = delete;

    void frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = display_;
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        printed_ += test_support::capture_stdout([] {
            menu::menu_style_apply_scale();
            menu::menu_window();
        });
        ImGui::EndFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames with the menu's window left undrawn, as while a screenshot is taken.
    void frames_aside(int n) {
        for (int i = 0; i < n; ++i) {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = display_;
            io.DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            ImGui::EndFrame();
        }
    }
    // Space pressed and let go as a player does, its press read as the library takes it
    // and then dropped, so that a walk over every page presses nothing: the item Space
    // would have pressed (0 for none), and where it lay against the page's view.
    struct SpaceTaken {
        ImGuiID item = 0;
        ImRect place;
    };
    SpaceTaken space_taken() {
        SpaceTaken taken;
        ImGuiIO& io = ImGui::GetIO();
        for (const bool down : {true, false}) {
            io.AddKeyEvent(ImGuiKey_Space, down);
            io.DisplaySize = display_;
            io.DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            ImGuiContext& g = *GImGui;
            if (g.NavActivateId != 0 && taken.item == 0) {
                taken.item = g.NavActivateId;
                taken.place = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
            }
            g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = 0;
            g.NavActivateFlags = ImGuiActivateFlags_None;
            printed_ += test_support::capture_stdout([] {
                menu::menu_style_apply_scale();
                menu::menu_window();
            });
            ImGui::EndFrame();
        }
        return taken;
    }
    void press(ImGuiKey key) {
        ImGui::GetIO().AddKeyEvent(key, true);
        frame();
        ImGui::GetIO().AddKeyEvent(key, false);
        frame();
    }
    // A key pressed with modifiers held from a frame before it to a frame after, as a
    // player presses Ctrl+Tab; the event pump sends each modifier as its key and as
    // the library's modifier.
    void press_with(ImGuiKey key, bool ctrl, bool shift) {
        ImGuiIO& io = ImGui::GetIO();
        const auto hold = [&](bool down) {
            if (ctrl) {
                io.AddKeyEvent(ImGuiMod_Ctrl, down);
                io.AddKeyEvent(ImGuiKey_LeftCtrl, down);
            }
            if (shift) {
                io.AddKeyEvent(ImGuiMod_Shift, down);
                io.AddKeyEvent(ImGuiKey_LeftShift, down);
            }
        };
        hold(true);
        frame();
        press(key);
        hold(false);
        frame();
    }
    // A search typed into the field, its results listed from a fresh index.
    void search(const char* query) {
        printed_ += test_support::capture_stdout([&] { menu::menu_set_search(query); });
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = display_;
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        printed_ += test_support::capture_stdout([&] {
            menu::menu_style_apply_scale();
            menu::menu_search_index_rebuild(menu::menu_layout(display_.x, menu::menu_scale()).content);
            menu::menu_window();
        });
        ImGui::EndFrame();
        frames(4);
    }
    const std::string& printed() const { return printed_; }

    static ImGuiWindow* page() {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string(w->Name).find("##content_") != std::string::npos) return w;
        return nullptr;
    }
    static bool nav_on(const char* id) {
        const ImGuiWindow* nav = GImGui->NavWindow;
        return nav && GImGui->NavId != 0 && GImGui->NavId == ImHashStr(id, 0, nav->ID);
    }
    bool nav_in_sidebar() const {
        return GImGui->NavWindow && std::string(GImGui->NavWindow->Name).find("##sidebar") != std::string::npos;
    }

    // Where the last frame put a part of the menu beyond the window's edges: a window
    // of it (the panel, the sidebar, the page, a list or a tooltip) not wholly inside,
    // or a card of the page (or a list inside one) reaching past the left or right
    // edge (they scroll up and down through the page). What the library draws is
    // clipped to the window, so its draw lists never reach outside it: what lies
    // outside is what the player loses.
    std::string drawn_outside() const {
        const ImGuiWindow* page_window = page();
        for (const ImGuiWindow* w : GImGui->Windows) {
            if (!w->Active || w->Hidden) continue;
            const ImVec2 end(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
            const bool across = w->Pos.x < -0.5f || end.x > display_.x + 0.5f;
            const bool down = w->Pos.y < -0.5f || end.y > display_.y + 0.5f;
            bool in_page = false;
            for (const ImGuiWindow* up = w->ParentWindow; up && page_window && !in_page; up = up->ParentWindow)
                in_page = up == page_window;
            if (across || (down && !in_page))
                return std::string(w->Name) + " from " + std::to_string(w->Pos.x) + ", " + std::to_string(w->Pos.y) +
                       " to " + std::to_string(end.x) + ", " + std::to_string(end.y);
        }
        return "";
    }

private:
    test_support::TempDir dir_;
    ImVec2 display_;
    std::string printed_;
};

// A game in a scene where cheats apply, with monsters of long names owned so that
// the Monster levels table has rows.
class MenuLayoutGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's configuration as the program starts it: the Developer page's
        // debug menu rows follow its scene stack.
        game_config_init();
        game_state().scene_cur = kCheatsScene;
        textbank_install();
        monster_flags_reset();
        std::memset(&save_ctx(), 0, sizeof(SaveCtx));
        for (int32_t id = 3; id < 8; ++id) {
            monster_set_owned(0, id, 1);
            ASSERT_EQ(textbank_set_text(kGridMonsterNameText + id, "Wandering Ironclad Golem", nullptr, 0), 1);
        }
        test_support::capture_stdout([] { menu::cheats_window_drop_levels(); });
    }
    void TearDown() override {
        cheats_set_enabled(0);
        game_config_init();
        std::memset(&save_ctx(), 0, sizeof(SaveCtx));
        monster_flags_reset();
        textbank_install();
        test_support::capture_stdout([] { menu::cheats_window_drop_levels(); });
    }
    static constexpr uint8_t kCheatsScene = 5;
    static constexpr uint8_t kBattleScene = 0;
};

// The smallest window, two of the game's shape, three wide ones (two of them of the
// common 16:9, where the height is short for the width), and a narrow tall one in
// which the width, not the height, limits the menu size.
constexpr ImVec2 kWindows[] = {{640, 480}, {800, 600}, {1280, 960}, {1024, 576}, {1280, 720}, {1920, 1080}, {640, 1080}};
constexpr float kMenuSizes[] = {0.6f, 1.0f, 1.5f, 2.0f, 2.5f};

// The three layouts a player meets most: the smallest window at the largest menu size,
// a common wide one at the default size, and a large one at a large size.
struct Layout {
    ImVec2 window;
    float menu_size;
};
constexpr Layout kLayoutsMetMost[] = {{{640, 480}, 2.5f}, {{1280, 720}, 1.0f}, {{1920, 1080}, 2.0f}};

std::string at(ImVec2 window, float menu_size) {
    return std::to_string(static_cast<int>(window.x)) + " x " + std::to_string(static_cast<int>(window.y)) +
           " at menu size " + std::to_string(static_cast<int>(menu_size * 100 + 0.5f)) + "%";
}

TEST_F(MenuLayoutGrid, EveryPageFitsTheWindowWithItsRowsInViewAndNothingClipped) {
    for (const ImVec2 window : kWindows) {
        for (const float menu_size : kMenuSizes) {
            SCOPED_TRACE(at(window, menu_size));
            MenuAtSize menu(window.x, window.y, menu_size);
            const float s = menu::menu_scale();
            int32_t tabs[menu::kTabCount];
            const int32_t n = menu::menu_visible_tabs(tabs);
            ASSERT_EQ(n, menu::kTabCount) << "every tab is shown in developer mode";
            for (int32_t i = 0; i < n; ++i) {
                SCOPED_TRACE(menu::menu_tab_info(tabs[i]).title);
                menu::menu_select_tab(tabs[i]);
                menu.frames(4);  // tables settle before their columns are held to their cells
                const ImGuiWindow* page = MenuAtSize::page();
                ASSERT_NE(page, nullptr);
                EXPECT_GE(page->Size.y, menu::kPageMinRows * menu::kPageRowUnits * s - 0.5f)
                    << "the page shows fewer than three rows";
                EXPECT_EQ(menu.drawn_outside(), "");
            }
            {
                SCOPED_TRACE("Search");
                const size_t before = menu.printed().size();
                menu.search("e");  // a letter of most settings' names: a list longer than the page
                const ImGuiWindow* page = MenuAtSize::page();
                ASSERT_NE(page, nullptr);
                ASSERT_NE(std::string(page->Name).find("##content_search"), std::string::npos) << page->Name;
                EXPECT_GT(page->ScrollMax.y, 0) << "the results fill less than the page";
                EXPECT_GE(page->Size.y, menu::kPageMinRows * menu::kPageRowUnits * s - 0.5f)
                    << "the page shows fewer than three rows";
                EXPECT_EQ(menu.drawn_outside(), "");
                EXPECT_EQ(menu.printed().find("[menu] clipped:", before), std::string::npos) << menu.printed().substr(before);
                menu.search("");
            }
            const ImGuiWindow* panel = ImGui::FindWindowByName("##settings_menu");
            ASSERT_NE(panel, nullptr);
            EXPECT_LE(panel->Pos.x + panel->Size.x, window.x + 0.5f) << "the panel is wider than the window";
            // The sidebar's last tab (Help) lies inside the window, so the mouse reaches it.
            const ImGuiWindow* sidebar = nullptr;
            for (const ImGuiWindow* w : GImGui->Windows)
                if (w->Active && std::string(w->Name).find("##sidebar") != std::string::npos) sidebar = w;
            ASSERT_NE(sidebar, nullptr);
            EXPECT_LE(sidebar->ContentSize.y + 2 * sidebar->WindowPadding.y, sidebar->Size.y + 0.5f)
                << "the sidebar's last tabs are below the window";
        }
    }
}

// Each page drawn whole (in a window tall enough that no card is out of view) with
// the cards as wide as that window size and menu size make them.
TEST_F(MenuLayoutGrid, NoPageIsReportedClippedAtAnyWindowOrMenuSize) {
    trace_set_developer_mode(1);
    for (const ImVec2 window : kWindows) {
        for (const float menu_size : kMenuSizes) {
            SCOPED_TRACE(at(window, menu_size));
            test_support::MenuPageLayout layout(window.x, window.y, menu_size);
            menu::menu_clipped_forget();
            for (int32_t tab = 0; tab < menu::kTabCount; ++tab) {
                const std::string printed = layout.draw(tab, [tab] { menu::menu_draw_page(tab); }, 4);
                EXPECT_EQ(printed.find("[menu] clipped:"), std::string::npos)
                    << menu::menu_tab_info(tab).title << "\n" << printed;
            }
        }
    }
    trace_set_developer_mode(0);
}

// Menu size is reached from the sidebar with Down alone, by the keyboard and by the
// gamepad, and steps with left; the mouse scrolls the page with the wheel until the
// slider is in view and sets it with a click on its bar.
TEST_F(MenuLayoutGrid, MenuSizeIsReachedAndChangedWithTheKeysTheGamepadAndTheMouse) {
    constexpr int kMostPresses = 40;
    for (const ImVec2 window : kWindows) {
        for (const float menu_size : kMenuSizes) {
            SCOPED_TRACE(at(window, menu_size));
            MenuAtSize menu(window.x, window.y, menu_size);
            ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
            const struct {
                const char* device;
                ImGuiKey right, down, left;
            } devices[] = {
                {"keyboard", ImGuiKey_RightArrow, ImGuiKey_DownArrow, ImGuiKey_LeftArrow},
                {"gamepad", ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadDpadLeft},
            };
            ImGuiID card = 0;
            ImRect slider;
            for (const auto& d : devices) {
                SCOPED_TRACE(d.device);
                ASSERT_TRUE(menu.nav_in_sidebar());
                menu.press(d.right);
                menu.frames(2);
                for (int i = 0; i < kMostPresses && !MenuAtSize::nav_on("##menu.scale"); ++i) menu.press(d.down);
                ASSERT_TRUE(MenuAtSize::nav_on("##menu.scale")) << "the navigation never reached Menu size";
                menu.frames(2);  // the help line has grown for it
                card = GImGui->NavWindow->ID;
                slider = GImGui->NavWindow->NavRectRel[0];
                const ImRect focused = ImGui::WindowRectRelToAbs(GImGui->NavWindow, slider);
                EXPECT_TRUE(MenuAtSize::page()->InnerClipRect.Contains(focused)) << "Menu size is out of view";
                // A step away from the range's end it is at.
                const bool least = menu_size <= kMenuSizes[0];
                menu.press(least ? d.right : d.left);
                menu.frames(2);
                EXPECT_FLOAT_EQ(settings_get_float("menu.scale"), menu_size + (least ? 0.05f : -0.05f))
                    << "the step did not change it";
                settings_set_float("menu.scale", menu_size);
                menu.frames(2);
                menu.press(ImGuiKey_Escape);
                menu.frames(2);
            }
            // The mouse: the page scrolled to its top, then down a notch at a time
            // until the whole slider is in view.
            const ImGuiWindow* page = MenuAtSize::page();
            ASSERT_NE(page, nullptr);
            ImGuiIO& io = ImGui::GetIO();
            const ImVec2 over_page(page->InnerClipRect.GetCenter());
            io.AddMousePosEvent(over_page.x, over_page.y);
            for (int i = 0; i < 4; ++i) {
                io.AddMouseWheelEvent(0, 100);
                menu.frame();
            }
            ImRect shown;
            bool in_view = false;
            for (int i = 0; i < 4 * kMostPresses && !in_view; ++i) {
                io.AddMouseWheelEvent(0, -1);
                menu.frames(2);
                const ImGuiWindow* holder = ImGui::FindWindowByID(card);
                ASSERT_NE(holder, nullptr);
                shown = ImGui::WindowRectRelToAbs(const_cast<ImGuiWindow*>(holder), slider);
                in_view = MenuAtSize::page()->InnerClipRect.Contains(shown);
            }
            ASSERT_TRUE(in_view) << "the wheel never brought Menu size into view";
            // A click on the bar, away from the size set (its value text takes the right end),
            // aimed again as the page settles: the pointer over the page shows the help of
            // the row under it, whose room the page gives.
            const bool larger = menu_size < 1.5f;
            // A bar the grown help line covers is brought back with the wheel.
            for (int aim = 0; aim < 8; ++aim) {
                io.AddMousePosEvent(shown.Min.x + (larger ? 0.55f : 0.1f) * shown.GetWidth(), shown.GetCenter().y);
                menu.frames(3);
                ImGuiWindow* holder = ImGui::FindWindowByID(card);
                ASSERT_NE(holder, nullptr);
                const ImRect now = ImGui::WindowRectRelToAbs(holder, slider);
                const bool settled = now.Min.y == shown.Min.y && MenuAtSize::page()->InnerClipRect.Contains(now);
                shown = now;
                if (settled) break;
                if (!MenuAtSize::page()->InnerClipRect.Contains(now)) {
                    io.AddMousePosEvent(over_page.x, over_page.y);  // the wheel turns over the page
                    menu.frame();
                    io.AddMouseWheelEvent(0, -1);
                    menu.frames(2);
                    shown = ImGui::WindowRectRelToAbs(holder, slider);
                }
            }
            ASSERT_TRUE(MenuAtSize::page()->InnerClipRect.Contains(shown)) << "Menu size went out of view";
            io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
            menu.frame();
            io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
            menu.frames(2);
            if (larger) EXPECT_GT(settings_get_float("menu.scale"), menu_size + 0.1f) << "the click set nothing";
            else EXPECT_LT(settings_get_float("menu.scale"), menu_size - 0.1f) << "the click set nothing";
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            menu.frame();
        }
    }
}

// Menu size 250% does not fit a 640 x 480 window: the menu is laid out at the
// largest size that fits, which the Graphics page says under the setting (also when
// the size was given on the command line, which greys the setting out) and the log
// says once; at the default size in a large window nothing is reduced or said.
TEST_F(MenuLayoutGrid, AMenuSizeTooLargeForTheWindowIsReducedSaidUnderTheSettingAndLoggedOnce) {
    const struct {
        ImVec2 window;
        float menu_size;
        bool reduced;
        bool command_line;
    } cases[] = {{{640, 480}, 2.5f, true, false}, {{640, 480}, 2.5f, true, true}, {{1280, 960}, 1.0f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(at(c.window, c.menu_size) + (c.command_line ? " from the command line" : ""));
        std::string line, note;
        {
            MenuAtSize menu(c.window.x, c.window.y, c.menu_size);
            menu.frames(30);
            EXPECT_EQ(menu::menu_size_reduced(), c.reduced);
            const float used = menu::menu_size_used();
            if (c.reduced) {
                EXPECT_LT(used, c.menu_size);
                EXPECT_FLOAT_EQ(menu::menu_scale(), menu::menu_fitting_scale(c.window.x, c.window.y));
            } else {
                EXPECT_FLOAT_EQ(used, c.menu_size);
            }
            char text[160];
            std::snprintf(text, sizeof text,
                          "[menu] menu size %.0f%% does not fit the %.0f x %.0f window: the menu is laid out at %.0f%%\n",
                          100 * c.menu_size, c.window.x, c.window.y, 100 * used);
            line = text;
            std::snprintf(text, sizeof text, "Shown at %.0f%%: a larger menu does not fit this window", 100 * used);
            note = text;
            const std::string& printed = menu.printed();
            size_t lines = 0;
            for (size_t at = printed.find("[menu] menu size"); at != std::string::npos;
                 at = printed.find("[menu] menu size", at + 1))
                ++lines;
            EXPECT_EQ(lines, c.reduced ? 1u : 0u) << printed;
            if (c.reduced) {
                EXPECT_NE(printed.find(line), std::string::npos) << printed;
            }
        }
        test_support::MenuPageLayout layout(c.window.x, c.window.y, c.menu_size);
        if (c.command_line) {
            ASSERT_EQ(settings_set_from_text("menu.scale", std::to_string(c.menu_size).c_str(), SettingSource::CommandLine,
                                             nullptr, 0),
                      1);
            ASSERT_TRUE(settings_is_run_only("menu.scale"));
        }
        std::string logged;
        layout.draw(menu::kTabGraphics, [&] {
            ImGui::LogToBuffer();
            menu::menu_page_graphics();
            logged = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        EXPECT_EQ(logged.find(note) != std::string::npos, c.reduced) << logged;
    }
}

// Each key for the next or the previous category walks every tab round to the one it
// started on, a tab a press, with the new tab's page drawn after each press: from the
// sidebar (the navigation follows onto the new tab's button), from inside a page (it
// lands in the new page) and from a text field being edited; in the smallest layout,
// a large window at the default menu size and the largest window at the largest size.
TEST_F(MenuLayoutGrid, TheCategoryKeysWalkEveryTabBothWaysFromTheSidebarAPageAndATextField) {
    const struct {
        const char* name;
        ImGuiKey key;
        bool ctrl, shift;
        int32_t step;
    } keys[] = {
        {"RB", ImGuiKey_GamepadR1, false, false, +1},
        {"LB", ImGuiKey_GamepadL1, false, false, -1},
        {"Ctrl+Tab", ImGuiKey_Tab, true, false, +1},
        {"Ctrl+Shift+Tab", ImGuiKey_Tab, true, true, -1},
        {"Ctrl+PageDown", ImGuiKey_PageDown, true, false, +1},
        {"Ctrl+PageUp", ImGuiKey_PageUp, true, false, -1},
    };
    enum From { kSidebar, kPage, kTextField };
    const char* const from_names[] = {"from the sidebar", "from a page", "from a text field"};
    const struct {
        ImVec2 window;
        float menu_size;
    } layouts[] = {{{640, 480}, 2.5f}, {{1280, 960}, 1.0f}, {{1920, 1080}, 2.5f}};
    const auto nav_in_page = [] {
        const ImGuiWindow* page = MenuAtSize::page();
        for (const ImGuiWindow* w = GImGui->NavWindow; w && page; w = w->ParentWindow)
            if (w == page) return GImGui->NavId != 0;
        return false;
    };
    const auto nav_on_name_field = [] {
        for (const ImGuiWindow* w : GImGui->Windows)
            if (GImGui->NavId != 0 && GImGui->NavId == ImHashStr("##vsname", 0, w->ID)) return true;
        return false;
    };
    for (const auto& l : layouts) {
        for (const auto& k : keys) {
            for (const From from : {kSidebar, kPage, kTextField}) {
                SCOPED_TRACE(at(l.window, l.menu_size) + ", " + k.name + " " + from_names[from]);
                MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
                int32_t tabs[menu::kTabCount];
                const int32_t n = menu::menu_visible_tabs(tabs);
                ASSERT_TRUE(menu.nav_in_sidebar());
                if (from == kTextField) {
                    for (int i = 0; i < n && menu::menu_state().tab != menu::kTabVersus; ++i)
                        menu.press(ImGuiKey_DownArrow);
                    ASSERT_EQ(menu::menu_state().tab, menu::kTabVersus);
                }
                if (from != kSidebar) {
                    menu.press(ImGuiKey_RightArrow);
                    menu.frames(2);
                    ASSERT_TRUE(nav_in_page());
                }
                if (from == kTextField) {
                    for (int i = 0; i < 40 && !nav_on_name_field(); ++i) menu.press(ImGuiKey_DownArrow);
                    ASSERT_TRUE(nav_on_name_field()) << "the navigation never reached Your name";
                    menu.press(ImGuiKey_Enter);
                    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "Your name is not being edited";
                }
                int32_t start = 0;
                for (int32_t i = 0; i < n; ++i)
                    if (tabs[i] == menu::menu_state().tab) start = i;
                for (int32_t press = 1; press <= n; ++press) {
                    if (k.ctrl) menu.press_with(k.key, k.ctrl, k.shift);
                    else menu.press(k.key);
                    menu.frame();
                    const int32_t expected = tabs[((start + press * k.step) % n + n) % n];
                    SCOPED_TRACE("press " + std::to_string(press) + ", to " + menu::menu_tab_info(expected).title);
                    const ImGuiWindow* page = MenuAtSize::page();
                    ASSERT_NE(page, nullptr);
                    const std::string drawn = page->Name;
                    const bool held = from == kSidebar ? menu.nav_in_sidebar() : nav_in_page();
                    if (menu::menu_state().tab != expected ||
                        drawn.find(std::string("/##content_") + menu::menu_tab_info(expected).id + "_") == std::string::npos ||
                        !held) {
                        // The walk stops at its first wrong step: the next ones start from elsewhere.
                        ADD_FAILURE() << "on " << menu::menu_tab_info(menu::menu_state().tab).title << ", page "
                                      << drawn << (held ? "" : from == kSidebar ? ", the navigation left the sidebar"
                                                                                : ", the navigation is not in the page");
                        break;
                    }
                }
            }
        }
    }
}

// Every page walked by keys and by the gamepad from the row the page opens on down to
// its end and back up: each row the navigation reaches is shown whole in the page; past
// the last row the keys scroll the page on to its end (the text below it), and up
// past the first back to its top (the first card's heading) before the search field.
// From there End and Home reach the last and the first row at once, Page Down and Up,
// Tab and Shift+Tab pressed again and again, each row they land on shown. Up takes as
// many rows as Down did, so none is stepped over (a binding row's key or pad button
// may take it either way). Cheats are on, so the Cheats page's rows are live; it is
// walked out of a battle and in one, where other rows are.
TEST_F(MenuLayoutGrid, DownWalksEveryPageToItsEndAndUpBackToItsTop) {
    const struct {
        ImVec2 window;
        float menu_size;
        bool gamepad;
    } layouts[] = {{{640, 480}, 0.6f, true},  {{640, 480}, 2.5f, true},   {{800, 600}, 1.0f, false},
                   {{1024, 576}, 1.5f, false}, {{1280, 960}, 1.0f, true},  {{1280, 720}, 2.0f, false},
                   {{1920, 1080}, 2.5f, false}, {{640, 1080}, 2.0f, false}};
    constexpr int kMostPresses = 240;
    // The help line's room moves the page's end by a pixel as the rows change.
    constexpr float kSlackPx = 2;
    for (const auto& l : layouts) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
        int32_t tabs[menu::kTabCount];
        const int32_t n = menu::menu_visible_tabs(tabs);
        cheats_set_enabled(1);
        std::vector<std::pair<int32_t, bool>> stops;  // a tab, in a battle
        for (int32_t t = 0; t < n; ++t) stops.emplace_back(tabs[t], false);
        stops.emplace_back(menu::kTabCheats, true);
        const auto page_at = [] { return MenuAtSize::page() ? MenuAtSize::page()->Scroll.y : -1.0f; };
        const auto page_end = [] { return MenuAtSize::page() ? MenuAtSize::page()->ScrollMax.y : -1.0f; };
        const auto nav_in_page = [] {
            const ImGuiWindow* page = MenuAtSize::page();
            for (const ImGuiWindow* w = GImGui->NavWindow; w && page; w = w->ParentWindow)
                if (w == page) return GImGui->NavId != 0;
            return false;
        };
        const auto focus_shown = [] {
            const ImGuiWindow* page = MenuAtSize::page();
            if (!page || !GImGui->NavWindow) return false;
            ImRect view = page->InnerClipRect;
            view.Expand(1.5f);
            return view.Contains(ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]));
        };
        // The focused row out of view, or cut by the view's edge, only on the near side of
        // the text the page's end (above it) or top (below it) shows.
        const auto focus_before_edge_text = [](bool end) {
            const ImGuiWindow* page = MenuAtSize::page();
            if (!page || !GImGui->NavWindow) return false;
            const ImRect view = page->InnerClipRect;
            const ImRect item = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
            return end ? item.Min.y < view.Min.y : item.Max.y > view.Max.y;
        };
        // Presses of one key until neither the navigation nor the page moves twice in a
        // row, or the navigation leaves the page; the rows it took, counted.
        const auto walk = [&](ImGuiKey key, const char* name) {
            std::vector<ImGuiID> taken{GImGui->NavId};
            int still = 0;
            for (int i = 0; i < kMostPresses && still < 2; ++i) {
                const ImGuiID nav = GImGui->NavId;
                const float scroll = page_at();
                menu.press(key);
                menu.frames(3);  // the page settles around the row
                if (!nav_in_page()) break;
                still = GImGui->NavId == nav && page_at() == scroll ? still + 1 : 0;
                if (GImGui->NavId != nav) {
                    EXPECT_TRUE(focus_shown()) << name << " press " << i + 1 << " focused a row out of view";
                    if (nav_in_page()) taken.push_back(GImGui->NavId);
                    // The focused row's help, as the footer draws it, ends at a sentence's
                    // end or with a mark, never cut mid-sentence.
                    const std::string& help = menu::menu_window_help_text();
                    const std::string ellipsis = "\u2026";
                    const bool whole = help.empty() || help.back() == '.' || help.back() == '?' ||
                                       help.back() == '!' || help.back() == ')' ||
                                       (help.size() >= ellipsis.size() &&
                                        help.compare(help.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0);
                    EXPECT_TRUE(whole) << name << " press " << i + 1 << ": the help line is cut: " << help;
                    // And every character of it is drawn: none clipped off under the page.
                    const ImGuiWindow* panel = ImGui::FindWindowByName("##settings_menu");
                    const ImGuiWindow* page = MenuAtSize::page();
                    if (!help.empty() && panel != nullptr && page != nullptr) {
                        const float top = page->Rect().Max.y, s = menu::menu_scale();
                        const float line = menu::menu_font_size(menu::kFontSmall);
                        ImFont* small = menu::menu_font(menu::kFontSmall);
                        const float content = menu::menu_layout(l.window.x, s).content;
                        const float needed = small->CalcTextSizeA(line, FLT_MAX, content, help.c_str()).y;
                        const ImRect area(panel->Pos.x, top, panel->Pos.x + panel->Size.x, top + 10 * s + needed);
                        // Glyphs drawn (four corners of the help's colour each) against the
                        // characters that draw one: every one but the blanks.
                        const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
                        const ImVector<ImDrawVert>& v = panel->DrawList->VtxBuffer;
                        size_t glyphs = 0;
                        for (int k = 0; k + 3 < v.Size; ++k) {
                            if (v[k].col != muted || v[k + 1].col != muted || v[k + 2].col != muted ||
                                v[k + 3].col != muted)
                                continue;
                            const ImVec2 middle((v[k].pos.x + v[k + 2].pos.x) / 2, (v[k].pos.y + v[k + 2].pos.y) / 2);
                            if (area.Contains(middle)) ++glyphs;
                            k += 3;
                        }
                        size_t characters = 0;
                        for (const char c : help)
                            characters += c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
                        EXPECT_EQ(glyphs, characters) << name << " press " << i + 1 << ": the help line is not drawn whole: "
                                                      << help;
                    }
                }
            }
            std::sort(taken.begin(), taken.end());
            return static_cast<size_t>(std::unique(taken.begin(), taken.end()) - taken.begin());
        };
        for (const auto& [tab, battle] : stops) {
            SCOPED_TRACE(std::string(menu::menu_tab_info(tab).title) + (battle ? " in a battle" : ""));
            game_state().scene_cur = battle ? kBattleScene : kCheatsScene;
            for (const bool gamepad : {false, true}) {
                if (gamepad && !l.gamepad) continue;
                SCOPED_TRACE(gamepad ? "gamepad" : "keyboard");
                const ImGuiKey down = gamepad ? ImGuiKey_GamepadDpadDown : ImGuiKey_DownArrow;
                const ImGuiKey up = gamepad ? ImGuiKey_GamepadDpadUp : ImGuiKey_UpArrow;
                // From the sidebar's button of the tab, into its page.
                for (int i = 0; i < 2 * n && !menu.nav_in_sidebar(); ++i) {
                    menu.press(ImGuiKey_Escape);
                    menu.frames(2);
                }
                ASSERT_TRUE(menu.nav_in_sidebar());
                const auto place = [&](int32_t of) { return std::find(tabs, tabs + n, of) - tabs; };
                for (int i = 0; i < n && menu::menu_state().tab != tab; ++i)
                    menu.press(place(tab) < place(menu::menu_state().tab) ? up : down);
                ASSERT_EQ(menu::menu_state().tab, tab);
                menu.press(gamepad ? ImGuiKey_GamepadDpadRight : ImGuiKey_RightArrow);
                menu.frames(3);
                ASSERT_TRUE(nav_in_page()) << "Right did not enter the page";
                const ImGuiID first = GImGui->NavId;
                const size_t rows_down = walk(down, "Down");
                EXPECT_NEAR(page_at(), page_end(), kSlackPx) << "Down stopped before the page's end";
                EXPECT_TRUE(nav_in_page()) << "Down left the page";
                const ImGuiID last = GImGui->NavId;
                EXPECT_EQ(walk(up, "Up"), rows_down) << "Up took another number of rows than Down";
                EXPECT_NEAR(page_at(), 0, kSlackPx) << "Up stopped before the page's top";
                // The page keys are the keyboard's: the pad's shoulders are the categories'.
                if (gamepad) continue;
                if (!nav_in_page()) {
                    menu.press(down);  // back from the search field
                    menu.frames(3);
                }
                ASSERT_EQ(GImGui->NavId, first);
                // Each key from the other end of the page; a key that goes a screen or a
                // row at a time is pressed again until it gets there.
                const struct {
                    ImGuiKey key;
                    bool shift;
                    bool to_end;
                    bool once;
                } jumps[] = {{ImGuiKey_End, false, true, true},      {ImGuiKey_Home, false, false, true},
                             {ImGuiKey_PageDown, false, true, false}, {ImGuiKey_PageUp, false, false, false},
                             {ImGuiKey_Tab, false, true, false},      {ImGuiKey_Tab, true, false, false}};
                for (const auto& j : jumps) {
                    SCOPED_TRACE(std::string(j.shift ? "Shift+" : "") + ImGui::GetKeyName(j.key));
                    const ImGuiID target = j.to_end ? last : first;
                    const auto there = [&] { return GImGui->NavId == target; };
                    // Home and End are pressed even on the row they go to: the page's
                    // edge may be text past it.
                    bool pressed = false;
                    for (int i = 0; i < (j.once ? 1 : kMostPresses) && (j.once || !there()); ++i) {
                        const ImGuiID nav = GImGui->NavId;
                        pressed = true;
                        menu.press_with(j.key, false, j.shift);
                        // Past a view of text alone a jump looks on, a view a frame.
                        for (int f = 0, still = 0; f < 60 && still < 3; ++f) {
                            const ImGuiID was = GImGui->NavId;
                            const float scroll = page_at();
                            menu.frame();
                            still = GImGui->NavId == was && page_at() == scroll ? still + 1 : 0;
                        }
                        ASSERT_TRUE(nav_in_page()) << "press " << i + 1 << " left the page";
                        if (GImGui->NavId != nav) {
                            EXPECT_TRUE(focus_shown() || (j.once && focus_before_edge_text(j.to_end)))
                                << "press " << i + 1 << " focused a row out of view";
                        }
                    }
                    EXPECT_EQ(GImGui->NavId, target) << "not on the page's " << (j.to_end ? "last" : "first") << " row";
                    // A row Home or End left out of view past text stays so until a key moves.
                    if (pressed) {
                        EXPECT_TRUE(focus_shown() || (j.once && focus_before_edge_text(j.to_end)))
                            << "the row it ended on is out of view";
                    }
                    // Home and End show the page's top and end, text past its edge rows too.
                    if (j.once) {
                        EXPECT_NEAR(page_at(), j.to_end ? page_end() : 0, kSlackPx)
                            << "the page is not at its " << (j.to_end ? "end" : "top");
                    }
                }
            }
        }
    }
}

// The cards below the Cheats page's switch are greyed while it is off and take the keys,
// the pad and the pointer once it is on, at the smallest window with the largest menu and at a
// wide window with the smallest: Down from the switch walks the page to its end on no
// row below it while it is off; Space turns it on, and Down then reaches rows in the cards of gold and levels, gifts, the
// map, the battle and the story. The gold's button that Down reaches first takes no
// click while the switch is off and sets the gold once it is on.
TEST_F(MenuLayoutGrid, WithCheatsOnEveryCheatsCardTakesTheKeysAndTheirButtonsAClick) {
    const struct {
        float width, height, size;
        bool pad;  // the d-pad and A in place of Down and Space
    } sizes[] = {{640, 480, 2.5f, false}, {640, 480, 2.5f, true}, {1280, 720, 1.0f, false}, {1280, 720, 1.0f, true},
                 {1280, 960, 1.0f, false}};
    for (const auto& at : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(at.width)) + " x " + std::to_string(static_cast<int>(at.height)) +
                     " at " + std::to_string(at.size) + (at.pad ? " by the pad" : " by the keys"));
        MenuAtSize menu(at.width, at.height, at.size);
        if (at.pad) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
        const ImGuiKey down = at.pad ? ImGuiKey_GamepadDpadDown : ImGuiKey_DownArrow;
        const ImGuiKey press = at.pad ? ImGuiKey_GamepadFaceDown : ImGuiKey_Space;
        const auto onto_the_switch = [&] {
            for (int i = 0; i < 20 && !menu.nav_in_sidebar(); ++i) menu.press(ImGuiKey_Escape);
            for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabCheats; ++i)
                menu.press(ImGuiKey_DownArrow);
            ASSERT_EQ(menu::menu_state().tab, menu::kTabCheats);
            menu.press(ImGuiKey_RightArrow);
            menu.frames(3);
            ASSERT_TRUE(MenuAtSize::nav_on("##cheats_master"));
        };
        // The cards the navigation stood in, by the heading each card's window is named
        // after, Down by Down to the page's end; and where the first of the gold's
        // buttons it stood on lies, with the page's scroll then.
        ImRect gold_button;
        float gold_scroll = 0;
        const auto walk = [&] {
            std::vector<std::string> cards;
            for (int i = 0; i < 240; ++i) {
                const ImGuiID was = GImGui->NavId;
                menu.press(down);
                menu.frames(3);
                const std::string name = GImGui->NavWindow ? GImGui->NavWindow->Name : "";
                if (std::find(cards.begin(), cards.end(), name) == cards.end()) cards.push_back(name);
                bool gold = false;
                for (const char* label : {"Set gold to this", "Add this", "Max"}) gold = gold || MenuAtSize::nav_on(label);
                if (gold && gold_button.GetWidth() == 0) {
                    gold_button = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
                    gold_scroll = MenuAtSize::page()->Scroll.y;
                }
                if (GImGui->NavId == was && MenuAtSize::page()->Scroll.y >= MenuAtSize::page()->ScrollMax.y - 1) break;
            }
            return cards;
        };
        ASSERT_NO_FATAL_FAILURE(onto_the_switch());
        EXPECT_EQ(walk().size(), 1u) << "Down reached a row below the switch while it is off";
        ASSERT_NO_FATAL_FAILURE(onto_the_switch());
        menu.press(press);
        menu.frames(2);
        ASSERT_EQ(cheats_enabled(), 1) << ImGui::GetKeyName(press) << " did not turn the switch on";
        const std::vector<std::string> cards = walk();
        std::string seen;
        for (const std::string& c : cards) seen += c + "\n";
        // The page's cards: the switch's own, Gold, the two levels, three of gifts, Map,
        // Battle and the story's; every one but the switch's holds rows that take the keys.
        EXPECT_GE(cards.size(), 9u) << seen;
        ASSERT_GT(gold_button.GetWidth(), 0) << "Down reached no button of the gold card\n" << seen;
        // The page scrolled back to where the button was in view, and the pointer on it.
        menu::menu_state().scroll_request = gold_scroll;
        menu.frames(4);
        ASSERT_NEAR(MenuAtSize::page()->Scroll.y, gold_scroll, 1);
        for (const int on : {0, 1}) {
            cheats_set_enabled(on);
            cheats_set_message("%s", "");
            menu.frames(2);
            ImGuiIO& io = ImGui::GetIO();
            const ImVec2 centre = gold_button.GetCenter();
            for (int f = 0; f < 4; ++f) {
                io.AddMousePosEvent(centre.x + static_cast<float>(f % 2), centre.y);
                io.AddMouseButtonEvent(ImGuiMouseButton_Left, f == 2);
                menu.frame();
            }
            menu.frames(2);
            EXPECT_EQ(std::string(cheats_last_message()).find("Gold ") != std::string::npos, on == 1)
                << (on ? "a click on the gold's button while cheats are on did nothing"
                       : "a click on a greyed gold button acted")
                << ": '" << cheats_last_message() << "'";
        }
        cheats_set_enabled(0);
    }
}

// Every page walked with Home, End, Page Up to its top and Page Down to its end, Space
// pressed after each key: Space presses only a row wholly in view, and a row shows its
// ring only while it is whole in view, at the smallest window with the largest menu, a
// wide one and a full-HD one.
void walk_every_page_with_the_page_keys() {
    constexpr float kSlackPx = 1.5f;
    constexpr int kMostPresses = 60;
    for (const auto& l : kLayoutsMetMost) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
        int32_t tabs[menu::kTabCount];
        const int32_t n = menu::menu_visible_tabs(tabs);
        int pressed_with_ring = 0;
        const auto page_at = [] { return MenuAtSize::page() ? MenuAtSize::page()->Scroll.y : -1.0f; };
        const auto whole_in_view = [&](const ImRect& item) {
            const ImRect view = MenuAtSize::page()->InnerClipRect;
            const float shown = std::min(item.Max.y, view.Max.y) - std::max(item.Min.y, view.Min.y);
            return shown >= std::min(item.GetHeight(), view.GetHeight()) - kSlackPx;
        };
        const auto settle = [&] {
            for (int f = 0, still = 0; f < 60 && still < 3; ++f) {
                const ImGuiID was = GImGui->NavId;
                const float scroll = page_at();
                menu.frame();
                still = GImGui->NavId == was && page_at() == scroll ? still + 1 : 0;
            }
        };
        for (int32_t t = 0; t < n; ++t) {
            SCOPED_TRACE(menu::menu_tab_info(tabs[t]).title);
            for (int i = 0; i < 2 * n && !menu.nav_in_sidebar(); ++i) menu.press(ImGuiKey_Escape);
            ASSERT_TRUE(menu.nav_in_sidebar());
            const auto place = [&](int32_t of) { return std::find(tabs, tabs + n, of) - tabs; };
            for (int i = 0; i < n && menu::menu_state().tab != tabs[t]; ++i)
                menu.press(place(tabs[t]) < place(menu::menu_state().tab) ? ImGuiKey_UpArrow : ImGuiKey_DownArrow);
            ASSERT_EQ(menu::menu_state().tab, tabs[t]);
            menu.press(ImGuiKey_RightArrow);
            settle();
            const struct {
                ImGuiKey key;
                bool again;  // pressed until neither the row nor the page moves
            } keys[] = {{ImGuiKey_Home, false}, {ImGuiKey_End, false}, {ImGuiKey_PageUp, true},
                        {ImGuiKey_PageDown, true}};
            for (const auto& k : keys) {
                SCOPED_TRACE(ImGui::GetKeyName(k.key));
                for (int i = 0, still = 0; i < (k.again ? kMostPresses : 1) && still < 2; ++i) {
                    const ImGuiID nav = GImGui->NavId;
                    const float scroll = page_at();
                    menu.press(k.key);
                    settle();
                    still = GImGui->NavId == nav && page_at() == scroll ? still + 1 : 0;
                    ASSERT_NE(MenuAtSize::page(), nullptr);
                    const std::string at_press = "press " + std::to_string(i + 1) + " at scroll " +
                                                 std::to_string(static_cast<int>(page_at()));
                    const bool ring = !GImGui->NavDisableHighlight && GImGui->NavWindow && GImGui->NavId != 0;
                    const ImGuiID ringed = GImGui->NavId;
                    if (ring) {
                        EXPECT_TRUE(whole_in_view(
                            ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0])))
                            << at_press << " left a ring on a row not whole in view";
                    }
                    const MenuAtSize::SpaceTaken space = menu.space_taken();
                    if (space.item != 0) {
                        EXPECT_TRUE(whole_in_view(space.place)) << at_press << ": Space pressed a row not whole in view";
                    }
                    // Space presses the row with the ring: the walk's dropped press is the one a player makes.
                    if (ring) {
                        EXPECT_EQ(space.item, ringed) << at_press << ": Space did not press the row with the ring";
                        pressed_with_ring += space.item == ringed ? 1 : 0;
                    }
                    settle();
                }
            }
        }
        EXPECT_GT(pressed_with_ring, 0) << "no Space of the walk pressed a row with the ring: the walk tests nothing";
    }
}

// A page key that scrolls the focused row out of view, or leaves only a sliver of it at
// the view's edge, leaves no row to press unseen. At 640 x 480 and the largest menu size
// the Cheats page's top shows only its first card's text: Home from "Enable cheats" shows
// that top, and Space, Enter and the pad's A then leave the switch off; Home then Page
// Down leaves a sliver of the switch at the view's foot, and Space leaves it off too; Down
// brings the switch into view and its ring with it.
TEST_F(MenuLayoutGrid, APageKeyLeavesNoRowOutOfViewToPress) {
    walk_every_page_with_the_page_keys();
    MenuAtSize menu(640, 480, 2.5f);
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    const auto ring_in_view = [] {
        const ImGuiWindow* page = MenuAtSize::page();
        if (!page || !GImGui->NavWindow || GImGui->NavId == 0 || GImGui->NavDisableHighlight) return false;
        const ImRect item = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
        return item.Max.y > page->InnerClipRect.Min.y && item.Min.y < page->InnerClipRect.Max.y;
    };
    const auto settle = [&] {
        for (int f = 0, still = 0; f < 60 && still < 3; ++f) {
            const ImGuiID was = GImGui->NavId;
            const float scroll = MenuAtSize::page() ? MenuAtSize::page()->Scroll.y : -1;
            menu.frame();
            still = GImGui->NavId == was && MenuAtSize::page() && MenuAtSize::page()->Scroll.y == scroll ? still + 1 : 0;
        }
    };
    const auto onto_the_switch = [&] {
        for (int i = 0; i < 20 && !menu.nav_in_sidebar(); ++i) menu.press(ImGuiKey_Escape);
        for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabCheats; ++i)
            menu.press(ImGuiKey_DownArrow);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabCheats);
        menu.press(ImGuiKey_RightArrow);
        settle();
        ASSERT_TRUE(MenuAtSize::nav_on("##cheats_master")) << "Right did not put the ring on Enable cheats";
        ASSERT_TRUE(ring_in_view());
    };
    for (const bool page_down : {false, true}) {
        SCOPED_TRACE(page_down ? "Home, Page Down" : "Home");
        ASSERT_NO_FATAL_FAILURE(onto_the_switch());
        menu.press(ImGuiKey_Home);
        settle();
        ASSERT_NEAR(MenuAtSize::page()->Scroll.y, 0, 1) << "Home did not show the page's top";
        if (page_down) {
            menu.press(ImGuiKey_PageDown);
            settle();
        }
        for (const ImGuiKey key : {ImGuiKey_Space, ImGuiKey_Enter, ImGuiKey_GamepadFaceDown}) {
            menu.press(key);
            settle();
            EXPECT_EQ(cheats_enabled(), 0) << ImGui::GetKeyName(key) << " pressed a switch not whole in view";
            if (cheats_enabled()) cheats_set_enabled(0);
        }
    }
    // Down scrolls the text away a step at a time; the ring comes back on the switch
    // once it is in view, and not before.
    ASSERT_NO_FATAL_FAILURE(onto_the_switch());
    menu.press(ImGuiKey_Home);
    settle();
    for (int i = 0; i < 10 && !ring_in_view(); ++i) {
        menu.press(ImGuiKey_DownArrow);
        settle();
        EXPECT_TRUE(ring_in_view() || GImGui->NavDisableHighlight) << "Down " << i + 1 << " left a ring out of view";
    }
    EXPECT_TRUE(ring_in_view()) << "Down did not bring the ring back in view";
    EXPECT_TRUE(MenuAtSize::nav_on("##cheats_master")) << "Down stepped over the switch";
}

// The pad's A on a slider makes it the library's active item, which lets no other item
// take the pointer; A on a list opens it, A or Enter on a text field edits it: a click
// anywhere, a move of the pointer (but over an open list or a field being typed in) or
// Esc lets each go, and the clicks on the sidebar's Audio and then on Audio's Mute land
// (a click that only closes a list leaves the navigation on the list's row), at the
// three sizes a player meets most.
TEST_F(MenuLayoutGrid, APointerOrEscLetsGoOfAControlThePadsAHolds) {
    const struct {
        const char* what;
        int32_t tab;
        const char* item;
        ImGuiKey opens;
    } controls[] = {{"the Master volume slider", menu::kTabAudio, "##audio.master", ImGuiKey_GamepadFaceDown},
                    {"the Aspect ratio list", menu::kTabGraphics, "##display.aspect", ImGuiKey_GamepadFaceDown},
                    // The pad's A starts typing in a text field, as Enter does.
                    {"the save key field opened by the pad", menu::kTabDeveloper, "##flightkey",
                     ImGuiKey_GamepadFaceDown},
                    // A field the keyboard opened keeps its keys as the pointer moves; a
                    // click still lets go.
                    {"the save key field opened by Enter", menu::kTabDeveloper, "##flightkey", ImGuiKey_Enter}};
    enum class Ending { click, move, esc };
    for (const auto& l : kLayoutsMetMost) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        for (const auto& c : controls) {
            for (const Ending ending : {Ending::click, Ending::move, Ending::esc}) {
                if (ending == Ending::move && c.opens == ImGuiKey_Enter) continue;
                SCOPED_TRACE(std::string(c.what) + (ending == Ending::click  ? ", a click"
                                                    : ending == Ending::move ? ", a move"
                                                                             : ", Esc"));
                MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
                ImGuiIO& io = ImGui::GetIO();
                io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
                settings_set_int("audio.mute", 0);
                ASSERT_TRUE(menu.nav_in_sidebar());
                // For a click the pointer already rests on Audio before the pad takes
                // the control: the click alone, with no move, must let go.
                float x = 0, y = 0;
                if (ending == Ending::click) {
                    menu.frame();
                    ASSERT_TRUE(menu::item_place_middle("Audio", &x, &y)) << "Audio was not drawn";
                    io.AddMousePosEvent(x, y);
                    menu.frames(2);
                }
                for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != c.tab; ++i)
                    menu.press(ImGuiKey_GamepadDpadDown);
                ASSERT_EQ(menu::menu_state().tab, c.tab);
                menu.press(ImGuiKey_GamepadDpadRight);
                menu.frames(3);
                for (int i = 0; i < 40 && !MenuAtSize::nav_on(c.item); ++i) {
                    menu.press(ImGuiKey_GamepadDpadDown);
                    menu.frames(3);
                }
                ASSERT_TRUE(MenuAtSize::nav_on(c.item));
                const ImGuiID control = GImGui->NavId;
                menu.press(c.opens);
                menu.frames(2);
                const bool list = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
                ASSERT_TRUE(GImGui->ActiveId == control || list) << ImGui::GetKeyName(c.opens) << " did not take " << c.what;
                if (ending == Ending::esc) {
                    menu.press(ImGuiKey_Escape);
                    menu.frames(2);
                    EXPECT_EQ(GImGui->ActiveId, 0u) << "Esc did not let go";
                    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "Esc left the list open";
                    EXPECT_TRUE(menu::menu_is_open());
                    EXPECT_EQ(menu::menu_state().tab, c.tab);
                    EXPECT_FALSE(menu.nav_in_sidebar()) << "Esc that let go went on to the sidebar";
                }
                // Onto Audio by the sidebar's button, then the Mute row's switch, by the pointer.
                const auto click_on = [&](const char* name) {
                    menu.frame();
                    float at_x = 0, at_y = 0;
                    ASSERT_TRUE(menu::item_place_middle(name, &at_x, &at_y)) << name << " was not drawn";
                    if (ending == Ending::move) {
                        io.AddMousePosEvent(at_x - 3, at_y);
                        menu.frames(2);
                        EXPECT_EQ(GImGui->ActiveId, 0u) << "a move of the pointer did not let go";
                    }
                    if (at_x != x || at_y != y) {
                        // Audio's place may not have moved while the pad worked.
                        EXPECT_FALSE(ending == Ending::click && std::string(name) == "Audio")
                            << "the pointer had to move onto Audio";
                        io.AddMousePosEvent(at_x, at_y);
                        menu.frame();
                    } else if (ending == Ending::click && std::string(name) == "Audio") {
                        EXPECT_TRUE(GImGui->ActiveId == control || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
                            << "the control was let go before the click";
                    }
                    x = at_x, y = at_y;
                    // An open list closes with a click beside it, as one the pointer opened
                    // does, and the next click lands.
                    const bool list_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
                    for (int n = 0; n < (list_open ? 2 : 1); ++n) {
                        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
                        menu.frame();
                        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
                        menu.frames(2);
                        if (list_open && n == 0) {
                            EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "a click left the list open";
                            // The click only closed the list: the keys go on from its row.
                            EXPECT_TRUE(MenuAtSize::nav_on(c.item) && !menu.nav_in_sidebar())
                                << "the click that closed the list took the navigation from its row";
                        }
                    }
                };
                ASSERT_NO_FATAL_FAILURE(click_on("Audio"));
                EXPECT_EQ(menu::menu_state().tab, menu::kTabAudio) << "the click on Audio fell on nothing";
                ASSERT_NO_FATAL_FAILURE(click_on("Mute"));
                EXPECT_EQ(settings_get_int("audio.mute"), 1) << "the click on Mute fell on nothing";
            }
        }
    }
}

// No page says a count with "(s)": each reads in the singular or the plural (the
// Developer page's enemy routes, the Mods page's list, ...), read off every line the
// page draws, scrolled from its top to its end.
TEST_F(MenuLayoutGrid, NoPageDrawsACountWithAnSInBrackets) {
    MenuAtSize menu(1280, 720, 1.0f);
    const ImU32 colours[] = {menu::menu_colour_u32(menu::menu_palette().muted_text),
                             menu::menu_colour_u32(menu::menu_palette().text), ImGui::GetColorU32(ImGuiCol_Text)};
    int32_t tabs[menu::kTabCount];
    const int32_t n = menu::menu_visible_tabs(tabs);
    size_t lines_read = 0;
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(menu::menu_tab_info(tabs[i]).title);
        menu::menu_select_tab(tabs[i]);
        menu.frames(4);
        ImGuiWindow* page = MenuAtSize::page();
        ASSERT_NE(page, nullptr);
        for (float y = 0;; y += page->InnerClipRect.GetHeight() / 2) {
            ImGui::SetScrollY(page, std::min(y, page->ScrollMax.y));
            menu.frames(2);
            for (const ImGuiWindow* w : GImGui->Windows) {
                if (!w->Active || w->DrawList == nullptr) continue;
                for (const ImU32 colour : colours)
                    for (const std::string& line : test_support::drawn_lines(*w->DrawList, colour, w->Rect())) {
                        ++lines_read;
                        EXPECT_EQ(line.find("(s)"), std::string::npos) << line;
                    }
            }
            if (y >= page->ScrollMax.y) break;
        }
    }
    EXPECT_GT(lines_read, 100u) << "the pages' lines were not read";
}

// The Mods page's Rescan says how many mods it found, in the singular or the plural.
TEST_F(MenuLayoutGrid, RescanSaysTheModsItFoundInTheSingularOrThePlural) {
    test_support::TempDir none;
    for (const int mods_there : {1, 2}) {
        SCOPED_TRACE(mods_there);
        test_support::ModsFolder mods;
        for (int m = 0; m < mods_there; ++m) mods.folder("Pack " + std::to_string(m) + "/files");
        MenuAtSize menu(1280, 720, 1.0f);
        settings_set_string("mods.dir", mods.path().c_str());
        menu::menu_select_tab(menu::kTabMods);
        menu.frames(4);
        float x = 0, y = 0;
        ASSERT_TRUE(menu::item_place_middle("Rescan", &x, &y)) << "Rescan was not drawn";
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        menu.frames(2);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        menu.frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        menu.frames(2);
        EXPECT_NE(menu.printed().find(mods_there == 1 ? "Found 1 mod in the mods folder.\n"
                                                      : "Found 2 mods in the mods folder.\n"),
                  std::string::npos)
            << menu.printed();
        settings_set_string("mods.dir", none.path().c_str());
        test_support::capture_stdout([] { mods_rescan(); });
    }
}

// A list closed by Back, whichever hand opened it and whichever closes it, leaves the
// ring on its own row, so that the next A acts on what the player sees.
TEST_F(MenuLayoutGrid, BackClosingAListLeavesTheRingOnItsRow) {
    const struct {
        const char* what;
        ImGuiKey opens, closes;
        bool pointer_resting;  // over the page, where the player last left it
    } ways[] = {{"Enter, then the pad's B", ImGuiKey_Enter, ImGuiKey_GamepadFaceRight, false},
                {"the pad's A, then Esc", ImGuiKey_GamepadFaceDown, ImGuiKey_Escape, false},
                {"the pad's A, then B", ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadFaceRight, false},
                {"Enter, then Esc", ImGuiKey_Enter, ImGuiKey_Escape, false},
                {"Enter, then the pad's B, the pointer resting", ImGuiKey_Enter, ImGuiKey_GamepadFaceRight, true},
                {"the pad's A, then B, the pointer resting", ImGuiKey_GamepadFaceDown, ImGuiKey_GamepadFaceRight,
                 true}};
    for (const auto& l : kLayoutsMetMost) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        for (const auto& w : ways) {
            SCOPED_TRACE(w.what);
            MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
            ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
            ASSERT_TRUE(menu.nav_in_sidebar());
            for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabGraphics; ++i)
                menu.press(ImGuiKey_DownArrow);
            ASSERT_EQ(menu::menu_state().tab, menu::kTabGraphics);
            menu.press(ImGuiKey_RightArrow);
            menu.frames(3);
            for (int i = 0; i < 40 && !MenuAtSize::nav_on("##display.aspect"); ++i) {
                menu.press(ImGuiKey_DownArrow);
                menu.frames(3);
            }
            ASSERT_TRUE(MenuAtSize::nav_on("##display.aspect"));
            const ImGuiID row = GImGui->NavId;
            if (w.pointer_resting) {
                // Where the list will open, just under its row; the pointer then stays.
                const ImRect r = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
                ImGui::GetIO().AddMousePosEvent(r.GetCenter().x, r.Max.y + r.GetHeight());
                menu.frames(2);
                // The keys take the ring back from the pointer.
                for (const ImGuiKey step : {ImGuiKey_UpArrow, ImGuiKey_DownArrow}) {
                    menu.press(step);
                    menu.frames(3);
                }
                ASSERT_TRUE(MenuAtSize::nav_on("##display.aspect"));
                ASSERT_FALSE(GImGui->NavDisableHighlight);
            }
            menu.press(w.opens);
            menu.frames(2);
            ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "the list did not open";
            // A step through the list's entries first, as a player looks before going back.
            menu.press(w.opens == ImGuiKey_Enter ? ImGuiKey_DownArrow : ImGuiKey_GamepadDpadDown);
            menu.frames(2);
            ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "a step closed the list";
            menu.press(w.closes);
            menu.frames(3);
            EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "Back left the list open";
            EXPECT_TRUE(menu::menu_is_open());
            EXPECT_EQ(GImGui->NavId, row) << "the navigation left the list's row";
            EXPECT_FALSE(GImGui->NavDisableHighlight) << "no ring on the list's row";
            // And A opens it again: the ring was where A acts.
            menu.press(ImGuiKey_GamepadFaceDown);
            menu.frames(2);
            EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) << "A on the ringed row did nothing";
        }
    }
}

// A page the menu script opens (tab=) is met as one the player opens: the pad's Right
// enters it on its first row, whole in view and ringed, and A acts on that row.
TEST_F(MenuLayoutGrid, APageAScriptOpensIsEnteredByThePadAsThePlayersOwn) {
    for (const auto& l : kLayoutsMetMost) {
        for (const int32_t tab : {menu::kTabVersus, menu::kTabAudio, menu::kTabControls}) {
            SCOPED_TRACE(at(l.window, l.menu_size) + " " + menu::menu_tab_info(tab).title);
            // The player's own way: the pad down the sidebar to the page's button, then Right.
            ImGuiID players_row = 0;
            float players_top = 0;
            {
                MenuAtSize own(l.window.x, l.window.y, l.menu_size);
                ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
                ASSERT_TRUE(own.nav_in_sidebar());
                for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != tab; ++i)
                    own.press(ImGuiKey_GamepadDpadDown);
                ASSERT_EQ(menu::menu_state().tab, tab);
                own.press(ImGuiKey_GamepadDpadRight);
                own.frames(4);
                ASSERT_FALSE(own.nav_in_sidebar());
                players_row = GImGui->NavId;
                players_top = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]).Min.y;
            }
            MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
            ImGuiIO& io = ImGui::GetIO();
            io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
            // The script's page change on an open menu, then on one it opens.
            for (const bool closed_first : {false, true}) {
                SCOPED_TRACE(closed_first ? "the script opened the menu" : "the menu was open");
                if (closed_first) {
                    test_support::capture_stdout([] { menu::menu_set_open(false); });
                    menu.frames(20);
                }
                char message[200];
                const std::string script = std::string("1:tab=") + menu::menu_tab_info(tab).id;
                ASSERT_EQ(menu_script_parse(script.c_str(), message, sizeof message), 0) << message;
                test_support::capture_stdout([] { menu_script_run(1); });
                menu.frames(20);
                menu_script_parse("", message, sizeof message);
                ASSERT_EQ(menu::menu_state().tab, tab);
                if (menu.nav_in_sidebar()) {
                    menu.press(ImGuiKey_GamepadDpadRight);
                    menu.frames(4);
                }
                ASSERT_FALSE(menu.nav_in_sidebar()) << "the pad's Right did not enter the page";
                ASSERT_NE(GImGui->NavId, 0u);
                EXPECT_FALSE(GImGui->NavDisableHighlight) << "no ring on the page's row";
                const ImGuiWindow* page = MenuAtSize::page();
                ASSERT_NE(page, nullptr);
                const ImRect item = ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
                EXPECT_GE(item.Min.y, page->InnerClipRect.Min.y - 1) << "the row is cut at the page's top";
                EXPECT_LE(item.Max.y, page->InnerClipRect.Max.y + 1) << "the row is cut at the page's bottom";
                EXPECT_EQ(GImGui->NavId, players_row) << "the pad entered the page elsewhere than the player's way";
                EXPECT_NEAR(item.Min.y, players_top, 1.0f) << "the row stands elsewhere than the player's way";
                // A acts on the ringed row: the library activates the row the ring is on.
                const ImGuiID ringed = GImGui->NavId;
                ImGuiID activated = 0;
                for (const bool down : {true, false}) {
                    io.AddKeyEvent(ImGuiKey_GamepadFaceDown, down);
                    io.DisplaySize = ImVec2(l.window.x, l.window.y);
                    io.DeltaTime = 1.0f / 60;
                    ImGui::NewFrame();
                    if (activated == 0) activated = GImGui->NavActivateId;
                    GImGui->NavActivateId = GImGui->NavActivateDownId = GImGui->NavActivatePressedId = 0;
                    GImGui->NavActivateFlags = ImGuiActivateFlags_None;
                    test_support::capture_stdout([] {
                        menu::menu_style_apply_scale();
                        menu::menu_window();
                    });
                    ImGui::EndFrame();
                }
                EXPECT_EQ(activated, ringed) << "A did nothing on the ringed row";
                menu.frames(2);
            }
        }
    }
}

// Reset controls to defaults, pressed by the keys from the Controls page's end and its
// popup's Reset clicked by the pointer, puts every row of the page back to its default
// (the menu key, fast forward, the menu's switches, the card jumps, a binding, a
// deadzone and a mouse setting), with the popup inside the window and no control drawn
// with no size, at the three sizes a player meets most.
TEST_F(MenuLayoutGrid, ResetControlsPutsEveryRowOfThePageBackInAPopupInsideTheWindow) {
    const std::pair<const char*, const char*> changed[] = {
        {"menu.toggle_key", "Q"},    {"menu.block_input", "false"}, {"menu.gamepad_open", "false"},
        {"ff.speed", "7"},           {"ff.key", "G"},               {"ff.pad", "leftshoulder"},
        {"ff.indicator", "false"},   {"input.card_jumps", "false"}, {"input.key.a", "Z"},
        {"input.deadzone", "0.4"},   {"mouse.enabled", "true"}};
    for (const auto& l : kLayoutsMetMost) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
        const int failures = talvor_imgui_check_failures();
        std::vector<std::string> defaults;
        for (const auto& [key, value] : changed) {
            const SettingDesc* d = settings_find_descriptor(key);
            ASSERT_NE(d, nullptr) << key;
            char text[128];
            menu::menu_value_text(key, text, sizeof text);
            defaults.emplace_back(text);
            char why[160];
            ASSERT_EQ(settings_set_from_text(key, value, SettingSource::Program, why, sizeof why), 1) << why;
            menu::menu_value_text(key, text, sizeof text);
            ASSERT_NE(defaults.back(), text) << key << " is " << value << " by default: the case tests nothing";
        }
        for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabControls; ++i)
            menu.press(ImGuiKey_DownArrow);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabControls);
        menu.press(ImGuiKey_RightArrow);
        menu.frames(3);
        menu.press(ImGuiKey_End);
        menu.frames(6);
        ASSERT_TRUE(MenuAtSize::nav_on("Reset controls to defaults")) << "End did not reach the page's reset";
        menu.press(ImGuiKey_Space);
        menu.frames(3);
        const auto popup = []() -> const ImGuiWindow* {
            for (const ImGuiWindow* w : GImGui->Windows)
                if (w->Active && std::string(w->Name).find("Reset controls?") != std::string::npos) return w;
            return nullptr;
        };
        ASSERT_NE(popup(), nullptr) << "Space did not open the popup";
        EXPECT_GE(popup()->Pos.x, -0.5f) << "the popup begins left of the window";
        EXPECT_LE(popup()->Pos.x + popup()->Size.x, l.window.x + 0.5f) << "the popup runs off the window's right edge";
        // The library keeps the popup itself on screen: its sentence, wider, would be cut.
        EXPECT_LE(popup()->ContentSize.x + 2 * popup()->WindowPadding.x, popup()->Size.x + 0.5f)
            << "the popup's sentence runs past its right edge";
        float x = 0, y = 0;
        ASSERT_TRUE(menu::item_place_middle("Reset", &x, &y)) << "the popup drew no Reset";
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        menu.frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        menu.frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        menu.frames(3);
        EXPECT_EQ(popup(), nullptr) << "the click on Reset left the popup open";
        for (size_t i = 0; i < std::size(changed); ++i) {
            char text[128];
            menu::menu_value_text(changed[i].first, text, sizeof text);
            EXPECT_EQ(defaults[i], text) << changed[i].first << " was not reset";
        }
        EXPECT_EQ(talvor_imgui_check_failures(), failures) << "the menu library's checks failed";
    }
}

// Up from the Cheats page's end, with cheats on, lands on each of the Story card's lists
// (Mission, Playthrough, Army level) with its whole row in view, the label above the
// list too, and each shows its help in the footer, at the three sizes a player meets most.
TEST_F(MenuLayoutGrid, UpThroughTheStoryCardsListsShowsEachRowWholeWithItsHelp) {
    for (const auto& l : kLayoutsMetMost) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
        cheats_set_enabled(1);
        for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabCheats; ++i)
            menu.press(ImGuiKey_DownArrow);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabCheats);
        menu.frames(3);
        const float bare_height = MenuAtSize::page()->Size.y;  // the keys in the sidebar: no help
        menu.press(ImGuiKey_RightArrow);
        menu.frames(3);
        menu.press(ImGuiKey_End);
        menu.frames(6);
        // The help line takes room only while it shows a text, out of the page's height.
        const auto help_drawn = [&] { return MenuAtSize::page()->Size.y < bare_height - 0.5f; };
        std::vector<std::string> met;
        for (int i = 0; i < 80 && met.size() < 3; ++i) {
            menu.press(ImGuiKey_UpArrow);
            menu.frames(6);
            for (const char* list : {"##msmission", "##msplay", "##mslevel"}) {
                if (!MenuAtSize::nav_on(list) || std::find(met.begin(), met.end(), list) != met.end()) continue;
                SCOPED_TRACE(list);
                met.emplace_back(list);
                ImRect row;
                ASSERT_TRUE(menu::menu_focused_row(GImGui->NavId, &row.Min, &row.Max)) << "the list is in no row";
                const ImRect view = MenuAtSize::page()->InnerClipRect;
                EXPECT_GE(row.Min.y, view.Min.y - 1.5f) << "the row's label is above the view";
                EXPECT_LE(row.Max.y, view.Max.y + 1.5f) << "the row's foot is below the view";
                EXPECT_TRUE(help_drawn()) << "the help line is empty";
            }
        }
        EXPECT_EQ(met.size(), 3u) << "Up did not reach every list of the Story card";
        cheats_set_enabled(0);
    }
}

// After a wheel turn under a still pointer the help line shows what the row now under
// it gives, or nothing over a gap or a heading: the same as the pointer brought afresh
// to that place of the page at that scroll, on the Controls page (rows with help among
// headings and text) at the three sizes a player meets most.
TEST_F(MenuLayoutGrid, AfterAWheelTurnTheHelpLineIsTheRowsNowUnderThePointer) {
    for (const auto& l : kLayoutsMetMost) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
        ImGuiIO& io = ImGui::GetIO();
        for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabControls; ++i)
            menu.press(ImGuiKey_DownArrow);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabControls);
        menu.frames(3);
        const ImRect view = MenuAtSize::page()->InnerClipRect;
        const float s = menu::menu_scale();
        const auto rest = [&](ImVec2 at, int frames) {
            io.AddMousePosEvent(at.x, at.y);
            for (int f = 0; f < frames; ++f) menu.frame();
            return MenuAtSize::page()->Size.y;
        };
        const ImVec2 away(l.window.x - 4, 4);  // beside the panel, over the game
        const float bare = rest(away, 4);      // no help line
        int compared = 0, with_help = 0;
        for (const float part : {0.3f, 0.6f}) {
            const ImVec2 over(view.Min.x + 24 * s, view.Min.y + part * view.GetHeight());
            menu::menu_state().scroll_request = 0;
            rest(away, 4);
            rest(over, 6);
            for (int notch = 0; notch < 12; ++notch) {
                const float was = MenuAtSize::page()->Scroll.y;
                io.AddMouseWheelEvent(0, -1);
                const float turned = rest(over, 6);
                const float scroll = MenuAtSize::page()->Scroll.y;
                if (scroll == was) break;
                // The same place afresh: the pointer away, the page at that scroll, the pointer back.
                rest(away, 4);
                menu::menu_state().scroll_request = scroll;
                rest(away, 4);
                const float afresh = rest(over, 6);
                ++compared;
                // The room a text takes may stay that of a longer one before it, so that
                // the page does not jump: whether a text shows is what must agree.
                const bool shown_turned = turned < bare - 0.5f, shown_afresh = afresh < bare - 0.5f;
                with_help += shown_afresh ? 1 : 0;
                EXPECT_EQ(shown_turned, shown_afresh)
                    << "at scroll " << scroll << ": the help line after the wheel "
                    << (shown_turned ? "shows a text where the pointer brought there shows none"
                                     : "shows nothing where the pointer brought there shows a text");
                menu::menu_state().scroll_request = scroll;
                rest(over, 4);
            }
        }
        EXPECT_GT(with_help, 0) << "no place the wheel reached showed help: the case tests nothing";
        EXPECT_GT(compared - with_help, 0) << "every place the wheel reached showed help: the case tests nothing";
        io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        menu.frame();
    }
}

// The window steps aside for a few frames (a screenshot of the game alone) and comes back
// with the navigation where it was, its ring as it was, and the keys going on from there:
// in the sidebar by the keys, on a page's row by the keys, and on a row the pointer
// clicked (no ring), at the three sizes a player meets most.
TEST_F(MenuLayoutGrid, SteppingAsideLeavesTheNavigationAndItsRingWhereTheyWere) {
    enum class Where { sidebar, row_by_keys, row_clicked };
    for (const auto& l : kLayoutsMetMost) {
        for (const Where where : {Where::sidebar, Where::row_by_keys, Where::row_clicked}) {
            SCOPED_TRACE(at(l.window, l.menu_size) + (where == Where::sidebar       ? ", the sidebar"
                                                      : where == Where::row_by_keys ? ", a row by the keys"
                                                                                    : ", a row clicked"));
            MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
            ImGuiIO& io = ImGui::GetIO();
            for (int i = 0; i < menu::kTabCount && menu::menu_state().tab != menu::kTabAudio; ++i)
                menu.press(ImGuiKey_DownArrow);
            ASSERT_EQ(menu::menu_state().tab, menu::kTabAudio);
            if (where == Where::row_by_keys) {
                menu.press(ImGuiKey_RightArrow);
                menu.frames(3);
                menu.press(ImGuiKey_DownArrow);
                menu.frames(3);
            } else if (where == Where::row_clicked) {
                float x = 0, y = 0;
                menu.frame();
                ASSERT_TRUE(menu::item_place_middle("Mute", &x, &y));
                io.AddMousePosEvent(x, y);
                menu.frame();
                io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
                menu.frame();
                io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
                menu.frames(3);
            }
            const ImGuiID nav = GImGui->NavId;
            const bool ring = !GImGui->NavDisableHighlight;
            const bool in_sidebar = menu.nav_in_sidebar();
            ASSERT_NE(nav, 0u);
            ASSERT_EQ(in_sidebar, where == Where::sidebar);
            ASSERT_EQ(ring, where != Where::row_clicked);
            menu::menu_window_step_aside();
            menu.frames_aside(4);
            menu.frames(3);
            EXPECT_EQ(GImGui->NavId, nav) << "the navigation came back elsewhere";
            EXPECT_EQ(!GImGui->NavDisableHighlight, ring) << "the ring came back otherwise";
            EXPECT_EQ(menu.nav_in_sidebar(), in_sidebar);
            EXPECT_EQ(menu::menu_state().tab, menu::kTabAudio);
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            menu.frame();
        }
    }
}

// The Menu size slider pressed and let go by the pointer at another size: the menu is
// laid out anew at the size let go, and the page scrolls so that the row stays under
// the still pointer, at the three sizes a player meets most.
TEST_F(MenuLayoutGrid, TheMenuSizeSliderLetGoStaysUnderThePointer) {
    const struct {
        ImVec2 window;
        float menu_size;
        float at;  // where the pointer lets go along the slider, of its width
    } layouts[] = {{{640, 480}, 2.5f, 0.3f}, {{1280, 720}, 1.0f, 0.45f}, {{1920, 1080}, 2.0f, 0.3f}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(at(l.window, l.menu_size));
        MenuAtSize menu(l.window.x, l.window.y, l.menu_size);
        menu.press(ImGuiKey_RightArrow);
        menu.frames(3);
        for (int i = 0; i < 80 && !MenuAtSize::nav_on("##menu.scale"); ++i) {
            menu.press(ImGuiKey_DownArrow);
            menu.frames(3);
        }
        ASSERT_TRUE(MenuAtSize::nav_on("##menu.scale"));
        menu.frames(6);
        const auto slider = [] {
            return ImGui::WindowRectRelToAbs(GImGui->NavWindow, GImGui->NavWindow->NavRectRel[0]);
        };
        const ImRect before = slider();
        const float size_before = settings_get_float("menu.scale");
        const ImVec2 point(before.Min.x + l.at * before.GetWidth(), before.GetCenter().y);
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(point.x, point.y);
        menu.frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        menu.frame();
        io.AddMousePosEvent(point.x + 2, point.y);
        menu.frame();
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        menu.frames(20);
        ASSERT_NE(settings_get_float("menu.scale"), size_before) << "the slider let go changed no size";
        ASSERT_TRUE(MenuAtSize::nav_on("##menu.scale"));
        const ImRect after = slider();
        EXPECT_TRUE(after.Min.y <= point.y && point.y <= after.Max.y)
            << "the row left the pointer: the slider is from " << after.Min.y << " to " << after.Max.y
            << ", the pointer at " << point.y << " (the menu size " << settings_get_float("menu.scale") << ")";
        io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        menu.frame();
    }
}

// A menu script's tab, given while the keys are on another of the sidebar's buttons,
// stays the tab drawn, and the keys go on from its button.
TEST_F(MenuLayoutGrid, AScriptsTabHoldsWhileTheKeysAreOnAnotherSidebarButton) {
    for (const auto& [window, menu_size] : {std::pair{ImVec2(640, 480), 2.5f}, std::pair{ImVec2(1280, 960), 1.0f}}) {
        SCOPED_TRACE(at(window, menu_size));
        MenuAtSize menu(window.x, window.y, menu_size);
        menu.press(ImGuiKey_DownArrow);
        ASSERT_EQ(menu::menu_state().tab, menu::kTabAudio);
        ASSERT_TRUE(menu.nav_in_sidebar());
        char message[160];
        ASSERT_EQ(menu_script_parse("1:tab=cheats", message, sizeof message), 0) << message;
        test_support::capture_stdout([] { menu_script_run(1); });
        menu.frames(4);
        EXPECT_EQ(menu::menu_state().tab, menu::kTabCheats) << menu::menu_tab_info(menu::menu_state().tab).title;
        ASSERT_NE(MenuAtSize::page(), nullptr);
        EXPECT_NE(std::string(MenuAtSize::page()->Name).find("/##content_cheats_"), std::string::npos)
            << MenuAtSize::page()->Name;
        EXPECT_TRUE(menu.nav_in_sidebar());
        menu.press(ImGuiKey_DownArrow);
        EXPECT_EQ(menu::menu_state().tab, menu::kTabMods) << "Down went on from another button";
        menu_script_parse("", message, sizeof message);
    }
}

// The help line takes room only for a help text it shows: with the pointer resting
// anywhere over the page, the page is as tall as with no help line, or the footer
// shows a text in the room it took; the page keeps its height under the still
// pointer; and so again when the menu is closed and opened under the resting pointer.
TEST_F(MenuLayoutGrid, TheHelpLineTakesRoomOnlyForAHelpTextItShows) {
    constexpr int kPoints = 10;
    for (const ImVec2 window : kWindows) {
        for (const float menu_size : kMenuSizes) {
            SCOPED_TRACE(at(window, menu_size));
            MenuAtSize menu(window.x, window.y, menu_size);
            ImGuiIO& io = ImGui::GetIO();
            // Frames with the pointer resting at a point, the mouse in use; answers the
            // page's least and greatest height over the last of them.
            const auto rest = [&](ImVec2 point, int n) {
                io.AddMousePosEvent(point.x, point.y);
                float least = FLT_MAX, most = 0;
                for (int i = 0; i < n; ++i) {
                    GImGui->NavDisableHighlight = true;
                    menu.frame();
                    if (i >= n - 4) {
                        least = std::min(least, MenuAtSize::page()->Size.y);
                        most = std::max(most, MenuAtSize::page()->Size.y);
                    }
                }
                return std::pair{least, most};
            };
            rest(ImVec2(window.x - 4, 4), 4);  // beside the panel, over the game
            const ImRect bare = MenuAtSize::page()->Rect();
            const float s = menu::menu_scale(), small = menu::menu_font_size(menu::kFontSmall);
            const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
            // Whether the footer drew text in the help line's first line, under the page.
            const auto help_drawn = [&] {
                const ImGuiWindow* panel = ImGui::FindWindowByName("##settings_menu");
                const float top = MenuAtSize::page()->Rect().Max.y + 10 * s;
                const ImRect line(bare.Min.x, top - 1, bare.Max.x, top + small + 1);
                for (const ImDrawVert& v : panel->DrawList->VtxBuffer)
                    if (v.col == muted && line.Contains(v.pos)) return true;
                return false;
            };
            int with_help = 0;
            for (int point = 0; point < kPoints; ++point) {
                const ImVec2 over(bare.Min.x + 24 * s, bare.Min.y + (point + 0.5f) * bare.GetHeight() / kPoints);
                SCOPED_TRACE("the pointer at " + std::to_string(static_cast<int>(over.y)));
                for (const char* when : {"resting", "opened again under it"}) {
                    SCOPED_TRACE(when);
                    if (std::strcmp(when, "resting") != 0) {
                        test_support::capture_stdout([] { menu::menu_set_open(false); });
                        menu.frames(2);
                        test_support::capture_stdout([] { menu::menu_set_open(true); });
                    }
                    const auto [least, most] = rest(over, 16);
                    EXPECT_EQ(least, most) << "the page's height changed under a still pointer";
                    if (most < bare.GetHeight() - 0.5f) {
                        ++with_help;
                        EXPECT_TRUE(help_drawn()) << "the footer took " << bare.GetHeight() - most
                                                  << " px for a help line that shows nothing";
                    }
                }
            }
            EXPECT_GT(with_help, 0) << "no row under the pointer showed help: the case tests little";
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            menu.frame();
        }
    }
}

// With the sidebar as icons, each tab's name shows as a tooltip while the pointer is
// on its button (not while the keys are), whole, and the tooltip covers neither the
// page's title nor the title of the page's first card.
TEST_F(MenuLayoutGrid, ACompactSidebarsTooltipCoversNeitherThePageTitleNorTheFirstCardsTitle) {
    int compact_layouts = 0;
    for (const ImVec2 window : kWindows) {
        for (const float menu_size : kMenuSizes) {
            SCOPED_TRACE(at(window, menu_size));
            MenuAtSize menu(window.x, window.y, menu_size);
            const float s = menu::menu_scale();
            const menu::MenuLayout layout = menu::menu_layout(window.x, s);
            if (!layout.compact) continue;
            ++compact_layouts;
            ImGuiIO& io = ImGui::GetIO();
            const ImGuiWindow* panel = ImGui::FindWindowByName("##settings_menu");
            ASSERT_NE(panel, nullptr);
            int32_t tabs[menu::kTabCount];
            const int32_t n = menu::menu_visible_tabs(tabs);
            // The keys walking the sidebar show no name beside their button: the page
            // beside it is that tab's, and a name would lie over its first label.
            io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
            ASSERT_TRUE(menu.nav_in_sidebar());
            for (int32_t i = 0; i < n; ++i) {
                menu.press(ImGuiKey_GamepadDpadDown);
                menu.frames(2);
                bool tooltip_shown = false;
                for (const ImGuiWindow* w : GImGui->Windows)
                    tooltip_shown = tooltip_shown || (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) != 0);
                EXPECT_FALSE(tooltip_shown) << "a name beside the keys' button on "
                                            << menu::menu_tab_info(menu::menu_state().tab).title;
            }
            std::vector<std::string> named;
            for (float y = 2; y < window.y; y += 4 * s) {
                io.AddMousePosEvent(layout.sidebar / 2, y);
                menu.frames(2);
                const ImGuiWindow* tooltip = nullptr;
                for (const ImGuiWindow* w : GImGui->Windows)
                    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) != 0) tooltip = w;
                if (tooltip == nullptr) continue;
                const std::vector<std::string> lines =
                    test_support::drawn_lines(*tooltip->DrawList, ImGui::GetColorU32(ImGuiCol_Text), tooltip->Rect());
                if (!lines.empty() && std::find(named.begin(), named.end(), lines[0]) == named.end())
                    named.push_back(lines[0]);
                // The whole name, never cut by the tooltip's edge or the page's.
                bool whole = false;
                for (int32_t i = 0; i < n; ++i)
                    whole = whole || (!lines.empty() && lines[0] == menu::menu_tab_info(tabs[i]).title);
                EXPECT_TRUE(whole) << "the tooltip reads \"" << (lines.empty() ? "" : lines[0]) << "\"";
                const char* title = menu::menu_tab_info(menu::menu_state().tab).title;
                SCOPED_TRACE(std::string("the pointer at ") + std::to_string(static_cast<int>(y)) + " on " + title);
                const ImVec2 title_size = menu::menu_text_size(menu::kFontTitle, title, -1);
                const ImVec2 title_at(panel->Pos.x + layout.sidebar + layout.margin, 78 * s);
                const ImRect title_rect(title_at, ImVec2(title_at.x + title_size.x, title_at.y + title_size.y));
                EXPECT_FALSE(tooltip->Rect().Overlaps(title_rect)) << "the tooltip covers the page's title";
                const ImGuiWindow* page = MenuAtSize::page();
                ASSERT_NE(page, nullptr);
                const ImGuiWindow* card = nullptr;
                for (const ImGuiWindow* w : GImGui->Windows)
                    if (w->Active && w->ParentWindow == page && (card == nullptr || w->Pos.y < card->Pos.y)) card = w;
                ASSERT_NE(card, nullptr);
                const float heading = menu::menu_font_size(menu::kFontSmallStrong);
                const ImRect card_title(ImVec2(card->Pos.x, card->Pos.y),
                                        ImVec2(card->Pos.x + card->Size.x, card->Pos.y + card->WindowPadding.y + heading));
                EXPECT_FALSE(tooltip->Rect().Overlaps(card_title)) << "the tooltip covers the first card's title";
                EXPECT_LE(tooltip->Rect().Max.y, window.y + 0.5f) << "the tooltip goes below the window";
            }
            EXPECT_EQ(static_cast<int32_t>(named.size()), n) << "not every tab showed its name";
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            menu.frame();
        }
    }
    EXPECT_GT(compact_layouts, 0);
}

}  // namespace
