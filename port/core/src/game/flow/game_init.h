#pragma once
// The game's start-up (game_init: every layer brought up in the game's order,
// the first scene asked for behind a fade) and the reset path's preparation.
// Main thread only.

void game_init();
void game_reset_prepare();
