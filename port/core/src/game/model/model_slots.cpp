// The model slot table, the load path from a request to a ready joint tree and
// the archive front end. Main thread only; reads complete inside the DVD pump.
#include "port/core/src/game/model/model_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/pobj.h"
#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/model_materials.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_rules.h"
#include "platform/base/trace_channels.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/texture_refs.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/core/src/gamedata/scene_archive.h"
#include "port/core/src/gamedata/sbl_types.h"

namespace {

constexpr uint32_t kArchiveHeaderBytes = 32;
// Every walk over display objects tests this mask before it reads a joint's union, because with
// either bit set the union is not to be read as a display-object list.
constexpr uint32_t kNoDisplayObjects = JOBJ_PATH_SPLINE | JOBJ_PARTICLES;
// Sits just above the 16-bit id in a scene read's argument. Stage 3 travels as 0x10003, and
// model_scene_load_done splits that into kind 1 and id 3; an arena read leaves the bit clear and
// gives kind 0.
constexpr uint32_t kStageReadFlag = 0x10000;
// Bounds the walks over animation and display-object chains of translated data,
// so that a chain that loops in a damaged archive ends.
constexpr uint32_t kWalkBudget = 1u << 20;

// Writable, since prepare_material stores pointers into it in the translated materials. Materials
// with the same four render mode bits share one entry, so a write through one material's pedesc
// reaches all of them.
SBL_PEDesc g_builtin_pe[16] = {
    {0x7f, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x03, 0x07, 0x00, 0x07},
    {0x7b, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x03, 0x07, 0x00, 0x07},
    {0x77, 0x00, 0x00, 0xff, 0x01, 0x04, 0x05, 0x0f, 0x03, 0x04, 0x00, 0x04},
    {0x73, 0x00, 0x00, 0xff, 0x01, 0x04, 0x05, 0x0f, 0x03, 0x04, 0x00, 0x04},
    {0x7f, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x07, 0x07, 0x00, 0x07},
    {0x7b, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x07, 0x07, 0x00, 0x07},
    {0x77, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x07, 0x04, 0x00, 0x04},
    {0x73, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x07, 0x04, 0x00, 0x04},
    {0x5f, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x03, 0x07, 0x00, 0x07},
    {0x5b, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x03, 0x07, 0x00, 0x07},
    {0x57, 0x00, 0x00, 0xff, 0x01, 0x04, 0x05, 0x0f, 0x03, 0x04, 0x00, 0x04},
    {0x53, 0x00, 0x00, 0xff, 0x01, 0x04, 0x05, 0x0f, 0x03, 0x04, 0x00, 0x04},
    {0x5f, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x07, 0x07, 0x00, 0x07},
    {0x5b, 0x00, 0x00, 0xff, 0x00, 0x04, 0x05, 0x0f, 0x07, 0x07, 0x00, 0x07},
    {0x57, 0x00, 0x00, 0xff, 0x01, 0x04, 0x05, 0x0f, 0x07, 0x04, 0x00, 0x04},
    {0x53, 0x00, 0x00, 0xff, 0x01, 0x04, 0x05, 0x0f, 0x07, 0x04, 0x00, 0x04},
};

// State shared by the whole file. Slots and entries lie in the game heap, which can be made anew
// beneath them, so model_layer_forget drops these pointers without following them. The entry list
// is newest first.
struct ModelState {
    ModelSlot* slots[kModelSlots];
    ModelArchiveEntry* entries;
    // Counts finished conversions since the last model_layer_forget. It does not go down when an
    // entry is freed, so it can exceed the length of the list.
    int32_t conversions;
    // Non-null only while model_joint_tree_create loads joints, so that code called from the
    // loader can ask model_slot_building which slot the objects belong to.
    ModelSlot* building;
};
ModelState g_models{};
// The translator's contexts of the listed conversions. They are host memory and
// stay open in the translator's list, which tells archive data from other data,
// so forgetting the conversion list (its game memory made anew) still closes them.
std::vector<SblArchive*> g_contexts;

const uint32_t* retail_stage_offsets(int32_t stage) {
    return stage >= 0 && stage < kStageTables ? g_stage_scene_offsets[stage] : nullptr;
}

const uint32_t* arena_offsets(int32_t arena) { return port_arena_scene_offsets(arena); }

// Where scenery and monsters' models come from: the port's entries where it has
// them; else the game's own tables, and no monster brings its own model. Without
// the port's scene buffer no scene loads.
struct SceneSource {
    uint8_t* (*scene_buffer)();
    const uint32_t* (*stage_offsets)(int32_t stage);
    const uint32_t* (*arena_offsets)(int32_t arena);
    const char* (*monster_model_path)(int32_t monster);
};

// Built afresh on each call, so a change in the port's services takes effect at the next load. The
// two offset functions are always filled in, but scene_buffer and monster_model_path may be null
// and callers test them before use.
SceneSource scene_source() {
    const PortServices& port = port_services();
    return {port.scene_buffer,
            port.stage_offsets != nullptr ? port.stage_offsets : retail_stage_offsets,
            port.arena_offsets != nullptr ? port.arena_offsets : arena_offsets, port.monster_model_path};
}

// The first kGameWorkBytes of the arena are not heap. A pointer in there, or any pointer while no
// arena exists, answers false, and model_slot_unload then does not hand it to os_heap_free.
bool in_game_heap(const void* p) {
    const uint8_t* base = game_arena_base();
    return base != nullptr && static_cast<const uint8_t*>(p) >= base + kGameWorkBytes;
}

void clear_archive(ModelArchive* a) {
    *a = ModelArchive{};
    a->marker = 1;
}

// Takes the context off g_contexts before closing it; left in the list, it would be closed a
// second time by model_layer_forget.
void close_context(SblArchive* ctx) {
    if (ctx == nullptr) return;
    g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), ctx), g_contexts.end());
    archive_close(ctx);
}

// The context pointer is read out of the entry, so the context is closed before the entry's memory
// goes back to the heap. The caller must have unlinked the entry already.
void free_entry(ModelArchiveEntry* e) {
    close_context(e->context);
    os_heap_free(e);
}

// Removes each entry the predicate picks. p points at the link that leads to the current entry, so
// the head needs no special case. With A, B, C and B dropped, p stays on A's link, which now leads
// to C, and C is tested next.
template <typename Pred>
void prune(Pred drop) {
    for (ModelArchiveEntry** p = &g_models.entries; *p != nullptr;) {
        ModelArchiveEntry* e = *p;
        if (drop(e)) {
            *p = e->next;
            free_entry(e);
        } else {
            p = &e->next;
        }
    }
}


// Finishes a slot's outstanding read on the spot by serving queued requests until the slot's
// completion clears kModelPending or the queue has nothing left to serve. Requests of other slots
// may complete on the way. Callers that unload or reassign a slot do this first, so no late
// completion fills a slot that has moved on.
void wait_pending(ModelSlot* s) {
    if (!(s->flags & kModelPending)) return;
    const int32_t interrupts = os_enable_interrupts();
    const int32_t hold = dvd_set_hold(1);
    while ((s->flags & kModelPending) && dvd_serve_one()) {
    }
    // A read that the queue lost would leave the wait for ever; the flag goes with it.
    s->flags &= static_cast<uint16_t>(~kModelPending);
    // Puts back the value found on entry rather than 0, so a caller that already held the queue
    // still holds it afterwards.
    dvd_set_hold(hold);
    os_restore_interrupts(interrupts);
}

