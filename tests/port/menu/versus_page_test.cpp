// The versus page's own rules for what the player types and toggles: the port
// field's clamping and the arena list of the rules editor; how rounds are told,
// and what the panels draw: the series result and the battle panel, the game
// check report of two games that differ, the host's addresses and the colours of
// a lock-in; and the editors of the rules and the team driven by keys and the
// d-pad in the menu window: left and right change the focused list and no other, a
// single round counts one round, the Host / Join fields show the row's outline, card
// slots beyond the rules hold no card and the monster list follows the Gods rule;
// a way out in every phase of the rules, and a rematch's team page of its own.
#include "port/src/disc/disc_verify.h"
#include "port/src/menu/menu_page_versus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/app/command_line.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/online/net_session.h"
#include "port/src/online/vso_options.h"
#include "port/src/online/vso_session.h"
#include "port/src/online/vso_state.h"
#include "port/src/session/net_options.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/game_manifest.h"
#include "tests/support/menu_context.h"
#include "tests/support/menu_page_layout.h"
#include "tests/support/menu_window_input.h"
#include "tests/support/run_program.h"

namespace {

TEST(VersusPage, ThePortFieldKeepsToTheUsablePorts) {
    const struct {
        int32_t typed, stored;
    } cases[] = {{80, 1024}, {1024, 1024}, {1025, 1025}, {7777, 7777}, {65535, 65535}, {70000, 65535}, {-5, 1024}};
    for (const auto& c : cases) EXPECT_EQ(menu::vso_menu_port_value(c.typed), c.stored) << c.typed;
}

std::vector<int> arenas(const VersusRules& r) { return std::vector<int>(r.arenas, r.arenas + r.arena_count); }

TEST(VersusPage, ArenasAreAppendedUpToEightAndTheLastOneStays) {
    VersusRules r{};
    r.arena_count = 1;
    r.arenas[0] = 3;
    EXPECT_FALSE(menu::vso_menu_toggle_arena(&r, 3, false)) << "the only arena cannot be switched off";
    EXPECT_FALSE(menu::vso_menu_toggle_arena(&r, 3, true)) << "already chosen";
    for (uint8_t a : {5, 7, 9, 11, 13, 15, 17}) EXPECT_TRUE(menu::vso_menu_toggle_arena(&r, a, true));
    EXPECT_FALSE(menu::vso_menu_toggle_arena(&r, 19, true)) << "a ninth stays off";
    EXPECT_EQ(arenas(r), (std::vector<int>{3, 5, 7, 9, 11, 13, 15, 17}));
    EXPECT_TRUE(menu::vso_menu_toggle_arena(&r, 5, false));
    EXPECT_EQ(arenas(r), (std::vector<int>{3, 7, 9, 11, 13, 15, 17})) << "later entries move up";
    EXPECT_EQ(r.arenas[7], 0);
}

VersusRoundResult round_of(uint8_t winner, uint8_t reason, uint8_t counts, uint32_t score0, uint32_t score1) {
    VersusRoundResult r{};
    r.winner = winner;
    r.reason = reason;
    r.counts = counts;
    r.score[0] = score0;
    r.score[1] = score1;
    return r;
}

TEST(VersusPage, RoundsAreToldWithTheirEnding) {
    VersusSession session{};
    std::snprintf(session.player[0].name, sizeof session.player[0].name, "Anna");
    std::snprintf(session.player[1].name, sizeof session.player[1].name, "Bob");
    struct Case {
        VersusRoundResult round;
        const char* last;
        const char* hint;
    };
    const Case cases[] = {
        {round_of(1, 0, 1, 4528, 6022), "Last round: Bob, 4528 - 6022", "All monsters down"},
        {round_of(0, 1, 1, 900, 12), "Last round: Anna, 900 - 12", "By score"},
        {round_of(2, 2, 0, 5, 5), "Last round: a draw, 5 - 5 (played again)", "By score (all down), played again"},
        {round_of(0, 3, 1, 1, 0), "Last round: Anna, 1 - 0", "Fled"},
        {round_of(2, 4, 1, 7, 7), "Last round: a draw, 7 - 7", "Stalemate cap, by score"},
        {round_of(1, 9, 1, 0, 3), "Last round: Bob, 0 - 3", "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu::vso_menu_last_round_text(session, c.round), c.last);
        EXPECT_EQ(menu::vso_menu_round_hint(c.round), c.hint);
    }
}

// A series of three rounds between Anna and Bob, best of 5, that Anna won.
void series_of_three() {
    VersusDriver& driver = versus_driver();
    driver.state = VersusState::Over;
    driver.round = 3;
    driver.session.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);
    driver.session.rules.rounds = 5;
    std::snprintf(driver.session.player[0].name, sizeof driver.session.player[0].name, "Anna");
    std::snprintf(driver.session.player[1].name, sizeof driver.session.player[1].name, "Bob");
    driver.series.state = static_cast<uint8_t>(VersusSeriesState::Won);
    driver.series.winner = 0;
    driver.series.wins[0] = 2;
    driver.series.wins[1] = 1;
    driver.series.played = driver.series.stored = 3;
    driver.series.results[0] = round_of(0, 4, 1, 7, 2);
    driver.series.results[1] = round_of(2, 3, 0, 5, 5);
    driver.series.results[2] = round_of(1, 0, 1, 0, 3);
}

// The page drawn off screen in a session state; everything it drew as text, one
// item a line, and the colours of the vertices it drew.
std::string page_drawn(VsoState state, std::vector<ImU32>* colours = nullptr) {
    vso_session().state = state;
    vso_session().other_name = "Bob";
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 4000));
    ImGui::Begin("##versus_page");
    ImGui::LogToBuffer();
    test_support::capture_stdout(menu::vso_menu_page);
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    if (colours)
        for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer) colours->push_back(v.col);
    ImGui::End();
    ImGui::EndFrame();
    return text;
}

// The page over the series of three.
std::string versus_page_drawn(VsoState state) {
    series_of_three();
    return page_drawn(state);
}

