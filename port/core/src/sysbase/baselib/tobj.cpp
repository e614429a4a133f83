// Texture layers of materials: loading, texture maps, coordinates and matrices
// for a chain, the GX texture, palette and coordinate set-up of each draw, the
// layer's TEV stage, and texture animation. Main thread only.
#include "game/sbl/tobj.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/aobj.h"
#include "game/sbl/cobj.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/tev.h"
#include "game/sbl/video.h"
#include "platform/gx/post_tex_mtx.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/tobj.cpp";
// Lies among the regular texture matrices, just below GX_IDENTITY (60), because the bump layer's
// coordinate is transformed in the first pass. The other mapped layers use post matrices from 64
// up, so the two ranges do not collide.
constexpr uint32_t kBumpMtx = 57;
// Sizes the loaded-palette table of SBL_TObjSetup. SBL_TObjAssignResources stops when more than 8
// texture maps are handed out, and a mapped layer adds at most one palette.
constexpr uint32_t kMaxPalettesPerSetup = 8;

// Null stands for sblTObj itself.
SBL_TObjInfo* g_default_class = nullptr;
// Chain of the latest SBL_TObjSetup, borrowed and not owned. SBL_TObjFindByKind starts from it
// when given no layer, so it has to be cleared before that chain is freed.
SBL_TObj* g_current_chain = nullptr;

// The cast relies on the class info being the leading member of SBL_TObjInfo, and on the object's
// class descending from sblTObj, which SBL_TObjSetDefaultClass enforces.
SBL_TObjInfo* info_of(SBL_TObj* t) { return reinterpret_cast<SBL_TObjInfo*>(t->obj.class_info); }
// The coordinate kind is a small number stored in the flags, not a set of bits: compare it with
// ==.
uint32_t kind_of(const SBL_TObj* t) { return t->flags & TOBJ_COORD_MASK; }
bool is_palette_format(uint32_t format) { return format >= 8 && format <= 10; }
bool is_known_format(uint32_t format) { return format <= 6 || format == 14 || is_palette_format(format); }

// Bytes the GPU reads of an image: every level down to maxLOD when mipmapped.
uint64_t image_bytes(const SBL_ImageDesc& image) {
    // A negative, NaN or too large maxLOD falls back to 10, which also keeps the cast to an
    // integer defined. A maxLOD of 3.7 truncates to 3 and so counts 4 levels, the base one
    // included.
    const float max_lod = image.maxLOD >= 0.0f && image.maxLOD < 11.0f ? image.maxLOD : 10.0f;
    const auto levels = static_cast<uint8_t>(image.mipmap ? static_cast<uint32_t>(max_lod) + 1 : 1);
    return GXComputeTexDataSize(image.width, image.height, image.format, image.mipmap != 0, levels);
}

// The layer owns both the table and the descriptors in it. The size handed back must equal the one
// SBL_TObjAddAnim allocated, which has one extra slot for the closing null. Null entries are
// accepted, and clearing the pointer and count makes a second call do nothing.
void free_tluttbl(SBL_TObj* t) {
    if (t->tluttbl == nullptr) return;
    for (uint32_t i = 0; i < t->n_tluttbl; ++i) SBL_TObjFreeTlutDesc(t->tluttbl[i]);
    SBL_SizeClassFree(t->tluttbl, static_cast<int32_t>((t->n_tluttbl + 1u) * sizeof(SBL_TlutDesc*)));
    t->tluttbl = nullptr;
    t->n_tluttbl = 0;
}

// The base class initialises first. The id 0xFFFF then marks a layer that has not been loaded,
// until tobj_load stores the descriptor's id.
int tobj_init(void* object) {
    const int result = sblObj.init(object);
    static_cast<SBL_TObj*>(object)->id = 0xFFFF;
    return result;
}

// Frees what the layer owns: its animation object, the copies of its palette and TEV descriptors,
// and the animation's palette table. The image, LOD descriptor and image table are borrowed and
// must outlive the layer. `next` is not followed; SBL_TObjRemoveAll walks the chain. The base
// release comes last, since the fields are still read before it.
void tobj_release(void* object) {
    auto* t = static_cast<SBL_TObj*>(object);
    SBL_AObjRemove(t->aobj);
    t->aobj = nullptr;
    SBL_TObjFreeTlutDesc(t->tlutdesc);
    t->tlutdesc = nullptr;
    SBL_TObjFreeTevDesc(t->tev);
    t->tev = nullptr;
    free_tluttbl(t);
    sblObj.release(object);
}

// Drops the file's pointers that depend on the class going away. A forgotten default class makes
// SBL_TObjAlloc fall back to sblTObj instead of using a stale pointer.
void tobj_forget(SBL_ClassInfo* info) {
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    if (info == &sblTObj.base) g_current_chain = nullptr;
    sblObj.forget(info);
}

int tobj_load(SBL_TObj* t, const SBL_TObjDesc* desc) {
    // Loads the rest of the chain first through SBL_TObjLoadDesc, which calls back into this hook,
    // so the recursion is as deep as the chain is long and a looping chain would not end.
    // SBL_TObjCheckDesc refuses chains of more than 256 layers.
    t->next = SBL_TObjLoadDesc(desc->next);
    t->id = static_cast<uint16_t>(desc->id);
    t->src = desc->src;
    t->mtxid = GX_IDENTITY;
    t->rotate = {desc->rotate.x, desc->rotate.y, desc->rotate.z};
    t->scale = {desc->scale.x, desc->scale.y, desc->scale.z};
    t->translate = {desc->translate.x, desc->translate.y, desc->translate.z};
    t->wrap_s = desc->wrap_s;
    t->wrap_t = desc->wrap_t;
    t->repeat_s = desc->repeat_s;
    t->repeat_t = desc->repeat_t;
    t->flags = desc->blend_flags;
    t->blending = desc->blending;
    t->magFilt = desc->magFilt;
    t->imagedesc = desc->imagedesc;
    // Copied rather than shared, because SBL_TObjSetup writes the assigned palette name into the
    // descriptor.
    t->tlutdesc = SBL_TObjDupTlutDesc(desc->tlutdesc);
    // Shared with the descriptor: track 11 of tobj_update writes the LOD bias through this
    // pointer.
    t->lod = desc->lod;
    t->aobj = nullptr;
    // Has to follow the assignment of the flags above, which would wipe the bit. It makes the
    // first SBL_TObjSetupMtx build the matrix.
    t->flags |= TOBJ_MTX_DIRTY;
    // Selects tlutdesc rather than an entry of an animation's palette table.
    t->tlut_index = kTObjOwnPalette;
    // A private copy, so that the colour tracks 12 to 23 change this layer and leave the loaded
    // descriptor as it was.
    t->tev = SBL_TObjDupTevDesc(desc->tev);
    SBL_RequestInvalidate(0x2);
    return 0;
}

// Builds scale · rotation · translation, so a coordinate is moved first, then turned, then scaled.
// The layer's placement is undone rather than applied: x and y of the translation and the z angle
// are negated, and the scale divides. With repeat_s 2 and scale.x 0.5, s is multiplied by 4.
void tobj_make_mtx(SBL_TObj* tobj) {
    // Zero repeats would divide by zero below. SBL_TObjCheckDesc refuses them in advance, except
    // for toon layers, for which SBL_TObjSetupMtx never calls this.
    SBL_ASSERT(kFile, tobj->repeat_s && tobj->repeat_t);
    // Wrap mode 2 is GX's mirrored repeat, which needs a shift of one whole image in t. With
    // scale.y 1 and repeat_t 2, k is 0.5; the later scaling by repeat_t / scale.y = 2 turns it
    // into exactly 1 when there is no rotation.
    const float k = tobj->wrap_t == 2 ? tobj->scale.y / tobj->repeat_t : 0.0f;
    Mtx tr, rot, sc, tmp;
    MtxTranslation(tr, -tobj->translate.x, -(tobj->translate.y + k), tobj->translate.z);
    const Vec angles = {tobj->rotate.x, tobj->rotate.y, -tobj->rotate.z};
    SBL_MtxFromEuler(rot, &angles);
    // An animated scale may pass through zero. The axis then collapses to a single coordinate
    // instead of filling the matrix with infinities.
    auto ratio = [](float repeat, float scale) { return std::fabs(scale) < 1e-10f ? 0.0f : repeat / scale; };
    MtxScaling(sc, ratio(tobj->repeat_s, tobj->scale.x), ratio(tobj->repeat_t, tobj->scale.y),
               std::fabs(tobj->scale.z) < 1e-10f ? 0.0f : tobj->scale.z);
    MtxConcat34(rot, tr, tmp);
    MtxConcat34(sc, tmp, tobj->mtx);
}

