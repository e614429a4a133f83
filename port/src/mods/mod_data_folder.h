#pragma once
// A mod's data folder: its .toml files read into data edits (each stamped with
// its file and line) and its events.bin, every problem a message of the mod.
// A bad entry is refused alone; the rest of its file still counts. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/mods/arena_views.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/toml_reader.h"

constexpr int32_t kModDataFilesMax = 64;
constexpr size_t kModDataFileNameMax = 95;
constexpr size_t kModDataFileLimit = 8388608;
constexpr int32_t kModDataProblemsListed = 8;
constexpr size_t kModDataFileFieldMax = 47;

// (context, severity, text): the message sink of the mod being read.
using ModMessageSink = void (*)(void* context, int32_t severity, const char* text);

struct ModDataFolder {
    ModDataEditList edits;
    std::vector<RefusedRoutePoints> refused_route_points;
    ArenaView arenas{};       // what the mod gives arenas 0..49, its refused cursor masks left out
    ArenaFlags arena_flags{};
    int32_t data_count = 0;
    int32_t text_count = 0;
};

struct ModDataListing {
    std::vector<std::string> toml;   // sorted without regard to case
    bool more = false;
    int32_t others = 0;
    std::string example;
    std::vector<std::string> long_names;  // .toml files whose names pass the limit
    std::string events;              // the events.bin name as listed, or empty
    std::string error;               // why the folder cannot be listed, when it cannot
};

// Null when the mod has no usable data folder. provided: the arenas its required mods give
// it (none: only its own); entries that name arenas are checked against both.
ModDataFolder* moddata_load_folder(const char* mod_folder, ModMessageSink sink, void* context,
                                   const ArenaView* provided = nullptr);
// What a mod's data gives arenas 0..49, read before any mod is checked: no messages, no
// file checks. False without a usable data folder (the view is then the disc's). Only the
// files that mention arenas are parsed, one at a time, and nothing of them is kept.
bool moddata_preread_arenas(const char* mod_folder, ArenaView* view, ArenaFlags* flags);
void moddata_folder_free(ModDataFolder* folder);
void moddata_folder_counts(const ModDataFolder* folder, int32_t* data_count, int32_t* text_count);
bool moddata_list_folder(const char* data_folder, ModDataListing* out);
