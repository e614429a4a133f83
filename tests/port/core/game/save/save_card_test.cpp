// Saving the game on the memory card and loading it back: the file's size and layout,
// a byte-for-byte round trip through a fresh card session, and a damaged save.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/card/card_api.h"
#include "platform/card/card_write_failure.h"
#include "platform/os/os_files.h"
#include "platform/base/byte_order.h"
#include "platform/start/platform.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/save/card_op.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/save_convert.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/failing_disk.h"
#include "tests/support/game_pad_frames.h"
#include "tests/support/player_permissions.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_tables.h"

namespace fs = std::filesystem;

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB, test_support::pad_buttons::kLeft;
constexpr size_t kGciHeader = 64;

class SaveCard : public ::testing::Test {
protected:
    void SetUp() override {
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user_.c_str();
        CARDInit("GQWE", "Z9");
        game_config_init();
        monster_flags_reset();
        game_mission_counts[0] = 22;
        save_new_game();
    }
    void TearDown() override {
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = nullptr;
    }

    // One frame of pad input: the buttons are pressed this frame (held before: nothing).
    void pad_frame(uint16_t buttons) {
        PadSettings& s = pad_settings();
        s.queue[s.write_index] = PadQueueEntry{};
        s.queue[s.write_index].status[0].buttons = buttons;
        s.write_index = static_cast<uint8_t>((s.write_index + 1) % s.queue_length);
        ++s.count;
        pad_take_queued();
        pad_state_renew();
    }

    // Runs a machine frame by frame; `answer` gives the buttons of each frame from the state.
    // The mount sequence completes within the first frame, so state 1 is never seen between frames.
    template <typename Step, typename Answer>
    int32_t run(Step step, Answer answer, std::vector<int32_t>* states = nullptr) {
        card_prepare();
        save_get_card_work().state = 0;
        for (int frame = 0; frame < 200; ++frame) {
            const int32_t state = save_get_card_work().state;
            if (states != nullptr && (states->empty() || states->back() != state)) states->push_back(state);
            pad_frame(answer(state));
            const int32_t result = step();
            if (result != kCardStepRunning) return result;
        }
        return -1;
    }

    fs::path save_file() const {
        for (const auto& entry : fs::recursive_directory_iterator(user_))
            if (entry.is_regular_file() && entry.path().filename().string().find("Talvor_QZ") != std::string::npos)
                return entry.path();
        return {};
    }

    int32_t save_game() {
        return run([] { return card_save_step(0); },
                   [](int32_t state) { return state == 6 || state == 25 ? kA : 0u; });
    }

    // Saves through a failing write: yes to the overwrite question, then the error
    // state's message is read and left with a fresh press of A (the one of state 6 is
    // still held).
    int32_t save_through_error(std::vector<int32_t>* states, int32_t* message) {
        int frame_in_prompt = 0, frames_in_error = 0;
        return run([] { return card_save_step(0); },
                   [&](int32_t state) -> uint32_t {
                       if (state == 21) return ++frame_in_prompt == 2 ? kLeft : frame_in_prompt == 3 ? kA : 0u;
                       if (state == 23) {
                           *message = save_get_card_work().message;
                           return ++frames_in_error % 2 == 0 ? kA : 0u;
                       }
                       return state == 6 ? kA : 0u;
                   },
                   states);
    }

    test_support::TempDir tmp_;
    std::string user_ = tmp_.path();
    test_support::GamePadFrames pads_;  // the queue of pad_frame, given back after the test
};

