/*
 * Checks the text form of a versus session in both directions, and its loading from a file.
 * Refused texts are compared by their whole message, so the wording, the line number and the
 * quoted value are all part of what is tested. Accepted texts are checked field by field, and a
 * written session is parsed again and compared with the one it came from. The file tests go
 * through versus_session_load, which puts the path before the parser's own message.
 */
#include "port/src/versus/versus_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/support/run_program.h"

namespace {

// Gives the refusal message, or an empty string when the text is accepted. A case that wrongly
// parses therefore fails by comparing an empty string with its expected error.
std::string parse_error(const std::string& text) {
    VersusSession s;
    versus_session_defaults(&s);
    char msg[300] = "";
    if (versus_session_parse(text.c_str(), &s, msg, sizeof msg)) return "";
    return msg;
}

TEST(VersusText, RefusedSessionTextsNameTheirLineAndValue) {
    struct Case {
        // A std::string and not a plain pointer, because the last case puts its text together at
        // run time.
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"seed = 1\nsize = 3\n", "line 2: unknown key 'size'"},
        {"format = best_of\n", "line 1: format: single, best_of N or first_to N (N 1..99)"},
        {"format = single 3\n", "line 1: format: single, best_of N or first_to N (N 1..99)"},
        {"[player.3]\n", "line 1: unknown section [player.3] ([player.1] or [player.2])"},
        {"[player.1]\nteam = 1@30; 1@30, 8@30\n", "line 2: team '1@30; 1@30, 8@30': three monsters after the marshal (',' expected)"},
        {"[player.1]\nteam = 1@30; 1@30+1+2+3+4, 8@30, 3@30\n",
         "line 2: team '1@30; 1@30+1+2+3+4, 8@30, 3@30': monster 1 is not 'id@level[+card...]'"},
        {"[player.1]\nteam = 1@30; 1@30+300, 8@30, 3@30\n", "line 2: team '1@30; 1@30+300, 8@30, 3@30': card 300"},
        {"[player.1]\nteam = 1@30; 1@30, 8@30, 3@30 x\n",
         "line 2: team '1@30; 1@30, 8@30, 3@30 x': unexpected 'x' after three monsters"},
        {"[player.1]\nteam = 300@30; 1@30, 8@30, 3@30\n",
         "line 2: team '300@30; 1@30, 8@30, 3@30': expected 'marshal@level; id@level[+card...], id@level, id@level'"},
        {"[player.1]\nteam = 1@30+5; 1@30, 8@30, 3@30\n",
         "line 2: team '1@30+5; 1@30, 8@30, 3@30': expected 'marshal@level; id@level[+card...], id@level, id@level'"},
        {"[player.1]\nteam = 1@30 +5; 1@30, 8@30, 3@30\n",
         "line 2: team '1@30 +5; 1@30, 8@30, 3@30': expected 'marshal@level; id@level[+card...], id@level, id@level'"},
        {"arena = 1,2,3,4,5,6,7,8,9\n", "line 1: arena: 1 to 8 arena numbers separated by commas"},
        {"arena = 1,,2\n", "line 1: arena: 1 to 8 arena numbers separated by commas"},
        {"arena = 1,2,\n", "line 1: arena: 1 to 8 arena numbers separated by commas"},
        {"turn_time = 601\n", "line 1: turn_time: off or 1..600"},
        {"stalemate_cap = 256\n", "line 1: stalemate_cap: off or 1..255"},
        {"[player.1]\nseed = 4\n", "line 2: unknown key 'seed' in a [player] section"},
        {"seed = 0x100000000\n", "line 1: seed '0x100000000' (a 32-bit number, 0x... for hex)"},
        {"seed = 12x\n", "line 1: seed '12x' (a 32-bit number, 0x... for hex)"},
        {"version = 2\n", "line 1: version 2 (this program reads version 1)"},
        {"gods = maybe\n", "line 1: gods: on or off"},
        {"time = 3\n", "line 1: time: day, evening, night or 0..2"},
        {"just words\n", "line 1: 'key = value' expected"},
        {"[player.2]\nname = 123456789012345678901234\n", "line 2: name: at most 23 bytes"},
        {"[player.2]\ncontroller = robot\n", "line 2: controller: human, computer or remote"},
        {"# a comment\n; another\n\n" + std::string(600, 'x') + "\n", "line 4: too long"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(VersusText, ValuesAreReadWithTheirForms) {
    VersusSession s;
    char msg[300] = "";
    // The text mixes forms that must all be accepted: a CRLF line end, an indented key, uneven
    // spaces around values and commas, a hex seed, 0 as well as "off", and "yes" for "on".
    ASSERT_TRUE(versus_session_parse("seed = 0xC0FFEE01\r\n  format = best_of 5\nlevels = cap 30\narena = 3, 5,7\n"
                                     "stalemate_cap = 0\nturn_time = off\ntime = 2\ngods = yes\n[player.1]\n"
                                     "name =   Anna  \ncontroller = human\nteam = 1@30; 1@30+5+7, 8@30, 3@30\n"
                                     "[player.2]\nhide_menu = on\n[player.1]\ncontroller = remote\n",
                                     &s, msg, sizeof msg))
        << msg;
    EXPECT_EQ(s.seed, 0xC0FFEE01u);
    EXPECT_EQ(s.rules.format, 1);
    EXPECT_EQ(s.rules.rounds, 5);
    // "cap 30" fills two fields: the kind of level rule here and its number in level.
    EXPECT_EQ(s.rules.levels, 2);
    EXPECT_EQ(s.rules.level, 30);
    EXPECT_EQ(s.rules.arena_count, 3);
    EXPECT_EQ(s.rules.arenas[0], 3);
    EXPECT_EQ(s.rules.arenas[1], 5);
    EXPECT_EQ(s.rules.arenas[2], 7);
    EXPECT_EQ(s.rules.stalemate_cap, 0);
    EXPECT_EQ(s.rules.turn_time, 0);
    EXPECT_EQ(s.rules.time, 2);
    EXPECT_EQ(s.rules.gods, 1);
    // Sections count players from 1 and the array from 0, so [player.1] is player[0]. The spaces
    // on both sides of the name are dropped.
    EXPECT_STREQ(s.player[0].name, "Anna");
    // The second [player.1] replaces "human" with "remote" but keeps the name and the team read in
    // the first.
    EXPECT_EQ(s.player[0].controller, 2) << "a section may come back";
    EXPECT_EQ(s.player[1].hide_menu, 1);
    EXPECT_EQ(s.player[0].team.monster[0].cards[0], 5);
    EXPECT_EQ(s.player[0].team.monster[0].cards[1], 7);
    // 255 marks an empty card slot: two cards were given, so the third slot stays empty.
    EXPECT_EQ(s.player[0].team.monster[0].cards[2], 255);
}

TEST(VersusText, AFailedReadLeavesTheSessionUntouched) {
    VersusSession s;
    versus_session_defaults(&s);
    s.seed = 99;
    char msg[300];
    // The seed line is valid and comes before the refused one, so a parser that wrote straight
    // into the session would leave 5 here instead of 99.
    EXPECT_FALSE(versus_session_parse("seed = 5\nformat = nope\n", &s, msg, sizeof msg));
    EXPECT_EQ(s.seed, 99u);
    EXPECT_FALSE(versus_session_parse("seed = 5\nformat = nope\n", &s, nullptr, 0)) << "no buffer, still refused";
}

TEST(VersusText, AWrittenSessionReadsBackEqual) {
    VersusSession s;
    versus_session_defaults(&s);
    s.seed = 0xC0FFEE01;
    s.rules.format = 2;
    s.rules.rounds = 3;
    s.rules.levels = 1;
    s.rules.level = 50;
    s.rules.arena_count = 3;
    s.rules.arenas[1] = 9;
    // 255 is an ordinary arena number here, unlike in a card slot, and must survive the round
    // trip.
    s.rules.arenas[2] = 255;
    // The largest turn time allowed, and too large for a single byte.
    s.rules.turn_time = 600;
    s.test_same_seed = 1;
    s.at_end = 2;
    // Cleared first because the copy below brings four letters and no terminator; the rest of a
    // longer default name would otherwise follow them.
    std::memset(s.player[0].name, 0, sizeof s.player[0].name);
    std::memcpy(s.player[0].name, "Anna", 4);
    VersusTeam& t = s.player[1].team;
    // The marshal's id and level come first, then each monster's id, level and three card slots.
    // The teams cover one card, none and a full set.
    t = VersusTeam{7, 40, {{1, 40, {5, 255, 255}}, {8, 41, {255, 255, 255}}, {3, 42, {1, 2, 3}}}};
    char text[4096];
    const int n = versus_session_format(&s, text, sizeof text);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(text).find("team = 7@40; 1@40+5, 8@41, 3@42+1+2+3\n"), std::string::npos) << text;
    // Not given the defaults first, so what the comparison below sees must come from the parse or
    // from the type's own initial values.
    VersusSession back;
    char msg[300] = "";
    ASSERT_TRUE(versus_session_parse(text, &back, msg, sizeof msg)) << msg << "\n" << text;
    EXPECT_TRUE(back == s) << text;
    // n is the length without the terminator, so a buffer of n bytes is one short. This comes
    // after the last use of text, which the failed call may have changed.
    EXPECT_EQ(versus_session_format(&s, text, n), -1) << "no room for the terminator";

    // An empty card slot between two cards is not kept.
    VersusTeam gap{1, 30, {{1, 30, {5, 255, 7}}, {8, 30, {255, 255, 255}}, {3, 30, {255, 255, 255}}}};
    char line[160];
    ASSERT_GT(versus_team_format(&gap, line, sizeof line), 0);
    // Card 7 moves up into the second slot, so this team would read back as 5, 7, empty and not
    // equal to the one written.
    EXPECT_STREQ(line, "1@30; 1@30+5+7, 8@30, 3@30");
}

TEST(VersusText, FilesAreRefusedBeforeTheyAreRead) {
    test_support::TempDir dir;
    const std::string big = dir.file("big.txt");
    // One byte more than 64 KiB. The message asked for below gives the size and no line number, so
    // the refusal comes from the size and not from the content.
    test_support::write_text_file(big, std::string(65537, '#'));
    VersusSession s;
    char msg[300];
    EXPECT_FALSE(versus_session_load(big.c_str(), &s, msg, sizeof msg));
    EXPECT_EQ(std::string(msg), big + ": not a session file (65537 bytes)");
    EXPECT_FALSE(versus_session_load(dir.file("none").c_str(), &s, msg, sizeof msg));
    EXPECT_EQ(std::string(msg), dir.file("none") + ": cannot be opened");
    // A folder would read as a file of a huge size, and a pipe nobody writes to would
    // hold the caller for ever: both are refused before they are opened.
    EXPECT_FALSE(versus_session_load(dir.path().c_str(), &s, msg, sizeof msg));
    EXPECT_EQ(std::string(msg), dir.path() + ": is a folder, not a session file");
    const std::string fifo = dir.file("pipe.txt");
    // An assertion that stops the test: without the pipe the next check would only meet a missing
    // file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(versus_session_load(fifo.c_str(), &s, msg, sizeof msg));
    EXPECT_EQ(std::string(msg), fifo + ": is a pipe, a device or a socket, not a session file");
    // An empty file, and a system file that tells no size, are no session of the default rules.
    const std::string empty = dir.file("empty.txt");
    test_support::write_text_file(empty, "");
    // Files under /proc report a size of 0 although reading them yields text, so a check of the
    // size alone treats both paths alike. This path exists on Linux only.
    for (const std::string& nothing : {empty, std::string("/proc/self/status")}) {
        EXPECT_FALSE(versus_session_load(nothing.c_str(), &s, msg, sizeof msg));
        EXPECT_EQ(std::string(msg), nothing + ": is empty or tells no size (a system file), not a session file");
    }
    // A line's refusal names the file it is in.
    const std::string bad = dir.file("bad.txt");
    test_support::write_text_file(bad, "seed = 7\ncolour = red\n");
    EXPECT_FALSE(versus_session_load(bad.c_str(), &s, msg, sizeof msg));
    EXPECT_EQ(std::string(msg), bad + ": line 2: unknown key 'colour'");
    const std::string good = dir.file("good.txt");
    test_support::write_text_file(good, "seed = 7\n");
    // Loads into the session that all the refused files were tried on, so earlier failures must
    // not get in the way of a good file.
    ASSERT_TRUE(versus_session_load(good.c_str(), &s, msg, sizeof msg));
    EXPECT_EQ(s.seed, 7u);
}

}  // namespace
