#pragma once
// A small recording host for the timeline frame's kits: the camera stands at
// the origin looking down -z, billboards face it unturned, handle 5 resolves
// to a texture, owner point p lies at (p, 10, -100) when the point is known.
// It keeps the lines of lights, binds, effect camera moves, model renders and
// screen copies and a copy of each queued prim.
#include <cstdint>
#include <string>
#include <vector>

#include "port/core/src/game/fxkit/fx_host.h"

namespace test_support {

inline constexpr uint32_t kTimelineHostTexture = 5;
inline constexpr MonsterMask kTimelineHostOwner = 1;
inline constexpr MonsterMask kTimelineHostTarget = 1u << 8;

struct TimelineQueued {
    uint8_t bytes[128];
    int32_t bucket;
    bool in_run;  // added to a run rather than a bucket
};

struct TimelineHostState {
    std::vector<std::string> lines;
    std::vector<TimelineQueued> prims;
    Vec owner_position = {0.0f, 0.0f, -0.5f};
    bool empty_masks = false;
    int32_t known_points = 16;  // points 0 .. known_points - 1 have positions
};

// Installs the host with fresh state; the returned state lives until the next call.
TimelineHostState& timeline_host_install();
void timeline_host_remove();

}  // namespace test_support
