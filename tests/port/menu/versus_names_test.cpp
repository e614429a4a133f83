// Players' names in other scripts on every versus page and screen: the Host / Join
// field, the game check, the rules, the picks, the battle, the series result, the
// session's closed page, the online popups, the local series' cover and round card,
// and the replay's banner. Each draws a name in Cyrillic, in Arabic (right to left,
// its letters in the order drawn and joined) and with an emoji from the system's
// fonts, as the replays list does: no glyph of it is "?".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/menu/menu_page_replays.h"
#include "port/src/menu/menu_page_versus.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_versus_overlay.h"
#include "port/src/menu/menu_versus_screens.h"
#include "port/src/online/vso_session.h"
#include "port/src/online/vso_state.h"
#include "port/src/session/replay_status.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_win_screen.h"
#include "tests/support/drawn_text_lines.h"
#include "tests/support/game_manifest.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/run_program.h"

namespace {

const char* const kSystemFonts[] = {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
// Boris; Ali (ain, lam, yeh); Ana and a grinning face.
const std::string kCyrillic = "\xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81";
const std::string kArabic = "\xD8\xB9\xD9\x84\xD9\x8A";
const std::string kEmoji = "Ana \xF0\x9F\x98\x80";
constexpr int32_t kPlayingKind = 5;  // the replay status of a playback under way

// The two players of a case: this side (the host, player 1) and the other (player 2).
struct Players {
    std::string me, other;
};

VersusRoundResult round_won_by(uint8_t winner) {
    VersusRoundResult r{};
    r.winner = winner;
    r.counts = 1;
    r.score[winner] = 900;
    r.score[winner ^ 1] = 12;
    return r;
}

// A best of 3 between the two, one round played (won by the other), the second next.
void series_between_rounds(const Players& p) {
    VersusDriver& d = versus_driver();
    d.state = VersusState::BetweenRounds;
    d.named = true;
    d.round = 1;
    d.session.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);
    d.session.rules.rounds = 3;
    std::snprintf(d.session.player[0].name, sizeof d.session.player[0].name, "%s", p.me.c_str());
    std::snprintf(d.session.player[1].name, sizeof d.session.player[1].name, "%s", p.other.c_str());
    d.series.wins[1] = 1;
    d.series.played = d.series.stored = 1;
    d.series.results[0] = round_won_by(1);
}

// The same series over: this side won it 2-1.
void series_won(const Players& p) {
    series_between_rounds(p);
    VersusDriver& d = versus_driver();
    d.state = VersusState::Over;
    d.round = 3;
    d.series.state = static_cast<uint8_t>(VersusSeriesState::Won);
    d.series.winner = 0;
    d.series.wins[0] = 2;
    d.series.played = d.series.stored = 3;
    d.series.results[1] = round_won_by(0);
    d.series.results[2] = round_won_by(0);
}

void session_at(VsoState state, const Players& p) {
    VsoSession& s = vso_session();
    s.state = state;
    s.host = true;
    s.side = 0;
    s.my_name = p.me;
    s.other_name = p.other;
}

VsoView view_of(const Players& p) {
    VsoView v;
    v.state = VsoState::Battle;
    v.host = true;
    v.my_side = 0;
    v.my_name = p.me;
    v.other_name = p.other;
    return v;
}

struct Place {
    const char* what;
    std::function<void(const Players&)> set_up;
    std::function<void(const Players&)> draw;
    bool me, other;   // whose names it draws
    bool as_typed;    // this side's name stands in a text field, in the order typed
};

void versus_page(const Players&) { menu::vso_menu_page(); }

const std::vector<Place>& places() {
    static const std::vector<Place> kPlaces = {
        {"Host / Join: the name field",
         [](const Players& p) {
             session_at(VsoState::Start, p);
             settings_set_string("versus.name", p.me.c_str());
         },
         versus_page, true, false, true},
        {"the connection line while the games are compared",
         [](const Players& p) { session_at(VsoState::Check, p); }, versus_page, false, true, false},
        {"the game check's differences",
         [](const Players& p) {
             session_at(VsoState::Mismatch, p);
             VsoSession& s = vso_session();
             static const auto mine = test_support::this_game_manifest();
             auto theirs = test_support::this_game_manifest();
             manifest_add_setting(theirs.get(), "effects.mode", "Battle effects", "stub");
             gamecheck_compare(*mine, *theirs, p.other.c_str(), &s.check);
             s.compared = true;
             s.my_manifest = mine.get();
             s.other_manifest.reset(theirs.release());
         },
         versus_page, false, true, false},
        {"the host waits for the rules to be accepted",
         [](const Players& p) {
             session_at(VsoState::Rules, p);
             vso_session().offered = true;
         },
         versus_page, false, true, false},
        {"the guest waits for the rules",
         [](const Players& p) {
             session_at(VsoState::Rules, p);
             vso_session().host = false;
             vso_session().side = 1;
         },
         versus_page, false, true, false},
        {"the picks between rounds",
         [](const Players& p) {
             series_between_rounds(p);
             session_at(VsoState::Pick, p);
             vso_session().stage = vso_session().stage_applied = 2;
         },
         versus_page, true, true, false},
        {"the battle's series line",
         [](const Players& p) {
             series_between_rounds(p);
             versus_driver().state = VersusState::RoundRunning;
             versus_driver().round = 2;
             session_at(VsoState::Battle, p);
         },
         versus_page, true, true, false},
        {"the series result",
         [](const Players& p) {
             series_won(p);
             session_at(VsoState::End, p);
             vso_session().rematch[1] = true;
         },
         versus_page, true, true, false},
        {"the series result after a forfeit",
         [](const Players& p) {
             series_won(p);
             versus_driver().series.state = static_cast<uint8_t>(VersusSeriesState::Forfeited);
             versus_driver().series.forfeiter = 1;
             session_at(VsoState::End, p);
             vso_session().side = 1;  // the loser reads the end text too
             vso_session().end_text = p.other + " left: " + p.me + " wins the series.";
         },
         versus_page, true, true, false},
        {"the session's closed page",
         [](const Players& p) {
             session_at(VsoState::Closed, p);
             vso_session().closing_text = p.other + "'s game sent something this one does not expect.";
         },
         versus_page, false, true, false},
        {"the note that the other player is not responding", [](const Players&) {},
         [](const Players& p) {
             VsoView v = view_of(p);
             v.waiting_text = "Waiting for " + p.other + "\xE2\x80\xA6";
             v.not_responding = true;
             vso_overlay_of(v);
         },
         false, true, false},
        {"the box that offers to end the series", [](const Players&) {},
         [](const Players& p) {
             VsoView v = view_of(p);
             v.waiting_text = "Waiting for " + p.other + "\xE2\x80\xA6";
             v.not_responding = v.can_claim = true;
             v.claim_wins = false;
             v.decided_round = 2;
             v.claim_outcome = p.me + " wins the series";
             test_support::capture_stdout([&] { vso_overlay_of(v); });
         },
         true, true, false},
        {"the note that the other player is choosing", [](const Players&) {},
         [](const Players& p) {
             VsoView v = view_of(p);
             v.choosing = p.other + " is choosing...";
             vso_overlay_of(v);
         },
         false, true, false},
        {"the note that the battle ends", [](const Players&) {},
         [](const Players& p) {
             VsoView v = view_of(p);
             v.end_text = p.other + " left: you win the series.";
             vso_overlay_of(v);
         },
         false, true, false},
        {"the series cover", series_between_rounds, [](const Players&) { menu::menu_draw_series_cover(); }, true,
         true, false},
        {"the cover of a series won", series_won, [](const Players&) { menu::menu_draw_series_cover(); }, true, true,
         false},
        {"the round result card",
         [](const Players& p) {
             series_between_rounds(p);
             versus_driver().round = 2;
             test_support::capture_stdout(vsview_win_frame);
         },
         [](const Players&) { menu::menu_draw_round_result(); }, true, true, false},
        {"the replay's banner", [](const Players&) {},
         [](const Players& p) {
             ReplayStatus s;
             s.kind = kPlayingKind;
             s.player1 = p.me;
             s.player2 = p.other;
             s.round = 2;
             menu::replay_banner_of(s);
         },
         true, true, false},
    };
    return kPlaces;
}

// Everything a place drew with the menu library, its windows' lists and the display's two.
std::string frame_glyphs() {
    std::vector<const ImDrawList*> lists;
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active || window->WasActive) lists.push_back(window->DrawList);
    for (const ImGuiViewportP* viewport : GImGui->Viewports)
        for (const ImDrawList* list : viewport->BgFgDrawLists) lists.push_back(list);
    return test_support::drawn_glyphs(lists);
}

