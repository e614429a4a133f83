// Animation objects: the frame counter of one animated object and its curves.
// Main thread only.
#include <cmath>
#include <cstring>

#include "game/sbl/aobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/aobj.cpp";

static_assert(sizeof(SBL_AObj) <= kSblAObjRecordBytes);

uint32_t g_running = 0;
uint32_t g_stopped = 0;

}  // namespace

SBL_AObj* SBL_AObjAlloc() {
    auto* a = static_cast<SBL_AObj*>(SBL_ObjAllocGet(&sbl_pool_aobj));
    if (a == nullptr) SBL_AssertFailed(kFile, __LINE__, "new");
    std::memset(a, 0, sizeof(*a));
    a->flags = AOBJ_STOPPED;
    a->rate = 1.0f;
    return a;
}

void SBL_AObjFree(SBL_AObj* aobj) {
    if (aobj != nullptr) SBL_ObjAllocPut(&sbl_pool_aobj, aobj);
}

SBL_AObj* SBL_AObjLoadDesc(const SBL_AObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_AObj* a = SBL_AObjAlloc();
    a->flags |= desc->flags & (AOBJ_NO_UPDATE | AOBJ_LOOP);
    a->loop_start = 0.0f;
    a->end_frame = desc->end_frame;
    a->fobj = SBL_FObjLoadDesc(desc->fobjdesc);
    if (desc->obj_id != nullptr) {
        auto* target = static_cast<SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(desc->obj_id), nullptr));
        if (target != nullptr) {
            SBL_ObjAddRef(target);
        } else {
            target = SBL_JObjLoadJoint(static_cast<const SBL_Joint*>(desc->obj_id));
        }
        a->target = target;
    }
    return a;
}

void SBL_AObjRemove(SBL_AObj* aobj) {
    if (aobj == nullptr) return;
    SBL_FObjRemoveAll(aobj->fobj);
    if (aobj->target != nullptr) SBL_JObjUnref(aobj->target);
    SBL_AObjFree(aobj);
}

void SBL_AObjReqAnim(SBL_AObj* aobj, float frame) {
    if (aobj == nullptr) return;
    aobj->frame = frame;
    aobj->flags = (aobj->flags & ~AOBJ_STOPPED) | AOBJ_FIRST_STEP;
    SBL_FObjReqAnimAll(aobj->fobj, frame);
}

void SBL_AObjSetCurrentFrame(SBL_AObj* aobj, float frame) {
    if (aobj == nullptr || (aobj->flags & AOBJ_STOPPED)) return;
    SBL_AObjReqAnim(aobj, frame);
}

void SBL_AObjInterpretAnim(SBL_AObj* aobj, void* obj, SBL_TrackFn fn) {
    if (aobj == nullptr || (aobj->flags & AOBJ_STOPPED)) return;
    float r;
    if (aobj->flags & AOBJ_FIRST_STEP) {
        aobj->flags &= ~AOBJ_FIRST_STEP;
        r = 0.0f;
    } else {
        r = aobj->rate;
        aobj->frame += r;
    }
    if ((aobj->flags & AOBJ_LOOP) && aobj->frame >= aobj->end_frame) {
        if (aobj->end_frame > aobj->loop_start) {
            SBL_FObjStopAnimAll(aobj->fobj, obj, fn, r);
            aobj->frame = aobj->loop_start + std::fmod(aobj->frame - aobj->loop_start, aobj->end_frame - aobj->loop_start);
            SBL_FObjReqAnimAll(aobj->fobj, aobj->frame);
        } else {
            aobj->frame = aobj->end_frame;
        }
        aobj->flags |= AOBJ_REACHED_END;
        r = 0.0f;
    } else {
        aobj->flags &= ~AOBJ_REACHED_END;
    }
    SBL_FObjInterpretAll(aobj->fobj, obj, (aobj->flags & AOBJ_NO_UPDATE) ? nullptr : fn, r);
    if (!(aobj->flags & AOBJ_LOOP) && aobj->frame >= aobj->end_frame) SBL_AObjStopAnim(aobj, obj, fn);
    if (aobj->flags & AOBJ_STOPPED) {
        g_stopped++;
    } else {
        g_running++;
    }
}

void SBL_AObjStopAnim(SBL_AObj* aobj, void* obj, SBL_TrackFn fn) {
    if (aobj == nullptr) return;
    SBL_FObjStopAnimAll(aobj->fobj, obj, fn, aobj->rate);
    aobj->flags |= AOBJ_STOPPED;
}

uint32_t SBL_AObjGetFlags(const SBL_AObj* aobj) { return aobj != nullptr ? aobj->flags : 0; }

void SBL_AObjSetFlags(SBL_AObj* aobj, uint32_t bits) {
    if (aobj != nullptr) aobj->flags |= bits & (AOBJ_NO_UPDATE | AOBJ_LOOP);
}

void SBL_AObjClearFlags(SBL_AObj* aobj, uint32_t bits) {
    if (aobj != nullptr) aobj->flags &= ~(bits & (AOBJ_NO_UPDATE | AOBJ_LOOP));
}

void SBL_AObjSetFObj(SBL_AObj* aobj, SBL_FObj* fobj) {
    if (aobj == nullptr) return;
    SBL_FObjRemoveAll(aobj->fobj);
    aobj->fobj = fobj;
}

void SBL_AObjSetLoopStart(SBL_AObj* aobj, float frame) {
    if (aobj != nullptr) aobj->loop_start = frame;
}
void SBL_AObjSetEndFrame(SBL_AObj* aobj, float frame) {
    if (aobj != nullptr) aobj->end_frame = frame;
}
void SBL_AObjSetRate(SBL_AObj* aobj, float rate) {
    if (aobj != nullptr) aobj->rate = rate;
}

void SBL_AObjClearCounters() { g_running = g_stopped = 0; }

void SBL_AObjGetCounters(uint32_t* running, uint32_t* stopped) {
    if (running != nullptr) *running = g_running;
    if (stopped != nullptr) *stopped = g_stopped;
}
