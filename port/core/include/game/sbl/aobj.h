#pragma once
// Animation objects and frame curves: a frame counter with a rate, an end frame
// and a loop, and one compact key stream per animated property, decoded step by
// step and handed to the owner's track function. Main thread only.
#include <cstdint>

#include "game/sbl/desc.h"

struct SBL_JObj;
struct SBL_ObjAllocData;

inline constexpr uint32_t AOBJ_REACHED_END = 1u << 26;
inline constexpr uint32_t AOBJ_FIRST_STEP = 1u << 27;
inline constexpr uint32_t AOBJ_NO_UPDATE = 1u << 28;
inline constexpr uint32_t AOBJ_LOOP = 1u << 29;
inline constexpr uint32_t AOBJ_STOPPED = 1u << 30;

// Decoder states of a curve.
inline constexpr uint8_t FOBJ_STOPPED = 0;
inline constexpr uint8_t FOBJ_LOAD_DATA0 = 1;
inline constexpr uint8_t FOBJ_LOAD_DATA = 2;
inline constexpr uint8_t FOBJ_LOAD_WAIT = 3;
inline constexpr uint8_t FOBJ_PLAY = 4;
inline constexpr uint8_t FOBJ_DELIVERED = 5;
inline constexpr uint8_t FOBJ_END = 6;

inline constexpr uint8_t FOBJ_SLOPE_PENDING = 0x20;
inline constexpr uint8_t FOBJ_KEY_PENDING = 0x40;
inline constexpr uint8_t FOBJ_VALUE_PENDING = 0x80;

struct SBL_FObj {
    SBL_FObj* next;
    const uint8_t* cursor;
    const uint8_t* ad;
    uint32_t length;
    uint8_t flags;
    uint8_t next_op;
    uint8_t op;
    uint8_t type;
    uint8_t value_format;
    uint8_t slope_format;
    uint16_t nb_pack;
    int16_t startframe;
    uint16_t fterm;
    float time;
    float p0, p1;
    float d0, d1;
};

struct SBL_AObj {
    uint32_t flags;
    float frame;
    float loop_start;
    float end_frame;
    float rate;
    SBL_FObj* fobj;
    SBL_JObj* target;
};

// Track function of an animated object: (object, track kind, value).
using SBL_TrackFn = void (*)(void* obj, uint32_t type, const float* value);

SBL_AObj* SBL_AObjLoadDesc(const SBL_AObjDesc* desc);
// Checks an animation from outside (an archive): a chain of curves that does not
// end, a key stream that runs past its archive, or a target joint that the
// archive's translation did not reach (the pointer leads into the file's own
// bytes) is refused with one sentence naming `file`; the loader gives such an
// animation no target.
bool SBL_AObjCheckDesc(const SBL_AObjDesc* desc, const char* file, char* message, uint32_t message_size);
// Whether `id` names a joint description that the caller's checks have seen (and
// so is loaded, or loads, as a joint).
using SBL_KnownJointFn = bool (*)(const void* id, void* context);
// SBL_AObjCheckDesc, and a target that `known_joint` does not know is refused too:
// the loader would load any other target as a joint tree.
bool SBL_AObjCheckKnownTarget(const SBL_AObjDesc* desc, SBL_KnownJointFn known_joint, void* context,
                              const char* file, char* message, uint32_t message_size);
