// The test disc's story mission played in the real program, driven through the
// autoplay controller: a new game from the title, the hub's briefing, the army
// screen, the map's set-up (fades, the objectives, talks, the opening event, an enemy
// unit brought on and sent at the player, a team given and moved), midnight, the
// engagement and its battle, the branch the battle's outcome takes, and the game
// saved in the next mission's hub and loaded by a second program. The script's steps
// are read off the map's trace, the save's story, mission and gold off the state lines.
// On a mod's new stage, which gives the mission's bases their places, a variant of the
// mission has an enemy unit sortie and take a base, and the player's team take another.
// The guide's Drake is saved, loaded without its mod and saved again, and comes back
// with a load that has the mod; the guide's new mission is fought where its section says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/mission_ops.h"
#include "tools/testdisc/story_mission.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::has;

constexpr int kStoryPadTicks = 16000;

// The buttons of each tick: Start through the intro, A through the title's menus, B
// out of the army screen, Start to set out; then, every 10 ticks, A, A, Y, X, B: A
// goes on in the map's messages and chooses the attack in the battle's command menu;
// A, Y or X picks the first, second or third enemy (a defeated one is refused) and B
// leaves a window a stray press opened. Each press is held for three ticks.
std::vector<std::string> story_buttons() {
    std::vector<std::string> at(kStoryPadTicks);
    const auto presses = [&](const char* button, int first, int last, int every) {
        for (int f = first; f <= last; f += every) at[size_t(f)] = button;
    };
    presses("START", 100, 1000, 30);
    presses("A", 1030, 1180, 30);
    presses("B", 1500, 1700, 30);
    presses("START", 1715, 2400, 30);
    const char* const cycle[] = {"A", "A", "Y", "X", "B"};
    int k = 0;
    for (int f = 2420; f < kStoryPadTicks; f += 10) at[size_t(f)] = cycle[k++ % 5];
    for (int f = kStoryPadTicks - 1; f >= 0; --f)
        for (int back = 1; back <= 2 && at[size_t(f)].empty() && f >= back; ++back)
            at[size_t(f)] = at[size_t(f - back)];
    return at;
}

std::string story_cheats(bool cheats) { return cheats ? "CHEAT on\nCHEAT invincible:1\nCHEAT onehit:1\n" : ""; }

// The last whole state line printed so far, or nothing.
std::string last_state_line(const std::string& out) {
    const size_t end = out.rfind('\n');
    if (end == std::string::npos) return {};
    const size_t line = out.rfind("@S f=", end);
    if (line == std::string::npos) return {};
    return out.substr(line, end - line);
}

// A state line's field (" name=value"), up to the next blank.
std::string state_field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// The first comma-separated number of a state field ("hub=1,..." gives 1), -1 without one.
int state_head(const std::string& line, const std::string& name) {
    const std::string value = state_field(line, name);
    return value.empty() ? -1 : std::atoi(value.c_str());
}

// Feeds the autoplay controller while the program runs, a few ticks ahead of it, so
// that a later press can answer what the program showed: `next` gives the button of
// each tick from the output so far.
class PadFeed {
public:
    using Next = std::function<std::string(const ProgramResult&, int tick)>;
    PadFeed(std::string head, Next next) : head_(std::move(head)), next_(std::move(next)) {}
    std::string more(const ProgramResult& so_far) {
        // Every state line asks for one PAD line.
        for (size_t at; (at = so_far.out.find("@S f=", scanned_)) != std::string::npos; scanned_ = at + 1)
            ++ticks_seen_;
        std::string text = std::move(head_);
        head_.clear();
        for (; given_ < ticks_seen_ + kAheadTicks; ++given_) text += "PAD " + next_(so_far, given_) + "\n";
        return text;
    }
private:
    static constexpr int kAheadTicks = 4;
    std::string head_;
    Next next_;
    size_t scanned_ = 0;
    int ticks_seen_ = 0;
    int given_ = 0;
};

// Presses one button every 20 ticks, held three, chosen by `choose` from the last state
// line (nothing: no press).
class Presser {
public:
    using Choose = std::function<std::string(const std::string& state_line)>;
    std::string button(const ProgramResult& so_far, int tick, const Choose& choose) {
        if (tick % 20 == 0) held_ = choose(last_state_line(so_far.out));
        return tick % 20 < 3 ? held_ : "";
    }
private:
    std::string held_;
};

constexpr int kTeamScene = 1, kHubScene = 5, kMapScene = 6, kTitleScene = 8;

// The play-through's button of a tick: the schedule's, but Start only off the map, where
// it would pause the game (the Start presses that set out run on past the map's start).
std::string story_button(const std::vector<std::string>& buttons, const ProgramResult& so_far, int tick) {
    if (tick >= kStoryPadTicks) return "";
    const std::string& button = buttons[size_t(tick)];
    if (button == "START" && state_head(last_state_line(so_far.out), "scene") == kMapScene) return "";
    return button;
}

// The opcodes the map's script ran, from its step trace.
std::set<int> map_opcodes_run(const std::string& err) {
    std::set<int> ops;
    const test_support::Pattern step(R"(\[map\] script a01\.lsc: pc \d+ kind 0 op (\d+) )");
    for (const test_support::Match& found : step.find_all(err)) ops.insert(std::stoi(found[1]));
    return ops;
}

bool ran_command(const std::string& err, int pc) {
    return has(err, "[map] script a01.lsc: pc " + std::to_string(pc) + " kind 0 ");
}

