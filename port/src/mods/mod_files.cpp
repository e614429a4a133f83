/*
 * Walks a mod's files folder and decides for each file whether it may stand in for, or be added
 * to, a file of the disc. mod_files_walk goes down the folders and hands each regular file to
 * mod_file_check, which tests path, links and size and then treats the file as one record of an
 * archive or as a whole file. The ModFilesWalk carries the file count, depth and link flag through
 * the recursion, so one walk serves one mod at a time. An accepted file is added to the ModRecord;
 * a refused one leaves only a message, and the walk goes on.
 */
#include "port/src/mods/mod_files.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/arena_views.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/mods/terrain_cells.h"
#include "port/src/mods/thp_check.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace fs = std::filesystem;

namespace {

// Six digits give at most 999999, so the sum in record_name cannot overflow.
constexpr size_t kRecordDigitsMax = 6;
// This size and the next also tell mod_file_content_check which of the two formats it has.
constexpr uint32_t kTerrainBytes = 41248;
constexpr uint32_t kMissionScriptBytes = 16688;
constexpr char kMinimapArchive[] = "texture/minimap.mrg";
constexpr char kMoviePattern[] = "movie/*.thp";
constexpr size_t kReasonBytes = 480;
// "map%03d_map_%03d.dat": the two stage numbers of a terrain file's name.
constexpr size_t kTerrainNumberAt[2] = {3, 11};
constexpr size_t kTerrainNumberDigits = 3;

// Reads the decimal number before the first dot; what follows the dot is not looked at. "12.tpl"
// and "012.tpl" both give 12, while "12a.tpl", ".tpl" and a number of seven digits are refused.
// *record is set only on success.
bool record_name(const char* name, uint32_t* record) {
    size_t digits = 0;
    uint32_t value = 0;
    while (name[digits] >= '0' && name[digits] <= '9') {
        if (++digits > kRecordDigitsMax) return false;
        value = value * 10 + static_cast<uint32_t>(name[digits - 1] - '0');
    }
    if (digits == 0 || (name[digits] != '\0' && name[digits] != '.')) return false;
    *record = value;
    return true;
}

// The disc's cells of the stage a terrain file standing directly in files/ replaces; null for
// any other file.
const uint8_t* disc_cells_of(const char* disc_path) {
    // A name with a folder in it is no terrain file standing directly in files/.
    if (std::strchr(disc_path, '/') != nullptr) return nullptr;
    const size_t length = std::strlen(disc_path);
    int32_t numbers[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        // Both numbers must lie wholly inside the name before they are read: "map005_map_005.dat"
        // has them at 3 to 5 and 11 to 13, so it takes at least 14 characters. The letters between
        // are not compared.
        if (kTerrainNumberAt[n] + kTerrainNumberDigits > length) return nullptr;
        for (size_t k = 0; k < kTerrainNumberDigits; ++k) {
            const char c = disc_path[kTerrainNumberAt[n] + k];
            if (c < '0' || c > '9') return nullptr;
            numbers[n] = numbers[n] * 10 + (c - '0');
        }
    }
    // Only a name with the same stage twice yields cells to compare with.
    return numbers[0] == numbers[1] ? terrain_cells_get(numbers[0]) : nullptr;
}

// The terrain must be a whole file, since the cells are read at a fixed offset in it; the caller
// has checked the size. When the disc's cells are known they are passed along as the base, and the
// message then says that the bad cells differ from the disc's.
int terrain_check(const uint8_t* terrain, const char* disc_path, char* text, size_t text_size) {
    const uint8_t* base = disc_cells_of(disc_path);
    int32_t column = 0, row = 0, id = 0;
    char reason[kReasonBytes];
    const int32_t bad =
        terrain_cells_check(terrain + kTerrainCellsOffset, base, &column, &row, &id, reason, sizeof reason);
    if (bad == 0) return 1;
    return platform::write_error(text, text_size,
                                 "%d terrain cell%s hold%s an id no battle can use as its arena%s; the first is id %d "
                                 "(0x%02X) at column %d, row %d: %s (a cell's id is the arena of a battle fought on "
                                 "it: use an arena that can hold a battle, or 0x63 for a wall)",
                                 bad, bad != 1 ? "s" : "", bad == 1 ? "s" : "",
                                 base != nullptr ? " where the disc's file has another id" : "", id, id, column, row,
                                 reason);
}

bool holds_checked_records(const AssetCatalogEntry* archive) {
    return archive->kind == kAssetModelArchive || archive->kind == kAssetTexture;
}

// Anything that is not a texture goes to the model archive check, so callers ask
// holds_checked_records first.
void check_record(const uint8_t* data, size_t size, size_t room, const AssetCatalogEntry* archive,
                  AssetCheckVerdict* verdict) {
    if (archive->kind == kAssetTexture) asset_check_tpl(data, size, room, verdict);
    else asset_check_model_archive(data, size, room, verdict);
}

// The one place where a file joins the mod, so counts and list stay in step. The archive is set
// only for record files; a file that replaces a whole archive counts as a whole file.
void accept(ModFilesWalk* walk, ModFileEntry entry) {
    if (entry.archive) ++walk->mod->records;
    else ++walk->mod->whole_files;
    walk->mod->files.push_back(std::move(entry));
}

// Tests run from cheap to costly: the name, the slot, the size, then the contents. Any refusal
// returns before accept, so the mod's list never holds a half-checked record.
void check_record_file(ModFilesWalk* walk, ModFileEntry entry, const char* rel, const char* base) {
    ModRecord* mod = walk->mod;
    const AssetCatalogEntry* archive = entry.archive;
    uint32_t record = 0;
    if (!record_name(base, &record))
        return mod_file_message(mod, kModRefused, rel,
                                "a file inside %s is a record and must be named <index>.<ext> (decimal "
                                "record index)", archive->path);
    uint32_t offset = 0, room = 0;
    if (!asset_catalog_member(archive, record, &offset, &room)) {
        // Two reasons for having no place: a number below archive->room is a slot the table leaves
        // empty, one at or past it cannot be addressed. With room for 100 records the last is 99.
        if (record < archive->room)
            return mod_file_message(mod, kModRefused, rel,
                                    "the offset table of %s gives record %u no room (an empty slot)",
                                    archive->path, record);
        return mod_file_message(mod, kModRefused, rel,
                                "record %u is past the last record the game can address (%u): %s",
                                record, archive->room - 1, archive->description);
    }
    if (entry.size > room)
        return mod_file_message(mod, kModRefused, rel,
                                "%llu bytes do not fit record %u of %s, which has room for %u bytes (%s)",
                                static_cast<unsigned long long>(entry.size), record, archive->path, room,
                                archive->description);
    // The size has passed the test against the slot's room, so the file read into memory here is
    // no larger than that.
    if (holds_checked_records(archive)) {
        if (entry.size == 0) return mod_file_message(mod, kModRefused, rel, "the file is empty");
        std::string bytes;
        if (!mod_file_load(walk->final_root.c_str(), entry.host_path.c_str(), entry.size, bytes))
            return mod_file_message(mod, kModRefused, rel, "cannot read the file (or it changed while scanning)");
        AssetCheckVerdict verdict{};
        check_record(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), room, archive, &verdict);
        if (!verdict.ok)
            return mod_file_message(mod, kModRefused, rel, "refused %s: %s",
                                    archive->kind == kAssetTexture ? "texture" : "model archive", verdict.text);
        // A warning does not refuse the file: it goes on and is accepted.
        if (verdict.warned) mod_file_message(mod, kModWarning, rel, "%s", verdict.text);
    }
    // Records past the disc's count are accepted with a note. With 40 records on the disc, 39
    // replaces one and 40 is appended.
    if (record >= archive->count) {
        // The search from position 0 makes this a test of how the path begins; disc_path is the
        // archive's path by now, without the record's name.
        if (entry.disc_path.rfind(kMinimapArchive, 0) == 0)
            mod_file_message(mod, kModNote, rel,
                             "appends record %u past the %u records of the disc's file: the minimap of "
                             "stage %u, drawn when the map of that stage is played", record, archive->count, record);
        else
            mod_file_message(mod, kModNote, rel,
                             "appends record %u past the %u records of the disc's file; the game's own "
                             "range checks may not reach it yet", record, archive->count);
    }
    // Offset and room come from asset_catalog_member and are stored only after each check has
    // passed.
    entry.record = record;
    entry.record_offset = offset;
    entry.record_room = room;
    accept(walk, std::move(entry));
}

