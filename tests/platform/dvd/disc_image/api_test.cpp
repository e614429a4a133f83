// The nod calls as the DVD layer, the disc checks and the verification rely on
// them: header, size, the file-table walk, files, seeks, metadata, ownership.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/disc_streams.h"
#include "tests/platform/dvd/disc_image/disc_fixtures.h"
#include "tests/support/run_program.h"

namespace {

using namespace disc_test;
using namespace platform::dvd::disc_image;

// The smallest complete image, byte by byte from the format's own example.
Bytes handmade_minimal_image() {
    // The parts are the disc header at 0, the apploader at 0x2440, the DOL at 0x2500, the file
    // table at 0x2700 and file data from 0x8000. The tests below count on these offsets and
    // lengths, so a change here has to be carried over to them.
    Bytes image(0x10040, 0);
    uint8_t* p = image.data();
    std::memcpy(p, "GTSEZZ", 6);
    // The magic word of the disc. A later test clears the same word in another image, which is
    // then refused unless the options allow it.
    platform::store_be32(p + 0x1C, 0xC2339F3D);
    std::memcpy(p + 0x20, "TEST IMAGE", 10);
    // The header gives the offsets of the DOL and the file table, then the length of the table
    // twice. 0x59 is 89 bytes: five entries of 12 and 29 bytes of names.
    platform::store_be32(p + 0x420, 0x2500);
    platform::store_be32(p + 0x424, 0x2700);
    platform::store_be32(p + 0x428, 0x59);
    platform::store_be32(p + 0x42C, 0x59);
    platform::store_be32(p + 0x444, 0x01800000);
    platform::store_be32(p + 0x458, 1);
    std::memcpy(p + 0x2440, "2026/01/01", 10);
    platform::store_be32(p + 0x2450, 0x81200000);
    // The apploader body is 0x20 bytes, the eight words written below. With its 0x20-byte header
    // that makes the length of 0x40 the metadata test expects.
    platform::store_be32(p + 0x2454, 0x20);
    for (int i = 0; i < 8; ++i) platform::store_be32(p + 0x2460 + 4 * i, 0x4E800020);
    // The DOL has one section, which starts 0x100 into it and is 0x20 long, so the DOL ends at
    // 0x120. The word at 0x2600 is the first of that section and is read back through the
    // metadata.
    platform::store_be32(p + 0x2500, 0x100);
    platform::store_be32(p + 0x2548, 0x80003100);
    platform::store_be32(p + 0x2590, 0x20);
    platform::store_be32(p + 0x25E0, 0x80003100);
    platform::store_be32(p + 0x2600, 0x48000000);
    // An entry has three words. The first holds the kind in its top byte, 1 for a directory, and
    // the name's offset in the rest. A file then gives its data offset and length, a directory its
    // parent and the index after its last entry. The root's 5 is thus the number of entries, and
    // "data" ends at 5 as well.
    const uint32_t fst[5][3] = {{0x01000000, 0, 5},
                                {0x00000000, 0x8000, 0x1960},
                                {0x0100000C, 0, 5},
                                {0x00000011, 0x10000, 0x10},
                                {0x00000017, 0x10020, 5}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) platform::store_be32(p + 0x2700 + 12 * i + 4 * j, fst[i][j]);
    // The names follow the entries at 0x2700 + 5 * 12 = 0x273C. They start at 0, 12, 17 and 23,
    // which are the name offsets in the table, and the copy of 29 bytes includes the last ending
    // zero.
    std::memcpy(p + 0x273C, "opening.bnr\0data\0a.bin\0b.txt", 29);
    std::memcpy(p + 0x8000, "BNR1", 4);
    for (int i = 0; i < 16; ++i) p[0x10000 + i] = uint8_t(i);
    std::memcpy(p + 0x10020, "hello", 5);
    return image;
}

// One call of the walk's callback, kept for comparison. For a file the value is its length, for a
// directory the index where its contents end.
struct WalkEntry {
    uint32_t index, kind;
    std::string name;
    uint32_t value;
    bool operator==(const WalkEntry&) const = default;
};

// Returning the next index visits the entries one after another, going into directories instead of
// stepping over them.
uint32_t record_entry(uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) {
    static_cast<std::vector<WalkEntry>*>(user)->push_back({index, kind, name, value});
    return index + 1;
}

TEST(DiscImageApi, ReadsTheHandmadeMinimalImage) {
    std::string error;
    DiscPtr disc = open_bytes(handmade_minimal_image(), error);
    ASSERT_TRUE(disc.get()) << error;
    EXPECT_EQ(nod_disc_size(disc.get()), 0x10040u);
    uint8_t header[1024] = {};
    ASSERT_EQ(nod_disc_header(disc.get(), header), 0);
    EXPECT_EQ(0, std::memcmp(header, "GTSEZZ", 6));
    EXPECT_STREQ(reinterpret_cast<const char*>(header + 32), "TEST IMAGE");

    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0) << nod_error_message();
    std::vector<WalkEntry> walk;
    ASSERT_EQ(nod_partition_iterate_fst(partition, record_entry, &walk), 0);
    // The walk starts at entry 1, so the root is not reported.
    EXPECT_EQ(walk, (std::vector<WalkEntry>{
                        {1, 0, "opening.bnr", 0x1960}, {2, 1, "data", 5}, {3, 0, "a.bin", 16}, {4, 0, "b.txt", 5}}));

