/*
 * Folds the edits of each new stage id into one NewStage, caches the list in the ModData, and
 * installs an entry over the game's stage record, bases and scene offsets. The bases and offsets
 * are saved before the first install or reset. A reset restores them, and a donor from the new
 * range lends its bases from that saved copy, not from the live row. Terrain patches are only
 * decoded and carried along here; installing writes no terrain. stage_missions_check asks which
 * stages are defined, so it belongs after the installs.
 */
#include "port/src/mods/port_stages.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/stage_names.h"
#include "port/src/mods/terrain_patch.h"

namespace {

constexpr uint8_t kShownFlagsE = 0x2B;  // day, evening and night, fogged
constexpr uint8_t kShownFlagsF = 0xC0;  // no shadow
constexpr int32_t kModelIdBase = 5000;
constexpr int32_t kModelIdsPerStage = 100;
constexpr int32_t kFirstUsableOnly = 27;  // stages from here on have no retail map at all
constexpr int32_t kSnapshotStages = kStageIdCount - kNewStageFirst;
constexpr int32_t kEmptyBasesFrom = 25;   // 25..29: rows past the console's table
constexpr uint8_t kEmptyBaseRadius = 10;

bool g_snapshot_taken = false;
// Rows count from kNewStageFirst: stage 25 is row 2.
StageBaseDef g_bases[kSnapshotStages][kStageBases];

// Needs an id from kNewStageFirst up to the last stage and a snapshot already taken; neither is
// checked, and before the snapshot the rows are all zero.
const StageBaseDef* kept_bases(int32_t id) { return g_bases[id - kNewStageFirst]; }

void take_mod(NewStage& stage, int32_t mod, const char* name) {
    stage.mod = mod;
    stage.name = name != nullptr ? name : "";
}

// Later edits win. The first edit naming the id sets the mod and name, and each later donor or
// vanilla edit takes them over.
NewStage collect_one(const ModData* data, int32_t id, bool* named) {
    NewStage stage;
    stage.id = id;
    *named = false;
    for (int32_t n = 0; n < moddata_count(data); ++n) {
        int32_t mod = -1;
        const char* mod_name = nullptr;
        const ModDataEdit& edit = *moddata_item(data, n, &mod, &mod_name);
        if (edit.stage_id != id) continue;
        if (!*named) take_mod(stage, mod, mod_name);
        *named = true;
        if (edit.kind != kEditNewStage) continue;
        switch (edit.stage_member) {
        case kStageDonor:
            stage.donor = static_cast<int32_t>(edit.value);
            take_mod(stage, mod, mod_name);
            break;
        case kStageVanilla:
            stage.vanilla = static_cast<int32_t>(edit.value);
            take_mod(stage, mod, mod_name);
            break;
        case kStageScenery:
            if (edit.piece >= 0 && edit.piece < kSceneryPieces &&
                scenery_piece_from_edit(&stage.pieces[edit.piece], edit))
                stage.piece_mods[edit.piece] = mod;
            break;
        case kStageTerrainCells:
        case kStageTerrainHeights:
            // Cells and heights go to separate lists but share terrain_mod, which ends up as the
            // mod of the last edit of either kind.
            terrain_rects_decode(edit.bytes, edit.stage_member == kStageTerrainCells ? &stage.cells : &stage.heights);
            stage.terrain_mod = mod;
            break;
        default: break;
        }
    }
    // Done after the loop, when the final vanilla stage and the mod's own pieces are known. It
    // overrides any donor the edits gave.
    if (*named && stage.vanilla >= 0) {
        // A stage taken by reference keeps the retail stage's scenery where the mod gives none.
        stage.donor = stage.vanilla;
        for (int32_t k = 0; k < kSceneryPieces; ++k) {
            SceneryPiece& piece = stage.pieces[k];
            if (piece.kind != kPieceNone) continue;
            char reference[32], message[300];
            // Piece 2 of stage 4 is asked for as "local:4:2", the same form a mod may write
            // itself.
            std::snprintf(reference, sizeof reference, "local:%d:%d", stage.vanilla, k);
            // A reference that does not resolve is no error here: the message is dropped, the kind
            // stays kPieceNone, and the install leaves that placement empty.
            if (!stage_asset_ref_resolve(reference, piece.archive, sizeof piece.archive, &piece.offset, &piece.size,
                                         message, sizeof message))
                continue;
            piece.kind = kPieceDisc;
            stage.piece_mods[k] = stage.mod;
        }
    }
    return stage;
}

}  // namespace

int32_t new_stages_collect(const ModData* data, ScenerySinkFn sink, void* context) {
    if (data == nullptr) return 0;
    // Collecting happens once even when it finds nothing, so scenery_layout does not report the
    // same sentences to the sink again.
    if (data->new_stages_collected) return static_cast<int32_t>(data->new_stages.size());
    data->new_stages_collected = true;
    for (int32_t id = kNewStageFirst; id <= kNewStageLast; ++id) {
        bool named = false;
        NewStage stage = collect_one(data, id, &named);
        if (!named) continue;
        scenery_layout(stage.pieces, stage.offsets, "new_stage", "stage", id, stage.name.c_str(), sink, context);
        data->new_stages.push_back(std::move(stage));
    }
    return static_cast<int32_t>(data->new_stages.size());
}

// The pointer leads into the ModData's own list, which collecting no longer grows after its first
// run; it must not outlive the data.
const NewStage* new_stage_get(const ModData* data, int32_t n) {
    if (data == nullptr || n < 0 || n >= static_cast<int32_t>(data->new_stages.size())) return nullptr;
    return &data->new_stages[static_cast<size_t>(n)];
}

