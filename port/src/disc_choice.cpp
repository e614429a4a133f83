/*
 * Picks the disc image path for a run and reports the outcome at start. disc_open_at_start asks
 * disc_choose_path for the path and its source, prints both, and sends failures through
 * show_error. The setting disc.path takes part once disc_register_settings has run; before that it
 * counts as empty.
 */
#include "port/src/disc_choice.h"

#include <SDL3/SDL_messagebox.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/src/command_line.h"
#include "port/src/settings.h"

namespace {

const SettingDesc kDiscPathSetting = {
    .key = "disc.path", .type = SettingType::Text, .section = "Disc", .label = "Disc image",
    .help = "the GameCube disc image (USA, GQWEZ9) the game starts with when neither --disc nor TALVOR_DISC names "
            "one; written when an image is picked in the start-up dialog or with Change disc... on the Help tab. "
            "Read when the game starts",
    .restart = 1};

constexpr size_t kErrorBytes = 1600;

// Standard error gets the text when no dialog is allowed and the console can be read, when
// PORT_NO_MESSAGE_BOX is set to anything but 0, or when SDL fails to show the box. Without a
// readable console the box is tried even if dialogs are not allowed, as the text would otherwise
// reach nobody.
void show_error(const char* text, int dialog_allowed, SDL_Window* window) {
    const char* no_box = std::getenv("PORT_NO_MESSAGE_BOX");
    bool box_allowed = !no_box || std::strcmp(no_box, "0") == 0;
    if ((!dialog_allowed && console_stderr_usable()) || !box_allowed ||
        !SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Talvor! The Marrowgate Kingdom", text, window))
        std::fprintf(stderr, "%s\n", text);
}

}  // namespace

void disc_register_settings() {
    settings_register(&kDiscPathSetting);
}

const char* disc_choose_path(const char* disc_arg, const char* env_disc, int* source_out) {
    int source = kDiscSourceNone;
    const char* path = nullptr;
    // The descriptor is looked up first so that the setting is not read before it is registered.
    const char* setting = settings_find_descriptor("disc.path") ? settings_get_string("disc.path") : "";
    // An empty argument or variable counts as not given, so the next source is tried.
    if (disc_arg && disc_arg[0]) path = disc_arg, source = kDiscSourceCommandLine;
    else if (env_disc && env_disc[0]) path = env_disc, source = kDiscSourceEnvironment;
    else if (setting[0]) path = setting, source = kDiscSourceSetting;
    if (source_out) *source_out = source;
    return path;
}

const char* disc_source_name(int source) {
    switch (source) {
        case kDiscSourceCommandLine: return "the command line (--disc)";
        case kDiscSourceEnvironment: return "the environment (TALVOR_DISC)";
        case kDiscSourceSetting: return "the setting disc.path";
        case kDiscSourcePicked: return "picked at this start (saved as disc.path)";
        default: return "none";
    }
}

int disc_open_at_start(const char* disc_arg, const char* env_disc, int dialog_allowed, SDL_Window* window) {
    char error[kErrorBytes];
    int source = kDiscSourceNone;
    const char* path = disc_choose_path(disc_arg, env_disc, &source);
    // With dialogs allowed a missing path is no error: a console line and 2. Otherwise it is a
    // failure, shown and answered with 0.
    if (!path) {
        if (dialog_allowed) {
            // Nobody has picked an image yet and this build has no file dialog: the
            // player is told where an image can be given.
            std::printf("No disc image was given: pass its path with --disc, set TALVOR_DISC or set disc.path in %s.\n",
                        settings_file_path());
            return 2;
        }
        std::snprintf(error, sizeof error,
                      "Cannot open the game disc image: none was given (--disc, TALVOR_DISC or disc.path in %s).",
                      settings_file_path());
        show_error(error, dialog_allowed, window);
        return 0;
    }
    std::printf("[disc] %s (from %s)\n", path, disc_source_name(source));
    std::snprintf(error, sizeof error,
                  "Cannot start the game from %s: the game does not run in this build yet.", path);
    show_error(error, dialog_allowed, window);
    return 0;
}