// Checks a file that replaces or adds a whole disc file: its place, its size by the catalog, its
// records if it is an archive, then its contents by format.
void check_whole_file(ModFilesWalk* walk, ModFileEntry entry, const char* rel) {
    ModRecord* mod = walk->mod;
    const std::string& name = entry.disc_path;
    // Tests each folder above the file: for "a/b/c.dat" first "a", then "a/b". The nearest folder
    // was already looked up by mod_file_check, so a match here means a record file placed too deep
    // inside an archive.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        const std::string part = name.substr(0, slash);
        if (asset_catalog_find(part.c_str()))
            return mod_file_message(mod, kModRefused, rel,
                                    "inside the folder %s, which stands for the archive: its record files "
                                    "go directly in it", part.c_str());
    }
    const unsigned long long size = entry.size;
    if (const DiscFileKind* kind = asset_disc_file_kind(name.c_str())) {
        if (kind->code) return mod_file_message(mod, kModRefused, rel, "%s", kind->description);
        // converted_size must be met exactly, while room is only an upper bound; zero means that
        // there is no such rule for the file.
        if (kind->converted_size && entry.size != kind->converted_size)
            return mod_file_message(mod, kModRefused, rel,
                                    "%llu bytes; the game's file is %u bytes and the port converts it by "
                                    "that layout (%s)", size, kind->converted_size, kind->description);
        if (kind->room && entry.size > kind->room)
            return mod_file_message(mod, kModRefused, rel,
                                    "%llu bytes do not fit the game's buffer of %u bytes: %s (%s)", size, kind->room,
                                    kind->description, kind->reader);
    } else {
        // An unknown name is no reason to refuse: the file is accepted with this note.
        mod_file_message(mod, kModNote, rel,
                         "not a file the game reads (yet); it is added to the disc under that name");
    }
    char reason[kReasonBytes] = {};
    if (const AssetCatalogEntry* archive = asset_catalog_find(name.c_str())) {
        // The archive has to be held in memory whole for this, so only one up to
        // kModArchiveCheckLimit is loaded and looked into.
        if (holds_checked_records(archive) && entry.size <= kModArchiveCheckLimit) {
            std::string bytes;
            // A file that cannot be read as scanned never passes: it could not be served either.
            if (!mod_file_load(walk->final_root.c_str(), entry.host_path.c_str(), entry.size, bytes))
                return mod_file_message(mod, kModRefused, rel,
                                        "cannot read the file (or it changed while scanning)");
            if (!mod_archive_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), archive, reason,
                                   sizeof reason))
                return mod_file_message(mod, kModRefused, rel, "refused: %s", reason);
        }
    }
    // Only files that match the movie pattern reach the movie check, which takes the path and the
    // size and does its own reading.
    if (asset_glob_match(kMoviePattern, name.c_str()) &&
        !thp_movie_check(entry.host_path.c_str(), entry.size, reason, sizeof reason))
        return mod_file_message(mod, kModRefused, rel, "refused movie: %s", reason);
    // The gathered arenas are not tied to a file by any argument. Clearing right before the check
    // and taking right after it is what makes the mask this file's alone, so no other check may
    // come between.
    arena_used_clear();
    const int checked = mod_file_content_check(walk->final_root.c_str(), name.c_str(), entry.host_path.c_str(),
                                               entry.size, reason, sizeof reason);
    // Taken before the result is looked at, so that a refused file leaves no arenas behind.
    entry.arena_mask = arena_used_take();
    if (!checked) return mod_file_message(mod, kModRefused, rel, "%s", reason);
    accept(walk, std::move(entry));
}

}  // namespace

