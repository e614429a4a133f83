// The typed views of register words: a write keeps the other bits and drops
// what does not fit, signed fields read back in two's complement, and the
// BP word puts the address above the value.
#include <gtest/gtest.h>

#include "platform/gx/bp_registers.h"
#include "platform/gx/xf_registers.h"

namespace gx = platform::gx;

namespace {

TEST(RegisterFields, WritesKeepTheOtherBitsAndDropWhatDoesNotFit) {
    using Width = gx::bp::LinePoint::LineWidth;          // bits 0-7
    using Offset = gx::bp::LinePoint::PointTexOffset;    // bits 19-21
    using Half = gx::bp::LinePoint::HalfAspect;          // bit 22
    const struct {
        uint32_t word, written, expected;
        bool width;
    } cases[] = {
        {0xFFFFFFFF, 0x12, 0xFFFFFF12, true},
        {0x00000000, 0x1FF, 0x000000FF, true},     // a ninth bit is dropped, not carried
        {0xFFFFFFFF, 0, 0xFFC7FFFF, false},
        {0x00000000, 0xF, 0x00380000, false},      // three bits of four
    };
    for (const auto& c : cases) {
        const uint32_t got = c.width ? Width::set(c.word, c.written) : Offset::set(c.word, c.written);
        EXPECT_EQ(got, c.expected) << std::hex << c.word << " " << c.written;
    }
    EXPECT_EQ(Offset::get(0x00380000), 7u);
    EXPECT_TRUE(Half::get(Half::of(true)));
    EXPECT_EQ(Half::of(true), 1u << 22);
    EXPECT_EQ(gx::bp::word(gx::bp::kScissorTopLeft, 0xFF123456), 0x20123456u);
    EXPECT_EQ(gx::bp::Address::get(0x20123456), gx::bp::kScissorTopLeft);
}

TEST(RegisterFields, SignedFieldsAndFieldsChosenAtRunTime) {
    using Row1 = gx::bp::IndirectMatrixColumn::Row1;  // 11 bits from 11
    for (int32_t value : {0, 1, -1, 1023, -1024}) {
        EXPECT_EQ(Row1::get(Row1::of(value)), value);
        EXPECT_EQ(Row1::of(value) & ~Row1::kMask, 0u) << value;
    }
    EXPECT_EQ(Row1::get(Row1::of(1024)), -1024) << "one past the top wraps";
    using Order = gx::bp::TevOrder;
    uint32_t image = 0;
    image = Order::coord(3).set(image, 5);
    image = Order::map(2).set(image, 6);
    EXPECT_EQ(image, 5u << 15 | 6u);
    EXPECT_EQ(gx::xf::MatrixIndexB::tex_coord(7).get(0x3Fu << 18), 0x3Fu);
}

}  // namespace
