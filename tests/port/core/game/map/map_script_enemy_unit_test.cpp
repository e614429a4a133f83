// The command that brings an enemy unit onto the map: it spans two records (the
// second is data, never run), builds the unit from its bytes, waits only for the
// picture loads and goes on past its data record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "tests/port/core/game/map/map_script_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int32_t kAt = 10;        // the command; its data record is 11
constexpr int32_t kSlot = 2;       // enemy map record 8 + 2
constexpr uint8_t kMarshal = 9;
constexpr uint16_t kCard = 3000;   // monster id n draws card number 3000 + n
constexpr uint8_t kShown = 7;      // set_var v0 = 7 after the pair shows that it ran

// The cases write to process-wide tables (monster flags, card numbers, skill definitions), so the
// fixture keeps one copy of each for the suite and puts them back after every case. Its members
// are public because the case table's lambdas reach them through a reference to the fixture.
class MapScriptEnemyUnit : public MapScript {
public:
    void SetUp() override {
        std::memset(static_cast<void*>(&save_ctx()), 0, sizeof(SaveCtx));
        MapScript::SetUp();
        model_test_memory();
        model_layer_forget();
        model_slot_create(8 + kSlot);
        asset_bank_forget();
        monster_flags_reset();
        // These bits go in after monster_flags_reset, not before, so that the reset cannot undo
        // them. Ids 20 to 22 are not given the bits here; they get just their card numbers.
        for (int32_t id : {200, 300, 301, 302}) monster_flags[id] |= kMonsterHasRoster | kMonsterHasDef;
        for (int32_t id : {20, 21, 22, 200, 300, 301, 302}) monster_card_numbers[id] = uint16_t(kCard + id);
        // The uses are the top three bits: 0xE123 >> 13 = 7 and 0x2000 >> 13 = 1. The low bits
        // 0x123 of the first must not reach the count.
        game_skill_defs[5].refill_uses = 0xE123;
        game_skill_defs[6].refill_uses = 0x2000;
    }
    // GoogleTest runs this once, before the first SetUp, so the copies hold the tables as they
    // were before this fixture's edits.
    static void SetUpTestSuite() {
        saved_flags_.assign(std::begin(monster_flags), std::end(monster_flags));
        saved_cards_.assign(std::begin(monster_card_numbers), std::end(monster_card_numbers));
        saved_skills_.assign(std::begin(game_skill_defs), std::end(game_skill_defs));
    }
    void TearDown() override {
        MapScript::TearDown();
        dvd_shutdown();
        asset_bank_forget();
        model_layer_forget();  // the model slot made here is not left to later tests
        std::copy(saved_flags_.begin(), saved_flags_.end(), std::begin(monster_flags));
        std::copy(saved_cards_.begin(), saved_cards_.end(), std::begin(monster_card_numbers));
        std::copy(saved_skills_.begin(), saved_skills_.end(), std::begin(game_skill_defs));
    }
    // The pair at `at`: slot, marshal level 5, marshal, monsters (3, 20), (4, 21), (6, 22);
    // then set_var v0 = 7 and a command that holds.
    Cmd enemy_at(int32_t at) {
        ctx().pc = at;
        // op() clears the first record alone. A record is 16 bytes, so offsets from 16 up write
        // into the next one, which must exist. The monsters' entries start five bytes apart, at 6,
        // 11 and 16, so the third one's level and id fall on the bytes where a command keeps its
        // kind and opcode.
        Cmd c = op(at, 41).b(3, kSlot).b(4, 5).b(5, kMarshal).b(6, 3).b(7, 20).b(11, 4).b(12, 21);
        c.b(16, 6).b(17, 22);
        // At 1022 the pair ends the script and at + 2 would be 1024, one past the last record, so
        // no follow-up is written.
        if (at + 2 < kMissionScriptCommands) op(at + 2, 28).b(2, 0).b(3, kShown);
        return c;
    }
    bool waiting() const { return (save_get_flags() & kSaveWaiting) != 0; }
    const Formation& formation() { return *formation_get(1, kSlot); }
    static std::vector<uint8_t> saved_flags_;
    static std::vector<uint16_t> saved_cards_;
    static std::vector<SkillDef> saved_skills_;
};
std::vector<uint8_t> MapScriptEnemyUnit::saved_flags_;
std::vector<uint16_t> MapScriptEnemyUnit::saved_cards_;
std::vector<SkillDef> MapScriptEnemyUnit::saved_skills_;