// Takes a relative path apart at each '/' and wants every part to be a plain name that means the
// same on all systems. The loop has no end condition of its own: it returns at the terminating
// zero or at the first thing it refuses. Bytes from 0x80 up pass, so names in UTF-8 are allowed.
int mod_path_allowed(const char* relative) {
    if (!relative || !relative[0] || relative[0] == '/' || relative[0] == '\\') return 0;
    size_t component_start = 0;
    for (size_t i = 0;; ++i) {
        const unsigned char c = static_cast<unsigned char>(relative[i]);
        if (c == '/' || c == '\0') {
            const size_t length = i - component_start;
            const char* part = relative + component_start;
            // Catches "a//b" as well as "a/", where the part after the last slash is empty.
            if (length == 0) return 0;
            if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.')) return 0;
            // Windows drops spaces and dots at the end of a name, so "x." would open "x" there and
            // two paths would mean one file.
            if (part[length - 1] == ' ' || part[length - 1] == '.') return 0;
            if (c == '\0') return 1;
            component_start = i + 1;
            continue;
        }
        // The zero byte was dealt with above; strchr would otherwise find it as the end of the
        // list. The unsigned type keeps UTF-8 bytes from counting as control characters.
        if (c < 0x20 || std::strchr("\"*:<>?\\|", c)) return 0;
    }
}

