// A recorded session played back: the pads of both players, the hash checks and
// the round results come back the same, a game that plays differently is caught
// at its first hash check, and the battle's screenshot shows the battle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/try_alloc.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/mods/manifest.h"
#include "port/src/replay/replay_player.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/replay/replay_options.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint32_t kTicks = 300;
constexpr uint32_t kRoundEndTick = 160;  // between two hash checks

// A stand-in game whose state is everything its pads ever were.
struct Game {
    uint64_t hash = 0xCBF29CE484222325ull;
    uint32_t ticks = 0;
    uint32_t battle_end = 100;
    // The battle scene from tick 10 to battle_end.
    int32_t scene() const { return ticks >= 10 && ticks < battle_end ? kReplayBattleScene : 0; }
    void step(const online::LockstepPad pads[2]) {
        uint8_t bytes[2 * online::kLockstepPadBytes];
        online::encode_pad(pads[0], bytes);
        online::encode_pad(pads[1], bytes + online::kLockstepPadBytes);
        for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
        ++ticks;
    }
    void info(ReplayGameInfo* g) const {
        g->state_hash = hash;
        g->logic_hash = hash >> 3;
        g->scene = scene();
    }
};

// Scripted play: player 1 walks right in bursts, player 2 taps A now and then.
void scripted_pads(uint32_t tick, online::LockstepPad pads[2]) {
    pads[0] = pads[1] = online::LockstepPad{};
    pads[0].stick_x = static_cast<int8_t>((tick / 20) % 2 ? 90 : 0);
    pads[1].buttons = tick % 45 < 3 ? 0x0100 : 0;
}

std::unique_ptr<GameManifest> manifest(const char* version) {
    auto m = std::make_unique<GameManifest>();
    *m = GameManifest{};
    m->format = kManifestFormat;
    std::snprintf(m->version, sizeof m->version, "%s", version);
    std::snprintf(m->program_sha256, sizeof m->program_sha256, "%064d", 7);
    std::snprintf(m->platform, sizeof m->platform, "linux");
    std::snprintf(m->disc_sha256, sizeof m->disc_sha256, "%064d", 8);
    return m;
}

const uint8_t kResult[12] = {1, 0, 1, 3, 0xB0, 0x11, 0, 0, 0x86, 0x17, 0, 0};

