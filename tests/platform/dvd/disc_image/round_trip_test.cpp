// Images from our writer read back byte for byte in every form it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "tests/platform/dvd/disc_image/disc_fixtures.h"
#include "tests/support/run_program.h"

namespace {

using namespace disc_test;
using namespace platform::dvd::disc_image;

TEST(DiscImageRoundTrip, PlainCisoAndGczServeTheWrittenImage) {
    // Zero padding gives the containers blocks they can leave out or shrink to almost nothing,
    // while junk padding has to be kept, so both ways of storing a block are covered.
    for (bool junk : {false, true}) {
        SCOPED_TRACE(junk ? "junk padding" : "zero padding");
        const Bytes plain = sample_gcm(junk);
        const GcmContent content = sample_content();
        {
            SCOPED_TRACE("GCM");
            // The plain image is compared with itself first. If this fails the fault is in the
            // image or the plain reader, and the container cases below say nothing about their own
            // formats.
            expect_serves(plain, plain, content);
        }
        for (uint32_t block : {0x8000u, 0x20000u}) {
            SCOPED_TRACE("CISO block " + std::to_string(block));
            Bytes ciso;
            std::string error;
            ASSERT_TRUE(write_ciso(plain, block, ciso, error)) << error;
            expect_serves(ciso, plain, content);
        }
        for (uint32_t block : {0x4000u, 0x8000u}) {
            SCOPED_TRACE("GCZ block " + std::to_string(block));
            Bytes gcz;
            std::string error;
            ASSERT_TRUE(write_gcz(plain, block, gcz, error)) << error;
            expect_serves(gcz, plain, content);
        }
    }
}

TEST(DiscImageRoundTrip, WriterLaysOutTheSystemAreaAndSortsTheFileTable) {
    const Bytes plain = sample_gcm();
    EXPECT_EQ(0, std::memcmp(plain.data(), "GQWEZ9", 6));
    EXPECT_EQ(platform::load_be32(plain.data() + 0x1C), 0xC2339F3Du);
    EXPECT_STREQ(reinterpret_cast<const char*>(plain.data() + 0x20), "Talvor test disc");
    EXPECT_EQ(platform::load_be32(plain.data() + 0x444), 0x01800000u);
    EXPECT_EQ(platform::load_be32(plain.data() + 0x458), 1u);   // North America, from the country letter
    EXPECT_EQ(0, std::memcmp(plain.data() + 0x2440, "2026/01/01", 10));
    const uint32_t dol = platform::load_be32(plain.data() + 0x420), fst = platform::load_be32(plain.data() + 0x424);
    EXPECT_EQ(dol % 0x100, 0u);
    EXPECT_EQ(fst % 0x100, 0u);
    // The two words are the size of the file table and the largest size it may have. They are
    // equal here because the image is a single disc with one table.
    EXPECT_EQ(platform::load_be32(plain.data() + 0x428), platform::load_be32(plain.data() + 0x42C));

    // Depth first, names ignoring case per directory: data, opening.bnr, sd_intr, Sound, zeros.bin.
    std::string error;
    DiscPtr disc = open_bytes(plain, error);
    ASSERT_TRUE(disc.get()) << error;
    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0);
    std::vector<FileRecord> files;
    ASSERT_TRUE(read_all_files(partition, files, error)) << error;
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.path);
    // Byte order would put Sound first, since "S" is 0x53 and "d" is 0x64. Ignoring case, sd_intr
    // comes before Sound because "d" sorts before "o".
    EXPECT_EQ(paths, (std::vector<std::string>{"data/a.bin", "data/b.txt", "data/empty.bin", "opening.bnr",
                                               "sd_intr/deep/x.bin", "sd_intr/grp.pac", "Sound/str.pac",
                                               "zeros.bin"}));
    nod_free(partition);
}

