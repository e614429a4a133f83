// The opening movie read through the game's loader, whose byte-order fix turns
// the THP header, component table, infos and frame headers into host words, held
// against the same bytes read straight from the disc; then the movie played
// through the game's player, whose sound at the AI must equal a decode of the
// file made apart from the player. On the retail disc the checks hold the movie
// to the retail opening's values (1,024 frames of 640 x 480 with two channels of
// sound); on any other disc to what the movie's own frames give (their count,
// their samples, the first picture's size), never to its header alone, so that a
// short movie of a test disc runs every check and a header that misstates its
// movie fails. A disc without the movie does not run them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/base/env_switches.h"
#include "platform/audio/ax.h"
#include "platform/base/byte_order.h"
#include "platform/base/grouped_digits.h"
#include "platform/start/platform.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/gamedata/thp_swap.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"
#include "port/src/selftest/selftest_runner.h"
#include "port/src/selftest/thp_adpcm_check.h"
#include "port/src/selftest/thp_capture_align.h"

namespace {

using platform::load_be32;

constexpr const char* kOpeningMovie = "Movie/qza_opmv.thp";
constexpr const char* kOtherFile = "Model/MONSTER.MRG";

constexpr uint32_t kSwapBufferBytes = 0x20000;
constexpr uint32_t kRawHeaderBytes = 64;
// This many bytes are filled before a marked read, which is more than the component table and
// either info block take.
constexpr uint32_t kMarkedBytes = 64;
constexpr uint8_t kLoaderFill = 0xEE;
constexpr uint8_t kUntouchedFill = 0x5A;
constexpr uint32_t kFrameHeaderBytes = 16;
constexpr uint32_t kCheckedFrames = 6;
constexpr uint32_t kFileEnd = 0x3000000;
constexpr uint32_t kReadBeforeHeaderAt = 68;
constexpr uint32_t kReadBeforeHeaderBytes = 8;

constexpr uint32_t kVersion = 0x10000;
constexpr float kFps = 29.97f;
constexpr uint32_t kComponentTableAt = 0x30;
// Nothing lies between the tables and the first frame: 0x30 plus 20 bytes of component table, 8 of
// video info and 12 of audio info is 0x58.
constexpr uint32_t kFirstFrameAt = 0x58;
constexpr uint32_t kVideoInfoBytes = 8, kAudioInfoBytes = 12;
// Counted from the component table's start, and right only while the video info comes first.
constexpr uint32_t kAudioInfoAt = kThpComponentTableBytes + kVideoInfoBytes;

constexpr uint32_t kRawFrameBytes = 0x40000;
constexpr uint32_t kAudioHeaderBytes = 8;  // channel size, sample count
constexpr size_t kJpegSofBytes = 9;        // marker, length, precision, height, width
constexpr uint8_t kJpegSofFirst = 0xC0, kJpegSofLast = 0xC2;
// Samples per channel. Twenty frames at 29.97 a second and 32,000 Hz come to about 21,400, well
// below these 90,112.
constexpr uint32_t kDecodeSamples = 0x16000;
// 288 game ticks bring 288 * 400 / 60 = 1,920 AI ticks of 160 samples, or 307,200 per channel, so
// the run ends before the capture arrays are full.
constexpr uint32_t kCaptureSamples = 512000;
constexpr int kGameTicks = 288;
constexpr uint32_t kAiTicksPerSecond = 400, kGameTicksPerSecond = 60;  // as 400 / 60 per game tick
constexpr uint32_t kAiFrames = 160;
// Out of 288 game ticks, up to eight may pass without a new picture.
constexpr uint32_t kDecodedAtLeast = 280;
constexpr uint32_t kLastDecodedFrame = 281, kDecodedFrames = 20;
constexpr int kTicksAfterShutdown = 20;

constexpr auto host32 = platform::load_host<uint32_t>;
constexpr auto host_f32 = platform::load_host<float>;
constexpr auto be_f32 = platform::load_be_f32;

// The values the checks hold the movie to.
struct MovieShape {
    // The sample count is per channel over the whole movie. The size of the first frame is kept
    // because no earlier frame states it, and the walks through the file start from it.
    uint32_t frames;
    uint32_t width, height;
    uint32_t channels, frequency, samples;
    uint32_t first_frame_bytes;
};

constexpr MovieShape kRetailMovie = {1024, 640, 480, 2, 32000, 1094333, 6752};

// The picture's size as its first frame's JPEG gives it (the start-of-frame marker:
// length, precision, height, width); false when the frame has no such marker.
bool jpeg_size(const uint8_t* jpeg, size_t size, uint32_t* width, uint32_t* height) {
    // Looks for 0xFF followed by 0xC0 to 0xC2. From there the marker takes 2 bytes, the length 2
    // and the precision 1, which puts the height at +5 and the width at +7. The loop condition
    // keeps all 9 bytes in range, and input shorter than that gives false.
    for (size_t i = 0; i + kJpegSofBytes <= size; ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] < kJpegSofFirst || jpeg[i + 1] > kJpegSofLast) continue;
        *height = platform::load_be16(jpeg + i + 5);
        *width = platform::load_be16(jpeg + i + 7);
        return true;
    }
    return false;
}

