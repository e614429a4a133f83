#pragma once
// A base's status panel as the base window and the status window show it: the
// owner mark, size marks, heal rule, garrison and facility row. Elements appear
// only once the window's height has passed their threshold. Main thread only.
#include <cstdint>

struct MapBase;

struct BasePanelPlace {
    int32_t x, y, h;
    uint8_t alpha;
    bool dim_sorties;  // garrison pictures of units about to sortie in grey 64
    bool comment;      // the base's comment below the garrison (the base window's card phases show cards)
    int32_t comment_y; // the comment's offset from y; 0 for the base window's 212
};

void map_base_panel_draw(const MapBase& b, const BasePanelPlace& at);
void map_base_facility_row(const MapBase& b, const BasePanelPlace& at);
// A window frame with a picture of any asset kind (a base's of kind 6 too) 4
// pixels inside it, in the frame's colour.
void map_framed_picture(int32_t style, int32_t kind, int32_t sub, float x, float y, float w, float h,
                        const uint8_t* colour);
// The same picture without its frame, 4 units inside a frame drawn apart, so that
// a tint reaches the picture only.
void map_inset_picture(int32_t kind, int32_t sub, float x, float y, float w, float h, const uint8_t* colour);
// A divider line 260 pixels long from x + 10, drawn only above screen y 340.
void map_panel_rule(int32_t x, int32_t y, const uint8_t* colour);
// A monster's picture, 72 x 72 with its top left at (x, y) in screen pixels.
void map_monster_picture(uint16_t id, float x, float y, const uint8_t* colour);
// A hit-point bar of hp / max x 72 pixels, 4 high, from (x, y) in screen pixels;
// nothing when it has no length.
void map_hp_bar(uint16_t hp, uint16_t max, float x, float y);
void map_hud_reload_gauge(int32_t x, int32_t dx, int32_t y, uint16_t reload, uint8_t alpha);
