/*
 * Sorts pairs of matrix writes from two ticks into still, jumping or blendable, computes the
 * in-between matrices and patches them into the tick's command bytes. framegen_classify_motion
 * fills a FramegenBlend with what framegen_blend_matrix later evaluates, so classification comes
 * first. framegen_write_blended stores the results for one present; the caller's stream_blended
 * flag remembers between presents whether the tick's own values must be put back.
 * framegen_append_restores copies commands from the same stream, so it has to run while the stream
 * still holds those own values.
 */
#include "port/src/framegen/blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/src/framegen/placed.h"
#include "port/src/framegen/switches.h"

namespace {

// Shortest column length that framegen_decompose accepts; also the floor for the divisor of
// relative_motion and for the scales compared in the jump test.
constexpr double kDegenerate = 1e-6;
constexpr double kOutOfRange = 1e30;
constexpr double kPi = 3.14159265358979323846;
// Above this dot the sine in slerp's divisor gets close to zero, so plain linear weights are used.
// It corresponds to rotations less than about 3.6 degrees apart.
constexpr double kSlerpLinearDot = 0.9995;
// From this alpha on, a present counts as the current tick itself and gets the unblended values.
constexpr float kAlphaWhole = 0.99999f;

// The negated comparison makes NaN fail too, along with infinities and magnitudes of 1e30 or more.
bool in_range(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(v[i]) < kOutOfRange)) return false;
    return true;
}

double degrees(double radians) { return radians * 180.0 / kPi; }

// Takes the arc between the quaternions as given and does not flip signs. Callers pass a pair with
// a dot of zero or more; a dot near -1 would bring the long way round and a divisor near zero.
void slerp(const float* a, const float* b, double x, double out[4]) {
    double dot = 0;
    for (int i = 0; i < 4; ++i) dot += double{a[i]} * b[i];
    double wa = 1 - x, wb = x;
    if (dot <= kSlerpLinearDot) {
        double theta = std::acos(std::clamp(dot, -1.0, 1.0));
        double s = std::sin(theta);
        wa = std::sin((1 - x) * theta) / s;
        wb = std::sin(x * theta) / s;
    }
    // Linear weights cut inside the unit sphere, so the result is scaled back to length 1 for
    // framegen_quat_to_matrix.
    double len = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * b[i];
        len += out[i] * out[i];
    }
    len = std::sqrt(len);
    for (int i = 0; i < 4; ++i) out[i] /= len;
}

}  // namespace

// Splits M into a rotation Q and a stretch S with M = Q * S, by Gram-Schmidt on the columns. S is
// not symmetric: it comes out upper triangular apart from rounding, and holds scale, shear and
// mirroring. On false, q and stretch have not been written.
bool framegen_decompose(const float* m, int stride, double q[4], double stretch[9]) {
    double c[3][3];  // columns
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) c[col][row] = m[row * stride + col];
    double Q[3][3];
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    for (int k = 0; k < 3; ++k) {
        double v[3] = {c[k][0], c[k][1], c[k][2]};
        for (int j = 0; j < k; ++j) {
            // Removes the part of this column that lies along the axes already found, so what
            // remains is perpendicular to them.
            double d = dot(c[k], Q[j]);
            for (int i = 0; i < 3; ++i) v[i] -= d * Q[j][i];
        }
        double len = std::sqrt(dot(v, v));
        // A zero column or one that depends on the earlier ones ends here, and so does NaN,
        // because the comparison is negated.
        if (!(len >= kDegenerate)) return false;
        for (int i = 0; i < 3; ++i) Q[k][i] = v[i] / len;
    }
    double det = Q[0][0] * (Q[1][1] * Q[2][2] - Q[1][2] * Q[2][1]) - Q[1][0] * (Q[0][1] * Q[2][2] - Q[0][2] * Q[2][1]) +
                 Q[2][0] * (Q[0][1] * Q[1][2] - Q[0][2] * Q[1][1]);
    // A quaternion cannot hold a mirroring, so the third axis is flipped and the sign moves into
    // the stretch. For diag(2, 2, -2) the rotation becomes the identity and stretch[8] becomes -2.
    if (det < 0)
        for (int i = 0; i < 3; ++i) Q[2][i] = -Q[2][i];
    // S = Q^T M, Q's columns being Q[k].
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) stretch[r * 3 + col] = dot(Q[r], c[col]);
    // Rotation matrix R[row][col] = Q[col][row].
    double R[3][3];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) R[r][col] = Q[col][r];
    double trace = R[0][0] + R[1][1] + R[2][2];
    // The four branches pick a quaternion component that is well away from zero to divide by. A
    // half turn about x has the diagonal 1, -1, -1 and trace -1; the second branch gives s = 4 and
    // q = (1, 0, 0, 0), where the first would divide by zero.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        q[3] = 0.25 * s;
        q[0] = (R[2][1] - R[1][2]) / s;
        q[1] = (R[0][2] - R[2][0]) / s;
        q[2] = (R[1][0] - R[0][1]) / s;
    } else if (R[0][0] > R[1][1] && R[0][0] > R[2][2]) {
        double s = std::sqrt(1.0 + R[0][0] - R[1][1] - R[2][2]) * 2;
        q[3] = (R[2][1] - R[1][2]) / s;
        q[0] = 0.25 * s;
        q[1] = (R[0][1] + R[1][0]) / s;
        q[2] = (R[0][2] + R[2][0]) / s;
    } else if (R[1][1] > R[2][2]) {
        double s = std::sqrt(1.0 + R[1][1] - R[0][0] - R[2][2]) * 2;
        q[3] = (R[0][2] - R[2][0]) / s;
        q[0] = (R[0][1] + R[1][0]) / s;
        q[1] = 0.25 * s;
        q[2] = (R[1][2] + R[2][1]) / s;
    } else {
        double s = std::sqrt(1.0 + R[2][2] - R[0][0] - R[1][1]) * 2;
        q[3] = (R[1][0] - R[0][1]) / s;
        q[0] = (R[0][2] + R[2][0]) / s;
        q[1] = (R[1][2] + R[2][1]) / s;
        q[2] = 0.25 * s;
    }
    double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) q[i] /= len;
    return true;
}

