// Display objects: one material over a chain of shapes, classified into a
// drawing pass when loaded, and the joints' operations on their chains.
// Main thread only.
#include "game/sbl/dobj.h"

#include <cstdio>

#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tobj.h"
#include "platform/gx/blend_modes.h"

namespace {

// Builds display objects from descriptions, animates and draws them, and checks descriptions
// before they are loaded. Loading, drawing and the value callback go through the class record each
// object points to, so a derived class can replace them, while the public functions handle null
// objects and walk the chains. The class used for new objects and the operations table given to
// joints are two replaceable globals that fall back to the ones defined here. SBL_DObjCheckDesc
// belongs before SBL_DObjLoadDesc: loading follows the description's links without a limit and
// panics on a blending combination that the check reports as a message.
constexpr const char* kFile = "port/core/src/sysbase/baselib/dobj.cpp";
// The pass bits dobj_load replaces as a group, so that an object with a material ends up with
// exactly one of them.
constexpr uint32_t kKindBits = DOBJ_OPAQUE | DOBJ_TRANSLUCENT | DOBJ_CUTOUT;

// Null means sblDObj. The record is borrowed, so dobj_forget has to clear this pointer when that
// class goes away.
SBL_DObjInfo* g_default_class = nullptr;
const SBL_DObjListOps* g_list_ops = nullptr;

// The cast relies on the class record of every display object beginning with the layout of
// SBL_DObjInfo; the descendant assertion in SBL_DObjSetDefaultClass guards this for replaced
// classes.
SBL_DObjInfo* info_of(SBL_DObj* d) { return reinterpret_cast<SBL_DObjInfo*>(d->class_info); }

// Gives up what the object holds, then passes it to the parent class, which must come last because
// the fields are still written before it. The next link is not followed: SBL_DObjRemoveAll ends
// the rest of a chain.
void dobj_release(void* object) {
    auto* d = static_cast<SBL_DObj*>(object);
    SBL_MObjRemove(d->mobj);
    d->mobj = nullptr;
    SBL_PObjRemoveAll(d->pobj);
    d->pobj = nullptr;
    SBL_AObjRemove(d->aobj);
    d->aobj = nullptr;
    sblClass.release(object);
}

void dobj_forget(SBL_ClassInfo* info) {
    // Without this, SBL_DObjAlloc would go on creating objects from a forgotten class; with null
    // it returns to sblDObj.
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    sblClass.forget(info);
}

int dobj_load(SBL_DObj* d, const SBL_DObjDesc* desc) {
    // Loads the rest of the chain first, by recursion through each object's own class, so the
    // depth grows with the chain and a looping description would never finish.
    d->next = SBL_DObjLoadDesc(desc->next);
    d->mobj = SBL_MObjLoadDesc(desc->mobjdesc);
    d->pobj = SBL_PObjLoadDesc(desc->pobjdesc);
    if (d->mobj != nullptr) {
        // The pass follows from two bits of the loaded material: neither gives opaque, blending
        // alone gives cutout, and blending without depth writes gives translucent. Depth writes
        // off without blending has no pass and panics.
        const uint32_t mode = d->mobj->rendermode;
        uint32_t kind;
        switch (mode & (MOBJ_NO_ZWRITE | MOBJ_BLEND)) {
            case 0: kind = DOBJ_OPAQUE; break;
            case MOBJ_BLEND: kind = DOBJ_CUTOUT; break;
            case MOBJ_NO_ZWRITE | MOBJ_BLEND: kind = DOBJ_TRANSLUCENT; break;
            default:
                std::printf("mobj has unexpected blending flags (0x%x).", mode);
                SBL_Panic(kFile, __LINE__, "");
        }
        // Other flags, such as DOBJ_HIDDEN, survive. An object without a material skips this and
        // keeps whatever pass bits it had.
        d->flags = (d->flags & ~kKindBits) | kind;
    }
    return 0;
}

void dobj_disp(SBL_DObj* d, const Mtx view, const Mtx modelview, uint32_t dispflags) {
    // The same condition guards setup and unset, so they stay paired around the shapes. In a
    // geometry-only draw, or without a material, the shapes are drawn with whatever material state
    // is already current.
    const bool geometry_only = (dispflags & SBL_DISP_GEOMETRY_ONLY) != 0;
    if (!geometry_only && d->mobj != nullptr) SBL_MObjSetup(d->mobj, dispflags);
    for (SBL_PObj* p = d->pobj; p != nullptr; p = p->next) {
        reinterpret_cast<SBL_PObjInfo*>(p->class_info)->disp(p, view, modelview, dispflags);
    }
    if (!geometry_only && d->mobj != nullptr) SBL_MObjUnset(d->mobj, dispflags);
}

void register_dobj() {
    // The class must be initialised before the assignments below, which put this file's functions
    // into its slots. Release and forget then call the parent's versions themselves.
    SBL_ClassInit(&sblDObj.base, &sblClass, kSblLibraryName, "sbl_dobj", sizeof(SBL_DObjInfo), sizeof(SBL_DObj));
    sblDObj.base.release = dobj_release;
    sblDObj.base.forget = dobj_forget;
    sblDObj.disp = dobj_disp;
    sblDObj.load = dobj_load;
    // With no value callback, SBL_DObjAnim passes null for plain display objects; a derived class
    // may fill this slot.
    sblDObj.update = nullptr;
}

// The joints' operations on their chains.
SBL_DObj* list_load(const SBL_DObjDesc* desc) { return SBL_DObjLoadDesc(desc); }
void list_resolve(SBL_DObj* list, const SBL_DObjDesc* desc) { SBL_DObjResolveRefsAll(list, desc); }
void list_release(SBL_DObj* list) { SBL_DObjRemoveAll(list); }
void list_add_anim(SBL_DObj* list, const SBL_MatAnimJoint* matanim, const SBL_ShapeAnimJoint* shapeanim) {
    // Either animation may be missing on its own; the other is still handed on from the head of
    // its list.
    SBL_DObjAddAnimAll(list, matanim != nullptr ? matanim->matanim : nullptr,
                       shapeanim != nullptr ? shapeanim->shapeanimdobj : nullptr);
}
void list_remove_anim(SBL_DObj* list, uint32_t mask) { SBL_DObjRemoveAnimAll(list, mask); }
// The table takes the mask before the frame, the chain function the frame before the kinds, so the
// two swap places here.
void list_req_anim(SBL_DObj* list, uint32_t mask, float frame) { SBL_DObjReqAnimAll(list, frame, mask); }
void list_anim(SBL_DObj* list) { SBL_DObjAnimAll(list); }

// The entries are matched to SBL_DObjListOps by position, so their order must follow that struct.
const SBL_DObjListOps kOwnListOps = {list_load,        list_resolve,  list_release, list_add_anim,
                                     list_remove_anim, list_req_anim, list_anim,    SBL_DObjDispPass};

// The most TEV records a material's expression can take before simplification:
// the base colour, the lit and specular stages, the last joining stage, and for
// each mapped texture layer its blending stage and its own stage (`stages`),
// plus the auxiliary stages that pass TEV colour registers into them
// (`records`). The compile stops the program beyond 16 stages or 32 records.
constexpr uint32_t kMaxLayersInChain = 256;  // the texture check refuses longer chains

struct StageBound {
    uint32_t stages = 2;  // the base colour and the last joining stage
    uint32_t records = 2;
};

// For example, a lit and specular material with eight plain layers counts 2 + 2 + 3 + 8 = 15
// stages, which fits in 16; a bump layer among them raises it to 17 and SBL_DObjCheckDesc refuses
// the material. The description must not be null.
StageBound material_stage_bound(const SBL_MObjDesc* m) {
    StageBound b;
    const uint32_t base = (m->rendermode & MOBJ_LIT ? 2 : 0) + (m->rendermode & MOBJ_SPECULAR ? 3 : 0);
    b.stages += base;
    b.records += base;
    // A bump layer always takes a map, and its two extra stages follow the compiled ones.
    uint32_t n = 0;
    for (const SBL_TObjDesc* t = m->texdesc; t != nullptr && n < kMaxLayersInChain; t = t->next, ++n) {
        // Bump stages are counted once, however many bump layers follow. The bump flag on a toon
        // layer does not count, the same rule coords_problem uses.
        if ((t->blend_flags & TOBJ_BUMP) && (t->blend_flags & TOBJ_COORD_MASK) != TOBJ_COORD_TOON) {
            b.stages += 2;
            break;
        }
    }
    uint32_t layers = 0;
    for (const SBL_TObjDesc* t = m->texdesc; t != nullptr && layers < 8; t = t->next, ++layers) {
        // A layer has its own stage only if one of the top two bits of active is set; the lower of
        // them turns on the colour inputs below, the upper the alpha inputs.
        const bool own = t->tev != nullptr && (t->tev->active & 0xC0000000u);
        b.stages += own ? 2 : 1;
        b.records += own ? 2 : 1;
        if (!own) continue;
        const uint8_t colour[4] = {t->tev->color_a, t->tev->color_b, t->tev->color_c, t->tev->color_d};
        const uint8_t alpha[4] = {t->tev->alpha_a, t->tev->alpha_b, t->tev->alpha_c, t->tev->alpha_d};
        // Each matching input adds a record but no stage. With both bits set, two matching colour
        // inputs and one matching alpha input, the layer counts 2 stages and 2 + 3 = 5 records.
        for (int i = 0; i < 4; ++i) {
            if ((t->tev->active & 0x40000000u) && colour[i] >= 133 && colour[i] <= 136) ++b.records;
            if ((t->tev->active & 0x80000000u) && (alpha[i] == 68 || alpha[i] == 69)) ++b.records;
        }
    }
    return b;
}

// Texture coordinate sources the coordinate generation takes: position, normal,
// binormal, tangent, the eight vertex coordinates and the two colours.
constexpr uint32_t kSourceBinormal = 2;
constexpr uint32_t kSourceTangent = 3;
constexpr uint32_t kSourceTex0 = 4;
constexpr uint32_t kSourceTex7 = 11;
constexpr uint32_t kSourceColour0 = 19;
constexpr uint32_t kSourceColour1 = 20;

// Why the layers of a material cannot take their coordinates from its shapes, or null.
const char* coords_problem(const SBL_TObjDesc* layers, const SBL_PObjDesc* shapes) {
    uint32_t n = 0;
    for (const SBL_TObjDesc* t = layers; t != nullptr && n < kMaxLayersInChain; t = t->next, ++n) {
        const uint32_t kind = t->blend_flags & TOBJ_COORD_MASK;
        if (kind == TOBJ_COORD_REFLECTION || kind == TOBJ_COORD_HILIGHT || kind == TOBJ_COORD_SHADOW) {
            // Such coordinates are generated without the bump map's second coordinate.
            if (t->blend_flags & TOBJ_BUMP) return "whose bump map is on reflection, highlight or shadow coordinates";
            // Generated coordinates do not use the layer's source, so the source checks below do
            // not apply.
            continue;
        }
        const uint32_t src = t->src;
        // Accepts 0 to 11, 19 and 20; the values 12 to 18 between them are refused.
        if (src > kSourceTex7 && src != kSourceColour0 && src != kSourceColour1)
            return "whose texture coordinates come from an unknown source";
        const bool bump = (t->blend_flags & TOBJ_BUMP) && kind != TOBJ_COORD_TOON;
        if ((bump || src == kSourceBinormal || src == kSourceTangent) && !SBL_PObjChainSends(shapes, GX_VA_NBT))
            return "that needs binormals and tangents its shape does not send";
        // Source 4 stands for the first vertex coordinate, so source 6 asks the shapes for
        // GX_VA_TEX0 + 2.
        if (src >= kSourceTex0 && src <= kSourceTex7 && !SBL_PObjChainSends(shapes, GX_VA_TEX0 + (src - kSourceTex0)))
            return "whose texture coordinates its shape does not send";
    }
    return nullptr;
}

}  // namespace

