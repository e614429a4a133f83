// The replays list as it is drawn: each row's title and detail line at the left
// and its Watch and Delete buttons at the right, beside the title.
#include "port/src/menu/menu_page_replays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_state.h"
#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_options.h"
#include "port/src/replay/replay_player.h"
#include "port/src/session/replay_status.h"
#include "port/src/system/paths.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/menu_context.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/run_program.h"

namespace {

// A finished replay of Alice against Bob, or of the players named, with the line of
// the series' end when one is given.
void write_replay(const std::string& path, const char* player1 = "Alice", const char* player2 = "Bob",
                  const char* series = nullptr) {
    ReplayBuffer file, d;
    file.put_header();
    d.put_u8(0);
    d.put_u8(2);
    d.put_u16(2);
    d.put_u32(0);
    d.put_u64(1762000000);
    d.put_text8("v0.1.0");
    d.put_text8(player1);
    d.put_text8(player2);
    file.put_record(ReplayRecordType::Description, d.bytes().data(), d.bytes().size());
    if (series) {
        ReplayBuffer s;
        s.put_u32(10);
        for (uint8_t b : {1, 0, 255, 2, 0}) s.put_u8(b);
        s.put_u8(0);
        s.put_text8(series);
        file.put_record(ReplayRecordType::SeriesOver, s.bytes().data(), s.bytes().size());
    }
    test_support::write_text_file(path, std::string(file.bytes().begin(), file.bytes().end()));
}

TEST(ReplaysList, ARowsButtonsStandAtTheRightBesideItsTitle) {
    const test_support::TempDir dir;
    menu::replay_page_reset();  // the list read by an earlier draw
    paths_reset();
    paths_decide(nullptr, dir.path().c_str());
    std::filesystem::create_directories(std::string(replay_dir()));
    write_replay(std::string(replay_dir()) + "/2026-01-02 10-00-00 Alice vs Bob.qzreplay");
    const test_support::MenuContext context(ImVec2(900, 1200));
    replay_register_settings();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 1200));
    ImGui::Begin("##replays", nullptr, ImGuiWindowFlags_NoDecoration);
    test_support::capture_stdout(menu::replay_page_draw);
    // The buttons' frames, and the line above the row in the separator colour.
    const ImU32 button = ImGui::GetColorU32(ImGuiCol_Button);
    const ImU32 separator = ImGui::ColorConvertFloat4ToU32(menu::menu_palette().separator);
    float button_left = 1e9f, button_top = 1e9f, row_top = 1e9f;
    for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) {
        if (v.col == button) {
            button_left = std::min(button_left, v.pos.x);
            button_top = std::min(button_top, v.pos.y);
        }
        if (v.col == separator) row_top = std::min(row_top, v.pos.y);
    }
    const float line = ImGui::GetTextLineHeight();
    ImGui::End();
    ImGui::EndFrame();
    menu::replay_page_reset();
    paths_reset();
    ASSERT_LT(button_top, 1e9f) << "no button drawn";
    ASSERT_LT(row_top, 1e9f) << "no row drawn";
    EXPECT_GT(button_left, 400.0f) << "at the right";
    EXPECT_LT(button_top - row_top, line) << "on the title's line, not under the detail line";
}

// Everything the list page draws as text, one item a line, from a replays folder of its own.
class ReplaysPage : public ::testing::Test {
protected:
    void SetUp() override {
        menu::replay_page_reset();
        paths_reset();
        paths_decide(nullptr, dir_.path().c_str());
        folder_ = replay_dir();
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        menu::replay_page_reset();
        paths_reset();
    }
    std::string page_text(const std::function<void()>& draw = menu::replay_page_draw) {
        const test_support::MenuContext context(ImVec2(900, 200000));
        replay_register_settings();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 200000));
        ImGui::Begin("##replays", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::LogToBuffer();
        test_support::capture_stdout(draw);
        std::string text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::EndFrame();
        return text;
    }
    const test_support::TempDir dir_;
    std::string folder_;
};

