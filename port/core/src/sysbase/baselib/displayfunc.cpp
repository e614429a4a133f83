// Drawing one joint: the model-view matrix with the four billboard kinds, the
// passes of its display objects, particle entries started once, and the skin
// matrix of a joint relative to its skeleton root. Main thread only.
#include <cmath>
#include <cstring>

#include "game/sbl/dobj.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/lobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tev.h"
#include "game/sbl/video.h"
#include "port/core/src/sysbase/baselib/jobj_internal.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/displayfunc.cpp";

// Matrices are three rows by four columns, so columns 0 to 2 are the joint's axes with their scale
// and column 3 is its translation.
Vec column(const Mtx m, int c) { return {m[0][c], m[1][c], m[2][c]}; }
void set_column(Mtx m, int c, const Vec& v) {
    m[0][c] = v.x;
    m[1][c] = v.y;
    m[2][c] = v.z;
}
Vec mul(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// While this is null, SBL_JObjDisp leaves an entry's pending bit set, so the particles start at
// the first display after a callback has been installed.
SBL_ParticleFn g_ptcl_callback = nullptr;

}  // namespace

void SBL_SetPtclCallback(SBL_ParticleFn fn) { g_ptcl_callback = fn; }

// Builds view times joint matrix. For a billboard it then replaces the axes but keeps each one's
// length, so scale survives the turn. The result goes through a local matrix and is copied out
// once all four columns are set.
void sbl_jobj_make_modelview(SBL_JObj* j, const Mtx view, Mtx out) {
    Mtx m;
    MtxConcat34(view, j->mtx, m);
    // Moves the billboard field down to a small number: a masked value of 0x600 gives kind 3.
    const uint32_t kind = (j->flags & JOBJ_BILLBOARD_MASK) >> 9;
    if (kind == 0) {
        MtxCopy34(m, out);
        return;
    }
    // Without this flag the joint faces along the view's z axis; with it, the joint faces back
    // along its own translation t, towards the eye at the origin.
    const bool own = (j->flags & JOBJ_BILLBOARD_OWN_DIRECTION) != 0;
    const Vec c0 = column(m, 0), c1 = column(m, 1), c2 = column(m, 2), t = column(m, 3);
    const float l0 = length(c0), l1 = length(c1), l2 = length(c2);
    const Vec r = {0, 0, 1}, up = {0, 1, 0};
    Mtx result;
    switch (kind) {
        // Turns all three axes; only the direction of c1 is used, to settle the roll. With c1 =
        // (0,2,0) and no own direction, x = (2,0,0) and y = (0,2,0), both then rescaled to l0 and
        // l1.
        case 1: {
            Vec x, y, z;
            if (!own) {
                x = cross(c1, r);
                y = cross(r, x);
                z = r;
                set_column(result, 2, mul(z, l2));
            } else {
                x = cross(t, c1);
                y = cross(x, t);
                // t points away from the eye, so dividing by the negative length flips it: t =
                // (0,0,-10) gives (0,0,l2).
                set_column(result, 2, mul(t, l2 / -length(t)));
            }
            set_column(result, 0, mul(x, l0 / length(x)));
            set_column(result, 1, mul(y, l1 / length(y)));
            break;
        }
        // Keeps c1 exactly and swings the other two axes around it.
        case 2: {
            const Vec x = own ? cross(t, c1) : cross(c1, r);
            const Vec z = cross(x, c1);
            set_column(result, 0, mul(x, l0 / length(x)));
            set_column(result, 1, c1);
            set_column(result, 2, mul(z, l2 / length(z)));
            break;
        }
        // Keeps c0 exactly and swings the other two axes around it, using u as the upward
        // reference.
        case 3: {
            Vec u = up;
            if (own) {
                const float g = std::sqrt(t.x * t.x + t.z * t.z);
                // Tilts up until it is perpendicular to t. For t = (0,3,-4), g is 4 and u is
                // (0,4,3), whose dot product with t is 12 - 12 = 0.
                u = {t.x * (-t.y / g), g, (-t.y / g) * t.z};
            }
            const Vec z = cross(c0, u);
            const Vec y = cross(z, c0);
            set_column(result, 0, c0);
            set_column(result, 1, mul(y, l1 / length(y)));
            set_column(result, 2, mul(z, l2 / length(z)));
            break;
        }
        // Drops every inherited rotation; just the joint's own z rotation and the measured scale
        // remain.
        case 4: {
            Mtx rz, s;
            MtxRotateAxisRad(rz, 'z', j->rotate[2]);
            MtxScaling(s, l0, l1, l2);
            MtxConcat34(rz, s, result);
            break;
        }
        default:
            SBL_Panic(kFile, __LINE__, "unkown type of billboard.\n");
    }
    set_column(result, 3, t);
    MtxCopy34(result, out);
}

