#pragma once
// The header start of the part-based special attacks, which name their
// monsters by model row: the acting and target monsters' rows in mask order,
// the actor's two limb points and every target's point 0 bound, and on the
// first tick the targets' own points with their centre. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_work_header.h"
#include "port/core/src/game/state/battle_state.h"

// The header's start values, its model rows from the two masks, then the binds:
// the actor's points 0 and 1 to `joint0` and `joint1`, every target's point 0
// to its joint 1, each traced.
void fx_header_start_rows(EffectWorkHeader* header, int32_t joint0, int32_t joint1);
// The same with the actor's points 0 to count - 1 bound to `joints`, in order.
void fx_header_start_joints(EffectWorkHeader* header, const int32_t* joints, int32_t count);

// The monsters of a mask one by one, in mask order, as one-monster masks; their number.
int32_t fx_mask_split(MonsterMask mask, MonsterMask out[kEffectWorkRows]);

// Each target's point 0 into `points`, in mask order (kept where none comes
// back, a miss traced); the number of targets.
int32_t fx_header_read_target_points(Vec points[kEffectWorkRows]);

// On the tick with frame 0: each target's point 0 into `points` (kept where
// none comes back, a miss traced) and the header's target point their mean,
// the actor's point when there are no targets. Later ticks change nothing.
void fx_header_target_points(EffectWorkHeader* header, Vec points[kEffectWorkRows]);
