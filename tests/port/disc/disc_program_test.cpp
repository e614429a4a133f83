// talvor_qz with small disc images: the disc lines of a start, the refusal of a disc
// of another region and the --verify-disc tool mode, each with its exit code. Runs
// that start the SDK layer open their window on a private Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_writer.h"

#include "tests/support/disc_error_run.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"
#include "tools/testdisc/test_disc.h"

namespace {

using disc_test::write_disc;
using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::run_program;
using test_support::TempDir;

class DiscProgram : public test_support::ProgramTest {
protected:
    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 60;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};
TALVOR_PROGRAM_SUITE(DiscProgram);

TEST_F(DiscProgram, TheUsaDiscStartsTheGameAndOthersAreRefused) {
    write_disc(dir_.file("qz.iso"));
    write_disc(dir_.file("eu.iso"), {.game_code = "GQWP"});

    ProgramResult good = run({"--frames", "3", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_TRUE(contains(good.out, "[disc] " + dir_.file("qz.iso") + " (from the command line (--disc))\n"))
        << good.out;

    ProgramOptions env;
    env.env_set.emplace("TALVOR_DISC", dir_.file("eu.iso"));
    ProgramResult refused = run({"--frames", "3"}, env);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(contains(refused.err, "This disc is GQWPZ9, the European version; only the USA version (GQWEZ9) is "
                                      "supported.\n"))
        << refused.err;
    EXPECT_FALSE(contains(refused.out, "[disc] " + dir_.file("eu.iso"))) << "a refused image is not remembered";
}

TEST_F(DiscProgram, AnInteractiveStartTakesTheDialogsAnswerAndSavesIt) {
    write_disc(dir_.file("qz.iso"));
    ProgramOptions options;
    options.env_set.emplace("PORT_DISC_DIALOG", dir_.file("qz.iso"));
    ProgramResult r = run({"--frames", "3"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[disc] " + dir_.file("qz.iso") + " (from picked at this start (saved as disc.path))\n"
                                "[disc] disc.path = " + dir_.file("qz.iso") + " (written to " +
                                dir_.file("data") + "/talvor_qz.ini)\n"))
        << r.out;

    ProgramResult next = run({"--frames", "3"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_TRUE(contains(next.out, "[disc] " + dir_.file("qz.iso") + " (from the setting disc.path)\n")) << next.out;
}

// Without a retail digest to compare with, the verdict is a code of its own that
// blames no image; the digests go to the hash cache, so that the mod manager's
// check of the same image needs no second pass.
TEST_F(DiscProgram, VerifyDiscReportsTheHeaderAndStoresTheDigests) {
    write_disc(dir_.file("qz.iso"));
    write_disc(dir_.file("eu.iso"), {.game_code = "GQWP"});
    ProgramResult usa = run({"--verify-disc", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(usa.exit_code, 6) << usa.err;
    EXPECT_TRUE(contains(usa.out, "[disc] header: GQWEZ9 (the USA version)\n"))
        << usa.out;
    EXPECT_TRUE(contains(usa.out, "[disc] the start-up checks pass: header, file table and game data\n[disc] the files "
                                  "pass their checks: "))
        << usa.out;
    EXPECT_TRUE(contains(usa.out, " of them of the size the game knows\n[disc] verify: 100%\n[disc] SHA-256 ")) << usa.out;
    EXPECT_TRUE(contains(usa.out, "[disc] verify: NOT COMPARED: The disc image was read to the end (SHA-1 ")) << usa.out;
    EXPECT_FALSE(contains(usa.out, "Warning")) << usa.out;
    const size_t sha_at = usa.out.find("[disc] SHA-256 ");
    ASSERT_NE(sha_at, std::string::npos);
    const std::string sha256 = usa.out.substr(sha_at + 15, 64);
    const std::string cache = test_support::read_text_file(dir_.file("data/cache/hash_cache.txt"));
    EXPECT_TRUE(contains(cache, dir_.file("qz.iso"))) << cache;
    EXPECT_TRUE(contains(cache, sha256)) << cache;

    // Verifying comes before dumping: with both asked for, nothing is dumped.
    ProgramResult both = run({"--verify-disc", "--dump-data", dir_.file("out"), "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(both.exit_code, 6) << both.err;
    EXPECT_TRUE(contains(both.out, "[disc] verify: NOT COMPARED: ")) << both.out;
    EXPECT_FALSE(contains(both.out, "[mods] wrote")) << both.out;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out")));

    // The start refuses another region, so the verify does too, after the digest.
    ProgramResult eu = run({"--verify-disc", "--disc", dir_.file("eu.iso")});
    EXPECT_EQ(eu.exit_code, 1);
    EXPECT_TRUE(contains(eu.out, "[disc] header: GQWPZ9\n[disc] This disc is GQWPZ9, the European version")) << eu.out;
    EXPECT_TRUE(contains(eu.out, "[disc] SHA-256 ")) << eu.out;
    EXPECT_FALSE(contains(eu.out, "NOT COMPARED")) << "a refused image is not just \"not compared\": " << eu.out;
    const std::vector<std::string> eu_lines = test_support::lines_of(eu.err);
    ASSERT_FALSE(eu_lines.empty());
    EXPECT_TRUE(contains(eu_lines.back(), "[disc] verify: REFUSED: The disc image was read to the end (SHA-1 ")) << eu.err;
    EXPECT_TRUE(contains(eu_lines.back(), " bytes), but the game refuses it: This disc is GQWPZ9, the European "
                                          "version; only the USA version (GQWEZ9) is supported."))
        << eu.err;

    ProgramResult missing = run({"--verify-disc", "--disc", dir_.file("gone.iso")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "Cannot open the game disc image: " + dir_.file("gone.iso") +
                               " (the file does not exist or cannot be read).\n");
}

// A cut image, a folder or an archive is refused by the start; the verify runs the
// same checks, so it says the start's sentence and ends with 1, its last line saying
// that the image is refused and why though its digest is read and printed, and the
// dump refuses it with the same sentence. A whole CISO passes both, and its digests
// are the plain image's.
TEST_F(DiscProgram, VerifyAndDumpRefuseACutOrOddImageWithTheStartsSentence) {
    write_disc(dir_.file("whole.iso"));
    std::ifstream in(dir_.file("whole.iso"), std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 0x440u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    const size_t fst_offset = platform::load_be32(bytes + 0x424);
    const size_t fst_bytes = platform::load_be32(bytes + 0x428);
    ASSERT_LT(fst_offset + fst_bytes, image.size() - 0x20) << "the files lie behind the file table";

    // The same image as a CISO: its stored blocks follow its block map.
    std::vector<uint8_t> ciso;
    std::string error;
    ASSERT_TRUE(platform::dvd::disc_image::write_ciso(std::vector<uint8_t>(image.begin(), image.end()), 0x8000, ciso,
                                                      error))
        << error;
    const std::vector<char> ciso_bytes(ciso.begin(), ciso.end());

    // An extracted disc's folder, and the image packed in a ZIP archive.
    ASSERT_TRUE(std::filesystem::create_directories(dir_.file("extracted/sys")));
    std::vector<char> zip = {'P', 'K', 3, 4};
    zip.resize(0x100, 0);

    // And a pipe, which a reader that opens it waits on for a writer.
    ASSERT_EQ(mkfifo(dir_.file("pipe.iso").c_str(), 0600), 0);

    struct Cut {
        const char* name;
        const std::vector<char>* file;   // null: the path named next
        size_t bytes;
        const char* sentence;  // a part of the start's refusal
        const char* path = "cut.iso";
    };
    const Cut cuts[] = {
        {"inside the header", &image, 0x200, "it is not a disc image this program can read"},
        {"inside the main.dol", &image, platform::load_be32(bytes + 0x420) + 0x100, "places main.dol"},
        {"inside the file table", &image, fst_offset + fst_bytes / 2, "places the file table"},
        {"inside the last file's data", &image, image.size() - 0x20, "lies past the end of the image"},
        {"a CISO inside its data", &ciso_bytes, ciso_bytes.size() / 2, "The CISO image is truncated"},
        // Its last stored block ends with the image: a cut there cuts the last file.
        {"a CISO inside its last stored block", &ciso_bytes, ciso_bytes.size() - 0x10, "lies past the end of the image"},
        {"a folder", nullptr, 0, "extracted is a folder. This program plays disc images", "extracted"},
        {"a pipe", nullptr, 0, "pipe.iso is a pipe, a device or a socket, not a file.", "pipe.iso"},
        {"a ZIP archive", &zip, zip.size(), "The file is a ZIP archive: unpack the disc image from it first."},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const std::string path = dir_.file(cut.path);
        if (cut.file)
            std::ofstream(path, std::ios::binary | std::ios::trunc).write(cut.file->data(), std::streamsize(cut.bytes));

        ProgramResult start = run({"--frames", "3", "--disc", path});
        EXPECT_EQ(start.exit_code, 1);
        const std::vector<std::string> start_lines = test_support::lines_of(start.err);
        ASSERT_FALSE(start_lines.empty());
        const std::string& refusal = start_lines.front();
        EXPECT_TRUE(contains(refusal, cut.sentence)) << start.err;

        ProgramResult verify = run({"--verify-disc", "--disc", path});
        EXPECT_EQ(verify.exit_code, 1) << verify.out;
        EXPECT_FALSE(contains(verify.out, "the start-up checks pass")) << verify.out;
        // Its last line is the refusal, after the digest when the image was read.
        const std::vector<std::string> verify_lines = test_support::lines_of(verify.err);
        ASSERT_FALSE(verify_lines.empty());
        EXPECT_TRUE(contains(verify_lines.back(), refusal)) << verify.err;
        EXPECT_EQ(count(verify.out + verify.err, refusal), 1u) << "the refusal is said once:\n" << verify.out << verify.err;
        if (contains(verify.out, "[disc] SHA-256 ")) {
            EXPECT_EQ(verify_lines.back().rfind("[disc] verify: REFUSED: The disc image was read to the end (SHA-1 ", 0),
                      0u)
                << verify.err;
        }
        EXPECT_FALSE(contains(verify.out, "NOT COMPARED")) << verify.out;

        ProgramResult dump = run({"--dump-data", dir_.file("dump"), "--disc", path});
        EXPECT_EQ(dump.exit_code, 1) << dump.out;
        EXPECT_TRUE(contains(dump.err, refusal)) << dump.err;
        EXPECT_FALSE(std::filesystem::exists(dir_.file("dump")));
    }

    // Whole, the CISO passes as the plain image does, with the plain image's digests.
    const std::string whole_ciso = dir_.file("whole.ciso");
    std::ofstream(whole_ciso, std::ios::binary | std::ios::trunc).write(ciso_bytes.data(), std::streamsize(ciso.size()));
    std::vector<std::string> digests;
    for (const std::string& path : {dir_.file("whole.iso"), whole_ciso}) {
        SCOPED_TRACE(path);
        ProgramResult whole = run({"--verify-disc", "--disc", path});
        EXPECT_EQ(whole.exit_code, 6) << whole.err;
        EXPECT_TRUE(contains(whole.out, "[disc] the start-up checks pass: header, file table and game data\n"))
            << whole.out;
        EXPECT_EQ(whole.err, "");
        const size_t sha256 = whole.out.find("[disc] SHA-256 "), sha1 = whole.out.find("(SHA-1 ");
        ASSERT_NE(sha256, std::string::npos) << whole.out;
        ASSERT_NE(sha1, std::string::npos) << whole.out;
        digests.push_back(whole.out.substr(sha256, whole.out.find('\n', sha256) - sha256) + " " +
                          whole.out.substr(sha1, whole.out.find(')', sha1) - sha1));
    }
    EXPECT_EQ(digests[1], digests[0]);
    EXPECT_TRUE(contains(digests[0], "(" + std::to_string(image.size()) + " bytes)")) << digests[0];
    ProgramResult start = run({"--frames", "3", "--disc", whole_ciso});
    EXPECT_EQ(start.exit_code, 0) << start.err;
}

// A CISO keeps its last block whole, so one that ends on a block's edge may hold its
// writer's padding: its digest line says that such a digest may be over the padded
// size, so that a player does not compare it with a plain image's. One whose last
// block ends short, and a plain image, tell their end, and their lines say nothing more.
TEST_F(DiscProgram, VerifyDiscSaysWhenACisosDigestMayBeOverItsWritersPadding) {
    constexpr uint64_t kWholeBlocks = 0x400000, kBlock = 0x8000;
    const struct {
        const char* name;
        uint64_t image_bytes;
        bool ciso;
        bool note;
    } cases[] = {
        {"whole.ciso", kWholeBlocks, true, true},
        {"short.ciso", kWholeBlocks + 0x800, true, false},
        {"whole.iso", kWholeBlocks, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(c.name);
        write_disc(path, {.image_bytes = c.image_bytes});
        if (c.ciso) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            std::vector<uint8_t> ciso;
            std::string error;
            ASSERT_TRUE(platform::dvd::disc_image::write_ciso(plain, kBlock, ciso, error)) << error;
            ASSERT_TRUE(platform::dvd::disc_image::write_image_file(path, ciso, error)) << error;
        }
        ProgramResult r = run({"--verify-disc", "--disc", path});
        EXPECT_EQ(r.exit_code, 6) << r.out << r.err;
        const size_t at = r.out.find("[disc] SHA-256 ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at + 15 + 64, r.out.find('\n', at) - at - 15 - 64);
        const std::string bytes = " (" + std::to_string(c.image_bytes) + " bytes";
        if (c.note)
            EXPECT_EQ(line, bytes + "; the CISO image ends on a whole block of 32768 bytes, and a CISO does not say "
                                    "where the disc ends in it: if its writer padded that block, this digest is over "
                                    "the padded size, not the plain image's, and a plain image's digest differs)");
        else
            EXPECT_EQ(line, bytes + ")");
    }
}

TEST_F(DiscProgram, TheTestDiscsGameDataPassesAndADamagedMainDolIsRefused) {
    write_disc(dir_.file("qz.iso"));
    ProgramResult good = run({"--frames", "3", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    // This build knows no retail digest, so it says so rather than judge the disc.
    EXPECT_TRUE(contains(good.out, "[doldata] the disc's main.dol (retail digest unknown in this build, SHA-1 "))
        << good.out;
    EXPECT_TRUE(contains(good.out,
                         "): 17 of 17 tables read, changed or not: unknown (no retail digest to compare with)\n"))
        << good.out;
    EXPECT_FALSE(contains(good.out, "fails its check")) << good.out;
    EXPECT_TRUE(contains(good.out, "[port] game_init\n")) << "the game data installed and the game started";

    testdisc::TestDol dol;
    dol.put8(0x80175540, 0x0F);  // monster 0: growth class 15
    write_disc(dir_.file("bad.iso"), {.main_dol = dol.dol()});
    const std::string verdict =
        "The game data on this disc image cannot be used: the table \"Monsters\" of its main.dol (0x80175540) fails "
        "its check: monster 0: growth class 15, energy 0 or speed 0 is out of range (0-11, 0-12, 0-4). Use an image of "
        "your own Talvor! The Marrowgate Kingdom disc (USA, GQWEZ9), unchanged or edited with the toolkit.\n";
    ProgramResult bad = run({"--frames", "3", "--disc", dir_.file("bad.iso")});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_TRUE(contains(bad.err, verdict)) << bad.err;
    EXPECT_FALSE(contains(bad.out, "[port] game_init")) << "a refused disc never reaches the game";
    // The verify runs the same check of the game data, whatever the digest says.
    ProgramResult verify = run({"--verify-disc", "--disc", dir_.file("bad.iso")});
    EXPECT_EQ(verify.exit_code, 1) << verify.out;
    EXPECT_TRUE(contains(verify.err, "), but the game refuses it: " + verdict)) << verify.err;
    EXPECT_EQ(count(verify.out + verify.err, verdict), 1u) << "said once: " << verify.out << verify.err;
    EXPECT_TRUE(contains(verify.out, "[disc] SHA-256 ")) << "the image is read to its end all the same: " << verify.out;

    ProgramResult dump = run({"--dump-data", dir_.file("dump"), "--disc", dir_.file("bad.iso")});
    EXPECT_EQ(dump.exit_code, 1);
    EXPECT_TRUE(contains(dump.err, verdict)) << dump.err;
    EXPECT_TRUE(contains(dump.out, "[mods] wrote nothing (no folder made): the disc's tables cannot be used\n"))
        << dump.out;
    EXPECT_FALSE(contains(dump.out, dir_.file("dump"))) << "the folder that was not made is not named";
    EXPECT_FALSE(std::filesystem::exists(dir_.file("dump")));

    // Without mods the dump is the disc's own tables only, and no list of what mods add.
    ProgramResult good_dump = run({"--dump-data", dir_.file("dump"), "--no-mods", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(good_dump.exit_code, 0) << good_dump.err;
    EXPECT_TRUE(contains(good_dump.out, "[mods] wrote 33 file(s) to " + dir_.file("dump") + "\n")) << good_dump.out;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("dump/new_content.toml")));
}

// Without a digest to compare with, the verify finds what the game would find: each
// file of the table that the game could not use is named, a mission script, terrain or
// world map file of another size (empty, cut or grown) too, a mission script the hub
// would stop in for good, a scenery archive that the
// game cannot lay out at its start with the game's own words, and the image is called
// damaged, with 1, after its digest; the whole test disc passes with 6 and its count.
TEST_F(DiscProgram, VerifyDiscNamesEachFileTheGameCannotUse) {
    const std::string good = dir_.file("good.iso");
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(good, error)) << error;
    ProgramResult whole = run({"--verify-disc", "--disc", good});
    EXPECT_EQ(whole.exit_code, 6) << whole.err;
    EXPECT_TRUE(contains(whole.out, "[disc] the files pass their checks: ")) << whole.out;
    EXPECT_TRUE(contains(whole.out, "[disc] verify: NOT COMPARED: ")) << whole.out;
    EXPECT_FALSE(contains(whole.err, "[disc] file ")) << whole.err;

    const struct {
        test_support::DiscFault fault;
        const char* says;
    } cases[] = {
        {{"map000W.dat", 1300}, "\"map000W.dat\" is 1300 bytes long, where a world map file has 1236"},
        {{"map000_map_000.dat", 40000}, "\"map000_map_000.dat\" is 40000 bytes long, where a terrain file has 41248"},
        {{"dbg.lsc", 0}, "\"dbg.lsc\" is 0 bytes long, where a mission script has 16688"},
        // Of the right size, but the hub would wait on its first command for good.
        {{.path = "a01.lsc", .zeroed = true},
         "\"a01.lsc\" is a mission script the hub cannot play: its command 0 (opcode 0) is no command the hub runs"},
        // Walked as the game lays out its scenery at its start.
        {{"Model/BATTLE06.MRG", 100000},
         "\"Model/BATTLE06.MRG\" cannot be laid out as the game lays out its scenery archives: member 3: archive "
         "says 176399 bytes but only 17440 were read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.path);
        const std::string iso = dir_.file("bad.iso");
        ASSERT_TRUE(test_support::write_disc_with_fault(c.fault, iso, &error)) << error;
        ProgramResult r = run({"--verify-disc", "--disc", iso});
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_TRUE(contains(r.err, std::string("[disc] file ") + c.says +
                                        ": the game cannot go on where it needs it\n"))
            << r.err;
        EXPECT_TRUE(contains(r.out, "[disc] SHA-256 ")) << "the image is read to its end all the same: " << r.out;
        EXPECT_FALSE(contains(r.out, "NOT COMPARED")) << "a damaged image is not just \"not compared\": " << r.out;
        const std::vector<std::string> lines = test_support::lines_of(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(contains(lines.back(), "[disc] verify: DAMAGED: The disc image was read to the end (SHA-1 "))
            << r.err;
        EXPECT_TRUE(contains(lines.back(), " bytes), but 1 of the ")) << r.err;
        EXPECT_TRUE(contains(lines.back(), std::string(" files of the disc image cannot be used (") + c.says +
                                               "): the game cannot go on where it needs one of them."))
            << r.err;
    }
}

// The Help page's Verify disc is the same check as --verify-disc: on the image the
// game runs from, its line says what the tool's last line says, word for word, a
// file the game cannot use named as the tool names it.
TEST_F(DiscProgram, TheHelpPagesVerifyDiscSaysWhatVerifyDiscSays) {
    std::string error;
    const struct {
        const char* what;
        test_support::DiscFault fault;  // an empty path: the whole test disc
        const char* verdict;
    } cases[] = {
        {"the whole test disc", {"", -1}, "[disc] verify: NOT COMPARED: "},
        {"a world map file cut", {"map000W.dat", 1300}, "[disc] verify: DAMAGED: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string iso = dir_.file("checked.iso");
        if (c.fault.path.empty()) {
            ASSERT_TRUE(testdisc::write_test_disc(iso, error)) << error;
        } else {
            ASSERT_TRUE(test_support::write_disc_with_fault(c.fault, iso, &error)) << error;
        }
        ProgramResult tool = run({"--verify-disc", "--disc", iso});
        const std::vector<std::string> tool_lines = test_support::lines_of(tool.out + tool.err);
        std::string said;
        for (const std::string& line : tool_lines)
            if (line.rfind(c.verdict, 0) == 0) said = line;
        ASSERT_FALSE(said.empty()) << tool.out << tool.err;

        ProgramOptions options;
        options.ready = [](const ProgramResult& so_far) { return contains(so_far.out, "[disc] verify: "); };
        ProgramResult page = run({"--disc", iso, "--menu-script", "20:tab=help,40:disc=verify"}, options);
        ASSERT_TRUE(page.ready) << page.out << page.err;
        EXPECT_TRUE(contains(page.out, said + "\n")) << said << "\n" << page.out;
        EXPECT_FALSE(contains(page.out, "That says nothing against the image") && c.fault.path.size())
            << page.out;
    }
}

}  // namespace
