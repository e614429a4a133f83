// Shapes: loading, joint references, the matrices of skin, envelope and
// shape-set shapes, vertex descriptors and arrays with their caches, the CPU
// blend and stream of shape sets, and shape animation. Main thread only.
#include "game/sbl/pobj.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/gx_trace.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/tobj.h"
#include "game/sbl/video.h"
#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/pobj.cpp";
// Size of one blend buffer. Positions and normals each get a buffer of kSblShapeBufferEntries
// vectors, and a normal with binormal and tangent takes three of those entries.
constexpr uint32_t kBufferBytes = kSblShapeBufferEntries * sizeof(Vec);

// A joint and a state value. Drawing an envelope shape sets both marks to no joint and state 2, so
// a mark set earlier does not outlive such a draw.
struct Mark {
    SBL_JObj* jobj;
    uint32_t state;
};

SBL_PObjInfo* g_default_class = nullptr;
// The descriptor lists whose arrays and descriptors were last sent to the GX. pobj_disp compares
// them by address only, so code that changes the GX vertex state, or the contents of a list, must
// empty them or the next draw keeps the old setup.
const SBL_VtxDescList* g_arrays_set = nullptr;
const SBL_VtxDescList* g_descs_set = nullptr;
Mark g_marks[2] = {};
// Made on the first blend and then shared by all shape sets. Each shape-set draw overwrites the
// positions, so they hold only until the next one.
Vec* g_pos_buffer = nullptr;
Vec* g_nrm_buffer = nullptr;
// A view hook gets the matrix, a scratch matrix to fill and the matrix id. A nonzero result makes
// the scratch matrix the one that is loaded.
SBL_PosMtxHook g_pos_hook = nullptr;
SBL_PosMtxHook g_nrm_hook = nullptr;
const SBL_PObjGxHooks* g_gx_hooks = nullptr;

struct Hooks {
    Hooks() {
        // Registered by the constructor of a static object, before any drawing. When the hook runs
        // it forgets both lists, so the next plain shape sends its arrays and descriptors again.
        SBL_SetInvalidateHook(kSblInvalidateShapeVtx, [] { g_arrays_set = g_descs_set = nullptr; });
    }
};
const Hooks g_hooks;

// A fatal check whose message is the given text.
void check(bool ok, int line, const char* text) {
    if (!ok) SBL_AssertFailed(kFile, line, text);
}

SBL_PObjInfo* info_of(SBL_PObj* p) { return reinterpret_cast<SBL_PObjInfo*>(p->class_info); }
// The kind bits also tell which member of the union u is live: jobj, shape_set or envelope_list.
// Read u only after testing the kind.
uint16_t kind_of(const SBL_PObj* p) { return p->flags & POBJ_KIND_MASK; }

void empty_vertex_caches() { g_arrays_set = g_descs_set = nullptr; }

// ---- GX calls with their traces ----

void set_current_mtx(uint32_t id) {
    sbl_gx_trace("GXSetCurrentMtx %u", id);
    GXSetCurrentMtx(id);
}

void load_nrm_mtx(const Mtx m, uint32_t id) {
    Mtx replaced;
    const float (*use)[4] = m;
    if (g_nrm_hook != nullptr && g_nrm_hook(m, replaced, id) != 0) use = replaced;
    sbl_gx_trace("GXLoadNrmMtxImm id %u  [%g %g %g | %g %g %g | %g %g %g]", id, use[0][0], use[0][1], use[0][2],
                 use[1][0], use[1][1], use[1][2], use[2][0], use[2][1], use[2][2]);
    GXLoadNrmMtxImm(use, id);
}

// A result of 0 from the inversion means there is no inverse; m itself is then used, so out is
// filled either way.
void normal_mtx(const Mtx m, Mtx out) {
    if (MtxInvertTranspose34(m, out) == 0) MtxCopy34(m, out);
}

void set_vtx_desc(uint32_t attr, uint32_t type) {
    sbl_gx_trace("GXSetVtxDesc attr %d type %d", attr, type);
    GXSetVtxDesc(attr, type);
}

// Vertex format 0 is the only one set here, and stream_shape_set begins its primitives with the
// same format.
void set_vtx_fmt(uint32_t attr, uint32_t cnt, uint32_t type, uint8_t frac) {
    sbl_gx_trace("GXSetVtxAttrFmt fmt %d attr %d cnt %d type %d frac %u", 0, attr, cnt, type, frac);
    GXSetVtxAttrFmt(0, attr, cnt, type, frac);
}

void set_array(const SBL_VtxDescList* v) {
    // A hook takes the place of the whole call, so neither the extent lookup nor the trace happens
    // when one is set.
    if (g_gx_hooks != nullptr && g_gx_hooks->set_array != nullptr) {
        return g_gx_hooks->set_array(v->attr, v->vertex, static_cast<uint8_t>(v->stride));
    }
    const uint32_t size = archive_array_extent(v->vertex);
    sbl_gx_trace("GXSetArray attr %d base %p stride %u", v->attr, static_cast<const void*>(v->vertex), v->stride);
    GXSetArray(v->attr, v->vertex, size, static_cast<uint8_t>(v->stride), 0);
}

void call_display_list(const uint8_t* list, uint32_t size) {
    if (g_gx_hooks != nullptr && g_gx_hooks->call_display_list != nullptr) {
        return g_gx_hooks->call_display_list(list, size);
    }
    sbl_gx_trace("GXCallDisplayList %p size %u", static_cast<const void*>(list), size);
    GXCallDisplayList(list, size);
}

bool needs_env_mtx() {
    return SBL_TObjFindByKind(nullptr, TOBJ_COORD_REFLECTION) != nullptr ||
           SBL_TObjFindByKind(nullptr, TOBJ_COORD_HILIGHT) != nullptr;
}

// Normals matter only to a lit joint. Without a current joint the answer is false and no normal
// matrix is loaded for the shape.
bool needs_nrm_mtx() {
    SBL_JObj* j = SBL_JObjGetCurrent();
    return j != nullptr && (j->flags & JOBJ_LIT) != 0;
}

void bring_up_to_date(SBL_JObj* j) {
    // A joint flagged JOBJ_MTX_USER keeps the matrix it was given, even when it is also flagged
    // stale.
    if ((j->flags & JOBJ_MTX_STALE) && !(j->flags & JOBJ_MTX_USER)) SBL_JObjSetupMatrix(j);
}

// ---- Loading and releasing ----

SBL_EnvelopeList* load_envelopes(SBL_EnvelopeDesc** outer) {
    // The outer array ends at a null pointer and each inner array at an entry without a joint.
    // Nodes are appended through link and elink, so both lists keep the descriptor's order;
    // SBL_PObjResolveRefs depends on that when it walks lists and descriptors side by side. The
    // joints stay null until then.
    SBL_EnvelopeList* head = nullptr;
    SBL_EnvelopeList** link = &head;
    for (; outer != nullptr && *outer != nullptr; ++outer) {
        auto* node = static_cast<SBL_EnvelopeList*>(SBL_SizeClassAlloc(sizeof(SBL_EnvelopeList)));
        SBL_ASSERT(kFile, node);
        node->next = nullptr;
        node->envelope = nullptr;
        SBL_Envelope** elink = &node->envelope;
        for (const SBL_EnvelopeDesc* e = *outer; e->joint != nullptr; ++e) {
            auto* env = static_cast<SBL_Envelope*>(SBL_SizeClassAlloc(sizeof(SBL_Envelope)));
            SBL_ASSERT(kFile, env);
            *env = {nullptr, nullptr, e->weight};
            *elink = env;
            elink = &env->next;
        }
        *link = node;
        link = &node->next;
    }
    return head;
}

