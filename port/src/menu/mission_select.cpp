/*
 * Turns the text of a mission or battle start into a filled request, or into one error sentence.
 * Both readers cut the text at its first comma: the part before it names the mission or arena, the
 * rest is a list of options handed one by one to a lambda. They fill a local request that begins
 * with the defaults and copy it to the caller only after every option has been accepted. Nothing
 * is started or queued here, and no state is kept between calls.
 */
#include "port/src/menu/mission_select.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/src/menu/menu_frame.h"

namespace {

// Both cases stand in the same story order, so the index modulo kStories gives the story: 'V' is
// at 4, and 4 % 3 = 1.
constexpr const char kStoryLetters[] = "avlAVL";
constexpr int32_t kStories = 3;
constexpr int32_t kEnemyUnits = 8;
constexpr int32_t kTimes = 3;

// What a request holds when no option is given: cleared bits automatic, rewards on, levels matched
// to the enemy, side on.
MissionRequest default_request() { return MissionRequest{0, 0, -1, 1, -1, 1}; }

// Never refuses: a value that is no number reads as 0, the same as keep, and -1 is the same as
// auto. The constant true lets the option lambdas return the call directly.
bool parse_levels(const char* value, int32_t* levels) {
    if (std::strcmp(value, "auto") == 0) *levels = -1;
    else if (std::strcmp(value, "keep") == 0) *levels = 0;
    else *levels = std::atoi(value);
    return true;
}

void mission_error(const char* flag, const char* text, bool story_form, char* error, size_t size) {
    std::snprintf(error, size, "%s: '%s' is not a mission (a01..a%02d, v01..v%02d, l01..l%02d%s)", flag, text,
                  missionsel_mission_count(0), missionsel_mission_count(1), missionsel_mission_count(2),
                  story_form ? ", or STORY:N with STORY 1..3" : "");
}

// The text after the first comma, split at commas; empty items are skipped.
template <typename Fn>
bool for_each_option(const std::string& options, Fn&& fn) {
    // An empty list makes one pass with an empty item and succeeds. The first item that fn refuses
    // ends the walk, so the error fn wrote stays the only one.
    for (size_t start = 0; start <= options.size();) {
        size_t end = options.find(',', start);
        if (end == std::string::npos) end = options.size();
        std::string item = options.substr(start, end - start);
        start = end + 1;
        if (!item.empty() && !fn(item)) return false;
        if (end == options.size()) break;
    }
    return true;
}

}  // namespace

// A story out of range has 0 missions, so range checks against the count refuse every mission in
// it.
int32_t missionsel_mission_count(int32_t story) {
    return story >= 0 && story < kStories ? game_mission_counts[story] : 0;
}

