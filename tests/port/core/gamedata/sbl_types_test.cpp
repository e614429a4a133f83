// The type table the translator reads the game's archives with: every field
// inside its structure, the union selectors, the count rules and texture sizes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/desc.h"
#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"

namespace {

// Checks the type table in two ways: directly, by comparing field extents and texture sizes with
// worked values, and by translating small hand-built archives. For the second, a test fills a
// zeroed data section, marks its pointer words, wraps the result as an archive, opens it and
// translates the structure at offset 0. It then looks at the host structure, the statistics or the
// block map. The file bytes have to outlive the opened archive, since a translated structure may
// point straight into them, and results are read before the archive is closed.
TEST(SblTypes, EveryFieldLiesInsideItsStructureInTheFileAndOnTheHost) {
    EXPECT_EQ(archive_selfcheck(kSblTypes, kSblTypeCount, 0), 0);
    // Bytes per element, indexed by field kind. Pointers are sized apart because they take the
    // host's pointer width, not the four bytes they have in the file.
    static constexpr int kWidth[7] = {1, 1, 2, 2, 4, 4, 4};
    for (const SblTypeDesc* type : kSblTypes) {
        for (uint32_t i = 0; i < type->field_count; ++i) {
            const SblFieldDesc& f = type->fields[i];
            const size_t width = f.kind == kSblPointer ? sizeof(void*) : size_t(kWidth[f.kind]) * f.count;
            // Equality is allowed: the last field may end exactly where the structure does.
            EXPECT_LE(f.host_offset + width, type->host_size) << type->name << "." << f.name;
        }
    }
    EXPECT_STREQ(kSblTypes[0]->name, "SceneData");
    EXPECT_STREQ(kSblTypes[kSblTypeCount - 1]->name, "SBL_TObjTevDesc");
}

TEST(SblTypes, TextureBufferSizes) {
    EXPECT_EQ(gx_tex_buffer_size(64, 64, 14, 0, 1), 2048u);
    // Five levels of 4 x 4 tiles at 64 bytes each: 1024 + 256 + 64 + 64 + 64 = 1472. Levels
    // smaller than a tile still take a whole one.
    EXPECT_EQ(gx_tex_buffer_size(16, 16, 6, 1, 5), 1472u);
    // Tiles here are 8 x 4 texels in 32 bytes, so 32 x 32, 16 x 16 and 8 x 8 give 1024 + 256 + 64.
    EXPECT_EQ(gx_tex_buffer_size(32, 32, 1, 1, 3), 1344u);
    // Ten levels are asked for, but the chain ends at 1 x 1: 8, 4, 2 and 1 texels wide, 32 bytes
    // each, make 128.
    EXPECT_EQ(gx_tex_buffer_size(8, 8, 14, 1, 10), 128u);
    EXPECT_EQ(gx_tex_buffer_size(8, 8, 14, 1, 0), 0u);
}

// A data section of words with relocations, wrapped as an archive.
struct Data {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x200, 0);
    std::vector<uint32_t> relocations;
    void word(uint32_t at, uint32_t v) { platform::store_be32(bytes.data() + at, v); }
    void half(uint32_t at, uint16_t v) { platform::store_be16(bytes.data() + at, v); }
    // Stores an offset relative to the data section and records where the word lies. A word
    // written without its relocation would be plain data, not a pointer.
    void point(uint32_t at, uint32_t target) {
        word(at, target);
        relocations.push_back(at);
    }
    // Lays out a 32-byte header, the data, then the relocation list. The header gets the total
    // size, data size and relocation count; its other words stay zero. One relocation gives 32 +
    // 512 + 4 = 548 bytes.
    std::vector<uint8_t> archive() const {
        std::vector<uint8_t> out(32 + bytes.size() + 4 * relocations.size(), 0);
        std::memcpy(out.data() + 32, bytes.data(), bytes.size());
        for (size_t i = 0; i < relocations.size(); ++i)
            platform::store_be32(out.data() + 32 + bytes.size() + 4 * i, relocations[i]);
        platform::store_be32(out.data(), uint32_t(out.size()));
        platform::store_be32(out.data() + 4, uint32_t(bytes.size()));
        platform::store_be32(out.data() + 8, uint32_t(relocations.size()));
        return out;
    }
};

const SblTypeDesc* type_named(const char* name) {
    for (const SblTypeDesc* type : kSblTypes)
        if (std::string(type->name) == name) return type;
    return nullptr;
}

