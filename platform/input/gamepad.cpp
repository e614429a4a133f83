/*
 * Keeps the opened gamepads in one table keyed by SDL instance id and lets SDL's player index say
 * which port each one serves. Adding or removing a gamepad changes the table and then runs
 * assign_ports, which applies the stored port preferences by rating each gamepad's GUID and
 * serial. The preferences are read from disk on first use and rewritten whole when one is set, so
 * the user folder has to be set before that. The machine's motion sensors are opened on demand and
 * kept until shutdown.
 */
#include "platform/input/gamepad.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_guid.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_sensor.h>
#include <SDL3/SDL_video.h>

#include <absl/container/flat_hash_map.h>

#include <array>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/os/file_io.h"
#include "platform/base/log.h"

namespace platform::gamepad {

namespace {

const LogModule kLog{"platform::gamepad"};

// A device that presents itself as a gamepad but is not one.
constexpr uint16_t kRefusedVendor = 0x05AC;
constexpr uint16_t kRefusedProduct = 0x0003;
constexpr uint32_t kPortPreferenceVersionMin = 2;
constexpr int kSensorAccelerometer = 1;
constexpr int kSensorGyroscope = 2;

// The walk order of this map decides which of two equal controllers takes a
// port; it is neither the arrival order nor the same from run to run.
absl::flat_hash_map<int32_t, Controller>& table() {
    static absl::flat_hash_map<int32_t, Controller> controllers;
    return controllers;
}

std::filesystem::path& folder() {
    static std::filesystem::path path;
    return path;
}

// A value-initialised PortPreference has mode automatic, so without a file the ports keep the
// player indices SDL gives out.
struct Preferences {
    bool loaded = false;
    std::array<PortPreference, kPadPortCount> ports{};
    uint16_t fallback_low = kFallbackRumbleDefault;
    uint16_t fallback_high = kFallbackRumbleDefault;
};

Preferences& prefs() {
    static Preferences p;
    return p;
}

struct DeviceSensors {
    SDL_Sensor* accelerometer = nullptr;
    SDL_Sensor* gyroscope = nullptr;
};

DeviceSensors& sensors() {
    static DeviceSensors s;
    return s;
}

std::string name_or_unknown(SDL_Gamepad* gamepad) {
    const char* name = gamepad != nullptr ? SDL_GetGamepadName(gamepad) : nullptr;
    return name != nullptr ? name : "unknown";
}

std::filesystem::path preference_path() { return folder() / kPortPreferenceFileName; }

bool read_u32(SDL_IOStream* s, uint32_t& out) {
    uint8_t b[4];
    if (!io::read_exact(s, b, 4)) return false;
    out = load_le32(b);
    return true;
}

bool read_text(SDL_IOStream* s, std::string& out) {
    uint32_t length = 0;
    // The length is checked before the string is sized, so a damaged file cannot cause a huge
    // allocation. Zero is a valid empty text and needs no read.
    if (!read_u32(s, length) || length > kPortPreferenceTextMax) return false;
    out.assign(length, '\0');
    return length == 0 || io::read_exact(s, out.data(), length);
}

// A file that is present but wrong in any field is ignored whole.
void load_preferences() {
    Preferences& p = prefs();
    if (p.loaded) return;
    // Set before anything can fail, so a missing or bad file is tried once and not on each call. A
    // folder set after this point is not read.
    p.loaded = true;
    if (folder().empty()) return;
    const std::filesystem::path path = preference_path();
    io::Stream file = io::open_file(path, "rb");
    if (!file) return;
    uint32_t magic = 0, version = 0;
    bool valid = read_u32(file.get(), magic) && read_u32(file.get(), version) && magic == kPortPreferenceMagic &&
                 version >= kPortPreferenceVersionMin && version <= kPortPreferenceVersion;
    // Fields are gathered in locals and copied to the preferences after the last check, so a file
    // cut off in its third port changes nothing.
    std::array<PortPreference, kPadPortCount> ports{};
    for (PortPreference& port : ports) {
        if (!valid) break;
        uint8_t mode = 0;
        valid = io::read_exact(file.get(), &mode, 1) && mode <= static_cast<uint8_t>(PortMode::specific) &&
                read_text(file.get(), port.guid) && read_text(file.get(), port.serial);
        port.mode = static_cast<PortMode>(mode);
    }
    uint8_t rumble[4] = {};
    // For version 2 no strengths are read, and the fallbacks stay at their defaults.
    if (valid && version >= 3) valid = io::read_exact(file.get(), rumble, sizeof rumble);
    if (!valid) {
        kLog.warn("Ignoring invalid controller port preference file '{}'", io::path_to_utf8(path));
        return;
    }
    p.ports = ports;
    if (version >= 3) {
        p.fallback_low = load_le16(rumble);
        p.fallback_high = load_le16(rumble + 2);
    }
}

// Builds the whole file in memory in the order load_preferences reads it: an 8-byte header, mode,
// GUID and serial of each port, then 4 bytes of fallback strengths. It is written as the current
// version even when an older one was loaded.
void save_preferences() {
    if (folder().empty()) return;
    const Preferences& p = prefs();
    std::vector<uint8_t> bytes(8);
    store_le32(bytes.data(), kPortPreferenceMagic);
    store_le32(bytes.data() + 4, kPortPreferenceVersion);
    auto put_text = [&bytes](const std::string& text) {
        // Clipped to the limit read_text accepts, since a longer text would make the next load
        // reject the file. A 32-character GUID takes 36 bytes with its length.
        const uint32_t length = static_cast<uint32_t>(std::min<size_t>(text.size(), kPortPreferenceTextMax));
        const size_t at = bytes.size();
        bytes.resize(at + 4 + length);
        store_le32(bytes.data() + at, length);
        std::copy_n(text.data(), length, bytes.data() + at + 4);
    };
    for (const PortPreference& port : p.ports) {
        bytes.push_back(static_cast<uint8_t>(port.mode));
        put_text(port.guid);
        put_text(port.serial);
    }
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    store_le16(bytes.data() + at, p.fallback_low);
    store_le16(bytes.data() + at + 2, p.fallback_high);

    const std::filesystem::path path = preference_path();
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(path, io::AtomicStart::Empty);
    if (!writer.is_open()) {
        kLog.warn("Failed to open controller port preference file '{}': {}", io::path_to_utf8(path), SDL_GetError());
        return;
    }
    if (!io::write_exact(writer.stream(), bytes.data(), bytes.size()) || !writer.commit())
        kLog.warn("Failed to write controller port preference file '{}': {}", io::path_to_utf8(path), SDL_GetError());
}

int player_index(const Controller& c) { return SDL_GetGamepadPlayerIndex(c.gamepad); }

// Works in two passes: gamepads are first taken off the ports that have a preference, then each
// specific port picks its best match. A port in mode empty is skipped by the second pass and so
// receives nothing.
void assign_ports() {
    load_preferences();
    const Preferences& p = prefs();
    bool all_automatic = true;
    for (const PortPreference& port : p.ports) all_automatic = all_automatic && port.mode == PortMode::automatic;
    if (all_automatic) return;
    for (auto& [id, c] : table()) {
        const int index = player_index(c);
        // Without this a gamepad already on the port could share it with the one placed below, and
        // controller_for_port would return whichever the table walk meets first.
        if (index >= 0 && index < kPadPortCount && p.ports[index].mode != PortMode::automatic)
            SDL_SetGamepadPlayerIndex(c.gamepad, -1);
    }
    // Ids that already have a port. Lower ports choose first: if ports 0 and 2 store the same GUID
    // without a serial and one such pad is connected, port 0 gets it and port 2 finds no match.
    std::vector<int32_t> placed;
    for (int port = 0; port < kPadPortCount; ++port) {
        if (p.ports[port].mode != PortMode::specific) continue;
        const ControllerIdentity stored{p.ports[port].guid, p.ports[port].serial};
        Controller* best = nullptr;
        int best_rating = 0;
        for (auto& [id, c] : table()) {
            if (std::find(placed.begin(), placed.end(), id) != placed.end()) continue;
            const int rating = rate_identity(identity_of(c), stored);
            // Strictly greater, so a rating of 0 never places a gamepad and the first of equals
            // wins. 2 is the top rating, which allows the early break.
            if (rating > best_rating) {
                best = &c;
                best_rating = rating;
                if (rating == 2) break;
            }
        }
        if (best == nullptr) continue;
        SDL_SetGamepadPlayerIndex(best->gamepad, port);
        placed.push_back(best->instance);
    }
}

bool guid_ids(const std::string& text, uint16_t& vendor, uint16_t& product) {
    const SDL_GUID guid = SDL_StringToGUID(text.c_str());
    Uint16 v = 0, p = 0;
    // Gives 0 for a GUID that carries no vendor or product id.
    SDL_GetJoystickGUIDInfo(guid, &v, &p, nullptr, nullptr);
    vendor = v;
    product = p;
    return true;
}

SDL_Sensor*& sensor_slot(int type) {
    return type == kSensorGyroscope ? sensors().gyroscope : sensors().accelerometer;
}

SDL_Sensor* open_device_sensor(int type) {
    if (type != kSensorGyroscope && type != kSensorAccelerometer) return nullptr;
    SDL_Sensor*& slot = sensor_slot(type);
    if (slot != nullptr) return slot;
    int count = 0;
    SDL_SensorID* ids = SDL_GetSensors(&count);
    if (ids == nullptr) return nullptr;
    // Only the first sensor of the wanted type is tried. If it does not open, the slot stays null
    // and the next call searches again.
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(SDL_GetSensorTypeForID(ids[i])) != type) continue;
        if (ids[i] != 0) slot = SDL_OpenSensor(ids[i]);
        break;
    }
    SDL_free(ids);
    return slot;
}

