// Controller ports: controller_ports.dat read and written, identities rated, and
// virtual gamepads placed on their preferred ports as they come and go.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/pad.h"
#include "tests/support/run_program.h"
#include "tests/support/virtual_input.h"

namespace {

namespace gp = platform::gamepad;
using test_support::VirtualPad;

// Global because the log callback is a plain function that has no access to the fixture.
std::vector<std::string> g_warnings;

// Keeps only warnings from the gamepad module, so messages from other modules cannot upset the
// exact comparisons.
void capture_log(PlatformLogLevel level, const char* module, const char* message, uint32_t) {
    if (level == kPlatformLogWarning && std::string(module) == "platform::gamepad") g_warnings.push_back(message);
}

// One file entry: mode, GUID text, serial.
struct Entry {
    // In these tests 0 reads back as automatic and 1 as empty, while 3 makes the file invalid.
    uint8_t mode;
    std::string guid, serial;
};

// Builds the bytes by hand instead of going through the module's own writer, so that it can also
// produce files the module must refuse. The layout is the magic, a little-endian version, the
// entries and then, if asked for, the fallback rumble. The number of entries is not written
// anywhere, so a list that is too short looks like a file cut off.
std::vector<uint8_t> preference_file(uint32_t version, const std::vector<Entry>& entries, bool rumble = true) {
    std::vector<uint8_t> b = {'C', 'P', 'R', 'T', 0, 0, 0, 0};
    platform::store_le32(b.data() + 4, version);
    // Writes a 32-bit length and then the characters without a terminator.
    auto text = [&b](const std::string& t) {
        uint8_t n[4];
        platform::store_le32(n, static_cast<uint32_t>(t.size()));
        b.insert(b.end(), n, n + 4);
        b.insert(b.end(), t.begin(), t.end());
    };
    for (const Entry& e : entries) {
        b.push_back(e.mode);
        text(e.guid);
        text(e.serial);
    }
    // Two little-endian 16-bit values; the first two bytes read as 0x1234, the low strength.
    if (rumble) b.insert(b.end(), {0x34, 0x12, 0x78, 0x56});
    return b;
}

// Starts SDL once for the suite, and gives each test an empty user folder and forgotten port
// preferences.
class GamepadPorts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMEPAD)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        g_warnings.clear();
        platform::set_log_callback(capture_log);
        saved_folder_ = gp::user_folder();
        gp::set_user_folder(dir_.path());
        // Preferences are kept in memory after the first read. Without this reset a test would see
        // those of the test before it and never look into its own folder.
        gp::reset_port_preferences_for_tests();
    }
    void TearDown() override {
        platform::set_log_callback(nullptr);
        // The test's preferences must not outlive its temporary folder.
        gp::reset_port_preferences_for_tests();
        gp::set_user_folder(saved_folder_);
    }
    std::string path() const { return dir_.file(gp::kPortPreferenceFileName); }
    void write(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Finds a pad's place in the controller list by its handle, or gives -1 if it is not listed.
    static int index_of(const VirtualPad& pad) {
        for (uint32_t i = 0; i < PADControllerCount(); ++i)
            if (PADControllerHandleAt(i) == pad.gamepad()) return static_cast<int>(i);
        return -1;
    }
    test_support::TempDir dir_;
    std::filesystem::path saved_folder_;
};

