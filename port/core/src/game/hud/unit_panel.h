#pragma once
// The unit panel: the 280 x 448 window that shows one unit (its marshal and three
// monsters) with pictures, HP bars and levels, and one detail page: a monster's
// values with its abilities, battle arts or items, or the marshal's powers and
// ability. The map's windows, the team screens and the battle's windows draw it.
// It changes nothing but the pulse of its emblems. Main thread only.
#include <cstdint>

#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/state/save_ctx.h"

inline constexpr int32_t kUnitPanelMarshalPage = 3;
// The window's size in screen units.
inline constexpr float kUnitPanelWidth = 280, kUnitPanelHeight = 448;

enum UnitPanelMode : int32_t {
    kUnitPanelAbilities = 0,
    kUnitPanelBattleArts = 1,
    kUnitPanelItems = 2,
    kUnitPanelBare = 3,  // no pictures, picture frames or levels
};

// A monster's hit-point bar: 72 pixels for full hit points, 4 high, from (x, top),
// with its mirror image below; nothing for a record without a maximum.
void hud_draw_hp_bar(const MonsterStats& stats, float x, float top, uint8_t alpha);
// page 0..2 a monster entry, 3 the marshal; above 3 the frame, background and lines only.
int hud_draw_unit_panel(const BattleUnit* unit, float x, float y, int32_t page, int32_t mode, uint8_t alpha);
int hud_draw_unit_panel_monster(const BattleUnit* unit, float x, float y, int32_t page, int32_t mode, uint8_t alpha,
                                HudSprite* sprite);
int hud_draw_unit_panel_marshal(const BattleUnit* unit, float x, float y, uint8_t alpha, HudSprite* sprite);

// The emblems' pulses (monster pages, marshal page), for tests and diagnostics.
struct UnitPanelPulse {
    uint8_t value;
    uint32_t draws;
};
UnitPanelPulse& unit_panel_pulse(int32_t which);
