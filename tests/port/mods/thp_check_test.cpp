// The replacement movie check against the player's buffer arena and frame headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/mods/thp_check.h"
#include "tests/support/run_program.h"

namespace {

// A small THP movie whose defaults pass the check; each test changes one member to break one rule.
// The header's limits and the frames' real sizes are set apart, so they can contradict each other.
struct Movie {
    uint32_t width = 64, height = 48;
    bool audio = true;
    uint32_t largest_frame = 256;
    uint32_t largest_samples = 100;
    uint32_t components = 0;           // 0: by the audio flag
    std::vector<uint32_t> frame_sizes = {200, 200, 200};
    uint32_t samples = 100;
    // The explicit length keeps the zero byte that ends the magic; bytes() copies four bytes.
    std::string magic = std::string("THP\0", 4);

    std::string bytes() const {
        std::vector<uint8_t> out(48);
        std::memcpy(out.data(), magic.data(), 4);
        platform::store_be32(&out[4], 0x00010000);
        platform::store_be32(&out[8], largest_frame);
        platform::store_be32(&out[12], largest_samples);
        platform::store_be32(&out[20], static_cast<uint32_t>(frame_sizes.size()));
        platform::store_be32(&out[24], frame_sizes.empty() ? 0 : frame_sizes[0]);
        platform::store_be32(&out[32], 48);
        // An override changes only the count written; the table keeps its 16 type slots, those
        // unused being 0xFF.
        const uint32_t count = components ? components : (audio ? 2 : 1);
        std::vector<uint8_t> table(20, 0xFF);
        platform::store_be32(table.data(), count);
        table[4] = 0;
        if (audio) table[5] = 1;
        out.insert(out.end(), table.begin(), table.end());
        std::vector<uint8_t> info(8 + (audio ? 12 : 0));
        platform::store_be32(&info[0], width);
        platform::store_be32(&info[4], height);
        out.insert(out.end(), info.begin(), info.end());
        // The first frame's offset is known only now and must be written before frames are
        // appended: 48 + 20 + 20 = 88 with audio, 76 without.
        platform::store_be32(&out[40], static_cast<uint32_t>(out.size()));
        const uint32_t header = 8 + 4 * (audio ? 2 : 1);
        for (size_t f = 0; f < frame_sizes.size(); ++f) {
            std::vector<uint8_t> frame(frame_sizes[f]);
            // A frame too short for its own header stays all zero, which also keeps the
            // subtraction below from wrapping.
            if (frame.size() >= header) {
                // Each frame holds the size of the next one, and the last holds 0.
                platform::store_be32(&frame[0], f + 1 < frame_sizes.size() ? frame_sizes[f + 1] : 0);
                // With audio, a 200-byte frame splits into 16 of header, 104 of video and 80 of
                // audio, so a frame filled in here needs at least 96 bytes.
                const uint32_t video = audio ? frame_sizes[f] - header - 80 : frame_sizes[f] - header;
                platform::store_be32(&frame[8], video);
                if (audio) {
                    platform::store_be32(&frame[12], 80);
                    platform::store_be32(&frame[header + video + 4], samples);
                }
            }
            out.insert(out.end(), frame.begin(), frame.end());
        }
        return std::string(out.begin(), out.end());
    }
};

std::string check(const Movie& movie, int64_t size_delta = 0) {
    test_support::TempDir dir;
    std::string bytes = movie.bytes();
    // The size passed on is that of the shortened file, so the check has to notice the missing
    // bytes from the frames. A positive size_delta changes nothing.
    if (size_delta < 0) bytes.erase(bytes.size() - static_cast<size_t>(-size_delta));
    test_support::write_text_file(dir.file("m.thp"), bytes);
    char text[300];
    return thp_movie_check(dir.file("m.thp").c_str(), bytes.size(), text, sizeof text) ? "ok" : text;
}

TEST(ThpMovieCheck, PassesPlayableMoviesAndNamesWhatBreaksTheOthers) {
    Movie silent;
    silent.audio = false;
    Movie big;
    big.largest_frame = 1000000;
    Movie frame_too_big;
    frame_too_big.frame_sizes = {200, 300, 200};
    Movie loud;
    loud.samples = 101;
    Movie many;
    many.components = 17;
    Movie bad_magic;
    bad_magic.magic = "THQ";
    bad_magic.magic.push_back('\0');
    Movie empty;
    empty.frame_sizes = {};
    Movie tiny_frame;
    tiny_frame.frame_sizes = {200, 8, 200};

    EXPECT_EQ(check(Movie{}), "ok");
    EXPECT_EQ(check(silent), "ok");
    EXPECT_EQ(check(empty), "ok");
    EXPECT_EQ(check(big), "64x48, frames up to 1000000 bytes and 100 audio samples need 20007104 bytes of buffers; "
                          "the arena has 13030464");
    // Frame 1 starts after 88 bytes of headers and the 200 of frame 0, at 288 = 0x120. Its 300
    // bytes exceed the 256 the header promises.
    EXPECT_EQ(check(frame_too_big).substr(0, 40), "frame 1 (0x12C bytes at 0x120) does not ");
    EXPECT_EQ(check(tiny_frame), "frame 1 (0x8 bytes at 0x120) does not fit its buffer of 256 bytes or the file");
    // Frame 2 covers bytes 488 to 687, but the shortened file has only 687 bytes and ends at 686.
    EXPECT_EQ(check(Movie{}, -1), "frame 2 (0xC8 bytes at 0x1E8) does not fit its buffer of 256 bytes or the file");
    EXPECT_EQ(check(loud), "frame 0: its audio does not fit the frame or has more than 100 samples");
    EXPECT_EQ(check(many), "17 components (the player holds 1 to 16)");
    EXPECT_EQ(check(bad_magic), "not a THP 1.0 movie (the player stops on it)");
    char text[64];
    EXPECT_EQ(thp_movie_check("/nonexistent/m.thp", 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "cannot be read");
}

}  // namespace
