#include "tools/testdisc/disc_missions.h"

#include <cstdio>
#include <utility>

#include "tools/testdisc/mission_ops.h"

namespace testdisc {

namespace {

constexpr uint16_t kBriefingMode = 2, kStartMode = 3, kLoopMode = 4;
constexpr uint8_t kOnMap = 1;
constexpr uint8_t kEnemySide = 1, kEnemySlot = 0, kPlayerSide = 0, kPlayerSlot = 0;
constexpr uint8_t kNoCard = 255;
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr uint8_t kEnemyMarshal = 10, kEnemyLevel = 5;
constexpr uint8_t kFadeFrames = 30, kHubFadeFrames = 16, kCameraFrames = 10;
constexpr int16_t kEnemyX = -400;
constexpr uint16_t kEngageRadius = 400;
// A lost battle's branch is taken 20 frames before the engagement gives the map back;
// the camera is the engagement's until then.
constexpr uint16_t kEngagementEndFrames = 30;
constexpr int kHubIcons = 20;
constexpr int kStoryMessageStride = 32;  // each story's missions name messages of their own
// Story v starts with a team of two monsters: its enemies are two as well, as an escape
// from a battle weighs each side's monsters against the other's.
constexpr int kPairStory = 1;
constexpr uint8_t kNoMonster = 255;

MissionSpec ending(int story) {
    MissionSpec m;
    m.win_msg[0] = static_cast<uint16_t>(story * kStoryMessageStride + kMissionScriptCounts[story]);
    m.win_msg[1] = m.win_msg[2] = kNoMessage;
    m.lose_msg[0] = m.lose_msg[1] = m.lose_msg[2] = kNoMessage;
    m.entry_a = 2;
    m.entry_b = 2;
    m.commands = {op(0, kFadeBlack, {}, {{2, 1}, {3, kHubFadeFrames}}), marker(1, kBriefingMode)};
    return m;
}

}  // namespace

MissionSpec disc_mission(int story, int number) {
    if (number >= kMissionScriptCounts[story]) return ending(story);
    MissionSpec m;
    // The mission's name in mission select is the message its first win line names.
    m.win_msg[0] = static_cast<uint16_t>(story * kStoryMessageStride + number);
    m.win_msg[1] = m.win_msg[2] = kNoMessage;
    m.lose_msg[0] = m.lose_msg[1] = m.lose_msg[2] = kNoMessage;
    m.reward_gold = static_cast<uint8_t>(number);
    m.reward_cards[0] = m.reward_cards[1] = m.reward_cards[2] = kNoCard;
    m.entry_a = kDiscMissionBriefingEnd;
    m.entry_b = kDiscMissionLoop;
    m.placements = {{kPlayerSlot, kOnMap, 0, 0, 0}};
    const int s = kDiscMissionMapStart;
    m.commands = {
        // The hub: the world map fades in from the black the hub starts in, the mission's
        // icon shows, then the briefing, whose block end holds the hub until the army
        // sets out.
        op(0, kFadeBlack, {}, {{2, 1}, {3, kHubFadeFrames}}),
        op(1, kHubFlagSet, {}, {{2, static_cast<uint8_t>((number - 1) % kHubIcons)}}),
        marker(2, kBriefingMode),

        // The map's start block: the map fades in from black, enemy unit 0 comes on and is
        // sent at the player, the camera turns to the player, and the map stays in view.
        marker(s, kStartMode),
        op(s + 1, kFadeBlack, {}, {{2, 1}, {3, kFadeFrames}}),
        op(s + 2, kGoto, {{2, at(s + 4)}}),
        op(s + 3, kNop2),
        op(s + 4, kEnemyUnit, {},
           {{3, kEnemySlot}, {4, kEnemyLevel}, {5, kEnemyMarshal},
            {6, kEnemyLevel}, {7, 1}, {8, kNoCard}, {9, kNoCard}, {10, kNoCard},
            {11, kEnemyLevel}, {12, 2}, {13, kNoCard}, {14, kNoCard}, {15, kNoCard},
            {16, kEnemyLevel}, {17, story == kPairStory ? kNoMonster : uint8_t(3)}, {18, kNoCard}, {19, kNoCard},
            {20, kNoCard}}),
        op(s + 6, kUnitActivate, {}, {{2, kEnemySide}, {3, kEnemySlot}}),
        op(s + 7, kUnitPlace, {{6, s16(kEnemyX)}, {8, 0}},
           {{2, kEnemySide}, {3, kEnemySlot}, {4, kOnMap}, {5, 0}, {10, kPlayerSide}, {11, kPlayerSlot}}),
        op(s + 8, kCameraPoint, {{2, 0}, {4, 0}, {6, 0}}, {{14, kCameraFrames}}),
        op(kDiscMissionWait, kWaitFrames, {{2, kDiscMissionWaitFrames}}),
        op(kDiscMissionWait + 1, kSetVar, {}, {{2, 0}, {3, 1}}),
        marker(kDiscMissionWait + 2, kLoopMode),

        // The main loop: the engagement where the player stands; either outcome wins.
        op(kDiscMissionLoop, kIfVar, {{4, 0}, {6, 0}}, {{2, 0}, {3, 1}}),
        op(kDiscMissionLoop + 1, kEngageAtPoint,
           {{2, 0}, {4, 0}, {6, kEngageRadius}, {12, at(kDiscMissionWon)}, {14, at(kDiscMissionWon)}},
           {{10, kEnemySlot}, {11, kDiscMissionArena}}),
        op(kDiscMissionWon, kMissionEnd, {}, {{2, 1}}),
    };
    if (story == kDiscMissionLookAwayStory && number == kDiscMissionLookAwayNumber) {
        const int l = kDiscMissionLookAway;
        for (MissionCommand& c : m.commands)
            if (c.index == kDiscMissionLoop + 1)
                for (auto& [offset, value] : c.words)
                    if (offset == 14) value = at(l);
        m.commands.insert(m.commands.end(),
                          {op(l, kWaitFrames, {{2, kEngagementEndFrames}}),
                           op(l + 1, kCameraPoint,
                              {{2, s16(kDiscMissionLookAwayX)}, {4, 0}, {6, s16(kDiscMissionLookAwayZ)}},
                              {{14, kCameraFrames}}),
                           op(l + 2, kWaitFrames, {{2, kDiscMissionLookAwayFrames}}),
                           op(l + 3, kMissionEnd, {}, {{2, 1}})});
    }
    return m;
}

MissionSpec disc_mission_army_by_script(int story, int number, uint8_t team) {
    MissionSpec m = disc_mission(story, number);
    for (MissionCommand& c : m.commands)
        if (c.index == kDiscMissionMapStart + 2) c.words = {{2, at(kDiscMissionArmyBlock)}};
    const int a = kDiscMissionArmyBlock;
    m.commands.push_back(op(a, kPlayerUnit, {}, {{2, kPlayerSide}, {3, kPlayerSlot}, {4, team}}));
    m.commands.push_back(op(a + 1, kUnitActivate, {}, {{2, kPlayerSide}, {3, kPlayerSlot}}));
    m.commands.push_back(op(a + 2, kUnitPlace, {{6, 0}, {8, 0}},
                            {{2, kPlayerSide}, {3, kPlayerSlot}, {4, kOnMap}, {5, 0}, {10, kEnemySide},
                             {11, kEnemySlot}}));
    m.commands.push_back(op(a + 3, kGoto, {{2, at(kDiscMissionMapStart + 4)}}));
    return m;
}

MissionSpec guide_marsh_mission(uint8_t arena) {
    MissionSpec m = disc_mission(0, 1);
    const int s = kDiscMissionMapStart;
    for (MissionCommand& c : m.commands) {
        if (c.index == s + 2) c.words = {{2, at(s + 6)}};  // on to the unit's activation, past command 41
        if (c.index == kDiscMissionLoop + 1)
            for (auto& [offset, value] : c.bytes)
                if (offset == 11) value = arena;
    }
    return m;
}

std::vector<uint8_t> build_mission_script(int story, int number) {
    return build_mission_script(disc_mission(story, number));
}

void add_disc_mission_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    char name[16];
    for (int story = 0; story < 3; ++story)
        for (int number = 1; number <= kMissionScriptCounts[story]; ++number) {
            std::snprintf(name, sizeof name, "%c%02d.lsc", kMissionStoryLetters[story], number);
            files.push_back({name, build_mission_script(story, number)});
        }
}

MissionSpec debug_map_script() {
    MissionSpec m;
    m.entry_a = kDebugMapLoop;
    m.entry_b = kDebugMapLoop;
    m.placements = {{kPlayerSlot, kOnMap, 0, 0, 0}};
    // The map starts three commands before its loop.
    const int s = kDebugMapLoop - 3;
    m.commands = {
        marker(s, kStartMode),
        op(s + 1, kFadeBlack, {}, {{2, 1}, {3, kFadeFrames}}),
        marker(s + 2, kLoopMode),
        op(kDebugMapLoop, kWaitFrames, {{2, kFadeFrames}}),
    };
    return m;
}

void add_debug_map_file(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    files.push_back({"dbg.lsc", build_mission_script(debug_map_script())});
}

}  // namespace testdisc
