#include "port/src/menu/menu_look.h"

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui_freetype.h"
#include "imgui_internal.h"
#include "platform/start/platform.h"
#include "platform/gpu/render_worker.h"
#include "port/src/menu/menu_fonts_data.h"
#include "port/src/menu/menu_layout.h"
#include "port/src/menu/menu_name_glyphs.h"
#include "port/src/settings/settings.h"

namespace menu {
namespace {

constexpr float kMinFontPx = 6.0f;
constexpr float kOverlayMarginUnits = 12.0f;
constexpr float kOverlayGapUnits = 8.0f;
// A new scale or density waits this long before the fonts are rebuilt, so a
// dragged window edge or slider does not rebuild them every frame.
constexpr uint64_t kFontRebuildDelayNs = 250'000'000;
// Scales and densities closer than these count as the same.
constexpr float kScaleTolerance = 0.0005f;
constexpr float kDensityTolerance = 0.001f;
// The live style is rescaled only for a change of at least this much.
constexpr float kStyleRescaleStep = 0.001f;
// The body font's pixel size over its em, for the start-up line.
constexpr float kBodyPxPerEm = 1.3f;

struct RoleDef {
    float points;
    int32_t face;  // 0 regular, 1 semibold, 2 icons
    const ImWchar* ranges;
};

const ImWchar kTextSet[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201E, 0x2022, 0x2022,
                            0x2026, 0x2026, 0x20AC, 0x20AC, 0x2122, 0x2122, 0};
// Titles name players too ("Anna wins 2-1"): they have the text faces' letters.
const ImWchar kTitleSet[] = {0x0020, 0x007E, 0x00A0, 0x00FF, 0x2013, 0x2014, 0x2026, 0x2026, 0};
const ImWchar kIconSet[] = {0xE000, 0xE2FF, 0};
const ImWchar kNumeralSet[] = {0x0020, 0x0020, 0x0030, 0x0039, 0};

const RoleDef kRoles[kFontRoleCount] = {
    {20.8f, 0, kTextSet}, {20.8f, 1, kTextSet}, {16.9f, 0, kTextSet}, {16.9f, 1, kTextSet},
    {33.8f, 1, kTitleSet}, {20.0f, 2, kIconSet}, {16.0f, 2, kIconSet}, {52.0f, 1, kNumeralSet},
};

const char* const kIcons[kMenuIconCount] = {
    "\xEE\x84\x9D", "\xEE\x86\xAB", "\xEE\x83\x9F", "\xEE\x86\xBF", "\xEE\x89\x86", "\xEE\x8A\x9C",
    "\xEE\x8A\xB4", "\xEE\x88\x8A", "\xEE\x82\x82", "\xEE\x85\x91", "\xEE\x81\xAD", "\xEE\x81\xB0",
    "\xEE\x81\xAF", "\xEE\x86\xB2", "\xEE\x81\xAC", "\xEE\x85\x88",
};

struct Look {
    ImGuiStyle base;
    float styled_scale = 0.0f;
    float font_scale = 0.0f, font_density = 0.0f;
    float pending_scale = 0.0f, pending_density = 0.0f;
    uint64_t pending_since_ns = 0;
    ImFont* fonts[kFontRoleCount] = {};
    // The context whose atlas holds the fonts and whose style was scaled.
    const ImGuiContext* context = nullptr;
    float overlay_margin = 0.0f;
    bool input_is_gamepad = false;
    uint32_t context_generation = 0;
    // The window the menu is laid out for when a test names one (0: the platform's).
    float layout_width = 0.0f, layout_height = 0.0f;
    // The largest scale that fits, for the window size it was found for.
    float fit_width = -1.0f, fit_height = -1.0f, fit_scale = 0.0f;
    // The reduced menu size last reported (0: none reported, or not reduced).
    float reported_size = 0.0f;
};

Look g_look;

// The fonts and the scaled style belong to one library context: the look follows
// the current one, and meeting another (the first was destroyed, or a second was
// made) drops what pointed into the old one, so the fonts are rebuilt in the new
// one. The context is marked through its user data, so that a context made at the
// address of a destroyed one is not taken for it.
void follow_current_context() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr || (context == g_look.context && ImGui::GetIO().UserData == &g_look)) return;
    std::fill(std::begin(g_look.fonts), std::end(g_look.fonts), nullptr);
    g_look.font_scale = g_look.font_density = 0.0f;
    g_look.pending_since_ns = 0;
    g_look.styled_scale = 0.0f;
    g_look.context = context;
    ++g_look.context_generation;
    ImGui::GetIO().UserData = &g_look;
}

ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