// A mod's new monster has a record as a disc monster has.
bool monster_has_record(int32_t m) { return monster_def_get(m) != nullptr; }

// ---- Walks over the translated descriptions ----

struct Budget {
    uint32_t left = kWalkBudget;
    // The first test keeps the counter at zero once it is spent. Without it, a further call would
    // wrap the unsigned counter to 0xFFFFFFFF and hand out a fresh budget.
    bool take() { return left > 0 && left-- > 0; }
};

// Leaves every material with a pixel descriptor: one that brings its own has it adjusted in place,
// one without gets a table entry chosen by its render mode. It works on translated descriptions,
// so it must run before the joint tree is loaded from them.
void prepare_material(SBL_MObjDesc* m) {
    if (m == nullptr) return;
    if (m->pedesc != nullptr) {
        // Bits 0x42 are forced on, and 0x04 as well unless render mode bit 1 is set. Flags 0x01
        // become 0x47 with that bit clear and 0x43 with it set.
        m->pedesc->flags = static_cast<uint8_t>(m->pedesc->flags | 0x42 | ((m->rendermode & 0x2) ? 0 : 0x04));
        m->pedesc->dst_alpha = 255;
        return;
    }
    const uint32_t r = m->rendermode;
    // Gathers render mode bits 1, 30, 27 and 29 into index bits 0, 1, 2 and 3, so the result stays
    // within 0 to 15. A render mode of 0x40000002 has bits 1 and 30 set and picks entry 3.
    const uint32_t index = ((r >> 1) & 1) | (((r >> 30) & 1) << 1) | (((r >> 27) & 1) << 2) | (((r >> 29) & 1) << 3);
    m->pedesc = &g_builtin_pe[index];
}

// Loops over siblings and recurses into children, drawing on one budget for joints and display
// objects alike. When the budget runs out the rest is simply left unprepared.
void prepare_joint_materials(SBL_Joint* j, Budget& budget) {
    for (; j != nullptr && budget.take(); j = j->next) {
        if (!(j->flags & kNoDisplayObjects)) {
            for (SBL_DObjDesc* d = j->u.dobjdesc; d != nullptr && budget.take(); d = d->next) {
                prepare_material(d->mobjdesc);
            }
        }
        // An instance's child belongs to another tree, which is not this joint's to walk.
        if (!(j->flags & JOBJ_INSTANCE)) prepare_joint_materials(j->child, budget);
    }
}

// Raises the running maximum. A missing animation leaves it alone, and so does an end frame that
// is not a number, because the comparison is then false.
void take_end(const SBL_AObjDesc* a, float* longest) {
    if (a != nullptr && a->end_frame > *longest) *longest = a->end_frame;
}

// Finds the largest end frame in a tree and its siblings. Siblings share a depth and each child
// level adds one; past kSblMaxTreeDepth the walk turns back, which bounds the recursion while the
// budget bounds the total work.
void anim_joint_end(const SBL_AnimJoint* a, float* longest, Budget& budget, uint32_t depth = 1) {
    for (; a != nullptr && depth <= kSblMaxTreeDepth && budget.take(); a = a->next) {
        take_end(a->aobjdesc, longest);
        anim_joint_end(a->child, longest, budget, depth + 1);
    }
}

// A material animation can carry its length in any of four places: on itself, on its texture
// animations, and on the channel and register animations below renderanim. All of them count, so
// the longest track decides the frames.
void matanim_joint_end(const SBL_MatAnimJoint* a, float* longest, Budget& budget, uint32_t depth = 1) {
    for (; a != nullptr && depth <= kSblMaxTreeDepth && budget.take(); a = a->next) {
        for (const SBL_MatAnim* m = a->matanim; m != nullptr && budget.take(); m = m->next) {
            take_end(m->aobjdesc, longest);
            for (const SBL_TexAnim* t = m->texanim; t != nullptr && budget.take(); t = t->next) {
                take_end(t->aobjdesc, longest);
            }
            if (m->renderanim != nullptr) {
                for (const SBL_ChanAnim* c = m->renderanim->chananim; c != nullptr && budget.take(); c = c->next) {
                    take_end(c->aobjdesc, longest);
                }
                for (const SBL_TevRegAnim* r = m->renderanim->reganim; r != nullptr && budget.take(); r = r->next) {
                    take_end(r->aobjdesc, longest);
                }
            }
        }
        matanim_joint_end(a->child, longest, budget, depth + 1);
    }
}

void shapeanim_joint_end(const SBL_ShapeAnimJoint* a, float* longest, Budget& budget, uint32_t depth = 1) {
    for (; a != nullptr && depth <= kSblMaxTreeDepth && budget.take(); a = a->next) {
        for (const SBL_ShapeAnimDObj* d = a->shapeanimdobj; d != nullptr && budget.take(); d = d->next) {
            for (const SBL_ShapeAnim* s = d->shapeanim; s != nullptr && budget.take(); s = s->next) {
                take_end(s->aobjdesc, longest);
            }
        }
        shapeanim_joint_end(a->child, longest, budget, depth + 1);
    }
}

// Merges the lengths of one list into frames, which is indexed by animation number. As it only
// ever raises a value, it can run for every set and all three kinds of list, but frames must have
// been zeroed before the first call.
template <typename T, typename Walk>
void count_anim_list(T** list, uint32_t* frames, Walk walk, Budget& budget) {
    if (list == nullptr) return;
    for (int32_t j = 0; j < kModelAnims && list[j] != nullptr; ++j) {
        float longest = 0.0f;
        // Called through a function pointer, where default arguments do not apply, so the starting
        // depth of 1 is written out.
        walk(list[j], &longest, budget, 1u);
        // The clamp comes before the cast, because converting a float beyond the range of uint32_t
        // is undefined. The fraction is cut off: 59.9 gives 59, and 0.4 gives 0, which later
        // counts as no animation.
        const auto length = static_cast<uint32_t>(std::max(0.0f, std::min(longest, 4.0e9f)));
        // The longest part wins: a joint animation of 30 frames with a material animation of 45
        // under the same number gives 45.
        frames[j] = std::max(frames[j], length);
    }
}

// The animation lists of a model set hold up to kModelAnims trees each, ended by
// none. Animation j plays the j-th tree of each list together on `joint`, and is
// checked so.
bool check_set_anims(const ModelSetDesc& set, const SBL_Joint* joint, const char* label, char* message,
                     uint32_t size) {
    const SBL_AnimJoint* const* anim = set.anim;
    const SBL_MatAnimJoint* const* matanim = set.matanim;
    const SBL_ShapeAnimJoint* const* shapeanim = set.shapeanim;
    for (int32_t j = 0; j < kModelAnims; ++j) {
        // A list that has ended is set to null for good, so nothing behind its terminator is read.
        // With three joint trees and one material tree, animation 0 is checked with both, 1 and 2
        // with joints alone, and the loop breaks at 3.
        if (anim != nullptr && anim[j] == nullptr) anim = nullptr;
        if (matanim != nullptr && matanim[j] == nullptr) matanim = nullptr;
        if (shapeanim != nullptr && shapeanim[j] == nullptr) shapeanim = nullptr;
        if (anim == nullptr && matanim == nullptr && shapeanim == nullptr) break;
        if (!SBL_JObjCheckAnimDesc(joint, anim != nullptr ? anim[j] : nullptr,
                                   matanim != nullptr ? matanim[j] : nullptr,
                                   shapeanim != nullptr ? shapeanim[j] : nullptr, label, message, size))
            return false;
    }
    return true;
}