// The kind must still be the one the shape was loaded with, because it decides how u is released.
// The parent's release comes last, since p is still read before it.
void pobj_release(void* object) {
    auto* p = static_cast<SBL_PObj*>(object);
    SBL_AObjRemove(p->aobj);
    p->aobj = nullptr;
    switch (kind_of(p)) {
        case POBJ_SHAPESET:
            if (SBL_ShapeSet* set = p->u.shape_set; set != nullptr) {
                // The weights were allocated for nb_shape floats and are freed with the same size,
                // so nb_shape must not change after loading.
                if ((set->flags & SHAPESET_WEIGHTED) && set->u.weights != nullptr)
                    SBL_SizeClassFree(set->u.weights, static_cast<int32_t>(set->nb_shape * sizeof(float)));
                SBL_SizeClassFree(set, sizeof(SBL_ShapeSet));
            }
            break;
        case POBJ_ENVELOPE:
            for (SBL_EnvelopeList* node = p->u.envelope_list; node != nullptr;) {
                for (SBL_Envelope* e = node->envelope; e != nullptr;) {
                    SBL_Envelope* next = e->next;
                    // Gives back the reference SBL_PObjResolveRefs took. The joint is null if the
                    // references were never resolved.
                    if (e->jobj != nullptr) SBL_JObjUnrefIndividual(e->jobj);
                    SBL_SizeClassFree(e, sizeof(SBL_Envelope));
                    e = next;
                }
                SBL_EnvelopeList* next = node->next;
                SBL_SizeClassFree(node, sizeof(SBL_EnvelopeList));
                node = next;
            }
            break;
        default:
            // Skin shapes come here; an unbound one has no joint to give back.
            if (p->u.jobj != nullptr) SBL_JObjUnrefIndividual(p->u.jobj);
            break;
    }
    p->u.jobj = nullptr;
    sblClass.release(object);
}

void pobj_forget(SBL_ClassInfo* info) {
    // A default class that is being forgotten must not be used for later allocations;
    // SBL_PObjGetDefaultClass then falls back to sblPObj.
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    if (info == &sblPObj.base) {
        void* start = nullptr;
        void* end = nullptr;
        SBL_GetHeapRange(&start, &end);
        // A blend buffer inside the current heap range is dropped without being freed, and the
        // next shape-set draw allocates a new one. A buffer outside the range is kept.
        auto inside = [&](const void* p) { return p >= start && p < end; };
        if (g_pos_buffer != nullptr && inside(g_pos_buffer)) g_pos_buffer = nullptr;
        if (g_nrm_buffer != nullptr && inside(g_nrm_buffer)) g_nrm_buffer = nullptr;
        empty_vertex_caches();
    }
    sblClass.forget(info);
}

int pobj_load(SBL_PObj* p, const SBL_PObjDesc* desc) {
    // The rest of the chain is loaded by recursion before this shape is filled in, so the depth
    // grows with the length of the chain.
    p->next = SBL_PObjLoadDesc(desc->next);
    // The vertex list and the display list are not copied. The descriptor's data must stay in
    // memory as long as the shape does.
    p->verts = desc->verts;
    p->flags = desc->flags;
    p->n_display = desc->n_display;
    p->display = desc->display;
    switch (kind_of(p)) {
        // The joint is not looked up here; SBL_PObjResolveRefs binds it later. Until then the
        // shape draws like an unbound one, with a single matrix.
        case POBJ_SKIN: p->u.jobj = nullptr; break;
        case POBJ_SHAPESET: {
            const SBL_ShapeSetDesc* d = desc->u.shape_set;
            auto* set = static_cast<SBL_ShapeSet*>(SBL_SizeClassAlloc(sizeof(SBL_ShapeSet)));
            SBL_ASSERT(kFile, set);
            // Zeroing first gives a set without a descriptor zero shapes and null tables, and the
            // test below then clears the weighted flag.
            std::memset(set, 0, sizeof(*set));
            if (d != nullptr) {
                set->flags = d->flags;
                set->nb_shape = d->nb_shape;
                set->nb_vertex_index = d->nb_vertex_index;
                set->vertex_desc = d->vertex_desc;
                set->vertex_idx_list = d->vertex_idx_list;
                set->nb_normal_index = d->nb_normal_index;
                set->normal_desc = d->normal_desc;
                set->normal_idx_list = d->normal_idx_list;
            }
            if ((set->flags & SHAPESET_WEIGHTED) && set->nb_shape > 0) {
                const auto bytes = static_cast<int32_t>(set->nb_shape * sizeof(float));
                set->u.weights = static_cast<float*>(SBL_SizeClassAlloc(bytes));
                SBL_ASSERT(kFile, set->u.weights);
                std::memset(set->u.weights, 0, static_cast<size_t>(bytes));
            } else {
                // weights and blend share a union. With no weights allocated the flag has to go,
                // or pobj_update and pobj_release would take the blend value for a pointer.
                set->flags &= static_cast<uint16_t>(~SHAPESET_WEIGHTED);
                set->u.blend = 0.0f;
            }
            p->u.shape_set = set;
            break;
        }
        case POBJ_ENVELOPE: p->u.envelope_list = load_envelopes(desc->u.envelope_p); break;
        default:
            std::printf("pobj: unexected type.\n");
            SBL_Panic(kFile, __LINE__, "");
    }
    SBL_RequestInvalidate(0x1);
    return 0;
}

// The animation callback of shape sets. With weights, track type 2 writes weights[0], the weight
// of shape 1, and type 3 writes weights[1]. Without weights a track of whatever type sets the one
// blend value. Other kinds of shape ignore animation.
void pobj_update(void* object, uint32_t type, const float* value) {
    auto* p = static_cast<SBL_PObj*>(object);
    if (kind_of(p) != POBJ_SHAPESET || p->u.shape_set == nullptr) return;
    SBL_ShapeSet* set = p->u.shape_set;
    if (set->flags & SHAPESET_WEIGHTED) {
        // Tracks name weights from type 2; others are not written.
        if (type >= 2 && type - 2 < set->nb_shape) set->u.weights[type - 2] = *value;
    } else {
        set->u.blend = *value;
    }
}

// ---- Matrices ----

