/*
 * Answers what the archives on the game disc hold, and whether a replacement record can be
 * converted. The catalogue is one static table, built at first use from fixed strides and offset
 * tables and extended by asset_catalog_add; lookups compare normalised paths from the newest entry
 * back, so an addition covers a built entry of the same path. A second, constant table classes
 * disc files by pattern, and its first match wins. The two record checks work on a zero-padded
 * private copy, run the converter under run_guarded and gather their findings in an
 * AssetCheckVerdict, where a refusal keeps the later steps from running.
 */
#include "port/src/gamedata/asset_catalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/byte_order.h"
#include "platform/gx/gx.h"
#include "game/sbl/desc.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "port/core/src/gamedata/texture_refs.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/system/file_helpers.h"

namespace {

// These texts come in pairs, what a member is and which code reads it. add_built stores the
// pointers without copying, which holds because string literals live as long as the program.
constexpr const char* kMonsterDescription =
    "monster model; index = monster id (the position of its card number in the card number table monster_card_numbers, the first match of monster_from_card_number): 0..0xB0 roster monsters, 0xB1..0xBA model-only entries";
constexpr const char* kMonsterReader =
    "src/game/model model_load: offset index << 19, 0x80000 bytes into the slot's buffer; index >= 0xBB releases the slot";
constexpr const char* kBattleRetailDescription =
    "scenery model i of a battle arena; index = position i in the arena's 20 placements (scene_def ArenaDef.place), loaded into model slot 0x14 + i";
constexpr const char* kBattleRetailReader =
    "src/game/model model_load_scene / model_scene_load_done and the offset table g_arena_scene_offsets[arena]: the whole file is read, member i = [t[i], t[i + 1])";
constexpr const char* kBattleNewDescription =
    "scenery model i of a new battle arena of a mod ([new_arena.<id>], docs/new-maps.md); not on the disc: the mod loader serves the file while a mod defines the arena";
constexpr const char* kBattleNewReader =
    "src/game/model model_scene_load_done (generated copy: port_arena_scene_offsets(arena), src/port_arenas)";
constexpr const char* kLocalDescription =
    "scenery model i of a map stage; index = position i in the stage's 20 placements (scene_def StageDef.place), loaded into model slot 0x14 + i";
constexpr const char* kLocalReader =
    "src/game/model model_load_scene / model_scene_load_done and the offset table g_stage_scene_offsets[stage]: the whole file is read, member i = [t[i], t[i + 1])";
constexpr const char* kSceneDescription =
    "model of an event script scene (kind 0 'model' command, slots >= 0x14); index = the script's model id (< 0x18)";
constexpr const char* kSceneReader =
    "src/game/event:255 (evt_cmd_load, the event script model command): start = evt_scene_mrg_offsets[id], size = evt_scene_mrg_offsets[id + 1] - start";
constexpr const char* kSystemDescription =
    "system texture file; index = the sub id of asset kind 0: 0 icon, 1 loc_eff, 2 worldmap, 3 build, 4 loading, 5 title, 6 demo";
constexpr const char* kSystemReader =
    "src/game/asset_path asset_load case 0: asset_system_offsets[sub] .. asset_system_offsets[sub + 1]";
constexpr const char* kPictureDescription =
    "monster picture (96x96 CMPR); index = monster id, as for MONSTER.MRG (monster_from_card_number of the card number); index 0xBB is the blank picture, 0..0xB1 are registered by the card menu's preload";
// The record size here and the stride in build_catalogue are the same number in two notations,
// 0x1240 = 4672, and have to change together. Likewise 0x1840 = 6208 for the general textures.
constexpr const char* kPictureReader =
    "src/game/asset_path asset_load case 1: offset index * 0x1240, size 0x1240; index > 0xBB returns 0";
constexpr const char* kMinimapDescription =
    "minimap picture (90x90 CMPR, one pixel per terrain cell); index = the stage id: 0..22 on the disc, 23..28 appended for new stages (docs/new-maps.md)";
constexpr const char* kMinimapReader =
    "src/game/asset_path asset_load case 2: offset id * 0x1240, size 0x1240 (ids below 0x17; the port's asset_load in asset_host reads 23..28 when a mod gives the record)";
// The member index is the place in this list, not the id: id 0x65 is member 2 and id 0x190 is
// member 8.
constexpr const char* kEventDescription =
    "event picture; index = position in the table: ids 0x17, 0x19, 0x65, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0x190 -> 0..8";
constexpr const char* kEventReader =
    "src/game/asset_path asset_load case 3 (asset_event_offsets) and event (evt_texture_mrg_offsets, the same offsets)";
constexpr const char* kEffectDescription =
    "battle effect texture; the only member (index 0)";
constexpr const char* kEffectReader =
    "src/game/asset_path asset_load case 4: asset_effect_offsets[sub]";
constexpr const char* kGeneralDescription =
    "general texture; index = the id of asset kind 5 (< 0x39)";
constexpr const char* kGeneralReader =
    "src/game/asset_path asset_load case 5: offset id * 0x1840, size 0x1840";
// The two id ranges are laid end to end: id 3 of a sub below 10 is member 3, id 3 of a sub from 10
// is member 13.
constexpr const char* kBaseDescription =
    "base texture; index 0..9 = ids 0..9 of kind 6 subs below 10, index 10..17 = ids 0..7 of the subs from 10 (id + 10)";
constexpr const char* kBaseReader =
    "src/game/asset_path asset_load case 6";
constexpr const char* kSectlDescription =
    "sound cue slot (64 cues of 4 bytes); index = the slot of snd_get_cues: monster id 0..0xBA, items from 0xBB";
constexpr const char* kSectlReader =
    "src/game/sound_if:240 (snd_load_cues): offset slot << 8, 0x100 bytes; sound_if: 256 slots (monsters 0..0xBA, items from 0xBB, etc from 0xF8; the disc file has 248)";

// Order matters, since asset_disc_file_kind takes the first match: texture/picture.mrg and
// sd_intr/sectl.mrg must stand before the wildcards that would also match them. Patterns are lower
// case with forward slashes because they are compared with normalised paths. The first number is
// the most bytes the destination holds (0x4140 = 16704 for a script), the second the exact size
// where the port swaps bytes by a fixed layout (0x4130 = 16688); 0 stands for no such limit. The
// third is 1 only for the code modules.
const DiscFileKind kDiscFileKinds[] = {
    {"effect/*", 0, 0, 1,
     "REL code modules (effect/B_MODULE.MRG, Z_MODULE.MRG): code, and mods are data only",
     "src/game/effect_module"},
    {"a??.lsc", 16704, 16688, 0,
     "mission script read into the script buffer (arena + 0x152720, the next buffer starts 0x4140 bytes on); the file is 0x4130 bytes (sizeof(MissionScript)) and the port swaps its 16-bit fields by that layout, so no other size is converted",
     "src/game/hud map_get_script / save_get_ctx; read at hub:156 and map:437; src/file_convert"},
    {"v??.lsc", 16704, 16688, 0,
     "mission script (see a??.lsc)",
     "src/game/hud map_get_script"},
    {"l??.lsc", 16704, 16688, 0,
     "mission script (see a??.lsc)",
     "src/game/hud map_get_script"},
    {"dbg.lsc", 16704, 16688, 0,
     "debug mission script (see a??.lsc); not on the disc",
     "src/game/map:420"},
    {"map???_map_???.dat", 41248, 41248, 0,
     "terrain read into arena + 0x148000; the world map buffer starts 0xA120 bytes on; the port swaps the 8281 heights by the layout of exactly that size",
     "src/game/hud map_get_terrain_file / map_get_world_file; src/file_convert"},
    {"map???w.dat", 1536, 1236, 0,
     "world map file read into arena + 0x152120; the script buffer starts 0x600 bytes on; the file is 1236 bytes and the port swaps its 309 floats by that layout",
     "src/game/hud map_get_world_file / map_get_script; src/file_convert"},
    {"icon/card_?.bin", 16384, 0, 0,
     "memory card banner and icons read into the save image's icon area (0x4000 bytes of banner and icons)",
     "src/game/save:258-262"},
    {"texture/picture.mrg", 1900544, 0, 0,
     "the card menu reads the whole archive into arena + 0xB68000, 0x1D0000 bytes below the heap (arena + 0xD38000); the pictures are also read one by one at index * 0x1240",
     "src/game/card_menu:309, src/game/dvd_file:106"},
    {"model/battle??.mrg", 33554432, 0, 0,
     "the whole file is read into the scene buffer (on the console arena + 0xB68000, 0x1D0000 bytes below the heap; on the PC a buffer of its own, port_scene_buffer, 0x2000000 bytes) and cut by the offset table g_arena_scene_offsets; bytes past the table's last offset are never used",
     "src/game/model model_load_scene"},
    {"model/local??.mrg", 33554432, 0, 0,
     "as BATTLEnn.MRG, with the offset table g_stage_scene_offsets",
     "src/game/model model_load_scene"},
    {"sd_intr/sectl.mrg", 65536, 0, 0,
     "the whole file is read into the cue array (256 slots of 0x100 bytes); single slots are read by range",
     "src/game/sound_if:244, sound_if SndIfState::cues"},
    {"model/monster.mrg", 0, 0, 0,
     "read by range only (offset index << 19, 0x80000 bytes): any file size works",
     "src/game/model model_load"},
    {"model/scene.mrg", 0, 0, 0,
     "read by range only (the event script's own offsets, the game stops a scene that does not fit its arena)",
     "src/game/event"},
    {"texture/*.mrg", 0, 0, 0,
     "read by range only (one record at a time, the loader allocates the buffer from the record size)",
     "src/game/asset_path asset_load"},
    {"sd_intr/*", 0, 0, 0,
     "the sound driver reads headers into fixed arrays (grp.pac 0x300 bytes, str.pac 0x160) and the rest by the offsets those headers give: a replacement must be self-consistent",
     "src/sound/sd_loader"},
    {"sd_strm/*", 0, 0, 0,
     "the sound driver streams by the offsets the pack header gives",
     "src/sound/sd_loader"},
    {"movie/*.thp", 0, 0, 0,
     "THP stream: the player allocates its frame buffers from the header's max_buffer_size and reads frame by frame",
     "src/game/thp:418"},
};
constexpr uint32_t kDiscKindCount = sizeof kDiscFileKinds / sizeof kDiscFileKinds[0];
// Adding or removing a kind stops the build here until the count is changed too.
static_assert(kDiscKindCount == 18);

// Largest width or height asset_check_tpl accepts for an image, in texels; 1024 itself passes.
constexpr uint32_t kTplMaxSide = 1024;

// Index i means the same file in all three arrays. Built entries fill 0..built_count - 1 and added
// ones follow directly, so the next free place is built_count + added. The entries' path pointers
// lead into paths of this same object, so it must not be copied or moved.
struct Catalogue {
    bool built = false;
    uint32_t built_count = 0;
    uint32_t added = 0;
    AssetCatalogEntry entries[kAssetCatalogMax] = {};
    char paths[kAssetCatalogMax][kAssetPathChars] = {};
    char normalised[kAssetCatalogMax][kAssetPathChars] = {};  // what lookups compare
};
Catalogue g_catalogue;

// The path is copied, so a caller may reuse its buffer; offsets, description and reader are kept
// as pointers. A stride of 0 means that offsets gives the members' places, and it then needs count
// + 1 values, because member i ends where i + 1 starts.
void add_built(const char* path, uint32_t stride, const uint32_t* offsets, uint32_t count, uint32_t room,
               uint32_t kind, const char* description, const char* reader) {
    Catalogue& c = g_catalogue;
    // Built entries are numbered without looking at added, so they must all be in place before the
    // first asset_catalog_add.
    const uint32_t i = c.built_count++;
    std::snprintf(c.paths[i], kAssetPathChars, "%s", path);
    asset_path_normalize(c.paths[i], c.normalised[i], kAssetPathChars);
    c.entries[i] = {c.paths[i], stride, offsets, count, room, kind, description, reader};
}

void build_catalogue() {
    Catalogue& c = g_catalogue;
    // Runs once. Each public function that uses the catalogue gets here first, directly or through
    // asset_catalog_count, so none sees an empty table.
    if (c.built) return;
    c.built = true;
    char path[kAssetPathChars];
    add_built("Model/MONSTER.MRG", 0x80000, nullptr, kMonsterDiscCount, kMonsterDiscCount, kAssetModelArchive,
              kMonsterDescription, kMonsterReader);
    for (int32_t arena = 0; arena < kRetailArenaTables; ++arena) {
        // Two digits with a leading zero: arena 3 gives Model/BATTLE03.MRG.
        std::snprintf(path, sizeof path, "Model/BATTLE%02d.MRG", arena);
        add_built(path, 0, g_arena_scene_offsets[arena], kSceneryPieces, kSceneryPieces, kAssetModelArchive,
                  kBattleRetailDescription, kBattleRetailReader);
    }
    for (int32_t arena = kRetailArenaTables; arena < kPortArenaTables; ++arena) {
        std::snprintf(path, sizeof path, "Model/BATTLE%02d.MRG", arena);
        // The table's address is taken once, here, but its values are read at each query. New
        // values in the same table therefore show up without rebuilding, while the address itself
        // has to stay valid.
        add_built(path, 0, port_arena_scene_offsets(arena), kSceneryPieces, kSceneryPieces, kAssetModelArchive,
                  kBattleNewDescription, kBattleNewReader);
    }
    for (int32_t stage = 0; stage < kStageTables; ++stage) {
        std::snprintf(path, sizeof path, "Model/LOCAL%02d.MRG", stage);
        add_built(path, 0, g_stage_scene_offsets[stage], kSceneryPieces, kSceneryPieces, kAssetModelArchive,
                  kLocalDescription, kLocalReader);
    }
    add_built("Model/SCENE.MRG", 0, evt_scene_mrg_offsets, 24, 24, kAssetModelArchive, kSceneDescription, kSceneReader);
    // Seven members need eight offsets: member 6 runs from asset_system_offsets[6] to
    // asset_system_offsets[7].
    add_built("Texture/SYSTEM.MRG", 0, asset_system_offsets, 7, 7, kAssetTexture, kSystemDescription, kSystemReader);
    add_built("Texture/PICTURE.MRG", 4672, nullptr, 188, 188, kAssetTexture, kPictureDescription, kPictureReader);
    // Count is what the disc file holds, room is how many indexes may be addressed: members 23 to
    // 28 have a place although the disc file ends after member 22.
    add_built("Texture/MINIMAP.MRG", 4672, nullptr, 23, 29, kAssetTexture, kMinimapDescription, kMinimapReader);
    add_built("Texture/EVENT.MRG", 0, asset_event_offsets, 9, 9, kAssetTexture, kEventDescription, kEventReader);
    add_built("Texture/EFFECT.MRG", 0, asset_effect_offsets, 1, 1, kAssetTexture, kEffectDescription, kEffectReader);
    add_built("Texture/GENERAL.MRG", 6208, nullptr, 57, 57, kAssetTexture, kGeneralDescription, kGeneralReader);
    add_built("Texture/BASE.MRG", 6208, nullptr, 18, 18, kAssetTexture, kBaseDescription, kBaseReader);
    // The disc file has 248 slots of 256 bytes, but the cue array has 256, so slots 248 to 255 can
    // be addressed as well.
    add_built("sd_intr/SECTL.MRG", 256, nullptr, 248, 256, kAssetSound, kSectlDescription, kSectlReader);
}

// Longest verdict text without its terminator; refuse and warn cut longer texts to this.
constexpr int kVerdictTextMax = static_cast<int>(kAssetVerdictChars) - 1;

// The first refusal's text is kept, or else the first warning's.
void refuse(AssetCheckVerdict* v, const char* text) {
    // ok is tested before it is cleared. While it is still 1, any text present is a warning's and
    // gives way to this refusal; once it is 0, the earlier refusal's text stays.
    if (v->ok || v->text[0] == '\0') std::snprintf(v->text, sizeof v->text, "%.*s", kVerdictTextMax, text);
    v->ok = 0;
    v->warned = 0;
}

void warn(AssetCheckVerdict* v, const char* text) {
    // A warning leaves ok at 1, so the checks that follow still run. Its text is written only when
    // neither a refusal nor an earlier warning has set one.
    if (v->ok && !v->warned) std::snprintf(v->text, sizeof v->text, "%.*s", kVerdictTextMax, text);
    v->warned = 1;
}

void start_verdict(AssetCheckVerdict* v) {
    *v = AssetCheckVerdict{};
    // A verdict starts as accepted and the checks only ever take that away, which lets each later
    // step ask ok whether it should still run.
    v->ok = 1;
}

// run_guarded passes a single pointer, so the inputs and the verdict travel together in this
// struct.
struct ModelCheck {
    const uint8_t* file;
    uint32_t size;
    AssetCheckVerdict* verdict;
};

// Converts the archive's scene and judges the result. It runs under run_guarded: if it is cut
// short, its own archive_close is not reached, and asset_check_model_archive closes what was left
// open.
void run_model_check(void* argument) {
    auto* check = static_cast<ModelCheck*>(argument);
    AssetCheckVerdict* v = check->verdict;
    char text[kAssetVerdictChars];
    SblArchive* archive = archive_open(check->file, check->size);
    if (archive == nullptr) {
        // The words at 4 and 0 are the data size and the file size, the same ones the caller has
        // already compared with the room and the tables.
        std::snprintf(text, sizeof text, "the archive header is rejected by the converter (data size 0x%X, file size 0x%X)",
                      platform::load_be32(check->file + 4), platform::load_be32(check->file));
        refuse(v, text);
        return;
    }
    const uint32_t symbol = archive_find_public(archive, "scene_data");
    if (symbol == kSblNoSymbol) {
        refuse(v, "the archive has no public symbol \"scene_data\" (a model archive of this game has one: the joint "
                  "trees and animations hang from it)");
        archive_close(archive);
        return;
    }
    // This conversion does the real work of the check: the statistics read next describe what it
    // met on the way down from scene_data.
    const auto* scene = static_cast<const SceneData*>(archive_translate(archive, &kSceneData, symbol));
    const SblArchiveStats* stats = archive_stats(archive);
    // Copied before any judgement, so that a refused archive still reports how far the conversion
    // got.
    v->structs = stats->structures;
    v->depth = stats->deepest;
    // The depth limit is judged first, because a conversion cut off there may also lack its joint
    // tree, and the nesting is the more useful thing to report.
    if (stats->depth_limit_hits > 0) {
        std::snprintf(text, sizeof text, "the structs are nested deeper than %d levels (a damaged or crafted archive)",
                      kSblMaxDepth);
        refuse(v, text);
    } else if (scene == nullptr) {
        std::snprintf(text, sizeof text,
                      "\"scene_data\" does not convert (its offset 0x%X is outside the archive's data or the object "
                      "runs past it)",
                      symbol);
        refuse(v, text);
    } else if (scene->models == nullptr || scene->models[0] == nullptr || scene->models[0]->joint == nullptr) {
        // The condition goes from the list to its first model to that model's joint, so no link is
        // followed before it is known to exist.
        refuse(v, "the archive has no joint tree: scene_data.models is empty (the game builds the model from "
                  "models[0].joint)");
    } else if (stats->unrelocated_pointers > 0 || stats->relocated_scalars > 0 || stats->two_types > 0) {
        // Only a warning: the joint tree was converted, and these counts merely hint at an
        // unfamiliar layout.
        std::snprintf(text, sizeof text,
                      "the converter found %u unrelocated pointer field(s), %u relocated scalar(s) and %u object(s) "
                      "reached as two types: the archive may use a layout the port does not know",
                      stats->unrelocated_pointers, stats->relocated_scalars, stats->two_types);
        warn(v, text);
    }
    // Closed last, since scene and stats come from the archive and are not used after this.
    archive_close(archive);
}

// Inputs and result of one guarded conversion. palette starts as nullptr and stays so when the
// conversion does not finish, so it doubles as the success mark.
struct TplCheck {
    const uint8_t* file;
    size_t room;
    void* arena;
    size_t arena_size;
    TplPalette* palette;
};

void run_tpl_convert(void* argument) {
    auto* check = static_cast<TplCheck*>(argument);
    check->palette = tpl_convert(check->file, check->room, 0, check->arena, check->arena_size);
}

// Accepts 0 to 6, 8 to 10 and 14. The gaps, 7 and 11 to 13, are numbers that GX gives to no
// texture format.
bool tpl_format_exists(uint32_t format) { return (format <= 10 && format != 7) || format == 14; }

}  // namespace

