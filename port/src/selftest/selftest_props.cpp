// The "props" group: [props.arena.<id>] and [props.stage.<id>] entries taken or
// refused; the free placements of the disc's places; arena 6's three groups
// planned, placed into free placements with their flags, loaded by the game's
// scene loader as combined models (copies that share one joint description,
// one-mesh parts, monster copies skinned to their own joints) and gone again
// after an uninstall; two mods asking for one placement; a stage's replacing
// group and its times of day on the map; the per-place limits, the scene
// budget and the display-list budget.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "port/core/src/game/data/game_records.h"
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
#include "port/src/selftest/model_tree_walk.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"

namespace {

// Checks the props feature from text entry to loaded model. The middle part writes small mod
// folders under a temporary root, scans them into a catalog, resolves chosen folders into a set,
// reads the set's messages, installs it and inspects the live offset tables, placement rows and
// model slots. Installing changes global game state, so a set is uninstalled before it is
// released, and the offset tables are compared with copies taken beforehand. selftest_props runs
// the groups in order, because the survey's free placement feeds the later mod texts and checks.
constexpr size_t kErrorBytes = 400;
constexpr size_t kMessageBytes = 700;
// The severity that scan_refusals looks for in the catalog's messages; lines with another severity
// are not counted there.
constexpr int32_t kRefused = 2;
constexpr int32_t kArena = 6;
constexpr const char* kArenaArchive = "Model/BATTLE06.MRG";
// Passed to mods_file_length as the disc's length of the archive. Getting 1234 back is taken to
// mean that the installed set leaves the file alone.
constexpr int64_t kLengthProbe = 1234;
constexpr int32_t kRetailArenaLast = 18;
constexpr int32_t kRetailStageLast = 22;
constexpr int32_t kStageLastFree = 8;        // a map's props placements run 0 to 8 (and 18)
constexpr int32_t kStage = 0;
constexpr const char* kStageAsset = "local:0:10";
constexpr const char* kMissingAsset = "local:0:18";  // stage 0's piece 18 is empty
constexpr int32_t kGroups = 3;               // mod "a": castles, castle parts, monster copies
// Props 0 to 19 of the group use piece 2 and props 20 to 29 use piece 1, which is why 30 props
// come down to 2 assets.
constexpr int32_t kCopiesSharing = 20;       // the castles of mod "a"'s first group
constexpr int32_t kFirstGroupProps = 30;
constexpr int32_t kFirstGroupAssets = 2;
constexpr int32_t kCastleParts = 5;
// 8 more than the 512 props a place may hold.
constexpr int32_t kManyProps = 520;
constexpr int32_t kMonsterProps = 18;
constexpr int32_t kHeavyProps = 60;
constexpr int32_t kHeavyLeftOut = 13;  // 47 tree rings fill 8 MB of display lists
constexpr int32_t kRingArena = 1, kRingPiece = 3;  // arena 1's tree ring
constexpr int32_t kLastListed = 18;     // placement 19 is never free for props
// Added to the size of the retail archive to form the test budget: room meant for the small group
// of mod "budget" but not for the castle as well.
constexpr uint32_t kBudgetRoomBytes = 65536;
constexpr uint8_t kNightOnly = 0x20;
constexpr uint8_t kArenaDefaultShown = 0x2B;  // all times of day, fog
constexpr uint8_t kArenaShadow = 0x38;
// The low three bits of flags_f are ignored, so values from 0x38 to 0x3F pass as kArenaShadow.
constexpr uint8_t kArenaShadowFogMask = 0xF8;
constexpr uint8_t kStageShown = 0x02;
constexpr int32_t kDayHour = 10, kEveningHour = 18, kNightHour = 3;

// What this disc offers the checks: arena 6's first free placement.
struct Places {
    int32_t free_arena = -1;  // F: arena 6's first free placement
};

// One entry through the reader and the translation: 1 when it makes one props edit.
int resolves(const char* table, const char* key, const char* value, std::string* error) {
    char message[kErrorBytes];
    ModDataEditList edits;
    const int ok = selftest_text_entry(table, key, value, &edits, message, sizeof message);
    *error = message;
    return ok && edits.size() == 1 && edits[0].kind == kEditProps;
}

void format(SelftestReporter& report) {
    // Several entries sit on the upper edge of a range and have a partner in the refused table:
    // arena 49 against 50, prop 4095 against 4096, group 19 against 20.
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
        report.detail("(%s %s: %s)", g[0], g[1], error.c_str());
        all = false;
        break;
    }
    report.check(all, "format: every member of [props.arena.<id>] and [props.stage.<id>] resolves");
    // The fourth column is text that the reason must contain, so a refusal for an unrelated cause
    // is reported as a failure too.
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
        // Unlike the loop over the good entries, this one does not stop at the first failure, so
        // one run shows all wrong refusals.
        if (!resolves(b[0], b[1], b[2], &error) && error.find(b[3]) != std::string::npos) continue;
        report.detail("(%s %s = %s: \"%s\")", b[0], b[1], b[2], error.c_str());
        all = false;
    }
    report.check(all, "format: bad ids, members and values are refused with a reason");
}

