#include "tools/testdisc/story_mission.h"

#include <vector>

#include "tools/testdisc/mission_ops.h"

namespace testdisc {

namespace {

constexpr uint16_t kBriefingMode = 2, kStartMode = 3, kLoopMode = 4;
constexpr uint8_t kMapFadeFrames = 30;
constexpr uint8_t kOnMap = 1;
constexpr uint8_t kAny = 255;
constexpr uint8_t kNoCard = 255;
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr uint16_t kConfirmSound = 0x9002;
constexpr uint8_t kEnemyMarshal = 10, kUnownedMarshal = 56;
constexpr uint8_t kEnemyLevel = 99;
constexpr uint16_t kGivenMonster = 7;
constexpr uint16_t kFirstMissionMessage = 3001;  // the text bank's lines for this mission
constexpr int16_t kPlayerX = 600, kPlayerZ = 300, kEnemyX = -600;

// Block starts.
constexpr int kHubBlockEnd = 5;
constexpr int kSetup = 10;
constexpr int kSetupNop = 43, kSetupEnd = 44;
constexpr int kCaptureSetup = 60;
constexpr int kMidnight = 200, kFirstMinute = 210, kVictory = 230;

// Brings enemy unit `slot` on: the enemy marshal with monsters 1, 2 and 3, no cards.
MissionCommand enemy_unit(int index, uint8_t slot) {
    return op(index, kEnemyUnit, {},
              {{3, slot}, {4, 50}, {5, kEnemyMarshal},
               {6, kEnemyLevel}, {7, 1}, {8, kNoCard}, {9, kNoCard}, {10, kNoCard},
               {11, kEnemyLevel}, {12, 2}, {13, kNoCard}, {14, kNoCard}, {15, kNoCard},
               {16, kEnemyLevel}, {17, 3}, {18, kNoCard}, {19, kNoCard}, {20, kNoCard}});
}

}  // namespace

MissionSpec story_first_mission() {
    MissionSpec m;
    m.day_night = 1;
    m.start_day = 0, m.start_hour = 23, m.start_minute = 58;
    m.end_day = 1, m.end_hour = 6, m.end_minute = 0;
    m.reward_gold = kStoryRewardGold / 10;
    m.reward_cards[0] = 1, m.reward_cards[1] = kNoCard, m.reward_cards[2] = kNoCard;
    m.win_msg[0] = kFirstMissionMessage, m.win_msg[1] = m.win_msg[2] = kNoMessage;
    m.lose_msg[0] = kFirstMissionMessage + 1, m.lose_msg[1] = m.lose_msg[2] = kNoMessage;
    m.entry_a = kHubBlockEnd;
    m.entry_b = kStoryLoopCommand;
    m.placements = {{0, kOnMap, 0, kPlayerX, kPlayerZ}};
    const int loop = kStoryLoopCommand;
    m.commands = {
        // The hub: the opening event, a mission icon shown and hidden again, then the
        // briefing, whose block end holds the hub until the army sets out.
        op(0, kEvent, {{2, 0}, {4, 1}}),
        op(1, kHubFlagSet, {}, {{2, 1}}),
        op(2, kHubFlagClear, {}, {{2, 1}}),
        op(3, kSound, {{2, kConfirmSound}}),
        marker(4, kBriefingMode),

        // The map goes on after the briefing's block end.
        op(kHubBlockEnd + 1, kGoto, {{2, at(kSetup)}}),

        // Set-up: the overlay fades out, flashes white; two talks in event mode; the
        // opening event; the enemy unit comes on and walks at the
        // player, the second team is given and sent after it.
        op(kSetup, kFadeBlack, {}, {{2, 1}, {3, 16}}),
        op(kSetup + 1, kFadeWhite, {}, {{2, 0}, {3, 8}}),
        op(kSetup + 2, kFadeWhite, {}, {{2, 1}, {3, 8}}),
        op(kSetup + 3, kEventMode, {}, {{2, 1}}),
        op(kSetup + 4, kPopup, {{2, 0}}),  // the mission's objectives, closed with A
        op(kSetup + 5, kTalk, {{2, kFirstMissionMessage + 2}, {6, 0}}, {{4, 1}, {5, 1}}),
        op(kSetup + 6, kTalk, {{2, kNoMessage}, {6, 0}}, {{4, 1}, {5, 0}}),
        op(kSetup + 7, kEventMode, {}, {{2, 0}}),
        op(kSetup + 8, kEvent, {{2, 0}, {4, 1}}),
        enemy_unit(kStoryEnemyCommand, 0),
        op(21, kUnitActivate, {}, {{2, 1}, {3, 0}}),
        op(22, kUnitPlace, {{6, s16(kEnemyX)}, {8, 0}}, {{2, 1}, {3, 0}, {4, kOnMap}, {5, 0}, {10, 0}, {11, 0}}),
        op(23, kEnemyOrders, {}, {{2, 0}, {3, 2}, {4, 1}, {5, 0}}),
        op(24, kPlayerUnit, {}, {{2, 0}, {3, 1}, {4, 1}}),
        op(25, kUnitActivate, {}, {{2, 0}, {3, 1}}),
        op(26, kUnitPlace, {{6, s16(kPlayerX)}, {8, s16(-kPlayerZ)}},
           {{2, 0}, {3, 1}, {4, kOnMap}, {5, 0}, {10, 1}, {11, 0}}),
        op(27, kPreloadPicture, {{2, 1}}, {{4, 1}}),
        // A card and a monster given, the monster taken back.
        op(28, kGive, {{2, 5}}, {{4, 1}, {5, 1}, {6, 0}}),
        op(29, kGive, {{2, kGivenMonster}}, {{4, 0}, {5, 5}, {6, 0}}),
        op(30, kTake, {}, {{2, 1}, {3, kGivenMonster}}),
        // The lead team stands at 1 HP (the second one copies it): a battle is lost
        // at the enemy's first hit unless the player is kept from harm.
        op(31, kUnitDamage, {}, {{2, 0}, {3, 0}, {4, 100}}),
        op(32, kBaseDamage, {}, {{2, 0}, {3, 10}}),
        op(33, kCopyHp, {}, {{2, 0}, {3, 0}, {4, 0}, {5, 1}}),
        op(34, kBaseFacilities, {}, {{2, 0}, {3, 0}, {4, 1}}),
        op(35, kSetVar, {}, {{2, 1}, {3, 0}}),
        op(36, kRandom, {}, {{2, 2}, {3, 3}}),
        op(37, kClockBack, {}, {{2, 0}, {3, 0}, {4, 1}}),
        op(38, kCameraBase, {}, {{8, 0}, {9, 10}}),
        op(39, kCameraPoint, {{2, s16(kPlayerX)}, {4, 0}, {6, s16(kPlayerZ)}}, {{14, 10}}),
        op(40, kWaitFrames, {{2, 3}}),
        op(41, kWaitFrames, {{2, 0}}),
        op(42, kSound, {{2, kConfirmSound}}),
        op(kSetupNop, kNop),
        marker(kSetupEnd, kLoopMode),

        // The main loop, once a frame: the clock's tests, the tests that only look,
        // and the engagement once midnight has passed.
        op(loop, kIfMidnight, {{2, at(kMidnight)}, {4, 0}}),
        op(loop + 1, kIfTime, {{6, at(kFirstMinute)}, {8, 0}}, {{2, 15}, {3, 0}, {4, 0}}),
        op(loop + 2, kIfEndTime, {{2, at(kStoryDefeatEnd)}, {4, 0}}),
        op(loop + 3, kIfUnitNear, {{2, 0}, {4, 0}, {6, 50}, {10, 0}, {12, 0}}, {{8, 1}, {9, kAny}}),
        op(loop + 4, kIfUnitDefeated, {{4, 0}, {6, 0}}, {{2, 1}, {3, 0}}),
        op(loop + 5, kIfUnitHasMonster, {{2, kUnownedMarshal}, {4, 999}, {6, 0}, {8, 0}}),
        op(loop + 6, kIfFacilityEvent, {{2, 0}, {4, 0}}),
        op(loop + 7, kIfStoryCleared, {{2, 0}, {4, 0}}),
        op(loop + 8, kIfMarshalOwned, {{4, 0}, {6, 0}}, {{2, kUnownedMarshal}}),
        op(loop + 9, kIfMonsterOwned, {{2, kGivenMonster}, {4, 0}, {6, 0}}),
        op(loop + 10, kIfBaseCount, {{4, 0}, {6, 0}}, {{2, 0}, {3, 0}}),
        op(loop + 11, kIfGarrisoned, {{6, 0}, {8, 0}}, {{2, 0}, {3, 0}, {4, 0}}),
        op(loop + 12, kIfBaseOwner, {{4, 0}, {6, 0}}, {{2, 0}, {3, 0}}),
        op(loop + 13, kIfBattleAtBase, {{2, 0}, {4, 0}}, {{6, 0}}),
        op(loop + 14, kIfEngagement, {{6, 0}, {8, 0}}, {{3, kAny}, {5, kAny}}),
        op(loop + 15, kIfVar, {{4, at(kStoryEngageCommand)}, {6, 0}}, {{2, 1}, {3, 1}}),
        op(loop + 16, kAmbush, {{6, at(kVictory)}, {8, at(kStoryDefeatEnd)}}, {{3, kUnownedMarshal}, {5, 1}}),
        op(loop + 17, kEngageAtBase, {{6, at(kVictory)}, {8, at(kStoryDefeatEnd)}}, {{2, 0}, {4, 0}}),

        op(kMidnight, kSetVar, {}, {{2, 1}, {3, 1}}),
        op(kMidnight + 1, kReturn),
        op(kFirstMinute, kRestart),  // back to the loop by the bottom of the stack

        // The engagement where the lead team stands; after the battle its outcome
        // takes the victory or the defeat branch.
        op(kStoryEngageCommand, kEngageAtPoint,
           {{2, s16(kPlayerX)}, {4, s16(kPlayerZ)}, {6, 400}, {12, at(kVictory)}, {14, at(kStoryDefeatEnd)}},
           {{10, 0}, {11, kStoryArena}}),
        op(kStoryEngageCommand + 1, kReturn),
        // Victory: the second team leaves; the reward.
        op(kVictory, kUnitRemove, {}, {{2, 0}, {3, 1}}),
        op(kVictory + 1, kNop2),
        op(kVictory + 2, kNop3),
        op(kStoryVictoryEnd, kMissionEnd, {}, {{2, 1}}),
        op(kStoryDefeatEnd, kMissionEnd, {}, {{2, 0}}),
    };
    return m;
}

MissionSpec story_capture_mission() {
    constexpr uint8_t kEnemySide = 1, kNobody = 2, kHeadquarters = 1, kAntiGroundTower = 1;
    constexpr uint8_t kInBase = 0;
    constexpr uint8_t kWalkToBase = 0, kBaseTarget = 0;
    MissionSpec m = story_first_mission();
    // An hour before midnight, so that the capture comes before the mission's engagement.
    m.start_hour = 23, m.start_minute = 0;
    m.bases = {{0, kNobody},
               {kEnemyHeadquarters, kEnemySide, kHeadquarters},
               {kCaptureBase, kNobody, 0, {kAntiGroundTower, 0}},
               {kPlayerCaptureBase, kNobody, 0, {0, 0}, kPlayerCaptureGold / 10, kPlayerCaptureCard}};
    // The set-up's last no-op becomes a detour that stations the second enemy unit.
    std::erase_if(m.commands, [](const MissionCommand& c) { return c.index == kSetupNop; });
    const int e = kCaptureSetup;
    m.commands.insert(m.commands.end(), {
        op(kSetupNop, kGoto, {{2, at(e)}}),
        enemy_unit(e, kCaptureEnemySlot),
        op(e + 2, kUnitActivate, {}, {{2, kEnemySide}, {3, kCaptureEnemySlot}}),
        op(e + 3, kUnitPlace, {}, {{2, kEnemySide}, {3, kCaptureEnemySlot}, {4, kInBase}, {5, kEnemyHeadquarters}}),
        op(e + 4, kEnemyOrders, {}, {{2, kCaptureEnemySlot}, {3, kWalkToBase}, {4, kBaseTarget}, {5, kCaptureBase}}),
        op(e + 5, kGoto, {{2, at(kSetupEnd)}}),
    });
    return m;
}

MissionSpec story_second_mission() {
    MissionSpec m;
    m.entry_a = 1;
    m.entry_b = 10;
    m.placements = {{0, kOnMap, 0, 0, 0}};
    // The hub holds at the briefing's block end (1); the map goes on after it and fades
    // in from the black it starts in.
    m.commands = {
        marker(0, kBriefingMode),
        marker(2, kStartMode),
        op(3, kFadeBlack, {}, {{2, 1}, {3, kMapFadeFrames}}),
        marker(7, kLoopMode),
        op(10, kWaitFrames, {{2, 30}}),
    };
    return m;
}

void put_story_missions(platform::dvd::disc_image::GcmContent& content) {
    put_disc_file(content, "a01.lsc", build_mission_script(story_first_mission()));
    put_disc_file(content, "a02.lsc", build_mission_script(story_second_mission()));
    put_disc_file(content, "map000_map_000.dat", build_flat_terrain(0));
    put_disc_file(content, "map001_map_001.dat", build_flat_terrain(0));
}

}  // namespace testdisc