// The curves the loader makes for `desc`, counted no further than `limit` + 1.
uint32_t SBL_AObjCurveCount(const SBL_AObjDesc* desc, uint32_t limit);
SBL_AObj* SBL_AObjAlloc();
void SBL_AObjFree(SBL_AObj* aobj);
void SBL_AObjRemove(SBL_AObj* aobj);
void SBL_AObjReqAnim(SBL_AObj* aobj, float frame);
void SBL_AObjSetCurrentFrame(SBL_AObj* aobj, float frame);
void SBL_AObjInterpretAnim(SBL_AObj* aobj, void* obj, SBL_TrackFn fn);
void SBL_AObjStopAnim(SBL_AObj* aobj, void* obj, SBL_TrackFn fn);
uint32_t SBL_AObjGetFlags(const SBL_AObj* aobj);
void SBL_AObjSetFlags(SBL_AObj* aobj, uint32_t bits);
void SBL_AObjClearFlags(SBL_AObj* aobj, uint32_t bits);
void SBL_AObjSetFObj(SBL_AObj* aobj, SBL_FObj* fobj);
void SBL_AObjSetLoopStart(SBL_AObj* aobj, float frame);
void SBL_AObjSetEndFrame(SBL_AObj* aobj, float frame);
void SBL_AObjSetRate(SBL_AObj* aobj, float rate);
void SBL_AObjClearCounters();
// The "aobj" and "fobj" pools: set up by the library's start-up, read by the statistics.
void SBL_AObjInitAllocData();
SBL_ObjAllocData* SBL_AObjGetAllocData();
void SBL_FObjInitAllocData();
SBL_ObjAllocData* SBL_FObjGetAllocData();
// The step counters: animations that ran on and animations that stopped.
void SBL_AObjGetCounters(uint32_t* running, uint32_t* stopped);

// Calls `fn` for every animation object reachable from `obj` of `type` (2 camera,
// 3 display-object list, 5 fog, 6 joint tree, 7 light list, 8 material, 9 shape
// list, 10 reference-object list, 11 texture list, 12 world object) whose type's
// bit (1 << (type - 1)) is in `mask`. `arg_format` % 4 is the extra argument's
// kind (0 none, 1 float passed as double, 2 pointer, 3 32-bit integer), / 4 its
// place: fn(aobj, arg), fn(aobj, obj, arg) or fn(aobj, obj, type, arg); without
// one the call is fn(aobj, obj, type). `fn` is cast to that form.
using SBL_AnimFn = void (*)();
inline constexpr uint32_t SBL_ANIM_CAMERA = 2, SBL_ANIM_JOINT_TREE = 6;
inline constexpr uint32_t SBL_ANIM_EVERY_KIND = 0xFFF;  // the bits of types 1 to 12
inline constexpr int32_t SBL_ANIM_ARG_FLOAT = 1;          // fn(aobj, float)
void SBL_ForeachAnim(void* obj, uint32_t type, uint32_t mask, SBL_AnimFn fn, int32_t arg_format, ...);

// Hands `visit` the value and the kind (1 to 4, 6) of every key of a curve's
// stream in order (slope keys carry none), as far as the player reads it: true
// when it reads to the end of the data, false when it stops at a key of unknown
// kind. A stepped or linear curve gives values between its keys; a curve gives
// a value at every step only when it reads to its end, from two keys or a lone
// key of kind 6 on.
using SBL_KeyValueFn = void (*)(float value, uint8_t kind, void* context);
bool SBL_FObjDescEachKey(const SBL_FObjDesc* desc, SBL_KeyValueFn visit, void* context);
// The lowest and highest value a curve gives at its own times 0 to `until` (a
// step at frame f plays it at its start plus f), as its steps give them: between
// its keys, beyond them where a spline's tangents carry it, and past its last key,
// where a linear or spline segment goes on. False when it gives none there, stops
// at a key of unknown kind, or gives a value that is no number.
bool SBL_FObjDescValueRange(const SBL_FObjDesc* desc, float until, float* low, float* high);
SBL_FObj* SBL_FObjLoadDesc(const SBL_FObjDesc* desc);
SBL_FObj* SBL_FObjAlloc();
void SBL_FObjReqAnimAll(SBL_FObj* fobj, float frame);
void SBL_FObjInterpret(SBL_FObj* fobj, void* obj, SBL_TrackFn fn, float rate);
void SBL_FObjInterpretAll(SBL_FObj* fobj, void* obj, SBL_TrackFn fn, float rate);
void SBL_FObjStopAnim(SBL_FObj* fobj, void* obj, SBL_TrackFn fn, float rate);
void SBL_FObjStopAnimAll(SBL_FObj* fobj, void* obj, SBL_TrackFn fn, float rate);
uint8_t SBL_FObjGetState(const SBL_FObj* fobj);
void SBL_FObjSetState(SBL_FObj* fobj, uint8_t state);
void SBL_FObjRemove(SBL_FObj* fobj);
void SBL_FObjRemoveAll(SBL_FObj* fobj);
float SBL_Hermite(float n_inverse, float t, float p0, float p1, float d0, float d1);
