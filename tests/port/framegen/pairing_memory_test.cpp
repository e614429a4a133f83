// Pairing when memory runs out: every allocation of a pairing is made to fail in
// turn, and the tick is still paired, with the step that needed it left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "port/src/framegen/pairing.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/framegen/test_entries.h"
#include "port/src/selftest/framegen_stream.h"

namespace pairing_memory {

// The allocation of this thread that fails, counted from 0; -1 none. Set only around one call.
thread_local long t_fail_at = -1;
thread_local bool t_failed = false;

}  // namespace pairing_memory

void* operator new(std::size_t size) {
    using namespace pairing_memory;
    if (t_fail_at == 0) {
        t_fail_at = -1;
        t_failed = true;
        throw std::bad_alloc();
    }
    if (t_fail_at > 0) --t_fail_at;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
// The blocks come from malloc above: free is their match, whatever the compiler infers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace pairing_memory {
namespace {

constexpr int kModels = 3, kMeshes = 2, kScenery = 10;
constexpr int kWrites = kModels * kMeshes + kScenery;

// An object at (x, 0, z) turned by yaw, seen by a camera turned by turn (radians) about the vertical.
void placed(float out[12], double x, double z, double yaw, double turn) {
    const double c = std::cos(turn), s = std::sin(turn);
    fgtest_matrix(out, 0, 0, yaw + turn, 1, 1, 1, c * x + s * z, 0, -s * x + c * z);
}

// Three identical models of two meshes (drawn in the given order, moved by dx) among
// ten distinct pieces of scenery, with the camera turned by turn.
void scene(fgtest_stream* s, const int (&order)[kModels], double dx, double turn) {
    fgtest_stream_reset(s);
    float m[12];
    for (int k = 0; k < kScenery; ++k) {
        placed(m, 6.0 * k - 30, -40 - 3.0 * k, 0.1 * k, turn);
        fgtest_stream_position_matrix(s, 0, m);
        fgtest_stream_draw(s, static_cast<uint16_t>(500 + 10 * k), 3);
    }
    for (int model : order)
        for (int j = 0; j < kMeshes; ++j) {
            placed(m, 8.0 * model + 0.5 * j + dx, -30, 0.2 * j, turn);
            fgtest_stream_position_matrix(s, static_cast<uint32_t>(j), m);
            fgtest_stream_draw(s, static_cast<uint16_t>(100 + 10 * j), 4);
        }
    fgtest_stream_draw_done(s);
}

struct Ticks {
    FramegenTick previous, later;
    Ticks(const fgtest_stream& a, const fgtest_stream& b) {
        for (auto [tick, s] : {std::pair{&previous, &a}, std::pair{&later, &b}}) {
            tick->stream.assign(s->bytes, s->bytes + s->count);
            tick->recorded_length = tick->replay_length = s->count;
            tick->walked = framegen_walk_stream(tick, tick->stream.data(), s->count);
            tick->complete = 1;
            FramegenShadowMatrix shadow{};
            shadow.context_key = 7;
            shadow.id = 3;
            placed(shadow.current, tick == &later ? 0.2 : 0, 0, 0, 0);
            tick->shadows.push_back(shadow);
        }
        framegen_build_runs(&previous);
        framegen_mark_not_interpolated(&previous);
    }
    void pair() {
        framegen_pair_ticks(&later, &previous);
        framegen_pair_shadow_matrices(&later, previous);
    }
    std::vector<int> partners() const {
        std::vector<int> out;
        for (const FramegenMatrix& m : later.matrices) out.push_back(m.partner);
        return out;
    }
};

std::vector<int> reference(const fgtest_stream& a, const fgtest_stream& b, bool matching) {
    std::vector<int> partners(kWrites);
    std::vector<uint8_t> verdicts(kWrites), statuses(kWrites);
    const int n = framegen_test_match(a.bytes, a.count, b.bytes, b.count, matching, partners.data(), verdicts.data(),
                                      statuses.data(), kWrites);
    partners.resize(static_cast<size_t>(std::max(n, 0)));
    return partners;
}

TEST(PairingMemory, AFailedScratchAllocationLeavesItsStepOutAndTheTickIsStillPaired) {
    static fgtest_stream a, b;
    scene(&a, {0, 1, 2}, 0, 0);
    scene(&b, {2, 1, 0}, 0.1, 0.01);
    const std::vector<int> matched = reference(a, b, true), hashed = reference(a, b, false);
    ASSERT_EQ(matched.size(), static_cast<size_t>(kWrites));
    ASSERT_NE(matched, hashed) << "the scene needs instance matching to pair its models";
    {
        Ticks t(a, b);
        t.pair();
        ASSERT_EQ(t.partners(), matched);
        ASSERT_EQ(t.later.camera.moved, 1) << "the camera's turn makes the second matching run";
        ASSERT_EQ(t.later.shadows[0].moving, 1);
    }

    int without_matching = 0, without_shadows = 0, drawn_as_is = 0;
    long at = 0;
    for (;; ++at) {
        Ticks t(a, b);
        t.pair();  // the tables take their room before any allocation fails
        t.later.runs_built = false;
        t_failed = false;
        t_fail_at = at;
        t.pair();
        t_fail_at = -1;
        const std::vector<int> got = t.partners();
        if (!t_failed) {
            EXPECT_EQ(got, matched) << "every allocation succeeded";
            break;
        }
        const std::vector<int> none(kWrites, -1);
        EXPECT_TRUE(got == matched || got == hashed || got == none) << "allocation " << at;
        without_matching += got == hashed && got != matched;
        drawn_as_is += got == none;
        const FramegenShadowMatrix& shadow = t.later.shadows[0];
        if (shadow.partner < 0) {
            EXPECT_EQ(shadow.moving, 0);
            ++without_shadows;
        }
    }
    EXPECT_GT(at, 3) << "the pairing allocates scratch";
    EXPECT_GT(without_matching, 0) << "a failure in instance matching leaves the hash pairing";
    EXPECT_GT(without_shadows, 0) << "a failure in the shadow pairing leaves the shadows unpaired";
    EXPECT_LT(drawn_as_is, at) << "most failures keep the tick interpolated";
}

}  // namespace
}  // namespace pairing_memory
