/*
 * Registers the graphics, display and window settings and plays a list of timed settings changes.
 * settings_script_parse turns the script text into the fixed table g_script and asks the registry
 * about each key and value as it goes; settings_script_frame walks that table and applies the
 * items whose frame has come. display_register_settings has to run before the parse, since a key
 * the registry does not know refuses the script. A failed parse leaves the table empty, so a
 * script is taken whole or not at all.
 */
#include "port/src/display/display_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "port/src/display/display.h"
#include "port/src/settings/settings.h"
#include "port/src/system/whole_number.h"

namespace {

// The descriptors below receive these lists as bare pointers without a count, so the closing
// nullptr has to stay the last entry.
const char* const kResolutions[] = {"window", "1x", "2x", "3x", "4x", nullptr};
const char* const kFilters[] = {"bilinear", "area", nullptr};
const char* const kMsaa[] = {"off", "2x", "4x", "8x", nullptr};
const char* const kBackends[] = {"auto", "d3d12", "vulkan", "d3d11", nullptr};
// The order matches the DisplayAspect values in display.h: 4:3 is 0, wide is 1 and stretch is 2.
const char* const kAspects[] = {"4:3", "wide", "stretch", nullptr};
const char* const kHudAnchors[] = {"edges", "center", nullptr};

// The registry is given the address of each entry, so the table has static storage and must not
// become a local. Only graphics.resolution brings a check of its own: the answer depends on the
// device's largest texture, so a value that parses can still be refused when it is set.
const SettingDesc kDisplaySettings[] = {
    {.key = "graphics.resolution", .type = SettingType::Choice, .section = "Graphics", .label = "Internal resolution",
     .choices = kResolutions,
     .help = "window: the game renders at the size of the window (the default); 1x..4x: a fixed multiple of the "
             "game's 640x480 picture, scaled to the window (a pixelated or softer look, and less work for a slow GPU)",
     .check = display_check_resolution},
    {.key = "graphics.filter", .type = SettingType::Choice, .section = "Graphics", .label = "Scaling filter",
     .choices = kFilters,
     .help = "how a fixed internal resolution is scaled to the window; no effect with resolution = window"},
    {.key = "graphics.vsync", .type = SettingType::Bool, .section = "Graphics", .label = "VSync",
     .help = "wait for the display's refresh before presenting a frame (the game logic runs at 30 Hz either way); "
             "always on in fullscreen and when the frame rate is set to display"},
    {.key = "graphics.msaa", .type = SettingType::Choice, .section = "Graphics", .label = "Anti-aliasing (MSAA)",
     .choices = kMsaa, .help = "multisampling of the game's 3D and 2D drawing; read once when the game starts",
     .restart = 1},
    {.key = "graphics.backend", .type = SettingType::Choice, .section = "Graphics", .label = "Graphics API",
     .choices = kBackends,
     .help = "auto: Vulkan first, then OpenGL ES, whichever starts; vulkan is tried first and falls back in that "
             "order if it does not start; d3d12 and d3d11 are Windows's interfaces, which this system does not have, "
             "so they start as auto does; read once when the game starts",
     .restart = 1},
    {.key = "display.aspect", .type = SettingType::Choice, .section = "Display", .label = "Aspect ratio",
     .choices = kAspects,
     .help = "4:3 keeps the game's picture and centres it with black bars; wide shows more to the sides (3D "
             "widened, HUD anchored); stretch fills the window with the 4:3 picture"},
    {.key = "display.hud_anchor", .type = SettingType::Choice, .section = "Display", .label = "HUD in widescreen",
     .choices = kHudAnchors,
     .help = "edges: HUD elements stick to the screen edges; center: the HUD stays in the middle 4:3 area"},
    {.key = "display.fullscreen", .type = SettingType::Bool, .section = "Display", .label = "Fullscreen (borderless)",
     .help = "Alt+Enter or F11 toggles it while playing"},
    {.key = "display.width", .type = SettingType::Int, .section = "Display", .label = "Window width",
     .int_default = 1280, .int_min = 640, .int_max = 16384,
     .help = "width of the window's drawing area when not fullscreen"},
    {.key = "display.height", .type = SettingType::Int, .section = "Display", .label = "Window height",
     .int_default = 960, .int_min = 480, .int_max = 16384,
     .help = "height of the window's drawing area when not fullscreen"},
    {.key = "display.remember_window", .type = SettingType::Bool, .section = "Display",
     .label = "Remember window size and position", .int_default = 1,
     .help = "store the window's size and position when the game exits (unless a flag overrode them)"},
    {.key = "window.x", .type = SettingType::Int, .section = "Display", .label = "Window X", .int_default = -1,
     .int_min = -32768, .int_max = 32767,
     .help = "the window's left edge on the desktop; -1 lets the system place the window"},
    {.key = "window.y", .type = SettingType::Int, .section = "Display", .label = "Window Y", .int_default = -1,
     .int_min = -32768, .int_max = 32767, .help = "the window's top edge on the desktop; -1 lets the system place it"},
};

// One item more than this refuses the whole script; none is dropped silently.
constexpr size_t kScriptItems = 64;
constexpr size_t kScriptItemBytes = 128;  // items of at most 127 bytes
constexpr size_t kScriptFieldBytes = 48;  // key and value of at most 47 bytes
constexpr size_t kSettingsScriptErrorBytes = 200;

// One timed change. key and value are copies, so the script text need not outlive the parse.
// applied means the item has had its turn, whether or not the setting took the value.
struct ScriptItem {
    int frame;
    char key[kScriptFieldBytes];
    char value[kScriptFieldBytes];
    bool applied;
};

ScriptItem g_script[kScriptItems];
// Only the first g_script_count entries of g_script are valid; setting the count to 0 is all it
// takes to drop a script.
size_t g_script_count = 0;

// The key is registered and its setting reads the value; whether the program can
// take it then (a setting's own check) is asked only at the item's frame.
bool script_item_settable(const ScriptItem& item, char* error, size_t error_size) {
    const SettingDesc* desc = settings_find_descriptor(item.key);
    if (!desc) {
        std::snprintf(error, error_size, "settings script: unknown setting '%s'", item.key);
        return false;
    }
    // The parsed value is thrown away, since only the verdict matters here; settings_set_from_text
    // reads the text again at the item's frame.
    char why[kSettingsScriptErrorBytes];
    SettingValue value;
    if (settings_parse_value(desc, item.value, &value, why, sizeof why)) return true;
    std::snprintf(error, error_size, "settings script: %s", why);
    return false;
}

}  // namespace

