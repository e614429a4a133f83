/*
 * Draws a pool of beams as four flat quads that share the line from start to end and stand a
 * quarter turn apart around it. A tick looks up the texture and the view once, then walks the
 * records: a free one is skipped, a delayed one counts down, and a live one loses a tick of life
 * before it is drawn. The records hold all the state that lasts between ticks.
 */
#include "port/core/src/game/fxkit/fx_fin_beams.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_streak_sprays.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kFinTexture = 2;  // battle effect texture
constexpr uint8_t kFadeLife = 3;
constexpr int32_t kFins = 4;

void draw(const FxTimelineView& view, const FxFinBeam& b, uint32_t texture) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, true);
    FxRgba axis = b.axis_color, rim = b.rim_color;
    // Life is already lowered here, so a beam's last draw has life 0 and no alpha left. An alpha
    // of 128 fades as 96, 64, 32, 0 over lives 3 to 0.
    if (b.life <= kFadeLife && !(b.flags & kFxFinNoFade)) {
        axis.a = static_cast<uint8_t>((axis.a >> 2) * b.life);
        rim.a = static_cast<uint8_t>((rim.a >> 2) * b.life);
    }
    q.v[0].colour = q.v[1].colour = axis;
    q.v[2].colour = q.v[3].colour = rim;
    fx_tl_prim_texture(&q, texture, kFxWrapMirror, kFxWrapMirror);
    // The texture runs twice along the beam, mirrored, and from the axis to the rim.
    const float us[4] = {0.0f, 2.0f, 2.0f, 0.0f}, vs[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];

    const Vec d = {b.end.x - b.start.x, b.end.y - b.start.y, b.end.z - b.start.z};
    const float length = vec_mag(&d);
    // The beam is modelled along +y from the origin, so one rotation aims it; the start is added
    // to the turned points afterwards.
    const Vec aim = fx_aim_up_axis(d);
    Mtx turn;
    mtx_euler_rotation(turn, &aim);
    const float w = b.half_width;
    // Near ring, near centre, far ring, far centre.
    const Vec local[10] = {{-w, 0.0f, 0.0f},   {0.0f, 0.0f, -w},   {w, 0.0f, 0.0f},   {0.0f, 0.0f, w},
                           {0.0f, 0.0f, 0.0f}, {-w, length, 0.0f}, {0.0f, length, -w}, {w, length, 0.0f},
                           {0.0f, length, w},  {0.0f, length, 0.0f}};
    Vec world[10];
    for (int i = 0; i < 10; ++i) {
        mtx_mult_vec(turn, &local[i], &world[i]);
        world[i] = {world[i].x + b.start.x, world[i].y + b.start.y, world[i].z + b.start.z};
    }
    for (int32_t j = 0; j < kFins; ++j) {
        // Fin j joins near ring point j to far ring point 5 + j. The two axis points come first,
        // to match the axis colour in v[0] and v[1].
        const Vec fin[4] = {world[4], world[9], world[5 + j], world[j]};
        float depth = 0.0f;
        fx_tl_prim_place(&q, fin, view.view, &depth);
        fx_tl_prim_queue(&q, (b.flags & kFxFinOwnBucket) ? b.bucket : fx_bucket(depth));
    }
}

}  // namespace

void fx_fin_beams_tick(FxFinBeam* beams, int32_t count) {
    const uint32_t texture = fx_host().texture_lookup(kFinTexture);
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxFinBeam& b = beams[i];
        if (b.life == 0) continue;
        if (b.delay > 0) {
            --b.delay;
            continue;
        }
        --b.life;
        draw(view, b, texture);
    }
}
