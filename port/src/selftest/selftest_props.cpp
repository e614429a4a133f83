// The "props" group: [props.arena.<id>] and [props.stage.<id>] entries taken or
// refused; the free placements of the disc's places; a stage's props planned,
// installed into its placement rows and scene table, served through the disc
// layer as one combined model, loaded by the game's scene loader (copies that
// share one joint description, one-mesh parts) and shown by the map clock, and
// gone again after an uninstall; placements a place keeps, the per-place limits
// and the scene budget.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "platform/core/byte_order.h"
#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/props.h"
#include "port/src/mods/toml_reader.h"
#include "port/src/selftest/model_tree_walk.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kErrorBytes = 400;
constexpr size_t kMessageBytes = 700;
constexpr int32_t kStage = 0;
constexpr const char* kStageArchive = "Model/LOCAL00.MRG";
constexpr uint32_t kPropModelFirst = 10001;
constexpr uint32_t kBudgetRoom = 32;
constexpr int32_t kRetailArenaLast = 18;
constexpr int32_t kRetailStageLast = 22;

// One entry through the reader and the translation: 1 when it makes one props edit.
int resolves(const char* table, const char* key, const char* value, std::string* error) {
    const std::string text = std::string("[") + table + "]\n" + key + " = " + value + "\n";
    TomlDoc doc;
    char message[kErrorBytes] = {};
    if (!toml_parse(text.data(), text.size(), &doc, message, sizeof message) || doc.entries.empty()) {
        *error = message;
        return 0;
    }
    const TomlEntry& last = doc.entries.back();
    ModDataEditList edits;
    const int ok = moddata_add_entry(last.table.c_str(), last.key.c_str(), last.value, &edits, message, sizeof message);
    *error = message;
    return ok && edits.size() == 1 && edits[0].kind == kEditProps;
}

void format(SelftestReporter& report) {
    const char* good[][3] = {
        {"props.arena.6", "prop.0.asset", "\"battle:6:2\""}, {"props.stage.27", "prop.4095.pos", "[1.5, -2, 3]"},
        {"props.arena.49", "prop.1.scale", "2"},             {"props.arena.0", "prop.1.rot", "[0, 45, 0]"},
        {"props.arena.0", "prop.1.part", "3"},               {"props.arena.0", "prop.1.group", "19"},
        {"props.arena.0", "group.3.place", "7"},             {"props.arena.0", "group.3.show", "[true, false, true]"},
        {"props.stage.0", "group.0.replace", "true"},        {"props.stage.0", "group.0.fog", "false"},
        {"props.stage.0", "group.0.shadow", "true"},
    };
    bool all = true;
    std::string error;
    for (const auto& g : good) {
        if (resolves(g[0], g[1], g[2], &error)) continue;
        report.detail("  (%s %s: %s)", g[0], g[1], error.c_str());
        all = false;
        break;
    }
    report.check(all, "format: every member of [props.arena.<id>] and [props.stage.<id>] resolves");
    const char* bad[][4] = {
        {"props.arena.50", "prop.0.asset", "\"battle:6:2\"", "0 to 49"},
        {"props.stage.29", "prop.0.asset", "\"battle:6:2\"", ""},
        {"props.moon.1", "prop.0.asset", "\"x\"", ""},
        {"props.arena.1", "prop.4096.asset", "\"x\"", ""},
        {"props.arena.1", "prop.0.colour", "1", "unknown member"},
        {"props.arena.1", "prop.0.pos", "[1, 2]", ""},
        {"props.arena.1", "prop.0.scale", "0", "0.001 to 1000"},
        {"props.arena.1", "prop.0.pos", "[1, 2, 200000]", ""},
        {"props.arena.1", "prop.0.group", "20", ""},
        {"props.arena.1", "group.0.place", "20", ""},
        {"props.arena.1", "group.0.show", "[true, 1, true]", ""},
        {"props.arena.1", "prop.0.asset", "3", ""},
        {"props.arena.1", "prop.0.part", "-1", ""},
    };
    all = true;
    for (const auto& b : bad) {
        if (!resolves(b[0], b[1], b[2], &error) && error.find(b[3]) != std::string::npos) continue;
        report.detail("  (%s %s = %s: \"%s\")", b[0], b[1], b[2], error.c_str());
        all = false;
    }
    report.check(all, "format: bad ids, members and values are refused with a reason");
}

