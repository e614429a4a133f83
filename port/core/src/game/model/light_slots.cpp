// The eight light slots and the shadow pass before each frame. Main thread only.
#include "port/core/src/game/model/light_slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/shadow.h"
#include "game/sbl/tobj.h"
#include "game/sbl/video.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"

namespace {

// The flag bits taken over from a description. The low two, which hold the light type, are left
// out because build() sets them from the slot's kind.
constexpr uint16_t kCallerBits = 0x801C;
constexpr uint16_t kKindBits[] = {0, 0, 1, 2, 2, 3, 3};  // light type bits by slot kind
constexpr uint16_t kShadowSize = 512;
constexpr float kShadowNear = 0.1f;
constexpr float kShadowFar = 16384.0f;
constexpr float kAimDistance = 10000.0f;
constexpr float kTargetRadius = 16.0f;
constexpr int32_t kMaxSoftPasses = 10;
constexpr float kMaxSoftSpread = 10.0f;

// The one state behind the functions below. The starting values of the three shadow settings are
// repeated in shadow_params_reset(), so a change to one place needs the other.
struct LightState {
    LightSlot slots[kLightSlots];
    float distance_limit = 0.0f;
    int32_t soft_passes = 0;
    float soft_spread = 0.5f;
    bool rendered = false;
};
LightState g_lights;

bool bad(int32_t slot) { return slot < 0 || slot >= kLightSlots; }

// The chain leaves the current set, and the lights are set up again, before the objects are
// removed; the other way round the current set would still hold removed lights. Both pointers end
// null, so a second call does nothing. The kind is left for the caller to set.
void release(LightSlot& s) {
    if (s.shadow != nullptr) SBL_ShadowRemove(s.shadow);
    s.shadow = nullptr;
    // A slot without a light object must not be passed on: no chain empties the whole set.
    if (s.lobj != nullptr) {
        SBL_LObjRemoveChainFromCurrent(s.lobj);
        SBL_LObjSetupAll(SBL_CObjGetCurrent());
        SBL_LObjRemoveAll(s.lobj);
    }
    s.lobj = nullptr;
}

// Null when no shadow can be allocated: the slot then lights without casting, and
// light_shadow_pass() passes over it. A local light gets a perspective camera because its rays
// spread from a point, an infinite one an orthographic camera because its rays run parallel.
SBL_Shadow* shadow_create(bool local, const GXColor* colour) {
    SBL_Shadow* shadow = SBL_ShadowAlloc();
    if (shadow == nullptr) return nullptr;
    shadow->camera->projection_type = local ? SBL_PROJ_FRUSTUM : SBL_PROJ_ORTHO;
    SBL_CObjSetNear(shadow->camera, kShadowNear);
    SBL_CObjSetFar(shadow->camera, kShadowFar);
    SBL_ShadowSetSize(shadow, kShadowSize, kShadowSize);
    shadow->intensity = light_shadow_intensity(colour);
    SBL_ShadowSetActive(shadow, 1);
    return shadow;
}

// Rebuilds a slot from its parts; the setters differ only in what they pass.
int build(int32_t slot, uint8_t kind, uint16_t flags, const GXColor* colour, const SblVec* position,
          const SblVec* interest, const void* params, uint32_t params_bytes) {
    LightSlot& s = g_lights.slots[slot];
    // The arguments must not point into this same slot: its descriptors are blanked below before
    // the arguments are copied in.
    release(s);
    SBL_LightDesc& d = s.desc;
    d = SBL_LightDesc{};
    uint16_t f = flags;
    // An ambient light loses bit 0x8, so 0x1C becomes 0x14, the mask light_set_from_desc() also
    // uses when it updates an ambient light in place.
    if (kind == kLightAmbient) f = static_cast<uint16_t>(f & ~0x8u);
    d.flags = static_cast<uint16_t>((f & ~3u) | kKindBits[kind]);
    d.attnflags = (kind == kLightPointAttn || kind == kLightSpotAttn) ? 1 : 0;
    if (colour != nullptr) d.color = {colour->r, colour->g, colour->b, colour->a};
    s.position_desc = SBL_WObjDesc{};
    s.interest_desc = SBL_WObjDesc{};
    // The kinds copy blocks of their own sizes, so the whole is cleared first; what a shorter
    // block does not cover would otherwise keep the previous light's values.
    std::memset(&s.params, 0, sizeof(s.params));
    if (position != nullptr) s.position_desc.pos = *position;
    if (interest != nullptr) s.interest_desc.pos = *interest;
    if (params != nullptr) std::memcpy(&s.params, params, params_bytes);
    // The descriptor points at parts of the slot itself. A slot copied elsewhere would still refer
    // to the original's position, interest and parameters.
    d.position = kind == kLightAmbient ? nullptr : &s.position_desc;
    d.interest = (kind == kLightSpot || kind == kLightSpotAttn) ? &s.interest_desc : nullptr;
    d.u.point = kind >= kLightPoint ? &s.params.point : nullptr;
    s.kind = kind;
    s.lobj = SBL_LObjLoadDescList(&d);
    // Ambient light has no direction to cast along, so the shadow bit is ignored for it. The 1
    // returned below means the arguments were taken; code that uses the slot still tests lobj and
    // shadow for null.
    if (kind >= kLightInfinite && (flags & kLightWantsShadow)) {
        s.shadow = shadow_create(kind >= kLightPoint, colour);
    }
    return 1;
}

Vec to_vec(const SblVec& v) { return {v.x, v.y, v.z}; }

// The bounds of the shadow camera's picture on its interest plane, with top above bottom. The
// frustum and the softening must be given the same window, or the copies would be laid beside the
// casters.
struct Window {
    float top, bottom, left, right;
};

// A caster's bounding sphere in world space, with the radius already widened where the light is
// infinite.
struct SoftCaster {
    Vec centre;
    float radius;
};

constexpr float kSoftImageSize = 512.0f;
constexpr uint8_t kSoftColour[4] = {128, 128, 128, 8};

// A rectangle on the interest plane, in the shadow camera's view space.
struct SoftRect {
    float x0, y0, x1, y1;
};

// One copy of the shadow picture laid over `quad` on the interest plane, showing
// what lies under the caster's whole `square` in the window: each copy squeezes
// the caster's picture towards its corner, which is what blurs the edges.
void soft_quad(const GfxTexture* texture, const Window& w, float depth, const SoftRect& square, const SoftRect& quad) {
    GfxRectTex q{};
    q.head.tag = kRectTexTag;
    q.head.program = kRectTexProgram;
    std::memcpy(&q.colour, kSoftColour, 4);
    const float width = w.right - w.left, height = w.top - w.bottom;
    q.x0 = quad.x0, q.y0 = quad.y1, q.z0 = -depth;
    q.x1 = quad.x1, q.y1 = quad.y0, q.z1 = -depth;
    // Window units become texture coordinates from 0 to 1, with t running down from the top. In a
    // window of -256 to 256 both ways, a square from -64 to 64 gives s and t from 0.375 to 0.625.
    q.s0 = (square.x0 - w.left) / width, q.t0 = (w.top - square.y1) / height;
    q.s1 = (square.x1 - w.left) / width, q.t1 = (w.top - square.y0) / height;
    prim_set_blend(&q, 0);
    prim_set_tex_keep_mode(&q, texture, 0);
    prim_set_matrix(&q, 1);
    prim_draw(&q);
}

// Softens the shadow picture: copies of it, each pulled in towards one corner, laid
// over every caster's square, pass by pass, before the picture becomes the texture.
void soften(LightSlot& slot, const Window& w, const SoftCaster* casters, int32_t count) {
    SBL_Shadow* shadow = slot.shadow;
    SBL_ImageDesc* d = shadow->texture->imagedesc;
    // The copies sample this image, so the casters just drawn are copied into it first, and the
    // texture cache is dropped so that no earlier texels are read.
    gx_copy_tex_hook(const_cast<uint8_t*>(d->image_ptr), 0);
    GXFlushPixelControl();
    gx_tex_cache_invalidate();
    // Static, so that the image and texture records outlive this call, with one of each per slot
    // so that one light's records do not overwrite another's. The index is found by pointer
    // distance, so `slot` must be an element of g_lights.slots.
    static TplImage images[kLightSlots];
    static GfxTexture textures[kLightSlots];
    const auto index = static_cast<size_t>(&slot - g_lights.slots);
    images[index] = TplImage{d->height, d->width, d->format, d->image_ptr, 0, 0, 1, 1, 0.0f, 0, 0, 0, 1};
    textures[index] = GfxTexture{&images[index], nullptr};
    gxstate_begin_pass(0);
    const float width = w.right - w.left, height = w.top - w.bottom;
    // The spread is scaled down for a window wider and higher than 512: one of 1024 by 1024 gives
    // 0.5. A smaller window keeps the spread as set, since the factor stops at 1.
    const float s = std::min(1.0f, std::max(kSoftImageSize / width, kSoftImageSize / height));
    const float distance = SBL_CObjGetEyeDistance(shadow->camera);
    const float (*view)[4] = SBL_CObjGetViewingMtxPtr(shadow->camera);
    for (int32_t i = 0; i < count; ++i) {
        const Vec& c = casters[i].centre;
        const float x = view[0][0] * c.x + view[0][1] * c.y + view[0][2] * c.z + view[0][3];
        const float y = view[1][0] * c.x + view[1][1] * c.y + view[1][2] * c.z + view[1][3];
        // The camera looks down its negative z axis, so the sign is turned to make depth positive
        // in front of it. A caster at or behind the camera is skipped, which also keeps the
        // division below from a zero.
        const float depth = -(view[2][0] * c.x + view[2][1] * c.y + view[2][2] * c.z + view[2][3]);
        if (!(depth > 0.0f)) continue;
        // Brings the sphere from its own depth to the interest plane. With the plane at 200 and
        // the caster at 100, a radius of 10 covers 20 there.
        const float q = distance / depth;
        const float cx = x * q, cy = y * q, h = casters[i].radius * q;
        const SoftRect square = {cx - h, cy - h, cx + h, cy + h};
        for (int32_t k = 1; k <= g_lights.soft_passes; ++k) {
            // Each pass pulls in further: with h 20, a spread of 0.5 and a scale of 1, pass 3
            // gives 18.5. As it only shrinks, the first value that is not positive ends the
            // passes.
            const float inner = h - static_cast<float>(k) * g_lights.soft_spread * s;
            if (!(inner > 0.0f)) break;
            const GfxTexture* t = &textures[index];
            // Each of the four copies keeps one corner of the square and draws the two opposite
            // sides in to `inner`. They overlap in the middle and differ near the edges.
            soft_quad(t, w, distance, square, {cx - inner, cy - inner, cx + h, cy + h});
            soft_quad(t, w, distance, square, {cx - h, cy - inner, cx + inner, cy + h});
            soft_quad(t, w, distance, square, {cx - inner, cy - h, cx + h, cy + inner});
            soft_quad(t, w, distance, square, {cx - h, cy - h, cx + inner, cy + inner});
        }
    }
    prim_draw_main_table(0);
}

}  // namespace

