// The menu kit's pieces as pages draw them: an info row whose value wraps keeps the
// next row joined to it, tables do not wrap at the card's edge, icon buttons are
// frame-high squares that a click presses, a closed list's preview ends before its
// chevron, icons sit centred on their point, a slider is a track with its value at
// the right, a row holds what lies within its height, a list or toggle in a row
// leaves the focus to the row's outline, a mod's line names its version when it
// fits, a chip shows and flips its value, what pages draw in the accent, warning
// and text roles takes the roles' colours, and a list with nothing to step to still
// takes the left or right press made on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/base/env_switches.h"
#include "platform/base/trace_channels.h"
#include "port/src/app/command_line.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/menu/menu_developer.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_window.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_page_cheats_lists.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_story.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/settings/settings.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/run_program.h"

namespace {

constexpr ImVec2 kKitWindowSize(420, 600);
constexpr float kKitPointHeight = 900;

class MenuKit : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 960);
        io.DeltaTime = 1.0f / 60;
        // The menu's own fonts, so that icons are the icon font's glyphs.
        menu::menu_fonts_build(kKitPointHeight, 1);
        io.Fonts->Build();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        settings_clear();
    }
    // One frame with draw() inside a plain window at the screen's top left.
    static void kit_frame(const std::function<void()>& draw, ImVec2 size = kKitWindowSize) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(size);
        ImGui::Begin("##kit", nullptr, ImGuiWindowFlags_NoDecoration);
        test_support::capture_stdout(draw);
        ImGui::End();
        ImGui::EndFrame();
    }
};

// Vertices of a draw list in one colour (a separator line, an icon's glyph).
int32_t vertices_coloured(const ImDrawList& list, ImU32 colour) {
    int32_t count = 0;
    for (const ImDrawVert& v : list.VtxBuffer) count += v.col == colour ? 1 : 0;
    return count;
}

TEST_F(MenuKit, AnInfoValueFitsOneLineOrWrapsAndTheNextRowJoinsItBelowEither) {
    const ImU32 separator = menu::menu_colour_u32(menu::menu_palette().separator);
    const struct {
        const char* value;
        int32_t lines;  // 0: three or more
    } cases[] = {
        {"v0.1.0 short", 1},
        {"/a/long/folder/name/that/wraps/over/lines /and/more/of/it/on/the/next/line /and/a/third/line/here/too/x", 0},
    };
    for (const auto& c : cases) {
        int32_t joins = -1;
        float value_height = 0, line = 0, first_bottom = 0, second_top = 0;
        kit_frame([&] {
            line = ImGui::GetTextLineHeight();
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("Facts");
            first_bottom = menu::menu_label_value("Disc image", "%s", c.value);
            value_height = ImGui::GetItemRectSize().y;
            menu::menu_label_value("Chosen by", "%s", "the command line");
            second_top = ImGui::GetItemRectMin().y;
            joins = vertices_coloured(*ImGui::GetWindowDrawList(), separator);
            menu::menu_page_end();
        });
        if (c.lines == 1) EXPECT_FLOAT_EQ(value_height, line) << "'" << c.value << "' fits its column";
        else EXPECT_GE(value_height, 3 * line) << c.value;
        EXPECT_GT(joins, 0) << "no separator between the rows after '" << c.value << "'";
        EXPECT_GT(second_top, first_bottom) << c.value;
    }
}

// A value that wraps stays inside the card's work area, which the overflow check
// measures. The row's right end follows the content region, which at a scale such
// as 2.13 lies up to a pixel past that area, and a wrapped line is measured rounded
// up: wrapped at the row's end, a path passed the check's slack by a few letters'
// widths. Which path wraps where depends on its letters, so a run of them is tried.
TEST_F(MenuKit, AWrappedInfoValueEndsInsideTheCardWhereverItBreaks) {
    settings_set_float("menu.scale", 2);
    menu::menu_fonts_build(960, 1);
    ImGui::GetIO().Fonts->Build();
    int32_t wrapped = 0;
    for (float x = 0; x < 1; x += 0.25f) {
        for (float width = 715; width < 718; width += 0.1f) {
            for (int letters = 0; letters <= 24; ++letters) {
                const std::string value = "/tmp/rm-W/talvor-test-" + std::string(static_cast<size_t>(letters), 'W') +
                                          std::string(static_cast<size_t>(24 - letters), 'l') + "/qz.iso";
                float reach = 0, edge = 0, row_end = 0, height = 0, line = 0;
                ImGui::NewFrame();
                menu::menu_style_apply_scale();
                ImGui::SetNextWindowPos(ImVec2(x, 0));
                ImGui::SetNextWindowSize(ImVec2(width, 900));
                ImGui::Begin("##kit", nullptr, ImGuiWindowFlags_NoDecoration);
                test_support::capture_stdout([&] {
                    menu::menu_page_begin(0, 0);
                    menu::menu_section_heading("Game disc");
                    row_end = ImGui::GetContentRegionMaxAbs().x;
                    menu::menu_label_value("Disc image", "%s", value.c_str());
                    reach = ImGui::GetItemRectMax().x;
                    height = ImGui::GetItemRectSize().y;
                    line = ImGui::GetTextLineHeight();
                    edge = ImGui::GetCurrentWindow()->WorkRect.Max.x;
                    menu::menu_page_end();
                });
                ImGui::End();
                ImGui::EndFrame();
                if (height > 1.5f * line) {
                    ++wrapped;
                    EXPECT_LE(reach, edge) << value << " in a window " << width << " wide at x " << x;
                } else {
                    // One line, right-aligned at the row's end, as every control of the row is.
                    EXPECT_LE(reach, row_end + 0.5f) << value << " in a window " << width << " wide at x " << x;
                }
            }
        }
    }
    EXPECT_GT(wrapped, 0) << "no value wrapped";
}

TEST_F(MenuKit, TableCellsDoNotWrapAtTheCardsEdgeAndTheCardWrapsAgainAfter) {
    const char* long_text = "a cell text long enough to pass the card's right edge by a fair margin, twice over at least";
    float cell_height = 0, after_height = 0, line = 0;
    bool wraps_in_table = true;
    kit_frame([&] {
        line = ImGui::GetTextLineHeight();
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("Tables");
        ASSERT_TRUE(menu::menu_table_begin("##cells", 2, ImGuiTableFlags_SizingStretchProp));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        wraps_in_table = ImGui::GetCurrentWindow()->DC.TextWrapPos >= 0;
        ImGui::TextUnformatted(long_text);
        cell_height = ImGui::GetItemRectSize().y;
        menu::menu_table_end();
        ImGui::TextUnformatted(long_text);
        after_height = ImGui::GetItemRectSize().y;
        menu::menu_page_end();
    });
    EXPECT_FALSE(wraps_in_table);
    EXPECT_LT(cell_height, 1.5f * line);
    EXPECT_GT(after_height, 1.5f * line) << "the card's wrapping is back after the table";
}

// A settled table is held to its cells: a column narrower than its widest cell, or
// a row grown tall because a cell wraps in a narrow column, is reported as clipped
// (once); a table whose columns fit says nothing.
TEST_F(MenuKit, ATableWhoseCellsDoNotFitItsColumnsIsReportedAsClipped) {
    constexpr float kNarrow = 24;
    const char* const kAddress = "0x80175540, 10846 bytes";
    const struct {
        const char* id;
        bool wrapped;  // the long cell wraps in its narrow column, else it is cut
        float width;   // of the long cell's column; 0: fitted to its cells
        const char* report;
    } cases[] = {
        {"##cut", false, kNarrow, "[menu] clipped: column 2 of ##cut is "},
        {"##tall", true, kNarrow, "[menu] clipped: a row of ##tall is "},
        {"##fits", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string out;
        for (int frame = 0; frame < 8; ++frame)
            kit_frame([&] {
                out += test_support::capture_stdout([&] {
                    menu::menu_page_begin(0, 0);
                    menu::menu_section_heading("Tables");
                    ASSERT_TRUE(menu::menu_table_begin(c.id, 2, ImGuiTableFlags_SizingFixedFit));
                    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
                    ImGui::TableSetupColumn("detail", ImGuiTableColumnFlags_WidthFixed, c.width);
                    for (int row = 0; row < 3; ++row) {
                        menu::menu_table_next_row();
                        ImGui::TableNextColumn();
                        ImGui::TextUnformatted("Monsters");
                        ImGui::TableNextColumn();
                        if (c.wrapped) ImGui::TextWrapped("%s", kAddress);
                        else menu::menu_text_muted("%s", kAddress);
                    }
                    menu::menu_table_end();
                    menu::menu_page_end();
                });
            });
        if (c.report == nullptr) {
            EXPECT_EQ(out.find("[menu] clipped:"), std::string::npos) << out;
            continue;
        }
        const size_t first = out.find(c.report);
        EXPECT_NE(first, std::string::npos) << out;
        EXPECT_EQ(out.find("[menu] clipped:", first + 1), std::string::npos) << "reported once\n" << out;
    }
}

// Every kind of item a page can cut says so in a "[menu] clipped" line that names it:
// a text, a button or a slider reaching past the card's edge, a table cell wider than
// its column, a list whose value is cut before its chevron. The same item that fits
// says nothing.
TEST_F(MenuKit, EachKindOfCutItemIsReportedClippedAndTheSameItemThatFitsIsNot) {
    constexpr float kCardWindow = 300;
    const char* const kLong = "Check_the_whole_disc_image_against_the_retail_disc_now";
    const struct {
        const char* kind;
        std::function<void(bool cut)> draw;
        const char* report;
    } cases[] = {
        // A line that does not wrap, as a row's note or a table cell is drawn.
        {"text",
         [&](bool cut) {
             ImGui::PushTextWrapPos(-1.0f);
             ImGui::TextUnformatted(cut ? kLong : "Check");
             ImGui::PopTextWrapPos();
         },
         "[menu] clipped: text extends "},
        {"button", [&](bool cut) { ImGui::Button(cut ? kLong : "Check"); }, "[menu] clipped: button extends "},
        {"slider",
         [&](bool cut) {
             static int32_t value = 5;
             ImGui::SetNextItemWidth(cut ? 2 * kCardWindow : 100);
             menu::menu_slider_int("##speed", &value, 0, 10, "%d", 1);
         },
         "[menu] clipped: slider extends "},
        {"table cell",
         [&](bool cut) {
             if (!menu::menu_table_begin("##cells", 2, ImGuiTableFlags_SizingFixedFit)) return;
             ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
             ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed, cut ? 24 : 0);
             menu::menu_table_next_row();
             ImGui::TableNextColumn();
             ImGui::TextUnformatted("Monsters");
             ImGui::TableNextColumn();
             ImGui::TextUnformatted("0x80175540");
             menu::menu_table_end();
         },
         "[menu] clipped: column 2 of ##cells is "},
        {"combo box",
         [&](bool cut) {
             ImGui::SetNextItemWidth(120);
             if (menu::menu_combo_begin("##list", cut ? "A value far too long for its list" : "Off"))
                 ImGui::EndCombo();
         },
         "[menu] clipped: the list ##list cuts its value "},
    };
    for (const auto& c : cases) {
        for (const bool cut : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + (cut ? ", cut" : ", fitting"));
            menu::menu_clipped_forget();
            std::string out;
            // A table is held to its cells once it has settled.
            for (int frame = 0; frame < 8; ++frame)
                kit_frame(
                    [&] {
                        out += test_support::capture_stdout([&] {
                            menu::menu_page_begin(0, 0);
                            menu::menu_section_heading(c.kind);
                            c.draw(cut);
                            menu::menu_page_end();
                        });
                    },
                    ImVec2(kCardWindow, 400));
            if (cut) EXPECT_NE(out.find(c.report), std::string::npos) << out;
            else EXPECT_EQ(out.find("[menu] clipped:"), std::string::npos) << out;
        }
    }
    menu::menu_clipped_forget();
}

TEST_F(MenuKit, AnIconButtonIsAFrameHighSquareThatAClickPressesUnlessDisabled) {
    for (const bool disabled : {false, true}) {
        ImVec2 size, centre;
        int32_t presses = 0;
        auto button = [&] {
            ImGui::BeginDisabled(disabled);
            if (menu::menu_icon_button("##up", menu::kIconChevronUp)) ++presses;
            ImGui::EndDisabled();
            size = ImGui::GetItemRectSize();
            centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        };
        kit_frame(button);
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(centre.x, centre.y);
        kit_frame(button);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        kit_frame(button);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        kit_frame(button);
        EXPECT_FLOAT_EQ(size.x, ImGui::GetFrameHeight());
        EXPECT_FLOAT_EQ(size.y, ImGui::GetFrameHeight());
        EXPECT_EQ(presses, disabled ? 0 : 1) << (disabled ? "disabled" : "enabled");
    }
}