// With no file all ports are automatic, the fallback rumble has its default, and the missing file
// is not worth a warning.
TEST_F(GamepadPorts, WithoutAFileSdlsPlayerIndexIsThePort) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    const int port = pad.port();
    ASSERT_GE(port, 0);
    ASSERT_LT(port, 4);
    EXPECT_EQ(gp::instance_for_port(port), static_cast<int32_t>(pad.id()));
    EXPECT_EQ(gp::port_preference(port)->mode, gp::PortMode::automatic);
    uint16_t low = 0, high = 0;
    gp::fallback_rumble(&low, &high);
    EXPECT_EQ(low, gp::kFallbackRumbleDefault);
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(GamepadPorts, ASecondPadKeepsItsPortAndThePreferredPadTakesItsPortBack) {
    // Held by pointer, so the pad can be unplugged in the middle of the test while the others
    // stay.
    auto first = std::make_unique<VirtualPad>(test_support::VirtualPadOptions{.name = "First Pad"});
    VirtualPad second({.name = "Second Pad"});
    ASSERT_TRUE(first->attached() && second.attached());
    // Assigning does more than move the pad: it also stores a preference for the port, which the
    // rest of the test relies on.
    PADAssignController(static_cast<uint32_t>(index_of(*first)), 0);
    PADAssignController(static_cast<uint32_t>(index_of(second)), 1);
    EXPECT_EQ(first->port(), 0);
    EXPECT_EQ(second.port(), 1);
    EXPECT_EQ(PADPortControllerIndex(1), index_of(second));

    first.reset();
    EXPECT_EQ(second.port(), 1) << "a departure moves nobody";
    EXPECT_EQ(gp::controller_for_port(0), nullptr);

    VirtualPad stranger({.name = "Stranger Pad"});
    // Port 0 is vacant at this point but still belongs to the first pad by preference. Giving it
    // to a newcomer would leave no place for the first pad when it returns.
    EXPECT_NE(stranger.port(), 0) << "port 0 waits for its own controller";
    EXPECT_NE(stranger.port(), 1);

    // A new virtual device with the old name; it is recognised by its identity, not by being the
    // same SDL instance.
    VirtualPad back({.name = "First Pad"});
    EXPECT_EQ(back.port(), 0) << "the preferred controller is placed on its port again";
    EXPECT_EQ(second.port(), 1);

    // The preferences were written and read back alike.
    gp::reset_port_preferences_for_tests();
    const gp::PortPreference* pref = gp::port_preference(0);
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(pref->mode, gp::PortMode::specific);
    EXPECT_EQ(pref->guid, gp::identity_of(*gp::controller_for_port(0)).guid);
    // Only an explicit assignment stores a preference; the stranger's arrival has left port 2
    // automatic.
    EXPECT_EQ(gp::port_preference(2)->mode, gp::PortMode::automatic);

    // Unassigning is remembered as a wish for an empty port, not as a return to automatic.
    PADUnassignPort(1);
    EXPECT_EQ(second.port(), -1);
    gp::reset_port_preferences_for_tests();
    EXPECT_EQ(gp::port_preference(1)->mode, gp::PortMode::empty);
    EXPECT_TRUE(g_warnings.empty());
}

// Mode 1 on port 0 keeps a newly attached pad away although the port is vacant. The file is
// version 2 and ends after the entries, which is valid and leaves the rumble at its default.
TEST_F(GamepadPorts, AnEmptyPortStaysWithoutController) {
    write(preference_file(2, {{1, "", ""}, {0, "", ""}, {0, "", ""}, {0, "", ""}}, false));
    VirtualPad pad;
    EXPECT_NE(pad.port(), 0);
    EXPECT_EQ(gp::controller_for_port(0), nullptr);
    uint16_t low = 0, high = 0;
    gp::fallback_rumble(&low, &high);
    EXPECT_EQ(low, 0x8000) << "a version-2 file has no fallback rumble";
    EXPECT_TRUE(g_warnings.empty());
}

// Most of these files begin with a good entry that asks for port 0 to be empty. Port 0 still reads
// as automatic, so entries must not take effect before the whole file has passed.
TEST_F(GamepadPorts, ADamagedFileIsIgnoredWholeWithAWarning) {
    const std::string warning = "Ignoring invalid controller port preference file '" + path() + "'";
    const std::vector<std::vector<uint8_t>> damaged = {
        preference_file(3, {{1, "", ""}, {3, "", ""}, {0, "", ""}, {0, "", ""}}),  // mode 3
        preference_file(4, {{1, "", ""}, {0, "", ""}, {0, "", ""}, {0, "", ""}}),  // version
        preference_file(3, {{1, "", ""}, {2, std::string(257, 'a'), ""}, {0, "", ""}, {0, "", ""}}),
        preference_file(3, {{1, "", ""}, {0, "", ""}}),  // cut short
        {'C', 'P', 'R', 'X', 3, 0, 0, 0},
    };
    for (const auto& bytes : damaged) {
        g_warnings.clear();
        gp::reset_port_preferences_for_tests();
        write(bytes);
        EXPECT_EQ(gp::port_preference(0)->mode, gp::PortMode::automatic) << "the first entry is not used either";
        // A second query must not read the file again, or the warning would appear twice.
        gp::port_preference(1);
        EXPECT_EQ(g_warnings, std::vector<std::string>{warning}) << "read and reported once";
    }
    uint16_t low = 0;
    // Either output may be null when the caller wants only one strength. After a damaged file the
    // default 0x8000 applies.
    gp::fallback_rumble(&low, nullptr);
    EXPECT_EQ(low, 0x8000);

    g_warnings.clear();
    // Shows that a good file is accepted after the bad ones: the reset drops the earlier verdict,
    // so the next query reads the new bytes.
    gp::reset_port_preferences_for_tests();
    write(preference_file(3, {{0, "", ""}, {0, "", ""}, {0, "", ""}, {1, "", ""}}));
    EXPECT_EQ(gp::port_preference(3)->mode, gp::PortMode::empty);
    gp::fallback_rumble(&low, nullptr);
    EXPECT_EQ(low, 0x1234);
    EXPECT_TRUE(g_warnings.empty());
}

