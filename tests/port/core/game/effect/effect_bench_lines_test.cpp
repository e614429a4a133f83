// The effect bench's count of a tick's prims that show a texture, read from its
// lines: the lines the bench writes and others, as "prim %d %x %d" reads them; its
// count of the prims that break the prim layer's rules; a prim's line and kept bytes; a prim of
// the screen's copy told apart from a bare one.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_text.h"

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

// One program that fits a triangle (three positions) and not a quad: the check's
// answer for one tag is not another's.
int32_t queue_one_program_under_two_tags(void*, int32_t command) {
    if (command >= 0) return kEffectAnswerGoOn;
    constexpr uint32_t kTriangleTag = (kPrimTriangles << kPrimKindShift) | (2u << 8) | (16 + 4 + 3 * 12);
    for (uint32_t tag : {kTriangleTag, kQuadTag, kQuadTag, kTriangleTag}) {
        uint8_t prim[kQuadTag & 0xFF] = {};
        const GfxPrim head = {tag, 0, kThreePositions};
        std::memcpy(prim, &head, sizeof head);
        fx_host().prim_add(prim, 2);
    }
    return kEffectAnswerFinished;
}

TEST(EffectBenchLines, CountsAPrimWhoseProgramFitsAnotherTagButNotItsOwn) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, queue_one_program_under_two_tags,
                                    &kNoWork};
    const test_support::FxBenchRun run = test_support::fx_bench_run(module);
    ASSERT_EQ(run.ticks.size(), 1u);
    EXPECT_EQ(run.ticks[0].prims, 4u);
    EXPECT_EQ(run.bad_prims, 2u);
}

// The bench writes a prim's line by hand; it must read as printf would write it,
// at the ends of every field's range too.
TEST(EffectBenchLines, PrimLineReadsAsPrintfWouldWriteItForEveryFieldsExtremes) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const struct {
        bool in_run;
        int32_t bucket;
        uint32_t tag;
        int32_t texture;
        uint32_t size;
    } cases[] = {
        {false, 0, 0, 0, 0},
        {false, 7, 0xFFFFFFFFu, -1, 1},
        {false, 9, 0x00ABCDEFu, 10, 17},
        {false, 10, 0x80000000u, -2, 16},
        {false, -1, 0x12345678u, 99, 8},
        {false, -10, 1, 100, 3},
        {false, kMax, 0x0000FF01u, kMin, 17},
        {false, kMin, 0xF0F0F0F0u, kMax, 17},
        {false, 1000000000, 0x01000000u, -1000000000, 5},
        {true, 0, 0x0012ABCDu, 5, 17},
        {true, kMin, 0x0012ABCDu, -1, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        test_support::fx_bench_prim_line({&lines}, c.in_run, c.bucket, c.tag, c.texture, bytes, c.size);
        char where[16];
        std::snprintf(where, sizeof where, "%d", c.bucket);
        char expected[96];
        std::snprintf(expected, sizeof expected, "prim %s %08x %d %016" PRIx64, c.in_run ? "run" : where, c.tag,
                      c.texture, static_cast<uint64_t>(XXH3_64bits(bytes, c.size)));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], expected);
    }
}

// Queues one uncoloured rect prim of each size from 16 to 31 bytes, every byte
// past its head told apart, so that each size's tail past whole words shows.
int32_t queue_every_size(void*, int32_t command) {
    if (command >= 0) return kEffectAnswerGoOn;
    for (uint32_t size = 16; size < 32; ++size) {
        uint8_t prim[32];
        for (uint32_t i = 0; i < sizeof prim; ++i) prim[i] = static_cast<uint8_t>(size * 37 + i);
        const GfxPrim head = {(kPrimRect << kPrimKindShift) | size, 0, 0};
        std::memcpy(prim, &head, sizeof head);
        fx_host().prim_add(prim, 1);
    }
    return kEffectAnswerFinished;
}

TEST(EffectBenchLines, KeepsEveryByteOfAPrimOfEverySize) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, queue_every_size, &kNoWork};
    test_support::FxBenchOptions options;
    options.keep_prims = true;
    const test_support::FxBenchRun run = test_support::fx_bench_run(module, options);
    ASSERT_EQ(run.ticks.size(), 1u);
    ASSERT_EQ(run.ticks[0].queued.size(), 16u);
    for (uint32_t size = 16; size < 32; ++size) {
        std::vector<uint8_t> expected(size);
        for (uint32_t i = 0; i < size; ++i) expected[i] = static_cast<uint8_t>(size * 37 + i);
        const GfxPrim head = {(kPrimRect << kPrimKindShift) | size, 0, 0};
        std::memcpy(expected.data(), &head, sizeof head);
        EXPECT_EQ(run.ticks[0].queued[size - 16].bytes, expected) << size << " bytes";
    }
}

// A textured quad with the screen's copy bound, then the same quad with nothing
// bound: the bench tells the two apart where it compares runs, and writes both
// alike in the golden form, in which neither shows a fake texture.
int32_t queue_copy_and_bare(void*, int32_t command) {
    if (command >= 0) return kEffectAnswerGoOn;
    for (const bool copy : {true, false}) {
        FxQuadTexColours q;
        fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, 1);
        if (copy) prim_set_copy_tex(&q, kFxScreenCopyTarget, 0);
        fx_host().prim_add(&q, 2);
    }
    return kEffectAnswerFinished;
}

TEST(EffectBenchLines, APrimOfTheScreensCopyIsNoBarePrim) {
    const EffectModuleDef module = {"test", kEffectKindBasic, 0, no_call, no_call, queue_copy_and_bare, &kNoWork};
    test_support::FxBenchOptions hashed;
    hashed.keep_line_hashes = true;
    const test_support::FxBenchRun compared = test_support::fx_bench_run(module, hashed);
    ASSERT_EQ(compared.ticks.size(), 1u);
    const std::vector<test_support::FxBenchLine>& lines = compared.ticks[0].each_line;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].texture, test_support::kFxBenchScreenCopy);
    EXPECT_EQ(lines[1].texture, test_support::kFxBenchBare);
    EXPECT_NE(lines[0].hash, lines[1].hash);
    const auto& kinds = compared.ticks[0].by_texture;
    EXPECT_EQ(kinds.size(), 2u);
    const test_support::FxBenchRun golden = test_support::fx_bench_run(module);
    ASSERT_EQ(golden.ticks.size(), 1u);
    ASSERT_EQ(golden.ticks[0].lines.size(), 2u);
    EXPECT_EQ(golden.ticks[0].lines[0], golden.ticks[0].lines[1]);
    EXPECT_EQ(test_support::fx_bench_prims_showing(golden, 0, test_support::kFxBenchBare), 2u);
}

}  // namespace