    NodPartitionMeta meta{};
    ASSERT_EQ(nod_partition_meta(partition, &meta), 0);
    EXPECT_EQ(meta.dol.length, 0x120u);
    EXPECT_EQ(platform::load_be32(meta.dol.data + 0x100), 0x48000000u);
    EXPECT_EQ(meta.apploader.length, 0x40u);
    EXPECT_EQ(meta.boot.length, 0x440u);
    EXPECT_EQ(meta.fst.length, 0x59u);

    NodHandle* file = nullptr;
    ASSERT_EQ(nod_partition_open_file(partition, 4, &file), 0);
    char text[16] = {};
    EXPECT_EQ(nod_read(file, text, sizeof text), 5);   // a read past the end stops at it
    // The buffer began as zeros and five bytes were read, so the text ends in a zero.
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(nod_read(file, text, sizeof text), 0);
    nod_free(file);
    nod_free(partition);
}

// CISO and WBFS keep their last block whole: one that ends on the block's edge may be
// its writer's padding, and the disc says so with the block's size; one that ends
// short tells the image's end, as every other form does.
TEST(DiscImageApi, AContainerEndingOnAWholeLastBlockSaysItsEndIsUnknown) {
    constexpr uint64_t kBlock = 0x8000;
    const Bytes plain = handmade_minimal_image();
    // 0x10040 leaves 0x40 over, so the plain image ends inside its third block. If it ended on an
    // edge, the cases below could not tell the two endings apart.
    ASSERT_NE(plain.size() % kBlock, 0u);
    Bytes padded = plain;
    // Rounds up to whole blocks: 0x10040 becomes three blocks, 0x18000 bytes.
    padded.resize((plain.size() + kBlock - 1) / kBlock * kBlock, 0);
    // Uses EXPECT because the lambda returns a value, and a fatal ASSERT works only in functions
    // that return nothing.
    const auto ciso = [](const Bytes& image) {
        Bytes out;
        std::string error;
        EXPECT_TRUE(write_ciso(image, kBlock, out, error)) << error;
        return out;
    };
    const struct {
        const char* what;
        Bytes file;
        const char* form;
        // 0 means that the end of the image is known; otherwise this is the size of the block that
        // may hold padding.
        uint64_t end_block;
    } cases[] = {
        {"a plain image", plain, "ISO/GCM", 0},
        {"a plain image of whole blocks", padded, "ISO/GCM", 0},
        {"a CISO whose last block ends short", ciso(plain), "CISO", 0},
        {"a CISO with a whole last block", ciso(padded), "CISO", kBlock},
        {"a WBFS whose last block ends short", build_wbfs(plain, 15), "WBFS", 0},
        {"a WBFS with a whole last block", build_wbfs(padded, 15), "WBFS", kBlock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const DiscPtr disc = open_bytes(c.file, error);
        ASSERT_NE(disc.get(), nullptr) << error;
        EXPECT_STREQ(nod_disc_form(disc.get()), c.form);
        EXPECT_EQ(nod_disc_end_block_bytes(disc.get()), c.end_block);
    }
    // Without a disc the calls answer with an empty string and 0, so a caller can compare the form
    // without testing for null.
    EXPECT_STREQ(nod_disc_form(nullptr), "");
    EXPECT_EQ(nod_disc_end_block_bytes(nullptr), 0u);
}

TEST(DiscImageApi, WalkFollowsTheReturnedIndexForwardOnly) {
    std::string error;
    DiscPtr disc = open_bytes(sample_gcm(), error);
    ASSERT_TRUE(disc.get()) << error;
    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0);
    struct Walk {
        std::vector<std::string> names;
        uint32_t stop_at;
    };
    // Skip every directory's subtree by returning its end; stop when asked by returning 0.
    auto skip_dirs = [](uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) -> uint32_t {
        auto& w = *static_cast<Walk*>(user);
        // The name is noted before the test for stopping, so the entry that ends the walk is in
        // the list too.
        w.names.push_back(name);
        if (index == w.stop_at) return 0;
        return kind == 1 ? value : index + 1;
    };
    // The table has no entry 1000, so this walk runs to its end and lists the top level alone.
    Walk all{{}, 1000};
    ASSERT_EQ(nod_partition_iterate_fst(partition, skip_dirs, &all), 0);
    EXPECT_EQ(all.names, (std::vector<std::string>{"data", "opening.bnr", "sd_intr", "Sound", "zeros.bin"}));
    // Entry 5 is opening.bnr, where the contents of "data" end. Stopping there is no error, so the
    // call still returns 0.
    Walk stopped{{}, 5};
    ASSERT_EQ(nod_partition_iterate_fst(partition, skip_dirs, &stopped), 0);
    EXPECT_EQ(stopped.names, (std::vector<std::string>{"data", "opening.bnr"}));
    nod_free(partition);
}

