// A mission's battle of the test disc played to its end in the real program: from the
// engagement on the map, the player attacks until one side has nobody standing; the
// battle goes through its verdict, its popups, its result screen and its leave
// (phases 0x80 to 0x83), back to the map, whose mission ends in the next mission's hub.
// Once won under the player's protection, once lost by a team far below the enemy's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/story_mission.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

using test_support::has;

// Gives the autoplay controller one PAD line for each state line, a few ahead: nothing
// until the map is up, then every 10 ticks A, A, Y, X, B, each held three ticks. A goes
// on in the map's messages and chooses the attack in the battle's command menu; A, Y
// or X picks the first, second or third foe, where A is refused on a foe already down;
// B leaves a window a stray press opened. The result screen goes on with A.
class BattlePresses {
public:
    explicit BattlePresses(std::string head) : head_(std::move(head)) {}
    std::string more(const ProgramResult& so_far) {
        for (size_t at; (at = so_far.out.find(kStateLine, scanned_)) != std::string::npos; scanned_ = at + 1) {
            ++seen_;
            const size_t fields = so_far.out.find(' ', at + kStateLine.size());
            if (from_ < 0 && fields != std::string::npos &&
                so_far.out.compare(fields, kMapScene.size(), kMapScene) == 0)
                from_ = given_;
        }
        std::string text = std::move(head_);
        head_.clear();
        static const char* const kCycle[] = {"A", "A", "Y", "X", "B"};
        for (; given_ < seen_ + kAheadTicks; ++given_) {
            const int tick = from_ < 0 ? -1 : given_ - from_;
            const bool held = tick >= 0 && tick % 10 < 3;
            text += std::string("PAD ") + (held ? kCycle[(tick / 10) % 5] : "") + "\n";
        }
        return text;
    }
private:
    static constexpr int kAheadTicks = 4;
    inline static const std::string kStateLine = "@S f=", kMapScene = " scene=6 ";
    std::string head_;
    size_t scanned_ = 0;
    int seen_ = 0, given_ = 0, from_ = -1;
};

// One line of the battle's trace: its phase and the six monsters' hit points (the
// player's three first).
struct BattleFrame {
    int phase = 0;
    std::vector<int> hit_points;
};

std::vector<BattleFrame> battle_frames(const std::string& out) {
    const test_support::Pattern line(R"(\[battle\] frame \d+ phase 0x([0-9A-F]{2}) .*  hp/energy:((?: -?\d+/-?\d+){6}))");
    const test_support::Pattern pair(R"( (-?\d+)/-?\d+)");
    std::vector<BattleFrame> frames;
    for (const test_support::Match& m : line.find_all(out)) {
        BattleFrame f;
        f.phase = std::stoi(m[1], nullptr, 16);
        for (const test_support::Match& p : pair.find_all(m[2])) f.hit_points.push_back(std::stoi(p[1]));
        frames.push_back(f);
    }
    return frames;
}

// The marshals' experience of the player's teams as the save holds it (the state
// line's "xp=team:marshal/monster/monster/monster,..."), team by team, on the state line
// of the last tick before the battle scene and on the first after it.
struct MarshalsAroundTheBattle {
    std::map<int, int> before, after;
};

std::map<int, int> marshal_experience(const std::string& state_line) {
    const test_support::Pattern team(R"((?:xp=|,)(\d+):(\d+)/)");
    std::map<int, int> experience;
    const size_t xp = state_line.find(" xp=");
    if (xp == std::string::npos) return experience;
    const std::string field = state_line.substr(xp + 1, state_line.find(' ', xp + 1) - xp - 1);
    for (const test_support::Match& m : team.find_all(field)) experience[std::stoi(m[1])] = std::stoi(m[2]);
    return experience;
}

MarshalsAroundTheBattle marshals_around_the_battle(const std::string& out) {
    MarshalsAroundTheBattle m;
    std::string last_before;
    bool in_battle = false, seen_battle = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("@S f=", 0) != 0) continue;
        const bool battle = line.find(" scene=3 ") != std::string::npos;
        if (battle && !seen_battle) m.before = marshal_experience(last_before);
        if (!battle && in_battle) {
            m.after = marshal_experience(line);
            break;
        }
        seen_battle = seen_battle || battle;
        in_battle = battle;
        last_before = line;
    }
    return m;
}

// What the map's entry line says when the map comes back from a battle.
constexpr char kAfterTheBattle[] = ", after a battle 1,";

