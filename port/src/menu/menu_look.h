#pragma once
// The look of everything drawn with the menu library: one palette, one base style
// scaled by the window's height and menu.scale, and fonts by role built from the
// fonts the program carries. Main thread only.
#include <cstdint>

#include "imgui.h"

namespace menu {

struct MenuPalette {
    ImVec4 window, title_bar, panel, frame, frame_hovered, frame_active, separator, text, muted_text, accent,
        accent_hovered, warning, border, deep_accent;
};

enum MenuFontRole : int32_t {
    kFontBody = 0,
    kFontBodyStrong,
    kFontSmall,
    kFontSmallStrong,
    kFontTitle,
    kFontIcons,
    kFontSmallIcons,
    kFontNumerals,
    kFontRoleCount
};

inline constexpr float kScaleReferenceHeight = 900.0f;
inline constexpr float kMinWindowScale = 0.85f;
inline constexpr float kMaxWindowScale = 2.5f;
inline constexpr float kNoWindowScale = 960.0f / 900.0f;

const MenuPalette& menu_palette();
// The colours of the three roles pages draw in: the accent (selection, switched on,
// focus), warnings and text.
ImVec4 menu_colour_accent();
ImVec4 menu_colour_warning();
ImVec4 menu_colour_text();
ImU32 menu_colour_u32(const ImVec4& colour);
ImU32 menu_colour_faded(const ImVec4& colour, float factor);

// h / 900 clamped to 0.85..2.5, from the window's height in points (0: none yet).
float menu_window_scale_for(uint32_t height_points);
float menu_window_scale();
// The window's scale times the menu size, held to the largest scale at which the
// window lays the menu out (menu_fitting_scale).
float menu_scale();
// The menu size the layout uses: the menu.scale setting, or less where a larger
// menu does not fit the window (menu_size_reduced).
float menu_size_used();
bool menu_size_reduced();
// Lays the menu out for a window of this size in points instead of the platform's
// window (0, 0: the platform's again), as tests of the layout do.
void menu_layout_window_set(float width, float height);
float menu_pixel_density();
// Whole pixels, never fewer than 6, for a role of size points at scale and density.
float menu_font_px(float points, float scale, float density);
// A font role's size in points at scale 1.
float menu_font_points(int32_t role);

ImFont* menu_font(int32_t role);
float menu_font_size(int32_t role);
// The icon font's glyphs by index; the first nine follow the tabs' order.
enum MenuIcon : int32_t {
    kIconGraphics = 0,
    kIconAudio,
    kIconControls,
    kIconEnhancements,
    kIconCheats,
    kIconMods,
    kIconVersus,
    kIconDeveloper,
    kIconHelp,
    kIconSearch,
    kIconChevronDown,
    kIconChevronUp,
    kIconChevronRight,
    kIconClose,
    kIconCheck,
    kIconReset,
    kMenuIconCount
};

// The icon (MenuIcon) as UTF-8; empty past 15.
const char* menu_icon_text(int32_t icon);

// Raised each time the menu meets another library context than the one it was
// drawing in (the platform layer restarted): what was made in the old one, its
// fonts and its textures, is gone.
uint32_t menu_context_generation();

void menu_fonts_build(float height_points, float density);
void menu_style_apply_scale();
void menu_fonts_check();
// The top of the next panel stacked over the game (12 x scale for the first one of
// a frame); the next one goes 8 x scale below this one's height.
float menu_overlay_take(float height);
// Whether the last input the menu library saw came from a gamepad: prompts name
// its button ("A") rather than the key ("Enter").
bool menu_input_is_gamepad();

}  // namespace menu
