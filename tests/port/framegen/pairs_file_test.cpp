// pairs.bin as the flight recorder writes it and --framegen-offline reads and
// re-pairs it: round trips, version 1, damaged files and the re-pairing rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "port/src/flight/pairs_file.h"
#include "port/src/framegen/offline.h"
#include "tests/support/failing_disk.h"
#include "tests/support/run_program.h"

namespace {

// Makes one matrix write of kind 0. The key stands in for what was drawn, so two records of
// neighbouring ticks can be paired by the hash when their keys agree, while x tells copies of one
// key apart.
FramegenPairRecord position(uint32_t index, uint32_t key, float x, int32_t ordinal) {
    FramegenPairRecord r{};
    r.index = index;
    r.context_key = key;
    r.kind = 0;
    r.value_count = 12;
    // The twelve values are a 3x4 matrix stored row by row: ones on the diagonal at 0, 5 and 10, x
    // at the end of the first row (3) and -50 at the end of the third (11). The object is neither
    // turned nor scaled, so x is its whole motion.
    r.values[0] = r.values[5] = r.values[10] = 1;
    r.values[3] = x;
    r.values[11] = -50;
    r.draw_ordinal = ordinal;
    // The zero left by the braces above would name a real partner, the first write of the previous
    // tick. -1 means none.
    r.matched_partner = -1;
    return r;
}

// Builds a tick of two writes with different keys, 5 apart. As neither key occurs twice, such
// ticks pair by what was drawn alone, with no choice between copies.
PairsTick tick_of(int32_t number, float x, bool interpolated) {
    PairsTick t{};
    t.header.tick = number;
    // The walked flag is set either way, so the two sorts of tick differ in the interpolated flag
    // alone.
    t.header.flags = interpolated ? kTickInterpolated | kTickWalked : kTickWalked;
    t.records = {position(0, 0x1111, x, 0), position(1, 0x2222, x + 5, 1)};
    // This count must agree with the number of records, since it is what tells a reader where the
    // tick ends. A test that changes the records has to set it again.
    t.header.matrix_writes = 2;
    return t;
}

// Runs --framegen-offline on a pairs.bin of these ticks in dir, writing dir's out.bin,
// with the options after the two paths; what it printed, and its exit code.
std::string run_offline(const test_support::TempDir& dir, const std::vector<PairsTick>& ticks,
                        const std::vector<std::string>& options, int* code) {
    // The header names as many ticks as are written, so the tool sees a whole file, neither cut
    // short nor with bytes left over.
    const std::vector<uint8_t> bytes = pairs_file_build(ticks, static_cast<uint32_t>(ticks.size()));
    test_support::write_text_file(dir.file("pairs.bin"), std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> words = {"--framegen-offline", dir.file("pairs.bin"), dir.file("out.bin")};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers are taken after the last insertion into words. Taken earlier, they could dangle
    // once the vector grows and moves its strings.
    for (std::string& w : words) argv.push_back(w.data());
    return test_support::capture_stdout([&] { *code = framegen_offline_main(static_cast<int>(argv.size()), argv.data()); });
}

// Reads a file held in memory. The header and the error text are dropped, so callers judge by the
// result and by the ticks in the returned file, which is handed back whatever the result.
PairsFile read(const std::vector<uint8_t>& bytes, PairsReadResult* result) {
    PairsFile f;
    PairsFileHeader h{};
    std::string error;
    *result = pairs_file_read(bytes.data(), bytes.size(), &f, &h, &error);
    return f;
}

TEST(PairsFile, RoundTripsAndATruncatedFileEndsAtItsLastWholeTick) {
    const std::vector<PairsTick> ticks = {tick_of(5, 1, false), tick_of(6, 1.5f, true)};
    std::vector<uint8_t> bytes = pairs_file_build(ticks, 2);
    // The file header takes 20 bytes, a tick header 56 and a record 146. A tick of two records is
    // therefore 56 + 292 = 348 bytes, and this file 20 + 2 * 348 = 716.
    EXPECT_EQ(bytes.size(), 20u + 2 * (56 + 2 * 146));
    PairsReadResult result;
    PairsFile f = read(bytes, &result);
    ASSERT_EQ(result, PairsReadResult::Ok);
    ASSERT_EQ(f.ticks.size(), 2u);
    // Comparing the bytes of both records covers their fields at once, including any that the
    // fixture leaves at zero.
    EXPECT_EQ(std::memcmp(f.ticks[1].records.data(), ticks[1].records.data(), 2 * sizeof(FramegenPairRecord)), 0);
    // The second tick now has 347 of its 348 bytes. It is dropped as a whole, not returned with
    // one record, and the read still counts as Ok.
    bytes.resize(bytes.size() - 1);
    f = read(bytes, &result);
    EXPECT_EQ(result, PairsReadResult::Ok);
    EXPECT_EQ(f.ticks.size(), 1u);
    // The count still comes from the file header, so a caller can notice the cut by comparing it
    // with the number of ticks read: 2 named, 1 there.
    EXPECT_EQ(f.tick_count, 2u);
}

TEST(PairsFile, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    std::vector<uint8_t> good = pairs_file_build({tick_of(1, 0, false)}, 1);
    // Each case changes one field of a good file. Offsets 0 and 4 are the magic and the version in
    // the file header; 20 + 56 + 12 and 20 + 56 + 13 are the kind and value count of the first
    // record. Version 1 is readable as such, but belongs with 124-byte records, and this header
    // still says 146.
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        PairsReadResult expected;
    } cases[] = {
        {"magic", 0, 0x50544C47, PairsReadResult::NotPairs},
        {"version 3", 4, 3, PairsReadResult::BadVersion},
        {"version 1 with 146-byte records", 4, 1, PairsReadResult::BadVersion},
        {"a record kind that is no matrix", 20 + 56 + 12, 9, PairsReadResult::BadRecord},
        {"a value count above twelve", 20 + 56 + 13, 200, PairsReadResult::BadRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        // The record fields past the file header are one byte wide and adjacent. Writing four
        // bytes at the kind would also overwrite the value count, and the case would no longer
        // test one fault.
        if (c.offset >= 20)
            bytes[c.offset] = static_cast<uint8_t>(c.value);
        else
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        PairsReadResult result;
        read(bytes, &result);
        EXPECT_EQ(result, c.expected);
    }
    // A matrix count whose size would wrap a 32-bit sum ends the ticks instead.
    std::vector<uint8_t> huge = good;
    // The count lies 8 bytes into the first tick's header. At 146 bytes a record it asks for some
    // 627 billion bytes, so the size must be worked out in 64 bits and compared with what is left
    // of the file. The tick then counts as cut off, which is why the result is Ok with no ticks.
    const uint32_t count = 0xFFFFFFFFu;
    std::memcpy(huge.data() + 20 + 8, &count, 4);
    PairsReadResult result;
    PairsFile f = read(huge, &result);
    EXPECT_EQ(result, PairsReadResult::Ok);
    EXPECT_TRUE(f.ticks.empty());
}

TEST(PairsFile, AVersionOneFileGetsItsDrawOrdinalsRebuilt) {
    std::vector<uint8_t> bytes(20);
    // After the magic come the version, the size of a tick header, the size of a record and the
    // number of ticks. The file is put together by hand because the builder's files have version
    // 2.
    const uint32_t header[4] = {1, 56, 124, 1};
    std::memcpy(bytes.data(), "FLTP", 4);
    std::memcpy(bytes.data() + 4, header, 16);
    PairsTick t = tick_of(9, 2, true);
    FramegenPairRecord projection = position(2, 0x3333, 0, -1);
    projection.kind = 2;
    projection.value_count = 7;
    // Key A, key A again (same kind and id: a new draw), a projection, key B.
    t.records = {position(0, 0xA, 1, 77), position(1, 0xA, 2, 77), projection, position(3, 0xB, 3, 77)};
    t.header.matrix_writes = 4;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(&t.header);
    bytes.insert(bytes.end(), h, h + 56);
    // A version 1 record is the first 124 bytes of the present one, so copying that much of each
    // struct gives the old layout. It depends on the first fields of the struct keeping their
    // order and size.
    for (const FramegenPairRecord& r : t.records) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + 124);
    }
    PairsReadResult result;
    PairsFile f = read(bytes, &result);
    ASSERT_EQ(result, PairsReadResult::Ok);
    ASSERT_EQ(f.ticks.size(), 1u);
    std::vector<int32_t> ordinals;
    for (const FramegenPairRecord& r : f.ticks[0].records) ordinals.push_back(r.draw_ordinal);
    // None of the 77s may come back. The ordinals are counted from the order of the writes: the
    // first A opens draw 0, the second A draw 1, the projection belongs to no draw and gets -1,
    // and B opens draw 2.
    EXPECT_EQ(ordinals, (std::vector<int32_t>{0, 1, -1, 2}));
    EXPECT_EQ(f.ticks[0].records[3].cost, 0.0f);
}