// Looking at entry 0 is enough, since a list ends at its first empty entry.
bool has_anims(const ModelSetDesc& set) {
    return (set.anim != nullptr && set.anim[0] != nullptr) || (set.matanim != nullptr && set.matanim[0] != nullptr) ||
           (set.shapeanim != nullptr && set.shapeanim[0] != nullptr);
}

// The animation checks of a model, set by set on the joint the walk gives each.
struct AnimCheck {
    const char* label;
    char* message;
    uint32_t size;
    // Once false, check_place returns at once for the remaining sets, so the message of the first
    // failure is not overwritten.
    bool ok;
    // Collected during the walk and handed as a whole to SBL_JObjCheckAnimSwitches, which
    // model_slot_setup calls after the walk has succeeded.
    std::vector<SBL_MatAnimPlace> places;
    std::vector<std::pair<int32_t, ModelSetDesc*>> left_out;  // sets whose animations have no joint
};

// Runs once per set while no joint tree exists yet, so it goes by the description and ignores the
// loaded joint. A set ends up in places, or in left_out if it has animations but no joint, or
// stops the check.
void check_place(int32_t index, ModelSetDesc* set, const SBL_Joint* desc, SBL_JObj*, void* context) {
    auto* c = static_cast<AnimCheck*>(context);
    if (!c->ok) return;
    // Animations with nowhere to play are checked all the same: a damaged tree is
    // refused whatever holds it.
    if (!check_set_anims(*set, desc, c->label, c->message, c->size)) {
        c->ok = false;
        return;
    }
    if (desc == nullptr) {
        if (has_anims(*set)) c->left_out.push_back({index, set});
        return;
    }
    // Counts the leading material trees, at most kModelAnims of them, as a full list has no
    // terminator to stop at.
    uint32_t matanims = 0;
    while (set->matanim != nullptr && matanims < uint32_t(kModelAnims) && set->matanim[matanims] != nullptr) ++matanims;
    c->places.push_back({desc, set->matanim, matanims});
}

// Counts a joint and all below it, but not its siblings; an instance counts as one. It must visit
// the same joints as each_joint and find_joint, because joint_count is the limit for their
// indices.
uint32_t count_joints(const SBL_JObj* j) {
    uint32_t n = 1;
    if (!(j->flags & JOBJ_INSTANCE)) {
        for (const SBL_JObj* c = j->child; c != nullptr; c = c->next) n += count_joints(c);
    }
    return n;
}

// Numbers joints parent first, then each child's whole subtree. A top joint with children A and B,
// where A has child C, gives top 0, A 1, C 2, B 3. The joint is read again after the callback
// returns, so the callback must not free it.
void each_joint(SBL_JObj* j, uint32_t* index, void (*fn)(SBL_JObj* joint, uint32_t index, void* context),
                void* context) {
    fn(j, (*index)++, context);
    if (!(j->flags & JOBJ_INSTANCE)) {
        for (SBL_JObj* c = j->child; c != nullptr; c = c->next) each_joint(c, index, fn, context);
    }
}

// Counts the index down by one per visited joint, in the order each_joint uses, and returns the
// joint that meets zero. For index 2 in a tree top, A, C, B, the top joint leaves 1, A leaves 0,
// and C is returned.
const SBL_JObj* find_joint(const SBL_JObj* j, uint32_t* index) {
    if ((*index)-- == 0) return j;
    if (!(j->flags & JOBJ_INSTANCE)) {
        for (const SBL_JObj* c = j->child; c != nullptr; c = c->next) {
            if (const SBL_JObj* found = find_joint(c, index)) return found;
        }
    }
    return nullptr;
}

// The joints of the checked model sets: the only joints a camera may name, since
// they load with the model and live as long as its camera.
struct SetJoints {
    std::unordered_set<const void*> joints;

    // Gathers description addresses, not loaded joints, using its own stack instead of recursion.
    // There is no budget here, so it may only be given trees that SBL_JObjCheckDesc has accepted.
    explicit SetJoints(ModelSetDesc** sets) {
        std::vector<const SBL_Joint*> pending;
        for (ModelSetDesc** set = sets; set != nullptr && *set != nullptr; ++set) {
            if ((*set)->joint != nullptr) pending.push_back((*set)->joint);
        }
        // The trees passed their checks: they end, and share no joints.
        while (!pending.empty()) {
            const SBL_Joint* j = pending.back();
            pending.pop_back();
            joints.insert(j);
            if (j->next != nullptr) pending.push_back(j->next);
            if (j->child != nullptr && !(j->flags & JOBJ_INSTANCE)) pending.push_back(j->child);
        }
    }
    // Static so that it can be passed as a plain function pointer; the set of joints comes in
    // through context.
    static bool known(const void* id, void* context) { return static_cast<SetJoints*>(context)->joints.count(id) != 0; }
};

// A camera that cannot be used is left out: the model loads, and its callers find
// no camera, as for an archive without one.
void check_camera(SceneData* scene, ModelSetDesc** sets, int32_t slot) {
    const SceneCamera* camera = scene->camera;
    if (camera == nullptr) return;
    // Built before the camera's own checks, which ask it about every joint reference they meet.
    SetJoints known(sets);
    char label[64];
    std::snprintf(label, sizeof(label), "the camera of the model archive of slot %d", slot);
    char message[256];
    bool usable = SBL_CObjCheckDesc(camera->cobj, SetJoints::known, &known, label, message, sizeof(message));
    // Only the animations a caller can start are reached.
    for (int32_t n = 0; usable && camera->anim != nullptr && n < kModelAnims && camera->anim[n] != nullptr; ++n) {
        usable = SBL_CObjCheckAnimDesc(camera->anim[n], SetJoints::known, &known, label, message, sizeof(message));
    }
    if (usable) return;
    std::printf("[model] %s The model loads without its camera.\n", message);
    // Clears the pointer in the translated scene itself, which is where model_slot_camera looks,
    // so later requests for a camera answer null.
    scene->camera = nullptr;
}

// Applies one function with a float argument to all the animations of a camera. The value is
// passed as a double, and the SBL_ANIM_ARG_FLOAT tag tells the walker that the callback takes a
// float.
void for_each_camera_anim(SBL_CObj* camera, void (*fn)(SBL_AObj*, float), float value) {
    SBL_ForeachAnim(camera, SBL_ANIM_CAMERA, SBL_ANIM_EVERY_KIND, reinterpret_cast<SBL_AnimFn>(fn), SBL_ANIM_ARG_FLOAT,
                    static_cast<double>(value));
}

}  // namespace

