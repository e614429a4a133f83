// b114: a beam charges at the attacker, grows into a tube that bends the
// screen behind it, and bursts at the target until its base slides in.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_refraction_beam.h"

namespace {

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
};
static_assert(offsetof(Work, beam) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kOwnerJoints[] = {1};
constexpr int32_t kUpdateFrom = 20;
constexpr int32_t kGrowFrom = 60;
constexpr int32_t kCloseFrom = 116;
constexpr int32_t kFadeStep = 0x500;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};

}  // namespace

extern const uint32_t b114_work_size = 1500;

void b114_prolog() {}

void b114_epilog() { fx_release_lights(1); }

int32_t b114_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    BeamPart* beam = &w->beam;
    if (command >= 0) {
        beam_part_start(beam, {});
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (f >= kUpdateFrom && beam->phase <= kBeamClosing) beam_part_update(h, beam, kBeamPlain);
    if (f >= kGrowFrom) {
        fx_phase_floor(&beam->phase, kBeamGrowing);
        if (f >= kCloseFrom) fx_phase_floor(&beam->phase, kBeamClosing);
    }
    if (beam->phase == kBeamEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (beam->phase == kBeamClosing) {
        beam_fade_step(beam, kFadeStep);
    }
    return fx_frame_tick_end(h, kEnding);
}
