/*
 * Ties the console's vertex, transform, lighting, TEV, texture and copy calls to the FIFO's byte
 * stream through one shared state block. A draw depends on what was set before it: descriptors and
 * attribute formats fix the bytes of a vertex, arrays supply indexed components, and GXBegin, the
 * vertex writers and GXEnd then supply the vertices themselves. Light, texture and palette objects
 * are filled in by the caller first and take part in drawing after their load call. The matrix
 * functions stand apart, working on plain float arrays that the transform loads then take.
 */
#pragma once
// The GX API as the game's code calls it: the console's names, argument
// orders and enum values. Every call changes register images in the state
// block and appends command bytes to the current command target (the FIFO,
// or the display list being recorded).
//
// Threads: the game's (main) thread only, except the draw-done callback,
// which runs on the FIFO processor thread.
#include <cstdint>

#include "platform/gx/command_stream.h"
#include "platform/gx/gx_types.h"
#include "platform/gx/vertex_writers.h"

using Mtx = float[3][4];
using Mtx44 = float[4][4];
struct Vec {
    float x, y, z;
};
struct Quaternion {
    float x, y, z, w;
};

// Vertex attributes.
inline constexpr uint32_t GX_VA_PNMTXIDX = 0;
// The gap up to GX_VA_POS holds one index per texture coordinate: coordinate n uses 1 + n, so
// coordinate 7 has id 8.
inline constexpr uint32_t GX_VA_TEX0MTXIDX = 1;
inline constexpr uint32_t GX_VA_POS = 9;
inline constexpr uint32_t GX_VA_NRM = 10;
inline constexpr uint32_t GX_VA_CLR0 = 11;
inline constexpr uint32_t GX_VA_CLR1 = 12;
// Coordinate n has id 13 + n, up to 13 + 7 = 20, which is GX_VA_TEX7.
inline constexpr uint32_t GX_VA_TEX0 = 13;
inline constexpr uint32_t GX_VA_TEX7 = 20;
// Ids 21 to 24 name arrays that indexed loads read from, not components of a vertex, so they
// belong in GXSetArray and not in a vertex descriptor.
inline constexpr uint32_t GX_POS_MTX_ARRAY = 21;
inline constexpr uint32_t GX_NRM_MTX_ARRAY = 22;
inline constexpr uint32_t GX_TEX_MTX_ARRAY = 23;
inline constexpr uint32_t GX_LIGHT_ARRAY = 24;
// Normal, binormal and tangent together, taking the normal's place in the vertex; a layout uses
// either this or GX_VA_NRM.
inline constexpr uint32_t GX_VA_NBT = 25;
// Ends a descriptor or format list, since those lists are passed without a length.
inline constexpr uint32_t GX_VA_NULL = 255;
// Descriptor types.
inline constexpr uint32_t GX_NONE = 0;
inline constexpr uint32_t GX_DIRECT = 1;
// The vertex carries a one-byte index and the component comes from the attribute's array, so only
// elements 0 to 255 can be reached; GX_INDEX16 is for larger arrays.
inline constexpr uint32_t GX_INDEX8 = 2;
inline constexpr uint32_t GX_INDEX16 = 3;
// Component types of positions, normals and texture coordinates.
inline constexpr uint32_t GX_U8 = 0;
inline constexpr uint32_t GX_S8 = 1;
inline constexpr uint32_t GX_U16 = 2;
inline constexpr uint32_t GX_S16 = 3;
// Floats ignore the fraction bits that scale the integer types.
inline constexpr uint32_t GX_F32 = 4;
inline constexpr uint16_t GX_AUTO = 0xFFFF;
// Primitives (draw opcodes with the vertex format in bits 0-2).
inline constexpr uint8_t GX_QUADS = 0x80;
// The format is combined into the low three bits, so it must stay within 0 to 7: format 3 gives
// 0x93, but 8 would give 0x98, which is a triangle strip.
inline constexpr uint8_t GX_TRIANGLES = 0x90;
inline constexpr uint8_t GX_TRIANGLESTRIP = 0x98;
inline constexpr uint8_t GX_TRIANGLEFAN = 0xA0;
inline constexpr uint8_t GX_LINES = 0xA8;
inline constexpr uint8_t GX_LINESTRIP = 0xB0;
inline constexpr uint8_t GX_POINTS = 0xB8;