void pobj_setup_mtx(SBL_PObj* p, const Mtx vmtx, const Mtx mvmtx, uint32_t) {
    // Matrix slot i uses position and normal id 3 * i and texture matrix id 30 + 3 * i, so slot 2
    // is loaded at 6 and 36. Normal matrices are loaded for lit joints, and texture matrices carry
    // the normal matrix for reflection and highlight mapping.
    const bool nrm = needs_nrm_mtx();
    const bool env = needs_env_mtx();
    const uint16_t kind = kind_of(p);
    // Shape sets and skins without a second joint are rigid: one matrix in slot 0 serves every
    // vertex, and it is made the current one.
    if (kind == POBJ_SHAPESET || (kind == POBJ_SKIN && p->u.jobj == nullptr)) {
        set_current_mtx(0);
        SBL_PObjLoadPosMtx(mvmtx, 0);
        SBL_PerfCountMtxLoad();
        if (nrm || env) {
            Mtx n;
            normal_mtx(mvmtx, n);
            if (nrm) {
                load_nrm_mtx(n, 0);
                SBL_PerfCountMtxLoad();
            }
            if (env) {
                SBL_PObjLoadTexMtx(n, 30);
                SBL_PerfCountMtxLoad();
            }
        }
    } else if (kind == POBJ_SKIN) {
        // A bound skin uses two slots: the shape's own matrix at 0 and the referenced joint's at
        // 3. Both texture matrices are loaded here without asking needs_env_mtx, which is why the
        // normal matrices are computed even for an unlit joint.
        set_current_mtx(0);
        SBL_PObjLoadPosMtx(mvmtx, 0);
        Mtx n0;
        normal_mtx(mvmtx, n0);
        if (nrm) load_nrm_mtx(n0, 0);
        SBL_PObjLoadTexMtx(n0, 30);
        SBL_JObj* ref = p->u.jobj;
        // Must come before ref->mtx is read, or the second slot would get the joint's matrix from
        // before its last change.
        bring_up_to_date(ref);
        Mtx m, n1;
        MtxConcat34(vmtx, ref->mtx, m);
        SBL_PObjLoadPosMtx(m, 3);
        normal_mtx(m, n1);
        if (nrm) load_nrm_mtx(n1, 3);
        SBL_PObjLoadTexMtx(n1, 33);
    } else if (kind == POBJ_ENVELOPE) {
        g_marks[0] = g_marks[1] = {nullptr, 2};
        Mtx x;
        SBL_JObj* current = SBL_JObjGetCurrent();
        // x is filled only when SBL_JObjSkinMtx reports success, so every use of it below is
        // guarded by has_x.
        const bool has_x = current != nullptr && SBL_JObjSkinMtx(current, x);
        uint32_t i = 0;
        // Each envelope fills one slot, in list order. Envelopes past kSblMaxEnvelopeMtx are not
        // loaded.
        for (SBL_EnvelopeList* node = p->u.envelope_list; node != nullptr && i < kSblMaxEnvelopeMtx;
             node = node->next, ++i) {
            SBL_Envelope* envelope = node->envelope;
            SBL_ASSERT(kFile, envelope);
            Mtx m;
            uint32_t blended = 0;  // envelopes summed: the weight histogram's slot
            // A first entry of weight 1 or more makes the envelope rigid: that joint alone counts
            // and further entries are ignored. Its bind matrix is optional and is applied only
            // together with x.
            if (envelope->weight >= 1.0f) {
                SBL_JObj* j = envelope->jobj;
                check(j != nullptr, __LINE__, "envelope->jobj");
                bring_up_to_date(j);
                if (has_x && j->envelope_mtx != nullptr) {
                    Mtx t;
                    MtxConcat34(j->mtx, j->envelope_mtx, t);
                    MtxConcat34(t, x, m);
                } else if (has_x) {
                    MtxConcat34(j->mtx, x, m);
                } else {
                    MtxCopy34(j->mtx, m);
                }
            } else {
                // The sum starts from zero and adds joint matrix times bind matrix for each entry.
                // Weights are used as stored and not normalised: 0.25 and 0.75 give a quarter of
                // the first product plus three quarters of the second. Each entry must have a
                // joint and a bind matrix; a missing one is fatal.
                std::memset(m, 0, sizeof(Mtx));
                for (SBL_Envelope* e = envelope; e != nullptr; e = e->next) {
                    check(e->jobj != nullptr, __LINE__, "envelope->jobj");
                    SBL_JObj* jp = e->jobj;
                    bring_up_to_date(jp);
                    check(jp->envelope_mtx != nullptr, __LINE__, "jp->envelopemtx");
                    Mtx t;
                    MtxConcat34(jp->mtx, jp->envelope_mtx, t);
                    SBL_MtxScaledAdd(t, m, m, e->weight);
                    ++blended;
                }
                if (has_x) {
                    Mtx t;
                    // The product goes through t so that m is not source and destination of one
                    // call.
                    MtxConcat34(m, x, t);
                    MtxCopy34(t, m);
                }
            }
            // SBL_PerfCount asserts a slot below 32, so 31 collects every envelope of 31 or more
            // entries. Rigid envelopes are counted in slot 0.
            SBL_PerfCount(blended < 31 ? blended : 31);
            Mtx pm;
            // The view matrix is applied last, to the blended matrix, so it is multiplied once for
            // an envelope and not once for each joint.
            MtxConcat34(vmtx, m, pm);
            SBL_PObjLoadPosMtx(pm, 3 * i);
            if (nrm || env) {
                Mtx n;
                normal_mtx(pm, n);
                if (nrm) load_nrm_mtx(n, 3 * i);
                if (env) SBL_PObjLoadTexMtx(n, 30 + 3 * i);
            }
        }
    }
}

// ---- Shape sets ----

uint32_t component_size(uint32_t type) { return type == 4 ? 4 : (type >= 2 ? 2 : 1); }

float read_component(const uint8_t* p, uint32_t type, uint8_t frac, const char* what) {
    // frac is the number of fraction bits of the integer types: a 16-bit value of 384 with frac 8
    // reads as 384 / 256 = 1.5. The mask keeps the shift below 32. Type 4 is a float and ignores
    // the scale.
    const float scale = 1.0f / static_cast<float>(1u << (frac & 31));
    switch (type) {
        case 0: return p[0] * scale;
        case 1: return static_cast<int8_t>(p[0]) * scale;
        case 2: return platform::load_be16(p) * scale;
        case 3: return static_cast<int16_t>(platform::load_be16(p)) * scale;
        case 4: return platform::load_be_f32(p);
        default: std::printf("%s", what); SBL_Panic(kFile, __LINE__, "");
    }
}

uint32_t index_of(const SBL_VtxDescList* desc, const uint8_t* table, uint32_t i) {
    // Index type 3 is a table of big-endian 16-bit values, so entry 5 lies at bytes 10 and 11;
    // with other types an entry is one byte.
    return desc->attr_type == 3 ? platform::load_be16(table + 2 * i) : table[i];
}

Vec read_vec(const SBL_VtxDescList* desc, uint32_t index, uint32_t which, const char* what) {
    const uint32_t size = component_size(desc->comp_type);
    // which picks a vector within an element: 0 for a position or plain normal, 0 to 2 for normal,
    // binormal and tangent. With 2-byte components and a stride of 18, vector 1 of element 4
    // starts at 4 * 18 + 3 * 2 * 1 = 78.
    const uint8_t* p = desc->vertex + static_cast<size_t>(index) * desc->stride + 3 * size * which;
    return {read_component(p, desc->comp_type, desc->frac, what), read_component(p + size, desc->comp_type, desc->frac, what),
            read_component(p + 2 * size, desc->comp_type, desc->frac, what)};
}

