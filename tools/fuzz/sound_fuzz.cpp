// libFuzzer target for the sound packs of a disc or a mod: the group pack's bank
// headers and samples and the stream pack's stream headers and data, through the
// driver's loaders, voices and stream rings for a few hundred AX frames. The
// driver may refuse what it reads; a sanitizer report, a fatal line, or a pack
// file left open after the driver quits is a finding.
//
// Input: eight choice bytes (banks, slots, sounds and stream programs), the
// group pack's size as a little-endian u32, the group pack, then the stream pack.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/ax.h"
#include "platform/base/log.h"
#include "platform/start/platform.h"
#include "port/core/src/sound/snd_driver.h"
#include "tools/fuzz/sound_fuzz_support.h"

namespace {

constexpr size_t kChoices = 8;
constexpr int kFramesPerStep = 60;
constexpr int kPlayFrames = 300;
constexpr int kStreamPrograms = 69;

bool wants() { return true; }
void mix(const float*, const float*, int16_t*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kChoices + 4) return 0;
    const uint8_t* choice = data;
    uint32_t group_size;
    std::memcpy(&group_size, data + kChoices, 4);
    const size_t rest = size - kChoices - 4;
    if (group_size > rest) group_size = static_cast<uint32_t>(rest);
    const uint8_t* group = data + kChoices + 4;
    sound_fuzz_set_disc({group, group + group_size}, {group + group_size, data + size});

    platform_set_log_level(kPlatformLogFatal);
    platform::audio::reset_for_tests();
    platform::mutable_config().mem2Size = 16 << 20;
    AxHooks hooks{};
    hooks.wants_samples = wants;
    hooks.convert_frame = mix;
    hooks.voice_gain_classes = snd_voice_gain_classes;
    hooks.completion_drain = snd_completion_drain;
    hooks.driver_start = snd_ax_start_hook;
    platform::audio::set_ax_hooks(hooks);

    if (snd_driver_init() == 1) {
        for (int i = 0; i < 5 && !snd_driver_headers_read(); ++i) ax_run_frame();
        for (int k = 0; k < 3; ++k) {
            const int slot = 1 + k;
            snd_group_request(slot, choice[k]);
            for (int i = 0; i < kFramesPerStep; ++i) ax_run_frame();
            snd_driver_play(static_cast<uint16_t>(0x9000 | slot << 8 | choice[3 + k]));
        }
        snd_driver_play(static_cast<uint16_t>(0x1000 + choice[6] % kStreamPrograms));
        snd_driver_set_stereo(choice[7] & 1);
        for (int i = 0; i < kPlayFrames; ++i) ax_run_frame();
        snd_driver_quit();
    }
    platform::audio::set_ax_hooks({});
    platform::audio::reset_for_tests();
    if (sound_fuzz_open_files() != 0) {
        std::fprintf(stderr, "%zu pack files were left open after the driver quit\n", sound_fuzz_open_files());
        std::abort();
    }
    return 0;
}
