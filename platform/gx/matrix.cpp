// The matrix library of the game's code and the SDK layer: 3x4 affine
// matrices (row-major, translation in column 3) and 4x4 projections.
//
// Threads: any; the functions touch only their arguments.
#include <cmath>
#include <cstring>

#include "platform/gx/gx.h"

void MtxSetIdentity(Mtx m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
    }
}

void MtxCopy34(const Mtx src, Mtx dst) {
    // A matrix may be copied onto itself; memcpy must not be given overlapping ranges, so that
    // case is skipped.
    if (src != dst) std::memcpy(dst, src, sizeof(Mtx));
}

// Computes a * b, so b acts first on a column vector. The product is built in a local matrix,
// which lets out be the same matrix as a or b.
void MtxConcat34(const Mtx a, const Mtx b, Mtx out) {
    Mtx result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            result[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
        // The unstored bottom row is 0 0 0 1, so a's translation enters column 3 alone.
        result[i][3] += a[i][3];
    }
    std::memcpy(out, result, sizeof(Mtx));
}

// May work in place with out equal to b. The matrix a is read again for each element, so it must
// not lie inside out, where an earlier product could replace it.
void MtxConcatArray34(const Mtx a, const Mtx* b, Mtx* out, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) MtxConcat34(a, b[n], out[n]);
}

// Transposes the 3x3 part and drops the translation, so this is the inverse only of a pure
// rotation.
void MtxTranspose34(const Mtx src, Mtx out) {
    Mtx result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) result[r][c] = src[c][r];
        result[r][3] = 0.0f;
    }
    std::memcpy(out, result, sizeof(Mtx));
}

namespace {

// Uses the 3x3 part only; the translation has no influence on whether a matrix can be inverted.
float determinant33(const Mtx m) {
    return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
           m[2][0] * m[1][1] * m[0][2] - m[1][0] * m[0][1] * m[2][2] - m[0][0] * m[2][1] * m[1][2];
}

// inverse[r][c] of the 3x3 part: the adjugate divided by the determinant.
void inverse33(const Mtx m, float det, float inv[3][3]) {
    // The caller must have ruled out a zero determinant.
    const float k = 1.0f / det;
    inv[0][0] = (m[1][1] * m[2][2] - m[2][1] * m[1][2]) * k;
    inv[0][1] = -(m[0][1] * m[2][2] - m[2][1] * m[0][2]) * k;
    inv[0][2] = (m[0][1] * m[1][2] - m[1][1] * m[0][2]) * k;
    inv[1][0] = -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * k;
    inv[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * k;
    inv[1][2] = -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) * k;
    inv[2][0] = (m[1][0] * m[2][1] - m[2][0] * m[1][1]) * k;
    inv[2][1] = -(m[0][0] * m[2][1] - m[2][0] * m[0][1]) * k;
    inv[2][2] = (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * k;
}

// The vector must not have zero length: 0 / 0 would fill it with NaN.
void normalize(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// out must not be a or b, since it is written while they are still being read.
void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Returns 0 and leaves out unwritten when the determinant is exactly 0, so callers must test the
// result before using out. src and out may be the same matrix.
int MtxInvert34(const Mtx src, Mtx out) {
    const float det = determinant33(src);
    if (det == 0.0f) return 0;
    float inv[3][3];
    inverse33(src, det, inv);
    Mtx result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) result[r][c] = inv[r][c];
        // The inverse translation is the old one sent through the inverse 3x3 part and negated: a
        // uniform scale of 2 with x translation 6 gives scale 0.5 and x translation -3.
        result[r][3] = -(inv[r][0] * src[0][3] + inv[r][1] * src[1][3] + inv[r][2] * src[2][3]);
    }
    std::memcpy(out, result, sizeof(Mtx));
    return 1;
}

// Gives the matrix that carries normals, which stay perpendicular to surfaces under uneven
// scaling. Writing straight to out is fine even in place, because inv is complete before the first
// write.
int MtxInvertTranspose34(const Mtx src, Mtx out) {
    const float det = determinant33(src);
    if (det == 0.0f) return 0;
    float inv[3][3];
    inverse33(src, det, inv);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r][c] = inv[c][r];
        out[r][3] = 0.0f;
    }
    return 1;
}

