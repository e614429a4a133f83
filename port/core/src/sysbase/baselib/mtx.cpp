// Vectors, matrices, the table sine, view-space transforms, plane tests and
// SBL_Rand. Built without contraction of floating-point operations: every fused
// multiply-add below is an explicit fmaf, as on the console. Main thread only.
#include "game/sbl/mtx.h"

#include <cmath>
#include <cstring>

namespace {

// Smallest depth in front of the viewer that the view transforms still report as visible.
constexpr float kNearLimit = 0.1f;

// A quarter sine wave in 1024 steps, v[i] = sin(i * 90 / 1024 degrees). The extra entry v[1024],
// which is 1, lets sin16 read t[i + 1] in the last step.
struct SinTable {
    float v[1025];
    SinTable() {
        for (int i = 0; i <= 1024; ++i) v[i] = static_cast<float>(std::sin(i * 3.14159265358979323846 / 2048.0));
    }
};
const SinTable g_sin;

// One segment of a piecewise linear curve for the 52 mantissa bits: base minus slope times the
// position within the segment.
struct RsqrtRow {
    uint64_t base;
    uint64_t slope;
};
constexpr RsqrtRow kRsqrtTable[32] = {
    {0x69fa000000000, 0x568}, {0x5f2e000000000, 0x4f3}, {0x554a000000000, 0x48d}, {0x4c30000000000, 0x435},
    {0x43c8000000000, 0x3e7}, {0x3bfc000000000, 0x3a2}, {0x34b8000000000, 0x365}, {0x2df0000000000, 0x32e},
    {0x2794000000000, 0x2fc}, {0x219c000000000, 0x2d0}, {0x1bfc000000000, 0x2a8}, {0x16ae000000000, 0x283},
    {0x11a8000000000, 0x261}, {0xce6000000000, 0x243},  {0x862000000000, 0x226},  {0x416000000000, 0x20b},
    {0xffe8000000000, 0x7a4}, {0xf0a4000000000, 0x700}, {0xe2a8000000000, 0x670}, {0xd5c8000000000, 0x5f2},
    {0xc9e4000000000, 0x584}, {0xbedc000000000, 0x524}, {0xb498000000000, 0x4cc}, {0xab00000000000, 0x47e},
    {0xa204000000000, 0x43a}, {0x9994000000000, 0x3fa}, {0x91a0000000000, 0x3c2}, {0x8a1c000000000, 0x38e},
    {0x8304000000000, 0x35e}, {0x7c48000000000, 0x332}, {0x75e4000000000, 0x30a}, {0x6fd0000000000, 0x2e6},
};

uint64_t bits_of(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof(u));
    return u;
}
double double_of(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof(d));
    return d;
}

const float (*identity_view())[4] {
    static const Mtx kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    return kIdentity;
}
float unit_share() { return 1.0f; }

// Functions rather than matrices, called at each use, so a transform sees the view of that moment.
// The setters replace null with the defaults, so callers need no check.
const float (*(*g_view)())[4] = identity_view;
const float (*(*g_inverse_view)())[4] = identity_view;
float (*g_share)() = unit_share;

uint32_t* g_rand_state = &SBL_RandState;

}  // namespace

uint32_t SBL_RandState = 1;

const float* sbl_sin_table() { return g_sin.v; }

void sbl_math_set_view_source(const float (*(*view)())[4], const float (*(*inverse_view)())[4]) {
    g_view = view != nullptr ? view : identity_view;
    g_inverse_view = inverse_view != nullptr ? inverse_view : identity_view;
}
void sbl_math_set_43_share(float (*share)()) { g_share = share != nullptr ? share : unit_share; }
const float (*sbl_current_view())[4] { return g_view(); }

