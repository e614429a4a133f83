// z257: an aura gathers on the acting monster: streaks that bend the picture
// converge onto it, a two-layer sphere grows round it, strands stream out and
// a glow disc pulses; from frame 25 four enlarged copies of its own image glow
// purple over it. No hit; it ends once aura and glow have both faded.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_aura_gather.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

namespace {

constexpr int32_t kActorJoint = 1;
constexpr int32_t kGlowTexture = 23;
constexpr int32_t kGlowCopies = 4;
constexpr int32_t kGlowFrom = 25, kGlowFadeFrom = 100;
constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHit};

struct Layout {
    EffectWorkHeader header;
    FxAuraPart aura;
    FxSilhouettePart glow;
};
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

int glow_init(FxSilhouettePart* g) {
    std::memset(g, 0, sizeof(*g));
    fx_textures_take(&g->model_tex, &kGlowTexture, 1);
    g->wobble_speed = 898;
    for (int32_t i = 0; i < kFxEchoes; ++i) g->echo_depth[i] = i == 0 ? -10.0f : 10.0f;
    g->half_size[0] = g->half_size[1] = 18.0f;
    g->fade_step = 512;
    g->echo_grow[0] = g->echo_grow[1] = 4.0f;
    for (int32_t i = 0; i < kFxEchoes; ++i) g->echo_level[i] = 14336 * (i + 1) / kFxEchoes;
    g->wobble_x = g->wobble_y = 0.05f;
    g->echo_color[0] = 0x80, g->echo_color[1] = 0x40, g->echo_color[2] = 0xFF;
    g->alpha_max = 0xFF;
    return g->model_tex != 0;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    const int32_t frame = h->frame;
    fx_frame_tick_begin(h);
    if (l->aura.phase <= kEffectPhaseFadeLast) fx_aura_update(h, &l->aura);
    if (frame >= kGlowFrom) {
        const int32_t glow_phase = l->glow.phase;
        if (glow_phase <= kEffectPhaseFadeLast) {
            fx_silhouette_pass(h, &l->glow, h->actor_point, kGlowCopies);
            if (frame >= kGlowFadeFrom && glow_phase < kEffectPhaseFadeLast) l->glow.phase = kEffectPhaseFadeLast;
        }
        fx_aura_schedule(&l->aura, frame);
    }
    if (l->aura.phase == kEffectPhaseEnded && l->glow.phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z257_work_size = kEffectWorkHeaderBytes;

void z257_prolog() {}

void z257_epilog() { fx_release_lights(1); }

int32_t z257_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    if (!glow_init(&l->glow)) return kFxFinished;
    return fx_aura_init(&l->aura) ? kFxGoOn : kFxFinished;
}