std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

class VersusNames : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    static void forget() {
        vso_session() = VsoSession{};
        versus_driver() = VersusDriver{};
        vsview_win_forget();
        menu::menu_versus_screens_forget();
        menu::menu_name_glyphs_reset();
        menu::menu_name_font_paths_set({std::begin(kSystemFonts), std::end(kSystemFonts)});
    }
};

// Every place, with each of the names on each side: after the frame that meets the
// names has the fonts built again with their characters, the next draws each name as
// the menu draws names, and nothing as "?".
TEST_F(VersusNames, EveryVersusPageAndScreenDrawsNamesInOtherScriptsWithoutQuestionMarks) {
    const Players pairs[] = {{kCyrillic, kArabic}, {kArabic, kEmoji}, {kEmoji, kCyrillic}};
    for (const Players& players : pairs) {
        for (const Place& place : places()) {
            SCOPED_TRACE(std::string(place.what) + ": " + players.me + " and " + players.other);
            forget();
            test_support::MenuPageLayout layout(1280, 960);
            place.set_up(players);
            const auto draw = [&] {
                layout.draw(menu::kTabVersus, [&] { place.draw(players); }, 1);
                return frame_glyphs();
            };
            draw();
            const std::string checked = test_support::capture_stdout(menu::menu_fonts_check);
            EXPECT_NE(checked.find("[menu] fonts rebuilt for the characters of players' names"), std::string::npos)
                << "the place met no name\n" << checked;
            ImGui::GetIO().Fonts->Build();
            const std::string drawn = draw();
            if (place.me) {
                const std::string me = place.as_typed ? players.me : menu::menu_name_shown(players.me);
                EXPECT_NE(drawn.find(without_blanks(me)), std::string::npos) << "this side's name\n" << drawn;
            }
            if (place.other) {
                EXPECT_NE(drawn.find(without_blanks(menu::menu_name_shown(players.other))), std::string::npos)
                    << "the other player's name\n" << drawn;
            }
            EXPECT_EQ(drawn.find('?'), std::string::npos) << drawn;
        }
    }
}