TEST_F(MenuKit, AClosedListCutsItsPreviewBeforeAMutedChevron) {
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
    const char* const items[] = {"A preview far too long for the narrow list it is shown in, cut short"};
    float text_right = 0, chevron_left = 0;
    int32_t chevron_vertices = 0;
    kit_frame([&] {
        ImGui::SetNextItemWidth(160);
        int32_t index = 0;
        menu::menu_combo("##list", &index, items, 1);
        chevron_left = ImGui::GetItemRectMax().x - ImGui::GetStyle().FramePadding.x - menu::menu_icon_size(true);
        for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) {
            if (v.col == text) text_right = std::max(text_right, v.pos.x);
            chevron_vertices += v.col == muted && v.pos.x >= chevron_left - 1 ? 1 : 0;
        }
    });
    EXPECT_GT(chevron_vertices, 0);
    EXPECT_GT(text_right, 0) << "no preview drawn";
    EXPECT_LE(text_right, chevron_left - 6 + 0.5f);
}

TEST_F(MenuKit, AnIconIsCentredOnItsPointAndAnIndexPastTheLastDrawsNothing) {
    const ImU32 colour = IM_COL32(10, 200, 30, 255);
    const ImVec2 centre(200.5f, 100);
    int32_t past_last = -1;
    ImVec2 min(1e9f, 1e9f), max(-1e9f, -1e9f);
    kit_frame([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        menu::menu_draw_icon(list, menu::kMenuIconCount, centre, colour, true);
        past_last = vertices_coloured(*list, colour);
        menu::menu_draw_icon(list, menu::kIconSearch, centre, colour, false);
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col != colour) continue;
            min = ImMin(min, v.pos);
            max = ImMax(max, v.pos);
        }
    });
    EXPECT_EQ(past_last, 0);
    ASSERT_LT(min.x, max.x) << "the icon drew nothing";
    // Snapped to whole pixels, so within a pixel of the point.
    EXPECT_NEAR((min.x + max.x) / 2, centre.x, 1.0f);
    EXPECT_NEAR((min.y + max.y) / 2, centre.y, 1.0f);
}

TEST_F(MenuKit, ASliderIsATrackWithAWhiteKnobAndItsValueAtTheRightThatAClickSets) {
    const ImU32 text = menu::menu_colour_u32(menu::menu_colour_text());
    const ImU32 white = IM_COL32_WHITE;
    ASSERT_NE(text, white);
    const float s = menu::menu_scale();
    int32_t value = 50;
    ImRect item;
    float text_left = 1e9f, text_right = 0, knob_right = 0;
    auto slider = [&] {
        ImGui::SetNextItemWidth(300);
        menu::menu_slider_int("##volume", &value, 0, 100, "%d%%", 1);
        item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        text_left = 1e9f, text_right = knob_right = 0;
        for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) {
            if (v.col == text) text_left = std::min(text_left, v.pos.x), text_right = std::max(text_right, v.pos.x);
            if (v.col == white) knob_right = std::max(knob_right, v.pos.x);
        }
    };
    kit_frame(slider);
    EXPECT_FLOAT_EQ(item.GetHeight(), ImGui::GetFrameHeight());
    EXPECT_NEAR(text_right, item.Max.x, 1.5f) << "the value is right-aligned";
    ASSERT_GT(knob_right, 0) << "no white knob";
    EXPECT_LT(knob_right, text_left) << "the knob stays on the track, left of the value";

    // A click a quarter along the bar sets a quarter of the range.
    const float widest = std::max(ImGui::CalcTextSize("0%").x, ImGui::CalcTextSize("100%").x);
    const float track_end = std::max(item.Min.x + 28 * s, item.Max.x - widest - 20 * s);
    const float bar_left = item.Min.x + 4.5f * s, bar_right = track_end - 4.5f * s;
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(bar_left + 0.25f * (bar_right - bar_left), item.GetCenter().y);
    kit_frame(slider);
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    kit_frame(slider);
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    kit_frame(slider);
    EXPECT_NEAR(value, 25, 1);
}

// The pointer sets the value of the bar's point under it, so the knob stays under the
// pointer on a short integer range; a press on the value text or on the knob itself
// changes nothing.
TEST_F(MenuKit, ASliderFollowsThePointerAndAPressOnItsTextOrKnobKeepsTheValue) {
    const float s = menu::menu_scale();
    constexpr float kWidth = 300;
    struct Case {
        const char* what;
        bool integer;
        float min, max, start;
        // Where the press lands and where the pointer is let go, as fractions of
        // the bar (above 1: that many pixels right of the item's end, on the text).
        float press, release;
        float expected;
    };
    const Case cases[] = {
        {"a press on the value text", true, 0, 100, 40, -12, -12, 40},
        {"a press on a float's value text", false, 0, 1, 0.5f, -6, -6, 0.5f},
        {"a short range's knob, dragged a fifth along", true, 0, 3, 3, 0, 0.2f, 1},
        {"a short range's knob, dragged four fifths along", true, 0, 3, 0, 0, 0.8f, 2},
        {"a press beside the knob's centre", false, 0, 10, 5, 0.5f + 5.0f / kWidth, 0.5f + 5.0f / kWidth, 5},
    };
    for (const Case& c : cases) {
        int32_t whole = static_cast<int32_t>(c.start);
        float real = c.start;
        ImRect item;
        auto slider = [&] {
            ImGui::SetNextItemWidth(kWidth);
            if (c.integer)
                menu::menu_slider_int("##s", &whole, static_cast<int32_t>(c.min), static_cast<int32_t>(c.max), "%d", 1);
            else
                menu::menu_slider_float("##s", &real, c.min, c.max, "%.1f", 0);
            item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        };
        kit_frame(slider);
        char min_text[16], max_text[16];
        if (c.integer) {
            std::snprintf(min_text, sizeof min_text, "%d", static_cast<int>(c.min));
            std::snprintf(max_text, sizeof max_text, "%d", static_cast<int>(c.max));
        } else {
            std::snprintf(min_text, sizeof min_text, "%.1f", c.min);
            std::snprintf(max_text, sizeof max_text, "%.1f", c.max);
        }
        const float widest = std::max(ImGui::CalcTextSize(min_text).x, ImGui::CalcTextSize(max_text).x);
        const float track_end = std::max(item.Min.x + 28 * s, item.Max.x - widest - 20 * s);
        const float bar_left = item.Min.x + 4.5f * s, bar_right = track_end - 4.5f * s;
        auto x_of = [&](float f) { return f < 0 ? item.Max.x + f : bar_left + f * (bar_right - bar_left); };
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x_of(c.press), item.GetCenter().y);
        kit_frame(slider);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        kit_frame(slider);
        io.AddMousePosEvent(x_of(c.release), item.GetCenter().y);
        kit_frame(slider);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
        kit_frame(slider);
        EXPECT_FLOAT_EQ(c.integer ? static_cast<float>(whole) : real, c.expected) << c.what;
    }
}

// The bars of the sliders drawn in each window: runs of vertices in the bar's colour
// (its smoothing edge included) as tall as a bar.
std::vector<std::pair<ImGuiWindow*, ImRect>> slider_bars() {
    const ImU32 bar = menu::menu_colour_u32(menu::menu_palette().frame_active);
    const float thick = 4 * menu::menu_scale();
    std::vector<std::pair<ImGuiWindow*, ImRect>> bars;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (!w->WasActive && !w->Active) continue;
        const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
        for (int i = 0; i < v.Size;) {
            if ((v[i].col & ~IM_COL32_A_MASK) != (bar & ~IM_COL32_A_MASK)) {
                ++i;
                continue;
            }
            ImRect box(v[i].pos, v[i].pos);
            int j = i;
            for (; j < v.Size && (v[j].col & ~IM_COL32_A_MASK) == (bar & ~IM_COL32_A_MASK); ++j) box.Add(v[j].pos);
            if (box.GetHeight() >= thick - 0.5f && box.GetHeight() <= thick + 2.5f) bars.emplace_back(w, box);
            i = j;
        }
    }
    return bars;
}

// Sliders of one card (of the page, where its cards hold one slider each) start and
// end at the same places, so their values line up.
TEST_F(MenuKit, TheSlidersOfACardStartAndEndTogether) {
    ImGui::GetIO().DisplaySize = ImVec2(1280, 30000);  // no card clipped away
    const struct {
        const char* page;
        int32_t tab;
        void (*draw)();
        bool whole_page;
        size_t least;
    } cases[] = {
        {"controls", menu::kTabControls, menu::menu_page_controls, false, 8},
        {"developer", menu::kTabDeveloper, menu::menu_developer_page, false, 2},
        {"cheats", menu::kTabCheats, menu::menu_page_cheats, true, 3},
    };
    for (const auto& c : cases) {
        const auto page = [&] {
            menu::menu_page_begin(c.tab, 0);
            c.draw();
            menu::menu_page_end();
        };
        for (ImVec2 size : {ImVec2(560, 30000), ImVec2(900, 30000)}) {
            // The second frame lines them up by what the first one drew.
            kit_frame(page, size);
            kit_frame(page, size);
            const auto bars = slider_bars();
            ASSERT_GE(bars.size(), c.least) << c.page;
            for (const auto& [window, box] : bars) {
                const auto first = std::find_if(bars.begin(), bars.end(), [&](const auto& b) {
                    return c.whole_page || b.first == window;
                });
                EXPECT_NEAR(box.Min.x, first->second.Min.x, 0.5f) << c.page << " " << size.x << ": a bar starts apart";
                EXPECT_NEAR(box.Max.x, first->second.Max.x, 0.5f) << c.page << " " << size.x << ": a bar ends apart";
            }
        }
    }
}

// In a narrow card a switch's state that does not fit beside its name goes under the
// name, never back to the bullet's left where the card's own lines start.
TEST_F(MenuKit, ASwitchsStateStaysUnderItsBulletsText) {
    ImGui::GetIO().DisplaySize = ImVec2(1280, 30000);
    // Only the traces' own switches, so the card holds nothing but bullets after its intro.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const platform::EnvSwitchInfo& info : platform::env_switch_table())
        if (const char* value = std::getenv(info.name)) kept.emplace_back(info.name, value), ::unsetenv(info.name);
    for (int32_t i = 0; i < trace_env_switch_count(); ++i) ::unsetenv(trace_env_switch_info(i)->variable);
    const auto page = [] {
        menu::menu_page_begin(menu::kTabDeveloper, 0);
        menu::menu_developer_page();
        menu::menu_page_end();
    };
    // The cards take their heights from the first frame.
    kit_frame(page, ImVec2(300, 30000));
    kit_frame(page, ImVec2(300, 30000));
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    // The last card is "Needs a restart": its bullets and names are in the text
    // colour, the states in the muted one.
    ImGuiWindow* card = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->ParentWindow != nullptr && w->Active && (card == nullptr || w->Pos.y > card->Pos.y)) card = w;
    ASSERT_NE(card, nullptr);
    const ImU32 text = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]);
    const ImU32 muted = ImGui::ColorConvertFloat4ToU32(menu::menu_palette().muted_text);
    float bullet_left = FLT_MAX, first_bullet_y = FLT_MAX;
    for (const ImDrawVert& v : card->DrawList->VtxBuffer)
        if (v.col == text) bullet_left = std::min(bullet_left, v.pos.x), first_bullet_y = std::min(first_bullet_y, v.pos.y);
    ASSERT_LT(bullet_left, FLT_MAX) << "no bullets";
    int32_t states = 0;
    float lowest = 0;
    for (const ImDrawVert& v : card->DrawList->VtxBuffer) {
        if (v.col != muted || v.pos.y < first_bullet_y + 2) continue;
        ++states;
        lowest = std::max(lowest, v.pos.y);
        EXPECT_GT(v.pos.x, bullet_left + 5) << "a state starts at the bullet's left, at y " << v.pos.y;
        if (v.pos.x <= bullet_left + 5) break;
    }
    EXPECT_GT(states, 0) << "no state drawn";
}

