/*
 * Decodes one JPEG-like picture of a movie frame into three planes, the second and third at half
 * size both ways. A loop walks the marker segments, and the segments fill a Decoder that lives for
 * a single call; the scan marker ends the walk and hands over to the scan decoder. There a block
 * goes from bits to Huffman symbols, coefficients and scaled floats, through an inverse DCT, to
 * clamped samples. Tables have to come before the scan that uses them. A failure partway leaves
 * the blocks already decoded in the planes.
 */
#include "port/core/src/game/movie/thp_video.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"

namespace {

constexpr int kComponents = 3;
constexpr int kQuantTables = 3;
constexpr int kHuffmanIds = 2;
constexpr int kMaxCodeBits = 16;
// Codes up to this many bits are found with one table lookup.
constexpr int kFastBits = 9;

// Natural (row-major) position of each zig-zag index.
constexpr uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// cos(k * pi / 16) * sqrt(2) for k = 1..7, and 1 for k = 0: the scale factors of the
// fast inverse DCT, folded into the quantisation tables.
constexpr float kAanScale[8] = {1.0f,       1.3870399f, 1.3065630f,  1.1758755f,
                                1.0f,       0.78569496f, 0.5411961f, 0.27589938f};

// Canonical code table. The per-length arrays are indexed by code length, so element 0 is unused,
// and symbols lie in code order: a code of length n stands for symbols[first_index[n] + code -
// first_code[n]].
struct HuffmanTable {
    bool defined = false;
    uint16_t counts[kMaxCodeBits + 1] = {};
    int32_t first_code[kMaxCodeBits + 1] = {};
    int32_t first_index[kMaxCodeBits + 1] = {};
    uint8_t symbols[256] = {};
    // For each kFastBits-bit prefix: code length (0: longer code) and symbol.
    uint8_t fast_length[1 << kFastBits] = {};
    uint8_t fast_symbol[1 << kFastBits] = {};
};

struct QuantTable {
    bool defined = false;
    // In row-major order, unlike the stream, and already multiplied by the inverse DCT scales, so
    // these are not plain quantiser steps.
    float factor[64] = {};
};

struct Component {
    uint8_t sampling = 0;
    uint8_t quant_id = 0;
    uint8_t dc_id = 0;
    uint8_t ac_id = 0;
    // DC value of this component's previous block; the stream codes only the difference from it.
    int32_t predictor = 0;
};

struct Decoder {
    QuantTable quant[kQuantTables];
    HuffmanTable dc[kHuffmanIds];
    HuffmanTable ac[kHuffmanIds];
    Component component[kComponents];
    // Stays 0 until a frame header is accepted; a scan met before that draws nothing and returns
    // ok.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t restart_interval = 0;
};

// Reads the entropy-coded data as a plain bit string, most significant bit first:
// a movie frame has no stuffed bytes and no markers inside it. Past the input the
// reader gives zeros and notes when a decoder actually used them.
struct BitReader {
    const uint8_t* data;
    size_t length;
    size_t position;
    // Unread bits sit against the top and the bits below them are zero, which is why fill can OR
    // new bytes in.
    uint64_t buffer = 0;
    int count = 0;  // bits in the buffer
    int real = 0;   // of which came from the data
    bool overrun = false;