TEST(DiscImageApi, RefusesWrongHandlesAndEntriesWithAReason) {
    std::string error;
    DiscPtr disc = open_bytes(sample_gcm(), error);
    ASSERT_TRUE(disc.get()) << error;
    NodHandle* partition = nullptr;
    // Kind 1 is refused because the image offers just the data partition, kind 0. The pointer
    // stays null and the reason can be read from the error message.
    EXPECT_NE(nod_disc_open_partition_kind(disc.get(), 1, nullptr, &partition), 0);
    EXPECT_EQ(partition, nullptr);
    EXPECT_NE(std::string(nod_error_message()).find("only the data partition"), std::string::npos);
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0);

    struct Case {
        uint32_t index;
        const char* phrase;
    };
    // Entry 0 is the root and 1 is the directory "data". 13 and 0xFFFFFFFF lie outside the table,
    // the second large enough to wrap if an offset were worked out in 32 bits before the range
    // check.
    for (const Case& c : {Case{0, "no file entry"}, Case{1, "is a directory"}, Case{13, "no file entry"},
                          Case{0xFFFFFFFF, "no file entry"}}) {
        // Starts as some address that is not null, so finding null afterwards proves that the
        // failed call cleared it. The address is not used as a handle.
        NodHandle* file = reinterpret_cast<NodHandle*>(&error);
        EXPECT_NE(nod_partition_open_file(partition, c.index, &file), 0) << c.index;
        EXPECT_EQ(file, nullptr);
        EXPECT_NE(std::string(nod_error_message()).find(c.phrase), std::string::npos) << nod_error_message();
    }
    uint8_t byte;
    // A partition handle has no bytes to read and no position. Reads and seeks return signed
    // numbers, so their errors are negative.
    EXPECT_LT(nod_read(partition, &byte, 1), 0);
    EXPECT_LT(nod_seek(partition, 0, 0), 0);
    EXPECT_NE(nod_disc_header(partition, &byte), 0);
    EXPECT_NE(nod_partition_meta(disc.get(), nullptr), 0);
    // The size is unsigned and leaves no room for a negative error, so a wrong handle gives 0.
    EXPECT_EQ(nod_disc_size(partition), 0u);
    nod_free(partition);
    // Freeing null is allowed, so callers need no test before it.
    nod_free(nullptr);
}

