// Materials: loading, the TEV expression built from the rendering mode and the
// texture layers, its compile, the set-up of each draw, the toon texture and
// the shadow-texture list, and material animation. Main thread only.
#include "game/sbl/mobj.h"

#include <cstdio>
#include <cstring>

#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/tobj.h"
#include "game/sbl/video.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/mobj.cpp";
constexpr uint8_t kChan0 = 4;  // colour channel 0 with its alpha
constexpr uint8_t kChan1 = 5;  // colour channel 1 with its alpha
constexpr uint8_t kFullAlpha = 255;

// Null stands for sblMObj; SBL_MObjGetDefaultClass makes that substitution, so read the default
// class through it.
SBL_MObjInfo* g_default_class = nullptr;
// One toon layer shared by the materials, created by the first SBL_MObjSetToonTextureImage call.
// Its next link is borrowed: form_chain points it at whichever material's chain is being built.
SBL_TObj* g_toon = nullptr;
// Linked through the layers' own next fields, newest first.
SBL_TObj* g_shadow_list = nullptr;

SBL_MObjInfo* info_of(SBL_MObj* m) { return reinterpret_cast<SBL_MObjInfo*>(m->class_info); }

// The material's chain for one operation: its own layers, the shadow textures
// behind them for a shadow receiver, the toon layer in front. `appended` is
// the layer the shadow list hangs from (cut off again by cut_chain).
SBL_TObj* form_chain(SBL_MObj* m, SBL_TObj** appended) {
    SBL_TObj* chain = m->tobj;
    *appended = nullptr;
    if (g_shadow_list != nullptr && (m->rendermode & MOBJ_SHADOW)) {
        if (chain == nullptr) {
            chain = g_shadow_list;
        } else {
            // With own layers A, B and shadow list S, B->next becomes S and `appended` is B. A
            // material without layers starts at S directly and leaves nothing to cut.
            SBL_TObj* last = chain;
            while (last->next != nullptr) last = last->next;
            last->next = g_shadow_list;
            *appended = last;
        }
    }
    // Without an image the toon layer stays out and lighting comes from the raster colour.
    // g_toon->next is rewritten at each use, so it needs no cut.
    if (g_toon != nullptr && (m->rendermode & MOBJ_TOON) && g_toon->imagedesc != nullptr) {
        g_toon->next = chain;
        chain = g_toon;
    }
    return chain;
}

// Must run before the next form_chain on the same material. If the shadow list stayed attached,
// the walk to the last layer would end on the list's own tail and link it back to the list's head,
// making a loop.
void cut_chain(SBL_TObj* appended) {
    if (appended != nullptr) appended->next = nullptr;
}

// Leaves the material with no compiled state, so SBL_MObjCompileTev has to run before the next
// draw; mobj_setup_tev asserts on that.
void free_compiled(SBL_MObj* m) {
    SBL_TExpFreeTevDescs(m->tevdesc);
    m->tevdesc = nullptr;
    m->texp = SBL_TExpFreeList(m->texp, SBL_TE_ALL, true);
}

// The layers in m->tobj go with the material, including those attached by SBL_MObjAddTObj. The
// sizes given to SBL_SizeClassFree match the allocations in SBL_MObjAllocMaterial and mobj_load.
// The parent's release comes last because the fields of the object are read until then.
void mobj_release(void* object) {
    auto* m = static_cast<SBL_MObj*>(object);
    SBL_AObjRemove(m->aobj);
    m->aobj = nullptr;
    if (m->mat != nullptr) SBL_SizeClassFree(m->mat, sizeof(SBL_Material));
    m->mat = nullptr;
    SBL_TObjRemoveAll(m->tobj);
    m->tobj = nullptr;
    free_compiled(m);
    if (m->pe != nullptr) SBL_SizeClassFree(m->pe, sizeof(SBL_PEDesc));
    m->pe = nullptr;
    sblClass.release(object);
}

void mobj_forget(SBL_ClassInfo* info) {
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    // When the base class itself is forgotten, the shared layers are dropped by pointer alone:
    // nothing is freed or unlinked here.
    if (info == &sblMObj.base) {
        g_toon = nullptr;
        g_shadow_list = nullptr;
    }
    sblClass.forget(info);
}

