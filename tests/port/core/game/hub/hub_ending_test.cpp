// A story's end in the hub: entered at the story's ending slot (behind the
// disc's own missions, or behind a mod's new missions) the hub skips the title
// card, the briefing's block end clears the story, the game is saved on the card
// and the story's ending event plays before the title comes back. Any other
// slot opens on the title card and its block end waits for the mission.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/card/card_api.h"
#include "platform/start/platform.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/save_convert.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/event_block.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_tables.h"
#include "tests/support/sbl_heap.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEventEnd = 18;
constexpr uint32_t kFirstEndingEvent = 80100000;

class HubEnding : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user_.c_str();
        CARDInit("GQWE", "Z9");
        game_config_init();
        tables_.keep(game_mission_counts);
        mission_counts(0);
        save_new_game();
        evt_stop();
        *map_get_script() = MissionScript{};
        *map_get_script_ctx() = ScriptCtx{};
        hub_get_state() = HubState{};
        game_state().scene_next = 0;
        // Each story's ending event: one "end" command, ids 80100000, 80100010, 80100020.
        test_support::install_event_block({kEventEnd}, {0, 0, 0, 0},
                                          {kFirstEndingEvent, kFirstEndingEvent + 10, kFirstEndingEvent + 20});
        // The mission's script: a marker to the briefing's mode, then the briefing's block end.
        map_script_cmd(0)->kind = kCmdMarker;
        map_script_cmd(0)->arg.w[0] = kScriptModeBriefing;
        map_script_cmd(1)->kind = kCmdBlockEnd;
    }
    void TearDown() override {
        evt_stop();
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = nullptr;
    }

    HubState& hub() { return hub_get_state(); }

    // The game's mission counts: the disc's own, story 0's grown by a mod's new missions.
    void mission_counts(int32_t new_missions) {
        for (int32_t story = 0; story < kStoryCount; ++story)
            game_mission_counts[story] = uint8_t(kMissionRetailCount[story] + (story == 0 ? new_missions : 0));
    }

    // The hub entered at a story's mission with its script read.
    void enter(int32_t story, int32_t mission) {
        save_set_story(story);
        save_set_mission(mission);
        hub_enter(0);
        DvdRequest* none = nullptr;
        hub_script_loaded(none, 1);
    }

    // Game ticks as the scene machine runs them (the event player's step, then the
    // hub's update), answering the card's questions with A, until the hub asks for
    // the title or the limit passes. Returns the ending events seen running.
    std::vector<uint32_t> run_to_title(int32_t limit) {
        std::vector<uint32_t> events;
        for (int32_t tick = 0; tick < limit && game_state().scene_next != kSceneTitle; ++tick) {
            const int32_t card = save_get_card_work().state;
            pads_.frame(card == 6 || card == 25 ? test_support::pad_buttons::kA : 0);
            if (evt_is_running()) {
                const uint32_t id = events_installed_ids()[evt_player().script];
                if (events.empty() || events.back() != id) events.push_back(id);
                if (!evt_run()) evt_stop();
            }
            hub_update();
        }
        return events;
    }

    fs::path save_file() const {
        if (!fs::exists(user_)) return {};
        for (const auto& entry : fs::recursive_directory_iterator(user_))
            if (entry.is_regular_file() && entry.path().filename().string().find("Talvor_QZ") != std::string::npos)
                return entry.path();
        return {};
    }

    test_support::SavedTables tables_;
    test_support::TempDir tmp_;
    std::string user_ = tmp_.path();
    test_support::GamePadFrames pads_;
};

TEST_F(HubEnding, TheEndingSlotClearsTheStorySavesAndPlaysTheEndingEvent) {
    struct Case {
        const char* name;
        int32_t new_missions;  // of story 0, from a mod (0: the disc alone)
        int32_t story, mission;
    };
    const Case cases[] = {
        {"story 0 on the disc alone", 0, 0, 22},
        {"story 2 on the disc alone", 0, 2, 10},
        {"story 0 behind two new missions", 2, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        static int32_t new_missions;
        new_missions = c.new_missions;
        mission_counts(c.new_missions);
        test_support::FakePortServices port;
        if (c.new_missions > 0)
            port.services.mission_is_ending = [](int32_t story, int32_t slot) {
                return story == 0 && slot == 22 + new_missions ? 1 : 0;
            };
        enter(c.story, c.mission);
        EXPECT_EQ(hub().host.state, kHubMenu) << "no title card at the ending";

        const std::vector<uint32_t> events = run_to_title(400);
        EXPECT_EQ(events, std::vector<uint32_t>{kFirstEndingEvent + uint32_t(c.story) * 10});
        EXPECT_EQ(game_state().scene_next, kSceneTitle);
        EXPECT_EQ(game_state().config[kConfigTitle], 1u);
        EXPECT_EQ(save_get_cleared(), 1 << c.story);
        EXPECT_EQ(save_get_flags() & kSaveWaiting, 0u) << "the ending's wait is over";

        // The card holds the cleared story.
        const fs::path file = save_file();
        ASSERT_FALSE(file.empty());
        const std::vector<uint8_t> gci = card_test::read_bytes(file);
        ASSERT_EQ(gci.size(), 64 + kSaveFileSizeOnCard);
        const uint8_t* data = gci.data() + 64 + kSaveHeaderBytes;
        EXPECT_EQ(std::memcmp(data, save_get_ctx(nullptr), kSaveCtxSlotOffset), 0);
        fs::remove_all(user_);
    }
}

// A disc without the story's ending event (the test disc) says so in a line, and the
// title follows as it would after the event.
TEST_F(HubEnding, AnEndingEventMissingFromTheDiscIsSaidAndTheTitleFollows) {
    test_support::install_event_block({kEventEnd}, {0, 0}, {kFirstEndingEvent + 1});
    std::vector<uint32_t> events;
    const std::string err = test_support::capture_output(2, [&] {
        enter(2, 10);
        events = run_to_title(400);
    });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(game_state().scene_next, kSceneTitle);
    EXPECT_NE(err.find("[hub] the ending event 80100020 of story 2 is not on this disc: the title follows\n"),
              std::string::npos)
        << err;
    fs::remove_all(user_);
}

// Before the ending, a mod's new mission is an ordinary mission: the title card
// shows and the block end waits for the player's start.
TEST_F(HubEnding, ANewMissionBeforeTheMovedEndingIsAnOrdinaryMission) {
    mission_counts(2);
    test_support::FakePortServices port;
    port.services.mission_is_ending = [](int32_t story, int32_t slot) { return story == 0 && slot == 24 ? 1 : 0; };
    enter(0, 22);
    EXPECT_EQ(hub().host.state, kHubTitleCard);
    hub().host.state = kHubMenu;
    run_to_title(30);
    EXPECT_NE(game_state().scene_next, kSceneTitle);
    EXPECT_EQ(save_get_cleared(), 0);
    EXPECT_TRUE(save_get_flags() & kSaveStoryMission) << "the briefing is over and the mission waits";
    EXPECT_TRUE(save_file().empty()) << "nothing is saved";
}

}  // namespace
