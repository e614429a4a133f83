#include "tests/support/fx_bench_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include <xxhash.h>

#include "tests/support/fx_bench.h"

namespace test_support {
namespace {

// Appends to a line under construction, as the printf conversions named would.
// Its own digits rather than std::to_chars: the standard library's inline copy that
// the linker keeps can be an unoptimised test file's, and most of a run's lines are prims'.
struct LineText {
    // Indices rather than a cursor: a char's store could alias a cursor kept in the
    // object, and a build that checks pointer arithmetic checks every step of one.
    char text[96];
    size_t size = 0;

    template <size_t N>
    void put(const char (&s)[N]) {  // a literal: its length is known
        std::memcpy(text + size, s, N - 1);
        size += N - 1;
    }
    void put_decimal(int32_t v) {  // %d
        uint32_t u = static_cast<uint32_t>(v);
        size_t at = size;
        if (v < 0) {
            text[at++] = '-';
            u = 0u - u;
        }
        char digits[10];
        size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        while (n != 0) text[at++] = digits[--n];  // a few: no call to memcpy
        size = at;
    }
    void put_hex(uint64_t v, int digits) {  // %0<digits>x, digits even
        // Two digits a byte: a prim's line has 24, and most of a run's lines are prims'.
        static constexpr auto kPairs = [] {
            std::array<char, 512> pairs{};
            for (int b = 0; b < 256; ++b) {
                pairs[2 * b] = "0123456789abcdef"[b >> 4];
                pairs[2 * b + 1] = "0123456789abcdef"[b & 0xF];
            }
            return pairs;
        }();
        const size_t from = size;
        size += static_cast<size_t>(digits);
        for (size_t at = size; at != from; v >>= 8) {
            at -= 2;
            std::memcpy(text + at, &kPairs[2 * (v & 0xFF)], 2);
        }
    }
};

// A prim's line; formatted by hand, not by printf: most of a run's lines are prims'.
LineText prim_text(bool in_run, int32_t bucket, uint32_t tag, int32_t texture, const uint8_t* bytes, uint32_t size) {
    LineText text;
    text.put("prim ");
    if (in_run) {
        text.put("run");
    } else {
        text.put_decimal(bucket);
    }
    text.put(" ");
    text.put_hex(tag, 8);
    text.put(" ");
    text.put_decimal(texture);
    text.put(" ");
    text.put_hex(XXH3_64bits(bytes, size), 16);
    return text;
}

// Folds `value` into `hash`: enough to tell lines apart, at a fraction of a hash's cost.
inline uint64_t mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

// A tick's hash: each line's XXH3 seeded with the hash of the lines before it, so
// that every byte of every line and the lines' order count.
uint64_t fx_bench_hash_line(uint64_t before, const char* text, size_t size) {
    return XXH3_64bits_withSeed(text, size, before);
}

// As fx_bench_hash hashes a tick's kept lines.
void fx_bench_emit_line(const FxBenchLineSink& sink, const char* text, size_t size) {
    if (sink.each != nullptr) {
        const uint64_t h = XXH3_64bits(text, size);
        sink.each->push_back({h, h, kFxBenchNoPrim});
    }
    if (sink.lines != nullptr) {
        sink.lines->emplace_back(text, size);
        return;
    }
    *sink.hash = fx_bench_hash_line(*sink.hash, text, size);
    ++*sink.count;
}

void fx_bench_format_line(const FxBenchLineSink& sink, const char* format, va_list args) {
    char text[256];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    fx_bench_emit_line(sink, text, std::min<size_t>(static_cast<size_t>(std::max(length, 0)), sizeof text - 1));
}

void fx_bench_prim_line(const FxBenchLineSink& sink, bool in_run, int32_t bucket, uint32_t tag, int32_t texture,
                        const uint8_t* bytes, uint32_t size) {
    const LineText text = prim_text(in_run, bucket, tag, texture, bytes, size);
    fx_bench_emit_line(sink, text.text, text.size);
    if (sink.each != nullptr) sink.each->back().texture = texture;
}

void fx_bench_prim_hashes(const FxBenchLineSink& sink, bool in_run, int32_t bucket, int32_t texture, uint8_t* bytes,
                          uint32_t size, uint32_t bound_bit, uint32_t binding_at) {
    uint32_t tag;
    std::memcpy(&tag, bytes, sizeof tag);
    // The bytes are hashed once, without what binding writes, and that is told beside them.
    uint8_t binding[2] = {};
    const bool textured = binding_at != 0 && binding_at + 2 <= size;
    if (textured) {
        std::memcpy(binding, bytes + binding_at, 2);
        bytes[binding_at] = bytes[binding_at + 1] = 0;
    }
    const uint32_t bare_tag = textured ? tag & ~bound_bit : tag;
    std::memcpy(bytes, &bare_tag, sizeof bare_tag);
    // Where it went seeds the hash of its bytes, the tag among them; what binding
    // wrote and the texture shown are told beside them.
    const uint64_t place = in_run ? uint64_t{1} << 32 : static_cast<uint32_t>(bucket);
    const uint64_t bare = XXH3_64bits_withSeed(bytes, size, place);
    const uint64_t bound = uint64_t{(tag & bound_bit) != 0} | uint64_t{binding[0]} << 8 | uint64_t{binding[1]} << 16 |
                           uint64_t{static_cast<uint32_t>(texture)} << 32;
    const uint64_t hash = textured ? mix(bare, bound) : bare;
    sink.each->push_back({hash, bare, texture});
    std::memcpy(bytes, &tag, sizeof tag);
    if (textured) std::memcpy(bytes + binding_at, binding, 2);
    // Only folded into the tick's hash: a run that keeps line hashes compares those.
    if (sink.lines != nullptr) {
        LineText text;
        text.put("prim #");
        text.put_hex(hash, 16);
        sink.lines->emplace_back(text.text, text.size);
        return;
    }
    *sink.hash = mix(*sink.hash, hash);
    ++*sink.count;
}

uint64_t fx_bench_hash(const std::vector<std::string>& lines) {
    uint64_t h = kFxBenchTickHashStart;
    for (const std::string& l : lines) h = fx_bench_hash_line(h, l.data(), l.size());
    return h;
}

}  // namespace test_support