// The menu library for one test, and the session and the versus core put back after it.
struct PageContext : test_support::MenuContext {
    ~PageContext() {
        vso_session() = VsoSession{};
        versus_driver() = VersusDriver{};
    }
};

// How many of the vertices carry this colour.
long vertices_coloured(const std::vector<ImU32>& colours, const ImVec4& colour) {
    return std::count(colours.begin(), colours.end(), ImGui::ColorConvertFloat4ToU32(colour));
}

// The series as told on the series line and in the guest's view of the host's rules.
TEST(VersusPage, TheSeriesIsToldByItsFormat) {
    const struct {
        VersusFormat format;
        uint8_t rounds;
        const char* text;
    } cases[] = {
        {VersusFormat::Single, 3, "a single round"},
        {VersusFormat::BestOf, 3, "best of 3"},
        {VersusFormat::FirstTo, 2, "first to 2"},
    };
    for (const auto& c : cases) {
        VersusRules r{};
        r.format = static_cast<uint8_t>(c.format);
        r.rounds = c.rounds;
        EXPECT_EQ(menu::vso_series_text(r), c.text);
    }
}

TEST(VersusPage, PanelsDrawHowRoundsEndedAndTheGuestsViewOfTheRules) {
    const PageContext context;
    // The two games differ in a setting, and more lines than the check keeps.
    const auto mine = test_support::this_game_manifest();
    auto other = test_support::this_game_manifest();
    manifest_add_setting(other.get(), "effects.mode", "Battle effects", "stub");
    gamecheck_compare(*mine, *other, "Bob", &vso_session().check);
    ASSERT_FALSE(vso_session().check.same);
    ASSERT_EQ(vso_session().check.differences[0].section, kGameCheckSettings);
    vso_session().check.more = 3;
    vso_session().compared = true;
    vso_session().my_manifest = mine.get();
    vso_session().other_manifest.reset(other.release());
    const std::string difference = vso_session().check.differences[0].text;

    const struct {
        VsoState state;
        std::vector<std::string> in_order;  // texts the page draws, in this order
        std::vector<std::string> absent = {};
    } cases[] = {
        {VsoState::End,
         {"Round 1", "Stalemate cap, by score", "Round 2", "Fled, played again", "Round 3", "All monsters down"}},
        {VsoState::Battle,
         {"Battle\n", "\nRound 4, best of 5. Anna 2\xE2\x80\x93" "1 Bob\n", "Last round: Bob, 0\xE2\x80\x93" "3"}},
        // The guest's view of the host's rules: a single round is not counted.
        {VsoState::Rules, {"The host's rules", "Series", "a single round\n", "Levels"}},
        // The game check report: the verdict, the differences by section, what is the same.
        {VsoState::Mismatch,
         {"Cannot start: the two games are not the same.", "Settings", difference.substr(0, 30),
          "and 3 more (Copy details has every line)",
          have_retail_reference()
              ? "Disc: the same disc image (not the retail dump: edited, or dumped another way)"
              : "Disc: the same disc image (not compared with the retail disc: no retail digest in this build)",
          "Mods: none on either side", "Copy details", "Back", "View"},
         {"Game settings: the same", "The games differ"}},
    };
    vso_session().host = false;
    vso_session().rules_here = true;
    vso_session().rules.format = static_cast<uint8_t>(VersusFormat::Single);
    vso_session().rules.rounds = 3;
    for (const auto& c : cases) {
        const std::string text = versus_page_drawn(c.state);
        size_t at = 0;
        for (const std::string& piece : c.in_order) {
            at = text.find(piece, at);
            if (at == std::string::npos) {
                ADD_FAILURE() << "'" << piece << "' in state " << vso_state_name(c.state) << "\n" << text;
                break;
            }
        }
        for (const std::string& piece : c.absent)
            EXPECT_EQ(text.find(piece), std::string::npos) << "'" << piece << "' in state " << vso_state_name(c.state);
    }
}

// The other game away (its window minimised or hidden) is said on every page that shows the
// connection, until it is in front again or has gone.
TEST(VersusPage, TheOtherGameAwayIsSaidUnderTheConnection) {
    const PageContext context;
    const std::string away = "Bob's game is not in front: it is paused, and goes on once its window is back.";
    const struct {
        VsoState state;
        bool away, gone, said;
    } cases[] = {
        {VsoState::Battle, true, false, true}, {VsoState::Pick, true, false, true},
        {VsoState::Rules, true, false, true},  {VsoState::Battle, false, false, false},
        {VsoState::Battle, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(vso_state_name(c.state)) + (c.away ? ", away" : "") + (c.gone ? ", gone" : ""));
        series_of_three();
        vso_session().other_away = c.away;
        vso_session().other_gone = c.gone;
        const std::string text = page_drawn(c.state);
        const size_t playing = text.find("Playing against Bob.");
        ASSERT_NE(playing, std::string::npos) << text;
        EXPECT_EQ(text.find(away, playing) != std::string::npos, c.said) << text;
    }
}

// The series result after a forfeit: the winner reads it in the headline alone,
// the loser also reads the end text; Leave stands beside Rematch.
TEST(VersusPage, TheSeriesResultTellsAForfeitOnceAndKeepsLeaveBesideRematch) {
    const PageContext context;
    series_of_three();
    VersusDriver& driver = versus_driver();
    driver.series.state = static_cast<uint8_t>(VersusSeriesState::Forfeited);
    driver.series.forfeiter = 1;
    driver.series.winner = 0;
    driver.forfeit_reason = 0;
    vso_session().end_text = "Bob left: you win the series.";
    const struct {
        int side;
        int end_texts;
    } cases[] = {{0, 0}, {1, 1}};
    for (const auto& c : cases) {
        vso_session().side = c.side;
        const std::string text = page_drawn(VsoState::End);
        EXPECT_NE(text.find("Anna wins: Bob left"), std::string::npos) << text;
        EXPECT_EQ(text.find("Bob left: you win the series.") != std::string::npos, c.end_texts == 1)
            << "side " << c.side << "\n" << text;
        EXPECT_EQ(text.find("Rematch"), std::string::npos) << "no rematch after an end text";
    }

    vso_session().end_text.clear();
    const std::string text = page_drawn(VsoState::End);
    const size_t rematch = text.find("Rematch"), leave = text.find("Leave", rematch);
    ASSERT_NE(leave, std::string::npos) << text;
    EXPECT_EQ(text.substr(rematch, leave - rematch).find('\n'), std::string::npos) << text;
}

