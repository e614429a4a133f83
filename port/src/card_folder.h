#pragma once
// Where the memory cards and controller mappings live. Main thread only.
struct PlatformConfig;

void card_register_settings();
// Puts the user folder (memory cards, controller mappings) and the cache folder into
// the SDK layer's start configuration, creating them, with one "[card]" line each.
void card_fill_platform_config(PlatformConfig* config);
// card.dir when set, else the user folder, else the per-user folder. Creates nothing.
const char* card_user_dir();