// Expects a unit quaternion in the order x, y, z, w and writes a row-major 3x3; another length
// would add scale to the matrix.
void framegen_quat_to_matrix(const double q[4], double r[9]) {
    double x = q[0], y = q[1], z = q[2], w = q[3];
    r[0] = 1 - 2 * (y * y + z * z);
    r[1] = 2 * (x * y - z * w);
    r[2] = 2 * (x * z + y * w);
    r[3] = 2 * (x * y + z * w);
    r[4] = 1 - 2 * (x * x + z * z);
    r[5] = 2 * (y * z - x * w);
    r[6] = 2 * (x * z - y * w);
    r[7] = 2 * (y * z + x * w);
    r[8] = 1 - 2 * (x * x + y * y);
}

int framegen_is_hud_projection(const float* projection) { return display_is_hud_projection(projection); }

// Returns 1 with the blend filled in, or 0 with mode None, which makes framegen_blend_matrix copy
// the current values. A return of 0 means a jump if jumped is set; otherwise the pair is
// identical, out of range or a HUD projection.
int framegen_classify_motion(FramegenBlend* blend, FramegenKind kind, const float* previous, const float* current,
                             int count, int* jumped) {
    const FramegenSwitches& sw = framegen_switches();
    *jumped = 0;
    // Set before the tests, so that each early return of 0 leaves a blend that does nothing, even
    // if the struct was used before.
    blend->mode = BlendMode::None;
    blend->camera = 0;
    if (std::memcmp(previous, current, sizeof(float) * count) == 0) return 0;
    if (!in_range(previous, count) || !in_range(current, count)) return 0;
    if (kind == FramegenKind::Projection) {
        // Value 6 must match bit for bit. It is not blended either: linear_count is 6, so it is
        // taken from the current projection.
        if (std::memcmp(&previous[6], &current[6], sizeof(float)) != 0) {
            *jumped = 1;
            return 0;
        }
        if (framegen_is_hud_projection(previous) || framegen_is_hud_projection(current)) return 0;
        for (int i : {0, 2}) {
            // A change of more than a quarter of the larger magnitude is a jump: 1.0 to 1.3 blends
            // (0.3 against 0.325), 1.0 to 1.4 does not (0.4 against 0.35).
            double larger = std::max(std::fabs(previous[i]), std::fabs(current[i]));
            if (std::fabs(double{current[i]} - previous[i]) > larger / 4) {
                *jumped = 1;
                return 0;
            }
        }
        blend->mode = BlendMode::Linear;
        blend->linear_count = 6;
        std::memcpy(blend->previous, previous, sizeof(float) * count);
        return 1;
    }
    // Anything else is read as a bare 3x3 with three floats per row and skips the translation
    // test.
    const bool position = kind == FramegenKind::Position && count == kPositionValues;
    const int stride = position ? 4 : 3;
    blend->relative_motion = 0;
    if (position) {
        double d2 = 0, p2 = 0, c2 = 0;
        for (int r = 0; r < 3; ++r) {
            double p = previous[r * 4 + 3], c = current[r * 4 + 3];
            d2 += (c - p) * (c - p);
            p2 += p * p;
            c2 += c * c;
        }
        double d = std::sqrt(d2), m = std::max(std::sqrt(p2), std::sqrt(c2));
        // The limit grows with the larger distance from the origin. The added 0.001 keeps tiny
        // shifts near the origin, where that distance is almost zero, from counting as jumps.
        if (d > sw.jump_trans * m + 0.001) {
            *jumped = 1;
            return 0;
        }
        blend->relative_motion = static_cast<float>(d / std::max(m, kDegenerate));
    }
    double qp[4], qc[4], sp[9], sc[9];
    // Without a rotation for both ends, for example when an object is scaled flat, the raw values
    // are blended linearly and the turn and scale tests are skipped.
    if (!framegen_decompose(previous, stride, qp, sp) || !framegen_decompose(current, stride, qc, sc)) {
        blend->mode = BlendMode::Linear;
        blend->linear_count = static_cast<uint8_t>(count);
        std::memcpy(blend->previous, previous, sizeof(float) * count);
        return 1;
    }
    double dot = qp[0] * qc[0] + qp[1] * qc[1] + qp[2] * qc[2] + qp[3] * qc[3];
    // q and -q are the same rotation. Flipping one end here gives slerp the short arc and keeps
    // the measured turn at 180 degrees or less.
    if (dot < 0) {
        for (double& v : qc) v = -v;
        dot = -dot;
    }
    // The dot is the cosine of half the turn: 0.9659 gives 30 degrees. Rounding can push it just
    // above 1, where acos would return NaN.
    double turn = degrees(2 * std::acos(std::min(1.0, dot)));
    if (turn > sw.jump_rot_deg) {
        *jumped = 1;
        return 0;
    }
    blend->turn = static_cast<float>(turn);
    auto det3 = [stride](const float* m) {
        auto a = [&](int r, int c) { return double{m[r * stride + c]}; };
        return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
               a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    };
    // The cube root of the determinant's magnitude is a mean scale: diag(2, 2, 2) has determinant
    // 8 and scale 2. The ratio is tested both ways so that growing and shrinking count alike.
    double sp_scale = std::cbrt(std::fabs(det3(previous))), sc_scale = std::cbrt(std::fabs(det3(current)));
    if (sp_scale > kDegenerate && sc_scale > kDegenerate &&
        (sp_scale > sw.jump_scale * sc_scale || sc_scale > sw.jump_scale * sp_scale)) {
        *jumped = 1;
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        blend->previous_rotation[i] = static_cast<float>(qp[i]);
        blend->current_rotation[i] = static_cast<float>(qc[i]);
    }
    for (int i = 0; i < 9; ++i) {
        blend->previous_stretch[i] = static_cast<float>(sp[i]);
        blend->current_stretch[i] = static_cast<float>(sc[i]);
    }
    if (position) {
        for (int r = 0; r < 3; ++r) {
            blend->previous_translation[r] = previous[r * 4 + 3];
            blend->current_translation[r] = current[r * 4 + 3];
        }
        blend->mode = BlendMode::Decomposed;
    } else {
        blend->mode = BlendMode::DecomposedNormal;
    }
    return 1;
}

