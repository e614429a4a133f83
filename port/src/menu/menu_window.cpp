#include "port/src/menu/menu_window.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui_internal.h"
#include "platform/imgui/imgui_glue.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_developer.h"
#include "port/src/menu/menu_hints.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/menu/menu_state.h"
#include "port/src/settings/settings.h"

namespace menu {
namespace {

constexpr int32_t kZoneNone = 0;
constexpr int32_t kZoneSidebar = 1;
constexpr int32_t kZonePage = 2;
constexpr int32_t kOpenQuietFrames = 3;
constexpr int32_t kDecideQuietFrames = 2;

// Windows are kept by id, never by pointer: a pointer would outlive the library
// context that owns the window.
struct Remembered {
    ImGuiID id = 0;
    ImGuiID window = 0;
};

// The frames after the navigation moved or the help line grew, while the page settles
// around the focused item (a row can grow a line of text when it takes the focus).
constexpr int32_t kKeepInViewFrames = 4;
// A row this close to whole in view counts as whole: the help line's room moves the
// view's edge by a pixel as rows change.
constexpr float kWholeInViewSlackPx = 1.5f;

struct Window {
    float right_edge = 0;
    int32_t zone = kZoneNone;
    bool busy = false;
    Remembered remembered[kTabCount];
    bool request_sidebar = false;
    bool request_sidebar_cursor = false;
    bool request_page = false;
    int32_t help_tab = -1;  // the page whose rows gave the help line's kept text
    bool request_search_focus = false;
    bool request_search_end = false;
    bool left_check = false;
    ImGuiID left_check_id = 0;
    int32_t restore_countdown = 0;
    bool widget_sound = false;
    int32_t quiet_frames = 0;
    bool appearing = false;
    ImGuiID menu_window = 0;
    ImGuiID page_window = 0;
    ImGuiID sidebar_window = 0;
    ImGuiID previous_nav_id = 0;
    // An up or down move the library was asked for in the page, judged as the next frame begins.
    ImGuiDir move_dir = ImGuiDir_None;
    ImGuiID move_from = 0;
    ImGuiID move_from_window = 0;
    // The focused item the page was scrolled past by a move that found no row: it may
    // leave the view, and the page is not brought back to it.
    ImGuiID scrolled_past = 0;
    // That item while it lies wholly out of the view: its ring is taken away, so that no
    // key presses a row the player cannot see, and given back once it is in view again.
    ImGuiID ring_hidden = 0;
    // The kind of that move: an arrow's step or a page key's jump.
    enum class MoveKind { step, jump } move_kind = MoveKind::step;
    float move_from_y = 0;
    bool jump_held = false;
    bool jump_up = false;
    // Home or End: views of text alone at the page's edge are looked past for its
    // first or last row, which takes the focus while the page stays at its edge.
    bool jump_whole = false;
    bool jump_in_view = false;
    // Home or End landed: the page is held at its top or end while it settles (the help
    // line the row brings back takes its room and moves the end).
    int32_t edge_hold_frames = 0;
    bool edge_hold_end = false;
    // An item the page keeps at a height of the window while the menu is laid out anew.
    struct KeepAt {
        ImGuiID item = 0;
        float y = 0;
        int32_t frames = 0;
    } keep_at;
    // An open list, the window and item whose navigation it took, and whether a click fell
    // beside it this frame.
    struct ListOpen {
        bool open = false;
        ImGuiID window = 0;
        ImGuiID item = 0;
        bool clicked_beside = false;
    } list_open;
    // Where the navigation was as the window stepped aside, given back as it is drawn again.
    struct Aside {
        bool pending = false;
        int32_t zone = kZoneNone;
        ImGuiID nav = 0;
        ImGuiID nav_window = 0;
        bool ring = false;
    } aside;
    // The page was drawn with the focused row unable to give its help: held off for a
    // jump, or with its ring taken while out of view. The help line keeps the room it
    // had, or the page would grow by it, move the row, and shrink again after.
    bool row_muted = false;
};

// Home, End, Page Up and Page Down are the window's in the page: the library would
// move them within the card the navigation is in, which has no scroll of its own.
constexpr ImGuiKey kPageKeys[] = {ImGuiKey_Home, ImGuiKey_End, ImGuiKey_PageUp, ImGuiKey_PageDown};

Window g_window;

float s() { return menu_scale(); }

bool pressed(ImGuiKey key, bool repeat = false) { return ImGui::IsKeyPressed(key, repeat); }

bool ctrl_held() { return ImGui::GetIO().KeyCtrl; }

bool text_edited() {
    const ImGuiContext& g = *GImGui;
    return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

// The navigation on the current window's first item, without starting to edit it as
// the library's keyboard focus would: a text field there would take every key after.
void nav_to_first_item() {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    ImGui::SetNavWindow(window);
    const ImGuiScrollFlags scroll = window->Appearing
                                        ? ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_AlwaysCenterY
                                        : ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY;
    ImGui::NavMoveRequestSubmit(ImGuiDir_None, ImGuiDir_Down,
                                ImGuiNavMoveFlags_IsTabbing | ImGuiNavMoveFlags_FocusApi |
                                    ImGuiNavMoveFlags_NoSetNavHighlight,
                                scroll);
    g.NavTabbingDir = 1;
    g.NavTabbingCounter = 1;
}

void step_tab(int32_t direction) {
    MenuState& st = menu_state();
    int32_t tabs[kTabCount];
    int32_t n = menu_visible_tabs(tabs);
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i)
        if (tabs[i] == st.tab) at = i;
    int32_t next = tabs[(at + direction + n) % n];
    menu_widget_sound(kMenuSoundPage);
    // A text field being edited lets go, so that its page can go.
    if (text_edited()) ImGui::ClearActiveID();
    if (g_window.zone == kZonePage) {
        g_window.remembered[next] = Remembered{};
        g_window.request_page = true;
    } else {
        g_window.request_sidebar = true;
        g_window.request_sidebar_cursor = true;
    }
    menu_select_tab(next);
}

// Alt+Enter is the window's full-screen key (the display takes it from the event
// itself): the library would also press the focused item with its Enter, as it reads
// the key without the modifiers, and take the Alt let go after it for a tap that moves
// the navigation to the menu layer. Both are taken until they are let go, so that Alt
// let go first does not leave a held Enter to press the item after all.
void keep_alt_enter_from_the_items() {
    ImGuiContext& g = *GImGui;
    const ImGuiID owner = ImHashStr("##menu_alt_enter");
    bool taken = false;
    for (ImGuiKey key : {ImGuiKey_Enter, ImGuiKey_KeypadEnter}) {
        if (!g.IO.KeyAlt || !ImGui::IsKeyPressed(key, false)) continue;
        ImGui::SetKeyOwner(key, owner, ImGuiInputFlags_LockUntilRelease);
        ImGui::SetKeyOwner(ImGuiMod_Alt, owner, ImGuiInputFlags_LockUntilRelease);
        taken = true;
    }
    // The library's navigation read the key as this frame began, before any owner.
    if (taken && (g.NavActivateFlags & ImGuiActivateFlags_PreferInput) != 0) {
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = 0;
        g.NavActivateFlags = ImGuiActivateFlags_None;
    }
}

// Letters typed while no text field takes them start the search, or go on with it
// until the field, asked for with the first, takes the keys a frame or two later. They
// come as text (kept on while the menu is shown); a letter pressed with no text this
// frame (the system's text input can miss a key as it starts) comes from its key. The
// field, on the frame it takes the keys, would drop the text: it is taken here.
void search_by_typing() {
    ImGuiIO& io = ImGui::GetIO();
    std::string letters;
    for (const ImWchar c : io.InputQueueCharacters)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += static_cast<char>(c);
    if (io.InputQueueCharacters.empty())
        for (int k = ImGuiKey_A; k <= ImGuiKey_Z; ++k)
            if (pressed(static_cast<ImGuiKey>(k))) letters += static_cast<char>((io.KeyShift ? 'A' : 'a') + (k - ImGuiKey_A));
    if (letters.empty()) return;
    io.InputQueueCharacters.resize(0);
    bool appended = false;
    for (const char c : letters) appended = menu_search_append(c) || appended;
    if (!appended) return;
    g_window.request_search_focus = true;
    g_window.request_search_end = true;
    g_window.widget_sound = true;
}

// The library gives the highlight to the mouse on a click only: a pointer moved over
// the panel (or come into the window there) takes it from the keys, so that the row
// under it lights and shows its help at once. Over the game beside the panel it
// leaves the keys their cursor.
void hand_over_to_a_moved_pointer() {
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    // A ring taken from a row out of view stays with the pointer once it moves.
    if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) g_window.ring_hidden = 0;
    if (g.NavDisableHighlight || !ImGui::IsMousePosValid(&io.MousePos) || io.MousePos.x >= g_window.right_edge)
        return;
    // Only a move counts: a pointer that was resting where a window or page appeared
    // (the window gets it with no move) leaves the keys their cursor, so Enter still presses.
    if (!ImGui::IsMousePosValid(&io.MousePosPrev) || (io.MouseDelta.x == 0 && io.MouseDelta.y == 0)) return;
    g.NavDisableHighlight = true;
    g.NavDisableMouseHover = false;
}

// A control the keys or the pad made active (a slider stepping with left and right, a
// text field the pad's A opened) holds the library's active item, and while it does no
// other item takes the pointer: a click or a move of the pointer, or Back, lets it go, so
// that the click lands where it falls. A text field the keyboard opened keeps its keys.
void let_go_of_a_held_control() {
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    const bool by_nav = g.ActiveIdSource == ImGuiInputSource_Gamepad ||
                        (g.ActiveIdSource == ImGuiInputSource_Keyboard && !text_edited());
    if (g.ActiveId == 0 || !by_nav || g.ActiveIdIsJustActivated) return;
    // A pointer come into the window counts as moved: it had no place before.
    const bool moved = ImGui::IsMousePosValid(&io.MousePos) &&
                       (!ImGui::IsMousePosValid(&io.MousePosPrev) || io.MouseDelta.x != 0 || io.MouseDelta.y != 0);
    bool clicked = false;
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) clicked = clicked || io.MouseClicked[b];
    const bool back = ImGui::IsKeyPressed(ImGuiKey_Escape, ImGuiKeyOwner_Any) ||
                      ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, ImGuiKeyOwner_Any);
    if (!moved && !clicked && !back) return;
    // The window, busy with the control until this frame, gives that Back only its sound.
    ImGui::ClearActiveID();
    if (back) return;
    g.NavDisableHighlight = true;
    g.NavDisableMouseHover = false;
}