// Matrix ids of texture coordinate generation: the first texture matrix, the
// identity, and the identity of the second (post-transform) stage.
inline constexpr uint32_t GX_TEXMTX0 = 30;
// Matrix ids count rows, three to a matrix: ten texture matrices take ids 30, 33 and so on up to
// 57, and 30 + 3 * 10 = 60 is the next one.
inline constexpr uint32_t GX_IDENTITY = 60;
// Second-stage ids start at 64, so this names rows 61 to 63, the last three of that 64-row memory.
inline constexpr uint32_t GX_PTIDENTITY = 125;

// Colour channels of a TEV stage's order.
inline constexpr uint32_t GX_COLOR0A0 = 4;
inline constexpr uint32_t GX_COLOR1A1 = 5;
inline constexpr uint32_t GX_COLOR_ZERO = 6;
inline constexpr uint32_t GX_ALPHA_BUMP = 7;
inline constexpr uint32_t GX_ALPHA_BUMPN = 8;
inline constexpr uint32_t GX_COLOR_NULL = 0xFF;


// One entry of an array that ends with an entry whose attr is GX_VA_NULL.
struct GXVtxDescList {
    uint32_t attr;
    uint32_t type;
};
struct GXVtxAttrFmtList {
    uint32_t attr;
    uint32_t cnt;
    uint32_t type;
    // Number of fraction bits in an integer component: a stored 384 with frac 8 means 384 / 256 =
    // 1.5.
    uint8_t frac;
};
// The members take 4 + 4 + 4 + 1 = 13 bytes, and 4-byte alignment rounds that up to 16. The check
// stops the build if a changed member alters the step between list entries.
static_assert(sizeof(GXVtxAttrFmtList) == 16);

// The console's render mode record, as far as the GX API reads it.
struct GXRenderModeObj {
    uint32_t tv_mode;
    uint16_t fb_width;
    uint16_t efb_height;
    // The display copy stretches efb_height lines to this many, so 264 lines copied to 528 need a
    // vertical scale of 2.
    uint16_t xfb_height;
    uint16_t vi_x_origin;
    uint16_t vi_y_origin;
    uint16_t vi_width;
    uint16_t vi_height;
    // The seven 16-bit members above end at byte 18, so two bytes of padding put this one at
    // offset 20.
    uint32_t xfb_mode;
    uint8_t field_rendering;
    uint8_t aa;
    // Twelve coordinate pairs, in the shape that GXSetCopyFilters takes; vfilter matches its last
    // parameter in the same way.
    uint8_t sample_pattern[12][2];
    uint8_t vfilter[7];
};

namespace platform::gx {
// The state block of the process; display-list recording keeps a saved copy.
GXStateBlock& state();
// The widescreen request posted by platform_set_widescreen (any thread), and
// its taking by the SDK's event poll: true with the value when one was posted
// since the last take; a second post before a take replaces the first.
void request_widescreen(int32_t mode);
bool take_widescreen_request(uint32_t* mode);
// Stores an applied request in the decoded GX state (the main thread, at the poll).
void set_widescreen_mode(uint32_t mode);
// The command stream's vertex layout is no longer known to match the state
// block's (a new GX start): the next display list from outside the program is
// preceded by the state block's layout.
void forget_stream_vertex_layout();
}  // namespace platform::gx

// State block and flush.
GXFifoObj* GXInitialize(void* fifo_base, uint32_t fifo_size);
void GXStateFlushDirty();
void GXStateFlushIfDirty();
void GXWriteMatrixIndex(uint32_t index);
void GXSetDrawDoneAndWait();
void GXSetDrawDoneAsync();
// Hands back the callback that was installed before, so that a caller can restore it later. The
// callback takes no argument, so it has to find its data through globals, and what it shares with
// the game's thread needs synchronising.
platform::gx::fifo::DrawDoneCallback GXSwapDrawDoneCallback(platform::gx::fifo::DrawDoneCallback cb);
void GXFlushPixelControl();
void GXResetBP63();
uint32_t platform_gx_fifo_pending_size();
void platform_gx_fifo_clear();