// Cuts toward zero, -2.7 giving -2. Out-of-range values are clamped and NaN becomes 0, because the
// plain cast is undefined for them.
int32_t sbl_trunc_int(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double sbl_rsqrt_estimate(double x) {
    const uint64_t u = bits_of(x);
    if (std::isinf(x) && x > 0) return 0.0;
    if (std::isnan(x)) return x;
    // Negative input, minus infinity included, gives NaN. Zero of either sign gives positive
    // infinity.
    if (x < 0) return double_of(0x7FF8000000000000ull);
    if (x == 0) return INFINITY;
    const uint64_t exponent = (u >> 52) & 0x7FF;
    const uint64_t mantissa = u & 0xFFFFFFFFFFFFFull;
    // The lowest exponent bit picks one half of the table and the top four mantissa bits the row
    // within it; the next 11 bits are the position k along that row.
    const uint32_t index = static_cast<uint32_t>((exponent & 1) * 16 + (mantissa >> 48));
    const uint64_t k = (mantissa >> 37) & 0x7FF;
    const uint64_t estimate = kRsqrtTable[index].base - kRsqrtTable[index].slope * (uint64_t{1} << 26) * k;
    // Halves and negates the exponent. For x = 1 the biased exponent is 1023, which selects row 16
    // with k = 0 and gives (3068 - 1023) >> 1 = 1022, for a result of about 0.99982.
    const uint64_t new_exponent = ((3068 - exponent) >> 1) & 0x7FF;
    return double_of((new_exponent << 52) | (estimate & 0xFFFFFFFFFFFFFull));
}

// One Newton step on the estimate: r * (3 - r * r * x) / 2. For x = 1 it takes 0.99982 to within
// about 1e-7 of 1. The roundings to float and the fused step decide the last bits. Zero gives NaN,
// as infinity times 0, so callers test for it first or must not pass it.
float sbl_rsqrt(float x) {
    const double r = sbl_rsqrt_estimate(x);
    const float h = static_cast<float>(r * 0.5);
    const float q = static_cast<float>(r * r);
    return std::fmaf(-q, x, 3.0f) * h;
}

void vec_add(const Vec* a, const Vec* b, Vec* out) { *out = {a->x + b->x, a->y + b->y, a->z + b->z}; }
void vec_sub(const Vec* a, const Vec* b, Vec* out) { *out = {a->x - b->x, a->y - b->y, a->z - b->z}; }
void vec_scale(const Vec* a, Vec* out, float s) { *out = {a->x * s, a->y * s, a->z * s}; }
// The grouping fixes the rounding: z is added last here, whereas vec_mag and vec_normalize add y
// last. Regrouping the terms can change the lowest bits.
float vec_dot(const Vec* a, const Vec* b) { return a->z * b->z + (a->x * b->x + a->y * b->y); }

// The result is complete before it is stored, so `out` may be one of the inputs.
void vec_cross(const Vec* a, const Vec* b, Vec* out) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

float vec_mag(const Vec* a) {
    const float s = std::fmaf(a->z, a->z, a->x * a->x) + a->y * a->y;
    if (s == 0.0f) return 0.0f;
    // s / sqrt(s) is sqrt(s): for (3, 4, 0), 25 * 0.2 = 5. The zero test above keeps 0 out of
    // sbl_rsqrt.
    return s * sbl_rsqrt(s);
}

// Needs a nonzero vector; a zero one gives NaN in all three components.
void vec_normalize(const Vec* a, Vec* out) {
    const float s = (a->z * a->z + a->x * a->x) + a->y * a->y;
    const float r = sbl_rsqrt(s);
    *out = {a->x * r, a->y * r, a->z * r};
}

float vec_distance(const Vec* a, const Vec* b) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    const float s = dz * dz + (dx * dx + dy * dy);
    if (s == 0.0f) return 0.0f;
    return s * sbl_rsqrt(s);
}

// Uses the library square root instead of the table estimate, so its last bits can differ from
// those of vec_mag.
float vec_length_exact(const Vec* a) { return std::sqrt(a->x * a->x + a->y * a->y + a->z * a->z); }

void vec_normalize_exact(const Vec* a, Vec* out) {
    const float r = 1.0f / std::sqrt(a->x * a->x + a->y * a->y + a->z * a->z);
    *out = {a->x * r, a->y * r, a->z * r};
}

float point_distance_sq(const Vec* a, const Vec* b) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

void mtx_mult_vec(const Mtx m, const Vec* p, Vec* out) {
    const Vec v = *p;
    *out = {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3],
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3],
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]};
}

void mtx_mult_vec_array(const Mtx m, const Vec* in, Vec* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) mtx_mult_vec(m, &in[i], &out[i]);
}

