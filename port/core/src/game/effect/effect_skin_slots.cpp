/*
 * Keeps a record per effect slot of the skin chosen for it, and a current slot and skin that
 * drawing code reads while a module runs. Binding fills the record, entering copies its skin into
 * the current pair and sets the prim tint hook, and leaving undoes both. Binding or clearing a
 * slot does not touch the current skin, so the change shows there at the next enter.
 */
#include "port/core/src/game/effect/effect_skin_slots.h"

#include <cstdio>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_textures.h"
#include "port/core/src/game/host/port_services.h"

namespace {

// Seven characters and the terminator; a longer module name is cut.
constexpr int32_t kNameBytes = 8;

struct SkinSlot {
    int32_t skin = kEffectSkinNone;
    int32_t monster = -1;
    int32_t other_model = 0;
    char name[kNameBytes] = {};
};

SkinSlot g_slots[kEffectSkinSlots];
int32_t g_current_slot = -1;
int32_t g_current_skin = kEffectSkinNone;

bool valid(int32_t slot) { return slot >= 0 && slot < kEffectSkinSlots; }

}  // namespace

int32_t effect_skin_bind_slot(int32_t slot, int32_t kind, int32_t number, int32_t* monster, int32_t* other_model) {
    if (!valid(slot)) return kEffectSkinNone;
    SkinSlot& s = g_slots[slot];
    // Reset before the choice: without a chooser the slot must not keep the skin or monster of its
    // previous module.
    s = SkinSlot{};
    // Kinds above 1 share one name lookup: kind 5 is looked up as 2.
    std::snprintf(s.name, sizeof s.name, "%s", effect_module_name(kind < 2 ? kind : 2, number));
    if (const auto choose = port_services().effect_skin_choose) s.skin = choose(kind, number, &s.monster, &s.other_model);
    if (monster != nullptr) *monster = s.monster;
    if (other_model != nullptr) *other_model = s.other_model;
    return s.skin;
}

void effect_skin_enter_slot(int32_t slot) {
    g_current_slot = valid(slot) ? slot : -1;
    // Must be set before the hook is chosen, since effect_skin_recolours looks up the current
    // skin.
    g_current_skin = valid(slot) ? g_slots[slot].skin : kEffectSkinNone;
    // The prim layer copies each prim for the tint: only while a skin recolours.
    gxstate_set_tint_hook(effect_skin_recolours() ? effect_skin_tint_prim : nullptr);
}

void effect_skin_leave_slot() {
    g_current_slot = -1;
    g_current_skin = kEffectSkinNone;
    gxstate_set_tint_hook(nullptr);
}

void effect_skin_clear_slot(int32_t slot) {
    if (valid(slot)) g_slots[slot] = SkinSlot{};
}

int32_t effect_skin_current_slot() { return g_current_slot; }

int32_t effect_skin_current() { return g_current_skin; }

const char* effect_skin_name(int32_t skin) {
    const auto record = port_services().effect_skin;
    const EffectSkin* s = skin != kEffectSkinNone && record != nullptr ? record(skin) : nullptr;
    return s != nullptr && s->name != nullptr ? s->name : "";
}

const EffectSkin* effect_skin_current_record() {
    const auto skin = port_services().effect_skin;
    return g_current_skin != kEffectSkinNone && skin != nullptr ? skin(g_current_skin) : nullptr;
}

const char* effect_skin_current_module_name() { return valid(g_current_slot) ? g_slots[g_current_slot].name : ""; }

int32_t effect_skin_current_monster() { return valid(g_current_slot) ? g_slots[g_current_slot].monster : -1; }

int32_t effect_skin_current_other_model() { return valid(g_current_slot) ? g_slots[g_current_slot].other_model : 0; }
