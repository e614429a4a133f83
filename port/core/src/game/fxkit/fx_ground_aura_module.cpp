/*
 * Carries out the parts of a ground aura's tick that do not depend on the aura's type. The begin
 * step refreshes the header and target points from which the aura is later placed at each target,
 * and the schedule then moves the aura's and the pair's phase words forward. The fade marks the
 * aura ended in its phase word, and the end step passes that on to the header before the frame
 * closes.
 */
#include "port/core/src/game/fxkit/fx_ground_aura_module.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHit};
constexpr int32_t kBlendAdd = 1;

}  // namespace

void fx_aura_tick_begin(EffectWorkHeader* h, Vec target_points[kEffectWorkRows], FxParticlePair* pair) {
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_read_target_points(target_points);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    // The anchor follows the actor through the pair's fade and stays where it was once the phase
    // is past it.
    if (pair->phase <= kEffectPhaseFadeLast) fx_frame_owner_point(0, &pair->anchor);
}

// Several moves can fall in one call: an aura still at 0 when `fade_from` is reached goes to 1,
// then 0xFFFE, then 0xFFFF. The last move tests for equality, so an aura that has already ended is
// not brought back.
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
    // The wider of box[0] and box[2] counts: 6 by 9 with `size_per_scale` 3 gives 3. The divisor
    // must not be 0.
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
    // A master of exactly 0 still lives: from 0x100 with step 0x80, the third call ends it.
    if (*master >= 0) return;
    *master = 0;
    *phase = kEffectPhaseEnded;
}

void fx_aura_motes_draw(const FxAuraMotes& motes, const Mtx m) {
    GfxQuadTex q;
    // A texture gone since the start leaves the motes queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(motes.texture), kBlendAdd);
    const float w = motes.atlas_size[0], h = motes.atlas_size[1];
    const float x0 = motes.cell[0], y0 = motes.cell[1], cw = motes.cell_size[0], ch = motes.cell_size[1];
    const float us[4] = {fx_div(x0, w), fx_div(x0 + cw, w), fx_div(x0 + cw, w), fx_div(x0, w)};
    const float vs[4] = {fx_div(y0, h), fx_div(y0, h), fx_div(y0 + ch, h), fx_div(y0 + ch, h)};
    for (int n = 0; n < 4; ++n) q.corners[n].s = us[n], q.corners[n].t = vs[n];
    for (int32_t k = 0; k < motes.count; ++k) {
        if (motes.phases[k] < 1 || motes.phases[k] > kFxLifeFull - 1) continue;
        std::memcpy(&q.colour, &motes.colours[k], sizeof motes.colours[k]);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&motes.points[k], m, &c, &depth);
        // Worked in 64 bits because ticks times step can outgrow 32. At tick 0, mote 4 gets 82560
        // - 6384 - 8192 = 67984.
        const int64_t roll =
            int64_t{motes.ticks} * motes.roll_step - 0x2000 + int64_t{20640} * k - int64_t{6384} * (k / 3);
        fx_sprite_corners(&q, c, motes.sizes[k] * motes.size_scale, roll);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}