// The blended value of element `i` (vectors per element: `per`) into out[0..per).
void blend_element(const SBL_ShapeSet* set, const SBL_VtxDescList* desc, const uint8_t* const* tables, uint32_t i,
                   uint32_t per, const char* what, Vec* out) {
    // The set needs at least one shape: table 0 is read in both modes, and n - 1 would wrap for n
    // = 0. SBL_PObjCheckDesc refuses sets without shapes.
    const uint32_t n = set->nb_shape;
    for (uint32_t w = 0; w < per; ++w) {
        Vec r;
        if (set->flags & SHAPESET_WEIGHTED) {
            // Shape 0 is the base and enters in full; the others are added on top as offsets. A
            // base x of 1 and a shape 1 x of 0.5 with weight 0.5 give 1.25.
            r = read_vec(desc, index_of(desc, tables[0], i), w, what);
            // Weight j belongs to shape j + 1; no shape beyond the tables is read.
            for (uint32_t s = 1; s < n; ++s) {
                const float weight = set->u.weights[s - 1];
                // Written as a negated comparison so that a NaN weight is skipped along with zero
                // and negative ones.
                if (!(weight > 0.0f)) continue;
                const Vec v = read_vec(desc, index_of(desc, tables[s], i), w, what);
                r = {r.x + v.x * weight, r.y + v.y * weight, r.z + v.z * weight};
            }
        } else {
            const float blend = set->u.blend;
            // The whole part of blend picks a shape and the fraction leads towards the next. With
            // three shapes, 1.25 gives k = 1, k1 = 2 and f = 0.25. A blend of 5 is held at k = 2
            // and f = 1 with k1 = 2, the last shape; -0.5 gives k = 0 and f = 0, the first.
            int32_t k = sbl_trunc_int(blend);
            if (k > static_cast<int32_t>(n) - 1) k = static_cast<int32_t>(n) - 1;
            if (k < 0) k = 0;
            float f = blend - static_cast<float>(k);
            f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
            const uint32_t k1 = static_cast<uint32_t>(k) + 1 < n ? static_cast<uint32_t>(k) + 1 : n - 1;
            const Vec a = read_vec(desc, index_of(desc, tables[k], i), w, what);
            const Vec b = read_vec(desc, index_of(desc, tables[k1], i), w, what);
            r = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
        }
        out[w] = r;
    }
}

// Allocates on first use and keeps the buffer in the slot for later draws. The slot is a
// reference, so the global itself is set.
Vec* buffer(Vec*& slot) {
    if (slot == nullptr) {
        slot = static_cast<Vec*>(SBL_HeapAlloc(kBufferBytes));
        SBL_ASSERT(kFile, slot);
    }
    return slot;
}

void blend_shape_set(const SBL_ShapeSet* set) {
    constexpr uint32_t vertex_buffer_size = kSblShapeBufferEntries;
    constexpr uint32_t normal_buffer_size = kSblShapeBufferEntries;
    // The checks are fatal and come before the writes, because the loop below fills one buffer
    // entry for each vertex index without testing again.
    check(set->nb_vertex_index >= 0 && vertex_buffer_size >= static_cast<uint32_t>(set->nb_vertex_index), __LINE__,
          "vertex_buffer_size >= shape_set->nb_vertex_index");
    check(set->vertex_desc->comp_cnt == 1, __LINE__, "shape_set->vertex_desc->comp_cnt == GX_POS_XYZ");
    Vec* pos = buffer(g_pos_buffer);
    // pos[i] is the blend of entry i of the index tables, not of element i of the vertex array. A
    // position index in the display list therefore names a table entry.
    for (int32_t i = 0; i < set->nb_vertex_index; ++i)
        blend_element(set, set->vertex_desc, set->vertex_idx_list, static_cast<uint32_t>(i), 1, "unexpected vertex type.\n",
                      &pos[i]);
    if (set->normal_desc == nullptr || set->nb_normal_index <= 0) return;
    Vec* nrm = buffer(g_nrm_buffer);
    const bool nbt = set->normal_desc->attr == GX_VA_NBT;
    if (nbt) {
        check(normal_buffer_size >= static_cast<uint32_t>(set->nb_normal_index) * 3, __LINE__,
              "normal_buffer_size >= shape_set->nb_normal_index * 3");
    } else {
        check(normal_buffer_size >= static_cast<uint32_t>(set->nb_normal_index), __LINE__,
              "normal_buffer_size >= shape_set->nb_normal_index");
    }
    check(set->normal_desc->comp_cnt == 0, __LINE__, "shape_set->normal_desc->comp_cnt == GX_NRM_XYZ");
    // With binormals and tangents element i fills entries 3 * i to 3 * i + 2, so the count must
    // fit the buffer three times over. stream_shape_set finds them by the same rule.
    const uint32_t per = nbt ? 3 : 1;
    for (int32_t i = 0; i < set->nb_normal_index; ++i)
        blend_element(set, set->normal_desc, set->normal_idx_list, static_cast<uint32_t>(i), per,
                      "unexpected normal type.", &nrm[static_cast<uint32_t>(i) * per]);
}

bool is_primitive(uint8_t command) {
    // Tests the primitive byte without its low three format bits. A zero byte, as in the padding
    // at the end of a list, is no primitive and so ends the stream.
    return command == GX_QUADS || (command >= GX_TRIANGLES && command <= GX_POINTS);
}

