// Hashing whole disc images against the retail disc, in the foreground and on the
// "disc-verify" thread, and Change disc with scripted answers.
#include <gtest/gtest.h>

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_files.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/settings/settings.h"
#include "port/src/system/relaunch.h"
#include "platform/base/sha.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/wia_writer.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

using disc_test::write_disc;
using test_support::TempDir;
using namespace platform;

std::vector<char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DiscVerifyResult wait_for_background() {
    DiscVerifyResult r{};
    for (int i = 0; i < 2000; ++i) {
        disc_verify_status(&r);
        if (r.status != kDiscVerifyRunning) break;
        SDL_Delay(5);
    }
    return r;
}

TEST(DiscVerify, HashesTheWholeImageAndSaysItWasNotCompared) {
    TempDir dir;
    const uint64_t size = 9u << 20;   // three pieces: 4, 8 and 9 MiB
    write_disc(dir.file("qz.iso"), {.image_bytes = size});
    std::vector<char> bytes = file_bytes(dir.file("qz.iso"));
    ASSERT_EQ(bytes.size(), size);
    char sha1[kSha1HexBytes];
    char sha256[kSha256HexBytes];
    sha1_hex(bytes.data(), bytes.size(), sha1);
    sha256_hex(bytes.data(), bytes.size(), sha256);

    DiscVerifyResult r{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(disc_verify_now(dir.file("qz.iso").c_str(), &r), kDiscVerifyDiffers);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[disc] verify: 44%\n[disc] verify: 88%\n[disc] verify: 100%\n");
    EXPECT_EQ(r.hashed, size);
    EXPECT_EQ(r.image_size, size);
    EXPECT_STREQ(r.sha1_text, sha1);
    EXPECT_STREQ(r.sha256_text, sha256);
    ASSERT_FALSE(have_retail_reference());
    EXPECT_EQ(std::string(r.message),
              "The disc image was read to the end (SHA-1 " + std::string(sha1) +
                  ", 9437184 bytes) but not compared: this program carries no digest of the retail disc to compare "
                  "it with. That says nothing against the image; the game starts from it as long as it passes the start-up "
                  "checks (its header and its game data).");

    DiscVerifyResult missing{};
    EXPECT_EQ(disc_verify_run(dir.file("gone.iso").c_str(), &missing), kDiscVerifyFailed);
    EXPECT_EQ(std::string(missing.message), "Cannot open the game disc image: " + dir.file("gone.iso") +
                                                " (the file does not exist or cannot be read).");
    EXPECT_EQ(missing.sha1_text[0], 0);
}

// The pieces are read by several threads and each container decodes on its own
// reader: a compressed image must give the plain image's digests, in full, and a
// damaged one must stop with the byte where the reading failed.
TEST(DiscVerify, CompressedImagesGiveThePlainDigestsAndDamageStopsTheCheck) {
    using namespace platform::dvd::disc_image;
    TempDir dir;
    // 6 pieces, the last one short; compressible files over most of them.
    GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "Talvor test disc";
    content.main_dol = disc_test::fixture_dol();
    for (int f = 0; f < 3; ++f) {
        std::vector<uint8_t> data(6u << 20);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i / 64) * 7 + i % 13 + f);
        content.files.push_back({"data/f" + std::to_string(f) + ".bin", std::move(data)});
    }
    content.image_bytes = (21u << 20) + 12345;
    content.junk_padding = true;
    std::vector<uint8_t> plain, rvz;
    std::string error;
    ASSERT_TRUE(write_gcm(content, plain, error)) << error;
    ASSERT_TRUE(write_image_file(dir.file("qz.iso"), plain, error)) << error;
    WiaWriteOptions options;
    options.rvz = true;
    options.method = Compression::kZstd;
    options.chunk_bytes = 128 << 10;
    options.pack_junk = true;
    ASSERT_TRUE(write_wia(plain, options, rvz, error)) << error;
    ASSERT_TRUE(write_image_file(dir.file("qz.rvz"), rvz, error)) << error;

    // A CISO stores no size: its last block, short here, ends the image.
    std::vector<uint8_t> ciso;
    ASSERT_TRUE(write_ciso(plain, 2u << 20, ciso, error)) << error;
    ASSERT_TRUE(write_image_file(dir.file("qz.ciso"), ciso, error)) << error;
    std::vector<uint8_t> gcz, wia;
    ASSERT_TRUE(write_gcz(plain, 0x8000, gcz, error)) << error;
    ASSERT_TRUE(write_image_file(dir.file("qz.gcz"), gcz, error)) << error;
    options.rvz = false;
    options.method = Compression::kLzma2;
    options.chunk_bytes = 2u << 20;
    options.pack_junk = false;
    ASSERT_TRUE(write_wia(plain, options, wia, error)) << error;
    ASSERT_TRUE(write_image_file(dir.file("qz.wia"), wia, error)) << error;

    DiscVerifyResult gcm{};
    EXPECT_EQ(disc_verify_run(dir.file("qz.iso").c_str(), &gcm), kDiscVerifyDiffers);
    char sha1[kSha1HexBytes];
    sha1_hex(plain.data(), plain.size(), sha1);
    EXPECT_STREQ(gcm.sha1_text, sha1);
    for (const char* name : {"qz.rvz", "qz.ciso", "qz.gcz", "qz.wia"}) {
        SCOPED_TRACE(name);
        DiscVerifyResult compressed{};
        EXPECT_EQ(disc_verify_run(dir.file(name).c_str(), &compressed), kDiscVerifyDiffers) << compressed.message;
        EXPECT_STREQ(compressed.sha1_text, sha1);
        EXPECT_STREQ(compressed.sha256_text, gcm.sha256_text);
        EXPECT_EQ(compressed.hashed, plain.size());
    }

    // Groups in the middle of the file overwritten: they no longer decompress. The
    // tables at the file's end are whole, so the image still opens.
    std::vector<uint8_t> cut = rvz;
    std::fill(cut.begin() + cut.size() * 2 / 5, cut.begin() + cut.size() * 3 / 5, 0xA5);
    ASSERT_TRUE(write_image_file(dir.file("cut.rvz"), cut, error)) << error;
    DiscVerifyResult damaged{};
    EXPECT_EQ(disc_verify_run(dir.file("cut.rvz").c_str(), &damaged), kDiscVerifyFailed);
    EXPECT_EQ(std::string(damaged.message).rfind("The disc image cannot be read to the end (at byte ", 0), 0u)
        << damaged.message;
    EXPECT_EQ(damaged.hashed % (4u << 20), 0u) << "the check stops at a piece's start";
    // The byte named is where a plain read from the start stops, not where its 4 MiB read began.
    NodHandle* plain_read = nullptr;
    char open_error[512];
    ASSERT_TRUE(disc_open_image(dir.file("cut.rvz").c_str(), 1, &plain_read, open_error, sizeof open_error))
        << open_error;
    std::vector<uint8_t> buffer(2048);  // a sector at a time: the first byte that does not read
    uint64_t readable = 0;
    for (int64_t got; (got = nod_read(plain_read, buffer.data(), buffer.size())) > 0;) readable += uint64_t(got);
    nod_free(plain_read);
    EXPECT_NE(readable % (4u << 20), 0u) << "the damage lies inside a 4 MiB read";
    EXPECT_TRUE(std::string(damaged.message).find("(at byte " + std::to_string(readable) + "): ") != std::string::npos)
        << damaged.message;
    EXPECT_EQ(std::string(damaged.message).find(".."), std::string::npos) << damaged.message;
    EXPECT_LT(damaged.hashed, plain.size());
    EXPECT_EQ(damaged.sha1_text[0], 0);
}