// The library starts typing in a text field on Enter or the pad's Y, and takes the pad's
// A as a tweak a text field has none of; Y resets the row here. A on a text field starts
// typing, as on every other control A makes it do what it does.
void the_pads_a_types_in_a_text_field() {
    ImGuiContext& g = *GImGui;
    if (g.NavActivateId == 0 || g.NavInputSource != ImGuiInputSource_Gamepad) return;
    if (menu_text_field_has_nav(g.NavActivateId)) g.NavActivateFlags |= ImGuiActivateFlags_PreferInput;
}

// A click beside an open list only closes it; the library then hands the navigation to
// the window clicked (the sidebar, the footer) or to none (over the game), and the next
// key would walk there. The navigation goes back to the list's row, as Esc leaves it.
void keep_the_navigation_on_a_list_a_click_closed() {
    ImGuiContext& g = *GImGui;
    Window::ListOpen& list = g_window.list_open;
    const bool open = g.OpenPopupStack.Size > 0;
    if (list.open && !open && list.clicked_beside) {
        ImGuiWindow* from = ImGui::FindWindowByID(list.window);
        if (from != nullptr && from->WasActive && list.item != 0) {
            ImGui::FocusWindow(from);
            ImGui::SetFocusID(list.item, from);
            g.NavDisableHighlight = true;
        }
    }
    list = Window::ListOpen{};
    if (!open) return;
    const ImGuiPopupData& popup = g.OpenPopupStack[0];
    if (popup.BackupNavWindow == nullptr || (popup.Window != nullptr && (popup.Window->Flags & ImGuiWindowFlags_Modal)))
        return;
    list.open = true;
    list.window = popup.BackupNavWindow->ID;
    list.item = popup.BackupNavWindow->NavLastIds[0];
    bool clicked = false;
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) clicked = clicked || g.IO.MouseClicked[b];
    const bool over_a_list =
        g.HoveredWindow != nullptr && (g.HoveredWindow->RootWindow->Flags & ImGuiWindowFlags_Popup) != 0;
    list.clicked_beside = clicked && !over_a_list;
}

// The page's child window as the library keeps it; none before the page is first drawn.
ImGuiWindow* page_window_found() {
    return g_window.page_window != 0 ? ImGui::FindWindowByID(g_window.page_window) : nullptr;
}

bool nav_in_page_window() {
    const ImGuiContext& g = *GImGui;
    const ImGuiWindow* page = page_window_found();
    for (const ImGuiWindow* w = g.NavWindow; w && page; w = w->ParentWindow)
        if (w == page) return true;
    return false;
}

// The focused item's top in the page's content.
float nav_y_in_page(const ImGuiWindow* page) {
    const ImGuiContext& g = *GImGui;
    if (g.NavWindow == nullptr || g.NavId == 0) return 0;
    const ImRect item = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
    return item.Min.y - page->InnerRect.Min.y + page->Scroll.y;
}

void page_jump_submit(ImGuiWindow* page, bool up);

// A page key's jump landed on the row nearest the edge of the page's new view; a row
// outside the view (the view shows only text) is not taken, and the page stays where
// the key put it.
void page_jump_judge(ImGuiWindow* page) {
    ImGuiContext& g = *GImGui;
    const ImRect view = page->InnerClipRect;
    const ImRect item = g.NavWindow != nullptr && g.NavId != 0
                            ? ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0])
                            : ImRect();
    const bool shown = nav_in_page_window() && g.NavId != 0 && item.Max.y > view.Min.y && item.Min.y < view.Max.y;
    // Page Up and Down go first to the row at the edge of the view as it is, and only
    // from there a screen on.
    if (g_window.jump_in_view) {
        g_window.jump_in_view = false;
        const float y = nav_y_in_page(page);
        if (shown && (g_window.jump_up ? y < g_window.move_from_y : y > g_window.move_from_y)) return;
        if (ImGuiWindow* from = ImGui::FindWindowByID(g_window.move_from_window)) ImGui::SetFocusID(g_window.move_from, from);
        const float screen = std::max(view.GetHeight() - ImGui::GetFrameHeightWithSpacing(), view.GetHeight() * 0.5f);
        const float to = g_window.jump_up ? page->Scroll.y - screen : page->Scroll.y + screen;
        ImGui::SetScrollY(page, std::clamp(to, 0.0f, page->ScrollMax.y));
        page_jump_submit(page, g_window.jump_up);
        return;
    }
    // A screen on that lands back on the row it left has no other row in view (the row
    // lies at the view's trailing edge, under text or rows that take no focus): the
    // view is of text, or the row, settled whole into view, would pull the page back
    // where it was at every press.
    const bool came_back = !g_window.jump_whole && g.NavId == g_window.move_from;
    if (shown && !came_back && g_window.jump_whole) {
        // Home and End show the page's top or end, text past the row too: a view stepped
        // back to find the row is given up, and the row may stay out of view.
        ImGui::SetScrollY(page, g_window.jump_up ? 0 : page->ScrollMax.y);
        g_window.scrolled_past = g.NavId;
        g_window.edge_hold_frames = kKeepInViewFrames;
        g_window.edge_hold_end = !g_window.jump_up;
        return;
    }
    if (shown && !came_back) {
        // The page stays where the key put it; the library's scroll to the row, worked
        // out for its card, would move it on (a row not whole in view is settled later).
        page->ScrollTarget.y = FLT_MAX;
        return;
    }
    if (came_back) page->ScrollTarget.y = FLT_MAX;
    if (ImGuiWindow* from = ImGui::FindWindowByID(g_window.move_from_window)) {
        ImGui::SetFocusID(g_window.move_from, from);
        g.NavDisableHighlight = false;
    }
    g_window.scrolled_past = g_window.move_from;
    const bool back = g_window.jump_up ? page->Scroll.y < page->ScrollMax.y : page->Scroll.y > 0;
    if (!g_window.jump_whole || !back) return;
    // Views a line apart overlap, so that no row is stepped over.
    const float step = std::max(view.GetHeight() - ImGui::GetFrameHeightWithSpacing(), view.GetHeight() * 0.5f);
    const float to = g_window.jump_up ? page->Scroll.y + step : page->Scroll.y - step;
    ImGui::SetScrollY(page, std::clamp(to, 0.0f, page->ScrollMax.y));
    page_jump_submit(page, g_window.jump_up);
}

