#pragma once
// Joints: the nodes of a model's scene graph, their lazily rebuilt world
// matrices with scale compensation and two-bone inverse kinematics, their
// animation and their drawing. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

struct SBL_RObj;
struct SBL_DObj;

inline constexpr uint32_t JOBJ_SKELETON = 1u << 0;
inline constexpr uint32_t JOBJ_SKELETON_ROOT = 1u << 1;
inline constexpr uint32_t JOBJ_ENVELOPE_MODEL = 1u << 2;
inline constexpr uint32_t JOBJ_PLAIN_SCALE = 1u << 3;
inline constexpr uint32_t JOBJ_INVISIBLE = 1u << 4;
inline constexpr uint32_t JOBJ_PARTICLES = 1u << 5;
inline constexpr uint32_t JOBJ_MTX_STALE = 1u << 6;
inline constexpr uint32_t JOBJ_LIT = 1u << 7;
inline constexpr uint32_t JOBJ_BILLBOARD_MASK = 7u << 9;
inline constexpr uint32_t JOBJ_INSTANCE = 1u << 12;
inline constexpr uint32_t JOBJ_BILLBOARD_OWN_DIRECTION = 1u << 13;
inline constexpr uint32_t JOBJ_PATH_SPLINE = 1u << 14;
inline constexpr uint32_t JOBJ_SPECULAR = 1u << 16;
inline constexpr uint32_t JOBJ_USE_QUATERNION = 1u << 17;
inline constexpr uint32_t JOBJ_KIND_OPA = 1u << 18;
inline constexpr uint32_t JOBJ_KIND_XLU = 1u << 19;
inline constexpr uint32_t JOBJ_KIND_TEXEDGE = 1u << 20;
inline constexpr uint32_t JOBJ_TYPE_MASK = 3u << 21;
inline constexpr uint32_t JOBJ_IK_UPPER = 1u << 21;
inline constexpr uint32_t JOBJ_IK_LOWER = 2u << 21;
inline constexpr uint32_t JOBJ_EFFECTOR = 3u << 21;
inline constexpr uint32_t JOBJ_MTX_USER = 1u << 23;
inline constexpr uint32_t JOBJ_MTX_NO_PARENT = 1u << 24;
inline constexpr uint32_t JOBJ_MTX_NO_SRT = 1u << 25;
inline constexpr uint32_t JOBJ_SUB_OPA = 1u << 28;
inline constexpr uint32_t JOBJ_SUB_XLU = 1u << 29;
inline constexpr uint32_t JOBJ_SUB_TEXEDGE = 1u << 30;

struct SBL_JObj {
    SBL_Obj obj;
    SBL_JObj* next;
    SBL_JObj* parent;
    SBL_JObj* child;
    uint32_t flags;
    union {
        SBL_DObj* dobj;
        SBL_Spline* spline;
        uint32_t* ptcl;  // particle entries: bit 31 pending, bits 0-5 bank, 6-29 generator
    } u;
    float rotate[4];
    Vec scale;
    Vec translate;
    Mtx mtx;
    Vec* scl;
    float (*envelope_mtx)[4];
    SBL_AObj* aobj;
    SBL_RObj* robj;
    const SBL_Joint* desc;
};

struct SBL_JObjInfo {
    SBL_ClassInfo base;
    int (*load)(SBL_JObj* jobj, const SBL_Joint* desc, SBL_JObj* parent);
    void (*make_matrix)(SBL_JObj* jobj);
    void (*make_modelview)(SBL_JObj* jobj, const Mtx view, Mtx out);
    void (*display)(SBL_JObj* jobj, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t render_flags);
    void (*release_children)(SBL_JObj* jobj);
    void (*apply_track)(SBL_JObj* jobj, uint32_t kind, const float* value);
};
extern SBL_JObjInfo sblJObj;

inline SBL_JObjInfo* SBL_JOBJ_INFO(SBL_JObj* jobj) { return reinterpret_cast<SBL_JObjInfo*>(jobj->obj.class_info); }
inline uint32_t SBL_JObjType(const SBL_JObj* jobj) { return jobj->flags & JOBJ_TYPE_MASK; }

// The deepest joint or animation tree the load checks pass (children, not siblings):
// the walks of a checked tree never recurse further.
inline constexpr uint32_t kSblMaxTreeDepth = kSblMaxChainLength;