// Display lists.
void GXOpenDisplayListRecording(void* buffer, uint32_t capacity);
// Follows the FIFO's recording rules. With a 64-byte buffer, a 40-byte item fits, a following
// 30-byte item does not (24 bytes are left), and a later 4-byte item is dropped too. Without an
// overflow, 70 recorded bytes give a length of 96, the next multiple of 32; a result of 0 must not
// be called as a list.
uint32_t GXCloseDisplayListRecording();
// The vertices inside a list are read with the descriptors and formats in force at the call, so
// these must match the layout the list was built with.
void GXCallDisplayList(const void* list, uint32_t length);
// Writes bytes that this program's own FIFO produced (frame generation's
// recorded ticks) as they are: unlike a display list from outside, nothing is
// taken out, and the bytes may have been patched since they were recorded.
void platform_gx_replay_stream(const void* bytes, uint32_t length);

// Extension commands.
void GXPushDebugGroup(const char* text);
// Closes the innermost open group, so pushes and pops have to balance.
void GXPopDebugGroup();
void GXInsertDebugMarker(const char* text);
void GXSetTargetViewport(float left, float top, float width, float height, float near_z, float far_z);
void GXSetTargetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
void GXSetProjectionMatrix44(const uint32_t words[16]);
void GXSetDepthBias(float constant0, float slope0, float constant1, float slope1, float clamp);
void GXBeginOffscreenPass(uint32_t width, uint32_t height);
void GXEndOffscreenPass();
void GXFlushAndWait();
// May be called off the main thread. The value takes effect when the main thread's event poll
// takes it, so the decoded state still holds the old mode right after this returns.
void platform_set_widescreen(int32_t mode);
void platform_get_render_size(uint32_t* width, uint32_t* height);

// Vertex formats, arrays, texture coordinate generation and primitives.
void GXSetVtxDesc(uint32_t attr, uint32_t type);
// Entries are read up to GX_VA_NULL; a list without that terminator is read past its end.
void GXSetVtxDescList(const GXVtxDescList* list);
// Sets every descriptor back to GX_NONE. Without it, a colour left on by the previous draw would
// still be expected in each vertex, and the vertices after the first would be read from the wrong
// bytes.
void GXClearVtxDesc();
void GXQueryVtxDesc(uint32_t attr, uint32_t* type);
// No length is passed, so the caller's array must have room for the entries and the terminator.
void GXQueryVtxDescList(GXVtxDescList* list);
// Formats are kept per fmt, and GXBegin picks one by number; the descriptors are shared by them,
// so switching format changes component sizes but not which components are present.
void GXSetVtxAttrFmt(uint32_t fmt, uint32_t attr, uint32_t cnt, uint32_t type, uint8_t frac);
void GXSetVtxAttrFmtList(uint32_t fmt, const GXVtxAttrFmtList* list);
void GXQueryVtxAttrFmt(uint32_t fmt, uint32_t attr, uint32_t* cnt, uint32_t* type, uint8_t* frac);
void GXQueryVtxAttrFmtList(uint32_t fmt, GXVtxAttrFmtList* list);
// Element i starts at i * stride: with a stride of 12, index 5 is at byte 60. The stride is one
// byte wide, so elements lie at most 255 bytes apart. The endian flag must match the data: the
// float 1.0, 0x3F800000, read in the wrong order becomes 0x0000803F.
void GXSetArray(uint32_t attr, const void* data, uint32_t size, uint8_t stride, uint8_t little_endian);
// The source goes through mtx first, is then normalised if asked, and goes through pt_mtx last;
// GX_PTIDENTITY leaves that second stage without effect.
void GXSetTexCoordGen2(uint32_t coord, uint32_t func, uint32_t src, uint32_t mtx, uint8_t normalize,
                       uint32_t pt_mtx);
void GXSetNumTexGens(uint32_t count);
void GXInvalidateVertexCache();
// The count is in vertices, not primitives: two separate triangles need 6. With 20-byte vertices,
// that means 120 bytes must follow. A state call before GXEnd would put its command bytes among
// the vertex data, where they would be read as vertices.
void GXBegin(uint8_t type, uint8_t fmt, uint16_t count);
// Here count is the number of distinct vertices and index_count the number of indices: a quad
// drawn as two triangles has 4 and 6.
void GXBeginIndexed(uint8_t fmt, uint16_t count, const uint16_t* indices, uint32_t index_count);
void GXEnd();

// Vertex writers: platform/gx/vertex_writers.h.