// The move of a page key's jump, scored from a line across the page view's leading
// edge among the rows drawn at the scroll the key gave: going up the first row the view
// shows, going down the last. It is asked of the page, not of the card the navigation
// is in: the library takes the best row of the navigation's own window before any
// other, and scores the rows of the page's cards only where they are in view.
void page_jump_submit(ImGuiWindow* page, bool up) {
    ImGuiContext& g = *GImGui;
    const ImGuiDir dir = up ? ImGuiDir_Down : ImGuiDir_Up;
    g_window.move_dir = dir;
    g_window.move_kind = Window::MoveKind::jump;
    g_window.jump_up = up;
    ImGui::SetNavWindow(page);
    // Held off while the page is drawn, or the library, meeting the focused row, would
    // give the navigation back to its card and drop the move (page_jump_end).
    g_window.jump_held = true;
    g.NavId = 0;
    ImGui::NavMoveRequestSubmit(dir, dir, ImGuiNavMoveFlags_AllowCurrentNavId, ImGuiScrollFlags_KeepVisibleEdgeY);
    const ImRect clip = page->InnerClipRect;
    const float edge = up ? clip.Min.y : clip.Max.y;
    g.NavScoringRect = ImRect(clip.Min.x, edge, clip.Max.x, edge);
    g.NavScoringNoClipRect = clip;
    // The row the navigation is on may leave the view: it is not brought back.
    g_window.scrolled_past = g_window.move_from;
}

// Home and End scroll the page to its top or end and put the navigation on the row at
// the view's leading edge (its first row going up, its last going down); Page Up and
// Down go to that row of the view as it is, or from there a view less a line on.
void page_jump(ImGuiKey key) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* page = page_window_found();
    if (page == nullptr || g.NavWindow == nullptr || g.NavId == 0) return;
    g_window.jump_whole = key == ImGuiKey_Home || key == ImGuiKey_End;
    g_window.edge_hold_frames = 0;
    g_window.jump_in_view = !g_window.jump_whole;
    if (key == ImGuiKey_Home) ImGui::SetScrollY(page, 0);
    if (key == ImGuiKey_End) ImGui::SetScrollY(page, page->ScrollMax.y);
    g_window.move_from_y = nav_y_in_page(page);
    g_window.move_from = g.NavId;
    g_window.move_from_window = g.NavWindow->ID;
    page_jump_submit(page, key == ImGuiKey_Home || key == ImGuiKey_PageUp);
}

// The page is drawn: the navigation is the row's again until the jump lands.
void page_jump_end() {
    ImGuiContext& g = *GImGui;
    if (!g_window.jump_held) return;
    g_window.jump_held = false;
    g_window.row_muted = true;
    if (g.NavId != 0) return;
    g.NavId = g_window.move_from;
    g.NavIdIsAlive = true;
    if (ImGuiWindow* from = ImGui::FindWindowByID(g_window.move_from_window)) g.NavWindow = from;
}

// The library's move finds no row past the last one it scores (a list or table inside
// a card counts only while in view; text is no row at all), or takes the search field
// above the page for the nearest, and it scrolls only the window the navigation is in
// (a card, which has no scroll of its own). Such a move scrolls the page a step
// instead, the navigation staying where it was, so that the next press finds the rows
// (or shows the text) that come into view: Down goes on to the page's end, Up to its
// top and only then to the search field.
void page_move_judge() {
    ImGuiContext& g = *GImGui;
    const ImGuiDir dir = g_window.move_dir;
    const Window::MoveKind kind = g_window.move_kind;
    g_window.move_dir = ImGuiDir_None;
    g_window.move_kind = Window::MoveKind::step;
    if (dir == ImGuiDir_None) return;
    ImGuiWindow* page = page_window_found();
    if (page == nullptr) return;
    if (kind == Window::MoveKind::jump) {
        page_jump_judge(page);
        return;
    }
    const bool stayed = g.NavId == g_window.move_from;
    const bool left = !stayed && !nav_in_page_window();
    const float step = std::max(page->InnerRect.GetHeight() * 0.25f, ImGui::GetFrameHeightWithSpacing());
    const bool more = dir == ImGuiDir_Down ? page->Scroll.y < page->ScrollMax.y : page->Scroll.y > 0;
    // The search field lies above the page: Down never goes there, Up only from its top.
    if (left && (more || dir == ImGuiDir_Down))
        if (ImGuiWindow* from = ImGui::FindWindowByID(g_window.move_from_window)) {
            ImGui::SetFocusID(g_window.move_from, from);
            g.NavDisableHighlight = false;
        }
    if (!(stayed || left) || !more) return;
    const float to = dir == ImGuiDir_Down ? page->Scroll.y + step : page->Scroll.y - step;
    ImGui::SetScrollY(page, std::clamp(to, 0.0f, page->ScrollMax.y));
    g_window.scrolled_past = g.NavId;
}

// An up or down move asked for in the page this frame, for page_move_judge.
void page_move_note() {
    const ImGuiContext& g = *GImGui;
    if (g_window.move_kind == Window::MoveKind::jump) return;  // page_jump noted its own
    if (!g.NavMoveSubmitted || (g.NavMoveFlags & ImGuiNavMoveFlags_IsTabbing) != 0 ||
        (g.NavMoveDir != ImGuiDir_Up && g.NavMoveDir != ImGuiDir_Down) || !nav_in_page_window() || g_window.busy ||
        g.NavWindow == nullptr)
        return;
    g_window.move_dir = g.NavMoveDir;
    g_window.edge_hold_frames = 0;
    g_window.move_from = g.NavId;
    g_window.move_from_window = g.NavWindow->ID;
}

