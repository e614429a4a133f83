#pragma once
// Splines: points along a path joint's curve by parameter and by arc length.
// Main thread only.
#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

// False for a curve of fewer than two points, of no known kind or without its
// points: SBL_SplineGetPoint leaves its point unwritten for such a curve.
bool SBL_SplineGivesPoints(const SBL_Spline* spline);
void SBL_SplineGetPoint(Vec* out, const SBL_Spline* spline, float s);
float SBL_SplineArcLengthParam(const SBL_Spline* spline, float x);
void SBL_SplineGetPointAtLength(const SBL_Spline* spline, float x, Vec* out);

// World objects: animatable points (a camera's eye and interest, a light's
// position and interest), optionally carried along a path joint's spline.
#include "game/sbl/aobj.h"
#include "game/sbl/class.h"

struct SBL_RObj;

inline constexpr uint32_t WOBJ_IN_PATH_SPACE = 1u << 0;
inline constexpr uint32_t WOBJ_CHANGED = 1u << 1;

struct SBL_WObj {
    SBL_Obj obj;
    uint32_t flags;
    Vec pos;
    SBL_AObj* aobj;
    SBL_RObj* robj;
};

struct SBL_WObjInfo {
    SBL_ClassInfo base;
    int (*load)(SBL_WObj* wobj, const SBL_WObjDesc* desc);
    void (*apply_track)(SBL_WObj* wobj, uint32_t kind, float* value);
};
extern SBL_WObjInfo sblWObj;

void SBL_WObjSetDefaultClass(SBL_WObjInfo* info);
SBL_WObj* SBL_WObjAlloc();
SBL_WObj* SBL_WObjLoadDesc(const SBL_WObjDesc* desc);
void SBL_WObjInit(SBL_WObj* wobj, const SBL_WObjDesc* desc);
// Checks a world object from outside (an archive) before it is loaded: its
// reference list (SBL_RObjCheckDesc, targets known to `known_joint`). False with
// a sentence naming `file`.
bool SBL_WObjCheckDesc(const SBL_WObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size);
// Checks a world object's animation: its own and those of its reference list
// (SBL_AObjCheckKnownTarget), a list that does not end, and a path track whose
// target is not a path joint whose curve gives points (two or more, of a known kind).
bool SBL_WObjCheckAnimDesc(const SBL_WObjAnim* anim, SBL_KnownJointFn known_joint, void* context, const char* file,
                           char* message, uint32_t message_size);
// The curves SBL_WObjAddAnim makes for `anim`, its reference list's included,
// counted no further than `limit` + 1.
uint32_t SBL_WObjAnimCurveCount(const SBL_WObjAnim* anim, uint32_t limit);
void SBL_WObjUnref(SBL_WObj* wobj);
void SBL_WObjSetPosition(SBL_WObj* wobj, const Vec* pos);
void SBL_WObjSetPositionX(SBL_WObj* wobj, float v);
void SBL_WObjSetPositionY(SBL_WObj* wobj, float v);
void SBL_WObjSetPositionZ(SBL_WObj* wobj, float v);
void SBL_WObjGetPosition(SBL_WObj* wobj, Vec* out);
void SBL_WObjAddAnim(SBL_WObj* wobj, const SBL_WObjAnim* anim);
void SBL_WObjReqAnim(SBL_WObj* wobj, float frame);
void SBL_WObjAnimate(SBL_WObj* wobj);
void SBL_WObjRemoveAnim(SBL_WObj* wobj);