// Only the registration function is set at first; the slots stay null until register_dobj fills
// them.
SBL_DObjInfo sblDObj = {{{register_dobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr, nullptr};

// The table is kept by pointer and must outlive its use; null brings back kOwnListOps.
void SBL_DObjSetListOps(const SBL_DObjListOps* ops) { g_list_ops = ops; }
const SBL_DObjListOps* SBL_DObjGetListOps() { return g_list_ops != nullptr ? g_list_ops : &kOwnListOps; }

void SBL_DObjSetDefaultClass(SBL_DObjInfo* info) {
    // Null is allowed and restores sblDObj. Any other class must descend from it, because its
    // load, disp and update slots are read through SBL_DObjInfo.
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblDObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblDObj)");
    g_default_class = info;
}

SBL_DObj* SBL_DObjAlloc() {
    auto* dobj = static_cast<SBL_DObj*>(SBL_NewObject(g_default_class != nullptr ? &g_default_class->base : &sblDObj.base));
    SBL_ASSERT(kFile, dobj);
    return dobj;
}

SBL_DObj* SBL_DObjLoadDesc(const SBL_DObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_DObj* dobj = SBL_DObjAlloc();
    // The load of the object's class fills in the object and also loads the objects after it, so
    // this one call returns the head of a whole chain.
    info_of(dobj)->load(dobj, desc);
    return dobj;
}

uint32_t SBL_DObjGetFlags(const SBL_DObj* dobj) { return dobj != nullptr ? dobj->flags : 0; }
void SBL_DObjSetFlags(SBL_DObj* dobj, uint32_t bits) {
    if (dobj != nullptr) dobj->flags |= bits;
}
void SBL_DObjClearFlags(SBL_DObj* dobj, uint32_t bits) {
    if (dobj != nullptr) dobj->flags &= ~bits;
}
void SBL_DObjModifyFlags(SBL_DObj* dobj, uint32_t value, uint32_t mask) {
    // Bits of value outside mask are ignored: flags 0x0E with value 0x04 and mask 0x06 become
    // 0x0C.
    if (dobj != nullptr) dobj->flags = (dobj->flags & ~mask) | (value & mask);
}

// Leaves the neighbours alone, so a caller removing one object from a chain must relink it first.
void SBL_DObjRemove(SBL_DObj* dobj) {
    if (dobj != nullptr) SBL_ObjEnd(dobj);
}

void SBL_DObjRemoveAll(SBL_DObj* dobj) {
    while (dobj != nullptr) {
        // Read before the removal, since the object may not be touched afterwards.
        SBL_DObj* next = dobj->next;
        SBL_DObjRemove(dobj);
        dobj = next;
    }
}

void SBL_DObjAddAnim(SBL_DObj* dobj, const SBL_MatAnim* matanim, const SBL_ShapeAnimDObj* shapeanimdobj) {
    if (dobj == nullptr) return;
    if (shapeanimdobj != nullptr && shapeanimdobj->shapeanim != nullptr)
        SBL_PObjAddAnimAll(dobj->pobj, shapeanimdobj->shapeanim);
    if (matanim != nullptr) SBL_MObjAddAnim(dobj->mobj, matanim);
}

void SBL_DObjAddAnimAll(SBL_DObj* dobj, const SBL_MatAnim* matanim, const SBL_ShapeAnimDObj* shapeanimdobj) {
    // Objects and animations are paired by position. When a list runs out its pointer stays null,
    // so the remaining objects get nothing from it; surplus animations are ignored.
    for (; dobj != nullptr; dobj = dobj->next) {
        SBL_DObjAddAnim(dobj, matanim, shapeanimdobj);
        if (matanim != nullptr) matanim = matanim->next;
        if (shapeanimdobj != nullptr) shapeanimdobj = shapeanimdobj->next;
    }
}

void SBL_DObjReqAnim(SBL_DObj* dobj, float frame, uint32_t kinds) {
    if (dobj == nullptr) return;
    SBL_PObjReqAnimAll(dobj->pobj, frame, kinds);
    SBL_MObjReqAnim(dobj->mobj, frame, kinds);
}

void SBL_DObjReqAnimAll(SBL_DObj* dobj, float frame, uint32_t kinds) {
    for (; dobj != nullptr; dobj = dobj->next) SBL_DObjReqAnim(dobj, frame, kinds);
}

void SBL_DObjReqAnimAllKinds(SBL_DObj* dobj, float frame) { SBL_DObjReqAnimAll(dobj, frame, 0xFF); }

void SBL_DObjRemoveAnim(SBL_DObj* dobj, uint32_t kinds) {
    if (dobj == nullptr) return;
    // This bit selects the object's own animation, while the full mask goes on to the shapes and
    // the material.
    if (kinds & 0x2) {
        SBL_AObjRemove(dobj->aobj);
        // Cleared so that dobj_release does not remove the same animation a second time.
        dobj->aobj = nullptr;
    }
    SBL_PObjRemoveAnimAll(dobj->pobj, kinds);
    SBL_MObjRemoveAnim(dobj->mobj, kinds);
}

void SBL_DObjRemoveAnimAll(SBL_DObj* dobj, uint32_t kinds) {
    for (; dobj != nullptr; dobj = dobj->next) SBL_DObjRemoveAnim(dobj, kinds);
}

void SBL_DObjAnim(SBL_DObj* dobj) {
    if (dobj == nullptr) return;
    // Without a value callback the own animation still runs: its frame advances and it ends.
    SBL_AObjInterpretAnim(dobj->aobj, dobj, info_of(dobj)->update);
    SBL_PObjAnimAll(dobj->pobj);
    SBL_MObjAnim(dobj->mobj);
}

void SBL_DObjAnimAll(SBL_DObj* dobj) {
    for (; dobj != nullptr; dobj = dobj->next) SBL_DObjAnim(dobj);
}

void SBL_DObjResolveRefs(SBL_DObj* dobj, const SBL_DObjDesc* desc) {
    if (dobj != nullptr && desc != nullptr) SBL_PObjResolveRefsAll(dobj->pobj, desc->pobjdesc);
}

void SBL_DObjResolveRefsAll(SBL_DObj* dobj, const SBL_DObjDesc* desc) {
    // Pairs by position, so the description must be the one the chain was loaded from, with
    // neither reordered since; the walk stops at the shorter of the two.
    for (; dobj != nullptr && desc != nullptr; dobj = dobj->next, desc = desc->next) SBL_DObjResolveRefs(dobj, desc);
}

// The object itself must not be null. It must have at least one shape and hold exactly this
// material, compared by pointer.
void SBL_DObjCheckLink(SBL_DObj* dobj, SBL_MObj* mobj) {
    if (dobj->pobj == nullptr) SBL_Panic(kFile, __LINE__, "can not find specified pobj in link.\n");
    SBL_ASSERT(kFile, dobj->mobj == mobj);
}

void SBL_DObjDispPass(SBL_DObj* chain, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t dispflags) {
    SBL_PObjResetMtxMarks(nullptr, 0);
    // Pass bits sit one place below the matching object flags: pass 1 selects flag 0x2, pass 4
    // selects 0x8. Several bits may be given, and an object matching any of them is drawn once, in
    // chain order.
    const uint32_t select = pass << 1;
    for (SBL_DObj* d = chain; d != nullptr; d = d->next) {
        if ((d->flags & DOBJ_HIDDEN) || !(d->flags & select)) continue;
        info_of(d)->disp(d, view, modelview, dispflags);
    }
}

// Returns true for a null description. The message is written by the step that refuses, and the
// first problem ends the check.
bool SBL_DObjCheckDesc(const SBL_DObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size) {
    uint32_t n = 0;
    for (const SBL_DObjDesc* d = desc; d != nullptr; d = d->next) {
        // Up to 65536 objects pass; a longer chain is reported as a loop even if it would end.
        if (++n > 65536) {
            std::snprintf(message, message_size, "%s holds a display-object chain that loops.", file);
            return false;
        }
        if (const SBL_MObjDesc* m = d->mobjdesc; m != nullptr) {
            // The same combination that makes dobj_load panic.
            if ((m->rendermode & (MOBJ_NO_ZWRITE | MOBJ_BLEND)) == MOBJ_NO_ZWRITE) {
                std::snprintf(message, message_size, "%s holds a material with unexpected blending flags (0x%x).", file,
                              m->rendermode);
                return false;
            }
            // The logic operation matters only for this blend type. It is masked before the test,
            // but the message shows the stored value.
            if (const SBL_PEDesc* pe = m->pedesc;
                pe != nullptr && pe->blend_type == platform::gx::kBlendLogic &&
                !platform::gx::logic_op_drawable(pe->blend_logic_op & platform::gx::kLogicOpBits)) {
                std::snprintf(message, message_size, "%s holds a material with a logic operation that cannot be drawn (%u).",
                              file, pe->blend_logic_op);
                return false;
            }
            if (m->mat == nullptr) {
                std::snprintf(message, message_size, "%s holds a material without its colours.", file);
                return false;
            }
            // Comes before the stage count and the coordinate check, which both walk these layers.
            if (!SBL_TObjCheckDesc(m->texdesc, file, message, message_size)) return false;
            const StageBound bound = material_stage_bound(m);
            if (bound.stages > SBL_TEXP_MAX_STAGES || bound.records > SBL_TEXP_MAX_NUM) {
                std::snprintf(message, message_size, "%s holds a material with more TEV stages than the hardware has.",
                              file);
                return false;
            }
        }
        if (!SBL_PObjCheckDesc(d->pobjdesc, known_joint, context, file, message, message_size)) return false;
        if (d->mobjdesc != nullptr) {
            // Runs after the shapes have been checked, because it looks through their chain for
            // the vertex data the layers need.
            if (const char* problem = coords_problem(d->mobjdesc->texdesc, d->pobjdesc)) {
                std::snprintf(message, message_size, "%s holds a texture layer %s.", file, problem);
                return false;
            }
        }
    }
    return true;
}
