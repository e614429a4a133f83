// The battle's three lights across an effect camera's push and pop, and the
// battle record's packed fields at the console's bit positions.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/sbl/cobj.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

// The three battle lights have different colours, so a light restored into the wrong slot fails
// its colour check.
constexpr GXColor kAmbient{0x40, 0x48, 0x50, 0xFF};
constexpr GXColor kSun{0xC8, 0xC8, 0xC8, 0xFF};
constexpr GXColor kPoint{0xFF, 0xF0, 0xE0, 0xFF};
constexpr GXColor kEvent{0x4E, 0x48, 0x1E, 0xFF};
constexpr SblVec kSunPosition{1000, 2000, -500};
constexpr SblVec kPointPosition{672, 272, -934};
constexpr SBL_LightPointDesc kPointDesc{0.01f, 0.01f, 2};
constexpr uint16_t kAmbientFlags = 4;
constexpr uint16_t kLightFlags = 12;
// Slots 0 to 2 hold the battle's lights, so this first slot after them also starts the range that
// must be empty after the pop.
constexpr int32_t kEventSlot = 3;

// Alpha is left out of the comparison. The slot must not be null, so callers test the pointer
// first in the same && chain.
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
    // Entry i is filled only where used[i] is true, and the restore loop reads it under that same
    // condition.
    LightDesc kept[kLightSlots];
    bool used[kLightSlots];
    for (int32_t i = 0; i < kLightSlots; ++i) {
        const LightSlot* slot = light_slot_get(i);
        used[i] = slot != nullptr;
        // The copy takes the first sizeof(LightDesc) bytes of the slot, so it relies on LightSlot
        // beginning with the layout of a LightDesc.
        if (slot != nullptr) std::memcpy(&kept[i], slot, sizeof(LightDesc));
    }

    // Emptying the slots from 3 up first means that a light found there after the pop was left by
    // the push and pop, not by whatever ran before the test.
    for (int32_t i = kEventSlot; i < kLightSlots; ++i) light_slot_clear(i);
    light_set_ambient(0, kAmbientFlags, &kAmbient);
    light_set_infinite(1, kLightFlags, &kSun, &kSunPosition);
    light_set_point(2, kLightFlags, &kPoint, &kPointPosition, &kPointDesc);

    // The order matters: the push runs only once a camera exists and has been made current. Only a
    // return of 1 counts as pushed.
    const bool pushed =
        camera != nullptr && SBL_CObjSetCurrent(camera) && effect_camera_push(nullptr, nullptr, nullptr, nullptr) == 1;
    report.check(pushed, "lights: camera push");
    // A failed push skips the pop, which would have nothing to match, but the restore below still
    // runs.
    if (pushed) {
        light_unuse(-1);
        // The event light is set after the push, so it belongs to the pushed state and has to
        // vanish with the pop.
        light_set_ambient(kEventSlot, kAmbientFlags, &kEvent);
        light_use(kEventSlot);
        effect_camera_pop();
        // The slots are looked up again after the pop, so the checks don't depend on pointers
        // taken before it.
        const LightSlot* ambient = light_slot_get(0);
        report.check(ambient && ambient->kind == kLightAmbient && same_colour(ambient, kAmbient),
                     "lights: pop keeps the ambient light (slot 0)");
        const LightSlot* sun = light_slot_get(1);
        // A matching description is not enough here: the slot must also own a light object again.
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

    // Each slot is cleared even if it was empty before, so none of the test's lights outlive it;
    // only the slots that were in use are rebuilt.
    for (int32_t i = 0; i < kLightSlots; ++i) {
        light_slot_clear(i);
        if (used[i]) light_set_from_desc(i, &kept[i]);
    }
    light_unuse(-1);
    if (current != nullptr) SBL_CObjSetCurrent(current);
    return report.failures();
}

