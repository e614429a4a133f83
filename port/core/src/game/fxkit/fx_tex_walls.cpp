/*
 * Ages an array of wall records and draws the live ones as closed bands of quads. Each tick counts
 * down a delay or lowers the life, raises the height, and asks fx_tex_wall_radius for the radius
 * that goes with the new life. The stored radius never changes; the collapse is worked out afresh
 * from life, life_length and hold. Drawing sets up one prim and walks it round the circle, each
 * quad starting on the edge where the last ended.
 */
#include "port/core/src/game/fxkit/fx_tex_walls.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr float kQuarterDegrees = 90.0f;
constexpr uint8_t kFadeLife = 7;
constexpr uint32_t kWrapRepeat = 1;
constexpr float kBottomV = 0.5f, kTopV = 0.0f;

uint8_t faded(uint8_t alpha, const FxTexWall& w) {
    // Life 8 still has full alpha; at 7 an alpha of 255 becomes 31 * 7 = 217.
    if ((w.flags & kFxTexWallNoFade) || w.life > kFadeLife) return alpha;
    return static_cast<uint8_t>((alpha >> 3) * w.life);
}

void draw(const FxTimelineView& view, const FxTexWall& w, float r) {
    Mtx mv;
    fx_tl_euler(view, w.rot, w.pos, mv);
    FxQuadTexColours q;
    // Depth-tested like the scene: the walls stand among the monsters.
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, false);
    FxRgba bottom = w.bottom_colour, top = w.top_colour;
    bottom.a = faded(bottom.a, w);
    top.a = faded(top.a, w);
    q.v[0].colour = q.v[1].colour = bottom;
    q.v[2].colour = q.v[3].colour = top;
    fx_tl_prim_texture(&q, w.texture, kWrapRepeat, kWrapRepeat);
    if (w.segments == 0) return;
    // Step and du both use the clamped count, so the circle still closes: 12 segments become 9,
    // giving 36 quads of 10 degrees.
    const int32_t n = w.segments < kMaxSegments ? w.segments : kMaxSegments;
    const float step = kQuarterDegrees / static_cast<float>(n);
    const float du = w.u_span / static_cast<float>(4 * n);
    Vec low = {r, 0.0f, 0.0f}, high = {r, w.height, 0.0f};
    for (int32_t j = 0; j < 4 * n; ++j) {
        const float t = fx_radians(static_cast<float>(j + 1) * step);
        const float c = fx_dcos(t), s = fx_dsin(t);
        const Vec next_low = {r * c, 0.0f, r * s}, next_high = {r * c, w.height, r * s};
        // Corners 0 and 1 are on the bottom circle, 2 and 3 on the top, matching the colours set
        // above and the coordinates below.
        const Vec corners[4] = {low, next_low, next_high, high};
        const float u0 = static_cast<float>(j) * du, u1 = static_cast<float>(j + 1) * du;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {kBottomV, kBottomV, kTopV, kTopV};
        for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];
        float depth = 0.0f;
        // Queued also at or behind the camera, in the bucket its depth gives.
        fx_tl_prim_place(&q, corners, mv, &depth);
        fx_tl_prim_queue(&q, fx_bucket(depth));
        low = next_low, high = next_high;
    }
}

}  // namespace

float fx_tex_wall_radius(const FxTexWall& w) {
    const int32_t age = static_cast<int32_t>(w.life_length) - w.life;
    // With life_length 20 and hold 5, the radius is whole to age 4; at age 5 it is radius / 15 *
    // 15, so the collapse starts without a jump and reaches 0 at life 0.
    if (age < w.hold) return w.radius;
    // A hold equal to the life would divide by zero on the last tick; that tick's radius is 0.
    const int32_t shrink = static_cast<int32_t>(w.life_length) - w.hold;
    return fx_div(w.radius, static_cast<float>(shrink)) * static_cast<float>(w.life);
}

void fx_tex_walls_tick(FxTexWall* walls, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxTexWall& w = walls[i];
        if (w.life == 0) continue;
        if (w.delay > 0) {
            --w.delay;
            continue;
        }
        // Must come before the radius is asked for, since the age is life_length minus the lowered
        // life.
        --w.life;
        w.height += w.height_growth;
        draw(view, w, fx_tex_wall_radius(w));
    }
}