// The darker the light, the higher the value: black gives 255, white 0 and pure red (255, 0, 0)
// 178, from a luminance of 0.299. No colour counts as white.
uint8_t light_shadow_intensity(const GXColor* colour) {
    float l = 1.0f;
    if (colour != nullptr) {
        l = std::min(1.0f, (0.299f * colour->r + 0.587f * colour->g + 0.114f * colour->b) / 255.0f);
    }
    return static_cast<uint8_t>((1.0f - l) * 255.0f);
}

void lights_init() {
    for (LightSlot& s : g_lights.slots) s = LightSlot{};
    const GXColor white{255, 255, 255, 255};
    const GXColor grey{128, 128, 128, 255};
    const SblVec sun{1000.0f, 2000.0f, 0.0f};
    light_set_ambient(0, 4, &white);
    light_set_infinite(1, 0x800C, &grey, &sun);
}

int light_slot_clear(int32_t slot) {
    if (bad(slot)) return 0;
    release(g_lights.slots[slot]);
    g_lights.slots[slot].kind = kLightNone;
    return 1;
}

// Like the setters below, it checks the slot and the pointers before build() releases anything, so
// an answer of 0 leaves the slot's present light as it was.
int light_set_ambient(int32_t slot, uint16_t flags, const GXColor* colour) {
    if (bad(slot) || colour == nullptr) return 0;
    return build(slot, kLightAmbient, flags, colour, nullptr, nullptr, nullptr, 0);
}

