#pragma once
// The free camera of a versus battle: holding Z and moving the C-stick swings the
// drawn view around the point the game's camera looks at, L and R zoom, and
// letting go of Z eases it back (a tap resets it). Presentation only: the orbit is
// a rigid transform of the game's view space that the versus view multiplies into
// what it draws, and the pad inputs it uses are taken from the game while Z is
// held. Main thread only.
#include <cstdint>

#include "port/src/versus/versus_view.h"

struct PadStatus;

struct VscamOrbitInput {
    float d0;         // the game camera's distance to what it looks at
    float centre[3];  // the battle's centre point in view space
    float radius;     // the arena's camera radius, 0 for none
    float yaw, tilt, zoom;
};

// The orbit O for a viewing matrix: rigid, mapping the game's view space into the
// moved camera's. Writes back the tilt and the distance actually used.
void vscam_build_orbit(const VsMtx view, const VscamOrbitInput& in, VsMtx out, float* tilt_used,
                       float* distance_used);

// What the free camera's hint reads.
struct VersusFreeCameraState {
    int32_t active;  // on for this battle and a versus battle tick runs
    int32_t z_held;
    int32_t moved;  // the view is away from the game's
    int32_t stays;  // the view stays where it is put (replays and tests)
    int32_t ticks;  // the battle's ticks, 0 at its start
};
void versus_free_camera_state(VersusFreeCameraState* out);

// The per-tick step, run by the versus view's step.
void vscam_frame(int in_versus_battle);
// The first step of the versus pad filter on the local pad.
void vscam_pad_filter(PadStatus* pad);
// Enabled and not at rest.
int vscam_moved();
// Enabled, in a battle, with Z held on the local pad.
int vscam_z_held();
// Raised on every change of the orbit.
uint32_t vscam_generation();
// The orbit for a viewing matrix; identity and 0 when not moved.
int vscam_orbit(const VsMtx view, VsMtx out);
