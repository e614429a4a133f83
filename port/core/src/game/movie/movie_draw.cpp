/*
 * Draws the movie player's current picture by programming GX directly and sending one quad.
 * movie_draw_frame releases the shared state cache, sets matrix, depth, blending, vertex formats
 * and the stages of kStages, hands over the player's three planes by pointer through load_plane,
 * and restores the cache at the end. The colour arithmetic is split: red and blue are built in the
 * colour channels, green in alpha, and the last stage merges them. movie_draw_to_target runs the
 * same draw inside the drawing layer's copy-target pass.
 */
#include "port/core/src/game/movie/movie_draw.h"

#include "game/sbl/gx_trace.h"
#include "game/sbl/mtx.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/movie/thp_player.h"

namespace {

// Traced as the hash of a texture without data: FNV over no bytes gives this value.
constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kIntensity8 = 1;  // GX_TF_I8
constexpr uint32_t kClamp = 0;
constexpr uint32_t kNearest = 0;
constexpr uint32_t kNone = 255;
constexpr uint8_t kQuads = 0x80;
constexpr uint32_t kTevRegister0 = 1;  // GX numbering: 0 is the previous-colour register

// One stage's arguments in GX numbering. A stage gives d plus or minus a blend of a and b by c, so
// a = 15 (zero), b = 8 (texture), c = 14 (constant) scales a plane by a constant. Stages 0 and 1
// leave clamping off because their sums can be negative; the luma stage clamps. Stage 3 blends
// previous alpha (1) and previous colour (0) by constant 2, which takes green from alpha and red
// and blue from colour.
struct TevStage {
    uint32_t coord, map;
    uint32_t color_in[4];
    uint32_t color_op[5];  // op, bias, scale, clamp, out
    uint32_t alpha_in[4];
    uint32_t alpha_op[5];
    int32_t kcolor_sel;  // -1: none set
    int32_t kalpha_sel;
};

// Y, U and V into RGB: the stages add the U and V contributions with the
// constants, then the luma, then the offset of register 0.
constexpr TevStage kStages[4] = {
    {1, 1, {15, 8, 14, 2}, {0, 0, 0, 0, 0}, {7, 4, 6, 1}, {1, 0, 0, 0, 0}, 12, 28},
    {1, 2, {15, 8, 14, 0}, {0, 0, 1, 0, 0}, {7, 4, 6, 0}, {1, 0, 0, 0, 0}, 13, 29},
    {0, 0, {15, 8, 12, 0}, {0, 0, 0, 1, 0}, {4, 7, 7, 0}, {0, 0, 0, 1, 0}, -1, -1},
    {kNone, kNone, {1, 0, 14, 15}, {0, 0, 0, 1, 0}, {7, 7, 7, 6}, {0, 0, 0, 1, 0}, 14, -1},
};

void set_stage(uint32_t n, const TevStage& s) {
    sbl_gx_trace("GXSetTevOrder stage %d coord %d map %d chan %d", int(n), int(s.coord), int(s.map), int(kNone));
    GXSetTevOrder(n, s.coord, s.map, kNone);
    sbl_gx_trace("GXSetTevColorIn stage %d  a %d b %d c %d d %d", int(n), int(s.color_in[0]), int(s.color_in[1]),
                 int(s.color_in[2]), int(s.color_in[3]));
    GXSetTevColorIn(n, s.color_in[0], s.color_in[1], s.color_in[2], s.color_in[3]);
    sbl_gx_trace("GXSetTevColorOp stage %d  op %d bias %d scale %d clamp %d out %d", int(n), int(s.color_op[0]),
                 int(s.color_op[1]), int(s.color_op[2]), int(s.color_op[3]), int(s.color_op[4]));
    GXSetTevColorOp(n, s.color_op[0], s.color_op[1], s.color_op[2], static_cast<uint8_t>(s.color_op[3]),
                    s.color_op[4]);
    sbl_gx_trace("GXSetTevAlphaIn stage %d  a %d b %d c %d d %d", int(n), int(s.alpha_in[0]), int(s.alpha_in[1]),
                 int(s.alpha_in[2]), int(s.alpha_in[3]));
    GXSetTevAlphaIn(n, s.alpha_in[0], s.alpha_in[1], s.alpha_in[2], s.alpha_in[3]);
    sbl_gx_trace("GXSetTevAlphaOp stage %d  op %d bias %d scale %d clamp %d out %d", int(n), int(s.alpha_op[0]),
                 int(s.alpha_op[1]), int(s.alpha_op[2]), int(s.alpha_op[3]), int(s.alpha_op[4]));
    GXSetTevAlphaOp(n, s.alpha_op[0], s.alpha_op[1], s.alpha_op[2], static_cast<uint8_t>(s.alpha_op[3]),
                    s.alpha_op[4]);
    // -1 leaves the selection alone: the luma stage, for one, reads no constant.
    if (s.kcolor_sel >= 0) {
        sbl_gx_trace("GXSetTevKColorSel stage %d sel %d", int(n), s.kcolor_sel);
        GXSetTevKColorSel(n, static_cast<uint32_t>(s.kcolor_sel));
    }
    if (s.kalpha_sel >= 0) {
        sbl_gx_trace("GXSetTevKAlphaSel stage %d sel %d", int(n), s.kalpha_sel);
        GXSetTevKAlphaSel(n, static_cast<uint32_t>(s.kalpha_sel));
    }
    // Table 0 must already be the identity, as the planes' alpha is data here; movie_draw_frame
    // sets it before the stages.
    GXSetTevSwapSelect(n, 0, 0);
}

void set_kcolor(uint32_t id, GXColor c) {
    sbl_gx_trace("GXSetTevKColor k%d  %02x %02x %02x %02x", int(id), c.r, c.g, c.b, c.a);
    GXSetTevKColor(id, c);
}

// An I8 texture returns its intensity in alpha as well as in red, green and blue, which lets the
// alpha half of the stages compute green from the same planes.
void load_plane(GXTexObj* obj, const uint8_t* plane, uint32_t width, uint32_t height, uint32_t map) {
    GXSetupTexObj(obj, plane, static_cast<uint16_t>(width), static_cast<uint16_t>(height), kIntensity8, kClamp, kClamp,
                  0);
    GXSetupTexObjLod(obj, kNearest, kNearest, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    gx_load_tex_obj_traced(obj, map);
}

}  // namespace

void gx_load_tex_obj_traced(GXTexObj* obj, uint32_t map) {
    const void* data = GXTexObjGetData(obj);
    const uint32_t hash = data != nullptr ? sbl_gx_traced_hash(data, 64) : kFnvOffsetBasis;
    sbl_gx_trace("GXLoadTexObj %p map %d  data %p (hash64 %08x) %ux%u fmt %d wrap %d/%d tlut %u",
                 static_cast<void*>(obj), int(map), data, hash, GXTexObjGetWidth(obj), GXTexObjGetHeight(obj),
                 int(GXTexObjGetFormat(obj)), int(GXTexObjGetWrapS(obj)), int(GXTexObjGetWrapT(obj)),
                 GXTexObjGetTlutName(obj));
    GXLoadTexObj(obj, map);
}

int32_t movie_draw_frame(float x, float y, float z, float width, float height) {
    const ThpPlayer* p = movie_player();
    if (p == nullptr || p->stage != kThpStagePlaying || p->cur_frame < 0) return 0;

    // The picture sets its own vertex formats, matrix and stages: the cached state
    // of the drawing layer and the library is stale from here on.
    gxstate_release();
    GXSetDitherEnable(0);
    // Negating y and z turns the caller's downward y and positive depth into GX view space: (-320,
    // -240, 633) becomes (-320, 240, -633).
    const Mtx flipped = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    Mtx turned;
    const float(*m)[4] = gxstate_hooked_pos_mtx(flipped, 0, turned);
    sbl_gx_trace("GXLoadPosMtxImm id %u  [%g %g %g %g | %g %g %g %g | %g %g %g %g]", 0u, m[0][0], m[0][1], m[0][2],
                 m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3]);
    GXLoadPosMtxImm(m, 0);
    sbl_gx_trace("GXSetCurrentMtx %u", 0u);
    GXSetCurrentMtx(0);
    sbl_gx_trace("GXSetZMode enable %d func %d update %d", 1, 7, 0);
    // Function 7 passes every pixel and updates are off, so the picture covers what is there and
    // leaves the depth buffer as it was.
    GXSetZMode(1, 7, 0);
    sbl_gx_trace("GXSetBlendMode type %d src %d dst %d op %d", 0, 1, 0, 0);
    GXSetBlendMode(0, 1, 0, 0);
    GXSetColorWriteEnable(1);
    GXSetAlphaWriteEnable(1);