TEST_F(SaveCard, SavingOnAnEmptyCardCreatesTheFileAndLoadingRestoresTheContext) {
    save_set_gold(123456);
    save_set_story(0);
    skill_card_set(3, 17);
    std::vector<int32_t> states;
    ASSERT_EQ(run([] { return card_save_step(0); },
                  [](int32_t state) { return state == 6 || state == 25 ? kA : 0u; }, &states),
              kCardStepFinished);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 4, 6, 8, 25, 10}));

    const fs::path file = save_file();
    ASSERT_FALSE(file.empty());
    const std::vector<uint8_t> gci = card_test::read_bytes(file);
    ASSERT_EQ(gci.size(), kGciHeader + kSaveFileSizeOnCard);
    const uint8_t* image = gci.data() + kGciHeader;
    EXPECT_STREQ(reinterpret_cast<const char*>(image), "Talvor!");
    EXPECT_STREQ(reinterpret_cast<const char*>(image + 32), "The Marrowgate Kingdom");
    EXPECT_EQ(platform::load_le16(image + kSaveVersionAt), 3);
    EXPECT_EQ(std::memcmp(image + kSaveLayoutAt, "QZML", 4), 0);
    EXPECT_EQ(platform::load_le16(image + kSaveLayoutAt + 4), 10000);
    EXPECT_EQ(platform::load_le32(image + kSaveLayoutAt + 8), 279488u);
    const uint8_t* data = image + kSaveHeaderBytes;
    EXPECT_EQ(platform::load_le16(image + kSaveChecksumAt), save_checksum_data(data, 279488));
    EXPECT_EQ(platform::load_le32(data + 632), 123456u);
    uint32_t size = 0;
    const uint8_t* ctx = save_get_ctx(&size);
    EXPECT_EQ(std::memcmp(data, ctx, kSaveCtxSlotOffset), 0);
    for (uint32_t i = kSaveCtxSlotOffset; i < size; ++i) ASSERT_EQ(data[i], 0) << i;  // the slot is saved as zeros
    const std::vector<uint8_t> saved(ctx, ctx + kSaveCtxSlotOffset);

    // A new session: the card opened again, another game in memory, then the load.
    platform::card::card_api_reset_for_tests();
    CARDInit("GQWE", "Z9");
    save_new_game();
    ASSERT_NE(save_get_gold(), 123456u);
    states.clear();
    ASSERT_EQ(run([] { return card_load_step(); }, [](int32_t state) { return state == 25 ? kA : 0u; }, &states),
              kCardStepFinished);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 3, 25, 10}));
    EXPECT_EQ(std::memcmp(save_get_ctx(nullptr), saved.data(), saved.size()), 0);
    EXPECT_EQ(save_get_gold(), 123456u);
    EXPECT_EQ(skill_card_get(3), 17);
}

TEST_F(SaveCard, ASecondSaveAsksToOverwrite) {
    ASSERT_EQ(save_game(), kCardStepFinished);
    std::vector<int32_t> states;
    // The prompt starts on no: left chooses yes, then A confirms.
    int frame_in_prompt = 0;
    ASSERT_EQ(run([] { return card_save_step(0); },
                  [&](int32_t state) -> uint32_t {
                      if (state == 21) return ++frame_in_prompt == 2 ? kLeft : frame_in_prompt == 3 ? kA : 0u;
                      return state == 25 ? kA : 0u;
                  },
                  &states),
              kCardStepFinished);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 21, 8, 25, 10}));
    // Refusing the overwrite leaves with nothing written.
    states.clear();
    int frame = 0;
    ASSERT_EQ(run([] { return card_save_step(0); },
                  [&](int32_t state) { return state == 21 && ++frame % 2 == 0 ? kB : 0u; }, &states),
              kCardStepFinished);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 21, 11}));
}