// Goes from no motion at alpha 0 to the whole camera motion at alpha 1. For a camera that has not
// moved the result is inactive and its matrix is all zeros, not the identity, so it must not be
// applied.
FramegenCameraAt framegen_camera_at(const FramegenCamera& camera, float alpha) {
    FramegenCameraAt at{};
    if (!camera.moved) return at;
    at.active = true;
    const float identity[4] = {0, 0, 0, 1};
    double q[4];
    slerp(identity, camera.rotation, alpha, q);
    framegen_quat_to_matrix(q, at.r);
    for (int i = 0; i < 3; ++i) at.t[i] = double{alpha} * camera.translation[i];
    return at;
}

// Undoes current = R * previous + t by computing R^T * (in - t). With no rotation and a camera
// translation of 10 in x, an object at x = 15 comes out at 5. Matrices of nine values have no
// translation, so they are just rotated back.
void framegen_compensate(const FramegenCamera& camera, const float* in, int count, float* out) {
    double q[4] = {camera.rotation[0], camera.rotation[1], camera.rotation[2], camera.rotation[3]};
    double r[9];
    framegen_quat_to_matrix(q, r);
    const int stride = count == kPositionValues ? 4 : 3;
    // Collected apart from out, so that in and out may be the same array.
    float result[kMatrixValuesMax];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < stride; ++col) {
            double s = 0;
            for (int k = 0; k < 3; ++k) {
                double v = in[k * stride + col];
                if (col == 3) v -= camera.translation[k];
                s += r[k * 3 + row] * v;  // R^T
            }
            result[row * stride + col] = static_cast<float>(s);
        }
    }
    std::memcpy(out, result, sizeof(float) * count);
}

