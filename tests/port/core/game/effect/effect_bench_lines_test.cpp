// The effect bench's count of a tick's prims that show a texture, read from its
// lines: the lines the bench writes and others, as "prim %d %x %d" reads them; and
// its count of the prims that break the prim layer's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(EffectBenchLines, PrimsShowingCountsTheBucketPrimsOfATextureAsTheirFormatReadsThem) {
    test_support::FxBenchRun run;
    run.ticks.emplace_back();
    run.ticks[0].lines = {
        "prim 3 0012abcd 5 0123456789abcdef",
        "prim 12 8000ff01 5 fedcba9876543210",
        "prim -1 0000000a 7 0000000000000000",     // a negative bucket
        "prim 0 00000001 -2 ffffffffffffffff",     // a prim whose texture reference is empty
        "prim 4 00000001 -1 ffffffffffffffff",     // a texture the bench does not know
        "prim run 0012abcd 5 0123456789abcdef",    // a run's prim: no bucket number, not counted
        "prim 3 0x1f 7 0000000000000000",          // hex with its prefix still reads
        "prim 2 ab 123456 0000000000000000",       // a short tag and a long texture
        "prim 2 ab 9x",                            // the texture stops at its last digit
        "prim 2 ab 1234567890",                    // ten digits
        "prim 1 123456789 4 0000000000000000",     // nine hex digits
        "prim 3 0012abcd",                         // no texture
        "prims 3 0012abcd 5 0123456789abcdef",     // another word
        "tex 5",
        "prim",
        "",
    };
    const struct {
        int32_t texture;
        uint32_t prims;
    } cases[] = {{5, 2}, {7, 2}, {-2, 1}, {-1, 1}, {123456, 1}, {9, 1}, {1234567890, 1}, {4, 1}, {0, 0}, {3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, 0, c.texture), c.prims) << "texture " << c.texture;
}

// An untextured quad of one colour; its program fits its tag with four positions.
constexpr uint32_t kQuadTag = (kPrimQuads << kPrimKindShift) | (3u << 8) | (16 + 4 + 4 * 12);
constexpr uint64_t kFitting = 0x9999B;
constexpr uint64_t kThreePositions = 0x999B;

void queue_quad(uint64_t program, int32_t bucket) {
    uint8_t prim[kQuadTag & 0xFF] = {};
    const GfxPrim head = {kQuadTag, 0, program};
    std::memcpy(prim, &head, sizeof head);
    fx_host().prim_add(prim, bucket);
}
void no_call() {}
// Starts, then queues quads of one tag whose programs fit, do not, and fit again, and ends.
int32_t queue_alike_quads(void*, int32_t command) {
    if (command >= 0) return kEffectAnswerGoOn;
    for (uint64_t program : {kFitting, kThreePositions, kThreePositions, kFitting, kThreePositions, kFitting})
        queue_quad(program, 2);
    return kEffectAnswerFinished;
}
constexpr uint32_t kNoWork = 0;

TEST(EffectBenchLines, CountsEveryPrimWhoseProgramBreaksItsTagAmongPrimsOfTheSameTag) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, queue_alike_quads, &kNoWork};
    const test_support::FxBenchRun run = test_support::fx_bench_run(module);
    ASSERT_EQ(run.ticks.size(), 1u);
    EXPECT_EQ(run.ticks[0].prims, 6u);
    EXPECT_EQ(run.bad_prims, 3u);
}

}  // namespace
