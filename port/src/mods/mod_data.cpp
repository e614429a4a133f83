/*
 * Turns one entry of a mod's data file (section name, key and parsed value) into edits appended to
 * the caller's list. moddata_add_entry joins section and key into a dotted path, and the first
 * part picks the handler. The handlers share a Context that carries the path being resolved, the
 * ids and the first refusal. Plain members go through moddata_member_path, which walks nested
 * records and arrays and records a target address and a converted value for each element. The
 * handlers here write nothing to those targets. An entry succeeds whole or leaves the list at its
 * former length.
 */
#include "port/src/mods/mod_data.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/props.h"
#include "port/src/mods/stage_names.h"
#include "port/src/mods/terrain_cells.h"
#include "port/src/mods/terrain_patch.h"

namespace {

// table_names asks for tables 0 to 12 and uses each result directly, so this count has to agree
// with what moddata_table can return.
constexpr int32_t kTableCount = 13;
// Indexes past the third still reach the path and the element address; they are just not kept in
// Context.
constexpr int32_t kIndexesRemembered = 3;
constexpr int64_t kMapCellLast = kMapGridCells - 1;
// A value that is neither integer nor float is given this limit plus one, so that the range test
// refuses it along with real heights that are too large.
constexpr double kTerrainHeightMax = 10000.0;

// The state of one entry while it is resolved. moddata_add_entry makes a fresh one per call; a
// handler sets path and ids before it enters moddata_member_path, which extends path and indexes
// as it goes down and reads ids[0] for addresses and text numbers.
struct Context {
    const ModDataTable* table = nullptr;
    uint32_t ids[2] = {};
    ModDataEditList* edits = nullptr;
    std::string path;
    uint32_t indexes[kIndexesRemembered] = {};
    int32_t index_count = 0;
    char* error = nullptr;
    size_t error_size = 0;
    // While this is not empty, member_text hands text members to new_monster_text, since there is
    // no monster id from which a message number could be worked out.
    std::string new_monster_key;  // members of a new monster, resolved against its template record

