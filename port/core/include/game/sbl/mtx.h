#pragma once
// The library's 3D math: vectors, 3x4 row-major matrices (translation in
// column 3, points as column vectors), the table sine of 16-bit angles (0x8000
// is pi), the console's reciprocal square-root estimate with one fused
// refinement step, view-space transforms, plane and segment tests, and the
// random generator SBL_Rand. Results are bit-identical to the console's where
// game logic, replays and state hashes depend on them. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct SblPlane {
    float a, b, c, d;
    float length;
};

void vec_add(const Vec* a, const Vec* b, Vec* out);
void vec_sub(const Vec* a, const Vec* b, Vec* out);
void vec_scale(const Vec* a, Vec* out, float s);
float vec_dot(const Vec* a, const Vec* b);
void vec_cross(const Vec* a, const Vec* b, Vec* out);
float vec_mag(const Vec* a);
void vec_normalize(const Vec* a, Vec* out);
float vec_distance(const Vec* a, const Vec* b);
float vec_length_exact(const Vec* a);
void vec_normalize_exact(const Vec* a, Vec* out);
float point_distance_sq(const Vec* a, const Vec* b);

// The console's reciprocal square-root estimate (as a double) and the refined value.
// A float converted to an integer as the console's conversion gives it:
// truncated toward zero, saturated at the 32-bit range; NaN gives 0.
int32_t sbl_trunc_int(double v);

double sbl_rsqrt_estimate(double x);
float sbl_rsqrt(float x);

void mtx_mult_vec(const Mtx m, const Vec* p, Vec* out);
void mtx_mult_vec_array(const Mtx m, const Vec* in, Vec* out, uint32_t n);
void mtx_rotate_vec(const Mtx m, const Vec* v, Vec* out);
void mtx_srt(Mtx out, const Vec* scale, const Vec* rotation, const Vec* translation);
void mtx_euler_rotation(Mtx out, const Vec* angles);
void mtx_translate_by(Mtx m, const Vec* v);
void mtx_scale_by(Mtx m, const Vec* v);
void vec_to_euler(const Vec* direction, Vec* out);
void mtx_from_direction(const Vec* direction, Mtx out);
float atan2_safe(float y, float x);

float sin16(int32_t angle);
// The quarter-wave table: entry i = sin(i * pi / 2048) rounded to float, i = 0 .. 1024.
const float* sbl_sin_table();

// Pi and its multiples as the library's float math uses them.
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kTwoPi = 6.2831855f;

// The depth of the screen plane in view space: the focal length, in pixels of a
// 640-wide picture, of every camera that draws the 2D layers and the movies.
inline constexpr float kScreenPlaneDepth = 633.0f;

// View space: the current camera's view matrix unless one is given.
bool point_view_transform(const Vec* p, const Mtx m, Vec* out, float* depth);
bool prim_view_transform(const Vec* positions, const Mtx m, void* prim, float* depth);
float point_view_depth(const Mtx m, const Vec* p);
bool point_view_transform_wide(const Vec* p, const Mtx m, Vec* out, float* depth);
bool point_from_view(Vec* out, float x, float y, float z);
bool point_from_screen(Vec* out, float x, float y);
bool sphere_on_screen(const Vec* centre, float radius);
// The camera matrices these read, and the widescreen 4:3 share; set by the
// camera and display layers (identity and 1 until then).
void sbl_math_set_view_source(const float (*(*view)())[4], const float (*(*inverse_view)())[4]);
void sbl_math_set_43_share(float (*share)());
// The current camera's view matrix as the math reads it.
const float (*sbl_current_view())[4];

float plane_from_points(const Vec* p1, const Vec* p2, const Vec* p3, SblPlane* out);
bool plane_intersect_line(const SblPlane* plane, const Vec* p1, const Vec* p2, Vec* out);
float plane_point_distance(const SblPlane* plane, const Vec* p);
bool segment_intersect_2d(const Vec* a1, const Vec* a2, const Vec* b1, const Vec* b2, Vec* out);
bool points_centroid(uint32_t n, const Vec* points, Vec* out);

// SBL_Rand's own state word (initially 1) and the pointer through which the
// generator reaches its state; the port's seeding, replays and the versus state
// hash read and write the word through the pointer.
extern uint32_t SBL_RandState;
uint32_t* SBL_RandStatePtr();
void SBL_RandSetStatePtr(uint32_t* state);
uint32_t SBL_Rand();
float SBL_Randf();
int32_t SBL_Randi(int32_t n);
void SBL_RandDetachState(const void* start, const void* end);
