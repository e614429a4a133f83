// The entries of props sections: [props.arena.<id>] and [props.stage.<id>] with
// their prop and group members, each checked into one edit. No state.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "port/core/src/game/data/scene_offsets.h"
#include "port/src/mods/props.h"

namespace {

// Checks one dotted key and its value and appends the matching edit to the caller's list. The key
// is settled first, place and id, then prop or group and its number, and the member then decides
// which kind of value is accepted. Each refusal goes through fail, which writes the message and
// gives the 0 that is returned. The list is touched only after the last check, so a bad entry adds
// nothing.
constexpr int32_t kArenaIdLast = 49;
constexpr int32_t kStageIdLast = 28;
constexpr int32_t kPartMax = 65535;
constexpr double kPosMax = 100000.0;
constexpr double kRotMax = 3600.0;
constexpr double kScaleMin = 0.001;
constexpr double kScaleMax = 1000.0;

// The count in the attribute starts at 1: format is the third parameter and its arguments begin at
// the fourth. With no buffer the call still returns 0, so the refusal stands without its text.
[[gnu::format(printf, 3, 4)]] int fail(char* text, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (text && size) std::vsnprintf(text, size, format, args);
    va_end(args);
    return 0;
}

// The length limit does the work of an overflow check: six digits stay below a million, which a
// long holds. "12" with last 49 gives 12; "-1", "+1", "1.5" and an empty text are refused, and out
// is then not written.
bool decimal(const std::string& text, long last, long* out) {
    if (text.empty() || text.size() > 6) return false;
    long n = 0;
    for (char ch : text) {
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can have for bytes outside ASCII.
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        n = n * 10 + (ch - '0');
    }
    if (n > last) return false;
    *out = n;
    return true;
}

// Lets pos = [1, 2.5, 3] mix whole and fractional numbers. Non-finite floats stop here, so the
// range tests that follow can rely on ordinary comparisons.
bool number_of(const TomlValue& v, double* out) {
    if (v.kind == kTomlInteger) *out = static_cast<double>(v.integer);
    else if (v.kind == kTomlFloat && std::isfinite(v.number)) *out = v.number;
    else return false;
    return true;
}

}  // namespace

