/*
 * Checks the keyboard binding file at byte level: what a save writes, what a read accepts, and
 * what becomes of the caller's mappings when the bytes are bad. Sample mappings are saved into a
 * temporary folder and their raw bytes taken back; the corruption tests damage those bytes at
 * computed offsets, write them over the file and read it again. Warnings arrive through a log
 * callback that fills a global list, which the fixture empties before each test.
 */
#include "platform/input/key_binding_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/byte_order.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/run_program.h"

namespace {

using platform::pad::kKeyBindingDataOffset;
using platform::pad::kKeyBindingPortRecordBytes;

using test_support::capture_pad_warnings;
using test_support::g_pad_warnings;

class KeyBindingFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global, so a warning left by an earlier test would upset the checks that
        // count entries.
        g_pad_warnings.clear();
        platform::set_log_callback(capture_pad_warnings);
        for (auto& m : mappings_) m = platform::pad::default_key_mapping();
    }
    void TearDown() override { platform::set_log_callback(nullptr); }

    // Saves through the real writer and returns the file's raw bytes. The file stays on disk, and
    // several tests then read it from there. It uses EXPECT because a fatal ASSERT cannot be used
    // in a function that returns a value.
    std::vector<uint8_t> saved_bytes(const std::array<PadKeyMapping, 4>& source) {
        EXPECT_TRUE(platform::pad::save_keyboard_bindings(dir_.path(), source.data()));
        std::ifstream in(dir_.file(platform::pad::kKeyBindingFileName), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_bytes(const std::vector<uint8_t>& bytes) {
        // Truncation matters for the shortened cases: without it the tail of the earlier, longer
        // file could survive. The stream closes when the function returns, so the bytes are on
        // disk before the next read.
        std::ofstream out(dir_.file(platform::pad::kKeyBindingFileName), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    test_support::TempDir dir_;
    std::array<PadKeyMapping, 4> mappings_{};
};

// Port 1 with keys on A and stick left, port 3 with a mouse button on Start.
std::array<PadKeyMapping, 4> sample_mappings() {
    std::array<PadKeyMapping, 4> m{};
    for (auto& one : m) one = platform::pad::default_key_mapping();
    m[1].bound = 1;
    m[1].buttons[0].native = 4;  // A on scancode 4
    m[1].axes[1].native = 80;    // Left X- on scancode 80
    m[3].bound = 1;
    // Mouse buttons are stored as negative natives, button n as -(n + 1): -3 is button 2, while
    // scancodes stay positive.
    m[3].buttons[4].native = -3;  // Start on mouse button 2
    return m;
}

// Compares field by field, so a failure names the entry that differs.
void expect_same(const PadKeyMapping& a, const PadKeyMapping& b) {
    EXPECT_EQ(a.bound, b.bound);
    for (int i = 0; i < kPadButtonEntryCount; ++i) {
        EXPECT_EQ(a.buttons[i].native, b.buttons[i].native) << "button " << i;
        EXPECT_EQ(a.buttons[i].pad_button, b.buttons[i].pad_button) << "button " << i;
    }
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        EXPECT_EQ(a.axes[i].native, b.axes[i].native) << "axis " << i;
        EXPECT_EQ(a.axes[i].axis_id, b.axes[i].axis_id) << "axis " << i;
    }
}

TEST_F(KeyBindingFile, SavedMappingsReadBackWithTheFileLayout) {
    const auto source = sample_mappings();
    const std::vector<uint8_t> bytes = saved_bytes(source);
    // Fatal on purpose: the raw reads below index into this buffer and must not run past a short
    // one.
    ASSERT_EQ(bytes.size(), 740u);
    EXPECT_EQ(std::memcmp(bytes.data(), "KBND", 4), 0);
    EXPECT_EQ(platform::load_le32(bytes.data() + 4), 3u);
    // Records follow one another by port, so port 1 starts one record length past the data offset.
    const uint8_t* port1 = bytes.data() + kKeyBindingDataOffset + kKeyBindingPortRecordBytes;
    EXPECT_EQ(port1[0], 1);
    EXPECT_EQ(platform::load_le32(port1 + 1), 4u);
    EXPECT_EQ(platform::load_le16(port1 + 5), kPadButtonA);
    // Walks to the id of axis entry 1: one bound byte, 96 bytes of buttons, one 8-byte axis entry
    // and a 4-byte native, so 1 + 96 + 8 + 4 = 109 bytes into the record.
    EXPECT_EQ(platform::load_le16(port1 + 1 + 96 + 8 + 4), 1u);

    ASSERT_TRUE(platform::pad::read_keyboard_bindings(dir_.path(), mappings_.data()));
    for (int port = 0; port < 4; ++port) expect_same(mappings_[port], source[port]);
    EXPECT_TRUE(g_pad_warnings.empty());
}

TEST_F(KeyBindingFile, MissingFileOrFolderChangesNothingSilently) {
    mappings_[0].bound = 1;
    mappings_[0].buttons[0].native = 9;
    EXPECT_FALSE(platform::pad::read_keyboard_bindings(dir_.path(), mappings_.data()));
    // An empty folder name counts as nothing to read, just like a folder without the file.
    EXPECT_FALSE(platform::pad::read_keyboard_bindings("", mappings_.data()));
    EXPECT_EQ(mappings_[0].buttons[0].native, 9);
    EXPECT_TRUE(g_pad_warnings.empty());
}

TEST_F(KeyBindingFile, BadFilesGiveTheirWarningAndKeepOrResetAsDocumented) {
    const auto source = sample_mappings();
    const std::vector<uint8_t> good = saved_bytes(source);
    auto record = [](std::vector<uint8_t>& b, int port) { return b.data() + kKeyBindingDataOffset + port * kKeyBindingPortRecordBytes; };

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* warning;  // nullptr: no warning
        // The return value expected from the read. False also means that the mappings in memory
        // must stay as they were.
        bool applied;
    };
    std::vector<Case> cases;
    {
        auto b = good;
        b[0] = 'X';
        cases.push_back({"magic", b, "keyboard_bindings.dat: invalid magic", false});
    }
    cases.push_back({"empty", {}, "keyboard_bindings.dat: invalid magic", false});
    {
        auto b = good;
        // The version is little-endian at byte 4, so changing this one byte turns 3 into 2.
        b[4] = 2;
        cases.push_back({"version", b, "keyboard_bindings.dat: version mismatch (expected 3, got 2)", false});
    }
    {
        // Keeps the magic and two of the four version bytes. The reader must report 0 here, not a
        // value pieced together from the bytes that are present.
        auto b = std::vector<uint8_t>(good.begin(), good.begin() + 6);
        cases.push_back({"cut version", b, "keyboard_bindings.dat: version mismatch (expected 3, got 0)", false});
    }
    {
        // Ports 0 and 1 are complete; port 2 keeps 100 bytes, which ends inside its axis entries
        // because the bound byte and buttons take 97.
        auto b = std::vector<uint8_t>(good.begin(), good.begin() + kKeyBindingDataOffset + 2 * kKeyBindingPortRecordBytes + 100);
        cases.push_back({"port 2 cut", b, "keyboard_bindings.dat: truncated bindings for port 2", false});
    }
    {
        auto b = std::vector<uint8_t>(good.begin(), good.begin() + 8);
        cases.push_back({"header only", b, "keyboard_bindings.dat: truncated bindings for port 0", false});
    }
    {
        auto b = good;
        platform::store_le16(record(b, 1) + 1 + 8 + 4, kPadButtonA);  // A again in B's place
        cases.push_back({"button ids", b, "keyboard_bindings.dat port=1: corrupt button identifiers, resetting to defaults", true});
    }
    {
        auto b = good;
        // Writes id 7 into axis slot 6, so the stored id no longer fits its position.
        platform::store_le16(record(b, 1) + 1 + 96 + 6 * 8 + 4, 7);
        cases.push_back({"axis ids", b, "keyboard_bindings.dat port=1: corrupt axis identifiers, resetting to defaults", true});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pad_warnings.clear();
        for (auto& m : mappings_) m = platform::pad::default_key_mapping();
        mappings_[2].bound = 1;
        mappings_[2].buttons[3].native = 55;  // live state a refused file must keep
        write_bytes(c.bytes);
        EXPECT_EQ(platform::pad::read_keyboard_bindings(dir_.path(), mappings_.data()), c.applied);
        // Fatal, because the next line indexes the first warning.
        ASSERT_EQ(g_pad_warnings.size(), 1u);
        EXPECT_EQ(g_pad_warnings[0], c.warning);
        if (!c.applied) {
            EXPECT_EQ(mappings_[2].buttons[3].native, 55);
            // The file has port 1 bound, so a 0 here shows that nothing was applied. For the case
            // cut in port 2 this means the reader does not copy the complete earlier ports before
            // it finds the damage.
            EXPECT_EQ(mappings_[1].bound, 0);
        }
    }
}

TEST_F(KeyBindingFile, CorruptIdentifiersResetOnlyTheirBlock) {
    const auto source = sample_mappings();
    auto bytes = saved_bytes(source);
    uint8_t* port1 = bytes.data() + kKeyBindingDataOffset + kKeyBindingPortRecordBytes;
    platform::store_le16(port1 + 1 + 8 + 4, kPadButtonA);
    write_bytes(bytes);
    ASSERT_TRUE(platform::pad::read_keyboard_bindings(dir_.path(), mappings_.data()));
    // The A key was stored correctly, yet it goes too: one wrong id resets the whole button block
    // of that port.
    EXPECT_EQ(mappings_[1].buttons[0].native, kPadNativeNone);
    EXPECT_EQ(mappings_[1].buttons[1].pad_button, kPadButtonB);
    EXPECT_EQ(mappings_[1].axes[1].native, 80);  // axes kept
    // The port stays bound through its surviving axis key; with no key left it would read unbound,
    // as the next test shows.
    EXPECT_EQ(mappings_[1].bound, 1);
    expect_same(mappings_[3], source[3]);
}

TEST_F(KeyBindingFile, BoundPortWithoutAnyKeyReadsUnbound) {
    auto source = sample_mappings();
    source[0].bound = 1;  // every native still none
    // Only the file left on disk is wanted here, not the returned bytes.
    saved_bytes(source);
    ASSERT_TRUE(platform::pad::read_keyboard_bindings(dir_.path(), mappings_.data()));
    EXPECT_EQ(mappings_[0].bound, 0);
    EXPECT_EQ(mappings_[1].bound, 1);
}

TEST_F(KeyBindingFile, FailedSaveLeavesTheDestinationAndNoTemporaryFile) {
    // A folder in the destination's place makes the rename over it fail.
    const std::filesystem::path folder(dir_.path());
    // The inner folder makes it possible to check that the destination kept its contents.
    std::filesystem::create_directories(folder / platform::pad::kKeyBindingFileName / "keep");
    EXPECT_FALSE(platform::pad::save_keyboard_bindings(folder, sample_mappings().data()));
    ASSERT_EQ(g_pad_warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(g_pad_warnings[0].rfind("save_keyboard_bindings: failed to ", 0), 0u) << g_pad_warnings[0];
    EXPECT_TRUE(std::filesystem::is_directory(folder / platform::pad::kKeyBindingFileName / "keep"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    // The iterator does not descend, so the one entry is the folder in the destination's place. A
    // leftover temporary file would make it two.
    EXPECT_EQ(entries, 1);
}

}  // namespace
