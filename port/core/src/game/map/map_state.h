#pragma once
// The map scene's state: the one MapState record, the 24 map object records (16
// units, then the 8 bases) and the 8 MapBase records. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/hud/hud_sprites.h"

struct BattleUnit;

constexpr int32_t kMapSlots = 8;
constexpr int32_t kMapUnits = 16;
constexpr int32_t kMapBases = 8;
constexpr int32_t kMapRecords = kMapUnits + kMapBases;
constexpr int32_t kMapFirstBaseRecord = kMapUnits;
constexpr uint8_t kMapNone = 255;

// MapState.flags
constexpr uint32_t kMapPaused = 1u << 0;
constexpr uint32_t kMapBattleStart = 1u << 10;
constexpr uint32_t kMapWonBranch = 1u << 11;
constexpr uint32_t kMapMissionOver = 1u << 12;
constexpr uint32_t kMapNight = 1u << 20;
constexpr uint32_t kMapScriptCamera = 1u << 24;
constexpr uint32_t kMapMissionWon = 1u << 29;
constexpr uint32_t kMapSkyResync = 1u << 30;
constexpr uint32_t kMapEntered = 1u << 31;

// MapState.events
constexpr uint32_t kMapFacilityEvent = 1u << 11;

// Map modes that hold the units' logic.
constexpr uint32_t kMapModeIdle = 0;
constexpr uint32_t kMapModeList = 1;
constexpr uint32_t kMapModeBase = 2;
constexpr uint32_t kMapModeScript = 3;
constexpr uint32_t kMapModeEnding = 4;
constexpr uint32_t kMapModeEngage = 9;
constexpr uint32_t kMapModeDebug = 999;

// Popup and overlay flags.
constexpr uint32_t kHudShown = 1u << 0;
constexpr uint32_t kHudFadeOut = 1u << 14;
constexpr uint32_t kHudFadeIn = 1u << 15;
constexpr uint32_t kHudOpening = kHudShown | kHudFadeOut;

// MapUnit.flags
constexpr uint32_t kUnitOnMap = 1u << 0;
constexpr uint32_t kUnitMoving = 1u << 1;
constexpr uint32_t kUnitReaim = 1u << 2;
constexpr uint32_t kUnitAtBase = 1u << 3;
constexpr uint32_t kUnitDefeated = 1u << 4;
constexpr uint32_t kUnitSortie = 1u << 5;
constexpr uint32_t kUnitPushed = 1u << 18;

constexpr uint8_t kTerrainImpassable = 99;
constexpr int32_t kRingPoints = 32;

struct MapBase {
    Vec pos;
    int16_t angle;  // degrees
    uint8_t radius;  // tens of map units
    uint8_t kind;   // 255: no base, ends the list
    uint8_t owner;  // 0 player, 1 enemy, 2 nobody
    uint8_t heal_rule;
    uint8_t shop_flags;  // low nibble the role (1 headquarters), bit 4 shop open
    uint8_t garrison_count;
    uint8_t garrison[kMapSlots];
    uint8_t facility[2];
    int16_t tower_reload[2];
    uint16_t capture_gold;
    uint8_t capture_card;
    uint8_t shop_chance;
    struct ShopEntry {
        uint8_t card;
        uint8_t b1;
        uint16_t price;
    } shop[3];
};

constexpr uint8_t kBaseOwnerNobody = 2;
constexpr uint8_t kBaseRoleHeadquarters = 1;
constexpr uint8_t kShopOpen = 1u << 4;
constexpr uint8_t kFacilityGroundTower = 1;
constexpr uint8_t kFacilityAirTower = 2;
constexpr uint8_t kFacilityFortress = 3;
constexpr uint8_t kFacilityShop = 6;
constexpr uint8_t kFacilityKinds = 7;

struct MapUnit {
    uint32_t flags;
    int32_t respawn;
    BattleUnit* unit;  // base records: null, see base_record
    MapBase* base_record;
    uint8_t marshal;
    uint8_t target_kind;
    uint8_t target_index;
    uint8_t base;
    uint8_t sortie_kind;
    uint8_t sortie_index;
    uint8_t cooldown;
    uint8_t ai_kind;
    uint8_t ai_state;
    uint8_t ai_target;
    uint8_t terrain;
    uint8_t move_class;
    uint8_t speed_class;
    uint8_t glow;
    float height;
    float radius;
    float reach;
    Vec pos;
    Vec rot;
    Vec target;
    Vec vel;
    uint32_t ring_color;
    Vec ring[kRingPoints];
    float ring_radius;
    float ring_lift;
    Vec model_pos;
    uint8_t trail_alpha;
    float screen_pos[2];
    Vec push_to;
    int32_t push_frames;
};

struct MapPush {
    Vec to;
    int32_t frames;
};

struct MapState {
    uint32_t flags;
    uint32_t hud_frame;
    int32_t hud_counter;
    uint32_t bases_player;
    int32_t gold;
    uint32_t mode, phase;
    uint32_t story, mission;
    uint16_t mission_stage;
    uint8_t stage;
    uint8_t unit_count[3];  // player, enemy, bases
    uint8_t hover_kind, hover_index, hover_count;
    int16_t build_prices[7];
    Vec engage_point;
    MapPush push[2];
    uint8_t engage_terrain;
    uint8_t engage_unit, engage_target, engage_base;
    int8_t battle_outcome;
    uint8_t hq_player, hq_enemy;
    int32_t map_kind;
    uint32_t time_limit_start, time_limit;
    uint8_t clock[4];  // day, hour, minute, second
    uint8_t end_time[3];
    uint32_t events;
    HudFade overlay;  // its colour's alpha is the overlay's level
    uint32_t popup_flags;
    uint8_t popup_kind;
    uint16_t popup_gold;
    uint8_t popup_cards[3];
    int32_t camera_frames;
    Vec camera_focus, camera_eye, camera_interest;
    float camera_pitch, camera_yaw, camera_distance;
    uint8_t focus_index;
    uint32_t battle_timer;
    uint32_t pointer_flags;
    // How far the pointer was pushed past the screen's edge this frame (the camera drags along).
    Vec ptr_drag;
    // The notice popup that the HUD frame draws: flags as popup_flags.
    uint32_t notice_flags;
    uint8_t notice_kind;
    int32_t notice_value;
    uint16_t notice_gold;
    uint8_t notice_card;
    // Set when the button guide must be rebuilt by the HUD.
    uint8_t guide_rebuild;
    // The mission popup's count-up frames (the HUD counts them).
    int32_t popup_count;
    // The move order's destination on the ground and what a window or order is about.
    Vec dest;
    uint8_t pick_kind, pick_index;
    // Progress through the ten-press button sequence (255 complete).
    uint8_t code_state;
    // A tower's shot: its step, delay, the focus to return to, the tower and its target.
    uint32_t tower_step;
    int32_t tower_delay;
    Vec tower_saved_focus;
    uint8_t tower_base, tower_slot, tower_event, tower_target_side, tower_target_slot;
};

constexpr uint32_t kMapTowerShot = 1u << 13;
constexpr uint32_t kTowerIdle = 4;

constexpr uint32_t kPointerFollow = 1u << 10;
constexpr uint8_t kNoticeNewMonster = 0;
constexpr uint8_t kNoticeBaseCaptured = 1;
constexpr uint8_t kNoticeBaseTaken = 2;
constexpr uint8_t kNoticeBaseLost = 3;

MapState& map_get_state();
MapUnit* map_units();
MapUnit* map_unit(int32_t side, int32_t slot);
MapBase* map_base_get(int32_t b);
