#include "port/src/mods/mission_teams.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/new_missions.h"

namespace {

constexpr int32_t kNewGameTeam = 0;  // the team a new game of every story starts with
constexpr uint8_t kOpGive = 35, kOpGoto = 27, kOpReturn = 30, kOpRestart = 31, kOpPlayerUnit = 42;
constexpr uint8_t kGiveFirstUnitKind = 2;  // a give of this kind or more hands over a team
constexpr uint8_t kPlayerSide = 0;

std::string script_path(int32_t story, int32_t mission) {
    char name[64] = "";
    if (mission_is_new(story, mission)) new_mission_script_path(story, mission, name, sizeof name);
    else std::snprintf(name, sizeof name, "%c%02d.lsc", mission_letter(story), mission + 1);
    return name;
}

// A command of a script as read off the disc, its words big-endian.
const uint8_t* command_at(const std::vector<uint8_t>& s, int32_t index) { return &s[size_t(script_offset_of(index))]; }

// A mission's script as read on the disc (or a mod's new mission); empty when it cannot
// be read whole. Read once a mission: its briefing and its whole script are read from it.
std::vector<uint8_t> read_script(int32_t story, int32_t mission) {
    std::vector<uint8_t> s = disc_file_read_whole(script_path(story, mission).c_str(), size_t(kMissionScriptBytes));
    if (s.size() != size_t(kMissionScriptBytes)) s.clear();
    return s;
}

// The teams a mission's script gives the player on any of its paths.
uint32_t teams_given(const std::vector<uint8_t>& s) {
    if (s.empty()) return 0;
    uint32_t teams = 0;
    for (int32_t i = 0; i < kMissionScriptCommands; ++i) {
        const uint8_t* c = command_at(s, i);
        if (c[0] != kCmdCommand) continue;
        int32_t team = -1;
        if (c[1] == kOpGive && c[4] >= kGiveFirstUnitKind) team = platform::load_be16(c + 2);
        else if (c[1] == kOpPlayerUnit && c[2] == kPlayerSide) team = c[4];
        if (team >= 0 && team < kTeams) teams |= 1u << team;
    }
    return teams;
}

// The teams a mission's briefing gives before Diro Veza Du opens: the hub runs its script
// from the first command, through block ends, up to the block end it reaches in the
// briefing's mode, where it asks for Diro Veza Du.
uint32_t teams_given_by_briefing(const std::vector<uint8_t>& s) {
    if (s.empty()) return 0;
    uint32_t teams = 0;
    int32_t mode = kScriptModeHub;
    int32_t i = 0;
    for (int32_t steps = 0; steps < kMissionScriptCommands && i < kMissionScriptCommands; ++steps) {
        const uint8_t* c = command_at(s, i);
        if (c[0] == kCmdMarker) {
            mode = platform::load_be16(c + 2);
        } else if (c[0] == kCmdBlockEnd) {
            if (mode == kScriptModeBriefing) break;
        } else if (c[0] != kCmdCommand) {
            break;
        } else if (c[1] == kOpGive && c[4] >= kGiveFirstUnitKind) {
            const int32_t team = platform::load_be16(c + 2);
            if (team >= 0 && team < kTeams) teams |= 1u << team;
        } else if (c[1] == kOpGoto) {
            const int32_t to = platform::load_be16(c + 2);
            if (to < kScriptFirstOffset || script_index_of(to) >= kMissionScriptCommands) break;
            i = script_index_of(to);
            continue;
        } else if (c[1] == kOpReturn || c[1] == kOpRestart) {
            break;
        }
        ++i;
    }
    return teams;
}

bool mod_sets_required(const ModData* data, int32_t story, int32_t mission) {
    const std::string path = "mission." + std::to_string(story) + "." + std::to_string(mission) + ".required";
    return moddata_index_slot(data, path.c_str()) >= 0;
}

}  // namespace

int32_t mission_teams_check(const ModData* data) {
    if (data == nullptr) return 0;
    int32_t lines = 0;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        // The scripts are read only up to the last mission whose required teams a mod sets.
        int32_t last = -1;
        for (int32_t m = 0; m < game_mission_counts[story]; ++m)
            if (mod_sets_required(data, story, m)) last = m;
        uint32_t owned = 1u << kNewGameTeam;
        for (int32_t m = 0; m <= last; ++m) {
            const std::vector<uint8_t> script = read_script(story, m);
            const MissionDef* def = mission_def_get(story, m);
            if (def != nullptr && mod_sets_required(data, story, m)) {
                const uint32_t at_hub = owned | teams_given_by_briefing(script);
                const uint32_t missing = uint32_t(def->required) & ((1u << kTeams) - 1) & ~at_hub;
                for (int32_t team = 0; team < kTeams; ++team) {
                    if (!(missing & (1u << team))) continue;
                    std::printf("[mods] mission %c%02d requires team %d, which story %c does not own by then: Diro "
                                "Veza Du cannot deploy it\n",
                                mission_letter(story), m + 1, team, mission_letter(story));
                    ++lines;
                }
            }
            owned |= teams_given(script);
        }
    }
    return lines;
}
