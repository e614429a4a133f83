// Animation objects: the frame counter of one animated object and its curves.
// Main thread only.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/aobj.h"

#include <cstdarg>

#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/fog.h"
#include "game/sbl/lobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/robj.h"
#include "game/sbl/tobj.h"
#include "game/sbl/wobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/aobj.cpp";
constexpr uint32_t kMaxCurvesPerAnim = kSblMaxChainLength;

// Pool records are handed out at kSblAObjRecordBytes each, while SBL_AObjAlloc clears
// sizeof(SBL_AObj) bytes. A struct that outgrew the record would overwrite its neighbour in the
// pool.
static_assert(sizeof(SBL_AObj) <= kSblAObjRecordBytes);

// Both counters grow in SBL_AObjInterpretAnim only. An animation that ends during the call counts
// as stopped; one that was already stopped on entry counts in neither.
uint32_t g_running = 0;
uint32_t g_stopped = 0;

}  // namespace

// The new object is stopped and runs at rate 1, so SBL_AObjInterpretAnim ignores it until
// SBL_AObjReqAnim gives it a start frame.
SBL_AObj* SBL_AObjAlloc() {
    auto* a = static_cast<SBL_AObj*>(SBL_ObjAllocGet(&sbl_pool_aobj));
    if (a == nullptr) SBL_AssertFailed(kFile, __LINE__, "new");
    std::memset(a, 0, sizeof(*a));
    a->flags = AOBJ_STOPPED;
    a->rate = 1.0f;
    return a;
}

// Gives back the record alone. Curves and the reference on the target are released by
// SBL_AObjRemove, which ends here.
void SBL_AObjFree(SBL_AObj* aobj) {
    if (aobj != nullptr) SBL_ObjAllocPut(&sbl_pool_aobj, aobj);
}

void SBL_AObjInitAllocData() { SBL_ObjAllocInitPool(&sbl_pool_aobj, kSblAObjRecordBytes, 4); }
SBL_ObjAllocData* SBL_AObjGetAllocData() { return &sbl_pool_aobj; }

SBL_AObj* SBL_AObjLoadDesc(const SBL_AObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_AObj* a = SBL_AObjAlloc();
    // Only these two bits are taken from the data, so a description cannot clear AOBJ_STOPPED or
    // set the run-time bits.
    a->flags |= desc->flags & (AOBJ_NO_UPDATE | AOBJ_LOOP);
    a->loop_start = 0.0f;
    a->end_frame = desc->end_frame;
    a->fobj = SBL_FObjLoadDesc(desc->fobjdesc);
    if (desc->obj_id != nullptr) {
        // The address of the joint's description serves as its id. A joint already registered
        // under it gets one more reference, which SBL_AObjRemove drops again; otherwise a
        // description outside the archives is loaded as a new joint.
        auto* target = static_cast<SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(desc->obj_id), nullptr));
        if (target != nullptr) {
            SBL_ObjAddRef(target);
        } else if (archive_contains(desc->obj_id) == 0) {
            target = SBL_JObjLoadJoint(static_cast<const SBL_Joint*>(desc->obj_id));
        }
        // A target the archive's translation did not reach points into the file's
        // own bytes: it is no joint, and the animation gets no target.
        a->target = target;
    }
    return a;
}

// The curves and the target are reached through the record, so they are released before it returns
// to the pool.
void SBL_AObjRemove(SBL_AObj* aobj) {
    if (aobj == nullptr) return;
    SBL_FObjRemoveAll(aobj->fobj);
    if (aobj->target != nullptr) SBL_JObjUnref(aobj->target);
    SBL_AObjFree(aobj);
}

void SBL_AObjReqAnim(SBL_AObj* aobj, float frame) {
    if (aobj == nullptr) return;
    aobj->frame = frame;
    // AOBJ_FIRST_STEP makes the next interpretation evaluate the requested frame itself instead of
    // advancing first. Requested at 10 with rate 1, the calls show 10, 11, 12.
    aobj->flags = (aobj->flags & ~AOBJ_STOPPED) | AOBJ_FIRST_STEP;
    SBL_FObjReqAnimAll(aobj->fobj, frame);
}

// Moves a running animation only; unlike SBL_AObjReqAnim it does not wake a stopped one.
void SBL_AObjSetCurrentFrame(SBL_AObj* aobj, float frame) {
    if (aobj == nullptr || (aobj->flags & AOBJ_STOPPED)) return;
    SBL_AObjReqAnim(aobj, frame);
}

