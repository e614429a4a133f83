// The GX state cache of the prim layer: prims turned into GX calls, the defaults
// applied whenever the layer takes the GX state back from the base library, the
// matrix store, texture binding, EFB copies and the per-pass reset. A state call
// is sent only when its value changes. Main thread only.
#include <cstdio>
#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/video.h"
#include "platform/gx/gx.h"
#include "platform/gx/post_tex_mtx.h"
#include "platform/gx/vertex_writers.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/gxstate_internal.h"
#include "port/core/src/game/host/os_layer.h"

namespace {

// GX values this layer sends.
constexpr uint32_t kAttnNone = 2;
constexpr uint32_t kCompareAlways = 7;
constexpr uint32_t kCompareLessEqual = 3;
constexpr uint32_t kCompareGreater = 4;
constexpr uint32_t kTexGenMtx2x4 = 1;
constexpr uint32_t kTexGenSourceTex0 = 4;
constexpr uint32_t kNull = 0xFF;
constexpr uint32_t kMtx2x4 = 1;
// In send_tev's layout this word sets colour inputs a, b, c to 15 and d to 10, alpha inputs a, b,
// c to 7 and d to 5. The first three count as zero, so the stage hands on the rasterised colour
// and alpha and reads no texel.
constexpr uint32_t kTevPass = 0xBFF2BFFC;
// Unpacks to colour b 8, c 10 and alpha b 4, c 5, with a and d zero: texel times rasterised
// colour, and the same for alpha.
constexpr uint32_t kTevModulate = 0xF673EA3C;
// As send_blend unpacks it: type 1, source factor 4, destination factor 1, operation 0.
constexpr uint16_t kDefaultBlend = 0x141;
constexpr uint32_t kIdentitySwap = 0x3210;
constexpr uint8_t kGxQuads = 0x80;
// Indexed by prim_kind; emit_program falls back to 0x80 for a kind past the end.
constexpr uint8_t kKindPrimitives[7] = {0xB8, 0xA8, 0xB0, 0x90, 0x98, 0xA0, 0x80};
constexpr int32_t kStages = 4;
constexpr int32_t kSkipReportsMax = 8;
constexpr uint32_t kDepthFormatBit = 0x10;

// What this layer last sent to GX. The initial values also serve as the layer's defaults:
// gxstate_apply_defaults, gxstate_apply_recorded and gxstate_draw_into_copy_target each build a
// fresh StateCache and read from it, so changing an initialiser changes the state that is
// restored. The cache is true only while nobody else touches GX; after that a forced send is
// needed.
struct StateCache {
    int32_t vertex_colour = 0;
    uint32_t material = 0;
    int32_t mtx_slot = 0;
    int32_t zmode = 0;
    int32_t stages = 0;
    uint32_t tev[kStages] = {kTevPass, kTevPass, kTevPass, kTevPass};
    // 255 stands for no texture; send_order turns negative values into it before comparing.
    int32_t order_slot[kStages] = {255, 255, 255, 255};
    int32_t order_map[kStages] = {255, 255, 255, 255};
    int32_t alpha_mode = 0;
    uint16_t blend = kDefaultBlend;
    uint8_t swap_ras[kStages] = {0, 1, 2, 3};
    uint8_t swap_tex[kStages] = {0, 1, 2, 3};
    uint32_t swap_table[kStages] = {kIdentitySwap, kIdentitySwap, kIdentitySwap, kIdentitySwap};
    uint8_t colour_writes = 1;
    uint8_t alpha_writes = 0;
    uint8_t dither = 1;
    uint8_t dst_alpha_on = 0;
    uint8_t dst_alpha = 0;
    uint8_t line_width = 6;
    uint8_t line_offset = 5;
    uint8_t point_size = 8;
    uint8_t point_offset = 5;
};

StateCache g_cache;
// The stored matrices outlive a loss of the GX state: gxstate_apply_defaults loads them again as
// they stand, and only gxstate_frame_reset puts them back to their starting values.
Mtx g_pos_mtx[8];
Mtx g_tex_mtx[8];
bool g_sbl_owns = false;  // the table walk's ownership flag
int32_t g_skip_reports = 0;
uint32_t g_prims_noted = 0;
uint32_t g_prims_bad = 0;
// Which texture gxstate_pick_tex_map gave each map, compared by pointer. Prims bind maps 0 to 3
// directly and leave no note here.
GfxTexture const* g_map_slots[8] = {};
int32_t g_map_round_robin = 0;

// Geometry waiting in the HUD batch belongs to the state in force when it was queued, so it has to
// go out before that state changes. The senders from send_swap_select to send_point_size do not
// call this; the public setters flush before they reach them.
void flush() { hud_batch_flush(); }

// --- the call groups -------------------------------------------------------------

void send_vertex_colour(int32_t on, bool force) {
    // The pattern of the senders below: return if the cache already holds the value, otherwise
    // update the cache and send. With force set the compare is skipped, which is needed once the
    // base library may have changed GX without the cache knowing.
    if (!force && g_cache.vertex_colour == on) return;
    flush();
    g_cache.vertex_colour = on;
    sbl_gx_trace("GXSetVtxDesc attr %d type %d", GX_VA_CLR0, on ? GX_DIRECT : 0);
    GXSetVtxDesc(GX_VA_CLR0, on ? GX_DIRECT : 0);
    sbl_gx_trace("GXSetChanCtrl chan %d enable %d amb_src %d mat_src %d lights %02x diff %d attn %d", GX_COLOR0A0, 0,
                 0, on ? 1 : 0, 0, 0, kAttnNone);
    // Lighting is off, so the channel gives its material colour directly: from the vertex when on
    // is set, else from the register that send_material fills. The vertex descriptor above must
    // change together with this source.
    GXSetChanCtrl(GX_COLOR0A0, 0, 0, on ? 1 : 0, 0, 0, kAttnNone);
    sbl_gx_trace("GXSetChanCtrl chan %d enable %d amb_src %d mat_src %d lights %02x diff %d attn %d", GX_COLOR1A1, 0,
                 0, 0, 0, 0, kAttnNone);
    GXSetChanCtrl(GX_COLOR1A1, 0, 0, 0, 0, 0, kAttnNone);
}

void send_material(uint32_t colour, bool force) {
    if (!force && g_cache.material == colour) return;
    flush();
    g_cache.material = colour;
    uint8_t b[4];
    // Takes the bytes as they lie in memory, red first and alpha last; shifting the word instead
    // would reverse them on a little-endian host.
    std::memcpy(b, &colour, 4);
    sbl_gx_trace("GXSetChanMatColor chan %d  %02x %02x %02x %02x", GX_COLOR0A0, b[0], b[1], b[2], b[3]);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{b[0], b[1], b[2], b[3]});
}