TEST(DiscVerify, BackgroundRunPublishesItsResultAndStopsOnRequest) {
    TempDir dir;
    write_disc(dir.file("small.iso"), {.image_bytes = 1u << 20});
    DiscVerifyResult direct{};
    disc_verify_run(dir.file("small.iso").c_str(), &direct);

    for (int round = 0; round < 2; ++round) {   // a finished run can be started again
        disc_verify_start(dir.file("small.iso").c_str());
        DiscVerifyResult r = wait_for_background();
        EXPECT_EQ(r.status, kDiscVerifyDiffers);
        EXPECT_STREQ(r.sha256_text, direct.sha256_text);
        EXPECT_EQ(r.hashed, uint64_t{1} << 20);
    }

    write_disc(dir.file("big.iso"), {.image_bytes = 64u << 20});
    disc_verify_start(dir.file("big.iso").c_str());
    disc_verify_stop();
    DiscVerifyResult stopped{};
    disc_verify_status(&stopped);
    EXPECT_EQ(stopped.status, kDiscVerifyFailed);
    EXPECT_STREQ(stopped.message, "Stopped.");
    EXPECT_LT(stopped.hashed, uint64_t{64} << 20);

    // Stopping the background check leaves later checks in the foreground alone.
    DiscVerifyResult after{};
    EXPECT_EQ(disc_verify_run(dir.file("small.iso").c_str(), &after), kDiscVerifyDiffers) << after.message;
}

