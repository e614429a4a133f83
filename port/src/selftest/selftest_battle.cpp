// The battle's three lights across an effect camera's push and pop.
#include <cstdint>
#include <cstring>

#include "game/sbl/cobj.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

constexpr GXColor kAmbient{0x40, 0x48, 0x50, 0xFF};
constexpr GXColor kSun{0xC8, 0xC8, 0xC8, 0xFF};
constexpr GXColor kPoint{0xFF, 0xF0, 0xE0, 0xFF};
constexpr GXColor kEvent{0x4E, 0x48, 0x1E, 0xFF};
constexpr SblVec kSunPosition{1000, 2000, -500};
constexpr SblVec kPointPosition{672, 272, -934};
constexpr SBL_LightPointDesc kPointDesc{0.01f, 0.01f, 2};
constexpr uint16_t kAmbientFlags = 4;
constexpr uint16_t kLightFlags = 12;
constexpr int32_t kEventSlot = 3;

bool same_colour(const LightSlot* s, const GXColor& c) {
    return s->desc.color.r == c.r && s->desc.color.g == c.g && s->desc.color.b == c.b;
}

bool same_position(const LightSlot* s, const SblVec& p) {
    return s->position_desc.pos.x == p.x && s->position_desc.pos.y == p.y && s->position_desc.pos.z == p.z;
}

}  // namespace

int selftest_lights() {
    SelftestReporter report;
    SBL_CObj* current = SBL_CObjGetCurrent();
    SBL_CObj* camera = effect_camera_get(0);
    LightDesc kept[kLightSlots];
    bool used[kLightSlots];
    for (int32_t i = 0; i < kLightSlots; ++i) {
        const LightSlot* slot = light_slot_get(i);
        used[i] = slot != nullptr;
        if (slot != nullptr) std::memcpy(&kept[i], slot, sizeof(LightDesc));
    }

    for (int32_t i = kEventSlot; i < kLightSlots; ++i) light_slot_clear(i);
    light_set_ambient(0, kAmbientFlags, &kAmbient);
    light_set_infinite(1, kLightFlags, &kSun, &kSunPosition);
    light_set_point(2, kLightFlags, &kPoint, &kPointPosition, &kPointDesc);

    const bool pushed =
        camera != nullptr && SBL_CObjSetCurrent(camera) && effect_camera_push(nullptr, nullptr, nullptr, nullptr) == 1;
    report.check(pushed, "lights: camera push");
    if (pushed) {
        light_unuse(-1);
        light_set_ambient(kEventSlot, kAmbientFlags, &kEvent);
        light_use(kEventSlot);
        effect_camera_pop();
        const LightSlot* ambient = light_slot_get(0);
        report.check(ambient && ambient->kind == kLightAmbient && same_colour(ambient, kAmbient),
                     "lights: pop keeps the ambient light (slot 0)");
        const LightSlot* sun = light_slot_get(1);
        report.check(sun && sun->kind == kLightInfinite && same_colour(sun, kSun) && same_position(sun, kSunPosition) &&
                         sun->lobj != nullptr,
                     "lights: pop keeps the sun (slot 1, infinite)");
        const LightSlot* point = light_slot_get(2);
        report.check(point && point->kind == kLightPoint && same_colour(point, kPoint) &&
                         same_position(point, kPointPosition) && point->params.point.ref_br == kPointDesc.ref_br &&
                         point->params.point.ref_dist == kPointDesc.ref_dist &&
                         point->params.point.dist_func == kPointDesc.dist_func,
                     "lights: pop keeps the point light (slot 2)");
        bool none = true;
        for (int32_t i = kEventSlot; i < kLightSlots; ++i) none = none && light_slot_get(i) == nullptr;
        report.check(none, "lights: pop removes the event light (slots 3 to 7 unused)");
    }

    for (int32_t i = 0; i < kLightSlots; ++i) {
        light_slot_clear(i);
        if (used[i]) light_set_from_desc(i, &kept[i]);
    }
    light_unuse(-1);
    if (current != nullptr) SBL_CObjSetCurrent(current);
    return report.failures();
}

int selftest_battle_bits() {
    selftest_not_run("the battle record and its bit fields are not built into this program yet");
    return 0;
}
