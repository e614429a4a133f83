/*
 * Registers one choice setting for the battle effects; the descriptor is static, so its address
 * stays valid for the registry.
 */
#include "port/src/settings/effects_settings.h"

#include "port/src/settings/settings.h"

namespace {

// The null ends the list, which carries no count.
const char* const kEffectModes[] = {"c", "stub", nullptr};

const SettingDesc kEffectsSetting = {
    .key = "effects.mode", .type = SettingType::Choice, .section = "Effects", .label = "Battle effects",
    .choices = kEffectModes,
    .help = "c: run the game's effect modules; stub: every effect finishes at once (no visuals, no hit sounds). "
            "Applies to the next module load."};

}  // namespace

void effects_register_settings() {
    settings_register(&kEffectsSetting);
}