    void fill() {
        while (count <= 56) {
            uint8_t byte = 0;
            if (position < length) {
                byte = data[position++];
                real += 8;
            }
            buffer |= uint64_t{byte} << (56 - count);
            count += 8;
        }
    }
    // Takes 1 to 57 bits: 0 would shift by 64, which is undefined, and a fill guarantees no more
    // than 57.
    uint32_t peek(int bits) {
        if (count < bits) fill();
        return static_cast<uint32_t>(buffer >> (64 - bits));
    }
    void skip(int bits) {
        buffer <<= bits;
        count -= bits;
        real -= bits;
        // Negative means padding zeros were consumed. The count goes back to 0 to keep the
        // remainder in restart valid, while overrun remembers the event.
        if (real < 0) {
            overrun = true;
            real = 0;
        }
    }
    uint32_t take(int bits) {
        if (bits == 0) return 0;
        const uint32_t value = peek(bits);
        skip(bits);
        return value;
    }
    // A restart goes on at the next whole byte: the bits read so far end on a byte
    // boundary once the buffered bits of a started byte are dropped.
    void restart() { skip(real % 8); }
};

// The big-endian length counts its own two bytes, so 2 means an empty body. On success the whole
// segment lies inside the input, and the segment readers need only check against its size.
bool read_segment_length(const uint8_t* input, size_t length, size_t at, size_t* segment) {
    if (at + 2 > length) return false;
    const size_t n = platform::load_be16(input + at);
    if (n < 2 || at + n > length) return false;
    *segment = n;
    return true;
}

int32_t read_frame_header(Decoder& d, const uint8_t* p, size_t n, const ThpPlanes& planes) {
    if (n < 6) return kThpVideoMalformed;
    if (p[0] != 8) return kThpVideoPrecision;
    const uint32_t height = platform::load_be16(p + 1);
    const uint32_t width = platform::load_be16(p + 3);
    if (p[5] != kComponents) return kThpVideoComponents;
    // Three 3-byte component records follow the 6 fixed bytes, 15 in all. The component count is
    // tested first so that a different count gets its own error code.
    if (n < 15) return kThpVideoMalformed;
    if (width == 0 || height == 0) return kThpVideoMalformed;
    // The nibbles are horizontal and vertical sampling: 2x2 for the first component, 1x1 for the
    // others. The fixed block order in decode_scan depends on exactly this layout.
    constexpr uint8_t kSampling[kComponents] = {0x22, 0x11, 0x11};
    for (int c = 0; c < kComponents; ++c) {
        const uint8_t* record = p + 6 + 3 * c;
        if (record[1] != kSampling[c]) return kThpVideoSampling;
        if (record[2] >= kQuantTables) return kThpVideoMalformed;
        d.component[c].sampling = record[1];
        d.component[c].quant_id = record[2];
    }
    // The planes were laid out for the movie's own size; a picture of another size
    // would be written outside them.
    if (width != planes.width || height != planes.height) return kThpVideoMalformed;
    d.width = width;
    d.height = height;
    return kThpVideoOk;
}

// Each short code fills every prefix that begins with it. With one 2-bit code and two 3-bit codes,
// 00 fills entries 0 to 127, 010 fills 128 to 191 and 011 fills 192 to 255. Needs counts already
// checked for overfull lengths, or the writes would leave the table.
void build_fast_table(HuffmanTable& t) {
    std::memset(t.fast_length, 0, sizeof t.fast_length);
    int index = 0;
    int32_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        for (int i = 0; i < t.counts[bits]; ++i, ++code, ++index) {
            if (bits > kFastBits) continue;
            const int shift = kFastBits - bits;
            const int first = code << shift;
            for (int fill = 0; fill < (1 << shift); ++fill) {
                t.fast_length[first + fill] = static_cast<uint8_t>(bits);
                t.fast_symbol[first + fill] = t.symbols[index];
            }
        }
        code <<= 1;
    }
}

int32_t read_huffman_tables(Decoder& d, const uint8_t* p, size_t n) {
    size_t at = 0;
    // One segment may hold several tables, each a class and id byte, 16 counts and the symbols. A
    // tail of 1 to 16 bytes ends the loop and fails the final size test.
    while (n - at > 16) {
        const uint8_t class_id = p[at];
        const int table_class = class_id >> 4;
        const int id = class_id & 15;
        if (table_class > 1 || id >= kHuffmanIds) return kThpVideoMalformed;
        HuffmanTable& t = table_class == 0 ? d.dc[id] : d.ac[id];
        uint16_t counts[kMaxCodeBits + 1] = {};
        uint32_t total = 0;
        uint32_t used = 0;
        for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
            counts[bits] = p[at + bits];
            total += counts[bits];
            // Tracks how much of the code space is taken. Three codes of length 1 give 3 > 2 and
            // are refused; two give 2 and fill it, so one more of length 2 gives 5 > 4.
            used = 2 * used + counts[bits];
            if (used > (1u << bits)) return kThpVideoMalformed;
        }
        at += 17;
        // Must precede the copies: symbols holds 256 entries, and the input must really contain
        // them.
        if (total > 256 || total > n - at) return kThpVideoMalformed;
        std::memcpy(t.counts, counts, sizeof counts);
        std::memcpy(t.symbols, p + at, total);
        int32_t code = 0;
        int32_t index = 0;
        for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
            t.first_code[bits] = code;
            t.first_index[bits] = index;
            // The next length starts after the last code, with a zero bit appended. Counts 0, 1, 2
            // for lengths 1 to 3 give first codes 0, 0 and 2, and first indexes 0, 0 and 1.
            code = (code + counts[bits]) << 1;
            index += counts[bits];
        }
        build_fast_table(t);
        t.defined = true;
        at += total;
    }
    return at == n ? kThpVideoOk : kThpVideoMalformed;
}

