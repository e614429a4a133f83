// Damaged and hostile images: every one is refused with a sentence by the call
// that meets the damage, without crashing, looping or over-allocating.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/base/byte_order.h"
#include "platform/base/sha.h"
#include "platform/dvd/disc_image/image_reader.h"
#include "tests/platform/dvd/disc_image/disc_fixtures.h"

namespace {

using namespace disc_test;
using namespace platform::dvd::disc_image;
using platform::sha1;

// Opens, opens the partition, reads every file and the whole image; returns the
// first error text, or "" when everything read.
std::string first_failure(const Bytes& image) {
    // The stages run in a fixed order: open, partition, files, whole image. The text that comes
    // back therefore belongs to the earliest stage that met the damage, and damage that one stage
    // does not look at can still be caught by a later one.
    std::string error;
    DiscPtr disc = open_bytes(image, error);
    // An open that fails without a text must not return "", because the callers read "" as
    // success. The placeholder contains none of the phrases the tests look for, so such a failure
    // shows up in the test.
    if (!disc.get()) return error.empty() ? "(no text)" : error;
    NodHandle* partition = nullptr;
    if (nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition) != 0) {
        const char* text = nod_error_message();
        return text ? text : "(no text)";
    }
    std::vector<FileRecord> files;
    const bool files_ok = read_all_files(partition, files, error);
    // The partition is released before the result is looked at, so the error path below does not
    // leak it. The result and its text are already held in files_ok and error.
    nod_free(partition);
    if (!files_ok) return error;
    Bytes whole;
    if (!read_whole(disc.get(), whole)) return nod_error_message();
    return "";
}

// One way to break an image. The change edits its own copy in place and may also shorten it. It is
// a std::function rather than a plain function pointer because several damages capture offsets
// worked out from the undamaged image.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> change;
    const char* phrase;   // part of the expected error text
};

void expect_refused(const Bytes& base, const std::vector<Damage>& damages) {
    // The undamaged image has to read completely first, otherwise a refusal below would prove
    // nothing about the damage. ASSERT leaves only this function, so a calling test goes on to its
    // next statements.
    ASSERT_EQ(first_failure(base), "");
    for (const Damage& d : damages) {
        // Each damage starts from a fresh copy, so damages never add up. If a damaged image reads
        // without error, the failure text is "", the phrase is not found in it and the expectation
        // fails with the name of the damage.
        Bytes image = base;
        d.change(image);
        const std::string failure = first_failure(image);
        EXPECT_NE(failure.find(d.phrase), std::string::npos) << d.what << ": \"" << failure << "\"";
    }
}

// The big-endian word at 0x424 is the offset of the file table and each entry takes 12 bytes, so
// entry 3 starts 36 bytes into the table. In an entry, byte 0 is the type, bytes 1 to 3 the name
// offset, the word at 4 a file's offset or a folder's parent, and the word at 8 a file's size or a
// folder's end. The table offset is read anew on each call, and the pointer is lost when the image
// is resized.
uint8_t* fst_entry(Bytes& image, uint32_t index) { return image.data() + platform::load_be32(image.data() + 0x424) + 12 * index; }

