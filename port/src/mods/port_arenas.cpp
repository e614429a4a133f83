/*
 * Folds the merged edits of each arena id into one NewArena, caches the list inside the ModData,
 * and later copies an entry into the game's own tables. Collecting writes only to the ModData;
 * installing, resetting and the mask check write the live arena records. The offsets of arena
 * kArenaEmpty are saved before the first install or reset overwrites them, so that a reset can
 * bring them back. arena_masks_install judges the live records, so its answer holds only for edits
 * applied before it runs.
 */
#include "port/src/mods/port_arenas.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/mod_data_merge.h"

namespace {

constexpr uint8_t kShownFlagsE = 0x2B;  // day, evening and night, fogged
constexpr uint8_t kShownFlagsF = 0xC0;  // no shadow
constexpr int32_t kModelIdsPerArena = 100;

bool g_snapshot_taken = false;
uint32_t g_arena19_offsets[kSceneOffsetCount];

// Must run before anything here writes the offsets; a second copy would save a mod's offsets as
// the original ones, hence the flag.
void snapshot() {
    if (g_snapshot_taken) return;
    g_snapshot_taken = true;
    std::memcpy(g_arena19_offsets, port_arena_scene_offsets(kArenaEmpty), sizeof g_arena19_offsets);
}

// Later edits win, since the list is walked in order. The first edit that names the id gives the
// mod and name, and a later donor edit takes both over.
NewArena collect_one(const ModData* data, int32_t id, bool* named) {
    NewArena arena;
    arena.id = id;
    int32_t like = -1;
    *named = false;
    for (int32_t n = 0; n < moddata_count(data); ++n) {
        int32_t mod = -1;
        const char* mod_name = nullptr;
        const ModDataEdit& edit = *moddata_item(data, n, &mod, &mod_name);
        if (edit.arena_id != id) continue;
        if (!*named) {
            arena.mod = mod;
            arena.name = mod_name != nullptr ? mod_name : "";
        }
        *named = true;
        // An edit of another kind has already marked the arena as named, so an arena can be
        // collected with neither donor nor scenery.
        if (edit.kind != kEditNewArena) continue;
        if (edit.arena_member == kArenaDonor) {
            arena.donor = static_cast<int32_t>(edit.value);
            arena.mod = mod;
            arena.name = mod_name != nullptr ? mod_name : "";
        } else if (edit.arena_member == kArenaLike) {
            like = static_cast<int32_t>(edit.value);
        } else if (edit.arena_member == kArenaScenery && edit.piece >= 0 && edit.piece < kSceneryPieces) {
            if (scenery_piece_from_edit(&arena.pieces[edit.piece], edit)) arena.piece_mods[edit.piece] = mod;
        }
    }
    // An explicit like comes first, then the donor: donor 4 without a like gives 4, and neither
    // gives kArenaEmpty.
    arena.like = like >= 0 ? like : arena.donor >= 0 ? arena.donor : kArenaEmpty;
    return arena;
}

}  // namespace

int32_t new_arenas_collect(const ModData* data, ScenerySinkFn sink, void* context) {
    if (data == nullptr) return 0;
    // The flag, not the list's size, tells that collecting is done, so data without new arenas is
    // not walked again.
    if (data->new_arenas_collected) return static_cast<int32_t>(data->new_arenas.size());
    data->new_arenas_collected = true;
    for (int32_t id = kArenaEmpty; id < kArenaIdCount; ++id) {
        bool named = false;
        NewArena arena = collect_one(data, id, &named);
        if (!named) continue;
        scenery_layout(arena.pieces, arena.offsets, "new_arena", "arena", id, arena.name.c_str(), sink, context);
        data->new_arenas.push_back(std::move(arena));
    }
    return static_cast<int32_t>(data->new_arenas.size());
}

const NewArena* new_arena_get(const ModData* data, int32_t n) {
    if (data == nullptr || n < 0 || n >= static_cast<int32_t>(data->new_arenas.size())) return nullptr;
    return &data->new_arenas[static_cast<size_t>(n)];
}