void display_register_settings() {
    for (const auto& desc : kDisplaySettings) settings_register(&desc);
}

// Cuts the text at its commas, then splits each item at its first colon and at the first equals
// sign behind that. In "200:display.aspect=4:3" the colon is at offset 3 and the equals sign at
// 18, so the key is the 14 bytes between them and the value keeps its own colon.
int settings_script_parse(const char* text, char* error, size_t error_size) {
    // A caller may pass no error buffer; the messages then go here, so the code below can write
    // them without testing for null.
    char own_error[kScriptItemBytes];
    if (!error || error_size == 0) {
        error = own_error;
        error_size = sizeof own_error;
    }
    // The previous script goes first, so null or empty text clears the table and counts as
    // success.
    g_script_count = 0;
    if (!text || !text[0]) return 0;
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, ',');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Tested before a slot is taken, which keeps the index into g_script in range.
        if (len > kScriptItemBytes - 1 || g_script_count >= kScriptItems) {
            std::snprintf(error, error_size, "settings script: item too long or too many items");
            g_script_count = 0;
            return -1;
        }
        std::string item(p, len);
        size_t colon = item.find(':');
        // With no colon the search for the equals sign is skipped, so the one npos test on eq
        // below covers both missing marks.
        size_t eq = colon == std::string::npos ? std::string::npos : item.find('=', colon + 1);
        if (eq == std::string::npos || eq - colon - 1 > kScriptFieldBytes - 1) {
            std::snprintf(error, error_size, "settings script: '%s' is not FRAME:key=value", item.c_str());
            g_script_count = 0;
            return -1;
        }
        // The frame is read whole: "10x" is no frame 10, and no text a frame 0.
        int32_t frame = 0;
        if (!read_whole_number(item.substr(0, colon).c_str(), &frame)) {
            std::snprintf(error, error_size, "settings script: FRAME is not a number from 0 to %d in '%s'", INT32_MAX,
                          item.c_str());
            g_script_count = 0;
            return -1;
        }
        // The slot is claimed before the registry has agreed; that works because a refusal resets
        // the count to 0.
        ScriptItem& s = g_script[g_script_count++];
        s.frame = frame;
        std::snprintf(s.key, sizeof s.key, "%s", item.substr(colon + 1, eq - colon - 1).c_str());
        std::string value = item.substr(eq + 1);
        // Unlike a key, which refuses the script when it is over 47 bytes, a value is cut to 47,
        // and the registry then judges the cut text.
        if (value.size() > kScriptFieldBytes - 1) value.resize(kScriptFieldBytes - 1);
        std::snprintf(s.value, sizeof s.value, "%s", value.c_str());
        s.applied = false;
        // A key or value the registry refuses would only be reported once its frame came.
        if (!script_item_settable(s, error, error_size)) {
            g_script_count = 0;
            return -1;
        }
        p += len;
        // Stepping over the comma lets a single trailing one end the loop normally, while two in a
        // row leave an empty item, which is refused for having no colon.
        if (*p == ',') ++p;
    }
    return 0;
}

// Due items run in script order, not sorted by frame, so of two for the same key the later one in
// the text wins if both are accepted. A skipped frame loses nothing: if n goes from 89 to 91, an
// item for 90 runs at 91.
void settings_script_frame(int n) {
    std::string lines;
    for (size_t i = 0; i < g_script_count; ++i) {
        ScriptItem& s = g_script[i];
        if (s.applied || s.frame > n) continue;
        // Marked before the attempt, so a refused item is reported once and not again on every
        // later frame.
        s.applied = true;
        char error[kSettingsScriptErrorBytes];
        // Room for the longer of the two outcomes: a full error text, or key and value, plus the
        // fixed words and the frame number.
        char line[kSettingsScriptErrorBytes + 2 * kScriptFieldBytes + 32];
        if (settings_set_from_text(s.key, s.value, SettingSource::Program, error, sizeof error))
            std::snprintf(line, sizeof line, "[display] frame %d: %s = %s\n", n, s.key, s.value);
        else
            std::snprintf(line, sizeof line, "[display] frame %d: %s\n", n, error);
        lines += line;
    }
    // Written at once, as a menu change is: a run that is killed keeps it too. The
    // file is written before the lines say the change is made.
    if (!lines.empty() && settings_has_unsaved_changes()) settings_save();
    // fputs prints the text as it stands, so a percent sign in a value is not taken for a format;
    // with no item due it prints nothing.
    std::fputs(lines.c_str(), stdout);
}