// The sentence the Help page shows after Verify disc says, as the tool's digest line
// does, when a CISO's digest may be over its writer's padding; one whose last block
// ends short says nothing more. And no sentence is cut: a failure names a path as
// long as the program takes, whole.
TEST(DiscVerify, TheShownSentenceNotesAPaddedLastBlockAndNamesALongPathWhole) {
    TempDir dir;
    constexpr uint64_t kWholeBlocks = 0x400000, kBlock = 0x8000;
    const std::string verdict_end =
        "the game starts from it as long as it passes the start-up checks (its header and its game data).";
    const std::string note =
        " Note: the CISO image ends on a whole block of 32768 bytes, and a CISO does not say where the disc ends in "
        "it: if its writer padded that block, this digest is over the padded size, not the plain image's, and a plain "
        "image's digest differs.";
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "a whole last block" : "a last block that ends short");
        const std::string path = dir.file(whole ? "whole.ciso" : "short.ciso");
        write_disc(path, {.image_bytes = whole ? kWholeBlocks : kWholeBlocks + 0x800});
        const std::vector<char> plain = file_bytes(path);
        std::vector<uint8_t> ciso;
        std::string error;
        ASSERT_TRUE(dvd::disc_image::write_ciso(std::vector<uint8_t>(plain.begin(), plain.end()), kBlock, ciso, error))
            << error;
        ASSERT_TRUE(dvd::disc_image::write_image_file(path, ciso, error)) << error;
        // The page reads the background check's record.
        disc_verify_start(path.c_str());
        const DiscVerifyResult shown = wait_for_background();
        ASSERT_EQ(shown.status, kDiscVerifyDiffers) << shown.message;
        const std::string message = shown.message;
        const std::string end = whole ? verdict_end + note : verdict_end;
        ASSERT_GE(message.size(), end.size()) << message;
        EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;
    }

    std::string missing = dir.file("");
    while (missing.size() < kDiscPathBytes - 40) missing += "a folder of discs/";
    missing += "talvor.iso";
    ASSERT_LT(missing.size(), kDiscPathBytes);
    DiscVerifyResult failed{};
    EXPECT_EQ(disc_verify_run(missing.c_str(), &failed), kDiscVerifyFailed);
    EXPECT_EQ(std::string(failed.message),
              "Cannot open the game disc image: " + missing + " (the file does not exist or cannot be read).");
}

class ChangeDisc : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        disc_register_settings();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
        settings_set_string("disc.path", "/discs/old.iso");
    }
    void TearDown() override {
        unsetenv("PORT_DISC_DIALOG");
        settings_clear();
    }
    int change_to(const std::string& answer, std::string& message) {
        setenv("PORT_DISC_DIALOG", answer.c_str(), 1);
        disc_change_begin(nullptr);
        EXPECT_TRUE(disc_change_pending());
        char text[400] = {};
        int result = poll(text, sizeof text);
        EXPECT_FALSE(disc_change_pending());
        message = text;
        return result;
    }
    // The answer, polled as the menu polls it every frame: the files of a chosen image
    // are read on a thread of their own first.
    static int poll(char* text, size_t size, TextSpan* path = nullptr, bool start_again = false) {
        for (int i = 0; i < 6000; ++i) {
            if (const int result = disc_change_poll(text, size, path, start_again); result != 0) return result;
            SDL_Delay(5);
        }
        return 0;
    }
    TempDir dir_;
};

