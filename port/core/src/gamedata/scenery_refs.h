#pragma once
// Scenery pieces of the disc's scene archives named by reference text
// ("local:<stage>:<piece>", "battle:<arena>:<piece>"), and the scene offset
// tables of arenas 0 to 49. Main thread only.
#include <cstddef>
#include <cstdint>

constexpr int32_t kPortArenaTables = 50;

// The 21 offsets of an arena's scene archive: 0..19 the game's tables, 20..49
// the tables of arenas that mods add; null above 49.
uint32_t* port_arena_scene_offsets(int32_t arena);
// Keeps the retail tables of arenas 0..18 and stages 0..22 as they are now (the disc's
// tables are read), so that references resolve against them whatever mods change later.
void scene_retail_offsets_keep();
// Keeps the tables of stages 23..29 as they are now (once: later calls do nothing),
// so that new stages can be undone and references to 23..26 see the disc's pieces.
void scene_stage_offsets_snapshot();
// Writes the kept tables of stages 23..29 back (nothing before the snapshot).
void scene_stage_offsets_restore();
// Forgets the kept tables and the snapshot: references resolve against the live tables again.
void scene_kept_offsets_forget();
// The table a reference resolves against: the kept retail tables, else the live ones: arenas 0..49 and stages 0..29; null otherwise.
const uint32_t* scene_retail_offsets(int32_t arena_flag, int32_t id);
// 1 with the archive path, the piece's offset and size when the text names a
// piece that is not empty; else 0 with a sentence.
int32_t stage_asset_ref_resolve(const char* text, char* path, size_t path_size, uint32_t* offset, uint32_t* size,
                                char* message, size_t message_size);