void SBL_AObjInterpretAnim(SBL_AObj* aobj, void* obj, SBL_TrackFn fn) {
    if (aobj == nullptr || (aobj->flags & AOBJ_STOPPED)) return;
    // r is the step handed to the curves: the rate on a normal call, 0 when they already stand on
    // the frame to show.
    float r;
    if (aobj->flags & AOBJ_FIRST_STEP) {
        aobj->flags &= ~AOBJ_FIRST_STEP;
        r = 0.0f;
    } else {
        r = aobj->rate;
        aobj->frame += r;
    }
    // The end frame itself already wraps. With a loop from 10 to 30, frame 29 and rate 3, the
    // counter reaches 32 and becomes 10 + fmod(22, 20) = 12; fmod also copes with a rate longer
    // than the loop.
    if ((aobj->flags & AOBJ_LOOP) && aobj->frame >= aobj->end_frame) {
        if (aobj->end_frame > aobj->loop_start) {
            // The curves finish with the step just taken, then are requested anew at the wrapped
            // frame. The step is set to 0 below so that they do not move on from there a second
            // time.
            SBL_FObjStopAnimAll(aobj->fobj, obj, fn, r);
            aobj->frame = aobj->loop_start + std::fmod(aobj->frame - aobj->loop_start, aobj->end_frame - aobj->loop_start);
            SBL_FObjReqAnimAll(aobj->fobj, aobj->frame);
        } else {
            // A loop without length holds on its end frame; fmod with a divisor of 0 would turn
            // the counter into NaN.
            aobj->frame = aobj->end_frame;
        }
        // Marks the calls in which a looping animation reached its end; the next call that does
        // not reach it clears the bit. An animation without AOBJ_LOOP shows its end through
        // AOBJ_STOPPED instead.
        aobj->flags |= AOBJ_REACHED_END;
        r = 0.0f;
    } else {
        aobj->flags &= ~AOBJ_REACHED_END;
    }
    // With AOBJ_NO_UPDATE the frame counter and the curves are still driven, but the curves get no
    // callback.
    SBL_FObjInterpretAll(aobj->fobj, obj, (aobj->flags & AOBJ_NO_UPDATE) ? nullptr : fn, r);
    // Stopping comes after the evaluation, so the last step is still interpreted. The counter is
    // not clamped: from 0 at rate 3 with end frame 10 it goes 0, 3, 6, 9, 12 and stops at 12.
    if (!(aobj->flags & AOBJ_LOOP) && aobj->frame >= aobj->end_frame) SBL_AObjStopAnim(aobj, obj, fn);
    if (aobj->flags & AOBJ_STOPPED) {
        g_stopped++;
    } else {
        g_running++;
    }
}

// The frame counter stays where it is; SBL_AObjReqAnim is what starts the animation again.
void SBL_AObjStopAnim(SBL_AObj* aobj, void* obj, SBL_TrackFn fn) {
    if (aobj == nullptr) return;
    SBL_FObjStopAnimAll(aobj->fobj, obj, fn, aobj->rate);
    aobj->flags |= AOBJ_STOPPED;
}

uint32_t SBL_AObjGetFlags(const SBL_AObj* aobj) { return aobj != nullptr ? aobj->flags : 0; }

// Bits other than these two are ignored here and in SBL_AObjClearFlags, so callers cannot disturb
// the stopped, first-step and end bits.
void SBL_AObjSetFlags(SBL_AObj* aobj, uint32_t bits) {
    if (aobj != nullptr) aobj->flags |= bits & (AOBJ_NO_UPDATE | AOBJ_LOOP);
}

void SBL_AObjClearFlags(SBL_AObj* aobj, uint32_t bits) {
    if (aobj != nullptr) aobj->flags &= ~(bits & (AOBJ_NO_UPDATE | AOBJ_LOOP));
}

// The old chain is removed before the new one is attached, so fobj must not be the chain already
// held. From here on SBL_AObjRemove removes the new chain with the object.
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

// The counts add up over calls until this clears them.
void SBL_AObjClearCounters() { g_running = g_stopped = 0; }

void SBL_AObjGetCounters(uint32_t* running, uint32_t* stopped) {
    if (running != nullptr) *running = g_running;
    if (stopped != nullptr) *stopped = g_stopped;
}

