#pragma once
// Private versions of EFB copy destinations: replay p of a tick copies into
// version p and reads what replay p of the previous tick wrote, so that the
// replays of one tick neither read nor overwrite each other's copies. Version 0
// is the game's own buffer, so one replay is exactly the live frame.
//
// Threads: the main thread only.
#include <cstdint>

#include "port/src/framegen/tick.h"

void framegen_scan_copy_images(FramegenTick* tick);
void framegen_patch_copy_images(FramegenTick* tick, int present_index, bool interpolated);
// At tick start: every image written in the last tick keeps the last tick's present count of versions.
void framegen_copy_images_tick_start(int32_t last_tick_presents);
// Frame generation stopped: every image back to one version.
void framegen_copy_images_reset();
// Empties the table and frees the versions (tests).
void framegen_copy_images_release();