// The current joint is set for the duration of the draw and cleared afterwards, so code called
// from here can ask which joint it is drawing.
void sbl_jobj_display(SBL_JObj* j, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t render_flags) {
    SBL_JObjSetCurrent(j);
    if (!(render_flags & SBL_DISP_GEOMETRY_ONLY) && (j->flags & JOBJ_SPECULAR)) SBL_LObjSetupSpecularDirs(modelview);
    const SBL_DObjListOps* ops = SBL_DObjGetListOps();
    if (ops != nullptr && j->u.dobj != nullptr) ops->display(j->u.dobj, view, modelview, pass, render_flags);
    SBL_JObjSetCurrent(nullptr);
}

void SBL_JObjDispPasses(SBL_JObj* j, const Mtx view, uint32_t mask, uint32_t render_flags) {
    if (j->flags & JOBJ_INVISIBLE) return;
    // Mask bit 0 lands on flag bit 18, so a mask of 5 tests flag bits 18 and 20. A pass runs only
    // if the caller asks for it and the joint has it.
    const uint32_t passes = (mask << 18) & j->flags;
    if (passes == 0) return;
    // Must come before make_modelview, which reads j->mtx. Joints with JOBJ_MTX_USER keep the
    // matrix they were given.
    if ((j->flags & JOBJ_MTX_STALE) && !(j->flags & JOBJ_MTX_USER)) SBL_JObjSetupMatrix(j);
    const float (*v)[4] = view != nullptr ? view : sbl_current_view();
    Mtx mv;
    SBL_JOBJ_INFO(j)->make_modelview(j, v, mv);
    // Pass numbers run 1, 4, 2 on purpose: translucent objects come last, so they blend over what
    // this joint has already drawn.
    if (passes & JOBJ_KIND_OPA) SBL_JOBJ_INFO(j)->display(j, v, mv, 1, render_flags);
    if (passes & JOBJ_KIND_TEXEDGE) SBL_JOBJ_INFO(j)->display(j, v, mv, 4, render_flags);
    if (passes & JOBJ_KIND_XLU) SBL_JOBJ_INFO(j)->display(j, v, mv, 2, render_flags);
}

void SBL_JObjDisp(SBL_JObj* j, const Mtx view, uint32_t mask, uint32_t render_flags) {
    if (j == nullptr) return;
    if (!(j->flags & (JOBJ_PARTICLES | JOBJ_PATH_SPLINE))) {
        SBL_JObjDispPasses(j, view, mask, render_flags);
        return;
    }
    if ((j->flags & JOBJ_PARTICLES) && g_ptcl_callback != nullptr && j->u.ptcl != nullptr) {
        auto* entry = reinterpret_cast<uint8_t*>(j->u.ptcl);
        const uint32_t word = platform::load_be32(entry);
        if (word & kParticlePending) {
            // The low 6 bits and the next 24 are separate arguments: low bits of 0x1C5 give 5 and
            // 7.
            g_ptcl_callback(0, word & 0x3F, (word >> 6) & 0xFFFFFF, j);
            // Clearing the bit in the entry itself keeps later frames from starting the particles
            // again. The word stored is the one read before the callback.
            platform::store_be32(entry, word & ~kParticlePending);
        }
    }
}

// The search begins with the joint itself, so a flagged joint is its own root; null means no
// flagged joint up to the top.
SBL_JObj* SBL_JObjFindSkeletonRoot(SBL_JObj* jobj) {
    SBL_ASSERT(kFile, jobj);
    for (SBL_JObj* j = jobj; j != nullptr; j = j->parent) {
        if (j->flags & (JOBJ_SKELETON | JOBJ_SKELETON_ROOT)) return j;
    }
    return nullptr;
}

// False tells the caller there is no matrix to use. Both joint matrices are read as stored, not
// refreshed, so they must be up to date beforehand.
bool SBL_JObjSkinMtx(SBL_JObj* jobj, Mtx out) {
    if (jobj->flags & JOBJ_SKELETON_ROOT) return false;
    SBL_JObj* x = SBL_JObjFindSkeletonRoot(jobj);
    SBL_ASSERT(kFile, x);
    // The general formula below with the joint's own matrix cancelled out, which leaves the
    // inverse of the envelope matrix.
    if (x == jobj) {
        if (jobj->envelope_mtx == nullptr) return false;
        SBL_MtxInverse(jobj->envelope_mtx, out);
        return true;
    }
    Mtx a;
    if (!(x->flags & JOBJ_SKELETON_ROOT) && x->envelope_mtx != nullptr) {
        MtxConcat34(x->mtx, x->envelope_mtx, a);
    } else {
        MtxCopy34(x->mtx, a);
    }
    return SBL_MtxInverseConcat(a, jobj->mtx, out) != 0;
}