// The closed page of a refused message says the sentence both sides read and, on the side
// that refused it, what was wrong with the message under it, as a whole sentence of its own.
TEST(VersusPage, TheRefusingSidesClosedPageSaysWhatWasWrongWithTheMessage) {
    const PageContext context;
    const struct {
        const char* refused;  // what the sentence says of the message
        const char* detail;
        const char* line;  // drawn under the sentence; empty: nothing more
    } cases[] = {
        {"could not accept", "the two sides disagree on the input delay",
         "What this game refused: the two sides disagree on the input delay."},
        {"could not read", "a message was replayed or reordered",
         "What this game refused: a message was replayed or reordered."},
        // A phrase, not a clause: said after the lead-in, it too is a whole sentence.
        {"could not read", "an unknown message", "What this game refused: an unknown message."},
        {"could not read", "a sealed message out of place", "What this game refused: a sealed message out of place."},
        {"could not read", "", ""},  // the side told of the refusal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const std::string sentence = std::string("Anna's game received a message that it ") + c.refused +
                                     ": round 1 is called off and counts for nobody.";
        vso_session().closing_text = sentence;
        vso_session().refused_detail = c.detail;
        const std::string text = page_drawn(VsoState::Closed);
        const size_t at = text.find(sentence);
        ASSERT_NE(at, std::string::npos) << text;
        const std::string after = text.substr(at + sentence.size());
        if (c.line[0] != '\0') {
            EXPECT_EQ(after.find(std::string("\n") + c.line + "\n"), 0u) << text;
        } else {
            for (const auto& other : cases) {
                if (other.line[0] != '\0') {
                    EXPECT_EQ(after.find(other.line), std::string::npos) << text;
                }
            }
        }
    }
}