// Numbers count from 1 in the text and from 0 in the result: "a05" gives story 0, mission 4, and
// "2:12" gives story 1, mission 11. The story may already be written when false is returned, so
// callers must drop both outputs then.
bool missionsel_parse_code(const char* text, bool allow_story_number, int32_t* story, int32_t* mission) {
    // The empty text must go first: strchr would find the terminator of kStoryLetters for it, and
    // text[1] would lie past its end.
    if (!text || !*text) return false;
    const char* letter = std::strchr(kStoryLetters, text[0]);
    const char* number;
    if (letter && std::isdigit(static_cast<unsigned char>(text[1]))) {
        *story = static_cast<int32_t>((letter - kStoryLetters) % kStories);
        number = text + 1;
    } else {
        const char* colon = std::strchr(text, ':');
        if (!allow_story_number || !colon || colon == text) return false;
        for (const char* c = text; c < colon; ++c)
            if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
        *story = std::atoi(text) - 1;
        number = colon + 1;
    }
    if (!*number) return false;
    for (const char* c = number; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    int32_t n = std::atoi(number);
    if (*story < 0 || *story >= kStories || n < 1 || n > missionsel_mission_count(*story)) return false;
    *mission = n - 1;
    return true;
}

int missionsel_read_start_mission(const char* text, MissionRequest* out, bool* map, char* error, size_t size) {
    char copy[kMissionSelectTextBytes];
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    std::string all = copy;
    size_t comma = all.find(',');
    std::string code = all.substr(0, comma);
    // A failure leaves out untouched, but map is written directly and may already have changed.
    MissionRequest r = default_request();
    *map = false;
    if (!missionsel_parse_code(code.c_str(), true, &r.story, &r.mission)) {
        mission_error("--start-mission", code.c_str(), true, error, size);
        return 0;
    }
    std::string options = comma == std::string::npos ? std::string() : all.substr(comma + 1);
    bool ok = for_each_option(options, [&](const std::string& item) {
        size_t eq = item.find('=');
        std::string name = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (name == "levels" && eq != std::string::npos) return parse_levels(value.c_str(), &r.levels);
        // The comma operator discards the assigned value and returns true; otherwise rewards=0
        // would end the walk as a refusal.
        if (name == "rewards" && eq != std::string::npos) return (r.rewards = std::atoi(value.c_str()) != 0), true;
        // Only the low three bits are kept: 9 becomes 1 and -1 becomes 7, so automatic is reached
        // only by leaving the option out.
        if (name == "cleared" && eq != std::string::npos) return (r.cleared = std::atoi(value.c_str()) & 7), true;
        if (name == "side" && eq != std::string::npos) return (r.side = std::atoi(value.c_str()) != 0), true;
        if (item == "map=1" || item == "map=0") return (*map = item == "map=1"), true;
        std::snprintf(error, size,
                      "--start-mission: unknown option '%s' (levels=auto|keep|N, rewards=0|1, cleared=0..7, side=0|1, "
                      "map=0|1)",
                      item.c_str());
        return false;
    });
    if (!ok) return 0;
    *out = r;
    return 1;
}

int missionsel_read_start_battle(const char* text, BattleRequest* out, char* error, size_t size) {
    char copy[kMissionSelectTextBytes];
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    std::string all = copy;
    size_t comma = all.find(',');
    std::string arena = all.substr(0, comma);
    char* end = nullptr;
    long number = std::strtol(arena.c_str(), &end, 10);
    // The empty check is needed because strtol reads "" as 0 with end at the terminator, which
    // would pass for arena 0.
    if (arena.empty() || *end != '\0' || number < 0 || number >= kMissionSelectArenas) {
        std::snprintf(error, size, "--start-battle: '%s' is not an arena number (0..%d)", arena.c_str(),
                      kMissionSelectArenas - 1);
        return 0;
    }
    BattleRequest b{default_request(), static_cast<int32_t>(number), 0, 0};
    std::string options = comma == std::string::npos ? std::string() : all.substr(comma + 1);
    bool ok = for_each_option(options, [&](const std::string& item) {
        size_t eq = item.find('=');
        std::string name = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (name == "time" && eq != std::string::npos) {
            const char* const names[kTimes] = {"day", "evening", "night"};
            for (int32_t t = 0; t < kTimes; ++t)
                if (value == names[t] || value == std::to_string(t)) return (b.time_of_day = t), true;
            std::snprintf(error, size, "--start-battle: time '%s' is not day, evening, night or 0..2", value.c_str());
            return false;
        }
        if (name == "mission" && eq != std::string::npos) {
            // Only the letter form is taken here, which is why the error below leaves out STORY:N.
            if (missionsel_parse_code(value.c_str(), false, &b.army.story, &b.army.mission)) return true;
            mission_error("--start-battle", value.c_str(), false, error, size);
            return false;
        }
        if (name == "levels" && eq != std::string::npos) return parse_levels(value.c_str(), &b.army.levels);
        // Exactly one digit from 0 to 7; anything else, such as enemy=12, falls through to the
        // unknown option sentence.
        if (name == "enemy" && value.size() == 1 && value[0] >= '0' && value[0] < '0' + kEnemyUnits)
            return (b.enemy_unit = value[0] - '0'), true;
        std::snprintf(error, size,
                      "--start-battle: unknown option '%s' (time=day|evening|night, mission=<m>, levels=auto|keep|N, "
                      "enemy=0..7)",
                      item.c_str());
        return false;
    });
    if (!ok) return 0;
    *out = b;
    return 1;
}