// The connection line before the other player has a name, then with the names of two
// players met one after the other: each new name has the fonts built again (the frame
// after it first shows), the first name's characters kept, and none draws as "?".
TEST_F(VersusNames, ANameThatArrivesAfterThePageIsDrawnHasTheFontsBuiltAgainEachTime) {
    test_support::MenuPageLayout layout(1280, 960);
    session_at(VsoState::Check, {"Anna", ""});
    const auto draw = [&] {
        layout.draw(menu::kTabVersus, [] { menu::vso_menu_page(); }, 1);
        return frame_glyphs();
    };
    draw();
    EXPECT_EQ(test_support::capture_stdout(menu::menu_fonts_check), "") << "nothing to add yet";
    for (const std::string& other : {kCyrillic, kArabic}) {
        SCOPED_TRACE(other);
        vso_session().other_name = other;
        draw();
        EXPECT_NE(test_support::capture_stdout(menu::menu_fonts_check).find("fonts rebuilt"), std::string::npos);
        ImGui::GetIO().Fonts->Build();
        const std::string drawn = draw();
        EXPECT_NE(drawn.find(without_blanks("against" + menu::menu_name_shown(other) + ".")), std::string::npos)
            << drawn;
        EXPECT_EQ(drawn.find('?'), std::string::npos) << drawn;
    }
    // Both names' characters stay in the fonts: the first name draws whole again.
    vso_session().other_name = kCyrillic;
    EXPECT_EQ(draw().find('?'), std::string::npos);
    EXPECT_FALSE(menu::menu_name_glyphs_changed());
}