uint32_t asset_catalog_count() {
    // Building here rather than at program start means that the count is right from the first call
    // on.
    build_catalogue();
    return g_catalogue.built_count + g_catalogue.added;
}

const AssetCatalogEntry* asset_catalog_get(uint32_t i) {
    // The call to asset_catalog_count also builds the table, so even a first call with a valid
    // index finds its entry.
    return i < asset_catalog_count() ? &g_catalogue.entries[i] : nullptr;
}

const AssetCatalogEntry* asset_catalog_find(const char* path) {
    char wanted[kAssetPathChars * 2];
    // A null path, an empty one, one of slashes alone and one too long for wanted all normalise to
    // 0 and are simply not found.
    if (asset_path_normalize(path, wanted, sizeof wanted) == 0) return nullptr;
    // Counts down, so with three entries it visits 2, 1, 0. Added entries lie behind the built
    // ones, and of several with the same path the one added last is found.
    for (uint32_t i = asset_catalog_count(); i-- > 0;)
        if (g_catalogue.normalised[i][0] != '\0' && std::strcmp(g_catalogue.normalised[i], wanted) == 0)
            return &g_catalogue.entries[i];
    return nullptr;
}

int32_t asset_catalog_member(const AssetCatalogEntry* entry, uint32_t i, uint32_t* offset, uint32_t* size) {
    // The bound is room, not count, so that members beyond the end of the disc file can be
    // addressed. When 0 is returned, offset and size are left untouched.
    if (entry == nullptr || i >= entry->room) return 0;
    uint32_t start = 0, length = 0;
    if (entry->stride != 0) {
        // Minimap member 25 starts at 25 * 4672 = 116800, although the disc file has only 23
        // members.
        start = i * entry->stride;
        length = entry->stride;
    } else {
        // An offset table is trusted up to count only, since i + 1 must still be inside it. Equal
        // neighbours mark an empty member: with offsets 0, 0x20, 0x20, 0x60, member 1 is absent
        // and member 2 is 0x40 bytes at 0x20.
        if (entry->offsets == nullptr || i >= entry->count || entry->offsets[i] >= entry->offsets[i + 1]) return 0;
        start = entry->offsets[i];
        length = entry->offsets[i + 1] - start;
    }
    if (offset != nullptr) *offset = start;
    if (size != nullptr) *size = length;
    return 1;
}