// The flight recorder's save key is a row like the list above it: its field ends at
// the card's right, where the list's frame ends.
TEST_F(MenuKit, TheSaveKeyFieldIsAtTheRightOfItsRow) {
    ImGui::GetIO().DisplaySize = ImVec2(1280, 30000);
    const auto page = [] {
        menu::menu_page_begin(menu::kTabDeveloper, 0);
        menu::menu_developer_page();
        menu::menu_page_end();
    };
    kit_frame(page, ImVec2(640, 30000));
    kit_frame(page, ImVec2(640, 30000));
    const ImU32 frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
    const float height = ImGui::GetFrameHeight();
    bool found = false;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active || w->ParentWindow == nullptr) continue;
        // Frames (the list's and the field's) as runs of their colour a frame high.
        std::vector<ImRect> frames;
        const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
        for (int i = 0; i < v.Size;) {
            if ((v[i].col & ~IM_COL32_A_MASK) != (frame & ~IM_COL32_A_MASK)) {
                ++i;
                continue;
            }
            ImRect box(v[i].pos, v[i].pos);
            int j = i;
            for (; j < v.Size && (v[j].col & ~IM_COL32_A_MASK) == (frame & ~IM_COL32_A_MASK); ++j) box.Add(v[j].pos);
            if (std::fabs(box.GetHeight() - height) <= 1.5f) frames.push_back(box);
            i = j;
        }
        // The key field is six font heights wide; the list of frame sizes ends at the
        // card's right, as every row's control does.
        const float field = 6 * ImGui::GetFontSize();
        float right = 0;
        for (const ImRect& f : frames) right = std::max(right, f.Max.x);
        for (const ImRect& f : frames) {
            if (std::fabs(f.GetWidth() - field) > 1.5f) continue;
            found = true;
            EXPECT_NEAR(f.Max.x, right, 1.0f) << "the save key's field ends apart from the row's right";
        }
    }
    EXPECT_TRUE(found) << "no save key field";
}

// The cheats' monster table is as tall as its header and rows, without a scroll bar,
// up to eleven lines; a longer roster scrolls inside those.
TEST_F(MenuKit, TheMonsterTableIsAsTallAsItsRowsUpToElevenLines) {
    const struct {
        int32_t owned;
        bool scrolls;
    } cases[] = {{1, false}, {3, false}, {40, true}};
    for (const auto& c : cases) {
        monster_flags_reset();
        std::memset(&save_ctx(), 0, sizeof(SaveCtx));
        for (int32_t id = 0; id < c.owned; ++id) monster_set_owned(0, static_cast<uint32_t>(3 + id), 1);
        test_support::capture_stdout([] { menu::cheats_window_drop_levels(); });
        const auto table = [] { menu::cheats_window_monster_table(99); };
        kit_frame(table);
        kit_frame(table);
        ImGuiWindow* outer = nullptr;
        ImGuiWindow* inner = nullptr;
        for (ImGuiWindow* w : GImGui->Windows) {
            const std::string name = w->Name;
            if (name.find("##monsters") == std::string::npos) continue;
            if (name.find("##montable") != std::string::npos) inner = w;
            else outer = w;
        }
        ASSERT_NE(outer, nullptr) << c.owned;
        ASSERT_NE(inner, nullptr) << c.owned;
        const float line = ImGui::GetFontSize();
        EXPECT_LE(outer->Size.y, 11 * line + 0.5f) << c.owned;
        EXPECT_EQ(inner->ScrollMax.y > 0, c.scrolls) << c.owned << " monsters: scroll " << inner->ScrollMax.y;
        if (!c.scrolls) {
            // Only the padding and a pixel or two below the last row.
            const float rows = (c.owned + 1) * (line + 2 * ImGui::GetStyle().CellPadding.y);
            EXPECT_LE(outer->Size.y, rows + 2 * ImGui::GetStyle().WindowPadding.y + 4) << c.owned;
        }
    }
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
    monster_flags_reset();
}

// A slider row's control is 180 s wide unless the page asks for its own width first
// (the Developer page's trace levels are seven font heights wide).
// Hovering a monster's name shows its stats on one line; only a name that its
// column cuts short comes whole above them.
TEST_F(MenuKit, TheMonsterTooltipIsItsStatsAndTheNameOnlyWhenCut) {
    constexpr int32_t kMonsterNameText = 183;
    textbank_install();
    ASSERT_EQ(textbank_set_text(kMonsterNameText + 3, "Iron Golem", nullptr, 0), 1);
    monster_flags_reset();
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
    monster_set_owned(0, 3, 1);
    const struct {
        float width;
        int32_t lines;
    } cases[] = {{kKitWindowSize.x, 1}, {230, 2}};
    for (const auto& c : cases) {
        test_support::capture_stdout([] { menu::cheats_window_drop_levels(); });
        ImRect name;
        const auto table = [&] {
            menu::cheats_window_monster_table(99);
        };
        const ImVec2 size(c.width, kKitWindowSize.y);
        kit_frame(table, size);
        kit_frame(table, size);
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).find("##montable") != std::string::npos) {
                // The first body row's name cell: below the frozen header, at the left.
                const float row = ImGui::GetFontSize() + 2 * ImGui::GetStyle().CellPadding.y;
                const float x = w->InnerRect.Min.x + ImGui::GetStyle().CellPadding.x + 1;
                name = ImRect(x, w->InnerRect.Min.y + row, x + 1, w->InnerRect.Min.y + row + 1);
            }
        ASSERT_LT(name.Min.x, name.Max.x) << c.width;
        // Down the name column from the first body row until the tooltip shows.
        const ImGuiWindow* tip = nullptr;
        for (float y = name.Min.y; tip == nullptr && y < name.Min.y + 3 * ImGui::GetFontSize(); y += 4) {
            ImGui::GetIO().AddMousePosEvent(name.Min.x, y);
            kit_frame(table, size);
            kit_frame(table, size);
            for (ImGuiWindow* w : GImGui->Windows)
                if (w->Active && std::string(w->Name).rfind("##Tooltip_", 0) == 0) tip = w;
        }
        ASSERT_NE(tip, nullptr) << "no tooltip in a window " << c.width << " wide";
        const float line = ImGui::GetTextLineHeight();
        const float text_height = tip->ContentSize.y;
        EXPECT_NEAR(text_height, c.lines * line, line / 2) << c.width;
        ImGui::GetIO().AddMousePosEvent(-100, -100);
    }
    std::memset(&save_ctx(), 0, sizeof(SaveCtx));
    monster_flags_reset();
}

// A label's words stay whole beside its control: the room a row's changed marker
// takes after the label counts when the row decides whether the label fits beside
// the control, so "Fast-forward" is never cut into "Fast-forw" and "ard".
TEST_F(MenuKit, ALabelWithAMarkerNeverCutsAWord) {
    const char* const kLabel = "Fast-forward speed";
    int32_t checked = 0;
    for (float width = 240; width < 520; width += 2) {
        float word = 0, label = 0;
        kit_frame(
            [&] {
                word = ImGui::CalcTextSize("Fast-forward").x;
                menu::menu_page_begin(0, 0);
                menu::menu_section_heading("Fast forward");
                menu::menu_label_set_widths(180 * menu::menu_scale(), 110 * menu::menu_scale());
                menu::menu_label_set_marker(1);
                menu::menu_label(kLabel, nullptr, menu::menu_palette().muted_text);
                label = ImGui::GetItemRectSize().x;
                ImGui::Dummy(ImVec2(ImGui::CalcItemWidth(), ImGui::GetFrameHeight()));
                menu::menu_row_highlight();
                menu::menu_page_end();
            },
            ImVec2(width, kKitWindowSize.y));
        EXPECT_GE(label, word - 0.5f) << "a window " << width << " wide cuts the label's first word";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(MenuKit, ASliderRowTakesTheWidthAPageAsksForElse180s) {
    const float s = menu::menu_scale();
    int32_t value = 1;
    const struct {
        float asked;  // 0: none
        float expected;
    } cases[] = {{0, 180 * s}, {7 * 13.0f, 7 * 13.0f}};
    for (const auto& c : cases) {
        float width = 0;
        kit_frame([&] {
            if (c.asked > 0) menu::menu_label_set_widths(c.asked, c.asked);
            menu::menu_slider_int_row("Level##row", &value, 0, 3, "%d");
            width = ImGui::GetItemRectSize().x;
        });
        EXPECT_FLOAT_EQ(width, c.expected) << c.asked;
    }
}

TEST_F(MenuKit, ARowContainsWhatLiesBetweenItsTopAndBottomWithAPixelOfSlack) {
    constexpr float kRowHeight = 200;  // above the tallest row a short label makes
    const struct {
        float from_top, from_bottom;  // the rectangle's top below the row's top, its bottom below the row's bottom
        bool contained;
    } cases[] = {
        {0, 0, true},                     // the row itself
        {-1, 1, true},                    // a pixel past either edge
        {10, -kRowHeight + 30, true},     // a control inside it
        {-1.5f, 0, false},                // reaching above it
        {0, 1.5f, false},                 // reaching below it
        {kRowHeight + 5, 30, false},      // under it
        {-30, -kRowHeight - 5, false},    // over it
    };
    bool before_label = true, in_other_window = true, after_page = true;
    std::vector<bool> answers;
    kit_frame([&] {
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("Rows");
        const float top = ImGui::GetCursorScreenPos().y, bottom = top + kRowHeight;
        before_label = menu::menu_row_contains(ImVec2(0, top), ImVec2(10, top + 10));
        menu::menu_label_plain("Volume");
        menu::menu_row_raise_bottom(bottom);
        for (const auto& c : cases)
            answers.push_back(menu::menu_row_contains(ImVec2(0, top + c.from_top), ImVec2(10, bottom + c.from_bottom)));
        ImGui::BeginChild("##inside", ImVec2(100, 100));
        in_other_window = menu::menu_row_contains(ImVec2(0, top), ImVec2(10, top + 10));
        ImGui::EndChild();
        menu::menu_page_end();
        after_page = menu::menu_row_contains(ImVec2(0, top), ImVec2(10, top + 10));
    });
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], cases[i].contained) << cases[i].from_top << " below the top, " << cases[i].from_bottom
                                                  << " below the bottom";
    EXPECT_FALSE(before_label) << "no row is open before the first label";
    EXPECT_FALSE(in_other_window) << "the row lies in the card, not in a window inside it";
    EXPECT_FALSE(after_page) << "the page's end closes the row";
}

// A control in a row leaves the focus mark to the row's outline; alone, or under a
// row that is still open, it draws the UI's own cursor.
TEST_F(MenuKit, AFocusedControlShowsTheRowsOutlineInARowAndTheUisCursorElsewhere) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // The menu's style draws the cursor in the accent too; tell them apart here.
    ImGui::GetStyle().Colors[ImGuiCol_NavHighlight] = ImVec4(1, 0, 1, 1);
    const ImU32 cursor = ImGui::GetColorU32(ImGuiCol_NavHighlight);
    const ImU32 outline = menu::menu_colour_u32(menu::menu_colour_accent());
    ASSERT_NE(cursor, outline);
    const char* const items[] = {"Low", "Medium", "High"};
    enum class Place { InARow, Alone, UnderARow };
    for (const bool list : {true, false}) {
        for (const Place place : {Place::InARow, Place::Alone, Place::UnderARow}) {
            int32_t cursor_vertices = 0, outline_vertices = 0;
            auto control = [&](bool focus) {
                int32_t index = 1;
                bool on = true;
                menu::menu_page_begin(0, 0);
                menu::menu_section_heading("Quality");
                if (place == Place::UnderARow) {
                    menu::menu_label_plain("Above");
                    menu::menu_row_highlight();
                }
                if (focus) ImGui::SetKeyboardFocusHere();
                if (place == Place::InARow) {
                    if (list) menu::menu_combo_row("Shadows", &index, items, 3);
                    else menu::menu_toggle_row("Shadows", &on);
                } else {
                    if (list) menu::menu_combo("##shadows", &index, items, 3);
                    else menu::menu_toggle("##shadows", &on);
                }
                cursor_vertices = vertices_coloured(*ImGui::GetWindowDrawList(), cursor);
                outline_vertices = vertices_coloured(*ImGui::GetWindowDrawList(), outline);
                menu::menu_page_end();
            };
            kit_frame([&] { control(true); });
            kit_frame([&] { control(false); });
            GImGui->NavDisableHighlight = false;
            kit_frame([&] { control(false); });
            const char* what = list ? "list" : "toggle";
            if (place == Place::InARow) {
                EXPECT_EQ(cursor_vertices, 0) << "the UI's cursor is drawn on a " << what << " in a row";
                EXPECT_GT(outline_vertices, 0) << "no row outline around a " << what;
            } else {
                EXPECT_GT(cursor_vertices, 0) << "a " << what << (place == Place::Alone ? " alone" : " under a row")
                                              << " has no cursor";
            }
        }
    }
}