void style_setup() {
    const MenuPalette& p = menu_palette();
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.DisabledAlpha = 0.45f;
    style.WindowPadding = ImVec2(14, 12);
    style.WindowRounding = style.WindowBorderSize = 0;
    style.WindowTitleAlign = ImVec2(0, 0.5f);
    style.ChildRounding = 10;
    style.ChildBorderSize = 0;
    style.PopupRounding = 8;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(12, 7);
    style.FrameRounding = 8;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(8, 8);
    style.ItemInnerSpacing = ImVec2(8, 6);
    style.CellPadding = ImVec2(8, 6);
    style.IndentSpacing = 18;
    style.ScrollbarSize = 10;
    style.ScrollbarRounding = 6;
    style.GrabMinSize = 18;
    style.GrabRounding = 9;
    style.TabRounding = 6;
    style.SelectableTextAlign = ImVec2(0, 0.5f);
    style.SeparatorTextBorderSize = 1;
    style.SeparatorTextPadding = ImVec2(10, 3);
    style.HoverFlagsForTooltipNav = ImGuiHoveredFlags_DelayNormal | ImGuiHoveredFlags_NoSharedDelay;
    ImVec4* c = style.Colors;
    const ImVec4 clear(0, 0, 0, 0);
    c[ImGuiCol_Text] = c[ImGuiCol_SliderGrab] = p.text;
    c[ImGuiCol_TextDisabled] = p.muted_text;
    c[ImGuiCol_WindowBg] = p.window;
    for (ImGuiCol i : {ImGuiCol_ChildBg, ImGuiCol_BorderShadow, ImGuiCol_ScrollbarBg, ImGuiCol_ResizeGrip,
                       ImGuiCol_ResizeGripHovered, ImGuiCol_ResizeGripActive, ImGuiCol_TableHeaderBg,
                       ImGuiCol_TableRowBg, ImGuiCol_NavWindowingHighlight, ImGuiCol_NavWindowingDimBg})
        c[i] = clear;
    for (ImGuiCol i : {ImGuiCol_PopupBg, ImGuiCol_FrameBg, ImGuiCol_Button, ImGuiCol_TabActive,
                       ImGuiCol_TabUnfocusedActive})
        c[i] = p.frame;
    c[ImGuiCol_Border] = c[ImGuiCol_ScrollbarGrab] = p.border;
    for (ImGuiCol i : {ImGuiCol_FrameBgHovered, ImGuiCol_ButtonHovered, ImGuiCol_Header, ImGuiCol_HeaderHovered,
                       ImGuiCol_TabHovered})
        c[i] = p.frame_hovered;
    for (ImGuiCol i : {ImGuiCol_FrameBgActive, ImGuiCol_ButtonActive, ImGuiCol_HeaderActive,
                       ImGuiCol_SeparatorHovered})
        c[i] = p.frame_active;
    for (ImGuiCol i : {ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed, ImGuiCol_MenuBarBg})
        c[i] = p.title_bar;
    c[ImGuiCol_ScrollbarGrabHovered] = rgb(74, 78, 89);
    c[ImGuiCol_ScrollbarGrabActive] = rgb(90, 95, 107);
    for (ImGuiCol i : {ImGuiCol_CheckMark, ImGuiCol_SliderGrabActive, ImGuiCol_SeparatorActive, ImGuiCol_PlotLines,
                       ImGuiCol_PlotHistogram, ImGuiCol_DragDropTarget, ImGuiCol_NavHighlight})
        c[i] = p.accent;
    c[ImGuiCol_PlotLinesHovered] = c[ImGuiCol_PlotHistogramHovered] = p.accent_hovered;
    c[ImGuiCol_Separator] = c[ImGuiCol_TableBorderStrong] = c[ImGuiCol_TableBorderLight] = p.separator;
    c[ImGuiCol_Tab] = c[ImGuiCol_TabUnfocused] = p.panel;
    c[ImGuiCol_TableRowBgAlt] = ImVec4(1, 1, 1, 0.025f);
    c[ImGuiCol_TextSelectedBg] = ImVec4(p.accent.x, p.accent.y, p.accent.z, 0.35f);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.45f);
    g_look.base = style;
}