int light_set_infinite(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position) {
    if (bad(slot) || colour == nullptr || position == nullptr) return 0;
    return build(slot, kLightInfinite, flags, colour, position, nullptr, nullptr, 0);
}

int light_set_point(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                    const SBL_LightPointDesc* point) {
    if (bad(slot) || colour == nullptr || position == nullptr || point == nullptr) return 0;
    return build(slot, kLightPoint, flags, colour, position, nullptr, point, sizeof(*point));
}

int light_set_point_desc(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                         const SBL_LightAttn* attn) {
    if (bad(slot) || colour == nullptr || position == nullptr || attn == nullptr) return 0;
    return build(slot, kLightPointAttn, flags, colour, position, nullptr, attn, sizeof(*attn));
}

int light_set_spot(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                   const SblVec* interest, const SBL_LightSpotDesc* spot) {
    if (bad(slot) || colour == nullptr || position == nullptr || interest == nullptr || spot == nullptr) return 0;
    return build(slot, kLightSpot, flags, colour, position, interest, spot, sizeof(*spot));
}

int light_set_spot_desc(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                        const SblVec* interest, const SBL_LightAttn* attn) {
    if (bad(slot) || colour == nullptr || position == nullptr || interest == nullptr || attn == nullptr) return 0;
    return build(slot, kLightSpotAttn, flags, colour, position, interest, attn, sizeof(*attn));
}