// Leaves out the translation column, as suits directions; mtx_mult_vec is for positions.
void mtx_rotate_vec(const Mtx m, const Vec* p, Vec* out) {
    const Vec v = *p;
    *out = {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Angles in radians, applied about X first, then Y, then Z. A Z angle of 90 degrees turns (1, 0,
// 0) into (0, 1, 0).
void mtx_euler_rotation(Mtx out, const Vec* r) {
    const float sx = std::sin(r->x), cx = std::cos(r->x);
    const float sy = std::sin(r->y), cy = std::cos(r->y);
    const float sz = std::sin(r->z), cz = std::cos(r->z);
    out[0][0] = cy * cz;
    out[0][1] = cz * sy * sx - sz * cx;
    out[0][2] = cz * sy * cx + sz * sx;
    out[0][3] = 0;
    out[1][0] = cy * sz;
    out[1][1] = sz * sy * sx + cx * cz;
    out[1][2] = sz * sy * cx - sx * cz;
    out[1][3] = 0;
    out[2][0] = -sy;
    out[2][1] = cy * sx;
    out[2][2] = cy * cx;
    out[2][3] = 0;
}

// Each part is multiplied on from the left, so a point is scaled, then rotated, then moved; a null
// part is left out. With scale 2, a 90 degree turn about Z and translation (0, 0, 5), (1, 0, 0)
// ends at (0, 2, 5).
void mtx_srt(Mtx out, const Vec* s, const Vec* r, const Vec* t) {
    if (s != nullptr) {
        MtxScaling(out, s->x, s->y, s->z);
    } else {
        MtxSetIdentity(out);
    }
    if (r != nullptr) {
        Mtx rot;
        mtx_euler_rotation(rot, r);
        MtxConcat34(rot, out, out);
    }
    if (t != nullptr) {
        Mtx tr;
        MtxTranslation(tr, t->x, t->y, t->z);
        MtxConcat34(tr, out, out);
    }
}

void mtx_translate_by(Mtx m, const Vec* v) { MtxTranslateApply(m, m, v->x, v->y, v->z); }
void mtx_scale_by(Mtx m, const Vec* v) { MtxScaleApply(m, m, v->x, v->y, v->z); }

float atan2_safe(float y, float x) {
    // Differs from std::atan2 at (0, 0), giving a quarter turn instead of 0. For a vertical
    // direction this makes the Y angle in vec_to_euler exactly 0.
    if (x == 0.0f) return y >= 0.0f ? kHalfPi : -kHalfPi;
    return std::atan2(y, x);
}

// Finds the X and Y angles that turn +Z toward `d`, with no roll; the length of `d` does not
// matter. (1, 0, 0) gives a Y angle of 90 degrees, (0, 1, 0) an X angle of -90.
void vec_to_euler(const Vec* d, Vec* out) {
    const float x = -atan2_safe(d->y, std::sqrt(d->x * d->x + d->z * d->z));
    const float y = kHalfPi - atan2_safe(d->z, d->x);
    *out = {x, y, 0.0f};
}

void mtx_from_direction(const Vec* direction, Mtx out) {
    Vec angles;
    vec_to_euler(direction, &angles);
    mtx_euler_rotation(out, &angles);
}

float sin16(int32_t angle) {
    // 65536 units make a full turn, so the cast to 16 bits wraps larger angles.
    const int16_t a = static_cast<int16_t>(angle);
    const float sign = a >= 0 ? 1.0f : -1.0f;
    int32_t c = a < 0 ? -static_cast<int32_t>(a) : a;
    // Mirrors the second quarter onto the first: 0x6000 becomes 0x2000, table index 512, for
    // 0.7071. The sign taken above covers the negative half.
    if (c > 0x4000) c = 0x8000 - c;
    // Quarter turns return exact values, and leaving here at 0x4000 keeps i + 1 within the table.
    if ((c & 0x3FFF) == 0) return c == 0x4000 ? sign : 0.0f;
    const int32_t i = c >> 4, f = c & 15;
    const float* t = g_sin.v;
    // Blends two neighbouring entries by the low four bits: 0x2008 gives f = 8, the mean of t[512]
    // and t[513].
    return sign * ((static_cast<float>(16 - f) * t[i] + static_cast<float>(f) * t[i + 1]) * 0.0625f);
}

// The viewer looks down -Z, so depth is -z. `out` and `depth` are filled in even when the result
// is false; a null matrix means the current view.
bool point_view_transform(const Vec* p, const Mtx m, Vec* out, float* depth) {
    mtx_mult_vec(m != nullptr ? m : g_view(), p, out);
    if (depth != nullptr) *depth = -out->z;
    return out->z <= -kNearLimit;
}

float point_view_depth(const Mtx m, const Vec* p) {
    Vec out;
    mtx_mult_vec(m != nullptr ? m : g_view(), p, &out);
    return -out.z;
}

bool point_view_transform_wide(const Vec* p, const Mtx m, Vec* out, float* depth) {
    const bool in_front = point_view_transform(p, m, out, depth);
    // The share narrows x after the transform and leaves depth and the visibility result as they
    // were.
    out->x *= g_share();
    return in_front;
}

bool prim_view_transform(const Vec* positions, const Mtx m, void* prim, float* depth) {
    auto* bytes = static_cast<uint8_t*>(prim);
    uint32_t tag;
    uint64_t program;
    std::memcpy(&tag, bytes, sizeof(tag));
    std::memcpy(&program, bytes + 8, sizeof(program));
    // Two bits of the tag hold the vertex count less one, for 1 to 4 vertices. It divides the
    // depth sum below, so it must match the number of position codes in the program.
    const uint32_t n = ((tag >> 8) & 3) + 1;
    const float (*view)[4] = m != nullptr ? m : g_view();
    float* body = reinterpret_cast<float*>(bytes + 16);
    uint32_t word = 0;
    float sum = 0.0f;
    // Reads the register codes from the lowest nibble up, ending at 0. Code 9 stores a transformed
    // position in three words; 11 skips one word and 13 two, leaving those for the caller. Program
    // 0x9D9D thus writes positions at words 2 to 4 and 7 to 9.
    for (int shift = 0; shift < 64; shift += 4) {
        const uint32_t code = static_cast<uint32_t>(program >> shift) & 15;
        if (code == 0) break;
        if (code == 9) {
            Vec out;
            mtx_mult_vec(view, positions++, &out);
            std::memcpy(&body[word], &out, sizeof(out));
            sum += out.z;
            word += 3;
        } else if (code == 11) {
            word += 1;
        } else if (code == 13) {
            word += 2;
        }
    }
    // Mean depth of the vertices: z values of -10 and -20 give 15.
    const float mean = -sum / static_cast<float>(n);
    if (depth != nullptr) *depth = mean;
    return !(mean < kNearLimit);
}

bool point_from_view(Vec* out, float x, float y, float z) {
    if (out == nullptr) return false;
    const Vec p = {x, y, z};
    mtx_mult_vec(g_inverse_view(), &p, out);
    return true;
}

// At this depth the projection in sphere_on_screen has a scale of 1, so screen units equal view
// units. x and y are measured from the centre.
bool point_from_screen(Vec* out, float x, float y) { return point_from_view(out, x, y, -kScreenPlaneDepth); }

bool sphere_on_screen(const Vec* c, float r) {
    const Vec points[6] = {*c,
                           {c->x - r, c->y, c->z},
                           {c->x + r, c->y, c->z},
                           {c->x, c->y, c->z - r},
                           {c->x, c->y, c->z + r},
                           {c->x, c->y + r, c->z}};
    // A smaller share widens the horizontal limit: 0.75 gives about 426.7 instead of 320. The
    // vertical limit stays at 240.
    const float half_width = 320.0f / g_share();
    for (const Vec& p : points) {
        Vec v;
        mtx_mult_vec(g_view(), &p, &v);
        const float d = -v.z;
        const float sx = v.x * kScreenPlaneDepth / d, sy = v.y * kScreenPlaneDepth / d;
        if (-half_width < sx && sx < half_width && std::fabs(sy) < 240.0f) return true;
    }
    return false;
}

// The normal is (p2 - p1) x (p3 - p1), left unnormalised, and its length is stored for
// plane_point_distance. (0, 0, 2), (1, 0, 2), (0, 1, 2) give a = b = 0, c = 1, d = -2. Points on
// one line give length 0.
float plane_from_points(const Vec* p1, const Vec* p2, const Vec* p3, SblPlane* out) {
    const float x1 = p1->x, y1 = p1->y, z1 = p1->z, x2 = p2->x, y2 = p2->y, z2 = p2->z;
    const float x3 = p3->x, y3 = p3->y, z3 = p3->z;
    out->a = (z1 - z2) * y3 + ((z2 - z3) * y1 + (z3 - z1) * y2);
    out->b = (x1 - x2) * z3 + ((x2 - x3) * z1 + (x3 - x1) * z2);
    out->c = (y1 - y2) * x3 + ((y2 - y3) * x1 + (y3 - y1) * x2);
    out->d = (y2 * x3 - x2 * y3) * z1 + ((z2 * y3 - y2 * z3) * x1 + (z3 * x2 - z2 * x3) * y1);
    out->length = std::sqrt(out->a * out->a + out->b * out->b + out->c * out->c);
    return out->length;
}

// Treats p1 and p2 as an endless line: t is not limited to 0..1, so the hit may lie beyond either
// point. For a near-parallel line `out` is not written.
bool plane_intersect_line(const SblPlane* pl, const Vec* p1, const Vec* p2, Vec* out) {
    const Vec v = {p2->x - p1->x, p2->y - p1->y, p2->z - p1->z};
    const float den = pl->a * v.x + pl->b * v.y + pl->c * v.z;
    if (std::fabs(den) < 1e-6f) return false;
    const float t = (-pl->d - (pl->a * p1->x + pl->b * p1->y + pl->c * p1->z)) / den;
    *out = {p1->x + t * v.x, p1->y + t * v.y, p1->z + t * v.z};
    return true;
}

// Signed, positive on the side the normal points to. A plane without a usable normal reports 0.
float plane_point_distance(const SblPlane* pl, const Vec* p) {
    if (std::fabs(pl->length) < 1e-6f) return 0.0f;
    return (pl->a * p->x + pl->b * p->y + pl->c * p->z + pl->d) / pl->length;
}

bool segment_intersect_2d(const Vec* a1, const Vec* a2, const Vec* b1, const Vec* b2, Vec* out) {
    const float dax = a2->x - a1->x, day = a2->y - a1->y;
    const float dbx = b2->x - b1->x, dby = b2->y - b1->y;
    const float den = dbx * day - dby * dax;
    if (std::fabs(den) < 1e-6f) return false;
    // s is the position along b and t the position along a, and both must lie in 0..1, ends
    // included. For (0,0)-(2,2) and (0,2)-(2,0), den is 8 and s and t are 0.5, so the hit is (1,
    // 1). out->z is left alone.
    const float s = ((b1->y - a1->y) * dax - (b1->x - a1->x) * day) / den;
    if (s < 0.0f || s > 1.0f) return false;
    const float t = (s * dbx + b1->x - a1->x) / dax;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    out->x = a1->x + t * dax;
    out->y = a1->y + t * day;
    return true;
}

bool points_centroid(uint32_t n, const Vec* points, Vec* out) {
    if (n == 0) {
        *out = {0, 0, 0};
        return false;
    }
    Vec sum = {0, 0, 0};
    for (uint32_t i = 0; i < n; ++i) vec_add(&sum, &points[i], &sum);
    const float fn = static_cast<float>(n);
    *out = {sum.x / fn, sum.y / fn, sum.z / fn};
    return true;
}

uint32_t* SBL_RandStatePtr() { return g_rand_state; }
// The caller keeps ownership of `state`, which must stay valid while in use; null returns to
// SBL_RandState.
void SBL_RandSetStatePtr(uint32_t* state) { g_rand_state = state != nullptr ? state : &SBL_RandState; }

// SBL_Rand, SBL_Randf and SBL_Randi share one sequence, each call moving it one step. The upper 16
// bits are returned: from state 1 the first results are 41 and 51235.
uint32_t SBL_Rand() {
    *g_rand_state = *g_rand_state * 214013u + 2531011u;
    return *g_rand_state >> 16;
}

float SBL_Randf() {
    *g_rand_state = *g_rand_state * 214013u + 2531011u;
    // At most 65535 / 65536, so 1.0 is never returned.
    return static_cast<float>(*g_rand_state >> 16) * (1.0f / 65536.0f);
}

// Scales a 16-bit draw to 0..n-1: n = 100 with 51235 gives 5123500 / 65536 = 78. Up to n = 32768
// the product fits in 31 bits. Division cuts toward zero, so a negative n gives results from n + 1
// to 0.
int32_t SBL_Randi(int32_t n) {
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(n) * SBL_Rand());
    return product / 65536;
}

// For use before the memory from `start` up to but not including `end` goes away: a state kept in
// it is abandoned for SBL_RandState, whose own value carries on.
void SBL_RandDetachState(const void* start, const void* end) {
    const auto* p = reinterpret_cast<const uint8_t*>(g_rand_state);
    if (p >= static_cast<const uint8_t*>(start) && p < static_cast<const uint8_t*>(end)) g_rand_state = &SBL_RandState;
}
