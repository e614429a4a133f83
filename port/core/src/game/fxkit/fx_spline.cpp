/*
 * Fits a natural cubic spline to each axis of a point list and samples the three together.
 * Evaluation first turns the points into knots from 0 to 1 by chord length, then solves each axis
 * for its curvature terms, and last walks u along the knots. All working arrays are on the stack,
 * so the count check must come before them.
 */
#include "port/core/src/game/fxkit/fx_spline.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kMinPoints = 3;

// m: one sixth of the second derivative at each knot, natural ends.
void solve(const float* t, const float* p, int32_t n, float* m) {
    float h[kFxSplinePoints], s[kFxSplinePoints], d[kFxSplinePoints], r[kFxSplinePoints];
    for (int32_t i = 0; i + 1 < n; ++i) {
        h[i] = t[i + 1] - t[i];
        s[i] = fx_div(p[i + 1] - p[i], h[i]);
    }
    for (int32_t i = 0; i < n; ++i) m[i] = 0.0f;
    d[1] = 2.0f * (t[2] - t[0]);
    r[1] = s[1] - s[0];
    for (int32_t i = 2; i <= n - 2; ++i) {
        const float f = fx_div(h[i - 1], d[i - 1]);
        r[i] = s[i] - s[i - 1] - f * r[i - 1];
        d[i] = 2.0f * (t[i + 1] - t[i - 1]) - f * h[i - 1];
    }
    for (int32_t i = n - 2; i >= 1; --i) m[i] = fx_div(r[i] - h[i] * m[i + 1], d[i]);
}

// The first knot at or past u, at least 1; the last knot when none is.
int32_t span_of(const float* t, int32_t n, float u) {
    int32_t lo = 0, hi = n - 1;
    if (!(t[hi] >= u)) return hi;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (t[mid] >= u) hi = mid;
        else lo = mid + 1;
    }
    return lo == 0 ? 1 : lo;
}

// The cubic of the span in the module's fixed order of single-precision
// operations (FxSplineSum); the third-order term is scaled by d before the
// division by h.
float value_at(const float* t, const float* p, const float* m, int32_t n, float u, FxSplineSum sum) {
    const int32_t i = span_of(t, n, u);
    const float d = u - t[i - 1];
    const float h = t[i] - t[i - 1];
    const float s0 = m[i - 1], s1 = m[i];
    const float q0 = p[i - 1], q1 = p[i];
    const float cubic = s0 * 3.0f + fx_div((s1 - s0) * d, h);
    if (sum == FxSplineSum::left_to_right) return (cubic * d + fx_div(q1 - q0, h) - (2.0f * s0 + s1) * h) * d + q0;
    const float slope = fx_div(q1 - q0, h) - (2.0f * s0 + s1) * h;
    return (cubic * d + slope) * d + q0;
}

}  // namespace

int32_t fx_spline_eval(FxSpline* spline, FxSplineSum sum) {
    const int32_t n = spline->count;
    const int32_t k = spline->samples_per_span;
    if (n < kMinPoints || n > kFxSplinePoints || k > kFxSplineSpanSamples) return 0;
    if (k <= 0) return 1;
    float t[kFxSplinePoints];
    t[0] = 0.0f;
    for (int32_t i = 1; i < n; ++i) {
        const float dx = spline->x[i] - spline->x[i - 1];
        const float dy = spline->y[i] - spline->y[i - 1];
        const float dz = spline->z[i] - spline->z[i - 1];
        const float sq = dx * dx + dy * dy + dz * dz;
        t[i] = t[i - 1] + (sq > 0.0f ? fx_sqrtf(sq) : 0.0f);
    }
    const float total = t[n - 1];
    for (int32_t i = 0; i < n; ++i) t[i] = fx_div(t[i], total);
    const float* axes[3] = {spline->x, spline->y, spline->z};
    float m[3][kFxSplinePoints];
    for (int a = 0; a < 3; ++a) solve(t, axes[a], n, m[a]);
    // The samples are even over the whole curve, not per span. Three points with 4 per span give 8
    // samples, 0.125 apart; if the first chord is three quarters of the length, 7 of them fall in
    // it.
    const int32_t count = (n - 1) * k;
    const float step = 1.0f / static_cast<float>(count);
    float u = 0.0f;
    for (int32_t j = 0; j < count; ++j) {
        Vec& out = spline->samples[j];
        out.x = value_at(t, spline->x, m[0], n, u, sum);
        out.y = value_at(t, spline->y, m[1], n, u, sum);
        out.z = value_at(t, spline->z, m[2], n, u, sum);
        u += step;
    }
    return 1;
}
