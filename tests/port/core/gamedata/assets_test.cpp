// Cut-scene blocks, the text bank and TPL textures, on small blocks built here
// and on the synthetic test disc's main.dol.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/core/src/gamedata/tpl.h"
#include "tools/testdisc/test_disc.h"

namespace {

// A plain block: 52 offsets (all at 0 unless given), then the commands.
std::vector<uint8_t> plain(const std::vector<uint8_t>& commands, std::vector<uint16_t> offsets = {}) {
    // 104 is 52 offsets of two bytes each. Offsets count from the first command, not from the
    // start of the block.
    std::vector<uint8_t> block(104 + commands.size(), 0);
    // Pads a short list with zeros, so scripts without a given offset start at the first command.
    offsets.resize(52, 0);
    for (int k = 0; k < 52; ++k) platform::store_be16(block.data() + 2 * k, offsets[size_t(k)]);
    std::memcpy(block.data() + 104, commands.data(), commands.size());
    return block;
}

// Folds the result and the message into one string, so a table row can expect either "ok" or the
// exact refusal.
std::string check(const std::vector<uint8_t>& block) {
    char message[300] = {};
    return events_check_block(block.data(), block.size(), nullptr, message, sizeof message) ? "ok" : message;
}

TEST(Events, TheCheckWalksEveryPathAndRefusesWhatThePlayerCannotRun) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        const char* expected;
    };
    // Operand targets are 16-bit offsets into the commands. In {16, 0, 4, 8, 1, 2, 0, 5, 18} the
    // call targets 4, but the talk command starts at 3 and owns bytes 4 to 7, so 4 is refused. In
    // {16, 0, 4, 18, 13, 0, 0} the main path ends at 3, while the called path starts at 4 and
    // reaches the end of the data at 7 without an end command. Unset offsets are 0, so the scripts
    // share the first command.
    const std::vector<Case> cases = {
        {"104 bytes", std::vector<uint8_t>(104, 0),
         "the file is 104 bytes; it must hold the 52-entry offset table (104 bytes) and at least one command"},
        {"one end command", plain({18}), "ok"},
        {"a jump to itself", plain({15, 0, 0}),
         "the jump command at 0x0 targets 0x0, backwards: jumps and calls may only go forward (a loop could never "
         "return to the game)"},
        {"a mark back", plain({13, 0, 0, 19, 0, 0, 18}), "ok"},
        {"a call into talk operands", plain({16, 0, 4, 8, 1, 2, 0, 5, 18}),
         "0x4 is the middle of another command (a jump, call, mark or script start into the operands of a command)"},
        {"return without end", plain({17}),
         "script 50 (table entry 51) runs off the end of the commands: it has no end command (opcode 18)"},
        {"opcode 21", plain({21}),
         "opcode 21 at 0x0: the player has 21 commands (0 to 20) and reads past its handler table for anything else"},
        {"operands past the end", plain({9, 1, 2}),
         "the window command at 0x0 needs 9 operand byte(s) and the commands end before them"},
        {"an offset past the end", plain({18}, {0, 7}),
         "the offset table's entry 1 (script 0) is 0x7, past the end of the 1 bytes of commands"},
        {"a call target's path runs off", plain({16, 0, 4, 18, 13, 0, 0}),
         "the commands from the target of the command at 0x0 run off the end: no end command (opcode 18) or jump"},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.block), c.expected) << c.what;
}

TEST(Events, ExtendedBlocksCarryTheirIdsAndCounts) {
    // The offsets are all 0, so each script starts at the single end command.
    std::vector<uint16_t> offsets(256, 0);
    const uint8_t commands[] = {18};
    std::vector<uint8_t> out(4096);
    // 50 lies just below the accepted range and 255 is its top; 52 is no multiple of three and so
    // shows the filling of the id table.
    for (int32_t count : {50, 52, 255}) {
        std::vector<uint32_t> ids(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) ids[size_t(k)] = uint32_t(1000 + k);
        const size_t size =
            events_build_block(count, offsets.data(), ids.data(), commands, 1, true, out.data(), out.size());
        ASSERT_GT(size, 0u) << count;
        EventsView view{};
        char message[300] = {};
        const int parsed = events_parse_block(out.data(), size, &view, message, sizeof message);
        // The builder still produces a block for 50 scripts; it is the parser that refuses it.
        if (count == 50) {
            EXPECT_EQ(parsed, 0);
            EXPECT_STREQ(message,
                         "an extended block (QZEV) of version 1 with 51 to 255 scripts is needed (version 1, 50 scripts)");
            continue;
        }
        ASSERT_EQ(parsed, 1) << message;
        EXPECT_EQ(view.count, count);
        // The id table is rounded up to whole groups of three. 52 ids need 3 * 18 = 54 words, so
        // two are filler, while 255 = 3 * 85 needs none.
        const size_t id_words = 3 * size_t((count + 2) / 3);
        EXPECT_EQ(id_words - size_t(count), count == 52 ? 2u : 0u);
        // Filler words hold 0xFFFFFFFF, not 0.
        for (size_t k = size_t(count); k < id_words; ++k) EXPECT_EQ(platform::load_be32(view.ids + 4 * k), 0xFFFFFFFFu);
        EXPECT_EQ(check(std::vector<uint8_t>(out.begin(), out.begin() + long(size))), "ok");
    }
    // 256 scripts are one too many, and the builder reports that with size 0.
    EXPECT_EQ(events_build_block(256, offsets.data(), nullptr, commands, 1, true, out.data(), out.size()), 0u);
}