void MtxTranslation(Mtx m, float x, float y, float z) {
    MtxSetIdentity(m);
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

// Adds the offset after src's own transform, as a translation multiplied on the left would, so
// src's rotation does not turn it.
void MtxTranslateApply(const Mtx src, Mtx dst, float x, float y, float z) {
    MtxCopy34(src, dst);
    dst[0][3] += x;
    dst[1][3] += y;
    dst[2][3] += z;
}

void MtxScaling(Mtx m, float x, float y, float z) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

void MtxScaleApply(const Mtx src, Mtx dst, float x, float y, float z) {
    const float scale[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        // Scales whole rows, translation included, which equals a scale multiplied on the left: an
        // x translation of 3 with x = 2 becomes 6.
        for (int c = 0; c < 4; ++c) dst[r][c] = src[r][c] * scale[r];
    }
}

void MtxRotateAxisRad(Mtx m, char axis, float radians) {
    MtxRotateAxisTrig(m, axis, std::sin(radians), std::cos(radians));
}

// Takes the sine and cosine directly. With axis 'z', s = 1 and c = 0, it turns (1, 0, 0) into (0,
// 1, 0).
void MtxRotateAxisTrig(Mtx m, char axis, float s, float c) {
    float rows[3][3];
    switch (axis) {
    case 'x':
    case 'X': {
        const float r[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
        std::memcpy(rows, r, sizeof rows);
        break;
    }
    case 'y':
    case 'Y': {
        const float r[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
        std::memcpy(rows, r, sizeof rows);
        break;
    }
    case 'z':
    case 'Z': {
        const float r[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
        std::memcpy(rows, r, sizeof rows);
        break;
    }
    // An unknown axis letter leaves m as it was, which may be uninitialised.
    default: return;
    }
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) m[r][col] = rows[r][col];
        m[r][3] = 0.0f;
    }
}

// Axis-angle rotation. The formula holds for a unit axis, so a copy is normalised first; the
// caller's axis may have any length but zero.
void MtxRotateVectorRad(Mtx m, const Vec* axis, float radians) {
    float v[3] = {axis->x, axis->y, axis->z};
    normalize(v);
    const float x = v[0], y = v[1], z = v[2];
    const float s = std::sin(radians), c = std::cos(radians), t = 1.0f - c;
    const float rows[3][3] = {
        {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
        {t * x * z - s * y, t * y * z + s * x, t * z * z + c},
    };
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) m[r][col] = rows[r][col];
        m[r][3] = 0.0f;
    }
}

void MtxFromQuat(Mtx m, const Quaternion* q) {
    // Dividing by the squared length lets a non-unit quaternion work: (0, 0, 2, 2) gives k = 0.25
    // and zs = 0.5, and so a first row of 0, -1, 0, a quarter turn about z. A zero quaternion has
    // no valid result.
    const float k = 2.0f / (q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    const float xs = q->x * k, ys = q->y * k, zs = q->z * k;
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    const float rows[3][3] = {
        {1.0f - (y * ys + z * zs), x * ys - w * zs, x * zs + w * ys},
        {x * ys + w * zs, 1.0f - (x * xs + z * zs), y * zs - w * xs},
        {x * zs - w * ys, y * zs + w * xs, 1.0f - (x * xs + y * ys)},
    };
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) m[r][col] = rows[r][col];
        m[r][3] = 0.0f;
    }
}

// Mirrors in the plane through p with normal n, which must have unit length because it is not
// normalised here. For the plane y = 3 the middle row is 0, -1, 0, 6, so y = 5 goes to 1.
void MtxReflection(Mtx m, const Vec* p, const Vec* n) {
    const float normal[3] = {n->x, n->y, n->z};
    const float distance = p->x * n->x + p->y * n->y + p->z * n->z;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[r][c] = (r == c ? 1.0f : 0.0f) - 2.0f * normal[r] * normal[c];
        m[r][3] = 2.0f * distance * normal[r];
    }
}

