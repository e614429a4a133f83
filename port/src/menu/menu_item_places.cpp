#include "port/src/menu/menu_item_places.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"

namespace menu {
namespace {

// Every tab and the most buttons a page draws at once, with room to spare; past it
// the oldest place is taken over.
constexpr size_t kPlaces = 96;
constexpr size_t kNameBytes = 64;

struct ItemPlace {
    char name[kNameBytes];
    ImRect rect;
    int frame;  // the library's frame that drew it
};

std::array<ItemPlace, kPlaces> g_places{};
size_t g_next = 0;

ItemPlace* find(const char* name, size_t length) {
    for (ItemPlace& place : g_places)
        if (place.frame > 0 && std::strlen(place.name) == length && std::strncmp(place.name, name, length) == 0)
            return &place;
    return nullptr;
}

}  // namespace

void item_place_note(const char* label) {
    const size_t length = static_cast<size_t>(ImGui::FindRenderedTextEnd(label) - label);
    // An item scrolled or clipped out of view is not where a player can click it.
    if (length == 0 || length >= kNameBytes || !ImGui::IsItemVisible()) return;
    ItemPlace* place = find(label, length);
    if (place == nullptr) {
        place = &g_places[g_next];
        g_next = (g_next + 1) % kPlaces;
        std::snprintf(place->name, sizeof place->name, "%.*s", static_cast<int>(length), label);
    }
    place->rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    place->frame = ImGui::GetFrameCount();
}

bool item_place_middle(const char* name, float* x, float* y) {
    const ItemPlace* place = find(name, std::strlen(name));
    // Drawn in the frame going on or the one before it: a place of an earlier frame is
    // on a page or a window that is gone.
    if (place == nullptr || place->frame < ImGui::GetFrameCount() - 1) return false;
    const ImVec2 middle = place->rect.GetCenter();
    *x = middle.x;
    *y = middle.y;
    return true;
}

}  // namespace menu
