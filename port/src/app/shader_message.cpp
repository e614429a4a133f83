/*
 * Registers the on/off setting for the shader message and, when the environment asks, swaps the
 * base path in the platform configuration. The start-up calls the second step before
 * platform_initialize, which is handed that configuration.
 */
#include "port/src/app/shader_message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/platform.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"

namespace {

const SettingDesc kShaderMessageSetting = {
    .key = "graphics.shader_message", .type = SettingType::Bool, .section = "Graphics",
    .label = "Show shader preparation", .int_default = 1,
    .help = "a small message with a progress bar in the bottom right corner while shaders are being prepared (the "
            "first start, a new graphics driver or API); only when it takes longer than half a second"};

char g_no_seed_folder[512];  // the SDK layer copies it at its start

}  // namespace

void shader_message_register_settings() {
    settings_register(&kShaderMessageSetting);
}

void gpu_pipeline_seed_option(PlatformConfig* config) {
    const char* seed = std::getenv("PORT_PIPELINE_SEED");
    // Only the exact text "0" goes on: unset, empty or "00" leaves config as it was.
    if (!seed || std::strcmp(seed, "0") != 0) return;
    // The trailing slash marks a folder; a path over 511 characters is cut to fit the buffer.
    std::snprintf(g_no_seed_folder, sizeof g_no_seed_folder, "%sno-pipeline-seed/", paths_program_folder());
    config->basePath = g_no_seed_folder;
    std::printf("[gpu] starter pipeline cache off (PORT_PIPELINE_SEED=0)\n");
}
