#pragma once
// Reference objects: constraints, limits, expressions and IK hints that make a
// joint depend on other joints, applied while its matrix is set up. Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

struct SBL_JObj;

inline constexpr uint32_t ROBJ_ACTIVE = 1u << 31;
inline constexpr uint32_t ROBJ_KIND_MASK = 7u << 28;
inline constexpr uint32_t ROBJ_SUBTYPE_MASK = 0x0FFFFFFF;
inline constexpr uint32_t REFTYPE_EXP = 0u << 28;
inline constexpr uint32_t REFTYPE_JOBJ = 1u << 28;
inline constexpr uint32_t REFTYPE_LIMIT = 2u << 28;
inline constexpr uint32_t REFTYPE_BYTECODE = 3u << 28;
inline constexpr uint32_t REFTYPE_IKHINT = 4u << 28;

struct SBL_Rvalue {
    SBL_Rvalue* next;
    uint32_t flags;
    SBL_JObj* jobj;
};

struct SBL_RObj {
    SBL_RObj* next;
    uint32_t flags;
    union {
        SBL_JObj* jobj;
        float limit;
        struct {
            float bone_length;
            float rotate_x;
        } ik_hint;
        struct {
            // Expressions from archives are byte code with its length; a function
            // address from file data is never kept, so nothing in a file is called.
            const uint8_t* bytecode;
            uint32_t bytecode_size;
            SBL_Rvalue* rvalue;
            uint32_t nb_args;
            uint8_t is_bytecode;
        } exp;
    } u;
    SBL_AObj* aobj;
};

inline uint32_t SBL_RObjKind(const SBL_RObj* robj) { return robj->flags & ROBJ_KIND_MASK; }
inline uint32_t SBL_RObjSubtype(const SBL_RObj* robj) { return robj->flags & ROBJ_SUBTYPE_MASK; }

// Checks a descriptor list from outside before it is loaded: unknown kinds, byte
// code that could fail, more expression arguments than the buffer holds, targets
// that `known_joint` does not know; false with a sentence naming `file`.
bool SBL_RObjCheckDesc(const SBL_RObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size);
SBL_RObj* SBL_RObjLoadDesc(const SBL_RObjDesc* desc);
void SBL_RObjResolveRefsAll(SBL_RObj* robj, const SBL_RObjDesc* desc);
void SBL_RObjResolveRefs(SBL_RObj* robj, const SBL_RObjDesc* desc);
void SBL_RObjSetConstraintObj(SBL_RObj* robj, void* jobj);
SBL_RObj* SBL_RObjGetByType(SBL_RObj* robj, uint32_t kind_bits, uint32_t subtype);
int SBL_RObjGetGlobalPosition(SBL_RObj* robj, uint32_t subtype, Vec* out);
using SBL_JObjTrackFn = void (*)(SBL_JObj* jobj, uint32_t kind, const float* value);
void SBL_RObjUpdateAll(SBL_RObj* robj, SBL_JObj* jobj, SBL_JObjTrackFn fn);
void SBL_RObjApplyLimits(SBL_RObj* robj, SBL_JObj* jobj);
void SBL_RObjSetFlags(SBL_RObj* robj, uint32_t bits);
void SBL_RObjAddAnim(SBL_RObj* robj, const SBL_RObjAnimJoint* anim);
void SBL_RObjAddAnimAll(SBL_RObj* robj, const SBL_RObjAnimJoint* anim);
void SBL_RObjAnim(SBL_RObj* robj);
void SBL_RObjAnimAll(SBL_RObj* robj);
// Requests and removals act only when the mask holds bit 7 (0x80); the forms
// without a mask pass 0xFF, the All forms walk the list.
void SBL_RObjReqAnimByFlags(SBL_RObj* robj, float frame, uint32_t mask);
void SBL_RObjReqAnimAllByFlags(SBL_RObj* robj, float frame, uint32_t mask);
void SBL_RObjReqAnimAll(SBL_RObj* robj, float frame);
void SBL_RObjRemoveAnimByFlags(SBL_RObj* robj, uint32_t mask);
void SBL_RObjRemoveAnimAllByFlags(SBL_RObj* robj, uint32_t mask);
void SBL_RObjRemoveAnimAll(SBL_RObj* robj);
void SBL_RObjRemove(SBL_RObj* robj);
void SBL_RObjRemoveAll(SBL_RObj* robj);
SBL_RObj* SBL_RObjAlloc();
// A zeroed rvalue; removing one drops the individual reference on its joint.
SBL_Rvalue* SBL_RvalueAlloc();
void SBL_RvalueRemove(SBL_Rvalue* rvalue);
// The "robj" and "rval" pools: set up together by the library's start-up, read
// by the statistics.
void SBL_RObjInitAllocData();
SBL_ObjAllocData* SBL_RObjGetAllocData();
SBL_ObjAllocData* SBL_RvalueGetAllocData();
bool SBL_RObjForgetArgBuffer(const void* low, const void* high);
// Evaluates an expression record (its arguments gathered from its rvalues).
float SBL_RObjEvalExpression(SBL_RObj* robj);

inline constexpr uint32_t kSblExpArgCapacity = 100;