TEST(DiscImageApi, SeeksFromEachOriginAndReadsStopAtTheEnd) {
    const Bytes plain = sample_gcm();
    std::string error;
    DiscPtr disc = open_bytes(plain, error);
    ASSERT_TRUE(disc.get()) << error;
    NodHandle* d = disc.get();
    uint8_t buffer[64];
    // The last argument is the origin: 0 counts from the start, 1 from the current position, 2
    // from the end. The second seek therefore lands on 0x100 + 0x20 = 0x120.
    EXPECT_EQ(nod_seek(d, 0x100, 0), 0x100);
    EXPECT_EQ(nod_seek(d, 0x20, 1), 0x120);
    EXPECT_EQ(nod_read(d, buffer, 16), 16);
    EXPECT_EQ(0, std::memcmp(buffer, plain.data() + 0x120, 16));
    // Eight bytes are left before the end, so a read of 64 gives 8 and the next one 0.
    EXPECT_EQ(nod_seek(d, -8, 2), int64_t(plain.size() - 8));
    EXPECT_EQ(nod_read(d, buffer, sizeof buffer), 8);
    EXPECT_EQ(nod_read(d, buffer, sizeof buffer), 0);
    EXPECT_EQ(nod_seek(d, 100, 2), int64_t(plain.size() + 100));   // past the end: reads give 0
    EXPECT_EQ(nod_read(d, buffer, sizeof buffer), 0);
    // A target before the start, an unknown origin and a sum too large for 64 bits are errors. In
    // the last case the position is already past the end, so adding INT64_MAX would overflow.
    EXPECT_LT(nod_seek(d, -1, 0), 0);
    EXPECT_LT(nod_seek(d, 0, 7), 0);
    EXPECT_LT(nod_seek(d, INT64_MAX, 1), 0);
    EXPECT_LT(nod_read(d, nullptr, 4), 0);
}

// An image in memory behind the stream callbacks, with a count of how often it was closed. It has
// to outlive the handles opened on it, since the stream holds its address.
struct CountingStream {
    std::shared_ptr<const Bytes> bytes;
    int closes = 0;
};

int64_t counting_read(void* user, int64_t offset, void* buffer, uint64_t length) {
    auto& s = *static_cast<CountingStream*>(user);
    // The sign is tested before the cast, which would turn a negative offset into a huge one. The
    // test against the size also keeps the subtraction below from wrapping.
    if (offset < 0 || uint64_t(offset) >= s.bytes->size()) return 0;
    const uint64_t n = std::min<uint64_t>(length, s.bytes->size() - uint64_t(offset));
    std::memcpy(buffer, s.bytes->data() + offset, n);
    return int64_t(n);
}
int64_t counting_size(void* user) { return int64_t(static_cast<CountingStream*>(user)->bytes->size()); }
// Counts and frees nothing, so the test can still read the count after the stream is closed.
void counting_close(void* user) { ++static_cast<CountingStream*>(user)->closes; }

