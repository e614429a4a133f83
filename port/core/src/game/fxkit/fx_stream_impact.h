#pragma once
// The two parts of the stream modules: the stream (an aura of motes, then a
// flow of animated blobs from the attacker through the target, with the
// attacker's light) and the impact at the target (smoke puffs, tilted shock
// rings, streaks and a second light). A missing texture leaves its prims
// without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxBlobs = 128;
inline constexpr int32_t kFxStreamMotes = 48;
inline constexpr int32_t kFxPuffs = 10;
inline constexpr int32_t kFxShockRings = 6;
inline constexpr int32_t kFxStreaks = 96;

struct FxStreamPart {
    uint32_t tex[3];  // blobs, the motes' glow, the motes
    int32_t count;
    int32_t phase;
    float arc;
    float near_limit;
    Vec flow_from[kFxBlobs];
    Vec flow_to[kFxBlobs];
    int32_t flow_phase[kFxBlobs];
    int32_t flow_speed, flow_wobble;
    float spread, spread_base;
    float blob_growth, blob_size_base;
    int16_t atlas_w, atlas_h, frame_u, frame_v, frame_w, frame_h;
    FxRgba blob_colour;
    Vec mote_spawn[kFxStreamMotes];
    int32_t mote_phase[kFxStreamMotes];
    int32_t mote_speed;
    uint16_t mote_burst[kFxStreamMotes];
    float rise_size, burst_reach, mote_size_base;
    FxRgba mote_colour, burst_colour, mote_glow_colour;
    int32_t light_level;
    int32_t light_slot, light_flags;
    uint8_t light_colour[4];
    Vec light_pos;
};

struct FxImpactPart {
    uint32_t tex[3];  // puffs, rings, streaks
    Vec centre;
    int32_t count;
    int32_t phase;
    int32_t puff_phase[kFxPuffs];
    int32_t puff_laps[kFxPuffs];
    int32_t puff_speed, puff_spin, puff_turn, puff_corner_turn;
    FxRgba puff_colour, puff_glow_colour;
    float hub_reach, hub_base, cluster_ratio, puff_size_range, puff_size_base;
    int32_t ring_phase[kFxShockRings];
    int32_t ring_speed;
    float ring_radius, ring_width;
    uint8_t ring_colour_mid[3], ring_colour_edge[3];
    uint8_t ring_alpha;
    uint8_t unused0;
    int32_t streak_phase[kFxStreaks];
    int32_t streak_speed;
    float streak_reach, streak_width;
    uint8_t streak_colour_in[3], streak_colour_out[3];
    uint8_t streak_alpha;
    uint8_t unused1;
    int32_t light_level;
    int32_t light_slot, light_flags;
    uint8_t light_colour[4];
    Vec light_pos;
};

// The looks in which the stream modules differ.
struct FxStreamLook {
    float arc;
    int32_t flow_speed;
    float rise_size, burst_reach, mote_size_base;
    FxRgba puff_glow_colour;
};

// The rest of the parts' values; the defaults are the first stream modules'.
struct FxStreamValues {
    float spread = 10.0f, spread_base = 0.5f;
    float blob_size_base = 3.0f;
    int32_t flow_wobble = 32;  // each blob's own deviation from the flow speed
    FxRgba blob_colour = {128, 64, 128, 48};
    FxRgba mote_colour = {128, 112, 96, 16};
};

struct FxImpactValues {
    int32_t textures[3] = {41, 7, 38};
    int32_t puff_speed = 512;
    int32_t puff_corner_turn = 0;  // added to every puff sprite's turn
    FxRgba puff_colour = {128, 56, 40, 96};
    float hub_reach = 20.0f, hub_base = 4.0f;
    float puff_size_range = 20.0f, puff_size_base = 4.0f;
    int32_t ring_speed = 512;
    float ring_radius = 50.0f, ring_width = 12.0f;
    uint8_t ring_colour[3] = {128, 80, 64};
    int32_t streak_speed = 768;
    float streak_reach = 64.0f, streak_width = 2.0f;
    uint8_t streak_colour_in[3] = {128, 32, 0}, streak_colour_out[3] = {128, 64, 32};
};

// The starts; 1 when every texture was had.
int fx_stream_start(FxStreamPart* part, const FxStreamLook& look, const FxStreamValues& values = {});
int fx_impact_start(FxImpactPart* part, const FxStreamLook& look, const FxImpactValues& values = {});
void fx_stream_tick(EffectWorkHeader* h, FxStreamPart* part);
void fx_impact_tick(EffectWorkHeader* h, FxImpactPart* part);

// The main of the stream modules: the stream from one joint of the attacker,
// the impact at the target, and a schedule of fixed frames that moves their
// phases only forwards. The modules differ in their values and frames.
struct FxStreamModule {
    int32_t joint;
    float actor_raise;  // added to the actor point's height every tick
    int32_t stream_from, impact_from;
    // The frames from which the stream is raised to 1, 2, 0xFFFE and 0xFFFF,
    // and the impact to 0xFFFF.
    int32_t floors[5];
    FxStreamLook look;
    FxStreamValues stream;
    FxImpactValues impact;
    bool refuses_missing_texture;  // else a missing texture only hides its prims
    int32_t overlay_level;         // set on every tick after the parts; -1 leaves it
    FxEnding ending;
};
int32_t fx_stream_module_main(void* work, int32_t command, const FxStreamModule& module);