int quarter_turns(SDL_DisplayOrientation orientation) {
    switch (orientation) {
    case SDL_ORIENTATION_LANDSCAPE: return 1;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return 3;
    case SDL_ORIENTATION_PORTRAIT: return 0;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: return 2;
    default: return -1;
    }
}

}  // namespace

void set_user_folder(const std::filesystem::path& path) { folder() = path; }
const std::filesystem::path& user_folder() { return folder(); }

// The port is read from SDL at the time of the call, so an identity kept across assign_ports may
// name an old port.
pad::ControllerIdentity mapping_identity(const Controller& c) {
    const char* name = SDL_GetGamepadName(c.gamepad);
    return {name != nullptr ? name : "", c.vendor, c.product, c.sdl_type, SDL_GetGamepadPlayerIndex(c.gamepad),
            c.is_gc_adapter != 0};
}

int32_t add_controller(int32_t instance_id) {
    // SDL may announce one pad twice (a virtual one, or one whose mapping arrives
    // after it): the second arrival of a live id is the same controller.
    if (table().count(instance_id) != 0) return instance_id;
    // SDL counts the opens of a gamepad, so a return below that does not keep this handle has to
    // close it again.
    SDL_Gamepad* gamepad = SDL_OpenGamepad(static_cast<SDL_JoystickID>(instance_id));
    if (gamepad == nullptr) return -1;
    Controller c{};
    c.gamepad = gamepad;
    c.vendor = SDL_GetGamepadVendor(gamepad);
    c.product = SDL_GetGamepadProduct(gamepad);
    if (c.vendor == kRefusedVendor && c.product == kRefusedProduct) {
        SDL_CloseGamepad(gamepad);
        return -1;
    }
    c.is_gc_adapter = c.vendor == pad::kGcAdapterVendor && c.product == pad::kGcAdapterProduct;
    // Type and adapter mark are needed before the default mapping is built: the type chooses the
    // button table, and an adapter port gets no trigger emulation.
    c.sdl_type = SDL_GetGamepadType(gamepad);
    const SDL_PropertiesID props = SDL_GetGamepadProperties(gamepad);
    c.has_rumble = SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN, true);
    c.has_rgb_led = SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RGB_LED_BOOLEAN, false);
    c.instance = static_cast<int32_t>(SDL_GetJoystickID(SDL_GetGamepadJoystick(gamepad)));
    // Usable defaults even without a user folder; the mapping file refines them.
    c.mapping = pad::default_controller_mapping(mapping_identity(c));
    c.led_color[0] = c.led_color[1] = c.led_color[2] = 255;
    c.led_pending = 1;
    // The joystick's id can differ from the one asked for; a live record under it is the same pad.
    auto old = table().find(c.instance);
    if (old != table().end()) {
        SDL_CloseGamepad(gamepad);
        return c.instance;
    }
    kLog.info("Added controller '{}' (instance {}, vid {:04x}, pid {:04x}, type {})", name_or_unknown(gamepad),
              c.instance, c.vendor, c.product, c.sdl_type);
    // Inserted before assign_ports, which places only gamepads found in the table. The insertion
    // can move other records, so Controller pointers obtained earlier must not be used after it.
    table()[c.instance] = c;
    assign_ports();
    return c.instance;
}

