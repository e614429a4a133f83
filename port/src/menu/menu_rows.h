#pragma once
// Setting rows: one row per setting key, built from its descriptor (label, hint,
// control, help text, the changed marker with its reset, and notes for values set
// for this run or applied at the next start), and info rows. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/settings/settings.h"

namespace menu {

bool menu_setting_toggle(const char* key, const char* label = nullptr);
bool menu_setting_slider_int(const char* key, const char* label = nullptr, const char* format = nullptr);
bool menu_setting_slider_float(const char* key, const char* label, const char* format, float factor);
bool menu_setting_choice(const char* key, const char* label = nullptr);
void menu_set_next_hint(const char* text);
float menu_label_value(const char* label, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An info row whose value is a path, which breaks only between its folders even where
// a name holds a blank.
float menu_label_path(const char* label, const char* path);

bool menu_setting_is_default(const SettingDesc* desc);
bool menu_setting_needs_restart(const SettingDesc* desc);
// The default as the row shows it ("On", "100%", a choice's label, "empty").
void menu_setting_default_text(const SettingDesc* desc, const char* format, float factor, char* out, size_t size);
void menu_choice_label(const char* key, const char* name, char* out, size_t size);
const char* menu_setting_explanation(const char* key);
// The help text of a row as the help line shows it.
void menu_setting_help_text(const SettingDesc* desc, bool run_only, bool changed, const char* format, float factor,
                            char* out, size_t size);
// Integer slider step from the keyboard or gamepad: 1 up to a range of 200, else a hundredth.
int32_t menu_int_step(int32_t min, int32_t max);

}  // namespace menu
