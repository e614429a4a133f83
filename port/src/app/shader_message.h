#pragma once
// The shader preparation message's setting and the starter pipeline cache option.
// Main thread only.
struct PlatformConfig;

void shader_message_register_settings();
// PORT_PIPELINE_SEED=0 points the SDK layer's program folder at a folder without the
// starter pipeline cache.
void gpu_pipeline_seed_option(PlatformConfig* config);