// Past the list's 200 rows the newest are listed and the page says that older ones
// are left out; an unreadable file's line is its sentence, with no date before it.
TEST_F(ReplaysPage, AFullListShowsTheNewestAndSaysSomeAreLeftOut) {
    for (int i = 0; i < 201; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "/2026-01-01 10-%02d-%02d Alice vs Bob.qzreplay", i / 60, i % 60);
        write_replay(folder_ + name);
    }
    test_support::write_text_file(folder_ + "/2026-02-01 10-00-00 bad.qzreplay", "not a replay at all");
    const std::string text = page_text();
    EXPECT_NE(text.find("Only the newest 200 of the 202 replays are listed here"), std::string::npos) << text;
    EXPECT_NE(text.find("2026-02-01 10-00-00 bad.qzreplay\nThis is not a replay file. [ Watch ]"), std::string::npos) << text;
    size_t rows = 0;
    for (size_t at = text.find("Alice vs Bob\n"); at != std::string::npos; at = text.find("Alice vs Bob\n", at + 1))
        ++rows;
    EXPECT_EQ(rows, 199u) << "the newest 199 of Alice's, beside the unreadable one";

    // With room for all, nothing is said to be left out.
    std::filesystem::remove(folder_ + "/2026-02-01 10-00-00 bad.qzreplay");
    std::filesystem::remove(folder_ + "/2026-01-01 10-00-00 Alice vs Bob.qzreplay");
    menu::replay_page_reset();
    EXPECT_EQ(page_text().find("Only the newest"), std::string::npos);

    // 250 saved replays, all older than one that is not saved: the saved ones do not
    // fill the list before the newest is looked at.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ + "/saved");
    for (int i = 0; i < 250; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "/saved/2025-01-01 10-%02d-%02d Carol vs Dan.qzreplay", i / 60, i % 60);
        write_replay(folder_ + name, "Carol", "Dan");
    }
    write_replay(folder_ + "/2026-03-01 10-00-00 Erin vs Finn.qzreplay", "Erin", "Finn");
    menu::replay_page_reset();
    const std::string saved = page_text();
    EXPECT_NE(saved.find("Only the newest 200 of the 251 replays are listed here"), std::string::npos) << saved;
    EXPECT_LT(saved.find("Erin vs Finn\n"), saved.find("Carol vs Dan\n")) << "the newest first\n" << saved;
}

// A replay that could not be written is told on the page where the match ends, also
// when no file is left to save.
TEST_F(ReplaysPage, AReplayThatCouldNotBeWrittenIsToldWhereTheMatchEnds) {
    const std::string why = "This match's replay could not be written (No space left on device), so there is none.";
    for (const bool session_ended : {false, true}) {
        SCOPED_TRACE(session_ended ? "the session ended" : "the series is over");
        ReplayStatus none;
        none.write_error = why;
        const std::string text = page_text([&] { menu::replay_save_section_of(none, session_ended); });
        EXPECT_NE(text.find(why), std::string::npos) << text;
        EXPECT_EQ(text.find("Save replay"), std::string::npos) << "nothing to save\n" << text;
        ReplayStatus kept;
        kept.kind = kReplayStatusRecorded;
        kept.path = folder_ + "/2026-01-01 10-00-00 Alice vs Bob.qzreplay";
        kept.write_error = "This match's replay could not be written to its end (No space left on device); it is kept "
                           "up to tick 52.";
        const std::string kept_text = page_text([&] { menu::replay_save_section_of(kept, session_ended); });
        EXPECT_NE(kept_text.find(kept.write_error), std::string::npos) << kept_text;
        EXPECT_NE(kept_text.find("Save replay"), std::string::npos) << kept_text;
    }
}

// A refused playback shows its sentence, then the lines that name what differs, each
// on a line of its own whatever its length.
TEST_F(ReplaysPage, ARefusedPlaybackShowsEachFileThatDiffersOnItsOwnLine) {
    ReplayStatus s;
    s.kind = kReplayPlayRefused;
    s.path = folder_ + "/2026-01-01 10-00-00 Alice vs Bob.qzreplay";
    s.message = "This replay was recorded with another game: Mod \"Tiles\" (1.0 on both sides) has different files.";
    const std::string deep = "Mod \"Tiles\": " + std::string(600, 'd') + "/é.png differs (1 bytes on your side, 2 on "
                             "the replay's).";
    s.message_lines = {deep, "3 more file(s) of the mod differ."};
    const std::string text = page_text([&] { menu::replay_overlay_of(s); });
    EXPECT_NE(text.find(s.message + "\n" + deep + "\n3 more file(s) of the mod differ."), std::string::npos) << text;
}