uint64_t asset_catalog_file_size(const AssetCatalogEntry* entry) {
    if (entry == nullptr) return 0;
    // Uses count, so the result is the disc file's size without the extra room: 23 * 4672 = 107456
    // for the minimaps. The product is taken in 64 bits, so a large added entry does not wrap.
    if (entry->stride != 0) return uint64_t{entry->stride} * entry->count;
    // The offset after the last member is the end of the file.
    return entry->offsets != nullptr ? entry->offsets[entry->count] : 0;
}

int32_t asset_catalog_add(const AssetCatalogEntry* entry) {
    // Asked for before anything else, because it builds the table; the new entry goes to the place
    // right behind all present ones.
    const uint32_t count = asset_catalog_count();
    // A path that does not fit is turned down rather than cut, since a shortened one could name
    // another file. A path that is already listed is accepted, and the new entry then hides the
    // old one from asset_catalog_find.
    if (entry == nullptr || entry->path == nullptr || g_catalogue.added >= kAssetCatalogAdded ||
        count >= kAssetCatalogMax || std::strlen(entry->path) >= kAssetPathChars)
        return 0;
    std::snprintf(g_catalogue.paths[count], kAssetPathChars, "%s", entry->path);
    asset_path_normalize(g_catalogue.paths[count], g_catalogue.normalised[count], kAssetPathChars);
    g_catalogue.entries[count] = *entry;
    // The struct copy above brought the caller's path pointer along; it is replaced by the
    // catalogue's own copy. offsets, description and reader remain the caller's and must live as
    // long as the entry.
    g_catalogue.entries[count].path = g_catalogue.paths[count];
    ++g_catalogue.added;
    return 1;
}