// Back, categories, entering the page, search; false when the menu closed.
bool window_keys() {
    ImGuiContext& g = *GImGui;
    bool back = pressed(ImGuiKey_Escape) || pressed(ImGuiKey_GamepadFaceRight);
    if (g_window.left_check) {
        g_window.left_check = false;
        if (g_window.zone == kZonePage && g.NavId == g_window.left_check_id && g.ActiveId == 0) {
            g_window.request_sidebar = true;
            g_window.request_sidebar_cursor = true;
        }
    }
    if (back) {
        if (g_window.zone == kZoneNone) {
            if (g_window.busy) menu_widget_sound(kMenuSoundBack);
            return true;
        }
        menu_widget_sound(kMenuSoundBack);
        if (!g_window.busy && !menu_capture_active()) {
            if (g_window.zone == kZoneSidebar) {
                std::printf("[menu] closed with %s\n", pressed(ImGuiKey_Escape) ? "Esc" : "B");
                menu_set_open_ex(false, true);
                return false;
            }
            menu_set_search("");
            g_window.request_sidebar = true;
            g_window.request_sidebar_cursor = true;
        }
        return true;
    }
    if (g_window.zone == kZoneNone) return true;
    // Ctrl+Page Up and Down are the categories': the library's own page move, asked for
    // as this frame began, would put the navigation on the sidebar's first or last
    // button, whose tab the page would follow.
    if (ctrl_held() && g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_IsPageMove) != 0)
        ImGui::NavMoveRequestCancel();
    // A text field being edited leaves the categories to the window (it has no use for
    // Ctrl+Tab, Ctrl+Page Up or Down or the shoulders); a drag, a list or a capture does not.
    const bool only_typing = text_edited() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) &&
                             !menu_capture_active();
    if (g_window.busy && !only_typing) return true;
    bool shift = ImGui::GetIO().KeyShift;
    if (pressed(ImGuiKey_GamepadL1) || (ctrl_held() && shift && pressed(ImGuiKey_Tab)) ||
        (ctrl_held() && pressed(ImGuiKey_PageUp))) {
        step_tab(-1);
        return true;
    }
    if (pressed(ImGuiKey_GamepadR1) || (ctrl_held() && !shift && pressed(ImGuiKey_Tab)) ||
        (ctrl_held() && pressed(ImGuiKey_PageDown))) {
        step_tab(+1);
        return true;
    }
    if (g_window.busy) return true;
    if (g_window.zone == kZonePage && !ctrl_held())
        for (const ImGuiKey key : kPageKeys)
            if (pressed(key, key == ImGuiKey_PageUp || key == ImGuiKey_PageDown)) {
                page_jump(key);
                break;
            }
    if (g_window.zone == kZoneSidebar && (pressed(ImGuiKey_RightArrow, true) || pressed(ImGuiKey_GamepadDpadRight, true)))
        g_window.request_page = true;
    if (ctrl_held() && pressed(ImGuiKey_F)) {
        g_window.request_search_focus = true;
        return true;
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.KeyCtrl && !io.KeyAlt && !io.KeySuper && !io.WantTextInput && !text_edited()) search_by_typing();
    return true;
}

// The sidebar's buttons, lower on a short window so that every tab is on screen.
float tab_height() {
    int32_t tabs[kTabCount];
    return menu_sidebar_tab_height(ImGui::GetIO().DisplaySize.y, menu_visible_tabs(tabs), s());
}

// A compact sidebar's tab name, beside its button, but never over the page's title or
// its first card's title (the band from one to the other), which the pointer's own
// tooltip would cover: above the band or below it, whichever is nearer the button.
void name_tooltip(const char* title, ImVec2 button_right_top, float button_height) {
    const ImVec2 text = ImGui::CalcTextSize(title);
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const float height = text.y + 2 * padding.y + 2 * ImGui::GetStyle().WindowBorderSize;
    const float band_top = 78 * s() - 2 * s();
    const float band_bottom = menu_page_top(s(), menu_font_size(kFontTitle)) + std::round(10 * s()) +
                              menu_font_size(kFontSmallStrong) + 4 * s();
    float y = button_right_top.y + (button_height - height) / 2;
    if (y < band_bottom && y + height > band_top) {
        const float above = band_top - height;
        y = above >= 0 && y - above <= band_bottom - y ? above : band_bottom;
    }
    y = std::max(std::min(y, ImGui::GetIO().DisplaySize.y - height), 0.0f);
    ImGui::SetNextWindowPos(ImVec2(button_right_top.x + 6 * s(), y));
    ImGui::SetTooltip("%s", title);
}

void sidebar_tab(int32_t tab, float width, bool compact) {
    // While the sidebar is out of sight (the first frames of the slide-in) the library
    // skips its items: a button then has no id of its own, only the last real item's,
    // so that every button would seem to hold the navigation. Its requests wait.
    if (ImGui::GetCurrentWindow()->SkipItems) return;
    MenuState& st = menu_state();
    const MenuPalette& p = menu_palette();
    const MenuTabInfo& info = menu_tab_info(tab);
    bool current = st.tab == tab && !menu_search_active();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float height = tab_height();
    bool clicked = ImGui::InvisibleButton(info.id, ImVec2(width, height));
    item_place_note(info.title);
    ImGuiID id = ImGui::GetItemID();
    bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    ImGuiContext& g = *GImGui;
    if (g_window.request_sidebar && tab == st.tab) {
        ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
        g.NavDisableHighlight = !g_window.request_sidebar_cursor;
        g_window.request_sidebar = false;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 end(pos.x + width, pos.y + height);
    if (current || held) list->AddRectFilled(pos, end, menu_colour_u32(p.panel), 8 * s());
    else if (hovered) list->AddRectFilled(pos, end, IM_COL32(255, 255, 255, 12), 8 * s());
    const float icon = menu_icon_size(false);
    const float icon_x = compact ? pos.x + width / 2 : pos.x + 14 * s() + icon / 2;
    const ImVec4 icon_colour = current ? menu_colour_accent() : hovered ? menu_colour_text() : p.muted_text;
    menu_draw_icon(list, tab, ImVec2(icon_x, pos.y + height / 2), menu_colour_u32(icon_colour), false);
    if (compact) {
        // Only for the pointer: the keys' page is this tab's, titled, and a name beside
        // the button would lie over the page's first label.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_NoNavOverride) && g.NavDisableHighlight)
            name_tooltip(info.title, ImVec2(pos.x + width, pos.y), height);
    } else {
        ImVec2 title = ImGui::CalcTextSize(info.title);
        list->AddText(ImVec2(pos.x + 26 * s() + icon, pos.y + (height - title.y) / 2),
                      menu_colour_u32(current || hovered ? menu_colour_text() : p.muted_text), info.title);
    }
    if (clicked) {
        menu_select_tab(tab);
        if (g.NavActivateId == id) g_window.request_page = true;
    }
    // The page follows the navigation cursor through the sidebar; not while the
    // navigation is asked onto the current tab's button: this one, drawn before it,
    // still holds the navigation that the request takes away, and would take the page back.
    if (!g.NavDisableHighlight && g.NavId == id && !current && !clicked && !menu_search_active() &&
        !g_window.request_sidebar)
        menu_select_tab(tab);
}

void sidebar(const MenuLayout& layout, float height) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, menu_palette().title_bar);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10 * s(), 14 * s()));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 2 * s()));
    // The sidebar is entered by the window's keys, never by moving the navigation out of
    // the header or the page: as an item of the menu window it would be the library's
    // first pick for Down from the search field, ahead of the results.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    ImGui::BeginChild("##sidebar", ImVec2(layout.sidebar, height), ImGuiChildFlags_AlwaysUseWindowPadding,
                      ImGuiWindowFlags_NoScrollbar);
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, false);
    g_window.sidebar_window = ImGui::GetCurrentWindow()->ID;
    int32_t tabs[kTabCount];
    int32_t n = menu_visible_tabs(tabs);
    float button_width = layout.sidebar - 20 * s();
    for (int32_t i = 0; i < n; ++i) {
        if (tabs[i] == kTabHelp) {
            float bottom = height - 14 * s() - tab_height();
            if (bottom > ImGui::GetCursorPosY()) ImGui::SetCursorPosY(bottom);
        }
        sidebar_tab(tabs[i], button_width, layout.compact);
    }
    ImGui::PopItemFlag();
    ImGui::EndChild();
    ImGui::PopItemFlag();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