// The (expression, selection) pair of an input.
struct In {
    // Null when sel names a fixed input, such as SBL_TE_0 or SBL_TE_1, that needs no expression.
    SBL_TExp* exp;
    uint8_t sel;
};

// Adds a stage that does nothing but output the constant: a, b and c are zero and the constant
// sits in d. The layer's tev0 and tev1 colours reach the main stage through such a stage, while
// konst is used as a constant directly. Just one half, alpha or colour, is set, so the caller must
// read the matching output.
SBL_TExp* aux_stage(SBL_TObj* t, SBL_TExp* cnst, bool alpha, SBL_TExp** list) {
    SBL_TExp* s = SBL_TExpNewTev(list);
    SBL_TExpSetStageOrder(s, t, GX_COLOR_NULL);
    if (alpha) {
        SBL_TExpSetAlphaOp(s, 0, 0, 0, true);
        SBL_TExpSetAlphaIn(s, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_X, cnst);
    } else {
        SBL_TExpSetColorOp(s, 0, 0, 0, true);
        // A constant is selected by its own component kind, so that an RGB constant stays a colour
        // while a single byte is spread over the channels.
        SBL_TExpSetColorIn(s, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr,
                           SBL_TExpGetType(cnst) == SBL_TE_CNST ? cnst->cnst.comp : SBL_TE_X, cnst);
    }
    return s;
}

// Translates a colour input code of the layer's TEV descriptor into an expression and its
// selection. It may append constants and helper stages to the list, so calling it twice for the
// same code adds them twice. Codes outside the switch stop the program; colour_code_known lists
// the accepted ones.
In colour_code(SBL_TObj* t, uint8_t code, SBL_TExp** list) {
    SBL_TObjTevDesc* d = t->tev;
    switch (code) {
        case 8: return {SBL_TEXP_TEX, SBL_TE_RGB};
        case 9: return {SBL_TEXP_TEX, SBL_TE_A};
        case 12: return {nullptr, SBL_TE_1};
        case 13: return {nullptr, SBL_TE_4_8};
        case 15: return {nullptr, SBL_TE_0};
        case 128: return {SBL_TExpNewConst(&d->konst, SBL_TE_RGB, 0, list), SBL_TE_RGB};
        // Picks a byte of konst by its distance from r, so r, g, b and a must stay adjacent and in
        // this order: code 131 is r + 2, the blue byte.
        case 129: case 130: case 131: case 132:
            return {SBL_TExpNewConst(&d->konst.r + (code - 129), SBL_TE_X, 0, list), SBL_TE_X};
        case 133: return {aux_stage(t, SBL_TExpNewConst(&d->tev0, SBL_TE_RGB, 0, list), false, list), SBL_TE_RGB};
        case 135: return {aux_stage(t, SBL_TExpNewConst(&d->tev1, SBL_TE_RGB, 0, list), false, list), SBL_TE_RGB};
        // Codes 134 and 136 are single alpha bytes used as a colour. They still go through the
        // colour half of a helper stage, which is why the RGB output is read.
        case 134: return {aux_stage(t, SBL_TExpNewConst(&d->tev0.a, SBL_TE_X, 0, list), false, list), SBL_TE_RGB};
        case 136: return {aux_stage(t, SBL_TExpNewConst(&d->tev1.a, SBL_TE_X, 0, list), false, list), SBL_TE_RGB};
        default: SBL_AssertFailed(kFile, __LINE__, "0");
    }
}

// Alpha counterpart of colour_code, with its own numbering: 64 to 67 pick konst r, g, b or a, so
// 66 is the blue byte. Codes 68 and 69 set up the alpha half of a helper stage and therefore read
// its A output.
In alpha_code(SBL_TObj* t, uint8_t code, SBL_TExp** list) {
    SBL_TObjTevDesc* d = t->tev;
    switch (code) {
        case 4: return {SBL_TEXP_TEX, SBL_TE_A};
        case 7: return {nullptr, SBL_TE_0};
        case 64: case 65: case 66: case 67:
            return {SBL_TExpNewConst(&d->konst.r + (code - 64), SBL_TE_X, 0, list), SBL_TE_X};
        case 68: return {aux_stage(t, SBL_TExpNewConst(&d->tev0.a, SBL_TE_X, 0, list), true, list), SBL_TE_A};
        case 69: return {aux_stage(t, SBL_TExpNewConst(&d->tev1.a, SBL_TE_X, 0, list), true, list), SBL_TE_A};
        default: SBL_AssertFailed(kFile, __LINE__, "0");
    }
}

// Must accept exactly the cases of colour_code. A code accepted here but missing there would pass
// SBL_TObjCheckDesc and stop the program while the material is built.
bool colour_code_known(uint8_t code) { return code == 8 || code == 9 || code == 12 || code == 13 || code == 15 || (code >= 128 && code <= 136); }
// Must likewise stay in step with the cases of alpha_code.
bool alpha_code_known(uint8_t code) { return code == 4 || code == 7 || (code >= 64 && code <= 69); }

// Chains one layer onto the expressions built so far. An optional first stage computes the layer's
// own colour or alpha from its TEV descriptor; a second stage blends that result with the incoming
// `*colour` and `*alpha`, which are then replaced by this stage for the next layer.
void tobj_make_texp(SBL_TObj* t, uint32_t, uint32_t done, SBL_TExp** colour, SBL_TExp** alpha, SBL_TExp** list) {
    In tex = {SBL_TEXP_TEX, SBL_TE_RGB};
    In texa = {SBL_TEXP_TEX, SBL_TE_A};
    // Bit 0x40000000 enables the descriptor's colour half and 0x80000000 its alpha half. The half
    // that is off keeps reading the plain texture, so one stage can alter the colour while the
    // texture's alpha goes on unchanged.
    if (t->tev != nullptr && (t->tev->active & 0xC0000000u)) {
        SBL_TObjTevDesc* d = t->tev;
        SBL_TExp* s = SBL_TExpNewTev(list);
        SBL_TExpSetStageOrder(s, t, GX_COLOR_NULL);
        if (d->active & 0x40000000u) {
            const In a = colour_code(t, d->color_a, list), b = colour_code(t, d->color_b, list),
                     c = colour_code(t, d->color_c, list), dd = colour_code(t, d->color_d, list);
            SBL_TExpSetColorOp(s, d->color_op, d->color_bias, d->color_scale, d->color_clamp != 0);
            SBL_TExpSetColorIn(s, a.sel, a.exp, b.sel, b.exp, c.sel, c.exp, dd.sel, dd.exp);
            tex = {s, SBL_TE_RGB};
        }
        if (d->active & 0x80000000u) {
            const In a = alpha_code(t, d->alpha_a, list), b = alpha_code(t, d->alpha_b, list),
                     c = alpha_code(t, d->alpha_c, list), dd = alpha_code(t, d->alpha_d, list);
            SBL_TExpSetAlphaOp(s, d->alpha_op, d->alpha_bias, d->alpha_scale, d->alpha_clamp != 0);
            SBL_TExpSetAlphaIn(s, a.sel, a.exp, b.sel, b.exp, c.sel, c.exp, dd.sel, dd.exp);
            texa = {s, SBL_TE_A};
        }
    }
    SBL_TExp* blend = SBL_TExpNewConst(&t->blending, SBL_TE_X, 3, list);
    SBL_TExp* s = SBL_TExpNewTev(list);
    SBL_TExpSetStageOrder(s, t, GX_COLOR_NULL);
    SBL_TExp* prev_c = *colour;
    SBL_TExp* prev_a = *alpha;
    const In zero = {nullptr, SBL_TE_0};
    const In pc = {prev_c, SBL_TE_RGB};
    const In bl = {blend, SBL_TE_X};
    // d + (1 - c)·a + c·b, or d − that for the subtracting kinds.
    In ca = zero, cb = zero, cc = zero, cd = zero;
    uint8_t op = 0;
    // Kinds 0 and 6 pass the earlier colour on, 1 to 3 mix by texture alpha, texture colour or the
    // blending weight, 4 multiplies, 5 replaces, 7 adds and 8 subtracts the texture. Kind 3 with
    // weight 0.25, earlier colour 0.8 and texture 0.4 gives 0.75 · 0.8 + 0.25 · 0.4 = 0.7.
    switch ((t->flags >> TOBJ_COLORMAP_SHIFT) & 0xF) {
        case 0: case 6: cd = pc; break;
        case 1: ca = pc; cb = tex; cc = texa; break;
        case 2: ca = pc; cb = tex; cc = tex; break;
        case 3: ca = pc; cb = tex; cc = bl; break;
        case 4: cb = tex; cc = pc; break;
        case 5: cd = tex; break;
        case 7: ca = pc; cd = tex; break;
        case 8: ca = tex; cd = pc; op = 1; break;
        default: SBL_AssertFailed(kFile, __LINE__, "0");
    }
    SBL_TExpSetColorOp(s, op, 0, 0, true);
    SBL_TExpSetColorIn(s, ca.sel, ca.exp, cb.sel, cb.exp, cc.sel, cc.exp, cd.sel, cd.exp);
    *colour = s;
    // When `done` already holds one of the layer's light-map bits, only the colour is blended and
    // `*alpha` keeps the earlier expression. A layer that takes part in several light passes thus
    // affects alpha once.
    if ((done & t->flags & TOBJ_LIGHTMAP_MASK) != 0) return;
    // SBL_TObjCheckDesc refuses this flag in loaded descriptors, so it is not expected here.
    if (t->flags & 0x800000u) SBL_AssertFailed(kFile, __LINE__, "0");
    const In pa = {prev_a, SBL_TE_A};
    const In ta = {texa.exp, SBL_TE_A};
    In aa = zero, ab = zero, ac = zero, ad = zero;
    op = 0;
    // The numbering differs from the colour kinds: here 3 multiplies, 4 replaces, 6 adds and 7
    // subtracts, while 0 and 5 pass the earlier alpha on. The inputs follow the same formula as
    // the colour half.
    switch ((t->flags >> TOBJ_ALPHAMAP_SHIFT) & 0x7) {
        case 0: case 5: ad = pa; break;
        case 1: aa = pa; ab = ta; ac = ta; break;
        case 2: aa = pa; ab = ta; ac = bl; break;
        case 3: ab = ta; ac = pa; break;
        case 4: ad = ta; break;
        case 6: aa = pa; ad = ta; break;
        case 7: aa = ta; ad = pa; op = 1; break;
        default: break;
    }
    SBL_TExpSetAlphaOp(s, op, 0, 0, true);
    SBL_TExpSetAlphaIn(s, aa.sel, aa.exp, ab.sel, ab.exp, ac.sel, ac.exp, ad.sel, ad.exp);
    *alpha = s;
}

