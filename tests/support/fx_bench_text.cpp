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

}  // namespace

// A tick's hash: each line's XXH3 seeded with the hash of the lines before it, so
// that every byte of every line and the lines' order count.
uint64_t fx_bench_hash_line(uint64_t before, const char* text, size_t size) {
    return XXH3_64bits_withSeed(text, size, before);
}

// As fx_bench_hash hashes a tick's kept lines.
void fx_bench_emit_line(const FxBenchLineSink& sink, const char* text, size_t size) {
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

// Formatted by hand, not by printf: most of a run's lines are prims'.
void fx_bench_prim_line(const FxBenchLineSink& sink, bool in_run, int32_t bucket, uint32_t tag, int32_t texture,
                        const uint8_t* bytes, uint32_t size) {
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
    fx_bench_emit_line(sink, text.text, text.size);
}

uint64_t fx_bench_hash(const std::vector<std::string>& lines) {
    uint64_t h = kFxBenchTickHashStart;
    for (const std::string& l : lines) h = fx_bench_hash_line(h, l.data(), l.size());
    return h;
}

}  // namespace test_support
