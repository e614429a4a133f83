// Model materials and their shading stage. Main thread only.
#include "port/core/src/game/model/model_materials.h"

#include "game/sbl/texp.h"
#include "port/core/src/game/model/model_slots.h"

namespace {

// Ties materials to the model slot under construction and gives them an extra colour stage driven
// by that slot. Loading through customMObj0 stores the slot in the material; customMObj1 builds on
// that class and extends the stage building. The stage reads the slot's applied shade, not the
// requested one, so those values must be written before the material is compiled.
constexpr const char* kLibrary = "custom_class_library";
constexpr uint8_t kTevAdd = 0;
constexpr uint8_t kTevSub = 1;
constexpr uint8_t kNoChannel = 255;
constexpr uint32_t kNoShade = 4;

// The slot is stored once the base load has reported success with 0. It is whichever slot is being
// built at that moment.
int load0(SBL_MObj* m, const SBL_MObjDesc* desc) {
    const int r = sblMObj.load(m, desc);
    if (r == 0) reinterpret_cast<ModelMObj*>(m)->slot = model_slot_building();
    return r;
}

SBL_TExp* make_texp1(SBL_MObj* m, SBL_TObj* chain, SBL_TExp** list) {
    SBL_TExp* c = customMObj0.make_texp(m, chain, list);
    ModelSlot* s = reinterpret_cast<ModelMObj*>(m)->slot;
    if (s == nullptr) return c;
    const uint32_t mode = (s->flags >> kModelAppliedShadeShift) & 7u;
    if (mode == kNoShade) return c;
    SBL_TExp* k = SBL_TExpNewConst(s->applied_shade_colour, SBL_TE_RGB, 0, list);
    SBL_TExp* t = SBL_TExpNewTev(list);
    SBL_TExpSetStageOrder(t, nullptr, kNoChannel);
    // The stage gives d plus or minus a mix of a and b weighted by c. Modes 2 and 3 both subtract
    // a from d, so swapping the inputs turns C - S into S - C; modes 5 to 7 fall to the default
    // and pass C on.
    SBL_TExpSetColorOp(t, (mode == 2 || mode == 3) ? kTevSub : kTevAdd, 0, 0, true);
    SBL_TExpSetAlphaOp(t, kTevAdd, 0, 0, true);
    const uint8_t z = SBL_TE_0, rgb = SBL_TE_RGB;
    switch (mode) {
        case 0: SBL_TExpSetColorIn(t, z, nullptr, rgb, c, rgb, k, z, nullptr); break;       // C x S
        case 1: SBL_TExpSetColorIn(t, rgb, c, z, nullptr, z, nullptr, rgb, k); break;       // C + S
        case 2: SBL_TExpSetColorIn(t, rgb, k, z, nullptr, z, nullptr, rgb, c); break;       // C - S
        case 3: SBL_TExpSetColorIn(t, rgb, c, z, nullptr, z, nullptr, rgb, k); break;       // S - C
        default: SBL_TExpSetColorIn(t, z, nullptr, z, nullptr, z, nullptr, rgb, c); break;  // C
    }
    SBL_TExpSetAlphaIn(t, z, nullptr, z, nullptr, z, nullptr, SBL_TE_A, c);
    return t;
}

void register0() {
    SBL_ClassInit(&customMObj0.base, &sblMObj.base, kLibrary, "custom_sbl_mobj0", sizeof(SBL_MObjInfo),
                  sizeof(ModelMObj));
    customMObj0.load = load0;
}

void register1() {
    SBL_ClassInit(&customMObj1.base, &customMObj0.base, kLibrary, "custom_sbl_mobj1", sizeof(SBL_MObjInfo),
                  sizeof(ModelMObj));
    customMObj1.make_texp = make_texp1;
}

}  // namespace

SBL_MObjInfo customMObj0 = {{{register0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                             nullptr, nullptr, nullptr, nullptr, nullptr},
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
SBL_MObjInfo customMObj1 = {{{register1, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                             nullptr, nullptr, nullptr, nullptr, nullptr},
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

ModelSlot* model_mobj_slot(SBL_MObj* m) {
    // The class test must come before the cast, since a material of another class has no slot
    // field behind its base.
    if (m == nullptr || !SBL_ObjIsInstanceOf(m, &customMObj0.base)) return nullptr;
    return reinterpret_cast<ModelMObj*>(m)->slot;
}
