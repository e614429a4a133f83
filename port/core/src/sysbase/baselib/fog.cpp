// Fog objects, their range adjustment, and the game's kept fog settings.
// Main thread only.
#include "game/sbl/fog.h"

#include <cstdlib>
#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/gx_trace.h"
#include "platform/base/env_switches.h"

namespace {

// Builds counted fog objects from descriptions, animates them by track number and passes their
// state to GX. On top of that it keeps one set of game fog settings: fog_setup fills two static
// descriptions and loads the current object from them, and fog_apply refreshes that object's
// projection matrix and sends it out through SBL_FogSet. A camera object must be current before
// fog_apply, because SBL_FogSet takes the near and far distances from it.
constexpr const char* kFile = "port/core/src/sysbase/baselib/fog.cpp";

// Static storage matters here: fog_setup makes g_kept_fog.fogadjdesc point at g_kept_adj, and that
// link outlives the call.
SBL_FogDesc g_kept_fog{};
SBL_FogAdjDesc g_kept_adj{};
SBL_Fog* g_current_fog = nullptr;
SBL_FogProjectionSource g_projection_source = nullptr;

bool no_fog_switch() {
    // Evaluated once, on the first call, so a later change of the switch has no effect. A missing
    // value, an empty one and exactly "0" leave fog on; "1" or "00" turn it off.
    static const int on = [] {
        const char* v = platform::env_switch(platform::EnvSwitch::Gx3dNoFog);
        return v != nullptr && v[0] != '\0' && !(v[0] == '0' && v[1] == '\0') ? 1 : 0;
    }();
    return on == 1;
}

// The current projection as a 4x4 matrix: the game's when it gave a source,
// else the one GX holds.
void current_projection(float out[4][4]) {
    if (g_projection_source != nullptr) {
        g_projection_source(out);
        return;
    }
    // The branches below write just seven entries, so the rest must be zeroed first.
    std::memset(out, 0, sizeof(float) * 16);
    const auto& s = platform::gx::state();
    const float* p = s.projection;
    if (s.projection_type == 0) {
        out[0][0] = p[0];
        out[0][2] = p[1];
        out[1][1] = p[2];
        out[1][2] = p[3];
        out[2][2] = p[4];
        out[2][3] = p[5];
        // With -1 in this place the resulting w is -z, which gives the perspective divide. The
        // other branch puts 1 in the last corner, so w stays 1 for an orthographic projection.
        out[3][2] = -1;
    } else {
        out[0][0] = p[0];
        out[0][3] = p[1];
        out[1][1] = p[2];
        out[1][3] = p[3];
        out[2][2] = p[4];
        out[2][3] = p[5];
        out[3][3] = 1;
    }
}

void fog_release(void* object) {
    auto* f = static_cast<SBL_Fog*>(object);
    // The fog holds one reference on its range adjustment and ends it if that was the last. Both
    // member pointers are cleared before the base release runs on the object.
    if (f->fogadj != nullptr && SBL_ObjDropRef(f->fogadj)) SBL_ObjEnd(f->fogadj);
    f->fogadj = nullptr;
    SBL_AObjRemove(f->aobj);
    f->aobj = nullptr;
    sblObj.release(object);
}

// Applies one animated value. Colour tracks scale by 255 and drop the fraction, so 0.5 gives 127.
// Tracks 20 and 21 do nothing unless the fog has a range adjustment.
void fog_update(SBL_Fog* f, uint32_t track, const float* value) {
    const float v = *value;
    switch (track) {
        case 1: f->start = v; break;
        case 2: f->end = v; break;
        case 5: f->color.r = static_cast<uint8_t>(static_cast<int32_t>(v * 255)); break;
        case 6: f->color.g = static_cast<uint8_t>(static_cast<int32_t>(v * 255)); break;
        case 7: f->color.b = static_cast<uint8_t>(static_cast<int32_t>(v * 255)); break;
        case 8: f->color.a = static_cast<uint8_t>(static_cast<int32_t>(v * 255)); break;
        case 20:
            if (f->fogadj != nullptr) {
                const int32_t c = static_cast<int32_t>(v);
                // Clamped as a 32-bit value before narrowing, so 400 becomes 320 and a large input
                // cannot wrap in the 16-bit field.
                f->fogadj->center = static_cast<int16_t>(c < -320 ? -320 : (c > 320 ? 320 : c));
            }
            break;
        case 21:
            if (f->fogadj != nullptr) {
                const int32_t w = static_cast<int32_t>(v);
                f->fogadj->width = static_cast<uint16_t>(w < 0 ? 0 : (w > 640 ? 640 : w));
            }
            break;
        default:
            break;
    }
}

// The pointer is dropped without an unref, since the object's storage is going away with its
// class.
void fog_forget(SBL_ClassInfo* info) {
    // The memory under the kept fog object is being made anew.
    if (info == &sblFog.base) g_current_fog = nullptr;
    sblObj.forget(info);
}

void register_fog() {
    SBL_ClassInit(&sblFog.base, &sblObj, kSblLibraryName, "sbl_fog", sizeof(SBL_FogInfo), sizeof(SBL_Fog));
    // The overrides go in after SBL_ClassInit has set up the record. Release and forget both
    // finish by calling the sblObj version.
    sblFog.base.release = fog_release;
    sblFog.base.forget = fog_forget;
    sblFog.update = fog_update;
}

void register_fogadj() {
    SBL_ClassInit(&sblFogAdj, &sblObj, kSblLibraryName, "sbl_fogadj", sizeof(SBL_ClassInfo), sizeof(SBL_FogAdj));
}

}  // namespace

