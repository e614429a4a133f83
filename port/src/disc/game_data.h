#pragma once
// Installing the game data read from main.dol. Main thread only.

// Once per run: the main.dol tables, then the text bank and the cut-scene scripts.
// Later calls do nothing. The tables are left as they are: nothing reads them yet.
void gamedata_init_once();