    sbl_gx_trace("GXSetNumChans %u", 0u);
    GXSetNumChans(0);
    sbl_gx_trace("GXSetNumTexGens %u", 2u);
    GXSetNumTexGens(2);
    constexpr uint32_t kTexGen2x4 = 1, kTexCoord0Source = 4;
    // Both coordinates repeat TEX0: the luma stage samples with 0, the half-size U and V planes
    // with 1.
    GXSetTexCoordGen2(0, kTexGen2x4, kTexCoord0Source, GX_IDENTITY, 0, GX_PTIDENTITY);
    GXSetTexCoordGen2(1, kTexGen2x4, kTexCoord0Source, GX_IDENTITY, 0, GX_PTIDENTITY);

    sbl_gx_trace("GXClearVtxDesc");
    GXClearVtxDesc();
    sbl_gx_trace("GXSetVtxDesc attr %d type %d", 9, 1);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    sbl_gx_trace("GXSetVtxDesc attr %d type %d", 13, 1);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    sbl_gx_trace("GXSetVtxAttrFmt fmt %d attr %d cnt %d type %d frac %u", 0, 9, 1, 4, 0u);
    GXSetVtxAttrFmt(0, GX_VA_POS, 1, 4, 0);
    sbl_gx_trace("GXSetVtxAttrFmt fmt %d attr %d cnt %d type %d frac %u", 0, 13, 1, 2, 0u);
    // Type 2 is u16 without fraction bits, so corner values of 0 and 1 span a whole plane whatever
    // its size.
    GXSetVtxAttrFmt(0, GX_VA_TEX0, 1, 2, 0);