int mobj_load(SBL_MObj* m, const SBL_MObjDesc* desc) {
    m->rendermode = desc->rendermode;
    m->tobj = SBL_TObjLoadDesc(desc->texdesc);
    m->mat = SBL_MObjAllocMaterial();
    // With no material block in the descriptor, the defaults of SBL_MObjAllocMaterial remain:
    // black colours and alpha 1.
    if (desc->mat != nullptr) std::memcpy(m->mat, desc->mat, sizeof(SBL_Material));
    // Set whatever the descriptor says, so for a loaded material the toon effect depends on
    // whether g_toon has an image.
    m->rendermode |= MOBJ_TOON;
    // A private copy lets mobj_update animate the alpha references without writing to the
    // descriptor.
    if (desc->pedesc != nullptr) {
        m->pe = static_cast<SBL_PEDesc*>(SBL_SizeClassAlloc(sizeof(SBL_PEDesc)));
        SBL_ASSERT(kFile, m->pe);
        std::memcpy(m->pe, desc->pedesc, sizeof(SBL_PEDesc));
    }
    m->aobj = nullptr;
    return 0;
}

// The TEV combines its inputs a, b, c, d as d + (1 - c) * a + c * b, and the input calls below
// give them in that order. So d alone is a copy, b with c a product, a with d a sum, and a with c
// gives a * (1 - c).
SBL_TExp* new_stage(SBL_TExp** list, SBL_TObj* tobj, uint8_t chan) {
    SBL_TExp* s = SBL_TExpNewTev(list);
    SBL_TExpSetStageOrder(s, tobj, chan);
    SBL_TExpSetColorOp(s, 0, 0, 0, true);
    SBL_TExpSetAlphaOp(s, 0, 0, 0, true);
    return s;
}

// Every mapped layer with one of `bits` blends itself into (colour, alpha).
void apply_layers(SBL_TObj* chain, uint32_t bits, uint32_t done, SBL_TExp** colour, SBL_TExp** alpha,
                  SBL_TExp** list) {
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if (t->texmap == SBL_TEXMAP_NONE || !(t->flags & bits)) continue;
        // The layer's class adds its stages and moves `colour` and `alpha` on to the new results,
        // so a later layer blends over an earlier one. `done` names the lightmap passes that have
        // already run.
        reinterpret_cast<SBL_TObjInfo*>(t->obj.class_info)->make_texp(t, bits, done, colour, alpha, list);
    }
}

