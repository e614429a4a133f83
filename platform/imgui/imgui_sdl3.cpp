#include "platform/imgui/imgui_sdl3.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>

#include <cfloat>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace platform::imgui::sdl3 {

namespace {

struct Glue {
    SDL_Window* window = nullptr;
    SDL_WindowID window_id = 0;
    uint64_t last_ticks_ns = 0;
    SDL_Cursor* cursors[ImGuiMouseCursor_COUNT] = {};
    ImGuiMouseCursor last_cursor = ImGuiMouseCursor_COUNT;
    char* clipboard = nullptr;
    bool text_input = false;
    bool text_input_kept = false;
    // Keyboard events held for the next frame (see hold_for_the_next_frame), in their
    // order; the modifiers the library was last given.
    std::vector<SDL_Event> held;
    SDL_Keymod mods = SDL_KMOD_NONE;
};

Glue g_glue;

ImGuiKey key_for(SDL_Keycode key) {
    if (key >= SDLK_A && key <= SDLK_Z) return static_cast<ImGuiKey>(ImGuiKey_A + (key - SDLK_A));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<ImGuiKey>(ImGuiKey_0 + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<ImGuiKey>(ImGuiKey_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<ImGuiKey>(ImGuiKey_Keypad1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_TAB: return ImGuiKey_Tab;
    case SDLK_LEFT: return ImGuiKey_LeftArrow;
    case SDLK_RIGHT: return ImGuiKey_RightArrow;
    case SDLK_UP: return ImGuiKey_UpArrow;
    case SDLK_DOWN: return ImGuiKey_DownArrow;
    case SDLK_PAGEUP: return ImGuiKey_PageUp;
    case SDLK_PAGEDOWN: return ImGuiKey_PageDown;
    case SDLK_HOME: return ImGuiKey_Home;
    case SDLK_END: return ImGuiKey_End;
    case SDLK_INSERT: return ImGuiKey_Insert;
    case SDLK_DELETE: return ImGuiKey_Delete;
    case SDLK_BACKSPACE: return ImGuiKey_Backspace;
    case SDLK_SPACE: return ImGuiKey_Space;
    case SDLK_RETURN: return ImGuiKey_Enter;
    case SDLK_ESCAPE: return ImGuiKey_Escape;
    case SDLK_APOSTROPHE: return ImGuiKey_Apostrophe;
    case SDLK_COMMA: return ImGuiKey_Comma;
    case SDLK_MINUS: return ImGuiKey_Minus;
    case SDLK_PERIOD: return ImGuiKey_Period;
    case SDLK_SLASH: return ImGuiKey_Slash;
    case SDLK_SEMICOLON: return ImGuiKey_Semicolon;
    case SDLK_EQUALS: return ImGuiKey_Equal;
    case SDLK_LEFTBRACKET: return ImGuiKey_LeftBracket;
    case SDLK_BACKSLASH: return ImGuiKey_Backslash;
    case SDLK_RIGHTBRACKET: return ImGuiKey_RightBracket;
    case SDLK_GRAVE: return ImGuiKey_GraveAccent;
    case SDLK_CAPSLOCK: return ImGuiKey_CapsLock;
    case SDLK_SCROLLLOCK: return ImGuiKey_ScrollLock;
    case SDLK_NUMLOCKCLEAR: return ImGuiKey_NumLock;
    case SDLK_PRINTSCREEN: return ImGuiKey_PrintScreen;
    case SDLK_PAUSE: return ImGuiKey_Pause;
    case SDLK_KP_0: return ImGuiKey_Keypad0;
    case SDLK_KP_PERIOD: return ImGuiKey_KeypadDecimal;
    case SDLK_KP_DIVIDE: return ImGuiKey_KeypadDivide;
    case SDLK_KP_MULTIPLY: return ImGuiKey_KeypadMultiply;
    case SDLK_KP_MINUS: return ImGuiKey_KeypadSubtract;
    case SDLK_KP_PLUS: return ImGuiKey_KeypadAdd;
    case SDLK_KP_ENTER: return ImGuiKey_KeypadEnter;
    case SDLK_KP_EQUALS: return ImGuiKey_KeypadEqual;
    case SDLK_LCTRL: return ImGuiKey_LeftCtrl;
    case SDLK_LSHIFT: return ImGuiKey_LeftShift;
    case SDLK_LALT: return ImGuiKey_LeftAlt;
    case SDLK_LGUI: return ImGuiKey_LeftSuper;
    case SDLK_RCTRL: return ImGuiKey_RightCtrl;
    case SDLK_RSHIFT: return ImGuiKey_RightShift;
    case SDLK_RALT: return ImGuiKey_RightAlt;
    case SDLK_RGUI: return ImGuiKey_RightSuper;
    case SDLK_APPLICATION: return ImGuiKey_Menu;
    default: return ImGuiKey_None;
    }
}

constexpr SDL_Keymod kLibraryMods = SDL_KMOD_CTRL | SDL_KMOD_SHIFT | SDL_KMOD_ALT | SDL_KMOD_GUI;

// A key of the keyboard other than a modifier, as the library names it.
bool is_plain_key(ImGuiKey key) {
    return key >= ImGuiKey_Keyboard_BEGIN && key < ImGuiKey_Keyboard_END &&
           !(key >= ImGuiKey_LeftCtrl && key <= ImGuiKey_RightSuper);
}

// Whether the library's queue still holds a change of such a key. The library takes
// its queue in order but stops at a pointer move after a key change, at a key's second
// change, or at a key after a button's change or typed text, and takes the rest a frame
// later: a key given in one frame may be taken in the next, with whatever came after it.
bool key_change_queued() {
    for (const ImGuiInputEvent& e : GImGui->InputEventsQueue)
        if (e.Type == ImGuiInputEventType_Key && is_plain_key(e.Key.Key)) return true;
    return false;
}

// The library reads the modifiers as they are at the end of the frame that takes a
// key's change: a modifier pressed or let go after the key and taken in the same frame
// (a quick Alt+Enter, any combination while the frames run slowly, or one of them
// behind a pointer move) would change what that key's press meant, Alt+Enter becoming
// Enter and Ctrl+Shift+Tab Ctrl+Tab. From such a change on, the keyboard's events wait,
// in order, until the library has taken every key change before them.
bool hold_for_the_next_frame(const SDL_Event& event) {
    if (!g_glue.held.empty()) return true;
    if (event.type != SDL_EVENT_KEY_DOWN && event.type != SDL_EVENT_KEY_UP) return false;
    return (event.key.mod & kLibraryMods) != g_glue.mods && key_change_queued();
}

void add_modifiers(ImGuiIO& io, SDL_Keymod mods) {
    g_glue.mods = mods & kLibraryMods;
    io.AddKeyEvent(ImGuiMod_Ctrl, (mods & SDL_KMOD_CTRL) != 0);
    io.AddKeyEvent(ImGuiMod_Shift, (mods & SDL_KMOD_SHIFT) != 0);
    io.AddKeyEvent(ImGuiMod_Alt, (mods & SDL_KMOD_ALT) != 0);
    io.AddKeyEvent(ImGuiMod_Super, (mods & SDL_KMOD_GUI) != 0);
}

int button_for(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

const char* get_clipboard(void*) {
    SDL_free(g_glue.clipboard);
    g_glue.clipboard = SDL_GetClipboardText();
    return g_glue.clipboard;
}

void set_clipboard(void*, const char* text) { SDL_SetClipboardText(text); }

bool ours(SDL_WindowID id) { return id == 0 || id == g_glue.window_id; }

void update_cursor(ImGuiIO& io) {
    if ((io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) != 0) return;
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    if (io.MouseDrawCursor || cursor == ImGuiMouseCursor_None) {
        SDL_HideCursor();
        g_glue.last_cursor = ImGuiMouseCursor_None;
        return;
    }
    if (cursor != g_glue.last_cursor) {
        SDL_Cursor* shape = g_glue.cursors[cursor] != nullptr ? g_glue.cursors[cursor]
                                                              : g_glue.cursors[ImGuiMouseCursor_Arrow];
        if (shape != nullptr) SDL_SetCursor(shape);
        g_glue.last_cursor = cursor;
    }
    SDL_ShowCursor();
}

}  // namespace

bool init(SDL_Window* window) {
    ImGuiIO& io = ImGui::GetIO();
    g_glue = Glue{};
    g_glue.window = window;
    g_glue.window_id = window != nullptr ? SDL_GetWindowID(window) : 0;
    g_glue.last_ticks_ns = SDL_GetTicksNS();
    io.BackendPlatformName = "talvor_sdl3";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.GetClipboardTextFn = get_clipboard;
    io.SetClipboardTextFn = set_clipboard;
    const SDL_SystemCursor shapes[ImGuiMouseCursor_COUNT] = {
        SDL_SYSTEM_CURSOR_DEFAULT,     SDL_SYSTEM_CURSOR_TEXT,      SDL_SYSTEM_CURSOR_MOVE,
        SDL_SYSTEM_CURSOR_NS_RESIZE,   SDL_SYSTEM_CURSOR_EW_RESIZE, SDL_SYSTEM_CURSOR_NESW_RESIZE,
        SDL_SYSTEM_CURSOR_NWSE_RESIZE, SDL_SYSTEM_CURSOR_POINTER,   SDL_SYSTEM_CURSOR_NOT_ALLOWED};
    for (int i = 0; i < ImGuiMouseCursor_COUNT; ++i) g_glue.cursors[i] = SDL_CreateSystemCursor(shapes[i]);
    return true;
}

void shutdown() {
    for (SDL_Cursor*& cursor : g_glue.cursors) {
        if (cursor != nullptr) SDL_DestroyCursor(cursor);
        cursor = nullptr;
    }
    SDL_free(g_glue.clipboard);
    if (g_glue.text_input && g_glue.window != nullptr) SDL_StopTextInput(g_glue.window);
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        io.BackendPlatformName = nullptr;
        io.BackendFlags &= ~ImGuiBackendFlags_HasMouseCursors;
        io.GetClipboardTextFn = nullptr;
        io.SetClipboardTextFn = nullptr;
    }
    g_glue = Glue{};
}

void new_frame() {
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0, pw = 0, ph = 0;
    if (g_glue.window != nullptr) {
        SDL_GetWindowSize(g_glue.window, &w, &h);
        SDL_GetWindowSizeInPixels(g_glue.window, &pw, &ph);
        if ((SDL_GetWindowFlags(g_glue.window) & SDL_WINDOW_MINIMIZED) != 0) w = h = 0;
    }
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    if (w > 0 && h > 0)
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(pw) / w, static_cast<float>(ph) / h);
    const uint64_t now = SDL_GetTicksNS();
    // The library refuses a zero step; two frames in the same nanosecond still move time.
    io.DeltaTime = now > g_glue.last_ticks_ns ? static_cast<float>(now - g_glue.last_ticks_ns) / 1e9f : 1e-6f;
    g_glue.last_ticks_ns = now;

    const bool text_input = io.WantTextInput || g_glue.text_input_kept;
    if (g_glue.window != nullptr && text_input != g_glue.text_input) {
        if (text_input) SDL_StartTextInput(g_glue.window);
        else SDL_StopTextInput(g_glue.window);
        g_glue.text_input = text_input;
    }
    update_cursor(io);
}

void frame_began() {
    std::vector<SDL_Event> held;
    held.swap(g_glue.held);
    for (const SDL_Event& event : held) process_event(event);
}

void keep_text_input(bool on) { g_glue.text_input_kept = on; }

bool process_event(const SDL_Event& event) {
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
        if (!ours(event.motion.windowID)) return false;
        io.AddMouseSourceEvent(event.motion.which == SDL_TOUCH_MOUSEID ? ImGuiMouseSource_TouchScreen
                                                                       : ImGuiMouseSource_Mouse);
        io.AddMousePosEvent(event.motion.x, event.motion.y);
        return true;
    case SDL_EVENT_MOUSE_WHEEL:
        if (!ours(event.wheel.windowID)) return false;
        io.AddMouseWheelEvent(-event.wheel.x, event.wheel.y);
        return true;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
        if (!ours(event.button.windowID)) return false;
        const int button = button_for(event.button.button);
        if (button < 0) return false;
        io.AddMouseButtonEvent(button, event.type == SDL_EVENT_MOUSE_BUTTON_DOWN);
        return true;
    }
    case SDL_EVENT_TEXT_INPUT:
        if (!ours(event.text.windowID)) return false;
        if (hold_for_the_next_frame(event)) {
            g_glue.held.push_back(event);
            return true;
        }
        io.AddInputCharactersUTF8(event.text.text);
        return true;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP: {
        if (!ours(event.key.windowID)) return false;
        if (hold_for_the_next_frame(event)) {
            g_glue.held.push_back(event);
            return true;
        }
        add_modifiers(io, event.key.mod);
        const ImGuiKey key = key_for(event.key.key);
        io.AddKeyEvent(key, event.type == SDL_EVENT_KEY_DOWN);
        io.SetKeyEventNativeData(key, static_cast<int>(event.key.key), static_cast<int>(event.key.scancode));
        return true;
    }
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
        if (!ours(event.window.windowID)) return false;
        io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        return true;
    case SDL_EVENT_WINDOW_FOCUS_GAINED:
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        if (!ours(event.window.windowID)) return false;
        // The library lets go of every key as the focus goes, so a held press must not
        // come after that; a held release still must: a loss and a gain taken in one
        // frame let go of nothing, and the key would stay down.
        if (event.type == SDL_EVENT_WINDOW_FOCUS_LOST)
            std::erase_if(g_glue.held, [](const SDL_Event& e) { return e.type != SDL_EVENT_KEY_UP; });
        io.AddFocusEvent(event.type == SDL_EVENT_WINDOW_FOCUS_GAINED);
        return true;
    default:
        return false;
    }
}

}  // namespace platform::imgui::sdl3
