/*
 * Registers one on-by-default switch with the settings registry by address; the descriptor has
 * static storage, so the pointer handed over stays valid until the program ends.
 */
#include "port/src/shader_message.h"

#include "port/src/settings.h"

namespace {

const SettingDesc kShaderMessageSetting = {
    .key = "graphics.shader_message", .type = SettingType::Bool, .section = "Graphics",
    .label = "Show shader preparation", .int_default = 1,
    .help = "a small message with a progress bar in the bottom right corner while shaders are being prepared (the "
            "first start, a new graphics driver or API); only when it takes longer than half a second"};

}  // namespace

void shader_message_register_settings() {
    settings_register(&kShaderMessageSetting);
}