// Every phase of the rules has a way out of the session, as before the battles
// everywhere: the host's before and after its offer, the guest's with and without
// the host's rules; Leave stands beside the button it follows.
TEST(VersusPage, EveryPhaseOfTheRulesOffersLeave) {
    const PageContext context;
    VersusSession defaults;
    versus_session_defaults(&defaults);
    const struct {
        const char* phase;
        bool host, offered, rules_here;
        std::vector<std::string> in_order;  // the last two on one line when beside is set
        bool beside;
        std::vector<std::string> absent = {};
    } cases[] = {
        {"the host edits", true, false, false, {"Rules", "Offer these rules", "Leave"}, true, {"Waiting for"}},
        {"the host waits", true, true, false, {"Rules", "Waiting for Bob to accept\xE2\x80\xA6", "Leave"}, false,
         {"Offer these rules"}},
        {"the guest reads the rules", false, false, true, {"The host's rules", "Accept", "Leave"}, true},
        {"the guest waits for them", false, false, false, {"Bob is setting the rules\xE2\x80\xA6", "Leave"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        VsoSession& s = vso_session();
        s.host = c.host;
        s.side = c.host ? 0 : 1;
        s.offered = c.offered;
        s.rules_here = c.rules_here;
        s.rules = defaults.rules;
        const std::string text = page_drawn(VsoState::Rules);
        std::vector<size_t> at;
        for (const std::string& piece : c.in_order) {
            at.push_back(text.find(piece, at.empty() ? 0 : at.back()));
            ASSERT_NE(at.back(), std::string::npos) << "'" << piece << "'\n" << text;
        }
        const size_t before = at[at.size() - 2], leave = at.back();
        if (c.beside) {
            EXPECT_EQ(text.substr(before, leave - before).find('\n'), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("Leave", leave + 1), std::string::npos) << "one Leave\n" << text;
        for (const std::string& piece : c.absent)
            EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
    }
}

// A rematch of a single round that the guest won 1-0: once both asked, the team
// page is the new series' on both sides (its first round, nothing won), not the
// one just ended, which the versus core holds until the new series is applied:
// neither its series line nor the round it starts.
TEST(VersusPage, ARematchsTeamPageIsTheNewSeriesOnBothSides) {
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "host" : "guest");
        const PageContext context;
        VersusDriver& driver = versus_driver();
        driver.state = VersusState::Over;
        driver.round = 1;
        driver.session.rules.format = static_cast<uint8_t>(VersusFormat::Single);
        driver.session.rules.rounds = 1;
        std::snprintf(driver.session.player[0].name, sizeof driver.session.player[0].name, "Anna");
        std::snprintf(driver.session.player[1].name, sizeof driver.session.player[1].name, "Bob");
        driver.series.state = static_cast<uint8_t>(VersusSeriesState::Won);
        driver.series.winner = 1;
        driver.series.wins[1] = 1;
        driver.series.played = driver.series.stored = 1;
        driver.series.results[0] = round_of(1, 0, 1, 0, 3);
        VsoSession& s = vso_session();
        s.host = side == 0;
        s.side = side;
        s.my_name = side == 0 ? "Anna" : "Bob";
        s.other_name = side == 0 ? "Bob" : "Anna";
        s.stage = s.stage_applied = 1;
        s.new_series = true;  // the first series was one too
        s.state = VsoState::End;
        const std::string end = page_drawn(VsoState::End);
        ASSERT_NE(end.find("Bob wins 1\xE2\x80\x93" "0"), std::string::npos) << end;

        s.rematch[0] = s.rematch[1] = true;
        const std::string log = test_support::capture_stdout(vso_pump);
        ASSERT_NE(log.find("[vso] stage 2: a new series"), std::string::npos) << log;
        ASSERT_EQ(s.state, VsoState::Pick);
        const std::string pick = page_drawn(VsoState::Pick);
        EXPECT_NE(pick.find("Your team"), std::string::npos) << pick;
        for (const char* old : {"Between rounds", "Round 2", "0\xE2\x80\x93" "1", "Last round"})
            EXPECT_EQ(pick.find(old), std::string::npos) << "'" << old << "'\n" << pick;

        // Both teams settled, the seed committed: the page waits for the new series'
        // first round while the core still holds the old series.
        s.revealed = s.other_verified = true;
        test_support::capture_stdout(vso_pump);
        ASSERT_EQ(s.state, VsoState::Starting);
        const std::string starting = page_drawn(VsoState::Starting);
        EXPECT_NE(starting.find("Starting round 1..."), std::string::npos) << starting;
        EXPECT_EQ(starting.find("Starting round 2"), std::string::npos) << starting;
    }
}

// The host's address and join code: the labels muted, the values in the text colour.
// The name field shows the name the session sends: the setting cut between two
// characters to 23 bytes, and the setting anew when another page changed it.
TEST(VersusPage, TheNameFieldShowsTheNameTheSessionSends) {
    const PageContext context;
    vso_register_settings();
    const std::string kept = settings_get_string("versus.name");
    const struct {
        std::string set, shown;
    } cases[] = {
        {std::string(22, 'a') + "\xC3\xA9", std::string(22, 'a')},            // an e acute at bytes 23 and 24
        {std::string(20, 'b') + "\xE2\x82\xAC", std::string(20, 'b') + "\xE2\x82\xAC"},  // a euro sign ending at 23
        {"Bert", "Bert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_TRUE(settings_set_string("versus.name", c.set.c_str()));
        const std::string text = page_drawn(VsoState::Start);
        EXPECT_NE(text.find("Your name { " + c.shown + " }"), std::string::npos) << text;
        VsoView view;
        vso_get_view(&view);
        EXPECT_EQ(view.my_name, c.shown) << "the name the session sends";
    }
    settings_set_string("versus.name", kept.c_str());
    page_drawn(VsoState::Start);
}

TEST(VersusPage, TheHostReadsItsAddressesAndCodeBesideMutedLabels) {
    const PageContext context;
    VsoSession& s = vso_session();
    s.host = true;
    s.address_line = "192.168.1.2:7777";
    s.join_code = "ABCD-EFGH";
    const auto glyphs = [](std::initializer_list<const char*> texts) {
        long n = 0;
        for (const char* t : texts) n += static_cast<long>(std::strlen(t) - std::count(t, t + std::strlen(t), ' '));
        return 4 * n;  // a quad a glyph
    };
    std::vector<ImU32> colours;
    const std::string text = page_drawn(VsoState::Hosting, &colours);
    EXPECT_NE(text.find("192.168.1.2:7777"), std::string::npos) << text;
    EXPECT_GE(vertices_coloured(colours, menu::menu_palette().muted_text),
              glyphs({"Your address:", "Join code:", "Give both to the other player."}));
    EXPECT_GE(vertices_coloured(colours, menu::menu_colour_text()), glyphs({"192.168.1.2:7777", "ABCD-EFGH"}));
}

// A guest of another build refused the host's greeting: the host's page says so
// under its waiting line, in the warning colour, and goes on waiting.
TEST(VersusPage, TheHostSaysWhyAGuestCouldNotJoin) {
    const PageContext context;
    vso_session().host = true;
    online::NetSession& host = online::net_session();
    online::NetOptions o;
    online::net_options_default(o);
    o.join_code = "ABCDEFGH";
    o.build = "v0.1.0";
    o.bind_address = "127.0.0.1";
    std::string error;
    ASSERT_EQ(test_support::capture_stdout([&] { EXPECT_EQ(host.host(0, o, error), 0) << error; }).find("error"),
              std::string::npos);
    online::NetSession other;
    o.build = "v0.2.0";
    ASSERT_EQ(other.join("127.0.0.1:" + std::to_string(host.bound_port()), o, error), 0) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    test_support::capture_stdout([&] {
        while (std::chrono::steady_clock::now() < deadline &&
               (host.status().end_text.empty() || host.state() != online::NetState::WaitingForGuest)) {
            host.pump();
            other.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<ImU32> colours;
    const std::string text = page_drawn(VsoState::Hosting, &colours);
    host.close();
    EXPECT_NE(text.find("A guest could not join: different builds of the program (the guest v0.2.0, this host "
                        "v0.1.0)."),
              std::string::npos)
        << text;
    EXPECT_GT(vertices_coloured(colours, menu::menu_colour_warning()), 0);
}

// Each row of the host's rules editor is a muted label beside its control, its hint
// muted too.
TEST(VersusPage, TheRulesEditorsLabelsAreMuted) {
    const PageContext context;
    VsoSession& s = vso_session();
    s.host = true;
    VersusSession defaults;
    versus_session_defaults(&defaults);
    s.rules = defaults.rules;
    s.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);  // every row shows
    s.rules.rounds = 3;
    s.rules.levels = 1;
    s.rules.level = 30;
    const char* const texts[] = {"Series", "Rounds", "Levels", "Level", "Ashen Gods", "Fusion monsters",
                                 "Cards per monster", "Changes between rounds", "Replays of a draw", "Time of day",
                                 "Stalemate cap", "Turn time limit", "Arena order", "Arenas",
                                 "Rounds of turns before a draw", "chosen (at most 8)",
                                 "Playing against Bob. Measuring the connection"};
    long glyphs = 0;
    for (const char* t : texts) glyphs += static_cast<long>(std::strlen(t) - std::count(t, t + std::strlen(t), ' '));
    std::vector<ImU32> colours;
    const std::string text = page_drawn(VsoState::Rules, &colours);
    ASSERT_NE(text.find("Turn time limit"), std::string::npos) << text;
    glyphs += 1 + 5;  // the connection line's ellipsis, the five lists' chevrons
    EXPECT_GE(vertices_coloured(colours, menu::menu_palette().muted_text), 4 * glyphs) << "a quad a glyph";
}

// The team panel's lock-in state: "Locked in." and the other side's "locked in"
// in the accent colour, "keeps the team" and "choosing…" muted.
TEST(VersusPage, LockInIsToldInTheAccentColour) {
    const PageContext context;
    const ImVec4 accent = menu::menu_colour_accent(), muted = menu::menu_palette().muted_text;
    VsoSession& s = vso_session();
    s.stage = 1;
    s.side = 0;
    s.picks[0] = true;
    s.locked_in = true;
    struct Drawn {
        long accent, muted;
    };
    // The other side: locked in, keeping its team, choosing.
    const auto drawn = [&](bool picks, bool locked) {
        s.picks[1] = picks;
        s.other_lock_stage = locked ? 1 : 0;
        std::vector<ImU32> colours;
        const std::string text = page_drawn(VsoState::Pick, &colours);
        EXPECT_NE(text.find("Locked in."), std::string::npos) << text;
        return Drawn{vertices_coloured(colours, accent), vertices_coloured(colours, muted)};
    };
    const Drawn both = drawn(true, true), keeps = drawn(false, false), choosing = drawn(true, false);
    EXPECT_GT(choosing.accent, 0) << "Locked in.";
    EXPECT_GT(both.accent, choosing.accent) << "the other's locked in";
    EXPECT_EQ(keeps.accent, choosing.accent);
    EXPECT_GT(keeps.muted, both.muted) << "keeps the team";
    EXPECT_GT(choosing.muted, both.muted) << "choosing…";
}

// The Host / Join choice shares a line where both fit (every window's page column at
// every menu size) and stands one under the other in a column too narrow for both,
// each label wrapping where even one does not fit, so that "Join a match" is never
// cut at the card's edge.
TEST(VersusPage, TheHostAndJoinChoicesShareALineOnlyWhereBothFit) {
    const struct {
        ImVec2 display;
        float menu_size;
        float column_units;   // 0: the window's page column
        const char* choices;  // as logged: a line feed where the second one starts a line
    } cases[] = {
        {{1280, 960}, 1, 0, "(x) Host a match ( ) Join a match\n"},
        {{640, 480}, 1, 0, "(x) Host a match ( ) Join a match\n"},
        {{640, 480}, 2.5f, 0, "(x) Host a match ( ) Join a match\n"},
        {{640, 480}, 1, 280, "(x) Host a match\n( ) Join a match\n"},
        // Narrower than either choice: each label wraps beside its circle, and the
        // port's field, too, takes no more than the card's width.
        {{640, 480}, 1, 150, "(x) Host a\nmatch\n( ) Join a\nmatch\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.display.x)) + " wide at menu size " +
                     std::to_string(static_cast<int>(c.menu_size * 100)) + "%, column " +
                     std::to_string(static_cast<int>(c.column_units)));
        test_support::MenuPageLayout layout(c.display.x, c.display.y, c.menu_size);
        if (c.column_units > 0) layout.narrow_column(c.column_units);
        vso_session().state = VsoState::Start;
        std::string logged;
        const std::string printed = layout.draw(menu::kTabVersus, [&] {
            ImGui::LogToBuffer();
            menu::vso_menu_page();
            logged = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        vso_session() = VsoSession{};
        EXPECT_NE(logged.find(c.choices), std::string::npos) << logged;
        EXPECT_EQ(printed.find("[menu] clipped:"), std::string::npos) << printed;
    }
}

// The versus tab in the menu window over a session of the host (Anna against Bob)
// in the rules or the pick, with monsters 0 to 9 and cards 0 to 4 for the team's
// lists and every arena usable; the session, the tables and the texts are given back.
class VersusEditorKeys : public test_support::MenuWindowInput {
protected:
    void SetUp() override {
        std::memcpy(saved_flags_, monster_flags, sizeof saved_flags_);
        std::memcpy(saved_skills_, game_skill_defs, sizeof saved_skills_);
        for (int id = 0; id < 10; ++id) monster_flags[id] = kMonsterHasRoster | kMonsterHasDef;
        for (int id = 0; id < 5; ++id) {
            game_skill_defs[id] = SkillDef{};
            game_skill_defs[id].unk0 = 1;
        }
        test_support::make_arenas_usable();
        VsoSession& s = vso_session();
        s.host = true;
        s.side = 0;
        s.my_name = "Anna";
        s.other_name = "Bob";
        VersusSession defaults;
        versus_session_defaults(&defaults);
        s.rules = defaults.rules;
        MenuWindowInput::SetUp();
    }
    void TearDown() override {
        MenuWindowInput::TearDown();
        vso_session() = VsoSession{};
        std::memcpy(monster_flags, saved_flags_, sizeof saved_flags_);
        std::memcpy(game_skill_defs, saved_skills_, sizeof saved_skills_);
        test_support::clear_arenas();
        textbank_install();
    }
    // A pick stage the page has not set a team up for yet (the page keeps its team
    // choice for the whole process, as the program does).
    static uint16_t new_pick_stage() {
        static uint16_t stage = 1000;
        return ++stage;
    }
    void enter_pick() {
        VsoSession& s = vso_session();
        s.state = VsoState::Pick;
        s.stage = new_pick_stage();
        s.picks[0] = s.picks[1] = true;
        s.rules.cards = 1;
        enter_page();
        // The page builds its lists again when the Gods rule changes: once with it
        // flipped and once back, so that they are this test's monsters, cards and names.
        for (int i = 0; i < 2; ++i) {
            s.rules.gods = !s.rules.gods;
            frames(1);
        }
    }
    void enter_page() {
        menu::menu_select_tab(menu::kTabVersus);
        frames(2);
        press(ImGuiKey_RightArrow);
        frames(2);
    }
    // Down the page (never back up) until the navigation is on the item.
    bool reach(const char* id, std::initializer_list<int> scopes = {}) {
        for (int i = 0; i < 80 && !nav_on(id, scopes); ++i) press(ImGuiKey_DownArrow);
        return nav_on(id, scopes);
    }
    uint8_t saved_flags_[kMonsterFlagEntries];
    SkillDef saved_skills_[kSkillCount];
};

// Right on each list of the rules editor moves that list one step and changes no
// other rule nor the view's settings below; Left moves it back.
TEST_F(VersusEditorKeys, LeftAndRightChangeTheFocusedListOfTheRules) {
    VsoSession& s = vso_session();
    s.state = VsoState::Rules;
    const struct {
        const char* id;
        uint8_t VersusRules::*field;
    } lists[] = {
        {"##fmt", &VersusRules::format}, {"##lv", &VersusRules::levels},      {"##chg", &VersusRules::changes},
        {"##time", &VersusRules::time},  {"##ord", &VersusRules::arena_order},
    };
    for (const auto& list : lists) s.rules.*list.field = 0;
    const int32_t mirror = settings_get_int("versus.mirror");
    enter_page();
    for (const auto& list : lists) {
        SCOPED_TRACE(list.id);
        ASSERT_TRUE(reach(list.id)) << "the navigation never reached the list";
        const VersusRules before = s.rules;
        press(ImGuiKey_RightArrow);
        frames(2);
        VersusRules expected = before;
        expected.*list.field = 1;
        EXPECT_EQ(s.rules.*list.field, 1) << "Right did not step the list";
        EXPECT_EQ(std::memcmp(&s.rules, &expected, sizeof expected), 0) << "Right changed another rule";
        press(ImGuiKey_LeftArrow);
        frames(2);
        EXPECT_EQ(std::memcmp(&s.rules, &before, sizeof before), 0) << "Left did not step it back alone";
        EXPECT_TRUE(nav_on(list.id)) << "the navigation left the list";
    }
    EXPECT_EQ(settings_get_int("versus.mirror"), mirror) << "a step went on to the view's list";
}

// The d-pad's right on each pick list of the team (the marshal, each monster and
// its card) changes that pick alone; left brings it back.
TEST_F(VersusEditorKeys, LeftAndRightChangeTheFocusedPickOfTheTeam) {
    VsoSession& s = vso_session();
    enter_pick();
    struct Pick {
        const char* what;
        const char* id;
        std::initializer_list<int> scopes;
        std::function<int(VersusTeam&)> value;  // the pick, read
        std::function<void(VersusTeam&, int)> set;
    };
    const Pick picks[] = {
        {"marshal", "##marshal", {}, [](VersusTeam& t) { return int{t.marshal}; },
         [](VersusTeam& t, int v) { t.marshal = static_cast<uint8_t>(v); }},
        {"monster 1", "##mon", {0}, [](VersusTeam& t) { return int{t.monster[0].id}; },
         [](VersusTeam& t, int v) { t.monster[0].id = static_cast<uint16_t>(v); }},
        {"card of monster 1", "##card", {0, 0}, [](VersusTeam& t) { return int{t.monster[0].cards[0]}; },
         [](VersusTeam& t, int v) { t.monster[0].cards[0] = static_cast<uint8_t>(v); }},
        {"monster 2", "##mon", {1}, [](VersusTeam& t) { return int{t.monster[1].id}; },
         [](VersusTeam& t, int v) { t.monster[1].id = static_cast<uint16_t>(v); }},
        {"card of monster 2", "##card", {1, 0}, [](VersusTeam& t) { return int{t.monster[1].cards[0]}; },
         [](VersusTeam& t, int v) { t.monster[1].cards[0] = static_cast<uint8_t>(v); }},
        {"monster 3", "##mon", {2}, [](VersusTeam& t) { return int{t.monster[2].id}; },
         [](VersusTeam& t, int v) { t.monster[2].id = static_cast<uint16_t>(v); }},
        {"card of monster 3", "##card", {2, 0}, [](VersusTeam& t) { return int{t.monster[2].cards[0]}; },
         [](VersusTeam& t, int v) { t.monster[2].cards[0] = static_cast<uint8_t>(v); }},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.what);
        ASSERT_TRUE(reach(pick.id, pick.scopes)) << "the navigation never reached the list";
        VersusTeam before = s.choice.team;
        press(ImGuiKey_GamepadDpadRight);
        frames(2);
        VersusTeam after = s.choice.team;
        EXPECT_NE(pick.value(after), pick.value(before)) << "right did not step the list";
        pick.set(after, pick.value(before));
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0) << "right changed another pick";
        press(ImGuiKey_GamepadDpadLeft);
        frames(2);
        EXPECT_EQ(std::memcmp(&s.choice.team, &before, sizeof before), 0) << "left did not step it back alone";
        EXPECT_TRUE(nav_on(pick.id, pick.scopes)) << "the navigation left the list";
    }
}

// Marshal 0 with monster 0 first is a real pick: the next round's pick keeps it
// instead of starting again from the placeholder team.
TEST_F(VersusEditorKeys, APickOfMarshalZeroAndMonsterZeroStaysForTheNextPick) {
    VsoSession& s = vso_session();
    enter_pick();
    ASSERT_TRUE(reach("##marshal"));
    for (int i = 0; i < 80 && s.choice.team.marshal != 0; ++i) press(ImGuiKey_LeftArrow);
    ASSERT_TRUE(reach("##mon", {0}));
    for (int i = 0; i < 20 && s.choice.team.monster[0].id != 0; ++i) press(ImGuiKey_LeftArrow);
    ASSERT_EQ(s.choice.team.marshal, 0);
    ASSERT_EQ(s.choice.team.monster[0].id, 0);
    const VersusTeam picked = s.choice.team;
    s.stage = new_pick_stage();
    s.choice = VsoSide{};
    frames(3);
    EXPECT_EQ(std::memcmp(&s.choice.team, &picked, sizeof picked), 0)
        << "the pick became marshal " << int{s.choice.team.marshal} << " with monster " << s.choice.team.monster[0].id;
}

// The page keeps its team for the rounds of one session only: a new session (the
// copy hosts or joins again, its stages counted from the start) begins with this
// side's placeholder team, though the last session's team was set up for the same stage.
TEST_F(VersusEditorKeys, ANewSessionsTeamPageStartsFromThisSidesPlaceholder) {
    struct DriverBack {
        ~DriverBack() { versus_driver() = VersusDriver{}; }
    } driver_back;
    VersusTeam placeholder[2], played;
    ASSERT_TRUE(versus_team_parse("1@30; 1@30, 8@30, 3@30", &placeholder[0], nullptr, 0));
    ASSERT_TRUE(versus_team_parse("2@30; 4@30, 5@30, 6@30", &placeholder[1], nullptr, 0));
    ASSERT_TRUE(versus_team_parse("7@40; 7@40, 9@40, 0@40", &played, nullptr, 0));
    // The last session's team: between its rounds, the one it played.
    VersusDriver& d = versus_driver();
    d.state = VersusState::BetweenRounds;
    d.series.played = 1;
    d.session.player[0].team = d.session.player[1].team = played;
    VsoSession& s = vso_session();
    enter_pick();
    for (const VersusTeam& team : placeholder)
        ASSERT_NE(std::memcmp(&s.choice.team, &team, sizeof team), 0) << "the last session's team is a placeholder";
    versus_driver() = VersusDriver{};
    for (int side : {0, 1}) {
        ++s.sessions_begun;  // the same stage number, of the next session
        s.host = side == 0;
        s.side = side;
        s.choice = VsoSide{};
        frames(3);
        EXPECT_EQ(std::memcmp(&s.choice.team, &placeholder[side], sizeof played), 0)
            << side << ": marshal " << int{s.choice.team.marshal} << ", monster " << s.choice.team.monster[0].id;
    }
}

// A marshal's long name shows whole in the closed list: the list is as wide as its
// widest name needs, beyond the row's usual control width.
TEST_F(VersusEditorKeys, ALongNameShowsWholeInTheClosedList) {
    constexpr int32_t kMarshalNameText = 370;
    const char* const name = "Orvande of the Long Marrowgate Watch";
    textbank_install();
    ASSERT_EQ(textbank_set_text(kMarshalNameText + 1, name, nullptr, 0), 1);
    VsoSession& s = vso_session();
    enter_pick();
    ASSERT_TRUE(reach("##marshal"));
    for (int i = 0; i < 80 && s.choice.team.marshal != 0; ++i) press(ImGuiKey_LeftArrow);
    press(ImGuiKey_RightArrow);
    frames(2);
    ASSERT_EQ(s.choice.team.marshal, 1);
    const ImFont* font = menu::menu_font(menu::kFontBody);
    const float text = font->CalcTextSizeA(menu::menu_font_size(menu::kFontBody), FLT_MAX, 0.0f, name).x;
    // The preview is cut 6 pixels before the chevron, which sits inside the frame's padding.
    const float whole = text + 2 * ImGui::GetStyle().FramePadding.x + menu::menu_icon_size(true) + 6;
    ASSERT_NE(GImGui->NavWindow, nullptr);
    EXPECT_GE(GImGui->NavWindow->NavRectRel[0].GetWidth(), whole) << "the name is cut";
}

// The arenas row is a row like the others: its count of chosen arenas is the hint
// under the label, in the small font.
TEST_F(VersusEditorKeys, TheArenasCountIsTheHintUnderItsLabel) {
    vso_session().state = VsoState::Rules;
    enter_page();
    const ImFontGlyph* paren = menu::menu_font(menu::kFontSmall)->FindGlyphNoFallback('(');
    ASSERT_NE(paren, nullptr);
    ASSERT_NE(menu::menu_font(menu::kFontSmall), menu::menu_font(menu::kFontBody));
    const ImU32 muted = menu::menu_colour_u32(menu::menu_palette().muted_text);
    long small_parens = 0;
    for (const ImGuiWindow* w : GImGui->Windows)
        if (w->Active)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                small_parens += v.col == muted && v.uv.x == paren->U0 && v.uv.y == paren->V0 ? 1 : 0;
    EXPECT_EQ(small_parens, 1) << "\"(at most 8)\" is not in the small font";
}


// The host leaves from the rules, before and after offering them: the session
// ends, as it does for a guest that leaves.
TEST_F(VersusEditorKeys, TheHostLeavesFromTheRulesOfferedOrNot) {
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        VsoSession& s = vso_session();
        s.state = VsoState::Rules;
        s.host = true;
        s.other_name = "Bob";
        s.offered = offered;
        enter_page();
        ASSERT_TRUE(reach("Leave")) << "no Leave to reach";
        printed().clear();
        press(ImGuiKey_Space);
        EXPECT_EQ(s.state, VsoState::Off);
        EXPECT_NE(printed().find("[vso] leaving the session\n"), std::string::npos) << printed();
    }
}

// Going from Best of back to a single round makes it one round again: the count's
// row is hidden then, and a count left from Best of would have the rules refused.
TEST_F(VersusEditorKeys, ASingleRoundIsOneRoundWhateverBestOfHadCounted) {
    VsoSession& s = vso_session();
    s.state = VsoState::Rules;
    s.rules.format = static_cast<uint8_t>(VersusFormat::BestOf);
    s.rules.rounds = 5;
    enter_page();
    ASSERT_TRUE(reach("##fmt"));
    press(ImGuiKey_LeftArrow);
    frames(2);
    EXPECT_EQ(s.rules.format, static_cast<uint8_t>(VersusFormat::Single));
    EXPECT_EQ(s.rules.rounds, 1);
    char why[200] = "";
    EXPECT_TRUE(versus_rules_check(&s.rules, why, static_cast<int>(sizeof why))) << why;
}

// The text fields of the Host / Join panel are rows like the others: the row's
// outline shows the focus on them (it reaches into the card's padding, left of the
// card's content, where the field's own cursor never goes).
TEST_F(VersusEditorKeys, TheHostAndJoinFieldsShowTheRowsOutlineWhenFocused) {
    const auto row_outline_drawn = [] {
        const ImU32 accent = menu::menu_colour_u32(menu::menu_colour_accent());
        const ImGuiWindow* page = page_window();
        for (const ImGuiWindow* w : GImGui->Windows) {
            if (!w->Active || page == nullptr || w->ParentWindow != page) continue;
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == accent && v.pos.x < w->ContentRegionRect.Min.x - 2) return true;
        }
        return false;
    };
    vso_session().state = VsoState::Start;
    enter_page();
    for (const char* field : {"##vsname", "##vsport"}) {
        ASSERT_TRUE(reach(field)) << field;
        EXPECT_TRUE(row_outline_drawn()) << field;
    }
    for (int i = 0; i < 20 && !nav_on("Join a match"); ++i) press(ImGuiKey_UpArrow);
    ASSERT_TRUE(nav_on("Join a match"));
    press(ImGuiKey_Space);
    for (const char* field : {"##vsaddr", "##vscode"}) {
        ASSERT_TRUE(reach(field)) << field;
        EXPECT_TRUE(row_outline_drawn()) << field;
    }
    // The page keeps the choice for the process: back to hosting for the tests after.
    for (int i = 0; i < 20 && !nav_on("Join a match"); ++i) press(ImGuiKey_UpArrow);
    press(ImGuiKey_LeftArrow);  // the two choices share a line
    ASSERT_TRUE(nav_on("Host a match"));
    press(ImGuiKey_Space);
    ASSERT_TRUE(reach("##vsport")) << "the panel did not go back to hosting";
}


// What Connect answered stays under Join a match only: back on Host a match (and then
// on Join again) the panel starts clean until its own button answers.
TEST_F(VersusEditorKeys, AnAnswerOfOneChoiceIsNotShownUnderTheOther) {
    // The panel's only warning-coloured text is the answer of its button.
    const auto warning_shown = [] {
        frame();
        const ImU32 warning = menu::menu_colour_u32(menu::menu_colour_warning());
        for (const ImGuiWindow* w : GImGui->Windows) {
            if (!w->Active) continue;
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == warning) return true;
        }
        return false;
    };
    vso_session().state = VsoState::Start;
    enter_page();
    for (int i = 0; i < 20 && !nav_on("Join a match"); ++i) press(ImGuiKey_DownArrow);
    ASSERT_TRUE(nav_on("Join a match"));
    press(ImGuiKey_Space);
    ASSERT_TRUE(reach("Connect"));
    press(ImGuiKey_Space);
    EXPECT_TRUE(warning_shown()) << "Connect without a code said nothing";
    for (int i = 0; i < 20 && !nav_on("Join a match") && !nav_on("Host a match"); ++i) press(ImGuiKey_UpArrow);
    if (nav_on("Join a match")) press(ImGuiKey_LeftArrow);  // the two choices share a line
    ASSERT_TRUE(nav_on("Host a match"));
    press(ImGuiKey_Space);
    EXPECT_FALSE(warning_shown()) << "the join's answer stayed under Start hosting";
    press(ImGuiKey_RightArrow);
    ASSERT_TRUE(nav_on("Join a match"));
    press(ImGuiKey_Space);
    EXPECT_FALSE(warning_shown()) << "the old answer came back with the choice";
    // The page keeps the choice for the process: back to hosting for the tests after.
    press(ImGuiKey_LeftArrow);
    press(ImGuiKey_Space);
    ASSERT_TRUE(reach("##vsport")) << "the panel did not go back to hosting";
}

// Between rounds the team comes from the versus core's session; card slots at or
// beyond the rules' cards per monster are not offered and hold no card.
TEST_F(VersusEditorKeys, CardSlotsBeyondTheRulesHoldNoCard) {
    struct DriverBack {
        ~DriverBack() { versus_driver() = VersusDriver{}; }
    } driver_back;
    VersusDriver& d = versus_driver();
    d.state = VersusState::BetweenRounds;
    d.series.played = 1;
    versus_team_clear(&d.session.player[0].team);
    d.session.player[0].team.marshal = 1;
    d.session.player[0].team.marshal_level = 30;
    for (uint16_t m = 0; m < 3; ++m) d.session.player[0].team.monster[m] = VersusMonster{m, 30, {1, 2, 3}};
    VsoSession& s = vso_session();
    s.state = VsoState::Pick;
    s.stage = new_pick_stage();
    s.picks[0] = s.picks[1] = true;
    s.rules.cards = 1;
    enter_page();
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(s.choice.team.monster[m].id, m);
        EXPECT_EQ(s.choice.team.monster[m].cards[0], 1) << "the slot the rules allow keeps its card";
        EXPECT_EQ(s.choice.team.monster[m].cards[1], kVersusNoCard);
        EXPECT_EQ(s.choice.team.monster[m].cards[2], kVersusNoCard);
    }
    for (int i = 0; i < 60; ++i) {
        press(ImGuiKey_DownArrow);
        EXPECT_FALSE(nav_on("##card", {0, 1}) || nav_on("##card", {1, 1}) || nav_on("##card", {2, 1}))
            << "a second card slot is offered";
    }
}