void SBL_JObjSetDefaultClass(SBL_JObjInfo* info);
SBL_JObj* SBL_JObjAlloc();
SBL_JObj* SBL_JObjLoadJoint(const SBL_Joint* desc);
// Checks a joint tree from outside (an archive) before it is loaded: a tree that
// loops, an instance of a joint that is neither in the tree nor loaded, a billboard
// of unknown kind, IK joints without their hints or effectors, and the reference
// lists of every joint. False with one sentence naming `file`.
bool SBL_JObjCheckDesc(const SBL_Joint* desc, const char* file, char* message, uint32_t message_size);
// Checks the animations of a joint tree that passed SBL_JObjCheckDesc: trees
// and lists that loop or run too deep, each animation (SBL_AObjCheckDesc), the
// images of texture animations, joint tracks the joint cannot take (angles of a
// quaternion joint, a path position without its path or on a curve that gives no
// point, matrix columns), and more curves in all than one list may hold, counted
// as SBL_JObjAddAnimAll loads them with the three animations together.
bool SBL_JObjCheckAnimDesc(const SBL_Joint* joint, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                           const SBL_ShapeAnimJoint* shapeanim, const char* file, char* message,
                           uint32_t message_size);
// The `count` material animations of a model that play on one joint tree.
struct SBL_MatAnimPlace {
    const SBL_Joint* joint;
    const SBL_MatAnimJoint* const* matanims;
    uint32_t count;
};
// Checks the material animations of `n` places, each of which passed
// SBL_JObjCheckAnimDesc on its joint, against each other, as one model plays
// them all: a layer that one of them can leave showing a palette image whose
// palette only an animation gives must get a palette at the first step of each
// animation that reaches it, from whatever frame it is started.
bool SBL_JObjCheckAnimSwitches(const SBL_MatAnimPlace* places, uint32_t n, const char* file, char* message,
                               uint32_t message_size);
void SBL_JObjResolveRefsAll(SBL_JObj* jobj, const SBL_Joint* desc);
void SBL_JObjResetSRT(SBL_JObj* jobj, const SBL_Joint* desc);
void SBL_JObjResetSRTAll(SBL_JObj* jobj, const SBL_Joint* desc);

void SBL_JObjUnref(SBL_JObj* jobj);
void SBL_JObjUnrefIndividual(SBL_JObj* jobj);

void SBL_JObjAddChild(SBL_JObj* parent, SBL_JObj* child);
SBL_JObj* SBL_JObjReparent(SBL_JObj* jobj, SBL_JObj* new_parent);
SBL_JObj* SBL_JObjRemove(SBL_JObj* jobj);
void SBL_JObjInsertParent(SBL_JObj* jobj, SBL_JObj* new_parent);
void SBL_JObjDump(const SBL_JObj* jobj, int a, int b);
void SBL_JObjRemoveAll(SBL_JObj* jobj);
SBL_JObj* SBL_JObjGetPrev(SBL_JObj* jobj);
using SBL_JObjWalkFn = void (*)(SBL_JObj* jobj, void* arg, int where);
void SBL_JObjWalkTree(SBL_JObj* jobj, SBL_JObjWalkFn fn, void* arg);
SBL_DObj* SBL_JObjGetDObj(SBL_JObj* jobj);
void SBL_JObjAddDObj(SBL_JObj* jobj, SBL_DObj* dobj);
void SBL_JObjPrependRObj(SBL_JObj* jobj, SBL_RObj* robj);
void SBL_JObjDeleteRObj(SBL_JObj* jobj, SBL_RObj* robj);
uint32_t SBL_JObjGetFlags(const SBL_JObj* jobj);
void SBL_JObjSetFlags(SBL_JObj* jobj, uint32_t mask);
void SBL_JObjClearFlags(SBL_JObj* jobj, uint32_t mask);
void SBL_JObjSetFlagsAll(SBL_JObj* jobj, uint32_t mask);
void SBL_JObjClearFlagsAll(SBL_JObj* jobj, uint32_t mask);
void SBL_JObjSetCurrent(SBL_JObj* jobj);
SBL_JObj* SBL_JObjGetCurrent();

void SBL_JObjAddAnim(SBL_JObj* jobj, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                     const SBL_ShapeAnimJoint* shapeanim);
void SBL_JObjAddAnimAll(SBL_JObj* jobj, const SBL_AnimJoint* anim, const SBL_MatAnimJoint* matanim,
                        const SBL_ShapeAnimJoint* shapeanim);
