#pragma once
// The map scene's HUD step: the windows' motions and frames, the popups, the
// clock and the button guide's rebuild requests. The map clock runs here, in the
// HUD pass. Main thread only.
#include <cstdint>

// The HUD's own fades that no other step reads.
struct MapHudFades {
    uint8_t notice_alpha;
    uint8_t popup_alpha;
    uint8_t clock_alpha;
    uint8_t hint_alpha[3];
};

MapHudFades& map_hud_fades();

void map_draw_hud();
// Two game seconds a tick; a new day grows the player's units once.
void map_clock_tick();
void map_minimap_draw();
void map_roster_draw();
// The unit list row's mark on the large mini-map.
void map_minimap_mark_selected();
void map_info_draw();
// The unit window's description box: the marshal's ability, a card, a monster's
// ability, battle art or special, by phase.
void map_info_desc_draw();
void map_capture_popup_draw();
void map_mission_popup_draw();
void map_bottom_bar_draw();
void map_clock_draw();
void map_unit_label_draw(int32_t kind, int32_t side, int32_t slot, const char* text);
// The tower shot's labels and the cooldowns over units.
void map_unit_labels_draw();
void map_battle_intro_draw();
void map_mission_popup_contents(float x, float y, uint8_t alpha, bool opening);
void map_capture_popup_contents(float x, float y, float w, float h, uint8_t alpha);
void map_hud_widgets_setup();
// The time-limit gauge as the last clock draw left it.
struct HudQuad;
const HudQuad& map_clock_gauge();
// The HUD set-ups of a map's entry: windows closed, the mini-map shown.
void map_hud_setup();