TEST_F(ChangeDisc, SavesOnlyAnAcceptedImage) {
    write_disc(dir_.file("jp.iso"), {.game_code = "GQWJ"});
    write_disc(dir_.file("qz.iso"));
    std::string message;
    EXPECT_EQ(change_to("cancel", message), -1);
    EXPECT_EQ(message, "No disc image chosen; nothing changed.");
    EXPECT_EQ(change_to(dir_.file("jp.iso"), message), -1);
    EXPECT_EQ(message, "This disc is GQWJZ9, the Japanese version; only the USA version (GQWEZ9) is supported.");
    EXPECT_STREQ(settings_get_string("disc.path"), "/discs/old.iso");
    EXPECT_EQ(change_to(dir_.file("qz.iso"), message), 1);
    EXPECT_EQ(message, "Saved: the game starts with " + dir_.file("qz.iso") +
                           " from the next start (its game data is checked then).");
    EXPECT_EQ(std::string(settings_get_string("disc.path")), dir_.file("qz.iso"));
}

// While a file holds the game, an image saved ends the run to start again with it at
// once, in place of the run's own; a cancel or a refusal leaves the run going.
TEST_F(ChangeDisc, AnImageSavedWhileTheGameCannotGoOnStartsTheProgramAgainWithIt) {
    write_disc(dir_.file("qz.iso"));
    for (const std::string& kept : {std::string("cancel"), dir_.file("missing.iso")}) {
        SCOPED_TRACE(kept);
        setenv("PORT_DISC_DIALOG", kept.c_str(), 1);
        disc_change_begin(nullptr);
        char text[400] = {};
        EXPECT_EQ(poll(text, sizeof text, nullptr, true), -1) << text;
        EXPECT_FALSE(relaunch_disc_change_due());
    }
    setenv("PORT_DISC_DIALOG", dir_.file("qz.iso").c_str(), 1);
    disc_change_begin(nullptr);
    char text[400] = {};
    TextSpan path{};
    EXPECT_EQ(poll(text, sizeof text, &path, true), 1);
    EXPECT_EQ(std::string(text),
              "Saved: the program starts again now with " + dir_.file("qz.iso") + " (its game data is checked then).");
    EXPECT_EQ(std::string(text).substr(path.begin, path.end - path.begin), dir_.file("qz.iso"));
    EXPECT_TRUE(relaunch_disc_change_due());
    EXPECT_EQ(std::string(settings_get_string("disc.path")), dir_.file("qz.iso"));
    relaunch_request(kRelaunchNone);
}

// A chosen image's files are read on a thread of their own: the frame that takes the
// dialog's answer goes on at once, and the answer comes on a later poll.
TEST_F(ChangeDisc, TheChosenImagesFilesAreReadWithoutHoldingTheFrame) {
    write_disc(dir_.file("qz.iso"));
    setenv("PORT_DISC_DIALOG", dir_.file("qz.iso").c_str(), 1);
    disc_change_begin(nullptr);
    char text[400] = {};
    EXPECT_EQ(disc_change_poll(text, sizeof text), 0) << text;
    EXPECT_TRUE(disc_change_checking());
    EXPECT_TRUE(disc_change_pending()) << "no second Change disc while the first is checked";
    EXPECT_EQ(poll(text, sizeof text), 1) << text;
    EXPECT_FALSE(disc_change_checking());
    EXPECT_EQ(std::string(settings_get_string("disc.path")), dir_.file("qz.iso"));
}

// The image chosen has its files checked as the game would read them before any start
// plays it: one whose world map file is of another size is refused, named with its
// fault, and neither saved nor started again with, while the game is held or not.
TEST_F(ChangeDisc, AnImageWithAFileTheGameCannotUseIsRefusedBeforeAnyStart) {
    const std::string bad = dir_.file("bad.iso");
    write_disc(bad, {.extra_files = {{"map/map001w.dat", std::vector<uint8_t>(1300, 0)}}});
    setenv("PORT_DISC_DIALOG", (bad + "|" + bad).c_str(), 1);  // one answer for each try
    for (const bool start_again : {false, true}) {
        SCOPED_TRACE(start_again);
        disc_change_begin(nullptr);
        char text[1600] = {};
        TextSpan path{};
        EXPECT_EQ(poll(text, sizeof text, &path, start_again), -1) << text;
        const std::string said = text;
        EXPECT_EQ(said.rfind("Not saved: " + bad + ": 1 of the ", 0), 0u) << said;
        EXPECT_NE(said.find(" files of the disc image cannot be used (\"map/map001w.dat\" is 1300 bytes long, where "
                            "a world map file has 1236): the game cannot go on where it needs one of them. Nothing "
                            "changed."),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.substr(path.begin, path.end - path.begin), bad);
        EXPECT_FALSE(relaunch_disc_change_due());
        EXPECT_STREQ(settings_get_string("disc.path"), "/discs/old.iso");
    }
}

