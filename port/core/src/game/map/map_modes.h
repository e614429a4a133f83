#pragma once
// The map's input handler: reads pad 0 once a frame and moves the mode machine
// (the free cursor, move orders, the script's popups, the end of a mission, the
// debug map). Main thread only.

void map_mode_update();
