// The camera estimate and the shadow texture matrices of the frame-generation
// group: a ring of scenery under a camera that turns and moves, with a monster
// walking and a sky attached to the view; and noted shadow matrices found,
// paired, blended and restored.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "port/src/framegen/test_entries.h"
#include "port/src/selftest/framegen_stream.h"
#include "port/src/selftest/selftest_framegen.h"

namespace {

// Builds two ticks as command streams from a scene whose motion is known, lets the
// frame-generation test entries estimate, pair and blend them, and compares the values with
// matrices calculated directly from that scene. In the camera half an index picks the object in
// stream order: 0 to 13 are scenery, 14 is the monster and 15 the sky. In the shadow half it picks
// a matrix of the later tick. The streams are static and are refilled between cases, often just
// one of the two, so a check depends on the latest fills above it.
constexpr int kScenery = 14;
constexpr double kPi = 3.14159265358979323846;
// This is 0.06 radians in degrees, the turn given to the later tick in selftest_framegen_camera.
// The two have to be changed together.
constexpr double kTurnDeg = 3.4377467707849423;

struct Xz {
    double x, z;
};

// A circle of radius 25 about the point (0, -40). Piece 0 stands at (25, -40), and piece 3 at
// about (5.6, -15.6) is one of the two nearest to the origin, where the camera starts.
Xz fgtest_scenery_place(int i) {
    return {25 * std::cos(2 * kPi * i / kScenery), 25 * std::sin(2 * kPi * i / kScenery) - 40};
}

// Gives object-to-view: the camera's position is subtracted first, then the difference and the
// object's own yaw are turned by minus the camera's turn. With no turn and the camera at the
// origin, an object at (25, -40) gets the last column 25, 0, -40.
void fgtest_view_matrix(float out[12], double turn, double cx, double cz, double x, double z, double yaw) {
    double rv[9], ro[9];
    fgtest_rotation(0, 1, 0, -turn, rv);
    fgtest_rotation(0, 1, 0, yaw, ro);
    // Camera and objects share one height, so the y difference is zero throughout.
    const double t[3] = {x - cx, 0, z - cz};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += rv[r * 3 + k] * ro[k * 3 + c];
            out[r * 4 + c] = static_cast<float>(s);
        }
        out[r * 4 + 3] = static_cast<float>(rv[r * 3] * t[0] + rv[r * 3 + 1] * t[1] + rv[r * 3 + 2] * t[2]);
    }
}

// Both ticks write the same objects in the same order under draw numbers that do not repeat (100
// to 1400, 5000, 6000), so each matrix has one obvious partner in the other tick. Scenery reuses
// eight matrix slots, so piece 8 overwrites the slot of piece 0.
void fgtest_camera_tick(fgtest_stream* s, double turn, double cx, double cz, double monster_x) {
    fgtest_stream_reset(s);
    float m[12];
    for (int i = 0; i < kScenery; ++i) {
        const Xz p = fgtest_scenery_place(i);
        fgtest_view_matrix(m, turn, cx, cz, p.x, p.z, 0.1 * i);
        fgtest_stream_position_matrix(s, static_cast<uint32_t>(i % 8), m);
        fgtest_stream_draw(s, static_cast<uint16_t>(100 * (i + 1)), 3);
    }
    fgtest_view_matrix(m, turn, cx, cz, monster_x, -40, 0.3);
    fgtest_stream_position_matrix(s, 2, m);
    fgtest_stream_draw(s, 5000, 3);
    // Camera and object are both put at the origin, which leaves the turn and no translation. This
    // is the sky, and it does not follow the camera's movement.
    fgtest_view_matrix(m, turn, 0, 0, 0, 0, 0);
    fgtest_stream_position_matrix(s, 3, m);
    fgtest_stream_draw(s, 6000, 3);
    fgtest_stream_draw_done(s);
}

// f holds a scale and two offsets. The scale multiplies the first two rows but not their offsets
// in elements 3 and 7, and the last row is the constant 0, 0, 0, 1.
void fgtest_shadow_matrix(float out[12], const double f[3]) {
    const double s = f[0], tx = f[1], ty = f[2];
    const double rows[12] = {-0.0044f * s, 0.00065f * s, -0.00435f * s, tx, 0.00414f * s, -0.00484f * s,
                             -0.00491f * s, ty, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) out[i] = static_cast<float>(rows[i]);
}