// Matrix library.
void MtxSetIdentity(Mtx m);
// Functions that work on an existing matrix take the source first, while those that build one take
// the destination first. Both are plain float arrays, so the compiler does not catch swapped
// arguments unless the one passed as destination is const.
void MtxCopy34(const Mtx src, Mtx dst);
// Computes a times b with an implied last row of 0 0 0 1, so b acts on a point first. If a moves x
// by 5 and b scales by 2, x = 1 becomes 1 * 2 + 5 = 7; swapped, it becomes 12.
void MtxConcat34(const Mtx a, const Mtx b, Mtx out);
void MtxConcatArray34(const Mtx a, const Mtx* b, Mtx* out, uint32_t count);
void MtxTranspose34(const Mtx src, Mtx out);
// A singular matrix, such as a scale with a zero axis, has no inverse, so check the result before
// using out.
int MtxInvert34(const Mtx src, Mtx out);
// Meant for normals: under a scale of (2, 1, 1), positions double in x, but normals must be scaled
// by (0.5, 1, 1) to stay perpendicular to the surface.
int MtxInvertTranspose34(const Mtx src, Mtx out);
void MtxTranslation(Mtx m, float x, float y, float z);
void MtxTranslateApply(const Mtx src, Mtx dst, float x, float y, float z);
void MtxScaling(Mtx m, float x, float y, float z);
void MtxScaleApply(const Mtx src, Mtx dst, float x, float y, float z);
void MtxRotateAxisRad(Mtx m, char axis, float radians);
// Sine comes before cosine; a quarter turn is 1, 0.
void MtxRotateAxisTrig(Mtx m, char axis, float sin_a, float cos_a);
void MtxRotateVectorRad(Mtx m, const Vec* axis, float radians);
void MtxFromQuat(Mtx m, const Quaternion* q);
void MtxReflection(Mtx m, const Vec* p, const Vec* n);
// The up vector sits between the eye and the target, and a swapped pair still compiles.
void MtxCameraLookAt(Mtx m, const Vec* eye, const Vec* up, const Vec* target);
void MtxToColumnMajor43(const Mtx src, float dst[12]);
// The order is top, bottom, left, right, unlike OpenGL's left, right, bottom, top.
void Mtx44Frustum(Mtx44 m, float top, float bottom, float left, float right, float near_z, float far_z);
void Mtx44Ortho(Mtx44 m, float top, float bottom, float left, float right, float near_z, float far_z);
// The scales and offsets map the projected -1 to 1 range to texture coordinates: with 0.5 and 0.5,
// -1 becomes 0 and 1 becomes 1.
void MtxLightFrustum(Mtx m, float top, float bottom, float left, float right, float near_z,
                     float scale_s, float scale_t, float trans_s, float trans_t);
// The angle is in degrees, while the rotation functions above take radians.
void MtxLightPerspective(Mtx m, float fovy_degrees, float aspect, float scale_s, float scale_t,
                         float trans_s, float trans_t);
void MtxLightOrtho(Mtx m, float top, float bottom, float left, float right, float scale_s,
                   float scale_t, float trans_s, float trans_t);

// Transform loads.
void GXLoadPosMtxImm(const Mtx m, uint32_t id);
void GXLoadPosMtxIndexed(uint16_t index, uint32_t id);
void GXLoadNrmMtxImm(const Mtx m, uint32_t id);
// The type selects two or three rows of four floats, so m must hold 8 or 12 of them.
void GXLoadTexMtxImm(const float* m, uint32_t id, uint32_t type);
void GXSetCurrentMtx(uint32_t id);
void GXSetProjection(const Mtx44 m, uint32_t type);
// The first value is the projection type and the other six are its matrix coefficients, the same
// layout that GXProjectPoint reads.
void GXSetProjectionFromVector(const float v[7]);
void GXSetViewport(float left, float top, float width, float height, float near_z, float far_z);
void GXSetViewportForField(float left, float top, float width, float height, float near_z,
                           float far_z, uint32_t field);
void GXQueryViewport(float v[6]);
void GXProjectPoint(float x, float y, float z, const Mtx modelview, const float projection[7],
                    const float viewport[6], float* sx, float* sy, float* sz);

