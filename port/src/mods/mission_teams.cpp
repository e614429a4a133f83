#include "port/src/mods/mission_teams.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/mission/start_block.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_files.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/new_missions.h"

namespace {

constexpr int32_t kNewGameTeam = 0;  // the team a new game of every story starts with
constexpr uint8_t kOpGive = 35, kOpPlayerUnit = 42;
constexpr uint8_t kGiveFirstUnitKind = 2;  // a give of this kind or more hands over a team
constexpr uint8_t kPlayerSide = 0;
constexpr uint32_t kEveryTeam = (1u << kTeams) - 1;
// The new missions' records of the mission table start as these, before a mod sets them.
constexpr uint16_t kNewMissionAllowed = 0xFFFF, kNewMissionRequired = 1;

std::string script_path(int32_t story, int32_t mission) {
    char name[64] = "";
    if (mission >= mission_retail_count(story)) new_mission_script_path(story, mission, name, sizeof name);
    else std::snprintf(name, sizeof name, "%c%02d.lsc", mission_letter(story), mission + 1);
    return name;
}

// A mission's script as the set serves it (a mod's file for its name, else the disc's),
// in the game's own order; null when it cannot be read whole.
std::unique_ptr<MissionScript> read_script(const ModSet& set, int32_t story, int32_t mission) {
    const std::string path = script_path(story, mission);
    std::vector<uint8_t> bytes;
    if (const FileOverride* file = mods_file_override_find(&set, path.c_str())) {
        if (!file->bytes.empty()) {
            bytes = file->bytes;
        } else if (std::string read; mod_file_load(file->root.c_str(), file->source.c_str(), file->size, read)) {
            bytes.assign(read.begin(), read.end());
        }
    } else {
        bytes = disc_file_read_whole(path.c_str(), size_t(kMissionScriptBytes));
    }
    auto script = std::make_unique<MissionScript>();
    if (!mission_script_from_disc(bytes.data(), bytes.size(), script.get())) return nullptr;
    return script;
}

// The teams a mission's script gives the player on any of its paths.
uint32_t teams_given(const MissionScript* s) {
    if (s == nullptr) return 0;
    uint32_t teams = 0;
    for (const HubCmd& c : s->commands) {
        if (c.kind != kCmdCommand) continue;
        int32_t team = -1;
        if (c.op == kOpGive && c.arg.b[2] >= kGiveFirstUnitKind) team = c.arg.w[0];
        else if (c.op == kOpPlayerUnit && c.arg.b[0] == kPlayerSide) team = c.arg.b[2];
        if (team >= 0 && team < kTeams) teams |= 1u << team;
    }
    return teams;
}

// A value of the mission table as the set leaves it: the set's own, else the disc's
// (a new mission's record starts as `fresh`); and the mod that set it (-1: none).
uint32_t mission_value(const ModSet& set, int32_t story, int32_t mission, const char* member, uint32_t disc,
                       int32_t* owner) {
    const std::string path = "mission." + std::to_string(story) + "." + std::to_string(mission) + "." + member;
    *owner = -1;
    const int32_t slot = moddata_index_slot(set.data.get(), path.c_str());
    int64_t value = 0;
    if (slot < 0 || !moddata_find_value(set.data.get(), path.c_str(), &value)) return disc;
    moddata_item(set.data.get(), set.data->index[size_t(slot)], owner, nullptr);
    return uint32_t(value);
}

MissionDef disc_mission(int32_t story, int32_t mission) {
    MissionDef def{};
    def.allowed = kNewMissionAllowed;
    def.required = kNewMissionRequired;
    const uint8_t* rows = doldata_table(kDolMission);
    if (rows == nullptr || mission >= mission_retail_count(story)) return def;
    int32_t row = mission;
    for (int32_t s = 0; s < story; ++s) row += mission_retail_count(s);
    std::memcpy(&def, rows + sizeof(MissionDef) * size_t(row), sizeof def);
    return def;
}

std::string team_list(uint32_t teams) {
    std::string list;
    int32_t count = 0;
    for (int32_t team = 0; team < kTeams; ++team) {
        if (!(teams & (1u << team))) continue;
        list += (count++ ? ", " : "") + std::to_string(team);
    }
    return (count == 1 ? "team " : "teams ") + list;
}

}  // namespace

int32_t mission_teams_check(ModSet& set) {
    if (!set.data) return 0;
    int32_t warnings = 0;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        const int32_t missions =
            mission_retail_count(story) + new_missions_count(set.data.get(), story, nullptr, nullptr);
        // The scripts are read only up to the last mission whose teams a mod sets.
        int32_t last = -1;
        for (int32_t m = 0; m < missions; ++m) {
            int32_t required_by = -1, allowed_by = -1;
            mission_value(set, story, m, "required", 0, &required_by);
            mission_value(set, story, m, "allowed", 0, &allowed_by);
            if (required_by >= 0 || allowed_by >= 0) last = m;
        }
        uint32_t owned = 1u << kNewGameTeam;
        for (int32_t m = 0; m <= last; ++m) {
            const std::unique_ptr<MissionScript> script = read_script(set, story, m);
            const MissionDef disc = disc_mission(story, m);
            int32_t required_by = -1, allowed_by = -1;
            const uint32_t required = mission_value(set, story, m, "required", disc.required, &required_by) & kEveryTeam;
            const uint32_t allowed = mission_value(set, story, m, "allowed", disc.allowed, &allowed_by) & kEveryTeam;
            uint32_t at_hub = owned;
            const int32_t end = script != nullptr ? hub_briefing_walk(*script, &at_hub) : -1;
            if (required_by >= 0 || allowed_by >= 0) {
                const uint32_t missing = required & ~at_hub;
                for (int32_t team = 0; required_by >= 0 && team < kTeams; ++team) {
                    if (!(missing & (1u << team))) continue;
                    mods_set_message(&set, required_by, kModWarning,
                                     "mission %c%02d requires team %d, which story %c does not own by then: Diro "
                                     "Veza Du cannot deploy it",
                                     mission_letter(story), m + 1, team, mission_letter(story));
                    ++warnings;
                }
                // The map goes on from the command after the briefing's block end.
                ScriptCtx from{};
                from.mode = kScriptModeBriefing;
                from.pc = end + 1;
                const bool map_builds = end >= 0 && mission_start_player_teams(*script, from) != 0;
                if (allowed_by >= 0 && (allowed & at_hub) == 0 && !map_builds) {
                    if (allowed == 0)
                        mods_set_message(&set, allowed_by, kModWarning,
                                         "mission %c%02d allows no team: Diro Veza Du can deploy none, and the world "
                                         "map menu's START refuses to set out",
                                         mission_letter(story), m + 1);
                    else
                        mods_set_message(&set, allowed_by, kModWarning,
                                         "mission %c%02d allows only %s, which story %c does not own by then: Diro "
                                         "Veza Du can deploy none, and the world map menu's START refuses to set out",
                                         mission_letter(story), m + 1, team_list(allowed).c_str(),
                                         mission_letter(story));
                    ++warnings;
                }
            }
            // A team the briefing takes away is gone for the missions after it, unless the
            // script gives it again somewhere.
            owned = (end >= 0 ? at_hub : owned) | teams_given(script.get());
        }
    }
    return warnings;
}
