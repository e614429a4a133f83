#pragma once
// The challenge ranking window drawn from the save's five ranking records, the
// picture, line, bar and tile primitives it draws with (shared with the team
// screens' windows), and the battle's two services around it. Screen units of
// 640 x 480. Main thread only.
#include <cstdint>

// A picture of the loaded assets: the source rectangle in texels (negative sx1 or
// sy1: the picture's size; negative sx0, sy0: 0), the destination rectangle
// (negative w or h: the source's size); 0 when the picture is not loaded.
struct TeamSourceRect {
    int32_t sx0, sy0, sx1, sy1;
};
inline constexpr TeamSourceRect kTeamWholePicture = {0, 0, -1, -1};
int team_draw_picture(int32_t kind, int32_t sub, int32_t index, float x, float y, float w, float h,
                      const uint8_t* colour, const TeamSourceRect& source = kTeamWholePicture);
void team_draw_line(int32_t width, float x0, float y0, float x1, float y1, const uint8_t* colour);
void team_draw_bar(float x, float y, float w, float h, const uint8_t* colour);
void team_draw_monster_tile(int32_t id, float x, float y, float w, float h, const uint8_t* colour);
void team_draw_portrait_tile(int32_t marshal, float x, float y, float w, float h, const uint8_t* colour);
void team_draw_ranking(uint8_t alpha);

void battle_preload_team_pictures();
int battle_open_marshal_window();
