#pragma once
// Texture objects: the texture layers of a material. Each layer has an image
// with its palette, filtering and wrapping, a coordinate kind with its SRT
// matrix, a rule for blending its colour and alpha into the material's, and
// optionally a small TEV description. A material's chain is given texture maps,
// coordinates and texture matrices, then loaded and set up at each draw.
// Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "game/sbl/texp.h"
#include "platform/gx/gx.h"

inline constexpr uint32_t TOBJ_COORD_MASK = 0xF;
inline constexpr uint32_t TOBJ_COORD_UV = 0;
inline constexpr uint32_t TOBJ_COORD_REFLECTION = 1;
inline constexpr uint32_t TOBJ_COORD_HILIGHT = 2;
inline constexpr uint32_t TOBJ_COORD_SHADOW = 3;
inline constexpr uint32_t TOBJ_COORD_TOON = 4;
inline constexpr uint32_t TOBJ_LIGHTMAP_DIFFUSE = 0x10;
inline constexpr uint32_t TOBJ_LIGHTMAP_SPECULAR = 0x20;
inline constexpr uint32_t TOBJ_LIGHTMAP_AMBIENT = 0x40;
inline constexpr uint32_t TOBJ_LIGHTMAP_EXT = 0x80;
inline constexpr uint32_t TOBJ_LIGHTMAP_MASK = 0x1F0;
inline constexpr uint32_t TOBJ_SHADOW_RUN = 0x100;
inline constexpr uint32_t TOBJ_COLORMAP_SHIFT = 16;
inline constexpr uint32_t TOBJ_ALPHAMAP_SHIFT = 20;
inline constexpr uint32_t TOBJ_BUMP = 0x1000000;
inline constexpr uint32_t TOBJ_MTX_DIRTY = 0x80000000u;
inline constexpr uint32_t SBL_TEXMAP_NONE = 255;

// The `tlut_index` that puts the layer's own palette in force: no entry of
// `tluttbl` from it on can be put in force.
inline constexpr uint32_t kTObjOwnPalette = 255;

struct SBL_TObj {
    SBL_Obj obj;
    SBL_TObj* next;
    uint32_t texmap;
    uint32_t src;
    uint32_t mtxid;
    Vec rotate;
    Vec scale;
    Vec translate;
    uint32_t wrap_s;
    uint32_t wrap_t;
    uint8_t repeat_s;
    uint8_t repeat_t;
    uint16_t id;
    uint32_t flags;
    float blending;
    uint32_t magFilt;
    SBL_ImageDesc* imagedesc;
    SBL_TlutDesc* tlutdesc;
    SBL_TexLODDesc* lod;
    SBL_AObj* aobj;
    SBL_ImageDesc** imagetbl;
    SBL_TlutDesc** tluttbl;
    uint8_t tlut_index;  // an entry of tluttbl, or kTObjOwnPalette
    Mtx mtx;
    uint32_t coord;
    SBL_TObjTevDesc* tev;
    // Lengths of imagetbl and tluttbl, from the texture animation; animated
    // values outside them are not used.
    uint16_t n_imagetbl;
    uint16_t n_tluttbl;
};

struct SBL_TObjInfo {
    SBL_ClassInfo base;
    void (*make_mtx)(SBL_TObj* tobj);
    int (*load)(SBL_TObj* tobj, const SBL_TObjDesc* desc);
    void (*make_texp)(SBL_TObj* tobj, uint32_t lightmap, uint32_t done, SBL_TExp** colour, SBL_TExp** alpha,
                      SBL_TExp** list);
    void (*update)(void* tobj, uint32_t type, const float* value);
};
extern SBL_TObjInfo sblTObj;

void SBL_TObjSetDefaultClass(SBL_TObjInfo* info);
SBL_TObjInfo* SBL_TObjGetDefaultClass();
SBL_TObj* SBL_TObjAlloc();
SBL_TObj* SBL_TObjLoadDesc(const SBL_TObjDesc* desc);
void SBL_TObjRemove(SBL_TObj* tobj);
void SBL_TObjRemoveAll(SBL_TObj* tobj);
void SBL_TObjDestroy(SBL_TObj* tobj);
SBL_TObj* SBL_TObjGetNext(SBL_TObj* tobj);