TEST(Events, TheTestDiscsBlockInstallsDumpsAndListsItsSubroutineOnce) {
    testdisc::TestDol dol;
    const std::vector<uint8_t> image = dol.dol();
    // Reading an image replaces the state that the events_ queries below report: 1 for the game's
    // own player, 2 for the toolkit's patch, 0 for a refused image.
    events_read_image(image.data(), image.size());
    EXPECT_EQ(events_state(), 1);
    EXPECT_EQ(events_count(), 51);
    std::vector<uint8_t> block(kEventsRawMax);
    const size_t size = events_copy_block(block.data(), block.size());
    EXPECT_EQ(size, 24888u);
    EXPECT_EQ(check(std::vector<uint8_t>(block.begin(), block.begin() + long(size))), "ok");
    EXPECT_EQ(events_installed_ids()[12], 10012u);
    // The dump is written into the same buffer as the copied block, so the listing below reads the
    // first `size` bytes of the dump.
    EXPECT_EQ(events_dump(block.data(), block.size()), 65624u);

    char* text = nullptr;
    size_t text_size = 0;
    FILE* file = open_memstream(&text, &text_size);
    EXPECT_GT(events_write_listing(file, block.data(), size), 100);
    // The stream's buffer pointer and length are only final once it is flushed or closed, so the
    // close must come before `text` is read. The buffer belongs to the caller, who copies it and
    // then frees it.
    std::fclose(file);
    const std::string listing(text, text_size);
    std::free(text);
    size_t first = listing.find("\nsubroutine at ");
    ASSERT_NE(first, std::string::npos);
    // Starting one character after the first heading makes a second one the only possible match.
    EXPECT_EQ(listing.find("\nsubroutine at ", first + 1), std::string::npos) << "eleven calls, one subroutine";
    EXPECT_NE(listing.find("  0001  talk           window 0  face 0  message 200\n"), std::string::npos);

    // A changed instruction that is neither the game's nor the toolkit's.
    dol.put32(0x800D2074, 0x12345678);
    const std::vector<uint8_t> changed = dol.dol();
    // After a refused image the state is 0, although the image read before it was accepted.
    events_read_image(changed.data(), changed.size());
    EXPECT_EQ(events_state(), 0);
    EXPECT_STREQ(events_failure_text(),
                 "the cut-scene player's instruction at 0x800D2074 is 12345678, neither the game's own nor the "
                 "toolkit's code patch");
}