TEST(DiscImageRoundTrip, ASparseFileReadsBackWholeAndTheImageWrittenToAFileKeepsEveryByte) {
    GcmContent content = sample_content();
    Bytes whole(0x50000, 0);
    whole[0] = 7;
    whole[0x20000] = 1, whole[0x20001] = 2;
    whole[0x4FFFF] = 9;
    // The fields are the path, the bytes at the start, the full length, and pieces given by offset
    // and bytes. Everything not covered reads as zero. The second piece sits on the last byte,
    // 0x4FFFF of 0x50000, so an end check that is off by one would refuse it.
    content.files.push_back({"big.bin", {7}, whole.size(), {{0x20000, {1, 2}}, {0x4FFFF, {9}}}});
    Bytes image;
    std::string error;
    ASSERT_TRUE(write_gcm(content, image, error)) << error;
    DiscPtr disc = open_bytes(image, error);
    ASSERT_NE(disc.get(), nullptr) << error;
    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0) << nod_error_message();
    std::vector<FileRecord> files;
    ASSERT_TRUE(read_all_files(partition, files, error)) << error;
    nod_free(partition);
    const auto big = std::find_if(files.begin(), files.end(), [](const FileRecord& f) { return f.path == "big.bin"; });
    ASSERT_NE(big, files.end());
    EXPECT_EQ(big->data, whole);

    // Written straight to a file, the image is the same bytes, to its zeros at the end.
    content.image_bytes = image.size() + 0x30000;
    ASSERT_TRUE(write_gcm(content, image, error)) << error;
    test_support::TempDir dir;
    const std::string path = dir.file("sparse.iso");
    ASSERT_TRUE(write_gcm_file(content, path, error)) << error;
    const std::string written = test_support::read_text_file(path);
    // Needs to come first and be fatal: the comparison below walks the image for as many bytes as
    // the file has and would run past its end if the file were longer.
    ASSERT_EQ(written.size(), image.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), image.begin(),
                           [](char a, uint8_t b) { return uint8_t(a) == b; }));
}

TEST(DiscImageRoundTrip, WriterRefusesContentItCannotLayOut) {
    struct Case {
        const char* what;
        void (*change)(GcmContent&);
    };
    // Most rows miss the rule by little. A piece of two bytes at 0xFF ends at 0x101 in a file of
    // 0x100 bytes, and an alignment of 6 is not a power of two. DATA/A.BIN clashes with data/a.bin
    // because names are compared without regard to case. A length of 0 means the file is not
    // sparse, so it cannot have pieces.
    const Case cases[] = {
        {"short game code", [](GcmContent& c) { c.game_code = "GQW"; }},
        {"maker code with a control byte", [](GcmContent& c) { c.maker_code = std::string("Z\x01", 2); }},
        {"truncated DOL", [](GcmContent& c) { c.main_dol.pop_back(); }},
        {"empty path component", [](GcmContent& c) { c.files.push_back({"data//c.bin", {1}}); }},
        {"same name in another case", [](GcmContent& c) { c.files.push_back({"DATA/A.BIN", {1}}); }},
        {"file used as a directory", [](GcmContent& c) { c.files.push_back({"opening.bnr/x", {1}}); }},
        {"image size below the content", [](GcmContent& c) { c.image_bytes = 0x1000; }},
        {"odd file alignment", [](GcmContent& c) { c.file_alignment = 6; }},
        {"piece past a sparse file's end",
         [](GcmContent& c) { c.files.push_back({"big.bin", {1}, 0x100, {{0xFF, {1, 2}}}}); }},
        {"data longer than a sparse file", [](GcmContent& c) { c.files.push_back({"big.bin", {1, 2, 3}, 2}); }},
        {"pieces without a length", [](GcmContent& c) { c.files.push_back({"big.bin", {1}, 0, {{0, {1}}}}); }},
    };
    for (const Case& test : cases) {
        // Built anew for each case, so one change cannot cause the refusal of the next.
        GcmContent content = sample_content();
        test.change(content);
        Bytes out;
        std::string error;
        EXPECT_FALSE(write_gcm(content, out, error)) << test.what;
        EXPECT_FALSE(error.empty()) << test.what;
    }
}

}  // namespace