// A raw payload's size rule only counts bytes in the statistics; each case is one
// 8 x 8 CMPR picture (32 bytes a level) whose pixels lie at 0x40.
TEST(SblTypes, RawPayloadSizesFollowTheirRules) {
    struct Case {
        const char* what;
        const char* type;
        uint8_t min_lod, max_lod;   // TplImage
        uint32_t mipmap;            // SBL_ImageDesc
        float max_lod_float;        // SBL_ImageDesc
        uint64_t bytes;
    };
    // The mipmap values 0x101 and 2 tell a test of the low byte against 1 from a test of the whole
    // word or of any nonzero value.
    const Case cases[] = {
        {"TPL image, both LODs 0: one level", "TplImage", 0, 0, 0, 0, 32},
        {"TPL image, LODs 0 and 3: four levels down to 1 x 1", "TplImage", 0, 3, 0, 0, 128},
        {"image description, maxLOD 1: two levels", "SBL_ImageDesc", 0, 0, 1, 1.0f, 64},
        {"image description, mipmap's low byte 1", "SBL_ImageDesc", 0, 0, 0x101, 1.0f, 64},
        {"image description, mipmap 2: one level", "SBL_ImageDesc", 0, 0, 2, 1.0f, 32},
        {"image description, maxLOD 255: 256 levels are 0 in 8 bits", "SBL_ImageDesc", 0, 0, 1, 255.0f, 0},
        {"image description, maxLOD -1.5: truncated to 0 levels", "SBL_ImageDesc", 0, 0, 1, -1.5f, 0},
    };
    for (const Case& c : cases) {
        Data d;
        const bool tpl = std::string(c.type) == "TplImage";
        if (tpl) {
            d.half(0x00, 8);
            d.half(0x02, 8);
            d.word(0x04, 14);
            d.point(0x08, 0x40);
            d.bytes[0x21] = c.min_lod;
            d.bytes[0x22] = c.max_lod;
        } else {
            d.point(0x00, 0x40);
            d.half(0x04, 8);
            d.half(0x06, 8);
            d.word(0x08, 14);
            d.word(0x0C, c.mipmap);
            // The float's bit pattern is stored, so 1.0f becomes 0x3F800000; a numeric conversion
            // would write the integer 1.
            d.word(0x14, std::bit_cast<uint32_t>(c.max_lod_float));
        }
        const std::vector<uint8_t> file = d.archive();
        SblArchive* ctx = archive_open(file.data(), file.size());
        ASSERT_NE(archive_translate(ctx, type_named(c.type), 0), nullptr) << c.what;
        // The pointer is counted once even where the size rule yields 0 bytes.
        EXPECT_EQ(archive_stats(ctx)->raw_pointers, 1u) << c.what;
        EXPECT_EQ(archive_stats(ctx)->raw_bytes, c.bytes) << c.what;
        archive_close(ctx);
    }
}

TEST(SblTypes, AJointsUnionFollowsItsFlags) {
    // 0x4020 sets both selector bits and shows that 0x4000 takes precedence over 0x20.
    const struct {
        uint32_t flags;
        bool dobj, spline, ptcl;
    } cases[] = {{0, true, false, false}, {0x4000, false, true, false}, {0x4020, false, true, false},
                 {0x20, false, false, true}};
    for (const auto& c : cases) {
        Data d;
        d.word(0x04, c.flags);
        d.point(0x10, 0x100);   // a DObjDesc, a spline or particle bytes, by the flags
        d.half(0x102, 2);       // as a spline: numcv 2
        const std::vector<uint8_t> file = d.archive();
        SblArchive* ctx = archive_open(file.data(), file.size());
        auto* joint = static_cast<SBL_Joint*>(archive_translate(ctx, &kSBL_Joint, 0));
        ASSERT_NE(joint, nullptr);
        if (c.dobj) {
            EXPECT_NE(joint->u.dobjdesc, nullptr) << c.flags;
            // Unlike particle data, the object description is translated into host memory, so its
            // address must differ from the one in the file.
            EXPECT_NE(static_cast<const void*>(joint->u.dobjdesc), static_cast<const void*>(file.data() + 32 + 0x100));
        }
        if (c.spline) {
            EXPECT_EQ(joint->u.spline->numcv, 2) << c.flags;
        }
        if (c.ptcl) {
            EXPECT_EQ(joint->u.ptcl, file.data() + 32 + 0x100) << "particle data stays in the file";
        }
        archive_close(ctx);
    }
}

TEST(SblTypes, SplineCountsAndAnUnknownReferenceKind) {
    // With numcv 4, type 1 needs 10 control points and type 2 needs 6.
    for (const auto& [type, points] : {std::pair{1, 10}, std::pair{2, 6}}) {
        Data d;
        d.bytes[0] = uint8_t(type);
        d.half(0x02, 4);
        d.point(0x08, 0x40);   // control points
        d.point(0x10, 0x100);  // segment lengths
        d.point(0x14, 0x140);  // segment polynomials
        const std::vector<uint8_t> file = d.archive();
        SblArchive* ctx = archive_open(file.data(), file.size());
        auto* spline = static_cast<SBL_Spline*>(archive_translate(ctx, &kSBL_Spline, 0));
        ASSERT_NE(spline, nullptr);
        uint32_t start = 0;
        // Looks up the last byte of the control points, at 12 bytes each: 0x40 + 120 - 1 = 0xB7
        // for ten. The next line looks one byte further, where no block may lie, so the pair pins
        // the count exactly.
        EXPECT_STREQ(archive_block_type_at(ctx, 0x40 + 12 * uint32_t(points) - 1, &start), "Vec") << type;
        EXPECT_EQ(archive_block_type_at(ctx, 0x40 + 12 * uint32_t(points), &start), nullptr) << type;
        // Four control values make three segments of five floats, 60 bytes ending at 0x17B.
        EXPECT_STREQ(archive_block_type_at(ctx, 0x140 + 20 * 3 - 1, &start), "floatx5");
        archive_close(ctx);
    }

    Data r;
    // The kind sits in the top bits of the word at 0x04.
    r.word(0x04, 5u << 28);
    // A real relocated pointer is placed in the union, so a null result shows that it was neither
    // followed nor copied.
    r.point(0x08, 0x40);
    const std::vector<uint8_t> file = r.archive();
    SblArchive* ctx = archive_open(file.data(), file.size());
    auto* robj = static_cast<SBL_RObjDesc*>(archive_translate(ctx, &kSBL_RObjDesc, 0));
    ASSERT_NE(robj, nullptr);
    EXPECT_EQ(robj->u.exp, nullptr) << "kind 5 selects no member; the slot stays zero";
    archive_close(ctx);
}

}  // namespace
