#include "port/src/disc_choice.h"

#include "port/src/settings.h"

namespace {

const SettingDesc kDiscPathSetting = {
    .key = "disc.path", .type = SettingType::Text, .section = "Disc", .label = "Disc image",
    .help = "the GameCube disc image (USA, GQWEZ9) the game starts with when neither --disc nor TALVOR_DISC names "
            "one; written when an image is picked in the start-up dialog or with Change disc... on the Help tab. "
            "Read when the game starts",
    .restart = 1};

}  // namespace

void disc_register_settings() {
    settings_register(&kDiscPathSetting);
}

const char* disc_choose_path(const char* disc_arg, const char* env_disc, int* source_out) {
    int source = kDiscSourceNone;
    const char* path = nullptr;
    const char* setting = settings_find_descriptor("disc.path") ? settings_get_string("disc.path") : "";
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