int32_t read_quant_tables(Decoder& d, const uint8_t* p, size_t n) {
    // A table is one id byte and 64 one-byte values. A 16-bit table has a nonzero high nibble in
    // its id byte, so the id test below refuses it.
    if (n == 0 || n % 65 != 0) return kThpVideoMalformed;
    for (size_t at = 0; at < n; at += 65) {
        const uint8_t id = p[at];
        if (id >= kQuantTables) return kThpVideoMalformed;
        QuantTable& q = d.quant[id];
        for (int k = 0; k < 64; ++k) {
            const int natural = kZigZag[k];
            // The scale depends on row and column. A value of 10 at k = 4 belongs to position 9,
            // row 1 and column 1, and becomes 10 * 1.387 * 1.387, about 19.24.
            q.factor[natural] = static_cast<float>(p[at + 1 + k]) * kAanScale[natural / 8] * kAanScale[natural % 8];
        }
        q.defined = true;
    }
    return kThpVideoOk;
}

int32_t read_scan_header(Decoder& d, const uint8_t* p, size_t n) {
    if (n < 1) return kThpVideoMalformed;
    if (p[0] != kComponents) return kThpVideoComponents;
    if (n < 10) return kThpVideoMalformed;
    for (int c = 0; c < kComponents; ++c) {
        const uint8_t tables = p[2 + 2 * c];
        const int dc = tables >> 4;
        const int ac = tables & 15;
        // Refusing undefined tables here lets decode_block use the chosen ones without another
        // test.
        if (dc >= kHuffmanIds || ac >= kHuffmanIds || !d.dc[dc].defined || !d.ac[ac].defined)
            return kThpVideoHuffmanTable;
        d.component[c].dc_id = static_cast<uint8_t>(dc);
        d.component[c].ac_id = static_cast<uint8_t>(ac);
        d.component[c].predictor = 0;
    }
    // Only a full sequential scan is accepted: coefficients 0 to 63 in one pass, with no
    // successive approximation.
    if (p[7] != 0 || p[8] != 63 || p[9] != 0) return kThpVideoMalformed;
    return kThpVideoOk;
}

// -1 when no code of at most 16 bits matches.
int decode_symbol(BitReader& bits, const HuffmanTable& t) {
    const uint32_t prefix = bits.peek(kFastBits);
    if (const int length = t.fast_length[prefix]; length != 0) {
        bits.skip(length);
        return t.fast_symbol[prefix];
    }
    // No code of 9 bits or fewer matched, so lengths 10 to 16 are tried in turn. The bits are
    // consumed only on a match.
    const uint32_t window = bits.peek(kMaxCodeBits);
    for (int length = kFastBits + 1; length <= kMaxCodeBits; ++length) {
        const int32_t code = static_cast<int32_t>(window >> (kMaxCodeBits - length));
        const int32_t offset = code - t.first_code[length];
        if (offset >= 0 && offset < t.counts[length]) {
            bits.skip(length);
            const int32_t index = t.first_index[length] + offset;
            return index < 256 ? t.symbols[index] : -1;
        }
    }
    return -1;
}

// Turns a magnitude of the given bit count into a signed value: the lower half of the range is
// negative. With 3 bits, 5 stays 5 and 2 becomes 2 - 8 + 1 = -5.
int32_t extend(uint32_t value, int bits) {
    if (bits == 0) return 0;
    return value >= (1u << (bits - 1)) ? static_cast<int32_t>(value)
                                       : static_cast<int32_t>(value) - (1 << bits) + 1;
}