void remove_controller(int32_t instance_id) {
    auto it = table().find(instance_id);
    if (it == table().end()) return;
    // The name comes from the open handle, so it is logged before the close. The record is erased
    // before assign_ports, which would otherwise pass the closed handle to SDL.
    kLog.info("Removed controller '{}' (instance {})", name_or_unknown(it->second.gamepad), instance_id);
    SDL_CloseGamepad(it->second.gamepad);
    table().erase(it);
    assign_ports();
}

// Asks SDL for the player indices on each call, so port changes show at once. The pointer leads
// into the hash map and holds only until the next add or the removal of that controller.
Controller* controller_for_port(int port) {
    if (port < 0 || port >= kPadPortCount) return nullptr;
    for (auto& [id, c] : table())
        if (player_index(c) == port) return &c;
    return nullptr;
}

int32_t instance_for_port(int port) {
    const Controller* c = controller_for_port(port);
    // SDL does not use 0 as a valid instance id, so it can stand for no controller.
    return c != nullptr ? c->instance : 0;
}

std::string controller_name(int32_t instance_id) {
    auto it = table().find(instance_id);
    if (it == table().end()) return {};
    const char* name = SDL_GetGamepadName(it->second.gamepad);
    return name != nullptr ? name : "";
}

void rumble(int32_t instance_id, uint16_t low, uint16_t high, uint32_t duration_ms) {
    auto it = table().find(instance_id);
    if (it != table().end()) SDL_RumbleGamepad(it->second.gamepad, low, high, duration_ms);
}

