#pragma once
// Sound packs made in the test, in the disc's big-endian layout, on a small GCM disc
// that the DVD layer opens; and the AX set-up the driver runs on.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/testdisc/sound_packs.h"

namespace sound_test {

using Sound = testdisc::PackSound;
using Bank = testdisc::PackBank;
using Stream = testdisc::PackStream;
using testdisc::group_pack;
using testdisc::stream_pack;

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
