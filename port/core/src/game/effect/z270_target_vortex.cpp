// z270: a vortex opens on every target: orbs drawn in from all sides, a glow
// disc that grows and doubles as the blow lands, strands streaming out and a
// swirl that turns the scene about the target. Hit from frame 51 until the orbs
// have faded; it ends at its frame cap of 180.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_vortex_swirl.h"

namespace {

constexpr int32_t kActorJoint = 1;
constexpr int32_t kGlowTexture = 23;
constexpr int32_t kVortexFrom = 10;
constexpr int32_t kGlowFadeFrom = 125;
constexpr FxEnding kEnding = {180, FxCap::at_least, kFxHit};

// A record kept from the start and never drawn; its owner mask follows the caller's.
struct Glow {
    uint32_t tex;
    int32_t phase;
    MonsterMask owner_mask;
};

struct Layout {
    EffectWorkHeader header;
    FxVortexPart vortex;
    Glow glow;
};
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    const MonsterMask owner = fx_host().owner_mask();
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_read_target_points(l->vortex.target_points);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    if (l->glow.phase < kEffectPhaseEnded) l->glow.owner_mask = owner;
    if (frame >= kVortexFrom && l->vortex.phase < kEffectPhaseEnded) fx_vortex_update(h, &l->vortex);
    fx_vortex_schedule(&l->vortex, frame);
    if (frame >= kGlowFadeFrom) fx_phase_floor(&l->glow.phase, kEffectPhaseFadeLast);
    if (l->vortex.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z270_work_size = kEffectWorkHeaderBytes;

void z270_prolog() {}

void z270_epilog() { fx_release_lights(1); }

int32_t z270_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    std::memset(&l->glow, 0, sizeof l->glow);
    if (!fx_textures_take(&l->glow.tex, &kGlowTexture, 1)) return kFxFinished;
    return fx_vortex_init(&l->vortex) ? kFxGoOn : kFxFinished;
}
