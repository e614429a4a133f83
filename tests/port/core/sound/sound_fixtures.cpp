/*
 * Builds a small GCM image in a temporary directory and mounts it in the DVD layer, and runs the
 * AX mixer under hooks that measure the mix instead of playing it. The capture hook folds each
 * frame's samples into one shared peak, which run_frames clears, lets its frames raise and
 * returns. The tests call start_audio before the driver comes up and stop_audio after it has quit.
 */
#include "tests/port/core/sound/sound_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/base/byte_order.h"
#include "platform/start/platform.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/sound/snd_driver.h"

namespace sound_test {

namespace {

namespace di = platform::dvd::disc_image;

bool g_capture = true;
float g_peak = 0.0f;

bool wants() { return g_capture; }
void capture(const float* left, const float* right, int16_t* out) {
    for (uint32_t i = 0; i < kAxFrameSamples; ++i)
        g_peak = std::max({g_peak, std::fabs(left[i]), std::fabs(right[i])});
    // Four bytes a sample, two 16-bit channels: the converted frame is silence whatever was mixed.
    std::memset(out, 0, kAxFrameSamples * 4);
}

// A cue as the disc packs it: type in the first byte's high nibble, condition in its
// bits 2..3, the action's top two bits in its bits 0..1 and the rest in the second
// byte; the sound id big-endian.
void put_cue(uint8_t* at, int type, int action, uint16_t sound) {
    // Type 15, action 0 packs to F0 00; type 2, action 0x123 to 21 23. An action above 0x3FF would
    // spill into the condition bits, which stay 0 here.
    at[0] = static_cast<uint8_t>((type << 4) | (action >> 8));
    at[1] = static_cast<uint8_t>(action);
    platform::store_be16(at + 2, sound);
}

}  // namespace

std::vector<uint8_t> cue_archive() {
    std::vector<uint8_t> bytes(248 * 256);
    for (int slot = 0; slot < 248; ++slot) {
        for (int i = 0; i < 64; ++i) put_cue(bytes.data() + slot * 256 + 4 * i, 15, 0, 0);
        // Written after the fill, or the end cue would cover it. Slot 189 plays 0x90BD.
        put_cue(bytes.data() + slot * 256, 0, 1, static_cast<uint16_t>(0x9000 | (slot & 0xFF)));
    }
    return bytes;
}

int bring_up() {
    int frames = 0;
    // The interface is asked before each frame and once more after the hundredth, so an answer of
    // 100 does not tell whether it came up: the caller has to ask snd_update again.
    while (snd_update() == 0 && frames < 100) {
        ax_run_frame();
        dvd_pump();
        ++frames;
    }
    return frames;
}

SoundDisc::SoundDisc(const std::vector<uint8_t>& group, const std::vector<uint8_t>& stream,
                     const std::map<std::string, std::vector<uint8_t>>& more) {
    di::GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "sound test";
    std::string error;
    di::DolLayout dol;
    dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
    dol.entry_point = 0x80003100;
    if (!di::build_dol(dol, content.main_dol, error)) return;
    if (!group.empty()) content.files.push_back({testdisc::kGroupPackPath, group});
    if (!stream.empty()) content.files.push_back({testdisc::kStreamPackPath, stream});
    for (const auto& [path, bytes] : more) content.files.push_back({path, bytes});
    content.file_alignment = 32;
    std::vector<uint8_t> image;
    if (!di::write_gcm(content, image, error) || !di::write_image_file(dir_.file("disc.gcm"), image, error)) return;
    ok_ = dvd_open_disc(dir_.file("disc.gcm").c_str());
}

// The disc is closed before dir_ is destroyed, since members go after the destructor's body.
SoundDisc::~SoundDisc() { dvd_close_disc(); }

namespace {
// Replaces the whole hook set each time, so turning the trace off means installing a set without
// its two hooks.
void install_hooks(bool trace_state) {
    AxHooks hooks{};
    hooks.wants_samples = wants;
    hooks.convert_frame = capture;
    hooks.voice_gain_classes = snd_voice_gain_classes;
    hooks.completion_drain = snd_completion_drain;
    hooks.driver_start = snd_ax_start_hook;
    if (trace_state) {
        hooks.trace_level = [] { return 2; };
        hooks.trace_state = snd_trace_state;
    }
    platform::audio::set_ax_hooks(hooks);
}
}  // namespace

void start_audio() {
    platform::audio::reset_for_tests();
    platform::mutable_config().mem2Size = 16 << 20;
    install_hooks(false);
    g_peak = 0.0f;
}

void trace_ax_state(bool on) { install_hooks(on); }

void stop_audio() {
    if (ax_is_up()) AXQuit();
    platform::audio::set_ax_hooks({});
    platform::audio::reset_for_tests();
    platform::mutable_config().mem2Size = 0;
}

float run_frames(int count) {
    g_peak = 0.0f;
    for (int i = 0; i < count; ++i) ax_run_frame();
    return g_peak;
}

}  // namespace sound_test