class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = (replay_register_settings(), true);
        (void)registered;
        mine_ = manifest("v0.1.0");
    }
    void TearDown() override { manifest_free_files(mine_.get()); }

    // Records a session; killed_at_result ends the program right after the round's
    // result, and the file is what a killed program leaves: the bytes written by then.
    // From lockstep_end_at on the lockstep has ended with that reason, the round still running.
    std::string record(uint32_t ticks = kTicks, bool killed_at_result = false, uint32_t lockstep_end_at = UINT32_MAX,
                       online::NetEndReason end_reason = online::NetEndReason::None) {
        Game game;
        ReplayRecorder recorder;
        recorder.set_folder(dir_.file("replays"));
        ReplayRecorderLinks links;
        links.lockstep = [&](ReplayLockstepInfo* info) {
            const bool running = recorder.tick() < lockstep_end_at;
            if (info) {
                info->next_tick = recorder.tick();
                if (!running) {
                    info->end_reason = static_cast<uint8_t>(end_reason);
                    info->end_text = "the end";
                }
            }
            return running;
        };
        links.game = [&](ReplayGameInfo* g) { game.info(g); };
        links.versus = [](ReplayVersusInfo* v) {
            v->state = kReplayVersusRoundRunning;
            v->round = 1;
            v->results_hook_set = true;  // the online session's hook skips the results
            v->results_hook_answer = 1;
        };
        links.manifest_text = [&](bool with_files, size_t* length) -> char* {
            if (with_files && !files_fit_) {  // a mod set of many files: the lines pass what a record holds
                *length = kReplayManifestMax;
                return static_cast<char*>(std::memset(std::malloc(kReplayManifestMax), 'f', kReplayManifestMax));
            }
            return manifest_to_text(*mine_, with_files, length);
        };
        recorder.set_links(links);
        recorder.arm(0);
        for (uint32_t t = 0; t < ticks; ++t) {
            if (t == killed_at_) {
                const std::string killed = dir_.file("killed.qzreplay");
                test_support::write_text_file(killed, test_support::read_text_file(recorder.path()));
                return killed;
            }
            recorder.pump();
            recorder.tick_hook();
            if (t == 0 || t == again_at_) recorder.round_start(t, 1);
            if (t == forfeit_at_) recorder.forfeit(1, 0, forfeit_before_verdict_);
            // As in the program: the versus core sees a round's end before the tick's pads are read.
            if (t == kRoundEndTick && result_written_) {
                recorder.round_result(1, kResult, game.hash);
                if (killed_at_result) {
                    const std::string killed = dir_.file("killed.qzreplay");
                    test_support::write_text_file(killed, test_support::read_text_file(recorder.path()));
                    return killed;
                }
                // The leaving side's own close scores the round after its last recorded tick.
                if (closed_at_result_) break;
            }
            online::LockstepPad pads[2];
            scripted_pads(t, pads);
            recorder.capture_pads(pads);
            game.step(pads);
            recorder.frame_end();
        }
        EXPECT_TRUE(recorder.stop(nullptr));
        return recorder.path();
    }

    // Plays the file back; from diverge_at on the game reads player 2's pad one tick late.
    ReplayPlayer& play(const std::string& path, const GameManifest* manifest, uint32_t diverge_at = UINT32_MAX,
                       bool shots = false) {
        player_ = std::make_unique<ReplayPlayer>();
        ReplayPlayer& p = *player_;
        ReplayPlayerLinks links;
        links.game = [this](ReplayGameInfo* g) { game_.info(g); };
        links.frame_counter = [this] { return frame_; };
        links.manifest_poll = [this, manifest](const GameManifest** m, std::string* error) {
            *m = manifest;
            *error = build_error_;
            return static_cast<int>(kManifestDone);
        };
        links.start_next_round = [this] { return ++rounds_started_ > 0; };
        links.call_off_round = [this](bool) { called_off_at_.push_back(player_->tick()); };
        links.forfeit = [this](uint8_t, uint8_t, bool before_verdict) {
            forfeits_.push_back({player_->tick(), before_verdict});
        };
        links.results_hook = [this] { return hook_; };
        links.set_results_hook = [this](int32_t change) { hook_changes_.push_back(change); };
        links.open_menu = [this] { ++menu_opened_; };
        links.close_menu = [this] { shots_.push_back("menu closed"); };
        links.screenshot = [this](const char* name) { shots_.push_back(name); };
        links.decided_round = [this] { return decided_round_; };
        // As the versus core does at the recording's end: a round decided at its verdict is scored now.
        links.close_decided_round = [this](int) {
            closed_at_.push_back(player_->tick());
            if (decided_round_ > 0) player_->check_round_result(decided_round_, kResult, game_.hash);
        };
        p.set_links(links);
        p.set_quit_at_end(true);
        p.set_shots(shots);
        p.load(path);
        cheats_set_enabled(1);  // refused while the replay plays
        online::LockstepPad late{};
        for (frame_ = 0; frame_ < p.data().input_end_tick + 50 && !p.quit_requested(); ++frame_) {
            p.pump();
            if (p.state() != kReplayPlayPlaying) continue;
            p.tick_hook();
            online::LockstepPad pads[2];
            p.pad_hook(pads);
            const online::LockstepPad own = pads[1];
            if (game_.ticks >= diverge_at) pads[1] = late;
            late = own;
            if (game_.ticks == kRoundEndTick) p.check_round_result(1, kResult, game_.hash);
            game_.step(pads);
            p.tick_end();
            cheats_on_during_play_ |= cheats_enabled() != 0;
        }
        return p;
    }

    test_support::TempDir dir_;
    std::unique_ptr<GameManifest> mine_;
    std::unique_ptr<ReplayPlayer> player_;
    Game game_;
    uint32_t frame_ = 0;
    int32_t rounds_started_ = 0;
    int32_t hook_ = 0;  // a playback's own hook answers 0
    std::vector<int32_t> hook_changes_;
    int32_t menu_opened_ = 0;
    int32_t decided_round_ = 0;  // the running round decided at its verdict, as the versus core says
    bool files_fit_ = true;  // whether the game check with its file lines fits a replay record
    std::string build_error_;  // what this game's check build says of a file it could not take
    std::vector<std::string> shots_;  // screenshots taken and menu closings, in order
    bool cheats_on_during_play_ = false;
    std::vector<uint32_t> called_off_at_;  // the playback ticks at which the round was called off
    // What the recording holds: a forfeit of player 2 at this tick (taken as before the
    // verdict or not), round 1's result at kRoundEndTick, and a round 1 started again (a
    // rematch) at this tick.
    uint32_t forfeit_at_ = UINT32_MAX;
    bool forfeit_before_verdict_ = false;
    bool result_written_ = true;
    uint32_t again_at_ = UINT32_MAX;
    // The recording ends when its side closes right after round 1's result, or the bytes
    // written by this tick are what a program killed then leaves.
    bool closed_at_result_ = false;
    uint32_t killed_at_ = UINT32_MAX;
    std::vector<uint32_t> closed_at_;  // the playback ticks at which the round was closed at the recording's end
    std::vector<std::pair<uint32_t, bool>> forfeits_;  // the playback's forfeits: tick, before the verdict
};

