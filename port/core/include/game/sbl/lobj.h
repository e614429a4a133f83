#pragma once
// Lights: ambient, infinite, point and spot lights with colour, world-object
// position and interest, attenuation, specular highlights and animation. The
// current list is turned once per camera into at most eight GX lights, one
// ambient colour and four light masks for the colour channels. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "game/sbl/wobj.h"
#include "platform/gx/gx.h"

struct SBL_CObj;

inline constexpr uint16_t LOBJ_AMBIENT = 0;
inline constexpr uint16_t LOBJ_INFINITE = 1;
inline constexpr uint16_t LOBJ_POINT = 2;
inline constexpr uint16_t LOBJ_SPOT = 3;
inline constexpr uint16_t LOBJ_DIFFUSE = 0x4;
inline constexpr uint16_t LOBJ_SPECULAR = 0x8;
inline constexpr uint16_t LOBJ_ALPHA = 0x10;
inline constexpr uint16_t LOBJ_HIDDEN = 0x20;
inline constexpr uint16_t LOBJ_ATTN_COEFFS = 0x40;
inline constexpr uint16_t LOBJ_DIFF_DIRTY = 0x80;
inline constexpr uint16_t LOBJ_SPEC_DIRTY = 0x100;

struct SBL_LObj {
    SBL_Obj obj;
    uint16_t flags;
    uint8_t priority;
    SBL_LObj* next;
    GXColor color;
    GXColor hw_color;
    SBL_WObj* position;
    SBL_WObj* interest;
    union {
        struct {
            float cutoff;
            uint32_t spot_func;
            float ref_br;
            float ref_dist;
            uint32_t dist_func;
        } param;
        struct {
            float a0, a1, a2, k0, k1, k2;
        } coeff;
    } attn;
    float shininess;
    Vec spec_vector;
    SBL_AObj* aobj;
    uint32_t id;
    GXLightObj lightobj;
    uint32_t spec_id;
    GXLightObj spec_lightobj;
};

struct SBL_LObjInfo {
    SBL_ClassInfo base;
    void (*load)(SBL_LObj* lobj, const SBL_LightDesc* desc);
    void (*update)(SBL_LObj* lobj, uint32_t track, const float* value);
};
extern SBL_LObjInfo sblLObj;

struct SBL_LightAnim {
    SBL_LightAnim* next;
    SBL_AObjDesc* aobjdesc;
    SBL_WObjAnim* position_anim;
    SBL_WObjAnim* interest_anim;
};

SBL_LObj* SBL_LObjNew();
// The class new lights get: the one set, or sblLObj.
SBL_LObjInfo* SBL_LObjGetDefaultClass();
void SBL_LObjSetDefaultClass(SBL_LObjInfo* info);
SBL_LObj* SBL_LObjLoadDescList(const SBL_LightDesc* desc);
// The light class's load: colour, flags, world objects and attenuation from one description.
void SBL_LObjLoadDesc(SBL_LObj* lobj, const SBL_LightDesc* desc);
void SBL_LObjUnref(SBL_LObj* lobj);
void SBL_LObjRemoveAll(SBL_LObj* chain);
uint16_t SBL_LObjGetFlags(const SBL_LObj* lobj);
void SBL_LObjSetFlags(SBL_LObj* lobj, uint16_t bits);
void SBL_LObjClearFlags(SBL_LObj* lobj, uint16_t bits);
uint16_t SBL_LObjGetKind(const SBL_LObj* lobj);
void SBL_LObjSetColor(SBL_LObj* lobj, GXColor color);
void SBL_LObjGetColor(const SBL_LObj* lobj, GXColor* color);
void SBL_LObjSetPosition(SBL_LObj* lobj, const Vec* pos);
void SBL_LObjSetInterest(SBL_LObj* lobj, const Vec* pos);
// Put a world object in place of the position or interest: the old one is
// released and the caller's reference on the new one passes to the light.
void SBL_LObjSetPositionWObj(SBL_LObj* lobj, SBL_WObj* wobj);
void SBL_LObjSetInterestWObj(SBL_LObj* lobj, SBL_WObj* wobj);
// The attenuation words; flag 0x40 (coefficient form) is left as it is. A null
// light is ignored, as by the flag accessors.
void SBL_LObjSetSpot(SBL_LObj* lobj, float cutoff, uint32_t spot_func);
void SBL_LObjSetDistAttn(SBL_LObj* lobj, float ref_dist, float ref_br, uint32_t dist_func);
void SBL_LObjSetAttnCoeffs(SBL_LObj* lobj, float a0, float a1, float a2, float k0, float k1, float k2);
bool SBL_LObjGetPosition(SBL_LObj* lobj, Vec* out);
bool SBL_LObjGetInterest(SBL_LObj* lobj, Vec* out);
void SBL_LObjGetLightVector(SBL_LObj* lobj, Vec* out);

void SBL_LObjAddToCurrent(SBL_LObj* lobj);
void SBL_LObjRemoveFromCurrent(SBL_LObj* lobj);
void SBL_LObjAddChainToCurrent(SBL_LObj* chain);
void SBL_LObjRemoveChainFromCurrent(SBL_LObj* chain);
void SBL_LObjReplaceCurrent(SBL_LObj* chain);
SBL_LObj* SBL_LObjFindCurrentByKind(uint16_t kind);
uint32_t SBL_LObjCountActive();
SBL_LObj* SBL_LObjActiveByIndex(uint32_t i);
SBL_LObj* SBL_LObjActiveById(uint32_t id);
void SBL_LObjClearActive();
uint32_t SBL_LObjDiffuseMask();
uint32_t SBL_LObjAttnMask();
uint32_t SBL_LObjAlphaMask();
uint32_t SBL_LObjSpecularMask();
uint32_t SBL_LObjIdOfIndex(uint32_t index);
uint32_t SBL_LObjIndexOfId(uint32_t id);

void SBL_LObjSetupAll(SBL_CObj* cobj);
void SBL_LObjLoadGX(SBL_LObj* lobj, GXColor color, float shininess);
void SBL_LObjSetupSpecularDirs(const Mtx mtx);
// The versus view's light turns: each rewrites a view-space light position or
// direction in place while a versus battle is drawn turned or moved (non-zero
// when it did). Every position and direction handed to GX passes through them.
using SBL_LightTurnHook = int (*)(float* x, float* y, float* z);
void SBL_LObjSetViewHooks(SBL_LightTurnHook point, SBL_LightTurnHook dir);
// The library start-up's light: dark, at and towards +X, in all eight GX lights,
// set and traced as every other light is.
void sbl_lobj_load_default_light();

void SBL_LObjAttachAnim(SBL_LObj* lobj, const SBL_LightAnim* anim);
void SBL_LObjRequestAnim(SBL_LObj* lobj, float frame);
void SBL_LObjAnimate(SBL_LObj* lobj);
// The same along a light chain's `next`; the animations walk theirs in step, and
// the lights after the last animation keep what they have.
void SBL_LObjAttachAnimChain(SBL_LObj* chain, const SBL_LightAnim* anim);
void SBL_LObjRequestAnimChain(SBL_LObj* chain, float frame);
void SBL_LObjAnimateChain(SBL_LObj* chain);
