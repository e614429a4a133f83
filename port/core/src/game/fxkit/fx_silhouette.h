#pragma once
// The monster silhouette: the first monster of a mask is drawn alone into copy
// target 3 and shown as ten additive echoes around a point, each grown, pulled
// toward the screen's centre and wobbling: an aura of the monster's own image.
// With the copy prim's three ways of reaching copy target 3. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxEchoes = 10;

struct FxSilhouettePart {
    uint32_t model_tex;  // the handle of the last model render
    MonsterMask mask;    // the monsters still to draw; the module sets it before each pass
    int32_t side, slot, model_row;
    int32_t wobble_speed;
    int32_t tick;
    int32_t phase;
    float echo_depth[kFxEchoes];  // added to the point's depth for each echo's bucket
    float half_size[2];
    int32_t fade_step;
    float echo_grow[2];
    int32_t echo_level[kFxEchoes];
    float wobble_x, wobble_y;
    int32_t wobble_angle;
    uint8_t echo_color[3];
    uint8_t alpha, alpha_max;
    uint8_t unused0[3];
    int32_t fade;
};

// The world point the echoes stand around and each echo's alpha.
struct FxSilhouetteEchoes {
    Vec point;
    uint8_t alpha[kFxEchoes];
    int32_t count = kFxEchoes;  // the first `count` echoes are drawn
};

// How a prim reaches copy target 3.
enum FxCopyRoad : int32_t {
    kFxCopyWhenDrawn = 1,  // the EFB is copied into the target just before the prim is drawn
    kFxCopyAsHeld = 2,     // the prim shows whatever the target holds when drawn
    kFxCopyNowAndClear = 4,  // copied at once, and the screen cleared
};

// Makes a prepared textured colour quad show copy target 3 the given way, standard coordinates.
void fx_efb_copy_prim(FxQuadTexColours* prim, int32_t flags, int32_t blend);
// Renders the mask's first monster and queues the ten echoes around the point.
void fx_model_silhouette(const EffectWorkHeader* h, FxSilhouettePart* part, const FxSilhouetteEchoes& echoes);
// One aura pass of a module's silhouette: the alphas from the fade and the
// levels, the echoes, then the wobble, the fade and the count move on.
void fx_silhouette_pass(const EffectWorkHeader* h, FxSilhouettePart* part, const Vec& point,
                        int32_t echoes = kFxEchoes);
