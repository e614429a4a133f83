#pragma once
// The effect bench's own line writing: formatting, keeping or hashing a
// recorded call's line and a queued prim's. Kept apart from the recording
// services because it reads only the bench's own copies (a prim's bytes, a
// line's text), so a build that checks the modules' memory need not check it.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The hash of a tick without lines.
inline constexpr uint64_t kFxBenchTickHashStart = 0xCBF29CE484222325ull;

// Where lines go: kept, or (lines null) only folded into a tick's hash and count.
struct FxBenchLineSink {
    std::vector<std::string>* lines = nullptr;
    uint64_t* hash = nullptr;
    uint32_t* count = nullptr;
};

// The hash of a line's text, seeded with the hash of the lines before it.
uint64_t fx_bench_hash_line(uint64_t before, const char* text, size_t size);
void fx_bench_emit_line(const FxBenchLineSink& sink, const char* text, size_t size);
// A printf-formatted line, cut at 255 characters.
void fx_bench_format_line(const FxBenchLineSink& sink, const char* format, va_list args);
// "prim <where> %08x <texture> %016" PRIx64 ": where it went (its bucket, or "run"
// when `in_run`), the prim's tag, the fake texture it shows and the XXH3 of its
// `size` bytes (the bench's copy, its frame's texture reference cleared).
void fx_bench_prim_line(const FxBenchLineSink& sink, bool in_run, int32_t bucket, uint32_t tag, int32_t texture,
                        const uint8_t* bytes, uint32_t size);

}  // namespace test_support
