#pragma once
// The game's data records as its tables hold them in memory (host byte order,
// host bit-field order: the first declared field of a unit in its low bits).
#include <cstdint>

#include "port/core/src/game/data/game_ids.h"

struct MonsterAbility {
    uint8_t req_level;
    uint8_t kind;
    uint16_t value;
};

struct MonsterSpecial {
    uint8_t req_level;
    uint8_t target_kind;
    uint8_t target_mode;
    uint8_t eff_up;
    uint16_t eff_val;
    uint16_t eff_val2;
};

struct MonsterDef {
    uint8_t class_growth;   // class_id bits 0..3, growth_class bits 4..7
    uint8_t slot_energy;    // slot_mask bits 0..3, energy bits 4..7
    uint8_t move_speed;     // move_kind bits 0..3, speed bits 4..7
    uint8_t size_class;
    uint8_t luck;
    uint8_t initiative;
    uint8_t aff[3];
    uint8_t unk9;
    uint16_t book_order;
    uint16_t alpha_order;
    uint16_t fx;            // fx_module bits 0..11, fx_arg bits 12..15
    uint16_t base_hp;
    uint16_t base_atk;
    uint16_t base_def;
    uint16_t size_x;
    uint16_t size_y;
    uint16_t size_z;
    uint16_t anim_win[2][2];
    MonsterAbility battle_art;
    MonsterSpecial special;
    MonsterAbility ability[3];
};
static_assert(sizeof(MonsterDef) == 60);

struct MarshalDef {
    uint8_t growth_battle;  // growth_class bits 0..3, battle_power bits 4..7
    uint8_t life_action;    // life_power bits 0..3, action_power bits 4..7
    uint8_t aff[3];
    uint8_t unk5;
    uint8_t ability_level;
    uint8_t ability;
    uint8_t unk8[2];
};
static_assert(sizeof(MarshalDef) == 10);

struct SkillDef {
    uint8_t unk0;
    uint8_t category_target;  // category bits 0..3, target_mode bits 4..7
    uint8_t effect;
    uint8_t sub_effect;
    uint16_t value;
    uint16_t value2;
    uint16_t stock_price;     // start_stock bit 0, price bits 1..15
    uint16_t refill_uses;     // refill_price bits 0..12, max_uses bits 13..15
    uint16_t fx;              // fx_module bits 0..11, fx_arg bits 12..15
};
static_assert(sizeof(SkillDef) == 14);

struct UnitMonster {
    uint8_t level;
    uint8_t pad1;
    uint16_t id;
    uint8_t skill[3];
    uint8_t pad7;
};

// A unit: a mission's enemy, a story's start unit, a debug duel's foe.
struct StartUnitDef {
    uint8_t marshal_level;
    uint8_t marshal;
    UnitMonster monster[3];
};
static_assert(sizeof(StartUnitDef) == 26);

struct MissionDef {
    uint8_t stage;
    uint8_t deploy_max;
    uint16_t allowed;
    uint16_t required;
    StartUnitDef enemy[8];
};
static_assert(sizeof(MissionDef) == 214);

struct DebugDuelDef {
    uint8_t scene_arg;
    uint8_t variant;
    StartUnitDef foe;
};
static_assert(sizeof(DebugDuelDef) == 28);

struct ScenePlacement {
    uint16_t model_id;
    int16_t pos[3];
    int16_t rot_deg[3];
    uint8_t flags_e;
    uint8_t flags_f;
    uint32_t joint_mask[3];
};
static_assert(sizeof(ScenePlacement) == 28);

struct SceneLight {
    uint8_t flags;
    uint8_t color[4];
    uint8_t pad5[3];
    float pos[3];
    float interest[3];
    uint32_t desc[6];
};
static_assert(sizeof(SceneLight) == 56);

struct SceneEnv {
    uint8_t fog_type;
    uint8_t fog_color[4];
    uint8_t pad5[3];
    float fog_start;
    float fog_end;
    SceneLight light[8];
};
static_assert(sizeof(SceneEnv) == 464);

struct StageDef {
    ScenePlacement place[20];
    SceneEnv env[3];
};
static_assert(sizeof(StageDef) == 1952);

// One base of a stage: where it stands, its size and kind (255: no base).
struct StageBaseDef {
    float x, y, z;
    uint8_t radius;  // tens of map units
    uint8_t kind;
    int16_t angle;   // degrees
};
static_assert(sizeof(StageBaseDef) == 16);
constexpr int32_t kStageBases = 8;
constexpr uint8_t kStageBaseNone = 0xFF;

struct ArenaDef {
    ScenePlacement place[20];
    SceneEnv env[3];
    float cam_pos_a[10][3][3];
    float cam_pos_b[5][3];
    float cam_pos_c[5][3];
    uint16_t cursor_mask[3];
    uint16_t cursor_mask_b;
    uint16_t cursor_mask_c;
    uint16_t pad2442;
    float cam_max;
};
static_assert(sizeof(ArenaDef) == 2448);

// The three blank stage records that follow the 27 stages in the stage table.
struct BlankStageEntry {
    uint16_t id;
    uint8_t bytes[10];
    float value[3];
};
static_assert(sizeof(BlankStageEntry) == 24);

struct BlankStageDef {
    BlankStageEntry entry[16];
    BlankStageEntry extra[4];
    SceneEnv env[3];
};
static_assert(sizeof(BlankStageDef) == 1872);

constexpr int32_t kMarshalCount = 57;
constexpr int32_t kSkillCount = 61;
constexpr int32_t kArenaCount = 20;
constexpr int32_t kStageCount = 27;
constexpr int32_t kBlankStageCount = 3;
constexpr int32_t kStoryCount = 3;
constexpr int32_t kMissionRows = 101;
constexpr int32_t kMissionRoom = 16;
constexpr int32_t kStartUnitCount = 30;
constexpr int32_t kDebugDuelCount = 20;
constexpr int32_t kSkillNameBytes = 48;
constexpr int32_t kCardNumberEntries = 10001;