// The movie as its frames on the disc give it, not as its header says: the frames
// walked from the first to the file's end, their sound samples added up, and the
// picture size from the first frame's JPEG. The channels and the rate, which no
// frame states apart from the header, come from the audio info. False when the
// movie cannot be walked.
bool disc_movie_shape(MovieShape* shape) {
    alignas(32) uint8_t header[kThpHeaderBytes];
    alignas(32) uint8_t infos[kVideoInfoBytes + kAudioInfoBytes];
    const int64_t file_length = dvd_file_length(kOpeningMovie);
    // The raw read bypasses the loader's byte-order fix, so the words are still big-endian and are
    // picked out with load_be32 at the struct's offsets. The infos lie directly behind the
    // component table.
    if (file_length <= 0 || !selftest_read_raw_at(kOpeningMovie, 0, header, sizeof header) ||
        !selftest_read_raw_at(kOpeningMovie, load_be32(header + offsetof(ThpHeader, comp_table_offset)) +
                                                 kThpComponentTableBytes,
                              infos, sizeof infos))
        return false;
    const uint8_t* audio = infos + kVideoInfoBytes;
    *shape = {0, 0, 0, load_be32(audio + offsetof(ThpAudioInfo, channels)),
              load_be32(audio + offsetof(ThpAudioInfo, frequency)), 0,
              load_be32(header + offsetof(ThpHeader, first_frame_size))};
    std::vector<uint8_t> frame;
    // 64 bits wide, so that adding a frame size cannot wrap before it is compared with the file's
    // length.
    uint64_t offset = load_be32(header + offsetof(ThpHeader, first_frame_offset));
    uint32_t size = shape->first_frame_bytes;
    // The walk ends at the first size that is smaller than a frame header, larger than
    // kRawFrameBytes or reaches past the end of the file. So it also ends after the last frame,
    // whatever next size that frame states, as long as no room is left for it.
    while (size >= kFrameHeaderBytes && size <= kRawFrameBytes && offset + size <= uint64_t(file_length)) {
        frame.resize(size);
        if (!selftest_read_raw_at(kOpeningMovie, uint32_t(offset), frame.data(), size)) return false;
        // The audio follows the video component, whose size is the third header word. The sum is
        // made in 64 bits so that a huge size fails the range test below instead of wrapping past
        // it.
        const uint64_t video_bytes = load_be32(frame.data() + 8), audio_at = kFrameHeaderBytes + video_bytes;
        if (audio_at + kAudioHeaderBytes > size) return false;
        // The range test above has already shown that the video component lies within the frame,
        // so the JPEG scan stays inside the buffer.
        if (shape->frames == 0 &&
            !jpeg_size(frame.data() + kFrameHeaderBytes, size_t(video_bytes), &shape->width, &shape->height))
            return false;
        // The second word of the audio part is this frame's sample count per channel; the first is
        // the channel size.
        shape->samples += load_be32(frame.data() + audio_at + 4);
        ++shape->frames;
        // The offset moves on by the current size before size is replaced by the next frame's,
        // which is the first word of this frame.
        offset += size;
        size = load_be32(frame.data());
    }
    return shape->frames > 0;
}

