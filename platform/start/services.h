#pragma once
// The start-up's wiring of the SDK's neighbour services: the WebGPU device, the
// presentation, the renderer core, the GX FIFO and the menu are the real ones; the
// menu is the only input layer, and controllers open through SDL.
//
// Threads: main thread.
#include "platform/window/services.h"

namespace platform {

// The built-in defaults: each entry does the least the SDK's start, frame and
// event pump rely on.
SdkServices default_sdk_services();

// Gives every entry of sdk_services() still empty its default; platform_initialize
// calls it first, so an entry set before (by a test) stays.
void fill_sdk_services();

}  // namespace platform
