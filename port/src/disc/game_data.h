#pragma once
// Installing the game data read from main.dol. Main thread only.

// Once per run: the main.dol tables, then the text bank and the cut-scene scripts.
// Later calls do nothing. No tables are read in this build.
void gamedata_init_once();