void stream_shape_set(const SBL_PObj* p, const SBL_ShapeSet* set) {
    const uint8_t* dl = p->display;
    // n_display counts blocks of 32 bytes. Stopping 3 bytes short guarantees that the command byte
    // and the 16-bit count can be read: for one block end is 29, so the last header starts at 28
    // and reaches 30. An empty list gives 0 and draws nothing.
    const uint32_t end = p->n_display * 32u >= 3 ? p->n_display * 32u - 3 : 0;
    uint32_t at = 0;
    // The list's own format bits are not used: the vertices are streamed in the
    // one format set up above. A byte that starts no primitive ends the list.
    while (at < end && is_primitive(static_cast<uint8_t>(dl[at] & 0xF8))) {
        const uint8_t command = dl[at];
        const uint16_t count = platform::load_be16(dl + at + 1);
        at += 3;
        sbl_gx_trace("GXBegin %d fmt %d count %u", command & 0xF8, 0, count);
        // GXBegin promises count vertices, so the loops below write every one of them, with zeros
        // once the list has run out.
        GXBegin(static_cast<uint8_t>(command & 0xF8), 0, count);
        for (uint32_t v = 0; v < count; ++v) {
            // The list interleaves the attributes in the order of the descriptor list, so each one
            // has to take exactly its own bytes or all that follow are misread.
            for (const SBL_VtxDescList* d = p->verts; d->attr != GX_VA_NULL; ++d) {
                const bool wide = d->attr_type == 3;
                // Advances at even when nothing could be read. Call it exactly once for each
                // attribute that holds an index.
                auto index = [&] {
                    // The stream is read within the list; a cut primitive reads zeros.
                    uint32_t value = 0;
                    if (wide) {
                        if (at + 2 <= p->n_display * 32u) value = platform::load_be16(dl + at);
                        at += 2;
                    } else {
                        if (at < p->n_display * 32u) value = dl[at];
                        at += 1;
                    }
                    return value;
                };
                if (d->attr == GX_VA_POS) {
                    const uint32_t i = index();
                    // An index beyond the buffer falls back to entry 0, so the read stays inside
                    // it.
                    const Vec& q = g_pos_buffer[i < kSblShapeBufferEntries ? i : 0];
                    GXWriteVtx3F32(q.x, q.y, q.z);
                } else if (d->attr == GX_VA_NRM || d->attr == GX_VA_NBT) {
                    const uint32_t i = index();
                    // per is how the buffer was filled, n_vec how many vectors this attribute
                    // sends. For index 5 of a buffer with binormals and tangents, an NBT attribute
                    // sends entries 15, 16 and 17, a plain normal only entry 15.
                    const uint32_t per = set->normal_desc != nullptr && set->normal_desc->attr == GX_VA_NBT ? 3 : 1;
                    const uint32_t n_vec = d->attr == GX_VA_NBT ? 3 : 1;
                    for (uint32_t k = 0; k < n_vec; ++k) {
                        const uint32_t slot = i * per + k;
                        const Vec q = g_nrm_buffer != nullptr && slot < kSblShapeBufferEntries ? g_nrm_buffer[slot]
                                                                                               : Vec{0, 0, 0};
                        GXWriteVtx3F32(q.x, q.y, q.z);
                    }
                } else if (d->attr == GX_VA_CLR0 || d->attr == 12) {
                    // Indexed colours are passed on as indices, since the GX reads them from the
                    // array disp_shape_set has set. A 16-bit index goes out high byte first.
                    if (d->attr_type == 2 || d->attr_type == 3) {
                        const uint32_t i = index();
                        if (wide) {
                            GXWriteVtx2U8(static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i));
                        } else {
                            GXWriteU8(static_cast<uint8_t>(i));
                        }
                    } else {
                        // Bytes of a direct colour by format: two for types 0 and 3, three for 1
                        // and 4, four for the rest. They are copied unchanged.
                        const uint32_t n = d->comp_type == 0 || d->comp_type == 3 ? 2 : (d->comp_type == 1 || d->comp_type == 4 ? 3 : 4);
                        for (uint32_t k = 0; k < n; ++k) {
                            GXWriteU8(at < p->n_display * 32u ? dl[at] : 0);
                            ++at;
                        }
                    }
                } else if (d->attr >= 13 && d->attr <= 20) {
                    // Texture coordinates are passed on as indices into their arrays; streamable
                    // refuses lists that hold them directly.
                    const uint32_t i = index();
                    if (wide) {
                        GXWriteVtx2U8(static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i));
                    } else {
                        GXWriteU8(static_cast<uint8_t>(i));
                    }
                } else if (d->attr <= 8) {
                    // Attributes up to 8 are matrix indices, a single byte each, held directly in
                    // the list.
                    GXWriteU8(at < p->n_display * 32u ? dl[at] : 0);
                    ++at;
                } else {
                    std::printf("attr(%d) is not supported by sysbase\n", static_cast<int>(d->attr));
                    // The value is dropped; the call only moves past the index so that the next
                    // attribute is read from its own place.
                    index();
                }
            }
        }
        sbl_gx_trace("GXEnd");
        GXEnd();
    }
}

constexpr uint32_t kNormalXyz = 0;   // component count of a plain normal
constexpr uint32_t kThreeOrNbt = 1;  // of a position with x, y, z; of a normal with binormal and tangent

void disp_shape_set(SBL_PObj* p) {
    for (const SBL_VtxDescList* d = p->verts; d->attr != GX_VA_NULL; ++d) {
        const bool indexed = d->attr_type == 2 || d->attr_type == 3;
        // Positions and normals need no array because they are streamed as blended floats. Only
        // the other indexed attributes are still fetched from memory.
        if (indexed && d->attr != GX_VA_POS && d->attr != GX_VA_NRM && d->attr != GX_VA_NBT) set_array(d);
    }
    sbl_gx_trace("GXClearVtxDesc");
    GXClearVtxDesc();
    for (const SBL_VtxDescList* d = p->verts; d->attr != GX_VA_NULL; ++d) {
        if (d->attr == GX_VA_POS || d->attr == GX_VA_NRM || d->attr == GX_VA_NBT) {
            set_vtx_desc(d->attr, GX_DIRECT);
            // The format of what the stream writes: three floats a position or a
            // normal, nine a normal with its binormal and tangent.
            set_vtx_fmt(d->attr, d->attr == GX_VA_NRM ? kNormalXyz : kThreeOrNbt, GX_F32, 0);
        } else {
            set_vtx_desc(d->attr, d->attr_type);
            if (d->attr > 8) set_vtx_fmt(d->attr, d->comp_cnt, d->comp_type, d->frac);
        }
    }
    // The descriptors now set match no vertex list, so the caches must be emptied or the next
    // plain shape could draw with them.
    empty_vertex_caches();
    SBL_ShapeSet* shape_set = p->u.shape_set;
    check(shape_set != nullptr, __LINE__, "pobj->u.shape_set");
    // The blend has to finish first, because stream_shape_set reads the position and normal
    // buffers it fills.
    blend_shape_set(shape_set);
    stream_shape_set(p, shape_set);
}

void pobj_disp(SBL_PObj* p, const Mtx vmtx, const Mtx mvmtx, uint32_t dispflags) {
    // The two cull bits sit at the top of the 16-bit flags, so the shift gives 0 to 3. Mode 3
    // culls front and back, so the shape is skipped before any state is touched.
    const uint32_t cull = (p->flags & POBJ_CULL_MASK) >> 14;
    if (cull == 3) return;
    SBL_StateSetCullMode(cull);
    // Called through the class table, so a derived class can supply its own matrices and keep the
    // rest of the drawing.
    info_of(p)->setup_mtx(p, vmtx, mvmtx, dispflags);
    if (kind_of(p) == POBJ_SHAPESET) {
        disp_shape_set(p);
        return;
    }
    // Shapes that share a vertex list skip this setup when drawn in a row. Arrays and descriptors
    // have a cache each, and each is recorded only after its calls are made.
    if (p->verts != g_arrays_set) {
        for (const SBL_VtxDescList* d = p->verts; d->attr != GX_VA_NULL; ++d) {
            if (d->attr_type != GX_DIRECT && d->attr_type != GX_NONE) set_array(d);
        }
        g_arrays_set = p->verts;
    }
    if (p->verts != g_descs_set) {
        sbl_gx_trace("GXClearVtxDesc");
        GXClearVtxDesc();
        for (const SBL_VtxDescList* d = p->verts; d->attr != GX_VA_NULL; ++d) {
            set_vtx_desc(d->attr, d->attr_type);
            // Matrix index attributes, up to 8, have no component format to set.
            if (d->attr > 8) set_vtx_fmt(d->attr, d->comp_cnt, d->comp_type, d->frac);
        }
        g_descs_set = p->verts;
    }
    call_display_list(p->display, p->n_display * 32u);
}