// The last state line's field.
std::string last_state_field(const std::string& out, const std::string& name) {
    return state_field(last_state_line(out), name);
}

class StoryMissionProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::put_story_missions(content);
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("qz.iso"), error)) << error;
    }
    ProgramResult run(ProgramOptions options, const std::function<bool(const ProgramResult&)>& ready,
                      const std::vector<std::string>& more_args = {}) {
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 600;
        options.env_set["PORT_TRACE_MAP"] = "30";
        options.ready = ready;
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--log-every", "30", "--autoplay"};
        args.insert(args.end(), more_args.begin(), more_args.end());
        // No check looks at a picture, and the state lines and traces they read are the game's
        // ticks, which fast forward runs all the same (its state lines only add its speed):
        // the whole run is fast-forwarded, so most ticks' drawing is recorded and dropped.
        test_support::fast_forward_until(kStoryPadTicks, args);
        return test_support::run_talvor(args, data_dir(), options);
    }
    ProgramResult play(bool cheats, const std::function<bool(const ProgramResult&)>& ready,
                       const std::vector<std::string>& more_args = {}) {
        const std::vector<std::string> buttons = story_buttons();
        PadFeed feed(story_cheats(cheats), [&](const ProgramResult& so_far, int tick) {
            return story_button(buttons, so_far, tick);
        });
        ProgramOptions options;
        options.stdin_feed = [&](const ProgramResult& so_far) { return feed.more(so_far); };
        return run(options, ready, more_args);
    }
};
TALVOR_PROGRAM_SUITE(StoryMissionProgram);

constexpr int kHubMenuState = 0, kHubSavingState = 1;
constexpr int kTitleLiftBlack = 2, kTitleIntro = 3, kTitleMainMenu = 4, kTitleLoadWait = 7;
constexpr int kTitleSettled = 128;
// The card screen's "saved" or "loaded" message, waiting for A.
const std::string kCardDoneField = " save=25,";
const char kNextMissionLoaded[] = "[hub] \"a02.lsc\": loaded";

// Where a text first stands in a growing output, found without searching it all again.
class Seen {
public:
    explicit Seen(std::string text) : text_(std::move(text)) {}
    size_t in(const std::string& output) {
        if (at_ != std::string::npos) return at_;
        at_ = output.find(text_, from_);
        if (at_ == std::string::npos && output.size() >= text_.size()) from_ = output.size() - text_.size();
        return at_;
    }
private:
    std::string text_;
    size_t from_ = 0;
    size_t at_ = std::string::npos;
};

// The state line that holds the output's position `at`.
std::string state_line_at(const std::string& out, size_t at) {
    const size_t from = out.rfind("@S f=", at);
    return from == std::string::npos ? std::string() : out.substr(from, out.find('\n', at) - from);
}