void send_mtx_slot(int32_t slot, bool force) {
    if (!force && g_cache.mtx_slot == slot) return;
    flush();
    g_cache.mtx_slot = slot;
    sbl_gx_trace("GXSetCurrentMtx %u", 3u * static_cast<uint32_t>(slot));
    // A position matrix takes three rows of matrix memory and GX ids count rows, so slot 2 is id
    // 6.
    GXSetCurrentMtx(3u * static_cast<uint32_t>(slot));
}

void send_zmode(int32_t flags, bool force) {
    if (!force && g_cache.zmode == flags) return;
    flush();
    g_cache.zmode = flags;
    // Bit 0 of flags is depth writing, bit 1 makes the test pass always. The test stays enabled in
    // both cases, because GX with the test disabled writes no depth either. Flags 3 thus means
    // draw over everything and still write depth.
    const uint32_t func = (flags & 2) ? kCompareAlways : kCompareLessEqual;
    sbl_gx_trace("GXSetZMode enable %d func %d update %d", 1, func, flags & 1);
    GXSetZMode(1, func, static_cast<uint8_t>(flags & 1));
}

void send_stages(int32_t count, bool force) {
    if (!force && g_cache.stages == count) return;
    flush();
    g_cache.stages = count;
    // Turns coordinates off as well as on, because a descriptor left on would make GX expect data
    // that the emit functions do not write. A prim with two extra layers has count 3: TEX0 to TEX2
    // are direct, TEX3 is off.
    for (int32_t i = 0; i < kStages; ++i) {
        const uint32_t type = i < count ? GX_DIRECT : 0;
        sbl_gx_trace("GXSetVtxDesc attr %d type %d", GX_VA_TEX0 + i, type);
        GXSetVtxDesc(GX_VA_TEX0 + static_cast<uint32_t>(i), type);
    }
    // GX needs at least one TEV stage, so an untextured prim with count 0 still runs stage 0, but
    // with no texture coordinate generated.
    const uint32_t tev_stages = count < 1 ? 1 : static_cast<uint32_t>(count);
    sbl_gx_trace("GXSetNumTevStages %u", tev_stages);
    GXSetNumTevStages(tev_stages);
    sbl_gx_trace("GXSetNumTexGens %u", static_cast<uint32_t>(count));
    GXSetNumTexGens(static_cast<uint32_t>(count));
}

void send_tev(int32_t stage, uint32_t word, bool force) {
    // The word packs one stage: colour operation in bits 0-1, colour inputs a to d in four bits
    // each from bit 2, alpha operation in bits 18-19, alpha inputs a to d in three bits each from
    // bit 20. Stage must be 0 to 3, since it indexes the cache unchecked.
    if (!force && g_cache.tev[stage] == word) return;
    flush();
    g_cache.tev[stage] = word;
    // The scale depends on the stage alone and so is not part of the cached word; the same word
    // gives twice the output in stage 0 that it gives in a later stage.
    const uint32_t scale = stage == 0 ? 1 : 0;  // GX scale 2 for stage 0
    const uint32_t cop = word & 3, aop = (word >> 18) & 3;
    sbl_gx_trace("GXSetTevColorOp stage %d  op %d bias %d scale %d clamp %d out %d", stage, cop, 0, scale, 1, 0);
    GXSetTevColorOp(static_cast<uint32_t>(stage), cop, 0, scale, 1, 0);
    sbl_gx_trace("GXSetTevAlphaOp stage %d  op %d bias %d scale %d clamp %d out %d", stage, aop, 0, scale, 1, 0);
    GXSetTevAlphaOp(static_cast<uint32_t>(stage), aop, 0, scale, 1, 0);
    const uint32_t ca = (word >> 2) & 0xF, cb = (word >> 6) & 0xF, cc = (word >> 10) & 0xF, cd = (word >> 14) & 0xF;
    sbl_gx_trace("GXSetTevColorIn stage %d  a %d b %d c %d d %d", stage, ca, cb, cc, cd);
    GXSetTevColorIn(static_cast<uint32_t>(stage), ca, cb, cc, cd);
    const uint32_t aa = (word >> 20) & 7, ab = (word >> 23) & 7, ac = (word >> 26) & 7, ad = (word >> 29) & 7;
    sbl_gx_trace("GXSetTevAlphaIn stage %d  a %d b %d c %d d %d", stage, aa, ab, ac, ad);
    GXSetTevAlphaIn(static_cast<uint32_t>(stage), aa, ab, ac, ad);
}

void send_order(int32_t stage, int32_t slot, int32_t map, bool force) {
    // Any negative value becomes 255 before the compare, so -1 and 255 count as the same state and
    // are not sent twice.
    if (slot < 0) slot = 255;
    if (map < 0) map = 255;
    if (!force && g_cache.order_slot[stage] == slot && g_cache.order_map[stage] == map) return;
    flush();
    g_cache.order_slot[stage] = slot;
    g_cache.order_map[stage] = map;
    // A stage needs both a matrix slot and a map; if either is missing it is set to use neither
    // coordinate nor map, only the colour channel.
    if (slot > 254 || map > 254) {
        sbl_gx_trace("GXSetTevOrder stage %d coord %d map %d chan %d", stage, kNull, kNull, GX_COLOR0A0);
        GXSetTevOrder(static_cast<uint32_t>(stage), kNull, kNull, GX_COLOR0A0);
        return;
    }
    // Stage i reads vertex coordinate i, transforms it by the texture matrix of the given slot and
    // samples with generated coordinate i. Stage 1 with slot 2 uses TEX1 and matrix GX_TEXMTX0 +
    // 6.
    const uint32_t mtx = GX_TEXMTX0 + 3u * static_cast<uint32_t>(slot);
    sbl_gx_trace("GXSetTexCoordGen2 coord %d type %d src %d mtx %u norm %d post %u", stage, kTexGenMtx2x4,
                 kTexGenSourceTex0 + stage, mtx, 0, GX_PTIDENTITY);
    GXSetTexCoordGen2(static_cast<uint32_t>(stage), kTexGenMtx2x4, kTexGenSourceTex0 + static_cast<uint32_t>(stage), mtx,
                      0, GX_PTIDENTITY);
    sbl_gx_trace("GXSetTevOrder stage %d coord %d map %d chan %d", stage, stage, map, GX_COLOR0A0);
    GXSetTevOrder(static_cast<uint32_t>(stage), static_cast<uint32_t>(stage), static_cast<uint32_t>(map),
                  GX_COLOR0A0);
}

