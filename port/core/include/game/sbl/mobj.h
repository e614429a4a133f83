#pragma once
// Materials: the rendering mode, material colours, texture layers and pixel
// engine of a display object's shapes. Loading builds the material's TEV
// expression (a class operation derived classes replace) and compiles it once;
// drawing loads the textures, programs the compiled stages, the colour channels
// and the pixel engine. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "game/sbl/tev.h"
#include "game/sbl/texp.h"

struct SBL_TObj;

inline constexpr uint32_t MOBJ_TOON = 0x1000;
inline constexpr uint32_t MOBJ_ALPHA_MAT = 0x2000;
inline constexpr uint32_t MOBJ_ALPHA_VTX = 0x4000;
inline constexpr uint32_t MOBJ_ALPHA_BOTH = 0x6000;
inline constexpr uint32_t MOBJ_SHADOW = 0x4000000;
inline constexpr uint32_t MOBJ_ZALWAYS = 0x8000000;
inline constexpr uint32_t MOBJ_NO_ZWRITE = 0x20000000;
inline constexpr uint32_t MOBJ_BLEND = 0x40000000;

struct SBL_MObj {
    SBL_ClassInfo* class_info;
    uint32_t rendermode;
    SBL_TObj* tobj;
    SBL_Material* mat;
    SBL_PEDesc* pe;
    SBL_AObj* aobj;
    SBL_TevDesc* tevdesc;
    SBL_TExp* texp;
};

struct SBL_MObjInfo {
    SBL_ClassInfo base;
    void (*setup)(SBL_MObj* mobj, uint32_t dispflags);
    int (*load)(SBL_MObj* mobj, const SBL_MObjDesc* desc);
    SBL_TExp* (*make_texp)(SBL_MObj* mobj, SBL_TObj* chain, SBL_TExp** list);
    void (*setup_tev)(SBL_MObj* mobj, SBL_TObj* chain, uint32_t rendermode);
    void (*update)(void* mobj, uint32_t type, const float* value);
    void (*unset)(SBL_MObj* mobj, uint32_t dispflags);
};
extern SBL_MObjInfo sblMObj;

void SBL_MObjSetDefaultClass(SBL_MObjInfo* info);
SBL_MObjInfo* SBL_MObjGetDefaultClass();
SBL_MObj* SBL_MObjAlloc();
SBL_MObj* SBL_MObjLoadDesc(const SBL_MObjDesc* desc);
void SBL_MObjCompileTev(SBL_MObj* mobj);
void SBL_MObjSetFlags(SBL_MObj* mobj, uint32_t bits);
void SBL_MObjClearFlags(SBL_MObj* mobj, uint32_t bits);
void SBL_MObjSetDiffuseColor(SBL_MObj* mobj, uint8_t r, uint8_t g, uint8_t b);
void SBL_MObjSetAlpha(SBL_MObj* mobj, float alpha);
SBL_TObj* SBL_MObjGetTObj(SBL_MObj* mobj);
void SBL_MObjAddTObj(SBL_MObj* mobj, SBL_TObj* tobj);
void SBL_MObjRemove(SBL_MObj* mobj);
SBL_Material* SBL_MObjAllocMaterial();
SBL_TObj* SBL_MObjSetToonTextureImage(SBL_ImageDesc* imagedesc);
void SBL_MObjAddShadowTexture(SBL_TObj* tobj);
SBL_TObj* SBL_MObjRemoveShadowTexture(SBL_TObj* tobj);
void SBL_MObjSetup(SBL_MObj* mobj, uint32_t dispflags);
void SBL_MObjUnset(SBL_MObj* mobj, uint32_t dispflags);

void SBL_MObjAddAnim(SBL_MObj* mobj, const SBL_MatAnim* matanim);
void SBL_MObjReqAnim(SBL_MObj* mobj, float frame, uint32_t kinds);
void SBL_MObjReqAnimAllKinds(SBL_MObj* mobj, float frame);
void SBL_MObjRemoveAnim(SBL_MObj* mobj, uint32_t kinds);
void SBL_MObjAnim(SBL_MObj* mobj);
