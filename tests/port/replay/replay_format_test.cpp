/*
 * Builds replay files byte by byte in memory and checks what the readers make of them when they
 * are whole, cut short, damaged or too large. The File helper puts down the header and, unless
 * told not to, a description; records then go on in the order the test adds them, framed and
 * checksummed by put_record. That order matters, since the readers expect pad runs to follow one
 * another from tick 0 without a gap. Bytes go straight to replay_parse, or through a temporary
 * file to the readers that take a path, and the damage cases hold the parser and the summary
 * reader to the same sentences.
 */
#include "port/src/replay/replay_format.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "port/src/replay/replay_names.h"
#include "tests/support/run_program.h"

namespace {

// The fields lie in the order the reader takes them: role 1, input delay 3, a 16-bit 2, boot frame
// 12, the start time, then the build and both names. AWholeFileReadsBack compares against these
// values, so a change here must be made there too.
std::vector<uint8_t> description() {
    ReplayBuffer d;
    d.put_u8(1);
    d.put_u8(3);
    d.put_u16(2);
    d.put_u32(12);
    d.put_u64(1'700'000'000);
    d.put_text8("v0.1.0");
    d.put_text8(std::string(40, 'A'));  // longer than the name field
    d.put_text8("Bert");
    return d.bytes();
}

// A file: the header, a description, then the given records.
struct File {
    ReplayBuffer b;
    // Pass false to get the header alone, for a test that writes its own description or wants
    // none.
    File(bool describe = true) {
        b.put_header();
        if (describe) record(ReplayRecordType::Description, description());
    }
    size_t record(ReplayRecordType type, const std::vector<uint8_t>& data) {
        // Taken before the append, so it is the offset of the record's type byte. The damage cases
        // use it both to reach into the record and to work out the byte their expected error
        // names.
        const size_t at = b.bytes().size();
        EXPECT_TRUE(b.put_record(type, data.data(), data.size()));
        return at;
    }
    // Covers ticks first to first + count - 1. The two pads differ only in their error, 0 and -1,
    // so a reader that mixed them up or lost the sign would be noticed. Nothing is checked here,
    // so that a test can write an empty run or one that leaves a gap.
    size_t pad_run(uint32_t first, uint16_t count) {
        ReplayBuffer d;
        d.put_u32(first);
        d.put_u16(count);
        online::LockstepPad pad{};
        pad.buttons = 0x100;
        d.put_pad(pad);
        pad.error = -1;
        d.put_pad(pad);
        return record(ReplayRecordType::PadRun, d.bytes());
    }
    // Gives an empty string on success and the reader's sentence on failure, so comparing with ""
    // prints the reason when a test fails.
    std::string parse(ReplayData* out) const {
        std::string error;
        return replay_parse(b.bytes().data(), b.bytes().size(), out, error) ? "" : error;
    }
};

TEST(ReplayFormat, Crc32IsZlibsAndContinues) {
    // 0xCBF43926 is the standard CRC-32 check value for these nine digits. The first argument is
    // the sum so far: no bytes leave it as it was, and feeding "1234" and then "56789" must equal
    // one pass over the whole.
    EXPECT_EQ(replay_crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(replay_crc32(0x1234, "", 0), 0x1234u);
    EXPECT_EQ(replay_crc32(replay_crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

// The length field holds 16 bits: a longer record would be framed with a wrapped length.
TEST(ReplayFormat, ARecordLongerThanItsLengthFieldIsNotWritten) {
    const std::vector<uint8_t> data(65536, 0x5A);
    ReplayBuffer b;
    EXPECT_FALSE(b.put_record(ReplayRecordType::GameCheck, data.data(), data.size()));
    // A refused record must leave no part of its frame behind, or whatever is appended next would
    // be misread.
    EXPECT_TRUE(b.bytes().empty());
    ASSERT_TRUE(b.put_record(ReplayRecordType::GameCheck, data.data(), data.size() - 1));
    // The frame is one type byte and two length bytes before the data and a four-byte check after
    // it, seven bytes in all.
    EXPECT_EQ(b.bytes().size(), 3u + 65535u + 4u);
}

TEST(ReplayFormat, AWholeFileReadsBack) {
    File f;
    f.pad_run(0, 10);
    f.pad_run(10, 5);
    ReplayBuffer stage;
    stage.put_u32(3);
    stage.put_u16(1);
    stage.put_u8(0);
    stage.put_u32(0xABCD);
    // One bit for each team: 2 sets only bit 1, so a single team text follows and it fills
    // team[1], while team[0] keeps its empty marshal.
    stage.put_u8(2);
    stage.put_text8("1@30; 1@30+5, 8@30, 3@30");
    f.record(ReplayRecordType::Stage, stage.bytes());
    ReplayBuffer series;
    series.put_u32(15);
    for (uint8_t b : {1, 0, 255, 2, 0}) series.put_u8(b);
    series.put_u8(0);
    series.put_text8("Anna wins 2-0");
    f.record(ReplayRecordType::SeriesOver, series.bytes());
    // A type the reader does not know. Its length still tells where the next record starts, so the
    // End after it must be found.
    f.record(static_cast<ReplayRecordType>(127), {1, 2, 3});
    ReplayBuffer end;
    end.put_u32(15);
    end.put_text8("the series is over");
    f.record(ReplayRecordType::End, end.bytes());

    ReplayData d;
    ASSERT_EQ(f.parse(&d), "");
    EXPECT_EQ(d.role, 1u);
    EXPECT_EQ(d.input_delay, 3u);
    EXPECT_EQ(d.boot_frame, 12u);
    EXPECT_EQ(d.build, "v0.1.0");
    EXPECT_EQ(d.player1, std::string(23, 'A')) << "a long name keeps 23 bytes";
    EXPECT_EQ(d.player2, "Bert") << "and the fields after it are still read";
    ASSERT_EQ(d.pad_runs.size(), 2u);
    EXPECT_EQ(d.pad_runs[1].pads[0].buttons, 0x100);
    EXPECT_EQ(d.pad_runs[1].pads[1].error, -1);
    // The runs cover ticks 0 to 9 and 10 to 14, so the end is one past the last tick with input.
    EXPECT_EQ(d.input_end_tick, 15u);
    ASSERT_EQ(d.events.size(), 2u) << "the unknown record is passed over";
    EXPECT_EQ(d.events[0].team[1].monster[0].cards[0], 5);
    EXPECT_EQ(d.events[0].team[0].marshal, kVersusNoMarshal) << "a team not flagged stays empty";
    EXPECT_EQ(d.series_text, "Anna wins 2-0");
    EXPECT_TRUE(d.has_end);
    EXPECT_EQ(d.end_reason, "the series is over");
    EXPECT_FALSE(d.truncated);

    // Cut anywhere inside the last record: everything before it is kept.
    const std::vector<uint8_t> whole = f.b.bytes();
    // The End record is 30 bytes long: 7 of frame, 4 of tick and 19 of text (a length byte and 18
    // characters). Cuts of 1 to 29 bytes leave at least one byte of it. A cut of 30 would end the
    // file on a record boundary, which does not count as truncated.
    for (size_t cut = 1; cut < 7 + 4 + 19; ++cut) {
        std::string error;
        ReplayData part;
        ASSERT_TRUE(replay_parse(whole.data(), whole.size() - cut, &part, error)) << cut << ": " << error;
        EXPECT_TRUE(part.truncated) << cut;
        EXPECT_FALSE(part.has_end) << cut;
        EXPECT_EQ(part.events.size(), 2u) << cut;
    }
}

// A forfeit says whether the session took it as before the round's verdict; one recorded
// before that byte was written reads as a forfeit that took the verdict into account.
TEST(ReplayFormat, AForfeitReadsWhetherItCameBeforeTheVerdict) {
    // The data is a little-endian 32-bit tick (7, 0, 0, 0 is tick 7), the player, the reason and,
    // in the longer form, the verdict byte. The six-byte form must stay readable, so the reader
    // may not demand the seventh.
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        bool before_verdict;
    } cases[] = {
        {"an older forfeit", {7, 0, 0, 0, 1, 2}, false},
        {"a forfeit that took the verdict into account", {7, 0, 0, 0, 1, 2, 0}, false},
        {"a forfeit before the verdict", {7, 0, 0, 0, 1, 2, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        File f;
        f.record(ReplayRecordType::Forfeit, c.data);
        ReplayData d;
        ASSERT_EQ(f.parse(&d), "");
        ASSERT_EQ(d.events.size(), 1u);
        EXPECT_EQ(d.events[0].tick, 7u);
        EXPECT_EQ(d.events[0].player, 1);
        EXPECT_EQ(d.events[0].reason, 2);
        EXPECT_EQ(d.events[0].before_verdict, c.before_verdict);
    }
}

// A name or a series line longer than the reader keeps is cut between two characters,
// and a series line as long as the recorder writes one is read whole.
TEST(ReplayFormat, LongTextsAreCutBetweenCharacters) {
    // Two and three bytes in UTF-8, so a limit counted in bytes can fall inside either one.
    const std::string eacute = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    // As the recorder writes it at its longest: two names of 23 bytes, the longest reason.
    const std::string names_23 = std::string(21, 'a') + eacute;
    // 107 bytes: 23 for each name, 11 for the score part and 50 for the reason. The check below
    // fails if the reader's limit ever drops under what the recorder can write.
    const std::string longest = names_23 + " wins 2-1; " + names_23 + " lost the connection after the last round's result";
    ASSERT_LE(longest.size(), kReplaySeriesTextMax);
    const struct {
        std::string name, series;
        std::string name_kept, series_kept;
    } cases[] = {
        {std::string(22, 'a') + eacute, longest, std::string(22, 'a'), longest},
        {std::string(21, 'b') + euro, std::string(118, 'x') + eacute, std::string(21, 'b'), std::string(118, 'x')},
        {names_23, "Anna wins 2-0", names_23, "Anna wins 2-0"},
    };
    // A name keeps at most 23 bytes. 22 letters and the two-byte character make 24, so the whole
    // character goes and 22 bytes stay; 21 letters and the three-byte one also make 24, and 21
    // stay; 21 and two make exactly 23 and nothing is lost. The 120-byte series line likewise
    // drops its last character and keeps 118.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File f(false);
        ReplayBuffer d;
        d.put_u8(0);
        d.put_u8(2);
        d.put_u16(2);
        d.put_u32(0);
        d.put_u64(1'700'000'000);
        d.put_text8("v0.1.0");
        d.put_text8(c.name);
        d.put_text8("Bert");
        f.record(ReplayRecordType::Description, d.bytes());
        ReplayBuffer series;
        series.put_u32(15);
        for (uint8_t b : {1, 0, 255, 2, 0}) series.put_u8(b);
        series.put_u8(0);
        series.put_text8(c.series);
        f.record(ReplayRecordType::SeriesOver, series.bytes());
        ReplayData out;
        ASSERT_EQ(f.parse(&out), "");
        EXPECT_EQ(out.player1, c.name_kept);
        EXPECT_EQ(out.player2, "Bert");
        EXPECT_EQ(out.series_text, c.series_kept);
    }
}

TEST(ReplayFormat, DamageIsNamed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    test_support::TempDir dir;
    std::vector<Case> cases;
    {
        File f(false);
        // The header alone with one byte changed.
        const auto changed = [&f](size_t at, uint8_t value) {
            std::vector<uint8_t> bytes = f.b.bytes();
            bytes[at] = value;
            return bytes;
        };
        cases.push_back({"header only", f.b.bytes(), "The replay file is damaged (it has no description)."});
        cases.push_back({"magic", changed(0, 'X'), "This is not a replay file."});
        cases.push_back({"format 3", changed(8, 3),
                         "This replay is in format 3; this program reads format 2. It was made by a newer version of "
                         "the game."});
        // Format 1's effects drew from the battle rules' generator, so its rounds would play apart.
        cases.push_back({"format 1", changed(8, 1),
                         "This replay is in format 1; this program reads format 2. It was made by an older version of "
                         "the game."});
        cases.push_back({"format 0", changed(8, 0),
                         "This replay is in format 0; this program reads format 2. It was made by an older version of "
                         "the game."});
        cases.push_back({"header size", changed(10, 17), "The replay file is damaged (its header)."});
    }
    {
        File f;
        f.pad_run(0, 10);
        const size_t at = f.pad_run(20, 10);
        (void)at;
        cases.push_back({"jump", f.b.bytes(), "The replay file is damaged (the inputs jump from tick 10 to tick 20)."});
    }
    {
        File f;
        // The run starts at the tick expected next, yet it is refused because it holds no ticks;
        // the sentence for a jump serves here too, naming tick 0 twice.
        f.pad_run(0, 0);
        cases.push_back({"empty run", f.b.bytes(), "The replay file is damaged (the inputs jump from tick 0 to tick 0)."});
    }
    {
        File f;
        f.pad_run(5, 1);
        cases.push_back({"late start", f.b.bytes(), "The replay file is damaged (the inputs jump from tick 0 to tick 5)."});
    }
    {
        File f;
        const size_t at = f.pad_run(0, 10);
        std::vector<uint8_t> changed = f.b.bytes();
        // Offset 3 is the first data byte, so this flips a bit in the data and leaves type and
        // length alone. The record is still framed correctly and only its check can tell.
        changed[at + 4] ^= 1;
        cases.push_back({"changed data", changed,
                         "The replay file is damaged (a record at byte " + std::to_string(at) +
                             " does not match its check)."});
        std::vector<uint8_t> retyped = f.b.bytes();
        // The check covers the type byte as well as the data, so a record cannot turn into one of
        // another kind unnoticed.
        retyped[at] = 6;
        cases.push_back({"changed type", retyped,
                         "The replay file is damaged (a record at byte " + std::to_string(at) +
                             " does not match its check)."});
    }
    {
        File f;
        // put_record gives these three bytes a valid check, so the refusal comes from reading the
        // fields: a round start needs six bytes, as in the cases further down.
        f.record(ReplayRecordType::RoundStart, {1, 0, 0});
        cases.push_back({"short", f.b.bytes(), "The replay file is damaged (a record of type 4 is too short)."});
    }
    {
        File f;
        ReplayBuffer stage;
        stage.put_u32(0);
        stage.put_u16(1);
        stage.put_u8(0);
        stage.put_u32(0);
        stage.put_u8(1);
        stage.put_text8("1@30; 1@30");
        f.record(ReplayRecordType::Stage, stage.bytes());
        cases.push_back({"team", f.b.bytes(),
                         "The replay file is damaged (a team: team '1@30; 1@30': three monsters after the marshal (',' "
                         "expected))."});
    }
    {
        // Runs of 65,535 ticks reach the last 32-bit tick after 65,537 of them.
        File f;
        // The last run, i = 65537, starts at 65537 * 65535 = 4294967295. That still fits in 32
        // bits, so there is no jump to report; it is the run's length that goes past the last
        // tick.
        for (uint32_t i = 0; i < 65538; ++i) f.pad_run(i * 65535u, 65535);
        cases.push_back({"tick wrap", f.b.bytes(), "The replay file is damaged (the inputs run past tick 4294967295)."});
    }
    {
        File f;
        // The <= writes one event more than the limit, the smallest file that must be refused.
        for (size_t i = 0; i <= kReplayMaxEvents; ++i) f.record(ReplayRecordType::RoundStart, {0, 0, 0, 0, 1, 0});
        cases.push_back({"too many events", f.b.bytes(),
                         "The replay file is damaged (it holds more than 262144 events, more than a recording makes)."});
    }
    for (const Case& c : cases) {
        ReplayData d;
        // Filled beforehand to show that a failed read clears the caller's data. It is filled
        // again before the second reader, because the first has emptied it.
        d.build = "left over";
        std::string error;
        EXPECT_FALSE(replay_parse(c.bytes.data(), c.bytes.size(), &d, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(d.build.empty()) << c.what << ": nothing is kept of a file that fails";

        // The list's reader refuses the same files with the same sentences.
        const std::string path = dir.file("damaged.qzreplay");
        test_support::write_text_file(path, std::string(c.bytes.begin(), c.bytes.end()));
        d.build = "left over";
        EXPECT_FALSE(replay_read_summary(path.c_str(), &d, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(d.build.empty()) << c.what;
    }
}

TEST(ReplayFormat, TheListsReaderKeepsOnlyWhatTheListShows) {
    test_support::TempDir dir;
    File f;
    f.record(ReplayRecordType::GameCheck, std::vector<uint8_t>(500, 'm'));
    // 40 runs of 30 ticks make 1200, with a hash check on the last tick of each run (29, 59 and so
    // on), much as a real recording interleaves them.
    for (uint32_t i = 0; i < 40; ++i) {
        f.pad_run(i * 30, 30);
        ReplayBuffer hash;
        hash.put_u32(i * 30 + 29);
        for (int b = 0; b < 33; ++b) hash.put_u8(0);
        f.record(ReplayRecordType::HashCheck, hash.bytes());
    }
    for (uint32_t tick : {100u, 700u}) {
        ReplayBuffer desync;
        desync.put_u32(tick);
        desync.put_u64(1);
        desync.put_u64(2);
        desync.put_text8("x.desync.txt");
        f.record(ReplayRecordType::Desync, desync.bytes());
    }
    ReplayBuffer end;
    end.put_u32(1200);
    end.put_text8("the lockstep ended");
    f.record(ReplayRecordType::End, end.bytes());
    const std::vector<uint8_t> whole = f.b.bytes();
    const std::string path = dir.file("a.qzreplay");
    // Dropping three bytes breaks the four-byte check of the End record, so the summary must
    // report a truncated file with no end.
    test_support::write_text_file(path, std::string(whole.begin(), whole.end() - 3));

    ReplayData d;
    std::string error;
    ASSERT_TRUE(replay_read_summary(path.c_str(), &d, error)) << error;
    EXPECT_EQ(d.player2, "Bert");
    EXPECT_EQ(d.build, "v0.1.0");
    // Comes from the pad runs, since the End record is cut: the summary reader follows them to
    // count ticks but does not keep them.
    EXPECT_EQ(d.input_end_tick, 1200u);
    EXPECT_TRUE(d.pad_runs.empty());
    EXPECT_TRUE(d.hash_checks.empty());
    EXPECT_TRUE(d.game_check.empty());
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0].tick, 700u) << "the last desync is the one the list names";
    EXPECT_TRUE(d.truncated);
    EXPECT_FALSE(d.has_end);
}

// Run in a child whose address space is capped, so that the events cannot be had.
void parse_under_a_memory_cap(const std::vector<uint8_t>& bytes) {
    // The first number in statm is the size of the process's address space in pages. The cap is
    // that size plus 8 MiB, so it has to be measured here, after the file's bytes are already in
    // memory.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    // Exit code 3 means the cap could not be set up; 1 means the parser did something other than
    // report that memory ran out. Only 0 passes the test.
    if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(3);
    std::fclose(statm);
    const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8u << 20);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    ReplayData d;
    std::string error;
    const int read = replay_parse(bytes.data(), bytes.size(), &d, error);
    std::fprintf(stderr, "read %d: %s\n", read, error.c_str());
    std::_Exit(read == 0 && error == "out of memory" ? 0 : 1);
}

TEST(ReplayFormat, AnAllocationThatFailsIsRefusedAsOutOfMemory) {
    File f;
    // 200,000 events stay below the limit of 262,144, so the parser cannot refuse the file for its
    // event count before memory runs out.
    for (size_t i = 0; i < 200000; ++i) f.record(ReplayRecordType::RoundStart, {0, 0, 0, 0, 1, 0});
    const std::vector<uint8_t> bytes = f.b.bytes();
    EXPECT_EXIT(parse_under_a_memory_cap(bytes), ::testing::ExitedWithCode(0), "read 0: out of memory");
}

TEST(ReplayFormat, FilesAreReadWhole) {
    test_support::TempDir dir;
    File f;
    f.pad_run(0, 3);
    const std::string path = dir.file("a.qzreplay");
    test_support::write_text_file(path, std::string(f.b.bytes().begin(), f.b.bytes().end()));
    ReplayData d;
    std::string error;
    ASSERT_TRUE(replay_read_file(path.c_str(), &d, error)) << error;
    EXPECT_EQ(d.input_end_tick, 3u);
    EXPECT_FALSE(replay_read_file(dir.file("none").c_str(), &d, error));
    EXPECT_EQ(error, "The replay file " + dir.file("none") + " could not be opened.");
    EXPECT_FALSE(replay_read_file(dir.path().c_str(), &d, error));
    EXPECT_EQ(error, dir.path() + " is a folder, not a replay file.");
    // A pipe nobody writes to is refused before it is opened, which would wait for ever.
    const std::string fifo = dir.file("pipe.qzreplay");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(replay_read_file(fifo.c_str(), &d, error));
    EXPECT_EQ(error, fifo + " is not a regular file (a pipe, a device or a socket), not a replay file.");

    ReplayBuffer big;
    // In a 16-bit length field 70,000 would wrap to 4,464, so the record must be refused whole.
    std::vector<uint8_t> data(70000);
    EXPECT_FALSE(big.put_record(ReplayRecordType::GameCheck, data.data(), data.size()));
    EXPECT_TRUE(big.bytes().empty());
}

}  // namespace
