// Byte order of loaded mission scripts, terrain and world-map files, and PNG pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/gamedata/png_codec.h"

namespace {

// The kind is taken from the last part of the path, so a directory or a device prefix does not
// matter. A bare extension is no script, map numbers need three digits (map12 and map07w fail),
// and .lsc has to be the end of the name.
TEST(FileConvert, KindsComeFromTheNameWithoutRegardToCase) {
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {
        {"A01.LSC", kFileMissionScript}, {"l05.lsc", kFileMissionScript},   {"data/x.lsc", kFileMissionScript},
        {".lsc", kFileOther},            {"MAP012_MAP_013.DAT", kFileTerrain}, {"map12_map_013.dat", kFileOther},
        {"DVD:map/map007w.dat", kFileWorldMap}, {"map07w.dat", kFileOther}, {"a01.lsc.bak", kFileOther},
    };
    for (const auto& c : cases) EXPECT_EQ(file_convert_kind(c.name), c.kind) << c.name;
}

// Builds a script with one record of every sort the walk can meet, then checks both what was
// swapped and what must have been left alone. Byte 0 of a record is its kind and byte 1 its
// opcode.
TEST(FileConvert, AMissionScriptSwapsItsHeaderMarkersAndCommandOperands) {
    std::vector<uint8_t> script(kMissionScriptBytes, 0);
    platform::store_be16(script.data() + 156, 0x1234);
    platform::store_be16(script.data() + 298, 0xBEEF);
    // The records start at byte 304 and are 16 bytes each, so records + 16 * n is record n.
    uint8_t* records = script.data() + 304;
    // Record 0: opcode 22 (message id u16 at 2, u16 at 6); record 1: opcode 41 over two records;
    // record 3: a marker; record 4: kind 0xFF; record 5: opcode 0 (no descriptor).
    records[1] = 22;
    // Values are stored big-endian, as the disc has them, so that a native read gives the number
    // back only after conversion.
    platform::store_be16(records + 2, 0x0102);
    platform::store_be16(records + 6, 0x0304);
    records[16 + 1] = 41;
    // If the walk took this record for a command of its own, it would look up 0xAB as an opcode
    // and lose its place in the records.
    records[32 + 1] = 0xAB;  // inside the extra record of opcode 41: not a command
    records[48] = 0x4C;
    platform::store_be16(records + 48 + 2, 0x0506);
    records[64] = 0xFF;
    platform::store_be16(records + 64 + 2, 0x0708);
    // Record 5, which keeps kind 0 and opcode 0 from the zero fill.
    platform::store_be16(records + 80 + 2, 0x090A);
    int32_t count = 0;
    EXPECT_EQ(file_convert_loaded("A01.LSC", script.data(), script.size(), &count), kFileMissionScript);
    // The count is of swapped halfwords: 40 in the header, two operands of opcode 22 and one
    // marker. Header words count even when they are zero.
    EXPECT_EQ(count, 40 + 2 + 1);
    uint16_t v;
    // memcpy reads the two bytes in the host's own order without any demand on alignment. On a
    // little-endian host it matches only if the bytes were swapped.
    std::memcpy(&v, script.data() + 156, 2);
    EXPECT_EQ(v, 0x1234);
    std::memcpy(&v, records + 6, 2);
    EXPECT_EQ(v, 0x0304);
    std::memcpy(&v, records + 50, 2);
    EXPECT_EQ(v, 0x0506);
    // A big-endian read still gives the stored number, which shows that the bytes did not move.
    EXPECT_EQ(platform::load_be16(records + 66), 0x0708) << "a skipped record is left as read";
    EXPECT_EQ(platform::load_be16(records + 82), 0x090A) << "an opcode without operands is left as read";
    EXPECT_EQ(mission_script_op_count(), 49);
    EXPECT_EQ(mission_script_op_info(41)->extra_records, 1);
    EXPECT_EQ(mission_script_op_info(0), nullptr);
    // Table positions and opcodes are different numbers: the last of the 49 entries, at index 48,
    // describes opcode 65.
    EXPECT_EQ(mission_script_op_at(48)->opcode, 65);
}

// Operands as the opcode table gives them: (kind, offset, role). Opcodes 20 and 55
// also give bytes 2 and 3 the side and unit roles that the game reads them with, so
// that the map script refuses a side or slot out of range in them.
TEST(FileConvert, OpcodeOperandsCarryTheTablesRoles) {
    using Operand = std::array<int, 3>;
    // Kind 1 operands may sit on neighbouring bytes, while kind 2 operands here lie two bytes
    // apart. Opcodes 20, 44, 55 and 65 all begin with role 5 at byte 2 and role 6 at byte 3.
    const struct {
        uint8_t opcode;
        std::vector<Operand> operands;
    } cases[] = {
        {20, {{1, 2, 5}, {1, 3, 6}, {1, 4, 0}}},
        {32, {{1, 3, 0}, {1, 5, 6}, {2, 6, 3}, {2, 8, 3}}},
        {44, {{1, 2, 5}, {1, 3, 6}}},
        {53, {{1, 3, 0}, {1, 5, 7}, {2, 6, 3}, {2, 8, 3}}},
        {55, {{1, 2, 5}, {1, 3, 6}, {1, 4, 8}, {2, 6, 3}, {2, 8, 3}}},
        {60, {{1, 2, 5}, {1, 3, 0}, {2, 4, 3}, {2, 6, 3}}},
        {65, {{1, 2, 5}, {1, 3, 6}, {1, 4, 5}, {1, 5, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        const MissionOpInfo* info = mission_script_op_info(c.opcode);
        // The test has to stop here on null, since the descriptor is read next.
        ASSERT_NE(info, nullptr);
        std::vector<Operand> operands;
        for (uint8_t i = 0; i < info->operand_count; ++i) {
            const MissionOperand& o = info->operands[i];
            // Widened to int arrays so that a whole operand list can be compared at once,
            // including its length and order.
            operands.push_back({o.kind, o.offset, o.role});
        }
        EXPECT_EQ(operands, c.operands);
    }
}

// Opcode 41 owns the record after it, whose bytes are data even when they look like a command.
// Swapping them would corrupt the unit; skipping too much would leave the next real command
// unconverted.
TEST(FileConvert, TheDataRecordOfAnEnemyUnitStaysAsRead) {
    // The enemy-unit command at record `at`; its data record looks like a goto or a
    // marker; record `at` + 2, when there is one, is a real goto.
    const struct {
        const char* name;
        // Record index of the command. Valid indices run from 0 to 1023, so 1022 leaves exactly
        // one record for the data and 1023 leaves none.
        int32_t at;
        uint8_t data_kind;
        bool goto_after;
    } cases[] = {
        {"data like a goto, then a goto", 5, 0x00, true},
        {"data like a marker", 5, 0x4C, false},
        {"data in the last record", 1022, 0x00, false},
        {"data past the end", 1023, 0x00, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> script(kMissionScriptBytes, 0);
        uint8_t* records = script.data() + 304;
        records[16 * c.at + 1] = 41;
        // For a command in record 1023 there is no room for data, and writing it would go past the
        // buffer. The converter faces the same limit.
        if (c.at + 1 < 1024) {
            uint8_t* data = records + 16 * (c.at + 1);
            data[0] = c.data_kind;
            // 27 is the goto opcode. Taken for a command, this record would have its 0x0140 turned
            // into 0x4001.
            data[1] = 27;
            platform::store_be16(data + 2, 0x0140);
        }
        if (c.goto_after) {
            records[16 * (c.at + 2) + 1] = 27;
            platform::store_be16(records + 16 * (c.at + 2) + 2, 0x0140);
        }
        const std::vector<uint8_t> before = script;
        int32_t count = 0;
        ASSERT_EQ(file_convert_loaded("a01.lsc", script.data(), script.size(), &count), kFileMissionScript) << c.name;
        // The 40 header halfwords count in every case, and the real goto adds its one operand.
        EXPECT_EQ(count, 40 + (c.goto_after ? 1 : 0)) << c.name;
        // Compares up to and including the data record, but not past the last record: 7 records
        // for a command at 5, and 1024 for one at 1022 or 1023.
        EXPECT_TRUE(std::equal(script.begin() + 304, script.begin() + 304 + 16 * (c.at + 2 < 1024 ? c.at + 2 : 1024),
                               before.begin() + 304))
            << c.name << ": the command and its data record are left as read";
        if (c.goto_after) {
            uint16_t target;
            std::memcpy(&target, records + 16 * (c.at + 2) + 2, 2);
            EXPECT_EQ(target, 0x0140) << c.name << ": the walk goes on after the pair";
        }
    }
}

// A file whose size does not match its kind returns -1. The check comes before any swap, so the
// buffer is not left half converted.
TEST(FileConvert, WrongSizesAreRefusedAndWorldMapsSwapEveryWord) {
    std::vector<uint8_t> script(kMissionScriptBytes - 1, 0x11);
    // The count pointer may be null when the caller does not want the number.
    EXPECT_EQ(file_convert_loaded("a01.lsc", script.data(), script.size(), nullptr), -1);
    EXPECT_EQ(script, std::vector<uint8_t>(kMissionScriptBytes - 1, 0x11));
    std::vector<uint8_t> terrain(kTerrainBytes + 4, 0);
    EXPECT_EQ(file_convert_loaded("map001_map_002.dat", terrain.data(), terrain.size(), nullptr), -1);

    std::vector<uint8_t> world(kWorldMapBytes, 0);
    platform::store_be32(world.data() + 1232, 0xA1B2C3D4);
    int32_t count = 0;
    EXPECT_EQ(file_convert_loaded("map003w.dat", world.data(), world.size(), &count), kFileWorldMap);
    // Every 32-bit word is swapped: the last one starts at 1232, so there are 1236 / 4 = 309.
    EXPECT_EQ(count, 309);
    uint32_t last;
    std::memcpy(&last, world.data() + 1232, 4);
    EXPECT_EQ(last, 0xA1B2C3D4u);
    std::vector<uint8_t> other(7, 3);
    // A name of no known kind is no error: it returns 0, where a wrong size returns -1.
    EXPECT_EQ(file_convert_loaded("title.tpl", other.data(), other.size(), &count), 0);
}

// Each refusal gives its own sentence and no pixels. Buffers returned on success belong to the
// caller, who releases them with free.
TEST(Png, DecodeRefusesWhatIsNotAPictureOfTheAllowedSizeAndRoundTrips) {
    char error[200];
    uint8_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    const uint8_t seven[7] = {};
    // The PNG signature is 8 bytes, so 7 bytes are refused for length before anything is compared.
    EXPECT_EQ(png_decode_rgba(seven, 7, 1024, &pixels, &w, &h, error, sizeof error), 0);
    EXPECT_STREQ(error, "not a PNG file (too short)");
    const uint8_t eight[8] = {};
    // Eight bytes are just enough to reach the signature comparison, which the zeros fail.
    EXPECT_EQ(png_decode_rgba(eight, 8, 1024, &pixels, &w, &h, error, sizeof error), 0);
    EXPECT_STREQ(error, "not a PNG file (no PNG signature)");

    // Only the width is over the limit of 1024; the height of 16 shows that one side is enough for
    // a refusal.
    const std::vector<uint8_t> wide(2048 * 16 * 4, 0x7F);
    uint8_t* png = nullptr;
    size_t png_size = 0;
    ASSERT_EQ(png_encode_rgba(wide.data(), 2048, 16, &png, &png_size), 1);
    EXPECT_EQ(png_decode_rgba(png, png_size, 1024, &pixels, &w, &h, error, sizeof error), 0);
    EXPECT_STREQ(error, "the picture is 2048x16; at most 1024x1024 is allowed");
    // Nothing was allocated for the refused picture, so there is nothing to free.
    EXPECT_EQ(pixels, nullptr);
    std::free(png);

    // Sixteen different bytes make four RGBA pixels, so an exchange of channels, columns or rows
    // would show in the comparison.
    const uint8_t small[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(png_encode_rgba(small, 2, 2, &png, &png_size), 1);
    ASSERT_EQ(png_decode_rgba(png, png_size, 1024, &pixels, &w, &h, error, sizeof error), 1) << error;
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(std::memcmp(pixels, small, 16), 0);
    std::free(pixels);
    std::free(png);
    EXPECT_EQ(png_available(), 1);
}

}  // namespace
