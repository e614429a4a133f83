// Spline evaluation and its arc-length parameterisation, used by path joints.
// The curves come from archives: a curve with fewer than two points gives no
// point, and the segment search stays inside its tables. Main thread only.
#include <cmath>

#include "game/sbl/wobj.h"

namespace {

Vec weighted(const SblVec* p, const float* w, int n) {
    Vec out = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        out.x += p[k].x * w[k];
        out.y += p[k].y * w[k];
        out.z += p[k].z * w[k];
    }
    return out;
}

Vec bspline(const SblVec* p, float f) {
    const float g = 1 - f;
    const float w[4] = {g * g * g, 3 * f * f * f - 6 * f * f + 4, -3 * f * f * f + 3 * f * f + 3 * f + 1, f * f * f};
    Vec v = weighted(p, w, 4);
    return {v.x / 6, v.y / 6, v.z / 6};
}

float speed(const floatx5& c, float t) {
    float poly = c.v[0] * t * t * t * t + c.v[1] * t * t * t + c.v[2] * t * t + c.v[3] * t + c.v[4];
    if (poly > -0.001f && poly < 0.0f) poly = 0.0f;
    return std::sqrt(poly);
}

float segment_length(const floatx5& c, float a, float b) {
    const float h = (b - a) / 8;
    const float sum = speed(c, a) + 4 * speed(c, a + h) + 2 * speed(c, a + 2 * h) + 4 * speed(c, a + 3 * h) +
                      2 * speed(c, a + 4 * h) + 4 * speed(c, a + 5 * h) + 2 * speed(c, a + 6 * h) +
                      4 * speed(c, a + 7 * h) + speed(c, b);
    return sum * h / 3;
}

}  // namespace

void SBL_SplineGetPoint(Vec* out, const SBL_Spline* sp, float s) {
    if (sp == nullptr || sp->cv == nullptr || s < 0.0f || s > 1.0f || sp->type > 3 || sp->numcv < 2) return;
    const SblVec* p = sp->cv;
    const int n = sp->numcv;
    if (s >= 1.0f) {
        switch (sp->type) {
            case 0: *out = {p[n - 1].x, p[n - 1].y, p[n - 1].z}; return;
            case 1: *out = {p[3 * (n - 1)].x, p[3 * (n - 1)].y, p[3 * (n - 1)].z}; return;
            case 2: *out = bspline(&p[n - 2], 1.0f); return;
            default: *out = {p[n].x, p[n].y, p[n].z}; return;
        }
    }
    const float u = s * static_cast<float>(n - 1);
    const int16_t i = static_cast<int16_t>(u);
    const float f = u - i;
    const float g = 1 - f;
    switch (sp->type) {
        case 0: {
            const float w[2] = {g, f};
            *out = weighted(&p[i], w, 2);
            return;
        }
        case 1: {
            const float w[4] = {g * g * g, 3 * f * g * g, 3 * f * f * g, f * f * f};
            *out = weighted(&p[3 * i], w, 4);
            return;
        }
        case 2:
            *out = bspline(&p[i], f);
            return;
        default: {
            const float t = sp->tension;
            const float f2 = f * f, f3 = f2 * f;
            const float w[4] = {t * (2 * f2 - f3 - f), (2 - t) * f3 + (t - 3) * f2 + 1, t * f + (t - 2) * f3 + (3 - 2 * t) * f2,
                                t * (f3 - f2)};
            *out = weighted(&p[i], w, 4);
            return;
        }
    }
}

float SBL_SplineArcLengthParam(const SBL_Spline* sp, float x) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (sp->numcv < 2 || sp->segLength == nullptr) return x;
    const int last_segment = sp->numcv - 2;
    int i = 0;
    while (i < last_segment && sp->segLength[i + 1] < x) ++i;
    float fraction;
    if (sp->type == 0) {
        fraction = (x - sp->segLength[i]) / (sp->segLength[i + 1] - sp->segLength[i]);
    } else if (sp->type <= 3 && sp->segPoly != nullptr) {
        float remaining = (x - sp->segLength[i]) * sp->totalLength;
        float b = 0.0f, e = 1.0f, m = 0.5f;
        while (std::fabs(b - e) >= 1e-5f) {
            m = (b + e) / 2;
            const float l = segment_length(sp->segPoly[i], b, m);
            if (remaining < l + 1e-5f) {
                e = m;
            } else {
                b = m;
                remaining -= l;
            }
        }
        fraction = m;
    } else {
        fraction = x;
    }
    return (static_cast<float>(i) + fraction) / static_cast<float>(sp->numcv - 1);
}

void SBL_SplineGetPointAtLength(const SBL_Spline* spline, float x, Vec* out) {
    SBL_SplineGetPoint(out, spline, SBL_SplineArcLengthParam(spline, x));
}