// Reads a file that must still have the size it was listed with. Shorter or longer, it fails, so
// checks never judge part of a file. The open is bound to root, which tests the location anew.
// After a failure bytes may hold partial data and is not to be used.
bool mod_file_load(const char* root, const char* host_path, uint64_t size, std::string& bytes) {
    int error_number = 0;
    std::FILE* file = os_open_read_inside(root, host_path, &error_number);
    if (!file) return false;
    bytes.assign(size, '\0');
    // An empty file skips the read, but still has to be at its end below.
    const size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
    // Reading one byte more shows whether the file has grown since it was listed.
    const bool at_end = std::fgetc(file) == EOF;
    std::fclose(file);
    return got == size && at_end;
}

// Applies the check for single records to each record of a complete archive and stops at the first
// bad one, which it names in text. Returns 1 also where there is nothing to check: no archive, or
// a kind whose records are not checked.
int mod_archive_check(const uint8_t* data, size_t size, const AssetCatalogEntry* archive, char* text,
                      size_t text_size) {
    if (text && text_size) text[0] = '\0';
    if (!archive || !holds_checked_records(archive)) return 1;
    for (uint32_t r = 0; r < archive->count; ++r) {
        uint32_t offset = 0, room = 0;
        // A slot without room, or one that starts past the end of this file, holds no record to
        // check.
        if (!asset_catalog_member(archive, r, &offset, &room) || offset >= size) continue;
        // The last record may end before its room does: at offset 900 with room 200, a file of
        // 1000 bytes leaves 100 to check.
        const size_t length = std::min<size_t>(room, size - offset);
        const uint8_t* record = data + offset;
        if (length >= 4 && platform::load_be32(record) == 0) continue;   // an empty slot
        AssetCheckVerdict verdict{};
        check_record(record, length, room, archive, &verdict);
        if (!verdict.ok)
            return platform::write_error(text, text_size, "record %u of %s: %s", r, archive->path, verdict.text);
    }
    return 1;
}

// Looks into the two formats that name arenas, terrain and mission scripts. Returns 1 for all
// other files without opening them, so 1 means either passed or not concerned.
int mod_file_content_check(const char* root, const char* disc_path, const char* host_path, uint64_t size,
                           char* text, size_t text_size) {
    if (text && text_size) text[0] = '\0';
    const DiscFileKind* kind = asset_disc_file_kind(disc_path);
    // Size alone is not enough: the catalog must also expect that size under this disc path, or a
    // file that happens to be as long would be read as terrain or script.
    if (!kind || (size != kTerrainBytes && size != kMissionScriptBytes) || kind->converted_size != size) return 1;
    std::string bytes;
    if (!mod_file_load(root, host_path, size, bytes))
        return platform::write_error(text, text_size, "cannot read the file (or it changed while scanning)");
    if (size == kMissionScriptBytes) {
        char first[600];
        const int32_t bad = script_engagements_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                     first, sizeof first);
        if (bad > 0)
            return platform::write_error(text, text_size, "%d engagement command%s cannot start a battle; the first is %s",
                                         bad, bad > 1 ? "s" : "", first);
        return 1;
    }
    return terrain_check(reinterpret_cast<const uint8_t*>(bytes.data()), disc_path, text, text_size);
}

// The entry point for one file. host_path must begin with walk->prefix, as the rest of it is taken
// as the path below files/.
void mod_file_check(ModFilesWalk* walk, const char* host_path, uint64_t size) {
    ModRecord* mod = walk->mod;
    if (walk->seen >= kModFilesMax) {
        // Told once per walk; the files after it are passed over in silence.
        if (!walk->limit_reported)
            mod_scan_message(mod, kModRefused, "more than %d files: the rest are ignored", kModFilesMax);
        walk->limit_reported = true;
        return;
    }
    // Refused files count towards the limit too, so it bounds the work of a scan and not just the
    // files taken.
    ++walk->seen;
    const char* rel = host_path + walk->prefix.size();
    if (!mod_path_allowed(rel))
        return mod_file_message(mod, kModRefused, rel,
                                "the path is not allowed (absolute, \"..\", a colon, a backslash or a "
                                "special character)");
    // The walk enters only folders that lie inside files/, so a file that is no link lies inside too;
    // a link is followed to its end. Opening a file checks again (mod_file_load).
    std::string final_path;
    // A link whose end cannot be found is refused here; only then can its real path be compared
    // with the root.
    if (walk->entry_is_link && !os_real_path(host_path, final_path))
        return mod_file_message(mod, kModRefused, rel, "the link cannot be followed (%s)", std::strerror(errno));
    if (walk->entry_is_link && !path_is_inside(walk->final_root.c_str(), final_path.c_str()))
        return mod_file_message(mod, kModRefused, rel, "a link that leaves the mod's files folder");
    if (size >= kModFileSizeLimit) return mod_file_message(mod, kModRefused, rel, "larger than 2 GiB");
    char normalised[kModDiscPathMax + 1];
    // From here on the normalised path is the one looked up in the catalog, while messages go on
    // using rel, the name as the mod has it.
    if (asset_path_normalize(rel, normalised, sizeof normalised) == 0)
        return mod_file_message(mod, kModRefused, rel,
                                "the path is longer than the %zu bytes of a disc path (files/ holds the disc's paths)",
                                kModDiscPathMax);

    ModFileEntry entry;
    entry.host_path = host_path;
    entry.relative_name = rel;
    entry.disc_path = normalised;
    entry.size = size;
    entry.root = walk->final_root;
    // For "texture/minimap.mrg/12.tpl" the folder is itself an archive of the disc, so the file is
    // its record 12 and disc_path becomes the archive's path.
    if (const char* slash = std::strrchr(normalised, '/')) {
        const std::string folder(normalised, static_cast<size_t>(slash - normalised));
        if (const AssetCatalogEntry* archive = asset_catalog_find(folder.c_str())) {
            entry.archive = archive;
            entry.disc_path = folder;
            // The record's name points into normalised, not into the entry, so it outlives the
            // move.
            return check_record_file(walk, std::move(entry), rel, slash + 1);
        }
    }
    check_whole_file(walk, std::move(entry), rel);
}