TEST(Offline, ATickAfterAGapAndATickNotInterpolatedStayUnpaired) {
    FramegenPairRecord out[2];
    FramegenTickHeader header{};
    const PairsTick a = tick_of(1, 0, false), b = tick_of(2, 0.5f, true), c = tick_of(2, 0.5f, false);
    // The pairing remembers the last tick between calls. Forgetting it first keeps this test
    // independent of whatever was paired earlier in the same process.
    framegen_offline_forget_previous();
    framegen_offline_pair_tick(a.records.data(), 2, false, out, &header);
    EXPECT_EQ(out[0].pairing_class, kPairNotInterpolated);
    // The tick before was not interpolated and stayed unpaired itself, yet it still serves as the
    // previous tick here. Partners are indexes into that tick's records, so 0 goes with 0 and 1
    // with 1.
    framegen_offline_pair_tick(b.records.data(), 2, true, out, &header);
    EXPECT_EQ(out[0].matched_partner, 0);
    EXPECT_EQ(out[1].matched_partner, 1);
    EXPECT_EQ(header.paired, 2u);
    // A previous tick is now at hand, so it is the false flag alone that leaves this one unpaired.
    framegen_offline_pair_tick(c.records.data(), 2, false, out, &header);
    EXPECT_EQ(out[0].pairing_class, kPairNotInterpolated);
    framegen_offline_forget_previous();
    // This is the same call that found two partners above. With the previous tick forgotten it
    // finds none, as after a gap in the recording.
    framegen_offline_pair_tick(b.records.data(), 2, true, out, &header);
    EXPECT_EQ(out[0].pairing_class, kPairNotInterpolated) << "no previous tick after a gap";
    EXPECT_EQ(out[0].matched_partner, -1);
}