size_t controller_count() { return table().size(); }

// Steps through the map from its start, so an enumeration is consistent only while no controller
// is added or removed. An index at or past controller_count gives null.
Controller* controller_at(size_t index) {
    for (auto& [id, c] : table())
        if (index-- == 0) return &c;
    return nullptr;
}

void set_port_preference(int port, const Controller* controller) {
    if (port < 0 || port >= kPadPortCount) return;
    // Loaded first because save_preferences writes all ports; otherwise the file's other ports
    // would be overwritten with automatic.
    load_preferences();
    PortPreference& pref = prefs().ports[port];
    if (controller != nullptr) {
        const ControllerIdentity id = identity_of(*controller);
        pref = {PortMode::specific, id.guid, id.serial};
    } else {
        pref = {PortMode::empty, {}, {}};
    }
    save_preferences();
}

const PortPreference* port_preference(int port) {
    if (port < 0 || port >= kPadPortCount) return nullptr;
    load_preferences();
    return &prefs().ports[port];
}

void fallback_rumble(uint16_t* low, uint16_t* high) {
    load_preferences();
    if (low != nullptr) *low = prefs().fallback_low;
    if (high != nullptr) *high = prefs().fallback_high;
}

// Makes serials comparable that differ only in notation: "AA-BB:0C" becomes "aabb0c".
std::string normalize_serial(const std::string& serial) {
    std::string out;
    for (char ch : serial) {
        if (ch == '-' || ch == ':') continue;
        out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    }
    return out;
}

