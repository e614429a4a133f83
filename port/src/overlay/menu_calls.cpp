/*
 * Keeps one table of menu functions whose defaults do nothing, so that callers can use every entry
 * without a null check before the menu installs its own.
 */
#include "port/src/overlay/menu_calls.h"

namespace {

MenuCalls g_calls = {
    .open_tab = [](const char*) {},
    .set_open = [](bool) {},
    .is_open = [] { return false; },
    .begin_frame = [](int32_t) {},
    .frame = [](int32_t) {},
    .after_present = [] {},
    .rebinding_active = [] { return 0; },
    .ui_wants_text_input = [] { return 0; },
};

}  // namespace

void menu_calls_install(const MenuCalls& calls) { g_calls = calls; }

const MenuCalls& menu_calls() { return g_calls; }