// The player kept from harm wins the battle: the victory branch ends the mission,
// and the hub comes back with the reward paid and the next mission loaded. There the
// game is saved on the card; a second program loads it from the title and its hub
// holds the same game.
TEST_F(StoryMissionProgram, TheMissionIsPlayedToItsVictoryAndTheGameSavedAfterItLoadsAgain) {
    const std::vector<std::string> map_buttons = story_buttons();
    Seen next_mission(kNextMissionLoaded);
    Presser hub_presser;
    // Out of Diro Veza Du, which the briefing opens; Z in the hub's menu saves, A makes
    // the file and closes the "saved" message.
    PadFeed save_feed(story_cheats(true), [&](const ProgramResult& so_far, int tick) -> std::string {
        if (next_mission.in(so_far.err) == std::string::npos) return story_button(map_buttons, so_far, tick);
        return hub_presser.button(so_far, tick, [](const std::string& state) -> std::string {
            if (state_head(state, "scene") == kTeamScene) return "B";
            if (state_head(state, "scene") != kHubScene) return "";
            const int hub = state_head(state, "hub");
            return hub == kHubMenuState ? "Z" : hub == kHubSavingState ? "A" : "";
        });
    });
    ProgramOptions options;
    options.stdin_feed = [&](const ProgramResult& so_far) { return save_feed.more(so_far); };
    Seen saved(kCardDoneField);
    const ProgramResult r = run(options, [&](const ProgramResult& so_far) {
        if (next_mission.in(so_far.err) == std::string::npos) return false;
        const size_t at = saved.in(so_far.out);
        return at != std::string::npos && so_far.out.find(" hub=" + std::to_string(kHubMenuState) + ",", at) != std::string::npos;
    });
    ASSERT_TRUE(r.ready) << "the game was never saved in the next mission's hub:\n" << r.err;

    // title, hub, army screen, hub, map, battle, map (then the hub, which loaded a02)
    const std::vector<int> expected = {8, 5, 1, 5, 6, 3, 6};
    std::vector<int> path = test_support::scene_path(r.out);
    path.erase(path.begin(), std::find(path.begin(), path.end(), 8));
    path.resize(std::min(path.size(), expected.size()));
    EXPECT_EQ(path, expected) << r.out;

    // Every command of the map's interpreter ran but the hub's own (37, 38).
    const std::set<int> ops = map_opcodes_run(r.err);
    for (int op = 12; op <= 65; ++op) {
        if (op == 37 || op == 38) continue;
        EXPECT_TRUE(ops.count(op)) << "opcode " << op << " never ran on the map";
    }

    // The enemy unit that opcode 41 brought on stands on the map and its three
    // monsters fight the battle; midnight passed before the engagement.
    EXPECT_TRUE(test_support::Pattern(
                    R"(unit 1\.0 flags [0-9A-F]{7}[13] base -1 pos \(-?\d+\.\d -?\d+\.\d\) target \(600\.0 300\.0\))")
                    .search(r.out))
        << "the enemy unit never stood on the map with the lead team as its target:\n" << r.out;
    EXPECT_TRUE(has(r.err, "[map] clock: day 1 begins")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] engagement: player unit 0 against enemy unit 0, base 255\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] battle: arena 4, ")) << r.err;
    EXPECT_TRUE(test_support::Pattern(R"( bid=\d+:\d+,\d+:\d+,\d+:\d+,1:\d+,2:\d+,3:\d+ )").search(r.out))
        << "the battle's enemies are not the three monsters the script brought on";

    // The victory branch and the mission's end, never the defeat's.
    EXPECT_TRUE(ran_command(r.err, testdisc::kStoryVictoryEnd)) << r.err;
    EXPECT_FALSE(ran_command(r.err, testdisc::kStoryDefeatEnd)) << r.err;
    EXPECT_EQ(last_state_field(r.out, "mission"), "1");
    EXPECT_GT(std::stoi("0" + last_state_field(r.out, "gold")), 1000) << "the reward was not paid";

    // The second program: Start through the intro, down to the load, A; A closes the
    // "loaded" message and the story goes on in the hub.
    ASSERT_NE(saved.in(r.out), std::string::npos);
    const std::string saved_state = state_line_at(r.out, saved.in(r.out));
    Presser title_presser;
    bool chose_load = false;
    PadFeed load_feed("", [&](const ProgramResult& so_far, int tick) {
        return title_presser.button(so_far, tick, [&](const std::string& state) -> std::string {
            if (state_head(state, "scene") != kTitleScene) return "";
            const std::string title = state_field(state, "title");
            const int step = std::atoi(title.c_str());
            if (step == kTitleLiftBlack || step == kTitleIntro) return "START";
            if (step == kTitleLoadWait) return "A";
            if (step != kTitleMainMenu || std::atoi(title.c_str() + title.find(',') + 1) != kTitleSettled) return "";
            if (chose_load) return "A";
            chose_load = true;
            return "DOWN";
        });
    });
    ProgramOptions load_options;
    load_options.stdin_feed = [&](const ProgramResult& so_far) { return load_feed.more(so_far); };
    const ProgramResult loaded = run(load_options, [](const ProgramResult& so_far) {
        return has(so_far.err, kNextMissionLoaded);
    });
    ASSERT_TRUE(loaded.ready) << "the loaded game never reached the next mission's hub:\n" << loaded.err;
    EXPECT_TRUE(has(loaded.err, "[hub] enter: story 0, mission 1, stage 1")) << loaded.err;
    const size_t loaded_at = loaded.out.find(kCardDoneField);
    ASSERT_NE(loaded_at, std::string::npos) << "the title never showed the \"loaded\" message";
    const std::string loaded_state = state_line_at(loaded.out, loaded_at);
    EXPECT_EQ(state_field(loaded_state, "gd"), state_field(saved_state, "gd"))
        << "the loaded save context is not the saved one:\nsaved  " << saved_state << "\nloaded " << loaded_state;
    for (const char* field : {"story", "mission", "gold", "own", "cards", "ownbits"})
        EXPECT_EQ(last_state_field(loaded.out, field), state_field(saved_state, field)) << field;
}

// Without the player's protection the lead team, left at 1 HP by the script, loses:
// the defeat branch ends the mission and the hub offers the same mission again.
TEST_F(StoryMissionProgram, ALostBattleTakesTheDefeatBranchAndTheMissionStaysOpen) {
    const ProgramResult r = play(false, [](const ProgramResult& so_far) {
        const size_t battle = so_far.err.find("[map] battle: arena");
        return battle != std::string::npos && so_far.err.find("[hub] \"a01.lsc\": loaded", battle) != std::string::npos;
    });
    ASSERT_TRUE(r.ready) << "the hub never came back after the battle:\n" << r.err;
    EXPECT_TRUE(ran_command(r.err, testdisc::kStoryDefeatEnd)) << r.err;
    EXPECT_FALSE(ran_command(r.err, testdisc::kStoryVictoryEnd)) << r.err;
    EXPECT_EQ(last_state_field(r.out, "mission"), "0");
}

// The owners and the garrisons of the map's bases, as the state lines show them one after
// another, each change once: "2,1,2 ,," is bases 0 and 2 nobody's and base 1 the
// enemy's, none holding a unit.
std::vector<std::string> base_states(const std::string& out) {
    std::vector<std::string> states;
    for (size_t at = 0; (at = out.find("@S f=", at)) != std::string::npos; ++at) {
        const std::string line = out.substr(at, out.find('\n', at) - at);
        if (state_head(line, "scene") != kMapScene) continue;
        const std::string state = state_field(line, "nodeown") + " " + state_field(line, "gar");
        if (states.empty() || states.back() != state) states.push_back(state);
    }
    return states;
}

// The comma-separated items of a state field ("nfac=1.2,0.0" gives "1.2" and "0.0").
std::vector<std::string> state_items(const std::string& line, const std::string& name) {
    std::vector<std::string> items;
    const std::string value = state_field(line, name);
    for (size_t from = 0, comma = 0; comma != std::string::npos; from = comma + 1) {
        comma = value.find(',', from);
        items.push_back(value.substr(from, comma - from));
    }
    return items;
}

