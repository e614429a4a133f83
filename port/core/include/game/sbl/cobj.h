#pragma once
// Cameras: viewport, scissor, eye and interest world objects, roll or up vector,
// near and far planes and one of three projections; making one current sets the
// GX viewport, scissor and projection of the current render pass and brings its
// view matrix up to date. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "game/sbl/wobj.h"
#include "platform/gx/gx.h"

inline constexpr uint32_t COBJ_UP_VECTOR = 1u << 0;
inline constexpr uint32_t COBJ_VIEW_FIXED = 1u << 1;
inline constexpr uint32_t COBJ_VIEW_STALE = 1u << 30;
inline constexpr uint32_t COBJ_INV_STALE = 1u << 31;

inline constexpr uint8_t SBL_PROJ_PERSPECTIVE = 1;
inline constexpr uint8_t SBL_PROJ_FRUSTUM = 2;
inline constexpr uint8_t SBL_PROJ_ORTHO = 3;

struct SBL_CObj {
    SBL_Obj obj;
    uint32_t flags;
    float viewport[4];   // left, right, top, bottom
    uint16_t scissor[4];  // left, right, top, bottom
    SBL_WObj* eyepos;
    SBL_WObj* interest;
    union {
        float roll;
        Vec up_vector;
    } u;
    float near;
    float far;
    float projection[4];  // perspective: fov, aspect; others: top, bottom, left, right
    uint8_t projection_type;
    Mtx view_mtx;
    SBL_AObj* aobj;
    float (*inv_view_mtx)[4];
};

struct SBL_CObjInfo {
    SBL_ClassInfo base;
    int (*load)(SBL_CObj* cobj, const SBL_CObjDesc* desc);
    void (*apply_track)(SBL_CObj* cobj, uint32_t kind, const float* value);
};
extern SBL_CObjInfo sblCObj;