// The AAN fast inverse DCT of eight values, in place, with the given stride.
void idct_1d(float* v, int stride) {
    // All inputs are read before the first write, since the outputs replace them. If only the
    // first is nonzero, all eight outputs equal it.
    const float in0 = v[0], in1 = v[stride], in2 = v[2 * stride], in3 = v[3 * stride];
    const float in4 = v[4 * stride], in5 = v[5 * stride], in6 = v[6 * stride], in7 = v[7 * stride];
    // Even part.
    const float t10 = in0 + in4;
    const float t11 = in0 - in4;
    const float t13 = in2 + in6;
    const float t12 = (in2 - in6) * 1.414213562f - t13;
    const float e0 = t10 + t13;
    const float e3 = t10 - t13;
    const float e1 = t11 + t12;
    const float e2 = t11 - t12;
    // Odd part.
    const float z13 = in5 + in3;
    const float z10 = in5 - in3;
    const float z11 = in1 + in7;
    const float z12 = in1 - in7;
    const float o7 = z11 + z13;
    const float o11 = (z11 - z13) * 1.414213562f;
    const float z5 = (z10 + z12) * 1.847759065f;
    const float o10 = 1.082392200f * z12 - z5;
    const float o12 = -2.613125930f * z10 + z5;
    // Each of these odd terms builds on the one before, so their order is fixed.
    const float o6 = o12 - o7;
    const float o5 = o11 - o6;
    const float o4 = o10 + o5;
    v[0] = e0 + o7;
    v[7 * stride] = e0 - o7;
    v[stride] = e1 + o6;
    v[6 * stride] = e1 - o6;
    v[2 * stride] = e2 + o5;
    v[5 * stride] = e2 - o5;
    // The signs are swapped against the pairs above: the sum goes to output 4 and the difference
    // to output 3.
    v[4 * stride] = e3 + o4;
    v[3 * stride] = e3 - o4;
}

uint8_t to_sample(float x) {
    // The two DCT passes leave values 8 times too large. The result is clamped to 0..255 and its
    // fraction dropped, not rounded.
    const float scaled = x / 8.0f;
    if (scaled <= 0.0f) return 0;
    return static_cast<uint8_t>(std::min(scaled, 255.0f));
}

bool decode_block(Decoder& d, BitReader& bits, Component& c, uint8_t* plane, uint32_t plane_width,
                  uint32_t plane_height, uint32_t x0, uint32_t y0) {
    int32_t coefficient[64] = {};
    const int t = decode_symbol(bits, d.dc[c.dc_id]);
    // The DC symbol is the bit count of the difference that follows.
    if (t < 0 || t > 16) return false;
    c.predictor += extend(bits.take(t), t);
    coefficient[0] = c.predictor;
    for (int k = 1; k <= 63;) {
        const int rs = decode_symbol(bits, d.ac[c.ac_id]);
        if (rs < 0) return false;
        // The high nibble is a run of zero coefficients, the low nibble the size of the next
        // value. Symbol 0x23 at k = 1 skips two, stores a 3-bit value at zig-zag index 3 and moves
        // k to 4.
        const int r = rs >> 4;
        const int s = rs & 15;
        if (s != 0) {
            if (k + r > 63) return false;
            coefficient[kZigZag[k + r]] = extend(bits.take(s), s);
            k += r + 1;
        } else if (rs == 0xF0) {
            // Sixteen zeros with no value; this may carry k past 63, which ends the block.
            k += 16;
        } else {
            // Any other symbol of size 0 ends the block, and the remaining coefficients stay zero.
            break;
        }
    }
    // Tested before drawing, so a block built partly from padding zeros never reaches the plane.
    if (bits.overrun) return false;
    const QuantTable& q = d.quant[c.quant_id];
    if (!q.defined) return false;

    float block[64];
    for (int i = 0; i < 64; ++i) block[i] = static_cast<float>(coefficient[i]) * q.factor[i];
    for (int row = 0; row < 8; ++row) idct_1d(block + 8 * row, 1);
    // Adds the 128 level shift, times 8 for the later division. Row 0 is the constant input of
    // each column, so the column pass spreads it over all rows. A lone DC of 32 gives 1056
    // everywhere, then sample 132.
    for (int column = 0; column < 8; ++column) block[column] += 1024.0f;
    for (int column = 0; column < 8; ++column) idct_1d(block + column, 8);

    for (uint32_t y = 0; y < 8; ++y) {
        // Blocks can hang over the right and bottom edges. Their bits must still be read, but
        // samples outside the plane are dropped.
        if (y0 + y >= plane_height) break;
        for (uint32_t x = 0; x < 8; ++x) {
            if (x0 + x >= plane_width) break;
            plane[thp_plane_offset(plane_width, x0 + x, y0 + y)] = to_sample(block[8 * y + x]);
        }
    }
    return true;
}