int light_set_from_desc(int32_t slot, const LightDesc* desc) {
    // The upper bound on the kind matters twice: build() indexes kKindBits with it, and the switch
    // below takes whatever it does not list as a spot with coefficients.
    if (bad(slot) || desc == nullptr || desc->kind > kLightSpotAttn) return 0;
    LightSlot& s = g_lights.slots[slot];
    const uint16_t flags = static_cast<uint16_t>(desc->desc.flags & kCallerBits);
    const GXColor colour{desc->desc.color.r, desc->desc.color.g, desc->desc.color.b, desc->desc.color.a};
    const SblVec& pos = desc->position_desc.pos;
    const SblVec& interest = desc->interest_desc.pos;
    const LightParams& p = desc->params;
    // A new kind, or a slot without a light object, is built afresh. Otherwise the live object is
    // changed in place, which leaves the slot's stored descriptor and its shadow, with the
    // intensity it was created with, as they are.
    if (desc->kind != s.kind || s.lobj == nullptr) {
        switch (desc->kind) {
            case kLightNone: return light_slot_clear(slot);
            case kLightAmbient: return light_set_ambient(slot, flags, &colour);
            case kLightInfinite: return light_set_infinite(slot, flags, &colour, &pos);
            case kLightPoint: return light_set_point(slot, flags, &colour, &pos, &p.point);
            case kLightPointAttn: return light_set_point_desc(slot, flags, &colour, &pos, &p.attn);
            case kLightSpot: return light_set_spot(slot, flags, &colour, &pos, &interest, &p.spot);
            default: return light_set_spot_desc(slot, flags, &colour, &pos, &interest, &p.attn);
        }
    }
    if (s.kind == kLightNone) return 1;
    SBL_LObj* l = s.lobj;
    // Cleared first so that bits the new description lacks go off: going from 0x0C to 0x14 by
    // setting alone would leave 0x1C.
    SBL_LObjClearFlags(l, 0x1C);
    SBL_LObjSetFlags(l, static_cast<uint16_t>(flags & (s.kind == kLightAmbient ? 0x14 : 0x1C)));
    SBL_LObjSetColor(l, colour);
    if (s.kind >= kLightInfinite) {
        const Vec v = to_vec(pos);
        SBL_LObjSetPosition(l, &v);
    }
    if (s.kind == kLightPoint) SBL_LObjSetDistAttn(l, p.point.ref_dist, p.point.ref_br, p.point.dist_func);
    // These two kinds carry the six attenuation coefficients ready made; the plain point and spot
    // kinds pass a reference distance and brightness instead.
    if (s.kind == kLightPointAttn || s.kind == kLightSpotAttn) {
        SBL_LObjSetAttnCoeffs(l, p.attn.a0, p.attn.a1, p.attn.a2, p.attn.k0, p.attn.k1, p.attn.k2);
    }
    if (s.kind == kLightSpot || s.kind == kLightSpotAttn) {
        const Vec v = to_vec(interest);
        SBL_LObjSetInterest(l, &v);
    }
    if (s.kind == kLightSpot) {
        SBL_LObjSetSpot(l, p.spot.cutoff, p.spot.spot_func);
        SBL_LObjSetDistAttn(l, p.spot.ref_dist, p.spot.ref_br, p.spot.dist_func);
    }
    return 1;
}

