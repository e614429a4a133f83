#pragma once
// The army screen (Diro Veza Du, scene types 1 and 2): the player picks the
// teams that deploy on the mission, edits a team's three monsters and their
// skill cards, or fights the challenge's series of battles with one team. The
// scene machine's five steps and the steps the drawing shares. Main thread only.
#include <cstdint>

struct MenuList;

// arg: bit 7 a challenge, low four bits non-zero the enemy's side, negative back
// from a challenge battle.
void team_enter(int32_t arg);
void team_update();
void team_draw_3d();
void team_draw_hud();
void team_leave();

// Enables and disables the commands of the current (column 0) or previous
// (column 1) mode and, given a list, fills that column with them.
void team_refresh_commands(MenuList* list, int32_t column, uint8_t alpha);
void team_set_lights();
void team_set_camera();