int props_entry_add(const std::vector<std::string>& parts, const TomlValue& value, ModDataEditList* edits, char* text,
                    size_t size) {
    // Needs only the place and id at this point; the full length of six is asked for after the id
    // is known to be good, so the later messages can name it.
    if (parts.size() < 3 || (parts[1] != "arena" && parts[1] != "stage"))
        return fail(text, size,
                    "[props.arena.<id>] or [props.stage.<id>]: the props of an arena (0 to %d) or a map stage (0 to %d)",
                    kArenaIdLast, kStageIdLast);
    const char* kind = parts[1].c_str();
    const bool arena = parts[1] == "arena";
    long id = 0;
    if (!decimal(parts[2], arena ? kArenaIdLast : kStageIdLast, &id))
        return fail(text, size, "props.%s.<id>: the %s is 0 to %d", kind, kind, arena ? kArenaIdLast : kStageIdLast);
    if (parts.size() != 6 || (parts[3] != "prop" && parts[3] != "group"))
        return fail(text, size,
                    "props.%s.%ld: an entry is prop.<n>.<asset|part|pos|rot|scale|group> or "
                    "group.<g>.<place|replace|show|fog|shadow>",
                    kind, id);
    const bool prop = parts[3] == "prop";
    // The two limits differ in kind: one is the highest number allowed, the other a count from
    // which 1 is taken.
    const long last = prop ? kPropNumberMax : kPropGroupsMax - 1;
    long index = 0;
    if (!decimal(parts[4], last, &index))
        return fail(text, size, "props.%s.%ld.%s.<n>: n is 0 to %ld", kind, id, parts[3].c_str(), last);
    const std::string& member = parts[5];
    ModDataEdit edit;
    edit.kind = kEditProps;
    edit.props_place_kind = arena ? kPropsArena : kPropsStage;
    edit.props_place_id = static_cast<int32_t>(id);
    edit.props_index = static_cast<int32_t>(index);
    // Captures the edit by reference and fills it directly. On a value of another kind it has
    // already written the message, so its caller only returns 0.
    const auto boolean = [&](int32_t code) {
        if (value.kind != kTomlBoolean)
            return fail(text, size, "props.%s.%ld.group.%ld.%s needs true or false", kind, id, index, member.c_str());
        edit.props_member = code;
        edit.value = value.integer ? 1 : 0;
        return 1;
    };
    if (!prop) {
        if (member == "place") {
            if (value.kind != kTomlInteger || value.integer < 0 || value.integer >= kSceneryPieces)
                return fail(text, size, "props.%s.%ld.group.%ld.place needs a placement, 0 to 19", kind, id, index);
            edit.props_member = kGroupPlace;
            edit.value = value.integer;
        } else if (member == "replace" || member == "fog" || member == "shadow") {
            if (!boolean(member == "replace" ? kGroupReplace : member == "fog" ? kGroupFog : kGroupShadow)) return 0;
        } else if (member == "show") {
            // Kind and length come before the items, since indexing a shorter array would read
            // past its end.
            if (value.kind != kTomlArray || value.items.size() != 3 || value.items[0].kind != kTomlBoolean ||
                value.items[1].kind != kTomlBoolean || value.items[2].kind != kTomlBoolean)
                return fail(text, size, "props.%s.%ld.group.%ld.show needs [day, evening, night], each true or false",
                            kind, id, index);
            edit.props_member = kGroupShow;
            // [true, false, true] is stored as 1, 0, 1 in the float array that the vector members
            // also use.
            for (int32_t i = 0; i < 3; ++i) edit.props_values[i] = value.items[i].integer ? 1.0f : 0.0f;
        } else {
            return fail(text, size, "props.%s.%ld.%s.%ld.%s: unknown member (%s)", kind, id, "group", index,
                        member.c_str(), "place, replace, show, fog, shadow");
        }
    } else if (member == "asset") {
        // A string is kept as written; nothing here looks at its prefix or opens a file.
        if (value.kind != kTomlString || value.text.empty())
            return fail(text, size,
                        "props.%s.%ld.prop.%ld.asset needs \"battle:<arena>:<piece>\", \"local:<stage>:<piece>\", "
                        "\"scene:<n>\", \"monster:<id>\" or a file of the mod",
                        kind, id, index);
        edit.props_member = kPropAsset;
        edit.text = value.text;
    } else if (member == "part") {
        if (value.kind != kTomlInteger || value.integer < 0 || value.integer > kPartMax)
            return fail(text, size, "props.%s.%ld.prop.%ld.part needs the number of one mesh (DObj) of the asset, from 0",
                        kind, id, index);
        edit.props_member = kPropPart;
        edit.value = value.integer;
    } else if (member == "group") {
        if (value.kind != kTomlInteger || value.integer < 0 || value.integer >= kPropGroupsMax)
            return fail(text, size, "props.%s.%ld.prop.%ld.group needs a group, 0 to %d", kind, id, index,
                        kPropGroupsMax - 1);
        edit.props_member = kPropGroup;
        edit.value = value.integer;
    } else if (member == "pos" || member == "rot" || member == "scale") {
        const bool scale = member == "scale";
        double v[3] = {};
        double one = 0;
        bool ok = value.kind == kTomlArray && value.items.size() == 3 && number_of(value.items[0], &v[0]) &&
                  number_of(value.items[1], &v[1]) && number_of(value.items[2], &v[2]);
        // Reached when the value is not a good array of three. One number then serves all axes, so
        // scale = 0.5 means 0.5, 0.5, 0.5, but pos = 5 and rot = 90 are refused.
        if (!ok && scale && number_of(value, &one)) {
            v[0] = v[1] = v[2] = one;
            ok = true;
        }
        if (!ok)
            return fail(text, size, "props.%s.%ld.prop.%ld.%s needs [x, y, z]%s", kind, id, index, member.c_str(),
                        member == "pos" ? " (world units)" : member == "rot" ? " (degrees)" : " or one number (factors)");
        // The tests run on the doubles, before the values are narrowed to float, and the first
        // component out of range is the one named in the message.
        for (double x : v) {
            if (member == "pos" && std::fabs(x) > kPosMax)
                return fail(text, size, "props.%s.%ld.prop.%ld.pos: %g is too far (at most 100000 units from the centre)",
                            kind, id, index, x);
            if (member == "rot" && std::fabs(x) > kRotMax)
                return fail(text, size, "props.%s.%ld.prop.%ld.rot: %g degrees is out of range (-3600 to 3600)", kind,
                            id, index, x);
            // Zero is refused because its magnitude is under the minimum; -2 passes and mirrors.
            if (scale && (std::fabs(x) < kScaleMin || std::fabs(x) > kScaleMax))
                return fail(text, size,
                            "props.%s.%ld.prop.%ld.scale: %g is out of range (0.001 to 1000, a minus sign mirrors)",
                            kind, id, index, x);
        }
        edit.props_member = member == "pos" ? kPropPos : member == "rot" ? kPropRot : kPropScale;
        for (int32_t i = 0; i < 3; ++i) edit.props_values[i] = static_cast<float>(v[i]);
    } else {
        return fail(text, size, "props.%s.%ld.%s.%ld.%s: unknown member (%s)", kind, id, "prop", index, member.c_str(),
                    "asset, part, pos, rot, scale, group");
    }
    // Every piece is bounded by now, the numbers by their limits and the words by the names
    // accepted above, so the text fits easily.
    char path[160];
    std::snprintf(path, sizeof path, "props.%s.%ld.%s.%ld.%s", kind, id, parts[3].c_str(), index, member.c_str());
    edit.path = path;
    // The edit is moved from here, so it must not be read afterwards.
    edits->push_back(std::move(edit));
    return 1;
}