// The pointer leads into the shared state, so a later setter or clear on the same slot changes
// what it shows.
LightSlot* light_slot_get(int32_t slot) {
    if (bad(slot) || g_lights.slots[slot].kind == kLightNone) return nullptr;
    return &g_lights.slots[slot];
}

// A valid slot is added to whatever is already current, and the answer is 1 even if it is empty.
// Any number outside the range, such as -1, replaces the current set with all the loaded slots and
// answers whether there were any.
int light_use(int32_t n) {
    if (!bad(n)) {
        if (g_lights.slots[n].lobj != nullptr) SBL_LObjAddChainToCurrent(g_lights.slots[n].lobj);
        SBL_LObjSetupAll(SBL_CObjGetCurrent());
        return 1;
    }
    SBL_LObjRemoveChainFromCurrent(nullptr);
    int any = 0;
    for (LightSlot& s : g_lights.slots) {
        if (s.lobj == nullptr) continue;
        SBL_LObjAddChainToCurrent(s.lobj);
        any = 1;
    }
    SBL_LObjSetupAll(SBL_CObjGetCurrent());
    return any;
}

int light_unuse(int32_t n) {
    if (!bad(n)) {
        // An empty slot is skipped here because passing its null on would take out every light,
        // which is what the branch below does on purpose.
        if (g_lights.slots[n].lobj != nullptr) SBL_LObjRemoveChainFromCurrent(g_lights.slots[n].lobj);
    } else {
        SBL_LObjRemoveChainFromCurrent(nullptr);
    }
    SBL_LObjSetupAll(SBL_CObjGetCurrent());
    return 1;
}

// A limit of 0 or less means that distance rules out no caster. Softening runs only with both the
// passes and the spread above 0.
void shadow_set_distance_limit(float limit) { g_lights.distance_limit = limit; }
void shadow_set_soft_passes(int32_t passes) { g_lights.soft_passes = std::clamp(passes, 0, kMaxSoftPasses); }
void shadow_set_soft_spread(float spread) { g_lights.soft_spread = std::clamp(spread, 0.0f, kMaxSoftSpread); }
void shadow_params_reset() {
    g_lights.distance_limit = 0.0f;
    g_lights.soft_passes = 0;
    g_lights.soft_spread = 0.5f;
}
float shadow_distance_limit() { return g_lights.distance_limit; }
int32_t shadow_soft_passes() { return g_lights.soft_passes; }
float shadow_soft_spread() { return g_lights.soft_spread; }
int shadow_rendered() { return g_lights.rendered ? 1 : 0; }