// The toolkit's code patch "More cut-scene numbers": the player's instructions name a
// QZEV block of 60 scripts that ends where the font starts.
TEST(Events, APatchedMainDolGivesTheExtendedBlockOfItsInstructions) {
    constexpr int32_t kScripts = 60;
    // 16 + 240 + 124 + 4 = 384 bytes, which puts the ids at 16, the offsets at 256 and the
    // commands at 380. 60 is a multiple of three, so the id table needs no filler.
    constexpr uint32_t kBlockBytes = 16 + 4 * 60 + 124 + 4;  // header, ids, offsets, one end command
    // Counting back from the end address gives 0x80148D3C, and the commands then lie at
    // 0x80148EB8. Changing the number of scripts moves the start, not the end.
    constexpr uint32_t kStart = 0x80148EBC - kBlockBytes;
    const uint32_t ids = kStart + 16, offsets = kStart + 256, commands = kStart + 380;
    testdisc::TestDol dol;
    // Points into the image held by `dol`, so the writes below show up in the next dol.dol().
    uint8_t* block = dol.at(kStart);
    std::memset(block, 0, kBlockBytes);
    std::memcpy(block, "QZEV", 4);
    block[4] = 1;
    // Header fields after the magic and the version byte: the script count at 6, the number of
    // command bytes at 8 and the size of the whole block at 12. The last must agree with
    // kBlockBytes.
    platform::store_be16(block + 6, kScripts);
    platform::store_be32(block + 8, 1);
    platform::store_be32(block + 12, kBlockBytes);
    for (int32_t k = 0; k < kScripts; ++k) platform::store_be32(block + 16 + 4 * k, uint32_t(5000 + k));
    // The offset table stays zero from the memset, so all 60 scripts start at this end command.
    block[380] = 18;
    // Each instruction keeps its upper half; the lower halves name the block's tables.
    const auto low = [&dol](uint32_t address, uint32_t value) {
        // Instructions are stored big-endian, so the lower half is the two bytes at address + 2.
        dol.put16(address + 2, uint16_t(value));
    };
    const auto pair = [&low](uint32_t hi, uint32_t lo, uint32_t target) {
        // The lower half is added as a signed number, so the upper half must be one higher when
        // the lower is 0x8000 or more. For 0x80148EB8 the halves are 0x8015 and 0x8EB8: 0x80150000
        // plus the negative 0x8EB8 gives the target again. Without the 0x8000 the address would
        // come out 0x10000 too low.
        low(hi, (target + 0x8000) >> 16);
        low(lo, target & 0xFFFF);
    };
    // Four places name the commands, and they have to be given the same address.
    pair(0x800D2074, 0x800D2084, commands);
    pair(0x800D2110, 0x800D211C, commands);
    pair(0x800D2138, 0x800D2148, commands);
    pair(0x800D3510, 0x800D3518, commands);
    pair(0x800D34F8, 0x800D3508, offsets);
    pair(0x800D3794, 0x800D37A4, ids);
    // The count appears twice as it is and once in groups of three, here (60 + 2) / 3 = 20.
    low(0x800D34D0, kScripts);
    low(0x800D37E4, kScripts);
    low(0x800D37A0, (kScripts + 2) / 3);

    // Taken after the last instruction change; an image built earlier would lack the patch.
    const std::vector<uint8_t> image = dol.dol();
    testing::internal::CaptureStdout();
    events_read_image(image.data(), image.size());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[events] the disc's main.dol has the code patch \"More cut-scene numbers\": 60 cut-scenes, 1 bytes of "
              "commands\n");
    EXPECT_EQ(events_state(), 2);
    EXPECT_EQ(events_count(), kScripts);
    EXPECT_EQ(events_installed_count(), kScripts);
    EXPECT_EQ(events_installed_ids()[59], 5059u);
    std::vector<uint8_t> dump(kEventsRawMax);
    // The buffer is first offered at full size and then cut to the bytes the dump reports, so the
    // parser sees the exact length.
    dump.resize(events_dump(dump.data(), dump.size()));
    EventsView view{};
    char message[300] = {};
    ASSERT_EQ(events_parse_block(dump.data(), dump.size(), &view, message, sizeof message), 1) << message;
    EXPECT_TRUE(view.extended);
    EXPECT_EQ(view.count, kScripts);

    // One of the counts no longer agrees: not the toolkit's patch.
    low(0x800D37E4, kScripts + 1);
    const std::vector<uint8_t> disagreeing = dol.dol();
    testing::internal::CaptureStdout();
    events_read_image(disagreeing.data(), disagreeing.size());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(events_state(), 0);
    EXPECT_STREQ(events_failure_text(),
                 "the cut-scene player's code is changed in a way the port does not know (not the toolkit's code "
                 "patch)");

    // The events state outlives this test. Reading an unchanged image at the end replaces the
    // refused one, so a test that runs later does not inherit it.
    const std::vector<uint8_t> plain_dol = testdisc::TestDol().dol();
    events_read_image(plain_dol.data(), plain_dol.size());
}

std::vector<uint16_t> message(int32_t id) {
    std::vector<uint16_t> codes(400);
    // Cuts the buffer to the number of codes returned, so two messages compare equal only if
    // length and codes agree.
    codes.resize(size_t(textbank_get(id, codes.data(), 400)));
    return codes;
}

std::string readable(int32_t id) {
    char text[2400];
    textbank_to_text(id, text, sizeof text, nullptr);
    return text;
}

