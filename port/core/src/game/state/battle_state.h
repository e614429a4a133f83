#pragma once
// The battle's records: two sides of three monsters each and the one global
// battle record with its popups, camera, fades and the hooks through which versus
// play steers a battle. They live here, below every scene, because the map, the
// Diro Veza Du screen, the port shell and the state hash read them; the battle
// scene fills them. Main thread only.
#include <cstddef>
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/state/bit_field.h"
#include "port/core/src/game/state/save_ctx.h"

constexpr int32_t kBattleSides = 2;
constexpr int32_t kBattleSlots = 3;
constexpr int32_t kBattleMonsterSlots = kBattleSides * kBattleSlots;
constexpr int32_t kBattleStatusCount = 8;
constexpr int32_t kBattlePopups = 18;
constexpr int32_t kBattleCamPositions = 10;
constexpr int32_t kBattleCamCursors = 3;
constexpr int32_t kBattleChoicePositions = 5;
constexpr int32_t kBattleCardLabels = 3;
constexpr int32_t kBattleCardLabelGlyphs = 40;
constexpr uint8_t kBattleQueueNone = 6;          // a turn_queue code past the six monsters
constexpr uint8_t kBattleQueueBegun = 0x80;      // the code's turn has begun
constexpr uint8_t kBattleOutcomeUndecided = 2;   // also a draw
constexpr uint8_t kBattleLinkNone = 3;           // no linked partner
constexpr uint8_t kBattleFadeShown = 0x80;       // a signed window fade, fully shown
constexpr uint8_t kBattleModelNone = 0xFF;

// A set of battle monsters: bit side x 8 + slot.
using MonsterMask = uint32_t;
constexpr MonsterMask kMonsterMaskAll = 0x0707;
constexpr MonsterMask battle_mask_bit(int32_t side, int32_t slot) { return 1u << slot << (side * 8); }

// One of a side's three monsters in the battle.
struct BattleMonster {
    BattleUnitMonster* unit_mon;           // the unit's monster entry, null for an empty slot
    uint32_t timer[kBattleStatusCount];    // turns each status has lasted
    int16_t item_bonus;
    uint16_t shown_hp;
    uint8_t energy;                        // actions left
    uint8_t stance_bits;
    uint8_t sa;
    uint8_t sb;
    uint8_t protect_bits;
};
static_assert(offsetof(BattleMonster, timer) == 8);
static_assert(offsetof(BattleMonster, item_bonus) == 40);
static_assert(offsetof(BattleMonster, energy) == 44);
static_assert(sizeof(BattleMonster) == 56);

using StanceLinkA = BitField<6, 2>;
using StanceLinkB = BitField<4, 2>;
using StanceGuard = BitField<3, 1>;
constexpr uint8_t kStanceKeptByReset = 0x07;
using SaTimer0 = BitField<4, 4>;
using SaS1 = BitField<3, 1>;
using SaS2 = BitField<2, 1>;
using SaS3 = BitField<1, 1>;
constexpr uint8_t kSaKeptByReset = 0x01;
using SbTimer4 = BitField<4, 4>;
using SbS5 = BitField<3, 1>;
using SbS6 = BitField<2, 1>;
using SbS7 = BitField<1, 1>;
using SbActive = BitField<0, 1>;
using ProtectImmune = BitField<7, 1>;
using ProtectReduced = BitField<6, 1>;
constexpr uint8_t kProtectKeptByReset = 0x3F;

// One side of the battle: side 0 the player's, drawn at the bottom; side 1 the enemy.
struct BattleSide {
    BattleMonster mon[kBattleSlots];
    RosterEntry roster_before[kBattleSlots];  // snapshots the result screen counts up from
    uint16_t exp_step[kBattleSlots];
    uint8_t model_row[kBattleSlots];
    uint8_t fused_mask;
    uint8_t fused_slot;
    BattleUnitMonster fused_unit_mon;
    MarshalEntry marshal_before;
    uint32_t score;
    uint32_t score_shown;
    uint16_t marshal_exp_step;
    uint8_t flags;
};
static_assert(offsetof(BattleSide, roster_before) == 3 * sizeof(BattleMonster));

using SideUnit = BitField<0, 5>;        // the map unit that fights on this side
using SideGaveUp = BitField<5, 1>;
using SideMarshalAbility4 = BitField<6, 1>;
using SideCpu = BitField<7, 1>;

// A short text, number or icon rising over a monster.
struct BattlePopup {
    int16_t value;
    int16_t target;
    int16_t step;
    uint8_t frame;
    uint8_t frames;
    uint8_t fade;
    uint8_t fade_len;
    uint8_t hold;
    uint8_t lane;
    uint8_t row;
    uint8_t kind;
};
static_assert(sizeof(BattlePopup) == 14);
constexpr uint8_t kPopupFree = 14;

// The fades of window_alpha.
enum BattleWindow : int32_t {
    kWindowStart = 0,
    kWindowMenu = 1,
    kWindowSubA = 2,
    kWindowSubB = 3,
    kWindowSubC = 4,
    kBattleWindowCount = 5,
};

