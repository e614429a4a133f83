#pragma once
// The stream and burst part of the special attacks: 128 sprites stream from a
// cloud round the actor to a head point that sweeps along the targets; at each
// target the sweep has reached a dome of bursts grows over and over, and sparks
// fly out of it. In the strip form each spark is a strip-animated body under a
// rising flare; in the many-spark form more bursts shrink and throw more sparks,
// every sprite showing its whole texture. The first
// sprite's arrival raises the hit flag until the bursts have finished; the
// module drives the sweep and two fade steps, and the part ends itself once
// everything has run out. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxStreamBurstSprites = 128;
// Bursts and sparks run at this many targets at most; the rest are left out.
inline constexpr int32_t kFxStreamBurstTargets = 3;
inline constexpr int32_t kFxBurstSpritesMost = 24;
inline constexpr int32_t kFxBurstSparksMost = 10;

enum class FxStreamForm {
    strips,       // 18 bursts of 6 sparks, strip cells, spark flares, four textures
    many_sparks,  // 24 bursts of 10 sparks, whole textures, no flares, three textures
};

// A strip of animation frames on a sheet, in texels.
struct FxStrip {
    int16_t sheet_w, sheet_h;
    int16_t u, v;
    int16_t frame_w, frame_h;
};

// A module's values for the part.
struct FxStreamBurstLook {
    FxStreamForm form;
    // Strips: stream, spark body, burst and flare, a fourth only required.
    // Many sparks: stream, bursts and sparks, a third only required.
    int32_t textures[4];
    int32_t stream_blend, burst_blend;  // the many-spark form's; the strip form adds
    int32_t sweep_speed;
    int32_t stream_speed;
    float radius_v, radius_h;  // the start cloud's; the same in the one-radius form
    float end_offset, end_spread;
    float size_start, size_growth, size_growth_spread;
    FxStrip stream_strip;
    FxRgba stream_colour;
    int32_t burst_speed;
    float dome_h, dome_v;
    float burst_size_base, burst_size_growth;  // many sparks: the end size and the shrink to it
    FxRgba burst_colour;
    int32_t spark_speed;
    float spark_radius_base, spark_radius_growth;
    float body_size_base, body_size_growth;  // the spark's, in the many-spark form
    FxRgba body_colour;
    FxStrip spark_strip;
    float flare_size_base, flare_size_growth;
    FxRgba flare_colour;
};

// The sweep mode the module writes; in the many-spark form moving reaches too.
enum FxSweepMode : int32_t { kFxSweepStill = 0, kFxSweepMoving = 1, kFxSweepReaching = 2 };

// Stream sprites fade at kEffectPhaseFadeMiddle, bursts and sparks too at kEffectPhaseFadeLast.
struct FxStreamBurstPart {
    uint32_t tex[4];
    int32_t phase;
    int32_t sweep_mode;
    Vec target_points[kEffectWorkRows];  // the module's header update writes them
    Vec head;
    int32_t reach_count, reach_progress;
    int32_t sweep_progress, sweep_index;
    Vec actor;
    int32_t age;
    int32_t stage;  // 0 streaming, 1 first sprite arrived, 2 stream finished, 3 bursts finished
    int32_t stream_blend, body_blend;
    Vec stream_from[kFxStreamBurstSprites];
    Vec stream_to[kFxStreamBurstSprites];
    int32_t stream_counter[kFxStreamBurstSprites];
    uint16_t stream_captured[kFxStreamBurstSprites];
    int32_t burst_counter[kFxStreamBurstTargets][kFxBurstSpritesMost];
    Vec spark_origin[kFxStreamBurstTargets][kFxBurstSpritesMost][kFxBurstSparksMost];
    uint16_t spark_captured[kFxStreamBurstTargets][kFxBurstSpritesMost][kFxBurstSparksMost];
    int32_t spark_counter[kFxStreamBurstTargets][kFxBurstSpritesMost][kFxBurstSparksMost];
    FxStreamBurstLook look;
};

// Clears the record and fills it from the header and the look; 1 when all
// four textures were had.
int fx_stream_burst_start(const EffectWorkHeader* header, FxStreamBurstPart* part, const FxStreamBurstLook& look);
// One update: sweep, lay out and draw, then advance; may set or clear the header's hit flag.
void fx_stream_burst_update(EffectWorkHeader* header, FxStreamBurstPart* part);