void free_placements(SelftestReporter& report) {
    int32_t listed = 0, tables = 0;
    for (int32_t kind = kPropsStage; kind <= kPropsArena; ++kind) {
        const int32_t last = kind == kPropsArena ? kRetailArenaLast : kRetailStageLast;
        for (int32_t id = 0; id <= last; ++id) {
            const uint32_t* t = scene_retail_offsets(kind, id);
            if (t == nullptr) continue;
            ++tables;
            std::string list;
            for (int32_t j = 0; j < kSceneryPieces; ++j)
                if (t[j] == t[j + 1] && props_placement_allowed(kind, id, j, nullptr)) {
                    list += std::to_string(j) + " ";
                    ++listed;
                }
            report.detail("  %s %2d: free placements %s", kind == kPropsArena ? "arena" : "stage", id, list.c_str());
        }
    }
    report.checkf(tables == kRetailArenaLast + kRetailStageLast + 2,
                  "retail: the free placements of arenas 0-18 and stages 0-22 are listed (%d free)", listed);
}

bool mod_says(const ModSet* set, const char* folder, const char* piece, int32_t* count = nullptr) {
    const int32_t mod = mods_find(set, folder);
    bool found = false;
    for (int32_t n = 0; mod >= 0 && n < mods_message_count(set, mod); ++n) {
        int32_t severity = 0;
        char text[kMessageBytes];
        if (!mods_message_get(set, mod, n, &severity, text, sizeof text) || !std::strstr(text, piece)) continue;
        if (!found) std::printf("[selftest]   %s: %s\n", folder, text);
        found = true;
        if (count) ++*count;
    }
    return found;
}

// The game's scene loader: slots 20 to 39 made where missing, the stage's archive read
// again and the disc queue pumped once; the slot of the placement when its piece loaded.
const ModelSlot* load_stage_slot(int32_t placement) {
    for (int32_t slot = kModelCharacterSlots; slot < kModelSlots; ++slot)
        if (model_slot(slot) == nullptr) model_slot_create(slot);
    if (placement < 0 || model_load_scene(kSceneKindStage, kStage, 1) != 1) return nullptr;
    dvd_pump();
    const ModelSlot* s = model_slot(kModelCharacterSlots + placement);
    return s != nullptr && s->ready >= 0 && s->root != nullptr ? s : nullptr;
}

int32_t model_sets(const ModelSlot& s) {
    int32_t n = 0;
    for (ModelSetDesc** set = s.scene != nullptr ? s.scene->models : nullptr; set != nullptr && *set != nullptr; ++set)
        ++n;
    return n;
}

// Each copy under the root carries a joint tree of its own, all made from one description.
bool copies_share_description(const ModelSlot& s, int32_t copies) {
    const SBL_JObj* first = s.root->child;
    int32_t n = 0;
    for (const SBL_JObj* copy = first; copy != nullptr; copy = copy->next, ++n) {
        const SBL_JObj* tree = copy->child;
        if (tree == nullptr || tree->desc != first->child->desc || (copy != first && tree == first->child)) return false;
    }
    return n == copies;
}

// Each copy under the root holds exactly one display object, on itself or below it.
bool copies_one_mesh_each(const ModelSlot& s, int32_t copies) {
    int32_t n = 0;
    for (const SBL_JObj* copy = s.root->child; copy != nullptr; copy = copy->next, ++n) {
        ModelTreeStats stats{};
        model_tree_walk(copy->child, stats);
        if (!(copy->flags & (JOBJ_INSTANCE | JOBJ_PATH_SPLINE | JOBJ_PARTICLES)))
            for (const SBL_DObj* d = copy->u.dobj; d != nullptr; d = d->next) ++stats.dobjs;
        if (stats.dobjs != 1) return false;
    }
    return n == copies;
}

