// The entries of props sections, the references and files their assets name,
// and the check of an asset when a mod's data is read. Main thread only, except
// props_asset_read, which only reads.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/byte_order.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/texture_refs.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_files.h"
#include "port/src/mods/props.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// Turns one dotted key of a mod's props section and its value into a checked edit, and later turns
// the asset text of such an edit into a range of bytes to read and examine. props_entry_add looks
// only at the key and value; props_asset_check then resolves the text, reads the bytes through
// props_asset_read and inspects them. For a file of the mod, a good check rewrites the edit with
// the resolved path and the size. Results for disc references go into a small ring, so an asset
// named by many props need not be read each time.
constexpr int32_t kArenaIdLast = 49;
constexpr int32_t kStageIdLast = 28;
constexpr int32_t kPartMax = 65535;
constexpr double kPosMax = 100000.0;
constexpr double kRotMax = 3600.0;
constexpr double kScaleMin = 0.001;
constexpr double kScaleMax = 1000.0;
constexpr int32_t kMonsterIdLast = 186;
// Records sit at a fixed stride, so record 3 starts at 3 * 0x80000 = 0x180000. The same number
// caps the size word, which keeps a model inside its own record.
constexpr uint32_t kMonsterRecordBytes = 0x80000;
constexpr uint32_t kMonsterModelMin = 32;
constexpr int32_t kCheckCache = 64;
// A longer reference is still checked, only its result is not remembered.
constexpr size_t kCheckCacheTextMax = 63;
constexpr const char* kMonsterArchive = "Model/MONSTER.MRG";
constexpr const char* kSceneArchive = "Model/SCENE.MRG";

// Returns 0 so that a caller can write the message and refuse in one return statement. A null or
// zero-sized buffer just drops the message. The attribute lets the compiler check the arguments
// against the format.
[[gnu::format(printf, 3, 4)]] int fail(char* text, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (text && size) std::vsnprintf(text, size, format, args);
    va_end(args);
    return 0;
}

// Takes one to six digits and nothing else, so signs and blanks are refused while leading zeros
// pass: "007" gives 7. Six digits reach at most 999999, so n cannot overflow before it is compared
// with last. On failure out is left alone.
bool decimal(const std::string& text, long last, long* out) {
    if (text.empty() || text.size() > 6) return false;
    long n = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        n = n * 10 + (ch - '0');
    }
    if (n > last) return false;
    *out = n;
    return true;
}

// Infinity and NaN are refused here because a NaN would slip through the later range tests: every
// > or < comparison with it is false.
bool number_of(const TomlValue& v, double* out) {
    if (v.kind == kTomlInteger) *out = static_cast<double>(v.integer);
    else if (v.kind == kTomlFloat && std::isfinite(v.number)) *out = v.number;
    else return false;
    return true;
}

// One number after the prefix, decimal, nothing after it.
bool reference_number(const char* text, size_t prefix, int* out) {
    // %n stores how many characters were read and is not counted in the result of sscanf, hence
    // the 1. For "12x" consumed is 2 and at[2] is 'x', so it is refused. The test of the first
    // character keeps out blanks and a plus sign, which %d would accept; a minus passes so that
    // the caller can report the range.
    int consumed = 0;
    const char* at = text + prefix;
    return (std::isdigit(static_cast<unsigned char>(at[0])) || at[0] == '-') && std::sscanf(at, "%d%n", out, &consumed) == 1 &&
           at[consumed] == '\0';
}

// An empty text marks an unused entry. Failures are kept as well, with their reason, so a bad
// reference named twice is not read twice.
struct CheckCacheEntry {
    std::string text;
    int result = 0;
    PropAssetInfo info{};
    std::string message;
};
CheckCacheEntry g_checks[kCheckCache];
// The entry to overwrite next. It wraps from 63 to 0, so the oldest result is the first to go.
int32_t g_check_next = 0;

int inspect(const PropAssetRef& asset, const std::vector<uint8_t>& bytes, PropAssetInfo* info, char* message,
            size_t size) {
    // An empty vector is how props_asset_read reports a failed read, so it has to be caught before
    // the data is parsed.
    if (bytes.empty()) return fail(message, size, "cannot read it");
    if (!prop_asset_inspect(bytes.data(), bytes.size(), info, message, size)) return 0;
    uint32_t count = 0;
    // Texture references are looked at only in files of the mod, not in disc assets. The count is
    // needed by the call but not used.
    if (asset.file && !texref_check(bytes.data(), bytes.size(), &count, message, size)) return 0;
    return 1;
}

}  // namespace

