#pragma once
// The part kinds that the swarm family of modules builds its attacks from, each
// a build step that turns a parameter block into this tick's geometry and a
// draw step that queues its quads: shock rings, twin glow discs, ray bursts,
// strand swarms, and the inner swarm, disc cluster and ribbon bundle of the
// first of them. The owning module advances the blocks. A texture that
// resolves to nothing leaves the quads that show it without one; they are
// queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_shock_ring.h"  // the ring segments
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxStrandPoints = 7;
inline constexpr int32_t kFxDiscPoints = 17;
inline constexpr int32_t kFxBurstRays = 64;
inline constexpr int32_t kFxSwarmStrands = 64;
inline constexpr int32_t kFxWideSwarmStrands = 96;  // the swarm of the later modules of the family
inline constexpr int32_t kFxChargeBurstStrands = 100;
inline constexpr int32_t kFxClusterDiscs = 16;
inline constexpr int32_t kFxRibbons = 32;
inline constexpr int32_t kFxRibbonPoints = 9;

// An element's path seeds from its lap count and index.
struct FxSeedMultipliers {
    int32_t ma, mb, mc;
};
inline constexpr FxSeedMultipliers kFxSwarmSeeds = {30819, 31062, 30243};
inline constexpr FxSeedMultipliers kFxRibbonSeeds = {2147, 2390, 1571};

// The seeds of element k on lap `laps`: a, b and c, and d, which is a moved off
// the poles where a's path would sit on them.
struct FxSeeds {
    int64_t a, b, c, d;
};
FxSeeds fx_seeds(int32_t laps, int32_t k, const FxSeedMultipliers& m);
// A strand's two direction angles at life `life` (0..0x4000) of its run `laps`,
// wobbling about the run's own direction; the odd strands wobble the other way.
struct FxSpread {
    int64_t polar, azimuth;
};
FxSpread fx_spread_angles(int32_t laps, int32_t index, int32_t life, const FxSeedMultipliers& m);

struct FxShockRingPart {
    float inner_size, band_size;
    uint8_t outer_rgb[3], inner_rgb[3];
    uint8_t alpha_max;
    uint8_t unused0;
    int32_t spin;
    int32_t ramp, ramp_speed;
};

struct FxShockRingGeom {
    Vec centre;
    float inner_x[kFxRingSegments + 1], outer_x[kFxRingSegments + 1];
    float inner_y[kFxRingSegments + 1], outer_y[kFxRingSegments + 1];
    uint8_t alpha;
};

struct FxTwinRingsPart {
    Vec centre[2];
    float size[2];
    float halo_factor;
    int32_t flicker_angle;
    float flicker_scale;
    int32_t ramp[2];
    int32_t ramp_speed;
    FxRgba core_rgba, edge_rgba;
};

// A glow disc: its disc and halo rows.
struct FxDiscRows {
    float x[2][kFxDiscPoints], y[2][kFxDiscPoints];
    float halo_radius;
};

struct FxBurstPart {
    int32_t ramp, ramp_speed, fade, spin;
    float base_width, tip_width, length;
    uint8_t core_rgb[3], tip_rgb[3];
    uint8_t alpha;
    uint8_t unused0;
};

struct FxBurstGeom {
    Vec centre;
    Vec tips[kFxBurstRays];
    uint32_t visible;
    uint8_t alpha;
    float base_width, tip_width;
};

template <int32_t N>
struct FxStrandBundlePart {
    int32_t progress[N];
    int32_t laps[N];
    int32_t speed, spacing;
    float radius, width;
    uint8_t rgb[3];
    uint8_t alpha_max;
};
using FxSwarmPart = FxStrandBundlePart<kFxSwarmStrands>;
using FxWideSwarmPart = FxStrandBundlePart<kFxWideSwarmStrands>;

template <int32_t N>
struct FxStrandBundleGeom {
    Vec points[N][kFxStrandPoints];
    uint8_t alpha[N];
};
using FxSwarmGeom = FxStrandBundleGeom<kFxSwarmStrands>;
using FxWideSwarmGeom = FxStrandBundleGeom<kFxWideSwarmStrands>;

struct FxDiscClusterPart {
    Vec centre[kFxClusterDiscs];
    float size[kFxClusterDiscs];
    float halo_factor;
    int32_t flicker_angle;
    float flicker_scale;
    int32_t progress[kFxClusterDiscs];
    int32_t speed;
    int32_t laps[kFxClusterDiscs];
    FxRgba core_rgba, edge_rgba;
};

using FxRibbonBundlePart = FxStrandBundlePart<kFxRibbons>;

struct FxRibbonGeom {
    Vec points[kFxRibbons][kFxRibbonPoints];  // model space, +y along the aim
    uint8_t alpha[kFxRibbons];
};

void fx_shock_ring_build(int32_t counter, const FxShockRingPart& part, const Vec& centre, FxShockRingGeom* geom);
void fx_shock_ring_draw(const EffectWorkHeader* h, const FxShockRingPart& part, const FxShockRingGeom& geom);

// Ring 0 at `actor`, ring 1 at `target`; the bias is the halo's depth bias rule.
void fx_twin_rings_build(int32_t counter, FxTwinRingsPart* part, const Vec& actor, const Vec& target,
                         FxDiscRows rows[2]);
enum class FxHaloBias { exact, whole };
void fx_twin_rings_draw(const EffectWorkHeader* h, const FxTwinRingsPart& part, const FxDiscRows rows[2],
                        FxHaloBias bias);

void fx_burst_build(int32_t counter, const FxBurstPart& part, const Vec& centre, FxBurstGeom* geom);
void fx_burst_draw(const EffectWorkHeader* h, const FxBurstPart& part, uint32_t texture, const FxBurstGeom& geom);

// Comets leaving `to` on wobbling paths over a growing sphere; built for 64
// and 96 strands.
template <int32_t N>
void fx_swarm_build(const FxStrandBundlePart<N>& part, const Vec& to, FxStrandBundleGeom<N>* geom);
// Strands closing in on `centre` from a sphere of the part's radius.
void fx_swarm_inner_build(const FxSwarmPart& part, const Vec& centre, FxSwarmGeom* geom);
template <int32_t N>
void fx_strands_draw(const EffectWorkHeader* h, const FxStrandBundlePart<N>& part, uint32_t texture,
                     const FxStrandBundleGeom<N>& geom);

void fx_discs_build(int32_t counter, FxDiscClusterPart* part, const Vec& to, FxDiscRows rows[kFxClusterDiscs],
                    uint8_t core_alpha[kFxClusterDiscs], uint8_t edge_alpha[kFxClusterDiscs]);
void fx_discs_draw(const EffectWorkHeader* h, const FxDiscClusterPart& part, const FxDiscRows rows[kFxClusterDiscs],
                   const uint8_t core_alpha[kFxClusterDiscs], const uint8_t edge_alpha[kFxClusterDiscs]);

void fx_ribbons_build(const FxRibbonBundlePart& part, float aim_length, FxRibbonGeom* geom);
void fx_ribbons_draw(const FxRibbonBundlePart& part, const Mtx aim_mtx, uint32_t texture, const FxRibbonGeom& geom);
