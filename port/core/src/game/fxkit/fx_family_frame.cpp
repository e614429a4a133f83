/*
 * Steps an effect's progress counters and its phase word and aims its root, keeping nothing
 * between calls.
 */
#include "port/core/src/game/fxkit/fx_family_frame.h"

#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kFull = 0x4000;

}  // namespace

void fx_family_aim(EffectWorkHeader* h, const Vec& from, const Vec& to) {
    h->root_position = from;
    fx_beam_aim(&from, &to, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
}

void fx_family_advance(int32_t* progress, int32_t* laps, int32_t n, int32_t step, bool wrap) {
    for (int32_t k = 0; k < n; ++k) {
        progress[k] += step;
        if (progress[k] <= kFull - 1) continue;
        if (wrap) {
            // Only one run comes off per call, so a step must not exceed 0x4000: 0x3F00 + 0x200
            // becomes 0x100 and one lap more.
            progress[k] -= kFull;
            ++laps[k];
        } else if (progress[k] > kFull) {
            progress[k] = kFull;
        }
    }
}

void fx_family_next_phase(EffectWorkHeader* h, int32_t* phase, int32_t frame, const FxFamilyPhaseStep* steps,
                          int32_t count) {
    if (*phase <= 0) *phase = 1;
    for (int32_t i = 0; i < count; ++i) {
        const FxFamilyPhaseStep& step = steps[i];
        // The phase changes inside the loop, so a later row that starts from the new phase can
        // fire in the same call.
        if (frame < step.from_frame || *phase != step.before) continue;
        *phase = step.phase;
        if (*phase == kEffectPhaseEnded) h->hit = 0;
    }
}