// Every write of the summary's line falls in one column: writes paired by the hash
// alone, a model drawn twice the same in both ticks (unchanged), and 70 copies of
// one model that each moved a little, more than the assignment takes at once, so
// the windowed search keeps each copy with its own.
TEST(Offline, TheSummaryCountsEveryWriteInOneColumn) {
    test_support::TempDir dir;
    // The copies stand 10 apart and move by 0.5 between the ticks, so the nearest candidate for
    // each is its own earlier self.
    constexpr int32_t kCopies = 70;
    std::vector<PairsTick> ticks = {tick_of(1, 0, true), tick_of(2, 0.5f, true)};
    for (int32_t t = 0; t < 2; ++t) {
        std::vector<FramegenPairRecord>& records = ticks[t].records;
        // The two copies of key 0xD stand at 100 and 101 in both ticks. Their positions do not
        // depend on t, which is what puts them in the unchanged column.
        for (int32_t i = 0; i < 2; ++i)
            records.push_back(position(static_cast<uint32_t>(records.size()), 0xD, 100.0f + i,
                                       static_cast<int32_t>(records.size())));
        for (int32_t i = 0; i < kCopies; ++i)
            records.push_back(position(static_cast<uint32_t>(records.size()), 0xC, 10.0f * i + 0.5f * t,
                                       static_cast<int32_t>(records.size())));
        // tick_of counted 2 writes. The tick now has 2 + 2 + 70 = 74, and with the old count the
        // added records would not be read as part of it.
        ticks[t].header.matrix_writes = static_cast<uint32_t>(records.size());
    }
    int code = -1;
    const std::string printed = run_offline(dir, ticks, {}, &code);
    EXPECT_EQ(code, 0);
    // Tick 1 has no previous tick: its 74 writes are left unpaired.
    EXPECT_NE(printed.find("matrix writes by how they were matched: 2 by draw order and unchanged, 0 by draw order "
                           "and best by motion, 0 by motion (draw order was wrong), 0 ambiguous, 0 without a partner, "
                           "70 by draw order in the windowed search, 2 by what was drawn alone, 74 left unpaired (148 "
                           "matrix writes)\n"),
              std::string::npos)
        << printed;
}