namespace {

// One field of a battle monster's packed bytes, a value stored into it, and the
// byte the console's layout gives.
struct BitRow {
    const char* group;
    const char* field;
    // The value is given unshifted; the field's setter has to place it.
    uint32_t value;
    // This is the whole byte, so bits written outside the field fail the row too.
    uint8_t expected;
    // A pointer to member lets one loop reach a different byte of the record for each row.
    uint8_t BattleMonster::*byte;
    void (*set)(uint8_t& byte, uint32_t value);
};

// Each instantiation is a plain function with the signature BitRow::set needs, which lets a field
// type be stored in the table.
template <typename Field>
void set_field(uint8_t& byte, uint32_t value) {
    Field::set(byte, value);
}

// Fields sit from the high bit down: link_a value 1 is 1 << 6 = 0x40, link_b value 2 is 2 << 4 =
// 0x20, and timer0 value 5 is 5 << 4 = 0x50. The second value for each link sets a single bit,
// which shows bit order as a full 3 cannot.
constexpr BitRow kBitRows[] = {
    {"stance_bits", "link_a", 3, 0xC0, &BattleMonster::stance_bits, set_field<StanceLinkA>},
    {"stance_bits", "link_a", 1, 0x40, &BattleMonster::stance_bits, set_field<StanceLinkA>},
    {"stance_bits", "link_b", 3, 0x30, &BattleMonster::stance_bits, set_field<StanceLinkB>},
    {"stance_bits", "link_b", 2, 0x20, &BattleMonster::stance_bits, set_field<StanceLinkB>},
    {"stance_bits", "guard", 1, 0x08, &BattleMonster::stance_bits, set_field<StanceGuard>},
    {"sa", "timer0", 5, 0x50, &BattleMonster::sa, set_field<SaTimer0>},
    {"sa", "s1", 1, 0x08, &BattleMonster::sa, set_field<SaS1>},
    {"sa", "s2", 1, 0x04, &BattleMonster::sa, set_field<SaS2>},
    {"sa", "s3", 1, 0x02, &BattleMonster::sa, set_field<SaS3>},
    {"sb", "timer4", 9, 0x90, &BattleMonster::sb, set_field<SbTimer4>},
    {"sb", "s5", 1, 0x08, &BattleMonster::sb, set_field<SbS5>},
    {"sb", "s6", 1, 0x04, &BattleMonster::sb, set_field<SbS6>},
    {"sb", "s7", 1, 0x02, &BattleMonster::sb, set_field<SbS7>},
    {"sb", "active", 1, 0x01, &BattleMonster::sb, set_field<SbActive>},
    {"protect_bits", "immune", 1, 0x80, &BattleMonster::protect_bits, set_field<ProtectImmune>},
    {"protect_bits", "reduced", 1, 0x40, &BattleMonster::protect_bits, set_field<ProtectReduced>},
};

}  // namespace

int selftest_battle_bits() {
    SelftestReporter report;
    for (const BitRow& row : kBitRows) {
        // A zeroed record for each row keeps earlier rows out of the byte under test.
        BattleMonster monster{};
        row.set(monster.*row.byte, row.value);
        const uint8_t got = monster.*row.byte;
        report.checkf(got == row.expected, "battle bits: %s.%s = %u is byte 0x%02X as on the console (got 0x%02X)",
                     row.group, row.field, row.value, row.expected, got);
    }
    BattleMonster lone{};
    report.check(((lone.stance_bits >> 3) & 1) == 0,
                 "battle bits: a monster with no linked allies is not guarding ((stance >> 3) & 1, "
                 "battle_special_attack_lands)");
    // SbActive sets 0x01 and status 6 is 0x04, so the byte is 1: the first test gives 1 and the
    // second gives 0. Raw shifts are used on purpose in place of the field types, to tie the
    // setter to code that reads the byte directly.
    BattleMonster ready{};
    SbActive::set(ready.sb, 1);
    report.check((ready.sb & 1) == 1 && ((ready.sb >> 2) & 1) == 0,
                 "battle bits: an active monster without status 6 passes battle_special_ready's two tests "
                 "(status_b & 1, (status_b >> 2) & 1)");
    std::printf("[selftest] battle bits: %d failure(s)\n", report.failures());
    return report.failures();
}