// A refusal's file line wider than the page breaks only between the folders of its
// path, though the folders' names hold blanks, as on the online game check's page.
TEST_F(ReplaysPage, ARefusedPlaybacksFilePathBreaksOnlyBetweenItsFolders) {
    std::string path = "textures";
    for (int i = 0; i < 12; ++i) path += "/the gate keeper skins " + std::to_string(i);
    path += "/skin number 7.png";
    const std::string before = "Mod \"Tiles\": ";
    const std::string line = before + path + " differs (1 bytes on your side, 2 on the replay's).";
    ReplayStatus s;
    s.kind = kReplayPlayRefused;
    s.path = folder_ + "/2026-01-01 10-00-00 Alice vs Bob.qzreplay";
    s.message = "This replay was recorded with another game.";
    s.message_lines = {line};
    s.message_paths = {{before.size(), before.size() + path.size()}};
    const test_support::MenuContext context(ImVec2(900, 2000));
    replay_register_settings();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(500, 2000));
    ImGui::Begin("##replay", nullptr, ImGuiWindowFlags_NoDecoration);
    test_support::capture_stdout([&] { menu::replay_overlay_of(s); });
    const std::vector<std::string> lines = test_support::drawn_lines(
        *ImGui::GetWindowDrawList(), ImGui::ColorConvertFloat4ToU32(menu::menu_colour_warning()),
        ImGui::GetCurrentWindow()->Rect());
    ImGui::End();
    ImGui::EndFrame();
    const std::optional<std::vector<size_t>> ends = test_support::drawn_line_ends_among(lines, line);
    ASSERT_TRUE(ends.has_value()) << "the line is not drawn";
    ASSERT_GT(ends->size(), 2u) << "the line should wrap";
    for (size_t end : *ends) {
        if (end >= before.size() && end + 1 < before.size() + path.size()) {
            EXPECT_EQ(line[end], '/') << "broken inside a folder's name: " << line.substr(0, end + 1);
        }
    }
}