// The help line takes the room of the text it shows, up to what the page can give,
// and no room while it shows none. While the mouse or the navigation is in the page
// and a text is shown, the room does not shrink to a shorter one, so that the page
// does not jump as the focus moves between rows with help. While the pointer is over
// the page, the last text a row under it gave stays in the help line until another
// row gives one: over a gap between rows or cards, or on the footer that covers the
// row, the room would go and the page would grow back under the pointer (and at its
// end scroll its rows down).
struct HelpRoom {
    int32_t lines = 0;  // this frame's room
    int32_t shown = 0;  // the lines the last help text needed
    bool grew = false;
    // Frames left in which the focused item is kept whole in view.
    int32_t keep_in_view = 0;
    std::string hovered;  // the last text a row under the pointer gave
    std::string shown_text;  // the text the footer drew last
    bool pointer_in_page = false;
};

HelpRoom g_help;

int32_t help_room(const MenuLayout& layout, float window_x, float page_top, int32_t limit, int32_t pointer_limit) {
    const ImGuiIO& io = ImGui::GetIO();
    const float left = window_x + layout.sidebar + layout.margin;
    const bool mouse_in_page = ImGui::IsMousePosValid(&io.MousePos) && io.MousePos.x >= left &&
                               io.MousePos.x < left + layout.content + layout.margin && io.MousePos.y >= page_top;
    g_help.pointer_in_page = mouse_in_page;
    // Over the band of the page that more lines would take, the room stays as it is: it
    // neither covers the pointer's item nor gives the page back under the pointer.
    if (mouse_in_page) limit = std::min(limit, std::max(g_help.lines, pointer_limit));
    const bool held = mouse_in_page || (g_window.zone == kZonePage && !GImGui->NavDisableHighlight);
    const bool kept = held && g_help.shown > 0;
    const int32_t lines = std::min(kept ? std::max(g_help.lines, g_help.shown) : g_help.shown, limit);
    g_help.grew = lines > g_help.lines;
    g_help.lines = lines;
    return lines;
}


// A row the page was scrolled past (by Home, End, Page Up or Down, or a step over text)
// may lie out of the view, or show only a sliver at its edge: the library would still
// press it with Space, Enter or A, unseen. Its ring goes while it is not whole in view
// (a row taller than the view, while it does not fill it) and comes back with it.
void keep_no_ring_out_of_view(const ImGuiWindow* page_window) {
    ImGuiContext& g = *GImGui;
    if (g_window.ring_hidden != 0 && g_window.ring_hidden != g.NavId) g_window.ring_hidden = 0;
    if (g.NavId == 0 || g.NavWindow == nullptr || g_window.zone != kZonePage) return;
    const ImRect item = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
    const ImRect view = page_window->InnerClipRect;
    const float shown = std::min(item.Max.y, view.Max.y) - std::max(item.Min.y, view.Min.y);
    const bool out = shown < std::min(item.GetHeight(), view.GetHeight()) - kWholeInViewSlackPx;
    if (out && !g.NavDisableHighlight && g_window.scrolled_past == g.NavId) {
        g.NavDisableHighlight = true;
        g_window.ring_hidden = g.NavId;
    } else if (!out && g_window.ring_hidden == g.NavId) {
        g.NavDisableHighlight = false;
        g_window.ring_hidden = 0;
    }
}

void page(const MenuLayout& layout, float top, float height) {
    MenuState& st = menu_state();
    ImGuiContext& g = *GImGui;
    char id[48];
    std::snprintf(id, sizeof id, "##content_%s", menu_search_active() ? "search" : menu_tab_info(st.tab).id);
    ImGui::SetCursorPos(ImVec2(layout.sidebar + layout.margin, top));
    ImGui::BeginChild(id, ImVec2(layout.content + 0.8f * layout.margin, height), ImGuiChildFlags_None,
                      ImGuiWindowFlags_NavFlattened);
    g_window.page_window = ImGui::GetCurrentWindow()->ID;
    g_window.row_muted = g_window.ring_hidden != 0;
    if (st.scroll_request >= 0) {
        ImGui::SetScrollY(st.scroll_request);
        st.scroll_request = -1;
    }
    if (g_window.request_page) {
        g_window.request_page = false;
        // The Right that entered the page is spent: a slider or list it lands on must
        // not step with it, nor with its repeats while it is held.
        for (ImGuiKey k : {ImGuiKey_RightArrow, ImGuiKey_GamepadDpadRight})
            if (ImGui::IsKeyDown(k)) ImGui::SetKeyOwner(k, ImGui::GetID("##menu_enter"), ImGuiInputFlags_LockUntilRelease);
        const Remembered& r = g_window.remembered[st.tab];
        ImGuiWindow* remembered = r.id != 0 ? ImGui::FindWindowByID(r.window) : nullptr;
        if (!menu_search_active() && remembered) {
            ImGui::FocusWindow(remembered);
            ImGui::SetFocusID(r.id, remembered);
            g_window.restore_countdown = 2;
        } else {
            ImGui::FocusWindow(ImGui::GetCurrentWindow());
            nav_to_first_item();
        }
        g.NavDisableHighlight = false;
    }
    if (st.focus_first) {
        st.focus_first = 0;
        g_window.request_sidebar = false;  // an open's request still waiting for the sidebar
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        nav_to_first_item();
        g.NavDisableHighlight = false;
        std::printf("[menu] the %s tab opened by itself: the navigation is on its first item\n",
                    menu_tab_info(st.tab).title);
    }
    if (menu_search_active()) {
        menu_search_results(layout.content);
    } else {
        menu_page_begin(st.tab, layout.content);
        menu_draw_page(st.tab);
        menu_page_end();
        menu_search_jump_tick();
        if (st.focus_tab == st.tab && !g_window.appearing && st.requested_tab < 0 &&
            ImGui::GetFrameCount() > st.focus_frame) {
            st.focus_tab = -1;
            st.focus_first = 1;
        } else if (st.focus_tab >= 0 && st.focus_tab != st.tab && st.requested_tab < 0) {
            st.focus_tab = -1;
        }
    }
    ImGui::Dummy(ImVec2(0, 16 * s()));
    menu_check_overflow(menu_search_active() ? "Search" : menu_tab_info(st.tab).title);
    // An item the navigation just reached, or one that a grown help line covers, is
    // brought whole into view: the library's own scroll goes by the page as it was
    // before the help line took its room. While the window opens, the navigation is
    // where the library puts it as the window appears (the page's first item) until the
    // open's request for the sidebar is served: no step of the player's, so the page
    // keeps the scroll it was closed at.
    ImGuiWindow* page_window = ImGui::GetCurrentWindow();
    if (g_window.appearing || g_window.request_sidebar) g_help.keep_in_view = 0;
    else if (g_help.grew || g.NavId != g_window.previous_nav_id) g_help.keep_in_view = kKeepInViewFrames;
    const bool settling = g_help.keep_in_view > 0;
    if (settling) --g_help.keep_in_view;
    if (g_window.scrolled_past != g.NavId) g_window.scrolled_past = 0;
    if (g_window.scrolled_past == 0) g_window.edge_hold_frames = 0;
    if (g_window.edge_hold_frames > 0) {
        --g_window.edge_hold_frames;
        ImGui::SetScrollY(page_window, g_window.edge_hold_end ? page_window->ScrollMax.y : 0);
    }
    if (g_window.keep_at.frames > 0) {
        --g_window.keep_at.frames;
        if (g.NavId == g_window.keep_at.item && g.NavWindow != nullptr) {
            const ImRect item = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
            const float moved = item.Min.y - g_window.keep_at.y;
            if (std::fabs(moved) > 0.5f)
                ImGui::SetScrollY(page_window, std::clamp(page_window->Scroll.y + moved, 0.0f, page_window->ScrollMax.y));
            g_help.keep_in_view = 0;  // the pointer's row, not the library's idea of the focus
        } else {
            g_window.keep_at.frames = 0;
        }
    }
    keep_no_ring_out_of_view(page_window);
    if (settling && !g.NavDisableHighlight && g.NavWindow && g.NavId != 0 && g.NavIdIsAlive &&
        g_window.zone == kZonePage && g_window.scrolled_past == 0) {
        ImRect item = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
        // A row's label above its control comes into view with it: the row is its ring.
        ImRect row;
        if (menu_focused_row(g.NavId, &row.Min, &row.Max) && row.GetHeight() <= page_window->InnerClipRect.GetHeight()) item.Add(row);
        if (item.Max.y > page_window->InnerClipRect.Max.y + kWholeInViewSlackPx ||
            item.Min.y < page_window->InnerClipRect.Min.y - kWholeInViewSlackPx)
            ImGui::ScrollToRectEx(page_window, item, ImGuiScrollFlags_KeepVisibleEdgeY);
    }
    ImGui::EndChild();
}

}  // namespace