// An image with many files the game cannot use is refused in a whole sentence: the
// first few are named and the rest counted, so that "Nothing changed." is never cut off.
TEST_F(ChangeDisc, AnImageWithManyBadFilesIsRefusedInAWholeSentence) {
    const std::string bad = dir_.file("bad.iso");
    std::vector<std::pair<std::string, std::vector<uint8_t>>> long_maps;
    for (int i = 1; i <= 40; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "map/map%03dw.dat", i);
        long_maps.push_back({name, std::vector<uint8_t>(1300, 0)});
    }
    write_disc(bad, {.extra_files = long_maps});
    setenv("PORT_DISC_DIALOG", bad.c_str(), 1);
    disc_change_begin(nullptr);
    char text[1600] = {};
    EXPECT_EQ(poll(text, sizeof text), -1) << text;
    const std::string said = text;
    EXPECT_NE(said.find("40 of the "), std::string::npos) << said;
    EXPECT_NE(said.find("(\"map/map001w.dat\" is 1300 bytes long, where a world map file has 1236; \"map/map002w.dat\" "
                        "is 1300 bytes long, where a world map file has 1236; \"map/map003w.dat\" is 1300 bytes long, "
                        "where a world map file has 1236; and 37 more, which --verify-disc names): the game cannot go "
                        "on where it needs one of them. Nothing changed."),
              std::string::npos)
        << said;
    EXPECT_STREQ(settings_get_string("disc.path"), "/discs/old.iso");
}