// Lists one folder and calls itself for those inside it. The error_code forms are used throughout,
// so a folder that cannot be listed ends in a message or a skip, not in an exception. The order is
// the file system's, which is not sorted.
void mod_files_walk(ModFilesWalk* walk, const char* folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return mod_scan_message_path(walk->mod, kModWarning,
                                     PathText().add("cannot read ").add_path(folder).add(": ").add(error.message()));
    const size_t folder_length = std::strlen(folder);
    const bool has_separator = folder_length && (folder[folder_length - 1] == '/' || folder[folder_length - 1] == '\\');
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names that start with a dot are passed over without a message, folders with all they
        // hold.
        if (name.empty() || name[0] == '.') continue;
        std::string path = std::string(folder) + (has_separator ? "" : "/") + name;
        // The checks split paths at '/' only, so the separators are made alike first.
        for (char& c : path)
            if (c == '\\') c = '/';
        // A path no longer than the prefix would leave rel with no name to point at.
        if (path.size() <= walk->prefix.size()) continue;
        if (path.size() > kOsPathMax) {
            mod_path_too_long(walk->mod, path);
            continue;
        }
        std::error_code kind_error;
        // The listing tells links apart without a call of its own; only links are followed to see what they are.
        const bool link = it->symlink_status(kind_error).type() == fs::file_type::symlink;
        const fs::file_status status = kind_error ? fs::file_status{} : it->status(kind_error);
        if (kind_error) continue;
        if (fs::is_regular_file(status)) {
            const uint64_t size = it->file_size(kind_error);
            // Set for this one call, so that a plain file is spared the lookup of its real path.
            walk->entry_is_link = link;
            if (!kind_error) mod_file_check(walk, path.c_str(), size);
            // Back to the cautious value: with true, mod_file_check resolves the path of whatever
            // it is given.
            walk->entry_is_link = true;
            continue;
        }
        if (!fs::is_directory(status)) continue;
        const char* rel = path.c_str() + walk->prefix.size();
        // The limit also ends a loop of links: a link to a parent folder still lies inside files/,
        // so only the depth stops the descent.
        if (walk->depth >= kModFolderDepthMax) {
            mod_file_message(walk->mod, kModRefused, rel,
                             "folders nested more than %d deep below files/, the most a mod may have: this folder and "
                             "what it holds are not read",
                             kModFolderDepthMax);
            continue;
        }
        // Told on the open folders, not on their real paths: one that lies deep is still inside.
        int error = 0;
        // Three answers: negative when the folder could not be examined, zero when it lies
        // outside, positive when it lies inside.
        const int inside = os_folder_inside(walk->prefix.c_str(), path.c_str(), &error);
        if (inside < 0) {
            mod_file_message(walk->mod, kModRefused, rel, "the folder cannot be read (%s)", std::strerror(error));
            continue;
        }
        if (inside == 0) {
            mod_file_message(walk->mod, kModRefused, rel, "a link to a folder outside the mod's files folder");
            continue;
        }
        // Raised for the nested call only, so that the next folder at this level starts from the
        // same depth.
        ++walk->depth;
        mod_files_walk(walk, path.c_str());
        --walk->depth;
    }
}