SBL_FogInfo sblFog = {{{register_fog, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                       nullptr, nullptr, nullptr, nullptr, nullptr},
                      nullptr};
SBL_ClassInfo sblFogAdj = {{register_fogadj, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, 0},
                           nullptr, nullptr, nullptr, nullptr, nullptr};

// Copies the plain values; a range adjustment in the description is left to SBL_FogLoadDesc.
// Without a description the fog is white and spans the depth range of the current viewport.
void SBL_FogInit(SBL_Fog* fog, const SBL_FogDesc* desc) {
    if (desc != nullptr) {
        fog->type = desc->type;
        fog->start = desc->start;
        fog->end = desc->end;
        fog->color = GXColor{desc->color.r, desc->color.g, desc->color.b, desc->color.a};
        return;
    }
    float v[6];
    GXQueryViewport(v);
    fog->type = 2;
    fog->start = v[4];
    fog->end = v[5];
    fog->color = GXColor{255, 255, 255, 255};
}

SBL_Fog* SBL_FogLoadDesc(const SBL_FogDesc* desc) {
    auto* fog = static_cast<SBL_Fog*>(SBL_NewObject(&sblFog.base));
    SBL_ASSERT(kFile, fog);
    SBL_FogInit(fog, desc);
    if (desc != nullptr && desc->fogadjdesc != nullptr) fog->fogadj = SBL_FogAdjLoadDesc(desc->fogadjdesc);
    return fog;
}

void SBL_FogAdjInit(SBL_FogAdj* adj, const SBL_FogAdjDesc* desc) {
    // Zero flags make SBL_FogSet switch the range adjustment off.
    if (desc == nullptr) {
        adj->flags = 0;
        adj->center = 0;
        adj->width = 0;
        std::memset(adj->mtx, 0, sizeof(adj->mtx));
        return;
    }
    adj->flags = desc->flags;
    // fog_setup keeps the center as an unsigned 16-bit value, and this cast restores the sign: -20
    // is kept as 65516 and comes back as -20.
    adj->center = static_cast<int16_t>(desc->center);
    adj->width = desc->width;
    std::memcpy(adj->mtx, desc->mtx, sizeof(adj->mtx));
}

SBL_FogAdj* SBL_FogAdjLoadDesc(const SBL_FogAdjDesc* desc) {
    auto* adj = static_cast<SBL_FogAdj*>(SBL_NewObject(&sblFogAdj));
    SBL_ASSERT(kFile, adj);
    SBL_FogAdjInit(adj, desc);
    return adj;
}

void SBL_FogUnref(SBL_Fog* fog) {
    if (fog != nullptr && SBL_ObjDropRef(fog)) SBL_ObjEnd(fog);
}

void SBL_FogSet(SBL_Fog* fog) {
    if (fog == nullptr) {
        sbl_gx_trace("GXSetFog type %d start %g end %g near %g far %g  %02x %02x %02x %02x", 0, 0.0, 0.0, 0.0, 0.0, 0, 0,
                     0, 0);
        // Type 0 turns fog off. This path returns early and needs no camera; the range adjustment
        // in GX stays as it was.
        GXSetFog(0, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
        return;
    }
    SBL_CObj* cobj = SBL_CObjGetCurrent();
    if (cobj == nullptr) SBL_Panic(kFile, __LINE__, "You must specify CObj first.\n");
    const GXColor c = fog->color;
    sbl_gx_trace("GXSetFog type %d start %g end %g near %g far %g  %02x %02x %02x %02x", fog->type, fog->start,
                 fog->end, cobj->near, cobj->far, c.r, c.g, c.b, c.a);
    // The switch replaces the type here alone, so the trace line above still shows the type the
    // fog asked for.
    GXSetFog(no_fog_switch() ? 0 : fog->type, fog->start, fog->end, cobj->near, cobj->far, c);
    const SBL_FogAdj* adj = fog->fogadj;
    if (adj == nullptr || (adj->flags & 7) == 0) {
        // GX holds its state between calls, so an adjustment set by an earlier fog has to be
        // turned off explicitly.
        GXSetFogRangeAdjust(0, 0, nullptr);
        return;
    }
    float vp[6];
    GXQueryViewport(vp);
    // Maps a center given on a 640-wide screen, relative to its middle, into the viewport. With
    // left 0, width 320 and center 100 it gives (100 + 320) * 320 / 640 = 210. Without flag 1 the
    // middle of the viewport is used.
    const int32_t center = (adj->flags & 1) ? static_cast<int32_t>(vp[0] + (adj->center + 320) * vp[2] / 640)
                                            : static_cast<int32_t>(vp[0] + vp[2] / 2);
    // The range table is initialised cleared in this system.
    const uint16_t table[10] = {};
    GXSetFogRangeAdjust(1, static_cast<uint16_t>(center), table);
}

void fog_set_projection_source(SBL_FogProjectionSource source) { g_projection_source = source; }

bool fog_setup(uint32_t setting, const GXColor* color, int32_t center, int32_t width, float start, float end) {
    // Checked before anything changes, so a refused call leaves the current fog in place. The
    // limit also keeps the index into kGxType in range.
    if (setting > 5 || color == nullptr) return false;
    SBL_FogUnref(g_current_fog);
    g_current_fog = nullptr;
    static const uint32_t kGxType[6] = {0, 2, 4, 5, 6, 7};
    // Both values must be negative to mean "no range given"; a center of -10 with width 100 is
    // still a range. When skipped, the range kept from an earlier call stays in g_kept_fog.
    if (!(center < 0 && width < 0)) {
        g_kept_adj.center = static_cast<uint16_t>(center);
        g_kept_adj.width = static_cast<uint16_t>(width);
        float m[4][4];
        current_projection(m);
        std::memcpy(g_kept_adj.mtx, m, sizeof(m));
        g_kept_fog.fogadjdesc = &g_kept_adj;
    }
    g_kept_fog.type = kGxType[setting];
    g_kept_fog.start = start;
    g_kept_fog.end = end;
    g_kept_fog.color = SblColor{color->r, color->g, color->b, color->a};
    // Setting 0 updates the kept description but makes no object, so fog_apply then returns false.
    if (setting != 0) g_current_fog = SBL_FogLoadDesc(&g_kept_fog);
    return true;
}

bool fog_set(uint32_t setting, const GXColor* color, float start, float end) {
    return fog_setup(setting, color, -1, -1, start, end);
}

bool fog_apply() {
    if (g_current_fog == nullptr) return false;
    // The projection may have changed since fog_setup, so the object's copy is refreshed at each
    // apply.
    if (g_current_fog->fogadj != nullptr) current_projection(g_current_fog->fogadj->mtx);
    SBL_FogSet(g_current_fog);
    return true;
}

bool fog_disable() {
    // The current object is kept, so the next fog_apply brings the fog back.
    SBL_FogSet(nullptr);
    return true;
}

// Resets the descriptions alone. The current object has its own copies of the values and stays
// usable.
void fog_clear() {
    g_kept_fog = SBL_FogDesc{};
    g_kept_adj = SBL_FogAdjDesc{};
}

// No reference is added for the caller, and the next accepted fog_setup drops the one held here.
SBL_Fog* fog_current() { return g_current_fog; }