// Pairs each model set with the joint its animations play on. The load check and the bind both go
// through here and must pass the same props_group value, or animations would be bound to joints
// they were not checked on. The load check passes a null root, as no tree exists yet, and then
// gets descriptions without joints.
void model_anim_walk(ModelSetDesc** sets, bool props_group, SBL_JObj* root,
                     void (*fn)(int32_t index, ModelSetDesc* set, const SBL_Joint* desc, SBL_JObj* joint,
                                void* context),
                     void* context) {
    const SBL_Joint* desc = nullptr;
    SBL_JObj* joint = nullptr;
    bool first = true;
    int32_t index = 0;
    for (ModelSetDesc** set = sets; set != nullptr && *set != nullptr; ++set, ++index) {
        // A set without a joint is reported but does not move desc or joint on, matching
        // model_joint_tree_create, which adds no child for it. The index still counts it.
        if ((*set)->joint == nullptr) {
            fn(index, *set, nullptr, nullptr, context);
            continue;
        }
        if (first) {
            desc = (*set)->joint;
            joint = root != nullptr ? root->child : nullptr;
            // Without a props group, later sets go one level deeper each time: the first plays on
            // the top joint, the second on that joint's first child, the third on the grandchild,
            // whatever joints those sets name themselves.
            first = false;
        } else if (props_group) {
            // A top joint has no siblings of its own: the next top joint is the next set's.
            desc = (*set)->joint;
            joint = joint != nullptr ? joint->next : nullptr;
        } else {
            // An instance's joints are another tree's, not loaded below it.
            desc = desc != nullptr && !(desc->flags & JOBJ_INSTANCE) ? desc->child : nullptr;
            joint = joint != nullptr && !(joint->flags & JOBJ_INSTANCE) ? joint->child : nullptr;
        }
        // A tree is loaded from these descriptions; a joint made from another plays nothing of this set.
        SBL_JObj* at = joint != nullptr && joint->desc == desc ? joint : nullptr;
        fn(index, *set, desc, at, context);
    }
}

namespace {

// Entry n of an animation list that ends at its first empty entry.
template <typename T>
T* list_entry(T** list, int32_t n) {
    // Walks up to entry n instead of indexing it directly, because the list may end sooner and
    // what follows the terminator is not part of it. The caller must pass n of 0 or more.
    if (list == nullptr) return nullptr;
    for (int32_t i = 0; i <= n; ++i) {
        if (list[i] == nullptr) return nullptr;
    }
    return list[n];
}

struct Bind {
    int32_t n;
    // Becomes true as soon as one set had something to bind, and is what model_anim_bind_sets
    // returns.
    bool added;
};

// Animation n of each set goes to the joint the load checked it on, through the
// same walk; a set whose animations have no joint was loaded without them.
void bind_set(int32_t, ModelSetDesc* set, const SBL_Joint*, SBL_JObj* joint, void* context) {
    auto* b = static_cast<Bind*>(context);
    if (joint == nullptr) return;
    SBL_AnimJoint* a = list_entry(set->anim, b->n);
    SBL_MatAnimJoint* m = list_entry(set->matanim, b->n);
    SBL_ShapeAnimJoint* sh = list_entry(set->shapeanim, b->n);
    if (a == nullptr && m == nullptr && sh == nullptr) return;
    SBL_JObjAddAnimAll(joint, a, m, sh);
    b->added = true;
}

}  // namespace

// Returns false when no set has an animation n with a joint to play it, and so also for a null
// root.
bool model_anim_bind_sets(ModelSetDesc** sets, bool props_group, SBL_JObj* root, int32_t n) {
    Bind bind{n, false};
    model_anim_walk(sets, props_group, root, bind_set, &bind);
    return bind.added;
}

// Loads every set's joint below one extra root joint, in set order; model_anim_walk relies on that
// order when it steps from one top joint to the next. The returned root belongs to the caller, and
// model_slot_unload drops it with SBL_JObjUnref.
SBL_JObj* model_joint_tree_create(ModelSlot* s, ModelSetDesc** sets) {
    SBL_JObj* root = SBL_JObjAlloc();
    // Leaves before the default material class is changed, so there is nothing to put back.
    if (root == nullptr) return nullptr;
    SBL_MObjInfo* saved = SBL_MObjGetDefaultClass();
    // Bit 0 of the class flags marks a class that is already initialised. The first model has to
    // do this by hand, before the class becomes the default.
    if (!(customMObj1.base.head.flags & 1)) customMObj1.base.head.class_init();
    // Materials made by the loads below take this class. The earlier default is restored
    // afterwards, so that materials created elsewhere are not affected.
    SBL_MObjSetDefaultClass(&customMObj1);
    g_models.building = s;
    for (ModelSetDesc** set = sets; set != nullptr && *set != nullptr; ++set) {
        if ((*set)->joint == nullptr) continue;
        SBL_JObjAddChild(root, SBL_JObjLoadJoint((*set)->joint));
    }
    g_models.building = nullptr;
    SBL_MObjSetDefaultClass(saved);
    return root;
}

// With siblings false only j and what lies below it is visited; the recursion passes true, so
// deeper levels are covered in full. The next pointer is read after the callback, so a callback
// must not free its display object.
void model_walk_dobjs(SBL_JObj* j, bool siblings, void (*fn)(SBL_DObj* dobj, void* context), void* context) {
    for (; j != nullptr; j = siblings ? j->next : nullptr) {
        if (!(j->flags & kNoDisplayObjects)) {
            for (SBL_DObj* d = SBL_JObjGetDObj(j); d != nullptr; d = d->next) fn(d, context);
        }
        if (!(j->flags & JOBJ_INSTANCE)) model_walk_dobjs(j->child, true, fn, context);
    }
}


// The one place where a slot number is checked. Out-of-range numbers and slots not yet created
// both give null, so callers need a single test.
ModelSlot* model_slot(int32_t slot) {
    return slot >= 0 && slot < kModelSlots ? g_models.slots[slot] : nullptr;
}

ModelSlot* model_slot_building() { return g_models.building; }

// Only forgets the pointers: nothing is unloaded or freed, since the slots' memory may already
// have been made anew.
int model_table_init() {
    std::fill(std::begin(g_models.slots), std::end(g_models.slots), nullptr);
    model_afterimages_clear();
    return 1;
}

void model_layer_forget() {
    model_table_init();
    // The entries may lie in memory already made anew: the contexts are closed
    // from the host's own list, never through them.
    for (SblArchive* ctx : g_contexts) archive_close(ctx);
    // The loop above calls archive_close directly, because close_context would erase from the
    // vector while it is being iterated. The list is emptied afterwards in one step.
    g_contexts.clear();
    g_models.entries = nullptr;
    g_models.conversions = 0;
    g_models.building = nullptr;
}

int model_anim_ctrl_init(ModelAnimCtrl* c) {
    if (c == nullptr) return 0;
    *c = ModelAnimCtrl{0.5f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0, -1, 0, 1, 10, 0, 0};
    return 1;
}

// Refuses a slot that already exists, so a second call leaves the first one's model alone. The new
// slot is empty: ready and both ids are -1 until something is assigned or loaded.
int model_slot_create(int32_t slot) {
    if (slot < 0 || slot >= kModelSlots || g_models.slots[slot] != nullptr) return 0;
    auto* s = static_cast<ModelSlot*>(os_heap_alloc(sizeof(ModelSlot)));
    if (s == nullptr) return 0;
    std::memset(s, 0, sizeof(ModelSlot));
    clear_archive(&s->archive);
    // Class 0 slots load their own model through model_load; class 1 slots are scenery, which
    // model_load turns away and model_load_scene fills together.
    s->slot_class = slot < kModelCharacterSlots ? 0 : 1;
    s->ready = -1;
    s->model_id = -1;
    s->monster = -1;
    s->transform.scale = {1.0f, 1.0f, 1.0f};
    std::memset(s->colour, 128, sizeof(s->colour));
    s->flags = 0x6020;
    s->draw_flags = kModelFog;
    // Must come before the reset, which finds the slot through this table and would otherwise
    // return without doing anything.
    g_models.slots[slot] = s;
    model_slot_reset(slot);
    model_anim_ctrl_init(&s->anim);
    return 1;
}