// Compares the 3x3 part against a tolerance relative to the largest value in a, then each
// translation component against its own: at 1000 the allowed difference is 0.021.
bool framegen_matrices_equal(const float* a, const float* b, int count) {
    const int stride = count == kPositionValues ? 4 : 3;
    double largest = 0, diff = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            largest = std::max(largest, double{std::fabs(a[r * stride + c])});
            double d = std::fabs(double{a[r * stride + c]} - b[r * stride + c]);
            // std::max would drop a NaN difference and let the matrices pass as equal.
            if (std::isnan(d)) return false;
            diff = std::max(diff, d);
        }
    double limit = largest <= 1e-6 ? 1e-4 : 1e-4 * largest;
    if (diff > limit) return false;
    if (count == kPositionValues) {
        for (int r = 0; r < 3; ++r) {
            double ta = a[r * 4 + 3], tb = b[r * 4 + 3];
            if (!(std::fabs(ta - tb) <= std::max(std::fabs(ta), std::fabs(tb)) * 2e-5 + 0.001)) return false;
        }
    }
    return true;
}

void framegen_blend_matrix(const FramegenBlend& blend, const float* current_in, int count, float alpha, float* out,
                           const FramegenCamera* camera) {
    // With the camera flag set, the blend runs between the previous matrix and the current one
    // without the camera; the camera's share is added back at the end.
    const float* current = blend.camera ? blend.compensated : current_in;
    switch (blend.mode) {
    case BlendMode::Linear:
        for (int i = 0; i < count; ++i)
            out[i] = i < blend.linear_count ? blend.previous[i] + (current[i] - blend.previous[i]) * alpha : current[i];
        break;
    // The object itself stands still, so the previous matrix serves as the base and the motion
    // comes from the camera step below.
    case BlendMode::Camera: std::memcpy(out, blend.previous, sizeof(float) * count); break;
    case BlendMode::Decomposed:
    case BlendMode::DecomposedNormal: {
        double q[4], r[9];
        slerp(blend.previous_rotation, blend.current_rotation, alpha, q);
        framegen_quat_to_matrix(q, r);
        const int stride = blend.mode == BlendMode::Decomposed ? 4 : 3;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                double s = 0;
                for (int k = 0; k < 3; ++k) {
                    // Stretch is interpolated value by value and then multiplied by the blended
                    // rotation, R * S, the order in which framegen_decompose took the matrix
                    // apart.
                    double st =
                        blend.previous_stretch[k * 3 + col] +
                        (double{blend.current_stretch[k * 3 + col]} - blend.previous_stretch[k * 3 + col]) * alpha;
                    s += r[row * 3 + k] * st;
                }
                out[row * stride + col] = static_cast<float>(s);
            }
            if (stride == 4)
                out[row * 4 + 3] = blend.previous_translation[row] +
                                   (blend.current_translation[row] - blend.previous_translation[row]) * alpha;
        }
        break;
    }
    case BlendMode::None: std::memcpy(out, current, sizeof(float) * count); return;
    }
    // Puts the camera's motion at this alpha in front of the object's own. The rows are read from
    // a copy because out is overwritten on the way.
    if (camera != nullptr && blend.camera && camera->moved) {
        FramegenCameraAt at = framegen_camera_at(*camera, alpha);
        const int stride = count == kPositionValues ? 4 : 3;
        float m[kMatrixValuesMax];
        std::memcpy(m, out, sizeof(float) * count);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < stride; ++col) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += at.r[row * 3 + k] * m[k * stride + col];
                if (col == 3) s += at.t[row];
                out[row * stride + col] = static_cast<float>(s);
            }
        }
    }
}

