#pragma once
// The status window of the unit list (map mode 1): the selected unit or base,
// compact at the bottom, expanded to full height, or one monster's page. Main
// thread only.

void map_hud_status_window();
