// The frame-generation group: blending, the stream walk, pairing, the
// assignment, instance matching and copy images, on streams and matrices built
// here. It reads no file, no disc and no setting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "port/src/framegen/pairing.h"
#include "port/src/framegen/test_entries.h"
#include "port/src/selftest/framegen_stream.h"
#include "port/src/selftest/selftest_framegen.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

// Holds the frame-generation code against inputs built in memory whose answers are known
// beforehand: half-way matrices, counts in hand-made command streams, and an exhaustive search.
// The entry point publishes its reporter in g_report, runs the four sub-steps of this group that
// use it through fgtest_report, then passes the same reporter as an argument to the remaining
// ones. g_report is null outside that run, so fgtest_report must not be called before or after it.
// The random inputs come from fixed seeds, so a failure comes back in the same round.
SelftestReporter* g_report = nullptr;

void fgtest_report(bool ok, const char* text) { g_report->check(ok, text); }

// The matrix is three rows of four floats, so x, y and z land in m[3], m[7] and m[11] and the
// diagonal in m[0], m[5] and m[10].
void identity_at(float m[12], float x, float y, float z) { fgtest_matrix(m, 0, 0, 0, 1, 1, 1, x, y, z); }

void selftest_framegen_interpolation() {
    uint32_t state = 12345;
    double worst = 0;
    for (int i = 0; i < 200; ++i) {
        fgtest_rand(&state);
        const uint32_t s1 = state;
        fgtest_rand(&state);
        const uint32_t s2 = state;
        // The start angle covers the full circle, 0 to 6.282 radians. The change from a to b stays
        // within 0.75 radians, about 43 degrees, far from the turn that is refused as a jump
        // further down.
        const double theta = ((s1 >> 8) % 6283) / 1000.0;
        const double delta = (static_cast<double>((s2 >> 8) % 1500) - 750) / 1000.0;
        const double sx = (i % 5) * 0.5 + 1, sy = (i % 3) * 0.25 + 1, sz = 2;
        float a[12], b[12], out[12];
        fgtest_matrix(a, 0.3, -0.2, theta, sx, sy, sz, 10.0 * i, -3, i + 40);
        fgtest_matrix(b, 0.3, -0.2, theta + delta, sx, sy, sz, 10.0 * i + 4, -3.5, i + 41);
        // Elements 0, 4 and 8 are the first column; negating it turns the matrix into a mirror
        // image. Both ends get it, because no rotation leads from a mirrored matrix to one that is
        // not.
        if (i % 7 == 3)
            for (int k : {0, 4, 8}) {
                a[k] = -a[k];
                b[k] = -b[k];
            }
        // Makes the columns no longer perpendicular, by different amounts at the two ends. Round
        // 38 is both mirrored and sheared.
        if (i % 11 == 5) {
            a[1] += 0.3f;
            b[1] += 0.4f;
        }
        // 1e9 stays in place when the blend refuses, which fails the limit. The error is taken
        // relative to the x translation, which grows to 1990 in the last round and takes the float
        // rounding with it.
        double e0 = 1e9, e1 = 1e9;
        if (framegen_test_blend(a, b, 12, 0, out)) e0 = fgtest_max_diff(out, a, 12) / (std::fabs(a[3]) + 1);
        if (framegen_test_blend(a, b, 12, 1, out)) e1 = fgtest_max_diff(out, b, 12) / (std::fabs(b[3]) + 1);
        // std::max can drop a NaN, as comparisons with it are false. It is therefore kept by hand,
        // and once worst is NaN it stays so and fails the comparison below.
        if (std::isnan(e0) || std::isnan(e1))
            worst = NAN;
        else if (!std::isnan(worst))
            worst = std::max({worst, e0, e1});
    }
    fgtest_report(worst < 2e-5,
                  "interpolation reproduces both end points (200 random matrices with scale, mirroring "
                  "and shear)");

    float a[12], b[12], out[12];
    identity_at(a, 0, 0, 100);
    identity_at(b, 10, 20, 110);
    const int ok = framegen_test_blend(a, b, 12, 0.25f, out);
    fgtest_report(
        ok && std::fabs(out[3] - 2.5) < 1e-4 && std::fabs(out[7] - 5) < 1e-4 && std::fabs(out[11] - 102.5) < 1e-4,
        "translation is linear");
    fgtest_report(ok && std::fabs(out[0] - 1) < 1e-5 && std::fabs(out[5] - 1) < 1e-5 && std::fabs(out[10] - 1) < 1e-5,
                  "...and the rotation stays the identity");

    float half[12];
    fgtest_matrix(a, 0, 0, 0, 2, 2, 2, 0, 0, 50);
    fgtest_matrix(b, 0, 0, 1, 2, 2, 2, 0, 0, 50);
    fgtest_matrix(half, 0, 0, 0.5, 2, 2, 2, 0, 0, 50);
    const int turned = framegen_test_blend(a, b, 12, 0.5f, out);
    fgtest_report(
        turned && fgtest_max_diff(out, half, 12) < 1e-4,
        "a rotation about y interpolates through the half angle (scale 2 kept, a plain lerp would shrink it)");
    // The half angle gives 2 cos 0.5 = 1.7552. The mean of the two elements is (2 + 2 cos 1) / 2 =
    // 1.5403, so the two methods are easy to tell apart here.
    fgtest_report(turned && std::fabs(out[0] - 1.7551651) < 1e-4 && std::fabs(out[0] - (a[0] + b[0]) / 2) > 0.001,
                  "...unlike a componentwise lerp");

    double r[9];
    // Nine floats are three rows of three, with no translation column.
    float n0[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, n1[9], nh[9], nout[9];
    fgtest_rotation(1, 0, 0, 0.6, r);
    for (int i = 0; i < 9; ++i) n1[i] = static_cast<float>(r[i]);
    fgtest_rotation(1, 0, 0, 0.3, r);
    for (int i = 0; i < 9; ++i) nh[i] = static_cast<float>(r[i]);
    fgtest_report(framegen_test_blend(n0, n1, 9, 0.5f, nout) && fgtest_max_diff(nout, nh, 9) < 1e-4,
                  "a normal matrix interpolates as a rotation");

    identity_at(a, 0, 0, 100);
    identity_at(b, 400, 0, 100);
    fgtest_report(!framegen_test_blend(a, b, 12, 0.5f, out),
                  "a teleport (4 times the distance in one tick) is refused");
    // 3 radians are about 172 degrees. The matrix a is still the identity at z 100 from the
    // teleport case.
    fgtest_matrix(b, 0, 0, 3, 1, 1, 1, 0, 0, 100);
    fgtest_report(!framegen_test_blend(a, b, 12, 0.5f, out), "a turn of 170 degrees in one tick is refused");
    identity_at(b, 0, 0, 100);
    b[0] = b[5] = b[10] = 9;
    fgtest_report(!framegen_test_blend(a, b, 12, 0.5f, out), "a ninefold change of scale is refused");

    // With a scale of zero a holds no directions from which a rotation could be taken. The linear
    // blend gives (0 + 1) / 2 = 0.5 on the diagonal.
    fgtest_matrix(a, 0, 0, 0, 0, 0, 0, 0, 0, 100);
    identity_at(b, 0, 0, 101);
    fgtest_report(
        framegen_test_blend(a, b, 12, 0.5f, out) && std::fabs(out[0] - 0.5) < 1e-5 && std::fabs(out[11] - 100.5) < 1e-4,
        "a matrix scaled to nothing falls back to a linear blend");

    fgtest_matrix(a, 0.2, 0.1, 0.7, 1.5, 1.5, 1.5, 3, 4, 5);
    // Taking a matrix apart and rebuilding it would leave rounding in the last bits, so something
    // that stands still would change slightly between frames. The comparison is therefore by
    // bytes.
    std::memcpy(b, a, sizeof a);
    fgtest_report(framegen_test_blend(a, b, 12, 0.37f, out) && std::memcmp(out, a, sizeof a) == 0,
                  "equal matrices come out bit for bit");
}

// Writes the stream whose counts the walk is held to: one projection, two position matrices and
// one normal matrix make four, with one DRAWDONE at the end. A command added here that carries a
// matrix changes the expected count.
void walk_fixture(fgtest_stream* s) {
    fgtest_stream_reset(s);
    fgtest_stream_u8(s, 0x00);
    fgtest_stream_viewport(s);
    const float p[6] = {1.2f, 0, 1.6f, 0, -1, -2};
    fgtest_stream_projection(s, p);
    float m[12];
    fgtest_matrix(m, 0, 0, 0.1, 1, 1, 1, 1, 2, 30);
    fgtest_stream_position_matrix(s, 0, m);
    const float n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    fgtest_stream_normal_matrix(s, n);
    fgtest_stream_draw(s, 100, 5);
    fgtest_stream_position_matrix(s, 1, m);
    fgtest_stream_draw(s, 200, 7);
    // From here to the DRAWDONE nothing adds to the matrix count. The walker still has to step
    // over each command's operands by their exact length, or it would take an operand for the next
    // opcode.
    fgtest_stream_u8(s, 0x20);
    fgtest_stream_u16(s, 3);
    fgtest_stream_u16(s, 0xB000);
    fgtest_stream_u8(s, 0x48);
    fgtest_stream_ext(s, 0x0010);
    for (int i = 0; i < 3; ++i) fgtest_stream_u32(s, 0);
    fgtest_stream_u8(s, 0);
    fgtest_stream_ext(s, 0x0021);
    fgtest_stream_draw_done(s);
}

void selftest_framegen_walk() {
    static fgtest_stream s;
    walk_fixture(&s);
    int matrices = 0, draw_dones = 0;
    const int ok = framegen_test_walk(s.bytes, s.count, &matrices, &draw_dones);
    fgtest_report(ok && matrices == 4 && draw_dones == 1,
                  "walk: finds a projection, two position matrices and a normal matrix, and the DRAWDONE, in a stream "
                  "of every command kind");
    int walked = 0, refused = 0;
    // Tries every shorter length. A cut that falls between two commands can leave a well-formed
    // stream, so the test asks for more refusals than acceptances and not for refusals alone.
    for (uint32_t cut = 1; cut < s.count; ++cut)
        (framegen_test_walk(s.bytes, cut, &matrices, &draw_dones) ? walked : refused) += 1;
    fgtest_report(walked < refused,
                  "walk: a stream cut in the middle of a command is refused (most of the cut points)");
    // Appended to the complete fixture that was just accepted, so the refusal can be put down to
    // this one byte.
    fgtest_stream_u8(&s, 0x77);
    fgtest_report(!framegen_test_walk(s.bytes, s.count, &matrices, &draw_dones), "walk: an unknown opcode is refused");

    fgtest_stream_reset(&s);
    fgtest_stream_draw(&s, 1, 3);
    // Changes the vertex format between two draws. The second draw announces two vertices and has
    // six bytes, so the walker must arrive at three bytes each to land on the end of the stream.
    fgtest_stream_cp(&s, 0x50, 0x00000201);
    fgtest_stream_u8(&s, 0x99);
    fgtest_stream_u16(&s, 2);
    for (uint8_t i = 0; i < 6; ++i) fgtest_stream_u8(&s, i);
    fgtest_report(framegen_test_walk(s.bytes, s.count, &matrices, &draw_dones),
                  "walk: vertex sizes follow the VCD and VAT registers (index16, then a direct format)");
}

// Writes one tick of a small scene in which x stands for time: it shifts the projection, turns and
// moves b, and moves a. Draws 100 and 500 stand for the objects that can change places. The full
// scene has six matrix writes: projection, b, its normal matrix, a, and two more positions. drop_a
// has an effect only when a_first is false.
void fgtest_pairing_tick(fgtest_stream* s, double x, bool drop_a, bool a_first) {
    s->count = 0;
    fgtest_stream_vertex_format(s);
    fgtest_stream_viewport(s);
    const float p[6] = {1.2f, static_cast<float>(0.01 * x), 1.6f, 0, -1, -2};
    fgtest_stream_projection(s, p);
    float b[12], a[12];
    fgtest_matrix(b, 0, 0, 0.05 * x + 0.1, 1, 1, 1, 1 + x, 2, 300);
    fgtest_matrix(a, 0, 0, 0.7, 1, 1, 1, -20, 5 + x, 250);
    const float n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (a_first) {
        fgtest_stream_position_matrix(s, 0, a);
        fgtest_stream_draw(s, 500, 6);
        fgtest_stream_position_matrix(s, 0, b);
        fgtest_stream_normal_matrix(s, n);
        fgtest_stream_draw(s, 100, 6);
    } else {
        fgtest_stream_position_matrix(s, 0, b);
        fgtest_stream_normal_matrix(s, n);
        fgtest_stream_draw(s, 100, 6);
        if (!drop_a) {
            fgtest_stream_position_matrix(s, 0, a);
            fgtest_stream_draw(s, 500, 6);
        }
    }
    fgtest_stream_position_matrix(s, 1, b);
    fgtest_stream_draw(s, 900, 4);
    // Two draws now share the number 900 and the count 4, so their order is what tells them apart;
    // the second sits 7 units further along x.
    b[3] += 7;
    fgtest_stream_position_matrix(s, 1, b);
    fgtest_stream_draw(s, 900, 4);
    fgtest_stream_draw_done(s);
}

void selftest_framegen_pairing() {
    static fgtest_stream prev, later;
    fgtest_pairing_tick(&prev, 0, false, false);
    int pairs = 0, moving = 0, jumps = 0;
    fgtest_pairing_tick(&later, 1, false, false);
    int ok = framegen_test_pair(prev.bytes, prev.count, later.bytes, later.count, &pairs, &moving, &jumps);
    // The normal matrix is the same in both ticks, which leaves five of the six pairs that move.
    fgtest_report(ok && pairs == 6 && moving > 4 && jumps == 0,
                  "pairing: the same stream one tick later pairs every matrix write (projection, four positions, a "
                  "normal matrix: by draw and order)");
    fgtest_pairing_tick(&later, 1, true, false);
    ok = framegen_test_pair(prev.bytes, prev.count, later.bytes, later.count, &pairs, &moving, &jumps);
    fgtest_report(ok && pairs == 5, "pairing: an object that is gone loses only its own pair");
    fgtest_pairing_tick(&later, 1, false, true);
    ok = framegen_test_pair(prev.bytes, prev.count, later.bytes, later.count, &pairs, &moving, &jumps);
    fgtest_report(ok && pairs == 6,
                  "pairing: drawing the objects in another order does not matter (the draw is the identity, not the "
                  "position)");
    // At x = 400 the object b has moved 400 units while it is only about 300 away. One refusal is
    // enough for the check.
    fgtest_pairing_tick(&later, 400, false, false);
    ok = framegen_test_pair(prev.bytes, prev.count, later.bytes, later.count, &pairs, &moving, &jumps);
    fgtest_report(ok && jumps >= 1, "pairing: a teleport is refused as a jump");
}

// The least total cost over every way of giving min(rows, cols) rows distinct columns.
double fgtest_assignment_brute(const double* cost, int rows, int cols) {
    const int want = std::min(rows, cols);
    double best = INFINITY;
    std::vector<int> choice(rows, -1);  // -1: no column
    // Goes through the rows in order; bit c of used marks column c as taken. The lambda is handed
    // to itself so that it can recurse.
    auto search = [&](auto&& self, int row, uint32_t used, int given, double total) -> void {
        if (row == rows) {
            if (given == want) best = std::min(best, total);
            return;
        }
        // A row may go without a column only if the rows after it can still fill the quota. With
        // three rows and two columns row 0 may be left out, but then rows 1 and 2 must both be
        // given one.
        if (rows - row + given > want) self(self, row + 1, used, given, total);
        for (int c = 0; c < cols; ++c)
            if (!(used & (1u << c))) self(self, row + 1, used | (1u << c), given + 1, total + cost[row * cols + c]);
    };
    search(search, 0, 0, 0, 0.0);
    return best;
}

void selftest_framegen_assignment() {
    uint32_t state = 777;
    int wrong = 0;
    for (int round = 0; round < 400; ++round) {
        const int rows = static_cast<int>(fgtest_rand(&state) % 5 + 1);
        const int cols = static_cast<int>(fgtest_rand(&state) % 5 + 1);
        double cost[25];
        // Costs are tenths from 0.0 to 99.9, laid out with cols values to a row and not with a
        // fixed five.
        for (int i = 0; i < rows * cols; ++i) cost[i] = (fgtest_rand(&state) % 1000) / 10.0;
        int column[5];
        const double total = framegen_min_cost_assignment(cost, rows, cols, column);
        int given = 0;
        uint32_t used = 0;
        bool reused = false;
        for (int r = 0; r < rows; ++r) {
            // A negative column marks a row that got none, which has to happen when there are more
            // rows than columns.
            if (column[r] < 0) continue;
            ++given;
            reused = reused || (used & (1u << column[r])) != 0;
            used |= 1u << column[r];
        }
        // Assignments of equal cost may choose different columns, so the columns are only checked
        // for being distinct and complete, and the totals are compared with the exhaustive search.
        if (reused || given != std::min(rows, cols) ||
            std::fabs(total - fgtest_assignment_brute(cost, rows, cols)) > 1e-9)
            ++wrong;
    }
    fgtest_report(wrong == 0,
                  "instances: the assignment is the minimum-cost one (400 random matrices up to 5 x 5, "
                  "rectangular too, against trying every way)");
}

}  // namespace

int selftest_framegen() {
    SelftestReporter report;
    g_report = &report;
    selftest_framegen_interpolation();
    selftest_framegen_walk();
    selftest_framegen_pairing();
    selftest_framegen_assignment();
    selftest_framegen_instances(report);
    selftest_framegen_copy_images(report);
    selftest_framegen_camera(report);
    selftest_framegen_shadow(report);
    // The reporter is a local of this function; the pointer is cleared before it could outlive it.
    g_report = nullptr;
    return report.failures();
}