// Clears what was derived from the last model and keeps the ids, the scene and the loaded objects.
// Both read completions call it just before model_slot_setup.
void model_slot_reset(int32_t slot) {
    ModelSlot* s = model_slot(slot);
    if (s == nullptr) return;
    std::fill(std::begin(s->anim_frames), std::end(s->anim_frames), 0u);
    // Marks the counts as not taken; model_slot_setup replaces both with real numbers.
    s->joint_count = 0xFFFFFFFFu;
    s->pobj_count = 0xFFFFFFFFu;
    s->bound_anim = -1;
    std::memset(s->applied_shade_colour, 0, sizeof(s->applied_shade_colour));
    std::fill(std::begin(s->points), std::end(s->points), kModelPointNone);
    // Starts out as having no animation. model_slot_setup takes kModelNoAnim away again once it
    // finds an animation with frames.
    s->draw_flags = static_cast<uint8_t>((s->draw_flags | kModelNoAnim | kModelRebind) & ~kModelAdvance);
    s->state_flags = static_cast<uint8_t>((s->state_flags | kModelPoseChanged) & ~kModelCentreValid);
    // Replaces a three-bit field inside flags: the mask with 7 clears it and 4 is written in its
    // place, while the other flags stay.
    s->flags = static_cast<uint16_t>((s->flags & ~(7u << kModelAppliedShadeShift)) | (4u << kModelAppliedShadeShift));
}

// Records which model a slot stands for without loading it, dropping what it held. The id is kept
// even where no file can be loaded for it, and model_load uses it for its refusals.
int model_slot_assign(int32_t slot, int32_t id) {
    ModelSlot* s = model_slot(slot);
    if (s == nullptr) return 0;
    wait_pending(s);
    model_slot_unload(slot);
    s->ready = -1;
    s->flags |= kModelAssigned;
    s->model_id = static_cast<int16_t>(id);
    s->monster = static_cast<int16_t>(model_monster_index(id));
    return 1;
}

// Releases the file buffer, if the slot owns it, and the objects loaded from it. It does not touch
// s->ready; model_slot_assign and model_load_file set that to -1 themselves.
void model_slot_unload(int32_t slot) {
    ModelSlot* s = model_slot(slot);
    if (s == nullptr) return;
    if ((s->flags & kModelOwnsBuffer) && s->file != nullptr && in_game_heap(s->file)) {
        for (ModelArchiveEntry* e = g_models.entries; e != nullptr; e = e->next) {
            // Marked instead of freed, because loaded joints keep pointers to their translated
            // descriptions and the tree is released only further down. The next
            // model_archive_parse frees marked entries.
            if (e->file == s->file) e->dead = 1;
        }
        os_heap_free(s->file);
    }
    s->flags &= static_cast<uint16_t>(~kModelOwnsBuffer);
    s->file = nullptr;
    if (s->ready >= 0 || s->root != nullptr) {
        if (s->camera != nullptr) SBL_CObjUnref(s->camera);
        if (s->lights != nullptr) SBL_LObjRemoveAll(s->lights);
        if (s->root != nullptr) SBL_JObjUnref(s->root);
        s->camera = nullptr;
        s->lights = nullptr;
        s->root = nullptr;
    }
    // The scene lies in the conversion's memory, which goes away with its entry, so the slot must
    // not keep the pointer.
    s->scene = nullptr;
}

// Queues a read and returns 1 if it was accepted; the slot becomes ready only when model_load_done
// succeeds. With a null destination the buffer comes from the read itself, and the slot then owns
// it.
int model_load_file(int32_t slot, const char* path, void* destination, int32_t size, int32_t offset) {
    ModelSlot* s = model_slot(slot);
    if (s == nullptr) return 0;
    wait_pending(s);
    model_slot_unload(slot);
    s->ready = -1;
    s->flags &= static_cast<uint16_t>(~kModelAssigned);
    // The hold covers the request and the flag writes after it. If the completion ran in between,
    // it would miss kModelOwnsBuffer, and kModelPending would be set after it had already been
    // cleared.
    const int32_t hold = dvd_set_hold(1);
    const auto argument = reinterpret_cast<void*>(static_cast<intptr_t>(slot));
    DvdRequest* r = dvd_request_read(static_cast<uint32_t>(slot), 0, path, destination, size, offset,
                                     model_load_done, argument);
    if (r != nullptr) {
        s->flags |= kModelPending;
        if (destination == nullptr) {
            s->flags |= kModelOwnsBuffer;
        } else {
            s->flags &= static_cast<uint16_t>(~kModelOwnsBuffer);
        }
    }
    dvd_set_hold(hold);
    return r != nullptr ? 1 : 0;
}

// A negative id reloads the one already stored. Returns 1 only if a read was queued; ids without a
// model of their own are still recorded through model_slot_assign, so the slot reports them.
int model_load(int32_t slot, int32_t id) {
    ModelSlot* s = model_slot(slot);
    if (s == nullptr) return 0;
    if (id >= 0) {
        s->model_id = static_cast<int16_t>(id);
        s->monster = static_cast<int16_t>(model_monster_index(id));
    } else {
        id = s->model_id;
    }
    if (id >= kModelIdNone) {
        model_slot_assign(slot, id);
        return 0;
    }
    // Scenery slots have no window in the arena for a single model, so only the id none is
    // recorded for them.
    if (s->slot_class != 0) {
        model_slot_assign(slot, kModelIdNone);
        return 0;
    }
    const int32_t m = model_monster_index(id);
    if (m < 0 || m > 0xFFFF || !monster_has_record(m)) {
        model_slot_assign(slot, id);
        return 0;
    }
    const char* path = "Model/MONSTER.MRG";
    // Multiplied in 64 bits, so that a large monster number cannot wrap to a small offset and load
    // another monster's model.
    int64_t offset = int64_t{m} * kModelWindowBytes;
    const SceneSource src = scene_source();
    if (src.monster_model_path != nullptr) {
        if (const char* own = src.monster_model_path(m)) {
            path = own;
            // A monster's own file holds just its model, so reading starts at the beginning.
            offset = 0;
        }
    }
    // Disc offsets are 32-bit: a member beyond that lies past any archive, so the
    // monster has no model, as one without a record.
    if (offset > std::numeric_limits<int32_t>::max()) {
        model_slot_assign(slot, id);
        return 0;
    }
    uint8_t* base = game_arena_base();
    if (base == nullptr) return 0;
    // Each character slot has a fixed window of kModelWindowBytes, so loading one slot cannot
    // overwrite another's archive. The class test above ensures that slot lies below
    // kModelCharacterSlots here.
    uint8_t* window = base + kModelWindowOffset + static_cast<uint32_t>(slot) * kModelWindowBytes;
    return model_load_file(slot, path, window, static_cast<int32_t>(kModelWindowBytes), static_cast<int32_t>(offset));
}