const uint8_t* face_data(int32_t face, size_t* bytes) {
    switch (face) {
        case 0: *bytes = menu_font_bytes(menu_font_regular, menu_font_regular_end); return menu_font_regular;
        case 1: *bytes = menu_font_bytes(menu_font_semibold, menu_font_semibold_end); return menu_font_semibold;
        default: *bytes = menu_font_bytes(menu_font_icons, menu_font_icons_end); return menu_font_icons;
    }
}

void build_atlas(float scale, float density) {
    follow_current_context();
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* atlas = io.Fonts;
    atlas->Clear();
    // Only the characters of the names met are taken from the system's font.
    const ImWchar* name_ranges = menu_name_glyph_ranges();
    const std::vector<std::vector<uint8_t>>* name_fonts = name_ranges ? menu_name_fonts() : nullptr;
    for (int32_t role = 0; role < kFontRoleCount; ++role) {
        size_t bytes = 0;
        const uint8_t* data = face_data(kRoles[role].face, &bytes);
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the bytes live in the program image
        config.RasterizerDensity = density;
        // One raster per glyph on whole pixels: the glyphs are drawn at their size.
        config.OversampleH = config.OversampleV = 1;
        config.PixelSnapH = true;
        config.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
        float px = menu_font_px(kRoles[role].points, scale, density);
        g_look.fonts[role] = atlas->AddFontFromMemoryTTF(const_cast<uint8_t*>(data), static_cast<int>(bytes),
                                                         px / density, &config, kRoles[role].ranges);
        const bool draws_names = kRoles[role].ranges == kTextSet || kRoles[role].ranges == kTitleSet;
        if (name_fonts && g_look.fonts[role] && draws_names) {
            // Merged in order: a character comes from the first font that has it.
            config.MergeMode = true;
            for (const std::vector<uint8_t>& font : *name_fonts)
                atlas->AddFontFromMemoryTTF(const_cast<uint8_t*>(font.data()), static_cast<int>(font.size()),
                                            px / density, &config, name_ranges);
        }
    }
    if (!g_look.fonts[kFontBody]) atlas->AddFontDefault();
    io.FontDefault = g_look.fonts[kFontBody];
    // Left unbuilt: the renderer builds the atlas and its texture on its next frame.
    g_look.font_scale = scale;
    g_look.font_density = density;
}

// A gamepad press makes the gamepad the input in use; the mouse or a key press
// takes it back to the keyboard.
void update_input_is_gamepad() {
    // Read from the key's own state: a press that a control has locked (Y on a row)
    // still says which device is in use.
    for (int k = ImGuiKey_Gamepad_BEGIN; k < ImGuiKey_Gamepad_END; ++k)
        if (const ImGuiKeyData* d = ImGui::GetKeyData(static_cast<ImGuiKey>(k)); d->Down && d->DownDuration == 0.0f) {
            g_look.input_is_gamepad = true;
            break;
        }
    const ImGuiIO& io = ImGui::GetIO();
    bool mouse = io.MouseDelta.x != 0 || io.MouseDelta.y != 0 || io.MouseWheel != 0;
    for (int b = 0; b < ImGuiMouseButton_COUNT && !mouse; ++b) mouse = ImGui::IsMouseDown(b);
    bool key = false;
    for (int k = ImGuiKey_Tab; k < ImGuiKey_Gamepad_BEGIN && !key; ++k)
        key = ImGui::IsKeyPressed(static_cast<ImGuiKey>(k), false);
    if (mouse || key) g_look.input_is_gamepad = false;
}

// The window's size in points that the menu lays itself out for.
void layout_window(float* width, float* height) {
    if (g_look.layout_height > 0.0f) {
        *width = g_look.layout_width;
        *height = g_look.layout_height;
        return;
    }
    const PlatformWindowSize size = platform_get_window_size();
    *width = static_cast<float>(size.width);
    *height = static_cast<float>(size.height);
}

