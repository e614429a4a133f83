/*
 * Turns reference texts such as local:3:5 into an archive path, an offset and a size, and holds
 * copies of scene offset tables for that purpose. The live tables can change while the program
 * runs, so two copies are kept, each with its own flag: one of the low arenas and stages, one of
 * stages 23 to 29. A copy takes whatever the live tables hold at that moment, so it has to be made
 * before they are changed. A lookup prefers a copy and falls back to the live table while the flag
 * is off.
 */
#include "port/core/src/gamedata/scenery_refs.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/scene_offsets.h"

namespace {

uint32_t g_new_arena_offsets[kPortArenaTables - kRetailArenaTables][kSceneOffsetCount] = {};

constexpr int32_t kLastRefStage = 26;
constexpr int32_t kLastRefArena = 18;
constexpr int32_t kRetailStagesKept = 23;
constexpr int32_t kLastStageTable = 29;
constexpr int32_t kSnapshotStages = kLastStageTable - kRetailStagesKept + 1;

// The retail tables as the program starts with them: mods' props change the live ones.
bool g_kept = false;
uint32_t g_retail_arenas[kLastRefArena + 1][kSceneOffsetCount];
uint32_t g_retail_stages[kRetailStagesKept][kSceneOffsetCount];
// Stages 23..29 as the program started, before any new stage of a mod.
bool g_stage_snapshot = false;
uint32_t g_snapshot_stages[kSnapshotStages][kSceneOffsetCount];

// What a reference names: the disc's pieces, never a table a mod or props laid out.
const uint32_t* scene_ref_offsets(int32_t arena_flag, int32_t id) {
    // Id 23 is row 0 of the snapshot and id 29 is row 6. Other ids, and all ids before the
    // snapshot, go through the general lookup.
    if (!arena_flag && g_stage_snapshot && id >= kRetailStagesKept && id <= kLastStageTable)
        return g_snapshot_stages[id - kRetailStagesKept];
    return scene_retail_offsets(arena_flag, id);
}

}  // namespace

// A second call copies the live tables again, whereas the stage snapshot keeps its first copy.
void scene_retail_offsets_keep() {
    g_kept = true;
    std::memcpy(g_retail_arenas, g_arena_scene_offsets, sizeof g_retail_arenas);
    std::memcpy(g_retail_stages, g_stage_scene_offsets, sizeof g_retail_stages);
}

void scene_stage_offsets_snapshot() {
    if (g_stage_snapshot) return;
    g_stage_snapshot = true;
    std::memcpy(g_snapshot_stages, g_stage_scene_offsets[kRetailStagesKept], sizeof g_snapshot_stages);
}

// The snapshot stays valid afterwards, so a restore can be repeated.
void scene_stage_offsets_restore() {
    if (g_stage_snapshot)
        std::memcpy(g_stage_scene_offsets[kRetailStagesKept], g_snapshot_stages, sizeof g_snapshot_stages);
}

void scene_kept_offsets_forget() {
    g_kept = false;
    g_stage_snapshot = false;
}

uint32_t* port_arena_scene_offsets(int32_t arena) {
    if (arena < 0 || arena >= kPortArenaTables) return nullptr;
    if (arena < kRetailArenaTables) return g_arena_scene_offsets[arena];
    return g_new_arena_offsets[arena - kRetailArenaTables];
}

// Arena 19 and the stages from 23 up have no kept copy here and come from the live tables even
// after a keep.
const uint32_t* scene_retail_offsets(int32_t arena_flag, int32_t id) {
    if (g_kept && arena_flag && id >= 0 && id <= kLastRefArena) return g_retail_arenas[id];
    if (g_kept && !arena_flag && id >= 0 && id < kRetailStagesKept) return g_retail_stages[id];
    if (arena_flag) return port_arena_scene_offsets(id);
    if (id < 0 || id >= kStageTables) return nullptr;
    return g_stage_scene_offsets[id];
}

int32_t stage_asset_ref_resolve(const char* text, char* path, size_t path_size, uint32_t* offset, uint32_t* size,
                                char* message, size_t message_size) {
    if (text == nullptr) text = "";
    const bool local = std::strncmp(text, "local:", 6) == 0;
    const bool battle = std::strncmp(text, "battle:", 7) == 0;
    if (!local && !battle) {
        std::snprintf(message, message_size,
                      "\"%s\" is neither a file of the mod nor a reference (local:<stage>:<piece> or "
                      "battle:<arena>:<piece>)",
                      text);
        return 0;
    }
    const char* kind = local ? "local" : "battle";
    const char* noun = local ? "stage" : "arena";
    const char* rest = text + (local ? 6 : 7);
    int id = 0, piece = 0, used = 0;
    // Only decimal digits (after an optional sign) count as numbers here.
    const bool digits = std::strspn(rest, "+-0123456789:") == std::strlen(rest);
    // For local:3:5 the rest is 3:5, giving id 3, piece 5 and used 3, where the text ends. The
    // digit test is needed because sscanf skips blanks, and the last test refuses a tail such as
    // 3:5:1.
    if (!digits || std::sscanf(rest, "%d:%d%n", &id, &piece, &used) != 2 || rest[used] != '\0') {
        std::snprintf(message, message_size, "\"%s\": a reference is %s:<%s>:<piece>, both numbers decimal", text,
                      kind, noun);
        return 0;
    }
    const int last = local ? kLastRefStage : kLastRefArena;
    if (id < 0 || id > last || piece < 0 || piece >= kSceneryPieces) {
        std::snprintf(message, message_size, "\"%s\": the %s is 0 to %d and the piece 0 to %d", text, noun, last,
                      kSceneryPieces - 1);
        return 0;
    }
    const uint32_t* t = scene_ref_offsets(local ? 0 : 1, id);
    const char* archive = local ? "LOCAL" : "BATTLE";
    // A piece ends where the next entry starts: entries 100 and 160 give 60 bytes, 100 and 100 an
    // empty piece. Refusing those here also keeps the size subtraction below from wrapping.
    if (t == nullptr || t[piece] >= t[piece + 1]) {
        std::snprintf(message, message_size, "\"%s\": piece %d of Model/%s%02d.MRG is empty on the disc", text, piece,
                      archive, id);
        return 0;
    }
    if (path != nullptr && path_size > 0) std::snprintf(path, path_size, "Model/%s%02d.MRG", archive, id);
    if (offset != nullptr) *offset = t[piece];
    if (size != nullptr) *size = t[piece + 1] - t[piece];
    return 1;
}
