#pragma once
// A single battle on a chosen arena, asked for by --start-battle: the game starts in
// the debug menu's scene, the battle is pushed from there with the army of the
// request's mission, and the title follows once the battle has returned. The
// request, start and frame calls are declared in menu_frame.h. Main thread only.

// Drops a queued battle.
void missionsel_cancel();
// The last sentence about a queued or started battle.
const char* missionsel_message();