float fitting_scale(float width, float height) {
    if (width != g_look.fit_width || height != g_look.fit_height) {
        g_look.fit_scale = menu_fitting_scale(width, height);
        g_look.fit_width = width;
        g_look.fit_height = height;
    }
    return g_look.fit_scale;
}

float size_setting() {
    const float factor = settings_get_float("menu.scale");
    return factor > 0.1f ? factor : 1.0f;
}

// The scale for a window of this height at the menu size set, held to the largest
// at which a window of this size lays the menu out.
float scale_for(float width, float height) {
    const float wanted = menu_window_scale_for(static_cast<uint32_t>(height)) * size_setting();
    return std::min(wanted, fitting_scale(width, height));
}

// One line each time the menu size in use becomes a reduced one.
void report_reduced_size() {
    const float used = menu_size_used(), wanted = size_setting();
    if (used >= wanted - kScaleTolerance) {
        g_look.reported_size = 0.0f;
        return;
    }
    if (std::fabs(used - g_look.reported_size) < kScaleTolerance) return;
    g_look.reported_size = used;
    float width = 0, height = 0;
    layout_window(&width, &height);
    std::printf("[menu] menu size %.0f%% does not fit the %.0f x %.0f window: the menu is laid out at %.0f%%\n",
                100.0f * wanted, width, height, 100.0f * used);
}

}  // namespace

const MenuPalette& menu_palette() {
    static const MenuPalette palette{
        rgb(23, 24, 28),   rgb(18, 19, 22),    rgb(35, 37, 43),   rgb(46, 48, 56),  rgb(56, 59, 68),
        rgb(67, 70, 80),   rgb(46, 48, 56),    rgb(242, 242, 242), rgb(163, 166, 175), rgb(76, 141, 255),
        rgb(110, 163, 255), rgb(227, 179, 65), rgb(60, 63, 73),   rgb(10, 18, 33),
    };
    return palette;
}

ImVec4 menu_colour_accent() { return menu_palette().accent; }
ImVec4 menu_colour_warning() { return menu_palette().warning; }
ImVec4 menu_colour_text() { return menu_palette().text; }

ImU32 menu_colour_u32(const ImVec4& colour) { return ImGui::GetColorU32(colour); }

ImU32 menu_colour_faded(const ImVec4& colour, float factor) {
    ImVec4 c = colour;
    c.w *= factor;
    return ImGui::GetColorU32(c);
}

float menu_window_scale_for(uint32_t height_points) {
    if (height_points == 0) return kNoWindowScale;
    return std::clamp(static_cast<float>(height_points) / kScaleReferenceHeight, kMinWindowScale, kMaxWindowScale);
}

float menu_window_scale() {
    float width = 0, height = 0;
    layout_window(&width, &height);
    return menu_window_scale_for(static_cast<uint32_t>(height));
}

float menu_scale() {
    float width = 0, height = 0;
    layout_window(&width, &height);
    return scale_for(width, height);
}

float menu_size_used() { return menu_scale() / menu_window_scale(); }

bool menu_size_reduced() { return menu_size_used() < size_setting() - kScaleTolerance; }

void menu_layout_window_set(float width, float height) {
    g_look.layout_width = width;
    g_look.layout_height = height;
    g_look.reported_size = 0.0f;
}

float menu_font_points(int32_t role) { return role >= 0 && role < kFontRoleCount ? kRoles[role].points : 0.0f; }

float menu_pixel_density() {
    PlatformWindowSize size = platform_get_window_size();
    if (size.height == 0 || size.pixelHeight == 0) return 1.0f;
    return static_cast<float>(size.pixelHeight) / static_cast<float>(size.height);
}

float menu_font_px(float points, float scale, float density) {
    return std::max(std::round(points * scale * density), kMinFontPx);
}

uint32_t menu_context_generation() {
    follow_current_context();
    return g_look.context_generation;
}

ImFont* menu_font(int32_t role) {
    follow_current_context();
    if (role >= 0 && role < kFontRoleCount && g_look.fonts[role]) return g_look.fonts[role];
    return ImGui::GetFont();
}

