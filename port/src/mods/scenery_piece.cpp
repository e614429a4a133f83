/*
 * Describes where a scenery piece comes from and packs the pieces into the scene buffer.
 * scenery_piece_from_edit fills one piece at a time, then scenery_layout fixes all offsets in a
 * single pass and empties those that do not fit.
 */
#include "port/src/mods/scenery_piece.h"

#include <cstdio>

#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/mod_data.h"

namespace {

// Largest multiple of 32 in 32 bits, so rounding an accepted size up cannot exceed that range.
constexpr uint64_t kPieceSizeMax = 0xFFFFFFE0u;

}  // namespace

int scenery_piece_from_edit(SceneryPiece* piece, const ModDataEdit& edit) {
    *piece = SceneryPiece{};
    if (!moddata_scenery_is_reference(edit.text)) {
        piece->kind = kPieceFile;
        piece->file = edit.text;
        piece->size = static_cast<uint32_t>(edit.value);
        return 1;
    }
    char message[300];
    if (!stage_asset_ref_resolve(edit.text.c_str(), piece->archive, sizeof piece->archive, &piece->offset,
                                 &piece->size, message, sizeof message)) {
        *piece = SceneryPiece{};
        return 0;
    }
    piece->kind = kPieceDisc;
    return 1;
}

void scenery_layout(SceneryPiece pieces[kSceneryPieces], uint32_t offsets[kSceneOffsetCount], const char* section,
                    const char* noun, int32_t id, const char* name, ScenerySinkFn sink, void* context) {
    // 64 bits, so the sum below cannot wrap and pass the size test.
    uint64_t running = 0;
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        // Set before the piece is judged: an empty or dropped one shares its offset with the next.
        offsets[i] = static_cast<uint32_t>(running);
        SceneryPiece& piece = pieces[i];
        if (piece.kind == kPieceNone) continue;
        // Rounds up to the alignment: 100 bytes from 0 end at 128.
        const uint64_t end = (running + piece.size + kScenePieceAlign - 1) / kScenePieceAlign * kScenePieceAlign;
        if (piece.size >= 1 && piece.size <= kPieceSizeMax && end <= kSceneBufferBytes) {
            running = end;
            continue;
        }
        piece = SceneryPiece{};
        if (sink == nullptr) continue;
        char text[400];
        std::snprintf(text, sizeof text,
                      "%s.%d.scenery.%d (\"%s\"): the %s's scenery would not fit the game's scene buffer (0x%X bytes); "
                      "this piece is left out",
                      section, id, i, name, noun, kSceneBufferBytes);
        sink(context, text);
    }
    offsets[kSceneryPieces] = static_cast<uint32_t>(running);
}
