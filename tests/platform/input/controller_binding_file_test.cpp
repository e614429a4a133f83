/*
 * Checks the default controller mappings, the files that store a mapping per controller model, and
 * how those files are named. The file tests take a mapping from the defaults, change it, save it
 * into a temporary folder and load it into a fresh mapping, or damage the saved bytes first and
 * compare the warnings. The default tables are shared by the whole process, so they are restored
 * around each fixture test and at the end of the plain test that replaces them.
 */
#include "platform/input/controller_binding_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/os/file_io.h"
#include "platform/base/log.h"
#include "platform/base/byte_order.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform::pad;

using test_support::capture_pad_warnings;
using test_support::g_pad_warnings;

// The player number doubles as the port, and -1 stands for a controller without one.
ControllerIdentity pad_identity(int32_t type = 1, int32_t player = 0) {
    return {"Pad", 0x045E, 0x0B12, type, player, false};
}

// Ports of one adapter differ only in the player number, so they all lead to the same file.
ControllerIdentity adapter_identity(int32_t player) {
    return {"GC Adapter", kGcAdapterVendor, kGcAdapterProduct, 0, player, true};
}

// Collects pad warnings through the global log callback and works in a temporary folder. TearDown
// takes the callback away again, so later tests do not add to the list.
class ControllerFile : public ::testing::Test {
protected:
    void SetUp() override {
        g_pad_warnings.clear();
        platform::set_log_callback(capture_pad_warnings);
        restore_builtin_default_mappings();
    }
    void TearDown() override {
        platform::set_log_callback(nullptr);
        restore_builtin_default_mappings();
    }
    std::filesystem::path folder() const { return dir_.path(); }
    // Only name, vendor and product choose the file. Type and player do not, which is why adapter
    // ports need separate records inside it.
    std::filesystem::path file_of(const ControllerIdentity& id) const {
        return folder() / controller_file_name(id.name, id.vendor, id.product);
    }
    // A file that cannot be opened gives an empty vector, which the size checks in the tests would
    // catch.
    std::vector<uint8_t> bytes_of(const ControllerIdentity& id) const {
        std::ifstream in(file_of(id), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_bytes(const ControllerIdentity& id, const std::vector<uint8_t>& b) const {
        // Truncating matters for the cut-down cases: without it, the tail of a longer earlier file
        // would remain.
        std::ofstream out(file_of(id), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Starts from the defaults each time, so whatever the file fails to supply shows up as a
    // default value.
    PadControllerMapping loaded(const ControllerIdentity& id) const {
        PadControllerMapping m = default_controller_mapping(id);
        ensure_controller_mapping_loaded(folder(), id, m);
        return m;
    }

    test_support::TempDir dir_;
};

// Type decides the button table, except for type 7, where the product decides too: 0x2073 has its
// own layout, while 0x2074 gets the same numbers as type 1. The unknown type 42 gets those as
// well. A -1 means that the entry has no SDL button.
TEST(ControllerDefaults, ButtonTablesFollowTheGamepadType) {
    struct Case {
        int32_t type;
        uint16_t product;
        int32_t b, x, z, l, r;  // SDL buttons of B, X, Z, L, R
    };
    const Case cases[] = {
        {1, 0, 1, 2, 10, -1, -1},  {0, 0, 1, 2, 10, -1, -1}, {10, 0, 1, 2, 10, -1, -1},
        {2, 0, 2, 1, 10, -1, -1},  {3, 0, 2, 1, 10, -1, -1}, {11, 0, 2, 1, 10, 22, 23},
        {7, 0x2073, 2, 1, 4, 9, 10}, {7, 0x2074, 1, 2, 10, -1, -1}, {42, 0, 1, 2, 10, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PadControllerButton t[kPadButtonEntryCount];
        default_controller_buttons(c.type, c.product, t);
        EXPECT_EQ(t[0].sdl_button, 0);
        EXPECT_EQ(t[1].sdl_button, c.b);
        EXPECT_EQ(t[2].sdl_button, c.x);
        EXPECT_EQ(t[5].sdl_button, c.z);
        EXPECT_EQ(t[6].sdl_button, c.l);
        EXPECT_EQ(t[7].sdl_button, c.r);
        EXPECT_EQ(t[11].pad_button, kPadButtonRight);
    }
    // Stick up reads SDL's negative Y half.
    PadControllerAxis axes[kPadAxisEntryCount];
    default_controller_axes(axes);
    EXPECT_EQ(axes[2].sdl_axis, 1);
    EXPECT_EQ(axes[2].sign, -1);
    EXPECT_EQ(axes[9].sdl_axis, 5);
}

// There is a button table per type but a single axis table for all types. A replacement for type
// 10 therefore stores the axes and drops the buttons, while one for type 2 changes type 2's
// buttons and leaves type 1's alone.
TEST(ControllerDefaults, ReplacingWithType10ChangesOnlyTheAxisTable) {
    PadControllerButton buttons[kPadButtonEntryCount];
    PadControllerAxis axes[kPadAxisEntryCount];
    default_controller_buttons(1, 0, buttons);
    default_controller_axes(axes);
    buttons[0].sdl_button = 9;
    axes[0].sdl_axis = 3;
    replace_default_mapping(buttons, axes, 10);
    PadControllerButton now[kPadButtonEntryCount];
    PadControllerAxis now_axes[kPadAxisEntryCount];
    default_controller_buttons(10, 0, now);
    default_controller_axes(now_axes);
    EXPECT_EQ(now[0].sdl_button, 0);
    EXPECT_EQ(now_axes[0].sdl_axis, 3);
    replace_default_mapping(buttons, axes, 2);
    default_controller_buttons(2, 0, now);
    EXPECT_EQ(now[0].sdl_button, 9);
    default_controller_buttons(1, 0, now);
    EXPECT_EQ(now[0].sdl_button, 0);
    // This test runs without the fixture, so it has to put the shared tables back itself.
    restore_builtin_default_mappings();
}

// Saves one changed value from each part of the mapping, so a part left out of the file would come
// back as its default.
TEST_F(ControllerFile, SingleLayoutRoundTripKeepsMappingSettingsAndRumble) {
    const ControllerIdentity id = pad_identity();
    PadControllerMapping m = loaded(id);
    m.buttons[1].sdl_button = 7;
    m.axes[4].sdl_button = 3;
    m.settings.left_deadzone = 1234;
    m.rumble_low = 100;
    m.rumble_high = 200;
    m.native_rumble = 1;
    ASSERT_TRUE(save_controller_mapping(folder(), id, m));
    const std::vector<uint8_t> bytes = bytes_of(id);
    // A 32-byte header, one 266-byte record and a 5-byte tail make 303. The record has 10 bytes in
    // front, then 12 buttons of 8 bytes and 10 axes of 16: 10 + 96 + 160 = 266. The tail holds two
    // 16-bit rumble strengths and the native rumble byte.
    ASSERT_EQ(bytes.size(), 32u + 266u + 5u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CTRL");
    EXPECT_EQ(platform::load_le32(bytes.data() + 4), 4u);
    // Byte 8 is 0 for a single layout and 1 for an adapter file.
    EXPECT_EQ(bytes[8], 0);

    const PadControllerMapping back = loaded(id);
    EXPECT_EQ(back.buttons[1].sdl_button, 7);
    EXPECT_EQ(back.axes[4].sdl_button, 3);
    EXPECT_EQ(back.settings.left_deadzone, 1234);
    EXPECT_EQ(back.rumble_low, 100);
    EXPECT_EQ(back.rumble_high, 200);
    EXPECT_EQ(back.native_rumble, 1);
    EXPECT_EQ(back.mapping_loaded, 1);
    // The first load ran before the file existed, so a missing file means defaults without a
    // warning.
    EXPECT_TRUE(g_pad_warnings.empty());
}

// An adapter file holds one record per port, placed by port number. Saving port 2 first leaves the
// places of ports 0 and 1 as zeros, and saving port 0 afterwards must fill its own place without
// touching port 2's.
TEST_F(ControllerFile, AdapterPortsKeepRecordsOfTheirOwn) {
    PadControllerMapping port2 = loaded(adapter_identity(2));
    port2.buttons[0].sdl_button = 5;
    port2.rumble_low = 7;
    ASSERT_TRUE(save_controller_mapping(folder(), adapter_identity(2), port2));
    // Port 0's place was zero-filled: no sound record there yet, so its defaults stay.
    PadControllerMapping port0 = loaded(adapter_identity(0));
    EXPECT_EQ(port0.buttons[0].sdl_button, 0);
    // A zeroed record fails twice, as buttons and axes are checked and reported separately.
    EXPECT_EQ(g_pad_warnings.size(), 2u);
    port0.buttons[0].sdl_button = 6;
    ASSERT_TRUE(save_controller_mapping(folder(), adapter_identity(0), port0));

    const std::vector<uint8_t> bytes = bytes_of(adapter_identity(2));
    // 32 + 3 * 266 = 830 bytes, with no rumble tail after the records.
    ASSERT_EQ(bytes.size(), 32u + 3u * 266u);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(platform::load_le32(bytes.data() + 564 + 10), 5u);  // port 2's record at 32 + 2 * 266
    EXPECT_EQ(platform::load_le32(bytes.data() + 32 + 10), 6u);

    const PadControllerMapping back = loaded(adapter_identity(2));
    EXPECT_EQ(back.buttons[0].sdl_button, 5);
    EXPECT_EQ(back.rumble_low, kPadDefaultRumbleStrength);  // strengths are not in adapter records
    EXPECT_EQ(loaded(adapter_identity(0)).buttons[0].sdl_button, 6);
    g_pad_warnings.clear();
    // Port 3's record would start at 32 + 3 * 266 = 830, exactly where the file ends.
    EXPECT_EQ(loaded(adapter_identity(3)).buttons[0].sdl_button, 0);  // past the end: defaults
    ASSERT_EQ(g_pad_warnings.size(), 1u);
    EXPECT_EQ(g_pad_warnings[0].rfind("Unable to read controller bindings! Path: ", 0), 0u);

    PadControllerMapping port5 = loaded(adapter_identity(5));
    // Drops what loading port 5 may have logged, so the single warning counted below belongs to
    // the save.
    g_pad_warnings.clear();
    EXPECT_FALSE(save_controller_mapping(folder(), adapter_identity(5), port5));
    ASSERT_EQ(g_pad_warnings.size(), 1u);
    EXPECT_EQ(g_pad_warnings[0].rfind("Unable to write controller bindings for invalid port 5! Path: ", 0), 0u);
    // The refused save must leave the file byte for byte as it was.
    EXPECT_EQ(bytes_of(adapter_identity(2)), bytes);
}

// Each case edits a copy of one good file. Damage to the header or a short record costs the whole
// file, while bad buttons or bad axes cost only their own table. The expected columns follow from
// that: 9, 4, 11 and 1 are saved values, and the rest are defaults.
TEST_F(ControllerFile, BadFilesWarnAndLeaveTheDefaults) {
    const ControllerIdentity id = pad_identity(2);
    PadControllerMapping custom = loaded(id);
    custom.buttons[0].sdl_button = 9;
    custom.axes[0].sdl_axis = 4;
    custom.rumble_low = 11;
    custom.native_rumble = 1;
    ASSERT_TRUE(save_controller_mapping(folder(), id, custom));
    const std::vector<uint8_t> good = bytes_of(id);
    const std::string path = platform::io::path_to_utf8(file_of(id));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string warning;  // empty: none
        int32_t button0, axis0;
        uint16_t rumble_low;
        uint8_t native_rumble;
    };
    std::vector<Case> cases;
    // Edits a copy, so the cases do not build on each other's damage.
    auto with = [&](auto edit) { auto b = good; edit(b); return b; };
    cases.push_back({"magic", with([](auto& b) { b[1] = 'X'; }), "Invalid controller mapping magic!", 0, 0,
                     kPadDefaultRumbleStrength, 0});
    // Byte 4 is the low byte of the little-endian version, so this turns 4 into 5.
    cases.push_back({"version", with([](auto& b) { b[4] = 5; }),
                     "Invalid controller mapping version! (Expected 3..4, found 5)", 0, 0, kPadDefaultRumbleStrength, 0});
    // Eight bytes hold the magic and the version but not the full 32-byte header.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 8),
                     "Unable to read controller bindings header! Path: \"" + path + "\"", 0, 0,
                     kPadDefaultRumbleStrength, 0});
    cases.push_back({"record cut", std::vector<uint8_t>(good.begin(), good.begin() + 200),
                     "Unable to read controller bindings! Path: \"" + path + "\"", 0, 0, kPadDefaultRumbleStrength, 0});
    // The last byte of the file is the native rumble flag. Version 3 ends without it, so the flag
    // keeps its default 0 while the strength 11 is still read.
    cases.push_back({"version 3 reads no flag byte",
                     with([](auto& b) { b[4] = 3; b.pop_back(); }), "", 9, 4, 11, 0});
    // The offset is header, 106 bytes up to the axes, six axes of 16 bytes and 12 bytes into the
    // seventh: 246. An id that does not match its place resets all the axes, yet button 9 and both
    // rumble values survive.
    cases.push_back({"axis id 7 in the place of 6",
                     with([](auto& b) { platform::store_le16(b.data() + 32 + 106 + 6 * 16 + 12, 7); }),
                     "__PADLoadMapping port=0: corrupt axis data in file, resetting axes to defaults", 9, 0, 11, 1});
    // Offset 32 + 10 + 3 * 8 + 4 = 70 lies in the fourth button entry. One bad entry resets every
    // button, so button 0 loses its saved 9 while the axes keep their 4.
    cases.push_back({"pad button 0", with([](auto& b) { platform::store_le16(b.data() + 32 + 10 + 3 * 8 + 4, 0); }),
                     "__PADLoadMapping port=0: corrupt button data in file, resetting buttons to defaults", 0, 4, 11,
                     1});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pad_warnings.clear();
        write_bytes(id, c.bytes);
        const PadControllerMapping m = loaded(id);
        if (c.warning.empty()) {
            EXPECT_TRUE(g_pad_warnings.empty());
        } else {
            ASSERT_EQ(g_pad_warnings.size(), 1u);
            EXPECT_EQ(g_pad_warnings[0], c.warning);
        }
        // Even a refused file leaves the mapping marked as loaded.
        EXPECT_EQ(m.mapping_loaded, 1);
        EXPECT_EQ(m.buttons[0].sdl_button, c.button0);
        EXPECT_EQ(m.buttons[1].sdl_button, 2);  // type 2's default east button (or the saved one)
        EXPECT_EQ(m.axes[0].sdl_axis, c.axis0);
        EXPECT_EQ(m.rumble_low, c.rumble_low);
        EXPECT_EQ(m.native_rumble, c.native_rumble);
    }
}

// The 9 set beforehand shows that the mapping is left as the caller had it, and the mark stays 0,
// unlike after a bad file.
TEST_F(ControllerFile, ControllerWithoutPortLoadsNothingAndStaysUnmarked) {
    const ControllerIdentity id = pad_identity(1, -1);
    PadControllerMapping m = default_controller_mapping(id);
    m.buttons[0].sdl_button = 9;
    ensure_controller_mapping_loaded(folder(), id, m);
    EXPECT_EQ(m.mapping_loaded, 0);
    EXPECT_EQ(m.buttons[0].sdl_button, 9);
}

// Slash, backslash and the NUL character each become an underscore, while dots, spaces, brackets
// and UTF-8 letters stay. Without separators the leading ".." is just part of a file name. Vendor
// and product are padded to four upper-case hex digits, so 0x45E gives 045E.
TEST(ControllerFileName, NamesTheModelAndCannotLeaveTheFolder) {
    EXPECT_EQ(controller_file_name("Xbox Pad", 0x45E, 0xb12), "Xbox Pad_045E_0B12.controller");
    EXPECT_EQ(controller_file_name("../evil\\x", 1, 2), ".._evil_x_0001_0002.controller");
    // The length 8 is passed because the text contains a NUL; without it the string would end
    // after "Pad".
    EXPECT_EQ(controller_file_name(std::string("Pad\0/etc", 8), 0xFFFF, 0), "Pad__etc_FFFF_0000.controller");
    EXPECT_EQ(controller_file_name("8BitDo Pro 2 (x.y) é", 0x2DC8, 0x6003), "8BitDo Pro 2 (x.y) é_2DC8_6003.controller");
}

}  // namespace
