// The [enemy_route.<mission>.<unit>] entries of a mod's data: each member of a
// route becomes one checked edit. No state.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/src/mods/content_ids.h"
#include "port/src/mods/enemy_routes.h"

namespace {

// A full key splits into six parts: enemy_route.v03.2.route.0.weight gives the table name, the
// mission, the unit, the word route, the route number and the member. The code below indexes parts
// up to 5 only after comparing the size with this count.
constexpr int32_t kEntryParts = 6;
// The place of a letter in this text is the story index: a is 0, v is 1, l is 2. The same index
// picks the entry of kHeroes in enemy_routes.cpp, so the two orders must stay alike.
constexpr const char* kStoryLetters = "avl";

// Returns 0 so that a caller can refuse and explain in one return statement. A null text or a size
// of 0 drops the sentence, which enemy_route_points_named relies on; a sentence that is too long
// is cut to the buffer.
[[gnu::format(printf, 3, 4)]] int fail(char* text, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (text && size) std::vsnprintf(text, size, format, args);
    va_end(args);
    return 0;
}

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// A decimal number made of digits only, read whole.
bool whole_number(const std::string& text, int32_t last, int32_t* out) {
    // Four digits at most keep n at 9999 or less, so the sum below cannot overflow. Leading zeros
    // pass: "007" is 7. A sign or a space is refused by the digit test, and out keeps its old
    // value on any refusal.
    if (text.empty() || text.size() > 4) return false;
    int32_t n = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        n = n * 10 + (ch - '0');
    }
    if (n > last) return false;
    *out = n;
    return true;
}

// Takes a TOML integer or a finite float. Infinities and NaN have to be refused here, because a
// NaN compares false with the limit in points_member and would pass that test.
bool number_of(const TomlValue& v, double* out) {
    if (v.kind == kTomlInteger) *out = static_cast<double>(v.integer);
    else if (v.kind == kTomlFloat && std::isfinite(v.number)) *out = v.number;
    else return false;
    return true;
}

// Turns the array of points into raw RoutePoint records in edit->bytes. A refusal halfway leaves
// some records behind, which does no harm because enemy_route_entry then drops the whole edit.
int points_member(const char* name, int32_t number, const TomlValue& value, ModDataEdit* edit, char* text,
                  size_t size) {
    // Builder::unit later copies as many points as the bytes hold without a check of its own, so
    // the upper limit has to be kept here. The lower one makes a stored points member hold at
    // least one point, as a count of 0 there means that none were given.
    if (value.kind != kTomlArray || value.items.empty() || value.items.size() > kRoutePointsMax)
        return fail(text, size, "%s.route.%d.points needs 1 to %d points: [[x, z], \"base:<n>\", ...]", name, number,
                    kRoutePointsMax);
    for (size_t i = 0; i < value.items.size(); ++i) {
        const TomlValue& item = value.items[i];
        // A base of -1 marks a point given by coordinates. For a base point x and z stay 0 and
        // mean nothing.
        RoutePoint point{0.0f, 0.0f, -1};
        int consumed = 0;
        int base = -1;
        // %n gives the length that was read, so text after the number is refused: "base:3x"
        // consumes 6 of 7 characters. The digit test at index 5 refuses "base: 3" and "base:+3",
        // which %d alone would accept.
        if (item.kind == kTomlString && std::sscanf(item.text.c_str(), "base:%d%n", &base, &consumed) == 1 &&
            static_cast<size_t>(consumed) == item.text.size() && std::isdigit(static_cast<unsigned char>(item.text[5])) &&
            base >= 0 && base < kRouteBases) {
            point.base = base;
        } else if (double x = 0, z = 0; item.kind == kTomlArray && item.items.size() == 2 &&
                                         number_of(item.items[0], &x) && number_of(item.items[1], &z)) {
            // The limit is tested on the doubles, before they are narrowed to float. A value
            // exactly on the limit passes.
            if (std::fabs(x) > kRoutePointLimit || std::fabs(z) > kRoutePointLimit)
                return fail(text, size,
                            "%s.route.%d.points: point %d (%g, %g) is off the map: x and z must be within -%.0f to "
                            "%.0f (the map is 90 x 90 cells of 32 units from -1440, and no team's middle passes %.0f)",
                            name, number, static_cast<int32_t>(i), x, z, kRoutePointLimit, kRoutePointLimit,
                            kRoutePointLimit);
            point.x = static_cast<float>(x);
            point.z = static_cast<float>(z);
        } else {
            return fail(text, size, "%s.route.%d.points: point %d is neither [x, z] (two numbers) nor \"base:<0-7>\"",
                        name, number, static_cast<int32_t>(i));
        }
        // The records are stored as they lie in memory and read back with memcpy in
        // enemy_routes.cpp, so RoutePoint must stay a plain type without pointers.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&point);
        edit->bytes.insert(edit->bytes.end(), bytes, bytes + sizeof point);
    }
    edit->value = static_cast<int64_t>(value.items.size());
    return 1;
}

}  // namespace