std::vector<int> state_numbers(const std::string& line, const std::string& name) {
    std::vector<int> numbers;
    for (const std::string& item : state_items(line, name)) numbers.push_back(std::atoi(item.c_str()));
    return numbers;
}

// The player's order through the map's unit list: Z opens it, A picks the lead team
// and moves the cursor to the bases, down to the base, A sends the team there. A
// paused map's notice and the script's popups are closed with A, other windows with B;
// nothing is pressed while a window moves, and nothing more once the order is given.
std::string order_lead_team_to_base(const std::string& state, int base, const std::string& base_place) {
    if (state_head(state, "scene") != kMapScene) return "";
    if (std::stoul("0" + state_field(state, "mflags"), nullptr, 16) & 1u) return "A";
    const std::vector<int> mode = state_numbers(state, "map");
    const std::vector<int> windows = state_numbers(state, "mwin");
    const std::vector<int> list = state_numbers(state, "selq");  // count, side, row
    constexpr size_t kWindowMotions = 7;
    if (mode.size() < 2 || windows.size() <= kWindowMotions || list.size() < 3) return "";
    if (windows[kWindowMotions] != 0) return "";
    const std::string lead_target = state_field(state, "ut0");
    if (lead_target.substr(0, lead_target.find(',')) == base_place) return "";
    constexpr int kFreeCursor = 0, kUnitList = 1, kScriptPopup = 3;
    constexpr int kListSelecting = 1, kListTarget = 2;  // the list's phases after its first (0)
    switch (mode[0]) {
        case kFreeCursor: return mode[1] == 0 ? "Z" : "B";
        case kUnitList:
            if (mode[1] == kListTarget) return list[2] < base ? "DOWN" : "A";
            if (mode[1] > kListSelecting) return "B";
            return list[1] != 0 ? "RIGHT" : list[2] != 0 ? "UP" : "A";
        case kScriptPopup: return "A";
        default: return "B";
    }
}

// A mod gives the first mission a new stage with four bases and the mission's capture
// variant: from the title, on the map the second enemy unit sorties from the enemy's
// headquarters, walks to a base that belongs to nobody and takes it. The base keeps its
// tower and now holds the unit; the map pauses on the notice of the lost base. Then the
// player sends the lead team through the unit list to another base of nobody's, which it
// takes: the base is the player's and holds the team, and the first capture pays the
// base's gold and card.
TEST_F(StoryMissionProgram, OnAModsStageWithBasesAnEnemyUnitTakesABaseAndThenThePlayersTeamAnother) {
    test_support::ModsFolder mods;
    const std::vector<uint8_t> script = testdisc::build_mission_script(testdisc::story_capture_mission());
    mods.put("bases/files/a01.lsc", std::string(script.begin(), script.end()));
    // Stage 0's flat ground; the map doubles x and z: base 0 stands at (1000, -1000), the
    // headquarters at (-1000, -200) and the enemy's base to take at (-1000, 200), all far
    // from the player's teams at x = 600; the player's base to take at (800, 300), right
    // of the lead team, away from the enemy; each 40 units in radius.
    std::string stage = "[mission.0.0]\nstage = 27\n\n[new_stage.27]\nvanilla = 0\n";
    const int places[4][2] = {{500, -500}, {-500, -100}, {-500, 100}, {400, 150}};
    const int* const player_base = places[testdisc::kPlayerCaptureBase];
    const std::string player_base_place =
        std::to_string(2 * player_base[0]) + ".0:" + std::to_string(2 * player_base[1]) + ".0";
    for (int b = 0; b < 4; ++b) {
        const std::string base = "base." + std::to_string(b) + ".";
        stage += base + "x = " + std::to_string(places[b][0]) + ".0\n" + base + "z = " + std::to_string(places[b][1]) +
                 ".0\n" + base + "radius = 4\n" + base + "type = 0\n";
    }
    mods.put("bases/data/stage.toml", stage);

    const std::vector<std::string> buttons = story_buttons();
    Seen enemy_capture(" nodeown=2,1,1,2 ");
    Presser presser;
    PadFeed feed("", [&](const ProgramResult& so_far, int tick) {
        if (enemy_capture.in(so_far.out) == std::string::npos) return story_button(buttons, so_far, tick);
        return presser.button(so_far, tick, [&](const std::string& state) {
            return order_lead_team_to_base(state, testdisc::kPlayerCaptureBase, player_base_place);
        });
    });
    ProgramOptions options;
    options.stdin_feed = [&](const ProgramResult& so_far) { return feed.more(so_far); };
    const std::string player_taken =
        "[map] base " + std::to_string(testdisc::kPlayerCaptureBase) + " taken by side 0\n";
    const auto taken_and_shown = [&](const ProgramResult& so_far) {
        return has(so_far.err, player_taken) && has(so_far.out, " nodeown=2,1,1,0 ");
    };
    const ProgramResult r = run(options, taken_and_shown, {"--mods-dir", mods.path()});
    ASSERT_TRUE(r.ready) << "the player's team never took its base:\n" << r.err;
    EXPECT_TRUE(has(r.err, "[map] base " + std::to_string(testdisc::kCaptureBase) + " taken by side 1\n")) << r.err;

    // The enemy: out of the headquarters toward the base, whose place it walks to.
    const test_support::Pattern walking(R"(unit 1\.1 flags [0-9A-F]{7}[37] base -1 pos \(-1000\.0 -?\d+\.\d\) )"
                                        R"(target \(-1000\.0 200\.0\))");
    EXPECT_TRUE(walking.search(r.out)) << "the enemy unit never walked from its headquarters to the base";
    EXPECT_EQ(base_states(r.out), (std::vector<std::string>{"2,1,2,2 ,,,", "2,1,1,2 ,,1,", "2,1,1,0 ,,1,0"}));

    const std::string first = state_line_at(r.out, r.out.find(" nodeown=2,1,2,2 "));
    const std::string enemy_capture_line = state_line_at(r.out, r.out.find(" nodeown=2,1,1,2 "));
    EXPECT_EQ(state_field(enemy_capture_line, "stage"), "27,27");
    EXPECT_EQ(state_field(enemy_capture_line, "nodes"), "4");
    EXPECT_EQ(state_items(enemy_capture_line, "nfac").at(testdisc::kCaptureBase), "1.0")
        << "the taken base lost its tower: " << state_field(enemy_capture_line, "nfac");
    EXPECT_EQ(state_field(enemy_capture_line, "mask"), state_field(first, "mask"))
        << "the enemy's capture changed the player's bases";
    EXPECT_EQ(std::stoul(state_field(enemy_capture_line, "mflags"), nullptr, 16) & 1u, 1u)
        << "the map does not pause on the notice";

    // The player: the lead team walked on the map to the base's place; the last line
    // before the capture and the capture's own.
    const test_support::Pattern lead_walking(R"(unit 0\.0 flags [0-9A-F]{7}[37] base -1 pos \(-?\d+\.\d -?\d+\.\d\) )"
                                             R"(target \(800\.0 300\.0\))");
    EXPECT_TRUE(lead_walking.search(r.out)) << "the lead team never walked to the base";
    const size_t taken_at = r.out.find(" nodeown=2,1,1,0 ");
    const std::string before = state_line_at(r.out, r.out.rfind(" nodeown=2,1,1,2 ", taken_at));
    const std::string taken = state_line_at(r.out, taken_at);
    EXPECT_EQ(std::stoi(state_field(taken, "mgold")) - std::stoi(state_field(before, "mgold")),
              testdisc::kPlayerCaptureGold);
    EXPECT_EQ(std::stoi(state_field(taken, "cards")) - std::stoi(state_field(before, "cards")), 1)
        << "the capture's card was not given";
    EXPECT_EQ(std::stoul(state_field(taken, "mask"), nullptr, 16),
              std::stoul(state_field(before, "mask"), nullptr, 16) | 1u << testdisc::kPlayerCaptureBase);
    EXPECT_EQ(std::stoul(state_field(taken, "mflags"), nullptr, 16) & 1u, 1u)
        << "the map does not pause on the capture's notice";
}

