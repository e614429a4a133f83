// z299: z257's aura on the acting monster and z270's vortex on every target,
// each on its own schedule, without their glow records. Hit while the vortex
// strikes, but for the tick on which the aura's end clears it; it ends at its
// frame cap of 180.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_aura_gather.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_vortex_swirl.h"

namespace {

constexpr int32_t kActorJoint = 1;
constexpr int32_t kVortexFrom = 10;
constexpr FxEnding kEnding = {180, FxCap::at_least, kFxHit};

struct Layout {
    EffectWorkHeader header;
    FxAuraPart aura;
    FxVortexPart vortex;
};
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_read_target_points(l->vortex.target_points);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    if (frame >= kVortexFrom && l->vortex.phase < kEffectPhaseEnded) fx_vortex_update(h, &l->vortex);
    if (l->aura.phase < kEffectPhaseEnded) fx_aura_update(h, &l->aura);
    fx_vortex_schedule(&l->vortex, frame);
    if (frame >= 20) fx_aura_schedule(&l->aura, frame);
    if (l->vortex.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z299_work_size = kEffectWorkHeaderBytes;

void z299_prolog() {}

void z299_epilog() { fx_release_lights(1); }

int32_t z299_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    if (!fx_vortex_init(&l->vortex)) return kFxFinished;
    return fx_aura_init(&l->aura) ? kFxGoOn : kFxFinished;
}