// Entries j and j + 1 of an offset table are the start and end of piece j, so equal entries mean a
// piece of zero bytes. The table needs one entry more than it has pieces. A place without a table
// has no free piece.
bool piece_free(const uint32_t* table, int32_t j) { return table != nullptr && table[j] == table[j + 1]; }

// Both ends of the range are included, and -1 means that nothing is free or that the place has no
// table. This looks at empty pieces alone and does not ask props_placement_allowed.
int32_t first_free_placement(int32_t kind, int32_t id, int32_t from, int32_t last) {
    const uint32_t* t = scene_retail_offsets(kind, id);
    for (int32_t j = from; j <= last; ++j)
        if (piece_free(t, j)) return j;
    return -1;
}

void free_placements(SelftestReporter& report) {
    int32_t arena_listed = 0, stage_listed = 0;
    // Counting down lists the arenas before the stages and relies on kPropsArena being the larger
    // constant; with the order reversed the loop would not run and both totals would stay 0.
    for (int32_t kind = kPropsArena; kind >= kPropsStage; --kind) {
        const int32_t last = kind == kPropsArena ? kRetailArenaLast : kRetailStageLast;
        for (int32_t id = 0; id <= last; ++id) {
            const uint32_t* t = scene_retail_offsets(kind, id);
            std::string list;
            for (int32_t j = 0; j <= kLastListed; ++j)
                if (piece_free(t, j) && props_placement_allowed(kind, id, id, j, nullptr)) {
                    list += std::to_string(j) + " ";
                    ++(kind == kPropsArena ? arena_listed : stage_listed);
                }
            report.detail("%s %2d: free placements %s", kind == kPropsArena ? "arena" : "stage", id, list.c_str());
        }
    }
    // The free placements of a place are printed for reading, not compared. The check itself asks
    // for at least one in both kinds and one in arena 6, which the mod texts need.
    report.check(arena_listed > 0 && stage_listed > 0 && first_free_placement(kPropsArena, kArena, 0, kLastListed) >= 0,
                 "retail: the free placements of arenas 0-18 and stages 0-22 are listed");
}

Places survey() {
    Places p;
    p.free_arena = first_free_placement(kPropsArena, kArena, 0, kLastListed);
    // The monster checks need models 24 and 30; this line tells why they fail on a disc without them.
    bool monsters = true;
    for (const char* monster : {"monster:24", "monster:30"}) {
        PropAssetRef ref;
        char message[kErrorBytes];
        // Once one model fails to resolve or reads as empty, the other is not tried. The result
        // goes into the printed line alone and fails no check here.
        monsters = monsters && props_asset_resolve(monster, &ref, message, sizeof message) == 1 &&
                   !props_asset_read(ref).empty();
    }
    std::printf("[selftest]   props: arena %d's first free placement %d; stage %d with %s; missing piece %s; tree "
                "rings battle:%d:%d; monster models 24 and 30 %s\n",
                kArena, p.free_arena, kStage, kStageAsset, kMissingAsset, kRingArena, kRingPiece,
                monsters ? "on the disc" : "not on the disc");
    return p;
}

// The first message of the mod in the set's load order that contains piece, printed; count gets them all.
bool mod_says(const ModSet* set, const char* folder, const char* piece, int32_t* count = nullptr) {
    const int32_t mod = mods_find(set, folder);
    bool found = false;
    for (int32_t n = 0; mod >= 0 && n < mods_message_count(set, mod); ++n) {
        int32_t severity = 0;
        char text[kMessageBytes];
        if (!mods_message_get(set, mod, n, &severity, text, sizeof text) || !std::strstr(text, piece)) continue;
        if (!found) std::printf("[selftest]   %s: %s\n", folder, text);
        found = true;
        if (count == nullptr) break;
        ++*count;
    }
    return found;
}