// A rating of 2 needs the same GUID, and also the same serial if one is stored. A rating of 1
// means another GUID of the same model with the same serial, such as one pad on a different bus.
// Anything else is 0, including an empty stored GUID and a stored serial the controller does not
// report.
TEST_F(GamepadPorts, IdentitiesAreRatedByGuidSerialAndModel) {
    // 32 hex digits and the terminator.
    char a[33], b[33];
    // Two GUIDs of one model (vendor 0x045E, product 0x028E) over different buses.
    SDL_GUIDToString(SDL_StringToGUID("030000005e0400008e02000010010000"), a, sizeof a);
    SDL_GUIDToString(SDL_StringToGUID("050000005e0400008e02000000000000"), b, sizeof b);
    const std::string other_model = "03000000790000000600000010010000";
    const struct {
        gp::ControllerIdentity controller, stored;
        int rating;
    } cases[] = {
        {{a, ""}, {"", ""}, 0},
        {{a, ""}, {a, ""}, 2},
        {{a, "ab12"}, {a, ""}, 2},
        {{a, "ab12"}, {a, "ab12"}, 2},
        {{a, ""}, {a, "ab12"}, 0},
        {{a, "cd34"}, {a, "ab12"}, 0},
        {{b, "ab12"}, {a, "ab12"}, 1},
        {{b, ""}, {a, "ab12"}, 0},
        {{other_model, "ab12"}, {a, "ab12"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gp::rate_identity(c.controller, c.stored), c.rating)
            << c.controller.guid << "/" << c.controller.serial << " against " << c.stored.guid << "/" << c.stored.serial;
    // Letters become lower case and separators are dropped, so two spellings of a serial compare
    // equal.
    EXPECT_EQ(gp::normalize_serial("AB:12-cD"), "ab12cd");
}

// Each step of k is a quarter turn that takes (x, y) to (-y, x). Starting from (0, 1), k = 1 gives
// (-1, 0), k = 2 gives (0, -1) and k = 3 gives (1, 0).
TEST_F(GamepadPorts, SensorValuesTurnWithTheDisplay) {
    const struct {
        int k;
        float x, y;
    } cases[] = {{0, 0, 1}, {1, -1, 0}, {2, 0, -1}, {3, 1, 0}};
    for (const auto& c : cases) {
        float v[3] = {0.0f, 1.0f, 9.0f};
        gp::rotate_sensor_values(c.k, v, 3);
        EXPECT_FLOAT_EQ(v[0], c.x) << c.k;
        EXPECT_FLOAT_EQ(v[1], c.y) << c.k;
        EXPECT_FLOAT_EQ(v[2], 9.0f) << "further values are not touched";
    }
    // A turn needs a pair of values, so a single one is left as it is.
    float one[1] = {5.0f};
    gp::rotate_sensor_values(1, one, 1);
    EXPECT_FLOAT_EQ(one[0], 5.0f);
    float data[3];
    // A null buffer and a count of 0 are both refused with false.
    EXPECT_FALSE(gp::device_sensor_data(2, nullptr, 3));
    EXPECT_FALSE(gp::device_sensor_data(2, data, 0));
    EXPECT_FALSE(PADHasSensor(1, 2)) << "no controller and no fallback above port 0";
}

}  // namespace
