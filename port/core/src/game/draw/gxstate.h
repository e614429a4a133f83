#pragma once
// The game's prim layer: prim records, ordering tables, the prim arena, the
// per-frame texture references, the EFB copy targets, and the GX state cache
// that turns prims into GX calls, with the HUD batch of the HUD pass.
// Main thread only; the arena pointers change with the game's interrupts off.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/draw/gx3d_trace.h"
#include "port/core/src/gamedata/tpl.h"

// The common header of every prim.
struct GfxPrim {
    uint32_t tag;
    uint32_t link;
    uint64_t program;  // 4-bit codes from the lowest nibble: 9 position, 11 colour, 13 texture coordinate
};
static_assert(sizeof(GfxPrim) == 16);

// The texture block of a textured prim, right after its vertex stream.
struct GfxPrimTex {
    uint16_t blend;
    uint8_t wrap;    // T high nibble, S low
    uint8_t filter;  // magnification high nibble, minification low
    uint32_t tex;    // per-frame texture reference, 1-based; 0 none
};
static_assert(sizeof(GfxPrimTex) == 8);

// A queued command, run at its place in a table walk.
struct GfxCmd {
    uint32_t tag;
    uint32_t link;
    uint64_t reserved;
    void (*function)(uint64_t argument);
    uint64_t argument;
};
static_assert(sizeof(GfxCmd) == 32);

struct GfxBucket {
    uint32_t tag;
    uint32_t link;
};
static_assert(sizeof(GfxBucket) == 8);

struct GfxTable {
    GfxBucket* buckets;
    uint32_t shift;
};

// A textured quad: colour, then per corner (s, t) and (x, y, z).
struct GfxQuadTex {
    GfxPrim head;
    uint32_t colour;
    struct Corner {
        float s, t, x, y, z;
    } corners[4];
    GfxPrimTex tex;
    uint32_t pad;
};
static_assert(sizeof(GfxQuadTex) == 0x70);

// The untextured and textured rects, the prims the 2-D code builds most.
struct GfxRect {
    GfxPrim head;
    uint32_t colour;  // bytes r, g, b, a
    float x0, y0, z0;
    float x1, y1, z1;
    uint16_t blend;
    uint16_t pad;
};
static_assert(sizeof(GfxRect) == 0x30);

struct GfxRectTex {
    GfxPrim head;
    uint32_t colour;
    float s0, t0, x0, y0, z0;
    float s1, t1, x1, y1, z1;
    GfxPrimTex tex;
    uint32_t pad;
};
static_assert(sizeof(GfxRectTex) == 0x48);
static_assert(offsetof(GfxRectTex, tex) + offsetof(GfxPrimTex, tex) == 0x40);

// The untextured quad and line with a colour at each point: the HUD's bars, gauges and line lists.
struct GfxShadedQuad {
    GfxPrim head;
    struct Corner {
        uint32_t colour;
        float x, y, z;
    } corners[4];
    uint16_t blend;
    uint16_t pad[3];
};
static_assert(sizeof(GfxShadedQuad) == 0x58);

struct GfxShadedLine {
    GfxPrim head;
    struct End {
        uint32_t colour;
        float x, y, z;
    } ends[2];
    uint16_t blend;
    uint16_t pad[3];
};
static_assert(sizeof(GfxShadedLine) == 0x38);

// A texture as the texture bank hands it out: image header and palette header.
using GfxTexture = TplDescriptor;

// An EFB copy target: a texture record whose header and image bytes it holds itself.
struct GfxCopyTarget {
    TplImage* image;
    TplClut* palette;
    TplImage header;
};

// Tag bits.
constexpr uint32_t kPrimKindShift = 12;
constexpr uint32_t kPrimPerVertexColour = 1u << 19;
constexpr uint32_t kPrimTextured = 1u << 23;
constexpr uint32_t kPrimBlend = 1u << 24;
constexpr uint32_t kPrimBound = 1u << 25;
constexpr uint32_t kPrimCopyFirst = 1u << 26;
constexpr uint32_t kPrimLayers = 1u << 27;
constexpr uint32_t kPrimDepthUpdate = 1u << 28;
constexpr uint32_t kPrimTop = 1u << 29;
constexpr uint32_t kPrimCompareAlways = 1u << 30;

