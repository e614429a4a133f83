/*
 * Hands the settings registry one developer option from a static descriptor, so the registered
 * address stays valid for the run; the per-tick function has an empty body.
 */
#include "port/src/debug_menu_boot.h"

#include "port/src/settings.h"

namespace {

const SettingDesc kDebugMenuBootSetting = {
    .key = "dev.debug_menu_boot", .type = SettingType::Bool, .section = "Developer",
    .label = "Start in the original debug menu",
    .help = "The game starts in its developer debug menu (scene -1) instead of the title, like the developer "
            "build. --debug-menu, PORT_DEBUG_MENU=1.",
    .restart = 1};

}  // namespace

void debug_menu_register_settings() {
    settings_register(&kDebugMenuBootSetting);
}

void debug_menu_frame(int) {}