// Receives one track value at a time from SBL_AObjInterpretAnim, by way of SBL_TObjAnim. `type`
// chooses the property. Values that cannot be used leave the property as it was.
void tobj_update(void* object, uint32_t type, const float* value) {
    auto* t = static_cast<SBL_TObj*>(object);
    const float v = *value;
    // Maps 0 to 1 onto a byte and truncates: 0.5 becomes 127. Nothing clamps the value, so colour
    // tracks are expected to stay within that range.
    auto byte = [v] { return static_cast<uint8_t>(sbl_trunc_int(v * 255.0f)); };
    switch (type) {
        case 1: {
            // Indexes outside the animation's image table are not used. An image
            // switch without a table only comes from a damaged or crafted archive:
            // it keeps the current image instead of stopping the game.
            if (t->imagetbl == nullptr || !(v >= 0.0f) || v >= static_cast<float>(t->n_imagetbl)) break;
            // The range test comes before this cast because converting a negative, NaN or
            // oversized float to an integer is undefined. The fraction is dropped: 2.9 selects
            // image 2.
            const auto i = static_cast<uint32_t>(v);
            if (t->imagetbl[i] != nullptr) t->imagedesc = t->imagetbl[i];
            break;
        }
        // The transform tracks just mark the matrix as stale, so several of them in one frame cost
        // a single rebuild at the next SBL_TObjSetupMtx.
        case 2: t->translate.x = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 3: t->translate.y = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 4: t->scale.x = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 5: t->scale.y = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 6: t->rotate.x = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 7: t->rotate.y = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 8: t->rotate.z = v; t->flags |= TOBJ_MTX_DIRTY; break;
        case 9: case 24: t->blending = v; break;
        case 10:
            // A palette without its data would be loaded from nowhere, and one from
            // kTObjOwnPalette on cannot be named by the index: they are passed over.
            if (t->tluttbl != nullptr && v >= 0.0f && v < static_cast<float>(std::min<uint32_t>(t->n_tluttbl, kTObjOwnPalette)) &&
                t->tluttbl[static_cast<uint32_t>(v)] != nullptr && t->tluttbl[static_cast<uint32_t>(v)]->lut != nullptr)
                t->tlut_index = static_cast<uint8_t>(v);
            break;
        case 11:
            if (t->lod != nullptr) t->lod->LODBias = v;
            break;
        default:
            // The twelve types follow the order of the byte table: type 17 is entry 5, the green
            // of tev0. A layer without a TEV descriptor ignores them.
            if (type >= 12 && type <= 23 && t->tev != nullptr) {
                uint8_t* bytes[12] = {&t->tev->konst.r, &t->tev->konst.g, &t->tev->konst.b, &t->tev->konst.a,
                                      &t->tev->tev0.r,  &t->tev->tev0.g,  &t->tev->tev0.b,  &t->tev->tev0.a,
                                      &t->tev->tev1.r,  &t->tev->tev1.g,  &t->tev->tev1.b,  &t->tev->tev1.a};
                *bytes[type - 12] = byte();
            }
            break;
    }
}

// The init, release and forget hooks set here stand in for those of sblObj, which is why the three
// functions call the base versions themselves.
void register_tobj() {
    SBL_ClassInit(&sblTObj.base, &sblObj, kSblLibraryName, "sbl_tobj", sizeof(SBL_TObjInfo), sizeof(SBL_TObj));
    sblTObj.base.init = tobj_init;
    sblTObj.base.release = tobj_release;
    sblTObj.base.forget = tobj_forget;
    sblTObj.make_mtx = tobj_make_mtx;
    sblTObj.load = tobj_load;
    sblTObj.make_texp = tobj_make_texp;
    sblTObj.update = tobj_update;
}

// Sends a matrix to GX and records the same load, so the recorded state cannot drift from what GX
// was given. `m` must hold 8 floats for two rows and 12 otherwise.
void load_tex_mtx(const float* m, uint32_t id, bool two_rows) {
    if (two_rows) {
        sbl_gx_trace("GXLoadTexMtxImm id %u 2x4 [%g %g %g %g | %g %g %g %g]", id, m[0], m[1], m[2], m[3], m[4], m[5],
                     m[6], m[7]);
    } else {
        sbl_gx_trace("GXLoadTexMtxImm id %u 3x4 [%g %g %g %g | %g %g %g %g | %g %g %g %g]", id, m[0], m[1], m[2], m[3],
                     m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
    }
    const uint32_t type = two_rows ? 1 : 0;
    GXLoadTexMtxImm(m, id, type);
    gx_record_post_tex_mtx(m, id, type);
}

void tex_coord_gen(uint32_t coord, uint32_t func, uint32_t src, uint32_t mtx, uint8_t norm, uint32_t post) {
    sbl_gx_trace("GXSetTexCoordGen2 coord %d type %d src %d mtx %u norm %d post %u", coord, func, src, mtx, norm, post);
    GXSetTexCoordGen2(coord, func, src, mtx, norm, post);
}

// Starts a hand-made TEV stage that leaves alpha alone: a, b and c are zero and d is the previous
// stage's alpha. The colour inputs are left to the caller. Each call takes the next stage number,
// so descriptors must be created in the order in which the stages are to run.
SBL_TevDesc extra_stage(uint32_t coord, uint32_t map) {
    SBL_TevDesc d{};
    d.kind = 1;
    d.stage = static_cast<uint8_t>(SBL_NextTevStage());
    d.coord = static_cast<uint8_t>(coord);
    d.map = static_cast<uint8_t>(map);
    d.chan = GX_COLOR_NULL;
    d.alpha_a = d.alpha_b = d.alpha_c = 7;
    d.alpha_d = 0;
    d.alpha_clamp = 1;
    return d;
}

}  // namespace

