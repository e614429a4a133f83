// The battle's skip-results hook under replay playback, through the links the
// replay program fills: the recorded answer stands in during the battle and the
// slot gets back what it held, unless another module put its own hook there since.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "port/core/src/game/state/battle_state.h"
#include "port/src/mods/manifest.h"
#include "port/src/replay/replay_options.h"
#include "port/src/replay/replay_player.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/session/replay_hooks.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint32_t kTicks = 120;
constexpr uint32_t kBattleFirst = 10, kBattleEnd = 60;  // the battle scene's ticks
constexpr uint32_t kOtherHookTick = 30;

int32_t scene_at(uint32_t tick) { return tick >= kBattleFirst && tick < kBattleEnd ? kReplayBattleScene : 0; }

// The versus core's hook of an online session, installed in the middle of the battle.
int32_t versus_core_hook() { return 1; }

class ReplayResultsHook : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = (replay_register_settings(), true);
        (void)registered;
        saved_hook_ = battle_state().battle_skip_results_hook;
        battle_state().battle_skip_results_hook = nullptr;  // a playback has no hook of its own
        *mine_ = GameManifest{};
        mine_->format = kManifestFormat;
        std::snprintf(mine_->version, sizeof mine_->version, "v0.1.0");
        std::snprintf(mine_->program_sha256, sizeof mine_->program_sha256, "%064d", 7);
        std::snprintf(mine_->platform, sizeof mine_->platform, "linux");
        std::snprintf(mine_->disc_sha256, sizeof mine_->disc_sha256, "%064d", 8);
    }
    void TearDown() override {
        manifest_free_files(mine_.get());
        battle_state().battle_skip_results_hook = saved_hook_;
    }

    // A recording whose battle had the online session's hook, answering 1.
    std::string record() {
        ReplayRecorder recorder;
        recorder.set_folder(dir_.file("replays"));
        ReplayRecorderLinks links;
        links.lockstep = [&](ReplayLockstepInfo* info) {
            if (info) info->next_tick = recorder.tick();
            return true;
        };
        links.game = [&](ReplayGameInfo* g) { g->scene = scene_at(recorder.tick()); };
        links.versus = [](ReplayVersusInfo* v) {
            v->round = 1;
            v->results_hook_set = true;
            v->results_hook_answer = 1;
        };
        links.manifest_text = [&](bool with_files, size_t* length) {
            return manifest_to_text(*mine_, with_files, length);
        };
        recorder.set_links(links);
        recorder.arm(0);
        for (uint32_t t = 0; t < kTicks; ++t) {
            recorder.tick_hook();
            if (t == 0) recorder.round_start(0, 1);
            const online::LockstepPad pads[2] = {};
            recorder.capture_pads(pads);
            recorder.frame_end();
        }
        EXPECT_TRUE(recorder.stop(nullptr));
        return recorder.path();
    }

    // Plays the recording with the program's hook links; from kOtherHookTick on, the
    // slot holds the versus core's hook when other_hook says so.
    void play(const std::string& path, bool other_hook) {
        ReplayPlayer player;
        ReplayPlayerLinks links;
        uint32_t tick = 0;
        links.game = [&](ReplayGameInfo* g) { g->scene = scene_at(tick); };
        links.frame_counter = [&] { return tick; };
        links.manifest_poll = [this](const GameManifest** m, std::string*) {
            *m = mine_.get();
            return static_cast<int>(kManifestDone);
        };
        links.start_next_round = [] { return true; };
        replay_results_hook_links(&links);
        player.set_links(links);
        player.load(path);
        test_support::capture_stdout([&] {
            for (int frame = 0; frame < 400 && player.state() != kReplayPlayVerdict; ++frame) {
                player.pump();
                if (player.state() != kReplayPlayPlaying) continue;
                tick = player.tick();
                player.tick_hook();
                if (tick == kBattleFirst) in_battle_ = battle_state().battle_skip_results_hook;
                if (other_hook && tick == kOtherHookTick) battle_state().battle_skip_results_hook = versus_core_hook;
                player.tick_end();
            }
        });
        EXPECT_EQ(player.state(), kReplayPlayVerdict) << player.message();
        player.release();
    }

    test_support::TempDir dir_;
    std::unique_ptr<GameManifest> mine_ = std::make_unique<GameManifest>();
    BattleQueryHook saved_hook_ = nullptr;
    BattleQueryHook in_battle_ = nullptr;
};

TEST_F(ReplayResultsHook, TheRecordedAnswerStandsInForTheBattleAndTheEmptySlotComesBack) {
    play(record(), false);
    ASSERT_NE(in_battle_, nullptr) << "the recorded answer 1 stands in for the missing hook";
    EXPECT_EQ(in_battle_(), 1);
    EXPECT_EQ(battle_state().battle_skip_results_hook, nullptr) << "after the battle the slot is empty again";
}

TEST_F(ReplayResultsHook, AHookAnotherModuleInstalledDuringTheBattleIsLeftInPlace) {
    play(record(), true);
    EXPECT_NE(in_battle_, nullptr);
    EXPECT_EQ(battle_state().battle_skip_results_hook, versus_core_hook)
        << "playback put back its saved empty slot over the versus core's hook";
}

}  // namespace