TEST_F(MenuKit, AModsLineNamesItsVersionAfterTheTitleWhenItFits) {
    const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
    const struct {
        const char* name;
        const char* version;
        bool shown;
    } cases[] = {
        {"Banners", "2.1", true},
        {"Banners", "", false},
        {"Bright Banners, Brighter Skies and Other Colourful Things", "2.1", false},
    };
    for (const auto& c : cases) {
        ModInfo info{};
        std::snprintf(info.folder, sizeof info.folder, "%s", "banners");
        std::snprintf(info.name, sizeof info.name, "%s", c.name);
        std::snprintf(info.version, sizeof info.version, "%s", c.version);
        info.enabled = 1;
        info.whole_files = 1;
        float top = 0, title_right = 0;
        int32_t version_vertices = 0;
        kit_frame([&] {
            const float s = menu::menu_scale();
            top = ImGui::GetCursorScreenPos().y;
            title_right = ImGui::GetCursorScreenPos().x + 56 * s + ImGui::CalcTextSize("1.  Banners").x;
            menu::menu_mod_row(0, info, 1);
            // The summary line starts at 34s; above it only the title line.
            for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) {
                if (v.col != muted || v.pos.y >= top + 33 * s) continue;
                ++version_vertices;
                if (c.shown) {
                    EXPECT_GE(v.pos.x, title_right + 10 * s - 1) << "over the title";
                }
            }
        });
        EXPECT_EQ(version_vertices > 0, c.shown) << c.name << " '" << c.version << "'";
    }
}

// A mod's row says in its help line what Space and Enter do there: they only select it
// (the row's own help, which the pointer over it shows as the keys' focus does).
TEST_F(MenuKit, AModsRowSaysThatItsKeysOnlySelectIt) {
    ModInfo info{};
    std::snprintf(info.folder, sizeof info.folder, "%s", "marsh");
    std::snprintf(info.name, sizeof info.name, "%s", "The Marsh");
    info.enabled = 1;
    ImVec2 at;
    std::string help;
    auto row = [&] {
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("Installed mods (load order)");
        at = ImGui::GetCursorScreenPos();
        menu::menu_mod_row(0, info, 1);
        menu::menu_page_end();
        help = menu::menu_help_line_take();
    };
    ImGuiIO& io = ImGui::GetIO();
    kit_frame(row);
    const float s = menu::menu_scale();
    // Over the row's name, away from its switch and its buttons.
    io.AddMousePosEvent(at.x + 56 * s + 10, at.y + 20 * s);
    for (int frame = 0; frame < 3; ++frame) kit_frame(row);
    EXPECT_EQ(help, menu::menu_help_tidy(menu::kModRowHelp));
    io.AddMousePosEvent(-100, -100);
    // By keys: the row focused, with the pointer away, says the same.
    bool focus = true;
    auto keyed = [&] {
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("Installed mods (load order)");
        if (focus) ImGui::SetKeyboardFocusHere();
        GImGui->NavDisableHighlight = focus;  // from the second frame on, the keys were used last
        menu::menu_mod_row(0, info, 1);
        menu::menu_page_end();
        help = menu::menu_help_line_take();
        focus = false;
    };
    for (int frame = 0; frame < 3; ++frame) kit_frame(keyed);
    EXPECT_EQ(help, menu::menu_help_tidy(menu::kModRowHelp)) << "the row's help by keys";
}

// A mod's row, highlight included, stays inside the card of the load order at every width.
TEST_F(MenuKit, AModsRowStaysInsideItsCard) {
    ModInfo info{};
    std::snprintf(info.folder, sizeof info.folder, "%s", "marsh");
    std::snprintf(info.name, sizeof info.name, "%s", "The Marsh");
    info.enabled = 1;
    for (const float width : {300.0f, 420.0f, 900.0f}) {
        SCOPED_TRACE(width);
        menu::menu_clipped_forget();
        std::string out;
        for (int frame = 0; frame < 3; ++frame)
            kit_frame(
                [&] {
                    out += test_support::capture_stdout([&] {
                        menu::menu_page_begin(0, 0);
                        menu::menu_section_heading("Installed mods (load order)");
                        menu::menu_mod_row(0, info, 2);
                        menu::menu_mod_row(1, info, 2);
                        menu::menu_page_end();
                    });
                },
                ImVec2(width, 400));
        EXPECT_EQ(out.find("[menu] clipped:"), std::string::npos) << out;
    }
    menu::menu_clipped_forget();
}

TEST_F(MenuKit, AChipIsAtLeastSquareShowsItsValueInTheAccentAndAClickFlipsIt) {
    const ImU32 accent = menu::menu_colour_u32(menu::menu_colour_accent());
    const ImU32 accent_hovered = menu::menu_colour_u32(menu::menu_palette().accent_hovered);
    const struct {
        const char* label;
        bool wide;  // wider than the frame is high
    } cases[] = {{"7##ar7", false}, {"A chip with a long label##long", true}};
    for (const auto& c : cases) {
        bool on = false;
        int32_t presses = 0, lit = -1;
        ImRect item;
        auto chip = [&] {
            if (menu::menu_chip(c.label, &on)) ++presses;
            item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            lit = vertices_coloured(*ImGui::GetWindowDrawList(), accent) +
                  vertices_coloured(*ImGui::GetWindowDrawList(), accent_hovered);
        };
        kit_frame(chip);
        const ImGuiStyle& style = ImGui::GetStyle();
        const float text = ImGui::CalcTextSize(c.label, nullptr, true).x;
        EXPECT_FLOAT_EQ(item.GetHeight(), ImGui::GetFrameHeight()) << c.label;
        EXPECT_FLOAT_EQ(item.GetWidth(), c.wide ? text + 2 * style.FramePadding.x : ImGui::GetFrameHeight())
            << c.label;
        EXPECT_EQ(lit, 0) << "off is not in the accent";
        ImGuiIO& io = ImGui::GetIO();
        for (int click = 1; click <= 2; ++click) {
            io.AddMousePosEvent(item.GetCenter().x, item.GetCenter().y);
            kit_frame(chip);
            io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
            kit_frame(chip);
            io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
            kit_frame(chip);
            EXPECT_EQ(on, click == 1) << c.label << " after click " << click;
            if (click == 1) {
                EXPECT_GT(lit, 0) << "on shows the accent";
            }
        }
        EXPECT_EQ(presses, 2) << c.label;
        io.AddMousePosEvent(-100, -100);
    }
}

// Pages colour by role: whatever draws a warning, text or the accent draws exactly
// the role's colour, not a look-alike of its own.
TEST_F(MenuKit, PiecesDrawnInARoleTakeTheRolesColour) {
    ModInfo refused{};
    std::snprintf(refused.folder, sizeof refused.folder, "%s", "banners");
    std::snprintf(refused.name, sizeof refused.name, "%s", "Banners");
    refused.enabled = 1;
    refused.refused = 2;
    bool on = true;
    float slider = 5;
    const struct {
        const char* piece;
        std::function<void()> draw;
        ImVec4 role;
    } cases[] = {
        {"a warning line", [] { menu::menu_text_warning("%s", "This run started without sound."); },
         menu::menu_colour_warning()},
        {"a refused mod's summary", [&] { menu::menu_mod_row(0, refused, 1); }, menu::menu_colour_warning()},
        {"a plain line", [] { menu::menu_text_plain("%s", "Replay saved."); }, menu::menu_colour_text()},
        {"an enabled mod's title", [&] { menu::menu_mod_row(0, refused, 1); }, menu::menu_colour_text()},
        {"a switched-on toggle", [&] { menu::menu_toggle("##on", &on); }, menu::menu_colour_accent()},
        {"a slider's filled part", [&] { menu::menu_slider_float("##level", &slider, 0, 10, "%.0f", 1); },
         menu::menu_colour_accent()},
    };
    for (const auto& c : cases) {
        int32_t lit = 0;
        kit_frame([&] {
            c.draw();
            lit = vertices_coloured(*ImGui::GetWindowDrawList(), menu::menu_colour_u32(c.role));
        });
        EXPECT_GT(lit, 0) << c.piece;
    }
}

// Under keyboard or gamepad focus a setting row shows its own help, and a right
// click on its control opens the reset menu, whatever the row's shape: a hint under
// the label, a label on two lines, or the control stacked under it in a narrow window.
TEST_F(MenuKit, AFocusedSettingRowShowsItsHelpAndItsControlOpensTheResetMenu) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    enum class Kind { Toggle, Slider, Choice };
    const struct {
        Kind kind;
        const char* key;
        const char* label;  // null: the setting's own
        const char* hint;
    } rows[] = {
        {Kind::Toggle, "display.fullscreen", nullptr, nullptr},
        {Kind::Toggle, "display.fullscreen", nullptr, "Only with the wide aspect ratio"},
        {Kind::Slider, "audio.master", "A master volume label long enough to need two lines of the card", nullptr},
        {Kind::Slider, "audio.master", nullptr, "Restart the game to apply"},
        {Kind::Choice, "graphics.filter", nullptr, "Only with a fixed resolution"},
    };
    for (const float width : {700.0f, 300.0f}) {
        for (const auto& r : rows) {
            auto row = [&](bool focus) {
                menu::menu_page_begin(0, 0);
                menu::menu_section_heading("Rows");
                if (r.hint) menu::menu_set_next_hint(r.hint);
                if (focus) ImGui::SetKeyboardFocusHere();
                switch (r.kind) {
                    case Kind::Toggle: menu::menu_setting_toggle(r.key, r.label); break;
                    case Kind::Slider: menu::menu_setting_slider_int(r.key, r.label, "%d%%"); break;
                    case Kind::Choice: menu::menu_setting_choice(r.key, r.label); break;
                }
                menu::menu_page_end();
            };
            const ImVec2 size(width, 600);
            const std::string what = std::string(r.key) + (r.hint ? " with a hint" : "") +
                                     (r.label ? " with a long label" : "") + " at " + std::to_string(int(width));
            kit_frame([&] { row(true); }, size);
            kit_frame([&] { row(false); }, size);
            GImGui->NavDisableHighlight = false;
            menu::menu_help_line_take();
            kit_frame([&] { row(false); }, size);
            EXPECT_EQ(menu::menu_help_line_take(), menu::menu_help_tidy(menu::menu_setting_explanation(r.key))) << what;

            // The focused control's rectangle, from the navigation's record of it.
            ImGuiWindow* nav = GImGui->NavWindow;
            ASSERT_NE(nav, nullptr) << what;
            const ImRect control = ImGui::WindowRectRelToAbs(nav, nav->NavRectRel[ImGuiNavLayer_Main]);
            ImGuiIO& io = ImGui::GetIO();
            io.AddMousePosEvent(control.GetCenter().x, control.GetCenter().y);
            kit_frame([&] { row(false); }, size);
            io.AddMouseButtonEvent(ImGuiMouseButton_Right, true);
            kit_frame([&] { row(false); }, size);
            io.AddMouseButtonEvent(ImGuiMouseButton_Right, false);
            kit_frame([&] { row(false); }, size);
            EXPECT_EQ(GImGui->OpenPopupStack.Size, 1) << "no reset menu on " << what;
            kit_frame([&] {
                ImGui::ClosePopupsExceptModals();
                row(false);
            }, size);
        }
    }
}