// A mission may give the player its army by its own script. A mod makes the first mission
// allow only team 1, which a new game does not own, so Diro Veza Du deploys nothing; its
// script's start block builds player unit 0 from team 1 itself. The hub's START lets the
// army of no unit set out, and the unit the script built fights the mission's engagement.
TEST_F(StoryMissionProgram, AMissionThatGivesItsArmyByScriptSetsOutWithNoTeamDeployed) {
    constexpr uint8_t kScriptTeam = 1;
    test_support::ModsFolder mods;
    const std::vector<uint8_t> script =
        testdisc::build_mission_script(testdisc::disc_mission_army_by_script(0, 1, kScriptTeam));
    mods.put("army/files/a01.lsc", std::string(script.begin(), script.end()));
    // Mission a02 requires the new game's team 0, which the story owns; a03 requires team 2,
    // which its own briefing gives before Diro Veza Du opens: no line for either.
    constexpr uint8_t kGive = 35, kGiveTeam = 2, kBriefingGift = 1;
    auto third = testdisc::disc_mission(0, 3);
    for (testdisc::MissionCommand& c : third.commands)
        if (c.index == kBriefingGift) c = {kBriefingGift, 0, kGive, {{2, kGiveTeam}}, {{4, kGiveTeam}}};
    const std::vector<uint8_t> gifts = testdisc::build_mission_script(third);
    mods.put("army/files/a03.lsc", std::string(gifts.begin(), gifts.end()));
    mods.put("army/data/mission.toml",
             "[mission.0.0]\nallowed = 2\nrequired = 2\n[mission.0.1]\nrequired = 1\n[mission.0.2]\nrequired = 5\n");
    const char kRefused[] = "[hub] START refused";
    const ProgramResult r = play(
        true,
        [&](const ProgramResult& so_far) {
            // The battle scene shows in the status lines only a moment after the map starts it.
            const std::vector<int> scenes = test_support::scene_path(so_far.out);
            return has(so_far.err, kRefused) || (has(so_far.err, "[map] battle: arena") &&
                                                 std::find(scenes.begin(), scenes.end(), 3) != scenes.end());
        },
        {"--mods-dir", mods.path()});
    ASSERT_TRUE(r.ready) << "the mission never reached its battle:\n" << r.err;
    EXPECT_FALSE(has(r.err, kRefused)) << r.err;
    // The mod's check says, when the mod is read, that Diro Veza Du cannot deploy team 1.
    EXPECT_TRUE(has(r.out, "[mods] army: warning: mission a01 requires team 1, which story a does not own by then: "
                           "Diro Veza Du cannot deploy it\n"))
        << r.out;
    EXPECT_FALSE(has(r.out, "mission a02 requires")) << r.out;
    EXPECT_FALSE(has(r.out, "mission a03 requires")) << r.out;
    // Its allowed team 1 is no warning: the map's start block builds the unit itself.
    EXPECT_FALSE(has(r.out, "mission a01 allows")) << r.out;
    // title, hub, army screen (nothing to deploy), hub, map, battle
    const std::vector<int> expected = {8, 5, 1, 5, 6, 3};
    std::vector<int> path = test_support::scene_path(r.out);
    path.erase(path.begin(), std::find(path.begin(), path.end(), 8));
    path.resize(std::min(path.size(), expected.size()));
    EXPECT_EQ(path, expected) << r.out;
    EXPECT_TRUE(ran_command(r.err, testdisc::kDiscMissionArmyBlock)) << r.err;
    EXPECT_TRUE(has(r.err, "[map] engagement: player unit 0 against enemy unit 0, base 255\n")) << r.err;
}

