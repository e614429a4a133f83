#pragma once
// The AX ADPCM decoder over runs of samples. A frame is 8 bytes: a header byte
// (predictor << 4 | scale) and 14 four-bit samples; nibble addresses count 16 to a
// frame, and the two header nibbles are skipped.
#include <cstdint>

struct AxAdpcmStream {
    const uint8_t* aram;  // bytes at or past aram_size read as 0
    uint32_t aram_size;
    const int16_t* coefs;  // 8 predictor pairs
    uint32_t cur;          // nibble address of the next sample
    uint16_t pred_scale;
    bool header_pending;  // the next sample starts a frame whose header is unread
    int32_t yn1;
    int32_t yn2;
};

// One sample, with the same arithmetic as a run.
int16_t ax_adpcm_decode_one(AxAdpcmStream& s);
// count samples into out, as whole numbers.
void ax_adpcm_decode(AxAdpcmStream& s, float* out, uint32_t count);
