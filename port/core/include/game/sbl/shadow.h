#pragma once
// Projected shadows: a camera looks at caster joints from a light, draws them
// grey on white into the frame buffer, and the picture is copied into a 4-bit
// intensity texture that the materials lay over the receiving geometry; and the
// fitting of the shadow camera's window around the casters. Main thread only.
#include <cstdint>

#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"

struct SBL_CObj;
struct SBL_JObj;
struct SBL_LObj;

struct SBL_TObj;

// Coordinates projected through the texture's matrix (coordinate kind 3).
inline constexpr uint32_t kShadowTextureFlags = 0x540103;

struct SBL_Shadow {
    SBL_SList* casters;  // joints, one reference each
    SBL_CObj* camera;
    SBL_TObj* texture;
    float scale_s, scale_t, trans_s, trans_t;
    uint8_t attached;
    uint8_t intensity;
};
static_assert(sizeof(SBL_Shadow) <= kSblShadowRecordBytes);

struct SBL_ShadowRect {
    Vec eye;
    Vec up;
    Vec side;
    Vec view;
    Vec dir;
    float distance;
    float top, bottom, left, right;
    int32_t perspective;
};

inline constexpr uint16_t kShadowDefaultSize = 256;
inline constexpr uint32_t kShadowTexFormat = 0;   // 4-bit intensity
inline constexpr uint32_t kShadowCopyFormat = 32;  // the red channel as 4-bit intensity

SBL_Shadow* SBL_ShadowAlloc();
void SBL_ShadowRemove(SBL_Shadow* shadow);
void SBL_ShadowSetSize(SBL_Shadow* shadow, uint16_t width, uint16_t height);
void SBL_ShadowAddCaster(SBL_Shadow* shadow, SBL_JObj* jobj);
void SBL_ShadowRemoveCaster(SBL_Shadow* shadow, SBL_JObj* jobj);
void SBL_ShadowSetActive(SBL_Shadow* shadow, int on);
void SBL_ShadowAimFromLight(SBL_Shadow* shadow, SBL_LObj* lobj, float distance);
void SBL_ShadowRectInit(SBL_ShadowRect* rect, const Vec* eye, const Vec* interest, const Vec* up, int32_t perspective);
bool SBL_ShadowRectIsValid(const SBL_ShadowRect* rect);
void SBL_ShadowRectAddSphere(SBL_ShadowRect* rect, const Vec* position, float radius);
void SBL_ShadowRectAddBox(SBL_ShadowRect* rect, const Vec* position, float top, float bottom, float left,
                          float right);
void SBL_ShadowSetFrustum(SBL_Shadow* shadow, float top, float bottom, float left, float right);
void SBL_ShadowSetCopyArea(SBL_Shadow* shadow);
void SBL_ShadowRender(SBL_Shadow* shadow);
void SBL_ShadowCopyTexture(SBL_Shadow* shadow);
SBL_ObjAllocData* SBL_ShadowGetPool();

// The image buffer, width and height of a shadow's texture (NULL before the first size).
const uint8_t* SBL_ShadowImage(const SBL_Shadow* shadow, uint16_t* width, uint16_t* height);
int32_t SBL_ShadowCasterCount(const SBL_Shadow* shadow);

// The drawing layer's copy hooks, in place of the GX copy calls; GX's own until installed.
struct SBL_ShadowCopyHooks {
    void (*copy_src)(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void (*copy_dst)(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap);
    void (*copy_tex)(void* dest, uint8_t clear);
    void (*set_scissor)(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
};
void SBL_ShadowSetCopyHooks(const SBL_ShadowCopyHooks* hooks);
