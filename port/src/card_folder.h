#pragma once
// Where the memory cards and controller mappings live. Main thread only.
void card_register_settings();
// card.dir when set, else the user folder, else the per-user folder. Creates nothing.
const char* card_user_dir();
