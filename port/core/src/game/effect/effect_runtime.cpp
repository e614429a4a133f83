#include "port/core/src/game/effect/effect_runtime.h"

#include <cstring>

#include "port/core/src/game/model/light_slots.h"

namespace {

constexpr int32_t kPushedViews = 4;  // the camera's stack depth

// The eight light slots as an effect's push found them.
struct PushedLights {
    LightDesc lights[kLightSlots];
    bool used[kLightSlots];
};

PushedLights g_pushed[kPushedViews];
int32_t g_depth = 0;

}  // namespace

void effect_scene_camera_setup() {}
void fxgallery_frame(int32_t, int32_t) {}
const char* fxgallery_screenshot(int32_t) { return nullptr; }

int effect_camera_push(const Vec* eye, const Vec* interest, const Vec* up, const float (*projection)[4]) {
    if (g_depth >= kPushedViews || !effect_camera_push_view(eye, interest, up, projection)) return 0;
    PushedLights& pushed = g_pushed[g_depth++];
    for (int32_t i = 0; i < kLightSlots; ++i) {
        const LightSlot* slot = light_slot_get(i);
        pushed.used[i] = slot != nullptr;
        // A light record is the slot's fields up to its kind.
        if (slot != nullptr) std::memcpy(&pushed.lights[i], slot, sizeof(LightDesc));
    }
    return 1;
}

int effect_camera_pop() {
    if (g_depth == 0 || !effect_camera_pop_view()) return 0;
    const PushedLights& pushed = g_pushed[--g_depth];
    // The pushed lights make up the current set again; an effect's own are gone.
    light_unuse(-1);
    for (int32_t i = 0; i < kLightSlots; ++i) {
        if (pushed.used[i]) {
            light_set_from_desc(i, &pushed.lights[i]);
            light_use(i);
        } else {
            light_slot_clear(i);
        }
    }
    return 1;
}
