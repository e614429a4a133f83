// The raw card image: formatting, files over block chains, the two copies of
// the directory and map, damaged images, the legacy repair and the tools.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/card/raw_file.h"
#include "platform/base/byte_order.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace platform::card;
using platform::load_be16;
using platform::store_be16;

namespace {

// Gives a test its own temporary folder and the path of a card image inside it. A test makes the
// image with make_image or with an import, then opens it through new CardRawFile objects, so what
// it sees has come back from the disk and the raw bytes can be damaged in between.
struct RawCard : ::testing::Test {
    test_support::TempDir tmp;
    fs::path image = fs::path(tmp.path()) / "MemoryCardA.USA.raw";

    // A fresh 128 Mbit image with one file "save" of the given blocks.
    void make_image(uint16_t save_blocks = 0) {
        CardRawFile card;
        card.init("GQWE", "Z9");
        // The result is not checked, because the new folder holds no image yet; format below makes
        // it.
        card.open(image);
        // A failed ASSERT in this helper returns from the helper alone, and the calling test
        // carries on with whatever image there is.
        ASSERT_EQ(card.format(0, 128, 0), 0);
        // Zero blocks leaves a card that is formatted and holds no file.
        if (save_blocks == 0) return;
        CardFileHandle h;
        ASSERT_EQ(card.create("save", save_blocks * 8192u, h), 0);
        std::vector<uint8_t> data(save_blocks * 8192u);
        // 7 is odd, so the bytes run through all 256 values before they repeat: 0, 7, 14 and on,
        // with i = 37 giving 259, which is stored as 3.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
        ASSERT_EQ(card.write(h, data.data(), data.size()), 0);
    }
};

TEST_F(RawCard, FormatWritesAWholeEmptyCard) {
    make_image();
    // 128 Mbit is 128 * 1024 * 1024 / 8 = 16777216 bytes, which makes 2048 blocks of 8192.
    ASSERT_EQ(fs::file_size(image), 16777216u);
    const std::vector<uint8_t> bytes = card_test::read_bytes(image);
    EXPECT_EQ(load_be16(bytes.data() + 506), 0xFFFF);  // update counter untouched by formatting
    // The header holds the card size in megabits as a big-endian 16-bit number.
    EXPECT_EQ(load_be16(bytes.data() + 34), 128);
    // Block 5 is the first one after the five system blocks. Its first byte and the last byte of
    // the image stand for the 0xFF fill of the data area.
    EXPECT_EQ(bytes[5 * 8192], 0xFF);
    EXPECT_EQ(bytes.back(), 0xFF);

    CardRawFile card;
    card.init("GQWE", "Z9");
    ASSERT_TRUE(card.open(image));
    EXPECT_EQ(card.check(), 0);
    int32_t free_bytes = 0, files = 0;
    // A directory block of 8192 bytes has room for 128 entries of 64 bytes, and an empty card
    // answers one less than that.
    EXPECT_EQ(card.free_space(free_bytes, files), 127);
    // Of the 2048 blocks, the five system blocks are not counted as free.
    EXPECT_EQ(free_bytes, 2043 * 8192);
    CardProbeResult probe{};
    card.probe(probe, image);
    EXPECT_EQ(probe.memory_size_mbit, 128);
}

TEST_F(RawCard, FilesLiveOnBlockChains) {
    make_image();
    CardRawFile card;
    card.init("GQWE", "Z9");
    ASSERT_TRUE(card.open(image));
    CardFileHandle h;
    // 16384 bytes are two blocks. On an empty card they are blocks 5 and 6, the first two after
    // the system blocks.
    ASSERT_EQ(card.create("save", 16384, h), 0);
    const CardBlock& map = card.current_map();
    // The map holds a 16-bit entry for block n at byte 2 * n, naming the next block of the file.
    // Block 5 therefore leads to 6, and 0xFFFF in the entry of block 6 ends the chain. The system
    // blocks have no chains, so the ten bytes where their entries would be carry the sums and
    // counters of the map.
    EXPECT_EQ(load_be16(map.data() + 2 * 5), 6);
    EXPECT_EQ(load_be16(map.data() + 2 * 6), 0xFFFF);
    EXPECT_EQ(load_be16(map.data() + 8), 6);           // last allocated
    // Five system blocks and the two of the file are taken, which leaves 2041.
    EXPECT_EQ(load_be16(map.data() + 6), 2048 - 7);    // free blocks

    const char text[] = "across the block edge";
    // The text is 22 bytes with its ending zero. From offset 8190, two bytes go to the end of
    // block 5 and twenty to the start of block 6, and the offset moves on to 8212.
    h.offset = 8190;
    ASSERT_EQ(card.write(h, text, sizeof text), 0);
    EXPECT_EQ(h.offset, int32_t(8190 + sizeof text));
    // 16380 + 22 = 16402 is past the 16384 bytes of the file. A write does not make a file longer,
    // so this one is refused.
    h.offset = 16380;
    EXPECT_EQ(card.write(h, text, sizeof text), CARD_RESULT_LIMIT);

    CardRawFile again;  // a second reader sees the committed file
    again.init("GQWE", "Z9");
    ASSERT_TRUE(again.open(image));
    CardFileHandle r;
    ASSERT_EQ(again.open_name("save", r), 0);
    r.offset = 8190;
    char back[sizeof text] = {};
    // Success is 0 here and not a byte count. The ending zero was written with the text, so the
    // buffer can be compared as a string.
    ASSERT_EQ(again.read(r, back, sizeof back), 0);
    EXPECT_STREQ(back, text);
    CardFileHandle none;
    EXPECT_EQ(again.read(none, back, 1), CARD_RESULT_NO_FILE);

    ASSERT_EQ(again.rename("save", "kept"), 0);
    // Deleting by the new name also shows that the rename took effect.
    ASSERT_EQ(again.delete_name("kept"), 0);
    EXPECT_EQ(load_be16(again.current_map().data() + 6), 2048 - 5);
    // An entry of 0 marks a free block, so the first block of the deleted file can be given out
    // again.
    EXPECT_EQ(load_be16(again.current_map().data() + 2 * 5), 0);
    EXPECT_EQ(again.commit(), 0);
}

// The permission bits of an open file: public is bit 2 as it stands, copying and
// moving are allowed while bits 3 and 4 are clear; the change stays in memory.
TEST_F(RawCard, PermissionBitsChangeOnlyTheDirectoryInMemory) {
    make_image(1);
    CardRawFile card;
    card.init("GQWE", "Z9");
    ASSERT_TRUE(card.open(image));
    CardFileHandle h;
    ASSERT_EQ(card.open_name("save", h), 0);
    // A directory entry is 64 bytes long and keeps its permission bits at byte 52. The byte is
    // fetched anew on each call, because the setters change the directory between calls.
    auto bits = [&] { return card.current_directory()[h.file_no * 64 + 52]; };
    ASSERT_EQ(bits(), 0);  // a file made here starts with none set
    EXPECT_FALSE(card.is_public(h));
    EXPECT_TRUE(card.is_copyable(h));
    EXPECT_TRUE(card.is_movable(h));

    // The steps build on each other, so their order matters. Public sets 0x04, refusing copies
    // adds 0x08 to give 0x0C, and refusing moves adds 0x10 to give 0x1C. Undoing them in another
    // order gives 0x14, 0x10 and 0, which shows that a setter leaves the other two bits alone.
    struct Step {
        bool (CardRawFile::*set)(const CardFileHandle&, bool);
        bool on;
        uint8_t expected;
    } steps[] = {{&CardRawFile::set_public, true, 0x04},   {&CardRawFile::set_copyable, false, 0x0C},
                 {&CardRawFile::set_movable, false, 0x1C}, {&CardRawFile::set_copyable, true, 0x14},
                 {&CardRawFile::set_public, false, 0x10},  {&CardRawFile::set_movable, true, 0x00}};
    for (const Step& s : steps) {
        EXPECT_TRUE((card.*s.set)(h, s.on));
        EXPECT_EQ(bits(), s.expected);
        EXPECT_EQ(card.is_public(h), (s.expected & 0x04) != 0);
        EXPECT_EQ(card.is_copyable(h), (s.expected & 0x08) == 0);
        EXPECT_EQ(card.is_movable(h), (s.expected & 0x10) == 0);
    }

    // The steps above end with no bit set. One is set again so that there is an unsaved change to
    // lose when the card closes.
    ASSERT_TRUE(card.set_public(h, true));
    card.close_card();  // nothing was published, so nothing is written
    CardRawFile again;
    again.init("GQWE", "Z9");
    ASSERT_TRUE(again.open(image));
    CardFileHandle r;
    ASSERT_EQ(again.open_name("save", r), 0);
    EXPECT_FALSE(again.is_public(r));

    CardFileHandle none;
    // Without a file the answer is false, even for copying and moving, which a real file with no
    // bits set allows.
    EXPECT_FALSE(again.set_public(none, true));
    EXPECT_FALSE(again.is_copyable(none));
    EXPECT_FALSE(again.is_movable(none));
    // The offset belongs to the handle, so it can be asked for without a file.
    none.offset = 123;
    EXPECT_EQ(again.offset(none), 123);
}

// A handle of no file is refused by every operation that takes one, each saying
// so on the standard error stream.
TEST_F(RawCard, OperationsOnTheNullFileSayItOnStandardError) {
    make_image(1);
    CardRawFile card;
    card.init("GQWE", "Z9");
    ASSERT_TRUE(card.open(image));
    uint8_t byte = 0;
    CardStatus status{};
    const struct {
        const char* name;
        std::function<int32_t(CardFileHandle&)> call;
        // False for seek, whose return value is left unchecked; its message and the unmoved offset
        // are still tested.
        bool answers_no_file;
    } cases[] = {
        {"delete_info", [&](CardFileHandle& h) { return card.delete_info(h); }, true},
        {"write", [&](CardFileHandle& h) { return card.write(h, &byte, 1); }, true},
        {"read", [&](CardFileHandle& h) { return card.read(h, &byte, 1); }, true},
        {"status_info", [&](CardFileHandle& h) { return card.status_info(h, status); }, true},
        {"set_status_info", [&](CardFileHandle& h) { return card.set_status_info(h, status); }, true},
        {"seek", [&](CardFileHandle& h) { return card.seek(h, 4, 0); }, false},
    };
    for (const auto& c : cases) {
        // A new handle for each case keeps the offset left by one call from affecting the next.
        CardFileHandle none;
        // Capturing has to start before the call and ends when the text is fetched. The whole text
        // is compared, so a message printed twice would fail too.
        testing::internal::CaptureStderr();
        const int32_t result = c.call(none);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Attempted to access null file\n") << c.name;
        if (c.answers_no_file) {
            EXPECT_EQ(result, CARD_RESULT_NO_FILE) << c.name;
        }
        EXPECT_EQ(none.offset, 0) << c.name;
    }
    CardFileHandle h;
    ASSERT_EQ(card.open_name("save", h), 0) << "no operation on the null file touched the card's file";
}

// Damage to the system blocks of an image, as a table.
TEST_F(RawCard, DamagedImages) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        // Whether open succeeds says little about damage: an image long enough for the system
        // blocks opens, and check then reports what is wrong with it.
        bool opens;
        int32_t check;
    };
    // The offsets follow the order of the system blocks: the header at 0, the directory copies at
    // 8192 and 16384, the map copies at 24576 and 32768. One flipped bit is enough to make the
    // checksum of a block wrong.
    const Case cases[] = {
        {"header checksum wrong", [](std::vector<uint8_t>& b) { b[100] ^= 1; }, true, CARD_RESULT_BROKEN},
        {"older directory copy wrong", [](std::vector<uint8_t>& b) { b[16384 + 10] ^= 1; }, true, 0},
        {"both directory copies wrong",
         [](std::vector<uint8_t>& b) {
             // With both copies wrong there is none to fall back on, unlike the case before.
             b[8192 + 10] ^= 1;
             b[16384 + 10] ^= 1;
         },
         true, CARD_RESULT_BROKEN},
        {"both maps wrong",
         [](std::vector<uint8_t>& b) {
             b[24576 + 100] ^= 1;
             b[32768 + 100] ^= 1;
         },
         true, CARD_RESULT_BROKEN},
        {"shorter than the system blocks", [](std::vector<uint8_t>& b) { b.resize(3 * 8192); }, false,
         CARD_RESULT_NO_CARD},
        {"card size field nonsense", [](std::vector<uint8_t>& b) { store_be16(b.data() + 34, 0xFFFF); }, true,
         CARD_RESULT_BROKEN},
    };
    make_image(2);
    const std::vector<uint8_t> good = card_test::read_bytes(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage is done to a new copy of the good bytes, so the cases do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        card_test::write_bytes(image, bytes);
        CardRawFile card;
        card.init("GQWE", "Z9");
        EXPECT_EQ(card.open(image), c.opens);
        // check is asked even after a failed open, and then answers that there is no card.
        EXPECT_EQ(card.check(), c.check);
        if (c.check == 0) {  // the good copy was taken
            CardFileHandle h;
            EXPECT_EQ(card.open_name("save", h), 0);
        }
    }
}