// The retail opening's values on the retail disc, else what the disc's own movie's
// frames give.
MovieShape expected_movie() {
    // A null reason means that this is the retail disc.
    const char* not_retail = selftest_no_retail_reason();
    MovieShape shape = kRetailMovie;
    if (not_retail == nullptr) return shape;
    if (disc_movie_shape(&shape))
        std::printf("[thp-test] %s: the movie is held to what its frames give: %u frames, %u x %u, %u samples\n",
                    not_retail, shape.frames, shape.width, shape.height, shape.samples);
    else
        std::printf("[thp-test] %s: the movie's frames cannot be walked; it is held to the retail values\n",
                    not_retail);
    return shape;
}

// The frames whose sound is decoded apart from the player: the 20 that end with
// frame 281, or with the movie's last when it is shorter.
struct DecodedFrames {
    uint32_t first, last;
};

DecodedFrames decoded_window(const MovieShape& shape) {
    // With 1,024 frames last is 281 and first is 282 - 20 = 262. A movie of 10 frames gives 0 to
    // 9: the test against kDecodedFrames keeps the unsigned subtraction from wrapping. No frames
    // at all gives 0 and 0.
    const uint32_t last = std::min(kLastDecodedFrame, shape.frames > 0 ? shape.frames - 1 : 0);
    return {last + 1 > kDecodedFrames ? last + 1 - kDecodedFrames : 0, last};
}

std::string counted(uint32_t n) {
    // The longest result, 4,294,967,295, takes 13 characters and a terminator.
    char text[16];
    platform::grouped_digits(n, text, sizeof text);
    return text;
}

// Memory from the game's heap, given back when the scope ends, so early returns need no clean-up.
// Allocation may fail and leave bytes null, which the user has to test. It must not be copied, as
// both copies would free the same block.
struct HeapBlock {
    uint8_t* bytes = static_cast<uint8_t*>(os_heap_alloc(static_cast<int32_t>(kSwapBufferBytes)));
    ~HeapBlock() {
        if (bytes) os_heap_free(bytes);
    }
};

// A read of the movie through the game's request queue, converted as it arrives.
bool loader_read(uint8_t* destination, uint32_t offset, uint32_t size, uint32_t frame) {
    // The frame number goes into the request id alone, while the offset decides what is read. The
    // pump is run here, so the call returns with the data in place or with false.
    SelftestDvdNote note{};
    if (dvd_request_read(kDvdCategoryMovie + frame, 0, kOpeningMovie, destination, static_cast<int32_t>(size),
                         static_cast<int32_t>(offset), selftest_dvd_note, &note) == nullptr)
        return false;
    dvd_pump();
    return note.count == 1 && note.ok != 0;
}

bool marked_loader_read(uint8_t* destination, uint32_t offset, uint32_t size) {
    // The same buffer serves one read after another, so old contents are wiped first; a read that
    // delivers nothing then cannot pass on the bytes of the one before.
    std::memset(destination, kLoaderFill, kMarkedBytes);
    return loader_read(destination, offset, size, 0);
}

bool all_bytes(const uint8_t* p, size_t n, uint8_t value) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != value) return false;
    return true;
}