// Only the names in a sentence are turned: a right-to-left name is drawn in its own
// order wherever it stands, also at the sentence's start, and the sentence around it
// reads on from left to right; a longer name is taken whole before a name inside it.
TEST(MenuTextNamesDrawn, ARightToLeftNameInASentenceKeepsTheSentencesOrder) {
    menu::menu_name_glyphs_reset();
    const std::string ali = menu::menu_name_shown(kArabic);
    ASSERT_NE(ali, kArabic);
    const std::string ana_ali = kArabic + " Ana";
    const struct {
        std::string text;
        std::vector<std::string> names;
        std::string drawn;
    } cases[] = {
        {kArabic + "'s game sent something this one does not expect.", {kArabic},
         ali + "'s game sent something this one does not expect."},
        {kCyrillic + " left: " + kArabic + " wins the series.", {kCyrillic, kArabic},
         kCyrillic + " left: " + ali + " wins the series."},
        {"Waiting for " + ana_ali + "\xE2\x80\xA6", {"Ana", ana_ali},
         "Waiting for " + menu::menu_name_shown(ana_ali) + "\xE2\x80\xA6"},
        {"Round 2 is next", {kArabic}, "Round 2 is next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string drawn =
            c.names.size() == 1 ? menu::menu_text_names_drawn(c.text, {c.names[0]})
                                : menu::menu_text_names_drawn(c.text, {c.names[0], c.names[1]});
        EXPECT_EQ(drawn, c.drawn);
    }
    EXPECT_TRUE(menu::menu_name_glyphs_changed()) << "the names' characters are noted for the fonts";
    menu::menu_name_glyphs_reset();
}

// A name cut to fit a width (the round result card's columns) is the longest start of
// it, ending between two characters, that fits with the ellipsis (the whole name when
// it fits), whatever bytes the characters take: at the width of each start of the
// name with the ellipsis, that start or a longer one is drawn, never a shorter one.
// Arabic letters change their form with the letter after them, so a longer start may
// be the narrower.
TEST_F(VersusNames, ALongNameIsCutToItsWidthBetweenTwoCharacters) {
    test_support::MenuPageLayout layout(1280, 960);
    const std::string zhe = "\xD0\x96", grin = "\xF0\x9F\x98\x80";
    const std::string names[] = {"a" + zhe + "a" + zhe + "a" + zhe + "a" + zhe + "a", "Ana" + grin + "b" + grin + "c",
                                 kArabic + kArabic};
    for (const std::string& name : names) {
        menu::menu_name_glyphs_want(menu::menu_name_shown(name + "\xE2\x80\xA6"));
        for (size_t end = 1; end < name.size(); ++end)
            menu::menu_name_glyphs_want(menu::menu_name_shown(name.substr(0, end) + "\xE2\x80\xA6"));
    }
    test_support::capture_stdout(menu::menu_fonts_check);
    ImGui::GetIO().Fonts->Build();
    const int32_t role = menu::kFontBodyStrong;
    const auto width = [&](const std::string& text) {
        return menu::menu_text_size(role, menu::menu_name_shown(text).c_str(), -1).x;
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(menu::menu_text_fitted(role, name, width(name)), menu::menu_name_shown(name));
        // The whole name, then each start of it with the ellipsis, longest first.
        std::vector<std::string> candidates{name};
        for (size_t end = name.size() - 1; end > 0; --end)
            if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80)  // not inside a character
                candidates.push_back(name.substr(0, end) + "\xE2\x80\xA6");
        for (const std::string& start : candidates) {
            const float room = width(start);
            const auto fits = std::find_if(candidates.begin(), candidates.end(),
                                           [&](const std::string& c) { return width(c) <= room; });
            EXPECT_EQ(menu::menu_text_fitted(role, name, room), menu::menu_name_shown(*fits)) << start;
        }
        EXPECT_EQ(menu::menu_text_fitted(role, name, 1), "\xE2\x80\xA6") << "narrower than a character";
    }
}

}  // namespace