// Shown at the hours of the day, evening and night that the map clock gives.
void map_clock_visibility(int32_t slot, const int32_t hours[3], int32_t visible[3]) {
    GameState& game = game_state();
    MapState& map = map_get_state();
    const auto scene = game.scene_cur;
    const uint8_t hour = map.clock[1];
    model_set_visible(slot, 1);
    game.scene_cur = kSceneMap;
    for (int32_t i = 0; i < 3; ++i) {
        map.clock[1] = static_cast<uint8_t>(hours[i]);
        props_update_visibility();
        visible[i] = model_is_visible(slot);
    }
    game.scene_cur = scene;
    map.clock[1] = hour;
    props_update_visibility();
}

void loaded(SelftestReporter& report, int32_t shown, int32_t parts) {
    const ModelSlot* s = load_stage_slot(shown);
    report.check(s != nullptr && model_sets(*s) == 2 && copies_share_description(*s, 2),
                 "loader: the combined model loads; one model set per prop; both copies are joint trees of one shared "
                 "description");
    report.check(s != nullptr && std::any_of(std::begin(s->anim_frames), std::end(s->anim_frames),
                                             [](uint32_t frames) { return frames > 0; }),
                 "loader: the group's animation set is measured");
    const int32_t hours[3] = {10, 18, 3};
    int32_t visible[3] = {1, 0, 0};
    if (s != nullptr) map_clock_visibility(shown + kModelCharacterSlots, hours, visible);
    report.check(s != nullptr && !visible[0] && visible[1] && visible[2],
                 "stage: the map hides the group by day and shows it in the evening and at night");
    const ModelSlot* p = load_stage_slot(parts);
    report.check(p != nullptr && copies_one_mesh_each(*p, 2),
                 "loader: a part is one mesh (two parts of the asset, one display object each)");
}

int32_t prop_placement(const StageDef& def, int32_t from) {
    for (int32_t j = from; j < kSceneryPieces; ++j)
        if (def.place[j].model_id >= kPropModelFirst) return j;
    return -1;
}