// A path typed where no dialog can be shown is taken as the dialog's answer would be,
// the blanks and quotes a shell's copy brings around it dropped, and checked before it
// is saved: an image the start would refuse, or one with a file the game cannot use,
// leaves disc.path as it was. A path is taken whole up to the longest the system
// opens, and a longer one is refused with its length; an empty one is none.
TEST_F(ChangeDisc, ATypedPathIsCheckedAndSavedAsAChosenOne) {
    const std::string chosen = dir_.file("qz.iso");
    write_disc(chosen);
    write_disc(dir_.file("jp.iso"), {.game_code = "GQWJ"});
    write_disc(dir_.file("cut-map.iso"), {.extra_files = {{"map/map001w.dat", std::vector<uint8_t>(1300, 0)}}});
    std::string longest = dir_.file("");
    while (longest.size() < kOsPathMax - 10) longest += "folder/";
    longest += std::string(kOsPathMax - longest.size(), 'a');
    ASSERT_EQ(longest.size(), kOsPathMax);
    const std::string too_long = longest + "b";
    const struct {
        std::string typed;
        int result;
        std::string says;  // a part of the answer
    } cases[] = {
        {chosen, 1, "Saved: the game starts with " + chosen},
        {"  \"" + chosen + "\" ", 1, "Saved: the game starts with " + chosen},
        {"'" + chosen + "'\n", 1, "Saved: the game starts with " + chosen},
        {dir_.file("jp.iso"), -1, "the Japanese version"},
        {dir_.file("cut-map.iso"), -1, "\"map/map001w.dat\" is 1300 bytes long, where a world map file has 1236"},
        {longest, -1, "Cannot open the game disc image: " + longest + " (the file does not exist"},
        {too_long, -1, "The path given is 4096 bytes long: this system opens no path longer than 4095 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 200));
        settings_set_string("disc.path", "/discs/old.iso");
        disc_change_typed(c.typed.c_str());
        ASSERT_TRUE(disc_change_pending());
        std::vector<char> text(kDiscVerifyMessageBytes);
        EXPECT_EQ(poll(text.data(), text.size()), c.result) << text.data();
        EXPECT_NE(std::string(text.data()).find(c.says), std::string::npos) << text.data();
        EXPECT_EQ(std::string(settings_get_string("disc.path")), c.result == 1 ? chosen : "/discs/old.iso");
    }
    disc_change_typed("  ");
    EXPECT_FALSE(disc_change_pending()) << "nothing typed, nothing to check";
}

// A file inside an image that opens but whose bytes do not read (a GCZ block that fails
// its checksum) is named with the library's reason, each fault one part of a sentence.
TEST(DiscFiles, AFileThatDoesNotReadIsNamedWithWhy) {
    using namespace platform::dvd::disc_image;
    TempDir dir;
    std::vector<uint8_t> bytes(0x10000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + (i >> 8) * 7 + 1);
    write_disc(dir.file("qz.iso"), {.extra_files = {{"movie/spoilt.dat", bytes}}});
    const std::vector<char> read = file_bytes(dir.file("qz.iso"));
    const std::vector<uint8_t> plain(read.begin(), read.end());
    const auto at = std::search(plain.begin(), plain.end(), bytes.begin(), bytes.end());
    ASSERT_NE(at, plain.end());
    constexpr uint32_t kBlock = 0x8000;
    std::string error;
    std::vector<uint8_t> gcz;
    ASSERT_TRUE(write_gcz(plain, kBlock, gcz, error)) << error;
    char message[600] = {};
    DiscFilesCheck whole;
    ASSERT_TRUE(write_image_file(dir.file("qz.gcz"), gcz, error)) << error;
    ASSERT_TRUE(disc_check_files(dir.file("qz.gcz").c_str(), &whole, message, sizeof message)) << message;
    EXPECT_TRUE(whole.faults.empty()) << whole.faults.front().path << " " << whole.faults.front().why;

    // The checksum of the file's first block spoilt (the table's blocks counted in the header).
    const size_t count = size_t(gcz[0x1C]) | size_t(gcz[0x1D]) << 8 | size_t(gcz[0x1E]) << 16 | size_t(gcz[0x1F]) << 24;
    const size_t block = size_t(at - plain.begin()) / kBlock;
    gcz[0x20 + 8 * count + 4 * block] ^= 0xFF;
    ASSERT_TRUE(write_image_file(dir.file("bad.gcz"), gcz, error)) << error;
    DiscFilesCheck check;
    ASSERT_TRUE(disc_check_files(dir.file("bad.gcz").c_str(), &check, message, sizeof message)) << message;
    ASSERT_EQ(check.faults.size(), 1u);
    EXPECT_EQ(check.faults[0].path, "movie/spoilt.dat");
    EXPECT_EQ(check.faults[0].why, "cannot be read past byte 0 of its 65536: The GCZ image is damaged: block " +
                                       std::to_string(block) + " fails its checksum");
    EXPECT_NE(disc_files_verdict(check).find("(\"movie/spoilt.dat\" " + check.faults[0].why + "): the game cannot go on"),
              std::string::npos)
        << disc_files_verdict(check);
}

// The answer marks where it names the chosen file, so that the menu breaks a path whose
// names hold blanks only between its folders; a refusal that names no file marks none.
TEST_F(ChangeDisc, TheAnswerMarksTheFileItNames) {
    std::filesystem::create_directories(dir_.file("My Discs"));
    const std::string chosen = dir_.file("My Discs/Talvor (USA) copy.iso"), missing = dir_.file("My Discs/gone x.iso");
    write_disc(chosen);
    write_disc(dir_.file("jp.iso"), {.game_code = "GQWJ"});
    const struct {
        std::string answer;
        int result;
        std::string named;  // "" when the message names no file
    } cases[] = {
        {chosen, 1, chosen},
        {missing, -1, missing},
        {dir_.file("jp.iso"), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        setenv("PORT_DISC_DIALOG", c.answer.c_str(), 1);
        disc_change_begin(nullptr);
        char text[400] = {};
        TextSpan path{7, 7};
        ASSERT_EQ(poll(text, sizeof text, &path), c.result) << text;
        EXPECT_EQ(std::string(text).substr(path.begin, path.end - path.begin), c.named) << text;
    }
}

}  // namespace