void byte_order(SelftestReporter& report, const MovieShape& shape) {
    HeapBlock loader, raw;
    if (loader.bytes == nullptr || raw.bytes == nullptr) {
        report.check(false, "THP: memory");
        return;
    }
    uint8_t* l = loader.bytes;
    uint8_t* r = raw.bytes;
    // The swap code keeps state between reads, so the reads below go in the player's order:
    // header, component table, infos, frames.
    thp_swap_reset();

    report.check(marked_loader_read(l, 0, kThpHeaderBytes) &&
                     selftest_read_raw_at(kOpeningMovie, 0, r, kRawHeaderBytes),
                 "THP: the header is read through the loader (category 5) and straight from the disc");
    ThpHeader header;
    std::memcpy(&header, l, sizeof header);
    // The magic is text and must keep its disc order, while the version after it must have become
    // a host number.
    report.check(std::memcmp(l, "THP\0", 4) == 0 && header.version == kVersion,
                 "THP header: \"THP\", version 1.0 as a host u32");
    bool same = true;
    // Offset 16 is left out because it holds a float; the next check compares it as one.
    for (uint32_t at : {8u, 12u, 20u, 24u, 28u, 32u, 36u, 40u, 44u}) same = same && host32(l + at) == load_be32(r + at);
    report.check(same, "THP header: every field equals the big-endian value on the disc");
    // The value is compared with the disc's exactly, and with 29.97 within 0.01.
    report.check(host_f32(l + 16) == be_f32(r + 16) && std::fabs(header.fps - kFps) < 0.01f,
                 "THP header: fps is the f32 29.97");
    report.checkf(header.num_frames == shape.frames && header.comp_table_offset == kComponentTableAt &&
                      header.first_frame_offset == kFirstFrameAt,
                  "THP header: %s frames, component table at 0x30, first frame at 0x58", counted(shape.frames).c_str());

    const uint32_t table = header.comp_table_offset;
    bool ok = marked_loader_read(l, table, kThpComponentTableBytes);
    // The kinds are single bytes, 0 for video and 1 for audio, with 0xFF in the slots not in use;
    // swapping them as words would move them.
    report.check(ok && host32(l) == 2 && l[4] == 0 && l[5] == 1 && l[6] == 0xFF,
                 "THP components: two (video, then audio), the kind bytes untouched");
    ok = marked_loader_read(l, table + kThpComponentTableBytes, kVideoInfoBytes);
    report.checkf(ok && host32(l) == shape.width && host32(l + 4) == shape.height, "THP video info: %u x %u",
                  shape.width, shape.height);
    ok = marked_loader_read(l, table + kAudioInfoAt, kAudioInfoBytes);
    report.checkf(ok && host32(l) == shape.channels && host32(l + 4) == shape.frequency &&
                      host32(l + 8) == shape.samples,
                  "THP audio info: %u channels, %s Hz, %s samples", shape.channels, counted(shape.frequency).c_str(),
                  counted(shape.samples).c_str());

    // The first frames, each whole.
    uint32_t offset = header.first_frame_offset, size = header.first_frame_size;
    // Each counter goes up once per frame that passes its test, so a full pass leaves all of them
    // at 6.
    uint32_t words_ok = 0, sizes_ok = 0, bytes_ok = 0, read = 0;
    for (uint32_t frame = 0; frame < kCheckedFrames; ++frame) {
        // A frame that would not fit the buffers ends the walk as a read that fails.
        const uint64_t rounded = (uint64_t{size} + 31) / 32 * 32;
        // Wiped over its whole length, since frames differ in size and the tail of a longer one
        // could remain. The size is tested before either read, which also keeps size -
        // kFrameHeaderBytes below from wrapping.
        std::memset(l, kLoaderFill, kSwapBufferBytes);
        if (size < kFrameHeaderBytes || rounded > kSwapBufferBytes || !loader_read(l, offset, size, frame) ||
            !selftest_read_raw_at(kOpeningMovie, offset, r, size)) {
            std::printf("[thp-test] frame %u at %u size %u: a read failed\n", frame, offset, size);
            break;
        }
        ++read;
        bool words = true;
        for (int w = 0; w < 4; ++w) words = words && host32(l + 4 * w) == load_be32(r + 4 * w);
        const uint64_t components = uint64_t{host32(l + 8)} + host32(l + 12);
        // The frame may be longer than its header and components together, but not shorter.
        const bool size_fits = size >= components + kFrameHeaderBytes;
        words_ok += words;
        sizes_ok += size_fits;
        // Only the 16 header bytes may change; the JPEG and sound data behind them must equal the
        // disc's byte for byte.
        bytes_ok += std::memcmp(l + kFrameHeaderBytes, r + kFrameHeaderBytes, size - kFrameHeaderBytes) == 0;
        if (!words || !size_fits)
            std::printf("[thp-test] frame %u at %u size %u: host words %u %u %u %u, disc words %u %u %u %u\n", frame,
                        offset, size, host32(l), host32(l + 4), host32(l + 8), host32(l + 12), load_be32(r),
                        load_be32(r + 4), load_be32(r + 8), load_be32(r + 12));
        const uint32_t next = host32(l);
        // Apart from the sixth frame, each of these stops the walk early: no next frame, one
        // bigger than the header allows, or one that would end past kFileEnd. The counters then
        // stay below 6 and the check after the loop fails.
        if (frame + 1 == kCheckedFrames || next == 0 || next > header.max_buffer_size ||
            uint64_t{offset} + size + next > kFileEnd)
            break;
        offset += size;
        size = next;
    }
    report.check(words_ok == kCheckedFrames && sizes_ok == kCheckedFrames && bytes_ok == kCheckedFrames,
                 "THP frames: the next and previous sizes and the two component sizes of 6 frames are host u32s, the "
                 "components untouched");
    // The buffers still hold the last frame that was tried, so this looks at one frame only; read
    // > 0 makes sure that there was one.
    report.check(read > 0 && (load_be32(r + kFrameHeaderBytes) == 0 ||
                              std::memcmp(l + kFrameHeaderBytes, r + kFrameHeaderBytes, 4) == 0),
                 "THP frames: the first bytes of the video component are the disc's");
    report.check(thp_swap_overmax() == 0 && thp_swap_frames() > kCheckedFrames - 1,
                 "THP frames: no next size above the header's maximum");

    // After the reset no header has been seen, so a read from the middle of the movie must be
    // classed as kThpReadOther. The swap function is called directly on a filled buffer here,
    // without a disc read.
    thp_swap_reset();
    std::memset(l, kUntouchedFill, kMarkedBytes);
    report.check(thp_swap_read(kOpeningMovie, kReadBeforeHeaderAt, l, kReadBeforeHeaderBytes, nullptr) ==
                         kThpReadOther &&
                     all_bytes(l, kMarkedBytes, kUntouchedFill),
                 "THP: a read before the header is left alone");
    report.check(thp_swap_read(kOtherFile, 0, l, kThpHeaderBytes, nullptr) == kThpReadOther &&
                     all_bytes(l, kMarkedBytes, kUntouchedFill),
                 "THP: other files are not touched");
    // Leaves no swap state behind for whatever reads the movie next.
    thp_swap_reset();
}

