// Disc file tree, overlay files and the DVD file API over a small GCM image.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/align.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_stream.h"
#include "platform/dvd/dvd_tree.h"
#include "tests/support/run_program.h"

namespace {

namespace di = platform::dvd::disc_image;

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The step of 7 has no factor in common with 256, so 256 consecutive bytes are all different,
    // and data read from a wrong place within that distance does not match. With seed 5 the bytes
    // run 5, 12, 19 and wrap at 256.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Overlay files served from memory: the user pointer is the bytes.
struct OverlayOpen {
    // Not owned. The vector belongs to the test and must outlive every handle opened on it.
    const std::vector<uint8_t>* bytes;
    int64_t position;
};
// Atomic, so that a close on another thread is counted correctly. It is never reset, so a test
// compares it with the value it read before.
std::atomic<int> g_overlay_closes{0};
// The callbacks stand in the order open, close, read, seek. Each open allocates its own
// OverlayOpen, so two handles on one file keep separate positions, and the close callback frees
// it.
const OverlayCallbacks kMemoryOverlays{
    [](void* user, uint32_t) -> void* { return new OverlayOpen{static_cast<std::vector<uint8_t>*>(user), 0}; },
    [](void* handle) {
        delete static_cast<OverlayOpen*>(handle);
        ++g_overlay_closes;
    },
    [](void* handle, void* buffer, int64_t length) -> int64_t {
        auto* file = static_cast<OverlayOpen*>(handle);
        // Negative when a seek went past the end. The clamp below turns that into a read of 0
        // bytes: with 20 bytes and position 0, a request for 64 gives 20, and at position 30 it
        // gives 0.
        int64_t left = int64_t(file->bytes->size()) - file->position;
        int64_t count = std::max<int64_t>(0, std::min(length, left));
        std::memcpy(buffer, file->bytes->data() + file->position, size_t(count));
        file->position += count;
        return count;
    },
    [](void* handle, int64_t offset, int32_t whence) -> int64_t {
        auto* file = static_cast<OverlayOpen*>(handle);
        // Only seeks from the start of the file are supported. An offset past the end is accepted,
        // and the next read then returns 0.
        if (whence != 0 || offset < 0) return -1;
        return file->position = offset;
    },
};

// Every test gets its own disc image in its own temporary folder, opened and with the memory
// overlays installed. The disc and the overlays are state of the whole process, so they have to be
// taken down again after each test.
class DvdDisc : public ::testing::Test {
protected:
    void SetUp() override {
        di::GcmContent content;
        content.game_code = "GQWE";
        content.maker_code = "Z9";
        content.title = "test";
        std::string error;
        di::DolLayout dol;
        dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
        dol.entry_point = 0x80003100;
        ASSERT_TRUE(di::build_dol(dol, content.main_dol, error)) << error;
        // The names mix upper and lower case so that sorting by bytes and sorting without regard
        // to case give different orders, which the listing test relies on. big_ and top_ are
        // already filled, as members are initialised before SetUp runs.
        content.files = {{"sd_intr/grp.pac", big_},
                         {"sd_intr/Zeta.bin", pattern(10, 3)},
                         {"sd_intr/deep/x.bin", pattern(5, 9)},
                         {"top.txt", top_},
                         {"Upper/a.bin", pattern(4, 1)}};
        content.file_alignment = 32;
        std::vector<uint8_t> image;
        ASSERT_TRUE(di::write_gcm(content, image, error)) << error;
        ASSERT_TRUE(di::write_image_file(dir_.file("disc.gcm"), image, error)) << error;
        ASSERT_TRUE(dvd_open_disc(dir_.file("disc.gcm").c_str()));
        platform_dvd_overlay_callbacks(&kMemoryOverlays);
    }
    void TearDown() override {
        // The overlay entries point at vectors of the test that has just ended, so they are
        // removed before another test can open them.
        platform_dvd_overlay_files(nullptr, 0, nullptr);
        dvd_close_disc();
    }