// A card folder the player may not write is no damaged card: a new save and an
// overwrite both end in "The game could not be saved." (1608), never in the damaged
// card's message (1596), and the earlier save is left as it was.
TEST_F(SaveCard, AReadOnlyCardFolderCouldNotBeSavedToAndIsNotCalledDamaged) {
    constexpr int32_t kCouldNotBeSaved = 1608;
    for (const bool earlier_save : {false, true}) {
        SCOPED_TRACE(earlier_save ? "over an earlier save" : "a new save");
        test_support::TempDir user;
        const fs::path folder = fs::path(user.path()) / "USA" / "Card A";
        fs::create_directories(folder);
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user.path().c_str();
        CARDInit("GQWE", "Z9");
        if (earlier_save) {
            ASSERT_EQ(save_game(), kCardStepFinished);
        }
        std::vector<uint8_t> before;
        if (earlier_save) before = card_test::read_bytes(fs::directory_iterator(folder)->path());
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        std::vector<int32_t> states;
        int32_t message = 0;
        int32_t result = 0;
        {
            const test_support::PlayerPermissions as_a_player;
            ASSERT_TRUE(as_a_player.holds()) << "folder permissions must hold for the test";
            result = save_through_error(&states, &message);
        }
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(result, kCardStepFinished);
        EXPECT_EQ(states, earlier_save ? (std::vector<int32_t>{0, 2, 21, 8, 23, 11})
                                       : (std::vector<int32_t>{0, 2, 4, 6, 23, 11}));
        EXPECT_EQ(message, kCouldNotBeSaved);
        if (earlier_save) EXPECT_EQ(card_test::read_bytes(fs::directory_iterator(folder)->path()), before);
        else EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator()) << "no file was made";
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user_.c_str();
        CARDInit("GQWE", "Z9");
    }
}