void new_arena_install(const NewArena& arena) {
    ArenaDef* def = new_arena_def_slot(arena.id);
    uint32_t* offsets = port_arena_scene_offsets(arena.id);
    if (def == nullptr || offsets == nullptr) return;
    snapshot();
    if (arena.donor >= 0 && arena.donor < kArenaEmpty) {
        *def = game_arena_defs[arena.donor];
    } else {
        std::memset(def, 0, sizeof *def);
        for (ScenePlacement& place : def->place) place.model_id = kPlacementEmpty;
    }
    int32_t filled = 0;
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        ScenePlacement& place = def->place[i];
        // A donor's own model is not kept: a placement without a collected piece is emptied even
        // in a copied record.
        if (arena.pieces[i].kind == kPieceNone) {
            place.model_id = kPlacementEmpty;
            continue;
        }
        ++filled;
        // A placement the donor used keeps the donor's flags; an empty one has none worth keeping
        // and gets the defaults.
        if (place.model_id == kPlacementEmpty) {
            place.flags_e = kShownFlagsE;
            place.flags_f = kShownFlagsF;
        }
        // Piece 3 of arena 20 gets model id 100 * 20 + 3 = 2003.
        place.model_id = static_cast<uint16_t>(kModelIdsPerArena * arena.id + i);
    }
    std::memcpy(offsets, arena.offsets, sizeof arena.offsets);
    // A like that is itself a mod's arena id falls back to kArenaEmpty.
    arena_define(arena.id, arena.like < kArenaCount ? arena.like : kArenaEmpty);
    std::printf("[mods] new arena %d (\"%s\"): %s, behaves like arena %d, %d scenery piece(s), Model/BATTLE%02d.MRG "
                "0x%X bytes\n",
                arena.id, arena.name.c_str(),
                arena.donor >= 0 ? "starts as a copy of a retail arena" : "starts empty", port_arena_like(arena.id),
                filled, arena.id, arena.offsets[kSceneryPieces]);
}

void new_arenas_reset() {
    snapshot();
    std::memcpy(port_arena_scene_offsets(kArenaEmpty), g_arena19_offsets, sizeof g_arena19_offsets);
    new_arena_tables_reset();
    for (int32_t id = kNewArenaFirst; id < kArenaIdCount; ++id)
        std::memset(port_arena_scene_offsets(id), 0, sizeof(uint32_t) * kSceneOffsetCount);
}

int32_t arena_masks_install(const uint16_t (*last_masks)[kArenaMaskWords], const uint8_t* last_flags) {
    int32_t written = 0;
    for (int32_t a = 0; a < kArenaIdCount; ++a) {
        ArenaDef* def = a < kArenaCount ? &game_arena_defs[a] : arena_is_new(a) ? new_arena_def_slot(a) : nullptr;
        if (def == nullptr) continue;
        uint16_t current[kArenaMaskWords];
        arena_masks_read(*def, current);
        char reason[200];
        if (arena_masks_check(port_arena_like(a), current, reason, sizeof reason)) continue;
        char ignored[200];
        const uint16_t* back = nullptr;
        const char* kept = nullptr;
        uint16_t disc[kArenaMaskWords];
        // The last mod's masks are tested too, so one refused set is not replaced by another.
        if (last_masks != nullptr && last_flags != nullptr && last_flags[a] &&
            arena_masks_check(port_arena_like(a), last_masks[a], ignored, sizeof ignored)) {
            back = last_masks[a];
            // Masks equal to the disc's are what was just refused, so writing them back would
            // change nothing.
            kept = "the masks of the last mod that gives it its camera";
        } else if (a < kArenaCount && arena_masks_disc(a, disc) && std::memcmp(disc, current, sizeof disc) != 0) {
            back = disc;
            kept = "the disc's masks";
        }
        if (back == nullptr) continue;
        arena_masks_write(*def, back);
        std::printf("[mods] arena %d: the cursor masks the installed mods give it together are refused: %s; the arena "
                    "keeps %s\n",
                    a, reason, kept);
        ++written;
    }
    return written;
}