TEST_F(RoundTrip, ARecordedSessionPlaysBackToTheSameHashes) {
    const std::string path = record();
    std::string out = test_support::capture_stdout([&] { play(path, mine_.get()); });
    const ReplayPlayer& p = *player_;
    EXPECT_TRUE(p.ok()) << out;
    EXPECT_EQ(p.message(), "replay OK: 1 rounds, 10 hash checks equal");
    EXPECT_EQ(p.exit_code(), kReplayExitOk);
    EXPECT_EQ(game_.ticks, kTicks);
    EXPECT_EQ(rounds_started_, 1);
    EXPECT_NE(out.find("[replay] the game check: the same game as the recording"), std::string::npos);
    EXPECT_NE(out.find("[replay] round 1 starts at tick 0\n"), std::string::npos) << out;
    // The recorded answer stands in for the playback's own hook in the battle, and the hook is put back after it.
    EXPECT_NE(out.find("[replay] round 1: battle_skip_results_hook answers 1 as recorded (this playback's own answer "
                       "was 0)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(hook_changes_, (std::vector<int32_t>{kReplayHookAlwaysOne, kReplayHookRestore}));
    EXPECT_EQ(menu_opened_, 1) << "the verdict shows on the versus tab";
    EXPECT_FALSE(cheats_on_during_play_);
    EXPECT_STREQ(cheats_lock_reason(), "off while a replay plays");
    player_->release();
    EXPECT_EQ(cheats_locked(), 0) << "released at the end";
}

// A lockstep that ended without a winner (out of step, a protocol error) called the running
// round off live, before the next tick; the playback does it before the same tick. A lockstep
// ended by a leave or a lost connection is followed by a forfeit record instead.
TEST_F(RoundTrip, ALockstepEndWithoutAWinnerCallsTheRoundOffAtItsTick) {
    const struct {
        online::NetEndReason reason;
        std::vector<uint32_t> called_off_at;
    } cases[] = {
        {online::NetEndReason::OutOfStep, {120}},
        {online::NetEndReason::ProtocolError, {120}},
        {online::NetEndReason::OtherLeft, {}},
        {online::NetEndReason::ConnectionLost, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        std::string path;
        test_support::capture_stdout([&] { path = record(kTicks, false, 120, c.reason); });
        game_ = Game{};
        called_off_at_.clear();
        std::string out;
        out = test_support::capture_stdout([&] { play(path, mine_.get()); });
        EXPECT_EQ(called_off_at_, c.called_off_at) << out;
        EXPECT_EQ(out.find("[replay] tick 120: the lockstep ended without a winner (the end)\n") != std::string::npos,
                  !c.called_off_at.empty())
            << out;
        EXPECT_TRUE(player_->ok()) << out;
        std::filesystem::remove(path);
    }
}

// A forfeit is played as the recorder's session took it: before the round's verdict (the
// leaving side never reached it) or with the verdict counted, whatever else the recording
// holds: a recording killed before the round's end holds no result for a round its session
// scored as decided, and a rematch's round of the same number holds another round's result.
TEST_F(RoundTrip, AForfeitIsPlayedAsTheRecordersSessionTookIt) {
    const struct {
        const char* what;
        uint32_t forfeit_at;
        bool before_verdict;
        bool result_written;
        uint32_t again_at;
    } cases[] = {
        {"a leave after the verdict, before the round's end", 100, false, true, UINT32_MAX},
        {"a leave after the round's end", 200, false, true, UINT32_MAX},
        {"a leave after the verdict of a recording killed before the round's end", 100, false, false, UINT32_MAX},
        {"a leave before the verdict", 100, true, false, UINT32_MAX},
        {"a leave before the verdict in a rematch's round of the same number", 250, true, true, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forfeit_at_ = c.forfeit_at;
        forfeit_before_verdict_ = c.before_verdict;
        result_written_ = c.result_written;
        again_at_ = c.again_at;
        std::string path;
        test_support::capture_stdout([&] { path = record(); });
        game_ = Game{};
        forfeits_.clear();
        const std::string out = test_support::capture_stdout([&] { play(path, mine_.get()); });
        // Recorded inside its tick, the forfeit is played before the next one.
        EXPECT_EQ(forfeits_, (std::vector<std::pair<uint32_t, bool>>{{c.forfeit_at + 1, c.before_verdict}})) << out;
        std::filesystem::remove(path);
    }
}

TEST_F(RoundTrip, AGameThatPlaysDifferentlyIsCaughtAtItsFirstCheck) {
    const std::string path = record();
    // Player 2's first tap after tick 100 comes at tick 135: the check of tick 149 sees it.
    std::string out = test_support::capture_stdout([&] { play(path, mine_.get(), 100); });
    const ReplayPlayer& p = *player_;
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.exit_code(), kReplayExitDiffers);
    EXPECT_EQ(p.hash_checks_equal(), 4);
    EXPECT_EQ(p.message().rfind("The replay differs at tick 149: recorded ", 0), 0u) << p.message();
    EXPECT_EQ(p.tick(), 149u) << "with --replay-quit the verdict comes at that tick";
    EXPECT_NE(out.find("[replay]   recorded: logic "), std::string::npos);
}

TEST_F(RoundTrip, TheBattleScreenshotIsTakenWithTheMenuClosed) {
    const std::string path = record(700);
    game_.battle_end = 1000;
    const std::string out = test_support::capture_stdout([&] { play(path, mine_.get(), UINT32_MAX, true); });
    EXPECT_EQ(shots_, (std::vector<std::string>{"menu closed", "battle", "end"})) << out;
}

TEST_F(RoundTrip, AnotherGameOrBuildIsRefused) {
    const std::string path = record();
    auto other = manifest("v0.2.0");
    std::string out = test_support::capture_stdout([&] { play(path, other.get()); });
    EXPECT_EQ(player_->state(), kReplayPlayRefused);
    EXPECT_EQ(player_->exit_code(), kReplayExitRefused);
    EXPECT_EQ(player_->message(),
              "This replay was recorded with another game: Different releases: you run v0.2.0, the replay runs "
              "v0.1.0. Both players need the same release. A replay plays back only with the same program, disc, "
              "mods and settings.");
    EXPECT_EQ(game_.ticks, 0u);
    EXPECT_EQ(menu_opened_, 1) << "the refusal shows on the versus tab";
    EXPECT_EQ(cheats_locked(), 1) << "also when refused";
    manifest_free_files(other.get());

    // The same file cut inside its last record still plays, up to there.
    std::string bytes = test_support::read_text_file(path);
    test_support::write_text_file(path, bytes.substr(0, bytes.size() - 5));
    game_ = Game{};
    out = test_support::capture_stdout([&] { play(path, mine_.get()); });
    EXPECT_TRUE(player_->ok()) << out;
    EXPECT_EQ(player_->message(), "replay OK: 1 rounds, 10 hash checks equal (the recording stops early, at tick 300)");
}

// A recording cut where the running round's verdict had decided it (its program killed under
// the card) says the round was decided there, as the card it plays to shows.
TEST_F(RoundTrip, ARecordingCutWhereTheRunningRoundWasDecidedSaysSo) {
    const std::string path = record();
    const std::string bytes = test_support::read_text_file(path);
    test_support::write_text_file(path, bytes.substr(0, bytes.size() - 5));
    decided_round_ = 2;
    const std::string out = test_support::capture_stdout([&] { play(path, mine_.get()); });
    EXPECT_TRUE(player_->ok()) << out;
    EXPECT_EQ(player_->message(), "replay OK: 1 rounds, 10 hash checks equal (the recording stops early, at tick 300; "
                                  "round 2 was decided at its verdict there)");
    decided_round_ = 0;
    game_ = Game{};
    test_support::capture_stdout([&] { play(path, mine_.get()); });
    EXPECT_EQ(player_->message(), "replay OK: 1 rounds, 10 hash checks equal (the recording stops early, at tick 300)")
        << "outside a decided round nothing more";
}

// One mod, "Tiles" 1.0, of files of 10 bytes at these paths; the last `changed` of
// them hold the digest `digits`, the others one both sides share.
void add_tiles_mod(GameManifest* m, const std::vector<std::string>& paths, size_t changed, int digits) {
    m->mods_enabled = 1;
    m->mod_count = 1;
    ManifestMod& mod = m->mods[0];
    mod = ManifestMod{};
    std::snprintf(mod.folder, sizeof mod.folder, "tiles");
    std::snprintf(mod.name, sizeof mod.name, "Tiles");
    std::snprintf(mod.version, sizeof mod.version, "1.0");
    std::snprintf(mod.digest, sizeof mod.digest, "%064d", digits);
    mod.file_count = static_cast<int32_t>(paths.size());
    mod.total_size = 10 * paths.size();
    mod.files = new std::vector<ManifestFile>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ManifestFile& f = (*mod.files)[i];
        f.path = paths[i];
        f.size = 10;
        std::snprintf(f.sha256, sizeof f.sha256, "%064d", i + changed >= paths.size() ? digits : 3);
    }
}

// A mod whose files changed since the recording: the refusal names the mod, and when
// the recording holds the mod's file lines (they fit its record), the lines under it
// name the files, each whole however long its path, then count the files the
// comparison did not name; a recording without them says it kept no list.
TEST_F(RoundTrip, AModWithAChangedFileIsNamedWithTheFileInTheRefusal) {
    const std::string kLong = "textures/monsters/the gatekeeper/skin with a long name ";
    std::vector<std::string> many;
    for (int i = 0; i < 8; ++i) many.push_back(kLong + std::to_string(i) + ".png");
    std::string deep = "textures/";
    for (int i = 0; i < 7; ++i) deep += "les créatures de la porte de l'est, numéro " + std::to_string(i) + "/";
    deep += "peau é.png";
    ASSERT_GT(deep.size(), 259u);
    auto refusal = [](int files) {
        return "This replay was recorded with another game: Mod \"Tiles\" (1.0 on both sides) has different files (" +
               std::to_string(files) + " file(s) on your side, " + std::to_string(files) +
               " on the replay's). A replay plays back only with the same program, disc, mods and settings.";
    };
    auto differs = [](const std::string& path) {
        return "Mod \"Tiles\": " + path + " differs (10 bytes on your side, 10 on the replay's).";
    };
    using Lines = std::vector<std::string>;
    const Lines no_list = {"The replay kept no list of this mod's files (it was too long for the recording), so "
                           "the files that differ cannot be named."};
    struct Case {
        bool files_fit;
        std::vector<std::string> paths;
        size_t changed;
        Lines lines;
    } cases[] = {
        {true, {"tex/a.png", "tex/b.png"}, 1, {differs("tex/b.png")}},
        {true, {"tex/a.png", deep}, 1, {differs(deep)}},
        {false, {"tex/a.png", "tex/b.png"}, 1, no_list},
        // Eight files differ: the comparison names six and counts two.
        {true, many, 8,
         {differs(many[0]), differs(many[1]), differs(many[2]), differs(many[3]), differs(many[4]), differs(many[5]),
          "2 more file(s) of the mod differ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        manifest_free_files(mine_.get());
        add_tiles_mod(mine_.get(), c.paths, c.changed, 4);
        auto changed = manifest("v0.1.0");
        add_tiles_mod(changed.get(), c.paths, c.changed, 5);
        files_fit_ = c.files_fit;
        const std::string path = record();
        std::string out = test_support::capture_stdout([&] { play(path, changed.get()); });
        EXPECT_EQ(player_->state(), kReplayPlayRefused) << out;
        EXPECT_EQ(player_->message(), refusal(static_cast<int>(c.paths.size()))) << out;
        EXPECT_EQ(player_->refusal_lines(), c.lines) << out;
        // Each file line marks its path, for a page that breaks it only between folders.
        ASSERT_EQ(player_->refusal_paths().size(), player_->refusal_lines().size());
        for (size_t i = 0; i < c.lines.size() && i < player_->refusal_lines().size(); ++i) {
            const std::string& line = player_->refusal_lines()[i];
            const TextSpan marked = player_->refusal_paths()[i];
            const std::string prefix = "Mod \"Tiles\": ";
            const size_t after = line.find(" differs (");
            const std::string named = line.rfind(prefix, 0) == 0 && after != std::string::npos
                                          ? line.substr(prefix.size(), after - prefix.size())
                                          : std::string();
            EXPECT_EQ(line.substr(marked.begin, marked.end - marked.begin), named) << line;
        }
        game_ = Game{};
        out = test_support::capture_stdout([&] { play(path, mine_.get()); });
        EXPECT_TRUE(player_->ok()) << "the same mods play it, with or without the file lines: " << out;
        EXPECT_TRUE(player_->refusal_lines().empty());
        ASSERT_EQ(std::filesystem::remove(path), true);
        manifest_free_files(changed.get());
    }
}

// A file this side's check could not take (its path inside the mod past what the check sends)
// is named under the refusal, as the online check page names it, and on the console.
TEST_F(RoundTrip, AModFileThisSidesCheckCannotTakeIsNamedInTheRefusal) {
    const std::string cannot = "The files of the mod \"Tiles\" cannot all be read: tex/.../b.png has a path of 1500 "
                               "bytes inside the mod, more than the 1399 the game check sends.";
    manifest_free_files(mine_.get());
    add_tiles_mod(mine_.get(), {"tex/a.png", "tex/b.png"}, 1, 4);
    const std::string path = record();
    auto incomplete = manifest("v0.1.0");
    add_tiles_mod(incomplete.get(), {"tex/a.png"}, 0, 0);
    build_error_ = cannot;
    const std::string out = test_support::capture_stdout([&] { play(path, incomplete.get()); });
    EXPECT_EQ(player_->state(), kReplayPlayRefused) << out;
    EXPECT_EQ(player_->message().rfind("This replay was recorded with another game: Mod \"Tiles\" (1.0 on both "
                                       "sides) has different files (1 file(s) on your side, 2 on the replay's).",
                                       0),
              0u)
        << player_->message();
    ASSERT_FALSE(player_->refusal_lines().empty()) << out;
    EXPECT_EQ(player_->refusal_lines().back(), cannot) << out;
    EXPECT_NE(out.find("[replay]   Mods: " + cannot + "\n"), std::string::npos) << out;
    manifest_free_files(incomplete.get());
    ASSERT_EQ(std::filesystem::remove(path), true);
}

// The longest first difference, the mods' load order with long names in letters of two
// bytes, is named whole in the refusal.
TEST_F(RoundTrip, AModsLoadOrderOfLongNamesIsNamedWholeInTheRefusal) {
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 47; ++k) names[i] += "\xC3\xA9";  // e acute, 94 bytes
        names[i] += static_cast<char>('a' + i);
    }
    auto set_mods = [&](GameManifest* m, int first) {
        m->mods_enabled = 1;
        m->mod_count = 2;
        for (int i = 0; i < 2; ++i) {
            ManifestMod& mod = m->mods[i];
            mod = ManifestMod{};
            const int which = (first + i) % 2;
            std::snprintf(mod.folder, sizeof mod.folder, "mod%d", which);
            std::snprintf(mod.name, sizeof mod.name, "%s", names[which].c_str());
            std::snprintf(mod.version, sizeof mod.version, "1.0");
            std::snprintf(mod.digest, sizeof mod.digest, "%064d", which);
        }
    };
    manifest_free_files(mine_.get());
    set_mods(mine_.get(), 1);
    auto reordered = manifest("v0.1.0");
    set_mods(reordered.get(), 0);
    const std::string path = record();
    const std::string out = test_support::capture_stdout([&] { play(path, reordered.get()); });
    EXPECT_EQ(player_->state(), kReplayPlayRefused) << out;
    const std::string order = "\"" + names[0] + "\", \"" + names[1] + "\"";
    const std::string back = "\"" + names[1] + "\", \"" + names[0] + "\"";
    EXPECT_EQ(player_->message(), "This replay was recorded with another game: The mods are in a different load "
                                  "order: yours " + order + "; the replay's " + back +
                                  " (Settings > Mods). A replay plays back only with the same program, disc, mods "
                                  "and settings.")
        << out;
    ASSERT_EQ(std::filesystem::remove(path), true);
}

// A program killed right after a round's result leaves the pads that led to it:
// the playback reaches the result and finds it the same.
TEST_F(RoundTrip, ACopyKilledRightAfterARoundsResultPlaysToThatResult) {
    const std::string path = record(kTicks, true);
    const std::string out = test_support::capture_stdout([&] { play(path, mine_.get()); });
    EXPECT_EQ(player_->data().input_end_tick, kRoundEndTick);
    EXPECT_TRUE(player_->ok()) << out;
    EXPECT_EQ(player_->message(), "replay OK: 1 rounds, 5 hash checks equal (the recording stops early, at tick 160)");
    EXPECT_EQ(player_->exit_code(), kReplayExitOk);
}

// A round that ended by a leave (its side closed after the verdict, and scored the round
// then, after its last recorded tick) or by a kill (after the verdict, before the round's
// end): the playback stops at the recording's end, no tick further, and scores the round
// there as the versus core's close did, to the recorded result or to none.
TEST_F(RoundTrip, ARoundEndedByALeaveOrAKillIsPlayedToTheRecordingsEndAndScoredThere) {
    const struct {
        const char* what;
        bool leave;
        uint32_t ends_at;  // the recording's last tick, plus one
        const char* message;
    } cases[] = {
        {"a leave after the verdict, the round scored at the close", true, kRoundEndTick,
         "replay OK: 1 rounds, 5 hash checks equal"},
        {"a kill after the verdict, before the round's end", false, 150,
         "replay OK: 0 rounds, 5 hash checks equal (the recording stops early, at tick 150; round 1 was decided at its "
         "verdict there)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game_ = Game{};
        closed_at_.clear();
        forfeit_at_ = c.leave ? 100 : UINT32_MAX;
        closed_at_result_ = c.leave;
        killed_at_ = c.leave ? UINT32_MAX : c.ends_at;
        decided_round_ = 1;
        std::string path;
        test_support::capture_stdout([&] { path = record(); });
        const std::string out = test_support::capture_stdout([&] { play(path, mine_.get()); });
        EXPECT_EQ(player_->data().input_end_tick, c.ends_at) << out;
        EXPECT_EQ(game_.ticks, c.ends_at) << "no tick past the recording's end\n" << out;
        EXPECT_EQ(closed_at_, std::vector<uint32_t>{c.ends_at}) << out;
        EXPECT_TRUE(player_->ok()) << out;
        EXPECT_EQ(player_->message(), c.message) << out;
        std::filesystem::remove(path);
    }
    decided_round_ = 0;
}

// Without memory for the recorded game check or for the comparison the playback is
// refused with a sentence, and nothing plays.
TEST_F(RoundTrip, NoMemoryForTheGameCheckRefusesThePlayback) {
    const std::string path = record();
    for (const int32_t failing : {1, 2}) {
        SCOPED_TRACE(failing == 1 ? "the recorded check" : "the comparison");
        game_ = Game{};
        platform::alloc_fail_at(failing);
        const std::string out = test_support::capture_stdout([&] { play(path, mine_.get()); });
        platform::alloc_fail_at(0);
        EXPECT_EQ(player_->state(), kReplayPlayRefused) << out;
        EXPECT_EQ(player_->message(), "out of memory");
        EXPECT_EQ(player_->exit_code(), kReplayExitRefused);
        EXPECT_EQ(game_.ticks, 0u);
        EXPECT_NE(out.find("[replay] refused: out of memory\n"), std::string::npos) << out;
        player_->release();
    }
}

}  // namespace

namespace {

// Every prefix and many damaged copies of a recorded file are either read (cut
// files as truncated) or refused with a sentence; none is read past its end.
TEST_F(RoundTrip, EveryCutAndDamagedCopyIsReadOrRefusedWithASentence) {
    const std::string text = test_support::read_text_file(record());
    const std::vector<uint8_t> file(text.begin(), text.end());
    for (size_t n = 0; n <= file.size(); ++n) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        ReplayData d;
        std::string error;
        if (replay_parse(cut.data(), cut.size(), &d, error)) {
            EXPECT_LE(d.input_end_tick, kTicks) << n;
            EXPECT_EQ(d.has_end, n == file.size()) << n;  // the end record is the last one
        } else {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    uint32_t x = 0x2545F491;
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> damaged = file;
        for (int k = 0; k < 3; ++k) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            damaged[x % damaged.size()] ^= static_cast<uint8_t>(1u << (x >> 29));
        }
        ReplayData d;
        std::string error;
        if (!replay_parse(damaged.data(), damaged.size(), &d, error)) {
            EXPECT_FALSE(error.empty()) << i;
        }
    }
}

}  // namespace
