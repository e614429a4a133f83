#pragma once
// What the tables group holds the numbers of an arena or stage record to: sane
// floats (finite, at most 10,000,000 in magnitude), placements whose model ids are
// at most 10000 and whose rotations lie within -3600..3600, and stories whose fog
// and lights are sane for each light's type.
#include "port/core/src/game/data/game_records.h"

inline constexpr int kScenePlacements = 20;  // placements of an arena or stage record
inline constexpr uint8_t kSceneFirstLight = 16;  // a light's first byte below this is no light

bool scene_value_sane(float value);
// Three sane floats.
bool scene_point_sane(const float* point);
// The record's 20 placements.
bool scene_placements_sane(const ScenePlacement* placements);
// A present light (first byte 16 or more), by its type (the high four bits).
bool scene_light_sane(const SceneLight& light);
// Adds to lights every present light met up to the first that is not sane.
bool scene_story_sane(const SceneEnv& story, int* lights);