float menu_font_size(int32_t role) { return menu_font(role)->FontSize * ImGui::GetIO().FontGlobalScale; }

const char* menu_icon_text(int32_t icon) { return icon >= 0 && icon < kMenuIconCount ? kIcons[icon] : ""; }

void menu_fonts_build(float height_points, float density) {
    style_setup();
    float width = 0, height = 0;
    layout_window(&width, &height);
    // A window not known yet lays out any scale; the first frames rebuild the fonts
    // when its size holds them to a smaller one.
    float scale = scale_for(height > 0 ? width : 0.0f, height_points);
    density = density > 0.0f ? density : 1.0f;
    build_atlas(scale, density);
    g_look.pending_scale = scale;
    g_look.pending_density = density;
    ImGui::GetIO().FontGlobalScale = 1.0f;
    g_look.styled_scale = 0.0f;
    menu_style_apply_scale();
    const float body = menu_font_px(kRoles[kFontBody].points, scale, density);
    std::printf("[menu] fonts built for scale %.3f, %.2f pixels per point (body %.1f px, an em of %.1f px)\n", scale,
                density, body, body / kBodyPxPerEm);
}

void menu_style_apply_scale() {
    follow_current_context();
    float s = menu_scale();
    report_reduced_size();
    update_input_is_gamepad();
    g_look.overlay_margin = std::round(kOverlayMarginUnits * s);
    if (std::fabs(s - g_look.styled_scale) >= kStyleRescaleStep) {
        ImGuiStyle style = g_look.base;
        style.ScaleAllSizes(s);
        ImGui::GetStyle() = style;
        g_look.styled_scale = s;
    }
    // Text follows a new scale at once, slightly blurred, until the fonts are rebuilt.
    float font_scale = g_look.font_scale > 0.0f ? s / g_look.font_scale : 1.0f;
    if (std::fabs(font_scale - 1.0f) < kScaleTolerance) font_scale = 1.0f;
    ImGui::GetIO().FontGlobalScale = font_scale;
}

void menu_fonts_check() {
    follow_current_context();
    float s = menu_scale(), d = menu_pixel_density();
    uint64_t now = SDL_GetTicksNS();
    auto same = [](float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; };
    if (same(s, g_look.font_scale, kScaleTolerance) && same(d, g_look.font_density, kDensityTolerance)) {
        g_look.pending_since_ns = 0;
        // A name with characters the faces lack: the fonts are built again with them,
        // when a font of the system has them (without one a rebuild would change nothing).
        if (menu_name_glyphs_changed() && menu_name_fonts() && g_look.font_scale > 0.0f &&
            !ImGui::GetIO().Fonts->Locked) {
            platform::gfx::render_worker::drain();
            build_atlas(g_look.font_scale, g_look.font_density);
            std::printf("[menu] fonts rebuilt for the characters of players' names\n");
        }
        return;
    }
    if (!same(s, g_look.pending_scale, kScaleTolerance) || !same(d, g_look.pending_density, kDensityTolerance) ||
        g_look.pending_since_ns == 0) {
        g_look.pending_scale = s;
        g_look.pending_density = d;
        g_look.pending_since_ns = now;
        return;
    }
    // A drag of the scale slider or of the window between displays is still going on
    // while a button is held.
    bool held = (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    for (int b = 0; b < ImGuiMouseButton_COUNT && !held; ++b) held = ImGui::IsMouseDown(b);
    if (held || now - g_look.pending_since_ns < kFontRebuildDelayNs || ImGui::GetIO().Fonts->Locked) return;
    // The render worker may still be drawing with the old atlas.
    platform::gfx::render_worker::drain();
    build_atlas(s, d);
    g_look.pending_since_ns = 0;
    std::printf("[menu] fonts rebuilt for scale %.3f, %.2f pixels per point (body %.1f px)\n", s, d,
                menu_font_px(kRoles[kFontBody].points, s, d));
}

float menu_overlay_take(float height) {
    const float top = g_look.overlay_margin;
    g_look.overlay_margin = std::round(top + height + kOverlayGapUnits * menu_scale());
    return top;
}

bool menu_input_is_gamepad() { return g_look.input_is_gamepad; }

}  // namespace menu
