#pragma once
// Debris thrown up around a monster's feet on chosen frames of a timeline
// effect: drifting puffs whose look follows the arena's ground, and on the
// watery ground falling drops with spreading ripples. The burst fires on its
// trigger frames and ticks its puff and ripple pools every tick. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_opening_ring.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr int32_t kFxGroundPuffs = 100;
inline constexpr int32_t kFxGroundRings = 9;
inline constexpr int32_t kFxGroundTriggers = 8;
inline constexpr uint8_t kFxGroundTurnShift = 4;  // bits 4-5: quarter turns of the picture
inline constexpr uint8_t kFxGroundNoFade = kFxOpeningRingNoFade;  // the puffs test the same bit
inline constexpr uint8_t kFxGroundRingCompareAlways = 0x01;

struct FxGroundPuff {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint8_t kind;     // ground kind 0..16
    uint8_t gravity;  // the vertical speed drops by gravity / 100 a tick
    uint8_t shade;    // added to the kind colour's red, green and blue
    uint8_t alpha_add;
    float size;  // half the side
    float growth;
    Vec position;
    Vec velocity;
};
static_assert(sizeof(FxGroundPuff) == 40);

struct FxGroundRing {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t total;
    uint8_t flags;
    uint32_t texture;
    FxRgba colour_b;  // on radius_b
    FxRgba colour_a;  // on radius_a
    int32_t segments;  // quads a quarter, at most 9
    float radius_a, radius_b;
    float growth_a, growth_b;
    float u_step;
    Vec position;
    Vec velocity;
    Vec turn;  // Euler angles in radians
    Vec spin;
};
static_assert(sizeof(FxGroundRing) == 88);

// The emitter with its pools; one module keeps a smaller one.
template <int32_t Triggers, int32_t Puffs, int32_t Rings>
struct FxGroundBurstOf {
    uint32_t kind;  // the arena number
    MonsterMask mask;
    float facing;
    int32_t trigger_frame[Triggers];  // 0 never fires
    uint8_t style[Triggers];          // 0 half fan, 1 mirrored half fan, 2 ring, 3 wider ring
    Vec offset;  // x and z added to the monster's position
    FxGroundPuff puffs[Puffs];
    FxGroundRing rings[Rings];
};
using FxGroundBurst = FxGroundBurstOf<kFxGroundTriggers, kFxGroundPuffs, kFxGroundRings>;
using FxGroundBurstSmall = FxGroundBurstOf<2, 60, 3>;
static_assert(sizeof(FxGroundBurst) == 4856);

struct FxGroundTrigger {
    int32_t frame;
    uint8_t style;
};

// The start of a timeline module's dust: the battle's arena, the attacker and
// its facing from the head, and the first triggers with their styles.
template <int32_t Count>
void fx_ground_burst_start(FxGroundBurst* burst, const FxTimelineHead& head, const FxGroundTrigger (&triggers)[Count]) {
    static_assert(Count <= kFxGroundTriggers);
    burst->kind = static_cast<uint32_t>(fx_arena());
    burst->mask = head.owner;
    burst->facing = head.facing;
    for (int32_t i = 0; i < Count; ++i) {
        burst->trigger_frame[i] = triggers[i].frame;
        burst->style[i] = triggers[i].style;
    }
}
// The same with the two triggers most modules give.
void fx_ground_burst_start(FxGroundBurst* burst, const FxTimelineHead& head, int32_t first_frame, uint8_t first_style,
                           int32_t second_frame, uint8_t second_style);

// One tick: fire the triggers on `frame` (the counter after this tick's raise),
// then tick the puffs and the ripples. `ease` is the order in which the module
// forms its puffs' ease angle.
void fx_ground_burst_tick(FxGroundBurst* burst, int32_t frame, FxEaseAngle ease);
void fx_ground_burst_tick(FxGroundBurstSmall* burst, int32_t frame, FxEaseAngle ease);
// The pools' ticks: move, age and draw every live record.
void fx_ground_puffs_tick(FxGroundPuff* puffs, int32_t count, FxEaseAngle ease);
void fx_ground_rings_tick(FxGroundRing* rings, int32_t count);