void asset_catalog_reset_added() {
    build_catalogue();
    // Blanks the added entries in place. Pointers handed out for them earlier still lead into the
    // table, but to an empty entry, or later to whatever is added next.
    for (uint32_t i = 0; i < g_catalogue.added; ++i) {
        g_catalogue.entries[g_catalogue.built_count + i] = AssetCatalogEntry{};
        g_catalogue.paths[g_catalogue.built_count + i][0] = '\0';
        g_catalogue.normalised[g_catalogue.built_count + i][0] = '\0';
    }
    // Cleared after the loop, which needs the old count as its bound.
    g_catalogue.added = 0;
}

size_t asset_path_normalize(const char* path, char* out, size_t size) {
    // Returns the length written, or 0 when there is no usable path. The backslash path
    // \Model//MONSTER.MRG becomes model/monster.mrg and returns 17.
    if (path == nullptr || out == nullptr || size == 0) return 0;
    size_t n = 0;
    for (const char* c = path; *c != '\0'; ++c) {
        char ch = *c == '\\' ? '/' : *c;
        if (ch == '/' && (n == 0 || out[n - 1] == '/')) continue;
        // Plain ASCII folding that ignores the locale, so the same path gives the same key
        // everywhere.
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        // Keeps one byte for the terminator. When the text does not fit, out is left without one,
        // so callers must look at the result before reading it.
        if (n + 1 >= size) return 0;
        out[n++] = ch;
    }
    // Repeats were collapsed above, so at most one slash can be left at the end.
    if (n > 0 && out[n - 1] == '/') --n;
    out[n] = '\0';
    return n;
}

