#pragma once
// The world map scene's steps that the scene machine calls, and the scene's own
// operations that its parts share. Main thread only.
#include <cstdint>

struct DvdRequest;

void map_enter(int32_t from_battle);
void map_update();
void map_draw_3d();
void map_draw_hud();
void map_leave();

// Completion of the debug script's read: sets the mission up from its header.
void map_script_loaded(DvdRequest* request, int32_t ok);
// 1 when the engagement of mode 9 ended this frame.
int map_engagement_step();
void map_camera_apply();
// The battle's time of day: 0 day, 1 evening, 2 night.
int32_t map_time_key();
// True once a read of the map's files failed: the scene holds and the disc error shows.
bool map_load_failed();