// A help text that wraps past its lines loses trailing sentences until it fits. When
// its first sentence alone does not fit, the text is drawn smaller, down to a floor;
// past that the sentence ends at its last whole word that fits, marked by an ellipsis.
MenuHelpFit menu_help_fit(const std::string& text, float width, int32_t lines) {
    constexpr float kSmallestFactor = 0.8f;
    constexpr int32_t kSizeSteps = 4;
    ImFont* small = menu_font(kFontSmall);
    const float normal = menu_font_size(kFontSmall), limit = lines * normal + 1;
    const auto fits = [&](const std::string& t, float size) {
        return small->CalcTextSizeA(size, FLT_MAX, width, t.c_str()).y <= limit;
    };
    std::string fitted = text;
    while (!fits(fitted, normal)) {
        const size_t cut = fitted.size() < 2 ? std::string::npos : fitted.rfind(". ", fitted.size() - 2);
        if (cut == std::string::npos) break;
        fitted.resize(cut + 1);
    }
    if (fits(fitted, normal)) return {fitted, normal};
    for (int32_t step = 1; step <= kSizeSteps; ++step) {
        const float size = normal * (1 - (1 - kSmallestFactor) * static_cast<float>(step) / kSizeSteps);
        if (fits(fitted, size)) return {fitted, size};
    }
    const float size = normal * kSmallestFactor;
    static const std::string kEllipsis = "\u2026";
    std::string cut = fitted;
    while (!cut.empty() && !fits(cut + kEllipsis, size)) {
        const size_t space = cut.find_last_of(' ');
        cut.resize(space == std::string::npos ? 0 : space);
        while (!cut.empty() && (cut.back() == ',' || cut.back() == ':' || cut.back() == ';' || cut.back() == ' '))
            cut.pop_back();
    }
    return {cut + kEllipsis, size};
}

namespace {

struct FooterHints {
    std::vector<MenuKeyHint> hints;
    std::vector<float> widths;
    float beside_width;
    bool two_rows;
};

float cap_height() { return menu_font_size(kFontSmall) + 4 * s(); }

float cap_width(const std::string& key) {
    if (key.empty()) return cap_height();  // an arrow cap is square
    return std::max(menu_text_size(kFontSmall, key.c_str(), -1).x + 10 * s(), cap_height());
}

float hint_width(const MenuKeyHint& h) {
    float w = 5 * s() + cap_width(h.arrows ? "" : h.caps[0]) + menu_text_size(kFontSmall, h.action, -1).x;
    if (h.arrows || !h.caps[1].empty()) w += 5 * s() + cap_width(h.arrows ? "" : h.caps[1]);
    return w;
}

float fps_text_width(char* text, size_t size) {
    MenuFrameStats stats{};
    menu_frame_stats(&stats);
    std::snprintf(text, size, "%.0f fps", stats.fps);
    return menu_font(kFontSmallStrong)->CalcTextSizeA(menu_font_size(kFontSmallStrong), FLT_MAX, 0, text).x;
}

// The hints of this frame, or with full the whole set the footer is planned for, so
// that its height does not change as the focus moves between rows.
FooterHints footer_hints(const MenuLayout& layout, bool full) {
    const MenuFrameFlags& flags = menu_frame_flags();
    const char* key = menu_toggle_key_name();
    FooterHints f;
    f.hints = menu_build_hints({.gamepad = menu_input_is_gamepad(),
                                .sidebar = !full && g_window.zone == kZoneSidebar,
                                .can_change = full || flags.item_can_change,
                                .can_reset = full || flags.row_can_reset,
                                .gamepad_open = settings_get_int("menu.gamepad_open") != 0,
                                .toggle_key = key});
    for (const MenuKeyHint& h : f.hints) f.widths.push_back(hint_width(h));
    char fps[32];
    f.beside_width = layout.content - fps_text_width(fps, sizeof fps) - 16 * s();
    f.two_rows = !menu_hints_fit_one_row(f.widths, 14 * s(), f.beside_width);
    return f;
}

// One key cap from x with the text line at y: a pill with the key's name, or a
// square one with a triangle (direction -1 left, +1 right).
float draw_cap(ImDrawList* list, float x, float y, const std::string& key, int32_t direction) {
    const MenuPalette& p = menu_palette();
    const float h = cap_height(), w = cap_width(key), top = y - 2 * s();
    list->AddRectFilled(ImVec2(x, top), ImVec2(x + w, top + h), menu_colour_u32(p.frame_active), h / 2);
    if (!key.empty()) {
        const float tw = menu_text_size(kFontSmall, key.c_str(), -1).x;
        menu_draw_text(list, kFontSmall, ImVec2(x + (w - tw) / 2, y), menu_colour_u32(menu_colour_text()), key.c_str());
    } else {
        const float cx = x + w / 2, cy = top + h / 2, r = h * 0.22f;
        list->AddTriangleFilled(ImVec2(cx + direction * r, cy), ImVec2(cx - direction * r, cy - r),
                                ImVec2(cx - direction * r, cy + r), menu_colour_u32(menu_colour_text()));
    }
    return w;
}

void draw_hint_row(const FooterHints& f, const std::vector<int32_t>& row, float x, float y) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int32_t i : row) {
        const MenuKeyHint& h = f.hints[static_cast<size_t>(i)];
        float at = x + draw_cap(list, x, y, h.arrows ? "" : h.caps[0], -1);
        if (h.arrows || !h.caps[1].empty()) at += 5 * s() + draw_cap(list, at + 5 * s(), y, h.arrows ? "" : h.caps[1], 1);
        menu_draw_text(list, kFontSmall, ImVec2(at + 5 * s(), y), menu_colour_u32(menu_palette().muted_text), h.action);
        x += f.widths[static_cast<size_t>(i)] + 14 * s();
    }
}

