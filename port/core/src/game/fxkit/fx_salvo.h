#pragma once
// The shot salvo: a stream of glowing shots from the attacker to the target,
// then a spray of embers thrown up from the target, each trailing glints. The
// module stops it by raising phase to 0xFFFF; the salvo stops itself after 200
// updates and ends (phase 0x10000) once every element has finished. A missing
// texture leaves its layer's squares without one; they are queued all the
// same. Main thread only.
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

// The shots of a salvo of N.
template <int32_t N>
struct FxSalvoShots {
    int32_t mode;  // the envelope of the shots' swell and sway
    int32_t count;
    Vec from[N];
    Vec to[N];
    int32_t life[N];
    int32_t speed;
    float sway, swell, width;
    FxRgba rgba;
};

// The direct salvo: every shot flies from the actor's point to the target's.
struct FxSalvoPart {
    uint32_t tex_shot, tex_spray, tex_spare;
    int32_t count;
    int32_t phase;
    int32_t spray_on;
    FxSalvoShots<kFxSalvoDirectShots> shots;
    FxSalvoSpray spray;
};
static_assert(sizeof(FxSalvoPart) == 5052);

inline constexpr int32_t kFxSalvoFanShots = 192;
inline constexpr int32_t kFxSalvoFanPoints = 3;  // two sources, then the centre

// The fan salvo: shots leave the source points in turn, fanning away from the
// centre point out to the target's distance; the module switches the spray on.
struct FxFanSalvoPart {
    uint32_t tex_shot, tex_spray, tex_spare;
    Vec src_pos[kFxSalvoFanPoints];  // refreshed by the module every tick
    int32_t count;
    int32_t phase;
    int32_t spray_on;
    int32_t src_count;  // the sources the shots cycle through
    FxSalvoShots<kFxSalvoFanShots> shots;
    FxSalvoSpray spray;
};
static_assert(sizeof(FxFanSalvoPart) == 8676);

// The embers' and glints' start lives, staggered across one flight.
void fx_salvo_spray_stagger(FxSalvoSpray* spray);

// A direct salvo's values: its textures (shots, spray, and one taken and never
// drawn), the shots' envelope, step and sizes, the spray's and the glints'.
struct FxSalvoLook {
    int32_t textures[3];
    int32_t mode, speed;
    float sway, swell, width;
    FxRgba rgba;
    int32_t spray_speed;
    float reach, rise, size, shrink;
    FxRgba spray_rgba;
    int32_t glint_speed;
    float glint_drift, glint_size;
    FxRgba glint_rgba;
};
// Takes the textures (unchecked) and fills the part; the shots' points are set by the first update.
void fx_salvo_create(FxSalvoPart* part, const FxSalvoLook& look);
// One update: the build and draw of every element, then their lives move on.
void fx_salvo_update(EffectWorkHeader* h, FxSalvoPart* part);
void fx_fan_salvo_update(EffectWorkHeader* h, FxFanSalvoPart* part);