// Starts with nothing but the registration function; the hooks are null until register_tobj has
// run.
SBL_TObjInfo sblTObj = {{{register_tobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr, nullptr, nullptr};

void SBL_TObjNoteTexMtx(const float* mtx, uint32_t id, uint32_t type) { gx_record_post_tex_mtx(mtx, id, type); }

// Accepts sblTObj or a descendant, because new objects are used as SBL_TObj and their hooks are
// read through info_of. Null restores sblTObj as the default.
void SBL_TObjSetDefaultClass(SBL_TObjInfo* info) {
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblTObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblTObj)");
    g_default_class = info;
}
SBL_TObjInfo* SBL_TObjGetDefaultClass() { return g_default_class != nullptr ? g_default_class : &sblTObj; }

// Never returns null: a failed allocation stops the program, so callers need no check.
SBL_TObj* SBL_TObjAlloc() {
    auto* t = static_cast<SBL_TObj*>(SBL_NewObject(&SBL_TObjGetDefaultClass()->base));
    if (t == nullptr) SBL_AssertFailed(kFile, __LINE__, "new");
    return t;
}

// Creates the object from the default class and then loads it through that object's own hook, so a
// derived class can extend loading. A null descriptor gives null, which is what ends a chain.
SBL_TObj* SBL_TObjLoadDesc(const SBL_TObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_TObj* t = SBL_TObjAlloc();
    info_of(t)->load(t, desc);
    return t;
}

// Lets go of this layer alone. Its neighbours in the chain are not relinked, so the caller must
// unhook it first if the chain lives on.
void SBL_TObjRemove(SBL_TObj* tobj) {
    if (tobj != nullptr) SBL_ObjEnd(tobj);
}

void SBL_TObjRemoveAll(SBL_TObj* tobj) {
    while (tobj != nullptr) {
        // Read before the removal, which may free the layer and its `next` with it.
        SBL_TObj* next = tobj->next;
        SBL_TObjRemove(tobj);
        tobj = next;
    }
}

void SBL_TObjDestroy(SBL_TObj* tobj) {
    if (tobj != nullptr) SBL_CLASS_OF(tobj)->destroy(tobj);
}

SBL_TObj* SBL_TObjGetNext(SBL_TObj* tobj) { return tobj != nullptr ? tobj->next : nullptr; }

// Returns a zeroed descriptor, to be given back through SBL_TObjFreeTlutDesc, because the
// allocator is told the block's size again on release.
SBL_TlutDesc* SBL_TObjAllocTlutDesc() {
    auto* tlut = static_cast<SBL_TlutDesc*>(SBL_SizeClassAlloc(sizeof(SBL_TlutDesc)));
    SBL_ASSERT(kFile, tlut);
    std::memset(tlut, 0, sizeof(*tlut));
    return tlut;
}
// A shallow copy: the palette entries behind `lut` stay shared and must outlive the copy. Null
// gives null, so layers without a palette need no special case.
SBL_TlutDesc* SBL_TObjDupTlutDesc(const SBL_TlutDesc* src) {
    if (src == nullptr) return nullptr;
    SBL_TlutDesc* t = SBL_TObjAllocTlutDesc();
    *t = *src;
    return t;
}
void SBL_TObjFreeTlutDesc(SBL_TlutDesc* tlut) {
    if (tlut != nullptr) SBL_SizeClassFree(tlut, sizeof(SBL_TlutDesc));
}
SBL_TObjTevDesc* SBL_TObjAllocTevDesc() {
    auto* tev = static_cast<SBL_TObjTevDesc*>(SBL_SizeClassAlloc(sizeof(SBL_TObjTevDesc)));
    SBL_ASSERT(kFile, tev);
    std::memset(tev, 0, sizeof(*tev));
    return tev;
}
SBL_TObjTevDesc* SBL_TObjDupTevDesc(const SBL_TObjTevDesc* src) {
    if (src == nullptr) return nullptr;
    SBL_TObjTevDesc* t = SBL_TObjAllocTevDesc();
    *t = *src;
    return t;
}
void SBL_TObjFreeTevDesc(SBL_TObjTevDesc* tev) {
    if (tev != nullptr) SBL_SizeClassFree(tev, sizeof(SBL_TObjTevDesc));
}
// For descriptors made by the caller. Releasing a layer does not free its image descriptor, so
// whoever allocates one here also frees it.
SBL_ImageDesc* SBL_TObjAllocImageDesc() {
    auto* idesc = static_cast<SBL_ImageDesc*>(SBL_SizeClassAlloc(sizeof(SBL_ImageDesc)));
    SBL_ASSERT(kFile, idesc);
    std::memset(idesc, 0, sizeof(*idesc));
    return idesc;
}
void SBL_TObjFreeImageDesc(SBL_ImageDesc* idesc) {
    if (idesc != nullptr) SBL_SizeClassFree(idesc, sizeof(SBL_ImageDesc));
}

// With a layer, the search begins after it, so passing the last result back in walks through the
// matches one by one. With null it begins at the head of the chain last given to SBL_TObjSetup.
SBL_TObj* SBL_TObjFindByKind(SBL_TObj* tobj, uint32_t kind) {
    SBL_TObj* t = tobj != nullptr ? tobj->next : g_current_chain;
    for (; t != nullptr; t = t->next) {
        if (kind_of(t) == kind) return t;
    }
    return nullptr;
}

SBL_TObj* SBL_TObjGetCurrentChain() { return g_current_chain; }
void SBL_TObjClearCurrentChain() { g_current_chain = nullptr; }

// Hands out texture maps, coordinates and matrix ids, and returns the number of coordinates used.
// Ordinary layers come first in chain order, then the bump layer, then the toon layer. The matrix,
// texture and coordinate set-up all read what is stored here, so this has to run before them.
uint32_t SBL_TObjAssignResources(SBL_TObj* chain) {
    SBL_TObj* bump = nullptr;
    SBL_TObj* toon = nullptr;
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        // The last toon and the last bump layer of the chain win. Toon is tested first, so a toon
        // layer that also has the bump flag counts as toon.
        if (kind_of(t) == TOBJ_COORD_TOON) {
            toon = t;
        } else if (t->flags & TOBJ_BUMP) {
            bump = t;
        }
    }
    // Keeps room within 8 coordinates: the bump layer needs two and the toon layer one. With both,
    // 5 ordinary layers remain (5 + 2 + 1 = 8); with bump alone 6, with toon alone 7, with neither
    // 8.
    const uint32_t limit = 5 + (bump == nullptr ? 2 : 0) + (toon == nullptr ? 1 : 0);
    uint32_t map = 0, coord = 0;
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if (t == toon || t == bump) continue;
        if (kind_of(t) == TOBJ_COORD_TOON || (t->flags & TOBJ_BUMP)) {
            // An earlier bump or toon layer that lost to a later one gets no map, and the matrix,
            // texture and coordinate loops then pass it by.
            t->texmap = SBL_TEXMAP_NONE;
            continue;
        }
        if (map < limit) {
            t->texmap = map;
            // Post matrices start at 64 and take three rows each, so map 2 uses id 70.
            t->mtxid = 64 + 3 * map;
            map++;
            const uint32_t kind = kind_of(t);
            if (kind >= 1 && kind <= 3) t->coord = coord++;
        } else {
            t->texmap = SBL_TEXMAP_NONE;
        }
    }
    // Plain UV layers get their coordinates after kinds 1 to 3. GX wants ordinary coordinates
    // before bump ones, and those generated from light colours last, which is why bump and toon
    // follow.
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if (t == toon || t == bump || t->texmap == SBL_TEXMAP_NONE) continue;
        if (kind_of(t) == TOBJ_COORD_UV && !(t->flags & TOBJ_BUMP)) t->coord = coord++;
    }
    if (bump != nullptr) {
        bump->texmap = map++;
        bump->mtxid = kBumpMtx;
        // The first coordinate samples the image in place; the second is derived from it and
        // shifted by the light.
        bump->coord = coord;
        coord += 2;
    }
    if (toon != nullptr) {
        toon->texmap = map++;
        toon->coord = coord++;
    }
    if (map > 8 || coord > 8) SBL_AssertFailed(kFile, __LINE__, "0");
    return coord;
}

