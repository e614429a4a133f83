// A mission's battle of the test disc played to its end in the real program: from the
// engagement on the map, the player attacks until one side has nobody standing; the
// battle goes through its verdict, its popups, its result screen and its leave
// (phases 0x80 to 0x83), back to the map, whose mission ends in the next mission's hub.
// Once won under the player's protection, once lost by a team far below the enemy's.
#include <gtest/gtest.h>

#include <filesystem>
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
        options.ready = [](const ProgramResult& so_far) {
            const size_t battle = so_far.err.find("[map] battle: arena ");
            return battle != std::string::npos && so_far.err.find("[hub] enter: ", battle) != std::string::npos;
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
        // The map comes back after the battle, and the mission's end leads to the hub.
        const size_t map = r.err.find("[map] enter: ", r.err.find("[map] battle: arena "));
        ASSERT_NE(map, std::string::npos) << r.err.substr(0, 4000);
        EXPECT_EQ(r.err.compare(r.err.find(", after a battle ", map), 19, ", after a battle 1,"), 0)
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
