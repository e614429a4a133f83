// The references and files that props' assets name, and the check of an asset
// when a mod's data is read. Main thread only, except props_asset_read, which
// only reads.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/texture_refs.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_files.h"
#include "port/src/mods/props.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr int32_t kMonsterIdLast = 186;
constexpr uint32_t kMonsterRecordBytes = 0x80000;
constexpr uint32_t kMonsterModelMin = 32;
constexpr int32_t kCheckCache = 64;
constexpr size_t kCheckCacheTextMax = 63;
constexpr const char* kMonsterArchive = "Model/MONSTER.MRG";
constexpr const char* kSceneArchive = "Model/SCENE.MRG";

// Returns 0 in every case, so that a caller can report and fail in one statement. A null or
// zero-sized buffer only drops the text.
[[gnu::format(printf, 3, 4)]] int fail(char* text, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (text && size) std::vsnprintf(text, size, format, args);
    va_end(args);
    return 0;
}

// One number after the prefix, decimal, nothing after it.
bool reference_number(const char* text, size_t prefix, int* out) {
    int consumed = 0;
    const char* at = text + prefix;
    // The first-character test keeps out the spaces and plus sign sscanf would accept, and %n
    // shows whether anything follows the number. A minus is let through so that the callers' range
    // checks can name the valid range.
    return (std::isdigit(static_cast<unsigned char>(at[0])) || at[0] == '-') && std::sscanf(at, "%d%n", out, &consumed) == 1 &&
           at[consumed] == '\0';
}

struct CheckCacheEntry {
    std::string text;
    int result = 0;
    PropAssetInfo info{};
    std::string message;
};
// A ring of verdicts on disc references, good and bad alike; once full, the oldest entry is
// overwritten.
CheckCacheEntry g_checks[kCheckCache];
int32_t g_check_next = 0;

// Empty bytes stand for a failed read. Texture references are checked only in a mod's file, not in
// an archive from the disc.
int inspect(const PropAssetRef& asset, const std::vector<uint8_t>& bytes, PropAssetInfo* info, char* message,
            size_t size) {
    if (bytes.empty()) return fail(message, size, "cannot read it");
    if (!prop_asset_inspect(bytes.data(), bytes.size(), info, message, size)) return 0;
    uint32_t count = 0;
    if (asset.file && !texref_check(bytes.data(), bytes.size(), &count, message, size)) return 0;
    return 1;
}

}  // namespace

// On -1 only text and file are set and no message is written; the caller decides whether the text
// is a usable path.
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
        // Model n ends where model n + 1 begins, so the table is read one entry past the last
        // model. Equal offsets mean an empty model.
        const uint32_t begin = evt_scene_mrg_offsets[n], end = evt_scene_mrg_offsets[n + 1];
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
        // Records have a fixed size, so monster 3 starts at 3 * 0x80000 = 0x180000. The last one
        // starts at 0x5D00000, so the offset fits the 32-bit field below.
        const uint64_t at = static_cast<uint64_t>(n) * kMonsterRecordBytes;
        if (disc_file_read_at(kMonsterArchive, at, head, sizeof head) != sizeof head)
            return fail(message, size, "\"%s\": cannot read %s", text, kMonsterArchive);
        const uint32_t bytes = platform::load_be32(head);
        // The record's first word is its big-endian size; a value larger than the record would
        // make the later read run into the next monster.
        if (bytes < kMonsterModelMin || bytes > kMonsterRecordBytes)
            return fail(message, size, "\"%s\": monster %d's record holds no model (its size word is %u)", text, n,
                        bytes);
        std::snprintf(out->archive, sizeof out->archive, "%s", kMonsterArchive);
        out->offset = static_cast<uint32_t>(at);
        out->size = bytes;
        out->monster = 1;
        return 1;
    }
    out->file = 1;
    return -1;
}

// A disc reference is resolved and its verdict cached; a path is checked against the mod's folder
// and read anew each time. The edit is changed only when a file passes.
int props_asset_check(const char* final_mod, const char* mod_folder, ModDataEdit* edit, char* message, size_t size) {
    const char* text = edit->text.c_str();
    PropAssetRef asset;
    const int resolved = props_asset_resolve(text, &asset, message, size);
    if (resolved == 0) return 0;
    if (resolved == 1) {
        // A hit skips the read and the inspection. Stored messages lack the reference's text,
        // which is put in front here just as for a fresh failure.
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
        // The text test above cannot see links, so the resolved path is compared with the mod's
        // folder too.
        if (!os_real_path(path.c_str(), final_path) || !path_is_inside(final_mod, final_path.c_str()))
            return fail(message, size, "%s is a link that leaves the mod's folder", text);
        uint64_t bytes = 0;
        int64_t stamp = 0;
        if (!os_file_stamp(final_path.c_str(), &bytes, &stamp) || bytes < 1 || bytes > kSceneBufferBytes)
            return fail(message, size, "%s has %llu bytes; a prop's archive holds 1 to %u", text,
                        static_cast<unsigned long long>(bytes), kSceneBufferBytes);
        // props_asset_read opens asset.text, so it has to hold the resolved path before the
        // inspection below.
        asset.text = final_path;
        asset.size = static_cast<uint32_t>(bytes);
    }
    char reason[300] = {};
    const int good = inspect(asset, props_asset_read(asset), &asset.info, reason, sizeof reason);
    // Files stay out of the cache because their content can change under the same name. References
    // longer than 63 characters are simply checked again each time.
    if (resolved == 1 && edit->text.size() <= kCheckCacheTextMax) {
        g_checks[g_check_next] = {edit->text, good, asset.info, reason};
        g_check_next = (g_check_next + 1) % kCheckCache;
    }
    if (!good) return fail(message, size, "\"%s\": %s", text, reason);
    // From here on the edit carries the resolved path and the size in bytes. A reference keeps its
    // own text and can be resolved again later.
    if (resolved == -1) {
        edit->text = asset.text;
        edit->value = asset.size;
    }
    return 1;
}

// An empty vector is the only sign of failure, which works because an asset of zero bytes is
// refused as well.
std::vector<uint8_t> props_asset_read(const PropAssetRef& asset) {
    std::vector<uint8_t> bytes;
    if (asset.file) {
        uint64_t size = 0;
        int64_t stamp = 0;
        // The size is asked again, not taken from the asset, since the file may have changed since
        // it was checked.
        if (!os_file_stamp(asset.text.c_str(), &size, &stamp) || size < 1 || size > kSceneBufferBytes) return {};
        std::FILE* file = std::fopen(asset.text.c_str(), "rb");
        if (file == nullptr) return {};
        bytes.resize(static_cast<size_t>(size));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        // Reading one byte further shows whether the file grew after its size was taken; a shorter
        // or longer file gives no bytes at all, never a partial archive.
        const bool at_end = std::fgetc(file) == EOF;
        std::fclose(file);
        if (got != size || !at_end) bytes.clear();
        return bytes;
    }
    bytes.resize(asset.size);
    // A short read from the disc counts as a failure too.
    if (asset.size == 0 || disc_file_read_at(asset.archive, asset.offset, bytes.data(), bytes.size()) != asset.size)
        return {};
    return bytes;
}