void placed(SelftestReporter& report, const std::string& root) {
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    selftest_write_text(c, "p/show/data/props.toml",
                        "[props.stage.0]\nprop.0.asset = \"battle:0:0\"\nprop.1.asset = \"battle:0:0\"\n"
                        "prop.1.pos = [100, 0, 0]\ngroup.0.show = [false, true, true]\ngroup.0.place = 1\n"
                        "group.0.replace = true\nprop.10.asset = \"battle:0:0\"\nprop.10.part = 0\nprop.10.group = 1\n"
                        "prop.11.asset = \"battle:0:0\"\nprop.11.part = 1\nprop.11.group = 1\nprop.11.pos = [0, 20, 0]\n"
                        "group.1.place = 2\ngroup.1.replace = true\n");
    selftest_write_text(c, "p/keep/data/props.toml",
                        "[props.arena.0]\nprop.0.asset = \"battle:0:1\"\ngroup.0.place = 19\n"
                        "prop.1.asset = \"battle:0:1\"\nprop.1.group = 1\ngroup.1.place = 3\n");
    uint32_t disc[kSceneOffsetCount];
    std::memcpy(disc, g_stage_scene_offsets[kStage], sizeof disc);
    ModCatalog* catalog = mods_scan((root + "/p").c_str());
    ModSet* set = mods_resolve(catalog, "show|keep", "", 1);
    report.check(mod_says(set, "keep", "a battle always hides placement 19") &&
                     mod_says(set, "keep", "holds a piece of the place"),
                 "plan: a battle's placement 19 and a placement that holds a piece (no replace) are left out with a "
                 "line");
    mods_install(set);
    const StageDef& stage = game_stage_table.stage[kStage];
    const int32_t j = prop_placement(stage, 0);
    report.check(j == 1, "install: the stage's replacing group takes the placement it asks for (1)");
    report.check(j >= 0 && stage.place[j].flags_e == 0x02 && stage.place[j].flags_f == 0x40,
                 "install: a stage's placement shows by day for the map, fogged, without shadow");
    int32_t props = 0, assets = 0;
    uint32_t size = 0;
    const bool info = j >= 0 && props_model_info(stage.place[j].model_id, &props, &assets, &size);
    report.check(info && props == 2 && assets == 1, "plan: two props of one group share one asset");
    const uint32_t* live = g_stage_scene_offsets[kStage];
    report.check(j >= 0 && live[j + 1] - live[j] == (size + kScenePieceAlign - 1) / kScenePieceAlign * kScenePieceAlign,
                 "install: the stage's scene table gives the placement the combined model's room");
    bool served = false;
    if (j >= 0 && size >= 4) {
        // What the game's DVD layer does with a read of the archive: the disc's bytes, then the records.
        std::vector<uint8_t> bytes(size, 0);
        DvdFileHandle file{};
        if (DVDOpenPath(kStageArchive, &file)) {
            DVDReadSync(&file, bytes.data(), static_cast<int32_t>(size), static_cast<int32_t>(live[j]));
            DVDCloseFile(&file);
        }
        served = mods_patch_read(kStageArchive, live[j], bytes.data(), size) > 0 &&
                 platform::load_be32(bytes.data()) == size;
    }
    report.check(served, "serve: the scene archive read through the disc layer holds the combined model at its placement");
    loaded(report, j, prop_placement(stage, j + 1));
    mods_install(nullptr);
    report.check(std::memcmp(g_stage_scene_offsets[kStage], disc, sizeof disc) == 0 && prop_placement(stage, 0) < 0,
                 "uninstall: stage 0's offset table and rows are the disc's again");
    mods_set_free(set);
    mods_catalog_free(catalog);
}

void limits(SelftestReporter& report, const std::string& root) {
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    std::string many = "[props.stage.0]\n";
    for (int32_t n = 0; n <= kPropsPerPlace; ++n)
        many += "prop." + std::to_string(n) + ".asset = \"battle:0:1\"\nprop." + std::to_string(n) + ".pos = [" +
                std::to_string(n) + ", 0, 0]\n";
    selftest_write_text(c, "l/many/data/props.toml", many.c_str());
    selftest_write_text(c, "l/budget/data/props.toml",
                        "[props.stage.0]\nprop.0.asset = \"battle:0:1\"\ngroup.0.place = 1\ngroup.0.replace = true\n");
    ModCatalog* catalog = mods_scan((root + "/l").c_str());
    ModSet* set = mods_resolve(catalog, "many", "budget", 1);
    int32_t count = 0;
    mod_says(set, "many", "props, the limit", &count);
    report.checkf(count == 1, "limits: past 512 props on a place, each extra prop is left out with a line (%d of 1)",
                  count);
    mods_set_free(set);
    const uint32_t* disc = scene_retail_offsets(kPropsStage, kStage);
    // Room for the disc's scenery without piece 1 and 32 bytes: the group replacing piece 1 cannot fit.
    props_scene_buffer_limit_set(disc[kSceneryPieces] - (disc[2] - disc[1]) + kBudgetRoom);
    set = mods_resolve(catalog, "budget", "many", 1);
    report.check(mod_says(set, "budget", "pass the scene buffer"),
                 "budget: a group past the scene buffer is left out with a line");
    props_scene_buffer_limit_set(0);
    mods_set_free(set);
    mods_catalog_free(catalog);
}

}  // namespace

int selftest_props() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "props", "props", root, sizeof root)) return 1;
    mods_install(nullptr);
    format(report);
    free_placements(report);
    placed(report, root);
    limits(report, root);
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] props: %d failure(s)\n", report.failures());
    return report.failures();
}