// The slot number travels in the argument, and the slot is looked up again, because the table may
// have been cleared since the request. On any failure ready stays at the -1 that model_load_file
// set.
void model_load_done(DvdRequest* request, int32_t ok) {
    const auto slot = static_cast<int32_t>(reinterpret_cast<intptr_t>(request->argument));
    ModelSlot* s = model_slot(slot);
    if (s == nullptr) return;
    // Stored even when the read failed, so that model_slot_unload can still free the buffer.
    if (s->flags & kModelOwnsBuffer) s->file = static_cast<uint8_t*>(request->dest);
    if (ok && request->dest != nullptr && request->size >= static_cast<int32_t>(kArchiveHeaderBytes)) {
        // Must precede the setup: frame counts are merged by maximum, so those of the previous
        // model would otherwise survive.
        model_slot_reset(slot);
        if (model_slot_setup(slot, static_cast<uint8_t*>(request->dest), static_cast<uint32_t>(request->size))) {
            s->ready = static_cast<int16_t>(slot);
        }
    }
    // Cleared last and on failure too; otherwise wait_pending would keep serving the queue for a
    // read that has already ended.
    s->flags &= static_cast<uint16_t>(~kModelPending);
}

// Loads all scenery of a stage or arena with one read into one shared buffer. Returns 0 if the
// place is unknown, if no buffer or request could be had, or if the slots already carry these ids
// and force is not set.
int model_load_scene(int32_t kind, int32_t id, int32_t force) {
    const ScenePlacement* place = nullptr;
    if (const StageDef* stage = kind == kSceneKindStage ? stage_record(id) : nullptr) {
        place = stage->place;
    } else if (kind == kSceneKindArena && id >= 0 && id < kArenaCount) {
        place = game_arena_defs[id].place;
    } else if (const ArenaDef* def = kind == kSceneKindArena ? new_arena_def(id) : nullptr) {
        place = def->place;
    }
    if (place == nullptr) return 0;
    if (!force) {
        bool same = true;
        for (int32_t i = 0; i < kModelCharacterSlots && same; ++i) {
            // Only the ids are compared, not whether the models are ready; force skips the
            // comparison.
            const ModelSlot* s = model_slot(kModelCharacterSlots + i);
            same = s != nullptr && s->model_id == static_cast<int16_t>(place[i].model_id);
        }
        if (same) return 0;
    }
    // Waits for and unloads every piece before the read is queued, since the new archive lands in
    // the buffer the old pieces were loaded from.
    for (int32_t i = 0; i < kModelCharacterSlots; ++i) model_slot_assign(kModelCharacterSlots + i, place[i].model_id);
    const SceneSource source = scene_source();
    uint8_t* buffer = source.scene_buffer != nullptr ? source.scene_buffer() : nullptr;
    if (buffer == nullptr) return 0;
    const uint32_t argument = kind == kSceneKindStage ? (static_cast<uint32_t>(id) | kStageReadFlag) : static_cast<uint32_t>(id);
    char path[32];
    std::snprintf(path, sizeof(path), kind == kSceneKindStage ? "Model/LOCAL%02d.MRG" : "Model/BATTLE%02d.MRG", id);
    const int32_t hold = dvd_set_hold(1);
    DvdRequest* r = dvd_request_read(argument, 0, path, buffer, -1, 0, model_scene_load_done,
                                     reinterpret_cast<void*>(static_cast<uintptr_t>(argument)));
    if (r != nullptr) {
        // One request serves all these slots, so each is marked pending. The buffer is the port's
        // and not the slots', hence kModelOwnsBuffer is taken away and an unload will not free it.
        for (int32_t i = kModelCharacterSlots; i < kModelSlots; ++i) {
            if (ModelSlot* s = model_slot(i)) {
                s->flags |= kModelPending;
                s->flags &= static_cast<uint16_t>(~(kModelOwnsBuffer | kModelAssigned));
            }
        }
    }
    dvd_set_hold(hold);
    return r != nullptr ? 1 : 0;
}

// Cuts the scene archive into its members and sets up one slot from each. A member that fails
// leaves only its own slot empty, while the others still load.
void model_scene_load_done(DvdRequest* request, int32_t ok) {
    const auto argument = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(request->argument));
    const uint32_t kind = argument >> 16;
    const int32_t id = static_cast<int32_t>(argument & 0xFFFF);
    if (kind > 1) return;
    const SceneSource src = scene_source();
    const uint32_t* t = kind == kSceneKindArena ? src.arena_offsets(id) : src.stage_offsets(id);
    const auto bytes = static_cast<uint32_t>(std::max(request->size, 0));
    auto* data = static_cast<uint8_t*>(request->dest);
    // One more than the number of pieces, as each member ends where the next one starts and the
    // last needs an end too.
    uint32_t walked[kSceneryPieces + 1];
    // A last offset of zero marks a table that says nothing. If the walk over the archive fails as
    // well, t keeps that table.
    if (ok && t != nullptr && data != nullptr && bytes >= kArchiveHeaderBytes && t[kSceneryPieces] == 0) {
        // No table laid the archive out: its members' own size words do.
        char message[160];
        if (scene_archive_offsets(data, bytes, kSceneryPieces, walked, message, sizeof message)) {
            t = walked;
        } else {
            std::printf("[model] %s: %s\n", request->path, message);
        }
    }
    if (ok && t != nullptr && data != nullptr && bytes >= kArchiveHeaderBytes) {
        for (int32_t i = kModelCharacterSlots; i < kModelSlots; ++i) {
            ModelSlot* s = model_slot(i);
            if (s == nullptr) continue;
            const uint32_t b = t[i - kModelCharacterSlots];
            const uint32_t e = t[i - kModelCharacterSlots + 1];
            // Members must lie inside what was read: the offsets come from data that mods can change.
            if (e > b && e - b > 31 && e <= bytes) {
                model_slot_reset(i);
                if (model_slot_setup(i, data + b, e - b)) s->ready = static_cast<int16_t>(i);
            }
            s->flags &= static_cast<uint16_t>(~kModelPending);
        }
        return;
    }
    // Reached when the read or its offsets were of no use; the flags still have to go, or the
    // slots would count as loading.
    for (int32_t i = kModelCharacterSlots; i < kModelSlots; ++i) {
        if (ModelSlot* s = model_slot(i)) s->flags &= static_cast<uint16_t>(~kModelPending);
    }
}

