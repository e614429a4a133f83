#pragma once
// The shot salvo: a stream of glowing shots from the attacker to the target,
// then a spray of embers thrown up from the target, each trailing glints. The
// module stops it by raising phase to 0xFFFF; the salvo stops itself after 200
// updates and ends (phase 0x10000) once every element has finished. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxSalvoDirectShots = 64;
inline constexpr int32_t kFxSalvoEmbers = 24;
inline constexpr int32_t kFxSalvoGlints = 16;  // per ember

// The embers and their glints, the same in every salvo layout.
struct FxSalvoSpray {
    int32_t life[kFxSalvoEmbers];
    int32_t speed;
    float reach, rise, size, shrink;
    FxRgba rgba;
    int32_t glint_birth[kFxSalvoEmbers][kFxSalvoGlints];  // the ember's life when the glint started
    int32_t glint_life[kFxSalvoEmbers][kFxSalvoGlints];
    int32_t glint_speed;
    float glint_drift, glint_size;
    FxRgba glint_rgba;
};
static_assert(sizeof(FxSalvoSpray) == 3208);

// The direct salvo: every shot flies from the actor's point to the target's.
struct FxSalvoPart {
    uint32_t tex_shot, tex_spray, tex_spare;
    int32_t count;
    int32_t phase;
    int32_t spray_on;
    int32_t shot_mode;  // the envelope of the shots' swell and sway
    int32_t shot_count;
    Vec shot_from[kFxSalvoDirectShots];
    Vec shot_to[kFxSalvoDirectShots];
    int32_t shot_life[kFxSalvoDirectShots];
    int32_t shot_speed;
    float shot_sway, shot_swell, shot_width;
    FxRgba shot_rgba;
    FxSalvoSpray spray;
};
static_assert(sizeof(FxSalvoPart) == 5052);

// One update: the build and draw of every element, then their lives move on.
void fx_salvo_update(EffectWorkHeader* h, FxSalvoPart* part);