// Conflicts belong to the set as a whole, not to one mod, so they are read by a plain index until
// mods_conflict_get returns 0.
bool conflict_says(const ModSet* set, const char* piece) {
    char text[kMessageBytes];
    for (int32_t n = 0; mods_conflict_get(set, n, text, sizeof text); ++n)
        if (std::strstr(text, piece)) {
            std::printf("[selftest]   conflict: %s\n", text);
            return true;
        }
    return false;
}

// The game's scene loader: slots 20 to 39 made where missing, the place's archive read
// again and the disc queue pumped once; the slot of the placement, when the load was queued.
const ModelSlot* load_scene_slot(int32_t kind, int32_t id, int32_t placement) {
    for (int32_t slot = kModelCharacterSlots; slot < kModelSlots; ++slot)
        if (model_slot(slot) == nullptr) model_slot_create(slot);
    const int32_t scene = kind == kPropsArena ? kSceneKindArena : kSceneKindStage;
    // A placement of -1, as first_free_placement returns for none, must be stopped here, or the
    // slot index below would fall into the character slots.
    if (placement < 0 || model_load_scene(scene, id, 1) != 1) return nullptr;
    dvd_pump();
    // The slot is returned whether or not the piece arrived, so callers ask piece_loaded before
    // they touch its root.
    return model_slot(kModelCharacterSlots + placement);
}

// Guards the helpers that read s.root->child without a test of their own. In the checks it
// therefore stands first in the && chain.
bool piece_loaded(const ModelSlot* s) { return s != nullptr && s->ready >= 0 && s->root != nullptr; }

// The models array ends with a null pointer; a slot without a scene or without the array counts as
// 0 sets.
int32_t model_sets(const ModelSlot& s) {
    int32_t n = 0;
    for (ModelSetDesc** set = s.scene != nullptr ? s.scene->models : nullptr; set != nullptr && *set != nullptr; ++set)
        ++n;
    return n;
}

// The first `copies` children of the root each carry a joint tree of their own, all made from one description.
bool copies_share_description(const ModelSlot& s, int32_t copies) {
    const SBL_JObj* first = s.root->child;
    if (first == nullptr || first->child == nullptr) return false;
    int32_t n = 0;
    for (const SBL_JObj* copy = first; copy != nullptr && n < copies; copy = copy->next, ++n) {
        const SBL_JObj* tree = copy->child;
        // The first copy is excluded from the pointer comparison because it would be compared with
        // itself and fail.
        if (tree == nullptr || tree->desc != first->child->desc || (copy != first && tree == first->child)) return false;
    }
    return n == copies;
}

// The root's children, each with exactly one display object on itself or below it.
bool copies_one_mesh_each(const ModelSlot& s, int32_t copies) {
    int32_t n = 0;
    for (const SBL_JObj* copy = s.root->child; copy != nullptr; copy = copy->next, ++n) {
        ModelTreeStats stats{};
        model_tree_walk(copy->child, stats);
        // The child's own display objects are added to those found below it. These three flags
        // mark joints whose union u does not hold a dobj list, so u.dobj must not be followed for
        // them.
        if (!(copy->flags & (JOBJ_INSTANCE | JOBJ_PATH_SPLINE | JOBJ_PARTICLES)))
            for (const SBL_DObj* d = copy->u.dobj; d != nullptr; d = d->next) ++stats.dobjs;
        if (stats.dobjs != 1) return false;
    }
    return n == copies;
}

// Searches siblings and children by pointer. An instance joint can itself be the match, but its
// child is not entered, so a joint reached just through an instance is not counted as held.
bool tree_holds(const SBL_JObj* tree, const SBL_JObj* joint) {
    for (const SBL_JObj* j = tree; j != nullptr; j = j->next) {
        if (j == joint) return true;
        if (!(j->flags & JOBJ_INSTANCE) && tree_holds(j->child, joint)) return true;
    }
    return false;
}