// A name written right to left is drawn alike in the list's title, in the line that
// names the series' winner (also where the other name holds it) and on the playback's page.
TEST_F(ReplaysPage, ARightToLeftNameIsDrawnAlikeInTheTitleTheWinnersLineAndThePlayback) {
    const std::string ali = "\xD8\xB9\xD9\x84\xD9\x8A", drawn = "\xEF\xBB\xB2\xEF\xBB\xA0\xEF\xBB\x8B";
    // A second name that begins with the first: Ali and Alia.
    const std::string alia = ali + "\xD8\xA7\xD8\xA1";
    const std::string alia_drawn = menu::menu_name_shown(alia);
    write_replay(folder_ + "/2026-01-01 10-00-00 Ali vs Bob.qzreplay", ali.c_str(), "Bob", (ali + " wins 2-0").c_str());
    write_replay(folder_ + "/2026-01-02 10-00-00 Ali vs Alia.qzreplay", ali.c_str(), alia.c_str(),
                 (alia + " wins 2-1").c_str());
    const std::string text = page_text();
    for (const std::string& shown : {drawn + " vs Bob", drawn + " wins 2-0", drawn + " vs " + alia_drawn,
                                     alia_drawn + " wins 2-1"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find(ali), std::string::npos) << "Ali as written, not as drawn:\n" << text;

    ReplayStatus s;
    s.kind = kReplayPlayRefused;
    s.path = folder_ + "/2026-01-01 10-00-00 Ali vs Bob.qzreplay";
    s.player1 = ali;
    s.player2 = "Bob";
    s.date = "2026-01-01 10:00";
    const std::string playback = page_text([&] { menu::replay_overlay_of(s); });
    EXPECT_NE(playback.find(drawn + " vs Bob, 2026-01-01 10:00"), std::string::npos) << playback;
}

// A playback says where its series stands as the cover beside it does: the round under
// way, the round to come once one has ended (its card shows "Round 2 is next"), or the end.
TEST_F(ReplaysPage, APlaybackSaysWhereItsSeriesStandsAsTheCoverDoes) {
    const struct {
        bool next, over;
        const char* words;
        const char* page;
    } cases[] = {
        {false, false, "round 2", "Round 2. Tick 40 of 900; "},
        {true, false, "round 2 is next", "Round 2 is next. Tick 40 of 900; "},
        {false, true, "the series is over", "The series is over. Tick 40 of 900; "},
    };
    for (const auto& c : cases) {
        ReplayStatus s;
        s.kind = kReplayPlayPlaying;
        s.player1 = "Anna";
        s.player2 = "Bert";
        s.round = 2;
        s.round_is_next = c.next;
        s.series_over = c.over;
        s.tick = 40;
        s.total_ticks = 900;
        EXPECT_EQ(menu::replay_round_words(s), c.words);
        const std::string page = page_text([&] { menu::replay_overlay_of(s); });
        EXPECT_NE(page.find(c.page), std::string::npos) << page;
    }
}

// A name in Chinese is drawn from the system's font when one is installed (only its
// characters are added to the menu's faces); without one the menu goes on with its
// faces alone, and the name shows as they draw it.
TEST_F(ReplaysPage, NamesInOtherScriptsAreDrawnFromTheSystemsFontWhenThereIsOne) {
    write_replay(folder_ + "/2026-01-01 10-00-00 Xiaoming vs Bob.qzreplay", "\xE5\xB0\x8F\xE6\x98\x8E", "Bob");
    // Japanese: kana and an ideograph (Sakura, Ken).
    write_replay(folder_ + "/2026-01-02 10-00-00 Sakura vs Ken.qzreplay", "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89",
                 "\xE5\x81\xA5");
    // Arabic (Ali), an emoji, and an e with a combining acute accent.
    write_replay(folder_ + "/2026-01-03 10-00-00 Ali vs Zoe.qzreplay", "\xD8\xB9\xD9\x84\xD9\x8A",
                 "Zoe\xCC\x81 \xF0\x9F\x98\x80");
    const struct {
        const char* what;
        std::vector<std::string> fonts;
        bool drawn;
    } cases[] = {
        {"the installed fonts",
         {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"},
         true},
        {"no font", {dir_.file("no such font.ttf")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        menu::menu_name_glyphs_reset();
        menu::menu_name_font_paths_set(c.fonts);
        menu::replay_page_reset();
        test_support::MenuPageLayout layout(1280, 960);
        replay_register_settings();
        layout.draw(menu::kTabVersus, menu::replay_page_draw, 1);
        EXPECT_TRUE(menu::menu_name_glyphs_changed()) << "the list did not note the name";
        const std::string checked = test_support::capture_stdout(menu::menu_fonts_check);
        EXPECT_EQ(checked.find("[menu] fonts rebuilt for the characters of players' names") != std::string::npos, c.drawn)
            << "a rebuild only when a font has the characters\n" << checked;
        ImGui::GetIO().Fonts->Build();
        for (int32_t role : {menu::kFontBody, menu::kFontSmall}) {
            // Ali's letters in their joined forms, the accent, the emoji.
            for (const ImWchar c_point : {ImWchar(0x5C0F), ImWchar(0x3055), ImWchar(0x3089), ImWchar(0x5065),
                                          ImWchar(0xFEF2), ImWchar(0xFEE0), ImWchar(0xFECB), ImWchar(0x0301),
                                          ImWchar(0x1F600)})
                EXPECT_EQ(menu::menu_font(role)->FindGlyphNoFallback(c_point) != nullptr, c.drawn) << role << " " << c_point;
            EXPECT_NE(menu::menu_font(role)->FindGlyphNoFallback('B'), nullptr) << "the faces' own letters";
        }
        const std::string printed = layout.draw(menu::kTabVersus, menu::replay_page_draw, 1);
        EXPECT_EQ(printed.find("[menu] clipped:"), std::string::npos) << printed;
    }
    menu::menu_name_glyphs_reset();
    menu::menu_name_font_paths_set({"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"});
}

// A name written right to left is shown in the order it is drawn from the left, its
// Arabic letters joined; every other name is shown as it is.
TEST(MenuNameShown, RightToLeftNamesAreDrawnInTheirOrderAndJoined) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Bob", "Bob"},
        {"Zoe\xCC\x81 \xF0\x9F\x98\x80", "Zoe\xCC\x81 \xF0\x9F\x98\x80"},
        {"\xE5\xB0\x8F\xE6\x98\x8E", "\xE5\xB0\x8F\xE6\x98\x8E"},
        // Ali: ain, lam, yeh; drawn yeh (final), lam (medial), ain (initial).
        {"\xD8\xB9\xD9\x84\xD9\x8A", "\xEF\xBB\xB2\xEF\xBB\xA0\xEF\xBB\x8B"},
        // Hebrew (Dana): dalet, nun, he, drawn from the last; no joined forms.
        {"\xD7\x93\xD7\xA0\xD7\x94", "\xD7\x94\xD7\xA0\xD7\x93"},
    };
    for (const auto& c : cases) EXPECT_EQ(menu::menu_name_shown(c.name), c.shown) << c.name;
}

}  // namespace
