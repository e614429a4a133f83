#pragma once
// The arena dressed for the battle's time of day (eight light slots, the fog and
// the 20 scenery rows) and the battle camera: a centre looked at from one of the
// arena's 30 camera points, at a distance fitted so that every standing monster
// stays in view. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/battle_state.h"

// The camera views: the battle's own, and the two choice views (own side, other side).
constexpr int32_t kViewBattle = 0;
constexpr int32_t kViewOwnSide = 1;
constexpr int32_t kViewOtherSide = 2;

void battle_set_env(int32_t arena, int32_t time_of_day);
// Dresses the arena a summoning has just moved the battle to, from the summon's own
// environment record.
void battle_set_summon_env();
void battle_reset_view();
void battle_camera_step(int32_t view, int32_t d1, int32_t d2);
void battle_camera_aim(int32_t view, MonsterMask mask, int32_t hold);
void battle_camera_reset();
void battle_camera_zoom(int32_t position, int32_t cursor, float delta);
// The retraces a swing lasts: 20, up to 40 the further it turns past a right angle.
int32_t battle_camera_swing_frames(const Vec* from_dir, const Vec* to_dir);
