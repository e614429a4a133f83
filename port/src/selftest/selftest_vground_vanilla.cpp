// The "vground" group's second part: `vanilla` and terrain patch members of
// [new_stage.<id>] taken or refused; a mod's stage 27 whose ground archive names the
// disc's atlas, shown by the game's scene loader with the atlas in its slot; a mod's
// stage 28 that takes stage 3 by reference (scenery, bases, base texts, terrain with
// its patch, world file, minimap); and a stage with only a donor that adds no map
// files. Main thread only.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/tobj.h"
#include "platform/base/byte_order.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/stage_names.h"
#include "port/src/mods/stage_terrain.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_texref_archive.h"
#include "port/src/selftest/selftest_vground.h"

namespace {

constexpr size_t kEntryTextBytes = 500;
constexpr size_t kMessageBytes = 800;
// World_by_reference reads the served file into this many bytes and then compares the retail
// file's whole length, so the retail world file has to fit.
constexpr size_t kWorldBufferBytes = 4096;
constexpr int32_t kVanilla = 3;
constexpr int32_t kOwnGround = 27;    // mods t, u and w
constexpr int32_t kByReference = 28;  // mod v
constexpr int32_t kGroundPlacement = 5;
// A referenced piece's model id is base + 100 per stage + piece number: piece 5 of stage 28 is
// expected as 5000 + 2800 + 5 = 7805.
constexpr int32_t kModelIdBase = 5000;
constexpr int32_t kModelIdsPerStage = 100;
constexpr uint16_t kAtlasWidth = 1024;
constexpr uint16_t kAtlasHeight = 512;
constexpr int32_t kNameCodes = 64;
constexpr size_t kNameTextBytes = 200;
constexpr int32_t kRetailBaseName0 = 2158;  // stage 3's base 0 name
constexpr int32_t kRetailBaseDesc0 = 2342;  // and its description
// Seven cells of one byte plus one four-byte height make at most 11 changed bytes. The test is an
// upper bound because a byte that already held the new value doesn't count as changed.
constexpr size_t kPatchBytesFewerThan = 12;  // 7 cells and the 4 bytes of one height
constexpr const char* kMinimapArchive = "Texture/MINIMAP.MRG";
constexpr int64_t kDiscMinimapBytes = 107456;        // the disc's 23 records of 4672 bytes
// Records 0 to 28 take 29 * 4672 = 135488 bytes, so the file must be longer than 135487 for record
// 28 to be whole.
constexpr int64_t kMinimapRecord28LastByte = 135487;  // record 28 ends one byte further

// One member of [new_stage.28] through the reader and the translation.
bool resolves(const char* key, const char* value, char* message) {
    // The edits are local and dropped on return, so trying a member here has no effect on a later
    // call.
    ModDataEditList edits;
    return selftest_text_entry("new_stage.28", key, value, &edits, message, kEntryTextBytes) != 0;
}

void entries(SelftestReporter& report) {
    char message[kEntryTextBytes];
    // The chain stops at the first refusal, so message still holds the reason of the member that
    // failed when it is printed.
    const bool taken = resolves("vanilla", "3", message) &&
                       resolves("terrain.cells", "[[1, 2, 0], [3, 4, 5, 6, 16]]", message) &&
                       resolves("terrain.heights", "[[90, 90, 12.5], [0, 0, 2, 2, -3]]", message);
    if (!taken) report.detail("%s", message);
    report.check(taken, "entries: vanilla, terrain.cells and terrain.heights resolve");
    struct Refusal {
        const char* key;
        const char* value;
        const char* piece;  // the message names it; empty: any refusal
    };
    // Cells and heights come as row, column, value or as two corners and a value. 23 and 90 are
    // each one past the last allowed number, and 1, 1, 0, 0 gives the second corner before the
    // first.
    const Refusal refusals[] = {
        {"vanilla", "23", "0 to 22"},
        {"terrain.cells", "[[90, 0, 0]]", "0 to 89"},
        {"terrain.cells", "[[1, 1, 19]]", ""},
        {"terrain.cells", "[[1, 1, 0, 0, 16]]", "comes before"},
        {"terrain.cells", "[[1, 1]]", ""},
        {"terrain.heights", "[[1, 1, 20000]]", ""},
        {"terrain.rivers", "[[1, 1, 2]]", ""},
    };
    bool all = true;
    for (const Refusal& r : refusals) {
        // A refusal passes only when its message also holds the expected piece, so a member
        // refused for another reason is reported. The loop goes on after a failure, which lists
        // all the wrong ones in one run.
        if (!resolves(r.key, r.value, message) && std::strstr(message, r.piece) != nullptr) continue;
        report.detail("%s = %s: \"%s\"", r.key, r.value, message);
        all = false;
    }
    report.check(all,
                 "entries: a stage without a map, a cell outside the grid, an id no battle can use, reversed corners, a "
                 "short entry, a height out of range and an unknown member are refused");
}

void write_mods(const SelftestModsContext& c) {
    // Four mods go under v/, the folder scanned later. Mods t, u and w all define stage 27, so the
    // later parts resolve a set for one mod at a time; only v defines stage 28.
    TexrefFixture ground;
    ground.width = kAtlasWidth;
    ground.height = kAtlasHeight;
    std::vector<uint8_t> archive = selftest_texref_archive(ground);
    selftest_write_file(c, "v/t/stage/ground.dat", archive.data(), archive.size());
    selftest_write_text(c, "v/t/data/stage.toml",
                        "[new_stage.27]\ndonor = 3\nscenery.5 = \"stage/ground.dat\"\nscenery.19 = \"local:3:19\"\n");
    // Only the width changes, so mod u's slot is 512 x 512 while t's was 1024 x 512. The archive
    // has to be built again for the new size to get into it.
    ground.width = kAtlasHeight;
    archive = selftest_texref_archive(ground);
    selftest_write_file(c, "v/u/stage/ground.dat", archive.data(), archive.size());
    selftest_write_text(c, "v/u/data/stage.toml", "[new_stage.27]\ndonor = 3\nscenery.5 = \"stage/ground.dat\"\n");
    // The patch touches seven cells: one at 40, 40, then rows 10 to 11 by columns 10 to 12, which
    // is 2 * 3 = 6. Base 4 gets an x but no z. A change here must be carried into
    // kPatchBytesFewerThan and the checks of bases_by_reference and terrain_patched.
    selftest_write_text(c, "v/v/data/stage.toml",
                        "[new_stage.28]\nvanilla = 3\nbase.1.x = 100.0\nbase.1.z = -50.0\nbase.4.x = -200.0\n"
                        "base.2.name = \"Moved Keep\"\nterrain.cells = [[40, 40, 0], [10, 10, 11, 12, 16]]\n"
                        "terrain.heights = [[45, 45, 30.0]]\n");
    // Mod w has a donor and one scenery reference but no vanilla member, which is what donor_only
    // needs.
    selftest_write_text(c, "v/w/data/stage.toml", "[new_stage.27]\ndonor = 0\nscenery.19 = \"local:0:19\"\n");
}

// Whether one of the mod's scan messages holds the piece; the one found is shown.
bool scan_says(SelftestReporter& report, const ModCatalog* catalog, const char* folder, const char* piece) {
    const int32_t mod = selftest_mod_index(catalog, folder);
    char text[kMessageBytes];
    int32_t severity = 0;
    // A folder that isn't in the catalog gives a negative index and the loop never runs, so the
    // answer is false. Otherwise the loop ends when no message m is left.
    for (int32_t m = 0; mod >= 0 && mods_catalog_message(catalog, mod, m, &severity, text, sizeof text); ++m) {
        if (std::strstr(text, piece) == nullptr) continue;
        report.detail("%s: %s", folder, text);
        return true;
    }
    return false;
}

// Whether one of the mod's load-order messages holds the piece; the one found is shown.
bool set_says(SelftestReporter& report, const ModSet* set, const char* folder, const char* piece) {
    const int32_t mod = mods_find(set, folder);
    char text[kMessageBytes];
    int32_t severity = 0;
    // Here the count bounds the loop, so a message that can't be read is skipped and the search
    // goes on.
    for (int32_t n = 0; mod >= 0 && n < mods_message_count(set, mod); ++n) {
        if (!mods_message_get(set, mod, n, &severity, text, sizeof text) || std::strstr(text, piece) == nullptr)
            continue;
        report.detail("%s: %s", folder, text);
        return true;
    }
    return false;
}

// The game's scene loader: slots 20 to 39 made where missing, the stage's archive read
// again and the disc queue pumped once; the slot of the ground's placement.
const ModelSlot* load_ground(int32_t stage) {
    // Only missing slots are created; those already there are left as they are.
    for (int32_t slot = kModelCharacterSlots; slot < kModelSlots; ++slot)
        if (model_slot(slot) == nullptr) model_slot_create(slot);
    // The loader works on whatever mod set is installed, so callers install theirs before this
    // call and keep it until they have read the slot.
    if (model_load_scene(kSceneKindStage, stage, 1) != 1) return nullptr;
    dvd_pump();
    const ModelSlot* s = model_slot(kModelCharacterSlots + kGroundPlacement);
    // The slot counts as loaded only with a root, a ready value that isn't negative and no pending
    // flag; anything else gives null, which first_texture accepts.
    return s != nullptr && s->ready >= 0 && s->root != nullptr && (s->flags & kModelPending) == 0 ? s : nullptr;
}

// The pixel pointer is borrowed from the loaded model. The zero defaults stand for "no texture"
// and fail the callers' size checks without a separate test.
struct SlotTexture {
    const uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
};

// The image of the first texture of the first joint with a display object, among the
// top joints of the slot's model sets (the slot's own root holds them).
SlotTexture first_texture(const ModelSlot* s) {
    // The joint's u is a union, so it is read as a display object only when none of these flags is
    // set.
    constexpr uint32_t kNoDisplayObject = JOBJ_INSTANCE | JOBJ_PATH_SPLINE | JOBJ_PARTICLES;
    for (const SBL_JObj* j = s != nullptr ? s->root->child : nullptr; j != nullptr; j = j->next) {
        if ((j->flags & kNoDisplayObject) != 0 || j->u.dobj == nullptr) continue;
        const SBL_MObj* material = j->u.dobj->mobj;
        // The search ends at the first joint with a display object: if that one has no texture the
        // answer is empty, and later joints aren't tried.
        if (material == nullptr || material->tobj == nullptr || material->tobj->imagedesc == nullptr) return {};
        const SBL_ImageDesc* image = material->tobj->imagedesc;
        return {image->image_ptr, image->width, image->height};
    }
    return {};
}

void own_ground(SelftestReporter& report, ModCatalog* catalog) {
    // The first list names the mod under test and the second the other three, since u and w would
    // also claim stage 27.
    ModSet* set = mods_resolve(catalog, "t", "u|v|w", 1);
    mods_install(set);
    const std::vector<uint8_t> disc = selftest_vground_piece("local:3:5");
    uint32_t atlas_bytes = 0;
    // Image 0 of the disc's piece 5 is the expected atlas. The disc vector stays in scope until
    // the comparison is done because the pixels belong to it.
    const uint8_t* atlas = disc.empty() ? nullptr : selftest_vground_pixels(disc, 0, &atlas_bytes);
    const SlotTexture shown = first_texture(load_ground(kOwnGround));
    // The pointer and size tests come before the memory comparison, so a failed load or an
    // unreadable disc piece ends as a failed check and not as a read through null.
    report.check(atlas != nullptr && shown.pixels != nullptr && shown.width == kAtlasWidth &&
                     shown.height == kAtlasHeight && std::memcmp(shown.pixels, atlas, atlas_bytes) == 0,
                 "loader: stage 27's ground loads through the game's scene loader with the disc's atlas in its slot");
    // The set is uninstalled first and released second, so that no released set is left installed.
    mods_install(nullptr);
    mods_set_release(set);
}

// Rounds up to the next multiple: with an alignment of 32, 33 would give 64, while 32 and 0 would
// stay as they are.
uint32_t round_up(uint32_t bytes) { return (bytes + kScenePieceAlign - 1) / kScenePieceAlign * kScenePieceAlign; }

bool scenery_by_reference() {
    const uint32_t* retail = scene_retail_offsets(0, kVanilla);
    const uint32_t* live = g_stage_scene_offsets[kByReference];
    const StageDef* own = stage_record(kByReference);
    const StageDef* vanilla = stage_record(kVanilla);
    if (retail == nullptr || own == nullptr || vanilla == nullptr) return false;
    for (int32_t k = 0; k < kSceneryPieces; ++k) {
        // A piece's size is the distance to the next offset, so the tables need one entry more
        // than there are pieces. Offsets that don't rise count as size 0, which keeps the unsigned
        // subtraction from wrapping.
        const uint32_t size = retail[k + 1] > retail[k] ? retail[k + 1] - retail[k] : 0;
        const ScenePlacement& p = own->place[k];
        const ScenePlacement& q = vanilla->place[k];
        const int32_t model = size == 0 ? kPlacementEmpty : kModelIdBase + kModelIdsPerStage * kByReference + k;
        // The live piece must take the retail size rounded up to the alignment. Flags and position
        // are stage 3's, but the model id is stage 28's own, or the empty mark for a piece without
        // bytes.
        if (live[k + 1] - live[k] != round_up(size) || p.flags_e != q.flags_e ||
            std::memcmp(p.pos, q.pos, sizeof p.pos) != 0 || p.model_id != model)
            return false;
    }
    return stage_is_new(kByReference) != 0;
}

bool bases_by_reference() {
    const StageBaseDef* own = stage_bases(kByReference);
    const StageBaseDef* vanilla = stage_bases(kVanilla);
    // Bases 1 and 4 carry the mod's values; one field each of bases 0, 2 and 5 is sampled to show
    // that the rest still follows stage 3. Exact float comparison works because 100, -50 and -200
    // have exact float forms.
    return own != nullptr && vanilla != nullptr && own[1].x == 100.0f && own[1].z == -50.0f &&
           own[4].x == -200.0f && own[0].x == vanilla[0].x && own[2].kind == vanilla[2].kind &&
           own[5].radius == vanilla[5].radius;
}

bool terrain_patched() {
    std::vector<uint8_t> terrain(kTerrainFileBytes, 0);
    const uint8_t* retail = retail_terrain(kVanilla);
    char name[32];
    terrain_file_name(kByReference, name, sizeof name);
    // Anything but a full-length read fails, so the cells and heights below are never taken from
    // the buffer's zero filling.
    if (retail == nullptr || mods_read_file_override(name, terrain.data(), terrain.size()) !=
                                 static_cast<int64_t>(kTerrainFileBytes))
        return false;
    const auto cell = [&](int32_t row, int32_t column) {
        return terrain[kTerrainCellsOffset + static_cast<size_t>(kMapGridCells * row + column)];
    };
    // Heights are big-endian floats from the start of the file, row by row over the grid's points.
    // Cells are single bytes further on, with their own row width.
    const float height = platform::load_be_f32(&terrain[4 * static_cast<size_t>(kMapGridPoints * 45 + 45)]);
    size_t differ = 0;
    for (size_t i = 0; i < kTerrainFileBytes; ++i) differ += terrain[i] != retail[i];
    // Cells 10, 10 and 11, 12 are opposite corners of the patched rectangle, which proves that
    // both corners are included. The count of differing bytes then limits changes elsewhere.
    return cell(40, 40) == 0 && cell(10, 10) == 16 && cell(11, 12) == 16 && height == 30.0f &&
           differ < kPatchBytesFewerThan;
}

bool world_by_reference() {
    size_t size = 0;
    const uint8_t* retail = retail_world_file(kVanilla, &size);
    std::vector<uint8_t> world(kWorldBufferBytes, 0);
    const int64_t read = mods_read_file_override("MAP028W.DAT", world.data(), world.size());
    // The lengths must agree before the bytes are compared, so a missing or shortened file can't
    // pass on a matching start.
    return retail != nullptr && read == static_cast<int64_t>(size) && std::memcmp(world.data(), retail, size) == 0;
}

// Whether two messages hold the same glyph codes.
bool same_codes(int32_t a, int32_t b) {
    // Both buffers start as zeros, so comparing all 64 codes is well defined for shorter texts
    // too. An empty message fails, which keeps two missing texts from counting as equal.
    uint16_t first[kNameCodes] = {}, second[kNameCodes] = {};
    const int32_t n = textbank_get(a, first, kNameCodes);
    return n > 0 && n == textbank_get(b, second, kNameCodes) && std::memcmp(first, second, sizeof first) == 0;
}

void by_reference(SelftestReporter& report, ModCatalog* catalog) {
    mods_install(nullptr);
    ModSet* set = mods_resolve(catalog, "v", "t|u|w", 1);
    // This message comes from resolving the set, so it can be checked before the set is installed.
    // The checks below need it installed.
    report.check(set_says(report, set, "v", "minimap is stage 3's"),
                 "vanilla: changed cells without an own minimap get a line (the minimap is the retail stage's)");
    mods_install(set);
    report.check(scenery_by_reference(),
                 "vanilla: stage 28 has every scenery piece of stage 3 by reference and its placements (with stage "
                 "28's own model ids)");
    report.check(bases_by_reference(), "vanilla: the bases are stage 3's, two of them moved by the mod");
    report.check(terrain_patched(),
                 "vanilla: the terrain is stage 3's with the patch (7 cells and one height changed, nothing else)");
    report.check(world_by_reference(), "vanilla: the world file is stage 3's");
    // The length is asked for with the disc's 107456 bytes as the base, so passing 135487 shows
    // that the file has grown to hold record 28.
    report.check(mods_record_override_owner(kMinimapArchive, kByReference) != nullptr &&
                     mods_file_length(kMinimapArchive, kDiscMinimapBytes) > kMinimapRecord28LastByte,
                 "vanilla: the minimap is stage 3's record, served as record 28 of Texture/MINIMAP.MRG");
    report.check(same_codes(stage_base_name_id(kByReference, 0, 0), kRetailBaseName0),
                 "vanilla: base 1's name is stage 3's");
    report.check(same_codes(stage_base_name_id(kByReference, 0, 1), kRetailBaseDesc0),
                 "vanilla: base 1's description is stage 3's");
    char name[kNameTextBytes] = "";
    // This looks for the name as a piece of the text, so other characters around it don't matter.
    textbank_to_text(stage_base_name_id(kByReference, 2, 0), name, sizeof name, nullptr);
    report.check(std::strstr(name, "Moved Keep") != nullptr, "vanilla: the mod's base.2.name replaces stage 3's");
    report.check(first_texture(load_ground(kByReference)).width == kAtlasWidth,
                 "vanilla: stage 28's ground (stage 3's piece 5) loads");
    mods_install(nullptr);
    mods_set_release(set);
}

void donor_only(SelftestReporter& report, ModCatalog* catalog) {
    mods_install(nullptr);
    ModSet* set = mods_resolve(catalog, "w", "t|u|v", 1);
    mods_install(set);
    // The stage_is_new test keeps this check honest: without it, a mod that had not been applied
    // at all would also show no added files.
    report.check(mods_file_override_size("map027_map_027.dat") == -1 && mods_file_override_size("MAP027W.DAT") == -1 &&
                     mods_record_override_owner(kMinimapArchive, kOwnGround) == nullptr && stage_is_new(kOwnGround),
                 "a mod without these features: no terrain, world file or minimap is added for its stage");
    mods_install(nullptr);
    mods_set_release(set);
}

}  // namespace

void selftest_vground_vanilla(SelftestReporter& report, const char* root) {
    entries(report);
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    write_mods(c);
    // The mods must be on disk before the scan. The one catalog serves the three parts below and
    // is freed after each has released its set.
    ModCatalog* catalog = mods_scan((c.root + "/v").c_str());
    report.check(scan_says(report, catalog, "u", "declares 512 x 512 CMPR"),
                 "scan: the mod with a mismatched slot gets a Mods-tab line with the reason");
    own_ground(report, catalog);
    by_reference(report, catalog);
    donor_only(report, catalog);
    mods_catalog_free(catalog);
}