// Every joint that an envelope of the copy's skinned shapes names: counted, and each
// must lie in the copy's own tree.
struct SkinBinding {
    int32_t joints = 0;
    // Starts true and stays true when no envelope is found, so a model without skin would pass on
    // this flag alone. arena_groups therefore also asks for joints > 0.
    bool own = true;
};

// copy stays the same through the recursion as the tree to search in, while joint moves through
// it. A joint named by several envelopes is counted each time.
void skin_walk(const SBL_JObj* copy, const SBL_JObj* joint, SkinBinding& b) {
    for (const SBL_JObj* j = joint; j != nullptr; j = j->next) {
        if (j->flags & JOBJ_INSTANCE) continue;
        if (!(j->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES)))
            for (const SBL_DObj* d = j->u.dobj; d != nullptr; d = d->next)
                for (const SBL_PObj* p = d->pobj; p != nullptr; p = p->next) {
                    // The union of a shape holds an envelope list just for this kind; reading it
                    // for another kind would follow an unrelated pointer.
                    if ((p->flags & POBJ_KIND_MASK) != POBJ_ENVELOPE) continue;
                    for (const SBL_EnvelopeList* l = p->u.envelope_list; l != nullptr; l = l->next)
                        for (const SBL_Envelope* e = l->envelope; e != nullptr; e = e->next) {
                            ++b.joints;
                            // After the first foreign joint the flag stays false and the tree is
                            // not searched again.
                            b.own = b.own && tree_holds(copy, e->jobj);
                        }
                }
        skin_walk(copy, j->child, b);
    }
}

SkinBinding skin_of(const SBL_JObj* copy) {
    SkinBinding b;
    // The search starts at the copy's child because tree_holds follows next pointers. Started at
    // the copy itself, it would run on into the neighbouring copies and accept their joints as its
    // own.
    if (copy != nullptr) skin_walk(copy->child, copy->child, b);
    return b;
}

// Shown at the hours of the day, evening and night that the map clock gives.
void map_clock_visibility(int32_t slot, int32_t visible[3]) {
    const int32_t hours[3] = {kDayHour, kEveningHour, kNightHour};
    GameState& game = game_state();
    MapState& map = map_get_state();
    const auto scene = game.scene_cur;
    const uint8_t hour = map.clock[1];
    // The slot starts out shown, so a hidden result must come from props_update_visibility. The
    // results are stored in the order day, evening, night.
    model_set_visible(slot, 1);
    game.scene_cur = kSceneMap;
    for (int32_t i = 0; i < 3; ++i) {
        map.clock[1] = static_cast<uint8_t>(hours[i]);
        props_update_visibility();
        visible[i] = model_is_visible(slot);
    }
    game.scene_cur = scene;
    map.clock[1] = hour;
    // Run once more after the scene and the hour are put back, so that the models' visibility
    // follows the restored state and not the last hour tried.
    props_update_visibility();
}

// Model ids from kPropsModelIdFirst upward mark a placement filled by props; a missing row counts
// as not filled.
bool holds_prop(int32_t kind, int32_t id, int32_t j) {
    const ScenePlacement* row = scene_place_row(kind, id, j);
    return row != nullptr && row->model_id >= kPropsModelIdFirst;
}

int32_t prop_placements(int32_t kind, int32_t id) {
    int32_t n = 0;
    for (int32_t j = 0; j < kSceneryPieces; ++j) n += holds_prop(kind, id, j);
    return n;
}

// The caller owns the catalog and hands it to mods_catalog_free after the last set made from it is
// released.
ModCatalog* scan(const std::string& root, const char* folder) { return mods_scan((root + "/" + folder).c_str()); }