// START and the map agree on what a mod's start block does for an army of no unit. The
// first mission allows only team 1, which a new game does not own, so Diro Veza Du
// deploys nothing, and its script's start block jumps to a block of its own: one that
// builds the enemy's side's unit, one behind a test of a variable nothing on the map
// sets (the briefing's are not kept), one whose engagement comes before the player's
// unit, and one that builds the player's unit and takes it off again. START refuses the
// first two; the third sets out and fights; the fourth sets out, and its map, with no
// unit of the player's when its start block is over, ends the mission and goes back to
// the world map menu, whose warning says why.
TEST_F(StoryMissionProgram, StartAndTheMapAgreeOnWhatAStartBlockDoesForAnArmyOfNoUnit) {
    using testdisc::MissionCommand;
    using testdisc::MissionSpec;
    static constexpr uint8_t kScriptTeam = 1, kEnemySide = 1, kVar = 3;
    constexpr int kArmy = testdisc::kDiscMissionArmyBlock, kJump = testdisc::kDiscMissionMapStart + 2;
    const auto army = [] { return testdisc::disc_mission_army_by_script(0, 1, kScriptTeam); };
    // The command at `index`, replaced (or added).
    const auto put = [](MissionSpec& m, const MissionCommand& c) {
        for (MissionCommand& have : m.commands)
            if (have.index == c.index) {
                have = c;
                return;
            }
        m.commands.push_back(c);
    };
    // The army block moved one command on, to make room for `first` at its head.
    const auto shifted = [&](const MissionCommand& first) {
        MissionSpec m = army();
        for (MissionCommand& c : m.commands)
            if (c.index >= kArmy && c.index < kArmy + 4) ++c.index;
        m.commands.push_back(first);
        return m;
    };
    const char kRefused[] = "[hub] START refused: the mission (a01.lsc): No team this mission allows is yours (team 1): "
                            "no unit can set out.\n";
    const char kEnded[] = "[map] a01.lsc: the start block is over and no unit of the player's stands on the map, so "
                          "the mission ends as a lost one and the army goes back to the hub\n";
    const char kWarned[] = "[hub] the warning shows: The mission ended: no unit of yours stood on its map when its "
                           "start was over.\n";
    const char kBattle[] = "[map] engagement: player unit 0 against enemy unit 0, base 255\n";
    const char kAllowsWarning[] = "[mods] army: warning: mission a01 allows only team 1, which story a does not own "
                                  "by then: Diro Veza Du can deploy none, and the world map menu's START refuses to "
                                  "set out\n";
    enum class Outcome { refused, fights, ends };
    struct Case {
        const char* what;
        std::function<MissionSpec()> script;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the enemy's side's unit",
         [&] {
             MissionSpec m = army();
             for (MissionCommand& c : m.commands)
                 if (c.index == kArmy) c.bytes = {{2, kEnemySide}, {3, 0}, {4, kScriptTeam}};
             return m;
         },
         Outcome::refused},
        {"behind a test of a variable nothing sets",
         [&] {
             MissionSpec m = army();
             put(m, testdisc::op(kJump, testdisc::kIfVar, {{4, testdisc::at(kArmy)}, {6, 0}},
                                 {{2, kVar}, {3, 1}}));
             return m;
         },
         Outcome::refused},
        {"after an engagement",
         [&] {
             return shifted(testdisc::op(kArmy, testdisc::kEngageAtPoint,
                                         {{2, 0}, {4, 0}, {6, 400}, {12, testdisc::at(testdisc::kDiscMissionWon)},
                                          {14, testdisc::at(testdisc::kDiscMissionWon)}},
                                         {{10, 0}, {11, testdisc::kDiscMissionArena}}));
         },
         Outcome::fights},
        {"built and taken off again",
         [&] {
             MissionSpec m = army();
             put(m, testdisc::op(kArmy + 3, testdisc::kUnitRemove, {}, {{2, 0}, {3, 0}}));
             put(m, testdisc::op(kArmy + 4, testdisc::kGoto,
                                 {{2, testdisc::at(testdisc::kDiscMissionMapStart + 4)}}));
             return m;
         },
         Outcome::ends},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ModsFolder mods;
        const std::vector<uint8_t> script = testdisc::build_mission_script(c.script());
        mods.put("army/files/a01.lsc", std::string(script.begin(), script.end()));
        mods.put("army/data/mission.toml", "[mission.0.0]\nallowed = 2\nrequired = 2\n");
        const ProgramResult r = play(
            true,
            [&](const ProgramResult& so_far) {
                const std::vector<int> scenes = test_support::scene_path(so_far.out);
                const bool battle = has(so_far.err, kBattle) && std::find(scenes.begin(), scenes.end(), 3) != scenes.end();
                return has(so_far.err, kRefused) || battle || has(so_far.err, kWarned);
            },
            {"--mods-dir", mods.path()});
        ASSERT_TRUE(r.ready) << "neither START's refusal, nor the battle, nor the map's end came:\n" << r.err;
        EXPECT_EQ(has(r.err, kRefused), c.outcome == Outcome::refused) << r.err;
        EXPECT_EQ(has(r.err, kBattle), c.outcome == Outcome::fights) << r.err;
        EXPECT_EQ(has(r.err, kEnded), c.outcome == Outcome::ends) << r.err;
        // When the mods are read, the mission that START refuses is said to be one.
        EXPECT_EQ(has(r.out, kAllowsWarning), c.outcome == Outcome::refused) << r.out;
        if (c.outcome == Outcome::ends) {
            // The map ended before any engagement, and the hub read the same mission again.
            const size_t ended = r.err.find(kEnded);
            EXPECT_NE(r.err.find("[hub] \"a01.lsc\": loaded", ended), std::string::npos) << r.err;
            EXPECT_GT(r.err.find(kWarned), ended) << r.err;
            EXPECT_EQ(last_state_field(r.out, "mission"), "0");
        }
    }
}