// Disabled blocks may span cards: one opened in a card and closed in a later one, one
// opened before the first card and closed inside one, one left open past the page's
// end; every row between keeps disabled, and the library's checks find every card
// ending with the depth it began with. A block opened as not disabled (a page's switch
// that is on) spans cards as well and greys none of their rows.
TEST_F(MenuKit, DisabledBlocksSpanCardsAndEveryCardEndsBalanced) {
    enum class Span { AcrossTwoCards, FromBeforeTheFirstCard, PastThePageEnd, NotDisabledAcrossTwoCards };
    for (const Span span :
         {Span::AcrossTwoCards, Span::FromBeforeTheFirstCard, Span::PastThePageEnd, Span::NotDisabledAcrossTwoCards}) {
        std::vector<bool> disabled;
        int depth_after = -1;
        int failures = 0;
        auto row = [&](const char* label) {
            menu::menu_label_plain(label);
            disabled.push_back((GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0);
        };
        const bool greys = span != Span::NotDisabledAcrossTwoCards;
        // Cards are hidden on their first frame; the second draws every row.
        for (int frame = 0; frame < 2; ++frame) kit_frame([&] {
            failures = talvor_imgui_check_failures();
            disabled.clear();
            menu::menu_page_begin(0, 0);
            if (span == Span::FromBeforeTheFirstCard) ImGui::BeginDisabled();
            menu::menu_section_heading("One");
            if (span != Span::FromBeforeTheFirstCard) ImGui::BeginDisabled(greys);
            row("a");
            menu::menu_section_heading("Two");
            row("b");
            if (span != Span::PastThePageEnd) ImGui::EndDisabled();
            row("c");
            menu::menu_section_heading("Three");
            row("d");
            menu::menu_page_end();
            if (span == Span::PastThePageEnd) ImGui::EndDisabled();
            depth_after = GImGui->DisabledStackSize;
        });
        const std::vector<bool> expected = span == Span::PastThePageEnd ? std::vector<bool>{true, true, true, true}
                                           : greys ? std::vector<bool>{true, true, false, false}
                                                   : std::vector<bool>{false, false, false, false};
        EXPECT_EQ(disabled, expected) << static_cast<int>(span);
        EXPECT_EQ(depth_after, 0) << static_cast<int>(span);
        EXPECT_EQ(talvor_imgui_check_failures(), failures) << "a card ended unbalanced, case " << static_cast<int>(span);
    }
}

// A block opened as not disabled around cards whose own rows open disabled blocks of
// their own, as the Cheats page with its switch on: a button of a later card takes a
// click and draws at full opacity.
TEST_F(MenuKit, AButtonInACardUnderANotDisabledBlockTakesAClick) {
    int presses = 0;
    float alpha = 0;
    ImVec2 centre;
    // Two frames to lay the cards out, then the pointer over the button, down and up.
    for (int frame = 0; frame < 6; ++frame) {
        ImGuiIO& io = ImGui::GetIO();
        if (frame >= 2) io.AddMousePosEvent(centre.x, centre.y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, frame == 3);
        kit_frame([&] {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("Switch");
            ImGui::BeginDisabled(false);
            menu::menu_section_heading("Gold");
            ImGui::BeginDisabled(true);
            menu::menu_button("Greyed");
            ImGui::EndDisabled();
            menu::menu_section_heading("Levels");
            if (menu::menu_button("Raise")) ++presses;
            centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
            alpha = ImGui::GetStyle().Alpha;
            ImGui::EndDisabled();
            menu::menu_page_end();
        });
    }
    EXPECT_EQ(presses, 1);
    EXPECT_FLOAT_EQ(alpha, 1.0f) << "the button is drawn greyed";
}

// A row's hint keeps full opacity in a disabled block (it says why the row is grey),
// the changed marker follows a wrapped label's last line, and a label answers the
// mouse only after a short rest on it.
TEST_F(MenuKit, HintOpacityMarkerPlaceAndLabelHoverDelay) {
    const ImVec4 muted = menu::menu_palette().muted_text;
    const ImU32 full = ImGui::ColorConvertFloat4ToU32(muted);
    for (const bool disabled : {false, true}) {
        int32_t hint_vertices = 0;
        for (int frame = 0; frame < 2; ++frame) kit_frame([&] {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("##hints");
            ImGui::BeginDisabled(disabled);
            menu::menu_label("Rumble", "Only with a gamepad", muted);
            hint_vertices = vertices_coloured(*ImGui::GetWindowDrawList(), full);
            ImGui::EndDisabled();
            menu::menu_page_end();
        });
        EXPECT_GT(hint_vertices, 0) << (disabled ? "a disabled" : "an enabled") << " row's hint is faded";
    }

    const ImU32 text = menu::menu_colour_u32(menu::menu_colour_text());
    const ImU32 dot = menu::menu_colour_u32(muted);
    ImVec2 dot_min(1e9f, 1e9f), dot_max(0, 0);
    float last_line_top = 0, last_line_right = 0;
    for (int frame = 0; frame < 2; ++frame) kit_frame([&] {
        dot_min = ImVec2(1e9f, 1e9f), dot_max = ImVec2(0, 0);
        last_line_top = last_line_right = 0;
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("##marker");
        menu::menu_label_set_marker(1);
        menu::menu_label_plain("A label long enough to wrap onto a second line here");
        menu::menu_row_marker("##reset", false);
        for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) {
            if (v.col == dot) dot_min = ImMin(dot_min, v.pos), dot_max = ImMax(dot_max, v.pos);
            if (v.col == text) last_line_top = std::max(last_line_top, v.pos.y);
        }
        last_line_top -= ImGui::GetTextLineHeight();
        for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer)
            if (v.col == text && v.pos.y > last_line_top) last_line_right = std::max(last_line_right, v.pos.x);
        menu::menu_page_end();
    });
    const float s = menu::menu_scale();
    ASSERT_GT(dot_max.x, 0) << "no marker dot";
    const ImVec2 centre((dot_min.x + dot_max.x) / 2, (dot_min.y + dot_max.y) / 2);
    EXPECT_GT(centre.y, last_line_top) << "the dot sits on the label's first line";
    EXPECT_NEAR(centre.x, last_line_right + 11 * s, 3 * s) << "the dot does not follow the last line";

    ImVec2 label_centre;
    bool hovered = false;
    auto label = [&] {
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("##hover");
        hovered = menu::menu_label_plain("Volume");
        label_centre = ImGui::GetItemRectMin();
        menu::menu_page_end();
    };
    kit_frame(label);
    kit_frame(label);  // the card shows from its second frame
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(label_centre.x + 5, label_centre.y + 5);
    kit_frame(label);
    EXPECT_FALSE(hovered) << "the label answers at once";
    for (int frame = 0; frame < 30; ++frame) kit_frame(label);
    EXPECT_TRUE(hovered) << "the label never answers the resting mouse";
    io.AddMousePosEvent(-100, -100);
}

// A card's heading is followed by a line's spacing before its first row, and a focused
// row's outline and a hovered row's fill are drawn whole: clipped to the card, not to
// the card's content.
TEST_F(MenuKit, TheHeadingLeavesALineAndTheRowsOutlineAndHoverFillAreDrawnWhole) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    const ImU32 outline = menu::menu_colour_u32(menu::menu_colour_accent());
    float below_heading = 0;
    ImGuiWindow* card = nullptr;
    auto page = [&](bool focus) {
        bool on = true;
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("Quality");
        card = ImGui::GetCurrentWindow();
        below_heading = ImGui::GetCursorScreenPos().y - card->Pos.y;
        if (focus) ImGui::SetKeyboardFocusHere();
        menu::menu_toggle_row("Shadows", &on);
        menu::menu_page_end();
    };
    kit_frame([&] { page(true); });
    kit_frame([&] { page(false); });
    GImGui->NavDisableHighlight = false;
    kit_frame([&] { page(false); });

    const float s = menu::menu_scale();
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_NEAR(below_heading, std::round(10 * s) + menu::menu_font(menu::kFontSmallStrong)->FontSize + 2 * style.ItemSpacing.y, 1);

    ASSERT_NE(card, nullptr);
    const ImDrawList& list = *card->DrawList;
    int32_t drawn = 0, clipped = 0;
    float left = FLT_MAX;
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[i]];
            if (v.col != outline) continue;
            ++drawn;
            left = std::min(left, v.pos.x);
            if (v.pos.x < cmd.ClipRect.x - 0.5f || v.pos.x > cmd.ClipRect.z + 0.5f) ++clipped;
        }
    ASSERT_GT(drawn, 0) << "no outline";
    EXPECT_LT(left, card->Pos.x + 14 * s - 7 * s) << "the outline does not reach into the card's padding";
    EXPECT_EQ(clipped, 0) << "parts of the outline lie outside their clip rectangle";

    // The mouse on the row, the navigation cursor hidden: the hover fill, whole too.
    ImGui::GetIO().AddMousePosEvent(card->Pos.x + 60, card->Pos.y + below_heading + 20 * s);
    GImGui->NavDisableHighlight = true;
    for (int frame = 0; frame < 3; ++frame) kit_frame([&] { page(false); });
    const ImDrawList& hovered = *card->DrawList;
    drawn = clipped = 0;
    left = FLT_MAX;
    for (const ImDrawCmd& cmd : hovered.CmdBuffer)
        for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            const ImDrawVert& v = hovered.VtxBuffer[hovered.IdxBuffer[i]];
            if (v.col != IM_COL32(255, 255, 255, 9)) continue;
            ++drawn;
            left = std::min(left, v.pos.x);
            if (v.pos.x < cmd.ClipRect.x - 0.5f || v.pos.x > cmd.ClipRect.z + 0.5f) ++clipped;
        }
    ImGui::GetIO().AddMousePosEvent(-100, -100);
    ASSERT_GT(drawn, 0) << "no hover fill";
    EXPECT_LT(left, card->Pos.x + 14 * s - 7 * s) << "the fill does not reach into the card's padding";
    EXPECT_EQ(clipped, 0) << "parts of the fill lie outside their clip rectangle";
}

// Lines break at a line feed as well as at the wrap width; an empty line stays.
TEST_F(MenuKit, TextLinesBreakAtLineFeeds) {
    ImGui::NewFrame();
    const float line = menu::menu_font_size(menu::kFontBody);
    const struct {
        const char* text;
        int32_t lines;
    } cases[] = {{"one line", 1}, {"one\ntwo", 2}, {"one\n\nthree", 3}, {"ends with a feed\n", 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(menu::menu_draw_text_lines(nullptr, menu::kFontBody, 0, 0, 1000, 0, 0, c.text), c.lines * line)
            << c.text;
    ImGui::EndFrame();
}

// The glyphs of each line of text drawn in this colour, top to bottom.
std::vector<int32_t> glyphs_per_line(const ImDrawList& list, ImU32 colour) {
    // A glyph is four vertices, and a text's glyphs follow one another.
    std::vector<float> tops;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i < v.Size;) {
        if (v[i].col != colour) {
            ++i;
            continue;
        }
        for (; i + 3 < v.Size && v[i].col == colour; i += 4)
            tops.push_back(std::min({v[i].pos.y, v[i + 1].pos.y, v[i + 2].pos.y, v[i + 3].pos.y}));
        while (i < v.Size && v[i].col == colour) ++i;
    }
    std::sort(tops.begin(), tops.end());
    std::vector<int32_t> lines;
    float first = -FLT_MAX;
    for (float top : tops) {
        if (top > first + 0.6f * ImGui::GetTextLineHeight()) lines.push_back(0), first = top;
        ++lines.back();
    }
    return lines;
}

// Where the library would break a path inside a name (after "talvor_qz." or in the
// middle of "screenshots") or split "debug-menu.md." after its dot, a text line keeps
// a path that fits a line whole and breaks a longer one after a folder's "/".
TEST_F(MenuKit, TextLinesBreakAPathOnlyAfterASlash) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* text;
        const char* fits;  // the widest line the width holds
        Lines lines;
    } cases[] = {
        {"Settings file: /home/anna/.local/share/talvor_qz/talvor_qz.ini",
         "Settings file: /home/anna/.local/share/talvor_qz/talvor_qz.",
         {"Settings file:", "/home/anna/.local/share/talvor_qz/talvor_qz.ini"}},
        {"Screenshots: /home/anna/screenshots", "/home/anna/screenshot", {"Screenshots: /home/", "anna/screenshots"}},
        {"Every row is explained in docs/debug-menu.md.", "Every row is explained in docs/debug-menu.",
         {"Every row is explained in", "docs/debug-menu.md."}},
    };
    const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int32_t> drawn;
        kit_frame([&] {
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::CalcTextSize(c.fits).x + 1);
            menu::menu_text_muted("%s", c.text);
            ImGui::PopTextWrapPos();
            drawn = glyphs_per_line(*ImGui::GetWindowDrawList(), muted);
        });
        std::vector<int32_t> expected;
        for (const std::string& line : c.lines)
            expected.push_back(static_cast<int32_t>(line.size() - std::count(line.begin(), line.end(), ' ')));
        EXPECT_EQ(drawn, expected);
    }
}

// An info row's value too long for its column (the Help page's disc image) breaks
// only after a folder's "/", wherever its column ends.
TEST_F(MenuKit, AnInfoValuesPathBreaksOnlyAfterASlash) {
    const std::string path = "/home/anna/games/consoles/gamecube/dumps/talvor/GQWEZ9.iso";
    const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
    for (float width : {300.0f, 420.0f, 560.0f}) {
        SCOPED_TRACE(width);
        std::vector<int32_t> drawn;
        const auto page = [&] {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("##disc");
            menu::menu_label_value("Disc image", "%s", path.c_str());
            drawn = glyphs_per_line(*ImGui::GetWindowDrawList(), muted);
            menu::menu_page_end();
        };
        // The card takes its height from the first frame.
        for (int frame = 0; frame < 2; ++frame) kit_frame(page, ImVec2(width, kKitWindowSize.y));
        ASSERT_GE(drawn.size(), 2u) << "the value fits its column: the case tests no break";
        size_t at = 0;
        for (size_t i = 0; i + 1 < drawn.size(); ++i) {
            at += static_cast<size_t>(drawn[i]);
            ASSERT_LE(at, path.size());
            EXPECT_EQ(path[at - 1], '/') << "line " << i << " ends inside a name: " << path.substr(0, at);
        }
    }
}

