#pragma once
// The two material classes of model slots: custom_sbl_mobj0 remembers the slot
// whose joint tree was being built when it loaded; custom_sbl_mobj1 adds the
// slot's shading stage (multiply, add or subtract its shade colour) behind the
// material's own colour. Main thread only.
#include "game/sbl/mobj.h"

struct ModelSlot;

struct ModelMObj {
    SBL_MObj base;
    ModelSlot* slot;
};

extern SBL_MObjInfo customMObj0;
extern SBL_MObjInfo customMObj1;

// The slot a material remembers; NULL for a plain material or no slot.
ModelSlot* model_mobj_slot(SBL_MObj* mobj);