// Takes the tool through a full run with the per-tick lines switched on, then through a call with
// too few words.
TEST(Offline, TheToolRewritesAFileAndRefusesWhatItCannotRead) {
    test_support::TempDir dir;
    const std::string out = dir.file("out.bin");
    int code = -1;
    const std::string printed = run_offline(dir, {tick_of(1, 0, true), tick_of(2, 0.5f, true)}, {"--ticks"}, &code);
    EXPECT_EQ(code, 0);
    // The fixture recorded no partners, so the re-pairing differs in both writes.
    EXPECT_NE(printed.find("tick 2: 2 writes, 2 pairs differ from the recording, 2 pairs"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("wrote " + out + " (pairs.bin version 2)"), std::string::npos) << printed;
    // Single instances of each model are paired by the hash alone; tick 1 has no previous tick.
    EXPECT_NE(printed.find("matrix writes by how they were matched: 0 by draw order and unchanged, 0 by draw order "
                           "and best by motion, 0 by motion (draw order was wrong), 0 ambiguous, 0 without a partner, "
                           "0 by draw order in the windowed search, 2 by what was drawn alone, 2 left unpaired (4 "
                           "matrix writes)\n"),
              std::string::npos)
        << printed;

    std::string tool = "--framegen-offline", in = dir.file("pairs.bin");
    char* usage[] = {tool.data(), in.data()};
    // Two words are the tool's name and an input without an output. The usage goes to the error
    // stream, and the exit code is 2, as for the other refusals.
    const std::string err = test_support::capture_stderr([&] { code = framegen_offline_main(2, usage); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err, "usage: talvor_qz --framegen-offline <in pairs.bin> <out pairs.bin> [--no-inst] [--ticks]\n");
}

// A file's tick numbers may be any: the largest is followed by no tick, so the
// smallest after it is a gap, never its next tick.
TEST(Offline, NoTickFollowsTheLargestTickNumber) {
    // Adding 1 to the largest number overflows, which is undefined for a signed integer and in
    // practice often wraps to the smallest. A plain "previous + 1 == next" could then accept the
    // second pair below.
    EXPECT_TRUE(framegen_offline_tick_follows(INT32_MAX - 1, INT32_MAX));
    EXPECT_FALSE(framegen_offline_tick_follows(INT32_MAX, INT32_MIN));
    EXPECT_TRUE(framegen_offline_tick_follows(-1, 0));

    test_support::TempDir dir;
    int code = -1;
    // The same rule seen through the whole tool: both ticks are interpolated and their keys agree,
    // so only the gap between the numbers can leave all 2 + 2 writes unpaired.
    const std::string printed =
        run_offline(dir, {tick_of(INT32_MAX, 0, true), tick_of(INT32_MIN, 0.5f, true)}, {}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(printed.find("0 by what was drawn alone, 4 left unpaired (4 matrix writes)\n"), std::string::npos)
        << printed;
}

// Each refusal says what is wrong in its own sentence, exits with 2, and leaves
// the recording and the output's path as they were.
TEST(Offline, ARefusedRunNamesItsCauseAndTouchesNoFile) {
    // The folder is declared before in_folder and so destroyed after it: the working directory is
    // put back before the temporary one goes away.
    test_support::TempDir dir;
    // A word taken for a file name would be written in the current folder: the test's own.
    struct InFolder {
        // Members are initialised before the constructor's body runs, so this holds the folder
        // from before the change.
        std::filesystem::path was = std::filesystem::current_path();
        explicit InFolder(const std::string& to) { std::filesystem::current_path(to); }
        ~InFolder() { std::filesystem::current_path(was); }
    } in_folder(dir.path());
    const std::string in = dir.file("pairs.bin"), out = dir.file("out.bin"), folder = dir.file("folder"),
                      pipe = dir.file("pipe"), link = dir.file("link.bin");
    const std::vector<uint8_t> bytes = pairs_file_build({tick_of(1, 0, true), tick_of(2, 0.5f, true)}, 2);
    const std::string recording(bytes.begin(), bytes.end());
    test_support::write_text_file(in, recording);
    std::filesystem::create_directory(folder);
    // Opening a pipe that has no other end open normally waits for one. The tool has to look at
    // the kind of file before it opens it, or this test would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The link has a name of its own but leads to the input. Comparing the two paths as text would
    // miss it, as it would the "/./" spelling in the cases.
    std::filesystem::create_symlink(in, link);
    const std::string usage =
        "usage: talvor_qz --framegen-offline <in pairs.bin> <out pairs.bin> [--no-inst] [--ticks]\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The cases fall in two groups. Wrong words, that is unknown options or a third file, end with
    // the usage line; paths that cannot serve as input or output get a sentence of their own and
    // no usage. The unknown options stand both between and after the paths, as a word with a
    // leading dash must not pass for a path in either place.
    const Case cases[] = {
        {{in, in}, in + ": is the input itself; the re-pairing would write over the recording it compares with\n"},
        {{in, dir.path() + "/./pairs.bin"},
         dir.path() + "/./pairs.bin: is the input itself; the re-pairing would write over the recording it compares "
                      "with\n"},
        {{in, link}, link + ": is the input itself; the re-pairing would write over the recording it compares with\n"},
        {{in, "--bogus", out}, "--framegen-offline: '--bogus' is not one of its options (--no-inst, --ticks)\n" + usage},
        {{in, out, "--tick"}, "--framegen-offline: '--tick' is not one of its options (--no-inst, --ticks)\n" + usage},
        {{in, "-ticks", out}, "--framegen-offline: '-ticks' is not one of its options (--no-inst, --ticks)\n" + usage},
        {{in, out, dir.file("third.bin")},
         "--framegen-offline: it takes one input and one output file, and '" + dir.file("third.bin") +
             "' is a third\n" + usage},
        {{dir.file("none.bin"), out}, dir.file("none.bin") + ": there is no such file\n"},
        {{folder, out}, folder + ": is a folder, not a flight recorder pairs.bin\n"},
        {{pipe, out}, pipe + ": is a pipe, a device or a socket, not a flight recorder pairs.bin\n"},
        {{in, folder}, folder + ": is a folder, not a file to write\n"},
        {{in, pipe}, pipe + ": is a pipe, a device or a socket, not a file to write\n"},
    };
    // The cases share one folder, so a file left behind by one of them would also show in the
    // checks of those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> words = {"--framegen-offline"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        int code = -1;
        const std::string err = test_support::capture_stderr(
            [&] { code = framegen_offline_main(static_cast<int>(argv.size()), argv.data()); });
        EXPECT_EQ(code, 2);
        EXPECT_EQ(err, c.err);
        // The bytes are compared, not just the file's presence: the cases that name the input as
        // output would otherwise pass with an emptied recording.
        EXPECT_EQ(test_support::read_text_file(in), recording);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
        // These two names would appear here if the tool had taken the unknown option for its
        // output path, since the working directory is the test's folder.
        EXPECT_FALSE(std::filesystem::exists(dir.file("--bogus")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("-ticks")));
    }
}

// A recording cut inside its last tick is re-paired as far as it goes, and the run
// says how much of it that was and ends with 2, not as a whole comparison.
TEST(Offline, ACutRecordingIsRePairedAsFarAsItGoesAndSaidToBeCut) {
    test_support::TempDir dir;
    const std::string in = dir.file("pairs.bin"), out = dir.file("out.bin");
    std::vector<uint8_t> bytes =
        pairs_file_build({tick_of(1, 0, true), tick_of(2, 0.5f, true), tick_of(3, 1, true)}, 3);
    // The whole file is 20 + 3 * 348 = 1064 bytes. Cut to 964, it keeps 248 of the 348 bytes of
    // the third tick, so two ticks are whole.
    bytes.resize(bytes.size() - 100);
    test_support::write_text_file(in, std::string(bytes.begin(), bytes.end()));
    // The argument list needs writable characters, so it gets copies. The constant originals stay
    // for building the expected messages.
    std::string in_arg = in, out_arg = out;
    char tool[] = "--framegen-offline";
    char* argv[] = {tool, in_arg.data(), out_arg.data()};
    int code = -1;
    std::string err;
    // The captures are nested so that one run yields both streams: the complaint on the error
    // stream and the usual summary on the other.
    const std::string printed = test_support::capture_stdout(
        [&] { err = test_support::capture_stderr([&] { code = framegen_offline_main(3, argv); }); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err, in + ": is cut short: 2 of the 3 ticks its header names were read whole, and only those were "
                        "re-paired\n");
    EXPECT_NE(printed.find(": 2 ticks, "), std::string::npos) << printed;
    // Exit code 2 does not mean that nothing was written here, unlike in the refusals above. The
    // output is read back to show that it holds the two whole ticks.
    const std::string written = test_support::read_text_file(out);
    PairsReadResult result;
    const PairsFile again = read(std::vector<uint8_t>(written.begin(), written.end()), &result);
    EXPECT_EQ(result, PairsReadResult::Ok);
    EXPECT_EQ(again.ticks.size(), 2u);
}

// Bytes past the ticks the header names (another tool's bytes appended, or a header
// that names too few ticks) are no whole comparison either: the named ticks are
// re-paired, the run says how many bytes were left and ends with 2. An output that
// cannot be written is said with the system's reason.
TEST(Offline, BytesPastTheNamedTicksAreSaidAndTheRunIsNoWholeComparison) {
    const std::vector<PairsTick> three = {tick_of(1, 0, true), tick_of(2, 0.5f, true), tick_of(3, 1, true)};
    std::vector<uint8_t> appended = pairs_file_build(three, 3);
    // The header still names 3 ticks, so the tool has to compare the end of the third with the
    // size of the file to notice these.
    appended.insert(appended.end(), 5000, 0xAB);
    // The second argument of the builder sets the count in the header and nothing else. With 2
    // given for three ticks, the bytes of the third are still in the file, and its 56 + 2 * 146 =
    // 348 bytes are what lies past the named ones.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t named;
        size_t past;
    } cases[] = {
        {"5,000 bytes appended", appended, 3, 5000},
        {"a header naming 2 of 3 ticks", pairs_file_build(three, 2), 2, 56 + 2 * 146},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        const std::string in = dir.file("pairs.bin"), out = dir.file("out.bin");
        test_support::write_text_file(in, std::string(c.bytes.begin(), c.bytes.end()));
        std::string in_arg = in, out_arg = out;
        char tool[] = "--framegen-offline";
        char* argv[] = {tool, in_arg.data(), out_arg.data()};
        int code = -1;
        std::string err;
        const std::string printed = test_support::capture_stdout(
            [&] { err = test_support::capture_stderr([&] { code = framegen_offline_main(3, argv); }); });
        EXPECT_EQ(code, 2);
        EXPECT_EQ(err, in + ": holds " + std::to_string(c.past) + " bytes past the " + std::to_string(c.named) +
                           " ticks its header names; only those ticks were re-paired\n");
        EXPECT_NE(printed.find(": " + std::to_string(c.named) + " ticks, "), std::string::npos) << printed;
    }

    test_support::TempDir dir;
    const std::string in = dir.file("pairs.bin"), out = dir.file("out.bin");
    // The header and the ticks agree here, so neither of the messages above can apply and the
    // failed write is the one cause left for exit code 2.
    const std::vector<uint8_t> whole = pairs_file_build(three, 3);
    test_support::write_text_file(in, std::string(whole.begin(), whole.end()));
    std::string in_arg = in, out_arg = out;
    char tool[] = "--framegen-offline";
    char* argv[] = {tool, in_arg.data(), out_arg.data()};
    int code = -1;
    std::string err;
    test_support::capture_stdout([&] {
        err = test_support::capture_stderr([&] {
            // The failing disk lives inside the innermost call. The input is written before it
            // begins, and it has ended by the time the checks look at the folder.
            const test_support::FailingDisk full(ENOSPC);
            code = framegen_offline_main(3, argv);
        });
    });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err, "cannot write " + out + ": No space left on device\n");
    // A failed write must not leave a partial file under the output's name, where it could be
    // taken for a finished one.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
