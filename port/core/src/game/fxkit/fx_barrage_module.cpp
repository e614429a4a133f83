/*
 * Runs a shot-barrage module through one entry point: a command of zero or more clears the work
 * and sets up the three parts, a negative one plays a frame. A frame updates the parts first, then
 * checks the shot list and the last frame, and otherwise leaves the ending to the frame kit. The
 * barrage's phase also gates the blast and the embers.
 */
#include "port/core/src/game/fxkit/fx_barrage_module.h"

#include <cstring>

namespace {

constexpr float kActorRaise = 4.0f;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHitFrame};

int32_t start(FxBarrageWork* w, const FxBarrageModule& m) {
    std::memset(&w->barrage, 0, sizeof w->barrage);
    std::memset(&w->blast, 0, sizeof w->blast);
    std::memset(&w->ember, 0, sizeof w->ember);
    fx_frame_start(&w->header);
    // A missing texture leaves its prims out; the effect runs on.
    fx_barrage_setup(&w->header, &w->barrage, m.barrage_light_slot, m.barrage_light_rgb);
    fx_blast_setup(&w->header, &w->blast, m.blast, m.blast_light_slot, m.blast_light_rgb);
    fx_ember_setup(&w->header, &w->ember, m.ember_rise);
    fx_frame_bind(m.joints, m.joint_count);
    return kFxGoOn;
}

}  // namespace

int32_t fx_barrage_module_main(void* work, int32_t command, const FxBarrageModule& m) {
    auto* w = static_cast<FxBarrageWork*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    const int32_t f = h->frame;
    fx_frame_tick_begin(h, kActorRaise);
    if (m.ember_at_point1) fx_frame_owner_point(1, &w->ember.centre);
    else w->ember.centre = h->actor_point;
    if (w->barrage.phase <= kEffectPhaseFadeLast) {
        fx_barrage_update(h, &w->barrage);
        fx_blast_update(h, &w->blast);
        if (f >= m.ember_from && w->ember.phase <= kEffectPhaseFadeLast) fx_ember_update(h, &w->ember);
    }
    if (m.overlay) fx_host().set_overlay_level(1);
    if (f >= m.ember_stop) fx_phase_floor(&w->ember.phase, kEffectPhaseFadeLast);
    // Launches come after the updates, so a shot first moves on the next tick. The return skips
    // the common tick end, so the frame is advanced here; of two equal entries just the first
    // would launch.
    for (int32_t s = 0; s < m.shot_count; ++s) {
        if (f != m.shot_frames[s]) continue;
        if (w->barrage.shot_state[s] == kFxShotIdle) w->barrage.shot_state[s] = kFxShotFlying;
        h->frame = f + 1;
        if (h->hit) return kFxHitFrame;
        return h->end_state == kEffectEndStateEnded ? kFxFinished : kFxGoOn;
    }
    if (f == m.last_frame) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
        h->frame = f + 1;
        return kFxFinished;
    }
    return fx_frame_tick_end(h, kEnding);
}