// Called once per present. The count returned covers matrices; shadows are left out, and placed
// draws go to placed_written.
uint32_t framegen_write_blended(FramegenTick* tick, bool interpolated, float alpha, bool* stream_blended,
                                uint64_t* placed_written) {
    // A stream that still holds blended values must get past this test, or it would not be
    // restored.
    if (tick->matrices.empty() && !*stream_blended && tick->moving_shadows == 0 && tick->placed_moving.empty())
        return 0;
    uint8_t* bytes = tick->stream.data();
    auto store = [bytes](uint32_t offset, const float* v, int n) {
        for (int i = 0; i < n; ++i) platform::store_be_f32(bytes + offset + 4 * i, v[i]);
    };
    // At the ends the stored values are written as they are, so a restore with x = 1 brings back
    // the exact current floats, free of interpolation rounding.
    auto write_shadows = [&](float x) {
        for (FramegenShadowMatrix& s : tick->shadows) {
            if (!s.moving) continue;
            float v[12];
            for (int i = 0; i < 12; ++i)
                v[i] = x <= 0   ? s.previous[i]
                       : x >= 1 ? s.current[i]
                                : s.previous[i] + (s.current[i] - s.previous[i]) * x;
            store(s.offset, v, 12);
        }
    };
    if (alpha >= kAlphaWhole || !interpolated) {
        // The tick's own values are put back once; later whole presents find the flag cleared and
        // leave the stream alone.
        if (*stream_blended) {
            for (int32_t index : tick->blend_list) {
                const FramegenMatrix& m = tick->matrices[index];
                store(m.offset, m.values, m.value_count);
            }
            write_shadows(1);
            framegen_write_placed(tick, 1);
            *stream_blended = false;
        }
        return 0;
    }
    write_shadows(alpha);
    const uint32_t placed = framegen_write_placed(tick, alpha);
    if (placed_written != nullptr) *placed_written += placed;
    uint32_t written = 0;
    for (int32_t index : tick->blend_list) {
        const FramegenMatrix& m = tick->matrices[index];
        const FramegenBlend& b = tick->blends[index];
        float v[kMatrixValuesMax];
        framegen_blend_matrix(b, m.values, m.value_count, alpha, v, &tick->camera);
        // A linear blend stores just its blended values. For a projection that is six floats, so
        // the seventh in the stream stays untouched.
        store(m.offset, v, b.mode == BlendMode::Linear ? b.linear_count : m.value_count);
        ++written;
    }
    *stream_blended = true;
    return written;
}

// Repeats the last write to a slot at the end of the replay, so that a replay with blended values
// still finishes with the tick's own. The copies are not entered in tick->matrices or
// tick->shadows, so framegen_write_blended does not patch them.
void framegen_append_restores(FramegenTick* tick) {
    constexpr int kIds = 32;
    constexpr int kShadowIds = 256;
    constexpr size_t kXfHeaderBytes = 5;
    int32_t last[3][kIds];
    std::fill(&last[0][0], &last[0][0] + 3 * kIds, -1);
    for (size_t i = 0; i < tick->matrices.size(); ++i) {
        const FramegenMatrix& m = tick->matrices[i];
        // Later writes replace earlier ones, leaving the index of the last write to each kind and
        // id. Ids from 32 up are passed over.
        if (m.matrix_id < kIds) last[static_cast<int>(m.kind)][m.matrix_id] = static_cast<int32_t>(i);
    }
    auto append = [tick](uint32_t value_offset, int words) {
        // Recorded offsets point at the values, and the command's header sits in the five bytes
        // before them. A matrix of 12 values is copied as 5 + 48 = 53 bytes.
        size_t from = value_offset - kXfHeaderBytes, size = kXfHeaderBytes + 4 * size_t(words);
        size_t end = tick->replay_length;
        // Resizing may move the buffer, so the copy works from offsets and asks for data()
        // afterwards.
        if (tick->stream.size() < end + size) tick->stream.resize(end + size);
        std::memmove(tick->stream.data() + end, tick->stream.data() + from, size);
        tick->replay_length = end + size;
    };
    for (int kind = 0; kind < 3; ++kind)
        for (int id = 0; id < kIds; ++id) {
            int32_t i = last[kind][id];
            if (i < 0) continue;
            const FramegenMatrix& m = tick->matrices[i];
            // Slots whose last write is not blended already end with the right values.
            if (m.partner >= 0 && tick->blends[i].mode != BlendMode::None) append(m.offset, m.value_count);
        }
    int32_t last_shadow[kShadowIds];
    std::fill(last_shadow, last_shadow + kShadowIds, -1);
    // Shadows follow the same rule with their own id range: the last write to an id decides, and
    // it is repeated if it moves.
    for (size_t i = 0; i < tick->shadows.size(); ++i)
        if (tick->shadows[i].id < kShadowIds) last_shadow[tick->shadows[i].id] = static_cast<int32_t>(i);
    for (int id = 0; id < kShadowIds; ++id)
        if (last_shadow[id] >= 0 && tick->shadows[last_shadow[id]].moving)
            append(tick->shadows[last_shadow[id]].offset, 12);
}
