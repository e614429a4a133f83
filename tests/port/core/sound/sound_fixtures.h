#pragma once
// Sound packs made in the test, in the disc's big-endian layout, on a small GCM disc
// that the DVD layer opens; and the AX set-up the driver runs on.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace sound_test {

struct Sound {
    uint32_t rate = 32000;
    uint16_t loop = 0;
    uint16_t format = 0;      // 0 DSP ADPCM
    uint32_t frames = 64;     // ADPCM frames of 14 samples
    uint16_t class_id = 0;
    uint16_t priority = 10;
    uint16_t volume = 100;
    uint16_t pan = 64;
    uint16_t surround = 0;
};

// A bank: its sounds, each a square wave at full scale (predictor 0, scale 11).
struct Bank {
    std::vector<Sound> sounds;
    uint32_t declared_size = 0;  // when not 0, the header's size field instead of the data's
};

struct Stream {
    Sound channel;
    uint32_t flags = 0;
};

std::vector<uint8_t> group_pack(const std::map<int, Bank>& banks);
std::vector<uint8_t> stream_pack(const std::map<int, Stream>& streams);

// Writes the disc with the packs (either may be empty: left off the disc) and opens
// it in the DVD layer; closes it when destroyed.
class SoundDisc {
public:
    SoundDisc(const std::vector<uint8_t>& group, const std::vector<uint8_t>& stream,
              const std::map<std::string, std::vector<uint8_t>>& more = {});
    ~SoundDisc();
    bool ok() const { return ok_; }

private:
    test_support::TempDir dir_;
    bool ok_ = false;
};

// ARAM and the AX mixer with the driver's hooks; captures each frame's mix.
void start_audio();
void stop_audio();
// Runs AX frames; answers the largest absolute sample mixed in them.
float run_frames(int count);

}  // namespace sound_test
