#pragma once
// Mod set resolution: the catalogue and the three mods settings become every mod
// in its load order with its enabled flag, the whole-file and record overrides
// that win (later mods win), and every message and conflict. Resolution changes
// nothing in the game. A set is immutable once resolved and freed when its last
// holder lets go (mod_install.h says who holds one). Main thread only, except the
// holder count.
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/mod_data_merge.h"

struct AssetCatalogEntry;
struct ModSet;

constexpr size_t kModsSettingValueMax = 1023;
constexpr size_t kModConflictMax = 639;
constexpr size_t kModsSummaryBytes = 2048;

struct ModInfoRow {
    char folder[96];
    char name[96];
    char version[32];
    char folder_path[kOsPathMax + 1];
};

struct ModSetMod {
    std::string folder_name;
    ModInfoRow info{};
    uint8_t enabled = 0;
    int32_t catalog_index = -1;
    int32_t winning_changes = 0;
};

struct FileOverride {
    std::string disc_path;
    std::string label;
    std::string source;
    uint64_t size = 0;
    int32_t mod = -1;
    std::string root;            // the folder the source must still lie inside when opened
    std::vector<uint8_t> bytes;  // content held in memory, served instead of the source when not empty
    ModSet* owner = nullptr;     // set when installed: a stream opened on the override holds it
};

struct RecordOverride {
    uint32_t record = 0;
    uint32_t offset = 0;
    uint32_t room = 0;
    uint64_t size = 0;
    std::string source;
    uint32_t source_offset = 0;
    int32_t mod = -1;
    std::string root;
};

struct ArchiveOverrides {
    std::string archive_path;
    const AssetCatalogEntry* archive = nullptr;
    std::vector<RecordOverride> records;
    uint32_t end = 0;
};

struct ModSetMessage {
    int32_t mod = -1;
    int32_t severity = kModNote;
    std::string text;
};

struct ModSet {
    std::vector<ModSetMod> mods;
    std::vector<FileOverride> files;
    std::vector<ArchiveOverrides> archives;
    std::vector<std::string> conflicts;
    int32_t refused = 0;
    int32_t mods_enabled = 0;
    int32_t scan_number = 0;
    std::unique_ptr<ModData> data;           // the enabled mods' data, merged in load order
    std::vector<ModSetMessage> messages;
    std::unique_ptr<EnemyRouteSet> routes;   // the enemy routes built for the set
    std::atomic<int32_t> holders{1};         // the caller of mods_resolve holds it first
};

struct ModCounts {
    int32_t mods;
    int32_t enabled;
    int32_t whole_files;
    int32_t records;
    int32_t data_edits;
    int32_t text_edits;
    int32_t conflicts;
    int32_t refused;
};

ModSet* mods_resolve(const ModCatalog* catalog, const char* order, const char* disabled, int32_t mods_enabled);
// As mods_resolve, with a check of the set once its mods' data is merged, before anything is
// made of it (new monsters, stages, arenas, the props' models, the routes): when the check
// refuses, the set is returned as it stands then, for release only.
using ModSetCheck = bool (*)(const ModSet* set, void* context);
ModSet* mods_resolve_checked(const ModCatalog* catalog, const char* order, const char* disabled, int32_t mods_enabled,
                             ModSetCheck check, void* context);
// While one is held, resolving a set prints nothing of what it finds: the Mods page's previews
// show their messages on the page, and the set an Apply installs prints them once.
class ModsResolveQuiet {
public:
    ModsResolveQuiet();
    ~ModsResolveQuiet();
    ModsResolveQuiet(const ModsResolveQuiet&) = delete;
    ModsResolveQuiet& operator=(const ModsResolveQuiet&) = delete;
};
bool mods_resolve_quiet();
// Lets go of one hold; the last holder to let go frees the set, on whatever thread it runs.
void mods_set_release(ModSet* set);
void mods_set_hold(ModSet* set);
// Sets allocated and not yet freed: a run that applies mods again and again keeps few.
int32_t mods_sets_alive();
void mods_get_counts(const ModSet* set, ModCounts* out);
int32_t mods_find(const ModSet* set, const char* folder_name);
int32_t mods_message_count(const ModSet* set, int32_t mod);
int mods_message_get(const ModSet* set, int32_t mod, int32_t n, int32_t* severity, char* text, size_t text_size);
int mods_conflict_get(const ModSet* set, int32_t n, char* text, size_t text_size);
int32_t mods_enabled_rows(const ModSet* set, ModInfoRow* rows, int32_t capacity);
void mods_summary_text(const ModSet* set, char* buffer, size_t size);
[[gnu::format(printf, 4, 5)]] void mods_set_message(ModSet* set, int32_t mod, int32_t severity, const char* format,
                                                    ...);
[[gnu::format(printf, 2, 3)]] void mods_set_conflict(ModSet* set, const char* format, ...);
void mods_set_report(ModSet* set, int32_t mod, int32_t severity, const char* text);

// The last whole-file override of a disc path (any spelling), or null.
const FileOverride* mods_file_override_find(const ModSet* set, const char* disc_path);
// Appends a whole-file override whose bytes are held in memory.
void mods_add_memory_file(ModSet* set, const char* disc_path, const char* description, std::vector<uint8_t> bytes,
                          int32_t mod);
// A new stage's or arena's scenery takes its place's whole scene archive (owner:
// "new_stage.<id>" or "new_arena.<id>"): records that files/ folders gave it are
// dropped, and each placement with a source becomes a record at its laid-out offset.
void mods_add_scenery(ModSet& set, const ModCatalog& catalog, const char* archive_path, const std::string& owner,
                      const SceneryPiece pieces[kSceneryPieces], const int32_t piece_mods[kSceneryPieces],
                      const uint32_t offsets[kSceneOffsetCount]);

// A setting value split at '|': at most 128 names, each cut to 95 characters and trimmed.
std::vector<std::string> mods_split_names(const char* value);
