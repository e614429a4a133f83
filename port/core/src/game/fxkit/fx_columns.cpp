/*
 * Ages and draws two kinds of open cylinder held in arrays of slots. One shared loop skips dead
 * slots, counts down delays and takes a tick of life, then hands the column to its form's step,
 * which turns age into a radius or a height; a shared routine draws the result as quads round the
 * up axis. Life is lowered before drawing, so a column's last draw has a life of 0.
 */
#include "port/core/src/game/fxkit/fx_columns.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kMaxSegments = 9;
constexpr uint8_t kFadeLife = 8;
constexpr uint32_t kWrapRepeat = 1;

template <typename Column>
FxRgba faded(FxRgba c, const Column& col) {
    // An alpha of 128 fades as 16 times the life: 112 at 7, 16 at 1. Shifting first keeps the
    // product at or below 7 * 31 = 217, which fits the byte.
    if (col.life < kFadeLife && !(col.flags & kFxColumnNoFade)) c.a = static_cast<uint8_t>(col.life * (c.a >> 3));
    return c;
}

// What the two forms draw alike: a band of 4n quads round the up axis.
struct Band {
    float radius, height;
    bool scrolled;
    float u_offset;  // with `scrolled`
    float v_bottom, v_top;
    bool on_top;
};

template <typename Column>
void draw(const FxTimelineView& view, const Column& col, const Band& band) {
    const int32_t n = col.segments < kMaxSegments ? col.segments : kMaxSegments;
    // Also keeps the divisions by n and by the quad count below away from zero.
    if (n == 0) return;
    const float r = band.radius;
    Mtx m;
    fx_tl_euler(view, col.rotation, col.position, m);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd, band.on_top);
    fx_tl_prim_texture(&q, col.texture, kWrapRepeat, kWrapRepeat);
    const FxRgba bottom = faded(col.bottom, col), top = faded(col.top, col);
    q.v[0].colour = q.v[1].colour = bottom;
    q.v[2].colour = q.v[3].colour = top;
    // There are n quads to a quarter turn: 9 gives steps of 10 degrees and 36 quads.
    const float step = 90.0f / static_cast<float>(n);
    const float quads = static_cast<float>(4 * n);
    for (int32_t i = 0; i < 4 * n; ++i) {
        const float a0 = fx_radians(static_cast<float>(i) * step), a1 = fx_radians(static_cast<float>(i + 1) * step);
        const float c0 = r * fx_dcos(a0), s0 = r * fx_dsin(a0), c1 = r * fx_dcos(a1), s1 = r * fx_dsin(a1);
        const Vec p[4] = {{c0, 0.0f, s0}, {c1, 0.0f, s1}, {c1, band.height, s1}, {c0, band.height, s0}};
        float u0 = static_cast<float>(i) * col.u_span / quads, u1 = static_cast<float>(i + 1) * col.u_span / quads;
        if (band.scrolled) u0 = band.u_offset + u0, u1 = band.u_offset + u1;
        q.v[0].u = u0, q.v[0].v = band.v_bottom;
        q.v[1].u = u1, q.v[1].v = band.v_bottom;
        q.v[2].u = u1, q.v[2].v = band.v_top;
        q.v[3].u = u0, q.v[3].v = band.v_top;
        float depth = 0.0f;
        fx_tl_prim_place(&q, p, m, &depth);
        // Queued whether or not it lies in front.
        fx_tl_prim_queue(&q, fx_bucket(depth));
    }
}

void draw_column(const FxTimelineView& view, const FxColumn& col) {
    const int32_t k = col.life0 - col.life;
    // The branches meet at the hold: with life0 20, hold 5 and radius 30, a life of 15 gives 30,
    // 10 gives 20 and 0 gives 0. When hold equals life0 the divisor is 0 and fx_div makes the
    // radius 0.
    const float r = k < col.hold ? col.radius
                                 : fx_div(col.radius, static_cast<float>(col.life0 - col.hold)) * static_cast<float>(col.life);
    draw(view, col, {r, col.height, false, 0.0f, 0.5f, 0.0f, false});
}

void draw_scroll_column(const FxTimelineView& view, const FxColumnScroll& col) {
    const int32_t k = col.life0 - col.life;
    // With life0 12, hold 4 and rise 2, the height is 6 at age 3, peaks at 8 at age 4 and is back
    // to 4 when the life is 4.
    const float height = k < col.hold ? static_cast<float>(k) * col.rise
                                      : fx_div(static_cast<float>(col.hold) * col.rise,
                                               static_cast<float>(col.life0 - col.hold)) *
                                            static_cast<float>(col.life);
    const float u_offset = static_cast<float>(k) * col.u_scroll;
    draw(view, col, {col.radius, height, true, u_offset, 0.0f, 1.0f, (col.flags & kFxColumnOnTop) != 0});
}

template <typename Column, typename Step>
void tick(Column* columns, int32_t count, Step step) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        Column& c = columns[i];
        if (c.life == 0) continue;
        // A delay of 3 passes three ticks undrawn with the life untouched; the column first shows
        // on the fourth.
        if (c.delay > 0) {
            --c.delay;
            continue;
        }
        --c.life;
        step(view, c);
    }
}

}  // namespace

void fx_columns_tick(FxColumn* columns, int32_t count) {
    tick(columns, count, [](const FxTimelineView& view, FxColumn& c) {
        // Added before drawing and regardless of the hold, so the height goes on changing while
        // the column narrows.
        c.height += c.height_step;
        draw_column(view, c);
    });
}

void fx_scroll_columns_tick(FxColumnScroll* columns, int32_t count) {
    tick(columns, count, [](const FxTimelineView& view, FxColumnScroll& c) { draw_scroll_column(view, c); });
}
