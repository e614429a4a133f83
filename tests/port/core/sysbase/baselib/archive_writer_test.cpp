/*
 * Writes one joint description and reads the finished bytes back at fixed offsets, following the
 * layout from header to data, relocations, public symbols and names.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/byte_order.h"
#include "tests/support/sbl_archive_writer.h"

namespace {

// A joint description and its name written as a disc archive holds them.
TEST(SblArchiveWriterTest, WritesHeaderDataRelocationsAndSymbols) {
    SblArchiveWriter w;
    const uint32_t joint = w.reserve(0x40);
    const uint32_t name = w.add_string("sbl_jobj");
    w.pointer(joint + 0x00, name);
    w.u32(joint + 0x04, 0x00040000);
    w.f32(joint + 0x2C, 1.5f);
    // Writes a null pointer field without a relocation entry, which keeps the relocation count at
    // 1 below.
    w.unrelocated(joint + 0x3C, 0);
    w.add_public("model_joint", joint);
    const std::vector<uint8_t> a = w.finish();

    using platform::load_be32;
    const uint32_t data_size = load_be32(&a[4]);
    ASSERT_EQ(load_be32(&a[0]), a.size());
    EXPECT_EQ(data_size % 4, 0u);
    EXPECT_EQ(load_be32(&a[8]), 1u);
    EXPECT_EQ(load_be32(&a[12]), 1u);
    EXPECT_EQ(load_be32(&a[16]), 0u);
    // The data block starts right after the 32-byte header, and the offsets returned by the writer
    // count from here.
    const uint8_t* data = &a[0x20];
    EXPECT_EQ(load_be32(data + joint), name);
    EXPECT_EQ(load_be32(data + joint + 4), 0x00040000u);
    EXPECT_EQ(platform::load_be_f32(data + joint + 0x2C), 1.5f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + name)), "sbl_jobj");
    const uint8_t* relocations = data + data_size;
    EXPECT_EQ(load_be32(relocations), joint);
    const uint8_t* publics = relocations + 4;
    EXPECT_EQ(load_be32(publics), joint);
    // One public entry is two words, the data offset and the name offset, so the names begin 8
    // bytes on.
    const char* names = reinterpret_cast<const char*>(publics + 8);
    EXPECT_EQ(std::string(names + load_be32(publics + 4)), "model_joint");
}

}  // namespace
