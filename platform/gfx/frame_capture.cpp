/*
 * Draws the presented picture once more on request and returns its pixels as tightly packed RGBA
 * bytes. The entry point turns down a missing or Null device on the calling thread, then hands one
 * job to the render worker and blocks until it has run. The job encodes the presentation into a
 * temporary texture, copies that into a mappable buffer with padded rows, waits for the map, and
 * converts row by row while dropping the padding. Every failure comes back as false with a
 * sentence.
 */
#include "platform/gfx/frame_capture.h"

#include <cstdio>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/gfx/present.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/webgpu_names.h"

namespace platform::gpu {

namespace {

constexpr uint32_t kBytesPerTexel = 4;
// WebGPU demands that this pitch be a multiple of 256.
constexpr uint32_t kRowAlignmentBytes = 256;  // bytesPerRow of a texture-to-buffer copy
// Ten seconds, the longest the worker waits for the map.
constexpr uint64_t kReadTimeoutNs = 10'000'000'000ull;

// Text that is too long is cut and still terminated. With a size of 0 nothing is written, so the
// pointer is not used then.
void set_error(char* error, size_t error_size, const std::string& text) {
    if (error_size == 0) return;
    std::snprintf(error, error_size, "%s", text.c_str());
}

// Four-byte texels of a surface format in RGBA order, alpha 255; false for a
// format other than RGBA8 and BGRA8 (plain or sRGB).
bool texels_to_rgba(uint32_t format, const uint8_t* texels, size_t count, uint8_t* rgba) {
    // BGRA texels have red and blue swapped on the way out: bytes 10, 20, 30 become 30, 20, 10.
    // The sRGB variants share the byte order, and their values are passed on as stored.
    const bool bgra = format == WGPUTextureFormat_BGRA8Unorm || format == WGPUTextureFormat_BGRA8UnormSrgb;
    const bool plain = format == WGPUTextureFormat_RGBA8Unorm || format == WGPUTextureFormat_RGBA8UnormSrgb;
    if (!bgra && !plain) return false;
    for (size_t i = 0; i < count; ++i, texels += 4, rgba += 4) {
        rgba[0] = bgra ? texels[2] : texels[0];
        rgba[1] = texels[1];
        rgba[2] = bgra ? texels[0] : texels[2];
        // The surface's own alpha is dropped, so the saved picture is opaque.
        rgba[3] = 0xFF;
    }
    return true;
}

// Runs on the render worker: the presentation into a texture, its copy into a
// buffer, the map and the conversion.
bool draw_and_read(CapturedFrame& out, std::string& why) {
    const WGPUSurfaceConfiguration& surface = graphics_config().surface;
    const uint32_t width = surface.width, height = surface.height;
    if (width == 0 || height == 0) {
        why = "the window has no picture yet";
        return false;
    }
    WGPUDevice device = device_handle();
    WGPUTextureDescriptor td{};
    td.label = string_view("Frame capture texture");
    td.usage = surface.usage | WGPUTextureUsage_CopySrc;  // presented onto as the surface is
    td.dimension = WGPUTextureDimension_2D;
    td.size = {width, height, 1};
    td.format = surface.format;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    WGPUTexture texture = wgpuDeviceCreateTexture(device, &td);
    WGPUTextureView view = wgpuTextureCreateView(texture, nullptr);

    // Rounded up to the next multiple of 256: a width of 1000 has 4000 bytes of texels and a pitch
    // of 4096, leaving 96 bytes of padding per row.
    const uint32_t pitch = (width * kBytesPerTexel + kRowAlignmentBytes - 1) / kRowAlignmentBytes * kRowAlignmentBytes;
    WGPUBufferDescriptor bd{};
    bd.label = string_view("Frame capture buffer");
    bd.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    // Widened to 64 bits before the product, so a large surface does not overflow it.
    bd.size = uint64_t{pitch} * height;
    WGPUBuffer buffer = wgpuDeviceCreateBuffer(device, &bd);

    WGPUCommandEncoderDescriptor ed{};
    ed.label = string_view("Frame capture encoder");
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(device, &ed);
    encode_presentation(encoder, PresentTarget{texture, view, width, height}, presented_menu());
    WGPUTexelCopyTextureInfo source{};
    source.texture = texture;
    source.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo destination{};
    destination.buffer = buffer;
    destination.layout.bytesPerRow = pitch;
    destination.layout.rowsPerImage = height;
    const WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder, &source, &destination, &extent);
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    // Held until the buffer is unmapped: the wait for the map runs the queue too.
    const QueueLock queue;
    queue.submit(commands);

    char error[256] = {};
    // The copy has to be submitted first, as the map can complete only after the GPU has finished
    // writing the buffer.
    bool ok = map_buffer(instance_handle(), buffer, WGPUMapMode_Read, 0, bd.size, kReadTimeoutNs, error, sizeof error);
    if (!ok) {
        why = fmt::format("the frame could not be read back from the GPU: {}", error);
    } else {
        const auto* mapped = static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(buffer, 0, bd.size));
        out.width = width;
        out.height = height;
        // The result has no padding, so rows are read at multiples of the pitch but written at
        // multiples of width * 4.
        out.rgba.assign(size_t{width} * height * kBytesPerTexel, 0);
        // An unsupported format fails on the first row and ends the loop. The size is already set
        // by then, so the caller must go by the return value and not by the dimensions.
        for (uint32_t y = 0; ok && mapped != nullptr && y < height; ++y)
            ok = texels_to_rgba(surface.format, mapped + size_t{y} * pitch, width,
                                out.rgba.data() + size_t{y} * width * kBytesPerTexel);
        if (mapped == nullptr) ok = false;
        if (!ok) why = fmt::format("frames of the surface format {} cannot be saved", texture_format_name(surface.format));
        wgpuBufferUnmap(buffer);
    }
    // Reached after a failed map as well, so the objects made above are released on both outcomes.
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(encoder);
    wgpuBufferRelease(buffer);
    wgpuTextureViewRelease(view);
    wgpuTextureRelease(texture);
    return ok;
}

}  // namespace

bool capture_presented_frame(CapturedFrame& out, char* error, size_t error_size) {
    // Emptied first, so an early failure does not leave an older picture behind.
    out = CapturedFrame{};
    if (!device_ready()) {
        set_error(error, error_size, "no graphics device is running");
        return false;
    }
    if (backend_type() == WGPUBackendType_Null) {
        set_error(error, error_size, std::string(kNullDeviceDrawsNothing) + ", so there is no picture to take");
        return false;
    }
    bool ok = false;
    std::string why;
    auto sync = std::make_shared<gfx::render_worker::SyncState>();
    // The job captures locals by reference, which holds only because this function does not return
    // before the wait below is over.
    gfx::render_worker::submit(
        [&] {
            // Checked again on the worker, since the device can be lost while the job waits behind
            // queued frames.
            if (device_loss() == PlatformDeviceLoss::none) ok = draw_and_read(out, why);
            else why = "the graphics device was lost";
        },
        sync);
    sync->wait();
    if (!ok) set_error(error, error_size, why);
    return ok;
}

}  // namespace platform::gpu