TEST_F(RawCard, ChainLeavingTheCardIsRefused) {
    make_image(2);
    std::vector<uint8_t> bytes = card_test::read_bytes(image);
    // Point the file's second block at block 3 (a system block) in both maps and fix their sums.
    for (size_t base : {size_t{24576}, size_t{32768}}) {
        store_be16(bytes.data() + base + 2 * 5, 3);
        // A map block starts with two 16-bit sums over the big-endian words from byte 4 to its
        // end, one of the words and one of their complements, both wrapping at 65536. The entry of
        // 3 adds 3 to the first and 0xFFFC to the second. They are worked out after the entry has
        // changed, or the maps would fail their checksum before the chain is ever followed.
        uint16_t sum = 0, inv = 0;
        for (size_t i = 4; i < 8192; i += 2) {
            sum = uint16_t(sum + load_be16(bytes.data() + base + i));
            inv = uint16_t(inv + uint16_t(~load_be16(bytes.data() + base + i)));
        }
        // A sum that comes to 0xFFFF is stored as 0.
        store_be16(bytes.data() + base, sum == 0xFFFF ? 0 : sum);
        store_be16(bytes.data() + base + 2, inv == 0xFFFF ? 0 : inv);
    }
    card_test::write_bytes(image, bytes);
    CardRawFile card;
    card.init("GQWE", "Z9");
    ASSERT_TRUE(card.open(image));
    // The sums are right, so check finds nothing; the bad link shows when the chain is followed.
    ASSERT_EQ(card.check(), 0);
    CardFileHandle h;
    ASSERT_EQ(card.open_name("save", h), 0);
    std::vector<uint8_t> buf(16384);
    EXPECT_EQ(card.read(h, buf.data(), buf.size()), CARD_RESULT_NO_FILE);
    // Starts the write at the first block again, wherever the failed read left the offset.
    h.offset = 0;
    EXPECT_EQ(card.write(h, buf.data(), buf.size()), CARD_RESULT_BROKEN);
    EXPECT_EQ(card_test::read_bytes(image), bytes);  // nothing reached the image
    EXPECT_EQ(card.delete_name("save"), 0);          // a broken chain frees nothing
    // Still 2041 free blocks, as before the delete: 2048 less five system blocks and the two given
    // to the file.
    EXPECT_EQ(load_be16(card.current_map().data() + 6), 2048 - 7);
}

