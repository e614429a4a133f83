// The settings registry and the settings file. Main thread only (see settings.h).
#include "port/src/settings/settings.h"

#include <SDL3/SDL_iostream.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/os/file_io.h"
#include "platform/base/text_copy.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"

namespace {

constexpr size_t kPendingKeyBytes = 64;    // 63 bytes of key plus the terminator
constexpr size_t kFileLineBytes = 1152;    // lines of up to 1,151 bytes
constexpr int kMaxUnknownWarnings = 8;
constexpr size_t kOwnErrorBytes = 160;
constexpr size_t kChoiceListBytes = 160;   // the list of choice names in an error is cut at 159 bytes
constexpr size_t kEnvNameBytes = 96;       // at most 95 characters
// Each setting is one line of the file: a line break in a value would start a line of its own.
constexpr char kLineBreakRefused[] = "a text value cannot hold a line break";
// A text cut to its field would be another value (a path to another folder): it is refused whole.
constexpr char kTextTooLong[] = "%s: the text is %zu bytes, longer than the %zu a setting holds; it is not taken";

struct SettingSlot {
    const SettingDesc* desc;
    SettingValue in_force;
    SettingValue to_save;
    SettingValue in_file;
    SettingSource source;
};

struct PendingSetting {
    char key[kPendingKeyBytes];
    char value[kSettingTextBytes];
};

SettingSlot g_slots[kMaxSettings];
size_t g_slot_count = 0;
PendingSetting g_pending[kMaxPendingSettings];
size_t g_pending_count = 0;
uint32_t g_generation = 0;
int g_unknown_warnings = 0;
bool g_file_found = false;  // the last settings_load read a file
bool g_not_a_file = false;  // the path names no file (a pipe, a folder): it is neither read nor written
std::string g_file_path;  // whole: a path cut short would name another file
// The file's lines whose value was not taken, by key: the line and the reason.
std::map<std::string, std::pair<int, std::string>> g_file_refusals;
// The environment's values that were not taken, by key: the variable and the reason.
std::map<std::string, std::pair<std::string, std::string>> g_environment_refusals;

bool equals_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

SettingSlot* find_slot(const char* key) {
    if (!key) return nullptr;
    for (size_t i = 0; i < g_slot_count; ++i)
        if (std::strcmp(g_slots[i].desc->key, key) == 0) return &g_slots[i];
    return nullptr;
}

SettingSlot* find_slot_warn(const char* key) {
    SettingSlot* slot = find_slot(key);
    if (!slot && g_unknown_warnings < kMaxUnknownWarnings) {
        ++g_unknown_warnings;
        std::fprintf(stderr, "[settings] unknown setting '%s'\n", key ? key : "");
    }
    return slot;
}

int choice_count(const SettingDesc* desc) {
    int n = 0;
    if (desc->choices)
        while (desc->choices[n]) ++n;
    return n;
}

int32_t clamp_int(const SettingDesc* desc, int64_t value) {
    int64_t lo = 0, hi = -1;
    switch (desc->type) {
        case SettingType::Bool:
            return value != 0 ? 1 : 0;
        case SettingType::Choice:
            hi = choice_count(desc) - 1;
            break;
        case SettingType::Int:
            lo = desc->int_min;
            hi = desc->int_max;
            break;
        default:
            break;
    }
    if (hi >= lo) value = value < lo ? lo : (value > hi ? hi : value);
    if (value < INT32_MIN) value = INT32_MIN;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

float clamp_float(const SettingDesc* desc, float value) {
    if (!std::isfinite(value)) return desc->float_default;
    if (desc->float_min <= desc->float_max) {
        if (value < desc->float_min) value = desc->float_min;
        if (value > desc->float_max) value = desc->float_max;
    }
    return value;
}

bool values_equal(const SettingDesc* desc, const SettingValue& a, const SettingValue& b) {
    switch (desc->type) {
        case SettingType::Text:
            return std::strcmp(a.text, b.text) == 0;
        case SettingType::Float:
            return a.f == b.f;
        default:
            return a.i == b.i;
    }
}

void copy_value(const SettingDesc* desc, SettingValue& dst, const SettingValue& src) {
    dst.i = src.i;
    dst.f = src.f;
    if (desc->type == SettingType::Text) platform::copy_text(dst.text, sizeof dst.text, src.text);
}

SettingValue default_value(const SettingDesc* desc) {
    SettingValue v;
    v.i = clamp_int(desc, desc->int_default);
    v.f = desc->float_default;
    platform::copy_text(v.text, sizeof v.text, desc->text_default);
    return v;
}

// The core of every setter.
int set_slot(SettingSlot& slot, const SettingValue& value, SettingSource source) {
    bool changed = !values_equal(slot.desc, slot.in_force, value);
    copy_value(slot.desc, slot.in_force, value);
    if (source == SettingSource::File || source == SettingSource::Program)
        copy_value(slot.desc, slot.to_save, value);
    slot.source = source;
    if (changed) ++g_generation;
    return changed ? 1 : 0;
}

void format_value(const SettingDesc* desc, const SettingValue& v, char* out, size_t out_size) {
    switch (desc->type) {
        case SettingType::Bool:
            platform::copy_text(out, out_size, v.i ? "true" : "false");
            break;
        case SettingType::Int:
            std::snprintf(out, out_size, "%d", v.i);
            break;
        case SettingType::Float:
            // "%g" as a rule; a value its six digits would change gets the nine that
            // bring a float back exactly, so a save never alters a setting.
            std::snprintf(out, out_size, "%g", static_cast<double>(v.f));
            if (std::isfinite(v.f) && std::strtof(out, nullptr) != v.f)
                std::snprintf(out, out_size, "%.9g", static_cast<double>(v.f));
            break;
        case SettingType::Choice:
            platform::copy_text(out, out_size, (v.i >= 0 && v.i < choice_count(desc)) ? desc->choices[v.i] : "");
            break;
        case SettingType::Text:
            platform::copy_text(out, out_size, v.text);
            break;
    }
}

std::string trim(const char* text) {
    const char* begin = text;
    while (*begin && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    return std::string(begin, end);
}

}  // namespace

void settings_register(const SettingDesc* desc) {
    if (!desc || !desc->key || find_slot(desc->key) || g_slot_count >= kMaxSettings) return;
    SettingSlot& slot = g_slots[g_slot_count++];
    slot.desc = desc;
    slot.in_force = default_value(desc);
    copy_value(desc, slot.to_save, slot.in_force);
    copy_value(desc, slot.in_file, slot.in_force);
    slot.source = SettingSource::Default;

    // The file may have been read before this module registered. A key held
    // twice is applied in file order, so that its last line wins as it does
    // for a registered key, and every copy is used up.
    for (size_t i = 0; i < g_pending_count;) {
        if (std::strcmp(g_pending[i].key, desc->key) != 0) {
            ++i;
            continue;
        }
        SettingValue parsed;
        char error[kOwnErrorBytes];
        if (settings_parse_value(desc, g_pending[i].value, &parsed, error, sizeof error)) {
            copy_value(desc, slot.in_force, parsed);
            copy_value(desc, slot.to_save, parsed);
            copy_value(desc, slot.in_file, parsed);
            slot.source = SettingSource::File;
        } else {
            std::fprintf(stderr, "[settings] %s: %s (using the default)\n", settings_file_path(), error);
        }
        // Kept in file order, so that what is left is saved as it was read.
        std::memmove(&g_pending[i], &g_pending[i + 1], (g_pending_count - i - 1) * sizeof g_pending[0]);
        --g_pending_count;
    }
    ++g_generation;
}

const SettingDesc* settings_find_descriptor(const char* key) {
    SettingSlot* slot = find_slot(key);
    return slot ? slot->desc : nullptr;
}

size_t settings_count() {
    return g_slot_count;
}

const SettingDesc* settings_descriptor_at(size_t index) {
    return index < g_slot_count ? g_slots[index].desc : nullptr;
}

uint32_t settings_generation() {
    return g_generation;
}

int32_t settings_get_int(const char* key) {
    SettingSlot* slot = find_slot_warn(key);
    return slot ? slot->in_force.i : 0;
}

float settings_get_float(const char* key) {
    SettingSlot* slot = find_slot_warn(key);
    return slot ? slot->in_force.f : 0.0f;
}

const char* settings_get_string(const char* key) {
    SettingSlot* slot = find_slot_warn(key);
    return slot ? slot->in_force.text : "";
}

const char* settings_get_choice_name(const char* key) {
    SettingSlot* slot = find_slot_warn(key);
    if (!slot || slot->desc->type != SettingType::Choice) return "";
    int index = slot->in_force.i;
    return (index >= 0 && index < choice_count(slot->desc)) ? slot->desc->choices[index] : "";
}

SettingSource settings_get_source(const char* key) {
    SettingSlot* slot = find_slot(key);
    return slot ? slot->source : SettingSource::Default;
}

bool settings_is_run_only(const char* key) {
    SettingSource s = settings_get_source(key);
    return s == SettingSource::Environment || s == SettingSource::CommandLine;
}

int settings_value_text(const char* key, char* out, size_t out_size) {
    SettingSlot* slot = find_slot(key);
    if (!slot || !out || out_size == 0) return 0;
    format_value(slot->desc, slot->in_force, out, out_size);
    return 1;
}

int settings_set_int(const char* key, int32_t value) {
    SettingSlot* slot = find_slot_warn(key);
    if (!slot) return 0;
    SettingValue v;
    copy_value(slot->desc, v, slot->in_force);
    v.i = clamp_int(slot->desc, value);
    char error[kOwnErrorBytes];
    if (slot->desc->check && !slot->desc->check(&v, error, sizeof error)) return 0;
    return set_slot(*slot, v, SettingSource::Program);
}

int settings_set_float(const char* key, float value) {
    SettingSlot* slot = find_slot_warn(key);
    if (!slot) return 0;
    SettingValue v;
    copy_value(slot->desc, v, slot->in_force);
    v.f = clamp_float(slot->desc, value);
    return set_slot(*slot, v, SettingSource::Program);
}

int settings_set_string(const char* key, const char* text) {
    SettingSlot* slot = find_slot_warn(key);
    if (!slot) return 0;
    if (text && std::strpbrk(text, "\r\n")) {
        std::fprintf(stderr, "[settings] %s: %s\n", key, kLineBreakRefused);
        return 0;
    }
    SettingValue v;
    if (text && std::strlen(text) >= sizeof v.text) {
        char said[256];
        std::snprintf(said, sizeof said, kTextTooLong, key, std::strlen(text), sizeof v.text - 1);
        std::fprintf(stderr, "[settings] %s\n", said);
        return 0;
    }
    copy_value(slot->desc, v, slot->in_force);
    platform::copy_text(v.text, sizeof v.text, text);
    return set_slot(*slot, v, SettingSource::Program);
}

int settings_reset(const char* key) {
    SettingSlot* slot = find_slot_warn(key);
    if (!slot) return 0;
    return set_slot(*slot, default_value(slot->desc), SettingSource::Program);
}

int settings_parse_value(const SettingDesc* desc, const char* text, SettingValue* value, char* error,
                         size_t error_size) {
    if (!text) text = "";
    char own_error[kOwnErrorBytes];
    if (!error || error_size == 0) {
        error = own_error;
        error_size = sizeof own_error;
    }
    SettingValue v;
    switch (desc->type) {
        case SettingType::Bool: {
            static const char* const kTrue[] = {"1", "true", "on", "yes"};
            static const char* const kFalse[] = {"0", "false", "off", "no"};
            bool found = false;
            for (int i = 0; i < 4 && !found; ++i) {
                if (equals_ignoring_case(text, kTrue[i])) v.i = 1, found = true;
                else if (equals_ignoring_case(text, kFalse[i])) v.i = 0, found = true;
            }
            if (!found) {
                std::snprintf(error, error_size, "%s: '%s' is not a boolean (0/1, true/false, on/off)",
                              desc->key, text);
                return 0;
            }
            break;
        }
        case SettingType::Int: {
            char* end = nullptr;
            errno = 0;
            long long n = std::strtoll(text, &end, 0);
            if (end == text || *end != '\0') {
                std::snprintf(error, error_size, "%s: '%s' is not a number", desc->key, text);
                return 0;
            }
            v.i = clamp_int(desc, n);
            break;
        }
        case SettingType::Float: {
            char* end = nullptr;
            float f = std::strtof(text, &end);
            if (end == text || *end != '\0') {
                std::snprintf(error, error_size, "%s: '%s' is not a number", desc->key, text);
                return 0;
            }
            v.f = clamp_float(desc, f);
            break;
        }
        case SettingType::Choice: {
            int n = choice_count(desc);
            int index = -1;
            for (int i = 0; i < n && index < 0; ++i)
                if (equals_ignoring_case(text, desc->choices[i])) index = i;
            if (index < 0 && text[0]) {
                bool digits = true;
                for (const char* p = text; *p; ++p) digits = digits && std::isdigit(static_cast<unsigned char>(*p));
                if (digits && std::strlen(text) < 10) {
                    int k = std::atoi(text);
                    if (k < n) index = k;
                }
            }
            if (index < 0) {
                char names[kChoiceListBytes] = {};
                size_t used = 0;
                for (int i = 0; i < n; ++i) {
                    int w = std::snprintf(names + used, sizeof names - used, "%s%s", i ? ", " : "", desc->choices[i]);
                    if (w < 0 || used + static_cast<size_t>(w) >= sizeof names - 1) {
                        used = sizeof names - 1;
                        break;
                    }
                    used += static_cast<size_t>(w);
                }
                std::snprintf(error, error_size, "%s: '%s' is not one of: %s", desc->key, text, names);
                return 0;
            }
            v.i = index;
            break;
        }
        case SettingType::Text:
            if (std::strpbrk(text, "\r\n")) {
                std::snprintf(error, error_size, "%s: %s", desc->key, kLineBreakRefused);
                return 0;
            }
            if (std::strlen(text) >= sizeof v.text) {
                std::snprintf(error, error_size, kTextTooLong, desc->key, std::strlen(text), sizeof v.text - 1);
                return 0;
            }
            platform::copy_text(v.text, sizeof v.text, text);
            break;
    }
    *value = v;
    return 1;
}

int settings_set_from_text(const char* key, const char* text, SettingSource source, char* error,
                           size_t error_size) {
    char own_error[kOwnErrorBytes];
    if (!error || error_size == 0) {
        error = own_error;
        error_size = sizeof own_error;
    }
    error[0] = '\0';
    SettingSlot* slot = find_slot(key);
    if (!slot) {
        std::snprintf(error, error_size, "unknown setting '%s'", key ? key : "");
        return 0;
    }
    SettingValue v;
    if (!settings_parse_value(slot->desc, text, &v, error, error_size)) return 0;
    if (slot->desc->check && !slot->desc->check(&v, error, error_size)) return 0;
    set_slot(*slot, v, source);
    if (source == SettingSource::File) copy_value(slot->desc, slot->in_file, slot->to_save);
    return 1;
}

void settings_set_file_path(const char* path) {
    g_file_path = path ? path : "";
    g_file_found = false;  // the last load read another file
}

const char* settings_file_path() {
    if (g_file_path.empty()) {
        const char* env = platform::env_switch(platform::EnvSwitch::Settings);
        g_file_path = env && env[0] ? env : std::string(paths_root()) + "talvor_qz.ini";
    }
    return g_file_path.c_str();
}

namespace {

// The settings file's text as it is written: the first failure is kept.
struct SettingsText {
    SDL_IOStream* stream;
    bool ok = true;
};

void put(SettingsText& out, const char* text) {
    const size_t length = std::strlen(text);
    if (out.ok && SDL_WriteIO(out.stream, text, length) != length) out.ok = false;
}

[[gnu::format(printf, 2, 3)]] void print(SettingsText& out, const char* format, ...) {
    char line[kSettingTextBytes + 2 * kPendingKeyBytes + 64];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) {
        out.ok = false;
        return;
    }
    if (static_cast<size_t>(length) < sizeof line) {
        put(out, line);
        return;
    }
    std::string longer(static_cast<size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    put(out, longer.c_str());
}

// Values are written as they are, but one the reader would change (blanks at either
// end, which it trims, or a pair of quotes around it, which it strips) goes inside
// quotes, so that it reads back as it was.
void write_line(SettingsText& out, const char* key, const char* value) {
    const size_t length = std::strlen(value);
    const bool quoted = length > 0 && (std::isspace(static_cast<unsigned char>(value[0])) ||
                                       std::isspace(static_cast<unsigned char>(value[length - 1])) ||
                                       (length >= 2 && value[0] == '"' && value[length - 1] == '"'));
    print(out, quoted ? "%s = \"%s\"\n" : "%s = %s\n", key, value);
}

}  // namespace

FILE* port_fopen_utf8(const char* path, const char* mode) {
    // Paths are UTF-8 bytes here already; the mode adds close-on-exec so that a
    // relaunched program never inherits an open settings or replay file.
    if (!path || !mode) return nullptr;
    std::string m = mode;
    if (m.find('e') == std::string::npos) m += 'e';
    return std::fopen(path, m.c_str());
}

namespace {

// What a settings path names when it is no file to read or write: a pipe nobody
// writes to would hold the start for good, and a folder cannot be one.
const char* not_a_settings_file(const char* path) {
    const OsPathKind kind = os_path_kind(path);
    return kind == OsPathKind::folder ? "a folder" : kind == OsPathKind::other ? "a pipe, a device or a socket" : nullptr;
}

}  // namespace

int settings_load() {
    const char* path = settings_file_path();
    g_not_a_file = false;
    g_file_refusals.clear();
    if (const char* what = not_a_settings_file(path)) {
        g_not_a_file = true;
        g_file_found = false;
        std::fprintf(stderr,
                     "[settings] the settings file %s is %s, not a file: this run starts from the defaults, and what "
                     "the menu changes lasts for this run only\n",
                     path, what);
        return 1;
    }
    FILE* f = port_fopen_utf8(path, "rb");
    g_file_found = f != nullptr;
    if (!f) return 1;  // a missing file is normal
    char line[kFileLineBytes];
    int line_number = 0;
    // A longer line comes in pieces, each read as a line of its own.
    while (std::fgets(line, sizeof line, f)) {
        ++line_number;
        // Editors on some systems start a UTF-8 file with a byte-order mark.
        const char* start = line;
        if (line_number == 1 && std::strncmp(line, "\xEF\xBB\xBF", 3) == 0) start += 3;
        std::string text = trim(start);
        if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "[settings] %s:%d: expected key = value\n", path, line_number);
            continue;
        }
        std::string key = trim(text.substr(0, eq).c_str());
        std::string value = trim(text.substr(eq + 1).c_str());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (key.size() > kPendingKeyBytes - 1) {
            // Cut, and trimmed again: a cut that ends in blanks would read back
            // as another key once saved.
            key = trim(key.substr(0, kPendingKeyBytes - 1).c_str());
        }
        if (find_slot(key.c_str())) {
            char error[kOwnErrorBytes];
            if (!settings_set_from_text(key.c_str(), value.c_str(), SettingSource::File, error, sizeof error)) {
                std::fprintf(stderr, "[settings] %s:%d: %s\n", path, line_number, error);
                g_file_refusals[key] = {line_number, error};
            } else {
                g_file_refusals.erase(key);
            }
        } else {
            // A key of a module that registers later; each line of it is held,
            // so that the file is written back as it was read.
            if (g_pending_count < kMaxPendingSettings) {
                PendingSetting& p = g_pending[g_pending_count++];
                platform::copy_text(p.key, sizeof p.key, key.c_str());
                platform::copy_text(p.value, sizeof p.value, value.c_str());
            }
        }
    }
    std::fclose(f);
    return 1;
}