// Builds in a fixed order: base colour and alpha, diffuse and ambient layers, lighting, specular,
// extension layers. `colour` and `alpha` track the node that holds each current result; they may
// part on the way, but the returned root gives both.
SBL_TExp* mobj_make_texp(SBL_MObj* m, SBL_TObj* chain, SBL_TExp** list) {
    SBL_ASSERT(kFile, list);
    *list = SBL_TExpFreeList(*list, SBL_TE_ALL, true);
    SBL_TObj* toon = nullptr;
    for (SBL_TObj* t = chain; t != nullptr; t = t->next) {
        if ((t->flags & TOBJ_COORD_MASK) == TOBJ_COORD_TOON) toon = t;
    }
    // A toon layer's texture sample takes the place of the raster colour as the lighting term.
    SBL_TExp* const lighting = toon != nullptr ? SBL_TEXP_TEX : SBL_TEXP_RAS;
    const uint32_t mode = m->rendermode;
    uint32_t c_src = mode & MOBJ_DIFFUSE_SRC;
    if (c_src == 0) c_src = 1;
    uint32_t a_src = mode & MOBJ_ALPHA_SRC;
    // Alpha follows the colour source unless it is set separately: colour source 2 becomes 2 << 13
    // = 0x4000 in the alpha field.
    if (a_src == 0) a_src = c_src << 13;
    const bool vertex_alpha = a_src == MOBJ_ALPHA_VTX || a_src == MOBJ_ALPHA_BOTH;
    SBL_Material* mat = m->mat;
    SBL_TExp* diffuse = SBL_TExpNewConst(&mat->diffuse, SBL_TE_RGB, 0, list);
    SBL_TExp* mat_alpha = SBL_TExpNewConst(&mat->alpha, SBL_TE_X, 3, list);

    SBL_TExp* s1;
    if (mode & MOBJ_LIT) {
        s1 = new_stage(list, nullptr, GX_COLOR_NULL);
        // The raster colour enters in the lighting stage further down, so for source 2 the base is
        // a constant 1, which leaves that term unchanged when multiplied.
        if (c_src == 2) {
            SBL_TExpSetColorIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_1, nullptr);
        } else {
            SBL_TExpSetColorIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, diffuse);
        }
        // Static because the constant node is given its address, which must stay valid after this
        // call returns.
        static const uint8_t kOpaque = kFullAlpha;
        SBL_TExp* a = a_src == MOBJ_ALPHA_VTX ? SBL_TExpNewConst(&kOpaque, SBL_TE_X, 0, list) : mat_alpha;
        SBL_TExpSetAlphaIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_X, a);
    } else {
        // A stage that reads no raster value is ordered without a channel or texture.
        const bool uses_ras = c_src != 1 || vertex_alpha;
        s1 = new_stage(list, uses_ras ? toon : nullptr, uses_ras ? kChan0 : GX_COLOR_NULL);
        if (c_src == 2) {
            SBL_TExpSetColorIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, lighting);
        } else if (c_src == 1) {
            SBL_TExpSetColorIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, diffuse);
        } else {
            // Colour from both sources is a sum, while alpha from both, below, is a product: 0.25
            // and 0.5 give a colour of 0.75 but an alpha of 0.125.
            SBL_TExpSetColorIn(s1, SBL_TE_RGB, diffuse, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, lighting);
        }
        if (a_src == MOBJ_ALPHA_VTX) {
            SBL_TExpSetAlphaIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS);
        } else if (a_src == MOBJ_ALPHA_BOTH) {
            SBL_TExpSetAlphaIn(s1, SBL_TE_0, nullptr, SBL_TE_X, mat_alpha, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        } else {
            SBL_TExpSetAlphaIn(s1, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_X, mat_alpha);
        }
    }

    SBL_TExp* colour = s1;
    SBL_TExp* alpha = s1;
    // Runs ahead of the lighting stage so that lighting also shades these layers.
    apply_layers(chain, TOBJ_LIGHTMAP_DIFFUSE | TOBJ_LIGHTMAP_AMBIENT, 0, &colour, &alpha, list);

    if (mode & MOBJ_LIT) {
        // A stage reads one raster channel, so vertex alpha takes two stages: this one scales
        // alpha by one minus channel 1's alpha, the next multiplies by channel 0's. Alpha 1 with
        // channel alphas 0.25 and 0.5 becomes 0.75, then 0.375. Without vertex alpha, the single
        // stage below scales by one minus channel 0's alpha.
        if (vertex_alpha) {
            SBL_TExp* s = new_stage(list, nullptr, kChan1);
            SBL_TExpSetColorIn(s, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, colour);
            SBL_TExpSetAlphaIn(s, SBL_TE_A, alpha, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
            colour = alpha = s;
        }
        SBL_TExp* s = new_stage(list, toon, kChan0);
        SBL_TExpSetColorIn(s, SBL_TE_0, nullptr, SBL_TE_RGB, colour, SBL_TE_RGB, lighting, SBL_TE_0, nullptr);
        if (vertex_alpha) {
            SBL_TExpSetAlphaIn(s, SBL_TE_0, nullptr, SBL_TE_A, alpha, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        } else {
            SBL_TExpSetAlphaIn(s, SBL_TE_A, alpha, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        }
        colour = alpha = s;
    }

    uint32_t done = TOBJ_LIGHTMAP_DIFFUSE | TOBJ_LIGHTMAP_AMBIENT;
    // The highlight is built apart from the main colour: specular constant, its layers, times
    // channel 1, then added to the lit result. It passes the shared `alpha`, so a specular layer
    // can still change the final alpha.
    if (mode & MOBJ_SPECULAR) {
        SBL_TExp* spec = new_stage(list, nullptr, GX_COLOR_NULL);
        SBL_TExpSetColorIn(spec, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB,
                           SBL_TExpNewConst(&m->mat->specular, SBL_TE_RGB, 0, list));
        apply_layers(chain, TOBJ_LIGHTMAP_SPECULAR, TOBJ_LIGHTMAP_DIFFUSE | TOBJ_LIGHTMAP_AMBIENT, &spec, &alpha, list);
        SBL_TExp* lit = new_stage(list, nullptr, kChan1);
        SBL_TExpSetColorIn(lit, SBL_TE_0, nullptr, SBL_TE_RGB, spec, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        SBL_TExp* sum = new_stage(list, nullptr, GX_COLOR_NULL);
        SBL_TExpSetColorIn(sum, SBL_TE_RGB, lit, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, colour);
        colour = sum;
        done |= TOBJ_LIGHTMAP_SPECULAR;
    }
    // These layers act on the finished colour, after lighting and specular, so neither shades
    // them.
    apply_layers(chain, TOBJ_LIGHTMAP_EXT, done, &colour, &alpha, list);

    // The compile starts from one root stage. When colour and alpha ended in different nodes, as
    // after the specular sum, a last stage copies both into one.
    if (colour == alpha && SBL_TExpGetType(colour) == SBL_TE_TEV) return colour;
    SBL_TExp* last = new_stage(list, nullptr, GX_COLOR_NULL);
    SBL_TExpSetColorIn(last, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, colour);
    SBL_TExpSetAlphaIn(last, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, alpha);
    return last;
}

void mobj_setup_tev(SBL_MObj* mobj, SBL_TObj* chain, uint32_t) {
    SBL_ASSERT(kFile, mobj->tevdesc);
    SBL_TExpSetupTev(mobj->tevdesc, mobj->texp);
    SBL_TObjSetupExtraStages(chain);
}

// Rebuilds the chain with form_chain because the links made for the compile were cut again.
// Requires m->mat and a compiled expression.
void mobj_setup(SBL_MObj* m, uint32_t) {
    SBL_ResetTevStages();
    const SBL_Material& mat = *m->mat;
    auto colour = [](SblColor c) { return GXColor{c.r, c.g, c.b, c.a}; };
    // Alpha goes from 0..1 to 0..255 with truncation: 0.5 gives 127.
    SBL_SetMaterialColors(colour(mat.ambient), colour(mat.diffuse), colour(mat.specular),
                          static_cast<float>(sbl_trunc_int(mat.alpha * 255.0f)));
    if (m->rendermode & MOBJ_SPECULAR) SBL_SetMaterialShininess(mat.shininess);
    SBL_TObj* appended;
    SBL_TObj* chain = form_chain(m, &appended);
    SBL_TObjSetup(chain);
    SBL_TObjSetupTexCoordGen(chain);
    info_of(m)->setup_tev(m, chain, m->rendermode);
    SBL_SetupRenderMode(m->rendermode, m->pe);
    // The chain has to stay whole until here, since the texture set-up and the extra TEV stages
    // are given it.
    cut_chain(appended);
}

void mobj_unset(SBL_MObj*, uint32_t) { SBL_TObjClearCurrentChain(); }

void mobj_update(void* object, uint32_t type, const float* value) {
    auto* m = static_cast<SBL_MObj*>(object);
    const float v = *value;
    // Tracks carry colours as 0..1: 1.0 gives 255 and 0.5 gives 127, the fraction being cut off.
    auto byte = [v] { return static_cast<uint8_t>(sbl_trunc_int(static_cast<double>(v) * 255.0)); };
    SBL_Material& mat = *m->mat;
    switch (type) {
        case 1: mat.ambient.r = byte(); break;
        case 2: mat.ambient.g = byte(); break;
        case 3: mat.ambient.b = byte(); break;
        case 4: mat.diffuse.r = byte(); break;
        case 5: mat.diffuse.g = byte(); break;
        case 6: mat.diffuse.b = byte(); break;
        case 7: mat.specular.r = byte(); break;
        case 8: mat.specular.g = byte(); break;
        case 9: mat.specular.b = byte(); break;
        // This track holds transparency, not opacity: a value of 0.25 sets alpha to 0.75.
        case 10: mat.alpha = 1.0f - v; break;
        case 11: case 12: case 13:
            // A material loaded without a pixel description ignores these three tracks.
            if (m->pe != nullptr) {
                uint8_t* bytes[3] = {&m->pe->alpha_ref0, &m->pe->alpha_ref1, &m->pe->dst_alpha};
                *bytes[type - 11] = static_cast<uint8_t>(sbl_trunc_int(v * 255.0f));
            }
            break;
        default: break;
    }
}

void register_mobj() {
    SBL_ClassInit(&sblMObj.base, &sblClass, kSblLibraryName, "sbl_mobj", sizeof(SBL_MObjInfo), sizeof(SBL_MObj));
    sblMObj.base.release = mobj_release;
    sblMObj.base.forget = mobj_forget;
    sblMObj.setup = mobj_setup;
    sblMObj.load = mobj_load;
    sblMObj.make_texp = mobj_make_texp;
    sblMObj.setup_tev = mobj_setup_tev;
    sblMObj.update = mobj_update;
    sblMObj.unset = mobj_unset;
}

}  // namespace

// Only register_mobj is filled in here. The method pointers stay null until it has run.
SBL_MObjInfo sblMObj = {{{register_mobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Null restores sblMObj. Another class must descend from it, because info_of and the calls through
// the table treat the class info as an SBL_MObjInfo.
void SBL_MObjSetDefaultClass(SBL_MObjInfo* info) {
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblMObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblMObj)");
    g_default_class = info;
}
SBL_MObjInfo* SBL_MObjGetDefaultClass() { return g_default_class != nullptr ? g_default_class : &sblMObj; }

SBL_MObj* SBL_MObjAlloc() {
    auto* mobj = static_cast<SBL_MObj*>(SBL_NewObject(&SBL_MObjGetDefaultClass()->base));
    SBL_ASSERT(kFile, mobj);
    return mobj;
}

SBL_MObj* SBL_MObjLoadDesc(const SBL_MObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_MObj* m = SBL_MObjAlloc();
    info_of(m)->load(m, desc);
    // Comes after load, since the expression is built from the render mode, layers and material
    // that load puts in place.
    SBL_MObjCompileTev(m);
    return m;
}

void SBL_MObjCompileTev(SBL_MObj* mobj) {
    free_compiled(mobj);
    SBL_TObj* appended;
    SBL_TObj* chain = form_chain(mobj, &appended);
    // Texture maps have to be settled before make_texp, as apply_layers skips a layer whose texmap
    // is SBL_TEXMAP_NONE.
    SBL_TObjAssignResources(chain);
    SBL_TExp* root = info_of(mobj)->make_texp(mobj, chain, &mobj->texp);
    SBL_TExpCompile(root, &mobj->tevdesc, &mobj->texp);
    cut_chain(appended);
}

// Changes the mode word without recompiling. Bits that shape the expression, such as lighting,
// specular or the colour source, reach the TEV stages at the next SBL_MObjCompileTev, while
// mobj_setup reads the word at each draw.
void SBL_MObjSetFlags(SBL_MObj* mobj, uint32_t bits) {
    if (mobj != nullptr) mobj->rendermode |= bits;
}
void SBL_MObjClearFlags(SBL_MObj* mobj, uint32_t bits) {
    if (mobj != nullptr) mobj->rendermode &= ~bits;
}
void SBL_MObjSetDiffuseColor(SBL_MObj* mobj, uint8_t r, uint8_t g, uint8_t b) {
    mobj->mat->diffuse.r = r;
    mobj->mat->diffuse.g = g;
    mobj->mat->diffuse.b = b;
}
void SBL_MObjSetAlpha(SBL_MObj* mobj, float alpha) { mobj->mat->alpha = alpha; }
SBL_TObj* SBL_MObjGetTObj(SBL_MObj* mobj) { return mobj != nullptr ? mobj->tobj : nullptr; }

// The new layer goes in front and its old next link is overwritten, so pass a single layer that is
// in no other chain. The compiled stages do not include it until SBL_MObjCompileTev runs.
void SBL_MObjAddTObj(SBL_MObj* mobj, SBL_TObj* tobj) {
    if (mobj == nullptr || tobj == nullptr) return;
    tobj->next = mobj->tobj;
    mobj->tobj = tobj;
}

void SBL_MObjRemove(SBL_MObj* mobj) {
    if (mobj != nullptr) SBL_ObjEnd(mobj);
}

SBL_Material* SBL_MObjAllocMaterial() {
    auto* mat = static_cast<SBL_Material*>(SBL_SizeClassAlloc(sizeof(SBL_Material)));
    SBL_ASSERT(kFile, mat);
    std::memset(mat, 0, sizeof(*mat));
    mat->alpha = 1.0f;
    mat->shininess = 0.0f;
    return mat;
}

// The first call creates the layer; later calls swap its image. A null image keeps the layer but
// makes form_chain leave it out.
SBL_TObj* SBL_MObjSetToonTextureImage(SBL_ImageDesc* imagedesc) {
    if (g_toon == nullptr) {
        static const SBL_TObjDesc kToon = {nullptr, nullptr, 7, 19, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0,
                                           TOBJ_COORD_TOON, 1.0f, 1, nullptr, nullptr, nullptr, nullptr};
        SBL_TObj* tobj_toon = SBL_TObjLoadDesc(&kToon);
        if (tobj_toon == nullptr) std::printf("cannot allocate tobj for toon.");
        SBL_ASSERT(kFile, tobj_toon);
        g_toon = tobj_toon;
    }
    g_toon->imagedesc = imagedesc;
    return g_toon;
}

void SBL_MObjAddShadowTexture(SBL_TObj* tobj) {
    SBL_ASSERT(kFile, tobj);
    for (SBL_TObj* t = g_shadow_list; t != nullptr; t = t->next) {
        // Adding a listed layer again would form a loop: with A -> B, putting B in front gives B
        // -> A -> B.
        if (t == tobj) return;
    }
    tobj->next = g_shadow_list;
    g_shadow_list = tobj;
}

// Null empties the list and returns null. Otherwise the result is the layer that followed the
// removed one, which is null both for the last entry and for one not found. Layers are unlinked,
// not freed.
SBL_TObj* SBL_MObjRemoveShadowTexture(SBL_TObj* tobj) {
    if (tobj == nullptr) {
        while (g_shadow_list != nullptr) {
            SBL_TObj* next = g_shadow_list->next;
            g_shadow_list->next = nullptr;
            g_shadow_list = next;
        }
        return nullptr;
    }
    // Walking the links rather than the layers lets the head be removed like any other entry.
    for (SBL_TObj** link = &g_shadow_list; *link != nullptr; link = &(*link)->next) {
        if (*link == tobj) {
            SBL_TObj* next = tobj->next;
            *link = next;
            tobj->next = nullptr;
            return next;
        }
    }
    return nullptr;
}

void SBL_MObjSetup(SBL_MObj* mobj, uint32_t dispflags) { info_of(mobj)->setup(mobj, dispflags); }
void SBL_MObjUnset(SBL_MObj* mobj, uint32_t dispflags) { info_of(mobj)->unset(mobj, dispflags); }

// Replaces the material's earlier animation. A null argument leaves the present one in place.
void SBL_MObjAddAnim(SBL_MObj* mobj, const SBL_MatAnim* matanim) {
    if (mobj == nullptr || matanim == nullptr) return;
    SBL_AObjRemove(mobj->aobj);
    mobj->aobj = SBL_AObjLoadDesc(matanim->aobjdesc);
    SBL_TObjAddAnimAll(mobj->tobj, matanim->texanim);
}

void SBL_MObjReqAnim(SBL_MObj* mobj, float frame, uint32_t kinds) {
    if (mobj == nullptr) return;
    // Bit 0x4 selects the material's own animation; the layers receive the whole mask and pick
    // their own kinds.
    if (kinds & 0x4) SBL_AObjReqAnim(mobj->aobj, frame);
    SBL_TObjReqAnimAll(mobj->tobj, frame, kinds);
}

void SBL_MObjReqAnimAllKinds(SBL_MObj* mobj, float frame) { SBL_MObjReqAnim(mobj, frame, 0xFF); }

void SBL_MObjRemoveAnim(SBL_MObj* mobj, uint32_t kinds) {
    if (mobj == nullptr) return;
    if (kinds & 0x4) {
        SBL_AObjRemove(mobj->aobj);
        mobj->aobj = nullptr;
    }
    // Layer animations go under bit 0x10 alone, so a mask of 0x4 removes the material's and keeps
    // theirs.
    if (kinds & 0x10) SBL_TObjRemoveAnimAll(mobj->tobj);
}

void SBL_MObjAnim(SBL_MObj* mobj) {
    if (mobj == nullptr) return;
    // The class's update hook receives the track values and writes them into the material, where
    // the next mobj_setup reads them.
    SBL_AObjInterpretAnim(mobj->aobj, mobj, info_of(mobj)->update);
    SBL_TObjAnimAll(mobj->tobj);
}