class TextBank : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the image is built once and its bytes stay valid for all tests of the
        // fixture.
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        // Has to follow doldata_read_all, whose data it installs. Running it before each test also
        // drops replacements an earlier test made.
        textbank_install();
    }
};

TEST_F(TextBank, TheDiscsMessagesDecodeThroughItsOwnBaseGlyphs) {
    EXPECT_EQ(textbank_count(), 144040);
    EXPECT_EQ(textbank_disc_count(), 4791);
    EXPECT_EQ(readable(183), "Monster 0");
    EXPECT_EQ(readable(testdisc::kReferenceMessage), "Mons!")
        << "a reference copies the first four glyphs of the message it names";
    EXPECT_EQ(message(50000), message(1)) << "an unset id shows message 1";
    // The map titles a base with its name and shows its description below it.
    EXPECT_EQ(readable(5015 + 16 * 23 + 2), "Base 3") << "new stages' base names";
    EXPECT_EQ(readable(5015 + 16 * 28 + 7), "Base 8");
    EXPECT_EQ(message(5023 + 16 * 23 + 2), message(1)) << "their descriptions are left empty";
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int exact = 1;
    char text[64];
    // A glyph without a character is spelled out in braces, and `exact` reports that the text is
    // no faithful copy.
    textbank_to_text(testdisc::kGlyphCodeMessage, text, sizeof text, &exact);
    EXPECT_STREQ(text, "A{g1388}B");
    EXPECT_EQ(exact, 0);
    // Ids run from 0, so the count itself is the first invalid one; the failure value is
    // size_t(-1), not 0.
    EXPECT_EQ(textbank_to_text(144040, text, sizeof text, nullptr), size_t(-1));
}

TEST_F(TextBank, ReplacementsReferencesAndWidths) {
    ASSERT_EQ(textbank_set(183, "Line\nTwo", nullptr, 0, 0), 1);
    EXPECT_EQ(readable(183), "Line\nTwo");
    // "Line" takes codes 0 to 3, so the line break is code 4.
    EXPECT_EQ(message(183)[4], testdisc::kNewlineGlyph);
    EXPECT_EQ(readable(testdisc::kReferenceMessage), "Line!") << "a reference follows the message it names";
    for (int32_t id : {0, 3, 144040}) EXPECT_EQ(textbank_set(id, "x", nullptr, 0, 0), 0) << id;
    // A message can be given as glyph codes instead of text; the text pointer is then null.
    const uint16_t codes[] = {7, 8};
    ASSERT_EQ(textbank_set(300, nullptr, codes, 2, 0), 1);
    EXPECT_EQ(message(300), (std::vector<uint16_t>{7, 8}));
    ASSERT_EQ(textbank_set(200, "AB", nullptr, 0, 0), 1);
    ASSERT_EQ(textbank_set(201, "AB", nullptr, 0, 1), 1);
    // The two calls differ only in the last argument, which changes the stored codes but not the
    // text they read back as.
    EXPECT_NE(message(200), message(201));
    EXPECT_EQ(readable(200), "AB");
    EXPECT_EQ(readable(201), "AB");
    ASSERT_EQ(textbank_alias(5000, 201), 1);
    // The disc has 4791 messages, so 4790 is the last one that belongs to it.
    EXPECT_EQ(textbank_alias(4790, 201), 0) << "disc messages cannot be aliased";
    textbank_install();
    EXPECT_EQ(readable(183), "Monster 0") << "a new installation brings the disc's messages back";
    EXPECT_EQ(readable(testdisc::kReferenceMessage), "Mons!");
}

TEST_F(TextBank, TheTextCheckNamesWhatIsWrong) {
    // One character over the limit of 250. It must outlive the table below, which keeps only a
    // pointer to it.
    const std::string long_text(251, 'a');
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "the text is empty"},
        {long_text.c_str(), "the text is 251 characters long (250 at most)"},
        {"ab\xC3\xA9",
         "the text has a character outside ASCII (byte 0xC3 at position 3); the game's font table is reached with plain "
         "ASCII and \\n here, or with an array of glyph codes"},
        {"a\tb", "the text has a control character (0x09 at position 2); use \\n for a line break"},
        {"fine\ntext", ""},
    };
    // An empty expected message marks the accepted text: the check must then return 1 and leave
    // the buffer empty. Positions in the messages count from 1, so the byte after "ab" is at
    // position 3.
    for (const auto& c : cases) {
        char error[300] = {};
        EXPECT_EQ(textbank_check_text(c.text, error, sizeof error), c.expected[0] == 0 ? 1 : 0) << c.text;
        EXPECT_STREQ(error, c.expected);
    }
}