int32_t asset_glob_match(const char* pattern, const char* text) {
    if (pattern == nullptr || text == nullptr) return 0;
    // The last star seen and the place in the text where its match currently ends. Going back to
    // the latest star is enough; earlier ones never need another try.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != '\0') {
        if (*pattern == '*') {
            // The star first matches nothing; resume remembers where to let it take one more
            // character if the rest fails.
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || *pattern == *text) {
            ++pattern;
            ++text;
        } else if (star != nullptr) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '*') ++pattern;
    // The text is used up here, so the match holds only if nothing but stars was left in the
    // pattern.
    return *pattern == '\0' ? 1 : 0;
}

const DiscFileKind* asset_disc_file_kind(const char* path) {
    char name[256];
    if (asset_path_normalize(path, name, sizeof name) == 0) return nullptr;
    // A path that no pattern covers gives nullptr, which only says that it is not listed.
    for (const DiscFileKind& kind : kDiscFileKinds)
        if (asset_glob_match(kind.pattern, name)) return &kind;
    return nullptr;
}

uint32_t asset_disc_kind_count() { return kDiscKindCount; }

const DiscFileKind* asset_disc_kind_get(uint32_t i) { return i < kDiscKindCount ? &kDiscFileKinds[i] : nullptr; }

void asset_check_model_archive(const uint8_t* data, size_t size, size_t room, AssetCheckVerdict* verdict) {
    if (verdict == nullptr) return;
    start_verdict(verdict);
    char text[kAssetVerdictChars];
    // The header is 32 bytes, so both the data and its room must hold at least that before any of
    // its words is read.
    if (data == nullptr || size < 32 || room < 32) {
        std::snprintf(text, sizeof text,
                      "%zu bytes: too small for a model archive (0x20-byte header, the game ignores a record under that)",
                      data == nullptr ? size_t{0} : size);
        refuse(verdict, text);
        return;
    }
    // The record is rebuilt as it would lie in a buffer of room bytes: shorter data is followed by
    // zeros, longer data is cut. The 16 spare bytes behind it are zero too.
    auto* copy = static_cast<uint8_t*>(std::calloc(room + 16, 1));
    if (copy == nullptr) {
        refuse(verdict, "out of memory");
        return;
    }
    std::memcpy(copy, data, size < room ? size : room);
    const uint32_t file_size = platform::load_be32(copy);
    const uint32_t data_size = platform::load_be32(copy + 4);
    const uint32_t relocs = platform::load_be32(copy + 8);
    const uint32_t publics = platform::load_be32(copy + 12);
    const uint32_t externs = platform::load_be32(copy + 16);
    // The least size the header's own counts ask for: 4 bytes a relocation, 8 a public or extern
    // symbol. Data 0x100 with 10 relocations and 1 public needs 32 + 256 + 40 + 8 = 336 bytes. The
    // sum is kept in 64 bits, so huge counts cannot wrap round to a small number.
    const uint64_t tables = 32 + uint64_t{data_size} + 4 * uint64_t{relocs} + 8 * (uint64_t{publics} + externs);
    if (file_size < 32) {
        std::snprintf(text, sizeof text,
                      "the archive's size word is 0x%X: smaller than the 0x20-byte header (the game ignores such a "
                      "record)",
                      file_size);
        refuse(verdict, text);
    } else if (file_size > room) {
        std::snprintf(text, sizeof text, "the archive's own size word, 0x%X, is larger than the record's room (0x%zX bytes)",
                      file_size, room);
        refuse(verdict, text);
    } else if (file_size > kModelArchiveMaxBytes || file_size < tables) {
        // A file larger than its tables passes; only one too small to hold them is refused. Data
        // in the wrong byte order tends to end here or in the room test, with absurdly large
        // numbers.
        std::snprintf(text, sizeof text,
                      "the header is not a big-endian SBL archive (size 0x%X, data 0x%X, %u relocations, %u public, %u "
                      "extern: the tables need 0x%llX bytes)",
                      file_size, data_size, relocs, publics, externs, static_cast<unsigned long long>(tables));
        refuse(verdict, text);
    }
    if (verdict->ok) {
        // Remembers the newest open archive, so that after a crash only those opened since are
        // closed and the ones other code has open stay.
        SblArchive* newest_before = archive_open_list();
        ModelCheck check{copy, file_size, verdict};
        if (!run_guarded(run_model_check, &check)) {
            archive_close_newer(newest_before);
            refuse(verdict, "the archive converter crashed on this file (damaged pointer or offset tables)");
        }
    }
    // A warning does not skip this step, and a refusal here replaces the warning's text.
    if (verdict->ok) {
        char refs[400];
        if (!texref_check(copy, file_size, nullptr, refs, sizeof refs)) refuse(verdict, refs);
    }
    // Freed at the very end, because both the converter and the texture check read from this copy.
    std::free(copy);
}

