// Lights: the class, the current list, activation into GX lights and masks per
// camera, loading only what changed, specular directions and animation.
// Main thread only.
#include "game/sbl/lobj.h"

#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"

namespace {

// Keeps a priority-ordered list of lights, one reference each, and turns it into GX lights for a
// camera. SBL_LObjSetupAll resets the masks and the active table, carries each usable light into
// view space, hands out the eight GX slots and loads what is marked dirty.
// SBL_LObjSetupSpecularDirs works from the vectors that pass stored, so it comes after it, and its
// directions reach GX with the next SBL_LObjLoadGX. The active table only borrows its lights; the
// list's references keep them alive.
constexpr const char* kFile = "port/core/src/sysbase/baselib/lobj.cpp";
// GX has eight lights, entries 0 to 7. The ambient light takes a ninth entry of its own and uses
// up no GX slot.
constexpr uint32_t kAmbientEntry = 8;

SBL_LObjInfo* g_default_class = nullptr;
SBL_SList* g_current = nullptr;
// An entry below g_count can become null when its light leaves the list, so readers outside the
// set-up pass must check for it.
SBL_LObj* g_active[9] = {};
uint32_t g_count = 0;
uint32_t g_diffuse_mask = 0, g_attn_mask = 0, g_alpha_mask = 0, g_specular_mask = 0;
SBL_LightTurnHook g_point_hook = nullptr;
SBL_LightTurnHook g_dir_hook = nullptr;

// The low two bits of the flags hold the kind; the rest are independent switches.
uint16_t kind_of(const SBL_LObj* l) { return l->flags & 3; }
bool lights_colour(const SBL_LObj* l) { return (l->flags & (LOBJ_DIFFUSE | LOBJ_ALPHA)) != 0; }

Vec mtx_scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// Through the library's normalisation (the console's reciprocal square-root
// estimate), as every other module's directions are.
Vec normalized(const Vec& v) {
    Vec out;
    vec_normalize(&v, &out);
    return out;
}

// These wrappers trace their arguments just before the GX call, so the trace shows the values GX
// is given.
void init_color(GXLightObj* o, GXColor c) {
    sbl_gx_trace("GXInitLightColor %p  %02x %02x %02x %02x", static_cast<void*>(o), c.r, c.g, c.b, c.a);
    GXInitLightColor(o, c);
}
// The versus view's turn applies to what GX is given, after the game's own view.
void init_pos(GXLightObj* o, Vec p) {
    // p is a copy, so the hook's turn reaches GX without altering the light's own position.
    if (g_point_hook != nullptr) g_point_hook(&p.x, &p.y, &p.z);
    sbl_gx_trace("GXInitLightPos %p  %g %g %g", static_cast<void*>(o), p.x, p.y, p.z);
    GXInitLightPos(o, p.x, p.y, p.z);
}
void init_dir(GXLightObj* o, Vec d) {
    if (g_dir_hook != nullptr) g_dir_hook(&d.x, &d.y, &d.z);
    sbl_gx_trace("GXInitLightDir %p  %g %g %g", static_cast<void*>(o), d.x, d.y, d.z);
    GXInitLightDir(o, d.x, d.y, d.z);
}
void init_attn(GXLightObj* o, float a0, float a1, float a2, float k0, float k1, float k2) {
    sbl_gx_trace("GXInitLightAttn %p  a %g %g %g  k %g %g %g", static_cast<void*>(o), a0, a1, a2, k0, k1, k2);
    GXInitLightAttn(o, a0, a1, a2, k0, k1, k2);
}
void init_dist(GXLightObj* o, float ref_dist, float ref_br, uint32_t fn) {
    sbl_gx_trace("GXInitLightDistAttn %p  ref_dist %g ref_br %g fn %d", static_cast<void*>(o), ref_dist, ref_br, fn);
    GXInitLightDistAttn(o, ref_dist, ref_br, fn);
}
void init_spot(GXLightObj* o, float cutoff, uint32_t fn) {
    sbl_gx_trace("GXInitLightSpot %p  cutoff %g fn %d", static_cast<void*>(o), cutoff, fn);
    GXInitLightSpot(o, cutoff, fn);
}
void load_light(GXLightObj* o, uint32_t id) {
    sbl_gx_trace_light("GXLoadLightObjImm", id, o);
    GXLoadLightObjImm(o, id);
}

SBL_LObj* light_of(SBL_SList* node) {
    auto* l = static_cast<SBL_LObj*>(node->data);
    SBL_ASSERT(kFile, l);
    return l;
}

// Lets go of the animation and both world objects before the parent class's release finishes the
// object.
void lobj_release(void* object) {
    auto* l = static_cast<SBL_LObj*>(object);
    SBL_AObjRemove(l->aobj);
    l->aobj = nullptr;
    SBL_WObjUnref(l->position);
    SBL_WObjUnref(l->interest);
    l->position = l->interest = nullptr;
    sblObj.release(object);
}

// Drops pointers into a class that is going away, so the default falls back to sblLObj. When the
// light class itself goes, the current list and the active table are emptied too.
void lobj_forget(SBL_ClassInfo* info) {
    if (g_default_class != nullptr && &g_default_class->base == info) g_default_class = nullptr;
    if (info == &sblLObj.base) {
        g_current = nullptr;
        SBL_LObjClearActive();
    }
    sblObj.forget(info);
}

// Writes one animated value: tracks 9 to 11 and 22 are colour channels scaled from 0..1 to bytes
// (0.5 becomes 127), track 12 is visibility with its threshold at 0.5, and 13 to 21 are
// attenuation.
void lobj_update(SBL_LObj* l, uint32_t track, const float* value) {
    if (l == nullptr) return;
    const float v = *value;
    // The console's conversion saturates out-of-range values; the low 8 bits are kept.
    auto byte = [v] { return static_cast<uint8_t>(sbl_trunc_int(static_cast<double>(v) * 255.0)); };
    // Tells which attenuation form the light uses. Tracks 14 and 20 write a1 or ref_dist by it,
    // and tracks 16 to 18 are ignored without coefficients.
    const bool coeff = (l->flags & LOBJ_ATTN_COEFFS) != 0;
    switch (track) {
        case 9: l->color.r = byte(); break;
        case 10: l->color.g = byte(); break;
        case 11: l->color.b = byte(); break;
        case 22: l->color.a = byte(); break;
        case 12:
            if (v >= 0.5f) {
                l->flags &= ~LOBJ_HIDDEN;
            } else {
                l->flags |= LOBJ_HIDDEN;
            }
            break;
        case 13:
        case 19: l->attn.coeff.a0 = v; break;
        case 14:
        case 20:
            if (coeff) {
                l->attn.coeff.a1 = v;
            } else {
                l->attn.param.ref_dist = v;
            }
            break;
        case 15:
        case 21: l->attn.coeff.a2 = v; break;
        case 16: if (coeff) l->attn.coeff.k0 = v; break;
        case 17: if (coeff) l->attn.coeff.k1 = v; break;
        case 18: if (coeff) l->attn.coeff.k2 = v; break;
        default: break;
    }
}

void track_fn(void* obj, uint32_t track, const float* value) {
    auto* l = static_cast<SBL_LObj*>(obj);
    // Goes through the object's own class, so a derived class can replace the update.
    reinterpret_cast<SBL_LObjInfo*>(l->obj.class_info)->update(l, track, value);
}

void register_lobj() {
    SBL_ClassInit(&sblLObj.base, &sblObj, kSblLibraryName, "sbl_lobj", sizeof(SBL_LObjInfo), sizeof(SBL_LObj));
    // Set after SBL_ClassInit, so these entries replace whatever it put there.
    sblLObj.base.release = lobj_release;
    sblLObj.base.forget = lobj_forget;
    sblLObj.load = SBL_LObjLoadDesc;
    sblLObj.update = lobj_update;
}

// A light without a position object counts as being at the origin.
Vec position_of(SBL_LObj* l) {
    Vec p = {0, 0, 0};
    SBL_LObjGetPosition(l, &p);
    return p;
}

void setup_infinite(SBL_LObj* l, const Mtx v) {
    // GX lights have a position, so a directional light is placed very far out along its direction
    // to make its rays nearly parallel: (0, 1, 0) becomes (0, 1048576, 0).
    const Vec far = mtx_scaled(position_of(l), 1048576.0f);
    Vec p;
    mtx_mult_vec(v, &far, &p);
    if (l->flags & LOBJ_DIFFUSE) {
        init_pos(&l->lightobj, p);
        // These coefficients give a constant factor of 1, so neither angle nor distance dims the
        // light.
        init_attn(&l->lightobj, 1, 0, 0, 1, 0, 0);
    }
    if (l->flags & LOBJ_SPECULAR) init_pos(&l->spec_lightobj, p);
}

void setup_point(SBL_LObj* l, const Mtx v) {
    init_color(&l->lightobj, l->color);
    l->hw_color = l->color;
    const Vec world = position_of(l);
    Vec p;
    mtx_mult_vec(v, &world, &p);
    init_pos(&l->lightobj, p);
    init_pos(&l->spec_lightobj, p);
    if (l->flags & LOBJ_ATTN_COEFFS) {
        // With a0 = 1 and the other angle terms 0 the light shines equally in every direction;
        // only the distance terms come from the light.
        init_attn(&l->lightobj, 1, 0, 0, l->attn.coeff.k0, l->attn.coeff.k1, l->attn.coeff.k2);
    } else {
        init_dist(&l->lightobj, l->attn.param.ref_dist, l->attn.param.ref_br, l->attn.param.dist_func);
        // Spot function 0 switches the angular falloff off, which a point light needs.
        init_spot(&l->lightobj, 0, 0);
        init_dist(&l->spec_lightobj, l->attn.param.ref_dist, l->attn.param.ref_br, l->attn.param.dist_func);
    }
}

void setup_spot(SBL_LObj* l, const Mtx v) {
    const Vec world = position_of(l);
    Vec p, lv, d;
    mtx_mult_vec(v, &world, &p);
    SBL_LObjGetLightVector(l, &lv);
    // A direction takes only the view's rotation, not its translation, and is normalised again
    // afterwards.
    mtx_rotate_vec(v, &lv, &d);
    d = normalized(d);
    init_pos(&l->lightobj, p);
    init_pos(&l->spec_lightobj, p);
    init_dir(&l->lightobj, d);
    if (l->flags & LOBJ_ATTN_COEFFS) {
        const auto& c = l->attn.coeff;
        init_attn(&l->lightobj, c.a0, c.a1, c.a2, c.k0, c.k1, c.k2);
    } else {
        init_dist(&l->lightobj, l->attn.param.ref_dist, l->attn.param.ref_br, l->attn.param.dist_func);
        init_dist(&l->spec_lightobj, l->attn.param.ref_dist, l->attn.param.ref_br, l->attn.param.dist_func);
        init_spot(&l->lightobj, l->attn.param.cutoff, l->attn.param.spot_func);
    }
}

void setup_colour(SBL_LObj* l) {
    init_color(&l->lightobj, l->color);
    // Remembers the colour held by the GX object, so that SBL_LObjLoadGX can skip setting it
    // again.
    l->hw_color = l->color;
    // Forces a load even when nothing in the light changed, since its slot may differ from the
    // last set-up.
    l->flags |= LOBJ_DIFF_DIRTY;
    const uint16_t kind = kind_of(l);
    if (kind == LOBJ_AMBIENT) SBL_AssertFailed(kFile, __LINE__, "0");
    // Directional lights stay out of the attenuation mask, as their factor is constant.
    if (kind == LOBJ_POINT || kind == LOBJ_SPOT) g_attn_mask |= l->id;
    if (l->flags & LOBJ_DIFFUSE) g_diffuse_mask |= l->id;
    if (l->flags & LOBJ_ALPHA) g_alpha_mask |= l->id;
}

// Prepares the light's second GX object for highlights in slot id. An id of 0 means no slot, and
// the light then has no highlight.
void setup_specular(SBL_LObj* l, const Mtx v, uint32_t id) {
    l->spec_id = id;
    if (id == 0) return;
    init_color(&l->spec_lightobj, l->color);
    l->shininess = 50.0f;
    // These are the terms SBL_LObjLoadGX derives for a shininess of 50: 50 / 2 = 25 and 1 - 25 =
    // -24. Loading with 50 therefore doesn't set them again.
    init_attn(&l->spec_lightobj, 0, 0, 1, 25.0f, 0, -24.0f);
    switch (kind_of(l)) {
        case LOBJ_POINT:
        case LOBJ_SPOT: {
            const Vec world = position_of(l);
            // spec_vector holds a view-space position for point and spot lights but a unit
            // direction for directional ones; SBL_LObjSetupSpecularDirs reads it by the same
            // kinds.
            mtx_mult_vec(v, &world, &l->spec_vector);
            break;
        }
        case LOBJ_INFINITE: {
            Vec lv;
            SBL_LObjGetLightVector(l, &lv);
            mtx_rotate_vec(v, &lv, &l->spec_vector);
            l->spec_vector = normalized(l->spec_vector);
            break;
        }
        default:
            SBL_AssertFailed(kFile, __LINE__, "0");
    }
    l->flags |= LOBJ_SPEC_DIRTY;
    g_specular_mask |= id;
}

void activate(SBL_LObj* l, uint32_t entry, const Mtx v) {
    g_active[entry] = l;
    l->id = SBL_LObjIdOfIndex(entry);
    // Clears a highlight slot left from an earlier set-up, which may belong to another light now.
    l->spec_id = 0;
    switch (kind_of(l)) {
        case LOBJ_INFINITE: setup_infinite(l, v); break;
        case LOBJ_POINT: setup_point(l, v); break;
        case LOBJ_SPOT: setup_spot(l, v); break;
        default: break;
    }
    // An ambient light only fills entry 8: the colour set-up would stop on it.
    if (kind_of(l) == LOBJ_AMBIENT) return;
    if (lights_colour(l)) {
        // A light with both colour and highlight gets only its colour slot here; SBL_LObjSetupAll
        // gives it a second slot afterwards if one is left. A highlight-only light uses its one
        // slot for the highlight.
        setup_colour(l);
    } else if (l->flags & LOBJ_SPECULAR) {
        setup_specular(l, v, l->id);
    }
}

}  // namespace

