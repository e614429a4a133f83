#pragma once
// The settings registry: every module registers static descriptors at start-up and
// reads values by key; the generation counter tells readers that something changed.
// The registry belongs to the main thread and has no lock.
//
// Registering a module's settings:
//   static const SettingDesc kAudioSettings[] = {
//       {.key = "audio.mute", .type = SettingType::Bool, .section = "Audio", .label = "Mute",
//        .help = "silences the output"},
//   };
//   for (const auto& d : kAudioSettings) settings_register(&d);
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class SettingType : uint32_t { Bool = 0, Int = 1, Float = 2, Choice = 3, Text = 4 };

// Environment and command line are the run-only sources: never written back.
enum class SettingSource : uint32_t { Default = 0, File = 1, Environment = 2, CommandLine = 3, Program = 4 };

struct SettingValue;

struct SettingDesc {
    const char* key = nullptr;  // lower-case dotted name, unique
    SettingType type = SettingType::Bool;
    const char* section = nullptr;  // heading in the file and the menu; none = keep the last
    const char* label = "";
    int32_t int_default = 0;  // bool 0/1, int, choice index
    float float_default = 0.0f;
    const char* text_default = nullptr;
    int32_t int_min = 0, int_max = 0;      // no clamping when min > max
    float float_min = 0.0f, float_max = 0.0f;
    const char* const* choices = nullptr;  // null-terminated
    const char* help = nullptr;
    uint32_t restart = 0;  // 1 = read once when the game starts
    // Refuses a value that parses but that the program cannot take right now (one
    // sentence in error, answer 0); the old value then stays. None = every value.
    int (*check)(const SettingValue* value, char* error, size_t error_size) = nullptr;
};

constexpr size_t kSettingTextBytes = 1024;  // 1,023 bytes of text plus the terminator
constexpr size_t kMaxSettings = 224;
constexpr size_t kMaxPendingSettings = 192;

struct SettingValue {
    int32_t i = 0;
    float f = 0.0f;
    char text[kSettingTextBytes] = {};
};

// Registration and lookup.
void settings_register(const SettingDesc* desc);
const SettingDesc* settings_find_descriptor(const char* key);
size_t settings_count();
const SettingDesc* settings_descriptor_at(size_t index);
uint32_t settings_generation();

// Getters; an unregistered key answers the fallback and warns (first 8 only).
int32_t settings_get_int(const char* key);
float settings_get_float(const char* key);
const char* settings_get_string(const char* key);
const char* settings_get_choice_name(const char* key);
SettingSource settings_get_source(const char* key);
bool settings_is_run_only(const char* key);

// The value in force as the file would hold it ("true", "4", "0.5", a choice name, the
// text); 0 for an unknown key. Crash reports and the menu use it.
int settings_value_text(const char* key, char* out, size_t out_size);

// Setters of the program and the menu (source Program); answer 1 when the value changed
// (a value the setting's check refuses changes nothing).
int settings_set_int(const char* key, int32_t value);
int settings_set_float(const char* key, float value);
int settings_set_string(const char* key, const char* text);
int settings_reset(const char* key);

// Parses text by the setting's type and sets it with the source; 1 on success, else 0
// with one sentence in error (a buffer of its own is used when error is null).
int settings_set_from_text(const char* key, const char* text, SettingSource source, char* error,
                           size_t error_size);
// Parses text by the descriptor's type into value (clamped); 1 on success.
int settings_parse_value(const SettingDesc* desc, const char* text, SettingValue* value, char* error,
                         size_t error_size);

// The settings file.
void settings_set_file_path(const char* path);
const char* settings_file_path();
int settings_load();
// Whether the last settings_load refused the file's value of key (its last line for the
// key): its line number and the reason said on the console.
bool settings_file_refusal(const char* key, int* line, std::string* why);
// The same for the variable of key that the last settings_apply_environment refused.
bool settings_environment_refusal(const char* key, std::string* variable, std::string* why);
int settings_save();
// The first start: when settings_load found no file, writes one with every setting at
// its default, so that the entries the documents name are there to edit. A file that
// cannot be written is said once, and the run goes on; 0 then.
int settings_write_first();
// 1 when this run keeps a settings file (one was read, or the first start wrote one): a
// run that keeps none (the self test) writes none either.
int settings_file_kept();
void settings_apply_environment();
// Whether an environment variable's name is a registered setting's (PORT_<KEY>).
bool settings_is_environment_name(const char* variable);
int settings_has_unsaved_changes();
FILE* port_fopen_utf8(const char* path, const char* mode);

// Forgets every registration, pending entry, the file path and the warning count, so
// that tools and tests can start from an empty registry.
void settings_clear();