// BattleState::flags
constexpr uint8_t kBattleFlagDim = 0x01;           // the screen dims while a camera move runs
constexpr uint8_t kBattleFlagCapture = 0x02;       // the screen capture in force at enter
constexpr uint8_t kBattleFlagCameraPlaced = 0x04;
constexpr uint8_t kBattleFlagStatusShown = 0x08;
constexpr uint8_t kBattleFlagModelsPlaced = 0x10;
constexpr uint8_t kBattleFlagFirstLoad = 0x20;
constexpr uint8_t kBattleFlagWaitLoads = 0x40;

// The battle's own states; the action machine's lie between them.
enum BattlePhase : uint8_t {
    kPhaseEntered = 0x00,
    kPhaseWaitWindows = 0x01,
    kPhaseMenuFirst = 0x02,
    kPhaseFirstAction = 0x03,
    kPhaseMenuLast = 0x05,
    kPhaseOver = 0x7F,
    kPhaseVerdict = 0x80,
    kPhasePopups = 0x81,
    kPhaseResults = 0x82,
    kPhaseLeave = 0x83,
};

using BattleSideHook = int32_t (*)(int32_t side);
using BattleQueryHook = int32_t (*)();
using BattleMenuBackHook = int32_t (*)(int32_t side, int32_t phase);
using BattleViewMatrixHook = float (*(*)(float (*matrix)[4]))[4];

struct BattleState {
    BattlePopup popups[kBattlePopups];
    int32_t info_rect[4];  // x, y, width, height of the information screen's cursor box
    float cam_dist[kBattleCamPositions][kBattleCamCursors];
    uint8_t turn_queue[kBattleMonsterSlots];
    float cam_min_dist;
    Vec cam_center;
    Vec attack_dir;
    MonsterMask acting;
    MonsterMask menu_actor;
    MonsterMask target_mask;
    MonsterMask menu_owner;
    MonsterMask info_owner;
    int32_t skill;
    MonsterMask bystander_mask;
    MonsterMask hit_mask;
    int32_t effect_slot;
    uint32_t cmd_side;
    uint32_t mon;
    uint8_t pick;
    uint8_t info_row;
    uint8_t arena;
    uint8_t time_of_day;
    uint8_t order_head;
    uint8_t pos;
    uint8_t phase_timer;
    uint8_t phase;
    uint8_t confirm_phase;
    uint8_t cancel_phase;
    uint8_t status_delay;
    int8_t status_alpha;
    uint8_t status_scroll;
    int8_t status_scroll_step;
    int8_t result_alpha;
    int8_t window_alpha[kBattleWindowCount];
    uint8_t item_panel_alpha;
    uint8_t banner;
    int8_t banner_alpha;
    uint8_t pulse;
    int8_t pulse_step;
    uint8_t outcome;
    uint8_t cam_pos;
    uint8_t cam_sub;
    uint8_t cam_b;
    uint8_t cam_c;
    uint8_t intro;
    uint8_t saved_overlay;
    uint8_t flags;
    BattleQueryHook battle_pad_mask_hook;
    BattleSideHook battle_marker_hide_hook;
    BattleSideHook battle_pad_port_hook;
    BattleMenuBackHook menu_back_hook;
    BattleSideHook battle_turn_time_hook;
    BattleQueryHook battle_stalemate_hook;
    BattleViewMatrixHook battle_view_matrix_hook;
    uint16_t card_labels[kBattleCardLabels][kBattleCardLabelGlyphs];
    BattleQueryHook battle_skip_results_hook;
    BattleQueryHook battle_mirror_hook;
    uint16_t queue_rounds;  // rounds of turns ordered since the battle began
    // Entered from the title: the scene machine names the battle itself as the
    // scene left last by the time its leave step runs, so the leave reads this.
    bool demonstration;
};

BattleState& battle_state();
// Side 0 or 1 (anything else reads side 1).
BattleSide& battle_side(int32_t side);
// The monster record of a side (0..1) and slot (0..2), or null.
BattleMonster* battle_monster(int32_t side, int32_t slot);

// Clears the lowest monster bit of the mask and gives its side and slot; 0 and no
// change when the mask holds none of the six monsters or a pointer is null.
int battle_mask_pop(MonsterMask* mask, int32_t* side, int32_t* slot);

// The side's map unit number, -1 for a bad side; the setter takes units 0..7.
int32_t battle_side_unit(int32_t side);
int battle_side_set_unit(int32_t side, int32_t unit);
int32_t battle_side_is_cpu(int32_t side);
int battle_side_set_cpu(int32_t side, int32_t on);
int32_t battle_get_outcome();
uint32_t battle_side_score(int32_t side);
// The model row of a side's slot, -1 for a bad side or slot.
int32_t battle_unit_model(int32_t side, int32_t slot);
// battle_enter's demonstration flag: rows 0..5 in side order instead of the units' rows.
constexpr int32_t kBattleEnterDemo = 0x10;
// Gives each side's three slots their model rows: the lead the side's map unit's
// row, the two supports rows of their own (the army screen uses side 0's too).
void battle_assign_model_rows(int32_t flags);
// Present with current HP above 0.
int battle_monster_alive(int32_t side, int32_t slot);