SBL_LObjInfo sblLObj = {{{register_lobj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                         nullptr, nullptr, nullptr, nullptr, nullptr},
                        nullptr, nullptr};

void SBL_LObjLoadDesc(SBL_LObj* l, const SBL_LightDesc* desc) {
    l->color = GXColor{desc->color.r, desc->color.g, desc->color.b, desc->color.a};
    // Flags are added to those already set, while the switch below goes by the descriptor's kind
    // alone.
    l->flags |= desc->flags;
    switch (desc->flags & 3) {
        case LOBJ_INFINITE:
            l->position = SBL_WObjLoadDesc(desc->position);
            break;
        case LOBJ_POINT:
            l->position = SBL_WObjLoadDesc(desc->position);
            // A point light looks only at bit 0 of attnflags, whereas a spot light takes any
            // non-zero value as coefficients.
            if (desc->attnflags & 1) {
                l->flags |= LOBJ_ATTN_COEFFS;
                if (desc->u.attn != nullptr) {
                    // Only the distance terms are copied, because setup_point supplies fixed angle
                    // terms.
                    l->attn.coeff.k0 = desc->u.attn->k0;
                    l->attn.coeff.k1 = desc->u.attn->k1;
                    l->attn.coeff.k2 = desc->u.attn->k2;
                }
            } else if (desc->u.point != nullptr) {
                l->attn.param.ref_dist = desc->u.point->ref_dist;
                l->attn.param.ref_br = desc->u.point->ref_br;
                l->attn.param.dist_func = desc->u.point->dist_func;
            }
            break;
        case LOBJ_SPOT:
            l->position = SBL_WObjLoadDesc(desc->position);
            l->interest = SBL_WObjLoadDesc(desc->interest);
            if (desc->attnflags != 0) {
                l->flags |= LOBJ_ATTN_COEFFS;
                // A straight byte copy, so the descriptor's six values must match attn.coeff in
                // order and size.
                if (desc->u.attn != nullptr) std::memcpy(&l->attn.coeff, desc->u.attn, sizeof(l->attn.coeff));
            } else if (desc->u.spot != nullptr) {
                l->attn.param.ref_dist = desc->u.spot->ref_dist;
                l->attn.param.ref_br = desc->u.spot->ref_br;
                l->attn.param.dist_func = desc->u.spot->dist_func;
                l->attn.param.cutoff = desc->u.spot->cutoff;
                l->attn.param.spot_func = desc->u.spot->spot_func;
            }
            break;
        default:
            break;
    }
}

SBL_LObjInfo* SBL_LObjGetDefaultClass() { return g_default_class != nullptr ? g_default_class : &sblLObj; }

SBL_LObj* SBL_LObjNew() {
    void* p = SBL_NewObject(&SBL_LObjGetDefaultClass()->base);
    if (p == nullptr) SBL_AssertFailed(kFile, __LINE__, "new");
    return static_cast<SBL_LObj*>(p);
}

// Null restores sblLObj as the default. Any other class must descend from it, since new lights are
// treated as SBL_LObj.
void SBL_LObjSetDefaultClass(SBL_LObjInfo* info) {
    if (info != nullptr && !sblIsDescendantOf(&info->base, &sblLObj.base))
        SBL_AssertFailed(kFile, __LINE__, "sblIsDescendantOf(info, &sblLObj)");
    g_default_class = info;
}

SBL_LObj* SBL_LObjLoadDescList(const SBL_LightDesc* desc) {
    SBL_LObj* first = nullptr;
    // link points at the pointer to fill next, so the chain keeps the descriptors' order with no
    // special case for the first light. An empty list gives null.
    SBL_LObj** link = &first;
    for (; desc != nullptr; desc = desc->next) {
        SBL_LObj* l = SBL_LObjNew();
        reinterpret_cast<SBL_LObjInfo*>(l->obj.class_info)->load(l, desc);
        *link = l;
        link = &l->next;
    }
    return first;
}

void SBL_LObjUnref(SBL_LObj* lobj) {
    if (lobj != nullptr && SBL_ObjDropRef(lobj)) SBL_ObjEnd(lobj);
}

// Gives up the list's reference and then the chain's own, so the caller must not use the chain
// afterwards. The next pointer is read first because the light may end here.
void SBL_LObjRemoveAll(SBL_LObj* chain) {
    while (chain != nullptr) {
        SBL_LObj* next = chain->next;
        SBL_LObjRemoveFromCurrent(chain);
        SBL_LObjUnref(chain);
        chain = next;
    }
}

uint16_t SBL_LObjGetFlags(const SBL_LObj* lobj) { return lobj != nullptr ? lobj->flags : 0; }
void SBL_LObjSetFlags(SBL_LObj* lobj, uint16_t bits) {
    // Bits are only added. To change the kind, clear its two bits first: kind 1 with 2 added would
    // read as 3.
    if (lobj != nullptr) lobj->flags |= bits;
}
void SBL_LObjClearFlags(SBL_LObj* lobj, uint16_t bits) {
    if (lobj != nullptr) lobj->flags &= static_cast<uint16_t>(~bits);
}
uint16_t SBL_LObjGetKind(const SBL_LObj* lobj) { return lobj != nullptr ? kind_of(lobj) : 0; }
void SBL_LObjSetColor(SBL_LObj* lobj, GXColor color) {
    SBL_ASSERT(kFile, lobj);
    // GX is not touched here; the new colour goes out when the light is next loaded with it.
    lobj->color = color;
}

void SBL_LObjGetColor(const SBL_LObj* lobj, GXColor* color) {
    SBL_ASSERT(kFile, lobj);
    *color = lobj->color;
}

void SBL_LObjSetPosition(SBL_LObj* lobj, const Vec* pos) {
    SBL_ASSERT(kFile, lobj);
    // The world object is created on first use, so a light built without one can still be placed.
    if (lobj->position == nullptr) lobj->position = SBL_WObjAlloc();
    SBL_ASSERT(kFile, lobj->position);
    SBL_WObjSetPosition(lobj->position, pos);
}

void SBL_LObjSetInterest(SBL_LObj* lobj, const Vec* pos) {
    SBL_ASSERT(kFile, lobj);
    if (lobj->interest == nullptr) lobj->interest = SBL_WObjAlloc();
    SBL_ASSERT(kFile, lobj->interest);
    SBL_WObjSetPosition(lobj->interest, pos);
}

// Stores the object without adding a reference, and lobj_release later drops one, so the caller
// hands over its own reference. Passing null detaches the position.
void SBL_LObjSetPositionWObj(SBL_LObj* lobj, SBL_WObj* wobj) {
    if (lobj == nullptr || lobj->position == wobj) return;  // releasing the held one first would end it
    SBL_WObjUnref(lobj->position);
    lobj->position = wobj;
}

void SBL_LObjSetInterestWObj(SBL_LObj* lobj, SBL_WObj* wobj) {
    if (lobj == nullptr || lobj->interest == wobj) return;
    SBL_WObjUnref(lobj->interest);
    lobj->interest = wobj;
}

// These values are read only while LOBJ_ATTN_COEFFS is clear, and the flag is not changed here.
void SBL_LObjSetSpot(SBL_LObj* lobj, float cutoff, uint32_t spot_func) {
    if (lobj == nullptr) return;
    lobj->attn.param.cutoff = cutoff;
    lobj->attn.param.spot_func = spot_func;
}

void SBL_LObjSetDistAttn(SBL_LObj* lobj, float ref_dist, float ref_br, uint32_t dist_func) {
    if (lobj == nullptr) return;
    lobj->attn.param.ref_dist = ref_dist;
    lobj->attn.param.ref_br = ref_br;
    lobj->attn.param.dist_func = dist_func;
}

// Takes effect only on a light with LOBJ_ATTN_COEFFS set; the caller sets that flag.
void SBL_LObjSetAttnCoeffs(SBL_LObj* lobj, float a0, float a1, float a2, float k0, float k1, float k2) {
    if (lobj == nullptr) return;
    lobj->attn.coeff = {a0, a1, a2, k0, k1, k2};
}

// On false, out is left as it was, which lets callers preset a fallback.
bool SBL_LObjGetPosition(SBL_LObj* lobj, Vec* out) {
    if (lobj == nullptr || lobj->position == nullptr) return false;
    SBL_WObjGetPosition(lobj->position, out);
    return true;
}

bool SBL_LObjGetInterest(SBL_LObj* lobj, Vec* out) {
    if (lobj == nullptr || lobj->interest == nullptr) return false;
    SBL_WObjGetPosition(lobj->interest, out);
    return true;
}

// A missing position or interest counts as the origin, so a light with only a position points from
// there to the origin: (0, 10, 0) gives (0, -1, 0).
void SBL_LObjGetLightVector(SBL_LObj* lobj, Vec* out) {
    Vec p = {0, 0, 0}, i = {0, 0, 0};
    SBL_LObjGetPosition(lobj, &p);
    SBL_LObjGetInterest(lobj, &i);
    *out = normalized({i.x - p.x, i.y - p.y, i.z - p.z});
}

// Adding a light that is already listed moves it to the place its present priority calls for. The
// list holds one reference per light, so one is added only for a newcomer.
void SBL_LObjAddToCurrent(SBL_LObj* lobj) {
    if (lobj == nullptr) return;
    bool listed = false;
    for (SBL_SList** link = &g_current; *link != nullptr; link = &(*link)->next) {
        if (light_of(*link) == lobj) {
            *link = SBL_SListPop(*link);  // the list's reference goes with the new entry
            listed = true;
            break;
        }
    }
    if (!listed) SBL_ObjAddRef(lobj);
    // Passing over equal priorities keeps them in the order they were added: with 1, 3, 3 in the
    // list, a new 3 goes last and a 2 goes after the 1.
    SBL_SList** link = &g_current;
    while (*link != nullptr && light_of(*link)->priority <= lobj->priority) link = &(*link)->next;
    *link = SBL_SListPush(*link, lobj);
}

void SBL_LObjRemoveFromCurrent(SBL_LObj* lobj) {
    for (SBL_SList** link = &g_current; *link != nullptr; link = &(*link)->next) {
        if (light_of(*link) != lobj) continue;
        // The active table holds no reference, so its entries are cleared before the unref that
        // may end the light. g_count stays as it is.
        for (SBL_LObj*& entry : g_active) {
            if (entry == lobj) entry = nullptr;
        }
        *link = SBL_SListPop(*link);
        SBL_LObjUnref(lobj);
        return;
    }
}

void SBL_LObjAddChainToCurrent(SBL_LObj* chain) {
    for (; chain != nullptr; chain = chain->next) SBL_LObjAddToCurrent(chain);
}

// A null chain means the whole list, not an empty request: the active table is cleared and every
// light is dropped.
void SBL_LObjRemoveChainFromCurrent(SBL_LObj* chain) {
    if (chain != nullptr) {
        while (chain != nullptr) {
            SBL_LObj* next = chain->next;  // the list may have held the light's last reference
            SBL_LObjRemoveFromCurrent(chain);
            chain = next;
        }
        return;
    }
    SBL_LObjClearActive();
    while (g_current != nullptr) {
        // The light is read before the pop, which gives the node back to the pool.
        SBL_LObj* l = light_of(g_current);
        g_current = SBL_SListPop(g_current);
        SBL_LObjUnref(l);
    }
}

void SBL_LObjReplaceCurrent(SBL_LObj* chain) {
    // The list lets go of its lights before the chain is added, so the caller must hold its own
    // references to lights that are in both.
    SBL_LObjRemoveChainFromCurrent(nullptr);
    SBL_LObjAddChainToCurrent(chain);
}

// Returns the first match in priority order, hidden lights included.
SBL_LObj* SBL_LObjFindCurrentByKind(uint16_t kind) {
    for (SBL_SList* n = g_current; n != nullptr; n = n->next) {
        if (kind_of(light_of(n)) == (kind & 3)) return light_of(n);
    }
    return nullptr;
}

uint32_t SBL_LObjCountActive() { return g_count; }
// The ambient light is out of reach here; its id is 256, for use with SBL_LObjActiveById.
SBL_LObj* SBL_LObjActiveByIndex(uint32_t i) { return i < 8 ? g_active[i] : nullptr; }
SBL_LObj* SBL_LObjActiveById(uint32_t id) { return g_active[SBL_LObjIndexOfId(id)]; }

void SBL_LObjClearActive() {
    for (SBL_LObj*& entry : g_active) entry = nullptr;
    g_count = 0;
}

uint32_t SBL_LObjDiffuseMask() { return g_diffuse_mask; }
uint32_t SBL_LObjAttnMask() { return g_attn_mask; }
uint32_t SBL_LObjAlphaMask() { return g_alpha_mask; }
uint32_t SBL_LObjSpecularMask() { return g_specular_mask; }

// Ids are single bits, so they can be joined into masks: index 3 is 8, index 8 is 256, and
// anything higher gives 0.
uint32_t SBL_LObjIdOfIndex(uint32_t index) { return index <= 8 ? 1u << index : 0; }

// The id must be exactly one bit from 1 to 256; zero or a combined mask fails the assertion.
uint32_t SBL_LObjIndexOfId(uint32_t id) {
    for (uint32_t i = 0; i <= 8; ++i) {
        if (id == 1u << i) return i;
    }
    SBL_AssertFailed(kFile, __LINE__, "0");
}

void SBL_LObjSetupAll(SBL_CObj* cobj) {
    g_diffuse_mask = g_attn_mask = g_alpha_mask = g_specular_mask = 0;
    SBL_LObjClearActive();
    Mtx v;
    if (cobj != nullptr) {
        SBL_CObjGetViewingMtx(cobj, v);
    } else {
        // Without a camera, world space serves as view space.
        MtxSetIdentity(v);
    }
    SBL_SList* node = g_current;
    // Lower priority values come first, so they win when more than eight lights compete for slots.
    for (; node != nullptr && g_count < 8; node = node->next) {
        SBL_LObj* l = light_of(node);
        if ((l->flags & LOBJ_HIDDEN) || !(l->flags & (LOBJ_DIFFUSE | LOBJ_SPECULAR | LOBJ_ALPHA))) continue;
        if (kind_of(l) == LOBJ_AMBIENT) {
            // Only the first ambient light in the list is taken; later ones are passed over.
            if (g_active[kAmbientEntry] == nullptr) activate(l, kAmbientEntry, v);
            continue;
        }
        activate(l, g_count++, v);
    }
    // The walk stopped with all eight slots taken, so the rest of the list is still searched for
    // an ambient light, which needs none.
    if (node != nullptr && g_active[kAmbientEntry] == nullptr) {
        for (; node != nullptr; node = node->next) {
            SBL_LObj* l = light_of(node);
            if (!(l->flags & LOBJ_HIDDEN) && lights_colour(l) && kind_of(l) == LOBJ_AMBIENT) {
                activate(l, kAmbientEntry, v);
                break;
            }
        }
    }
    // Highlights of lights that also give colour take the slots left over. With six lights active
    // the first two such lights get ids 64 and 128; any further ones keep spec_id 0 and go
    // without.
    uint32_t used = g_count;
    for (uint32_t i = 0; i < g_count && used < 8; ++i) {
        SBL_LObj* l = g_active[i];
        if ((l->flags & LOBJ_SPECULAR) && lights_colour(l)) setup_specular(l, v, 1u << used++);
    }
    // Passing each light its own values means only dirty objects are loaded.
    for (uint32_t i = 0; i < g_count; ++i) SBL_LObjLoadGX(g_active[i], g_active[i]->color, g_active[i]->shininess);
}

// Loads a light with the given colour and shininess, which may differ from the light's own, and
// does so only when a value changed or a dirty flag is set. Hidden and ambient lights are ignored.
void SBL_LObjLoadGX(SBL_LObj* l, GXColor color, float shininess) {
    if (l == nullptr || (l->flags & LOBJ_HIDDEN) || kind_of(l) == LOBJ_AMBIENT) return;
    if (lights_colour(l)) {
        if (std::memcmp(&color, &l->hw_color, sizeof(color)) != 0) {
            init_color(&l->lightobj, color);
            l->hw_color = color;
            l->flags |= LOBJ_DIFF_DIRTY;
        }
        if (l->flags & LOBJ_DIFF_DIRTY) {
            load_light(&l->lightobj, l->id);
            l->flags &= ~LOBJ_DIFF_DIRTY;
        }
    }
    if (l->spec_id != 0) {
        if (!(shininess == l->shininess)) {
            l->shininess = shininess;
            // The distance terms add up to 1, so the highlight's peak keeps full brightness
            // whatever the shininess; a larger value only narrows it. A shininess of 100 gives 50
            // and -49.
            init_attn(&l->spec_lightobj, 0, 0, 1, shininess / 2, 0, 1 - shininess / 2);
            l->flags |= LOBJ_SPEC_DIRTY;
        }
        if (l->flags & LOBJ_SPEC_DIRTY) {
            load_light(&l->spec_lightobj, l->spec_id);
            l->flags &= ~LOBJ_SPEC_DIRTY;
        }
    }
}

// The hooks act when a position or direction is next set, so lights already prepared keep their
// old values until then. Null switches a hook off.
void SBL_LObjSetViewHooks(SBL_LightTurnHook point, SBL_LightTurnHook dir) {
    g_point_hook = point;
    g_dir_hook = dir;
}

// Fills all eight GX slots with a black light, so each holds defined values and adds nothing.
void sbl_lobj_load_default_light() {
    GXLightObj light;
    std::memset(&light, 0, sizeof(light));
    init_pos(&light, {1, 0, 0});
    init_dir(&light, {1, 0, 0});
    init_attn(&light, 1, 0, 0, 1, 0, 0);
    init_color(&light, GXColor{0, 0, 0, 0});
    for (uint32_t i = 0; i < 8; ++i) load_light(&light, 1u << i);
}

// Works out highlight directions for one object, whose view-space position is the translation of
// mtx. Each is the normalised sum of the light's direction and the direction from the eye: an
// object at (0, 0, -10) lit along (0, -1, 0) gives about (0, -0.71, -0.71).
void SBL_LObjSetupSpecularDirs(const Mtx mtx) {
    const Vec t = {mtx[0][3], mtx[1][3], mtx[2][3]};
    const Vec e = normalized(t);
    for (uint32_t i = 0; i < g_count; ++i) {
        SBL_LObj* l = g_active[i];
        if (l == nullptr || l->spec_id == 0) continue;
        Vec h;
        switch (kind_of(l)) {
            case LOBJ_POINT:
            case LOBJ_SPOT: {
                // Point and spot lights have no single direction, so it is taken from the light's
                // position to the object.
                const Vec to = normalized({t.x - l->spec_vector.x, t.y - l->spec_vector.y, t.z - l->spec_vector.z});
                h = normalized({to.x + e.x, to.y + e.y, to.z + e.z});
                break;
            }
            case LOBJ_INFINITE:
                h = normalized({l->spec_vector.x + e.x, l->spec_vector.y + e.y, l->spec_vector.z + e.z});
                break;
            default:
                SBL_AssertFailed(kFile, __LINE__, "0");
        }
        init_dir(&l->spec_lightobj, h);
        // Only marks the light; the load itself waits for SBL_LObjLoadGX.
        l->flags |= LOBJ_SPEC_DIRTY;
    }
}

void SBL_LObjAttachAnim(SBL_LObj* l, const SBL_LightAnim* anim) {
    if (l == nullptr || anim == nullptr) return;
    // An animation already attached is removed before its pointer is overwritten.
    SBL_AObjRemove(l->aobj);
    l->aobj = SBL_AObjLoadDesc(anim->aobjdesc);
    SBL_WObjAddAnim(l->position, anim->position_anim);
    SBL_WObjAddAnim(l->interest, anim->interest_anim);
}

void SBL_LObjAttachAnimChain(SBL_LObj* chain, const SBL_LightAnim* anim) {
    for (; chain != nullptr; chain = chain->next) {
        // Lights and animations are paired in order. Once the animations run out the remaining
        // lights receive null, which leaves them as they are.
        SBL_LObjAttachAnim(chain, anim);
        if (anim != nullptr) anim = anim->next;
    }
}

void SBL_LObjRequestAnim(SBL_LObj* l, float frame) {
    if (l == nullptr) return;
    SBL_AObjReqAnim(l->aobj, frame);
    SBL_WObjReqAnim(l->position, frame);
    SBL_WObjReqAnim(l->interest, frame);
}

void SBL_LObjAnimate(SBL_LObj* l) {
    if (l == nullptr) return;
    // Tracks of the light itself go through track_fn to its class's update; position and interest
    // run their own animations after it.
    SBL_AObjInterpretAnim(l->aobj, l, track_fn);
    SBL_WObjAnimate(l->position);
    SBL_WObjAnimate(l->interest);
}

void SBL_LObjRequestAnimChain(SBL_LObj* chain, float frame) {
    for (; chain != nullptr; chain = chain->next) SBL_LObjRequestAnim(chain, frame);
}

void SBL_LObjAnimateChain(SBL_LObj* chain) {
    for (; chain != nullptr; chain = chain->next) SBL_LObjAnimate(chain);
}
