#include "port/core/src/game/fxkit/fx_ground_aura_module.h"

namespace {

constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHit};

}  // namespace

void fx_aura_tick_begin(EffectWorkHeader* h, Vec target_points[kEffectWorkRows], FxParticlePair* pair) {
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_read_target_points(target_points);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    if (pair->phase <= kEffectPhaseFadeLast) fx_frame_owner_point(0, &pair->anchor);
}

void fx_aura_schedule(int32_t frame, const FxAuraSchedule& s, int32_t* aura_phase, FxParticlePair* pair) {
    if (frame >= s.play_from && *aura_phase <= 0) *aura_phase = 1;
    if (frame < s.stop_from) return;
    if (pair->phase <= kEffectPhaseFadeMiddle) pair->phase = kEffectPhaseFadeLast;
    fx_phase_floor(aura_phase, kEffectPhaseFadeMiddle);
    if (frame >= s.fade_from && *aura_phase == kEffectPhaseFadeMiddle) *aura_phase = kEffectPhaseFadeLast;
}

int32_t fx_aura_tick_end(EffectWorkHeader* h, int32_t aura_phase) {
    if (aura_phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

void fx_aura_at_target(EffectWorkHeader* h, int32_t i, const Vec& point, float size_per_scale, float height_stretch,
                       Vec* position, float* size) {
    *position = {point.x, 0.0f, point.z};
    float box[3];
    *size = fx_host().monster_size(static_cast<int32_t>(h->target_rows[i]), box)
                ? (box[2] > box[0] ? box[2] : box[0]) / size_per_scale
                : 1.0f;
    h->root_position = *position;
    h->root_rotation[0] = h->root_rotation[1] = h->root_rotation[2] = 0;
    h->root_scale = {*size, height_stretch * *size, *size};
    fx_transform(h);
}

void fx_aura_fade(int32_t* master, int32_t step, int32_t* phase) {
    *master -= step;
    if (*master >= 0) return;
    *master = 0;
    *phase = kEffectPhaseEnded;
}