void send_alpha_mode(int32_t mode, bool force) {
    if (!force && g_cache.alpha_mode == mode) return;
    flush();
    g_cache.alpha_mode = mode;
    // Bit 1 moves the depth test behind texturing. Together with bit 0 this matters for cut-out
    // pixels: tested early, a pixel that the alpha compare rejects would already have written its
    // depth.
    GXSetDepthBeforeTexture((mode & 2) ? 0 : 1);
    // Bit 0 lets only alpha above 0 through. The second compare passes always and is joined with
    // AND, so the first one decides.
    const uint32_t comp0 = (mode & 1) ? kCompareGreater : kCompareAlways;
    sbl_gx_trace("GXSetAlphaCompare %d %u  op %d  %d %u", comp0, 0u, 0, kCompareAlways, 0u);
    GXSetAlphaCompare(comp0, 0, 0, kCompareAlways, 0);
}

void send_blend(uint16_t word, bool force) {
    if (!force && g_cache.blend == word) return;
    flush();
    g_cache.blend = word;
    // Four bits each, from the lowest: type, source factor, destination factor, logic operation.
    // The word 0 has type 0, which is no blending.
    const uint32_t type = word & 0xF, src = (word >> 4) & 0xF, dst = (word >> 8) & 0xF, op = (word >> 12) & 0xF;
    sbl_gx_trace("GXSetBlendMode type %d src %d dst %d op %d", type, src, dst, op);
    GXSetBlendMode(type, src, dst, op);
}

void send_swap_select(int32_t stage, uint8_t ras, uint8_t tex, bool force) {
    if (!force && g_cache.swap_ras[stage] == ras && g_cache.swap_tex[stage] == tex) return;
    g_cache.swap_ras[stage] = ras;
    g_cache.swap_tex[stage] = tex;
    GXSetTevSwapSelect(static_cast<uint32_t>(stage), ras, tex);
}

// One nibble per output channel, red lowest. 0x3210 gives 0, 1, 2, 3, so every channel stays in
// its place.
void send_swap_table(int32_t table, uint32_t word, bool force) {
    if (!force && g_cache.swap_table[table] == word) return;
    g_cache.swap_table[table] = word;
    GXSetTevSwapTable(static_cast<uint32_t>(table), word & 0xF, (word >> 4) & 0xF, (word >> 8) & 0xF,
                      (word >> 12) & 0xF);
}

void send_colour_writes(bool on, bool force) {
    if (!force && g_cache.colour_writes == on) return;
    g_cache.colour_writes = on;
    GXSetColorWriteEnable(on ? 1 : 0);
}

void send_alpha_writes(bool on, bool force) {
    if (!force && g_cache.alpha_writes == on) return;
    g_cache.alpha_writes = on;
    GXSetAlphaWriteEnable(on ? 1 : 0);
}

void send_dither(bool on, bool force) {
    if (!force && g_cache.dither == on) return;
    g_cache.dither = on;
    GXSetDitherEnable(on ? 1 : 0);
}

void send_dst_alpha(bool on, uint8_t value, bool force) {
    if (!force && g_cache.dst_alpha_on == on && g_cache.dst_alpha == value) return;
    g_cache.dst_alpha_on = on;
    g_cache.dst_alpha = value;
    GXSetConstantDstAlpha(on ? 1 : 0, value);
}

void send_line_width(int32_t width, int32_t offset, bool force) {
    // Cut to a byte before the compare, so the cache holds exactly what GX is given.
    const auto w = static_cast<uint8_t>(width), o = static_cast<uint8_t>(offset);
    if (!force && g_cache.line_width == w && g_cache.line_offset == o) return;
    g_cache.line_width = w;
    g_cache.line_offset = o;
    GXSetLineWidthAndOffset(w, o);
}

void send_point_size(int32_t size, int32_t offset, bool force) {
    const auto s = static_cast<uint8_t>(size), o = static_cast<uint8_t>(offset);
    if (!force && g_cache.point_size == s && g_cache.point_offset == o) return;
    g_cache.point_size = s;
    g_cache.point_offset = o;
    GXSetPointSizeAndOffset(s, o);
}

// --- matrices --------------------------------------------------------------------

PosMtxHook g_pos_mtx_hook = nullptr;

void load_pos_mtx(int32_t slot) {
    // Matrix loads are not cached: each call sends, and so each call first empties the HUD batch,
    // whose vertices may use the old matrix.
    flush();
    const uint32_t id = 3u * static_cast<uint32_t>(slot);
    Mtx replaced;
    // The hook may write another matrix into the local buffer; g_pos_mtx keeps the game's own, so
    // gxstate_get_pos_mtx never shows a replacement. The buffer has to live until the load below,
    // as m may point into it.
    const float(*m)[4] = gxstate_hooked_pos_mtx(g_pos_mtx[slot], id, replaced);
    sbl_gx_trace("GXLoadPosMtxImm id %u  [%g %g %g %g | %g %g %g %g | %g %g %g %g]", id, m[0][0], m[0][1], m[0][2],
                 m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3]);
    GXLoadPosMtxImm(m, id);
}

void load_tex_mtx(int32_t slot) {
    flush();
    const uint32_t id = GX_TEXMTX0 + 3u * static_cast<uint32_t>(slot);
    const float(*m)[4] = g_tex_mtx[slot];
    sbl_gx_trace("GXLoadTexMtxImm id %u 2x4 [%g %g %g %g | %g %g %g %g]", id, m[0][0], m[0][1], m[0][2], m[0][3],
                 m[1][0], m[1][1], m[1][2], m[1][3]);
    GXLoadTexMtxImm(&m[0][0], id, kMtx2x4);
    gx_record_post_tex_mtx(&m[0][0], id, kMtx2x4);
}