// Tests a description before SBL_AObjLoadDesc builds from it. Null passes, as the loader accepts
// it too; on false, message holds the reason.
bool SBL_AObjCheckDesc(const SBL_AObjDesc* desc, const char* file, char* message, uint32_t message_size) {
    if (desc == nullptr) return true;
    uint32_t n = 0;
    for (const SBL_FObjDesc* f = desc->fobjdesc; f != nullptr; f = f->next) {
        // Every curve becomes a record of its own: a chain that comes back to itself never ends.
        if (++n > kMaxCurvesPerAnim) {
            std::snprintf(message, message_size, "%s holds an animation whose curves do not end.", file);
            return false;
        }
        // Keys from an archive stay in its own data: archives of one read lie side by side.
        const bool keys_in_file =
            f->length == 0 ||
            (f->ad != nullptr && (archive_contains(f->ad) == 0 || archive_contains_range(f->ad, f->length) != 0));
        // A curve of length 0 needs no keys, and keys outside the archives are not measured. Keys
        // inside one must fit with their whole length.
        if (!keys_in_file) {
            std::snprintf(message, message_size, "%s holds an animation curve whose keys run past the end of its file.",
                          file);
            return false;
        }
    }
    // Follows the loader's order: no target, a registered joint, or a description outside the
    // archives. What remains would load with its target left null, so it is refused.
    if (desc->obj_id == nullptr) return true;
    if (SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(desc->obj_id), nullptr) != nullptr) return true;
    if (archive_contains(desc->obj_id) == 0) return true;
    std::snprintf(message, message_size, "%s holds an animation whose target joint is not part of the archive's models.",
                  file);
    return false;
}

// Stricter than SBL_AObjCheckDesc: a target that is registered or lies outside the archives is
// still refused unless known_joint accepts it.
bool SBL_AObjCheckKnownTarget(const SBL_AObjDesc* desc, SBL_KnownJointFn known_joint, void* context,
                              const char* file, char* message, uint32_t message_size) {
    if (!SBL_AObjCheckDesc(desc, file, message, message_size)) return false;
    if (desc == nullptr || desc->obj_id == nullptr || known_joint(desc->obj_id, context)) return true;
    std::snprintf(message, message_size, "%s holds an animation whose target joint is not part of the archive's models.",
                  file);
    return false;
}

// Stops at limit + 1, so a chain that loops back still ends and a result above limit means too
// many. A chain of 10 with limit 3 gives 4.
uint32_t SBL_AObjCurveCount(const SBL_AObjDesc* desc, uint32_t limit) {
    uint32_t n = 0;
    for (const SBL_FObjDesc* f = desc != nullptr ? desc->fobjdesc : nullptr; f != nullptr && n <= limit; f = f->next) ++n;
    return n;
}