// Writes three groups. Props 0 to 29 name no group and form the first, props 40 to 44 are single
// parts in group 1, and props 50 and 51 are two copies of one monster in group 2. For n = 25 the
// loop gives piece 1 at [2500, 0, -1250], turned by 300.
std::string mod_a_text() {
    std::string t = "[props.arena.6]\ngroup.1.show = [false, false, true]\ngroup.1.fog = false\ngroup.1.shadow = true\n";
    char line[200];
    for (int32_t n = 0; n < kFirstGroupProps; ++n) {
        std::snprintf(line, sizeof line, "prop.%d.asset = \"battle:6:%d\"\nprop.%d.pos = [%d, 0, %d]\nprop.%d.rot = [0, %d, 0]\n",
                      n, n < kCopiesSharing ? 2 : 1, n, 100 * n, -50 * n, n, 12 * n);
        t += line;
    }
    // An uneven scale with a negative axis. Prop 29 uses piece 1, so it lies outside the 20
    // castles whose trees are compared.
    t += "prop.29.scale = [2, 1, -1]\n";
    for (int32_t k = 0; k < kCastleParts; ++k) {
        std::snprintf(line, sizeof line,
                      "prop.%d.asset = \"battle:6:2\"\nprop.%d.part = %d\nprop.%d.group = 1\nprop.%d.pos = [0, %d, 0]\n",
                      40 + k, 40 + k, k, 40 + k, 40 + k, 10 * k);
        t += line;
    }
    t += "prop.50.asset = \"monster:24\"\nprop.50.group = 2\nprop.51.asset = \"monster:24\"\nprop.51.group = 2\n"
         "prop.51.pos = [300, 0, 0]\n";
    return t;
}

void write_p(const SelftestModsContext& c, const Places& p) {
    selftest_write_text(c, "p/a/data/props.toml", mod_a_text().c_str());
    // Props 0 and 1 name assets that do not exist and are refused by the scan. The other three are
    // readable and fail later, when the set is planned: a part number too high, an occupied
    // placement without replace, and placement 19.
    const std::string b = std::string("[props.arena.6]\nprop.0.asset = \"") + kMissingAsset +
                          "\"\nprop.1.asset = \"rock.dat\"\nprop.2.asset = \"battle:6:2\"\nprop.2.part = 999\n"
                          "prop.3.asset = \"battle:6:0\"\nprop.3.group = 1\ngroup.1.place = 2\n"
                          "prop.4.asset = \"battle:6:0\"\nprop.4.group = 2\ngroup.2.place = 19\n";
    selftest_write_text(c, "p/b/data/props.toml", b.c_str());
    // Edits arena 6 without adding props, as the control case for the offset table and the archive
    // length.
    selftest_write_text(c, "p/c/data/arena.toml", "[arena.6]\nenv.0.fog_end = 5000.0\n");
    // Mods d and e get the same text, so both ask for one placement. If the survey found none, the
    // text says -1 and the checks that use it fail on their own test of free_arena.
    const std::string twin = "[props.arena.6]\nprop.0.asset = \"battle:6:0\"\ngroup.0.place = " +
                             std::to_string(p.free_arena) + "\n";
    selftest_write_text(c, "p/d/data/props.toml", twin.c_str());
    selftest_write_text(c, "p/e/data/props.toml", twin.c_str());
    const std::string stage =
        "[props.stage." + std::to_string(kStage) + "]\nprop.0.asset = \"" + kStageAsset + "\"\n";
    // Mod f leaves the placement open and hides its group by day; mod g asks for placement 0 and
    // replaces what is there.
    selftest_write_text(c, "p/f/data/props.toml",
                        (stage + "prop.0.pos = [100, 0, 100]\ngroup.0.show = [false, true, true]\n").c_str());
    selftest_write_text(c, "p/g/data/props.toml", (stage + "group.0.place = 0\ngroup.0.replace = true\n").c_str());
}

void scan_refusals(SelftestReporter& report, const ModCatalog* catalog) {
    int32_t count = 0;
    ModInfo info{};
    for (int32_t n = 0; n < mods_catalog_count(catalog); ++n) {
        if (!mods_catalog_get(catalog, n, &info) || std::strcmp(info.folder, "b") != 0) continue;
        int32_t severity = 0;
        char text[kMessageBytes];
        for (int32_t m = 0; mods_catalog_message(catalog, n, m, &severity, text, sizeof text); ++m) {
            if (severity != kRefused || (!std::strstr(text, kMissingAsset) && !std::strstr(text, "rock.dat does not exist")))
                continue;
            std::printf("[selftest]   b: %s\n", text);
            ++count;
        }
    }
    // Exactly two lines must match, one for the missing piece and one for the missing file, so a
    // repeated message fails as well.
    report.check(count == 2, "scan: an asset the disc does not have and a missing file are refused");
}

// Ties a group's placement to its model id, so that the scene loader and props_model_info can be
// asked about the same group.
struct Recorded {
    int32_t placement;
    uint32_t model_id;
};