// The buffer is static because the read may still be queued after the return. A failed ASSERT
// leaves just this helper, not the calling case, which then runs on.
void hold_the_disc(uint32_t id) {
    static uint8_t sink[32];
    ASSERT_NE(dvd_request_read(id, 0, "hold.bin", sink, sizeof sink, 0, nullptr, nullptr), nullptr);
}

TEST_F(MapScriptEnemyUnit, BuildsTheUnitWaitsForItsLoadsAndSkipsItsDataRecord) {
    struct Case {
        const char* name;
        std::function<void(MapScriptEnemyUnit&)> set;
        std::function<void(MapScriptEnemyUnit&)> check;
    };
    const Case cases[] = {
        {"a unit in the middle of the script is built in one frame",
         [](MapScriptEnemyUnit& t) { t.enemy_at(kAt); },
         [](MapScriptEnemyUnit& t) {
             // This case makes no dvd_init call, so no load is left pending and the set-up step
             // and the finishing step fall in the same frame.
             map_script_run_frame();
             const Formation& f = t.formation();
             EXPECT_EQ(f.marshal, kMarshal);
             EXPECT_EQ(f.monster[0], 20);
             EXPECT_EQ(f.monster[1], 21);
             EXPECT_EQ(f.monster[2], 22);
             const MapUnit& r = map_units()[8 + kSlot];
             // Building the unit does not put it on the map: the record has its unit and marshal
             // but no flag such as kUnitOnMap.
             EXPECT_EQ(r.flags, 0u);
             EXPECT_EQ(r.unit, unit_get(1, kSlot));
             EXPECT_EQ(r.marshal, kMarshal);
             EXPECT_EQ(r.unit->monster[1].id, 21) << "the unit was built from the new formation";
             EXPECT_EQ(model_slot_get_id(8 + kSlot), kCard + 20);
             EXPECT_EQ(marshal_roster_get(1, kSlot)->flags, 32) << "the marshal's roster is set up";
             for (int32_t id : {20, 21, 22}) EXPECT_EQ(monster_roster_get(1, id)->flags, 40) << id;
             EXPECT_FALSE(t.waiting());
             // Record 10 is the command, 11 its data, 12 the set_var; the script then holds at 13.
             EXPECT_EQ(t.ctx().pc, kAt + 3) << "past the data record and the next command";
             EXPECT_EQ(t.ctx().vars[0], kShown) << "the next command ran in the same frame";
         }},
        {"the first step sets up and waits without yielding; the second goes past the data record",
         [](MapScriptEnemyUnit& t) { t.enemy_at(kAt); },
         [](MapScriptEnemyUnit& t) {
             // Waiting without a yield lets the frame come back to the same command at once, so pc
             // must stay at 10 until the second step moves it to 12.
             t.step();
             EXPECT_TRUE(t.waiting());
             EXPECT_FALSE(t.yielded());
             EXPECT_EQ(t.ctx().pc, kAt);
             EXPECT_EQ(t.formation().marshal, kMarshal);
             t.step();
             EXPECT_FALSE(t.waiting());
             EXPECT_FALSE(t.yielded());
             EXPECT_EQ(t.ctx().pc, kAt + 2);
         }},
        {"a picture load still pending holds the command without setting up again",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(kAt);
             ASSERT_EQ(dvd_init(), 1);
         },
         [](MapScriptEnemyUnit& t) {
             // With the disc layer up, the reads stay queued until dvd_pump, so this frame sets
             // everything up and then yields on the command.
             map_script_run_frame();
             EXPECT_TRUE(t.waiting());
             EXPECT_TRUE(t.yielded());
             EXPECT_EQ(t.ctx().pc, kAt);
             EXPECT_NE(asset_find(kAssetGeneral, kMarshal), nullptr) << "the marshal's picture";
             for (int32_t id : {20, 21, 22}) EXPECT_NE(asset_find(kAssetPicture, id), nullptr) << id;
             formation_get(1, kSlot)->marshal = 3;  // a second set-up would write 9 again
             map_script_run_frame();
             EXPECT_EQ(t.ctx().pc, kAt);
             EXPECT_EQ(t.formation().marshal, 3);
             testing::internal::CaptureStdout();
             dvd_pump();
             testing::internal::GetCapturedStdout();
             map_script_run_frame();
             EXPECT_FALSE(t.waiting());
             EXPECT_EQ(t.ctx().vars[0], kShown) << "done in the frame after the loads";
         }},
        {"only a model load pending does not hold it",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(kAt).b(5, 58);  // no marshal: no pictures to wait for
             ASSERT_EQ(dvd_init(), 1);
             // Nothing pumps the disc in this case, so the read is still queued when the frame
             // runs, and the command must finish regardless.
             hold_the_disc(0x00000001);
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.ctx().vars[0], kShown);
         }},
        {"a data record that looks like a goto is never run",
         [](MapScriptEnemyUnit& t) { t.enemy_at(kAt).b(16, 0).b(17, 27).w(18, off(40)); },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             // Run as a goto, record 11 would send pc to record 40 and pass over the set_var at
             // 12, leaving v0 at 0.
             EXPECT_EQ(t.ctx().vars[0], kShown);
             EXPECT_EQ(t.formation().monster[2], 27) << "monster 3 is level 0, id 27";
         }},
        {"a data record that looks like a block end is never run",
         [](MapScriptEnemyUnit& t) {
             // 0xFF is monster 3's level here, but the kind of a block end if the record were run;
             // in loop mode that would send pc to 40, past the set_var.
             t.enemy_at(kAt).b(16, 0xFF);
             t.ctx().mode = kScriptModeLoop;
             t.ctx().loop_pc = 40;
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.ctx().vars[0], kShown);
         }},
        {"a data record that looks like a marker is never run",
         [](MapScriptEnemyUnit& t) {
             // As a marker this record would carry kScriptModeLoop in its word, so the check also
             // looks for the start mode being kept.
             t.enemy_at(kAt).b(16, 0x4C).w(18, kScriptModeLoop);
             t.ctx().mode = kScriptModeStart;
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.ctx().vars[0], kShown);
             EXPECT_EQ(t.ctx().mode, kScriptModeStart);
         }},
        {"ids given as 0xBA come big-endian from the data record",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(kAt).b(7, 0xBA).b(12, 0xBA).b(17, 0xBA);
             // Cmd is opened on the existing record because op() would clear it. Offsets 22 to 27
             // are bytes 6 to 11 of the data record: 0x012C = 300, 0x012D = 301, 0x012E = 302.
             Cmd{t.map_cmd(kAt)}.b(22, 0x01).b(23, 0x2C).b(24, 0x01).b(25, 0x2D).b(26, 0x01).b(27, 0x2E);
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.formation().monster[0], 300);
             EXPECT_EQ(t.formation().monster[1], 301);
             EXPECT_EQ(t.formation().monster[2], 302);
             EXPECT_EQ(model_slot_get_id(8 + kSlot), kCard + 300);
         }},
        {"0xBA on one monster only",
         [](MapScriptEnemyUnit& t) { t.enemy_at(kAt).b(12, 0xBA).b(24, 0x00).b(25, 0xC8); },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.formation().monster[0], 20);
             EXPECT_EQ(t.formation().monster[1], 200);
             EXPECT_EQ(t.formation().monster[2], 22);
         }},
        {"a missing monster gets no roster",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(kAt).b(12, 255);
             // 99 is a mark: a roster set up by the command would read 40 instead.
             monster_roster_get(1, 21)->flags = 99;
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.formation().monster[1], 0xFFFF);
             EXPECT_EQ(monster_roster_get(1, 20)->flags, 40);
             EXPECT_EQ(monster_roster_get(1, 21)->flags, 99);
             EXPECT_EQ(monster_roster_get(1, 22)->flags, 40);
         }},
        {"each card takes the top three bits of its skill's refill word",
         [](MapScriptEnemyUnit& t) { t.enemy_at(kAt).b(8, 5).b(9, 6).b(10, 255); },
         [](MapScriptEnemyUnit&) {
             map_script_run_frame();
             const CardSlot* card = monster_roster_get(1, 20)->card;
             const uint8_t got[6] = {card[0].skill, card[0].uses, card[1].skill,
                                     card[1].uses,  card[2].skill, card[2].uses};
             const uint8_t want[6] = {5, 7, 6, 1, 255, 0};
             EXPECT_TRUE(std::equal(got, got + 6, want));
             EXPECT_EQ(unit_get(1, kSlot)->monster[0].roster, monster_roster_get(1, 20))
                 << "the unit was built again over the new rosters";
         }},
        {"a slot past the eight is refused",
         [](MapScriptEnemyUnit& t) { t.enemy_at(kAt).b(3, 8); },
         [](MapScriptEnemyUnit& t) {
             testing::internal::CaptureStderr();
             map_script_run_frame();
             const std::string warning = testing::internal::GetCapturedStderr();
             EXPECT_EQ(t.ctx().pc, kAt);
             EXPECT_NE(warning.find("a unit slot past the eight: refused"), std::string::npos) << warning;
         }},
        {"the first records of the script",
         [](MapScriptEnemyUnit& t) { t.enemy_at(0); },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.formation().monster[2], 22);
             EXPECT_EQ(t.ctx().vars[0], kShown);
         }},
        {"two records before the end, then a block end",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(1021);
             // enemy_at has put its set_var in 1023, the last record. Changing the kind turns it
             // into a block end, which in loop mode goes back to loop_pc and clears kMapWonBranch.
             t.map_cmd(1023)->kind = kCmdBlockEnd;
             t.ctx().mode = kScriptModeLoop;
             t.ctx().loop_pc = 40;
             t.state().flags |= kMapWonBranch;
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.formation().monster[2], 22);
             EXPECT_EQ(t.ctx().pc, 40);
             EXPECT_EQ(t.state().flags & kMapWonBranch, 0u);
         }},
        {"its data record the last of the script",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(1022).b(17, 0xBA).b(26, 0x01).b(27, 0x2E);
         },
         [](MapScriptEnemyUnit& t) {
             // Two single steps, set-up and finish, stop with pc at 1024; a whole frame could try
             // to go on from there, past the last record.
             t.step();
             t.step();
             EXPECT_EQ(t.formation().monster[2], 302);
             EXPECT_EQ(t.ctx().pc, 1024);
         }},
        {"its data record past the script's end is refused",
         [](MapScriptEnemyUnit& t) {
             // Written with op() instead of enemy_at, whose bytes 16 and 17 would land past the
             // last record.
             t.ctx().pc = 1023;
             t.op(1023, 41).b(3, kSlot).b(5, kMarshal).b(7, 20);
         },
         [](MapScriptEnemyUnit& t) {
             testing::internal::CaptureStderr();
             map_script_run_frame();
             const std::string warning = testing::internal::GetCapturedStderr();
             EXPECT_EQ(t.ctx().pc, 1023);
             EXPECT_EQ(t.formation().marshal, 0) << "nothing was read";
             EXPECT_NE(warning.find("command 1023 (opcode 41): its data record past the script's end: refused"),
                       std::string::npos)
                 << warning;
         }},
        {"arriving with the waiting flag set only waits",
         [](MapScriptEnemyUnit& t) {
             t.enemy_at(kAt);
             // The flag is how the command tells a first arrival from a wait in progress. Set
             // beforehand, it makes the command skip the set-up, find no load pending and finish.
             save_set_flags(kSaveWaiting);
         },
         [](MapScriptEnemyUnit& t) {
             map_script_run_frame();
             EXPECT_EQ(t.formation().marshal, 0) << "no set-up";
             EXPECT_EQ(t.ctx().vars[0], kShown);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp once, so each round first tears down that state or the
        // previous case's, which restores the tables, and then starts afresh. The last case is
        // torn down by GoogleTest itself.
        TearDown();
        SetUp();
        c.set(*this);
        c.check(*this);
    }
}

}  // namespace