TEST(DiscImageApi, HandlesKeepTheImageAliveAndTheStreamClosesOnce) {
    const GcmContent content = sample_content();
    CountingStream source{std::make_shared<const Bytes>(sample_gcm()), 0};
    const NodDiscStream stream{&source, counting_read, counting_size, counting_close};
    NodHandle* disc = nullptr;
    ASSERT_EQ(nod_disc_open_stream(&stream, nullptr, &disc), 0);
    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc, 0, nullptr, &partition), 0);
    NodHandle* file = nullptr;
    ASSERT_EQ(nod_partition_open_file(partition, 9, &file), 0);   // sd_intr/grp.pac
    // The disc and the partition go first while the file is open. The file handle alone has to
    // keep the image readable and the stream open.
    nod_free(disc);
    nod_free(partition);
    EXPECT_EQ(source.closes, 0);
    // Ten bytes more than the file holds, to show that the read stops at the end of the file and
    // does not run on into the image.
    Bytes data(content.files[5].data.size() + 10);
    EXPECT_EQ(nod_read(file, data.data(), data.size()), int64_t(content.files[5].data.size()));
    data.resize(content.files[5].data.size());
    EXPECT_EQ(data, content.files[5].data);
    nod_free(file);
    // Freeing the last handle closes the stream, once for all three.
    EXPECT_EQ(source.closes, 1);

    // A refused image stays the caller's: no close.
    CountingStream junk{std::make_shared<const Bytes>(Bytes(0x1000, 0x55)), 0};
    const NodDiscStream bad{&junk, counting_read, counting_size, counting_close};
    // The variable still holds the freed handle from above, so null afterwards shows that a failed
    // open resets it.
    EXPECT_NE(nod_disc_open_stream(&bad, nullptr, &disc), 0);
    EXPECT_EQ(disc, nullptr);
    EXPECT_EQ(junk.closes, 0);
}

TEST(DiscImageApi, OptionsAcceptAMissingMagicAndVerifyChecksums) {
    Bytes plain = sample_gcm();
    // Clears the magic word. Opened with the defaults the image is taken for an unknown container;
    // the second 1 passed below lets it through.
    platform::store_be32(plain.data() + 0x1C, 0);
    std::string error;
    EXPECT_FALSE(open_bytes(plain, error).get());
    EXPECT_NE(error.find("unsupported container"), std::string::npos) << error;
    DiscPtr accepted = open_bytes(plain, error, 1, 1);
    EXPECT_TRUE(accepted.get()) << error;

    // Junk blocks do not compress, so they are stored raw: a flipped byte there
    // still "decodes", and only the checksum can notice.
    const Bytes junk_plain = sample_gcm(true);
    Bytes gcz;
    ASSERT_TRUE(write_gcz(junk_plain, 0x8000, gcz, error));
    // A GCZ file has a 0x20-byte header with the block count at 0x1C, then an 8-byte pointer and a
    // 4-byte checksum for each block, then the data. With four blocks the last pointer would be at
    // 0x20 + 8 * 3 = 0x38 and the data would start at 0x20 + 12 * 4 = 0x50.
    const uint64_t last = platform::load_le64(gcz.data() + 0x20 + 8 * (platform::load_le32(gcz.data() + 0x1C) - 1));
    // The top bit of a pointer marks a block stored raw. If the block were compressed, the flipped
    // byte could already fail in decoding and would prove nothing about the checksum.
    ASSERT_TRUE(last >> 63) << "the last block should be stored raw";
    const uint64_t data_start = 0x20 + 12 * uint64_t(platform::load_le32(gcz.data() + 0x1C));
    // Without the top bit the pointer is an offset from the start of the data. The sixth byte of
    // the block is inverted.
    gcz[data_start + (last & ~(1ull << 63)) + 5] ^= 0xFF;
    for (uint32_t verify : {0u, 1u}) {
        DiscPtr disc = open_bytes(gcz, error, verify);
        ASSERT_TRUE(disc.get()) << error;
        Bytes whole;
        // The image opens either way, because the damage lies in a data block. Without checking
        // the whole read succeeds with the wrong byte in it; with checking it fails.
        EXPECT_EQ(read_whole(disc.get(), whole), verify == 0);
        if (verify) {
            EXPECT_NE(std::string(nod_error_message()).find("checksum"), std::string::npos);
        }
    }
}