bool enemy_route_points_named(const std::vector<std::string>& parts, RefusedRoutePoints* route) {
    // The size is tested first, as parts[0] and parts[5] may not exist in a shorter key.
    if (parts.size() != kEntryParts || parts[0] != "enemy_route" || parts[5] != "points") return false;
    // The entry read again with one point that always passes: what it then refuses
    // is its path, which names no route.
    TomlValue zero;
    // Points at (0, 0) need two numbers within the limit, and an integer 0 serves for both.
    zero.kind = kTomlInteger;
    TomlValue point;
    point.kind = kTomlArray;
    point.items = {zero, zero};
    TomlValue points;
    points.kind = kTomlArray;
    points.items = {point};
    ModDataEditList edits;
    // No text is wanted, so fail gets a null buffer. Going through enemy_route_entry gives the
    // mission the same normal spelling as in a stored edit, and Builder::points_refused needs that
    // to match the two by plain comparison.
    if (!enemy_route_entry(parts, points, &edits, nullptr, 0) || edits.size() != 1) return false;
    route->mission = edits[0].route_mission;
    route->unit = edits[0].route_unit;
    route->number = edits[0].route_number;
    return true;
}

// Reads a story letter of either case and one or two digits. "v03" gives story 1 and slot 2, since
// slots count from 0. Only the form is checked: "a99" passes here, and Builder::resolve decides
// whether that mission exists. The outputs are written on success only.
int mission_code_parse(const char* text, int32_t* story, int32_t* slot) {
    // The empty text must leave here: strchr would find the terminating zero of kStoryLetters and
    // return a pointer that is not null, and text + 1 would lie past the end.
    if (text == nullptr || text[0] == '\0') return 0;
    const char* letter = std::strchr(kStoryLetters, std::tolower(static_cast<unsigned char>(text[0])));
    const size_t digits = std::strlen(text + 1);
    if (letter == nullptr || digits < 1 || digits > 2) return 0;
    int32_t number = 0;
    for (size_t i = 1; i <= digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        number = number * 10 + (text[i] - '0');
    }
    // "a0" and "a00" are refused, as they would give slot -1.
    if (number < 1) return 0;
    *story = static_cast<int32_t>(letter - kStoryLetters);
    *slot = number - 1;
    return 1;
}