class BattleEndProgram : public test_support::ProgramTest {
protected:
    // The test disc as tools/testdisc writes it.
    void write_test_disc() {
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    }
    // The disc of the story mission, whose map start leaves the player's lead team at 1 HP.
    void write_story_disc() {
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::put_story_missions(content);
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("qz.iso"), error)) << error;
    }
    // Plays the mission's battle from its map (map=1) until the next mission's hub.
    ProgramResult play(const std::string& mission, const std::string& head) {
        BattlePresses presses(head);
        ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 120;
        options.env_set["PORT_TRACE_BATTLE"] = "1";
        options.env_set["PORT_TRACE_MAP"] = "1";
        options.stdin_feed = [&](const ProgramResult& so_far) { return presses.more(so_far); };
        // A map entered after the battle as if no battle had been ends the wait at once:
        // it would start the battle again and again, and the hub would never come.
        options.ready = [](const ProgramResult& so_far) {
            const size_t battle = so_far.err.find("[map] battle: arena ");
            if (battle == std::string::npos) return false;
            const size_t map = so_far.err.find("[map] enter: ", battle);
            const size_t end = map == std::string::npos ? map : so_far.err.find('\n', map);
            if (end != std::string::npos && so_far.err.substr(map, end - map).find(kAfterTheBattle) == std::string::npos)
                return true;
            return so_far.err.find("[hub] enter: ", battle) != std::string::npos;
        };
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--start-mission", mission, "--autoplay"},
                                        data_dir(), options);
    }
    // The battle ended with `beaten` (0 the player, 1 the enemy) knocked out, went through
    // the end phases in order, and the map and then the hub came back.
    void expect_played_to_its_end(const ProgramResult& r, int beaten) {
        // A crash on any thread leaves its report, which the failure shows whole.
        std::string reports;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(data_dir() + "/crash", ec))
            reports += entry.path().string() + ":\n" + test_support::read_text_file(entry.path().string()) + "\n";
        EXPECT_EQ(reports, "") << "signal " << r.signal;
        EXPECT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
        ASSERT_TRUE(r.ready) << "the hub never came back after the battle:\n" << r.err.substr(0, 4000);
        const std::vector<BattleFrame> frames = battle_frames(r.out);
        ASSERT_FALSE(frames.empty()) << "no battle frame was traced";
        std::vector<int> end_phases;
        const BattleFrame* verdict = nullptr;
        for (const BattleFrame& f : frames) {
            if (f.phase < 0x80 || f.phase > 0x83) continue;
            if (end_phases.empty() || end_phases.back() != f.phase) end_phases.push_back(f.phase);
            if (verdict == nullptr) verdict = &f;
        }
        EXPECT_EQ(end_phases, (std::vector<int>{0x80, 0x81, 0x82, 0x83}));
        ASSERT_NE(verdict, nullptr);
        ASSERT_EQ(verdict->hit_points.size(), 6u);
        // An empty slot reads -1; the beaten side's monsters are all down, the other's stand.
        int fielded[2] = {0, 0};
        for (int slot = 0; slot < 6; ++slot) {
            const int hp = verdict->hit_points[size_t(slot)];
            if (hp < 0) continue;
            ++fielded[slot / 3];
            EXPECT_EQ(hp == 0, slot / 3 == beaten) << "monster " << slot << " at the verdict, " << hp << " HP";
        }
        EXPECT_GT(fielded[0], 0);
        EXPECT_GT(fielded[1], 0);
        // The verdict as the result screen counts it up into the save: only a win gives the
        // marshal experience at the end (20, and 10 more for a knock-out); a loss gives none,
        // and nothing else in a battle gives a marshal any.
        const MarshalsAroundTheBattle marshals = marshals_around_the_battle(r.out);
        ASSERT_FALSE(marshals.before.empty()) << "no team's experience before the battle";
        ASSERT_EQ(marshals.after.size(), marshals.before.size()) << "no team's experience after the battle";
        int gained = 0;
        for (const auto& [team, experience] : marshals.before) {
            const auto after = marshals.after.find(team);
            ASSERT_NE(after, marshals.after.end()) << "team " << team << " is gone after the battle";
            gained += after->second - experience;
        }
        if (beaten == 1) EXPECT_GE(gained, 30) << "the won battle's marshal gained too little";
        else EXPECT_EQ(gained, 0) << "the lost battle's marshal gained experience";
        // The map comes back after the battle, and the mission's end leads to the hub.
        const size_t map = r.err.find("[map] enter: ", r.err.find("[map] battle: arena "));
        ASSERT_NE(map, std::string::npos) << r.err.substr(0, 4000);
        EXPECT_NE(r.err.substr(map, r.err.find('\n', map) - map).find(kAfterTheBattle), std::string::npos)
            << r.err.substr(map, 200);
        EXPECT_NE(r.err.find("[hub] enter: ", map), std::string::npos);
    }
};
TALVOR_PROGRAM_SUITE(BattleEndProgram);

TEST_F(BattleEndProgram, AWonBattleKnocksOutTheFoesShowsItsResultAndReturnsToTheMapAndTheHub) {
    write_test_disc();
    const ProgramResult r = play("a11,map=1", "CHEAT on\nCHEAT invincible:1\nCHEAT onehit:1\n");
    expect_played_to_its_end(r, 1);
}

TEST_F(BattleEndProgram, ALostBattleKnocksOutThePlayersTeamShowsItsResultAndReturnsToTheMapAndTheHub) {
    write_story_disc();
    const ProgramResult r = play("a01,map=1", "");
    expect_played_to_its_end(r, 0);
}

}  // namespace