TEST(DiscImageRobustness, DamagedPlainImagesAreRefused) {
    const Bytes plain = sample_gcm();
    // Taken from the undamaged image and captured by value. The word 0x90 bytes into a DOL header
    // is the size of its first section.
    const uint32_t dol = platform::load_be32(plain.data() + 0x420);
    // Entry numbers follow the fixture's tree depth first: 0 root, 1 data, 2 a.bin, 3 b.txt, 4
    // empty.bin, 5 opening.bnr, 6 sd_intr, 7 deep, 8 x.bin, 9 grp.pac, 10 Sound. sd_intr ends at
    // 10, so an end of 12 for deep leaves its parent. A new fixture file can shift these numbers.
    // Offsets such as 0xFFFFFFF0 sit near the top of 32 bits, where adding a size wraps round:
    // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits.
    expect_refused(plain, {
        {"shorter than a header", [](Bytes& b) { b.resize(0x30); }, "too short to hold a disc header"},
        {"tiny file", [](Bytes& b) { b.resize(5); }, "too short to be a disc image (5 bytes)."},
        {"one byte", [](Bytes& b) { b.resize(1); }, "too short to be a disc image (1 byte)."},
        {"cut inside a file", [](Bytes& b) { b.resize(0x20000); }, "past the end of the image"},
        {"cut before the file table", [](Bytes& b) { b.resize(0x2500); }, "past the end of the image"},
        {"FST offset outside", [](Bytes& b) { platform::store_be32(b.data() + 0x424, 0xFFFFFFF0); }, "past the end"},
        {"DOL offset outside", [](Bytes& b) { platform::store_be32(b.data() + 0x420, 0x7FFFFF00); }, "past the end"},
        {"FST size huge", [](Bytes& b) { platform::store_be32(b.data() + 0x428, 0xFFFFFFFF); }, "more than the console's memory"},
        {"DOL section huge", [dol](Bytes& b) { platform::store_be32(b.data() + dol + 0x90, 0x7FFFFFFF); },
         "more than the console's memory"},
        {"FST too small", [](Bytes& b) { platform::store_be32(b.data() + 0x428, 4); }, "too small (4 bytes)."},
        {"FST of one byte", [](Bytes& b) { platform::store_be32(b.data() + 0x428, 1); }, "too small (1 byte)."},
        {"file of one byte past the end",
         [](Bytes& b) {
             // The root's last word counts the whole table, the root included, so the entries to
             // search are 1 to entries - 1.
             const uint32_t entries = platform::load_be32(fst_entry(b, 0) + 8);
             uint32_t file = 1;
             while (file < entries && fst_entry(b, file)[0] != 0) ++file;  // the first file entry
             // The file starts exactly where the image ends and holds one byte, the smallest
             // possible overrun. A check of the start alone, or one that is off by one, would let
             // it through. The single byte also brings out the singular wording of the message.
             platform::store_be32(fst_entry(b, file) + 4, static_cast<uint32_t>(b.size()));
             platform::store_be32(fst_entry(b, file) + 8, 1);
         },
         "past the end of the image (1 byte at byte "},
        {"entry count beyond the table", [](Bytes& b) { platform::store_be32(fst_entry(b, 0) + 8, 0x10000000); },
         "claims 268435456 entries"},
        {"root is a file", [](Bytes& b) { fst_entry(b, 0)[0] = 0; }, "not the root"},
        {"unknown entry type", [](Bytes& b) { fst_entry(b, 2)[0] = 7; }, "unknown type 7"},
        {"name past the name table", [](Bytes& b) { platform::store_be32(fst_entry(b, 3), 0x00FFFFF0); }, "outside its name table"},
        {"directory end beyond its parent", [](Bytes& b) { platform::store_be32(fst_entry(b, 7) + 8, 12); }, "outside its parent"},
        {"directory end pointing backwards", [](Bytes& b) { platform::store_be32(fst_entry(b, 6) + 8, 2); }, "outside its parent"},
        {"directory that is its own end", [](Bytes& b) { platform::store_be32(fst_entry(b, 1) + 8, 1); }, "outside its parent"},
        {"parent after the directory", [](Bytes& b) { platform::store_be32(fst_entry(b, 7) + 4, 9); }, "outside its parent"},
        {"parent is a file", [](Bytes& b) { platform::store_be32(fst_entry(b, 7) + 4, 5); }, "outside its parent"},
        {"file data past the end", [](Bytes& b) { platform::store_be32(fst_entry(b, 9) + 4, 0xFFFFFF00); }, "past the end"},
        {"apploader huge", [](Bytes& b) { platform::store_be32(b.data() + 0x2454, 0xFFFFFFF0); }, "more than the console's memory"},
    });
}