// Arena 6's three groups of mod "a": placements, flags, the combined models as the game loads them.
void arena_groups(SelftestReporter& report, const ModCatalog* catalog, const Places& p) {
    ModSet* set = mods_resolve(catalog, "a|b", "c|d|e|f|g", 1);
    // These messages already belong to the resolved set, so they are read before anything is
    // installed.
    report.check(mod_says(set, "b", "part 999") && mod_says(set, "b", "holds a piece") &&
                     mod_says(set, "b", "placement 19"),
                 "plan: a part the asset lacks, a placement that holds a piece (no replace) and a battle's placement "
                 "19 are left out with a line");
    mods_install(set);
    Recorded rec[kGroups] = {};
    int32_t recorded = 0;
    // The scan goes upward and stops at kGroups, so rec cannot overflow and its order is that of
    // the placements. The checks below take this as the order of the groups in the mod's text.
    for (int32_t j = 0; j < kSceneryPieces && recorded < kGroups; ++j)
        if (holds_prop(kPropsArena, kArena, j)) rec[recorded++] = {j, scene_place_row(kPropsArena, kArena, j)->model_id};
    report.check(recorded == kGroups && p.free_arena >= 0 && rec[0].placement == p.free_arena,
                 "install: arena 6's three groups take free placements, the first free one first");
    // Stays null unless all three groups were found, so a failed install ends in failed checks and
    // not in reading a missing row.
    const ScenePlacement* first = recorded == kGroups ? scene_place_row(kPropsArena, kArena, rec[0].placement) : nullptr;
    const ScenePlacement* second = recorded == kGroups ? scene_place_row(kPropsArena, kArena, rec[1].placement) : nullptr;
    report.check(first != nullptr && second != nullptr && second->flags_e == kNightOnly &&
                     (second->flags_f & kArenaShadowFogMask) == kArenaShadow && first->flags_e == kArenaDefaultShown,
                 "install: a group's times of day, fog and shadow become the placement's flags (night only, no fog, "
                 "shadow; the default all, fog)");
    int32_t props = 0, assets = 0;
    uint32_t model_bytes = 0;
    // If nothing was recorded the call is skipped and the outputs stay 0, which the comparison
    // below then rejects.
    const bool stats = recorded > 0 && props_model_info(rec[0].model_id, &props, &assets, &model_bytes);
    report.check(stats && props == kFirstGroupProps && assets == kFirstGroupAssets,
                 "plan: 30 props of the first group use 2 shared assets");

    const ModelSlot* castles = recorded == kGroups ? load_scene_slot(kPropsArena, kArena, rec[0].placement) : nullptr;
    report.check(piece_loaded(castles) && model_sets(*castles) >= kFirstGroupProps &&
                     copies_share_description(*castles, kCopiesSharing),
                 "loader: the combined model loads; one model set per prop; the 20 castles are 20 joint trees of one "
                 "shared description");
    // Read after the install, but the difference between entries 2 and 3 is still the size of the
    // castle, piece 2. If that were 100000 bytes, the model would have to stay below 150000, where
    // 20 separate copies would need 2000000.
    const uint32_t* live = g_arena_scene_offsets[kArena];
    const uint32_t castle = live[3] - live[2];
    report.check(castles != nullptr && model_bytes < castle * 3 / 2,
                 "plan: the castle's bytes are in the combined model once (20 copies, the model smaller than two "
                 "castles)");
    report.check(castles != nullptr, "loader: the group's animation set is measured");

    const ModelSlot* parts = recorded == kGroups ? load_scene_slot(kPropsArena, kArena, rec[1].placement) : nullptr;
    report.check(piece_loaded(parts) && copies_one_mesh_each(*parts, kCastleParts),
                 "loader: a part is one mesh (5 single meshes of the castle, one DObj each)");
    const ModelSlot* pair = recorded == kGroups ? load_scene_slot(kPropsArena, kArena, rec[2].placement) : nullptr;
    const SBL_JObj* one = piece_loaded(pair) ? pair->root->child : nullptr;
    const SkinBinding a = skin_of(one);
    const SkinBinding b = skin_of(one != nullptr ? one->next : nullptr);
    // Equal counts alone would also hold if both copies were bound to the first one's joints; the
    // own flags rule that out.
    report.check(one != nullptr && one->next != nullptr && a.joints > 0 && a.own && b.own && a.joints == b.joints,
                 "loader: two copies of a skinned monster: each copy's skin binds its own joints");
    // The set is taken out of use before it is released, the order kept wherever a set was
    // installed.
    mods_install(nullptr);
    mods_set_release(set);
}