// The guide's Drake (new monster 200, the first of story a's team 0) in a game saved at
// the first mission's hub, loaded by a program without mods, saved there again by the
// hub's own Z, and loaded once more with Drake installed: without the mod the notice on
// screen says Drake is out of play and team 0 has its first place empty; the save made
// then keeps him, and the load with the mod gives him back whole, in his place.
TEST_F(StoryMissionProgram, ADrakeSavedThroughAGameWithoutItsModComesBackWholeInItsPlace) {
    test_support::ModsFolder mods;
    const std::string drake = std::string(TALVOR_SOURCE_DIR) + "/docs/examples/mods/drake/";
    for (const char* file : {"mod.ini", "data/drake.toml"})
        mods.put(std::string("drake/") + file, test_support::read_text_file(drake + file));
    const std::vector<std::string> with_drake = {"--mods-dir", mods.path()}, without = {"--no-mods"};
    const std::string kRosterAsked = "[autoplay] roster after the save\n";
    const std::string kSaveOverQuestion = " save=21,0,0,0,msg644,";

    // At the hub: out of Diro Veza Du, Z in the menu saves, A makes the file (Yes, left of
    // No, to the question whether to save over the save there) and closes the "saved"
    // message. Before it, `before_hub` gives the tick's button.
    struct Run {
        ProgramResult result;
        std::string roster;  // team 0's group of the roster line asked for after the save
    };
    const auto save_at_hub = [&](const std::vector<std::string>& args, const PadFeed::Next& before_hub) {
        Presser hub_presser;
        bool saving = false, yes = false;
        const auto at_hub = [](const ProgramResult& so_far) {
            const int scene = state_head(last_state_line(so_far.out), "scene");
            return scene == kHubScene || scene == kTeamScene;
        };
        PadFeed feed("", [&](const ProgramResult& so_far, int tick) -> std::string {
            if (!at_hub(so_far) && !saving) return before_hub(so_far, tick);
            return hub_presser.button(so_far, tick, [&](const std::string& state) -> std::string {
                if (state_head(state, "scene") == kTeamScene) return "B";
                if (state_head(state, "scene") != kHubScene) return "";
                const int hub = state_head(state, "hub");
                if (hub == kHubSavingState) saving = true;
                if (hub == kHubSavingState && !yes && state.find(kSaveOverQuestion) != std::string::npos) {
                    yes = true;
                    return "LEFT";
                }
                return hub == kHubMenuState && !saving ? "Z" : hub == kHubSavingState ? "A" : "";
            });
        });
        size_t saved_at = std::string::npos;
        bool asked = false;
        ProgramOptions options;
        options.stdin_feed = [&](const ProgramResult& so_far) {
            std::string text = feed.more(so_far);
            if (saving && saved_at == std::string::npos) {
                const size_t saving_at = so_far.out.find(" hub=" + std::to_string(kHubSavingState) + ",");
                const size_t done = saving_at == std::string::npos ? saving_at : so_far.out.find(kCardDoneField, saving_at);
                if (done != std::string::npos && so_far.out.find(" hub=" + std::to_string(kHubMenuState) + ",", done) !=
                                                     std::string::npos)
                    saved_at = done;
            }
            if (saved_at != std::string::npos && !asked) {
                asked = true;
                text += "LOG roster after the save\nROSTER\n";
            }
            return text;
        };
        Run run_of;
        run_of.result = run(
            options,
            [&](const ProgramResult& so_far) {
                const size_t at = so_far.out.find(kRosterAsked);
                return at != std::string::npos && so_far.out.find("\n@R ", at) != std::string::npos;
            },
            args);
        const std::string& out = run_of.result.out;
        const size_t line = out.find("\n@R ", out.find(kRosterAsked));
        if (line != std::string::npos) {
            const std::string roster = out.substr(line + 1, out.find('\n', line + 1) - line - 1);
            const size_t team = roster.find(" 0.0:");
            run_of.roster = team == std::string::npos ? "" : roster.substr(team + 1, roster.find(' ', team + 1) - team - 1);
        }
        return run_of;
    };
    // From the title: a new game, as the play-through starts one.
    const std::vector<std::string> buttons = story_buttons();
    const auto new_game = [&](const ProgramResult& so_far, int tick) {
        return tick < 1400 ? story_button(buttons, so_far, tick) : std::string();
    };
    // From the title: the load, A on it, and A on the "loaded" message.
    const auto load = [&] {
        auto chose_load = std::make_shared<bool>(false);
        auto title_presser = std::make_shared<Presser>();
        return [=](const ProgramResult& so_far, int tick) {
            return title_presser->button(so_far, tick, [=](const std::string& state) -> std::string {
                if (state_head(state, "scene") != kTitleScene) return "";
                const std::string title = state_field(state, "title");
                const int step = std::atoi(title.c_str());
                if (step == kTitleLiftBlack || step == kTitleIntro) return "START";
                if (step == kTitleLoadWait) return "A";
                if (step != kTitleMainMenu || std::atoi(title.c_str() + title.find(',') + 1) != kTitleSettled) return "";
                if (*chose_load) return "A";
                *chose_load = true;
                return "DOWN";
            });
        };
    };

    const Run first = save_at_hub(with_drake, new_game);
    ASSERT_TRUE(first.result.ready) << "the new game was never saved at its hub:\n" << first.result.out;
    EXPECT_TRUE(has(first.result.out, "[mods] new monster 200 (0xC8) \"drake\" from \"drake\"")) << first.result.out;
    EXPECT_TRUE(first.roster.find("/200:") != std::string::npos) << first.roster;

    const Run without_mod = save_at_hub(without, load());
    ASSERT_TRUE(without_mod.result.ready) << "the game loaded without the mod was never saved at its hub:\n"
                                          << without_mod.result.out;
    const std::string notice = "1 new monster of a mod that is not installed is out of play (team 0's first): saves "
                               "keep it, and a game loaded with the mod installed again gives it back.";
    EXPECT_TRUE(has(without_mod.result.out, "[menu] notice: " + notice + "\n")) << without_mod.result.out;
    EXPECT_TRUE(has(without_mod.result.out, "[save] new monsters: 0 moved to their current ids, 1 set aside (their "
                                            "mod is not installed), 0 given back (their mod is installed again), 0 "
                                            "given a new record\n"))
        << without_mod.result.out;
    EXPECT_EQ(without_mod.roster.find("/200:"), std::string::npos) << without_mod.roster;
    const size_t places = first.roster.find('/');
    ASSERT_NE(places, std::string::npos) << first.roster;
    EXPECT_EQ(without_mod.roster, first.roster.substr(0, places) + "/-" +
                                      first.roster.substr(first.roster.find('/', places + 1)))
        << "team 0 fights with its first place empty";

    const Run back = save_at_hub(with_drake, load());
    ASSERT_TRUE(back.result.ready) << "the game loaded with the mod again never reached its hub:\n" << back.result.out;
    EXPECT_TRUE(has(back.result.out, "[save] new monsters: 0 moved to their current ids, 0 set aside (their mod is not "
                                     "installed), 1 given back (their mod is installed again), 0 given a new record\n"))
        << back.result.out;
    EXPECT_FALSE(has(back.result.out, "[menu] notice: " + notice)) << back.result.out;
    EXPECT_EQ(back.roster, first.roster) << "Drake is back in team 0's first place, his record whole";
}