void footer(const MenuLayout& layout, float top, float height, bool two_rows, int32_t help_limit) {
    const MenuPalette& p = menu_palette();
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 origin = ImGui::GetWindowPos();
    float x = origin.x + layout.sidebar + layout.margin;
    float y = origin.y + top;
    list->AddLine(ImVec2(x, y), ImVec2(x + layout.content, y), menu_colour_u32(p.separator),
                  std::max(std::round(s()), 1.0f));
    ImFont* small = menu_font(kFontSmall);
    float small_size = menu_font_size(kFontSmall);
    std::string taken = menu_help_line_take();
    // A wheel turn moves another row, or a gap, under the still pointer: the text the
    // last row gave is not that one's.
    const ImGuiIO& io = ImGui::GetIO();
    if (!g_help.pointer_in_page || io.MouseWheel != 0 || io.MouseWheelH != 0) g_help.hovered.clear();
    if (GImGui->NavDisableHighlight) {
        if (!taken.empty()) g_help.hovered = taken;
        else if (g_help.lines > 0 && g_help.pointer_in_page) taken = g_help.hovered;
    }
    const MenuHelpFit fit = taken.empty() ? MenuHelpFit{} : menu_help_fit(taken, layout.content, std::max(help_limit, 1));
    const std::string& help = fit.text;
    g_help.shown_text = help;
    if (!g_window.row_muted || !help.empty()) g_help.shown = 0;
    if (!help.empty()) {
        const float needed = small->CalcTextSizeA(fit.size, FLT_MAX, layout.content, help.c_str()).y;
        g_help.shown = std::min(std::max(static_cast<int32_t>(std::ceil(needed / small_size - 0.01f)), 1), help_limit);
        // Until the next frame gives it the room it needs, a longer text shows the lines it has.
        ImVec4 clip(x, y, x + layout.content, y + 10 * s() + g_help.lines * small_size + 1);
        list->AddText(small, fit.size, ImVec2(x, y + 10 * s()), menu_colour_u32(p.muted_text), help.c_str(),
                      nullptr, layout.content, &clip);
    }
    char fps[32];
    const float fps_width = fps_text_width(fps, sizeof fps);
    ImFont* strong = menu_font(kFontSmallStrong);
    const float fps_height = strong->CalcTextSizeA(menu_font_size(kFontSmallStrong), FLT_MAX, 0, fps).y;
    float bottom = origin.y + height - 12 * s();
    list->AddText(strong, menu_font_size(kFontSmallStrong), ImVec2(x + layout.content - fps_width, bottom - fps_height),
                  menu_colour_u32(menu_colour_text()), fps);
    // Key hints beside the frame rate, and in the row above it when they need two.
    const FooterHints hints = footer_hints(layout, false);
    const MenuHintRows rows = menu_layout_hints(hints.hints, hints.widths, 14 * s(), hints.beside_width,
                                                layout.content, two_rows);
    const float line = bottom - small_size;
    draw_hint_row(hints, rows.lower, x, line);
    draw_hint_row(hints, rows.upper, x, line - small_size - 10 * s());
}

void track_focus_zone() {
    ImGuiContext& g = *GImGui;
    MenuState& st = menu_state();
    ImGuiWindow* nav = g.NavWindow;
    g_window.zone = kZoneNone;
    // The page is its child window and the cards inside it, with the header above it:
    // the search field (and its clear button) sit in the menu window itself. A field
    // left with Esc keeps the navigation, and Back must still lead to the sidebar.
    const bool in_page = nav_in_page_window();
    const bool in_header = nav && nav->ID == g_window.menu_window;
    if (nav && nav->ID == g_window.sidebar_window) g_window.zone = kZoneSidebar;
    else if (in_page || in_header) g_window.zone = kZonePage;
    g_window.busy = g.ActiveId != 0 || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || menu_capture_active() ||
                    ImGui::GetIO().WantTextInput;
    // Only the page's own items are remembered: Right from the sidebar enters the page.
    // Until a request for the sidebar is served, the navigation is where the library put
    // it as the window appeared (the page's first item), not where the player left it.
    if (in_page && !g_window.request_sidebar && !menu_search_active() && g.NavId != 0 && g.NavIdIsAlive)
        g_window.remembered[st.tab] = Remembered{g.NavId, g.NavWindow->ID};
    // A restored item that the page no longer draws gives way to the page's first item.
    if (g_window.restore_countdown > 0 && --g_window.restore_countdown == 0 && !g.NavIdIsAlive) {
        g_window.remembered[st.tab] = Remembered{};
        g_window.request_page = true;
    }
    if (g_window.zone == kZonePage && !g_window.busy && !menu_frame_flags().widget_owns_left_right &&
        (pressed(ImGuiKey_LeftArrow, true) || pressed(ImGuiKey_GamepadDpadLeft, true))) {
        g_window.left_check = true;
        g_window.left_check_id = g.NavId;
    }
}

// The decide sound for an activation, the move sound when the navigation moved.
void navigation_sounds() {
    ImGuiContext& g = *GImGui;
    bool widget = g_window.widget_sound;
    g_window.widget_sound = false;
    if (g_window.quiet_frames > 0) {
        --g_window.quiet_frames;
        return;
    }
    if (widget || !menu_is_open() || g_window.appearing) return;
    // The library's own activations (the search field focused by typing or Ctrl+F, a
    // jump's target) come as tabbing: they are not a Select key.
    bool activated = g.NavActivateId != 0 && g.NavActivateId != g.ActiveIdPreviousFrame &&
                     (g.NavActivateFlags & ImGuiActivateFlags_FromTabbing) == 0;
    bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && g.ActiveId != 0 && g.ActiveIdIsJustActivated;
    if (activated || clicked) {
        menu_sound_request(kMenuSoundDecide);
        g_window.quiet_frames = kDecideQuietFrames;
    } else if (!g.NavDisableHighlight && g.NavId != g_window.previous_nav_id) {
        menu_sound_request(kMenuSoundMove);
    }
}

}  // namespace

void menu_window_reset() {
    g_window = Window{};
    g_help = HelpRoom{};
}

void menu_window_on_open() {
    g_window.left_check = false;
    g_window.quiet_frames = kOpenQuietFrames;
    g_window.request_page = false;
}

void menu_window_on_close() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (g == nullptr || g->NavWindow == nullptr) return;
    // The fading window has no navigation, but the library's focus would stay on it
    // and claim the keyboard until the fade ends: a key pressed then, even held on,
    // would never reach the game. The flag is the library's answer until its next
    // frame, and events arrive before that.
    const ImGuiWindow* menu = ImGui::FindWindowByName("##settings_menu");
    if (menu == nullptr || g->NavWindow->RootWindow != menu) return;
    ImGui::SetWindowFocus(nullptr);
    if (g->ActiveId == 0) ImGui::GetIO().WantCaptureKeyboard = false;
}

// A new menu size takes a few frames to settle (the fonts are made anew after a present).
constexpr int32_t kKeepItemAtFrames = 12;

void menu_window_keep_item_at(uint32_t item, float screen_y) {
    g_window.keep_at = Window::KeepAt{.item = item, .y = screen_y, .frames = kKeepItemAtFrames};
}

void menu_window_step_aside() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (g == nullptr) return;
    g_window.aside = Window::Aside{.pending = true,
                                   .zone = g_window.zone,
                                   .nav = g->NavId,
                                   .nav_window = g->NavWindow ? g->NavWindow->ID : 0,
                                   .ring = !g->NavDisableHighlight};
}

namespace {

// The window drawn again after stepping aside: the library, meeting it as a window that
// appears, would focus it afresh and put the navigation on its first item.
void come_back_from_aside() {
    ImGuiContext& g = *GImGui;
    Window::Aside& aside = g_window.aside;
    if (!aside.pending) return;
    aside.pending = false;
    if (aside.zone == kZoneSidebar) {
        g_window.request_sidebar = true;
        g_window.request_sidebar_cursor = aside.ring;
        return;
    }
    ImGuiWindow* from = aside.nav != 0 ? ImGui::FindWindowByID(aside.nav_window) : nullptr;
    if (aside.zone != kZonePage || from == nullptr) return;
    ImGui::FocusWindow(from);
    ImGui::SetFocusID(aside.nav, from);
    g.NavInitRequest = false;
    g.NavInitResult.ID = 0;
    g.NavDisableHighlight = !aside.ring;
    g_window.previous_nav_id = aside.nav;
}

}  // namespace

void menu_select_tab(int32_t tab) {
    MenuState& st = menu_state();
    if (st.tab == tab && !menu_search_active()) return;
    st.tab = tab;
    st.focus_tab = -1;
    menu_set_search("");
}

bool menu_window_page_middle(float* x, float* y) {
    const ImGuiWindow* page = page_window_found();
    if (page == nullptr || !(page->Active || page->WasActive)) return false;
    const ImVec2 middle = page->InnerClipRect.GetCenter();
    *x = middle.x;
    *y = middle.y;
    return true;
}

float menu_window_right_edge() { return g_window.right_edge; }

const std::string& menu_window_help_text() { return g_help.shown_text; }