void SBL_JObjRemoveAnimByFlags(SBL_JObj* jobj, uint32_t mask);
void SBL_JObjRemoveAnimAllByFlags(SBL_JObj* jobj, uint32_t mask);
void SBL_JObjRemoveAnim(SBL_JObj* jobj);
void SBL_JObjRemoveAnimAll(SBL_JObj* jobj);
void SBL_JObjReqAnimByFlags(SBL_JObj* jobj, uint32_t mask, float frame);
void SBL_JObjReqAnimAllByFlags(SBL_JObj* jobj, uint32_t mask, float frame);
void SBL_JObjReqAnim(SBL_JObj* jobj, float frame);
void SBL_JObjReqAnimAll(SBL_JObj* jobj, float frame);
void SBL_JObjAnim(SBL_JObj* jobj);
void SBL_JObjAnimAll(SBL_JObj* jobj);
using SBL_ParticleFn = void (*)(int zero, uint32_t bank, uint32_t id, SBL_JObj* jobj);
using SBL_UserTrackFn = void (*)(SBL_JObj* jobj, uint32_t bits, const float* value);
void SBL_JObjSetParticleCallback(SBL_ParticleFn fn);
void SBL_JObjSetUserTrackCallback(SBL_UserTrackFn fn);
// The display functions' own particle callback: pending particle entries of a drawn joint start through it.
void SBL_SetPtclCallback(SBL_ParticleFn fn);

// Drawing: bit 0 opaque, bit 1 translucent, bit 2 texture edge; view none is the current camera's.
void SBL_JObjDispAll(SBL_JObj* jobj, const Mtx view, uint32_t pass_mask, uint32_t render_flags);
void SBL_JObjDisp(SBL_JObj* jobj, const Mtx view, uint32_t pass_mask, uint32_t render_flags);
void SBL_JObjDispPasses(SBL_JObj* jobj, const Mtx view, uint32_t pass_mask, uint32_t render_flags);
SBL_JObj* SBL_JObjFindSkeletonRoot(SBL_JObj* jobj);
// The joint's matrix relative to its skeleton root; false (out unwritten) for a root.
bool SBL_JObjSkinMtx(SBL_JObj* jobj, Mtx out);
// Clearing a view-space rectangle (a camera's erase) with the erase colour.
void SBL_SetEraseColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void SBL_EraseRect(float top, float bottom, float left, float right, float z, bool color, bool alpha, bool depth);

// Matrices.
bool SBL_JObjIsStale(const SBL_JObj* jobj);
void SBL_JObjSetMtxStale(SBL_JObj* jobj);
void SBL_JObjSetupMatrix(SBL_JObj* jobj);
void SBL_JObjSetupMatrixSub(SBL_JObj* jobj);
void SBL_JObjCheckStale(SBL_JObj* jobj);

int SBL_MtxInverseConcat(const Mtx a, const Mtx b, Mtx out);
void SBL_MtxInverse(const Mtx src, Mtx out);
void SBL_MtxInverseTranspose(const Mtx src, Mtx out);
void SBL_MtxGetTranslate(const Mtx m, Vec* out);
void SBL_MtxGetRotation(const Mtx m, Vec* out);
void SBL_MtxGetScale(const Mtx m, Vec* out);
void SBL_MtxFromEuler(Mtx m, const Vec* rot);
void SBL_MtxFromQuat(Mtx m, const Quaternion* q);
void SBL_MtxSRT(Mtx m, const Vec* scale, const Vec* rot, const Vec* trans, const Vec* parent_scale);
void SBL_MtxSRTQuat(Mtx m, const Vec* scale, const Quaternion* quat, const Vec* trans, const Vec* parent_scale);
void SBL_MtxScaledAdd(const Mtx a, const Mtx b, Mtx out, float w);
Vec* SBL_VecAlloc();
void SBL_VecFree(Vec* v);
float (*SBL_MtxAlloc())[4];
void SBL_MtxFree(float (*m)[4]);
// The "vec" and "mtx" pools: set up by the library's start-up, read by the statistics.
void SBL_VecInitAllocData();
void SBL_MtxInitAllocData();
SBL_ObjAllocData* SBL_VecGetAllocData();
SBL_ObjAllocData* SBL_MtxGetAllocData();