// Fills the class table. The release and forget set here end by calling those of sblClass, and an
// override in a derived class has to pass on to these in the same way.
void register_pobj() {
    SBL_ClassInit(&sblPObj.base, &sblClass, kSblLibraryName, "sbl_pobj", sizeof(SBL_PObjInfo), sizeof(SBL_PObj));
    sblPObj.base.release = pobj_release;
    sblPObj.base.forget = pobj_forget;
    sblPObj.disp = pobj_disp;
    sblPObj.setup_mtx = pobj_setup_mtx;
    sblPObj.load = pobj_load;
    sblPObj.update = pobj_update;
}

SBL_JObj* joint_of(const void* desc) {
    // The address of the joint's descriptor is its id, so the joint must have been loaded and
    // entered under that id before references are resolved. Callers treat a null result as fatal.
    return static_cast<SBL_JObj*>(SBL_IdLookup(nullptr, reinterpret_cast<uintptr_t>(desc), nullptr));
}

}  // namespace

// Only the registration function is given here; the method slots stay null until register_pobj has
// run.
SBL_PObjInfo sblPObj = {{{register_pobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr, nullptr, nullptr};

void SBL_PObjSetDefaultClass(SBL_PObjInfo* info) {
    // info_of casts each object's class to SBL_PObjInfo, so only a descendant of sblPObj may
    // become the default. Null restores sblPObj itself.
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblPObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblPObj)");
    g_default_class = info;
}
SBL_PObjInfo* SBL_PObjGetDefaultClass() { return g_default_class != nullptr ? g_default_class : &sblPObj; }

SBL_PObj* SBL_PObjAlloc() {
    auto* pobj = static_cast<SBL_PObj*>(SBL_NewObject(&SBL_PObjGetDefaultClass()->base));
    SBL_ASSERT(kFile, pobj);
    return pobj;
}

SBL_PObj* SBL_PObjLoadDesc(const SBL_PObjDesc* desc) {
    if (desc == nullptr) return nullptr;
    SBL_PObj* p = SBL_PObjAlloc();
    // The load method also loads desc->next, so the result is the head of the whole chain.
    info_of(p)->load(p, desc);
    return p;
}

void SBL_PObjRemove(SBL_PObj* pobj) {
    if (pobj != nullptr) SBL_ObjEnd(pobj);
}

void SBL_PObjRemoveAll(SBL_PObj* pobj) {
    while (pobj != nullptr) {
        // The link is read first because the shape may be gone after its removal.
        SBL_PObj* next = pobj->next;
        SBL_PObjRemove(pobj);
        pobj = next;
    }
}

void SBL_PObjDestroy(SBL_PObj* pobj) {
    if (pobj != nullptr) SBL_CLASS_OF(pobj)->destroy(pobj);
}

void SBL_PObjSetFlags(SBL_PObj* pobj, uint16_t bits) {
    // Bits are only added. Kind bits must stay as loaded, since they tell which member of u the
    // shape holds.
    if (pobj != nullptr) pobj->flags |= bits;
}

// Run it once the joints exist, with the descriptor the shape was loaded from. It can be run
// again: an old reference is given back before the new joint is looked up. Shape sets hold no
// joints and are left alone.
void SBL_PObjResolveRefs(SBL_PObj* pobj, const SBL_PObjDesc* desc) {
    if (pobj == nullptr || desc == nullptr) return;
    if (kind_of(pobj) == POBJ_SKIN) {
        if (pobj->u.jobj != nullptr) SBL_JObjUnrefIndividual(pobj->u.jobj);
        pobj->u.jobj = nullptr;
        if (desc->u.joint != nullptr) {
            pobj->u.jobj = joint_of(desc->u.joint);
            check(pobj->u.jobj != nullptr, __LINE__, "pobj->u.jobj");
            // This reference is what pobj_release gives back, one for each bound joint.
            SBL_ObjAddIndividualRef(pobj->u.jobj);
        }
    } else if (kind_of(pobj) == POBJ_ENVELOPE) {
        SBL_EnvelopeDesc** outer = desc->u.envelope_p;
        // Lists and descriptors are walked in step and the walk ends with the shorter one, so
        // entries without a counterpart keep the joint they had.
        for (SBL_EnvelopeList* node = pobj->u.envelope_list; node != nullptr && outer != nullptr && *outer != nullptr;
             node = node->next, ++outer) {
            const SBL_EnvelopeDesc* e = *outer;
            for (SBL_Envelope* env = node->envelope; env != nullptr && e->joint != nullptr; env = env->next, ++e) {
                if (env->jobj != nullptr) SBL_JObjUnrefIndividual(env->jobj);
                env->jobj = joint_of(e->joint);
                check(env->jobj != nullptr, __LINE__, "env->jobj");
                SBL_ObjAddIndividualRef(env->jobj);
            }
        }
    }
}

void SBL_PObjResolveRefsAll(SBL_PObj* pobj, const SBL_PObjDesc* desc) {
    for (; pobj != nullptr && desc != nullptr; pobj = pobj->next, desc = desc->next) SBL_PObjResolveRefs(pobj, desc);
}

void SBL_PObjAddAnim(SBL_PObj* pobj, const SBL_ShapeAnim* shapeanim) {
    if (pobj == nullptr || shapeanim == nullptr) return;
    // An animation already on the shape is removed before it is replaced.
    SBL_AObjRemove(pobj->aobj);
    pobj->aobj = SBL_AObjLoadDesc(shapeanim->aobjdesc);
}

void SBL_PObjAddAnimAll(SBL_PObj* pobj, const SBL_ShapeAnim* shapeanim) {
    if (pobj == nullptr || shapeanim == nullptr) return;
    for (; pobj != nullptr; pobj = pobj->next) {
        SBL_PObjAddAnim(pobj, shapeanim);
        // When there are fewer animations than shapes, shapeanim becomes null and SBL_PObjAddAnim
        // returns at once, so the remaining shapes keep what they had.
        if (shapeanim != nullptr) shapeanim = shapeanim->next;
    }
}

void SBL_PObjReqAnim(SBL_PObj* pobj, float frame, uint32_t kinds) {
    // Only bit 0x8 of kinds concerns shapes; a request without it leaves the animation as it is.
    // SBL_PObjRemoveAnim tests the same bit.
    if (pobj != nullptr && (kinds & 0x8)) SBL_AObjReqAnim(pobj->aobj, frame);
}
void SBL_PObjReqAnimAll(SBL_PObj* pobj, float frame, uint32_t kinds) {
    for (; pobj != nullptr; pobj = pobj->next) SBL_PObjReqAnim(pobj, frame, kinds);
}
void SBL_PObjRemoveAnim(SBL_PObj* pobj, uint32_t kinds) {
    if (pobj == nullptr || !(kinds & 0x8)) return;
    SBL_AObjRemove(pobj->aobj);
    pobj->aobj = nullptr;
}
void SBL_PObjRemoveAnimAll(SBL_PObj* pobj, uint32_t kinds) {
    for (; pobj != nullptr; pobj = pobj->next) SBL_PObjRemoveAnim(pobj, kinds);
}
void SBL_PObjAnim(SBL_PObj* pobj) {
    // The class's update method receives each track value with the shape as its object; for
    // sblPObj that is pobj_update.
    if (pobj != nullptr && pobj->aobj != nullptr) SBL_AObjInterpretAnim(pobj->aobj, pobj, info_of(pobj)->update);
}
void SBL_PObjAnimAll(SBL_PObj* pobj) {
    for (; pobj != nullptr; pobj = pobj->next) SBL_PObjAnim(pobj);
}

// Null until a shape set has been blended. Afterwards the entries are those of the last set drawn,
// in the order of its index table.
const Vec* SBL_PObjBlendedPositions() { return g_pos_buffer; }

void SBL_PObjClearVtxDesc() {
    sbl_gx_trace("GXClearVtxDesc");
    GXClearVtxDesc();
    // The GX descriptors are gone, so the lists remembered as sent no longer hold and the next
    // draw sends its own.
    empty_vertex_caches();
}

void SBL_PObjResetMtxMarks(SBL_JObj* jobj, uint32_t state) { g_marks[0] = g_marks[1] = {jobj, state}; }
void SBL_PObjSetMtxMark(int, SBL_JObj*, uint32_t) {}

void SBL_PObjGetMtxMark(int index, SBL_JObj** obj, uint32_t* mark) {
    SBL_ASSERT(kFile, obj);
    SBL_ASSERT(kFile, mark);
    // An index other than 0 or 1 gives no joint and state 0. Null result pointers are caught by
    // the asserts above.
    if (index < 0 || index > 1) {
        *obj = nullptr;
        *mark = 0;
        return;
    }
    *obj = g_marks[index].jobj;
    *mark = g_marks[index].state;
}

// Only the pointer is kept, so the table must outlive its use. Null, for the table or for one
// entry, brings back the direct GX call.
void SBL_PObjSetGxHooks(const SBL_PObjGxHooks* hooks) { g_gx_hooks = hooks; }

void SBL_PObjSetViewHooks(SBL_PosMtxHook pos, SBL_PosMtxHook nrm) {
    g_pos_hook = pos;
    g_nrm_hook = nrm;
}

// Every position matrix of pobj_setup_mtx passes here, so a hook sees them all. replaced is used
// only when the hook returns nonzero.
void SBL_PObjLoadPosMtx(const Mtx mtx, uint32_t id) {
    Mtx replaced;
    const float (*m)[4] = mtx;
    if (g_pos_hook != nullptr && g_pos_hook(mtx, replaced, id) != 0) m = replaced;
    sbl_gx_trace("GXLoadPosMtxImm id %u  [%g %g %g %g | %g %g %g %g | %g %g %g %g]", id, m[0][0], m[0][1], m[0][2],
                 m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3]);
    GXLoadPosMtxImm(m, id);
}