// ---- Clearing a view rectangle ----

namespace {
GXColor g_erase_color = {0, 0, 0, 0};
}  // namespace

void SBL_SetEraseColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { g_erase_color = GXColor{r, g, b, a}; }

// Clears by drawing one quad in the erase color, with the three switches choosing which buffers it
// may write.
void SBL_EraseRect(float top, float bottom, float left, float right, float z, bool color, bool alpha, bool depth) {
    if (!color && !alpha && !depth) return;
    if (depth) {
        // Static because the graphics processor may read the texels after this function has
        // returned; GX needs texture data aligned to 32 bytes.
        alignas(32) static uint8_t texels[64];
        std::memset(texels, 0xFF, sizeof(texels));
        static GXTexObj tex;
        GXSetupTexObj(&tex, texels, 4, 4, 17, 1, 1, 0);
        sbl_gx_trace("GXLoadTexObj %p map %d  data %p (hash64 %08x) %ux%u fmt %d wrap %d/%d tlut %u",
                     static_cast<void*>(&tex), 0, static_cast<void*>(texels), sbl_gx_traced_hash(texels, 64), 4u, 4u, 17, 1, 1,
                     0u);
        GXLoadTexObj(&tex, 0);
        GXSetTexCoordGen2(0, 1, 4, 60, 0, 125);
        SBL_CountTexCoord(0);
        SBL_TevDesc stage{};
        stage.kind = 0;
        stage.stage = static_cast<uint8_t>(SBL_NextTevStage());
        stage.coord = 0;
        stage.map = 0;
        stage.chan = 4;
        stage.color_op = 4;
        SBL_SetupTevStage(&stage);
        GXSetDepthTexture(2, 17, 0);
    } else {
        SBL_TevDesc stage{};
        stage.kind = 0;
        stage.stage = static_cast<uint8_t>(SBL_NextTevStage());
        stage.coord = 255;
        stage.map = 255;
        stage.chan = 4;
        stage.color_op = 4;
        SBL_SetupTevStage(&stage);
    }
    // The counts gathered above reach the hardware here, so this has to follow the stage setup and
    // precede the draw.
    SBL_FlushNumTexGens();
    SBL_FlushNumTevStages();
    SBL_StateSetCullMode(0);
    SBL_StateSetAlphaCompare(7, 0, 1, 7, 0);
    SBL_StateSetZCompLoc(true);
    SBL_StateSetZMode(1, 7, depth ? 1 : 0);
    SBL_StateSetBlendMode(2, 1, 0, 3);
    SBL_StateSetColorUpdate(color);
    SBL_StateSetAlphaUpdate(alpha);
    const SBL_Chan chan{nullptr, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 1, 0, 0, 2};
    SBL_SetupChannel(&chan);
    SBL_SetNumChans(1);
    SBL_PObjClearVtxDesc();
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_CLR0, 1, 5, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, 1, GX_U8, 0);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    // Enabled in both branches, so each vertex must carry texture coordinates even when no texture
    // is loaded.
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    Mtx identity;
    MtxSetIdentity(identity);
    // Through the shapes' load, so a turned versus view turns the cleared rectangle too.
    SBL_PObjLoadPosMtx(identity, 0);
    sbl_gx_trace("GXSetCurrentMtx %u", 0u);
    GXSetCurrentMtx(0);
    sbl_gx_trace("GXBegin quads fmt 0 count 4  z %g", z);
    GXBegin(GX_QUADS, 0, 4);
    const GXColor c = g_erase_color;
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const uint8_t st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Exactly four vertices, each as position, color, texture coordinate, to match GXBegin and the
    // descriptors.
    for (int i = 0; i < 4; ++i) {
        GXWriteVtx3F32(corners[i][0], corners[i][1], z);
        GXWriteVtxColor4U8(c.r, c.g, c.b, c.a);
        GXWriteVtx2U8(st[i][0], st[i][1]);
    }
    GXEnd();
    GXSetDepthTexture(0, 17, 0);
    // Forgets the cached render state, so the next draw sets its own again instead of relying on
    // what the clear left behind.
    SBL_StateInvalidate(0xFFFFFFFFu);
}