TEST_F(RawCard, LegacyImagesAreRepairedWhenTheirLastBlocksAreFree) {
    make_image(1);
    std::vector<uint8_t> bytes = card_test::read_bytes(image);
    // Cuts off four blocks, 2044 to 2047. They are free, since the one-block file sits in block 5.
    bytes.resize(bytes.size() - 32768);
    card_test::write_bytes(image, bytes);
    {
        // The braces end this card and its log catcher before the image is overwritten and a
        // second catcher is made.
        card_test::LogCatcher log;
        CardRawFile card;
        ASSERT_TRUE(card.open(image));
        EXPECT_TRUE(log.has("Repaired legacy raw card image"));
        EXPECT_EQ(fs::file_size(image), 16777216u);
    }
    // With block 2047 in use the image is left short.
    for (size_t base : {size_t{24576}, size_t{32768}}) {
        // The vector still holds the short image, not the repaired one. The entry of block 2047 is
        // at byte 4094 of the map, so it is there to be changed although the block itself is cut
        // off.
        store_be16(bytes.data() + base + 2 * 2047, 0xFFFF);
        // Both maps need new sums, or the image would count as damaged instead of short.
        uint16_t sum = 0, inv = 0;
        for (size_t i = 4; i < 8192; i += 2) {
            sum = uint16_t(sum + load_be16(bytes.data() + base + i));
            inv = uint16_t(inv + uint16_t(~load_be16(bytes.data() + base + i)));
        }
        store_be16(bytes.data() + base, sum == 0xFFFF ? 0 : sum);
        store_be16(bytes.data() + base + 2, inv == 0xFFFF ? 0 : inv);
    }
    card_test::write_bytes(image, bytes);
    card_test::LogCatcher log;
    CardRawFile card;
    // An image that cannot be repaired still opens; the log gives the reason and the length stays
    // as it was.
    ASSERT_TRUE(card.open(image));
    EXPECT_TRUE(log.has("missing block 2047 is allocated"));
    EXPECT_EQ(fs::file_size(image), 16777216u - 32768);
}