void menu_widget_sound(int32_t kind) {
    menu_sound_request(kind);
    g_window.widget_sound = true;
    if (kind > kMenuSoundChange) g_window.quiet_frames = std::max(g_window.quiet_frames, kDecideQuietFrames);
}

void menu_widget_handled() { g_window.widget_sound = true; }
bool menu_widget_took_input() { return g_window.widget_sound; }

bool menu_focus_requested_tab(const char* label) {
    MenuState& st = menu_state();
    ImGuiContext& g = *GImGui;
    if (st.focus_tab != st.tab || st.focus_tab < 0 || menu_indexing() || g_window.appearing ||
        g.LastItemData.ID == 0 || ImGui::GetFrameCount() <= st.focus_frame)
        return false;
    if (ImGuiWindow* page_window = page_window_found()) ImGui::FocusWindow(page_window);
    ImGui::SetFocusID(g.LastItemData.ID, ImGui::GetCurrentWindow());
    g.NavDisableHighlight = false;
    st.focus_tab = -1;
    st.focus_first = 0;
    g_window.request_sidebar = false;  // an open's request still waiting for the sidebar
    g_window.quiet_frames = kOpenQuietFrames;
    std::printf("[menu] the %s tab opened by itself: the navigation is on %s\n", menu_tab_info(st.tab).title, label);
    return true;
}

void menu_window() {
    MenuState& st = menu_state();
    float alpha = menu_fade_advance();
    // A tab chosen from elsewhere (a menu script) while the keys are on another of the
    // sidebar's buttons takes the navigation onto its own, which would take it back.
    if (menu_tab_visible(st.requested_tab) && st.focus_tab < 0 &&
        g_window.zone == kZoneSidebar) {
        g_window.request_sidebar = true;
        g_window.request_sidebar_cursor = !GImGui->NavDisableHighlight;
    }
    st.tab = menu_tab_shown_next(st);
    // Another page, however it came (a click, the keys, a menu script): the text a row of
    // the last one gave is not this page's.
    if (st.tab != g_window.help_tab) {
        g_help.hovered.clear();
        g_window.help_tab = st.tab;
    }
    if (alpha <= 0) {
        g_window.aside.pending = false;  // a menu opened again starts as an open does
        platform::imgui::keep_text_input(false);
        g_window.right_edge = 0;
        g_window.zone = kZoneNone;
        g_window.widget_sound = false;
        st.requested_tab = -1;
        return;
    }
    bool cursor = false;
    if (menu_take_open_request(&cursor)) {
        g_window.request_sidebar = true;
        g_window.request_sidebar_cursor = cursor;
    }
    menu_frame_flags() = MenuFrameFlags{};
    keep_alt_enter_from_the_items();
    let_go_of_a_held_control();
    the_pads_a_types_in_a_text_field();
    keep_the_navigation_on_a_list_a_click_closed();
    hand_over_to_a_moved_pointer();
    page_move_judge();
    // Back belongs to the window, not to the library's own cancel; only a text field
    // being edited keeps them, so that Esc and B clear the search, and an open list or
    // popup, which the library closes with them.
    if (!text_edited() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        // A key locked by another owner (a press the rebinding capture took) stays theirs.
        ImGuiID back_owner = ImGui::GetID("##menu_back");
        for (ImGuiKey key : {ImGuiKey_Escape, ImGuiKey_GamepadFaceRight})
            if (ImGui::TestKeyOwner(key, back_owner)) ImGui::SetKeyOwner(key, back_owner);
    }
    bool shown = st.open && st.panel;
    platform::imgui::keep_text_input(shown);
    if (shown && !window_keys()) return;

    ImVec2 display = ImGui::GetIO().DisplaySize;
    float scale = s();
    MenuLayout layout = menu_layout(display.x, scale);
    float x = std::round(-(1 - alpha) * layout.width);
    g_window.right_edge = x + layout.width;
    float small_line = menu_font_size(kFontSmall);  // the size in force, also before the fonts are rebuilt
    const bool two_hint_rows = footer_hints(layout, true).two_rows;
    float title_top = 78 * scale;
    float page_top = menu_page_top(scale, menu_font_size(kFontTitle));
    const float bare_page = display.y - page_top - menu_footer_height(two_hint_rows, 0, small_line, scale);
    int32_t help_limit = menu_help_lines_room(bare_page, small_line, scale);
    // The help line takes its room from the page's bottom: over the item the pointer
    // stands on, a click there would fall on the help instead (a button at the bottom
    // of the view would hide under its own help). It grows only by the lines that leave
    // the pointer's item clear, and says no more than fits in its room. While the keys or
    // the pad have the cursor, the help is the focused row's, which the page brings into
    // view above it: a pointer resting low on the page takes none of its lines.
    const ImGuiIO& io = ImGui::GetIO();
    const float pointer_clear = io.MousePos.y + 0.5f * ImGui::GetFrameHeight();
    int32_t pointer_limit = help_limit;
    if (GImGui->NavDisableHighlight && ImGui::IsMousePosValid(&io.MousePos) && io.MousePos.y < page_top + bare_page)
        while (pointer_limit > 0 &&
               display.y - menu_footer_height(two_hint_rows, pointer_limit, small_line, scale) < pointer_clear)
            --pointer_limit;
    const int32_t help_lines = help_room(layout, x, page_top, help_limit, pointer_limit);
    if (g_help.pointer_in_page) help_limit = std::min(help_limit, std::max(help_lines, pointer_limit));
    const float footer_height = menu_footer_height(two_hint_rows, help_lines, small_line, scale);
    if (menu_search_index_due(SDL_GetTicksNS())) menu_search_index_rebuild(layout.content);

    ImGui::SetNextWindowPos(ImVec2(x, 0));
    ImGui::SetNextWindowSize(ImVec2(layout.width, display.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, menu_palette().window);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (!shown) flags |= ImGuiWindowFlags_NoNav;
    ImGui::Begin("##settings_menu", nullptr, flags);
    g_window.appearing = ImGui::IsWindowAppearing();
    if (shown) come_back_from_aside();
    g_window.menu_window = ImGui::GetCurrentWindow()->ID;
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);

    sidebar(layout, display.y);
    float page_height = std::max(display.y - page_top - footer_height, 1.0f);
    page(layout, page_top, page_height);
    page_jump_end();
    bool focus_search = g_window.request_search_focus, to_end = g_window.request_search_end;
    g_window.request_search_focus = g_window.request_search_end = false;
    menu_search_box(ImVec2(layout.sidebar + layout.margin, 18 * scale), layout.content, focus_search, to_end);
    ImGui::GetWindowDrawList()->AddText(
        menu_font(kFontTitle), menu_font_size(kFontTitle),
        ImVec2(ImGui::GetWindowPos().x + layout.sidebar + layout.margin, ImGui::GetWindowPos().y + title_top),
        menu_colour_u32(menu_colour_text()), menu_search_active() ? "Search" : menu_tab_info(st.tab).title);
    footer(layout, page_top + page_height, display.y, two_hint_rows, help_limit);
    ImGui::End();
    st.requested_tab = -1;
    navigation_sounds();
    track_focus_zone();
    page_move_note();
    // Owned while the page has the keys, so that the library, reading them as the next
    // frame begins, leaves them to page_jump.
    const ImGuiID owner = ImHashStr("##menu_page_keys");
    const bool own_page_keys = g_window.zone == kZonePage && !g_window.busy;
    for (const ImGuiKey key : kPageKeys)
        if (ImGui::GetKeyOwner(key) == ImGuiKeyOwner_None || ImGui::GetKeyOwner(key) == owner)
            ImGui::SetKeyOwner(key, own_page_keys ? owner : ImGuiKeyOwner_None);
    g_window.previous_nav_id = GImGui->NavId;
}

}  // namespace menu