// Rebuilds the layer's matrix if it is stale and loads the variant its kind needs at `mtxid`, so
// SBL_TObjAssignResources must have run. Toon layers take their coordinate from the light colour
// and need no matrix.
void SBL_TObjSetupMtx(SBL_TObj* t) {
    const uint32_t kind = kind_of(t);
    if (kind == TOBJ_COORD_TOON) return;
    if (t->flags & TOBJ_MTX_DIRTY) {
        // Goes through the class hook so that a derived class can build its own matrix.
        info_of(t)->make_mtx(t);
        t->flags &= ~TOBJ_MTX_DIRTY;
    }
    const float (*m)[4] = t->mtx;
    Mtx out;
    if (kind == TOBJ_COORD_SHADOW) {
        SBL_CObj* cobj = SBL_CObjGetCurrent();
        // Stands in for the inverse view when there is no current camera. It must live as long as
        // `inv`, which may point at it.
        Mtx identity;
        MtxSetIdentity(identity);
        // Built from the camera: the SDK layer may answer the free camera's view and notes the load.
        const float (*inv)[4] =
            gx_texgen_camera_inv_view(cobj != nullptr ? SBL_CObjGetInvViewingMtxPtr(cobj) : identity);
        // Positions reach the post matrix in view space. The inverse view takes them back to the
        // world first, where the shadow layer's own matrix applies.
        MtxConcat34(m, inv, out);
        load_tex_mtx(&out[0][0], t->mtxid, false);
    } else if (kind == TOBJ_COORD_HILIGHT) {
        SBL_LObj* light = SBL_LObjFindCurrentByKind(LOBJ_INFINITE);
        if (light == nullptr) {
            // Without an infinite light, s and t are a constant 1 for whatever normal comes in, so
            // the layer samples a single point of its image.
            const Mtx none = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}};
            load_tex_mtx(&none[0][0], t->mtxid, false);
            return;
        }
        SBL_CObj* cobj = SBL_CObjGetCurrent();
        SBL_ASSERT(kFile, cobj);
        Vec dir, h;
        SBL_LObjGetLightVector(light, &dir);
        mtx_rotate_vec(SBL_CObjGetViewingMtxPtr(cobj), &dir, &h);
        // Together with the negative factor below, this yields half the unit vector midway between
        // the view axis and the reversed light vector. A view-space light vector of (0, 0, -1)
        // becomes (0, 0, -2), is normalised to (0, 0, -1) and ends as (0, 0, 0.5).
        h.z -= 1.0f;
        vec_normalize(&h, &h);
        h = {h.x * -0.5f, h.y * -0.5f, h.z * -0.5f};
        // Turns the normal's dot product with the half-way vector from -1..1 into 0..1 and then
        // applies the layer's scale and offset to both s and t. With an identity layer matrix, a
        // normal along that vector gives 1, one at right angles 0.5 and an opposite one 0. The
        // last row keeps the divisor at 1.
        const Mtx r = {{m[0][0] * h.x, m[0][0] * h.y, m[0][0] * h.z, 0.5f * m[0][0] + m[0][3]},
                       {m[1][0] * h.x, m[1][0] * h.y, m[1][0] * h.z, 0.5f * m[1][0] + m[1][3]},
                       {0, 0, 0, 1}};
        load_tex_mtx(&r[0][0], t->mtxid, false);
    } else if (kind == TOBJ_COORD_REFLECTION) {
        // Equals the layer matrix applied after mapping the normal from -1..1 to 0..1, with t
        // flipped and z dropped. With an identity layer matrix a normal of x = 1 gives s = 1, and
        // y = 1 gives t = 0. The constant terms are folded into the last column.
        for (int r = 0; r < 3; ++r) {
            out[r][0] = 0.5f * m[r][0];
            out[r][1] = -0.5f * m[r][1];
            out[r][2] = 0.0f;
            out[r][3] = 0.5f * m[r][0] + 0.5f * m[r][1] + m[r][2] + m[r][3];
        }
        load_tex_mtx(&out[0][0], t->mtxid, false);
    } else {
        // The bump layer's matrix goes to a regular slot as two rows, matching its 2x4 coordinate
        // generator. Others go to a post slot, which takes three.
        load_tex_mtx(&m[0][0], t->mtxid, (t->flags & TOBJ_BUMP) != 0);
    }
}

// Prepares a chain for drawing: assigns resources, then loads matrix, palette and texture for the
// layers that got a map. SBL_TObjSetupTexCoordGen and SBL_TObjSetupExtraStages rely on the
// assignments made here. The chain is remembered even when null, so that a search cannot find
// layers of an earlier draw.
void SBL_TObjSetup(SBL_TObj* chain) {
    g_current_chain = chain;
    if (chain == nullptr) return;
    const uint32_t coords = SBL_TObjAssignResources(chain);
    if (coords > 0) SBL_CountTexCoord(coords - 1);
    struct Loaded {
        const SBL_TlutDesc* tlut;
        uint32_t slot;
    };
    Loaded loaded[kMaxPalettesPerSetup];
    // Palettes under 256 entries take names from 0, larger ones from 16, GX's first large slot.
    // Palettes of 16, 256 and 16 entries get names 0, 16 and 1.
    uint32_t nb_loaded = 0, small_slot = 0, large_slot = 16;
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if (t->texmap == SBL_TEXMAP_NONE) continue;
        SBL_TObjSetupMtx(t);
        SBL_ImageDesc* imagedesc = t->imagedesc;
        SBL_ASSERT(kFile, imagedesc);
        SBL_ASSERT(kFile, imagedesc->image_ptr);
        if (!is_known_format(imagedesc->format)) SBL_AssertFailed(kFile, __LINE__, "0");
        GXTexObj obj;
        uint32_t min_filter = t->lod != nullptr ? t->lod->minFilt : 5;
        // Keeps just the near or linear bit for an image without mipmaps: the default 5 becomes 1,
        // and 4 becomes 0.
        if (!imagedesc->mipmap) min_filter &= 1;
        uint32_t tlut_name = 0;
        if (!is_palette_format(imagedesc->format)) {
            GXSetupTexObj(&obj, imagedesc->image_ptr, imagedesc->width, imagedesc->height, imagedesc->format, t->wrap_s, t->wrap_t,
                          imagedesc->mipmap != 0);
        } else {
            // An index beyond the animation's table gives null and stops at the assertion below,
            // rather than reading past the table.
            SBL_TlutDesc* tlut = t->tlut_index == kTObjOwnPalette ? t->tlutdesc
                                 : t->tlut_index < t->n_tluttbl ? t->tluttbl[t->tlut_index]
                                                                 : nullptr;
            SBL_ASSERT(kFile, tlut);
            bool found = false;
            for (uint32_t i = 0; i < nb_loaded && !found; ++i) {
                // Compared by address: layers that point at the same descriptor share one load,
                // while equal palettes in separate copies are loaded separately.
                if (loaded[i].tlut == tlut) {
                    tlut_name = loaded[i].slot;
                    found = true;
                }
            }
            if (!found && nb_loaded == kMaxPalettesPerSetup) {
                tlut_name = 0;
            } else if (!found) {
                tlut_name = tlut->n_entries < 256 ? small_slot++ : large_slot++;
                tlut->tlut_name = tlut_name;
                GXTlutObj tlut_obj;
                sbl_gx_trace("GXInitTlutObj %p data %p fmt %d entries %u hash %08x", static_cast<void*>(&tlut_obj),
                             static_cast<const void*>(tlut->lut), tlut->fmt, tlut->n_entries,
                             sbl_gx_traced_hash(tlut->lut, 2u * tlut->n_entries));
                GXInitTlutObj(&tlut_obj, tlut->lut, tlut->fmt, tlut->n_entries);
                sbl_gx_trace("GXLoadTlut %p name %u", static_cast<void*>(&tlut_obj), tlut_name);
                GXLoadTlut(&tlut_obj, tlut_name);
                loaded[nb_loaded++] = {tlut, tlut_name};
            }
            GXSetupTexObjPalette(&obj, imagedesc->image_ptr, imagedesc->width, imagedesc->height, imagedesc->format, t->wrap_s,
                                 t->wrap_t, imagedesc->mipmap != 0, tlut_name);
            // A palette image with mipmaps does not blend between two levels: filter 5 becomes 3,
            // which reads the nearest one. Images without mipmaps were already reduced to 0 or 1
            // above.
            if (min_filter == 5) min_filter = 3;
        }
        const SBL_TexLODDesc* lod = t->lod;
        GXSetupTexObjLod(&obj, min_filter, t->magFilt, imagedesc->minLOD, imagedesc->maxLOD, lod != nullptr ? lod->LODBias : 0.0f,
                         lod != nullptr ? lod->bias_clamp : 0, lod != nullptr ? lod->edgeLODEnable : 0,
                         lod != nullptr ? lod->max_anisotropy : 0);
        // The traced hash covers at most 64 bytes and never more than the image occupies, so
        // tracing a tiny image does not read beyond it.
        sbl_gx_trace("GXLoadTexObj %p map %d  data %p (hash64 %08x) %ux%u fmt %d wrap %d/%d tlut %u",
                     static_cast<void*>(&obj), t->texmap, static_cast<const void*>(imagedesc->image_ptr),
                     sbl_gx_traced_hash(imagedesc->image_ptr, static_cast<uint32_t>(std::min<uint64_t>(64, image_bytes(*imagedesc)))),
                     imagedesc->width, imagedesc->height, imagedesc->format, t->wrap_s,
                     t->wrap_t, tlut_name);
        GXLoadTexObj(&obj, t->texmap);
    }
}