// Turns archive bytes into a ready joint tree: parse, check, adjust the descriptions, load, then
// count. All checks come before the load because the loader follows the same pointers. It returns
// 1 on success and leaves setting s->ready to the caller.
int model_slot_setup(int32_t slot, uint8_t* file, uint32_t size) {
    ModelSlot* s = model_slot(slot);
    if (s == nullptr || file == nullptr) return 0;
    s->file = file;
    const uint32_t own_size = size >= 4 ? platform::load_be32(file) : 0;
    // A read into a window may be longer than the archive, whose first word gives its real size.
    // The smaller value is passed on, so a short read is still noticed by the parser, and fewer
    // than 4 bytes give size 0.
    if (model_archive_parse(&s->archive, file, std::min(size, own_size)) != 0) return 0;
    s->scene = static_cast<SceneData*>(model_archive_get_public(&s->archive, "scene_data"));
    if (s->scene == nullptr) return 0;
    ModelSetDesc** sets = s->scene->models;

    char label[48];
    std::snprintf(label, sizeof(label), "the model archive of slot %d", slot);
    char message[256];
    int32_t n = 0;
    for (ModelSetDesc** set = sets; set != nullptr && *set != nullptr; ++set, ++n) {
        const SBL_Joint* joint = (*set)->joint;
        // Each set must add exactly one child to the root; a sibling here would shift the pairing
        // of sets and top joints in model_anim_walk.
        if (joint != nullptr && joint->next != nullptr) {
            std::printf("[model] model set %d of %s has a top joint with siblings; the slot stays empty\n", n,
                        label);
            return 0;
        }
        if (!SBL_JObjCheckDesc(joint, label, message, sizeof(message))) {
            std::printf("[model] %s\n", message);
            return 0;
        }
    }
    // Each set's animations are checked on the joint the bind will give them.
    AnimCheck anims{label, message, sizeof(message), true, {}, {}};
    // Root is null because the tree is built further down; the walk then supplies descriptions
    // only.
    model_anim_walk(sets, model_archive_has_props_group(&s->archive) != 0, nullptr, check_place, &anims);
    if (!anims.ok || !SBL_JObjCheckAnimSwitches(anims.places.data(), static_cast<uint32_t>(anims.places.size()),
                                                label, message, sizeof(message))) {
        std::printf("[model] %s\n", message);
        return 0;
    }
    // No bind would reach them; left out, they count no frames and start nothing.
    for (const auto& [index, set] : anims.left_out) {
        std::printf("[model] model set %d of %s has animations but no joint to play them on. The model loads "
                    "without them.\n",
                    index, label);
        // Cleared in the translated set, so the frame count below and every later bind both see a
        // set without animations.
        set->anim = nullptr;
        set->matanim = nullptr;
        set->shapeanim = nullptr;
    }

    // Comes after the joint checks, since collecting the joints a camera may name relies on trees
    // that end.
    check_camera(s->scene, sets, slot);

    // One budget for all sets together, covering the materials and the three kinds of animation
    // list.
    Budget budget;
    for (ModelSetDesc** set = sets; set != nullptr && *set != nullptr; ++set) {
        prepare_joint_materials((*set)->joint, budget);
        count_anim_list((*set)->anim, s->anim_frames, anim_joint_end, budget);
        count_anim_list((*set)->matanim, s->anim_frames, matanim_joint_end, budget);
        count_anim_list((*set)->shapeanim, s->anim_frames, shapeanim_joint_end, budget);
    }

    s->root = model_joint_tree_create(s, sets);
    if (s->root == nullptr) return 0;
    s->joint_count = 0;
    s->pobj_count = 0;
    if (s->root->child != nullptr) {
        // Only the first top joint's tree is counted, and model_slot_joint and
        // model_slot_each_joint number the same tree.
        s->joint_count = count_joints(s->root->child);
        model_walk_dobjs(s->root->child, false, [](SBL_DObj* d, void* count) {
            for (SBL_PObj* p = d->pobj; p != nullptr; p = p->next) {
                auto* n = static_cast<uint32_t*>(count);
                // Stops counting at kModelMaskedShapes, though the flags of later shapes are still
                // rewritten.
                if (*n < kModelMaskedShapes) ++*n;
                // Copies the top two bits of the flags into the lowest two: 0xC001 becomes 0xC003,
                // and 0x4000 becomes 0x4001.
                p->flags = static_cast<uint16_t>((p->flags & ~3u) | ((p->flags >> 14) & 3u));
            }
        }, &s->pobj_count);
    }
    // Starts with the lowest animation that has frames: counts of 0, 0, 40 select index 2. If none
    // has any, kModelNoAnim stays as the reset left it.
    for (int32_t j = 0; j < kModelAnims; ++j) {
        if (s->anim_frames[j] != 0) {
            s->anim.index = static_cast<int8_t>(j);
            s->draw_flags &= static_cast<uint8_t>(~kModelNoAnim);
            break;
        }
    }
    return 1;
}

// Creates the camera on first use and keeps it in the slot, whose unload releases it; callers do
// not own the result. A number outside the table, or an empty entry, returns the camera without
// starting an animation.
SBL_CObj* model_slot_camera(ModelSlot* s, int32_t n, float frame, float rate) {
    if (s == nullptr || s->scene == nullptr || s->scene->camera == nullptr) return nullptr;
    if (s->camera == nullptr) {
        if (s->scene->camera->cobj == nullptr) return nullptr;
        s->camera = SBL_CObjLoadDesc(s->scene->camera->cobj);
        if (s->camera == nullptr) return nullptr;
    }
    SBL_CameraAnim** list = s->scene->camera->anim;
    if (n >= 0 && n < kModelAnims && list != nullptr) {
        // The table ends at its first empty entry.
        int32_t i = 0;
        while (i < n && list[i] != nullptr) ++i;
        if (SBL_CameraAnim* anim = i == n ? list[n] : nullptr) {
            SBL_CObjAddAnim(s->camera, anim);
            // The eye's and the interest's paths run with the camera's own tracks.
            for_each_camera_anim(s->camera, SBL_AObjSetLoopStart, 0.0f);
            for_each_camera_anim(s->camera, SBL_AObjReqAnim, frame);
            for_each_camera_anim(s->camera, SBL_AObjSetRate, rate);
        }
    }
    return s->camera;
}