void fgtest_shadow_tick(fgtest_stream* s, int meshes, const std::vector<const float*>& matrices, bool with_uv) {
    fgtest_stream_reset(s);
    fgtest_stream_viewport(s);
    // The UV transform goes to slot 24 while the shadow matrices use slot 12. It is a texture
    // matrix that is not noted, put there so that the search has something to pass over.
    if (with_uv) {
        const float uv[12] = {2, 0, 0, 0.25f, 0, 2, 0, 0.5f, 0, 0, 1, 0};
        fgtest_stream_post_matrix(s, 24, uv);
    }
    for (int i = 0; i < meshes; ++i) {
        // A mesh beyond the end of the list is drawn without a matrix write of its own.
        if (i < static_cast<int>(matrices.size())) fgtest_stream_post_matrix(s, 12, matrices[i]);
        fgtest_stream_draw(s, static_cast<uint16_t>(100 * (i + 1)), 5);
    }
    fgtest_stream_draw_done(s);
}

// The coefficients are about 0.0045, so this tolerance is about one part in 4500 of them.
bool within(const float* a, const float* b) { return fgtest_max_diff(a, b, 12) <= 1e-6; }

}  // namespace

void selftest_framegen_camera(SelftestReporter& report) {
    static fgtest_stream prev, later;
    fgtest_camera_tick(&prev, 0, 0, 0, -6);
    // The camera turns by 0.06 and moves by (2, -14) while the monster walks from -6 to -4. The
    // expected half-way values below are half of these numbers.
    fgtest_camera_tick(&later, 0.06, 2, -14, -4);
    auto call = [&](bool estimate, float alpha, int n, FramegenTestCamera* r) {
        return framegen_test_camera(prev.bytes, prev.count, later.bytes, later.count, estimate, alpha, n, r) == 1;
    };
    FramegenTestCamera r{};
    bool ok = call(true, 0.5f, 0, &r);
    report.check(ok && r.moved && std::fabs(r.turn_deg - kTurnDeg) < 0.05 && r.agreeing > 12,
                 "camera: a dolly and a turn of the camera are found from the paired matrices (turn 3.4 degrees, the "
                 "scenery agrees)");
    // Allows one refusal at most, which is the sky's.
    report.check(ok && r.jumps < 2 && !r.cut,
                 "camera: ...and nothing but the sky (attached to the view) is refused");
    ok = call(false, 0.5f, 0, &r);
    report.check(ok && r.jumps > 2,
                 "camera: without the estimate the same tick refuses the near objects (each judged by its own distance)");
    double worst = 0;
    bool some_stepped = false;
    for (int i = 0; i < kScenery; ++i) {
        float half[12];
        const Xz p = fgtest_scenery_place(i);
        // Half of the camera's motion: turn 0.03 and position (1, -7). The piece keeps its place
        // and yaw, which are the same in both ticks.
        fgtest_view_matrix(half, 0.03, 1, -7, p.x, p.z, 0.1 * i);
        // A failed call or a piece left as it is sets worst to 1e9. Since max keeps the larger
        // value, a later good piece cannot hide it.
        worst = call(true, 0.5f, i, &r) && !r.left_as_is ? std::max(worst, fgtest_max_diff(r.values, half, 12)) : 1e9;
        // A call that fails shows nothing about the judgement: only a piece left as it is counts.
        if (call(false, 0.5f, i, &r) && r.left_as_is) some_stepped = true;
    }
    report.check(worst < 0.5, "camera: every piece of scenery is half way at alpha 0.5 (within 0.5 units of the "
                              "camera's half-way view, at 25 to 65 units)");
    report.check(some_stepped, "camera: ...which the judgement without the estimate did not give (some of them were "
                               "refused and stepped)");
    float expected[12];
    // The monster is expected at x = -5, half way from -6 to -4, seen from the half-way camera.
    fgtest_view_matrix(expected, 0.03, 1, -7, -5, -40, 0.3);
    ok = call(true, 0.5f, kScenery, &r);
    report.check(ok && !r.left_as_is && fgtest_max_diff(r.values, expected, 12) < 0.5,
                 "camera: a monster walking while the camera moves is half way in the world (its own motion plus the "
                 "camera's)");
    // Elements 3, 7 and 11 are the translation, which has to stay at zero. The turning part of the
    // sky is not looked at here.
    ok = call(true, 0.5f, kScenery + 1, &r);
    report.check(ok && !r.left_as_is && std::fabs(r.values[3]) < 0.001 && std::fabs(r.values[7]) < 0.001 &&
                     std::fabs(r.values[11]) < 0.001,
                 "camera: a thing attached to the view (a sky dome, no translation) stays where it is while the camera "
                 "moves");
    const Xz p5 = fgtest_scenery_place(5);
    // The yaw 0.5 is that of piece 5, at 0.1 for each index.
    fgtest_view_matrix(expected, 0.06, 2, -14, p5.x, p5.z, 0.5);
    ok = call(true, 1.0f, 5, &r);
    report.check(ok && fgtest_max_diff(r.values, expected, 12) < 0.001,
                 "camera: at alpha 1 the scenery is where the tick has it (to the rounding of the camera's own "
                 "estimate)");
    fgtest_camera_tick(&later, 0, 0, 0, -4);
    ok = call(true, 0.5f, 0, &r);
    report.check(ok && !r.cut && !r.moved, "camera: a camera that stood still is no motion (only the monster moved)");
    // 1.3 radians are about 74.5 degrees.
    fgtest_camera_tick(&later, 1.3, 30, -90, -4);
    ok = call(true, 0.5f, 0, &r);
    report.check(ok && r.cut, "camera: a camera that turned 75 degrees in one tick has cut: nothing is interpolated");
    // The turn of 0.02 is small, so here the move of (60, -90), about 108 units long, has to bring
    // about the cut.
    fgtest_camera_tick(&later, 0.02, 60, -90, -4);
    ok = call(true, 0.5f, 0, &r);
    report.check(ok && r.cut, "camera: ...and so has one that jumped more than half the distance of the scene");
}