void SBL_PObjLoadTexMtx(const Mtx mtx, uint32_t id) {
    sbl_gx_trace("GXLoadTexMtxImm id %u 3x4 [%g %g %g %g | %g %g %g %g | %g %g %g %g]", id, mtx[0][0], mtx[0][1],
                 mtx[0][2], mtx[0][3], mtx[1][0], mtx[1][1], mtx[1][2], mtx[1][3], mtx[2][0], mtx[2][1], mtx[2][2],
                 mtx[2][3]);
    GXLoadTexMtxImm(&mtx[0][0], id, 0);
    // The texture objects are told of the same matrix and id, since this load does not go through
    // them.
    SBL_TObjNoteTexMtx(&mtx[0][0], id, 0);
}

namespace {

// Bounds every walk over a list that has not been checked yet and may lack its GX_VA_NULL end.
constexpr uint32_t kMaxVertexAttributes = 32;

// True when [p, p + size) lies in the data of one loaded archive: archives of
// one read lie side by side, and a range may not run on into the next.
bool in_archive(const void* p, uint64_t size) {
    // An empty range is refused as well, so callers for whom zero bytes are valid must test for
    // that first.
    if (p == nullptr || size == 0) return false;
    return archive_contains_range(p, static_cast<size_t>(size)) != 0;
}

// Component types the vertex fetch knows: five number formats, six colour formats.
constexpr uint32_t kLastNumberType = 4;
constexpr uint32_t kLastColourType = 5;

// Tells whether the list really sends attr. An entry of type 0 is listed but sends nothing, and a
// null list sends nothing at all. The walk is bounded because it may be given a list
// vertex_list_ok has not seen.
bool sends(const SBL_VtxDescList* verts, uint32_t attr) {
    for (uint32_t i = 0; verts != nullptr && i < kMaxVertexAttributes && verts[i].attr != GX_VA_NULL; ++i) {
        if (verts[i].attr_type == 0) continue;
        // Normals carry binormals and tangents only with an NBT count, under either attribute.
        if (attr == GX_VA_NBT) {
            if ((verts[i].attr == GX_VA_NRM || verts[i].attr == GX_VA_NBT) && verts[i].comp_cnt != 0) return true;
            continue;
        }
        if (verts[i].attr == attr) return true;
    }
    return false;
}

// A shape set streams its vertices itself, writing for each listed attribute what
// its descriptor makes the GX read: positions and normals as floats, colours and
// coordinates by index or colours directly, matrix indices directly.
bool streamable(const SBL_VtxDescList* verts) {
    // verts must not be null here; SBL_PObjCheckDesc calls this only after vertex_list_ok has
    // passed the list.
    for (uint32_t i = 0; i < kMaxVertexAttributes && verts[i].attr != GX_VA_NULL; ++i) {
        const SBL_VtxDescList& v = verts[i];
        const bool indexed = v.attr_type == GX_INDEX8 || v.attr_type == GX_INDEX16;
        if (v.attr == GX_VA_POS || v.attr == GX_VA_NRM || v.attr == GX_VA_NBT) continue;
        if (v.attr == GX_VA_CLR0 || v.attr == GX_VA_CLR0 + 1) {
            if (v.attr_type == GX_NONE) return false;
            continue;
        }
        if (v.attr >= GX_VA_TEX0 && v.attr < GX_VA_TEX0 + 8) {
            if (!indexed) return false;
            continue;
        }
        // What remains must be a matrix index held directly, which stream_shape_set copies as one
        // byte.
        if (v.attr > GX_VA_TEX0MTXIDX + 7 || v.attr_type != GX_DIRECT) return false;
    }
    return true;
}

// The largest component count of an attribute: xyz of a position, NBT3 of a
// normal, rgba of a colour, st of a texture coordinate.
uint32_t last_count(uint32_t attr) { return attr == GX_VA_NRM || attr == GX_VA_NBT ? 2 : 1; }

bool vertex_list_ok(const SBL_VtxDescList* verts) {
    if (verts == nullptr) return false;
    // An attribute listed twice is set twice, the last one winning: a position
    // the first entry sends would be gone by the draw.
    uint32_t listed = 0;
    for (uint32_t i = 0; i < kMaxVertexAttributes; ++i) {
        const SBL_VtxDescList& v = verts[i];
        // A list is accepted only at its end mark, and only if it sends a position. One with no
        // end within 32 entries falls through to the refusal below.
        if (v.attr == GX_VA_NULL) return sends(verts, GX_VA_POS);
        // The range test on attr comes first, so the shift in the last test stays below 32.
        if (v.attr > GX_VA_NBT || v.attr_type > 3 || (listed & (1u << v.attr)) != 0) return false;
        listed |= 1u << v.attr;
        const bool colour = v.attr == GX_VA_CLR0 || v.attr == GX_VA_CLR0 + 1;
        const bool number = v.attr >= GX_VA_POS && v.attr != GX_VA_CLR0 && v.attr != GX_VA_CLR0 + 1;
        // Type and count matter only for attributes that are sent. Colours have six formats, 0 to
        // 5, and the others five, 0 to 4.
        if (v.attr_type != 0 && ((colour && v.comp_type > kLastColourType) || (number && v.comp_type > kLastNumberType)))
            return false;
        if (v.attr_type != 0 && v.attr >= GX_VA_POS && v.comp_cnt > last_count(v.attr)) return false;
    }
    return false;
}


// The index tables of one attribute of a shape set stay inside the archive and
// name elements inside the attribute's array.
bool shape_tables_ok(const SBL_VtxDescList* desc, const uint8_t* const* tables, uint32_t n_shape, int32_t n_index,
                     uint32_t vectors) {
    if (desc == nullptr || tables == nullptr || n_index < 0 || desc->comp_type > 4) return false;
    const uint64_t element = 3ull * vectors * component_size(desc->comp_type);
    const uint32_t extent = archive_array_extent(desc->vertex);
    // An extent of 0 means no array was found. These tests also keep the subtraction below from
    // wrapping and the division from having a zero divisor.
    if (extent == 0 || desc->stride == 0 || extent < element) return false;
    // The number of elements that fit whole. With an extent of 100, an element of 12 bytes and a
    // stride of 12 it is 88 / 12 + 1 = 8: element 7 ends at byte 96, and an eighth index would end
    // at 108.
    const uint64_t count = (extent - element) / desc->stride + 1;
    const uint32_t width = desc->attr_type == 3 ? 2 : 1;
    // `tables` is the translator's host table of n_shape entries; its entries lead into the file.
    for (uint32_t s = 0; s < n_shape; ++s) {
        if (n_index == 0) continue;
        // The table's own range is tested before its indices are read.
        if (!in_archive(tables[s], uint64_t(n_index) * width)) return false;
        for (int32_t i = 0; i < n_index; ++i) {
            if (index_of(desc, tables[s], static_cast<uint32_t>(i)) >= count) return false;
        }
    }
    return true;
}

}  // namespace

