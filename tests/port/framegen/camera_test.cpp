// The camera estimate on a ring of scenery seen from a camera that turns and
// moves, with one monster walking among it.
#include <gtest/gtest.h>

#include <cmath>

#include "port/src/framegen/test_entries.h"
#include "port/src/selftest/framegen_stream.h"

namespace {

// Simulates two ticks of a scene whose scenery stands still in the world while the camera and one
// monster may move, and checks the camera motion estimated from the two streams. view_matrix turns
// world positions into the camera's view, camera_tick records a whole tick from such matrices, and
// the tests pass two ticks to framegen_test_camera. They then compare one object's blended matrix
// with view_matrix evaluated at the expected camera.
constexpr int kScenery = 14;
constexpr double kPi = 3.14159265358979323846;

// An object at (x, 0, z) turned by yaw, seen from a camera at (cx, 0, cz) turned by turn.
void view_matrix(float out[12], double turn, double cx, double cz, double x, double z, double yaw) {
    double rv[9], ro[9];
    // The view undoes the camera's turn, hence the minus sign. The offset from the camera is
    // rotated by the same matrix below, so both parts of the result are in view space.
    fgtest_rotation(0, 1, 0, -turn, rv);
    fgtest_rotation(0, 1, 0, yaw, ro);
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

void camera_tick(fgtest_stream* s, double turn, double cx, double cz, double monster_x) {
    fgtest_stream_reset(s);
    for (int i = 0; i < kScenery; ++i) {
        float m[12];
        view_matrix(m, turn, cx, cz, 25 * std::cos(2 * kPi * i / kScenery), 25 * std::sin(2 * kPi * i / kScenery) - 40,
                    0.1 * i);
        // Fourteen objects share eight slots, so objects 0 and 8 both load slot 0 within one tick.
        // The draw argument differs for each object and is the same in both ticks.
        fgtest_stream_position_matrix(s, static_cast<uint32_t>(i % 8), m);
        fgtest_stream_draw(s, static_cast<uint16_t>(100 * (i + 1)), 3);
    }
    float m[12];
    view_matrix(m, turn, cx, cz, monster_x, -40, 0.3);
    fgtest_stream_position_matrix(s, 2, m);
    fgtest_stream_draw(s, 5000, 3);
    fgtest_stream_draw_done(s);
}

TEST(Camera, ATurnAndADollyAreFoundAndTheSceneryIsHalfWayInTheWorld) {
    static fgtest_stream a, b;
    camera_tick(&a, 0, 0, 0, -6);
    camera_tick(&b, 0.06, 2, -14, -4);
    FramegenTestCamera r{};
    ASSERT_EQ(framegen_test_camera(a.bytes, a.count, b.bytes, b.count, true, 0.5f, 3, &r), 1);
    EXPECT_EQ(r.moved, 1);
    // One of the fourteen scenery objects may disagree; the monster, which moves on its own, is
    // not counted on.
    EXPECT_GE(r.agreeing, kScenery - 1);
    EXPECT_NEAR(r.turn_deg, 0.06 * 180 / kPi, 0.01);
    EXPECT_EQ(r.cut, 0);
    EXPECT_EQ(r.left_as_is, 0);
    float half[12];
    // Half of the turn 0.06 and of the move (2, -14). Object 3 is the one asked for above, and its
    // yaw is 0.1 * 3 = 0.3.
    view_matrix(half, 0.03, 1, -7, 25 * std::cos(2 * kPi * 3 / kScenery), 25 * std::sin(2 * kPi * 3 / kScenery) - 40,
                0.3);
    EXPECT_LT(fgtest_max_diff(r.values, half, 12), 0.5) << "within half a unit of the half-way view";

    float end[12];
    ASSERT_EQ(framegen_test_camera(a.bytes, a.count, b.bytes, b.count, true, 1.0f, 3, &r), 1);
    view_matrix(end, 0.06, 2, -14, 25 * std::cos(2 * kPi * 3 / kScenery), 25 * std::sin(2 * kPi * 3 / kScenery) - 40,
                0.3);
    EXPECT_LT(fgtest_max_diff(r.values, end, 12), 1e-3) << "at alpha 1 the scenery is where the tick has it";
}

TEST(Camera, AStillCameraIsNoMotionAndATurnOf75DegreesIsACut) {
    static fgtest_stream a, b;
    camera_tick(&a, 0, 0, 0, -6);
    camera_tick(&b, 0, 0, 0, -4);
    FramegenTestCamera r{};
    ASSERT_EQ(framegen_test_camera(a.bytes, a.count, b.bytes, b.count, true, 0.5f, 0, &r), 1);
    EXPECT_EQ(r.moved, 0) << "the monster moved, the camera did not";
    EXPECT_EQ(r.cut, 0);

    // The monster is back at -6, so the camera's turn is the only difference from the first tick.
    // A cut leaves nothing moving and the matrix as it was recorded.
    camera_tick(&b, 75 * kPi / 180, 0, 0, -6);
    ASSERT_EQ(framegen_test_camera(a.bytes, a.count, b.bytes, b.count, true, 0.5f, 0, &r), 1);
    EXPECT_EQ(r.cut, 1);
    EXPECT_EQ(r.moving, 0);
    EXPECT_EQ(r.left_as_is, 1);
}

}  // namespace