enum GfxPrimKind : uint32_t {
    kPrimPoints = 0, kPrimLines = 1, kPrimLineStrip = 2, kPrimTriangles = 3, kPrimTriangleStrip = 4,
    kPrimTriangleFan = 5, kPrimQuads = 6, kPrimRect = 7, kPrimCmdSbl = 8, kPrimCmdOwn = 9, kPrimRun = 10,
    kPrimEmpty = 15,
};

constexpr uint32_t kRectTag = 0x7130;
constexpr uint32_t kRectTexTag = 0x807148;
constexpr uint64_t kRectProgram = 0x99B;
constexpr uint64_t kRectTexProgram = 0x9D9DB;
constexpr uint32_t kQuadTexTag = 0x806370;
constexpr uint64_t kQuadTexProgram = 0x9D9D9D9DBull;

// The game's frame, in which it lays out, draws and copies everything.
constexpr uint16_t kFrameWidth = 640;
constexpr uint16_t kFrameHeight = 480;
// The line width the 2D code draws with unless it sets another.
constexpr int32_t kDefaultLineWidth = 6;

constexpr uint32_t kPrimArenaBytes = 0xC0000;
constexpr uint32_t kMainTableShift = 12;
constexpr uint32_t kMainTableBytes = (1u << kMainTableShift) * sizeof(GfxBucket);
constexpr int32_t kTexRefsMax = 256;
constexpr int32_t kCopyTargets = 4;
constexpr uint32_t kLinkEnd = 0xFFFFFFFFu;

inline uint32_t prim_kind(uint32_t tag) { return (tag >> kPrimKindShift) & 0xF; }
inline uint32_t prim_vertex_count(uint32_t tag) { return ((tag >> 8) & 3) + 1; }

// Prim setters: 1 done, 0 refused (an empty prim, a bad slot, count or texture).
int prim_set_blend(void* prim, int32_t mode);
int prim_set_blend_word(void* prim, const uint16_t* word);
int prim_set_matrix(void* prim, uint32_t slot);
int prim_set_flags(void* prim, int32_t value);
int prim_set_tex(void* prim, const GfxTexture* texture, uint32_t slot, uint32_t wrap_s, uint32_t wrap_t,
                 uint32_t min_filter, uint32_t mag_filter);
int prim_set_tex_keep_mode(void* prim, const GfxTexture* texture, uint32_t slot);
int prim_set_copy_tex(void* prim, int32_t target, uint32_t slot);
int prim_set_copy_tex_mode(void* prim, int32_t target, uint32_t slot, uint32_t wrap_s, uint32_t wrap_t,
                           uint32_t min_filter, uint32_t mag_filter);
int prim_set_main_copy_tex(void* prim, uint32_t slot);
int prim_set_layers(void* prim, uint32_t count);

uint16_t prim_blend_word(int32_t mode);
uint32_t prim_tev_word(int32_t mode, int no_raster_colour, int no_raster_alpha);
// Where a prim's texture block (textured) or blend word (untextured) lies.
uint32_t prim_stream_bytes(uint32_t tag);
// The length the HUD batch copies: at least the size byte, at most 512.
uint32_t prim_size(const void* prim);

// Adding and linking; a null table stores without linking (runs).
void prim_add(const void* prim, GfxTable* table, int32_t bucket);
void* prim_queue_break();
void prim_link_table(void* prim, GfxTable* table, int32_t bucket);
void gxstate_queue_line_width(int32_t width, int32_t offset, GfxTable* table, int32_t bucket);
void gxstate_queue_alpha_update(int32_t on, GfxTable* table, int32_t bucket);
void gxstate_queue_color_update(int32_t on, GfxTable* table, int32_t bucket);
void gxstate_queue_efb_copy(int32_t target, GfxTable* table, int32_t bucket);

void prim_table_init(GfxTable* table, GfxBucket* buckets, uint32_t shift);
GfxTable* prim_get_main_table();
uint32_t prim_link_encode(const void* pointer);
void* prim_link_decode(uint32_t link);
void prim_table_draw(GfxTable* table);
// Sets the arena over base's first bytes and the main table right after it.
void prim_layer_reset(uint8_t* base);

uint32_t gxstate_tex_ref_intern(const GfxTexture* texture);
const GfxTexture* gxstate_tex_ref_deref(uint32_t reference);
void gxstate_tex_ref_reset();