TEST(DiscImageRobustness, UnknownAndForeignFormsAreRefusedByName) {
    const Bytes plain = sample_gcm();
    // Most of each image stays a valid GameCube disc, so the refusal has to come from the few
    // bytes a row writes. The archive rows leave the disc's magic word at 0x1C in place and must
    // still be named as archives, while the unknown container row clears that word. "WII\x01" and
    // "DISC" are two literals because a D straight after \x01 would be read as another hex digit.
    // The explicit lengths keep the zero bytes that end the RAR signatures.
    expect_refused(plain, {
        {"NFS", [](Bytes& b) { std::memcpy(b.data(), "EGGS", 4); std::memcpy(b.data() + 0x1FC, "SGGE", 4); }, "NFS image"},
        {"Wii ISO", [](Bytes& b) { platform::store_be32(b.data() + 0x18, 0x5D1C9EA3); platform::store_be32(b.data() + 0x1C, 0); }, "Wii disc image"},
        {"unknown container", [](Bytes& b) { std::memcpy(b.data(), "WII\x01" "DISC", 8); platform::store_be32(b.data() + 0x1C, 0); },
         "starts with 57 49 49 01 44 49 53 43 (unsupported container)"},
        {"handheld CISO", [](Bytes& b) { std::memcpy(b.data(), "CISO\x18\0\0\0", 8); }, "another console's compressed ISO"},
        // An archive holding the image: it must be unpacked, and says which it is.
        {"ZIP", [](Bytes& b) { std::memcpy(b.data(), "PK\x03\x04", 4); }, "The file is a ZIP archive: unpack the disc image from it first."},
        {"empty ZIP", [](Bytes& b) { std::memcpy(b.data(), "PK\x05\x06", 4); }, "The file is a ZIP archive"},
        {"7z", [](Bytes& b) { std::memcpy(b.data(), "7z\xBC\xAF\x27\x1C", 6); }, "The file is a 7z archive: unpack"},
        {"RAR 4", [](Bytes& b) { std::memcpy(b.data(), "Rar!\x1A\x07\x00", 7); }, "The file is a RAR archive: unpack"},
        {"RAR 5", [](Bytes& b) { std::memcpy(b.data(), "Rar!\x1A\x07\x01\x00", 8); }, "The file is a RAR archive: unpack"},
    });
}