// Sets up one generator per mapped layer, two for the bump layer, using the coordinates and matrix
// ids SBL_TObjAssignResources stored.
void SBL_TObjSetupTexCoordGen(SBL_TObj* chain) {
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if (t->texmap == SBL_TEXMAP_NONE) continue;
        switch (kind_of(t)) {
            case TOBJ_COORD_REFLECTION:
            // Both kinds start from the vertex normal. It is normalised after the first matrix,
            // before the post matrix from SBL_TObjSetupMtx turns it into texture coordinates;
            // otherwise a scaled model would stretch the lookup.
            case TOBJ_COORD_HILIGHT: tex_coord_gen(t->coord, 0, 1, GX_TEXMTX0, 1, t->mtxid); break;
            case TOBJ_COORD_SHADOW: tex_coord_gen(t->coord, 0, 0, 0, 0, t->mtxid); break;
            case TOBJ_COORD_TOON: tex_coord_gen(t->coord, 10, t->src, GX_IDENTITY, 0, GX_PTIDENTITY); break;
            default:
                if (t->flags & TOBJ_BUMP) {
                    const uint32_t mask = SBL_LObjDiffuseMask() & 0xFF;
                    // Bump mapping follows a single light, the lowest one in the diffuse mask:
                    // mask 0b100 gives light 2 and generator type 4. The zero test is needed
                    // because counting the trailing zeros of 0 is undefined.
                    const uint32_t light = mask != 0 ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
                    tex_coord_gen(t->coord, 1, t->src, t->mtxid, 0, GX_PTIDENTITY);
                    // Takes the coordinate generated just before as its source, so the two must
                    // stay adjacent and in this order.
                    tex_coord_gen(t->coord + 1, 2 + light, 12 + t->coord, GX_IDENTITY, 0, GX_PTIDENTITY);
                } else {
                    tex_coord_gen(t->coord, 1, t->src, GX_IDENTITY, 0, t->mtxid);
                }
                break;
        }
    }
}

// Adds the stages that bump and shadow layers need beyond their texture expressions. The first
// loop handles bump layers up to the layer that carries TOBJ_SHADOW_RUN; the second handles the
// run of shadow layers from there on.
void SBL_TObjSetupExtraStages(SBL_TObj* chain) {
    SBL_TObj* run = nullptr;
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if (t->flags & TOBJ_SHADOW_RUN) {
            run = t;
            break;
        }
        if (t->texmap == SBL_TEXMAP_NONE || !(t->flags & TOBJ_BUMP)) continue;
        // Adds light colour times height at the original coordinate; the second stage subtracts
        // the same product at the shifted one. What stays is the slope towards the light, an
        // emboss effect.
        SBL_TevDesc add = extra_stage(t->coord, t->texmap);
        add.chan = 4;
        add.color_a = 15;
        add.color_b = 10;
        add.color_c = 8;
        add.color_d = 0;
        // Left unclamped so that a sum above 1 survives until the subtraction: 0.7 + 0.5 - 0.4
        // gives 0.8, whereas clamping to 1 in between would give 0.6. The second stage clamps.
        add.color_clamp = 0;
        SBL_SetupTevStage(&add);
        SBL_TevDesc sub = extra_stage(t->coord + 1, t->texmap);
        sub.chan = 4;
        sub.color_op = 1;
        sub.color_a = 15;
        sub.color_b = 10;
        sub.color_c = 8;
        sub.color_d = 0;
        sub.color_clamp = 1;
        SBL_SetupTevStage(&sub);
    }
    // Multiplies the colour so far by each shadow texture. The run ends at the first layer of
    // another kind.
    for (SBL_TObj* t = run; t != nullptr && kind_of(t) == TOBJ_COORD_SHADOW; t = t->next) {
        SBL_TevDesc d = extra_stage(t->coord, t->texmap);
        d.color_a = 15;
        d.color_b = 8;
        d.color_c = 0;
        d.color_d = 15;
        d.color_clamp = 1;
        SBL_SetupTevStage(&d);
    }
}

// Attaches the animation whose id matches the layer's, replacing the one it had. Without a match
// the layer keeps its current animation. The image table is borrowed and must outlive the layer;
// the palettes are copied.
void SBL_TObjAddAnim(SBL_TObj* tobj, const SBL_TexAnim* texanim) {
    if (tobj == nullptr) return;
    const SBL_TexAnim* a = texanim;
    // The count ends the search on a list that loops. The id is therefore compared again below,
    // since leaving the loop does not prove a match.
    for (uint32_t n = 0; a != nullptr && a->id != tobj->id && n < 65536; a = a->next, ++n) {
    }
    if (a == nullptr || a->id != tobj->id) return;
    SBL_AObjRemove(tobj->aobj);
    tobj->aobj = SBL_AObjLoadDesc(a->aobjdesc);
    tobj->imagetbl = a->imagetbl;
    tobj->n_imagetbl = a->imagetbl != nullptr ? a->n_imagetbl : 0;
    // The old table goes even when the new animation has no palettes; otherwise the layer would
    // keep entries belonging to the animation just replaced.
    free_tluttbl(tobj);
    if (a->tluttbl != nullptr && a->n_tluttbl > 0) {
        auto** table = static_cast<SBL_TlutDesc**>(
            SBL_SizeClassAlloc(static_cast<int32_t>((a->n_tluttbl + 1u) * sizeof(SBL_TlutDesc*))));
        SBL_ASSERT(kFile, table);
        for (uint32_t i = 0; i < a->n_tluttbl; ++i) table[i] = SBL_TObjDupTlutDesc(a->tluttbl[i]);
        // Fills the extra slot that free_tluttbl counts when it gives the block back.
        table[a->n_tluttbl] = nullptr;
        tobj->tluttbl = table;
        tobj->n_tluttbl = a->n_tluttbl;
    }
    // An index chosen by the previous animation would mean something else in the new table, so the
    // layer's own palette applies until a palette track speaks.
    tobj->tlut_index = kTObjOwnPalette;
}

void SBL_TObjAddAnimAll(SBL_TObj* chain, const SBL_TexAnim* texanim) {
    for (; chain != nullptr; chain = chain->next) SBL_TObjAddAnim(chain, texanim);
}

// Bit 0x10 of `kinds` stands for texture animation; a request without it leaves the layer's
// animation where it is.
void SBL_TObjReqAnim(SBL_TObj* tobj, float frame, uint32_t kinds) {
    if (tobj != nullptr && (kinds & 0x10)) SBL_AObjReqAnim(tobj->aobj, frame);
}
void SBL_TObjReqAnimAll(SBL_TObj* chain, float frame, uint32_t kinds) {
    for (; chain != nullptr; chain = chain->next) SBL_TObjReqAnim(chain, frame, kinds);
}
void SBL_TObjReqAnimTexture(SBL_TObj* tobj, float frame) { SBL_TObjReqAnim(tobj, frame, 0x10); }
void SBL_TObjReqAnimTextureAll(SBL_TObj* chain, float frame) { SBL_TObjReqAnimAll(chain, frame, 0x10); }

// Ends the animation but not its effects: the image, palette, colours and transform it last set
// stay in force, and the image and palette tables stay attached.
void SBL_TObjRemoveAnim(SBL_TObj* tobj) {
    if (tobj == nullptr) return;
    SBL_AObjRemove(tobj->aobj);
    tobj->aobj = nullptr;
}
void SBL_TObjRemoveAnimAll(SBL_TObj* chain) {
    for (; chain != nullptr; chain = chain->next) SBL_TObjRemoveAnim(chain);
}

