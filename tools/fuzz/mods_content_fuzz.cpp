// libFuzzer target for the content sections of mod data: the first byte picks
// the section family (new monsters, effect skins, new arenas, with and without
// a valid name or id) that the rest, read as a TOML subset document, is placed
// in. Every entry becomes edits that keep to their family's ranges, or exactly
// one refusal sentence with the edit list as before; scenery edits resolve their
// references to a byte range of a scene archive or to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/core/src/game/data/scene_offsets.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/scenery_piece.h"
#include "port/src/mods/toml_reader.h"

namespace {

constexpr const char* kSections[] = {
    "new_monster.bog_imp", "new_monster", "new_monster.b.d", "effect_skin.glint", "effect_skin", "effect_skin.x y",
    "new_arena.30",        "new_arena.19", "new_arena.18",   "new_arena",         "new_arena.0x1F",
};
constexpr size_t kSectionCount = sizeof kSections / sizeof kSections[0];

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void check_edit(const ModDataEdit& edit) {
    switch (edit.kind) {
    case kEditNewMonster:
        if (!starts_with(edit.path, "new_monster.") || edit.new_monster_key.empty()) std::abort();
        // Id 255 passes the entry's check; resolving the ids refuses it as reserved.
        if (edit.new_monster_member == kNewMonsterId && edit.value != 255 &&
            (!newmon_id_usable(static_cast<int32_t>(edit.value)) || edit.value < kNewMonsterFirstId))
            std::abort();
        if (edit.new_monster_member == kNewMonsterDonor && (edit.value < 0 || edit.value > kNewMonsterDonorMax))
            std::abort();
        break;
    case kEditSkinMember:
        if (!starts_with(edit.path, "effect_skin.") || edit.skin_name.empty() || edit.skin_name.size() > kSkinNameMax)
            std::abort();
        if (edit.skin_member == kSkinTexture && (edit.skin_texture < 0 || edit.skin_texture > kSkinTextureMax))
            std::abort();
        if (edit.skin_member == kSkinHue && !(edit.number >= -kSkinHueMax && edit.number <= kSkinHueMax))
            std::abort();
        break;
    case kEditNewArena: {
        if (!starts_with(edit.path, "new_arena.") || edit.arena_id < kNewArenaIdFirst || edit.arena_id > kNewArenaIdLast)
            std::abort();
        if (edit.arena_member == kArenaDonor && (edit.value < 0 || edit.value > kArenaDonorLast)) std::abort();
        if (edit.arena_member == kArenaLike && (edit.value < 0 || edit.value > kArenaLikeLast)) std::abort();
        if (edit.arena_member != kArenaScenery) break;
        if (edit.piece < 0 || edit.piece >= kSceneryPieces || edit.text.empty()) std::abort();
        SceneryPiece piece;
        if (scenery_piece_from_edit(&piece, edit) && piece.kind == kPieceDisc &&
            (piece.size == 0 || std::strncmp(piece.archive, "Model/", 6) != 0))
            std::abort();
        break;
    }
    case kEditMember:
        if (edit.member == nullptr || edit.target == nullptr) std::abort();
        break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string document = std::string("[") + kSections[data[0] % kSectionCount] + "]\n" +
                                 std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    TomlDoc doc;
    char error[400];
    if (!toml_parse(document.data(), document.size(), &doc, error, sizeof error)) return 0;
    ModDataEditList edits;
    for (const TomlEntry& entry : doc.entries) {
        if (entry.key.empty()) continue;
        const size_t before = edits.size();
        error[0] = '\0';
        if (!moddata_add_entry(entry.table.c_str(), entry.key.c_str(), entry.value, &edits, error, sizeof error)) {
            if (edits.size() != before || !error[0]) std::abort();
            continue;
        }
        if (edits.size() == before) std::abort();
        for (size_t i = before; i < edits.size(); ++i) check_edit(edits[i]);
    }
    return 0;
}
