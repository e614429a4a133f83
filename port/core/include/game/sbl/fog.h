#pragma once
// Scene fog: fog objects with an optional range adjustment, and the game's fog
// settings that scenes set and model drawing applies. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

struct SBL_FogAdj {
    SBL_Obj obj;
    uint32_t flags;  // bit 0 centre, bit 1 width, bit 2 matrix
    int16_t center;
    uint16_t width;
    float mtx[4][4];
};

struct SBL_Fog {
    SBL_Obj obj;
    uint32_t type;
    SBL_FogAdj* fogadj;
    float start;
    float end;
    GXColor color;
    SBL_AObj* aobj;
};

struct SBL_FogInfo {
    SBL_ClassInfo base;
    void (*update)(SBL_Fog* fog, uint32_t track, const float* value);
};
extern SBL_FogInfo sblFog;
extern SBL_ClassInfo sblFogAdj;

SBL_Fog* SBL_FogLoadDesc(const SBL_FogDesc* desc);
void SBL_FogInit(SBL_Fog* fog, const SBL_FogDesc* desc);
SBL_FogAdj* SBL_FogAdjLoadDesc(const SBL_FogAdjDesc* desc);
void SBL_FogAdjInit(SBL_FogAdj* adj, const SBL_FogAdjDesc* desc);
void SBL_FogUnref(SBL_Fog* fog);
void SBL_FogSet(SBL_Fog* fog);

// Where the game's fog settings read the projection for their range adjustment
// (the 4 x 4 form of the current projection). The game gives its own, the one
// it set, which the window's widescreen correction does not widen; null, as at
// start, reads the projection last sent to GX.
using SBL_FogProjectionSource = void (*)(float out[4][4]);
void fog_set_projection_source(SBL_FogProjectionSource source);

// The game's fog settings. Setting types 0 none, 1-5 the GX kinds 2, 4, 5, 6, 7.
bool fog_setup(uint32_t setting, const GXColor* color, int32_t center, int32_t width, float start, float end);
bool fog_set(uint32_t setting, const GXColor* color, float start, float end);
bool fog_apply();
bool fog_disable();
void fog_clear();
SBL_Fog* fog_current();