TEST(DiscImageRobustness, DamagedCompressedContainersAreRefused) {
    const Bytes plain = sample_gcm();
    std::string error;
    Bytes gcz;
    ASSERT_TRUE(write_gcz(plain, 0x4000, gcz, error));
    // The little-endian word at 0x1C is the number of blocks. A GCZ file has a 0x20 byte header,
    // then an 8-byte pointer and a 4-byte checksum for each block, so the block data starts at
    // 0x20 + 12 * count.
    const uint64_t count = platform::load_le32(gcz.data() + 0x1C);
    // Some rows change the data size and the block count together so that the two still agree, and
    // a different check has to refuse the file. 0x50000000 bytes in blocks of 0x4000 are exactly
    // 0x14000 blocks and fit on a disc, but their tables would take 12 * 0x14000 = 983040 bytes
    // that the file does not have.
    expect_refused(gcz, {
        {"block size 0", [](Bytes& b) { platform::store_le32(b.data() + 0x18, 0); }, "block size 0 is invalid"},
        {"data size beyond the blocks", [](Bytes& b) { platform::store_le64(b.data() + 0x10, 1ull << 62); }, "cannot hold"},
        {"data size of one byte", [](Bytes& b) { platform::store_le64(b.data() + 0x10, 1); },
         " blocks cannot hold its 1 byte."},
        {"one block and no data",
         [](Bytes& b) {
             // No data needs no blocks, yet the header claims one. The row checks the lower edge
             // of the size test, and the wording with one block and zero bytes.
             platform::store_le64(b.data() + 0x10, 0);
             platform::store_le32(b.data() + 0x1C, 1);
         },
         "damaged: 1 block cannot hold its 0 bytes."},
        {"huge data size", [](Bytes& b) { platform::store_le64(b.data() + 0x10, 0xFFFFFFFFull * 0x4000); platform::store_le32(b.data() + 0x1C, 0xFFFFFFFF); }, "more than any GameCube disc"},
        {"huge block count", [](Bytes& b) { platform::store_le64(b.data() + 0x10, 0x50000000); platform::store_le32(b.data() + 0x1C, 0x14000); }, "truncated"},
        {"pointer past the end", [](Bytes& b) { platform::store_le64(b.data() + 0x28, 0x7FFFFFFFFFFF); }, "points outside its data"},
        {"pointers backwards", [count](Bytes& b) { platform::store_le64(b.data() + 0x20 + 8 * (count - 1), 0); }, "points outside"},
        {"block that does not inflate", [count](Bytes& b) {
             // Block 0 starts behind the header and both tables, at the place its pointer gives.
             // The pointer's top bit is a flag for a block stored uncompressed, not part of the
             // offset, so it is masked off.
             const uint64_t start = 0x20 + 12 * count + (platform::load_le64(b.data() + 0x20) & ~(1ull << 63));
             // Bytes 0 and 1 are left alone so that the two-byte zlib header stays valid and the
             // damage lies inside the compressed stream. XOR with a value other than zero changes
             // every byte it touches.
             for (int i = 2; i < 40; ++i) b[start + i] ^= 0x5A;
             // Keep the checksum right, so the decoder itself must notice.
         }, "block 0"},
        {"truncated data", [](Bytes& b) { b.resize(b.size() - 100); }, "truncated"},
    });

    Bytes ciso;
    ASSERT_TRUE(write_ciso(plain, 0x8000, ciso, error));
    // A CISO header is 0x8000 bytes: the magic, the block size as a little-endian word at 4, then
    // one map byte per block from 8 on. Map entry 0x7FF0 with blocks of 1 MiB would put data
    // almost 32 GiB into the disc. Cutting to 0x18000 bytes keeps the header and two stored
    // blocks.
    expect_refused(ciso, {
        {"truncated header", [](Bytes& b) { b.resize(0x4000); }, "truncated"},
        {"last block far out", [](Bytes& b) { b[8 + 0x7FF0] = 1; platform::store_le32(b.data() + 4, 1u << 20); }, "more than any GameCube disc"},
        {"stored block missing", [](Bytes& b) { b.resize(0x8000 + 0x8000 * 2); }, "truncated"},
    });
    // Map bytes other than 1 mean "absent": the block reads as zeros.
    ciso[8 + 1] = 2;
    // Block 1 covers the disc from 0x8000 up to 0xFFFF, so the seek below lands on its first byte.
    // Stored blocks lie in the file without gaps, so blocks after an entry that is switched off
    // are looked for in a different place, and only block 1 is checked here.
    DiscPtr disc = open_bytes(ciso, error);
    ASSERT_TRUE(disc.get()) << error;
    // Preset to something other than zero, so a read that reports one byte without writing it
    // cannot pass.
    uint8_t byte = 0xFF;
    ASSERT_EQ(nod_seek(disc.get(), 0x8000, 0), 0x8000);
    ASSERT_EQ(nod_read(disc.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 0);
}

// An empty file's offset means nothing: one far past the image's end is no damage,
// and the file reads as empty.
TEST(DiscImageRobustness, AnEmptyFileMayNameAnyOffset) {
    Bytes plain = sample_gcm();
    const uint32_t entries = platform::load_be32(fst_entry(plain, 0) + 8);
    // Entry 0 is the root and can never be the file searched for, so 0 is free to mean that none
    // was found. When several files are empty the last one is taken.
    uint32_t empty = 0;
    for (uint32_t i = 1; i < entries; ++i)
        if (fst_entry(plain, i)[0] == 0 && platform::load_be32(fst_entry(plain, i) + 8) == 0) empty = i;
    ASSERT_NE(empty, 0u);
    // The same kind of offset is refused for grp.pac in the damaged plain images above. Here the
    // size of zero makes the difference, since no byte is ever read from there.
    platform::store_be32(fst_entry(plain, empty) + 4, 0xFFFFFFF0);
    EXPECT_EQ(first_failure(plain), "");
}

// A plain image whose last bytes are a file's (the writer ends an image at a 32-byte
// boundary), so that a cut anywhere in its last block cuts a file.
Bytes image_ending_in_a_file() {
    GcmContent content = sample_content();
    // The name sorts behind every name in the fixture, zeros.bin included, which puts the file
    // last. Its size of 0x4320 is 537 times 32, so it ends on the 32-byte boundary and no padding
    // follows it.
    content.files.push_back({"zz_last.bin", pattern_bytes(0x4320, 7)});
    Bytes plain;
    std::string error;
    // A fatal assertion can only be used in a function that returns void, so the failure is
    // recorded here and the image is returned anyway. The calling test has its own assertions on
    // it.
    if (!write_gcm(content, plain, error)) ADD_FAILURE() << error;
    return plain;
}

// A compressed image cut short is refused when it opens, as a cut plain image is by
// its file table: a game started from it would meet the cut only at its first read
// there. A cut inside the last stored block is the one a reader can miss.
TEST(DiscImageRobustness, ACutCompressedImageIsRefusedWhenItOpens) {
    const Bytes plain = image_ending_in_a_file();
    std::string error;
    Bytes ciso, gcz;
    ASSERT_TRUE(write_ciso(plain, 0x8000, ciso, error)) << error;
    ASSERT_TRUE(write_gcz(plain, 0x4000, gcz, error)) << error;
    // The last option leaves the group data at the end of the file, so cutting one byte off cuts a
    // group and not a table. The end of this test builds the other layout.
    const Bytes wia = build_wia(plain, {false, Compression::kNone, 2u << 20, false, true});
    const Bytes rvz = build_wia(plain, {true, Compression::kNone, 0x8000, false, true});
    // Block sizes are given as a shift: 1 << 15 is 0x8000, the value used to find the last block
    // below.
    const Bytes wbfs = build_wbfs(plain, 15);
    Bytes tgc_plain;
    const Bytes tgc = build_tgc(plain, 0x10000, tgc_plain);
    ASSERT_EQ(first_failure(plain), "");
    {
        Bytes cut = plain;
        cut.resize(cut.size() - 1);
        ASSERT_NE(first_failure(cut).find("lies past the end of the image"), std::string::npos)
            << "the last byte of the image is a file's";
    }

    // Where the last stored block lies in each file: the file ends with it.
    const uint64_t ciso_stored = std::count(ciso.begin() + 8, ciso.begin() + 0x8000, 1);
    // The stored blocks follow the header without gaps, whatever their places on the disc. With
    // three of them the last starts at 0x8000 + 2 * 0x8000 = 0x18000.
    const uint64_t ciso_last = 0x8000 + (ciso_stored - 1) * 0x8000;
    const uint64_t gcz_count = platform::load_le32(gcz.data() + 0x1C);
    const uint64_t gcz_last =
        0x20 + 12 * gcz_count + (platform::load_le64(gcz.data() + 0x20 + 8 * (gcz_count - 1)) & ~(1ull << 63));
    // The disc record starts at 0x48 and holds the number of groups at 0xC4 and the offset of the
    // group table at 0xC8. The first word of an entry is the group's file offset divided by 4.
    // Entries are 8 bytes in a WIA and 12 in an RVZ. The table can be read directly only because
    // these files are built without compression.
    auto last_group = [](const Bytes& b, size_t entry_bytes) {
        const uint8_t* disc_record = b.data() + 0x48;
        const uint64_t at =
            platform::load_be64(disc_record + 0xC8) + entry_bytes * (platform::load_be32(disc_record + 0xC4) - 1);
        return uint64_t(platform::load_be32(b.data() + at)) * 4;
    };
    const uint64_t wia_last = last_group(wia, 8), rvz_last = last_group(rvz, 12);
    // The builder stores blocks in disc order, the last one ending the file.
    const uint64_t wbfs_last = wbfs.size() - (plain.size() - 1) % 0x8000 - 1;
    // With more than one group the last is not also the first, so a reader that checks only the
    // first group fails this test.
    ASSERT_GT(platform::load_be32(rvz.data() + 0x48 + 0xC4), 1u);

    struct Case {
        const char* name;
        // Refers to the images built above, which outlive the cases, so the containers are not
        // copied into the table.
        const Bytes& image;
        uint64_t kept;        // bytes left of the file
        const char* phrase;   // part of the refusal
    };
    // The cuts lie on both edges of the last block. One byte after its start leaves the start
    // inside the file, which catches a reader that checks only where a block begins. One byte
    // before the end catches a check that is off by one.
    const Case cases[] = {
        {"CISO cut before its last stored block", ciso, ciso_last - 100, "The CISO image is truncated"},
        {"CISO cut one byte before its last stored block's end", ciso, ciso.size() - 1, "lies past the end of the image"},
        {"CISO cut one byte after its last stored block's start", ciso, ciso_last + 1, "lies past the end of the image"},
        {"GCZ cut inside its data", gcz, gcz.size() - 100, "truncated"},
        {"GCZ cut one byte before its last block's end", gcz, gcz.size() - 1, "truncated"},
        {"GCZ cut one byte after its last block's start", gcz, gcz_last + 1, "truncated"},
        {"WIA cut one byte before its last group's end", wia, wia.size() - 1, "lies past the end of the file"},
        {"WIA cut one byte after its last group's start", wia, wia_last + 1, "lies past the end of the file"},
        {"RVZ cut one byte before its last group's end", rvz, rvz.size() - 1, "lies past the end of the file"},
        {"RVZ cut one byte after its last group's start", rvz, rvz_last + 1, "lies past the end of the file"},
        {"TGC cut one byte before its end", tgc, tgc.size() - 1, "lies past the end of the image"},
        {"WBFS cut before its last stored block", wbfs, wbfs_last - 100, "The WBFS image is truncated"},
        {"WBFS cut one byte before its last stored block's end", wbfs, wbfs.size() - 1, "lies past the end of the image"},
        {"WBFS cut one byte after its last stored block's start", wbfs, wbfs_last + 1, "lies past the end of the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(first_failure(c.image), "");
        // A kept size that is not smaller would leave the file whole or grow it with zeros, and a
        // subtraction above that went below zero gives a huge unsigned number. Either would make
        // the case meaningless.
        ASSERT_LT(c.kept, c.image.size());
        Bytes cut = c.image;
        cut.resize(c.kept);
        const std::string failure = first_failure(cut);
        EXPECT_NE(failure.find(c.phrase), std::string::npos) << failure;
    }

    // This WIA writer puts its tables behind the groups, so a cut there loses the tables
    // first; a group whose data runs past the end of the file stands in for the cut.
    Bytes behind = build_wia(plain, {true, Compression::kNone, 0x8000, false});
    const uint8_t* disc_record = behind.data() + 0x48;
    const uint64_t groups_at = platform::load_be64(disc_record + 0xC8);
    const uint32_t groups = platform::load_be32(disc_record + 0xC4);
    // Points into the image itself, so the image must not be resized while the entry is in use.
    // Entries are 12 bytes here because the file is an RVZ.
    uint8_t* last = behind.data() + groups_at + 12 * (groups - 1);
    const uint64_t last_at = uint64_t(platform::load_be32(last)) * 4;
    ASSERT_LT(last_at, behind.size());
    // The second word of an entry is the group's stored size. The new value makes the group end 4
    // bytes behind the file: in a file of 0x10000 bytes with the group at 0xF000 the size becomes
    // 0x1004. The group table lies outside the ranges that rehash covers, so no hash has to be
    // renewed.
    platform::store_be32(last + 4, uint32_t(behind.size() - last_at + 4));
    error.clear();
    // Only the open is called, since the refusal has to come there and not at the first read of
    // the group.
    EXPECT_FALSE(open_bytes(behind, error).get());
    EXPECT_NE(error.find("its group " + std::to_string(groups - 1) + " lies past the end of the file"), std::string::npos)
        << error;
}

// A CISO does not store the plain image's size: it is where the last stored block
// ends in the file, so a whole CISO reads as the image it was made from, and a last
// block filled up to the block size, as some writers leave it, ends at the largest disc.
TEST(DiscImageRobustness, ACisoIsAsLongAsItsLastStoredBlockGoes) {
    const Bytes plain = sample_gcm(true);
    std::string error;
    Bytes ciso;
    ASSERT_TRUE(write_ciso(plain, 2u << 20, ciso, error)) << error;
    ASSERT_NE(plain.size() % (2u << 20), 0u) << "the last block is short";

    Bytes filled = ciso;
    // The header and two whole blocks of 2 MiB. The zeros added behind the image's last byte
    // cannot be told from disc data, so the size reported for this file is the full 4 MiB.
    filled.resize(0x8000 + 2 * (2u << 20), 0);

    // The same header, and its second block moved to the last one a full disc has.
    constexpr uint64_t kLastDiscBlock = (kGameCubeDiscBytes - 1) / (2u << 20);
    Bytes full_disc = filled;
    // The data in the file stays where it is. As stored blocks are matched to the map in order,
    // the second one now belongs to kLastDiscBlock instead of block 1, and everything between
    // reads as zeros.
    full_disc[8 + 1] = 0;
    full_disc[8 + kLastDiscBlock] = 1;
    // Marks the last byte of the disc: the second stored block starts at 0x8000 + 2 MiB, and the
    // remainder is that byte's place inside the block. The read at the end of this test looks for
    // it.
    full_disc[0x8000 + (2u << 20) + (kGameCubeDiscBytes - 1) % (2u << 20)] = 0x5A;

    struct Case {
        const char* name;
        const Bytes& image;
        uint64_t size;
    };
    // In the third case the filled block reaches beyond the largest disc, so the size has to be
    // held at kGameCubeDiscBytes instead of following the end of the block.
    const Case cases[] = {
        {"as written: the last block ends with the image", ciso, plain.size()},
        {"the last block filled up to the block size", filled, 2 * (2u << 20)},
        {"a filled last block past the largest disc's end", full_disc, kGameCubeDiscBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscPtr disc = open_bytes(c.image, error);
        ASSERT_TRUE(disc.get()) << error;
        EXPECT_EQ(nod_disc_size(disc.get()), c.size);
        NodHandle* partition = nullptr;
        EXPECT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0) << nod_error_message();
        nod_free(partition);
    }

    // The whole image reads back as the plain one, and its last byte is the disc's.
    DiscPtr disc = open_bytes(ciso, error);
    Bytes whole;
    ASSERT_TRUE(read_whole(disc.get(), whole));
    EXPECT_TRUE(whole == plain);
    DiscPtr full = open_bytes(full_disc, error);
    uint8_t last = 0;
    // After this one byte the position is the end of the disc, although the file still has filling
    // from the same block behind it. The next read has to return 0, neither the filling nor an
    // error.
    ASSERT_EQ(nod_seek(full.get(), int64_t(kGameCubeDiscBytes - 1), 0), int64_t(kGameCubeDiscBytes - 1));
    ASSERT_EQ(nod_read(full.get(), &last, 1), 1) << nod_error_message();
    EXPECT_EQ(last, 0x5A);
    EXPECT_EQ(nod_read(full.get(), &last, 1), 0) << "nothing past the disc's end";
}

// WIA/RVZ headers carry hashes: damage the disc record, then hash again so the
// reader must catch the damage itself.
void rehash(Bytes& b) {
    // The order matters. The hash of the disc record is stored at 0x10, inside the first 0x34
    // bytes that the second hash covers, so hashing the header first would leave its hash stale.
    sha1(b.data() + 0x48, 0xDC, b.data() + 0x10);
    sha1(b.data(), 0x34, b.data() + 0x34);
}

TEST(DiscImageRobustness, DamagedWiaAndRvzAreRefused) {
    const Bytes plain = sample_gcm(true);
    const Bytes wia = build_wia(plain, {false, Compression::kBzip2, 2u << 20, false});
    // The first row leaves both hashes stale and meets the header check. The second renews only
    // the header hash, so it gets past that check and meets the one for the disc record. Rows that
    // call rehash pass both and test the fields themselves. The damaged bzip2 bytes lie outside
    // both hashed ranges, so it is the decoder that has to notice them.
    expect_refused(wia, {
        {"header hash", [](Bytes& b) { b[0x24] ^= 1; }, "header fails its hash"},
        {"disc record hash", [](Bytes& b) { b[0x48 + 0x50] ^= 1; sha1(b.data(), 0x34, b.data() + 0x34); }, "disc record fails its hash"},
        {"Wii disc", [](Bytes& b) { platform::store_be32(b.data() + 0x48, 2); rehash(b); }, "holds a Wii disc"},
        {"huge ISO size", [](Bytes& b) { platform::store_be64(b.data() + 0x24, 1ull << 60); rehash(b); }, "more than any GameCube disc"},
        {"unknown method", [](Bytes& b) { platform::store_be32(b.data() + 0x4C, 9); rehash(b); }, "method 9 is unknown"},
        {"odd chunk size", [](Bytes& b) { platform::store_be32(b.data() + 0x54, 0x30000); rehash(b); }, "group size"},
        {"group count beyond any disc", [](Bytes& b) { platform::store_be32(b.data() + 0x48 + 0xC4, 0xFFFFFFF); rehash(b); }, "more entries"},
        {"raw count larger than its table", [](Bytes& b) { platform::store_be32(b.data() + 0x48 + 0xB4, 3); rehash(b); }, "region table"},
        {"group table past the end", [](Bytes& b) { platform::store_be64(b.data() + 0x48 + 0xC8, 1ull << 40); rehash(b); }, "past the end of the file"},
        {"truncated group data", [](Bytes& b) { b.resize(0x400); }, "past the end"},
        {"bzip2 group damaged", [](Bytes& b) { for (size_t i = 0x200; i < 0x300; ++i) b[i] ^= 0x33; }, "does not decompress to its size"},
        {"version too new", [](Bytes& b) { platform::store_be32(b.data() + 0x08, 0x02000000); rehash(b); }, "cannot read"},
    });

    // RVZ groups whose records run past the group, or whose stream is cut short.
    Bytes rvz = build_wia(plain, {true, Compression::kNone, 0x20000, true});
    const uint8_t* disc_record = rvz.data() + 0x48;
    const uint64_t groups_at = platform::load_be64(disc_record + 0xC8);
    // The first word of entry 0 is the file offset divided by 4. In a packed group the data starts
    // with a record's length word, which is what the first damage overwrites.
    const uint64_t first_group = uint64_t(platform::load_be32(rvz.data() + groups_at)) * 4;
    // In a record length the top bit marks generated padding, so 0x7FFFFFFF is the longest run of
    // plain data. An entry holds the stored size at 4 and the packed size at 8. The short stream
    // sets both to 100 so that they agree, and the lack shows only when the stream ends before the
    // group is full.
    expect_refused(rvz, {
        {"record longer than the group", [first_group](Bytes& b) { platform::store_be32(b.data() + first_group, 0x7FFFFFFF); }, "run past the group"},
        {"packed size impossible", [groups_at](Bytes& b) { platform::store_be32(b.data() + groups_at + 8, 0x7FFFFFFF); }, "impossible packed size"},
        {"packed stream short", [groups_at](Bytes& b) { platform::store_be32(b.data() + groups_at + 8, 100); platform::store_be32(b.data() + groups_at + 4, 100); }, "group at disc byte 0"},
        {"group data huge", [groups_at](Bytes& b) { platform::store_be32(b.data() + groups_at + 4, 0x7FFFFFF0); }, "past the end of the file"},
    });

    // A zstd group that decodes to fewer bytes than its group holds.
    const Bytes zstd = build_wia(plain, {true, Compression::kZstd, 0x20000, false});
    // The group size in the disc record goes from 0x20000 to 0x40000 while the data stays as it
    // was. The streams still decode without an error but give too few bytes, so the reader has to
    // compare the decoded length as well.
    expect_refused(zstd, {
        {"group size doubled", [](Bytes& b) { platform::store_be32(b.data() + 0x48 + 0x0C, 0x40000); rehash(b); }, "does not decompress to its size"},
    });
}

TEST(DiscImageRobustness, DamagedTgcAndWbfsAreRefused) {
    const Bytes plain = sample_gcm();
    Bytes expected;
    const Bytes tgc = build_tgc(plain, 0x10000, expected);
    // The word at 8 is the header size, at 0x10 the file table's offset, at 0x24 the start of the
    // file area in the file, and at 0x34 its start in the virtual image. A file area at 4 would
    // lie inside the header itself.
    expect_refused(tgc, {
        {"header size past the file", [](Bytes& b) { platform::store_be32(b.data() + 8, 0x7FFFFFFF); }, "outside the file"},
        {"file area before the header", [](Bytes& b) { platform::store_be32(b.data() + 0x24, 4); }, "outside the file"},
        {"truncated header", [](Bytes& b) { b.resize(0x30); }, "truncated"},
        {"FST beyond the virtual image", [](Bytes& b) { platform::store_be32(b.data() + 0x10, 0x7FFFFFF0); }, "past the end"},
        {"virtual file area far out", [](Bytes& b) { platform::store_be32(b.data() + 0x34, 0xF0000000); }, "more than any GameCube disc"},
    });
    const Bytes wbfs = build_wbfs(plain, 16);
    // With a shift of 16 a block is 64 KiB. The table of 16-bit block numbers starts at 512 +
    // 0x100, behind the first sector and the copy of the disc header. Block 0x7000 would lie 1.75
    // GiB into the file. Entry 100000 stands for disc byte 6,553,600,000, far beyond a GameCube
    // disc.
    expect_refused(wbfs, {
        {"block shift too small", [](Bytes& b) { b[9] = 10; }, "sector sizes"},
        {"no disc in slot 0", [](Bytes& b) { b[12] = 0; }, "holds no disc"},
        {"block past the file", [](Bytes& b) { platform::store_be16(b.data() + 512 + 0x100 + 2 * 1, 0x7000); }, "truncated"},
        {"block mapped far out", [](Bytes& b) { platform::store_be16(b.data() + 512 + 0x100 + 2 * 100000, 5); }, "more than any GameCube disc"},
        {"truncated block table", [](Bytes& b) { b.resize(0x1000); }, "truncated"},
    });
}

}  // namespace