    test_support::TempDir dir_;
    std::vector<uint8_t> big_ = pattern(100000, 5);
    std::vector<uint8_t> top_ = pattern(300, 11);
};

TEST_F(DvdDisc, PathsResolveLikeTheConsole) {
    // The numbers are asked for rather than written down, because they depend on how the image
    // writer sorts its table. Both must be above 0, since 0 is the root and -1 means not found.
    int32_t dir = DVDPathToEntry("/sd_intr");
    int32_t grp = DVDPathToEntry("/sd_intr/grp.pac");
    ASSERT_GT(dir, 0);
    ASSERT_GT(grp, 0);
    // Empty components and "." are skipped, and ".." at the root stays at the root. Names must
    // match exactly in case and in full, so /sd_int does not find sd_intr. A file may be followed
    // by a slash but by nothing more, not even "..".
    struct Case {
        const char* path;
        int32_t expected;
    } cases[] = {
        {"/", 0},
        {"//sd_intr//grp.pac", grp},
        {"sd_intr/grp.pac", grp},
        {"/sd_intr/deep/../grp.pac", grp},
        {"/../sd_intr/./grp.pac", grp},
        {"/sd_intr/grp.pac/", grp},
        {"/sd_intr/grp.pac/x", -1},
        {"/sd_intr/grp.pac/..", -1},
        {"/SD_INTR/grp.pac", -1},
        {"/sd_intr/missing", -1},
        {"/sd_int", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(DVDPathToEntry(c.path), c.expected) << (c.path ? c.path : "null");

    char text[64];
    EXPECT_EQ(DVDEntryToPath(dir, text, sizeof text), 1);
    EXPECT_STREQ(text, "/sd_intr/");
    // A buffer of 8 holds 7 characters and the terminator. The text is cut to fit and still
    // terminated, and the result of 0 tells the caller that it is not whole.
    EXPECT_EQ(DVDEntryToPath(grp, text, 8), 0);
    EXPECT_STREQ(text, "/sd_int");

    // The path is resolved before it is stored, so the current folder becomes /sd_intr. An empty
    // path then means that folder, and names without a leading slash are looked up in it.
    ASSERT_EQ(DVDSetCurrentDir("sd_intr/deep/.."), 1);
    EXPECT_EQ(DVDPathToEntry(""), dir);
    EXPECT_EQ(DVDPathToEntry("grp.pac"), grp);
    DVDCopyCurrentDir(text, sizeof text);
    EXPECT_STREQ(text, "/sd_intr/");
    EXPECT_EQ(DVDSetCurrentDir("/top.txt"), 0);
}

TEST_F(DvdDisc, DirectoryListingIsSortedByNameBytesAndSkipsSubtrees) {
    DvdDirCursor cursor;
    ASSERT_EQ(DVDDirOpenPath("/", &cursor), 1);
    std::vector<std::string> names;
    DvdDirEntry item;
    while (DVDDirNext(&cursor, &item)) names.push_back(item.name);
    // Upper case sorts first by byte value: "U" is 0x55 and "s" is 0x73. The image's own table
    // ignores case and has these in the order sd_intr, top.txt, Upper, so the listing cannot
    // simply follow it. Nested entries such as grp.pac do not appear.
    EXPECT_EQ(names, (std::vector<std::string>{"Upper", "sd_intr", "top.txt"}));
    ASSERT_EQ(DVDDirOpenPath("/sd_intr", &cursor), 1);
    names.clear();
    while (DVDDirNext(&cursor, &item)) names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta.bin", "deep", "grp.pac"}));
    DVDDirRewind(&cursor);
    ASSERT_EQ(DVDDirNext(&cursor, &item), 1);
    EXPECT_STREQ(item.name, "Zeta.bin");
    EXPECT_EQ(DVDDirOpenPath("/top.txt", &cursor), 0);
}

TEST_F(DvdDisc, SyncReadsAndTheirLimits) {
    DvdFileHandle file{};
    DvdFileHandle untouched;
    // Filled with a known byte to show that a failed open leaves the caller's handle alone: its
    // state still reads 0x5A5A5A5A afterwards.
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(DVDOpenPath("/nope.bin", &untouched), 0);
    EXPECT_EQ(untouched.state, 0x5A5A5A5A);
    EXPECT_EQ(DVDOpenPath("/sd_intr", &file), 0);

    ASSERT_EQ(DVDOpenPath("/top.txt", &file), 1);
    EXPECT_EQ(file.file_length, 300u);
    std::vector<uint8_t> buffer(400);
    // The file has 300 bytes. A read is shortened at its end, so 100 bytes at 250 give 50, and a
    // read that starts at the end gives 0 without being an error. A negative length or offset
    // gives -1. The failing rows stay last because the state checked after the loop is that of the
    // last read.
    struct Case {
        int32_t length, offset, expected;
    } cases[] = {
        {300, 0, 300}, {100, 250, 50}, {10, 300, 0}, {0, 0, 0}, {-1, 0, -1}, {10, int32_t(0x80000000u), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DVDReadSync(&file, buffer.data(), c.length, c.offset), c.expected) << c.length << "@" << c.offset;
        // An expected -1 must not reach the comparison, where it would turn into an enormous
        // unsigned length.
        if (c.expected > 0) {
            EXPECT_EQ(0, std::memcmp(buffer.data(), top_.data() + c.offset, size_t(c.expected)));
        }
    }
    EXPECT_EQ(DVDHandleState(&file), kDvdStateFailed);
    EXPECT_EQ(DVDCloseFile(&file), 1);
    EXPECT_EQ(file.source, nullptr);
    EXPECT_EQ(DVDCloseFile(nullptr), 0);
}

TEST_F(DvdDisc, AsyncReadsCompleteInOrderThroughTheirCallbacks) {
    // Static because the callbacks are plain function pointers: a lambda without captures can
    // reach only static storage. It is cleared because it keeps its contents if the test is
    // repeated in one process.
    static std::vector<int32_t> results;
    results.clear();
    DvdFileHandle a{}, b{}, c{};
    ASSERT_EQ(DVDOpenPath("/sd_intr/grp.pac", &a), 1);
    ASSERT_EQ(DVDOpenPath("/top.txt", &b), 1);
    ASSERT_EQ(DVDOpenPath("/sd_intr/Zeta.bin", &c), 1);
    std::vector<uint8_t> big(big_.size()), small(300);
    // The handle and the buffer are in use until the callback has run, so both have to stay alive
    // and unmoved until then.
    DVDReadFileAsync(&a, big.data(), int32_t(big.size()), 0, [](int32_t r, DvdFileHandle*) { results.push_back(r); });
    DVDReadBlockAsync(&b, small.data(), 300, 0, [](int32_t r, DvdFileHandle*) { results.push_back(r); });
    uint8_t zeta[16];
    // A synchronous read waits for its own turn in the queue. Once it returns, both earlier reads
    // and their callbacks are finished, so results can be checked without further waiting. It asks
    // for 16 bytes of a file that has 10.
    EXPECT_EQ(DVDReadSync(&c, zeta, 16, 0), 10);   // queued behind both
    EXPECT_EQ(results, (std::vector<int32_t>{int32_t(big_.size()), 300}));
    EXPECT_EQ(big, big_);
    EXPECT_EQ(small, top_);
    DVDCloseFile(&a);
    DVDCloseFile(&b);
    DVDCloseFile(&c);
}

TEST_F(DvdDisc, CancelsEndQueuedReadsWithCancelled) {
    static std::vector<int32_t> results;
    results.clear();
    DvdFileHandle handles[4]{};
    std::vector<uint8_t> buffers[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(DVDOpenPath("/sd_intr/grp.pac", &handles[i]), 1);
        buffers[i].resize(big_.size());
    }
    // Each round ends the queued read of handle 3 in another way: by a cancel, by closing the
    // handle, and by closing the disc under it. The other three are cancelled each time.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i)
            DVDReadBlockAsync(&handles[i], buffers[i].data(), int32_t(big_.size()), 0,
                              [](int32_t r, DvdFileHandle*) { results.push_back(r); });
        if (round == 0) DVDCancelFileSync(&handles[3]);
        if (round == 1) DVDCloseFile(&handles[3]);
        if (round == 2) dvd_close_disc();
        for (int i = 0; i < 3; ++i) DVDCancelFileSync(&handles[i]);
        // The synchronous cancels have returned by now, so no request may still be waiting or
        // running. A handle is either idle because its read finished or cancelled.
        for (DvdFileHandle& handle : handles)
            EXPECT_TRUE(handle.state == kDvdStateIdle || handle.state == kDvdStateCancelled) << handle.state;
        if (round < 2) {
            EXPECT_EQ(handles[3].state, round == 0 ? kDvdStateCancelled : kDvdStateIdle);
            if (round == 1) {
                // Closing ended the use of the handle, so it has to be opened again before the
                // last round can queue a read on it.
                ASSERT_EQ(DVDOpenPath("/sd_intr/grp.pac", &handles[3]), 1);
            }
        }
    }
    // Timing decides whether a read finishes before its cancel arrives, so both results are
    // accepted. A short read or any other error is not.
    for (int32_t r : results) EXPECT_TRUE(r == int32_t(big_.size()) || r == kDvdResultCancelled) << r;
    // Three rounds of four reads. Each callback has to run exactly once, whether its read was
    // completed, cancelled or ended by closing the disc.
    EXPECT_EQ(results.size(), 12u);
    EXPECT_EQ(DVDDriveState(), 4);
    for (DvdFileHandle& handle : handles) DVDCloseFile(&handle);
}

TEST_F(DvdDisc, WithoutAWorkerRequestsRunOnTheCaller) {
    DvdFileHandle file{};
    ASSERT_EQ(DVDOpenPath("/top.txt", &file), 1);
    // From here on no thread is left to take requests from the queue. The file is opened before
    // this, so only the read itself is under test.
    platform::dvd::impl::dvd_worker_stop();
    static int32_t seen;
    seen = 0;
    std::vector<uint8_t> buffer(300);
    DVDReadFileAsync(&file, buffer.data(), 300, 0, [](int32_t r, DvdFileHandle*) { seen = r; });
    // Checked straight after the call and without waiting, which holds only if the read and its
    // callback ran before DVDReadFileAsync returned.
    EXPECT_EQ(seen, 300);
    DVDCloseFile(&file);
}

TEST_F(DvdDisc, PrepareStreamIsRefusedInsideTheFileAndFatalOutside) {
    DvdFileHandle file{};
    ASSERT_EQ(DVDOpenPath("/top.txt", &file), 1);
    // The call itself succeeds, and the refusal is reported in the handle's state. A length of 0
    // stands for the rest of the file, so from offset 100 of 300 bytes the handle's length becomes
    // 200.
    EXPECT_EQ(DVDPrepareStreamAsync(&file, 0, 100, nullptr), 1);
    EXPECT_EQ(file.length, 200u);
    EXPECT_EQ(file.state, kDvdStateRefused);
    // Offset 300 is the first one outside the file. It ends the process, unlike a plain read at
    // that offset, which returns 0.
    EXPECT_DEATH(DVDPrepareStreamAsync(&file, 0, 300, nullptr), "is out of the file");
    DVDCloseFile(&file);
}

TEST_F(DvdDisc, OverlaysReplaceAndAddFilesWithStableNumbers) {
    std::vector<uint8_t> replacement = pattern(20, 77), added = pattern(7, 40);
    int32_t grp = DVDPathToEntry("/sd_intr/grp.pac");
    int32_t disc_nodes = dvd_disc_entry_count();
    // Only the first two entries can be placed. Every other one must get -1 without disturbing
    // those two. The size of the last is 1 << 32, one more than a 32-bit file length can hold.
    OverlayFileDesc files[] = {
        {"/sd_intr/grp.pac", &replacement, replacement.size()},
        {"/mods/new.bin", &added, added.size()},
        {"/top.txt/inner", &added, 1},          // a file used as a folder
        {"/sd_intr/deep", &added, 1},           // a disc folder
        {"relative.bin", &added, 1},
        {"/mods/../../escape.bin", &added, 1},  // must stay inside the tree
        {"/big.bin", &added, uint64_t(1) << 32},
    };
    int32_t out[7];
    platform_dvd_overlay_files(files, 7, out);
    // A replaced file keeps the number it has on the disc, so a number looked up before the
    // overlays were set still opens the right file.
    EXPECT_EQ(out[0], grp);
    // New paths number on from the disc's; paths an earlier overlay set named in this
    // process keep their numbers, so "/mods" takes the next free one.
    const int32_t mods = DVDPathToEntry("/mods");
    EXPECT_GE(mods, disc_nodes);
    // The folder /mods is in no list. It is made because new.bin needs it, and it takes its number
    // before the file inside it.
    EXPECT_EQ(out[1], mods + 1);
    for (int i = 2; i < 7; ++i) EXPECT_EQ(out[i], -1) << files[i].path;
    EXPECT_EQ(DVDPathToEntry("/escape.bin"), -1);

    DvdFileHandle file{};
    std::vector<uint8_t> buffer(64);
    ASSERT_EQ(DVDOpenEntry(grp, &file), 1);
    // The read ends at the replacement's 20 bytes, not at the length of the disc file it hides.
    EXPECT_EQ(DVDReadSync(&file, buffer.data(), 64, 0), 20);
    EXPECT_EQ(0, std::memcmp(buffer.data(), replacement.data(), 20));
    int closes = g_overlay_closes;
    DVDCloseFile(&file);
    EXPECT_EQ(g_overlay_closes, closes + 1);

    ASSERT_EQ(DVDSetCurrentDir("/mods"), 1);
    // The call replaces the whole set rather than adding to it. The current folder /mods exists in
    // the new set as well, so it stays current.
    platform_dvd_overlay_files(files, 2, out);   // the same set again: the same numbers
    EXPECT_EQ(out[1], mods + 1);
    EXPECT_EQ(DVDPathToEntry("/mods"), mods);
    char text[32];
    DVDCopyCurrentDir(text, sizeof text);
    EXPECT_STREQ(text, "/mods/");

    platform_dvd_overlay_files(files, 1, out);   // "/mods" goes away: back to the root
    DVDCopyCurrentDir(text, sizeof text);
    EXPECT_STREQ(text, "/");
    EXPECT_EQ(DVDPathToEntry("/mods/new.bin"), -1);
    platform_dvd_overlay_files(nullptr, 0, nullptr);
    ASSERT_EQ(DVDOpenEntry(grp, &file), 1);
    // With the overlays gone, the same number leads to the disc's own file again, with its
    // original length.
    EXPECT_EQ(file.file_length, big_.size());
    DVDCloseFile(&file);
}

TEST_F(DvdDisc, OverlayPathsDifferingInCaseShareOneNumber) {
    std::vector<uint8_t> bytes = pattern(3, 1);
    OverlayFileDesc files[] = {{"/m/a.bin", &bytes, 3}, {"/m/A.bin", &bytes, 3}};
    int32_t out[2];
    platform_dvd_overlay_files(files, 2, out);
    // The two entries count as one path and only one of them can be reached. The caller sees this
    // only from the equal numbers, as neither entry is reported as refused.
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(DVDPathToEntry("/m/A.bin"), out[0]);   // "A" sorts first and keeps the number
    EXPECT_EQ(DVDPathToEntry("/m/a.bin"), -1);
}

// A file table written entry by entry, for tables the image writer would never make.
struct RawEntry {
    // Chooses the type byte and also what the two words after the name mean. The values are
    // written as given, without checks, so a test can build a table that contradicts itself.
    bool dir;
    uint32_t name_offset;
    uint32_t first;    // directory: its parent; file: its offset
    uint32_t second;   // directory: one past its last descendant; file: its size
};

std::vector<uint8_t> file_table(const std::vector<RawEntry>& entries, const std::string& names) {
    // One entry of 12 bytes more than the list has, for the root, which is written here and not
    // passed in. The first listed entry is therefore number 1.
    std::vector<uint8_t> table((entries.size() + 1) * 12);
    auto put = [&table](size_t at, uint32_t word) {
        // Writes the word big-endian, highest byte first: 0x01000000 becomes the bytes 01 00 00
        // 00.
        for (int k = 0; k < 4; ++k) table[at + k] = uint8_t(word >> (24 - 8 * k));
    };
    put(0, 0x01000000);
    put(8, uint32_t(entries.size() + 1));
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        // The type shares a word with the name offset and takes its top byte, so a name offset has
        // to stay below 0x1000000.
        put(12 * (i + 1), (e.dir ? 0x01000000u : 0) | e.name_offset);
        put(12 * (i + 1) + 4, e.first);
        put(12 * (i + 1) + 8, e.second);
    }
    // The names follow the last entry directly, and name offsets count from here.
    table.insert(table.end(), names.begin(), names.end());
    return table;
}

// Opens an image whose file table is `table`, placed after everything else.
bool open_with_file_table(const test_support::TempDir& dir, const std::vector<uint8_t>& table, char* error,
                          size_t error_size) {
    di::GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "test";
    std::string text;
    di::DolLayout dol;
    dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
    dol.entry_point = 0x80003100;
    EXPECT_TRUE(di::build_dol(dol, content.main_dol, text)) << text;
    std::vector<uint8_t> image;
    EXPECT_TRUE(di::write_gcm(content, image, text)) << text;
    // The new table goes behind the finished image on a 32-byte boundary. The old table stays
    // where it was, but the header no longer points to it.
    image.resize(platform::align_up(image.size(), 32));
    const uint32_t offset = uint32_t(image.size());
    image.insert(image.end(), table.begin(), table.end());
    auto put = [&image](size_t at, uint32_t word) {
        for (int k = 0; k < 4; ++k) image[at + k] = uint8_t(word >> (24 - 8 * k));
    };
    // The three header words are the table's offset, its size and its largest size. The size
    // covers the names as well as the entries.
    put(0x424, offset);
    put(0x428, uint32_t(table.size()));
    put(0x42C, uint32_t(table.size()));
    EXPECT_TRUE(di::write_image_file(dir.file("raw.gcm"), image, text)) << text;
    return dvd_open_disc(dir.file("raw.gcm").c_str(), error, error_size);
}

TEST(DvdFileTable, FoldersNestedAHundredThousandDeepOpenAndResolve) {
    constexpr uint32_t kDepth = 100000;
    std::vector<RawEntry> entries;
    // Folder d becomes entry d + 1, with the entry before it as its parent. Each folder is the
    // only child of the one above, so all of them end at the same place: the root, 100000 folders
    // and one file make kDepth + 2 entries. They share the one name "d". A reader that called
    // itself once per folder would need 100000 nested calls here.
    for (uint32_t d = 0; d < kDepth; ++d) entries.push_back({true, 0, d, kDepth + 2});
    entries.push_back({false, 2, 0, 0});
    test_support::TempDir dir;
    char error[256] = "";
    // The length of 4 is given because the names contain zero bytes, at which the string would
    // otherwise end after "d". The file's name offset of 2 is where "f" starts.
    ASSERT_TRUE(open_with_file_table(dir, file_table(entries, std::string("d\0f\0", 4)), error, sizeof error))
        << error;
    std::string path;
    for (uint32_t d = 0; d < kDepth; ++d) path += "/d";
    path += "/f";
    EXPECT_EQ(DVDPathToEntry(path.c_str()), int32_t(kDepth + 1));
    // The path has two characters for each folder and two for the file, 200002 in all. The buffer
    // has room for just one more, the terminator, so it also tests the exact fit.
    std::vector<char> text(path.size() + 1);
    ASSERT_EQ(DVDEntryToPath(int32_t(kDepth + 1), text.data(), uint32_t(text.size())), 1);
    EXPECT_EQ(std::string(text.data()), path);
    dvd_close_disc();
}

// Names that no path could tell apart: the disc is refused with a sentence
// naming the entry, rather than served with paths that lead elsewhere.
TEST(DvdFileTable, NamesThatPathsCannotReachAreRefusedAtOpen) {
    const std::string names("a\0\0.\0..\0x/y\0", 13);   // at 0 "a", 2 "", 3 ".", 5 "..", 8 "x/y"
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        const char* error;
    } cases[] = {
        {"empty name", {{false, 2, 0, 0}},
         "The disc's file table is damaged: entry 1 is named \"\", which is not a file or folder name."},
        {"dot", {{true, 0, 0, 3}, {false, 3, 0, 0}},
         "The disc's file table is damaged: entry 2 is named \".\", which is not a file or folder name."},
        {"dot dot", {{true, 5, 0, 2}},
         "The disc's file table is damaged: entry 1 is named \"..\", which is not a file or folder name."},
        {"slash", {{false, 8, 0, 0}},
         "The disc's file table is damaged: entry 1 is named \"x/y\", which is not a file or folder name."},
        {"twice in one folder", {{false, 0, 0, 0}, {true, 0, 0, 3}},
         "The disc's file table is damaged: entries 1 and 2 in one folder are both named \"a\"."},
    };
    test_support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char error[256] = "";
        // The refusal has to leave nothing behind: no disc is open afterwards, and not even the
        // root can be found.
        EXPECT_FALSE(open_with_file_table(dir, file_table(c.entries, names), error, sizeof error));
        EXPECT_STREQ(error, c.error);
        EXPECT_FALSE(dvd_disc_is_open());
        EXPECT_EQ(DVDPathToEntry("/"), -1);
    }
    // One name in two folders is two paths.
    char error[256] = "";
    // Folder 1 and the file inside it are both called "a". The check for double names must compare
    // only entries of the same folder, or it would refuse this table.
    ASSERT_TRUE(open_with_file_table(dir, file_table({{true, 0, 0, 3}, {false, 0, 0, 0}}, names),
                                     error, sizeof error))
        << error;
    EXPECT_EQ(DVDPathToEntry("/a/a"), 2);
    EXPECT_EQ(DVDPathToEntry("/a"), 1);
    dvd_close_disc();
}

