// Colour channels with a cache that skips unchanged GX calls, the channel set-up
// of a material's rendering mode from the active lights, and small helpers.
// Main thread only.
#include <cstring>

#include "game/sbl/class.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/lobj.h"
#include "game/sbl/tev.h"
#include "game/sbl/video.h"

namespace {

// Turns channel descriptions and material mode bits into GX channel state, and skips writes that
// would repeat cached values. Control settings are cached per channel, colours per pair of a
// colour and an alpha channel. SBL_SetupRenderMode sets up TEV and pixel state first, then the
// channels, which draw on the active lights and on the ambient colour and shininess stored earlier
// by the material setters. The cache holds true as long as channel writes go through here or the
// invalidate hook resets it.
constexpr const char* kFile = "port/core/src/sysbase/baselib/util.cpp";

// Slots 0 and 1 are the colour channels, 2 and 3 their alpha channels. Cached ambient and material
// colours live in slots 0 and 1 alone, with RGB for the colour channel and A for its alpha
// partner.
SBL_Chan g_cache[4];
// Set while a pair's colour register is unknown; the next write then sends all four bytes, so that
// the whole cached colour becomes true.
bool g_force_ambient[2];
bool g_force_material[2];
uint32_t g_num_chans = 0xFFFFFFFFu;
int g_nolight = 0;
GXColor g_mat_ambient = {0, 0, 0, 0};
float g_shininess = 0.0f;

void reset_cache() {
    for (SBL_Chan& c : g_cache) {
        c = SBL_Chan{};
        // Marked as enabled because SBL_DisableChannel returns early on a slot that is already
        // off; with 0 here, the first disable after a reset would not reach GX.
        c.enable = 1;
        c.attn = 2;
    }
    g_force_ambient[0] = g_force_ambient[1] = true;
    g_force_material[0] = g_force_material[1] = true;
    g_num_chans = 0xFFFFFFFFu;
}

struct Hooks {
    Hooks() {
        reset_cache();
        SBL_SetInvalidateHook(kSblInvalidateChannels, reset_cache);
    }
};
const Hooks g_hooks;

bool same_part(uint8_t chan, const GXColor& a, const GXColor& b) {
    if (chan >= 4) return std::memcmp(&a, &b, 4) == 0;
    if (chan >= 2) return a.a == b.a;
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
void take_part(uint8_t chan, GXColor* cache, const GXColor& c) {
    if (chan >= 4) {
        *cache = c;
    } else if (chan >= 2) {
        cache->a = c.a;
    } else {
        cache->r = c.r;
        cache->g = c.g;
        cache->b = c.b;
    }
}

void write_ctrl(uint8_t chan, uint8_t enable, uint8_t amb_src, uint8_t mat_src, uint32_t lights, uint8_t diff,
                uint8_t attn) {
    sbl_gx_trace("GXSetChanCtrl chan %d enable %d amb_src %d mat_src %d lights %02x diff %d attn %d", chan, enable,
                 amb_src, mat_src, lights, diff, attn);
    // The override changes what GX gets, while the trace above and the callers' cache keep the
    // requested values.
    if (g_nolight == 1) enable = 0;
    if (g_nolight == 2 && enable) attn = 2;
    if (g_nolight == 3 && enable) diff = 0;
    GXSetChanCtrl(chan, enable, amb_src, mat_src, lights, diff, attn);
}

}  // namespace

// Takes effect at the next control write; a channel whose settings match the cache is not
// rewritten for it.
void SBL_SetNoLightOverride(int value) { g_nolight = value; }

void SBL_SetupChannel(const SBL_Chan* c) {
    if (c->chan == 255) return;
    const int i = c->chan & 1;
    SBL_Chan& cached = g_cache[c->chan & 3];
    SBL_Chan& pair_cache = g_cache[i];
    // The ambient register matters only to a lit channel that reads it, so it is left alone
    // otherwise.
    if (c->enable == 1 && c->amb_src == 0) {
        const GXColor& a = c->ambient;
        // An unknown register is written through the combined channel i + 4 even for a colour-only
        // or alpha-only request, because the cached colour covers all four bytes.
        if (g_force_ambient[i]) {
            g_force_ambient[i] = false;
            sbl_gx_trace("GXSetChanAmbColor chan %d  %02x %02x %02x %02x", i + 4, a.r, a.g, a.b, a.a);
            GXSetChanAmbColor(static_cast<uint32_t>(i + 4), a);
            pair_cache.ambient = a;
        } else {
            GXColor& slot = pair_cache.ambient;
            if (!same_part(c->chan, slot, a)) {
                sbl_gx_trace("GXSetChanAmbColor chan %d  %02x %02x %02x %02x", c->chan, a.r, a.g, a.b, a.a);
                GXSetChanAmbColor(c->chan, a);
                take_part(c->chan, &slot, a);
            }
        }
    }
    if (c->mat_src == 0) {
        const GXColor& m = c->material;
        if (g_force_material[i]) {
            g_force_material[i] = false;
            sbl_gx_trace("GXSetChanMatColor chan %d  %02x %02x %02x %02x", i + 4, m.r, m.g, m.b, m.a);
            GXSetChanMatColor(static_cast<uint32_t>(i + 4), m);
            pair_cache.material = m;
        } else {
            GXColor& slot = pair_cache.material;
            if (!same_part(c->chan, slot, m)) {
                sbl_gx_trace("GXSetChanMatColor chan %d  %02x %02x %02x %02x", c->chan, m.r, m.g, m.b, m.a);
                GXSetChanMatColor(c->chan, m);
                take_part(c->chan, &slot, m);
            }
        }
    }
    if (c->enable == cached.enable && c->amb_src == cached.amb_src && c->mat_src == cached.mat_src &&
        c->lights == cached.lights && c->diff == cached.diff && c->attn == cached.attn)
        return;
    write_ctrl(c->chan, c->enable, c->amb_src, c->mat_src, c->lights, c->diff, c->attn);
    auto store = [&](SBL_Chan& s) {
        s.enable = c->enable;
        s.amb_src = c->amb_src;
        s.mat_src = c->mat_src;
        s.lights = c->lights;
        s.diff = c->diff;
        s.attn = c->attn;
    };
    store(cached);
    // A combined channel sets both halves in GX, so the alpha slot must follow: channel 5 fills
    // slots 1 and 3.
    if (c->chan >= 4) store(g_cache[(c->chan & 3) | 2]);
}

void SBL_DisableChannel(uint8_t chan) {
    if (chan < 4) {
        SBL_Chan& c = g_cache[chan];
        if (c.enable == 0) return;
        c.enable = 0;
        c.lights = 0;
        write_ctrl(chan, 0, c.amb_src, c.mat_src, 0, c.diff, c.attn);
        return;
    }
    // One GX write covers colour and alpha here, so the alpha slot takes over the colour slot's
    // sources and functions; otherwise later comparisons would use values that GX no longer holds.
    SBL_Chan& colour = g_cache[chan & 1];
    SBL_Chan& alpha = g_cache[(chan & 1) | 2];
    if (colour.enable == 0 && alpha.enable != 1) return;
    colour.enable = 0;
    colour.lights = 0;
    alpha.enable = 0;
    alpha.lights = 0;
    alpha.amb_src = colour.amb_src;
    alpha.mat_src = colour.mat_src;
    alpha.diff = colour.diff;
    alpha.attn = colour.attn;
    write_ctrl(chan, 0, colour.amb_src, colour.mat_src, 0, colour.diff, colour.attn);
}

void SBL_SetNumChans(uint32_t n) {
    if (n == g_num_chans) return;
    sbl_gx_trace("GXSetNumChans %u", n);
    GXSetNumChans(n);
    g_num_chans = n;
}

// Applies the entries in order, then sets the channel count to the highest one needed: entries for
// 0 and 3 give 2, an entry of 255 needs none, and an empty list gives 0.
void SBL_SetupChannelList(const SBL_Chan* list) {
    uint32_t count = 0;
    for (const SBL_Chan* c = list; c != nullptr; c = c->next) {
        SBL_SetupChannel(c);
        uint32_t need;
        switch (c->chan) {
            case 0: case 2: case 4: need = 1; break;
            case 1: case 3: case 5: need = 2; break;
            case 255: need = 0; break;
            default: SBL_AssertFailed(kFile, __LINE__, "0");
        }
        if (need > count) count = need;
    }
    SBL_SetNumChans(count);
}

// Keeps just the ambient colour, which SBL_SetupRenderModeChannels multiplies into the ambient
// light.
void SBL_SetMaterialColors(GXColor ambient, GXColor, GXColor, float) { g_mat_ambient = ambient; }
void SBL_SetMaterialShininess(float shininess) { g_shininess = shininess; }

void SBL_SetupRenderMode(uint32_t mode, const SBL_PEDesc* pe) {
    if (SBL_TevStageCount() == 0) {
        SBL_TevDesc preset{};
        preset.kind = 0;
        preset.stage = static_cast<uint8_t>(SBL_NextTevStage());
        preset.coord = 255;
        preset.map = 255;
        preset.chan = 4;
        preset.color_op = 4;
        SBL_SetupTevStage(&preset);
    }
    SBL_StateSetPEDesc(mode, pe);
    SBL_FlushNumTevStages();
    SBL_FlushNumTexGens();
    SBL_SetupRenderModeChannels(mode);
}

void SBL_SetupRenderModeChannels(uint32_t mode) {
    uint32_t d = mode & MOBJ_DIFFUSE_SRC;
    if (d == 0) d = 1;
    uint32_t a = mode & MOBJ_ALPHA_SRC;
    // Without alpha bits of its own, alpha follows the diffuse source: d = 1 gives 0x2000 and a >>
    // 14 = 0, the register; d = 2 gives 0x4000 and 1, the vertex colour.
    if (a == 0) a = d << 13;
    const bool specular = (mode & MOBJ_SPECULAR) != 0;
    if (specular) {
        SBL_Chan spec{nullptr, 1, {0, 0, 0, 0}, {255, 255, 255, 255}, 1, 0, 0, SBL_LObjSpecularMask(), 2, 0};
        SBL_SetupChannel(&spec);
        for (uint32_t i = 0; i < SBL_LObjCountActive(); ++i) {
            SBL_LObj* l = SBL_LObjActiveByIndex(i);
            if (l != nullptr) SBL_LObjLoadGX(l, l->color, g_shininess);
        }
    }
    if (!(mode & MOBJ_LIT)) {
        SBL_Chan colour{nullptr, 0, {0, 0, 0, 0}, {255, 255, 255, 255}, 0, 0, static_cast<uint8_t>(d >> 1), 0, 0, 2};
        SBL_Chan alpha{nullptr, 2, {0, 0, 0, 0}, {0, 0, 0, 255}, 0, 0, static_cast<uint8_t>(a >> 14), 0, 0, 2};
        SBL_SetupChannel(&colour);
        SBL_SetupChannel(&alpha);
        if (specular) {
            SBL_DisableChannel(3);
            SBL_SetNumChans(2);
        } else {
            SBL_DisableChannel(5);
            SBL_SetNumChans(1);
        }
        return;
    }
    SBL_LObj* ambient = SBL_LObjActiveById(256);
    GXColor amb = {0, 0, 0, 255};
    if (ambient != nullptr && (ambient->flags & LOBJ_DIFFUSE)) SBL_ModulateColor(ambient->color, g_mat_ambient, &amb);
    SBL_Chan lit{nullptr, 0, amb, {255, 255, 255, 255}, 1, 0, static_cast<uint8_t>(d >> 1), SBL_LObjDiffuseMask(), 2, 1};
    SBL_SetupChannel(&lit);
    uint8_t alpha_chan = 2;
    // Vertex alpha takes alpha channel 0 unlit, which moves the lights' alpha to alpha channel 1
    // and makes two channels necessary even without specular.
    if (a >= 0x4000) {
        SBL_Chan vertex_alpha{nullptr, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 1, 0, 2, 1};
        SBL_SetupChannel(&vertex_alpha);
        alpha_chan = 3;
    }
    const uint32_t alpha_mask = SBL_LObjAlphaMask();
    const uint8_t l_alpha = ambient != nullptr && (ambient->flags & LOBJ_ALPHA) ? ambient->color.a : 0;
    SBL_Chan lit_alpha{nullptr, alpha_chan, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, alpha_mask, 2, 1};
    // An enabled channel starts from the ambient light's alpha and adds the lights; a disabled one
    // puts out its material, so the ambient alpha is passed there instead.
    if (alpha_mask != 0) {
        lit_alpha.ambient.a = l_alpha;
        lit_alpha.material.a = 255;
        lit_alpha.enable = 1;
    } else {
        lit_alpha.enable = 0;
        lit_alpha.material.a = l_alpha;
    }
    SBL_SetupChannel(&lit_alpha);
    if (!specular) {
        if (a < 0x4000) {
            SBL_DisableChannel(5);
            SBL_SetNumChans(1);
        } else {
            SBL_DisableChannel(1);
            SBL_SetNumChans(2);
        }
    } else {
        if (a < 0x4000) SBL_DisableChannel(3);
        SBL_SetNumChans(2);
    }
}

// Treats 255 as one and rounds down: 200 by 128 gives 25600 / 255 = 100. The colours come by
// value, so out may point to either source.
void SBL_ModulateColor(GXColor a, GXColor b, GXColor* out) {
    out->r = static_cast<uint8_t>(a.r * b.r / 255);
    out->g = static_cast<uint8_t>(a.g * b.g / 255);
    out->b = static_cast<uint8_t>(a.b * b.b / 255);
    out->a = static_cast<uint8_t>(a.a * b.a / 255);
}

// GX position matrices take three rows each, so index 9, the last allowed, gives 27.
uint32_t SBL_PosMtxId(uint32_t index) {
    if (index >= 10) SBL_AssertFailed(kFile, __LINE__, "0");
    return 3 * index;
}
