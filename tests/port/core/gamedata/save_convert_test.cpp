// Save files of earlier versions and other monster caps converted to the current form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/save_convert.h"

namespace {

using platform::load_le16;
using platform::store_le16;

// A save file of (version, cap) whose data part is filled by change, with its checksum.
template <typename Change>
std::vector<uint8_t> save_file(int32_t version, int32_t cap, Change change) {
    // The layout gives the offsets of the blocks and the size of the data part for this version
    // and cap, so one helper builds files of every form.
    const SaveLayout layout = save_layout(version, cap);
    std::vector<uint8_t> file(kSaveHeaderBytes + layout.data, 0);
    store_le16(file.data() + 0x4202, uint16_t(version));
    // Only version 3 carries a layout record in its header: a tag, the cap and the number 3.
    if (version == 3) {
        std::memcpy(file.data() + 0x43F0, "QZML", 4);
        store_le16(file.data() + 0x43F4, uint16_t(cap));
        store_le16(file.data() + 0x43F6, 3);
    }
    uint8_t* data = file.data() + kSaveHeaderBytes;
    // A recognisable fill lets a test see that the 528 bytes arrive at their new offset to the
    // last one.
    std::memset(data + layout.skill, 0x5A, 528);
    // The change has to come before the checksum, which covers the data part. Done later, it would
    // make the file look damaged.
    change(layout, data);
    store_le16(file.data() + 0x4200, save_checksum_data(data, layout.data));
    return file;
}

// Expects no converted file and says why: the error sentence for -1, or "result 0" when the file
// is already current. In neither case may an output buffer be returned.
std::string refusal(const std::vector<uint8_t>& file) {
    uint8_t* out = nullptr;
    size_t out_size = 0;
    char error[200] = {};
    const int result = save_convert_file(file.data(), file.size(), &out, &out_size, nullptr, error, sizeof error);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(out_size, 0u);
    return result == -1 ? error : "result " + std::to_string(result);
}

// A converted file with a shortcut to its data part, to which the offsets of SaveLayout are
// relative.
struct Converted {
    std::vector<uint8_t> bytes;
    const uint8_t* data() const { return bytes.data() + kSaveHeaderBytes; }
};

// Converts a file that must be accepted. The result is copied into a vector and the returned
// buffer, which the caller owns, is freed at once.
Converted convert(const std::vector<uint8_t>& file) {
    uint8_t* out = nullptr;
    size_t out_size = 0;
    char error[200] = {};
    EXPECT_EQ(save_convert_file(file.data(), file.size(), &out, &out_size, nullptr, error, sizeof error), 1) << error;
    Converted c{std::vector<uint8_t>(out, out + out_size)};
    std::free(out);
    return c;
}

TEST(SaveConvert, LayoutsAndTheChecksum) {
    EXPECT_EQ(save_layout_check(), 1);
    const SaveLayout v3 = save_layout(3, 10000);
    EXPECT_EQ(v3.keys, 200968u);
    EXPECT_EQ(v3.data, 279488u);
    // Versions 1 and 2 have fixed caps, so the cap argument is 0 and the layout supplies its own.
    EXPECT_EQ(save_layout(1, 0).cap, 177);
    // The marshals follow 255 roster entries of 20 bytes each: 608 + 5100 = 5708.
    EXPECT_EQ(save_layout(2, 0).marshals, 608u + 255 * 20);
    const std::vector<uint8_t> zero(279488, 0);
    // Zero bytes add nothing, so a zeroed data part and an empty one both give the starting value.
    EXPECT_EQ(save_checksum_data(zero.data(), zero.size()), 0x4C6B);
    EXPECT_EQ(save_checksum_data(nullptr, 0), 0x4C6B);
}

// The file is built sound in each case and then spoiled in one place, so that each check is
// reached with its own message.
TEST(SaveConvert, FilesThatCannotBeConvertedAreRefusedWithASentence) {
    auto nothing = [](const SaveLayout&, uint8_t*) {};
    // 0x43FF is 17407, one byte short of the header of 0x4400 bytes.
    EXPECT_EQ(refusal(std::vector<uint8_t>(0x43FF, 0)), "the file is shorter than its header (17407 bytes)");
    // A header alone passes the first check. Its version then says how much data should follow:
    // 4448 bytes for version 1.
    std::vector<uint8_t> v1_header(0x4400, 0);
    store_le16(v1_header.data() + 0x4202, 1);
    EXPECT_EQ(refusal(v1_header), "the file (17408 bytes) is shorter than its data (4448 bytes from 0x4400)");
    EXPECT_EQ(refusal(save_file(3, 10000, nothing)), "result 0") << "a current file allocates nothing";
    EXPECT_EQ(refusal(save_file(3, 150, nothing)), "a version 3 file of cap 150");
    std::vector<uint8_t> no_record = save_file(3, 10000, nothing);
    // The tag lies in the header, outside the checksum, so only the lookup of the layout record
    // can notice the change.
    no_record[0x43F0] = 'X';
    EXPECT_EQ(refusal(no_record), "a version 3 file without its layout record");
    std::vector<uint8_t> v4 = save_file(2, 0, nothing);
    store_le16(v4.data() + 0x4202, 4);
    EXPECT_EQ(refusal(v4), "save version 4 is not one this build knows (1 to 3)");
    std::vector<uint8_t> damaged = save_file(2, 0, nothing);
    // One flipped bit in the data, with the stored checksum left as it was.
    damaged[kSaveHeaderBytes + 700] ^= 1;
    EXPECT_EQ(refusal(damaged), "its checksum does not match (a damaged file: the game will say so)");
}

// Monster ids grow from one byte to two, which moves everything behind them. Formation records go
// from 4 to 8 bytes and rank entries from 16 to 24.
TEST(SaveConvert, NarrowRecordsWidenAndUnknownMonstersBecomeNone) {
    const std::vector<uint8_t> v2 = save_file(2, 0, [](const SaveLayout& l, uint8_t* d) {
        d[l.formations + 4 * 3] = 7;       // formation 3: marshal 7, monsters 255, 12, 200
        d[l.formations + 4 * 3 + 1] = 255;
        d[l.formations + 4 * 3 + 2] = 12;
        d[l.formations + 4 * 3 + 3] = 200;
        d[16 * 2 + 0] = 9;                 // rank entry 2: byte 0, monster 44 at 1, the byte beside it
        d[16 * 2 + 1] = 44;
        d[16 * 2 + 2] = 0x66;
        d[16 * 2 + 6] = 0xA1;
        d[16 * 2 + 8] = 0xEE;              // the 8-byte tail
        d[l.roster + 20 * 100] = 3;        // monster 100 owned and seen
    });
    const Converted c = convert(v2);
    const SaveLayout to = save_layout(3, 10000);
    const uint8_t* d = c.data();
    EXPECT_EQ(load_le16(c.bytes.data() + 0x4202), 3);
    EXPECT_EQ(std::memcmp(c.bytes.data() + 0x43F0, "QZML", 4), 0);
    // The checksum is computed anew, since the widened data no longer fits the old one.
    EXPECT_EQ(load_le16(c.bytes.data() + 0x4200), save_checksum_data(d, kSaveDataBytes));
    EXPECT_EQ(d[to.formations + 8 * 3], 7);
    // The one-byte none, 255, has to become 0xFFFF. Merely widened, it would turn into the valid
    // id 255.
    EXPECT_EQ(load_le16(d + to.formations + 8 * 3 + 2), 0xFFFF);
    EXPECT_EQ(load_le16(d + to.formations + 8 * 3 + 4), 12);
    EXPECT_EQ(load_le16(d + to.formations + 8 * 3 + 6), 200) << "version 2 knew ids up to 254";
    // Byte 0 stays in place, the id at byte 1 moves to an even offset, the byte beside it goes
    // from 2 to 4, byte 6 goes to 12 and the tail from 8 to 16.
    EXPECT_EQ(d[24 * 2], 9);
    EXPECT_EQ(load_le16(d + 24 * 2 + 2), 44);
    EXPECT_EQ(d[24 * 2 + 4], 0x66);
    EXPECT_EQ(d[24 * 2 + 12], 0xA1);
    EXPECT_EQ(d[24 * 2 + 16], 0xEE);
    EXPECT_EQ(d[to.roster + 20 * 100], 3);
    EXPECT_EQ(d[to.skill + 527], 0x5A);

    // Version 1 has 177 ids, so 176 is its last valid one and 200 can only be a stray value. The
    // same 200 is kept in a version 2 file.
    const std::vector<uint8_t> v1 = save_file(1, 0, [](const SaveLayout& l, uint8_t* data) {
        data[l.formations + 1] = 200;
        data[l.formations + 2] = 176;
    });
    const Converted c1 = convert(v1);
    EXPECT_EQ(load_le16(c1.data() + to.formations + 2), 0xFFFF) << "version 1 had no monster 200";
    EXPECT_EQ(load_le16(c1.data() + to.formations + 4), 176);
}

TEST(SaveConvert, ALargerCapDropsTheOwnedMonstersBeyondThisBuilds) {
    // Bit 0 of a roster entry's first byte means owned and bit 1 seen. Of the two entries beyond
    // id 9999 only the owned one is reported, and 9999 itself, the last id that fits, is kept.
    const std::vector<uint8_t> big = save_file(3, 12000, [](const SaveLayout& l, uint8_t* d) {
        d[l.roster + 20 * 11000] = 1;   // owned
        d[l.roster + 20 * 11001] = 2;   // only seen: not counted
        d[l.roster + 20 * 9999] = 1;
    });
    // The notice goes to standard output, so the capture has to surround the conversion.
    testing::internal::CaptureStdout();
    const Converted c = convert(big);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[save] the file's cap (12000 ids) is larger than this build's (10000): 1 entries of the larger ids "
                   "were dropped\n");
    EXPECT_EQ(c.data()[save_layout(3, 10000).roster + 20 * 9999], 1);
    // The file is longer than its content: 17408 header bytes and 279488 data bytes make 296896,
    // while 303104 is 37 * 8192.
    EXPECT_EQ(c.bytes.size(), 303104u);
}

}  // namespace
