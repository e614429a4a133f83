#pragma once
// The map scene's 3D pass: the selection rings of units and bases, the tower's
// range ring, the pointer ring, the trails of units that stop, the ambient clouds
// at units by the terrain under them and the order line. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct HudTransform;

constexpr float kTowerRangeWatch = 500.0f;
constexpr float kTowerRange = 250.0f;
constexpr float kTrailScaleMoving = 0.2f;
constexpr float kTrailScaleMax = 3.0f;
constexpr uint8_t kTrailAlphaMoving = 48;

// The per-unit drawing state beside the unit records.
struct MapUnitDraw {
    float trail_scale[3];
    uint8_t effect_alpha;  // the terrain cloud's alpha
};

void map_rings_init();
// The order line's set-up of a fresh entry, and its second point (the ordered
// unit's or the sortie base's position), set by the map's input.
void map_draw_init();
void map_order_line_set_end(const Vec* point);
// The tower range ring's radius for a base's two facilities; 0 without a tower.
float map_tower_ring_radius(uint8_t a, uint8_t b);
const MapUnitDraw& map_unit_draw(int32_t record);
// The transform a unit record's trail fan is drawn through.
const HudTransform& map_unit_trail_transform(int32_t record);
// The points as last drawn: the pointer ring's, the tower ring's and the order line's.
const Vec* map_pointer_ring_points();
const Vec* map_tower_ring_points();
const Vec* map_order_line_points();