void identity(Mtx m) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

// --- drawing ---------------------------------------------------------------------

bool depth_format(const TplImage* image) { return image != nullptr && (image->format & kDepthFormatBit) != 0; }

void report_skip(int32_t which) {
    // Stops after eight reports, so that a bad prim drawn each frame does not fill the log;
    // gxstate_skip_reports_reset starts the count again. Texture 0 is the prim's own, 1 and up are
    // its layers.
    if (g_skip_reports >= kSkipReportsMax) return;
    ++g_skip_reports;
    os_report("gxstate: prim skipped, texture %d is not a valid handle\n", which);
}

// The extra texture layers stored behind a prim's texture block. Each record starts with 8 bytes,
// the texture reference and then the TEV word, followed by an s, t pair of 8 bytes for each
// vertex. A count of 0 leaves base null, and the emit loops then never read it.
struct Layers {
    uint32_t count = 0;
    const uint8_t* base = nullptr;  // the first layer record
    uint32_t stride = 0;
};

void send_colour_word(uint32_t colour) {
    uint8_t b[4];
    std::memcpy(b, &colour, 4);
    GXWriteVtxColor4U8(b[0], b[1], b[2], b[3]);
}

// Draws a rectangle from two opposite corners without a vertex program. The textured form puts s,
// t in front of each corner's position, which is why the same corner is found at different offsets
// in the two branches.
void emit_rect(const uint8_t* p, bool textured, const Layers& layers) {
    float x0, y0, z0, x1, y1, z1, s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    if (textured) {
        s0 = loadf(p + 20), t0 = loadf(p + 24);
        x0 = loadf(p + 28), y0 = loadf(p + 32), z0 = loadf(p + 36);
        s1 = loadf(p + 40), t1 = loadf(p + 44);
        x1 = loadf(p + 48), y1 = loadf(p + 52), z1 = loadf(p + 56);
    } else {
        x0 = loadf(p + 20), y0 = loadf(p + 24), z0 = loadf(p + 28);
        x1 = loadf(p + 32), y1 = loadf(p + 36), z1 = loadf(p + 40);
    }
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, zs[4] = {z0, z1, z1, z1};
    // Which corner each vertex takes its s and t from, in step with the x and y choice above: the
    // second vertex has x1, y0 and therefore s1, t0.
    const int sel_s[4] = {0, 1, 1, 0}, sel_t[4] = {0, 0, 1, 1};
    display_gx_begin(kGxQuads, 0, 4);
    for (int v = 0; v < 4; ++v) {
        GXWrite3F32(xs[v], ys[v], zs[v]);
        if (!textured) continue;
        GXWriteVtx2F32(sel_s[v] ? s1 : s0, sel_t[v] ? t1 : t0);
        for (uint32_t l = 0; l < layers.count; ++l) {
            // Skips the record's 8-byte head. A rectangle's layer holds just the two corner pairs,
            // so the second vertex reads s at +8 and t at +4.
            const uint8_t* st = layers.base + l * layers.stride + 8;
            GXWriteVtx2F32(loadf(st + (sel_s[v] ? 8 : 0)), loadf(st + (sel_t[v] ? 12 : 4)));
        }
    }
    GXEnd();
}

// Runs the prim's vertex program, a 64-bit word read four bits at a time from the low end until a
// 0 or the sixteenth code. Code 11 takes a colour, 13 a texture coordinate, 9 a position; only 9
// writes a vertex, using the latest colour and coordinate. The program 0x9DB9DB writes two
// vertices and reads 48 bytes: colour 4, coordinate 8 and position 12 for each.
void emit_program(const uint8_t* p, uint32_t tag, bool textured, const Layers& layers) {
    const uint32_t kind = prim_kind(tag);
    const uint8_t primitive = kind < 7 ? kKindPrimitives[kind] : static_cast<uint8_t>(0x80);
    const uint32_t n = prim_vertex_count(tag);
    const uint64_t program = load64(p + 8);
    // GX is promised n vertices here, so the program has to hold n position codes;
    // prim_program_note is where a mismatch gets counted.
    display_gx_begin(primitive, 0, static_cast<uint16_t>(n));
    const uint8_t* cur = p + sizeof(GfxPrim);
    uint32_t colour = 0;
    const uint8_t* st = nullptr;
    uint32_t vertex = 0;
    for (int nibble = 0; nibble < 16; ++nibble) {
        const uint32_t code = (program >> (4 * nibble)) & 0xF;
        if (code == 0) break;
        if (code == 11) {
            // The word is stepped over even when vertices carry no colour of their own;
            // prim_draw_now has by then sent the one at the start of the stream as the material.
            colour = load32(cur);
            cur += 4;
        } else if (code == 13) {
            st = cur;
            cur += 8;
        } else if (code == 9) {
            // The order of the writes is fixed by GX: position, colour, coordinate 0, then the
            // layers' coordinates. Each write must match a descriptor that send_vertex_colour or
            // send_stages turned on.
            GXWrite3F32(loadf(cur), loadf(cur + 4), loadf(cur + 8));
            if (tag & kPrimPerVertexColour) send_colour_word(colour);
            if (textured) {
                // A vertex written before any code 13 gets the coordinate 0, 0, because GX still
                // expects two floats.
                GXWriteVtx2F32(st ? loadf(st) : 0.0f, st ? loadf(st + 4) : 0.0f);
                for (uint32_t l = 0; l < layers.count; ++l) {
                    // Layer coordinates are indexed by vertex and not by the program. The index
                    // stops at n - 1, so a program with too many positions repeats the last pair
                    // instead of reading on into the next record.
                    const uint8_t* coord = layers.base + l * layers.stride + 8 + 8 * (vertex < n ? vertex : n - 1);
                    GXWriteVtx2F32(loadf(coord), loadf(coord + 4));
                }
            }
            cur += 12;
            ++vertex;
        }
    }
    GXEnd();
}

}  // namespace

// A null hook turns the replacement off.
void gxstate_set_pos_mtx_hook(PosMtxHook hook) { g_pos_mtx_hook = hook; }