int enemy_route_entry(const std::vector<std::string>& parts, const TomlValue& value, ModDataEditList* edits,
                      char* text, size_t size) {
    // Only the mission and the unit are needed for the next messages. The full count is tested
    // further down, so a wrong mission or unit is reported before a wrong member.
    if (parts.size() < 3)
        return fail(text, size,
                    "[enemy_route.<mission>.<unit>]: name the mission (a05, v03, l10, or a new mission's key) and the "
                    "enemy unit (0 to 7)");
    const std::string& mission = parts[1];
    int32_t story = 0, slot = 0;
    char reason[200] = {};
    const bool is_code = mission_code_parse(mission.c_str(), &story, &slot) != 0;
    // A name that is no code may still be the key of a new mission. Only its spelling is checked
    // here; whether a mod has that mission is settled when the routes are built.
    if (!is_code && !mission_key_check(mission.c_str(), reason, sizeof reason))
        return fail(text, size,
                    "enemy_route.%s: \"%s\" is not a mission: a01 to a38, v01 to v37, l01 to l26 (the story's letter "
                    "and the mission's number, as the script files are named) or a new mission's key (%s)",
                    mission.c_str(), mission.c_str(), reason);
    int32_t unit = 0;
    if (!whole_number(parts[2], kRouteUnits - 1, &unit))
        return fail(text, size, "enemy_route.%s.%s: the enemy unit is 0 to 7 (enemy.<n> of the mission table)",
                    mission.c_str(), parts[2].c_str());
    // A code names its mission as the script file does (a1 is a01), so that one mission is one
    // unit's routes however its mods write it.
    char code[16];
    // For a key, story and slot are still 0 and this text is not used. For a code, "A1" and "a01"
    // both become "a01".
    std::snprintf(code, sizeof code, "%c%02d", kStoryLetters[story], slot + 1);
    const std::string named = is_code ? std::string(code) : lower(mission);
    const std::string name_text = "enemy_route." + named + "." + std::to_string(unit);
    const char* name = name_text.c_str();
    if (parts.size() != kEntryParts || parts[3] != "route")
        return fail(text, size,
                    "%s: the entries are route.<0-7>.points, route.<0-7>.weight, route.<0-7>.after and "
                    "route.<0-7>.start",
                    name);
    int32_t number = 0;
    if (!whole_number(parts[4], kRoutesPerUnit - 1, &number))
        return fail(text, size, "%s.route.%s: a unit has routes 0 to %d", name, parts[4].c_str(), kRoutesPerUnit - 1);
    ModDataEdit edit;
    edit.kind = kEditEnemyRoute;
    // The stored name is cut to the limit, while the messages and the path keep the whole name.
    edit.route_mission = named.substr(0, kRouteMissionNameMax);
    edit.route_unit = unit;
    edit.route_number = number;
    const std::string& member = parts[5];
    if (member == "points") {
        edit.route_member = kRoutePoints;
        // The sentence is already in text when this fails, and the edit is left without being
        // added to the list.
        if (!points_member(name, number, value, &edit, text, size)) return 0;
    } else if (member == "weight") {
        edit.route_member = kRouteWeight;
        if (value.kind != kTomlInteger || value.integer < 1 || value.integer > kRouteWeightMax)
            return fail(text, size, "%s.route.%d.weight is a whole number from 1 to %d (its share of the random choice)",
                        name, number, kRouteWeightMax);
        edit.value = value.integer;
    } else if (member == "after") {
        edit.route_member = kRouteAfter;
        // A value that is not a string becomes the empty text, which matches no rule and so ends
        // in the same refusal as an unknown word. The words are compared with case.
        const char* rule = value.kind == kTomlString ? value.text.c_str() : "";
        if (std::strcmp(rule, "ai") == 0) edit.value = kAfterAi;
        else if (std::strcmp(rule, "stay") == 0) edit.value = kAfterStay;
        else if (std::strcmp(rule, "loop") == 0) edit.value = kAfterLoop;
        else
            return fail(text, size,
                        "%s.route.%d.after is \"ai\" (the unit's own AI takes over, the default), \"stay\" (it stops "
                        "at the last point) or \"loop\" (it walks the route again)",
                        name, number);
    } else if (member == "start") {
        edit.route_member = kRouteStart;
        const char* rule = value.kind == kTomlString ? value.text.c_str() : "";
        if (std::strcmp(rule, "ai") == 0) edit.value = kStartAi;
        else if (std::strcmp(rule, "mission") == 0) edit.value = kStartMission;
        else
            return fail(text, size,
                        "%s.route.%d.start is \"ai\" (the route starts when the unit's own AI first sends it out, the "
                        "default) or \"mission\" (the team leaves at once when the mission starts)",
                        name, number);
    } else {
        return fail(text, size, "%s.route.%d: unknown member \"%s\" (points, weight, after, start)", name, number,
                    member.c_str());
    }
    // The path is built from the checked parts, so differently written keys of one member get the
    // same path: A1 with route 00 and a01 with route 0 both give
    // enemy_route.a01.<unit>.route.0.<member>.
    edit.path = std::string(name) + ".route." + std::to_string(number) + "." + member;
    edits->push_back(std::move(edit));
    return 1;
}
