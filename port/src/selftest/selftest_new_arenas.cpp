// The "new arenas" group: [new_arena.<id>] entries taken or refused by their rules;
// a mod's arena 20 (a copy of a disc arena with its own scenery and member edits)
// installed, loaded by the game's scene loader and gone again after an uninstall;
// mods that name arenas they do not make usable, or give masks that hang; and the
// fallback that puts back masks which the installed mods make hang together.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/port_arenas.h"
#include "port/src/mods/toml_reader.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_images.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kErrorBytes = 400;
constexpr int32_t kSceneSlotFirst = 20;
constexpr int32_t kSceneSlotCount = 20;
constexpr int32_t kSceneKindArenaLoad = 0;

// One entry through the reader and the translation; the first edit and the error.
int entry(const char* section, const char* key, const char* value, ModDataEdit* edit, char* error) {
    const std::string text = std::string("[") + section + "]\n" + key + " = " + value + "\n";
    TomlDoc doc;
    error[0] = '\0';
    if (!toml_parse(text.data(), text.size(), &doc, error, kErrorBytes) || doc.entries.empty()) return 0;
    const TomlEntry& last = doc.entries.back();
    ModDataEditList edits;
    const int ok = moddata_add_entry(last.table.c_str(), last.key.c_str(), last.value, &edits, error, kErrorBytes);
    if (ok && !edits.empty()) *edit = edits.front();
    return ok;
}

