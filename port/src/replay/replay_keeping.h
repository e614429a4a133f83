#pragma once
// Keeping replays: the replays folder and its "saved" subfolder, pruning the
// oldest recordings, saving the current one out of the rotation, deleting, and
// the list that the menu shows (the newest, newest first, each file read and checked).
//
// Threads: main thread only.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "port/src/system/text_wrap.h"

constexpr int32_t kReplayListMax = 200;
constexpr size_t kReplayNameMin = 10;   // longer than the 9-byte extension
constexpr size_t kReplayNameMax = 199;  // shorter than 200 bytes

struct ReplayListEntry {
    std::string path, name;
    bool saved = false;
    std::string player1, player2;
    std::string date;    // "%Y-%m-%d %H:%M"
    std::string status;  // the series text, how it stopped, or the reader's sentence
    std::string build;
    bool same_build = false;
    bool unreadable = false;
    int64_t modified = 0;
};

// "%Y-%m-%d %H:%M" in local time.
std::string replay_minute_text(uint64_t seconds);
// "<replays folder>/saved"; the replays folder is replay_dir() of the versus options.
std::string replay_saved_dir();
// The replay file names of a folder, oldest first.
std::vector<std::string> replay_folder_names(const std::string& folder);
// Deletes all but the newest versus.replays_kept replays of folder, never current.
void replay_prune(const std::string& folder, const std::string& current);
void replay_prune_keep(const std::string& folder, const std::string& current, int32_t keep);
// Saves the recording into replay_saved_dir(): 1, or 0 with why (its folder marked).
int replay_save(PathText* error);
// 1 when deleted; the file being recorded is never deleted.
int replay_delete(const char* path);
// The newest replays of the saved folder and the replays folder together, up to
// capacity, newest first; found, when given, counts all of them.
std::vector<ReplayListEntry> replay_list_folders(const std::string& saved_folder, const std::string& folder,
                                                 int32_t capacity, size_t* found = nullptr);
std::vector<ReplayListEntry> replay_list(int32_t capacity, size_t* found = nullptr);
