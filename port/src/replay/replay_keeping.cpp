/*
 * Finds replay files by folder and name, thins them out, and turns them into rows for the menu.
 * Pruning and listing both start from replay_folder_names and take name order as age order:
 * pruning removes the smallest names, listing reads the greatest first. A listed file goes through
 * replay_read_summary into entry_of, and status_of picks its status line. Pruning and deleting
 * also remove the desync report beside a replay. Nothing is cached here, so each call looks at the
 * disk again.
 */
#include "port/src/replay/replay_keeping.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_time.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_names.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/settings/settings.h"
#include "port/src/replay/replay_options.h"

namespace {

constexpr const char* kKeptSetting = "versus.replays_kept";

// The minimum length has to be tested first: name + n - ext would point before the start of a name
// shorter than the 9-byte extension. The shortest match has one byte in front, as "a.qzreplay".
bool is_replay_name(const char* name) {
    const size_t n = std::strlen(name), ext = std::strlen(kReplayExtension);
    return n >= kReplayNameMin && n <= kReplayNameMax && std::strcmp(name + n - ext, kReplayExtension) == 0;
}

bool is_file(const std::string& path) {
    SDL_PathInfo info{};
    return SDL_GetPathInfo(path.c_str(), &info) && info.type == SDL_PATHTYPE_FILE;
}

// Only regular files: reading a pipe that sits in the folder would never end.
SDL_EnumerationResult SDLCALL collect(void* userdata, const char* dirname, const char* name) {
    std::string path = dirname;
    if (!path.empty() && path.back() != '/') path += '/';
    if (is_replay_name(name) && is_file(path + name))
        static_cast<std::vector<std::string>*>(userdata)->emplace_back(name);
    return SDL_ENUM_CONTINUE;
}

// Call this only once the replay itself is gone, since the report's path is derived from the
// replay's. The is_file test also keeps SDL_RemovePath, which removes empty directories too, off a
// folder of that name.
void delete_report_of(const std::string& path) {
    const std::string report = replay_desync_path(path);
    if (is_file(report)) SDL_RemovePath(report.c_str());
}

}  // namespace

// Gives an empty string when SDL can't convert the time, so a list entry may have no date.
std::string replay_minute_text(uint64_t seconds) {
    SDL_DateTime dt{};
    if (!SDL_TimeToDateTime(static_cast<SDL_Time>(seconds) * SDL_NS_PER_SECOND, &dt, true)) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute);
    return text;
}

namespace {

// A desync outranks everything else, and a real result is kept in front of it, as in "Ann wins
// 2-1; out of step at tick 5400 (desync report)". The text "not finished" must match the one
// replay_series_text starts from, or it would pass for a result here.
std::string status_of(const ReplayData& d) {
    const bool finished = !d.series_text.empty() && d.series_text != "not finished";
    // A session that went out of step says so, after the result its last series was left with.
    for (auto e = d.events.rbegin(); e != d.events.rend(); ++e)
        if (e->type == ReplayRecordType::Desync)
            return (finished ? d.series_text + "; " : std::string()) + "out of step at tick " +
                   std::to_string(e->tick) + " (desync report)";
    // The reason the recording ended shows only when no series text was stored.
    if (!d.series_text.empty()) return d.series_text;
    if (d.has_end) return "not finished (" + d.end_reason + ")";
    return "not finished (the recording stopped)";
}

// An unreadable file still becomes an entry, with its path, name and saved flag set and the
// reader's error as its status; players, date and build stay empty.
ReplayListEntry entry_of(const std::string& folder, const std::string& name, bool saved) {
    ReplayListEntry e;
    e.path = folder + "/" + name;
    e.name = name;
    e.saved = saved;
    SDL_PathInfo info{};
    if (SDL_GetPathInfo(e.path.c_str(), &info)) e.modified = info.modify_time;
    ReplayData d;
    std::string error;
    if (!replay_read_summary(e.path.c_str(), &d, error)) {
        e.unreadable = true;
        e.status = error;
        return e;
    }
    e.player1 = d.player1;
    e.player2 = d.player2;
    e.date = replay_minute_text(d.start_time);
    e.build = d.build;
    e.same_build = d.build == kReplayBuild;
    e.status = status_of(d);
    if (!d.has_game_check) e.status += "; it has no game check, so it cannot be played back";
    return e;
}

}  // namespace

