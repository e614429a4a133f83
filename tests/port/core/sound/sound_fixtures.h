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

// The cue archive "sd_intr/SECTL.MRG": 248 cue slots of 64 cues; slot n's first cue
// (type 0, action 1) plays effect n of the common bank, the others end the list.
std::vector<uint8_t> cue_archive();

// Runs AX frames and the game's DVD pump until the game's sound interface is ready
// (at most 100); answers how many ran.
int bring_up();

// ARAM and the AX mixer with the driver's hooks; captures each frame's mix.
void start_audio();
// The AX frame's trace at level 2 with the driver's state dump as its hook, or off.
void trace_ax_state(bool on);
void stop_audio();
// Runs AX frames; answers the largest absolute sample mixed in them.
float run_frames(int count);

}  // namespace sound_test