ControllerIdentity identity_of(const Controller& c) {
    ControllerIdentity id;
    char text[33] = {};
    SDL_GUIDToString(SDL_GetJoystickGUID(SDL_GetGamepadJoystick(c.gamepad)), text, sizeof text);
    id.guid = text;
    const char* serial = SDL_GetGamepadSerial(c.gamepad);
    id.serial = normalize_serial(serial != nullptr ? serial : "");
    return id;
}

int rate_identity(const ControllerIdentity& c, const ControllerIdentity& s) {
    if (s.guid.empty()) return 0;
    const bool same_serial = !c.serial.empty() && !s.serial.empty() && c.serial == s.serial;
    // With equal GUIDs a stored serial has to match, so another pad of the same model rates 0, as
    // does one that reports no serial. Without a stored serial the GUID is enough.
    if (c.guid == s.guid) return s.serial.empty() || same_serial ? 2 : 0;
    if (!same_serial) return 0;
    uint16_t cv = 0, cp = 0, sv = 0, sp = 0;
    guid_ids(c.guid, cv, cp);
    guid_ids(s.guid, sv, sp);
    // Zero ids mean unknown, and two unknowns must not count as the same model.
    return sv != 0 && sv == cv && sp != 0 && sp == cp ? 1 : 0;
}

bool device_has_sensor(int sensor_type) { return open_device_sensor(sensor_type) != nullptr; }

bool device_sensor_data(int sensor_type, float* data, int count) {
    if (data == nullptr || count < 1) return false;
    SDL_Sensor* sensor = open_device_sensor(sensor_type);
    if (sensor == nullptr) return false;
    SDL_UpdateSensors();
    if (!SDL_GetSensorData(sensor, data, count)) return false;
    if (count >= 2) {
        const SDL_DisplayID display = SDL_GetPrimaryDisplay();
        if (display != 0) {
            const int natural = quarter_turns(SDL_GetNaturalDisplayOrientation(display));
            const int current = quarter_turns(SDL_GetCurrentDisplayOrientation(display));
            // With landscape natural (1) and portrait current (0) this gives (-1 % 4 + 4) % 4 = 3;
            // adding 4 is needed because % keeps the sign. An unknown orientation is -1 and leaves
            // the values unturned.
            if (natural >= 0 && current >= 0) rotate_sensor_values(((current - natural) % 4 + 4) % 4, data, count);
        }
    }
    return true;
}

void rotate_sensor_values(int k, float* data, int count) {
    if (data == nullptr || count < 2) return;
    // Both values are copied first, since each result needs the other's old value. With k = 1, (3,
    // 5) becomes (-5, 3). A third value is left as it is, because the turn is about that axis.
    const float x = data[0], y = data[1];
    switch (k) {
    case 1: data[0] = -y; data[1] = x; break;
    case 2: data[0] = -x; data[1] = -y; break;
    case 3: data[0] = y; data[1] = -x; break;
    default: break;
    }
}

void shutdown() {
    for (auto& [id, c] : table())
        if (c.has_rumble) SDL_RumbleGamepad(c.gamepad, 0, 0, 0);
    // The slots are set back to null so that a later sensor query opens the device again instead
    // of using a closed handle.
    for (SDL_Sensor** s : {&sensors().gyroscope, &sensors().accelerometer}) {
        if (*s != nullptr) SDL_CloseSensor(*s);
        *s = nullptr;
    }
}

void reset_port_preferences_for_tests() { prefs() = Preferences{}; }

}  // namespace platform::gamepad
