#pragma once
// Shapes: one piece of geometry of a display object, a vertex descriptor list
// and a GX display list. Skin shapes use the drawn joint's matrix (and one
// reference joint), envelope shapes blend up to ten matrices from weighted
// joints, shape sets blend stored shapes on the CPU and stream the result.
// Main thread only.
#include <cstdint>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/desc.h"
#include "game/sbl/robj.h"
#include "platform/gx/gx.h"

struct SBL_JObj;

inline constexpr uint16_t POBJ_KIND_MASK = 0x3000;
inline constexpr uint16_t POBJ_SKIN = 0x0000;
inline constexpr uint16_t POBJ_SHAPESET = 0x1000;
inline constexpr uint16_t POBJ_ENVELOPE = 0x2000;
inline constexpr uint16_t POBJ_CULL_MASK = 0xC000;
inline constexpr uint16_t POBJ_CULL_FRONT = 0x4000;
inline constexpr uint16_t POBJ_CULL_BACK = 0x8000;
inline constexpr uint16_t SHAPESET_INTERPOLATED = 0x1;
inline constexpr uint16_t SHAPESET_WEIGHTED = 0x2;
inline constexpr uint32_t kSblShapeBufferEntries = 2000;
inline constexpr uint32_t kSblMaxEnvelopeMtx = 10;

struct SBL_ShapeSet {
    uint16_t flags;
    uint16_t nb_shape;
    int32_t nb_vertex_index;
    SBL_VtxDescList* vertex_desc;
    const uint8_t** vertex_idx_list;
    int32_t nb_normal_index;
    SBL_VtxDescList* normal_desc;
    const uint8_t** normal_idx_list;
    union {
        float blend;
        float* weights;
    } u;
};

struct SBL_Envelope {
    SBL_Envelope* next;
    SBL_JObj* jobj;
    float weight;
};
struct SBL_EnvelopeList {
    SBL_EnvelopeList* next;
    SBL_Envelope* envelope;
};

struct SBL_PObj {
    SBL_ClassInfo* class_info;
    SBL_PObj* next;
    SBL_VtxDescList* verts;
    uint16_t flags;
    uint16_t n_display;
    const uint8_t* display;
    union {
        SBL_JObj* jobj;
        SBL_ShapeSet* shape_set;
        SBL_EnvelopeList* envelope_list;
    } u;
    SBL_AObj* aobj;
};

struct SBL_PObjInfo {
    SBL_ClassInfo base;
    void (*disp)(SBL_PObj* pobj, const Mtx vmtx, const Mtx mvmtx, uint32_t dispflags);
    void (*setup_mtx)(SBL_PObj* pobj, const Mtx vmtx, const Mtx mvmtx, uint32_t dispflags);
    int (*load)(SBL_PObj* pobj, const SBL_PObjDesc* desc);
    void (*update)(void* pobj, uint32_t type, const float* value);
};
extern SBL_PObjInfo sblPObj;

void SBL_PObjSetDefaultClass(SBL_PObjInfo* info);
SBL_PObjInfo* SBL_PObjGetDefaultClass();
SBL_PObj* SBL_PObjAlloc();
SBL_PObj* SBL_PObjLoadDesc(const SBL_PObjDesc* desc);
void SBL_PObjRemove(SBL_PObj* pobj);
void SBL_PObjRemoveAll(SBL_PObj* pobj);
void SBL_PObjDestroy(SBL_PObj* pobj);
void SBL_PObjSetFlags(SBL_PObj* pobj, uint16_t bits);
void SBL_PObjResolveRefs(SBL_PObj* pobj, const SBL_PObjDesc* desc);
void SBL_PObjResolveRefsAll(SBL_PObj* pobj, const SBL_PObjDesc* desc);

void SBL_PObjAddAnim(SBL_PObj* pobj, const SBL_ShapeAnim* shapeanim);
void SBL_PObjAddAnimAll(SBL_PObj* pobj, const SBL_ShapeAnim* shapeanim);
void SBL_PObjReqAnim(SBL_PObj* pobj, float frame, uint32_t kinds);
void SBL_PObjReqAnimAll(SBL_PObj* pobj, float frame, uint32_t kinds);
void SBL_PObjRemoveAnim(SBL_PObj* pobj, uint32_t kinds);
void SBL_PObjRemoveAnimAll(SBL_PObj* pobj, uint32_t kinds);
void SBL_PObjAnim(SBL_PObj* pobj);
void SBL_PObjAnimAll(SBL_PObj* pobj);

void SBL_PObjClearVtxDesc();
// The positions of the shape set blended last (the debug view reads them).
const Vec* SBL_PObjBlendedPositions();
void SBL_PObjResetMtxMarks(SBL_JObj* jobj, uint32_t state);
void SBL_PObjSetMtxMark(int index, SBL_JObj* jobj, uint32_t state);
void SBL_PObjGetMtxMark(int index, SBL_JObj** jobj, uint32_t* state);
void SBL_PObjLoadPosMtx(const Mtx mtx, uint32_t id);
void SBL_PObjLoadTexMtx(const Mtx mtx, uint32_t id);

// The drawing layer's array and display-list calls, in place of GX's own, which
// are used until it installs them.
struct SBL_PObjGxHooks {
    void (*set_array)(uint32_t attr, const void* base, uint8_t stride);
    void (*call_display_list)(const void* list, uint32_t size);
};
void SBL_PObjSetGxHooks(const SBL_PObjGxHooks* hooks);

// The versus view's position and normal matrix hooks: non-zero with a
// replacement written into `out` while a versus battle is shown turned.
using SBL_PosMtxHook = int (*)(const Mtx mtx, Mtx out, uint32_t id);
void SBL_PObjSetViewHooks(SBL_PosMtxHook pos, SBL_PosMtxHook nrm);

// Checks a shape chain from outside (an archive): kinds, vertex lists, display
// list sizes, shape-set tables and envelopes. False with one sentence naming `file`.

// Whether every shape of a checked chain sends vertex attribute `attr` (GX_VA_NBT:
// normals with binormals and tangents, in either form).
bool SBL_PObjChainSends(const SBL_PObjDesc* desc, uint32_t attr);
bool SBL_PObjCheckDesc(const SBL_PObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size);