// Lighting.
void GXInitLightAttn(GXLightObj* obj, float a0, float a1, float a2, float k0, float k1, float k2);
// The angle factor is a0 + a1 * c + a2 * c * c, with c the cosine to the light's axis; 1, 0, 0
// makes it constant.
void GXInitLightAttnAngle(GXLightObj* obj, float a0, float a1, float a2);
// Brightness is divided by k0 + k1 * d + k2 * d * d, so the three must not all be zero.
void GXInitLightAttnDist(GXLightObj* obj, float k0, float k1, float k2);
// Works out a0 to a2 and so replaces values from GXInitLightAttn; GXInitLightDistAttn does the
// same for k0 to k2.
void GXInitLightSpot(GXLightObj* obj, float cutoff_degrees, uint32_t spot_function);
void GXInitLightDistAttn(GXLightObj* obj, float ref_distance, float ref_brightness,
                         uint32_t dist_function);
// Lighting is computed in view space, so a world position must go through the camera matrix first,
// and again when the camera moves.
void GXInitLightPos(GXLightObj* obj, float x, float y, float z);
void GXInitLightColor(GXLightObj* obj, GXColor color);
void GXInitLightDir(GXLightObj* obj, float nx, float ny, float nz);
// Uses the object's position fields too, placing the light far away, so a position set earlier is
// lost.
void GXInitLightSpecularDir(GXLightObj* obj, float nx, float ny, float nz);
void GXInitLightSpecularDirHalf(GXLightObj* obj, float nx, float ny, float nz, float hx, float hy,
                                float hz);
void GXLightObjGetAttnAngle(const GXLightObj* obj, float* a0, float* a1, float* a2);
void GXLightObjGetAttnDist(const GXLightObj* obj, float* k0, float* k1, float* k2);
void GXLightObjGetPos(const GXLightObj* obj, float* x, float* y, float* z);
void GXLightObjGetDir(const GXLightObj* obj, float* nx, float* ny, float* nz);
void GXLightObjGetColor(const GXLightObj* obj, GXColor* color);
// The mask has one bit per light, so light 3 is 8, not 3. Later changes to the object need another
// load.
void GXLoadLightObjImm(const GXLightObj* obj, uint32_t light_mask);
void GXSetNumChans(uint32_t count);
void GXSetChanCtrl(uint32_t chan, uint8_t enable, uint32_t amb_src, uint32_t mat_src,
                   uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn);
void GXSetChanAmbColor(uint32_t chan, GXColor color);
void GXSetChanMatColor(uint32_t chan, GXColor color);
void GXWriteChanAmbColor(uint32_t chan, GXColor color);
void GXWriteChanMatColor(uint32_t chan, GXColor color);

// TEV.
void GXSetNumTevStages(uint32_t count);
void GXSetTevOrder(uint32_t stage, uint32_t coord, uint32_t map, uint32_t chan);
// A stage computes d plus a blend from a to b by c, then bias and scale: a 0.2, b 0.6, c 0.5 and d
// 0.1 give 0.4 + 0.1 = 0.5, which a scale of 2 turns into 1.0.
void GXSetTevColorIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void GXSetTevAlphaIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void GXSetTevColorOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint8_t clamp,
                     uint32_t out);
void GXSetTevAlphaOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint8_t clamp,
                     uint32_t out);
void GXSetTevMode(uint32_t stage, uint32_t mode);
void GXSetTevSwapSelect(uint32_t stage, uint32_t ras_swap, uint32_t tex_swap);
void GXSetTevSwapTable(uint32_t table, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
void GXSetTevKColorSel(uint32_t stage, uint32_t sel);
void GXSetTevKAlphaSel(uint32_t stage, uint32_t sel);
void GXSetTevColor(uint32_t id, GXColor color);
// Takes signed values because TEV registers hold -1024 to 1023, beyond what GXColor's bytes can
// express.
void GXSetTevColorWide(uint32_t id, int16_t r, int16_t g, int16_t b, int16_t a);
void GXSetTevKColor(uint32_t id, GXColor color);
// The two comparisons are joined by op, and a pixel is dropped when the joined result is false.
void GXSetAlphaCompare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1);
void GXSetNumIndirectStages(uint32_t count);
void GXSetIndirectOrder(uint32_t ind_stage, uint32_t coord, uint32_t map);
void GXSetIndirectCoordScale(uint32_t ind_stage, uint32_t scale_s, uint32_t scale_t);
void GXSetIndirectMatrix(uint32_t matrix, const float offsets[2][3], int8_t scale_exp);
void GXSetTevIndirectStage(uint32_t tev_stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                           uint32_t matrix, uint32_t wrap_s, uint32_t wrap_t, uint8_t add_prev,
                           uint8_t lod, uint32_t alpha_sel);
