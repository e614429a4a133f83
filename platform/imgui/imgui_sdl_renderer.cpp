/*
 * Turns the menu library's draw lists into SDL_RenderGeometryRaw calls. init stores the renderer,
 * new_frame keeps a font texture in step with the library's atlas, and render_draw_data scales and
 * converts each list's vertices into shared staging vectors before drawing its commands. The atlas
 * carries the texture pointer as its id, which comes back through the draw commands, so new_frame
 * has to succeed before a frame whose text is to be drawn. The file-level state has no lock.
 */
#include "platform/imgui/imgui_sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imgui.h"
#include "platform/base/log.h"

namespace platform::imgui::sdl_renderer {

namespace {

const LogModule kLog{"platform::imgui"};

SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_font_texture = nullptr;
// Per-list staging, kept between frames so that drawing allocates only when the menu grows.
std::vector<float> g_positions;
std::vector<SDL_FColor> g_colours;

// GetTexDataAsRGBA32 builds the atlas if needed and keeps ownership of the pixels;
// SDL_UpdateTexture copies them. On failure g_font_texture stays null, so new_frame tries again on
// the next frame.
bool create_font_texture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    // RGBA in memory is ABGR8888 in SDL's packed naming.
    g_font_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (g_font_texture == nullptr) {
        kLog.error("Failed to create the menu's font texture: {}", SDL_GetError());
        return false;
    }
    // The pitch is in bytes: an atlas 512 pixels wide has rows of 2048 bytes.
    SDL_UpdateTexture(g_font_texture, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(g_font_texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(g_font_texture, SDL_SCALEMODE_LINEAR);
    io.Fonts->SetTexID(static_cast<ImTextureID>(g_font_texture));
    return true;
}

void destroy_font_texture() {
    if (g_font_texture == nullptr) return;
    // The atlas must not go on handing out the pointer of a texture about to be destroyed. The
    // context may already be gone at shutdown, hence the check.
    if (ImGui::GetCurrentContext() != nullptr) ImGui::GetIO().Fonts->SetTexID(nullptr);
    SDL_DestroyTexture(g_font_texture);
    g_font_texture = nullptr;
}

// Unpacks by the library's shift constants, so the channel order follows its configuration. A
// channel of 255 becomes 1.0 and 51 becomes 0.2.
SDL_FColor to_fcolor(ImU32 colour) {
    constexpr float kScale = 1.0f / 255.0f;
    return SDL_FColor{static_cast<float>((colour >> IM_COL32_R_SHIFT) & 0xFF) * kScale,
                      static_cast<float>((colour >> IM_COL32_G_SHIFT) & 0xFF) * kScale,
                      static_cast<float>((colour >> IM_COL32_B_SHIFT) & 0xFF) * kScale,
                      static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) * kScale};
}

}  // namespace

bool init(SDL_Renderer* renderer) {
    g_renderer = renderer;
    ImGui::GetIO().BackendRendererName = "platform_sdl_renderer";
    // Tells the library that VtxOffset is honoured, so with 16-bit indices a list may hold more
    // than 65,536 vertices.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return renderer != nullptr;
}

void shutdown() {
    destroy_font_texture();
    g_renderer = nullptr;
    g_positions.clear();
    g_colours.clear();
}

void new_frame() {
    if (g_renderer == nullptr) return;
    // The menu clears its atlas to rebuild its fonts (a new size or window): the
    // texture is then made anew from the atlas built again.
    if (g_font_texture != nullptr && !ImGui::GetIO().Fonts->IsBuilt()) destroy_font_texture();
    if (g_font_texture == nullptr) create_font_texture();
}

void render_draw_data(const ImDrawData* data, SDL_Renderer* renderer) {
    if (data == nullptr || renderer == nullptr || data->CmdListsCount == 0) return;
    // The lists are in points from DisplayPos; the renderer takes coordinates that its
    // own scale then maps to pixels.
    float render_sx = 1.0f, render_sy = 1.0f;
    SDL_GetRenderScale(renderer, &render_sx, &render_sy);
    if (render_sx <= 0.0f) render_sx = 1.0f;
    if (render_sy <= 0.0f) render_sy = 1.0f;
    // Divides out the scale SDL will apply itself. With a framebuffer scale of 2 and a render
    // scale of 2, sx is 1 and points pass unchanged; with a render scale of 1, sx is 2 and point
    // 10 goes to 20.
    const float sx = data->FramebufferScale.x / render_sx;
    const float sy = data->FramebufferScale.y / render_sy;
    const ImVec2 origin = data->DisplayPos;
    const float width = data->DisplaySize.x * sx;
    const float height = data->DisplaySize.y * sy;

    SDL_Rect old_clip;
    const bool had_clip = SDL_RenderClipEnabled(renderer);
    if (had_clip) SDL_GetRenderClipRect(renderer, &old_clip);

    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const int vertex_count = list->VtxBuffer.Size;
        g_positions.resize(static_cast<size_t>(vertex_count) * 2);
        g_colours.resize(static_cast<size_t>(vertex_count));
        for (int v = 0; v < vertex_count; ++v) {
            const ImDrawVert& vert = list->VtxBuffer[v];
            g_positions[2 * v] = (vert.pos.x - origin.x) * sx;
            g_positions[2 * v + 1] = (vert.pos.y - origin.y) * sy;
            g_colours[v] = to_fcolor(vert.col);
        }
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                // The reset request needs no work here, because each draw below passes its texture
                // and sets its clip rectangle anew.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            float x0 = std::max((cmd.ClipRect.x - origin.x) * sx, 0.0f);
            float y0 = std::max((cmd.ClipRect.y - origin.y) * sy, 0.0f);
            float x1 = std::min((cmd.ClipRect.z - origin.x) * sx, width);
            float y1 = std::min((cmd.ClipRect.w - origin.y) * sy, height);
            if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
            const SDL_Rect clip{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::ceil(x1 - x0)),
                                static_cast<int>(std::ceil(y1 - y0))};
            SDL_SetRenderClipRect(renderer, &clip);
            const ImDrawVert* first = list->VtxBuffer.Data + cmd.VtxOffset;
            // Indices count from VtxOffset, so the arrays start there and the count shrinks to
            // match: 100 vertices with an offset of 60 leave 40. Texture coordinates are read
            // straight from the library's vertices, with its vertex size as the stride.
            const int count = vertex_count - static_cast<int>(cmd.VtxOffset);
            SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                                  g_positions.data() + 2 * cmd.VtxOffset, 2 * sizeof(float),
                                  g_colours.data() + cmd.VtxOffset, sizeof(SDL_FColor), &first->uv.x,
                                  sizeof(ImDrawVert), count, list->IdxBuffer.Data + cmd.IdxOffset,
                                  static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    // A null rectangle turns clipping off again when the caller had none.
    SDL_SetRenderClipRect(renderer, had_clip ? &old_clip : nullptr);
}

}  // namespace platform::imgui::sdl_renderer