// A disc check that ends with a difference shows its message in the warning colour.
TEST_F(MenuKit, ADiscCheckThatDiffersIsShownAsAWarning) {
    test_support::TempDir dir;
    const std::string path = dir.file("other.iso");
    disc_test::write_disc(path);
    DiscVerifyResult result{};
    test_support::capture_stdout([&] {
        disc_verify_start(path.c_str());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            disc_verify_status(&result);
        } while ((result.status == kDiscVerifyRunning || result.status == kDiscVerifyIdle) &&
                 std::chrono::steady_clock::now() < deadline);
    });
    ASSERT_EQ(result.status, kDiscVerifyDiffers) << result.message;
    const ImU32 warning = menu::menu_colour_u32(menu::menu_colour_warning());
    int32_t warning_vertices = 0;
    ImGui::GetIO().DisplaySize = ImVec2(1280, 8000);  // the whole page on screen: text off it is not drawn
    for (int frame = 0; frame < 2; ++frame)  // the cards take their height from the frame before
        kit_frame([&] {
            menu::menu_page_begin(menu::kTabHelp, 0);
            menu::menu_page_help();
            menu::menu_page_end();
            warning_vertices = 0;
            for (ImGuiWindow* w : GImGui->Windows)
                if (w->Active && w->DrawList) warning_vertices += vertices_coloured(*w->DrawList, warning);
        }, ImVec2(420, 8000));
    EXPECT_GT(warning_vertices, 0) << "the difference is not drawn in the warning colour";
}

// A row of an unregistered key draws only its line and leaves no control width
// behind: the row after it lays out with its own widths.
TEST_F(MenuKit, AnUnregisteredRowLeavesTheNextRowsWidthsAlone) {
    const struct {
        const char* what;
        bool (*row)();
    } cases[] = {
        {"toggle", [] { return menu::menu_setting_toggle("no.such_key"); }},
        {"int slider", [] { return menu::menu_setting_slider_int("no.such_key"); }},
        {"float slider", [] { return menu::menu_setting_slider_float("no.such_key", nullptr, nullptr, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float width = 0;
        bool drawn = true;
        std::string printed;
        for (int frame = 0; frame < 2; ++frame) kit_frame([&] {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("Rows");
            ImGui::LogToBuffer();
            drawn = c.row();
            printed = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            int32_t value = 5;
            menu::menu_slider_int_row("Level", &value, 0, 10, nullptr, nullptr, nullptr);
            width = ImGui::GetItemRectSize().x;
            menu::menu_page_end();
        });
        EXPECT_FALSE(drawn);
        EXPECT_NE(printed.find("(setting no.such_key is not registered)"), std::string::npos) << printed;
        EXPECT_FLOAT_EQ(width, 180 * menu::menu_scale()) << "the slider row took the unregistered row's widths";
    }
}

// The box of a draw list's vertices in one colour (a fill's inner vertices lie half a
// pixel inside its edge); an empty box when none.
ImRect coloured_box(const ImDrawList& list, ImU32 colour) {
    ImRect box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : list.VtxBuffer)
        if (v.col == colour) box.Add(v.pos);
    return box;
}

// What a toggle, a key hint and a progress bar queue: each piece's place, size and
// colour as the kit gives them in units of the menu scale.
TEST_F(MenuKit, TogglesKeyHintsAndProgressBarsDrawTheirPiecesInPlace) {
    const menu::MenuPalette& p = menu::menu_palette();
    constexpr float kSlack = 1.0f;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ImRect track, knob;
        ImVec2 at;
        float frame = 0;
        kit_frame([&] {
            ImGui::SetCursorScreenPos(ImVec2(40, 50));
            at = ImGui::GetCursorScreenPos();
            frame = ImGui::GetFrameHeight();
            bool value = on;
            menu::menu_toggle("##switch", &value);
            const ImDrawList& list = *ImGui::GetWindowDrawList();
            track = coloured_box(list, menu::menu_colour_u32(on ? menu::menu_colour_accent() : p.frame_hovered));
            knob = coloured_box(list, on ? IM_COL32_WHITE : menu::menu_colour_u32(menu::menu_colour_text()));
        });
        const float s = menu::menu_scale();
        EXPECT_NEAR(track.GetWidth(), 42 * s, 2 * kSlack);
        EXPECT_NEAR(track.GetHeight(), 24 * s, 2 * kSlack);
        EXPECT_NEAR(track.GetCenter().y, at.y + frame / 2, kSlack);
        EXPECT_NEAR(knob.GetCenter().x, on ? at.x + 42 * s - 12 * s : at.x + 12 * s, kSlack);
        EXPECT_NEAR(knob.GetCenter().y, at.y + frame / 2, kSlack);
        EXPECT_NEAR(knob.GetWidth(), 18 * s, 2 * kSlack) << "a knob of radius 9s";
    }

    ImRect cap, key, action;
    float width = 0;
    constexpr float kX = 30, kCentreY = 100;
    kit_frame([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        width = menu::menu_draw_key_hint(list, kX, kCentreY, "A", "Confirm");
        EXPECT_EQ(menu::menu_draw_key_hint(nullptr, kX, kCentreY, "A", "Confirm"), width) << "measuring only";
        cap = coloured_box(*list, menu::menu_colour_u32(p.frame_active));
        key = coloured_box(*list, menu::menu_colour_u32(menu::menu_colour_text()));
        action = coloured_box(*list, menu::menu_colour_u32(p.muted_text));
    });
    const float s = menu::menu_scale();
    const float cap_h = 4 * s + menu::menu_font_size(menu::kFontSmallStrong);
    const float cap_w = std::max(menu::menu_text_size(menu::kFontSmallStrong, "A", -1).x + 10 * s, cap_h);
    const float action_w = menu::menu_text_size(menu::kFontSmall, "Confirm", -1).x;
    EXPECT_NEAR(cap.Min.x, kX, kSlack);
    EXPECT_NEAR(cap.GetWidth(), cap_w, 2 * kSlack);
    EXPECT_NEAR(cap.GetHeight(), cap_h, 2 * kSlack);
    EXPECT_NEAR(cap.GetCenter().y, kCentreY, kSlack);
    EXPECT_TRUE(cap.Contains(key)) << "the key's letter sits in its cap";
    EXPECT_NEAR(key.GetCenter().x, kX + cap_w / 2, 2 * kSlack);
    EXPECT_GE(action.Min.x, kX + cap_w + 5 * s - kSlack) << "the action 5s after the cap";
    EXPECT_LE(action.Max.x, kX + cap_w + 5 * s + action_w + kSlack);
    EXPECT_FLOAT_EQ(width, 5 * s + cap_w + action_w);

    const struct {
        float fraction, fill;  // fill: the filled width, 0 for none
    } bars[] = {{0.25f, 50}, {0, 0}, {0.001f, -1}, {3, 200}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.fraction);
        ImRect bar, fill;
        kit_frame([&] {
            ImDrawList* list = ImGui::GetWindowDrawList();
            menu::menu_draw_progress(list, ImVec2(10, 20), 200, b.fraction, 0.5f);
            bar = coloured_box(*list, menu::menu_colour_faded(p.frame_active, 0.5f));
            fill = coloured_box(*list, menu::menu_colour_faded(p.muted_text, 0.5f));
        });
        const float t = std::max(std::round(4 * s), 2.0f);
        EXPECT_NEAR(bar.Min.x, 10, kSlack);
        EXPECT_NEAR(bar.GetWidth(), 200, 2 * kSlack);
        EXPECT_NEAR(bar.GetHeight(), t, 2 * kSlack);
        if (b.fill == 0) {
            EXPECT_GT(fill.Min.x, fill.Max.x) << "no fill";
        } else {
            EXPECT_NEAR(fill.Min.x, 10, kSlack);
            EXPECT_NEAR(fill.GetWidth(), b.fill < 0 ? t : b.fill, 2 * kSlack);
        }
    }
}

// A changed slider row shows its own help while the mouse drags it; the reset
// button's help is for the button alone.
TEST_F(MenuKit, AChangedSliderKeepsItsOwnHelpWhileDraggedAndTheResetButtonHasItsOwn) {
    settings_set_int("audio.master", 50);
    ImRect control;
    ImVec2 label_end;
    std::string help;
    bool measure = true;
    auto page = [&] {
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("Volume");
        menu::menu_setting_slider_int("audio.master", nullptr, "%d%%");
        // The slider's track, in the card's draw list.
        if (measure)
            control = coloured_box(*ImGui::GetWindowDrawList(),
                                   menu::menu_colour_u32(menu::menu_palette().frame_active));
        menu::menu_row_label_end(&label_end.x, &label_end.y);
        menu::menu_page_end();
        help = menu::menu_help_line_take();
    };
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(-100, -100);
    for (int frame = 0; frame < 3; ++frame) kit_frame(page);
    ASSERT_GT(control.GetWidth(), 50);
    measure = false;
    GImGui->NavDisableHighlight = true;
    io.AddMousePosEvent(control.GetCenter().x, control.GetCenter().y);
    kit_frame(page);
    io.AddMouseButtonEvent(0, true);
    kit_frame(page);
    io.AddMousePosEvent(control.GetCenter().x + 20, control.GetCenter().y);
    for (int frame = 0; frame < 3; ++frame) kit_frame(page);
    ASSERT_NE(GImGui->ActiveId, 0u) << "the slider is not being dragged";
    EXPECT_EQ(help.rfind("The volume of everything the game plays.", 0), 0u) << help;
    io.AddMouseButtonEvent(0, false);
    kit_frame(page);
    EXPECT_EQ(settings_get_int("audio.master") != 50, true) << "the drag moved nothing";

    // On the reset button (22s square, 3s after the label's end) its own help shows.
    const float s = menu::menu_scale();
    io.AddMousePosEvent(label_end.x + 14 * s, label_end.y);
    for (int frame = 0; frame < 3; ++frame) kit_frame(page);
    EXPECT_EQ(help, "Reset to the default, 100%.");
    io.AddMousePosEvent(-100, -100);
    kit_frame(page);
}

// The help line says what fits its lines: whole sentences while the first fits, the
// first alone drawn smaller when only that lets it fit, and past that its words up
// to an ellipsis; never a text taller than its lines.
TEST_F(MenuKit, AHelpTextFitsItsLinesAndIsNeverCutWithoutAMark) {
    ImGui::NewFrame();
    ImFont* font = menu::menu_font(menu::kFontSmall);
    const float normal = menu::menu_font_size(menu::kFontSmall), width = 300;
    const auto wide = [&](const std::string& t, float size) { return font->CalcTextSizeA(size, FLT_MAX, 0, t.c_str()).x; };
    // A sentence a little wider than the line: a word more than 105 % of it.
    std::string a_bit_long = "Where";
    while (wide(a_bit_long + " the panels sit.", normal) < 1.05f * width) a_bit_long += " the";
    a_bit_long += " the panels sit.";
    ASSERT_LT(wide(a_bit_long, 0.8f * normal), width) << "the fixture's sentence is too long to fit smaller";
    std::string far_too_long = "No file dialog";
    while (wide(far_too_long, normal) < 4 * width) far_too_long += " can be shown";
    far_too_long += ".";
    const struct {
        const char* what;
        std::string text;
        std::string expected;  // empty: a cut with an ellipsis
        bool smaller;
    } cases[] = {
        {"a text that fits", "Short. Also short.", "Short. Also short.", false},
        {"a second sentence that does not fit", "Short. " + far_too_long, "Short.", false},
        {"a first sentence that fits smaller", a_bit_long + " And more.", a_bit_long, true},
        {"a first sentence too long for any size", far_too_long + " And more.", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const menu::MenuHelpFit fit = menu::menu_help_fit(c.text, width, 1);
        EXPECT_LE(font->CalcTextSizeA(fit.size, FLT_MAX, width, fit.text.c_str()).y, normal + 1) << fit.text;
        EXPECT_EQ(fit.size < normal, c.smaller) << fit.size;
        EXPECT_GE(fit.size, 0.8f * normal - 1e-3f);
        if (!c.expected.empty()) {
            EXPECT_EQ(fit.text, c.expected);
            continue;
        }
        const std::string ellipsis = "\u2026";
        ASSERT_GT(fit.text.size(), ellipsis.size() + 4);
        EXPECT_EQ(fit.text.substr(fit.text.size() - ellipsis.size()), ellipsis) << fit.text;
        const std::string words = fit.text.substr(0, fit.text.size() - ellipsis.size());
        EXPECT_EQ(far_too_long.rfind(words, 0), 0u) << fit.text;
        EXPECT_EQ(far_too_long[words.size()], ' ') << "cut inside a word: " << fit.text;
    }
    ImGui::EndFrame();
}

// A changed row the keys or the pad have reached keeps its own help: the reset
// marker beside it, a dot then, is not under the pointer, whatever the library
// answers for the row's control.
TEST_F(MenuKit, AChangedRowReachedByTheKeysKeepsItsOwnHelp) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    const struct {
        const char* key;
        int32_t value;
        std::function<void()> row;
        const char* help;
    } cases[] = {
        {"audio.mute", 1, [] { menu::menu_setting_toggle("audio.mute"); },
         "Silences the game; the levels are kept for when the sound comes back."},
        {"audio.master", 98, [] { menu::menu_setting_slider_int("audio.master", nullptr, "%d%%"); },
         "The volume of everything the game plays."},
    };
    ImGui::GetIO().AddMousePosEvent(-100, -100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        settings_set_int(c.key, c.value);
        std::string help;
        auto page = [&](bool focus) {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("Volume");
            if (focus) ImGui::SetKeyboardFocusHere();
            c.row();
            menu::menu_page_end();
            help = menu::menu_help_line_take();
        };
        kit_frame([&] { page(true); });
        // As a key's move leaves them: the cursor shown, the pointer's hover set aside.
        GImGui->NavDisableHighlight = false;
        GImGui->NavDisableMouseHover = true;
        for (int frame = 0; frame < 3; ++frame) kit_frame([&] { page(false); });
        ASSERT_NE(GImGui->NavId, 0u) << "the keys reached no row";
        EXPECT_EQ(help.rfind(c.help, 0), 0u) << help;
        EXPECT_EQ(help.find("Reset to the default"), std::string::npos) << help;
    }
}