// The monster list follows the rules' Ashen Gods toggle: turned off, the next draw
// of the team panel leaves the god out of the list.
TEST_F(VersusEditorKeys, TheMonsterListFollowsTheGodsRule) {
    constexpr uint16_t kGod = 161;
    const uint8_t god_flags = monster_flags[kGod];
    struct Back {
        uint8_t flags;
        ~Back() {
            monster_flags[kGod] = flags;
            versus_driver() = VersusDriver{};
        }
    } back{god_flags};
    monster_flags[kGod] = kMonsterHasRoster | kMonsterHasDef;
    VsoSession& s = vso_session();
    s.rules.gods = 1;
    enter_pick();  // the lists are built with the god
    ASSERT_TRUE(reach("##mon", {0}));
    for (int i = 0; i < 300 && s.choice.team.monster[0].id != kGod; ++i) press(ImGuiKey_RightArrow);
    ASSERT_EQ(s.choice.team.monster[0].id, kGod);
    press(ImGuiKey_LeftArrow);
    const uint16_t before_god = s.choice.team.monster[0].id;
    ASSERT_NE(before_god, kGod);
    s.rules.gods = 0;
    frames(1);
    press(ImGuiKey_RightArrow);
    EXPECT_NE(s.choice.team.monster[0].id, kGod) << "the god is still in the list";
    // The page keeps its team for the process: the first monster goes back to the list's start.
    for (int i = 0; i < 300 && s.choice.team.monster[0].id != 0; ++i) press(ImGuiKey_LeftArrow);
}

}  // namespace
