// Threads: main thread only (the AX frame).
#include "platform/audio/ax_adpcm.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t aram_byte(const AxAdpcmStream& s, uint32_t address) { return address < s.aram_size ? s.aram[address] : 0; }

// The stretch of a frame a stream decodes next: its constants and where it starts.
struct Stretch {
    uint64_t word;  // the frame's 8 bytes, the header byte on top
    int32_t scale;
    int32_t c1;
    int32_t c2;
    uint32_t first;  // nibble of the first sample, 2..15
};

[[gnu::always_inline]] inline Stretch begin_stretch(AxAdpcmStream& s) {
    if ((s.cur & 0xE) == 0 || s.header_pending) {
        s.pred_scale = aram_byte(s, (s.cur & ~0xFu) / 2);
        s.header_pending = false;
        s.cur = (s.cur & ~0xFu) | 2;
    }
    Stretch f;
    const uint32_t frame_byte = (s.cur & ~0xFu) / 2;
    uint8_t bytes[8];
    if (uint64_t{frame_byte} + 8 <= s.aram_size) {
        std::memcpy(bytes, s.aram + frame_byte, 8);
    } else {
        for (uint32_t b = 0; b < 8; ++b) bytes[b] = aram_byte(s, frame_byte + b);
    }
    f.word = 0;
    for (uint8_t byte : bytes) f.word = f.word << 8 | byte;
    f.scale = s.pred_scale & 0xF;
    const int32_t p = (s.pred_scale >> 4) & 7;
    f.c1 = s.coefs[2 * p];
    f.c2 = s.coefs[2 * p + 1];
    f.first = s.cur & 0xF;
    return f;
}

[[gnu::always_inline]] inline void end_stretch(AxAdpcmStream& s, const Stretch& f, uint32_t n) {
    if (f.first + n == 16) {
        s.cur = (s.cur & ~0xFu) + 0x12;
        s.header_pending = true;
    } else {
        s.cur += n;
    }
}

[[gnu::always_inline]] inline int32_t decode(const Stretch& f, uint32_t j, int32_t yn1, int32_t yn2) {
    const int32_t nibble = static_cast<int32_t>(static_cast<int64_t>(f.word << (4 * j)) >> 60);
    // Summed as unsigned: coefficients far beyond any real filter's wrap around
    // instead of overflowing.
    const uint32_t sum = static_cast<uint32_t>(nibble * (1 << f.scale)) * (1u << 11) +
                         static_cast<uint32_t>(f.c1) * static_cast<uint32_t>(yn1) +
                         static_cast<uint32_t>(f.c2) * static_cast<uint32_t>(yn2) + 0x400u;
    const int32_t value = static_cast<int32_t>(sum) >> 11;
    // Saturation is rare: a predicted branch keeps it off the chain from one sample to
    // the next, where a clamp's two selects would sit.
    if (static_cast<uint32_t>(value) + 32768u > 0xFFFFu) [[unlikely]]
        return value < 0 ? -32768 : 32767;
    return value;
}

}  // namespace

int16_t ax_adpcm_decode_one(AxAdpcmStream& s) {
    const Stretch f = begin_stretch(s);
    const int32_t sample = decode(f, f.first, s.yn1, s.yn2);
    s.yn2 = s.yn1;
    s.yn1 = sample;
    end_stretch(s, f, 1);
    return static_cast<int16_t>(sample);
}

void ax_adpcm_decode(AxAdpcmStream& s, float* out, uint32_t count) {
    int32_t yn1 = s.yn1;
    int32_t yn2 = s.yn2;
    for (uint32_t k = 0; k < count;) {
        const Stretch f = begin_stretch(s);
        const uint32_t n = std::min(count - k, 16 - f.first);
        for (uint32_t j = f.first; j < f.first + n; ++j) {
            const int32_t sample = decode(f, j, yn1, yn2);
            yn2 = yn1;
            yn1 = sample;
            out[k++] = static_cast<float>(sample);
        }
        end_stretch(s, f, n);
    }
    s.yn1 = yn1;
    s.yn2 = yn2;
}
