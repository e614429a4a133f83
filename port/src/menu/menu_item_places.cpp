#include "port/src/menu/menu_item_places.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"

namespace menu {
namespace {

// Every tab and the most named items a page shows at once, with room to spare: a new
// name takes over the place drawn longest ago, never one of the latest frame while
// an older one is left.
constexpr size_t kPlaces = 96;
constexpr size_t kNameBytes = 64;
// An item's edge may round to a pixel past the view's edge while all of it shows.
constexpr float kWholeSlackPx = 1.0f;

struct ItemPlace {
    char name[kNameBytes];
    ImRect rect;
    bool whole;  // drawn whole in its window's view, none of it scrolled or clipped away
    const ImGuiContext* context;  // the library's context that drew it: its frames count anew
    int frame;                    // that context's frame
};

std::array<ItemPlace, kPlaces> g_places{};

// The places of a context are forgotten as it is destroyed: one made next may take its
// address, and would otherwise take the old frames' places for its own.
constexpr ImGuiID kForgetHookOwner = 0x504C4143;  // any id of our own among the context's hooks

void forget_context(ImGuiContext* context, ImGuiContextHook*) {
    for (ItemPlace& place : g_places)
        if (place.context == context) place = ItemPlace{};
}

void forget_on_shutdown(ImGuiContext& context) {
    for (const ImGuiContextHook& hook : context.Hooks)
        if (hook.Owner == kForgetHookOwner && hook.Type == ImGuiContextHookType_Shutdown) return;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Owner = kForgetHookOwner;
    hook.Callback = forget_context;
    ImGui::AddContextHook(&context, &hook);
}

// The frame a place was drawn in, by the current context's count: a place another
// context drew (one made anew counts its frames from 0 again) is as old as none.
int frame_of(const ItemPlace& place) {
    return place.context == ImGui::GetCurrentContext() ? place.frame : 0;
}

ItemPlace* find(const char* name, size_t length) {
    for (ItemPlace& place : g_places)
        if (frame_of(place) > 0 && std::strlen(place.name) == length && std::strncmp(place.name, name, length) == 0)
            return &place;
    return nullptr;
}

}  // namespace

void item_place_note(const char* label) {
    const size_t length = static_cast<size_t>(ImGui::FindRenderedTextEnd(label) - label);
    // A player clicks the part of an item in view: one scrolled or clipped out of it
    // is not where they can click it, and the middle of one half out of view may lie
    // on what covers that half (the footer below a page).
    const ImRect drawn(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImRect shown = drawn;
    shown.ClipWithFull(ImGui::GetCurrentWindowRead()->ClipRect);
    if (length == 0 || length >= kNameBytes || shown.GetWidth() <= 0 || shown.GetHeight() <= 0) return;
    forget_on_shutdown(*ImGui::GetCurrentContext());
    ItemPlace* place = find(label, length);
    if (place == nullptr) {
        place = &g_places[0];
        for (ItemPlace& other : g_places)
            if (frame_of(other) < frame_of(*place)) place = &other;
        std::snprintf(place->name, sizeof place->name, "%.*s", static_cast<int>(length), label);
    }
    place->rect = shown;
    place->whole = shown.GetWidth() >= drawn.GetWidth() - kWholeSlackPx &&
                   shown.GetHeight() >= drawn.GetHeight() - kWholeSlackPx;
    place->context = ImGui::GetCurrentContext();
    place->frame = ImGui::GetFrameCount();
}

namespace {

// Drawn in the frame going on or the one before it: a place of an earlier frame is on
// a page or a window that is gone.
const ItemPlace* latest(const char* name) {
    const ItemPlace* place = find(name, std::strlen(name));
    return place == nullptr || frame_of(*place) < ImGui::GetFrameCount() - 1 ? nullptr : place;
}

}  // namespace

bool item_place_whole(const char* name) {
    const ItemPlace* place = latest(name);
    return place != nullptr && place->whole;
}

bool item_place_middle(const char* name, float* x, float* y) {
    const ItemPlace* place = latest(name);
    if (place == nullptr) return false;
    const ImVec2 middle = place->rect.GetCenter();
    *x = middle.x;
    *y = middle.y;
    return true;
}

}  // namespace menu