void placed(SelftestReporter& report, const std::string& root, const Places& p) {
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    uint32_t arena_disc[kSceneOffsetCount], stage_disc[kSceneOffsetCount] = {};
    // Both offset tables are copied before the first install. These copies are what the uninstall
    // checks compare against, so no set may be active at this point.
    std::memcpy(arena_disc, g_arena_scene_offsets[kArena], sizeof arena_disc);
    std::memcpy(stage_disc, g_stage_scene_offsets[kStage], sizeof stage_disc);
    write_p(c, p);
    ModCatalog* catalog = scan(root, "p");
    scan_refusals(report, catalog);

    // The first list holds the mod under test and the second the remaining folders of the same
    // catalog.
    ModSet* set = mods_resolve(catalog, "c", "a|b|d|e|f|g", 1);
    mods_install(set);
    report.check(std::memcmp(g_arena_scene_offsets[kArena], arena_disc, sizeof arena_disc) == 0 &&
                     mods_file_length(kArenaArchive, kLengthProbe) == kLengthProbe,
                 "a mod without props: arena 6's offset table and archive are the disc's");
    mods_install(nullptr);
    mods_set_release(set);

    arena_groups(report, catalog, p);
    report.check(std::memcmp(g_arena_scene_offsets[kArena], arena_disc, sizeof arena_disc) == 0,
                 "uninstall: arena 6's offset table is the disc's again");

    set = mods_resolve(catalog, "d|e", "a|b|c|f|g", 1);
    report.check(conflict_says(set, "both ask for placement"),
                 "conflict: two mods asking for one placement get a line, and both groups are placed");
    mods_install(set);
    // Two filled placements show that the second group moved elsewhere and was not dropped or
    // merged; one of the two must be the placement that both asked for.
    report.check(prop_placements(kPropsArena, kArena) == 2 && p.free_arena >= 0 &&
                     holds_prop(kPropsArena, kArena, p.free_arena),
                 "conflict: both mods' groups are placed (their props add up)");
    mods_install(nullptr);
    mods_set_release(set);

    set = mods_resolve(catalog, "f|g", "a|b|c|d|e", 1);
    mods_install(set);
    int32_t h = 0;
    // Starts at 1 because placement 0 belongs to the replacing group. If several match, the
    // highest wins, and h stays 0 when none does, which leaves row null.
    for (int32_t j = 1; j < kSceneryPieces; ++j)
        if (holds_prop(kPropsStage, kStage, j)) h = j;
    const ScenePlacement* row = h >= 1 ? scene_place_row(kPropsStage, kStage, h) : nullptr;
    report.check(holds_prop(kPropsStage, kStage, 0) && h <= kStageLastFree && row != nullptr &&
                     row->flags_e == kStageShown,
                 "stage: a replacing group takes the ground's placement, the other the first free one (shown by day "
                 "for the map)");
    // The starting values are the reverse of what is expected, so the check fails if the slot
    // could not be loaded and the clock was not tried.
    int32_t visible[3] = {1, 0, 0};
    const ModelSlot* shown = row != nullptr ? load_scene_slot(kPropsStage, kStage, h) : nullptr;
    if (shown != nullptr) map_clock_visibility(kModelCharacterSlots + h, visible);
    report.check(piece_loaded(shown) && !visible[0] && visible[1] && visible[2],
                 "stage: the map hides the group by day and shows it in the evening and at night");
    mods_install(nullptr);
    mods_set_release(set);
    report.check(std::memcmp(g_stage_scene_offsets[kStage], stage_disc, sizeof stage_disc) == 0,
                 "uninstall: stage 0's offset table is the disc's again");
    mods_catalog_free(catalog);
}

// Spaces the props along the x axis: with a step of 20, prop 17 stands at [340, 0, 0]. No group is
// named in the text.
std::string numbered_props(const char* table, const char* asset, int32_t count, int32_t step) {
    std::string t = std::string("[") + table + "]\n";
    char line[160];
    for (int32_t n = 0; n < count; ++n) {
        std::snprintf(line, sizeof line, "prop.%d.asset = \"%s\"\nprop.%d.pos = [%d, 0, 0]\n", n, asset, n, step * n);
        t += line;
    }
    return t;
}