const float (*gxstate_hooked_pos_mtx(const float (*m)[4], uint32_t id, float (*out)[4]))[4] {
    // Only a result of exactly 1 selects out; anything else keeps the caller's matrix, whatever
    // the hook wrote. The returned pointer is one of the two arguments, so out must live as long
    // as the result is used.
    if (g_pos_mtx_hook != nullptr && g_pos_mtx_hook(m, id, out) == 1) return out;
    return m;
}

// --- shared with the other files of the layer -------------------------------------

void gxstate_apply_line_width(int32_t width, int32_t offset) { send_line_width(width, offset, false); }
// Unlike gxstate_set_alpha_update, this goes neither through the HUD batch's record nor through a
// flush; the same holds for its two neighbours.
void gxstate_apply_alpha_update(bool on) { send_alpha_writes(on, false); }
void gxstate_apply_color_update(bool on) { send_colour_writes(on, false); }

// Pairs with gxstate_walk_take_back. The flag makes both cheap to call for each table entry: a run
// of entries for the same owner changes hands once, at its start.
void gxstate_walk_give_to_sbl() {
    if (g_sbl_owns) return;
    gxstate_release_state();
    g_sbl_owns = true;
}

void gxstate_walk_take_back() {
    if (!g_sbl_owns) return;
    // The base library has changed GX without updating g_cache, so everything is sent again by
    // force; comparing with the cache would wrongly skip calls.
    gxstate_apply_defaults();
    g_sbl_owns = false;
}

// All mask bits are set, so the library is told to drop its whole record and not just one group.
void gxstate_release_state() { SBL_StateInvalidate(0xFFFFFFFFu); }

void prim_program_note(uint32_t tag, uint64_t program) {
    ++g_prims_noted;
    // The check only counts and reports. A bad program is counted on each submission, but printed
    // for the first eight alone.
    if (prim_program_check(tag, program)) return;
    ++g_prims_bad;
    if (g_prims_bad > 8) return;
    std::printf(
        "[prim] bad vertex program (drawn anyway): type %u, %u vertices, program %llX does not emit them (flags %05X, "
        "tag %u)\n",
        prim_kind(tag), prim_vertex_count(tag), static_cast<unsigned long long>(program), tag >> 12, tag & 0xFF);
    // Flushed at once, so that the line is out even if drawing the bad prim ends the process.
    std::fflush(stdout);
}

void prim_stats(uint32_t* submitted, uint32_t* bad) {
    if (submitted != nullptr) *submitted = g_prims_noted;
    if (bad != nullptr) *bad = g_prims_bad;
}

// Builds the packed word that send_tev takes. Modes 0 to 3 pick from the table, any other value
// gives kTevPass.
uint32_t prim_tev_word(int32_t mode, int no_raster_colour, int no_raster_alpha) {
    static constexpr uint32_t kWords[5] = {kTevModulate, 0xBFF3E628, 0xF673E328, 0x9FF23FFC, kTevPass};
    uint32_t word = kWords[(mode >= 0 && mode < 4) ? mode : 4];
    if (no_raster_colour) {
        // Visits the four colour inputs at bits 2, 6, 10 and 14. Input 0 is the previous stage's
        // colour, so clearing the field is enough. For mode 0, input c at bit 10 holds 10, and
        // 0xF673EA3C becomes 0xF673C23C: texel times previous colour.
        for (int shift = 2; shift <= 14; shift += 4) {
            if (((word >> shift) & 0xF) == 10) word &= ~(0xFu << shift);  // rasterised colour -> previous colour
        }
    }
    if (no_raster_alpha) {
        // The same for the alpha inputs, three bits wide at 20, 23, 26 and 29, where 5 is the
        // rasterised alpha and 0 the previous one.
        for (int shift = 20; shift <= 29; shift += 3) {
            if (((word >> shift) & 7) == 5) word &= ~(7u << shift);  // rasterised alpha -> previous alpha
        }
    }
    return word;
}

// --- drawing one prim ---------------------------------------------------------------

void prim_draw_now(const void* prim) {
    // Turns the tag's bits into state and then writes the vertices. The state must be complete
    // first, since GX takes it as it stands when the primitive begins. An early return for a bad
    // texture is harmless to the cache: what was sent so far is recorded there, and the next prim
    // compares against it.
    const uint8_t* p = static_cast<const uint8_t*>(prim);
    const uint32_t tag = load32(p);
    const uint32_t kind = prim_kind(tag);
    if (kind == kPrimEmpty) return;
    // Copies the frame as drawn up to this prim into target 3, without clearing, so that the prim
    // can sample what lies behind it. It happens even if the prim is then skipped.
    if (tag & kPrimCopyFirst) gxstate_copy_efb_target(3, 0, 1);
    const bool per_vertex = (tag & kPrimPerVertexColour) != 0;
    send_vertex_colour(per_vertex ? 1 : 0, false);
    // With per-vertex colours the material register is not read, so its old value can stay.
    if (!per_vertex) send_material(load32(p + sizeof(GfxPrim)), false);
    // Tag bits 16 to 18 hold the position matrix slot; bits 20 to 22, read further down, hold the
    // texture matrix slot.
    send_mtx_slot(static_cast<int32_t>((tag >> 16) & 7), false);
    send_zmode(((tag & kPrimDepthUpdate) ? 1 : 0) | ((tag & kPrimCompareAlways) ? 2 : 0), false);

    const bool textured = (tag & kPrimTextured) != 0;
    // The texture block follows the vertex stream, so its place depends on the tag's stream
    // length. It holds the blend word at 0, wrap and filter bytes at 2 and 3, and the texture
    // reference at 4. A blended prim without texture has its blend word in the same place.
    const uint8_t* block = p + sizeof(GfxPrim) + prim_stream_bytes(tag);
    Layers layers;
    bool depth_texture = false;
    if (textured) {
        const GfxTexture* texture = gxstate_tex_ref_deref(load32(block + 4));
        if (texture == nullptr || texture->image == nullptr) {
            report_skip(0);
            return;
        }
        // A bound prim brings its own wrap and filter, used for its layers too; null lets
        // gxstate_bind_texture take them from each image.
        const uint8_t* wrap_filter = (tag & kPrimBound) ? block + 2 : nullptr;
        const uint32_t count = (tag >> 10) & 3;
        if ((tag & kPrimLayers) && count != 0) {
            layers.count = count;
            layers.base = block + sizeof(GfxPrimTex);
            // With four vertices a record is 8 + 32 = 40 bytes.
            layers.stride = 8 + 8 * prim_vertex_count(tag);
        }
        // The base texture uses stage 0 and map 0, layer l uses stage and map l + 1. Two tag bits
        // limit the layers to three, which fits the four stages.
        send_stages(static_cast<int32_t>(1 + layers.count), false);
        gxstate_bind_texture(texture, 0, wrap_filter);
        depth_texture = depth_format(texture->image);
        const int32_t slot = static_cast<int32_t>((tag >> 20) & 7);
        // For a depth image the texel is not used as a colour: the stage passes the rasterised
        // colour, and alpha mode 2 below puts the depth test after texturing.
        send_tev(0, depth_texture ? kTevPass : kTevModulate, false);
        send_order(0, slot, 0, false);
        for (uint32_t l = 0; l < layers.count; ++l) {
            const uint8_t* layer = layers.base + l * layers.stride;
            const GfxTexture* layer_texture = gxstate_tex_ref_deref(load32(layer));
            if (layer_texture == nullptr) {
                report_skip(static_cast<int32_t>(l + 1));
                return;
            }
            const auto map = static_cast<int32_t>(l + 1);
            if (layer_texture->image != nullptr) gxstate_bind_texture(layer_texture, map, wrap_filter);
            // The record carries the finished packed word, so a layer chooses its own combination
            // with the stage before it.
            send_tev(map, load32(layer + 4), false);
            send_order(map, slot, map, false);
        }
    } else {
        send_stages(0, false);
        send_tev(0, kTevPass, false);
        send_order(0, -1, -1, false);
    }
    if (tag & kPrimBlend) {
        // Blended prims drop pixels of alpha 0 and test depth after texturing, so their empty
        // parts leave no depth behind.
        send_alpha_mode(3, false);
        send_blend(load16(block), false);
    } else {
        send_blend(0, false);
        send_alpha_mode(depth_texture ? 2 : 0, false);
    }
    if (kind == kPrimRect) emit_rect(p, textured, layers);
    else emit_program(p, tag, textured, layers);
}

