/*
 * Builds the WGSL text of helper functions that read vertex data from storage buffers of u32 words
 * and decode it. Two fixed blocks hold the helpers that are written by hand, and families() prints
 * those that repeat for one to four components. The functions stack: load_word is the one place
 * that indexes the buffer, the other load functions add byte offsets and byte order, the raw_fetch
 * functions gather components, and the fetch functions turn them into floats. The text is joined
 * once and shared by later callers.
 */
#include <fmt/format.h>

#include "platform/gx/shader_gen_internal.h"

namespace platform::gx {

namespace {

// Storage is addressed in words but a value may start at any byte, so the readers split an offset
// into a word and a shift, lowest byte first. A 16-bit value at offset 3 takes the top byte of
// word 0 and the low byte of word 1. load_u32_raw returns early at shift 0 because WGSL takes a
// shift amount modulo 32: shifting by 32u - 0u would shift by nothing and mix in the whole next
// word. Values are assembled little-endian, so le returns them unchanged and its absence swaps
// them.
constexpr const char* kBaseHelpers = R"(fn bswap32(v: u32, le: bool) -> u32 {
    if (le) { return v; }
    return ((v & 0xFFu) << 24u) | ((v & 0xFF00u) << 8u) | ((v >> 8u) & 0xFF00u) | (v >> 24u);
}

fn bswap16(v: u32, le: bool) -> u32 {
    if (le) { return v; }
    return ((v & 0xFFu) << 8u) | ((v >> 8u) & 0xFFu);
}

// The bounds check is not for routine reads past the end: without it some
// Adreno drivers optimise storage reads into artefacts (exploding vertices).
fn load_word(p: ptr<storage, array<u32>>, word_idx: u32) -> u32 {
    if (word_idx < arrayLength(p)) { return p[word_idx]; }
    return 0u;
}

fn load_u8(p: ptr<storage, array<u32>>, byte_off: u32) -> u32 {
    return (load_word(p, byte_off >> 2u) >> ((byte_off & 3u) * 8u)) & 0xFFu;
}

fn load_u32_raw(p: ptr<storage, array<u32>>, byte_off: u32) -> u32 {
    let word = byte_off >> 2u;
    let shift = (byte_off & 3u) * 8u;
    if (shift == 0u) { return load_word(p, word); }
    return (load_word(p, word) >> shift) | (load_word(p, word + 1u) << (32u - shift));
}

fn load_u16(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> u32 {
    let word = byte_off >> 2u;
    let within = byte_off & 3u;
    var v: u32;
    if (within <= 2u) {
        v = extractBits(load_word(p, word), within * 8u, 16u);
    } else {
        v = (load_word(p, word) >> 24u) | ((load_word(p, word + 1u) & 0xFFu) << 8u);
    }
    return bswap16(v, le);
}

fn load_u24(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> u32 {
    let v = load_u32_raw(p, byte_off) & 0xFFFFFFu;
    if (le) { return v; }
    return ((v & 0xFFu) << 16u) | (v & 0xFF00u) | (v >> 16u);
}

fn load_u32(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> u32 {
    return bswap32(load_u32_raw(p, byte_off), le);
}

fn load_f32(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> f32 {
    return bitcast<f32>(load_u32(p, byte_off, le));
}

fn raw_fetch_u8_1(p: ptr<storage, array<u32>>, byte_off: u32) -> u32 {
    return load_u8(p, byte_off);
}

fn raw_fetch_u8_2(p: ptr<storage, array<u32>>, byte_off: u32) -> vec2u {
    let word = byte_off >> 2u;
    let within = byte_off & 3u;
    var v: u32;
    if (within <= 2u) {
        v = load_word(p, word) >> (within * 8u);
    } else {
        v = (load_word(p, word) >> 24u) | (load_word(p, word + 1u) << 8u);
    }
    return vec2u(v & 0xFFu, (v >> 8u) & 0xFFu);
}

fn raw_fetch_u8_3(p: ptr<storage, array<u32>>, byte_off: u32) -> vec3u {
    let v = load_u32_raw(p, byte_off);
    return vec3u(v & 0xFFu, (v >> 8u) & 0xFFu, (v >> 16u) & 0xFFu);
}

fn raw_fetch_u8_4(p: ptr<storage, array<u32>>, byte_off: u32) -> vec4u {
    let v = load_u32_raw(p, byte_off);
    return vec4u(v & 0xFFu, (v >> 8u) & 0xFFu, (v >> 16u) & 0xFFu, v >> 24u);
}
)";

// Packed formats get their byte order fixed first and are then cut into fields from the top bits
// down. Each field is divided by its largest value, so a full field gives 1.0: 0xF800 as rgb565 is
// pure red. Formats without alpha return 1.0 for it. The tev_overflow functions wrap and do not
// clamp: in units of 1/255, 300 becomes 44 and -1 becomes 255, while 0 to 255 stay as they are.
// The floor is what brings negative values into that range.
constexpr const char* kColorHelpers = R"(
fn fetch_rgb565(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> vec4f {
    let v = load_u16(p, byte_off, le);
    return vec4f(f32((v >> 11u) & 0x1Fu) / 31.0, f32((v >> 5u) & 0x3Fu) / 63.0, f32(v & 0x1Fu) / 31.0, 1.0);
}

fn fetch_rgb8(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> vec4f {
    let b = raw_fetch_u8_3(p, byte_off);
    return vec4f(vec3f(b), 255.0) / 255.0;
}

fn fetch_rgbx8(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> vec4f {
    let b = raw_fetch_u8_4(p, byte_off);
    return vec4f(vec3f(b.xyz), 255.0) / 255.0;
}

fn fetch_rgba4(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> vec4f {
    let v = load_u16(p, byte_off, le);
    return vec4f(f32((v >> 12u) & 0xFu), f32((v >> 8u) & 0xFu), f32((v >> 4u) & 0xFu), f32(v & 0xFu)) / 15.0;
}

fn fetch_rgba6(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> vec4f {
    let v = load_u24(p, byte_off, le);
    return vec4f(f32((v >> 18u) & 0x3Fu), f32((v >> 12u) & 0x3Fu), f32((v >> 6u) & 0x3Fu), f32(v & 0x3Fu)) / 63.0;
}

fn fetch_rgba8(p: ptr<storage, array<u32>>, byte_off: u32, le: bool) -> vec4f {
    return vec4f(raw_fetch_u8_4(p, byte_off)) / 255.0;
}

fn tev_overflow_f32(in: f32) -> f32 {
    let byte_space = in * 255.0;
    return (byte_space - floor(byte_space / 256.0) * 256.0) / 255.0;
}

fn tev_overflow_vec3f(in: vec3f) -> vec3f {
    let byte_space = in * 255.0;
    return (byte_space - floor(byte_space / 256.0) * 256.0) / 255.0;
}

fn tev_overflow_vec4f(in: vec4f) -> vec4f {
    let byte_space = in * 255.0;
    return (byte_space - floor(byte_space / 256.0) * 256.0) / 255.0;
}
)";

// These tables are indexed by component count, so entry 0 is a filler that the loops from 1 to 4
// do not reach.
const char* const kVecU[5] = {"", "u32", "vec2u", "vec3u", "vec4u"};
const char* const kVecI[5] = {"", "i32", "vec2i", "vec3i", "vec4i"};
const char* const kVecF[5] = {"", "f32", "vec2f", "vec3f", "vec4f"};

// u32 or vecNu(shift) for shifting an N-component value.
std::string shift_of(int n, int bits) {
    // WGSL needs a shift amount with as many components as the shifted value: three components and
    // 24 bits give vec3u(24u), one component gives 24u.
    return n == 1 ? fmt::format("{}u", bits) : fmt::format("{}({}u)", kVecU[n], bits);
}

// The families read N consecutive components; their bodies differ only in
// the component reader and the sign extension.
std::string families() {
    std::string out;
    constexpr const char* kP = "p: ptr<storage, array<u32>>";
    for (int n = 1; n <= 4; ++n) {
        // One component is a plain call. More are wrapped in a vector constructor with one call
        // per component, each at its own byte offset: for n = 2 this becomes vec2u(load_u16(p,
        // byte_off + 0u, le), load_u16(p, byte_off + 2u, le)).
        std::string u16 = n == 1 ? "load_u16(p, byte_off, le)" : std::string(kVecU[n]) + "(";
        std::string f32 = n == 1 ? "load_f32(p, byte_off, le)" : std::string(kVecF[n]) + "(";
        if (n > 1) {
            for (int i = 0; i < n; ++i) {
                u16 += fmt::format("{}load_u16(p, byte_off + {}u, le)", i ? ", " : "", 2 * i);
                f32 += fmt::format("{}load_f32(p, byte_off + {}u, le)", i ? ", " : "", 4 * i);
            }
            u16 += ")";
            f32 += ")";
        }
        out += fmt::format("\nfn raw_fetch_u16_{0}({1}, byte_off: u32, le: bool) -> {2} {{\n    return {3};\n}}\n",
                           n, kP, kVecU[n], u16);
        out += fmt::format("\nfn raw_fetch_f32_{0}({1}, byte_off: u32, le: bool) -> {2} {{\n    return {3};\n}}\n",
                           n, kP, kVecF[n], f32);
    }
    for (int n = 1; n <= 4; ++n) {
        // frac is the number of fraction bits: with frac 6 the divisor is 64, so a raw 96 becomes
        // 1.5. The shader computes the divisor, so a new frac needs no new text.
        const std::string scale = "f32(1u << frac)";
        out += fmt::format(
            "\nfn fetch_u8_{0}({1}, byte_off: u32, frac: u32, le: bool) -> {2} {{\n"
            "    return {2}(raw_fetch_u8_{0}(p, byte_off)) / {3};\n}}\n",
            n, kP, kVecF[n], scale);
        // Shifting left by 24 puts the byte's sign bit at bit 31, and the right shift on the
        // signed type copies it back down. 0xFF becomes 0xFF000000 and then -1. Without the
        // bitcast the right shift would fill with zeros and give 255.
        out += fmt::format(
            "\nfn fetch_s8_{0}({1}, byte_off: u32, frac: u32, le: bool) -> {2} {{\n"
            "    return {2}(bitcast<{4}>(raw_fetch_u8_{0}(p, byte_off) << {5}) >> {5}) / {3};\n}}\n",
            n, kP, kVecF[n], scale, kVecI[n], shift_of(n, 24));
        out += fmt::format(
            "\nfn fetch_u16_{0}({1}, byte_off: u32, frac: u32, le: bool) -> {2} {{\n"
            "    return {2}(raw_fetch_u16_{0}(p, byte_off, le)) / {3};\n}}\n",
            n, kP, kVecF[n], scale);
        // The same sign extension with 16 bits: 0x8000 becomes -32768.
        out += fmt::format(
            "\nfn fetch_s16_{0}({1}, byte_off: u32, frac: u32, le: bool) -> {2} {{\n"
            "    return {2}(bitcast<{4}>(raw_fetch_u16_{0}(p, byte_off, le) << {5}) >> {5}) / {3};\n}}\n",
            n, kP, kVecF[n], scale, kVecI[n], shift_of(n, 16));
        // Floats carry their own exponent, so this form takes no frac and does no scaling.
        out += fmt::format(
            "\nfn fetch_f32_{0}({1}, byte_off: u32, le: bool) -> {2} {{\n"
            "    return raw_fetch_f32_{0}(p, byte_off, le);\n}}\n",
            n, kP, kVecF[n]);
    }
    return out;
}

}  // namespace

const std::string& wgsl_prelude() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string prelude = std::string(kBaseHelpers) + families() + kColorHelpers;
    return prelude;
}

}  // namespace platform::gx