bool has(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

void format(SelftestReporter& report) {
    ModDataEdit edit;
    char error[kErrorBytes];
    int ok = entry("new_arena.19", "donor", "1", &edit, error);
    report.check(ok && edit.kind == kEditNewArena && edit.arena_id == 19 && edit.arena_member == kArenaDonor &&
                     edit.value == 1,
                 "format: [new_arena.19] donor = 1 is a new arena's donor");
    ok = entry("new_arena.19", "scenery.3", "\"battle:1:0\"", &edit, error);
    report.check(ok && edit.kind == kEditNewArena && edit.arena_member == kArenaScenery && edit.piece == 3 &&
                     edit.path == "new_arena.19.scenery.3",
                 "format: scenery.3 = \"battle:1:0\" is the piece of placement 3");
    ok = entry("new_arena.19", "env.2.fog_end", "900.0", &edit, error);
    const auto* record19 = reinterpret_cast<const uint8_t*>(&game_arena_defs[kArenaEmpty]);
    report.check(ok && edit.kind == kEditMember && edit.arena_id == 19 && edit.target >= record19 &&
                     edit.target < record19 + sizeof(ArenaDef),
                 "format: a member (env.2.fog_end) writes arena 19's own record");
    report.check(!entry("new_arena.19", "donor", "19", &edit, error) && has(error, "0 to 18"),
                 "format: a donor must be a retail arena that holds a battle (0 to 18)");
    report.check(!entry("new_arena.19", "scenery.20", "\"x.dat\"", &edit, error) && has(error, "0 to 19"),
                 "format: a scenery placement is 0 to 19");
    report.check(!entry("new_arena.18", "donor", "1", &edit, error) && has(error, "[new_arena.<id>]"),
                 "format: a retail arena that holds a battle (18) is not a new arena id");
    report.check(!entry("new_arena.99", "donor", "1", &edit, error), "format: an id past the new arenas is refused");
    ok = entry("new_arena.20", "donor", "2", &edit, error);
    const bool twenty = ok && edit.arena_id == 20;
    ok = entry("new_arena.49", "like", "14", &edit, error);
    report.check(twenty && ok && edit.arena_member == kArenaLike && edit.value == 14,
                 "format: ids 20 to 49 are new arenas; like = 14 names the retail arena it behaves like");
    const bool fifty = !entry("new_arena.50", "donor", "2", &edit, error) && has(error, "19 to 49");
    report.check(fifty && !entry("new_arena.20", "like", "20", &edit, error) && has(error, "0 to 19"),
                 "format: id 50 and a `like` that is no retail arena are refused");
}

bool disc_opens(const char* path) {
    DvdFileHandle handle{};
    if (!DVDOpenPath(path, &handle)) return false;
    DVDCloseFile(&handle);
    return true;
}

// The scene loader cuts the arena's archive into the scenery slots; the slots that hold a model.
uint32_t loaded_scene_slots(int32_t arena) {
    for (int32_t i = 0; i < kSceneSlotCount; ++i) model_slot_create(kSceneSlotFirst + i);
    if (model_load_scene(kSceneKindArenaLoad, arena, 1) != 1) return 0;
    dvd_pump();
    uint32_t loaded = 0;
    for (int32_t i = 0; i < kSceneSlotCount; ++i) {
        const ModelSlot* slot = model_slot(kSceneSlotFirst + i);
        if (slot != nullptr && slot->ready >= 0) loaded |= 1u << i;
    }
    return loaded;
}

void arena20(SelftestModsContext& c) {
    SelftestReporter& report = *c.report;
    const uint32_t* none = port_arena_scene_offsets(20);
    report.check(arena_def_get(20) == nullptr && arena_def_get(49) == nullptr && port_arena_like(20) == 20 &&
                     port_arena_like(99) == 99 && port_arena_like(2) == 2 && none != nullptr &&
                     none[kSceneryPieces] == 0 && port_arena_scene_offsets(50) == nullptr &&
                     port_arena_scene_offsets(19) == g_arena_scene_offsets[19],
                 "hooks without a mod: arena_def_get(20..49) is NULL as in the game, port_arena_like is the id "
                 "itself, empty offset tables");
    selftest_write_file(c, "nb/new20/scenery/ground.sbl", c.sbl, c.sbl_size);
    selftest_write_text(c, "nb/new20/data/arena.toml",
                        "[new_arena.20]\ndonor = 2\nscenery.0 = \"scenery/ground.sbl\"\nenv.1.fog_end = 1234.0\n"
                        "[debug_duel.1.4]\nscene_arg = 20\n");
    selftest_write_text(c, "nb/use20/data/duel.toml", "[debug_duel.1.4]\nscene_arg = 20\n");
    selftest_write_text(c, "nb/like14/data/arena.toml",
                        "[new_arena.21]\ndonor = 1\nlike = 14\ncursor_mask = [0, 8, 0]\ncursor_mask_b = 1\n"
                        "cursor_mask_c = 1\n");
    selftest_write_text(c, "nb/badpiece/data/arena.toml",
                        "[new_arena.22]\ndonor = 1\nscenery.0 = \"battle:19:0\"\nscenery.1 = \"battle:1:12\"\n");
    ModCatalog* catalog = mods_scan((c.root + "/nb").c_str());
    const int32_t own = selftest_mod_index(catalog, "new20");
    const int32_t use = selftest_mod_index(catalog, "use20");
    const int32_t like = selftest_mod_index(catalog, "like14");
    const int32_t pieces = selftest_mod_index(catalog, "badpiece");
    report.check(selftest_mod_counts(catalog, own, 0, -1), "view: a mod that defines arena 20 may name it in a duel");
    report.check(selftest_mod_counts(catalog, use, 1, -1) && selftest_mod_error(report, catalog, use, "arena 20 is not defined") &&
                     selftest_mod_error(report, catalog, use, "scene_arg = 20"),
                 "view: a mod that names arena 20 without defining it is refused (its duel)");
    report.check(selftest_mod_counts(catalog, like, 1, -1) &&
                     selftest_mod_error(report, catalog, like, "new_arena.21: refused cursor masks") &&
                     selftest_mod_error(report, catalog, like, "start position 2"),
                 "view: an arena that behaves like arena 14 starts its camera on column 2, and masks without it are "
                 "refused");
    report.check(selftest_mod_counts(catalog, pieces, 2, -1) && selftest_mod_error(report, catalog, pieces, "battle:19:0") &&
                     selftest_mod_error(report, catalog, pieces, "piece 12 of Model/BATTLE01.MRG is empty"),
                 "pieces: a reference to arena 19 or to an empty piece is refused");

    mods_install(mods_resolve(catalog, "new20", "use20|like14|badpiece", 1));
    const ArenaDef* def = arena_def_get(20);
    report.check(def != nullptr && def == new_arena_def_slot(20) && arena_is_new(20) &&
                     def->place[0].model_id == 2000 && def->place[1].model_id == kPlacementEmpty &&
                     def->env[1].fog_end == 1234.0f && def->cam_max == game_arena_defs[2].cam_max,
                 "install: arena_def_get(20) finds the copy of arena 2 with its own model id (2000) and the mod's "
                 "member edit");
    report.check(port_arena_like(20) == 2 && port_arena_like(19) == 19,
                 "install: arena 20 behaves like its donor (2: the shore's sounds, water on the map)");
    const uint32_t* t = port_arena_scene_offsets(20);
    const uint32_t piece = static_cast<uint32_t>((c.sbl_size + 31) / 32 * 32);
    report.check(t[1] == piece && t[kSceneryPieces] == piece && mods_file_length("Model/BATTLE20.MRG", 32) == piece,
                 "install: arena 20's offset table holds its piece, and Model/BATTLE20.MRG is as long as the piece "
                 "needs");
    report.check(disc_opens("Model/BATTLE20.MRG"), "install: Model/BATTLE20.MRG, which the disc does not have, opens");
    char reason[300];
    report.check(arena_can_hold_battle(20, reason, sizeof reason) == 1, "install: the live table holds a battle in arena 20");
    report.check(loaded_scene_slots(20) == 1u,
                 "loader: model_load_scene cuts Model/BATTLE20.MRG with the new arena's table (its piece 0 into slot "
                 "0x14)");
    mods_install(nullptr);
    report.check(!disc_opens("Model/BATTLE20.MRG") && arena_def_get(20) == nullptr && port_arena_like(20) == 20 &&
                     port_arena_scene_offsets(20)[kSceneryPieces] == 0 &&
                     arena_can_hold_battle(20, reason, sizeof reason) == 0,
                 "uninstall: arena 20 is gone again (arena_def_get NULL, no file)");
    mods_catalog_free(catalog);
}

void fallback(SelftestReporter& report) {
    ArenaDef& live = game_arena_defs[kArenaEmpty];
    uint16_t last[kArenaIdCount][kArenaMaskWords] = {};
    uint8_t flags[kArenaIdCount] = {};
    const uint16_t own[kArenaMaskWords] = {8, 1, 0, 1, 1};
    const uint16_t hang[kArenaMaskWords] = {0, 1, 0, 1, 1};
    std::memcpy(last[kArenaEmpty], own, sizeof own);
    flags[kArenaEmpty] = 1;
    arena_masks_write(live, hang);
    report.check(arena_masks_install(last, flags) == 1, "fallback: one arena is put right");
    uint16_t now[kArenaMaskWords];
    arena_masks_read(live, now);
    report.check(std::memcmp(now, own, sizeof now) == 0,
                 "fallback: arena 19 takes the masks of the last mod that gave it its camera");
    arena_masks_write(live, hang);
    flags[kArenaEmpty] = 0;
    uint16_t disc[kArenaMaskWords];
    arena_masks_install(last, flags);
    arena_masks_read(live, now);
    report.check(arena_masks_disc(kArenaEmpty, disc) && std::memcmp(now, disc, sizeof now) == 0,
                 "fallback: without one, arena 19 gets the disc's masks back");
    mods_install(nullptr);
}

}  // namespace

int selftest_new_arenas() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "new arenas", "newarena", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    c.sbl_size = selftest_make_sbl(c.sbl, sizeof c.sbl);
    mods_install(nullptr);
    format(report);
    arena20(c);
    fallback(report);
    selftest_new_arenas_requires(c);
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] new arenas: %d failure(s)\n", report.failures());
    return report.failures();
}