// A full key has six parts, such as props.arena.3.prop.12.pos. They are tested from left to right,
// so the first bad one picks the message. The edit joins the list only at the end, so a refused
// entry leaves edits unchanged.
int props_entry_add(const std::vector<std::string>& parts, const TomlValue& value, ModDataEditList* edits, char* text,
                    size_t size) {
    // The size test comes first because parts[1] and parts[2] are read next. Asking for three
    // parts here, not six, lets a wrong place or id get its own message even when the key is too
    // short.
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
    // kPropNumberMax is itself a valid number, while kPropGroupsMax is a count, so its last valid
    // index is one less.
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
    // Fills the edit for a true or false member and returns 1, or writes the message and returns
    // 0. A boolean's value is held in the integer field of the TomlValue.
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
            // The count is tested before the three items are indexed; the order of these
            // conditions matters.
            if (value.kind != kTomlArray || value.items.size() != 3 || value.items[0].kind != kTomlBoolean ||
                value.items[1].kind != kTomlBoolean || value.items[2].kind != kTomlBoolean)
                return fail(text, size, "props.%s.%ld.group.%ld.show needs [day, evening, night], each true or false",
                            kind, id, index);
            edit.props_member = kGroupShow;
            // The three flags travel as 1.0 or 0.0 because they share props_values with the
            // vectors of pos, rot and scale.
            for (int32_t i = 0; i < 3; ++i) edit.props_values[i] = value.items[i].integer ? 1.0f : 0.0f;
        } else {
            return fail(text, size, "props.%s.%ld.%s.%ld.%s: unknown member (%s)", kind, id, "group", index,
                        member.c_str(), "place, replace, show, fog, shadow");
        }
    } else if (member == "asset") {
        // Only an empty or non-string value is refused here. Whether the text is a reference or a
        // file is settled later by props_asset_resolve.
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
        // Scale alone may be a single number: scale = 2 becomes 2, 2, 2. Values left in v by a
        // half-read array are overwritten here or the entry is refused.
        if (!ok && scale && number_of(value, &one)) {
            v[0] = v[1] = v[2] = one;
            ok = true;
        }
        if (!ok)
            return fail(text, size, "props.%s.%ld.prop.%ld.%s needs [x, y, z]%s", kind, id, index, member.c_str(),
                        member == "pos" ? " (world units)" : member == "rot" ? " (degrees)" : " or one number (factors)");
        for (double x : v) {
            if (member == "pos" && std::fabs(x) > kPosMax)
                return fail(text, size, "props.%s.%ld.prop.%ld.pos: %g is too far (at most 100000 units from the centre)",
                            kind, id, index, x);
            if (member == "rot" && std::fabs(x) > kRotMax)
                return fail(text, size, "props.%s.%ld.prop.%ld.rot: %g degrees is out of range (-3600 to 3600)", kind,
                            id, index, x);
            // The limits apply to the magnitude, so -1 passes as a mirror while 0 fails as smaller
            // than 0.001.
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
    char path[160];
    // The path is built from the parsed numbers, not the key's text, so prop.007 and prop.7 give
    // the same path.
    std::snprintf(path, sizeof path, "props.%s.%ld.%s.%ld.%s", kind, id, parts[3].c_str(), index, member.c_str());
    edit.path = path;
    edits->push_back(std::move(edit));
    return 1;
}

// Returns 1 when the text names a range in a disc archive, 0 with a message when it is a bad
// reference, and -1 when it has none of the known prefixes and so counts as a file of the mod. In
// the last case nothing about the file has been checked yet.
int props_asset_resolve(const char* text, PropAssetRef* out, char* message, size_t size) {
    *out = PropAssetRef{};
    out->text = text;
    if (std::strncmp(text, "local:", 6) == 0 || std::strncmp(text, "battle:", 7) == 0) {
        if (!stage_asset_ref_resolve(text, out->archive, sizeof out->archive, &out->offset, &out->size, message, size))
            return 0;
        return 1;
    }
    int n = 0;
    if (std::strncmp(text, "scene:", 6) == 0) {
        if (!reference_number(text, 6, &n))
            return fail(message, size, "\"%s\": a reference is scene:<n>, the number decimal", text);
        if (n < 0 || n >= kEventSceneModels)
            return fail(message, size, "\"%s\": the event scene model is 0 to %d", text, kEventSceneModels - 1);
        // A model ends where the next begins, so the table needs one offset more than there are
        // models. Offsets 0x800 and 0x2000 would give a size of 0x1800.
        const uint32_t begin = evt_scene_mrg_offsets[n], end = evt_scene_mrg_offsets[n + 1];
        // Without this test the unsigned subtraction below could wrap to a huge size.
        if (begin >= end) return fail(message, size, "\"%s\": scene model %d of %s is empty", text, n, kSceneArchive);
        std::snprintf(out->archive, sizeof out->archive, "%s", kSceneArchive);
        out->offset = begin;
        out->size = end - begin;
        return 1;
    }
    if (std::strncmp(text, "monster:", 8) == 0) {
        if (!reference_number(text, 8, &n))
            return fail(message, size, "\"%s\": a reference is monster:<id>, the id decimal", text);
        if (n < 0 || n > kMonsterIdLast)
            return fail(message, size, "\"%s\": the monster is 0 to %d (the disc's monsters)", text, kMonsterIdLast);
        uint8_t head[4] = {};
        const uint64_t at = static_cast<uint64_t>(n) * kMonsterRecordBytes;
        if (disc_file_read_at(kMonsterArchive, at, head, sizeof head) != sizeof head)
            return fail(message, size, "\"%s\": cannot read %s", text, kMonsterArchive);
        // The first word of a record is the model's size, big-endian. The range handed out starts
        // at the record itself, so it includes this word.
        const uint32_t bytes = platform::load_be32(head);
        if (bytes < kMonsterModelMin || bytes > kMonsterRecordBytes)
            return fail(message, size, "\"%s\": monster %d's record holds no model (its size word is %u)", text, n,
                        bytes);
        std::snprintf(out->archive, sizeof out->archive, "%s", kMonsterArchive);
        // The cast loses nothing: the last record, 186, starts at 0x5D00000.
        out->offset = static_cast<uint32_t>(at);
        out->size = bytes;
        out->monster = 1;
        return 1;
    }
    out->file = 1;
    return -1;
}

// Returns 1 for a usable asset and 0 with a message otherwise. A disc reference leaves the edit as
// it was.
int props_asset_check(const char* final_mod, const char* mod_folder, ModDataEdit* edit, char* message, size_t size) {
    const char* text = edit->text.c_str();
    PropAssetRef asset;
    const int resolved = props_asset_resolve(text, &asset, message, size);
    if (resolved == 0) return 0;
    if (resolved == 1) {
        // A remembered failure gets the same message as a fresh one. File results are not kept
        // here, so a changed file is read anew.
        for (const CheckCacheEntry& entry : g_checks)
            if (!entry.text.empty() && entry.text == text)
                return entry.result ? 1 : fail(message, size, "\"%s\": %s", text, entry.message.c_str());
    } else {
        if (!mod_path_allowed(text))
            return fail(message, size,
                        "\"%s\" is not a reference (battle:, local:, scene:, monster:) nor a usable path inside the "
                        "mod's folder",
                        text);
        const std::string path = std::string(mod_folder) + "/" + text;
        if (!os_is_regular_file(path.c_str())) return fail(message, size, "the file %s does not exist", text);
        std::string final_path;
        // mod_path_allowed judges only the text, and a link inside the folder could still point
        // elsewhere, so the resolved path is compared with final_mod as well.
        if (!os_real_path(path.c_str(), final_path) || !path_is_inside(final_mod, final_path.c_str()))
            return fail(message, size, "%s is a link that leaves the mod's folder", text);
        uint64_t bytes = 0;
        int64_t stamp = 0;
        if (!os_file_stamp(final_path.c_str(), &bytes, &stamp) || bytes < 1 || bytes > kSceneBufferBytes)
            return fail(message, size, "%s has %llu bytes; a prop's archive holds 1 to %u", text,
                        static_cast<unsigned long long>(bytes), kSceneBufferBytes);
        // From here on the resolved path is used, so the read opens the path that was just
        // compared and not the link.
        asset.text = final_path;
        asset.size = static_cast<uint32_t>(bytes);
    }
    char reason[300] = {};
    const int good = inspect(asset, props_asset_read(asset), &asset.info, reason, sizeof reason);
    if (resolved == 1 && edit->text.size() <= kCheckCacheTextMax) {
        g_checks[g_check_next] = {edit->text, good, asset.info, reason};
        g_check_next = (g_check_next + 1) % kCheckCache;
    }
    if (!good) return fail(message, size, "\"%s\": %s", text, reason);
    if (resolved == -1) {
        edit->text = asset.text;
        edit->value = asset.size;
    }
    return 1;
}

// Gives the whole asset or an empty vector, not a part of it.
std::vector<uint8_t> props_asset_read(const PropAssetRef& asset) {
    std::vector<uint8_t> bytes;
    if (asset.file) {
        uint64_t size = 0;
        int64_t stamp = 0;
        if (!os_file_stamp(asset.text.c_str(), &size, &stamp) || size < 1 || size > kSceneBufferBytes) return {};
        std::FILE* file = std::fopen(asset.text.c_str(), "rb");
        if (file == nullptr) return {};
        bytes.resize(static_cast<size_t>(size));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        // One more read must meet the end of the file. A file that grew after its size was taken
        // fails here, and one that shrank fails on got.
        const bool at_end = std::fgetc(file) == EOF;
        std::fclose(file);
        if (got != size || !at_end) bytes.clear();
        return bytes;
    }
    bytes.resize(asset.size);
    if (asset.size == 0 || disc_file_read_at(asset.archive, asset.offset, bytes.data(), bytes.size()) != asset.size)
        return {};
    return bytes;
}