int32_t decode_scan(Decoder& d, const uint8_t* input, size_t length, size_t scan_start, const ThpPlanes& planes) {
    if (d.width == 0 || d.height == 0) return kThpVideoOk;
    BitReader bits{input, length, scan_start};
    // Odd sizes round up. A 100x50 picture has 50x25 chroma planes and 7 columns by 4 rows of
    // 16x16 units.
    const uint32_t chroma_width = (d.width + 1) / 2;
    const uint32_t chroma_height = (d.height + 1) / 2;
    const uint32_t mcu_rows = (d.height + 15) / 16;
    const uint32_t mcu_columns = (d.width + 15) / 16;
    uint32_t mcus = 0;
    for (uint32_t j = 0; j < mcu_rows; ++j) {
        for (uint32_t k = 0; k < mcu_columns; ++k) {
            // Never before the first unit. With an interval of 7, the reader realigns and the
            // predictors clear before units 7, 14 and so on.
            if (d.restart_interval != 0 && mcus != 0 && mcus % d.restart_interval == 0) {
                bits.restart();
                for (Component& c : d.component) c.predictor = 0;
            }
            const uint32_t x = 16 * k;
            const uint32_t y = 16 * j;
            // This is the order of the blocks in the bit stream. The four luma blocks share one
            // predictor, so they cannot be reordered or run in parallel.
            if (!decode_block(d, bits, d.component[0], planes.y, d.width, d.height, x, y) ||
                !decode_block(d, bits, d.component[0], planes.y, d.width, d.height, x + 8, y) ||
                !decode_block(d, bits, d.component[0], planes.y, d.width, d.height, x, y + 8) ||
                !decode_block(d, bits, d.component[0], planes.y, d.width, d.height, x + 8, y + 8) ||
                !decode_block(d, bits, d.component[1], planes.u, chroma_width, chroma_height, 8 * k, 8 * j) ||
                !decode_block(d, bits, d.component[2], planes.v, chroma_width, chroma_height, 8 * k, 8 * j))
                return kThpVideoMalformed;
            ++mcus;
        }
    }
    return kThpVideoOk;
}

}  // namespace

// Nothing to prepare, as no state is kept between calls.
int32_t thp_video_init() { return 1; }

int32_t thp_video_decode(const uint8_t* input, size_t length, const ThpPlanes& planes) {
    if (input == nullptr || length == 0) return kThpVideoNoInput;
    if (planes.y == nullptr || planes.u == nullptr || planes.v == nullptr) return kThpVideoNoPlane;

    // Built afresh for each picture, so tables never carry over from the previous frame. It takes
    // over 6 KB of the calling thread's stack.
    Decoder d;
    size_t at = 0;
    for (;;) {
        if (at >= length || input[at] != 0xFF) return kThpVideoMalformed;
        while (at < length && input[at] == 0xFF) ++at;
        if (at >= length) return kThpVideoMalformed;
        const uint8_t marker = input[at++];
        if (marker == 0xD8) continue;  // start of image: no segment
        size_t segment = 0;
        // Markers outside this list, end of image among them, stop the decode with their own
        // error.
        const bool known = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xC0 ||
                           marker == 0xC4 || marker == 0xDB || marker == 0xDD || marker == 0xDA;
        if (!known) return kThpVideoMarker;
        if (!read_segment_length(input, length, at, &segment)) return kThpVideoMalformed;
        const uint8_t* body = input + at + 2;
        const size_t body_length = segment - 2;
        int32_t result = kThpVideoOk;
        switch (marker) {
            case 0xC0: result = read_frame_header(d, body, body_length, planes); break;
            case 0xC4: result = read_huffman_tables(d, body, body_length); break;
            case 0xDB: result = read_quant_tables(d, body, body_length); break;
            case 0xDD:
                // The length field and a 16-bit interval; the test also guards the two-byte read.
                if (segment != 4) return kThpVideoMalformed;
                d.restart_interval = platform::load_be16(body);
                break;
            case 0xDA:
                result = read_scan_header(d, body, body_length);
                if (result != kThpVideoOk) return result;
                // The bit data starts right after the scan header. Whatever follows the last unit
                // is not examined.
                return decode_scan(d, input, length, at + segment, planes);
            default: break;  // APPn and COM are skipped
        }
        if (result != kThpVideoOk) return result;
        // The length includes its own field, so this lands on the next marker.
        at += segment;
    }
}
