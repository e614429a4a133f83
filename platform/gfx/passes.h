#pragma once
// Operations that end the current render pass and open the next: EFB copies
// and the passes that continue the EFB, offscreen passes (with the EFB pass
// put aside meanwhile), pass snapshots for callers outside the GX stream,
// custom draws inside a pass and encoder tasks between passes.
//
// Threads: the GX-stream operations (push_efb_copy, begin_offscreen,
// end_offscreen and their steps) run on the FIFO processor thread.
// create_pass, resolve_pass, push_custom_draw and push_encoder_task may be
// called from any thread (one at a time, never during begin or end of a
// frame): they publish the GX FIFO and wait for it before touching the recorder.
#include <cstdint>
#include <memory>

#include "platform/gfx/frame_packet.h"
#include "platform/gpu/pipeline_types.h"

namespace platform::gfx {

struct TextureRef;

// The draw data of a clear draw: a clear pipeline over a rectangle of the target.
struct ClearDraw {
    uint64_t pipeline = 0;
    double color[4] = {};
    float depth = 0;
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

// What an EFB copy clears, and to what.
struct EfbCopyClear {
    bool clear_color = false;
    bool clear_alpha = false;
    bool clear_depth = false;
    float color[4] = {};
    float depth = 1.0f;
};

// Attaches the copy to the current pass, seals it, and continues the EFB in a
// pass that loads what it stored, with the clears as load operations where
// they cover the whole target and as a clear draw where they do not. The
// rectangle is in target pixels.
void push_efb_copy(std::shared_ptr<TextureRef> destination, const int32_t rect[4], const EfbCopyClear& clear,
                   uint32_t copy_format, uint32_t pixel_format);
bool pass_has_efb_copy(const RenderPass& pass);
void push_clear_draw(const ClearDraw& clear);
uint64_t clear_pipeline_for_current_pass(const clear::PipelineConfig& config);
// Opens the pass that continues the EFB after the current pass was sealed.
void continue_efb_pass();
// The clear draw's callback (render worker).
void encode_clear_thunk(const void* data, WGPURenderPassEncoder encoder, const RenderPass& pass);

// Offscreen passes, from the GX stream: fatal on misuse.
void begin_offscreen(uint32_t width, uint32_t height);
void end_offscreen();
void suspend_efb();
void start_offscreen(uint32_t width, uint32_t height);
void finish_current_offscreen();
void restore_efb();

struct ResolveOptions {
    bool color = false;
    bool depth = false;
    bool normal = false;
};

// Textures stay valid until their frame slot records again (two frames later).
struct PassSnapshot {
    WGPUTexture color_texture = nullptr;
    WGPUTextureView color_view = nullptr;
    WGPUTexture depth_texture = nullptr;
    WGPUTextureView depth_view = nullptr;
    WGPUTexture normal_texture = nullptr;
    WGPUTextureView normal_view = nullptr;
    uint32_t color_format = 0;
    uint32_t width = 0, height = 0;
};

// Opens an offscreen pass of that size; end it with resolve_pass. False with a
// warning for a zero size, outside a frame, or while one is open.
bool create_pass(uint32_t width, uint32_t height);
// Ends the current pass with the snapshots asked for and continues the EFB
// (or ends the offscreen section); false with a warning outside a frame.
bool resolve_pass(const ResolveOptions& options, PassSnapshot& out);

// A registered draw type's draw inside the current pass, with up to 128 bytes
// of payload copied inline; false with a warning when refused.
bool push_custom_draw(uint64_t type, const void* payload, uint64_t size);
// A registered encoder task between the current pass and the next; refused
// while an offscreen pass is open.
bool push_encoder_task(uint64_t type, const void* payload, uint64_t size);

// Forgets the offscreen targets of every size and the bind groups (the render
// size changed).
void reset_size_dependent_caches();

}  // namespace platform::gfx
