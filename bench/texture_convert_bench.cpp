// Converting a 512 x 512 GX texture, one level, per format family, against a
// memcpy of the converted size (1 MiB of RGBA8) measured in the same run. The
// counter "of_memcpy" is the conversion's speed as a fraction of the memcpy's
// (memcpy time / conversion time); the aim is at least 0.1 for every family.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/texture/palette.h"
#include "platform/texture/texture_convert.h"

namespace {

namespace tex = platform::texture;

constexpr uint32_t kSize = 512;
// 512 * 512 * 4 = 1,048,576 bytes. The widening to size_t comes first, so the product is not
// computed in 32 bits.
constexpr size_t kOutputBytes = size_t(kSize) * kSize * 4;

// Seconds per memcpy, handed from the baseline to the conversions. It stays 0 when a filter leaves
// the baseline out.
double g_convert_memcpy_seconds = 0.0;

std::vector<uint8_t> pattern(size_t bytes) {
    std::vector<uint8_t> out(bytes);
    uint32_t state = 0x12345678;
    for (uint8_t& b : out) {
        // The state wraps modulo 2^32. The byte is taken from the top because the low bits of such
        // a generator repeat after short periods. The fixed seed gives each run the same input.
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return out;
}

void BM_TextureMemcpyOfOutput(benchmark::State& state) {
    const std::vector<uint8_t> source = pattern(kOutputBytes);
    std::vector<uint8_t> destination(kOutputBytes);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    // The library may call this function several times while it settles the iteration count; each
    // call overwrites the figure, so the last one stands.
    g_convert_memcpy_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    state.SetBytesProcessed(int64_t(state.iterations() * kOutputBytes));
}

template <typename Convert>
void run(benchmark::State& state, Convert convert) {
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The result dies at the end of each pass, so its destruction is timed along with the
        // conversion.
        tex::ConvertedTexture result = convert();
        benchmark::DoNotOptimize(result.data.data);
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    // Counts output bytes, not input: a CMPR pass reads 131,072 bytes but is credited with
    // 1,048,576, which keeps the families comparable.
    state.SetBytesProcessed(int64_t(state.iterations() * kOutputBytes));
    // Without a baseline the counter is left out. A memcpy of 50 us against a conversion of 200 us
    // gives 0.25.
    if (g_convert_memcpy_seconds > 0.0) state.counters["of_memcpy"] = g_convert_memcpy_seconds / seconds;
}

void BM_ConvertTexture512(benchmark::State& state) {
    const uint32_t format = uint32_t(state.range(0));
    // Input bytes per texel: I8 1, RGB5A3 2, RGBA8 4, CMPR one half.
    const size_t input_bytes = format == tex::kTfI8     ? size_t(kSize) * kSize
                               : format == tex::kTfCMPR ? size_t(kSize) * kSize / 2
                               : format == tex::kTfRGBA8 ? size_t(kSize) * kSize * 4
                                                         : size_t(kSize) * kSize * 2;
    const std::vector<uint8_t> input = pattern(input_bytes);
    run(state, [&] {
        return tex::convert_texture(format, kSize, kSize, 1, tex::ByteSpan{input.data(), input.size()},
                                    tex::TextureFeatures{});
    });
}

void BM_ConvertC8WithPalette512(benchmark::State& state) {
    const std::vector<uint8_t> input = pattern(size_t(kSize) * kSize);
    // The patterned indices can take any byte value, so the palette holds all 256 entries of two
    // bytes.
    const std::vector<uint8_t> palette = pattern(256 * 2);
    run(state, [&] {
        return tex::convert_palette_texture(tex::kTfC8, kSize, kSize, 1, tex::ByteSpan{input.data(), input.size()},
                                            2, 256, tex::ByteSpan{palette.data(), palette.size()});
    });
}

}  // namespace

// Registered first because benchmarks run in registration order by default, and the conversions
// need its time.
BENCHMARK(BM_TextureMemcpyOfOutput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertTexture512)
    ->ArgName("gx_format")
    ->Arg(tex::kTfI8)
    ->Arg(tex::kTfRGB5A3)
    ->Arg(tex::kTfRGBA8)
    ->Arg(tex::kTfCMPR)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertC8WithPalette512)->Unit(benchmark::kMicrosecond);