void asset_check_tpl(const uint8_t* data, size_t size, size_t room, AssetCheckVerdict* verdict) {
    if (verdict == nullptr) return;
    start_verdict(verdict);
    char text[kAssetVerdictChars];
    // The size test comes first, so the magic is not read from fewer than 4 bytes.
    if (data == nullptr || size < 4 || platform::load_be32(data) != kTplMagic) {
        refuse(verdict, "does not start with the TPL magic 0x0020AF30 (a Nintendo texture file)");
        return;
    }
    auto* copy = static_cast<uint8_t*>(std::calloc(room + 16, 1));
    if (copy == nullptr) {
        refuse(verdict, "out of memory");
        return;
    }
    std::memcpy(copy, data, size < room ? size : room);
    // The arena is sized from the copy's header before anything is converted; 0 means that the
    // header cannot be used.
    const size_t arena_size = tpl_arena_size(copy, room, 0);
    void* arena = nullptr;
    if (arena_size == 0) {
        refuse(verdict,
               "the TPL header is not usable (no images, more than 4096 images, or a descriptor table outside the "
               "record)");
    } else {
        // Allocated with an explicit alignment and without exceptions, so a failure becomes a
        // refusal. It must be released by the matching aligned delete below.
        arena = ::operator new(arena_size, std::align_val_t{16}, std::nothrow);
        if (arena == nullptr) refuse(verdict, "out of memory");
    }
    TplCheck check{copy, room, arena, arena_size, nullptr};
    // The crash is asked about first. A conversion that ends normally without a palette is the
    // other failure, and gets its own text.
    if (verdict->ok && !run_guarded(run_tpl_convert, &check))
        refuse(verdict, "the texture converter crashed on this file (damaged header)");
    else if (verdict->ok && check.palette == nullptr)
        refuse(verdict,
               "the texture header does not convert (an image or palette header is outside the record, or the "
               "descriptor table is damaged)");
    // Stops at the first refusal. The null test on palette also covers the paths above that never
    // ran the conversion.
    for (uint32_t i = 0; verdict->ok && check.palette != nullptr && i < check.palette->count; ++i) {
        const TplDescriptor& d = check.palette->descriptors[i];
        if (d.image == nullptr) {
            std::snprintf(text, sizeof text, "image %u has no image header", i);
            // A missing image is only a warning, and the palette of the same descriptor is still
            // checked.
            warn(verdict, text);
        } else {
            const TplImage& image = *d.image;
            if (image.width == 0 || image.height == 0 || image.width > kTplMaxSide || image.height > kTplMaxSide) {
                std::snprintf(text, sizeof text, "image %u is %ux%u: the width and height must be 1 to %u", i,
                              image.width, image.height, kTplMaxSide);
                refuse(verdict, text);
                break;
            }
            if (!tpl_format_exists(image.format)) {
                std::snprintf(text, sizeof text, "image %u has the texture format %u, which the GameCube hardware does not have",
                              i, image.format);
                refuse(verdict, text);
                break;
            }
            // Differing lods mean a mipmap chain, sized for max_lod + 1 levels: lods 0 to 3 count
            // four images.
            const uint32_t bytes = GXComputeTexDataSize(image.width, image.height, image.format,
                                                        image.min_lod != image.max_lod ? 1 : 0,
                                                        static_cast<uint8_t>(image.max_lod + 1));
            // A texel pointer the converter could not place inside the record counts as past its end.
            const size_t at = image.data != nullptr ? static_cast<size_t>(image.data - copy) : room;
            // The data pointer leads into the copy, so the difference is the offset in the record.
            // A 96x96 image of format 14 takes 0x1200 bytes: at offset 0x40 it just fits a room of
            // 0x1240, at 0x60 it is refused.
            if (at + bytes > room) {
                std::snprintf(text, sizeof text,
                              "image %u (%ux%u, format %u) needs %u bytes of texels at offset 0x%zX: that runs past the "
                              "end of the record (room 0x%zX bytes)",
                              i, image.width, image.height, image.format, bytes, at, room);
                refuse(verdict, text);
                break;
            }
        }
        if (d.clut != nullptr) {
            const size_t at = d.clut->data != nullptr ? static_cast<size_t>(d.clut->data - copy) : room;
            // A palette entry is 2 bytes, so 256 entries need 512 bytes from their offset on.
            if (at + size_t{d.clut->entries} * 2 > room) {
                std::snprintf(text, sizeof text, "palette %u (%u entries) runs past the end of the record", i,
                              d.clut->entries);
                refuse(verdict, text);
                break;
            }
        }
    }
    // Released after the loop, since the palette and its descriptors were converted into this
    // arena.
    if (arena != nullptr) ::operator delete(arena, std::align_val_t{16});
    std::free(copy);
}
