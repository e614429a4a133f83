#pragma once
// The effect bench's own line writing: formatting, keeping or hashing a
// recorded call's line and a queued prim's. Kept apart from the recording
// services because it reads only the bench's own copies (a prim's bytes, a
// line's text), so a build that checks the modules' memory need not check it.
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The hash of a tick without lines.
inline constexpr uint64_t kFxBenchTickHashStart = 0xCBF29CE484222325ull;

// What a line of no prim shows in FxBenchLine::texture.
inline constexpr int32_t kFxBenchNoPrim = INT32_MIN;

// A line by the XXH3 of its text: for a textured prim also the line it would
// have with no texture bound (texture none, the tag's bound bit and the wrap
// and filter bytes that only binding sets cleared), for comparing two runs
// whole but for one texture's prims.
struct FxBenchLine {
    uint64_t hash = 0;
    uint64_t bare = 0;  // `hash` but for a textured prim
    int32_t texture = kFxBenchNoPrim;  // a prim's, as in its line
};

// Where lines go: kept, or (lines null) only folded into a tick's hash and
// count; and, with `each`, each line's hash in order as well.
struct FxBenchLineSink {
    std::vector<std::string>* lines = nullptr;
    uint64_t* hash = nullptr;
    uint32_t* count = nullptr;
    std::vector<FxBenchLine>* each = nullptr;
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
// What a textured prim shows once bare.
inline constexpr int32_t kFxBenchBare = -2;
// What a prim bound to one of the frame's copy targets (the screen's copy, say)
// shows in its line hashes, its kind and its kept bytes, apart from a bare prim.
// Its golden line writes it as bare, without the bound bit and the binding bytes,
// so that those lines keep one form for every prim that shows no fake texture.
inline constexpr int32_t kFxBenchScreenCopy = -3;
// A queued prim's line by its hashes alone (sink.each set), for runs that compare
// them: its `size` bytes, whose tag word carries `bound_bit` and whose two bytes
// at `binding_at` (wrap and filter; 0 for an untextured prim) only binding its
// texture writes; `bytes` is left as it was. Its line is "prim #<hash>".
void fx_bench_prim_hashes(const FxBenchLineSink& sink, bool in_run, int32_t bucket, int32_t texture, uint8_t* bytes,
                          uint32_t size, uint32_t bound_bit, uint32_t binding_at);

}  // namespace test_support