// A disk that is full or over its quota is no damaged card either: a new save is told
// that the card is full (1601), a save over a save that it could not be saved (1608),
// never the damaged card's message (1596).
TEST_F(SaveCard, AFullDiskIsAFullCardAndNotADamagedOne) {
    const struct {
        const char* what;
        bool earlier_save;
        int error;
        int32_t message;
        std::vector<int32_t> states;
    } cases[] = {
        {"a new save on a full disk", false, ENOSPC, 1601, {0, 2, 4, 6, 23, 11}},
        {"a new save over the quota", false, EDQUOT, 1601, {0, 2, 4, 6, 23, 11}},
        {"a save over a save on a full disk", true, ENOSPC, 1608, {0, 2, 21, 8, 23, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir user;
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user.path().c_str();
        CARDInit("GQWE", "Z9");
        if (c.earlier_save) {
            ASSERT_EQ(save_game(), kCardStepFinished);
        }
        std::vector<int32_t> states;
        int32_t message = 0;
        int32_t result = 0;
        {
            const test_support::FailingDisk full(c.error);
            result = save_through_error(&states, &message);
        }
        EXPECT_EQ(result, kCardStepFinished);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(message, c.message);
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user_.c_str();
        CARDInit("GQWE", "Z9");
    }
}

// The save's data lands and the disk fills before its icon and comment are written:
// the save is there for the next load, so the box says the game was saved (1607), as
// the notice beside it does, never that it could not be saved or that the card is
// damaged; a first save and one over a save alike.
TEST_F(SaveCard, ASaveWhoseDataLandedIsSavedThoughItsIconAndCommentAreNot) {
    for (const bool earlier_save : {false, true}) {
        SCOPED_TRACE(earlier_save ? "over an earlier save" : "a first save");
        test_support::TempDir user;
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user.path().c_str();
        CARDInit("GQWE", "Z9");
        if (earlier_save) {
            ASSERT_EQ(save_game(), kCardStepFinished);
        }
        save_set_gold(4321);
        // The disk fills the moment the data has landed.
        platform::card::set_write_done_hook([](const std::string&) { platform::os::fail_flushes_for_tests(ENOSPC); });
        std::vector<int32_t> states;
        int32_t message = 0;
        int frame_in_prompt = 0, frames_saved = 0;
        const int32_t result = run([] { return card_save_step(0); },
                                   [&](int32_t state) -> uint32_t {
                                       if (state == 21)
                                           return ++frame_in_prompt == 2 ? kLeft : frame_in_prompt == 3 ? kA : 0u;
                                       if (state == 23 || state == 25) {
                                           message = save_get_card_work().message;
                                           return ++frames_saved % 2 == 0 ? kA : 0u;
                                       }
                                       return state == 6 ? kA : 0u;
                                   },
                                   &states);
        platform::card::set_write_done_hook(nullptr);
        platform::os::fail_flushes_for_tests(0);
        EXPECT_EQ(result, kCardStepFinished);
        EXPECT_EQ(states, earlier_save ? (std::vector<int32_t>{0, 2, 21, 8, 25, 10})
                                       : (std::vector<int32_t>{0, 2, 4, 6, 8, 25, 10}));
        EXPECT_EQ(message, 1607);
        save_set_gold(0);
        ASSERT_EQ(run([] { return card_load_step(); }, [](int32_t state) { return state == 25 ? kA : 0u; }),
                  kCardStepFinished);
        EXPECT_EQ(save_get_gold(), 4321) << "the next load finds the save";
        platform::card::card_api_reset_for_tests();
        platform::mutable_config().userPath = user_.c_str();
        CARDInit("GQWE", "Z9");
    }
}

// Deleting a damaged save that the disk cannot move aside: the box says what the game
// says of a save the card cannot take for that cause, the card is full (1601) on a
// full disk or over the quota, the game could not be saved (1608) in a folder that
// refuses writes, never that the card is damaged (1596); the save is still there.
TEST_F(SaveCard, AFailedDeleteIsToldByItsCauseAndNotAsADamagedCard) {
    ASSERT_EQ(save_game(), kCardStepFinished);
    const fs::path file = save_file();
    std::vector<uint8_t> gci = card_test::read_bytes(file);
    gci[kGciHeader + kSaveHeaderBytes + 1000] ^= 0x40;
    card_test::write_bytes(file, gci);
    const struct {
        const char* what;
        int error;  // 0: the folder refuses writes
        int32_t message;
    } cases[] = {
        {"a full disk", ENOSPC, 1601},
        {"over the quota", EDQUOT, 1601},
        {"a read-only folder", 0, 1608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::card::card_api_reset_for_tests();
        CARDInit("GQWE", "Z9");
        std::vector<int32_t> states;
        int32_t message = 0;
        int frames_in_error = 0, frames_in_confirmation = 0;
        int32_t result = 0;
        const auto answer = [&](int32_t state) -> uint32_t {
            const CardWork& w = save_get_card_work();
            // Yes to "delete it?", then a fresh press of A on its confirmation.
            if (state == 40 && w.step == 1) return ++frames_in_confirmation % 2 == 0 ? kA : 0u;
            if (state == 40) return w.prompt_phase == 0 ? 0u : w.choice == 1 ? kA : kLeft;
            if (state == 23) {
                message = w.message;
                return ++frames_in_error % 2 == 0 ? kA : 0u;
            }
            return 0u;
        };
        if (c.error != 0) {
            const test_support::FailingDisk full(c.error);
            result = run([] { return card_load_step(); }, answer, &states);
        } else {
            fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
            {
                const test_support::PlayerPermissions as_a_player;
                ASSERT_TRUE(as_a_player.holds()) << "folder permissions must hold for the test";
                result = run([] { return card_load_step(); }, answer, &states);
            }
            fs::permissions(file.parent_path(), fs::perms::owner_all);
        }
        EXPECT_EQ(result, kCardStepCancelled);
        EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 3, 40, 41, 23, 11}));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(card_test::read_bytes(file), gci) << "the save was not deleted";
    }
}

