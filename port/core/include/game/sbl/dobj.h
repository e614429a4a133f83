#pragma once
// What joints need of their display objects: loading, binding, animating,
// drawing and releasing a list. The display-object module installs these
// operations; until then joints carry no display objects. Main thread only.
#include <cstdint>

#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

struct SBL_DObj;
struct SBL_JObj;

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
void SBL_DObjSetListOps(const SBL_DObjListOps* ops);
const SBL_DObjListOps* SBL_DObjGetListOps();