// Validates the header, translates scene_data and records the conversion in an entry tied to this
// archive. Returns 0 on success and -1 otherwise, in which case the archive stays cleared and no
// entry is listed for it.
int model_archive_parse(ModelArchive* archive, uint8_t* file, uint32_t size) {
    if (archive == nullptr) return -1;
    clear_archive(archive);
    // Frees entries marked dead by an unload, and this archive's earlier conversion, so at most
    // one live entry refers to an archive.
    prune([archive](const ModelArchiveEntry* e) { return e->dead != 0 || e->archive == archive; });
    if (file == nullptr || size < kArchiveHeaderBytes) {
        std::printf("[model] archive of %zu bytes is too small\n", static_cast<size_t>(size));
        return -1;
    }
    const uint32_t n = platform::load_be32(file);
    const uint32_t data = platform::load_be32(file + 4);
    const uint32_t r = platform::load_be32(file + 8);
    const uint32_t p = platform::load_be32(file + 12);
    const uint32_t x = platform::load_be32(file + 16);
    // Summed in 64 bits, as the 32-bit counts of a damaged header could wrap to a small total.
    // With 0x1000 data bytes, 10 relocations and one public symbol the tables end at 32 + 4096 +
    // 40 + 8 = 4176.
    const uint64_t e = 32ull + data + 4ull * r + 8ull * p + 8ull * x;
    if (n < kArchiveHeaderBytes || n > kModelArchiveMaxBytes || n < e) {
        std::printf("[model] archive header is not a big-endian SBL archive (file_size 0x%X, data 0x%X, tables up to "
                    "0x%llX)\n",
                    n, data, static_cast<unsigned long long>(e));
        return -1;
    }
    if (size < n) {
        std::printf("[model] archive says %u bytes but only %zu were read\n", n, static_cast<size_t>(size));
        return -1;
    }
    // Drops conversions whose file overlaps the new one, as their bytes have been overwritten.
    // Ranges that merely touch do not overlap and are kept.
    prune([file, n](const ModelArchiveEntry* entry) {
        return entry->file < file + n && file < entry->file + entry->file_size;
    });
    char label[40];
    std::snprintf(label, sizeof(label), "scene archive of %u bytes", n);
    char error[300] = "";
    // A failure here is reported but does not stop the load.
    if (texref_fill(file, n, label, error, sizeof(error)) < 0) {
        std::printf("[texref] %s: %s (the slots keep the archive's own pixels)\n", label, error);
    }
    SblArchive* ctx = archive_open(file, n);
    if (ctx == nullptr) {
        std::printf("[model] archive header rejected by the converter (file_size 0x%X)\n", n);
        return -1;
    }
    const uint32_t scene_at = archive_find_public(ctx, "scene_data");
    void* scene = scene_at == kSblNoSymbol ? nullptr : archive_translate(ctx, &kSceneData, scene_at);
    if (scene == nullptr) {
        std::printf("[model] archive has no usable scene_data\n");
        // The context is not yet in g_contexts at this point, so it is closed directly.
        archive_close(ctx);
        return -1;
    }
    const SblArchiveStats* stats = archive_stats(ctx);
    // Reported only; the model goes on loading with what was translated.
    if (stats->unrelocated_pointers != 0 || stats->relocated_scalars != 0 || stats->two_types != 0) {
        std::printf("[model] conversion inconsistencies: %u unrelocated pointer fields, %u relocated scalars, %u "
                    "objects reached as two types\n",
                    stats->unrelocated_pointers, stats->relocated_scalars, stats->two_types);
    }
    if (stats->depth_limit_hits != 0) {
        // The translator stops at that depth: what lies below is not in the model.
        std::printf("[model] archive nests its structures deeper than %d levels (cut there %u times), so the model "
                    "loads with less than it was made with\n",
                    kSblMaxDepth, stats->depth_limit_hits);
    }
    auto* entry = static_cast<ModelArchiveEntry*>(os_heap_alloc(sizeof(ModelArchiveEntry)));
    if (entry == nullptr) {
        archive_close(ctx);
        return -1;
    }
    *entry = ModelArchiveEntry{g_models.entries, archive, file, n, ctx, static_cast<SceneData*>(scene),
                               stats->host_bytes, 0, archive_find_public(ctx, "props_group") != kSblNoSymbol ? 1u : 0u};
    // Linked only after the last step that can fail, so earlier exits have just the context to
    // close.
    g_models.entries = entry;
    g_contexts.push_back(ctx);
    ++g_models.conversions;
    if (trace_level(kTraceModel) >= 1) {
        std::printf("[model] converted %p: %u bytes, %u structs, %llu host bytes, %u of %u relocations explained\n",
                    static_cast<void*>(file), n, stats->structures, static_cast<unsigned long long>(stats->host_bytes),
                    stats->explained, stats->relocations);
        uint32_t shape_sets = 0;
        archive_type_stats(
            ctx,
            [](const char* type, uint32_t structures, uint64_t, void* user) {
                if (std::strcmp(type, "SBL_ShapeSetDesc") == 0) *static_cast<uint32_t*>(user) += structures;
            },
            &shape_sets);
        if (shape_sets != 0) {
            std::printf("[model]   %u shape sets (CPU-blended vertex arrays: pobj get_shape_*_xyz)\n", shape_sets);
        }
    }
    // The symbols and statistics have been read by now. The context itself stays open in the entry
    // until close_context or model_layer_forget closes it.
    archive_release(ctx);
    archive->file_size = n;
    archive->data_size = data;
    archive->reloc_count = r;
    archive->public_count = p;
    archive->extern_count = x;
    archive->header_word_14 = platform::load_be32(file + 0x14);
    // The data block follows the 32-byte header directly.
    archive->data = file + 0x20;
    archive->file = file;
    return 0;
}

// Entries marked dead are passed over. The result points into the conversion and lives no longer
// than its entry.
void* model_archive_get_public(ModelArchive* archive, const char* name) {
    for (ModelArchiveEntry* e = g_models.entries; e != nullptr; e = e->next) {
        if (e->archive != archive || e->dead) continue;
        if (std::strcmp(name, "scene_data") == 0) return e->scene;
        std::printf("[model] public symbol \"%s\" is not described (only scene_data is)\n", name);
        return nullptr;
    }
    return nullptr;
}

// Gives the props_group argument that model_anim_walk needs; an archive without a live entry
// answers 0.
int model_archive_has_props_group(const ModelArchive* archive) {
    for (const ModelArchiveEntry* e = g_models.entries; e != nullptr; e = e->next) {
        if (e->archive == archive && !e->dead) return e->has_props_group != 0;
    }
    return 0;
}

int32_t model_slot_get_id(int32_t slot) {
    const ModelSlot* s = model_slot(slot);
    return s != nullptr ? s->model_id : -1;
}

// Returns the stored monster index, which is -1 both for a missing slot and for one that has not
// been assigned yet.
int32_t model_slot_get_card_pos(int32_t slot) {
    const ModelSlot* s = model_slot(slot);
    return s != nullptr ? s->monster : -1;
}

int model_is_loaded(int32_t slot) {
    const ModelSlot* s = model_slot(slot);
    return s != nullptr && s->ready >= 0 ? 1 : 0;
}

// The index counts joints parent first within the first top joint's tree, as model_slot_each_joint
// hands them out. Anything at or beyond joint_count gives null, as does a slot that is not ready.
SBL_JObj* model_slot_joint(const ModelSlot* s, uint32_t index) {
    if (s == nullptr || s->ready < 0 || s->root == nullptr || s->root->child == nullptr || index >= s->joint_count) {
        return nullptr;
    }
    return const_cast<SBL_JObj*>(find_joint(s->root->child, &index));
}

void model_slot_each_joint(const ModelSlot* s, void (*fn)(SBL_JObj* joint, uint32_t index, void* context),
                           void* context) {
    if (s == nullptr || s->ready < 0 || s->root == nullptr || s->root->child == nullptr) return;
    uint32_t index = 0;
    each_joint(s->root->child, &index, fn, context);
}

// Each output may be null. Entries marked dead count as released, yet their bytes are still in the
// sum, because their memory is held until the next parse frees them.
void model_archive_stats(int32_t* converted, int32_t* alive, int32_t* released, uint64_t* host_bytes) {
    int32_t live = 0, dead = 0;
    uint64_t bytes = 0;
    for (const ModelArchiveEntry* e = g_models.entries; e != nullptr; e = e->next) {
        if (e->dead) {
            ++dead;
        } else {
            ++live;
        }
        bytes += e->host_bytes;
    }
    if (converted != nullptr) *converted = g_models.conversions;
    if (alive != nullptr) *alive = live;
    if (released != nullptr) *released = dead;
    if (host_bytes != nullptr) *host_bytes = bytes;
}

void model_archive_stats(ModelArchiveStats* out) {
    *out = ModelArchiveStats{};
    model_archive_stats(&out->converted, &out->alive, &out->released_not_freed, &out->host_bytes);
    gx_array_stats(&out->set_array_calls, &out->set_array_without_extent);
    gx_display_list_stats(&out->call_display_list_calls, &out->call_display_list_outside);
    prim_stats(&out->prims_submitted, &out->prims_bad_vertex_program);
}