// Where the camera's viewport, scissor and projection go: the game's drawing
// layer installs its own calls; GX's own are used until then.
struct SBL_CObjGxCalls {
    void (*viewport)(float x, float y, float width, float height, float near_z, float far_z);
    void (*scissor)(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void (*projection)(const Mtx44 m, uint32_t type);
};
void SBL_CObjSetGxCalls(const SBL_CObjGxCalls* calls);

void SBL_CObjSetDefaultClass(SBL_CObjInfo* info);
SBL_CObj* SBL_CObjAlloc();
SBL_CObj* SBL_CObjLoadDesc(const SBL_CObjDesc* desc);
void SBL_CObjInit(SBL_CObj* cobj, const SBL_CObjDesc* desc);
// Checks a camera from outside (an archive) before it is loaded: a projection
// other than the three, an up vector of no direction, a scissor that ends before
// it starts, and the eye's and interest's world objects (SBL_WObjCheckDesc).
// False with a sentence naming `file`.
bool SBL_CObjCheckDesc(const SBL_CObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size);
// Checks a camera animation: the camera's own (SBL_AObjCheckKnownTarget) and the
// eye's and interest's (SBL_WObjCheckAnimDesc).
bool SBL_CObjCheckAnimDesc(const SBL_CameraAnim* anim, SBL_KnownJointFn known_joint, void* context,
                           const char* file, char* message, uint32_t message_size);
void SBL_CObjUnref(SBL_CObj* cobj);

bool SBL_CObjSetCurrent(SBL_CObj* cobj);
void SBL_CObjEndCurrent();
SBL_CObj* SBL_CObjGetCurrent();
uint32_t SBL_CObjGetProjectionMtx(const SBL_CObj* cobj, Mtx44 m);
void SBL_CObjSetProjectionMtx(const Mtx44 m, uint32_t type);

void SBL_CObjMakeViewMtx(SBL_CObj* cobj);
float (*SBL_CObjGetViewingMtxPtr(SBL_CObj* cobj))[4];
void SBL_CObjGetViewingMtx(SBL_CObj* cobj, Mtx out);
float (*SBL_CObjGetInvViewingMtxPtrDirect(SBL_CObj* cobj))[4];
float (*SBL_CObjGetInvViewingMtxPtr(SBL_CObj* cobj))[4];

void SBL_CObjGetEyePosition(SBL_CObj* cobj, Vec* out);
void SBL_CObjSetEyePosition(SBL_CObj* cobj, const Vec* pos);
void SBL_CObjGetInterest(SBL_CObj* cobj, Vec* out);
void SBL_CObjSetInterest(SBL_CObj* cobj, const Vec* pos);
bool SBL_CObjGetEyeVector(SBL_CObj* cobj, Vec* out);
float SBL_CObjGetEyeDistance(SBL_CObj* cobj);
bool SBL_CObjGetUpVector(SBL_CObj* cobj, Vec* out);
void SBL_CObjSetUpVector(SBL_CObj* cobj, const Vec* up);
void SBL_CObjSetRoll(SBL_CObj* cobj, float roll);
int SBL_CObjGetLeftVector(SBL_CObj* cobj, Vec* out);

void SBL_CObjSetNear(SBL_CObj* cobj, float v);
void SBL_CObjSetFar(SBL_CObj* cobj, float v);
void SBL_CObjSetProjectionPerspective(SBL_CObj* cobj, float fov, float aspect);
void SBL_CObjSetProjectionFrustum(SBL_CObj* cobj, float top, float bottom, float left, float right);
void SBL_CObjSetProjectionOrtho(SBL_CObj* cobj, float top, float bottom, float left, float right);
void SBL_CObjSetFov(SBL_CObj* cobj, float fov);
void SBL_CObjSetViewportfx4(SBL_CObj* cobj, float left, float right, float top, float bottom);
void SBL_CObjSetScissorx4(SBL_CObj* cobj, uint16_t left, uint16_t right, uint16_t top, uint16_t bottom);

float SBL_CObjGetNear(const SBL_CObj* cobj);
float SBL_CObjGetFar(const SBL_CObj* cobj);
uint8_t SBL_CObjGetProjectionType(const SBL_CObj* cobj);
void SBL_CObjSetProjectionType(SBL_CObj* cobj, uint8_t type);
// Filled only for a camera of that projection.
void SBL_CObjGetPerspective(const SBL_CObj* cobj, float* fov, float* aspect);
void SBL_CObjGetOrthographic(const SBL_CObj* cobj, float* top, float* bottom, float* left, float* right);
// Perspective cameras only (0 for others).
float SBL_CObjGetFov(const SBL_CObj* cobj);
float SBL_CObjGetAspect(const SBL_CObj* cobj);
void SBL_CObjSetAspect(SBL_CObj* cobj, float aspect);
// Frustum and orthographic cameras their stored values, perspective cameras the
// near plane's extents; the setters act on frustum and orthographic cameras.
float SBL_CObjGetTop(const SBL_CObj* cobj);
float SBL_CObjGetBottom(const SBL_CObj* cobj);
float SBL_CObjGetLeft(const SBL_CObj* cobj);
float SBL_CObjGetRight(const SBL_CObj* cobj);
void SBL_CObjSetTop(SBL_CObj* cobj, float v);
void SBL_CObjSetBottom(SBL_CObj* cobj, float v);
void SBL_CObjSetLeft(SBL_CObj* cobj, float v);
void SBL_CObjSetRight(SBL_CObj* cobj, float v);
void SBL_CObjGetViewport(const SBL_CObj* cobj, float out[4]);
void SBL_CObjSetViewport(SBL_CObj* cobj, int16_t left, int16_t right, int16_t top, int16_t bottom);
void SBL_CObjSetViewportf(SBL_CObj* cobj, const float viewport[4]);
void SBL_CObjGetScissor(const SBL_CObj* cobj, uint16_t out[4]);
void SBL_CObjSetScissor(SBL_CObj* cobj, const uint16_t scissor[4]);
uint32_t SBL_CObjGetFlags(const SBL_CObj* cobj);
void SBL_CObjSetFlags(SBL_CObj* cobj, uint32_t bits);
void SBL_CObjClearFlags(SBL_CObj* cobj, uint32_t bits);
void SBL_CObjSetEyePositionWObj(SBL_CObj* cobj, SBL_WObj* wobj);
void SBL_CObjSetInterestWObj(SBL_CObj* cobj, SBL_WObj* wobj);
SBL_WObj* SBL_CObjGetEyePositionWObj(SBL_CObj* cobj);
SBL_WObj* SBL_CObjGetInterestWObj(SBL_CObj* cobj);

void SBL_CObjEraseScreen(SBL_CObj* cobj, bool color, bool alpha, bool depth);

void SBL_CObjAddAnim(SBL_CObj* cobj, const SBL_CameraAnim* anim);
void SBL_CObjAnim(SBL_CObj* cobj);
void SBL_CObjReqAnim(SBL_CObj* cobj, float frame);
void SBL_CObjRemoveAnim(SBL_CObj* cobj);
