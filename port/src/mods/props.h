#pragma once
// Props of mods: models placed on a map stage or in a battle arena, written in
// [props.arena.<id>] and [props.stage.<id>] sections. Their entries and assets
// are checked when a mod's data is read; the plan gathers them into groups, each
// built into one combined model that fills one scenery placement of its place.
//
// Threads: everything runs on the main thread except props_model_read, which the
// record reader calls on the disc worker thread. The installed plan and the
// model cache are guarded by one lock; a plan stays alive while a reader still
// builds from it, and a model built from a plan that was replaced meanwhile is
// never cached.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "port/src/gamedata/prop_archive.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/scenery_piece.h"

struct ModData;
struct ScenePlacement;

constexpr int32_t kPropNumberMax = 4095;
constexpr int32_t kPropGroupsMax = 20;
constexpr int32_t kPropsPerPlace = 512;
constexpr int32_t kMonsterPropsPerPlace = 16;
constexpr int32_t kPropMeshesPerPlace = 2048;
constexpr int32_t kPropJointsPerPlace = 8192;
constexpr uint64_t kPropDisplayListBytesPerPlace = 0x800000;
constexpr uint32_t kPropsModelIdFirst = 10001;
constexpr uint32_t kPropsModelIdLast = 65000;
constexpr uint32_t kPieceProps = 100;  // a placement a props group fills
constexpr int32_t kPropsModelCache = 4;

enum PropsPlaceKind : int32_t { kPropsStage = 0, kPropsArena = 1 };

enum PropsMember : int32_t {
    kPropAsset = 0,
    kPropPart = 1,
    kPropPos = 2,
    kPropRot = 3,
    kPropScale = 4,
    kPropGroup = 5,
    kGroupPlace = 6,
    kGroupReplace = 7,
    kGroupShow = 8,
    kGroupFog = 9,
    kGroupShadow = 10,
};

struct PropRecord {
    int32_t number = 0;
    int32_t asset = -1;
    int32_t part = -1;
    float pos[3] = {};
    float rot[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t group = 0;
};

struct PropAssetRef {
    std::string text;
    uint32_t file = 0;
    char archive[kSceneArchivePathBytes] = {};
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t monster = 0;
    int32_t state = 0;  // 0 not read, 1 good, -1 bad
    PropAssetInfo info{};
    // A file's bytes with its texture references filled, kept from the plan's build so
    // that the disc worker never fills texture references itself.
    std::shared_ptr<const std::vector<uint8_t>> filled;
    std::string fill_error;  // why they could not be filled
};

struct PropsGroup {
    int32_t number = 0;
    int32_t mod = -1;
    std::string mod_name;
    int32_t place = -1;
    uint32_t replace = 0;
    uint32_t show[3] = {1, 1, 1};  // day, evening, night
    uint32_t fog = 1;
    uint32_t shadow = 0;
    std::vector<PropRecord> props;
    std::vector<int32_t> assets;
    uint32_t model_size = 0;
    int32_t built = 0;
    int32_t placement = -1;
    uint32_t model_id = 0;
};

struct PropsPlace {
    int32_t kind = kPropsStage;
    int32_t id = 0;
    std::vector<PropsGroup> groups;
    int32_t placed = 0;
    uint64_t display_list_bytes = 0;
    uint32_t offsets[kSceneOffsetCount] = {};
};

struct PropsPlan {
    std::vector<PropsPlace> places;
    std::vector<PropAssetRef> assets;
};

// One placement of a place's scene: a piece of scenery, or a props group (kind kPieceProps).
struct SceneSource {
    SceneryPiece piece;
    int32_t mod = -1;
    uint32_t model_id = 0;
};

// (context, mod or -1, severity, text).
using PropsSinkFn = void (*)(void* context, int32_t mod, int32_t severity, const char* text);

int props_entry_add(const std::vector<std::string>& parts, const TomlValue& value, ModDataEditList* edits, char* text,
                    size_t size);
// 1 a reference resolved, 0 a bad reference (reason), -1 not a reference.
int props_asset_resolve(const char* text, PropAssetRef* out, char* message, size_t size);
int props_asset_check(const char* final_mod, const char* mod_folder, ModDataEdit* edit, char* message, size_t size);
std::vector<uint8_t> props_asset_read(const PropAssetRef& asset);

// (context, mod, place kind, place id): whether the mod's props may stand in the place.
using PropsPlaceFn = bool (*)(void* context, int32_t mod, int32_t kind, int32_t id);

// Edits that `usable` (when given) turns down for their mod and place are passed over, unbuilt.
PropsPlan* props_plan_build(const ModData* data, PropsSinkFn sink, void* context, PropsPlaceFn usable = nullptr);
int32_t props_plan_place_count(const PropsPlan* plan);
void props_plan_place_key(const PropsPlan* plan, int32_t i, int32_t* kind, int32_t* id);
// The place's id and its like arena (a new arena's like, else the id itself).
int props_placement_allowed(int32_t kind, int32_t id, int32_t like, int32_t placement, const char** reason);
int props_place_groups(PropsPlan* plan, int32_t place, int32_t like, const SceneSource in[kSceneryPieces],
                       SceneSource out[kSceneryPieces], uint32_t offsets[kSceneOffsetCount], PropsSinkFn sink,
                       void* context);
void props_plan_free(PropsPlan* plan);
uint32_t props_model_id_next();
void props_scene_buffer_limit_set(uint32_t bytes);
// The combined model of a group, built from its assets; empty with the reason on failure.
std::vector<uint8_t> props_group_model_build(const PropsPlan& plan, const PropsPlace& place, const PropsGroup& group,
                                             char* reason, size_t size);

// The installed plan (props_install.cpp).
void props_install(std::shared_ptr<const PropsPlan> plan);
void props_uninstall();
size_t props_model_read(uint32_t model_id, uint64_t offset, void* buffer, size_t length);
const PropsGroup* props_group_find(uint32_t model_id, const PropsPlace** place);
int props_model_info(uint32_t model_id, int32_t* props, int32_t* assets, uint32_t* size);
uint32_t* scene_offsets_table(int32_t arena, int32_t id);
ScenePlacement* scene_place_row(int32_t arena, int32_t id, int32_t placement);
// The installed props as mod sections, at the end of --dump-data's new_content.toml.
void props_dump(std::FILE* file);
// Per game tick after the scene update: the props of map stages by the map clock,
// after the two traces.
void props_update_visibility();
// PORT_PROPS_TRACE: each props model a scenery slot newly holds, with its copies.
void props_trace();
// PORT_SCENE_ANIM_TRACE: on the map, every 30th call, where each scenery slot's animation is.
void scene_anim_trace();