void selftest_framegen_shadow(SelftestReporter& report) {
    static fgtest_stream prev, later;
    // Each triple is scale, x offset and y offset. From P to N the scale changes by 6 percent,
    // which has to be accepted; from P to Q it changes by 40 percent, which has to be refused.
    const double fP[3] = {1, -0.268, -0.1866}, fN[3] = {1.06, -0.2685, -0.3}, fX1[3] = {1, 0.1, 0.2},
                 fX2[3] = {0.97, 0.12, 0.1}, fQ[3] = {1.4, -0.2685, -0.3}, fR[3] = {1, 0, 0};
    float P[1][12], N[1][12], X1[12], X2[12], Q[1][12], R[1][12];
    fgtest_shadow_matrix(P[0], fP);
    fgtest_shadow_matrix(N[0], fN);
    fgtest_shadow_matrix(X1, fX1);
    fgtest_shadow_matrix(X2, fX2);
    fgtest_shadow_matrix(Q[0], fQ);
    fgtest_shadow_matrix(R[0], fR);
    // Replaces the x offset after the matrix is built, so R is an ordinary matrix but for this one
    // value.
    R[0][3] = 1e31f;
    FramegenTestShadow r{};
    // pn and ln are the matrices noted for the previous and the later tick, with pc and lc as
    // their counts. The streams are taken as they stand at the moment of the call, and r is
    // overwritten by the next run.
    auto run = [&](const float (*pn)[12], int pc, const float (*ln)[12], int lc, float alpha, int n) {
        return framegen_test_shadow(prev.bytes, prev.count, pn, pc, later.bytes, later.count, ln, lc, alpha, n, &r) == 1;
    };
    fgtest_shadow_tick(&prev, 1, {P[0]}, true);
    fgtest_shadow_tick(&later, 1, {N[0]}, true);
    bool ok = run(P, 1, N, 1, 0.5f, 0);
    report.check(ok && r.later_found == 1 && r.previous_found == 1 && r.paired == 1 && r.moving == 1,
                 "shadow: a noted texture matrix is found among the stream's texture matrix writes (the UV transform "
                 "that no one noted is not), paired with the previous tick's, and moves");
    float mean[12];
    for (int i = 0; i < 12; ++i) mean[i] = (P[0][i] + N[0][i]) * 0.5f;
    report.check(ok && within(r.values, mean), "shadow: at alpha 0.5 the matrix is the mean of the two ticks' matrices");
    // 48 bytes are the twelve floats. At both ends of the range the result must be the tick's own
    // matrix exactly, with no rounding from the blend.
    ok = run(P, 1, N, 1, 0.0f, 0);
    report.check(ok && std::memcmp(r.values, P[0], 48) == 0, "shadow: at alpha 0 the matrix is the previous tick's");
    ok = run(P, 1, N, 1, 1.0f, 0);
    report.check(ok && std::memcmp(r.values, N[0], 48) == 0 && r.restored,
                 "shadow: at alpha 1 it is this tick's matrix bit for bit, and patching back restores the stream");
    // The streams are the ones that were just matched; only the notes are gone, so nothing may be
    // found.
    ok = run(P, 0, N, 0, 0.5f, 0);
    report.check(ok && r.later_found == 0 && r.previous_found == 0 && r.moving == 0,
                 "shadow: without a note from the game no texture matrix write is taken");

    fgtest_shadow_tick(&prev, 2, {P[0], P[0]}, false);
    fgtest_shadow_tick(&later, 3, {N[0], N[0], N[0]}, false);
    // The third mesh of the later tick is asked for. The previous tick has two, so it has no
    // counterpart there and must find its partner through the matrix it shares with the others.
    ok = run(P, 1, N, 1, 0.5f, 2);
    report.check(ok && within(r.values, mean) && r.later_found == 3 && r.paired == 3 && r.moving == 3,
                 "shadow: receivers that carry one matrix all move with it, also a mesh that has no partner of its own "
                 "in the previous tick");
    // The previous tick still has its two meshes with P, so the matrix is unchanged although the
    // number of meshes differs.
    fgtest_shadow_tick(&later, 1, {P[0]}, false);
    ok = run(P, 1, P, 1, 0.5f, 0);
    report.check(ok && r.moving == 0 && r.paired == 1, "shadow: a matrix that did not change is paired and left alone");
    fgtest_shadow_tick(&prev, 1, {P[0]}, false);
    fgtest_shadow_tick(&later, 1, {Q[0]}, false);
    ok = run(P, 1, Q, 1, 0.5f, 0);
    report.check(ok && r.moving == 0 && r.paired == 1,
                 "shadow: a change of the shadow map's scale by 40 percent in one tick is a jump (the projection is "
                 "refused by the same rule): not interpolated");
    fgtest_shadow_tick(&later, 1, {R[0]}, false);
    ok = run(P, 1, R, 1, 0.5f, 0);
    report.check(ok && r.moving == 0, "shadow: a matrix with a value far out of range is not interpolated");
    float pn[2][12], ln[2][12];
    std::memcpy(pn[0], P[0], 48);
    std::memcpy(pn[1], X1, 48);
    std::memcpy(ln[0], N[0], 48);
    std::memcpy(ln[1], X2, 48);
    fgtest_shadow_tick(&prev, 2, {P[0], X1}, false);
    fgtest_shadow_tick(&later, 2, {N[0], X2}, false);
    // Asks for the second shadow, whose x offset must be 0.75 * 0.1 + 0.25 * 0.12 = 0.105. A
    // mix-up with the first one would give about -0.268.
    ok = run(pn, 2, ln, 2, 0.25f, 1);
    float quarter[12];
    for (int i = 0; i < 12; ++i) quarter[i] = X1[i] * 0.75f + X2[i] * 0.25f;
    report.check(ok && within(r.values, quarter) && r.later_found == 2 && r.paired == 2 && r.moving == 2,
                 "shadow: two shadows each move to their own matrix (alpha 0.25 of the second one)");
    // The previous tick still has a draw with the number 100, and P is still passed as noted. What
    // is absent is the matrix write in the stream, and that alone must leave N without a partner.
    fgtest_stream_reset(&prev);
    fgtest_stream_viewport(&prev);
    fgtest_stream_draw(&prev, 100, 5);
    fgtest_stream_draw_done(&prev);
    fgtest_shadow_tick(&later, 1, {N[0]}, false);
    ok = run(P, 1, N, 1, 0.5f, 0);
    report.check(ok && r.later_found == 1 && r.paired == 0 && r.moving == 0,
                 "shadow: a tick whose previous tick had no shadow matrix is left alone");
}