// --- defaults and passes ---------------------------------------------------------------

void gxstate_apply_defaults() {
    // Sends the whole state by force, making GX and g_cache agree whatever GX held before. Needed
    // each time the base library has drawn; without it the cached senders would skip calls that
    // are in fact due.
    flush();
    sbl_gx_trace("GXSetCullMode %d", 0);
    GXSetCullMode(0);
    sbl_gx_trace("GXClearVtxDesc");
    // Clears the colour and coordinate descriptors too, which the cache cannot see; the forced
    // send_vertex_colour and send_stages below bring the two together again. Position is turned on
    // here and stays on.
    GXClearVtxDesc();
    sbl_gx_trace("GXSetVtxDesc attr %d type %d", GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    struct Format {
        uint32_t attr, cnt, type;
    };
    // Position as three floats, colour 0 as four bytes, coordinates 0 to 3 as two floats each.
    // This must match the write calls in emit_rect and emit_program, or GX reads the stream out of
    // step.
    static constexpr Format kFormats[] = {{9, 1, 4}, {11, 1, 5}, {13, 1, 4}, {14, 1, 4}, {15, 1, 4}, {16, 1, 4}};
    for (const Format& f : kFormats) {
        sbl_gx_trace("GXSetVtxAttrFmt fmt %d attr %d cnt %d type %d frac %u", 0, f.attr, f.cnt, f.type, 0u);
        GXSetVtxAttrFmt(0, f.attr, f.cnt, f.type, 0);
    }
    sbl_gx_trace("GXSetNumChans %u", 1u);
    GXSetNumChans(1);
    const StateCache defaults;
    send_vertex_colour(defaults.vertex_colour, true);
    send_material(defaults.material, true);
    // Loads the stored matrices, not identities, so a gxstate_restore in mid-frame keeps the
    // matrices set so far.
    for (int32_t i = 0; i < 8; ++i) load_pos_mtx(i);
    for (int32_t i = 0; i < 8; ++i) load_tex_mtx(i);
    send_mtx_slot(defaults.mtx_slot, true);
    send_stages(defaults.stages, true);
    for (int32_t s = 0; s < kStages; ++s) {
        send_tev(s, kTevPass, true);
        send_order(s, -1, -1, true);
        send_swap_table(s, kIdentitySwap, true);
    }
    for (int32_t s = 0; s < kStages; ++s) send_swap_select(s, static_cast<uint8_t>(s), static_cast<uint8_t>(s), true);
    send_colour_writes(true, true);
    send_alpha_writes(false, true);
    send_dither(true, true);
    send_dst_alpha(false, 0, true);
    send_zmode(defaults.zmode, true);
    send_alpha_mode(defaults.alpha_mode, true);
    send_blend(defaults.blend, true);
    // Lets the line and point offsets sent below act on texture coordinate 0.
    GXSetTexCoordOffsetEnable(0, 1, 1);
    send_line_width(defaults.line_width, defaults.line_offset, true);
    send_point_size(defaults.point_size, defaults.point_offset, true);
}

void gxstate_frame_reset(int with_arena) {
    // The prim layer is reset only when asked and when an arena exists; a pass inside a frame can
    // keep its prims by passing 0.
    if (with_arena && game_arena_base() != nullptr) prim_layer_reset(game_arena_base());
    texmap_slots_clear();
    // Slot 0 holds the current camera's view matrix, or the identity when there is no camera. The
    // matrices have to be in the store before gxstate_apply_defaults, which is what loads them.
    SBL_CObj* camera = SBL_CObjGetCurrent();
    if (camera != nullptr) SBL_CObjGetViewingMtx(camera, g_pos_mtx[0]);
    else identity(g_pos_mtx[0]);
    for (int i = 1; i < 8; ++i) identity(g_pos_mtx[i]);
    // Slot 2 turns y and z around: the point (1, 2, 3) becomes (1, -2, -3).
    g_pos_mtx[2][1][1] = -1.0f;
    g_pos_mtx[2][2][2] = -1.0f;
    for (Mtx& m : g_tex_mtx) identity(m);
    gxstate_apply_defaults();
    // The defaults have just been applied, so the layer owns the state again and a later
    // gxstate_walk_take_back has nothing to do.
    g_sbl_owns = false;
}

void gxstate_skip_reports_reset() {
    g_skip_reports = 0;
    prim_limit_reports_reset();
}

void gxstate_begin_pass(int with_arena) {
    // Has to come before the reset. The flush inside gxstate_apply_defaults would be too late,
    // because the matrix store, the map slots and perhaps the arena have changed by then.
    hud_batch_flush();
    gxstate_frame_reset(with_arena);
}

void prim_draw_main_table(int draw) {
    hud_batch_flush();
    if (draw) prim_table_draw(prim_get_main_table());
    // Runs even when draw is 0, so the caller can use the base library afterwards in both cases.
    gxstate_release_state();
}

// Call before drawing with the base library in mid-frame, and gxstate_restore afterwards. The
// stored matrices survive the pair, but other state comes back as the defaults, not as it was.
void gxstate_release() {
    hud_batch_flush();
    gxstate_release_state();
}

void gxstate_restore() {
    hud_batch_flush();
    gxstate_apply_defaults();
}

// --- setters that the HUD batch may record ------------------------------------------------

void gxstate_set_zmode(int32_t flags) {
    // The pattern of the five setters: the batch may record the change and keep it in order with
    // its queued geometry; if it declines, that geometry is drawn first and the change applied at
    // once. Either way the change does not reach what was queued before it.
    if (hud_batch_record_state(kHudStateZMode, flags, 0)) return;
    hud_batch_flush();
    gxstate_apply_recorded(kHudStateZMode, flags, 0);
}

void gxstate_set_dither(int32_t on) {
    if (hud_batch_record_state(kHudStateDither, on, 0)) return;
    hud_batch_flush();
    gxstate_apply_recorded(kHudStateDither, on, 0);
}

void gxstate_set_line_width(int32_t width, int32_t offset) {
    if (hud_batch_record_state(kHudStateLineWidth, width, offset)) return;
    hud_batch_flush();
    gxstate_apply_recorded(kHudStateLineWidth, width, offset);
}

void gxstate_set_alpha_update(int32_t on) {
    // Here -1 means the default, which for alpha writes is off, although other nonzero values turn
    // them on.
    if (hud_batch_record_state(kHudStateAlphaWrites, on, 0)) return;
    hud_batch_flush();
    gxstate_apply_recorded(kHudStateAlphaWrites, on, 0);
}

void gxstate_set_color_update(int32_t on) {
    if (hud_batch_record_state(kHudStateColourWrites, on, 0)) return;
    hud_batch_flush();
    gxstate_apply_recorded(kHudStateColourWrites, on, 0);
}

// -1 sends the default even when the cache holds it already.
void gxstate_apply_recorded(int32_t kind, int64_t a, int64_t b) {
    const StateCache defaults;
    const bool force = a == -1;
    switch (kind) {
        case kHudStateZMode: send_zmode(force ? defaults.zmode : static_cast<int32_t>(a) & 3, force); break;
        case kHudStateDither: send_dither(force ? defaults.dither != 0 : a != 0, force); break;
        case kHudStateLineWidth:
            // A negative offset alone selects the default offset: width 12 with offset -1 sends 12
            // and 5, through the cache as usual.
            if (force) send_line_width(defaults.line_width, defaults.line_offset, true);
            else send_line_width(static_cast<int32_t>(a), b < 0 ? defaults.line_offset : static_cast<int32_t>(b), false);
            break;
        case kHudStateAlphaWrites: send_alpha_writes(force ? defaults.alpha_writes != 0 : a != 0, force); break;
        case kHudStateColourWrites: send_colour_writes(force ? defaults.colour_writes != 0 : a != 0, force); break;
        default: break;
    }
}

// --- matrices -------------------------------------------------------------------------

int gxstate_set_pos_mtx(uint32_t slot, const float (*matrix)[4], int load) {
    if (slot > 7 || matrix == nullptr) return 0;
    std::memcpy(g_pos_mtx[slot], matrix, sizeof(Mtx));
    // With load 0 the matrix is only stored and GX keeps the old one until a later load of the
    // slot or the next gxstate_apply_defaults. A slot above 7 or a null matrix changes nothing and
    // returns 0.
    if (load) load_pos_mtx(static_cast<int32_t>(slot));
    return 1;
}

int gxstate_set_tex_mtx(uint32_t slot, const float (*matrix)[4], int load) {
    if (slot > 7 || matrix == nullptr) return 0;
    std::memcpy(g_tex_mtx[slot], matrix, sizeof(Mtx));
    if (load) load_tex_mtx(static_cast<int32_t>(slot));
    return 1;
}

// Points into the store and is no copy, so a later set or frame reset changes what the caller
// sees.
const float (*gxstate_get_pos_mtx(uint32_t slot))[4] { return slot > 7 ? nullptr : g_pos_mtx[slot]; }
const float (*gxstate_get_tex_mtx(uint32_t slot))[4] { return slot > 7 ? nullptr : g_tex_mtx[slot]; }

// --- EFB copies --------------------------------------------------------------------------

int gxstate_copy_efb(GfxCopyTarget* target, int clear, int sync) {
    if (target == nullptr) return 0;
    // Queued HUD geometry has to be in the frame before it is copied.
    flush();
    const TplImage& h = target->header;
    // Clear to transparent black and the farthest 24-bit depth. The values are set on each call
    // but take effect only if the copy is asked to clear.
    GXSetEfbClearValues(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    // The copy hooks trace the calls and may drop a depth copy the frame cannot give.
    gx_copy_src_hook(0, 0, h.width, h.height);
    gx_copy_dst_hook(h.width, h.height, h.format, h.min_lod != h.max_lod ? 1 : 0);
    // Source and destination must be set before this call, which starts the copy into the target's
    // own image data. The function returns 1 for an existing target even when the hook drops the
    // copy.
    gx_copy_tex_hook(const_cast<uint8_t*>(h.data), clear ? 1 : 0);
    if (sync) GXFlushPixelControl();
    return 1;
}

int gxstate_copy_efb_target(int32_t index, int clear, int sync) {
    // A null from the lookup ends as 0 in gxstate_copy_efb, so callers need not check the index.
    return gxstate_copy_efb(gxstate_copy_target_get(index), clear, sync);
}

int gxstate_copy_efb_to(int32_t index, int clear, int sync) {
    hud_batch_flush();
    return gxstate_copy_efb_target(index, clear, sync);
}

int gxstate_copy_efb_main(int clear, int sync) {
    hud_batch_flush();
    return gxstate_copy_efb_target(0, clear, sync);
}

// --- textures ----------------------------------------------------------------------------

void texmap_slots_clear() {
    // Forgets the assignments only; what GX has loaded in its maps stays until the next bind.
    for (const GfxTexture*& slot : g_map_slots) slot = nullptr;
    g_map_round_robin = 0;
}

// The assignment block holds nothing beyond the slots and their index, so the
// start-up reset and the pass clear leave it alike.
void texmap_slots_reset() { texmap_slots_clear(); }

int32_t gxstate_pick_tex_map(const GfxTexture* texture) {
    // Looks for the texture's own map first, then for a free one, then takes maps in turn. The
    // search must cover all eight before a free one is used, or a texture could end up in two
    // maps.
    for (int32_t i = 0; i < 8; ++i) {
        if (g_map_slots[i] == texture) return i;
    }
    for (int32_t i = 0; i < 8; ++i) {
        if (g_map_slots[i] == nullptr) {
            g_map_slots[i] = texture;
            return i;
        }
    }
    // Moves on before use, so after a clear the ninth different texture replaces the one in map 1,
    // and the tenth that in map 2.
    g_map_round_robin = (g_map_round_robin + 1) % 8;
    g_map_slots[g_map_round_robin] = texture;
    return g_map_round_robin;
}

int32_t gxstate_bind_texture(const GfxTexture* texture, int32_t map, const uint8_t* wrap_filter) {
    // Returns -1 and leaves GX and the map slots alone; otherwise the result is the map used,
    // which a caller passing a negative map needs to know.
    if (texture == nullptr || texture->image == nullptr) return -1;
    if (map < 0) map = gxstate_pick_tex_map(texture);
    const TplImage& h = *texture->image;
    uint8_t wrap, filter;
    if (wrap_filter != nullptr) {
        wrap = wrap_filter[0];
        filter = wrap_filter[1];
    } else {
        // Packed like the prim's two bytes, so that one unpacking serves both: s and the minifying
        // filter in the low nibble, t and the magnifying filter in the high one. wrap_s 1 with
        // wrap_t 2 gives 0x21.
        wrap = static_cast<uint8_t>(((h.wrap_t & 0xF) << 4) | (h.wrap_s & 0xF));
        filter = static_cast<uint8_t>(((h.mag_filter & 0xF) << 4) | (h.min_filter & 0xF));
    }
    const uint32_t wrap_s = wrap & 0xF, wrap_t = wrap >> 4;
    const uint32_t min_filter = filter & 0xF, mag_filter = filter >> 4;
    const uint8_t mip = h.min_lod != h.max_lod ? 1 : 0;
    GXTexObj object{};
    uint32_t tlut_name = 0;
    if (texture->clut != nullptr) {
        const TplClut& c = *texture->clut;
        GXTlutObj tlut{};
        GXInitTlutObj(&tlut, c.data, c.format, c.entries);
        sbl_gx_trace("GXInitTlutObj %p data %p fmt %d entries %u hash %08x", static_cast<void*>(&tlut),
                     static_cast<const void*>(c.data), c.format, static_cast<uint32_t>(c.entries),
                     c.data != nullptr ? sbl_gx_traced_hash(c.data, 2u * c.entries) : 0u);
        // The palette takes the name of the map, so textures with palettes in different maps do
        // not overwrite each other's.
        tlut_name = static_cast<uint32_t>(map);
        GXSetupTexObjPalette(&object, h.data, h.width, h.height, h.format, wrap_s, wrap_t, mip, tlut_name);
        GXSetupTexObjLod(&object, min_filter, mag_filter, h.min_lod, h.max_lod, h.lod_bias, 0, h.edge_lod, 0);
        sbl_gx_trace("GXLoadTlut %p name %u", static_cast<void*>(&tlut), tlut_name);
        GXLoadTlut(&tlut, tlut_name);
    } else {
        GXSetupTexObj(&object, h.data, h.width, h.height, h.format, wrap_s, wrap_t, mip);
        GXSetupTexObjLod(&object, min_filter, mag_filter, h.min_lod, h.max_lod, h.lod_bias, 0, h.edge_lod, 0);
    }
    // Used for the trace alone: at most 64 bytes are hashed, and fewer for a smaller image, so the
    // hash does not read past its data.
    uint32_t hashed = GXComputeTexDataSize(h.width, h.height, h.format, 0, 0);
    if (hashed > 64) hashed = 64;
    sbl_gx_trace("GXLoadTexObj %p map %d  data %p (hash64 %08x) %ux%u fmt %d wrap %d/%d tlut %u",
                 static_cast<void*>(&object), map, static_cast<const void*>(h.data),
                 h.data != nullptr ? sbl_gx_traced_hash(h.data, hashed) : 0u, static_cast<uint32_t>(h.width),
                 static_cast<uint32_t>(h.height), h.format, wrap_s, wrap_t, tlut_name);
    GXLoadTexObj(&object, static_cast<uint32_t>(map));
    return map;
}

int gxstate_draw_into_copy_target(int32_t target, int (*draw)(void* context), void* context) {
    if (draw == nullptr) return 0;
    // Opens colour and alpha writing and uses depth mode 3, so the callback's picture covers what
    // is there and its alpha reaches the copy.
    gxstate_set_color_update(1);
    gxstate_set_alpha_update(1);
    gxstate_set_zmode(3);
    int result = 0;
    // Copies only if the callback reports that it drew, and clears the frame with the copy so the
    // picture does not stay in it. The result is 0 for a null callback, one that returns 0, or a
    // target that does not exist.
    if (draw(context)) result = gxstate_copy_efb_to(target, 1, 1);
    // Goes back to the layer's defaults, not to the caller's earlier settings: colour writes on,
    // alpha writes off, depth mode 0. A caller that had set something else must set it again.
    const StateCache defaults;
    gxstate_set_color_update(defaults.colour_writes);
    gxstate_set_alpha_update(defaults.alpha_writes);
    gxstate_set_zmode(defaults.zmode);
    return result;
}
