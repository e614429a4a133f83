#pragma once
// Frame generation's environment switches, read once, and its two settings,
// read again whenever the settings registry changed.
//
// Threads: the main thread only.
#include <cstdint>

constexpr int kShotFramesMax = 64;
constexpr int kShotDirMax = 259;

struct FramegenSwitches {
    bool force;
    bool turbo;
    int32_t presents_per_tick;  // PORT_FRAMEGEN_K, 0 = paced
    double alpha;               // -1 unset
    int32_t trace;
    int32_t stats_from;
    int32_t drop_tick;   // 0 = none
    int32_t stall_tick;  // -1 = none
    int32_t stall_ms;
    char shot_dir[kShotDirMax + 1];
    int32_t shot_from, shot_to;
    int32_t shot_frames[kShotFramesMax];
    int32_t shot_frame_count;
    double jump_trans, jump_rot_deg, jump_scale;
    bool camera;
    double camera_rot_deg, camera_trans;
    bool instances;
    double inst_relative, inst_absolute;
    bool shadow;
    int32_t kill_vertex_size;  // -1 none
};

// The switches, read at the first call.
const FramegenSwitches& framegen_switches();
// Reads them again (tests and the offline tool change the environment first).
void framegen_read_switches();
// Whether a tick is selected for screenshots and stream dumps.
bool framegen_tick_selected(int32_t tick);

// A flight recorder save planned by PORT_FLIGHT_SAVE_AT: at a game frame ("120"),
// or a count of frames after the first frame of a scene ("s6", "s6+30").
struct FlightSaveAt {
    int32_t frame = -1;        // the planned frame, -1 none
    int32_t scene = -1;        // scene form: the scene waited for
    int32_t after = 0;         // frames after its first tick
    int32_t scene_first = -1;  // the scene's first tick, once seen
};
FlightSaveAt framegen_parse_save_at(const char* text);
// Whether the planned save is due at this tick; a due save is planned no more.
bool framegen_save_at_due(FlightSaveAt& plan, int32_t tick, int32_t scene);

struct FramegenSettings {
    int32_t fps_index;  // into the choice list
    bool interpolation;
};
// The two settings, re-read when the registry's change counter moved.
const FramegenSettings& framegen_settings();
// The rate of a choice index; 0 for "display" and "unlimited".
int32_t framegen_fps_of_index(int32_t index);
bool framegen_fps_is_display(int32_t index);
constexpr int32_t kFpsDisplayIndex = 7;
constexpr int32_t kFpsUnlimitedIndex = 8;