namespace {

// One visit's callback and its extra argument. At most one of f, p and i is filled, chosen by
// format % 4.
struct AnimCall {
    uint32_t mask;
    SBL_AnimFn fn;
    int32_t format;
    double f;
    void* p;
    int32_t i;
};

void call_anim_fn(const AnimCall& c, SBL_AObj* aobj, void* obj, uint32_t type) {
    // Type n is selected by mask bit n - 1, so type 6 answers to 0x20.
    if (aobj == nullptr || !(c.mask & (1u << (type - 1)))) return;
    // kind is the extra argument: 0 none, 1 float, 2 pointer, 3 integer. place tells what precedes
    // it: 0 the animation, 1 also the object, 2 also the type. Format 6 is place 1, kind 2: (aobj,
    // obj, p). Kind 0 passes all three whatever the place. The callback must have exactly the
    // signature its format names, as the cast hides any mismatch.
    const int32_t kind = c.format % 4, place = c.format / 4;
    if (kind == 0) {
        reinterpret_cast<void (*)(SBL_AObj*, void*, uint32_t)>(c.fn)(aobj, obj, type);
        return;
    }
    const auto f = static_cast<float>(c.f);
    switch (place * 4 + kind) {
        case 1: reinterpret_cast<void (*)(SBL_AObj*, float)>(c.fn)(aobj, f); break;
        case 2: reinterpret_cast<void (*)(SBL_AObj*, void*)>(c.fn)(aobj, c.p); break;
        case 3: reinterpret_cast<void (*)(SBL_AObj*, int32_t)>(c.fn)(aobj, c.i); break;
        case 5: reinterpret_cast<void (*)(SBL_AObj*, void*, float)>(c.fn)(aobj, obj, f); break;
        case 6: reinterpret_cast<void (*)(SBL_AObj*, void*, void*)>(c.fn)(aobj, obj, c.p); break;
        case 7: reinterpret_cast<void (*)(SBL_AObj*, void*, int32_t)>(c.fn)(aobj, obj, c.i); break;
        case 9: reinterpret_cast<void (*)(SBL_AObj*, void*, uint32_t, float)>(c.fn)(aobj, obj, type, f); break;
        case 10: reinterpret_cast<void (*)(SBL_AObj*, void*, uint32_t, void*)>(c.fn)(aobj, obj, type, c.p); break;
        default: reinterpret_cast<void (*)(SBL_AObj*, void*, uint32_t, int32_t)>(c.fn)(aobj, obj, type, c.i); break;
    }
}

// Calls the object's own animation, then descends into what hangs from it. Null links end here, so
// the cases pass members on untested.
void walk_anims(const AnimCall& c, void* obj, uint32_t type) {
    if (obj == nullptr) return;
    switch (type) {
        case 2: {
            auto* cobj = static_cast<SBL_CObj*>(obj);
            call_anim_fn(c, cobj->aobj, cobj, 2);
            walk_anims(c, cobj->eyepos, 12);
            walk_anims(c, cobj->interest, 12);
            break;
        }
        case 3:
            // Types 3, 7, 9, 10 and 11 are chains, and the walk covers everything from obj
            // onwards.
            for (auto* d = static_cast<SBL_DObj*>(obj); d != nullptr; d = d->next) {
                call_anim_fn(c, d->aobj, d, 3);
                walk_anims(c, d->mobj, 8);
                walk_anims(c, d->pobj, 9);
            }
            break;
        case 5: call_anim_fn(c, static_cast<SBL_Fog*>(obj)->aobj, obj, 5); break;
        case 6: {
            auto* j = static_cast<SBL_JObj*>(obj);
            call_anim_fn(c, j->aobj, j, 6);
            // With either flag set, u is not read as a display object.
            if (!(j->flags & (JOBJ_PATH_SPLINE | JOBJ_PARTICLES))) walk_anims(c, j->u.dobj, 3);
            walk_anims(c, j->robj, 10);
            if (!(j->flags & JOBJ_INSTANCE)) {
                // Siblings are followed from the parent's child list only, so a walk started on a
                // joint covers its subtree and not the joints beside it.
                for (SBL_JObj* child = j->child; child != nullptr; child = child->next) walk_anims(c, child, 6);
            }
            break;
        }
        case 7:
            for (auto* l = static_cast<SBL_LObj*>(obj); l != nullptr; l = l->next) {
                call_anim_fn(c, l->aobj, l, 7);
                walk_anims(c, l->position, 12);
                walk_anims(c, l->interest, 12);
            }
            break;
        case 8: {
            auto* m = static_cast<SBL_MObj*>(obj);
            call_anim_fn(c, m->aobj, m, 8);
            walk_anims(c, m->tobj, 11);
            break;
        }
        case 9:
            for (auto* p = static_cast<SBL_PObj*>(obj); p != nullptr; p = p->next) call_anim_fn(c, p->aobj, p, 9);
            break;
        case 10:
            for (auto* r = static_cast<SBL_RObj*>(obj); r != nullptr; r = r->next) call_anim_fn(c, r->aobj, r, 10);
            break;
        case 11:
            for (auto* t = static_cast<SBL_TObj*>(obj); t != nullptr; t = t->next) call_anim_fn(c, t->aobj, t, 11);
            break;
        case 12: {
            auto* w = static_cast<SBL_WObj*>(obj);
            call_anim_fn(c, w->aobj, w, 12);
            walk_anims(c, w->robj, 10);
            break;
        }
        default:
            std::printf("unexpected type of object.\n");
            SBL_Panic(kFile, __LINE__, "");
    }
}

}  // namespace

void SBL_ForeachAnim(void* obj, uint32_t type, uint32_t mask, SBL_AnimFn fn, int32_t arg_format, ...) {
    AnimCall call{mask, fn, arg_format, 0.0, nullptr, 0};
    if (arg_format < 0 || arg_format > 11) {
        std::printf("unexpected argument format.\n");
        SBL_Panic(kFile, __LINE__, "");
    }
    va_list args;
    va_start(args, arg_format);
    switch (arg_format % 4) {
        // A float passed through the ellipsis arrives as a double, so it must be read as one;
        // call_anim_fn narrows it again.
        case 1: call.f = va_arg(args, double); break;
        case 2: call.p = va_arg(args, void*); break;
        case 3: call.i = va_arg(args, int32_t); break;
        default: break;
    }
    va_end(args);
    // Tested here as well because walk_anims returns on a null object before it looks at the type.
    // Type 4 has no case there.
    if (type == 4 || type < 2 || type > 12) {
        std::printf("unexpected type of object.\n");
        SBL_Panic(kFile, __LINE__, "");
    }
    walk_anims(call, obj, type);
}