// The guide's worked new mission, The Marsh (a23), set out for from its world map menu:
// Diro Veza Du left with B, START, and its map's engagement is fought on its new arena
// 20 against the unit its section sets (marshal 0 at level 3 leading monster 5 at level
// 4, alone), as the roster the battle holds shows.
TEST_F(StoryMissionProgram, TheMarshIsFoughtOnItsNewArenaAgainstItsSectionsEnemy) {
    constexpr int kBattleScene = 3;
    const std::string kRosterAsked = "[autoplay] roster in the battle\n";
    Presser presser;
    bool asked = false;
    PadFeed feed("", [&](const ProgramResult& so_far, int tick) {
        return presser.button(so_far, tick, [](const std::string& state) -> std::string {
            const int scene = state_head(state, "scene");
            if (scene == kTeamScene) return "B";
            return scene == kHubScene && state_head(state, "hub") == kHubMenuState ? "START" : "";
        });
    });
    ProgramOptions options;
    options.stdin_feed = [&](const ProgramResult& so_far) {
        std::string text = feed.more(so_far);
        if (!asked && has(so_far.err, "[map] battle: arena ") &&
            state_head(last_state_line(so_far.out), "scene") == kBattleScene) {
            asked = true;
            text += "LOG roster in the battle\nROSTER\n";
        }
        return text;
    };
    const ProgramResult r = run(
        options,
        [&](const ProgramResult& so_far) {
            const size_t at = so_far.out.find(kRosterAsked);
            return at != std::string::npos && so_far.out.find("\n@R ", at) != std::string::npos;
        },
        {"--mods-dir", std::string(TALVOR_SOURCE_DIR) + "/docs/examples/mods", "--start-mission", "a23"});
    ASSERT_TRUE(r.ready) << "The Marsh's battle never came:\n" << r.err;
    EXPECT_TRUE(has(r.err, "[hub] \"newmission/a23.lsc\": loaded")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] battle: arena 20, ")) << r.err;
    const size_t line = r.out.find("\n@R ", r.out.find(kRosterAsked)) + 1;
    const std::string roster = r.out.substr(line, r.out.find('\n', line) - line);
    // The enemy's unit 0: marshal 0 at level 3; monster 5 at level 4, its other places empty.
    EXPECT_TRUE(test_support::Pattern(R"( 1\.0:0:3/5:4:\d+:\d+:\d+:\d+:\d+/-/- )").search(roster + " ")) << roster;
}

}  // namespace
