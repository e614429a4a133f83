#pragma once
// Display objects: one material applied to a chain of shapes, the drawable
// pieces of a joint. Loading classifies each into the opaque, cut-out or
// translucent pass from its material's rendering mode; animation requests fan
// out to the material and the shapes. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "game/sbl/robj.h"
#include "platform/gx/gx.h"

struct SBL_JObj;
struct SBL_MObj;
struct SBL_PObj;

inline constexpr uint32_t DOBJ_HIDDEN = 0x1;
inline constexpr uint32_t DOBJ_OPAQUE = 0x2;
inline constexpr uint32_t DOBJ_TRANSLUCENT = 0x4;
inline constexpr uint32_t DOBJ_CUTOUT = 0x8;
// Display flag of the geometry-only pass (shadow casters): no material set-up.
inline constexpr uint32_t SBL_DISP_GEOMETRY_ONLY = 0x4000000;

struct SBL_DObj {
    SBL_ClassInfo* class_info;
    SBL_DObj* next;
    SBL_MObj* mobj;
    SBL_PObj* pobj;
    SBL_AObj* aobj;
    uint32_t flags;
};

struct SBL_DObjInfo {
    SBL_ClassInfo base;
    void (*disp)(SBL_DObj* dobj, const Mtx view, const Mtx modelview, uint32_t dispflags);
    int (*load)(SBL_DObj* dobj, const SBL_DObjDesc* desc);
    void (*update)(void* dobj, uint32_t type, const float* value);
};
extern SBL_DObjInfo sblDObj;

void SBL_DObjSetDefaultClass(SBL_DObjInfo* info);
SBL_DObj* SBL_DObjAlloc();
SBL_DObj* SBL_DObjLoadDesc(const SBL_DObjDesc* desc);
uint32_t SBL_DObjGetFlags(const SBL_DObj* dobj);
void SBL_DObjSetFlags(SBL_DObj* dobj, uint32_t bits);
void SBL_DObjClearFlags(SBL_DObj* dobj, uint32_t bits);
void SBL_DObjModifyFlags(SBL_DObj* dobj, uint32_t value, uint32_t mask);
void SBL_DObjRemove(SBL_DObj* dobj);
void SBL_DObjRemoveAll(SBL_DObj* dobj);
void SBL_DObjAddAnim(SBL_DObj* dobj, const SBL_MatAnim* matanim, const SBL_ShapeAnimDObj* shapeanimdobj);
void SBL_DObjAddAnimAll(SBL_DObj* dobj, const SBL_MatAnim* matanim, const SBL_ShapeAnimDObj* shapeanimdobj);
void SBL_DObjReqAnim(SBL_DObj* dobj, float frame, uint32_t kinds);
void SBL_DObjReqAnimAll(SBL_DObj* dobj, float frame, uint32_t kinds);
void SBL_DObjReqAnimAllKinds(SBL_DObj* dobj, float frame);
void SBL_DObjRemoveAnim(SBL_DObj* dobj, uint32_t kinds);
void SBL_DObjRemoveAnimAll(SBL_DObj* dobj, uint32_t kinds);
void SBL_DObjAnim(SBL_DObj* dobj);
void SBL_DObjAnimAll(SBL_DObj* dobj);
void SBL_DObjResolveRefs(SBL_DObj* dobj, const SBL_DObjDesc* desc);
void SBL_DObjResolveRefsAll(SBL_DObj* dobj, const SBL_DObjDesc* desc);
void SBL_DObjCheckLink(SBL_DObj* dobj, SBL_MObj* mobj);
// Draws the chain's objects of one pass (1 opaque, 2 translucent, 4 texture edge).
void SBL_DObjDispPass(SBL_DObj* chain, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t dispflags);

// Checks the display objects of a joint from outside (an archive) before they
// are loaded: every value that drawing would stop the program on, and every
// index into a table. `known_joint` says whether a joint description is part of
// the model. False with one sentence naming `file`.
bool SBL_DObjCheckDesc(const SBL_DObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size);

// What joints use of their display objects: loading, binding, animating,
// drawing and releasing a list. A joint class may install other operations.
struct SBL_DObjListOps {
    SBL_DObj* (*load)(const SBL_DObjDesc* desc);
    void (*resolve)(SBL_DObj* list, const SBL_DObjDesc* desc);
    void (*release)(SBL_DObj* list);
    void (*add_anim)(SBL_DObj* list, const SBL_MatAnimJoint* matanim, const SBL_ShapeAnimJoint* shapeanim);
    void (*remove_anim)(SBL_DObj* list, uint32_t mask);
    void (*req_anim)(SBL_DObj* list, uint32_t mask, float frame);
    void (*anim)(SBL_DObj* list);
    // Draws the list's objects of one pass (pass 1 opaque, 2 translucent, 4 texture edge).
    void (*display)(SBL_DObj* list, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t render_flags);
};
// Null restores the display objects' own operations.
void SBL_DObjSetListOps(const SBL_DObjListOps* ops);
const SBL_DObjListOps* SBL_DObjGetListOps();