GfxCopyTarget* gxstate_copy_target_get(int32_t index);
int gxstate_copy_target_create_main(uint32_t format);
int gxstate_copy_targets_create();
// Frees the targets (tests and shutdown).
void gxstate_copy_targets_free();
// Puts `target` in place of copy target `index` and gives back the one that was
// there: a test bench that records prims stands its own targets in for the
// frame's, without their memory.
GfxCopyTarget* gxstate_copy_target_swap(int32_t index, GfxCopyTarget* target);

// Drawing.
void prim_draw_now(const void* prim);
void prim_draw(const void* prim);
void prim_draw_clear_quad();
int screen_afterimage_draw(const uint8_t* colour, float dx, float dy);
int screen_overlay_draw(int32_t blend_mode, const uint8_t* colour);
void prim_stats(uint32_t* submitted, uint32_t* bad);
// The frame's silent limits, counted since the start: prims and queued commands
// that no longer fit into the arena (dropped), and textures past a frame's
// kTexRefsMax (refused: their prims keep no texture and are not drawn; the first
// refusal of a run is reported).
struct PrimLimitCounts {
    uint32_t prims_dropped;
    uint32_t textures_refused;
};
PrimLimitCounts prim_limit_counts();
int prim_program_check(uint32_t tag, uint64_t program);

// Hands the HUD flush, the display layer and the model queue to the layers that
// call back into this one (done at game start and on first use).
void gxstate_install_hooks();

// Frame structure.
void gxstate_frame_reset(int with_arena);
void gxstate_begin_pass(int with_arena);
void prim_draw_main_table(int draw);
void gxstate_release();
void gxstate_restore();
void gxstate_apply_defaults();
// The skipped-prim and texture-limit lines are printed a few times in a run; this
// starts their counts again.
void gxstate_skip_reports_reset();

// State setters; in the HUD analysis they are recorded in the batch instead.
void gxstate_set_zmode(int32_t flags);
void gxstate_set_dither(int32_t on);
void gxstate_set_line_width(int32_t width, int32_t offset);
void gxstate_set_alpha_update(int32_t on);
void gxstate_set_color_update(int32_t on);

int gxstate_set_pos_mtx(uint32_t slot, const float (*matrix)[4], int load);
int gxstate_set_tex_mtx(uint32_t slot, const float (*matrix)[4], int load);
const float (*gxstate_get_pos_mtx(uint32_t slot))[4];
const float (*gxstate_get_tex_mtx(uint32_t slot))[4];

int gxstate_copy_efb(GfxCopyTarget* target, int clear, int sync);
int gxstate_copy_efb_target(int32_t index, int clear, int sync);
int gxstate_copy_efb_to(int32_t index, int clear, int sync);
int gxstate_copy_efb_main(int clear, int sync);
// Draws with colour and alpha writes and z mode 3 on, then copies the EFB into
// the target with its clear and wait; the three settings return to their
// defaults. The copy's result, or 0 when draw answered that nothing was drawn.
int gxstate_draw_into_copy_target(int32_t target, int (*draw)(void* context), void* context);

int32_t gxstate_bind_texture(const GfxTexture* texture, int32_t map, const uint8_t* wrap_filter);
int32_t gxstate_pick_tex_map(const GfxTexture* texture);
void texmap_slots_clear();
void texmap_slots_reset();

// The HUD batch.
void hud_batch_flush();
int hud_batch_pending();
struct HudBatchStats {
    uint32_t flushes;
    uint32_t prims_flushed;
};
void hud_batch_stats(HudBatchStats* out);
// The HUD batch's last prim's item, or null.
struct HudItem;
HudItem* hud_batch_last_item();

// The versus view's matrix hook: offered each position matrix load with the
// matrix id; answering 1 loads the matrix it wrote in its place.
using PosMtxHook = int (*)(const float (*matrix)[4], uint32_t id, float (*out)[4]);
void gxstate_set_pos_mtx_hook(PosMtxHook hook);
// The matrix to load into position slot `id`: the hook's, written into out, when
// it takes the load; else m.
const float (*gxstate_hooked_pos_mtx(const float (*m)[4], uint32_t id, float (*out)[4]))[4];
// The effect skin's recolouring: when installed, each prim added to a table and
// each prim drawn at once (kinds below 8) is handed to it.
using PrimTintHook = void (*)(void* prim);
void gxstate_set_tint_hook(PrimTintHook hook);