// The menu size slider dragged by the mouse, with the style following the size in
// force every frame as the program's frame does: the knob stays under the pointer for
// the whole drag and the size let go is the one under the pointer, not one that ran
// away as the slider was rescaled under it.
TEST_F(MenuKit, TheMenuSizeSliderKeepsItsKnobUnderThePointerAndTakesTheSizeWhenLetGo) {
    struct LayoutWindow {
        LayoutWindow() { menu::menu_layout_window_set(1280, 960); }
        ~LayoutWindow() { menu::menu_layout_window_set(0, 0); }
    } layout;
    ImRect bar;
    float knob_x = 0;
    auto page = [&] {
        menu::menu_page_begin(0, 0);
        menu::menu_section_heading("This menu");
        menu::menu_setting_slider_float("menu.scale", "Menu size", "%.0f%%", 100.0f);
        const ImDrawList& list = *ImGui::GetWindowDrawList();
        bar = coloured_box(list, menu::menu_colour_u32(menu::menu_palette().frame_active));
        knob_x = coloured_box(list, IM_COL32_WHITE).GetCenter().x;
        menu::menu_page_end();
    };
    // Each frame lays the menu out at the size in force, as the program's frame does.
    auto frame = [&] {
        menu::menu_style_apply_scale();
        kit_frame(page);
    };
    ImGuiIO& io = ImGui::GetIO();
    const SettingDesc* d = settings_find_descriptor("menu.scale");
    ASSERT_NE(d, nullptr);
    for (const float moved : {11.0f, 41.0f, -15.0f}) {
        SCOPED_TRACE(moved);
        settings_set_float("menu.scale", 1.0f);
        io.AddMousePosEvent(-100, -100);
        for (int i = 0; i < 3; ++i) frame();
        ASSERT_GT(bar.GetWidth(), 50);
        const float start_x = knob_x, y = bar.GetCenter().y, span = bar.GetWidth();
        const float ratio = (1.0f - d->float_min) / (d->float_max - d->float_min);
        ASSERT_NEAR(start_x, bar.Min.x + ratio * span, 1.0f) << "the knob is not at 100 %";
        io.AddMousePosEvent(start_x, y);
        frame();
        io.AddMouseButtonEvent(0, true);
        frame();
        // The drag in steps of a few pixels, a frame each.
        const int steps = static_cast<int>(std::fabs(moved) / 3) + 1;
        for (int k = 1; k <= steps; ++k) {
            io.AddMousePosEvent(start_x + moved * k / steps, y);
            frame();
            EXPECT_NEAR(knob_x, start_x + moved * k / steps, 1.5f) << "the knob left the pointer at step " << k;
        }
        ASSERT_NE(GImGui->ActiveId, 0u) << "the slider is not being dragged";
        EXPECT_FLOAT_EQ(settings_get_float("menu.scale"), 1.0f) << "the size changed during the drag";
        io.AddMouseButtonEvent(0, false);
        frame();
        const float expected = 100.0f + 100.0f * moved / span * (d->float_max - d->float_min);
        EXPECT_NEAR(100.0f * settings_get_float("menu.scale"), expected, 1.01f) << "span " << span;
    }
    io.AddMousePosEvent(-100, -100);
    settings_set_float("menu.scale", 1.0f);
    menu::menu_style_apply_scale();
    frame();
}