void GXSetTevNoIndirect(uint32_t tev_stage);
void GXSetTevIndirectWarp(uint32_t tev_stage, uint32_t ind_stage, uint8_t signed_offsets,
                          uint8_t replace, uint32_t matrix);
void GXSetTevIndirectRepeat(uint32_t tev_stage);
void GXSetTevIndirectBumpXYZ(uint32_t tev_stage, uint32_t ind_stage, uint32_t matrix);
void GXSetTevIndirectBumpST(uint32_t tev_stage, uint32_t ind_stage, uint32_t matrix);
void GXSetTevIndirectTile(uint32_t tev_stage, uint32_t ind_stage, uint16_t tile_size_s,
                          uint16_t tile_size_t, uint16_t tile_spacing_s, uint16_t tile_spacing_t,
                          uint32_t format, uint32_t matrix, uint32_t bias, uint32_t alpha_sel);

// Texture and palette objects.
void GXSetupTexObj(GXTexObj* obj, const void* data, uint16_t width, uint16_t height, uint32_t format,
                   uint32_t wrap_s, uint32_t wrap_t, uint8_t mipmap);
void GXSetupTexObjPalette(GXTexObj* obj, const void* data, uint16_t width, uint16_t height,
                          uint32_t format, uint32_t wrap_s, uint32_t wrap_t, uint8_t mipmap,
                          uint32_t tlut_name);
// Call after GXSetupTexObj, which fills in default filter and LOD settings and would overwrite
// these.
void GXSetupTexObjLod(GXTexObj* obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                      float max_lod, float lod_bias, uint8_t bias_clamp, uint8_t edge_lod,
                      uint32_t max_aniso);
void GXSetupTexObjData(GXTexObj* obj, const void* data);
void GXSetupTexObjWrap(GXTexObj* obj, uint32_t wrap_s, uint32_t wrap_t);
void GXSetupTexObjTlut(GXTexObj* obj, uint32_t tlut_name);
void GXSetupTexObjFilter(GXTexObj* obj, uint32_t min_filter, uint32_t mag_filter);
void GXSetupTexObjMinLod(GXTexObj* obj, float min_lod);
void GXSetupTexObjMaxLod(GXTexObj* obj, float max_lod);
void GXSetupTexObjLodBias(GXTexObj* obj, float lod_bias);
void GXSetupTexObjBiasClamp(GXTexObj* obj, uint8_t bias_clamp);
void GXSetupTexObjEdgeLod(GXTexObj* obj, uint8_t edge_lod);
void GXSetupTexObjMaxAniso(GXTexObj* obj, uint32_t max_aniso);
void GXSetupTexObjUserData(GXTexObj* obj, void* user_data);
const void* GXTexObjGetData(const GXTexObj* obj);
void* GXTexObjGetUserData(const GXTexObj* obj);
uint32_t GXTexObjGetWidth(const GXTexObj* obj);
uint32_t GXTexObjGetHeight(const GXTexObj* obj);
uint32_t GXTexObjGetFormat(const GXTexObj* obj);
uint32_t GXTexObjGetWrapS(const GXTexObj* obj);
uint32_t GXTexObjGetWrapT(const GXTexObj* obj);
uint8_t GXTexObjGetMipMap(const GXTexObj* obj);
uint32_t GXTexObjGetTlutName(const GXTexObj* obj);
void GXLoadTexObj(GXTexObj* obj, uint32_t map);
// Sizes are rounded up to whole tiles: a 10 by 6 image in a 16-bit format with 4 by 4 tiles counts
// as 12 by 8, so 96 * 2 = 192 bytes.
uint32_t GXComputeTexDataSize(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap,
                              uint8_t levels);
void GXInvalidateTexCache();
// The console's texture-cache invalidation after the CPU rewrote texture or
// palette memory. Textures here are read from memory when they are converted,
// and a rewritten palette marks itself changed, so nothing is left to drop.
void gx_tex_cache_invalidate();
// The count is in 16-bit entries, not bytes: 256 entries take 512 bytes.
void GXInitTlutObj(GXTlutObj* obj, const void* data, uint32_t format, uint16_t entry_count);
void GXSetupTlutObjData(GXTlutObj* obj, const void* data);
void GXLoadTlut(const GXTlutObj* obj, uint32_t name);
void GXWriteIndirectMask();
void GXSetTexCoordScaleManual(uint32_t coord, uint8_t enable, uint16_t scale_s, uint16_t scale_t);
void GXSetTexCoordCylWrapEnable(uint32_t coord, uint8_t s, uint8_t t);
void GXSetTexCoordRangeBias(uint32_t coord, uint8_t s, uint8_t t);