SBL_TlutDesc* SBL_TObjAllocTlutDesc();
SBL_TlutDesc* SBL_TObjDupTlutDesc(const SBL_TlutDesc* src);
void SBL_TObjFreeTlutDesc(SBL_TlutDesc* tlut);
SBL_TObjTevDesc* SBL_TObjAllocTevDesc();
SBL_TObjTevDesc* SBL_TObjDupTevDesc(const SBL_TObjTevDesc* src);
void SBL_TObjFreeTevDesc(SBL_TObjTevDesc* tev);
SBL_ImageDesc* SBL_TObjAllocImageDesc();
void SBL_TObjFreeImageDesc(SBL_ImageDesc* idesc);

SBL_TObj* SBL_TObjFindByKind(SBL_TObj* tobj, uint32_t kind);
uint32_t SBL_TObjAssignResources(SBL_TObj* chain);
void SBL_TObjSetup(SBL_TObj* chain);
void SBL_TObjSetupTexCoordGen(SBL_TObj* chain);
void SBL_TObjSetupExtraStages(SBL_TObj* chain);
void SBL_TObjSetupMtx(SBL_TObj* tobj);
SBL_TObj* SBL_TObjGetCurrentChain();
void SBL_TObjClearCurrentChain();

void SBL_TObjAddAnim(SBL_TObj* tobj, const SBL_TexAnim* texanim);
void SBL_TObjAddAnimAll(SBL_TObj* chain, const SBL_TexAnim* texanim);
void SBL_TObjReqAnim(SBL_TObj* tobj, float frame, uint32_t kinds);
void SBL_TObjReqAnimAll(SBL_TObj* chain, float frame, uint32_t kinds);
void SBL_TObjReqAnimTexture(SBL_TObj* tobj, float frame);
void SBL_TObjReqAnimTextureAll(SBL_TObj* chain, float frame);
void SBL_TObjRemoveAnim(SBL_TObj* tobj);
void SBL_TObjRemoveAnimAll(SBL_TObj* chain);
void SBL_TObjAnim(SBL_TObj* tobj);
void SBL_TObjAnimAll(SBL_TObj* chain);

uint32_t SBL_TObjTexMtxId(uint32_t index);
uint32_t SBL_TObjTexMtxIndex(uint32_t id);
// Hands a texture-matrix load to the SDK's post-load hook, which passes the
// post-transform matrices built from the camera to frame generation (shapes load
// texture matrices too).
void SBL_TObjNoteTexMtx(const float* mtx, uint32_t id, uint32_t type);
void SBL_ImageDescCopyFromEFB(SBL_ImageDesc* idesc, uint16_t x, uint16_t y, bool clear, bool flush);

// Checks a texture chain from outside (an archive): image formats and data,
// palettes, repeats, blending kinds, TEV input codes. False with one sentence
// naming `file`.
bool SBL_TObjCheckDesc(const SBL_TObjDesc* desc, const char* file, char* message, uint32_t message_size);
// The same for the images and palettes a texture animation swaps in.
bool SBL_TObjCheckTexAnim(const SBL_TexAnim* anim, const char* file, char* message, uint32_t message_size);
// The texture animations `anim` on the layers `layers` that take them (each the
// first of its id): every palette image an image track can show finds a palette
// in force, the layer's or one the palette track names, and every value a palette
// track gives names a palette of its table. False with one sentence naming `file`.
bool SBL_TObjCheckLayerAnims(const SBL_TObjDesc* layers, const SBL_TexAnim* anim, const char* file, char* message,
                             uint32_t message_size);
// The texture animation of `anim` that `layer` takes (the first of its id), or null.
const SBL_TexAnim* SBL_TObjAnimOf(const SBL_TObjDesc* layer, const SBL_TexAnim* anim);
// Whether `anim` can switch `layer`, which has no palette of its own, to a palette image.
bool SBL_TObjAnimNeedsItsPalette(const SBL_TObjDesc* layer, const SBL_TexAnim* anim);
// Whether `anim`'s palette track puts a palette of its table in force at its
// first step, from any frame on: binding the animation puts the layer's own
// palette back in force, keeping the image another animation left.
bool SBL_TObjAnimStartsWithPalette(const SBL_TexAnim* anim);
