#pragma once
// A natural cubic spline through three to eight points, parameterised by chord
// length and sampled evenly: the curves that trails and bolts are drawn along.
// A pure function of its record. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr int32_t kFxSplinePoints = 8;
inline constexpr int32_t kFxSplineSpanSamples = 6;
inline constexpr int32_t kFxSplineSamples = (kFxSplinePoints - 1) * kFxSplineSpanSamples;

struct FxSpline {
    int32_t count;             // control points, 3 to 8
    int32_t samples_per_span;  // at most 6
    float x[kFxSplinePoints];
    float y[kFxSplinePoints];
    float z[kFxSplinePoints];
    Vec samples[kFxSplineSamples];  // (count - 1) x samples_per_span, from u = 0 short of u = 1
};
static_assert(sizeof(FxSpline) == 8 + 3 * 32 + 42 * 12);

// The two single-precision orders in which the modules sum a span's cubic,
// with c = 3 s0 + (s1 - s0) d / h the third-order term: the linear term taken
// as one value, (c d + ((q1 - q0) / h - (2 s0 + s1) h)) d + q0, or summed from
// the left, ((c d + (q1 - q0) / h) - (2 s0 + s1) h) d + q0. They differ in
// the last bit on some samples, and the trails drawn through them with them.
enum class FxSplineSum { linear_term_first, left_to_right };

// Samples the curve; 0 with nothing written when a count is out of range.
// Coinciding points make spans of length 0, which sample as the point itself.
int32_t fx_spline_eval(FxSpline* spline, FxSplineSum sum);