void limits(SelftestReporter& report, const std::string& root) {
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    selftest_write_text(c, "l/many/data/props.toml", numbered_props("props.arena.6", "battle:6:0", kManyProps, 1).c_str());
    selftest_write_text(c, "l/mons/data/props.toml",
                        numbered_props("props.arena.7", "monster:30", kMonsterProps, 20).c_str());
    selftest_write_text(c, "l/budget/data/props.toml",
                        "[props.arena.6]\nprop.0.asset = \"battle:6:0\"\nprop.1.asset = \"battle:6:2\"\n"
                        "prop.1.group = 1\n");
    ModCatalog* catalog = scan(root, "l");
    ModSet* set = mods_resolve(catalog, "many|mons", "budget", 1);
    // mod_says adds to these. The expected numbers are what exceeds the limits: 520 - 512 = 8
    // props and 18 - 16 = 2 monsters. The set is not installed, since the messages come with the
    // plan.
    int32_t many = 0, mons = 0;
    mod_says(set, "many", "props, the limit", &many);
    report.checkf(many == kManyProps - kPropsPerPlace,
                  "limits: past 512 props on a place, each extra prop is left out with a line (%d of 520)", many);
    mod_says(set, "mons", "monster props, the limit", &mons);
    report.checkf(mons == kMonsterProps - kMonsterPropsPerPlace,
                  "limits: past 16 monster props on a place, each extra monster is left out with a line (%d of 18)",
                  mons);
    mods_set_release(set);

    const uint32_t* disc = scene_retail_offsets(kPropsArena, kArena);
    // Entry kSceneryPieces is the end of the last piece, so it gives the size of the retail
    // archive before props are added.
    const uint32_t budget = disc[kSceneryPieces] + kBudgetRoomBytes;
    // Has to come before mods_resolve, because the plan made there decides which groups fit.
    props_scene_buffer_limit_set(budget);
    set = mods_resolve(catalog, "budget", "many|mons", 1);
    report.check(mod_says(set, "budget", "pass the scene buffer"),
                 "budget: a group past the scene buffer is left out with a line, the small one is placed");
    mods_install(set);
    const int64_t length = mods_file_length(kArenaArchive, 0);
    report.check(prop_placements(kPropsArena, kArena) == 1 && length >= 0 && length <= int64_t{budget},
                 "budget: the place's archive stays within the budget (one group placed)");
    mods_install(nullptr);
    // The limit is global, so it is set back to 0 here and the small test budget does not reach
    // display_lists.
    props_scene_buffer_limit_set(0);
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// The display lists are charged per prop even though the 60 rings name one asset. As 47 fit into 8
// MB, a ring costs roughly 170 KB, and the remaining 13 must each leave a message.
void display_lists(SelftestReporter& report, const std::string& root) {
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    const std::string table = "props.arena." + std::to_string(kRingArena);
    const std::string ring = "battle:" + std::to_string(kRingArena) + ":" + std::to_string(kRingPiece);
    selftest_write_text(c, "h/heavy/data/props.toml",
                        numbered_props(table.c_str(), ring.c_str(), kHeavyProps, 10).c_str());
    ModCatalog* catalog = scan(root, "h");
    ModSet* set = mods_resolve(catalog, "heavy", "", 1);
    int32_t count = 0;
    mod_says(set, "heavy", "MB of display lists", &count);
    report.checkf(count == kHeavyLeftOut,
                  "budget: past 8 MB of display lists on a place, each extra prop is left out with a line (%d of 60 "
                  "tree rings)",
                  count);
    mods_set_release(set);
    mods_catalog_free(catalog);
}

}  // namespace

// Returns the number of failed checks, or 1 if the fixture folder cannot be prepared, in which
// case nothing else runs.
int selftest_props() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "props", "props", root, sizeof root)) return 1;
    // Takes out any set that is already installed, so that the copies of the offset tables made in
    // placed show the disc's values.
    mods_install(nullptr);
    format(report);
    free_placements(report);
    const Places places = survey();
    placed(report, root, places);
    limits(report, root);
    display_lists(report, root);
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] props: %d failure(s)\n", report.failures());
    return report.failures();
}