// The player's buffers, in host memory.
struct PlayerBuffers {
    // With nothrow a failed allocation gives a null pointer, which whole() turns into one failed
    // check. Together the buffers come to about 2.7 MB, too much to place on the stack.
    std::unique_ptr<uint8_t[]> raw{new (std::nothrow) uint8_t[kRawFrameBytes]};
    std::unique_ptr<int16_t[]> decoded[2] = {std::unique_ptr<int16_t[]>(new (std::nothrow) int16_t[kDecodeSamples]),
                                             std::unique_ptr<int16_t[]>(new (std::nothrow) int16_t[kDecodeSamples])};
    std::unique_ptr<int16_t[]> captured[2] = {
        std::unique_ptr<int16_t[]>(new (std::nothrow) int16_t[kCaptureSamples]),
        std::unique_ptr<int16_t[]>(new (std::nothrow) int16_t[kCaptureSamples])};
    bool whole() const { return raw && decoded[0] && decoded[1] && captured[0] && captured[1]; }
};

// Zero also stands for "no player", so a clear error bit alone does not prove that there is one.
uint8_t player_flags() {
    const ThpPlayer* p = movie_player();
    return p != nullptr ? p->flags : 0;
}

// The audio of the decoded frames (262 to 281 of the retail movie) read from the
// file; answers the samples per channel.
uint32_t decode_from_file(PlayerBuffers& b, const MovieShape& shape, DecodedFrames frames) {
    // A frame's position is known only from the sizes before it, so the walk starts at the first
    // frame and reads each one, though the sound is decoded only from frames.first on. On a
    // failure it returns what has been decoded so far.
    uint32_t offset = kFirstFrameAt, size = shape.first_frame_bytes, total = 0;
    for (uint32_t frame = 0; frame <= frames.last; ++frame) {
        if (size < kFrameHeaderBytes || size > kRawFrameBytes ||
            !selftest_read_raw_at(kOpeningMovie, offset, b.raw.get(), size)) {
            std::printf("[thp-test] frame %u at %u size %u: a read failed\n", frame, offset, size);
            return total;
        }
        const uint8_t* f = b.raw.get();
        if (frame >= frames.first) {
            const uint64_t audio_at = uint64_t{kFrameHeaderBytes} + load_be32(f + 8);
            const uint32_t audio_bytes = load_be32(f + 12);
            if (audio_at + audio_bytes > size) return total;
            // Each frame's samples are appended behind the earlier ones, and the room left shrinks
            // with them, so the decoder is not offered space past the arrays. A result of 0 ends
            // the walk.
            const uint32_t n = thp_adpcm_check_decode(f + audio_at, audio_bytes, b.decoded[0].get() + total,
                                                      b.decoded[1].get() + total, kDecodeSamples - total);
            if (n == 0) return total;
            total += n;
        }
        offset += size;
        size = load_be32(f);
    }
    return total;
}

