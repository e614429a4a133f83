// Folder decisions (see paths.h). Main thread only.
#include "port/src/system/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/base/grouped_digits.h"
#include "port/src/system/os_services.h"

namespace {

// Settles which folders hold the program's data, cache and crash reports, and hands them out as
// text. paths_decide picks one of three modes (a given data folder, the program's own folder, a
// per-user folder) and stores the result in the one state object g; the mode queries run it on
// first need through ensure_decided. paths_init then makes the chosen folder where needed and may
// change the per-user text, so folders read before it can differ afterwards. The returned pointers
// point into g's strings, so they last only until the next call that rewrites that string.
constexpr const char* kTitle = "Talvor! The Marrowgate Kingdom";
// Room for the longest name the program keeps below one of its folders, with the
// separator before it: a save being written, "user/USA/Card A/<card file>.tmp-<number>",
// takes up to 86 bytes. A folder that leaves less would start, and fail at its first save.
constexpr size_t kProgramNamesRoom = 100;
// 4095 - 100 = 3995 bytes, counted without trailing separators.
constexpr size_t kFolderMaxBytes = kOsPathMax - kProgramNamesRoom;

// The per_user_known and per_user_prepared flags last until paths_reset, while user_cached and
// cache_cached are dropped whenever something their folders derive from changes. New code that
// alters a root or an override must clear the matching flag, or the old folder keeps being
// returned.
struct PathsState {
    int mode = kPathsPortable;
    bool decided = false;
    std::string program_folder;
    std::string data_override;
    std::string cache_override;
    bool program_writable = false;
    std::string root;
    std::string per_user;
    bool per_user_known = false;
    bool per_user_prepared = false;
    std::string user_folder, cache_folder, default_cache_folder, crash_folder;
    bool user_cached = false, cache_cached = false;
};

PathsState g;

// Folder texts are kept whole: one cut short would name another folder, and the saves
// would go there. One past the system's limit is refused at the start instead.
std::string with_separator(std::string text) {
    // Empty stays empty: adding "/" would turn "no folder known" into the top folder.
    if (!text.empty() && !path_has_trailing_separator(text.c_str())) text += '/';
    return text;
}

// "\" when the root ends in a backslash, else "/".
const char* separator_of(const std::string& root) {
    return (!root.empty() && root.back() == '\\') ? "\\" : "/";
}

void ensure_decided() {
    // Two nulls make paths_decide use the data folder setting and the executable's own folder. A
    // program folder passed to an earlier paths_decide is therefore not kept once
    // paths_set_data_dir has cleared the decision.
    if (!g.decided) paths_decide(nullptr, nullptr);
}

std::string executable_folder() {
    std::string exe;
    if (!os_executable_path(exe)) return {};
    size_t slash = exe.rfind('/');
    // Keeps the slash: "/opt/game/talvor" gives "/opt/game/".
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace

bool path_has_trailing_separator(const char* text) {
    if (!text || !text[0]) return false;
    char last = text[std::strlen(text) - 1];
    return last == '/' || last == '\\';
}

// Tries a real create and delete instead of reading permission bits. The folder must exist
// already, so paths_init makes the data folder before testing it.
bool paths_write_test(const char* folder) {
    if (!folder || !folder[0] || !os_is_directory(folder)) return false;
    // The monotonic time in the name keeps the test from meeting a file left by an earlier one.
    const std::string name = with_separator(folder) + "talvor_qz_write_test_" + std::to_string(os_monotonic_ns()) + ".tmp";
    return os_can_create_file(name.c_str());
}

// Null or "" removes the override, so the environment switch counts again. The mode depends on
// this value, so the whole decision is dropped, not just a cached text.
void paths_set_data_dir(const char* text) {
    g.data_override = text ? text : "";
    g.decided = false;
}

void paths_set_cache_dir(const char* text) {
    g.cache_override = text ? text : "";
    g.cache_cached = false;
}

const char* paths_data_dir_setting() {
    if (!g.data_override.empty()) return g.data_override.c_str();
    return platform::env_switch_nonempty(platform::EnvSwitch::DataDir);
}

// A settings file beside the program keeps the run portable even where the folder is read-only;
// paths_writable_root then sends what is written to the per-user folder.
bool paths_choose_portable(bool writable, bool holds_settings) { return writable || holds_settings; }

void paths_decide(const char* program_folder, const char* data_folder) {
    // Consulted only when both arguments are null: a caller that names a program folder alone gets
    // a decision free of the user's data folder setting.
    if (!program_folder && !data_folder) data_folder = paths_data_dir_setting();
    g.program_folder = program_folder ? program_folder : executable_folder();
    g.program_folder = with_separator(g.program_folder);
    g.user_cached = false;
    g.cache_cached = false;
    g.decided = true;

    if (data_folder && data_folder[0]) {
        g.mode = kPathsDataDir;
        g.root = with_separator(data_folder);
        g.program_writable = true;
        return;
    }
    g.program_writable = paths_write_test(g.program_folder.c_str());
    // With an empty program folder the settings file's name would be looked up in the working
    // folder, so that case goes straight to per-user mode.
    if (!g.program_folder.empty() &&
        paths_choose_portable(g.program_writable, os_is_regular_file((g.program_folder + "talvor_qz.ini").c_str()))) {
        g.mode = kPathsPortable;
        g.root = g.program_folder;
        return;
    }
    g.mode = kPathsPerUser;
    std::string per_user = paths_per_user_folder();
    // Without a per-user base the program's folder is the last resort, and the root is empty if
    // that is unknown too.
    g.root = per_user.empty() ? g.program_folder : per_user;
}

const char* paths_per_user_folder() {
    if (!g.per_user_known) {
        // Set before the lookup, so an empty answer is remembered as well and a later change of
        // the environment is not seen until paths_reset.
        g.per_user_known = true;
        if (const char* dir = platform::env_switch_nonempty(platform::EnvSwitch::UserDir)) {
            g.per_user = with_separator(dir);
        } else {
            std::string base = os_user_data_home();
            g.per_user = base.empty() ? std::string() : base + "/" + kTitle + "/";
        }
    }
    return g.per_user.c_str();
}

// Answers 0, with error filled, only when a given data folder cannot be made or written; a
// per-user folder that cannot be made does not stop the start. Portable runs in a writable folder
// need no preparation.
int paths_init(PathText* error) {
    ensure_decided();
    if (g.mode == kPathsDataDir) {
        if (!os_make_dirs(g.root.c_str()) || !paths_write_test(g.root.c_str())) {
            *error = PathText()
                         .add("The data folder ")
                         .add_path(g.root)
                         .add(" cannot be made or written to (--data-dir / PORT_DATA_DIR).");
            return 0;
        }
        return 1;
    }
    if ((g.mode == kPathsPortable && g.program_writable) || g.per_user_prepared) return 1;

    // Marks the per-user folder as known first. Otherwise the next paths_per_user_folder call
    // would compute the text again and undo the clearing below.
    paths_per_user_folder();
    if (const char* dir = platform::env_switch_nonempty(platform::EnvSwitch::UserDir)) {
        os_make_dirs(dir);
        g.per_user = with_separator(dir);
    } else if (!g.per_user.empty()) {
        // The per-user preference folder is made here, as the system's own would be.
        if (!os_make_dirs(g.per_user.c_str())) g.per_user.clear();
    }
    g.per_user_prepared = true;
    g.user_cached = false;
    g.cache_cached = false;
    if (g.mode == kPathsPerUser && !g.per_user.empty()) g.root = g.per_user;
    return 1;
}

int paths_mode() {
    ensure_decided();
    return g.mode;
}

const char* paths_mode_name() {
    switch (paths_mode()) {
        case kPathsDataDir: return "data-dir";
        case kPathsPerUser: return "per-user";
        default: return "portable";
    }
}

bool paths_is_portable() {
    return paths_mode() == kPathsPortable;
}

const char* paths_program_folder() {
    ensure_decided();
    return g.program_folder.c_str();
}

const char* paths_root() {
    ensure_decided();
    return g.root.c_str();
}

// Differs from paths_root only for a portable run in a read-only folder: settings are found beside
// the program, but writing goes to the per-user folder if one is known.
const char* paths_writable_root() {
    ensure_decided();
    if (g.mode == kPathsPortable && !g.program_writable) {
        const char* per_user = paths_per_user_folder();
        if (per_user[0]) return per_user;
    }
    return g.root.c_str();
}

bool paths_per_user_default() {
    ensure_decided();
    return g.mode == kPathsPerUser || (g.mode == kPathsPortable && !g.program_writable);
}

// In the per-user case the answer is "" unless the environment switch names the folder. Otherwise
// it is "user" below the writable root: "/opt/game/" gives "/opt/game/user/".
const char* paths_user_folder() {
    if (paths_per_user_default()) {
        return platform::env_switch_nonempty(platform::EnvSwitch::UserDir) ? paths_per_user_folder() : "";
    }
    if (!g.user_cached) {
        std::string root = paths_writable_root();
        g.user_folder = root + "user" + separator_of(root);
        g.user_cached = true;
    }
    return g.user_folder.c_str();
}

bool paths_cache_dir_given() {
    return !g.cache_override.empty() || platform::env_switch_nonempty(platform::EnvSwitch::CacheDir);
}

const char* paths_default_cache_folder() {
    std::string root = paths_writable_root();
    // A per-user root serves as the cache folder itself; other roots get a "cache" folder inside,
    // such as "/opt/game/cache/".
    g.default_cache_folder = paths_per_user_default() ? root : root + "cache" + separator_of(root);
    return g.default_cache_folder.c_str();
}

const char* paths_cache_folder() {
    ensure_decided();
    if (!g.cache_cached) {
        // The override set by call wins over the environment switch, which wins over the default.
        // paths_folders_fit repeats the first two steps, so keep both in the same order.
        if (!g.cache_override.empty()) g.cache_folder = with_separator(g.cache_override);
        else if (const char* env = platform::env_switch_nonempty(platform::EnvSwitch::CacheDir))
            g.cache_folder = with_separator(env);
        else g.cache_folder = paths_default_cache_folder();
        g.cache_cached = true;
    }
    return g.cache_folder.c_str();
}

const char* paths_crash_folder() {
    std::string root = paths_writable_root();
    // An empty root must stay empty, since "crash" alone would be a folder below the working
    // folder. Unlike the other folders, this one has no trailing separator.
    g.crash_folder = root.empty() ? std::string() : root + "crash";
    return g.crash_folder.c_str();
}

namespace {

// The folder's text without its trailing separators, as a player counts it.
size_t folder_length(std::string_view folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
    return folder.size();
}

bool folder_fits(const char* label, const char* folder, const char* given_by, PathText* error) {
    // Null means the folder was not set and passes. Exactly 3995 bytes still fits; 3996 is
    // refused.
    if (!folder || folder_length(folder) <= kFolderMaxBytes) return true;
    char length[32], limit[32];
    platform::grouped_digits(static_cast<int64_t>(folder_length(folder)), length, sizeof length);
    platform::grouped_digits(static_cast<int64_t>(kFolderMaxBytes), limit, sizeof limit);
    *error = PathText().add(label).add(" ").add_path(folder).add(" is ").add(length).add(" bytes long, more than the ");
    error->add(limit).add(" a folder may have for the system to open the files the game keeps in it (").add(given_by).add(").");
    return false;
}

}  // namespace

// Stops at the first folder that is too long, so error describes a single one.
bool paths_folders_fit(PathText* error) {
    ensure_decided();
    using platform::EnvSwitch;
    if (!folder_fits("The data folder", paths_data_dir_setting(), "--data-dir / PORT_DATA_DIR", error)) return false;
    // Stays null when no cache folder was given: the default one lies below a root that the other
    // checks cover.
    const char* cache = !g.cache_override.empty() ? g.cache_override.c_str()
                                                  : platform::env_switch_nonempty(EnvSwitch::CacheDir);
    if (!folder_fits("The shader cache folder", cache, "--cache-dir / PORT_CACHE_DIR", error)) return false;
    if (!folder_fits("The crash report folder", platform::env_switch_nonempty(EnvSwitch::CrashDir), "PORT_CRASH_DIR",
                     error))
        return false;
    // The program's folder holds the game's files only in a portable run; else nothing is kept there.
    if (g.mode == kPathsPortable &&
        !folder_fits("The program's folder", g.program_folder.c_str(), "where the program lies", error))
        return false;
    // A portable run in a read-only folder reaches this point too, so both its program folder and
    // its per-user folder are measured.
    if (!paths_per_user_default()) return true;
    const char* per_user_given = platform::env_switch_nonempty(EnvSwitch::UserDir);
    return folder_fits("The per-user folder", paths_per_user_folder(),
                       per_user_given ? "PORT_USER_DIR" : "XDG_DATA_HOME / HOME", error);
}

void paths_reset() {
    // Drops the overrides along with the decision, so they must be set again before the next
    // query.
    g = PathsState{};
}