TEST(DvdNoDisc, EverythingFailsQuietly) {
    // The open disc is state of the process, so whatever an earlier test may have left is closed
    // first.
    dvd_close_disc();
    DvdFileHandle file{};
    EXPECT_EQ(DVDPathToEntry("/"), -1);
    EXPECT_EQ(DVDOpenEntry(0, &file), 0);
    EXPECT_EQ(DVDDriveState(), 4);
    EXPECT_EQ(DVDNoDisc(), 1);
    // Starts with text in it, so the check below shows that a failed call writes an empty string
    // instead of leaving the old contents.
    char text[8] = "x";
    EXPECT_EQ(DVDEntryToPath(0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

}  // namespace

namespace {

TEST(DvdDiscId, MatchingFollowsTheWildcardRules) {
    DiscIdRecord base, other;
    DVDDiscIdMake(&base, "GQWE", "Z9", 0, 1);
    // A null game code matches any game, and 0xFF matches any disc number or version. A null maker
    // code is not such a wildcard: it is expected not to match "Z9".
    struct Case {
        const char* game;
        const char* maker;
        uint8_t disc, version;
        int32_t expected;
    } cases[] = {
        {"GQWE", "Z9", 0, 1, 1},   {nullptr, "Z9", 0, 1, 1},  {"GQWP", "Z9", 0, 1, 0},
        {"GQWE", nullptr, 0, 1, 0}, {"GQWE", "01", 0, 1, 0},  {"GQWE", "Z9", 1, 1, 0},
        {"GQWE", "Z9", 0xFF, 0xFF, 1},
    };
    for (const Case& c : cases) {
        DVDDiscIdMake(&other, c.game, c.maker, c.disc, c.version);
        EXPECT_EQ(DVDDiscIdMatches(&base, &other), c.expected) << (c.game ? c.game : "-") << int(c.disc);
    }
    EXPECT_EQ(DVDDiscIdMatches(&base, nullptr), 0);
    EXPECT_EQ(DVDDiscIdMake(nullptr, "GQWE", "Z9", 0, 0), nullptr);
}

}  // namespace

TEST_F(DvdDisc, StreamingIsRefusedAndTheDriveAnswersZeros) {
    DvdFileHandle handle{};
    ASSERT_NE(DVDOpenPath("top.txt", &handle), 0);
    static int32_t result;
    // Starts at a value that is not an expected result. The checks follow the calls directly, so
    // the callback has to run before the call returns.
    result = 1;
    EXPECT_EQ(DVDCancelStreamAsync(&handle, [](int32_t r, DvdFileHandle*) { result = r; }), 1);
    EXPECT_EQ(result, kDvdResultRefused);
    EXPECT_EQ(DVDHandleState(&handle), kDvdStateRefused);
    EXPECT_EQ(DVDCancelStream(&handle), kDvdResultRefused);
    EXPECT_EQ(DVDStopStreamAtEnd(&handle), 0);
    EXPECT_EQ(DVDGetStreamLength(&handle), kDvdResultRefused);
    EXPECT_EQ(DVDGetStreamPlayAddrAsync(nullptr, nullptr), 0);
    uint8_t info[32];
    // Filled with another value first, so the zeros found afterwards must have been written by the
    // inquiry, and over all 32 bytes.
    std::memset(info, 0xAA, sizeof info);
    EXPECT_EQ(DVDInquiry(&handle, info), 0);
    for (uint8_t b : info) ASSERT_EQ(b, 0);
    // Set back to 1 because the seek is expected to report 0, and a leftover value must not decide
    // the check.
    result = 1;
    EXPECT_EQ(DVDSeekRawAsync(0x100, [](int32_t r, DvdFileHandle*) { result = r; }), 1);
    EXPECT_EQ(result, 0);
    DVDCloseFile(&handle);
}