// Where a label leaves the control, by the label's and the control's widths: side by
// side at the right edge, shrunk to fit beside a longer label, or stacked under a
// label in a narrow card, taking max(60 %, preferred) of the width.
TEST_F(MenuKit, ALabelPlacesItsControlBesideItShrunkOrUnderIt) {
    enum class Layout { Beside, Shrunk, Stacked };
    const struct {
        Layout layout;
        float window;
        const char* label;
    } cases[] = {
        {Layout::Beside, 420, "Volume"},
        {Layout::Shrunk, 420, "Music and sound levels"},
        {Layout::Stacked, 260, "A label of sixty characters that wraps in a narrow window ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        float a = 0, y = 0, x = 0, control_x = 0, control_y = 0, width = 0;
        for (int frame = 0; frame < 2; ++frame)
            kit_frame(
                [&] {
                    menu::menu_page_begin(0, 0);
                    menu::menu_section_heading("Rows");
                    a = ImGui::GetContentRegionAvail().x;
                    x = ImGui::GetCursorScreenPos().x;
                    y = ImGui::GetCursorScreenPos().y;
                    const float s = menu::menu_scale();
                    menu::menu_label_set_widths(180 * s, 110 * s);
                    menu::menu_label_plain(c.label);
                    control_x = ImGui::GetCursorScreenPos().x;
                    control_y = ImGui::GetCursorScreenPos().y;
                    width = ImGui::CalcItemWidth();
                    ImGui::Dummy(ImVec2(width, ImGui::GetFrameHeight()));
                    menu::menu_page_end();
                },
                ImVec2(c.window, 600));
        const float s = menu::menu_scale();
        const float A = ImGui::CalcTextSize(c.label).x, g = 12 * s, o = 180 * s, u = 110 * s;
        const float frame = ImGui::GetFrameHeight();
        float d = std::min(0.55f * a, o);
        const bool shrinks = A + g + d > a && u + A + g <= a;
        if (shrinks) d = a - g - A;
        const bool stacked = u > d + 0.5f;
        ASSERT_EQ(shrinks, c.layout == Layout::Shrunk) << "the case does not test its layout";
        ASSERT_EQ(stacked, c.layout == Layout::Stacked) << "the case does not test its layout";
        float expected_y = 0;
        if (stacked) {
            d = std::min(std::max(0.6f * a, o), a);
            expected_y = y + 10 * s + ImGui::CalcTextSize(c.label, nullptr, false, a).y + 6 * s;
        } else {
            const float label = ImGui::CalcTextSize(c.label, nullptr, false, a - d - g).y;
            expected_y = y + (std::max(20 * s + label, 44 * s) - frame) / 2;
        }
        EXPECT_NEAR(width, d, 0.5f);
        EXPECT_NEAR(control_x, x + a - d, 0.5f) << "the control ends at the right edge";
        EXPECT_NEAR(control_y, expected_y, 0.5f);
    }
}


// A frame of the page with the keyboard navigation put on the item of this id, in
// whichever of the page's windows draws it; answers whether one did.
bool navigate_to(const char* id, const std::function<void()>& page) {
    const std::vector<ImGuiWindow*> windows(GImGui->Windows.begin(), GImGui->Windows.end());
    for (ImGuiWindow* w : windows) {
        GImGui->NavId = ImHashStr(id, 0, w->ID);
        GImGui->NavWindow = w;
        GImGui->NavDisableHighlight = false;
        page();
        if (GImGui->NavIdIsAlive) return true;
    }
    return false;
}

// A list with nothing to step to (its index outside it, or no entries at all) still
// takes the left or right press made on it: no other list of the page changes.
TEST_F(MenuKit, AListWithNothingToStepStillTakesItsStep) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    std::vector<uint8_t> flags(monster_flags, monster_flags + kMonsterFlagEntries);
    std::fill(monster_flags, monster_flags + kMonsterFlagEntries, uint8_t{0});  // no monster to give
    std::vector<uint8_t> missions(game_mission_counts, game_mission_counts + kStoryCount);
    std::fill(missions.begin(), missions.end(), uint8_t{0});
    std::swap_ranges(missions.begin(), missions.end(), game_mission_counts);  // no story has a mission
    test_support::capture_stdout(menu::cheats_window_after_action);
    const char* const items[] = {"Low", "Medium", "High"};
    int32_t level = 30;
    const struct {
        const char* what;
        const char* id;
        std::function<void()> draw;
    } cases[] = {
        {"a list whose index is outside it", "##outside",
         [&] {
             int32_t index = -1;
             menu::menu_combo("##outside", &index, items, 3);
         }},
        {"the empty list of monsters to give", "##givemon", [&] { menu::cheats_window_gift_pick(&level); }},
        {"the story's empty mission list", "##msmission", [] { menu::menu_story_section(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t next = 0;
        std::string text;
        const auto page = [&] {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(kKitWindowSize.x, 4000));
            ImGui::Begin("##kit", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::LogToBuffer();
            test_support::capture_stdout([&] {
                menu::menu_page_begin(0, 0);
                menu::menu_section_heading("Lists");
                c.draw();
                menu::menu_section_heading("Next");
                menu::menu_combo("##next", &next, items, 3);
                menu::menu_page_end();
            });
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            ImGui::End();
            ImGui::EndFrame();
        };
        page();
        ASSERT_TRUE(navigate_to(c.id, page)) << "the list was not drawn";
        const std::string before = text;
        for (const ImGuiKey key : {ImGuiKey_RightArrow, ImGuiKey_LeftArrow}) {
            menu::menu_window_reset();
            ImGui::GetIO().AddKeyEvent(key, true);
            page();
            // Taken, so the window's move sound does not play for it.
            EXPECT_TRUE(menu::menu_widget_took_input()) << "the press was not marked as handled";
            ImGui::GetIO().AddKeyEvent(key, false);
            page();
            EXPECT_EQ(next, 0) << "the next list took the step";
            EXPECT_EQ(text, before) << "a list of the page changed";
        }
        menu::menu_window_reset();
    }
    std::copy(flags.begin(), flags.end(), monster_flags);
    std::copy(missions.begin(), missions.end(), game_mission_counts);
    test_support::capture_stdout(menu::cheats_window_after_action);
}

}  // namespace

namespace {

// A row's note (a trace switch's variable) follows the label on its line where both
// fit beside the control, takes a line of its own under the label where they do not,
// and puts the control under both where the note alone is wider than the label's
// column: never under the toggle, and nothing is reported clipped.
TEST_F(MenuKit, ARowsNoteFollowsItsLabelOrTakesALineOfItsOwnClearOfTheControl) {
    enum class Note { SameLine, OwnLine, OverControl };
    const char* const kLabel = "DVD lookups and TPL conversions";
    const char* const kNote = "PORT_TRACE_DVD";
    const struct {
        float window;
        Note note;
    } cases[] = {{900, Note::SameLine}, {460, Note::OwnLine}, {230, Note::OverControl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        std::string out;
        float x = 0, a = 0;
        ImVec2 note_end;
        ImRect toggle;
        bool on = false;
        for (int frame = 0; frame < 2; ++frame)
            kit_frame(
                [&] {
                    out += test_support::capture_stdout([&] {
                        menu::menu_page_begin(0, 0);
                        menu::menu_section_heading("Trace switches");
                        x = ImGui::GetCursorScreenPos().x;
                        a = ImGui::GetContentRegionAvail().x;
                        menu::menu_label_set_note(kNote);
                        menu::menu_toggle_row(kLabel, &on);
                        toggle = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
                        menu::menu_row_label_end(&note_end.x, &note_end.y);
                        menu::menu_page_end();
                    });
                },
                ImVec2(c.window, 600));
        const ImVec2 note_size = ImGui::CalcTextSize(kNote);
        const ImRect note(note_end.x - note_size.x, note_end.y - note_size.y / 2, note_end.x,
                          note_end.y + note_size.y / 2);
        EXPECT_EQ(out.find("[menu] clipped:"), std::string::npos) << out;
        EXPECT_FALSE(note.Overlaps(toggle)) << "the note runs into the toggle";
        EXPECT_LE(note.Max.x, x + a + 0.5f) << "the note ends inside the card";
        const float label_width = ImGui::CalcTextSize(kLabel).x;
        if (c.note == Note::SameLine) {
            EXPECT_GT(note.Min.x, x + label_width) << "after the label";
            EXPECT_NEAR(note.GetCenter().y, toggle.GetCenter().y, 1.0f) << "on the label's line, beside the toggle";
        } else if (c.note == Note::OwnLine) {
            EXPECT_NEAR(note.Min.x, x, 0.5f) << "at the start of a line";
            EXPECT_GT(toggle.Min.x, note.Max.x) << "the toggle stays beside the text";
        } else {
            EXPECT_GE(toggle.Min.y, note.Max.y) << "the toggle goes under the text";
        }
    }
}

// The Help page's disc image row, whose folder and file names hold blanks, breaks only
// after a folder's "/", never at a blank inside a name.
TEST_F(MenuKit, AnInfoRowsPathKeepsNamesWithBlanksWhole) {
    const std::string path = "/home/anna/Games/GameCube dumps/Talvor (USA).iso";
    const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
    for (float width : {300.0f, 420.0f}) {
        SCOPED_TRACE(width);
        std::vector<size_t> ends;
        const auto page = [&] {
            menu::menu_page_begin(0, 0);
            menu::menu_section_heading("##disc");
            menu::menu_label_path("Disc image", path.c_str());
            ImGuiWindow* card = ImGui::GetCurrentWindow();
            ends = test_support::drawn_line_ends(*card->DrawList, muted, card->Rect(), path);
            menu::menu_page_end();
        };
        for (int frame = 0; frame < 2; ++frame) kit_frame(page, ImVec2(width, kKitWindowSize.y));
        ASSERT_FALSE(ends.empty()) << "the value fits its column: the case tests no break";
        for (size_t end : ends) EXPECT_EQ(path[end], '/') << "a line ends inside a name: " << path.substr(0, end + 1);
    }
}

// A text line that ends in a path whose last folder holds a blank ("Card A") breaks at
// no width between the folder's two words.
TEST_F(MenuKit, APathLineKeepsAFoldersNameWholeAtEveryWidth) {
    const std::string before = "Memory card (slot A): ", path = "/home/anna/.local/share/talvor_qz/user/USA/Card A";
    const std::string text = before + path;
    const size_t card = text.rfind("Card");
    for (float width = 120; width <= 520; width += 1) {
        const ImDrawList* list = nullptr;
        ImRect area;
        kit_frame(
            [&] {
                menu::menu_text_muted_path(before.c_str(), path.c_str());
                list = ImGui::GetCurrentWindow()->DrawList;
                area = ImGui::GetCurrentWindow()->Rect();
            },
            ImVec2(width, 400));
        const std::vector<size_t> ends = test_support::drawn_line_ends(
            *list, ImGui::ColorConvertFloat4ToU32(menu::menu_palette().muted_text), area, text);
        ASSERT_FALSE(ends.empty() && width < 300) << "the line should wrap at " << width;
        for (size_t end : ends) {
            EXPECT_NE(end, card + 3) << "\"Card A\" broken at " << width << " px";
            EXPECT_TRUE(test_support::breaks_between_words_or_folders(text, end)) << width;
        }
    }
}

// A note wider than the whole card (a large menu size) breaks over lines of the card's
// width, and the toggle stands under its last line.
TEST_F(MenuKit, ARowsNoteWiderThanTheCardBreaksOverLinesOfItsWidth) {
    const char* const kNote = "PORT_TRACE_HUD_FLUSH";
    ImRect toggle, card_work;
    ImVec2 note_end, card_reach;
    bool on = false;
    std::string out;
    for (int frame = 0; frame < 2; ++frame)
        kit_frame(
            [&] {
                out += test_support::capture_stdout([&] {
                    menu::menu_page_begin(0, 0);
                    menu::menu_section_heading("Trace switches");
                    menu::menu_label_set_note(kNote);
                    menu::menu_toggle_row("HUD batches", &on);
                    toggle = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
                    menu::menu_row_label_end(&note_end.x, &note_end.y);
                    const ImGuiWindow* card = ImGui::GetCurrentWindow();
                    card_work = card->WorkRect;
                    card_reach = card->DC.CursorMaxPos;
                    menu::menu_page_end();
                });
            },
            ImVec2(150, 600));  // the note is about 220 px wide
    EXPECT_EQ(out.find("[menu] clipped:"), std::string::npos) << out;
    EXPECT_LE(card_reach.x, card_work.Max.x + 1.5f) << "the note runs past the card's edge";
    EXPECT_LE(note_end.x, card_work.Max.x + 0.5f);
    EXPECT_GE(toggle.Min.y, note_end.y) << "the toggle goes under the note's last line";
}

}  // namespace

namespace {

// A slider row of a card as drawn: its bar, and how many lines its label took.
struct DrawnSlider {
    ImRect bar;
    int32_t label_lines;
};

// The slider rows of a card in drawing order. Each row draws its label, then its
// bar and knob, then its value text: the label is the run of text-coloured glyphs
// before a bar, and its lines are the rows of glyph tops more than half a line apart.
std::vector<DrawnSlider> drawn_sliders(const ImGuiWindow& card) {
    const ImU32 bar = menu::menu_colour_u32(menu::menu_palette().frame_active) & ~IM_COL32_A_MASK;
    const ImU32 text = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyleColorVec4(ImGuiCol_Text)) & ~IM_COL32_A_MASK;
    const float thick = 4 * menu::menu_scale(), line = ImGui::GetTextLineHeight();
    const ImVector<ImDrawVert>& v = card.DrawList->VtxBuffer;
    std::vector<DrawnSlider> found;
    std::vector<float> glyph_tops;  // of the text run last seen
    for (int i = 0; i < v.Size;) {
        const ImU32 colour = v[i].col & ~IM_COL32_A_MASK;
        int j = i;
        ImRect box(v[i].pos, v[i].pos);
        for (; j < v.Size && (v[j].col & ~IM_COL32_A_MASK) == colour; ++j) box.Add(v[j].pos);
        if (colour == text) {
            glyph_tops.clear();
            for (int q = i; q + 3 < j; q += 4)
                glyph_tops.push_back(std::min({v[q].pos.y, v[q + 1].pos.y, v[q + 2].pos.y, v[q + 3].pos.y}));
        } else if (colour == bar && box.GetHeight() >= thick - 0.5f && box.GetHeight() <= thick + 2.5f) {
            std::sort(glyph_tops.begin(), glyph_tops.end());
            int32_t lines = 0;
            float first = -FLT_MAX;
            for (float top : glyph_tops)
                if (top > first + 0.6f * line) ++lines, first = top;
            found.push_back({box, lines});
            glyph_tops.clear();
        }
        i = j;
    }
    return found;
}

// The Gamepad card's four deadzone sliders and the Audio page's Volume card as the
// menu lays them out on two displays: the bars of a card line up, and none is
// shorter than a usable bar (100 menu units); a label too long to leave one beside
// it wraps instead. The pixels are what the layout gives with the menu's own fonts.
TEST(MenuKitLayout, SliderBarsLineUpAndKeepAUsableLengthWhileLongLabelsWrap) {
    const struct {
        ImVec2 display;
        int32_t tab;
        const char* heading;
        float bar_x, bar_width;            // px
        std::vector<int32_t> label_lines;  // each slider's, top to bottom
    } cases[] = {
        {{1280, 960}, menu::kTabControls, "Gamepad", 221.4f, 125.1f, {1, 1, 2, 2}},
        {{1280, 960}, menu::kTabAudio, "Volume", 221.4f, 117.1f, {1, 1, 1}},
        {{640, 480}, menu::kTabControls, "Gamepad", 149.4f, 92.4f, {2, 1, 3, 3}},
        {{640, 480}, menu::kTabAudio, "Volume", 143.4f, 92.4f, {1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + " at " + std::to_string(static_cast<int>(c.display.x)));
        test_support::MenuPageLayout layout(c.display.x, c.display.y);
        layout.draw(c.tab, c.tab == menu::kTabAudio ? menu::menu_page_audio : menu::menu_page_controls);
        const ImGuiWindow* card = layout.card(c.heading);
        ASSERT_NE(card, nullptr);
        const std::vector<DrawnSlider> sliders = drawn_sliders(*card);
        ASSERT_EQ(sliders.size(), c.label_lines.size());
        for (size_t i = 0; i < sliders.size(); ++i) {
            const ImRect& bar = sliders[i].bar;
            EXPECT_NEAR(bar.Min.x, c.bar_x, 1.0f) << "slider " << i;
            EXPECT_NEAR(bar.GetWidth(), c.bar_width, 1.0f) << "slider " << i;
            EXPECT_GE(bar.GetWidth(), 100 * menu::menu_scale()) << "slider " << i << " is too short to use";
            EXPECT_LE(bar.Max.x, card->WorkRect.Max.x) << "slider " << i;
            EXPECT_EQ(sliders[i].label_lines, c.label_lines[i]) << "slider " << i;
        }
    }
}

// Every page's sliders at the menu's own size on both displays, where each card has
// room for a usable bar: none is shorter, the rows whose page names a width of its
// own (the trace switches) among them.
TEST(MenuKitLayout, NoPageDrawsASliderBarTooShortToUse) {
    const struct {
        int32_t tab;
        void (*page)();
    } pages[] = {{menu::kTabGraphics, menu::menu_page_graphics},   {menu::kTabAudio, menu::menu_page_audio},
                 {menu::kTabControls, menu::menu_page_controls},   {menu::kTabEnhancements, menu::menu_page_enhancements},
                 {menu::kTabCheats, menu::menu_page_cheats},       {menu::kTabDeveloper, menu::menu_developer_page},
                 {menu::kTabHelp, menu::menu_page_help}};
    for (const ImVec2 display : {ImVec2(1280, 960), ImVec2(640, 480)}) {
        for (const auto& p : pages) {
            SCOPED_TRACE("tab " + std::to_string(p.tab) + " at " + std::to_string(static_cast<int>(display.x)));
            test_support::MenuPageLayout layout(display.x, display.y);
            layout.draw(p.tab, p.page);
            for (const ImGuiWindow* card : layout.cards())
                for (const DrawnSlider& slider : drawn_sliders(*card))
                    EXPECT_GE(slider.bar.GetWidth(), 100 * menu::menu_scale() - 0.5f)
                        << card->Name << " at y " << slider.bar.Min.y;
        }
    }
}

// At the larger menu sizes the settings allow, a card's fixed-width controls (the
// capture buttons of the menu key and of fast forward, the gold amount with its step
// buttons) take the card's width when it is narrower than they would be, never more.
TEST(MenuKitLayout, FixedWidthControlsStayInsideANarrowCard) {
    const struct {
        ImVec2 display;
        float menu_size;
        int32_t tab;
        const char* heading;
    } cases[] = {
        {{640, 480}, 1.5f, menu::kTabControls, "Menu key"},
        {{640, 480}, 1.5f, menu::kTabControls, "Fast forward (hold)"},
        {{1280, 960}, 2.5f, menu::kTabControls, "Fast forward (hold)"},
        {{640, 480}, 2.0f, menu::kTabCheats, "Gold"},
        {{1280, 960}, 2.5f, menu::kTabCheats, "Gold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + " at " + std::to_string(static_cast<int>(c.display.x)) + ", size " +
                     std::to_string(c.menu_size));
        test_support::MenuPageLayout layout(c.display.x, c.display.y, c.menu_size);
        layout.draw(c.tab, c.tab == menu::kTabCheats ? menu::menu_page_cheats : menu::menu_page_controls);
        const ImGuiWindow* card = layout.card(c.heading);
        ASSERT_NE(card, nullptr);
        EXPECT_LE(card->DC.CursorMaxPos.x, card->WorkRect.Max.x + 1.5f) << "a control runs past the card's edge";
    }
}

}  // namespace