TEST(DiscImageApi, HandlesOfOneDiscReadSafelyFromSeveralThreads) {
    // Small RVZ groups: every thread's read evicts the others' decoded group.
    const Bytes plain = sample_gcm(true);
    const GcmContent content = sample_content();
    std::string error;
    DiscPtr disc = open_bytes(build_wia(plain, {true, Compression::kZstd, 0x8000, true}), error);
    ASSERT_TRUE(disc.get()) << error;
    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0);
    std::vector<FileRecord> files;
    // The contents are read once before the threads start and serve as the expected data.
    ASSERT_TRUE(read_all_files(partition, files, error)) << error;

    // Both threads add to this, so it is atomic; it is tested after they have ended.
    std::atomic<int> mismatches{0};
    auto read_file_repeatedly = [&](const FileRecord& record) {
        // Each thread opens its own file handle, because the position belongs to the handle. The
        // partition and the disc behind it are shared.
        NodHandle* file = nullptr;
        if (nod_partition_open_file(partition, record.index, &file) != 0) {
            ++mismatches;
            return;
        }
        Bytes data(record.data.size());
        for (int round = 0; round < 40; ++round) {
            // The round before left the position at the end of the file, where a read would give
            // 0.
            nod_seek(file, 0, 0);
            if (nod_read(file, data.data(), data.size()) != int64_t(data.size()) || data != record.data) ++mismatches;
        }
        nod_free(file);
    };
    auto find = [&](const char* path) {
        // The path has to be one of the sample's files, because the result of the search is
        // dereferenced at once.
        return *std::find_if(files.begin(), files.end(), [&](const FileRecord& f) { return f.path == path; });
    };
    std::thread a(read_file_repeatedly, find("sd_intr/grp.pac"));
    std::thread b(read_file_repeatedly, find("Sound/str.pac"));
    Bytes whole;
    // This thread reads the whole disc meanwhile, as a third reader. The result is kept and tested
    // after the joins: a fatal assertion here would leave the test with running threads, and
    // destroying a std::thread that was not joined ends the program.
    const bool whole_ok = read_whole(disc.get(), whole, 0x7000);
    a.join();
    b.join();
    EXPECT_TRUE(whole_ok && whole == plain);
    EXPECT_EQ(mismatches.load(), 0);
    // Freed after the joins, since the threads open their files through it.
    nod_free(partition);
}

TEST(DiscImageApi, FileStreamOpensImagesOnDisk) {
    const Bytes plain = sample_gcm();
    const test_support::TempDir folder;
    const std::string path = folder.file("disc_image_api_test.iso");
    std::string error;
    ASSERT_TRUE(write_image_file(path, plain, error)) << error;
    NodHandle* disc = open_disc_file(path, {0, 1}, error);
    ASSERT_TRUE(disc) << error;
    EXPECT_EQ(nod_disc_size(disc), plain.size());
    // open_disc_file returns a plain handle, so the test frees it itself. That comes before the
    // removal, because some platforms do not remove a file that is still open.
    nod_free(disc);
    std::remove(path.c_str());
    // The same path again, now without a file behind it.
    EXPECT_FALSE(open_disc_file(path, {0, 1}, error));
    EXPECT_NE(error.find("Cannot open"), std::string::npos);
    // The folders in this path do not exist and the writer does not make them.
    EXPECT_FALSE(write_image_file(folder.file("no/such/folder/x.iso"), plain, error));
    EXPECT_NE(error.find("Cannot create"), std::string::npos);
}

}  // namespace