namespace {

bool same_section(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// Every setting's value to keep, then the pending lines; false when the file could not
// be written whole.
bool write_file(const char* path) {
    // Written beside the file and renamed over it, so that a crash or a full disc
    // mid-write leaves the old file whole.
    platform::io::AtomicFileWriter writer =
        platform::io::AtomicFileWriter::open(platform::io::utf8_to_path(path), platform::io::AtomicStart::Empty);
    if (!writer.is_open()) return false;
    SettingsText f{writer.stream()};

    put(f, "# Talvor! The Marrowgate Kingdom, PC port: settings.\n");
    put(f, "# One `key = value` per line. Command-line flags and PORT_* environment variables override these\n");
    put(f, "# values for a run and are never written back here. Delete a line to get its default.\n");
    // Each setting under its section's one heading, the sections in the order they
    // first registered: modules that register one section's keys in turns (the key
    // and pad bindings) or come back to a section later (Graphics, Developer) would
    // otherwise repeat a heading. A setting without a section keeps the one before it.
    const char* sections[kMaxSettings];
    size_t section_count = 0;
    const char* in_section[kMaxSettings];
    for (size_t i = 0; i < g_slot_count; ++i) {
        const char* own = g_slots[i].desc->section;
        in_section[i] = own ? own : i > 0 ? in_section[i - 1] : nullptr;
        bool seen = false;
        for (size_t s = 0; s < section_count && !seen; ++s) seen = same_section(sections[s], in_section[i]);
        if (!seen) sections[section_count++] = in_section[i];
    }
    static char value_text[kSettingTextBytes];
    for (size_t s = 0; s < section_count; ++s) {
        if (sections[s]) print(f, "\n# %s\n", sections[s]);
        for (size_t i = 0; i < g_slot_count; ++i) {
            if (!same_section(in_section[i], sections[s])) continue;
            const SettingDesc* d = g_slots[i].desc;
            if (d->help) print(f, "# %s\n", d->help);
            if (d->type == SettingType::Choice) {
                put(f, "# one of:");
                for (int c = 0; c < choice_count(d); ++c) print(f, " %s", d->choices[c]);
                put(f, "\n");
            }
            format_value(d, g_slots[i].to_save, value_text, sizeof value_text);
            write_line(f, d->key, value_text);
        }
    }
    if (g_pending_count > 0) {
        put(f, "\n# settings of modules that did not register in this run\n");
        for (size_t i = 0; i < g_pending_count; ++i) write_line(f, g_pending[i].key, g_pending[i].value);
    }

    if (!f.ok || !writer.commit()) return false;
    for (size_t i = 0; i < g_slot_count; ++i) copy_value(g_slots[i].desc, g_slots[i].in_file, g_slots[i].to_save);
    return true;
}

}  // namespace

int settings_save() {
    const char* path = settings_file_path();
    if (!g_not_a_file && write_file(path)) return 1;
    std::fprintf(stderr, "[settings] cannot write %s\n", path);
    return 0;
}

int settings_file_kept() { return g_file_found ? 1 : 0; }

int settings_write_first() {
    if (g_file_found || g_not_a_file) return g_file_found ? 1 : 0;
    const char* path = settings_file_path();
    if (write_file(path)) {
        g_file_found = true;
        return 1;
    }
    std::fprintf(stderr,
                 "[settings] the settings file %s cannot be written, so none was made: this run starts from the "
                 "defaults, and what the menu changes lasts for this run only\n",
                 path);
    return 0;
}

namespace {

// "PORT_" and the key in upper case, each "." a "_".
void environment_name(const char* key, char (&name)[kEnvNameBytes]) {
    std::strcpy(name, "PORT_");
    size_t n = 5;
    for (const char* p = key; *p && n < sizeof name - 1; ++p)
        name[n++] = (*p == '.') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    name[n] = '\0';
}

}  // namespace

bool settings_is_environment_name(const char* variable) {
    for (size_t i = 0; i < g_slot_count; ++i) {
        char name[kEnvNameBytes];
        environment_name(g_slots[i].desc->key, name);
        if (std::strcmp(name, variable) == 0) return true;
    }
    return false;
}

void settings_apply_environment() {
    g_environment_refusals.clear();
    for (size_t i = 0; i < g_slot_count; ++i) {
        const char* key = g_slots[i].desc->key;
        char name[kEnvNameBytes];
        environment_name(key, name);
        const char* value = std::getenv(name);
        if (!value || !value[0]) continue;
        char error[kOwnErrorBytes];
        if (!settings_set_from_text(key, value, SettingSource::Environment, error, sizeof error)) {
            std::fprintf(stderr, "[settings] %s: %s\n", name, error);
            g_environment_refusals[key] = {name, error};
        }
    }
}

int settings_has_unsaved_changes() {
    for (size_t i = 0; i < g_slot_count; ++i)
        if (!values_equal(g_slots[i].desc, g_slots[i].to_save, g_slots[i].in_file)) return 1;
    return 0;
}

void settings_clear() {
    g_slot_count = 0;
    g_pending_count = 0;
    g_unknown_warnings = 0;
    g_file_found = false;
    g_not_a_file = false;
    g_file_path.clear();
    g_file_refusals.clear();
    g_environment_refusals.clear();
    ++g_generation;
}

bool settings_file_refusal(const char* key, int* line, std::string* why) {
    const auto found = g_file_refusals.find(key);
    if (found == g_file_refusals.end()) return false;
    *line = found->second.first;
    *why = found->second.second;
    return true;
}

bool settings_environment_refusal(const char* key, std::string* variable, std::string* why) {
    const auto found = g_environment_refusals.find(key);
    if (found == g_environment_refusals.end()) return false;
    *variable = found->second.first;
    *why = found->second.second;
    return true;
}