    // Always returns 0, so a handler can refuse with a single "return c.fail(...)". It also works
    // with a null or zero-sized buffer; the words are then dropped and only the 0 remains.
    [[gnu::format(printf, 2, 3)]] int fail(const char* format, ...) {
        // The first refusal wins: the innermost call knows the exact reason, and a later fail must
        // not overwrite it. This relies on the buffer starting as an empty string, which
        // moddata_add_entry sees to.
        if (error && error_size && error[0]) return 0;
        va_list args;
        va_start(args, format);
        if (error && error_size) std::vsnprintf(error, error_size, format, args);
        va_end(args);
        return 0;
    }
};

std::string table_names() {
    std::string names;
    for (int32_t i = 0; i < kTableCount; ++i) names += std::string(i ? ", " : "") + moddata_table(i)->name;
    return names;
}

// Adds one message edit from a string or from an array of raw glyph codes. `name` serves only the
// refusals, and `member` is null when the message was not reached through a table member. The
// caller has already checked the message number.
int text_edit(Context& c, int32_t message, const TomlValue& value, const std::string& name,
              const ModDataMember* member, int32_t wide) {
    ModDataEdit edit;
    edit.kind = kEditText;
    edit.value = message;
    edit.member = member;
    edit.wide = wide;
    if (value.kind == kTomlString) {
        char reason[200] = {};
        if (!textbank_check_text(value.text.c_str(), reason, sizeof reason))
            return c.fail("%s: %s", name.c_str(), reason);
        edit.text = value.text;
    } else if (value.kind == kTomlArray) {
        // An empty array is refused as well as one that is too long, so an edit made from codes
        // holds at least one.
        if (value.items.empty() || static_cast<int32_t>(value.items.size()) > kGlyphCodesMax)
            return c.fail("%s: glyph codes: 1 to 255 values expected", name.c_str());
        for (const TomlValue& item : value.items) {
            if (item.kind != kTomlInteger || item.integer < 0 || item.integer > kGlyphCodeMax)
                return c.fail("%s: glyph codes are integers from 0 to 0x3FFF", name.c_str());
            // The cast loses nothing, as the test above keeps codes within 0x3FFF.
            edit.codes.push_back(static_cast<uint16_t>(item.integer));
        }
    } else {
        return c.fail("%s needs a string (or an array of glyph codes)", name.c_str());
    }
    // The path comes from the message number, not from how the mod reached it, so [text] 183 and a
    // table member that works out to message 183 both give "text.183". The wide flag is not part
    // of the path; only edit.wide tells the two apart.
    edit.path = "text." + std::to_string(message);
    c.edits->push_back(std::move(edit));
    return 1;
}

// Works on the section and key as they were given instead of the split path. The wide form
// therefore has to be a section of its own: "wide.183" as a key under [text] contains a dot and is
// refused.
int text_entry(Context& c, const std::string& table, const char* key, const TomlValue& value) {
    long message = 0;
    const bool wide = table == "text.wide";
    if ((table != "text" && !wide) || std::strchr(key, '.') || !moddata_parse_id(key, &message))
        return c.fail("[text] and [text.wide] hold message ids as keys (183 = \"...\"), got \"%s.%s\"", table.c_str(),
                      key);
    const int32_t disc = textbank_disc_count();
    // Two ranges pass: the game's own messages from 4 up to the last one on the disc, and the free
    // range for a mod's own lines. A number between the end of the first and the start of the
    // second is refused.
    if (message < kTextControlMessages || (message >= disc && (message < kOwnLineFirst || message > kOwnLineLast)))
        return c.fail("text message %ld does not exist (4 to %d; 0 to 3 are the game's own control messages; %d to %d "
                      "are free for a mod's own lines, such as a new mission's)",
                      message, disc - 1, kOwnLineFirst, kOwnLineLast);
    return text_edit(c, static_cast<int32_t>(message), value, "text " + std::to_string(message), nullptr, wide);
}

// Checks a value against its member and splits it over two outputs: a float member fills `number`
// and zeroes `integer`, the other kinds do the reverse. On a refusal neither output is written.
int moddata_convert_value(Context& c, const ModDataMember& member, const TomlValue& value, int64_t* integer,
                          double* number) {
    if (member.kind == kModF32) {
        double d = 0.0;
        if (value.kind == kTomlInteger) d = static_cast<double>(value.integer);
        else if (value.kind == kTomlFloat) d = value.number;
        else return c.fail("%s needs a number", c.path.c_str());
        // A parsed float may be infinite or not a number, so finiteness is tested first; the size
        // limit then applies to ordinary values.
        if (!std::isfinite(d) || std::fabs(d) > kModFloatMax)
            return c.fail("%s: %g is not a usable float value", c.path.c_str(), d);
        *number = d;
        *integer = 0;
        return 1;
    }
    if (value.kind != kTomlInteger) return c.fail("%s needs an integer", c.path.c_str());
    int64_t min = member.kind == kModBits ? 0 : moddata_kind_min(member.kind);
    // A bit field holds 0 to 2^bits - 1, so 3 bits allow 0 to 7. The shift is done in 64 bits so
    // that a field of 31 or 32 bits does not overflow an int.
    int64_t max = member.kind == kModBits ? (int64_t{1} << member.bits) - 1 : moddata_kind_max(member.kind);
    // Bounds set on the member replace the range of its kind; they are not combined with it.
    if (member.has_bounds) {
        min = member.min;
        max = member.max;
    }
    if (value.integer < min || value.integer > max)
        return c.fail("%s = %lld is out of range (%lld to %lld)", c.path.c_str(),
                      static_cast<long long>(value.integer), static_cast<long long>(min),
                      static_cast<long long>(max));
    // The checker runs last and so only sees values already in range. Its hint completes the
    // sentence "... is not ...", and has to be worded for that.
    if (member.checker && !member.checker(value.integer))
        return c.fail("%s = %lld is not %s", c.path.c_str(), static_cast<long long>(value.integer),
                      member.hint ? member.hint : "a usable value");
    *integer = value.integer;
    *number = 0.0;
    return 1;
}

// A new monster's text member selects one of its eight texts; its message comes when it has an id.
int new_monster_text(Context& c, const ModDataMember& member, const TomlValue& value) {
    // The element is the first index written in the path, or 0 for a text member without an index.
    const int32_t element = c.index_count > 0 ? static_cast<int32_t>(c.indexes[0]) : 0;
    int32_t slot = -1;
    // The slot is found by comparison: the message each slot would have for monster 0 is set
    // against the member's own message for id 0, which is text_base + element because the
    // text_step part is zero there.
    for (int32_t s = 0; s < kNewMonsterTexts; ++s)
        if (monster_text_message(0, s) == member.text_base + element) slot = s;
    if (slot < 0) return c.fail("%s: not a text of a monster", c.path.c_str());
    // -1 stands in for the message number, which is unknown until the monster has an id.
    if (!text_edit(c, -1, value, c.path, &member, 0)) return 0;
    // text_edit has just named the edit "text.-1", which would be the same for each text of each
    // new monster. The member's path replaces it, and the slot records which text is meant.
    c.edits->back().path = c.path;
    c.edits->back().monster_text_slot = slot;
    return 1;
}

// Works out the message behind a text member of an existing record. Only the first id and the
// first index take part.
int member_text(Context& c, const ModDataMember& member, const TomlValue& value) {
    if (!c.new_monster_key.empty()) return new_monster_text(c, member, value);
    const int64_t id = c.ids[0];
    // A text_limit of 0 means the member has no such limit. The limit itself is still a valid id.
    if (member.text_limit && id > member.text_limit)
        return c.fail("%s exists for ids 0..%d only (the game's text blocks end there)", c.path.c_str(),
                      member.text_limit);
    const int32_t element = c.index_count > 0 ? static_cast<int32_t>(c.indexes[0]) : 0;
    // For example, text_base 100, text_step 8, id 5 and element 2 give 100 + 40 + 2 = 142. The sum
    // is made in 64 bits, so a large id cannot wrap round into the valid range tested below.
    const int64_t message = member.text_base + int64_t{member.text_step} * id + element;
    const int32_t disc = textbank_disc_count();
    if (message < kTextControlMessages || message >= disc)
        return c.fail("%s: message %lld is outside the text bank (4..%d)", c.path.c_str(),
                      static_cast<long long>(message), disc - 1);
    return text_edit(c, static_cast<int32_t>(message), value, c.path, &member, 0);
}

// Resolves parts[at] as a member of `record`, then takes the numbers after it as indexes. A nested
// record calls this again with the element's address and the next part. Otherwise the path must
// end here, and the value becomes a text edit, one member edit, or one edit for each element of an
// array.
int moddata_member_path(Context& c, const ModDataMemberList& list, uint8_t* record,
                        const std::vector<std::string>& parts, size_t at, const TomlValue& value) {
    if (at >= parts.size()) return c.fail("%s: a member name is missing", c.path.c_str());
    const ModDataMember* member = moddata_member_find(list, parts[at].c_str());
    if (!member) {
        // The names that fit the caller's buffer whole, the rest counted.
        const int head = std::snprintf(nullptr, 0, "%s has no member \"%s\" (members: ", c.path.c_str(),
                                       parts[at].c_str());
        const size_t used = static_cast<size_t>(head) + 1;  // and the closing parenthesis
        const std::string names = moddata_member_names(list, c.error_size > used ? c.error_size - used : 0);
        return c.fail("%s has no member \"%s\" (members: %s)", c.path.c_str(), parts[at].c_str(), names.c_str());
    }
    // Kept so that restore can take off what this level adds: its member name, its indexes and, in
    // the array case, the suffix of the last element.
    const std::string saved_path = c.path;
    const int32_t saved_count = c.index_count;
    c.path += "." + std::string(member->name);
    ++at;
    uint32_t indexes[3] = {};
    int32_t given = 0;
    // Takes as many numeric parts as the member has dimensions and stops at the first part that is
    // not a number. That part is then the next member name for a record, or a refusal for anything
    // else. Fewer indexes than dimensions means the rest is set by an array.
    for (; given < member->index_count && at < parts.size(); ++given, ++at) {
        long index = 0;
        if (!moddata_parse_id(parts[at].c_str(), &index)) break;
        // Indexes are written from the member's first_index: with first_index 1 and a dimension of
        // 8, the valid ones are 1 to 8, and 0 is refused.
        const long first = static_cast<long>(member->first_index);
        const long last = first + member->dims[given] - 1;
        if (index < first || index > last)
            return c.fail("%s: index %ld is out of range (%ld to %ld)", c.path.c_str(), index, first, last);
        indexes[given] = static_cast<uint32_t>(index);
        c.path += "." + std::to_string(index);
        // Remembered across nested levels, so indexes[0] is the outermost index of the whole path
        // and not that of the innermost member. The text functions use it as the element number,
        // without taking first_index off.
        if (c.index_count < kIndexesRemembered) c.indexes[c.index_count++] = static_cast<uint32_t>(index);
    }
    int ok = 1;
    auto restore = [&] {
        c.path = saved_path;
        c.index_count = saved_count;
    };
    if (member->kind == kModRecord) {
        // A record cannot be set as a whole, so all of its indexes must be there before the next
        // member name.
        if (given < member->index_count) {
            ok = c.fail("%s needs an index (0 to %d) before the member name", c.path.c_str(), member->dims[given] - 1);
        } else {
            uint8_t* element = moddata_element_address(*member, record, c.ids[0], indexes);
            ok = moddata_member_path(c, member->sub, element, parts, at, value);
        }
        restore();
        return ok;
    }
    if (at < parts.size()) {
        ok = c.fail("%s has no member \"%s\"", c.path.c_str(), parts[at].c_str());
    } else if (member->kind == kModText) {
        ok = given < member->index_count ? c.fail("%s needs an index", c.path.c_str()) : member_text(c, *member, value);
    } else if (given == member->index_count) {
        if (value.kind == kTomlArray) {
            ok = c.fail("%s is a single value, not an array", c.path.c_str());
        } else {
            ModDataEdit edit;
            ok = moddata_convert_value(c, *member, value, &edit.value, &edit.number);
            if (ok) {
                edit.member = member;
                // A bit field keeps the address of the record that holds it; the other kinds get
                // the address of the element itself. moddata_read_path depends on this difference.
                edit.target = member->kind == kModBits ? record
                                                       : moddata_element_address(*member, record, c.ids[0], indexes);
                edit.path = c.path;
                c.edits->push_back(std::move(edit));
            }
        }
    } else {
        // The array must cover all dimensions left open. For a 4 by 3 member, no index calls for
        // 12 values and one index for 3.
        int64_t span = 1;
        for (int32_t k = given; k < member->index_count; ++k) span *= member->dims[k];
        if (value.kind != kTomlArray) {
            ok = c.fail("%s is an array of %lld values: set one element (%s.%u = ...) or give an array [...]",
                        c.path.c_str(), static_cast<long long>(span), c.path.c_str(), member->first_index);
        } else if (static_cast<int64_t>(value.items.size()) != span) {
            ok = c.fail("%s needs %lld values, the array has %d", c.path.c_str(), static_cast<long long>(span),
                        static_cast<int32_t>(value.items.size()));
        } else {
            const std::string base = c.path;
            for (int64_t j = 0; j < span && ok; ++j) {
                // Turns the flat position j into indexes, the last dimension running fastest. With
                // dimensions 2 and 3 counted from 0, j = 5 gives 5 % 3 = 2 for the last and then 1
                // % 2 = 1 for the first, so the suffix is ".1.2".
                int64_t rest = j;
                std::string suffix;
                for (int32_t k = member->index_count - 1; k >= given; --k) {
                    indexes[k] = member->first_index + static_cast<uint32_t>(rest % member->dims[k]);
                    rest /= member->dims[k];
                    suffix = "." + std::to_string(indexes[k]) + suffix;
                }
                c.path = base + suffix;
                ModDataEdit edit;
                ok = moddata_convert_value(c, *member, value.items[static_cast<size_t>(j)], &edit.value, &edit.number);
                // The elements before the bad one are already in the list; moddata_add_entry
                // removes them when the failure reaches it.
                if (!ok) break;
                edit.member = member;
                edit.target = member->kind == kModBits ? record
                                                       : moddata_element_address(*member, record, c.ids[0], indexes);
                edit.path = c.path;
                c.edits->push_back(std::move(edit));
            }
        }
    }
    restore();
    return ok;
}

// Records which skin a monster uses. `monster` is its id, or -1 for a new monster, whose key is
// put on the edit afterwards by moddata_new_monster_entry. Whether a skin of that name exists is
// not checked here.
int skin_selection(Context& c, const std::string& path, int64_t monster, const TomlValue& value) {
    if (value.kind != kTomlString)
        return c.fail("%s.effect_skin needs the name of an [effect_skin.<name>] section, or \"\" for none",
                      path.c_str());
    char reason[160];
    // An empty name goes round the check, which would refuse it for its length, since it is a
    // valid choice here.
    if (!value.text.empty() && !moddata_skin_name_check(value.text.c_str(), reason, sizeof reason))
        return c.fail("%s.effect_skin: \"%s\" is not a skin name: %s", path.c_str(), value.text.c_str(), reason);
    ModDataEdit edit;
    edit.kind = kEditSkinSelection;
    edit.value = monster;
    edit.text = value.text;
    edit.path = path + ".effect_skin";
    c.edits->push_back(std::move(edit));
    return 1;
}

// A parsed boolean carries its value in the integer field, so true and false reach edit.value from
// there.
int skin_flag(Context& c, ModDataEdit& edit, const std::string& name, const char* member, const TomlValue& value) {
    if (value.kind != kTomlBoolean) return c.fail("effect_skin.%s.%s needs true or false", name.c_str(), member);
    edit.value = value.integer;
    return 1;
}

// Handles one member of a named skin. The parts are effect_skin, the name and the member, with an
// image number as a fourth part for texture only. The name is checked before it goes into a path.
int moddata_effect_skin_entry(Context& c, const std::vector<std::string>& parts, const TomlValue& value) {
    char reason[160];
    if (parts.size() < 2 || parts[1].empty())
        return c.fail("[effect_skin.<name>]: %s", "the name of the skin is missing (for example [effect_skin.blue_flame])");
    const std::string& name = parts[1];
    if (!moddata_skin_name_check(name.c_str(), reason, sizeof reason)) return c.fail("[effect_skin.<name>]: %s", reason);
    if (parts.size() < 3)
        return c.fail("effect_skin.%s: a member name is missing (texture.<n>, tint, hue, tint_screen, basic, special)",
                      name.c_str());
    const std::string& member = parts[2];
    ModDataEdit edit;
    edit.kind = kEditSkinMember;
    edit.skin_name = name;
    edit.path = "effect_skin." + name + "." + member;
    if (member == "texture") {
        long image = -1;
        if (parts.size() != 4 || !moddata_parse_id(parts[3].c_str(), &image) || image > kSkinTextureMax)
            return c.fail("effect_skin.%s.texture needs the number of the image it replaces, 0 to %d (texture.45 = "
                          "\"beam.png\")",
                          name.c_str(), kSkinTextureMax);
        if (value.kind != kTomlString || value.text.empty())
            return c.fail("effect_skin.%s.texture.%ld needs a file name (a PNG inside the mod's folder)", name.c_str(),
                          image);
        edit.skin_member = kSkinTexture;
        edit.skin_texture = static_cast<int32_t>(image);
        edit.text = value.text;
        // Uses the number as read, so texture.0x2D and texture.45 both end in ".texture.45".
        edit.path += "." + std::to_string(image);
        c.edits->push_back(std::move(edit));
        return 1;
    }
    static const struct {
        const char* name;
        int32_t member;
    } kMembers[] = {{"tint", kSkinTint},         {"hue", kSkinHue},     {"tint_screen", kSkinTintScreen},
                    {"basic", kSkinBasic},       {"special", kSkinSpecial}, {"tint_models", kSkinTintModels}};
    const auto* found = std::find_if(std::begin(kMembers), std::end(kMembers),
                                     [&](const auto& m) { return member == m.name; });
    if (found == std::end(kMembers))
        return c.fail("effect_skin.%s has no member \"%s\" (members: texture.<n>, tint, hue, tint_screen, "
                      "tint_models, basic, special)",
                      name.c_str(), member.c_str());
    if (parts.size() != 3) return c.fail("effect_skin.%s.%s has no members", name.c_str(), member.c_str());
    edit.skin_member = found->member;
    if (found->member == kSkinTint) {
        if (value.kind != kTomlArray || value.items.size() < 3 || value.items.size() > 4)
            return c.fail("effect_skin.%s.tint needs [r, g, b] or [r, g, b, a] (0 to 255 each; 255 leaves a channel "
                          "as it is)",
                          name.c_str());
        // Packs red, green, blue and alpha from the highest byte down. A missing fourth value
        // counts as 255: [255, 128, 0] becomes 0xFF8000FF.
        uint32_t packed = 0;
        for (size_t i = 0; i < 4; ++i) {
            int64_t channel = 255;
            if (i < value.items.size()) {
                const TomlValue& item = value.items[i];
                if (item.kind != kTomlInteger || item.integer < 0 || item.integer > 255)
                    return c.fail("effect_skin.%s.tint: value %d must be an integer from 0 to 255", name.c_str(),
                                  static_cast<int32_t>(i + 1));
                channel = item.integer;
            }
            packed = packed << 8 | static_cast<uint32_t>(channel);
        }
        edit.value = packed;
    } else if (found->member == kSkinHue) {
        // A value that is not a number becomes one degree more than the limit, so the test below
        // refuses it with the same message.
        const double degrees = value.kind == kTomlInteger ? static_cast<double>(value.integer)
                               : value.kind == kTomlFloat ? value.number
                                                          : kSkinHueMax + 1;
        // Written as "not within" instead of "below or above" because each comparison with a NaN
        // is false; this way a NaN is refused too.
        if (!(degrees >= -kSkinHueMax && degrees <= kSkinHueMax))
            return c.fail("effect_skin.%s.hue needs a number of degrees from -180 to 180", name.c_str());
        // The hue is the one skin member kept in edit.number; tint and the flags use edit.value.
        edit.number = degrees;
    } else if (!skin_flag(c, edit, name, found->name, value)) {
        return 0;
    }
    c.edits->push_back(std::move(edit));
    return 1;
}

// Handles donor and id, which differ only in their range and wording. The caller passes no other
// member name: anything but "donor" is treated as the id.
int new_monster_value(Context& c, const std::string& key, const std::string& member, const TomlValue& value) {
    const bool donor = member == "donor";
    const int64_t low = donor ? 0 : kNewMonsterFirstId;
    const int64_t high = donor ? kNewMonsterDonorMax : kNewMonsterLastId;
    if (value.kind != kTomlInteger || value.integer < low || value.integer > high)
        return c.fail("new_monster.%s.%s needs an integer from %lld to %lld%s", key.c_str(), member.c_str(),
                      static_cast<long long>(low), static_cast<long long>(high),
                      donor ? " (a roster monster whose definition, art and texts the new monster starts from)"
                            : " (the ids of new monsters)");
    if (!donor && value.integer != 255 && !newmon_id_usable(static_cast<int32_t>(value.integer)))
        return c.fail("new_monster.%s.id = %lld is a reserved id (255, 439, 530 and 531 are never given: the game reads "
                      "255 as \"none\" in bytes, and the text formulas of the other three collide)",
                      key.c_str(), static_cast<long long>(value.integer));
    ModDataEdit edit;
    edit.kind = kEditNewMonster;
    edit.new_monster_member = donor ? kNewMonsterDonor : kNewMonsterId;
    edit.value = value.integer;
    edit.path = "new_monster." + key + "." + member;
    c.edits->push_back(std::move(edit));
    return 1;
}

// Handles model and picture; anything but "model" is taken as the picture, so the caller has to
// filter the names. The file is not opened here, only its name is kept.
int new_monster_file(Context& c, const std::string& key, const std::string& member, const TomlValue& value) {
    if (value.kind != kTomlString || value.text.empty())
        return c.fail("new_monster.%s.%s needs a file name (a path inside the mod's folder)", key.c_str(),
                      member.c_str());
    ModDataEdit edit;
    edit.kind = kEditNewMonster;
    edit.new_monster_member = member == "model" ? kNewMonsterModel : kNewMonsterPicture;
    edit.text = value.text;
    edit.path = "new_monster." + key + "." + member;
    c.edits->push_back(std::move(edit));
    return 1;
}

// Sorts the members of a new monster into its own words (effect_skin, donor, id, model, picture)
// and those of the ordinary monster table. The latter are resolved against a template record,
// because the monster has neither an id nor a record of its own at this point.
int moddata_new_monster_entry(Context& c, const std::vector<std::string>& parts, const TomlValue& value) {
    char reason[160];
    const std::string key = parts.size() > 1 ? parts[1] : "";
    if (key.empty())
        return c.fail("[new_monster.<key>]: %s", "the key of the monster is missing (for example [new_monster.my_dragon])");
    if (!newmon_key_check(key.c_str(), reason, sizeof reason)) return c.fail("[new_monster.<key>]: %s", reason);
    if (parts.size() < 3 || parts[2].empty())
        return c.fail("new_monster.%s: a member name is missing (donor, id, model, picture, or a monster member)",
                      key.c_str());
    const size_t before = c.edits->size();
    int ok = 0;
    if (parts[2] == "effect_skin" && parts.size() == 3) {
        ok = skin_selection(c, "new_monster." + key, -1, value);
    } else if (parts[2] == "donor" || parts[2] == "id") {
        ok = parts.size() > 3 ? c.fail("new_monster.%s.%s has no members", key.c_str(), parts[2].c_str())
                              : new_monster_value(c, key, parts[2], value);
    } else if (parts[2] == "model" || parts[2] == "picture") {
        ok = parts.size() > 3 ? c.fail("new_monster.%s.%s has no members", key.c_str(), parts[2].c_str())
                              : new_monster_file(c, key, parts[2], value);
    } else {
        const ModDataTable& monsters = *moddata_table_find("monster");
        c.table = &monsters;
        c.ids[0] = 0;
        c.path = "new_monster." + key;
        c.new_monster_key = key;
        ok = moddata_member_path(c, monsters.members, newmon_template_record(), parts, 2, value);
    }
    // One entry may append several edits, for example an array member, so the key is put on
    // everything added since `before`. Without it these edits could not be told from edits of
    // other new monsters.
    for (size_t i = before; ok && i < c.edits->size(); ++i) (*c.edits)[i].new_monster_key = key;
    return ok;
}

// Fills one scenery placement of a new arena. The text may be a file or a reference; at this point
// it only has to be non-empty, and moddata_scenery_is_reference can tell the two apart later.
int new_arena_scenery(Context& c, long id, const std::vector<std::string>& parts, const TomlValue& value) {
    long piece = -1;
    if (parts.size() != 4 || !moddata_parse_id(parts[3].c_str(), &piece) || piece >= kSceneryPieces)
        return c.fail("new_arena.%ld.scenery needs the placement it fills, 0 to %d (scenery.0 = \"ground.dat\")", id,
                      kSceneryPieces - 1);
    if (value.kind != kTomlString || value.text.empty())
        return c.fail("new_arena.%ld.scenery.%ld needs a file of the mod (an SBL archive) or a reference "
                      "\"battle:<arena>:<piece>\"",
                      id, piece);
    ModDataEdit edit;
    edit.kind = kEditNewArena;
    edit.arena_member = kArenaScenery;
    edit.piece = static_cast<int32_t>(piece);
    edit.text = value.text;
    edit.path = "new_arena." + std::to_string(id) + ".scenery." + std::to_string(piece);
    c.edits->push_back(std::move(edit));
    return 1;
}

// Entries for a new arena: donor and like hold the number of a retail arena, scenery names a file,
// and any other word is looked up among the members of the arena table.
int moddata_new_arena_entry(Context& c, const std::vector<std::string>& parts, const TomlValue& value) {
    long id = -1;
    if (parts.size() < 2 || !moddata_parse_id(parts[1].c_str(), &id) || id < kNewArenaIdFirst || id > kNewArenaIdLast)
        return c.fail("[new_arena.<id>]: the id is %d to %d (19 is the retail game's empty arena, 20 to %d are free)",
                      kNewArenaIdFirst, kNewArenaIdLast, kNewArenaIdLast);
    if (parts.size() < 3 || parts[2].empty())
        return c.fail("new_arena.%ld: a member name is missing (donor, like, scenery.<piece>, place.*, env.*, "
                      "cam_pos_a.*, cursor_mask ...)",
                      id);
    const std::string& member = parts[2];
    const size_t before = c.edits->size();
    int ok = 0;
    if (member == "donor" || member == "like") {
        const bool donor = member == "donor";
        const int64_t last = donor ? kArenaDonorLast : kArenaLikeLast;
        if (parts.size() != 3 || value.kind != kTomlInteger || value.integer < 0 || value.integer > last) {
            return donor ? c.fail("new_arena.%ld.donor needs a retail arena, 0 to %d (its scenery placements, lights, "
                                  "fog and camera are copied)",
                                  id, kArenaDonorLast)
                         : c.fail("new_arena.%ld.like needs a retail arena, 0 to 19: the arena behaves like it "
                                  "wherever the game tests an arena number (the terrain bonus, the God-summon camera, "
                                  "the sea-shore sounds; on the map the sparks, the water and the status window); 19 "
                                  "= none of them",
                                  id);
        }
        ModDataEdit edit;
        edit.kind = kEditNewArena;
        edit.arena_member = donor ? kArenaDonor : kArenaLike;
        edit.value = value.integer;
        edit.path = "new_arena." + std::to_string(id) + "." + member;
        c.edits->push_back(std::move(edit));
        ok = 1;
    } else if (member == "scenery") {
        ok = new_arena_scenery(c, id, parts, value);
    } else {
        const ModDataTable& arenas = *moddata_table_find("arena");
        c.table = &arenas;
        c.ids[0] = static_cast<uint32_t>(id);
        c.path = "new_arena." + std::to_string(id);
        // The member list is that of the arena table, but the record is the new arena's own slot,
        // so the edits point there. The id was checked against its range at the top, before it is
        // used to find the slot.
        uint8_t* record = reinterpret_cast<uint8_t*>(new_arena_def_slot(static_cast<int32_t>(id)));
        ok = moddata_member_path(c, arenas.members, record, parts, 2, value);
    }
    // Puts the arena's id on each edit of this entry, including those from moddata_member_path,
    // whose target alone does not name the arena.
    for (size_t i = before; ok && i < c.edits->size(); ++i) (*c.edits)[i].arena_id = static_cast<int32_t>(id);
    return ok;
}

// Handles donor and vanilla, which have different upper limits. Anything but "donor" is taken as
// vanilla, so the caller must have checked the word.
int new_stage_value(Context& c, long id, const std::vector<std::string>& parts, const TomlValue& value) {
    const bool donor = parts[2] == "donor";
    const int64_t last = donor ? kStageDonorLast : kStageVanillaLast;
    if (parts.size() != 3 || value.kind != kTomlInteger || value.integer < 0 || value.integer > last) {
        return donor ? c.fail("new_stage.%ld.donor needs a retail stage, 0 to %d (its scenery placements, lights, fog "
                              "and bases are copied)",
                              id, kStageDonorLast)
                     : c.fail("new_stage.%ld.vanilla needs a retail stage with a map, 0 to %d (its terrain, world "
                              "file, minimap, scenery, bases and base texts are taken by reference)",
                              id, kStageVanillaLast);
    }
    ModDataEdit edit;
    edit.kind = kEditNewStage;
    edit.stage_member = donor ? kStageDonor : kStageVanilla;
    edit.value = value.integer;
    edit.path = "new_stage." + std::to_string(id) + "." + parts[2];
    c.edits->push_back(std::move(edit));
    return 1;
}

int new_stage_scenery(Context& c, long id, const std::vector<std::string>& parts, const TomlValue& value) {
    long piece = -1;
    if (parts.size() != 4 || !moddata_parse_id(parts[3].c_str(), &piece) || piece >= kSceneryPieces)
        return c.fail("new_stage.%ld.scenery needs the placement it fills, 0 to %d (scenery.0 = \"ground.dat\")", id,
                      kSceneryPieces - 1);
    if (value.kind != kTomlString || value.text.empty())
        return c.fail("new_stage.%ld.scenery.%ld needs a file of the mod (an SBL archive) or a reference "
                      "\"local:<stage>:<piece>\"",
                      id, piece);
    ModDataEdit edit;
    edit.kind = kEditNewStage;
    edit.stage_member = kStageScenery;
    edit.piece = static_cast<int32_t>(piece);
    edit.text = value.text;
    edit.path = "new_stage." + std::to_string(id) + ".scenery." + std::to_string(piece);
    c.edits->push_back(std::move(edit));
    return 1;
}

// A float is refused even when it has no fraction: 3.0 is not accepted where 3 is.
bool whole_number(const TomlValue& item, int64_t low, int64_t high) {
    return item.kind == kTomlInteger && item.integer >= low && item.integer <= high;
}

// One list of rectangles, each [row, column, value] or [row0, column0, row1, column1, value].
int moddata_terrain_entry(Context& c, long id, const std::vector<std::string>& parts, const TomlValue& value) {
    const bool cells = parts.size() == 4 && parts[3] == "cells";
    if (parts.size() != 4 || (!cells && parts[3] != "heights"))
        return c.fail("new_stage.%ld.terrain has two members: cells and heights (terrain.cells = [[row, column, id], "
                      "...])",
                      id);
    const char* member = cells ? "cells" : "heights";
    const char* noun = cells ? "id" : "height";
    if (value.kind != kTomlArray || value.items.empty() ||
        value.items.size() > static_cast<size_t>(kTerrainEntriesMax))
        return c.fail("new_stage.%ld.terrain.%s needs a list of 1 to %d entries, each [row, column, %s] or [row0, "
                      "column0, row1, column1, %s]",
                      id, member, kTerrainEntriesMax, noun, noun);
    // Cells lie between grid points, so heights have one more row and column than cells: with 90
    // cells a side, cells run from 0 to 89 and heights from 0 to 90.
    const int64_t last = cells ? kMapCellLast : kMapCellLast + 1;
    // The whole list becomes a single edit: value holds the number of rectangles and bytes holds 8
    // bytes for each, in the order written.
    ModDataEdit edit;
    edit.kind = kEditNewStage;
    edit.stage_member = cells ? kStageTerrainCells : kStageTerrainHeights;
    edit.value = static_cast<int64_t>(value.items.size());
    edit.path = "new_stage." + std::to_string(id) + ".terrain." + member;
    int32_t number = 0;
    for (const TomlValue& entry : value.items) {
        ++number;
        if (entry.kind != kTomlArray || (entry.items.size() != 3 && entry.items.size() != 5))
            return c.fail("new_stage.%ld.terrain.%s entry %d: [row, column, %s] or [row0, column0, row1, column1, %s]",
                          id, member, number, noun, noun);
        const size_t corners = entry.items.size() - 1;
        for (size_t k = 0; k < corners; ++k)
            if (!whole_number(entry.items[k], 0, last))
                return c.fail("new_stage.%ld.terrain.%s entry %d: rows and columns are whole numbers 0 to %d (%s)", id,
                              member, number, static_cast<int32_t>(last),
                              cells ? "the 90 x 90 cells" : "the 91 x 91 grid points");
        // With three items corners is 2 and the remainder repeats the first pair: [5, 7, 12] gives
        // the rectangle 5, 7, 5, 7. With five items corners is 4 and the four numbers are taken as
        // they stand. They fit a byte because the loop above has limited them.
        const auto at = [&](size_t k) { return static_cast<uint8_t>(entry.items[k % corners].integer); };
        uint8_t rect[4] = {at(0), at(1), at(2), at(3)};
        // Equal corners pass, as the three-item form produces them for a single place.
        if (rect[2] < rect[0] || rect[3] < rect[1])
            return c.fail("new_stage.%ld.terrain.%s entry %d: the second corner (row %ld, column %ld) comes before "
                          "the first",
                          id, member, number, static_cast<long>(rect[2]), static_cast<long>(rect[3]));
        const TomlValue& last_item = entry.items.back();
        float stored = 0.0f;
        if (cells) {
            if (!whole_number(last_item, 0, 255))
                return c.fail("new_stage.%ld.terrain.cells entry %d: a cell id is a whole number 0 to 255", id, number);
            char reason[300] = {};
            if (!terrain_id_usable(static_cast<int32_t>(last_item.integer), reason, sizeof reason))
                return c.fail("new_stage.%ld.terrain.cells entry %d: id %d: %s", id, number,
                              static_cast<int32_t>(last_item.integer), reason);
            // A cell id is stored as a float so that cells and heights share one layout; whole
            // numbers up to 255 are exact in a float.
            stored = static_cast<float>(last_item.integer);
        } else {
            const double height = last_item.kind == kTomlInteger ? static_cast<double>(last_item.integer)
                                  : last_item.kind == kTomlFloat ? last_item.number
                                                                 : kTerrainHeightMax + 1;
            // The negated test also refuses a NaN, which would pass a pair of "too small" and "too
            // large" tests.
            if (!(height >= -kTerrainHeightMax && height <= kTerrainHeightMax))
                return c.fail("new_stage.%ld.terrain.heights entry %d: a height is a number from -10000 to 10000 "
                              "(world units)",
                              id, number);
            stored = static_cast<float>(height);
        }
        // Four bytes for the corners, then the value as a little-endian float whatever the host's
        // byte order. Cell id 12 at row 5, column 7 is stored as 05 07 05 07 00 00 40 41.
        uint8_t bytes[8];
        std::memcpy(bytes, rect, sizeof rect);
        platform::store_le_f32(bytes + 4, stored);
        edit.bytes.insert(edit.bytes.end(), bytes, bytes + sizeof bytes);
    }
    // Reached only when each rectangle has passed, so a refused list leaves no edit behind.
    c.edits->push_back(std::move(edit));
    return 1;
}

// Handles base.<n>.<member>. Name and desc are messages and become text edits; the other members
// are resolved against the record of that base within the new stage.
int new_stage_base(Context& c, long id, const std::vector<std::string>& parts, const TomlValue& value) {
    long base = -1;
    if (parts.size() < 5 || !moddata_parse_id(parts[3].c_str(), &base) || base >= kStageBases)
        return c.fail("new_stage.%ld.base needs a base 0 to 7 and a member (base.0.x = 480; members x, y, z, radius, "
                      "type, heading)",
                      id);
    c.path = "new_stage." + std::to_string(id) + ".base." + std::to_string(base);
    if (parts.size() == 5 && (parts[4] == "name" || parts[4] == "desc")) {
        const int32_t message = stage_new_base_name_id(static_cast<int32_t>(id), static_cast<int32_t>(base),
                                                       parts[4] == "desc" ? 1 : 0);
        // Named by its member in messages; merged as text.N, like any other way of setting that message.
        return text_edit(c, message, value, c.path + "." + parts[4], nullptr, 0);
    }
    // The base number is added before the cast, so it steps by whole base records and not by
    // bytes.
    auto* bases = reinterpret_cast<uint8_t*>(new_stage_bases(static_cast<int32_t>(id)) + base);
    c.ids[0] = 0;
    return moddata_member_path(c, moddata_stage_base_members(), bases, parts, 4, value);
}

// Entries for a new stage, sorted by the word after the id. Words not handled here are looked up
// among the members of the stage table and resolved against the new stage's own definition.
int moddata_new_stage_entry(Context& c, const std::vector<std::string>& parts, const TomlValue& value) {
    long id = -1;
    if (parts.size() < 2 || !moddata_parse_id(parts[1].c_str(), &id) || id < kNewStageFirst || id > kNewStageLast)
        return c.fail("[new_stage.<id>]: the id is %d to %d (27 and 28 are free; 23 to 26 are the retail game's "
                      "unused stages)",
                      kNewStageFirst, kNewStageLast);
    if (parts.size() < 3 || parts[2].empty())
        return c.fail("new_stage.%ld: a member name is missing (donor, vanilla, scenery.<piece>, terrain.cells, "
                      "terrain.heights, base.<n>.<member>, place.*, env.*)",
                      id);
    const std::string& member = parts[2];
    const size_t before = c.edits->size();
    int ok = 0;
    if (member == "donor" || member == "vanilla") {
        ok = new_stage_value(c, id, parts, value);
    } else if (member == "scenery") {
        ok = new_stage_scenery(c, id, parts, value);
    } else if (member == "terrain") {
        ok = moddata_terrain_entry(c, id, parts, value);
        // A refused list changes no cell at all: said, or the modder looks for half of it on the map.
        if (!ok && c.error != nullptr && c.error[0] != '\0') {
            const size_t used = std::strlen(c.error);
            std::snprintf(c.error + used, c.error_size - used, "%s",
                          "; none of the list is applied: the stage keeps the terrain it starts from (its vanilla "
                          "stage's or its own file's)");
        }
    } else if (member == "base") {
        ok = new_stage_base(c, id, parts, value);
    } else {
        const ModDataTable& stages = *moddata_table_find("stage");
        c.table = &stages;
        c.ids[0] = 0;
        c.path = "new_stage." + std::to_string(id);
        uint8_t* record = reinterpret_cast<uint8_t*>(new_stage_def(static_cast<int32_t>(id)));
        ok = moddata_member_path(c, stages.members, record, parts, 2, value);
    }
    // This also marks the text edits for a base's name or desc. Their path is "text.N", so
    // stage_id is what ties them to the stage.
    for (size_t i = before; ok && i < c.edits->size(); ++i) (*c.edits)[i].stage_id = static_cast<int32_t>(id);
    return ok;
}

// The title message of each story's first retail mission, indexed by story and used only to word a
// refusal: mission 3 of story 0 is 0x658 + 3 = 0x65B.
constexpr int32_t kRetailTitleFirst[3] = {0x658, 0x66F, 0x685};

// One icon member with its inclusive range; `words` is added straight after the range in the
// refusal, so it begins with a blank.
struct IconMember {
    const char* name;
    int32_t member;
    int32_t low;
    int32_t high;
    const char* words;
};
constexpr IconMember kIconMembers[] = {
    {"x", kMissionIconX, 0, kHubPictureWidth - 1, " (the 640 x 480 hub picture)"},
    {"y", kMissionIconY, 0, kHubPictureHeight - 1, " (the 640 x 480 hub picture)"},
    {"image", kMissionIconImage, 1, kMissionIconImageMax, " (the pictures of the hub's retail location icons)"},
};

// `script`, `key`, `title` and `icon.<n>.<member>` of a new mission's section.
int mission_entry(Context& c, const std::vector<std::string>& parts, size_t at, const TomlValue& value) {
    const int32_t story = static_cast<int32_t>(c.ids[0]);
    const int32_t mission = static_cast<int32_t>(c.ids[1]);
    const std::string& word = parts[at];
    const bool icon = word == "icon";
    // The refusals name the entry as the mod wrote it (mission.azmer.22.key).
    std::string written;
    for (const std::string& part : parts) written += (written.empty() ? "" : ".") + part;
    const std::string section = parts[0] + "." + parts[1] + "." + parts[2];
    // This comes before the path is built, because the path reads the two parts after "icon".
    if (icon && parts.size() != at + 3)
        return c.fail("%s.icon needs an icon and a member (icon.%d.x = 300; members x, y, image)", section.c_str(),
                      kMissionIconFirst);
    // Built from the numbers, so mission.azmer.22.key and mission.0.22.key are one change. The
    // refusals use `written` instead, which keeps the mod's own spelling.
    const std::string path = "mission." + std::to_string(story) + "." + std::to_string(mission) + "." + word +
                             (icon ? "." + parts[at + 1] + "." + parts[at + 2] : "");
    const int32_t retail = mission_retail_count(story);
    // New missions are numbered directly after the retail ones, so the retail count is the first
    // number that can have these members.
    if (mission < retail)
        return c.fail("%s: only a new mission (%d and up in story %d) has a %s; a retail mission's script is replaced as "
                      "a whole file (files/%c%02d.lsc) and its title is message 0x%X ([text])",
                      written.c_str(), retail, story, word.c_str(), mission_letter(story), mission + 1,
                      kRetailTitleFirst[story] + mission);
    ModDataEdit edit;
    edit.kind = kEditMission;
    // Story and mission share one number: story 1, mission 25 gives 256 + 25 = 281.
    // moddata_refusal_cost takes it apart again with / 256 and % 256, so the two must change
    // together.
    edit.value = story * 256 + mission;
    edit.path = path;
    if (word == "title") {
        // The title is a message like any other: a [text] entry for it is the same change.
        return text_edit(c, new_mission_title_message(story, mission), value, written, nullptr, 0);
    }
    if (word == "key") {
        char reason[160];
        if (value.kind != kTomlString)
            return c.fail("%s needs a string (1 to %d letters, digits, '_' and '-')", written.c_str(),
                          static_cast<int32_t>(kMissionKeyMax));
        if (!mission_key_check(value.text.c_str(), reason, sizeof reason))
            return c.fail("%s: %s", written.c_str(), reason);
        edit.mission_member = kMissionKey;
        edit.text = value.text;
    } else if (word == "script") {
        if (value.kind != kTomlString || value.text.empty())
            return c.fail("%s needs the path of the mission script inside the mod's folder (a string)",
                          written.c_str());
        edit.mission_member = kMissionScript;
        edit.text = value.text;
    } else {
        long number = 0;
        // The parts after "icon" are known to exist from the check near the top, so they can be
        // read without another test of the size.
        if (!moddata_parse_id(parts[at + 1].c_str(), &number) || number < kMissionIconFirst || number > kMissionIconLast)
            return c.fail("%s.icon needs an icon %d to %d and a member (icon.%d.x = 300; members x, y, image; "
                          "the retail icons are 0 to %d)",
                          section.c_str(), kMissionIconFirst, kMissionIconLast, kMissionIconFirst,
                          kMissionIconFirst - 1);
        const IconMember* member = nullptr;
        for (const IconMember& m : kIconMembers)
            if (parts[at + 2] == m.name) member = &m;
        if (!member) return c.fail("%s: an icon has the members x, y and image", written.c_str());
        if (value.kind != kTomlInteger || value.integer < member->low || value.integer > member->high)
            return c.fail("%s needs an integer from %d to %d%s", written.c_str(), member->low, member->high,
                          member->words);
        edit.mission_member = member->member;
        // Named by the icon's number as read, so that icon.0x14.x and icon.20.x are one change.
        edit.path = "mission." + std::to_string(story) + "." + std::to_string(mission) + ".icon." +
                    std::to_string(number) + "." + member->name;
        edit.icon = static_cast<int32_t>(number);
        edit.icon_value = static_cast<int32_t>(value.integer);
    }
    c.edits->push_back(std::move(edit));
    return 1;
}

// Reads one id of a section name. For the mission and start_unit tables the first id may also be a
// story name; a name that is not known leaves id at -1 and the text is then tried as a number.
int moddata_section_id(Context& c, const ModDataTable& table, int32_t position, const std::string& text,
                       uint32_t* out) {
    const bool story_table = std::strcmp(table.name, "mission") == 0 || std::strcmp(table.name, "start_unit") == 0;
    long id = -1;
    if (position == 0 && story_table) id = moddata_story_name(text.c_str());
    if (id < 0 && !moddata_parse_id(text.c_str(), &id))
        return c.fail("[%s...]: \"%s\" is not an id number (decimal or 0x..); this table is selected by %u id(s) in "
                      "the section name, for example [%s.%s]",
                      table.name, text.c_str(), table.id_count, table.name, table.id_count == 2 ? "1.2" : "1");
    const int32_t count = static_cast<int32_t>(table.id_counts[position]);
    // For tables with room for additions the limit of the second id depends on the first, so the
    // ids must be read in order: c.ids[0] has to be filled and checked before it indexes
    // per_first_counts.
    if (position == 1 && table.room && table.per_first_counts) {
        const int32_t story = static_cast<int32_t>(c.ids[0]);
        const int32_t retail = table.per_first_counts[story];
        // With 23 retail missions and room for 5, ids 0 to 27 pass and 28 is refused.
        if (id >= retail + table.room)
            return c.fail("%s %d.%ld does not exist: story %d has %d missions (0 to %d) and room for %d new ones after "
                          "them (%d to %d)",
                          table.name, story, id, story, retail, retail - 1, table.room, retail,
                          retail + table.room - 1);
    } else if (id >= count) {
        return c.fail("%s %ld does not exist: the %s table has %d entries (0 to %d)", table.name, id, table.name, count,
                      count - 1);
    }
    *out = static_cast<uint32_t>(id);
    return 1;
}

// Handles the ordinary tables: reads the ids after the table name, rebuilds the path from them,
// then passes the rest to a special handler or to the member lookup.
int table_entry(Context& c, const ModDataTable& table, const std::vector<std::string>& parts, const TomlValue& value) {
    c.table = &table;
    size_t at = 1;
    for (uint32_t k = 0; k < table.id_count; ++k, ++at) {
        if (at >= parts.size())
            return c.fail("[%s] needs %u id(s) in the section name, for example [%s.%d]", table.name, table.id_count,
                          table.name, static_cast<int32_t>(parts.size() - 1));
        if (!moddata_section_id(c, table, static_cast<int32_t>(k), parts[at], &c.ids[k])) return 0;
    }
    c.path = table.name;
    // The numbers replace the spelling of the mod, so monster.0x10 and monster.16 give the same
    // path.
    for (uint32_t k = 0; k < table.id_count; ++k) c.path += "." + std::to_string(c.ids[k]);
    // effect_skin is not looked up as a member of the monster record; it is recorded as a choice
    // of skin by name.
    if (std::strcmp(table.name, "monster") == 0 && parts.size() == at + 1 && parts[at] == "effect_skin")
        return skin_selection(c, c.path, c.ids[0], value);
    // Any path with "icon" goes to mission_entry, which words its own refusal for a wrong length.
    // The other three words go there only as the last part; with more after them they are looked
    // up as ordinary members.
    if (std::strcmp(table.name, "mission") == 0 && at < parts.size() &&
        (parts[at] == "icon" ||
         (parts.size() == at + 1 && (parts[at] == "script" || parts[at] == "title" || parts[at] == "key"))))
        return mission_entry(c, parts, at, value);
    uint8_t* record = moddata_table_record(&table, c.ids[0], c.ids[1]);
    return moddata_member_path(c, table.members, record, parts, at, value);
}

}  // namespace

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty or null path gives one empty
// part, so a caller may read parts[0] without a test. Splitting ends at kModDataPathParts parts,
// and text after the last of them is not returned.
std::vector<std::string> moddata_split_path(const char* path) {
    std::vector<std::string> parts;
    const std::string text = path ? path : "";
    size_t start = 0;
    while (static_cast<int32_t>(parts.size()) < kModDataPathParts) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// Reads a whole text as an id from 0 to below kModDataIdLimit. On failure `out` is left alone, so
// callers can keep a default there.
bool moddata_parse_id(const char* text, long* out) {
    // strtol would skip leading blanks and accept a sign; asking for a digit first rules out both.
    if (!text || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 reads 0x14 as 20, and also takes a leading zero as octal: 010 is 8, while 08 is
    // refused because the 8 is left over. errno is cleared beforehand since strtol sets it on
    // overflow but never resets it.
    const long value = std::strtol(text, &end, 0);
    if (errno != 0 || *end != '\0' || value < 0 || value >= kModDataIdLimit) return false;
    *out = value;
    return true;
}

// Gives the story number for a name, or -1 for null and unknown names. The comparison is
// case-sensitive, and two names lead to story 1.
int32_t moddata_story_name(const char* text) {
    if (!text) return -1;
    if (std::strcmp(text, "azmer") == 0) return 0;
    if (std::strcmp(text, "vael") == 0 || std::strcmp(text, "torva") == 0) return 1;
    if (std::strcmp(text, "lumo") == 0) return 2;
    return -1;
}

std::string moddata_edit_where(const ModDataEdit& edit) {
    return edit.file.empty() ? std::string() : "data/" + edit.file + " line " + std::to_string(edit.line) + ": ";
}

// A new mission without its script is no mission, and the story's new missions end before it;
// a new monster without its own model or picture shows its donor's.
std::string moddata_refusal_cost(const ModDataEdit& edit) {
    // Long text is cut to this buffer. An edit of any other kind gets an empty string, so the
    // result can be appended to a refusal as it is.
    char text[200];
    if (edit.kind == kEditMission && edit.mission_member == kMissionScript) {
        // Undoes story * 256 + mission: 281 gives story 1 and slot 25, which is shown as mission
        // 26 because the names count from 1.
        const int32_t story = static_cast<int32_t>(edit.value / 256), slot = static_cast<int32_t>(edit.value % 256);
        std::snprintf(text, sizeof text,
                      "; without a script, mission %c%02d is not added, nor are the story's new missions after it",
                      mission_letter(story), slot + 1);
        return text;
    }
    if (edit.kind == kEditNewMonster &&
        (edit.new_monster_member == kNewMonsterModel || edit.new_monster_member == kNewMonsterPicture)) {
        std::snprintf(text, sizeof text, "; the new monster \"%s\" shows its donor's %s", edit.new_monster_key.c_str(),
                      edit.new_monster_member == kNewMonsterModel ? "model" : "picture");
        return text;
    }
    return {};
}

// Prefers the mod's own spelling and falls back on the built path. The pointer belongs to the edit
// and is valid only while the edit exists unchanged.
const char* moddata_edit_name(const ModDataEdit& edit) {
    return edit.written.empty() ? edit.path.c_str() : edit.written.c_str();
}

// rfind with position 0 can only match at the start, so this tests the prefix without searching
// the whole text. The numbers after the prefix are not checked.
bool moddata_scenery_is_reference(const std::string& text) {
    return text.rfind("local:", 0) == 0 || text.rfind("battle:", 0) == 0;
}

// Returns 1 for a usable name. A null name counts as length 0 and is refused; `reason` is written
// only on a refusal.
int moddata_skin_name_check(const char* name, char* reason, size_t reason_size) {
    const size_t length = name ? std::strlen(name) : 0;
    if (length < 1 || length > kSkinNameMax) {
        std::snprintf(reason, reason_size, "a skin name has 1 to %d characters", static_cast<int32_t>(kSkinNameMax));
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        const char ch = name[i];
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold
        // for bytes above 127.
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') continue;
        std::snprintf(reason, reason_size, "a skin name is made of letters, digits, '_' and '-' (\"%s\" has '%c')",
                      name, ch);
        return 0;
    }
    return 1;
}

// A new monster's texts are ruled out by their key, whatever message number they carry.
bool moddata_is_own_line_edit(const ModDataEdit& edit) {
    return edit.kind == kEditText && edit.new_monster_key.empty() && edit.value >= kOwnLineFirst &&
           edit.value <= kOwnLineLast;
}

// Adds the edits of one entry and returns 1, or returns 0 with the reason in `error`. Null for
// table or key counts as empty, but `edits` must not be null.
int moddata_add_entry(const char* table, const char* key, const TomlValue& value, ModDataEditList* edits,
                      char* error, size_t error_size) {
    if (error && error_size) error[0] = '\0';
    const std::string t = table ? table : "";
    const std::string k = key ? key : "";
    // Section and key are joined before they are split, so the dot may fall anywhere: [monster]
    // with 12.x and [monster.12] with x give the same parts.
    std::string full = t + (!t.empty() && !k.empty() ? "." : "") + k;
    if (full.size() > kModDataFullPathMax) full.resize(kModDataFullPathMax);
    const std::vector<std::string> parts = moddata_split_path(full.c_str());
    Context c;
    c.edits = edits;
    c.error = error;
    c.error_size = error_size;
    const size_t before = edits->size();
    int ok = 0;
    // The fixed words are tested before moddata_table_find, so a table with one of those names
    // would never be reached here.
    if (parts[0].empty()) ok = c.fail("an entry outside any [table]");
    else if (t.empty()) ok = c.fail("\"%s\" is outside any [table] section", k.c_str());
    else if (parts[0] == "text") ok = text_entry(c, t, k.c_str(), value);
    else if (parts[0] == "effect_skin") ok = moddata_effect_skin_entry(c, parts, value);
    else if (parts[0] == "new_monster") ok = moddata_new_monster_entry(c, parts, value);
    else if (parts[0] == "new_arena") ok = moddata_new_arena_entry(c, parts, value);
    else if (parts[0] == "new_stage") ok = moddata_new_stage_entry(c, parts, value);
    else if (parts[0] == "enemy_route") ok = enemy_route_entry(parts, value, edits, error, error_size);
    else if (parts[0] == "props") ok = props_entry_add(parts, value, edits, error, error_size);
    else if (const ModDataTable* found = moddata_table_find(parts[0].c_str())) ok = table_entry(c, *found, parts, value);
    else ok = c.fail("unknown table \"%s\" (tables: %s, text)", parts[0].c_str(), table_names().c_str());
    // Takes back everything a failed handler appended; edits from earlier calls stay. The handlers
    // rely on this and do not clean up after themselves.
    if (!ok) edits->resize(before);
    return ok;
}

// Reads a member's present value by its path. It borrows moddata_add_entry to resolve the address,
// using a private list that is thrown away, so the caller's edits are not touched.
bool moddata_read_path(const char* path, int64_t* integer, double* number) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return false;
    const std::string table(path, static_cast<size_t>(dot - path));
    // A dummy value that lets the path be parsed as if it were being set. Text members and whole
    // arrays refuse an integer, so for those the function returns false.
    TomlValue zero;
    zero.kind = kTomlInteger;
    ModDataEditList edits;
    char error[200];
    // Just one edit of the plain member kind will do, because only that has a member and a target
    // to read from.
    if (!moddata_add_entry(table.c_str(), dot + 1, zero, &edits, error, sizeof error) || edits.size() != 1 ||
        edits[0].kind != kEditMember)
        return false;
    const ModDataEdit& edit = edits[0];
    // For a bit field the target is the record that holds it, so it is passed on as the record
    // too; the other kinds are read from the element address alone.
    const uint8_t* record = edit.member->kind == kModBits ? edit.target : nullptr;
    return moddata_member_read(*edit.member, edit.target, record, integer, number);
}