void MtxCameraLookAt(Mtx m, const Vec* eye, const Vec* up, const Vec* target) {
    // Points from the target back to the eye, because the camera looks along its negative z axis.
    // The eye and target must differ, and up must not be parallel to this line, or a zero vector
    // reaches normalize.
    float look[3] = {eye->x - target->x, eye->y - target->y, eye->z - target->z};
    normalize(look);
    const float up_v[3] = {up->x, up->y, up->z};
    float right[3];
    cross(up_v, look, right);
    normalize(right);
    float up2[3];
    // Both inputs are perpendicular unit vectors, so the result needs no normalising; it replaces
    // the caller's up, which may lean.
    cross(look, right, up2);
    const float* rows[3] = {right, up2, look};
    const float e[3] = {eye->x, eye->y, eye->z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[r][c] = rows[r][c];
        // Moves the eye to the origin: the translation is the eye position measured along each
        // camera axis, negated.
        m[r][3] = -(e[0] * rows[r][0] + e[1] * rows[r][1] + e[2] * rows[r][2]);
    }
}

void MtxToColumnMajor43(const Mtx src, float dst[12]) {
    for (int c = 0; c < 4; ++c) {
        // Drops the constant bottom row and stores four columns of three, so the translation lands
        // in dst[9] to dst[11].
        for (int r = 0; r < 3; ++r) dst[c * 3 + r] = src[r][c];
    }
}

// Depth after the divide runs from -1 at the near plane to 0 at the far plane: for z = -n the
// third row gives -n and w is n, and for z = -f the third row gives 0.
void Mtx44Frustum(Mtx44 m, float t, float b, float l, float r, float n, float f) {
    std::memset(m, 0, sizeof(Mtx44));
    m[0][0] = 2 * n / (r - l);
    m[0][2] = (r + l) / (r - l);
    m[1][1] = 2 * n / (t - b);
    m[1][2] = (t + b) / (t - b);
    m[2][2] = -n / (f - n);
    m[2][3] = -(f * n) / (f - n);
    m[3][2] = -1.0f;
}

void Mtx44Ortho(Mtx44 m, float t, float b, float l, float r, float n, float f) {
    std::memset(m, 0, sizeof(Mtx44));
    m[0][0] = 2 / (r - l);
    m[0][3] = -(r + l) / (r - l);
    m[1][1] = 2 / (t - b);
    m[1][3] = -(t + b) / (t - b);
    // Same depth range as the frustum, -1 at z = -n and 0 at z = -f, but with w fixed at 1.
    m[2][2] = -1 / (f - n);
    m[2][3] = -f / (f - n);
    m[3][3] = 1.0f;
}

// Projects to texture coordinates, with the third row giving the divisor -z. After the divide, s
// is the -1 to 1 position times ss plus ts, so 0.5 for both maps it to 0 to 1.
void MtxLightFrustum(Mtx m, float t, float b, float l, float r, float n, float ss, float st,
                     float ts, float tt) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = 2 * n / (r - l) * ss;
    // ts is subtracted because this column is multiplied by z and then divided by -z, which turns
    // it into + ts.
    m[0][2] = (r + l) / (r - l) * ss - ts;
    m[1][1] = 2 * n / (t - b) * st;
    m[1][2] = (t + b) / (t - b) * st - tt;
    m[2][2] = -1.0f;
}

void MtxLightPerspective(Mtx m, float fovy, float aspect, float ss, float st, float ts, float tt) {
    // fovy is the full vertical angle in degrees; it is halved and converted to radians.
    const float cot = 1.0f / std::tan(fovy * 0.5f * 0.017453292f);
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = cot / aspect * ss;
    m[0][2] = -ts;
    m[1][1] = cot * st;
    m[1][2] = -tt;
    m[2][2] = -1.0f;
}

void MtxLightOrtho(Mtx m, float t, float b, float l, float r, float ss, float st, float ts,
                   float tt) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = 2 / (r - l) * ss;
    m[0][3] = ts - (r + l) / (r - l) * ss;
    m[1][1] = 2 / (t - b) * st;
    m[1][3] = tt - (t + b) / (t - b) * st;
    // The divisor is constant 1 here, so ts and tt are added directly in the translation column.
    m[2][3] = 1.0f;
}
