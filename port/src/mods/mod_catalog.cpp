#include "port/src/mods/mod_catalog.h"

#include "port/src/mods/printable_text.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/text_copy.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace fs = std::filesystem;

namespace {

int32_t g_scan_number = 0;

constexpr size_t kModIniKeyMax = 31;
constexpr char kModIniKeys[] = "name, author, version, description, requires";
constexpr size_t kMissingNamesMax = 400;

std::string trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

std::string unquote(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

std::string join_path(const std::string& folder, const std::string& name) {
    const bool has_separator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    std::string joined = folder + (has_separator ? "" : "/") + name;
    for (char& c : joined)
        if (c == '\\') c = '/';
    return joined;
}

// The mods a requires value names, in its order.
std::vector<std::string> requires_items(const std::string& value) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        std::string item = trim(unquote(trim(mods_cut(value.substr(start, comma - start), kModFolderNameMax))));
        start = comma + 1;
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

void add_requires(ModRecord* mod, const std::string& value) {
    for (const std::string& item : requires_items(value)) {
        bool listed = false;
        for (const std::string& name : mod->requires_list) listed = listed || mods_name_equal(name, item);
        if (listed) continue;
        if (static_cast<int32_t>(mod->requires_list.size()) >= kModRequiresMax) {
            mod_scan_message(mod, kModWarning, "mod.ini: requires names more than %d mods: \"%s\" and the rest are not used",
                             kModRequiresMax, item.c_str());
            continue;
        }
        mod->requires_list.push_back(item);
        mod->requires_index.push_back(-1);
    }
}

// The catalogue index that a requires entry names: a folder first, else the one
// mod whose mod.ini title it is; -1 for none or more than one.
int32_t find_required(const ModCatalog& catalog, const std::string& entry) {
    for (size_t i = 0; i < catalog.mods.size(); ++i)
        if (mods_name_equal(catalog.mods[i].folder_name, entry)) return static_cast<int32_t>(i);
    int32_t found = -1;
    for (size_t i = 0; i < catalog.mods.size(); ++i) {
        if (catalog.mods[i].name != entry) continue;
        if (found >= 0) return -1;
        found = static_cast<int32_t>(i);
    }
    return found;
}

// The requires entries resolved to catalogue indexes, and the note that names those not
// installed (quoted and joined), which every refusal for want of a requirement ends with.
void resolve_requires(ModCatalog& catalog, int32_t self) {
    ModRecord& mod = catalog.mods[self];
    std::string missing;
    for (size_t r = 0; r < mod.requires_list.size(); ++r) {
        const int32_t found = find_required(catalog, mod.requires_list[r]);
        mod.requires_index[r] = -1;
        if (found == self) {
            mod_scan_message(&mod, kModWarning, "mod.ini: requires names the mod itself (\"%s\"); not used",
                             printable_text(mod.requires_list[r]).c_str());
        } else if (found < 0) {
            mod_scan_message(&mod, kModWarning,
                             "requires \"%s\", which is not installed: the mod's entries that name its arenas are "
                             "refused",
                             printable_text(mod.requires_list[r]).c_str());
            if (missing.size() < kMissingNamesMax)
                missing += (missing.empty() ? "\"" : ", \"") + printable_text(mod.requires_list[r]) + "\"";
        } else {
            mod.requires_list[r] = catalog.mods[found].folder_name;
            mod.requires_index[r] = found;
        }
    }
    for (std::string& unread : mod.requires_unread) {
        const int32_t found = find_required(catalog, unread);
        if (found >= 0) unread = catalog.mods[found].folder_name;
    }
    if (!missing.empty()) mod.requires_missing = "the mod requires " + missing + ", which is not installed";
}

void scan_sink(void* context, int32_t severity, const char* text) {
    mod_scan_message(static_cast<ModRecord*>(context), severity, "%s", text);
}

// What a mod's data gives arenas, read before any mod is checked, so that a mod may name
// the arenas of a mod that it requires wherever that one stands (a cycle included).
struct ArenaPreread {
    ArenaView view;
    ArenaFlags flags;
};

// Whether the mod gives arena a (19 to 49) a definition of its own that holds a battle.
bool defines_arena(const ArenaPreread& mod, int32_t a) {
    const bool own = a >= kNewArenaFirst ? mod.view.defined[a] != 0 : mod.flags.own_say[a] != 0;
    char reason[200];
    return own && arena_masks_check(mod.view.like[a], mod.view.masks[a], reason, sizeof reason);
}

// The arenas a mod's required mods define, each marked with the requires entry (from 1)
// that provides it.
ArenaView provided_arenas(const ModRecord& mod, const std::vector<ArenaPreread>& preread) {
    ArenaView provided{};
    for (size_t k = 0; k < mod.requires_index.size(); ++k) {
        const int32_t required = mod.requires_index[k];
        if (required < 0) continue;
        const ArenaPreread& source = preread[static_cast<size_t>(required)];
        for (int32_t a = kArenaEmpty; a < kArenaIdCount; ++a) {
            if (provided.provider[a] != 0 || !defines_arena(source, a)) continue;
            provided.defined[a] = 1;
            provided.like[a] = source.view.like[a];
            std::memcpy(provided.masks[a], source.view.masks[a], sizeof provided.masks[a]);
            provided.provider[a] = static_cast<uint8_t>(k + 1);
        }
    }
    return provided;
}

// The sentences a refusal of an arena the mod may not name ends with: the requires entries
// that are not installed, and another mod that defines the arena.
void set_arena_notes(const ModCatalog& catalog, size_t self, const std::vector<ArenaPreread>& preread) {
    const ModRecord& mod = catalog.mods[self];
    arena_notes_clear();
    for (int32_t a = kArenaEmpty; a < kArenaIdCount; ++a) {
        std::string note = mod.requires_missing;
        if (!preread[self].flags.own_say[a])
            for (size_t other = 0; other < catalog.mods.size(); ++other) {
                const bool required = std::find(mod.requires_index.begin(), mod.requires_index.end(),
                                                static_cast<int32_t>(other)) != mod.requires_index.end();
                if (other == self || required || !defines_arena(preread[other], a)) continue;
                const std::string hint =
                    mods_require_hint(mod, catalog.mods[other].folder_name, "arena " + std::to_string(a));
                note += (note.empty() ? "" : "; ") + mods_cut(hint, kArenaNoteMax);
                break;
            }
        if (!note.empty()) arena_note_set(a, note.c_str());
    }
}

void read_mod_folders(ModRecord& mod, const ArenaView& provided) {
    mod.data.reset(moddata_load_folder(mod.folder_path.c_str(), scan_sink, &mod, &provided));
    moddata_folder_counts(mod.data.get(), &mod.table_edits, &mod.text_edits);
    // The files' checks see the arenas the mod gives itself and those its requires give it.
    ArenaView view;
    if (mod.data) {
        view = mod.data->arenas;
    } else {
        arena_view_init(&view);
        arena_view_merge(&view, nullptr, provided);
    }
    std::memcpy(mod.arena_provider, view.provider, sizeof mod.arena_provider);
    const std::string files = mod.folder_path + "/files";
    if (!os_is_directory(files.c_str())) {
        // A data folder that is there but cannot be read was said as such.
        if (!mod.data && !os_is_directory((mod.folder_path + "/data").c_str()))
            mod_scan_message_path(&mod, kModWarning,
                                  PathText()
                                      .add("no files or data folder (")
                                      .add_path(mod.folder_path)
                                      .add("): the mod has nothing to load"));
        return;
    }
    std::string final_mod, final_files;
    if (!os_real_path(mod.folder_path.c_str(), final_mod) || !os_real_path(files.c_str(), final_files)) {
        mod_scan_message(&mod, kModRefused, "cannot resolve the files folder");
        return;
    }
    if (!path_is_inside(final_mod.c_str(), final_files.c_str())) {
        mod_scan_message(&mod, kModRefused, "the files folder is a link that leaves the mod's folder");
        return;
    }
    arena_view_set(&view);
    ModFilesWalk walk;
    walk.mod = &mod;
    walk.prefix = files + "/";
    walk.final_root = final_files;
    mod_files_walk(&walk, files.c_str());
    arena_view_clear();
    std::sort(mod.files.begin(), mod.files.end(), [](const ModFileEntry& a, const ModFileEntry& b) {
        if (a.disc_path != b.disc_path) return a.disc_path < b.disc_path;
        if (a.record != b.record) return a.record < b.record;
        return a.relative_name < b.relative_name;
    });
}

}  // namespace

std::string mods_require_hint(const ModRecord& mod, const std::string& owner, const std::string& what) {
    // A requires line past the limit is in the file but not read: telling the modder to add it
    // would send them to a line they already have.
    for (const std::string& unread : mod.requires_unread)
        if (mods_name_equal(unread, owner))
            return "\"" + owner + "\" defines " + what + ": this mod's mod.ini requires it at line " +
                   std::to_string(mod.requires_unread_line) + ", past its first " + std::to_string(kModIniBytes) +
                   " bytes, which is not read (move the line up or make the file smaller)";
    // In a file past the limit, a line added at its end would not be read either.
    if (mod.ini_cut)
        return "\"" + owner + "\" defines " + what + ": add `requires = " + owner + "` to this mod's mod.ini within its first " +
               std::to_string(kModIniBytes) + " bytes (the lines after them are not read) to use it";
    return "\"" + owner + "\" defines " + what + ": add `requires = " + owner + "` to this mod's mod.ini to use it";
}

std::string mods_cut(std::string text, size_t max) {
    text.resize(text_cut_at_character(text, max).size());
    return text;
}

int mods_name_compare(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool mods_name_equal(const std::string& a, const std::string& b) { return mods_name_compare(a, b) == 0; }

void mod_scan_message(ModRecord* mod, int32_t severity, const char* format, ...) {
    char text[kModMessageMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A modder's bytes the message repeats (a value, a name) are shown, never sent raw.
    mod_scan_message_path(mod, severity, PathText().add(printable_text(text)));
}

void mod_file_message(ModRecord* mod, int32_t severity, const char* rel, const char* format, ...) {
    char text[kModMessageMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mod_scan_message_path(mod, severity,
                          PathText().add_path(std::string("files/") + rel).add(": ").add(printable_text(text)));
}

void mod_scan_message_path(ModRecord* mod, int32_t severity, const PathText& message) {
    // The words are cut to the message's limit, the paths it names never: a mods folder may lie deep.
    size_t path_bytes = 0;
    for (const TextSpan& p : message.paths) path_bytes += p.end - p.begin;
    ModScanMessage kept{severity, mods_cut(message.text, kModMessageMax + path_bytes), {}};
    for (const TextSpan& p : message.paths)
        if (p.begin < kept.text.size()) kept.paths.push_back({p.begin, std::min(p.end, kept.text.size())});
    if (severity == kModRefused) ++mod->refused;
    if (severity == kModWarning) ++mod->warnings;
    if (severity == kModWarning || severity == kModRefused)
        std::printf("[mods] %s: %s: %s\n", mod->folder_name.c_str(), severity == kModRefused ? "refused" : "warning",
                    kept.text.c_str());
    if (static_cast<int32_t>(mod->messages.size()) < kModMessagesStored) mod->messages.push_back(std::move(kept));
}

namespace {

// Where the line that starts at `start` ends, and (in `next`) where the next one starts: lines
// end in LF, CRLF or a lone CR (an old editor's).
size_t ini_line_end(const std::string& text, size_t start, size_t* next) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    *next = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return end;
}

// The key and the value of a key = value line, false for another line.
bool ini_key_value(const std::string& line, std::string* key, std::string* value) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    *key = trim(mods_cut(line.substr(0, equals), kModIniKeyMax));
    *value = unquote(trim(line.substr(equals + 1)));
    return true;
}

// Past the limit, a file is read this far more only to name what it leaves out.
constexpr size_t kModIniLookPast = size_t{1} << 20;
constexpr size_t kModIniLineShown = 40;

// A file past the limit keeps its whole lines within it; the first line left out is named, and
// the mods its unread requires lines name are kept for the advice the refusals give.
void cut_past_limit(ModRecord* mod, std::string& text) {
    mod->ini_cut = true;
    std::string kept = text.substr(0, kModIniBytes);
    // A line cut at the limit would be read as another value: only whole lines count.
    const size_t last_end = kept.find_last_of("\r\n");
    kept.resize(last_end == std::string::npos ? 0 : last_end + 1);
    // A CRLF split by the limit is one line end, not two.
    if (!kept.empty() && kept.back() == '\r' && text.size() > kept.size() && text[kept.size()] == '\n')
        kept += '\n';
    int32_t number = 1;
    for (size_t start = 0; start < kept.size(); ++number) ini_line_end(kept, start, &start);
    size_t next = kept.size();
    const std::string first = trim(text.substr(kept.size(), ini_line_end(text, kept.size(), &next) - kept.size()));
    std::string shown = printable_text(mods_cut(first, kModIniLineShown));
    if (first.size() > kModIniLineShown) shown += "...";
    mod_scan_message(mod, kModWarning,
                     "mod.ini: the file is larger than %zu bytes: only the lines within its first %zu bytes are "
                     "read; line %d (\"%s\") and the lines after it are left out",
                     kModIniBytes, kModIniBytes, number, shown.c_str());
    for (size_t start = kept.size(); start < text.size(); ++number) {
        const size_t line_start = start;
        const std::string line = trim(text.substr(line_start, ini_line_end(text, line_start, &start) - line_start));
        std::string key, value;
        if (line.empty() || line[0] == '#' || line[0] == ';' || !ini_key_value(line, &key, &value) ||
            !mods_name_equal(key, "requires"))
            continue;
        if (mod->requires_unread.empty()) mod->requires_unread_line = number;
        for (std::string& item : requires_items(value)) mod->requires_unread.push_back(std::move(item));
    }
    text = std::move(kept);
}

}  // namespace

void mod_path_too_long(ModRecord* mod, const std::string& path) {
    mod_scan_message_path(mod, kModRefused,
                          PathText().add_path(path).add(": the path is longer than the " + std::to_string(kOsPathMax) +
                                                        " bytes the system opens; the file is not read"));
}

void mod_ini_read(ModRecord* mod, const char* path) {
    // A mod folder near the system's limit leaves no room for its mod.ini: said, not taken as missing.
    if (std::strlen(path) > kOsPathMax) return mod_path_too_long(mod, path);
    std::FILE* file = std::fopen(path, "rb");
    // Only a missing file is no mod.ini: one that cannot be read holds a name and requires lines.
    if (!file) {
        if (errno != ENOENT)
            mod_scan_message(mod, kModRefused,
                             "mod.ini cannot be read (%s): the mod's name, version and requires are not known",
                             std::strerror(errno));
        return;
    }
    // One byte past the limit tells a file that is cut from one that just fills it; the bytes
    // after it are read only to name what the file leaves out.
    std::string text(kModIniBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    if (text.size() > kModIniBytes) {
        const size_t before = text.size();
        text.resize(before + kModIniLookPast);
        text.resize(before + std::fread(text.data() + before, 1, kModIniLookPast, file));
    }
    std::fclose(file);
    if (text.size() > kModIniBytes) cut_past_limit(mod, text);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (const char* sign = utf16_sign_at_start(text)) {
        mod_scan_message(mod, kModRefused,
                         "mod.ini: the file is saved as UTF-16 (%s): save it as UTF-8; none of its lines is read",
                         sign);
        return;
    }
    size_t start = 0;
    int32_t number = 0;
    while (start < text.size()) {
        const size_t line_start = start;
        const std::string line = trim(text.substr(line_start, ini_line_end(text, line_start, &start) - line_start));
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        // A line the file cannot mean is said, as a data file's is: a mistyped key would
        // otherwise drop the name or a requirement without a word.
        std::string key, value;
        if (!ini_key_value(line, &key, &value)) {
            mod_scan_message(mod, kModRefused, "mod.ini line %d: \"%s\" is not a key = value line (keys: %s)", number,
                             printable_text(mods_cut(line, kModIniKeyMax)).c_str(), kModIniKeys);
            continue;
        }
        const bool known = mods_name_equal(key, "name") || mods_name_equal(key, "author") ||
                           mods_name_equal(key, "version") || mods_name_equal(key, "description") ||
                           mods_name_equal(key, "requires");
        if (!known) {
            mod_scan_message(mod, kModRefused, "mod.ini line %d: unknown key \"%s\" (keys: %s)", number,
                             printable_text(key).c_str(), kModIniKeys);
            continue;
        }
        // The texts are kept zero-terminated: a NUL would cut the value where nobody sees it.
        if (value.find('\0') != std::string::npos) {
            mod_scan_message(mod, kModRefused,
                             "mod.ini line %d: the value of \"%s\" holds a NUL byte (\"%s\"); the line is not used",
                             number, key.c_str(), printable_text(value).c_str());
            continue;
        }
        // The page draws the texts as UTF-8: a byte of another encoding would eat the letters after it.
        if (const size_t bad = utf8_invalid_at(value); bad != std::string::npos) {
            mod_scan_message(mod, kModRefused,
                             "mod.ini line %d: the value of \"%s\" is not UTF-8 (byte 0x%02X at position %zu; save "
                             "the file as UTF-8); the line is not used",
                             number, key.c_str(), static_cast<unsigned char>(value[bad]), bad + 1);
            continue;
        }
        // As in the guide, only a line's first character begins a comment; a data file refuses the
        // same ';' by name, so the value that keeps it is said.
        if (const size_t mark = value.find_first_of("#;"); mark != std::string::npos && mark > 0 &&
                                                           (value[mark - 1] == ' ' || value[mark - 1] == '\t'))
            mod_scan_message(mod, kModWarning,
                             "mod.ini line %d: the %s holds \"%s\": a '%c' begins a comment only at the start of a "
                             "line, so it is kept in the value (put the comment on a line of its own)",
                             number, key.c_str(), printable_text(value.substr(mark - 1)).c_str(), value[mark]);
        struct Field {
            const char* key;
            std::string* text;
            size_t max;
        };
        const Field fields[] = {{"name", &mod->name, kModNameMax},
                                {"author", &mod->author, kModAuthorMax},
                                {"version", &mod->version, kModVersionMax},
                                {"description", &mod->description, kModDescriptionMax}};
        bool stored = false;
        for (const Field& field : fields) {
            if (!mods_name_equal(key, field.key)) continue;
            *field.text = mods_cut(value, field.max);
            if (field.text->size() < value.size())
                mod_scan_message(mod, kModWarning, "mod.ini line %d: the %s is longer than %zu bytes: it is cut to \"%s\"",
                                 number, field.key, field.max, field.text->c_str());
            stored = true;
        }
        if (!stored) add_requires(mod, value);
    }
}

ModCatalog* mods_scan(const char* folder) {
    // New stages start from the disc's own map files, and the checks of terrain files compare with
    // the disc's own cells: both are kept before any mod's file can stand in for them.
    terrain_cells_load();
    auto* catalog = new ModCatalog;
    catalog->scan_number = ++g_scan_number;
    std::string path = folder ? folder : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    catalog->folder = path;
    if (catalog->folder.empty()) return catalog;

    std::vector<std::string> names;
    bool overflow = false;
    std::error_code error;
    fs::directory_iterator it(catalog->folder, error);
    // A folder that is not there is the usual case of a player without mods; any other
    // reason (a path longer than the system opens, a folder nobody may read) is said.
    if (error && error != std::errc::no_such_file_or_directory)
        std::printf("[mods] the mods folder %s cannot be read (%s): no mod is loaded\n",
                    printable_text(catalog->folder).c_str(), error.message().c_str());
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name[0] == '_') continue;
        const std::string joined = join_path(catalog->folder, name);
        const std::string shown = printable_text(name);
        if (joined.size() > kOsPathMax) {
            std::printf("[mods] ignored \"%s\": its path is longer than the %zu bytes the system opens (%s)\n",
                        shown.c_str(), kOsPathMax, printable_text(joined).c_str());
            continue;
        }
        if (!os_is_directory(joined.c_str())) continue;
        if (name.size() > kModFolderNameMax) {
            std::printf("[mods] ignored a folder with a name longer than %d bytes: %s\n",
                        static_cast<int>(kModFolderNameMax), shown.c_str());
        } else if (name.find('|') != std::string::npos) {
            std::printf("[mods] ignored \"%s\": a mod folder name cannot contain '|' (the settings use it as a "
                        "separator)\n",
                        shown.c_str());
        } else if (utf8_invalid_at(name) != std::string::npos) {
            std::printf("[mods] ignored \"%s\": the mod folder name is not UTF-8 (an archive unpacked in another "
                        "encoding names it so): rename the folder\n",
                        shown.c_str());
        } else if (shown != name) {
            std::printf("[mods] ignored \"%s\": a mod folder name cannot contain control characters (the settings "
                        "keep it on one line)\n",
                        shown.c_str());
        } else if (static_cast<int32_t>(names.size()) < kModsMax) {
            names.push_back(name);
        } else {
            overflow = true;
        }
    }
    if (overflow) std::printf("[mods] more than %d mod folders: the rest are ignored\n", kModsMax);

    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return mods_name_compare(a, b) < 0;
    });
    catalog->mods.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ModRecord& mod = catalog->mods[i];
        mod.folder_name = names[i];
        mod.folder_path = join_path(catalog->folder, names[i]);
        mod_ini_read(&mod, (mod.folder_path + "/mod.ini").c_str());
        if (mod.name.empty()) mod.name = mod.folder_name;
    }
    std::vector<ArenaPreread> preread(catalog->mods.size());
    for (size_t i = 0; i < catalog->mods.size(); ++i)
        moddata_preread_arenas(catalog->mods[i].folder_path.c_str(), &preread[i].view, &preread[i].flags);
    // Every mod.ini is read before any requires is resolved: a mod may require one that sorts after it.
    for (size_t i = 0; i < catalog->mods.size(); ++i) resolve_requires(*catalog, static_cast<int32_t>(i));
    for (size_t i = 0; i < catalog->mods.size(); ++i) {
        set_arena_notes(*catalog, i, preread);
        read_mod_folders(catalog->mods[i], provided_arenas(catalog->mods[i], preread));
        arena_notes_clear();
    }
    return catalog;
}

