// The test disc's story mission played in the real program, driven through the
// autoplay controller: a new game from the title, the hub's briefing, the army
// screen, the map's set-up (fades, talks, the opening event, an enemy unit brought
// on and sent at the player, a team given and moved), midnight, the engagement and
// its battle, and the branch the battle's outcome takes. The script's steps are read
// off the map's trace, the save's story, mission and gold off the state lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/story_mission.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::has;

constexpr int kStoryPadTicks = 16000;

// One PAD line a tick: Start through the intro, A through the title's menus, B out
// of the army screen, Start to set out; then, every 10 ticks, A, A, Y, X, B: A goes
// on in the map's messages and chooses the attack in the battle's command menu; A, Y
// or X picks the first, second or third enemy (a defeated one is refused) and B
// leaves a window a stray press opened. Each press is held for three ticks.
std::string story_pads(bool cheats) {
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
    std::string text = cheats ? "CHEAT on\nCHEAT invincible:1\nCHEAT onehit:1\n" : "";
    for (int f = 0; f < kStoryPadTicks; ++f) {
        std::string button = at[size_t(f)];
        for (int back = 1; back <= 2 && button.empty() && f >= back; ++back) button = at[size_t(f - back)];
        text += "PAD " + button + "\n";
    }
    return text;
}

// The opcodes the map's script ran, from its step trace.
std::set<int> map_opcodes_run(const std::string& err) {
    std::set<int> ops;
    const std::regex step(R"(\[map\] script a01\.lsc: pc \d+ kind 0 op (\d+) )");
    for (std::sregex_iterator it(err.begin(), err.end(), step), end; it != end; ++it) ops.insert(std::stoi((*it)[1]));
    return ops;
}

bool ran_command(const std::string& err, int pc) {
    return has(err, "[map] script a01.lsc: pc " + std::to_string(pc) + " kind 0 ");
}

// The last state line's field (" name=value").
std::string last_state_field(const std::string& out, const std::string& name) {
    const size_t line = out.rfind("@S f=");
    if (line == std::string::npos) return {};
    const size_t at = out.find(" " + name + "=", line);
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 2;
    return out.substr(from, out.find(' ', from) - from);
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
    ProgramResult play(bool cheats, const std::function<bool(const ProgramResult&)>& ready) {
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 600;
        options.env_set["PORT_TRACE_MAP"] = "30";
        options.stdin_text = story_pads(cheats);
        options.ready = ready;
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--log-every", "30", "--autoplay"}, data_dir(),
                                        options);
    }
};

// The player kept from harm wins the battle: the victory branch ends the mission,
// and the hub comes back with the reward paid and the next mission loaded.
TEST_F(StoryMissionProgram, TheMissionIsPlayedFromTheTitleToItsVictoryAndTheNextMission) {
    const ProgramResult r = play(true, [](const ProgramResult& so_far) {
        return has(so_far.err, "[hub] \"a02.lsc\": loaded");
    });
    ASSERT_TRUE(r.ready) << "the hub never loaded the next mission:\n" << r.err;

    // title, hub, army screen, hub, map, battle, map (then the hub, which loaded a02)
    const std::vector<int> expected = {8, 5, 1, 5, 6, 3, 6};
    std::vector<int> path = test_support::scene_path(r.out);
    path.erase(path.begin(), std::find(path.begin(), path.end(), 8));
    path.resize(std::min(path.size(), expected.size()));
    EXPECT_EQ(path, expected) << r.out;

    // Every command of the map's interpreter ran but the hub's own (37, 38) and the
    // objectives popup (26), which A does not close while the script's event mode runs.
    const std::set<int> ops = map_opcodes_run(r.err);
    for (int op = 12; op <= 65; ++op) {
        if (op == 26 || op == 37 || op == 38) continue;
        EXPECT_TRUE(ops.count(op)) << "opcode " << op << " never ran on the map";
    }

    // The enemy unit that opcode 41 brought on stands on the map and its three
    // monsters fight the battle; midnight passed before the engagement.
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(R"(unit 1\.0 flags [0-9A-F]{7}[13] base -1 pos \(-?\d+\.\d -?\d+\.\d\) target \(600\.0 300\.0\))")))
        << "the enemy unit never stood on the map with the lead team as its target:\n" << r.out;
    EXPECT_TRUE(has(r.err, "[map] clock: day 1 begins")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] engagement: player unit 0 against enemy unit 0, base 255\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] battle: arena 4, ")) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"( bid=\d+:\d+,\d+:\d+,\d+:\d+,1:\d+,2:\d+,3:\d+ )")))
        << "the battle's enemies are not the three monsters the script brought on";

    // The victory branch and the mission's end, never the defeat's.
    EXPECT_TRUE(ran_command(r.err, testdisc::kStoryVictoryEnd)) << r.err;
    EXPECT_FALSE(ran_command(r.err, testdisc::kStoryDefeatEnd)) << r.err;
    EXPECT_EQ(last_state_field(r.out, "mission"), "1");
    EXPECT_GT(std::stoi("0" + last_state_field(r.out, "gold")), 1000) << "the reward was not paid";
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

}  // namespace
