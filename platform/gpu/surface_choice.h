#pragma once
// Choosing the surface format and present mode from what a surface offers.
// Pure functions; any thread.
#include <cstddef>

#include "platform/gpu/webgpu.h"

namespace platform::gpu {

// The first offered RGBA8 or BGRA8 format in its non-sRGB form (the frame is already
// in display colours, so the surface must not convert it again); failing that, the
// first offered format; Undefined when nothing is offered.
WGPUTextureFormat choose_surface_format(const WGPUTextureFormat* formats, size_t count);

// With vsync: FifoRelaxed if offered, else Fifo. Without: Mailbox (never on Metal),
// then Immediate, then Fifo. Fifo when nothing is offered.
WGPUPresentMode choose_present_mode(const WGPUPresentMode* modes, size_t count, bool vsync,
                                    WGPUBackendType backend);

}  // namespace platform::gpu
