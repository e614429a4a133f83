// Two traces of the scenery slots, each switched on by its environment switch:
// the props models a slot newly holds (joints, meshes, heap room and where each
// copy's root stands), and on the map where each slot's scenery animation is.
// Props that show in the wrong place or eat the heap are found with them.
//
// Threads: main thread only, from the game tick.
#include <cstdint>
#include <cstdio>

#include "game/sbl/jobj.h"
#include "game/sbl/video.h"
#include "platform/base/env_switches.h"
#include "platform/os/os_memory.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/mods/props.h"

namespace {

constexpr int32_t kSceneSlotFirst = kModelCharacterSlots;
constexpr int32_t kCopiesTraced = 64;
constexpr uint32_t kSceneAnimPeriod = 30;

int32_t g_traced_model[kSceneryPieces] = {};
uint32_t g_scene_anim_calls = 0;

bool switched_on(platform::EnvSwitch which) { return platform::env_switch(which) != nullptr; }

bool props_trace_on() {
    static const bool on = switched_on(platform::EnvSwitch::PropsTrace);
    return on;
}

bool scene_anim_trace_on() {
    static const bool on = switched_on(platform::EnvSwitch::SceneAnimTrace);
    return on;
}

// The slot's record when it holds a loaded model with a joint tree.
const ModelSlot* loaded_tree(int32_t slot) {
    const ModelSlot* s = model_slot(slot);
    if (s == nullptr || !model_is_loaded(slot) || (s->flags & kModelPending) != 0 || s->root == nullptr) return nullptr;
    return s;
}

// Slots keep a model id in 16 bits; props ids run up to 65000.
int32_t model_id_of(const ModelSlot& s) { return static_cast<uint16_t>(s.model_id); }

// The frame count of the slot's current animation set, 0 when it has none.
uint32_t anim_frames(const ModelSlot& s) {
    const int32_t set = s.anim.index;
    return set >= 0 && set < kModelAnims ? s.anim_frames[set] : 0;
}

void trace_copies(const ModelSlot& s) {
    int32_t n = 0;
    for (SBL_JObj* copy = s.root->child; copy != nullptr && n < kCopiesTraced; copy = copy->next, ++n) {
        Vec at{};
        uint32_t child_flags = 0;
        if (SBL_JObj* child = copy->child) {
            SBL_JObjSetupMatrixSub(child);
            SBL_MtxGetTranslate(child->mtx, &at);
            child_flags = child->flags;
        }
        std::printf("[props]   copy %d: flags 0x%08X, root at (%.1f, %.1f, %.1f), root flags 0x%08X\n", n, copy->flags,
                    at.x, at.y, at.z, child_flags);
    }
}

}  // namespace

void props_trace() {
    if (!props_trace_on()) return;
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        const int32_t slot = kSceneSlotFirst + i;
        const ModelSlot* s = loaded_tree(slot);
        if (s == nullptr || model_id_of(*s) < static_cast<int32_t>(kPropsModelIdFirst) ||
            model_id_of(*s) == g_traced_model[i])
            continue;
        g_traced_model[i] = model_id_of(*s);
        std::printf("[props] trace slot 0x%X model %d: visible %d, %d joints, %d pobjs, anim set %d (%u frames), heap "
                    "free %d\n",
                    static_cast<unsigned>(slot), model_id_of(*s), model_is_visible(slot),
                    static_cast<int32_t>(s->joint_count), static_cast<int32_t>(s->pobj_count), s->anim.index,
                    anim_frames(*s), OSHeapCheck(SBL_GetCurrentHeap()));
        trace_copies(*s);
    }
}

void scene_anim_trace() {
    if (!scene_anim_trace_on() || game_current_scene() != kSceneMap) return;
    if (++g_scene_anim_calls % kSceneAnimPeriod != 0) return;
    for (int32_t placement = 0; placement < kSceneryPieces; ++placement) {
        const int32_t slot = kSceneSlotFirst + placement;
        const ModelSlot* s = loaded_tree(slot);
        if (s == nullptr || anim_frames(*s) == 0) continue;
        std::printf("[scene] slot 0x%X (placement %d) model %d: animation set %d at frame %.1f of %u\n",
                    static_cast<unsigned>(slot), placement, model_id_of(*s), s->anim.index, static_cast<double>(s->anim.frame),
                    anim_frames(*s));
    }
}