// A TPL of count images whose descriptor table is at 12, the image records after it.
std::vector<uint8_t> tpl(uint32_t count, size_t size, uint32_t data_offset) {
    std::vector<uint8_t> file(size, 0);
    platform::store_be32(file.data(), kTplMagic);
    platform::store_be32(file.data() + 4, count);
    platform::store_be32(file.data() + 8, 12);
    // The image record is written only if the table and 36 more bytes fit, so the very short files
    // used for the size checks stay within their buffer. For one image that takes 12 + 8 + 36 = 56
    // bytes. Only the first descriptor is filled in.
    if (size >= 12 + 8 * count + 36) {
        const uint32_t image = 12 + 8 * count;
        platform::store_be32(file.data() + 12, image);
        platform::store_be16(file.data() + image, 8);
        platform::store_be16(file.data() + image + 2, 8);
        platform::store_be32(file.data() + image + 8, data_offset);
    }
    return file;
}

TEST(Tpl, TheArenaSizeAndTheConversionGuardTheFile) {
    // One image needs 12 + 8 = 20 bytes, so 19 are refused with size 0. The accepted sizes follow
    // 16 + 80 per image: 96 for one and 16 + 80 * 4096 = 327696 for the largest count allowed.
    EXPECT_EQ(tpl_arena_size(tpl(1, 19, 0).data(), 19, 0), 0u);
    EXPECT_EQ(tpl_arena_size(tpl(1, 20, 0).data(), 20, 0), 96u);
    EXPECT_EQ(tpl_arena_size(tpl(4096, 12 + 8 * 4096, 0).data(), 12 + 8 * 4096, 0), 327696u);
    EXPECT_EQ(tpl_arena_size(tpl(4097, 12 + 8 * 4097, 0).data(), 12 + 8 * 4097, 0), 0u);

    // 96 bytes is exactly the size reported above for one image, and the conversion needs the
    // 16-byte alignment.
    alignas(16) uint8_t arena[96];
    const std::vector<uint8_t> good = tpl(1, 128, 64);
    TplPalette* host = tpl_convert(good.data(), good.size(), 0, arena, sizeof arena);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->descriptors[0].image, nullptr);
    // The pixels are not copied: the record points into the file's own bytes, so the file must
    // live as long as the palette is used.
    EXPECT_EQ(host->descriptors[0].image->data, good.data() + 64);
    EXPECT_EQ(host->descriptors[0].image->unpacked, 1);
    EXPECT_EQ(host->descriptors[0].clut, nullptr);

    // Offset 128 in a file of 128 bytes is the first byte past its end.
    const std::vector<uint8_t> outside = tpl(1, 128, 128);
    EXPECT_EQ(tpl_convert(outside.data(), outside.size(), 0, arena, sizeof arena), nullptr);
    EXPECT_EQ(tpl_convert(good.data(), good.size(), 0, arena + 1, sizeof arena - 1), nullptr) << "unaligned arena";
    // Records that do not fit the caller's arena are a failure, never records elsewhere.
    testing::internal::CaptureStdout();
    // 32 bytes are less than the 96 needed, and the arena is aligned, so the size alone causes the
    // refusal.
    EXPECT_EQ(tpl_convert(good.data(), good.size(), 0, arena, 32), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[tpl] conversion failed: the arena is too small (128 bytes, arena 32)\n");

    // The font inside main.dol counts its offsets from its console address.
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    const uint8_t* font = doldata_font_tpl();
    ASSERT_NE(font, nullptr);
    const size_t font_arena = tpl_arena_size(font, kFontBytes, kFontAddress);
    // 16 + 80 * 2, so the font has two images.
    EXPECT_EQ(font_arena, 176u);
    std::vector<uint8_t> big(font_arena + 16);
    // Rounds up to the next multiple of 16: a remainder of 8 moves the pointer by 8, and the outer
    // remainder turns a full step of 16 into 0. The 16 spare bytes cover the largest move of 15.
    void* aligned = big.data() + (16 - reinterpret_cast<uintptr_t>(big.data()) % 16) % 16;
    TplPalette* converted = tpl_convert(font, kFontBytes, kFontAddress, aligned, font_arena);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->descriptors[1].image->width, 256);
    // Subtracting the font's console address turns the image's address into an offset within the
    // font bytes.
    EXPECT_EQ(converted->descriptors[1].image->data, font + (0x80150F40 - kFontAddress));
}

}  // namespace