// Advances the animation, which reports its track values to the update hook of the layer's class,
// tobj_update unless a derived class replaces it.
void SBL_TObjAnim(SBL_TObj* tobj) {
    if (tobj != nullptr && tobj->aobj != nullptr) SBL_AObjInterpretAnim(tobj->aobj, tobj, info_of(tobj)->update);
}
void SBL_TObjAnimAll(SBL_TObj* chain) {
    for (; chain != nullptr; chain = chain->next) SBL_TObjAnim(chain);
}

// Matrices are three rows apart from GX_TEXMTX0 (30): index 9 gives 57. Index 10 is accepted and
// gives 60, which is GX_IDENTITY.
uint32_t SBL_TObjTexMtxId(uint32_t index) {
    if (index > 10) {
        std::printf("texmtx index exceed hardware limit (%d).\n", static_cast<int>(index));
        SBL_Panic(kFile, __LINE__, "");
    }
    return GX_TEXMTX0 + 3 * index;
}

// Inverse of SBL_TObjTexMtxId: 57 gives 9 and 60 gives 10. An id between two matrices, such as 58,
// stops the program.
uint32_t SBL_TObjTexMtxIndex(uint32_t id) {
    if (id < GX_TEXMTX0 || id > GX_IDENTITY || (id - GX_TEXMTX0) % 3 != 0) {
        std::printf("specified texmtx id desn't exist.\n");
        SBL_Panic(kFile, __LINE__, "");
    }
    return (id - GX_TEXMTX0) / 3;
}

// Copies a rectangle of the frame buffer into the image's own memory, using the descriptor's size,
// format and mipmap setting. The memory behind `image_ptr` must be writable and large enough, even
// though the pointer is declared const.
void SBL_ImageDescCopyFromEFB(SBL_ImageDesc* idesc, uint16_t x, uint16_t y, bool clear, bool flush) {
    sbl_gx_trace("GXSetTexCopySrc %u %u %u %u", x, y, idesc->width, idesc->height);
    GXSetTexCopySrc(x, y, idesc->width, idesc->height);
    sbl_gx_trace("GXSetTexCopyDst %u %u fmt %d mip %d", idesc->width, idesc->height, idesc->format,
                 idesc->mipmap != 0 ? 1 : 0);
    GXSetTexCopyDst(idesc->width, idesc->height, idesc->format, idesc->mipmap != 0);
    // The clear that goes with the copy resets depth only while depth writes are enabled, so the Z
    // mode has to be set before GXCopyTex.
    if (clear) SBL_StateSetZMode(1, 3, 1);
    sbl_gx_trace("GXCopyTex dest %p clear %d", static_cast<const void*>(idesc->image_ptr), clear ? 1 : 0);
    GXCopyTex(const_cast<uint8_t*>(idesc->image_ptr), clear);
    if (flush) GXFlushPixelControl();
}

namespace {

// Data that starts inside a loaded archive must end inside that one: archives of
// one read lie side by side. Data elsewhere (the texture bank's pictures) is the
// bank's to check.
bool inside_its_archive(const void* start, uint64_t size) {
    // Null, empty and out-of-archive data pass here, so callers that need data to be present must
    // test for that themselves.
    if (start == nullptr || size == 0 || archive_contains(start) == 0) return true;
    return archive_contains_range(start, static_cast<size_t>(size)) != 0;
}

// What keeps an image (with its palette, when it has one) from being drawn, or null.
const char* image_problem(const SBL_ImageDesc& image, const SBL_TlutDesc* tlut, bool needs_palette = true) {
    // The format is tested first because the size calculation further down depends on it.
    if (!is_known_format(image.format)) return "with an unknown image format";
    // The texture cache takes a size of 0 for the largest one.
    if (image.width == 0 || image.height == 0) return "with an image 0 texels wide or high";
    if (needs_palette && is_palette_format(image.format) && (tlut == nullptr || tlut->lut == nullptr))
        return "with a palette image but no palette";
    if (!inside_its_archive(image.image_ptr, image_bytes(image))) return "whose image runs past the end of its file";
    // A palette entry takes two bytes; the 64-bit factor keeps the product from overflowing.
    if (tlut != nullptr && tlut->lut != nullptr && !inside_its_archive(tlut->lut, 2ull * tlut->n_entries))
        return "whose palette runs past the end of its file";
    return nullptr;
}

// These two numbers must match the image and palette cases of tobj_update, since the checks below
// predict what that function will do.
constexpr uint8_t kTrackImage = 1;
constexpr uint8_t kTrackPalette = 10;

bool has_palette_data(const SBL_TlutDesc* tlut) { return tlut != nullptr && tlut->lut != nullptr; }

// Whether a curve gives a value at its first step, from whatever frame it starts:
// it reads to the end of its data (a key of unknown kind stops it giving
// anything) from two keys, or a lone key of kind 6, on.
struct KeyCount {
    uint32_t keys = 0;
    uint8_t first_kind = 0;
    bool reads_to_end = false;
    bool gives() const { return reads_to_end && (keys > 1 || (keys == 1 && first_kind == 6)); }
    static void take(float, uint8_t kind, void* context) {
        auto* count = static_cast<KeyCount*>(context);
        if (count->keys == 0) count->first_kind = kind;
        ++count->keys;
    }
};

// What keeps a palette track from giving a palette from its first step, or null:
// each value it gives, wherever the animation is started up to its end (a value
// outside the table would leave the layer's own palette in force), must name a
// palette of the animation's table that has its data. Later values outside the
// table are passed over, keeping the palette in force.
const char* palette_track_problem(const SBL_FObjDesc* curve, const SBL_TexAnim& a) {
    KeyCount count;
    count.reads_to_end = SBL_FObjDescEachKey(curve, KeyCount::take, &count);
    // The furthest point of the curve that playback reaches: a curve starting 5 frames early in an
    // animation of 60 frames is read up to 65. The start is cut to 16 bits before it is added.
    const float until = static_cast<float>(static_cast<int16_t>(sbl_trunc_int(curve->startframe))) +
                        (a.aobjdesc != nullptr ? a.aobjdesc->end_frame : 0.0f);
    // Written as a negated comparison so that a NaN end frame is refused as well.
    if (!count.gives() || !(until >= 0.0f)) return "whose palette track gives no palette";
    float low = 0.0f, high = 0.0f;
    // Same limit as in tobj_update: an index from kTObjOwnPalette on could not be told apart from
    // the layer's own palette.
    const uint32_t nameable = std::min<uint32_t>(a.n_tluttbl, kTObjOwnPalette);
    if (!SBL_FObjDescValueRange(curve, until, &low, &high) || !(low >= 0.0f) ||
        !(high < static_cast<float>(nameable)) || a.tluttbl == nullptr)
        return "whose palette track names no palette of its table";
    // Checks the whole span, because a curve may pass through the indexes between its extremes. A
    // range of 0.5 to 2.3 tests palettes 0, 1 and 2, with the same truncation the update uses.
    for (auto i = static_cast<uint32_t>(low); i <= static_cast<uint32_t>(high); ++i) {
        if (!has_palette_data(a.tluttbl[i])) return "whose palette track names a palette without its data";
    }
    return nullptr;
}

// Whether `a` has an image track and a palette image in its table.
bool shows_palette_images(const SBL_TexAnim& a) {
    bool image_track = false;
    uint32_t n = 0;
    // The count stops the walk on a list that loops.
    for (const SBL_FObjDesc* f = a.aobjdesc != nullptr ? a.aobjdesc->fobjdesc : nullptr; f != nullptr && ++n <= 65536;
         f = f->next) {
        if (f->type == kTrackImage) image_track = true;
    }
    for (uint32_t i = 0; image_track && a.imagetbl != nullptr && i < a.n_imagetbl; ++i) {
        if (a.imagetbl[i] != nullptr && is_palette_format(a.imagetbl[i]->format)) return true;
    }
    return false;
}

// The palette tracks of `a`: a problem of one of them, or null; `palette_start`
// and `image_start` the earliest start of each kind (a curve starts playing
// `startframe` frames early), INT32_MIN without one.
struct Tracks {
    const char* problem = nullptr;
    int32_t palette_start = INT32_MIN, image_start = INT32_MIN;
};
Tracks tracks_of(const SBL_TexAnim& a) {
    Tracks tracks;
    uint32_t n = 0;
    for (const SBL_FObjDesc* f = a.aobjdesc != nullptr ? a.aobjdesc->fobjdesc : nullptr; f != nullptr && ++n <= 65536;
         f = f->next) {
        const int32_t start = static_cast<int16_t>(sbl_trunc_int(f->startframe));
        if (f->type == kTrackImage) {
            // The larger value is the earlier start: with image tracks starting 2 and 5 frames
            // early, 5 is kept.
            tracks.image_start = std::max(tracks.image_start, start);
        } else if (f->type == kTrackPalette) {
            if (const char* problem = palette_track_problem(f, a)) {
                tracks.problem = problem;
                return tracks;
            }
            tracks.palette_start = std::max(tracks.palette_start, start);
        }
    }
    return tracks;
}

// What keeps texture animation `a` from showing its images on `layer`, or null:
// a palette image must find a palette in force, the layer's own or one the
// animation's palette track has put in force by the time its image track runs.
const char* layer_anim_problem(const SBL_TObjDesc& layer, const SBL_TexAnim& a) {
    // A faulty palette track is refused even when the layer has a palette of its own, since the
    // track would replace that palette while playing.
    const Tracks tracks = tracks_of(a);
    if (tracks.problem != nullptr) return tracks.problem;
    if (!SBL_TObjAnimNeedsItsPalette(&layer, &a)) return nullptr;
    if (tracks.palette_start == INT32_MIN) return "that shows a palette image with no palette";
    // A smaller number means a later start, so the images would run before a palette is in force.
    // Equal starts are accepted.
    if (tracks.palette_start < tracks.image_start) return "whose palette track starts after its image track";
    return nullptr;
}

}  // namespace