void light_shadow_pass() {
    // Cleared before the early returns, so shadow_rendered() answers 0 for a frame in which no
    // slot drew a shadow.
    g_lights.rendered = false;
    bool any_shadow = false;
    for (const LightSlot& s : g_lights.slots) any_shadow = any_shadow || s.shadow != nullptr;
    if (!any_shadow) return;

    // A model that may cast, gathered once for all lights. `taken` belongs to the light being
    // handled and is set again for each one.
    struct Candidate {
        int32_t row;
        Vec centre;
        bool taken;
    };
    Candidate candidates[kModelSlots];
    int32_t count = 0;
    for (int32_t row = 0; row < kModelSlots; ++row) {
        const ModelSlot* m = model_slot(row);
        if (m == nullptr || !(m->draw_flags & kModelCasts) || !(m->state_flags & kModelCentreValid)) continue;
        candidates[count++] = {row, m->bound_centre, false};
    }
    if (count == 0) return;
    SBL_CObj* main = effect_camera_get(0);
    if (main == nullptr) return;
    Vec eye;
    SBL_CObjGetEyePosition(main, &eye);
    // The models the picture shows cast the shadows: the view drawn, which may be turned.
    const float (*view)[4] = model_drawn_view(SBL_CObjGetViewingMtxPtr(main));

    for (LightSlot& s : g_lights.slots) {
        if (s.lobj == nullptr || s.shadow == nullptr) continue;
        const bool infinite = s.kind == kLightInfinite;
        Vec light;
        SBL_LObjGetPosition(s.lobj, &light);
        Vec d{};
        // An infinite light's position serves as its direction from the origin; for the other
        // kinds the direction runs from the light to each model, so it is worked out inside the
        // loop.
        if (infinite) vec_normalize(&light, &d);
        Vec target{0.0f, 0.0f, 0.0f};
        int32_t taken = 0;
        for (int32_t i = 0; i < count; ++i) {
            Candidate& c = candidates[i];
            c.taken = false;
            if (!infinite) {
                Vec to;
                vec_sub(&c.centre, &light, &to);
                vec_normalize(&to, &d);
            }
            // Follows the ray through the centre to the ground at y = 0. For an infinite light at
            // (1000, 2000, 0) and a centre 30 high, the offset is (-15, -30, 0). A level ray never
            // gets there, so t is 0 and the offset goes straight down.
            const float t = d.y != 0.0f ? -c.centre.y / d.y : 0.0f;
            const Vec offset{d.x * t, -c.centre.y, d.z * t};
            Vec ground;
            vec_add(&c.centre, &offset, &ground);
            const float limit = g_lights.distance_limit;
            // Both the model and the spot its shadow falls on must be beyond the limit for it to
            // be dropped; a far model whose shadow lands close by stays.
            if (limit > 0.0f && vec_distance(&c.centre, &eye) > limit && vec_distance(&ground, &eye) > limit) continue;
            // Tested where the model stands and again moved to its ground spot, so a model outside
            // the picture can still cast a shadow into it.
            c.taken = model_project_bounds(c.row, nullptr, view, 1.0f) ||
                      model_project_bounds(c.row, &offset, view, d.y);
            if (!c.taken) continue;
            target.x += c.centre.x;
            target.z += c.centre.z;
            ++taken;
        }
        if (taken == 0) continue;
        // The camera aims at the mean of the taken centres at ground height, as y stays 0: x of 10
        // and 30 gives 20. The test above keeps the count from being zero.
        target.x /= static_cast<float>(taken);
        target.z /= static_cast<float>(taken);
        SBL_Shadow* shadow = s.shadow;
        SBL_CObjSetInterest(shadow->camera, &target);
        SBL_ShadowAimFromLight(shadow, s.lobj, kAimDistance);
        Vec shadow_eye, up;
        // Read back only after the aiming, because the rectangle has to be measured from where the
        // camera now stands.
        SBL_CObjGetEyePosition(shadow->camera, &shadow_eye);
        SBL_CObjGetUpVector(shadow->camera, &up);
        SBL_ShadowRect rect;
        SBL_ShadowRectInit(&rect, &shadow_eye, &target, &up, infinite ? 0 : 1);
        SBL_ShadowRectAddSphere(&rect, &target, kTargetRadius);
        SBL_ShadowRemoveCaster(shadow, nullptr);
        int32_t casters = 0;
        SoftCaster soft[kModelSlots];
        for (int32_t i = 0; i < count; ++i) {
            const Candidate& c = candidates[i];
            if (!c.taken) continue;
            const ModelSlot* m = model_slot(c.row);
            SBL_JObj* first = model_slot_joint(m, 0);
            float radius = model_get_bound_radius(c.row);
            if (infinite) radius *= 1.2f;
            // Such a model is left out of the picture, though its centre has already counted
            // towards the target.
            if (first == nullptr || m->colour[3] == 0 || radius <= 0.0f) continue;
            SBL_ShadowRectAddSphere(&rect, &c.centre, radius);
            SBL_ShadowAddCaster(shadow, first);
            soft[casters] = {c.centre, radius};
            ++casters;
        }
        if (casters == 0) continue;
        // Used when the spheres give no valid rectangle.
        Window window{256.0f, -256.0f, -256.0f, 256.0f};
        if (SBL_ShadowRectIsValid(&rect)) window = {rect.top, rect.bottom, rect.left, rect.right};
        SBL_ShadowSetFrustum(shadow, window.top, window.bottom, window.left, window.right);
        SBL_SetupPass(3);
        SBL_ShadowSetCopyArea(shadow);
        SBL_ShadowRender(shadow);
        SBL_CObjSetCurrent(shadow->camera);
        for (SBL_SList* l = shadow->casters; l != nullptr; l = l->next) {
            SBL_JObjDispAll(static_cast<SBL_JObj*>(l->data), nullptr, 2, 0x04000000);
        }
        // Must come after the casters are drawn and before the final copy below: it reads the
        // picture they made and draws over it, and the copy then takes the softened result as the
        // shadow's texture.
        if (g_lights.soft_passes > 0 && g_lights.soft_spread > 0.0f) {
            soften(s, window, soft, casters);
        }
        SBL_CObjEndCurrent();
        SBL_ShadowCopyTexture(shadow);
        g_lights.rendered = true;
    }
}
