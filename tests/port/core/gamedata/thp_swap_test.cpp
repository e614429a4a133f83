/*
 * Checks that big-endian reads of .thp movie files are turned to host order in place, each read
 * recognised by its file offset. A hand-built header goes in first at offset 0; the table, info
 * and frame reads that follow use the offsets it names. What the header said is remembered between
 * calls, so it has to come first, and each test starts from a reset. Component kinds and frame
 * data must come back as they were read.
 */
#include "port/core/src/gamedata/thp_swap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"

namespace {

// Flushes first, so that text still in the stdio buffer is part of the capture.
std::string captured() {
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

uint32_t host_word(const uint8_t* data, size_t index) {
    uint32_t v;
    std::memcpy(&v, data + 4 * index, 4);
    return v;
}

// Word i goes to byte 4 + 4 * i, after the magic. Word 3 is a placeholder at byte 16, overwritten
// by the frame rate as a float.
std::vector<uint8_t> header_bytes() {
    std::vector<uint8_t> h(kThpHeaderBytes);
    std::memcpy(h.data(), "THP", 4);
    const uint32_t words[11] = {0x00010000, 0x4000, 1068, 0, 1024, 0x3000, 0x100000, 0x30, 0, 0x58, 0xF0000};
    for (int i = 0; i < 11; ++i) platform::store_be32(h.data() + 4 + 4 * i, words[i]);
    platform::store_be_f32(h.data() + 16, 29.97f);
    return h;
}

class ThpSwap : public ::testing::Test {
protected:
    void SetUp() override { thp_swap_reset(); }
};

TEST_F(ThpSwap, HeaderTableInfosAndFramesReadBackInHostOrder) {
    std::vector<uint8_t> header = header_bytes();
    uint32_t words = 0;
    ASSERT_EQ(thp_swap_read("movie/opening.THP", 0, header.data(), header.size(), &words), kThpReadHeader);
    EXPECT_EQ(words, 11u);
    EXPECT_EQ(std::memcmp(header.data(), "THP", 4), 0);
    float fps;
    std::memcpy(&fps, header.data() + 16, 4);
    EXPECT_FLOAT_EQ(fps, 29.97f);
    EXPECT_EQ(host_word(header.data(), 8), 0x30u);
    EXPECT_EQ(host_word(header.data(), 10), 0x58u);

    // The table starts at 0x30 and the video info at 0x44; its 8 bytes lead to the audio info at
    // 0x4C, whose 12 lead to the first frame at 0x58.
    uint8_t table[kThpComponentTableBytes] = {0, 0, 0, 2, 0, 1, 0xFF, 0xFF};
    ASSERT_EQ(thp_swap_read("movie/opening.THP", 0x30, table, sizeof table, &words), kThpReadComponentTable);
    EXPECT_EQ(host_word(table, 0), 2u);
    EXPECT_EQ(table[4], 0);  // the kinds stay as read
    EXPECT_EQ(table[5], 1);

    uint8_t video[8] = {0, 0, 2, 0x80, 0, 0, 1, 0xE0};
    EXPECT_EQ(thp_swap_read("movie/opening.THP", 0x44, video, 8, &words), kThpReadVideoInfo);
    EXPECT_EQ(host_word(video, 0), 640u);
    uint8_t audio[12] = {0, 0, 0, 2, 0, 0, 0x7D, 0, 0, 0, 0, 0};
    EXPECT_EQ(thp_swap_read("movie/opening.THP", 0x4C, audio, 12, &words), kThpReadAudioInfo);
    EXPECT_EQ(host_word(audio, 1), 32000u);

    // The 0xAB filler shows where swapping stops: with two components the frame header is 2 + 2
    // words, so byte 16 is the first that must not move.
    std::vector<uint8_t> frame(64, 0xAB);
    platform::store_be32(frame.data(), 0x2000);
    platform::store_be32(frame.data() + 8, 0x1800);
    ASSERT_EQ(thp_swap_read("movie/opening.THP", 0x58, frame.data(), frame.size(), &words), kThpReadFrame);
    EXPECT_EQ(words, 4u);  // next, previous and one size per component
    EXPECT_EQ(host_word(frame.data(), 0), 0x2000u);
    EXPECT_EQ(host_word(frame.data(), 2), 0x1800u);
    EXPECT_EQ(frame[16], 0xAB);  // component data stays big-endian
    EXPECT_EQ(thp_swap_frames(), 1u);
}

TEST_F(ThpSwap, ReadsOfOtherFilesAndBeforeTheHeaderAreLeftAsRead) {
    std::vector<uint8_t> data(48, 0x11);
    EXPECT_EQ(thp_swap_read("data/table.bin", 0, data.data(), data.size(), nullptr), kThpReadOther);
    // An extension with no name before it does not count as a movie.
    EXPECT_EQ(thp_swap_read(".thp", 0, data.data(), data.size(), nullptr), kThpReadOther);
    testing::internal::CaptureStdout();
    EXPECT_EQ(thp_swap_read("a.thp", 0x58, data.data(), 16, nullptr), kThpReadOther);
    EXPECT_EQ(captured(), "[thp] \"a.thp\": a read at 88 (16 bytes) before its header was read: left as read\n");
    for (uint8_t b : data) ASSERT_EQ(b, 0x11);
}

TEST_F(ThpSwap, OnlyTheFirstThreeOversizedFramesAreReported) {
    std::vector<uint8_t> header = header_bytes();
    thp_swap_read("m.thp", 0, header.data(), header.size(), nullptr);
    // One component makes the frame header three words, exactly the 12 bytes passed below.
    uint8_t table[kThpComponentTableBytes] = {0, 0, 0, 1};
    thp_swap_read("m.thp", 0x30, table, sizeof table, nullptr);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        uint8_t frame[12] = {0, 1, 0, 0};  // names a next frame of 0x10000 bytes
        thp_swap_read("m.thp", 0x58, frame, sizeof frame, nullptr);
    }
    // All five are counted although only three are printed.
    EXPECT_EQ(thp_swap_overmax(), 5u);
    const std::string text = captured();
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(text.find("names a next frame of 65536 bytes, over the header's maximum 16384"), std::string::npos);
}

}  // namespace