TEST_F(SaveCard, TheSecondFormatQuestionTakesADirectly) {
    card_prepare();
    CardWork& w = save_get_card_work();
    // The first question: its yes (left, then A) asks again on the same state.
    w.state = 20;
    pad_frame(0);
    card_save_step(0);
    pad_frame(kLeft);
    card_save_step(0);
    pad_frame(kA);
    card_save_step(0);
    ASSERT_EQ(w.state, 20);
    EXPECT_EQ(w.step, 1);
    pad_frame(0);
    card_save_step(0);
    EXPECT_EQ(w.message, 1597);
    EXPECT_EQ(w.prompt_phase, 0) << "no answers on the second question";
    pad_frame(kA);
    card_save_step(0);
    EXPECT_EQ(w.state, 5) << "A formats";

    w.state = 20;
    w.step = 1;
    pad_frame(kB);
    card_save_step(0);
    EXPECT_EQ(w.state, 11) << "B leaves";
}

TEST_F(SaveCard, AFlippedByteGivesTheDamagedDataMessageAndLeavesTheContextAlone) {
    save_set_gold(777);
    ASSERT_EQ(save_game(), kCardStepFinished);
    const fs::path file = save_file();
    std::vector<uint8_t> gci = card_test::read_bytes(file);
    gci[kGciHeader + kSaveHeaderBytes + 1000] ^= 0x40;
    card_test::write_bytes(file, gci);
    platform::card::card_api_reset_for_tests();
    CARDInit("GQWE", "Z9");
    save_set_gold(5);
    int32_t message = 0;
    std::vector<int32_t> states;
    // At the damaged-data prompt: A on the chosen no goes on without loading.
    const int32_t result = run([] { return card_load_step(); },
                               [&](int32_t state) -> uint32_t {
                                   if (state != 40) return 0;
                                   message = save_get_card_work().message;
                                   return save_get_card_work().prompt_phase == 1 ? kA : 0u;
                               },
                               &states);
    EXPECT_EQ(message, 1617);
    EXPECT_EQ(result, kCardStepSkipLoad);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 3, 40, 12}));
    EXPECT_EQ(save_get_gold(), 5u);
}