// EFB copies, clears, scissor and set-up state.
void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
void GXQueryScissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height);
void GXSetCullMode(uint32_t mode);
void GXQueryCullMode(uint32_t* mode);
void GXSetClipControl(uint32_t value);
void GXSetCoplanarEnable(uint8_t enable);
void GXSetEfbClearValues(GXColor color, uint32_t depth);
void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetTexCopyDst(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap);
// Uses the source and destination set by the two calls above, so they must come first; a non-zero
// clear then fills the copied area with the GXSetEfbClearValues values.
void GXCopyTex(void* destination, uint8_t clear);
void GXSetDisplayCopySource(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetDisplayCopyDest(uint16_t width, uint16_t height);
void GXSetCopyFilters(uint8_t aa, const uint8_t sample_pattern[12][2], uint8_t vf_enable,
                      const uint8_t vfilter[7]);
void GXSetDisplayCopyGamma(uint32_t gamma);
void GXCopyDisplay(void* destination, uint8_t clear);
// Returns the number of lines the copy will produce, so the copy source must be set before: 264
// lines at a scale of 2 give 528.
uint32_t GXSetDisplayCopyYScale(float scale);
void GXSetupFifoObject(GXFifoObj* fifo);
void GXSetCpuFifoObject(GXFifoObj* fifo);
void GXSetGpFifoObject(GXFifoObj* fifo);
GXFifoObj* GXGetCpuFifoObject();
GXFifoObj* GXGetGpFifoObject();
void GXReadGpuStatus(uint8_t* overhi, uint8_t* underlow, uint8_t* read_idle, uint8_t* cmd_idle,
                     uint8_t* brkpt);
void GXGetFifoReadWrite(GXFifoObj* fifo, void** read_ptr, void** write_ptr);
// The margins are taken off both sides: a width of 640 with hor 16 becomes 608.
void GXAdjustRenderModeForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, uint16_t hor,
                                   uint16_t ver);

// Fog, blending and pixel-engine state.
void GXSetFog(uint32_t type, float start_z, float end_z, float near_z, float far_z, GXColor color);
void GXSetFogRgb(GXColor color);
void GXSetFogRangeAdjust(uint8_t enable, uint16_t center, const uint16_t* table);
void GXSetBlendMode(uint32_t type, uint32_t src_factor, uint32_t dst_factor, uint32_t logic_op);
void GXSetColorWriteEnable(uint8_t enable);
void GXSetAlphaWriteEnable(uint8_t enable);
void GXSetDitherEnable(uint8_t enable);
// With enable off, depth is not written either, whatever update says; to write without testing,
// enable it with an always-pass function.
void GXSetZMode(uint8_t enable, uint32_t func, uint8_t update);
// Testing depth early also writes it early, so pixels that the alpha compare drops would still
// leave their depth behind.
void GXSetDepthBeforeTexture(uint8_t enable);
void GXSetPixelFmt(uint32_t pixel_format, uint32_t depth_format);
// Has an effect only with a pixel format that stores alpha.
void GXSetConstantDstAlpha(uint8_t enable, uint8_t alpha);
void GXSetInterlaceFieldMask(uint8_t first, uint8_t second);
void GXSetInterlaceFieldMode(uint8_t field_mode, uint8_t half_aspect);
// The width is in sixths of a pixel: 6 is one pixel, and the largest value, 255, is 42.5. Point
// sizes use the same unit.
void GXSetLineWidthAndOffset(uint8_t width, uint32_t tex_offset);
void GXSetPointSizeAndOffset(uint8_t size, uint32_t tex_offset);
void GXQueryLineWidth(uint8_t* width, uint32_t* tex_offset);
void GXQueryPointSize(uint8_t* size, uint32_t* tex_offset);
void GXSetTexCoordOffsetEnable(uint32_t coord, uint8_t line_enable, uint8_t point_enable);
void GXSetDepthTexture(uint32_t op, uint32_t format, uint32_t bias);