void player(SelftestReporter& report, const MovieShape& shape) {
    PlayerBuffers b;
    if (!b.whole()) {
        report.check(false, "THP player: memory");
        return;
    }
    // Both calls clear what an earlier user may have left, so that movie_init starts from a player
    // that is down.
    thp_swap_reset();
    movie_shutdown();
    report.check(movie_init(snd_is_started() ? 1 : 0) == 1 && movie_callback_mode() == 1,
                 "THP player: movie_init brings the player up (AIRegisterDMACallback returns the sound driver's "
                 "callback in mode 1)");
    report.check(movie_open(0, 0) == 1, "THP player: movie_open opens the opening movie");
    // Checked before the pump, because the first pump already carries the player on to the playing
    // state.
    report.check(movie_player_stage() == kThpStageOpening, "THP player: stage 2 (open) before anything ran");
    dvd_pump();
    report.check(movie_player_stage() == kThpStagePlaying && !(player_flags() & kThpError),
                 "THP player: one loader pass runs the thread through the header, the component table, the infos "
                 "and the first 20 frames to the playing state");
    const ThpPlayer* p = movie_player();
    report.checkf(movie_frame_count() == static_cast<int32_t>(shape.frames) && p != nullptr &&
                      p->video.width == shape.width && p->video.height == shape.height &&
                      (player_flags() & kThpHasAudio),
                  "THP player: %s frames, %u x %u, with audio", counted(shape.frames).c_str(), shape.width,
                  shape.height);

    // The count is taken just before the loop, so the difference afterwards covers the ticks made
    // there.
    const uint32_t ax_before = ax_frame_count();
    uint32_t decoded_frames = 0, ai_ticks = 0, captured = 0, remainder = 0;
    bool capturing = false;
    // One pass is one game tick: decode a picture, run the AI ticks that are due, then pump the
    // disc queue and poll the platform's events. Without the pump the reads that the player queues
    // would not be carried out.
    for (int tick = 0; tick < kGameTicks; ++tick) {
        if (player_flags() & kThpError) break;
        if (movie_decode_next() != 0) ++decoded_frames;
        // 400 / 60 is not a whole number, so the rest is carried over: the first three game ticks
        // get 6, 7 and 7 AI ticks, with 40, 20 and 0 left. That makes 20 in three ticks without
        // drift.
        remainder += kAiTicksPerSecond;
        const uint32_t due = remainder / kGameTicksPerSecond;
        remainder %= kGameTicksPerSecond;
        for (uint32_t t = 0; t < due; ++t) {
            // Capturing starts in the same AI tick in which the movie's audio is switched on, once
            // the position has left 0. Nothing from before that goes into the capture.
            if (!capturing && movie_frame_position() > 0) {
                movie_set_audio(1);
                capturing = true;
            }
            ai_tick();
            ++ai_ticks;
            // Fetched after each tick, since the buffer may change from one to the next. It holds
            // interleaved 16-bit pairs, and a null means that there is nothing to copy.
            const auto* out = static_cast<const int16_t*>(ai_dma_buffer());
            for (uint32_t i = 0; capturing && out != nullptr && i < kAiFrames && captured < kCaptureSamples; ++i) {
                // The first sample of a pair goes to captured[0]. The comparison below matches it
                // with decoded[1], as the AI's stream has the two channels in the opposite order.
                b.captured[0][captured] = out[2 * i];
                b.captured[1][captured] = out[2 * i + 1];
                ++captured;
            }
        }
        dvd_pump();
        platform_poll_events();
    }
    // A movie shorter than 280 frames has to be decoded to its end instead.
    const uint32_t decoded_at_least = std::min(kDecodedAtLeast, shape.frames);
    report.checkf(decoded_frames >= decoded_at_least && !(player_flags() & kThpError),
                  "THP player: %u frames decoded in 288 game ticks, no error", decoded_at_least);
    // Equal counts show that the player's callback passes each AI tick on to the sound driver,
    // neither dropping nor doubling any.
    report.check(ax_frame_count() - ax_before == ai_ticks,
                 "THP player: the sound driver's AX frame ran once per AI tick while the player was chained to it");
    report.check(thp_swap_overmax() == 0, "THP player: no frame named a next frame bigger than the header's maximum");

    const DecodedFrames window = decoded_window(shape);
    // Runs after playback and reads the file directly, so the result does not depend on the
    // player.
    const uint32_t decoded = decode_from_file(b, shape, window);
    const ThpAlignment aligned = thp_capture_align({b.decoded[0].get(), b.decoded[1].get(), decoded},
                                                   {b.captured[0].get(), b.captured[1].get(), captured});
    const int64_t found = aligned.at;
    const uint32_t loud = aligned.loud;
    report.check(found >= 0, "THP player: the movie's audio as the AI is programmed with it (sound driver silent) "
                             "equals an independent decode of the file, both channels");
    if (found >= 0) {
        // at is where the decoded sample with index loud was found. With at = 5000 and loud = 300
        // the window would start at 4700. The type is signed because the start can lie before the
        // capture's first sample.
        const int64_t start = found - loud;  // the capture position of the first decoded frame's first sample
        uint32_t agree = 0;
        for (uint32_t i = 0; i < decoded; ++i) {
            const int64_t at = start + i;
            // Positions outside the capture count as disagreement, so the full count is reached
            // only if the whole window was captured.
            agree += at >= 0 && at < captured && b.captured[1][at] == b.decoded[0][i] &&
                     b.captured[0][at] == b.decoded[1][i];
        }
        std::printf("[thp-test] the AI's stream equals the independent decode of frames %u..%u for %u of %u samples "
                    "(frame %u starts at sample %lld = %.2f s into the movie)\n",
                    window.first, window.last, agree, decoded, window.first, static_cast<long long>(start),
                    static_cast<double>(start) / shape.frequency);
        // One sample that differs in either channel is enough to fail this.
        report.checkf(agree == decoded, "THP player: and all %u frames of it agree, sample for sample, both channels",
                      window.last - window.first + 1);
    }

    // From here the player is taken down step by step: pause, resume, stop, shutdown. Each check
    // relies on the state that the one before has left.
    report.check(movie_set_paused(1) == 1 && (player_flags() & kThpPaused), "THP player: movie_set_paused pauses");
    report.check(movie_decode_next() == 0, "THP player: a paused player decodes nothing");
    report.check(movie_set_paused(0) == 1 && !(player_flags() & kThpPaused), "THP player: and resumes");
    report.check(movie_stop() == 1 && movie_player_stage() == kThpStageStopped,
                 "THP player: movie_stop stops (stage 1)");
    report.check(movie_shutdown() == 1 && movie_callback_mode() == 0,
                 "THP player: movie_shutdown shuts the player down");
    const uint32_t ax_down = ax_frame_count();
    // Twenty more ticks must give twenty more AX frames, which shows that the sound driver has its
    // callback back.
    for (int t = 0; t < kTicksAfterShutdown; ++t) ai_tick();
    report.check(ax_frame_count() - ax_down == kTicksAfterShutdown,
                 "THP player: after the shutdown every AI tick is the sound driver's AX frame again");
    // Lets requests that are still queued finish before the swap state is cleared.
    dvd_pump();
    thp_swap_reset();
}

}  // namespace

int selftest_thp() {
    if (dvd_file_exists(kOpeningMovie) != 1) {
        char reason[256];
        std::snprintf(reason, sizeof reason,
                      "the movie checks need the disc's opening movie (%s is not on this disc)", kOpeningMovie);
        selftest_not_run(reason);
        // A disc without the movie is reported as not run and counts as no failure.
        return 0;
    }
    SelftestReporter report;
    const MovieShape shape = expected_movie();
    byte_order(report, shape);
    // 0 keeps the player's checks, as not setting the switch does.
    const char* skip_player = platform::env_switch(platform::EnvSwitch::SkipThpPlayerTest);
    // Only the exact text "1" skips the player; any other value runs it.
    if (skip_player == nullptr || std::strcmp(skip_player, "1") != 0) player(report, shape);
    return report.failures();
}