bool SBL_PObjChainSends(const SBL_PObjDesc* desc, uint32_t attr) {
    uint32_t n = 0;
    // The counter ends the walk on a chain that loops. An empty chain gives true, as no shape in
    // it lacks the attribute.
    for (const SBL_PObjDesc* d = desc; d != nullptr && ++n <= 65536; d = d->next) {
        if (!sends(d->verts, attr)) return false;
    }
    return true;
}

// Walks the chain and stops at the first shape it refuses, with the reason in message; on success
// message is not written. The limits mirror the fatal checks of loading and drawing, so bad data
// is turned away here with a message and not by a panic during a draw.
bool SBL_PObjCheckDesc(const SBL_PObjDesc* desc, SBL_KnownJointFn known_joint, void* context, const char* file,
                       char* message, uint32_t message_size) {
    auto refuse = [&](const char* what) {
        std::snprintf(message, message_size, "%s holds a shape %s.", file, what);
        return false;
    };
    // Without a callback every joint counts as known.
    auto known = [&](const void* joint) { return known_joint == nullptr || known_joint(joint, context); };
    uint32_t n = 0;
    for (const SBL_PObjDesc* d = desc; d != nullptr; d = d->next) {
        // A chain that leads back into itself would never end, so more than 65536 shapes are taken
        // for a loop.
        if (++n > 65536) return refuse("chain that loops");
        const uint16_t kind = d->flags & POBJ_KIND_MASK;
        if (kind == POBJ_KIND_MASK) return refuse("of unknown kind");
        if (!vertex_list_ok(d->verts)) return refuse("with a bad vertex attribute list");
        // The length is widened before it is multiplied by 32. A shape with no display blocks may
        // have whatever display pointer it likes, since nothing is read from it.
        if (d->n_display > 0 && !in_archive(d->display, uint64_t{d->n_display} * 32)) return refuse("whose display list lies outside its file");
        if (kind == POBJ_SKIN) {
            if (d->u.joint != nullptr && !known(d->u.joint)) return refuse("bound to a joint outside the model");
        } else if (kind == POBJ_ENVELOPE) {
            uint32_t nodes = 0;
            for (SBL_EnvelopeDesc** outer = d->u.envelope_p; outer != nullptr && *outer != nullptr; ++outer) {
                if (++nodes > 1024) return refuse("with too many envelopes");
                const SBL_EnvelopeDesc* e = *outer;
                // An envelope without entries would load as a null list, which pobj_setup_mtx
                // asserts against.
                if (e->joint == nullptr) return refuse("with an empty envelope");
                // The first weight alone decides, as in pobj_setup_mtx. A rigid envelope does
                // without bind matrices, while a blended one needs one for every joint.
                const bool single = e->weight >= 1.0f;
                uint32_t entries = 0;
                for (; e->joint != nullptr; ++e) {
                    if (++entries > 1024) return refuse("with too many envelopes");
                    if (!known(e->joint)) return refuse("weighted to a joint outside the model");
                    if (!single && e->joint->mtx == nullptr) return refuse("weighted to a joint without its bind matrix");
                }
            }
        } else {
            const SBL_ShapeSetDesc* set = d->u.shape_set;
            if (set == nullptr || set->nb_shape == 0) return refuse("set without shapes");
            if (!streamable(d->verts)) return refuse("set whose vertex attributes cannot be streamed");
            // The same limit that blend_shape_set enforces as fatal, tested before the tables are
            // walked.
            if (set->nb_vertex_index < 0 || set->nb_vertex_index > static_cast<int32_t>(kSblShapeBufferEntries))
                return refuse("set with too many vertices");
            if (set->vertex_desc == nullptr || set->vertex_desc->comp_cnt != 1)
                return refuse("set whose positions are not three components");
            if (!shape_tables_ok(set->vertex_desc, set->vertex_idx_list, set->nb_shape, set->nb_vertex_index, 1))
                return refuse("set whose vertex indexes leave their arrays");
            // The condition under which blend_shape_set blends normals; otherwise the normal
            // tables are not read and need no check.
            if (set->normal_desc != nullptr && set->nb_normal_index > 0) {
                const bool nbt = set->normal_desc->attr == GX_VA_NBT;
                if ((!nbt && set->normal_desc->attr != GX_VA_NRM) || set->normal_desc->comp_cnt != 0)
                    return refuse("set with normals of an unknown kind");
                const int32_t per = nbt ? 3 : 1;
                // Dividing the capacity by per avoids an overflow in nb_normal_index * 3 and
                // allows the same counts.
                if (set->nb_normal_index > static_cast<int32_t>(kSblShapeBufferEntries) / per)
                    return refuse("set with too many normals");
                if (!shape_tables_ok(set->normal_desc, set->normal_idx_list, set->nb_shape, set->nb_normal_index,
                                     static_cast<uint32_t>(per)))
                    return refuse("set whose normal indexes leave their arrays");
            }
        }
    }
    return true;
}