TEST_F(RawCard, ToolsImportListExportAndDelete) {
    // Three blocks and the header make 64 + 3 * 8192 = 24640 bytes, the size the export has to
    // give back.
    const std::vector<uint8_t> gci = card_test::make_gci("GQWE", "Z9", "Talvor_QZ", 3);
    const std::string path = image.string();
    char error[300] = {};
    ASSERT_EQ(platform_card_raw_import(path.c_str(), gci.data(), gci.size(), 0, error, sizeof error), 1)
        << error;  // makes the image
    // The number after the size allows replacing: with 0 a file of the same name is kept and the
    // call fails, with 1 it is overwritten.
    EXPECT_EQ(platform_card_raw_import(path.c_str(), gci.data(), gci.size(), 0, error, sizeof error), 0);
    EXPECT_EQ(std::string(error), path + " already holds Talvor_QZ; it is replaced only when asked to.");
    EXPECT_EQ(platform_card_raw_import(path.c_str(), gci.data(), gci.size(), 1, error, sizeof error), 1) << error;

    std::vector<std::string> names;
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // vector through the user pointer.
    ASSERT_EQ(platform_card_raw_list(
                  path.c_str(), "GQWE", "Z9",
                  [](const char* name, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(name); },
                  &names, error, sizeof error),
              1);
    ASSERT_EQ(names, std::vector<std::string>{"Talvor_QZ"});

    // With no buffer the call returns the size needed, so a caller can ask first, allocate and
    // call again.
    EXPECT_EQ(platform_card_raw_export(path.c_str(), "GQWE", "Z9", "Talvor_QZ", nullptr, 0, error, sizeof error),
              gci.size());
    std::vector<uint8_t> out(gci.size());
    ASSERT_EQ(platform_card_raw_export(path.c_str(), "GQWE", "Z9", "Talvor_QZ", out.data(), out.size(), error,
                                       sizeof error),
              gci.size());
    // Compares the data blocks after the 64-byte header; the header fields that matter are checked
    // one by one below.
    EXPECT_TRUE(std::equal(out.begin() + 64, out.end(), gci.begin() + 64));
    EXPECT_EQ(dir_entry_from_bytes(out.data()).block_count, 3);
    EXPECT_EQ(dir_entry_from_bytes(out.data()).icon_address, 0xFFFFFFFFu);  // taken from the GCI header

    EXPECT_EQ(platform_card_raw_delete(path.c_str(), "GQWE", "Z9", "Talvor_QZ", error, sizeof error), 1);
    EXPECT_EQ(platform_card_raw_delete(path.c_str(), "GQWE", "Z9", "Talvor_QZ", error, sizeof error), 0);
    EXPECT_EQ(std::string(error), "Talvor_QZ cannot be deleted from " + path + ": the card has no such file.");
}

