#pragma once
// Clusters of textured vertical blades that grow to full height over the first
// half of their life and sink over the second, each blade a pair of crossed
// quads placed and sized by the work record's random bytes. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr uint8_t kFxPillarCompareAlways = 0x01;
inline constexpr uint8_t kFxPillarUpperHalf = 0x02;  // the blades show the upper half of their cell
inline constexpr uint8_t kFxPillarNoFade = 0x40;

struct FxPillarField {
    uint8_t life;  // 0 free
    uint8_t delay;
    uint8_t life0;
    uint8_t flags;
    uint8_t blades;
    uint8_t seed;  // the first of six random bytes a blade
    uint8_t cell;  // 0 the whole texture
    uint8_t pad;
    int32_t random;  // the work record's random bytes, as a distance in bytes from this record
    float height;
    float spread;
    float half_width;
    FxRgba colour;
    Vec position;
    Vec rotation;  // Euler angles in radians
};
static_assert(sizeof(FxPillarField) == 52);

void fx_pillar_field_link(FxPillarField* field, const uint8_t* random_bytes);
// One tick over the pool: age and draw every live field with battle effect texture 45.
void fx_pillar_field_tick(FxPillarField* fields, int32_t count);
