// b126: three emitters on the attacker flare one after another and launch blue
// orbs straight at the target, where streaks and sprites burst under a point
// light.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_limb_volley.h"

namespace {

// Plays one volley part from a single phase. Each tick reads the limbs, raises the emitter levels
// by frame, updates the part from frame 50 and only then raises the phase, so the burst at 82 and
// the fade at 120 reach the update one tick later. When the part ends, the effect ends.
constexpr int32_t kJoints[6] = {40, 41, 45, 46, 34, 35};
// The third emitter comes first at 77, then the first at 85 and the second at 104. The fourth
// stays out: no frame gets to 0x7FFFFFFF, and emitter_count is 3.
constexpr int32_t kLevelFrom[kFxVolleyEmitters] = {85, 104, 77, 0x7FFFFFFF};
constexpr int32_t kVolleyFrom = 50, kBurstFrom = 82, kEndFrom = 120;

const FxVolleyLook kLook = {
    .emitter_count = 3,
    .orb_rise_rate = 2128,
    .orb_arc = 0.0f,
    .flash_width = 5.0f,
    .flash_reach = 1.0f,
    .flash_size = 4.0f,
    .flash_grow = 1.5f,
    .flash_rgba = {32, 64, 255, 255},
    .orb_rim_rgba = {0, 32, 128, 128},
    .orb_edge_rgba = {0, 0, 64, 0},
    .streak_rgba = {128, 208, 255, 255},
    .sprite_core_rgba = {64, 96, 255, 48},
    .sprite_glow_rgba = {16, 32, 32, 128},
    .light_rgb = {0, 64, 128},
};

}  // namespace

extern const uint32_t b126_work_size = 10396;

void b126_prolog() {}

void b126_epilog() { fx_release_lights(1); }

int32_t b126_main(void* work, int32_t command) {
    auto* w = static_cast<FxVolleyWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxLimbVolleyPart* p = &w->part;
    if (command >= 0) {
        fx_volley_part_init(p, kLook);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 6);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    fx_volley_limbs_read(p);
    const int32_t f = h->frame;
    fx_volley_levels_raise(p, kLevelFrom, f);
    if (f >= kVolleyFrom && p->phase <= kEffectPhaseFadeLast) fx_volley_update(h, p);
    if (f >= kBurstFrom) fx_phase_floor(&p->phase, kFxVolleyBurst);
    // From 120 on both floors run in the same tick; this one comes later and is the higher, so it
    // decides.
    if (f >= kEndFrom) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
