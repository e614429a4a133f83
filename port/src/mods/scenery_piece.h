#pragma once
// The scenery of mods' new stages and arenas: where each of the 20 placements comes from
// (a file of the mod or a byte range of a disc scene archive), and the layout
// of the pieces in the game's scene buffer. No state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/core/src/game/data/scene_offsets.h"

struct ModDataEdit;

enum SceneryPieceKind : uint32_t {
    kPieceNone = 0,
    kPieceFile = 1,
    kPieceDisc = 2,
};

constexpr size_t kSceneArchivePathBytes = 32;

struct SceneryPiece {
    uint32_t kind = kPieceNone;
    std::string file;                             // kind 1: the checked final path
    char archive[kSceneArchivePathBytes] = {};    // kind 2: "Model/BATTLE%02d.MRG"
    uint32_t offset = 0;
    uint32_t size = 0;
};

// One rectangle of a terrain patch: rows and columns inclusive; the value is a
// cell id (cell rectangles) or a height in world units (height rectangles).
struct TerrainRect {
    uint8_t row0;
    uint8_t column0;
    uint8_t row1;
    uint8_t column1;
    float value;
};
static_assert(sizeof(TerrainRect) == 8);

struct NewStage {
    int32_t id = -1;
    int32_t donor = -1;        // retail stage 0..26 whose records are copied
    int32_t mod = -1;
    std::string name;          // the defining mod's folder name
    SceneryPiece pieces[kSceneryPieces];
    int32_t piece_mods[kSceneryPieces] = {};
    uint32_t offsets[kSceneOffsetCount] = {};
    int32_t vanilla = -1;      // retail stage 0..22 taken by reference
    std::vector<TerrainRect> cells;
    std::vector<TerrainRect> heights;
    int32_t terrain_mod = -1;
};

struct NewArena {
    int32_t id = -1;
    int32_t donor = -1;
    int32_t like = -1;
    int32_t mod = -1;
    std::string name;
    SceneryPiece pieces[kSceneryPieces];
    int32_t piece_mods[kSceneryPieces] = {};
    uint32_t offsets[kSceneOffsetCount] = {};
};

// (context, text): where layout and collection sentences go.
using ScenerySinkFn = void (*)(void* context, const char* text);

// 1 with the piece filled from a scenery edit; 0 (piece empty) when its reference does not resolve.
int scenery_piece_from_edit(SceneryPiece* piece, const ModDataEdit& edit);
// Lays the pieces out one after another, each rounded up to 32 bytes; a piece
// that would not fit the scene buffer is dropped with a sentence.
void scenery_layout(SceneryPiece pieces[kSceneryPieces], uint32_t offsets[kSceneOffsetCount], const char* section,
                    const char* noun, int32_t id, const char* name, ScenerySinkFn sink, void* context);