void new_stages_snapshot() {
    if (g_snapshot_taken) return;
    g_snapshot_taken = true;
    for (int32_t id = kNewStageFirst; id < kStageIdCount; ++id) {
        StageBaseDef* row = g_bases[id - kNewStageFirst];
        // Stages 23 and 24 have real rows to copy. The rows from 25 on are built here as unused
        // bases, so whatever the live table holds there is not read.
        if (id < kEmptyBasesFrom) {
            std::memcpy(row, stage_bases(id), sizeof g_bases[0]);
            continue;
        }
        for (int32_t b = 0; b < kStageBases; ++b) row[b] = StageBaseDef{0, 0, 0, kEmptyBaseRadius, kStageBaseNone, 0};
    }
    scene_stage_offsets_snapshot();
}

void new_stages_reset() {
    // On the first call this fills g_bases; without it the copy below would write zeros over the
    // live bases.
    new_stages_snapshot();
    for (int32_t id = kNewStageFirst; id < kStageIdCount; ++id)
        std::memcpy(stage_bases(id), kept_bases(id), sizeof g_bases[0]);
    scene_stage_offsets_restore();
    new_stage_tables_reset();
}

void new_stage_install(const NewStage& stage) {
    StageDef* def = new_stage_def(stage.id);
    StageBaseDef* bases = new_stage_bases(stage.id);
    // An id without a record or bases is passed over before anything is written or defined.
    if (def == nullptr || bases == nullptr) return;
    new_stages_snapshot();
    if (stage.donor >= 0 && stage.donor <= kStageDonorLast) {
        const StageDef* donor = stage_record(stage.donor);
        // A stage may be its own donor; its record then already holds what is wanted.
        if (donor != def) *def = *donor;
        // A donor from the new range may have been overwritten by an earlier install, so its bases
        // come from the snapshot.
        const StageBaseDef* from = stage.donor < kNewStageFirst ? stage_bases(stage.donor) : kept_bases(stage.donor);
        std::memmove(bases, from, sizeof(StageBaseDef) * kStageBases);
    } else {
        // Every placement starts empty, so that the mod's pieces are shown at every time of day.
        std::memset(def, 0, sizeof *def);
        for (ScenePlacement& place : def->place) place.model_id = kPlacementEmpty;
        // An empty stage takes the snapshot row of stage 25, where no base is in use and each
        // radius is 10.
        std::memcpy(bases, kept_bases(kEmptyBasesFrom), sizeof(StageBaseDef) * kStageBases);
    }
    int32_t filled = 0;
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        ScenePlacement& place = def->place[i];
        // Only collected pieces survive: a donor's placement without one is emptied. For a stage
        // taken by reference, collect_one has already filled in the retail pieces.
        if (stage.pieces[i].kind == kPieceNone) {
            place.model_id = kPlacementEmpty;
            continue;
        }
        ++filled;
        // Tested before model_id is overwritten below, because it tells whether the flags come
        // from a donor or need the defaults.
        if (place.model_id == kPlacementEmpty) {
            place.flags_e = kShownFlagsE;
            place.flags_f = kShownFlagsF;
        }
        // Piece 4 of stage 23 gets 5000 + 100 * 23 + 4 = 7304, and the ids of the highest stages
        // still fit 16 bits.
        place.model_id = static_cast<uint16_t>(kModelIdBase + kModelIdsPerStage * stage.id + i);
    }
    // The entry after the last piece is the total size, which the log lines below print.
    std::memcpy(g_stage_scene_offsets[stage.id], stage.offsets, sizeof stage.offsets);
    stage_define(stage.id);
    // Base names are aliased only for a stage taken by reference from one with a retail map; a
    // plain copy gets no aliases. Each base has two name texts, hence the inner loop.
    if (stage.vanilla >= 0 && stage.vanilla < kRetailMapStages) {
        for (int32_t b = 0; b < kStageBases; ++b)
            for (int32_t kind = 0; kind < 2; ++kind)
                textbank_alias(stage_new_base_name_id(stage.id, b, kind),
                               stage_retail_base_name_id(stage.vanilla, b, kind));
        std::printf("[mods] new stage %d (\"%s\"): starts as retail stage %d by reference (its terrain%s, world file, "
                    "scenery, bases and base texts), %d scenery piece(s), Model/LOCAL%02d.MRG 0x%X bytes\n",
                    stage.id, stage.name.c_str(), stage.vanilla,
                    stage.cells.empty() && stage.heights.empty() ? "" : " with the mod's patch", filled, stage.id,
                    stage.offsets[kSceneryPieces]);
        return;
    }
    std::printf("[mods] new stage %d (\"%s\"): %s, %d scenery piece(s), Model/LOCAL%02d.MRG 0x%X bytes\n", stage.id,
                stage.name.c_str(), stage.donor >= 0 ? "starts as a copy of a retail stage" : "starts empty", filled,
                stage.id, stage.offsets[kSceneryPieces]);
}

int32_t stage_missions_check() {
    int32_t lines = 0;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        for (int32_t m = 0; m < game_mission_counts[story]; ++m) {
            const MissionDef* mission = mission_def_get(story, m);
            // Stages below 27 pass even when no mod defines them, as do missions without a record.
            if (mission == nullptr || mission->stage < kFirstUsableOnly || stage_is_new(mission->stage)) continue;
            std::printf("[mods] mission %c%02d is played on stage %d, which no installed mod defines ([new_stage.%d]): "
                        "the map has no bases and no scenery\n",
                        mission_letter(story), m + 1, mission->stage, mission->stage);
            ++lines;
        }
    }
    return lines;
}
