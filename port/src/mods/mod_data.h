#pragma once
// Entry translation: one `key = value` entry of a mod's data file becomes checked
// data edits (a member of a game record, a text message, event scripts), each
// with the dotted path of the change, or one refusal sentence. Also the text
// entries and a mod's own lines (messages 0x4000 to 0x7FFF). No shared state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/mods/moddata_schema.h"
#include "port/src/mods/toml_reader.h"

constexpr size_t kModDataPathMax = 111;
constexpr size_t kModDataFullPathMax = 399;
constexpr int32_t kModDataPathParts = 20;
constexpr int64_t kModDataIdLimit = 0x1000000;
constexpr int32_t kOwnLineFirst = 0x4000;
constexpr int32_t kOwnLineLast = 0x7FFF;
constexpr int32_t kTextControlMessages = 4;
constexpr int32_t kGlyphCodesMax = 255;
constexpr int32_t kGlyphCodeMax = 0x3FFF;
constexpr float kModFloatMax = 3e38f;

enum ModDataEditKind : int32_t {
    kEditMember = 0,
    kEditText = 1,
    kEditEvents = 2,
    kEditNewMonster = 3,
    kEditMission = 6,
    kEditNewStage = 7,
    kEditSkinMember = 4,
    kEditSkinSelection = 5,
    kEditNewArena = 8,
    kEditProps = 9,
    kEditEnemyRoute = 10,
};

enum NewStageMember : int32_t {
    kStageDonor = 0,
    kStageScenery = 1,
    kStageVanilla = 2,
    kStageTerrainCells = 3,
    kStageTerrainHeights = 4,
};

enum NewArenaMember : int32_t {
    kArenaDonor = 0,
    kArenaScenery = 1,
    kArenaLike = 2,
};

enum ModSkinMember : int32_t {
    kSkinTexture = 0,
    kSkinTint = 1,
    kSkinHue = 2,
    kSkinTintScreen = 3,
    kSkinBasic = 4,
    kSkinSpecial = 5,
    kSkinTintModels = 6,
};

enum NewMonsterMember : int32_t {
    kNewMonsterDonor = 0,
    kNewMonsterId = 1,
    kNewMonsterModel = 2,
    kNewMonsterPicture = 3,
};

enum MissionMember : int32_t {
    kMissionScript = 0,
    kMissionKey = 1,
    kMissionIconX = 2,
    kMissionIconY = 3,
    kMissionIconImage = 4,
};

constexpr size_t kSkinNameMax = 47;
constexpr int32_t kSkinTextureMax = 65;
constexpr double kSkinHueMax = 180.0;
constexpr int32_t kStageDonorLast = 26;
constexpr int32_t kStageVanillaLast = 22;
constexpr int32_t kTerrainEntriesMax = 4096;
constexpr int32_t kNewArenaIdFirst = 19;
constexpr int32_t kNewArenaIdLast = 49;
constexpr int32_t kArenaDonorLast = 18;
constexpr int32_t kArenaLikeLast = 19;

struct ModDataEdit {
    int32_t kind = kEditMember;
    const ModDataMember* member = nullptr;
    uint8_t* target = nullptr;
    int64_t value = 0;
    double number = 0.0;
    std::string text;
    std::vector<uint16_t> codes;
    int32_t wide = 0;
    std::vector<uint8_t> bytes;
    std::string path;
    int32_t skin_member = 0;       // kind 4
    int32_t skin_texture = 0;      // kind 4, texture: the image it replaces
    std::string skin_name;         // kind 4
    std::string new_monster_key;   // edits of a [new_monster.<key>] section
    int32_t new_monster_member = -1;  // kind 3: NewMonsterMember
    int32_t monster_text_slot = -1;   // a new monster's text: which of its eight
    int32_t mission_member = -1;      // kind 6: MissionMember
    int32_t icon = -1;                // kind 6 icon members: the icon, 20 to 31, and its value
    int32_t icon_value = 0;
    std::string script_name;          // kind 6 script: "<mod folder>/<path>" in lower case, the default key
    std::string script_file;          // kind 6 script: the path inside the mod's folder, as the entry gave it
    uint64_t arena_mask = 0;
    int32_t stage_id = -1;            // edits of a [new_stage.<id>] section
    int32_t stage_member = -1;        // kind 7: NewStageMember; its terrain rectangles in `bytes`
    int32_t arena_id = -1;            // edits of a [new_arena.<id>] section
    int32_t arena_member = -1;        // kind 8: NewArenaMember
    int32_t piece = -1;               // kind 7 and 8 scenery: the placement it fills
    std::string route_mission;        // kind 10: the mission as written, in lower case
    int32_t route_unit = -1;          // kind 10: the enemy unit, its route and member
    int32_t route_number = -1;
    int32_t route_member = -1;
    int32_t props_place_kind = -1;    // kind 9: stage 0 or arena 1, its id, the prop or group number
    int32_t props_place_id = -1;
    int32_t props_index = -1;
    int32_t props_member = -1;
    float props_values[3] = {};
    int32_t line = 0;
    std::string file;
    std::string written;              // the entry's table and key as the mod wrote them (mission.azmer.22.script)
};

using ModDataEditList = std::vector<ModDataEdit>;

// A route whose points entry a mod's data refused: its weight, after and start are
// not refused a second time for want of points.
struct RefusedRoutePoints {
    std::string mission;  // in lower case, as an edit's route_mission
    int32_t unit = -1;
    int32_t number = -1;
    int32_t mod = -1;     // the mod's load-order index, once merged
};

int moddata_add_entry(const char* table, const char* key, const TomlValue& value, ModDataEditList* edits,
                      char* error, size_t error_size);
std::vector<std::string> moddata_split_path(const char* path);
bool moddata_parse_id(const char* text, long* out);
int32_t moddata_story_name(const char* text);
// The current value of the element a full path names (monster.5.base_hp).
bool moddata_read_path(const char* path, int64_t* integer, double* number);
bool moddata_is_own_line_edit(const ModDataEdit& edit);
// Where an edit was written, ahead of the sentences about it: "data/<file> line <n>: " (empty when
// it comes from no file).
std::string moddata_edit_where(const ModDataEdit& edit);
// An edit as the sentences about it name it: as the mod wrote it, else by its path.
const char* moddata_edit_name(const ModDataEdit& edit);
// What refusing an edit costs beyond the edit itself, as a tail for the refusal ("; without a
// script, mission a23 is not added, ..."), or empty.
std::string moddata_refusal_cost(const ModDataEdit& edit);
// 1 when a scenery edit names a disc piece ("local:..." or "battle:...") rather than a file.
bool moddata_scenery_is_reference(const std::string& text);
// 1 when a name can name an effect skin, else 0 with the reason.
int moddata_skin_name_check(const char* name, char* reason, size_t reason_size);
