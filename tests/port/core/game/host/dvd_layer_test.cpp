// The game's DVD file layer on a small disc: queueing never reads, the pump serves
// by priority, reads never pass a caller's buffer, and missing files fail once.
#include "port/core/src/game/host/dvd_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "tests/support/core_mission_script.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/run_program.h"

namespace {

namespace di = platform::dvd::disc_image;

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

struct Done {
    int calls = 0;
    int32_t ok = -1;
    int32_t size = -1;
    void* dest = nullptr;
};

void record(DvdRequest* request, int32_t ok) {
    auto* done = static_cast<Done*>(request->argument);
    ++done->calls;
    done->ok = ok;
    done->size = request->size;
    done->dest = request->dest;
}

class GameDvd : public ::testing::Test {
protected:
    void SetUp() override {
        di::GcmContent& content = content_;
        content.game_code = "GQWE";
        content.maker_code = "Z9";
        content.title = "dvd";
        std::string error;
        di::DolLayout dol;
        dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
        dol.entry_point = 0x80003100;
        ASSERT_TRUE(di::build_dol(dol, content.main_dol, error)) << error;
        content.files = {{"sd_intr/SECTL.MRG", file_}, {"map/a.bin", pattern(40, 1)}, {"map/m01.lsc", pattern(100, 2)},
                         {"map/map001w.dat", world_}};
        std::vector<uint8_t> image;
        ASSERT_TRUE(di::write_gcm(content, image, error)) << error;
        ASSERT_TRUE(di::write_image_file(dir_.file("disc.gcm"), image, error)) << error;
        ASSERT_TRUE(dvd_open_disc(dir_.file("disc.gcm").c_str()));
        ASSERT_EQ(dvd_init(), 1);
    }
    void TearDown() override {
        dvd_shutdown();
        dvd_close_disc();
    }
    // Puts another image in the drive in place of the disc, written to the file named.
    void change_image(const di::GcmContent& content, const char* name) {
        std::string error;
        ASSERT_TRUE(di::write_gcm_file(content, dir_.file(name), error)) << error;
        dvd_close_disc();
        ASSERT_TRUE(dvd_open_disc(dir_.file(name).c_str()));
    }
    test_support::TempDir dir_;
    di::GcmContent content_;  // the disc's files, for a test's other image
    std::vector<uint8_t> file_ = pattern(100, 7);
    // A world map file: 309 big-endian floats 0, 1, 2 ...
    std::vector<uint8_t> world_ = [] {
        std::vector<uint8_t> bytes(1236);
        for (uint32_t i = 0; i < 309; ++i) platform::store_be_f32(bytes.data() + 4 * i, float(i));
        return bytes;
    }();
};

TEST_F(GameDvd, ThePumpServesWhatQueueingOnlyRecorded) {
    Done missing, ranged;
    std::vector<uint8_t> buffer(64, 0xEE);
    ASSERT_NE(dvd_request_read(0x20000001, 0, "DVD:nothing/here.bin", nullptr, 16, 0, record, &missing), nullptr);
    ASSERT_NE(dvd_request_read(0x40000002, 0, "DVD:sd_intr/SECTL.MRG", buffer.data(), 16, 32, record, &ranged),
              nullptr);
    EXPECT_EQ(missing.calls + ranged.calls, 0);
    EXPECT_NE(dvd_request_find(4, 1), nullptr);
    EXPECT_TRUE(dvd_any_pending());
    EXPECT_EQ(dvd_pump(), 2);
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.ok, 0);
    EXPECT_EQ(ranged.calls, 1);
    EXPECT_EQ(ranged.ok, 1);
    EXPECT_EQ(ranged.size, 16);
    // Exactly the asked 16 bytes land; the rest of the caller's buffer is untouched.
    EXPECT_EQ(std::memcmp(buffer.data(), file_.data() + 32, 16), 0);
    for (size_t i = 16; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
    EXPECT_FALSE(dvd_any_pending());
    EXPECT_EQ(dvd_request_find(-1, 0), nullptr);
}

TEST_F(GameDvd, HigherPriorityFirstThenQueueingOrder) {
    static std::vector<int> order;
    order.clear();
    auto note = [](DvdRequest* r, int32_t) { order.push_back(static_cast<int>(r->id & 0xFF)); };
    uint8_t a[32], b[32], c[32];
    dvd_request_read(0x40000001, 0, "map/a.bin", a, 8, 0, note, nullptr);
    dvd_request_read(0x40000002, 0, "map/a.bin", b, 8, 0, note, nullptr);
    dvd_request_read(0x40000003, 5, "map/a.bin", c, 8, 0, note, nullptr);
    dvd_pump();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST_F(GameDvd, RefusalsAndEdgeSizes) {
    uint8_t buffer[8];
    EXPECT_EQ(dvd_request_read(0, 0, "map/a.bin", buffer, 8, 2, nullptr, nullptr), nullptr);  // unaligned offset
    EXPECT_EQ(dvd_request_read(0, 0, nullptr, buffer, 8, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(dvd_request_read(0, 0, std::string(200, 'x').c_str(), buffer, 8, 0, nullptr, nullptr), nullptr);
    Done zero;
    dvd_request_read(0, 0, "map/a.bin", buffer, 0, 0, record, &zero);
    dvd_pump();
    EXPECT_EQ(zero.ok, 1);
    // At or past the end of the 40-byte file nothing is read: the read fails and the buffer stays.
    for (int32_t offset : {40, 64}) {
        Done past;
        std::memset(buffer, 0x5A, sizeof buffer);
        dvd_request_read(0, 0, "map/a.bin", buffer, 8, offset, record, &past);
        dvd_pump();
        EXPECT_EQ(past.ok, 0) << offset;
        EXPECT_EQ(buffer[0], 0x5A);
    }
    EXPECT_EQ(dvd_file_exists("DVD:sd_intr/SECTL.MRG"), 1);
    EXPECT_EQ(dvd_file_exists("nothing/here.bin"), 0);
    EXPECT_EQ(dvd_file_length("map/a.bin"), 40);
    dvd_shutdown();
    EXPECT_EQ(dvd_request_read(0, 0, "map/a.bin", buffer, 8, 0, nullptr, nullptr), nullptr);
}

// A stopped layer serves nothing, so what was queued is no longer pending: whoever
// waits for it after a reset would wait for ever. A restart does not serve it either.
TEST_F(GameDvd, ShutdownForgetsTheQueuedRequests) {
    Done queued;
    uint8_t buffer[32];
    ASSERT_NE(dvd_request_read(0x30000001, 0, "map/a.bin", buffer, 8, 0, record, &queued), nullptr);
    ASSERT_EQ(dvd_request_in_flight(), 1);
    dvd_shutdown();
    EXPECT_FALSE(dvd_any_pending());
    EXPECT_EQ(dvd_request_find(-1, 0), nullptr);
    EXPECT_EQ(dvd_request_in_flight(), 0);
    ASSERT_EQ(dvd_init(), 1);
    EXPECT_EQ(dvd_pump(), 0);
    EXPECT_EQ(queued.calls, 0);
}

TEST_F(GameDvd, AWholeWorldMapFileArrivesInHostOrderAndARangedReadAsItIs) {
    Done whole, ranged;
    std::vector<uint8_t> buffer(1236, 0), part(64, 0);
    dvd_request_read(kDvdCategoryWholeFile, 0, "map/map001w.dat", buffer.data(), -1, 0, record, &whole);
    dvd_request_read(kDvdCategoryWholeFile, 0, "map/map001w.dat", part.data(), 64, 0, record, &ranged);
    dvd_pump();
    ASSERT_EQ(whole.ok, 1);
    for (uint32_t i = 0; i < 309; ++i) {
        float value;
        std::memcpy(&value, buffer.data() + 4 * i, 4);
        ASSERT_EQ(value, float(i)) << i;
    }
    ASSERT_EQ(ranged.ok, 1);
    EXPECT_EQ(std::memcmp(part.data(), world_.data(), 64), 0);
}

TEST_F(GameDvd, CueRecordsThatModsAppendPastTheFilesEndAreConvertedToo) {
    // map/a.bin is 40 bytes on the disc; a mod grows it by two cue records.
    test_support::FakePortServices port;
    port.services.file_length = [](const char*, int64_t length) { return length + 8; };
    port.services.patch_read = [](const char*, int64_t offset, void* buffer, int64_t length) {
        static const uint8_t kAdded[8] = {0x12, 0x34, 0xAB, 0xCD, 0x21, 0x43, 0x01, 0x02};
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (int64_t i = 0; i < length; ++i)
            if (offset + i >= 40) bytes[i] = kAdded[offset + i - 40];
        return int32_t{1};
    };
    std::vector<uint8_t> table(64, 0xEE);
    dvd_set_cue_table(table.data(), uint32_t(table.size()));
    Done done;
    dvd_request_read(kDvdCategorySound, 0, "map/a.bin", table.data(), -1, 0, record, &done);
    dvd_pump();
    dvd_set_cue_table(nullptr, 0);
    ASSERT_EQ(done.ok, 1);
    ASSERT_EQ(done.size, 48);
    // (b0 & 3) << 14 | b1 << 6 | (b0 & 0xC) << 2 | b0 >> 4, then the second value swapped.
    const auto cue = [&](size_t at) {
        uint16_t v[2];
        std::memcpy(v, table.data() + at, 4);
        return std::vector<uint16_t>{v[0], v[1]};
    };
    EXPECT_EQ(cue(0), (std::vector<uint16_t>{(1 << 14) | (2 << 6) | 0 | 0, 0x0304})) << "a disc record";
    EXPECT_EQ(cue(40), (std::vector<uint16_t>{(2 << 14) | (0x34 << 6) | 0 | 1, 0xABCD}));
    EXPECT_EQ(cue(44), (std::vector<uint16_t>{(1 << 14) | (0x43 << 6) | 0 | 2, 0x0102}));
}

TEST_F(GameDvd, AMissionScriptOfTheWrongSizeIsRefusedNotHandedOverUnconverted) {
    Done done;
    std::vector<uint8_t> buffer(128, 0);
    dvd_request_read(kDvdCategoryWholeFile, 0, "map/m01.lsc", buffer.data(), -1, 0, record, &done);
    dvd_pump();
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.ok, 0);
}

// A file the game cannot go on without: its failed read stays queued while the drive
// reports the retry state and says which file holds the game, is tried again about once
// a second, and calls back once when it reads (here from an image put in meanwhile).
TEST_F(GameDvd, AReadTriedAgainShowsTheRetryStateUntilItReads) {
    Done done;
    std::vector<uint8_t> buffer(test_support::mission_script::kScriptBytes, 0xEE);
    ASSERT_NE(dvd_request_file_until_read(kDvdCategoryWholeFile, "map/m02.lsc", buffer.data(), -1, record, &done),
              nullptr);
    const int32_t drive = dvd_drive_status();
    DvdHeldFile held{};
    EXPECT_FALSE(dvd_held_file(&held)) << "nothing was tried yet";
    const std::string said = test_support::capture_stderr([] { dvd_pump(); });
    EXPECT_EQ(said, "[dvd] \"map/m02.lsc\" cannot be read: the disc error shows while it is read again\n");
    EXPECT_EQ(done.calls, 0) << "a failed try calls nobody back";
    EXPECT_EQ(dvd_drive_status(), kDvdStateRetry);
    ASSERT_TRUE(dvd_held_file(&held));
    EXPECT_EQ(held.why, kDvdHeldNotOnDisc);
    EXPECT_STREQ(held.path, "map/m02.lsc");
    EXPECT_TRUE(dvd_any_pending());
    // Another request is served meanwhile; the failed one waits its turn.
    Done other;
    std::vector<uint8_t> bytes(64, 0);
    dvd_request_read(0x40000002, 0, "map/a.bin", bytes.data(), -1, 0, record, &other);
    EXPECT_EQ(dvd_pump(), 1);
    EXPECT_EQ(other.ok, 1);
    // An image that has the script: the next try reads it.
    di::GcmContent content = content_;
    content.files.push_back({"map/m02.lsc", std::vector<uint8_t>(test_support::mission_script::kScriptBytes, 0)});
    ASSERT_NO_FATAL_FAILURE(change_image(content, "other.gcm"));
    int pumps = 2;
    std::string again;
    while (done.calls == 0 && pumps < 60) {
        again += test_support::capture_stderr([] { dvd_pump(); });
        ++pumps;
    }
    EXPECT_GE(pumps, 30) << "tried again at once";
    EXPECT_LE(pumps, 31);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.ok, 1);
    EXPECT_EQ(again, "[dvd] \"map/m02.lsc\" was read: the game goes on\n");
    EXPECT_EQ(dvd_drive_status(), drive);
    EXPECT_FALSE(dvd_held_file(&held));
    EXPECT_FALSE(dvd_any_pending());
}

// Asked to try at once (the files it is read from changed): a held file is tried at the
// next pump, not a second later, and says no reason until that try gives one.
TEST_F(GameDvd, AHeldFileAskedToBeTriedAtOnceIsTriedAtTheNextPump) {
    Done done;
    std::vector<uint8_t> buffer(test_support::mission_script::kScriptBytes, 0xEE);
    ASSERT_NE(dvd_request_file_until_read(kDvdCategoryWholeFile, "map/m02.lsc", buffer.data(), -1, record, &done),
              nullptr);
    test_support::capture_stderr([] { dvd_pump(); });
    DvdHeldFile held{};
    ASSERT_TRUE(dvd_held_file(&held));
    EXPECT_EQ(held.why, kDvdHeldNotOnDisc);
    di::GcmContent content = content_;
    content.files.push_back({"map/m02.lsc", std::vector<uint8_t>(test_support::mission_script::kScriptBytes, 0)});
    ASSERT_NO_FATAL_FAILURE(change_image(content, "other.gcm"));
    dvd_retry_held_now();
    ASSERT_TRUE(dvd_held_file(&held));
    EXPECT_EQ(held.why, kDvdHeldNone) << "the reason of the try before";
    const std::string said = test_support::capture_stderr([] { dvd_pump(); });
    EXPECT_EQ(done.calls, 1) << "not tried at the next pump";
    EXPECT_EQ(said, "[dvd] \"map/m02.lsc\" was read: the game goes on\n");
    EXPECT_FALSE(dvd_held_file(&held));
}

// A file the game waits for whole that is shorter or longer than its kind's record is
// refused once, in one line: it holds the game as a disc error does, but is never read
// again, and says its length. Reads that may take part of a file are left as they were.
TEST_F(GameDvd, AFileOfTheWrongSizeIsRefusedOnceAndHoldsTheGame) {
    const struct {
        const char* path;
        int64_t length;
        const char* line;
    } cases[] = {
        {"map/m01.lsc", 100, "[file] \"map/m01.lsc\": 100 bytes, a mission script has 16688: refused\n"},
        {"map/map001w.dat", 1300, "[file] \"map/map001w.dat\": 1300 bytes, a world map file has 1236: refused\n"},
        {"map/map002_map_002.dat", 0, "[file] \"map/map002_map_002.dat\": 0 bytes, a terrain file has 41248: refused\n"},
    };
    di::GcmContent content = content_;
    content.files.push_back({"map/map002_map_002.dat", {}});
    for (di::GcmFile& f : content.files)
        if (f.path == "map/map001w.dat") f.data.resize(1300);
    ASSERT_NO_FATAL_FAILURE(change_image(content, "long.gcm"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Done done;
        std::vector<uint8_t> buffer(41248, 0);  // a terrain file's, the largest
        const int32_t size = c.length == 100 ? -1 : c.length == 0 ? 41248 : 1236;
        ASSERT_NE(dvd_request_file_until_read(kDvdCategoryWholeFile, c.path, buffer.data(), size, record, &done),
                  nullptr);
        std::string said;
        for (int pump = 0; pump < 100; ++pump) said += test_support::capture_stderr([] { dvd_pump(); });
        EXPECT_EQ(said, c.line);
        EXPECT_EQ(done.calls, 0);
        EXPECT_EQ(dvd_drive_status(), kDvdStateRetry);
        DvdHeldFile held{};
        ASSERT_TRUE(dvd_held_file(&held));
        EXPECT_EQ(held.why, kDvdHeldWrongSize);
        EXPECT_STREQ(held.path, c.path);
        EXPECT_EQ(held.length, c.length);
        EXPECT_TRUE(dvd_any_pending()) << "the game waits for it";
        dvd_shutdown();
        ASSERT_EQ(dvd_init(), 1);
    }
    // The first 64 bytes of the long world map file, asked for as such, are read.
    Done part;
    std::vector<uint8_t> bytes(64, 0);
    dvd_request_read(kDvdCategoryWholeFile, 0, "map/map001w.dat", bytes.data(), 64, 0, record, &part);
    dvd_pump();
    EXPECT_EQ(part.ok, 1);
}

// A file that could not be read and is then found of the wrong size (another image
// put in meanwhile) is refused once as well: its earlier failure does not keep it
// tried again, and it is never said to be read.
TEST_F(GameDvd, AFileThatFailedAndIsThenFoundOfTheWrongSizeIsRefusedOnce) {
    Done done;
    std::vector<uint8_t> buffer(test_support::mission_script::kScriptBytes, 0);
    ASSERT_NE(dvd_request_file_until_read(kDvdCategoryWholeFile, "map/m02.lsc", buffer.data(), -1, record, &done),
              nullptr);
    EXPECT_EQ(test_support::capture_stderr([] { dvd_pump(); }),
              "[dvd] \"map/m02.lsc\" cannot be read: the disc error shows while it is read again\n");
    di::GcmContent content = content_;
    content.files.push_back({"map/m02.lsc", pattern(100, 3)});
    ASSERT_NO_FATAL_FAILURE(change_image(content, "short.gcm"));
    std::string said;
    for (int pump = 0; pump < 120; ++pump) said += test_support::capture_stderr([] { dvd_pump(); });
    EXPECT_EQ(said, "[file] \"map/m02.lsc\": 100 bytes, a mission script has 16688: refused\n");
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(dvd_drive_status(), kDvdStateRetry);
    DvdHeldFile held{};
    ASSERT_TRUE(dvd_held_file(&held));
    EXPECT_EQ(held.why, kDvdHeldWrongSize);
    EXPECT_EQ(held.length, 100);
}

}  // namespace