    sbl_gx_trace("GXSetNumTevStages %u", 4u);
    GXSetNumTevStages(4);
    GXSetTevSwapTable(0, 0, 1, 2, 3);
    for (uint32_t n = 0; n < 4; ++n) set_stage(n, kStages[n]);
    // Neutral chroma has to cancel these offsets. With V = 128 red is (-90 + 128 * 0xB3 / 255) *
    // 2, about 0; the doubling is stage 1's colour scale. Green is not doubled: 135 - 128 * 0x58 /
    // 255 - 128 * 0xB6 / 255, again about 0.
    GXSetTevColorWide(kTevRegister0, -90, 0, -114, 135);
    set_kcolor(0, GXColor{0x00, 0x00, 0xE2, 0x58});
    set_kcolor(1, GXColor{0xB3, 0x00, 0x00, 0xB6});
    set_kcolor(2, GXColor{0xFF, 0x00, 0xFF, 0x80});

    static GXTexObj planes[3];
    load_plane(&planes[0], p->planes[0], p->video.width, p->video.height, 0);
    load_plane(&planes[1], p->planes[1], p->video.width / 2, p->video.height / 2, 1);
    load_plane(&planes[2], p->planes[2], p->video.width / 2, p->video.height / 2, 2);

    sbl_gx_trace("GXBegin type %d fmt %d n %u", GX_QUADS, 0, 4u);
    GXBegin(GX_QUADS, 0, 4);
    GXWriteVtx3F32(x, y, z);
    GXWriteU16(0);
    GXWriteU16(0);
    GXWriteVtx3F32(x + width, y, z);
    GXWriteU16(1);
    GXWriteU16(0);
    GXWriteVtx3F32(x + width, y + height, z);
    GXWriteU16(1);
    GXWriteU16(1);
    GXWriteVtx3F32(x, y + height, z);
    GXWriteU16(0);
    GXWriteU16(1);
    GXEnd();
    // Pairs with gxstate_release; the early return above leaves before either.
    gxstate_restore();
    return 1;
}

int32_t movie_draw_to_target(int32_t target) {
    return gxstate_draw_into_copy_target(
        target, [](void*) { return static_cast<int>(movie_draw_frame(-320, -240, kScreenPlaneDepth, 640, 480)); },
        nullptr);
}