// Finds the animation SBL_TObjAddAnim would choose. Ids are compared in 16 bits because tobj_load
// stores them that way.
const SBL_TexAnim* SBL_TObjAnimOf(const SBL_TObjDesc* layer, const SBL_TexAnim* anim) {
    const SBL_TexAnim* a = anim;
    for (uint32_t k = 0; a != nullptr && a->id != static_cast<uint16_t>(layer->id) && k < 65536; a = a->next, ++k) {
    }
    return a != nullptr && a->id == static_cast<uint16_t>(layer->id) ? a : nullptr;
}

// True when the layer has no usable palette and the animation can switch to a palette image.
// `anim` must not be null.
bool SBL_TObjAnimNeedsItsPalette(const SBL_TObjDesc* layer, const SBL_TexAnim* anim) {
    return !has_palette_data(layer->tlutdesc) && shows_palette_images(*anim);
}

// Requires a start of 0 or more, so that the palette curve is already giving values at the
// animation's first frame.
bool SBL_TObjAnimStartsWithPalette(const SBL_TexAnim* anim) {
    const Tracks tracks = tracks_of(*anim);
    return tracks.problem == nullptr && tracks.palette_start != INT32_MIN && tracks.palette_start >= 0;
}

// Checks animations against the layers they will drive, which SBL_TObjCheckTexAnim cannot do
// because it sees no layers. Layers without a matching animation pass. The first problem is
// written to `message` and ends the check.
bool SBL_TObjCheckLayerAnims(const SBL_TObjDesc* layers, const SBL_TexAnim* anim, const char* file, char* message,
                             uint32_t message_size) {
    uint32_t n = 0;
    for (const SBL_TObjDesc* t = layers; t != nullptr && ++n <= 256; t = t->next) {
        const SBL_TexAnim* a = SBL_TObjAnimOf(t, anim);
        if (a == nullptr) continue;
        if (const char* problem = layer_anim_problem(*t, *a)) {
            std::snprintf(message, message_size, "%s holds a texture animation %s.", file, problem);
            return false;
        }
    }
    return true;
}

// Checks the animation list on its own: its length and the extent of its images and palettes.
// `message` is written only on refusal.
bool SBL_TObjCheckTexAnim(const SBL_TexAnim* anim, const char* file, char* message, uint32_t message_size) {
    auto refuse = [&](const char* what) {
        std::snprintf(message, message_size, "%s holds a texture animation %s.", file, what);
        return false;
    };
    uint32_t n = 0;
    for (const SBL_TexAnim* a = anim; a != nullptr; a = a->next) {
        if (++n > 256) return refuse("chain that loops");
        for (uint32_t i = 0; a->tluttbl != nullptr && i < a->n_tluttbl; ++i) {
            const SBL_TlutDesc* t = a->tluttbl[i];
            // A gap in the table is allowed here; tracks_of refuses an animation whose palette
            // track can reach it.
            if (t == nullptr || t->lut == nullptr) continue;
            if (!inside_its_archive(t->lut, 2ull * t->n_entries)) return refuse("whose palette runs past the end of its file");
        }
        for (uint32_t i = 0; a->imagetbl != nullptr && i < a->n_imagetbl; ++i) {
            const SBL_ImageDesc* image = a->imagetbl[i];
            if (image == nullptr) continue;
            if (image->image_ptr == nullptr) return refuse("without an image");
            // Its palette is the layer's or one of the animation's: SBL_TObjCheckLayerAnims sees to it.
            if (const char* problem = image_problem(*image, nullptr, false)) return refuse(problem);
        }
    }
    return true;
}

// Refuses, before loading, descriptors that would otherwise hit an assertion while the matrix, the
// TEV expression or the texture is set up. A new case in those functions needs its counterpart
// here.
bool SBL_TObjCheckDesc(const SBL_TObjDesc* desc, const char* file, char* message, uint32_t message_size) {
    auto refuse = [&](const char* what) {
        std::snprintf(message, message_size, "%s holds a texture layer %s.", file, what);
        return false;
    };
    uint32_t n = 0;
    for (const SBL_TObjDesc* d = desc; d != nullptr; d = d->next) {
        if (++n > 256) return refuse("chain that loops");
        const uint32_t kind = d->blend_flags & TOBJ_COORD_MASK;
        const uint32_t colour_kind = (d->blend_flags >> TOBJ_COLORMAP_SHIFT) & 0xF;
        const uint32_t alpha_kind = (d->blend_flags >> TOBJ_ALPHAMAP_SHIFT) & 0x7;
        if (d->imagedesc == nullptr || d->imagedesc->image_ptr == nullptr) return refuse("without an image");
        if (const char* problem = image_problem(*d->imagedesc, d->tlutdesc)) return refuse(problem);
        // Toon layers are exempt because their matrix, the one place that divides by the repeats,
        // is never built.
        if (kind != TOBJ_COORD_TOON && (d->repeat_s == 0 || d->repeat_t == 0)) return refuse("that repeats its image 0 times");
        if (colour_kind > 8) return refuse("with an unknown colour blending");
        if (d->blend_flags & 0x800000u) return refuse("with an unknown alpha blending");
        // A descriptor with neither half enabled is not looked at, just as tobj_make_texp ignores
        // it.
        if (const SBL_TObjTevDesc* t = d->tev; t != nullptr && (t->active & 0xC0000000u)) {
            const bool colour = (t->active & 0x40000000u) != 0, alpha = (t->active & 0x80000000u) != 0;
            if (colour && !(colour_code_known(t->color_a) && colour_code_known(t->color_b) &&
                            colour_code_known(t->color_c) && colour_code_known(t->color_d)))
                return refuse("with an unknown TEV colour input");
            if (alpha && !(alpha_code_known(t->alpha_a) && alpha_code_known(t->alpha_b) &&
                           alpha_code_known(t->alpha_c) && alpha_code_known(t->alpha_d)))
                return refuse("with an unknown TEV alpha input");
            // The blending stage reads the layer's own stage as a weighted input,
            // which must be clamped.
            const bool colour_weighted = colour_kind != 0 && colour_kind != 5 && colour_kind != 6 && colour_kind != 7;
            // Colour kind 1 counts too, because it uses the layer's alpha as its mixing weight.
            // Among the alpha kinds, 4 and 6 read it through d, and 0 and 5 not at all.
            const bool alpha_weighted = colour_kind == 1 || alpha_kind == 1 || alpha_kind == 2 || alpha_kind == 3 ||
                                        alpha_kind == 7;
            if ((colour && colour_weighted && t->color_clamp == 0) || (alpha && alpha_weighted && t->alpha_clamp == 0))
                return refuse("whose TEV result is blended unclamped");
        }
    }
    return true;
}