// A version 3 image has its layout record only when the record says version 3 too:
// without it the game cannot know its monster cap.
TEST_F(SaveCard, AVersion3ImageWithoutItsLayoutRecordIsRefused) {
    ASSERT_EQ(save_game(), kCardStepFinished);
    CardWork& work = save_get_card_work();
    ASSERT_EQ(save_convert_loaded(&work), 1) << "the image just written";
    platform::store_le16(work.image + kSaveLayoutAt + 6, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_convert_loaded(&work), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[save] a version 3 save of another monster cap (10000) reached the game unconverted; refused\n");
}

TEST_F(SaveCard, LoadingWithoutASaveShowsTheNoFileMessage) {
    int32_t message = 0;
    const int32_t result = run([] { return card_load_step(); },
                               [&](int32_t state) -> uint32_t {
                                   if (state != 23) return 0;
                                   message = save_get_card_work().message;
                                   return kA;
                               });
    EXPECT_EQ(message, 1613);
    EXPECT_EQ(result, kCardStepCancelled);
    platform::card::CardFileInfo missing{};
    missing.chan = 0;
    missing.file_no = 3;
    EXPECT_EQ(card_close_file(&missing), 0);
}

// The error state watches the card: taken out it shows the no-card message once, put
// back it restarts at the mount; a card missing from the start counts as missing at once.
TEST_F(SaveCard, ACardTakenOutAndPutBackRestartsAtTheMount) {
    CardWork& w = save_get_card_work();
    auto step_until_error = [&] {
        for (int frame = 0; frame < 20 && !(w.state == 23 && w.message != 1593); ++frame) card_load_step();
    };
    card_prepare();
    step_until_error();
    ASSERT_EQ(w.state, 23);
    ASSERT_EQ(w.message, 1613);

    for (int round = 0; round < 2; ++round) {
        platform::card::card_api_reset_for_tests();  // out
        for (int frame = 0; frame < 3; ++frame) {
            card_load_step();
            EXPECT_EQ(w.state, 23) << "round " << round;
            EXPECT_EQ(w.message, 1593) << "round " << round;
            EXPECT_EQ(w.card_was_missing, 1) << "round " << round;
        }
        CARDInit("GQWE", "Z9");  // back in
        card_load_step();
        EXPECT_EQ(w.state, 1) << "round " << round;
        EXPECT_EQ(w.card_was_missing, 2) << "round " << round;
        step_until_error();
        EXPECT_EQ(w.message, 1613) << "round " << round;
    }

    platform::card::card_api_reset_for_tests();
    card_prepare();
    card_load_step();
    EXPECT_EQ(w.state, 23);
    EXPECT_EQ(w.message, 1593);
    EXPECT_EQ(w.card_was_missing, 1);
    CARDInit("GQWE", "Z9");
    card_load_step();
    EXPECT_EQ(w.state, 1);
}

// The operations over the title's and the debug menu's screens: a load that ends
// done hands the loaded story and mission to configuration values 4 and 5; a load
// that goes on without loading and a cancelled check leave them; each end clears
// the running operation.
TEST_F(SaveCard, CardOperationsEndDoneCancelledOrWithoutLoading) {
    test_support::SavedTables saved;
    saved.keep(game_mission_counts);
    game_mission_counts[1] = 21;
    save_set_story(1);
    save_set_mission(4);
    ASSERT_EQ(save_game(), kCardStepFinished);
    auto run_op = [&](int32_t op, auto answer) {
        card_op_start(op);
        EXPECT_EQ(card_op_get(), op);
        for (int frame = 0; frame < 200; ++frame) {
            pad_frame(answer(save_get_card_work()));
            const int32_t status = card_op_step();
            if (status != kCardOpRunning) return status;
        }
        return -1;
    };
    auto a_when = [](int32_t wanted) {
        return [wanted](const CardWork& w) -> uint32_t { return w.state == wanted && w.prompt_phase != 0 ? kA : 0u; };
    };

    save_new_game();
    game_config_set(kConfigRoute, 0);
    game_config_set(kConfigWorldMap, 0);
    EXPECT_EQ(run_op(kCardOpLoad, [](const CardWork& w) { return w.state == 25 ? kA : 0u; }), kCardOpDone);
    EXPECT_EQ(card_op_get(), kCardOpNone);
    EXPECT_EQ(game_config_get(kConfigRoute), 1u);
    EXPECT_EQ(game_config_get(kConfigWorldMap), 4u);

    // The file exists: the check's B goes back (cancelled).
    EXPECT_EQ(run_op(kCardOpCheck, [](const CardWork& w) { return w.state == 24 ? kB : 0u; }), kCardOpCancelled);
    EXPECT_EQ(card_op_get(), kCardOpNone);

    const fs::path file = save_file();
    std::vector<uint8_t> gci = card_test::read_bytes(file);
    gci[kGciHeader + kSaveHeaderBytes + 1000] ^= 0x40;
    card_test::write_bytes(file, gci);
    game_config_set(kConfigRoute, 0);
    game_config_set(kConfigWorldMap, 0);
    EXPECT_EQ(run_op(kCardOpLoad, a_when(40)), kCardOpSkipLoad);
    EXPECT_EQ(card_op_get(), kCardOpNone);
    EXPECT_EQ(game_config_get(kConfigRoute), 0u);
    EXPECT_EQ(game_config_get(kConfigWorldMap), 0u);
    EXPECT_EQ(card_op_step(), kCardOpIdle);
}

TEST_F(SaveCard, ChecksumReportsWhetherTheStoredWordMatched) {
    CardWork& work = save_get_card_work();
    card_prepare();
    std::memset(work.image + kSaveHeaderBytes, 0, work.data_size);
    EXPECT_EQ(save_checksum(&work), 0);  // the stored word was 0
    EXPECT_EQ(platform::load_le16(work.image + kSaveChecksumAt), 0x4C6B);
    EXPECT_EQ(save_checksum(&work), 1);
}

}  // namespace
