#pragma once
// Where the memory cards and controller mappings live. Main thread only.
#include <cstdint>

#include "port/src/system/os_services.h"

struct PathText;
struct PlatformConfig;

void card_register_settings();
// Puts the user folder (memory cards, controller mappings) and the cache folder into
// the SDK layer's start configuration, creating them, with one "[card]" line each;
// from then on a save that fails is told to the player with its reason.
void card_fill_platform_config(PlatformConfig* config);
// A card.dir that names no folder, and where none can be made (a file, a device, a
// folder below a file), would leave the game without a card and its saves unguarded
// by the folder lock: false with the sentence that refuses the start. Makes card.dir.
bool card_dir_check(PathText* error);
// card.dir when set, else the user folder, else the per-user folder. Creates nothing.
const char* card_user_dir();
// The text of card.dir, empty when unset.
const char* card_dir_setting();
// A buffer that holds any card folder the system opens.
constexpr int32_t kCardFolderBytes = kOsPathMax + 1;
// Writes slot A's card folder (GCI folder of "GQWE") into the buffer; false when
// there is none or it does not fit.
bool card_slot_a_folder(char* buffer, int32_t size);
// Makes slot A's folder when it is missing and reopens the card on it; true when
// the folder exists or was made and opened. Call right after CARDInit.
bool card_slot_a_ensure();
// "Saves cannot be written to this folder (reason)" when the last card_slot_a_ensure
// found slot A's folder unwritable, else empty.
const char* card_slot_a_unwritable_note();