// Every way a card tool can fail says why in one sentence.
TEST_F(RawCard, ToolFailuresNameTheirCause) {
    const std::string path = image.string();
    const std::vector<uint8_t> gci = card_test::make_gci("GQWE", "Z9", "Talvor_QZ", 2);
    std::vector<uint8_t> lying = gci;
    // The block count is a big-endian 16-bit number at byte 56, so this changes its low byte.
    lying[57] = 5;   // the header claims 5 blocks
    std::vector<uint8_t> nameless = gci;
    // The file name takes the 32 bytes from 8 to 39.
    std::fill(nameless.begin() + 8, nameless.begin() + 40, 0);
    const std::string missing = (image.parent_path() / "none.raw").string();
    const std::string damaged = (image.parent_path() / "damaged.raw").string();
    // Five zeroed blocks are just long enough to open, so the failure comes from the checksums and
    // not from the length.
    card_test::write_bytes(damaged, std::vector<uint8_t>(5 * 8192, 0x00));
    char error[300];
    auto ignore = [](const char*, void*) {};

    struct Case {
        const char* what;
        std::function<int()> call;
        // Held as a std::string because several of the sentences are put together from paths.
        std::string sentence;
    } cases[] = {
        {"no image", [&] { return platform_card_raw_list(nullptr, "GQWE", "Z9", ignore, nullptr, error, sizeof error); },
         "No card image was named."},
        {"bad codes", [&] { return platform_card_raw_list(path.c_str(), "GQW", "Z9", ignore, nullptr, error, sizeof error); },
         "The game code must be 4 characters and the maker code 2."},
        {"no callback", [&] { return platform_card_raw_list(path.c_str(), "GQWE", "Z9", nullptr, nullptr, error, sizeof error); },
         "No callback was given to receive the file names."},
        {"missing image", [&] { return platform_card_raw_list(missing.c_str(), "GQWE", "Z9", ignore, nullptr, error, sizeof error); },
         "The card image " + missing + " cannot be opened: it is missing, unreadable or shorter than its five system blocks."},
        {"damaged image", [&] { return platform_card_raw_list(damaged.c_str(), "GQWE", "Z9", ignore, nullptr, error, sizeof error); },
         "The card image " + damaged + " cannot be used: the card image is damaged (its header, directory or block map "
         "fails its checksum)."},
        {"no name", [&] { return int(platform_card_raw_export(path.c_str(), "GQWE", "Z9", "", nullptr, 0, error, sizeof error)); },
         "No file name on the card was given."},
        {"short gci", [&] { return platform_card_raw_import(path.c_str(), gci.data(), 100, 0, error, sizeof error); },
         "The save is not a GCI file: 100 bytes are not a 64-byte header followed by whole 8 KiB blocks."},
        {"lying gci", [&] { return platform_card_raw_import(path.c_str(), lying.data(), lying.size(), 0, error, sizeof error); },
         "The GCI file's header claims 5 blocks but the file holds 2."},
        {"nameless gci", [&] { return platform_card_raw_import(path.c_str(), nameless.data(), nameless.size(), 0, error, sizeof error); },
         "The GCI file's header has no file name."},
        {"import into damaged", [&] { return platform_card_raw_import(damaged.c_str(), gci.data(), gci.size(), 0, error, sizeof error); },
         "The card image " + damaged + " cannot be used: the card image is damaged (its header, directory or block map "
         "fails its checksum)."},
    };
    // The lambdas run after this import, so the image named by path exists and is good, and a case
    // that uses it fails for its own reason.
    ASSERT_EQ(platform_card_raw_import(path.c_str(), gci.data(), gci.size(), 0, error, sizeof error), 1) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the text of the case before, which could otherwise pass for a message that was
        // not written.
        error[0] = '\0';
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(std::string(error), c.sentence);
    }
}

}  // namespace