std::string replay_saved_dir() { return std::string(replay_dir()) + "/saved"; }

// The enumeration's result is not looked at, so a folder that can't be opened gives an empty list.
// Subfolders are not entered, which keeps the saved replays out of the pruning count.
std::vector<std::string> replay_folder_names(const std::string& folder) {
    std::vector<std::string> names;
    SDL_EnumerateDirectory(folder.c_str(), collect, &names);
    std::sort(names.begin(), names.end());
    return names;
}

// At least one replay is kept, even for a zero or negative setting; this also makes the casts to
// size_t below valid.
void replay_prune_keep(const std::string& folder, const std::string& current, int32_t keep) {
    keep = std::max<int32_t>(keep, 1);
    std::vector<std::string> names = replay_folder_names(folder);
    // With 12 names and keep 10, the first 2 may go. Without the comparison, fewer names than keep
    // would wrap the unsigned subtraction to a huge count.
    const size_t removable = names.size() > static_cast<size_t>(keep) ? names.size() - static_cast<size_t>(keep) : 0;
    for (size_t i = 0; i < removable; ++i) {
        const std::string path = folder + "/" + names[i];
        // Compared as text, so current must be spelled as folder, "/" and name. Skipping it
        // doesn't remove another in its place, so one more than keep can remain.
        if (path == current) continue;
        if (!SDL_RemovePath(path.c_str())) continue;
        std::printf("[replay] deleted the old replay %s (versus.replays_kept = %d)\n", names[i].c_str(), keep);
        delete_report_of(path);
    }
}

void replay_prune(const std::string& folder, const std::string& current) {
    replay_prune_keep(folder, current, settings_get_int(kKeptSetting));
}

int replay_save(PathText* error) { return replay_recorder().move_to(replay_saved_dir(), error); }

int replay_delete(const char* path) {
    const ReplayRecorder& r = replay_recorder();
    // Once the recorder has stopped, its file can be deleted like any other.
    if (r.mode() == kReplayModeRecording && r.path() == path && !r.stopped()) return 0;
    // SDL counts a missing file as removed: only a file that is there can be deleted.
    if (!is_file(path) || !SDL_RemovePath(path)) return 0;
    delete_report_of(path);
    std::printf("[replay] deleted %s\n", path);
    return 1;
}

std::vector<ReplayListEntry> replay_list_folders(const std::string& saved_folder, const std::string& folder,
                                                 int32_t capacity, size_t* found) {
    struct Named {
        // Points at one of the function's two folder parameters, which outlive the names vector.
        const std::string* dir;
        std::string name;
        bool saved;
    };
    std::vector<Named> names;
    for (int pass = 0; pass < 2; ++pass) {
        const std::string& dir = pass == 0 ? saved_folder : folder;
        for (std::string& name : replay_folder_names(dir)) names.push_back({&dir, std::move(name), pass == 0});
    }
    // Newest first over both folders, so that a full list leaves out the oldest; only those listed are read.
    std::stable_sort(names.begin(), names.end(), [](const Named& a, const Named& b) { return a.name > b.name; });
    // Counted before the capacity cut, so a caller can tell how many were left out.
    if (found) *found = names.size();
    std::vector<ReplayListEntry> entries;
    for (const Named& n : names) {
        // Unreadable files use up capacity too; a capacity of zero or less gives an empty list.
        if (static_cast<int32_t>(entries.size()) >= capacity) break;
        entries.push_back(entry_of(*n.dir, n.name, n.saved));
    }
    return entries;
}

std::vector<ReplayListEntry> replay_list(int32_t capacity, size_t* found) {
    return replay_list_folders(replay_saved_dir(), replay_dir(), capacity, found);
}
