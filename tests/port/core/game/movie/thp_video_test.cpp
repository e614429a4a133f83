#include "port/core/src/game/movie/thp_video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/port/core/game/movie/movie_fixtures.h"
#include "tests/support/plain_scan.h"

namespace {

struct PlaneBuffers {
    explicit PlaneBuffers(uint32_t width, uint32_t height)
        : y(size_t{width} * height, 0xCD), u(size_t{width} * height / 4, 0xCD), v(size_t{width} * height / 4, 0xCD),
          planes{y.data(), u.data(), v.data(), width, height} {}
    std::vector<uint8_t> y, u, v;
    ThpPlanes planes;
};

// The largest difference between a tiled plane and a row-major reference plane.
int max_difference(const std::vector<uint8_t>& tiled, const std::vector<uint8_t>& reference, uint32_t width,
                   uint32_t height) {
    int worst = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            worst = std::max(worst, std::abs(int{tiled[thp_plane_offset(width, x, y)]} -
                                             int{reference[size_t{y} * width + x]}));
    return worst;
}

// Decodes the movie form of a standard JPEG file and compares it with libjpeg's
// decode of the file itself.
void expect_matches_reference(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height) {
    const movie_test::Planes reference = movie_test::reference_decode(jpeg);
    ASSERT_EQ(reference.width, width);
    const std::vector<uint8_t> picture = test_support::plain_scan(jpeg);
    PlaneBuffers out(width, height);
    ASSERT_EQ(thp_video_decode(picture.data(), picture.size(), out.planes), kThpVideoOk);
    // Our samples are truncated where libjpeg rounds: one step apart at most, plus
    // float rounding of the two inverse transforms.
    EXPECT_LE(max_difference(out.y, reference.y, width, height), 2);
    EXPECT_LE(max_difference(out.u, reference.u, width / 2, height / 2), 2);
    EXPECT_LE(max_difference(out.v, reference.v, width / 2, height / 2), 2);
}

TEST(ThpVideo, DecodesWhatACommonEncoderWritesAsItsReferenceDecoderDoes) {
    const movie_test::Picture picture = movie_test::gradient_picture(64, 48);
    expect_matches_reference(movie_test::encode_jpeg(picture, 85, 0), 64, 48);
}

// In a movie picture an 0xFF in the scan data is one byte of data, whatever follows
// it: a stuffed pair or a marker would cut the picture short or shift it.
TEST(ThpVideo, RawFFBytesInTheScanDataAreData) {
    const struct {
        const char* what;
        uint32_t width, height, seed;
        unsigned restart;
    } cases[] = {
        {"without restarts", 160, 128, 7, 0},
        {"with a restart every 2 MCUs", 160, 128, 3, 2},
        {"with a restart after every MCU", 128, 128, 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> jpeg =
            movie_test::encode_jpeg(movie_test::noise_picture(c.width, c.height, c.seed), 95, c.restart);
        const std::vector<uint8_t> picture = test_support::plain_scan(jpeg);
        ASSERT_TRUE(movie_test::scan_has_ff_followed_by(jpeg, 0x00, 0x00)) << "the file had stuffing";
        ASSERT_TRUE(movie_test::scan_has_ff_followed_by(picture, 0x01, 0xFF));
        if (c.restart != 0) {
            ASSERT_TRUE(movie_test::scan_has_ff_followed_by(jpeg, 0xD0, 0xD7)) << "the file had restart markers";
            // Data that looks like a restart marker, which a marker reader would skip.
            ASSERT_TRUE(movie_test::scan_has_ff_followed_by(picture, 0xD0, 0xD7));
        }
        expect_matches_reference(jpeg, c.width, c.height);
    }
}

// At a restart the reader drops the rest of its byte and the three DC predictors
// start again from 0: a picture whose blocks repeat one flat colour shows it.
TEST(ThpVideo, RestartsRealignToAByteAndClearThePredictors) {
    movie_test::Picture flat{64, 32, std::vector<uint8_t>(64 * 32 * 3)};
    for (size_t i = 0; i < flat.rgb.size(); i += 3) {
        flat.rgb[i] = 200;
        flat.rgb[i + 1] = 60;
        flat.rgb[i + 2] = 20;
    }
    expect_matches_reference(movie_test::encode_jpeg(flat, 90, 1), 64, 32);
    expect_matches_reference(movie_test::encode_jpeg(movie_test::gradient_picture(80, 48), 90, 3), 80, 48);
}

TEST(ThpVideo, AFullSizeMovieFrameFillsItsThreePlanes) {
    const std::vector<uint8_t> jpeg = movie_test::encode_jpeg(movie_test::noise_picture(640, 480, 5), 80, 40);
    ASSERT_TRUE(movie_test::scan_has_ff_followed_by(test_support::plain_scan(jpeg), 0x01, 0xFF));
    expect_matches_reference(jpeg, 640, 480);
    EXPECT_EQ(thp_plane_offset(640, 9, 5), size_t{(1 * 80 + 1) * 32 + 1 * 8 + 1});
}

// Edits one byte of the first segment with the given marker.
std::vector<uint8_t> with_segment_byte(std::vector<uint8_t> jpeg, uint8_t marker, size_t offset, uint8_t value) {
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) {
            jpeg[i + 4 + offset] = value;
            return jpeg;
        }
    ADD_FAILURE() << "no marker " << int{marker};
    return jpeg;
}

TEST(ThpVideo, RefusedPicturesGiveTheirCodes) {
    const std::vector<uint8_t> good = movie_test::movie_picture(movie_test::gradient_picture(32, 32), 75, 0);
    std::vector<uint8_t> progressive = good;
    for (size_t i = 0; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC0) progressive[i + 1] = 0xC2;
    std::vector<uint8_t> truncated(good.begin(), good.end() - 60);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        uint32_t plane_size;
        int32_t result;
    } cases[] = {
        {"12-bit samples", with_segment_byte(good, 0xC0, 0, 12), 32, kThpVideoPrecision},
        {"one component", with_segment_byte(good, 0xC0, 5, 1), 32, kThpVideoComponents},
        {"luma sampled 2x1", with_segment_byte(good, 0xC0, 7, 0x21), 32, kThpVideoSampling},
        {"quantisation table 3", with_segment_byte(good, 0xC0, 8, 3), 32, kThpVideoMalformed},
        {"progressive", progressive, 32, kThpVideoMarker},
        {"Huffman table 2 in the scan", with_segment_byte(good, 0xDA, 2, 0x20), 32, kThpVideoHuffmanTable},
        {"a picture larger than its planes", good, 16, kThpVideoMalformed},
        {"data that ends mid-picture", truncated, 32, kThpVideoMalformed},
        {"not a marker", std::vector<uint8_t>{0x12, 0x34}, 32, kThpVideoMalformed},
    };
    for (const Case& c : cases) {
        PlaneBuffers out(c.plane_size, c.plane_size);
        EXPECT_EQ(thp_video_decode(c.data.data(), c.data.size(), out.planes), c.result) << c.what;
    }
    PlaneBuffers out(32, 32);
    EXPECT_EQ(thp_video_decode(nullptr, 0, out.planes), kThpVideoNoInput);
    ThpPlanes missing = out.planes;
    missing.v = nullptr;
    EXPECT_EQ(thp_video_decode(good.data(), good.size(), missing), kThpVideoNoPlane);
}

TEST(ThpVideo, TablesAndAScanWithoutAFrameHeaderWriteNothing) {
    std::vector<uint8_t> good = movie_test::movie_picture(movie_test::gradient_picture(16, 16), 75, 0);
    std::vector<uint8_t> headless;
    for (size_t i = 0; i < good.size();) {
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            i += 2 + ((size_t{good[i + 2]} << 8) | good[i + 3]);
            continue;
        }
        headless.push_back(good[i++]);
    }
    PlaneBuffers out(16, 16);
    EXPECT_EQ(thp_video_decode(headless.data(), headless.size(), out.planes), kThpVideoOk);
    for (uint8_t b : out.y) ASSERT_EQ(b, 0xCD);
}

}  // namespace
