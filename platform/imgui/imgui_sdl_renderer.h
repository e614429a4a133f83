#pragma once
// Draws the menu library's draw lists through an SDL renderer, used when WebGPU
// runs on its null adapter and nothing of WebGPU reaches the window: the font
// atlas becomes an SDL texture and every draw command becomes one
// SDL_RenderGeometryRaw call under its clip rectangle.
//
// Threads: main thread only. An SDL renderer belongs to the thread that created
// it, so the menu is drawn at the end of the frame on the main thread, not in the
// present job on the render worker.
#include <SDL3/SDL_render.h>

struct ImDrawData;

namespace platform::imgui::sdl_renderer {

bool init(SDL_Renderer* renderer);
void shutdown();
// Builds the font texture when the atlas has none yet.
void new_frame();
// Draws one frame's lists with the renderer's current state (no clear, no present).
void render_draw_data(const ImDrawData* data, SDL_Renderer* renderer);

}  // namespace platform::imgui::sdl_renderer