void mods_catalog_free(ModCatalog* catalog) { delete catalog; }

int32_t mods_catalog_count(const ModCatalog* catalog) {
    return catalog ? static_cast<int32_t>(catalog->mods.size()) : 0;
}

namespace {

void copy_text(char* out, size_t size, const std::string& text) { platform::copy_text(out, size, text.c_str()); }

}  // namespace

void mod_info_fill(const ModRecord& mod, ModInfo* out) {
    std::memset(out, 0, sizeof *out);
    copy_text(out->folder, sizeof out->folder, mod.folder_name);
    // mod.ini's texts are the modder's bytes: an escape code or a bell is shown, not sent to the page.
    copy_text(out->name, sizeof out->name, printable_text(mod.name));
    copy_text(out->author, sizeof out->author, printable_text(mod.author));
    copy_text(out->version, sizeof out->version, printable_text(mod.version));
    copy_text(out->description, sizeof out->description, printable_text(mod.description));
    copy_text(out->folder_path, sizeof out->folder_path, mod.folder_path);
    out->enabled = 1;
    out->whole_files = mod.whole_files;
    out->records = mod.records;
    out->table_edits = mod.table_edits;
    out->text_edits = mod.text_edits;
    out->refused = mod.refused;
    out->warnings = mod.warnings;
    out->message_count = static_cast<int32_t>(mod.messages.size());
    std::string text;
    for (size_t r = 0; r < mod.requires_list.size() && text.size() < sizeof out->requires_text - 1; ++r) {
        if (r) text += ", ";
        text += printable_text(mod.requires_list[r]);
        if (mod.requires_index[r] < 0) text += " (not installed)";
    }
    copy_text(out->requires_text, sizeof out->requires_text, text);
}

int mods_catalog_get(const ModCatalog* catalog, int32_t n, ModInfo* out) {
    if (!catalog || !out || n < 0 || n >= mods_catalog_count(catalog)) return 0;
    mod_info_fill(catalog->mods[n], out);
    return 1;
}

int mods_catalog_message(const ModCatalog* catalog, int32_t n, int32_t m, int32_t* severity, char* text,
                         size_t text_size) {
    if (!catalog || n < 0 || n >= mods_catalog_count(catalog)) return 0;
    const ModRecord& mod = catalog->mods[n];
    if (m < 0 || m >= static_cast<int32_t>(mod.messages.size())) return 0;
    if (severity) *severity = mod.messages[m].severity;
    if (text && text_size) copy_text(text, text_size, mod.messages[m].text);
    return 1;
}

const std::vector<TextSpan>* mods_catalog_message_paths(const ModCatalog* catalog, int32_t n, int32_t m) {
    if (!catalog || n < 0 || n >= mods_catalog_count(catalog)) return nullptr;
    const ModRecord& mod = catalog->mods[n];
    if (m < 0 || m >= static_cast<int32_t>(mod.messages.size())) return nullptr;
    return &mod.messages[m].paths;
}
